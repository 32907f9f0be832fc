// Values carried together with their first partial derivatives, so that a
// shape function is written once, as its formula, and its gradient in
// reference coordinates comes out exactly (product and chain rules applied
// term by term).  Internal to the element library.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran::shape_algebra {

template <int N> struct Dual {
    double v = 0.0;
    std::array<double, N> d{};
};

// The reference coordinate number k (0-based) at value x.
template <int N> Dual<N> variable(double x, int k) {
    Dual<N> r;
    r.v = x;
    r.d[k] = 1.0;
    return r;
}
template <int N> Dual<N> constant(double c) {
    Dual<N> r;
    r.v = c;
    return r;
}

template <int N> Dual<N> operator+(Dual<N> a, const Dual<N> &b) {
    a.v += b.v;
    for (int k = 0; k < N; ++k) a.d[k] += b.d[k];
    return a;
}
template <int N> Dual<N> operator-(Dual<N> a, const Dual<N> &b) {
    a.v -= b.v;
    for (int k = 0; k < N; ++k) a.d[k] -= b.d[k];
    return a;
}
template <int N> Dual<N> operator-(Dual<N> a) {
    a.v = -a.v;
    for (int k = 0; k < N; ++k) a.d[k] = -a.d[k];
    return a;
}
template <int N> Dual<N> operator*(const Dual<N> &a, const Dual<N> &b) {
    Dual<N> r;
    r.v = a.v * b.v;
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
    return r;
}
template <int N> Dual<N> operator*(double c, Dual<N> a) {
    a.v *= c;
    for (int k = 0; k < N; ++k) a.d[k] *= c;
    return a;
}
template <int N> Dual<N> operator+(double c, Dual<N> a) {
    a.v = c + a.v;
    return a;
}
template <int N> Dual<N> operator-(double c, const Dual<N> &a) { return c + (-a); }
template <int N> Dual<N> operator+(Dual<N> a, double c) { return c + a; }
template <int N> Dual<N> operator*(Dual<N> a, double c) { return c * a; }
template <int N> Dual<N> operator-(Dual<N> a, double c) {
    a.v -= c;
    return a;
}

// A function of one coordinate, given by its value and derivative, applied
// to a Dual of that coordinate (chain rule).
template <int N> Dual<N> apply(const Dual<N> &t, double value, double derivative) {
    Dual<N> r;
    r.v = value;
    for (int k = 0; k < N; ++k) r.d[k] = derivative * t.d[k];
    return r;
}

// One-dimensional quadratic Lagrange factors of the levels -1, 0, +1:
// L-(t) = t(t - 1)/2, L0(t) = 1 - t^2, L+(t) = t(t + 1)/2.
template <int N> Dual<N> lagrange2(const Dual<N> &t, int level) {
    if (level < 0) return 0.5 * t * (t - 1.0);
    if (level == 0) return 1.0 - t * t;
    return 0.5 * t * (t + 1.0);
}

// Writes function i (1-based) into the value array and its N derivatives
// into the derivative array, node by node.
template <int N> void store(const FView<double> &vn, const FView<double> &vdn, int64_t i, const Dual<N> &f) {
    vn(i) = f.v;
    for (int k = 0; k < N; ++k) vdn(N * (i - 1) + 1 + k) = f.d[k];
}

// Characters first..last (1-based) of a type name; a short name reads as if
// padded with blanks.
inline bool chars_are(std::string_view name, std::size_t first, std::string_view code) {
    for (std::size_t k = 0; k < code.size(); ++k) {
        const std::size_t pos = first - 1 + k;
        const char c = pos < name.size() ? name[pos] : ' ';
        if (c != code[k]) return false;
    }
    return true;
}
// The shape code of a type name, in the characters after its two-letter
// family prefix, and nothing after it ("Q8" is not "Q84").
inline bool shape_code_is(std::string_view name, std::string_view code) {
    return chars_are(name, 3, code) && chars_are(name, 3 + code.size(), " ");
}
// The whole 8-character name equals `word` padded with blanks.
inline bool name_is(std::string_view name, std::string_view word) {
    for (std::size_t pos = 0; pos < 8; ++pos) {
        const char c = pos < name.size() ? name[pos] : ' ';
        const char w = pos < word.size() ? word[pos] : ' ';
        if (c != w) return false;
    }
    for (std::size_t pos = 8; pos < name.size(); ++pos)
        if (name[pos] != ' ') return false;
    return true;
}

} // namespace voran::shape_algebra
