// Whole GDEF runs on a slender cantilever (L = 10, h = 0.5, 20 MBQ8 in a
// row, E = 1e5, nu = 0, plane strain) under a tip force P = alpha EI / L^2,
// in the total Lagrangian formulation under the arc-length method: the
// tip deflection follows the elastica within 1 % up to alpha = 2 (0.4935
// L), each increment converges within 8 iterations, quadratically at its
// end.
#include "data_text.hpp"
#include "restart_runs.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kLength = 10.0, kDepth = 0.5, kYoung = 1e5;

// The tip deflection over L of the elastica of a cantilever under a tip
// force of alpha EI / L^2: theta'' = -alpha cos(theta) on s in [0, 1],
// theta(0) = 0, theta'(1) = 0 (shooting on theta'(0), RK4).
double elastica_deflection(double alpha) {
    const auto shoot = [&](double k0, double &y) {
        const int n = 2000;
        const double h = 1.0 / n;
        double th = 0.0, w = k0;
        y = 0.0;
        for (int i = 0; i < n; ++i) {
            const double k1t = w, k1w = -alpha * std::cos(th);
            const double k2t = w + 0.5 * h * k1w, k2w = -alpha * std::cos(th + 0.5 * h * k1t);
            const double k3t = w + 0.5 * h * k2w, k3w = -alpha * std::cos(th + 0.5 * h * k2t);
            const double k4t = w + h * k3w, k4w = -alpha * std::cos(th + h * k3t);
            const double mid = th + 0.5 * h * k2t;
            const double next = th + h / 6.0 * (k1t + 2.0 * k2t + 2.0 * k3t + k4t);
            y += h / 6.0 * (std::sin(th) + 4.0 * std::sin(mid) + std::sin(next));
            th = next;
            w += h / 6.0 * (k1w + 2.0 * k2w + 2.0 * k3w + k4w);
        }
        return w; // theta'(1)
    };
    double lo = 0.0, hi = alpha, y = 0.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (shoot(mid, y) > 0.0 ? hi : lo) = mid;
    }
    shoot(0.5 * (lo + hi), y);
    return y;
}

// The cantilever: the bottom, middle and top rows of nodes (the middle one
// at the corners' abscissae only), clamped at x = 0, the force at the
// middle node of the free end (the load case, its CHAR module); GDEF KF 1
// with IARC 3 up to PMAX = 2, monitoring the tip's deflection.
struct Cantilever {
    std::string model;     // COOR to the load case's CHAR and IMPR
    std::string load_case; // the CHAR of the tip force
    int tip = 0;           // the node of the force, whose deflection is monitored
    // A GDEF module of formulation kf up to the factor pmax, then its options.
    std::string gdef(int kf, double pmax, const std::string &options = "", int iarc = 3) const;
};

Cantilever cantilever_parts() {
    const int nx = 20, nb = 2 * nx + 1, nm = nx + 1;
    const auto bottom = [](int i) { return i + 1; };
    const auto middle = [&](int j) { return nb + j + 1; };
    const auto top = [&](int i) { return nb + nm + i + 1; };
    std::ostringstream s;
    s << "EXEC\nCOOR\n1 0\n" << nb + nm + nb << " 2\n";
    for (int i = 0; i < nb; ++i) s << real(kLength * i / (2 * nx)) << " 0.\n";
    for (int j = 0; j < nm; ++j) s << real(kLength * j / nx) << " " << real(0.5 * kDepth) << "\n";
    for (int i = 0; i < nb; ++i) s << real(kLength * i / (2 * nx)) << " " << real(kDepth) << "\n";
    std::vector<int> pnte, nte;
    for (int e = 0; e < nx; ++e) {
        pnte.push_back(8 * e + 1);
        for (int k : {bottom(2 * e), bottom(2 * e + 2), top(2 * e + 2), top(2 * e), bottom(2 * e + 1), middle(e + 1),
                      top(2 * e + 1), middle(e)})
            nte.push_back(k);
    }
    pnte.push_back(8 * nx + 1);
    s << "ELEM\n1 0\n" << nx << " 1\n" << ints(pnte) << ints(nte);
    for (int e = 0; e < nx; ++e) s << "MBQ8\n";
    s << ints(std::vector<int>(std::size_t(nx), 1)) << "strip\n11 1 0.0 " << real(kYoung) << " 0. 1e9\n";
    const std::string clamped = "3 " + std::to_string(bottom(0)) + " " + std::to_string(middle(0)) + " " +
                                std::to_string(top(0)) + "\n";
    s << "COND\n1\nIMP\n2\n" << clamped << "1\n0. 0. 0.\n2\n" << clamped << "2\n0. 0. 0.\n0\n";
    const double ei = kYoung * kDepth * kDepth * kDepth / 12.0;
    const int tip = middle(nx);
    Cantilever c;
    c.tip = tip;
    c.load_case = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(tip) + "\n2\n" + real(ei / (kLength * kLength)) + "\n0\n";
    c.model = s.str() + c.load_case + "IMPR\n2 2\n";
    return c;
}

std::string Cantilever::gdef(int kf, double pmax, const std::string &options, int iarc) const {
    std::ostringstream s;
    s << "GDEF\n1\n40 4 1e-6 1\n" << iarc << "\n" << kf << "\n" << real(pmax) << " 1e6 1e-10 4.\n1. " << 2 * tip << "\n"
      << options;
    return s.str();
}

std::string cantilever() {
    const Cantilever c = cantilever_parts();
    return c.model + c.gdef(1, 2.0) + "STOP\n";
}

// The RESIDU column of the iteration tables, one list per table.
std::vector<std::vector<double>> residuals(const std::string &listing) {
    std::vector<std::vector<double>> tables;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("! ITER!") != std::string::npos) {
            tables.emplace_back();
            continue;
        }
        int iter = 0;
        double alpha = 0.0, beta = 0.0, lamda = 0.0, amdat = 0.0, desplm = 0.0, residu = 0.0;
        if (!tables.empty() && std::sscanf(line.c_str(), " ! %d ! %lf ! %lf ! %lf ! %lf ! %lf ! %lf", &iter, &alpha,
                                           &beta, &lamda, &amdat, &desplm, &residu) == 7)
            tables.back().push_back(residu);
    }
    return tables;
}

TEST(GdefCantileverRun, TipFollowsTheElasticaWithQuadraticConvergence) {
    const Study study = run_voran(cantilever());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(listing.find("N'A PAS CONVERGE"), std::string::npos);
    EXPECT_NE(listing.find("*** LA FORCE P A DEPASSE LA VALEUR IMPOSEE. STOP ***"), std::string::npos);
    std::istringstream curve(study.read("etude_calc.gnp"));
    std::string line;
    int points = 0;
    double last = 0.0;
    while (std::getline(curve, line)) {
        double d = 0.0, alpha = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &d, &alpha), 2) << line;
        ++points;
        EXPECT_NEAR(d / kLength, elastica_deflection(alpha), 0.01 * elastica_deflection(alpha)) << "alpha " << alpha;
        last = alpha;
    }
    EXPECT_GE(points, 2);
    EXPECT_NEAR(last, 2.0, 1e-9);
    // RESIDU is the relative residual over TOL = 1e-6: once below 1e-3 of
    // the load, the next is at most 100 times its square (or at the
    // rounding of the internal forces, 1e-10 of the load).
    const std::vector<std::vector<double>> tables = residuals(listing);
    ASSERT_EQ(int(tables.size()), points);
    for (const std::vector<double> &t : tables) {
        EXPECT_LE(t.size(), 8u);
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            const double r = 1e-6 * t[i], next = 1e-6 * t[i + 1];
            if (r < 1e-3) {
                EXPECT_LE(next, 100.0 * r * r + 1e-10) << i;
            }
        }
    }
    keep_on_failure(study);
}

// The curve file's points: the monitored deflection and the load factor.
std::vector<std::pair<double, double>> curve_points(const std::string &text) {
    std::vector<std::pair<double, double>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        double d = 0.0, f = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &d, &f) == 2) out.push_back({d, f});
    }
    return out;
}

// The cantilever taken to alpha = 3 whole, and stopped at 1.5 (STK) then
// taken up (INI) as the restart prescribes: the force of the stopped
// module as load case 2, frozen at the factor it reached, and load case 1
// from the factor 0 to 1.5 more; in one data file (the second case's CHAR
// between the modules) and in two runs.  The restart file holds the
// deformed coordinates and the total displacement, and the module counts
// the displacement once: each formulation's second part goes on along its
// curve (the elastica of the large-displacement ones within 1 %, the
// straight line of small strains to the tolerance) to the state at 3 of
// the run that never stopped (the arc lengths of the two parts are their
// own: the points in between differ).  Under small strains the matrix of
// the second part was that of the deformed geometry and no increment
// converged.
TEST(GdefCantileverRun, ARunStoppedAtHalfItsLoadAndTakenUpEndsOnItsCurve) {
    const Cantilever parts = cantilever_parts();
    for (const int kf : {0, 1, 3}) {
        SCOPED_TRACE("KF " + std::to_string(kf));
        StoppedRun c;
        c.model = parts.model;
        c.whole = parts.gdef(kf, 3.0);
        c.first = parts.gdef(kf, 1.5, "STK\na.stk\n");
        c.second = parts.load_case + parts.gdef(kf, 1.5, "INI\na.stk\n");
        c.file = "a.stk";
        const RestartRuns r = run_stopped_and_restarted(c);
        ASSERT_TRUE(r.ok);
        const auto whole = curve_points(r.whole.read("etude_calc.gnp")),
                   first = curve_points(r.first.read("etude_calc.gnp")),
                   second = curve_points(r.second.read("etude_calc.gnp")),
                   together = curve_points(r.together.read("etude_calc.gnp"));
        ASSERT_GE(whole.size(), 2u);
        ASSERT_FALSE(first.empty());
        ASSERT_GE(second.size(), 2u);
        EXPECT_NEAR(whole.back().second, 3.0, 1e-9);
        EXPECT_NEAR(first.back().second, 1.5, 1e-9);
        EXPECT_NEAR(second.back().second, 1.5, 1e-9);
        // One data file: the first module's points, then the second's.
        ASSERT_EQ(together.size(), first.size() + second.size());
        for (size_t i = 0; i < second.size(); ++i) {
            EXPECT_EQ(together[first.size() + i], second[i]) << i;
        }
        const double slope = whole.back().first / 3.0;
        for (const auto &[d, f] : second) {
            const double alpha = 1.5 + f;
            if (kf == 0) {
                EXPECT_NEAR(d, slope * alpha, 1e-6 * d) << alpha;
            } else {
                EXPECT_NEAR(d / kLength, elastica_deflection(alpha), 0.01 * elastica_deflection(alpha)) << alpha;
            }
        }
        // The elastic total Lagrangian state depends on the load only.
        if (kf != 3) {
            EXPECT_NEAR(second.back().first, whole.back().first, 1e-6 * whole.back().first);
        }
        keep_on_failure(r);
    }
}

// The same cantilever in three modules of one data file, with its one load
// case: the whole path to alpha = 3, a module to 1.5 that stores its state
// (STK), and a module to 3 that takes it up (INI).  Without a second load
// case the stored state balances 1.5 P: the module taken up goes on from
// that factor (it started from 0, unloading the whole state at once, and
// every attempt failed until ARCMIN, status 200).  Its arc lengths are its
// own, its points on the curve of the whole path: the elastica within 1 %
// (small strains: the straight line to the tolerance), ending at 3 on the
// whole path's end.
TEST(GdefCantileverRun, AModuleTakenUpWithItsOneLoadCaseContinuesTheCurve) {
    const Cantilever parts = cantilever_parts();
    // The secant-corrected step (IARC 2) on the straight line: on the
    // elastica its arc lengths shrink and the whole path does not reach 3
    // in 40 increments.
    for (const auto &[kf, iarc] : {std::pair{0, 2}, std::pair{0, 3}, std::pair{1, 3}, std::pair{3, 3}}) {
        SCOPED_TRACE("KF " + std::to_string(kf) + " IARC " + std::to_string(iarc));
        const Study study = run_voran(parts.model + parts.gdef(kf, 3.0, "", iarc) +
                                      parts.gdef(kf, 1.5, "STK\na.stk\n", iarc) +
                                      parts.gdef(kf, 3.0, "INI\na.stk\n", iarc) + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        // The modules' points, one curve after the other, each module
        // ending at its PMAX.
        const double ends[] = {3.0, 1.5, 3.0};
        std::vector<std::vector<std::pair<double, double>>> modules(1);
        for (const auto &p : curve_points(study.read("etude_calc.gnp"))) {
            if (modules.size() <= 3) modules.back().push_back(p);
            if (std::fabs(p.second - ends[std::min<size_t>(modules.size(), 3) - 1]) < 1e-9) modules.emplace_back();
        }
        if (modules.back().empty()) modules.pop_back();
        ASSERT_EQ(modules.size(), 3u) << study.read("etude_calc.gnp");
        const auto &whole = modules[0], &first = modules[1], &taken_up = modules[2];
        EXPECT_NEAR(whole.back().second, 3.0, 1e-9);
        EXPECT_NEAR(first.back().second, 1.5, 1e-9);
        EXPECT_GT(taken_up.front().second, 1.5);
        EXPECT_NEAR(taken_up.back().second, 3.0, 1e-9);
        const double slope = whole.back().first / 3.0;
        for (const auto &[d, alpha] : taken_up) {
            EXPECT_GT(d, first.back().first) << alpha;
            if (kf == 0) {
                EXPECT_NEAR(d, slope * alpha, 1e-6 * d) << alpha;
            } else {
                EXPECT_NEAR(d / kLength, elastica_deflection(alpha), 0.01 * elastica_deflection(alpha)) << alpha;
            }
        }
        // An elastic state depends on the load only (the large-strain
        // formulation's within its tolerance).
        EXPECT_NEAR(taken_up.back().first, whole.back().first, (kf == 3 ? 1e-3 : 1e-6) * whole.back().first);
        EXPECT_EQ(study.read("etude_calc.list").find("N'A PAS CONVERGE"), std::string::npos);
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
