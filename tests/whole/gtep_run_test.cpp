// Whole runs of module GTEP on blocks of material model 74 (bulk modulus
// 2000, shear modulus 1000, no exponents, no fibre) stretched by a
// prescribed displacement: along the stretch lambda the block keeps a
// homogeneous state with the lateral Hencky strain -nu' ln(lambda), so that
// the force per unit initial area is E' ln(lambda) / lambda (plane strain:
// E' = 2800, nu' = 0.4; 3D: E' = 2571.4286, nu' = 2/7).  The curve, the
// listing's displacements, the element stresses of the sequential file,
// the result sets of the direct-access file, the solvers, and the
// refusals before the first step.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A unit square of nx x ny MBQ4 (plane strain), rollers on x = 0 and y = 0
// and u = 1 on x = 1 in condition set 1; `material` the group record,
// `gtep` the module's records after the line GTEP.
struct Block {
    int nx = 2, ny = 2;
    std::string material = "74 1 1. 2000. 1000. 0. 0. 0. 0. 0.";
    std::string head = "EXEC\n";
    std::string before_gtep = "GEFI\n1 0\nIMPR\n2 2\n";
    std::string extra_conditions;
    bool two_sets = false;
    int node(int i, int j) const { return j * (nx + 1) + i + 1; }
    std::string data(const std::string &gtep) const {
        std::ostringstream d;
        d.precision(17);
        const int nelt = nx * ny;
        d << head << "COOR\n1 0\n" << (nx + 1) * (ny + 1) << " 2\n";
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) d << double(i) / nx << ' ' << double(j) / ny << '\n';
        d << "ELEM\n1 0\n" << nelt << " 1\n";
        for (int e = 0; e <= nelt; ++e) d << 4 * e + 1 << (e == nelt ? "\n" : " ");
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                d << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << '\n';
        for (int e = 0; e < nelt; ++e) d << "MBQ4\n";
        for (int e = 0; e < nelt; ++e) d << "1 ";
        d << "\nblock\n" << material << "\nCOND\n1\nIMP\n";
        auto line = [&](bool along_x, int rank, double value) {
            const int count = along_x ? nx + 1 : ny + 1;
            d << "2\n" << count;
            for (int k = 0; k < count; ++k) d << ' ' << (along_x ? node(k, 0) : node(value == 0.0 ? 0 : nx, k));
            d << '\n' << rank << '\n';
            for (int k = 0; k < count; ++k) d << value << ' ';
            d << '\n';
        };
        line(false, 1, 0.0);
        line(true, 2, 0.0);
        // With two_sets the pull on x = 1 is condition set 2.
        if (two_sets) d << "0\nCOND\n1\nIMP\n";
        line(false, 1, 1.0);
        d << "0\n" << extra_conditions << before_gtep << "GTEP\n" << gtep << "STOP\n";
        return d.str();
    }
};

// The six time points of LIM 0, 0.2, ..., 1 and a curve file.
const std::string kStretch = "0 1e-8\n6\n0. 1. 1. 1. 1. 1.\nLIM\n1 1 1 1 1 1\n0. 0.2 0.4 0.6 0.8 1.\nCRB\ncurve.txt\n";

std::vector<std::pair<double, double>> curve(const Study &s) {
    std::istringstream in(s.read("curve.txt"));
    std::vector<std::pair<double, double>> points;
    double x = 0.0, y = 0.0;
    while (in >> x >> y) points.emplace_back(x, y);
    return points;
}

// The values of every table `name` of the sequential results file, one
// vector per table in file order.
std::vector<std::vector<float>> tables(const std::string &file, const std::string &name) {
    std::vector<std::vector<float>> out;
    const std::string label = header(name);
    auto word = [&](size_t at) {
        uint32_t x = 0;
        for (size_t k = 0; k < 4; ++k) x = (x << 8) | uint8_t(file[at + k]);
        return x;
    };
    for (size_t at = file.find(label); at != std::string::npos; at = file.find(label, at + 1)) {
        size_t p = at + label.size() + 4;
        const uint32_t count = word(p + 4);
        p += 12;
        std::vector<float> v;
        for (uint32_t k = 0; k < count; ++k) v.push_back(std::bit_cast<float>(word(p + 4 + 4 * k)));
        out.push_back(v);
    }
    return out;
}

// The displacements of the last table "DISPLACEMENTS AT NODES" of the
// listing (2D: node, u, v repeated along a line).
std::map<int, std::pair<double, double>> last_displacements(const std::string &listing) {
    std::map<int, std::pair<double, double>> out;
    const size_t at = listing.rfind("DISPLACEMENTS AT NODES");
    if (at == std::string::npos) return out;
    std::istringstream in(listing.substr(at, listing.find("MANAGEMENT", at) - at));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int node = 0;
        double u = 0.0, v = 0.0;
        while (words >> node >> u >> v) out[node] = {u, v};
    }
    return out;
}

void expect_near_relative(double got, double want, double tol, const std::string &what) {
    EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

// The stretch on the skyline in memory, paged in three blocks by a small
// pool, and on the multifrontal solver.
TEST(GtepRun, PlaneStrainBlockFollowsTheHenckyStretch) {
    struct Solver {
        const char *name;
        std::string pool, options;
        int nx, ny;
    };
    const std::vector<Solver> solvers = {
        {"skyline", "", "", 2, 2}, {"paged", "30 20000\n", "", 1, 8}, {"multifrontal", "", "MUL\n1 0\n", 2, 2}};
    for (const Solver &solver : solvers) {
        Block b;
        b.nx = solver.nx;
        b.ny = solver.ny;
        const std::string data = b.data(kStretch + solver.options);
        const Study s = solver.pool.empty() ? run_voran(data) : run_voran_with(data, {{"DEDIVA", solver.pool}});
        ASSERT_EQ(s.exit_status, 0) << solver.name << s.screen;
        const std::string listing = s.read("etude_calc.list");
        if (solver.pool.empty()) {
            EXPECT_EQ(listing.find("BLOCK STORAGE"), std::string::npos) << solver.name;
        } else {
            EXPECT_NE(listing.find("(stiffness matrix K) ....................... =           3 records"),
                      std::string::npos)
                << listing;
        }
        if (!solver.options.empty()) {
            EXPECT_NE(listing.find("MULTIFRONTAL"), std::string::npos) << solver.name;
        }
        const auto points = curve(s);
        ASSERT_EQ(points.size(), 6u) << solver.name << s.read("curve.txt");
        EXPECT_EQ(points[0], std::make_pair(0.0, 0.0));
        for (int k = 1; k <= 5; ++k) {
            const double lambda = 1.0 + 0.2 * k;
            expect_near_relative(points[size_t(k)].first, 0.2 * k, 1e-6, solver.name);
            expect_near_relative(points[size_t(k)].second, 2800.0 * std::log(lambda) / lambda, 5e-6, solver.name);
        }
        // v at (1, 1) at the last step, from the listing.
        const auto u = last_displacements(listing);
        ASSERT_TRUE(u.count(b.node(b.nx, b.ny))) << solver.name << listing;
        const auto [ux, uy] = u.at(b.node(b.nx, b.ny));
        expect_near_relative(ux, 1.0, 1e-6, solver.name);
        expect_near_relative(uy, std::pow(2.0, -0.4) - 1.0, 1e-6, solver.name);
        EXPECT_NEAR(uy, -0.2421417, 1e-7);
        // The nodal stresses of every element (xx, yy, xy, zz per node) at
        // the last step.
        const auto stresses = tables(s.read("etude_calc.resu"), "CONTR");
        ASSERT_EQ(stresses.size(), 5u) << solver.name;
        const double l = 2.0, sxx = 2800.0 * std::log(l) / std::pow(l, 0.6), szz = 800.0 * std::log(l) / std::pow(l, 0.6);
        ASSERT_EQ(stresses.back().size(), size_t(16 * b.nx * b.ny));
        for (size_t i = 0; i < stresses.back().size(); i += 4) {
            expect_near_relative(stresses.back()[i], sxx, 1e-6, solver.name);
            EXPECT_NEAR(stresses.back()[i + 1], 0.0, 1e-6 * sxx);
            EXPECT_NEAR(stresses.back()[i + 2], 0.0, 1e-6 * sxx);
            expect_near_relative(stresses.back()[i + 3], szz, 1e-6, solver.name);
        }
        EXPECT_NEAR(sxx, 1280.458, 1e-3);
        EXPECT_NEAR(szz, 365.8453, 1e-4);
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// What the module cannot run with stops it before the first step with
// status 1001 and exit status 1.
TEST(GtepRun, InadmissibleDataStopsBeforeTheFirstStep) {
    struct Case {
        const char *name;
        std::string gtep, material, named;
    };
    const std::string plain = "74 1 1. 2000. 1000. 0. 0. 0. 0. 0.";
    const std::vector<Case> cases = {
        {"NSTEP 0", "0 1e-8\n0\n", plain, "NSTEP"},
        {"STK", kStretch + "STK\nfirst.stk\nsecond.stk\n", plain, "STK"},
        {"curve over the data file", "0 1e-8\n6\n0. 1. 1. 1. 1. 1.\nCRB\netude_calc.data\n", plain,
         "etude_calc.data"},
        {"model 1", kStretch, "1 1 0. 2800. 0.4", "IMOD"},
        {"plane stress", kStretch, "74 3 1. 2000. 1000. 0. 0. 0. 0. 0. 1.", "INAT"},
    };
    for (const Case &c : cases) {
        Block b;
        b.material = c.material;
        const Study s = run_voran(b.data(c.gtep));
        EXPECT_EQ(s.exit_status, 1) << c.name << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n") << c.name;
        EXPECT_NE(s.screen.find(c.named), std::string::npos) << c.name << s.screen;
        EXPECT_EQ(s.screen.find("Pas de Temps"), std::string::npos) << c.name;
        EXPECT_FALSE(s.exists("first.stk")) << c.name;
        EXPECT_NE(s.read("etude_calc.data").find("GTEP"), std::string::npos) << c.name;
        keep_on_failure(s);
    }
}

// The large-strain solids turn no local frame: a node with one (the centre
// node, turned by 30 degrees) is refused before the first step, naming the
// group; the same block without it follows the stretch (the test above).
TEST(GtepRun, ALocalFrameOnASolidIsRefused) {
    Block b;
    std::string data = b.data(kStretch);
    data.insert(data.find("COND\n1\nIMP\n") + 7, "REP\n1\n5\n1\n30.\n1\n");
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n") << s.screen;
    EXPECT_NE(s.screen.find("REP (NOEUD)"), std::string::npos) << s.screen;
    EXPECT_EQ(s.screen.find("Pas de Temps"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// A force above the limit of the block (2800 / e = 1030.06 per unit
// height) has no equilibrium: the Newton iterations wander until a point
// turns inside out (on the skyline, which passes the indefinite tangent) or
// until the tangent has a pivot that the multifrontal Cholesky factor
// cannot take, and the step ends as diverged with the non-convergence
// status (200, exit status 2), never with a solution.
TEST(GtepRun, ForceAboveTheLimitEndsAsDiverged) {
    Block b;
    b.before_gtep = "CHAR\n1\nSOL\n0\n2\n3 3 6 9\n1\n275. 550. 275.\n0\nIMPR\n2 2\n";
    for (const char *solver : {"", "MUL\n1 0\n"}) {
        SCOPED_TRACE(*solver ? "multifrontal" : "skyline");
        std::string data = b.data("0 1e-8\n2\n0. 1.\n" + std::string(solver));
        // The pull is a force, not a displacement: no u on x = 1.
        const size_t at = data.find("2\n3 3 6 9\n1\n1 1 1 \n");
        ASSERT_NE(at, std::string::npos) << data;
        data.erase(at, std::string("2\n3 3 6 9\n1\n1 1 1 \n").size());
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 2) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
        if (!*solver) {
            EXPECT_NE(s.screen.find("(inverted material)"), std::string::npos) << s.screen;
        }
        EXPECT_NE(s.screen.find("STOP because of NO CONVERGENCE"), std::string::npos) << s.screen;
        EXPECT_NE(s.screen.find("STOP in EXGTEP, IERRVQ = 200"), std::string::npos) << s.screen;
        EXPECT_NE(s.read("etude_calc.list").find("DIVERGENCE"), std::string::npos);
        keep_on_failure(s);
    }
}

// Without the rollers on x = 0 nothing holds the block along x: the
// tangent's pivot vanishes, message 100 names the equation, and the step
// ends as diverged (status 200) instead of solving with a correction of
// the size of a rounding error's inverse.
TEST(GtepRun, AMechanismEndsTheStepAsDiverged) {
    Block b;
    b.before_gtep = "CHAR\n1\nSOL\n0\n2\n3 3 6 9\n1\n10. 20. 10.\n0\nIMPR\n2 2\n";
    for (const char *solver : {"", "MUL\n1 0\n"}) {
        SCOPED_TRACE(*solver ? "multifrontal" : "skyline");
        std::string data = b.data("0 1e-8\n2\n0. 1.\n" + std::string(solver));
        for (const std::string cut : {"2\n3 3 6 9\n1\n1 1 1 \n", "2\n3 1 4 7\n1\n0 0 0 \n"}) {
            const size_t at = data.find(cut);
            ASSERT_NE(at, std::string::npos) << data;
            data.erase(at, cut.size());
        }
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 2) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
        EXPECT_NE(s.screen.find("Error in factorisation: negative or zero pivot"), std::string::npos) << s.screen;
        EXPECT_NE(s.screen.find("STOP in EXGTEP, IERRVQ = 200"), std::string::npos) << s.screen;
        EXPECT_NE(s.read("etude_calc.list").find("DIVERGENCE"), std::string::npos);
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// The displacement table of node `node` in the last "DISPLACEMENTS AT
// NODES" of the listing (one node per line, all its values).
std::vector<double> last_values_of(const std::string &listing, int node) {
    const size_t at = listing.rfind("DISPLACEMENTS AT NODES");
    if (at == std::string::npos) return {};
    std::istringstream in(listing.substr(at, listing.find("MANAGEMENT", at) - at));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int n = 0;
        if (!(words >> n) || n != node) continue;
        std::vector<double> v;
        for (double x = 0.0; words >> x;) v.push_back(x);
        return v;
    }
    return {};
}

// A strip L = 10 by 1 of 20 x 1 COQ4 (E = 1.2e6, nu = 0, h = 0.1, EI =
// 100) clamped at x = 0 rolls up under the end moment M = pi EI / (2 L)
// raised in 5 CFT steps: the tip turns by n pi / 10, and at n = 5 the
// strip is a quarter circle of radius R = EI / M: |u_x| = L - R, |w| = R.
TEST(GtepRun, ShellStripRollsUpUnderAnEndMoment) {
    const int n = 20;
    const double length = 10.0, ei = 100.0, pi = 3.14159265358979323846, m = pi * ei / (2 * length);
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << 2 * (n + 1) << " 3\n";
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= n; ++i) d << length * i / n << ' ' << j << " 0\n";
    d << "ELEM\n1 0\n" << n << " 1\n";
    for (int e = 0; e <= n; ++e) d << 4 * e + 1 << (e == n ? "\n" : " ");
    for (int i = 1; i <= n; ++i) d << i << ' ' << i + 1 << ' ' << i + n + 2 << ' ' << i + n + 1 << '\n';
    for (int i = 0; i < n; ++i) d << "COQ4\n";
    for (int i = 0; i < n; ++i) d << "1 ";
    d << "\nstrip\n1 22 4\n0. 1.2e6 0. 0.1 0.1 0.1 0.1\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) d << "2\n2 1 " << n + 2 << '\n' << rank << "\n0 0\n";
    d << "0\nCHAR\n1\nSOL\n0\n2\n2 " << n + 1 << ' ' << 2 * n + 2 << "\n5\n" << m / 2 << ' ' << m / 2 << "\n0\n";
    d << "IMPR\n2 0\nGTEP\n0 1e-8\n6\n0. 1. 1. 1. 1. 1.\nCFT\n0. 0.2 0.4 0.6 0.8 1.\nCRB\ncurve.txt\nSTOP\n";
    const Study s = run_voran(d.str());
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto points = curve(s);
    ASSERT_EQ(points.size(), 6u) << s.read("curve.txt");
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(points[size_t(k)].first, k * pi / 10, 0.01 * k * pi / 10) << k;
        expect_near_relative(points[size_t(k)].second, k * m / 5, 5e-6, "moment");
    }
    const double r = ei / m;
    EXPECT_NEAR(r, 6.3662, 1e-4);
    const std::string listing = s.read("etude_calc.list");
    for (int tip : {n + 1, 2 * n + 2}) {
        const std::vector<double> u = last_values_of(listing, tip);
        ASSERT_EQ(u.size(), 6u) << listing;
        EXPECT_NEAR(std::fabs(u[0]), length - r, 0.01 * (length - r)) << tip;
        EXPECT_NEAR(std::fabs(u[2]), r, 0.01 * r) << tip;
        EXPECT_NEAR(u[4], points[5].first, 1e-6) << tip;
    }
    keep_on_failure(s);
}

// Two COQ4 side by side, the second numbered the other way round: the
// directors of their shared nodes vanish, and GTEP stops with message 701
// before its first step, keeping the results file that LINE wrote before it.
// Two COQ4 in a row (nodes 1 to 6, the second numbered as `second`),
// clamped on x = 0, pulled up at x = 2; `modules` before GTEP.
std::string two_shells(const std::string &second, const std::string &modules) {
    std::string d = "EXEC\nCOOR\n1 0\n6 3\n0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 0\n"
                    "ELEM\n1 0\n2 1\n1 5 9\n1 2 5 4 " +
                    second + "\nCOQ4\nCOQ4\n1 1\nsheet\n1 22 4\n0. 1.2e6 0. 0.1 0.1 0.1 0.1\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) d += "2\n2 1 4\n" + std::to_string(rank) + "\n0 0\n";
    return d + "0\nCHAR\n1\nSOL\n0\n2\n2 3 6\n3\n1. 1.\n0\nIMPR\n2 0\n" + modules +
           "GTEP\n0 1e-8\n2\n0. 1.\nSTOP\n";
}

TEST(GtepRun, AVanishingDirectorStopsAndKeepsTheResultsFile) {
    const Study s = run_voran(two_shells("2 5 6 3", "LINE\n1\n0 0\n"));
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  701\n");
    EXPECT_NE(s.screen.find("STOP in DIRECTOR, IERRVQ = 701"), std::string::npos) << s.screen;
    ASSERT_TRUE(s.exists("etude_calc.rsv4"));
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    EXPECT_FALSE(f.sets.empty());
    keep_on_failure(s);
}

// The shells have no element results under GTEP: with the sequential
// results file on (GEFI), whose CONTR record would carry zeros for them,
// the shell group is refused before the first step; with it off the same
// sheet runs (its displacements are the results).
TEST(GtepRun, ShellsAreRefusedWithTheSequentialResultsFile) {
    const Study s = run_voran(two_shells("2 3 6 5", "GEFI\n1 0\n"));
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n");
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("GEFI IPRESU (no element results of shells under GTEP)"), std::string::npos) << listing;
    EXPECT_EQ(s.screen.find("Pas de Temps"), std::string::npos);
    keep_on_failure(s);
    const Study off = run_voran(two_shells("2 3 6 5", ""));
    EXPECT_EQ(off.exit_status, 0) << off.screen;
    keep_on_failure(off);
}

// One MTH8 unit cube on three rollers stretched along x: the force is
// 2571.4286 ln(lambda) / lambda and the lateral displacement
// lambda^(-2/7) - 1.
TEST(GtepRun, CubeFollowsTheHenckyStretchIn3D) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 3\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n74 1. 2000. 1000. 0. 0. 0. 0. 0. 0.\n";
    d << "COND\n1\nIMP\n2\n4 1 4 5 8\n1\n0 0 0 0\n2\n4 1 2 5 6\n2\n0 0 0 0\n2\n4 1 2 3 4\n3\n0 0 0 0\n";
    d << "2\n4 2 3 6 7\n1\n1 1 1 1\n0\nIMPR\n2 0\nGTEP\n" << kStretch << "STOP\n";
    const Study s = run_voran(d.str());
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto points = curve(s);
    ASSERT_EQ(points.size(), 6u) << s.read("curve.txt");
    for (int k = 1; k <= 5; ++k) {
        const double lambda = 1.0 + 0.2 * k;
        expect_near_relative(points[size_t(k)].second, 18000.0 / 7.0 * std::log(lambda) / lambda, 5e-6, "3D");
    }
    EXPECT_NEAR(points[5].second, 891.1892, 2e-3);
    const std::vector<double> u = last_values_of(s.read("etude_calc.list"), 7);
    ASSERT_GE(u.size(), 3u);
    expect_near_relative(u[1], std::pow(2.0, -2.0 / 7.0) - 1.0, 1e-6, "v");
    expect_near_relative(u[2], std::pow(2.0, -2.0 / 7.0) - 1.0, 1e-6, "w");
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// One MBQ4 stretched in two steps (lambda 1.5 and 2), the second not
// stored: the records of the sequential file byte by byte, and the result
// sets of the direct-access file read back.
TEST(GtepRun, ResultsFilesOfEachStep) {
    Block b;
    b.nx = b.ny = 1;
    const Study s = run_voran(b.data("0 1e-8\n3\n0. 1. 1.\nLIM\n1 1 1\n0. 0.5 1.\nSRE\n1 1 0\n0\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> records = records_of(s.read("etude_calc.resu"));
    size_t at = 0;
    while (at < records.size() && records[at] != header("DEPLA")) ++at;
    ASSERT_LT(at + 9 * 2, records.size() + 1) << records.size();
    EXPECT_EQ(records[at - 1], be32(2)); // NSTEP - 1, before the first step only
    const double v1 = std::pow(1.5, -0.4) - 1.0, v2 = std::pow(2.0, -0.4) - 1.0;
    const std::vector<std::vector<double>> displacements = {{0, 0, 0.5, 0, 0, v1, 0.5, v1}, {0, 0, 1, 0, 0, v2, 1, v2}};
    for (size_t step = 0; step < 2; ++step) {
        const size_t r = at + 9 * step;
        EXPECT_EQ(records[r], header("DEPLA")) << step;
        EXPECT_EQ(records[r + 1], be32(8));
        ASSERT_EQ(records[r + 2].size(), 32u);
        for (size_t i = 0; i < 8; ++i) {
            uint32_t w = 0;
            for (size_t k = 0; k < 4; ++k) w = (w << 8) | uint8_t(records[r + 2][4 * i + k]);
            EXPECT_NEAR(std::bit_cast<float>(w), displacements[step][i], 1e-6) << step << " " << i;
        }
        EXPECT_EQ(records[r + 3], header("CONTR"));
        EXPECT_EQ(records[r + 4], be32(16));
        EXPECT_EQ(records[r + 5].size(), 64u);
        EXPECT_EQ(records[r + 6], header("DEF_PLA"));
        EXPECT_EQ(records[r + 7], be32(4));
        EXPECT_EQ(records[r + 8], reals4({0, 0, 0, 0}));
    }
    EXPECT_EQ(records[at + 9 - 1 + 1], header("DEPLA"));
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "GTEP");
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].type(), "TimeStep");
    EXPECT_EQ(f.sets[0].number(), 1);
    EXPECT_FLOAT_EQ(f.sets[0].head.v[0], 1.0f);
    const Rsv4Block *group = f.sets[0].find("NodesByGroup", 1);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->values.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(group->values[i], displacements[0][i], 1e-6) << i;
    const Rsv4Block *all = f.sets[0].find("AllNodes");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->title(), "NormPlasticStrain");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all->values[i], 0.0f);
    keep_on_failure(s);
}

// NSTEP 1 writes the heads of the files and computes no step; a TEST run
// writes the first line of the curve.
TEST(GtepRun, OneTimePointAndATestRun) {
    Block b;
    b.nx = b.ny = 1;
    // A curve name longer than 16 characters is the whole line.
    const std::string name = "a_load_displacement_curve.txt";
    const Study one = run_voran(b.data("9 1e-8\n1\n0.\nCRB\n  " + name + "  \n"));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    EXPECT_EQ(one.screen.find("Pas de Temps"), std::string::npos);
    EXPECT_EQ(one.read("etude_calc.resu").find(header("DEPLA")), std::string::npos);
    const Rsv4File f = read_rsv4(one.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "GTEP");
    EXPECT_TRUE(f.sets.empty());
    EXPECT_EQ(one.read(name), "    0.000000E+00    0.000000E+00\n");
    keep_on_failure(one);
    b.head = "TEST\n";
    // The options end at the next module: LIMI is not the option LIM.
    const Study test = run_voran(b.data(kStretch + "LIMI\n"));
    EXPECT_EQ(test.exit_status, 1) << test.screen; // LIMI is not built yet
    EXPECT_EQ(test.read("curve.txt"), "    0.000000E+00    0.000000E+00\n");
    EXPECT_EQ(test.screen.find("Pas de Temps"), std::string::npos);
    EXPECT_NE(test.screen.find("calling module LIMI"), std::string::npos) << test.screen;
    keep_on_failure(test);
}

// The pull on x = 1 as condition set 2: the same displacements with the
// curve on and off (the curve pass leaves the prescribed values of the
// model as they were), and the same as with one set; a second GTEP module
// reads its own data.
TEST(GtepRun, TwoConditionSetsWithAndWithoutTheCurve) {
    const std::string lim = "LIM\n1 1 1 1 1 1\n1. 1. 1. 1. 1. 1.\n1 1 1 1 1 1\n0. 0.2 0.4 0.6 0.8 1.\n";
    const std::string times = "0 1e-8\n6\n0. 1. 1. 1. 1. 1.\n";
    std::vector<std::map<int, std::pair<double, double>>> runs;
    for (bool crb : {false, true}) {
        Block b;
        b.two_sets = true;
        // The second module: one step with the pull of its own LIM.
        const std::string second = "GTEP\n0 1e-8\n2\n0. 1.\nLIM\n1 1\n1. 1.\n1 1\n0. 0.5\n";
        const Study s = run_voran(b.data(times + lim + (crb ? "CRB\ncurve.txt\n" : "") + second));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string listing = s.read("etude_calc.list");
        // The last table is the second module's; the one before it ends
        // the first.
        const size_t second_at = listing.rfind("ANALYSIS OF A PROBLEM IN LARGE");
        ASSERT_NE(second_at, std::string::npos);
        runs.push_back(last_displacements(listing.substr(0, second_at)));
        const auto last = last_displacements(listing);
        ASSERT_TRUE(last.count(9));
        EXPECT_NEAR(last.at(9).first, 0.5, 1e-6);
        EXPECT_NEAR(last.at(9).second, std::pow(1.5, -0.4) - 1.0, 1e-6);
        keep_on_failure(s);
    }
    ASSERT_TRUE(runs[0].count(9));
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NEAR(runs[0].at(9).first, 1.0, 1e-6);
    EXPECT_NEAR(runs[0].at(9).second, std::pow(2.0, -0.4) - 1.0, 1e-6);
}

} // namespace
} // namespace voran::whole
