// A whole DUVU run (tangent stiffness) on a cantilever of 4 x 2 x 2 MTH20
// of Von Mises material (27-point rule), fixed at x = 0, with a tip load
// raised in five increments to 0.6, 1, 1.1, 1.2 and 1.3 times the beam
// theory's collapse load (this coarse mesh first yields past it), so that
// some elements stay elastic and some become plastic: the total
// displacements of the restart file (8-byte reals) are those that the
// tangent made of one 3 x 3 triple product per point and pair of
// components gave, to 1E-10 of the largest (each increment's points
// returned from the state the increment started from: the tip deflection
// is within 1.3 % of the initial-stress method's and 0.7 % of the tangent
// method's in forty increments).
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr int kNx = 4, kNy = 2, kNz = 2;

// Nodes on the doubled grid (corners and mid-edges), numbered section by
// section along x; the elements in the node order of MTH20.
struct Beam {
    PlaneModel m;
    std::vector<int> number = std::vector<int>((2 * kNx + 1) * (2 * kNy + 1) * (2 * kNz + 1), 0);
    std::vector<int> tip;

    int &node(int a, int b, int c) { return number[a + (2 * kNx + 1) * (b + (2 * kNy + 1) * c)]; }
    Beam() {
        m.ndim = 3;
        m.type = "MTH20";
        m.material = "11 0.0 1000.0 0.3 1.0";
        for (int a = 0; a <= 2 * kNx; ++a)
            for (int c = 0; c <= 2 * kNz; ++c)
                for (int b = 0; b <= 2 * kNy; ++b) {
                    if ((a & 1) + (b & 1) + (c & 1) > 1) continue;
                    m.x.push_back({a / 2.0, b / 2.0, c / 2.0});
                    const int n = node(a, b, c) = static_cast<int>(m.x.size());
                    if (a == 0) m.held[n] = {1, 2, 3};
                    if (a == 2 * kNx) tip.push_back(n);
                }
        static constexpr int ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                           {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                           {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                           {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
        for (int i = 0; i < kNx; ++i)
            for (int k = 0; k < kNz; ++k)
                for (int j = 0; j < kNy; ++j) {
                    std::vector<int> e;
                    for (const auto &r : ref) e.push_back(node(2 * i + 1 + r[0], 2 * j + 1 + r[1], 2 * k + 1 + r[2]));
                    m.elements.push_back(e);
                }
        // A unit load down z shared by the tip's nodes.
        m.loads = "CHAR\n0\nSOL\n0\n2\n" + std::to_string(tip.size()) + "\n" + line_of(tip) + "3\n" +
                  line_of(std::vector<double>(tip.size(), -1.0 / double(tip.size()))) + "0\n";
    }
};

TEST(DuvuTangentRun, PlasticCantileverDisplacementsAreThoseOfThePointProducts) {
    Beam beam;
    const double pc = std::sqrt(3.0) * kNy * kNz * kNz / (4.0 * kNx);
    std::vector<double> factors;
    for (double f : {0.6, 1.0, 1.1, 1.2, 1.3}) factors.push_back(f * pc);
    const std::string duvu = "DUVU\n2\n5 50 1e-9\n2\n" + line_of(factors) + "STK\ntip.stk\n";
    const Study study = run_voran(beam.m.data(duvu));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> records = records_of(study.read("tip.stk"));
    ASSERT_GE(records.size(), 1u);
    std::vector<double> u = reals_of(records[0].substr(4));
    ASSERT_EQ(u.size(), 3 * beam.m.x.size());
    // Points became plastic: the third increment and the last took more
    // than one iteration (MEXE 2 prints them on the screen).
    for (const char *step : {"Step number 3", "Step number 5"}) {
        const size_t at = study.screen.find(step);
        ASSERT_NE(at, std::string::npos) << study.screen;
        EXPECT_LT(study.screen.find("Iteration number 2", at), study.screen.find("CPU time for step", at))
            << step << study.screen;
    }
    // The vertical displacements of the tip's nodes, the sum of all
    // displacements and the sum of their squares.
    struct Known {
        const char *what;
        double got, want;
    };
    double sum = 0.0, squares = 0.0, largest = 0.0;
    for (double v : u) sum += v, squares += v * v, largest = std::max(largest, std::fabs(v));
    const auto w = [&](int n) { return u[3 * (n - 1) + 2]; };
    ASSERT_EQ(beam.tip.size(), 21u);
    const Known known[] = {
        {"w first tip node", w(beam.tip.front()), -0.041681065530197521},
        {"w last tip node", w(beam.tip.back()), -0.041681065530197459},
        {"w middle tip node", w(beam.tip[10]), -0.040371308199163562},
        {"sum", sum, -2.4328215688690111},
        {"squares", squares, 0.079009498260323871},
    };
    for (const Known &k : known)
        EXPECT_NEAR(k.got, k.want, 1e-10 * (k.what == std::string("squares") ? largest * largest * u.size() : largest))
            << k.what << " " << std::to_string(k.got);
    keep_on_failure(study);
}

// One MBQ4 (the unit square, plane strain) of the setting concrete model 5
// (E 3e4, nu 0.2), held at x = 0, pulled by 10 at each node of x = 1, under
// the tangent method in two increments: the points hold stresses, the
// tangent is the group's elasticity, and the run ends with the plane-strain
// bar's ux = (1 - nu^2) 20 / E = 6.4e-4 and uy = -nu (1 + nu) 20 / E =
// -1.6e-4 at the loaded corners.
TEST(DuvuTangentRun, SettingConcreteTakesItsElasticTangent) {
    const std::string data = "EXEC\nCOOR\n2 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
                             "bloc\n5 1 2.4 3.E4 0.2 1.E-5 2.E-5 0.3 0.5\n"
                             "COND\n2\nNUL\n1\n1 1 1\n1 1\n2\n1 4\n1 0\n0\n"
                             "CHAR\n1\nSOL\n0\n2\n2 2 3\n1\n10. 10.\n0\n"
                             "IMPR\n2 2\nDUVU\n1\n2 20 1.E-6\n2\n0.5 1.\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const size_t at = listing.rfind("PARAMETERS VALUES");
    ASSERT_NE(at, std::string::npos) << listing;
    std::istringstream in(listing.substr(at));
    std::string line;
    std::getline(in, line);
    double u[5][2] = {};
    for (int read = 0; read < 4 && std::getline(in, line);) {
        std::istringstream l(line);
        int node = 0;
        double ux = 0, uy = 0;
        while (l >> node >> ux >> uy)
            if (node >= 1 && node <= 4) {
                u[node][0] = ux;
                u[node][1] = uy;
                ++read;
            }
    }
    for (int node : {2, 3}) EXPECT_NEAR(u[node][0], 6.4e-4, 1e-10) << node;
    for (int node : {3, 4}) EXPECT_NEAR(u[node][1], -1.6e-4, 1e-10) << node;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
