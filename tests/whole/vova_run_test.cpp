// Module VOVA in TEST runs on a 2 x 2 MBQ4 plane-strain block of hydrating
// concrete: the options echoed and printed, the iteration modes, the thermal
// sources (a transfer file and a results file of a DEVO run), the solver
// choice, the stops on refused data, and its place among other modules.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

const std::string kConcrete = "105 1 47 0 2.4 30000. 0.2 30. 3. 33. 0.5 1. 100. 1.E-5 2.E-4 0.1 0.05\n";
const std::string kViscous = "105 1 0 57 2.4 30000. 0.2 50. 100. 4000. 1.E-5 2.E-4 0.15 0.05\n";
const std::string kElastic = "1 1 0. 30000. 0.2\n";

// The block, its bottom fixed, one group of the given record; with a load
// case on the top nodes when `load`.
std::string block(const std::string &group = kConcrete, bool load = false) {
    std::string s = "COOR\n0 0\n9 2\n0 0  0.5 0  1 0  0 0.5  0.5 0.5  1 0.5  0 1  0.5 1  1 1\n"
                    "ELEM\n0 0\n4 1\n1 5 9 13 17\n1 2 5 4  2 3 6 5  4 5 8 7  5 6 9 8\n"
                    "MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nconcrete\n" +
                    group + "COND\n1\nNUL\n1\n1 2 1\n1 3\n0\n";
    if (load) s += "CHAR\n1\nSOL\n0\n1\n7 8 9\n2\n-1.\n0\n";
    return s;
}

// A VOVA module of three instants and its option lines.
std::string vova(const std::string &options, int npas1 = 3) {
    return "VOVA\n0\n" + std::to_string(npas1) + "\n" + options;
}

Study test_run(const std::string &modules, const StudyFiles &files = {}, const std::string &group = kConcrete,
               bool load = false) {
    return run_voran_with("TEST\n" + block(group, load) + modules + "STOP\n", files);
}

std::string listing(const Study &s) { return s.read("etude_calc.list"); }

// The files of a DEVO run over four instants on a 2 x 2 DBQ4 square: its
// transfer file (option PTX) and its results file, read by VOVA as the
// thermal sources of options PTX and TXO.
struct ThermalFiles {
    std::string prtx, rsv4;
};
const ThermalFiles &thermal_files() {
    static const ThermalFiles files = [] {
        const RectangleMesh m(0.0, 1.0, 2, 0.0, 1.0, 2, false);
        const std::string qab = "QAB\n4 0. 20. 20. 10. 40. 20.\n30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n";
        const Study s =
            run_voran("EXEC\n" + model(m, {}) + "DEVO\n0\n50 1.E-6\n4\n0. 4. 4. 4.\n" + qab + "PTX\nSTOP\n");
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        return ThermalFiles{s.read("etude_calc.prtx"), s.read("etude_calc.rsv4")};
    }();
    return files;
}
StudyFiles thermal() { return {{"hot.prtx", thermal_files().prtx}, {"hot.rsv4", thermal_files().rsv4}}; }

TEST(VovaRun, OptionsAreEchoedAndPrinted) {
    const Study s = test_run(vova("CFT\n1. 2. 3.\nTIM\n0. 1. 1.\nSRE\n1 0 1\n0\nNIT\n2 20 0.01\nDHY\n1 2\n0. 0.\n"
                                  "1. 1.\nITG\n11\nDTO\nSTK\nrestart.stk\nSTU\ndispl.stu\nMUL\n1 0\nLIM\n1. 1. 1.\n"
                                  "INU\n2\nEFN\n"),
                             {}, kConcrete, true);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    for (const char *word : {"CFT", "TIM", "SRE", "NIT", "DHY", "ITG", "DTO", "STK", "STU", "MUL", "LIM", "INU", "EFN"})
        EXPECT_TRUE(has(s.screen, std::string("Reading keyword ") + word)) << word << s.screen;
    const std::string l = listing(s);
    EXPECT_TRUE(has(l, "Number of control FUNCTIONS of LOADING")) << l;
    EXPECT_TRUE(has(l, "TANGENT STIFFNESS METHOD")) << l;
    EXPECT_TRUE(has(l, "(NITER) =          20")) << l;
    EXPECT_TRUE(has(l, "0.01000")) << l;
    EXPECT_FALSE(has(s.screen, "ICOD1 remis")) << s.screen;
    keep_on_failure(s);
}

TEST(VovaRun, IterationModesAndTheirDefaults) {
    // Without NIT a model-105 group takes IMET 1, NITER 100 and TOL 0.001.
    const Study s = test_run(vova(""));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(has(listing(s), "(NITER) =         100")) << listing(s);
    EXPECT_TRUE(has(listing(s), "1.00000E-03")) << listing(s);
    EXPECT_TRUE(has(listing(s), "INITIAL STRESS METHOD")) << listing(s);
    keep_on_failure(s);
    // An elastic group without NIT: no iterations, nothing printed.
    const Study e = test_run(vova(""), {}, kElastic);
    ASSERT_EQ(e.exit_status, 0) << e.screen;
    EXPECT_FALSE(has(listing(e), "(NITER)")) << listing(e);
    keep_on_failure(e);
    // A bad ITG code is replaced by 1 with a warning.
    const Study i = test_run(vova("ITG\n5\n"));
    ASSERT_EQ(i.exit_status, 0) << i.screen;
    EXPECT_TRUE(has(i.screen, "mauvaise valeur de ICOD1 :\n  ---> ICOD1 remis a 1")) << i.screen;
    keep_on_failure(i);
}

TEST(VovaRun, ThermalSourcesPrintTheirStepCounts) {
    for (const char *option : {"PTX\n0\nhot.prtx\n", "TXO\n0\nhot.rsv4\n", "PTX\n1\nhot.prtx\n0 1 3 3\n"}) {
        const Study s = test_run(vova(option, 4), thermal());
        ASSERT_EQ(s.exit_status, 0) << option << s.screen;
        const std::string l = listing(s);
        for (const char *line : {"Number of time steps computed with DEVO", "Number of time steps stored by DEVO",
                                 "Number of time steps required by VOVA ........(NPAS1) ="})
            EXPECT_TRUE(has(l, line)) << option << line << l;
        keep_on_failure(s);
    }
}

// The stops on refused data: the status written and exit status 1.
TEST(VovaRun, RefusedDataStopWithTheirMessages) {
    struct Case {
        const char *what;
        std::string modules;
        std::string status;
        std::string group = kConcrete;
    };
    const std::vector<Case> cases = {
        {"NPAS1 0", vova("", 0), "1001"},
        {"steps of the file", vova("PTX\n0\nhot.prtx\n", 3), "418"},
        {"steps of the results file", vova("TXO\n0\nhot.rsv4\n", 5), "418"},
        {"KPAS beyond", vova("PTX\n1\nhot.prtx\n0 1 4 2\n", 4), "419"},
        {"KPAS negative", vova("TXO\n1\nhot.rsv4\n0 -1 2 3\n", 4), "1001"},
        {"KPAS going back", vova("PTX\n1\nhot.prtx\n0 3 1 2\n", 4), "1001"},
        {"both sources", vova("TXO\n0\nhot.rsv4\nPTX\n0\nhot.prtx\n", 4), "420"},
        {"viscosity with PTX only", vova("PTX\n0\nhot.prtx\n", 4), "421", kViscous},
        {"NYOU 21", vova("DHY\n1 21\n"), "805"},
        {"IYOU 3", vova("DHY\n3 1\n0. 0.\n"), "1001"},
        {"IYOU 2 without table", vova("DHY\n2 0\n"), "1001"},
        {"missing INI file", vova("INI\nnowhere.stk\n"), "404"},
        {"PTX head not five integers", vova("PTX\n0\nshort.prtx\n", 4), "312"},
        {"short INI file", vova("INI\nshort.stk\n"), "312"},
        {"short INU file", vova("INU\n3\nshort.stk\n"), "312"},
    };
    StudyFiles files = thermal();
    // One record of three 4-byte integers.
    const std::string record("\0\0\0\x0c\0\0\0\x01\0\0\0\x02\0\0\0\x03\0\0\0\x0c", 20);
    files.push_back({"short.prtx", record});
    files.push_back({"short.stk", record});
    for (const Case &c : cases) {
        const Study s = test_run(c.modules, files, c.group);
        EXPECT_EQ(s.exit_status, 1) << c.what << s.screen;
        EXPECT_TRUE(has(s.read("etude_calc.mesg"), c.status)) << c.what << s.read("etude_calc.mesg") << s.screen;
        keep_on_failure(s);
    }
    // NYOU 21 stops before any pair is read: the listing names no pair.
    const Study s = test_run(vova("DHY\n1 21\n"));
    EXPECT_TRUE(has(s.screen, "NYOU is limited to")) << s.screen;
    keep_on_failure(s);
}

TEST(VovaRun, EfnWithoutRecordsAndEfnIn3dEndTheOptions) {
    const Study s = test_run(vova("EFN\nNIT\n1 10 0.01\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(has(s.screen, "Reading keyword EFN")) << s.screen;
    EXPECT_TRUE(has(s.screen, "Reading keyword NIT")) << s.screen;
    keep_on_failure(s);
    const Study r = test_run(vova("EFN\n2 0.5 0.5\n0. 0. 0.  1. 0. 0.  2. 0. 0.\nSRE\n1 1 1\n0\n"));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(has(r.screen, "Reading keyword SRE")) << r.screen;
    keep_on_failure(r);
}

// LIM tables the prescribed displacements of the model's condition sets
// and prints their count and functions; a model without a non-zero
// prescribed value reads the record and prints nothing.  The raised model
// has two condition sets, the block alone one.
TEST(VovaRun, LimPrintsTheFunctionsOfThePrescribedDisplacements) {
    const std::string raised = "COND\n1\nIMP\n2\n3 7 8 9\n2\n0.001 0.001 0.001\n0\n";
    const Study s = run_voran("TEST\n" + block() + raised + vova("LIM\n1. 2. 3.  1. 2. 3.\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(has(listing(s), "Number of control FUNCTIONS of DISPLACEMENTS")) << listing(s);
    keep_on_failure(s);
    const Study plain = test_run(vova("LIM\n1. 2. 3.\nSRE\n1 1 1\n0\n"));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    EXPECT_FALSE(has(listing(plain), "Number of control FUNCTIONS of DISPLACEMENTS")) << listing(plain);
    EXPECT_TRUE(has(plain.screen, "Reading keyword SRE")) << plain.screen;
    keep_on_failure(plain);
}

TEST(VovaRun, SolverChoiceFollowsTheMulLines) {
    struct Case {
        const char *what;
        std::string modules;
        std::vector<std::string> lines;
    };
    const std::string mul = "SOLUTION METHOD : MULTIFRONTAL";
    // IGND 2 and IIO 1 of the last MUL line: no reordering, factors on files.
    const std::vector<std::string> last = {mul, "without METIS reordering", "BLOCK STORAGE"};
    const std::vector<Case> cases = {
        {"no MUL", vova(""), {"SOLUTION METHOD : SKYLINE"}},
        {"MUL in VOVA", vova("MUL\n1 0\nMUL\n2 1\n"), last},
        {"MUL only in a later module", vova("") + vova("MUL\n2 1\n"), last},
        {"MUL on the last line", vova("MUL\n"), {mul, "with METIS reordering", "FACTORISED MATRIX IN MEMORY"}},
    };
    for (const Case &c : cases) {
        // A data file may end without STOP: here on the MUL line.
        const bool last = c.modules.ends_with("MUL\n");
        const Study s = last ? run_voran("TEST\n" + block() + c.modules) : test_run(c.modules);
        EXPECT_EQ(s.exit_status, 0) << c.what << s.screen;
        const std::string l = listing(s);
        const std::size_t at = l.find("( V O V A )");
        ASSERT_NE(at, std::string::npos) << c.what;
        const std::string report = l.substr(at, l.find("MEMORY MANAGEMENT", at) - at);
        for (const std::string &line : c.lines) EXPECT_TRUE(has(report, line)) << c.what << ": " << line << report;
        keep_on_failure(s);
    }
}

TEST(VovaRun, TwoModulesReadTheirOwnDataAndLimiFollows) {
    const Study s = test_run(vova("NIT\n1 11 0.01\n") + vova("NIT\n1 22 0.01\n", 2));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = listing(s);
    const std::size_t first = l.find("(NITER) =          11");
    ASSERT_NE(first, std::string::npos) << l;
    EXPECT_NE(l.find("(NITER) =          22", first), std::string::npos) << l;
    keep_on_failure(s);
    const Study limi = test_run(vova("") + "LIMI\n");
    EXPECT_TRUE(has(limi.screen, "calling module LIMI")) << limi.screen;
    keep_on_failure(limi);
}

// The same thermal history read from DEVO's transfer file and from its
// results file gives the same state: both hold the 4-byte values of the
// results file.
TEST(VovaRun, TransferFileAndResultsFileGiveTheSameState) {
    const std::string elastic = "105 1 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n";
    std::vector<std::vector<double>> state[2];
    int k = 0;
    for (const char *source : {"PTX\n0\nhot.prtx\n", "TXO\n0\nhot.rsv4\n"}) {
        const Study s = run_voran_with("EXEC\n" + block(elastic) + vova(std::string(source) + "STK\nend.stk\n", 4) +
                                           "STOP\n",
                                       thermal());
        ASSERT_EQ(s.exit_status, 0) << source << s.screen;
        for (const std::string &r : records_of(s.read("end.stk"))) state[k].push_back(reals_of(r));
        ASSERT_EQ(state[k].size(), 4u) << source;
        keep_on_failure(s);
        ++k;
    }
    double largest = 0.0;
    for (size_t r : {0u, 1u, 2u})
        for (size_t i = 0; i < state[0][r].size(); ++i) {
            EXPECT_NEAR(state[1][r][i], state[0][r][i], 1e-12 * (1.0 + std::fabs(state[0][r][i]))) << r << " " << i;
            if (r == 1) largest = std::max(largest, std::fabs(state[0][r][i]));
        }
    EXPECT_GT(largest, 0.1) << "the history loads the block";
}

} // namespace
} // namespace voran::whole
