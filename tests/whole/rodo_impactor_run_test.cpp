// Whole runs of module RODO's impactor against the bar-impact solution: a
// rigid bar (SRT 3) of the column's mass strikes at 1 m/s the top of an
// elastic column (model 106 kept elastic, MBQ4 in plane strain, nu = 0,
// 0.1 m wide, 1 m high, its base held).  The known answer is the wave
// solution of a mass striking a bar held at its far end, computed here by
// the method of characteristics: with the mass ratio 1 the impactor leaves
// at 2 v0 exp(-(1 + exp(-2) / 2)) = 0.6876 m/s after T (3 + exp(-2) / 2) =
// 8.677e-4 s (T = L / c), and the column's top, rising faster than the
// impactor later on, strikes it once more (1.2019e-3 to 1.2235e-3 s).
// The energy of the column (strain and kinetic, its consistent mass) and
// the impactor is taken from the node histories.
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kRho = 2400.0, kE = 30e9, kLength = 1.0, kWidth = 0.1, kSpeed = 1.0;
const double kWave = std::sqrt(kE / kRho);
const double kTransit = kLength / kWave;                 // T
const double kImpedance = kRho * kWave * kWidth;          // Z = rho c A
const double kMass = kRho * kWidth * kLength;             // the column's mass
const double kEnergy = 0.5 * kMass * kSpeed * kSpeed;     // 120 J

std::string real(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

// ---- The wave solution.  x runs down the column from its top, velocities
// downwards and forces in compression are positive; f(t) is the wave that
// runs down from the top, and the held base sends it back unchanged, so
// that at the top N = f(t) + f(t - 2T) and Z v = f(t) - f(t - 2T).  In
// contact the top moves with the impactor, M dV/dt = -N: f = Z V + f(t - 2T)
// and M dV/dt = -(Z V + 2 f(t - 2T)), which over a sub-step of constant
// f(t - 2T) relaxes V towards -2 f(t - 2T) / Z with the time constant M / Z.
// Free, N = 0: f = -f(t - 2T), the top moving at 2 f / Z and the impactor
// at its speed.  The contact ends when N would pull and starts again when
// the top catches up with the impactor.

struct Contact {
    double start = 0.0, end = 0.0;
    double speed = 0.0; // the impactor's upward speed when it ends
};

struct WaveSolution {
    std::vector<Contact> contacts;
    double h = 0.0;             // the sub-step
    std::vector<double> force;  // N over each sub-step
    // The mean of N over [t0, t1].
    double mean_force(double t0, double t1) const {
        double sum = 0.0;
        for (std::size_t k = 0; k < force.size(); ++k) {
            const double a = std::max(t0, h * double(k)), b = std::min(t1, h * double(k + 1));
            if (b > a) sum += force[k] * (b - a);
        }
        return sum / (t1 - t0);
    }
};

WaveSolution wave_solution(double t_end) {
    WaveSolution w;
    const int per_round_trip = 100000;
    w.h = 2.0 * kTransit / per_round_trip;
    const double relax = std::exp(-w.h * kImpedance / kMass);
    std::vector<double> f;
    double v = kSpeed, impactor = 0.0, top = 0.0;
    bool touching = true;
    Contact c;
    for (int k = 0; w.h * k < t_end; ++k) {
        const double back = k >= per_round_trip ? f[std::size_t(k - per_round_trip)] : 0.0;
        const double t = w.h * (k + 1);
        if (touching) {
            const double limit = -2.0 * back / kImpedance;
            const double next = limit + (v - limit) * relax;
            f.push_back(kImpedance * 0.5 * (v + next) + back);
            w.force.push_back(kImpedance * 0.5 * (v + next) + 2.0 * back);
            impactor += w.h * 0.5 * (v + next);
            top = impactor;
            v = next;
            if (kImpedance * v + 2.0 * back < 0.0) {
                touching = false;
                c.end = t;
                c.speed = -v;
                w.contacts.push_back(c);
            }
        } else {
            f.push_back(-back);
            w.force.push_back(0.0);
            top += w.h * (-2.0 * back / kImpedance);
            impactor += w.h * v;
            if (top < impactor) {
                touching = true;
                top = impactor;
                c.start = t;
            }
        }
    }
    if (touching) {
        c.end = t_end;
        c.speed = -v;
        w.contacts.push_back(c);
    }
    return w;
}

// ---- The column of ny MBQ4 (one across), its base held, struck by the
// bar under DT, the histories of every node.

int node(int i, int j) { return 1 + i + 2 * j; }

std::string impact_data(int ny, double dt, double t_end) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n" << 2 * (ny + 1) << " 2\n";
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= 1; ++i) d << real(kWidth * i) << ' ' << real(kLength * j / ny) << '\n';
    d << "ELEM\n1 0\n" << ny << " 1\n";
    for (int e = 0; e <= ny; ++e) d << 1 + 4 * e << (e % 10 == 9 || e == ny ? "\n" : " ");
    for (int j = 0; j < ny; ++j) d << node(0, j) << ' ' << node(1, j) << ' ' << node(1, j + 1) << ' ' << node(0, j + 1) << '\n';
    for (int e = 0; e < ny; ++e) d << "MBQ4\n";
    for (int e = 0; e < ny; ++e) d << "1 ";
    d << "\ncolumn\n106 1 11 0 0 " << real(kRho) << ' ' << real(kE) << " 0. 1e9\n";
    d << "COND\n1\nIMP\n2\n2 1 2\n1\n0. 0.\n2\n2 1 2\n2\n0. 0.\n0\n";
    const int n = int(std::lround(t_end / dt));
    d << "RODO\n1\n" << n << " 20 1e-6\n1\n1\nTIM\n0";
    for (int i = 0; i < n; ++i) d << ' ' << real(dt);
    // The bar: half-width 0.05 over the column's width, its face on the top,
    // moving down at 1 m/s, contact stiffness 1e14.
    d << "\nSRT\n3\n" << real(kWidth / 2) << ' ' << real(kMass) << " 0 " << real(kWidth / 2) << ' '
      << real(kLength + kWidth / 2) << " 0 0 " << real(-kSpeed) << " 1e14\n";
    d << "VVV\n0\nh1\nh2\nh3\nSTOP\n";
    return d.str();
}

// A printed real, also in the form E15.6 takes for exponents of three
// digits ("-0.369092-160").
double printed_real(const std::string &t) {
    const std::size_t sign = t.find_last_of("+-");
    if (t.find_first_of("Ee") != std::string::npos || sign == std::string::npos || sign == 0)
        return std::strtod(t.c_str(), nullptr);
    return std::strtod(t.substr(0, sign).c_str(), nullptr) * std::pow(10.0, std::atof(t.substr(sign).c_str()));
}

// The two values of each node of each step in a history file of all nodes.
std::vector<std::map<int, std::array<double, 2>>> history(const std::string &text) {
    std::vector<std::map<int, std::array<double, 2>>> steps;
    static const std::regex line(R"(temps\s+(\S+): noeud\s+(\d+): [a-z ]+:\s*(\S+)\s+(\S+))");
    std::istringstream in(text);
    std::string l, last_time;
    while (std::getline(in, l)) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        if (m[1].str() != last_time || steps.empty()) steps.emplace_back();
        last_time = m[1].str();
        steps.back()[std::stoi(m[2].str())] = {printed_real(m[3].str()), printed_real(m[4].str())};
    }
    return steps;
}

// Strain and kinetic energy of the column: for each bilinear element its
// 2 x 2 Gauss points (plane strain, nu = 0: E / 2 (exx^2 + eyy^2) + E / 4
// gxy^2) and its consistent mass, int rho N_p N_q.
double column_energy(int ny, const std::map<int, std::array<double, 2>> &u,
                     const std::map<int, std::array<double, 2>> &v) {
    const double h = kLength / ny, g = 1.0 / std::sqrt(3.0);
    double energy = 0.0;
    for (int j = 0; j < ny; ++j) {
        const int p[4] = {node(0, j), node(1, j), node(1, j + 1), node(0, j + 1)};
        const double xi[4] = {-1, 1, 1, -1}, eta[4] = {-1, -1, 1, 1};
        for (double a : {-g, g})
            for (double b : {-g, g}) {
                double exx = 0.0, eyy = 0.0, gxy = 0.0;
                for (int k = 0; k < 4; ++k) {
                    const double dx = xi[k] * (1 + eta[k] * b) / 4 * 2 / kWidth;
                    const double dy = eta[k] * (1 + xi[k] * a) / 4 * 2 / h;
                    exx += dx * u.at(p[k])[0];
                    eyy += dy * u.at(p[k])[1];
                    gxy += dy * u.at(p[k])[0] + dx * u.at(p[k])[1];
                }
                energy += (kE / 2 * (exx * exx + eyy * eyy) + kE / 4 * gxy * gxy) * kWidth * h / 4;
            }
        for (int r = 0; r < 4; ++r)
            for (int s = 0; s < 4; ++s) {
                const double m = kRho * kWidth / 6 * (xi[r] == xi[s] ? 2 : 1) * h / 6 * (eta[r] == eta[s] ? 2 : 1);
                energy += 0.5 * m * (v.at(p[r])[0] * v.at(p[s])[0] + v.at(p[r])[1] * v.at(p[s])[1]);
            }
    }
    return energy;
}

struct Impact {
    int exit_status = -1;
    std::vector<std::array<double, 2>> curve; // time, contact force
    std::vector<Contact> contacts;            // as the curve shows them (end: the last step with a force)
    std::vector<double> energies;             // column and impactor at the end of each step
    std::string screen;
};

Impact strike(int ny, double dt, double t_end) {
    const Study s = run_voran(impact_data(ny, dt, t_end));
    Impact r;
    r.exit_status = s.exit_status;
    r.screen = s.screen;
    if (s.exit_status != 0) return r;
    std::istringstream in(s.read("etude_calc_fct.gnp"));
    double t = 0.0, force = 0.0;
    while (in >> t >> force) r.curve.push_back({t, force});
    // The impactor's speed as each increment starts (that of the end of the
    // increment before).
    std::vector<double> speeds;
    static const std::regex speed(R"(Vitesse  de la BARRE :\s*(\S+))");
    const std::string listing = s.read("etude_calc.list");
    for (auto i = std::sregex_iterator(listing.begin(), listing.end(), speed); i != std::sregex_iterator(); ++i)
        speeds.push_back(std::stod((*i)[1].str()));
    for (std::size_t k = 0; k < r.curve.size(); ++k) {
        const bool on = r.curve[k][1] > 0.0;
        if (on && (k == 0 || r.curve[k - 1][1] <= 0.0)) r.contacts.push_back({r.curve[k][0] - dt, 0.0, 0.0});
        if (on && (k + 1 == r.curve.size() || r.curve[k + 1][1] <= 0.0)) {
            r.contacts.back().end = r.curve[k][0];
            r.contacts.back().speed = k + 2 < speeds.size() ? speeds[k + 2] : speeds.back();
        }
    }
    const auto u = history(s.read("h1")), v = history(s.read("h2"));
    for (std::size_t k = 0; k + 1 < speeds.size() && k < u.size() && k < v.size(); ++k)
        r.energies.push_back(column_energy(ny, u[k], v[k]) + 0.5 * kMass * speeds[k + 1] * speeds[k + 1]);
    keep_on_failure(s);
    return r;
}

// The distance, over the first contact, of the contact force of each step
// from the wave solution's mean force over that step, relative to
// Z v0 times the contact's duration.
double force_error(const Impact &r, const WaveSolution &w, double dt) {
    double sum = 0.0;
    const double end = w.contacts[0].end;
    for (const auto &[t, force] : r.curve)
        if (t - dt < end) sum += std::fabs(force - w.mean_force(t - dt, t)) * dt;
    return sum / (kImpedance * kSpeed * end);
}

TEST(RodoImpactor, WaveSolutionOfMassRatioOne) {
    // The characteristics against the closed form of the first contact.
    const WaveSolution w = wave_solution(1.3e-3);
    ASSERT_EQ(w.contacts.size(), 2u);
    EXPECT_NEAR(w.contacts[0].end, kTransit * (3 + std::exp(-2.0) / 2), 3e-5 * kTransit);
    EXPECT_NEAR(w.contacts[0].speed, 2 * kSpeed * std::exp(-(1 + std::exp(-2.0) / 2)), 1e-5);
    EXPECT_GT(w.contacts[1].start, w.contacts[0].end);
}

// The element height and the step halved together (the Courant number
// c DT / h = 0.71): one contact, then the second one of the wave solution;
// the energy never above its start; the rebound speeds and the times of
// the contacts within a step or so of the wave solution, and the contact
// force nearer to it as the step falls.  (A node struck anew takes the
// impactor's speed in a perfectly inelastic collision with it: the energy
// falls by a few per cent at the first contact, less as the element is
// smaller.)
TEST(RodoImpactor, RigidBarOfTheColumnsMassAgainstTheWaveSolution) {
    const double t_end = 1.3e-3;
    const WaveSolution w = wave_solution(t_end);
    const struct {
        int ny;
        double dt;
    } runs[] = {{20, 1e-5}, {40, 5e-6}, {80, 2.5e-6}};
    double last_error = 1.0, last_loss = 1.0;
    for (const auto &run : runs) {
        SCOPED_TRACE("DT " + real(run.dt));
        const Impact r = strike(run.ny, run.dt, t_end);
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        ASSERT_EQ(r.contacts.size(), w.contacts.size());
        EXPECT_LT(std::fabs(r.contacts[0].end + run.dt / 2 - w.contacts[0].end), 1.5 * run.dt);
        EXPECT_NEAR(r.contacts[0].speed, w.contacts[0].speed, 1e-3 * w.contacts[0].speed);
        EXPECT_LT(std::fabs(r.contacts[1].start - w.contacts[1].start), 2 * run.dt);
        EXPECT_LT(std::fabs(r.contacts[1].end + run.dt / 2 - w.contacts[1].end), 1.5 * run.dt);
        EXPECT_NEAR(r.contacts[1].speed, w.contacts[1].speed, 1e-3 * w.contacts[1].speed);
        ASSERT_GT(r.energies.size(), 100u);
        double most = 0.0, least = kEnergy;
        for (double e : r.energies) {
            most = std::max(most, e);
            least = std::min(least, e);
        }
        EXPECT_LE(most, kEnergy);
        const double loss = 1.0 - least / kEnergy;
        EXPECT_LT(loss, last_loss);
        last_loss = loss;
        const double error = force_error(r, w, run.dt);
        EXPECT_LT(error, last_error);
        last_error = error;
    }
}

// The issue's column of 20 MBQ4 struck under DT 5e-6 and 2.5e-6: no energy
// made, the rebound speed and the end of the contact as under DT 1e-5.
// (Under these steps the consistent mass of so coarse a column sends ahead
// of the returning wave a ripple that pulls the top for a few steps before
// 2T, the column tied to the impactor as much as in contact: the top lets
// go there once and is struck again.)
TEST(RodoImpactor, FinerStepsOnTheCoarseColumn) {
    const double t_end = 1.1e-3;
    const WaveSolution w = wave_solution(t_end);
    for (double dt : {5e-6, 2.5e-6}) {
        SCOPED_TRACE("DT " + real(dt));
        const Impact r = strike(20, dt, t_end);
        ASSERT_EQ(r.exit_status, 0) << r.screen;
        ASSERT_FALSE(r.contacts.empty());
        EXPECT_LE(r.contacts.size(), 2u);
        EXPECT_NEAR(r.contacts.back().end, w.contacts[0].end, 0.025 * w.contacts[0].end);
        EXPECT_NEAR(r.contacts.back().speed, w.contacts[0].speed, 2e-3 * w.contacts[0].speed);
        for (double e : r.energies) ASSERT_LE(e, kEnergy);
    }
}

} // namespace
} // namespace voran::whole
