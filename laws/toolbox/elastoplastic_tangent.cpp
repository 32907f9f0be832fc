// The plastic correction of the elastoplastic tangent at one toolbox point,
// ep0102: the tangent of the point is its elastic matrix minus P, built from
// mechanism 1 alone (criterion, potential and hardening of the CRT, POT and
// ECR blocks).  P comes out in the element-routine layout of the problem
// kind: 12 reals in plane strain, 16 in axisymmetry, 9 in plane stress
// (with the term that keeps the out-of-plane stress at zero), 36 in 3D.
#include "laws/toolbox/plasticity.hpp"

#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "laws/toolbox/yield_functions.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// The tensor component of position k of the six-component order (xx, yy,
// zz, xy, yz, xz).
double component(const Tensor &t, int32_t k) {
    switch (k) {
    case 1: return t(1, 1);
    case 2: return t(2, 2);
    case 3: return t(3, 3);
    case 4: return t(1, 2);
    case 5: return t(2, 3);
    default: return t(1, 3);
    }
}

} // namespace

void ep0102(const Tensor &s, const Tensor &ep, FView<double> vprop, FView<double> de, FView<double> p,
            FView<int32_t> kprop, double q, FView<double> state, int32_t ipg, double x, double y, double z) {
    for (int32_t k = 1; k <= 36; ++k) p(k) = 0.0;
    if (q == 0.0) return;
    const int32_t nat = codl.ndim == 2 ? kprop(2) : 4;

    Mechanisms m;
    for (int32_t k = 1; k <= 3; ++k) par000(kprop, vprop, m.c(k), m.p(k), m.h(k), 2, k);
    if (m.hardening(1) > 0) {
        int32_t ioff = 0;
        var000(kprop, FView<double>(), state, ipg, m.v(1), 2, 1, ioff, 0);
    }

    Tensor a, a2, a3;
    double f = 0.0, f2 = 0.0, f3 = 0.0;
    der000(s, m.c(1), m.h(1), m.v(1), a, f, m.c(2), m.h(2), m.v(2), a2, f2, m.c(3), m.h(3), m.v(3), a3, f3, x, y, z,
           nat);
    if (f < 0.0) return;
    // The value of the last gradient pass: the potential's when there is one.
    double flast = f;
    Tensor b = a;
    if (m.potential(1) != 0) {
        Tensor b2, b3;
        der000(s, m.p(1), m.h(1), m.v(1), b, flast, m.p(2), m.h(2), m.v(2), b2, f2, m.p(3), m.h(3), m.v(3), b3, f3, x,
               y, z, nat);
    }

    // The law's own hardening modulus, as the return takes it: without it
    // a hardening point gets the perfectly plastic tangent, which has no
    // stiffness along a flow that the hardening alone resists (the bulk
    // stiffness of a Cam-Clay point on the isotropic axis).
    double h = 0.0;
    if (m.hardening(1) != 0) {
        std::array<double, 30> data{};
        Tensor dg = b;
        h000(ep, s, m.c(1), m.p(1), m.h(1), m.v(1), h, a, dg, FView<double>(data.data(), 30), x, y, z, nat);
    }

    Tensor db, da;
    prod6(db, de, b);
    prod6(da, de, a);
    const double v = h + contract(a, db);

    // P6(i, j) = b(i) a(j) / V: the row carries the potential's image.
    std::array<double, 36> p6{};
    const bool corrected = std::abs(v) > 1e-10 && f > 0.0;
    if (corrected)
        for (int32_t j = 1; j <= 6; ++j)
            for (int32_t i = 1; i <= 6; ++i) p6[std::size_t(i - 1 + 6 * (j - 1))] = component(db, i) * component(da, j) / v;
    const auto P6 = [&](int32_t i, int32_t j) { return p6[std::size_t(i - 1 + 6 * (j - 1))]; };

    if (nat == 4) {
        for (int32_t k = 1; k <= 36; ++k) p(k) = p6[std::size_t(k - 1)];
    } else if (nat == 1) {
        static constexpr int32_t rows[3] = {1, 2, 4}, cols[4] = {1, 2, 4, 3};
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t i = 0; i < 3; ++i) p(1 + i + 3 * j) = P6(rows[i], cols[j]);
    } else if (nat == 2) {
        static constexpr int32_t order[4] = {1, 2, 4, 3};
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t i = 0; i < 4; ++i) p(1 + i + 4 * j) = P6(order[i], order[j]);
    } else if (nat == 3) {
        // The out-of-plane stress held at zero: P(i, j) = P6(r(i), r(j)) + c(i) g(j).
        const double de11 = de(1), de21 = de(2);
        std::array<double, 3> c{}, g{};
        if (std::abs(v) > 1e-10 && flast > 1e-10) {
            const double e = de11 - P6(3, 3);
            c = {(de21 - P6(1, 3)) / e, (de21 - P6(2, 3)) / e, -P6(4, 3) / e};
            g = {de21 - P6(3, 1), de21 - P6(3, 2), -P6(3, 4)};
        } else if (flast < 0.0) {
            c = {de21 / de11, de21 / de11, 0.0};
            g = {de21, de21, 0.0};
        }
        static constexpr int32_t r[3] = {1, 2, 4};
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
                p(1 + i + 3 * j) = P6(r[i], r[j]) + c[std::size_t(i)] * g[std::size_t(j)];
    }
}

} // namespace voran
