// Result printers of the solid families: nodal averaging over the group,
// print selection, and the choice of layout by material model.
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Two 3-node elements of group 1 share nodes 2 and 3; element 3 (group 2)
// also holds node 3; element 2 is not selected for print, so node 4 is not
// printed.
class SolidPrinters : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    SolidPrinters() : PrinterWork(3, 3, 10, 18, 6, 4000) {}

    void setup(int32_t ncomp, int32_t imod) { three_elements(ncomp, imod); }

    PrinterCall call(int32_t nval) { return printer_call(1, nval); }
};

TEST_F(SolidPrinters, NodesAreAveragedOverTheGroupOnly) {
    setup(4, 1);
    PrinterCall c = call(0);
    impr01(c);
    // Node 2: slot 2 of element 1 and slot 1 of element 2; node 3: slot 3 of
    // element 1 and slot 3 of element 2 (element 3 is another group's).
    EXPECT_DOUBLE_EQ(vnod(4 + 1), (121.0 + 211.0) / 2);
    EXPECT_DOUBLE_EQ(vnod(8 + 4), (134.0 + 234.0) / 2);
    EXPECT_DOUBLE_EQ(vnod(1), 111.0);
    const std::string out = listing();
    EXPECT_NE(out.find("STRESS VALUES AT NODES"), std::string::npos) << out;
    const std::string node2 = fformat("(1X,I6)", 2)[0];
    EXPECT_NE(out.find(node2 + "  "), std::string::npos);
    EXPECT_NE(out.find("1.6600E+02"), std::string::npos) << out; // node 2, xx
    EXPECT_EQ(out.find("2.2100E+02"), std::string::npos) << "node 4 is not printed\n" << out;
}

TEST_F(SolidPrinters, LayoutFollowsTheMaterialModel) {
    struct Row {
        int32_t family, imod;
        bool table;
    };
    const Row rows[] = {{1, 1, true}, {1, 66, true}, {1, 11, true}, {1, 103, false}, {1, 120, false},
                        {2, 120, true}, {2, 104, false}, {2, 11, true}};
    for (const Row &r : rows) {
        setup(r.family == 1 ? 4 : 6, r.imod);
        codl.ndim = r.family + 1;
        // A module without state vectors (NVAL 0) prints every indicator as 0.
        PrinterCall c = call(0);
        const std::string before = listing();
        if (r.family == 1)
            impr01(c);
        else
            impr02(c);
        const std::string out = listing().substr(before.size());
        EXPECT_EQ(out.find("STRESS VALUES AT NODES") != std::string::npos, r.table) << r.imod << "\n" << out;
    }
}

TEST_F(SolidPrinters, ThreeDimensionalPlasticLayoutRefusesALongStateVector) {
    setup(6, 11);
    PrinterCall c = call(3001);
    EXPECT_EQ(exit_status_of([&] { impr02(c); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
}

TEST_F(SolidPrinters, ThreeDimensionalPlasticLayoutMarksPlasticNodes) {
    setup(6, 11);
    codl.ndim = 3;
    const int32_t nval = 40;
    vlong.fill(0.0);
    // Element 1, node slot 2 (node 2) plastic; element 3 is another group's.
    vlong(2 * cont.nsig + 2) = 1.0;
    vlong(2 * nval + 2 * cont.nsig + 1) = 1.0;
    PrinterCall c = call(nval);
    impr02(c);
    const std::string out = listing();
    const double n2[6] = {(121 + 211) / 2.0, (122 + 212) / 2.0, (123 + 213) / 2.0,
                          (124 + 214) / 2.0, (125 + 215) / 2.0, (126 + 216) / 2.0};
    const std::string plastic =
        fformat("(1P,1X,I6,6X,I4,4X,6(E12.5,4X))", 2, 1, n2[0], n2[1], n2[2], n2[3], n2[4], n2[5])[0];
    EXPECT_NE(out.find(plastic), std::string::npos) << plastic << "\n" << out;
    const std::string elastic = fformat("(1P,1X,I6,6X,I4,4X,E12.5)", 1, 0, 111.0)[0];
    EXPECT_NE(out.find(elastic), std::string::npos) << elastic << "\n" << out;
}

} // namespace
} // namespace voran
