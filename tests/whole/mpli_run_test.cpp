// Whole runs of module MPLI: the Biot-Terzaghi consolidation of a column of
// ten OBQ8, OBQ84 or OTH20 elements against the series solution, the storage
// files, a steady-state run, a TEST run and two modules in one data file.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string mpli(int npas1, const std::string &times, const std::string &options) {
    return "MPLI\n0\n" + std::to_string(npas1) + '\n' + times + '\n' + options;
}

TEST(MpliRun, BiotTerzaghiColumnOfObq8) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ8", mpli(373, kTable, "CFT\n0 372*1\n" + kStored + kStorageFiles)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "MPLI");
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "NPAS1 ............................................... =         373"), 1);
    EXPECT_EQ(count(listing, "Number of time steps ................................ =         372"), 1);
    // One screen line per sub-step.
    EXPECT_EQ(count(s.screen, "(t = "), 372);

    // The storage files hold the last state: 2 NNT, NNT and NNT values.
    const Stored end = stored(f, 372);
    const std::vector<double> u = storage_record(s, "u.stk"), p = storage_record(s, "p.stk"),
                              t = storage_record(s, "t.stk");
    const size_t nnt = m.nodes.size();
    ASSERT_EQ(u.size(), 2 * nnt);
    ASSERT_EQ(p.size(), nnt);
    ASSERT_EQ(t.size(), nnt);
    for (size_t k = 0; k < 2 * nnt; ++k) EXPECT_EQ(float(u[k]), end.u[k]) << k;
    for (size_t k = 0; k < nnt; ++k) {
        EXPECT_EQ(float(p[k]), end.p[k]) << k;
        EXPECT_EQ(t[k], 0.0) << k;
    }
    keep_on_failure(s);
}

// Mid-side pressures follow their corners at every stored step.
TEST(MpliRun, BiotTerzaghiColumnOfObq84) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ84", mpli(373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    const int edges[4][3] = {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}};
    for (int k : {0, 1, 51, 198, 329, 372}) {
        const Stored st = stored(f, k);
        ASSERT_FALSE(st.p.empty()) << k;
        for (const auto &c : m.cells)
            for (const auto &e : edges) {
                const float mid = st.p[size_t(c[size_t(e[0] - 1)] - 1)];
                const float a = st.p[size_t(c[size_t(e[1] - 1)] - 1)], b = st.p[size_t(c[size_t(e[2] - 1)] - 1)];
                EXPECT_NEAR(mid, 0.5 * (double(a) + double(b)), 1e-6 * 1e5 + 1e-6 * std::fabs(mid)) << k;
            }
    }
    keep_on_failure(s);
}

// The same column in three dimensions: OTH20 bricks, one across.
TEST(MpliRun, BiotTerzaghiColumnOfOth20) {
    const BrickColumn m;
    ASSERT_EQ(m.nodes.size(), 128u);
    ASSERT_EQ(m.top().size(), 8u);
    const Study s = run_voran(column_data(m, "OTH20", mpli(373, kTable, "CFT\n0 372*1\n" + kStored + kStorageFiles)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    // The undrained step ties the brick's mid-side pressures to its corners
    // (dt = 0), and the column's symmetry gives one pressure per level.
    const Stored s1 = stored(f, 1, 3);
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        for (int r = 1; r < n; ++r)
            if (m.height(r) == m.height(n)) {
                EXPECT_NEAR(s1.p[size_t(n - 1)], s1.p[size_t(r - 1)], 0.05) << n << ' ' << r;
            }
    const int edges[12][3] = {{9, 1, 2},   {10, 2, 3},  {11, 3, 4},  {12, 4, 1},  {13, 1, 5},  {14, 2, 6},
                              {15, 3, 7},  {16, 4, 8},  {17, 5, 6},  {18, 6, 7},  {19, 7, 8},  {20, 8, 5}};
    for (const auto &c : m.cells)
        for (const auto &e : edges) {
            const double mid = s1.p[size_t(c[size_t(e[0] - 1)] - 1)];
            const double a = s1.p[size_t(c[size_t(e[1] - 1)] - 1)], b = s1.p[size_t(c[size_t(e[2] - 1)] - 1)];
            EXPECT_NEAR(mid, 0.5 * (a + b), 0.05) << e[0];
        }
    // Every top node settles alike under the consistent face forces.
    const Stored end = stored(f, 372, 3);
    for (int n : m.top()) EXPECT_NEAR(-1e3 * end.u[size_t(3 * (n - 1) + 1)], 10.0, 0.025) << n;
    const size_t nnt = m.nodes.size();
    const std::vector<double> u = storage_record(s, "u.stk"), p = storage_record(s, "p.stk"),
                              t = storage_record(s, "t.stk");
    ASSERT_EQ(u.size(), 3 * nnt);
    ASSERT_EQ(p.size(), nnt);
    ASSERT_EQ(t.size(), nnt);
    for (size_t k = 0; k < 3 * nnt; ++k) EXPECT_EQ(float(u[k]), end.u[k]) << k;
    for (size_t k = 0; k < nnt; ++k) EXPECT_EQ(float(p[k]), end.p[k]) << k;
    keep_on_failure(s);
}

// Adaptive sub-steps: several per interval, and the stresses of the whole
// interval accumulated whatever their number.
TEST(MpliRun, BiotTerzaghiColumnWithAdaptiveSteps) {
    const Column m(2);
    const Study s = run_voran(column_data(
        m, "OBQ8", mpli(6, "0 0 5 19.7 84.8 299.8\nTEM", "CFT\n0 5*1\nCAL\n0.05 5 2e-5 1000 1\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {2, 3, 4}, 5);
    EXPECT_GT(count(s.screen, "(t = "), 5 * 4);
    keep_on_failure(s);
}

// Stiffness, Biot and storage terms of a plane-stress column held
// laterally (eps_xx = 0) and free across its thickness (sigma_zz = 0), from
// the 3D compliance over x (direction 1), y (direction 2) and z, x and z
// alike: S = [1/E1, -P2/E2, -P1/E1; -P2/E2, 1/E2, -P2/E2; -P1/E1, -P2/E2,
// 1/E1] inverted into C, and the Biot vector (b1, b2, b1).  Then eps_zz =
// (b1 p - C_zy eps_yy)/C_zz, so sigma_yy = E' eps_yy - b' p and m = b'
// eps_yy + S' p with E' = C_yy - C_yz^2/C_zz, b' = b2 - C_yz b1/C_zz and
// S' = 1/M + b1^2/C_zz.
struct PlaneStressColumn {
    double e, b, storage;
};

PlaneStressColumn plane_stress_column(double e1, double e2, double p1, double p2, double b1, double b2,
                                      double inverse_m) {
    const double s[3][3] = {{1 / e1, -p2 / e2, -p1 / e1}, {-p2 / e2, 1 / e2, -p2 / e2}, {-p1 / e1, -p2 / e2, 1 / e1}};
    const auto sub = [&](int i, int j) {
        const int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2, c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
        return s[r0][c0] * s[r1][c1] - s[r0][c1] * s[r1][c0];
    };
    const double det = s[0][0] * sub(0, 0) - s[0][1] * sub(0, 1) + s[0][2] * sub(0, 2);
    const auto c = [&](int i, int j) { return ((i + j) % 2 ? -1.0 : 1.0) * sub(j, i) / det; };
    const double cyy = c(1, 1), cyz = c(1, 2), czz = c(2, 2);
    return {cyy - cyz * cyz / czz, b2 - cyz * b1 / czz, inverse_m + b1 * b1 / czz};
}

// The column in plane stress (thickness 1) of each model whose terms
// condense the strain across the plate, against the one-dimensional series
// of its E', b', S': p0 = q/(E' S'/b' + b'), c = k/(S' + b'^2/E'), the
// settlement from S' p0/b' to q/E' (the first step is undrained but at the
// drained top, so only its base pressure).  Model 1: E' = E/(1 - nu^2) =
// 10.667 MPa, b' = 2/3, S' = 1e-7 /Pa, p0 = 52.94 kPa.  Model 2 stiffer
// and less coupled along y (E2 = 20 MPa, b2 = 0.8, P2 = 0.2).  Model 77
// saturated (P0g = 0: b = S = 1, 1/M = 0 from the curve), under MPNL.
struct PlaneStressCase {
    const char *name;
    std::string soil;
    bool mpnl;
    double e1, e2, p1, p2, b1, b2, inverse_m;
};

class PlaneStressBiotColumn : public ::testing::TestWithParam<PlaneStressCase> {};

TEST_P(PlaneStressBiotColumn, FollowsTheSeries) {
    const PlaneStressCase &t = GetParam();
    const Column m(2);
    const std::string options = "CFT\n0 372*1\n" + kStored;
    std::string data = column_data(m, "OBQ8",
                                   t.mpnl ? "MPNL\n0\n10 1.E-6\n0\n373\n" + kTable + '\n' + options
                                          : mpli(373, kTable, options));
    const size_t at = data.find("\nsoil\n");
    ASSERT_NE(at, std::string::npos);
    const size_t end = data.find('\n', at + 6);
    data.replace(at + 6, end - at - 6, t.soil);
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);

    const double q = 1.2e5, k = 1e-9;
    const PlaneStressColumn col = plane_stress_column(t.e1, t.e2, t.p1, t.p2, t.b1, t.b2, t.inverse_m);
    const double ep = col.e, bp = col.b, sp = col.storage;
    const double p0 = q / (ep * sp / bp + bp), c = k / (sp + bp * bp / ep);
    const double s0 = 1e3 * sp * p0 / bp, s_end = 1e3 * q / ep;
    if (std::string(t.name) == "LinearIsotropic") {
        ASSERT_NEAR(ep, 1e7 / (1 - 0.0625), 1e-6);
        ASSERT_NEAR(bp, 2.0 / 3, 1e-12);
        ASSERT_NEAR(p0, 52941.18, 0.01);
    }
    // Series of the column drained at its top (H = 1): base pressure and
    // degree of consolidation at t.
    const auto series = [&](double time, double &base, double &degree) {
        base = 0.0;
        degree = 1.0;
        for (int j = 0; j < 200; ++j) {
            const double mm = (2 * j + 1) * std::numbers::pi / 2, decay = std::exp(-mm * mm * c * time);
            base += (j % 2 ? -2.0 : 2.0) / mm * p0 * decay;
            degree -= 2.0 / (mm * mm) * decay;
        }
    };
    const Stored undrained = stored(f, 1);
    ASSERT_FALSE(undrained.p.empty());
    EXPECT_NEAR(base_pressure_kpa(m, undrained), p0 / 1e3, 0.5);
    for (int step : {51, 198, 329, 372}) {
        const Stored st = stored(f, step);
        ASSERT_FALSE(st.p.empty()) << step;
        double base = 0.0, degree = 0.0;
        series(st.time, base, degree);
        EXPECT_NEAR(base_pressure_kpa(m, st), base / 1e3, 0.5) << st.time;
        EXPECT_NEAR(settlement_mm(m, st), s0 + (s_end - s0) * degree, 0.025) << st.time;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    MpliRun, PlaneStressBiotColumn,
    ::testing::Values(
        PlaneStressCase{"LinearIsotropic",
                        "1 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20. 1.", false,
                        1e7, 1e7, 0.25, 0.25, 1.0, 1.0, 1.0 / 6e7},
        PlaneStressCase{"Orthotropic",
                        "2 3 2000. 1.E7 2.E7 .25 .2 6.E6 0. 1000. .3 6.E7 1.E-9 1.E-9 0. 1. .8 2.E6 2. 2. 0. 200. "
                        "300. 1.E-4 20. 1.",
                        false, 1e7, 2e7, 0.25, 0.2, 1.0, 0.8, 1.0 / 6e7},
        PlaneStressCase{"NonLinearElastic77",
                        "77 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 0. 20. 1.", true,
                        1e7, 1e7, 0.25, 0.25, 1.0, 1.0, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

// NPAS1 = 1: no interval; the initial state (pressure 5 kPa where free,
// 0 on the drained top) is stored as step 0 of a steady-state file and
// written to the storage files.
TEST(MpliRun, SteadyStateStoresTheInitialState) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ8", mpli(1, "0", "INP\n1\n5000.\n" + kStorageFiles)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "MPLI SteadyState");
    ASSERT_EQ(f.sets.size(), 1u);
    const Stored s0 = stored(f, 0);
    ASSERT_FALSE(s0.p.empty());
    const size_t nnt = m.nodes.size();
    const std::vector<double> u = storage_record(s, "u.stk"), p = storage_record(s, "p.stk"),
                              t = storage_record(s, "t.stk");
    ASSERT_EQ(u.size(), 2 * nnt);
    ASSERT_EQ(p.size(), nnt);
    ASSERT_EQ(t.size(), nnt);
    for (int n = 1; n <= int(nnt); ++n) {
        const double expected = std::fabs(m.height(n) - 1.0) < 1e-12 ? 0.0 : 5000.0;
        EXPECT_EQ(p[size_t(n - 1)], expected) << n;
        EXPECT_EQ(s0.p[size_t(n - 1)], float(expected)) << n;
    }
    for (double v : u) EXPECT_EQ(v, 0.0);
    keep_on_failure(s);
}

// Two modules: the second starts from fresh arrays with its own table and
// options, as when it runs alone.
TEST(MpliRun, TwoModulesEachWithTheirOwnData) {
    const Column m(2);
    const std::string first = mpli(3, "0 0 1", "CFT\n0 1 1\nSTP\np1.stk\n");
    const std::string second = mpli(2, "0 10", "CFT\n0 1\nSTP\np2.stk\n");
    const Study both = run_voran(column_data(m, "OBQ8", first + second));
    ASSERT_EQ(both.exit_status, 0) << both.screen;
    const Study alone = run_voran(column_data(m, "OBQ8", second));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const std::vector<double> p1 = storage_record(both, "p1.stk"), p2 = storage_record(both, "p2.stk"),
                              p2_alone = storage_record(alone, "p2.stk");
    ASSERT_EQ(p2.size(), m.nodes.size());
    EXPECT_EQ(p2, p2_alone);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(count(both.read("etude_calc.list"), "( M P L I )"), 2);
    // The results file holds the second module's two time values.
    const Rsv4File f = read_rsv4(both.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 2u);
    EXPECT_EQ(stored(f, 1).time, 10.0f);
    keep_on_failure(both);
    keep_on_failure(alone);
}

// LINE after MPLI on the same model: MPLI numbers the coupled equations
// its own way (the mid-side pressures of the mixed elements follow their
// corners) and sizes the element results for every point; LINE finds the
// model as it was and gives the listing and the results of LINE alone.
TEST(MpliRun, LineAfterItGivesTheResultsOfLineAlone) {
    const Column m(2);
    const std::string line = "LINE\n1\n0 0\nCHO\n2\nu.cho\n";
    // The pressures held everywhere: the drained column, which LINE solves.
    const auto data = [&m](const std::string &modules) {
        std::string d = column_data(m, "OBQ84", modules);
        d.replace(d.find("\n1 0 0 1\n"), 9, "\n1 0 1 1\n");
        return d;
    };
    const Study alone = run_voran(data(line));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const std::string listing = alone.read("etude_calc.list");
    const size_t from = listing.find("( L I N E )");
    ASSERT_NE(from, std::string::npos) << listing;
    const Study after = run_voran(data(mpli(2, "0 1", "CFT\n0 1\n") + line));
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    EXPECT_EQ(after.read("u.cho"), alone.read("u.cho"));
    const std::string got = after.read("etude_calc.list");
    const size_t at = got.find("( L I N E )");
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(without_clock_lines(got.substr(at)), without_clock_lines(listing.substr(from)));
    keep_on_failure(after);
    keep_on_failure(alone);
}

// The sequential results file of a stored time value: the time, the nodal
// vector (NDLT 4-byte reals) and the element results, whose record holds 0
// values and is followed by nothing when ISRC is 0.
TEST(MpliRun, SequentialResultsFileOfTheInitialState) {
    const Column m(2);
    for (const int isrc : {1, 0}) {
        std::string data = column_data(m, "OBQ8",
                                       mpli(1, "0", "INP\n1\n5000.\nSRE\n1\n" + std::to_string(isrc) + "\n"));
        data.replace(0, 5, "EXEC\nGEFI\n1 0\n");
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto records = records_of(s.read("etude_calc.resu"));
        // C1 = cont word 1: 9 points of 8 result components per element.
        const size_t nnt = m.nodes.size(), ndlt = 4 * nnt, n = isrc != 0 ? 9 * 8 * 10 : 0;
        const size_t tail = isrc != 0 ? 7 : 6;
        ASSERT_GE(records.size(), tail);
        const auto at = [&](size_t k) -> const std::string & { return records[records.size() - tail + k - 1]; };
        const auto int4 = [](const std::string &r) {
            return int((unsigned char)r[0]) << 24 | int((unsigned char)r[1]) << 16 | int((unsigned char)r[2]) << 8 |
                   int((unsigned char)r[3]);
        };
        EXPECT_EQ(at(1).size(), 4u);
        EXPECT_EQ(at(2), "REAL*4    DEPLA & PRESS & TEMP          ");
        EXPECT_EQ(int4(at(3)), int(ndlt));
        EXPECT_EQ(at(4).size(), 4 * ndlt);
        EXPECT_EQ(at(5), "REAL*4    CONTR & V. FL. & V. CH.       ");
        EXPECT_EQ(int4(at(6)), int(n));
        if (isrc != 0) {
            EXPECT_EQ(at(7).size(), 4 * n);
        }
        keep_on_failure(s);
    }
}

// The matrix in blocks on the work files gives the in-memory state bit for
// bit, over steps that rebuild it and steps that reuse its factors.
TEST(MpliRun, BlockedSkylineGivesTheInMemoryState) {
    const Column m(2);
    const std::string data =
        column_data(m, "OBQ8", mpli(8, "0 0 2*0.5 2*1 2*0.5", "CFT\n0 7*1\n" + kStorageFiles));
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    EXPECT_EQ(count(memory.read("etude_calc.list"), "ONE MATRIX IN MEMORY"), 1);
    const Study blocks = run_voran_with(data, {{"DEDIVA", "400 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_EQ(count(blocks.read("etude_calc.list"), "ONE MATRIX IN MEMORY"), 0);
    for (const char *name : {"u.stk", "p.stk"}) {
        const std::vector<double> a = storage_record(memory, name), b = storage_record(blocks, name);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, b) << name;
    }
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

} // namespace
} // namespace voran::whole
