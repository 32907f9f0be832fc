// The interfaces of module PROB on a small mesh of two MBT6 solids (groups
// 1 and 2) and three FDQ6 interfaces (groups 3 to 5): the strengths of
// young concrete against (a - a0) / (1 - a0), the stiffness from the
// neighbour moduli, and the critical interface of the tension and sliding
// criteria with hand-computed excesses.
#include "modules/concrete/probabilistic/prob.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class Interfaces : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kGroups = 5;
    FArray<int32_t> kprop, kmail, kpilot, kfd, kactif, ktac, kfrt, kinte, khyd;
    FArray<double> vprop, vpr00, vpr01, valph, vsig, dvsig, valpg, vhyd;

    void SetUp() override {
        testing::ModelSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        codl.ndim = 2;
        codl.nnt = 12;
        tact2.word(1) = 3;
        tact2.word(2) = 12;
        tact2.word(12) = 3;
        testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1},
                               {"MBT6", {7, 8, 9, 10, 11, 12}, 2},
                               {"FDQ6", {2, 3, 9, 7, 5, 11}, 3},
                               {"FDQ6", {2, 3, 9, 7, 5, 11}, 4},
                               {"FDQ6", {2, 3, 9, 7, 5, 11}, 5}});
        kprop.allocate(int64_t{elem.ncg} * kGroups);
        kprop.fill(0);
        vprop.allocate(int64_t{elem.ncm + elem.nprel} * kGroups);
        vprop.fill(0.0);
        kmail.allocate(2 * elem.nelt);
        kmail.fill(0);
        for (int32_t i = 3; i <= 5; ++i) {
            kmail(2 * i - 1) = 1;
            kmail(2 * i) = 2;
        }
        kpilot.allocate(kGroups);
        for (int32_t g = 1; g <= kGroups; ++g) kpilot(g) = g;
        kfd.allocate(elem.nelt);
        kfd.fill(0);
        kactif.allocate(elem.nelt);
        kactif.fill(-1);
        kfrt.allocate(elem.nelt);
        kfrt.fill(0);
        vpr00.allocate(2 * kGroups);
        vpr01.allocate(2 * kGroups);
        vpr01.fill(-1.0);
        for (int32_t g = 3; g <= 5; ++g) {
            vpr00(2 * g - 1) = 3.0 * g;
            vpr00(2 * g) = 1.5 * g;
        }
        valph.allocate(codl.nnt);
        // Solid 1 coupled with DEVO, ALP0 = 0.2 (KPROP(4) 1: at VPROP(9)).
        kp(1, 1) = 108;
        kp(5, 1) = 2;
        vp(9, 1) = 0.2;
        kp(1, 2) = 108;
        kp(5, 2) = 2;
        vp(9, 2) = 0.5;
        ktac.allocate(2 * 3 * 3);
        ktac.fill(1);
        vsig.allocate(12 * 3);
        vsig.fill(0.0);
        dvsig.allocate(12 * 3);
        dvsig.fill(0.0);
        for (int32_t g = 3; g <= 5; ++g) {
            kp(1, g) = 2;
            vp(1, g) = 1e4;
        }
    }

    int32_t &kp(int32_t k, int32_t g) { return kprop(int64_t{g - 1} * elem.ncg + k); }
    double &vp(int32_t k, int32_t g) { return vprop(int64_t{g - 1} * (elem.ncm + elem.nprel) + k); }

    void calvpr_(int32_t mode) {
        calvpr(model::ktype.view(), model::kpgre.view(), model::knte.view(), model::kpnte.view(), kmail.view(),
               kpilot.view(), vpr00.view(), vpr01.view(), valph.view(), vprop.view(), kprop.view(), kfd.view(),
               kactif.view(), mode);
    }
    void calyng_(int32_t mode, const ElementModulus &modulus) {
        calyng(model::ktype.view(), model::kpgre.view(), kmail.view(), kpilot.view(), kprop.view(), vprop.view(),
               kinte.view(), valpg.view(), 0, khyd.view(), vhyd.view(), mode, modulus);
    }
    int32_t dangm_(int32_t mode) {
        int32_t r = -1;
        dangm(model::kpgre.view(), model::ktype.view(), kprop.view(), ktac.view(), vpr01.view(), vsig.view(),
              dvsig.view(), vprop.view(), kfrt.view(), r, mode);
        return r;
    }
    // Normal and shear stress of the second point of interface k (1..3),
    // and the normal increment.
    void stress(int32_t k, double sn, double st, double dsn = 0.0) {
        vsig(12 * (k - 1) + 6) = sn;
        vsig(12 * (k - 1) + 7) = st;
        dvsig(12 * (k - 1) + 6) = dsn;
    }
    void solids_hydration(double a1, double a2) {
        for (int32_t n = 1; n <= 6; ++n) valph(n) = a1;
        for (int32_t n = 7; n <= 12; ++n) valph(n) = a2;
    }
    void expect_strengths(int32_t g, double f) const {
        EXPECT_NEAR(vpr01(2 * g - 1), f * 3.0 * g, 1e-12) << "group " << g;
        EXPECT_NEAR(vpr01(2 * g), f * 1.5 * g, 1e-12) << "group " << g;
    }
};

TEST_F(Interfaces, AlpeleAveragesOverEveryNode) {
    for (int32_t n = 1; n <= 12; ++n) valph(n) = n;
    double a = 0.0;
    alpele(model::knte.view(), model::kpnte.view(), valph.view(), 1, a);
    EXPECT_DOUBLE_EQ(a, 3.5);
    alpele(model::knte.view(), model::kpnte.view(), valph.view(), 3, a);
    EXPECT_DOUBLE_EQ(a, (2 + 3 + 9 + 7 + 5 + 11) / 6.0);
}

TEST_F(Interfaces, StrengthsGrowLinearlyAboveTheThreshold) {
    struct Case {
        double a1, a2, f;
        int32_t active;
    };
    // Mean 0.6 with ALP0 0.2: f = 0.5; at the threshold 0 and inactive; at
    // full hydration the drawn values.
    for (const Case &c : {Case{0.5, 0.7, 0.5, 1}, Case{0.1, 0.3, 0.0, 0}, Case{0.0, 0.2, 0.0, 0},
                          Case{1.0, 1.0, 1.0, 1}, Case{0.2, 0.3, 0.0625, 1}}) {
        SCOPED_TRACE(c.a1 + c.a2);
        solids_hydration(c.a1, c.a2);
        calvpr_(0);
        for (int32_t i = 3; i <= 5; ++i) {
            expect_strengths(i, c.f);
            EXPECT_EQ(kactif(i), c.active);
        }
        EXPECT_EQ(kactif(1), -1) << "solids untouched";
    }
}

TEST_F(Interfaces, CracksAndMissingNeighboursKeepTheDrawnValues) {
    solids_hydration(0.1, 0.1);
    kfd(3) = 1;
    vpr00(5) = 0.0; // the crack's pair
    vpr00(6) = 0.0;
    kmail(2 * 4) = 0;
    calvpr_(1);
    EXPECT_EQ(vpr01(5), 0.0);
    EXPECT_EQ(vpr01(6), 0.0);
    EXPECT_EQ(kactif(3), 1);
    expect_strengths(4, 1.0);
    EXPECT_EQ(kactif(4), 1);
    expect_strengths(5, 0.0);
    EXPECT_EQ(kactif(5), 0);
    // MODE 0 ignores the crack flag.
    calvpr_(0);
    EXPECT_EQ(kactif(3), 0);
}

TEST_F(Interfaces, InterfaceWhosePilotIsNotCoupledHasNoThreshold) {
    // Interface 3 beside solid 1 (ALP0 0.2), interfaces 4 and 5 with an
    // elastic first neighbour: their threshold is 0, not solid 1's.
    solids_hydration(0.15, 0.15);
    kp(5, 2) = 1;
    kmail(2 * 4 - 1) = 2;
    kmail(2 * 4) = 1;
    kmail(2 * 5 - 1) = 2;
    kmail(2 * 5) = 1;
    calvpr_(0);
    expect_strengths(3, 0.0);
    EXPECT_EQ(kactif(3), 0);
    expect_strengths(4, 0.15);
    EXPECT_EQ(kactif(4), 1);
    expect_strengths(5, 0.15);
}

TEST_F(Interfaces, StiffnessFromTheNeighbourModuli) {
    auto modulus = [](int32_t ie, int32_t mode) { return (ie == 1 ? 100.0 : 200.0) + 1000.0 * mode; };
    kp(1, 3) = 1; // adhesion: the stiffer
    kmail(2 * 5) = 0;
    calyng_(0, modulus);
    EXPECT_EQ(vp(1, 3), 200.0);
    EXPECT_EQ(vp(1, 4), 100.0);
    EXPECT_EQ(vp(1, 5), 1e4) << "a missing neighbour keeps the coefficient";
    calyng_(1, modulus);
    EXPECT_EQ(vp(1, 3), 1200.0);
    EXPECT_EQ(vp(1, 4), 1100.0);
}

TEST_F(Interfaces, StiffnessModeOtherThanMeanOrSmallestStops) {
    EXPECT_EQ(exit_status_of([&] { calyng_(2, [](int32_t, int32_t) { return 1.0; }); }), 1);
    EXPECT_NE(errors().find("STOP CALYNG : MODE 2 NON PREVU"), std::string::npos) << errors();
    EXPECT_EQ(vp(1, 3), 1e4);
}

// Without a modulus of its own calyng takes yngele's: solids of YOUNG 30000
// and 20000 fully hydrated at their three points (the ageing law then
// gives E back) give the Coulomb interfaces the smaller, 20000.
TEST_F(Interfaces, StiffnessFromTheElementModuliOfYngele) {
    vp(2, 1) = 30000.0;
    vp(2, 2) = 20000.0;
    pint.npg_max = 3;
    kinte.allocate(2 * elem.nelt);
    kinte.fill(0);
    kinte(2) = kinte(4) = 3;
    valpg.allocate(3 * elem.nelt);
    valpg.fill(1.0);
    calyng_(0, {});
    for (int32_t g = 3; g <= 5; ++g) EXPECT_NEAR(vp(1, g), 20000.0, 1e-9 * 20000.0) << g;
}

TEST_F(Interfaces, CriticalInterfaceInTension) {
    for (int32_t g = 3; g <= 5; ++g) {
        vpr01(2 * g - 1) = 2.0;
        vpr01(2 * g) = 1.0;
    }
    EXPECT_EQ(dangm_(1), 0) << "no stress";
    stress(1, 2.5, 0.0);        // excess 0.5
    stress(2, 2.0, 0.0, 1.2);   // 1.2
    stress(3, 3.0, 0.0, 0.2);   // 1.2, a tie: the first wins
    EXPECT_EQ(dangm_(1), 4);
    ktac(3 + 2) = 0; // interface 4 open at its second point
    EXPECT_EQ(dangm_(1), 5);
    kp(1, 5) = 1; // adhesion interfaces are not tested
    EXPECT_EQ(dangm_(1), 3);
    for (int32_t g = 3; g <= 5; ++g) vpr01(2 * g - 1) = 0.0; // all cracked
    EXPECT_EQ(dangm_(1), 0);
}

TEST_F(Interfaces, CriticalInterfaceInSliding) {
    for (int32_t g = 3; g <= 5; ++g) {
        vpr01(2 * g - 1) = 2.0;
        vpr01(2 * g) = 1.0;
        vp(4, g) = std::atan(0.5);
    }
    // Without FRT: |ST| - C.
    stress(1, -4.0, 1.5);
    stress(2, -1.0, -1.8);
    stress(3, 5.0, 0.5);
    EXPECT_EQ(dangm_(2), 4);
    // With FRT on interface 4: 0.5 x -1 + 1.8 - 1 = 0.3 < 0.5 of interface 3.
    kfrt(4) = 1;
    EXPECT_EQ(dangm_(2), 3);
    // And on interface 5: 0.5 x 5 + 0.5 - 1 = 2.
    kfrt(5) = 1;
    EXPECT_EQ(dangm_(2), 5);
}

TEST_F(Interfaces, SoftInterfaceFirstDoesNotShiftTheBlocks) {
    for (int32_t g = 3; g <= 5; ++g) {
        vpr01(2 * g - 1) = 2.0;
        vpr01(2 * g) = 1.0;
    }
    vp(1, 3) = 0.0; // no stiffness: never tested, its blocks still passed over
    stress(1, 0.0, 0.0);
    stress(2, 2.4, 0.0); // excess 0.4
    stress(3, 2.1, 0.0); // excess 0.1
    EXPECT_EQ(dangm_(1), 4);
    ktac(3 + 2) = 0; // interface 4 open at its own second point
    EXPECT_EQ(dangm_(1), 5);
}

} // namespace
} // namespace voran
