// The current moduli of the toolbox's stress-dependent elastic laws, from
// the stress at an integration point: NELAS 3 (Cam-Clay type), 4
// (Fahey-Carter), 5 (unloading-reloading modulus of the hardening soil), 6
// (Duncan type with the Hoek-Brown strength), 7 (modified Fahey-Carter) and
// 24 (Gilleron, anisotropic: E is the modulus along the axis).
//
// Stress: the 3 x 3 tensor by columns, tension positive, in the data's
// stress unit; p = tr(sigma)/3 (negative in compression), q = sqrt(3 J2),
// s1 >= s2 >= s3 the principal stresses.  Parameters Pk of the ELAS block
// (angles in degrees).  Variables: 1 E, 2 nu; NELAS 24 also 3 q_ref, 4 q_peak.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kRoot3 = 1.7320508075688772;
// The tangent shear modulus of NELAS 6 is kept above this fraction of G0:
// at the stress level 1/Rf the formula gives 0 and no Poisson's ratio.
constexpr double kLeastShearFraction = 1e-3;

} // namespace

void acm000(const Tensor &sig, FView<double> vprop, FView<int32_t> kprop, FView<double> variables) {
    const int32_t nelas = kprop(3);
    switch (nelas) {
    case 0: case 1: case 2: case 8: case 9: case 10: case 11:
    case 14: case 15: case 16: case 17: case 18: case 19: return; // constant or position-dependent
    case 3: case 4: case 5: case 6: case 7: case 24: break;
    default: stop_with_text("TYPE DE LOI ELASTIQUE NON PREVU");
    }
    std::array<double, 40> par{};
    par000(kprop, vprop, FView<double>(par.data(), 40), FView<double>(), FView<double>(), 1, 0);
    const auto P = [&](int32_t k) { return par[static_cast<std::size_t>(k - 1)]; };
    double sqrt_j2 = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(sqrt_j2, p, i2, i3, sig);
    const double q = kRoot3 * sqrt_j2;
    std::array<double, 3> principal{};
    Tensor d1, d2, d3;
    dersig(sig, principal, d1, d2, d3, 0);
    const double s1 = principal[0], s3 = principal[2];
    double &e = variables(1), &nu = variables(2);

    switch (nelas) {
    case 3: {
        // K = (1 + e0) (-p) / kappa, at least Kmin; nu from K / G.
        const double g = P(1);
        double kp = -(1.0 + P(2)) * p / P(3);
        if (kp < 1e-10) kp = 1e-10;
        const double r = std::max(P(4), kp) / g;
        nu = (3.0 * r - 2.0) / (6.0 * r + 2.0);
        e = 2.0 * g * (1.0 + nu);
        return;
    }
    case 4: {
        const double n = P(1), nu0 = P(2), f = P(3), gexp = P(4), c = P(5), pref = P(6), coh = P(7);
        const double phi = P(8) * kDegree;
        const double pm = std::min(p, 0.0);
        const double g0 = c * pref * std::pow(1.0 - pm / pref, n);
        // The mobilised ratio of the half deviator to the strength.  Without
        // a deviator nothing is mobilised, whatever the strength: a soil
        // without cohesion at an unstressed point keeps G0 (0 / 0 taken as
        // 0); with a deviator and no strength it is at failure.
        const double tau = (s1 - s3) / 2.0;
        const double strength = 3.0 * (coh * std::cos(phi) - pm * std::sin(phi)) / (3.0 - std::sin(phi));
        const double r = tau <= 0.0 ? 0.0 : strength > 0.0 ? tau / strength : 1.0;
        const double rr = r > 1.0 ? 1.0 : std::pow(r, gexp);
        const double ratio = (1.0 - f * rr) * (1.0 - f * rr) / (1.0 - (1.0 - gexp) * f * rr);
        const double g = g0 * ratio;
        // The bulk modulus of (G0, nu0) is kept while G decreases.
        nu = ((1.0 + nu0) - (1.0 - 2.0 * nu0) * ratio) / (2.0 * (1.0 + nu0) + (1.0 - 2.0 * nu0) * ratio);
        nu = std::min(nu, 0.498);
        e = 2.0 * g * (1.0 + nu);
        return;
    }
    case 5: {
        const double coh = P(3), phi = P(4) * kDegree, m = P(5), pref = P(6);
        const double d = coh * std::cos(phi) + pref * std::sin(phi);
        if (d == 0.0) stop_with_text("ERREUR ACM000/NELAS=5");
        // -s1 is the confining stress.
        const double x = std::max((coh * std::cos(phi) - s1 * std::sin(phi)) / d, 0.001);
        e = P(1) * std::max(std::pow(x, m), 0.01);
        nu = P(2);
        return;
    }
    case 6: {
        const double sc = P(1), s = P(2), m = P(3), alpha = P(4), kmin = P(5), c = P(6), pref = P(7), n = P(8);
        const double nuo = P(9), rf = P(10);
        const double pm = std::min(p, 0.0);
        const double kt = std::max(std::max(kmin, c * std::pow(-pm / pref, n)), 1e-10);
        const double g0 = kt * (1.0 - nuo) / (2.0 * (1.0 + nuo));
        // Hoek-Brown: the strength sigma_c b^alpha, b = s - m s1 / sigma_c;
        // a negative base (no strength left) counts as 0.
        const double b = std::max(s - m * s1 / sc, 0.0);
        const double r = b == 0.0 ? 1.0 : (s1 - s3) / (sc * std::pow(b, alpha));
        const double gt = std::max(g0 * (1.0 - rf * r) * (1.0 - rf * r), kLeastShearFraction * g0);
        nu = (3.0 * kt / gt - 2.0) / (6.0 * kt / gt + 2.0);
        e = 2.0 * gt * (1.0 + nu);
        return;
    }
    case 7: {
        const double g0 = P(1), pa = P(2), n = P(3), gmin = P(4), alpha = P(5);
        double gt = 0.0;
        if (pa < 0.0) {
            const double g = p <= 0.0 ? g0 * std::pow(p / pa, n) : 0.0;
            gt = std::max(gmin, g) * std::exp(-q / alpha);
        } else {
            const double g = p <= 0.0 ? g0 * std::pow(-p / pa, n) : 0.0;
            gt = std::max(gmin, g * std::exp(-q / alpha));
        }
        nu = P(6);
        e = 2.0 * gt * (1.0 + nu);
        return;
    }
    case 24: {
        const double gref = P(1), a = P(2), r = P(3), gmin_ratio = P(4), ksi = P(5), beta = P(6), nu0 = P(7);
        const double gur_ratio = P(8), nuur = P(9);
        const double g0 = gref + a * (-p > 0.0 ? std::pow(-p / 20000.0, r) : 0.0);
        const double gur = gur_ratio * g0;
        double &qref = variables(3), &qpeak = variables(4);
        if (qref == 0.0) qref = std::max(-p * beta, q);
        double g = g0;
        if (ksi > 1.0 && q > qref) {
            const double gmin = gmin_ratio * g0;
            g = q >= (1.0 - std::log(gmin_ratio) / std::log(ksi)) * qref ? gmin : g0 * std::pow(ksi, 1.0 - q / qref);
        }
        const double ratio = g / g0;
        double v = ((1.0 + nu0) - (1.0 - 2.0 * nu0) * ratio) / (2.0 * (1.0 + nu0) + (1.0 - 2.0 * nu0) * ratio);
        v = std::max(std::min(v, 0.475), nu0);
        double modulus = 2.0 * g * (1.0 + v);
        qpeak = std::max(qpeak, qref);
        if (gur != 0.0) {
            // Unloading below 0.9 of the largest deviator reached.
            if (q < 0.9 * qpeak) {
                modulus = 2.0 * gur * (1.0 + nuur);
                v = nuur;
            }
            qpeak = std::max(qpeak, q);
        }
        e = modulus;
        nu = v;
        return;
    }
    default: break;
    }
}

} // namespace voran
