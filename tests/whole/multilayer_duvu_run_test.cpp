// Whole DUVU runs of a layered cantilever strip of family 15: one CMQ4 (or
// CMQ8) wide,
// b x h cut into n = 10 equal layers of an elastic-perfectly plastic Von
// Mises law (model 11, sigma_y = sqrt(3) K, Poisson's ratio 0), clamped at
// x = 0 and bent by an end moment M about y.  DUVU integrates each layer at
// its two Gauss points across it, z = e -+ t / (2 sqrt 3), each with a
// state of its own, so the elastic tip rotation is M L / (E I), I the
// section's b h^3 / 12 (each layer bends as well as stretches); the outer
// points of the outer layers, at z_g = h/2 - t/2 + t / (2 sqrt 3), reach
// sigma_y at M_e = sigma_y I / z_g; the run converges at 0.98 M_p and stops
// with message 200 above M_p = sigma_y b h^2 / 4 (the two points of a layer
// at sigma_y carry its share of it); unloaded from past first yield, it
// takes off the elastic rotation of the moment removed.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kL = 10.0, kB = 1.0, kH = 0.5, kE = 1.0e4, kSigmaY = 100.0;
constexpr int kLayers = 10, kCells = 4;

double inertia() { return kB * kH * kH * kH / 12.0; }
double first_yield() {
    const double t = kH / kLayers, outer = kH / 2 - t / 2 + t / (2.0 * std::sqrt(3.0));
    return kSigmaY * inertia() / outer;
}
double plastic_moment() { return kSigmaY * kB * kH * kH / 4.0; }

// The strip of `nodes`-node shells (CMQ4 or CMQ8): the clamped edge holds
// u, the bending rotation and w at its corners, and v at one corner only,
// so that the strip may contract and bend across freely (a strip held
// across would yield in plane strain, at 2/sqrt 3 M_p).
LayerStrip strip(int nodes = 4) {
    std::vector<Layer> layers;
    for (int k = 0; k < kLayers; ++k) layers.push_back({1, kH / kLayers, -kH / 2 + (k + 0.5) * kH / kLayers});
    return LayerStrip(nodes, {{11, {0.0, kE, 0.0, kSigmaY / std::sqrt(3.0)}}}, layers, kL, kCells);
}

std::string duvu(const std::vector<double> &moments, int niter) {
    std::ostringstream s;
    s.precision(17);
    s << "DUVU\n1\n" << moments.size() << " " << niter << " 1e-5\n1\n";
    for (double m : moments) s << m << "\n";
    return s.str();
}

// The rotation about y of node `tip` in every table of nodal values.
std::vector<double> tip_rotations(const std::string &listing, int tip) {
    std::vector<double> out;
    for (const auto &table : nodal_tables(listing))
        if (table.count(tip)) out.push_back(table.at(tip)[4]);
    return out;
}

class PlasticStrip : public ::testing::TestWithParam<int> {};

TEST_P(PlasticStrip, CantileverStripBendsToThePlasticMoment) {
    const double me = first_yield(), mp = plastic_moment(), flexibility = kL / (kE * inertia());
    const std::vector<double> moments{0.5 * me, 0.99 * me, 1.01 * me, 0.98 * mp, 1.02 * mp};
    // 0.98 M_p takes some 900 iterations of the initial stiffness.
    const int niter = 1200;
    const LayerStrip s = strip(GetParam());
    const Study study = run_voran(s.m.data(s.end_load(5), duvu(moments, niter)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    const std::vector<int> iterations = summary_iterations(listing);
    ASSERT_EQ(iterations.size(), moments.size()) << listing;
    // Elastic up to first yield: one iteration each, the rotation of the
    // section's inertia.
    EXPECT_EQ(iterations[0], 1);
    EXPECT_EQ(iterations[1], 1);
    EXPECT_GT(iterations[2], 1);
    EXPECT_LT(iterations[3], niter);
    EXPECT_GE(iterations[4], niter);
    const std::vector<double> tip = tip_rotations(listing, s.tip());
    ASSERT_GE(tip.size(), 4u) << listing;
    for (size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(std::fabs(tip[k]), moments[k] * flexibility, 1e-6 * moments[k] * flexibility) << k;
    // Past first yield the section softens.
    EXPECT_GT(std::fabs(tip[2]), moments[2] * flexibility * (1.0 + 1e-6));
    EXPECT_GT(std::fabs(tip[3]), moments[3] * flexibility * 1.5);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(MultilayerDuvuRuns, PlasticStrip, ::testing::Values(4, 8),
                         [](const auto &info) { return info.param == 4 ? "CMQ4" : "CMQ8"; });

// The same strip (CMQ4, and COQ4 of family 5) loaded past first yield,
// then unloaded, under methods 1, 2 and 101 (the residual of the whole increment, the states stored after
// the iterations): each increment starts from the layer stresses the last
// one reached.  The first increment is elastic, in one iteration, unloading
// from the plastic state takes off the elastic rotation of the moment
// removed, M L / (E I), and the plastic rotations of methods 1 and 2
// agree within 0.5 %, of method 101 (one return over the whole increment
// instead of one per iteration) within 1 % of the plastic rotation (the
// layers' flow leaves transverse stresses, so the rotation is not that of
// a beam of the layers).
TEST(MultilayerDuvuRuns, LoadingAndUnloadingStartFromTheStressesReached) {
    const double me = first_yield(), mp = plastic_moment(), flexibility = kL / (kE * inertia());
    const std::vector<double> moments{0.5 * me, 1.05 * me, 0.9 * mp, 0.5 * me};
    for (const bool family15 : {true, false}) {
        std::vector<double> first;
        for (const int imet : {1, 2, 101}) {
            SCOPED_TRACE(std::string(family15 ? "CMQ4" : "COQ4") + " method " + std::to_string(imet));
            LayerStrip s = strip();
            s.m.family15 = family15;
            std::string module = duvu(moments, 400);
            module.replace(module.find("1e-5\n1\n") + 5, 1, std::to_string(imet));
            const Study study = run_voran(s.m.data(s.end_load(5), module));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            EXPECT_EQ(summary_iterations(study.read("etude_calc.list")).at(0), 1);
            std::vector<double> tip = tip_rotations(study.read("etude_calc.list"), s.tip());
            ASSERT_EQ(tip.size(), moments.size());
            for (double &t : tip) t = std::fabs(t);
            EXPECT_NEAR(tip[0], moments[0] * flexibility, 1e-6 * tip[0]);
            EXPECT_GT(tip[2], 1.2 * moments[2] * flexibility);
            const double back = tip[2] - (moments[2] - moments[3]) * flexibility;
            EXPECT_NEAR(tip[3], back, 1e-4 * tip[2]);
            if (first.empty()) first = tip;
            for (size_t k = 1; k < tip.size(); ++k)
                EXPECT_NEAR(tip[k], first[k], imet == 101 ? 1e-2 * first[2] : 5e-3 * first[k]) << k;
            keep_on_failure(study);
        }
    }
}

// The strip of layers of Von Mises with linear hardening (model 12:
// sigma_y = sqrt(3) K0, uniaxial plastic slope H) pulled along its axis
// by an end force to twice its first yield, in one increment and in forty:
// every layer carries the uniaxial stress s = F/(b h) and the strip follows
// the bilinear curve, tip displacement L (s/E + (s - sigma_y)/H) and
// across (nu = 0) -b (s - sigma_y)/(2 H).  In one increment the equilibrium
// iterations take the layers off the uniaxial line (each pass of a layer's
// plane-stress correction is a 3D return whose through-thickness stress is
// then put back to 0, so the stress path turns): the tip ends 0.04 % short
// and the contraction across 2.2 %; in forty increments 1e-6 and 0.14 %.
TEST(MultilayerDuvuRuns, HardeningLayersFollowTheBilinearCurveInTension) {
    const double h = 5000.0, end = 2.0 * kSigmaY;
    LayerStrip s = strip();
    s.m.laws = {{12, {0.0, kE, 0.0, kSigmaY / std::sqrt(3.0), h}}};
    const int a = s.tip(), b = s.id.at({2 * kCells, 2});
    const std::string pull = s.end_load(1);
    for (int steps : {1, 40}) {
        SCOPED_TRACE(steps);
        std::vector<double> forces;
        for (int j = 1; j <= steps; ++j) forces.push_back(end * kB * kH * j / steps);
        std::string module = duvu(forces, 3000);
        module.replace(module.find("1e-5"), 4, "1e-7");
        const Study study = run_voran(s.m.data(pull, module));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto tables = nodal_tables(study.read("etude_calc.list"));
        ASSERT_EQ(tables.size(), forces.size());
        for (size_t j = 0; j < forces.size(); ++j) {
            const double stress = forces[j] / (kB * kH), ep = std::max(0.0, stress - kSigmaY) / h;
            const double along = kL * (stress / kE + ep), across = -kB * ep / 2;
            const double path = steps == 1 ? 0.03 : 0.002;
            EXPECT_NEAR(tables[j].at(a)[0], along, (steps == 1 ? 1e-3 : 1e-5) * along) << stress;
            EXPECT_NEAR(tables[j].at(b)[0], along, (steps == 1 ? 1e-3 : 1e-5) * along) << stress;
            EXPECT_NEAR(tables[j].at(b)[1] - tables[j].at(a)[1], across, path * -across + 1e-9) << stress;
        }
        keep_on_failure(study);
    }
}

// Standard (single-law) shells of family 5 under DUVU: their stress passes
// add the forces K U of each correction and the correction itself to the
// element's state, which the printed generalised forces come from.  The
// pass under method 1 read those forces from an element vector it was not
// handed (past its end), and under the methods above 100 it added nothing:
// the forces printed were zero.  Navier's plate under a pressure in two
// increments, by methods 1, 2 and 101: LINE's displacements and forces.
TEST(StandardShellsUnderDuvu, GiveTheLinearDisplacementsAndForcesUnderEveryMethod) {
    const std::string title = "GENERALISED FORCE VALUES AT THE ELEMENT NODES";
    for (const std::string type : {"COQ4", "COT3"}) {
        const ShellModel m = navier_plate(4, type);
        const Study line = run_voran(m.data(m.pressure(2.0), kLine));
        ASSERT_EQ(line.exit_status, 0) << line.screen;
        const std::string line_listing = line.read("etude_calc.list");
        const auto line_u = nodal_tables(line_listing);
        const auto line_forces = nodal_table(line_listing, title);
        ASSERT_EQ(line_u.size(), 1u);
        ASSERT_FALSE(line_forces.empty());
        double largest_u = 0.0, largest_force = 0.0;
        for (const auto &[node, u] : line_u[0])
            for (double v : u) largest_u = std::max(largest_u, std::fabs(v));
        for (const TableRow &r : line_forces)
            for (double v : r.v) largest_force = std::max(largest_force, std::fabs(v));
        ASSERT_GT(largest_force, 0.0);
        for (const int imet : {1, 2, 101}) {
            SCOPED_TRACE(type + " method " + std::to_string(imet));
            const Study s = run_voran(
                m.data(m.pressure(2.0), "DUVU\n1\n2 50 1e-8\n" + std::to_string(imet) + "\n0.5 1.\n"));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const std::string listing = s.read("etude_calc.list");
            const auto u = nodal_tables(listing);
            ASSERT_EQ(u.size(), 2u);
            for (const auto &[node, values] : line_u[0])
                for (size_t k = 0; k < values.size(); ++k)
                    EXPECT_NEAR(u[1].at(node)[k], values[k], 1e-6 * largest_u) << node << " " << k;
            const auto forces = nodal_table(listing, title, listing.rfind(title));
            ASSERT_EQ(forces.size(), line_forces.size());
            for (size_t i = 0; i < forces.size(); ++i)
                for (size_t k = 0; k < 8; ++k)
                    EXPECT_NEAR(forces[i].v[k], line_forces[i].v[k], 1e-5 * largest_force) << i << " " << k;
            keep_on_failure(s);
        }
        keep_on_failure(line);
    }
}

} // namespace
} // namespace voran::whole
