// Whole non-linear runs of module DUVU checked against known answers: a
// thick cylinder of Von Mises material under inner pressure (Lamé's
// elastic solution, convergence up to near the limit pressure 2 K ln(b/a),
// the stop with message 200 beyond it) and Mohr-Coulomb triaxial tests on
// one axisymmetric and one 3D element (the stresses stay the applied ones
// below failure, the run stops above it).
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "strip_footing.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The header records and the load factors of a DUVU module: the factors of
// every increment for load case 1, then for case 2, ...
std::string duvu(int niter, double tol, int imet, const std::vector<double> &factors, int ncases = 1,
                 const std::string &options = "") {
    return "DUVU\n1\n" + std::to_string(factors.size() / size_t(ncases)) + " " + std::to_string(niter) + " " +
           real(tol) + "\n" + std::to_string(imet) + "\n" + line_of(factors) + options;
}

// The rows of the table of the listing whose heading is at `head` (after
// the heading's line and the one below it), up to a rule; table_rows: those
// of the last table under `heading`.
std::vector<std::string> rows_at(const std::string &listing, size_t head) {
    std::vector<std::string> rows;
    if (head == std::string::npos) return rows;
    std::istringstream in(listing.substr(head));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line) && line.find("-----") == std::string::npos) rows.push_back(line);
    return rows;
}

std::vector<std::string> table_rows(const std::string &listing, const std::string &heading) {
    return rows_at(listing, listing.rfind(heading));
}

const std::string kNodalHeading = "NODE       PARAMETERS VALUES";

// The table of nodal values whose heading is at `head`: node -> its values.
std::map<int, std::vector<double>> displacements_at(const std::string &listing, size_t head, int per_node) {
    std::map<int, std::vector<double>> out;
    for (const std::string &row : rows_at(listing, head)) {
        std::istringstream l(row);
        int node = 0;
        while (l >> node) {
            std::vector<double> v(static_cast<size_t>(per_node));
            for (double &d : v) l >> d;
            out[node] = v;
        }
    }
    return out;
}

// The last table of nodal values of the listing.
std::map<int, std::vector<double>> last_displacements(const std::string &listing, int per_node) {
    return displacements_at(listing, listing.rfind(kNodalHeading), per_node);
}

// ---------------------------------------------------------- thick cylinder

TEST(DuvuThickCylinder, ElasticBelowFirstYieldMatchesLame) {
    Ring ring;
    const double p = 80.0;
    const Study study = run_voran(ring.m.data(duvu(20, 1e-5, 2, {p})));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto u = last_displacements(listing, 2);
    const int bore = ring.node(ring.a, 0.0);
    ASSERT_TRUE(u.count(bore)) << listing;
    EXPECT_NEAR(u.at(bore)[0], ring.lame_bore(p), 5e-3 * ring.lame_bore(p));
    EXPECT_EQ(listing.find("      1       1  "), std::string::npos) << "a plastic point below first yield";
    // The run ended normally: no rebuild file is left.
    EXPECT_FALSE(study.exists("etude_calc.rebt"));
    keep_on_failure(study);
}

class DuvuThickCylinderCollapse : public ::testing::TestWithParam<int> {};

TEST_P(DuvuThickCylinderCollapse, ConvergesUpToNearTheLimitAndStopsBeyondIt) {
    Ring ring;
    const int imet = GetParam();
    const double pl = ring.limit_pressure();
    const std::vector<double> factors{80.0, 120.0, 160.0, 190.0, 200.0, 0.95 * pl, 1.05 * pl};
    const int niter = imet == 1 ? 2000 : 50;
    ring.m.gmsh = true;
    const Study study = run_voran(ring.m.data(duvu(niter, 1e-4, imet, factors)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    EXPECT_NE(study.screen.find("STOP because of NO CONVERGENCE"), std::string::npos) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::vector<int> iterations = summary_iterations(listing);
    ASSERT_EQ(iterations.size(), factors.size()) << listing;
    for (size_t i = 0; i + 1 < factors.size(); ++i) EXPECT_LT(iterations[i], niter) << "increment " << i + 1;
    EXPECT_GE(iterations.back(), niter);
    // The converged increments and the failed one are stored.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    int stored = 0;
    for (const Rsv4Set &s : f.sets) {
        if (s.type() != "Increment") continue;
        EXPECT_EQ(s.number(), ++stored);
    }
    EXPECT_EQ(stored, static_cast<int>(factors.size()));
    const std::string msh = study.read("etude_calc.msh");
    for (size_t i = 1; i < factors.size(); ++i)
        for (const char *field : {"u", "v", "sxx"})
            EXPECT_EQ(count(msh, "\"(" + std::to_string(i) + ")_" + field + "\""), 1) << i << field;
    EXPECT_TRUE(study.exists("etude_calc.rebt"));
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuThickCylinderCollapse, ::testing::Values(1, 2),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

// The accelerated methods 11 to 13 converge every increment up to 0.95 of
// the limit pressure, also those that need more than five iterations (where
// the acceleration starts), and end at the bore displacement of IMET 2 run
// with the same tolerance, 1e-4 (method 11 with its secant factor bounded,
// which unbounded overshoots near the limit and diverges there).
class DuvuThickCylinderAccelerated : public ::testing::TestWithParam<int> {};

TEST_P(DuvuThickCylinderAccelerated, ConvergeUpToNearTheLimitLikeImet2) {
    const double tol = 1e-4;
    const int niter = 200;
    auto run = [&](int imet, Study &study, std::vector<int> &iterations, double &bore_u) {
        Ring ring;
        const double pl = ring.limit_pressure();
        const std::vector<double> factors{80.0, 120.0, 160.0, 190.0, 200.0, 0.95 * pl};
        study = run_voran(ring.m.data(duvu(niter, tol, imet, factors)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        iterations = summary_iterations(listing);
        ASSERT_EQ(iterations.size(), factors.size()) << listing;
        const auto u = last_displacements(listing, 2);
        const int bore = ring.node(ring.a, 0.0);
        ASSERT_TRUE(u.count(bore)) << listing;
        bore_u = u.at(bore)[0];
    };
    Study reference, accelerated;
    std::vector<int> it_ref, it_acc;
    double u_ref = 0.0, u_acc = 0.0;
    run(2, reference, it_ref, u_ref);
    run(GetParam(), accelerated, it_acc, u_acc);
    if (::testing::Test::HasFatalFailure()) return;
    for (size_t i = 0; i < it_acc.size(); ++i) EXPECT_LT(it_acc[i], niter) << "increment " << i + 1;
    EXPECT_GT(*std::max_element(it_acc.begin(), it_acc.end()), 5);
    EXPECT_NEAR(u_acc, u_ref, 10 * tol * std::fabs(u_ref));
    keep_on_failure(accelerated);
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuThickCylinderAccelerated, ::testing::Values(11, 12, 13),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

// ----------------------------------------------- thick cylinder, arc length

// A DUVU module of the arc-length method (IMET 21) with MEXE 2, which
// prints the sub-increment tables: the factors of the inner pressure at the
// end of each increment, and option lines.
std::string arc_length(const std::vector<double> &factors, const std::string &options = "") {
    return "DUVU\n2\n" + std::to_string(factors.size()) + " 100 1e-4\n21\n" + line_of(factors) + options;
}

// The load factor printed at the stop of the ultimate load.
double amdat(const std::string &listing) {
    const size_t at = listing.rfind(" AMDAT = ");
    return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + 9, 12));
}

// The rows of the sub-increment tables, in order.
std::vector<std::string> sub_increment_rows(const std::string &listing) {
    std::vector<std::string> rows;
    for (size_t head = listing.find("!    NSI   !"); head != std::string::npos;
         head = listing.find("!    NSI   !", head + 1))
        for (const std::string &row : rows_at(listing, head)) rows.push_back(row);
    return rows;
}

// Increments of 100 kPa: the first two pass the first yield (88.9 kPa) and
// converge; in the third the pressure levels off at the limit 2 K ln(b/a).
TEST(DuvuArcLength, ThickCylinderStopsAtItsLimitPressure) {
    Ring ring;
    const std::vector<double> factors{100.0, 200.0, 300.0};
    const Study study = run_voran(ring.m.data(arc_length(factors)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  202\n");
    EXPECT_NE(study.screen.find(" **** The ultimate load of the structure is reached ****"), std::string::npos)
        << study.screen;
    const std::string listing = study.read("etude_calc.list");
    ASSERT_NE(listing.find("L O A D   S T E P   N U M B E R  3"), std::string::npos) << listing;
    const double reached = factors[1] + amdat(listing) * (factors[2] - factors[1]);
    EXPECT_NEAR(reached, ring.limit_pressure(), 0.03 * ring.limit_pressure()) << listing;
    EXPECT_NE(study.screen.find(" AMDAT = "), std::string::npos);
    // Every increment is stored, the last one too.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    int stored = 0;
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "Increment") {
            EXPECT_EQ(s.number(), ++stored);
        }
    EXPECT_EQ(stored, 3);
    // A table for each increment that needed two sub-increments or more:
    // the first (elastic up to 74.2 kPa in two, then to 100 kPa) and the
    // last, not the second.
    EXPECT_EQ(count(listing, "!    NSI   !"), count(listing, "SUB-STEPS number  2"));
    EXPECT_EQ(count(listing, "!    NSI   !"), 2);
    const std::vector<std::string> rows = sub_increment_rows(listing);
    ASSERT_GE(rows.size(), 4u) << listing;
    EXPECT_NE(rows[2].find("!  1.00000  !"), std::string::npos) << rows[2];
    keep_on_failure(study);
}

class DuvuArcLengthSolvers : public ::testing::TestWithParam<const char *> {};

// The sparse solvers follow the skyline run: the same stop and tables and,
// for a run that ends normally, the state of its restart file (displacements,
// loads, element stresses) within 1e-10.
TEST_P(DuvuArcLengthSolvers, GiveTheSkylineResults) {
    Ring ring;
    const std::vector<double> to_limit{100.0, 200.0, 300.0};
    const Study skyline = run_voran(ring.m.data(arc_length(to_limit)));
    const Study sparse = run_voran(ring.m.data(arc_length(to_limit, GetParam())));
    EXPECT_EQ(sparse.exit_status, 2) << sparse.screen;
    const std::string a = skyline.read("etude_calc.list"), b = sparse.read("etude_calc.list");
    EXPECT_EQ(amdat(a), amdat(b));
    // The sub-increments, their iterations and load factors; the ratios of
    // an elastic sub-increment are round-off.
    std::vector<std::string> ta = sub_increment_rows(a), tb = sub_increment_rows(b);
    for (auto *rows : {&ta, &tb})
        for (std::string &row : *rows) row = row.substr(0, 66);
    EXPECT_EQ(ta, tb);

    const std::vector<double> below{100.0, 200.0};
    const Study skyline_state = run_voran(ring.m.data(arc_length(below, "STK\nstate.rst\n")));
    const Study sparse_state = run_voran(ring.m.data(arc_length(below, std::string("STK\nstate.rst\n") + GetParam())));
    ASSERT_EQ(skyline_state.exit_status, 0) << skyline_state.screen;
    ASSERT_EQ(sparse_state.exit_status, 0) << sparse_state.screen;
    const std::vector<std::string> ra = records_of(skyline_state.read("state.rst"));
    const std::vector<std::string> rb = records_of(sparse_state.read("state.rst"));
    ASSERT_GE(ra.size(), 4u);
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t r : {0u, 1u, 3u}) {
        const std::vector<double> x = reals_of(ra[r].substr(4)), y = reals_of(rb[r].substr(4));
        ASSERT_EQ(x.size(), y.size());
        double diff = 0.0, size = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            diff = std::max(diff, std::fabs(x[i] - y[i]));
            size = std::max(size, std::fabs(x[i]));
        }
        EXPECT_GT(size, 0.0) << "record " << r + 1;
        EXPECT_LE(diff, 1e-10 * size) << "record " << r + 1;
    }
    for (const Study *s : {&skyline, &sparse, &skyline_state, &sparse_state}) keep_on_failure(*s);
}

INSTANTIATE_TEST_SUITE_P(Paths, DuvuArcLengthSolvers, ::testing::Values("MUL\n1 0\n", "PAR\n"),
                         [](const auto &info) { return info.index == 0 ? "Mul" : "Par"; });

// ---------------------------------------------------------- triaxial tests

// The element values of a restart file (its fourth record: a count, then
// the 8-byte reals).
std::vector<double> restart_element_values(const std::string &bytes) {
    const std::vector<std::string> records = records_of(bytes);
    std::vector<double> out;
    if (records.size() < 4) return out;
    const std::string &r = records[3];
    for (size_t at = 4; at + 8 <= r.size(); at += 8) {
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits = bits << 8 | static_cast<unsigned char>(r[at + i]);
        double v = 0.0;
        std::memcpy(&v, &bits, 8);
        out.push_back(v);
    }
    return out;
}

// A unit cell of Mohr-Coulomb soil (c = 10, phi = psi = 30 degrees) held
// on its symmetry planes: load case 1 an all-round pressure of 1, case 2
// an axial pressure of 1 on the top.
struct Triaxial {
    PlaneModel m;
    int ncomp = 4;
    explicit Triaxial(bool axisymmetric) {
        if (axisymmetric) {
            m.type = "MBQ4";
            m.x = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            m.elements = {{1, 2, 3, 4}};
            m.material = "10 2 0.0 1.0E4 0.3 10. 30. 30.";
            m.held = {{1, {1, 2}}, {2, {2}}, {4, {1}}};
            // Faces listed clockwise round the element: the pressure acts
            // inwards.
            m.loads = "CHAR\n1\nPUR\n2 2\n3 2 4 3\n1.\nCHAR\n1\nPUR\n1 2\n4 3\n1.\n";
            return;
        }
        ncomp = 6;
        m.ndim = 3;
        m.type = "MTH8";
        m.x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        m.elements = {{1, 2, 3, 4, 5, 6, 7, 8}};
        m.material = "10 0.0 1.0E4 0.3 10. 30. 30.";
        for (int n = 1; n <= 8; ++n) {
            const auto &p = m.x[size_t(n - 1)];
            for (int d = 0; d < 3; ++d)
                if (p[size_t(d)] == 0.0) m.held[n].push_back(d + 1);
        }
        // The faces x = 1, y = 1 and z = 1, each listed so that the
        // pressure acts inwards.
        m.loads = "CHAR\n1\nPUR\n3 4\n2 6 7 3  3 7 8 4  5 8 7 6\n1.\nCHAR\n1\nPUR\n1 4\n5 8 7 6\n1.\n";
    }
};

const double kCell = 100.0;

class DuvuTriaxial : public ::testing::TestWithParam<bool> {};

TEST_P(DuvuTriaxial, StressesStayTheAppliedOnesBelowFailure) {
    Triaxial t(GetParam());
    const std::string stk = "STK\ntriax.stk\n";
    const Study study = run_voran(t.m.data(duvu(20, 1e-6, 2, {kCell, kCell, 0.0, 230.0}, 2, stk)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> v = restart_element_values(study.read("triax.stk"));
    ASSERT_GE(v.size(), size_t(t.ncomp)) << study.screen;
    // Compression negative: the cell pressure on the sides, the axial
    // pressure 100 + 230 on the top.
    const std::vector<double> expected =
        t.ncomp == 4 ? std::vector<double>{-kCell, -330.0, 0.0, -kCell}
                     : std::vector<double>{-kCell, -kCell, -330.0, 0.0, 0.0, 0.0};
    for (size_t i = 0; i < v.size(); ++i) {
        const double want = expected[i % expected.size()];
        EXPECT_NEAR(v[i], want, 1e-8 * 330.0) << "value " << i + 1;
    }
    keep_on_failure(study);
}

TEST_P(DuvuTriaxial, FailsAboveTheMohrCoulombDeviator) {
    Triaxial t(GetParam());
    // Failure at 2 (c cos phi + s3 sin phi) / (1 - sin phi) = 234.64.
    const Study study = run_voran(t.m.data(duvu(200, 1e-6, 1, {kCell, kCell, kCell, 0.0, 230.0, 240.0}, 2)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::vector<int> iterations = summary_iterations(study.read("etude_calc.list"));
    ASSERT_EQ(iterations.size(), 3u);
    EXPECT_LT(iterations[1], 200);
    keep_on_failure(study);
}


// The same cell as a toolbox group (ELAS 0, CRT 4 without potential: the
// associated flow of model 10 with psi = phi), ELEM without the group print.
std::string toolbox_triaxial(Triaxial &t, const std::string &duvu_text, bool axisymmetric) {
    t.m.material = std::string(axisymmetric ? "10000 2" : "10000") + "\nRHO 0.\nELAS 0 1.0E4 0.3\nCRT 4 10. 30.";
    std::string data = t.m.data(duvu_text);
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    return data;
}

// Under IMET 1 the run of model 10: iteration counts, the stresses of the
// restart file and (axisymmetry) the displacements.
TEST_P(DuvuTriaxial, ToolboxMohrCoulombGroupGivesTheRunOfModel10) {
    std::vector<int> iterations[2];
    std::map<int, std::vector<double>> u[2];
    std::vector<double> values[2];
    for (int run = 0; run < 2; ++run) {
        Triaxial t(GetParam());
        const std::string text = duvu(200, 1e-6, 1, {kCell, kCell, 0.0, 230.0}, 2, "STK\ntriax.stk\n");
        std::string data = t.m.data(text);
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const Study study = run_voran(run == 0 ? data : toolbox_triaxial(t, text, GetParam()));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        iterations[run] = summary_iterations(listing);
        u[run] = last_displacements(listing, GetParam() ? 2 : 3);
        values[run] = restart_element_values(study.read("triax.stk"));
        keep_on_failure(study);
    }
    EXPECT_EQ(iterations[1], iterations[0]);
    const size_t nstress = size_t(Triaxial(GetParam()).ncomp) * (GetParam() ? 4 : 8);
    ASSERT_GE(values[0].size(), nstress);
    ASSERT_GE(values[1].size(), nstress);
    for (size_t i = 0; i < nstress; ++i) EXPECT_NEAR(values[1][i], values[0][i], 1e-6 * 330.0) << i;
    if (!GetParam()) return;
    double umax = 0.0;
    for (const auto &[n, v] : u[0])
        for (double x : v) umax = std::max(umax, std::fabs(x));
    ASSERT_GT(umax, 0.0);
    ASSERT_EQ(u[1].size(), u[0].size());
    for (const auto &[n, v] : u[0])
        for (size_t d = 0; d < v.size(); ++d) EXPECT_NEAR(u[1].at(n)[d], v[d], 1e-6 * umax) << n << " " << d;
}

// Under IMET 1 and 2 the axial pressure 330 converges, 340 fails (failure
// at 334.64).
TEST_P(DuvuTriaxial, ToolboxMohrCoulombGroupFailsAboveTheDeviator) {
    for (int imet : {1, 2}) {
        Triaxial t(GetParam());
        const Study study = run_voran(
            toolbox_triaxial(t, duvu(200, 1e-6, imet, {kCell, kCell, kCell, 0.0, 230.0, 240.0}, 2), GetParam()));
        EXPECT_EQ(study.exit_status, 2) << imet << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n") << imet;
        const std::vector<int> iterations = summary_iterations(study.read("etude_calc.list"));
        ASSERT_EQ(iterations.size(), 3u) << imet;
        EXPECT_LT(iterations[1], 200) << imet;
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(Elements, DuvuTriaxial, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Axisymmetric" : "Solid"; });

// The unit cube of modified Cam-Clay (ELAS 0: E = 1e4, nu = 0.25, K =
// 6666.7; CRT 6: M = 1.2, pc0 = 100; ECR 1: lambda = 0.2, kappa = 0.05,
// e0 = 1) under an all-round pressure raised to 200 in 100 increments
// (IMET 101): elastic up to pc0, then on the virgin line, so that
// 3 delta / L = 200 / K + (lambda - kappa) / (1 + e0) ln 2 = 0.08199.
TEST(DuvuCamClayCube, VolumetricStrainFollowsTheVirginLine) {
    Triaxial t(false);
    t.m.loads = t.m.loads.substr(0, t.m.loads.find("CHAR", 1)); // the all-round case alone
    t.m.material = "10000\nRHO 0.\nELAS 0 1.0E4 0.25\nCRT 6 1.2 100.\nECR 1 0.2 0.05 1.";
    std::vector<double> factors;
    for (int i = 1; i <= 100; ++i) factors.push_back(2.0 * i);
    std::string data = t.m.data(duvu(100, 1e-6, 101, factors));
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    // The 3D listing heads its nodal table with wider columns.
    const std::string listing = study.read("etude_calc.list");
    const auto u = displacements_at(listing, listing.rfind("NODE          PARAMETERS VALUES"), 3);
    ASSERT_TRUE(u.count(7)) << listing;
    const double k = 1.0e4 / (3 * (1 - 2 * 0.25)), ev = 200 / k + 0.15 / 2 * std::log(2.0);
    EXPECT_NEAR(ev, 0.08199, 1e-5);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(-3 * u.at(7)[size_t(d)], ev, 0.002 * ev) << d;
    keep_on_failure(study);
}

// ------------------------------------------------------- Prandtl footing

// The rows of the printed reaction table: node -> its summed forces.
std::map<int, std::vector<double>> printed_reactions(const std::string &listing) {
    std::map<int, std::vector<double>> out;
    for (const std::string &row : table_rows(listing, "Reactions at nodes")) {
        std::istringstream l(row);
        int node = 0;
        double u = 0, v = 0;
        if (l >> node >> u >> v) out[node] = {u, v};
    }
    return out;
}


// Half model 10 m x 5 m of MBQ8 under a strip footing of half width 1 on
// weightless Tresca soil (Mohr-Coulomb with phi = psi = 0, c = 10), graded
// towards the footing; the footing's nodes settled (rigid) or its face
// loaded by a unit pressure (flexible).
PlaneModel footing_model(bool rigid) {
    return strip_footing({0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6.5, 8, 10},
                         {0, -0.25, -0.5, -0.75, -1, -1.5, -2, -2.75, -3.75, -5}, "10 1 0.0 1.0E4 0.3 10. 0. 0.", false,
                         rigid ? -0.01 : 0.0);
}

// The rigid smooth footing: the vertical resultant under it levels off at
// Prandtl's (2 + pi) c per unit width.
TEST(DuvuFooting, BearingPressureLevelsOffAtPrandtlsValue) {
    const PlaneModel m = footing_model(true);
    // Settlements of 0.005 m to 0.08 m: the factors of the condition set.
    const std::vector<double> factors{0.5, 1, 1.5, 2, 3, 4, 5, 6, 7, 8};
    const Study study = run_voran(m.data(duvu(1000, 1e-3, 1, factors, 1, "REA\n3\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    std::vector<double> resultants;
    const std::string label = "Sum of internal forces direction 2=";
    for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
        resultants.push_back(std::stod(listing.substr(at + label.size(), 15)));
    ASSERT_EQ(resultants.size(), factors.size()) << listing;
    const double prandtl = (2 + std::numbers::pi) * 10.0;
    const double last = -resultants.back(), before = -resultants[resultants.size() - 2];
    EXPECT_NEAR(last, prandtl, 0.05 * prandtl);
    EXPECT_NEAR(last, before, 0.01 * prandtl);
    // The first increment is elastic and far below the limit.
    EXPECT_LT(-resultants.front(), 0.6 * prandtl);
    // The reactions of option REA at the footing's nodes, plastic soil
    // around them, carry the same resultant.
    double footing = 0.0;
    for (const auto &[n, f] : printed_reactions(listing))
        if (m.settled.count(n)) footing += f[1];
    EXPECT_NEAR(footing, resultants.back(), 1e-3 * prandtl);
    keep_on_failure(study);
}

// ------------------------------------------------ hardening-law footings

// A box 5 m x 4 m of MBQ8 held on its sides and base, a surcharge on its
// whole top (load case 1, held at its value) and a strip footing of half
// width 1 on the left of the top (case 2, rising): the whole model turned
// by `degrees` about the origin, supports and pressures with it, so that
// the answer turns with it.  footing_point: the node at (0.5, 0) before
// the turn.
struct LoadedBox {
    PlaneModel m;
    int footing_point = 0;
    double c = 1.0, s = 0.0;
};

LoadedBox loaded_box(const std::string &material, double surcharge, double degrees, bool start_stressed = false) {
    const std::vector<double> xs{0, 0.25, 0.5, 0.75, 1.0, 1.5, 2, 3, 4, 5}, ys{0, -0.25, -0.5, -1, -1.5, -2.5, -4};
    LoadedBox b;
    b.c = std::cos(degrees * std::numbers::pi / 180);
    b.s = std::sin(degrees * std::numbers::pi / 180);
    PlaneModel &m = b.m;
    m.type = "MBQ8";
    m.material = material;
    std::map<std::pair<long, long>, int> ids;
    const auto node = [&](double x, double y) {
        const std::pair<long, long> key{std::lround(x * 1e6), std::lround(y * 1e6)};
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        m.x.push_back({x * b.c - y * b.s, x * b.s + y * b.c});
        const int n = static_cast<int>(m.x.size());
        ids.emplace(key, n);
        if (x == 0.0 || x == 5.0 || y == -4.0) m.held[n] = {1, 2};
        return n;
    };
    std::vector<int> footing, top;
    for (size_t j = 0; j + 1 < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j + 1], y1 = ys[j];
            m.elements.push_back({node(x0, y0), node(x1, y0), node(x1, y1), node(x0, y1), node((x0 + x1) / 2, y0),
                                  node(x1, (y0 + y1) / 2), node((x0 + x1) / 2, y1), node(x0, (y0 + y1) / 2)});
            if (j != 0) continue;
            const std::vector<int> face{node(x0, 0), node(x1, 0), node((x0 + x1) / 2, 0)};
            top.insert(top.end(), face.begin(), face.end());
            if (x1 <= 1.0) footing.insert(footing.end(), face.begin(), face.end());
        }
    // Started stressed: the soil also starts under an all-round stress of
    // the surcharge's magnitude (load type SIG, option 1), from which a
    // model that cannot start unstressed (28) sets its hardening state.
    const std::string sig = "-" + real(surcharge);
    const std::string start = start_stressed ? "SIG\n0 0\n1\n1 1 " + sig + " " + sig + " 0. " + sig + "\n" : "";
    m.loads = "CHAR\n1\n" + start + "PUR\n" +
              std::to_string(top.size() / 3) + " 3\n" + line_of(top) + real(surcharge) + "\nCHAR\n1\nPUR\n" + std::to_string(footing.size() / 3) + " 3\n" + line_of(footing) + "1.\n";
    b.footing_point = node(0.5, 0.0);
    return b;
}

// The settlement of the footing point, along the turned vertical, from
// the last table of nodal values; NaN when the listing lacks it.
double footing_settlement(const Study &study, const LoadedBox &b) {
    const auto u = last_displacements(study.read("etude_calc.list"), 2);
    if (!u.count(b.footing_point)) return std::nan("");
    const std::vector<double> &d = u.at(b.footing_point);
    return -(-d[0] * b.s + d[1] * b.c);
}

// Mohr-Coulomb softening past the end of its range (model 22: c =
// sqrt(A kappa + B)/2 from 10 to 0 at kappa = 0.02), the Nova 1987 model
// (38), the two-mechanism model 28 and Lade's two surfaces (31) (both in
// Pa, started under an all-round 1e5) under a footing driven into yield: the runs converge with
// finite values, and the settlement of model 38 does not depend on the axes
// (the same on the box turned by 30 degrees).
TEST(DuvuFooting, HardeningLawsConvergeAndModel38IsIndependentOfTheAxes) {
    struct Case {
        const char *material;
        double surcharge;
        std::vector<double> factors;
        bool start_stressed = false;
    };
    const Case cases[] = {
        {"22 1 0. 1.E4 0.3 0. 30. 0. -20000. 400.", 20, {4, 8, 12, 16, 20, 24}},
        {"38 1 0. 1.E4 0.3 1.5 0.02 0.01 1. 1. 0.3 0.2 100.", 50, {20, 40, 60, 80, 100, 120}},
        {"28 1 0. 5.E7 0.3 0.5 0. 5.E7 0. 0.5 1. 0.3 0.01 100. 1. 0.1 0.2 0.", 1e5, {2e4, 4e4, 6e4, 8e4, 1e5, 1.2e5}, true},
        {"31 1 0. 5.E7 0.3 1.E-3 1.5 1.E5 0.1 30. 1.E5 0.2 -1. 0.5 1.5 0. 0.05 1.", 1e5,
         {2e4, 4e4, 6e4, 8e4, 1e5, 1.2e5}, true},
    };
    for (const Case &k : cases) {
        std::vector<double> factors(k.factors.size(), 1.0);
        factors.insert(factors.end(), k.factors.begin(), k.factors.end());
        double settlements[2] = {0, 0};
        for (int turned = 0; turned < 2; ++turned) {
            const LoadedBox b = loaded_box(k.material, k.surcharge, turned ? 30.0 : 0.0, k.start_stressed);
            const Study study = run_voran(b.m.data(duvu(300, 1e-3, 1, factors, 2)));
            ASSERT_EQ(study.exit_status, 0) << k.material << "\n" << study.screen;
            const std::string listing = study.read("etude_calc.list");
            EXPECT_EQ(listing.find("NaN"), std::string::npos) << k.material;
            EXPECT_EQ(count(listing, "NO CONVERGENCE"), 0) << k.material;
            settlements[turned] = footing_settlement(study, b);
            EXPECT_GT(settlements[turned], 0.0) << k.material;
            keep_on_failure(study);
        }
        if (std::string(k.material).substr(0, 2) == "38") {
            EXPECT_NEAR(settlements[1], settlements[0], 1e-6 * settlements[0]);
        }
    }
}

// ---------------------------------------------------------------- restarts

double bore_displacement(const Study &study, Ring &ring) {
    const auto u = last_displacements(study.read("etude_calc.list"), 2);
    const int bore = ring.node(ring.a, 0.0);
    return u.count(bore) ? u.at(bore)[0] : 0.0;
}

// The module split in two by a restart file (STK, then INI with the load
// added on top) ends where one uninterrupted module ends, and whether the
// two modules share a data file or not makes no difference.
TEST(DuvuRestart, TwoModulesEndWhereOneEnds) {
    const double tol = 1e-6;
    Ring whole;
    const Study one = run_voran(whole.m.data(duvu(100, tol, 2, {80.0, 120.0, 160.0, 200.0})));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const double reference = bore_displacement(one, whole);
    ASSERT_GT(reference, 0.0);

    Ring split;
    const std::string first = duvu(100, tol, 2, {80.0, 120.0}, 1, "STK\nstate.stk\n");
    const std::string second = duvu(100, tol, 2, {40.0, 80.0}, 1, "INI\nstate.stk\n");
    const Study together = run_voran(split.m.data(first + second));
    ASSERT_EQ(together.exit_status, 0) << together.screen;
    EXPECT_NEAR(bore_displacement(together, split), reference, 10 * tol * reference);

    const Study run1 = run_voran(split.m.data(first));
    ASSERT_EQ(run1.exit_status, 0) << run1.screen;
    const Study run2 = run_voran_with(split.m.data(second), {{"state.stk", run1.read("state.stk")}});
    ASSERT_EQ(run2.exit_status, 0) << run2.screen;
    EXPECT_EQ(last_displacements(run2.read("etude_calc.list"), 2),
              last_displacements(together.read("etude_calc.list"), 2));
    for (const Study *s : {&one, &together, &run1, &run2}) keep_on_failure(*s);
}

// The module stopped after two increments (STK) and taken up by another
// (INI) with the factors of the rest as increments over the restored load
// is the uninterrupted module's tail: the out-of-balance forces left by the
// second increment go into the third, and the first solution after the
// restart takes the matrix the method would have taken there, so that every
// iteration, ratio, displacement and stress is the same, in one data file
// as in two runs.  Under the tangent method (IMET 2) the first tangent of
// an increment is that of the return of the increment before, from the
// state that increment started at, which the file does not hold: the
// iterations are the same and reach the same state to the precision of the
// results file, their last ratios (at the round-off of the forces) differ.
TEST(DuvuRestart, TheRestartedModuleIsTheTailOfTheWholeOne) {
    for (const int imet : {1, 2, 3, 11, 12, 13, 101}) {
        SCOPED_TRACE("IMET " + std::to_string(imet));
        Ring ring;
        StoppedRun c;
        c.model = ring.m.data("");
        c.model.erase(c.model.rfind("STOP\n"));
        c.whole = duvu(100, 1e-6, imet, {80.0, 120.0, 150.0, 170.0});
        c.first = duvu(100, 1e-6, imet, {80.0, 120.0}, 1, "STK\nstate.stk\n");
        c.second = duvu(100, 1e-6, imet, {30.0, 50.0}, 1, "INI\nstate.stk\n");
        c.file = "state.stk";
        const RestartRuns r = run_stopped_and_restarted(c);
        const std::string banner = "L O A D   S T E P   N U M B E R";
        if (imet != 2) {
            expect_restarted_as_whole(r, banner, 2);
        } else {
            ASSERT_TRUE(r.ok);
            expect_results_as_whole(r, false);
            const std::vector<int> whole = summary_iterations(r.whole.read("etude_calc.list")),
                                   second = summary_iterations(r.second.read("etude_calc.list"));
            ASSERT_EQ(whole.size(), 4u);
            EXPECT_EQ(second, std::vector<int>(whole.begin() + 2, whole.end()));
            const auto first_iterations = [&](const Study &s) {
                std::vector<std::string> rows;
                for (const std::string &step : listing_steps(s.read("etude_calc.list"), banner)) {
                    const size_t at = step.find("!      1   !");
                    rows.push_back(at == std::string::npos ? "" : step.substr(at, step.find('\n', at) - at));
                }
                return rows;
            };
            const std::vector<std::string> a = first_iterations(r.whole), b = first_iterations(r.second);
            EXPECT_EQ(b, std::vector<std::string>(a.begin() + 2, a.end()));
        }
        keep_on_failure(r);
    }
}

// A restart file records the rule of its stresses and states: a module that
// integrates on another rule (ITC 1 after the default 11; the ring's MBQ8
// have 4 points on the one, 9 on the other) refuses it, naming both, while
// a module of the file's rule goes on from it to the end of the
// uninterrupted run.  A file without the rule (written before it was
// recorded) is taken on the module's own rule, as it always was, with a
// warning.
TEST(DuvuRestart, AFileOfAnotherRuleIsRefusedAndAnOlderOneTakenWithAWarning) {
    const double tol = 1e-6;
    Ring ring;
    const Study whole = run_voran(ring.m.data(duvu(100, tol, 2, {80.0, 120.0, 160.0, 200.0})));
    ASSERT_EQ(whole.exit_status, 0) << whole.screen;
    const double reference = bore_displacement(whole, ring);
    ASSERT_GT(reference, 0.0);
    const Study first = run_voran(ring.m.data(duvu(100, tol, 2, {80.0, 120.0}, 1, "STK\nstate.stk\n")));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string file = first.read("state.stk");
    const std::string second = duvu(100, tol, 2, {40.0, 80.0}, 1, "INI\nstate.stk\n");

    const Study other = run_voran_with(ring.m.data(duvu(100, tol, 2, {40.0, 80.0}, 1, "ITC\n1\nINI\nstate.stk\n")),
                                       {{"state.stk", file}});
    EXPECT_EQ(other.exit_status, 1) << other.screen;
    EXPECT_NE(other.screen.find("STOP in RPMCNL, IERRVQ = 312"), std::string::npos) << other.screen;
    EXPECT_NE(other.screen.find("the restart file holds its stresses and states at the points of rule 11 (ITC 11), "
                                "this module at those of rule 1 (ITC 1)"),
              std::string::npos)
        << other.screen;

    const Study same = run_voran_with(ring.m.data(second), {{"state.stk", file}});
    ASSERT_EQ(same.exit_status, 0) << same.screen;
    EXPECT_NEAR(bore_displacement(same, ring), reference, 10 * tol * reference);
    const std::string warning = "WARNING: the restart file does not record the rule of its stresses";
    EXPECT_EQ(same.screen.find(warning), std::string::npos);

    const Study older = run_voran_with(ring.m.data(second), {{"state.stk", restart_without_rule(file)}});
    ASSERT_EQ(older.exit_status, 0) << older.screen;
    EXPECT_NE(older.screen.find(warning), std::string::npos) << older.screen;
    EXPECT_EQ(last_displacements(older.read("etude_calc.list"), 2), last_displacements(same.read("etude_calc.list"), 2));
    for (const Study *s : {&whole, &first, &other, &same, &older}) keep_on_failure(*s);
}

// A run that failed for want of iterations leaves its rebuild file; a run
// that starts from it (REB) with more iterations ends at the state of an
// uninterrupted run.  The file it read is kept; the run's own file goes.
TEST(DuvuRestart, AFailedRunResumesFromItsRebuildFile) {
    const double tol = 1e-6;
    Ring ring;
    const Study whole = run_voran(ring.m.data(duvu(100, tol, 2, {80.0, 120.0, 160.0, 200.0})));
    ASSERT_EQ(whole.exit_status, 0) << whole.screen;
    const double reference = bore_displacement(whole, ring);

    // Two iterations do not converge the first plastic increment.
    const Study failed = run_voran(ring.m.data(duvu(2, tol, 2, {80.0, 120.0, 160.0, 200.0})));
    ASSERT_EQ(failed.exit_status, 2) << failed.screen;
    ASSERT_TRUE(failed.exists("etude_calc.rebt"));
    const std::vector<int> done = summary_iterations(failed.read("etude_calc.list"));
    ASSERT_EQ(done.size(), 2u);

    const Study resumed = run_voran_with(ring.m.data(duvu(100, tol, 2, {120.0, 160.0, 200.0}, 1, "REB\nfailed.reb\n")),
                                         {{"failed.reb", failed.read("etude_calc.rebt")},
                                          {"etude_calc.rebt", "an older run's file"}});
    ASSERT_EQ(resumed.exit_status, 0) << resumed.screen;
    EXPECT_NEAR(bore_displacement(resumed, ring), reference, 10 * tol * reference);
    EXPECT_TRUE(resumed.exists("failed.reb"));
    EXPECT_FALSE(resumed.exists("etude_calc.rebt"));
    for (const Study *s : {&whole, &failed, &resumed}) keep_on_failure(*s);
}

// After a failure the run's own rebuild file is written whatever the last
// convergence flag, over an older run's file.
TEST(DuvuRestart, AFailureAlwaysWritesTheRebuildFile) {
    Ring ring;
    const double pl = ring.limit_pressure();
    const Study study = run_voran_with(ring.m.data(duvu(50, 1e-4, 2, {80.0, 1.05 * pl})),
                                       {{"etude_calc.rebt", "an older run's file"}});
    ASSERT_EQ(study.exit_status, 2) << study.screen;
    const std::vector<std::string> records = records_of(study.read("etude_calc.rebt"));
    // Displacements, their increment, loads, load increment, residual,
    // element values, paging, states.
    EXPECT_EQ(records.size(), 8u);
    keep_on_failure(study);
}

// ---------------------------------------------------------------- reactions

// A block of nx x ny MBQ8 cells of width w and height h, in plane strain,
// elastic in the range of the test (Von Mises with a large strength), held
// vertically along its base and horizontally at its left corner; case 1 a
// unit pressure on its top.
struct Block {
    int nx = 2, ny = 2;
    double w = 2.0, h = 1.0;
    PlaneModel m;
    std::map<std::pair<int, int>, int> ids; // (2i, 2j) on the half grid

    int node(int i2, int j2) {
        if (auto it = ids.find({i2, j2}); it != ids.end()) return it->second;
        m.x.push_back({w * i2 / (2.0 * nx), h * j2 / (2.0 * ny)});
        const int n = static_cast<int>(m.x.size());
        ids.emplace(std::pair{i2, j2}, n);
        if (j2 == 0) m.held[n].push_back(2);
        if (j2 == 0 && i2 == 0) m.held[n].push_back(1);
        return n;
    }
    Block() {
        m.type = "MBQ8";
        m.material = "11 1 0.0 1.0E4 0.3 1.0E6";
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int a = 2 * i, b = 2 * j;
                m.elements.push_back({node(a, b), node(a + 2, b), node(a + 2, b + 2), node(a, b + 2), node(a + 1, b),
                                      node(a + 2, b + 1), node(a + 1, b + 2), node(a, b + 1)});
            }
        // The top from left to right: the pressure pushes down.
        std::vector<int> faces;
        for (int i = 0; i < nx; ++i)
            faces.insert(faces.end(), {node(2 * i, 2 * ny), node(2 * i + 2, 2 * ny), node(2 * i + 1, 2 * ny)});
        m.loads = "CHAR\n1\nPUR\n" + std::to_string(nx) + " 3\n" + line_of(faces) + "1.\n";
    }
    bool on_base(int n) const { return m.x[size_t(n - 1)][1] == 0.0; }
};

class DuvuReactionBalance : public ::testing::TestWithParam<int> {};

TEST_P(DuvuReactionBalance, PrintedForcesAtTheSupportsBalanceTheLoad) {
    Block block;
    const double q = 10.0;
    const Study study = run_voran(block.m.data(duvu(10, 1e-8, GetParam(), {0.5 * q, q}, 1, "REA\n3\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto forces = printed_reactions(study.read("etude_calc.list"));
    ASSERT_FALSE(forces.empty()) << study.read("etude_calc.list");
    double vertical = 0.0, horizontal = 0.0;
    int supports = 0;
    for (const auto &[n, f] : forces) {
        if (!block.on_base(n)) continue;
        ++supports;
        vertical += f[1];
        horizontal += f[0];
    }
    EXPECT_EQ(supports, 2 * block.nx + 1);
    // Five digits are printed per value.
    EXPECT_NEAR(vertical, q * block.w, 1e-4 * q * block.w);
    EXPECT_NEAR(horizontal, 0.0, 1e-4 * q * block.w);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuReactionBalance, ::testing::Values(1, 2),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

// The reaction table of a reaction file: its three records as reals.
std::vector<double> reaction_table_of(const std::string &bytes) {
    const std::vector<std::string> records = records_of(bytes);
    if (records.size() != 3) return {};
    return reals_of(records[2]);
}

TEST(DuvuReactions, AStoredTableIsReadBackAndGoesOn) {
    Block block;
    const double q = 10.0;
    const Study first = run_voran(block.m.data(duvu(10, 1e-8, 1, {q}, 1, "REA\n1\nfirst.rea\n")));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string stored = first.read("first.rea");
    const std::vector<double> t1 = reaction_table_of(stored);
    ASSERT_GT(t1.size(), 3u);
    ASSERT_EQ(static_cast<size_t>(t1[0]), t1.size());
    // One group: its block from P(1); the stiffness sums of the base
    // nodes carry the load.
    const size_t nel = static_cast<size_t>(t1[1]), p = static_cast<size_t>(t1[2 + nel]) - 1;
    const size_t nb = static_cast<size_t>(t1[p]);
    double vertical = 0.0;
    for (size_t k = 1; k <= nb; ++k)
        if (block.on_base(static_cast<int>(t1[p + k]))) vertical += t1[p + nb + (k - 1) * 4 + 2];
    EXPECT_NEAR(vertical, q * block.w, 1e-8 * q * block.w);

    // The same load again from the stored table: every sum doubles, the
    // node lists stay.
    const Study second = run_voran_with(block.m.data(duvu(10, 1e-8, 1, {q}, 1, "REA\n2\nfirst.rea\nsecond.rea\n")),
                                        {{"first.rea", stored}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    const std::vector<double> t2 = reaction_table_of(second.read("second.rea"));
    ASSERT_EQ(t2.size(), t1.size());
    const double scale = q * block.w;
    for (size_t i = 0; i < t1.size(); ++i) {
        const bool whole = std::fabs(t1[i] - std::floor(t1[i]) - 0.1) < 1e-5;
        if (whole) EXPECT_EQ(t2[i], t1[i]) << i;
        else EXPECT_NEAR(t2[i], 2 * t1[i], 1e-9 * scale) << i;
    }
    keep_on_failure(first);
    keep_on_failure(second);
}

TEST(DuvuReactions, ARereadFileOfAnotherModelOrCutShortStops) {
    Block block;
    const Study first = run_voran(block.m.data(duvu(10, 1e-8, 1, {10.0}, 1, "REA\n1\nfirst.rea\n")));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string stored = first.read("first.rea");
    std::vector<std::string> records = records_of(stored);
    ASSERT_EQ(records.size(), 3u);
    const std::string data = block.m.data(duvu(10, 1e-8, 1, {10.0}, 1, "REA\n2\nfirst.rea\nsecond.rea\n"));

    // The length record of a longer table.
    std::string longer = stored;
    std::string length = records[0];
    double l = 0.0;
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits = bits << 8 | static_cast<unsigned char>(length[i]);
    std::memcpy(&l, &bits, 8);
    l += 1.0;
    std::memcpy(&bits, &l, 8);
    for (size_t i = 0; i < 8; ++i) longer[4 + i] = static_cast<char>(bits >> (56 - 8 * i));
    const Study other = run_voran_with(data, {{"first.rea", longer}});
    EXPECT_EQ(other.exit_status, 1) << other.screen;
    EXPECT_EQ(other.read("etude_calc.mesg"), "  312\n");
    EXPECT_NE(other.screen.find("ERROR READING BACK THE REA FILE"), std::string::npos) << other.screen;

    // The file without its table.
    const Study cut = run_voran_with(data, {{"first.rea", stored.substr(0, stored.size() - records[2].size() - 8)}});
    EXPECT_EQ(cut.exit_status, 1) << cut.screen;
    EXPECT_EQ(cut.read("etude_calc.mesg"), "  400\n");
    keep_on_failure(first);
    keep_on_failure(other);
    keep_on_failure(cut);
}

// ------------------------------------------- load-displacement curve, works

// Every table of nodal values of the listing, in order.
std::vector<std::map<int, std::vector<double>>> displacement_tables(const std::string &listing, int per_node) {
    std::vector<std::map<int, std::vector<double>>> out;
    // The heading stands twice on its line, over the table's two columns.
    for (size_t at = listing.find(kNodalHeading); at != std::string::npos;
         at = listing.find(kNodalHeading, listing.find('\n', at)))
        out.push_back(displacements_at(listing, at, per_node));
    return out;
}

// The lines of a text file.
std::vector<std::string> text_lines(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DuvuLoadPath, CurveHasTheHeadingAndOneLinePerConvergedIncrement) {
    Ring ring;
    const double pl = ring.limit_pressure();
    const std::vector<double> factors{80.0, 120.0, 160.0, 190.0, 200.0, 0.95 * pl, 1.05 * pl};
    const int bore = ring.node(ring.a, 0.0);
    const std::string sfc = "SFC\n" + std::to_string(bore) + " 1 1\ncurve.txt\n";
    const Study study = run_voran(ring.m.data(duvu(50, 1e-4, 2, factors, 1, sfc)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    const std::vector<std::string> lines = text_lines(study.read("curve.txt"));
    ASSERT_EQ(lines.size(), 7 + factors.size() - 1) << study.read("curve.txt");
    for (size_t i : {0, 1, 4, 6}) EXPECT_EQ(lines[i], "#");
    EXPECT_EQ(lines[5], "#        VFT            ddl");
    EXPECT_EQ(lines[2].substr(0, 2), "# ");
    EXPECT_EQ(lines[2].substr(18, 21), std::string(21, ' '));
    EXPECT_EQ(lines[2].substr(39), ": etude");
    EXPECT_EQ(lines[3].substr(39), ": calc ");

    const auto tables = displacement_tables(study.read("etude_calc.list"), 2);
    ASSERT_GE(tables.size(), factors.size() - 1);
    for (size_t i = 0; i + 1 < factors.size(); ++i) {
        const std::string &line = lines[7 + i];
        ASSERT_EQ(line.size(), 30u) << line;
        EXPECT_NEAR(std::stod(line.substr(0, 15)), factors[i], 5e-9) << line;
        const double u = std::stod(line.substr(15));
        const double printed = tables[i].at(bore)[0];
        EXPECT_NEAR(u, printed, 1e-4 * std::fabs(printed) + 1e-8) << "increment " << i + 1;
    }
    // The first increment is elastic.
    EXPECT_NEAR(std::stod(lines[7].substr(15)), ring.lame_bore(factors[0]), 5e-3 * ring.lame_bore(factors[0]));
    keep_on_failure(study);
}

// The work of the unit top pressure of the block on its settlement
// q (1 - nu^2) h / E in plane strain, over the loaded width w.  Case 1 is
// listed twice and printed twice; cases 0 and 2 name no load case and are
// skipped.
TEST(DuvuLoadPath, VirtualWorkIsTheLoadTimesTheSettlement) {
    Block block;
    const double q = 100.0;
    const std::vector<double> factors{0.5 * q, q};
    const Study study = run_voran(block.m.data(duvu(10, 1e-8, 1, factors, 1, "TRV\n4\n1 0 2 1\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count(listing, "OPTION TRV : WORK OF THE LOAD CASES"), 2);
    EXPECT_EQ(count(listing, "END OF OPTION TRV"), 2);
    const std::string label = "Work of the load case = ";
    std::vector<double> works;
    for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
        works.push_back(std::stod(listing.substr(at + label.size(), 15)));
    ASSERT_EQ(works.size(), 4u) << listing;
    for (size_t i = 0; i < works.size(); ++i) {
        const double settlement = factors[i / 2] * (1 - 0.3 * 0.3) * block.h / 1.0e4;
        EXPECT_NEAR(works[i], block.w * settlement, 2e-8) << i;
    }
    EXPECT_EQ(count(listing, "Load case number       1"), 4);
    EXPECT_EQ(count(listing, "Step number       2"), 1);
    keep_on_failure(study);
}


// A curve node whose degree of freedom is prescribed: the ordinate is the
// value applied at the increment.  The block's top is settled by the
// condition set alone; without load cases the abscissa is 0.
TEST(DuvuLoadPath, CurveOfAPrescribedDegreeOfFreedomIsItsValue) {
    Block block;
    block.m.loads.clear();
    for (int i2 = 0; i2 <= 2 * block.nx; ++i2) block.m.settled[block.node(i2, 2 * block.ny)] = -0.01;
    const int corner = block.node(2 * block.nx, 2 * block.ny);
    const std::vector<double> factors{0.5, 1.0};
    const std::string sfc = "SFC\n" + std::to_string(corner) + " 2 1\ncurve.txt\n";
    const Study study = run_voran(block.m.data(duvu(10, 1e-8, 1, factors, 1, sfc)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> lines = text_lines(study.read("curve.txt"));
    ASSERT_EQ(lines.size(), 7 + factors.size()) << study.read("curve.txt");
    for (size_t i = 0; i < factors.size(); ++i) {
        EXPECT_EQ(std::stod(lines[7 + i].substr(0, 15)), 0.0);
        EXPECT_NEAR(std::stod(lines[7 + i].substr(15)), -0.01 * factors[i], 5e-9) << lines[7 + i];
    }
    keep_on_failure(study);
}

// ------------------------------------------------------- safety factor

// The block of Mohr-Coulomb soil (c = 10, phi = psi = 30 degrees) in
// unconfined plane-strain compression under a smooth top pressure p: the
// state is uniform and fails when 2 c cos(phi) / (1 - sin(phi)) = p.
Block mohr_coulomb_block() {
    Block block;
    block.m.material = "10 1 0.0 1.0E4 0.3 10. 30. 30.";
    return block;
}

// The value printed after `label` on the last line that holds it.
double printed_after(const std::string &listing, const std::string &label) {
    const size_t at = listing.rfind(label);
    if (at == std::string::npos) return std::nan("");
    const size_t from = at + label.size();
    return std::stod(listing.substr(from, listing.find('\n', from) - from));
}

// Dividing the strengths by F: the pressure 19.42 is the limit when
// 2 (c/F) cos(phi_F) / (1 - sin(phi_F)) = p with tan(phi_F) = tan(phi)/F,
// at F = 1.49994.  A second module at p = 30, below the limit 34.64 of the
// strengths read with the data, converges: the module end put them back.
TEST(DuvuSafetyFactor, StrengthReductionFindsTheFactorOfTheUniformBlock) {
    Block block = mohr_coulomb_block();
    const std::string search = duvu(100, 1e-6, 1, {19.42}, 1, "FSR\n0 1. 3. 0.001\n");
    const Study study = run_voran(block.m.data(search + duvu(100, 1e-6, 1, {30.0})));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NEAR(printed_after(listing, "Safety factor ="), 1.49994, 0.002) << listing;
    EXPECT_EQ(count(listing, "reduction factor ="), 2 * 12) << "twelve steps, each announced and reported";
    EXPECT_EQ(count(listing, "CONVERGENCE WAS NEVER OBTAINED"), 0);
}

// Multiplying the pressure case 19.42 by F: the block fails at
// F = 34.641 / 19.42 = 1.7838.
TEST(DuvuSafetyFactor, LoadIncreaseFindsTheFactorOfTheUniformBlock) {
    Block block = mohr_coulomb_block();
    block.m.loads.replace(block.m.loads.rfind("1.\n"), 3, "19.42\n");
    const Study study = run_voran(block.m.data(duvu(100, 1e-6, 1, {1.0}, 1, "FSC\n0 1 1. 3. 0.001\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NEAR(printed_after(listing, "Safety factor ="), 34.641 / 19.42, 0.002) << listing;
    EXPECT_EQ(count(listing, "coefficient applied to the load ="), 12);
    // Only the last step is stored, its header carrying the factor found.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    std::vector<float> factors;
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "Increment") factors.push_back(set.head.v[3]);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_NEAR(factors[0], printed_after(listing, "Safety factor ="), 5e-5);
    // The first step writes its number alone to the sequential results file.
    const std::string one_alone("\0\0\0\4\0\0\0\1\0\0\0\4", 12);
    EXPECT_NE(study.read("etude_calc.resu").find(one_alone), std::string::npos);
    keep_on_failure(study);
}

// The flexible footing under half Prandtl's pressure, (2 + pi) c / 2: the
// strengths divided by 2 make it the limit.  Each step carries the whole
// load in one increment of at most 400 iterations, so the factor found lies
// within 5 % of it.
TEST(DuvuSafetyFactor, StrengthReductionUnderAFootingOnTrescaSoil) {
    PlaneModel m = footing_model(false);
    const double q = (2 + std::numbers::pi) * 10.0 / 2;
    const Study study = run_voran(m.data(duvu(400, 1e-3, 1, {q}, 1, "FSR\n0 1.6 2.4 0.1\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NEAR(printed_after(study.read("etude_calc.list"), "Safety factor ="), 2.0, 0.1);
    keep_on_failure(study);
}

// The block written as a toolbox group (ELAS 0, CRT 4 and POT 4 with the
// same c, phi and psi) takes the same bisection steps, converging or not at
// each, and reports the same factor.
TEST(DuvuSafetyFactor, ToolboxMohrCoulombGroupGivesTheStepsOfModel10) {
    std::string steps[2];
    for (int run = 0; run < 2; ++run) {
        Block block = mohr_coulomb_block();
        if (run == 1) block.m.material = "10000 1\nRHO 0.\nELAS 0 1.0E4 0.3\nCRT 4 10. 30.\nPOT 4 10. 30.";
        std::string data = block.m.data(duvu(100, 1e-6, 1, {19.42}, 1, "FSR\n0 1. 3. 0.001\n"));
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        std::istringstream listing(study.read("etude_calc.list"));
        for (std::string line; std::getline(listing, line);)
            if (line.find("reduction factor =") != std::string::npos || line.find("Safety factor =") != std::string::npos)
                steps[run] += line + "\n";
        keep_on_failure(study);
    }
    EXPECT_EQ(count(steps[0], "reduction factor ="), 2 * 12) << steps[0];
    EXPECT_EQ(count(steps[0], "Safety factor ="), 1) << steps[0];
    EXPECT_EQ(steps[1], steps[0]);
}

// An empty interval runs no step: no factor is reported, only the warnings
// of a search that never converged in a too narrow interval, and the run
// ends as a non-convergence.
TEST(DuvuSafetyFactor, AnEmptyIntervalRunsNoStep) {
    Block block = mohr_coulomb_block();
    const Study study = run_voran(block.m.data(duvu(100, 1e-6, 1, {19.42}, 1, "FSR\n0 1.2 1.2 0.001\n")));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count(listing, "reduction factor ="), 0);
    EXPECT_EQ(count(listing, "Safety factor ="), 0);
    EXPECT_EQ(count(listing, "CAUTION : CONVERGENCE WAS NEVER OBTAINED"), 1);
    EXPECT_EQ(count(listing, "CAUTION : SEARCH INTERVAL TOO NARROW"), 1);
    keep_on_failure(study);
}

// The slope of examples/ (c = 10 kPa, phi = psi = 20 degrees; Bishop's
// factor 1.38, the initial-stress method's search 1.375) with its DUVU
// module replaced: method, iterations, increments of the self weight and
// the option line FSR.
std::string slope(int imet, int niter, const std::string &factors, const std::string &fsr) {
    std::ifstream in(std::string(VORAN_SOURCE_DIR) + "/examples/slope-safety/etude_calc.data");
    std::stringstream text;
    text << in.rdbuf();
    std::string data = text.str();
    const size_t at = data.find("DUVU\n1\n1 300 1.E-4\n1\n1.\nFSR\n");
    if (at == std::string::npos) return "";
    const int nincr = int(std::count(factors.begin(), factors.end(), ' ')) + 1;
    data = data.substr(0, at) + "DUVU\n1\n" + std::to_string(nincr) + " " + std::to_string(niter) + " 1.E-3\n" +
           std::to_string(imet) + "\n" + factors + "\nFSR\n" + fsr + "\nSTOP\n";
    data.replace(data.find("EXPO\n1\n"), 7, "");
    return data;
}

// Under the tangent method the whole weight at once makes the iterations
// diverge well below the factor (the search then found 1.30): a step takes
// its load by parts, the weight's one increment in equal parts or the
// increments read, and the search finds the factor of the initial-stress
// method's, within its precision.
TEST(DuvuSafetyFactor, TheTangentMethodFindsTheFactorOfTheSlope) {
    for (const char *factors : {"1.", "0.25 0.5 0.75 1."}) {
        SCOPED_TRACE(factors);
        const std::string data = slope(2, 60, factors, "0 1.3 1.5 0.05");
        ASSERT_FALSE(data.empty());
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        const double f = printed_after(listing, "Safety factor =");
        EXPECT_NEAR(f, 1.375, 0.05) << listing;
        EXPECT_NEAR(f, 1.38, 0.03 * 1.38);
        keep_on_failure(study);
    }
}

// A search whose steps never converge does not report its lower bound as
// the factor: it says that the factor lies below the interval, and the run
// ends as a non-convergence (status 200).
TEST(DuvuSafetyFactor, ASearchBelowItsIntervalSaysSoAndEndsAsANonConvergence) {
    const Study study = run_voran(slope(2, 60, "1.", "0 1.45 1.6 0.1"));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count(listing, "--> non convergence"), 2) << listing;
    EXPECT_EQ(count(listing, "--> convergence"), 0);
    EXPECT_EQ(count(listing, "Safety factor ="), 0);
    EXPECT_EQ(count(listing, "CAUTION : NO STEP CONVERGED, THE FACTOR LIES BELOW THE SEARCH INTERVAL"), 1);
    EXPECT_EQ(count(listing, "CAUTION : CONVERGENCE WAS NEVER OBTAINED"), 1);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// A toolbox group written as the von Mises model (ELAS 0, CRT 2 with the
// same k) gives the displacements and iteration counts of model 11 under
// the initial-stress method.
TEST(DuvuThickCylinder, ToolboxVonMisesGroupGivesTheRunOfModel11) {
    const std::vector<double> factors{80.0, 120.0, 160.0, 190.0};
    std::vector<int> iterations[2];
    std::map<int, std::vector<double>> u[2];
    for (int run = 0; run < 2; ++run) {
        Ring ring;
        if (run == 1) ring.m.material = "10000 1\nRHO 0.\nELAS 0 " + real(ring.e) + " " + real(ring.nu) + "\nCRT 2 " + real(ring.k);
        // ELEM without the group print, in both runs.
        std::string data = ring.m.data(duvu(2000, 1e-4, 1, factors));
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        iterations[run] = summary_iterations(listing);
        if (run == 1) RecordProperty("iterations", ::testing::PrintToString(iterations[run]));
        u[run] = last_displacements(listing, 2);
        keep_on_failure(study);
    }
    EXPECT_EQ(iterations[1], iterations[0]);
    double umax = 0.0;
    for (const auto &[n, v] : u[0])
        for (double x : v) umax = std::max(umax, std::fabs(x));
    ASSERT_GT(umax, 0.0);
    ASSERT_EQ(u[1].size(), u[0].size());
    for (const auto &[n, v] : u[0])
        for (size_t d = 0; d < 2; ++d) EXPECT_NEAR(u[1].at(n)[d], v[d], 1e-6 * umax) << n << " " << d;
}

// The toolbox group under the tangent method: the elastic bore
// displacement at 80 kPa, every increment up to 0.95 of the limit pressure
// converged in fewer iterations in all than the initial-stress method, and
// no convergence at 1.05 of it (message 200).
TEST(DuvuThickCylinder, ToolboxVonMisesGroupUnderTheTangentMethod) {
    std::vector<int> iterations[2];
    for (int imet : {1, 2}) {
        Ring ring;
        ring.m.material = "10000 1\nRHO 0.\nELAS 0 " + real(ring.e) + " " + real(ring.nu) + "\nCRT 2 " + real(ring.k);
        const double pl = ring.limit_pressure();
        EXPECT_NEAR(0.95 * pl, 208.7, 0.05);
        std::vector<double> factors{80.0, 120.0, 160.0, 190.0, 200.0, 0.95 * pl};
        if (imet == 2) factors.push_back(1.05 * pl);
        const int niter = imet == 1 ? 2000 : 50;
        std::string data = ring.m.data(duvu(niter, 1e-4, imet, factors));
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const Study study = run_voran(data);
        const std::string listing = study.read("etude_calc.list");
        iterations[imet - 1] = summary_iterations(listing);
        RecordProperty("iterations_imet" + std::to_string(imet), ::testing::PrintToString(iterations[imet - 1]));
        ASSERT_EQ(iterations[imet - 1].size(), factors.size()) << listing;
        if (imet == 1) {
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            continue;
        }
        EXPECT_EQ(study.exit_status, 2) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
        for (size_t i = 0; i + 1 < factors.size(); ++i) EXPECT_LT(iterations[1][i], niter) << "increment " << i + 1;
        EXPECT_GE(iterations[1].back(), niter);
        keep_on_failure(study);
    }
    int sum1 = 0, sum2 = 0;
    for (size_t i = 0; i + 1 < iterations[1].size(); ++i) {
        sum1 += iterations[0][i];
        sum2 += iterations[1][i];
    }
    EXPECT_LT(sum2, sum1);
}

// The elastic increment of the tangent method: u(a) at 80 kPa.
TEST(DuvuThickCylinder, ToolboxGroupUnderTheTangentMethodIsElasticAt80) {
    Ring ring;
    ring.m.material = "10000 1\nRHO 0.\nELAS 0 " + real(ring.e) + " " + real(ring.nu) + "\nCRT 2 " + real(ring.k);
    std::string data = ring.m.data(duvu(50, 1e-4, 2, {80.0}));
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto u = last_displacements(study.read("etude_calc.list"), 2);
    const int bore = ring.node(ring.a, 0.0);
    ASSERT_TRUE(u.count(bore));
    EXPECT_NEAR(u.at(bore)[0], 1.2220e-3, 0.005 * 1.2220e-3);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
