// Helpers of the constitutive-law tests: symmetric tensors, property lists
// and finite-difference gradients with the symmetric convention (entries
// (i, j) and (j, i) each carry half the derivative with respect to the
// shear stress).
#pragma once

#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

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

inline FArray<double> props_of(const std::vector<double> &values, int64_t size = 30) {
    FArray<double> p(size);
    for (std::size_t i = 0; i < values.size(); ++i) p(static_cast<int64_t>(i + 1)) = values[i];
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

inline void expect_tensor(const Tensor &a, const Tensor &b, double tol, const char *what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(a(k), b(k), tol) << what << " position " << k;
}

// A sandbox with the English vocabulary and the listing on the screen, for
// the stops of the laws; restart() gives a fresh one within a test.
class StopTest : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        voran::testing::Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = 6;
    }
    void restart() {
        TearDown();
        SetUp();
    }
};

// DF:C:DG for the isotropic law of E and nu: 2G DF:DG + lambda tr DF tr DG.
inline double isotropic_product(const Tensor &a, const Tensor &b, double e, double nu) {
    const double g2 = e / (1.0 + nu), lam = g2 * nu / (1.0 - 2.0 * nu);
    return g2 * contract(a, b) + lam * (a(1, 1) + a(2, 2) + a(3, 3)) * (b(1, 1) + b(2, 2) + b(3, 3));
}

// The arguments and results of one criter call.
struct CriterCall {
    Tensor df, dg;
    double f = 0.0, pa = 0.0, dlam = 0.0, pb = 0.0;
};

inline void call_criter(CriterCall &c, FArray<double> &vprop, int32_t imod, const Tensor &sig, int32_t mode,
                        const Tensor &epsp = Tensor{}, int32_t inat = 0, int32_t ndim = 3) {
    FArray<int32_t> kp = kprops(imod, inat);
    criter(sig, epsp, c.df, c.dg, vprop.view(), c.f, c.pa, c.dlam, c.pb, kp.view(), ndim, mode);
}

} // namespace voran::lawtest
