// Whole runs of module RODO's increments against known answers: a concrete
// column (MBQ4, plane strain, nu = 0, 1 m high, 0.1 m wide) falling at 1 m/s
// onto the ground, whose contact force is rho c v0 b while the wave runs
// down and back (impulse 2 rho b L v0) and which leaves the ground at +v0;
// the same column yielding at the ground under three methods; the column
// resting on the ground, pushed down at its top (reaction E A delta / L,
// the ground holds the bottom); the column under a load case applied in
// ten increments; a uniaxial cube of model 106 under a
// prescribed stretch (E eps up to sqrt(3) K, then flat or hardening) and
// yielded by a pulse; the non-convergence stop; the elastic column against
// DYNI; a run cut in two by STK and INI; a damped single degree of freedom
// started with a velocity, against its free decay.
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string real(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

// ---- The column: ny x nx MBQ4 of one group of model 106, criterion 11.

constexpr double kRho = 2400.0, kE = 30e9, kLength = 1.0, kWidth = 0.1;
const double kWave = std::sqrt(kE / kRho); // nu = 0, plane strain
const double kTransit = kLength / kWave;

struct Column {
    int ny = 50, nx = 2;
    double k = 1e9;            // criterion 11: elastic
    bool plain_elastic = false; // the group as material model 1 instead
    int node(int i, int j) const { return 1 + i + (nx + 1) * j; }
    std::string mesh() const {
        std::ostringstream d;
        d << "COOR\n1 0\n" << (nx + 1) * (ny + 1) << " 2\n";
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) d << real(kWidth * i / nx) << ' ' << real(kLength * j / ny) << '\n';
        const int ne = nx * ny;
        d << "ELEM\n1 0\n" << ne << " 1\n";
        for (int e = 0; e <= ne; ++e) d << 1 + 4 * e << (e % 10 == 9 || e == ne ? "\n" : " ");
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                d << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << '\n';
        for (int e = 0; e < ne; ++e) d << "MBQ4\n";
        for (int e = 0; e < ne; ++e) d << "1 ";
        if (plain_elastic)
            d << "\ncolumn\n1 1 " << real(kRho) << ' ' << real(kE) << " 0.\n";
        else
            d << "\ncolumn\n106 1 11 0 0 " << real(kRho) << ' ' << real(kE) << " 0. " << real(k) << '\n';
        return d.str();
    }
};

// RODO's header and the time table of n steps of dt.
std::string rodo(int mexe, int nincr, int niter, double tol, int imet, int idyn) {
    return "RODO\n" + std::to_string(mexe) + "\n" + std::to_string(nincr) + " " + std::to_string(niter) + " " +
           real(tol) + "\n" + std::to_string(imet) + "\n" + std::to_string(idyn) + "\n";
}
std::string time_table(int n, double dt) {
    std::string t = "TIM\n0";
    for (int i = 0; i < n; ++i) t += " " + real(dt);
    return t + "\n";
}

// The falling column: the x of the bottom-left node held, 1 m/s downwards,
// the ground plane under it.
std::string falling(const Column &c, int nincr, int niter, int imet, const std::string &options) {
    return "EXEC\n" + c.mesh() + "COND\n1\nIMP\n2\n1 1\n1\n0.\n0\n" + rodo(1, nincr, niter, 1e-8, imet, 1) +
           time_table(nincr, 5.657e-6) + "VIN\n1\n0 -1\nSRT\n1\n" + options;
}

std::vector<std::vector<double>> columns_of(const std::string &text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> row;
        double v = 0.0;
        while (l >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

struct PathCase {
    const char *name;
    const char *mul;
};

class RodoFallingColumn : public ::testing::TestWithParam<PathCase> {};

TEST_P(RodoFallingColumn, ContactForceImpulseAndRebound) {
    const Column c;
    const int top = c.node(0, c.ny);
    const Study s = run_voran(falling(c, 150, 10, 1, "VVV\n1\n" + std::to_string(top) + "\nh1\nh2\nh3\n") +
                              GetParam().mul + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string curve = s.read("etude_calc_fct.gnp");
    EXPECT_TRUE(std::regex_search(curve, std::regex(R"(^ {4}0\.565700E-05 {18}0\.\d{6}E\+06\n)"))) << curve;
    const auto rows = columns_of(curve);
    ASSERT_EQ(rows.size(), 150u);
    const double force = kRho * kWave * 1.0 * kWidth, dt = 5.657e-6;
    double sum = 0.0, impulse = 0.0, after = 0.0;
    int n = 0;
    for (const auto &r : rows) {
        impulse += r[1] * dt;
        if (r[0] >= 0.2 * kTransit && r[0] <= 1.8 * kTransit) {
            sum += r[1];
            ++n;
        }
        if (r[0] > 2.1 * kTransit) after = std::max(after, r[1]);
    }
    EXPECT_NEAR(sum / n, force, 0.02 * force);
    EXPECT_NEAR(impulse, 2 * kRho * kWidth * kLength * 1.0, 0.03 * 480.0);
    EXPECT_EQ(after, 0.0);
    // The top node's velocity at 2.5 L/c (increment 125), then moving up.
    const std::string h2 = s.read("h2");
    EXPECT_EQ(h2.substr(0, 37), "    0.565700E-05       -0.100000E+01\n") << h2;
    const auto v = columns_of(h2);
    ASSERT_EQ(v.size(), 150u);
    EXPECT_NEAR(v[124][0], 2.5 * kTransit, 1e-6);
    EXPECT_NEAR(v[124][1], 1.0, 0.05);
    EXPECT_EQ(v[0][1], -1.0);
    const std::string l = s.read("etude_calc.list");
    EXPECT_TRUE(has(l, "FINAL STATE OF VARIABLE BOUNDERY CONDITIONS")) << l;
    EXPECT_TRUE(has(l, "*** Not any node in contact ***")) << l;
    keep_on_failure(s);
}

const PathCase kPaths[] = {{"Skyline", ""}, {"Multifrontal", "MUL\n1 0\n"}};

INSTANTIATE_TEST_SUITE_P(RodoIncrementRuns, RodoFallingColumn, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase> &i) { return std::string(i.param.name); });

// Yielding at the ground (sqrt(3) K = 6.93 MPa below rho c v0 = 8.49 MPa):
// the initial stiffness (IMET 1), a tangent at the first iteration (4) and
// at every iteration (5) reach the same implicit state; the contact terms
// stay on the kept matrices without growing.
TEST(RodoIncrementRun, YieldingColumnGivesOneAnswerUnderThreeMethods) {
    Column c;
    c.k = 4e6;
    const int top = c.node(0, c.ny);
    std::vector<std::vector<double>> reference;
    for (int imet : {1, 4, 5}) {
        SCOPED_TRACE(imet);
        const Study s = run_voran(falling(c, 40, 100, imet, "IMP\nVVV\n1\n" + std::to_string(top) + "\nh1\nh2\nh3\n") +
                                  "STOP\n");
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto u = columns_of(s.read("h1"));
        ASSERT_EQ(u.size(), 40u);
        const auto f = columns_of(s.read("etude_calc_fct.gnp"));
        ASSERT_EQ(f.size(), 40u);
        // The ground force stays below the elastic rho c v0 b once it yields.
        EXPECT_LT(f[20][1], 0.95 * kRho * kWave * kWidth);
        if (reference.empty()) {
            reference = u;
        } else {
            for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k][1], reference[k][1], 1e-5 * 4e-5) << k;
        }
        keep_on_failure(s);
    }
}

// The yielding column with a tangent at every iteration (IMET 5), whose
// points' tangents of model 106 the team computes: 2, 3, 8 and 15 threads
// leave the results files and the listing of one thread.
TEST(RodoThreads, AYieldingColumnGivesTheOneThreadBytes) {
    Column c;
    c.k = 4e6;
    const int top = c.node(0, c.ny);
    const std::string data =
        falling(c, 40, 100, 5, "IMP\nVVV\n1\n" + std::to_string(top) + "\nh1\nh2\nh3\n") + "STOP\n";
    const Study one = run_voran_on_threads(data, 1);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const std::string listing = without_clock_lines(one.read("etude_calc.list"));
    const std::vector<std::string> files{"h1", "h2", "h3", "etude_calc_fct.gnp", "etude_calc.rsv4"};
    std::vector<std::string> bytes;
    for (const std::string &file : files) bytes.push_back(one.read(file));
    ASSERT_GT(bytes.back().size(), 1000u);
    keep_on_failure(one);
    for (int threads : {2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, 0);
        for (std::size_t k = 0; k < files.size(); ++k) EXPECT_TRUE(s.read(files[k]) == bytes[k]) << files[k];
        EXPECT_TRUE(without_clock_lines(s.read("etude_calc.list")) == listing);
        keep_on_failure(s);
    }
}

// ---- The column on the ground, its top pushed down by delta.

struct StaticCase {
    const char *name;
    int imet;
    const char *mul;
};

class RodoColumnOnTheGround : public ::testing::TestWithParam<StaticCase> {};

TEST_P(RodoColumnOnTheGround, GroundCarriesEADeltaOverL) {
    const StaticCase &p = GetParam();
    Column c;
    c.ny = 10;
    c.nx = 1;
    const double delta = 1e-3;
    const int t0 = c.node(0, c.ny), t1 = c.node(1, c.ny);
    const std::string cond = "COND\n1\nIMP\n2\n2 " + std::to_string(t0) + " " + std::to_string(t1) + "\n2\n" +
                             real(-delta) + " " + real(-delta) + "\n2\n1 " + std::to_string(t0) + "\n1\n0.\n0\n";
    const Study s = run_voran("EXEC\n" + c.mesh() + cond + rodo(1, 1, 10, 1e-8, p.imet, 0) +
                              "LIM\n1\n1.\nSRT\n1\nVVV\n0\nh1\nh2\nh3\n" + p.mul + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(l, m, std::regex(R"(Vertical component of CONTACT force \.+ =\s*(\S+))"))) << l;
    const double reaction = kE * kWidth * delta / kLength;
    EXPECT_NEAR(std::fabs(std::stod(m[1])), reaction, 1e-8 * reaction);
    // Mode-2 records: one per node, the bottom ones held by the ground.
    const std::string h1 = s.read("h1");
    EXPECT_TRUE(has(h1, " temps    0.000000E+00: noeud        1: depl :")) << h1;
    const auto rows = columns_of(std::regex_replace(h1, std::regex("[a-z:]+"), " "));
    ASSERT_EQ(rows.size(), std::size_t(2 * (c.ny + 1)));
    for (int n = 1; n <= 2; ++n) EXPECT_LT(std::fabs(rows[std::size_t(n - 1)][3]), 1e-8 * delta) << n;
    EXPECT_NEAR(rows[std::size_t(t0 - 1)][3], -delta, 1e-12);
    EXPECT_TRUE(has(l, "CONTACT at NODE")) << l;
    keep_on_failure(s);
}

const StaticCase kStatic[] = {
    {"InitialStiffness", 1, ""}, {"TangentAtFirstIteration", 4, ""}, {"Multifrontal", 1, "MUL\n1 0\n"}};

INSTANTIATE_TEST_SUITE_P(RodoIncrementRuns, RodoColumnOnTheGround, ::testing::ValuesIn(kStatic),
                         [](const ::testing::TestParamInfo<StaticCase> &i) { return std::string(i.param.name); });

// The column held at its bottom under a load F at its top applied in ten
// increments of 0.1 (CFT): the top follows k F L / (10 E A).
TEST(RodoIncrementRun, LoadCaseInTenIncrements) {
    Column c;
    c.ny = 10;
    c.nx = 1;
    const int t0 = c.node(0, c.ny), t1 = c.node(1, c.ny);
    const double force = 1e6;
    const std::string data = "EXEC\n" + c.mesh() + "COND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n1 1\n1\n0.\n0\n" +
                             "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(t0) + " " + std::to_string(t1) + "\n2\n" +
                             real(-force / 2) + " " + real(-force / 2) + "\n0\n" + rodo(1, 10, 10, 1e-8, 1, 0) +
                             "CFT\n10*0.1\nVVV\n1\n" + std::to_string(t0) + "\nh1\nh2\nh3\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto u = columns_of(s.read("h1"));
    ASSERT_EQ(u.size(), 10u);
    const double top = force * kLength / (kE * kWidth);
    // The history file shows six digits.
    for (int k = 1; k <= 10; ++k) EXPECT_NEAR(u[std::size_t(k - 1)][1], -0.1 * k * top, 5e-6 * top) << k;
    keep_on_failure(s);
}

// The same column under CFT increments 0.5, 0, 0.5, 0, 0: an increment
// whose multiplier does not change changes nothing and converges at once,
// and the later ones run (the top at 1/2, 1/2, 1, 1, 1 of k F L / E A).
TEST(RodoIncrementRun, IncrementsOfNoLoadChangeConvergeAtOnce) {
    Column c;
    c.ny = 4;
    c.nx = 2;
    const int t0 = c.node(0, c.ny), t1 = c.node(1, c.ny), t2 = c.node(2, c.ny);
    const double force = 3e5;
    const std::string data = "EXEC\n" + c.mesh() + "COND\n1\nIMP\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n1 1\n1\n0.\n0\n" +
                             "CHAR\n1\nSOL\n0\n2\n3 " + std::to_string(t0) + " " + std::to_string(t1) + " " +
                             std::to_string(t2) + "\n2\n" + real(-force / 4) + " " + real(-force / 2) + " " +
                             real(-force / 4) + "\n0\n" + rodo(1, 5, 10, 1e-6, 1, 0) + "CFT\n0.5 0. 0.5 0. 0.\nVVV\n1\n" +
                             std::to_string(t1) + "\nh1\nh2\nh3\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto u = columns_of(s.read("h1"));
    ASSERT_EQ(u.size(), 5u);
    const double top = force * kLength / (kE * kWidth);
    const double share[5] = {0.5, 0.5, 1.0, 1.0, 1.0};
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(u[std::size_t(k - 1)][1], -share[k - 1] * top, 5e-6 * top) << k;
    keep_on_failure(s);
}

// A column of 6 x 1 elements held at its base and pushed down at its top by
// a prescribed 0.1 mm (one condition set) under LIM increments 0.5, 0, 0.5,
// 0, 0, with the initial stiffness (IMET 1) and the tangent (2): an
// increment whose prescribed values do not change converges at once as
// well (nothing but the forces of the prescribed values acts), the node at
// two thirds of the height at 1/2, 1/2, 1, 1, 1 of 2/3 of 0.1 mm.
TEST(RodoIncrementRun, PrescribedIncrementsOfNoChangeConvergeAtOnce) {
    Column c;
    c.ny = 6;
    c.nx = 1;
    const int mid = c.node(1, 4);
    const std::string top = std::to_string(c.node(0, c.ny)) + " " + std::to_string(c.node(1, c.ny));
    for (int imet : {1, 2}) {
        const std::string data = "EXEC\n" + c.mesh() + "COND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n1 1\n1\n0.\n2\n2 " +
                                 top + "\n2\n-1e-4 -1e-4\n0\n" + rodo(1, 5, 10, 1e-6, imet, 0) +
                                 "LIM\n0\n0.5 0. 0.5 0. 0.\nVVV\n1\n" + std::to_string(mid) + "\nh1\nh2\nh3\nSTOP\n";
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << imet << s.screen;
        const auto u = columns_of(s.read("h1"));
        ASSERT_EQ(u.size(), 5u);
        const double share[5] = {0.5, 0.5, 1.0, 1.0, 1.0};
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR(u[std::size_t(k - 1)][1], -share[k - 1] * 1e-4 * 4.0 / 6.0, 5e-6 * 1e-4) << imet << ' ' << k;
        keep_on_failure(s);
    }
}

// ---- The uniaxial cube: one MTH8 of model 106, rollers on x = 0, y = 0,
// z = 0, the face z = 1 stretched to 1.2e-3 in 12 increments (LIM totals).

std::string cube(const std::string &criterion, const std::string &scheme, int niter, const std::string &more = "",
                 int nincr = 12) {
    std::string lim;
    for (int set = 0; set < 6; ++set)
        for (int i = 1; i <= nincr; ++i) lim += real(double(i) / nincr) + " ";
    return "EXEC\nCOOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n106 " +
           criterion +
           "\nCOND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n"
           "2\n4 5 6 7 8\n3\n1.2e-3 1.2e-3 1.2e-3 1.2e-3\n0\n" +
           rodo(2, nincr, niter, 1e-8, 1, 0) + scheme + "\nLIM\n1\n" + lim + "\nREA\n" + more;
}

// The stress of each increment: the sum of the reactions on the loaded
// face (degree of freedom 3, R+ of the sums).
// The first group of every match of `pattern` in a text, as a number.
std::vector<double> captured(const std::string &text, const std::string &pattern) {
    std::vector<double> out;
    const std::regex re(pattern);
    for (auto i = std::sregex_iterator(text.begin(), text.end(), re); i != std::sregex_iterator(); ++i)
        out.push_back(std::stod((*i)[1]));
    return out;
}

std::vector<double> face_reactions(const std::string &listing) {
    return captured(listing, R"(\n      3 +\S+ +(\S+) +\S+\n)");
}

struct CubeCase {
    const char *name;
    const char *criterion, *scheme;
    double plateau, hardening, tolerance;
};

class RodoUniaxialCube : public ::testing::TestWithParam<CubeCase> {};

TEST_P(RodoUniaxialCube, FollowsTheCriterion) {
    const CubeCase &p = GetParam();
    const Study s = run_voran(cube(p.criterion, p.scheme, 30) + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> r = face_reactions(s.read("etude_calc.list"));
    ASSERT_EQ(r.size(), 12u);
    const double e = 30000.0, yield = std::sqrt(3.0) * 10.0, eps_y = yield / e;
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const double eps = 1e-4 * i;
        const double expected = eps <= eps_y ? e * eps : yield + p.hardening * (eps - eps_y);
        EXPECT_NEAR(r[std::size_t(i - 1)], expected, p.tolerance * expected);
    }
    EXPECT_NEAR(r[11], p.plateau, p.tolerance * p.plateau);
    keep_on_failure(s);
}

// Criterion 12: the plastic modulus H12 = 3000 gives E H / (E + H).  The
// listing shows six digits: the implicit runs, and the explicit corrector
// of criterion 12 (the exact return of linear hardening), agree to them.
const CubeCase kCubes[] = {
    {"VonMisesImplicit", "11 0 0 2.4 3e4 0.2 10", "IMP", 17.32051, 0.0, 3e-6},
    {"VonMisesExplicit", "11 0 0 2.4 3e4 0.2 10", "EXP", 17.32051, 0.0, 1e-3},
    {"HardeningImplicit", "12 0 0 2.4 3e4 0.2 10 3000", "IMP", 19.01864, 30000.0 * 3000.0 / 33000.0, 3e-6},
    {"HardeningExplicit", "12 0 0 2.4 3e4 0.2 10 3000", "EXP", 19.01864, 30000.0 * 3000.0 / 33000.0, 3e-6},
};

INSTANTIATE_TEST_SUITE_P(RodoIncrementRuns, RodoUniaxialCube, ::testing::ValuesIn(kCubes),
                         [](const ::testing::TestParamInfo<CubeCase> &i) { return std::string(i.param.name); });

// ---- The cube of criterion 12 (K = 10, H12 = 3000) yielded by a pulse:
// the top face pulled by p(t) = 30 sin(pi t / 0.02) up to t = 0.02 (the
// static yield is sqrt(3) K = 17.3), then free, to t = 0.06, in steps of
// 1e-3 and of a quarter of it.  The explicit corrector's closed-form return
// and the implicit corrector (a Newton return, exact) integrate the same
// discrete system: the top's history is one to its six printed digits.
const std::string kPulsedCubeModel =
    "EXEC\nCOOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
    "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n106 12 0 0 2.4 3e4 0.2 10 3000\n"
    "COND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n0\n"
    "CHAR\n1\nSOL\n0\n2\n4 5 6 7 8\n3\n0.25 0.25 0.25 0.25\n0\n";

// The module of the pulse's increments from + 1 to from + nincr (tolerance
// tol), its load factor's increments under CFT.
std::string pulse_module(const std::string &scheme, double dt, int from, int nincr, double tol,
                         const std::string &options) {
    std::ostringstream d;
    d << rodo(1, nincr, 30, tol, 1, 1) << scheme << '\n' << time_table(nincr, dt) << "CFT\n";
    const double pi = std::acos(-1.0);
    const auto load = [&](int i) { return i * dt <= 0.02 ? 30.0 * std::sin(pi * i * dt / 0.02) : 0.0; };
    for (int i = from + 1; i <= from + nincr; ++i) d << real(load(i) - load(i - 1)) << ((i - from) % 6 == 0 ? "\n" : " ");
    return d.str() + "\n" + options;
}

std::string pulsed_cube(const std::string &scheme, double dt, int nincr) {
    return kPulsedCubeModel + pulse_module(scheme, dt, 0, nincr, 1e-8, "VVV\n1\n7\nh1\nh2\nh3\n") + "STOP\n";
}

TEST(RodoIncrementRun, PulsedHardeningCubeExplicitCorrectorGivesTheExactReturn) {
    for (const double dt : {1e-3, 2.5e-4}) {
        SCOPED_TRACE(dt);
        const int nincr = static_cast<int>(std::lround(0.06 / dt));
        std::vector<std::vector<double>> history[2];
        for (int k = 0; k < 2; ++k) {
            const Study s = run_voran(pulsed_cube(k == 0 ? "EXP" : "IMP", dt, nincr));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            history[k] = columns_of(s.read("h1"));
            ASSERT_EQ(history[k].size(), std::size_t(nincr));
            keep_on_failure(s);
        }
        double peak = 0.0;
        for (const auto &row : history[1]) peak = std::max(peak, std::fabs(row[1]));
        // Yielded: the elastic swing of a static 30 would be 1e-3.
        EXPECT_GT(peak, 2e-3);
        for (int i = 0; i < nincr; ++i)
            EXPECT_NEAR(history[0][std::size_t(i)][1], history[1][std::size_t(i)][1], 2e-6 * peak) << i + 1;
    }
}

// One iteration allowed: the first plastic increment (6) does not converge;
// the follow-up table covers it, the restart file is written, and the run
// ends with message 200.
TEST(RodoIncrementRun, NonConvergenceStopsAfterTheFollowUpAndTheRestartFile) {
    const Study s =
        run_voran(cube("12 0 0 2.4 3e4 0.2 10 3000", "IMP", 1, "STK\nend.rst\nVVV\n0\nh1\nh2\nh3\n") + "STOP\n");
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    EXPECT_TRUE(has(s.screen, "STOP because of NO CONVERGENCE")) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_TRUE(has(l, "!        6   !       1  !")) << l;
    EXPECT_FALSE(has(l, "!        7   !")) << l;
    EXPECT_TRUE(has(l, "WRITING FOR RESTART ON FILE")) << l;
    EXPECT_EQ(face_reactions(l).size(), 6u);
    // Seven records: NDLT = 24, NELT x CONT1, NELT x PINL, 24, 24 values,
    // the time reached, 2 + 3 + ... + 7 after the six static steps of the
    // default VTIM(I) = I, and the NEQ = 8 out-of-balance forces.
    const auto records = records_of(s.read("end.rst"));
    ASSERT_EQ(records.size(), 7u);
    for (int k : {0, 3, 4}) EXPECT_EQ(records[std::size_t(k)].size(), 4u + 24u * 8u) << k;
    EXPECT_EQ(reals_of(records[5].substr(4)), std::vector<double>{27.0});
    EXPECT_EQ(records[6].size(), 4u + 8u * 8u);
    // Mode-2 histories in 3D: a record per node and increment, three values;
    // without TIM the static steps are VTIM(I) = I, the first ends at 2.
    const std::string h3 = s.read("h3");
    EXPECT_EQ(std::count(h3.begin(), h3.end(), '\n'), 6 * 8);
    const std::regex record(R"(^ temps    0\.200000E\+01: noeud        1: accel:(  [ -]0\.\d{6}E[+-]\d\d){3}\n)");
    EXPECT_TRUE(std::regex_search(h3, record)) << h3;
    keep_on_failure(s);
}

std::vector<double> restart_displacements(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    if (records.size() != 7) return {};
    return reals_of(records[0].substr(4));
}

// With Rayleigh damping, so that the three matrices take part: the skyline
// in memory, in blocks on the work files and the multifrontal path.
TEST(RodoIncrementRun, DampedFallSameOnEveryStorage) {
    const Column c;
    const std::string module = falling(c, 40, 10, 1, "AMO\n1e-6 10\nSTK\nend.rst\n");
    const Study memory = run_voran(module + "STOP\n");
    const Study blocks = run_voran_with(module + "STOP\n", {{"DEDIVA", "3000 20000\n"}});
    const Study sparse = run_voran(module + "MUL\n1 0\nSTOP\n");
    for (const Study *s : {&memory, &blocks, &sparse}) ASSERT_EQ(s->exit_status, 0) << s->screen;
    EXPECT_TRUE(has(blocks.read("etude_calc.list"), "BLOCK STORAGE"));
    const auto u = restart_displacements(memory, "end.rst");
    ASSERT_EQ(u.size(), std::size_t(2 * c.node(c.nx, c.ny)));
    double size = 0.0;
    for (double x : u) size = std::max(size, std::fabs(x));
    EXPECT_GT(size, 0.0);
    const auto b = restart_displacements(blocks, "end.rst"), m = restart_displacements(sparse, "end.rst");
    ASSERT_EQ(b.size(), u.size());
    ASSERT_EQ(m.size(), u.size());
    for (std::size_t k = 0; k < u.size(); ++k) {
        EXPECT_NEAR(b[k], u[k], 1e-12 * size) << k;
        EXPECT_NEAR(m[k], u[k], 1e-8 * size) << k;
    }
    for (const Study *s : {&memory, &blocks, &sparse}) keep_on_failure(*s);
}

// ---- Ten dynamic increments in one run or five, STK, then INI and five.

// The column held at its bottom, every other node starting at 1 m/s
// downwards: the same ten steps in RODO (model 106, elastic) and in DYNI
// (model 1, the held degrees of freedom by penalty).
TEST(RodoIncrementRun, ElasticColumnEqualsDyni) {
    Column c;
    c.ny = 10;
    c.nx = 1;
    const int ndlt = 2 * 2 * (c.ny + 1);
    const std::string cond = "COND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n1 1\n1\n0.\n0\n";
    std::string v = "0 0 0 0";
    for (int n = 3; n <= 2 * (c.ny + 1); ++n) v += " 0 -1";
    const double dt = kTransit / 20;
    const Study r = run_voran("EXEC\n" + c.mesh() + cond + rodo(1, 10, 10, 1e-8, 1, 1) + time_table(10, dt) +
                              "VIN\n2\n" + v + "\nSTK\nrodo.rst\nSTOP\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    c.plain_elastic = true;
    std::string zeros;
    for (int k = 0; k < ndlt; ++k) zeros += "0 ";
    const Study d = run_voran("EXEC\n" + c.mesh() + cond + "DYNI\n0 0\n11\n0. " + real(dt) + "\nINI\n0\n" + zeros +
                              "\n" + v + "\nSTK\ndyni.stk\nSTOP\n");
    ASSERT_EQ(d.exit_status, 0) << d.screen;
    const auto u = restart_displacements(r, "rodo.rst");
    const auto dyni_records = records_of(d.read("dyni.stk"));
    ASSERT_EQ(dyni_records.size(), 2u);
    const auto w = reals_of(dyni_records[0]);
    ASSERT_EQ(u.size(), std::size_t(ndlt));
    ASSERT_EQ(w.size(), std::size_t(ndlt));
    double size = 0.0;
    for (double x : w) size = std::max(size, std::fabs(x));
    EXPECT_GT(size, 0.0);
    for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], w[k], 1e-6 * size) << k;
    keep_on_failure(r);
    keep_on_failure(d);
}

// The column held at its bottom, every other node starting at 1 m/s
// downwards, ten steps of dt, in one module or in five, STK, then INI and
// five more, in one data file or in separate runs: the restarted part is
// the whole run's steps 6 to 10, dated from 5 dt on (result sets, node
// histories), with its iterations, and its restart file is the whole run's.
struct CutColumn {
    Column c;
    double dt = kTransit / 20;
    CutColumn() {
        c.ny = 10;
        c.nx = 1;
    }
    std::string head() const { return "EXEC\n" + c.mesh() + "COND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n1 1\n1\n0.\n0\n"; }
    // Every node but the held bottom ones at 1 m/s downwards.
    std::string start() const {
        std::string v = "VIN\n2\n0 0 0 0";
        for (int n = 3; n <= 2 * (c.ny + 1); ++n) v += " 0 -1";
        return v + "\n";
    }
    std::string histories(const std::string &name) const {
        return "VVV\n1\n" + std::to_string(c.node(1, c.ny)) + "\n" + name + ".u\n" + name + ".v\n" + name + ".a\n";
    }
    std::string module(int steps, const std::string &options) const {
        return rodo(1, steps, 10, 1e-8, 1, 1) + time_table(steps, dt) + options;
    }
    std::string whole() const { return module(10, start() + "STK\nten.rst\n" + histories("ten")); }
    std::string first() const { return module(5, start() + "STK\nfive.rst\n"); }
    std::string rest() const { return module(5, "INI\nfive.rst\nSTK\nrest.rst\n" + histories("rest")); }
};

// The times of the time-step headings of a listing, and the iterations of
// the rows of its convergence summaries, in the order of the listing.
std::vector<double> heading_times(const std::string &listing) {
    return captured(listing, R"(R E S U L T   A T   T I M E +([-+.0-9E]+))");
}
std::vector<double> summary_iterations_of(const std::string &listing) {
    return captured(listing, R"(!\s+\d+\s+!\s+(\d+)\s+!)");
}

// The whole run against the restarted part (the last five steps of its
// listing, the rest run's module): the time-step headings and the
// iterations of the convergence summary; the restart file and the node
// histories.
void expect_rodo_continues(const Study &whole, const Study &rest) {
    const std::vector<double> tw = heading_times(whole.read("etude_calc.list")),
                              tr = heading_times(rest.read("etude_calc.list"));
    const std::vector<double> nw = summary_iterations_of(whole.read("etude_calc.list")),
                              nr = summary_iterations_of(rest.read("etude_calc.list"));
    ASSERT_EQ(tw.size(), 10u);
    ASSERT_GE(tr.size(), 5u);
    ASSERT_EQ(nw.size(), 10u);
    ASSERT_GE(nr.size(), 5u);
    const double dt = CutColumn().dt;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(tw[5 + i], (6 + double(i)) * dt, 5e-5 * (6 + double(i)) * dt) << i;
        EXPECT_EQ(tr[tr.size() - 5 + i], tw[5 + i]) << i;
        EXPECT_EQ(nr[nr.size() - 5 + i], nw[5 + i]) << i;
    }
    const auto a = records_of(whole.read("ten.rst")), b = records_of(rest.read("rest.rst"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        const auto x = reals_of(a[k].substr(4)), y = reals_of(b[k].substr(4));
        ASSERT_EQ(x.size(), y.size()) << k;
        double size = 0.0;
        for (double v : x) size = std::max(size, std::fabs(v));
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 1e-10 * size) << k << " " << i;
    }
    // The histories of the top node: the same times and values.
    for (const char *kind : {".u", ".v", ".a"}) {
        const auto hw = columns_of(whole.read(std::string("ten") + kind)),
                   hr = columns_of(rest.read(std::string("rest") + kind));
        ASSERT_EQ(hw.size(), 10u);
        ASSERT_EQ(hr.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(hr[i], hw[5 + i]) << kind << " " << i;
    }
}

// In one data file and in separate runs; every result set of the
// restarted part is also the whole run's, its header (the time in real 4,
// the iterations, the ratios) and its values.
TEST(RodoIncrementRun, RunCutInTwoByStkAndIniEqualsOneRun) {
    const CutColumn k;
    const RestartRuns r = run_stopped_and_restarted({k.head(), k.whole(), k.first(), k.rest(), "", "five.rst"});
    ASSERT_TRUE(r.ok);
    expect_rodo_continues(r.whole, r.together);
    expect_rodo_continues(r.whole, r.second);
    expect_results_as_whole(r, true);
    keep_on_failure(r);
}

// The pulsed cube, yielding, at the tolerance 1e-3, its forty increments
// in one run or ten, STK, then thirty from INI: the out-of-balance force
// left by the tenth increment goes into the eleventh, after the restart as
// without it, and the restarted part is the whole run's last thirty
// increments (every result set, the restart file).
TEST(RodoIncrementRun, YieldingCubeRestartedTakesUpTheOutOfBalanceForce) {
    const double dt = 1e-3;
    const RestartRuns r = run_stopped_and_restarted(
        {kPulsedCubeModel, pulse_module("IMP", dt, 0, 40, 1e-3, "STK\nend.rst\n"),
         pulse_module("IMP", dt, 0, 10, 1e-3, "STK\nten.rst\n"),
         pulse_module("IMP", dt, 10, 30, 1e-3, "INI\nten.rst\nSTK\nend.rst\n"), "", "ten.rst"});
    ASSERT_TRUE(r.ok);
    expect_results_as_whole(r, true);
    // The cube has yielded: the increments iterate.
    EXPECT_GT(count(r.whole.read("etude_calc.list"), "!       3  !"), 5);
    for (const Study *rest : {&r.together, &r.second}) EXPECT_EQ(rest->read("end.rst"), r.whole.read("end.rst"));
    keep_on_failure(r);
}

// INI on a file that is not the restart file of this model: cut after its
// second record, empty, of a column of five cells, or written by DYNI on
// this model: each refused with message 400 naming the file (exit 1).  A
// file of five records (the versions that kept no time) is read: the run
// goes on from VTIM(1) with a warning, here 5 dt, the whole run's steps.
TEST(RodoIncrementRun, RestartFilesOfAnotherKindAreRefused) {
    const CutColumn k;
    const Study first = run_voran(k.head() + k.first() + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::vector<std::string> records = records_of(first.read("five.rst"));
    ASSERT_EQ(records.size(), 7u);
    CutColumn short_column;
    short_column.c.ny = 5;
    const Study other = run_voran(short_column.head() + short_column.first() + "STOP\n");
    ASSERT_EQ(other.exit_status, 0) << other.screen;
    Column elastic = k.c;
    elastic.plain_elastic = true;
    std::string zeros;
    for (int i = 0; i < 44; ++i) zeros += "0 ";
    const Study dyni = run_voran("EXEC\n" + elastic.mesh() + "COND\n1\nIMP\n2\n2 1 2\n2\n0. 0.\n2\n1 1\n1\n0.\n0\n" +
                                 "DYNI\n0 0\n2\n0. " + real(k.dt) + "\nINI\n0\n" + zeros + "\n" + zeros +
                                 "\nSTK\ndyni.stk\nSTOP\n");
    ASSERT_EQ(dyni.exit_status, 0) << dyni.screen;
    auto framed_records = [&](size_t n) {
        std::string f;
        for (size_t r = 0; r < n; ++r) {
            const uint32_t length = uint32_t(records[r].size());
            std::string l(4, '\0');
            for (int b = 0; b < 4; ++b) l[size_t(b)] = char(length >> (24 - 8 * b));
            f += l + records[r] + l;
        }
        return f;
    };
    struct BadFile {
        const char *name;
        std::string bytes;
        const char *why;
    };
    const BadFile bad[] = {
        {"CutAfterRecordTwo", framed_records(2), "the file ends before its record 3 (NELT*PINL"},
        {"Empty", "", "the file ends before its record 1 (NDLT = 44)"},
        {"OfAnotherModel", other.read("five.rst"), "its record 1 holds 24 values, this model has NDLT = 44"},
        {"OfAnotherModule", dyni.read("dyni.stk"), "its record 1 holds"},
    };
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran_with(k.head() + k.rest() + "STOP\n", {{"five.rst", b.bytes}});
        expect_restart_refused(s, "five.rst", b.why);
        keep_on_failure(s);
    }
    std::string from = "TIM\n" + real(5 * k.dt);
    for (int i = 0; i < 5; ++i) from += " " + real(k.dt);
    const Study old = run_voran_with(k.head() + rodo(1, 5, 10, 1e-8, 1, 1) + from + "\nINI\nfive.rst\nSTK\nrest.rst\n" +
                                         k.histories("rest") + "STOP\n",
                                     {{"five.rst", framed_records(5)}});
    ASSERT_EQ(old.exit_status, 0) << old.screen;
    EXPECT_TRUE(has(old.screen, "WARNING: the restart file keeps no time; the computation goes on from the time "
                                "7.07107E-05")) << old.screen;
    const Study whole = run_voran(k.head() + k.whole() + "STOP\n");
    ASSERT_EQ(whole.exit_status, 0) << whole.screen;
    const auto hw = columns_of(whole.read("ten.u")), hr = columns_of(old.read("rest.u"));
    ASSERT_EQ(hw.size(), 10u);
    ASSERT_EQ(hr.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(hr[i], hw[5 + i]) << i;
    for (const Study *s : {&first, &other, &dyni, &old, &whole}) keep_on_failure(*s);
}

// ---- A single degree of freedom started with a velocity, under damping.

// One MBQ4, the unit square of model 106 (elastic: criterion 11, K 1e9),
// plane strain, nu = 0, rho = 3000, E = 1e7; its base held, its top held
// across: the top moves as one degree of freedom u (u_y = u y), of mass
// rho / 3 and stiffness E (consistent mass), omega = 100 rad/s.  The top
// starts at v0 = 0.1 m/s (VIN), no load; Rayleigh damping of ratio 0.04 at
// omega, stiffness- or mass-proportional.  Free decay:
// u = (v0 / omega_d) e^(-zeta omega t) sin(omega_d t).  At dt = T / 200 the
// average-acceleration scheme lengthens the period by (omega dt)^2 / 12 =
// 8.2e-5: after the two periods run, a phase lag of 1e-3 rad, 0.1 % of the
// peak, within the tolerance of 0.2 % of the peak.  The energy of the
// degree of freedom never grows, and the motion decays about u = 0.
struct DampingCase {
    const char *name;
    double amk, amm;
};

class RodoInitialVelocity : public ::testing::TestWithParam<DampingCase> {};

TEST_P(RodoInitialVelocity, DecaysFreelyAboutRest) {
    const double rho = 3000.0, e = 1e7, v0 = 0.1, zeta = 0.04, pi = 3.14159265358979323846;
    const double omega = std::sqrt(3.0 * e / rho), m = rho / 3.0, k = e;
    const double omega_d = omega * std::sqrt(1.0 - zeta * zeta), dt = 2.0 * pi / omega / 200.0;
    const int nincr = 400;
    const std::string model = "EXEC\nCOOR\n1 0\n4 2\n0 0\n1 0\n1 1\n0 1\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\n"
                              "square\n106 1 11 0 0 3000. 1.E7 0. 1.E9\n"
                              "COND\n1\nNUL\n2\n2 1 2\n1 1\n2\n2 3 4\n1 0\n0\n";
    const std::string options = time_table(nincr, dt) + "VIN\n2\n0 0 0 0 0 " + real(v0) + " 0 " + real(v0) +
                                "\nAMO\n" + real(GetParam().amk) + " " + real(GetParam().amm) +
                                "\nVVV\n1\n3\nh1\nh2\nh3\n";
    for (const char *path : {"", "MUL\n1 0\n"}) {
        SCOPED_TRACE(path);
        const Study s = run_voran(model + rodo(0, nincr, 10, 1e-8, 1, 1) + options + path + "STOP\n");
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const auto u = columns_of(s.read("h1")), v = columns_of(s.read("h2"));
        ASSERT_EQ(u.size(), size_t(nincr));
        ASSERT_EQ(v.size(), size_t(nincr));
        const double peak = v0 / omega;
        double energy = 0.5 * m * v0 * v0, worst = 0.0, growth = 0.0;
        for (int i = 0; i < nincr; ++i) {
            // The times are printed to 6 digits.
            const double t = (i + 1) * dt;
            const double exact = v0 / omega_d * std::exp(-zeta * omega * t) * std::sin(omega_d * t);
            EXPECT_NEAR(u[size_t(i)][0], t, 1e-5 * t);
            worst = std::max(worst, std::fabs(u[size_t(i)][1] - exact));
            const double ui = u[size_t(i)][1], vi = v[size_t(i)][1], now = 0.5 * m * vi * vi + 0.5 * k * ui * ui;
            growth = std::max(growth, now / energy - 1.0);
            energy = now;
        }
        EXPECT_LT(worst, 2e-3 * peak);
        EXPECT_LT(growth, 1e-5);
        keep_on_failure(s);
    }
}

const DampingCase kDampings[] = {{"StiffnessProportional", 8e-4, 0.0}, {"MassProportional", 0.0, 8.0}};

INSTANTIATE_TEST_SUITE_P(RodoIncrementRuns, RodoInitialVelocity, ::testing::ValuesIn(kDampings),
                         [](const ::testing::TestParamInfo<DampingCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran::whole
