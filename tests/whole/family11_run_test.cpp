// Whole runs of module LINE on axisymmetric solids under one Fourier
// harmonic (family 11, AXQ8) whose group fixes harmonic 0: a thick cylinder
// under internal pressure against Lamé's solution, read back from the
// listing (displacements u_r, u_z, u_theta per node; nodal stresses rr, zz,
// tt, rz, rt, zt; reactions); a group record that cannot be read stops the
// run.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16E", v);
    return b;
}

// A ring section r in [a, b], z in [0, h] cut into n AXQ8 elements along r:
// corner nodes 2i + 1 (z = 0) and 2i + 2 (z = h), i = 0..n, then the
// mid-side nodes of each element.
struct Ring {
    double a, b, h;
    int n;
    std::vector<std::array<double, 2>> x;
    std::vector<std::array<int, 8>> elements;

    Ring(double a_, double b_, double h_, int n_) : a(a_), b(b_), h(h_), n(n_) {
        for (int i = 0; i <= n; ++i) {
            const double r = a + (b - a) * i / n;
            x.push_back({r, 0.0});
            x.push_back({r, h});
        }
        auto add = [&](double r, double z) {
            x.push_back({r, z});
            return static_cast<int>(x.size());
        };
        // Mid-side nodes on the vertical edges are shared.
        std::vector<int> vertical;
        for (int i = 0; i <= n; ++i) vertical.push_back(add(a + (b - a) * i / n, h / 2));
        for (int i = 0; i < n; ++i) {
            const int c1 = 2 * i + 1, c2 = 2 * i + 3, c3 = 2 * i + 4, c4 = 2 * i + 2;
            const double rm = a + (b - a) * (i + 0.5) / n;
            const int bottom = add(rm, 0.0), top = add(rm, h);
            elements.push_back({c1, c2, c3, c4, bottom, vertical[static_cast<size_t>(i + 1)], top,
                                vertical[static_cast<size_t>(i)]});
        }
    }
    int nnt() const { return static_cast<int>(x.size()); }
    // The nodes of the bore r = a: its two corners and the mid-side node.
    std::array<int, 3> bore() const { return {1, 2, 2 * (n + 1) + 1}; }
};

std::string data_file(const Ring &ring, const std::vector<double> &pressures) {
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(ring.nnt()) + " 2\n";
    for (const auto &p : ring.x) s += real(p[0]) + " " + real(p[1]) + "\n";
    std::string pnte = "1", nte, types, groups;
    int next = 1;
    for (const auto &e : ring.elements) {
        next += 8;
        pnte += " " + std::to_string(next);
        for (int k : e) nte += std::to_string(k) + " ";
        nte += "\n";
        types += "AXQ8\n";
        groups += "1\n";
    }
    s += "ELEM\n1 0\n" + std::to_string(ring.elements.size()) + " 1\n" + pnte + "\n" + nte + types + groups;
    // IMOD NHAR ISYM RHO YNG POISS: harmonic 0, symmetric.
    s += "thick cylinder\n1 0 1 0.0 2.0E5 0.3\n";
    // u_z = 0 on both faces (plane strain along the axis) and no twist.
    std::string all;
    for (int k = 1; k <= ring.nnt(); ++k) all += " " + std::to_string(k);
    std::string zeros;
    for (int k = 1; k <= ring.nnt(); ++k) zeros += " 0.0";
    s += "COND\n1\nIMP\n";
    for (int rank : {2, 3}) s += "2\n" + std::to_string(ring.nnt()) + all + "\n" + std::to_string(rank) + "\n" + zeros + "\n";
    s += "0\n";
    const auto bore = ring.bore();
    for (double p : pressures)
        s += "CHAR\n1\nPUR\n1 3\n" + std::to_string(bore[0]) + " " + std::to_string(bore[1]) + " " +
             std::to_string(bore[2]) + "\n" + real(p) + "\n";
    return s + "IMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

TEST(Family11Run, ThickCylinderUnderInternalPressureMatchesLame) {
    const double a = 1.0, b = 2.0, h = 0.25, e = 2.0e5, nu = 0.3;
    const std::vector<double> pressures = {10.0, 25.0};
    const Ring ring(a, b, h, 8);
    const Study study = run_voran(data_file(ring, pressures));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 3);
    ASSERT_EQ(cases.size(), 2u);

    for (size_t k = 0; k < 2; ++k) {
        const double p = pressures[k];
        const ListingCase &c = cases[k];
        EXPECT_EQ(c.number, static_cast<int>(k + 1));
        // u(r) = (1 + nu) p a^2 / (E (b^2 - a^2)) ((1 - 2 nu) r + b^2 / r).
        auto lame = [&](double r) {
            return (1 + nu) * p * a * a / (e * (b * b - a * a)) * ((1 - 2 * nu) * r + b * b / r);
        };
        ASSERT_EQ(static_cast<int>(c.displacements.size()), ring.nnt());
        for (const auto &[n, u] : c.displacements) {
            const double r = ring.x[static_cast<size_t>(n - 1)][0];
            ASSERT_EQ(u.size(), 3u);
            EXPECT_NEAR(u[0], lame(r), 5e-3 * lame(r)) << "case " << k + 1 << " node " << n << " at r = " << r;
            EXPECT_EQ(u[1], 0.0) << "node " << n;
            EXPECT_EQ(u[2], 0.0) << "node " << n;
        }

        // Stresses rr, zz, tt, rz, rt, zt at the bore: -p, 2 nu p a^2 /
        // (b^2 - a^2), p (b^2 + a^2) / (b^2 - a^2), and no shear.
        ASSERT_EQ(c.group_stresses.size(), 1u);
        const auto &bore = c.group_stresses[0].at(ring.bore()[0]);
        ASSERT_EQ(bore.size(), 6u);
        const double hoop = p * (b * b + a * a) / (b * b - a * a), axial = 2 * nu * p * a * a / (b * b - a * a);
        EXPECT_NEAR(bore[0], -p, 0.02 * p) << "case " << k + 1;
        EXPECT_NEAR(bore[1], axial, 0.02 * axial) << "case " << k + 1;
        EXPECT_NEAR(bore[2], hoop, 0.01 * hoop) << "case " << k + 1;
        for (int j : {3, 4, 5}) EXPECT_NEAR(bore[static_cast<size_t>(j)], 0.0, 1e-3 * p) << "case " << k + 1 << " " << j;

        // The axial stress is held by the two faces: -/+ sigma_zz pi (b^2 -
        // a^2) on each, cancelling.
        ASSERT_EQ(c.reaction_sums.size(), 3u);
        const double face = axial * std::numbers::pi * (b * b - a * a);
        EXPECT_NEAR(c.reaction_sums[1][0], -face, 2e-3 * face) << "case " << k + 1;
        EXPECT_NEAR(c.reaction_sums[1][1], face, 2e-3 * face) << "case " << k + 1;
        EXPECT_NEAR(c.reaction_sums[1][2], 0.0, 1e-5 * face) << "case " << k + 1;
    }
    keep_on_failure(study);
}

TEST(Family11Run, UnreadableGroupRecordStopsTheRun) {
    const Ring ring(1.0, 2.0, 0.25, 2);
    std::string data = data_file(ring, {10.0});
    const std::string good = "1 0 1 0.0 2.0E5 0.3\n";
    data.replace(data.find(good), good.size(), "1 0 1 0.0 2.0E5 abc\n");
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find("IMOD,NHAR,ISYM,RHO,YNG,POISS"), std::string::npos) << study.screen;
    EXPECT_EQ(study.read("etude_calc.list").find("L O A D   C A S E"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
