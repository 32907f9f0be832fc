// The concrete-in-fire law (component orders and units: fire_concrete.hpp).
#include "laws/concrete/fire_concrete.hpp"

#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran::fire {

namespace {

constexpr int32_t kBreaks = 13;
constexpr double kTemp[kBreaks] = {20, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200};
// The strength factors beyond the two leading ones are single-precision
// constants.
constexpr double kCalcareous[kBreaks] = {1.0,         1.0,         double(0.97f), double(0.91f), double(0.85f),
                                         double(0.74f), double(0.60f), double(0.43f), double(0.27f), double(0.15f),
                                         double(0.06f), double(0.02f), double(0.001f)};
constexpr double kSiliceous[kBreaks] = {1.0,         1.0,         double(0.95f), double(0.85f), double(0.75f),
                                        double(0.60f), double(0.45f), double(0.30f), double(0.15f), double(0.08f),
                                        double(0.04f), double(0.01f), double(0.001f)};
constexpr double kEpsc[kBreaks] = {0.0025, 0.004, 0.0055, 0.007, 0.01,  0.015, 0.025,
                                   0.025,  0.025, 0.025,  0.025, 0.025, 0.025};
constexpr double kEpsu[kBreaks] = {0.02,  0.0225, 0.025, 0.0275, 0.03,   0.0325, 0.035,
                                   0.0375, 0.04,  0.0425, 0.045, 0.0475, 0.05};

template <std::size_t N> FView<double> view(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// Linear interpolation on the segment T_k < t <= T_(k+1); the end values
// outside the table.
double table(const double (&v)[kBreaks], double t) {
    if (t <= kTemp[0]) return v[0];
    if (t > kTemp[kBreaks - 1]) return v[kBreaks - 1];
    int32_t k = 0;
    while (!(kTemp[k] < t && t <= kTemp[k + 1])) ++k;
    return v[k] + (v[k + 1] - v[k]) * (t - kTemp[k]) / (kTemp[k + 1] - kTemp[k]);
}

// Modulus of law `law` at volumetric mechanical strain ev.
double modulus(int32_t law, double ev, FView<double> vprop, double t) {
    if (law == 6) return young(ev, vprop(2) * xphi(t), epsc(t), epsu(t), vprop);
    if (law == 1 || law == 7) return vprop(2);
    return 0.0;
}

// Isotropic matrix for tensor strains, E and nu: 2G + lambda on the normal
// diagonal, lambda between normal components, 2G on the shear diagonal.
void isotropic(double d[6][6], double e, double nu) {
    const double g2 = e / (1.0 + nu), lambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) d[i][j] = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) d[i][j] = lambda;
        d[i][i] = g2 + lambda;
        d[i + 3][i + 3] = g2;
    }
}

// Rows and columns `idx` of the 6 x 6 tangent dt into the m x m matrix d
// for engineering shear strains: the entries of a shear column (flag in
// `shear`) halved, so that the shear diagonal is G.  The shear rows keep
// their normal-strain entries: d sigma_xy / d eps_xx is c s1_xy whatever
// measure the shear strain takes, and halving them too would leave a
// tangent that is not the derivative of the stresses returned.
template <int32_t M>
void reduce(FView<double> d, FView<double> dt, const int32_t (&idx)[M], const bool (&shear)[M]) {
    for (int32_t j = 0; j < M; ++j)
        for (int32_t i = 0; i < M; ++i) {
            const double f = shear[j] ? 0.5 : 1.0;
            d(i + 1, j + 1, M) = f * dt(idx[i], idx[j], 6);
        }
}

} // namespace

double xphi(double t) { return table(bfeu.icasil == 1 ? kCalcareous : kSiliceous, t); }
double epsc(double t) { return table(kEpsc, t); }
double epsu(double t) { return table(kEpsu, t); }

double young(double ev, double fct, double ec, double eu, FView<double> vprop) {
    const double nu = vprop(3), a = (1.0 - 2.0 * nu) * ec, b = (1.0 - 2.0 * nu) * eu, x = std::fabs(ev);
    const auto rising = [&] { return 3.0 * fct / (ec * (2.0 + std::pow(x / a, 3))); };
    const auto falling = [&] { return (b / x - 1.0) * fct / (eu - ec); };
    if (x <= 0.999 * a) return rising();
    if (x > 0.999 * b) return 0.001; // residual modulus, in the units of the data
    if (x > 1.001 * a) return falling();
    return 0.5 * (rising() + falling());
}

double deriv(double ev, double fct, double ec, double eu, FView<double> vprop) {
    const double nu = vprop(3), a = (1.0 - 2.0 * nu) * ec, b = (1.0 - 2.0 * nu) * eu, x = std::fabs(ev);
    const double s = ev < 0.0 ? 1.0 : -1.0, a3 = a * a * a;
    const auto rising = [&] {
        const double q = 2.0 * a3 + x * x * x;
        return s * 9.0 * fct * a3 * ev * ev / (ec * q * q);
    };
    const auto falling = [&] { return s * fct * b / ((eu - ec) * ev * ev); };
    if (x <= 0.999 * a) return rising();
    if (x > 0.999 * b) return 0.0;
    if (x > 1.001 * a) return falling();
    return 0.5 * (rising() + falling());
}

void elastic(FView<double> dt, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t n,
             int32_t mode, int32_t law) {
    double f[3][3] = {};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) f[i][j] = g(i + 1, j + 1, n);
    if (n == 2 && mode == 1) f[2][2] = 1.0;
    // Small strains of the displacement: the gradient is that of x + u.
    double e[6] = {f[0][0] - 1.0,           f[1][1] - 1.0,           f[2][2] - 1.0,
                   0.5 * (f[0][1] + f[1][0]), 0.5 * (f[0][2] + f[2][0]), 0.5 * (f[1][2] + f[2][1])};
    if (n == 2 && mode == 2) {
        const double ur = sig(1), r = sig(2);
        if (r >= 1e-10) {
            e[2] = ur / r;
        } else { // on the axis
            e[2] = e[0];
            e[3] = 0.0;
        }
    }
    for (double &x : e)
        if (std::fabs(x) < 1e-14) x = 0.0;
    const double eth = vprop(4) * (t - 20.0);
    for (int32_t i = 0; i < 3; ++i) e[i] -= eth;
    const double ev = e[0] + e[1] + e[2];
    const double nu = vprop(3);
    double d[6][6], d1[6][6];
    isotropic(d, modulus(law, ev, vprop, t), nu);
    isotropic(d1, 1.0, nu);
    double s1[6];
    for (int32_t i = 0; i < 6; ++i) {
        double s = 0.0, u = 0.0;
        for (int32_t j = 0; j < 6; ++j) {
            s += d[i][j] * e[j];
            u += d1[i][j] * e[j];
        }
        sig(i + 1) = s;
        s1[i] = u;
    }
    // Dt = D + c s1 m^T, m = (1, 1, 1, 0, 0, 0) the derivative of ev.
    double c = 0.0;
    if (law == 6) c = deriv(ev, vprop(2) * xphi(t), epsc(t), epsu(t), vprop);
    if (law == 1) c = 1.0;
    if (bfeu.elastic_matrix != 0) {
        // The elastic matrix: the modulus at ev = 0 (1.5 fcT / epsc under
        // law 6), no rank-one term.
        isotropic(d, modulus(law, 0.0, vprop, t), nu);
        c = 0.0;
    }
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 6; ++i) dt(i + 1, j + 1, 6) = d[i][j] + (j < 3 ? c * s1[i] : 0.0);
}

void step2(FView<double> d, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t law) {
    std::array<double, 36> dt{};
    std::array<double, 6> s{};
    elastic(view(dt), view(s), g, vprop, t, 2, 1, law);
    static constexpr int32_t idx[3] = {1, 2, 4};
    static constexpr bool shear[3] = {false, false, true};
    reduce(d, view(dt), idx, shear);
    for (int32_t i = 0; i < 3; ++i) sig(i + 1) = s[idx[i] - 1];
}

void step2a(FView<double> d, FView<double> sig, FView<double> g, double ur, double r, FView<double> vprop, double t,
            int32_t law) {
    std::array<double, 36> dt{};
    std::array<double, 6> s{ur, r};
    elastic(view(dt), view(s), g, vprop, t, 2, 2, law);
    static constexpr int32_t idx[4] = {1, 2, 4, 3};
    static constexpr bool shear[4] = {false, false, true, false};
    reduce(d, view(dt), idx, shear);
    for (int32_t i = 0; i < 4; ++i) sig(i + 1) = s[idx[i] - 1];
}

void stp23d(FView<double> d, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t law) {
    std::array<double, 36> dt{};
    std::array<double, 6> s{};
    elastic(view(dt), view(s), g, vprop, t, 3, 0, law);
    static constexpr int32_t idx[6] = {1, 2, 3, 4, 5, 6};
    static constexpr bool shear[6] = {false, false, false, true, true, true};
    reduce(d, view(dt), idx, shear);
    for (int32_t i = 1; i <= 6; ++i) sig(i) = s[i - 1];
}

namespace {

// dnx(i, k) = sum_j jinv(i, j) dn(j, k); g(i, j) = sum_k (u + x)(i, k) dnx(j, k).
void gradient(FView<double> dnx, FView<double> g, FView<double> u, FView<double> dn, FView<double> jinv,
              FView<double> x, int32_t nd, int32_t nno) {
    for (int32_t k = 1; k <= nno; ++k)
        for (int32_t i = 1; i <= nd; ++i) {
            double s = 0.0;
            for (int32_t j = 1; j <= nd; ++j) s += jinv(i, j, nd) * dn(j, k, nd);
            dnx(i, k, nd) = s;
        }
    for (int32_t j = 1; j <= nd; ++j)
        for (int32_t i = 1; i <= nd; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k <= nno; ++k) s += (u(i, k, nd) + x(i, k, nd)) * dnx(j, k, nd);
            g(i, j, nd) = s;
        }
}

} // namespace

void step1(FView<double> dnx, FView<double> g, FView<double> u, FView<double> dn, FView<double> jinv,
           FView<double> x, int32_t nno) {
    gradient(dnx, g, u, dn, jinv, x, 2, nno);
}

void stp13d(FView<double> dnx, FView<double> g, FView<double> u, FView<double> dn, FView<double> jinv,
            FView<double> x, int32_t nno) {
    gradient(dnx, g, u, dn, jinv, x, 3, nno);
}

void step22(FView<double> sig, FView<double> eps, double t, FView<double> vprop, int32_t law, int32_t n,
            int32_t mode) {
    const double eth = vprop(4) * (t - 20.0);
    double e[6] = {};
    if (n == 2) {
        e[0] = eps(1) - eth;
        e[1] = eps(2) - eth;
        e[2] = mode == 1 ? -eth : mode == 2 ? eps(4) - eth : 0.0;
        e[3] = 0.5 * eps(3);
    } else {
        for (int32_t i = 0; i < 3; ++i) e[i] = eps(i + 1) - eth;
        for (int32_t i = 3; i < 6; ++i) e[i] = 0.5 * eps(i + 1);
    }
    const double ev = e[0] + e[1] + e[2];
    double d[6][6];
    isotropic(d, modulus(law, ev, vprop, t), vprop(3));
    double s[6];
    for (int32_t i = 0; i < 6; ++i) {
        s[i] = 0.0;
        for (int32_t j = 0; j < 6; ++j) s[i] += d[i][j] * e[j];
    }
    if (n == 2) {
        sig(1) = s[0];
        sig(2) = s[1];
        sig(3) = s[3];
        sig(4) = s[2];
    } else {
        for (int32_t i = 1; i <= 6; ++i) sig(i) = s[i - 1];
    }
}

} // namespace voran::fire
