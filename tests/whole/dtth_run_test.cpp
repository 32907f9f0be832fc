// Module DTTH on strips of DBQ4 elements (k = 1, capacity 1) against known
// answers: a semi-infinite body whose face is raised to 100 by the change
// of its condition set's multiplier (T = 100 erfc(x / 2 sqrt(t))) or
// exchanges with an outside temperature of 100; the
// Newton iterations of a linear model; the matrix in blocks or in the
// multifrontal solver; two DTTH modules in one data file; the stored sets
// and the sequential results file; the sulfate-reaction indicator at a
// steady temperature; temperatures imported from an earlier run; the data
// refused.
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A DTTH module: MEXE and TOL, NPAS1 = steps + 1, T0 = 0 and the step
// lengths, then the option blocks.
std::string dtth(int mexe, const std::vector<double> &steps, const std::string &options) {
    std::ostringstream d;
    d << "DTTH\n" << mexe << " 1.E-6\n" << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

// LIM for one condition set: active throughout, multiplier 0 at the first
// time point and 1 after it.
std::string raised_at_first_step(int npas1) {
    std::string d = "LIM\n";
    for (int j = 1; j <= npas1; ++j) d += "1 ";
    for (int j = 1; j <= npas1; ++j) d += j == 1 ? "0. " : "1. ";
    return d + "\n";
}

TEST(DtthRun, SemiInfiniteBodyFollowsTheErrorFunction) {
    const RectangleMesh m = strip(10.0, 100);
    const std::string options = "INI\n1\n0.\n" + raised_at_first_step(101);
    const std::string data = "EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + "IMPR\n2 2\n" +
                             dtth(3, std::vector<double>(100, 0.01), options) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    // Backward Euler steps of 0.01 lag the early answers by about 0.5.
    check_answers(study, m,
                  {{25, 0.0, 100.0}, {25, 0.5, 47.95}, {25, 1.0, 15.73}, {100, 0.5, 72.37}, {100, 1.0, 47.95},
                   {100, 2.0, 15.73}},
                  1.0);
    // The face starts from the initial state: the multiplier is 0 at T0.
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    const std::vector<float> initial = stored_values(file, 0);
    ASSERT_FALSE(initial.empty());
    EXPECT_EQ(initial[size_t(node_at(m, 0.0) - 1)], 0.0f);
    // A linear model is solved by the first iteration; the second finds a
    // zero increment and ends the step.
    EXPECT_EQ(count(study.screen, "Iteration Numero     2"), 100);
    EXPECT_EQ(count(study.screen, "Iteration Numero     3"), 0);
    keep_on_failure(study);
}

// The face x = 0 exchanges with an outside temperature of 100 given by
// CFT, h = 2 (an EB2 edge): T = 100 [erfc(X) - exp(h x + h^2 t) erfc(X +
// h sqrt(t))], X = x / 2 sqrt(t).  The load case CFT needs is not applied.
TEST(DtthRun, ExchangeFaceFollowsTheRobinAnswer) {
    const RectangleMesh m = strip(10.0, 100);
    std::vector<MeshElement> elements = m.elements();
    elements.push_back({face(m, 0.0), "EB2", 2});
    std::string cft = "CFT\n";
    for (int j = 1; j <= 101; ++j) cft += "100. ";
    cft += "\n1 2\n";
    const std::string data = "EXEC\n" + mesh_records(m.coordinates(), 2, elements, {kConduction, "1 1 2."}) +
                             "CHAR\n1\nDVU\n1 1 16.\nIMPR\n2 2\n" +
                             dtth(3, std::vector<double>(100, 0.01), cft) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    check_answers(study, m,
                  {{25, 0.0, 57.24}, {25, 0.5, 22.90}, {25, 1.0, 6.33}, {100, 0.0, 74.46}, {100, 0.5, 50.66},
                   {100, 1.0, 31.53}},
                  1.0);
    keep_on_failure(study);
}

// Ten steps in one run, or five stored by STK and five more from INI 3:
// the same storage file (temperatures, hydration states, heat, indicator,
// time above the indicator's threshold) to 1e-12, and the same indicator
// file, for both kinds of indicator.
TEST(DtthRun, RunChainedThroughTheStorageFileGoesOnAsOne) {
    const RectangleMesh m = strip(1.0, 10);
    // Each module gets its own condition set: the COND before it replaces
    // the set of the module before.
    const std::string face_at_100 = condition_set({{face(m, 0.0), 100.0}});
    // The indicator (E = 10, Ts = 0.5, K = 1, and n = 2 for kind 2, which
    // grows with the time spent above Ts) goes on from the storage file.
    for (const std::string kind : {"1\n10. 0.5 1.", "2\n10. 0.5 1. 2."}) {
        SCOPED_TRACE(kind);
        const auto indicator = [&](const std::string &file) { return "RSI\n" + kind + "\n" + file + "\n"; };
        const std::string data =
            "EXEC\n" + model(m, {}) + face_at_100 +
            dtth(0, std::vector<double>(10, 0.01),
                 raised_at_first_step(11) + "STK\nwhole.stk\n" + indicator("whole.rsi")) +
            face_at_100 +
            dtth(0, std::vector<double>(5, 0.01), raised_at_first_step(6) + "STK\nfirst.stk\n" + indicator("first.rsi")) +
            face_at_100 +
            dtth(0, std::vector<double>(5, 0.01), "INI\n3\nfirst.stk\nSTK\nsecond.stk\n" + indicator("second.rsi")) +
            "STOP\n";
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto whole = records_of(study.read("whole.stk"));
        const auto chained = records_of(study.read("second.stk"));
        ASSERT_EQ(whole.size(), 5u);
        ASSERT_EQ(chained.size(), 5u);
        for (size_t r = 0; r < 5; ++r) {
            const std::vector<double> a = reals_of(whole[r]), b = reals_of(chained[r]);
            ASSERT_EQ(a.size(), b.size()) << r;
            for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-12 * 100.0) << r << ' ' << k;
        }
        EXPECT_EQ(reals_of(whole[0]).size(), m.nodes.size());
        EXPECT_EQ(reals_of(whole[4]).size(), m.nodes.size());
        // Without a heat law the hydration states keep their start, 0 here.
        for (double q : reals_of(whole[1])) EXPECT_EQ(q, 0.0);
        EXPECT_GT(reals_of(whole[0])[size_t(node_at(m, 0.5) - 1)], 1.0);
        // Kind 2 counts the ten steps at the heated face (held at 100 from
        // the first step); kind 1 keeps no time.
        EXPECT_NEAR(reals_of(whole[4])[size_t(node_at(m, 0.0) - 1)], kind[0] == '2' ? 0.1 : 0.0, 1e-12);
        // The indicator files: one record, the storage file's fourth.
        const auto whole_rsi = records_of(study.read("whole.rsi")), chained_rsi = records_of(study.read("second.rsi"));
        ASSERT_EQ(whole_rsi.size(), 1u);
        ASSERT_EQ(chained_rsi.size(), 1u);
        EXPECT_EQ(whole_rsi[0], whole[3]);
        EXPECT_EQ(chained_rsi[0], chained[3]);
        EXPECT_GT(reals_of(whole_rsi[0])[size_t(node_at(m, 0.1) - 1)], 0.005);
        keep_on_failure(study);
    }
}

// INI 3 on a storage file that this model cannot take: cut after its first
// record, empty, of a strip of twenty cells, or a file of RODO's restart
// layout (records with a count): each refused with message 400 naming the
// file, the record and the count it lacks (exit 1).  A file of the first
// four records (no time above the threshold) is read.
TEST(DtthRun, StorageFileOfAnotherKindIsRefused) {
    const RectangleMesh m = strip(1.0, 10), longer = strip(2.0, 20);
    const std::string face_at_100 = condition_set({{face(m, 0.0), 100.0}});
    const Study first = run_voran("EXEC\n" + model(m, {}) + face_at_100 +
                                  dtth(0, {0.01}, raised_at_first_step(2) + "STK\nfirst.stk\n") + "STOP\n");
    const Study other = run_voran("EXEC\n" + model(longer, {}) +
                                  dtth(0, {0.01}, "INI\n1\n0.\nSTK\nfirst.stk\n") + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    ASSERT_EQ(other.exit_status, 0) << other.screen;
    const std::vector<std::string> records = records_of(first.read("first.stk"));
    ASSERT_EQ(records.size(), 5u);
    const std::string ndlt = std::to_string(m.nodes.size());
    std::string counted;
    for (const std::string &r : records) counted += framed(be32(uint32_t(r.size() / 8)) + r);
    struct BadFile {
        const char *name;
        std::string bytes;
        std::string why;
    };
    const BadFile bad[] = {
        {"CutAfterRecordOne", framed(records[0]), "the file ends before its record 2 (2*NPG*NELT = "},
        {"Empty", "", "the file ends before its record 1 (NDLT = " + ndlt + ")"},
        {"OfAnotherModel", other.read("first.stk"),
         "its record 1 holds " + std::to_string(longer.nodes.size()) + " values, this model has NDLT = " + ndlt},
        {"OfAnotherModule", counted, "its record 1 holds " + std::to_string(4 + 8 * m.nodes.size()) + " bytes"},
    };
    const std::string rest = "EXEC\n" + model(m, {}) + dtth(0, {0.01}, "INI\n3\nfirst.stk\n") + "STOP\n";
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran_with(rest, {{"first.stk", b.bytes}});
        expect_restart_refused(s, "first.stk", b.why);
        keep_on_failure(s);
    }
    std::string four;
    for (size_t r = 0; r < 4; ++r) four += framed(records[r]);
    const Study read = run_voran_with(rest, {{"first.stk", four}});
    EXPECT_EQ(read.exit_status, 0) << read.screen;
    for (const Study *s : {&first, &other, &read}) keep_on_failure(*s);
}

// INI 4 with A = B = 0: every temperature T0 and every hydration state
// 1 / T0, kept without a heat law (one step, stored).
TEST(DtthRun, UniformHydrationStartGivesOneOverT0) {
    const RectangleMesh m = strip(1.0, 4);
    const Study study =
        run_voran("EXEC\n" + model(m, {}) + dtth(0, {0.01}, "INI\n4\n20. 0. 0.\nSTK\nu.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto records = records_of(study.read("u.stk"));
    ASSERT_EQ(records.size(), 5u);
    for (double t : reals_of(records[0])) EXPECT_NEAR(t, 20.0, 1e-12);
    const std::vector<double> states = reals_of(records[1]);
    ASSERT_EQ(states.size(), 2u * 4u * 4u); // two values at each of the 4 points of 4 cells
    for (double q : states) EXPECT_DOUBLE_EQ(q, 1.0 / 20.0);
    keep_on_failure(study);
}

// Each kind of INI with its data on the next line or on the kind's own
// line (free format): the same uniform 20 stored by STK.
TEST(DtthRun, InitialStateDataOnTheKindLineOrTheNext) {
    const RectangleMesh m = strip(1.0, 4);
    std::string twenties;
    for (size_t i = 0; i < m.nodes.size(); ++i) twenties += " 20.";
    const std::pair<const char *, std::string> kinds[] = {
        {"0", twenties}, {"1", " 20."}, {"2", " 1 1 20."}, {"4", " 20. 0. 0."}};
    for (const auto &[kind, values] : kinds) {
        for (const bool one_line : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (one_line ? " on one line" : " on two lines"));
            const std::string ini = "INI\n" + std::string(kind) + (one_line ? "" : "\n") + values + "\n";
            const Study study =
                run_voran("EXEC\n" + model(m, {}) + dtth(0, {0.01}, ini + "STK\nu.stk\n") + "STOP\n");
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const auto records = records_of(study.read("u.stk"));
            ASSERT_EQ(records.size(), 5u);
            const std::vector<double> t = reals_of(records[0]);
            ASSERT_EQ(t.size(), m.nodes.size());
            for (double v : t) EXPECT_NEAR(v, 20.0, 1e-12);
            keep_on_failure(study);
        }
    }
}

// The matrix assembled in blocks on its work file (a pool of 40 words:
// blocks of about 20 terms) gives the results of the matrix in memory.
TEST(DtthRun, MatrixInBlocksGivesTheResultsInMemory) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string data = "EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) +
                             dtth(0, std::vector<double>(5, 0.01), raised_at_first_step(6)) + "STOP\n";
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const Study blocks = run_voran_with(data, {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(blocks.read("etude_calc.rsv4"), memory.read("etude_calc.rsv4"));
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

// The second module reads its own data and finds the condition set the
// first found: from a uniform 50, its own LIM raises the face x = 0 by its
// value 100 at the first step, to 150, which heats the strip from the face
// (0.1 from it about 132 after 0.1 by the error function).
TEST(DtthRun, SecondModuleRunsWithItsOwnDataOnTheModelsConditionSet) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string first = dtth(0, std::vector<double>(4, 0.01), "INI\n1\n0.\n" + raised_at_first_step(5));
    const std::string second = dtth(3, std::vector<double>(2, 0.05), "INI\n1\n50.\n" + raised_at_first_step(3));
    const Study study = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + "IMPR\n2 2\n" + first + second +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto values = printed_values(listing.substr(listing.rfind("NPAS1")), 2);
    ASSERT_EQ(values.size(), m.nodes.size());
    const std::vector<int> held = face(m, 0.0);
    for (const auto &[node, value] : values) {
        const double x = m.nodes[size_t(node - 1)].x;
        if (std::find(held.begin(), held.end(), node) != held.end()) {
            EXPECT_NEAR(value, 150.0, 1e-9) << node;
        } else {
            EXPECT_GT(value, 50.0) << node;
            EXPECT_LT(value, 150.0) << node;
        }
        if (std::fabs(x - 0.1) < 1e-12) {
            EXPECT_GT(value, 100.0) << node;
        }
    }
    keep_on_failure(study);
}

TEST(DtthRun, DataThatCannotRunIsRefused) {
    const RectangleMesh m = strip(1.0, 4);
    struct Case {
        const char *name;
        std::string module;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"NPAS1 below 1", "DTTH\n0 1.E-6\n0\n", "NPAS1"},
        {"step length not positive", dtth(0, {0.01, 0.0}, ""), "DT"},
        {"PPM name past 16 characters", dtth(0, {0.01}, "PPM\nmass_changes_file\n"), "mass_changes_file"},
        {"sulfate-reaction indicator of kind 3", dtth(0, {0.01}, "RSI\n3\n"), "NON PREVU : PRENDRE SOIT 1 SOIT 2"},
        {"STR divisor 0", dtth(0, {0.01}, "STR\n0.\n"), "STR"},
        {"INA group past 100", dtth(0, {0.01}, "INA\n1 101\n"), "101"},
        {"INA list longer than its table", dtth(0, {0.01}, "INA\n99 1\n"), "99"},
        {"CFT group past 50", "CHAR\n1\nDVU\n1 1 0.\n" + dtth(0, {0.01}, "CFT\n0. 0.\n1 51\n"), "51"},
        {"CFT record past 50 groups", "CHAR\n1\nDVU\n1 1 0.\n" + dtth(0, {0.01}, "CFT\n0. 0.\n51\n"), "51"},
    };
    for (const Case &c : cases) {
        const Study study = run_voran("EXEC\n" + model(m, {}) + c.module + "STOP\n");
        EXPECT_NE(study.exit_status, 0) << c.name;
        EXPECT_NE(study.screen.find(c.message), std::string::npos) << c.name << study.screen;
        keep_on_failure(study);
    }
}

// The 8-byte records of a sequential binary file as reals.
std::vector<std::vector<double>> real_records(const std::string &bytes) {
    std::vector<std::vector<double>> out;
    for (const std::string &r : records_of(bytes)) out.push_back(reals_of(r));
    return out;
}

// The multifrontal solver (in memory, or its factors on work files) gives
// the skyline run's state to 1e-12: the same Newton steps on the same
// matrix assembled in compressed columns.
TEST(DtthRun, MultifrontalSolverGivesTheSkylineState) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string options = raised_at_first_step(11) + "STK\nu.stk\n";
    const std::string data = "EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}});
    const Study skyline = run_voran(data + dtth(0, std::vector<double>(10, 0.01), options) + "STOP\n");
    ASSERT_EQ(skyline.exit_status, 0) << skyline.screen;
    for (const std::string solver : {"MUL\n1 0\n", "MUL\n3 1\n"}) {
        const Study sparse = run_voran(data + dtth(0, std::vector<double>(10, 0.01), options + solver) + "STOP\n");
        ASSERT_EQ(sparse.exit_status, 0) << sparse.screen;
        const auto a = real_records(skyline.read("u.stk")), b = real_records(sparse.read("u.stk"));
        ASSERT_EQ(a.size(), 5u);
        ASSERT_EQ(b.size(), 5u);
        for (size_t r = 0; r < 5; ++r) {
            ASSERT_EQ(a[r].size(), b[r].size());
            for (size_t k = 0; k < a[r].size(); ++k) EXPECT_NEAR(a[r][k], b[r][k], 1e-12 * 100.0) << r << ' ' << k;
        }
        EXPECT_GT(a[0][size_t(node_at(m, 0.1) - 1)], 1.0);
        EXPECT_EQ(count(sparse.screen, "Iteration Numero     3"), 0);
        EXPECT_EQ(count(sparse.read("etude_calc.list"), "SOLUTION METHOD : MULTIFRONTAL"), 1);
        keep_on_failure(sparse);
    }
    // A MUL line in a later module's data chooses the solver of both.
    const Study later = run_voran(data + dtth(0, std::vector<double>(10, 0.01), options) +
                                  dtth(0, {0.01}, "INI\n1\n5.\nMUL\n2 0\n") + "STOP\n");
    ASSERT_EQ(later.exit_status, 0) << later.screen;
    EXPECT_EQ(count(later.read("etude_calc.list"), "SOLUTION METHOD : MULTIFRONTAL"), 2);
    const auto a = real_records(skyline.read("u.stk")), b = real_records(later.read("u.stk"));
    ASSERT_EQ(b.size(), 5u);
    for (size_t k = 0; k < a[0].size(); ++k) EXPECT_NEAR(a[0][k], b[0][k], 1e-12 * 100.0) << k;
    keep_on_failure(later);
    keep_on_failure(skyline);
}

// The options end at the keyword of the next module: LIMI after DTTH is
// the module LIMI, not DTTH's option LIM.
TEST(DtthRun, NextModuleEndsTheOptions) {
    const RectangleMesh m = strip(1.0, 4);
    const Study study = run_voran("TEST\n" + model(m, {}) + dtth(0, std::vector<double>(4, 0.25), "CPU\n") +
                                      "LIMI\nSTOP\n",
                                  {"etude", "calc", "T"});
    EXPECT_EQ(count(study.screen, "calling module LIMI"), 1) << study.screen;
    keep_on_failure(study);
}

// A TEST run reads and prints the options, the multifrontal solver set up,
// and computes nothing.
TEST(DtthRun, TestRunReadsTheOptionsOnly) {
    const RectangleMesh m = strip(1.0, 4);
    const std::string options = "INI\n1\n60.\nRSI\n1\n10. 40. 2.\nrsi.bin\nCPU\nQUA\nSTR\n2.\nMUL\n2 0\n";
    const Study study = run_voran("TEST\n" + model(m, {}) + dtth(0, std::vector<double>(4, 0.25), options) + "STOP\n",
                                  {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(count(study.screen, "Iteration Numero"), 0);
    EXPECT_EQ(count(study.read("etude_calc.list"), "SOLUTION METHOD : MULTIFRONTAL"), 1);
    keep_on_failure(study);
}

// Kind 2 with n = 2 at a steady 60 (E = 10, Ts = 40, K = 2): after k steps
// of dt the time above Ts is k dt, so 4 steps give 2 K dt^2 exp(-1/2) (1 +
// 2 + 3 + 4).
TEST(DtthRun, IndicatorOfKindTwoAtASteadyTemperature) {
    const RectangleMesh m = strip(1.0, 4);
    const double dt = 0.25;
    const Study study = run_voran("EXEC\n" + model(m, {}) +
                                  dtth(0, std::vector<double>(4, dt), "INI\n1\n60.\nRSI\n2\n10. 40. 2. 2.\nrsi.bin\n") +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto indicator = real_records(study.read("rsi.bin"));
    ASSERT_EQ(indicator.size(), 1u);
    ASSERT_EQ(indicator[0].size(), m.nodes.size());
    for (double v : indicator[0]) EXPECT_NEAR(v, 2.0 * 2.0 * dt * dt * std::exp(-0.5) * 10.0, 1e-12);
    keep_on_failure(study);
}

// A uniform 60 (no face held, no exchange) keeps its value; the indicator
// of kind 1 (E = 10, Ts = 40, K = 2) grows by 2 exp(-10 / 20) dt a step.
// Stored time points 0, 2 and 4 of 4 steps are the result sets 0, 1 and 2;
// the sequential results file holds their 13 records each (ISRC = 1: all
// the element values).
TEST(DtthRun, IndicatorAndStoredSetsOfASteadyTemperature) {
    const RectangleMesh m = strip(1.0, 4);
    const double dt = 0.25, rate = 2.0 * std::exp(-0.5);
    const std::string options = "INI\n1\n60.\nRSI\n1\n10. 40. 2.\nrsi.bin\nSTK\nu.stk\n" +
                                std::string("SRE\n1 0 1 0 1\n1\n");
    const Study study = run_voran("EXEC\nGEFI\n1 0\n" + model(m, {}) + dtth(0, std::vector<double>(4, dt), options) +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const size_t nodes = m.nodes.size();
    // The indicator file: one record, the indicator of the last time point.
    const auto indicator = real_records(study.read("rsi.bin"));
    ASSERT_EQ(indicator.size(), 1u);
    ASSERT_EQ(indicator[0].size(), nodes);
    for (double v : indicator[0]) EXPECT_NEAR(v, 4.0 * rate * dt, 1e-12);
    const auto state = real_records(study.read("u.stk"));
    ASSERT_EQ(state.size(), 5u);
    EXPECT_EQ(state[3], indicator[0]);
    for (double t : state[0]) EXPECT_NEAR(t, 60.0, 1e-10);

    // Result sets numbered by their count, each with its time and the
    // indicator as the second nodal table.
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    std::vector<std::pair<int, float>> sets;
    for (const Rsv4Set &set : file.sets)
        if (set.type() == "TimeStep") sets.emplace_back(set.number(), set.head.v[0]);
    ASSERT_EQ(sets.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sets[size_t(k)].first, k);
        EXPECT_FLOAT_EQ(sets[size_t(k)].second, float(2 * k * dt));
    }
    // Each field under the title of what it holds.
    for (const Rsv4Set &set : file.sets) {
        if (set.type() != "TimeStep") continue;
        SCOPED_TRACE(set.number());
        const Rsv4Block *t = set.find("NodesByGroup", 1, "Temperature");
        const Rsv4Block *g = set.find("NodesByGroup", 1, "Sulfate reaction indicator");
        ASSERT_NE(t, nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(set.find("NodesByGroup", 1, "Hydration degree"), nullptr);
        ASSERT_GE(t->values.size(), nodes);
        ASSERT_GE(g->values.size(), nodes);
        for (size_t i = 0; i < nodes; ++i) {
            EXPECT_FLOAT_EQ(t->values[i], 60.0f);
            EXPECT_FLOAT_EQ(g->values[i], float(2 * set.number() * rate * dt));
        }
        EXPECT_NE(set.find("ElementsByGroup", 1, "2D Temperature gradients"), nullptr);
        EXPECT_NE(set.find("ElementsByGroup", 1, "2D Temperature velocities"), nullptr);
    }

    // The sequential file ends with the three stored points, 13 records
    // each: time, TEMP, D_AV_REAC, GRAD and VITS.
    const auto records = records_of(study.read("etude_calc.resu"));
    ASSERT_GE(records.size(), 39u);
    const auto word = [](const std::string &r, size_t i) {
        uint32_t x = 0;
        for (int k = 0; k < 4; ++k) x = (x << 8) | static_cast<unsigned char>(r[4 * i + size_t(k)]);
        return x;
    };
    const size_t nelt = m.cells.size();
    for (int k = 0; k < 3; ++k) {
        const size_t first = records.size() - 13 * size_t(3 - k);
        SCOPED_TRACE(k);
        EXPECT_EQ(std::bit_cast<float>(word(records[first], 0)), float(2 * k * dt));
        EXPECT_EQ(records[first + 1], header("TEMP"));
        EXPECT_EQ(records[first + 2], be32(uint32_t(nodes)));
        ASSERT_EQ(records[first + 3].size(), 4 * nodes);
        EXPECT_EQ(records[first + 4], header("D_AV_REAC"));
        EXPECT_EQ(records[first + 5], be32(uint32_t(nodes)));
        ASSERT_EQ(records[first + 6].size(), 4 * nodes);
        for (size_t i = 0; i < nodes; ++i) {
            EXPECT_FLOAT_EQ(std::bit_cast<float>(word(records[first + 3], i)), 60.0f);
            EXPECT_FLOAT_EQ(std::bit_cast<float>(word(records[first + 6], i)), float(2 * k * rate * dt));
        }
        // Two components at each of the 4 points of a cell, all 0 in a
        // uniform temperature.
        const size_t values = 8 * nelt;
        for (size_t r : {size_t(7), size_t(10)}) {
            EXPECT_EQ(records[first + r], header(r == 7 ? "GRAD" : "VITS"));
            EXPECT_EQ(records[first + r + 1], be32(uint32_t(values)));
            ASSERT_EQ(records[first + r + 2].size(), 4 * values);
            for (size_t i = 0; i < values; ++i) EXPECT_EQ(std::bit_cast<float>(word(records[first + r + 2], i)), 0.0f);
        }
    }
    keep_on_failure(study);
}

// THR on the results file of an earlier DTLI run of the same model with as
// many time points: the imported temperatures of every time point are the
// second nodal field (and, at the last one, the storage file's last
// record); the stored temperatures are divided by STR.  Another count of
// time points stops with message 418.
TEST(DtthRun, ImportedTemperaturesOfAnEarlierRun) {
    const RectangleMesh m = strip(1.0, 10);
    std::ostringstream earlier;
    earlier << "DTLI\n0\n5\n0. 0.01 0.01 0.01 0.01\n" << raised_at_first_step(5);
    const Study dtli = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + earlier.str() + "STOP\n");
    ASSERT_EQ(dtli.exit_status, 0) << dtli.screen;
    const std::string imported = dtli.read("etude_calc.rsv4");
    const Rsv4File source = read_rsv4(imported);
    ASSERT_TRUE(source.ok);

    const std::string options = "INI\n1\n20.\nTHR\n0\nearlier.rsv4\nSTR\n4.\nSTK\nu.stk\n";
    // The face held with its multiplier unchanged keeps the initial 20; its
    // degrees of freedom have no equation, and the imported temperatures
    // are stored node by node all the same.
    const Study study = run_voran_with("EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) +
                                           dtth(0, std::vector<double>(4, 0.01), options) +
                                           "STOP\n",
                                       {{"earlier.rsv4", imported}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    int checked = 0;
    for (const Rsv4Set &set : file.sets) {
        if (set.type() != "TimeStep") continue;
        const std::vector<float> expected = stored_values(source, set.number());
        ASSERT_GE(expected.size(), m.nodes.size());
        const Rsv4Block *g = set.find("NodesByGroup", 1, "Imported temperature");
        ASSERT_NE(g, nullptr) << set.number();
        EXPECT_EQ(set.find("NodesByGroup", 1, "Hydration degree"), nullptr);
        for (size_t i = 0; i < m.nodes.size(); ++i) EXPECT_EQ(g->values[i], expected[i]) << set.number();
        // F: the uniform 20 over STR.
        const Rsv4Block *f = set.find("NodesByGroup", 1);
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->values[0], 5.0f);
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    const auto state = real_records(study.read("u.stk"));
    ASSERT_EQ(state.size(), 5u);
    const std::vector<float> last = stored_values(source, 4);
    ASSERT_GE(last.size(), m.nodes.size());
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        EXPECT_NEAR(state[0][i], 5.0, 1e-12);
        EXPECT_EQ(state[3][i], double(last[i]));
    }
    EXPECT_GT(state[3][size_t(node_at(m, 0.1) - 1)], 1.0);
    keep_on_failure(study);

    const Study other = run_voran_with("EXEC\n" + model(m, {}) + dtth(0, std::vector<double>(3, 0.01), options) +
                                           "STOP\n",
                                       {{"earlier.rsv4", imported}});
    EXPECT_NE(other.exit_status, 0);
    EXPECT_NE(other.screen.find("VOVA : NPAS1 =    4"), std::string::npos) << other.screen;
    EXPECT_NE(other.screen.find("DEVO : NPAS2 =    5"), std::string::npos);
    EXPECT_NE(other.screen.find("The number of time steps must be equal"), std::string::npos);
    keep_on_failure(dtli);
    keep_on_failure(other);
}

// The moisture law (model 88) under THR: its nodal unknown, the water
// content (uniform 100, which no diffusion changes), is stored over the STR
// divisor under "Water content", whatever the earlier run's temperatures.
TEST(DtthRun, WaterContentsOfTheMoistureLawUnderTheirOwnTitle) {
    const RectangleMesh m = strip(1.0, 10);
    std::ostringstream earlier;
    earlier << "DTLI\n0\n5\n0. 0.01 0.01 0.01 0.01\n" << raised_at_first_step(5);
    const Study dtli = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + earlier.str() + "STOP\n");
    ASSERT_EQ(dtli.exit_status, 0) << dtli.screen;
    const std::string moisture = mesh_records(m.coordinates(), 2, m.elements(), {"88 1 1.E-3 0.05 4000. 20."});
    const std::string options = "INI\n1\n100.\nTHR\n0\nearlier.rsv4\nSTR\n2.\n";
    const Study study = run_voran_with("EXEC\n" + moisture + dtth(0, std::vector<double>(4, 0.01), options) + "STOP\n",
                                       {{"earlier.rsv4", dtli.read("etude_calc.rsv4")}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    int checked = 0;
    for (const Rsv4Set &set : file.sets) {
        if (set.type() != "TimeStep") continue;
        SCOPED_TRACE(set.number());
        const Rsv4Block *f = set.find("NodesByGroup", 1, "Water content");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(set.find("NodesByGroup", 1, "2D Displacements"), nullptr);
        ASSERT_GE(f->values.size(), m.nodes.size());
        for (size_t i = 0; i < m.nodes.size(); ++i) EXPECT_NEAR(f->values[i], 50.0f, 1e-4f);
        EXPECT_NE(set.find("NodesByGroup", 1, "Imported temperature"), nullptr);
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    keep_on_failure(dtli);
    keep_on_failure(study);
}

// CPU reports: the initial one, one for the assembly of each iteration of
// step 1, one for each step.  PPM: the file starts with two zeros and
// takes one line per step where the change 100 (M / M1 - 1) is defined;
// the conduction law adds no mass (M1 = 0), so it keeps its first line
// only, the listing saying why.
TEST(DtthRun, ProcessorTimesAndMassChangeLines) {
    const RectangleMesh m = strip(1.0, 4);
    const Study study = run_voran("EXEC\n" + model(m, {}) +
                                  dtth(0, std::vector<double>(3, 0.01), "CPU\nQUA\nPPM\nmass.txt\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(count(study.screen, "CPU time for initialisations"), 1);
    EXPECT_EQ(count(study.screen, "CPU time for step"), 3);
    EXPECT_EQ(count(study.screen, "CPU time for assembly and factorisation"), 2);
    const std::string lines = study.read("mass.txt");
    EXPECT_EQ(lines, "    0.000000E+00    0.000000E+00\n");
    EXPECT_NE(study.read("etude_calc.list").find("mass of the first step is 0"), std::string::npos);
    keep_on_failure(study);
}

// QAB of an adiabatic test from 20 (CM = 1, XK = 0, no losses): QEXO = 0,
// 20, 30, 35 and FQEXO = 2, 0.5, 1/6, 0.  An insulated block of capacity
// 1 then warms as the heat it releases, dT/dt = dQ/dt = the mean rate of
// the interval holding Q: 1.25 up to Q = 20 (t = 16), 1/3 up to 30 and
// 1/12 up to 35, where it stops at the law's adiabatic 55.
std::string adiabatic_law(const std::string &points) { return "QAB\n" + points + "\n0. 0. 1. 1. 0.\n"; }
const std::string kFourPoints = "4 0. 20. 20. 10. 40. 20. 30. 50. 20. 60. 55. 20.";

std::vector<double> temperatures(const Study &study) { return reals_of(records_of(study.read("u.stk"))[0]); }

TEST(DtthRun, AdiabaticBlockWarmsAsTheHeatLawReleases) {
    const RectangleMesh m = strip(1.0, 2);
    const std::string options = "INI\n1\n20.\n" + adiabatic_law(kFourPoints) + "STK\nu.stk\n";
    // Up to t = 8 the rate is 1.25, exactly: T = 20 + 1.25 t.
    const Study early = run_voran("EXEC\n" + model(m, {}) + dtth(0, std::vector<double>(8, 1.0), options) + "STOP\n");
    ASSERT_EQ(early.exit_status, 0) << early.screen;
    for (double t : temperatures(early)) EXPECT_NEAR(t, 30.0, 1e-9);
    const std::string listing = early.read("etude_calc.list");
    for (const auto &[label, value] : std::vector<std::pair<std::string, std::string>>{
             {"Ratio of the final to the largest heat rate", " 0.08333"},
             {"Total heat released", " 35.00000"},
             {"Maximum adiabatic temperature", " 55.00000"}}) {
        const size_t at = listing.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        EXPECT_NE(listing.substr(at, listing.find('\n', at) - at).find(value), std::string::npos) << label;
    }
    // Once all the heat is released the block rests at 55, within the last
    // step's release (1/12 per unit of time).
    const Study late = run_voran("EXEC\n" + model(m, {}) + dtth(0, std::vector<double>(120, 1.0), options) + "STOP\n");
    ASSERT_EQ(late.exit_status, 0) << late.screen;
    const std::vector<double> t = temperatures(late);
    ASSERT_EQ(t.size(), m.nodes.size());
    for (double v : t) {
        EXPECT_GE(v, 55.0 - 1e-9);
        EXPECT_LE(v, 55.0 + 1.0 / 12.0 + 1e-9);
        EXPECT_NEAR(v, t[0], 1e-9);
    }
    keep_on_failure(early);
    keep_on_failure(late);
}

// With Gmsh output on, every stored time point gets the module's second
// nodal field under the name the results file gives it, "Sulfate reaction
// indicator" (component RSI), beside the temperatures.
TEST(DtthRun, GmshOutputHoldsTheIndicatorFieldUnderItsName) {
    const RectangleMesh m = strip(1.0, 2);
    const Study study = run_voran("EXEC\nEXPO\n1\n" + model(m, {}) +
                                  dtth(0, {1.0, 1.0}, "INI\n1\n20.\n" + adiabatic_law(kFourPoints)) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string msh = study.read("etude_calc.msh");
    for (int set : {0, 1, 2}) EXPECT_EQ(count(msh, "\"(" + std::to_string(set) + ")_RSI\""), 1) << set;
    EXPECT_EQ(count(msh, "_DH\""), 0);
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.sets.empty());
    EXPECT_NE(f.sets[0].find("NodesByGroup", 1, "Sulfate reaction indicator"), nullptr);
    keep_on_failure(study);
}

// A law of three points after one of five: the second module takes
// nothing of the first law past its own last point (the mean rate of its
// last interval uses FQEXO(3) = 0), as when it runs alone.
TEST(DtthRun, SecondHeatLawTakesNothingOfTheFirst) {
    const RectangleMesh m = strip(1.0, 2);
    const std::string five = "5 0. 20. 20. 10. 40. 20. 30. 50. 20. 60. 55. 20. 100. 57. 20.";
    const std::string three = "3 0. 20. 20. 10. 40. 20. 30. 50. 20.";
    const auto module = [&](const std::string &points, const std::string &file) {
        return dtth(0, std::vector<double>(30, 1.0), "INI\n1\n20.\n" + adiabatic_law(points) + "STK\n" + file + "\n");
    };
    const Study both = run_voran("EXEC\n" + model(m, {}) + module(five, "first.stk") + module(three, "u.stk") + "STOP\n");
    ASSERT_EQ(both.exit_status, 0) << both.screen;
    const Study alone = run_voran("EXEC\n" + model(m, {}) + module(three, "u.stk") + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const std::vector<double> a = temperatures(both), b = temperatures(alone);
    ASSERT_EQ(a.size(), b.size());
    // Past Q = 20 the rate is (0.5 + 0) / 2: 40 + 14 x 0.25 at t = 30.
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-12) << k;
        EXPECT_NEAR(b[k], 43.5, 1e-9) << k;
    }
    keep_on_failure(both);
    keep_on_failure(alone);
}

// Without CFT an exchange edge has no outside temperature: refused by name
// of its group before the first step.
TEST(DtthRun, ExchangeGroupWithoutFunctionIsRefused) {
    const RectangleMesh m = strip(1.0, 4);
    std::vector<MeshElement> elements = m.elements();
    elements.push_back({face(m, 0.0), "EB2", 2});
    const Study study = run_voran("EXEC\n" + mesh_records(m.coordinates(), 2, elements, {kConduction, "1 1 2."}) +
                                  dtth(0, {0.01}, "") + "STOP\n");
    EXPECT_NE(study.exit_status, 0);
    EXPECT_NE(study.screen.find("exchange element group 2 has no outside temperature"), std::string::npos)
        << study.screen;
    keep_on_failure(study);
}

// With CFT the functions are the exchange groups' outside temperatures and
// the load cases are not applied: a load case whose function no exchange
// group takes is there for its load, and is refused by name before the
// first step rather than dropped.  The case of an exchange group's
// function is the carrier CFT needs, as above.
TEST(DtthRun, LoadUnderExchangeFunctionsIsRefused) {
    const RectangleMesh m = strip(1.0, 4);
    const Study study =
        run_voran("EXEC\n" + model(m, {}) + "CHAR\n1\nDVU\n1 1 16.\n" + dtth(0, {0.01}, "CFT\n1. 1.\n0\n") + "STOP\n");
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    EXPECT_NE(study.screen.find(" **** DTTH: with CFT the functions are the outside temperatures of the exchange "
                                "groups and load case 1 would not be applied ****"),
              std::string::npos)
        << study.screen;
    EXPECT_EQ(study.screen.find("Iteration Numero"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
