// VUDI's convergence test, its parameter vector and the pore pressures at
// the element node slots.
#include "families/consolidation/consolidation.hpp"
#include "families/consolidation/vudi_element.hpp"
#include "modules/consolidation/vudi_helpers.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {
namespace {

FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), int64_t(v.size())); }
FView<int32_t> view(std::vector<int32_t> &v) { return FView<int32_t>(v.data(), int64_t(v.size())); }

struct RateCase {
    const char *name;
    std::vector<double> r, ref;
    std::vector<int32_t> list;
    double tol, rate;
    int32_t conv;
};

class ConvergenceRate : public testing::ModelSandbox, public ::testing::WithParamInterface<RateCase> {};

TEST_P(ConvergenceRate, FollowsTheNormsOfTheCountedEntries) {
    RateCase t = GetParam();
    esexe.mexe = 0;
    double rate = -1.0;
    int32_t conv = -1;
    std::vector<int32_t> list = t.list.empty() ? std::vector<int32_t>{0} : t.list;
    convcp(int32_t(t.r.size()), view(t.r), view(t.ref), t.tol, rate, 1, conv, view(list), int32_t(t.list.size()));
    EXPECT_NEAR(rate, t.rate, 1e-15);
    EXPECT_EQ(conv, t.conv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvergenceRate,
    ::testing::Values(RateCase{"EveryEntryListed", {3.0, 4.0}, {1.0, 1.0}, {1, 2}, 1e-3, 0.0, 1},
                      RateCase{"ZeroReference", {0.0, 2.0}, {0.0, 0.0}, {}, 1e-3, 1.0, 0},
                      RateCase{"ListedEntryLeftOut", {100.0, 3.0, 4.0}, {1.0, 0.0, 50.0}, {1}, 0.2, 0.1, 1},
                      RateCase{"AboveTolerance", {3.0, 4.0}, {0.0, 10.0}, {}, 0.1, 0.5, 0},
                      RateCase{"TinyToleranceConverges", {3.0, 4.0}, {0.0, 10.0}, {}, 1e-10, 0.5, 1}),
    [](const auto &info) { return std::string(info.param.name); });

class ConvergenceTable : public testing::ModelSandbox {};

// A residual that is no number (a law's NaN) stops the run as the other
// non-linear modules stop (message 206), also where its reference is none
// or the tolerance passes every iteration: it is never a converged step.
TEST_F(ConvergenceTable, NotANumberStopsTheRun) {
    esexe.mexe = 0;
    for (const double tol : {1e-6, 1e-11}) {
        std::vector<double> r{1.0, std::nan("")}, ref{1.0, 1.0};
        std::vector<int32_t> list{0};
        double rate = 0.0;
        int32_t conv = -1;
        EXPECT_EQ(testing::exit_status_of([&] { convcp(2, view(r), view(ref), tol, rate, 3, conv, view(list), 0); }),
                  2)
            << tol;
        EXPECT_NE(status_file().find("206"), std::string::npos) << status_file();
        r = {1.0, 1.0};
        ref = {std::nan(""), 0.0};
        EXPECT_EQ(testing::exit_status_of([&] { convcp(2, view(r), view(ref), tol, rate, 3, conv, view(list), 0); }),
                  2)
            << tol;
    }
}

// The table head at the first iteration, a row each iteration, the closing
// line only on convergence.
TEST_F(ConvergenceTable, ClosesOnlyOnConvergence) {
    esexe.mexe = 2;
    std::vector<double> r{1.0}, ref{1.0}, small{1e-9};
    std::vector<int32_t> list{0};
    double rate = 0.0;
    int32_t conv = 0;
    convcp(1, view(r), view(ref), 1e-6, rate, 1, conv, view(list), 0);
    EXPECT_EQ(conv, 0);
    convcp(1, view(small), view(ref), 1e-6, rate, 2, conv, view(list), 0);
    EXPECT_EQ(conv, 1);
    const std::string text = listing();
    const std::string dashes = std::string(30, ' ') + std::string(36, '-');
    const std::string expected = dashes + "\n" + std::string(30, ' ') + "! iteration   ! taux sur le residu !\n" + dashes +
                                 "\n" + std::string(30, ' ') + "!       1     !   0.10000E+01      !\n" +
                                 std::string(30, ' ') + "!       2     !   0.10000E-08      !\n" + dashes + "\n";
    EXPECT_EQ(text, expected);
}

class RscsnlCapacity : public testing::ModelSandbox {};

// 27 points of 6 stresses fit the element residual's tables, 28 do not;
// nor does an integration record beyond 10000 values.
TEST_F(RscsnlCapacity, CheckedWhenTheModuleStarts) {
    pint.lpint = 10000;
    pint.npg_max = 27;
    check_rscsnl_capacity(3);
    pint.npg_max = 28;
    EXPECT_EQ(testing::exit_status_of([] { check_rscsnl_capacity(3); }), 1);
    pint.npg_max = 27;
    pint.lpint = 10001;
    EXPECT_EQ(testing::exit_status_of([] { check_rscsnl_capacity(2); }), 1);
}

TEST(ParameterVector, CopiesTheModelsCountAndClearsTheRest) {
    std::vector<double> vprop(100), p(100, 9.0);
    for (int32_t i = 0; i < 100; ++i) vprop[size_t(i)] = i + 1.0;
    trsvpm(124, 1, 0.0, view(vprop), view(p), 2);
    for (int32_t i = 1; i <= 100; ++i) EXPECT_EQ(p[size_t(i - 1)], i <= 21 ? double(i) : 0.0) << i;
    for (int32_t ndimf : {2, 3}) {
        std::fill(p.begin(), p.end(), 9.0);
        trsvpm(125, 1, 0.0, view(vprop), view(p), ndimf);
        for (double v : p) EXPECT_EQ(v, 0.0);
    }
    trsvpm(10, 0, 0.0, view(vprop), view(p), 3);
    EXPECT_EQ(p[5], 6.0);
    EXPECT_EQ(p[6], 0.0);
    trsvpm(10000, 1, 0.0, view(vprop), view(p), 2);
    EXPECT_EQ(p[99], 100.0);
}

// The creep relaxation of the element residual, by hand: plane strain,
// model 124 (creep block from parameter 6: t0 = 1, A = 1e-3, n = 1, M = 1,
// pc = 100), E = 1000, nu = 0.25 (G = lambda = 400); t1 = 0, t = 2, dt = 0.5,
// so c = A ((t0 - t1)/(t - t1))^n dt = 2.5e-4.  Point 1 at (0, -40, 0, -20)
// creeps: p' = 20, s = (20, -20, 0), F = 1200 - 320 > 0, grad F = 3 s +
// 28/3 I, de = c grad F / |grad F|, dsig = 2 G de + lambda tr(de) I.  Point
// 2 at (-10, -30, 0, -20) is inside the criterion (F = -20): unchanged.
class CreepRelaxation : public testing::ModelSandbox {
  protected:
    std::vector<int32_t> kprop{124, 1};
    std::vector<double> p = std::vector<double>(100, 0.0);
    std::vector<double> s{0.0, -40.0, 0.0, -20.0, -10.0, -30.0, 0.0, -20.0};
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        p[1] = 1000.0;
        p[2] = 0.25;
        const double creep[5] = {1.0, 1e-3, 1.0, 1.0, 100.0};
        for (int k = 0; k < 5; ++k) p[size_t(5 + k)] = creep[k];
        dynir.t0 = 0.0;
        dynir.time = 2.0;
        dynir.dt = 0.5;
    }
    void expect_unchanged() {
        const std::vector<double> before = s;
        relax_creep(view(kprop), view(p), view(s), 4, 2);
        for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], before[i]) << i;
    }
};

TEST_F(CreepRelaxation, TakesTheStepsCorrectionOffTheStresses) {
    relax_creep(view(kprop), view(p), view(s), 4, 2);
    const double g[3] = {60.0 + 28.0 / 3.0, -60.0 + 28.0 / 3.0, 28.0 / 3.0};
    const double m = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), c = 2.5e-4;
    const double trace = c * (g[0] + g[1] + g[2]) / m;
    const auto ds = [&](int i) { return 2.0 * 400.0 * c * g[i] / m + 400.0 * trace; };
    EXPECT_NEAR(ds(0), 0.192948, 1e-6);
    EXPECT_NEAR(s[0], 0.0 - ds(0), 1e-12);
    EXPECT_NEAR(s[1], -40.0 - ds(1), 1e-12);
    EXPECT_EQ(s[2], 0.0);
    EXPECT_NEAR(s[3], -20.0 - ds(2), 1e-12);
    const std::vector<double> inside{-10.0, -30.0, 0.0, -20.0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s[4 + i], inside[i]) << i;
}

TEST_F(CreepRelaxation, NothingWhileCreepIsOffOrNotStarted) {
    p[5] = 0.0; // t0 = 0: creep off
    expect_unchanged();
    p[5] = 3.0; // t0 after the current time
    expect_unchanged();
    // A model whose parameters the vector does not carry (125 in 2D).
    std::vector<double> vprop(100, 1.0);
    kprop[0] = 125;
    trsvpm(125, 1, 0.0, view(vprop), view(p), 2);
    expect_unchanged();
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// One 2D element of three slots holding nodes 1, 0 (an empty slot) and 2, at
// elevations 1 and 2; group 1 of material model 1 with gamma_w 10.
class PorePressures : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 2;
        codl.ndlt = 6;
        elem.nelt = 1;
        elem.ngrpe = 1;
        elem.ncg = 20;
        elem.ncm = 10;
        elem.nprel = 0;
        cont.nsig = 24;
        cont.ncomp = 8;
        model::knte.allocate(3);
        model::knte(1) = 1;
        model::knte(2) = 0;
        model::knte(3) = 2;
        model::kpnte.allocate(2);
        model::kpnte(1) = 1;
        model::kpnte(2) = 4;
        model::kdlnc.allocate(3);
        model::kdlnc(1) = 0;
        model::kdlnc(2) = 3;
        model::kdlnc(3) = 6;
        model::vcorg.allocate(4);
        model::vcorg(1) = 0.0;
        model::vcorg(2) = 1.0;
        model::vcorg(3) = 0.0;
        model::vcorg(4) = 2.0;
        model::kpgre.allocate(1);
        model::kpgre(1) = 1;
        model::kprop.allocate(20);
        model::kprop.fill(0);
        model::kprop(1) = 1;
        model::vprop.allocate(10);
        model::vprop.fill(0.0);
        rggw.word(1) = 4;
        model::vprop(4) = 10.0;
    }
    std::vector<double> press = std::vector<double>(9, -1.0);
};

// The water unit weight is the first value of the group's hydraulic block:
// after the elastic constants for the orthotropic models 34 (2D, slot 8) and
// 35 (3D, slot 9), whose plastic parameters follow the block; after all the
// mechanical parameters for the others.
TEST_F(PorePressures, WaterWeightIsReadFromTheHydraulicBlockOfEveryModel) {
    struct Case {
        int32_t ndim, imod, slot;
    };
    for (const Case &k : {Case{2, 34, 8}, Case{3, 35, 9}, Case{2, 2, 8}, Case{2, 1, jgw2(1)}, Case{3, 1, jgw3(1)}}) {
        SCOPED_TRACE(::testing::Message() << "NDIM " << k.ndim << ", model " << k.imod);
        codl.ndim = k.ndim;
        elem.ncm = 40;
        model::vprop.allocate(45);
        for (int32_t i = 1; i <= 45; ++i) model::vprop(i) = 100.0 + i; // no slot holds 9.81 but the block's
        model::vprop(k.slot) = 9.81;
        model::kprop(1) = k.imod;
        // As the group readers leave the record.
        for (int32_t m = 1; m <= 125; ++m) {
            rggw.word(m) = jgw2(m);
            rggw.word(125 + m) = jgw3(m);
        }
        EXPECT_EQ(group_water_weight(1), 9.81);
    }
}

TEST_F(PorePressures, FromTheHeadsWithEmptySlotsAndNegativeValuesAtZero) {
    std::vector<double> u{0, 0, 3.0, 0, 0, 1.0};
    presnl(view(u), view(u), view(press), 9);
    EXPECT_DOUBLE_EQ(press[0], 20.0);
    EXPECT_EQ(press[1], 0.0); // node 0
    EXPECT_EQ(press[2], 0.0); // head below the node
    // The imposed field at the node's elevation: no pressure there.
    std::vector<double> field{0, 0, 1.0, 0, 0, 5.0};
    presnl(view(u), view(field), view(press), 9);
    EXPECT_EQ(press[0], 0.0);
}

TEST_F(PorePressures, TotalStressesLoseThePressureOnTheNormalComponents) {
    std::vector<double> table(24, 1.0);
    press = {20.0, 0.0, 5.0, 0, 0, 0, 0, 0, 0};
    contnl(view(table), view(press), 9, 1);
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t q = 1; q <= 8; ++q) {
            const bool normal = q == 1 || q == 2 || q == 4;
            EXPECT_DOUBLE_EQ(table[size_t(k * 8 + q - 1)], normal ? 1.0 - press[size_t(k)] : 1.0) << k << ' ' << q;
        }
    contnl(view(table), view(press), 9, 2);
    for (double v : table) EXPECT_DOUBLE_EQ(v, 1.0);
    contnl(view(table), view(press), 9, 0);
    for (double v : table) EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST_F(PorePressures, HeldNodesTakeTheirElevationAndNoIncrement) {
    std::vector<double> u{0, 0, 3.0, 0, 0, 4.0}, delta(6, 1.0), pz(9, 7.0);
    std::vector<int32_t> kimperm{1, 0};
    impermcsnl(view(u), view(delta), view(pz), view(kimperm), 9);
    EXPECT_EQ(u[2], 1.0);
    EXPECT_EQ(delta[2], 0.0);
    EXPECT_EQ(pz[0], 0.0);
    EXPECT_EQ(pz[1], 7.0); // the empty slot is left alone
    EXPECT_EQ(u[5], 4.0);
    EXPECT_EQ(delta[5], 1.0);
}

} // namespace
} // namespace voran
