/*
 * Checks small law helpers against results that can be worked by hand. Results come back through
 * reference or view arguments, which the tests preset and read after the call. Two tests also
 * depend on shared records: the stop test sets the language and the listing unit before tplane
 * runs, and the accelr test sets the iteration number in bfgs.
 */
#include "kernel/records.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/classical.hpp"
#include "modules/records.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

using lawtest::props;

TEST(Tplane, ModuliOfThePoint) {
    struct Case {
        int32_t imod, inat;
        double z, e, nu;
    };
    // With E = 1 and nu = 0.25 the first row is E(1 + 2 nu)/(1 + nu)^2 = 0.96 and nu/(1 + nu) =
    // 0.2. The third row gives 2.0 and 0.27 at depth 2.
    const Case cases[] = {
        {10, 3, 0.0, 1.5 / 1.5625, 0.2}, // plane-stress equivalent moduli
        {10, 1, 0.0, 1.0, 0.25},
        {25, 3, 2.0, 1.0 + 2 * 0.5, 0.25 + 2 * 0.01}, // depth law, no conversion
        {44, 3, 0.0, -7.0, -8.0},                     // left as the caller set them
    };
    auto vp = props({0, 1.0, 0.25, 0.5, 0.01});
    for (const Case &c : cases) {
        // These start values reappear in the last row, which shows that tplane wrote neither
        // modulus there.
        double e = -7, nu = -8;
        tplane(vp.view(), e, nu, c.inat, c.imod, c.z);
        EXPECT_NEAR(e, c.e, 1e-15) << c.imod;
        EXPECT_NEAR(nu, c.nu, 1e-15) << c.imod;
    }
}

class TplaneStop : public voran::testing::Sandbox {};

TEST_F(TplaneStop, OrthotropicPlaneStressStops) {
    lifit2("EN");
    esexe.listing_unit = 6;
    auto vp = props({0, 1.0, 0.25});
    double e = 0, nu = 0;
    EXPECT_EQ(voran::testing::exit_status_of([&] { tplane(vp.view(), e, nu, 3, 2, 0.0); }), 1);
    EXPECT_NE(screen().find("      INAT = 3 contrainte plane\n               plane stress\n"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in TPLANE, IERRVQ = 1001"), std::string::npos);
}

TEST(Calpha, FactorClampedByGdpla) {
    FArray<double> v1{1, 1}, v2{1, 1}, v3{0, 0}, v4{1, 1}, a{0, 0};
    double alpha = 0;
    // A factor of 10 is cut to the limit 2, 0.1 is raised to 1/2, and a limit of 1 leaves 1 as the
    // one possible result.
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 10.0, 2, 0, alpha, 2);
    EXPECT_EQ(alpha, 2.0);
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 0.1, 2, 0, alpha, 2);
    EXPECT_EQ(alpha, 0.5);
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 10.0, 1, 0, alpha, 2);
    EXPECT_EQ(alpha, 1.0);
}

TEST(Clamda, LoadLevelCappedAtOne) {
    // One equation: a = 1, b = 0, c = -ARC gives x2 = sqrt(ARC) = 0.3.
    FArray<double> v1{0}, v2{1}, v3{0}, v4{0}, a{0}, b{0}, c{0}, e{0}, f{0}, g{0};
    double alpha = 1, out = 0, lam = 0.9;
    int32_t ierr = -1;
    // The root 0.3 would carry the level from 0.9 to 1.2. The cap leaves an increment of 0.1, and
    // that reduced value scales g.
    clamda(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), b.view(), c.view(), e.view(), f.view(), alpha, out,
           0.0, 0.09, 1, 0, lam, g.view(), 1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(lam, 1.0);
    EXPECT_NEAR(g(1), 0.1, 1e-15); // x V2 with x = 1 - 0.9
}

TEST(Caldef, AxisymmetricHoopStrain) {
    // Four-node square from r = 2 to 4, uniform radial displacement u.
    const double u0 = 0.01;
    FArray<double> x{2, 0, 4, 0, 4, 2, 2, 2}, u{u0, 0, u0, 0, u0, 0, u0, 0};
    // Centre point: N = 1/4, dN/dxi and dN/deta of the bilinear square.
    FArray<double> n{0.25, 0.25, 0.25, 0.25};
    FArray<double> dn{-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25};
    Tensor eps;
    // The hoop strain is u/r with r = 3 at the centre. A uniform displacement has no radial
    // gradient, so eps(1, 1) vanishes.
    caldef(x.view(), u.view(), 2, n.view(), dn.view(), eps, 2, 0, 0, 4);
    EXPECT_NEAR(eps(3, 3), u0 / 3.0, 1e-15);
    EXPECT_NEAR(eps(1, 1), 0.0, 1e-15);
    // A linear field u_x = 0.001 y gives the shear 0.0005.
    FArray<double> w{0, 0, 0, 0, 0.002, 0, 0.002, 0};
    // The tensor component is half the gradient: 0.001 / 2 = 0.0005, stored in both symmetric
    // places.
    caldef(x.view(), w.view(), 1, n.view(), dn.view(), eps, 2, 0, 0, 4);
    EXPECT_NEAR(eps(1, 2), 0.0005, 1e-15);
    EXPECT_NEAR(eps(2, 1), 0.0005, 1e-15);
}

TEST(Accelr, EarlyIterationsOnlyCopy) {
    // The iteration number comes from this shared record, so it must be set before the call.
    bfgs.iter = 3;
    FArray<double> u1{1, 2}, u2{0, 0}, u3{5, 5}, z(2);
    FArray<int32_t> flags(2);
    accelr(u1.view(), u2.view(), u3.view(), z.view(), z.view(), z.view(), z.view(), z.view(), 2, flags.view());
    EXPECT_EQ(u2(1), 1.0);
    EXPECT_EQ(u2(2), 2.0);
    EXPECT_EQ(u3(1), 5.0);
}

} // namespace
} // namespace voran
