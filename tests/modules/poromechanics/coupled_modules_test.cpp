// Services of the poromechanics modules: the step length of caldt on the
// cases of its rules (and a step that keeps its length without the
// adaptive-step option), load functions with a jump, both convergence
// criteria with their table, degree-of-freedom gathering, point strains,
// the bit test on type names and the extra group print.
#include "modules/poromechanics/coupled_modules.hpp"

#include "kernel/stop.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

FArray<double> reals(std::initializer_list<double> v) {
    FArray<double> a(static_cast<int64_t>(v.size()));
    int64_t i = 1;
    for (double x : v) a(i++) = x;
    return a;
}
FArray<int32_t> ints(std::initializer_list<int32_t> v) {
    FArray<int32_t> a(static_cast<int64_t>(v.size()));
    int64_t i = 1;
    for (int32_t x : v) a(i++) = x;
    return a;
}

class CoupledModules : public testing::ModelSandbox {
  protected:
    // Node 1: u_x, u_y, p, T; node 2: u_x, u_y and one more (a temperature).
    FArray<int32_t> kdlnc = ints({0, 4, 7}), kneq = ints({1, 2, 3, 4, 5, 6, 7});
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 2;
        gtmp = Gtmp{1.0, 5.0, 1.5};
        varmp = Varmp{};
        ratimp = Ratimp{};
        qconv = Qconv{};
        cconv = Cconv{};
    }
};

struct StepCase {
    const char *name;
    double t, dt_in;
    double growth;
    double var[3];
    int32_t dof;
    double du;
    double dt_out;
    int32_t last;
};

TEST_F(CoupledModules, StepLength) {
    FArray<double> tt = reals({0.0, 10.0});
    const StepCase cases[] = {
        {"first step of the interval", 0.0, 3.0, 1.5, {1, 1, 1}, 1, 0.0, 1.0, 0},
        {"ratio 4 divides by 4", 3.0, 2.0, 1.5, {1, 1, 1}, 1, 4.0, 0.5, 0},
        {"ratio 0.5 grows by 1.5 only", 3.0, 2.0, 1.5, {1, 1, 1}, 3, 0.5, 3.0, 0},
        {"no variation: growth within the largest step", 3.0, 4.0, 1.5, {0, 0, 0}, 1, 9.0, 5.0, 0},
        {"last dof of a node of NDIM + 1 is a temperature", 3.0, 2.0, 1.5, {0, 0, 2}, 7, 4.0, 1.0, 0},
        {"a pressure class switched off", 3.0, 2.0, 1.5, {1, 0, 1}, 3, 100.0, 3.0, 0},
        {"cut to the end of the interval", 8.0, 2.0, 1.5, {1, 1, 1}, 1, 0.5, 2.0, 1},
        {"within e of the end: stretched", 9.0, 1.0 - 1e-12, 1.0, {0, 0, 0}, 1, 0.0, 1.0, 1},
        {"no adaptive-step option: the step keeps its length", 3.0, 2.0, 0.0, {1, 1, 1}, 1, 4.0, 2.0, 0},
        {"no adaptive-step option and no step yet", 3.0, 0.0, 0.0, {0, 0, 0}, 1, 0.0, 1.0, 0},
    };
    for (const StepCase &c : cases) {
        gtmp.growth = c.growth;
        for (int k = 0; k < 3; ++k) varmp.v[k] = c.var[k];
        FArray<double> du(7);
        du.fill(0.0);
        du(c.dof) = c.du;
        double dt = c.dt_in;
        int32_t last = -1;
        caldt(dt, c.t, tt.view(), du.view(), kneq.view(), kdlnc.view(), 1, last);
        EXPECT_NEAR(dt, c.dt_out, 1e-13) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
    // A first step longer than the interval is cut to it.
    gtmp.dt0 = 20.0;
    double dt = 0.0;
    int32_t last = 0;
    FArray<double> du(7);
    du.fill(0.0);
    caldt(dt, 0.0, tt.view(), du.view(), kneq.view(), kdlnc.view(), 1, last);
    EXPECT_EQ(dt, 10.0);
    EXPECT_EQ(last, 1);
}

TEST_F(CoupledModules, LoadFunction) {
    FArray<double> tt = reals({0.0, 5.0, 5.0, 5.0, 10.0});
    FArray<double> ramp = reals({0, 0, 10, 100});
    double f = -1.0;
    const std::pair<double, double> ramp_cases[] = {{5.0, 50.0}, {-1.0, 0.0}, {20.0, 100.0}, {10.0, 100.0}};
    for (auto [t, v] : ramp_cases) {
        calf(f, t, tt.view(), ramp.view(), 1, 2);
        EXPECT_DOUBLE_EQ(f, v) << t;
    }
    // The first, second and third intervals starting at 5 (IS = 1, 2, 3).
    FArray<double> jump = reals({0, 0, 5, 10, 5, 20, 10, 20});
    const double expect[3] = {10.0, 20.0, 20.0};
    for (int32_t is = 1; is <= 3; ++is) {
        calf(f, 5.0, tt.view(), jump.view(), is, 4);
        EXPECT_DOUBLE_EQ(f, expect[is - 1]) << is;
    }
    calf(f, 2.5, tt.view(), jump.view(), 1, 4);
    EXPECT_DOUBLE_EQ(f, 5.0);
}

TEST_F(CoupledModules, ScalingCoefficientsOfTheUnitRecord) {
    calckm = Calckm{};
    calckm.m[0] = 1.0;
    double c1 = 0.0, c2 = 0.0;
    calck(c1, c2);
    EXPECT_EQ(c1, 1.0);
    EXPECT_EQ(c2, 1.0);
}

// Vectors by equation of the quadratic criterion.
struct Vectors {
    FArray<double> du = FArray<double>(7), ui = FArray<double>(7), re = FArray<double>(7), fg = FArray<double>(7),
                   c = FArray<double>(7);
    Vectors() {
        for (int32_t e = 1; e <= 7; ++e) {
            du(e) = 0.01 * e;
            ui(e) = 1.0 + e;
            re(e) = 0.001 * e;
            fg(e) = 10.0 * e;
            c(e) = 1.0;
        }
    }
};

TEST_F(CoupledModules, QuadraticCriterion) {
    Vectors v;
    int32_t status = -1;
    esexe.mexe = 0;
    // Not converged at the first iteration: rate 1.
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 1, 1,
           status);
    EXPECT_EQ(status, 0);
    qconv.qmax = 0.5;
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 1, 1,
           status);
    EXPECT_EQ(status, 2);
    // The displacement residual: node 1 dofs 1, 2 and node 2 dofs 5, 6.
    const double r1 = 1e-6 * (1 + 4 + 25 + 36);
    EXPECT_NEAR(ratimp.r[3], r1, 1e-18);
    EXPECT_NEAR(ratimp.r[1], std::sqrt(r1 / (100.0 * (1 + 4 + 25 + 36))), 1e-15);
    // A doubled squared residual: divergence, whatever QMAX.
    qconv.qmax = 5.0;
    for (int32_t e = 1; e <= 7; ++e) v.re(e) *= std::sqrt(2.0);
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 2, 1,
           status);
    EXPECT_EQ(status, 3);
    // Residual ratios below 1e-10: converged whatever the unknowns.
    for (int32_t e = 1; e <= 7; ++e) v.re(e) = 0.0;
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 3, 1,
           status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ratimp.r[1], 0.0);
    EXPECT_GT(ratimp.r[0], 1e-6);
    EXPECT_EQ(listing(), "");
}

// A residual or a correction that is not a number is never converged: its
// ratios compare false with every bound (the residual ratio read 0 and the
// iteration was accepted), so the test calls it diverging.
TEST_F(CoupledModules, QuadraticCriterionRefusesWhatIsNotANumber) {
    esexe.mexe = 0;
    for (int32_t which : {0, 1, 2}) {
        for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
            Vectors v;
            int32_t status = -1;
            (which == 0 ? v.re : which == 1 ? v.du : v.ui)(which == 0 ? 1 : 2) = bad;
            convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(),
                   0, 2, 1, status);
            EXPECT_EQ(status, 3) << which << ' ' << bad;
            EXPECT_FALSE(std::isfinite(ratimp.r[0]) && std::isfinite(ratimp.r[1])) << which << ' ' << bad;
        }
    }
    // The maximum-norm criterion alike, on the correction.
    Vectors v;
    cconv.criterion = 1;
    varmp = Varmp{{0.1, 0.1, 0.1}};
    v.du(2) = std::nan("");
    int32_t status = -1;
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 2, 1,
           status);
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(std::isfinite(ratimp.r[0]));
}

TEST_F(CoupledModules, MaximumNormCriterion) {
    Vectors v;
    cconv.criterion = 1;
    varmp = Varmp{{0.1, 0.0, 2.0}};
    esexe.mexe = 0;
    int32_t status = -1;
    convmp(v.du.view(), v.ui.view(), v.re.view(), v.fg.view(), 1e-6, kdlnc.view(), kneq.view(), v.c.view(), 0, 1, 1,
           status);
    // Displacements: 0.06 / 0.1; pressure (equation 3 only) against its
    // increment 4: 0.03 / 4; temperatures (4 and 7): 0.07 / 2.
    EXPECT_NEAR(ratimp.r[0], 0.6, 1e-15);
    EXPECT_EQ(ratimp.r[1], 0.0);
    EXPECT_NEAR(ratimp.r[3], 0.06, 1e-15);
    EXPECT_NEAR(ratimp.r[4], 0.03, 1e-15);
    EXPECT_NEAR(ratimp.r[5], 0.07, 1e-15);
    EXPECT_EQ(status, 0);
    varmp.v[0] = 1.0;
    varmp.v[2] = 1.0;
    varmp.v[1] = 0.0;
    for (int32_t e = 1; e <= 7; ++e) v.du(e) = 0.0;
    v.du(3) = 0.004 * 4; // 0.016 / 4 = 0.004
    convm1(v.du.view(), v.ui.view(), 0.005, kdlnc.view(), kneq.view(), 0, 2, 1, status);
    EXPECT_NEAR(ratimp.r[0], 0.004, 1e-15);
    EXPECT_EQ(status, 1);
}

// The header and a row of the table; a model of displacements only prints
// zeros for the pressure and temperature classes.
TEST_F(CoupledModules, ConvergenceTable) {
    codl.nnt = 2;
    FArray<int32_t> kd = ints({0, 2, 4}), kq = ints({1, 2, 3, 4});
    FArray<double> du = reals({0.5, 0, 0, 0}), ui = reals({1, 0, 0, 0}), re = reals({0.25, 0, 0, 0}),
                   fg = reals({1, 0, 0, 0}), c = reals({1, 1, 1, 1});
    esexe.mexe = 1;
    int32_t status = -1;
    convmp(du.view(), ui.view(), re.view(), fg.view(), 1e-3, kd.view(), kq.view(), c.view(), 0, 1, 1, status);
    const std::string pad(10, ' ');
    const std::string expect =
        "\n\n\n" + std::string(44, ' ') + "CARACTERISTIQUES DE LA MESURE DE LA CONVERGENCE\n" + std::string(44, ' ') +
        std::string(47, '-') + "\n\n\n\n" + pad + "! Numero de !   Erreurs  sur  inconnue          !" +
        "   Erreurs  sur  residu            !" + "    Taux de   !\n" + pad + "!l iteration!" +
        "    u           p           T      !" + "    u           p           T      !" + "  convergence !\n" + pad +
        std::string(100, '-') + "\n" + pad + "!       1   ! 0.500E+00 : 0.000E+00 : 0.000E+00 ! 0.250E+00 : 0.000E+00 :" +
        " 0.000E+00 ! 0.10000E+01  !\n";
    EXPECT_EQ(listing(), expect);
    EXPECT_EQ(status, 0);
}

TEST_F(CoupledModules, GatheringOfTheDegreesOfFreedom) {
    FArray<int32_t> kq = ints({2, 0, -1, 1});
    FArray<double> u = reals({10, 20}), vdimp = reals({-5}), out = reals({9, 9, 9, 9});
    fodlg(kq.view(), u.view(), vdimp.view(), out.view(), 4);
    EXPECT_EQ(out(1), 20.0);
    EXPECT_EQ(out(2), 0.0);
    EXPECT_EQ(out(3), -5.0);
    EXPECT_EQ(out(4), 10.0);
    fodlg(kq.view(), u.view(), vdimp.view(), out.view(), 0);
    EXPECT_EQ(out(1), 20.0);
}

// u_r = 0.01 r, u_z = -0.02 z on a square element from r = 1 to 2: the hoop
// strain u_r / r = 0.01 in axisymmetry, 0 in plane strain.
TEST_F(CoupledModules, PointStrainsOfAOneFluidElement) {
    FArray<double> x = reals({1, 0, 2, 0, 2, 1, 1, 1});
    FArray<double> v(16);
    for (int32_t k = 1; k <= 4; ++k) {
        v(4 * k - 3) = 0.01 * x(2 * k - 1);
        v(4 * k - 2) = -0.02 * x(2 * k);
        v(4 * k - 1) = 100.0 + k;
        v(4 * k) = 7.0;
    }
    // Bilinear shapes and reference derivatives at the centre.
    FArray<double> n = reals({0.25, 0.25, 0.25, 0.25});
    FArray<double> dn = reals({-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25});
    FArray<double> eps(9);
    for (int32_t inat : {1, 2}) {
        FArray<int32_t> kprop = ints({1, inat, 0});
        double p = 0.0, t = 0.0;
        defgmp(x.view(), v.view(), kprop.view(), n.view(), dn.view(), eps.view(), p, t, 2, 0, 0, 4);
        EXPECT_NEAR(eps(1), 0.01, 1e-15);
        EXPECT_NEAR(eps(5), -0.02, 1e-15);
        EXPECT_NEAR(eps(2), 0.0, 1e-15);
        EXPECT_NEAR(eps(9), inat == 2 ? 0.01 : 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(p, 102.5);
        EXPECT_DOUBLE_EQ(t, 7.0);
    }
}

TEST_F(CoupledModules, BitTestOnTypeNames) {
    EXPECT_TRUE(ilini(4, 1, "OBQ8 5  "));
    EXPECT_FALSE(ilini(4, 2, "OBQ8 5  "));
    EXPECT_TRUE(ilini(4, 3, "OBQ8 5  "));
    EXPECT_FALSE(ilini(4, 1, "OBQ8    "));
    EXPECT_FALSE(ilini(4, 5, "OBQ8 5  "));
}

TEST_F(CoupledModules, ExtraGroupPrint) {
    testing::set_elements({{"OBQ4", {1, 2, 3, 4}, 1}, {"OTH8", {1, 2, 3, 4, 5, 6, 7, 8}, 2}, {"ZZQ4", {1, 2, 3, 4}, 3}});
    FArray<int32_t> kimrc = ints({1, 1, 1});
    FArray<double> vprop(10), empty(1);
    FArray<int32_t> kprop(10), kempty(1);
    const auto print = [&](int32_t g) {
        impcel(kempty.view(), empty.view(), kempty.view(), empty.view(), empty.view(), model::knte, model::kpnte,
               model::ktype, model::kpgre, kimrc, vprop, kprop, g);
    };
    impr.impcon = 0;
    print(3); // nothing at all without the element-result print
    impr.impcon = 1;
    print(1);
    print(2);
    print(9);
    EXPECT_EQ(listing(), "");
    EXPECT_THROW(print(3), RunStop);
    EXPECT_NE(status_file().find("600"), std::string::npos);
}

} // namespace
} // namespace voran
