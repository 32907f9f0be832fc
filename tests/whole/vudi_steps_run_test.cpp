// Whole runs of module VUDI through its time loop: Terzaghi's consolidation
// of an elastic column against the series solution and against CSLI, and a
// drained Mohr-Coulomb triaxial test up to and past failure.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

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

} // namespace
} // namespace voran::whole
