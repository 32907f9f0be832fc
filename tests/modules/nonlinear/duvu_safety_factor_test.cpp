// The safety-factor search of DUVU: the number of bisection steps, the
// bracket moved by each outcome, the strengths divided by the factor (and
// put back), and the divergence watch on given sequences of measures.
#include "modules/nonlinear/duvu_safety_factor.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/output/output_fixture.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

class SafetyFactor : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        fsec = Fsec{};
        fsec.mode = 1;
        fseg.words.fill(0);
    }
    void TearDown() override {
        fsec = Fsec{};
        fseg.words.fill(0);
        OutputSandbox::TearDown();
    }

    // One-element groups of Mohr-Coulomb solids (c, phi, psi in real
    // properties 4 to 6), or of the model given.
    void groups(const std::vector<int32_t> &models, double c, double phi) {
        const int32_t n = static_cast<int32_t>(models.size());
        elem.ngrpe = elem.nelt = n;
        const int32_t nreal = elem.ncm + elem.nprel;
        model::kprop.deallocate();
        model::kprop.allocate(n * elem.ncg);
        model::vprop.deallocate();
        model::vprop.allocate(n * nreal);
        model::ktype.deallocate();
        model::ktype.allocate(n);
        model::kpgre.deallocate();
        model::kpgre.allocate(n);
        for (int32_t g = 1; g <= n; ++g) {
            model::ktype(g) = "MBQ4    ";
            model::kpgre(g) = g;
            model::kprop((g - 1) * elem.ncg + 1) = models[static_cast<size_t>(g - 1)];
            model::kprop((g - 1) * elem.ncg + 2) = 1;
            for (int32_t i : {4, 5, 6}) model::vprop((g - 1) * nreal + i) = i == 4 ? c : phi;
        }
    }
    double property(int32_t g, int32_t i) { return model::vprop((g - 1) * (elem.ncm + elem.nprel) + i); }
};

struct Steps {
    double fsmin, fsmax, fsprc;
    int32_t steps;
};

TEST_F(SafetyFactor, StepCountIsTheLogarithmOfTheIntervalOverThePrecision) {
    for (const Steps &c : {Steps{1.0, 2.0, 0.01, 8}, Steps{1.0, 3.0, 0.001, 12}, Steps{1.0, 2.0, 1.5, 2},
                           Steps{1.0, 2.0, 3.0, 1}, Steps{1.0, 2.0, 5.0, 0}, Steps{1.2, 1.2, 0.001, 0}}) {
        fsec.fsmin = c.fsmin;
        fsec.fsmax = c.fsmax;
        fsec.fsprc = c.fsprc;
        EXPECT_EQ(safety_steps(), c.steps) << c.fsmin << " " << c.fsmax << " " << c.fsprc;
    }
}

TEST_F(SafetyFactor, FirstStepTriesTheMiddleAndEachOutcomeHalvesTheBracket) {
    groups({1}, 10.0, 30.0); // a model that is not reduced
    fsec.fsmin = 1.0;
    fsec.fsmax = 2.0;
    fsec.fsprc = 0.01;
    SafetySearch s;
    incrfs(s);
    inifsc(s, 1, 0);
    EXPECT_DOUBLE_EQ(s.fact, 1.5);
    inifsc(s, 2, 1); // converged: the factor rises
    EXPECT_DOUBLE_EQ(s.fact, 1.75);
    EXPECT_DOUBLE_EQ(s.flo, 1.5);
    inifsc(s, 3, 0); // failed: the factor falls
    EXPECT_DOUBLE_EQ(s.fact, 1.625);
    EXPECT_DOUBLE_EQ(s.fup, 1.75);
    EXPECT_EQ(s.converged_once, 1);
    EXPECT_DOUBLE_EQ(fsec.fact, 1.625);
    EXPECT_DOUBLE_EQ(fsec.factp, 1.75);
}

// A search whose steps all converge, or all fail, never brackets the
// factor: the report gives no factor (FSMAX or FSMIN would only be a bound)
// but the side of the interval where it lies, and the interval.  One that
// brackets it reports it, with the narrow-interval lines when it lies
// within the precision of a bound.
TEST_F(SafetyFactor, ASearchThatNeverBracketsTheFactorSaysSoInsteadOfGivingABound) {
    groups({1}, 10.0, 30.0);
    fsec.fsmin = 1.0;
    fsec.fsmax = 2.0;
    fsec.fsprc = 0.01;
    struct Case {
        const char *name;
        int32_t others, last; // outcomes of the steps before the last and of the last
        const char *said;
        bool factor;
    };
    const Case cases[] = {
        {"every step converges", 1, 1, "CAUTION : EVERY STEP CONVERGED, THE FACTOR LIES ABOVE THE SEARCH INTERVAL", false},
        {"every step fails", 0, 0, "CAUTION : NO STEP CONVERGED, THE FACTOR LIES BELOW THE SEARCH INTERVAL", false},
        {"every step converges but the last", 1, 0, "CAUTION : SEARCH INTERVAL TOO NARROW", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = listing().size();
        SafetySearch s;
        incrfs(s);
        const int32_t n = safety_steps();
        for (int32_t step = 1; step <= n; ++step) inifsc(s, step, c.others);
        affred(s, c.last, true);
        EXPECT_EQ(search_bracketed(s, c.last), c.factor);
        const std::string text = listing().substr(from);
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(text.find("Safety factor =") != std::string::npos, c.factor) << text;
        EXPECT_NE(text.find("Bounds of the search interval = [    1.0000,    2.0000]"), std::string::npos) << text;
        EXPECT_EQ(text.find("CONVERGENCE WAS NEVER OBTAINED") != std::string::npos, c.others == 0) << text;
    }
    // No step at all (an empty interval): nothing converged either.
    SafetySearch none;
    incrfs(none);
    EXPECT_FALSE(search_bracketed(none, 0));
}

TEST_F(SafetyFactor, StrengthsAreDividedFromTheValuesReadAndPutBack) {
    groups({10, 10, 11}, 10.0, 30.0);
    fseg.words(1) = 1;
    fseg.words(2) = 2; // group 2 listed after "EG"
    fsec.fsmin = 1.0;
    fsec.fsmax = 2.0;
    SafetySearch s;
    incrfs(s);
    inifsc(s, 1, 0); // 1.5
    EXPECT_NEAR(property(1, 5), 21.05, 0.005);
    EXPECT_NEAR(property(1, 5), std::atan(std::tan(std::numbers::pi / 6) / 1.5) * 180 / std::numbers::pi, 1e-10);
    EXPECT_DOUBLE_EQ(property(1, 4), 10.0 / 1.5);
    EXPECT_DOUBLE_EQ(property(2, 4), 10.0);
    EXPECT_DOUBLE_EQ(property(2, 5), 30.0);
    EXPECT_DOUBLE_EQ(property(3, 4), 10.0 / 1.5); // Von Mises: k alone
    EXPECT_DOUBLE_EQ(property(3, 5), 30.0);
    inifsc(s, 2, 1); // 1.75, from the values read, not from those of 1.5
    EXPECT_DOUBLE_EQ(property(1, 4), 10.0 / 1.75);
    restore_strengths(s);
    EXPECT_DOUBLE_EQ(property(1, 4), 10.0);
    EXPECT_DOUBLE_EQ(property(1, 6), 30.0);
}

// Toolbox groups: Mohr-Coulomb with potential 4 and Drucker-Prager with
// potential 5 reduce c, phi and the potential's angle (word 7); Drucker-
// Prager without potential keeps word 7, the second value of its ECR block.
TEST_F(SafetyFactor, ToolboxGroupsReduceTheDilatancyOfTheirPotentialOnly) {
    groups({10000, 10000, 10000}, 10.0, 30.0);
    const int32_t nreal = elem.ncm + elem.nprel;
    const int32_t codes[3][2] = {{4, 4}, {5, 5}, {5, 0}};
    for (int32_t g = 1; g <= 3; ++g) {
        model::kprop((g - 1) * elem.ncg + 3) = 0;
        model::kprop((g - 1) * elem.ncg + 4) = codes[g - 1][0];
        model::kprop((g - 1) * elem.ncg + 5) = codes[g - 1][1];
        model::vprop((g - 1) * nreal + 6) = g == 3 ? 0.01 : 10.0;
        model::vprop((g - 1) * nreal + 7) = g == 3 ? 0.5 : 20.0;
    }
    fsec.fsmin = 1.0;
    fsec.fsmax = 3.0;
    SafetySearch s;
    incrfs(s);
    inifsc(s, 1, 0); // 2
    const auto reduced = [](double a) { return std::atan(std::tan(a * std::numbers::pi / 180) / 2) * 180 / std::numbers::pi; };
    for (int32_t g = 1; g <= 3; ++g) {
        EXPECT_DOUBLE_EQ(property(g, 4), 5.0) << g;
        EXPECT_NEAR(property(g, 5), reduced(30.0), 1e-12) << g;
    }
    EXPECT_NEAR(property(1, 7), reduced(20.0), 1e-12);
    EXPECT_NEAR(property(2, 7), reduced(20.0), 1e-12);
    EXPECT_EQ(property(3, 6), 0.01);
    EXPECT_EQ(property(3, 7), 0.5);
}

// The watch under IMET 1 (a window of 50 iterations): a measure that keeps
// growing past 10 iterations above 100 diverges; one that falls steadily
// does not; a divergence flagged by the convergence test always stops.
TEST_F(SafetyFactor, DivergenceWatchFollowsTheTrendOfTheMeasure) {
    struct Case {
        int32_t ifsc, imet;
        std::vector<double> measures;
        int32_t diverges_at; // 0: never
    };
    std::vector<double> growing, falling, slow;
    for (int i = 1; i <= 60; ++i) {
        growing.push_back(10.0 * i);
        falling.push_back(1.0 / i);
    }
    for (int i = 1; i <= 40; ++i) slow.push_back(500.0 * std::pow(1.1, i));
    for (const Case &c : {Case{1, 1, growing, 11}, Case{1, 1, falling, 0}, Case{0, 1, growing, 0},
                          Case{1, 2, slow, 20}}) {
        fsec.ifsc = c.ifsc;
        DivergenceWatch w;
        int32_t found = 0;
        for (size_t i = 0; i < c.measures.size() && found == 0; ++i) {
            int32_t iconv = 0;
            if (detdiv(w, c.measures[i], 1e-6, static_cast<int32_t>(i + 1), 1000, c.imet, iconv))
                found = static_cast<int32_t>(i + 1);
        }
        EXPECT_EQ(found, c.diverges_at) << c.ifsc << " " << c.imet;
    }
    int32_t iconv = 3;
    DivergenceWatch w;
    fsec.ifsc = 0;
    EXPECT_TRUE(detdiv(w, 1.0, 1e-6, 1, 100, 1, iconv));
    EXPECT_EQ(iconv, 0);
}

} // namespace
} // namespace voran
