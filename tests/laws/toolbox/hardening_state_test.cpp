// The start values of the hardening state, inp000, for groups read by the
// toolbox reader: the preconsolidation of a stress on the Cam-Clay ellipse,
// the depth rule, the four branches of the egg-shaped rule, the S-Clay1
// anisotropy on both sides of axisymmetry, the H1 slopes, the pass rule and
// the stops.
#include "fe/family_routines.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

const double kDeg = 0.017453292519943295;

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

class HardeningState : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    HardeningState() : GroupWork(2) {}
    std::array<double, 99> s{};

    void SetUp() override {
        ModelSandbox::SetUp();
        tvplas = Tvplas{};
        if431 = If431{};
        cock = Cock{};
        plas = Plas{};
        modex.keyword = "DUVU";
    }

    // Group 1 of a plane (MBQ4) or solid (MTH8) element type.
    void read(int32_t ndim, const std::string &text) {
        codl.ndim = ndim;
        elem.ngrpe = 1;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, ndim == 2 ? "MBQ4    " : "MTH8    ");
        esexe.mexe = 0;
        data(text);
        GroupReaderCall c = reader_call(1);
        if (ndim == 2)
            prel01(c);
        else
            prel02(c);
        inikbo(kprop.view(), vprop.view(), ndim);
    }

    void start(const Tensor &sig, int32_t ndim = 2, int32_t pass = 4, Tensor e = {}, double y = 0, double z = 0) {
        inp000(sig, e, vprop.view(), kprop.view(), 0, y, z, FView<double>(s.data(), 99), ndim, 1, pass);
    }
};

TEST_F(HardeningState, CamClayPreconsolidation) {
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 6 1.2 50.\nECR 1 0.2 0.04 0.8\nNEXT\n");
    // p = -60, q = 60: the ellipse of slope 1.2 through the stress has
    // pc = q^2/(M^2 60) + 60.
    const double pc = 3600.0 / (1.44 * 60) + 60;
    start(diag(-40, -40, -100));
    EXPECT_NEAR(s[0], pc, 1e-12);
    EXPECT_EQ(s[1], s[0]);
    // A second pass on the same stress changes nothing.
    const auto first = s;
    start(diag(-40, -40, -100));
    EXPECT_EQ(s, first);
    // Outside the start-of-increment pass nothing is written.
    s = {};
    start(diag(-40, -40, -100), 2, 3);
    EXPECT_EQ(s[0], 0.0);
    // No compression: pc0.
    start(diag(10, 0, -10));
    EXPECT_EQ(s[0], 50.0);
}

TEST_F(HardeningState, DepthRuleUsesTheVerticalCoordinate) {
    // pc = pcZ0 + Dpc depth: 40 + 5 y in 2D, 40 + 5 z in 3D.
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 6 1.2 50.\nECR 6 40. 5. 0.2 0.04 0.8\nNEXT\n");
    s[1] = 9;
    start(diag(-5, -5, -5), 2, 4, {}, 3, 7);
    EXPECT_EQ(s[0], 55.0);
    EXPECT_EQ(s[1], 0.0);
    read(3, "10000\nELAS 0 30000. 0.2\nCRT 6 1.2 50.\nECR 6 40. 5. 0.2 0.04 0.8\nNEXT\n");
    s = {};
    start(diag(-5, -5, -5), 3, 4, {}, 3, 7);
    EXPECT_EQ(s[0], 75.0);
}

TEST_F(HardeningState, EggShapedRuleInItsFourBranches) {
    struct Case {
        double n;
        Tensor sig;
        double x;
    };
    const double m = 1.2, sh = 10;
    const double r = std::sqrt(3600 * m * m * 1.25 + (70 * m * 1.5) * (70 * m * 1.5));
    const Case cases[] = {
        // p' = 10 - p <= 0: x = -10, so pc0 stays.
        {1.5, diag(20, 20, 20), 50},
        // q/p' = 120/60 above m.
        {1.5, diag(-10, -10, -130), (14400 / (m * m * 60) + 50 - sh) * 1.25 + sh * 1.5},
        // n = 1: (q^2/m^2 - p p')/p' with p = -60, p' = 70.
        {1.0, diag(-40, -40, -100), (3600 / (m * m) + 60 * 70) / 70},
        // n = 1.5 on the second ellipse.
        {1.5, diag(-40, -40, -100), (r / (m * m) - 70) / 0.5},
    };
    for (const Case &t : cases) {
        read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 19 1.2 50. 10. " + std::to_string(t.n) +
                    "\nECR 1 0.2 0.04 0.8\nCRT2 2 1.E9\nNEXT\n");
        s = {};
        start(t.sig);
        EXPECT_NEAR(s[0], t.x, 1e-10 * t.x) << t.n;
        EXPECT_EQ(s[1], s[0]);
    }
}

TEST_F(HardeningState, SClayAnisotropyOnBothSidesOfAxisymmetry) {
    const double mu = 3 * 0.4 / 2.2, v = 2 * (1.21 - mu * mu) / 9 - 2 * mu / 3;
    for (const int32_t inat : {1, 2}) {
        read(2, "10000 " + std::to_string(inat) +
                    "\nELAS 0 30000. 0.2\nCRT 26 1.1 30. 0.6\nECR 1 0.2 0.04 0.8 40.\nNEXT\n");
        s = {};
        s[4] = 9;
        start(diag(-5, -5, -5));
        EXPECT_EQ(s[0], 30.0);
        EXPECT_NEAR(s[1], -v / 2, 1e-15);
        EXPECT_NEAR(s[2], inat == 2 ? v : -v / 2, 1e-15) << inat;
        EXPECT_NEAR(s[3], inat == 2 ? -v / 2 : v, 1e-15) << inat;
        EXPECT_EQ(s[4], 0.0);
    }
}

TEST_F(HardeningState, SlopesOfTheH1Laws) {
    // 40:3 at sigma1 = -40, sigma3 = -100: x = 3 60/(3 5 + 80 + 100).
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 40 5. 30.\nPOT 35 28. 0.5\nECR 3 0.01\nNEXT\n");
    const double x = 180.0 / 195.0;
    s[0] = -1;
    start(diag(-40, -40, -100), 2, 3);
    EXPECT_EQ(s[0], -1.0); // only in the start-of-increment pass
    EXPECT_NEAR(s[1], x, 1e-15);
    EXPECT_NEAR(s[2], 6 * 0.5 / (2.5 * x) - 1, 1e-14);
    start(diag(-40, -40, -100));
    EXPECT_EQ(s[0], 0.0);
}

TEST_F(HardeningState, HardeningSoilAndFinalH1AtATriaxialStress) {
    // sigma1 = -50, sigma3 = -150, p = -83.33: the moduli E50 r1, Eur r2 and
    // the plastic shear strain of the stress (values from the closed forms).
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 31 10. 30. 5. 0.5 100. 0.9 6E4 2E4\nECR 1\nNEXT\n");
    start(diag(-50, -50, -150));
    EXPECT_NEAR(s[0], 0.012815636928174907, 1e-15);
    EXPECT_NEAR(s[1], 19527.06403729256, 1e-9);
    EXPECT_NEAR(s[2], 47908.95748966116, 1e-9);
    // Triaxial compression (Lode term 1): the mobilised slope
    // 200/(550/3 + 5) + 1e-8, under M = 6 sin 35/(3 - sin 35); M2 of phic 30.
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 41 5. 0.9 1.2\nPOT 37 30. 2. 10.\nECR 3 0.01 35.\nNEXT\n");
    s = {};
    s[0] = -1;
    start(diag(-50, -50, -250));
    EXPECT_EQ(s[0], 0.0);
    EXPECT_NEAR(s[1], 1.061946912654867, 1e-14);
    EXPECT_EQ(s[2], s[1]);
    EXPECT_NEAR(s[3], 1.4183255840669762, 1e-14);
    EXPECT_NEAR(s[4], 1.2, 1e-14);
}

TEST_F(HardeningState, Softening52StartsAtZero) {
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 5 10. 30.\nECR 2 0.05 0.3\nNEXT\n");
    s[0] = 7;
    Tensor e = diag(-0.01, -0.01, -0.01);
    start(diag(-40, -40, -100), 2, 4, e);
    EXPECT_EQ(s[0], 0.0);
}

// The rules of the other criteria, each at one stress by hand: sigma =
// diag(-40, -40, -100) unless named (p = -60, s = sqrt(J2) = 20 sqrt3,
// q = 60; sigma1 = -40, sigma3 = -100), the plastic strain E with a shear.
// A second start-of-increment pass on the same stress changes nothing.
TEST_F(HardeningState, RulesOfTheOtherCriteria) {
    const Tensor base = diag(-40, -40, -100), low = diag(-55, -55, -70), open = diag(10, 0, -10);
    Tensor e = diag(0.001, 0.002, -0.004);
    e(1, 2) = e(2, 1) = 0.0005;
    e(2, 3) = e(3, 2) = -0.0003;
    e(1, 3) = e(3, 1) = 0.0002;
    const std::vector<std::pair<int32_t, double>> strain = {{1, 0.001}, {2, 0.002}, {3, -0.004},
                                                            {4, 0.0005}, {5, -0.0003}, {6, 0.0002}};
    auto shifted = [](std::vector<std::pair<int32_t, double>> w, int32_t by) {
        for (auto &x : w) x.first += by;
        return w;
    };
    struct Case {
        const char *name;
        std::string blocks;
        Tensor sig;
        std::vector<std::pair<int32_t, double>> before, after;
        std::pair<int32_t, int32_t> codes{0, 0}; // criterion and hardening set over the group's
    };
    const double a38 = 5 / std::tan(30 * kDeg), pc = 3600 / (1.44 * 60) + 60;
    const double n38 = std::sqrt(2 * (40 + a38) * (40 + a38) + (100 + a38) * (100 + a38));
    const std::vector<Case> cases = {
        // 2:1: the largest of S(1), k and s; 2:2 and 2:3 leave s out.
        {"2:1", "CRT 2 20.\nECR 1 3000.\n", base, {}, {{1, 20 * std::sqrt(3.0)}}},
        {"2:1 above s", "CRT 2 20.\nECR 1 3000.\n", base, {{1, 50}}, {{1, 50}}},
        {"2:3", "CRT 2 20.\nECR 3 60. 0.4\n", base, {}, {{1, 20}}},
        // 8:1 and 9:0, which the reader refuses (no return integrates 8
        // alone, and 9 is no criterion): their codes are set in the layout.
        // 8:1 keeps one word (the plastic volumetric strain): S(2) is not
        // the mechanism's and stays as it was.
        {"8:1", "CRT 2 20.\nECR 1 3000.\n", base, {{1, -1}, {2, -2}}, {{1, 0}, {2, -2}}, {8, 1}},
        {"8:1 kept", "CRT 2 20.\nECR 1 3000.\n", base, {{1, 0.3}, {2, 0.2}}, {{1, 0.3}, {2, 0.2}}, {8, 1}},
        {"9:0", "CRT 2 20.\nECR 1 3000.\n", base, {{1, -1}, {2, -2}}, {{1, 0}, {2, -2}}, {9, 0}},
        // 24: the smaller of CRT(6) and the alpha of the surface through the
        // stress, x = (3R - I1)/pa = (15 + 180)/100; at base J2 = 1200 and S
        // = 1 (compression along 3), isotropic J2 = 0.
        {"24:1", "CRT 24 0.06 0.5 2.4 5. 0.5 100.\nECR 1 30.\n", base, {},
         {{1, (0.06 * 1.95 * 1.95 - std::sqrt(0.5) * 1200 / 1e4) / std::pow(1.95, 2.4)}}},
        {"24:1 isotropic", "CRT 24 0.06 0.5 2.4 5. 0.5 100.\nECR 1 30.\n", diag(-60, -60, -60), {},
         {{1, 0.06 / std::pow(1.95, 0.4)}}},
        {"24:2 at CRT(6)", "CRT 24 0.06 0.5 2.4 5. 0.01 100.\nECR 2 30. 20.\n", base, {}, {{1, 0.01}}},
        // 25, 27: the plastic strain, not the stress.
        {"25:1", "CRT 25 10.\nECR 1 3000. 20.\n", base, {}, strain},
        {"27:2", "CRT 27 10. 20.\nECR 2 500. 20. 0.5\n", base, {}, strain},
        // 30: u = 10 + 60, J2 = 75: v = 70/(1 - 225/245)^(1/2.2); 30:3 also
        // the plastic strain from word 2.
        {"30:1", "CRT 30 0.05 2.2 50. 10. 0.4\nECR 1 25.\n", low, {}, {{1, 218.6277841230351}, {2, 0}}},
        {"30:3", "CRT 30 0.05 2.2 50. 10. 0.4\nECR 3 25. 400. 15.\n", low, {},
         [&] {
             auto w = shifted(strain, 1);
             w.push_back({1, 218.6277841230351});
             return w;
         }()},
        {"30:1 at pc0", "CRT 30 0.05 2.2 50. 10. 0.4\nECR 1 25.\n", diag(20, 20, 20), {}, {{1, 50}}},
        // 33: |s1 - s3|/|s1 + s3 - 2a|, a = 5/tan 30, held to [0, sin 30].
        {"33:1", "CRT 33 5. 30.\nECR 1 0.01\n", base, {{3, 9}},
         {{1, 60 / (140 + 2 * a38)}, {2, 60 / (140 + 2 * a38)}, {3, 0}}},
        {"33:2", "CRT 33 5. 30.\nECR 2 0.01 0.9\n", base, {{3, 9}},
         {{1, 60 / (140 + 2 * a38)}, {2, 60 / (140 + 2 * a38)}, {3, 0}}},
        {"33:1 held at sin phi", "CRT 33 5. 30.\nECR 1 0.01\n", diag(-10, -10, -100), {}, {{1, 0.5}, {2, 0.5}}},
        // 34, 36: e not below 0.
        {"34:1", "CRT 34 5. 30.\nPOT 35 28. 0.5\nECR 1 0.5 0.01\n", base, {{1, -0.3}}, {{1, 0}}},
        {"36:3", "CRT 36 5. 30.\nPOT 35 28. 0.5\nECR 3 0.5 0.01\n", base, {{1, 0.02}}, {{1, 0.02}}},
        // 38:3: A = -sqrt3 (sigma - a I)/|sigma - a I|, S(7) = max(S(13), 0).
        {"38:3", "CRT 38 1. 5. 30.\nPOT 39 25. 1. 5. 30.\nECR 3 50. 1. 1.\n", base, {{13, 0.3}},
         {{1, std::sqrt(3.0) * (40 + a38) / n38},
          {2, std::sqrt(3.0) * (40 + a38) / n38},
          {3, std::sqrt(3.0) * (100 + a38) / n38},
          {4, 0},
          {7, 0.3}}},
        {"38:3 at S(13) < 0", "CRT 38 1. 5. 30.\nPOT 39 25. 1. 5. 30.\nECR 3 50. 1. 1.\n", base, {{13, -0.3}},
         {{7, 0}}},
        // 6:4, 6:5: pc of the ellipse; S(2) cleared only where pc0 wins.
        {"6:4", "CRT 6 1.2 50.\nECR 4 0.01 0.02 0.03 800. 600. 400. 200.\n", base, {{2, 7}}, {{1, pc}, {2, 7}}},
        {"6:5 at pc0", "CRT 6 1.2 50.\nECR 5 0.01 0.02 0.03 800. 600. 400. 200.\n", open, {{2, 7}},
         {{1, 50}, {2, 0}}},
        // 6:7 from a zero state: OCR 1.5 times the pc of the ellipse.
        {"6:7", "CRT 6 1.2 50.\nECR 7 1.5 0.2 0.04 0.8\n", base, {{2, 7}}, {{1, 1.5 * pc}, {2, 0}}},
        {"6:7 at pc0", "CRT 6 1.2 50.\nECR 7 1.5 0.2 0.04 0.8\n", diag(-0.01, -0.01, -0.01), {{2, 7}},
         {{1, 50}, {2, 0}}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        read(2, "10000 1\nELAS 0 30000. 0.2\n" + t.blocks + "NEXT\n");
        if (t.codes.first != 0) {
            kprop(4) = t.codes.first;
            kprop(6) = t.codes.second;
        }
        s = {};
        for (auto [w, v] : t.before) s[w - 1] = v;
        inp000(t.sig, e, vprop.view(), kprop.view(), 0, 0, 0, FView<double>(s.data(), 99), 2, 1, 4);
        for (auto [w, v] : t.after) EXPECT_NEAR(s[w - 1], v, 1e-12 * std::fabs(v)) << t.name << " S(" << w << ")";
        const auto first = s;
        inp000(t.sig, e, vprop.view(), kprop.view(), 0, 0, 0, FView<double>(s.data(), 99), 2, 1, 4);
        EXPECT_EQ(s, first) << t.name;
    }
    // The start of 8:1 writes only the one word its group reserves (a view
    // of that word alone; an index past it aborts in this bounds-checked
    // build).
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 2 20.\nECR 1 3000.\nNEXT\n");
    kprop(4) = 8;
    kprop(6) = 1;
    ASSERT_EQ(tb_hardening_variables(8, 1), 1);
    std::array<double, 1> one{-1.0};
    inp000(base, e, vprop.view(), kprop.view(), 0, 0, 0, FView<double>(one.data(), 1), 2, 1, 4);
    EXPECT_EQ(one[0], 0.0);
}

TEST_F(HardeningState, Stops) {
    // 40:3 at a stress whose mobilised slope is 0 (isotropic) or undefined
    // (isotropic at 3c, 0/0): a refusal naming the group and the slope.
    for (const double p : {-50.0, 5.0}) {
        read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 40 5. 30.\nPOT 35 28. 0.5\nECR 3 0.01\nNEXT\n");
        EXPECT_EQ(exit_status_of([&] { start(diag(p, p, p)); }), 1) << p;
        EXPECT_EQ(status_file(), " 1001\n") << p;
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" **** CRT 40 ECR 3 MF = "), std::string::npos) << screen();
    }
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 2 20.\nECR 1 3000.\nNEXT\n");
    kprop(6) = 4; // a hardening code criterion 2 does not take
    EXPECT_EQ(exit_status_of([&] { start(diag(-50, -50, -50)); }), 1);
    EXPECT_NE(status_file().find("1102"), std::string::npos);
    EXPECT_NE(screen().find("2004"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
