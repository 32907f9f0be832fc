// Point terms of the element matrices of family 47: heat, conductivity,
// latent heats, mobility and Biot tensors, the storage coefficient and the
// five derivative terms of the tangent, and the Darcy velocity of a phase.
// Unknowns per node: u_x, u_y, p_1 .. p_NPH, T (LD = NPH + 3 in 2D);
// temperatures absolute, pressures positive in compression of the fluid.
#include "families/porous/family47.hpp"

#include "families/porous/thermo_poro.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/multiphase.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace ly = multiphase_layout;

namespace {

// Size of the per-phase buffers in this code: three slots for a vector over the phases, nine for a
// matrix over phase pairs. A phase number is used as an index without a check, so a larger phase
// count needs this bound raised here and in every place that relies on it, such as the literal 9
// passed with the storage matrices.
constexpr int32_t kMaxPhases = 3;

// Fields interpolated at one integration point, the input of the law routines. Slots of p beyond
// NPH stay at 0, so a law routine can be handed three pressures whatever the phase count. eps is
// filled only when at_point is asked for the strain.
struct Point {
    double p[kMaxPhases] = {0.0, 0.0, 0.0};
    double t = 0.0;
    Tensor eps;
    // The view points into this object and owns nothing, so it must not outlive the Point. It
    // always spans three slots, not NPH.
    FView<double> pressures() { return FView<double>(p, kMaxPhases); }
};

// Pressures and temperature at point g; the strain too when asked.
Point at_point(FView<double> x, FView<double> v, FView<double> n, FView<double> dn, FView<int32_t> kprop,
               int32_t ndim, int32_t nnel, int32_t g, bool strain) {
    // Takes the values from the element vector v, where each node holds the displacements, then
    // the pressures, then T. With NDIM = 2 and NPH = 2 a node has 5 values: pressures at 3 and 4,
    // temperature at 5. The offset (g - 1) * nnel skips the shape functions of the earlier points.
    Point r;
    const int32_t nph = kprop(3);
    const int32_t ld = ndim + nph + 1;
    for (int32_t i = 1; i <= nph; ++i) calpar(v, n, r.p[i - 1], ld, ndim + i, (g - 1) * nnel, nnel);
    calpar(v, n, r.t, ld, ld, (g - 1) * nnel, nnel);
    // Only this call uses x and dn, which is why callers that pass strain = false may hand over
    // empty views for both.
    if (strain) caldfg(x, v, kprop, n, dn, r.eps, ndim, ld, (g - 1) * nnel, (g - 1) * ndim * nnel, nnel);
    return r;
}

// Writes c times the unit tensor in the order xx, yy, xy, zz, so the shear word is set to 0
// explicitly rather than left as the caller had it. Four words are written after base.
void isotropic(FView<double> out, int64_t base, double c) {
    out(base + 1) = c;
    out(base + 2) = c;
    out(base + 3) = 0.0;
    out(base + 4) = c;
}

// The NDIM x NDIM block of a 3 x 3 tensor, transposed, at base.
void tensor_block(FView<double> out, int64_t base, const Tensor &k, int32_t ndim) {
    // For NDIM = 2 the words after base are k(1,1), k(1,2), k(2,1), k(2,2). An unsymmetric tensor
    // therefore depends on readers using this same order.
    for (int32_t c = 1; c <= ndim; ++c)
        for (int32_t r = 1; r <= ndim; ++r) out(base + (c - 1) * ndim + r) = k(c, r);
}

// Plane stress (INAT 3) of the linear model 1: sigma_zz = lambda (eps_xx +
// eps_yy) + (lambda + 2 mu) eps_zz - sum_k b_k p_k - a T = 0 gives eps_zz,
// which the fluid contents b_k : eps + sum_l N_kl p_l - c_k T and the
// entropy a : eps - sum_l c_l p_l + C T take in too.  Condensed, the
// in-plane vectors b_k and a are scaled by 2 mu/(lambda + 2 mu), with no zz
// term, and N_kl, C and c_k gain b_k b_l, a^2 and -a b_k over lambda +
// 2 mu.  0 when the group is not of that kind.
double plane_stress_zz(FView<double> vprop, FView<int32_t> kprop) {
    // The result serves both as divisor and as flag: callers test it against 0 before dividing, so
    // 0 must keep meaning that no condensation applies. With E = 1000 and nu = 0.25 it is 1000 *
    // 0.75 / (1.25 * 0.5) = 1200.
    if (kprop(1) != 1 || kprop(2) != 3) return 0.0;
    const double e = vprop(2), nu = vprop(3);
    return e * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// Works in place, so it must run exactly once on a freshly filled vector; a second pass would
// scale it again. With E = 1000, nu = 0.25 and zz = 1200, 2 mu is 800 and the factor 2/3: in-plane
// words of 0.9 become 0.6 and the zz word 0. The shear word is not touched.
void condense_vector(FView<double> out, FView<double> vprop, double zz) {
    const double two_mu = vprop(2) / (1.0 + vprop(3));
    out(1) *= two_mu / zz;
    out(2) *= two_mu / zz;
    out(4) = 0.0;
}

// Plane stress (INAT 3) of models 6 and 76 to 79, whose Biot coefficients,
// storage and latent heats follow the saturation at each point while the
// drained moduli are the group's: sigma_zz = 0 condenses eps_zz out with
// lambda + 2 mu and each point's b_k and a0, as plane_stress_zz does for
// the constants of model 1.  0 when the group is not of that kind.
double point_zz(FView<double> vprop, FView<int32_t> kprop) {
    // Counterpart of plane_stress_zz for the saturation-dependent models. Both return the same
    // modulus but test different models, so a term routine picks the one that fits its branch and
    // condenses once.
    if (kprop(2) != 3 || !(ly::three_fluid(kprop(1)) || ly::liquid_gas(kprop(1)))) return 0.0;
    const double e = vprop(2), nu = vprop(3);
    return e * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// Every point's stress-like vector (stride 4) condensed.
void condense_points(FView<double> out, FView<double> vprop, double zz, int32_t stride, int32_t npi) {
    // A stride of 0 marks a single vector shared by all points, which must be condensed once and
    // not npi times. Otherwise point g starts at word (g - 1) * stride + 1, for example word 9 for
    // the third point with stride 4.
    const int32_t count = stride == 0 ? 1 : npi;
    for (int32_t g = 1; g <= count; ++g) condense_vector(out.at(static_cast<int64_t>(g - 1) * stride + 1), vprop, zz);
}

// Under plane stress the porosity of the storage terms takes in the strain
// across the plate: the one the update of the non-linear elastic models
// keeps in the zz word of the latest strain record (block 4 of the states;
// initial stresses and the path do not enter it), else the one the latest
// point stresses (block 3) give for the group's moduli; a caller without
// states leaves it at 0.
void strain_across(Point &pt, FView<double> state, FView<double> vprop, FView<int32_t> kprop, int32_t g) {
    // Needs the in-plane strains already in pt, so it belongs after at_point with strain = true
    // and before the law call that reads eps. The test on cont.nsig matters by itself: with nsig =
    // 0 an empty state would satisfy the size test and be read.
    if (point_zz(vprop, kprop) == 0.0 || cont.nsig < 1 || state.size() < 4 * static_cast<int64_t>(cont.nsig)) return;
    const int64_t o = static_cast<int64_t>(g - 1) * cont.ncomp;
    if (family47_keeps_strain_across_plate(kprop, 2)) {
        // The states are consecutive blocks of cont.nsig words with cont.ncomp words a point. With
        // nsig = 48 and ncomp = 12, point 2 has o = 12 and its zz strain is word 144 + 12 + 4 =
        // 160.
        pt.eps(3, 3) = state(3 * static_cast<int64_t>(cont.nsig) + o + 4);
        return;
    }
    // Only the two in-plane normal stresses are filled in, together with the point's own strains
    // and 2 mu = E/(1 + nu). In the example of nsig = 48 and ncomp = 12, point 2 reads words 109
    // and 110.
    Tensor sig;
    sig(1, 1) = state(2 * static_cast<int64_t>(cont.nsig) + o + 1);
    sig(2, 2) = state(2 * static_cast<int64_t>(cont.nsig) + o + 2);
    pt.eps(3, 3) = plane_stress_strain_zz(pt.eps, sig, vprop(2) / (1.0 + vprop(3)));
}

// Fills b for all phases at once, so b must have room for three values even when the caller wants
// one. It works in two dimensions and uses pt.eps as it stands, whether or not the strain was
// computed.
void biot_at(FView<double> vprop, FView<int32_t> kprop, Point &pt, double *b) {
    cobins(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(b, kMaxPhases), 2, kprop(3));
}

// The latent heat of deformation at the point, as one scalar: the tensor built from it is
// isotropic, and the plane-stress corrections need only this coefficient.
double latent_at(FView<double> vprop, FView<int32_t> kprop, Point &pt) {
    double a0 = 0.0;
    chldns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, a0, 2, kprop(3));
    return a0;
}

// Entropy sign of phase a in the phase-change terms: liquid -1, vapour +1.
double phase_sign(int32_t a) { return a == 1 ? -1.0 : 1.0; }

} // namespace

// Common factor e of the phase-change terms in the heat, pressure latent heat and storage. Those
// terms are e times the products of the vector (-1/rho_1, 1/rho_2, s_1 - s_2) with itself, so the
// three users must share this one value or the coupled block loses that form. The factor is 0 when
// VPROP(34) is 0, and the users then skip the terms.
double phase_change_factor(FView<double> vprop) {
    // With VPROP(8) = 2, VPROP(28) = 4, VPROP(29) = 5 and VPROP(9) = 0.5, s is 2/4 + 0.5 = 1. If
    // the larger of VPROP(4) and VPROP(5) is 3, l starts as 9.
    const double s = vprop(8) / std::min(vprop(28), vprop(29)) + vprop(9);
    const double r = std::max(vprop(4), vprop(5));
    double l = r * r * s;
    // Replaces the first estimate when VPROP(19) exceeds s. Continuing the example, VPROP(19) =
    // 10, VPROP(30) = 4 and VPROP(33) = 2 give l = 20 instead of 9. The test on VPROP(33) also
    // keeps the division away from zero.
    if (vprop(19) > s && vprop(33) > 0.0) l = vprop(19) * vprop(30) / vprop(33);
    return 1e6 * vprop(34) * l;
}

// ---- Integration-point terms --------------------------------------------

void calv47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi) {
    // Throughout these routines nval tells the caller how out is laid out: 0 means one value or
    // block shared by all points, a positive number is the count of words stored for each point.
    // Every branch must set it to match what it wrote.
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    if (imod == 1) {
        out(1) = vprop(ly::m1::heat(nph));
        nval = 0;
        if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) {
            const double a = vprop(ly::m1::latent_deformation(nph));
            out(1) += a * a / zz;
        }
    } else if (ly::three_fluid(imod)) {
        out(1) = vprop(19);
        nval = 0;
        const double e = phase_change_factor(vprop);
        if (e > 0.0) {
            // The entropies follow the pressures and temperature, so the result now varies from
            // point to point and out must hold npi values. Only the difference of the entropies of
            // phases 1 and 2 counts, and its square makes the added term non-negative.
            nval = 1;
            for (int32_t g = 1; g <= npi; ++g) {
                Point pt = at_point(x, v, n, dn, kprop, 2, nnel, g, false);
                double s1 = 0.0, s2 = 0.0;
                entrop(imod, vprop, pt.p[0], pt.t, s1, 2, 1);
                entrop(imod, vprop, pt.p[1], pt.t, s2, 2, 2);
                out(g) = vprop(19) + e * (s1 - s2) * (s1 - s2);
            }
        }
        // Must follow the phase-change step, because nval decides whether one shared value or npi
        // values receive the correction. The latent heat is a group constant here, so the same
        // amount goes to each of them.
        if (const double zz = point_zz(vprop, kprop); zz != 0.0) {
            const double a0 = vprop(ly::m6::latent_deformation(3));
            for (int32_t g = 1; g <= (nval == 0 ? 1 : npi); ++g) out(g) += a0 * a0 / zz;
        }
    } else if (ly::liquid_gas(imod)) {
        calvns(out, vprop, kprop, x, n, dn, v, 2, nval, nnel, npi);
        // calvns has left one value a point, so all npi entries are corrected, each with the
        // latent heat of its own point.
        if (const double zz = point_zz(vprop, kprop); zz != 0.0)
            for (int32_t g = 1; g <= npi; ++g) {
                Point pt = at_point(x, v, n, dn, kprop, 2, nnel, g, false);
                const double a0 = latent_at(vprop, kprop, pt);
                out(g) += a0 * a0 / zz;
            }
    } else {
        stop_with_text("MODELE INCONNU (CALV47)");
    }
}

void calt47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi) {
    // The parameters hold a conductivity as xx, yy, xy while out is a full 2 x 2 block. The third
    // parameter therefore goes into words 2 and 3, and the second one into word 4.
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    if (imod == 1) {
        const int32_t b = ly::m1::heat(nph);
        out(1) = vprop(b + 1);
        out(2) = vprop(b + 3);
        out(3) = vprop(b + 3);
        out(4) = vprop(b + 2);
        nval = 0;
    } else if (ly::three_fluid(imod)) {
        out(1) = vprop(20);
        out(2) = vprop(22);
        out(3) = vprop(22);
        out(4) = vprop(21);
        nval = 0;
    } else if (ly::liquid_gas(imod)) {
        caltns(out, vprop, kprop, x, n, dn, v, 2, nval, nnel, npi);
    } else {
        stop_with_text("MODELE INCONNU (CALT47)");
    }
}

void cala47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    // Set before the branches because the constant cases rely on it: calans changes it to 4 for
    // the liquid-gas models, and condense_points then takes it as its stride.
    nval = 0;
    if (imod == 1) {
        isotropic(out, 0, vprop(ly::m1::latent_deformation(nph)));
        if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) condense_vector(out, vprop, zz);
    } else if (ly::three_fluid(imod) || ly::liquid_gas(imod)) {
        if (ly::three_fluid(imod))
            isotropic(out, 0, vprop(23));
        else
            calans(out, vprop, kprop, x, n, dn, v, 2, nval, nnel, npi);
        if (const double zz = point_zz(vprop, kprop); zz != 0.0) condense_points(out, vprop, zz, nval, npi);
    } else {
        // An unknown model gets a zero vector shared by all points here, whereas the heat and
        // conductivity routines stop the run.
        for (int32_t k = 1; k <= 4; ++k) out(k) = 0.0;
    }
}

void calp47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<int32_t> kprop, int32_t &nval, int32_t k, int32_t nnel,
            int32_t npi) {
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    if (imod == 1) {
        out(1) = vprop(ly::m1::latent_pressure(nph, k));
        nval = 0;
        // The correction is subtracted, unlike in the heat and storage terms, because the pressure
        // terms enter the entropy with a negative sign. With a = 6, b_k = 0.5 and zz = 1200 the
        // value drops by 0.0025.
        if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0)
            out(1) -= vprop(ly::m1::latent_deformation(nph)) * vprop(ly::m1::biot(nph, k)) / zz;
    } else if (ly::three_fluid(imod)) {
        const double am = vprop(23 + k);
        out(1) = am;
        nval = 0;
        const double e = phase_change_factor(vprop);
        // Phase 3 takes no part in the phase change and keeps its constant. For phases 1 and 2 the
        // result becomes one value a point.
        if (k <= 2 && e > 0.0) {
            nval = 1;
            for (int32_t g = 1; g <= npi; ++g) {
                Point pt = at_point(x, v, n, dn, kprop, 2, nnel, g, false);
                double s[2] = {0.0, 0.0}, rho = 0.0;
                entrop(imod, vprop, pt.p[0], pt.t, s[0], 2, 1);
                entrop(imod, vprop, pt.p[1], pt.t, s[1], 2, 2);
                masvol(imod, vprop, pt.p[k - 1], pt.t, rho, 2, k);
                // The index 2 - k picks the other phase of the pair: for k = 1 the difference is
                // s_1 - s_2, for k = 2 it is s_2 - s_1. The two couplings thus get opposite signs,
                // as the shared phase-change vector requires.
                out(g) = am - e * (s[k - 1] - s[2 - k]) / rho;
            }
        }
    } else {
        calpns(out, vprop, kprop, x, n, dn, v, 2, nval, k, nnel, npi);
    }
    // Plane stress: 3am_k - a0 b_k/(lambda + 2 mu), point by point since b_k
    // follows the saturation.
    if (const double zz = point_zz(vprop, kprop); zz != 0.0) {
        // The shared value is saved first because the loop overwrites out(1) at its first point;
        // later points would otherwise start from an already corrected number.
        const double first = out(1);
        const bool one = nval == 0;
        for (int32_t g = 1; g <= npi; ++g) {
            Point pt = at_point(x, v, n, dn, kprop, 2, nnel, g, false);
            double b[kMaxPhases] = {0.0, 0.0, 0.0};
            biot_at(vprop, kprop, pt, b);
            out(g) = (one ? first : out(g)) - latent_at(vprop, kprop, pt) * b[k - 1] / zz;
        }
        // The result now differs from point to point even if it began as one constant, so the
        // layout flag has to change with it. The caller's buffer must hold npi values in this
        // case.
        nval = 1;
    }
}

void calb47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<int32_t> kprop, int32_t &nval, int32_t k, int32_t nnel,
            int32_t npi) {
    // For model 1 the Biot vector is one constant block; for the other models calbns writes four
    // words a point. The condensation uses the modulus that matches the branch, so a vector is
    // scaled once.
    const int32_t nph = kprop(3);
    if (kprop(1) == 1) {
        isotropic(out, 0, vprop(ly::m1::biot(nph, k)));
        nval = 0;
        if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) condense_vector(out, vprop, zz);
    } else {
        calbns(out, vprop, kprop, x, n, dn, v, 2, nval, k, nnel, npi);
        if (const double zz = point_zz(vprop, kprop); zz != 0.0) condense_points(out, vprop, zz, nval, npi);
    }
}

void calk47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<double>, FView<int32_t> kprop, int32_t &nval, int32_t i,
            int32_t j, int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    // Phase pairs without a mobility term fall through the branches below and keep this zero block
    // with nval = 0. These are the pairs of phase 1 with another phase in the three-fluid models,
    // and i different from j in the liquid-gas models.
    for (int32_t c = 1; c <= 4; ++c) out(c) = 0.0;
    nval = 0;
    if (imod == 1) {
        const int32_t m = std::min(i, j), d = std::abs(i - j);
        // The mobilities follow 3 + 2 NPH + NPH (NPH + 1)/2 other parameters, three words a pair,
        // ordered by diagonals of the symmetric pair table: first i = j, then |i - j| = 1, and so
        // on. For NPH = 3 and the pair (2,3), m = 2 and d = 1 give 15 + 3 * (3 + 1) = 27, so the
        // words are 28 to 30. Pair (3,2) finds the same ones.
        const int32_t b = 3 + 2 * nph + nph * (nph + 1) / 2 + 3 * (d * (2 * nph + 1 - d) / 2 + m - 1);
        out(1) = vprop(b + 1);
        out(2) = vprop(b + 3);
        out(3) = vprop(b + 3);
        out(4) = vprop(b + 2);
    } else if (ly::three_fluid(imod)) {
        // Phase 1 has a constant tensor of its own, while pairs among phases 2 and 3 are evaluated
        // at each point from the pressures and temperature.
        if (i == 1 && j == 1) {
            out(1) = vprop(10);
            out(2) = vprop(12);
            out(3) = vprop(12);
            out(4) = vprop(11);
        } else if (i > 1 && j > 1) {
            calkns(out, vprop, kprop, x, n, v, 2, nval, i, j, nnel, npi);
        }
    } else if (ly::liquid_gas(imod) && i == j) {
        // Model 77 takes its mobility at the upstream node, which gives one tensor for the whole
        // element. calkdc does not report a layout itself, so nval is set to 0 here.
        if (imod == 77) {
            calkdc(out, vprop, kprop, x, n, dn, v, 2, i, j, nnel, npi);
            nval = 0;
        } else {
            calkns(out, vprop, kprop, x, n, v, 2, nval, i, j, nnel, npi);
        }
    }
}

void calvns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi) {
    // The strain is requested because the heat coefficient of the law takes it as input. ndim is
    // passed on to the interpolation and the law instead of being fixed at 2, as it is in the
    // other routines of this group.
    nval = 1;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, true);
        double c = 0.0;
        chvns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, c, ndim, kprop(3));
        out(g) = c;
    }
}

void caltns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi) {
    // One full block of NDIM * NDIM words is stored for each point. The law needs only pressures
    // and temperature, so the strain is not computed.
    nval = ndim * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, false);
        Tensor k;
        kcns(k, vprop, kprop, pt.pressures(), pt.t, ndim);
        tensor_block(out, static_cast<int64_t>(g - 1) * nval, k, ndim);
    }
}

void calans(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi) {
    nval = 2 * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, true);
        double a0 = 0.0;
        chldns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, a0, ndim, kprop(3));
        isotropic(out, static_cast<int64_t>(g - 1) * nval, a0);
    }
}

void calpns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t k, int32_t nnel, int32_t npi) {
    // The law returns the coefficients of all phases together and only entry k is kept. A caller
    // that loops over the phases evaluates the law again for each of them.
    nval = 1;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, true);
        double am3[kMaxPhases] = {0.0, 0.0, 0.0};
        chlpns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(am3, kMaxPhases), ndim, kprop(3));
        out(g) = am3[k - 1];
    }
}

void calbns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t k, int32_t nnel, int32_t npi) {
    nval = 2 * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, true);
        double b[kMaxPhases] = {0.0, 0.0, 0.0};
        cobins(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(b, kMaxPhases), ndim, kprop(3));
        isotropic(out, static_cast<int64_t>(g - 1) * nval, b[k - 1]);
    }
}

void calkns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double>, FView<double> n,
            FView<double> v, int32_t ndim, int32_t &nval, int32_t i, int32_t j, int32_t nnel, int32_t npi) {
    nval = ndim * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        // The unnamed x argument is unused: with strain = false at_point never reads coordinates
        // or shape derivatives, so empty views are enough.
        Point pt = at_point(FView<double>(), v, n, FView<double>(), kprop, ndim, nnel, g, false);
        Tensor k;
        kns(k, vprop, kprop, pt.pressures(), pt.t, ndim, i, j);
        tensor_block(out, static_cast<int64_t>(g - 1) * nval, k, ndim);
    }
}

namespace {

// The upstream node of phase i: the node with the smallest projection on
// the mean over the points of the driving vector -grad P_i + rho_i g (the
// first such node on ties).
int32_t upstream_node(FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n, FView<double> dn,
                      FView<double> v, int32_t ndim, int32_t i, int32_t nnel, int32_t npi) {
    const int32_t nph = kprop(3);
    const int32_t ld = ndim + nph + 1;
    double grad_mean[3] = {0.0, 0.0, 0.0};
    for (int32_t g = 1; g <= npi; ++g) {
        // Shape derivatives are stored point after point, NDIM words a node. For NDIM = 2 and 8
        // nodes, those of point 2 start at word 17.
        FView<double> dng = dn.at(static_cast<int64_t>(g - 1) * ndim * nnel + 1);
        double jinv[9] = {}, det = 0.0;
        jac(FView<double>(jinv, 9), dng, x, det, 1, ndim, nnel);
        // grad(m) = sum_a sum_r J^-1(m, r) DN(r, a) (P(a) - P(1)): the shape
        // derivatives sum to zero, and taking the pressures from node 1's
        // value makes a uniform field give a gradient of exactly zero, so
        // that rounding cannot move the upstream node off node 1.
        const double p1 = v(ndim + i);
        for (int32_t m = 1; m <= ndim; ++m) {
            double s = 0.0;
            for (int32_t a = 1; a <= nnel; ++a) {
                double b = 0.0;
                for (int32_t r = 1; r <= ndim; ++r) b += jinv[(r - 1) * ndim + m - 1] * dng((a - 1) * ndim + r);
                s += b * (v(static_cast<int64_t>(a - 1) * ld + ndim + i) - p1);
            }
            // Subtracting builds the -grad P part of the driving vector directly; the gravity part
            // below is then added with a plus sign.
            grad_mean[m - 1] -= s;
        }
        // Gravity enters only for a positive load case, the same condition vfil47 applies, so the
        // upstream node follows the forces that also drive the printed velocity.
        if (poids.load_case > 0) {
            Point pt = at_point(x, v, n, dn, kprop, ndim, nnel, g, false);
            double rho = 0.0;
            masvol(kprop(1), vprop, pt.p[i - 1], pt.t, rho, ndim, i);
            for (int32_t d = 1; d <= ndim; ++d) grad_mean[d - 1] += rho * gravi.g[d - 1] * gravi.factor;
        }
    }
    for (int32_t d = 1; d <= ndim; ++d) grad_mean[d - 1] /= npi;
    int32_t up = 1;
    for (int32_t a = 2; a <= nnel; ++a) {
        double s = 0.0;
        // s is the projection of the current best node minus that of node a, so a positive value
        // means a lies further upstream. With the driving vector (1, 0) and nodes at x = 0, 2 and
        // -1, node 2 gives -2 and is passed over, node 3 gives 1 and is taken. The strict test
        // leaves node 1 in place when the vector is zero.
        for (int32_t d = 1; d <= ndim; ++d)
            s += (x(static_cast<int64_t>(up - 1) * ndim + d) - x(static_cast<int64_t>(a - 1) * ndim + d)) *
                 grad_mean[d - 1];
        if (s > 0.0) up = a;
    }
    return up;
}

// out(g) = sum over the phases j of dK_j (from `derivative(g, j, dK)`)
// times the physical gradient of P2_j at point g, NDIM values a point; the
// nodal values of P2 are u2, NDIM + NPH + 1 a node.
template <class Derivative>
void derivative_times_gradients(FView<double> out, FView<double> x, FView<double> dn, FView<double> u2, int32_t ndim,
                                int32_t nph, int32_t nnel, int32_t npi, Derivative derivative) {
    // The gradients are formed from the second vector, while the derivative of the mobility comes
    // from the callback, which can evaluate it at the point or at a fixed node. Points form the
    // outer loop and phases the inner one; clktns relies on that order to interpolate each point
    // once.
    const int32_t ld = ndim + nph + 1;
    for (int32_t g = 1; g <= npi; ++g) {
        FView<double> dng = dn.at(static_cast<int64_t>(g - 1) * ndim * nnel + 1);
        double jinv[9] = {}, det = 0.0;
        jac(FView<double>(jinv, 9), dng, x, det, 1, ndim, nnel);
        const int64_t base = static_cast<int64_t>(g - 1) * ndim;
        // The phases are summed into out, so the words of the point have to be cleared first.
        for (int32_t e = 1; e <= ndim; ++e) out(base + e) = 0.0;
        for (int32_t j = 1; j <= nph; ++j) {
            double grad[3] = {0.0, 0.0, 0.0};
            for (int32_t a = 1; a <= nnel; ++a) {
                const double pa = u2(static_cast<int64_t>(a - 1) * ld + ndim + j);
                for (int32_t m = 1; m <= ndim; ++m) {
                    double b = 0.0;
                    for (int32_t r = 1; r <= ndim; ++r) b += jinv[(r - 1) * ndim + m - 1] * dng((a - 1) * ndim + r);
                    grad[m - 1] += b * pa;
                }
            }
            // A fresh tensor is handed to the callback for each phase, so nothing from the
            // previous phase can remain in it.
            Tensor dk;
            derivative(g, j, dk);
            for (int32_t e = 1; e <= ndim; ++e)
                for (int32_t d = 1; d <= ndim; ++d) out(base + e) += dk(e, d) * grad[d - 1];
        }
    }
}

} // namespace

void calkdc(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t i, int32_t j, int32_t nnel, int32_t npi) {
    const int32_t nph = kprop(3);
    const int32_t ld = ndim + nph + 1;
    // The node is chosen by the flow of phase i, but the pressures of all phases and the
    // temperature are then read at that one node. With NDIM = 2, NPH = 2 and node 3, the pressures
    // are words 13 and 14 and the temperature word 15.
    const int32_t up = upstream_node(vprop, kprop, x, n, dn, v, ndim, i, nnel, npi);
    double p[kMaxPhases] = {0.0, 0.0, 0.0};
    for (int32_t k = 1; k <= nph; ++k) p[k - 1] = v(static_cast<int64_t>(up - 1) * ld + ndim + k);
    const double t = v(static_cast<int64_t>(up) * ld);
    Tensor k;
    kns(k, vprop, kprop, FView<double>(p, kMaxPhases), t, ndim, i, j);
    tensor_block(out, 0, k, ndim);
}

void clktdc(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi) {
    const int32_t nph = kprop(3);
    const int32_t ld = ndim + nph + 1;
    // u carries two element vectors: the state at its start and, off words later, the one the
    // tangent is multiplied by. The upstream node and the law values come from the state, only the
    // gradients from the second vector.
    FView<double> u2 = u.at(static_cast<int64_t>(off) + 1);
    const int32_t up = upstream_node(vprop, kprop, x, n, dn, u, ndim, i, nnel, npi);
    double p[kMaxPhases] = {0.0, 0.0, 0.0};
    for (int32_t m = 1; m <= nph; ++m) p[m - 1] = u(static_cast<int64_t>(up - 1) * ld + ndim + m);
    const double t = u(static_cast<int64_t>(up) * ld);
    // Although the derivative is taken at a single node, the gradients still vary over the
    // element, so the result is stored for each point.
    stride = ndim;
    derivative_times_gradients(out, x, dn, u2, ndim, nph, nnel, npi, [&](int32_t, int32_t j, Tensor &dk) {
        ktns(dk, vprop, kprop, FView<double>(p, kMaxPhases), t, ndim, i, j, k);
    });
}

// ---- Storage coefficient and tangent terms --------------------------------

namespace {

// Phase-change term of the storage block (models 6 and 76, phases 1, 2).
void add_phase_change(FView<double> out, int32_t stride, FView<double> vprop, FView<double> x, FView<double> n,
                      FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t a, int32_t b, int32_t nnel,
                      int32_t npi) {
    // Only phases 1 and 2 exchange mass, so a pair that involves phase 3 is left as it came in.
    if (a > 2 || b > 2) return;
    const double m = phase_change_factor(vprop);
    if (m <= 0.0) return;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, 2, nnel, g, false);
        double rho[2] = {0.0, 0.0};
        masvol(kprop(1), vprop, pt.p[0], pt.t, rho[0], 2, 1);
        masvol(kprop(1), vprop, pt.p[1], pt.t, rho[1], 2, 2);
        // Adds to a coefficient already written, so it must run after storage. The signs make the
        // diagonal terms positive and the cross terms negative: with m = 2, rho_1 = 1000 and rho_2
        // = 2, pair (1,1) gains 2e-6 and pair (1,2) gains -1e-3. The lower bound of 1 on the
        // stride stops all points from adding to the same word.
        out(static_cast<int64_t>(g - 1) * std::max(stride, 1) + 1) +=
            m / ((phase_sign(a) * rho[a - 1]) * (phase_sign(b) * rho[b - 1]));
    }
}

// Clears one block and reports stride 0, so the caller reads that zero block for every point. A
// worker called afterwards has to set its own stride.
void zeros(FView<double> out, int32_t count, int32_t &stride) {
    for (int32_t k = 1; k <= count; ++k) out(k) = 0.0;
    stride = 0;
}

// Pressures of the second vector at point g.
void second_pressures(FView<double> u2, FView<double> n, FView<int32_t> kprop, int32_t ndim, int32_t nnel,
                      int32_t g, double *p2) {
    const int32_t nph = kprop(3);
    const int32_t ld = ndim + nph + 1;
    for (int32_t j = 1; j <= nph; ++j) calpar(u2, n, p2[j - 1], ld, ndim + j, (g - 1) * nnel, nnel);
}

} // namespace

namespace {

// The workers of the storage and tangent terms, with the element states of
// the caller (empty: none) for the strain across a plane-stress plate.
void storage(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
             FView<double> dn, FView<double> u, FView<double> state, int32_t ndim, int32_t &stride, int32_t i,
             int32_t j, int32_t nnel, int32_t npi) {
    // The strain across the plate is filled in between the interpolation and the law call; with an
    // empty state that step changes nothing and eps_zz stays as interpolated.
    const int32_t nph = kprop(3);
    stride = 1;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, true);
        strain_across(pt, state, vprop, kprop, g);
        double nm[kMaxPhases * kMaxPhases] = {};
        mobins(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(nm, 9), ndim, nph);
        // The matrix is packed by the actual phase count, not by the buffer size of three. With
        // NPH = 2, pair (2,1) is element 2 counted from zero.
        out(g) = nm[(i - 1) * nph + j - 1];
    }
}

void storage_derivative(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x,
                        FView<double> n, FView<double> dn, FView<double> u, FView<double> state, int32_t ndim,
                        int32_t &stride, int32_t i, int32_t k, int32_t nnel, int32_t off, int32_t npi) {
    const int32_t nph = kprop(3);
    FView<double> u2 = u.at(static_cast<int64_t>(off) + 1);
    stride = 1;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, true);
        strain_across(pt, state, vprop, kprop, g);
        double p2[kMaxPhases] = {}, dnm[kMaxPhases * kMaxPhases] = {};
        second_pressures(u2, n, kprop, ndim, nnel, g, p2);
        mobtns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(dnm, 9), ndim, nph, k);
        double s = 0.0;
        // Forms row i of the derivative in p_k of the storage matrix times the second pressures,
        // so one number a point stands for the sum over j.
        for (int32_t j = 1; j <= nph; ++j) s += dnm[(i - 1) * nph + j - 1] * p2[j - 1];
        out(g) = s;
    }
}

void biot_strain_term(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x,
                      FView<double> n, FView<double> dn, FView<double> u, FView<double> state, int32_t ndim,
                      int32_t &stride, int32_t i, int32_t k, int32_t nnel, int32_t npi) {
    const int32_t nph = kprop(3);
    stride = 1;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, true);
        strain_across(pt, state, vprop, kprop, g);
        double db[kMaxPhases] = {};
        cobtns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(db, kMaxPhases), ndim, nph, k);
        // The Biot tensor is isotropic, so its contraction with the strain reduces to the trace
        // times the derivative of b_i. The zz strain set by strain_across therefore enters
        // directly.
        out(g) = (pt.eps(1, 1) + pt.eps(2, 2) + pt.eps(3, 3)) * db[i - 1];
    }
}

// sum_i db_i/dp_k p_i at a point: the Biot term of the stress's derivative
// in p_k beyond b_k.
double biot_pressure_term(FView<double> vprop, FView<int32_t> kprop, Point &pt, int32_t k) {
    // cobtns gives the derivatives of every phase's coefficient in the one pressure p_k; the sum
    // then weights each with the pressure of its own phase at the point.
    const int32_t nph = kprop(3);
    double db[kMaxPhases] = {};
    cobtns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(db, kMaxPhases), 2, nph, k);
    double c = 0.0;
    for (int32_t i = 1; i <= nph; ++i) c += db[i - 1] * pt.p[i - 1];
    return c;
}

// sum_k (db_i/dp_k + [k = i] b_i q_i) P2_k at a point: the storage of phase
// i's derivative in the volumetric strain beyond b_i.
double storage_strain_term(FView<double> vprop, FView<int32_t> kprop, Point &pt, const double *p2, double qi,
                           int32_t i) {
    // The derivative is needed with respect to each pressure in turn, so the law is called once
    // per phase and only its entry i is used. The product b_i q_i joins the sum for k = i alone,
    // since q_i belongs to the phase's own pressure.
    const int32_t nph = kprop(3);
    double b[kMaxPhases] = {};
    biot_at(vprop, kprop, pt, b);
    double c = 0.0;
    for (int32_t k = 1; k <= nph; ++k) {
        double db[kMaxPhases] = {};
        cobtns(kprop(1), vprop, pt.eps, pt.pressures(), pt.t, FView<double>(db, kMaxPhases), 2, nph, k);
        c += (db[i - 1] + (k == i ? b[i - 1] * qi : 0.0)) * p2[k - 1];
    }
    return c;
}

// Plane stress: the fluid content of phase i takes in eps_zz, whose change
// in p_k is beta_k/(lambda + 2 mu), beta_k = b_k + its pressure term, and
// which changes with eps_zz by gamma_i = b_i + its strain term.  The
// products b_i b_k sit in the storage coefficient; the rest of gamma_i
// beta_k/(lambda + 2 mu) is added to the pair's tangent term here.
void add_across(FView<double> out, int32_t stride, FView<double> vprop, FView<int32_t> kprop, FView<double> x,
                FView<double> n, FView<double> dn, FView<double> u, int32_t i, int32_t k, int32_t nnel, int32_t off,
                int32_t npi) {
    const double zz = point_zz(vprop, kprop);
    if (zz == 0.0) return;
    // Holds the coefficient q_i used by storage_strain_term, one value a point or a single shared
    // one, as qstride tells. It stays at 0 and unused for the three-fluid models.
    std::vector<double> q(static_cast<std::size_t>(std::max(npi, 1)), 0.0);
    int32_t qstride = 0;
    if (ly::liquid_gas(kprop(1)))
        cacm47(FView<double>(q.data(), static_cast<int64_t>(q.size())), vprop, n, u, kprop, qstride, i, nnel, npi);
    FView<double> u2 = u.at(static_cast<int64_t>(off) + 1);
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, 2, nnel, g, false);
        double b[kMaxPhases] = {}, p2[kMaxPhases] = {};
        biot_at(vprop, kprop, pt, b);
        second_pressures(u2, n, kprop, 2, nnel, g, p2);
        // Models 6 and 76 have no strain term in their storage tangent.
        const double gi = ly::liquid_gas(kprop(1))
                              ? storage_strain_term(vprop, kprop, pt, p2,
                                                    qstride == 0 ? q[0] : q[static_cast<std::size_t>(g - 1)], i)
                              : 0.0;
        const double bk = biot_pressure_term(vprop, kprop, pt, k);
        // This is (b_i + g_i)(b_k + beta'_k) - b_i b_k written out, with g_i the strain term and
        // beta'_k the pressure term. For b_i = 0.5, g_i = 0.1, b_k = 0.4 and beta'_k = 0.2 it
        // gives 0.1 + 0.04 + 0.02 = 0.16, equal to 0.36 - 0.2. Adding the full product instead
        // would count b_i b_k twice.
        out(static_cast<int64_t>(g - 1) * std::max(stride, 1) + 1) +=
            (b[i - 1] * bk + gi * b[k - 1] + gi * bk) / zz;
    }
}

// Plane stress: b_i b_j/(lambda + 2 mu) at every point (stride 1).
void add_storage_across(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x,
                        FView<double> n, FView<double> dn, FView<double> u, int32_t i, int32_t j, int32_t nnel,
                        int32_t npi) {
    // Expects out to hold one storage value a point already. The product is symmetric in i and j,
    // so the correction keeps a symmetric storage matrix symmetric.
    const double zz = point_zz(vprop, kprop);
    if (zz == 0.0) return;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, 2, nnel, g, false);
        double b[kMaxPhases] = {};
        biot_at(vprop, kprop, pt, b);
        out(g) += b[i - 1] * b[j - 1] / zz;
    }
}

} // namespace

void caln47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t j,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    const int32_t nph = kprop(3);
    if (imod == 1) {
        const int32_t d = std::abs(i - j);
        // The storage coefficients use the same ordering by diagonals as the mobilities in calk47,
        // one word a pair. For NPH = 3 the pair (1,1) is word 10, (2,3) word 14 and (1,3) word 15,
        // after which the mobilities begin at word 16.
        out(1) = vprop(2 * nph + d * (2 * nph + 1 - d) / 2 + std::min(i, j) + 3);
        stride = 0;
        if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0)
            out(1) += vprop(ly::m1::biot(nph, i)) * vprop(ly::m1::biot(nph, j)) / zz;
    } else if (ly::three_fluid(imod)) {
        // storage assigns the values and sets the stride; the two calls after it only add. Moving
        // either of them ahead of it would lose its contribution.
        storage(out, vprop, kprop, x, n, dn, u, state, 2, stride, i, j, nnel, npi);
        add_phase_change(out, stride, vprop, x, n, dn, u, kprop, i, j, nnel, npi);
        add_storage_across(out, vprop, kprop, x, n, dn, u, i, j, nnel, npi);
    } else if (ly::liquid_gas(imod)) {
        storage(out, vprop, kprop, x, n, dn, u, state, 2, stride, i, j, nnel, npi);
        add_storage_across(out, vprop, kprop, x, n, dn, u, i, j, nnel, npi);
    }
}

void clnt47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t k,
            int32_t nnel, int32_t off, int32_t npi) {
    const int32_t imod = kprop(1);
    if (imod == 1) {
        zeros(out, 1, stride);
        return;
    }
    // The three-fluid models use the storage coefficient itself as tangent, including its
    // phase-change and plate terms, and so ignore the second vector at this step. The liquid-gas
    // models use the derivative multiplied by that vector.
    if (ly::three_fluid(imod))
        caln47(out, state, vprop, x, n, dn, u, kprop, stride, i, k, nnel, npi);
    else if (ly::liquid_gas(imod))
        storage_derivative(out, vprop, kprop, x, n, dn, u, state, 2, stride, i, k, nnel, off, npi);
    else
        return;
    // Reached only by the models whose coefficients vary; the constant coefficients of model 1
    // give a zero tangent and have returned already. The stride set above is needed to find each
    // point's word.
    add_across(out, stride, vprop, kprop, x, n, dn, u, i, k, nnel, off, npi);
}

void clnd47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t nnel,
            int32_t off, int32_t npi) {
    const int32_t imod = kprop(1);
    if (imod == 1 || ly::three_fluid(imod)) {
        zeros(out, 4, stride);
    } else if (ly::liquid_gas(imod)) {
        zeros(out, 4, stride);
        // Replaces the zero stride with 4 and writes a block a point, so the condensation below
        // has to use the new stride.
        clndns(out, vprop, kprop, x, n, dn, u, 2, stride, i, nnel, off, npi);
        if (const double zz = point_zz(vprop, kprop); zz != 0.0) condense_points(out, vprop, zz, stride, npi);
    }
}

void clkt47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<double>, FView<int32_t> kprop, int32_t &stride, int32_t i,
            int32_t k, int32_t nnel, int32_t off, int32_t npi) {
    const int32_t imod = kprop(1);
    if (imod == 1) {
        zeros(out, 2, stride);
    } else if (ly::three_fluid(imod)) {
        // The mobility of phase 1 is constant in these models, as calk47 reads it straight from
        // the parameters, so its derivative is zero in every pressure.
        if (i == 1)
            zeros(out, 2, stride);
        else
            clktns(out, vprop, kprop, x, n, dn, u, 2, stride, i, k, nnel, off, npi);
    } else if (ly::liquid_gas(imod)) {
        zeros(out, 2, stride);
        clktns(out, vprop, kprop, x, n, dn, u, 2, stride, i, k, nnel, off, npi);
    }
}

void clbt47(FView<double> out, FView<double>, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t k, int32_t nnel,
            int32_t npi) {
    const int32_t imod = kprop(1);
    // Gives model 1 its result, a shared zero vector, and is overwritten for the models whose Biot
    // coefficients vary with pressure.
    zeros(out, 4, stride);
    if (ly::three_fluid(imod) || ly::liquid_gas(imod)) {
        clbtns(out, vprop, kprop, x, n, dn, u, 2, stride, k, nnel, npi);
        if (const double zz = point_zz(vprop, kprop); zz != 0.0) condense_points(out, vprop, zz, stride, npi);
    }
}

void clbe47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t k,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    if (imod == 1)
        zeros(out, 1, stride);
    else if (ly::three_fluid(imod) || ly::liquid_gas(imod))
        biot_strain_term(out, vprop, kprop, x, n, dn, u, state, 2, stride, i, k, nnel, npi);
}

void calnns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t j, int32_t nnel,
            int32_t npi) {
    // No element states are passed, so strain_across leaves the strain alone, and neither the
    // phase-change term nor the plate correction of caln47 is added.
    storage(out, vprop, kprop, x, n, dn, u, FView<double>(), ndim, stride, i, j, nnel, npi);
}

void clntns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi) {
    storage_derivative(out, vprop, kprop, x, n, dn, u, FView<double>(), ndim, stride, i, k, nnel, off, npi);
}

void clndns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t nnel, int32_t off,
            int32_t npi) {
    FView<double> u2 = u.at(static_cast<int64_t>(off) + 1);
    std::vector<double> q(static_cast<std::size_t>(std::max(npi, 1)), 0.0);
    int32_t qstride = 0;
    // cacm47 decides whether q_i is one shared value or one a point. The buffer has at least one
    // entry, so reading q[0] stays valid for a stride of 0.
    cacm47(FView<double>(q.data(), static_cast<int64_t>(q.size())), vprop, n, u, kprop, qstride, i, nnel, npi);
    stride = 2 * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, true);
        double p2[kMaxPhases] = {};
        second_pressures(u2, n, kprop, ndim, nnel, g, p2);
        const double qi = qstride == 0 ? q[0] : q[static_cast<std::size_t>(g - 1)];
        isotropic(out, static_cast<int64_t>(g - 1) * stride, storage_strain_term(vprop, kprop, pt, p2, qi, i));
    }
}

void clktns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi) {
    const int32_t nph = kprop(3);
    FView<double> u2 = u.at(static_cast<int64_t>(off) + 1);
    stride = ndim;
    Point pt;
    // Zero is never a point number, so the first call always interpolates. Later calls for the
    // same point but another phase reuse pt: with 4 points and 3 phases there are 12 calls but 4
    // interpolations.
    int32_t at = 0;
    derivative_times_gradients(out, x, dn, u2, ndim, nph, nnel, npi, [&](int32_t g, int32_t j, Tensor &dk) {
        if (g != at) {
            pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, false);
            at = g;
        }
        ktns(dk, vprop, kprop, pt.pressures(), pt.t, ndim, i, j, k);
    });
}

void clbtns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t k, int32_t nnel, int32_t npi) {
    // The pressure term is a scalar placed on the normal components, with a block of 2 NDIM words
    // for each point. The strain is computed because the Biot derivatives of the law take it as
    // input.
    stride = 2 * ndim;
    for (int32_t g = 1; g <= npi; ++g) {
        Point pt = at_point(x, u, n, dn, kprop, ndim, nnel, g, true);
        isotropic(out, static_cast<int64_t>(g - 1) * stride, biot_pressure_term(vprop, kprop, pt, k));
    }
}

void clbens(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t npi) {
    biot_strain_term(out, vprop, kprop, x, n, dn, u, FView<double>(), ndim, stride, i, k, nnel, npi);
}

// ---- Filtration velocity and convergence estimate -------------------------

void vfil47(FView<int32_t> nodes, FView<double> x, FView<int32_t> kprop, FView<double> vprop, FView<double> v,
            FView<double> w, FView<double> n, FView<double> dn, FView<double> unused, int32_t ia, int32_t mode,
            int32_t nnel, int32_t npi, std::string_view name) {
    const int32_t nph = kprop(3);
    const int32_t ld = nph + 3;
    // Mode 1 gives velocities at the nodes, mode 2 at the integration points; any other mode
    // returns with w untouched. w holds two components a location and is cleared first because
    // each phase adds its share.
    const int32_t count = mode == 1 ? nnel : (mode == 2 ? npi : 0);
    for (int32_t k = 1; k <= 2 * count; ++k) w(k) = 0.0;
    if (count == 0) return;
    // Work arrays sized from the element: the tensors hold a block a point
    // before their extrapolation to the nodes.
    const int32_t locations = std::max(nnel, npi);
    std::vector<double> pressures(static_cast<std::size_t>(nnel)), tensors(static_cast<std::size_t>(4 * locations)),
        g(static_cast<std::size_t>(2 * locations)), weight(static_cast<std::size_t>(2 * locations));
    FView<double> pv(pressures.data(), nnel), kv(tensors.data(), 4 * locations), gv(g.data(), 2 * locations),
        wv(weight.data(), 2 * locations);
    for (int32_t i = 1; i <= nph; ++i) {
        // Gathers the pressure of phase i into a plain nodal vector for the gradient routine. With
        // NPH = 2 a node has 5 values, so the pressure of phase 1 at node 2 is word 8.
        for (int32_t a = 1; a <= nnel; ++a) pv(a) = v(static_cast<int64_t>(a - 1) * ld + 2 + i);
        int32_t nval = 0;
        // The velocity of phase ia sums the contributions of the pressure gradients of all phases
        // through the mobility of each pair (ia, i). Pairs without a coupling come back as zero
        // blocks.
        calk47(kv, FView<double>(), vprop, x, n, dn, v, unused, kprop, nval, ia, i, nnel, npi);
        // Nodal output needs nodal tensors, so values that vary by point are extrapolated first.
        // With nval = 0 the single tensor holds everywhere and needs no such step.
        if (mode == 1 && nval > 0) extn1(nodes, kv, 4, nnel, npi, name);
        grad45(nodes, x, gv, kprop, pv, n, dn, kv, nval, mode, nnel, npi, name);
        // The gradient part has to be added before the gravity step, which reuses gv for its own
        // result.
        for (int32_t k = 1; k <= 2 * count; ++k) w(k) += gv(k);
        if (poids.load_case > 0) {
            for (int32_t m = 1; m <= count; ++m) {
                double p = 0.0, t = 0.0, rho = 0.0;
                // Density is evaluated where the velocity is wanted: nodal values are read
                // straight from v, while at integration points the pressure and temperature are
                // interpolated first.
                if (mode == 1) {
                    p = v(static_cast<int64_t>(m - 1) * ld + 2 + i);
                    t = v(static_cast<int64_t>(m) * ld);
                } else {
                    calpar(v, n, p, ld, 2 + i, (m - 1) * nnel, nnel);
                    calpar(v, n, t, ld, ld, (m - 1) * nnel, nnel);
                }
                masvol(kprop(1), vprop, p, t, rho, 2, i);
                wv(2 * m - 1) = rho * gravi.factor * gravi.g[0];
                wv(2 * m) = rho * gravi.factor * gravi.g[1];
            }
            // Passes the weight vectors rho_i g through the same tensors kv as the pressure
            // gradients, so both parts of the driving force see the same mobility and layout nval.
            flufv(gv, wv, kv, 2, 2, nval, mode, nnel, npi);
            for (int32_t k = 1; k <= 2 * count; ++k) w(k) += gv(k);
        }
    }
}

// Supplies zeros for the whole estimate, so this family contributes nothing of its own to r. With
// nr of 0 or less the array is not touched.
void conv47(FView<double> r, int32_t nr) {
    for (int32_t k = 1; k <= nr; ++k) r(k) = 0.0;
}

} // namespace voran
