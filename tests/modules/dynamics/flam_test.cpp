// Module FLAM in-process, on a cantilever of two plane beams under an axial
// force, whose clamped end takes a prescribed value: what the module leaves
// to the modules after it, on every solver path.  The axial-force state of
// the bar families is 0 again, the work arrays are released, the work files
// closed, the pivot policy and the prescribed values those it found, and
// the module loop reads the next keyword.
#include "modules/dynamics/flam.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

constexpr const char *kCantilever = R"(COOR
1 0
3 2
0 0  2 0  4 0
ELEM
1 0
2 1
1 3 5
1 2  2 3
PB2 PB2
1 1
beams
12 7850. 2.1E11 0.3 0.08 0.0666667 1.0666667E-3 0.
COND
1
IMP
2
1 1
1
1.E-3
2
1 1
2
0.
2
1 1
3
0.
0
CHAR
1
SOL
0
2
1 3
1
-1.E6
0
)";

struct PathCase {
    const char *name;
    const char *options; // the option lines after the records
    int32_t matrix_limit; // the words for matrices, 0 for the default
};

class FlamRun : public testing::ModuleRun, public ::testing::WithParamInterface<PathCase> {};
class FlamRunRefusal : public testing::ModuleRun {};

TEST_P(FlamRun, LeavesTheModelAndTheRunAsItFoundThem) {
    start();
    if (GetParam().matrix_limit > 0) alloc.matrix_limit = GetParam().matrix_limit;
    types::gerpiv = 7;
    std::vector<std::string> after;
    std::vector<double> prescribed;
    run_modules(std::string(kCantilever) + "FLAM\n0\n0.\n2\n0\n1.E-10\n50\n0\n" + GetParam().options +
                    "FLAM\n0\n-10.\n1\n0\n1.E-10\n50\n0\n",
                [&](const std::string &keyword) {
                    after.push_back(keyword);
                    if (keyword == "CHAR") prescribed.assign(model::vdimp.data(), model::vdimp.data() + cond.nclt);
                    if (keyword != "FLAM") return;
                    EXPECT_EQ(flam07.value, 0);
                    EXPECT_EQ(types::gerpiv, 7);
                    for (int32_t unit : {frigi.unit1, frigi.unit2, fint.unit}) EXPECT_EQ(unit, 0);
                    EXPECT_EQ(matrix.nbloc > 1, GetParam().matrix_limit > 0);
                    EXPECT_FALSE(flam_m::subspace.vecpr.allocated());
                    EXPECT_FALSE(flam_m::vkgs.allocated());
                    ASSERT_EQ(prescribed.size(), 3u);
                    for (int32_t i = 1; i <= cond.nclt; ++i)
                        EXPECT_EQ(model::vdimp(i), prescribed[static_cast<std::size_t>(i - 1)]) << i;
                });
    EXPECT_EQ(after, (std::vector<std::string>{"COOR", "ELEM", "COND", "CHAR", "FLAM", "FLAM"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, FlamRun,
                         ::testing::Values(PathCase{"SkylineInMemory", "", 0},
                                           PathCase{"SkylineInBlocks", "", 25},
                                           PathCase{"Multifrontal", "MUL\n1 0\n", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A group whose family gives no geometric stiffness is refused before
// anything is computed, the group and its type named: here a conduction
// group beside the beams, which would count for nothing in the factors.
TEST_F(FlamRunRefusal, GroupOfAFamilyWithoutGeometricStiffnessIsRefusedWhenRead) {
    std::string model = kCantilever;
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    };
    replace("3 2\n0 0  2 0  4 0\n", "7 2\n0 0  2 0  4 0\n0 1  1 1  1 2  0 2\n");
    replace("2 1\n1 3 5\n1 2  2 3\nPB2 PB2\n1 1\n", "3 2\n1 3 5 9\n1 2  2 3\n4 5 6 7\nPB2 PB2 DBQ4\n1 1 2\n");
    replace("1.0666667E-3 0.\n", "1.0666667E-3 0.\nconduction\n1 1 1. 1. 0. 1.\n");
    start();
    const int status = testing::exit_status_of(
        [&] { run_modules(model + "FLAM\n0\n0.\n2\n0\n1.E-10\n50\n0\n", [](const std::string &) {}); });
    EXPECT_EQ(status, 1);
    const std::string said = screen();
    EXPECT_NE(said.find("READING PROPERTIES OF GROUP:       2"), std::string::npos) << said;
    EXPECT_NE(said.find("\"DBQ4\" not expected (FLAM)"), std::string::npos) << said;
    EXPECT_EQ(said.find("CPU"), std::string::npos) << said;
}

} // namespace
} // namespace voran
