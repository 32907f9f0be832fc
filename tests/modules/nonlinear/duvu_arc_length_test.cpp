// The arc-length execution of DUVU in-process on one elastic MBQ8 under a
// top load: the adaptation of the arc length, the stops of the limit load
// (202), of too many sub-increments (201) and of a constraint without a
// real root (200, after the module's end steps), and the data refused
// because the constraint would divide by zero.
#include "modules/nonlinear/duvu_arc_length.hpp"

#include "kernel/fortio/units.hpp"
#include "laws/classical/classical.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace voran {
namespace {

// One elastic MBQ8 (E = 1e4, nu = 0.3), its base fixed, -10 per unit length
// on its top edge.
const std::string kCoordinatesAndElement = R"(COOR
2 0
8 2
0 0  1 0  1 1  0 1
0.5 0  1 0.5  0.5 1  0 0.5
ELEM
2 0
1 1
1 9
1 2 3 4 5 6 7 8
MBQ8
1
elastic
1 1 0.0 1.0E4 0.3
COND
2
NUL
1
1 2 1
1 1
0
)";
const std::string kLoad = R"(CHAR
1
SOL
0
1
3 4 7
2
-10.
0
)";

// A DUVU module of IMET 21 with its header counts, the factors of load case
// 1 and option lines.
std::string arc_module(const std::string &counts, const std::string &factors, const std::string &options = "") {
    return "DUVU\n2\n" + counts + "\n21\n" + factors + "\n" + options;
}

class DuvuArcLength : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        arc_constraint = nullptr;
    }
    void TearDown() override {
        arc_constraint = nullptr;
        ModuleRun::TearDown();
    }

    // The exit status of a run of the modules given.
    int run(const std::string &modules) {
        return testing::exit_status_of([&] { run_modules(modules, [](const std::string &) {}); });
    }
    std::string listing() const {
        io_flush_all();
        return read_file("etude_calc.list");
    }
    std::string status_code() const { return read_file("etude_calc.mesg"); }
};

TEST(NextArcLength, ScaledByTheTargetUnderIbridOneAndHalvedAfterAFailure) {
    const struct {
        int32_t iconv, itsub, ibrid, imet;
        double factor;
    } cases[] = {
        {1, 20, 1, 21, 1.0},  {1, 10, 1, 21, 4.0},  {1, 40, 1, 21, 0.25}, {1, 1, 1, 25, 400.0},
        {1, 10, 0, 21, 1.0},  {1, 10, 2, 21, 1.0},  {0, 10, 1, 21, 0.5},  {0, 10, 0, 21, 0.5},
        {2, 10, 1, 21, 0.5},
    };
    for (const auto &c : cases) {
        Arc control{20, c.ibrid, 0, 0};
        EXPECT_DOUBLE_EQ(next_arc_length(3.0, c.iconv, c.itsub, c.imet, control), 3.0 * c.factor)
            << c.iconv << " " << c.itsub << " " << c.ibrid;
    }
}

// Without iterations the load factor never moves: the first sub-increment
// ends on it, and the run stops at increment 1 with the ultimate load.
TEST_F(DuvuArcLength, NoIterationReachesTheLimitAtIncrementOne) {
    EXPECT_EQ(run(kCoordinatesAndElement + kLoad + arc_module("2 0 0.001", "0.5 1.")), 2) << screen();
    EXPECT_EQ(status_code(), "  202\n");
    const std::string l = listing();
    EXPECT_NE(l.find(" AMDAT =  0.00000E+00"), std::string::npos) << l;
    EXPECT_NE(screen().find(" AMDAT =  0.00000E+00"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" **** The ultimate load of the structure is reached ****"), std::string::npos);
    EXPECT_NE(screen().find("STOP in EXPARC, IERRVQ = 202"), std::string::npos);
    EXPECT_EQ(l.find("L O A D   S T E P   N U M B E R  2"), std::string::npos);
    EXPECT_EQ(bfgs.incr, 1);
}

// IBRID 0 keeps the arc length of the first iteration, sqrt(1 / (2 COEF))
// of the increment's load on an elastic body (the displacement and the
// load terms weigh the same): 0.0354 a sub-increment, so that the
// increment needs more than 20.
TEST_F(DuvuArcLength, TwentyOneSubIncrementsStopTheRun) {
    EXPECT_EQ(run(kCoordinatesAndElement + kLoad + arc_module("2 10 0.001", "0.5 1.", "ARC\n0\n400.\n")), 2)
        << screen();
    EXPECT_EQ(status_code(), "  201\n");
    EXPECT_NE(screen().find(" **** Maximum nulber of sub-steps reached: 21 ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in EXPARC, IERRVQ = 201"), std::string::npos);
    const std::string l = listing();
    // Row n of the sub-increment table holds n sqrt(1/800) of the load.
    for (int n : {1, 20, 21}) {
        char row[80];
        std::snprintf(row, sizeof row, "!  %5d   !       1  !  %7.5f  !", n, n / std::sqrt(800.0));
        EXPECT_NE(l.find(row), std::string::npos) << row << "\n" << l;
    }
    EXPECT_EQ(l.find("!     22   !"), std::string::npos);
}

// The default IBRID 1 lets the arc length grow after a sub-increment that
// converged in one iteration: 400 times, so that the second reaches
// 0.0354 + 20 x 0.0354 = 0.742 and the third the whole load.
TEST_F(DuvuArcLength, ElasticIncrementsEndNormally) {
    EXPECT_EQ(run(kCoordinatesAndElement + kLoad + arc_module("2 10 0.001", "0.5 1.")), -1) << screen();
    const std::string l = listing();
    EXPECT_NE(l.find("!      1   !       1  !  0.03536  !"), std::string::npos) << l;
    EXPECT_NE(l.find("!      2   !       1  !  0.74246  !"), std::string::npos) << l;
    EXPECT_NE(l.find("!      3   !       1  !  1.00000  !"), std::string::npos) << l;
    EXPECT_NE(l.find("SUMMARY OF CONVERGENCE"), std::string::npos);
    EXPECT_EQ(plas.imet, 0);
}

// A constraint without a real root ends the run like an increment that
// does not converge: the increment is stored, the summary and the restart
// file are written, then the banner and message 200.
void fails_in_increment_two(FView<double> vui1, FView<double> vrea, FView<double> vuj, FView<double> vpj,
                            FView<double> vpt, FView<double> vfi2, FView<double> vfi1, FView<double> vup,
                            FView<double> vres, double &omega, double &v, double psi2, double dl, int32_t neq,
                            int32_t isw, double &alpha, FView<double> vui, int32_t it, int32_t &ierr) {
    clamda(vui1, vrea, vuj, vpj, vpt, vfi2, vfi1, vup, vres, omega, v, psi2, dl, neq, isw, alpha, vui, it, ierr);
    if (bfgs.incr == 2) ierr = 1;
}

TEST_F(DuvuArcLength, ConstraintWithoutARootEndsTheModuleThenStops) {
    arc_constraint = fails_in_increment_two;
    EXPECT_EQ(run(kCoordinatesAndElement + kLoad + arc_module("3 10 0.001", "0.5 1. 1.5", "STK\nstate.rst\n")), 2)
        << screen();
    EXPECT_EQ(status_code(), "  200\n");
    EXPECT_NE(screen().find(" **** STOP because of NO CONVERGENCE ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in EXPARC, IERRVQ = 200"), std::string::npos);
    const std::string l = listing();
    const size_t summary = l.find("SUMMARY OF CONVERGENCE");
    ASSERT_NE(summary, std::string::npos) << l;
    EXPECT_NE(l.find("NO CONVERGENCE", summary), std::string::npos) << l.substr(summary);
    EXPECT_NE(l.find("L O A D   S T E P   N U M B E R  2"), std::string::npos);
    EXPECT_EQ(l.find("L O A D   S T E P   N U M B E R  3"), std::string::npos);
    EXPECT_TRUE(exists("state.rst"));
    EXPECT_GT(read_bytes("state.rst").size(), 100u);
}

// Data the constraint cannot scale by: no load case, a first increment
// that loads nothing, prescribed values other than zero.
struct Refused {
    const char *name;
    std::string modules;
    const char *message;
};

class DuvuArcLengthRefuses : public DuvuArcLength, public ::testing::WithParamInterface<Refused> {};

TEST_P(DuvuArcLengthRefuses, DataWithoutALoadToScaleBy) {
    EXPECT_EQ(run(GetParam().modules), 1) << screen();
    EXPECT_EQ(status_code(), " 1001\n");
    EXPECT_NE(screen().find(GetParam().message), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in EXPARC, IERRVQ = 1001"), std::string::npos);
}

std::string with_prescribed_value(const std::string &model) {
    return model + "IMP\n1\n4 4 1\n1\n0.001\n0\n";
}

INSTANTIATE_TEST_SUITE_P(
    Data, DuvuArcLengthRefuses,
    ::testing::Values(
        Refused{"NoLoadCase", kCoordinatesAndElement + arc_module("2 10 0.001", ""),
                " **** DUVU IMET 21-100 NCHAR = 0 incorrect value ****"},
        Refused{"FirstIncrementUnloaded", kCoordinatesAndElement + kLoad + arc_module("2 10 0.001", "0. 1."),
                " **** DUVU IMET 21-100 |VFT(1,J) LOAD| = 0.00000E+00 incorrect value ****"},
        Refused{"PrescribedValue", with_prescribed_value(kCoordinatesAndElement) + kLoad +
                                       arc_module("2 10 0.001", "0.5 1."),
                " **** DUVU IMET 21-100 NCLNZ = 1 incorrect value ****"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
