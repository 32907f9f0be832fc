// The driver of MPNL (blmpnl) on a two-element OBQ84 column: the method
// code decides the symmetry of the matrix plan, the numbering holds the
// mixed-element eliminations, and the header values that no time stepping
// can use are refused as read.
#include "modules/mpnl.hpp"

#include "families/records.hpp"
#include "fe/records.hpp"
#include "kernel/records.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "modules/mpli.hpp"
#include "modules/records.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

// Thirteen nodes, six of them corners: two displacements, a pressure and a
// temperature at every node, the last two prescribed at the seven others.
const std::string kColumn = R"(COOR
2 0
13 2
0 0  1 0  1 1  0 1
0.5 0  1 0.5  0.5 1  0 0.5
1 2  0 2  1 1.5  0.5 2  0 1.5
ELEM
2 0
2 1
1 9 17
1 2 3 4 5 6 7 8
4 3 9 10 7 11 12 13
OBQ84 OBQ84
1 1
model 1 plane strain
1 1 2000. 1.E7 .25 1000. .3 1.E8 1.E-10 1.E-10 0. .9 2.E6 2. 2. 0. 200. 1.E-4 20.
)";

class MpnlDriver : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    // Runs the column and MPNL with the given header; the time stepping,
    // not built yet, ends the run.
    int run(const std::string &header) {
        return testing::exit_status_of([&] { run_modules(kColumn + "MPNL\n" + header, [](const std::string &) {}); });
    }
    std::string status_code() {
        io_flush_all();
        std::string text = read_file("etude_calc.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

struct Method {
    int32_t imet1;
    const char *line;
    int32_t family;
    int32_t nsym;
    double qmax;
};

class MpnlMethods : public MpnlDriver, public ::testing::WithParamInterface<Method> {};

TEST_P(MpnlMethods, SetTheFamilyAndTheSymmetryOfThePlan) {
    const Method &m = GetParam();
    EXPECT_EQ(run(std::string("0\n10 1.E-5\n") + m.line + "\n3\n"), 1);
    EXPECT_EQ(status_code(), "9999"); // the time stepping
    EXPECT_EQ(meth.code, m.family);
    EXPECT_EQ(asse.nsym, m.nsym);
    EXPECT_EQ(qconv.qmax, m.qmax);
    EXPECT_EQ(mpnl.niter, 10);
    EXPECT_EQ(mpli.npas, 2);
    EXPECT_EQ(plas.npg, pint.npg_max);
    // 13 nodes of 4 unknowns, 7 of them without pressure and temperature.
    EXPECT_EQ(codl.ndlt, 52);
    EXPECT_EQ(reso.neq, 52 - 2 * 7);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlMethods,
                         ::testing::Values(Method{0, "0", 0, 0, 1.0}, Method{1, "1", 1, 0, 1.0},
                                           Method{11, "11", 1, 0, 1.0}, Method{2, "2", 2, 0, 1.0},
                                           Method{21, "21", 2, 0, 1.0}, Method{22, "22 0.5", 2, 0, 0.5},
                                           Method{3, "3", 3, 1, 1.0}, Method{31, "31", 3, 1, 1.0},
                                           Method{32, "32 0.25", 3, 1, 0.25}),
                         [](const ::testing::TestParamInfo<Method> &info) {
                             return "Imet" + std::to_string(info.param.imet1);
                         });

struct Refused {
    const char *name;
    const char *header;
    const char *shown;
};

class MpnlRefusedHeaders : public MpnlDriver, public ::testing::WithParamInterface<Refused> {};

TEST_P(MpnlRefusedHeaders, StopWithMessage1001) {
    const Refused &r = GetParam();
    EXPECT_EQ(run(r.header), 1);
    EXPECT_EQ(status_code(), "1001");
    io_flush_all();
    const std::string all = screen() + read_file("etude_calc.list");
    EXPECT_NE(all.find(r.shown), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Mpnl, MpnlRefusedHeaders,
    ::testing::Values(Refused{"NegativeIterationLimit", "0\n-1 1.E-5\n2\n3\n", "NITER = -1"},
                      Refused{"ZeroTolerance", "0\n10 0.\n2\n3\n", "TOL"},
                      Refused{"NegativeTolerance", "0\n10 -1.E-5\n2\n3\n", "TOL"},
                      Refused{"NoTimeValue", "0\n10 1.E-5\n2\n0\n", "NPAS1 = 0"}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST_F(MpnlDriver, NoIterationKeepsItsEndInTheTimeStepping) {
    EXPECT_EQ(run("0\n0 1.E-5\n2\n1\n"), 1);
    EXPECT_EQ(status_code(), "9999");
    EXPECT_EQ(mpnl.niter, 0);
    EXPECT_EQ(mpli.npas, 0);
}

} // namespace
} // namespace voran
