// Whole runs of module RODO on a unit cube MTH8 of
// material model 106: the solver it plans (skyline by default, multifrontal
// after a MUL line of its own options or of a later module only), the
// dynamic storage of IDYN 7, the refusals of its header and options, a
// TEST run that leaves the files of an earlier run alone and lets the later
// modules run.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

// Rollers on x = 0, y = 0, z = 0; one load case pulling the face x = 1.
std::string cube(const std::string &run) {
    return run +
           "\nCOOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\nconcrete under impact\n"
           "106 47 0 61 2.4 3e4 0.2 30 3 34.5 0 0 0 5e3 40\n"
           "COND\n0\nNUL\n2\n1 1\n1 1 1\n2\n1 2\n0 1 1\n2\n1 3\n0 0 1\n2\n1 4\n1 0 1\n2\n1 5\n1 1 0\n"
           "2\n1 6\n0 1 0\n2\n1 8\n1 0 0\n0\n"
           "CHAR\n0\nSOL\n0\n2\n4 2 3 6 7\n1\n1.5 1.5 1.5 1.5\n0\n";
}

// MEXE 2, NINCR 3, NITER 10, TOL 0.01, IMET 1 and IDYN.
std::string rodo(const std::string &idyn, const std::string &options) {
    return "RODO\n2\n3 10 0.01\n1\n" + idyn + "\n" + options;
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

struct SolverCase {
    const char *name;
    const char *idyn, *options, *later;
    const char *shown;
};

class RodoSolver : public ::testing::TestWithParam<SolverCase> {};

TEST_P(RodoSolver, TheLookAheadChoosesThePath) {
    const SolverCase &c = GetParam();
    const Study s = run_voran(cube("TEST") + rodo(c.idyn, c.options) + "LINE\n1\n0 0\n" + c.later + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    const std::string own = l.substr(0, l.find("( L I N E )"));
    EXPECT_TRUE(has(own, c.shown)) << own;
    keep_on_failure(s);
}

const SolverCase kSolvers[] = {
    {"SkylineWithoutMul", "0", "", "", "SOLUTION METHOD : SKYLINE\n      \n               ONE MATRIX IN MEMORY"},
    {"IdynSevenIsDynamic", "7", "TIM\n0 1e-3 1e-3 1e-3\n", "", "Storage of 3 matrices in memory"},
    {"MulOfItsOwnOptions", "0", "MUL\n0 0\n", "", "SOLUTION METHOD : MULTIFRONTAL\n               without METIS reordering\n      \n               FACTORISED MATRIX IN MEMORY"},
    // The last MUL line gives IGND and IIO: METIS and factors on files.
    {"MulOfALaterModuleOnly", "0", "", "MUL\n1 1\n",
     "SOLUTION METHOD : MULTIFRONTAL\n               with METIS reordering\n      \n               BLOCK STORAGE"},
};

INSTANTIATE_TEST_SUITE_P(RodoRuns, RodoSolver, ::testing::ValuesIn(kSolvers),
                         [](const ::testing::TestParamInfo<SolverCase> &i) { return std::string(i.param.name); });

struct RefusalCase {
    const char *name;
    const char *module;
    const char *status;
    const char *shown;
};

class RodoRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RodoRefusal, EndsTheRunWithItsStatus) {
    const RefusalCase &c = GetParam();
    const Study s = run_voran(cube("TEST") + c.module + "STOP\n");
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), c.status);
    EXPECT_TRUE(has(s.screen, c.shown)) << s.screen;
    keep_on_failure(s);
}

const RefusalCase kRefusals[] = {
    {"NoIncrement", "RODO\n2\n0 10 0.01\n1\n0\n", " 1001\n", "RODO \"NINCR,NITER,TOL\" NINCR = 0"},
    {"NoIteration", "RODO\n2\n3 0 0.01\n1\n0\n", " 1001\n", "RODO \"NINCR,NITER,TOL\" NITER = 0"},
    {"MethodSix", "RODO\n2\n3 10 0.01\n6\n0\n", " 1001\n", "RODO \"IMET\" IMET = 6"},
    {"UnreadableHeader", "RODO\n2\n3 x 0.01\n1\n0\n", " 1000\n", "NINCR,NITER,TOL"},
    {"DynamicLastStepZero", "RODO\n2\n3 10 0.01\n1\n1\n", " 1001\n", "INCREMENT = 3"},
    {"ImpactorAtNoNode", "RODO\n2\n3 10 0.01\n1\n0\nSRT\n3\n0.1 1 0.5 0.5 1.5 0 0 -1 1e6\n", " 1001\n",
     "ZB = 1.40000E+00"},
};

INSTANTIATE_TEST_SUITE_P(RodoRuns, RodoRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// Two RODO modules read their own header and options; the files of an
// earlier run named by STK, VVV and the curve file stay as they were; LINE
// runs after them.
TEST(RodoRun, TestRunLeavesTheFilesOfAnEarlierRunAndReachesTheNextModules) {
    const std::string kept = "an earlier restart file\n";
    const StudyFiles files = {{"old.rst", kept}, {"h1", kept}, {"h2", kept}, {"h3", kept},
                              {"etude_calc_fct.gnp", kept}};
    const Study s = run_voran_with(cube("TEST") + rodo("0", "STK\nold.rst\nVVV\n0\nh1\nh2\nh3\nSRT\n0\n") +
                                       "RODO\n2\n5 10 0.01\n1\n0\nHIL\n0.1 100 3e6\nLINE\n1\n0 0\nSTOP\n",
                                   files);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "    0\n");
    const std::string l = s.read("etude_calc.list");
    const std::size_t first = l.find("Number of steps ..............................(NINCR) =           3");
    const std::size_t second = l.find("Number of steps ..............................(NINCR) =           5");
    ASSERT_NE(first, std::string::npos) << l;
    ASSERT_NE(second, std::string::npos) << l;
    EXPECT_LT(first, second);
    EXPECT_TRUE(has(l.substr(second), "( L I N E )")) << l;
    for (const char *name : {"old.rst", "h1", "h2", "h3", "etude_calc_fct.gnp"}) EXPECT_EQ(s.read(name), kept) << name;
    keep_on_failure(s);
}

// A dynamic run with damping (AMO) and a non-zero prescribed displacement
// is refused once the options are read, TEST run included.
TEST(RodoRun, DampingWithNonZeroPrescribedValuesIsRefused) {
    const std::string model =
        "TEST\nCOOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
        "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\nconcrete under impact\n"
        "106 47 0 61 2.4 3e4 0.2 30 3 34.5 0 0 0 5e3 40\n"
        "COND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 2 3 6 7\n1\n1e-3 1e-3 1e-3 1e-3\n0\n";
    const Study s = run_voran(model + rodo("1", "TIM\n0 1e-3 1e-3 1e-3\nAMO\n0.01 0.01\n") + "STOP\n");
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 9999\n");
    const std::string l = s.read("etude_calc.list");
    EXPECT_TRUE(has(l, "*** Amortissement interdit en cas    ***\n    de deplacements imposes non nuls")) << l;
    EXPECT_TRUE(has(s.screen, "de deplacements imposes non nuls")) << s.screen;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
