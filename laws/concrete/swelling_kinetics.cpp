// Material model 107: tables, census, humidity functions, damage factor and
// the kinetics of the swelling reaction (see swelling_concrete.hpp for the
// layout of the group's data).
//
// The rate form integrates, in sub-steps delta of at most TAUC / 10, the
// backward-Euler update
//   xi = xi_s + (1 - xi) delta / D(xi) exp(-UC / T),
// that is dxi/dt = (1 - xi)(xi + E) / ((1 + E) tau_c), by fixed point.  The
// closed form of chemical law 2 is
//   xi(t) = (1 - exp(-t v / tau_c)) / (1 + exp(lambda - t v / tau_c))
//           (1 - ATT1 / (t + ATT2)).
#include "laws/concrete/swelling_concrete.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// Activation energies in kelvin: characteristic time, latency time, and the
// single one of both times in law 2 for the alkali-aggregate reaction.
constexpr double kUc = 5400.0;
constexpr double kUl = 9700.0;
constexpr double kUaar = 4300.0;
constexpr double kKelvin = 273.15;
// The sub-steps of the rate form over one step of a point.
constexpr int64_t kMaxSubSteps = 100000;
// A zero humidity factor or humidity is replaced by this 4-byte constant.
const double kSmall = static_cast<double>(0.0001f);

// The reference temperature (kelvin) and the two times of the rate form:
// the last three chemical reals, or the three before the sulfate block.
struct RateData {
    double tref, tempo, tauc, taul;
};

RateData rate_data(FView<double> vprop, int32_t idx, bool sulfate) {
    const int32_t last = sulfate ? idx - 4 : idx;
    const double tempo = vprop(last - 2);
    return {tempo + kKelvin, tempo, vprop(last - 1), vprop(last)};
}

bool sulfate_kind(int32_t iaar) { return iaar == 2 || iaar == 3; }

// The divisor of coupling 1 (humidity factors fc and fl).
double divisor_exponential(const RateData &r, double xi, double t, double h) {
    const double ratio = r.taul / r.tauc * std::exp((1.0 / t - 1.0 / r.tref) * (kUl - kUc)) * fl(h) / fc(h);
    const double e = std::exp(-ratio);
    return fc(h) * (1.0 + e) * r.tauc * std::exp(-kUc / r.tref) / (e + xi);
}

// The rate form over the step; `divisor` gives D(xi).
template <class Divisor>
void rate_form(const RateData &r, double dt, double t, double xi0, double &xi1, double &dxi, Divisor divisor) {
    if (std::fabs(r.tempo) + std::fabs(r.tauc) + std::fabs(r.taul) < 1e-20) {
        xi1 = 1.0;
        dxi = 0.0;
        return;
    }
    // A step of no length, or no characteristic time, makes no sub-step
    // (and the quotient below is never formed with TAUC = 0).
    if (!(dt > 0.0) || !(r.tauc > 0.0)) {
        xi1 = xi0;
        dxi = 0.0;
        return;
    }
    // n: the smallest integer not below dt / (0.1 TAUC), bounded: a TAUC
    // tiny beside the step (a unit mistaken) would ask for up to 1e18.
    const double tenth = 0.1 * r.tauc;
    const double q = std::trunc(dt / tenth);
    if (!(q < static_cast<double>(kMaxSubSteps))) {
        print_empty_line();
        print_message(" **** " + std::to_string(kMaxSubSteps) +
                      " sous-pas de TAUC/10 au plus par pas / at most sub-steps of TAUC/10 a step, DT = " +
                      fformat1("(1P,E12.5)", dt) + " ****");
        refuse_real_value("KINCHEMOE", "TAUC", r.tauc);
    }
    int64_t n = static_cast<int64_t>(q);
    if (dt > tenth * static_cast<double>(n)) ++n;
    const double delta = dt / static_cast<double>(n);
    const double arrhenius = std::exp(-kUc / t);

    double xs = xi0;
    for (int64_t s = 1; s <= n; ++s) {
        double xk = xs;
        for (int32_t k = 1; k <= 100; ++k) {
            const double next = xs + (1.0 - xk) * (delta / divisor(xk)) * arrhenius;
            const bool converged = std::fabs(next - xk) <= 1e-5;
            xk = next;
            if (converged) break;
        }
        xs = xk;
    }
    xi1 = xs;
    dxi = xi1 - xi0;
}

} // namespace

int32_t jalka(int32_t imod) {
    switch (imod) {
    case 5: return 3;
    case 10: return 6;
    case 47: return 9;
    case 48: return 12;
    case 57: return 6;
    case 59: return 5;
    case 108: return 8;
    default: return 0;
    }
}

int32_t kalka(int32_t loicoe) { return loicoe == 1 ? 3 : 0; }

int32_t krgib(int32_t ichim) { return ichim == 1 ? 3 : ichim == 2 ? 5 : 0; }

void cal107(FView<int32_t> kprop, int32_t &n107, int32_t &nvisc) {
    n107 = 0;
    nvisc = 0;
    const int32_t ncg = elem.ncg;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t base = int64_t{g - 1} * ncg;
        if (kprop(base + 1) == 107) ++n107;
        if (kprop(base + 4) != 0) ++nvisc;
    }
}

double fc(double h) { return 5.20892 * std::exp(9.50855 - 8.3755 * h) * 0.0625; }

double fl(double h) { return 5.38798 * std::exp(10.7609 - 8.8066 * h) / 38.8; }

double fy(double h) { return std::exp(8.15604 * h) * 1.02694e-6 / 0.00352; }

double fhp(double h, double s, double n) { return h > s ? std::pow((h - s) / (1.0 - s), n) : 0.0; }

double fyoung2(double, double xi, double, double kend, double dmax) {
    return 1.0 - dmax * (1.0 - std::exp(-kend * xi));
}

// LOIAFF and LOICOE are always 1 after reading: affinity 1 - xi and the
// divisor below are the only law.
double eida(int32_t, int32_t, double xi, double t, FView<double> vprop, int32_t idx, double h) {
    return divisor_exponential(rate_data(vprop, idx, false), xi, t, h);
}

double caleida(int32_t, int32_t, double xi, double t, FView<double> vprop, FView<int32_t> kprop, int32_t idx,
               double h, int32_t iaar) {
    const RateData r = rate_data(vprop, idx, sulfate_kind(iaar));
    if (kprop(7) != 2) return divisor_exponential(r, xi, t, h);
    // Coupling 2: the times divided by the threshold laws of SBETA, NBETA
    // and SGAMA, NGAMA.
    double fb = fhp(h, vprop(idx + 2), vprop(idx + 5));
    double fg = fhp(h, vprop(idx + 3), vprop(idx + 6));
    if (fb == 0.0) fb = kSmall;
    if (fg == 0.0) fg = kSmall;
    const double tauc = r.tauc / fb, taul = r.taul / fg;
    double ratio = taul / tauc;
    if (!sulfate_kind(iaar)) ratio *= std::exp((1.0 / t - 1.0 / r.tref) * (kUl - kUc));
    const double e = std::exp(-ratio);
    return (1.0 + e) * tauc * std::exp(-kUc / r.tref) / (e + xi) * fb;
}

void kinchemoel(int32_t loiaff, int32_t loicoe, double dt, double t, double xi0, double &xi1, double &dxi,
                FView<double> vprop, int32_t idx, double h) {
    rate_form(rate_data(vprop, idx, false), dt, t, xi0, xi1, dxi,
              [&](double xi) { return eida(loiaff, loicoe, xi, t, vprop, idx, h); });
}

void kinchemoe2(double dt, double t, double xi0, double &xi1, double &dxi, FView<double> vprop,
                FView<int32_t> kprop, int32_t idx, double h, const Aar &switches, int32_t loiaff, int32_t loicoe) {
    const int32_t iaar = switches.iaar;
    rate_form(rate_data(vprop, idx, sulfate_kind(iaar)), dt, t, xi0, xi1, dxi,
              [&](double xi) { return caleida(loiaff, loicoe, xi, t, vprop, kprop, idx, h, iaar); });
}

void kinchem(double dt, double t, double xi0, double &xi1, double &dxi, FView<double> vprop, FView<int32_t> kprop,
             int32_t idx, double h, const Aar &switches) {
    const bool sulfate = sulfate_kind(switches.iaar);
    const int32_t first = sulfate ? idx - 8 : idx - 4;
    const double tref = vprop(first) + kKelvin;
    const double tauc0 = vprop(first + 1), taul0 = vprop(first + 2);
    const double att1 = vprop(first + 3), att2 = vprop(first + 4);
    const int32_t ihum = kprop(7);
    const double shift = 1.0 / t - 1.0 / tref;

    double tauc = 0.0, taul = 0.0;
    if (!sulfate) {
        const double w = std::exp(shift * kUaar);
        tauc = tauc0 * w;
        taul = taul0 * w;
    } else {
        tauc = tauc0 * std::exp(shift * kUc);
        taul = taul0 * std::exp(shift * kUl);
        if (ihum == 1) {
            tauc *= fy(h);
            taul *= fy(h);
        }
    }

    double v = 0.0, lambda = 0.0;
    if (ihum == 1) {
        v = static_cast<double>(static_cast<float>(fy(h)));
        lambda = taul / tauc;
    } else if (ihum == 2) {
        const double hh = h == 0.0 ? kSmall : h;
        v = static_cast<double>(static_cast<float>(fhp(hh, vprop(idx + 2), vprop(idx + 5))));
        const double l = static_cast<double>(static_cast<float>(fhp(hh, vprop(idx + 3), vprop(idx + 6))));
        if (l == 0.0)
            stop_at_once({"LG ZERO", "Dans le couplage avec l'humidite", "le SGAMA doit etre egale a zero"});
        lambda = taul * v / (l * tauc);
    } else {
        // The readers refuse other couplings: no advance.
        xi1 = xi0;
        dxi = 0.0;
        return;
    }

    auto advance = [&](double time) {
        const double x = time * v / tauc;
        // Without ATT1 there is no attenuation (nor 0/0 at t = -ATT2).
        const double attenuation = att1 == 0.0 ? 1.0 : 1.0 - att1 / (time + att2);
        return (1.0 - std::exp(-x)) / (1.0 + std::exp(lambda - x)) * attenuation;
    };
    const double now = dynir.time;
    const double step = advance(now) - advance(now - dt);
    dxi = step > 0.0 ? step : 0.0;
    xi1 = xi0 + dxi;
}

} // namespace voran
