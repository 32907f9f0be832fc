// The law switch, the elastic layers and the invariants of option SOR of
// module CVCR.
//
// Components per point: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz.
// Strains are engineering strains (shear = twice the tensor component).
#include "modules/concrete/pavement/cvcr_laws.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/stop.hpp"
#include "modules/concrete/pavement/cvcr_granular.hpp"
#include "modules/concrete/pavement/cvcr_viscous.hpp"
#include "modules/concrete/pavement/cvcr_options.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {
namespace {

// The place of each component at a point, by kind.
struct Components {
    // Places count from 1, as in the FView arrays; plain C arrays need one less.
    int32_t normal[3];
    int32_t shear[3];
    // Only the first nshear entries of shear are places; the zeros after them in 2D must not be
    // used as indices.
    int32_t nshear;
};

Components components() {
    // In 2D the out-of-plane normal zz is stored after the shear, hence places 1, 2, 4 for the
    // normals and 3 for xy.
    if (codl.ndim == 2) return {{1, 2, 4}, {3, 0, 0}, 1};
    return {{1, 2, 3}, {4, 5, 6}, 3};
}

// First value of point p of element e, less one.
int64_t point_base(int32_t e, int32_t p) { return int64_t{e - 1} * cont.nsig + int64_t{p - 1} * pdg.ncomp; }

// sqrt(sum of the normal components squared + 2 x sum of the shears squared).
double stress_norm(const double *s, const Components &c) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += s[c.normal[k] - 1] * s[c.normal[k] - 1];
    // A shear counts twice because the symmetric tensor holds it twice.
    for (int k = 0; k < c.nshear; ++k) sum += 2.0 * s[c.shear[k] - 1] * s[c.shear[k] - 1];
    return std::sqrt(sum);
}

// Serves both as the bound on q/p and as the value of E and nu where enupq cannot determine them.
constexpr double kHuge = 1e15;

} // namespace

void aiguil(FView<double> vcoel, FView<double> vcoini, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
            const FArray<double> &vprop, const FArray<std::string> &ktype, FView<double> vdef, int32_t nlign,
            double &dsmax, double &smax, FView<double> vabsci, FView<double> vcombi, int32_t iter) {
    typea.name = std::string(8, ' ');
    // The maxima are cleared before the early return, so a call without lines reports zero for
    // both.
    smax = 0.0;
    dsmax = 0.0;
    int32_t abscissae_done = 0;
    // A zero nlign would never advance the loop below.
    if (nlign < 1) return;
    // Only full lines are visited: with 10 elements and nlign = 4 the lines start at 1 and 5, and
    // elements 9 and 10 keep their old stresses.
    for (int32_t e = 1; e + nlign - 1 <= elem.nelt; e += nlign) {
        // The first element's group decides for the whole line, so a line must not cross from one
        // material group to another.
        const int32_t g = kpgre(e);
        // The offset is one less than the place of the group's first property: with 20 properties
        // per group, group 3 has offset 40 and its property 2 is vprop(42).
        const int64_t offset = int64_t{g - 1} * (elem.ncm + elem.nprel);
        const int32_t code = kprop(int64_t{g - 1} * elem.ncg + 1);
        // The other laws do nothing at iter 0, and an unknown code is not reported until a later
        // iter.
        if (iter == 0) {
            if (code == 83) enlboy(vcoel, vcoini, vprop, vdef, nlign, dsmax, smax, e, offset, iter);
            continue;
        }
        if (code == 1) {
            elline(vcoel, vcoini, vprop, vdef, nlign, dsmax, smax, e, offset);
        } else if (code == 83) {
            enlboy(vcoel, vcoini, vprop, vdef, nlign, dsmax, smax, e, offset, iter);
        } else if (code >= 102 && code <= 104) {
            incvol(vcoel, vprop, vdef, nlign, dsmax, smax, e, offset, code, iter, abscissae_done, vabsci, vcombi);
        } else {
            // The element family is looked up only for codes without a law, to tell a solid
            // element from one that may be skipped.
            int32_t ifam = 0, ierr = 0;
            family(ktype(e), ifam, ierr);
            if (ifam == 1 || ifam == 2)
                cvcr_stop({"", "VOTRE JEU DE DONNEES CONTIENT UN CODE DE LOI DE ",
                           "COMPORTEMENT POUR LES ELEMENTS DE VOLUME NON RECONNU",
                           "PAR CE MODULE. LES SEULS CODES AUTORISES SONT :", "1, 83, 102, 103 ET 104. (cf NOTICE)",
                           ""});
        }
    }
}

// The stress is rebuilt from the initial stress and the full strain on each call, never added to
// the previous one. Calling again with the same strain therefore leaves vcoel as it is and adds
// nothing to dsmax.
void elline(FView<double> vcoel, FView<double> vcoini, const FArray<double> &vprop, FView<double> vdef,
            int32_t nlign, double &dsmax, double &smax, int32_t first, int64_t offset) {
    const double e_mod = vprop(offset + 2), nu = vprop(offset + 3);
    const double g_mod = e_mod / (2.0 * (1.0 + nu));
    // lambda has no finite value at nu = 0.5, so the group's Poisson's ratio must stay below that.
    const double lambda = e_mod * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const Components c = components();
    const int32_t ncomp = pdg.ncomp;
    double sigma[6], change[6];
    for (int32_t e = first; e < first + nlign; ++e) {
        for (int32_t p = 1; p <= pdg.npoints; ++p) {
            const int64_t b = point_base(e, p);
            const double trace = vdef(b + c.normal[0]) + vdef(b + c.normal[1]) + vdef(b + c.normal[2]);
            for (int32_t k = 1; k <= ncomp; ++k) sigma[k - 1] = vcoini(b + k);
            for (int k = 0; k < 3; ++k)
                sigma[c.normal[k] - 1] += 2.0 * g_mod * vdef(b + c.normal[k]) + lambda * trace;
            // Engineering shears take G, not 2 G, since they are already twice the tensor
            // component.
            for (int k = 0; k < c.nshear; ++k) sigma[c.shear[k] - 1] += g_mod * vdef(b + c.shear[k]);
            for (int32_t k = 1; k <= ncomp; ++k) {
                // The change must be taken before the next statement overwrites the old stress.
                change[k - 1] = sigma[k - 1] - vcoel(b + k);
                vcoel(b + k) = sigma[k - 1];
            }
            dsmax = std::max(dsmax, stress_norm(change, c));
            smax = std::max(smax, stress_norm(sigma, c));
        }
    }
}

// Both halves of vcoini are overwritten, so the laws cannot be applied again afterwards without
// restoring it; vcoel is only read. Run it once the final stresses are known.
void enupq(FView<double> vcoel, FView<double> vcoini, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
           const FArray<double> &vprop, FView<double> vdef, int32_t nlign) {
    if (nlign < 1) return;
    const Components c = components();
    const int32_t ncomp = pdg.ncomp;
    // Distance from a value in the first half of vcoini to its counterpart in the second.
    const int64_t half = int64_t{elem.nelt} * cont.nsig;
    for (int32_t first = 1; first + nlign - 1 <= elem.nelt; first += nlign) {
        const int32_t g = kpgre(first);
        const int64_t offset = int64_t{g - 1} * (elem.ncm + elem.nprel);
        const int32_t code = kprop(int64_t{g - 1} * elem.ncg + 1);
        for (int32_t e = first; e < first + nlign; ++e) {
            for (int32_t p = 1; p <= pdg.npoints; ++p) {
                const int64_t b = point_base(e, p);
                // Normal and tensor shear strains, normal and shear stress changes.
                double en[3], es[3] = {0, 0, 0}, sn[3], ss[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    en[k] = vdef(b + c.normal[k]);
                    // The point's inputs are copied to locals first, because the results are
                    // written over the same places of vcoini.
                    sn[k] = vcoel(b + c.normal[k]) - vcoini(half + b + c.normal[k]);
                }
                for (int k = 0; k < c.nshear; ++k) {
                    es[k] = 0.5 * vdef(b + c.shear[k]);
                    ss[k] = vcoel(b + c.shear[k]) - vcoini(half + b + c.shear[k]);
                }
                const double eps_v = en[0] + en[1] + en[2];
                double t = ((en[1] - en[2]) * (en[1] - en[2]) + (en[0] - en[1]) * (en[0] - en[1]) +
                            (en[0] - en[2]) * (en[0] - en[2])) /
                           6.0;
                double u = ((sn[1] - sn[2]) * (sn[1] - sn[2]) + (sn[0] - sn[1]) * (sn[0] - sn[1]) +
                            (sn[0] - sn[2]) * (sn[0] - sn[2])) /
                           6.0;
                for (int k = 0; k < 3; ++k) {
                    t += es[k] * es[k];
                    u += ss[k] * ss[k];
                }
                const double eps_q = std::sqrt(4.0 * t / 3.0);
                // Tension is positive here, the reverse of the pressure in the granular laws, so
                // q/p is negative under compression.
                const double mean = (sn[0] + sn[1] + sn[2]) / 3.0;
                const double q = std::sqrt(3.0 * u);
                double ratio = 0.0;
                // A nearly zero mean would blow the ratio up, so it is cut at 1e15 either way; an
                // exact zero gives ratio 0.
                if (mean != 0.0) ratio = std::clamp(q / mean, -kHuge, kHuge);

                double young = 0.0, poisson = 0.0;
                if (code == 1) {
                    young = vprop(offset + 2);
                    poisson = vprop(offset + 3);
                } else if (code == 83 || (code >= 102 && code <= 104)) {
                    // Without any strain no secant modulus exists, so both are marked with the
                    // huge value.
                    if (eps_v == 0.0 && t == 0.0) {
                        young = kHuge;
                        poisson = kHuge;
                    } else {
                        // Zero volumetric strain alone gives K = 0, which makes E zero as well
                        // unless the point falls into the d == 0 case.
                        const double bulk = eps_v != 0.0 ? mean / eps_v : 0.0;
                        // s : e of the deviators, shear terms twice.
                        double se = 0.0;
                        for (int k = 0; k < 3; ++k) se += (sn[k] - mean) * (en[k] - eps_v / 3.0);
                        for (int k = 0; k < 3; ++k) se += 2.0 * ss[k] * es[k];
                        // For an elastic material s = 2 G e and e : e = 2 t, so s : e = 4 G t,
                        // which explains the divisor.
                        const double shear = t != 0.0 ? se / (4.0 * t) : 0.0;
                        const double d = 3.0 * bulk + shear;
                        if (d == 0.0) {
                            young = kHuge;
                            poisson = kHuge;
                        } else {
                            // With K = 100 and G = 60, d is 360, E = 54000 / 360 = 150 and nu =
                            // (300 - 120) / 720 = 0.25.
                            young = 9.0 * bulk * shear / d;
                            poisson = (3.0 * bulk - 2.0 * shear) / (2.0 * d);
                        }
                    }
                }
                const double second[4] = {mean, q, ratio, 0.0};
                const double firsth[4] = {young, poisson, eps_v, eps_q};
                for (int32_t k = 1; k <= ncomp; ++k) {
                    // Components beyond the results are cleared, so no old stress stays behind in
                    // places 5 and 6 of a 3D point.
                    vcoini(half + b + k) = k <= 3 ? second[k - 1] : 0.0;
                    vcoini(b + k) = k <= 4 ? firsth[k - 1] : 0.0;
                }
            }
        }
    }
}

} // namespace voran
