// Whole runs of module VUDI through its time loop: Terzaghi's consolidation
// of an elastic column against the series solution and against CSLI, a
// drained Mohr-Coulomb triaxial test up to and past failure, drained model 12
// groups against the bilinear curve, and a square whose nodes INP mode 3
// holds at zero pore pressure, which responds drained.
#include "linear_hardening.hpp"
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The column held laterally and at the base, the top drained (head 0) and a
// pressure of 10 on top (consistent nodal forces); then `module`.
std::string column_data(const Column &m, const std::string &module) {
    const int ndim = m.ndim;
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\n" << mesh_data(m);
    const auto base = m.base(), top = m.top();
    const auto above = m.where([](double z) { return z > 0.0; });
    d << "COND\n2\nNUL\n2\n" << list(above) << '\n' << mask(ndim, ndim - 1) << "\n2\n" << list(base) << '\n'
      << mask(ndim, ndim) << "\n0\n";
    d << "COND\n2\nIMP\n2\n" << list(top) << '\n' << ndim + 1 << '\n';
    for (size_t k = 0; k < top.size(); ++k) d << "0. ";
    d << "\n0\n";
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

struct FinalState {
    std::vector<double> heads, displacements;
};

FinalState final_state(const Study &s, const std::string &heads, const std::string &displacements) {
    const auto h = records_of(s.read(heads)), u = records_of(s.read(displacements));
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(u.size(), 1u);
    if (h.size() != 1 || u.size() != 1) return {};
    return {reals_of(h[0]), reals_of(u[0])};
}

double settlement(const Column &m, const std::vector<double> &u) {
    const auto top = m.top();
    double sum = 0.0;
    for (int n : top) sum -= u[size_t(n - 1) * size_t(m.ndim) + size_t(m.ndim - 1)];
    return sum / double(top.size());
}

// The displacements of stored step `step` read back from the results file.
std::vector<double> stored_displacements(const Rsv4File &f, int step, int ndim) {
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != step) continue;
        const Rsv4Block *u = set.find("NodesByGroup", 1, ndim == 2 ? "2D Displacements" : "3D Displacements");
        if (u != nullptr) return {u->values.begin(), u->values.end()};
    }
    return {};
}

std::string vudi(int npas1, const std::string &times, double tol, int niter, const std::string &options) {
    std::ostringstream d;
    d << "VUDI\n0\n" << niter << ' ' << tol << '\n' << npas1 << '\n' << times << '\n' << options;
    return d.str();
}

const std::string kFinal = "STU\nu.stk\nSTH\nh.stk\n";

double largest(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// Elastic soil: VUDI gives CSLI's heads and displacements, and the degree
// of consolidation of the series solution (c_v = 1, T_v = t, final
// settlement 0.01).
void expect_elastic_column(int ndim) {
    const Column m(ndim);
    const std::string times = "0. 197*0.001 217*0.003";
    const std::string select = "SRE\n197*0 1 216*0 1\n0\n";
    const Study s = run_voran(column_data(m, vudi(415, times, 1e-8, 10, "CFT\n415*1.\n" + select + kFinal)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const FinalState v = final_state(s, "h.stk", "u.stk");
    const Study c = run_voran(column_data(m, "CSLI\n0\n0. 0. 0.\n415\n" + times + "\nSTK\nh.stk\nu.stk\n"));
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    const FinalState l = final_state(c, "h.stk", "u.stk");
    ASSERT_EQ(v.heads.size(), l.heads.size());
    ASSERT_EQ(v.displacements.size(), l.displacements.size());
    const double hmax = largest(l.heads), umax = largest(l.displacements);
    ASSERT_GT(hmax, 0.1);
    for (size_t k = 0; k < v.heads.size(); ++k) EXPECT_NEAR(v.heads[k], l.heads[k], 1e-5 * hmax) << k;
    for (size_t k = 0; k < v.displacements.size(); ++k)
        EXPECT_NEAR(v.displacements[k], l.displacements[k], 1e-5 * umax) << k;

    EXPECT_NEAR(settlement(m, v.displacements), 9.00e-3, 9.00e-5);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(settlement(m, stored_displacements(f, 197, ndim)), 5.00e-3, 5.00e-5);
    EXPECT_FALSE(has(s.read("etude_calc.list"), "NON CONVERGE"));
    keep_on_failure(s);
    keep_on_failure(c);
}

TEST(VudiStepsRun, ElasticColumnOfCbq8FollowsCsliAndTerzaghi) { expect_elastic_column(2); }

TEST(VudiStepsRun, ElasticColumnOfCth20FollowsCsliAndTerzaghi) { expect_elastic_column(3); }

// One time value: the initial state alone is stored, as step 0.
TEST(VudiStepsRun, SingleTimeValueStoresTheInitialState) {
    const Column m(2);
    const Study s = run_voran(column_data(m, vudi(1, "0.", 1e-8, 10, "CFT\n1.\n" + kFinal)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].number(), 0);
    const FinalState v = final_state(s, "h.stk", "u.stk");
    EXPECT_EQ(largest(v.displacements), 0.0);
    keep_on_failure(s);
}

// The drained top switched off from time index 16 with steps of one
// length: the kept matrix is assembled again for the new penalty terms, and
// the history is CSLI's.
TEST(VudiStepsRun, SetSwitchedOffAtAKeptMatrixFollowsCsli) {
    const Column m(2);
    const std::string times = "0. 29*0.001";
    const Study v = run_voran(
        column_data(m, vudi(30, times, 1e-8, 10, "CFT\n30*1.\nLIM\n30*1 15*1 15*0 30*1. 30*1.\n" + kFinal)));
    ASSERT_EQ(v.exit_status, 0) << v.screen;
    const Study c = run_voran(
        column_data(m, "CSLI\n0\n0. 0. 0.\n30\n" + times + "\nLIM\n30*1 30*1. 15*1 15*0 30*1.\nSTK\nh.stk\nu.stk\n"));
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    const FinalState a = final_state(v, "h.stk", "u.stk"), b = final_state(c, "h.stk", "u.stk");
    ASSERT_EQ(a.heads.size(), b.heads.size());
    const double hmax = largest(b.heads);
    ASSERT_GT(hmax, 0.1);
    for (size_t k = 0; k < a.heads.size(); ++k) EXPECT_NEAR(a.heads[k], b.heads[k], 1e-5 * hmax) << k;
    // With the set off the top head rises from 0.
    EXPECT_GT(a.heads[size_t(m.top().front() - 1)], 1e-3);
    keep_on_failure(v);
    keep_on_failure(c);
}

// Two consolidation modules on one model: each gives what it gives alone.
// The first numbers every degree of freedom free for its penalties and must
// leave COND's numbering to the second, whose convergence test skips the
// degrees of freedom COND prescribed.
TEST(VudiStepsRun, CsliThenVudiGiveWhatEachGivesAlone) {
    const Column m(2);
    const std::string times = "0. 10*0.001 10*0.003";
    const std::string csli = "CSLI\n0\n0. 0. 0.\n21\n" + times + "\nSTK\nhc.stk\nuc.stk\n";
    const std::string vudi_module = vudi(21, times, 1e-8, 10, "CFT\n21*1.\nSTU\nuv.stk\nSTH\nhv.stk\n");
    const Study c = run_voran(column_data(m, csli));
    const Study v = run_voran(column_data(m, vudi_module));
    const Study both = run_voran(column_data(m, csli + vudi_module + csli));
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    ASSERT_EQ(v.exit_status, 0) << v.screen;
    ASSERT_EQ(both.exit_status, 0) << both.screen;
    const FinalState alone[2] = {final_state(c, "hc.stk", "uc.stk"), final_state(v, "hv.stk", "uv.stk")};
    const FinalState after[2] = {final_state(both, "hc.stk", "uc.stk"), final_state(both, "hv.stk", "uv.stk")};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(after[k].heads.size(), alone[k].heads.size()) << k;
        ASSERT_EQ(after[k].displacements.size(), alone[k].displacements.size()) << k;
        ASSERT_GT(largest(alone[k].heads), 0.1) << k;
        for (size_t i = 0; i < alone[k].heads.size(); ++i)
            EXPECT_EQ(after[k].heads[i], alone[k].heads[i]) << (k == 0 ? "CSLI" : "VUDI") << " head " << i;
        for (size_t i = 0; i < alone[k].displacements.size(); ++i)
            EXPECT_EQ(after[k].displacements[i], alone[k].displacements[i])
                << (k == 0 ? "CSLI" : "VUDI") << " displacement " << i;
    }
    keep_on_failure(c);
    keep_on_failure(v);
    keep_on_failure(both);
}

// The sparse solvers factorise the step matrix as a general matrix and
// give the skyline solution.
class VudiSolvers : public ::testing::TestWithParam<const char *> {};

TEST_P(VudiSolvers, ElasticColumnFollowsTheSkylineSolver) {
    const Column m(2);
    const std::string times = "0. 10*0.001 10*0.003";
    const auto study = [&](const std::string &solver) {
        return run_voran(column_data(m, vudi(21, times, 1e-8, 10, "CFT\n21*1.\n" + kFinal + solver)));
    };
    const Study a = study(""), b = study(GetParam());
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const FinalState sky = final_state(a, "h.stk", "u.stk"), other = final_state(b, "h.stk", "u.stk");
    ASSERT_EQ(sky.heads.size(), other.heads.size());
    ASSERT_EQ(sky.displacements.size(), other.displacements.size());
    const double hmax = largest(sky.heads), umax = largest(sky.displacements);
    ASSERT_GT(hmax, 0.1);
    for (size_t k = 0; k < sky.heads.size(); ++k) EXPECT_NEAR(other.heads[k], sky.heads[k], 1e-8 * hmax) << k;
    for (size_t k = 0; k < sky.displacements.size(); ++k)
        EXPECT_NEAR(other.displacements[k], sky.displacements[k], 1e-8 * umax) << k;
    keep_on_failure(a);
    keep_on_failure(b);
}

INSTANTIATE_TEST_SUITE_P(Sparse, VudiSolvers, ::testing::Values("MUL\n1 0\n", "PAR\n"),
                         [](const auto &info) { return std::string(info.param).substr(0, 3); });

// The column's soil written as an ELAS 0 + HYDR toolbox group gives the
// heads and displacements of model 1; as a Cam-Clay group (pc0 above the
// load) it runs to the end, its final state written, the steps that NITER
// 10 leaves unconverged ending it on the non-convergence status.
TEST(VudiStepsRun, ToolboxColumnGivesThePorePressuresOfModel1) {
    const Column m(2);
    const std::string times = "0. 10*0.001 10*0.003";
    const std::string model1 = "1 1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 0.\n";
    const auto study = [&](const std::string &group) {
        std::string data = column_data(m, vudi(21, times, 1e-8, 10, "CFT\n21*1.\n" + kFinal));
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        if (!group.empty()) data.replace(data.find(model1), model1.size(), group);
        return run_voran(data);
    };
    const std::string hydr = "HYDR 1 10. 0.3 0. 1.E-2 1.E-2 0.\n";
    const Study a = study(""), b = study("10000 1\nRHO 0.\nELAS 0 1000. 0.\n" + hydr);
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const FinalState one = final_state(a, "h.stk", "u.stk"), box = final_state(b, "h.stk", "u.stk");
    ASSERT_EQ(one.heads.size(), box.heads.size());
    ASSERT_EQ(one.displacements.size(), box.displacements.size());
    const double hmax = largest(one.heads), umax = largest(one.displacements);
    ASSERT_GT(hmax, 0.1);
    for (size_t k = 0; k < one.heads.size(); ++k) EXPECT_NEAR(box.heads[k], one.heads[k], 1e-8 * hmax) << k;
    for (size_t k = 0; k < one.displacements.size(); ++k)
        EXPECT_NEAR(box.displacements[k], one.displacements[k], 1e-8 * umax) << k;
    keep_on_failure(a);
    keep_on_failure(b);

    const Study c = study("10000 1\nRHO 0.\nELAS 0 1000. 0.25\nCRT 6 1.2 100.\nECR 1 0.2 0.05 1.\n" + hydr);
    EXPECT_EQ(c.exit_status, 2) << c.screen;
    EXPECT_NE(c.read("etude_calc.list").find("PAS DE TEMPS NON CONVERGES"), std::string::npos);
    EXPECT_EQ(final_state(c, "h.stk", "u.stk").heads.size(), one.heads.size());
    keep_on_failure(c);
}

// ---------------------------------------------------------- triaxial tests

// One element of Mohr-Coulomb soil (c = 10, phi = psi = 30 degrees), a
// unit cell held on its symmetry planes, every head held at 0: load case 1
// an all-round pressure of 1, case 2 an axial pressure of 1 on the top, as
// consistent nodal forces.  `law`: the law's model number and values
// before the hydraulic ones, another law than that soil's.
std::string triaxial_data(int ndim, const std::string &module, bool top_displacement = false,
                          const std::string &law = "10 0. 1.0E4 0.3 10. 30. 30.") {
    std::vector<Point> x;
    if (ndim == 2)
        for (const auto &q : kQ8) x.push_back({(1 + q[0]) / 2, (1 + q[1]) / 2, 0});
    else
        for (const auto &r : kH20) x.push_back({(1 + r[0]) / 2, (1 + r[1]) / 2, (1 + r[2]) / 2});
    const int nnt = int(x.size());
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << nnt << ' ' << ndim << '\n';
    for (const Point &p : x) {
        for (int k = 0; k < ndim; ++k) d << p[size_t(k)] << ' ';
        d << '\n';
    }
    d << "ELEM\n1 0\n1 1\n1 " << nnt + 1 << "\n";
    for (int n = 1; n <= nnt; ++n) d << n << ' ';
    d << '\n' << (ndim == 2 ? "CBQ8" : "CTH20") << "\n1\nsoil\n";
    // In 2D the problem kind (2, axisymmetry) follows the model number.
    const size_t number = law.find(' ');
    if (ndim == 2)
        d << law.substr(0, number) << " 2" << law.substr(number) << " 10. 0.3 0. 1.E-2 1.E-2 0.\n";
    else
        d << law << " 10. 0.3 0. 1.E-2 1.E-2 1.E-2 0. 0. 0.\n";

    // Every head held, the displacements normal to the symmetry planes.
    d << "COND\n2\nNUL\n";
    for (int n = 1; n <= nnt; ++n) {
        d << "2\n1 " << n << '\n';
        for (int k = 0; k < ndim; ++k) d << (x[size_t(n - 1)][size_t(k)] == 0.0 ? "1 " : "0 ");
        d << "1\n";
    }
    d << "0\n";
    // Set 2, on demand: the top lowered by 1 (scaled by option LIM).
    if (top_displacement) {
        d << "COND\n2\nIMP\n";
        for (int n = 1; n <= nnt; ++n)
            if (x[size_t(n - 1)][size_t(ndim - 1)] == 1.0) d << "2\n1 " << n << '\n' << ndim << "\n-1.\n";
        d << "0\n";
    }

    // Consistent forces of a unit pressure on a face at coordinate k = 1:
    // the axisymmetric edge (2 pi r N), or the 20-node face.  Written to
    // full precision: forces rounded to 6 digits are no longer consistent
    // and move the stresses by a few 1e-6.
    const auto face = [&](int k) {
        std::ostringstream f;
        f.precision(17);
        for (int n = 1; n <= nnt; ++n) {
            const Point &p = x[size_t(n - 1)];
            if (p[size_t(k)] != 1.0) continue;
            double v = 0.0;
            if (ndim == 2) {
                const double t = p[size_t(1 - k)], pi2 = 2.0 * 3.14159265358979323846;
                v = k == 1 ? pi2 * (t == 0.0 ? 0.0 : t == 0.5 ? 1.0 / 3 : 1.0 / 6)
                           : pi2 * (t == 0.5 ? 4.0 / 6 : 1.0 / 6);
            } else {
                int mids = 0;
                for (int j = 0; j < 3; ++j) mids += p[size_t(j)] == 0.5 ? 1 : 0;
                v = mids == 0 ? -1.0 / 12 : 1.0 / 3;
            }
            f << "2\n1 " << n << '\n' << k + 1 << '\n' << -v << '\n';
        }
        return f.str();
    };
    d << "CHAR\n1\nSOL\n0\n";
    for (int k = 0; k < ndim; ++k) d << face(k);
    d << "0\nCHAR\n1\nSOL\n0\n" << face(ndim - 1) << "0\n" << module << "STOP\n";
    return d.str();
}

// A VUDI module whose cell pressure is 100 throughout and whose axial
// pressure rises through `axial` (one value a time index).
std::string triaxial_module(const std::vector<double> &axial, int niter, const std::string &options = "") {
    std::ostringstream d;
    const size_t npas1 = axial.size();
    d << "VUDI\n2\n" << niter << " 1.E-6\n" << npas1 << "\n0.";
    for (size_t j = 1; j < npas1; ++j) d << " 1.";
    d << "\nCFT\n";
    for (size_t j = 0; j < npas1; ++j) d << "100. ";
    for (double a : axial) d << a << ' ';
    d << '\n' << options;
    return d.str();
}

// The element's stresses of the last stored step (every node's record:
// NSIG stresses first).
std::vector<float> last_stresses(const Study &s) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    if (!f.ok || f.sets.empty()) return {};
    const Rsv4Block *b = f.sets.back().find("ElementsByGroup", 1);
    return b == nullptr ? std::vector<float>{} : b->values;
}

class VudiTriaxial : public ::testing::TestWithParam<int> {};

TEST_P(VudiTriaxial, StressesStayTheAppliedOnesBelowFailure) {
    const int ndim = GetParam();
    const Study s = run_voran(triaxial_data(ndim, triaxial_module({0., 50., 100., 150., 200., 230.}, 50)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_FALSE(has(listing, "NON CONVERGE"));
    // Every step converges: its iteration table is closed.
    EXPECT_EQ(count(listing, "! iteration   !"), 5);
    // The stresses of every node of the element, compression negative: the
    // cell pressure on the sides, 100 + 230 on the top, to 1e-6 of each
    // (of 330 for the shear stresses).
    const std::vector<float> v = last_stresses(s);
    const int nsig = ndim == 2 ? 4 : 6, nodes = ndim == 2 ? 8 : 20;
    ASSERT_GE(v.size(), size_t(nsig * nodes));
    const std::vector<double> expected = ndim == 2 ? std::vector<double>{-100.0, -330.0, 0.0, -100.0}
                                                   : std::vector<double>{-100.0, -100.0, -330.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < nsig * nodes; ++i) {
        const double want = expected[size_t(i % nsig)];
        EXPECT_NEAR(v[size_t(i)], want, 1e-6 * (want == 0.0 ? 330.0 : std::fabs(want))) << i;
    }
    keep_on_failure(s);
}

// Failure at 100 N + 2 c sqrt(N) = 334.64, N = (1 + sin phi) / (1 - sin
// phi): the step to 340 cannot converge; it is kept, said, and counted, and
// the run ends on the non-convergence status once its steps are stored.
TEST_P(VudiTriaxial, StepPastFailureEndsAtTheIterationLimitWithAWarning) {
    const int ndim = GetParam();
    const Study s = run_voran(triaxial_data(ndim, triaxial_module({0., 230., 240.}, 20)));
    ASSERT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    // The steps' results are stored, the unconverged one's too.
    EXPECT_EQ(read_rsv4(s.read("etude_calc.rsv4")).sets.size(), 3u);
    const std::string listing = s.read("etude_calc.list");
    EXPECT_TRUE(has(listing, "*** ATTENTION : PAS     2 NON CONVERGE APRES   20 ITERATIONS")) << listing;
    EXPECT_FALSE(has(listing, "PAS     1 NON CONVERGE"));
    EXPECT_TRUE(has(listing, "*** ATTENTION :     1 PAS DE TEMPS NON CONVERGES"));
    EXPECT_TRUE(has(s.screen, "PAS     2 NON CONVERGE")) << s.screen;
    keep_on_failure(s);
}

// The top lowered past failure under the cell pressure: the iterations
// converge with the axial stress on the Mohr-Coulomb line, 334.64.
TEST_P(VudiTriaxial, DisplacementDrivenStepConvergesOnTheFailureLine) {
    const int ndim = GetParam();
    const std::string lim = "LIM\n1 1 1 1 1 1 1. 1. 1. 0. 0.02 0.04\n";
    const Study s = run_voran(triaxial_data(ndim, triaxial_module({0., 0., 0.}, 200, lim), true));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_FALSE(has(listing, "NON CONVERGE")) << listing;
    const std::vector<float> v = last_stresses(s);
    const int nsig = ndim == 2 ? 4 : 6, nodes = ndim == 2 ? 8 : 20;
    ASSERT_GE(v.size(), size_t(nsig * nodes));
    const double failure = 100.0 * 3.0 + 2.0 * 10.0 * std::sqrt(3.0);
    for (int k = 0; k < nodes; ++k) {
        const float *p = &v[size_t(k * nsig)];
        EXPECT_NEAR(p[0], -100.0, 1e-3 * 100.0) << k;
        EXPECT_NEAR(p[ndim == 2 ? 1 : 2], -failure, 1e-3 * failure) << k;
    }
    keep_on_failure(s);
}

// A CSLI before VUDI on the same model: VUDI gives what it gives alone,
// up to the failure line (step 2 driven by the top's displacement), its
// convergence test leaving out the degrees of freedom COND prescribed, which
// take the reactions of the plastic correction.
TEST_P(VudiTriaxial, AfterCsliGivesWhatItGivesAlone) {
    const int ndim = GetParam();
    const std::string vudi_module =
        triaxial_module({0., 0., 0.}, 200, "LIM\n1 1 1 1 1 1 1. 1. 1. 0. 0.02 0.04\nSTU\nu.stk\n");
    const Study alone = run_voran(triaxial_data(ndim, vudi_module, true));
    const Study after = run_voran(triaxial_data(ndim, "CSLI\n0\n0. 0. 0.\n2\n0. 1.\n" + vudi_module, true));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    const std::string a_listing = alone.read("etude_calc.list"), b_listing = after.read("etude_calc.list");
    EXPECT_FALSE(has(b_listing, "NON CONVERGE"));
    EXPECT_EQ(count(b_listing, "! iteration   !"), count(a_listing, "! iteration   !"));
    const std::vector<float> a = last_stresses(alone), b = last_stresses(after);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
    const auto ua = records_of(alone.read("u.stk")), ub = records_of(after.read("u.stk"));
    ASSERT_EQ(ua.size(), 1u);
    ASSERT_EQ(ub.size(), 1u);
    EXPECT_EQ(reals_of(ua[0]), reals_of(ub[0]));
    keep_on_failure(alone);
    keep_on_failure(after);
}

// The history of the chosen element's points: every step, the stresses
// the steps left there.
TEST_P(VudiTriaxial, PointHistoryHoldsEveryStep) {
    const int ndim = GetParam();
    const std::string options = "LIM\n1 1 1 1 1 1 1. 1. 1. 0. 0.02 0.04\nGAU\n1\n1\npoints.gau\n";
    const Study s = run_voran(triaxial_data(ndim, triaxial_module({0., 0., 0.}, 200, options), true));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string text = s.read("points.gau");
    EXPECT_EQ(count(text, "IMPRESSION AUX POINTS DE GAUSS - increment No"), 2);
    // Step 1 elastic: the top lowered by 0.02 under the cell pressure,
    // -E 0.02 - 2 nu 100 = -260; step 2 on the failure line.
    const double failure = 100.0 * 3.0 + 2.0 * 10.0 * std::sqrt(3.0);
    std::istringstream lines(text);
    // The total strains: the top's -0.02 and -0.04 over the unit height;
    // across, (-100 + 0.3 x 360) / E = 8e-4 in the elastic step.
    int rows[2] = {0, 0}, strains[2] = {0, 0};
    for (std::string line; std::getline(lines, line);) {
        const bool stress = has(line, "CONTRAINTES"), strain = has(line, "DEF. TOTALES");
        if (!stress && !strain) continue;
        const int incr = has(line, "# incr.       1 #") ? 1 : 2;
        // Four values a line, the rest on the next.
        std::string rest = line.substr(line.rfind('#') + 1), more;
        if (ndim == 3 && std::getline(lines, more)) rest += ' ' + more;
        std::istringstream values(rest);
        std::vector<double> v;
        for (double x; values >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), size_t(2 * ndim)) << rest;
        if (strain) {
            EXPECT_NEAR(v[size_t(ndim - 1)], incr == 1 ? -0.02 : -0.04, 1e-8) << line;
            if (incr == 1) {
                EXPECT_NEAR(v[0], 8e-4, 1e-8) << line;
            }
            ++strains[incr - 1];
            continue;
        }
        const double axial = v[size_t(ndim - 1)], want = incr == 1 ? -260.0 : -failure;
        EXPECT_NEAR(axial, want, 1e-3 * -want) << line;
        EXPECT_NEAR(v[0], -100.0, 0.1) << line;
        ++rows[incr - 1];
    }
    const int points = ndim == 2 ? 9 : 27;
    EXPECT_EQ(rows[0], points);
    EXPECT_EQ(rows[1], points);
    EXPECT_EQ(strains[0], points);
    EXPECT_EQ(strains[1], points);
    keep_on_failure(s);
}

// The plastic steps on the sparse solvers end where the skyline solver's do.
TEST_P(VudiTriaxial, SparseSolversFollowTheSkylineThroughThePlasticSteps) {
    const int ndim = GetParam();
    const std::string lim = "LIM\n1 1 1 1 1 1 1. 1. 1. 0. 0.02 0.04\nSTU\nu.stk\n";
    const auto study = [&](const std::string &solver) {
        return run_voran(triaxial_data(ndim, triaxial_module({0., 0., 0.}, 200, lim + solver), true));
    };
    const Study a = study("");
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    const std::vector<double> sky = reals_of(records_of(a.read("u.stk")).at(0));
    const double umax = largest(sky);
    ASSERT_GT(umax, 0.03);
    for (const char *solver : {"MUL\n1 0\n", "PAR\n"}) {
        const Study b = study(solver);
        ASSERT_EQ(b.exit_status, 0) << b.screen;
        EXPECT_FALSE(has(b.read("etude_calc.list"), "NON CONVERGE"));
        const std::vector<double> u = reals_of(records_of(b.read("u.stk")).at(0));
        ASSERT_EQ(u.size(), sky.size());
        for (size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], sky[k], 1e-8 * umax) << solver << k;
        keep_on_failure(b);
    }
    keep_on_failure(a);
}

INSTANTIATE_TEST_SUITE_P(Elements, VudiTriaxial, ::testing::Values(2, 3),
                         [](const auto &info) { return info.param == 2 ? "Cbq8" : "Cth20"; });

// ------------------------------------------------ Von Mises with hardening

// The cell of Von Mises with linear hardening (model 12, the law of
// linear_hardening.hpp), drained, in uniaxial compression to twice its
// first yield in `steps` equal steps: at every step the total strains of
// every point lie on the bilinear curve.  The ring in 2D, CTH20 in 3D.
struct StepStrains {
    int points = 0;
    double axial = 0.0, lateral = 0.0;
};

std::map<int, StepStrains> total_strains(const std::string &gau, int ndim) {
    std::map<int, StepStrains> out;
    std::istringstream lines(gau);
    for (std::string line; std::getline(lines, line);) {
        if (!has(line, "DEF. TOTALES")) continue;
        const size_t at = line.find("# incr.");
        if (at == std::string::npos) continue;
        const int incr = std::stoi(line.substr(at + 7));
        std::string rest = line.substr(line.rfind('#') + 1), more;
        if (ndim == 3 && std::getline(lines, more)) rest += ' ' + more;
        std::istringstream values(rest);
        std::vector<double> v;
        for (double x; values >> x;) v.push_back(x);
        if (v.size() != size_t(2 * ndim)) continue;
        StepStrains &s = out[incr];
        // Every point carries the same strains: keep the worst of each.
        if (s.points == 0 || std::fabs(v[size_t(ndim - 1)]) < std::fabs(s.axial)) s.axial = v[size_t(ndim - 1)];
        if (s.points == 0 || std::fabs(v[0]) < std::fabs(s.lateral)) s.lateral = v[0];
        ++s.points;
    }
    return out;
}

class VudiLinearHardening : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(VudiLinearHardening, FollowsTheBilinearCurveAtEveryStep) {
    using namespace hardening;
    const auto [ndim, steps, uneven] = GetParam();
    std::ostringstream law, module;
    law.precision(17);
    law << "12 0. " << kE << ' ' << kNu << ' ' << kSy / std::sqrt(3.0) << ' ' << kH;
    // Uneven: steps of 1 and 2 in turn by tens, a new matrix at each change.
    const std::string times = uneven ? "10*1. 10*2. 10*1. 10*2." : std::to_string(steps) + "*1.";
    module << "VUDI\n2\n600 1.E-7\n" << steps + 1 << "\n0. " << times << "\nCFT\n" << steps + 1 << "*0.";
    for (int j = 0; j <= steps; ++j) module << ' ' << kEnd * j / steps;
    module << "\nGAU\n1\n1\npoints.gau\n";
    const Study s = run_voran(triaxial_data(ndim, module.str(), false, law.str()));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_FALSE(has(s.read("etude_calc.list"), "NON CONVERGE"));
    const std::map<int, StepStrains> strains = total_strains(s.read("points.gau"), ndim);
    ASSERT_EQ(strains.size(), size_t(steps));
    for (const auto &[incr, got] : strains) {
        // Compression: the curve of tension turned over.
        const std::array<double, 2> curve = bilinear(kEnd * incr / steps);
        const double axial = -curve[0], lateral = -curve[1];
        EXPECT_EQ(got.points, ndim == 2 ? 9 : 27) << incr;
        EXPECT_NEAR(got.axial, axial, 0.01 * -axial) << incr;
        EXPECT_NEAR(got.lateral, lateral, 0.01 * lateral) << incr;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Cells, VudiLinearHardening,
                         ::testing::Values(std::tuple{2, 1, false}, std::tuple{2, 40, false}, std::tuple{3, 1, false},
                                           std::tuple{3, 40, false}, std::tuple{2, 40, true}),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) == 2 ? "Ring" : "Cth20") + "In" +
                                    std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "Uneven" : "");
                         });

// ------------------------------------------------------------ restart file

void expect_near_all(const std::vector<double> &a, const std::vector<double> &b, double relative,
                     const std::string &what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    ASSERT_FALSE(a.empty()) << what;
    const double scale = largest(b);
    ASSERT_GT(scale, 0.0) << what;
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], relative * scale) << what << ' ' << k;
}

// 20 steps in one module, or 10 steps written with STK and 10 more read
// with INI: the stored load of the first module is applied at every later
// step, so the second module's load multipliers are 0.
TEST(VudiRestart, TwoModulesOfNStepsGiveOneOf2NSteps) {
    const Column m(2);
    const Study one = run_voran(column_data(m, vudi(21, "0. 20*0.001", 1e-8, 10, "CFT\n21*1.\n" + kFinal)));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const Study two = run_voran(
        column_data(m, vudi(11, "0. 10*0.001", 1e-8, 10, "CFT\n11*1.\nSTK\nrestart.stk\n") +
                           vudi(11, "0. 10*0.001", 1e-8, 10, "CFT\n11*0.\nINI\nrestart.stk\n" + kFinal)));
    ASSERT_EQ(two.exit_status, 0) << two.screen;
    const FinalState a = final_state(one, "h.stk", "u.stk"), b = final_state(two, "h.stk", "u.stk");
    expect_near_all(b.heads, a.heads, 1e-10, "heads");
    expect_near_all(b.displacements, a.displacements, 1e-10, "displacements");
    EXPECT_TRUE(has(two.read("etude_calc.list"), "LECTURE POUR REPRISE SUR LE FICHIER NUMERO :"));
    EXPECT_TRUE(has(two.read("etude_calc.list"), "ECRITURE POUR REPRISE SUR LE FICHIER NUMERO :"));
    keep_on_failure(one);
    keep_on_failure(two);
}

// With NDP the restart takes the stored heads and no displacements.
TEST(VudiRestart, NdpStartsFromTheStoredHeadsWithoutDisplacements) {
    const Column m(2);
    const Study s = run_voran(
        column_data(m, vudi(6, "0. 5*0.001", 1e-8, 10, "CFT\n6*1.\nSTK\nrestart.stk\nSTH\nh1.stk\nSTU\nu1.stk\n") +
                           vudi(1, "0.", 1e-8, 10, "CFT\n0.\nINI\nrestart.stk\nNDP\n" + kFinal)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const FinalState first = final_state(s, "h1.stk", "u1.stk"), second = final_state(s, "h.stk", "u.stk");
    ASSERT_GT(largest(first.displacements), 0.0);
    EXPECT_EQ(largest(second.displacements), 0.0);
    expect_near_all(second.heads, first.heads, 0.0, "heads");
    keep_on_failure(s);
}

// The restart file of the column read by the triaxial cell: message 400.
TEST(VudiRestart, AFileOfAnotherMeshStops) {
    const Column m(2);
    const Study s =
        run_voran(column_data(m, vudi(3, "0. 2*0.001", 1e-8, 10, "CFT\n3*1.\nSTK\nrestart.stk\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Study t = run_voran_with(triaxial_data(2, triaxial_module({0., 50.}, 20, "INI\nrestart.stk\n")),
                                   {{"restart.stk", s.read("restart.stk")}});
    EXPECT_NE(t.exit_status, 0);
    EXPECT_TRUE(has(t.read("etude_calc.mesg"), "400")) << t.read("etude_calc.mesg");
    keep_on_failure(s);
    keep_on_failure(t);
}

// The triaxial cell loaded in 4 steps, or in 2 and 2 more after a restart.
TEST(VudiRestart, TriaxialTestRestartedHalfway) {
    const Study one = run_voran(triaxial_data(2, triaxial_module({0., 60., 120., 180., 230.}, 50, "STU\nu.stk\n")));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    std::string first = triaxial_module({0., 60., 120.}, 50, "STK\nrestart.stk\n");
    // The second module: its load multipliers minus those of the stored load.
    std::string second = triaxial_module({0., 60., 110.}, 50, "INI\nrestart.stk\nSTU\nu.stk\n");
    second.replace(second.find("100. 100. 100. "), 15, "0. 0. 0. ");
    std::string data = triaxial_data(2, first);
    data.insert(data.rfind("STOP"), second);
    const Study two = run_voran(data);
    ASSERT_EQ(two.exit_status, 0) << two.screen;
    const std::vector<double> a = reals_of(records_of(one.read("u.stk")).at(0)),
                              b = reals_of(records_of(two.read("u.stk")).at(0));
    expect_near_all(b, a, 10 * 1e-6, "displacements");
    keep_on_failure(one);
    keep_on_failure(two);
}

// The water table lowered from above the column (H0 = 5) to its top (heads
// 0): every element turns from saturated (26) to dry (16), an upward body
// force of gamma_w = 10 from the third step on.  Drained at the top, the
// held column rises by b H^2 / (2 M), M = 1000 the oedometric modulus of
// its soil (the final settlement under the pressure 10 is 0.01), once the
// suction the lift raises has drained (T_v = 2.5: within 1 %).
TEST(VudiWaterTable, LoweredTableLightensTheColumnByGammaW) {
    const Column m(2);
    const std::string options = "CFT\n60*0.\nNAP\n0\n2\n5.\n2\n0.\nMNA\n1 1\n16.\n26.\n10.\n" + kFinal;
    const Study s = run_voran(column_data(m, vudi(60, "0. 10*0.01 49*0.05", 1e-8, 10, options)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const FinalState v = final_state(s, "h.stk", "u.stk");
    const double rise = 10.0 / (2.0 * 1000.0);
    EXPECT_NEAR(-settlement(m, v.displacements), rise, 0.01 * rise);
    EXPECT_LT(largest(v.heads), 0.01);
    keep_on_failure(s);
}

// The heads of every set of an earlier run (all held at 0.5) are the
// imposed field of each step: the run equals the one whose water table
// goes at once from H0 = 0 to H1 = 0.5 (M0 = 1, every coefficient 1).
TEST(VudiWaterTable, HeadsOfAnEarlierRunAreTheImposedField) {
    const Column m(2);
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    std::ostringstream d;
    d << "EXEC\n" << mesh_data(m) << "COND\n2\nNUL\n2\n" << list(m.base()) << '\n' << mask(2, 2) << "\n0\n"
      << "COND\n2\nIMP\n2\n" << list(all) << "\n3\n";
    for (size_t k = 0; k < all.size(); ++k) d << "0.5 ";
    d << "\n0\nCSLI\n0\n0. 0. 0.\n4\n0. 3*0.001\nSTOP\n";
    const Study c = run_voran(d.str());
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    const StudyFiles files{{"heads.rsv4", c.read("etude_calc.rsv4")}};
    const auto study = [&](const std::string &nap) {
        return run_voran_with(column_data(m, vudi(4, "0. 3*0.001", 1e-8, 10, "CFT\n4*1.\n" + nap + kFinal)), files);
    };
    const Study a = study("NAP\n0\n-1\n3\nheads.rsv4\n"), b = study("NAP\n1\n2\n0.\n2\n0.5\n4*1.\n");
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const FinalState fa = final_state(a, "h.stk", "u.stk"), fb = final_state(b, "h.stk", "u.stk");
    expect_near_all(fa.heads, fb.heads, 1e-12, "heads");
    expect_near_all(fa.displacements, fb.displacements, 1e-12, "displacements");
    keep_on_failure(c);
    keep_on_failure(a);
    keep_on_failure(b);
}

// ------------------------------------------------------------------ creep

// Creep asked for with a start time 0 (off): every element's creep pass
// gives 0 from the second step on, and the run is the one without FLU; a
// start time within the steps moves the cell.
TEST(VudiCreep, CreepOffLeavesTheRunUnchanged) {
    const auto study = [&](const std::string &more) {
        return run_voran(triaxial_data(2, triaxial_module({0., 50., 100., 150.}, 50, "STU\nu.stk\n" + more)));
    };
    const Study a = study(""), b = study("FLU\n1 1\n0.\n1.E-3\n0.5\n2.\n100.\n"),
                c = study("FLU\n1 1\n1.5\n1.E-3\n0.5\n2.\n100.\n");
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    const std::vector<double> ua = reals_of(records_of(a.read("u.stk")).at(0)),
                              ub = reals_of(records_of(b.read("u.stk")).at(0)),
                              uc = reals_of(records_of(c.read("u.stk")).at(0));
    expect_near_all(ub, ua, 0.0, "displacements");
    ASSERT_EQ(uc.size(), ua.size());
    double change = 0.0;
    for (size_t k = 0; k < ua.size(); ++k) change = std::max(change, std::fabs(uc[k] - ua[k]));
    EXPECT_GT(change, 1e-6 * largest(ua));
    keep_on_failure(a);
    keep_on_failure(b);
    keep_on_failure(c);
}

// ------------------------------------------- initial pore pressures, water table

// INP mode 1 on a column of height 10: PRESSB 100 at 0, PRESSH 0 at 10 and
// gamma_w 10 give the hydrostatic head 10 at every node.
TEST(VudiWaterTable, HydrostaticInitialPressures) {
    const Column m(2, 1.0);
    const Study s = run_voran(
        column_data(m, vudi(1, "0.", 1e-8, 10, "CFT\n1.\nINP\n1\n0.\n0.\n1\n1\n1 100. 0. 0. 10.\n" + kFinal)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const FinalState v = final_state(s, "h.stk", "u.stk");
    ASSERT_EQ(v.heads.size(), m.nodes.size());
    for (size_t n = 0; n < v.heads.size(); ++n) EXPECT_NEAR(v.heads[n], 10.0, 1e-12) << n;
    keep_on_failure(s);
}

// NAP M2 = 3 on the results of a CSLI run of the column (sets 0 to 3):
// steps 1 to 3 read their heads, step 4 finds no set 4.
TEST(VudiWaterTable, HeadsOfAnEarlierRunStepByStep) {
    const Column m(2);
    const Study c = run_voran(column_data(m, "CSLI\n0\n0. 0. 0.\n4\n0. 3*0.001\n"));
    ASSERT_EQ(c.exit_status, 0) << c.screen;
    const StudyFiles files{{"heads.rsv4", c.read("etude_calc.rsv4")}};
    const std::string nap = "NAP\n0\n-1\n3\nheads.rsv4\n";
    const Study ok = run_voran_with(column_data(m, vudi(4, "0. 3*0.001", 1e-8, 10, "CFT\n4*1.\n" + nap)), files);
    EXPECT_EQ(ok.exit_status, 0) << ok.screen;
    const Study past =
        run_voran_with(column_data(m, vudi(5, "0. 4*0.001", 1e-8, 10, "CFT\n5*1.\n" + nap)), files);
    EXPECT_NE(past.exit_status, 0);
    EXPECT_TRUE(has(past.read("etude_calc.mesg"), "417")) << past.read("etude_calc.mesg");
    keep_on_failure(c);
    keep_on_failure(ok);
    keep_on_failure(past);
}

// A water table that does not move (every head held at 0, as the initial
// table): the weight changes cancel and the run is the one without them.
TEST(VudiWaterTable, UnmovedTableChangesNoWeight) {
    const std::string nap = "NAP\n0\n2\n0.\n2\n0.\nSTU\nu.stk\n";
    const auto study = [&](const std::string &more) {
        return run_voran(triaxial_data(2, triaxial_module({0., 50., 100., 150., 200.}, 50, nap + more)));
    };
    const Study a = study(""), b = study("MNA\n1 1\n16.\n20.\n10.\n");
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    expect_near_all(reals_of(records_of(b.read("u.stk")).at(0)), reals_of(records_of(a.read("u.stk")).at(0)), 1e-12,
                    "displacements");
    keep_on_failure(a);
    keep_on_failure(b);
}

// ------------------------------------------- zero pore pressure (INP mode 3)

// One plane-strain CBQ8, the unit square held along x = 0 (u_x) and y = 0
// (u_y), k = 1e-6, every node in the group INP mode 3 holds at zero pore
// pressure, steps of 1, 1 and 10: `soil` the group's material record,
// `load` the loads or prescribed values and `options` VUDI's options.
std::string drained_square(const std::string &soil, const std::string &load, const std::string &options) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n8 2\n";
    for (const auto &q : kQ8) d << (1 + q[0]) / 2 << ' ' << (1 + q[1]) / 2 << '\n';
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nCBQ8\n1\nsoil\n" << soil << '\n';
    d << "COND\n2\nNUL\n";
    for (int n = 1; n <= 8; ++n) {
        const bool left = kQ8[n - 1][0] == -1, bottom = kQ8[n - 1][1] == -1;
        if (left || bottom) d << "2\n1 " << n << '\n' << (left ? 1 : 0) << ' ' << (bottom ? 1 : 0) << " 0\n";
    }
    d << "0\n" << load;
    d << "VUDI\n0\n500 1.E-9\n4\n0. 1. 1. 10.\nINP\n3\n1\n1\n" << options << kFinal << "STOP\n";
    return d.str();
}

// The element's stresses of stored step k, NSIG = 4 a node (xx, yy, xy,
// zz), and its nodal displacements.
std::vector<float> stresses_of(const Rsv4File &f, int k) {
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != k) continue;
        const Rsv4Block *b = set.find("ElementsByGroup", 1);
        if (b != nullptr) return b->values;
    }
    return {};
}

// The right edge pulled by sigma_x = 40 (consistent nodal forces): drained,
// at every step eps_x = (1 - nu^2) sigma / E, eps_y = -nu (1 + nu) sigma / E,
// sigma_xx = 40, sigma_zz = nu sigma and no pore pressure; the heads stay at
// the elevations.
TEST(VudiZeroPorePressure, HeldGroupRespondsDrainedElastic) {
    const double e = 2e5, nu = 0.3, sigma = 40.0;
    std::ostringstream load;
    load.precision(17);
    load << "CHAR\n1\nSOL\n0\n";
    for (int n = 1; n <= 8; ++n)
        if (kQ8[n - 1][0] == 1) load << "2\n1 " << n << "\n1\n" << sigma * (kQ8[n - 1][1] == 0 ? 4.0 : 1.0) / 6 << '\n';
    load << "0\n";
    // The skyline solver, then the sparse ones.
    for (const char *solver : {"", "MUL\n1 0\n", "PAR\n"}) {
        SCOPED_TRACE(solver);
        const Study s = run_voran(drained_square("1 1 0. 2.E5 0.3 10. 0.3 0. 1.E-6 1.E-6 0.", load.str(),
                                                 std::string("CFT\n4*1.\n") + solver));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        EXPECT_FALSE(has(s.read("etude_calc.list"), "NON CONVERGE"));
        const double ex = (1 - nu * nu) * sigma / e, ey = -nu * (1 + nu) * sigma / e;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        for (int k = 1; k <= 3; ++k) {
            const std::vector<double> u = stored_displacements(f, k, 2);
            ASSERT_GE(u.size(), 16u) << k;
            for (int n = 1; n <= 8; ++n) {
                EXPECT_NEAR(u[size_t(2 * n - 2)], ex * (1 + kQ8[n - 1][0]) / 2, 1e-6 * ex) << k << ' ' << n;
                EXPECT_NEAR(u[size_t(2 * n - 1)], ey * (1 + kQ8[n - 1][1]) / 2, 1e-6 * ex) << k << ' ' << n;
            }
            const std::vector<float> v = stresses_of(f, k);
            ASSERT_GE(v.size(), 32u) << k;
            const double want[4] = {sigma, 0.0, 0.0, nu * sigma};
            for (size_t i = 0; i < 32; ++i) EXPECT_NEAR(v[i], want[i % 4], 1e-5 * sigma) << k << ' ' << i;
        }
        const FinalState fs = final_state(s, "h.stk", "u.stk");
        ASSERT_EQ(fs.heads.size(), 8u);
        for (int n = 1; n <= 8; ++n) EXPECT_NEAR(fs.heads[size_t(n - 1)], (1 + kQ8[n - 1][1]) / 2, 1e-12) << n;
        keep_on_failure(s);
    }
}

// Mohr-Coulomb soil (c = 10, phi = psi = 30 degrees), the right edge pushed
// in by 1e-4, 3e-4 and 5e-4: step 1 elastic, sigma_xx = E eps_x / (1 -
// nu^2); then on the failure line sigma_xx = -2 c cos(phi) / (1 - sin(phi))
// with sigma_yy = 0, sigma_zz kept at nu times its value at yield (its flow
// has no z part), and the top rising by (1 + sin psi) / (1 - sin psi) = 3
// times the plastic shortening.
TEST(VudiZeroPorePressure, HeldGroupRespondsDrainedOnTheFailureLine) {
    const double e = 2e5, nu = 0.3, c = 10.0, pi = 3.14159265358979323846, phi = pi / 6;
    std::string load = "COND\n2\nIMP\n";
    for (int n = 1; n <= 8; ++n)
        if (kQ8[n - 1][0] == 1) load += "2\n1 " + std::to_string(n) + "\n1\n-1.E-4\n";
    load += "0\n";
    const Study s = run_voran(drained_square("10 1 0. 2.E5 0.3 10. 30. 30. 10. 0.3 0. 1.E-6 1.E-6 0.", load,
                                             "CFT\n4*0.\nLIM\n1 1 1 1 1 1 1 1 1. 1. 1. 1. 0. 1. 3. 5.\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_FALSE(has(s.read("etude_calc.list"), "NON CONVERGE"));
    const double failure = -2 * c * std::cos(phi) / (1 - std::sin(phi));
    const double yield_strain = failure * (1 - nu * nu) / e;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double shortening[3] = {-1e-4, -3e-4, -5e-4};
    for (int k = 1; k <= 3; ++k) {
        const double ex = shortening[k - 1];
        const bool elastic = ex > yield_strain;
        const double sx = elastic ? e * ex / (1 - nu * nu) : failure;
        const double ey = -nu * (1 + nu) * sx / e + (elastic ? 0.0 : -3.0 * (ex - yield_strain));
        const std::vector<double> u = stored_displacements(f, k, 2);
        ASSERT_GE(u.size(), 16u) << k;
        for (int n = 1; n <= 8; ++n)
            EXPECT_NEAR(u[size_t(2 * n - 1)], ey * (1 + kQ8[n - 1][1]) / 2, 1e-4 * std::fabs(ex)) << k << ' ' << n;
        const std::vector<float> v = stresses_of(f, k);
        ASSERT_GE(v.size(), 32u) << k;
        const double want[4] = {sx, 0.0, 0.0, nu * (elastic ? sx : failure)};
        for (size_t i = 0; i < 32; ++i) EXPECT_NEAR(v[i], want[i % 4], 1e-4 * std::fabs(failure)) << k << ' ' << i;
    }
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
