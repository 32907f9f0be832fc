// Whole runs of MECR against handbook stress intensity factors, in two
// systems of units: the single-edge-notched beam in three-point bending
// (span S = 4W, a / W = 0.5, Srawley's factor) and the single-edge-cracked
// strip in tension (a / W = 0.5, height 4W, Tada's factor), plane strain,
// E = 210000, nu = 0.3, in mm, N and MPa, and the same models in m, N and
// Pa.  K_I by the virtual extension (global) and by the lip displacements
// (local) within 2 % of the handbook, K_II below 1 % of K_I, J and G equal
// to K_I^2 (1 - nu^2) / E within 3 %; the two systems give the same factors
// (to the 4 digits printed) after the change of units, from the same number
// of evaluations of the refined quantities.
#include "study.hpp"
#include "tests/modules/fracture/strip_plate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

using testing::StripPlate;
using testing::StripPlateSize;

constexpr double kE = 210000.0, kNu = 0.3, kPi = 3.14159265358979323846;

int32_t node_at(const testing::FractureMesh &m, double x, double y) {
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (m.x(n) == x && m.y(n) == y) return n;
    return 0;
}

std::string real(double v) { return testing::fracture_real(v); }

std::string faces(const std::vector<std::array<int32_t, 3>> &list) {
    std::string s = std::to_string(list.size()) + " 3\n";
    for (const auto &f : list)
        s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    return s;
}

// The values printed after `label`, in order.
std::vector<double> printed(const std::string &list, const std::string &label) {
    std::vector<double> v;
    for (std::size_t at = list.find(label); at != std::string::npos; at = list.find(label, at + 1))
        v.push_back(std::strtod(list.substr(at + label.size(), 12).c_str(), nullptr));
    return v;
}

// The strip [-b, b] x [-hh, hh] (W = 2b) with its edge crack from x = -b to
// the tip at x = 0, lengths times `s`, stresses times `t`.  Beam: the
// supports (u_x held) at the cracked face's corners, the load P at the
// middle of the opposite face (u_y held there, on the line of symmetry).
// Strip: sigma on the top and bottom faces, three degrees of freedom held
// at the bottom corners.
struct Sample {
    bool beam = true;
    double s = 1.0, t = 1.0;
};

constexpr double kB = 10.0, kHh = 40.0, kA = 10.0, kLoad = 100.0, kSigma = 100.0;

std::string sample_data(const Sample &c) {
    StripPlateSize size;
    size.b = kB, size.hh = kHh, size.a = kA, size.r = 0.5, size.g = 0.005, size.edge = true;
    size.ligament_columns = 6, size.rows = 12;
    StripPlate p = testing::strip_plate(size);
    testing::FractureMesh &m = p.mesh;
    const int32_t s1 = node_at(m, -kB, -kHh), s2 = node_at(m, -kB, kHh), mid = node_at(m, kB, 0.0);
    EXPECT_TRUE(s1 > 0 && s2 > 0 && mid > 0);
    for (double &v : m.xy) v *= c.s;
    std::string d = testing::fracture_model_data(m);
    const std::string group = "1 1 0. 2.0E5 0.3", scaled = "1 1 0. " + real(kE * c.t) + " 0.3";
    for (std::size_t at = d.find(group); at != std::string::npos; at = d.find(group, at)) d.replace(at, group.size(), scaled);
    if (c.beam) {
        d += "COND\n0\nNUL\n2\n2 " + std::to_string(s1) + " " + std::to_string(s2) + "\n1 0\n2\n1 " +
             std::to_string(mid) + "\n0 1\n0\n";
        d += "CHAR\n0\nSOL\n0\n2\n1 " + std::to_string(mid) + "\n1\n" + real(-kLoad * c.t * c.s) + "\n0\n";
    } else {
        d += "COND\n0\nNUL\n2\n1 " + std::to_string(p.bottom_left) + "\n1 1\n2\n1 " + std::to_string(p.bottom_right) +
             "\n0 1\n0\n";
        d += "CHAR\n0\nPUR\n" + faces(p.top) + real(kSigma * c.t) + "\nPUR\n" + faces(p.bottom) + real(kSigma * c.t) + "\n";
    }
    return "EXEC\n" + d + "MECR\n2\n1 0 0\nRIC\n1\nTAU\nFAC\n3\nLOI\n0 0\n1.5\nSTOP\n";
}

// The handbook K_I in the units of the mm case.
double handbook(bool beam) {
    const double alpha = kA / (2 * kB), w = 2 * kB;
    if (beam) {
        const double span = 2 * kHh;
        const double f = 3 * std::sqrt(alpha) * (1.99 - alpha * (1 - alpha) * (2.15 - 3.93 * alpha + 2.7 * alpha * alpha)) /
                         (2 * (1 + 2 * alpha) * std::pow(1 - alpha, 1.5));
        return kLoad * span / std::pow(w, 1.5) * f;
    }
    const double q = kPi * alpha / 2;
    const double f = std::sqrt(std::tan(q) / q) * (0.752 + 2.02 * alpha + 0.37 * std::pow(1 - std::sin(q), 3)) / std::cos(q);
    return f * kSigma * std::sqrt(kPi * kA);
}

struct Factors {
    double k1g, k2g, k1l, k2l, j, g;
    std::size_t rates, factors;
};

Factors run_sample(const Sample &c) {
    const Study study = run_voran(sample_data(c));
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string list = study.read("etude_calc.list");
    keep_on_failure(study);
    auto one = [&](const std::string &label, std::size_t k) {
        const std::vector<double> v = printed(list, label);
        EXPECT_GT(v.size(), k) << label << "\n" << list;
        return v.size() > k ? v[k] : NAN;
    };
    const std::string k2 = "Facteur mode II .......................= ";
    return {one("Facteur mode I  (global) ..............= ", 0), one(k2, 0),
            one("Facteur mode I  (local) ...............= ", 0), one(k2, 1),
            one("Integrale de RICE (contour) ...........= ", 0), one("Taux de RESTITUTION de l'ENERGIE.......= ", 0),
            printed(list, "Taux de restitution : ").size(), printed(list, "Mode I :").size()};
}

class MecrHandbook : public ::testing::TestWithParam<bool> {};

TEST_P(MecrHandbook, TheFactorsOfTheHandbookInAnyUnits) {
    const bool beam = GetParam();
    const double k = handbook(beam), g = k * k * (1 - kNu * kNu) / kE;
    const Factors mm = run_sample({beam, 1.0, 1.0});
    EXPECT_NEAR(mm.k1g, k, 0.02 * k);
    EXPECT_NEAR(mm.k1l, k, 0.02 * k);
    EXPECT_LT(std::fabs(mm.k2g), 0.01 * k);
    EXPECT_LT(std::fabs(mm.k2l), 0.01 * k);
    EXPECT_NEAR(mm.j, g, 0.03 * g);
    EXPECT_NEAR(mm.g, g, 0.03 * g);
    // In m and Pa: K in Pa sqrt(m) is 1e6 sqrt(1e-3) times K in MPa
    // sqrt(mm), G in N / m 1e3 times G in N / mm.
    const double s = 1e-3, t = 1e6, ks = t * std::sqrt(s), gs = t * s;
    const Factors m = run_sample({beam, s, t});
    for (const auto &[si, mine, scale] : {std::tuple{m.k1g, mm.k1g, ks}, std::tuple{m.k1l, mm.k1l, ks},
                                          std::tuple{m.j, mm.j, gs}, std::tuple{m.g, mm.g, gs}})
        EXPECT_NEAR(si / scale, mine, std::pow(10.0, std::floor(std::log10(std::fabs(mine))) - 3));
    EXPECT_LT(std::fabs(m.k2g), 0.01 * m.k1g);
    EXPECT_LT(std::fabs(m.k2l), 0.01 * m.k1l);
    EXPECT_EQ(m.rates, mm.rates);
    EXPECT_EQ(m.factors, mm.factors);
}

INSTANTIATE_TEST_SUITE_P(Samples, MecrHandbook, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "NotchedBeamInBending" : "EdgeCrackInTension");
                         });

} // namespace
} // namespace voran::whole
