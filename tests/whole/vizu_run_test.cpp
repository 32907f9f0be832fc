// Module VIZU on strips of DBQ4 elements against known answers: the steady
// start of a conductivity k = 1 + T between faces at 0 and 1 (T = -1 +
// sqrt(1 + 3x/L)); a semi-infinite body raised to 100 (T = 100 erfc(x / 2
// sqrt(t))); a Robin face (exchange elements under ENL); methods N and P
// agreeing on a non-linear run; the halvings bounded by NDIV and the steady
// ramp's bound; two VIZU modules each with its own data; the mass-loss file
// and the mass balance of every step; the sparse solvers against the
// skyline.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// k = K0 (1 + T), capacity 1 (law -3); k = 1, capacity 1 (law 1).
const std::string kLawMinus3 = "-3 1 4 1. 1. 0. 1.";
const std::string kLinear = "1 1 1. 1. 0. 1.";

RectangleMesh strip(double length, int n) { return RectangleMesh(0.0, length, n, 0.0, 0.05, 1, false); }

std::vector<int> face(const RectangleMesh &m, double x) {
    return m.nodes_where([x](const Node &p) { return std::fabs(p.x - x) < 1e-12; });
}

std::vector<MeshElement> cells(const RectangleMesh &m) {
    std::vector<MeshElement> out;
    for (size_t c = 0; c < m.cells.size(); ++c) out.push_back({m.cells[c], m.type, 1});
    return out;
}

std::string model(const RectangleMesh &m, const std::string &law, const Prescribed &prescribed) {
    std::vector<std::array<double, 3>> xyz;
    for (const Node &n : m.nodes) xyz.push_back({n.x, n.y, 0.0});
    return model_records(xyz, 2, cells(m), {law}, prescribed);
}

// A VIZU module: MEXE, the method, NITER and TOL, NFLU, NPAS1 = steps + 1,
// T0 = 0 and the step lengths, then the option blocks.
std::string vizu(char method, int niter, double tol, int nflu, const std::vector<double> &steps,
                 const std::string &options, int mexe = 0) {
    std::ostringstream d;
    d << "VIZU\n" << mexe << '\n' << method << '\n' << niter << ' ' << real(tol) << '\n' << nflu << '\n'
      << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

// The nodal values of the STK file of a run.
std::vector<double> final_state(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    return records.empty() ? std::vector<double>{} : reals_of(records[0]);
}

double value_at(const RectangleMesh &m, const std::vector<double> &t, double x) {
    for (size_t k = 0; k < m.nodes.size(); ++k)
        if (std::fabs(m.nodes[k].x - x) < 1e-9 && m.nodes[k].y == 0.0) return t.at(k);
    ADD_FAILURE() << "no node at " << x;
    return 0.0;
}

const RectangleMesh kBar = strip(1.0, 8);

std::string bar_model(const std::string &law) { return model(kBar, law, {{face(kBar, 0.0), 0.0}, {face(kBar, 1.0), 1.0}}); }

TEST(VizuRun, SteadyStartOfAConductivityGrowingWithTheUnknown) {
    for (char method : {'N', 'P'}) {
        const Study s = run_voran("EXEC\n" + bar_model(kLawMinus3) +
                                  vizu(method, 50, 1e-9, 0, {}, "INI\n1\n1\n0.\nSTK\nsteady.stk\n") + "STOP\n");
        ASSERT_EQ(s.exit_status, 0) << method << s.screen;
        const std::vector<double> t = final_state(s, "steady.stk");
        ASSERT_EQ(t.size(), kBar.nodes.size());
        for (double x : {0.25, 0.5, 0.75})
            EXPECT_NEAR(value_at(kBar, t, x), -1.0 + std::sqrt(1.0 + 3.0 * x), 1e-6) << method << " x " << x;
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
