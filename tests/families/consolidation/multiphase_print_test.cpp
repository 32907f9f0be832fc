// Result printer of the multiphase reinforced-soil families 431 and 432:
// nodal averaging over the group, nothing without a selected element, the
// reinforced-soil values under the code of the non-linear outputs, and the
// stress print chosen by the material model.
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

// The three elements of PrinterWork: node 4 belongs to the unselected
// element 2 only, node 3 also to element 3 of another group.
class MultiphasePrinter : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    MultiphasePrinter() : PrinterWork(3, 3, 10, 18, 6, 4000) {}

    void setup(int32_t ndim, int32_t imod, bool selected = true) {
        codl.ndim = ndim;
        three_elements(ndim == 2 ? 4 : 6, imod);
        kimrc(1) = selected ? 1 : 0;
    }
    std::string print(int32_t code) {
        PrinterCall c = printer_call(1, 0);
        Rgdt r{code, 0, 0};
        const std::string before = listing();
        imp43x(c, r);
        return listing().substr(before.size());
    }
};

TEST_F(MultiphasePrinter, ReinforcedSoilValuesAreAveragedOverTheGroup) {
    setup(2, 1);
    const std::string out = print(7243);
    // Node 2: slot 2 of element 1 and slot 1 of element 2.
    EXPECT_DOUBLE_EQ(vnod(4 + 1), (121.0 + 211.0) / 2);
    EXPECT_DOUBLE_EQ(vnod(8 + 4), (134.0 + 234.0) / 2);
    EXPECT_NE(out.find("-interaction-nd     2     1.6600E+02"), std::string::npos) << out;
    // Node 4 belongs to the unselected element only.
    EXPECT_EQ(out.find("-interaction-nd     4"), std::string::npos) << out;
    EXPECT_EQ(out.find("STRESS VALUES AT NODES"), std::string::npos) << out;
}

TEST_F(MultiphasePrinter, NothingWithoutASelectedElement) {
    setup(2, 1, false);
    EXPECT_EQ(print(72), "");
}

TEST_F(MultiphasePrinter, StressPrintFollowsTheMaterialModel) {
    struct Row {
        int32_t ndim, imod;
        bool table;
    };
    const Row rows[] = {{2, 1, true}, {2, 66, true}, {2, 11, true}, {2, 120, false},
                        {2, 103, false}, {3, 120, true}, {3, 11, true}, {3, 104, false}};
    for (const Row &r : rows) {
        setup(r.ndim, r.imod);
        const std::string out = print(72);
        EXPECT_NE(out.find(r.ndim == 2 ? "431" : "432"), std::string::npos) << out;
        EXPECT_EQ(out.find("STRESS VALUES AT NODES") != std::string::npos, r.table) << r.imod << "\n" << out;
        EXPECT_EQ(out.find("-interaction-nd"), std::string::npos);
    }
}

} // namespace
} // namespace voran
