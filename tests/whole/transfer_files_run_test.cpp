// Whole runs with the transfer files: DEVO's option PTX writes the stored
// instants with their hydration degrees; VIZU's PTX and HRL write its stored
// time points without them; VIZU's TXH takes as load the hydration rate of
// a DEVO file (an insulated block, where it has a closed form); TXH data
// refused; a transfer file to write that is the file of TXH is refused
// before the first step.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

int32_t int_of(const std::string &record, size_t i = 0) {
    uint32_t u = 0;
    for (size_t k = 0; k < 4; ++k) u = u << 8 | static_cast<unsigned char>(record[4 * i + k]);
    return static_cast<int32_t>(u);
}

// A square of 2 x 2 DBQ4 cells, 9 nodes.
RectangleMesh square() { return RectangleMesh(0.0, 1.0, 2, 0.0, 1.0, 2, false); }

// The adiabatic test from 20 (CM = 1), QMAX 35.
const std::string kQab = "QAB\n4 0. 20. 20. 10. 40. 20.\n30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n";

// DEVO over three steps of 4 from 20 with the heat law, insulated.
std::string devo(const std::string &options) {
    return "DEVO\n0\n50 1.E-6\n4\n0. 4. 4. 4.\nINI\n1\n20.\n" + kQab + options;
}

// A VIZU module of method P over the steps given, then the options.
std::string vizu(const std::vector<double> &steps, const std::string &options) {
    std::ostringstream d;
    d << "VIZU\n0\nP\n5 1.E-9\n0\n" << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

// The nodal values of a dataset of set `number` (one group, node order).
std::vector<float> dataset(const Rsv4File &f, int number, const std::string &title) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == number) {
            const Rsv4Block *b = s.find("NodesByGroup", 1, title);
            if (b != nullptr) return b->values;
        }
    return {};
}

// The step records of a transfer file of nnt nodes and nel 4-node elements:
// per step the time, the values and (when `hydration`) record 10.
struct TransferSteps {
    std::vector<int32_t> head;
    double eps = 0.0;
    std::vector<double> times;
    std::vector<std::vector<double>> values, degrees;
};

TransferSteps read_transfer(const std::string &bytes, bool hydration) {
    const std::vector<std::string> r = records_of(bytes);
    TransferSteps t;
    if (r.size() < 3) return t;
    for (size_t i = 0; i < 5; ++i) t.head.push_back(int_of(r[0], i));
    t.eps = reals_of(r[1]).at(0);
    size_t at = 2;
    const int32_t nel = int_of(r[at++]);
    for (int32_t e = 0; e < nel; ++e) at += 1 + size_t(int_of(r[at]));
    for (int32_t k = 0; k < t.head[3] && at < r.size(); ++k) {
        EXPECT_EQ(int_of(r[at]), k);
        t.times.push_back(reals_of(r[at + 1]).at(0));
        EXPECT_EQ(int_of(r[at + 2]), t.head[0]);
        t.values.push_back(reals_of(r[at + 3]));
        at += 4;
        if (hydration) t.degrees.push_back(reals_of(r[at++]));
    }
    EXPECT_EQ(at, r.size()) << "records after the last step";
    return t;
}

TEST(TransferFileRuns, DevoWritesItsInstantsWithTheHydrationDegrees) {
    const RectangleMesh m = square();
    const Study s = run_voran("EXEC\n" + model(m, {}) + devo("PTX\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const TransferSteps t = read_transfer(s.read("etude_calc.prtx"), true);
    EXPECT_EQ(t.head, (std::vector<int32_t>{9, 3, 4, 4, 3}));
    EXPECT_DOUBLE_EQ(t.eps, 1e-8);
    ASSERT_EQ(t.values.size(), 4u);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.times[size_t(k)], 4.0 * k);
        const std::vector<float> temperature = dataset(f, k, "Temperature");
        const std::vector<float> degree = dataset(f, k, "Hydration degree");
        ASSERT_GE(temperature.size(), 9u) << k;
        ASSERT_GE(degree.size(), 9u) << k;
        for (size_t n = 0; n < 9; ++n) {
            EXPECT_EQ(t.values[size_t(k)][n], double(temperature[n])) << k << " node " << n + 1;
            EXPECT_EQ(t.degrees[size_t(k)][n], double(degree[n])) << k << " node " << n + 1;
        }
    }
    // The adiabatic curve: 28 at t = 4, degree (T - 20) / 35.
    EXPECT_NEAR(t.values[1][4], 28.0, 1e-4);
    EXPECT_NEAR(t.degrees[1][4], 8.0 / 35.0, 1e-6);
    keep_on_failure(s);
}

// The initial state left out of the results file (KSRE(1) = 0): the
// stored instants, whose sets are numbered from 1, make the transfer file,
// numbered from 0, with the values of the sets.
TEST(TransferFileRuns, DevoWithoutItsInitialStateWritesTheStoredInstants) {
    const RectangleMesh m = square();
    const Study s = run_voran("EXEC\n" + model(m, {}) + devo(stored(4, {1, 2, 3}) + "PTX\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const TransferSteps t = read_transfer(s.read("etude_calc.prtx"), true);
    EXPECT_EQ(t.head, (std::vector<int32_t>{9, 3, 4, 3, 2}));
    ASSERT_EQ(t.values.size(), 3u);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.times[size_t(k)], 4.0 * (k + 1));
        const std::vector<float> temperature = dataset(f, k + 1, "Temperature");
        ASSERT_GE(temperature.size(), 9u) << k;
        for (size_t n = 0; n < 9; ++n) EXPECT_EQ(t.values[size_t(k)][n], double(temperature[n])) << k << " node " << n + 1;
    }
    // The adiabatic curve: 28 at t = 4.
    EXPECT_NEAR(t.values[0][4], 28.0, 1e-4);
    keep_on_failure(s);
}

TEST(TransferFileRuns, VizuWritesItsTimePointsWithoutHydrationRecords) {
    const RectangleMesh m = strip(1.0, 8);
    const Study s = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 1.0}}}) +
                              vizu({0.01, 0.02}, "PTX\nHRL\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string prtx = s.read("etude_calc.prtx");
    EXPECT_EQ(s.read("etude_calc.hrel"), prtx);
    EXPECT_EQ(records_of(prtx).size(), 3u + 8u * 5u + 3u * 4u);
    const TransferSteps t = read_transfer(prtx, false);
    EXPECT_EQ(t.head, (std::vector<int32_t>{18, 2, 3, 3, 2}));
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_EQ(t.values.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const std::vector<float> u = dataset(f, k, "");
        ASSERT_GE(u.size(), 18u);
        for (size_t n = 0; n < 18; ++n) EXPECT_EQ(t.values[size_t(k)][n], double(u[n])) << k << " node " << n + 1;
    }
    EXPECT_NEAR(t.times[2], 0.03, 1e-7);
    keep_on_failure(s);
}

// Time points left out of the results file (SRE) are left out of the
// transfer file: it holds the stored ones, numbered from 0.
TEST(TransferFileRuns, VizuTransferFileHoldsTheStoredTimePointsOnly) {
    const RectangleMesh m = strip(1.0, 8);
    const Study s = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 1.0}}}) +
                              vizu({0.01, 0.02, 0.03}, stored(4, {0, 2, 3}) + "PTX\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const TransferSteps t = read_transfer(s.read("etude_calc.prtx"), false);
    EXPECT_EQ(t.head, (std::vector<int32_t>{18, 3, 4, 3, 2}));
    ASSERT_EQ(t.times.size(), 3u);
    EXPECT_NEAR(t.times[1], 0.03, 1e-7);
    EXPECT_NEAR(t.times[2], 0.06, 1e-7);
    keep_on_failure(s);
}

// The block of DEVO, then VIZU on the same model taking the load of its
// file: uniform capacity 1 and no exchange, so each step of the implicit
// scheme is u_k = u_k-1 - XKC0 dt R_k, R_k the rate of the hydration degree
// that the reader gives for stored step k (between the time points around
// it: (D_k+1 - D_k-1) / (T_k+1 - T_k-1), one-sided at the ends).
TEST(TransferFileRuns, VizuTakesTheHydrationRateOfADevoFileAsItsLoad) {
    const RectangleMesh m = square();
    const Study devo_run = run_voran("EXEC\n" + model(m, {}) + devo("PTX\n") + "STOP\n");
    ASSERT_EQ(devo_run.exit_status, 0) << devo_run.screen;
    const std::string file = devo_run.read("etude_calc.prtx");
    keep_on_failure(devo_run);
    const TransferSteps t = read_transfer(file, true);
    ASSERT_EQ(t.degrees.size(), 4u);
    auto d = [&](int k) { return t.degrees[size_t(k)][0]; };
    const double rates[4] = {(d(1) - d(0)) / 4.0, (d(2) - d(0)) / 8.0, (d(3) - d(1)) / 8.0, (d(3) - d(2)) / 4.0};

    struct Case {
        const char *name;
        RectangleMesh mesh; // the square, or its first cell alone (4 of the file's 9 nodes)
        std::string options;
        double xkc0;
    };
    const std::vector<Case> cases = {
        {"load", m, "TXH\n0\n2.\ngiven.prtx\n", 2.0},
        {"inactive group", m, "INA\n1 1\nTXH\n0\n2.\ngiven.prtx\n", 0.0},
        {"one cell of the file's mesh", RectangleMesh(0.0, 0.5, 1, 0.0, 0.5, 1, false), "TXH\n0\n2.\ngiven.prtx\n",
         2.0},
    };
    for (const Case &c : cases) {
        const Study s = run_voran_with("EXEC\n" + model(c.mesh, {}) +
                                           vizu({4.0, 4.0, 4.0}, "INI\n0\n1\n10.\n" + c.options) + "STOP\n",
                                       {{"given.prtx", file}});
        ASSERT_EQ(s.exit_status, 0) << c.name << s.screen;
        const size_t nodes = c.mesh.nodes.size();
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        double u = 10.0;
        for (int k = 0; k < 4; ++k) {
            if (k > 0) u -= c.xkc0 * 4.0 * rates[k];
            const std::vector<float> v = dataset(f, k, "");
            ASSERT_GE(v.size(), nodes) << c.name << k;
            for (size_t n = 0; n < nodes; ++n)
                EXPECT_NEAR(v[n], u, 1e-5) << c.name << " step " << k << " node " << n + 1;
        }
        keep_on_failure(s);
    }
}

// TXH reading the file that PTX would write: refused (status 1001) before
// the first step, the file unchanged; HRL beside it is accepted.
TEST(TransferFileRuns, AFileToWriteThatTxhReadsIsRefusedBeforeTheFirstStep) {
    const RectangleMesh m = square();
    const Study devo_run = run_voran("EXEC\n" + model(m, {}) + devo("PTX\n") + "STOP\n");
    ASSERT_EQ(devo_run.exit_status, 0) << devo_run.screen;
    const std::string file = devo_run.read("etude_calc.prtx");
    keep_on_failure(devo_run);

    const Study s = run_voran_with("EXEC\n" + model(m, {}) + vizu({4.0, 4.0, 4.0}, "PTX\nTXH\n0\n1.\netude_calc.prtx\n") +
                                       "STOP\n",
                                   {{"etude_calc.prtx", file}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.read("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_NE(s.screen.find("etude_calc.prtx is read or written by this run"), std::string::npos) << s.screen;
    EXPECT_EQ(s.read("etude_calc.list").find("INITIAL CONDITIONS"), std::string::npos);
    EXPECT_EQ(s.read("etude_calc.prtx"), file);
    keep_on_failure(s);

    const Study hrel = run_voran_with("EXEC\n" + model(m, {}) +
                                          vizu({4.0, 4.0, 4.0}, "TXH\n0\n1.\netude_calc.prtx\nHRL\n") + "STOP\n",
                                      {{"etude_calc.prtx", file}});
    EXPECT_EQ(hrel.exit_status, 0) << hrel.screen;
    EXPECT_TRUE(hrel.exists("etude_calc.hrel"));
    EXPECT_EQ(hrel.read("etude_calc.prtx"), file);
    keep_on_failure(hrel);
}

// A transfer file with a value that is not finite is refused naming the
// module and the file (status 1000), before the first step.
TEST(TransferFileRuns, ATransferFileHoldingANaNIsRefusedNamingIt) {
    const RectangleMesh m = square();
    const Study devo_run = run_voran("EXEC\n" + model(m, {}) + devo("PTX\n") + "STOP\n");
    ASSERT_EQ(devo_run.exit_status, 0) << devo_run.screen;
    std::vector<std::string> records = records_of(devo_run.read("etude_calc.prtx"));
    keep_on_failure(devo_run);
    // The temperatures of the last step, before its hydration record.
    ASSERT_GE(records.size(), 2u);
    std::string &values = records[records.size() - 2];
    ASSERT_EQ(values.size(), 9u * 8);
    values.replace(16, 8, be64(std::numeric_limits<double>::quiet_NaN()));
    std::string file;
    for (const std::string &r : records) file += framed(r);

    const Study s = run_voran_with("EXEC\n" + model(m, {}) + vizu({4.0, 4.0, 4.0}, "TXH\n0\n1.\ngiven.prtx\n") +
                                       "STOP\n",
                                   {{"given.prtx", file}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1000\n");
    EXPECT_NE(s.screen.find(" **** Module VIZU: file given.prtx holds a real that is not a finite number"),
              std::string::npos)
        << s.screen;
    keep_on_failure(s);
}

TEST(TransferFileRuns, RefusedTransferDataStopWithTheirMessages) {
    const RectangleMesh m = square();
    const Study devo_run = run_voran("EXEC\n" + model(m, {}) + devo("PTX\n") + "STOP\n");
    ASSERT_EQ(devo_run.exit_status, 0) << devo_run.screen;
    const std::string file = devo_run.read("etude_calc.prtx");
    keep_on_failure(devo_run);
    struct Case {
        const char *name;
        std::string module;
        const char *message; // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {"NPAS1 and NPAS2", vizu({4.0, 4.0}, "TXH\n0\n1.\ngiven.prtx\n"), "The number of time steps must be equal"},
        {"KPAS beyond", vizu({4.0, 4.0}, "TXH\n1\n1.\ngiven.prtx\n0 1 4\n"), "higehr than NPAS2"},
        {"last KPAS", vizu({4.0, 4.0}, "TXH\n1\n1.\ngiven.prtx\n0 1 3\n"), nullptr},
        {"M0", vizu({4.0, 4.0}, "TXH\n2\n1.\ngiven.prtx\n"), "M0"},
        {"missing file", vizu({4.0, 4.0}, "TXH\n0\n1.\nnone.prtx\n"), "none.prtx"},
    };
    for (const Case &c : cases) {
        const Study s = run_voran_with("EXEC\n" + model(m, {}) + c.module + "STOP\n", {{"given.prtx", file}});
        if (c.message == nullptr) {
            EXPECT_EQ(s.exit_status, 0) << c.name << s.screen;
        } else {
            EXPECT_EQ(s.exit_status, 1) << c.name;
            EXPECT_NE(s.screen.find(c.message), std::string::npos) << c.name << s.screen;
        }
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
