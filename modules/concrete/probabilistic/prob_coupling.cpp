// Hydration fields and coupling stresses of the solid elements of module
// PROB: the fixed hydration of the groups of option HYD (mdprob), the
// thermal and chemical coupling of young concrete (cvtexo, option TXO) and
// the hydric coupling (cvhexo, option HXO).
//
// Initial stress of a point (E the modulus, nu the Poisson ratio, e0 the
// imposed strain increment):
//   2D plane stress (INAT 3)  s0 = -E e0 / (1 - nu)    components (s0, s0, 0, 0)
//   2D otherwise              s0 = -E e0 / (1 - 2 nu)  components (s0, s0, 0, s0)
//   3D                        s0 = -E e0 / (1 - 2 nu)  components (s0, s0, s0, 0, 0, 0)
// in the order xx, yy, xy, zz (2D) and xx, yy, zz, xy, yz, xz (3D).
// TXO: e0 = CoTh dT - CoCh dA with the ageing modulus E fyoung(E, alpha, ALP0);
// HXO: e0 = c1 h1 + c2 h2 with the final modulus.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/concrete/probabilistic_concrete.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

bool is_solid(const std::string &type) { return type.compare(0, 2, "MB") == 0 || type.compare(0, 2, "MT") == 0; }

FView<int32_t> group_kprop(FView<int32_t> kprop, int32_t g) { return kprop.at(int64_t{g - 1} * elem.ncg + 1); }
FView<double> group_vprop(FView<double> vprop, int32_t g) {
    return vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
}

// The three coupling values of the group for cvtexo (CoTh, CoCh, ALP0) or
// the two of cvhexo; false when the group is not coupled in that option.
bool coupling_values(FView<int32_t> kp, FView<double> vp, int32_t variant, double c[3]) {
    if (kp(1) == 108 && kp(5) == variant) {
        for (int32_t i = 1; i <= (variant == 2 ? 3 : 2); ++i) c[i - 1] = coupling108(kp, vp, i);
        return true;
    }
    if (kp(1) == 5) {
        c[0] = vp(4);
        c[1] = vp(5);
        c[2] = vp(6);
        return true;
    }
    return false;
}

// Writes the initial stress s0 of a point as the dimension and problem
// kind give it; another dimension writes nothing.
void write_point_stress(FView<double> sig, int32_t inat, double s0) {
    if (codl.ndim == 2) {
        sig(1) = s0;
        sig(2) = s0;
        sig(3) = 0.0;
        sig(4) = inat == 3 ? 0.0 : s0;
    } else if (codl.ndim == 3) {
        for (int32_t c = 1; c <= 3; ++c) sig(c) = s0;
        for (int32_t c = 4; c <= 6; ++c) sig(c) = 0.0;
    }
}

double stress_divisor(int32_t inat, double nu) { return codl.ndim == 2 && inat == 3 ? 1.0 - nu : 1.0 - 2.0 * nu; }

int32_t components() { return codl.ndim == 3 ? 6 : 4; }

// Value at point k of the nodal field: sum over the element's nodes of
// N_k(j) field(node j), N_k(j) at vint(npi + (k - 1) n + j).
double at_point(FView<int32_t> knte, int32_t first, int32_t n, FView<double> vint, int32_t npi, int32_t k,
                FView<double> field) {
    double s = 0.0;
    for (int32_t j = 1; j <= n; ++j)
        s += vint(int64_t{npi} + int64_t{k - 1} * n + j) * field(knte(first + j - 1));
    return s;
}

} // namespace

void mdprob(FView<double> valph, FView<double> vdalph, FView<int32_t> khyd, FView<double> vhyd,
            FView<int32_t> kpgre, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> ktrav,
            FView<std::string> ktype, int32_t nhyd, FView<int32_t> kpilot) {
    if (nhyd == 0) return;
    for (int32_t n = 1; n <= codl.nnt; ++n) ktrav(n) = 0;
    auto listed = [&](int32_t p) {
        for (int32_t k = 1; k <= nhyd; ++k)
            if (khyd(k) == p) return true;
        return false;
    };
    // The nodes of the solids of unlisted groups keep the file's values.
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_solid(ktype(ie)) || listed(kpilot(kpgre(ie)))) continue;
        for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j) ktrav(knte(j)) = 1;
    }
    for (int32_t k = 1; k <= nhyd; ++k)
        for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
            if (kpilot(kpgre(ie)) != khyd(k)) continue;
            for (int32_t j = kpnte(ie); j < kpnte(ie + 1); ++j) {
                const int32_t n = knte(j);
                if (ktrav(n) != 0) continue;
                valph(n) = vhyd(k);
                vdalph(n) = 0.0;
            }
        }
}

void cvtexo(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> valph, FView<double> valpg, FView<double> vdteta, FView<double> vdalph, FView<double> vdcth,
            FArray<int32_t> &kprop, FView<double> vprop, FView<int32_t> kinte, FView<double> vint,
            const Cont &cont_rec, const Fint &fint_rec) {
    const int32_t nc = components();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_solid(ktype(ie))) continue;
        const int32_t g = kpgre(ie);
        const FView<int32_t> kp = group_kprop(kprop.view(), g);
        const FView<double> vp = group_vprop(vprop, g);
        double c[3] = {0.0, 0.0, 0.0};
        if (!coupling_values(kp, vp, 2, c)) continue;
        const double e = vp(2), nu = vp(3), coth = c[0], coch = c[1], alp0 = c[2];
        if (e == 0.0) continue;
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint_rec.unit, vint, pint.lpint, npi);
        if (npi <= 0) continue;
        const int32_t first = kpnte(ie), n = kpnte(ie + 1) - first;
        // Only an element whose every point lies strictly above ALP0 is coupled.
        double amin = at_point(knte.view(), first, n, vint, npi, 1, valph);
        for (int32_t k = 2; k <= npi; ++k) amin = std::min(amin, at_point(knte.view(), first, n, vint, npi, k, valph));
        if (alp0 >= amin) continue;
        for (int32_t k = 1; k <= npi; ++k) {
            const double dt = at_point(knte.view(), first, n, vint, npi, k, vdteta);
            const double da = at_point(knte.view(), first, n, vint, npi, k, vdalph);
            double alpha = at_point(knte.view(), first, n, vint, npi, k, valph);
            valpg(int64_t{ie - 1} * pint.npg_max + k) = alpha;
            if (std::fabs(alpha) < 1e-10) {
                alpha = 0.0;
            } else if (alpha < 0.0) {
                lwrite(6, "**** ELEMENT N0 : ", ie);
                lwrite(6, "  ** IPINT   N0 : ", k);
                lwrite(6, "  ** ALPHA      = ", alpha);
                stop_with_text("Arret du programme");
            }
            const double ek = e * fyoung(e, alpha, alp0);
            const double e0 = coth * dt - coch * da;
            const double s0 = -ek * e0 / stress_divisor(kp(2), nu);
            write_point_stress(vdcth.at(int64_t{ie - 1} * cont_rec.nsig + int64_t{nc} * (k - 1) + 1), kp(2), s0);
        }
    }
}

void cvhexo(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FView<double> vdteta, FView<double> vdalph, FView<double> vdcth, FArray<int32_t> &kprop,
            FView<double> vprop, FView<int32_t> kinte, FView<double> vint, const Cont &cont_rec,
            const Fint &fint_rec) {
    const int32_t nc = components();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!is_solid(ktype(ie))) continue;
        const int32_t g = kpgre(ie);
        const FView<int32_t> kp = group_kprop(kprop.view(), g);
        const FView<double> vp = group_vprop(vprop, g);
        double c[3] = {0.0, 0.0, 0.0};
        if (!coupling_values(kp, vp, 3, c)) continue;
        const double e = vp(2), nu = vp(3);
        if (e == 0.0) continue;
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint_rec.unit, vint, pint.lpint, npi);
        if (npi <= 0) continue;
        const int32_t first = kpnte(ie), n = kpnte(ie + 1) - first;
        for (int32_t k = 1; k <= npi; ++k) {
            const double h1 = at_point(knte.view(), first, n, vint, npi, k, vdteta);
            const double h2 = at_point(knte.view(), first, n, vint, npi, k, vdalph);
            const double s0 = -(c[0] * h1 + c[1] * h2) * e / stress_divisor(kp(2), nu);
            write_point_stress(vdcth.at(int64_t{ie - 1} * cont_rec.nsig + int64_t{nc} * (k - 1) + 1), kp(2), s0);
        }
    }
}

} // namespace voran
