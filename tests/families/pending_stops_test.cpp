// Stops of the solid families where they reach what is not built yet: the
// readers and printers of material models of later subsystems.  Each ends
// the run naming the model or the routine (never a silent skip).  Also the data error of a problem kind outside the family's table.
#include "fe/family_routines.hpp"

#include "fe/family_dispatch.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// ---------------------------------------------------------------- readers

// One group of one element of the given type whose data file holds
// `record`, read by the family's group reader through lecele.
class GroupSandbox : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    GroupSandbox() : GroupWork(1) {}

    // The exit status of the reading (-1 when the reader returns).
    int read_group(int32_t family, const std::string &record) {
        codl.ndim = family + 1;
        elem.nelt = 1;
        for (int32_t i = 1; i <= 8; ++i) knte(i) = i;
        kpnte(1) = 1;
        kpnte(2) = family == 1 ? 5 : 9;
        kpgre(1) = 1;
        ktype(1) = family == 1 ? "MBQ4    " : "MTH8    ";
        kprop.fill(0);
        vprop.fill(0.0);
        kprop(elem.ncg - 1) = 1;
        data(record + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { lecele(family, c); });
    }
};

// A toolbox group of families 1 and 2 is read and printed without a stop.
class ToolboxGroups : public GroupSandbox {};

TEST_F(ToolboxGroups, AreReadAndPrinted) {
    esexe.mexe = 1;
    alkrgi.value = 0;
    EXPECT_EQ(read_group(1, "10000 1\nELAS 0 30000. 0.2"), -1) << screen();
    EXPECT_EQ(read_group(2, "10000\nELAS 0 30000. 0.2"), -1) << screen();
    EXPECT_EQ(screen().find("not available"), std::string::npos) << screen();
}

// Model 107 without module ALKA or RGIB has no reader at all: the model is
// refused as a data error rather than its record left unread.
class Model107 : public GroupSandbox {};

TEST_F(Model107, WithoutItsModuleIsRefused) {
    esexe.mexe = 0;
    alkrgi.value = 0;
    EXPECT_EQ(read_group(1, "107 1 1. 2. 0.2 4. 5. 6. 7."), 1);
    EXPECT_EQ(status_file(), "  504\n");
}

// --------------------------------------------------------- problem kind

class ProblemKind : public GroupSandbox, public ::testing::WithParamInterface<int32_t> {};

// INAT names the analysis (1 plane strain, 2 axisymmetry, 3 plane stress):
// any other value is a data error that names the parameter and its value.
TEST_P(ProblemKind, OutsideTheTableIsADataErrorWithAMessage) {
    const int32_t inat = GetParam();
    esexe.mexe = 0;
    EXPECT_EQ(read_group(1, "1 " + std::to_string(inat) + " 2.5 30000. 0.2 0.5"), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    const std::string message = " **** INAT = " + std::to_string(inat) + " incorrect value ****";
    EXPECT_NE(listing().find(message), std::string::npos) << listing();
    EXPECT_NE(screen().find(message), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in PREL01, IERRVQ = 1001"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(SolidGroups, ProblemKind, ::testing::Values(0, 4, -1, 12));

} // namespace
} // namespace voran
