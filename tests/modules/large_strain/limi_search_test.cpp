// The search of module LIMI on scripted verdicts: the verdict rules of
// actcha over a table, the bisection and ratio moves of the coefficient with
// their ends, and the mean modulus of sornor.
#include "modules/large_strain/limi.hpp"

#include "tests/output/output_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

struct VerdictCase {
    const char *name;
    int32_t it, niterg, jiter, last;
    double hp, gp;
    std::vector<double> dif, dif1; // entries 1.. of the histories
    int32_t verdict;
    bool settled = false;
    double gap = 0.0; // of the field's rates from their variables
};

// Histories of changes per five iterations: a converged gauge moves by
// less than 1e-3 of itself, a gauge on its way by more.
TEST(LimiVerdict, RulesInTheirOrderOnAConvergedGauge) {
    const std::vector<double> up(11, 1e-6), down(11, -1e-6), still(11, 0.0);
    std::vector<double> up_but_one = up;
    up_but_one[1] = -1e-6;
    const std::vector<double> rising(11, 0.01), falling(11, -0.01);
    const VerdictCase cases[] = {
        {"gauge 0 and the functional falling after M", 25, 300, 20, 0, 0.0, 1.0, still, down, 1},
        {"gauge 0 at M itself", 20, 300, 20, 0, 0.0, 1.0, still, down, 0},
        {"gauge 0 with a functional of 0", 25, 300, 20, 0, 0.0, 0.0, still, down, 0},
        {"falling below 1 after 50", 55, 300, 20, 0, 0.5, -1.0, up, down, 1},
        {"falling below 1 at 50", 50, 300, 20, 0, 0.5, -1.0, up, down, 0},
        {"rising above 1 after M", 25, 300, 20, 0, 1.2, -1.0, up, up, -1},
        {"rising for three intervals only", 25, 300, 20, 0, 1.2, -1.0, up_but_one, up, 0},
        {"rising before JITER", 25, 300, 40, 0, 1.2, -1.0, up, up, 0},
        {"last iteration of the last exponent, at the bound", 33, 33, 20, 1, 1.00001, -1.0, down, up, 1},
        {"last iteration of the last exponent, above", 33, 33, 20, 1, 1.0001, -1.0, down, up, -1},
        {"last iteration of another exponent", 33, 33, 20, 0, 1.0001, -1.0, down, up, 0},
        // A gauge still on its way gets no verdict, whatever side of 1 it is on.
        {"still rising above 1 after M", 25, 300, 20, 0, 1.2, -1.0, rising, up, 0},
        {"still falling below 1 after 50", 55, 300, 20, 0, 0.5, -1.0, falling, down, 0},
        {"not converged at the last iteration of the last exponent", 33, 33, 20, 1, 0.5, -1.0, falling, down,
         kGaugeNotConverged},
        {"not converged at the last iteration of another exponent", 33, 33, 20, 0, 0.5, -1.0, falling, down, 0},
        {"two converged intervals only", 15, 300, 0, 0, 1.2, -1.0, {0.5, 1e-6, 1e-6}, up, 0},
        {"gauge 0 while the functional still falls", 25, 300, 20, 0, 0.0, 1.0, still, falling, 0},
        {"the element variables settled (option GIT)", 33, 33, 20, 1, 0.5, -1.0, falling, down, 1, true},
        // Rates of the field apart from their variables: no verdict, and
        // none at the end of the last exponent, whatever the gauge.
        {"rates tied to their variables to the tolerance", 25, 300, 20, 0, 1.2, -1.0, up, up, -1, false, 1e-3},
        {"rates apart from their variables", 25, 300, 20, 0, 1.2, -1.0, up, up, 0, false, 2e-3},
        {"rates apart at the last iteration of the last exponent", 33, 33, 20, 1, 1.0001, -1.0, down, up, kRatesNotTied,
         false, 0.03},
        {"rates apart at the last iteration of another exponent", 33, 33, 20, 0, 1.0001, -1.0, down, up, 0, false, 0.03},
        {"rates apart with the element variables settled", 33, 33, 20, 1, 0.5, -1.0, falling, down, kRatesNotTied, true,
         0.03},
        {"rates apart and a gauge on its way", 33, 33, 20, 1, 0.5, -1.0, falling, down, kRatesNotTied, false, 0.03},
        {"a gap that is not a number", 25, 300, 20, 0, 1.2, -1.0, up, up, 0, false, NAN},
    };
    for (const VerdictCase &c : cases) {
        FArray<double> dif(20), dif1(20);
        dif.fill(0.0);
        dif1.fill(0.0);
        for (std::size_t k = 0; k < c.dif.size(); ++k) dif(int64_t(k) + 1) = c.dif[k];
        for (std::size_t k = 0; k < c.dif1.size(); ++k) dif1(int64_t(k) + 1) = c.dif1[k];
        EXPECT_EQ(actcha(c.it, dif.view(), dif1.view(), c.niterg, c.jiter, c.last, c.hp, c.gp, c.gap, c.settled),
                  c.verdict)
            << c.name;
    }
}

TEST(LimiVerdict, MeanModulus) {
    double v[] = {1.0, -2.0, 3.0, -6.0};
    EXPECT_DOUBLE_EQ(sornor(FView<double>(v, 4), 4), 3.0);
    EXPECT_DOUBLE_EQ(sornor(FView<double>(v, 4), 0), 0.0);
}

class LimiMoves : public testing::OutputSandbox {};

TEST_F(LimiMoves, BisectionHalvesTheStepUntilThePrecision) {
    LimiSearch s;
    s.irchar = 2;
    s.rmin = 0.5;
    s.rmax = 1.5;
    s.prec = 0.1;
    s.start();
    EXPECT_DOUBLE_EQ(s.coef, 1.0);
    EXPECT_DOUBLE_EQ(s.step, 0.25);
    EXPECT_FALSE(s.move(-1));
    EXPECT_DOUBLE_EQ(s.coef, 0.75);
    EXPECT_TRUE(s.move(1));
    EXPECT_DOUBLE_EQ(s.coef, 0.875);
    EXPECT_DOUBLE_EQ(s.step, 0.0625);
    EXPECT_DOUBLE_EQ(s.final_value(), 0.9375);
    const std::string text = listing();
    EXPECT_NE(text.find("     valeur testee :       1.00000  instable ->        0.75000"), std::string::npos) << text;
    EXPECT_NE(text.find("     valeur testee :       0.75000    stable ->        0.87500"), std::string::npos) << text;
}

TEST_F(LimiMoves, RatioMovesUntilTheRatioIsWithinThePrecision) {
    LimiSearch s;
    s.irchar = 1;
    s.reduct = 0.8;
    s.prec = 0.05;
    s.start();
    EXPECT_DOUBLE_EQ(s.coef, 1.0);
    EXPECT_FALSE(s.move(-1));
    EXPECT_DOUBLE_EQ(s.coef, 0.8);
    EXPECT_FALSE(s.move(-1));
    EXPECT_DOUBLE_EQ(s.coef, 0.8 * 0.8);
    // The first change of verdict: REDUCT becomes 0.9.
    EXPECT_FALSE(s.move(1));
    EXPECT_DOUBLE_EQ(s.reduct, 0.9);
    EXPECT_DOUBLE_EQ(s.coef, 0.64 / 0.9);
    EXPECT_FALSE(s.move(-1)); // |1 - 0.95| is not below 0.05
    EXPECT_DOUBLE_EQ(s.reduct, 0.95);
    EXPECT_TRUE(s.move(1));
    EXPECT_DOUBLE_EQ(s.reduct, 0.975);
    EXPECT_DOUBLE_EQ(s.final_value(), s.coef / 0.975);
}

} // namespace
} // namespace voran
