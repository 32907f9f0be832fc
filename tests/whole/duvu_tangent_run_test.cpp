// A whole DUVU run (tangent stiffness) on a cantilever of 4 x 2 x 2 MTH20
// of Von Mises material (27-point rule), fixed at x = 0, with a tip load
// raised in five increments to 0.6, 1, 1.1, 1.2 and 1.3 times the beam
// theory's collapse load (this coarse mesh first yields past it), so that
// some elements stay elastic and some become plastic: the total
// displacements of the restart file (8-byte reals) are those that the
// tangent made of one 3 x 3 triple product per point and pair of
// components gave, to 1E-10 of the largest.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
        {"w first tip node", w(beam.tip.front()), -0.041255626122617885},
        {"w last tip node", w(beam.tip.back()), -0.04125562612261738},
        {"w middle tip node", w(beam.tip[10]), -0.03994670436062795},
        {"sum", sum, -2.405155858435037},
        {"squares", squares, 0.07730877646387826},
    };
    for (const Known &k : known)
        EXPECT_NEAR(k.got, k.want, 1e-10 * (k.what == std::string("squares") ? largest * largest * u.size() : largest))
            << k.what << " " << std::to_string(k.got);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
