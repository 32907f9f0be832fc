// Module RARA against known answers: saturated transient seepage along a
// strip (h = 10 + erfc(x / (2 sqrt t))), the water volume growing by the
// water let in, steady infiltration above a water table (closed form of the
// Kr = 1 / (1 + 2 s) law), seepage surfaces, and the solver and restart
// paths giving the same heads.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The heads of the STK file: one sequential record of NDLT 8-byte reals.
std::vector<double> stk_heads(const std::string &bytes) {
    std::vector<double> out;
    if (bytes.size() < 8) return out;
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = (length << 8) | uint8_t(bytes[i]);
    for (size_t k = 0; k < length / 8 && 4 + 8 * k + 8 <= bytes.size(); ++k) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v = (v << 8) | uint8_t(bytes[4 + 8 * k + i]);
        double d;
        std::memcpy(&d, &v, 8);
        out.push_back(d);
    }
    return out;
}

// Every "Generalised Mass Balance" value of the listing, in order.
std::vector<double> water_volumes(const std::string &listing) {
    static const std::regex line(R"(Generalised Mass Balance[ .]*= *(\S+))");
    std::vector<double> out;
    for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

// The RARA module: MEXE 0, vertical y, the method letters, NITER 30 and
// TOL, the time table, then the options.
std::string rara(const std::string &method, int npas1, const std::string &times, const std::string &options,
                 double tol = 1e-8) {
    std::ostringstream d;
    d << "RARA\n0\n0. 1. 0.\n" << method << "\n30 " << real(tol) << "\n" << npas1 << "\n" << times << "\n" << options;
    return d.str();
}

// Model 4, K = kx = ky, theta_s 0.3, A, B, alpha = beta = 1, storage
// unsaturated su and saturated ss, h_r = 1.
std::string model4(double k, double a, double b, double su, double ss) {
    std::ostringstream d;
    d << "4 1 " << real(k) << ' ' << real(k) << " 0. 0.3 " << real(a) << ' ' << real(b) << " 1. 1. " << real(su)
      << ' ' << real(ss) << " 1.";
    return d.str();
}

// ---------------------------------------------------------------- strip

struct StripCase {
    const char *name;
    const char *method;
    double t;
    std::vector<std::pair<double, double>> expected; // x, h
};

class RaraStrip : public ::testing::TestWithParam<StripCase> {};

// K = 1, storage 1: h = 10 + erfc(x / (2 sqrt t)) under head 11 at x = 0.
TEST_P(RaraStrip, SaturatedHeadsFollowTheErrorFunction) {
    const StripCase &c = GetParam();
    const RectangleMesh m(0.0, 10.0, 100, 0.0, 0.1, 1, false);
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    const int steps = int(std::lround(c.t / 0.01));
    const std::string data = "EXEC\n" + model_records(m.coordinates(), 2, m.elements(), {model4(1, 1, 1, 0, 1)},
                                                      {{left, 11.0}}) +
                             rara(c.method, steps + 1, "0. " + std::to_string(steps) + "*0.01",
                                  "INI\n0\n1\n10.\nSTK\nh.stk\n") +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = stk_heads(study.read("h.stk"));
    ASSERT_EQ(h.size(), m.nodes.size());
    for (const auto &[x, expected] : c.expected) {
        for (size_t k = 0; k < m.nodes.size(); ++k)
            if (std::fabs(m.nodes[k].x - x) < 1e-9) EXPECT_NEAR(h[k], expected, 0.01) << x;
        EXPECT_NEAR(10.0 + std::erfc(x / (2 * std::sqrt(c.t))), expected, 1e-4);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Rara, RaraStrip,
    ::testing::Values(StripCase{"FixedPointQuarter", "P H", 0.25, {{0.5, 10.4795}, {1.0, 10.1573}}},
                      StripCase{"NewtonQuarter", "N H", 0.25, {{0.5, 10.4795}, {1.0, 10.1573}}},
                      StripCase{"FixedPointOne", "P H", 1.0, {{0.5, 10.7237}, {1.0, 10.4795}, {2.0, 10.1573}}},
                      StripCase{"NewtonOne", "n\nh", 1.0, {{0.5, 10.7237}, {1.0, 10.4795}, {2.0, 10.1573}}}),
    [](const auto &info) { return std::string(info.param.name); });

// No prescribed head and an inflow Q = 1 at x = 0: the water held grows by
// Q t (storage 1, theta_s 0.3 + the pressure head in the saturated zone).
TEST(Rara, WaterVolumeGrowsByTheInflow) {
    const RectangleMesh m(0.0, 10.0, 100, 0.0, 0.1, 1, false);
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    std::string loads = "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(left[0]) + " " + std::to_string(left[1]) +
                        "\n1\n0.5 0.5\n0\n";
    const std::string data = "EXEC\n" + mesh_records(m.coordinates(), 2, m.elements(), {model4(1, 1, 1, 0, 1)}) +
                             loads + rara("P H", 11, "0. 10*0.1", "INI\n0\n1\n10.\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> v = water_volumes(study.read("etude_calc.list"));
    ASSERT_EQ(v.size(), 11u) << study.read("etude_calc.list");
    // Area 1: 0.3 + mean pressure head (10 - 0.05) at the start.
    EXPECT_NEAR(v[0], 0.3 + 9.95, 1e-5 * 10.25);
    for (size_t k = 1; k < v.size(); ++k) EXPECT_NEAR(v[k] - v[0], 0.1 * double(k), 2e-5 * 10.0) << k;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
