// Module DTLI on one row of DBQ4 elements (k = 1, capacity 1, so the
// diffusivity is 1) against known answers: a semi-infinite body whose face
// is raised to 100 (T = 100 erfc(x / 2 sqrt(t))), a slab cooling between two
// faces held at 0 (series solution), the steady start between faces at 0
// and 100; the rebuilds of the step matrices counted by the penalty
// coefficients printed; a face switched off by LIM against two runs chained
// through STK and INI, in memory and in blocks; a steady state under a
// constant source kept by the steps; the tables of a "TEST" run; NPAS1
// below 1 and step lengths not positive refused.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A DTLI module: MEXE, NPAS1 = steps + 1, T0 = 0 and the step lengths, then
// the option blocks.
std::string dtli(int mexe, const std::vector<double> &steps, const std::string &options) {
    std::ostringstream d;
    d << "DTLI\n" << mexe << '\n' << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

TEST(DtliRun, SemiInfiniteBodyFollowsTheErrorFunction) {
    const RectangleMesh m = strip(10.0, 100);
    const std::string data = "EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + "IMPR\n2 2\n" +
                             dtli(3, std::vector<double>(100, 0.01), stored(101, {25, 100})) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    // T = 100 erfc(x / (2 sqrt(t))).
    check_answers(study, m,
                  {{25, 0.5, 47.95}, {25, 1.0, 15.73}, {100, 0.5, 72.37}, {100, 1.0, 47.95}, {100, 2.0, 15.73}});
    // Steps not asked for are not stored.
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(stored_values(file, 24).empty());
    keep_on_failure(study);
}

TEST(DtliRun, SlabCoolsBetweenTwoFacesAtZero) {
    const RectangleMesh m = strip(1.0, 20);
    const std::string options = "INI\n0\n1\n100.\n" + stored(101, {25, 50, 100});
    const std::string data = "EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 0.0}}}) + "IMPR\n2 2\n" +
                             dtli(3, std::vector<double>(100, 0.002), options) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    check_answers(study, m,
                  {{25, 0.5, 77.23}, {50, 0.5, 47.45}, {100, 0.5, 17.69}, {25, 0.25, 55.32}, {50, 0.25, 33.56},
                   {100, 0.25, 12.51}});
    keep_on_failure(study);
}

// ------------------------------------------------------------ step matrices

const RectangleMesh kBar = strip(1.0, 10);

std::string bar_model() { return model(kBar, {{{face(kBar, 0.0), 0.0}, {face(kBar, 1.0), 100.0}}}); }

TEST(DtliRun, SteadyStartIsLinearBetweenTheFaces) {
    const Study study = run_voran("EXEC\n" + bar_model() + dtli(0, {}, "INI\n1\nSTK\nsteady.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto records = records_of(study.read("steady.stk"));
    ASSERT_EQ(records.size(), 1u);
    const std::vector<double> t = reals_of(records[0]);
    ASSERT_EQ(t.size(), kBar.nodes.size());
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], 100.0 * kBar.nodes[k].x, 1e-6 * 100.0) << k;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Initialisation in STEADY STATE regime"), std::string::npos);
    EXPECT_EQ(count(listing, "Penalty coefficient"), 1);
    keep_on_failure(study);
}

TEST(DtliRun, StepMatricesAreRebuiltOnlyWhenTheStepLengthChanges) {
    struct Case {
        const char *name;
        std::vector<double> steps;
        std::string options;
        int penalties;
    };
    const std::vector<Case> cases = {
        {"constant", std::vector<double>(6, 0.01), "", 1},
        {"steady start", std::vector<double>(6, 0.01), "INI\n1\n", 2},
        {"alternating", {0.01, 0.02, 0.01, 0.02, 0.01, 0.02}, "", 6},
        {"below the tolerance", {0.01, 0.01 * (1 + 1e-12), 0.01, 0.01}, "", 1},
    };
    for (const Case &c : cases) {
        const Study study = run_voran("EXEC\n" + bar_model() + dtli(0, c.steps, c.options) + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << c.name << study.screen;
        EXPECT_EQ(count(study.read("etude_calc.list"), "Penalty coefficient"), c.penalties) << c.name;
        keep_on_failure(study);
    }
}

// A source Q = 16 weighted by 0.5 in a bar whose faces are held at 0: the
// steady state T = 4 x (1 - x) is kept by every step, the load entering
// both ends of a step with the weights 1/6 and 1/3.
TEST(DtliRun, SteadyStateUnderAConstantSourceStaysSteady) {
    std::string cft = "CFT\n";
    for (int j = 0; j < 7; ++j) cft += "0.5 ";
    const Study study =
        run_voran("EXEC\n" + model(kBar, {{{face(kBar, 0.0), 0.0}, {face(kBar, 1.0), 0.0}}}) +
                  "CHAR\n1\nDVU\n1 1 16.\n" + dtli(0, std::vector<double>(6, 0.05), cft + "\nINI\n1\nSTK\nend.stk\n") +
                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = reals_of(records_of(study.read("end.stk")).at(0));
    ASSERT_EQ(t.size(), kBar.nodes.size());
    for (size_t k = 0; k < t.size(); ++k) {
        const double x = kBar.nodes[k].x;
        EXPECT_NEAR(t[k], 4.0 * x * (1.0 - x), 1e-6) << x;
    }
    keep_on_failure(study);
}

// ------------------------------------------------------------ LIM and STK

// Face x = 0 at 100 (set 1) and face x = 1 at 50 (set 2), from T = 0.  Run A
// switches set 2 off after time point 11 of 21; runs B1 and B2 (ten steps
// each, in the same data file as A) chain through the STK file of B1 read by
// INI M2 = 3, set 2 on during B1 and off during B2.  B2 starts from the
// file's values at every node (set 1 acts from its second time point on), as
// A goes on from its own state.
TEST(DtliRun, FaceSwitchedOffByLimMatchesTwoChainedRuns) {
    // Set 1 on from time point `first`, set 2 on up to time point `last`.
    const auto lim = [](int npas1, int first, int last) {
        std::string d = "LIM\n";
        for (int j = 1; j <= npas1; ++j) d += j >= first ? "1 " : "0 ";
        for (int j = 1; j <= npas1; ++j) d += "1. ";
        d += "\n";
        for (int j = 1; j <= npas1; ++j) d += j <= last ? "1 " : "0 ";
        for (int j = 1; j <= npas1; ++j) d += "1. ";
        return d + "\n";
    };
    const std::string data = "EXEC\n" + model(kBar, {{{face(kBar, 0.0), 100.0}}, {{face(kBar, 1.0), 50.0}}}) +
                             dtli(0, std::vector<double>(20, 0.01), lim(21, 1, 11) + "STK\na.stk\n") +
                             dtli(0, std::vector<double>(10, 0.01), lim(11, 1, 11) + "STK\nb.stk\n") +
                             dtli(0, std::vector<double>(10, 0.01), lim(11, 2, 0) + "INI\n0\n3\nb.stk\nSTK\nc.stk\n") +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> a = reals_of(records_of(study.read("a.stk")).at(0));
    const std::vector<double> b = reals_of(records_of(study.read("b.stk")).at(0));
    const std::vector<double> c = reals_of(records_of(study.read("c.stk")).at(0));
    ASSERT_EQ(a.size(), kBar.nodes.size());
    ASSERT_EQ(c.size(), a.size());
    const int right = node_at(kBar, 1.0);
    // At the junction the face is still held; once free it cools or warms.
    EXPECT_NEAR(b[size_t(right - 1)], 50.0, 1e-4);
    EXPECT_GT(std::fabs(a[size_t(right - 1)] - 50.0), 1.0);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], c[k], 1e-10) << k;
    EXPECT_NE(study.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    std::map<std::string, std::string> in_memory;
    for (const char *name : {"a.stk", "b.stk", "c.stk"}) in_memory[name] = study.read(name);
    keep_on_failure(study);

    // The same runs with the step matrices in blocks on their work files
    // (a pool of 40 words: blocks of about 20 terms of a profile of 53).
    const Study blocks = run_voran_with(data, {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    for (const char *name : {"a.stk", "b.stk", "c.stk"})
        EXPECT_EQ(blocks.read(name), in_memory[name]) << name;
    keep_on_failure(blocks);
}

// The state file that INI M2 = 3 reads (the STK file of an earlier run)
// with one of its reals made a NaN: refused naming the module and the file,
// as such a value in the data file is (status 1000), before any step.
TEST(DtliRun, StateFileHoldingANaNIsRefusedNamingIt) {
    const Study first = run_voran("EXEC\n" + bar_model() + dtli(0, {0.01, 0.01}, "STK\nstate.stk\n") + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    std::vector<std::string> records = records_of(first.read("state.stk"));
    ASSERT_GE(records.size(), 1u);
    ASSERT_GE(records[0].size(), 16u);
    records[0].replace(8, 8, be64(std::numeric_limits<double>::quiet_NaN()));
    std::string patched;
    for (const std::string &r : records) patched += framed(r);
    keep_on_failure(first);

    const Study s = run_voran_with("EXEC\n" + bar_model() + dtli(0, {0.01, 0.01}, "INI\n0\n3\ngiven.stk\n") + "STOP\n",
                                   {{"given.stk", patched}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1000\n");
    EXPECT_NE(s.screen.find(" **** Module DTLI: file given.stk holds a real that is not a finite number (an infinity "
                            "or a NaN) ****"),
              std::string::npos)
        << s.screen;
    keep_on_failure(s);
}

// ------------------------------------------------------------ data checks

TEST(DtliRun, TestRunPrintsTheTablesOfTheOptionBlocks) {
    const std::string options = "CFT\n1. 2. 3.\n" + std::string("LIM\n1 0 1 1. 4. 1.\n") + "SRE\n1 0 1\n0\n";
    const Study study = run_voran("TEST\n" + bar_model() + "CHAR\n1\nDVU\n1 1 16.\n" +
                                  dtli(1, {0.5, 0.25}, options) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("T0,DT(I),I=1,NPA :"), std::string::npos) << listing;
    EXPECT_NE(listing.find("2.50000E-01"), std::string::npos);
    EXPECT_NE(listing.find("3.00000E+00"), std::string::npos);
    // The time point where the condition set is off shows 1e33.
    EXPECT_NE(listing.find("1.00000E+33"), std::string::npos);
    EXPECT_FALSE(study.exists("etude_calc.rsv4") && !study.read("etude_calc.rsv4").empty());
    keep_on_failure(study);
}

// Fewer than one time point, and a step length that is not positive (the
// capacity term C / DT has no meaning), stop the run.
TEST(DtliRun, BadTimePointsAreRefused) {
    struct Case {
        const char *name;
        std::string module;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no time point", "DTLI\n0\n0\n0.\n", "NPAS1 ="},
        {"zero step", dtli(0, {0.1, 0.0}, ""), "DT = "},
        {"negative step", dtli(0, {-0.1}, ""), "DT = "},
    };
    for (const Case &c : cases) {
        const Study study = run_voran("EXEC\n" + bar_model() + c.module + "STOP\n");
        EXPECT_NE(study.exit_status, 0) << c.name;
        EXPECT_NE(study.read("etude_calc.list").find(c.message), std::string::npos) << c.name;
        EXPECT_NE(study.read("etude_calc.mesg").find("1001"), std::string::npos) << c.name;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
