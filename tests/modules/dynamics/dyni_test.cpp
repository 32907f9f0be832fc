// Module DYNI run in-process on a spring-mass oscillator of family 10 held
// at node 1: the effective matrix is factorised once when the active
// condition sets keep their pattern and once more at each change of it
// (skyline in memory and multifrontal); the header's MEXE and M1 are capped
// at 1 and 2; the numbering of the model (node 1 prescribed) is given back
// when the module ends.
#include "modules/dynamics/dyni.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

constexpr const char *kOscillator = "COOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n2 2\n1 3 4\n1 2 2\nSP1R SP1M\n1 2\n"
                                    "spring\n0 39.4784176 -39.4784176 39.4784176\nmass\n0 1.\n"
                                    "COND\n1\nNUL\n1\n1 1 1\n1\n0\n";

// NPAS1 = 8; LIM with the activity of the one condition set per time point.
std::string dyni(const std::string &activity, const std::string &header = "0 0", const std::string &more = "") {
    std::string lim;
    if (!activity.empty()) lim = "LIM\n0\n" + activity + "\n1. 1. 1. 1. 1. 1. 1. 1.\n";
    return "DYNI\n" + header + "\n8\n0. 0.05\nINI\n0\n0. 0.01\n0. 0.\n" + lim + more;
}

class DyniRun : public testing::ModuleRun {};

struct FactorisationCase {
    const char *name;
    const char *activity;
    const char *solver;
    int factorisations;
};

class DyniFactorisations : public testing::ModuleRun, public ::testing::WithParamInterface<FactorisationCase> {};

TEST_P(DyniFactorisations, EffectiveMatrixIsFactorisedAgainOnlyWhenTheActiveSetsChange) {
    const FactorisationCase &c = GetParam();
    start();
    int32_t count = -1;
    run_modules(std::string(kOscillator) + dyni(c.activity, "0 0", c.solver), [&](const std::string &keyword) {
        if (keyword == "DYNI") count = dyni_m::factorisations;
    });
    EXPECT_EQ(count, c.factorisations);
}

INSTANTIATE_TEST_SUITE_P(Dyni, DyniFactorisations,
                         ::testing::Values(FactorisationCase{"SamePattern", "", "", 1},
                                           FactorisationCase{"OffAtFourOnAtSeven", "1 1 1 0 0 0 1 1", "", 3},
                                           FactorisationCase{"Multifrontal", "1 1 1 0 0 0 1 1", "MUL\n1 0\n", 3},
                                           FactorisationCase{"InactiveFlagTwoOnce", "1 1 2 1 1 1 1 1", "", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DyniRun, ModelNumberingAndHeaderCapsAfterTheModule) {
    start();
    std::vector<int32_t> kneq;
    int32_t neq = 0, mexe = 0, m1 = 0;
    run_modules(std::string(kOscillator) + dyni("", "7 5"), [&](const std::string &keyword) {
        if (keyword != "DYNI") return;
        neq = reso.neq;
        for (int32_t d = 1; d <= codl.ndlt; ++d) kneq.push_back(model::kneq(d));
        mexe = esexe.mexe;
        m1 = esexe.more(4);
    });
    EXPECT_EQ(neq, 1);
    EXPECT_EQ(kneq, (std::vector<int32_t>{-1, 1}));
    EXPECT_EQ(mexe, 1);
    EXPECT_EQ(m1, 2);
}

} // namespace
} // namespace voran
