// Stops of the solid families where they reach what is not built yet: the
// readers and printers of material models of later subsystems, the option
// codes of the non-linear modules and the law routines of the tangent
// route.  Each ends the run naming the model or the routine (never a silent
// skip).  Also the data error of a problem kind outside the family's table.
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

std::string not_available(const std::string &name) {
    return " STOP : " + name + " - routine not available in this version";
}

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

// ------------------------------------------------------------ option codes

struct OptionCase {
    const char *type;
    int32_t imod;
    int32_t icod;
    const char *missing;
};

class PendingOptions : public testing::ModelSandbox,
                       public testing::ElementWork,
                       public ::testing::WithParamInterface<OptionCase> {
  protected:
    PendingOptions() : ElementWork(8, 24) {}
};

// A unit square or cube with the group's model and problem kind 1, its
// integration data computed, then the option code.
TEST_P(PendingOptions, StopNamingTheMissingRoutine) {
    const OptionCase &o = GetParam();
    const std::string type = std::string(o.type) + std::string(8 - std::string(o.type).size(), ' ');
    const bool plane = type.compare(0, 2, "MB") == 0;
    const int32_t ndim = plane ? 2 : 3, nnel = plane ? 4 : 8;
    codl.ndim = ndim;
    asse.nsym = 1;
    asse.ndle = ndim * nnel;
    cont.nsig = 6 * 8;
    pint.npg_max = 8;
    kprop.fill(0);
    kprop(1) = o.imod;
    kprop(2) = 1;
    vprop.fill(0.0);
    vprop(2) = 30000.0;
    vprop(3) = 0.25;
    vprop(4) = 10.0;
    vlong.fill(0.0);
    vdle.fill(0.0);
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int32_t k = 1; k <= nnel; ++k) {
        nodes(k) = k;
        for (int32_t d = 1; d <= ndim; ++d) {
            vcore(ndim * (k - 1) + d) = corners[k - 1][d - 1];
            kloce(ndim * (k - 1) + d) = ndim * (k - 1) + d;
        }
    }
    ElementCall c = element_call(1, nnel, ndim * nnel, type);
    c.icod = 1;
    libele(c);
    c.icod = o.icod;
    EXPECT_EQ(exit_status_of([&] { libele(c); }), 1) << o.type << " " << o.icod;
    EXPECT_NE(screen().find(not_available(o.missing)), std::string::npos) << o.type << " " << o.icod << "\n"
                                                                          << screen();
    EXPECT_EQ(status_file(), " 9999\n");
}

const OptionCase kOptionCases[] = {
    // Passes of the non-linear modules.
    // The constitutive pass of reinforced soil.
    {"MBQ4", 43, 75, "CALREN"},
    // Law routines of the tangent route.
    {"MBQ4", 43, 21, "CALREN (material model 43)"},
    {"MTH8", 43, 21, "CALREN (material model 43)"},
};

INSTANTIATE_TEST_SUITE_P(SolidElements, PendingOptions, ::testing::ValuesIn(kOptionCases));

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
