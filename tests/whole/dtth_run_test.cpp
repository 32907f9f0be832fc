// Module DTTH on strips of DBQ4 elements (k = 1, capacity 1) against known
// answers: a semi-infinite body whose face is raised to 100 by the change
// of its condition set's multiplier (T = 100 erfc(x / 2 sqrt(t))) or
// exchanges with an outside temperature of 100; the
// Newton iterations of a linear model; the matrix in blocks; two DTTH
// modules in one data file;
// the data refused.
#include "transient_strip.hpp"

#include <gtest/gtest.h>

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
    const std::string options = "INI\n1\n0.\n" + raised_at_first_step(101) + stored(101, {0, 25, 100});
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
                             dtth(3, std::vector<double>(100, 0.01), cft + stored(101, {25, 100})) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    check_answers(study, m,
                  {{25, 0.0, 57.24}, {25, 0.5, 22.90}, {25, 1.0, 6.33}, {100, 0.0, 74.46}, {100, 0.5, 50.66},
                   {100, 1.0, 31.53}},
                  1.0);
    keep_on_failure(study);
}

// Ten steps in one run, or five stored by STK and five more from INI 3:
// the same storage file (temperatures, hydration states, heat, indicator)
// to 1e-12.
TEST(DtthRun, RunChainedThroughTheStorageFileGoesOnAsOne) {
    const RectangleMesh m = strip(1.0, 10);
    // DTTH leaves no condition set: each module gets its own.
    const std::string face_at_100 = condition_set({{face(m, 0.0), 100.0}});
    const std::string data = "EXEC\n" + model(m, {}) + face_at_100 +
                             dtth(0, std::vector<double>(10, 0.01), raised_at_first_step(11) + "STK\nwhole.stk\n") +
                             face_at_100 +
                             dtth(0, std::vector<double>(5, 0.01), raised_at_first_step(6) + "STK\nfirst.stk\n") +
                             face_at_100 +
                             dtth(0, std::vector<double>(5, 0.01), "INI\n3\nfirst.stk\nSTK\nsecond.stk\n") +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto whole = records_of(study.read("whole.stk"));
    const auto chained = records_of(study.read("second.stk"));
    ASSERT_EQ(whole.size(), 4u);
    ASSERT_EQ(chained.size(), 4u);
    for (size_t r = 0; r < 4; ++r) {
        const std::vector<double> a = reals_of(whole[r]), b = reals_of(chained[r]);
        ASSERT_EQ(a.size(), b.size()) << r;
        for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-12 * 100.0) << r << ' ' << k;
    }
    EXPECT_EQ(reals_of(whole[0]).size(), m.nodes.size());
    // Without a heat law the hydration states keep their start, 0 here.
    for (double q : reals_of(whole[1])) EXPECT_EQ(q, 0.0);
    EXPECT_GT(reals_of(whole[0])[size_t(node_at(m, 0.5) - 1)], 1.0);
    keep_on_failure(study);
}

// INI 4 with A = B = 0: every temperature T0 and every hydration state
// 1 / T0, kept without a heat law (one step, stored).
TEST(DtthRun, UniformHydrationStartGivesOneOverT0) {
    const RectangleMesh m = strip(1.0, 4);
    const Study study =
        run_voran("EXEC\n" + model(m, {}) + dtth(0, {0.01}, "INI\n4\n20. 0. 0.\nSTK\nu.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto records = records_of(study.read("u.stk"));
    ASSERT_EQ(records.size(), 4u);
    for (double t : reals_of(records[0])) EXPECT_NEAR(t, 20.0, 1e-12);
    const std::vector<double> states = reals_of(records[1]);
    ASSERT_EQ(states.size(), 2u * 4u * 4u); // two values at each of the 4 points of 4 cells
    for (double q : states) EXPECT_DOUBLE_EQ(q, 1.0 / 20.0);
    keep_on_failure(study);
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

// The second module reads its own data (a uniform 50 kept by every step)
// and finds no condition set left by the first.
TEST(DtthRun, SecondModuleRunsWithItsOwnDataAndNoConditionSet) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string first = dtth(0, std::vector<double>(4, 0.01), "INI\n1\n0.\n" + raised_at_first_step(5));
    const std::string second = dtth(3, std::vector<double>(2, 0.05), "INI\n1\n50.\n");
    const Study study = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 100.0}}}) + "IMPR\n2 2\n" + first + second +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto values = printed_values(listing.substr(listing.rfind("NPAS1")), 2);
    ASSERT_EQ(values.size(), m.nodes.size());
    for (const auto &[node, value] : values) EXPECT_NEAR(value, 50.0, 1e-9) << node;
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
        {"sparse solver", dtth(0, {0.01}, "MUL\n1 0\n"), "ASSGLOCSC"},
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

} // namespace
} // namespace voran::whole
