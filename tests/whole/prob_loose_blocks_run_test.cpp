// EXEC runs of module PROB in which a piece of the model comes loose: two
// MBQ8 blocks of length 1 and section 1 (plane stress) joined by one FDQ6
// (tensile strength 3, cohesion 1.5, no scatter), the far block held at its
// base, the near block held by the interface alone and loaded by load case
// 1 (factors 1 and 2).  Pulled off, the interface opens; pushed along it,
// the interface slides; either way the near block would move as a rigid
// body and the factorisation would stop on a zero pivot, so before it the
// open or sliding pairs of the interface are re-closed ("IE EST LIBRE !")
// and carry the load to the held base, with either solver.  In 3D no such
// run can start: a probabilistic group (material model 108) exists in 2D
// only.
#include "contact_cubes.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// Nodes: the far block y = 0..1 (1-8, its top face 6, 7, 8), the near
// block y = 1..2 (9-16, its bottom face 9, 10, 11, its top 14, 15, 16).
// `load`: the records of option SOL of load case 1; `solver`, the option
// lines that choose the solver (none: the skyline).
std::string bar(const std::string &load, const std::string &solver = "") {
    return "EXEC\nCOOR\n1 0\n16 2\n"
           "0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
           "ELEM\n1 0\n3 2\n1 9 17 23\n8 6 1 3 7 4 2 5\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
           "MBQ8 MBQ8 FDQ6\n1 1 2\n"
           "blocks\n108 3 0 2 1 0. 30000. 0. 0.02 0. 0.5 3. 0.\n1.\n"
           "interface\n2 3 1 1.E4 3. 1. 30. 0. 1.\n"
           "COND\n1\nIMP\n2\n3 1 2 3\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n0\n"
           "CHAR\n1\nSOL\n0\n" + load + "0\n"
           "PROB\n1\n12 34\n2 10 1.E-6\n1 0 0 0\nCFT\n1. 2.\n"
           "REA\nbasex.txt\n1 2\n0. 0. 1. 0.\nREA\nbasey.txt\n2 2\n0. 0. 1. 0.\n" + solver;
}

// The two solvers: the skyline, and the multifrontal one (option MUL).
const char *const kSolvers[] = {"", "MUL\n1 0\n"};

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The reaction sums of a reaction group file, one an increment.
std::vector<double> sums(const std::string &text) {
    std::vector<double> r;
    std::istringstream in(text);
    for (double u = 0.0, v = 0.0; in >> u >> v;) r.push_back(v);
    return r;
}

// Pulled off by 4 (1/6, 4/6, 1/6 at its top nodes) then 8, more than the
// strength 3: the interface opens at the first solution, the near block
// is tied back by its open pairs at every increment, and the base carries
// the whole load.
TEST(ProbLoosePiecesRun, APiecePulledOffIsTiedByItsOpenPairs) {
    for (const char *solver : kSolvers) {
        SCOPED_TRACE(solver);
        const Study s = run_voran(bar("2\n3 14 15 16\n2\n0.666666666667 2.666666666667 0.666666666667\n", solver));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
        const std::string l = s.read("etude_calc.list");
        EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
        EXPECT_EQ(count(l, "IE EST LIBRE !           2"), 2) << l;
        EXPECT_EQ(count(l, "STOP in"), 0) << l;
        const std::vector<double> y = sums(s.read("basey.txt"));
        ASSERT_EQ(y.size(), 2u) << s.read("basey.txt");
        for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(y[k], -4.0 * double(k + 1), 1e-6) << "increment " << k + 1;
        for (double r : sums(s.read("basex.txt"))) EXPECT_NEAR(r, 0.0, 1e-6);
        keep_on_failure(s);
    }
}

// Pushed along the interface by 2 at its face nodes (1/6, 4/6, 1/6, no
// moment) and pressed on it by 3 at its top: the shear 2 exceeds the
// cohesion 1.5, the interface slides and its pairs keep only their normal
// stiffness, so the near block could slide away along x; with no open pair
// on its border its sliding pairs are re-closed, and the base carries the
// load: -2 and +3, then -4 and +6.
TEST(ProbLoosePiecesRun, APieceHeldOnlyBySlidingPairsIsTiedByThem) {
    for (const char *solver : kSolvers) {
        SCOPED_TRACE(solver);
        const Study s = run_voran(bar("2\n3 9 10 11\n1\n0.333333333333 1.333333333333 0.333333333333\n"
                                      "2\n3 14 15 16\n2\n-0.5 -2. -0.5\n",
                                      solver));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
        const std::string l = s.read("etude_calc.list");
        EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DE GLISSEMENT"), 1) << l;
        EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
        EXPECT_EQ(count(l, "IE EST LIBRE !           2"), 2) << l;
        EXPECT_EQ(count(l, "STOP in"), 0) << l;
        const std::vector<double> x = sums(s.read("basex.txt")), y = sums(s.read("basey.txt"));
        ASSERT_EQ(x.size(), 2u) << s.read("basex.txt");
        ASSERT_EQ(y.size(), 2u) << s.read("basey.txt");
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(x[k], -2.0 * double(k + 1), 1e-6) << "increment " << k + 1;
            EXPECT_NEAR(y[k], 3.0 * double(k + 1), 1e-6) << "increment " << k + 1;
        }
        keep_on_failure(s);
    }
}

// The records of module PROB in the 3D runs.
const std::string kProb3d = "PROB\n1\n12 34\n2 10 1.E-6\n1 0 0 0\nLIM\n0.5 1.\n";

// Two MTP15 prisms on the right triangle (0, 0), (1, 0), (0, 1), stacked
// along z and joined at z = 1 by an FDP12 (face 1 on the lower prism: its
// corners 4, 5, 6 and middles 13, 14, 15), the base of the lower prism
// held; `solids` the data of the prisms' group, then PROB.
std::string prism_case(const std::string &solids) {
    return "EXEC\nCOOR\n1 0\n30 3\n"
           "0 0 0  1 0 0  0 1 0  0 0 1  1 0 1  0 1 1\n"
           "0.5 0 0  0.5 0.5 0  0 0.5 0  0 0 0.5  1 0 0.5  0 1 0.5  0.5 0 1  0.5 0.5 1  0 0.5 1\n"
           "0 0 1  1 0 1  0 1 1  0 0 2  1 0 2  0 1 2\n"
           "0.5 0 1  0.5 0.5 1  0 0.5 1  0 0 1.5  1 0 1.5  0 1 1.5  0.5 0 2  0.5 0.5 2  0 0.5 2\n"
           "ELEM\n1 0\n3 2\n1 16 31 43\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
           "16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n4 5 6 16 17 18 13 14 15 22 23 24\n"
           "MTP15 MTP15 FDP12\n1 1 2\nprisms\n" +
           solids + "interface\n2 0 1 1.0 0. 0. 30. 0.\nCOND\n1\nNUL\n2\n6 1 2 3 7 8 9\n1 1 1\n0\n" + kProb3d +
           "STOP\n";
}

// Probabilistic concrete (material model 108) is a material of the plane
// solids only, so that no 3D model reaches an increment of PROB, with
// either interface of the solids (FDH16 between MTH20, FDP12 between
// MTP15): a group of model 108 is refused when the mesh is read, and
// without one PROB stops at the random distribution, before any
// factorisation.
TEST(ProbLoosePiecesRun, ThreeDimensionalModelsStopBeforeAnyIncrement) {
    const std::string elastic = "1 0.0 3.0E4 0.0\n", concrete = "108 1 0 2 1 0. 30000. 0. 0.02 0. 0.5 3. 0.\n";
    const auto cubes = [](const std::string &solids) {
        std::string data = cube_case(0.0, 1e-3, 1, "");
        data.replace(data.find("STOP\n"), 5, kProb3d + "STOP\n");
        data.replace(data.find("cubes\n") + 6, std::string("1 0.0 3.0E4 0.0\n").size(), solids);
        return data;
    };
    const struct {
        const char *name;
        std::string data, status, message;
    } cases[] = {
        {"FDH16, no probabilistic group", cubes(elastic), " 9999", "STOP  AUCUN GROUPE PROBABILISTE !"},
        {"FDP12, no probabilistic group", prism_case(elastic), " 9999", "STOP  AUCUN GROUPE PROBABILISTE !"},
        {"FDH16, model 108", cubes(concrete), "  504", "The behaviour model 108 is not available"},
        {"FDP12, model 108", prism_case(concrete), "  504", "The behaviour model 108 is not available"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Study s = run_voran(c.data);
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), c.status);
        EXPECT_NE((s.read(".errors") + s.screen).find(c.message), std::string::npos) << s.screen;
        EXPECT_EQ(s.read("etude_calc.list").find("I N C R E M E N T"), std::string::npos);
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
