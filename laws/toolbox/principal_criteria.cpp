// Toolbox criteria and potentials written on a pair of principal stresses:
// Tresca (1), Coulomb (3), Mohr-Coulomb (4), generalized Hoek-Brown (14),
// Mohr-Coulomb with C and phi linear in depth (15), the hardening-soil
// dilatancy potential (32), Mohr-Coulomb with friction hardening (33), the
// GSSM criterion and potential (51, 52), and the friction mechanism of the
// hardening-soil model (31).
//
// Stresses are 3 x 3 tensors, tension positive; the principal stresses
// sp(1) >= sp(2) >= sp(3) and their derivatives come from dersig.  A plane
// (g, p), g < p, is the pair sg = sp(g), sp = sp(p): (1, 3) the main plane,
// (2, 3) and (1, 2) its neighbours at the edges of the surface.  Angles in
// radians, strengths in the units of the data.
#include "laws/toolbox/yield_functions.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

const Tensor &plane_derivative(int32_t k, const Tensor &ds1, const Tensor &ds2, const Tensor &ds3) {
    return k == 1 ? ds1 : k == 2 ? ds2 : ds3;
}

// DF = cg DSg + cp DSp.
void combine(Tensor &df, double cg, double cp, int32_t g, int32_t p, const Tensor &ds1, const Tensor &ds2,
             const Tensor &ds3) {
    const Tensor &dg = plane_derivative(g, ds1, ds2, ds3);
    const Tensor &dp = plane_derivative(p, ds1, ds2, ds3);
    for (int32_t k = 1; k <= 9; ++k) df(k) = cg * dg(k) + cp * dp(k);
}

// sin psi_m of the dilatancy rule of the hardening-soil model, from the
// major and minor principal stresses s1 >= s3: the mobilised friction
// sin phi_m = (s1 - s3) sin phi / (2 C cos phi - (s1 + s3) sin phi), no
// dilatancy below 0.75 sin phi, then Rowe's rule from the critical angle
// sin phi_cv = (sin phi - sin psi)/(1 - sin phi sin psi), within 0..sin psi.
double mobilised_dilatancy(double c, double phi, double psi, double s1, double s3) {
    const double sphi = std::sin(phi), spsi = std::sin(psi);
    const double d = 2.0 * c * std::cos(phi) - (s1 + s3) * sphi;
    const double sphim = d > 0.01 * c * std::cos(phi) ? (s1 - s3) * sphi / d : 0.0;
    if (phi <= 0.0) return 0.0;
    const double r = std::max(std::min(sphim, sphi), 0.0);
    if (r < 0.75 * sphi) return 0.0;
    if (psi <= 0.0) return spsi;
    const double sphicv = (sphi - spsi) / (1.0 - sphi * spsi);
    const double spsim = (r - sphicv) / (1.0 - r * sphicv);
    return std::min(std::max(spsim, 0.0), spsi);
}

[[noreturn]] void alpha_too_small() { stop_with_text("VALEUR DE ALPHA TROP PETITE"); }

} // namespace

void parmcd(FView<double> crt, FView<double> varh, double &p1, double &p2, double &p3, double &p4, double x, double y,
            double z, int32_t code) {
    p1 = p2 = p3 = p4 = 0.0;
    switch (code) {
    case 1: p1 = crt(2); break;
    case 3: p2 = crt(2) * kDegree; break;
    case 4:
        p1 = crt(2);
        p2 = crt(3) * kDegree;
        break;
    case 14:
        p1 = crt(2);
        p2 = crt(3);
        p3 = crt(4);
        p4 = crt(5);
        break;
    case 15: {
        // C and phi grow linearly with the height: y in 2D, z in 3D.
        const double h = codl.ndim == 3 ? z : y;
        p1 = crt(2) + h * crt(3);
        p2 = (crt(4) + h * crt(5)) * kDegree;
        break;
    }
    case 32:
        p1 = crt(2);
        p2 = crt(3) * kDegree;
        p3 = crt(4) * kDegree;
        break;
    case 33: {
        // The mobilised friction of the state, with the cohesion scaled so
        // that the apex C / tan phi stays where it is.
        const double phim = std::asin(varh(2));
        p1 = crt(2) * std::tan(phim) / std::tan(crt(3) * kDegree);
        p2 = phim;
        break;
    }
    case 51: {
        // Distance from the geogrid's plane, capped at the influence depth H:
        // c and a run from Ct, At on the grid to Co, Ao at H.
        const bool space = codl.ndim == 3;
        const double zg = space ? crt(11) : 0.0;
        const double nx = space ? crt(12) : crt(11);
        const double ny = space ? crt(13) : crt(12);
        const double nz = space ? crt(14) : 0.0;
        const double h = crt(8);
        const double d = std::min(h, std::abs((x - crt(9)) * nx + (y - crt(10)) * ny + (z - zg) * nz));
        p1 = crt(2);
        p2 = crt(6) + (crt(3) - crt(6)) * d / h;
        p3 = crt(7) + (crt(4) - crt(7)) * d / h;
        p4 = crt(5);
        break;
    }
    case 52:
        p1 = crt(2);
        p2 = crt(3);
        p3 = crt(4);
        p4 = crt(3) / 1000.0;
        break;
    default: stop_with_text("ERREUR 1 - ROUTINE PARMCD");
    }
}

void potmcd(int32_t g, int32_t p, double p1, double p2, double p3, double p4, double /*spare*/, Tensor &df,
            const std::array<double, 3> &sp, const Tensor &ds1, const Tensor &ds2, const Tensor &ds3, double &f,
            int32_t code, int32_t mode) {
    const double sg = sp[static_cast<std::size_t>(g - 1)], spp = sp[static_cast<std::size_t>(p - 1)];
    double cg = 0.0, cp = 0.0;
    switch (code) {
    case 1:
    case 3:
    case 4:
    case 15:
    case 33: {
        // F = sg - sp + (sg + sp) sin phi - 2 C cos phi.
        const double s = std::sin(p2);
        f = sg - spp + (sg + spp) * s - 2.0 * p1 * std::cos(p2);
        cg = 1.0 + s;
        cp = -(1.0 - s);
        break;
    }
    case 14: {
        // F = ((sg - sp)/SU)^(1/alpha) - (S - M sg/SU).
        const double su = p1, s = p2, m = p3, alpha = p4;
        if (alpha < 0.3) alpha_too_small();
        double t = 0.0;
        if (sg > spp) {
            f = std::pow((sg - spp) / su, 1.0 / alpha) - (s - m * sg / su);
            t = std::pow((sg - spp) / su, 1.0 / alpha - 1.0) / (alpha * su);
        } else {
            f = -(s - m * sg / su);
        }
        cg = m / su + t;
        cp = -t;
        break;
    }
    case 32: {
        // g = sg - sp + (sg + sp) sin psi_m, psi_m from the main plane.
        const double s = mobilised_dilatancy(p1, p2, p3, sp[0], sp[2]);
        f = sg - spp + (sg + spp) * s;
        cg = 1.0 + s;
        cp = -(1.0 - s);
        break;
    }
    case 51:
    case 52: {
        // F = Ko sg' - Apex - sp - c (1 - exp(a sg'/c)), sg' = min(sg, 0).
        const double ko = p1, c = p2, a = p3, apex = p4;
        const double s1 = std::min(sg, 0.0);
        const double e = std::exp(a * s1 / c);
        f = ko * s1 - apex - spp - c * (1.0 - e);
        cg = a * e + ko;
        cp = -1.0;
        break;
    }
    default: lwrite(6, std::string("pb icrit="), code); stop_with_text("erreur dans POTMCD");
    }
    if (mode != 0) combine(df, cg, cp, g, p, ds1, ds2, ds3);
}

void crtmcd(double p1, double p2, double p3, double p4, const Tensor &sig, double &f13, double &f23, double &f12,
            int32_t code, int32_t all) {
    std::array<double, 3> sp{};
    Tensor d1, d2, d3, df;
    dersig(sig, sp, d1, d2, d3, 0);
    potmcd(1, 3, p1, p2, p3, p4, 0.0, df, sp, d1, d2, d3, f13, code, 0);
    f23 = 0.0;
    f12 = 0.0;
    if (all == 0) return;
    potmcd(2, 3, p1, p2, p3, p4, 0.0, df, sp, d1, d2, d3, f23, code, 0);
    potmcd(1, 2, p1, p2, p3, p4, 0.0, df, sp, d1, d2, d3, f12, code, 0);
}

void dermcd(double p1, double p2, double p3, double p4, const Tensor &sig, Tensor &df13, Tensor &df23, Tensor &df12,
            int32_t code) {
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, 1);
    double f = 0.0;
    potmcd(1, 3, p1, p2, p3, p4, 0.0, df13, sp, d1, d2, d3, f, code, 1);
    potmcd(2, 3, p1, p2, p3, p4, 0.0, df23, sp, d1, d2, d3, f, code, 1);
    potmcd(1, 2, p1, p2, p3, p4, 0.0, df12, sp, d1, d2, d3, f, code, 1);
}

// ---------------------------------------------------------------------------
// Hardening-soil friction mechanism (code 31).

void poths1(int32_t g, int32_t p, double c, double phi, double psi, double /*m*/, double /*spare*/, double rf,
            double /*eur_ref*/, double /*e50_ref*/, double v1, double v2, double v3, const Tensor & /*sig*/, Tensor &df,
            const std::array<double, 3> &sp, const Tensor &ds1, const Tensor &ds2, const Tensor &ds3, double &f,
            int32_t mode) {
    if (g == p) stop_with_text("ERREUR IG=IP POTHS1");
    if (g == 2 && p == 1) stop_with_text("ERREUR IG=2/IP=1 POTHS1");
    if (g == 3) stop_with_text("ERREUR IG=3 POTHS1");
    const double sphi = std::sin(phi);
    const double d = sp[static_cast<std::size_t>(g - 1)] - sp[static_cast<std::size_t>(p - 1)];
    // Asymptotic deviator qa of the main plane; failure at Rf qa.
    const double qa = std::max(2.0 * (c * std::cos(phi) - sp[0] * sphi) / (rf * (1.0 - sphi)), 0.0);
    const double u = (2.0 - rf) / v2 - 2.0 / v3;
    // The hyperbola qa/E50 d/(qa - d) - 2 d/Eur - gamma_p multiplied by (qa - d).
    const double w = 2.0 * d * d / v3 + qa * d * u - (qa - d) * v1;
    const double h = d - rf * qa;
    f = std::max(w, h);
    // On the surface within the rounding of the stresses, in any units.
    const double scale = std::max({std::fabs(sp[0]), std::fabs(sp[1]), std::fabs(sp[2]), qa, std::fabs(c)});
    if (f < 1e-12 * scale) f = 0.0;
    if (mode == 0) return;
    double cg = 0.0, cp = 0.0;
    if (mode == 1) {
        if (h > w) {
            cg = 1.0 + sphi;
            cp = -(1.0 - sphi);
        } else {
            cg = 4.0 * d / v3 + u * qa + v1;
            cp = -cg;
        }
    } else if (mode == 2) {
        const double i = mobilised_dilatancy(c, phi, psi, sp[0], sp[2]);
        cg = (1.0 + i) / 2.0;
        cp = -(1.0 - i) / 2.0;
    }
    combine(df, cg, cp, g, p, ds1, ds2, ds3);
    bool tiny = true;
    for (int32_t k = 1; k <= 9; ++k) tiny = tiny && df(k) > -1e-10 && df(k) < 1e-10;
    if (tiny) {
        df = Tensor{};
        for (int32_t i = 1; i <= 3; ++i) df(i, i) = 1.0;
    }
}

void crths1(double c, double phi, double psi, double m, double pref, double rf, double eur_ref, double e50_ref,
            double v1, double v2, double v3, const Tensor &sig, double &f13, double &f23, double &f12) {
    (void)pref;
    std::array<double, 3> sp{};
    Tensor d1, d2, d3, df;
    dersig(sig, sp, d1, d2, d3, 0);
    poths1(1, 3, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df, sp, d1, d2, d3, f13, 0);
    poths1(2, 3, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df, sp, d1, d2, d3, f23, 0);
    poths1(1, 2, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df, sp, d1, d2, d3, f12, 0);
}

void derhs1(double c, double phi, double psi, double m, double pref, double rf, double eur_ref, double e50_ref,
            double v1, double v2, double v3, const Tensor &sig, Tensor &df13, Tensor &df23, Tensor &df12,
            int32_t mode) {
    (void)pref;
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, 1);
    double f = 0.0;
    poths1(1, 3, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df13, sp, d1, d2, d3, f, mode);
    poths1(2, 3, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df23, sp, d1, d2, d3, f, mode);
    poths1(1, 2, c, phi, psi, m, 0.0, rf, eur_ref, e50_ref, v1, v2, v3, sig, df12, sp, d1, d2, d3, f, mode);
}

} // namespace voran
