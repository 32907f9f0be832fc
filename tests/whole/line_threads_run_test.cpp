// Whole runs of LINE with 1, 2, 3, 8 and 15 threads (OMP_NUM_THREADS): the
// element matrices of the solids and of the bars between them are computed
// side by side, and the results file and the
// 8-byte solutions of option CHO must be the bytes of the one-thread run,
// on the skyline and the multifrontal paths, with local frames; a stop in
// an element computed on a worker prints what the one-thread run prints.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// A grid of nx x ny (x nz in 3D) solids, MBQ4 in plane strain or MTH8,
// with a bar along the diagonal of every fifth cell of the first half of
// the cells (so that the batches mix solids and bars there and the second
// half is solids only), the base held, one base node moved, the top
// loaded.  In 2D the top nodes carry local frames.  `inverted`: the cell
// of that number has its nodes in the wrong turn (negative Jacobian).
std::string mixed_grid(int dim, int nx, int ny, int nz, int inverted = 0) {
    if (dim == 2) nz = 0;
    const int px = nx + 1, py = ny + 1, pz = dim == 3 ? nz + 1 : 1;
    auto id = [&](int i, int j, int k) { return 1 + i + j * px + k * px * py; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py * pz) + " " + std::to_string(dim) + "\n";
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i) {
                s += real(i + 0.07 * j) + " " + real(0.9 * j + 0.03 * i * i);
                if (dim == 3) s += " " + real(0.8 * k + 0.05 * i * j);
                s += "\n";
            }
    std::vector<int> pnte{1}, nte, groups;
    std::string types;
    const int cells = dim == 3 ? nx * ny * nz : nx * ny;
    int cell = 0;
    for (int k = 0; k < (dim == 3 ? nz : 1); ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                ++cell;
                std::vector<int> n;
                if (dim == 2) {
                    n = {id(i, j, 0), id(i + 1, j, 0), id(i + 1, j + 1, 0), id(i, j + 1, 0)};
                    if (cell == inverted) std::swap(n[1], n[3]);
                    types += "MBQ4\n";
                } else {
                    n = {id(i, j, k),         id(i + 1, j, k),         id(i + 1, j + 1, k),     id(i, j + 1, k),
                         id(i, j, k + 1),     id(i + 1, j, k + 1),     id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                    if (cell == inverted) std::swap(n[1], n[3]), std::swap(n[5], n[7]);
                    types += "MTH8\n";
                }
                nte.insert(nte.end(), n.begin(), n.end());
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                groups.push_back(1);
                if (cell % 5 == 0 && 2 * cell <= cells) {
                    nte.push_back(n[0]);
                    nte.push_back(n[dim == 2 ? 2 : 6]);
                    pnte.push_back(static_cast<int>(nte.size()) + 1);
                    groups.push_back(2);
                    types += dim == 2 ? "BB2\n" : "BT2\n";
                }
            }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 2\n" + ints(pnte) + ints(nte) + types + ints(groups);
    s += dim == 2 ? "solids\n1 1 0.0 2.0E5 0.3\nbars\n1 3.0E5 0.05\n" : "solids\n1 0.0 3.0E4 0.25\nbars\n2 0. 3.0E5 0.05\n";
    const int top0 = id(0, ny, pz - 1), top1 = id(nx, ny, pz - 1);
    s += "COND\n0\n";
    if (dim == 2) {
        std::vector<int> nodes, index;
        std::string angles;
        for (int n = top0; n <= top1; n += 2) {
            nodes.push_back(n);
            index.push_back(static_cast<int>(nodes.size()));
            angles += real(10.0 + 7.0 * static_cast<double>(nodes.size())) + "\n";
        }
        s += "REP\n" + std::to_string(nodes.size()) + "\n" + ints(nodes) + std::to_string(nodes.size()) + "\n" + angles +
             ints(index);
    }
    s += "NUL\n1\n1 " + std::to_string(px * py * (dim == 3 ? 1 : 0) + (dim == 2 ? px : 0)) + " 1\n" +
         (dim == 2 ? "1 1\n" : "1 1 1\n") + "0\n";
    const int moved = id(nx, dim == 2 ? 1 : 0, dim == 3 ? 1 : 0);
    s += "IMP\n1\n" + std::to_string(moved) + " " + std::to_string(moved) + " 1\n1\n0.002\n0\n";
    s += "CHAR\n0\nSOL\n0\n1\n" + std::to_string(top0) + " " + std::to_string(top1) + " 1\n2\n";
    for (int n = top0; n <= top1; ++n) s += real(-40.0 - 4.0 * (n - top0)) + " ";
    s += "\n1\n" + std::to_string(top0) + " " + std::to_string(top1) + " 1\n1\n";
    for (int n = top0; n <= top1; ++n) s += "20. ";
    return s + "\n0\n";
}

std::string line_module(const std::string &path) { return "LINE\n1\n0 0\n" + path + "CHO\n2\ncho.bin\nSTOP\n"; }

struct ThreadCase {
    const char *name;
    int dim, nx, ny, nz;
    const char *path;
};

void PrintTo(const ThreadCase &c, std::ostream *os) { *os << c.name; }

class LineThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(LineThreads, ResultsAndSolutionsAreTheBytesOfTheOneThreadRun) {
    const ThreadCase &c = GetParam();
    const std::string data = mixed_grid(c.dim, c.nx, c.ny, c.nz) + line_module(c.path);
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const std::string results = one.read("etude_calc.rsv4"), solutions = one.read("cho.bin");
    ASSERT_GT(results.size(), 1000u);
    ASSERT_GT(solutions.size(), 1000u);
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, 0);
        EXPECT_TRUE(s.read("etude_calc.rsv4") == results);
        EXPECT_TRUE(s.read("cho.bin") == solutions);
        keep_on_failure(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, LineThreads,
                         ::testing::Values(ThreadCase{"Solids3dWithBarsSkyline", 3, 6, 5, 4, ""},
                                           ThreadCase{"Solids3dWithBarsMultifrontal", 3, 6, 5, 4, "MUL\n1 0\n"},
                                           ThreadCase{"PlaneStrainWithBarsAndFramesSkyline", 2, 24, 12, 0, ""},
                                           ThreadCase{"PlaneStrainWithBarsAndFramesMultifrontal", 2, 24, 12, 0,
                                                      "MUL\n2 0\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LineThreadsStop, AnInvertedSolidOnAWorkerStopsAsOnOneThread) {
    // Cell 70 of 120 lies in the run of solids that the workers share.
    const std::string data = mixed_grid(3, 6, 5, 4, 70) + line_module("MUL\n1 0\n");
    const Study one = run_voran_on_threads(data, 1);
    const Study eight = run_voran_on_threads(data, 8);
    EXPECT_EQ(one.exit_status, 1);
    EXPECT_EQ(eight.exit_status, one.exit_status);
    EXPECT_EQ(eight.read("etude_calc.mesg"), one.read("etude_calc.mesg"));
    EXPECT_NE(one.read("etude_calc.mesg").find("700"), std::string::npos);
    EXPECT_EQ(eight.screen, one.screen);
    keep_on_failure(one);
    keep_on_failure(eight);
}

} // namespace
} // namespace voran::whole
