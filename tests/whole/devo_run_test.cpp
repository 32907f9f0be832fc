// Module DEVO on a strip of DBQ4 cells, up to its options: the TEST run's
// title, header echo, tables of CFT and LIM (more instants than
// temperatures), heat law and storage report (skyline, or multifrontal
// when a later module holds a MUL line); two DEVO modules in one file; DEVO
// after a LINE solved by the multifrontal solver; the module keyword that
// ends the options; an EXEC run after LINE; the data refused.
#include "record_bytes.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A DEVO module: MEXE, NITER and TOL, NPAS1 = steps + 1, T0 = 0 and the
// step lengths, then the option lines.
std::string devo(int mexe, const std::string &tol, const std::vector<double> &steps, const std::string &options) {
    std::ostringstream d;
    d << "DEVO\n" << mexe << "\n5 " << tol << "\n" << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

// The adiabatic test from 20 (CM = 1, XK = 0): QMAX 35, TADIA 55.
const std::string kQab = "QAB\n4 0. 20. 20. 10. 40. 20.\n30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n";

// The text of the listing line that holds `label`.
std::string line_with(const std::string &listing, const std::string &label, size_t from = 0) {
    const size_t at = listing.find(label, from);
    if (at == std::string::npos) return "<none>";
    const size_t start = listing.rfind('\n', at) + 1;
    return listing.substr(start, listing.find('\n', at) - start);
}

class DevoRun : public ::testing::Test {
  protected:
    // A strip of one cell (4 temperatures), its face x = 0 held (one
    // condition set) and one load case.
    const RectangleMesh m = strip(1.0, 1);
    std::string model_with_load() const { return model(m, {{{face(m, 0.0), 10.0}}}) + "CHAR\n1\nDVU\n1 1 16.\n"; }
};

// Six instants for four temperatures: the CFT and LIM rows are longer than
// the nodal vectors; 1.0E33 where KCOND is 0.
TEST_F(DevoRun, TestRunPrintsHeaderTablesLawAndStorage) {
    const std::string options = "CFT\n1. 2. 3. 4. 5. 6.\nLIM\n1 1 0 1 1 1\n1. 2. 3. 4. 5. 6.\n" + kQab;
    const Study study =
        run_voran("TEST\n" + model_with_load() + "GEFI\n1 0\n" + devo(20, "0.", std::vector<double>(5, 1.0), options) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("ANALYSIS OF THE TEMPERATURE FIELD IN A HARDENING CONCRETE STRUCTURE"), std::string::npos);
    EXPECT_NE(line_with(listing, "NPAS1").find(" 6"), std::string::npos) << line_with(listing, "NPAS1");
    EXPECT_NE(line_with(listing, "Number of time steps").find(" 5"), std::string::npos);
    // Both tables, whatever MEXE says: the load function, then the
    // condition set's multipliers with 1.0E33 at the instant it is off.
    EXPECT_EQ(count(listing, "FUNCTION number"), 2);
    const size_t lim = listing.find("FUNCTION number", listing.find("FUNCTION number") + 1);
    const std::string table = listing.substr(lim, listing.find("Ratio of the final", lim) - lim);
    EXPECT_NE(table.find("1.00000E+33"), std::string::npos) << table;
    EXPECT_NE(table.find("6.00000E+00"), std::string::npos) << table;
    EXPECT_NE(line_with(listing, "Total heat released").find(" 35.00000"), std::string::npos);
    EXPECT_NE(line_with(listing, "Maximum adiabatic temperature").find(" 55.00000"), std::string::npos);
    EXPECT_NE(listing.find("SOLUTION METHOD : SKYLINE"), std::string::npos) << listing;
    // A TEST run writes neither the sequential results head nor a
    // transfer file.
    EXPECT_FALSE(study.exists("etude_calc.prtx"));
    EXPECT_EQ(study.read("etude_calc.resu").find("DEVO"), std::string::npos);
    keep_on_failure(study);
}

// A MUL line in a later module chooses the multifrontal solver for DEVO,
// with the IGND and IIO of the last such line.
TEST_F(DevoRun, LaterMulLineChoosesTheMultifrontalSolver) {
    const Study study = run_voran("TEST\n" + model(m, {}) + devo(0, "1.E-4", {1.0}, kQab + "PTX\n") +
                                  "LINE\n1\n0 0\nMUL\n3 1\nLINE\n1\n0 0\nMUL\n1 0\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const size_t devo_report = listing.find("SOLUTION METHOD");
    ASSERT_NE(devo_report, std::string::npos);
    EXPECT_NE(line_with(listing, "SOLUTION METHOD").find("MULTIFRONTAL"), std::string::npos);
    const std::string report = listing.substr(devo_report, listing.find("MEMORY MANAGEMENT", devo_report) - devo_report);
    // IGND 1, IIO 0 of the last line: METIS, the factors in memory.
    EXPECT_NE(report.find("with METIS reordering"), std::string::npos) << report;
    EXPECT_NE(report.find("FACTORISED MATRIX IN MEMORY"), std::string::npos) << report;
    EXPECT_FALSE(study.exists("etude_calc.prtx"));
    keep_on_failure(study);
}

// A data file may end without STOP, here on DEVO's MUL line with no
// record after it: the multifrontal solver with its defaults (METIS, the
// factors in memory), as VOVA takes it.
TEST_F(DevoRun, MulLineThatEndsTheDataFile) {
    const Study study = run_voran("TEST\n" + model(m, {}) + devo(0, "1.E-4", {1.0}, kQab + "MUL\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const size_t devo_report = listing.find("SOLUTION METHOD");
    ASSERT_NE(devo_report, std::string::npos) << listing;
    const std::string report = listing.substr(devo_report, listing.find("MEMORY MANAGEMENT", devo_report) - devo_report);
    EXPECT_NE(report.find("MULTIFRONTAL"), std::string::npos) << report;
    EXPECT_NE(report.find("with METIS reordering"), std::string::npos) << report;
    EXPECT_NE(report.find("FACTORISED MATRIX IN MEMORY"), std::string::npos) << report;
    keep_on_failure(study);
}

// Each DEVO module reads its own header, times and law; the second finds
// the condition set and the load case the first found, and reads its own
// functions for them.
TEST_F(DevoRun, TwoModulesReadTheirOwnData) {
    const std::string small_law = "ISO\n2\n0. 0.\n5. 10.\n20. 1. 0.\n";
    const Study study =
        run_voran("TEST\n" + model_with_load() + devo(1, "0.", {1.0, 2.0}, "CFT\n1. 1. 1.\n" + kQab) +
                  devo(1, "0.", {1.0, 1.0, 1.0, 1.0},
                       "CFT\n2. 2. 2. 2. 2.\nLIM\n1 1 0 1 1\n1. 1. 1. 1. 1.\n" + small_law) +
                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const size_t second = listing.rfind("ANALYSIS OF THE TEMPERATURE FIELD");
    ASSERT_NE(second, listing.find("ANALYSIS OF THE TEMPERATURE FIELD"));
    EXPECT_NE(line_with(listing, "NPAS1").find(" 3"), std::string::npos);
    EXPECT_NE(line_with(listing, "NPAS1", second).find(" 5"), std::string::npos);
    EXPECT_NE(line_with(listing, "Total heat released").find(" 35.00000"), std::string::npos);
    EXPECT_NE(line_with(listing, "Total heat released", second).find(" 10.00000"), std::string::npos);
    // The load case and the condition set of the model, with the second
    // module's functions: 2 on the load, the set off at the third instant.
    EXPECT_NE(line_with(listing, "FUNCTIONS of LOADING", second).find("=           1"), std::string::npos);
    EXPECT_NE(line_with(listing, "FUNCTIONS of BOUNDARY CONDITIONS", second).find("=           1"), std::string::npos);
    const std::string rest = listing.substr(second);
    EXPECT_EQ(count(rest, "FUNCTION number"), 2);
    EXPECT_NE(rest.find("2.00000E+00"), std::string::npos) << rest;
    EXPECT_NE(rest.find("1.00000E+33"), std::string::npos) << rest;
    keep_on_failure(study);
}

// After a LINE module that set up and used the multifrontal solver, DEVO
// sets up its own and computes.
TEST_F(DevoRun, RunsAfterLineSolvedByTheMultifrontalSolver) {
    const Study study = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 10.0}}}) + "GEFI\n1 0\n" + "LINE\n1\n0 0\nMUL\n1 0\n" +
                                  devo(0, "1.E-4", {1.0}, kQab) + "STOP\n");
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NE(study.read("etude_calc.list").find("Maximum adiabatic temperature"), std::string::npos);
    // An EXEC run writes the module head of the sequential results file.
    EXPECT_NE(study.read("etude_calc.resu").find("DEVO"), std::string::npos);
    keep_on_failure(study);
}

// A LIMI line after the options is a module, not option LIM.
TEST_F(DevoRun, ModuleKeywordEndsTheOptions) {
    const Study study = run_voran("TEST\n" + model(m, {}) + devo(0, "0.", {1.0}, kQab) + "LIMI\nSTOP\n");
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    // LIMI is reached and stops on its missing header records.
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1000\n");
    EXPECT_NE(study.screen.find("MODULE : LIMI"), std::string::npos) << study.screen;
    EXPECT_EQ(count(study.read("etude_calc.list"), "NBRFONCLIM"), 0);
    keep_on_failure(study);
}

// A record that cannot be read, or that the file no longer holds, stops
// through the read-error report naming DEVO and the record (status 1000).
TEST_F(DevoRun, UnreadableRecordsStopWithTheirLabel) {
    struct Case {
        const char *name;
        std::string module;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"MEXE", "DEVO\nx\n", "INDICATEUR MEXE"},
        {"NPAS1 missing", "DEVO\n0\n5 0.\n", "NPAS1"},
        {"times", devo(0, "0.", {1.0}, "").substr(0, 14) + "0. x\n", "T0,(VPAS(I),I=1,NPAS)"},
        {"CFT", devo(0, "0.", {1.0}, "CFT\n1. x\n"), "VFT(J,I),J=1,NPAS1 I=1,NCHAR"},
        {"LIM", devo(0, "0.", {1.0}, "LIM\n1 1 x\n"), "TABLEAUX KCOND ET VCOND"},
        {"SRE", devo(0, "0.", {1.0}, "SRE\n1 1\nx\n"), "ISRC"},
        {"INI", devo(0, "0.", {1.0}, "INI\n1\nx\n"), "VUM0"},
        {"QAB parameters", devo(0, "0.", {1.0}, "QAB\n1 0. 20. 20.\n"), "I"},
    };
    for (const Case &c : cases) {
        const Study study = run_voran("TEST\n" + model_with_load() + c.module);
        EXPECT_EQ(study.exit_status, 1) << c.name;
        EXPECT_NE(study.read("etude_calc.mesg").find("1000"), std::string::npos) << c.name;
        EXPECT_NE(study.screen.find("DEVO"), std::string::npos) << c.name;
        EXPECT_NE(study.screen.find(c.label), std::string::npos) << c.name << study.screen;
        keep_on_failure(study);
    }
}

TEST_F(DevoRun, DataThatCannotRunIsRefused) {
    struct Case {
        const char *name;
        std::string model;
        std::string module;
        std::string message;
    };
    // A model with a fifth node that no element holds (no temperature).
    std::vector<std::array<double, 3>> nodes = m.coordinates();
    nodes.push_back({5.0, 5.0, 0.0});
    const std::string loose = mesh_records(nodes, 2, m.elements(), {kConduction});
    const std::string plain = model(m, {});
    // One framed record of n reals.
    const auto real_record = [](int n) { return framed(reals8(std::vector<double>(size_t(n), 20.0))); };
    const std::vector<Case> cases = {
        {"NPAS1 below 1", plain, "DEVO\n0\n5 0.\n0\n", "NPAS1 = 0"},
        {"negative tolerance", plain, devo(0, "-1.", {1.0}, ""), "TOL = -1.00000E+00"},
        {"step length 0", plain, devo(0, "0.", {1.0, 0.0}, ""), "VPAS(I) = 0.00000E+00"},
        {"node without temperature", loose, devo(0, "0.", {1.0}, ""), "NODE = 5"},
        {"INA list longer than its table", plain, devo(0, "0.", {1.0}, "INA\n9 1\n"), "NG = 9"},
        {"INI groups past NDLT", plain, devo(0, "0.", {1.0}, "INI\n2\n5 1 1. 1 1. 1 1. 1 1. 1 1.\n"), "NG = 5"},
        {"INI form 5", plain, devo(0, "0.", {1.0}, "INI\n5\n"), "M3 = 5"},
        {"INI file of three values", plain, devo(0, "0.", {1.0}, "INI\n4\nshort.ini\n"), "NDLT = 3"},
        {"INI file without its heat", plain, devo(0, "0.", {1.0}, "INI\n3\nfour.ini\n"), "NDLT = 0"},
    };
    for (const Case &c : cases) {
        const Study study = run_voran_with("TEST\n" + c.model + c.module + "STOP\n",
                                           {{"short.ini", real_record(3)}, {"four.ini", real_record(4)}});
        EXPECT_EQ(study.exit_status, 1) << c.name;
        EXPECT_NE(study.read("etude_calc.mesg").find("1001"), std::string::npos) << c.name;
        EXPECT_NE(study.screen.find(c.message), std::string::npos) << c.name << study.screen;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
