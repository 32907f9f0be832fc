// Helpers of the constitutive-law tests: symmetric tensors, property lists
// and finite-difference gradients with the symmetric convention (entries
// (i, j) and (j, i) each carry half the derivative with respect to the
// shear stress).
#pragma once

#include "laws/classical.hpp"

#include <functional>
#include <initializer_list>

namespace voran::lawtest {

inline Tensor sym(double s11, double s22, double s33, double s12 = 0.0, double s23 = 0.0, double s13 = 0.0) {
    Tensor t;
    t(1, 1) = s11;
    t(2, 2) = s22;
    t(3, 3) = s33;
    t(1, 2) = t(2, 1) = s12;
    t(2, 3) = t(3, 2) = s23;
    t(1, 3) = t(3, 1) = s13;
    return t;
}

inline FArray<double> props(std::initializer_list<double> values, int64_t size = 20) {
    FArray<double> p(size);
    int32_t i = 1;
    for (double v : values) p(i++) = v;
    return p;
}

inline FArray<int32_t> kprops(int32_t imod, int32_t inat = 1) {
    FArray<int32_t> k(10);
    k(1) = imod;
    k(2) = inat;
    return k;
}

// Central differences of f at sig, symmetric perturbation of shear pairs.
inline Tensor numeric_gradient(const std::function<double(const Tensor &)> &f, const Tensor &sig, double h = 1e-6) {
    Tensor g;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = i; j <= 3; ++j) {
            Tensor p = sig, m = sig;
            p(i, j) += h;
            m(i, j) -= h;
            if (i != j) {
                p(j, i) += h;
                m(j, i) -= h;
            }
            const double d = (f(p) - f(m)) / (2.0 * h);
            g(i, j) = g(j, i) = i == j ? d : d / 2.0;
        }
    return g;
}

} // namespace voran::lawtest
