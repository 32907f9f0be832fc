// Phase properties of the multiphase models of family 47: density, free
// enthalpy per unit mass and entropy of each fluid phase, and the conductivity and
// mobility tensors of the element with the mobility derivative.
//
// p in Pa, T absolute in K (a correction in p or T is skipped when that
// value is not positive); the free enthalpy g(p, T) is such that
// dg/dp = 1/rho and dg/dT = -s.  Tensors: 3 x 3 by columns, zero outside
// the leading NDIM x NDIM block.
#include "laws/porous/multiphase.hpp"

#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

namespace {

namespace ly = multiphase_layout;

int32_t phases_of(FView<int32_t> kprop) { return kprop(3); }

// Capillary pressure of the phase pressures.
double capillary(int32_t imod, FView<double> p) {
    if (ly::three_fluid(imod)) return p(2) + p(3) - p(1);
    return p(2) - p(1);
}

// Fills the leading ndim x ndim block of k from the symmetric tensor whose
// component c (diagonal order) is at first + c, times `scale`.
void tensor_from(Tensor &k, FView<double> vprop, int32_t first, int32_t ndim, double scale) {
    for (int32_t a = 1; a <= ndim; ++a)
        for (int32_t b = 1; b <= ndim; ++b) k(a, b) = scale * vprop(first + ly::diagonal_index(a, b, ndim));
}

} // namespace

void masvol(int32_t imod, FView<double> vprop, double p, double t, double &rho, int32_t ndim, int32_t i) {
    const int32_t ts = ly::tensor_size(ndim);
    if (imod == 1) {
        rho = vprop(ly::m1::density(i));
    } else if (ly::three_fluid(imod)) {
        rho = vprop(ly::m6::density(i));
        if (i >= 2) {
            // Ideal gas from its reference state; the liquid is incompressible.
            if (p > 0.0) rho = rho * p / vprop(ly::m6::reference_pressure(ts, i));
            if (t > 0.0) rho = rho * vprop(ly::m6::reference_temperature(ts)) / t;
        }
    } else if (ly::liquid_gas(imod)) {
        if (i == 1) {
            double d = 1.0 - vprop(ly::m77::kCompressibility) * (p - vprop(ly::m77::kLiquidPressure));
            if (t > 0.0) d += vprop(ly::m77::expansion(ts)) * (t - vprop(ly::m77::reference_temperature(ts)));
            rho = vprop(ly::m77::kLiquidDensity) / d;
        } else {
            rho = vprop(ly::m77::kGasDensity);
            if (p > 0.0) rho = rho * p / vprop(ly::m77::kGasPressure);
            if (t > 0.0) rho = rho * vprop(ly::m77::reference_temperature(ts)) / t;
        }
    } else {
        rho = 0.0;
    }
}

namespace {

// Free enthalpy of an ideal gas of reference state (p0, rho0, t0) and
// heat capacity at constant pressure cp (per unit mass).
double gas_enthalpy(double p, double t, double p0, double rho0, double t0, double cp) {
    double g = 0.0;
    if (p > 0.0) g = (p0 / rho0) * std::log(p / p0);
    if (t > 0.0) g = cp * (t - t0 - t * std::log(t / t0)) + (t / t0) * g;
    return g;
}

double gas_entropy(double p, double t, double p0, double rho0, double t0, double cp) {
    double s = 0.0;
    if (p > 0.0) s = -(p0 / (rho0 * t0)) * std::log(p / p0);
    if (t > 0.0) s += cp * std::log(t / t0);
    return s;
}

} // namespace

void enthal(int32_t imod, FView<double> vprop, double p, double t, double &g, int32_t ndim, int32_t i) {
    const int32_t ts = ly::tensor_size(ndim);
    g = 0.0;
    if (ly::three_fluid(imod)) {
        if (i == 1) {
            g = (p - vprop(ly::m6::reference_pressure(ts, 1))) / vprop(ly::m6::density(1));
            return;
        }
        const double t0 = vprop(ly::m6::reference_temperature(ts));
        g = gas_enthalpy(p, t, vprop(ly::m6::reference_pressure(ts, i)), vprop(ly::m6::density(i)), t0,
                         vprop(ly::m6::heat_capacity(ts, i)));
        if (i == 2) g -= vprop(ly::m6::latent_heat(ts)) * (t - t0) / t0;
    } else if (ly::liquid_gas(imod)) {
        const double t0 = vprop(ly::m77::reference_temperature(ts));
        if (i == 1) {
            const double rol = vprop(ly::m77::kLiquidDensity);
            const double dp = p - vprop(ly::m77::kLiquidPressure);
            g = (dp / rol) * (1.0 - vprop(ly::m77::kCompressibility) * dp / 2.0);
            if (t > 0.0) {
                const double dt = t - t0;
                g += dt * (vprop(ly::m77::expansion(ts)) * dp / rol -
                           vprop(ly::m77::heat_capacity(ts, 1)) * dt / (2.0 * t0));
            }
            return;
        }
        g = gas_enthalpy(p, t, vprop(ly::m77::kGasPressure), vprop(ly::m77::kGasDensity), t0,
                         vprop(ly::m77::heat_capacity(ts, 2)));
    }
}

void entrop(int32_t imod, FView<double> vprop, double p, double t, double &s, int32_t ndim, int32_t i) {
    const int32_t ts = ly::tensor_size(ndim);
    s = 0.0;
    if (ly::three_fluid(imod)) {
        if (i == 1) return;
        const double t0 = vprop(ly::m6::reference_temperature(ts));
        s = gas_entropy(p, t, vprop(ly::m6::reference_pressure(ts, i)), vprop(ly::m6::density(i)), t0,
                        vprop(ly::m6::heat_capacity(ts, i)));
        if (i == 2) s += vprop(ly::m6::latent_heat(ts)) / t0;
    } else if (ly::liquid_gas(imod)) {
        const double t0 = vprop(ly::m77::reference_temperature(ts));
        if (i == 1) {
            const double x =
                (p - vprop(ly::m77::kLiquidPressure)) * vprop(ly::m77::expansion(ts)) / vprop(ly::m77::kLiquidDensity);
            s = t > 0.0 ? (vprop(ly::m77::heat_capacity(ts, 1)) / t0) * (t - t0) - x : -x;
            return;
        }
        s = gas_entropy(p, t, vprop(ly::m77::kGasPressure), vprop(ly::m77::kGasDensity), t0,
                        vprop(ly::m77::heat_capacity(ts, 2)));
    }
}

void kcns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim) {
    const int32_t imod = kprop(1);
    k = Tensor{};
    if (imod == 1) {
        tensor_from(k, vprop, ly::m1::conductivity(phases_of(kprop)), ndim, 1.0);
    } else if (ly::three_fluid(imod)) {
        tensor_from(k, vprop, ly::m6::conductivity(ly::tensor_size(ndim)), ndim, 1.0);
    } else if (ly::liquid_gas(imod)) {
        // The two-dimensional places: conductivity at 19 to 21, T0 at 15.
        const double t0 = vprop(ly::m77::kConductivityT0);
        tensor_from(k, vprop, ly::m77::kConductivity, ndim, 1.0 / t0);
        if (ndim == 2) {
            // The third value also weighs the diagonal by the liquid fraction.
            double s = 0.0;
            satur(imod, vprop, capillary(imod, p), t, s, ndim, phases_of(kprop));
            const double add = vprop(ly::m77::kPorosity) * s * vprop(ly::m77::kConductivityLast) / t0;
            k(1, 1) += add;
            k(2, 2) += add;
        }
    } else {
        stop_with_text("MODELE INCONNU (KCNS)");
    }
}

void kns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim, int32_t i,
         int32_t j) {
    const int32_t imod = kprop(1);
    const int32_t nph = phases_of(kprop);
    const int32_t ts = ly::tensor_size(ndim);
    k = Tensor{};
    if (imod == 1) {
        tensor_from(k, vprop, ly::m1::permeability(nph, i, j, 0), ndim, 1.0);
    } else if (ly::three_fluid(imod)) {
        if (i == 1 && j == 1) {
            tensor_from(k, vprop, ly::m6::liquid_permeability(ts), ndim, 1.0);
        } else if (i >= 2 && j >= 2) {
            const double gas = p(2) + p(3);
            double c = gas > 0.0 ? p(i) * p(j) / (gas * gas * gas) : 0.0;
            if (i != j) c = -c;
            for (int32_t a = 1; a <= ndim; ++a)
                for (int32_t b = 1; b <= ndim; ++b) {
                    const int32_t q = ly::diagonal_index(a, b, ndim);
                    k(a, b) = vprop(ly::m6::mixture_permeability(ts) + q) + c * vprop(ly::m6::diffusion(ts) + q);
                }
        }
    } else if (ly::liquid_gas(imod)) {
        if (i != j) return;
        double kr = 0.0, mu = 0.0;
        krl(kr, vprop, imod, capillary(imod, p), t, ndim, nph, i, i);
        visd(imod, vprop, t, mu, ndim, nph, i);
        tensor_from(k, vprop, ly::m77::permeability(ts), ndim, kr / mu);
    }
}

void ktns(Tensor &k, FView<double> vprop, FView<int32_t> kprop, FView<double> p, double t, int32_t ndim, int32_t i,
          int32_t j, int32_t kk) {
    const int32_t imod = kprop(1);
    const int32_t ts = ly::tensor_size(ndim);
    k = Tensor{};
    if (ly::three_fluid(imod)) stop_with_text("(KTNS)");
    if (!ly::liquid_gas(imod) || i != j) return;
    double dkr = 0.0;
    dkrl(dkr, vprop, imod, capillary(imod, p), t, ndim, phases_of(kprop), i, i);
    // d pc / d p_k: -1 for the liquid, +1 for the gas.
    const double sigma = kk == 1 ? -1.0 : 1.0;
    // The viscosity parameter itself (the reference one of model 79's liquid).
    tensor_from(k, vprop, ly::m77::permeability(ts), ndim, sigma * dkr / vprop(ly::m77::viscosity(ts, i)));
}

} // namespace voran
