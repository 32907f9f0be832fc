// The convergence test of an equilibrium iteration (convr1): its four
// ratios, its verdict, what it keeps in record ratios and its table row;
// and the norm of a tensor (rnorme).
#include "laws/classical/classical.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

class Convergence : public lawtest::StopTest {
  protected:
    // a: the correction, b: the displacement, c: the residual, d: the load.
    FArray<double> a{3, 4}, b{0, 100}, c{1, 0}, d{0, 200};

    int32_t test(int32_t iter, double tol = 1e-3) {
        int32_t iconv = -1;
        convr1(a.view(), b.view(), c.view(), d.view(), tol, 2, iter, iconv);
        return iconv;
    }
};

TEST_F(Convergence, FirstIterationHasOnlyTheResidualRatio) {
    esexe.mexe = 1;
    plas.imet = 1;
    EXPECT_EQ(test(1), 0); // r2 = 1/200 above the tolerance
    EXPECT_EQ(ratios.word(1), 5.0 / 200);
    EXPECT_EQ(ratios.word(2), 0.0);
    EXPECT_EQ(ratios.word(3), 0.0);
    EXPECT_EQ(ratios.word(4), 25.0);
    EXPECT_EQ(ratios.word(5), 1.0 / 200);
    // The table's heading, then the row of ITER 1: r1, r2, r3, r4.
    const std::string rule = std::string(30, ' ') + std::string(69, '-') + "\n";
    const std::string row = std::string(30, ' ') + "!         1     ! 0.00000E+00  ! 0.50000E-02  ! 0.00000E+00  !" +
                            " 0.10000E+01  !\n";
    EXPECT_NE(screen().find(rule + std::string(30, ' ') +
                            "!   ITER   !    RATIO1    !    RATIO2    !    RATIO3    !   QITER   !\n" + rule + row),
              std::string::npos)
        << screen();
}

TEST_F(Convergence, RatiosAgainstThePreviousIteration) {
    esexe.mexe = 1;
    test(1);
    // r1 = 5/100, r3 = |A.C|/|B.D| = 3/20000, r4 = 5/sqrt(25) = 1: r1 above
    // the tolerance and above the previous r1 (0): diverging (2); then r2
    // above the tolerance but below 5 times the previous one: 0.
    EXPECT_EQ(test(2), 0);
    EXPECT_EQ(ratios.word(2), 0.05);
    EXPECT_EQ(ratios.word(3), 3.0 / 20000);
    EXPECT_NE(screen().find("!         2     ! 0.50000E-01  ! 0.50000E-02  ! 0.15000E-03  ! 0.10000E+01  !\n"),
              std::string::npos)
        << screen();
    // A residual ratio above 5 times the last one diverges (3).
    ratios.word(1) = 1e-3;
    ratios.word(2) = 1.0;
    ratios.word(3) = 1.0;
    EXPECT_EQ(test(3), 3);
    // The energy ratio above the tolerance and the last one, the residual
    // within the tolerance: 2 (r2 = 1e-6, r3 = 3e-3/0.1).
    c = FArray<double>{1e-3, 0};
    d = FArray<double>{1e3, 1e-3};
    ratios.word(2) = 1.0;
    ratios.word(3) = 1e-3;
    EXPECT_EQ(test(4, 1e-5), 2);
    // Nothing printed without MEXE.
    esexe.mexe = 0;
    const std::size_t before = screen().size();
    test(5);
    EXPECT_EQ(screen().size(), before);
}

TEST_F(Convergence, ConvergedCases) {
    // Every ratio within the tolerance.
    c = FArray<double>{1e-6, 0};
    a = FArray<double>{1e-6, 0};
    ratios.word(4) = 1.0;
    EXPECT_EQ(test(2, 1e-3), 1);
    // No tolerance to test: converged.
    a = FArray<double>{3, 4};
    EXPECT_EQ(test(2, 1e-11), 1);
    // A zero residual, or under IMET = 2 a residual ratio below 1e-10.
    c = FArray<double>{0, 0};
    EXPECT_EQ(test(2), 1);
    c = FArray<double>{1e-9, 0};
    plas.imet = 2;
    EXPECT_EQ(test(2), 1);
    plas.imet = 1;
    EXPECT_EQ(test(2), 0);
}

// As in conver: a tolerance that switches the test off is written once per
// module, with a warning when it is positive.
TEST_F(Convergence, ToleranceThatSwitchesTheTestOffIsReportedOncePerModule) {
    const std::string note = "Convergence test off (TOL <= 1.E-10)";
    const std::string warning = "WARNING : positive TOL below 1.E-10";
    const auto count = [&](const std::string &what) {
        int32_t n = 0;
        const std::string text = screen();
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    esexe.mexe = 0;
    bdatnl();
    for (int32_t iter = 1; iter <= 3; ++iter) EXPECT_EQ(test(iter, 1e-11), 1);
    EXPECT_EQ(count(note), 1);
    EXPECT_EQ(count(warning), 1);
    bdatnl();
    EXPECT_EQ(test(1, 0.0), 1);
    EXPECT_EQ(count(note), 2);
    EXPECT_EQ(count(warning), 1);
}

// A zero displacement, load or previous correction: the ratio of a zero
// vector is 0, of a non-zero one against a zero reference 1 (as far from
// converged as the ratios go), never a division by zero.
TEST_F(Convergence, ZeroReferenceNormsGiveFiniteRatios) {
    b = FArray<double>{0, 0};
    d = FArray<double>{0, 0};
    for (int32_t k = 1; k <= 3; ++k) ratios.word(k) = 10.0;
    ratios.word(4) = 0.0;
    EXPECT_EQ(test(2), 0);
    EXPECT_EQ(ratios.word(2), 1.0);
    EXPECT_EQ(ratios.word(3), 1.0);
    EXPECT_EQ(ratios.word(5), 1.0);
    // Nothing left to balance: converged, every ratio 0 but the correction's.
    c = FArray<double>{0, 0};
    EXPECT_EQ(test(3), 1);
    EXPECT_EQ(ratios.word(5), 0.0);
    EXPECT_EQ(ratios.word(3), 0.0);
    a = FArray<double>{0, 0};
    EXPECT_EQ(test(4), 1);
    EXPECT_EQ(ratios.word(2), 0.0);
    for (int32_t k = 1; k <= 5; ++k) EXPECT_TRUE(std::isfinite(ratios.word(k))) << k;
}

TEST(Rnorme, EuclideanNormOfTheNinePositions) {
    Tensor t = lawtest::sym(1, 2, 3, 4);
    double n = 0;
    rnorme(t, n);
    EXPECT_EQ(n, std::sqrt(1 + 4 + 9 + 2 * 16.0));
}

} // namespace
} // namespace voran
