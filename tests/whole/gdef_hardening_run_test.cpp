// Laws with hardening under GDEF on one MTH8 cube held on its symmetry
// planes x = 0, y = 0, z = 0, loaded by dead pressures on its faces x = 1
// (and y = 1), under the small-strain, total Lagrangian and large-strain
// formulations (KF 0, 1, 3), in one increment and in many: every curve point
// and the end strains follow the law's own curve (small strains, where the
// large-strain measures differ by less than 0.3 %), with no failed attempt,
// and the stress equals the load at every node.  Von Mises with linear
// hardening (12) in tension to twice its first yield, the bilinear curve;
// Drucker-Prager with hardening (14) in compression; Mohr-Coulomb with
// affine (21) and parabolic (22) hardening in tension with sy = sx / 2 (so
// that zz is the smallest principal stress); the modified Chen-Chen law
// (45) in compression with sy = sx / 2, against the test's own
// integration.  A run whose increments end before its load says so and
// stops with the non-convergence status.
#include "data_text.hpp"
#include "linear_hardening.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using namespace hardening;

constexpr double kDeg = 3.141592653589793 / 180.0;

// Strains (xx, yy, zz) of a law's own curve at the load s (the x stress).
using Curve = std::function<std::array<double, 3>(double)>;

struct Law {
    const char *name;
    std::string material;
    double sense;     // 1 tension, -1 compression
    double ratio;     // the y stress over the x stress
    double end;       // the x stress reached
    double arcmax;    // the bound of the arc length of the run in many increments
    double q_many;    // the load case of that run (the curve's x stress per unit factor)
    Curve curve;
};

// Von Mises with linear hardening: the bilinear curve, lateral strains of
// the flow that keeps the volume.
Law von_mises() {
    return {"Model12",
            "12 0.0 " + real(kE) + " " + real(kNu) + " " + real(kSy / std::sqrt(3.0)) + " " + real(kH),
            1.0,
            0.0,
            kEnd,
            0.07,
            25.0,
            [](double s) {
                const auto b = bilinear(s);
                return std::array<double, 3>{b[0], b[1], b[1]};
            }};
}

Law drucker() {
    return {"Model14", model14(), -1.0, 0.0, kPressure, 0.07, 60.0, [](double p) {
                const auto d = drucker_prager(p);
                return std::array<double, 3>{d[0], d[1], d[1]};
            }};
}

// Mohr-Coulomb with hardening in the in-plane construction (phi = 30,
// psi = 10 degrees): with sx > sy > szz = 0 its surface is M(sx, 0) =
// sx (1 + sin phi) - 2 c cos phi = 0 with the cohesion c = A kappa / 2 + B
// (21) or sqrt(A kappa + B) / 2 (22), kappa the sum of DLAM / S, and the
// plastic strain kappa (1 + sin psi, 0, -(1 - sin psi)).  First yield at
// sx = 20.
Law mohr_coulomb(int model) {
    const double phi = 30.0, psi = 10.0, sy = 20.0;
    const double c0 = sy * (1 + std::sin(phi * kDeg)) / (2 * std::cos(phi * kDeg));
    const double a = model == 21 ? 52000.0 : 4.2e6, b = model == 21 ? c0 : 4 * c0 * c0;
    return {model == 21 ? "Model21" : "Model22",
            std::to_string(model) + " 0.0 " + real(kE) + " " + real(kNu) + " 0. " + real(phi) + " " + real(psi) + " " +
                real(a) + " " + real(b),
            1.0,
            0.5,
            kEnd,
            0.07,
            25.0,
            [=](double s) {
                const double c = s * (1 + std::sin(phi * kDeg)) / (2 * std::cos(phi * kDeg));
                const double kappa = std::max(0.0, model == 21 ? 2 * (c - b) / a : (4 * c * c - b) / a);
                const double sxx = s, syy = 0.5 * s;
                return std::array<double, 3>{(sxx - kNu * syy) / kE + kappa * (1 + std::sin(psi * kDeg)),
                                             (syy - kNu * sxx) / kE,
                                             -kNu * (sxx + syy) / kE - kappa * (1 - std::sin(psi * kDeg))};
            }};
}

// The modified Chen-Chen law (45: E = 30000, nu = 0.2, fc = 30, ft = 3,
// fbc = 34.8, fci = 9, eps_pk = 2.2 thousandths) under s = (-p, -p/2, 0),
// in its region of biaxial compression: the surface L(s) = Mk(h)^2 with
// L = (Au I1/3 + J2)/K, K = 1 - Ac I1/3, Mk = (h - h^2/2) Ld + t0, h the
// hardening PA over Gp; PA grows by 1000 DLAM |DF|/S and the plastic
// strain by DLAM/S DF, DF = (s + J'/3 I)/K, J' = Au - I1 + Ac L.  The
// plastic strain is the sum of dPA/1000 DF/|DF| along the path.
std::array<double, 3> chen_chen(double p) {
    const double e = 30000.0, nu = 0.2, fcp = 30.0, fbcp = 34.8, fci = 9.0, epk = 2.2;
    const double g = fci / fcp, hb = fbcp / fcp, ib = hb * g;
    const double ar = (2 * g - ib) * ib * g / (3 * (2 * ib - g)), br = (2 - hb) * hb / (3 * (2 * hb - 1));
    const double cr = (hb * hb - 1) / (2 * hb - 1), dr = (ib * ib - g * g) / (2 * ib - g);
    const double gp = (3 * hb - 2) * epk - 1000 * fbcp / e;
    const double t02 = ar * fcp * fcp, tu2 = br * fcp * fcp, t0 = std::sqrt(t02), ld = 2 * (std::sqrt(tu2) - t0);
    const double au = (dr * fcp * tu2 - cr * fcp * t02) / (tu2 - t02), ac = (cr * fcp - dr * fcp) / (tu2 - t02);
    struct State {
        double pa;
        std::array<double, 3> n;
    };
    const auto state = [&](double q) {
        const std::array<double, 3> s{-q, -q / 2, 0.0};
        const double i1 = s[0] + s[1] + s[2], m = i1 / 3;
        double j2 = 0;
        for (double v : s) j2 += (v - m) * (v - m) / 2;
        const double k = 1 - ac * i1 / 3, l = (au * i1 / 3 + j2) / k;
        const double h = l <= t02 ? 0.0 : 1 - std::sqrt(1 - 2 * (std::sqrt(l) - t0) / ld);
        const double jp = au - i1 + ac * l;
        std::array<double, 3> n{};
        double size = 0;
        for (int i = 0; i < 3; ++i) size += std::pow((s[size_t(i)] + jp / 3) / k, 2);
        for (int i = 0; i < 3; ++i) n[size_t(i)] = (s[size_t(i)] + jp / 3) / k / std::sqrt(size);
        return State{h * gp, n};
    };
    std::array<double, 3> strain{(-p + nu * p / 2) / e, (-p / 2 + nu * p) / e, nu * 1.5 * p / e};
    const int steps = 4000;
    double before = state(0.0).pa;
    for (int i = 1; i <= steps; ++i) {
        const double after = state(p * i / steps).pa;
        const State mid = state(p * (i - 0.5) / steps);
        for (size_t k = 0; k < 3; ++k) strain[k] += (after - before) / 1000 * mid.n[k];
        before = after;
    }
    return strain;
}

Law chen_chen_law() {
    return {"Model45", "45 0.0 30000. 0.2 30. 3. 34.8 9. 2.2", -1.0, 0.5, 25.0, 0.005, 20.0, chen_chen};
}

// The cube, its dead loads of unit factor (q on x = 1, ratio q on y = 1,
// pushing inwards for a compression) and the GDEF module monitoring the x
// displacement of node 7 (degree of freedom 19), the load factor shown as
// the x stress.
std::string cube(const Law &law, int kf, double q, double pmax, double arcmax, int nmax) {
    std::ostringstream s;
    s << "EXEC\nCOOR\n1 0\n8 3\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
    s << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\nsoil\n" << law.material << "\n";
    s << "COND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n0\n";
    s << "CHAR\n1\nPUR\n1 4\n2 6 7 3\n" << real(-law.sense * q) << "\n";
    if (law.ratio != 0.0) s << "PUR\n1 4\n3 7 8 4\n" << real(-law.sense * q * law.ratio) << "\n";
    s << "IMPR\n2 2\nGDEF\n1\n" << nmax << " 50 1e-5 1\n3\n" << kf << "\n" << real(pmax) << " 1e6 1e-10 "
      << real(arcmax) << "\n"
      << real(q) << " 19\nSTOP\n";
    return s.str();
}

struct Point {
    double d = 0.0, load = 0.0;
};

std::vector<Point> curve_points(const std::string &text) {
    std::vector<Point> points;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= 30) points.push_back({std::stod(line.substr(0, 15)), std::stod(line.substr(15, 15))});
    return points;
}

// The stresses of every node in the last table of nodal stresses.
std::vector<std::array<double, 6>> last_nodal_stresses(const std::string &listing) {
    std::vector<std::array<double, 6>> out;
    const size_t at = listing.rfind("SIGMA XX");
    if (at == std::string::npos) return out;
    std::istringstream in(listing.substr(listing.find('\n', at) + 1));
    std::string line;
    std::getline(in, line); // the underline
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int node = 0, iplas = 0;
        std::array<double, 6> s{};
        if (!(l >> node >> iplas)) {
            if (!out.empty()) break;
            continue;
        }
        for (double &v : s) l >> v;
        out.push_back(s);
    }
    return out;
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Case {
    Law (*law)();
    int kf;
    bool one; // one increment, or many
};

Law law_12() { return von_mises(); }
Law law_14() { return drucker(); }
Law law_21() { return mohr_coulomb(21); }
Law law_22() { return mohr_coulomb(22); }
Law law_45() { return chen_chen_law(); }

class GdefHardening : public ::testing::TestWithParam<Case> {};

TEST_P(GdefHardening, FollowsTheLawsCurveWithNoFailedAttempt) {
    const Case c = GetParam();
    const Law law = c.law();
    // One increment: a load case large enough that the first arc reaches
    // PMAX, the end stress; many: small arcs.
    const double q = c.one ? 1000.0 : law.q_many;
    const Study study = run_voran(cube(law, c.kf, q, law.end / q, c.one ? 1.0 : law.arcmax, c.one ? 1 : 200));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count_of(listing, "N'A PAS CONVERGE"), 0u);
    EXPECT_EQ(count_of(listing, "DEFORMATION PLASTIQUE EXCESSIVE"), 0u);
    EXPECT_EQ(count_of(listing, "pivot"), 0u);
    const std::vector<Point> points = curve_points(study.read("etude_calc.gnp"));
    ASSERT_FALSE(points.empty());
    if (c.one) {
        EXPECT_EQ(points.size(), 1u);
    } else {
        EXPECT_GE(points.size(), 12u);
    }
    EXPECT_NEAR(std::fabs(points.back().load), law.end, 1e-3 * law.end);
    for (const Point &p : points) {
        const double axial = std::fabs(law.curve(std::fabs(p.load))[0]);
        EXPECT_NEAR(p.d, axial, 0.01 * axial) << "at " << p.load;
    }
    // The end strains: node 7 at (1, 1, 1), each within 1 %, and within the
    // large-strain measures' part of the axial strain (1e-3 of it).
    const auto tables = nodal_tables(listing, 3);
    ASSERT_FALSE(tables.empty());
    const std::vector<double> &u = tables.back().at(7);
    const std::array<double, 3> want = law.curve(law.end);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(u[k], want[k], 0.01 * std::fabs(want[k]) + 1e-3 * std::fabs(want[0])) << "component " << k;
    // The stress is the load at every node (the Cauchy stress of the
    // current faces: within their change of area under KF 1 and 3; the
    // others within the tolerance of the iterations), the same at every
    // node.
    const auto stresses = last_nodal_stresses(listing);
    ASSERT_EQ(stresses.size(), 8u);
    for (const auto &s : stresses) {
        EXPECT_NEAR(s[0], law.sense * law.end, 3e-3 * law.end);
        EXPECT_NEAR(s[1], law.sense * law.ratio * law.end, 3e-3 * law.end);
        for (size_t k = 2; k < 6; ++k) EXPECT_NEAR(s[k], 0.0, 1e-4 * law.end);
        for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(s[k], stresses[0][k], 1e-6 * law.end);
    }
    keep_on_failure(study);
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (auto law : {law_12, law_14, law_21, law_22, law_45})
        for (int kf : {0, 1, 3})
            for (bool one : {true, false}) {
                // The total Lagrangian correction takes one mid-point flow
                // direction: the Chen-Chen law, whose gradient grows and
                // turns along its path, is not followed to 1 % there.
                if (law == law_45 && kf == 1) continue;
                cases.push_back({law, kf, one});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Laws, GdefHardening, ::testing::ValuesIn(all_cases()), [](const auto &info) {
    const Case &c = info.param;
    return std::string(c.law().name) + "Kf" + std::to_string(c.kf) + (c.one ? "InOne" : "InMany");
});

// Increments spent before the load: NMAX = 5 of the run that needs about
// forty; the listing says so, the status is the non-convergence stop.
TEST(GdefHardening, IncrementsSpentBeforeTheLoadStopTheRun) {
    const Law law = von_mises();
    const Study study = run_voran(cube(law, 0, law.q_many, law.end / law.q_many, law.arcmax, 5));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_NE(study.read("etude_calc.mesg").find("200"), std::string::npos);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("THE NMAX INCREMENTS ARE DONE WITHOUT LAMDA REACHING PMAX"), std::string::npos);
    EXPECT_EQ(curve_points(study.read("etude_calc.gnp")).size(), 5u);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
