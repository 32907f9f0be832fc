// The DEVO driver in-process on one DBQ4 cell: the header rules (MEXE
// capped at 15), every degree of freedom numbered free, the symmetry flag
// cleared before the solver set-up, the work arrays released and the
// condition sets and load cases cleared when the module ends, after the
// transfer file of option PTX.
#include "modules/concrete/early_age/devo.hpp"

#include "records/fe.hpp"
#include "solvers/setup.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/whole/diffusion_data.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

std::string model_text() {
    const whole::RectangleMesh m(0.0, 1.0, 1, 0.0, 1.0, 1, false);
    const auto held = m.nodes_where([](const whole::Node &p) { return p.x < 1e-12; });
    return whole::model_records(m.coordinates(), 2, m.elements(), {"1 1 1. 1. 0. 1."}, {{held, 10.0}});
}

struct HeaderCase {
    int mexe, kept;
    const char *solver; // option lines that choose the solver
};

class DevoDriver : public testing::ModuleRun, public ::testing::WithParamInterface<HeaderCase> {
  protected:
    void TearDown() override {
        release_tab_mul();
        types::isolv = 0;
        ModuleRun::TearDown();
    }
};

TEST_P(DevoDriver, HeaderRulesAndStateLeftAtTheTimeStepping) {
    const HeaderCase &c = GetParam();
    start(8);
    const std::string devo = "DEVO\n" + std::to_string(c.mexe) + "\n5 0.\n2\n0. 1.\nCPU\nPTX\n" + c.solver;
    EXPECT_EQ(testing::exit_status_of([&] { 
        // A non-symmetric flag left before DEVO.
        run_modules(model_text() + devo, [](const std::string &keyword) {
            if (keyword == "COND") asse.nsym = 1;
        });
    }), -1);
    EXPECT_TRUE(exists("etude_calc.prtx"));
    EXPECT_EQ(esexe.mexe, c.kept);
    EXPECT_EQ(dtli.step, 1);
    EXPECT_EQ(asse.nsym, 0);
    // Every temperature an equation, in node order.
    EXPECT_EQ(reso.neq, 4);
    for (int32_t d = 1; d <= 4; ++d) EXPECT_EQ(model::kneq(d), d);
    // The symmetric pattern of one cell: the 6 terms above the diagonal.
    if (*c.solver != '\0') {
        EXPECT_EQ(stat_fac::nnz, 6);
    }
    EXPECT_FALSE(devo_m::vum.allocated());
    EXPECT_FALSE(devo_m::vkgs.allocated());
}

INSTANTIATE_TEST_SUITE_P(Cases, DevoDriver,
                         ::testing::Values(HeaderCase{20, 15, ""}, HeaderCase{15, 15, ""},
                                           HeaderCase{6, 6, "MUL\n1 0\n"}));

} // namespace
} // namespace voran
