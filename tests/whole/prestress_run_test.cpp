// Whole LINE runs of load type PST on plane beams: cantilevers heated
// uniformly and across their depth expand and bend freely, by alpha dT L
// along the beam and by the curvature -alpha G of the gradient G across it,
// and keep no internal force.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 2.0e5, kNu = 0.3, kA = 0.02, kI = 3.0e-4, kL = 4.0;
constexpr double kAlpha = 1.0e-5, kRise = 30.0;
constexpr int kCells = 4;

// Two cantilevers of kCells PB2 each, held at their first node, one along x
// and one at 30 degrees, in one group.
struct Cantilevers {
    const double angles[2] = {0.0, std::numbers::pi / 6};
    std::vector<std::array<double, 3>> xyz;
    std::vector<MeshElement> beams;

    Cantilevers() {
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k <= kCells; ++k) {
                const double s = kL * k / kCells;
                xyz.push_back({10.0 * b + s * std::cos(angles[b]), s * std::sin(angles[b]), 0.0});
                if (k > 0) beams.push_back({{b * (kCells + 1) + k, b * (kCells + 1) + k + 1}, "PB2", 1});
            }
    }
    std::string data(const std::string &pst) const {
        std::ostringstream d;
        d << "EXEC\n"
          << mesh_records(xyz, 2, beams,
                          {"1 0. " + real(kE) + " " + real(kNu) + " " + real(kA) + " " + real(kA * 5 / 6) + " " +
                           real(kI) + " 0."});
        d << "COND\n1\nIMP\n";
        for (int b = 0; b < 2; ++b)
            for (int rank = 1; rank <= 3; ++rank) d << "2\n1 " << b * (kCells + 1) + 1 << '\n' << rank << "\n0.\n";
        d << "0\nCHAR\n1\n" << pst << kLineWithPotentials;
        return d.str();
    }
};

TEST(PrestressRuns, HeatedCantileversExpandAndBendFreely) {
    // ICT 2 with the gradient given in global axes: dT = 30 and
    // grad T = (1.5, 2).
    const double g[2] = {1.5, 2.0};
    const Cantilevers c;
    const std::string pst = "PST\n1 1\n2\n" + real(kAlpha) + "\n" + real(kRise) + "\n1\n" + real(g[0]) + " " +
                            real(g[1]) + "\n";
    const Study study = run_voran(c.data(pst));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), 3 * c.xyz.size());
    for (int b = 0; b < 2; ++b) {
        const double cs = std::cos(c.angles[b]), sn = std::sin(c.angles[b]);
        // The gradient across the beam (along its local axis y = (-s, c))
        // gives the curvature v'' = -alpha G.
        const double across = -g[0] * sn + g[1] * cs, kappa = -kAlpha * across;
        for (int k = 0; k <= kCells; ++k) {
            const double s = kL * k / kCells;
            const double axial = kAlpha * kRise * s, deflection = kappa * s * s / 2;
            const size_t n = static_cast<size_t>(b * (kCells + 1) + k);
            const double want[3] = {axial * cs - deflection * sn, axial * sn + deflection * cs, kappa * s};
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(u[3 * n + i], want[i], 1e-9 + 1e-8 * std::fabs(want[i]))
                    << "beam " << b << " node " << n + 1 << " component " << i + 1;
        }
    }
    // The initial forces and those of the free deformation cancel.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok && !f.sets.empty());
    const Rsv4Block *block = f.sets.front().find("ElementsByGroup", 1);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block->values.size(), size_t(11 * 2 * kCells));
    const double scale = kE * kA * kAlpha * kRise;
    for (size_t e = 0; e < 2 * kCells; ++e)
        for (size_t k = 2; k < 11; ++k) EXPECT_NEAR(block->values[11 * e + k], 0.0, 1e-5 * scale) << e + 1 << " " << k;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
