// Non-linear elastic models 76 to 100: the moduli of the power and
// hyperbolic laws (elasnl, duncan), the dilatant elasticity of model 88
// (dilate), the threshold crossing of the piecewise linear elasticity of
// model 80 (seuils) and the loading/unloading tests of the Duncan laws
// (tescha) and of model 44 (tstcha).  Stresses and strains are tensors by
// columns (11, 21, 31, 12, 22, 32, 13, 23, 33), tension positive, in the
// data's stress unit; angles of VPROP in degrees.  The laws' parameters start
// at VPROP(4), after density, E and nu.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

using law::kDegree;
using law::trace;

// The largest and the smallest principal stress: in-plane ones, and the zz
// stress unless INAT = 1.
void extreme_stresses(const Tensor &sig, int32_t inat, double &smax, double &smin) {
    std::array<double, 3> v{};
    princi(sig, v, inat == 1 ? 1 : 0);
    smax = v[0];
    smin = v[2];
}

// The laws fitted on a triaxial test need the initial stresses of the load
// case (message 425).
void require_initial_stresses(std::string_view routine, int32_t imod) {
    if (noli.initial_stress != 0) return;
    affipi("IMOD", imod, 3);
    msgerr(routine, 425, 1, 9999);
}

// Law 7 (model 82): loading or unloading power law of I = |tr SIG| by the
// loading state; any other state leaves E as it came.
void loading_power_law(const Tensor &sig, FView<double> vprop, double &e, double &nu) {
    const double n = vprop(4), a = vprop(5), eplus = vprop(6), p = vprop(7), b = vprop(8), eminus = vprop(9);
    const double i = std::abs(trace(sig));
    if (noli.idecha == 0 || noli.idecha == 3)
        e = eplus * std::pow(i + a, n);
    else if (noli.idecha == 1 || noli.idecha == 2)
        e = eminus * std::pow(i + b, p);
    nu = vprop(3);
}

// Laws 3 and 4 (models 78 and 79), on the confining stress s3 = -smax
// (compression positive) and the deviator smax - smin = s1 - s3.
void hyperbolic_law(const Tensor &sig, FView<double> vprop, int32_t imod, int32_t inat, double &e, double &nu) {
    require_initial_stresses("ELASNL", imod);
    const double kh = vprop(4), n = vprop(5), pa = vprop(6), rf = vprop(7), c = vprop(8);
    const double phi = vprop(9) * kDegree;
    double smax = 0.0, smin = 0.0;
    extreme_stresses(sig, inat, smax, smin);
    const double s3 = -smax;
    // The law is fitted on confined compression: (s3/Pa)^n has no value
    // without confinement.
    if (!(s3 > 0.0)) {
        const std::string model = std::to_string(imod);
        refuse_with_reason("ELASNL",
                           {" Modele " + model + " : la contrainte de confinement SIG3 = -SMAX doit etre une",
                            " compression (SIG3 > 0)",
                            " Model " + model + ": the confining stress SIG3 = -SMAX must be a compression",
                            " (SIG3 > 0)"},
                           "SIG3", s3);
    }
    const double q = 1.0 - rf * (1.0 - std::sin(phi)) * (smax - smin) /
                               (2.0 * c * std::cos(phi) + 2.0 * s3 * std::sin(phi));
    e = q * q * kh * pa * std::pow(s3 / pa, n);
    nu = vprop(3);
    if (imod != 79) return;
    const double g = vprop(10), f = vprop(11), d = vprop(12);
    const double r = 1.0 - d * (smax - smin) / e;
    nu = (g - f * std::log(s3 / pa)) / (r * r);
    if (!(1.0 - 2.0 * nu > 0.0)) {
        affipr("POISS", nu, 3);
        msgerr("ELASNL", 108, 1, 9999);
    }
}

} // namespace

void elasnl(const Tensor &sig, FView<double> vprop, int32_t imod, int32_t inat, double &e, double &nu) {
    switch (imod) {
    case 76: {
        const double i = std::abs(trace(sig));
        e = vprop(4) * std::pow(1.0 + vprop(5) * i, vprop(6));
        nu = vprop(7) * std::pow(1.0 + vprop(8) * i, vprop(9));
        return;
    }
    case 77: {
        double smax = 0.0, smin = 0.0;
        extreme_stresses(sig, inat, smax, smin);
        if (smax > 0.0) {
            e = vprop(4);
            nu = vprop(7);
        } else {
            const double s = std::abs(smax);
            e = vprop(4) * (1.0 + vprop(5) * std::pow(s, vprop(6)));
            nu = vprop(7) * (1.0 + vprop(8) * std::pow(s, vprop(9)));
        }
        return;
    }
    case 78:
    case 79: hyperbolic_law(sig, vprop, imod, inat, e, nu); return;
    case 82: loading_power_law(sig, vprop, e, nu); return;
    default: return; // no law of its own: E and NU as they came
    }
}

void duncan(const Tensor &sig, FView<double> vprop, double &e, double &nu, double nuprev, double eprev, int32_t imod,
            int32_t inat) {
    if (imod == 82) {
        loading_power_law(sig, vprop, e, nu);
        return;
    }
    if (imod != 81) return;
    require_initial_stresses("DUNCAN", imod);
    const double k = vprop(4), kur = vprop(5), n = vprop(6), kb = vprop(7), m = vprop(8), c = vprop(9);
    const double phi = vprop(10) * kDegree, rf = vprop(12), pa = vprop(13);
    double smax = 0.0, smin = 0.0;
    extreme_stresses(sig, inat, smax, smin);
    const double s3 = std::abs(smax); // confining stress
    // Bulk modulus B = Kb Pa (s3/Pa)^m, nu from B and Et.
    const auto bulk_nu = [&](double et) { return 0.5 - et / (6.0 * kb * pa * std::pow(s3 / pa, m)); };
    double et = 0.0, eur = 0.0;
    nu = nuprev;
    if (n != 0.0 && smax < 0.0) {
        const double f = std::pow(s3 / pa, n);
        const double q = 1.0 - rf * (1.0 - std::sin(phi)) * (std::abs(smin) - s3) /
                                   (2.0 * c * std::cos(phi) + 2.0 * s3 * std::sin(phi));
        et = q * q * k * pa * f;
        eur = kur * pa * f;
        if (m != 0.0) nu = bulk_nu(et);
    } else {
        // Without confinement the modulus drops a hundredfold, but no lower
        // than a hundredth of the group's E: repeated calls must not drive
        // it to 0.
        et = eur = std::max(eprev / 100.0, vprop(2) / 100.0);
        if (m != 0.0 && smax < 0.0) nu = bulk_nu(et);
    }
    if (nu <= 0.0) nu = 0.0;
    if (nu >= 0.5) nu = 0.499;
    if (noli.idecha == 0 || noli.idecha == 3)
        e = et;
    else if (noli.idecha == 1 || noli.idecha == 2)
        e = eur;
    if (esexe.mexe == 5) lwrite(esexe.listing_unit, std::string("duncan,young,poiss,sig3 "), e, nu, smax);
}

void dilate(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t iopt) {
    if (iopt == 4) return;
    const int32_t imod = kprop(1), inat = ndim == 2 ? kprop(2) : 0;
    // EPSP accumulates the total strain of the point.
    for (int32_t k = 1; k <= 9; ++k) epsp(k) += deps(k);
    calcon(sig0, epsp, vprop(2), vprop(3), vprop, imod, inat, 1);
    Tensor unit, r;
    for (int32_t i = 1; i <= 3; ++i) unit(i, i) = 1.0;
    calcon(r, unit, vprop(2), vprop(3), vprop, imod, inat, 1);
    double q = 0.0, p = 0.0, i2 = 0.0, det = 0.0;
    invari(q, p, i2, det, sig0);
    const double beta = vprop(4) * q + vprop(5) * p + vprop(6) * det;
    for (int32_t k = 1; k <= 9; ++k) sig(k) = sig0(k) - beta / 3.0 * r(k);
}

void seuils(Tensor &inc, Tensor &sig, const Tensor &deps, FView<int32_t> kprop, FView<double> vprop, double &f,
            int32_t j, double &s, int32_t ndim, int32_t mode) {
    const double s1 = vprop(4 * j + 3), s2 = vprop(4 * j + 4);
    // Von Mises (model 11) of the phase's first threshold on the trial stresses.
    FArray<double> threshold{0.0, 0.0, 0.0, s1, s2, s2};
    FArray<int32_t> von_mises{11, ndim == 2 ? kprop(2) : 0};
    const Tensor trial = law::combine(1.0, sig, 1.0, inc), none;
    Tensor df, dg;
    double pa = 0.0, dlam = 0.0, pb = 0.0;
    criter(trial, none, df, dg, threshold.view(), f, pa, dlam, pb, von_mises.view(), ndim, 0);
    if (mode == 1 || !(f > 0.0)) return;
    // The fraction S of INC that brings sqrt(J2) of SIG + S INC to S1:
    // qi^2 S^2 + c S + qs^2 - S1^2 = 0, c = dev SIG : dev INC.
    double qi = 0.0, qs = 0.0, mean = 0.0, i2 = 0.0, i3 = 0.0;
    invari(qi, mean, i2, i3, inc);
    invari(qs, mean, i2, i3, sig);
    const double c = ((sig(1) - sig(5)) * (inc(1) - inc(5)) + (sig(1) - sig(9)) * (inc(1) - inc(9)) +
                      (sig(5) - sig(9)) * (inc(5) - inc(9))) /
                         3.0 +
                     2.0 * (sig(4) * inc(4) + sig(7) * inc(7) + sig(8) * inc(8));
    const double disc = c * c - 4.0 * qi * qi * (qs * qs - s1 * s1);
    if (disc < 0.0) msgerr("SEUILS", 109, 1, 9999);
    // A purely spherical increment does not change sqrt(J2): no fraction of
    // it reaches the threshold, and the whole increment takes the phase's
    // moduli.
    s = qi == 0.0 ? 0.0 : (std::sqrt(disc) - c) / (2.0 * qi * qi);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    Tensor t, strain = deps;
    calcon(t, strain, vprop(4 * j + 1), vprop(4 * j + 2), vprop, kprop(1), inat, 1);
    sig = law::combine(1.0, sig, s, inc);
    for (int32_t k = 1; k <= 9; ++k) inc(k) = (1.0 - s) * t(k);
}

void tescha(const Tensor &sig, const Tensor &deps, double &h1, double &h2, int32_t &indic, int32_t &invers,
            bool fresh) {
    constexpr double eps = 1e-6;
    invers = 0;
    // The state is fixed for the increment from its converged start.
    if (!fresh) return;
    const bool trace_lines = esexe.mexe == 5;
    const int32_t lu = esexe.listing_unit;
    if (trace_lines) lwrite(lu, std::string("  IDECHA = "), noli.idecha);
    indic = contract(sig, deps) < 0.0 ? 1 : 0;
    double mean = 0.0, i2 = 0.0, i3 = 0.0;
    invari(h2, mean, i2, i3, sig);
    double h12 = 0.0;
    if (indic == 1) {
        if (noli.idecha == 0) {
            h1 = h2;
            noli.idecha = 1;
            invers = 1;
        } else if (noli.idecha == 2) {
            noli.idecha = 1;
            invers = 1;
        }
    } else if (noli.idecha > 0) {
        invers = 1;
        h12 = std::abs((h1 - h2) / h1);
        if (h1 > h2) noli.idecha = 2;
        if (h12 <= eps) noli.idecha = 0; // back on the virgin curve
    }
    if (trace_lines) {
        lwrite(lu, std::string(" INDIC="), indic, std::string(" IDECHA="), noli.idecha);
        lwrite(lu, std::string(" H1="), h1, std::string(" H2="), h2, std::string(" INVERS="), invers);
        lwrite(lu, std::string(" EPS="), eps, std::string(" H12="), h12);
    }
}

void tstcha(const Tensor &sig, const Tensor &deps, const Tensor &epst, double &state, double &wmax, int32_t &idecha,
            int32_t mode, int32_t element, int32_t point) {
    const double w = contract(sig, epst), dw = contract(sig, deps);
    if (mode != 0) {
        if (wmax == w) {
            idecha = 0;
            state = 0.0;
        } else {
            state = idecha;
        }
        if (idecha == 0) wmax = w;
        return;
    }
    if (w > wmax && dw > 0.0) { // virgin loading
        idecha = 0;
        state = 0.0;
        wmax = w;
        return;
    }
    if (wmax >= w) {
        if (dw < 0.0) { // unloading
            idecha = 1;
            state = 1.0;
            return;
        }
        if (dw > 0.0 && std::trunc(state) != 0.0) { // reloading
            idecha = 2;
            state = 2.0;
            return;
        }
    }
    if (dw == 0.0)
        fwrite(esexe.listing_unit,
               "(20X,'  DW = ZERO ',/,20X,'  Numero de l element :',I6,/,20X,'  Numero du point de Gauss :',I6)",
               element, point);
    state = idecha;
    if (idecha == 0) wmax = w;
}

} // namespace voran
