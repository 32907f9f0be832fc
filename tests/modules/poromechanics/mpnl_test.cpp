// The driver of MPNL (blmpnl) on a two-element OBQ84 column: the method
// code decides the symmetry of the matrix plan, the numbering holds the
// mixed-element eliminations, and the header values that no time stepping
// can use are refused as read.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/run_files.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(status_code(), "1000"); // the time stepping finds no time table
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
    EXPECT_EQ(status_code(), "1000"); // no time table follows
    EXPECT_EQ(mpnl.niter, 0);
    EXPECT_EQ(mpli.npas, 0);
}

// The initial states of the column's two OBQ84 elements through family 45's
// code 74, on the arrays as the driver sizes them: at every point, state
// blocks 1 and 3 (the stresses of the start of the step and the latest
// ones) take the 2 NDIM + 2 initial values of the element's results, with
// the states in one record and in pages of one element.
class MpnlInitialStates : public MpnlDriver, public ::testing::WithParamInterface<bool> {};

TEST_P(MpnlInitialStates, StressBlocksTakeTheInitialStresses) {
    const bool paged = GetParam();
    run_modules(kColumn, [](const std::string &) {});
    number_coupled_equations(kup2p1);
    cont.nsig = std::max(cont.nsig, pint.npg_max * cont.ncomp);
    using namespace mpnl_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nv = vnli.per_element, c1 = cont.nsig, rec = cont.ncomp;
    ASSERT_EQ(nelt, 2);
    ASSERT_GE(nv, 3 * c1);
    const auto fresh = [](FArray<double> &a, int64_t n) {
        a.deallocate();
        a.allocate(std::max<int64_t>(n, 1));
        a.fill(0.0);
    };
    kloce.deallocate();
    kloce.allocate(m);
    kinte2.deallocate();
    kinte2.allocate(2 * nelt);
    fresh(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh(vke, 2 * m * m);
    fresh(vfe, m);
    fresh(vdle, 3 * m);
    fresh(vint, pint.lpint);
    fresh(vut, codl.ndlt);
    fresh(vcoel, c1 * nelt);
    fresh(vcone, c1);
    fresh(vnoli, nv);
    fresh(vnl1, nv * nelt);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fictrv(3, fint.unit2);
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
           fint.unit2, pint.lpint, fint.nrec_block, 11);
    const int32_t values = 2 * codl.ndim + 2; // stresses, m and s at a point
    for (int64_t e = 1; e <= nelt; ++e)
        for (int32_t g = 1; g <= pint.npg_max; ++g)
            for (int32_t k = 1; k <= values; ++k) vcoel((e - 1) * c1 + (g - 1) * rec + k) = 100.0 * e + 10.0 * g + k;
    if (paged) {
        fictrv(3, fvec.unit);
        lvec.lbuf = int32_t(nv);
        lvec.npage = 2;
    } else {
        lvec.lbuf = 100000000;
        lvec.npage = 1;
    }
    rgdt.icod = 74;
    inmpnl();
    FArray<double> page(nv);
    for (int32_t e = 1; e <= 2; ++e) {
        if (paged) lectur(fvec.unit, e, page.view(), int32_t(nv));
        const auto state = [&](int64_t i) { return paged ? page(i) : vnl1((e - 1) * nv + i); };
        // The points of the second integration set.
        const int32_t npi = kinte2(2 * e);
        ASSERT_GT(npi, 0);
        for (int32_t g = 1; g <= npi; ++g)
            for (int32_t k = 1; k <= values; ++k) {
                const double want = 100.0 * e + 10.0 * g + k;
                EXPECT_EQ(state((g - 1) * rec + k), want) << e << " " << g << " " << k;
                EXPECT_EQ(state(2 * c1 + (g - 1) * rec + k), want) << e << " " << g << " " << k;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlInitialStates, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Paged" : "OneRecord");
                         });

} // namespace
} // namespace voran
