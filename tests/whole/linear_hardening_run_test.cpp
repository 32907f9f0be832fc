// Von Mises with linear hardening (model 12: E = 200000, nu = 0.3,
// K0 = SY/sqrt(3) with SY = 20, H = 20000 the slope of stress against
// plastic strain in uniaxial stress) on one element held on its symmetry
// planes, pulled by a dead load to twice its first yield, in one increment
// and in forty.  In uniaxial stress (the cube, the axisymmetric ring) the
// answer is the bilinear curve, eps = s/E + (s - SY)/H beyond SY, lateral
// strain -(nu s/E + eps_p/2); in plane strain it is the test's own
// integration of the law in small exact steps, and model 12 under the
// tangent method, whose converged increment is one exact return of the law
// over the whole increment, that integration in the run's own increments
// (its error against the small steps reaches 1.24 % of the lateral strain
// just past first yield in forty increments, where szz turns).  Drucker-Prager with
// hardening (model 14) on the cube in compression follows its own curve.
// The same von Mises law written for the constitutive toolbox (model 10000)
// on the plane-strain square and the ring under both methods.  Models 12
// and 14 on the cube beside a group that asks for the constitutive pass at
// every increment.  Module MPNL on one drained cell of the porous family,
// the same law.
#include "data_text.hpp"
#include "linear_hardening.hpp"
#include "porous_column.hpp"
#include "quarter_ring.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using namespace hardening;

enum class Cell { solid, plane_strain, axisymmetric };

const char *name_of(Cell c) {
    return c == Cell::solid ? "cube" : c == Cell::plane_strain ? "plane strain" : "axisymmetric";
}

// One unit element held on its planes x = 0, y = 0 (z = 0), a unit
// traction on its face normal to the loaded axis (x, the axial y of the
// ring) for a factor of 1; `far` the corner opposite the origin, whose
// displacements are the strains.
struct Sample {
    PlaneModel m;
    int far = 0;
    int axial = 1, lateral = 2; // displacement ranks at `far`
    int per_node = 2;

    Sample(Cell cell, const std::string &law, double sense) {
        const std::string t = real(-sense);
        if (cell == Cell::solid) {
            m.ndim = 3;
            m.type = "MTH8";
            m.x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
            m.elements = {{1, 2, 3, 4, 5, 6, 7, 8}};
            for (int n = 1; n <= 8; ++n)
                for (int d = 0; d < 3; ++d)
                    if (m.x[size_t(n - 1)][size_t(d)] == 0.0) m.held[n].push_back(d + 1);
            m.material = law;
            // The face x = 1 listed so that a positive pressure pushes inwards.
            m.loads = "CHAR\n1\nPUR\n1 4\n2 6 7 3\n" + t + "\n";
            far = 7;
            per_node = 3;
            return;
        }
        m.type = "MBQ4";
        m.x = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m.elements = {{1, 2, 3, 4}};
        m.held = {{1, {1, 2}}, {2, {2}}, {4, {1}}};
        far = 3;
        // The material record begins with IMOD, then INAT.
        const size_t blank = law.find(' ');
        m.material = law.substr(0, blank) + (cell == Cell::plane_strain ? " 1" : " 2") + law.substr(blank);
        if (cell == Cell::plane_strain) {
            m.loads = "CHAR\n1\nPUR\n1 2\n3 2\n" + t + "\n";
        } else {
            m.loads = "CHAR\n1\nPUR\n1 2\n4 3\n" + t + "\n";
            axial = 2;
            lateral = 1;
        }
    }
};

std::string model12() {
    return "12 0.0 " + real(kE) + " " + real(kNu) + " " + real(kSy / std::sqrt(3.0)) + " " + real(kH);
}

// The same law written for the constitutive toolbox (model 10000): ELAS 0,
// CRT 2 with k = SY/sqrt(3), ECR 1 with H; the blank after IMOD takes the
// problem kind of a plane group.
std::string toolbox12() {
    return "10000 \nRHO 0.\nELAS 0 " + real(kE) + " " + real(kNu) + "\nCRT 2 " + real(kSy / std::sqrt(3.0)) +
           "\nECR 1 " + real(kH);
}

std::string duvu(int imet, const std::vector<double> &factors) {
    return "DUVU\n1\n" + std::to_string(factors.size()) + " 600 1.E-7\n" + std::to_string(imet) + "\n" +
           line_of(factors);
}

std::vector<double> ramp(double end, int n) {
    std::vector<double> f;
    for (int i = 1; i <= n; ++i) f.push_back(end * i / n);
    return f;
}

TEST(LinearHardeningLaw, OwnIntegrationGivesTheBilinearEndStretch) {
    EXPECT_NEAR(bilinear(kEnd)[0], 1.2e-3, 1e-15);
    // The test's own return in one step of uniaxial stress from zero.
    VonMisesPoint p;
    Mat3 de{};
    de[0][0] = bilinear(kEnd)[0];
    de[1][1] = de[2][2] = bilinear(kEnd)[1];
    const auto r = p.step(de);
    EXPECT_NEAR(r.first[0][0], kEnd, 1e-9 * kEnd);
    EXPECT_NEAR(r.first[1][1], 0.0, 1e-9 * kEnd);
    EXPECT_NEAR(r.second, kEnd / std::sqrt(3.0), 1e-9 * kEnd);
    // Plane strain: many steps and fewer steps of the same integration agree.
    const auto fine = plane_strain_curve({kSy, kEnd}, 4000), coarse = plane_strain_curve({kSy, kEnd}, 400);
    EXPECT_NEAR(fine[1].exx, coarse[1].exx, 1e-4 * fine[1].exx);
    // Elastic at sxx = SY: sqrt(J2) = 0.51316 sxx (szz = nu sxx) stays below
    // K0 up to sxx = 22.5.
    EXPECT_NEAR(fine[0].exx, kSy * (1 - kNu * kNu) / kE, 1e-9);
    EXPECT_NEAR(fine[0].szz, kNu * kSy, 1e-9);
}

// ----------------------------------------------------------- the runs

struct Case {
    Cell cell;
    int model;
    int increments;
    int imet;
};

class LinearHardeningDuvu : public ::testing::TestWithParam<Case> {};

TEST_P(LinearHardeningDuvu, FollowsTheCurveOfTheLawAtEveryIncrement) {
    const Case c = GetParam();
    const bool von_mises = c.model != 14;
    Sample sp(c.cell, c.model == 12 ? model12() : von_mises ? toolbox12() : model14(), von_mises ? 1.0 : -1.0);
    const std::vector<double> factors = ramp(von_mises ? kEnd : kPressure, c.increments);
    const Study study = run_voran(sp.m.data(duvu(c.imet, factors)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_tables(study.read("etude_calc.list"), sp.per_node);
    ASSERT_EQ(tables.size(), factors.size()) << name_of(c.cell);
    std::vector<std::array<double, 2>> expected;
    if (!von_mises) {
        for (double p : factors) expected.push_back(drucker_prager(p));
    } else if (c.cell == Cell::plane_strain) {
        // Model 12 under the tangent method makes one exact return an
        // increment: the law in the run's own steps.  The toolbox's return
        // splits the plastic part of a large increment into sub-steps.
        const bool own_steps = c.imet == 2 && c.model == 12;
        const int steps = own_steps ? c.increments : 4000;
        for (const PlaneStrainState &p : plane_strain_curve(factors, steps)) expected.push_back({p.exx, p.eyy});
    } else {
        for (double s : factors) expected.push_back(bilinear(s));
    }
    for (size_t i = 0; i < factors.size(); ++i) {
        SCOPED_TRACE(std::string(name_of(c.cell)) + " at " + std::to_string(factors[i]));
        const std::vector<double> &u = tables[i].at(sp.far);
        const double axial = u[size_t(sp.axial - 1)], lateral = u[size_t(sp.lateral - 1)];
        // Model 12's tangent method in plane strain is the exact
        // integration of its own steps: to the listing's digits.
        const double rel = c.model == 12 && c.imet == 2 && c.cell == Cell::plane_strain ? 1e-6 : 0.01;
        EXPECT_NEAR(axial, expected[i][0], rel * std::fabs(expected[i][0]));
        EXPECT_NEAR(lateral, expected[i][1], rel * std::fabs(expected[i][1]));
        if (sp.per_node == 3) {
            EXPECT_NEAR(u[2], lateral, 1e-9);
        }
    }
    keep_on_failure(study);
}

// Model 12 under both methods on the three cells (under the tangent method
// in one increment it diverged while the return hardened by the trial
// stress); model 14 on the cube.
INSTANTIATE_TEST_SUITE_P(
    Cells, LinearHardeningDuvu,
    ::testing::Values(Case{Cell::solid, 12, 1, 1}, Case{Cell::solid, 12, 40, 1}, Case{Cell::plane_strain, 12, 1, 1},
                      Case{Cell::plane_strain, 12, 40, 1}, Case{Cell::axisymmetric, 12, 1, 1},
                      Case{Cell::axisymmetric, 12, 40, 1}, Case{Cell::solid, 12, 1, 2}, Case{Cell::solid, 12, 10, 2}, Case{Cell::solid, 12, 40, 2},
                      Case{Cell::plane_strain, 12, 1, 2}, Case{Cell::plane_strain, 12, 40, 2},
                      Case{Cell::axisymmetric, 12, 1, 2}, Case{Cell::axisymmetric, 12, 40, 2},
                      Case{Cell::solid, 14, 1, 1}, Case{Cell::solid, 14, 40, 1},
                      // The toolbox's von Mises with linear hardening in 2D
                      // under both methods (its cube: toolbox_hardening).
                      Case{Cell::plane_strain, 10000, 1, 1}, Case{Cell::plane_strain, 10000, 40, 1},
                      Case{Cell::plane_strain, 10000, 1, 2}, Case{Cell::plane_strain, 10000, 40, 2},
                      Case{Cell::axisymmetric, 10000, 1, 1}, Case{Cell::axisymmetric, 10000, 40, 1},
                      Case{Cell::axisymmetric, 10000, 1, 2}, Case{Cell::axisymmetric, 10000, 40, 2}),
    [](const auto &info) {
        const Case &c = info.param;
        const std::string n = c.cell == Cell::solid ? "Cube" : c.cell == Cell::plane_strain ? "PlaneStrain" : "Ring";
        return "Model" + std::to_string(c.model) + n + "In" + std::to_string(c.increments) + "Imet" +
               std::to_string(c.imet);
    });

// ------------------------------------------------ beside a repeating group

// The cube of a hardening law (nodes 1 to 8, held on its planes x = 0,
// y = 0, z = 0, loaded on x = 1) and a second cube five units along x,
// held at all its nodes, of a sand whose elastic law (toolbox NELAS 4)
// asks for the constitutive pass at the start of every increment.  That
// pass serves the sand; the other group's strength must go on from where
// the increments left it, as in a model without the sand.
std::string cube_beside_sand(const std::string &law, double sense, int imet, const std::vector<double> &factors) {
    std::vector<std::vector<double>> x{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int n = 0; n < 8; ++n) x.push_back({x[size_t(n)][0] + 5, x[size_t(n)][1], x[size_t(n)][2]});
    std::string d = "EXEC\nCOOR\n1 0\n16 3\n";
    for (const auto &p : x) d += line_of(p);
    d += "ELEM\n1 0\n2 2\n1 9 17\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\nMTH8 MTH8\n1 2\n";
    d += "soil\n" + law + "\nsand\n10000 \nRHO 0.\nELAS 4 0.5 0.2 0.9 0.4 300. 100. 0. 40.\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 3; ++rank) {
        std::vector<int> held;
        for (int n = 1; n <= 16; ++n)
            if (n > 8 || x[size_t(n - 1)][size_t(rank - 1)] == 0.0) held.push_back(n);
        held.insert(held.begin(), static_cast<int>(held.size()));
        d += "2\n" + line_of(held) + std::to_string(rank) + "\n" + line_of(std::vector<double>(held.size() - 1, 0.0));
    }
    d += "0\nCHAR\n1\nPUR\n1 4\n2 6 7 3\n" + real(-sense) + "\nIMPR\n2 2\n";
    return d + duvu(imet, factors) + "STOP\n";
}

struct BesideCase {
    int model;
    int imet;
    int increments;
};

class HardeningBesideRepeatingGroup : public ::testing::TestWithParam<BesideCase> {};

TEST_P(HardeningBesideRepeatingGroup, FollowsItsOwnCurve) {
    const BesideCase c = GetParam();
    const bool von_mises = c.model == 12;
    const std::vector<double> factors = ramp(von_mises ? kEnd : kPressure, c.increments);
    const Study study =
        run_voran(cube_beside_sand(von_mises ? model12() : model14(), von_mises ? 1.0 : -1.0, c.imet, factors));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_tables(study.read("etude_calc.list"), 3);
    ASSERT_EQ(tables.size(), factors.size());
    for (size_t i = 0; i < factors.size(); ++i) {
        SCOPED_TRACE("at " + std::to_string(factors[i]));
        const std::array<double, 2> expected = von_mises ? bilinear(factors[i]) : drucker_prager(factors[i]);
        const std::vector<double> &u = tables[i].at(7);
        EXPECT_NEAR(u[0], expected[0], 0.01 * std::fabs(expected[0]));
        EXPECT_NEAR(u[1], expected[1], 0.01 * std::fabs(expected[1]));
        EXPECT_NEAR(u[2], u[1], 1e-9);
        // The sand's cube does not move.
        EXPECT_EQ(tables[i].at(15)[0], 0.0);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Laws, HardeningBesideRepeatingGroup,
                         ::testing::Values(BesideCase{12, 1, 10}, BesideCase{12, 2, 10}, BesideCase{12, 2, 40}, BesideCase{14, 1, 10}),
                         [](const auto &info) {
                             return "Model" + std::to_string(info.param.model) + "In" +
                                    std::to_string(info.param.increments) + "Imet" + std::to_string(info.param.imet);
                         });

// --------------------------------------------- a group that comes later

// The cube of model 12 as group 1, active from increment 2 (option ACT),
// over a group of the same nodes that is almost without stiffness and
// active from the start.  Increment 1 carries no load; from increment 2
// the cube follows the bilinear curve: its strength starts at K0 when the
// group comes, in a model where no group repeats the constitutive pass.
TEST(HardeningOfALaterGroup, StartsFromItsInitialStrength) {
    for (int imet : {1, 2}) {
        SCOPED_TRACE("IMET " + std::to_string(imet));
        std::vector<double> factors{0.0};
        for (double f : ramp(kEnd, 10)) factors.push_back(f);
        std::string d = "EXEC\nCOOR\n1 0\n8 3\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
        d += "ELEM\n1 0\n2 2\n1 9 17\n1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8\nMTH8 MTH8\n1 2\n";
        d += "soil\n" + model12() + "\nsoft\n1 0. 1.E-3 0.3\nCOND\n1\nIMP\n";
        const std::vector<std::vector<int>> held{{4, 1, 4, 5, 8}, {4, 1, 2, 5, 6}, {4, 1, 2, 3, 4}};
        for (int rank = 1; rank <= 3; ++rank)
            d += "2\n" + line_of(held[size_t(rank - 1)]) + std::to_string(rank) + "\n0. 0. 0. 0.\n";
        d += "0\nCHAR\n1\nPUR\n1 4\n2 6 7 3\n" + real(-1.0) + "\nIMPR\n2 2\n" + duvu(imet, factors) +
             "ACT\n2 1\nSTOP\n";
        const Study study = run_voran(d);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto tables = nodal_tables(study.read("etude_calc.list"), 3);
        ASSERT_EQ(tables.size(), factors.size());
        for (size_t i = 1; i < factors.size(); ++i) {
            SCOPED_TRACE("at " + std::to_string(factors[i]));
            const std::array<double, 2> expected = bilinear(factors[i]);
            const std::vector<double> &u = tables[i].at(7);
            EXPECT_NEAR(u[0], expected[0], 0.01 * std::fabs(expected[0]));
            EXPECT_NEAR(u[1], expected[1], 0.01 * std::fabs(expected[1]));
        }
        keep_on_failure(study);
    }
}

// ------------------------------------------------------------------ MPNL

// One OBQ8 of the porous family, drained (every pressure and temperature
// held at 0), of model 12 with the law above, pulled along y by a dead
// load to twice its first yield in one step and in forty: the axisymmetric
// cell follows the bilinear curve, the plane-strain square the law's own
// plane-strain state; u, v at the corner (1, 1) are the strains.
std::string porous_cell(int inat, int steps) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n8 2\n0 0\n1 0\n1 1\n0 1\n0.5 0\n1 0.5\n0.5 1\n0 0.5\n";
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOBQ8\n1\nsoil\n";
    // Density, E, nu, the fluid and thermal values, K0, H, then the
    // criterion's last value and beta of the family's layout.
    d << "12 " << inat << " 0. " << kE << ' ' << kNu << " 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 "
      << kSy / std::sqrt(3.0) << ' ' << kH << " 1. 20.\n";
    d << "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 4 8\n1 0 1 1\n2\n2 2 5\n0 1 1 1\n2\n3 3 6 7\n0 0 1 1\n0\n";
    // The consistent forces of a unit traction on the top: 2 pi r N on the
    // ring, (1/6, 2/3, 1/6) on the square.
    const double two_pi = 6.283185307179586;
    d << "CHAR\n1\nSOL\n0\n2\n3 4 7 3\n2\n";
    if (inat == 2)
        d << 0.0 << ' ' << two_pi / 3 << ' ' << two_pi / 6;
    else
        d << 1.0 / 6 << ' ' << 2.0 / 3 << ' ' << 1.0 / 6;
    d << "\n0\nMPNL\n0\n1000 1.E-6\n3\n" << steps + 1 << "\n0 " << steps << "*1\nCFT\n0";
    for (int k = 1; k <= steps; ++k) d << ' ' << kEnd * k / steps;
    d << "\nSTOP\n";
    return d.str();
}

TEST(LinearHardeningMpnl, DrainedCellFollowsTheLawInOneStepAndInForty) {
    const std::vector<double> end{kEnd};
    const PlaneStrainState plane = plane_strain_curve(end, 4000).back();
    for (int inat : {1, 2})
        for (int steps : {1, 40}) {
            SCOPED_TRACE(std::string(inat == 1 ? "plane strain" : "axisymmetric") + " in " + std::to_string(steps));
            const Study s = run_voran(porous_cell(inat, steps));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
            ASSERT_TRUE(f.ok);
            const Stored st = stored(f, steps);
            ASSERT_GE(st.u.size(), 6u);
            // Along y and across (x) at node 3.
            const double along = inat == 2 ? bilinear(kEnd)[0] : plane.exx;
            const double across = inat == 2 ? bilinear(kEnd)[1] : plane.eyy;
            EXPECT_NEAR(st.u[5], along, 0.01 * along);
            EXPECT_NEAR(st.u[4], across, 0.01 * -across);
            keep_on_failure(s);
        }
}

} // namespace
} // namespace voran::whole
