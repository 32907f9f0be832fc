// The deviation of a crack's propagation direction from its mode I and
// mode II stress intensity factors, by one of four methods: the maximum
// hoop stress in closed form, the stress ratio f sampled every 2.5 degrees,
// the kinked-crack coefficients tabulated every 10 degrees, and Sih's
// minimum strain energy density sampled every 2.5 degrees on the side
// opposite to K_II.  Angles are measured from the crack direction,
// counter-clockwise; a deviation has the sign opposite to K_II.  With
// MEXE > 2 each sampled method writes its curve (angles in radians) to a
// side file on unit 190.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

constexpr const char *kRoutine = "CALDIR";
constexpr int32_t kSideUnit = 190;
constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 57.29577951308232;

using Table = std::array<double, 19>;

// The tables are single-precision constants widened to double.
constexpr Table widen(const std::array<float, 19> &t) {
    Table d{};
    for (std::size_t n = 0; n < 19; ++n) d[n] = static_cast<double>(t[n]);
    return d;
}

// Row n is the kink angle 10 (n - 1) degrees.  K*_I = xk11 K_I + xk12 K_II
// and K*_II = xk21 K_I + xk22 K_II are the factors of the kinked crack;
// yk11 ... yk22 a second set that enters G1.
constexpr Table kXk11 = widen({1.f, 0.97f, 0.94f, 0.89f, 0.82f, 0.75f, 0.66f, 0.56f, 0.45f, 0.36f, 0.26f, 0.19f,
                               0.114f, 0.072f, 0.029f, 0.f, -0.029f, -0.021f, 0.f});
constexpr Table kXk12 = widen({0.f, -0.36f, -0.6f, -0.8f, -0.97f, -1.1f, -1.18f, -1.23f, -1.23f, -1.18f, -1.1f,
                               -1.f, -0.85f, -0.7f, -0.54f, -0.39f, -0.26f, -0.13f, 0.f});
constexpr Table kXk21 = widen({0.f, 1.35f, 0.23f, 0.33f, 0.41f, 0.459f, 0.5f, 0.502f, 0.5f, 0.46f, 0.42f, 0.38f,
                               0.31f, 0.26f, 0.19f, 0.13f, 0.077f, 0.03f, 0.f});
constexpr Table kXk22 = widen({1.f, 0.97f, 0.92f, 0.82f, 0.7f, 0.5f, 0.28f, 0.103f, -0.1f, -0.22f, -0.32f, -0.41f,
                               -0.47f, -0.5f, -0.5f, -0.46f, -0.37f, -0.19f, 0.f});
constexpr Table kYk11 = [] {
    Table t = widen({0.f, -0.125f, -0.225f, -0.325f, -0.41f, -0.5f, -0.555f, -0.61f, -0.63f, -0.605f, -0.57f,
                     -0.52f, -0.45f, -0.32f, -0.25f, -0.17f, -0.1f, 0.f, 0.12f});
    t[17] = 0.046; // 170 degrees: a double constant
    return t;
}();
constexpr Table kYk12 = widen({-2.1f, -1.8f, -1.38f, -1.15f, -0.97f, -0.75f, -0.46f, -0.287f, -0.115f, 0.287f,
                               0.46f, 0.72f, 0.86f, 0.88f, 0.93f, 0.86f, 0.764f, 0.755f, 0.74f});
constexpr Table kYk21 = [] {
    Table t = widen({0.6f, 0.57f, 0.52f, 0.42f, 0.33f, 0.2f, 0.125f, 0.f, -0.07f, -0.16f, -0.2f, -0.25f, -0.29f,
                     -0.28f, -0.276f, -0.27f, -0.24f, -0.2f, -0.13f});
    t[7] = 0.0115; // 70 degrees: a double constant
    return t;
}();
constexpr Table kYk22 = widen({0.f, -0.17f, -0.43f, -0.7f, -0.93f, -1.15f, -1.26f, -1.24f, -1.17f, -0.92f, -0.7f,
                               -0.51f, -0.34f, -0.17f, 0.045f, 0.23f, 0.52f, 0.83f, 1.1f});

// The near-tip stresses of the direction theta for the factors k1, k2
// (without 1/sqrt(2 pi r)).
struct Stresses {
    double sxx, syy, txy;
};
Stresses stresses(double theta, double k1, double k2) {
    const double c2 = std::cos(theta / 2), s2 = std::sin(theta / 2);
    const double c3 = std::cos(3 * theta / 2), s3 = std::sin(3 * theta / 2), s = std::sin(theta);
    return {(c2 - 0.5 * s * s3) * k1 - (2 * s2 + 0.5 * s * c3) * k2, (c2 + 0.5 * s * s3) * k1 + 0.5 * s * c3 * k2,
            0.5 * s * c3 * k1 + (c2 - 0.5 * s * s3) * k2};
}

double ratio(const Stresses &t) {
    const double sum = t.sxx + t.syy;
    return sum * sum / (t.sxx * t.sxx + t.syy * t.syy - t.sxx * t.syy + 3 * t.txy * t.txy);
}

// The index of the smallest (largest) value of t over first..last, a later
// equal value replacing an earlier one.
int32_t smallest(const std::array<double, 72> &t, int32_t first) {
    double best = 1e35;
    int32_t at = first;
    for (int32_t k = first; k <= 72; ++k)
        if (t[static_cast<std::size_t>(k - 1)] <= best) {
            best = t[static_cast<std::size_t>(k - 1)];
            at = k;
        }
    return at;
}
int32_t largest(const std::array<double, 72> &t, int32_t first) {
    double best = -1e35;
    int32_t at = first;
    for (int32_t k = first; k <= 72; ++k)
        if (t[static_cast<std::size_t>(k - 1)] >= best) {
            best = t[static_cast<std::size_t>(k - 1)];
            at = k;
        }
    return at;
}

double sample_angle(int32_t k) { return k * kPi / 72; }

// A sampled curve of 72 points to a side file: theta (times `side`) and
// the value.
void write_curve(const std::string &name, const std::array<double, 72> &t, double side = 1.0) {
    open_side_file(kRoutine, kSideUnit, name, false);
    for (int32_t k = 0; k < 72; ++k) lwrite(kSideUnit, side * sample_angle(k), t[static_cast<std::size_t>(k)]);
    io_close(kSideUnit);
}

// The index (1 to 72) of the first local minimum of t from its first
// sample on; the smallest value when t has none inside.
int32_t first_minimum(const std::array<double, 72> &t) {
    for (std::size_t k = 1; k + 1 < t.size(); ++k)
        if (t[k] <= t[k - 1] && t[k] <= t[k + 1]) return static_cast<int32_t>(k) + 1;
    return smallest(t, 1);
}

// A kinked-crack curve of 19 points: theta, a two-blank item, the value.
void write_kink_curve(const std::string &name, const std::array<double, 19> &theta, const Table &v) {
    open_side_file(kRoutine, kSideUnit, name, false);
    for (std::size_t n = 0; n < 19; ++n) lwrite(kSideUnit, theta[n], std::string("  "), v[n]);
    io_close(kSideUnit);
}

} // namespace

double f(double theta) { return ratio(stresses(theta, fact.word(1), fact.word(2))); }

double f0(double theta) { return ratio(stresses(theta, 0.0, 1.0)); }

double fs(double theta) {
    const Stresses t = stresses(theta, fact.word(1), fact.word(2));
    const double sum = t.sxx + t.syy;
    return static_cast<double>(0.4f) * (t.sxx * t.sxx + t.syy * t.syy - t.sxx * t.syy + 3 * t.txy * t.txy) +
           static_cast<double>(0.1f) * sum * sum;
}

double fss(double theta) {
    // kappa is 7/3 whatever the tip's Poisson's ratio.
    const double kappa = static_cast<double>(2.3333333f), kappa1 = static_cast<double>(3.3333333f);
    const double k1 = fact.word(1), k2 = fact.word(2);
    const double c = std::cos(theta), s = std::sin(theta);
    return (kappa - c) * (1 + c) * k1 * k1 + 2 * s * (2 * c - kappa + 1) * k1 * k2 +
           ((3 * c - 1) * (1 + c) + kappa1 * (1 - c)) * k2 * k2;
}

void caldir(double k1, double k2, double nu, double &teta) {
    fact.word(1) = k1;
    fact.word(2) = k2;
    fact.word(3) = nu;
    teta = 0.0;
    const double size = std::sqrt(k1 * k1 + k2 * k2);
    if (size == 0.0) stop_with_text(" FACTEURS NUL CALDIR");
    if (std::fabs(k2) / size <= 0.001) return;

    const int32_t idev = prog1.idev();
    const bool files = esexe.mexe > 2;
    double sign = 0.0;
    if (idev >= 0) {
        // The maximum hoop stress: K_I sin(theta) + K_II (3 cos(theta) - 1) = 0.
        // In pure mode II 3 |K_II| / A is 1, which the rounding of A can
        // turn into 1 + 2^-52, outside the arc sine's domain: clamped.
        const double a = std::sqrt(k1 * k1 + 9 * k2 * k2);
        const double s1 = std::min(std::fabs(k2) / a, 1.0), s3 = std::min(3 * std::fabs(k2) / a, 1.0);
        const double theta = (std::asin(s1) - std::asin(s3)) * (std::fabs(k2) / k2);
        teta = theta * kDegrees;
        sign = theta == 0.0 ? 1.0 : theta / std::fabs(theta);
        if (idev == 1) return;
    }
    if (idev < 0 || idev > 4) {
        teta = 0.0;
        return;
    }

    std::array<double, 72> t{};
    if (idev == 0 || idev == 2) {
        for (int32_t k = 0; k < 72; ++k) t[static_cast<std::size_t>(k)] = f(sample_angle(k));
        if (files) write_curve("NT.DATA", t);
        const int32_t imin = smallest(t, 1);
        const int32_t imax = largest(t, imin);
        teta = (180 - (imax - 1) * kPi / 72 * kDegrees) * sign;
        if (idev == 2) return;
    }
    if (idev == 0 || idev == 3) {
        std::array<double, 19> theta{};
        Table g1{}, g2{}, kink2{};
        for (std::size_t n = 0; n < 19; ++n) {
            const float angle = 10.0f * static_cast<float>(n);
            theta[n] = static_cast<double>(angle) * kPi / 180;
            const double s1 = kXk11[n] * k1 + kXk12[n] * k2, s2 = kXk21[n] * k1 + kXk22[n] * k2;
            g1[n] = s1 * (kYk11[n] * k1 + kYk12[n] * k2) + (kYk21[n] * k1 + kYk22[n] * k2) * s2;
            g2[n] = s1 * s1 + s2 * s2;
            kink2[n] = s2;
        }
        if (files) {
            write_kink_curve("BUI1.DATA", theta, g1);
            write_kink_curve("BUI2.DATA", theta, g2);
            write_kink_curve("BUI3.DATA", theta, kink2);
        }
        const double r = k1 / k2;
        double angle = 0.0;
        for (int32_t n = 1; n <= 19; ++n) {
            const double v = kink2[static_cast<std::size_t>(n - 1)];
            if (v == 0.0) {
                angle = r < 1 ? 10.0 * (n - 1) : 180.0 - 10.0 * (n - 1);
                break;
            }
            if (v < 0.0) {
                angle = r < 1 ? 10.0 * (n - 1) - 5 : 185.0 - 10.0 * n;
                break;
            }
        }
        teta = angle * sign;
        if (idev == 3) return;
    }
    // Sih: the crack turns to the minimum of the strain energy density S
    // met first from its own direction, on the side opposite to K_II (that
    // of the sign).  S is sampled over that half turn: over the other half
    // its least value lies at the faces behind the tip (S = 0 there in
    // mode I), which is no direction of growth.
    for (int32_t k = 0; k < 72; ++k) t[static_cast<std::size_t>(k)] = fss(sign * sample_angle(k));
    if (files) write_curve("SIH.DATA", t, sign);
    const int32_t imin = first_minimum(t);
    teta = (imin - 1) * kPi / 72 * kDegrees * sign;
}

} // namespace voran
