// The DUVU driver in-process: the look-ahead for the solver options, the
// data file left on each module's own records (two DUVU modules in one
// file), the equations of the sparse paths, and the sizes of the work
// arrays.  The execution itself is not built yet: each run here stops at
// its placeholder, after the driver has done its part.
#include "modules/nonlinear/duvu.hpp"

#include "modules/linear/line.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

// One MBQ8 of Mohr-Coulomb soil on a fixed base, loaded on its top.
const std::string kModel = R"(COOR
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
Mohr-Coulomb
10 1 0.0 1.0E4 0.3 10. 30. 30.
COND
2
NUL
1
1 2 1
1 1
0
CHAR
1
SOL
0
1
3 4 7
2
-10.
0
)";

class Duvu : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }

    // The next line of the data file as it stands.
    std::string next_line() {
        std::string line;
        EXPECT_EQ(io_read_line(esexe.data_unit, line), IO_OK);
        return line;
    }

    // Runs the modules of `modules` up to the first DUVU, which stops at its
    // execution placeholder; returns its exit status.
    int run_to_duvu() {
        while (next_keyword()) {
            if (modex.keyword == "DUVU") return testing::exit_status_of([] { blmcnl(); });
            find_module_driver(modex.keyword)();
        }
        ADD_FAILURE() << "no DUVU module";
        return -1;
    }
};

TEST_F(Duvu, EachOfTwoModulesReadsItsOwnRecords) {
    open_exec_data(kModel + "DUVU\n1\n5 20 0.001\n2\n0.02 0.04 0.06 0.08 0.1\n" +
                   "DUVU\n0\n3 10 0.01\n1\n0.12 0.14 0.16\nPAR\n");
    EXPECT_EQ(run_to_duvu(), -1) << screen();
    EXPECT_EQ(esexe.mexe, 1);
    EXPECT_EQ(plas.nincr, 5);
    EXPECT_EQ(plas.niter, 20);
    // The option line of the second module already decides the solver.
    EXPECT_EQ(types::isolv, 2);
    // The module end leaves no method for the linear modules.
    EXPECT_EQ(plas.imet, 0);

    EXPECT_EQ(run_to_duvu(), -1) << screen();
    EXPECT_EQ(esexe.mexe, 0);
    EXPECT_EQ(plas.nincr, 3);
    EXPECT_EQ(plas.niter, 10);
    EXPECT_EQ(bfgs.incr, 4);
}

// Plane strain: two MBQ4 and a triangle of an inactive group, whose third
// node (node 7) belongs to no active element.
const std::string kInactiveGroup = R"(COOR
2 0
7 2
0 0  1 0  2 0
0 1  1 1  2 1
2 2
ELEM
2 0
3 2
1 5 9 12
1 2 5 4   2 3 6 5   6 7 5
MBQ4 MBQ4 MBT3
1 1 2
quadrilaterals
1 1 0.0 2.0E5 0.3
inactive triangle                       I
COND
2
NUL
1
1 3 1
1 1
0
)";

struct SolverPath {
    const char *name;
    const char *option;
    int32_t isolv, neq;
};

class DuvuEquations : public Duvu, public ::testing::WithParamInterface<SolverPath> {};

// On the skyline path the lone node keeps its equations; the sparse paths
// give it none.  Without load the single increment converges at once.
TEST_P(DuvuEquations, OfNodesOutsideTheActiveGroups) {
    const SolverPath &c = GetParam();
    open_exec_data(kInactiveGroup + "DUVU\n1\n1 5 0.001\n1\n" + c.option);
    EXPECT_EQ(run_to_duvu(), -1) << screen();
    EXPECT_EQ(types::isolv, c.isolv);
    EXPECT_EQ(codl.ndlt, 14);
    EXPECT_EQ(reso.neq, c.neq);
}

INSTANTIATE_TEST_SUITE_P(Paths, DuvuEquations,
                         ::testing::Values(SolverPath{"Skyline", "", 0, 8}, SolverPath{"Pardiso", "PAR\n", 2, 6},
                                           SolverPath{"Multifrontal", "MUL\n1 0\n", 1, 6}),
                         [](const ::testing::TestParamInfo<SolverPath> &info) { return std::string(info.param.name); });

// On the sparse paths the degrees of freedom of the lone node are
// prescribed without any condition set listing them: they get no increment,
// while the listed ones follow the factor of their set.
TEST_F(Duvu, PrescribedValuesOfNoConditionSetGetNoIncrement) {
    std::string model = kInactiveGroup;
    model.replace(model.find("COND"), std::string::npos,
                  "COND\n1\nIMP\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n1 1\n1\n0.\n2\n3 4 5 6\n2\n"
                  "-1.E-4 -1.E-4 -1.E-4\n0\n");
    open_exec_data(model + "DUVU\n1\n2 5 0.001\n2\n0.5 1.\nPAR\n");
    EXPECT_EQ(run_to_duvu(), -1) << screen();
    EXPECT_EQ(bfgs.incr, 3);
}

// The look-ahead from a place in the data file: the data file holds
// "DUVU", a marker line, then `rest`.
struct LookAhead {
    const char *name;
    const char *rest;
    int32_t isolv, ignd, iio;
    bool reactions;
};

class DuvuLookAhead : public Duvu, public ::testing::WithParamInterface<LookAhead> {};

TEST_P(DuvuLookAhead, FindsTheSolverAndComesBack) {
    const LookAhead &c = GetParam();
    open_data(std::string("DUVU\nmarker\n") + c.rest);
    next_line();
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    EXPECT_EQ(look_ahead_for_mul_lines("DUVU", "BLMCNL", "IGND,IIO", true), c.reactions);
    EXPECT_EQ(types::isolv, c.isolv);
    EXPECT_EQ(types::ignd, c.ignd);
    EXPECT_EQ(types::iio, c.iio);
    EXPECT_EQ(next_line(), "marker");
}

INSTANTIATE_TEST_SUITE_P(
    Options, DuvuLookAhead,
    ::testing::Values(LookAhead{"Nothing", "LINE\n1\n0 0\nSTOP\n", 0, 1, 0, false},
                      LookAhead{"ParOfALaterModule", "LINE\n1\n0 0\nPAR\nSTOP\n", 2, 1, 0, false},
                      LookAhead{"IndentedPar", "   PAR\n", 2, 1, 0, false},
                      LookAhead{"MulWithItsRecord", "MUL\n0 1\nSTOP\n", 1, 0, 1, false},
                      LookAhead{"MulOnTheLastLine", "STOP\nMUL\n", 1, 1, 0, false},
                      LookAhead{"MulBeforeBlankLinesOnly", "STOP\nMUL\n\n   \n", 1, 1, 0, false},
                      LookAhead{"LaterParWins", "MUL\n0 1\nPAR\n", 2, 0, 1, false},
                      LookAhead{"LaterMulWins", "PAR\nMUL\n2 0\n", 1, 2, 0, false},
                      LookAhead{"Reactions", "REA\n1\n", 0, 1, 0, true}),
    [](const ::testing::TestParamInfo<LookAhead> &info) { return std::string(info.param.name); });

TEST_F(Duvu, UnreadableSolverRecordStopsTheRun) {
    open_data("DUVU\nMUL\nx y\n");
    next_line();
    EXPECT_EQ(testing::exit_status_of([] { look_ahead_for_mul_lines("DUVU", "BLMCNL", "IGND,IIO", true); }), 1);
    EXPECT_NE(screen().find("IGND,IIO"), std::string::npos) << screen();
}

// Work arrays of a model with 10 nodes, 4 elements, 20 degrees of freedom
// and 16 equations.
class DuvuArrays : public ::testing::Test {
  protected:
    void SetUp() override {
        asse.ndle = 8;
        asse.nsym = 0;
        elem.nelt = 4;
        elem.nnel = 4;
        elem.ngrpe = 1;
        codl.ndim = 2;
        codl.nnt = 10;
        codl.ndlt = 20;
        reso.neq = 16;
        cond.nclt = 4;
        cont.nsig = 16;
        cont.ncomp = 4;
        pint.npg_max = 4;
        pint.lpint = 60;
        plas.npg = 4;
        tvplas.nvar = 4;
        plas.nincr = 5;
        plas.imet = 1;
        cchar.nchar = 0;
        condt.nset = 1;
        types::isolv = 0;
        model::kprop.deallocate();
        model::kprop.allocate(elem.ncg);
        model::kprop(1) = 10;
    }
    void TearDown() override { duvu_m::release_all(); }
};

TEST_F(DuvuArrays, IncrementTablesHoldAHundredIncrements) {
    using namespace duvu_m;
    allocate_all();
    EXPECT_EQ(kincr.size(), 100);
    EXPECT_EQ(kiter.size(), 100);
    EXPECT_EQ(ksre.size(), 100);
    EXPECT_EQ(vconv.size(), 300);
    EXPECT_EQ(vui.size(), 800);
    EXPECT_EQ(vres.size(), 800);
    for (int32_t i = 1; i <= 100; ++i) EXPECT_EQ(ksre(i), 1);
    // No load case: no load tables.
    EXPECT_FALSE(vch.allocated());
    EXPECT_FALSE(vft.allocated());
    EXPECT_EQ(vct.size1(), 5);
    EXPECT_EQ(vct.size2(), 1);
    // The accelerator history only for IMET 11 to 100.
    EXPECT_FALSE(vui1.allocated());
    // PINL = NPGMAX NVP + 2 NCS1 = 48; the buffer holds all states or 600 N100.
    EXPECT_EQ(pinl.value, 48);
    EXPECT_EQ(lvec.lbuf, 60000);
    EXPECT_EQ(vplas.size(), 60000);
    EXPECT_EQ(vke.size(), 128);
    EXPECT_EQ(vnoli.size(), 4 * 4 + 4 * 16);
    EXPECT_EQ(vkgd.size(), 16);
    EXPECT_EQ(keb.size(), 501);
    EXPECT_EQ(tabsp.size(), 10000 + 1 * (elem.ncm + elem.nprel));

    plas.nincr = 150;
    plas.imet = 11;
    cchar.nchar = 2;
    types::isolv = 1;
    allocate_all();
    EXPECT_EQ(kincr.size(), 150);
    EXPECT_EQ(vconv.size(), 450);
    EXPECT_EQ(vui.size(), 1200);
    EXPECT_EQ(vch.size1(), 16);
    EXPECT_EQ(vch.size2(), 2);
    EXPECT_EQ(vft.size1(), 150);
    EXPECT_EQ(vui1.size(), 16);
    EXPECT_EQ(vui2.size(), 16);
    EXPECT_EQ(vkgd.size(), 1);
    EXPECT_EQ(keb.size(), 1);
    EXPECT_EQ(kpb.size(), 1);
}

// A group of material model 28 keeps 27 words of kinematic state a point;
// the one-element buffer also takes the element's total displacements
// after its state.
TEST_F(DuvuArrays, StateVectorsMakeRoomForKinematicStatesAndDisplacements) {
    using namespace duvu_m;
    model::kprop(1) = 28;
    cont.nsig = 2;
    allocate_all();
    EXPECT_EQ(pinl.value, 4 * 4 + 2 * 2 + 27 * 4);
    EXPECT_EQ(vnoli.size(), pinl.value + 4 * 2);
}

TEST_F(DuvuArrays, SkylineBufferIsOneBlockOrTwo) {
    using namespace duvu_m;
    matrix.lbloc = 37;
    matrix.nbloc = 1;
    allocate_matrix();
    EXPECT_EQ(vkgs.size(), 37);
    EXPECT_EQ(vkgi.size(), 1);
    matrix.nbloc = 3;
    asse.nsym = 1;
    allocate_matrix();
    EXPECT_EQ(vkgs.size(), 74);
    EXPECT_EQ(vkgi.size(), 74);
    types::isolv = 2;
    allocate_matrix();
    EXPECT_EQ(vkgs.size(), 1);
    EXPECT_EQ(vkgi.size(), 1);
}

} // namespace
} // namespace voran
