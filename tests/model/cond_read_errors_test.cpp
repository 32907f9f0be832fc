// A record that cannot be read stops the run through arrlec: the report on
// the listing and the screen names the module, the option or the element
// group, and the record; the status file holds 1000. Cases: every record of
// COND (the DDL block included) and the two records of material model 58 in
// the group readers of the plane and 3D solid families.
#include "fe/family_routines.hpp"
#include "kernel/drivers.hpp"
#include "model/cond.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/cond_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr const char *kEndOfFile = "END OF FILE WAS REACHED PREMATURELY";

// What a failed record must leave on the listing (and the screen).
struct Expected {
    const char *module_line;  // "      MODULE : COND"
    const char *option_line;  // nullptr: no option line
    const char *label;
    const char *failed_record; // nullptr: the end of the file was met
};

class ReadErrors : public testing::ModelSandbox {
  protected:
    // The data file: lines already read (those that come before a module's
    // or a group's records in a run), then `text`.
    void data_after(const std::vector<std::string> &read, const std::string &text) {
        std::string all;
        for (const std::string &line : read) all += line + "\n";
        data(all + text);
        for (const std::string &line : read) EXPECT_EQ(next_data_line(), line);
    }

    void expect_report(const Expected &x) {
        const std::string list = listing(), scr = screen();
        for (const std::string *out : {&list, &scr}) {
            const std::string &o = *out;
            EXPECT_NE(o.find("ERROR WHILE READING THE DATAFILE"), std::string::npos) << o;
            EXPECT_NE(o.find(std::string(x.module_line) + "\n"), std::string::npos) << o;
            if (x.option_line) {
                EXPECT_NE(o.find(std::string(x.option_line) + "\n"), std::string::npos) << o;
            } else {
                EXPECT_EQ(o.find("PARAMETERS OF OPTION:"), std::string::npos) << o;
                EXPECT_EQ(o.find("READING PROPERTIES OF GROUP:"), std::string::npos) << o;
            }
            EXPECT_NE(o.find("      UNRECOGNIZED PARAMETER(S): " + std::string(x.label) + "\n"), std::string::npos)
                << o;
            if (x.failed_record) {
                EXPECT_NE(o.find("LAST LINES READ:"), std::string::npos) << o;
                EXPECT_NE(o.find("       >>>>" + std::string(x.failed_record) + "\n"), std::string::npos) << o;
                EXPECT_EQ(o.find(kEndOfFile), std::string::npos) << o;
            } else {
                EXPECT_NE(o.find("      " + std::string(kEndOfFile) + " " + x.label + "\n"), std::string::npos)
                    << o;
                EXPECT_EQ(o.find("LAST LINES READ:"), std::string::npos) << o;
            }
        }
        EXPECT_EQ(status_file(), " 1000\n");
    }
};

// COND over a 2D model of 12 nodes with 2 degrees of freedom each.
struct CondCase {
    const char *name;
    const char *data;
    const char *option_line;
    const char *label;
    const char *failed_record;
};

class CondReadErrors : public ReadErrors, public ::testing::WithParamInterface<CondCase> {
  protected:
    void SetUp() override {
        ReadErrors::SetUp();
        testing::twelve_node_model();
    }
};

void PrintTo(const CondCase &c, std::ostream *os) { *os << c.name; }

TEST_P(CondReadErrors, StopsNamingTheOptionAndTheRecord) {
    const CondCase &c = GetParam();
    data_after({"EXEC", "COND"}, c.data);
    EXPECT_EQ(exit_status_of([] { blcond(); }), 1);
    expect_report({"      MODULE : COND", c.option_line, c.label, c.failed_record});
}

constexpr const char *kDdl = "      PARAMETERS OF OPTION: DDL";
constexpr const char *kNul = "      PARAMETERS OF OPTION: NUL";
constexpr const char *kImp = "      PARAMETERS OF OPTION: IMP";
constexpr const char *kRep = "      PARAMETERS OF OPTION: REP";

INSTANTIATE_TEST_SUITE_P(
    Cond, CondReadErrors,
    ::testing::Values(
        // Record 1: no option line.
        CondCase{"PrintLevel", "x\n", nullptr, "INDICE D IMPRESSION M", "x"},
        CondCase{"PrintLevelAtEnd", "", nullptr, "INDICE D IMPRESSION M", nullptr},
        // The DDL block: header, degrees of freedom, values, frame nodes, angles.
        CondCase{"DdlHeader", "0\nDDL\n2 1 x\n", kDdl, "NCLT,NCLNZ,NREP", "2 1 x"},
        CondCase{"DdlHeaderAtEnd", "0\nDDL\n2 1\n", kDdl, "NCLT,NCLNZ,NREP", nullptr},
        CondCase{"DdlDofs", "0\nDDL\n2 1 1\n3 q\n", kDdl, "DDL IMPOSES", "3 q"},
        CondCase{"DdlValues", "0\nDDL\n2 1 1\n3 24\n0 y\n", kDdl, "VALEURS IMPOSEES", "0 y"},
        CondCase{"DdlValuesAtEnd", "0\nDDL\n2 1 1\n3 24\n0\n", kDdl, "VALEURS IMPOSEES", nullptr},
        CondCase{"DdlFrameNodes", "0\nDDL\n2 1 1\n3 24\n0 2.5\nn\n", kDdl, "NOEUDS A REPERE LOCAL", "n"},
        CondCase{"DdlAngles", "0\nDDL\n2 1 1\n3 24\n0 2.5\n7\nangle\n", kDdl, "ANGLES DES REPERES", "angle"},
        CondCase{"DdlAnglesAtEnd", "0\nDDL\n2 1 1\n3 24\n0 2.5\n7\n", kDdl, "ANGLES DES REPERES", nullptr},
        // NUL, IMP and REP records.
        CondCase{"NulGenerator", "0\nNUL\ng\n", kNul, "IGEN", "g"},
        CondCase{"NulNodeList", "0\nNUL\n2\n2 1 z\n", kNul, "NP,(NUM(I),I=1,NP)", "2 1 z"},
        CondCase{"NulRange", "0\nNUL\n1\n1 5 s\n", kNul, "ID,IF,IPAS", "1 5 s"},
        CondCase{"NulFlags", "0\nNUL\n1\n1 5 1\n1 f\n", kNul, "IDL(I),I=1,NDLN", "1 f"},
        CondCase{"ImpValues", "0\nIMP\n1\n1 2 1\n1\n0.5 v\n", kImp, "UIMP(I),I=1,NP", "0.5 v"},
        CondCase{"RepCount", "0\nREP\nc\n", kRep, "NCR", "c"},
        CondCase{"RepNodes", "0\nREP\n2\n3 k\n", kRep, "KCR(I),I=1,NCR", "3 k"},
        CondCase{"RepFrameCount", "0\nREP\n2\n3 8\nr\n", kRep, "NR", "r"},
        CondCase{"RepAngles", "0\nREP\n2\n3 8\n2\n30 a\n", kRep, "ANGLES DES NR CHANGTS DE REP", "30 a"},
        CondCase{"RepFrameIndexes", "0\nREP\n2\n3 8\n2\n30 45\n2 j\n", kRep, "JCR(I), I=1,NCR", "2 j"}),
    [](const ::testing::TestParamInfo<CondCase> &info) { return std::string(info.param.name); });

// Material model 58 in the group readers of families 1 (plane) and 2 (3D):
// its integer record, then its reals; group 3 is being read.
struct Model58Case {
    const char *name;
    int32_t family;
    const char *data;
    const char *label;
    const char *failed_record;
};

class Model58ReadErrors : public ReadErrors,
                          public testing::GroupWork,
                          public ::testing::WithParamInterface<Model58Case> {
  protected:
    Model58ReadErrors() : GroupWork(2) {}

    void read_group(int32_t family) {
        codl.ndim = family == 1 ? 2 : 3;
        two_elements(3, family == 1 ? "MBQ4    " : "MTT4    ");
        esexe.mexe = 0;
        GroupReaderCall c = reader_call(3);
        if (family == 1)
            prel01(c);
        else
            prel02(c);
    }
};

void PrintTo(const Model58Case &c, std::ostream *os) { *os << c.name; }

TEST_P(Model58ReadErrors, StopsNamingTheGroupAndTheRecord) {
    const Model58Case &c = GetParam();
    data_after({"ELEM", "  GROUP 3"}, c.data);
    EXPECT_EQ(exit_status_of([&] { read_group(c.family); }), 1);
    expect_report({"      MODULE : ELEM", "      READING PROPERTIES OF GROUP:       3", c.label, c.failed_record});
}

INSTANTIATE_TEST_SUITE_P(
    Elem, Model58ReadErrors,
    ::testing::Values(Model58Case{"PlaneCount", 1, "58 1 x\n", "IMOD,INAT,N", "58 1 x"},
                      Model58Case{"PlaneCountAtEnd", 1, "58 1\n", "IMOD,INAT,N", nullptr},
                      Model58Case{"PlaneParameters", 1, "58 1 2\n1. 2. x\n", "PARAMETRES", "1. 2. x"},
                      Model58Case{"PlaneParametersAtEnd", 1, "58 1 2\n1. 2.\n", "PARAMETRES", nullptr},
                      Model58Case{"SolidCount", 2, "58 x\n", "IMOD,N", "58 x"},
                      Model58Case{"SolidParameters", 2, "58 1\n1. x\n", "PARAMETRES", "1. x"},
                      Model58Case{"SolidParametersAtEnd", 2, "58 0\n1. 2. 3.\n", "PARAMETRES", nullptr}),
    [](const ::testing::TestParamInfo<Model58Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
