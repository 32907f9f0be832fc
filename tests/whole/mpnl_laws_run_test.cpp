// Module MPNL on one drained cell of the porous families, in a homogeneous
// state under dead loads, against the laws it integrates: an OTH8 unit
// cube (family 46) on its symmetry planes, every pressure and temperature
// held at 0, loaded by pressures on its faces x = 1, y = 1, z = 1 that rise
// linearly over the steps (the corner node 7 moves by the strains).
// Modified Cam-Clay (18, the porous return) on its isotropic and triaxial
// paths from an isotropic start set by SIG, and on the axisymmetric ring of
// family 45 with model 43 beside it; the classical laws through the porous
// return: Drucker-Prager with hardening (14), Prevost and Hoeg (19),
// Mohr-Coulomb with parabolic hardening (22) and Von Mises with linear
// hardening (12) against their closed forms,
// Nova 1982 (17) against the test's own integration, with DUVU's answer
// as a second check; the tangent methods refused for family 46.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Vec3 = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------ the runs

// The eight corners of the unit cube; node 7 is (1, 1, 1).
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The faces x = 1, y = 1, z = 1 and the force component each carries.
const char *const kFace[3] = {"2 3 7 6", "3 4 8 7", "5 6 7 8"};

// The load case of end pressures p (compression positive) on the three
// faces, a quarter of the face's force at each corner.
std::string face_loads(const Vec3 &p, const std::string &rank_of_x, const std::string &rank_of_y,
                       const std::string &rank_of_z) {
    const std::string rank[3] = {rank_of_x, rank_of_y, rank_of_z};
    std::string s = "SOL\n0\n";
    for (int k = 0; k < 3; ++k) {
        if (p[size_t(k)] == 0.0) continue;
        const std::string f = real(-p[size_t(k)] / 4);
        s += "2\n4 " + std::string(kFace[k]) + "\n" + rank[k] + "\n" + f + " " + f + " " + f + " " + f + "\n";
    }
    return s + "0\n";
}

std::vector<double> ramp(int steps) {
    std::vector<double> f;
    for (int k = 0; k <= steps; ++k) f.push_back(double(k) / steps);
    return f;
}

std::string sig_record(double s0, int components) {
    const std::string v = real(s0);
    if (components == 6) return "SIG\n0 0\n1\n1 1 " + v + " " + v + " " + v + " 0. 0. 0.\n";
    return "SIG\n0 0\n1\n1 1 " + v + " " + v + " 0. " + v + "\n";
}

// The common part of a family-46 group (density 0, E, nu, the fluid, the
// permeability, b = 1, the heat and conductivities, a0 = 3am = 0); the
// criterion's reals follow, then beta and T0.
std::string porous_group(int imod, double e, double nu, const std::string &criterion) {
    return std::to_string(imod) + " 0. " + real(e) + " " + real(nu) +
           " 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 0. 0.\n" + criterion + " 1. 20.\n";
}

struct CubeRun {
    std::string material; // the group's record
    Vec3 pressures{};     // at the end of the steps
    int steps = 1;
    double s0 = 0.0; // isotropic start (0: none)
    int imet1 = 1, niter = 1000;
    std::string tol = "1.E-6";
    // A second load case of end pressures `later`, raised over the steps
    // after the first `lead` ones, over which the first case rises (lead 0:
    // both cases rise together over all the steps).
    Vec3 later{};
    int lead = 0;
};

// The factors of the load cases at the times 0 to steps, case after case.
std::vector<double> load_functions(const CubeRun &r) {
    if (r.later == Vec3{}) return ramp(r.steps);
    std::vector<double> f;
    const int lead = r.lead > 0 ? r.lead : r.steps;
    for (int k = 0; k <= r.steps; ++k) f.push_back(std::min(1.0, double(k) / lead));
    for (int k = 0; k <= r.steps; ++k)
        f.push_back(r.lead > 0 ? std::max(0.0, double(k - lead) / (r.steps - lead)) : double(k) / r.steps);
    return f;
}

std::string mpnl_cube(const CubeRun &r) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 3\n";
    for (const auto &x : kCorner) d << x[0] << ' ' << x[1] << ' ' << x[2] << '\n';
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOTH8\n1\nsoil\n" << r.material;
    // Each node held on its symmetry planes; p and T everywhere.
    d << "COND\n1\nNUL\n";
    for (int n = 0; n < 8; ++n)
        d << "2\n1 " << n + 1 << '\n'
          << (kCorner[n][0] == 0) << ' ' << (kCorner[n][1] == 0) << ' ' << (kCorner[n][2] == 0) << " 1 1\n";
    d << "0\nCHAR\n1\n" << (r.s0 != 0.0 ? sig_record(r.s0, 6) : "") << face_loads(r.pressures, "1", "2", "3");
    if (r.later != Vec3{}) d << "CHAR\n1\n" << face_loads(r.later, "1", "2", "3");
    d << "IMPR\n2 2\nMPNL\n1\n" << r.niter << ' ' << r.tol << '\n' << r.imet1 << '\n' << r.steps + 1 << '\n';
    d << "0 " << r.steps << "*1\nCFT\n" << line_of(load_functions(r)) << "STOP\n";
    return d.str();
}

// DUVU on one MTH8 cube, the same faces and law (its record of family 1).
std::string duvu_cube(const std::string &material, const Vec3 &pressures, int increments, double s0) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 3\n";
    for (const auto &x : kCorner) d << x[0] << ' ' << x[1] << ' ' << x[2] << '\n';
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\nsoil\n" << material << "\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 3; ++rank) {
        std::vector<int> held;
        for (int n = 0; n < 8; ++n)
            if (kCorner[n][rank - 1] == 0) held.push_back(n + 1);
        d << "2\n4 " << held[0] << ' ' << held[1] << ' ' << held[2] << ' ' << held[3] << '\n' << rank
          << "\n0. 0. 0. 0.\n";
    }
    d << "0\nCHAR\n1\n" << (s0 != 0.0 ? sig_record(s0, 6) : "") << face_loads(pressures, "1", "2", "3");
    std::vector<double> factors = ramp(increments);
    factors.erase(factors.begin());
    d << "IMPR\n2 0\nDUVU\n1\n" << increments << " 1000 1.E-9\n1\n" << line_of(factors) << "STOP\n";
    return d.str();
}

// The node's values (its row beginning with it) under every table of nodal
// values of a listing (the initial state first for MPNL), and the node's
// stresses under every table of stresses at nodes.
std::vector<std::vector<double>> node_rows(const std::string &listing, const std::string &heading, int node,
                                           size_t values) {
    std::vector<std::vector<double>> out;
    // A heading stands once a line (twice when the table has two columns).
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at));
        std::string line;
        std::getline(in, line);
        for (int k = 0; k < 40 && std::getline(in, line); ++k) {
            std::istringstream l(line);
            int n = 0;
            if (!(l >> n) || n != node) continue;
            std::vector<double> v(values);
            for (double &x : v) l >> x;
            if (l) out.push_back(v);
            break;
        }
    }
    return out;
}

struct Strains {
    std::vector<Vec3> at; // eps_xx, eps_yy, eps_zz at every stored step
    std::vector<std::vector<double>> stresses;
};

Strains cube_strains(const Study &s, bool mpnl) {
    const std::string list = s.read("etude_calc.list");
    Strains out;
    for (const auto &v : node_rows(list, mpnl ? "NODE            PARAMETERS VALUES" : "NODE          PARAMETERS VALUES",
                                   7, mpnl ? 5 : 3))
        out.at.push_back({v[0], v[1], v[2]});
    out.stresses = node_rows(list, "NODE       SIGMA XX", 7, 6);
    return out;
}

double trace(const Vec3 &e) { return e[0] + e[1] + e[2]; }

// --------------------------------------------------- modified Cam-Clay

// lambda 0.2, kappa 0.04, M 1, e0 1, E 6000, nu 0.3, sigma0 = -100 and
// pc0 = p0 = 100: K = 5000, G = 6000/2.6, C = (1 + e0)/(lambda - kappa).
constexpr double kCcE = 6000.0, kCcNu = 0.3, kCcLambda = 0.2, kCcKappa = 0.04, kCcM = 1.0, kCcE0 = 1.0, kP0 = 100.0;
constexpr double kCcK = kCcE / (3 * (1 - 2 * kCcNu)), kCcC = (1 + kCcE0) / (kCcLambda - kCcKappa);

std::string cam_clay_46() { return porous_group(18, kCcE, kCcNu, ".2 .04 1. 1. 100."); }
// Model 49 in the porous families: modified Cam-Clay of two records (lambda,
// kappa B, kappa A, M B, M A) whose initial pc is always that of the
// surface through the stress, without void ratio; two equal records are
// model 18's surface, here of lambda - kappa = 0.08 for model 18's (lambda
// - kappa)/(1 + e0).  Its return was the classical criterion's linearised
// passes from the trial: 9 % off the scheme in ten steps of the triaxial
// path.
std::string cam_clay_49_46() { return porous_group(49, kCcE, kCcNu, ".1 .02 .02 1. 1."); }

// The isotropic path to p: the surface fixes the plastic volume change.
double isotropic_volume(double p) { return -((p - kP0) / kCcK + std::log(p / kP0) / kCcC); }

// The triaxial path under a dead load (sigma3 = -100, sigma1 = -100 - q) in
// n equal steps of q by the backward-Euler scheme of the return: each
// step's stress and surface are known (pc from the stress on the surface),
// the plastic volume change from the hardening, and the flow at the end of
// the step.  Axial and lateral strains at each step.
std::vector<std::array<double, 2>> triaxial_backward_euler(double q_end, int n, double c = kCcC) {
    std::vector<std::array<double, 2>> out;
    double pc = kP0, e1p = 0.0, e3p = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double q = q_end * k / n, p = kP0 + q / 3;
        const double pc_new = std::max(pc, p + q * q / (kCcM * kCcM * p));
        if (pc_new > pc) {
            const double dv = -std::log(pc_new / pc) / c, trace_n = pc_new - 2 * p;
            const double dl = dv / trace_n;
            // dF/dsigma = (2 sm + pc)/3 I + 3 s/M^2, s1 = -2q/3, s3 = q/3.
            e1p += dl * (trace_n / 3 - 2 * q / (kCcM * kCcM));
            e3p += dl * (trace_n / 3 + q / (kCcM * kCcM));
        }
        pc = pc_new;
        out.push_back({-q / kCcE + e1p, kCcNu * q / kCcE + e3p});
    }
    return out;
}

// The isotropic path to 3 p0, exact at every step: eps_v = -0.127889 at
// the end.
TEST(MpnlCamClay, IsotropicPathGivesTheLawAtEveryStep) {
    EXPECT_NEAR(isotropic_volume(3 * kP0), -0.1278889, 1e-7);
    for (const std::string &group : {cam_clay_46(), cam_clay_49_46()}) {
        for (int steps : {1, 10}) {
            SCOPED_TRACE("model " + group.substr(0, 2) + " in " + std::to_string(steps) + " steps");
            CubeRun r{group, {200, 200, 200}, steps, -kP0};
            const Study s = run_voran(mpnl_cube(r));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const Strains e = cube_strains(s, true);
            ASSERT_EQ(e.at.size(), size_t(steps + 1));
            for (int k = 1; k <= steps; ++k) {
                const double p = kP0 + 200.0 * k / steps;
                EXPECT_NEAR(trace(e.at[size_t(k)]), isotropic_volume(p), 2e-6 * std::fabs(isotropic_volume(p))) << k;
                EXPECT_NEAR(e.at[size_t(k)][0], e.at[size_t(k)][2], 1e-9) << k;
            }
            keep_on_failure(s);
        }
    }
}

// The drained triaxial path to q = 120 in 10 and 40 steps: the volume
// change exact at every step (the surface through the applied stress), the
// axial strain that of the return's own scheme, whose first-order error
// against the law (the limit of many steps) shrinks with the steps.  The
// return closed the hardening equation to 1e-4 pc only: the steps added
// that up, the smaller the further off (+0.28 % in the volume at 100 steps,
// and at 300 steps the iterations could not settle).
TEST(MpnlCamClay, TriaxialPathFollowsTheSchemeAtEveryStep) {
    // The law: the scheme's limit, extrapolated from 20000 and 40000 steps.
    const double limit =
        2 * triaxial_backward_euler(120, 40000).back()[0] - triaxial_backward_euler(120, 20000).back()[0];
    EXPECT_NEAR(limit, -0.180745, 2e-6);
    for (const std::string &group : {cam_clay_46(), cam_clay_49_46()}) {
        for (int steps : {10, 40}) {
            SCOPED_TRACE("model " + group.substr(0, 2) + " in " + std::to_string(steps) + " steps");
            CubeRun r{group, {0, 0, 120}, steps, -kP0};
            const Study s = run_voran(mpnl_cube(r));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const Strains e = cube_strains(s, true);
            ASSERT_EQ(e.at.size(), size_t(steps + 1));
            const auto scheme = triaxial_backward_euler(120, steps);
            for (int k = 1; k <= steps; ++k) {
                const double q = 120.0 * k / steps, p = kP0 + q / 3;
                const double pc = std::max(kP0, p + q * q / p);
                const double volume = -(q / 3) / kCcK - std::log(pc / kP0) / kCcC;
                const Vec3 &u = e.at[size_t(k)];
                EXPECT_NEAR(trace(u), volume, 2e-6 * std::fabs(volume)) << k;
                EXPECT_NEAR(u[2], scheme[size_t(k - 1)][0], 2e-5 * std::fabs(scheme[size_t(k - 1)][0]) + 2e-9) << k;
                EXPECT_NEAR(u[0], scheme[size_t(k - 1)][1], 2e-5 * std::fabs(scheme[size_t(k - 1)][1]) + 2e-9) << k;
            }
            // The scheme's own first-order error: +14 % in 10 steps, +3.3 % in 40.
            EXPECT_LT(e.at.back()[2] / limit - 1, 1.5 / steps);
            // The stress is the applied one.
            ASSERT_FALSE(e.stresses.empty());
            const std::vector<double> &sig = e.stresses.back();
            EXPECT_NEAR(sig[0], -kP0, 1e-4);
            EXPECT_NEAR(sig[1], -kP0, 1e-4);
            EXPECT_NEAR(sig[2], -kP0 - 120, 1e-4);
            keep_on_failure(s);
        }
    }
}

// Model 49 of two different records, B (kappa 0.04, M 1) and A (kappa
// 0.05, M 1.2), lambda 0.2, from the isotropic 100 on the drained triaxial
// path to q = 90: on the path B's ellipse is the inner one (the smaller M),
// A's value q^2/1.44 + p (p - pc) stays below 0, and the strains are B's
// law, Cam-Clay of C = 1/(lambda - kappa) = 6.25: the volume change of pc
// through the stress at every step, the axial strain the law's (the
// backward-Euler scheme's limit) within the first-order error of the
// steps and their parts.  (The reals were read as model 18's, lambda, kappa, M and
// e0: M 0.05, an axial strain of -16.6 in one step and -1.37 in ten.)
TEST(MpnlCamClay, TwoRecordsFollowTheActiveRecord) {
    const double c = 1.0 / (0.2 - 0.04), q_end = 90.0;
    const double limit = 2 * triaxial_backward_euler(q_end, 40000, c).back()[0] -
                         triaxial_backward_euler(q_end, 20000, c).back()[0];
    for (int imet1 : {1, 21})
        for (int steps : {1, 10}) {
            SCOPED_TRACE("IMET1 " + std::to_string(imet1) + " in " + std::to_string(steps) + " steps");
            CubeRun r{porous_group(49, kCcE, kCcNu, ".2 .04 .05 1. 1.2"), {0, 0, q_end}, steps, -kP0, imet1};
            const Study s = run_voran(mpnl_cube(r));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const Strains e = cube_strains(s, true);
            ASSERT_EQ(e.at.size(), size_t(steps + 1));
            for (int k = 1; k <= steps; ++k) {
                const double q = q_end * k / steps, p = kP0 + q / 3;
                const double volume = -(q / 3) / kCcK - std::log((p + q * q / p) / kP0) / c;
                EXPECT_NEAR(trace(e.at[size_t(k)]), volume, 1e-5 * std::fabs(volume)) << k;
            }
            // One step takes its straight strain path, in parts (-0.2987:
            // the lateral strain of a dead load grows late on its stress
            // path); ten steps follow the stress path within 2.5 %.
            if (steps > 1) {
                EXPECT_NEAR(e.at.back()[2], limit, 0.03 * std::fabs(limit));
            }
            ASSERT_FALSE(e.stresses.empty());
            const std::vector<double> &sig = e.stresses.back();
            EXPECT_NEAR(sig[0], -kP0, 1e-4);
            EXPECT_NEAR(sig[2], -kP0 - q_end, 1e-4);
            keep_on_failure(s);
        }
}

// The axisymmetric ring of family 45 (OBQ8 on the unit square r, z in [0,
// 1], the radial pressure held by the start stress, the axial load on the
// top as consistent forces 2 pi q (0, 1/3, 1/6)): model 18 and model 43
// at constant temperature (M, Pco, V = (1 + e0)/(lambda - kappa), Ap = 0)
// give the same answer, the scheme's.
std::string mpnl_ring(const std::string &material, int steps, const std::string &method = "1") {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 2\n0 0\n1 0\n1 1\n0 1\n0.5 0\n1 0.5\n0.5 1\n0 0.5\n";
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOBQ8\n1\nsoil\n" << material;
    d << "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 4 8\n1 0 1 1\n2\n2 2 5\n0 1 1 1\n2\n3 3 6 7\n0 0 1 1\n0\n";
    d << "CHAR\n1\n" << sig_record(-kP0, 4) << "SOL\n0\n2\n3 4 7 3\n2\n"
      << real(0.0) << ' ' << real(-2 * kPi * 120 / 3) << ' ' << real(-2 * kPi * 120 / 6) << "\n0\n";
    d << "IMPR\n2 0\nMPNL\n1\n1000 1.E-6\n" << method << '\n' << steps + 1 << "\n0 " << steps << "*1\nCFT\n"
      << line_of(ramp(steps)) << "STOP\n";
    return d.str();
}

TEST(MpnlCamClay, ThermalModelAtConstantTemperatureOnTheRing) {
    const int steps = 10;
    const auto scheme = triaxial_backward_euler(120, steps);
    const std::string common = "0. 6000. .3 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0.";
    for (const std::string &law : {"18 2 " + common + " .2 .04 1. 1. 100. 1. 20.\n",
                                   "43 2 " + common + " 1. 100. " + real(kCcC) + " 0. 1. 20.\n"}) {
        SCOPED_TRACE(law.substr(0, 2));
        const Study s = run_voran(mpnl_ring(law, steps));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        // Node 3, (1, 1): u_r, u_z, p, T.
        const auto rows = node_rows(s.read("etude_calc.list"), "NODE            PARAMETERS VALUES", 3, 4);
        ASSERT_EQ(rows.size(), size_t(steps + 1));
        for (int k = 1; k <= steps; ++k) {
            const auto &u = rows[size_t(k)];
            EXPECT_NEAR(u[1], scheme[size_t(k - 1)][0], 2e-5 * std::fabs(scheme[size_t(k - 1)][0]) + 2e-9) << k;
            EXPECT_NEAR(u[0], scheme[size_t(k - 1)][1], 2e-5 * std::fabs(scheme[size_t(k - 1)][1]) + 2e-9) << k;
        }
        keep_on_failure(s);
    }
}

// The ring under the tangent method of family 45 (IMET1 32, QMAX 0.5: the
// tangent rebuilt after every slow iteration) in one step and in ten: the
// scheme's answer, in 290 and 40 iterations where the linear matrix needs
// some 3000 (rate 0.995 in one step) and 521.  The tangent took no
// hardening from the Cam-Clay return: on the isotropic start it had no bulk
// stiffness and the factorisation met a zero pivot.
TEST(MpnlCamClay, TangentMethodOnTheRing) {
    const std::string law =
        "18 2 0. 6000. .3 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0. .2 .04 1. 1. 100. 1. 20.\n";
    for (int steps : {1, 10}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        const auto scheme = triaxial_backward_euler(120, steps);
        const Study s = run_voran(mpnl_ring(law, steps, "32 0.5"));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string list = s.read("etude_calc.list");
        const auto rows = node_rows(list, "NODE            PARAMETERS VALUES", 3, 4);
        ASSERT_EQ(rows.size(), size_t(steps + 1));
        for (int k = 1; k <= steps; ++k) {
            const auto &u = rows[size_t(k)];
            EXPECT_NEAR(u[1], scheme[size_t(k - 1)][0], 2e-5 * std::fabs(scheme[size_t(k - 1)][0]) + 2e-9) << k;
            EXPECT_NEAR(u[0], scheme[size_t(k - 1)][1], 2e-5 * std::fabs(scheme[size_t(k - 1)][1]) + 2e-9) << k;
        }
        EXPECT_LE(most_iterations(list), steps == 1 ? 400 : 60);
        keep_on_failure(s);
    }
}

// ------------------------------------------ the classical laws, closed forms

constexpr double kE = 2.0e5, kNu = 0.3, kS = kE / (1 + kNu);

struct ClosedFormCase {
    const char *name;
    std::string material;
    Vec3 pressures;
    std::function<Vec3(double)> strains; // at the fraction f of the load
    int niter;
    std::string classical; // the law's parameters for DUVU's cube, after E and nu
};

// Drucker-Prager with hardening (14: C0 = 10, phi = 30, psi = 10 degrees,
// xi = -3) in uniaxial compression p along z: on its surface 3 alpha sm +
// sqrt(J2) = 3 C/sqrt(9 + 12 tan^2 phi), the cohesion moved from C0 by
// -sum(DLAM)/(2 (xi + 1)), the plastic strain sum(DLAM)/S DG with DG = beta
// delta + s/(2 sqrt(J2)) fixed along the path.
Vec3 drucker_prager(double p) {
    const double deg = kPi / 180, tp = std::tan(30 * deg), ts = std::tan(10 * deg);
    const double alpha = tp / std::sqrt(9 + 12 * tp * tp), beta = ts / std::sqrt(9 + 12 * ts * ts);
    const double ratio = 3 / std::sqrt(9 + 12 * tp * tp), r3 = std::sqrt(3.0);
    const double cohesion = std::max(10.0, p * (1 / r3 - alpha) / ratio);
    const double dlam = 2 * (-3.0 + 1) * (10.0 - cohesion);
    const double lateral = kNu * p / kE + dlam / kS * (beta + 1 / (2 * r3));
    return {lateral, lateral, -p / kE + dlam / kS * (beta - 1 / r3)};
}

// Prevost and Hoeg (19: A0 = 100, B0 = 0.5) in uniaxial compression q
// along z: sqrt3 sqrt(J2) = q = A0 (B0 k^2 + k)/(1 + k^2) with k = 1000
// eps_p, eps_p the axial plastic strain (lateral -eps_p/2).
Vec3 prevost_hoeg(double q) {
    double lo = 0.0, hi = 1.0; // the strength rises over [0, 1]
    for (int i = 0; i < 200; ++i) {
        const double k = (lo + hi) / 2;
        (100 * (0.5 * k * k + k) / (1 + k * k) < q ? lo : hi) = k;
    }
    const double ep = lo / 1000;
    return {kNu * q / kE + ep / 2, kNu * q / kE + ep / 2, -q / kE - ep};
}

// Mohr-Coulomb with parabolic hardening (22: phi = 30, psi = 10 degrees,
// c = sqrt(A kappa + B)/2 with A = 3e6, B = 100) under (-100, -50, 0) f:
// sigma1 = 0 (z), sigma3 = -100 f (x) on the main face, F = sigma1 - sigma3
// + (sigma1 + sigma3) sin(phi) - 2 c cos(phi), kappa = sum(DLAM)/S and the
// plastic strain kappa DG, DG = (1 + sin psi) on zz, -(1 - sin psi) on xx.
Vec3 mohr_coulomb(double f) {
    const double deg = kPi / 180, sp = std::sin(30 * deg), cp = std::cos(30 * deg), sg = std::sin(10 * deg);
    const double sx = -100 * f, sy = -50 * f;
    const double c = std::max(5.0, (-sx + sx * sp) / (2 * cp));
    const double kappa = (4 * c * c - 100) / 3e6;
    return {(sx - kNu * sy) / kE - kappa * (1 - sg), (sy - kNu * sx) / kE, -kNu * (sx + sy) / kE + kappa * (1 + sg)};
}

void PrintTo(const ClosedFormCase &c, std::ostream *os) { *os << c.name; }

// Von Mises with linear hardening (12: SY = 20, K0 = SY/sqrt3, H = 20000)
// pulled along z to s = 2 SY: the bilinear curve, eps = s/E + (s - SY)/H,
// lateral -(nu s/E + eps_p/2).
Vec3 bilinear(double s) {
    const double ep = std::max(0.0, s - 20.0) / 2.0e4;
    return {-(kNu * s / kE + ep / 2), -(kNu * s / kE + ep / 2), s / kE + ep};
}

class MpnlClassicalLaw : public ::testing::TestWithParam<ClosedFormCase> {};

// One step and ten: converged, the stress the applied one, the strains of
// the closed form at every step.  The porous return made one pass of the
// criterion from the trial, which leaves the stress off a surface that
// hardens along the step (14: -8.7 % in one step, -1.3 % in ten); a return
// whose multiplier missed its own hardening (19) never reached the stress
// it was given (the iteration cap in the first step).  Model 12's return is
// exact in one pass.
TEST_P(MpnlClassicalLaw, FollowsItsClosedFormInOneStepAndInTen) {
    const ClosedFormCase &c = GetParam();
    for (int steps : {1, 10}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(steps));
        CubeRun r{c.material, c.pressures, steps, 0.0, 1, c.niter, "1.E-8"};
        const Study s = run_voran(mpnl_cube(r));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Strains e = cube_strains(s, true);
        ASSERT_EQ(e.at.size(), size_t(steps + 1));
        for (int k = 1; k <= steps; ++k) {
            const Vec3 expected = c.strains(double(k) / steps);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(e.at[size_t(k)][i], expected[i], 1e-5 * std::fabs(expected[i]) + 1e-10) << k << ' ' << i;
        }
        ASSERT_FALSE(e.stresses.empty());
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(e.stresses.back()[i], -c.pressures[i], 1e-4) << i;
        keep_on_failure(s);
    }
    // DUVU's cube of the same law in one increment, a second check.
    const std::string imod = c.material.substr(0, c.material.find(' '));
    const std::string classical = imod + " 0. " + real(kE) + " " + real(kNu) + " " + c.classical;
    const Study d = run_voran(duvu_cube(classical, c.pressures, 1, 0.0));
    ASSERT_EQ(d.exit_status, 0) << d.screen;
    const Strains g = cube_strains(d, false);
    ASSERT_FALSE(g.at.empty());
    const Vec3 expected = c.strains(1.0);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(g.at.back()[i], expected[i], 1e-5 * std::fabs(expected[i]) + 1e-10) << i;
    keep_on_failure(d);
}

INSTANTIATE_TEST_SUITE_P(
    Cube, MpnlClassicalLaw,
    ::testing::Values(
        ClosedFormCase{"DruckerPragerHardening", porous_group(14, kE, kNu, "10. 30. 10. -3."), {0, 0, 100},
                       [](double f) { return drucker_prager(100 * f); }, 1000, "10. 30. 10. -3."},
        ClosedFormCase{"PrevostHoeg", porous_group(19, kE, kNu, "100. .5"), {0, 0, 40},
                       [](double f) { return prevost_hoeg(40 * f); }, 1000, "100. .5"},
        ClosedFormCase{"MohrCoulombParabolic", porous_group(22, kE, kNu, "0. 30. 10. 3.E6 100."), {100, 50, 0},
                       mohr_coulomb, 2000, "0. 30. 10. 3.E6 100."},
        ClosedFormCase{"VonMisesLinearHardening", porous_group(12, kE, kNu, real(20 / std::sqrt(3.0)) + " 2.E4"),
                       {0, 0, -40}, [](double f) { return bilinear(40 * f); }, 1000,
                       real(20 / std::sqrt(3.0)) + " 2.E4"}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ Nova 1982

// Nova 1982 from sigma0 = -100 with pc0 = 100 (on the cap), drained: on the
// cap (eta = q/p up to Mm/2) F = 1 + l eta^2 - (pc/p)^2 with l = 4 mu/Mm^2
// and DG = DF = 3 l s/p^2 + 2 (l q^2 - pc^2)/(3 p^3) delta; past it F = eta
// - Mm + m ln(p a/(r0 pc)) with a = sqrt(1 + mu), r0 = exp(-Mm/(2 m)) and
// DG = 3 s/(2 p q) + (q/(3 p^2) - ad Mm/(3 p)) delta, ad = (Mm - eta (1 -
// mu))/(Mm mu); pc = pc0 exp((D eps_d - eps_v)/(L - B0)) of the plastic
// strain.
struct NovaLaw {
    double e, nu, b0, m, l, d, mm, mu;
};
// B0 0.005, m 0.5, L 0.02, D 0.5, Mm 1.2, mu 0.4 with E 20000, nu 0.3.
constexpr NovaLaw kNova{2.0e4, 0.3, 0.005, 0.5, 0.02, 0.5, 1.2, 0.4};
constexpr double kNovaE = kNova.e;

// The test's own integration of the law along the stress path sigma(t) =
// (lateral, axial) from (-100, -100) at t = 0 in n equal steps of t, each
// plastic strain increment lambda DG with DG at the step's end and lambda
// that puts the stress on the surface of the hardening reached (by
// bisection): the axial and lateral strains at t = 1.
std::array<double, 2> nova_law_path(const NovaLaw &law, const std::function<std::array<double, 2>(double)> &sigma,
                                    int n) {
    const double l = 4 * law.mu / (law.mm * law.mm), a = std::sqrt(1 + law.mu), r0 = std::exp(-law.mm / (2 * law.m));
    Vec3 ep{};
    double pc = 100.0;
    const auto deviatoric = [](const Vec3 &e) {
        const double m = trace(e) / 3;
        double j2 = 0;
        for (double x : e) j2 += (x - m) * (x - m) / 2;
        return 2 / std::sqrt(3.0) * std::sqrt(j2);
    };
    const auto value = [&](double p, double q, double pcv) {
        const double eta = q / p;
        if (law.mm / 2 < eta) return eta - law.mm + law.m * std::log(p * a / (r0 * pcv));
        return 1 + l * eta * eta - (pcv / p) * (pcv / p);
    };
    std::array<double, 2> s{};
    for (int k = 1; k <= n; ++k) {
        s = sigma(double(k) / n);
        const double p = -(2 * s[0] + s[1]) / 3, q = s[0] - s[1], eta = q / p;
        if (value(p, q, pc) <= 0) continue;
        const Vec3 sdev{q / 3, q / 3, -2 * q / 3};
        Vec3 dg;
        const double ad = (law.mm - eta * (1 - law.mu)) / (law.mm * law.mu);
        for (size_t i = 0; i < 3; ++i)
            dg[i] = law.mm / 2 < eta ? 3 * sdev[i] / (2 * p * q) + q / (3 * p * p) - ad * law.mm / (3 * p)
                                     : 3 * l * sdev[i] / (p * p) + 2 * (l * q * q - pc * pc) / (3 * p * p * p);
        const auto hardened = [&](double lam) {
            Vec3 e;
            for (size_t i = 0; i < 3; ++i) e[i] = ep[i] + lam * dg[i];
            return 100.0 * std::exp((law.d * deviatoric(e) - trace(e)) / (law.l - law.b0));
        };
        const auto f = [&](double lam) { return value(p, q, hardened(lam)); };
        double lo = 0, hi = 1e-6;
        while (f(hi) > 0) hi *= 2;
        for (int i = 0; i < 80; ++i) (f((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
        pc = hardened(lo);
        for (size_t i = 0; i < 3; ++i) ep[i] += lo * dg[i];
    }
    const double dl = s[0] + 100, da = s[1] + 100;
    return {(da - 2 * law.nu * dl) / law.e + ep[2], (dl - law.nu * (dl + da)) / law.e + ep[0]};
}

// The axial path to q = 50 along z (eta stays below Mm/2, on the cap).
std::array<double, 2> nova_path(double q_end, int n) {
    return nova_law_path(kNova, [&](double t) { return std::array<double, 2>{-100.0, -100.0 - q_end * t}; }, n);
}

// One step, ten and forty: converged, the stress the applied one, the axial
// strain closer to the law's as the step shrinks (the law's flow turns with
// the stress along the path; the return follows it in parts: 4.3 %, 2.4 %,
// 1.1 % off), and DUVU's forty increments beside.  The return made one pass from the trial: a virgin
// point's multiplier took no hardening, hardened past the stress reached,
// and the iterations diverged (NaN accepted with status 0).
TEST(MpnlNova1982, ConvergesToTheLawAsTheStepShrinks) {
    // The law: the integration's limit, extrapolated from 2000 and 4000 steps.
    const std::array<double, 2> coarse = nova_path(50, 2000), fine = nova_path(50, 4000);
    const std::array<double, 2> law = {2 * fine[0] - coarse[0], 2 * fine[1] - coarse[1]};
    EXPECT_NEAR(law[0], -4.4493e-3, 1e-7);
    const std::string criterion = "0.005 0. 0.5 0.02 0.5 1.2 0.4 100.";
    const std::array<double, 3> within = {0.05, 0.03, 0.012};
    const std::array<int, 3> steps = {1, 10, 40};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::to_string(steps[i]) + " steps");
        CubeRun r{porous_group(17, kNovaE, kNu, criterion), {0, 0, 50}, steps[i], -100.0};
        const Study s = run_voran(mpnl_cube(r));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Strains e = cube_strains(s, true);
        ASSERT_EQ(e.at.size(), size_t(steps[i] + 1));
        EXPECT_NEAR(e.at.back()[2], law[0], within[i] * std::fabs(law[0]));
        EXPECT_NEAR(e.at.back()[0], e.at.back()[1], 1e-9);
        ASSERT_FALSE(e.stresses.empty());
        const std::vector<double> &sig = e.stresses.back();
        EXPECT_NEAR(sig[0], -100, 1e-4);
        EXPECT_NEAR(sig[2], -150, 1e-4);
        keep_on_failure(s);
        if (steps[i] != 40) continue;
        // DUVU's forty increments of the same law: 0.45 % off the law, and
        // MPNL's forty steps within 1 % of them.
        const Study d = run_voran(duvu_cube("17 0. " + real(kNovaE) + " .3 " + criterion, {0, 0, 50}, 40, -100.0));
        ASSERT_EQ(d.exit_status, 0) << d.screen;
        const Strains g = cube_strains(d, false);
        ASSERT_EQ(g.at.size(), size_t(40));
        EXPECT_NEAR(g.at.back()[2], law[0], 0.006 * std::fabs(law[0]));
        EXPECT_NEAR(e.at.back()[2], g.at.back()[2], 0.01 * std::fabs(law[0]));
        keep_on_failure(d);
    }
}

// The sweep's record of model 17 (E 6000, B0 0.02, m 1, L 0.1, D 0.5, Mm 1,
// mu 0.5, pc0 100) from sigma0 = -100: 100 more all round over the first
// four of ten steps, then 150 more along z over the six others.  The
// stresses leave the cap for the deviatoric branch (eta from 0 to 0.6 past
// Mm/2 = 0.5).  The ten steps converge with the applied stresses and the
// strains within 1.5 % of the law's along the path (0.7 % off, the parts
// of the prediction's return); the whole load in one step converges too,
// with the applied stresses.  The return took the flow of its branch at
// the prediction: the stress returned jumped where a prediction crossed
// the ratio Mm/2 (and with the count of the parts, where the prediction
// crossed a multiple of their length), and step 9 stopped (200) with a
// residual repeating itself every two iterations.
TEST(MpnlNova1982, IsotropicThenAxialPathAcrossTheJunctionOfTheBranches) {
    const NovaLaw law{6000.0, 0.3, 0.02, 1.0, 0.1, 0.5, 1.0, 0.5};
    const auto path = [](double t) {
        const double lateral = -100.0 - 100.0 * std::min(1.0, t / 0.4);
        return std::array<double, 2>{lateral, lateral - 150.0 * std::max(0.0, (t - 0.4) / 0.6)};
    };
    const std::array<double, 2> coarse = nova_law_path(law, path, 2000), fine = nova_law_path(law, path, 4000);
    const std::array<double, 2> limit = {2 * fine[0] - coarse[0], 2 * fine[1] - coarse[1]};
    EXPECT_NEAR(limit[0], -0.081975, 2e-6);
    const std::string record = porous_group(17, law.e, law.nu, "0.02 0. 1. 0.1 0.5 1. 0.5 100.");
    for (int steps : {1, 10}) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        CubeRun r{record, {100, 100, 100}, steps, -100.0};
        r.later = {0, 0, 150};
        r.lead = steps == 10 ? 4 : 0;
        const Study s = run_voran(mpnl_cube(r));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Strains e = cube_strains(s, true);
        ASSERT_EQ(e.at.size(), size_t(steps + 1));
        EXPECT_NEAR(e.at.back()[0], e.at.back()[1], 1e-9);
        if (steps == 10) {
            EXPECT_NEAR(e.at.back()[2], limit[0], 0.015 * std::fabs(limit[0]));
            EXPECT_NEAR(e.at.back()[0], limit[1], 0.015 * std::fabs(limit[0]));
        }
        ASSERT_FALSE(e.stresses.empty());
        const std::vector<double> &sig = e.stresses.back();
        EXPECT_NEAR(sig[0], -200, 1e-4);
        EXPECT_NEAR(sig[1], -200, 1e-4);
        EXPECT_NEAR(sig[2], -350, 1e-4);
        keep_on_failure(s);
    }
}

// The tangent methods IMET1 31 and 32 rebuild the matrix with option code
// 21, which family 46 does not compute: refused when read, with the group
// and the code named (the run stopped at the first rebuild with a bare
// "ICOD NON PREVUE (ELEM46)").
TEST(MpnlMethods, TangentMethodsRefusedForFamily46) {
    for (int imet1 : {31, 32}) {
        CubeRun r{porous_group(14, kE, kNu, "10. 30. 10. -3."), {0, 0, 100}, 1, 0.0, imet1};
        std::string data = mpnl_cube(r);
        if (imet1 == 32) data.replace(data.find("\n32\n"), 4, "\n32 0.5\n");
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n");
        const std::string list = s.read("etude_calc.list");
        const std::string refusal =
            "Family 46 computes no tangent matrix (option code 21), which IMET1 = 31 and 32 ask for (OTH8)";
        EXPECT_NE(list.find(refusal), std::string::npos)
            << list;
        EXPECT_NE(list.find("IMET1 = " + std::to_string(imet1)), std::string::npos);
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
