// The mean heat rate of a step along a heat-release law against hand
// values: inside an interval, across several, up to QMAX and past it, with
// an Arrhenius factor, and the interval pointer following the heat.
#include "modules/concrete/early_age/hydration_source.hpp"

#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

// The table QEXO = 0, 20, 30, 35 with rates 2, 0.5, 1/6 (the adiabatic
// test from 20 of heat 0, 20, 30, 35 at t = 0, 10, 30, 60).
void set_law() {
    qab = Qab{};
    cqab.intervals = 3;
    const std::vector<double> q = {0.0, 20.0, 30.0, 35.0}, r = {2.0, 0.5, 1.0 / 6.0};
    for (int k = 1; k <= 4; ++k) qab.word(106 + k) = q[size_t(k - 1)];
    for (int k = 1; k <= 3; ++k) qab.word(206 + k) = r[size_t(k - 1)];
}

TEST(Fexo, MeanRateAlongTheLaw) {
    struct Case {
        const char *name;
        double q;
        int32_t ind;
        double e, dt, rate;
        int32_t ind_after;
    };
    const std::vector<Case> cases = {
        {"inside interval 1", 0.0, 2, 1.0, 4.0, 2.0, 2},
        {"Arrhenius factor", 0.0, 2, 0.5, 4.0, 1.0, 2},
        // 20 at t = 10, then 0.5 for 2: 41 - 20 = 21 over 12.
        {"into interval 2", 0.0, 2, 1.0, 12.0, 21.0 / 12.0, 2},
        // 20 in 10, 10 in 20, 5 in 30: all 35 within 100.
        {"to QMAX", 0.0, 2, 1.0, 100.0, 0.35, 2},
        {"pointer moves up", 25.0, 2, 1.0, 2.0, 0.5, 3},
        {"pointer moves down", 5.0, 4, 1.0, 1.0, 2.0, 2},
        {"at QMAX", 35.0, 4, 1.0, 1.0, 0.0, 4},
        {"past QMAX", 36.0, 3, 1.0, 1.0, 0.0, 3},
    };
    set_law();
    for (const Case &c : cases) {
        int32_t ind = c.ind;
        EXPECT_NEAR(fexo(c.q, ind, c.e, c.dt), c.rate, 1e-14) << c.name;
        EXPECT_EQ(ind, c.ind_after) << c.name;
    }
}

} // namespace
} // namespace voran
