// The option lines of module LIMI (lelimi): a table of option snippets with
// what each sets and the line left for the next reader; the nodal heads of
// option PLI in 2D and 3D, from a horizontal or an inclined water table or
// from a file of hydraulic heads; the lines that COM prints.
#include "modules/large_strain/limi.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace voran {
namespace {

struct Outputs {
    FArray<double> vtrav = FArray<double>(8), vchyd = FArray<double>(4);
    FArray<int32_t> jord = FArray<int32_t>(2), jdej = FArray<int32_t>(2);
    LimiOptions options;
};

// Four nodes of two groups; in 2D (x, z) = (0, 0), (2, 1), (-4, 2), (1, 3),
// in 3D the same x and elevation with y = 5.
class LimiOptionLines : public testing::ModuleRun {
  protected:
    Outputs o;
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        elem.ngrpe = 2;
        codl.nnt = 4;
        plane(2);
        o.vchyd.fill(7.0);
        o.options.icpu = -5;
        o.options.git = -5;
        limi.iord = 9;
        limi.icom = 0;
        esexe.mexe = 2;
    }
    void plane(int32_t ndim) {
        codl.ndim = ndim;
        const double x[] = {0.0, 2.0, -4.0, 1.0}, z[] = {0.0, 1.0, 2.0, 3.0};
        model::vcorg.allocate(4 * int64_t{ndim});
        for (int32_t n = 1; n <= 4; ++n) {
            model::vcorg(int64_t(n - 1) * ndim + 1) = x[n - 1];
            if (ndim == 3) model::vcorg(int64_t(n - 1) * ndim + 2) = 5.0;
            model::vcorg(int64_t(n) * ndim) = z[n - 1];
        }
    }
    void read(const std::string &text) {
        open_data(text);
        lelimi(model::vcorg.view(), o.vtrav.view(), o.vchyd.view(), o.jord.view(), o.jdej.view(), o.options);
    }
    std::string next_line() {
        std::string line;
        if (io_read_line(esexe.data_unit, line) != IO_OK) return "";
        return line;
    }
    std::string listing() {
        io_flush_all();
        return read_file("etude_calc.list");
    }
    void expect_heads(const std::vector<double> &want) {
        for (int32_t n = 1; n <= 4; ++n) EXPECT_NEAR(o.vchyd(n), want[std::size_t(n - 1)], 1e-12) << "node " << n;
    }
};

struct Snippet {
    const char *name;
    int32_t ndim;
    const char *text;
    const char *next;
    std::function<void(const Outputs &)> check;
};
void PrintTo(const Snippet &s, std::ostream *os) { *os << s.name; }

class LimiSnippets : public LimiOptionLines, public ::testing::WithParamInterface<Snippet> {};

TEST_P(LimiSnippets, SetWhatTheyRead) {
    const Snippet &s = GetParam();
    plane(s.ndim);
    read(s.text);
    EXPECT_EQ(next_line(), s.next);
    s.check(o);
}

void heads(const Outputs &o, const std::vector<double> &want) {
    for (int32_t n = 1; n <= 4; ++n) EXPECT_NEAR(o.vchyd(n), want[std::size_t(n - 1)], 1e-12) << "node " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Limi, LimiSnippets,
    ::testing::Values(
        Snippet{"NoOptionKeepsTheDefaults", 2, "IMPR\n", "IMPR",
                [](const Outputs &o) {
                    EXPECT_EQ(limi.iord, 0);
                    EXPECT_EQ(limi.icom, 0);
                    EXPECT_EQ(o.options.icpu, 1);
                    EXPECT_EQ(o.options.git, 0);
                    heads(o, {7, 7, 7, 7});
                }},
        // H0 = 2: 2 - z below, 0 at and above the level.
        Snippet{"HorizontalWaterTable2d", 2, "PLI\n2 1\n2. 9.81\nIMPR\n", "IMPR",
                [](const Outputs &o) {
                    heads(o, {2, 1, 0, 0});
                    EXPECT_EQ(limi.iord, 2);
                    EXPECT_EQ(o.options.gamw, 9.81);
                }},
        Snippet{"HorizontalWaterTable3d", 3, "PLI\n1 1\n2. 10.\nIMPR\n", "IMPR",
                [](const Outputs &o) {
                    heads(o, {2, 1, 0, 0});
                    EXPECT_EQ(limi.iord, 1);
                }},
        // HW = 1, 45 degrees: w = 1 + x in 2D, 1 - x in 3D; the water
        // height (w - z) cos^2(theta) = (w - z) / 2 where positive.
        Snippet{"InclinedWaterTableRisesAlongXIn2d", 2, "PLI\n1 2\n1. 45. 10.\nIMPR\n", "IMPR",
                [](const Outputs &o) { heads(o, {0.5, 1.0, 0.0, 0.0}); }},
        Snippet{"InclinedWaterTableFallsAlongXIn3d", 3, "PLI\n1 2\n1. 45. 10.\nIMPR\n", "IMPR",
                [](const Outputs &o) { heads(o, {0.5, 0.0, 1.5, 0.0}); }},
        // A level table stores the same water heights as M0 = 1.
        Snippet{"LevelTableGivesTheHeightOfWater", 2, "PLI\n1 2\n1.5 0. 10.\nIMPR\n", "IMPR",
                [](const Outputs &o) { heads(o, {1.5, 0.5, 0.0, 0.0}); }},
        Snippet{"LaterLineWinsAndANegativeHwGivesZero", 2, "PLI\n1 2\n1.5 0. 10.\nPLI\n2 2\n-1. 0. 10.\nGIT\n", "",
                [](const Outputs &o) {
                    heads(o, {0, 0, 0, 0});
                    EXPECT_EQ(limi.iord, 2);
                    EXPECT_EQ(o.options.git, 1);
                }},
        Snippet{"OtherM0ReadsNothingMore", 2, "PLI\n1 4\n2. 10.\n", "2. 10.",
                [](const Outputs &o) {
                    heads(o, {7, 7, 7, 7});
                    EXPECT_EQ(limi.iord, 0);
                }},
        Snippet{"PvvListsOverSeveralLines", 2, "PVV\n1\n2\n0 1\nCPU\n0\nCOMT\n", "COMT",
                [](const Outputs &o) {
                    EXPECT_EQ(o.jord(1), 1);
                    EXPECT_EQ(o.jord(2), 2);
                    EXPECT_EQ(o.jdej(1), 0);
                    EXPECT_EQ(o.jdej(2), 1);
                    EXPECT_EQ(o.options.icpu, 0);
                    EXPECT_EQ(limi.iord, 0);
                }},
        Snippet{"MulIsSkipped", 2, "MUL\n1 0\nLIMI\n", "LIMI",
                [](const Outputs &o) { EXPECT_EQ(o.options.icpu, 1); }}),
    [](const auto &info) { return std::string(info.param.name); });

// M0 = 3: the heads H of the file's first record, h = H - z where positive;
// the listing names the file.
TEST_F(LimiOptionLines, HeadsFromAFileOfHydraulicHeads) {
    std::string payload;
    for (const double h : {5.0, 5.0, 1.0, 5.0}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &h, 8);
        for (int b = 7; b >= 0; --b) payload += char((bits >> (8 * b)) & 255);
    }
    const std::string marker{0, 0, 0, char(payload.size())};
    write_file("heads.bin", marker + payload + marker);
    read("PLI\n3 3\nheads.bin\n9.81\nIMPR\n");
    EXPECT_EQ(next_line(), "IMPR");
    expect_heads({5, 4, 0, 2});
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(o.vtrav(n), n == 3 ? 1.0 : 5.0);
    EXPECT_EQ(limi.iord, 3);
    EXPECT_EQ(o.options.gamw, 9.81);
    EXPECT_NE(listing().find(std::string(32, ' ') + "CALCUL A PARTIR DES RESULTATS DE RARA heads.bin"),
              std::string::npos)
        << listing();
}

// COM prints ICOM and the tolerance; with ICOM 0 the tolerance shown is the
// last one shown, 0 at first.
TEST_F(LimiOptionLines, ComPrintsTheIndicatorAndItsTolerance) {
    read("COM\n0\n1.E-3\nCOM\n1\n2.5E-4\nCOM\n0\n9.\nIMPR\n");
    EXPECT_EQ(next_line(), "IMPR");
    EXPECT_EQ(limi.icom, 0);
    const std::string l = listing();
    const std::string indicator = "          Indic. d incompressibilite.......................:";
    const std::string tolerance = "          Tolerance de convergence sur l'incompressibilite :";
    const std::vector<std::string> want = {indicator + "       0", tolerance + " 0.0000E+00", indicator + "       1",
                                           tolerance + " 0.2500E-03", indicator + "       0",
                                           tolerance + " 0.2500E-03"};
    std::size_t at = 0;
    for (const std::string &line : want) {
        at = l.find(line + "\n", at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << l;
        ++at;
    }
}

} // namespace
} // namespace voran
