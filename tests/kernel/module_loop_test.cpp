#include "kernel/module_loop.hpp"

#include "kernel/config.hpp"
#include "kernel/drivers.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/support/sandbox.hpp"

namespace voran {
namespace {

using testing::exit_status_of;

class ModuleLoop : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        bdconf();
        litmat();
        iosvor();
        bdatac();
        lifit2("EN");
        etumo.set_study("etude");
        etumo.set_model("calc");
        esexe.listing_unit = eclav.screen;
    }
    // Runs the loop over a data file; the exit status of a stop, -1 when the
    // loop returns.
    int run(const std::string &data) {
        write_file("etude_calc.data", data);
        return exit_status_of([] { rpvora(); });
    }
};

TEST_F(ModuleLoop, PrescansNoteSparseSolversAndTheLaterSwellingModule) {
    struct Case {
        const char *data;
        int32_t multif, alkrgi;
    } cases[] = {
        {"TEST\nSTOP\nMULT\nRGIB\nALKA\n", 1, 1},
        {"TEST\nSTOP\nPARD\nALKA\nRGIB\n", 1, 2},
        {"TEST\nSTOP\n MUL\nALKAX\n", 0, 1},
        {"TEST\nSTOP\n", 0, 0},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(run(c.data), -1) << c.data << screen();
        EXPECT_EQ(multif.value, c.multif) << c.data;
        EXPECT_EQ(alkrgi.value, c.alkrgi) << c.data;
    }
}

// A module starts with no phased activation of the groups, a symmetric
// matrix and the skyline solver, whatever the module before it left there
// (an ACT option, a Newton MPNL, a MUL option).
TEST_F(ModuleLoop, EveryModuleStartsWithoutTheStateOfTheModuleBefore) {
    murta.words(1) = 1;
    asse.nsym = 1;
    types::isolv = 1;
    ASSERT_EQ(run("TEST\nCOMT\nx\n\nSTOP\n"), -1) << screen();
    EXPECT_EQ(murta.words(1), 0);
    EXPECT_EQ(asse.nsym, 0);
    EXPECT_EQ(types::isolv, 0);
}

TEST_F(ModuleLoop, RunWordIsTheFirstEightCharactersOfTheFirstRecord) {
    struct Case {
        const char *data;
        int status;
        int32_t typex;
    } cases[] = {
        {"\n  TEST\nSTOP\n", -1, 0},
        {"EXEC    other text\n", -1, 1},
        {"TEST other\nSTOP\n", 1, 0},
        {"test\nSTOP\n", 1, 0},
    };
    for (const auto &c : cases) {
        typex.value = -1;
        EXPECT_EQ(run(c.data), c.status) << c.data;
        if (c.status == -1) {
            EXPECT_EQ(typex.value, c.typex) << c.data;
        }
    }
}

TEST_F(ModuleLoop, KeywordsAreReadInColumnsOneToFour) {
    // Blank columns 1 to 4 skip the record whatever follows; a keyword one
    // column to the right is unknown.
    EXPECT_EQ(run("TEST\n\n    LINE\nSTOP\nLINE\n"), -1);
    EXPECT_EQ(screen().find("calling module LINE"), std::string::npos);
    EXPECT_NE(screen().find("calling module STOP"), std::string::npos);
    EXPECT_EQ(run("TEST\n LINE\n"), 1);
    EXPECT_NE(screen().find("calling module  LIN"), std::string::npos);
}

TEST(ModuleTable, EveryKeywordHasADriver) {
    const char *keywords[] = {
        "COOR", "ELEM", "COND", "FONC", "IMPR", "COMT", "DDBG", "FDBG", "GEFI", "ILIG", "OPTI", "CHAR",
        "EXPO", "LINE", "VEVU", "LINH", "AXIF", "DECO", "DUVU", "VISC", "TACT", "TCNL", "DTLI", "VIZU",
        "DTTH", "GELS", "VIZO", "CSLI", "VUDI", "DMGE", "MPLI", "MPNL", "MPVF", "NAPP", "RARA", "SURF",
        "DYNI", "LINC", "ZEZE", "MODE", "FLAM", "SUMO", "SSTR", "GDEF", "GTEP", "LIMI", "DEVO", "VOVA",
        "MCCB", "ALKA", "RGIB", "BFEU", "CVCR", "RODO", "MECR", "PROB", "EQUA", "PPOR", "LICO", "CSNS"};
    for (const char *k : keywords) EXPECT_NE(find_module_driver(k), nullptr) << k;
    for (const char *k : {"STOP", "CHAF", "line", " LIN", "XXXX"}) EXPECT_EQ(find_module_driver(k), nullptr) << k;
}

} // namespace
} // namespace voran
