// Saturation curves S(pc, T) of the multiphase models of family 47 with
// their first and second derivatives in pc, the relative permeabilities of
// the liquid and the gas, the dynamic viscosities and the capillary integral
// of the Brooks-Corey model.
//
// pc is the capillary pressure in Pa, T the absolute temperature in K; the
// curves of models 78 and 79 scale their reference pressure by
// 1 - 0.0032 (T - T0).  Parameters at the places of multiphase_layout.
#include "laws/porous/multiphase.hpp"

#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

namespace {

namespace ly = multiphase_layout;

constexpr double kGravity = 9.80665;
// Model 77: S = 1 - a h^e on the head h = pc / (g ROl).
constexpr double kA77 = 0.096863;
constexpr double kE77 = 2.4279495;
constexpr double kAE77 = 0.2351784724185;
constexpr double kAEE77 = 0.3358229821007609;
constexpr double kInvE77 = 0.411870180990173;
constexpr double kE77m1 = 1.4279495;
constexpr double kE77m2 = 0.4279495;
constexpr double kH2 = 2.4;
constexpr double kS2 = 0.18849423410767618;
constexpr double kH2Power = 3.49077978645236; // h2^(e - 1)
// Model 76.
constexpr double kN76 = 1.38819368;
constexpr double kM76 = 0.96291517;
constexpr double kInvM76 = 1.038513081064036;
constexpr double kInvM76p1 = 2.038513081064036;
constexpr double kN76m1 = 0.3881936800000001;
// Temperature factor of the reference pressures of models 78 and 79.
constexpr double kThermal = 0.0032;
// Model 77 relative permeabilities.
constexpr double kLiquidBend = 0.77;
constexpr double kLiquidSlope = 0.6510871165651524;
constexpr double kLiquidCoef = 2.207;
constexpr double kLiquidExp = 1.0121;
constexpr double kLiquidDerivative = 2.2337046999999997;
constexpr double kGasResidual77 = 0.2;
constexpr double kGasSpan77 = 0.8;
constexpr double kFiveThirds = 1.6666666666666667;

struct Curve {
    double s = 0.0, ds = 0.0, d2s = 0.0;
};

// Continuation above the saturation sl1, joined with value sl1 and slope
// -s1 at pc1, tending to 1 as pc decreases.
Curve upper(double sl1, double s1, double pc1, double pc) {
    const double e = std::exp(-s1 * (pc1 - pc) / (1.0 - sl1));
    return {1.0 - (1.0 - sl1) * e, -s1 * e, -(s1 * s1 / (1.0 - sl1)) * e};
}

Curve model77(FView<double> vprop, double pc, int32_t t) {
    const double sl1 = vprop(ly::m77::curve(t, 1));
    const double g = kGravity * vprop(ly::m77::kLiquidDensity);
    Curve c{1.0, 0.0, 0.0};
    if (pc > 0.0) {
        const double h = pc / g;
        c.s = 1.0 - kA77 * std::pow(h, kE77);
        c.ds = -(kAE77 / g) * std::pow(h, kE77m1);
        c.d2s = -(kAEE77 / (g * g)) * std::pow(h, kE77m2);
    }
    if (c.s > sl1) {
        const double h1 = std::pow((1.0 - sl1) / kA77, kInvE77);
        return upper(sl1, (kAE77 / g) * std::pow(h1, kE77m1), h1 * g, pc);
    }
    if (c.s < kS2) {
        // Lower continuation: same value and slope at h2, tends to 0.
        const double s2 = (kAE77 / g) * kH2Power;
        const double e2 = std::exp(-s2 * (pc - kH2 * g) / kS2);
        return {kS2 * e2, -s2 * e2, (s2 * s2 / kS2) * e2};
    }
    return c;
}

double reference_scale(FView<double> vprop, double temperature, int32_t t) {
    return 1.0 - kThermal * (temperature - vprop(ly::m77::reference_temperature(t)));
}

struct BrooksCorey {
    double sr, pb, lambda, sl1, x, sc;
};

BrooksCorey brooks_corey(FView<double> vprop, double pc, double temperature, int32_t t) {
    BrooksCorey b{};
    b.sr = vprop(ly::m77::curve(t, 1));
    b.pb = reference_scale(vprop, temperature, t) * vprop(ly::m77::curve(t, 2));
    b.lambda = vprop(ly::m77::curve(t, 3));
    b.sl1 = vprop(ly::m77::curve(t, 4));
    b.x = pc / b.pb;
    b.sc = pc > b.pb ? b.sr + (1.0 - b.sr) * std::pow(b.x, -b.lambda) : 1.0;
    return b;
}

// r1 = pc1 / pb and the slope s1 of the joint of model 78's continuation.
void brooks_corey_joint(const BrooksCorey &b, double &r1, double &s1) {
    r1 = std::pow((1.0 - b.sr) / (b.sl1 - b.sr), 1.0 / b.lambda);
    s1 = b.lambda * (1.0 - b.sr) / (b.pb * r1 * std::pow(r1, b.lambda));
}

Curve model78(FView<double> vprop, double pc, double temperature, int32_t t) {
    const BrooksCorey b = brooks_corey(vprop, pc, temperature, t);
    Curve c{b.sc, 0.0, 0.0};
    if (pc >= b.pb) {
        const double xl = std::pow(b.x, -b.lambda);
        c.ds = -b.lambda * (1.0 - b.sr) * xl / pc;
        c.d2s = b.lambda * (b.lambda + 1.0) * (1.0 - b.sr) * xl / (pc * pc);
    }
    if (c.s > b.sl1) {
        double r1 = 0.0, s1 = 0.0;
        brooks_corey_joint(b, r1, s1);
        return upper(b.sl1, s1, b.pb * r1, pc);
    }
    return c;
}

Curve model79(FView<double> vprop, double pc, double temperature, int32_t t) {
    const double pr = reference_scale(vprop, temperature, t) * vprop(ly::m77::curve(t, 1));
    const double n = vprop(ly::m77::curve(t, 2));
    const double sl1 = vprop(ly::m77::curve(t, 5));
    const double m = 1.0 - 1.0 / n;
    Curve c{1.0, 0.0, 0.0};
    if (pc > 0.0) {
        const double x = std::pow(pc / pr, n);
        c.s = std::pow(1.0 + x, -m);
        c.ds = -n * m * c.s * x / ((1.0 + x) * pc);
        c.d2s = -n * m * c.s * x * (n - 1.0 - (1.0 + n * m) * x) / ((1.0 + x) * (1.0 + x) * pc * pc);
    }
    if (c.s > sl1) {
        const double x1 = std::pow(std::pow(sl1, -1.0 / m) - 1.0, 1.0 / n);
        const double pc1 = pr * x1;
        const double y = std::pow(x1, n);
        return upper(sl1, n * m * sl1 * y / ((1.0 + y) * pc1), pc1, pc);
    }
    return c;
}

// The curve of the model; false for a model without one.
bool curve(int32_t imod, FView<double> vprop, double pc, double temperature, int32_t ndim, int32_t nph, Curve &c) {
    const int32_t t = ly::tensor_size(ndim);
    switch (imod) {
    case 1: {
        double total = 0.0;
        for (int32_t k = 1; k <= nph; ++k) total += vprop(ly::m1::porosity(nph, k));
        c = {vprop(ly::m1::porosity(nph, 1)) / total, 0.0, 0.0};
        return true;
    }
    case 6:
    case 76: {
        const double porl = vprop(ly::m6::porosity_liquid(nph));
        const double pore = porl + vprop(ly::m6::porosity_gas(nph));
        const double nll = vprop(ly::m6::liquid_modulus(nph));
        const double s0 = porl / pore;
        // Model 6 is the linear model: a constant saturation with a constant
        // slope.  Model 76 keeps d2S = 0.
        if (imod == 6 || pc <= 0.0) {
            c = imod == 6 ? Curve{s0, -nll / pore, 0.0} : Curve{1.0, 0.0, 0.0};
            return true;
        }
        const double v = std::pow(s0, kInvM76);
        const double p = (porl / nll) * kM76 * kN76 * (1.0 - v);
        const double x = pc / p;
        c.s = 1.0 / std::pow(1.0 + (1.0 / v - 1.0) * std::pow(x, kN76), kM76);
        c.ds = -(nll / pore) * std::pow(x, kN76m1) * std::pow(c.s / s0, kInvM76p1);
        c.d2s = 0.0;
        return true;
    }
    case 77: c = model77(vprop, pc, t); return true;
    case 78: c = model78(vprop, pc, temperature, t); return true;
    case 79: c = model79(vprop, pc, temperature, t); return true;
    default: return false;
    }
}

} // namespace

void satur(int32_t imod, FView<double> vprop, double pc, double t, double &s, int32_t ndim, int32_t nph) {
    Curve c;
    if (curve(imod, vprop, pc, t, ndim, nph, c)) s = c.s;
}

void dsatur(int32_t imod, FView<double> vprop, double pc, double t, double &ds, int32_t ndim, int32_t nph) {
    Curve c;
    if (curve(imod, vprop, pc, t, ndim, nph, c)) ds = c.ds;
}

void d2satu(int32_t imod, FView<double> vprop, double pc, double t, double &d2s, int32_t ndim, int32_t nph) {
    Curve c;
    if (curve(imod, vprop, pc, t, ndim, nph, c)) d2s = c.d2s;
}

namespace {

// Liquid and gas relative permeabilities, and d kr / d S, at saturation s.
struct Relative {
    double liquid = 0.0, gas = 0.0, dliquid = 0.0, dgas = 0.0;
};

// Gas curve (1 - Se)^2 (1 - Se^c) above the residual and its derivative in
// Se; 1 and 0 at or below it.
void gas_curve(double se, bool above, double c, double &kr, double &dkr) {
    if (!above) {
        kr = 1.0;
        dkr = 0.0;
        return;
    }
    kr = (1.0 - se) * (1.0 - se) * (1.0 - std::pow(se, c));
    dkr = -(1.0 - se) * (2.0 + std::pow(se, c - 1.0) * (c - (c + 2.0) * se));
}

Relative relative(int32_t imod, FView<double> vprop, double s, int32_t t) {
    Relative r;
    switch (imod) {
    case 77: {
        if (s < kLiquidBend) {
            r.liquid = kLiquidSlope * s;
            r.dliquid = kLiquidSlope;
        } else {
            r.liquid = 1.0 - kLiquidCoef * std::pow(1.0 - s, kLiquidExp);
            r.dliquid = s < 1.0 ? kLiquidDerivative * std::pow(1.0 - s, kLiquidExp) / (1.0 - s) : 0.0;
        }
        const double se = (s - kGasResidual77) / kGasSpan77;
        gas_curve(se, s > kGasResidual77, kFiveThirds, r.gas, r.dgas);
        r.dgas /= kGasSpan77;
        break;
    }
    case 78: {
        const double sr = vprop(ly::m77::curve(t, 1));
        const double lambda = vprop(ly::m77::curve(t, 3));
        const double se = (s - sr) / (1.0 - sr);
        if (s > sr) {
            const double c = (3.0 * lambda + 2.0) / lambda;
            r.liquid = std::pow(se, c);
            r.dliquid = c * std::pow(se, c - 1.0) / (1.0 - sr);
        }
        gas_curve(se, s > sr, (lambda + 2.0) / lambda, r.gas, r.dgas);
        r.dgas /= 1.0 - sr;
        break;
    }
    case 79: {
        const double n = vprop(ly::m77::curve(t, 2));
        const double a = vprop(ly::m77::curve(t, 3));
        const double b = vprop(ly::m77::curve(t, 4));
        const double m = 1.0 - 1.0 / n;
        if (s > 0.0) {
            const double f = std::pow(s, m);
            const double g = std::pow(1.0 / f - 1.0, b);
            r.liquid = a / (a + g);
            // The quotient is 0/0 at S = 1, where kr stays at 1: slope 0.
            r.dliquid = s < 1.0 ? g * a * b * m / ((a + g) * (a + g) * (1.0 - f) * s) : 0.0;
        }
        gas_curve(s, s > 0.0, kFiveThirds, r.gas, r.dgas);
        break;
    }
    default: break;
    }
    return r;
}

} // namespace

void krl(double &kr, FView<double> vprop, int32_t imod, double pc, double t, int32_t ndim, int32_t nph, int32_t i,
         int32_t j) {
    kr = 0.0;
    if (!ly::liquid_gas(imod) || i != j || (i != 1 && i != 2)) return;
    double s = 0.0;
    satur(imod, vprop, pc, t, s, ndim, nph);
    const Relative r = relative(imod, vprop, s, ly::tensor_size(ndim));
    kr = i == 1 ? r.liquid : r.gas;
}

void dkrl(double &dkr, FView<double> vprop, int32_t imod, double pc, double t, int32_t ndim, int32_t nph, int32_t i,
          int32_t j) {
    dkr = 0.0;
    if (!ly::liquid_gas(imod) || i != j || (i != 1 && i != 2)) return;
    double s = 0.0, ds = 0.0;
    satur(imod, vprop, pc, t, s, ndim, nph);
    dsatur(imod, vprop, pc, t, ds, ndim, nph);
    if (ds == 0.0) return;
    const Relative r = relative(imod, vprop, s, ly::tensor_size(ndim));
    dkr = (i == 1 ? r.dliquid : r.dgas) * ds;
}

void visd(int32_t imod, FView<double> vprop, double t, double &mu, int32_t ndim, int32_t, int32_t i) {
    if (!ly::liquid_gas(imod)) stop_with_text("NON PREVU (VISD)");
    const int32_t ts = ly::tensor_size(ndim);
    mu = vprop(ly::m77::viscosity(ts, i));
    if (imod == 79 && i == 1) {
        const double t0 = vprop(ly::m77::reference_temperature(ts));
        mu *= std::exp(2146.0 * (0.003 * (t - t0) / (t * t) + 1.0 / t - 1.0 / t0));
    }
}

namespace {

// lambda (x^(1 - lambda) - r^(1 - lambda)) / (lambda - 1), with its limit
// ln(r / x) at lambda = 1.
double power_difference(double lambda, double x, double r) {
    if (lambda == 1.0) return std::log(r / x);
    return (lambda * std::pow(x, 1.0 - lambda) - lambda * std::pow(r, 1.0 - lambda)) / (lambda - 1.0);
}

} // namespace

void sompc(int32_t imod, FView<double> vprop, double pc, double t, double &integral, int32_t ndim) {
    if (imod != 78) stop_with_text("NON PREVU (SOMPC)");
    const BrooksCorey b = brooks_corey(vprop, pc, t, ly::tensor_size(ndim));
    if (b.sl1 < 1.0) {
        double r1 = 0.0, s1 = 0.0;
        brooks_corey_joint(b, r1, s1);
        const double tail = (1.0 - b.sl1) / (s1 * b.pb);
        if (b.sc < b.sl1) {
            integral = (1.0 - b.sr) * power_difference(b.lambda, b.x, r1) - (1.0 - b.sl1) * (r1 - tail);
        } else {
            const double e = std::exp(-s1 * (b.pb * r1 - pc) / (1.0 - b.sl1));
            integral = -(b.x - tail) * (1.0 - b.sl1) * e;
        }
        return;
    }
    integral = pc > b.pb ? (1.0 - b.sr) * power_difference(b.lambda, b.x, 1.0) : 0.0;
}

} // namespace voran
