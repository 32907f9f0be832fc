// Whole DUVU runs of a block pressed and then sheared on a Coulomb interface
// (one FDQ6, law 2: COERI = 1.5e-3, C = 5, phi = 30 degrees, psi = 0) between
// two unit blocks of MBQ8 in plane strain, the upper block held along the
// shear by a spring of family 18 (k = 1000) at the middle node of its base.
// The pressure p = 100 in every increment, the shear 0.9, 1.5 and 2.5 T_s,
// T_s = C + p tan(phi).  While its share stays below T_s the interface is
// elastic: its shear force is K_t / E times the mean jump (K_t = COERI / 2,
// E the reference thickness 1e-6 x 0.5) and the spring takes the rest (at
// 1.5 T_s the spring still takes enough); at 2.5 T_s the interface slides,
// carries T_s and the spring the rest.  TACT on the same data gives the
// same displacements.
#include "contact_cubes.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kP = 100.0, kSpring = 1000.0, kCoeri = 1.5e-3, kThickness = 0.5e-6;
const double kTs = 5.0 + kP * std::tan(std::numbers::pi / 6.0), kT = 2.5 * kTs;

// Lower block on nodes 1-8 (base 1, 2, 3 held), upper block on nodes 9-16,
// the interface 6 8 11 9 7 10 between them; the spring on node 10.
std::string model() {
    std::ostringstream d;
    d.precision(17);
    d << "COOR\n2 0\n16 2\n0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
         "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n";
    d << "ELEM\n2 0\n4 3\n1 9 17 23 24\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n10\n"
         "MBQ8 MBQ8 FDQ6 RG1\n1 1 2 3\n";
    d << "blocks\n1 1 0.0 3.0E4 0.0\ninterface\n2 1 1 " << kCoeri << " 1000. 5. 30. 0.\nspring\n1 1  1.  "
      << kSpring << "\n";
    d << "COND\n1\nNUL\n1\n1 3 1\n1 1\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -kP / 6 << ' ' << -2 * kP / 3 << ' ' << -kP / 6 << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n3 9 10 11\n1\n" << kT / 6 << ' ' << 2 * kT / 3 << ' ' << kT / 6 << "\n0\n";
    return d.str();
}

// The factors of the pressure, then of the shear kT, in the three increments.
constexpr const char *kFactors = "1. 1. 1. 0.36 0.6 1.\n";
const std::vector<double> kShears = {0.9 * kTs, 1.5 * kTs, kT};

std::string duvu_case(int imet) {
    return "EXEC\n" + model() + "IMPR\n2 2\nDUVU\n1\n3 300 1.E-7\n" + std::to_string(imet) + "\n" + kFactors +
           "STOP\n";
}

std::string tact_case() {
    return "EXEC\n" + model() + "IMPR\n2 2\nTACT\n1\n3 300 1e-9\n1 1 1 1\n1e-4\n" + kFactors + "STOP\n";
}

// Every table of nodal displacements of the listing, in order: node -> (ux, uy).
std::vector<std::map<int, std::vector<double>>> nodal_tables(const std::string &listing) {
    std::vector<std::map<int, std::vector<double>>> out;
    const std::string heading = "PARAMETERS VALUES";
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::map<int, std::vector<double>> table;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            int node = 0;
            bool any = false;
            while (l >> node) {
                std::vector<double> v(2);
                for (double &x : v) l >> x;
                table[node] = v;
                any = true;
            }
            if (!any && !table.empty()) break;
        }
        out.push_back(table);
    }
    return out;
}

// The mean jump (face 2 minus face 1) of component c over the interface, by
// Simpson's rule on the pairs 6-9, 7-10, 8-11.
double mean_jump(const std::map<int, std::vector<double>> &u, int c) {
    const auto jump = [&](int lower, int upper) { return u.at(upper)[size_t(c)] - u.at(lower)[size_t(c)]; };
    return jump(6, 9) / 6.0 + 2.0 * jump(7, 10) / 3.0 + jump(8, 11) / 6.0;
}

TEST(DuvuInterface, BlockSticksBelowTheCoulombLimitAndSlidesAtItUnderEveryMethod) {
    const Study tact = run_voran(tact_case());
    ASSERT_EQ(tact.exit_status, 0) << tact.screen;
    const auto reference = nodal_tables(tact.read("etude_calc.list"));
    ASSERT_EQ(reference.size(), 3u);
    // Initial stress, whole-step and arc-length methods (the module turns
    // the tangent method into the initial-stress one on a model with
    // interfaces).
    for (const int imet : {1, 101, 21}) {
        SCOPED_TRACE(imet);
        const Study s = run_voran(duvu_case(imet));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto tables = nodal_tables(s.read("etude_calc.list"));
        ASSERT_EQ(tables.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            const auto &u = tables[i];
            const double spring = kSpring * u.at(10)[0], carried = kShears[i] - spring;
            // The pressure closes the interface by p E / COERI.
            EXPECT_NEAR(mean_jump(u, 1), -kP * kThickness / kCoeri, 1e-3 * kP * kThickness / kCoeri);
            const double elastic = kCoeri / 2.0 / kThickness * mean_jump(u, 0);
            if (i < 2) {
                EXPECT_NEAR(elastic, carried, 1e-3 * kTs);
                EXPECT_LT(carried, kTs);
            } else {
                EXPECT_NEAR(carried, kTs, 1e-3 * kTs);
                EXPECT_GT(elastic, 1.2 * kTs) << "the slip goes beyond the elastic jump";
            }
            for (int n = 9; n <= 16; ++n)
                for (int c = 0; c < 2; ++c)
                    EXPECT_NEAR(u.at(n)[size_t(c)], reference[i].at(n)[size_t(c)],
                                2e-3 * std::fabs(reference[i].at(10)[0]) + 1e-3 * kP * kThickness / kCoeri)
                        << "node " << n;
        }
        keep_on_failure(s);
    }
    keep_on_failure(tact);
}

// Every step of a strength-reduction search starts from cleared element
// states: the interface keeps its normals, and the stored last step (the
// load of the increments read, far from the limit over the whole bracket)
// is the elastic state of the load-controlled run at its last increment.
TEST(DuvuInterface, SafetyFactorStepsKeepThePointNormals) {
    const Study plain = run_voran(duvu_case(1));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    std::string data = duvu_case(1);
    data.replace(data.find("STOP\n"), 5, "FSR\n0 1. 1.2 0.05\nSTOP\n");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto tables = nodal_tables(s.read("etude_calc.list"));
    ASSERT_FALSE(tables.empty());
    const auto reference = nodal_tables(plain.read("etude_calc.list"));
    ASSERT_EQ(reference.size(), 3u);
    for (int n = 9; n <= 16; ++n)
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(tables.back().at(n)[size_t(c)], reference[2].at(n)[size_t(c)], 1e-6) << "node " << n;
    keep_on_failure(s);
    keep_on_failure(plain);
}

// The upper face of the interface (nodes 9, 10, 11) settled by d with the
// lower block's base held: the reaction at the settled nodes is the force
// of the interface stresses, -d / (1 / E + e / COERI) over the unit width
// (the upper block only follows), and the run no longer stops on the
// interface element's reaction code.
TEST(DuvuInterface, AFaceSettledOnTheInterfaceGivesTheColumnForceAsReaction) {
    constexpr double kEs = 3.0e4, kStiffness = 1.5e-2, d = 0.01;
    std::ostringstream data;
    data << "EXEC\nCOOR\n2 0\n16 2\n0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
            "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
            "ELEM\n2 0\n3 2\n1 9 17 23\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
            "MBQ8 MBQ8 FDQ6\n1 1 2\nblocks\n1 1 0.0 3.0E4 0.0\ninterface\n2 1 1 "
         << kStiffness << " 1000. 5. 30. 0.\n"
         << "COND\n2\nNUL\n1\n1 3 1\n1 1\n2\n3 9 10 11\n1 0\n0\nIMP\n2\n3 9 10 11\n2\n" << -d << ' ' << -d
         << ' ' << -d << "\n0\nCHAR\n1\nSOL\n0\n2\n1 14\n1\n0.\n0\n"
         << "IMPR\n2 2\nDUVU\n1\n1 50 1.E-7\nIMET\n1.\n1. 1.\nSTOP\n";
    // Under the initial-stress, tangent, accelerated and whole-step methods.
    for (const char *imet : {"1", "2", "11", "101"}) {
        SCOPED_TRACE(imet);
        std::string text = data.str();
        text.replace(text.find("IMET"), 4, imet);
        const Study s = run_voran(text);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string listing = s.read("etude_calc.list");
        const std::string label = "Sum of internal forces direction 2=";
        const size_t at = listing.rfind(label);
        ASSERT_NE(at, std::string::npos) << listing;
        const double force = -d / (1.0 / kEs + kThickness / kStiffness);
        EXPECT_NEAR(std::stod(listing.substr(at + label.size())), force, 1e-4 * std::abs(force)) << listing;
        keep_on_failure(s);
    }
}

// Two unit cubes of MTH20 (E_s = 3e4, nu = 0) joined by a bonded FDH16 (law
// 2, COERI 1, no cohesion), the top face settled by d: the interface stays
// in compression at sigma = -E_s d / (2 + E_s E / COERI), E = 1e-4 x 2 / 3,
// and the lower cube's mid-height nodes settle by sigma / (2 E_s).  ITG 1:
// the full integration of the bricks (code 11 leaves one brick a side with
// a mode of zero energy).
TEST(DuvuInterface, BondedCubesCarryTheColumnStressIn3D) {
    constexpr double kEs = 3.0e4, d = 0.05, e = 1e-4 * 2.0 / 3.0;
    const double sigma = -kEs * d / (2.0 + kEs * e / 1.0);
    const std::string data = cube_case(0.0, d, 1, "IMPR\n2 2\nDUVU\n1\n1 50 1.E-7\n1\n1.\n1. 1.\nITG\n1\n");
    // The nodes of the data at mid-height of the lower cube.
    std::vector<int> middle;
    {
        std::istringstream in(data.substr(data.find("COOR\n1 0\n") + 9));
        int count = 0, dim = 0;
        in >> count >> dim;
        for (int n = 1; n <= count; ++n) {
            double x = 0, y = 0, z = 0;
            in >> x >> y >> z;
            if (z == 0.5) middle.push_back(n);
        }
    }
    ASSERT_EQ(middle.size(), 4u);
    for (const int imet : {1, 101}) {
        SCOPED_TRACE(imet);
        std::string run = data;
        const std::string method = "1 50 1.E-7\n1\n";
        run.replace(run.find(method), method.size(), "1 50 1.E-7\n" + std::to_string(imet) + "\n");
        const Study s = run_voran(run);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string listing = s.read("etude_calc.list");
        const size_t at = listing.rfind("PARAMETERS VALUES");
        ASSERT_NE(at, std::string::npos) << listing;
        std::map<int, double> uz;
        std::istringstream in(listing.substr(listing.find('\n', listing.find('\n', at) + 1)));
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            int node = 0;
            double ux = 0, uy = 0, w = 0;
            bool any = false;
            while (l >> node >> ux >> uy >> w) {
                uz[node] = w;
                any = true;
            }
            if (!any && !uz.empty()) break;
        }
        for (int n : middle) {
            ASSERT_TRUE(uz.count(n)) << n << listing;
            EXPECT_NEAR(uz[n], sigma / (2.0 * kEs), 1e-3 * std::fabs(sigma / (2.0 * kEs))) << "node " << n;
        }
        keep_on_failure(s);
    }
}

// A geostatic state across a sloping interface: a lower block under the
// line from (0, 0.8) to (2, 1.2), an upper block above it up to y = 3,
// joined by an FDQ6 (law 2, COERI 1, so soft that a load it had to take
// would close it by sigma E / COERI, some 5e-5), the self weight 20 and K0
// 0.5 of one layer topped at y = 3 as initial stresses whose forces balance
// it (SIG, ICAL 1).  The interface carries the projection of the initial
// stresses on its frame as the solids carry theirs: the first increment of
// DUVU (methods 1, 2, 11), TACT and TCNL finds the state in balance and
// nothing moves, whichever way round the interface is numbered (numbered
// backwards, it is turned round before the stresses are laid on its nodes).
TEST(DuvuInterface, GeostaticStateAcrossASlopingInterfaceIsInBalance) {
    const auto data = [](const std::string &interface_nodes, const std::string &module) {
        return "EXEC\nCOOR\n2 0\n16 2\n0 0  1 0  2 0  0 0.4  2 0.6  0 0.8  1 1.0  2 1.2\n"
               "0 0.8  1 1.0  2 1.2  0 1.9  2 2.1  0 3  1 3  2 3\n"
               "ELEM\n2 0\n3 3\n1 9 17 23\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n" +
               interface_nodes +
               "\nMBQ8 MBQ8 FDQ6\n1 2 3\nlower\n1 1 20. 1.E4 0.25\nupper\n1 1 20. 1.E4 0.25\n"
               "interface\n2 1 1 1. 1000. 500. 30. 0.\n"
               "COND\n2\nNUL\n1\n1 3 1\n1 1\n2\n10 4 6 9 12 14 5 8 11 13 16\n1 0\n0\n"
               "CHAR\n1\nSIG\n0 1\n3\n1\n3. 20. 0.5 0.5\n0\nPOI\nIMPR\n2 2\n" +
               module + "STOP\n";
    };
    const std::vector<std::string> modules = {
        "DUVU\n1\n1 50 1.E-7\n1\n1.\n", "DUVU\n1\n1 50 1.E-7\n2\n1.\n", "DUVU\n1\n1 50 1.E-7\n11\n1.\n",
        "TACT\n1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n", "TCNL\n1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"};
    for (const std::string nodes : {"6 8 11 9 7 10", "8 6 9 11 7 10"})
        for (const std::string &module : modules) {
            SCOPED_TRACE(nodes + ", " + module);
            const Study s = run_voran(data(nodes, module));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const auto tables = nodal_tables(s.read("etude_calc.list"));
            ASSERT_EQ(tables.size(), 1u);
            ASSERT_EQ(tables[0].size(), 16u);
            for (const auto &[node, u] : tables[0])
                for (int c = 0; c < 2; ++c) EXPECT_NEAR(u[size_t(c)], 0.0, 1e-12) << "node " << node;
            keep_on_failure(s);
        }
}

} // namespace
} // namespace voran::whole
