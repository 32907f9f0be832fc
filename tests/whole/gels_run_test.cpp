// Module GELS on a column 6 m deep (one row of 300 DBQ4 cells, h = 0.02 m)
// at +5 degrees whose surface is held at -10 from the start, against known
// answers: pure conduction (the error function), two-phase freezing (the
// Neumann front), the frozen-volume file, a run chained through the
// storage file, two modules in one data file; the data and failures that
// must stop the run.
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kDay = 86400.0;
constexpr double kStep = 3600.0;

RectangleMesh column() { return strip(6.0, 300); }

// The frost material: capacities unfrozen and frozen, conductivities
// unfrozen and frozen, latent heat.
std::string frost(double cu, double cf, double lu, double lf, double latent) {
    return "7 1 " + real(cu) + " " + real(cf) + " " + real(lu) + " " + real(lf) + " " + real(latent);
}

// The model with its frost group and the surface x = 0 held at -10.
std::string frost_model(const RectangleMesh &m, const std::string &group) {
    return mesh_records(m.coordinates(), 2, m.elements(), {group}) + condition_set({{face(m, 0.0), -10.0}});
}

// A GELS module of `steps` hourly steps from T0 = t0, then its options.
std::string gels(int mexe, int steps, const std::string &options, double t0 = 0.0) {
    std::ostringstream d;
    d << "GELS\n" << mexe << '\n' << steps + 1 << '\n' << real(t0);
    for (int i = 0; i < steps; ++i) d << (i % 10 == 9 ? '\n' : ' ') << real(kStep);
    d << '\n' << options;
    return d.str();
}

// The temperatures of the nodes on y = 0, by depth.
std::vector<std::pair<double, double>> profile(const RectangleMesh &m, const std::vector<float> &values) {
    std::vector<std::pair<double, double>> out;
    for (size_t k = 0; k < m.nodes.size() && k < values.size(); ++k)
        if (m.nodes[k].y == 0.0) out.push_back({m.nodes[k].x, double(values[k])});
    std::sort(out.begin(), out.end());
    return out;
}

// The depth where the profile first crosses 0, interpolated linearly.
double zero_crossing(const std::vector<std::pair<double, double>> &p) {
    for (size_t k = 1; k < p.size(); ++k)
        if (p[k - 1].second < 0.0 && p[k].second >= 0.0)
            return p[k - 1].first +
                   (p[k].first - p[k - 1].first) * (0.0 - p[k - 1].second) / (p[k].second - p[k - 1].second);
    return -1.0;
}

// The lines of the frozen-volume file after its eight heading lines: time,
// frozen volume, change.
std::vector<std::array<double, 3>> volume_lines(const std::string &text) {
    std::vector<std::array<double, 3>> out;
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < 8 && std::getline(in, line); ++k) {
    }
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::array<double, 3> v{};
        if (words >> v[0] >> v[1] >> v[2]) out.push_back(v);
    }
    return out;
}

const std::vector<int> kDays = {5, 10, 30};

std::string stored_days() {
    std::vector<int> steps = {0};
    for (int d : kDays) steps.push_back(d * 24);
    return stored(30 * 24 + 1, steps);
}

// Without latent heat and with one material: T = -10 + 15 erf(x / 2
// sqrt(a t)), a = 1e-6 m2/s; the 0 degree front at 0.899, 1.272 and 2.203 m.
TEST(GelsRun, ConductionWithoutLatentHeatFollowsTheErrorFunction) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(2e6, 2e6, 2.0, 2.0, 0.0)) +
                             gels(0, 30 * 24, "INI\n0\n1\n5.\n" + stored_days()) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const double fronts[] = {0.899, 1.272, 2.203};
    for (size_t k = 0; k < kDays.size(); ++k) {
        const double t = kDays[k] * kDay;
        const auto p = profile(m, stored_values(file, kDays[k] * 24));
        ASSERT_EQ(p.size(), 301u);
        for (const auto &[x, value] : p) {
            if (x > 3.0) break;
            EXPECT_NEAR(value, -10.0 + 15.0 * std::erf(x / (2.0 * std::sqrt(1e-6 * t))), 0.15)
                << "day " << kDays[k] << " x " << x;
        }
        EXPECT_NEAR(zero_crossing(p), fronts[k], 0.03 * fronts[k]) << "day " << kDays[k];
    }
    keep_on_failure(study);
}

// Two-phase freezing: X = 2 mu sqrt(af t), mu = 0.2680, af = 1e-6 m2/s;
// the 0 degree crossing and the frozen volume over the strip width.
TEST(GelsRun, TwoPhaseFreezingFollowsTheNeumannFront) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 30 * 24, "INI\n0\n1\n5.\nSVG\nfront.svg\n" + stored_days()) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const auto lines = volume_lines(study.read("front.svg"));
    ASSERT_EQ(lines.size(), 30u * 24u + 1u);
    for (int day : kDays) {
        const double front = 2.0 * 0.2680 * std::sqrt(1e-6 * day * kDay);
        const auto p = profile(m, stored_values(file, day * 24));
        EXPECT_NEAR(zero_crossing(p), front, 0.03 * front) << "day " << day;
        const auto &line = lines[size_t(day * 24)];
        EXPECT_NEAR(line[0], day * kDay, 1.0);
        EXPECT_NEAR(line[1] / 0.05, front, 0.03 * front) << "day " << day;
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
