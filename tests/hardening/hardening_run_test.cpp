// Whole runs of data files with the mistakes users make: modules out of
// place, element types of another dimension or family, wild counts, a run
// told to write over its own input, a range with an impossible step.  Each
// ends with its message, its status code in the status file and exit
// status 1, and leaves the input files as they were.
#include "seed_studies.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

const std::string kCoor = "COOR\n2 0\n6 2\n0 0  1 0  2 0\n0 1  1 1  2 1\n";
const std::string kElem = "ELEM\n2 0\n2 1\n1 5 9\n1 2 5 4   2 3 6 5\nMBQ4 MBQ4\n1 1\n"
                          "four-node quadrilaterals\n1 1 0.0 2.0E5 0.3\n";
const std::string kCond = "COND\n2\nNUL\n1\n1 3 1\n1 1\n0\n";
const std::string kChar = "CHAR\n1\nSOL\n0\n2\n2 5 6\n2\n-10. -20.\n0\n";
const std::string kLine = "LINE\n1\n0 0\n";
const std::string kModel = kCoor + kElem + kCond;

// The run stopped with `code`, printed `message` on the screen and the
// listing, and left the data file as it was.
void expect_refused(const Study &s, const std::string &data, const std::string &code, const std::string &message) {
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(status_code(s), code) << s.screen;
    EXPECT_NE(s.screen.find(message), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(message), std::string::npos);
    EXPECT_EQ(s.read("etude_calc.data"), data);
}

struct OutOfPlace {
    const char *name;
    std::string data;
    const char *message;
};

class ModuleOutOfPlace : public ::testing::TestWithParam<OutOfPlace> {};

TEST_P(ModuleOutOfPlace, StopsNamingTheModuleThatMustComeFirst) {
    const OutOfPlace &c = GetParam();
    const std::string data = "EXEC\n" + c.data + "STOP\n";
    const Study s = run_voran(data);
    expect_refused(s, data, "1001", c.message);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, ModuleOutOfPlace,
    ::testing::Values(
        OutOfPlace{"LineFirst", kLine + kModel + kChar, "module COOR must come before module LINE"},
        OutOfPlace{"VevuFirst", "VEVU\n1\n1.E-10\n" + kModel + kChar, "module COOR must come before module VEVU"},
        OutOfPlace{"LinhFirst", "LINH\n1\n8.0\n" + kModel, "module COOR must come before module LINH"},
        OutOfPlace{"AxifFirst", "AXIF\n0\n0\n0\n1\n" + kModel, "module COOR must come before module AXIF"},
        OutOfPlace{"DecoFirst", "DECO\n1\n0 200 1e-13\n" + kModel, "module COOR must come before module DECO"},
        OutOfPlace{"CharFirst", kChar + kModel, "module COOR must come before module CHAR"},
        OutOfPlace{"ElemFirst", kElem + kCoor + kCond, "module COOR must come before module ELEM"},
        OutOfPlace{"CondBeforeElem", kCoor + kCond + kElem, "module ELEM must come before module COND"},
        OutOfPlace{"CharBeforeElem", kCoor + kChar + kElem + kCond, "module ELEM must come before module CHAR"},
        OutOfPlace{"ImprBeforeElem", kCoor + "IMPR\n2 2\n" + kElem, "module ELEM must come before module IMPR"},
        OutOfPlace{"LineAfterCoorOnly", kCoor + kLine, "module ELEM must come before module LINE"}),
    [](const auto &info) { return info.param.name; });

// Modules that need no model run anywhere, and a model without COND or CHAR
// is a model still: LINE solves it with what it has.
TEST(Hardening, ModulesWithoutPrerequisitesRunFirst) {
    const Study s = run_voran("EXEC\nCOMT\nfirst\n\nEXPO\n1\n" + kModel + kChar + kLine + "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(status_code(s), "0");
    keep_on_failure(s);
}

struct BadElements {
    const char *name;
    std::string elem;
    const char *message;
};

class ElementTypeOutOfPlace : public ::testing::TestWithParam<BadElements> {};

TEST_P(ElementTypeOutOfPlace, ElemRefusesItNamingGroupAndType) {
    const BadElements &c = GetParam();
    const std::string data = "EXEC\n" + kCoor + c.elem + kCond + kLine + "STOP\n";
    const Study s = run_voran(data);
    expect_refused(s, data, "601", c.message);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, ElementTypeOutOfPlace,
    ::testing::Values(
        // A prism in a plane model.
        BadElements{"PrismInAPlaneModel",
                    "ELEM\n2 0\n2 1\n1 5 11\n1 2 5 4   1 2 3 4 5 6\nMBQ4 MTP6\n1 1\ngroup\n1 1 0.0 2.0E5 0.3\n",
                    "group 1, element 2: type MTP6 is a 3D element and the model is 2D"},
        // A plane bar in a group of plane solids: one family per group.
        BadElements{"BarInASolidGroup",
                    "ELEM\n2 0\n2 1\n1 5 7\n1 2 5 4   2 3\nMBQ4 BBL2\n1 1\ngroup\n1 1 0.0 2.0E5 0.3\n",
                    "group 1, element 2: type BBL2 is of family 7 and the group of family 1"}),
    [](const auto &info) { return info.param.name; });

// Elements whose connectivity does not fill their shape's slots.
TEST(Hardening, ElementsMustFillTheirShape) {
    struct Case {
        std::string elem;
        const char *message;
    };
    const Case cases[] = {
        {"ELEM\n2 0\n2 1\n1 5 9\n1 0 5 4   2 3 6 5\nMBQ4 MBQ4\n1 1\ngroup\n1 1 0.0 2.0E5 0.3\n",
         "element 1: type MBQ4 has 4 nodes; the element has 4 slots and 3 nodes"},
        {"ELEM\n2 0\n1 1\n1 7\n1 2 3 6 5 4\nMBQ8\n1\ngroup\n1 1 0.0 2.0E5 0.3\n",
         "element 1: type MBQ8 has 8 nodes; the element has 6 slots and 6 nodes"},
        // An interface element short of nodes would be renumbered into the
        // next element's slots.
        {"ELEM\n2 0\n2 2\n1 5 9\n1 2 5 4   2 3 6 5\nMBQ4 FDQ6\n1 2\ngroup\n1 1 0.0 2.0E5 0.3\ninterface\n"
         "1 1 1 1.E6\n",
         "element 2: type FDQ6 has 6 nodes; the element has 4 slots and 4 nodes"},
    };
    for (const Case &c : cases) {
        const std::string data = "EXEC\n" + kCoor + c.elem + kCond + kLine + "STOP\n";
        const Study s = run_voran(data);
        expect_refused(s, data, "1001", c.message);
        keep_on_failure(s);
    }
}

struct WildCount {
    const char *name;
    std::string data;
    const char *code;
};

class WildCounts : public ::testing::TestWithParam<WildCount> {};

// Counts that the data cannot fill stop at once, without reserving memory
// for them first.
TEST_P(WildCounts, StopAsReadWithAMessage) {
    const WildCount &c = GetParam();
    const std::string data = "EXEC\n" + c.data + "STOP\n";
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(status_code(s), c.code) << s.screen;
    EXPECT_EQ(s.read("etude_calc.data"), data);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, WildCounts,
    ::testing::Values(
        WildCount{"HugeNodeCount", "COOR\n2 0\n1000000000 2\n0 0  1 0\n", "1000"},
        WildCount{"NodeCountPastFourBytesOfCoordinates", "COOR\n2 0\n2147483647 2\n0 0\n", "1001"},
        WildCount{"HugeGroupCount", kCoor + "ELEM\n2 0\n2 99999999\n1 5 9\n", "603"},
        WildCount{"HugeConnectivityCount", kCoor + "ELEM\n2 0\n2 1\n1 5 2147483647\n1 2 5 4 2 3 6 5\n", "1000"},
        WildCount{"MostNegativePointer", kCoor + "ELEM\n2 0\n2 1\n1 5 -2147483648\n", "1001"},
        WildCount{"HugeElementCount", kCoor + "ELEM\n2 0\n2147483647 1\n", "305"}),
    [](const auto &info) { return info.param.name; });

// One record of NDLT (12) reals of a binary sequential file: big-endian,
// framed by its length.
std::string forces_file() {
    std::string record(8 * 12, '\0');
    auto length = [] { return std::string{'\0', '\0', '\0', '\x60'}; };
    return length() + record + length();
}

struct OverInput {
    const char *name;
    std::string data;
    const char *file;
};

class OutputOverInput : public ::testing::TestWithParam<OverInput> {};

TEST_P(OutputOverInput, IsRefusedBeforeAnythingIsWritten) {
    const OverInput &c = GetParam();
    const std::string data = "EXEC\n" + c.data + "STOP\n";
    const std::string forces = forces_file();
    const Study s = run_voran_with(data, {{"forces.bin", forces}});
    expect_refused(s, data, "1001", std::string("File ") + c.file + " is read or written by this run");
    EXPECT_EQ(s.read("forces.bin"), forces);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, OutputOverInput,
    ::testing::Values(
        OverInput{"ChoOnTheDataFile", kModel + kChar + kLine + "CHO\n2\netude_calc.data\n", "etude_calc.data"},
        OverInput{"ChoOnTheDataFileSpelledOtherwise", kModel + kChar + kLine + "CHO\n2\n./etude_calc.data\n",
                  "./etude_calc.data"},
        OverInput{"ChoOnAFileReadBySol", kModel + "CHAR\n1\nSOL\n1\nforces.bin\n" + kLine + "CHO\n2\nforces.bin\n",
                  "forces.bin"},
        OverInput{"SavedStiffnessOnTheDataFile", kModel + kChar + "LINE\n1\n0 1\netude_calc.data\nk.bin\n",
                  "etude_calc.data"},
        OverInput{"SavedStiffnessOnTheMeshFile", kModel + kChar + "LINE\n1\n0 1\netude_mail.resu\nk.bin\n",
                  "etude_mail.resu"}),
    [](const auto &info) { return info.param.name; });

TEST(Hardening, RangeWithAStepThatCannotReachItsEndIsRefused) {
    const std::string data =
        "EXEC\n" + kCoor + kElem + "COND\n2\nNUL\n1\n1 17 -2147483648\n1 1\n0\n" + kChar + kLine + "STOP\n";
    const Study s = run_voran(data);
    expect_refused(s, data, "1001", "IPAS = -2147483648");
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
