// Whole runs of module TCNL.  With elastic solids it gives TACT's answers
// (a gap closing under a settlement, a block sliding on a Coulomb joint
// against a spring) on the skyline and the multifrontal paths; a block of
// Von Mises material on a perfectly smooth base yields at p = K / 0.51316
// and collapses at p = 2 K in plane strain; a stored state goes on where
// the single run would; a phase starts with a new factorisation.
#include "contact_cubes.hpp"
#include "linear_hardening.hpp"
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "strip_footing.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string real(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

// Two unit blocks of MBQ8 (plane strain), the lower on nodes 1-8, the upper
// `gap` above it on nodes 9-16, joined by one FDQ6; with a spring, an RG1
// on the horizontal displacement of node 10.  `lower` and `upper` are the
// material records of the two groups.
std::string blocks(double gap, const std::string &lower, const std::string &upper, const std::string &interface,
                   const std::string &spring = "") {
    std::ostringstream d;
    d.precision(17);
    const double y = 1.0 + gap;
    d << "COOR\n2 0\n16 2\n0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n";
    d << "0 " << y << "  0.5 " << y << "  1 " << y << "  0 " << y + 0.5 << "  1 " << y + 0.5 << "  0 " << y + 1
      << "  0.5 " << y + 1 << "  1 " << y + 1 << "\n";
    if (spring.empty())
        d << "ELEM\n3 0\n3 3\n1 9 17 23\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
             "MBQ8 MBQ8 FDQ6\n1 2 3\n";
    else
        d << "ELEM\n3 0\n4 4\n1 9 17 23 24\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n10\n"
             "MBQ8 MBQ8 FDQ6 RG1\n1 2 3 4\n";
    d << "lower\n" << lower << "\nupper\n" << upper << "\ninterface\n" << interface << "\n";
    if (!spring.empty()) d << "spring\n" << spring << "\n";
    return d.str();
}

const std::string kElastic = "1 1 0.0 3.0E4 0.0";

// The header records of a contact module after IMPR.
std::string module(const std::string &keyword, const std::string &records) {
    return "IMPR\n2 2\n" + keyword + "\n" + records;
}

// ------------------------------------------------------------ elastic runs

// Gap g0 = 0.01 closed by a settlement d = 0.05 of the top face, one
// increment with automatic sub-steps.
std::string gap_case(const std::string &contact) {
    std::ostringstream data;
    data << blocks(0.01, kElastic, kElastic, "2 1 0 1.5E-2 0. 0. 30. 0.");
    data << "COND\n2\nNUL\n1\n1 3 1\n1 1\n2\n3 14 15 16\n1 0\n0\nIMP\n2\n3 14 15 16\n2\n-0.05 -0.05 -0.05\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n1 14\n1\n0.\n0\n";
    data << contact;
    return "EXEC\n" + data.str() + "STOP\n";
}

// Law 2 (C = 5, phi = 30 degrees) under p = 100: the joint holds
// T_s = C + p tan(phi), the spring k = 100 takes what the joint cannot;
// increment 1 the pressure and 0.9 T_s, increment 2 1.5 T_s.
std::string sliding_case(const std::string &contact) {
    const double p = 100.0, t = 1.5 * (5.0 + p * std::tan(M_PI / 6.0));
    std::ostringstream data;
    data.precision(17);
    data << blocks(0.0, kElastic, kElastic, "2 1 1 1.5E-2 1000. 5. 30. 0.", "1 1  1.  100.");
    data << "COND\n1\nNUL\n1\n1 3 1\n1 1\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -p / 6 << ' ' << -2 * p / 3 << ' ' << -p / 6 << "\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 9 10 11\n1\n" << t / 6 << ' ' << 2 * t / 3 << ' ' << t / 6 << "\n0\n";
    data << contact;
    return "EXEC\n" + data.str() + "STOP\n";
}

struct Stored {
    std::vector<double> displacements, stresses, interface;
    std::string codes;
};

// The restart file of TACT (dof values, element stresses, interface
// stresses, codes, interface displacements) or TCNL (the same with two
// empty records after the first and the paging and state vectors before
// the interface part), and the stress tensors of the two blocks in the
// last result set (TACT stores its printed element stresses, TCNL the
// stresses of the integration points: the results file has both in one
// layout).
Stored stored_state(const Study &study, bool tcnl, int ndim = 2) {
    const std::vector<std::string> r = records_of(study.read("state.bin"));
    Stored s;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    for (int g = 1; g <= 2; ++g)
        if (const Rsv4Block *b = stress_block(f, ndim, g))
            s.stresses.insert(s.stresses.end(), b->values.begin(), b->values.end());
    const size_t need = tcnl ? 9 : 5;
    if (r.size() < need) return s;
    const auto values = [](const std::string &record) {
        return reals_of(record.substr(std::min<size_t>(4, record.size())));
    };
    s.displacements = values(r[0]);
    s.interface = values(r[tcnl ? 6 : 2]);
    s.codes = r[tcnl ? 7 : 3];
    return s;
}

void expect_close(const std::vector<double> &a, const std::vector<double> &b, double rel, const std::string &what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    ASSERT_FALSE(a.empty()) << what;
    double scale = 0.0;
    for (double v : b) scale = std::max(scale, std::abs(v));
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], rel * scale) << what << " " << i;
}

struct ElasticCase {
    const char *name;
    std::string (*data)(const std::string &);
    std::string tact, tcnl; // header, records and options up to STK
};

class TcnlElastic : public ::testing::TestWithParam<ElasticCase> {};

TEST_P(TcnlElastic, RepeatsTactOnEverySolverPath) {
    const ElasticCase &c = GetParam();
    const Study tact = run_voran(c.data(module("TACT", c.tact + "STK\nstate.bin\n")));
    ASSERT_EQ(tact.exit_status, 0) << tact.screen;
    const Stored reference = stored_state(tact, false);
    // The skyline matrix in memory, in blocks on its file (a pool of 60
    // words: blocks of 29 terms), the multifrontal factors in memory and
    // out of core.
    for (const std::string solver : {"", "blocks", "MUL\n1 0\n", "MUL\n1 1\n"}) {
        const bool blocks = solver == "blocks";
        const std::string data = c.data(module("TCNL", c.tcnl + "STK\nstate.bin\n" + (blocks ? "" : solver)));
        const Study tcnl = run_voran_with(data, blocks ? StudyFiles{{"DEDIVA", "60 20000\n"}} : StudyFiles{});
        ASSERT_EQ(tcnl.exit_status, 0) << solver << tcnl.screen;
        if (blocks) {
            EXPECT_NE(tcnl.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
        }
        const Stored s = stored_state(tcnl, true);
        expect_close(s.displacements, reference.displacements, 1e-6, solver + "displacements");
        expect_close(s.stresses, reference.stresses, 1e-6, solver + "stresses");
        expect_close(s.interface, reference.interface, 1e-6, solver + "interface stresses");
        EXPECT_EQ(s.codes, reference.codes) << solver;
        keep_on_failure(tcnl);
    }
    keep_on_failure(tact);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TcnlElastic,
    ::testing::Values(ElasticCase{"GapClosure", gap_case, "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n",
                                  "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"},
                      ElasticCase{"GapClosureWithoutSubSteps", gap_case, "1\n1 30 1e-9\n0 1 1 1\n1.0\n",
                                  "1\n1 30 1e-9\n0 1 1 1\n1.0\n"},
                      ElasticCase{"SlidingBlock", sliding_case, "1\n2 100 1e-7\n1 1 1 1\n1e-4\n1.0 1.0 0.6 1.0\n",
                                  "1\n2 100 1e-7\n1 1 1 1\n1e-4\n1.0 1.0 0.6 1.0\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The lower face of the interface held (nodes 6, 7, 8), the lower block
// hanging from it: the whole column force reaches the held nodes through the
// interface, so that their reactions balance those of the settled top.
TEST(TcnlElastic, ReactionsAtNodesHeldOnTheInterfaceBalanceTheSettledTop) {
    std::string data = gap_case(module("TCNL", "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"));
    const std::string base = "NUL\n1\n1 3 1\n1 1\n", held = "NUL\n1\n6 8 1\n1 1\n";
    ASSERT_NE(data.find(base), std::string::npos);
    data.replace(data.find(base), base.size(), held);
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const auto sums = last_reaction_sums(listing);
    ASSERT_EQ(sums.size(), 2u) << listing;
    // The settled top pushes down on the column; the held face carries it.
    const double force = -sums[1][0];
    EXPECT_GT(force, 1.0) << listing;
    EXPECT_NEAR(sums[1][1], force, 1e-4 * force) << listing;
    EXPECT_NEAR(sums[1][2], 0.0, 1e-4 * force) << listing;
    keep_on_failure(s);
}

TEST(TcnlElastic3D, RepeatsTactBetweenTwoCubes) {
    // A gap of 0.01 closed by a settlement of 0.05, full integration of
    // the bricks (ITG 1).
    const std::string records = "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\nITG\n1\nSTK\nstate.bin\n";
    const Study tact = run_voran(cube_case(0.01, 0.05, 0, module("TACT", records)));
    ASSERT_EQ(tact.exit_status, 0) << tact.screen;
    const Stored reference = stored_state(tact, false, 3);
    for (const std::string solver : {"", "MUL\n1 0\n"}) {
        const Study tcnl = run_voran(cube_case(0.01, 0.05, 0, module("TCNL", records + solver)));
        ASSERT_EQ(tcnl.exit_status, 0) << solver << tcnl.screen;
        const Stored s = stored_state(tcnl, true, 3);
        expect_close(s.displacements, reference.displacements, 1e-6, solver + "displacements");
        expect_close(s.stresses, reference.stresses, 1e-6, solver + "stresses");
        expect_close(s.interface, reference.interface, 1e-6, solver + "interface stresses");
        EXPECT_EQ(s.codes, reference.codes) << solver;
        keep_on_failure(tcnl);
    }
    keep_on_failure(tact);
}

// ------------------------------------------------- Von Mises block, smooth base

// The upper block of Von Mises material (model 11, shear strength K,
// nu = 0.3) on the lower block held at every node, through a law-3 FDQ6
// (perfect sliding), held horizontally on its axis (nodes 10 and 15), a
// unit pressure on its top face; the factors are the pressures reached.
// The state is uniform: sigma_xx = 0, sigma_yy = -p; elastically sigma_zz
// = nu sigma_yy, first yield at sqrt(J2) = 0.51316 p = K; once plastic
// sigma_zz = -s with s^2 - p s + p^2 - 3 K^2 = 0, the limit p = 2 K.
constexpr double kK = 100.0;

std::string smooth_base_case(const std::string &factors, const std::string &options,
                             const std::string &upper = "11 1 0.0 3.0E4 0.3 " + real(kK)) {
    std::ostringstream data;
    data.precision(17);
    data << blocks(0.0, kElastic, upper, "3 1 1 1.5E-2 1000.");
    data << "COND\n1\nNUL\n1\n1 8 1\n1 1\n2\n2 10 15\n1 0\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -1.0 / 6 << ' ' << -2.0 / 3 << ' ' << -1.0 / 6 << "\n0\n";
    data << module("TCNL", "1\n" + std::to_string(std::count(factors.begin(), factors.end(), ' ') + 1) +
                               " 1000 1e-7\n0 1 1 1\n" + factors + "\n" + options);
    return "EXEC\n" + data.str() + "STOP\n";
}

// The point stresses (xx, yy, xy, zz) of element `e` in the element values
// of a TCNL restart file (its fourth record), the points that carry some.
std::vector<std::vector<double>> point_stresses(const std::string &bytes, int e, int nelt) {
    const std::vector<std::string> r = records_of(bytes);
    std::vector<std::vector<double>> points;
    if (r.size() < 4) return points;
    const std::vector<double> v = reals_of(r[3].substr(4));
    const size_t nsig = v.size() / size_t(nelt);
    for (size_t k = size_t(e - 1) * nsig; k + 4 <= size_t(e) * nsig; k += 4) {
        std::vector<double> p(v.begin() + long(k), v.begin() + long(k) + 4);
        if (std::any_of(p.begin(), p.end(), [](double x) { return x != 0.0; })) points.push_back(p);
    }
    return points;
}

double sqrt_j2(const std::vector<double> &s) {
    const double xx = s[0], yy = s[1], xy = s[2], zz = s[3];
    return std::sqrt(((xx - yy) * (xx - yy) + (yy - zz) * (yy - zz) + (zz - xx) * (zz - xx)) / 6.0 + xy * xy);
}

class TcnlSmoothBase : public ::testing::TestWithParam<std::string> {};

TEST_P(TcnlSmoothBase, YieldsAtItsFirstYieldPressureAndCollapsesAtTwiceK) {
    const std::string &solver = GetParam();
    const Study s = run_voran(smooth_base_case(real(1.90 * kK) + " " + real(1.97 * kK), "STK\nstate.bin\n" + solver));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const double p = 1.97 * kK;
    const double plastic_s = (p - std::sqrt(12 * kK * kK - 3 * p * p)) / 2;
    const auto points = point_stresses(s.read("state.bin"), 2, 3);
    ASSERT_GE(points.size(), 4u);
    for (const auto &pt : points) {
        EXPECT_NEAR(pt[1], -p, 1e-6 * p);
        EXPECT_NEAR(pt[0], 0.0, 1e-6 * p);
        EXPECT_LE(sqrt_j2(pt), kK * (1 + 1e-6));
        // Elastically sigma_zz would be 0.3 sigma_yy = -59.1.
        EXPECT_NEAR(pt[3], -plastic_s, 1e-4 * p);
    }
    keep_on_failure(s);

    const std::string factors = real(1.90 * kK) + " " + real(1.97 * kK) + " " + real(2.10 * kK);
    const Study beyond = run_voran(smooth_base_case(factors, solver));
    EXPECT_EQ(beyond.exit_status, 2) << beyond.screen;
    EXPECT_EQ(beyond.read("etude_calc.mesg"), "  200\n");
    // The converged increments and the failed one are stored, the last with
    // the convergence flag 0.
    const Rsv4File f = read_rsv4(beyond.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    std::vector<int> flags;
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "Increment") flags.push_back(set.head.ktab(5));
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 0}));
    keep_on_failure(beyond);
}

// The upper block of Von Mises with linear hardening (model 12, the law of
// linear_hardening.hpp) pressed to twice its first yield stress SY in one
// increment and in forty: its strains (the lateral one across nodes 14 and
// 16, the vertical one between nodes 15 and 10) follow the plane-strain
// state of the law's own integration, and in forty increments so does
// sigma_zz (elastically nu sigma_yy = -12 at SY; yield at p = 22.5).  One
// increment of the initial-stress iterations ends with sigma_zz 3.5 % off
// the continuous path, as under DUVU: the path of the iterations.
TEST(TcnlSmoothBase, LinearHardeningBlockFollowsThePlaneStrainStateOfItsLaw) {
    using namespace hardening;
    const std::string law = "12 1 0.0 " + real(kE) + " " + real(kNu) + " " + real(kSy / std::sqrt(3.0)) + " " + real(kH);
    const PlaneStrainState state = plane_strain_curve({kEnd}, 4000).back();
    for (int n : {1, 40}) {
        SCOPED_TRACE(n);
        std::string factors;
        for (int i = 1; i <= n; ++i) factors += (i > 1 ? " " : "") + real(kEnd * i / n);
        const Study s = run_voran(smooth_base_case(factors, "STK\nstate.bin\n", law));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::vector<double> u = stored_state(s, true).displacements;
        ASSERT_GE(u.size(), 32u);
        const auto at = [&](int node, int rank) { return u[size_t(2 * (node - 1) + rank - 1)]; };
        // Compression: the tension state turned over.
        EXPECT_NEAR(at(15, 2) - at(10, 2), -state.exx, 0.01 * state.exx);
        EXPECT_NEAR(at(16, 1) - at(14, 1), -state.eyy, 0.01 * -state.eyy);
        const auto points = point_stresses(s.read("state.bin"), 2, 3);
        ASSERT_GE(points.size(), 4u);
        for (const auto &pt : points) {
            EXPECT_NEAR(pt[1], -kEnd, 1e-6 * kEnd);
            EXPECT_NEAR(pt[0], 0.0, 1e-6 * kEnd);
            EXPECT_NEAR(pt[3], -state.szz, (n == 1 ? 0.04 : 0.01) * state.szz);
        }
        keep_on_failure(s);
    }
}

// The skyline path, the multifrontal one, and the residual of the whole
// increment (option MIP).
INSTANTIATE_TEST_SUITE_P(Solvers, TcnlSmoothBase, ::testing::Values("", "MUL\n1 0\n", "MIP\n"),
                         [](const auto &info) {
                             return info.param.empty() ? "Skyline" : info.param[1] == 'U' ? "Multifrontal" : "Mip";
                         });

// ---------------------------------------------------------- plastic footing

// The vertical displacement of `node` in every nodal print of a listing.
std::vector<double> vertical_displacements(const std::string &listing, int node) {
    std::vector<double> out;
    for (const auto &u : plane_node_displacements(listing, node)) out.push_back(u[1]);
    return out;
}

// A flexible strip footing on a Mohr-Coulomb soil of MBQ8 (c = 10, phi = 0)
// pressed to 10, 30, 45 and 50 (Prandtl's limit 51.4): the plastic soil
// keeps the reduced rule of its stresses in the stiffness of TCNL too (the
// full rule there, with the stresses on the reduced points, stiffens it:
// 6.5 % less settlement at 50, and it carries more than the limit), so
// that TCNL settles as DUVU does.
TEST(TcnlFooting, ThePlasticSoilSettlesAsUnderDuvu) {
    const PlaneModel m = strip_footing({0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6.5, 8, 10},
                                       {0, -0.25, -0.5, -0.75, -1, -1.5, -2, -2.75, -3.75, -5},
                                       "10 1 0.0 1.0E4 0.3 10. 0. 0.", false);
    int centre = 0;
    for (size_t i = 0; i < m.x.size(); ++i)
        if (m.x[i][0] == 0.0 && m.x[i][1] == 0.0) centre = static_cast<int>(i + 1);
    ASSERT_GT(centre, 0);
    const std::string factors = "10. 30. 45. 50.\n";
    const Study duvu = run_voran(m.data("DUVU\n1\n4 1000 1e-4\n1\n" + factors));
    const Study tcnl = run_voran(m.data("TCNL\n1\n4 1000 1e-4\n0 0 0 0\n" + factors));
    ASSERT_EQ(duvu.exit_status, 0) << duvu.screen;
    ASSERT_EQ(tcnl.exit_status, 0) << tcnl.screen;
    const std::vector<double> reference = vertical_displacements(duvu.read("etude_calc.list"), centre);
    const std::vector<double> settled = vertical_displacements(tcnl.read("etude_calc.list"), centre);
    ASSERT_EQ(reference.size(), 4u);
    ASSERT_EQ(settled.size(), 4u);
    // Plastic at 50: more than three times the elastic settlement, five
    // times that of the first pressure.
    EXPECT_LT(settled[3], 3.0 * 5.0 * settled[0]);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(settled[i], reference[i], 1e-5 * std::fabs(reference[i])) << i;
    keep_on_failure(duvu);
    keep_on_failure(tcnl);
}

// ------------------------------------------------------------ restart files

// Every record of a TCNL restart file as reals, the codes as bytes.
struct RestartFile {
    std::vector<std::vector<double>> reals;
    std::string codes;
};
RestartFile restart_file(const std::string &bytes) {
    RestartFile f;
    const std::vector<std::string> r = records_of(bytes);
    for (size_t i = 0; i < r.size(); ++i) {
        if (i == 4) continue; // the paging
        if (i == 7) {
            f.codes = r[i];
            continue;
        }
        f.reals.push_back(r[i].size() >= 4 ? reals_of(r[i].substr(4)) : std::vector<double>{});
    }
    return f;
}

TEST(TcnlRestart, StoredStateGoesOnAsTheSingleRun) {
    // The single run: 1.90 K then 1.97 K (plastic); the split run stores
    // the first increment and adds 0.07 K from it.
    const auto single = run_voran(smooth_base_case(real(1.90 * kK) + " " + real(1.97 * kK), "STK\nstate.bin\n"));
    ASSERT_EQ(single.exit_status, 0) << single.screen;
    const auto first = run_voran(smooth_base_case(real(1.90 * kK), "STK\nfirst.bin\n"));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string stored = first.read("first.bin");
    const auto later = run_voran_with(smooth_base_case(real(0.07 * kK), "INI\nfirst.bin\nSTK\nstate.bin\n"),
                                      {{"first.bin", stored}});
    ASSERT_EQ(later.exit_status, 0) << later.screen;
    const RestartFile a = restart_file(single.read("state.bin")), b = restart_file(later.read("state.bin"));
    ASSERT_EQ(a.reals.size(), 7u);
    ASSERT_EQ(b.reals.size(), a.reals.size());
    const char *names[] = {"displacements", "", "", "stresses", "state vectors", "interface stresses",
                           "interface displacements"};
    for (size_t i = 0; i < a.reals.size(); ++i)
        if (!a.reals[i].empty()) expect_close(b.reals[i], a.reals[i], 1e-6, names[i]);
    EXPECT_EQ(b.codes, a.codes);

    // With NDP the displacements start from zero: the later run's are the
    // single run's less the stored ones.
    const auto ndp = run_voran_with(smooth_base_case(real(0.07 * kK), "INI\nfirst.bin\nNDP\nSTK\nstate.bin\n"),
                                    {{"first.bin", stored}});
    ASSERT_EQ(ndp.exit_status, 0) << ndp.screen;
    const RestartFile c = restart_file(ndp.read("state.bin")), f = restart_file(stored);
    std::vector<double> increment = a.reals[0];
    for (size_t i = 0; i < increment.size(); ++i) increment[i] -= f.reals[0][i];
    expect_close(c.reals[0], increment, 1e-6, "displacements after NDP");
    expect_close(c.reals[3], a.reals[3], 1e-6, "stresses after NDP");
    for (const Study *st : {&single, &first, &later, &ndp}) keep_on_failure(*st);
}

// The block of linear hardening on the smooth base pressed past its first
// yield stress SY = 20 (to 25) and stopped there (STK), then taken up (INI)
// with the rest as increments over the restored load (to 30 and 35), goes
// on as the module that never stopped: the out-of-balance forces left by
// the first increment (a tolerance of 1e-4 leaves some well above the
// round-off) go into the second, as in the whole run, and every iteration,
// ratio, displacement and stress follows (MEXE 2: every iteration
// reported).
TEST(TcnlRestart, TheRestartedModuleIsTheTailOfTheWholeOne) {
    using namespace hardening;
    const std::string law =
        "12 1 0.0 " + real(kE) + " " + real(kNu) + " " + real(kSy / std::sqrt(3.0)) + " " + real(kH);
    for (const std::string solver : {"", "MIP\n"}) {
        SCOPED_TRACE(solver);
        const auto module = [&](const std::string &factors, const std::string &options) {
            const std::string data = smooth_base_case(factors, options + solver, law);
            const size_t at = data.find("TCNL\n1\n");
            std::string records = data.substr(at + 7, data.rfind("STOP\n") - at - 7);
            // A tolerance that leaves out-of-balance forces well above the
            // round-off.
            records.replace(records.find(" 1e-7\n"), 6, " 1e-4\n");
            return "TCNL\n2\n" + records;
        };
        const std::string data = smooth_base_case("1.", "", law);
        StoppedRun c;
        c.model = data.substr(0, data.find("TCNL\n"));
        c.whole = module("25. 30. 35.", "");
        c.first = module("25.", "STK\nfirst.bin\n");
        c.second = module("5. 10.", "INI\nfirst.bin\n");
        c.file = "first.bin";
        const RestartRuns r = run_stopped_and_restarted(c);
        expect_restarted_as_whole(r, "L O A D   S T E P   N U M B E R", 2);

        // A file of the earlier layout, whose third record is empty, is
        // taken as it always was: without the forces, the second part ends
        // at the whole run's state to the tolerance.
        const std::vector<std::string> records = records_of(r.first.read("first.bin"));
        ASSERT_EQ(records.size(), 9u);
        ASSERT_EQ(records[2].size(), 4u + 8u * 32u);
        std::string older;
        for (size_t i = 0; i < records.size(); ++i) older += framed(i == 2 ? std::string() : records[i]);
        const Study old = run_voran_with(c.model + c.second + "STOP\n", {{"first.bin", older}});
        ASSERT_EQ(old.exit_status, 0) << old.screen;
        const Rsv4File a = read_rsv4(old.read("etude_calc.rsv4")), b = read_rsv4(r.whole.read("etude_calc.rsv4"));
        ASSERT_FALSE(a.sets.empty());
        ASSERT_FALSE(b.sets.empty());
        const Rsv4Block *u = a.sets.back().find("NodesByGroup", 2), *v = b.sets.back().find("NodesByGroup", 2);
        ASSERT_NE(u, nullptr);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(u->values.size(), v->values.size());
        double scale = 0.0;
        for (float x : v->values) scale = std::max(scale, std::fabs(double(x)));
        ASSERT_GT(scale, 0.0);
        for (size_t i = 0; i < v->values.size(); ++i) EXPECT_NEAR(u->values[i], v->values[i], 1e-3 * scale) << i;
        keep_on_failure(old);
        keep_on_failure(r);
    }
}

TEST(TcnlRestart, AFileToWriteThatTheRunReadsIsRefused) {
    const Study s = run_voran_with(smooth_base_case(real(kK), "INI\nstate.bin\nSTK\nstate.bin\n"),
                                   {{"state.bin", "keep"}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.read("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_EQ(s.read("state.bin"), "keep");
    keep_on_failure(s);
}

// ------------------------------------------------------- phases, modules

// The factorisations of every increment, from the "stiffness iterations"
// line of its convergence report (none printed: 0).
std::vector<int> factorisations(const std::string &listing) {
    std::vector<int> out;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) {
        if (l.find("L O A D   S T E P") != std::string::npos) out.push_back(0);
        if (!out.empty() && l.find("Number of stiffness iterations") != std::string::npos)
            out.back() = std::stoi(l.substr(l.rfind('=') + 1));
    }
    return out;
}

TEST(TcnlPhases, AGroupActivatedAtIncrementThreeForcesAFactorisation) {
    // A bonded Coulomb joint under pressure: no contact state changes, the
    // first factors serve every increment unless a phase starts.
    const auto data = [](const std::string &options) {
        std::ostringstream d;
        d.precision(17);
        d << blocks(0.0, kElastic, kElastic, "2 1 1 1.5E-2 1000. 5. 30. 0.");
        d << "COND\n1\nNUL\n1\n1 8 1\n1 1\n2\n2 10 15\n1 0\n0\n";
        d << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -1.0 / 6 << ' ' << -2.0 / 3 << ' ' << -1.0 / 6 << "\n0\n";
        d << module("TCNL", "1\n4 20 1e-8\n0 1 1 1\n10 20 30 40\n" + options);
        return "EXEC\n" + d.str() + "STOP\n";
    };
    const Study plain = run_voran(data(""));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    EXPECT_EQ(factorisations(plain.read("etude_calc.list")), (std::vector<int>{1, 0, 0, 0}));
    // The lower block (group 1, every node held) joins at increment 3.
    const Study phased = run_voran(data("ACT\n3 1 1\n"));
    ASSERT_EQ(phased.exit_status, 0) << phased.screen;
    EXPECT_EQ(factorisations(phased.read("etude_calc.list")), (std::vector<int>{1, 0, 1, 0}));
    keep_on_failure(plain);
    keep_on_failure(phased);
}

TEST(TcnlModules, ASecondModuleReadsItsOwnRecords) {
    // Two TCNL modules in one data file, each storing its state: the
    // second starts afresh from its own records and reaches the same state.
    const std::string records = "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n";
    const Study s = run_voran(gap_case(module("TCNL", records + "STK\none.bin\n") + "TCNL\n0\n" +
                                       records.substr(2) + "STK\ntwo.bin\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    ASSERT_TRUE(s.exists("one.bin") && s.exists("two.bin"));
    EXPECT_EQ(s.read("one.bin"), s.read("two.bin"));
    EXPECT_EQ(count(s.read("etude_calc.list"), "L O A D   S T E P   N U M B E R  1"), 2);
    keep_on_failure(s);
}

TEST(TcnlModules, AGapClosingWithTheWholeIncrementEndsIt) {
    // g0 = d: the first sub-step closes the gap with the whole increment and
    // leaves no fraction for a second one.
    std::string data = gap_case(module("TCNL", "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"));
    data.replace(data.find("-0.05 -0.05 -0.05"), 17, "-0.01 -0.01 -0.01");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("!       1      !  1.000000  !"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("!       2      !"), std::string::npos) << listing;
    keep_on_failure(s);
}

// ------------------------------------------------------------ output options

// The titles of the blocks of the last increment set.
std::vector<std::string> last_set_titles(const Study &s) {
    std::vector<std::string> titles;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    if (!f.ok || f.sets.empty()) return titles;
    for (const Rsv4Block &b : f.sets.back().blocks) titles.push_back(b.kind() + "/" + b.title());
    return titles;
}

TEST(TcnlOutputs, DplAndDtoAddTheirBlocksToEveryIncrement) {
    const Study plain = run_voran(smooth_base_case(real(1.97 * kK), ""));
    const Study options = run_voran(smooth_base_case(real(1.97 * kK), "DPL\nDTO\n"));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    ASSERT_EQ(options.exit_status, 0) << options.screen;
    const auto a = last_set_titles(plain), b = last_set_titles(options);
    const auto has = [](const std::vector<std::string> &t, const std::string &what) {
        return std::count(t.begin(), t.end(), "ElementsByGroup/2D " + what);
    };
    for (const auto *titles : {&a, &b}) {
        EXPECT_EQ(std::count(titles->begin(), titles->end(), "AllNodes/NormPlasticStrain"), 1);
        EXPECT_EQ(has(*titles, "State of contact"), 1);
        EXPECT_EQ(has(*titles, "Stress tensor"), 2);
    }
    EXPECT_EQ(has(a, "Total strain tensor"), 0);
    EXPECT_EQ(has(a, "Plastic strain tensor"), 0);
    EXPECT_EQ(has(b, "Total strain tensor"), 2);
    EXPECT_EQ(has(b, "Plastic strain tensor"), 2);
    // Plane strain: the plastic strain makes up for the elastic sigma_zz,
    // epsp_zz = (s - nu p) / E, with no change of volume.
    const Rsv4File f = read_rsv4(options.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok && !f.sets.empty());
    const Rsv4Block *plastic = f.sets.back().find("ElementsByGroup", 2, "2D Plastic strain tensor");
    ASSERT_NE(plastic, nullptr);
    const double p = 1.97 * kK, s = (p - std::sqrt(12 * kK * kK - 3 * p * p)) / 2;
    std::vector<double> trace(32, 0.0);
    int points = 0;
    each_value(*plastic, 4, [&](int c, double v, int, int pt) {
        if (c == 3) {
            EXPECT_NEAR(v, (s - 0.3 * p) / 3.0e4, 1e-3 * std::abs(v));
            ++points;
        }
        if (c != 2) trace[size_t(pt)] += v;
    });
    EXPECT_GE(points, 4);
    for (double t : trace) EXPECT_NEAR(t, 0.0, 1e-8);
    keep_on_failure(plain);
    keep_on_failure(options);
}

TEST(TcnlOutputs, EveryPrintLevelReachesTheSameState) {
    // MEXE 0 prints the results once, 1 per increment, 2 the iteration
    // tables, 3 also the results of every sub-step.
    const auto state = [](int mexe, std::string (*data)(const std::string &), const std::string &records) {
        const Study s = run_voran(data(module("TCNL", std::to_string(mexe) + "\n" + records + "STK\nstate.bin\n")));
        EXPECT_EQ(s.exit_status, 0) << mexe << s.screen;
        const std::string bytes = s.read("state.bin");
        keep_on_failure(s);
        return bytes;
    };
    const std::string gap = "1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n", sliding = "2 100 1e-7\n1 1 1 1\n1e-4\n1.0 1.0 0.6 1.0\n";
    const std::string gap1 = state(1, gap_case, gap), sliding1 = state(1, sliding_case, sliding);
    ASSERT_FALSE(gap1.empty());
    ASSERT_FALSE(sliding1.empty());
    for (int mexe : {0, 2, 3}) {
        EXPECT_EQ(state(mexe, gap_case, gap), gap1) << mexe;
        EXPECT_EQ(state(mexe, sliding_case, sliding), sliding1) << mexe;
    }
}

TEST(TcnlOptions, AnIntegrationCodeOtherThanOneOrElevenIsReplaced) {
    const Study s = run_voran(smooth_base_case(real(kK), "ITG\n12\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_NE(s.screen.find(" mauvaise valeur de ICOD1 :"), std::string::npos) << s.screen;
    EXPECT_NE(s.screen.find("  ---> ICOD1 remis a           11"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

TEST(TcnlOptions, PrcHoldsAtMost5000Nodes) {
    const Study s = run_voran(smooth_base_case(real(kK), "PRC\n5001\n"));
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.screen.find("LE NOMBRE DE NOEUDS POUR PRC EST LIMITE A 5000"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

TEST(TcnlOptions, ATestRunPrintsTheDataAndComputesNothing) {
    std::string data = smooth_base_case(real(kK), "STK\nstate.bin\nMUL\n1 0\n");
    data.replace(0, 4, "TEST");
    const Study s = run_voran(data, {"etude", "calc", "T"});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("Load factors of step 1 :"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("L O A D   S T E P"), std::string::npos) << listing;
    EXPECT_NE(s.screen.find("calling module STOP"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// The block of the sliding case under p = 100 and a shear T = 90 on its
// top face, which tips it: the heel lifts off, the toe slides, the spring
// takes what the joint cannot.  Increments of T: 1.0, 1.2, 1.4.
std::string tipping_case(const std::string &options) {
    const double p = 100.0, t = 90.0;
    std::ostringstream data;
    data.precision(17);
    data << blocks(0.0, kElastic, kElastic, "2 1 1 1.5E-2 1000. 5. 30. 0.", "1 1  1.  100.");
    data << "COND\n1\nNUL\n1\n1 3 1\n1 1\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -p / 6 << ' ' << -2 * p / 3 << ' ' << -p / 6 << "\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n1\n" << t / 6 << ' ' << 2 * t / 3 << ' ' << t / 6 << "\n0\n";
    data << module("TCNL", "1\n3 100 1e-7\n0 1 1 1\n1.0 1.0 1.0 1.0 1.2 1.4\n" + options + "STK\nstate.bin\n");
    return "EXEC\n" + data.str() + "STOP\n";
}

// The Coulomb criterion |T| + SN tan(phi) - C of every interface point of
// a stored state that carries a shear, over C + |SN| tan(phi), the largest.
double worst_friction_excess(const Stored &s) {
    const double tanphi = std::tan(M_PI / 6.0);
    double worst = -1.0;
    for (size_t i = 0; i + 4 <= s.interface.size(); i += 4) {
        const double sn = s.interface[i + 1], t = s.interface[i + 2];
        if (t == 0.0) continue;
        worst = std::max(worst, (std::abs(t) + sn * tanphi - 5.0) / (5.0 + std::abs(sn) * tanphi));
    }
    return worst;
}

TEST(TcnlFrozenContactTests, AnIncrementPastTheFrictionCriterionIsNotReportedConverged) {
    // With the contact tests kept on, every point ends within the criterion.
    const Study on = run_voran(tipping_case(""));
    ASSERT_EQ(on.exit_status, 0) << on.screen;
    EXPECT_LE(worst_friction_excess(stored_state(on, true)), 1e-6);
    keep_on_failure(on);
    // ITERP 0: the tests are switched off for good in increment 2, and the
    // shear grows on points whose states no longer follow: the increment
    // that ends past the criterion names its points and the run stops
    // without convergence, the converged increments stored.  (ITG 11: on
    // the reduced rule of the blocks; their full rule, the default, leaves
    // every frozen point within its criterion, a converged run.)
    const Study off = run_voran(tipping_case("STG\n0 1\nITG\n11\n"));
    EXPECT_EQ(off.exit_status, 2) << off.screen;
    EXPECT_EQ(off.read("etude_calc.mesg"), "  200\n");
    const std::string listing = off.read("etude_calc.list");
    EXPECT_NE(listing.find("points beyond the friction criterion"), std::string::npos);
    // The toe's element: which of its points ends past the criterion
    // follows the path of the frozen states.
    EXPECT_NE(listing.find("element       3  point"), std::string::npos) << listing;
    const Rsv4File f = read_rsv4(off.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    std::vector<int> flags;
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "Increment") flags.push_back(set.head.ktab(5));
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.back(), 0);
    for (size_t i = 0; i + 1 < flags.size(); ++i) EXPECT_EQ(flags[i], 1) << "increment " << i + 1;
    keep_on_failure(off);
}

} // namespace
} // namespace voran::whole
