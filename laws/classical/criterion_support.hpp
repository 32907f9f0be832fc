// Small tensor helpers shared by the criteria of the classical models and
// their plastic multipliers.  Tensors as in laws/classical/classical.hpp: 9 reals by
// columns, tension positive.
#pragma once

#include "laws/classical/classical.hpp"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace voran::law {

constexpr double kDegree = 0.017453292519943295; // pi/180

// S = E/(1 + nu) = 2G: the factor between the scaled multiplier DLAM and the
// plastic multiplier.
inline double scale(FView<double> vprop) { return vprop(2) / (1.0 + vprop(3)); }

inline double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// Norm over the nine components.
inline double norm(const Tensor &t) { return std::sqrt(contract(t, t)); }

// a x + b y.
inline Tensor combine(double a, const Tensor &x, double b, const Tensor &y) {
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = a * x(k) + b * y(k);
    return r;
}

// a x.
inline Tensor scaled(double a, const Tensor &x) {
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = a * x(k);
    return r;
}

// Deviator s, sqrt(J2) and mean stress of SIG (invariants from the diagonal
// and the upper triangle).
inline void deviator(const Tensor &sig, Tensor &s, double &q, double &sm) {
    double i2 = 0.0, i3 = 0.0;
    invari(q, sm, i2, i3, sig);
    s = sig;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= sm;
}

// The scaled multiplier F S/(DF:C:DG + h) of the isotropic law (0 when the
// denominator is 0).
inline double scaled_multiplier(const Tensor &df, const Tensor &dg, FView<double> vprop, double f, double h) {
    double r = 0.0;
    lambda(df, dg, vprop, r, h);
    return f * r;
}

// Block b (1: rows and columns 1-3, 2: rows and columns 4-6) of a
// two-surface gradient, read as a tensor or written from one.
inline Tensor block(const Mat6 &m, int32_t b) {
    Tensor t;
    const int32_t o = 3 * (b - 1);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) t(i, j) = m(o + i, o + j);
    return t;
}
inline void set_block(Mat6 &m, int32_t b, const Tensor &t) {
    const int32_t o = 3 * (b - 1);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) m(o + i, o + j) = t(i, j);
}

} // namespace voran::law

namespace voran {

// A stop on a state or a parameter that a criterion cannot work with: the
// explanation lines (French, then English) on the listing and the screen,
// then the incorrect-value stop naming `name` with its real value (status
// 1001).
[[noreturn]] void refuse_with_reason(std::string_view routine, std::initializer_list<std::string_view> lines,
                                     std::string_view name, double value);

} // namespace voran
