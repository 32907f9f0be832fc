// The option lines of CVCR: defaults, options in any order (the last one
// read wins, three characters compared), the line left for the next reader
// or the module loop, the screen echo, and the refusals of the temperature
// profile.
#include "modules/concrete/pavement/cvcr_options.hpp"

#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class CvcrOptions : public testing::ModelSandbox {
  protected:
    int32_t idteta = -7, isor = -7, ncteta = -7, icpu = -7;

    int read(const std::string &text) {
        data(text);
        envir.teta(1) = -7.0;
        return exit_status_of([&] { lecvcr(idteta, isor, ncteta, envir.cotez.view(), envir.teta.view(), icpu); });
    }
    std::string code() { return status_file().substr(0, 5); }
};

TEST_F(CvcrOptions, NoOptionKeepsTheDefaults) {
    ASSERT_EQ(read("LINE\n"), -1);
    EXPECT_EQ(idteta, 0);
    EXPECT_EQ(ncteta, 0);
    EXPECT_EQ(envir.teta(1), 0.0);
    EXPECT_EQ(isor, 0);
    EXPECT_EQ(icpu, 1);
    EXPECT_EQ(next_data_line(), "LINE");
    // The listing is a file: one blank line on the screen, no echo.
    EXPECT_EQ(screen(), "\n");
}

TEST_F(CvcrOptions, OptionsInAnyOrderTheLastOneWins) {
    ASSERT_EQ(read("CPU\n2\n"
                   "TETA profile\n1\n3\n0.5 20.\n0.2\n15. -1.0 10.\n"
                   "SOR\nMUL\n1 0\nCPU\n0\n"
                   "  pave.rig\npave.rgd\n"),
              -1);
    EXPECT_EQ(idteta, 1);
    ASSERT_EQ(ncteta, 3);
    const double depths[] = {0.5, 0.2, -1.0}, temperatures[] = {20.0, 15.0, 10.0};
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(envir.cotez(i), depths[i - 1]);
        EXPECT_EQ(envir.teta(i), temperatures[i - 1]);
    }
    EXPECT_EQ(isor, 1);
    EXPECT_EQ(icpu, 0);
    // The file-name line is left for the driver.
    EXPECT_EQ(next_data_line(), "  pave.rig");
    const std::string s = screen();
    EXPECT_EQ(s.substr(0, 1), "\n");
    for (const char *word : {"TET", "SOR", "MUL"})
        EXPECT_EQ(count_of(s, "          Passage dans le mot-cle " + std::string(word) + "\n"), 1) << word;
    EXPECT_EQ(count_of(s, "          Passage dans le mot-cle CPU\n"), 2);
}

TEST_F(CvcrOptions, OneTemperatureAndTheModuleKeywordEndsTheOptions) {
    // The listing on the screen: nothing is echoed.
    esexe.listing_unit = eclav.screen;
    ASSERT_EQ(read("TET\n0\n12.5\nSORT\nLINE\nSOR\n"), -1);
    EXPECT_EQ(idteta, 0);
    EXPECT_EQ(envir.teta(1), 12.5);
    EXPECT_EQ(isor, 1);
    EXPECT_EQ(next_data_line(), "LINE");
    EXPECT_EQ(screen(), "");
}

struct Refused {
    const char *name;
    const char *data;
    const char *code;
    const char *printed;
};

class CvcrOptionRefusal : public CvcrOptions, public ::testing::WithParamInterface<Refused> {};
void PrintTo(const Refused &r, std::ostream *os) { *os << r.name; }

TEST_P(CvcrOptionRefusal, StopsWhenRead) {
    EXPECT_EQ(read(GetParam().data), 1);
    EXPECT_EQ(code(), GetParam().code);
    EXPECT_NE(screen().find(GetParam().printed), std::string::npos) << screen();
    EXPECT_NE(listing().find(GetParam().printed), std::string::npos) << listing();
}

INSTANTIATE_TEST_SUITE_P(
    Cvcr, CvcrOptionRefusal,
    ::testing::Values(Refused{"ProfileOverTheSlots", "TET\n1\n101\n", " 1001", "TET NCTETA = 101"},
                      Refused{"ProfileOfOnePoint", "TET\n1\n1\n0. 20.\n", " 1001", "TET NCTETA = 1"},
                      Refused{"DepthsNotDecreasing", "TET\n1\n3\n0. 20. -1. 15. -1. 10.\n", " 1001",
                              "TET COTEZ(3) = -1.00000E+00"},
                      Refused{"IdtetaTwo", "TET\n2\n", " 9999", "Mauvaise valeur de IDTETA !"}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
