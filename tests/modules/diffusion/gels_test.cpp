// The frost law of module GELS on hand-computed values: the apparent
// capacity at and near 0, the conductivity of a node by its groups and
// state, the reference conductivity of shared nodes, the conversion of a
// step solution back to temperatures and its divergence test, and the
// node-group table with its limit of 50 groups.
#include "laws/diffusion/diffusion_laws.hpp"
#include "modules/diffusion/gels.hpp"

#include "kernel/stop.hpp"
#include "records/modules.hpp"
#include "tests/output/output_fixture.hpp"

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

// Group properties CCVNG, CCVG, LAMNG, LAMG, ALPHA of two groups.
std::vector<double> two_groups() { return {2.0e6, 1.8e6, 1.5, 2.0, 1.0e8, 3.0e6, 2.5e6, 1.0, 3.0, 0.0}; }

FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), int64_t(v.size())); }
FView<int32_t> view(std::vector<int32_t> &v) { return FView<int32_t>(v.data(), int64_t(v.size())); }

struct CapacityCase {
    const char *name;
    int32_t option;
    double t, expected;
};

class GelsCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(GelsCapacity, ApparentCapacity) {
    const CapacityCase &k = GetParam();
    std::array<double, 2> c{2.0e6, 1.8e6}, lambda{1.5, 2.0};
    EXPECT_DOUBLE_EQ(capcal(k.option, k.t, 1.0e8, FView<double>(c.data(), 2), FView<double>(lambda.data(), 2)),
                     k.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gels, GelsCapacity,
    ::testing::Values(CapacityCase{"AtZeroUnfrozenPlusFiveL", 1, 0.0, 2.0e6 + 5.0 * 1.0e8},
                      CapacityCase{"JustBelowZeroFrozen", 1, -0.0001, 1.8e6 + 0.5 * 1.0e8 / 0.1001},
                      CapacityCase{"FarBelowZero", 1, -99.9, 1.8e6 + 0.5 * 1.0e8 / 100.0},
                      CapacityCase{"OverConductivityUnfrozen", 2, 0.9, (2.0e6 + 0.5 * 1.0e8) / 1.5},
                      CapacityCase{"OverConductivityFrozen", 2, -0.9, (1.8e6 + 0.5 * 1.0e8) / 2.0}),
    [](const auto &info) { return std::string(info.param.name); });

// Node 1 in group 1, node 2 in group 2, node 3 in both.
struct ThreeNodes {
    std::vector<double> vprop = two_groups(), ctref = std::vector<double>(3, 0.0);
    std::vector<int32_t> ncp = {1, 1, 2};
    FArray2<int32_t> icp = FArray2<int32_t>(3, kFrostGroupsPerNode);
    ThreeNodes() {
        icp.fill(0);
        icp(1, 1) = 1;
        icp(2, 1) = 2;
        icp(3, 1) = 2;
        icp(3, 2) = 1;
        refct(view(ncp), icp, view(vprop), 5, view(ctref), 3);
    }
};

TEST(Gels, SharedNodeTakesTheMeanOfItsGroupsWhateverItsState) {
    ThreeNodes n;
    EXPECT_DOUBLE_EQ(n.ctref[2], ((1.5 + 2.0) / 2.0 + (1.0 + 3.0) / 2.0) / 2.0);
    std::vector<double> t = {-1.0, 0.0, -5.0}, scale(3, 0.0);
    cphy.freezing = 0.0;
    chgvar(view(t), view(n.ncp), n.icp, view(n.ctref), view(n.vprop), 5, view(scale), 3);
    EXPECT_EQ(scale, (std::vector<double>{2.0, 1.0, n.ctref[2]}));
}

class GelsConversion : public testing::OutputSandbox {};

// x vscale = DT lambda T, lambda in the state of the sign of x.
TEST_F(GelsConversion, StepSolutionBackToTemperatures) {
    ThreeNodes n;
    const double dt = 10.0;
    std::vector<double> t = {4.0, 0.0, 0.0}, scale = {1.5, 1.0, n.ctref[2]};
    std::vector<double> x = {-3.0, 20.0, -7.0};
    double tmin = 0.0, tmax = 0.0;
    EXPECT_FALSE(calcig(dt, view(n.vprop), 5, view(n.ctref), view(n.ncp), n.icp, view(t), view(x), view(scale), tmin,
                        tmax, 3));
    EXPECT_DOUBLE_EQ(x[0], -4.5);
    EXPECT_DOUBLE_EQ(t[0], -4.5 / (dt * 2.0));
    EXPECT_DOUBLE_EQ(t[1], 20.0 / (dt * 1.0));
    EXPECT_DOUBLE_EQ(t[2], -7.0 / dt);
    EXPECT_DOUBLE_EQ(tmin, -0.7);
    EXPECT_DOUBLE_EQ(tmax, 4.0); // the first temperature before the conversion
    EXPECT_EQ(listing().find("diverge"), std::string::npos);
}

TEST_F(GelsConversion, TemperatureBeyondAbsoluteZeroIsADivergence) {
    ThreeNodes n;
    std::vector<double> t(3, 0.0), scale = {2.0, 1.0, n.ctref[2]}, x = {-2.7317e3, 0.0, 0.0};
    double tmin = 0.0, tmax = 0.0;
    EXPECT_TRUE(calcig(1.0, view(n.vprop), 5, view(n.ctref), view(n.ncp), n.icp, view(t), view(x), view(scale), tmin,
                       tmax, 3));
    EXPECT_NE(listing().find("L'algorithme diverge."), std::string::npos);
    // Exactly 273.16 is not a divergence.
    t.assign(3, 0.0);
    x = {-2.0 * 273.16, 0.0, 0.0};
    scale = {1.0, 1.0, n.ctref[2]};
    EXPECT_FALSE(calcig(1.0, view(n.vprop), 5, view(n.ctref), view(n.ncp), n.icp, view(t), view(x), view(scale), tmin,
                        tmax, 3));
    EXPECT_DOUBLE_EQ(t[0], -273.16);
}

// Two cells of type D sharing nodes 2 and 3 and one other cell: node 2
// meets group 4 then group 7, once each; a node of the other cell alone
// gets no group.
TEST(Gels, NodeGroupsInTheOrderTheElementsMeetThem) {
    FArray<int32_t> knte(10), kpnte(4), kpgre(3);
    FArray<std::string> ktype(3);
    const int32_t nodes[] = {1, 2, 3, 2, 3, 4, 4, 5, 0, 0};
    for (int32_t i = 1; i <= 10; ++i) knte(i) = nodes[i - 1];
    kpnte(1) = 1, kpnte(2) = 4, kpnte(3) = 7, kpnte(4) = 9;
    ktype(1) = "DBT3    ", ktype(2) = "DBT3    ", ktype(3) = "EB2     ";
    kpgre(1) = 4, kpgre(2) = 7, kpgre(3) = 4;
    FArray2<int32_t> icp(5, kFrostGroupsPerNode);
    icp.fill(0);
    FArray<int32_t> ncp(5);
    ncp.fill(0);
    calicp(knte.view(), kpnte.view(), ktype, kpgre.view(), icp, ncp.view(), 5);
    EXPECT_EQ(ncp(1), 1);
    EXPECT_EQ(ncp(2), 2);
    EXPECT_EQ(icp(2, 1), 4);
    EXPECT_EQ(icp(2, 2), 7);
    EXPECT_EQ(ncp(4), 1);
    EXPECT_EQ(ncp(5), 0);
}

} // namespace
} // namespace voran
