// Whole GDEF runs on the thick cylinder a = 1 m, b = 3 m (E = 1e5 kPa,
// nu = 0.3, von Mises K = 100 kPa) under a pressure on the bore: the
// elastic part of the curve follows Lame, u(a) = 1.5275e-5 p m, up to
// first yield at 88.9 kPa, and the largest load approaches the limit
// p_L = 2 K ln 3 = 219.72 kPa.
#include "quarter_ring.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::vector<std::pair<double, double>> curve(const std::string &text) {
    std::vector<std::pair<double, double>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        double d = 0.0, p = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &d, &p) == 2) lines.emplace_back(d, p);
    }
    return lines;
}

// Each of the four arc-length methods follows Lame; IARC 1 to 3 reach the
// limit within NMAX = 60.  The accelerated methods (IARC 1 and 4) follow
// the curve of IARC 3 within 1 % in load; IARC 4 takes shorter steps near
// the limit (205 kPa at its sixtieth increment).
TEST(GdefCylinderRun, LameUpToYieldAndTheLimitLoad) {
    const double pl = 219.72;
    std::vector<std::pair<double, double>> plain;
    for (int iarc : {3, 2, 1, 4}) {
        Ring ring;
        // Node 1 lies on the bore on the x axis: its x displacement is u(a).
        const std::string gdef = "GDEF\n0\n60 10 1e-4 1\n" + std::to_string(iarc) + "\n0\n300. 1. 1e-8 400.\n1. 1\n";
        const Study study = run_voran(ring.m.data(gdef));
        const std::string name = "IARC " + std::to_string(iarc);
        const std::vector<std::pair<double, double>> lines = curve(study.read("etude_calc.gnp"));
        ASSERT_GE(lines.size(), 3u) << name << study.screen;
        if (iarc == 3) plain = lines;
        double largest = 0.0;
        int compared = 0;
        for (const auto &[d, p] : lines) {
            if (p <= 85.0) {
                EXPECT_NEAR(d, 1.5275e-5 * p, 0.005 * 1.5275e-5 * p) << name << " p " << p;
            }
            largest = std::max(largest, p);
            if (iarc != 1 && iarc != 4) continue;
            for (std::size_t i = 1; i < plain.size(); ++i) {
                if (d < plain[i - 1].first || d > plain[i].first) continue;
                const double ref = plain[i - 1].second + (plain[i].second - plain[i - 1].second) *
                                                             (d - plain[i - 1].first) /
                                                             (plain[i].first - plain[i - 1].first);
                EXPECT_NEAR(p, ref, 0.01 * ref) << name << " d " << d;
                ++compared;
                break;
            }
        }
        if (iarc == 1 || iarc == 4) {
            EXPECT_GE(compared, 30) << name;
        }
        if (iarc != 4) {
            EXPECT_GE(largest, 0.97 * pl) << name;
        }
        EXPECT_LE(largest, 1.02 * pl) << name;
        EXPECT_NE(study.exit_status, 1) << name << study.screen;
        keep_on_failure(study);
    }
}

// The total-Lagrangian formulation (KF 1) follows the small-displacement
// curve (KF 0) within 2 % up to 0.9 p_L: the displacements stay small.
TEST(GdefCylinderRun, TheLargeDisplacementCurveFollowsTheSmallOneBelowTheLimit) {
    const double pl = 219.72;
    for (int iarc : {2, 3}) {
        std::vector<std::pair<double, double>> by_kf[2];
        for (int kf : {0, 1}) {
            Ring ring;
            const std::string gdef = "GDEF\n0\n60 10 1e-4 1\n" + std::to_string(iarc) + "\n" + std::to_string(kf) +
                                     "\n300. 1. 1e-8 400.\n1. 1\n";
            const Study study = run_voran(ring.m.data(gdef));
            by_kf[kf] = curve(study.read("etude_calc.gnp"));
            ASSERT_GE(by_kf[kf].size(), 3u) << "KF " << kf << " IARC " << iarc << study.screen;
            keep_on_failure(study);
        }
        // The small-displacement displacement at load p, by linear
        // interpolation along its curve (rising up to 0.9 p_L).
        const auto small_at = [&](double p) {
            const auto &c = by_kf[0];
            for (std::size_t i = 1; i < c.size(); ++i)
                if (c[i].second >= p && c[i - 1].second <= p)
                    return c[i - 1].first + (c[i].first - c[i - 1].first) * (p - c[i - 1].second) /
                                                (c[i].second - c[i - 1].second);
            return -1.0;
        };
        int compared = 0;
        for (const auto &[d, p] : by_kf[1]) {
            if (p > 0.9 * pl) break;
            const double ref = small_at(p);
            ASSERT_GT(ref, 0.0) << "IARC " << iarc << " p " << p;
            EXPECT_NEAR(d, ref, 0.02 * ref) << "IARC " << iarc << " p " << p;
            ++compared;
        }
        EXPECT_GE(compared, 3) << "IARC " << iarc;
    }
}

// The ring with load case 1 empty and the bore carried by BB3 elements of
// the follower-force law 2 (q2 = 1), in a second group on the bore's arcs.
std::string ring_with_bars(const std::string &gdef) {
    Ring ring;
    std::vector<std::vector<int>> bars;
    const std::string loads = ring.m.loads;
    // The faces of the bore, three nodes each, as the pressure lists them.
    std::istringstream in(loads.substr(loads.find(" 3\n") + 3));
    for (int j = 0; j < ring.nt; ++j) {
        std::vector<int> bar(3);
        for (int &n : bar) in >> n;
        bars.push_back(bar);
    }
    std::vector<int> pointers{1}, nodes;
    for (const auto *set : {&ring.m.elements, &bars})
        for (const auto &e : *set) {
            nodes.insert(nodes.end(), e.begin(), e.end());
            pointers.push_back(static_cast<int>(nodes.size()) + 1);
        }
    const size_t ne = ring.m.elements.size(), nb = bars.size();
    std::vector<std::string> types(ne, "MBQ8");
    types.insert(types.end(), nb, "BB3");
    std::vector<int> groups(ne, 1);
    groups.insert(groups.end(), nb, 2);
    const std::string elem = "ELEM\n1 0\n" + std::to_string(ne + nb) + " 2\n" + line_of(pointers) + line_of(nodes) +
                             line_of(types) + line_of(groups) + "soil\n" + ring.m.material + "\nbore\n2 0. 1.\n";
    ring.m.loads = "CHAR\n1\n";
    std::string data = ring.m.data(gdef);
    const size_t from = data.find("ELEM\n"), to = data.find("COND\n");
    return data.replace(from, to - from, elem);
}

// The bars give the pressure of the faces: Lame up to 85 kPa and the
// limit; with SRF on the bore's arc nodes the curve is the relative loss
// of area of the segment they enclose, which the uniform radial
// displacement scales by (1 + u(a)/a)^2.
TEST(GdefCylinderRun, FollowerBarsOnTheBoreCarryThePressure) {
    const double pl = 219.72;
    Ring ring;
    std::vector<int> arc;
    for (int j = 0; j <= 2 * ring.nt; ++j) arc.push_back(ring.node(1.0, std::numbers::pi / 2 * j / (2 * ring.nt)));
    for (bool srf : {false, true}) {
        std::string options;
        if (srf) {
            std::vector<int> contour{static_cast<int>(arc.size())};
            contour.insert(contour.end(), arc.begin(), arc.end());
            options = "SRF\n" + line_of(contour);
        }
        const Study study = run_voran(ring_with_bars("GDEF\n0\n60 10 1e-4 1\n2\n0\n300. 1. 1e-8 400.\n1. 1\n" + options));
        const std::vector<std::pair<double, double>> lines = curve(study.read("etude_calc.gnp"));
        ASSERT_GE(lines.size(), 3u) << srf << study.screen;
        double largest = 0.0;
        int compared = 0;
        for (const auto &[d, p] : lines) {
            if (p <= 85.0) {
                ++compared;
                const double u = 1.5275e-5 * p;
                const double expected = srf ? 1 - (1 + u) * (1 + u) : u;
                EXPECT_NEAR(d, expected, (srf ? 0.01 : 0.005) * std::fabs(expected)) << srf << " p " << p;
            }
            largest = std::max(largest, p);
        }
        EXPECT_GE(compared, 1) << srf;
        if (!srf) {
            EXPECT_GE(largest, 0.97 * pl);
            EXPECT_LE(largest, 1.02 * pl);
        }
        EXPECT_NE(study.exit_status, 1) << srf << study.screen;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
