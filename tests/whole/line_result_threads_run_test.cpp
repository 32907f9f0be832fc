// Whole runs of LINE (and one of DECO) with 1, 2, 3, 8 and 15 threads whose
// element results (the stresses at the nodes, the strains of option DTO,
// the printed nodal averages) are computed side by side for the solids
// while bars and shells between them stay on the calling thread: the
// results file and the listing's result pages must be the bytes of the
// one-thread run.  A solid whose stresses stop the run (a Jacobian refused
// at a node while its integration points pass) stops on eight threads as
// on one.
#include "diffusion_data.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

// A skewed grid of nx x ny (x nz) cells of `type` (MBQ4, MBQ8, MTH8 or
// MTH20) numbered on the doubled lattice, the face x = 0 held, the face
// x = nx pulled and pushed down.  Every `bar_every`-th cell gets a bar along
// its diagonal (0: none); `shells` puts a COQ4 on every top face of a 3D
// grid (their rotations held).  `dent`: the cell of that number (from 1)
// has its third corner pulled towards its first, so that the Jacobian at
// that node is negative while the integration points' are not.
struct Grid {
    const char *type;
    int nx, ny, nz;
    std::string group; // the solids' group record
    int bar_every = 0;
    bool shells = false;
    int dent = 0;
};

std::string model(const Grid &g) {
    const std::string t = g.type;
    const int dim = t[1] == 'T' ? 3 : 2;
    const bool quadratic = t == "MBQ8" || t == "MTH20";
    const int nz = dim == 3 ? g.nz : 0;
    std::map<std::tuple<int, int, int>, int> number;
    std::vector<std::array<double, 3>> x;
    auto node = [&](int a, int b, int c) {
        auto [it, fresh] = number.emplace(std::make_tuple(a, b, c), int(x.size()) + 1);
        if (fresh)
            x.push_back({a / 2.0 + 0.035 * b, b / 2.0 * 0.9 + 0.01 * a * a / 4.0, c / 2.0 * 0.8 + 0.02 * a * b / 4.0});
        return it->second;
    };
    std::vector<MeshElement> elements;
    int cell = 0;
    std::vector<int> held, pulled, top;
    for (int k = 0; k < (dim == 3 ? nz : 1); ++k)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                ++cell;
                const int a = 2 * i + 1, b = 2 * j + 1, c = 2 * k + 1;
                std::vector<int> n;
                if (dim == 2) {
                    const int ref[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
                    for (int r = 0; r < (quadratic ? 8 : 4); ++r) n.push_back(node(a + ref[r][0], b + ref[r][1], 0));
                } else {
                    const int ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                            {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                            {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                            {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
                    for (int r = 0; r < (quadratic ? 20 : 8); ++r)
                        n.push_back(node(a + ref[r][0], b + ref[r][1], c + ref[r][2]));
                }
                if (cell == g.dent) {
                    // Corner 3 moved 0.55 of the way to corner 1 (a dart).
                    auto &p = x[size_t(n[2] - 1)];
                    const auto &q = x[size_t(n[0] - 1)];
                    for (int d = 0; d < 3; ++d) p[size_t(d)] += 0.55 * (q[size_t(d)] - p[size_t(d)]);
                }
                elements.push_back({n, t, 1});
                if (g.bar_every > 0 && cell % g.bar_every == 0)
                    elements.push_back({{n[0], n[dim == 2 ? 2 : 6]}, dim == 2 ? "BB2" : "BT2", 2});
                if (g.shells && k == nz - 1)
                    elements.push_back({{n[4], n[5], n[6], n[7]}, "COQ4", 3});
            }
    for (const auto &[key, id] : number) {
        const auto [a, b, c] = key;
        if (a == 0) held.push_back(id);
        if (a == 2 * g.nx) pulled.push_back(id);
        if (dim == 3 && c == 2 * nz) top.push_back(id);
    }
    std::vector<std::string> groups{g.group};
    if (g.bar_every > 0) groups.push_back(dim == 2 ? "1 3.0E5 0.05" : "2 0. 3.0E5 0.05");
    if (g.shells) {
        if (g.bar_every == 0) groups.push_back("2 0. 3.0E5 0.05"); // no bar uses it
        groups.push_back("1 22 4\n0. 3.0E4 0.25 0.1 0.1 0.1 0.1");
    }
    auto item = [](const std::vector<int> &nodes, int rank, double value) {
        std::ostringstream s;
        s << "2\n" << nodes.size();
        for (size_t k = 0; k < nodes.size(); ++k) s << (k % 12 == 0 ? '\n' : ' ') << nodes[k];
        s << '\n' << rank << '\n';
        for (size_t k = 0; k < nodes.size(); ++k) s << real(value) << (k % 6 == 5 ? '\n' : ' ');
        return s.str() + "\n";
    };
    std::string s = "EXEC\n" + mesh_records(x, dim, elements, groups) + "COND\n1\nIMP\n";
    for (int r = 1; r <= dim; ++r) s += item(held, r, 0.0);
    if (g.shells)
        for (int r = 4; r <= 6; ++r) s += item(top, r, 0.0);
    s += "0\nCHAR\n1\nSOL\n0\n" + item(pulled, 1, 30.0) + item(pulled, 2, -20.0) + "0\n";
    return s + "IMPR\n2 2\n";
}

std::string line_module(bool dto) { return std::string("LINE\n1\n0 0\nMUL\n1 0\n") + (dto ? "DTO\n" : "") + "STOP\n"; }

// DECO without lift-off elements: one linear solve, its stresses kept.
const std::string kDeco = "DECO\n1\n0 200 1e-13\nSTOP\n";

struct ResultCase {
    const char *name;
    Grid grid;
    bool dto;
    bool deco = false; // module DECO instead of LINE
};

void PrintTo(const ResultCase &c, std::ostream *os) { *os << c.name; }

class LineResultThreads : public ::testing::TestWithParam<ResultCase> {};

TEST_P(LineResultThreads, ResultsFileAndListingAreTheBytesOfTheOneThreadRun) {
    const ResultCase &c = GetParam();
    const std::string data = model(c.grid) + (c.deco ? kDeco : line_module(c.dto));
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const std::string results = one.read("etude_calc.rsv4"), listing = without_clock_lines(one.read("etude_calc.list"));
    ASSERT_GT(results.size(), 1000u);
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, 0);
        EXPECT_TRUE(s.read("etude_calc.rsv4") == results);
        EXPECT_TRUE(without_clock_lines(s.read("etude_calc.list")) == listing);
        keep_on_failure(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Studies, LineResultThreads,
    ::testing::Values(ResultCase{"BricksH20WithStrains", {"MTH20", 7, 3, 3, "1 0.0 3.0E4 0.25"}, true},
                      ResultCase{"BricksH8WithBarsAndShells", {"MTH8", 8, 4, 3, "1 0.0 3.0E4 0.25", 7, true}, false},
                      ResultCase{"PlaneStrainQ8WithBarsAndStrains", {"MBQ8", 24, 8, 0, "1 1 0.0 2.0E5 0.3", 9}, true},
                      ResultCase{"PlaneStressQ4", {"MBQ4", 40, 10, 0, "1 3 0.0 2.0E5 0.3 0.5"}, false},
                      ResultCase{"AxisymmetricQ8", {"MBQ8", 25, 8, 0, "1 2 0.0 2.0E5 0.3"}, true},
                      ResultCase{"DecoPlaneStrainQ4WithBars", {"MBQ4", 24, 8, 0, "1 1 0.0 2.0E5 0.3", 6}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineResultThreadsStop, ADentedSolidStopsOnAWorkerAsOnOneThread) {
    // Cell 150 of 400 lies in a run of solids that the workers share.
    const std::string data = model({"MBQ4", 40, 10, 0, "1 1 0.0 2.0E5 0.3", 0, false, 150}) + line_module(false);
    const Study one = run_voran_on_threads(data, 1);
    const Study eight = run_voran_on_threads(data, 8);
    EXPECT_EQ(one.exit_status, 1);
    EXPECT_EQ(eight.exit_status, one.exit_status);
    EXPECT_EQ(eight.read("etude_calc.mesg"), one.read("etude_calc.mesg"));
    EXPECT_NE(one.read("etude_calc.mesg").find("700"), std::string::npos);
    // Stopped in the stresses, after the solution.
    EXPECT_NE(one.screen.find("CPU time for solution number 1"), std::string::npos) << one.screen;
    EXPECT_EQ(without_clock_lines(eight.screen), without_clock_lines(one.screen));
    keep_on_failure(one);
    keep_on_failure(eight);
}

} // namespace
} // namespace voran::whole
