/*
 * Checks invari on hand-worked stresses, then checks that entries below the diagonal do not affect
 * its results.
 */
#include "laws/classical/classical.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::sym;

TEST(Invari, KnownTensors) {
    struct Case {
        const char *name;
        // q is the root of J2, not the von Mises stress: uniaxial 3 gives sqrt(3). p is the mean
        // stress, positive in tension.
        Tensor s;
        double q, p, i2, i3;
    };
    Tensor shear; // upper triangle only
    // With (2, 1) left at zero, q = 4 and i2 = -16 come out only if the upper entry stands for
    // both.
    shear(1, 2) = 4.0;
    const Case cases[] = {
        {"isotropic", sym(2, 2, 2), 0.0, 2.0, 12.0, 8.0},
        {"uniaxial", sym(3, 0, 0), 3.0 / std::sqrt(3.0), 1.0, 0.0, 0.0},
        {"pure shear, lower triangle unset", shear, 4.0, 0.0, -16.0, 0.0},
        {"zero", Tensor{}, 0.0, 0.0, 0.0, 0.0},
        {"general", sym(1, 2, 3, 0.5, -1, 2), std::sqrt((1.0 + 1.0 + 4.0) / 6.0 + 0.25 + 1.0 + 4.0),
         2.0, 1 * 2 + 2 * 3 + 1 * 3 - 0.25 - 1 - 4,
         (2.0 * 3 - 1) * 1 - (3 * 0.5 - 2 * -1.0) * 0.5 + (0.5 * -1 - 2 * 2.0) * 2},
    };
    for (const Case &c : cases) {
        // No case expects -1, so an output left unwritten fails.
        double q = -1, p = -1, i2 = -1, i3 = -1;
        invari(q, p, i2, i3, c.s);
        EXPECT_NEAR(q, c.q, 1e-14) << c.name;
        EXPECT_NEAR(p, c.p, 1e-14) << c.name;
        EXPECT_NEAR(i2, c.i2, 1e-13) << c.name;
        EXPECT_NEAR(i3, c.i3, 1e-13) << c.name;
    }
}

TEST(Invari, LowerTriangleIsIgnored) {
    Tensor a = sym(1, 2, 3, 0.5, -1, 2);
    Tensor b = a;
    b(2, 1) = 99.0;
    b(3, 1) = -7.0;
    b(3, 2) = 5.0;
    double qa, pa, ia2, ia3, qb, pb, ib2, ib3;
    invari(qa, pa, ia2, ia3, a);
    invari(qb, pb, ib2, ib3, b);
    // Exact equality holds because both calls should do identical arithmetic on the same upper
    // triangle.
    EXPECT_EQ(qa, qb);
    EXPECT_EQ(ia2, ib2);
    EXPECT_EQ(ia3, ib3);
}

} // namespace
} // namespace voran
