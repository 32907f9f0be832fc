// Whole runs of module CSLI: Terzaghi's one-dimensional consolidation of a
// soil column (CBQ8 and CTH20) against the series solution, two chained
// modules against one, the final-state files, and the data echo of a TEST
// run.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// The model, its conditions (set 1 the displacements held: laterally
// everywhere, wholly at the base; set 2 the top drained, head 0) and a
// pressure of 10 on top; then `module`.
std::string column_data(const Column &m, const std::string &module, const std::string &mode = "EXEC") {
    const int ndim = m.ndim;
    std::ostringstream d;
    d.precision(17);
    d << mode << "\n" << mesh_data(m);

    const auto base = m.base(), top = m.top();
    const auto above = m.where([](double z) { return z > 0.0; });
    d << "COND\n2\nNUL\n2\n" << list(above) << '\n' << mask(ndim, ndim - 1) << "\n2\n" << list(base) << '\n'
      << mask(ndim, ndim) << "\n0\n";
    d << "COND\n2\nIMP\n2\n" << list(top) << '\n' << ndim + 1 << '\n';
    for (size_t k = 0; k < top.size(); ++k) d << "0. ";
    d << "\n0\n";

    // Consistent forces of the pressure: 1/6, 4/6, 1/6 of the edge load
    // (2D); -1/12 at the corners and 1/3 at the mid-sides of the face (3D).
    const double total = -10.0 * (ndim == 2 ? 0.1 : 0.01);
    d << "CHAR\n1\nSOL\n0\n2\n" << list(top) << '\n' << ndim << '\n';
    for (int n : top) {
        const Point &p = m.nodes[size_t(n - 1)];
        const bool corner_x = std::fabs(p[0]) < 1e-12 || std::fabs(p[0] - 0.1) < 1e-12;
        if (ndim == 2) {
            d << total * (corner_x ? 1.0 / 6 : 4.0 / 6) << ' ';
        } else {
            const bool corner_y = std::fabs(p[1]) < 1e-12 || std::fabs(p[1] - 0.1) < 1e-12;
            d << total * (corner_x && corner_y ? -1.0 / 12 : 1.0 / 3) << ' ';
        }
    }
    d << "\n0\n" << module << "STOP\n";
    return d.str();
}

// A CSLI module: MEXE 0, vertical (0, 0, 0), the time list and options.
std::string csli(int npas1, const std::string &times, const std::string &options) {
    return "CSLI\n0\n0. 0. 0.\n" + std::to_string(npas1) + '\n' + times + '\n' + options;
}

const std::string kStk = "STK\nheads.stk\ndisp.stk\n";

struct FinalState {
    std::vector<double> heads, displacements;
};

FinalState final_state(const Study &s) {
    const auto h = records_of(s.read("heads.stk")), u = records_of(s.read("disp.stk"));
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(u.size(), 1u);
    if (h.size() != 1 || u.size() != 1) return {};
    return {reals_of(h[0]), reals_of(u[0])};
}

FinalState run_column(const Column &m, int npas1, const std::string &times, const std::string &options) {
    const Study s = run_voran(column_data(m, csli(npas1, times, options)));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    FinalState f = final_state(s);
    keep_on_failure(s);
    return f;
}

double base_head(const Column &m, const FinalState &f) {
    const auto base = m.base();
    double sum = 0.0;
    for (int n : base) sum += f.heads[size_t(n - 1)];
    return sum / double(base.size());
}

double settlement(const Column &m, const FinalState &f) {
    const auto top = m.top();
    double sum = 0.0;
    for (int n : top) sum -= f.displacements[size_t(n - 1) * size_t(m.ndim) + size_t(m.ndim - 1)];
    return sum / double(top.size());
}

// The state of the stored step `step` read back from the direct-access
// results file: the nodal blocks of the group, in node order.
FinalState stored_state(const Rsv4File &f, int step, int ndim) {
    FinalState out;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != step) continue;
        const Rsv4Block *h = set.find("NodesByGroup", 1, "Hydraulic Head");
        const Rsv4Block *u = set.find("NodesByGroup", 1, ndim == 2 ? "2D Displacements" : "3D Displacements");
        if (h == nullptr || u == nullptr) return out;
        const size_t nnt = size_t(h->count());
        out.heads.assign(h->values.begin(), h->values.begin() + std::ptrdiff_t(nnt));
        out.displacements.assign(u->values.begin(), u->values.begin() + std::ptrdiff_t(nnt * size_t(ndim)));
    }
    return out;
}

// Terzaghi: c_v = k E / gamma_w = 1 m2/s, so T_v = t; the final settlement
// is 10 / 1000 x 1 m; the base head starts at 10 / gamma_w = 1.
void expect_terzaghi(int ndim) {
    const Column m(ndim);
    const size_t nnt = m.nodes.size();

    const FinalState start = run_column(m, 1, "0.", "INC\n" + kStk);
    ASSERT_EQ(start.heads.size(), nnt);
    ASSERT_EQ(start.displacements.size(), size_t(ndim) * nnt);
    EXPECT_NEAR(base_head(m, start), 1.0, 0.005);

    // Steps 197 (t = 0.197) and 414 (t = 0.848) stored.
    const std::string options = "INC\nSRE\n197*0 1 216*0 1\n0\n" + kStk;
    const Study s = run_voran(column_data(m, csli(415, "0. 197*0.001 217*0.003", options)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const FinalState end = final_state(s);
    ASSERT_EQ(end.heads.size(), nnt);
    EXPECT_NEAR(settlement(m, end), 9.00e-3, 9.00e-5);
    EXPECT_NEAR(base_head(m, end), 0.157, 0.005);

    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 2u);
    // The last stored step is the final state, in 4-byte reals.
    const FinalState last = stored_state(f, 414, ndim);
    ASSERT_EQ(last.heads.size(), nnt);
    for (size_t k = 0; k < nnt; ++k) EXPECT_NEAR(last.heads[k], end.heads[k], 1e-6) << k;
    const FinalState half = stored_state(f, 197, ndim);
    ASSERT_EQ(half.displacements.size(), size_t(ndim) * nnt);
    EXPECT_NEAR(settlement(m, half), 5.00e-3, 5.00e-5);
    EXPECT_NEAR(base_head(m, half), 0.778, 0.005);

    // The undrained matrix and the two step lengths: three coefficients.
    EXPECT_EQ(count(s.read("etude_calc.list"), "Penalty coefficient"), 3);
    keep_on_failure(s);
}

TEST(CsliRun, TerzaghiColumnOfCbq8) { expect_terzaghi(2); }

TEST(CsliRun, TerzaghiColumnOfCth20) { expect_terzaghi(3); }

// The top set switched off from time index 101 within one module, and the
// same history as two modules chained through the final-state files.
TEST(CsliRun, SwitchedSetMatchesTwoChainedModules) {
    const Column m(2);
    const std::string ones = "200*1", off = "100*1 100*0", mult = "200*1.";
    const FinalState one = run_column(m, 200, "0. 199*0.001",
                                      "INC\nLIM\n" + ones + ' ' + mult + ' ' + off + ' ' + mult + '\n' + kStk);
    // First module: time indices 1 to 100 with the top drained.
    const std::string first = csli(100, "0. 99*0.001", "INC\n" + kStk);
    // Second module: from the stored state, the top set off, 100 steps.
    const std::string second =
        csli(101, "0.099 100*0.001", "INH\n3\nheads.stk\nINU\n1\ndisp.stk\nLIM\n101*1 101*1. 1 100*0 101*1.\n" +
                                         std::string("STK\nheads2.stk\ndisp2.stk\n"));
    const Study s = run_voran(column_data(m, first + second));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto h = records_of(s.read("heads2.stk")), u = records_of(s.read("disp2.stk"));
    ASSERT_EQ(h.size(), 1u);
    ASSERT_EQ(u.size(), 1u);
    const std::vector<double> heads = reals_of(h[0]), disp = reals_of(u[0]);
    ASSERT_EQ(heads.size(), one.heads.size());
    ASSERT_EQ(disp.size(), one.displacements.size());
    double hmax = 0.0, umax = 0.0;
    for (double v : one.heads) hmax = std::max(hmax, std::fabs(v));
    for (double v : one.displacements) umax = std::max(umax, std::fabs(v));
    ASSERT_GT(hmax, 0.1);
    ASSERT_GT(umax, 1e-3);
    for (size_t k = 0; k < heads.size(); ++k) EXPECT_NEAR(heads[k], one.heads[k], 1e-10 * hmax) << k;
    for (size_t k = 0; k < disp.size(); ++k) EXPECT_NEAR(disp[k], one.displacements[k], 1e-10 * umax) << k;
    // With the set off the top head rises from 0.
    EXPECT_GT(heads[size_t(m.top().front() - 1)], 1e-3);
    keep_on_failure(s);
}

// The same switched history with the matrix in blocks on the work file:
// the same factors, bit for bit.
TEST(CsliRun, BlockedSkylineGivesTheInMemoryState) {
    const Column m(2);
    const std::string data = column_data(
        m, csli(40, "0. 39*0.001", "INC\nLIM\n40*1 40*1. 20*1 20*0 40*1.\n" + kStk));
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    EXPECT_TRUE(has(memory.read("etude_calc.list"), "ONE MATRIX IN MEMORY"));
    const Study blocks = run_voran_with(data, {{"DEDIVA", "1500 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_TRUE(has(blocks.read("etude_calc.list"), "BLOCK STORAGE")) << blocks.read("etude_calc.list");
    for (const char *name : {"heads.stk", "disp.stk"}) EXPECT_EQ(blocks.read(name), memory.read(name)) << name;
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

// Initial values without a step: the values of INH and INU, then the
// prescribed values of time index 1 over them (the top head 0, the lateral
// displacements 0, the base fixed).
TEST(CsliRun, InitialValuesOfInhAndInu) {
    const Column m(2);
    const int nnt = int(m.nodes.size());
    std::string per_node, per_dof;
    for (int n = 1; n <= nnt; ++n) per_node += std::to_string(0.5 * n) + ' ';
    for (int k = 1; k <= 2 * nnt; ++k) per_dof += std::to_string(1e-3 * k) + ' ';
    struct Case {
        std::string what, options;
        std::function<double(int)> head;
        std::function<double(int, int)> displacement;
    };
    const auto zero = [](int, int) { return 0.0; };
    const Case cases[] = {
        {"INH 0", "INH\n0\n" + per_node + '\n', [](int n) { return 0.5 * n; }, zero},
        {"INH 1", "INH\n1\n5.\n", [](int) { return 5.0; }, zero},
        {"INH 2", "INH\n2\n1 1 7.\n", [](int) { return 7.0; }, zero},
        {"INH 4, then INH 1", "INH\n4\nINH\n1\n2.\n", [](int) { return 2.0; }, zero},
        {"INU 0", "INU\n0\n" + per_dof + '\n', [](int) { return 0.0; },
         [&](int n, int d) { return d == 1 || m.height(n) == 0.0 ? 0.0 : 1e-3 * (2 * (n - 1) + d); }},
        {"INU -1", "INU\n-1\n", [](int) { return 0.0; }, zero},
    };
    const auto top = m.top();
    for (const Case &c : cases) {
        const FinalState f = run_column(m, 1, "0.", c.options + kStk);
        ASSERT_EQ(f.heads.size(), size_t(nnt)) << c.what;
        ASSERT_EQ(f.displacements.size(), size_t(2 * nnt)) << c.what;
        for (int n = 1; n <= nnt; ++n) {
            const bool drained = std::find(top.begin(), top.end(), n) != top.end();
            EXPECT_NEAR(f.heads[size_t(n - 1)], drained ? 0.0 : c.head(n), 1e-12) << c.what << " node " << n;
            for (int d = 1; d <= 2; ++d)
                EXPECT_NEAR(f.displacements[size_t(2 * (n - 1) + d - 1)], c.displacement(n, d), 1e-12)
                    << c.what << " node " << n << " component " << d;
        }
    }
}

TEST(CsliRun, FinalStateFilesHoldOneRecordOfTheModelSize) {
    const Column m(2);
    const Study s = run_voran(column_data(m, csli(3, "0. 2*0.01", kStk)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    for (const auto &[name, n] : {std::pair{"heads.stk", m.nodes.size()}, {"disp.stk", 2 * m.nodes.size()}}) {
        const std::string bytes = s.read(name);
        // One framed record of n 8-byte reals.
        EXPECT_EQ(bytes.size(), 8 + 8 * n) << name;
        const auto r = records_of(bytes);
        ASSERT_EQ(r.size(), 1u) << name;
        EXPECT_EQ(reals_of(r[0]).size(), n) << name;
    }
    keep_on_failure(s);
}

TEST(CsliRun, TestRunEchoesTheTimeListAndTheFunctionTables) {
    const Column m(2);
    const Study s = run_voran(column_data(m, csli(3, "0. 0.5 0.5", "CFT\n1. 2. 3.\nLIM\n1 1 1 1. 1. 1. 1 0 1 2. 2. 2.\n"),
                                          "TEST"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    for (const char *text : {"T0,DT(I),I=1,NPAS :", "Number of control FUNCTIONS of LOADING",
                             "Number of control FUNCTIONS of BOUNDARY CONDITIONS", "FUNCTION", "1.00000E+33",
                             "Number of time steps"})
        EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    EXPECT_EQ(printed_count(l, "Number of control FUNCTIONS of BOUNDARY CONDITIONS"), 2);
    keep_on_failure(s);
}

TEST(CsliRun, OneTimeValueWritesTheSteadyStateOnly) {
    const Column m(2);
    const Study s = run_voran(column_data(m, csli(1, "0.", "")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "CSLI SteadyState");
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].type(), "TimeStep");
    EXPECT_EQ(f.sets[0].number(), 0);
    keep_on_failure(s);
}

TEST(CsliRun, AFollowingLimiIsAModuleNotTheOptionLim) {
    const Column m(2);
    const Study s = run_voran(column_data(m, csli(2, "0. 0.1", "LIMI\n")));
    // LIMI is reached and stops on its missing header records.
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.screen, "MODULE : LIMI")) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1000\n");
    keep_on_failure(s);
}

struct Refusal {
    const char *what, *csli_data;
};

TEST(CsliRun, RefusesValuesThatWouldDivideByZeroOrCorruptTheResults) {
    const Column m(2);
    const Refusal cases[] = {
        {"NPAS1 0", "CSLI\n0\n0. 0. 0.\n0\n"},
        {"DT 0", "CSLI\n0\n0. 0. 0.\n3\n0. 0.1 0.\n"},
        {"DT < 0", "CSLI\n0\n0. 0. 0.\n2\n0. -0.1\n"},
        {"ISRC < 0", "CSLI\n0\n0. 0. 0.\n2\n0. 0.1\nSRE\n1 1\n-1\n"},
    };
    const auto expect_refused = [](const std::string &data, const std::string &what) {
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 1) << what;
        EXPECT_TRUE(has(s.read("etude_calc.mesg"), "1001")) << what;
        keep_on_failure(s);
    };
    for (const Refusal &c : cases) expect_refused(column_data(m, c.csli_data), c.what);
    // No permeability: the head scale sqrt(cock(1) / cock(2)) is undefined.
    std::string data = column_data(m, csli(2, "0. 0.1", ""));
    const size_t at = data.find("1.E-2 1.E-2 0.");
    ASSERT_NE(at, std::string::npos);
    data.replace(at, 14, "0. 0. 0.");
    expect_refused(data, "k = 0");
}

} // namespace
} // namespace voran::whole
