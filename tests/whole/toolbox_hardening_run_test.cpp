// Toolbox groups with hardening (material model 10000) in whole DUVU runs on
// one MTH8 unit cube held on its three symmetry planes, under dead loads,
// methods 1 (initial stresses) and 2 (tangent stiffness), in one increment
// and in many: von Mises with linear hardening pulled to twice its first
// yield against the bilinear curve, Drucker-Prager with linear hardening
// pressed to twice its first yield against its closed form, and modified
// Cam-Clay from an isotropic start set by SIG, pressed all round to three
// times the start (the closed form of the virgin line) or sheared drained
// at constant cell pressure (the law integrated here).  At every increment
// every point carries the load and its strains follow the law.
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
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// The cube's faces x = 1, y = 1, z = 1, each listed so that a pressure
// acts inwards.
const std::string kAllFaces = "3 4\n2 6 7 3  3 7 8 4  5 8 7 6\n";
const std::string kTopFace = "1 4\n5 8 7 6\n";

// The data file: the unit cube, the group `material`, the planes x = 0,
// y = 0 and z = 0 held normally, the CHAR modules `loads`, then DUVU with
// NITER, TOL, the method and the factors of each load case at each
// increment, every point's stresses and strains written to gauss.txt.
std::string cube_data(const std::string &material, const std::string &loads, int niter, double tol, int imet,
                      const std::vector<std::vector<double>> &factors) {
    static const double x[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 3\n";
    for (const auto &p : x) d << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    d << "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n" << material << "\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 3; ++rank) {
        std::vector<int> held;
        for (int n = 1; n <= 8; ++n)
            if (x[n - 1][rank - 1] == 0.0) held.push_back(n);
        d << "2\n4 " << ints(held) << rank << "\n0. 0. 0. 0.\n";
    }
    d << "0\n" << loads << "DUVU\n1\n" << factors.front().size() << ' ' << niter << ' ' << real(tol) << '\n'
      << imet << '\n';
    for (const auto &f : factors) d << line_of(f);
    d << "GAU\n0\ngauss.txt\nSTOP\n";
    return d.str();
}

// The stresses and total strains (xx, yy, zz, xy, yz, xz; the strains
// with engineering shears) of a point at an increment.
struct PointState {
    std::array<double, 6> stress{}, strain{};
};
using PointStates = std::map<std::pair<int, int>, PointState>; // (increment, point)

PointStates point_states(const std::string &text) {
    PointStates out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const bool stress = line.find("CONTRAINTES") != std::string::npos;
        const bool strain = line.find("DEF. TOTALES") != std::string::npos;
        if (!stress && !strain) continue;
        int e = 0, k = 0, n = 0;
        double v[6];
        const char *format = stress ? " CONTRAINTES # elt %d # point %d # incr. %d # %lf %lf %lf %lf"
                                    : " DEF. TOTALES # elt %d # point %d # incr. %d # %lf %lf %lf %lf";
        std::string next;
        if (std::sscanf(line.c_str(), format, &e, &k, &n, &v[0], &v[1], &v[2], &v[3]) != 7 ||
            !std::getline(in, next) || std::sscanf(next.c_str(), "%lf %lf", &v[4], &v[5]) != 2)
            continue;
        auto &target = stress ? out[{n, k}].stress : out[{n, k}].strain;
        for (int c = 0; c < 6; ++c) target[size_t(c)] = v[c];
    }
    return out;
}

// The factors of `n` equal increments up to `end`.
std::vector<double> ramp(double end, int n) {
    std::vector<double> f;
    for (int i = 1; i <= n; ++i) f.push_back(end * i / n);
    return f;
}

struct Steps {
    int imet, nincr;
};

std::string name_of(const Steps &r) { return "Method" + std::to_string(r.imet) + "In" + std::to_string(r.nincr); }

// The run of `data`: normal end, the 8 points of every increment.
PointStates run_cube(const std::string &data, int nincr) {
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    PointStates s = point_states(study.read("gauss.txt"));
    EXPECT_EQ(s.size(), size_t(8 * nincr));
    keep_on_failure(study);
    return s;
}

// Every point at every increment: its stress the applied one within 1e-3
// of `scale`, its strains those of `expected` (the increment's strains
// xx, yy, zz, the shears 0) within `rel` of `strain_scale(increment)`.
void expect_states(const PointStates &states, int nincr, double scale,
                   const std::function<std::array<double, 6>(int)> &load,
                   const std::function<std::array<double, 3>(int)> &expected, double rel,
                   const std::function<double(int)> &strain_scale) {
    for (int i = 1; i <= nincr; ++i) {
        const std::array<double, 6> sigma = load(i);
        const std::array<double, 3> eps = expected(i);
        const double es = strain_scale(i);
        for (int p = 1; p <= 8; ++p) {
            const auto it = states.find({i, p});
            ASSERT_NE(it, states.end()) << "increment " << i << " point " << p;
            for (size_t c = 0; c < 6; ++c) {
                EXPECT_NEAR(it->second.stress[c], sigma[c], 1e-3 * scale)
                    << "increment " << i << " point " << p << " stress " << c + 1;
                EXPECT_NEAR(it->second.strain[c], c < 3 ? eps[c] : 0.0, rel * es)
                    << "increment " << i << " point " << p << " strain " << c + 1;
            }
        }
    }
}

// ------------------------------------- von Mises with linear hardening

// E 200000, nu 0.3, k = SY/sqrt3 with SY = 20, H = 20000 the slope of the
// uniaxial stress against the plastic strain; pulled along z to 2 SY:
// ezz = S/E + (S - SY)/H = 1.2e-3 at the end, exx = eyy = -(nu S/E +
// ep/2) (the flow keeps the volume).
class ToolboxVonMisesHardening : public ::testing::TestWithParam<Steps> {};

TEST_P(ToolboxVonMisesHardening, CubeFollowsTheBilinearCurve) {
    using namespace hardening;
    const Steps r = GetParam();
    const std::string material = "10000\nRHO 0.\nELAS 0 " + real(kE) + ' ' + real(kNu) + "\nCRT 2 " +
                                 real(kSy / std::sqrt(3.0)) + "\nECR 1 " + real(kH);
    const std::vector<double> s = ramp(kEnd, r.nincr);
    std::vector<double> pulls;
    for (double v : s) pulls.push_back(-v);
    const PointStates states =
        run_cube(cube_data(material, "CHAR\n1\nPUR\n" + kTopFace + "1.\n", 500, 1e-8, r.imet, {pulls}), r.nincr);
    EXPECT_NEAR(kEnd / kE + (kEnd - kSy) / kH, 1.2e-3, 1e-15);
    expect_states(
        states, r.nincr, kEnd, [&](int i) { return std::array<double, 6>{0, 0, s[size_t(i - 1)], 0, 0, 0}; },
        [&](int i) {
            const auto [axial, lateral] = bilinear(s[size_t(i - 1)]);
            return std::array<double, 3>{lateral, lateral, axial};
        },
        0.01, [&](int i) { return bilinear(s[size_t(i - 1)])[0]; });
}

INSTANTIATE_TEST_SUITE_P(Increments, ToolboxVonMisesHardening,
                         ::testing::Values(Steps{1, 1}, Steps{1, 10}, Steps{1, 40}, Steps{2, 1}, Steps{2, 10},
                                           Steps{2, 40}),
                         [](const auto &info) { return name_of(info.param); });

// -------------------------------- Drucker-Prager with linear hardening

// E 1e4, nu 0.3, C 10, phi 20 degrees, associated flow; k = C - P1 l with
// P1 = -1000 per unit multiplier l.  In uniaxial compression S the
// criterion sqrt(J2) + a I1 - 3k/R (t = tan phi, R = sqrt(9 + 12 t^2),
// a = t/R) gives S (1/sqrt3 - a) = 3k/R; the flow dev(s)/(2 sqrt J2) + a I
// gives ezz_p = -l (1/sqrt3 - a), exx_p = l (1/(2 sqrt3) + a).
class ToolboxDruckerPragerHardening : public ::testing::TestWithParam<Steps> {};

TEST_P(ToolboxDruckerPragerHardening, CubeFollowsTheClosedForm) {
    const Steps r = GetParam();
    constexpr double kE = 1.0e4, kNu = 0.3, kC = 10.0, kPhi = 20.0, kP1 = -1000.0;
    const double t = std::tan(kPhi * 0.017453292519943295), root = std::sqrt(9 + 12 * t * t), a = t / root;
    const double slope = 1 / std::sqrt(3.0) - a, first = 3 * kC / (root * slope), end = 2 * first;
    const std::string material = "10000\nRHO 0.\nELAS 0 " + real(kE) + ' ' + real(kNu) + "\nCRT 5 " + real(kC) +
                                 ' ' + real(kPhi) + "\nECR 1 " + real(kP1);
    const std::vector<double> s = ramp(end, r.nincr);
    const PointStates states =
        run_cube(cube_data(material, "CHAR\n1\nPUR\n" + kTopFace + "1.\n", 500, 1e-8, r.imet, {s}), r.nincr);
    const auto multiplier = [&](double v) { return std::max(0.0, (v * root * slope / 3 - kC) / -kP1); };
    EXPECT_NEAR(multiplier(end), 0.01, 1e-12);
    expect_states(
        states, r.nincr, end, [&](int i) { return std::array<double, 6>{0, 0, -s[size_t(i - 1)], 0, 0, 0}; },
        [&](int i) {
            const double v = s[size_t(i - 1)], l = multiplier(v);
            const double lateral = kNu * v / kE + l * (1 / (2 * std::sqrt(3.0)) + a);
            return std::array<double, 3>{lateral, lateral, -v / kE - l * slope};
        },
        1e-4, [&](int i) { return s[size_t(i - 1)] / kE + multiplier(s[size_t(i - 1)]) * slope; });
}

INSTANTIATE_TEST_SUITE_P(Increments, ToolboxDruckerPragerHardening,
                         ::testing::Values(Steps{1, 1}, Steps{1, 10}, Steps{2, 1}, Steps{2, 10}),
                         [](const auto &info) { return name_of(info.param); });

// ------------------------------------------------------ modified Cam-Clay

// ELAS 0: E 6000, nu 0.3 (K 5000, G 6000/2.6); CRT 6: M 1, pc0 100; ECR 1:
// lambda 0.2, kappa 0.04, e0 1.  The start: sigma0 = -100 all round (SIG,
// ICAL 0), on the surface (pc0 = p0).
constexpr double kK = 5000.0, kG = 6000.0 / 2.6, kP0 = 100.0, kM = 1.0;
constexpr double kRate = (0.2 - 0.04) / (1 + 1.0); // (lambda - kappa)/(1 + e0)

const std::string kCamClay = "10000\nRHO 0.\nELAS 0 6000. 0.3\nCRT 6 1. 100.\nECR 1 0.2 0.04 1.";
const std::string kStart = "CHAR\n1\nSIG\n0 0\n1\n1 1 -100. -100. -100. 0. 0. 0.\n";

// The data of the start (case 1, held) and the pressure `face` of case 2
// raised to `end` in n increments.
std::string cam_clay_data(const std::string &faces, double end, const Steps &r, int niter) {
    return cube_data(kCamClay, kStart + "CHAR\n1\nPUR\n" + faces + "1.\n", niter, 1e-8, r.imet,
                     {std::vector<double>(size_t(r.nincr), 1.0), ramp(end, r.nincr)});
}

// On the isotropic axis the surface fixes pc = p, hence the plastic volume
// change, from the stress: ev = (p - p0)/K + (lambda - kappa)/(1 + e0)
// ln(p/p0) at every increment, whatever its size; 0.127889 at 3 p0.
class ToolboxCamClayIsotropic : public ::testing::TestWithParam<Steps> {};

TEST_P(ToolboxCamClayIsotropic, VolumetricStrainIsTheClosedFormAtEveryIncrement) {
    const Steps r = GetParam();
    const auto ev = [](double p) { return (p - kP0) / kK + kRate * std::log(p / kP0); };
    EXPECT_NEAR(ev(3 * kP0), 0.127889, 1e-6);
    const std::vector<double> added = ramp(2 * kP0, r.nincr);
    const PointStates states = run_cube(cam_clay_data(kAllFaces, 2 * kP0, r, 500), r.nincr);
    const auto p = [&](int i) { return kP0 + added[size_t(i - 1)]; };
    expect_states(
        states, r.nincr, 3 * kP0, [&](int i) { return std::array<double, 6>{-p(i), -p(i), -p(i), 0, 0, 0}; },
        [&](int i) { return std::array<double, 3>{-ev(p(i)) / 3, -ev(p(i)) / 3, -ev(p(i)) / 3}; }, 1e-5,
        [&](int i) { return ev(p(i)); });
}

INSTANTIATE_TEST_SUITE_P(Increments, ToolboxCamClayIsotropic,
                         ::testing::Values(Steps{1, 1}, Steps{1, 10}, Steps{1, 100}, Steps{2, 1}, Steps{2, 10},
                                           Steps{2, 100}),
                         [](const auto &info) { return name_of(info.param); });

// The drained triaxial path at cell pressure p0: q = -(szz - sxx) from 0 to
// 120, p = p0 + q/3, the stress on the surface q^2 + M^2 p (p - pc) = 0
// from the start on.  The law integrated along q (Simpson's rule, steps of
// 1e-3): dev_p = (lambda - kappa)/(1 + e0) dpc/pc, deq_p = dev_p 2q /
// (M^2 (2p - pc)) of the associated flow; ev = (p - p0)/K + ev_p, eq = q/(3G)
// + eq_p; ezz = -(ev/3 + eq), exx = -(ev/3 - eq/2).
struct Triaxial {
    double ev = 0, eq = 0;
};

Triaxial triaxial_law(double q_end) {
    const auto rates = [](double q) {
        const double p = kP0 + q / 3, pc = p + q * q / (kM * kM * p);
        const double dpc = 1.0 / 3 + 2 * q / (kM * kM * p) - q * q / (kM * kM * p * p) / 3;
        const double dvp = kRate * dpc / pc;
        return std::array<double, 2>{1.0 / (3 * kK) + dvp, 1 / (3 * kG) + dvp * 2 * q / (kM * kM * (2 * p - pc))};
    };
    const int n = int(std::lround(q_end * 1000));
    const double h = q_end / n;
    Triaxial t;
    for (int i = 0; i < n; ++i) {
        const auto a = rates(i * h), b = rates((i + 0.5) * h), c = rates((i + 1) * h);
        t.ev += h * (a[0] + 4 * b[0] + c[0]) / 6;
        t.eq += h * (a[1] + 4 * b[1] + c[1]) / 6;
    }
    return t;
}

// The same law along the straight strain path from the isotropic start to
// (ev, eq) (ev, eq rising in proportion), on the surface from the start:
// dp = K (dev - dl Fp), dq = 3G (deq - dl Fq), dpc = pc dl Fp (1 + e0)/
// (lambda - kappa), dl from dF = 0 (Fp = M^2 (2p - pc), Fq = 2q); fourth-
// order Runge-Kutta.  The end's q.
double straight_path_q(double ev, double eq) {
    const auto rates = [&](const std::array<double, 3> &y) {
        const double p = y[0], q = y[1], pc = y[2];
        const double fp = kM * kM * (2 * p - pc), fq = 2 * q, fpc = -kM * kM * p;
        const double dl = (fp * kK * ev + fq * 3 * kG * eq) / (fp * kK * fp + fq * 3 * kG * fq - fpc * pc * fp / kRate);
        return std::array<double, 3>{kK * (ev - dl * fp), 3 * kG * (eq - dl * fq), pc * dl * fp / kRate};
    };
    std::array<double, 3> y{kP0, 0.0, kP0};
    constexpr int n = 5000;
    const double h = 1.0 / n;
    const auto plus = [](const std::array<double, 3> &a, const std::array<double, 3> &b, double f) {
        return std::array<double, 3>{a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]};
    };
    for (int i = 0; i < n; ++i) {
        const auto k1 = rates(y), k2 = rates(plus(y, k1, h / 2)), k3 = rates(plus(y, k2, h / 2)),
                   k4 = rates(plus(y, k3, h));
        for (size_t c = 0; c < 3; ++c) y[c] += h / 6 * (k1[c] + 2 * k2[c] + 2 * k3[c] + k4[c]);
    }
    return y[1];
}

// The volume change follows from the stress at every increment; the axial
// and lateral strains carry the error of the step: the largest error along
// the path, as a share of the axial strain of the law, within the row's
// bound.  Method 1 takes the error of its own scheme (16.1 % in one
// increment, 10.8 % and 1.2 % at worst in ten and a hundred).  Under method
// 2 every iteration integrates the whole increment's strain from its start,
// along a straight strain path, and the point splits a large step into its
// elastic part and plastic sub-steps: 3.3 % in ten and 0.47 % in a hundred
// (one return over the increment: 24.1 % and 2.52 %).  In one increment the
// straight strain path that ends at the load is not the law's stress path:
// the law integrated along it gives an axial strain of 0.416, 130 % above
// the stress path's (one return: 296 %): that row is held to the law along
// the straight path, found here by the secant on eq that brings q to 120.
struct TriaxialRow {
    Steps steps;
    double bound;
    bool straight = false; // the end against the law along the straight strain path
};

class ToolboxCamClayTriaxial : public ::testing::TestWithParam<TriaxialRow> {};

TEST_P(ToolboxCamClayTriaxial, StrainsFollowTheLawAlongThePath) {
    const TriaxialRow row = GetParam();
    const Steps r = row.steps;
    const int n = r.nincr;
    constexpr double kQ = 120.0;
    const Triaxial end = triaxial_law(kQ);
    const double pc_end = kP0 + kQ / 3 + kQ * kQ / (kP0 + kQ / 3);
    EXPECT_NEAR(end.ev, (kQ / 3) / kK + kRate * std::log(pc_end / kP0), 1e-12);
    EXPECT_NEAR(end.ev / 3 + end.eq, 0.180744, 1e-6);
    double worst = 0;
    const std::vector<double> q = ramp(kQ, n);
    const PointStates states = run_cube(cam_clay_data(kTopFace, kQ, r, 3000), n);
    for (int i = 1; i <= n; ++i) {
        const Triaxial t = triaxial_law(q[size_t(i - 1)]);
        const double axial = t.ev / 3 + t.eq, lateral = t.ev / 3 - t.eq / 2;
        for (int p = 1; p <= 8; ++p) {
            const auto it = states.find({i, p});
            ASSERT_NE(it, states.end()) << "increment " << i << " point " << p;
            const auto &s = it->second.stress;
            const auto &e = it->second.strain;
            const double load[6] = {-kP0, -kP0, -kP0 - q[size_t(i - 1)], 0, 0, 0};
            for (size_t c = 0; c < 6; ++c)
                EXPECT_NEAR(s[c], load[c], 1e-3 * (kP0 + kQ)) << "increment " << i << " point " << p;
            EXPECT_NEAR(-(e[0] + e[1] + e[2]), t.ev, 1e-5 * t.ev) << "increment " << i << " point " << p;
            for (size_t c = 3; c < 6; ++c) EXPECT_NEAR(e[c], 0.0, 1e-6 * axial) << "increment " << i;
            const double err = std::max({std::fabs(-e[2] - axial), std::fabs(-e[0] - lateral),
                                         std::fabs(-e[1] - lateral)}) / axial;
            worst = std::max(worst, err);
        }
    }
    EXPECT_LT(worst, row.bound);
    if (row.straight) {
        double a = 0.3, b = 0.5, fa = straight_path_q(end.ev, a) - kQ, fb = straight_path_q(end.ev, b) - kQ;
        for (int it = 0; it < 50 && std::fabs(fb) > 1e-9; ++it) {
            const double c = b - fb * (b - a) / (fb - fa);
            a = b;
            fa = fb;
            b = c;
            fb = straight_path_q(end.ev, b) - kQ;
        }
        const double axial = end.ev / 3 + b, lateral = end.ev / 3 - b / 2;
        EXPECT_NEAR(axial, 0.41998, 1e-5);
        const auto &e = states.at({n, 1}).strain;
        EXPECT_NEAR(-e[2], axial, 0.01 * axial);
        EXPECT_NEAR(-e[0], lateral, 0.01 * axial);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ToolboxCamClayTriaxial,
                         ::testing::Values(TriaxialRow{{1, 1}, 0.17}, TriaxialRow{{1, 10}, 0.12},
                                           TriaxialRow{{1, 100}, 0.015}, TriaxialRow{{2, 1}, 1.4, true},
                                           TriaxialRow{{2, 10}, 0.035}, TriaxialRow{{2, 100}, 0.006}),
                         [](const auto &info) { return name_of(info.param.steps); });

} // namespace
} // namespace voran::whole
