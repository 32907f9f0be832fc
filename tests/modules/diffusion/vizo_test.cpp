// Module VIZO in process: what the model holds after the module (its
// condition set and load case, until a COND or a CHAR defines them anew, the
// solver choice of the earlier modules, the mass condensation flag) and its
// work arrays released.
#include "modules/diffusion/vizo.hpp"

#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/whole/diffusion_data.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

class VizoModule : public testing::ModuleRun {};

// Two DBQ4 cells on [0, 2] x [0, 1] (model 90, C = D = 1), the face x = 0
// held at 0, a volume source over group 1; ICONDM = 1, three steps.
std::string strip_with_load() {
    const whole::RectangleMesh m(0.0, 2.0, 2, 0.0, 1.0, 1, false);
    return whole::model_records(m.coordinates(), 2, m.elements(),
                                {"90 1\n2\n1. 1. 0. 1. 1. 0.\n0 0 0\n0. 200.\n0. 200."},
                                {{m.nodes_where([](const whole::Node &p) { return p.x == 0.0; }), 0.0}}) +
           "CHAR\n1\nDVU\n1 1 1.\nVIZO\n0\nP\n10 1e-9\n1\n0.5\n0\n4\n0. 0.1 0.1 0.1\nINI\n0\n1\n1.\n";
}

TEST_F(VizoModule, LeavesItsConditionSetAndLoadCaseAndItsSolverChoiceUntouched) {
    start();
    // A sparse solver chosen when VIZO starts: VIZO works on the skyline and
    // gives the choice back.
    int32_t sets_before = -1, cases_before = -1;
    bool ran = false;
    const auto sparse_at_vizo = [](const std::string &keyword) {
        if (keyword == "VIZO") types::isolv = 2;
    };
    try {
        run_modules(strip_with_load(), [&](const std::string &keyword) {
            if (keyword == "CHAR") {
                sets_before = condt.nset;
                cases_before = cchar.nchar;
            }
            if (keyword != "VIZO") return;
            ran = true;
            EXPECT_EQ(condt.nset, 1);
            EXPECT_EQ(cchar.nchar, 1);
            EXPECT_TRUE(sets_taken.conditions);
            EXPECT_TRUE(sets_taken.loads);
            EXPECT_EQ(types::isolv, 2);
            EXPECT_EQ(condsm.icondm, 1);
            EXPECT_EQ(dtli.step, 3);
            EXPECT_FALSE(vizo_m::vumk.allocated());
            EXPECT_FALSE(vizo_m::vkgs.allocated());
            EXPECT_FALSE(vizo_m::kperm.allocated());
        }, sparse_at_vizo);
    } catch (const RunStop &) {
        ADD_FAILURE() << screen() << errors();
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(sets_before, 1);
    EXPECT_EQ(cases_before, 1);
}

} // namespace
} // namespace voran
