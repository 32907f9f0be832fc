// Coefficients of the linearised thermo-poroelastic law at one integration
// point of families 45 (d = 2) and 46 (d = 3): drained moduli and the
// elasticity tensor, Biot coefficient and modulus, thermal couplings,
// volumetric heat, conductivity, fluid density and absolute temperature.
//
// Tensors are 3 x 3 by columns (xx, yx, zx, xy, yy, zy, xz, yz, zz),
// fourth-order tensors the 9 x 9 matrix over tensor positions.  Stresses
// are positive in tension; the effective mean pressure is
// p' = -tr(sig)/3 - b p.  Temperatures are in degrees Celsius, the thermal
// words of the layout are stored divided by the absolute reference
// temperature.  Nothing is kept between calls.
#include "laws/porous/porous_media.hpp"

#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

namespace {

int32_t tensor_size(int32_t d) { return d * (d + 1) / 2; }

int32_t model_count(int32_t imod, int32_t d) { return d == 2 ? kel45(imod) : kel46(imod); }

// Models whose common part follows the layout of model 1.
bool isotropic_plastic(int32_t imod) { return imod == 1 || (imod >= 10 && imod <= 75); }

double effective_pressure(FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
                          const Tensor &sig, int32_t d) {
    double b = 0.0;
    cobinl(b, vprop, kprop, eps, p, theta, d);
    return -(sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3.0 - b * p;
}

// K/2G of the Poisson ratio nu.
double bulk_over_2g(double nu) { return nu / (1.0 - 2.0 * nu) + 1.0 / 3.0; }

// Poisson ratio of x = K/2G - 1/3.
double poisson_of(double x) { return x / (2.0 * x + 1.0); }

// Symmetric d x d block of the layout from position first, in the diagonal
// order, into the 3 x 3 tensor t (rest left as it is).
void symmetric_block(Tensor &t, FView<double> vprop, int32_t first, int32_t d) {
    for (int32_t i = 1; i <= d; ++i)
        for (int32_t j = i; j <= d; ++j) {
            const int32_t f = j - i;
            const double v = vprop(first - 1 + f * (2 * d + 1 - f) / 2 + i);
            t(i, j) = v;
            t(j, i) = v;
        }
}

} // namespace

int32_t porous_nl_type(FView<int32_t> kprop, int32_t d) { return d == 2 ? kprop(3) : kprop(2); }

int32_t porous_nl_base(FView<int32_t> kprop, int32_t d) {
    const int32_t imod = kprop(1);
    const int32_t n = model_count(imod, d);
    // The family-45 reader stores the normal of model 20 over its angle and
    // moves beta and the type's reals two words on.
    return d == 2 && imod == 20 ? n + 2 : n;
}

void cobinl(double &b, FView<double> vprop, FView<int32_t> kprop, const Tensor &, double p, double, int32_t d) {
    const int32_t imod = kprop(1);
    if (isotropic_plastic(imod)) {
        b = vprop(tensor_size(d) + 7);
    } else if (imod == 77) {
        const double p0g = vprop(17);
        double s = 0.0;
        if (p0g >= 0.0) {
            satur1(s, vprop, imod, p0g - p);
            b = s;
        } else {
            satur1(s, vprop, imod, p0g + p);
            b = 1.0 - s;
        }
    } else {
        b = 0.0;
    }
}

// sigma_xx + sigma_yy = 2 mu (eps_xx + eps_yy) - 4 mu eps_zz once sigma_zz
// = lambda tr(eps) + 2 mu eps_zz - b p - a0 theta is 0.
double plane_stress_strain_zz(const Tensor &eps, const Tensor &sig, double two_mu) {
    if (!(two_mu > 0.0)) return 0.0;
    return 0.5 * (eps(1, 1) + eps(2, 2)) - (sig(1, 1) + sig(2, 2)) / (2.0 * two_mu);
}

void mobinl(double &inverse_m, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            int32_t d) {
    const int32_t imod = kprop(1);
    if (isotropic_plastic(imod)) {
        inverse_m = vprop(6);
    } else if (imod == 77) {
        const double porosity = vprop(5) + eps(1, 1) + eps(2, 2) + eps(3, 3);
        const double p0g = vprop(17);
        double sat = 0.0, slope = 0.0;
        if (p0g >= 0.0) {
            dsatu1(slope, vprop, imod, p0g - p);
            inverse_m = -porosity * slope;
        } else {
            // p is the gas pressure: the gas term (1 - S)/p is taken as 0 at
            // a pressure that is not positive (0/0 with S = 1 at p = 0).
            const double s = p0g + p;
            satur1(sat, vprop, imod, s);
            dsatu1(slope, vprop, imod, s);
            const double gas = p > 0.0 ? (1.0 - sat) / p : 0.0;
            inverse_m = porosity * (gas - slope);
        }
    } else {
        inverse_m = 0.0;
    }
    if (porous_nl_type(kprop, d) == 22) inverse_m /= 1.0 + vprop(porous_nl_base(kprop, d) + 3) * theta;
}

void eladnl(double &e, double &nu, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p,
            double theta, const Tensor &sig, int32_t d) {
    const int32_t imod = kprop(1);
    if (imod == 1 || imod > 9) {
        e = vprop(2);
        nu = vprop(3);
    } else {
        e = 0.0;
        nu = 0.0;
    }
    const int32_t imnl = porous_nl_type(kprop, d);
    const int32_t n = porous_nl_base(kprop, d);
    switch (imnl) {
    case 21: {
        // Bulk modulus proportional to p', shear modulus as read.
        const double pe = effective_pressure(vprop, kprop, eps, p, theta, sig, d);
        if (pe <= 0.0) stop_with_text("PRESSION EFFECTIVE NEGATIVE (ELADNL)");
        const double x = std::abs(pe / vprop(n + 1)) * bulk_over_2g(nu) - 1.0 / 3.0;
        const double g2 = e / (1.0 + nu);
        e = g2 * (1.0 + nu);
        nu = poisson_of(x);
        break;
    }
    case 25: {
        // Moduli as powers of p' above the threshold p_lim.
        const double pref = vprop(n + 1), plim = vprop(n + 2), nk = vprop(n + 3), ng = vprop(n + 4);
        if (nk <= 0.0 && ng <= 0.0) break;
        const double pe = effective_pressure(vprop, kprop, eps, p, theta, sig, d);
        double g2 = e / (1.0 + nu);
        const double kg = bulk_over_2g(nu);
        double x = 0.0;
        if (pe <= plim) {
            g2 *= plim / pref;
            x = kg - 1.0 / 3.0;
        } else {
            const double r = std::abs(pe / pref);
            x = kg * std::pow(r, nk) / std::pow(r, ng) - 1.0 / 3.0;
            g2 *= std::pow(r, ng);
        }
        e = g2 * (1.0 + nu);
        nu = poisson_of(x);
        break;
    }
    case 22: {
        // Moduli linear in the temperature.
        const double ck = vprop(n + 1), cg = vprop(n + 2);
        const double x = bulk_over_2g(nu) * (1.0 + ck * theta) - 1.0 / 3.0;
        e *= 1.0 + cg * theta;
        nu = poisson_of(x);
        break;
    }
    default: break;
    }
}

void ciso(double e, double nu, Mat9 &c) {
    const double lame = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    const double g = e / (2.0 * (1.0 + nu));
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t l = 1; l <= 3; ++l) {
                    const double v = (i == j && k == l ? lame : 0.0) + (i == k && j == l ? g : 0.0) +
                                     (i == l && j == k ? g : 0.0);
                    c(i + 3 * (j - 1), k + 3 * (l - 1)) = v;
                }
}

void cijkl(Mat9 &c, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
           const Tensor &sig, int32_t d) {
    c = Mat9{};
    const int32_t imod = kprop(1);
    if (imod != 1 && imod <= 9) stop_with_text("CIJKL");
    double e = 0.0, nu = 0.0;
    eladnl(e, nu, vprop, kprop, eps, p, theta, sig, d);
    ciso(e, nu, c);
}

void ctijkl(Mat9 &c, const Tensor &nf, const Tensor &ng, double h, FView<double> vprop, FView<int32_t> kprop,
            const Tensor &eps, double p, double theta, const Tensor &sig, int32_t d) {
    const int32_t imod = kprop(1);
    if (imod != 1 && (imod < 10 || imod > 75)) stop_with_text("CTIJKL");
    cijkl(c, vprop, kprop, eps, p, theta, sig, d);
    if (imod == 1) return;
    std::array<double, 9> u{}, v{};
    double den = h;
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b) {
            u[static_cast<std::size_t>(a - 1)] += c(a, b) * ng(b);
            v[static_cast<std::size_t>(b - 1)] += nf(a) * c(a, b);
        }
    for (int32_t a = 1; a <= 9; ++a) den += v[static_cast<std::size_t>(a - 1)] * ng(a);
    if (den == 0.0) return;
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b)
            c(a, b) -= u[static_cast<std::size_t>(a - 1)] * v[static_cast<std::size_t>(b - 1)] / den;
}

void chldnl(double &a0, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
            const Tensor &sig, int32_t d) {
    const int32_t imod = kprop(1);
    a0 = isotropic_plastic(imod) || imod == 77 ? vprop(2 * tensor_size(d) + 9) : 0.0;
    if (porous_nl_type(kprop, d) != 21) return;
    const double pe = effective_pressure(vprop, kprop, eps, p, theta, sig, d);
    if (pe <= 0.0) stop_with_text("PRESSION EFFECTIVE NEGATIVE (CHLDNL)");
    a0 *= std::abs(pe / vprop(porous_nl_base(kprop, d) + 1));
}

void chlpnl(double &am3, FView<double> vprop, FView<int32_t> kprop, const Tensor &, double, double theta,
            int32_t d) {
    const int32_t imod = kprop(1);
    am3 = isotropic_plastic(imod) || imod == 77 ? vprop(2 * tensor_size(d) + 10) : 0.0;
    const int32_t imnl = porous_nl_type(kprop, d);
    if (imnl != 23 && imnl != 24) return;
    // Fluid dilatation linear in the temperature: constant + B (T - T_ref).
    const int32_t n = porous_nl_base(kprop, d);
    const double tref = vprop(n + 1), ti = vprop(n + 2), coef = vprop(n + 3);
    am3 += 3.0 * vprop(5) * coef * (theta + ti - tref);
}

void chvnl(double &c, FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
           const Tensor &sig, FView<double> hardening, int32_t d) {
    const int32_t imod = kprop(1);
    const int32_t e = tensor_size(d);
    if (!isotropic_plastic(imod) && imod != 77) {
        c = 0.0;
        return;
    }
    c = vprop(e + 8);
    if (imod == 43) {
        // Latent heat of the thermal hardening pc(T) = Pco exp(-V Ap T).
        const double pco = vprop(2 * e + 12), v = vprop(2 * e + 13), ap = vprop(2 * e + 14);
        c -= ap * ap * v * (hardening(1) - pco);
    }
    if (porous_nl_type(kprop, d) != 21) return;
    const double pe = effective_pressure(vprop, kprop, eps, p, theta, sig, d);
    if (pe <= 0.0) stop_with_text("PRESSION EFFECTIVE NEGATIVE (CHVNL)");
    const double a0 = vprop(2 * e + 9);
    const double k3 = vprop(2) / (1.0 - 2.0 * vprop(3));
    c += (std::abs(pe / vprop(porous_nl_base(kprop, d) + 1)) - 1.0) * a0 * a0 / k3;
}

void ktnl(Tensor &k, FView<double> vprop, FView<int32_t> kprop, const Tensor &, double, double theta, int32_t d) {
    k = Tensor{};
    const int32_t imod = kprop(1);
    if (imod <= 0) return;
    const int32_t first = imod == 2 ? (d == 2 ? 17 : 21) : tensor_size(d) + 9;
    symmetric_block(k, vprop, first, d);
    if (porous_nl_type(kprop, d) != 9) return;
    // Conductivity linear in the temperature.  In two dimensions there is no
    // conduction across the plane: k_zz stays 0 and is not checked.
    const int32_t n = porous_nl_base(kprop, d);
    const double delta = (theta - vprop(n + 1)) * vprop(n + 2);
    for (int32_t i = 1; i <= d; ++i) {
        k(i, i) += delta;
        if (k(i, i) < 0.0) stop_with_text("CONDUCTIVITE < 0 (KTNL)");
    }
}

void masvo1(FView<int32_t> kprop, FView<double> vprop, double &rho, int32_t d) {
    const int32_t imod = kprop(1);
    // Every model with the common layout holds the fluid density at 4: the
    // plastic models need it for the weight of the fluid in their flow.
    if (imod == 1 || imod >= 10)
        rho = vprop(4);
    else if (imod == 2)
        rho = vprop(d == 2 ? 8 : 9);
    else
        rho = 0.0;
}

void tabs(double &t, FView<int32_t> kprop, double temperature) {
    t = temperature;
    if (kprop(1) == 43 && (temperature < 0.0 || std::abs(temperature) < 200.0)) t = temperature + 273.15;
    if (t <= 0.0) stop_with_text("TEMPERATURE NEGATIVE (TABS)");
}

void cortho(double a, double b, const std::array<double, 3> &direction, Mat9 &c) {
    const double len = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    std::array<double, 3> nn{direction[0] / len, direction[1] / len, direction[2] / len};
    // The axis least aligned with the normal gives the first tangent.
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i)
        if (std::abs(nn[i]) < std::abs(nn[axis])) axis = i;
    std::array<double, 3> u{};
    u[axis] = 1.0;
    auto cross = [](const std::array<double, 3> &x, const std::array<double, 3> &y) {
        return std::array<double, 3>{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    };
    std::array<double, 3> t1 = cross(nn, u);
    const double l1 = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1] + t1[2] * t1[2]);
    for (double &x : t1) x /= l1;
    const std::array<double, 3> t2 = cross(nn, t1);
    auto w = [&](const std::array<double, 3> &t, int32_t i, int32_t j) {
        const auto ui = static_cast<std::size_t>(i - 1), uj = static_cast<std::size_t>(j - 1);
        return nn[ui] * t[uj] + t[ui] * nn[uj];
    };
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k)
                for (int32_t l = 1; l <= 3; ++l) {
                    const auto n = [&](int32_t m) { return nn[static_cast<std::size_t>(m - 1)]; };
                    c(i + 3 * (j - 1), k + 3 * (l - 1)) =
                        a * n(i) * n(j) * n(k) * n(l) + b * (w(t1, i, j) * w(t1, k, l) + w(t2, i, j) * w(t2, k, l));
                }
}

} // namespace voran
