// Whole runs of module DMGE on a unit square of 2 x 2 GBQ4 in plane strain
// (E = 1000, nu = 0.25, so lambda + 2 mu = 1200; C = 1, k = 1, Mt = 0) with
// every displacement held at u = (0.01 x, 0): the positive strain energy is
// Y+ = 0.06 at every point, and with a uniform integrity the step of length
// DT = 1 gives phi' = phi - (0.06 phi - Wt) (the first step, from zero
// displacements, phi = 1 - (0.06 - Wt) / 2 - Wt / 2 ... = 0.99 for Wt =
// 0.02), and sigma_xx = 12 phi.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// Nodes (i, j) of the grid, numbered 1 + i + 3 j, at (0.5 i, 0.5 j).
double x_of(int n) { return 0.5 * ((n - 1) % 3); }

std::string all_nodes() { return "9 1 2 3 4 5 6 7 8 9"; }

// The square, its group (C = 1, k = 1, Wt, Mt) and set 1: every
// displacement held at (0.01 x, 0); `more` after it (further sets, loads).
std::string square(const std::string &mode, double wt, const std::string &more, double mt = 0.0, int imod = 1) {
    std::ostringstream d;
    d << mode << "\nCOOR\n1 0\n9 2\n";
    for (int n = 1; n <= 9; ++n) d << x_of(n) << ' ' << 0.5 * ((n - 1) / 3) << '\n';
    d << "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4\n2 3 6 5\n4 5 8 7\n5 6 9 8\nGBQ4 GBQ4 GBQ4 GBQ4\n1 1 1 1\nsquare\n";
    if (imod == 1)
        d << "1 1 0. 1000. 0.25 1. 1. 0. 1. " << real(wt) << ' ' << real(mt) << '\n';
    else
        d << "2 1 0. 1000. 1000. 0.25 0.25 400. 0. 1. 1. 0. 1. " << real(wt) << " 0.\n";
    d << "COND\n1\nIMP\n2\n" << all_nodes() << "\n1\n";
    for (int n = 1; n <= 9; ++n) d << real(0.01 * x_of(n)) << ' ';
    d << "\n2\n" << all_nodes() << "\n2\n0. 0. 0. 0. 0. 0. 0. 0. 0.\n0\n" << more;
    return d.str();
}

std::string dmge(int mexe, int npas1, const std::string &times, const std::string &options) {
    return "DMGE\n" + std::to_string(mexe) + "\n0. 0. 0.\n" + std::to_string(npas1) + '\n' + times + '\n' + options +
           "STOP\n";
}

const std::string kStk = "STK\nphi.stk\nu.stk\n";

std::vector<double> final_integrity(const Study &s) {
    const auto r = records_of(s.read("phi.stk"));
    EXPECT_EQ(r.size(), 1u);
    return r.size() == 1 ? reals_of(r[0]) : std::vector<double>();
}

// The integrity at every node after `steps` steps of length 1.
std::vector<double> integrity_after(int steps, double wt, const std::string &more = "") {
    const Study s = run_voran(
        square("EXEC", wt, more + dmge(0, steps + 1, "0. " + std::to_string(steps) + "*1.", kStk)));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    std::vector<double> phi = final_integrity(s);
    keep_on_failure(s);
    return phi;
}

TEST(DmgeRun, BelowTheThresholdNothingIsDamagedAndEachMatrixIsFactorisedOnce) {
    const Study s = run_voran(square("EXEC", 1.0, dmge(2, 4, "0. 3*1.", kStk)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> phi = final_integrity(s);
    ASSERT_EQ(phi.size(), 9u);
    for (double v : phi) EXPECT_EQ(v, 1.0);
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "Valeur du coefficient de penalisation"), 2) << l;
    keep_on_failure(s);
}

TEST(DmgeRun, AboveTheThresholdTheIntegrityFollowsTheDamageLaw) {
    struct Case {
        int steps;
        double phi;
    };
    // phi(n) = 1/3 + (0.99 - 1/3) 0.94^(n - 1).
    for (const Case c : {Case{1, 0.99}, Case{2, 0.9506}, Case{10, 1.0 / 3 + (0.99 - 1.0 / 3) * std::pow(0.94, 9)}}) {
        const std::vector<double> phi = integrity_after(c.steps, 0.02);
        ASSERT_EQ(phi.size(), 9u) << c.steps;
        for (int n = 1; n <= 9; ++n) EXPECT_NEAR(phi[size_t(n - 1)], c.phi, 1e-8) << c.steps << " node " << n;
    }
}

TEST(DmgeRun, AnIntegrityHeldByAConditionSetKeepsItsValue) {
    const std::string face = "COND\n1\nIMP\n2\n3 1 4 7\n3\n1. 1. 1.\n0\n";
    const std::vector<double> phi = integrity_after(3, 0.02, face);
    ASSERT_EQ(phi.size(), 9u);
    for (int n : {1, 4, 7}) EXPECT_NEAR(phi[size_t(n - 1)], 1.0, 1e-12) << n;
    // The others are damaged, less than without the held face (phi = 0.9506
    // after two steps), and far from the floor.
    for (int n : {2, 3, 5, 6, 8, 9}) {
        EXPECT_LT(phi[size_t(n - 1)], 0.999) << n;
        EXPECT_GT(phi[size_t(n - 1)], 0.9) << n;
    }
}

TEST(DmgeRun, TheIntegrityIsFlooredAtOneMillionth) {
    for (const auto &[steps, want] : {std::pair{1, 0.4}, {2, 9.999999974752427e-07}}) {
        const Study s = run_voran(
            square("EXEC", 0.0, dmge(0, steps + 1, "0. " + std::to_string(steps) + "*20.", kStk)));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::vector<double> phi = final_integrity(s);
        ASSERT_EQ(phi.size(), 9u);
        for (double v : phi) EXPECT_NEAR(v, want, 1e-8 * (steps == 1 ? 1.0 : 1e-6)) << steps;
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
