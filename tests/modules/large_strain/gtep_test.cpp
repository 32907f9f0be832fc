// Services of module GTEP against hand-computed answers: the shell
// directors (flat meshes, reversed numbering, corner areas, a node of no
// element, the refusals) and the convergence test.
#include "modules/large_strain/gtep.hpp"

#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace voran::testing {
namespace {

using Point = std::array<double, 3>;

class Director : public ModelSandbox {
  protected:
    FArray<double> vcore = FArray<double>(24), vfe = FArray<double>(24), vdrct;

    void mesh(const std::vector<Point> &x, const std::vector<std::vector<int32_t>> &cells,
              const std::vector<std::string> &types = {}) {
        codl.ndim = 3;
        codl.nnt = static_cast<int32_t>(x.size());
        elem.nelt = static_cast<int32_t>(cells.size());
        model::vcorg.allocate(3 * int64_t(x.size()));
        for (size_t n = 0; n < x.size(); ++n)
            for (size_t i = 0; i < 3; ++i) model::vcorg(3 * int64_t(n) + int64_t(i) + 1) = x[n][i];
        model::kpnte.allocate(int64_t(cells.size()) + 1);
        model::ktype.allocate(int64_t(cells.size()));
        model::kpgre.allocate(int64_t(cells.size()));
        int64_t total = 0;
        for (const auto &c : cells) total += int64_t(c.size());
        model::knte.allocate(total);
        int32_t p = 1;
        for (size_t e = 0; e < cells.size(); ++e) {
            model::kpnte(int64_t(e) + 1) = p;
            for (int32_t n : cells[e]) model::knte(p++) = n;
            model::ktype(int64_t(e) + 1) = types.empty() ? "COQ4    " : types[e];
            model::kpgre(int64_t(e) + 1) = 1;
        }
        model::kpnte(int64_t(cells.size()) + 1) = p;
        vdrct = FArray<double>(6 * int64_t(x.size()));
    }
    Point at(int32_t n) const {
        return {vdrct(6 * int64_t(n - 1) + 1), vdrct(6 * int64_t(n - 1) + 2), vdrct(6 * int64_t(n - 1) + 3)};
    }
    void expect_director(int32_t n, const Point &d, double count) const {
        const Point got = at(n);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], d[i], 1e-14) << "node " << n << " component " << i;
        EXPECT_EQ(vdrct(6 * int64_t(n - 1) + 4), count) << n;
        EXPECT_EQ(vdrct(6 * int64_t(n - 1) + 5), 0.0) << n;
        EXPECT_EQ(vdrct(6 * int64_t(n - 1) + 6), 0.0) << n;
    }
};

// Two squares side by side in the plane z = 0, numbered counter-clockwise
// seen from +z; node 7 belongs to no element.
const std::vector<Point> kFlat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {5, 5, 5}};

TEST_F(Director, FlatMeshGivesTheNormalAndReversedNumberingReversesIt) {
    for (bool reversed : {false, true}) {
        std::vector<std::vector<int32_t>> cells = {{1, 2, 5, 4}, {2, 3, 6, 5}};
        if (reversed)
            for (auto &c : cells) c = {c[0], c[3], c[2], c[1]};
        mesh(kFlat, cells);
        EXPECT_EQ(director(vcore.view(), vfe.view(), vdrct.view()), 2);
        const double z = reversed ? -1.0 : 1.0;
        for (int32_t n : {1, 3, 4, 6}) expect_director(n, {0, 0, z}, 1.0);
        for (int32_t n : {2, 5}) expect_director(n, {0, 0, z}, 2.0);
        // A node of no element keeps a zero director.
        expect_director(7, {0, 0, 0}, 0.0);
    }
}

// A unit square in z = 0 and a 1 x 2 rectangle in x = 1 share the edge
// from (1, 0, 0) to (1, 1, 0): the corner normals there are (0, 0, 1) and
// (2, 0, 0), twice the corner triangles' areas, so the shared nodes take
// (2, 0, 1) / sqrt(5), not the mean of the two unit normals.
TEST_F(Director, CornerAreasWeighASharedNode) {
    mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 2}, {1, 0, 2}}, {{1, 2, 3, 4}, {2, 3, 5, 6}});
    EXPECT_EQ(director(vcore.view(), vfe.view(), vdrct.view()), 2);
    const double r5 = std::sqrt(5.0);
    expect_director(2, {2 / r5, 0, 1 / r5}, 2.0);
    expect_director(3, {2 / r5, 0, 1 / r5}, 2.0);
    expect_director(1, {0, 0, 1}, 1.0);
    expect_director(5, {1, 0, 0}, 1.0);
}

TEST_F(Director, RefusesMixedModelsOtherShellsAndZeroSums) {
    struct Case {
        const char *name;
        std::vector<std::vector<int32_t>> cells;
        std::vector<std::string> types;
        std::string status, named;
    };
    const std::vector<Case> cases = {
        {"COQ4 and a solid", {{1, 2, 5, 4}, {2, 3, 6, 5}}, {"COQ4    ", "MBQ4    "}, " 1001\n", "COQ4"},
        {"another shell", {{1, 2, 5}, {2, 3, 6, 5}}, {"COT3    ", "COQ4    "}, " 1001\n", "COQ4"},
        // The same square twice with opposite numberings: the corner
        // normals cancel at every node.
        {"zero sum", {{1, 2, 5, 4}, {1, 4, 5, 2}}, {}, "  701\n", "Normal with zero length"},
    };
    for (const Case &c : cases) {
        mesh(kFlat, c.cells, c.types);
        EXPECT_EQ(exit_status_of([&] { director(vcore.view(), vfe.view(), vdrct.view()); }), 1) << c.name;
        EXPECT_EQ(status_file(), c.status) << c.name;
        EXPECT_NE(screen().find(c.named), std::string::npos) << c.name << screen();
    }
}

TEST(Prvect, CrossProductOfTheEdgesFromTheThirdPoint) {
    FArray<double> r(3), a{3, 1, 1}, b{1, 4, 1}, c{1, 1, 1};
    prvect(r.view(), a.view(), b.view(), c.view());
    EXPECT_EQ(r(1), 0.0);
    EXPECT_EQ(r(2), 0.0);
    EXPECT_EQ(r(3), 6.0);
}

class Tstgtep : public ModelSandbox {};

TEST_F(Tstgtep, EnergyAgainstTheSecondIterationAndNotANumber) {
    FArray<double> du{0.5, -1.0}, rhs{2.0, 1.0};
    double e = -1.0;
    // Iteration 1 always goes on and prints nothing.
    EXPECT_TRUE(tstgtep(du.view(), rhs.view(), 2, 0.0, 0.1, 1, e));
    EXPECT_EQ(e, 0.0);
    // E = |1 - 1| = 0: converged; E = |2 . 0.5 + 1 . 1| = 2 against TOL R.
    EXPECT_FALSE(tstgtep(du.view(), rhs.view(), 2, 5.0, 0.1, 2, e));
    du(2) = 1.0;
    EXPECT_TRUE(tstgtep(du.view(), rhs.view(), 2, 5.0, 0.1, 2, e));
    EXPECT_EQ(e, 2.0);
    EXPECT_FALSE(tstgtep(du.view(), rhs.view(), 2, 20.0, 0.1, 3, e));
    // No equation: E = 0.
    EXPECT_FALSE(tstgtep(du.view(), rhs.view(), 0, 20.0, 0.1, 2, e));
    du(1) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(exit_status_of([&] { tstgtep(du.view(), rhs.view(), 2, 20.0, 0.1, 2, e); }), 2);
    EXPECT_EQ(status_file(), "  206\n");
    du(1) = 0.5;
    EXPECT_EQ(exit_status_of([&] {
                  tstgtep(du.view(), rhs.view(), 2, std::numeric_limits<double>::quiet_NaN(), 0.1, 3, e);
              }),
              2);
    EXPECT_EQ(status_file(), "  206\n");
}

// ------------------------------------------ the state GTEP starts from

class GtepInProcess : public ModuleRun {};

// One MBQ4 unit square of model 74 on rollers, pulled to u = 1 on x = 1.
const std::string kStretchedSquare =
    "COOR\n1 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nsquare\n"
    "74 1 1. 2000. 1000. 0. 0. 0. 0. 0.\nCOND\n1\nIMP\n2\n2 1 4\n1\n0. 0.\n2\n2 1 2\n2\n0. 0.\n2\n2 2 3\n1\n"
    "1. 1.\n0\nIMPR\n2 2\nGTEP\n9 1e-8\n3\n0. 1. 1.\nLIM\n1 1 1\n0. 0.5 1.\nCRB\ncurve.txt\n";

// A DUVU or TCNL with option ACT leaves the activation by phase on, here
// with group 1 active from increment 3: GTEP computes every group all the
// same (the force of the stretch to lambda = 2 is 2800 ln 2 / 2), with the
// symmetric matrix, and releases its arrays at its end.  MEXE 9 is 7.
TEST_F(GtepInProcess, ComputesEveryGroupAfterAPhasedModule) {
    start();
    const int status = exit_status_of([&] {
        run_modules(kStretchedSquare, [&](const std::string &keyword) {
            if (keyword != "IMPR") return;
            asse.nsym = 1;
            murta.words(1) = 1;
            murta.words(2) = 3;
            bfgs.incr = 1;
        });
    });
    EXPECT_EQ(status, -1) << screen();
    EXPECT_EQ(murta.words(1), 0);
    EXPECT_EQ(esexe.mexe, 7); // MEXE 9 is taken as 7
    EXPECT_FALSE(gtep_m::vum.allocated());
    EXPECT_FALSE(gtep_m::vdrct.allocated());
    std::istringstream in(read_file("curve.txt"));
    std::vector<double> v;
    for (double x = 0.0; in >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 6u) << read_file("curve.txt");
    EXPECT_NEAR(v[5], 2800.0 * std::log(2.0) / 2.0, 1e-3);
    EXPECT_NEAR(v[4], 1.0, 1e-6);
}

// A group of a family without GTEP's tangent (a plane beam beside the
// square) is refused before the first step, the group and its type named.
TEST_F(GtepInProcess, GroupOfAFamilyWithoutItsTangentIsRefusedWhenRead) {
    std::string model = kStretchedSquare;
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    };
    replace("4 2\n0 0  1 0  1 1  0 1\n", "6 2\n0 0  1 0  1 1  0 1  3 0  4 0\n");
    replace("1 1\n1 5\n1 2 3 4\nMBQ4\n1\n", "2 2\n1 5 7\n1 2 3 4\n5 6\nMBQ4 PB2\n1 2\n");
    replace("0. 0. 0. 0. 0.\n", "0. 0. 0. 0. 0.\nbeam\n12 7850. 2.1E11 0.3 0.08 0.0666667 1.0666667E-3 0.\n");
    start();
    const int status = exit_status_of([&] { run_modules(model, [](const std::string &) {}); });
    EXPECT_EQ(status, 1);
    const std::string said = screen();
    EXPECT_NE(said.find("READING PROPERTIES OF GROUP:       2"), std::string::npos) << said;
    EXPECT_NE(said.find("\"PB2\" not expected (GTEP)"), std::string::npos) << said;
    EXPECT_FALSE(exists("curve.txt"));
}

} // namespace
} // namespace voran::testing
