// The energy test of module MCCB against hand-computed energies: the first
// iteration never converges, EN = |rhs . du| against |TOL EN1| and 1e-12,
// and a not-a-number energy stops the run.
#include "modules/concrete/early_age/mccb.hpp"

#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace voran::testing {
namespace {

class Tstmccb : public ModelSandbox {};

TEST_F(Tstmccb, EnergyAgainstTheFirstIterationsAndNotANumber) {
    FArray<double> du{0.5, 1.0}, rhs{2.0, 1.0};
    struct Case {
        double en1, tol;
        int32_t neq, iter;
        bool more;
    };
    // EN = |2 . 0.5 + 1 . 1| = 2 (0 with no equation).
    const Case cases[] = {
        {0.0, 0.1, 2, 1, true},     // iteration 1 always goes on
        {25.0, 0.1, 2, 2, false},   // 2 <= 2.5
        {15.0, 0.1, 2, 2, true},    // 2 > 1.5
        {-15.0, 0.2, 2, 3, false},  // |TOL EN1| = 3
        {1.0, 0.0, 0, 2, false},    // no equation: EN = 0 <= 1e-12
        {1.0, 0.0, 2, 2, true},     // TOL 0: only EN <= 1e-12 ends the step
    };
    for (const Case &c : cases) EXPECT_EQ(tstmccb(du.view(), rhs.view(), c.neq, c.en1, c.tol, c.iter), c.more);
    FArray<double> tiny{1e-13, 0.0};
    EXPECT_FALSE(tstmccb(tiny.view(), rhs.view(), 2, 0.0, 0.0, 2));
    du(1) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(exit_status_of([&] { tstmccb(du.view(), rhs.view(), 2, 20.0, 0.1, 2); }), 2);
    EXPECT_EQ(status_file(), "  206\n");
    du(1) = 0.5;
    EXPECT_EQ(exit_status_of([&] { tstmccb(du.view(), rhs.view(), 2, std::numeric_limits<double>::quiet_NaN(), 0.1, 2); }),
              2);
    EXPECT_EQ(status_file(), "  206\n");
}

} // namespace
} // namespace voran::testing
