// Family 51 terms of module MPVF on one six-node triangle: transmissibilities,
// vertex volumes and couplings against hand-computed values, the mechanics
// block against the MBT6 plane-strain stiffness of family 1, the Newton
// matrix against finite differences of the element vector, the flow codes
// and the initial state.
#include "families/porous/family51.hpp"

#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"
#include "modules/poromechanics/mpvf.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

constexpr int32_t kNdle = 24;
// Retention and permeability tables, NPSAT 4 over S = 0.2 .. 1.
constexpr std::array<double, 5> kKw{0.0, 0.05, 0.2, 0.5, 1.0}, kKg{1.0, 0.6, 0.3, 0.1, 0.0},
    kSuction{8e4, 4e4, 2e4, 8e3, 0.0};

class Family51Terms : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family51Terms() : ElementWork(6, kNdle) {}
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        inpsat.npsat = 4;
        inpsat.npsat1 = 5;
        vlong.fill(0.0);
        vlong(1) = 0.2;
        vlong(2) = 1.0;
        for (int32_t i = 0; i <= 4; ++i) {
            vlong(3 + i) = kKw[size_t(i)];
            vlong(8 + i) = kKg[size_t(i)];
            vlong(13 + i) = kSuction[size_t(i)];
        }
        inisvf(0.2, 1.0, vlong.at(13), vlong.at(18), 4);
        vprop.fill(0.0);
        const std::array<double, 14> p{0.0, 1e7, 0.25, 1000.0, 1.2e-5, 1e-3, 1.8e-5, 9.81, 0.3, 1e-9, 0.0, 1e-9,
                                       1e5, 1.0};
        for (int32_t k = 1; k <= 14; ++k) vprop(k) = p[size_t(k - 1)];
        triangle({0.0, 0.0, 1.0, 0.0, 0.0, 1.0});
        // Three element vectors: current, start of the sub-step, loads.
        vdle = FArray<double>(3 * kNdle);
        vdle.fill(0.0);
        pas.dt = 10.0;
        method = Method{};
        c = element_call(1, 6, kNdle, "VBT6");
    }

    // Vertices (x1, y1, x2, y2, x3, y3); mid-side nodes on the straight sides.
    void triangle(const std::array<double, 6> &v) {
        for (int32_t k = 1; k <= 6; ++k) vcore(k) = v[size_t(k - 1)];
        const int32_t ends[3][2] = {{1, 2}, {2, 3}, {3, 1}};
        for (int32_t m = 0; m < 3; ++m)
            for (int32_t d = 1; d <= 2; ++d)
                vcore(2 * (4 + m) - 2 + d) =
                    0.5 * (vcore(2 * ends[m][0] - 2 + d) + vcore(2 * ends[m][1] - 2 + d));
    }

    double k(int32_t i, int32_t j) const { return vke(i + int64_t{kNdle} * (j - 1)); }
    void run(int32_t icod) {
        c.icod = icod;
        elem51(c);
    }
    // Vector v (1 current, 2 start, 3 loads) entry of unknown j.
    double &vec(int32_t v, int32_t j) { return vdle(int64_t(v - 1) * kNdle + j); }

    // An unsaturated state away from table points and upwind switches.
    void unsaturated_state() {
        triangle({0.0, 0.0, 1.2, 0.1, 0.3, 0.9});
        const std::array<double, 3> s1{0.55, 0.67, 0.47}, s0{0.53, 0.63, 0.45}, p1{9.0e4, 9.6e4, 8.6e4},
            p0{8.9e4, 9.4e4, 8.8e4};
        for (int32_t n = 1; n <= 6; ++n) {
            vec(1, 4 * n - 3) = 1e-4 * std::sin(n);
            vec(1, 4 * n - 2) = -2e-4 * std::cos(2.0 * n);
            vec(2, 4 * n - 3) = 0.5e-4 * std::cos(n);
            vec(2, 4 * n - 2) = -1e-4 * std::sin(3.0 * n);
        }
        for (int32_t n = 1; n <= 3; ++n) {
            vec(1, 4 * n - 1) = s1[size_t(n - 1)];
            vec(1, 4 * n) = p1[size_t(n - 1)];
            vec(2, 4 * n - 1) = s0[size_t(n - 1)];
            vec(2, 4 * n) = p0[size_t(n - 1)];
        }
    }
};

TEST_F(Family51Terms, TransmissibilityVolumesAndCouplingsOfTheUnitTriangle) {
    // kw = 1 everywhere: the water mobility is rho_w / mu_w.
    for (int32_t i = 0; i <= 4; ++i) vlong(3 + i) = 1.0;
    for (int32_t n = 1; n <= 3; ++n) {
        vec(1, 4 * n - 1) = vec(2, 4 * n - 1) = 1.0;
        vec(1, 4 * n) = vec(2, 4 * n) = 1e5;
    }
    run(-51);
    const double kperm = 1e-9, mob = 1000.0 / 1e-3;
    // (p_k, p_l) = -T_kl mob.
    EXPECT_NEAR(-k(4, 8) / mob, kperm / 2, 1e-12 * kperm);
    EXPECT_NEAR(-k(4, 12) / mob, kperm / 2, 1e-12 * kperm);
    EXPECT_NEAR(-k(8, 12) / mob, 0.0, 1e-12 * kperm);
    // (p_k, S_k) = rho_w n V / DT with V = 1/6.
    for (int32_t n = 1; n <= 3; ++n) EXPECT_NEAR(k(4 * n, 4 * n - 1), 1000.0 * 0.3 / 6.0 / 10.0, 1e-10);
    // (ux_r, p_k) = -Cx(r, k): the rows sum to the integral of N_r,x.
    const std::array<double, 6> nx{-1.0 / 6, 1.0 / 6, 0.0, 0.0, 2.0 / 3, -2.0 / 3},
        ny{-1.0 / 6, 0.0, 1.0 / 6, -2.0 / 3, 2.0 / 3, 0.0};
    for (int32_t r = 1; r <= 6; ++r) {
        double sx = 0.0, sy = 0.0;
        for (int32_t v = 1; v <= 3; ++v) {
            sx -= k(4 * r - 3, 4 * v);
            sy -= k(4 * r - 2, 4 * v);
        }
        EXPECT_NEAR(sx, nx[size_t(r - 1)], 1e-14) << "node " << r;
        EXPECT_NEAR(sy, ny[size_t(r - 1)], 1e-14) << "node " << r;
    }
    // Cx of a vertex node couples it to its own vertex only: beta_1 A / 3.
    EXPECT_NEAR(-k(1, 4), -1.0 / 6, 1e-14);
    EXPECT_EQ(k(1, 8), 0.0);
}

// Outside Smin..Smax the end segments of the tables would give kw below 0
// (S = 0.1: -0.025) or above 1 (S = 1.1: 1.25): the relative
// permeabilities are held in [0, 1].
TEST_F(Family51Terms, RelativePermeabilitiesStayBetweenZeroAndOneOutsideTheTable) {
    const double kperm = 1e-9, mob = 1000.0 / 1e-3;
    for (const auto &[sat, kw] : {std::pair{0.1, 0.0}, std::pair{1.1, 1.0}}) {
        SCOPED_TRACE(sat);
        for (int32_t n = 1; n <= 3; ++n) {
            vec(1, 4 * n - 1) = vec(2, 4 * n - 1) = sat;
            vec(1, 4 * n) = vec(2, 4 * n) = 1e5;
        }
        run(-51);
        EXPECT_NEAR(-k(4, 8) / mob, kperm / 2 * kw, 1e-12 * kperm);
        EXPECT_NEAR(-k(4, 12) / mob, kperm / 2 * kw, 1e-12 * kperm);
    }
}

// The angle of 157 degrees at vertex 3 of (0, 0), (2, 0), (1, 0.2) gives
// edge 1-2 the transmissibility k cot / 2 = -2.4 k: taken as 0, the two
// other edges keep k cot(11.3 deg) / 2 = 2.5 k, and one warning is written
// for the run.
TEST_F(Family51Terms, ObtuseTriangleKeepsNoNegativeTransmissibility) {
    for (int32_t i = 0; i <= 4; ++i) vlong(3 + i) = 1.0;
    for (int32_t n = 1; n <= 3; ++n) {
        vec(1, 4 * n - 1) = vec(2, 4 * n - 1) = 1.0;
        vec(1, 4 * n) = vec(2, 4 * n) = 1e5;
    }
    triangle({0.0, 0.0, 2.0, 0.0, 1.0, 0.2});
    const double kperm = 1e-9, mob = 1000.0 / 1e-3;
    for (int pass = 0; pass < 2; ++pass) {
        run(-51);
        EXPECT_EQ(k(4, 8), 0.0);
        EXPECT_NEAR(-k(4, 12) / mob, 2.5 * kperm, 1e-12 * kperm);
        EXPECT_NEAR(-k(8, 12) / mob, 2.5 * kperm, 1e-12 * kperm);
    }
    const std::string s = screen();
    const std::string warning = "WARNING: element 1 has an obtuse angle";
    ASSERT_NE(s.find(warning), std::string::npos) << s;
    EXPECT_EQ(s.find(warning, s.find(warning) + 1), std::string::npos) << s;
}

TEST_F(Family51Terms, MechanicsBlockIsThePlaneStrainStiffnessOfMbt6) {
    run(-51);
    std::array<double, kNdle * kNdle> mine{};
    std::copy_n(&vke(1), kNdle * kNdle, mine.begin());

    // Family 1, MBT6 in plane strain, unknowns in component order (x of the
    // six nodes, then y).
    ElementWork w(6, 12);
    for (int32_t i = 1; i <= 12; ++i) w.vcore(i) = vcore(i);
    w.kprop.fill(0);
    w.kprop(1) = 1;
    w.kprop(2) = 1;
    w.vprop.fill(0.0);
    w.vprop(2) = 1e7;
    w.vprop(3) = 0.25;
    for (int32_t k = 1; k <= 6; ++k) w.nodes(k) = k;
    for (int32_t k = 1; k <= 12; ++k) w.kloce(k) = k;
    asse.nsym = 1;
    asse.ndle = 12;
    ElementCall m = w.element_call(1, 6, 12, "MBT6");
    m.icod = 1;
    elem01(m);
    m.icod = 2;
    elem01(m);
    double scale = 0.0;
    for (int32_t i = 1; i <= 144; ++i) scale = std::max(scale, std::fabs(w.vke(i)));
    const auto pos = [](int32_t comp) { return comp <= 6 ? 4 * comp - 3 : 4 * (comp - 6) - 2; };
    for (int32_t i = 1; i <= 12; ++i)
        for (int32_t j = 1; j <= 12; ++j)
            EXPECT_NEAR(mine[size_t(pos(i) - 1 + kNdle * (pos(j) - 1))], w.vke(i + 12 * (j - 1)), 1e-12 * scale)
                << i << "," << j;
}

TEST_F(Family51Terms, MatrixIsTheDerivativeOfMinusTheVector) {
    for (int32_t imecan : {0, 3})
        for (int32_t iimpl = 0; iimpl <= 3; ++iimpl) {
            SCOPED_TRACE("IMECAN " + std::to_string(imecan) + " IIMPL " + std::to_string(iimpl));
            method.imecan = imecan;
            method.iimpl = iimpl;
            unsaturated_state();
            run(-51);
            std::array<double, kNdle * kNdle> matrix{};
            std::copy_n(&vke(1), kNdle * kNdle, matrix.begin());
            std::array<double, kNdle * kNdle> fd{};
            for (int32_t j = 1; j <= kNdle; ++j) {
                const int32_t node = (j + 3) / 4, rank = j - 4 * (node - 1);
                if (node > 3 && rank > 2) continue;
                // The vector is linear in the displacements: a large step only cuts the
                // rounding.
                const double h = rank <= 2 ? 1e-6 : rank == 3 ? 1e-6 : 1e-2;
                const double x = vec(1, j);
                std::array<double, kNdle> plus{}, minus{};
                vec(1, j) = x + h;
                run(-51);
                std::copy_n(&vfe(1), kNdle, plus.begin());
                vec(1, j) = x - h;
                run(-51);
                std::copy_n(&vfe(1), kNdle, minus.begin());
                vec(1, j) = x;
                for (int32_t i = 1; i <= kNdle; ++i)
                    fd[size_t(i - 1 + kNdle * (j - 1))] = -(plus[size_t(i - 1)] - minus[size_t(i - 1)]) / (2 * h);
            }
            for (int32_t i = 1; i <= kNdle; ++i) {
                const int32_t ni = (i + 3) / 4, ri = i - 4 * (ni - 1);
                if (ni > 3 && ri > 2) continue;
                double row = 0.0;
                for (int32_t j = 1; j <= kNdle; ++j)
                    row = std::max(row, std::fabs(matrix[size_t(i - 1 + kNdle * (j - 1))]));
                for (int32_t j = 1; j <= kNdle; ++j) {
                    const int32_t nj = (j + 3) / 4, rj = j - 4 * (nj - 1);
                    if (nj > 3 && rj > 2) continue;
                    const double a = matrix[size_t(i - 1 + kNdle * (j - 1))], b = fd[size_t(i - 1 + kNdle * (j - 1))];
                    EXPECT_NEAR(b, a, 1e-6 * std::fabs(a) + 1e-9 * row) << "entry " << i << "," << j;
                }
            }
        }
}

TEST_F(Family51Terms, GasPressureCodeAndCodesThatDoNothing) {
    unsaturated_state();
    run(-51);
    std::array<double, kNdle * kNdle> plain{};
    std::array<double, kNdle> plain_f{};
    std::copy_n(&vke(1), kNdle * kNdle, plain.begin());
    std::copy_n(&vfe(1), kNdle, plain_f.begin());
    // Vertex 2: code on its S entry of vector 3, value on its p entry.
    // Inflows (3, 4) are added by the module once per vertex, not here.
    for (double code : {0.5, 1.5, 2.5, 3.0, 4.0, 4.5}) {
        SCOPED_TRACE(code);
        vec(3, 7) = code;
        vec(3, 8) = 1.3e5;
        run(-51);
        for (int32_t i = 1; i <= kNdle * kNdle; ++i) EXPECT_EQ(vke(i), plain[size_t(i - 1)]);
        for (int32_t i = 1; i <= kNdle; ++i) EXPECT_EQ(vfe(i), plain_f[size_t(i - 1)]);
    }
    vec(3, 7) = 1.0;
    run(-51);
    // s(0.67) on the interval 0.6 .. 0.8: 2e4 + (8e3 - 2e4) 0.35, slope -6e4.
    const double s = 2e4 - 12e3 * 0.35;
    EXPECT_NEAR(vfe(7), 1.3e5 - 9.6e4 - s, 1e-6);
    for (int32_t j = 1; j <= kNdle; ++j) {
        if (j != 7 && j != 8) {
            EXPECT_EQ(k(7, j), 0.0) << j;
        }
    }
    EXPECT_EQ(k(7, 8), 1.0);
    EXPECT_NEAR(k(7, 7), -12e3 / 0.2, 1e-6);
    // Other rows unchanged.
    EXPECT_EQ(k(8, 8), plain[size_t(7 + kNdle * 7)]);
    vec(3, 7) = 2.0;
    run(-51);
    EXPECT_EQ(vfe(8), 1.3e5 - 9.6e4);
    EXPECT_EQ(k(8, 8), 1.0);
    EXPECT_EQ(k(8, 7), 0.0);
}

TEST_F(Family51Terms, InitialStateIsHydrostaticAboveAndBelowTheTable) {
    // A vertex on the table (y = 1) is saturated at p_ref.
    triangle({0.0, 1.0, 0.0, 0.0, 1.0, 0.0});
    run(-52);
    EXPECT_EQ(vfe(3), 1.0);
    EXPECT_EQ(vfe(4), 1e5);

    // An acute triangle with one vertex 1 m above the table and two 1 m
    // below it.
    triangle({0.0, 2.0, -0.8, 0.0, 0.8, 0.0});
    vfe.fill(-7.0);
    run(-52);
    const double sh = (1000.0 - 1.2e-5 * 1e5) * 9.81;
    const double t = (sh - 2e4) / (8e3 - 2e4);
    EXPECT_NEAR(vfe(3), 0.2 + (2 + t) * 0.2, 1e-14);
    EXPECT_NEAR(vfe(3), 0.77003, 1e-5);
    EXPECT_NEAR(vfe(4), 1e5 - 9810.0, 1e-9);
    for (int32_t n = 2; n <= 3; ++n) {
        EXPECT_EQ(vfe(4 * n - 1), 1.0);
        EXPECT_NEAR(vfe(4 * n), 1e5 + 9810.0, 1e-9);
    }
    for (int32_t n = 1; n <= 6; ++n) {
        EXPECT_EQ(vfe(4 * n - 3), 0.0);
        EXPECT_EQ(vfe(4 * n - 2), 0.0);
    }
    EXPECT_EQ(vfe(15), -7.0) << "mid-side S left alone";

    // At rest: no flux, no accumulation, no coupling force under the two
    // schemes whose gas potential holds the suction (the capillary fluxes of
    // IIMPL 1 and 2 are centred apart from the pressure part).
    for (int32_t i = 1; i <= kNdle; ++i) vec(1, i) = vec(2, i) = vfe(i) == -7.0 ? 0.0 : vfe(i);
    for (int32_t iimpl : {0, 3}) {
        method.iimpl = iimpl;
        run(-51);
        for (int32_t i = 1; i <= kNdle; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-9) << "IIMPL " << iimpl << " entry " << i;
    }
}

// Element results (code 7), eight values at each of the six nodes.  Under
// a uniform strain and a water pressure that departs from its hydrostatic
// start by a linear field d = 1000 + 2000 x + 3000 y, every vertex
// saturated: the plane-strain stress of the strain (lambda = mu = 4e6)
// less d on xx, yy and zz, and the water flux -(rho_w / mu_w) K grad(d);
// no gas flux (k_g(1) = 0).  The same numbered clockwise.
TEST_F(Family51Terms, ResultsOfAUniformStrainAndALinearPressure) {
    vprop(11) = 0.3e-9;
    const double a = 1e-4, b = 2e-5, cc = -3e-5, d = -2e-4, lambda = 4e6, mu = 4e6;
    const auto delta = [](double x, double y) { return 1000.0 + 2000.0 * x + 3000.0 * y; };
    const std::array<double, 6> vertices{0.0, 0.0, 1.2, 0.1, 0.3, 0.9};
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "anticlockwise");
        triangle(clockwise ? std::array<double, 6>{0.0, 0.0, 0.3, 0.9, 1.2, 0.1} : vertices);
        vdle.fill(0.0);
        for (int32_t n = 1; n <= 6; ++n) {
            const double x = vcore(2 * n - 1), y = vcore(2 * n);
            vec(1, 4 * n - 3) = a * x + b * y;
            vec(1, 4 * n - 2) = cc * x + d * y;
            if (n > 3) continue;
            vec(1, 4 * n - 1) = 1.0;
            vec(1, 4 * n) = 1e5 - 9810.0 * (y - 1.0) + delta(x, y);
        }
        vpts.fill(-1.0);
        run(7);
        for (int32_t n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            const double x = vcore(2 * n - 1), y = vcore(2 * n), dp = delta(x, y);
            const std::array<double, 8> expected{(lambda + 2 * mu) * a + lambda * d - dp,
                                                 lambda * a + (lambda + 2 * mu) * d - dp,
                                                 mu * (b + cc),
                                                 lambda * (a + d) - dp,
                                                 -1e6 * (1e-9 * 2000.0 + 0.3e-9 * 3000.0),
                                                 -1e6 * (0.3e-9 * 2000.0 + 1e-9 * 3000.0),
                                                 0.0,
                                                 0.0};
            for (int32_t j = 1; j <= 8; ++j)
                EXPECT_NEAR(vpts(8 * (n - 1) + j), expected[size_t(j - 1)],
                            1e-6 * (1.0 + std::fabs(expected[size_t(j - 1)])))
                    << "value " << j;
        }
    }
}

// The fluxes of an unsaturated state, S = 0.3 and p = 5e4 at every vertex
// (k_w 0.025, k_g 0.8, suction 6e4 on the tables): both phases move down
// under their weight, water -(k_w rho_w / mu_w) K (0, rho_w g), gas
// -(k_g c_g (p + s) / mu_g) K (0, c_g p_ref g), the same at every node.  No
// gas flux where the gas balance is not solved (IMECAN 3), no flux for a
// scheme outside 0 to 3.
TEST_F(Family51Terms, FluxesOfAnUnsaturatedState) {
    vprop(11) = 0.3e-9;
    triangle({0.0, 0.0, 1.2, 0.1, 0.3, 0.9});
    for (int32_t n = 1; n <= 3; ++n) {
        vec(1, 4 * n - 1) = 0.3;
        vec(1, 4 * n) = 5e4;
    }
    struct Case {
        int32_t imecan, iimpl;
        bool water, gas;
    };
    const double lw = 0.025 * 1000.0 / 1e-3, lg = 0.8 * 1.2e-5 * (5e4 + 6e4) / 1.8e-5;
    const double gw = 1000.0 * 9.81, gg = 1.2e-5 * 1e5 * 9.81;
    for (const Case &m : {Case{0, 0, true, true}, Case{0, 2, true, true}, Case{3, 0, true, false},
                          Case{0, 5, false, false}}) {
        SCOPED_TRACE("IMECAN " + std::to_string(m.imecan) + " IIMPL " + std::to_string(m.iimpl));
        method.imecan = m.imecan;
        method.iimpl = m.iimpl;
        vpts.fill(-1.0);
        run(7);
        const std::array<double, 4> expected{m.water ? -lw * 0.3e-9 * gw : 0.0, m.water ? -lw * 1e-9 * gw : 0.0,
                                             m.gas ? -lg * 0.3e-9 * gg : 0.0, m.gas ? -lg * 1e-9 * gg : 0.0};
        for (int32_t n = 1; n <= 6; ++n)
            for (int32_t j = 5; j <= 8; ++j)
                EXPECT_NEAR(vpts(8 * (n - 1) + j), expected[size_t(j - 5)],
                            1e-9 * std::fabs(expected[size_t(j - 5)]) + 1e-18)
                    << "node " << n << " value " << j;
    }
}

// Each vertex pair carries the mobility of its upwind vertex.  On the unit
// right triangle, water stands 100 Pa of potential higher at the saturated
// vertex 1 (k_w 1) than at vertices 2 and 3 (S = 0.6, k_w 0.2): both pairs
// that flow take vertex 1's mobility, so the flux is -(rho_w / mu_w) k
// grad(psi) = (0.1, 0.1) at every node.  A triangle at rest across the
// water table (its gas potential differs between the vertex above and
// those below, where k_g = 0) has no flux and no stress.
TEST_F(Family51Terms, PairsTakeTheMobilityOfTheirUpwindVertex) {
    triangle({0.0, 0.0, 1.0, 0.0, 0.0, 1.0});
    const std::array<double, 3> sat{1.0, 0.6, 0.6}, p{1e5 + 100.0, 1e5, 1e5 - 9810.0};
    for (int32_t n = 1; n <= 3; ++n) {
        vec(1, 4 * n - 1) = sat[size_t(n - 1)];
        vec(1, 4 * n) = p[size_t(n - 1)];
    }
    run(7);
    for (int32_t n = 1; n <= 6; ++n) {
        EXPECT_NEAR(vpts(8 * n - 3), 0.1, 1e-12) << n;
        EXPECT_NEAR(vpts(8 * n - 2), 0.1, 1e-12) << n;
    }

    triangle({0.0, 2.0, -0.8, 0.0, 0.8, 0.0});
    run(-52);
    vdle.fill(0.0);
    for (int32_t n = 1; n <= 3; ++n) {
        vec(1, 4 * n - 1) = vfe(4 * n - 1);
        vec(1, 4 * n) = vfe(4 * n);
    }
    run(7);
    for (int32_t i = 1; i <= 48; ++i) EXPECT_NEAR(vpts(i), 0.0, 1e-9) << "value " << i;
}

} // namespace
} // namespace voran
