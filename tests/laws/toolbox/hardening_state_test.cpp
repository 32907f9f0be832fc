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

TEST_F(HardeningState, Stops) {
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 40 5. 30.\nPOT 35 28. 0.5\nECR 3 0.01\nNEXT\n");
    EXPECT_EQ(exit_status_of([&] { start(diag(-50, -50, -50)); }), 1);
    EXPECT_NE(errors().find("Mf tres faible"), std::string::npos);
    read(2, "10000 1\nELAS 0 30000. 0.2\nCRT 2 20.\nECR 1 3000.\nNEXT\n");
    kprop(6) = 4; // a hardening code criterion 2 does not take
    EXPECT_EQ(exit_status_of([&] { start(diag(-50, -50, -50)); }), 1);
    EXPECT_NE(status_file().find("1102"), std::string::npos);
    EXPECT_NE(screen().find("2004"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
