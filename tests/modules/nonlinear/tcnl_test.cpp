// Module TCNL run in-process, to look at what it leaves behind: a symmetry
// flag left at 1 by an earlier module does not change its matrix storage,
// the internal-variable count is raised to 4, its work arrays are released.
#include "modules/nonlinear/tcnl.hpp"

#include "tests/modules/module_run.hpp"

#include "records/fe.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

class TcnlInProcess : public ModuleRun {};

// The degree-of-freedom values of a TCNL restart file (its first record:
// a 4-byte count, then the 8-byte reals, big-endian).
std::vector<double> stored_dofs(const std::vector<unsigned char> &bytes) {
    std::vector<double> out;
    if (bytes.size() < 8) return out;
    const auto u32 = [&](std::size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    const std::size_t length = u32(0);
    for (std::size_t at = 8; at + 8 <= 4 + length; at += 8) {
        uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | bytes[at + i];
        double v = 0.0;
        std::memcpy(&v, &bits, 8);
        out.push_back(v);
    }
    return out;
}

// Two unit blocks of MBQ8 (plane strain, nu = 0), the lower held at every
// node, the upper on a bonded Coulomb joint, held horizontally on its axis,
// under p = 100 on its top face: the upper block shortens by p / E.
const std::string kModel = "COOR\n2 0\n16 2\n0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
                           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
                           "ELEM\n2 0\n3 2\n1 9 17 23\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
                           "MBQ8 MBQ8 FDQ6\n1 1 2\nblocks\n1 1 0.0 3.0E4 0.0\ninterface\n2 1 1 1.5E-2 1000. 5. 30. 0.\n"
                           "COND\n1\nNUL\n1\n1 8 1\n1 1\n2\n2 10 15\n1 0\n0\n"
                           "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n-16.666666666666668 -66.666666666666671 "
                           "-16.666666666666668\n0\n";

TEST_F(TcnlInProcess, ASymmetryFlagLeftByAnEarlierModuleChangesNothing) {
    start();
    bool ran = false;
    run_modules(kModel + "TCNL\n0\n1 20 1e-8\n0 1 1 1\n1.0\nSTK\nstate.bin\n", [&](const std::string &keyword) {
        if (keyword == "CHAR") {
            // What a diffusion module or a non-associated DUVU leaves.
            asse.nsym = 1;
            tvplas.nvar = 2;
        }
        if (keyword != "TCNL") return;
        ran = true;
        EXPECT_EQ(asse.nsym, 0);
        EXPECT_EQ(tvplas.nvar, 4);
        EXPECT_FALSE(tcnl_m::vplas.allocated());
        EXPECT_FALSE(tcnl_m::vkgs.allocated());
        EXPECT_FALSE(tcnl_m::ktac.allocated());
        EXPECT_EQ(frep.write_unit, 0) << "the restart file is closed at the module's end";
    });
    ASSERT_TRUE(ran);
    const std::vector<double> u = stored_dofs(read_bytes("state.bin"));
    ASSERT_EQ(u.size(), 32u);
    // Node 10 (dofs 19, 20) at the foot of the upper block's axis, node 15
    // (29, 30) at its top.
    EXPECT_NEAR(u[29] - u[19], -100.0 / 3.0e4, 1e-9);
    for (int node : {9, 11, 14, 16}) EXPECT_NEAR(u[size_t(2 * node - 2)], 0.0, 1e-12) << node;
}

TEST(TcnlFreezingRule, AChangeAfterASettledIterationPastIterpSwitchesTheTestsOff) {
    // ITERP 3: iterations 1 to 3 never arm the rule; iteration 4 without a
    // pending stiffness arms it, iteration 5 with one switches the tests
    // off for good.
    TcnlSettings s;
    s.iterp = 3;
    s.knp = s.knd = s.knf = 1;
    int32_t freeze = 1;
    const int32_t pending[] = {0, 1, 0, 0, 1, 0};
    const int32_t expected[] = {1, 1, 1, 0, -1, -1};
    for (int32_t it = 1; it <= 6; ++it) {
        freeze_contact_tests(it, pending[it - 1], freeze, s);
        EXPECT_EQ(freeze, expected[it - 1]) << it;
        const int32_t on = it < 5 ? 1 : 0;
        EXPECT_EQ(s.knp, on) << it;
        EXPECT_EQ(s.knd, on) << it;
        EXPECT_EQ(s.knf, on) << it;
    }
    // A pending stiffness before any settled iteration does not switch
    // them off.
    TcnlSettings t;
    t.iterp = 0;
    t.knp = t.knd = t.knf = 1;
    freeze = 1;
    freeze_contact_tests(1, 1, freeze, t);
    freeze_contact_tests(2, 1, freeze, t);
    EXPECT_EQ(freeze, 1);
    EXPECT_EQ(t.knf, 1);
}

} // namespace
} // namespace voran::testing
