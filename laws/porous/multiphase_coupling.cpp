// Coupling coefficients of the multiphase thermo-poroelastic law of family
// 47 and its incremental update at a point.
//
// The law, with strains and stresses positive in tension, pressures p_i in
// Pa and the absolute temperature T:
//   dsig = 2G deps + (lambda deps_v - a0 dT - sum b_i dp_i) I
//   dm_i = b_i deps_v - 3am_i dT + sum_j N_ij dp_j
//   ds   = C dT + a0 deps_v - sum 3am_i dp_i
// b Biot coefficients, N the Biot-modulus matrix, a0 the latent heat of
// drained deformation, 3am the latent heats of pressure, C the volumetric
// heat (thermal values divided by T0).  The unsaturated models build them
// from the saturation curve S(pc); s_i = d pc / d p_i.
#include "laws/porous/multiphase.hpp"

#include "kernel/stop.hpp"
#include "laws/porous/porous_media.hpp"

#include <algorithm>
#include <array>

namespace voran {

namespace {

namespace ly = multiphase_layout;

// Per kelvin, since thermal_shift multiplies it by a temperature difference. chldns uses the same
// constant for model 78, so a change here moves a0, 3am and C together.
constexpr double kThermal = 0.0032;
// Floor in Pa for the pressures mobins and mobtns divide by in models 6 and 76; a vapour or air
// pressure of zero would otherwise make the storage term infinite.
constexpr double kLowestPressure = 1e-6;

// For models 6 and 76 the gas pressure is the sum of the vapour and air partial pressures, so both
// raise pc equally and the liquid lowers it.
double capillary(int32_t imod, FView<double> p) {
    if (ly::three_fluid(imod)) return p(2) + p(3) - p(1);
    return p(2) - p(1);
}

double volumetric(const Tensor &eps) { return eps(1, 1) + eps(2, 2) + eps(3, 3); }

// The zero defaults matter because the saturation routines leave their result untouched for a
// model they do not know.
struct State {
    double s = 0.0, ds = 0.0, d2s = 0.0, pc = 0.0;
};

// Evaluates S, dS/dpc and d2S/dpc2 at one and the same pc, so the coefficients and their pressure
// derivatives stay consistent.
State curve_at(int32_t imod, FView<double> vprop, FView<double> p, double t, int32_t ndim, int32_t nph) {
    State st;
    st.pc = capillary(imod, p);
    satur(imod, vprop, st.pc, t, st.s, ndim, nph);
    dsatur(imod, vprop, st.pc, t, st.ds, ndim, nph);
    d2satu(imod, vprop, st.pc, t, st.d2s, ndim, nph);
    return st;
}

// Current porosity of the storage terms.
double porosity(int32_t imod, FView<double> vprop, const Tensor &eps, int32_t nph) {
    // The trace of eps is added to the stored porosity, so eps must be the total strain from the
    // initial state, not an increment. With 0.20 stored and a trace of 0.001 the result is 0.201.
    if (ly::three_fluid(imod))
        return vprop(ly::m6::porosity_liquid(nph)) + vprop(ly::m6::porosity_gas(nph)) + volumetric(eps);
    return vprop(ly::m77::kPorosity) + volumetric(eps);
}

// Pressure of the gas storage term of phase j of models 6 and 76.
double storage_pressure(int32_t imod, FView<double> vprop, FView<double> p, int32_t j, int32_t ndim) {
    // Model 6 divides by the fixed reference pressure and model 76 by the current one. That is why
    // mobtns differentiates this divisor for model 76 alone.
    const double w = imod == 6 ? vprop(ly::m6::reference_pressure(ly::tensor_size(ndim), j)) : p(j);
    return std::max(w, kLowestPressure);
}

// s_i = d pc / d p_i of the three-fluid models: -1 for the liquid.
double sign_of(int32_t i) { return i == 1 ? -1.0 : 1.0; }

void clear(FView<double> a, int32_t n) {
    for (int32_t k = 1; k <= n; ++k) a(k) = 0.0;
}

// pc dpb/dT / pb of models 78 and 79: the temperature shift of the curve.
double thermal_shift(FView<double> vprop, double pc, double t, int32_t ts) {
    // With pc = 1e5 Pa and t 10 K above the reference, this gives 320 / 0.968, about 330.6 Pa/K.
    // The divisor reaches zero 312.5 K above the reference, so t must stay below that.
    return kThermal * pc / (1.0 - kThermal * (t - vprop(ly::m77::reference_temperature(ts))));
}

} // namespace

// The strain is not read, which lets mpens1 call this before the plane-stress eps_zz is known.
void cobins(int32_t imod, FView<double> vprop, const Tensor &, FView<double> p, double t, FView<double> b,
            int32_t ndim, int32_t nph) {
    if (imod == 1) {
        for (int32_t i = 1; i <= nph; ++i) b(i) = vprop(ly::m1::biot(nph, i));
        return;
    }
    if (!ly::known_model(imod)) stop_with_text("MODELE INCONNU (COBINS)");
    const State st = curve_at(imod, vprop, p, t, ndim, nph);
    b(1) = st.s;
    // In models 6 and 76 vapour and air both get 1 - S, so their partial pressures act on the
    // stress through their sum, the gas pressure.
    for (int32_t i = 2; i <= nph; ++i) b(i) = 1.0 - st.s;
}

void cobtns(int32_t imod, FView<double> vprop, const Tensor &, FView<double> p, double t, FView<double> db,
            int32_t ndim, int32_t nph, int32_t k) {
    // Clearing comes before the early return: model 1 has constant coefficients, so its
    // derivatives are zero, and an unknown model also gets zeros here where cobins stops.
    clear(db, nph);
    if (imod == 1 || !ly::known_model(imod)) return;
    const State st = curve_at(imod, vprop, p, t, ndim, nph);
    // Chain rule factor d pc / d p_k. A rise in liquid pressure lowers pc, so it changes S in the
    // opposite sense to a rise in gas pressure.
    const double sigma = k == 1 ? -1.0 : 1.0;
    db(1) = sigma * st.ds;
    for (int32_t i = 2; i <= nph; ++i) db(i) = -sigma * st.ds;
}

void mobins(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> n,
            int32_t ndim, int32_t nph) {
    clear(n, nph * nph);
    // Columns are packed with stride nph, not 3: for two phases entry (1, 2) is n(3). calcog reads
    // the matrix with the same stride.
    auto at = [&](int32_t i, int32_t j) -> double & { return n(i + nph * (j - 1)); };
    if (imod == 1) {
        for (int32_t i = 1; i <= nph; ++i)
            for (int32_t j = 1; j <= nph; ++j) at(i, j) = vprop(ly::m1::biot_modulus(nph, i, j));
        return;
    }
    if (!ly::known_model(imod)) return;
    const State st = curve_at(imod, vprop, p, t, ndim, nph);
    const double phi = porosity(imod, vprop, eps, nph);
    // Where S falls as pc rises, c is negative, so the diagonal terms -c are positive. With phi =
    // 0.2 and dS/dpc = -1e-6, N(1, 1) = 2e-7 and N(1, 2) = -2e-7.
    const double c = phi * st.ds;
    if (ly::three_fluid(imod)) {
        for (int32_t i = 1; i <= nph; ++i)
            for (int32_t j = 1; j <= nph; ++j) at(i, j) = -c * sign_of(i) * sign_of(j);
        // Vapour and air each add the compressibility of the gas in the pore space left by the
        // liquid. This goes on the diagonal only, after the loop above has assigned it.
        for (int32_t j = 2; j <= 3; ++j) at(j, j) += (1.0 - st.s) * phi / storage_pressure(imod, vprop, p, j, ndim);
        return;
    }
    at(1, 1) = -c;
    at(1, 2) = c;
    at(2, 1) = c;
    // The first term is the ideal gas storage, dropped at a non-positive gas pressure to avoid the
    // division. With phi = 0.2, S = 0.6, p(2) = 1e5 and dS/dpc = -1e-6 the sum is 8e-7 + 2e-7 =
    // 1e-6.
    at(2, 2) = p(2) > 0.0 ? phi * (1.0 - st.s) / p(2) - c : -c;
}

void mobtns(int32_t imod, FView<double> vprop, const Tensor &eps, FView<double> p, double t, FView<double> dn,
            int32_t ndim, int32_t nph, int32_t k) {
    clear(dn, nph * nph);
    if (imod == 1 || !ly::known_model(imod)) return;
    auto at = [&](int32_t i, int32_t j) -> double & { return dn(i + nph * (j - 1)); };
    const State st = curve_at(imod, vprop, p, t, ndim, nph);
    const double phi = porosity(imod, vprop, eps, nph);
    const double sigma = k == 1 ? -1.0 : 1.0;
    // Differentiates the capillary part of mobins in p_k with phi held fixed, because the strain
    // does not depend on the pressure here.
    const double u = phi * st.d2s * sigma;
    if (ly::three_fluid(imod)) {
        for (int32_t i = 1; i <= nph; ++i)
            for (int32_t j = 1; j <= nph; ++j) at(i, j) = -u * sign_of(i) * sign_of(j);
        for (int32_t j = 2; j <= 3; ++j) {
            const double w = storage_pressure(imod, vprop, p, j, ndim);
            at(j, j) -= phi * st.ds * sigma / w;
            // The 1/w factor varies only for model 76, and only with the phase's own pressure,
            // hence the test j == k.
            if (imod == 76 && j == k) at(j, j) -= (1.0 - st.s) * phi / (w * w);
        }
        return;
    }
    at(1, 1) = -u;
    at(1, 2) = u;
    at(2, 1) = u;
    at(2, 2) = -u;
    // Same condition as in mobins, so the derivative drops the gas storage exactly where the
    // coefficient does.
    if (p(2) > 0.0) {
        at(2, 2) -= phi * st.ds * sigma / p(2);
        if (k == 2) at(2, 2) -= phi * (1.0 - st.s) / (p(2) * p(2));
    }
}

void chldns(int32_t imod, FView<double> vprop, const Tensor &, FView<double> p, double t, double &a0, int32_t ndim,
            int32_t nph) {
    const int32_t ts = ly::tensor_size(ndim);
    if (imod == 1) {
        a0 = vprop(ly::m1::latent_deformation(nph));
    } else if (ly::three_fluid(imod)) {
        a0 = vprop(ly::m6::latent_deformation(ts));
    } else if (imod == 77 || imod == 79) {
        a0 = 0.0;
    } else if (imod == 78) {
        // sompc integrates the curve for model 78 alone and stops for the others, so this branch
        // must not be widened to model 79.
        double integral = 0.0;
        sompc(imod, vprop, capillary(imod, p), t, integral, ndim);
        a0 = -kThermal * vprop(ly::m77::curve(ts, 2)) * integral;
    } else {
        stop_with_text("MODELE INCONNU (CHLDNS)");
    }
}

void chlpns(int32_t imod, FView<double> vprop, const Tensor &, FView<double> p, double t, FView<double> am3,
            int32_t ndim, int32_t nph) {
    const int32_t ts = ly::tensor_size(ndim);
    if (imod == 1) {
        for (int32_t i = 1; i <= nph; ++i) am3(i) = vprop(ly::m1::latent_pressure(nph, i));
    } else if (ly::three_fluid(imod)) {
        for (int32_t i = 1; i <= nph; ++i) am3(i) = vprop(ly::m6::latent_pressure(ts, i));
    } else if (imod == 77) {
        am3(1) = 0.0;
        am3(2) = 0.0;
    } else if (imod == 78 || imod == 79) {
        const State st = curve_at(imod, vprop, p, t, ndim, nph);
        const double por = vprop(ly::m77::kPorosity);
        // Saturation change caused by the temperature shift of the curve. It enters the two phases
        // with opposite signs and cancels in am3(1) + am3(2), leaving the liquid expansion and the
        // 1/T expansion of the gas.
        const double m = por * st.ds * thermal_shift(vprop, st.pc, t, ts);
        am3(1) = por * st.s * vprop(ly::m77::expansion(ts)) - m;
        am3(2) = t > 0.0 ? (1.0 - st.s) * por / t + m : m;
    } else {
        stop_with_text("MODELE INCONNU (CHLPNS)");
    }
}

void chvns(int32_t imod, FView<double> vprop, const Tensor &, FView<double> p, double t, double &c, int32_t ndim,
           int32_t nph) {
    const int32_t ts = ly::tensor_size(ndim);
    if (imod == 1) {
        c = vprop(ly::m1::heat(nph));
    } else if (ly::three_fluid(imod)) {
        stop_with_text("(CHVNS)");
    } else if (imod == 77) {
        c = vprop(ly::m77::drained_heat(ts)) / vprop(ly::m77::reference_temperature(ts));
    } else if (imod == 78 || imod == 79) {
        const State st = curve_at(imod, vprop, p, t, ndim, nph);
        const double por = vprop(ly::m77::kPorosity);
        double rho_l = 0.0, rho_g = 0.0;
        masvol(imod, vprop, p(1), t, rho_l, ndim, 1);
        masvol(imod, vprop, p(2), t, rho_g, ndim, 2);
        const double shift = thermal_shift(vprop, st.pc, t, ts);
        // Skeleton heat plus the heat of each fluid weighted by its share of the pores, all
        // divided by T0. The last term comes from the shift of the curve and raises C where dS/dpc
        // is negative. The porosity is the stored one, without the strain.
        c = (vprop(ly::m77::drained_heat(ts)) +
             por * (st.s * rho_l * vprop(ly::m77::heat_capacity(ts, 1)) +
                    (1.0 - st.s) * rho_g * vprop(ly::m77::heat_capacity(ts, 2)))) /
                vprop(ly::m77::reference_temperature(ts)) -
            por * st.ds * shift * shift;
    } else {
        stop_with_text("MODELE INCONNU (CHVNS)");
    }
}

void chmans(int32_t imod, FView<double> vprop, double, double, double &value, int32_t ndim, int32_t i) {
    if (!ly::liquid_gas(imod)) stop_with_text("MODELE INCONNU (CHMANS)");
    value = vprop(ly::m77::heat_capacity(ly::tensor_size(ndim), i));
}

void dilans(int32_t imod, FView<double> vprop, double, double, double &value, int32_t ndim, int32_t i) {
    if (ly::three_fluid(imod)) stop_with_text("(DILANS)");
    // Only the liquid of models 77 to 79 has an expansion parameter; their gas and model 1 return
    // 0.
    value = ly::liquid_gas(imod) && i == 1 ? vprop(ly::m77::expansion(ly::tensor_size(ndim))) : 0.0;
}

void incons(int32_t imod, FView<double> vprop, double p, double, double &value, int32_t, int32_t i) {
    if (ly::three_fluid(imod)) stop_with_text("(INCONS)");
    // Zero stays the answer for model 1 and for a gas at non-positive pressure; otherwise an ideal
    // gas gives 1/p, for example 1e-5 per Pa at 1e5 Pa.
    value = 0.0;
    if (!ly::liquid_gas(imod)) return;
    if (i == 1)
        value = vprop(ly::m77::kCompressibility);
    else if (p > 0.0)
        value = 1.0 / p;
}

void mpens1(const Tensor &sig0, FView<double> p0, double ts, Tensor &sig, FView<double> p, double t,
            const Tensor &eps0, FView<double> m0, double s0, const Tensor &eps, FView<double> m, double &s,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nph, int32_t code,
            double *zz_strain) {
    // The outputs keep whatever the caller had in them.
    if (code == 4) return;
    const int32_t imod = kprop(1);
    Tensor deps, dsig;
    for (int32_t k = 1; k <= 9; ++k) deps(k) = eps(k) - eps0(k);
    // These fixed sizes set the limit of three phases; a larger nph would write past the arrays.
    std::array<double, 3> dp{}, dm{}, b{}, am3{};
    std::array<double, 9> n{};
    for (int32_t i = 1; i <= nph; ++i) dp[static_cast<std::size_t>(i - 1)] = p(i) - p0(i);
    const double dt = t - ts;
    const double e = vprop(ly::kYoung), nu = vprop(ly::kPoisson);
    FView<double> nv(n.data(), 9), bv(b.data(), 3), am3v(am3.data(), 3), dpv(dp.data(), 3), dmv(dm.data(), 3);
    double c = 0.0, a0 = 0.0, ds = 0.0;
    // These four ignore the strain, so eps may still lack its plane-stress eps_zz. mobins does
    // read it and has to wait until `end` is complete.
    cobins(imod, vprop, eps, p, t, bv, ndim, nph);
    chvns(imod, vprop, eps, p, t, c, ndim, nph);
    chldns(imod, vprop, eps, p, t, a0, ndim, nph);
    chlpns(imod, vprop, eps, p, t, am3v, ndim, nph);
    // Plane stress: the change of eps_zz keeps sigma_zz at 0 with the end
    // coefficients, and enters the fluid contents and the entropy; the end
    // porosity takes in the whole eps_zz, the start's (measured from the
    // initial state step by step, which initial stresses do not enter) and
    // its change.
    Tensor end = eps;
    if (ndim == 2 && kprop(2) == 3) {
        const double two_mu = e / (1.0 + nu), zz = two_mu * (1.0 - nu) / (1.0 - 2.0 * nu);
        // zz is lambda + 2G, so zz - two_mu is lambda, and q / zz solves dsig_zz = 0. With E =
        // 1e9, nu = 0.25 and in-plane strains of 1e-4 alone, q = -8e4 and deps_zz = -6.67e-5.
        double q = a0 * dt - (zz - two_mu) * (deps(1, 1) + deps(2, 2));
        for (std::size_t i = 0; i < static_cast<std::size_t>(nph); ++i) q += b[i] * dp[i];
        deps(3, 3) = q / zz;
        end(3, 3) = eps0(3, 3) + deps(3, 3);
        if (zz_strain != nullptr) *zz_strain = end(3, 3);
    }
    mobins(imod, vprop, end, p, t, nv, ndim, nph);
    calcog(dsig, dpv, dt, deps, dmv, ds, e, nu, nv, bv, c, a0, am3v, nph);
    // deps(3, 3) already cancels this component up to rounding; setting it to zero stops the
    // residue from building up over the steps.
    if (ndim == 2 && kprop(2) == 3) dsig(3, 3) = 0.0;
    for (int32_t k = 1; k <= 9; ++k) sig(k) = sig0(k) + dsig(k);
    for (int32_t i = 1; i <= nph; ++i) m(i) = m0(i) + dmv(i);
    s = s0 + ds;
}

void calcog(Tensor &dsig, FView<double> dp, double dt, const Tensor &deps, FView<double> dm, double &ds, double e,
            double nu, FView<double> n, FView<double> b, double c, double a0, FView<double> am3, int32_t nph) {
    // This is 2G, applied to each entry of deps, so shear strains must be tensor components and
    // not doubled engineering ones. nu must stay below 0.5, where lambda becomes infinite.
    const double g2 = e / (1.0 + nu);
    const double lambda = g2 * nu / (1.0 - 2.0 * nu);
    const double ev = volumetric(deps);
    // Isotropic part of the stress, added to the three normal components only after the loop over
    // k has assigned them.
    double q = lambda * ev - a0 * dt;
    for (int32_t i = 1; i <= nph; ++i) q -= b(i) * dp(i);
    for (int32_t k = 1; k <= 9; ++k) dsig(k) = g2 * deps(k);
    for (int32_t a = 1; a <= 3; ++a) dsig(a, a) += q;
    for (int32_t i = 1; i <= nph; ++i) {
        // The coefficients are held constant over the step: each increment is multiplied once by
        // the value passed in, which mpens1 takes at the end state.
        double v = b(i) * ev - am3(i) * dt;
        for (int32_t j = 1; j <= nph; ++j) v += n(i + nph * (j - 1)) * dp(j);
        dm(i) = v;
    }
    ds = c * dt + a0 * ev;
    // The same am3 couples temperature to the contents and pressure to the entropy, just as b and
    // a0 each serve two of the equations, which keeps the law symmetric.
    for (int32_t i = 1; i <= nph; ++i) ds -= am3(i) * dp(i);
}

} // namespace voran
