// Whole runs of module MPNL: the Biot-Terzaghi column of the MPLI runs
// solved by equilibrium iterations under every method family.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The column of OBQ84 (linear pressures on the mid-sides) gives the same
// values; its point stresses are extrapolated as those of a Q8.
TEST(MpnlColumnOfObq84, BiotTerzaghiValues) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ84", mpnl(0, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

// IMET1 1 with MPLI's full integration rule (ITN) solves the same linear
// steps as MPLI: every stored value of every set is MPLI's within 1e-6
// relative (against the largest value of its block for values near 0).
TEST(MpnlColumnLikeMpli, EveryStoredValue) {
    const Column m(2);
    const Study a = run_voran(column_data(m, "OBQ8", "MPLI\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    const Study b = run_voran(column_data(m, "OBQ8", mpnl(1, 373, kTable, "CFT\n0 372*1\nITN\n" + kStored)));
    ASSERT_EQ(a.exit_status, 0) << a.dir;
    ASSERT_EQ(b.exit_status, 0) << b.dir;
    const Rsv4File fa = read_rsv4(a.read("etude_calc.rsv4")), fb = read_rsv4(b.read("etude_calc.rsv4"));
    ASSERT_TRUE(fa.ok);
    ASSERT_TRUE(fb.ok);
    ASSERT_EQ(fa.sets.size(), 6u);
    ASSERT_EQ(fb.sets.size(), fa.sets.size());
    size_t compared = 0;
    for (size_t k = 0; k < fa.sets.size(); ++k) {
        const Rsv4Set &sa = fa.sets[k], &sb = fb.sets[k];
        EXPECT_EQ(sa.number(), sb.number());
        EXPECT_EQ(sa.head.v[0], sb.head.v[0]) << k;
        for (const Rsv4Block &ba : sa.blocks) {
            const Rsv4Block *bb = sb.find(ba.kind(), ba.group(), ba.title());
            ASSERT_NE(bb, nullptr) << k << ' ' << ba.kind() << ' ' << ba.title();
            ASSERT_EQ(bb->values.size(), ba.values.size()) << ba.title();
            double scale = 0.0;
            for (float v : ba.values) scale = std::max(scale, std::fabs(double(v)));
            for (size_t i = 0; i < ba.values.size(); ++i) {
                const double x = ba.values[i], y = bb->values[i];
                const double d = std::fabs(x - y) / std::max(std::fabs(x), 1e-3 * scale + 1e-30);
                EXPECT_LE(d, 1e-6) << k << ' ' << ba.title() << ' ' << i << ": " << x << " " << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000u);
    keep_on_failure(a);
    keep_on_failure(b);
}

} // namespace
} // namespace voran::whole
