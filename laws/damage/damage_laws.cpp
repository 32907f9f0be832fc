// Scalar damage laws at one integration point: Mazars' equivalent strain
// with exponential (dammaz) or linear (dam003) softening and with tension
// and compression weights (dammzm, alphas, parsig); Oliver's energy-norm law
// (damoli); Faria's split law (damfaria, its secant map split, the plane
// principal directions dersig2d); the damage of one masonry constituent
// (damage).
//
// Tensors: symmetric 3 x 3 by columns, tension positive, strains with
// tensor shears.  Matrices 6 x 6 by columns (xx, yy, zz, xy, yz, xz),
// engineering shears.  Stresses, moduli and strengths in the data's stress
// unit, fracture energies in stress x length, element sizes in the model's
// length unit.  A law returns crit > 0 when its threshold is exceeded; with
// update set it raises the damage (never lowers it), records the threshold
// and scales or recomputes the trial stress.
//
// The growth gates of the stress-measure laws are relative to the initial
// threshold r0 (tau - r > 1e-6 r0), so that the onset of damage does not
// depend on the units of the data; the criterion returned keeps its scale.
#include "laws/damage/damage_laws.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/laws.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Single-precision bounds of the laws, as doubles.
constexpr double b99999 = 0.9999899864196777;
// Caps on the damage and tolerances on the weights. The caps below 1 keep 1 - d above zero, so
// that the next step can still divide by 1 - d_old.
constexpr double b9999 = 0.9998999834060669;
constexpr double b999 = 0.9990000128746033;
constexpr double b1001 = 1.0009999871253967;
// Upper tolerance of the weights in alphas; b999 above is the lower one as well as the damage cap
// of dam003.
constexpr double f1e5 = 9.999999747378752e-06;
constexpr double f1e6 = 9.999999974752427e-07;
constexpr double f12 = 1.2000000476837158;
constexpr double third = 0.3333333432674408; // 1/3 in single precision
constexpr double grow_gate = 1e-6;           // relative growth gate of the stress-measure laws

// Entry (i, j) of a 6 x 6 matrix stored by columns, both indices from 1: (2, 1) is s(2) and (1, 2)
// is s(7).
double sm(FView<double> s, int32_t i, int32_t j) { return s(i + 6 * (j - 1)); }

// Element length from the element size measure (area in 2D, volume in 3D).
double element_length(double measure, int32_t ndim) {
    // An area of 4 gives a length of 2, and a volume of 8 gives 2 to single precision. Any other
    // ndim gives 0.
    if (ndim == 2) return std::sqrt(measure);
    if (ndim == 3) return std::pow(measure, third);
    return 0.0;
}

// In-plane principal values of a (terms 11, 22, 12), largest first.
void plane_principal(const Tensor &a, double &p1, double &p2) {
    const double m = (a(1, 1) + a(2, 2)) / 2.0;
    // Radius of Mohr's circle about the mean m. Terms 4, -2 and shear 4 give m = 1 and rad =
    // sqrt(9 + 16) = 5, hence the values 6 and -4. The term (2, 1) is not read.
    const double rad = std::sqrt(((a(1, 1) - a(2, 2)) / 2.0) * ((a(1, 1) - a(2, 2)) / 2.0) + a(1, 2) * a(1, 2));
    p1 = m + rad;
    p2 = m - rad;
}

std::array<double, 3> principal(const Tensor &t) {
    std::array<double, 3> v{};
    Tensor d1, d2, d3;
    // The three tensors are discarded here; split calls dersig with 1 as last argument where it
    // needs the directions.
    dersig(t, v, d1, d2, d3, 0);
    return v;
}

// The trial stress times the ratio (1 - d)/(1 - d_old) rounded to 1e-5.  A
// point already fully damaged carries no stress: its ratio is 0.
void scale_rounded(Tensor &sigt, double d, double d_old) {
    // The trial stress already carries the factor 1 - d_old, so the ratio brings it to 1 - d. From
    // d_old = 0.2 to d = 0.5 it is 0.5 / 0.8 = 0.625; from 0.1 to 0.4 it is 0.66667 after
    // rounding.
    const double f = d_old >= 1.0 ? 0.0 : std::round(1e5 * (1.0 - d) / (1.0 - d_old)) / 1e5;
    for (double &v : sigt.v) v *= f;
}

// Shear factor of the negative principal stresses: 1 without compression,
// else -sqrt(sum s-^2)/sum s-, which lies in [1/sqrt3, 1].
double shear_factor(const std::array<double, 3> &s, const char *stop_text) {
    double sp[3], sn[3];
    parsig(s.data(), sp, sn, 3);
    if (sn[0] == 0.0 && sn[1] == 0.0 && sn[2] == 0.0) return 1.0;
    // The sum of the negative parts is below zero, so g is negative and its sign is turned on
    // return. Values 0, -3, -4 give 5 / -7, thus a factor of 0.714; a single compression gives 1
    // and three equal ones 1/sqrt3.
    const double g = std::sqrt(sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2]) / (sn[0] + sn[1] + sn[2]);
    if (g < -1.0 || g > 0.0) stop_with_text(stop_text);
    return -g;
}

// Tension fraction theta = sum s+ / sum |s| and the factor (1 - theta)/n +
// theta (0 under a zero stress).
double tension_factor(const std::array<double, 3> &s, double n, const char *stop_text) {
    double sp[3], sn[3];
    parsig(s.data(), sp, sn, 3);
    const double total = std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]);
    // Without this exit a zero stress would divide 0 by 0 in theta.
    if (total == 0.0) return 0.0;
    const double theta = (sp[0] + sp[1] + sp[2]) / total;
    if (theta > 1.0 || theta < 0.0) stop_with_text(stop_text);
    // Pure tension gives 1 and pure compression 1/n. With s = (3, 0, -1) and n = 10, theta = 0.75
    // and the factor is 0.025 + 0.75 = 0.775.
    return (1.0 - theta) / n + theta;
}

} // namespace

// Splits s into its non-negative part sp and its negative part sm_, so that sp + sm_ = s term by
// term. Both outputs are zeroed before s is read, so neither may share storage with s.
void parsig(const double *s, double *sp, double *sm_, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        sp[i] = 0.0;
        sm_[i] = 0.0;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (s[i] >= 0.0)
            sp[i] = s[i];
        else
            sm_[i] = s[i];
    }
}

// Compares the norm of the retained principal strains with the current threshold. vari(1) holds
// the damage, vari(2) the threshold and vari(3) the softening rate used when variant is not 1. The
// excess crit is returned even when update is 0.
void dammaz(Tensor &sigt, const Tensor &sig0, FView<double> /*d*/, FView<double> s, const Tensor & /*eps*/,
            const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double, double, double, int32_t kind,
            int32_t update, int32_t sgn, int32_t variant, int32_t /*ndim*/) {
    const double ed0 = p(2);
    // The initial threshold p(2) is a floor, so a point whose vari(2) is still zero starts from
    // ed0.
    const double kappa = std::max(ed0, vari(2));
    std::array<double, 3> e{};
    // In this branch the strains come from the in-plane principal values of sig0 through s, which
    // is therefore read as a compliance; the other branches take them from epse.
    if (kind == 3) {
        double s1, s2;
        plane_principal(sig0, s1, s2);
        e[0] = sm(s, 1, 1) * s1 + sm(s, 2, 1) * s2;
        e[1] = sm(s, 1, 2) * s1 + sm(s, 2, 2) * s2;
        e[2] = sm(s, 1, 3) * s1 + sm(s, 2, 3) * s2;
    } else if (kind == 1) {
        plane_principal(epse, e[0], e[1]);
        e[2] = 0.0;
    } else {
        // Also in axisymmetry: the hoop strain is already a principal value.
        e = principal(epse);
    }
    // Keeps the strains of the sign of sgn: 1 retains extensions, -1 contractions. A sgn of 0
    // would retain both.
    for (double &v : e)
        if (sgn * v < 0.0) v = 0.0;
    const double eq = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    crit = eq - kappa;
    // Written as a negated comparison so that a NaN criterion also leaves the damage and the
    // stress untouched.
    if (update == 0 || !(crit > 1e-8)) return;
    const double d_old = vari(1);
    double dnew;
    if (variant == 1) {
        // The curve starts at 0 when eq = ed0, since 1 - (1 - a) - a = 0. With ed0 = 1e-4, eq =
        // 2e-4, a = 0.8 and b = 1e4, the damage is 1 - 0.1 - 0.8 exp(-1) = 0.606.
        const double a = p(3), b = p(4);
        dnew = 1.0 - (1.0 - a) * ed0 / eq - a * std::exp(b * (ed0 - eq));
    } else {
        dnew = 1.0 - (ed0 / eq) * std::exp(-(eq - ed0) * vari(3));
    }
    // The old damage is a floor, which makes the law irreversible, and the cap is applied last.
    dnew = std::min(std::max(std::max(dnew, 0.0), d_old), b99999);
    vari(1) = dnew;
    vari(2) = eq;
    scale_rounded(sigt, dnew, d_old);
    // damd is shared by the laws of this file. They raise it when there is damage and do not reset
    // it.
    if (dnew > 0.0) damd.value = 1;
}

// Uses the extensions of the total strain eps. The threshold is read from vari(2) with no floor at
// p(2), so the state must hold the starting threshold beforehand.
void dam003(Tensor &sigt, FView<double> /*d*/, const Tensor &eps, double &crit, FView<double> p, FView<double> vari,
            double, double, double, int32_t /*kind*/, int32_t update) {
    const std::array<double, 3> e = principal(eps);
    double sum = 0.0;
    for (double v : e)
        if (v > 0.0) sum += v * v;
    const double eq = std::sqrt(sum);
    crit = eq - vari(2);
    if (update == 0 || !(crit > 0.0)) return;
    const double d_old = vari(1);
    // Damage rises linearly with eq, from 0 at p(2) to 1 at vari(3), so these two must differ. For
    // p(2) = 1e-4, vari(3) = 5e-4 and eq = 3e-4 it is 1 - 2/4 = 0.5.
    double dnew = 1.0 - (vari(3) - eq) / (vari(3) - p(2));
    // Here the old damage is applied after the cap, so a stored value above 0.999 would be kept.
    dnew = std::max(std::min(std::max(dnew, 0.0), b999), d_old);
    vari(1) = dnew;
    vari(2) = eq;
    const double f = (1.0 - dnew) / (1.0 - d_old);
    for (double &v : sigt.v) v *= f;
    // The damaged moduli enter the stresses of the next corrections: the
    // module takes the matrix of that damage.
    if (dnew > 0.0) damd.value = 1;
}

// Rebuilds the principal strains from the principal stresses s through the compliance s_mat,
// returns their positive parts in e, and shares their squared norm between tension (at) and
// compression (ac).
void alphas(const std::array<double, 3> &s, FView<double> s_mat, std::array<double, 3> &e, double &at, double &ac,
            double, double, double, int32_t kind) {
    double p[3], q[3];
    for (int32_t i = 0; i < 3; ++i) {
        p[i] = s[static_cast<std::size_t>(i)] > 0.0 ? s[static_cast<std::size_t>(i)] : 0.0;
        q[i] = s[static_cast<std::size_t>(i)] < 0.0 ? s[static_cast<std::size_t>(i)] : 0.0;
    }
    double et[3] = {}, ec[3] = {};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            et[i - 1] += sm(s_mat, j, i) * p[j - 1];
            ec[i - 1] += sm(s_mat, j, i) * q[j - 1];
        }
    // The third strain of plane stress is the Poisson effect of the two in-plane stresses, taken
    // from the coupling term (2, 1), because the plane-stress compliance of elasmat leaves its zz
    // entries at zero.
    if (kind == 3) {
        et[2] = sm(s_mat, 2, 1) * (p[0] + p[1]);
        ec[2] = sm(s_mat, 2, 1) * (q[0] + q[1]);
    }
    double n2 = 0.0, st = 0.0, sc = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        const double ei = et[i] + ec[i];
        // Directions that shorten drop out of both the norm and the weights. With E = 1 and nu =
        // 0.2, s = (1, -1, 0) gives total strains 1.2, -1.2 and 0: the first alone counts, so at =
        // 1 / 1.2 = 0.833 and ac = 0.2 / 1.2 = 0.167.
        const double hi = ei > 0.0 ? 1.0 : 0.0;
        e[static_cast<std::size_t>(i)] = ei * hi;
        n2 += ei * hi * ei * hi;
        st += et[i] * hi * ei;
        sc += ec[i] * hi * ei;
    }
    // No direction lengthens: both weights are 0 and the checks on their sum are skipped.
    if (n2 == 0.0) {
        at = ac = 0.0;
    } else {
        at = st / n2;
        ac = sc / n2;
    }
    const double sum = at + ac;
    if (sum == 0.0) return;
    // As et + ec is the total strain, at + ac is 1 apart from rounding. One weight above 1
    // therefore means that the other is negative, which stops the run.
    if (at > b1001) {
        lwrite(6, std::string("Alpha T ="), at);
        stop_with_text("Probleme de calcul d alpha T");
    }
    if (ac > b1001) {
        lwrite(6, std::string("Alpha C ="), ac);
        stop_with_text("Probleme de calcul d alpha C");
    }
    if (sum > b1001 || sum < b999) {
        lwrite(6, std::string("Alpha T ="), at);
        lwrite(6, std::string("Alpha C ="), ac);
        lwrite(6, std::string("Somme ="), sum);
        lwrite(6, std::string("Petit2 ="), b1001);
        stop_with_text("Somme d alpha C et T n est pas egale a 1");
    }
}

// Weighted sum of a tension damage and a compression damage driven by one equivalent strain. vari
// holds the total damage, dc, dt, the threshold, then the element size measure in vari(5).
void dammzm(Tensor &sigt, const Tensor &sig0, FView<double> /*d*/, FView<double> e0, FView<double> s,
            const Tensor & /*eps*/, const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x,
            double y, double z, int32_t kind, int32_t update, int32_t variant, int32_t ndim) {
    // A point at the cap returns at once: crit keeps the value the caller gave it and the trial
    // stress is not scaled.
    if (vari(1) >= b9999) return;
    const double ed0 = p(2), at_ = p(3), bt = p(4), ac_ = p(5), bc = p(6);
    const double kappa0 = std::max(ed0, vari(4));
    std::array<double, 3> sv{}, e{};
    if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=6,9");
    if (kind == 3) {
        plane_principal(sig0, sv[0], sv[1]);
        sv[2] = 0.0;
        e = principal(epse);
    } else if (kind == 1) {
        plane_principal(epse, e[0], e[1]);
        e[2] = 0.0;
        // The out-of-plane strain is zero here, so columns 1 and 2 of the stiffness e0 are enough
        // to get the three principal stresses.
        for (int32_t i = 1; i <= 3; ++i) sv[static_cast<std::size_t>(i - 1)] = e0(i) * e[0] + e0(i + 6) * e[1];
    } else {
        sv = principal(sig0);
        e = principal(epse);
    }
    const double gamma = variant == 2 ? shear_factor(sv, "Probleme calcul de FACT (DAMMZM)") : 1.0;
    double alt = 0.0, alc = 0.0;
    // alphas overwrites e with the positive strains rebuilt from sv, and eq below is measured on
    // those. The call must therefore stay after sv is set and before eq.
    alphas(sv, s, e, alt, alc, x, y, z, kind);
    const double eq = gamma * std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    crit = eq - kappa0;
    if (update == 0 || crit <= 1e-7) return;
    const double kappa = std::max({vari(4), ed0, eq});
    const double d_old = vari(1);
    double dt = 0.0, dc = 0.0, dnew = 0.0;
    if (eq != 0.0) {
        if (variant == 1) {
            dt = 1.0 - (1.0 - at_) * ed0 / kappa - at_ / std::exp(bt * (kappa - ed0));
        } else {
            // In this variant p(3) and p(4) are a strength and a fracture energy, not the two
            // curve parameters at_ and bt read above from the same places.
            const double h = element_length(vari(5), ndim), st = p(3), gf = p(4);
            // The rate h st / gf grows with the element, which ties the energy spent to gf. With h
            // = 100, st = 3, gf = 0.1, ed0 = 1e-4 and kappa = 2e-4, the exponent is -0.3 and dt =
            // 1 - 0.5 x 0.741 = 0.630.
            dt = 1.0 - (ed0 / kappa) * std::exp(-(h * st / gf) * (kappa - ed0));
        }
        dc = 1.0 - (1.0 - ac_) * ed0 / kappa - ac_ / std::exp(bc * (kappa - ed0));
        dt = std::min(std::max(dt, 0.0), 1.0);
        dc = std::min(std::max(dc, 0.0), 1.0);
        // dt and dc are recomputed at each update and may fall; it is the total that is held at or
        // above d_old.
        dnew = std::max(std::max(alt * dt + alc * dc, 0.0), d_old);
    }
    if (dnew >= b9999) dnew = b9999;
    vari(1) = dnew;
    vari(2) = dc;
    vari(3) = dt;
    vari(4) = eq;
    scale_rounded(sigt, dnew, d_old);
    if (dnew > 0.0) damd.value = 1;
}

// Measures the stress sig0 in the energy norm of the compliance s, reduced in compression by
// tension_factor. vari holds the damage, the threshold, then the element size measure.
void damoli(Tensor &sigt, const Tensor &sig0, FView<double> /*d*/, FView<double> /*e0*/, FView<double> s,
            const Tensor & /*eps*/, const Tensor & /*deps*/, const Tensor & /*epse*/, double &crit, FView<double> p,
            FView<double> vari, double, double, double, int32_t kind, int32_t update, int32_t ndim) {
    const double ft = p(2), gf = p(3), fc = p(4), e = p(5);
    const double n = fc / ft;
    const double h = element_length(vari(3), ndim);
    // Softening parameter for an element of length h. With gf = 0.1, e = 30000, ft = 3 and h =
    // 100, a = 1 / (3.333 - 0.5) = 0.353. With h = 1000 the bracket is 0.333 - 0.5, a is negative
    // and the law stops, asking for gf of at least 0.15.
    const double a = 1.0 / (gf * e / (ft * ft * h) - 0.5);
    if (a < 0.0) {
        lwrite(6, std::string("Valeur min de Gf attendue"), ft * ft * h / (2.0 * e));
        stop_with_text("Erreur : Valeur de A negative, augmenter Gf");
    }
    // Norm of a uniaxial tension ft. A uniaxial compression fc gives the same value once
    // multiplied by 1/n = ft/fc, so one threshold serves both strengths.
    const double r0 = ft / std::sqrt(e);
    if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=7");
    const std::array<double, 3> sv = principal(sig0);
    const double factor = tension_factor(sv, n, "Probleme de calcul de TETA Sub DAMOLI");
    double tau2;
    if (kind == 1 || kind == 3) {
        tau2 = (sm(s, 1, 1) * sig0(1, 1) + sm(s, 2, 1) * sig0(2, 2)) * sig0(1, 1) +
               (sm(s, 1, 2) * sig0(1, 1) + sm(s, 2, 2) * sig0(2, 2)) * sig0(2, 2) +
               sm(s, 4, 4) * sig0(1, 2) * sig0(1, 2);
    } else {
        tau2 = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) tau2 += sm(s, j, i) * sig0(j, j) * sig0(i, i);
        tau2 += sm(s, 4, 4) * sig0(1, 2) * sig0(1, 2) + sm(s, 5, 5) * sig0(1, 3) * sig0(1, 3) +
                sm(s, 6, 6) * sig0(2, 3) * sig0(2, 3);
    }
    const double tau = factor * std::sqrt(tau2);
    double r = std::max(r0, vari(2));
    // The returned criterion is scaled by 1e-5, whereas the gate below tests the unscaled excess;
    // the two must not be interchanged.
    crit = (tau - r) * f1e5;
    if (update == 0) return;
    double dnew;
    if (tau - r > grow_gate * r0) {
        r = std::max(r, tau);
        const double d_old = vari(1);
        // Zero at r = r0, then exponential: for r = 2 r0 and a = 0.353 the damage is 1 - 0.5
        // exp(-0.353) = 0.649.
        dnew = 1.0 - (r0 / r) * std::exp(a * (1.0 - r / r0));
        // At most 1: a bound below 1 would leave a residual stiffness, and
        // the stress would grow again with the strain once the softening
        // curve falls below it.
        dnew = std::min(std::max(std::max(dnew, 0.0), d_old), 1.0);
        vari(1) = dnew;
        vari(2) = tau;
        scale_rounded(sigt, dnew, d_old);
    } else {
        // Without growth the stored damage still decides the flag below, so a damaged point raises
        // it on every update, also while unloading.
        dnew = std::min(vari(1), 1.0);
    }
    if (dnew > 0.0) damd.value = 1;
}

// Gives the sorted principal values sp, and separately the stress sr in the principal axes with
// the projections p1 and p2 on these axes. Only sp is sorted: for the diagonal stress (1, 3) theta
// is 0, so sr[0] = 1 while sp[0] = 3.
void dersig2d(const Tensor &sig, std::array<double, 2> &sp, std::array<double, 4> &sr, std::array<double, 4> &p1,
              std::array<double, 4> &p2) {
    const double a11 = sig(1, 1), a22 = sig(2, 2), a12 = sig(1, 2), a21 = sig(2, 1);
    double p, q;
    plane_principal(sig, p, q);
    sp = {p, q};
    double theta;
    constexpr double quarter = 3.141592653589793 / 4.0;
    // The special cases come first because the general formula divides by a11 - a22. Equal normal
    // stresses without shear have no preferred direction, and the given axes are kept.
    if (a12 == 0.0 && a21 == 0.0 && a11 == a22)
        theta = 0.0;
    else if (a11 == 0.0 && a22 == 0.0)
        theta = quarter;
    else if (a11 == a22)
        theta = std::copysign(quarter, a12); // atan of an infinite ratio
    else
        theta = 0.5 * std::atan(2.0 * a12 / (a11 - a22));
    const double c = std::cos(theta), s = std::sin(theta);
    // R has rows n1 = (c, s) and n2 = (-s, c); sr = R sig R^T.
    const double r[2][2] = {{c, s}, {-s, c}};
    const double g[2][2] = {{a11, a12}, {a21, a22}};
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            double v = 0.0;
            for (int32_t k = 0; k < 2; ++k)
                for (int32_t l = 0; l < 2; ++l) v += r[i][k] * g[k][l] * r[j][l];
            // Stored by columns, so the principal values are sr[0] and sr[3], in the order of p1
            // and p2.
            sr[static_cast<std::size_t>(i + 2 * j)] = v;
        }
    p1 = {c * c, c * s, s * c, s * s};
    p2 = {s * s, -s * c, -c * s, c * c};
}

// Builds the secant stiffness k6, and k3 for the plane case, by reducing the elastic stiffness
// direction by direction along the principal axes of sig0. vari(1) is the damage of tensile
// directions, vari(2) that of compressive ones.
void split(FView<double> vari, FView<double> p, const Tensor &sig0, FView<double> k6, FView<double> k3, int32_t kind,
           int32_t ndim, int32_t /*mode*/) {
    if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=10");
    for (int32_t k = 1; k <= 36; ++k) k6(k) = 0.0;
    for (int32_t k = 1; k <= 9; ++k) k3(k) = 0.0;
    double vv[20] = {};
    // elasmat reads its modulus and Poisson's ratio at places 2 and 3 of its data, hence the
    // offset.
    vv[1] = p(9);
    vv[2] = p(10);
    double kbuf[36] = {}, xbuf[2] = {};
    FView<double> kv(kbuf, 36);
    // Plane strain takes the full three-dimensional route, with kind 4 passed to elasmat.
    const bool plane = kind == 3 && ndim == 2;
    elasmat(FView<double>(vv, 20), kv, plane ? 3 : 4, ndim, FView<double>(xbuf, 2), 0.0, 0.0, 0.0, 4, 0, 0);
    const double dp = vari(1), dm = vari(2);
    bool zero = true;
    for (double v : sig0.v)
        if (v != 0.0) zero = false;
    // A zero stress has no principal directions and no sign to pick a damage, so the elastic
    // stiffness is returned without reduction.
    if (zero) {
        for (int32_t k = 1; k <= 36; ++k) k6(k) = kbuf[k - 1];
        k3(1) = kv(1);
        k3(2) = kv(2);
        k3(4) = kv(7);
        k3(5) = kv(8);
        return;
    }
    // Projections on the principal directions of sig0 and the principal
    // values that pick the damage of each direction.
    const int32_t m = plane ? 2 : 3;
    Tensor proj[3];
    double values[3] = {};
    if (plane) {
        std::array<double, 2> sp;
        std::array<double, 4> sr, p1, p2;
        dersig2d(sig0, sp, sr, p1, p2);
        // Taken from sr and not from the sorted sp, so that each value belongs to the projection
        // of the same index.
        values[0] = sr[0];
        values[1] = sr[3];
        proj[0](1, 1) = p1[0];
        proj[0](2, 1) = p1[1];
        proj[0](1, 2) = p1[2];
        proj[0](2, 2) = p1[3];
        proj[1](1, 1) = p2[0];
        proj[1](2, 1) = p2[1];
        proj[1](1, 2) = p2[2];
        proj[1](2, 2) = p2[3];
    } else {
        std::array<double, 3> v;
        dersig(sig0, v, proj[0], proj[1], proj[2], 1);
        for (int32_t i = 0; i < 3; ++i) values[i] = v[static_cast<std::size_t>(i)];
    }
    auto kn = [&](int32_t i, int32_t j) { return kv(i + 6 * (j - 1)); };
    // The map applied to the unit strains (engineering shears) gives the
    // columns of k6 and k3.
    static constexpr int32_t ci[6] = {1, 2, 3, 1, 2, 1}, cj[6] = {1, 2, 3, 2, 3, 3};
    for (int32_t col = 0; col < 6; ++col) {
        // The columns of the out-of-plane strains stay at zero in k6.
        if (plane && (col == 2 || col == 4 || col == 5)) continue;
        Tensor eps;
        // A unit engineering shear is a tensor shear of 0.5 in each of the two symmetric places.
        const double val = col < 3 ? 1.0 : 0.5;
        eps(ci[col], cj[col]) = val;
        eps(cj[col], ci[col]) = val;
        double eh[3] = {};
        for (int32_t j = 0; j < m; ++j) eh[j] = contract(proj[j], eps);
        Tensor sig;
        for (int32_t i = 0; i < m; ++i) {
            double si = 0.0;
            // Each principal strain is reduced by the damage of its own direction, a zero stress
            // counting as tension. With dp different from dm the reduction varies by column, and
            // the resulting map is in general not symmetric.
            for (int32_t j = 0; j < m; ++j) si += kn(i + 1, j + 1) * (1.0 - (values[j] >= 0.0 ? dp : dm)) * eh[j];
            for (int32_t k = 1; k <= 9; ++k) sig(k) += si * proj[i](k);
        }
        const double out6[6] = {sig(1, 1), sig(2, 2), sig(3, 3), sig(1, 2), sig(2, 3), sig(1, 3)};
        for (int32_t r = 0; r < 6; ++r) k6(r + 1 + 6 * col) = out6[r];
        if (plane) {
            // The plane matrix is ordered xx, yy, xy, so the shear column, fourth in k6, becomes
            // the third in k3.
            const int32_t c3 = col == 3 ? 3 : col + 1;
            k3(1 + 3 * (c3 - 1)) = sig(1, 1);
            k3(2 + 3 * (c3 - 1)) = sig(2, 2);
            k3(3 + 3 * (c3 - 1)) = sig(1, 2);
        }
    }
}

// Compares a tensile norm tp and a compressive norm tm of sig0 with their own thresholds, vari(3)
// and vari(4). The damages are in vari(1) and vari(2), the element size measure in vari(5).
void damfaria(Tensor &sigt, const Tensor &sig0, FView<double> /*d*/, FView<double> e0, FView<double> s,
              const Tensor & /*eps*/, const Tensor & /*deps*/, const Tensor &epse, double &crit, FView<double> p,
              FView<double> vari, double, double, double, int32_t kind, int32_t update, int32_t ndim) {
    if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=10");
    // fc is made negative whatever the sign in the data; the root in r0m needs it so.
    const double ft = p(2), fc = -std::fabs(p(3)), gf = p(6);
    // Reads e0 as an isotropic stiffness whose first two terms are lambda + 2 mu and lambda. With
    // lambda = mu = 1 the modulus e is 5 / 2 = 2.5.
    const double lambda = e0(2), mu = (e0(1) - lambda) / 2.0;
    const double e = (3.0 * lambda + 2.0 * mu) * mu / (lambda + mu);
    const double h = element_length(vari(5), ndim);
    const double ap = 1.0 / (gf * e / (ft * ft * h) - 0.5);
    if (ap < 0.0) stop_with_text("Warning : Valeur de A negative, augmenter Gf traction");
    const double fb = f12 * fc;
    // fc cancels out: kk = sqrt2 x 0.2 / 1.4 = 0.202.
    const double kk = std::sqrt(2.0) * (fb - fc) / (2.0 * fb - fc);
    double tp, q[3] = {};
    if (kind == 1 || kind == 3) {
        std::array<double, 2> sp;
        std::array<double, 4> sr, p1, p2;
        dersig2d(sig0, sp, sr, p1, p2);
        const double a = std::max(sp[0], 0.0), b = std::max(sp[1], 0.0);
        tp = std::sqrt((sm(s, 1, 1) * a + sm(s, 2, 1) * b) * a + (sm(s, 1, 2) * a + sm(s, 2, 2) * b) * b);
        if (kind == 3) {
            q[0] = std::min(sp[0], 0.0);
            q[1] = std::min(sp[1], 0.0);
        }
    } else {
        tp = 0.0;
    }
    // Plane strain keeps the in-plane tp found above but takes the compressive parts from the
    // three principal values, so the out-of-plane stress counts in tm.
    if (kind != 3) {
        const std::array<double, 3> v = principal(sig0);
        if (kind == 4) {
            double pp[3];
            parsig(v.data(), pp, q, 3);
            double t2 = 0.0;
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) t2 += sm(s, j, i) * pp[j - 1] * pp[i - 1];
            tp = std::sqrt(t2);
        } else {
            double pp[3];
            parsig(v.data(), pp, q, 3);
        }
    }
    const double dev =
        std::sqrt((q[0] - q[1]) * (q[0] - q[1]) + (q[1] - q[2]) * (q[1] - q[2]) + (q[2] - q[0]) * (q[2] - q[0]));
    const double tm = std::sqrt(std::sqrt(3.0) * (kk * (q[0] + q[1] + q[2]) / 3.0 + dev / 3.0));
    const double r0p = ft / std::sqrt(e);
    // The value tm takes under a uniaxial compression fc. As kk is below sqrt2 and fc is negative,
    // the product is positive, about 0.7 |fc|.
    const double r0m = std::sqrt((kk - std::sqrt(2.0)) / std::sqrt(3.0) * fc);
    const double rp = std::max(r0p, vari(3)), rm = std::max(r0m, vari(4));
    const double cp = (tp - rp) * f1e5, cm = (tm - rm) * f1e5;
    crit = std::max(cp, cm);
    if (update == 0) return;
    const bool grow_t = tp - rp > grow_gate * r0p, grow_c = tm - rm > grow_gate * r0m;
    if (grow_t) {
        const double r = std::max(rp, tp);
        double dnew = 1.0 - (r0p / r) * std::exp(ap * (1.0 - r / r0p));
        dnew = std::min(std::max(std::max(dnew, 0.0), vari(1)), b99999);
        vari(1) = dnew;
        vari(3) = tp;
        if (dnew > 0.0) damd.value = 1;
    }
    if (grow_c) vari(4) = tm;
    // Both damages are made equal before split reads them, so tensile and compressive directions
    // get the same reduction. Growth in compression by itself moves the threshold vari(4) but not
    // the damage.
    vari(2) = vari(1);
    if (!grow_t && !grow_c) return;
    double k6b[36], k3b[9];
    FView<double> k6(k6b, 36), k3(k3b, 9);
    split(vari, p, sig0, k6, k3, kind, ndim, 1);
    // The stress is recomputed from the strain epse with the new secant map, not scaled, so the
    // state must be updated before the call to split.
    sigt = Tensor{};
    if (kind == 3) {
        // k3 works on engineering shears, hence the factor 2 on the tensor shear.
        const double v[3] = {epse(1, 1), epse(2, 2), 2.0 * epse(1, 2)};
        double out[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) out[i] += k3b[i + 3 * j] * v[j];
        sigt(1, 1) = out[0];
        sigt(2, 2) = out[1];
        sigt(1, 2) = sigt(2, 1) = out[2];
    } else {
        prod6(sigt, k6, epse);
    }
}

// Updates the damage dam and threshold r of one constituent, held by the caller. The stress sigc
// is made symmetric but not reduced here. tau is an input for variant 1 and is computed here for
// variants 2 and 4.
void damage(Tensor &sigc, double r0, double &tau, double &r, double &dam, FView<double> s, double &crit,
            FView<double> p9, FView<double> vari, double x, double y, double z, int32_t kind, int32_t variant,
            int32_t report, int32_t id, int32_t ndim) {
    if (kind == 2) stop_with_text("CALCUL AXI NON PREVU POUR IENDO=22,24,25,26");
    sigc(2, 1) = sigc(1, 2);
    sigc(3, 1) = sigc(1, 3);
    sigc(3, 2) = sigc(2, 3);
    const std::array<double, 3> sv = principal(sigc);
    const double h = element_length(vari(3), ndim);
    const double ft = p9(1), gf = p9(2), e = p9(3);
    // The current threshold rc (at least r0); the stored one changes only
    // when the damage grows.
    double hh = 0.0, c = 0.0, rc = 0.0, kappa = 0.0, ed0 = 0.0, alt = 0.0, alc = 0.0;
    bool grows = false;
    if (variant == 1) {
        double lc = p9(4);
        double a = gf * e / (lc * ft * ft) - 0.5;
        // The length lc is halved once before giving up. With gf = 0.1, e = 30000, ft = 3 and lc =
        // 800, a is 0.417 - 0.5; with lc = 400 it becomes 0.333, hence hh = 3.
        if (a <= 0.0) {
            lc /= 2.0;
            a = gf * e / (lc * ft * ft) - 0.5;
        }
        if (a <= 0.0) {
            lwrite(6, std::string("ID="), id);
            lwrite(6, std::string("AP"), a);
            lwrite(6, std::string("Gf,EL,cl,ft,ID"), gf, e, lc, ft, id);
            stop_with_text("Erreur:Valeur de A <=0, augmenter Gf ou diminuer lc");
        }
        hh = 1.0 / a;
        rc = std::max(r0, r);
        c = (tau - rc) * f1e5;
        grows = tau - rc > grow_gate * r0;
    } else if (variant == 2) {
        // Replaces the r0 passed in, by value, so the caller's threshold does not change.
        r0 = ft / std::sqrt(e);
        const double b = gf * e / (ft * ft * h);
        if (b - 0.5 <= 0.0) {
            lwrite(6, std::string("ID="), id);
            lwrite(6, std::string("A="), 1.0 / (b - 0.5), b, std::string("< 0.5"));
            lwrite(6, std::string("Gf,EL,cl,ft,ID"), gf, e, h, ft, id);
            lwrite(6, std::string("Valeur min de Gf attendue"), ft * ft * h / (2.0 * e));
            stop_with_text("Erreur:Valeur de A negative ou zero, augmenter Gf");
        }
        hh = 1.0 / (b - 0.5);
        const double factor = tension_factor(sv, std::fabs(p9(6)) / ft, "Probleme de calcul de TETA Sub DAMAGE");
        // In principal axes there are no shears, so the normal block of s is enough for the energy
        // norm.
        double t2 = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                t2 += sm(s, j, i) * sv[static_cast<std::size_t>(j - 1)] * sv[static_cast<std::size_t>(i - 1)];
        tau = factor * std::sqrt(t2);
        rc = std::max(r0, r);
        c = (tau - rc) * 1e-5;
        grows = tau - rc > grow_gate * r0;
    } else if (variant == 3) {
        stop_with_text("Le critere de Faria ne fonctionne pas avec Zuccini");
    } else if (variant == 4) {
        ed0 = p9(9);
        const double gamma = shear_factor(sv, "Probleme de calcul de FACT Sub DAMAGE");
        std::array<double, 3> ep{};
        alphas(sv, s, ep, alt, alc, x, y, z, 4);
        tau = gamma * std::sqrt(ep[0] * ep[0] + ep[1] * ep[1] + ep[2] * ep[2]);
        // This variant measures strains: its floor is ed0 instead of r0, and its growth gate is
        // absolute.
        kappa = std::max(ed0, r);
        c = tau - kappa;
        grows = c > f1e6;
    } else {
        return;
    }
    // Without growth dam, r, crit and the flag keep their values, though tau may already have been
    // rewritten.
    if (!grows) return;
    if (report == 1) crit = c;
    double dn;
    if (variant == 4) {
        const double kp = std::max(kappa, tau);
        const double ac = p9(7), bc = p9(8);
        double dt = 1.0 - (ed0 / kp) * std::exp(-(h * ft / gf) * (kp - ed0));
        double dc = 1.0 - (1.0 - ac) * ed0 / kp - ac / std::exp(bc * (kp - ed0));
        dt = std::min(std::max(dt, 0.0), 1.0);
        dc = std::min(std::max(dc, 0.0), 1.0);
        dn = alt * dt + alc * dc;
    } else {
        const double rp = std::max(rc, tau);
        dn = 1.0 - (r0 / rp) * std::exp(hh * (1.0 - rp / r0));
    }
    // The damage cannot fall below its former value, and the cap leaves a small remaining
    // stiffness.
    dn = std::min(std::max(std::max(dn, 0.0), dam), b9999);
    dam = dn;
    r = tau;
    if (dam > 0.0) damd.value = 1;
}

} // namespace voran
