// The stress pass of GDEF (calsig over the element loop congrd) on models
// read by COOR, ELEM and COND, against closed forms: a unit square of 2 x 2
// MBQ4 in plane strain (E = 1000, nu = 0) under the homogeneous stretch u =
// 0.2 x carries sigma_xx = 200 under small strains, E lambda (lambda^2 - 1) / 2
// = 264 (Cauchy) in total Lagrangian and 4 f (f - 1) E / (f + 1)^2 =
// 198.34711 in one large-strain step from zero; the right edge takes that
// force (1/4, 1/2, 1/4 at its nodes; times t in plane stress), the other
// nodes none.  The same on one MTH8 unit cube (1/4 at each node of its
// face), and in axisymmetry under a radial stretch.  A plastic failure in
// element 5 of 10 stops the loop there.
#include "modules/large_strain/gdef.hpp"

#include "tests/modules/module_run.hpp"

#include "fe/shapes/integration.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace voran::testing {
namespace {

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class GdefStressPass : public ModuleRun {
  protected:
    // The module's arrays and integration table 2 as GDEF's set-up leaves
    // them, the coordinates saved in vcori.
    void prepare() {
        bdatnl();
        gpla.word(1) = 0;
        gpla.word(2007) = gpla.word(2008) = 1;
        plas.npg = pint.npg_max;
        for (int32_t k = 1; k <= 4; ++k) {
            bk2.table(k).allocate(Bk2::kLength);
            bk2.table(k).fill(0.0);
        }
        gdef_m::allocate_all(1);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fictrv(3, fint.unit2);
        nolint.icod = 1;
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, gdef_m::vint.view(),
               gdef_m::kinte2.view(), fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod);
        for (int64_t i = 1; i <= int64_t{codl.ndim} * codl.nnt; ++i) gdef_m::vcori(i) = model::vcorg(i);
    }
    // One pass of formulation kf with the restart switch tac.
    int32_t calsig(int32_t kf, int32_t tac) {
        using namespace gdef_m;
        gpla.word(4) = tac;
        rgdt.icod = 77 + kf;
        int32_t result = -1;
        voran::calsig(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                      model::vprop, model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq,
                      kinte2.view(), vui.view(), vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(),
                      vdle.view(), vint.view(), vcone.view(), vnoli.view(), vcoel.view(), vcori, vcora, vuj.view(),
                      vut.view(), vbb.view(), vfe.view(), vfi1.view(), vcon1.view(), vplas1.view(), reso.neq,
                      kf, result);
        return result;
    }
    static int32_t equation(int32_t n, int32_t d) { return model::kneq(model::kdlnc(n) + d); }
    // The increment u_x = ex x at the free equations, as vuj and vui.
    static void stretch(double ex) {
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            const int32_t q = equation(n, 1);
            if (q > 0) gdef_m::vuj(q) = gdef_m::vui(q) = ex * model::vcorg(int64_t(n - 1) * codl.ndim + 1);
        }
    }
    static double force(int32_t n, int32_t d) {
        const int32_t q = equation(n, d);
        return q > 0 ? gdef_m::vfi1(q) : 0.0;
    }
};

// Nodes 1 + i + 3 j at (i / 2, j / 2); x held on the left edge, y at node 1.
std::string square(const std::string &material) {
    return "COOR\n1 0\n9 2\n0 0  .5 0  1 0  0 .5  .5 .5  1 .5  0 1  .5 1  1 1\n"
           "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\nMBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\n"
           "square\n" + material + "\nCOND\n1\nIMP\n2\n3 1 4 7\n1\n0.\n0.\n0.\n2\n1 1\n2\n0.\n0\n";
}

double rel(double a, double b) { return std::abs(a - b) / std::abs(b); }

// One MTH8 unit cube: x held on its face x = 0, y and z at node 1.
std::string cube(const std::string &material) {
    return "COOR\n1 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n" + material +
           "\nCOND\n1\nIMP\n2\n4 1 4 5 8\n1\n0.\n0.\n0.\n0.\n2\n1 1\n2\n0.\n2\n1 1\n3\n0.\n0\n";
}

struct FormulationCase {
    int32_t kf;
    bool solid; // the cube, else the square
    const char *material;
    double sxx;
    int32_t result;
    double thickness = 1.0; // of a plane-stress square
};

void PrintTo(const FormulationCase &c, std::ostream *os) { *os << "KF " << c.kf << (c.solid ? " cube" : " square"); }

class GdefStressPassForms : public GdefStressPass, public ::testing::WithParamInterface<FormulationCase> {};

TEST_P(GdefStressPassForms, LoadedFaceForcesAndCurrentCoordinates) {
    const FormulationCase &c = GetParam();
    start();
    run_modules(c.solid ? cube(c.material) : square(c.material), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        ASSERT_EQ(reso.neq, c.solid ? 18 : 14);
        prepare();
        stretch(0.2);
        EXPECT_EQ(calsig(c.kf, 1), c.result);
        EXPECT_EQ(gpla.word(5), 0);
        const int32_t ndim = codl.ndim, nnt = codl.nnt;
        // The loaded face x = 1 takes the force, corners a quarter of it
        // (the square's mid-side node a half); the other nodes none.
        double sum = 0.0;
        const double fx = c.sxx * c.thickness;
        for (int32_t n = 1; n <= nnt; ++n) {
            const double x = model::vcorg(int64_t(n - 1) * ndim + 1);
            if (x == 1.0) {
                sum += force(n, 1);
                const double share = !c.solid && model::vcorg(2 * int64_t(n)) == 0.5 ? 0.5 : 0.25;
                EXPECT_LT(rel(force(n, 1), share * fx), 1e-10) << n;
            } else if (x > 0.0) {
                EXPECT_NEAR(force(n, 1), 0.0, 1e-10 * fx) << n;
            }
            for (int32_t d = 2; d <= ndim; ++d) EXPECT_NEAR(force(n, d), 0.0, 1e-10 * fx) << n;
        }
        EXPECT_LT(rel(sum, fx), 1e-10);
        // sigma_xx at every point of every element.
        const int32_t ns = 2 * ndim;
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t p = 1; p <= pint.npg_max; ++p)
                EXPECT_LT(rel(gdef_m::vcoel(int64_t(e - 1) * cont.nsig + ns * (p - 1) + 1), c.sxx), 1e-10) << p;
        // The deformed coordinates, whatever the formulation.
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t d = 1; d <= ndim; ++d) {
                const int64_t p = int64_t(n - 1) * ndim + d;
                EXPECT_NEAR(gdef_m::vcora(p), (d == 1 ? 1.2 : 1.0) * model::vcorg(p), 1e-14) << n;
            }
    });
}

INSTANTIATE_TEST_SUITE_P(
    GdefStressPass, GdefStressPassForms,
    ::testing::Values(FormulationCase{0, false, "1 1 0. 1000. 0.", 200.0, 1},
                      FormulationCase{1, false, "11 1 0. 1000. 0. 1.E9", 264.0, 0},
                      FormulationCase{3, false, "11 1 0. 1000. 0. 1.E9", 198.34710743801652, 0},
                      FormulationCase{1, false, "11 3 0. 1000. 0. 1.E9 0.1", 264.0, 0, 0.1},
                      FormulationCase{0, true, "1 0. 1000. 0.", 200.0, 1},
                      FormulationCase{1, true, "11 0. 1000. 0. 1.E9", 264.0, 0},
                      FormulationCase{3, true, "11 0. 1000. 0. 1.E9", 198.34710743801652, 0}),
    [](const auto &info) {
        return std::string(info.param.solid ? "Cube" : info.param.thickness != 1.0 ? "PlaneStressSquare" : "Square") +
               "KF" + std::to_string(info.param.kf);
    });

// The square moved to r from 1 to 2 in axisymmetry under u_r = 0.2 r: a
// uniform sigma_rr = sigma_thth (200 under small strains, 220 = 1000 E_rr
// pushed forward in total Lagrangian), which the element forces carry to
// the inner and outer faces only, 2 pi r sigma_rr over each (on the current
// radii for the formulations other than small strains).  The total
// Lagrangian stress keeps the hoop strain of the point.
class GdefStressPassRing : public GdefStressPass, public ::testing::WithParamInterface<std::pair<int32_t, double>> {};

TEST_P(GdefStressPassRing, RadialStretchLoadsTheInnerAndOuterFacesOnly) {
    const auto [kf, srr] = GetParam();
    start();
    const std::string ring = "COOR\n1 0\n9 2\n1 0  1.5 0  2 0  1 .5  1.5 .5  2 .5  1 1  1.5 1  2 1\n"
                             "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                             "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nring\n" +
                             std::string(kf == 0 ? "1 2 0. 1000. 0." : "11 2 0. 1000. 0. 1.E9") +
                             "\nCOND\n1\nIMP\n2\n1 1\n2\n0.\n0\n";
    run_modules(ring, [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        stretch(0.2);
        calsig(kf, 1);
        EXPECT_EQ(gpla.word(5), 0);
        const double s = gdef_m::vcoel(1), scale = kf == 0 ? 1.0 : 1.2;
        if (srr > 0.0) {
            EXPECT_LT(rel(s, srr), 1e-10);
        }
        for (int32_t e = 1; e <= 4; ++e)
            for (int32_t p = 1; p <= 4; ++p) {
                const int64_t at = int64_t(e - 1) * cont.nsig + 4 * (p - 1);
                EXPECT_LT(rel(gdef_m::vcoel(at + 1), s), 1e-10);
                EXPECT_LT(rel(gdef_m::vcoel(at + 4), s), 1e-10); // hoop
            }
        const double two_pi = 2.0 * std::acos(-1.0);
        for (int32_t n = 1; n <= 9; ++n) {
            const double r = model::vcorg(2 * int64_t(n) - 1), share = model::vcorg(2 * int64_t(n)) == 0.5 ? 0.5 : 0.25;
            const double want = r == 1.5 ? 0.0 : (r == 2.0 ? 1.0 : -1.0) * two_pi * scale * r * s * share;
            EXPECT_NEAR(force(n, 1), want, 1e-10 * two_pi * 2.4 * s) << n;
            EXPECT_NEAR(force(n, 2), 0.0, 1e-10 * two_pi * 2.4 * s) << n;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(GdefStressPass, GdefStressPassRing,
                         ::testing::Values(std::pair{0, 200.0}, std::pair{1, 220.0}, std::pair{3, 0.0}),
                         [](const auto &info) { return "KF" + std::to_string(info.param.first); });

// Under small strains, from the stresses of the previous iteration with
// its correction only: two halves give the whole, and the internal forces
// of the second pass are those of the whole increment.
TEST_F(GdefStressPass, SmallStrainsContinueFromThePreviousIteration) {
    start();
    run_modules(square("1 1 0. 1000. 0."), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        stretch(0.1);
        ASSERT_EQ(calsig(0, 1), 1);
        EXPECT_LT(rel(force(3, 1) + force(6, 1) + force(9, 1), 100.0), 1e-10);
        stretch(0.1);
        for (int32_t i = 1; i <= reso.neq; ++i) gdef_m::vuj(i) *= 2.0;
        ASSERT_EQ(calsig(0, 0), 1);
        EXPECT_LT(rel(force(3, 1) + force(6, 1) + force(9, 1), 200.0), 1e-10);
        for (int32_t n = 1; n <= 9; ++n) EXPECT_NEAR(gdef_m::vcora(2 * n - 1), 1.2 * model::vcorg(2 * n - 1), 1e-14);
    });
}

// Ten unit squares apart, each of its own four nodes, of the Von Mises
// model; a displacement of element 5 that is not a number fails it.
std::string ten_squares() {
    std::string coor = "COOR\n1 0\n40 2\n", conn, pointers;
    for (int e = 0; e < 10; ++e) {
        const std::string x0 = std::to_string(2 * e), x1 = std::to_string(2 * e + 1);
        coor += x0 + " 0  " + x1 + " 0  " + x1 + " 1  " + x0 + " 1\n";
        conn += std::to_string(4 * e + 1) + " " + std::to_string(4 * e + 2) + " " + std::to_string(4 * e + 3) + " " +
                std::to_string(4 * e + 4) + "\n";
        pointers += std::to_string(4 * e + 1) + " ";
    }
    return coor + "ELEM\n1 0\n10 1\n" + pointers + "41\n" + conn +
           "MBQ4 MBQ4 MBQ4 MBQ4 MBQ4\nMBQ4 MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1 1 1 1 1 1 1\nsquares\n11 1 0. 1000. 0.3 1.E9\n"
           "COND\n1\nIMP\n2\n1 1\n1\n0.\n2\n1 1\n2\n0.\n0\n";
}

TEST_F(GdefStressPass, PlasticFailureInElementFiveOfTen) {
    start();
    run_modules(ten_squares(), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        const int64_t nc = cont.nsig, nval = pinl.value;
        // The converged stresses and state vectors, which the pass over the
        // whole increment (TAC 1) starts from; the states of an earlier
        // iteration (5) are not.
        gdef_m::vcon1.fill(7.0);
        gdef_m::vplas1.fill(3.0);
        gdef_m::vplas.fill(5.0);
        gdef_m::vcora.fill(-1.0);
        stretch(0.001);
        gdef_m::vuj(equation(18, 1)) = std::numeric_limits<double>::quiet_NaN(); // node 2 of element 5
        esexe.listing_unit = 6;
        EXPECT_EQ(calsig(0, 1), 2);
        EXPECT_EQ(gpla.word(5), 0);
        EXPECT_EQ(gpla.word(2), 5);
        EXPECT_EQ(count_of(screen(), "\n" + std::string(20, ' ') + "***  DEFORMATION PLASTIQUE EXCESSIVE  ***\n"), 1)
            << screen();
        for (int32_t e = 1; e <= 10; ++e) {
            const bool computed = e < 5, untouched = e > 5;
            const double s = gdef_m::vcoel((e - 1) * nc + 1), state = gdef_m::vplas((e - 1) * nval + 2 * nc + 1);
            if (computed) {
                EXPECT_NE(s, 7.0) << e;
                EXPECT_NE(state, 3.0) << e;
            }
            if (untouched) {
                for (int64_t k = 1; k <= nc; ++k) EXPECT_EQ(gdef_m::vcoel((e - 1) * nc + k), 7.0) << e;
                for (int64_t k = 1; k <= nval; ++k) EXPECT_EQ(gdef_m::vplas((e - 1) * nval + k), 3.0) << e;
            }
        }
        // Neither the coordinates nor the forces: vfi1 keeps the copy of
        // the increment.
        for (int32_t i = 1; i <= 80; ++i) EXPECT_EQ(gdef_m::vcora(i), -1.0);
        EXPECT_EQ(gdef_m::vfi1(equation(2, 1)), gdef_m::vuj(equation(2, 1)));
    });
}

// The storage modes of the element loop, small strains from zero stresses
// with u = 0.1 x (each element adds 100 to the stresses it is given): mode
// 1 adds the new stresses to the table (0 + 100, then 100 + 200), mode 2
// leaves it alone while the state vectors are written.
TEST_F(GdefStressPass, StorageModesOfTheElementLoop) {
    start();
    run_modules(square("1 1 0. 1000. 0."), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        using namespace gdef_m;
        stretch(0.1);
        rgdt.icod = 77;
        const auto loop = [&](int32_t mode) {
            congrd(vcori, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                   model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(),
                   vuj.view(), vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(),
                   vint.view(), vcone.view(), vnoli.view(), vcoel.view(), mode);
        };
        const auto sxx = [&](int32_t e) { return vcoel(int64_t(e - 1) * cont.nsig + 1); };
        loop(1);
        EXPECT_EQ(gpla.word(2), 5); // one past the last element
        EXPECT_NEAR(sxx(4), 100.0, 1e-10);
        loop(1);
        EXPECT_NEAR(sxx(1), 300.0, 1e-10);
        vplas.fill(-5.0);
        loop(2);
        EXPECT_NEAR(sxx(1), 300.0, 1e-10);
        EXPECT_NE(vplas(2 * int64_t{cont.nsig} + 1), -5.0);
    });
}

// Without elements the loop only sets its counter, and the pass gives no
// force while it moves the nodes.
TEST_F(GdefStressPass, LoopWithoutElementsSetsItsCounterOnly) {
    start();
    run_modules(square("1 1 0. 1000. 0."), [&](const std::string &keyword) {
        if (keyword != "COND") return;
        prepare();
        stretch(0.2);
        const int32_t nelt = elem.nelt;
        elem.nelt = 0;
        gpla.word(2) = 9;
        EXPECT_EQ(calsig(3, 1), 0);
        EXPECT_EQ(gpla.word(2), 1);
        for (int32_t i = 1; i <= reso.neq; ++i) EXPECT_EQ(gdef_m::vfi1(i), 0.0) << i;
        EXPECT_NEAR(gdef_m::vcora(5), 1.2, 1e-15);
        elem.nelt = nelt;
    });
}

} // namespace
} // namespace voran::testing
