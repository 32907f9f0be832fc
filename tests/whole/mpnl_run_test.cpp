// Whole runs of module MPNL: the Biot-Terzaghi column of the MPLI runs
// solved by equilibrium iterations under every method family.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options, int niter = 10) {
    return "MPNL\n0\n" + std::to_string(niter) + " 1.E-6\n" + std::to_string(imet1) + '\n' + std::to_string(npas1) +
           '\n' + times + '\n' + options;
}

struct MethodCase {
    const char *name;
    int imet1;
};

class MpnlColumn : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MpnlColumn, BiotTerzaghiValues) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ8", mpnl(GetParam().imet1, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "MPNL");
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlColumn,
                         ::testing::Values(MethodCase{"ThetaTwoThirds", 0}, MethodCase{"FixedPoint", 1},
                                           MethodCase{"FixedPointEveryStep", 2}, MethodCase{"Newton", 3},
                                           MethodCase{"NewtonWithRateControl", 31}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
