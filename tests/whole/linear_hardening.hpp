// Von Mises with linear hardening (model 12) in the whole runs: the law
// of a steel sample (E = 200000, nu = 0.3, K0 = SY/sqrt(3) with
// SY = 20, H = 20000 the slope of stress against plastic strain in
// uniaxial stress) and the tests' own integration of it, written from the
// law's definition: the bilinear curve in uniaxial stress, and plane
// strain under one stress (the other in-plane stress 0) in small exact
// steps; Drucker-Prager with hardening (model 14) on its own curve; the
// nodal tables of a listing.
#pragma once

#include "data_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole::hardening {

inline constexpr double kE = 2.0e5, kNu = 0.3, kSy = 20.0, kH = 2.0e4, kEnd = 2.0 * kSy;

using Mat3 = std::array<std::array<double, 3>, 3>;

// The exact return of Von Mises with linear hardening from a trial stress:
// sqrt(J2) - DLAM/2 = K + H DLAM/(3 S), S = 2G (uniaxial plastic slope H:
// dK = H d(eps_p)/sqrt(3)).
struct VonMisesPoint {
    Mat3 sig{};
    double k = kSy / std::sqrt(3.0);

    static Mat3 elastic(const Mat3 &e) {
        const double g = kE / (2 * (1 + kNu)), l = kE * kNu / ((1 + kNu) * (1 - 2 * kNu));
        const double tr = e[0][0] + e[1][1] + e[2][2];
        Mat3 s{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s[i][j] = 2 * g * e[i][j] + (i == j ? l * tr : 0.0);
        return s;
    }
    // The stress and strength after a strain step de from this state.
    std::pair<Mat3, double> step(const Mat3 &de) const {
        Mat3 t = elastic(de);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] += sig[i][j];
        const double m = (t[0][0] + t[1][1] + t[2][2]) / 3;
        double j2 = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double s = t[i][j] - (i == j ? m : 0.0);
                j2 += s * s / 2;
            }
        const double q = std::sqrt(j2);
        if (q <= k) return {t, k};
        const double two_g = kE / (1 + kNu), dlam = 2 * (q - k) / (1 + 2 * kH / (3 * two_g));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] -= dlam * (t[i][j] - (i == j ? m : 0.0)) / (2 * q);
        return {t, k + kH * dlam / (3 * two_g)};
    }
};

// The plane-strain state under sxx = s, syy = 0, ezz = 0 (tension
// positive), integrated in `steps` equal steps of s up to at.back(), each
// solved for exx and eyy by Newton iterations.
struct PlaneStrainState {
    double exx = 0.0, eyy = 0.0, szz = 0.0;
};

inline std::vector<PlaneStrainState> plane_strain_curve(const std::vector<double> &at, int steps) {
    VonMisesPoint p;
    double exx = 0, eyy = 0;
    std::vector<PlaneStrainState> out;
    size_t next = 0;
    for (int n = 1; n <= steps; ++n) {
        const double s = at.back() * n / steps;
        double x = exx, y = eyy;
        auto residual = [&](double a, double b) {
            Mat3 de{};
            de[0][0] = a - exx;
            de[1][1] = b - eyy;
            const auto r = p.step(de);
            return std::array<double, 2>{r.first[0][0] - s, r.first[1][1]};
        };
        for (int it = 0; it < 40; ++it) {
            const auto r = residual(x, y);
            const double h = 1e-10;
            const auto rx = residual(x + h, y), ry = residual(x, y + h);
            const double a = (rx[0] - r[0]) / h, b = (ry[0] - r[0]) / h, c = (rx[1] - r[1]) / h,
                         d = (ry[1] - r[1]) / h;
            const double det = a * d - b * c;
            x -= (d * r[0] - b * r[1]) / det;
            y -= (a * r[1] - c * r[0]) / det;
            if (std::fabs(r[0]) + std::fabs(r[1]) < 1e-12 * kEnd) break;
        }
        Mat3 de{};
        de[0][0] = x - exx;
        de[1][1] = y - eyy;
        const auto r = p.step(de);
        p.sig = r.first;
        p.k = r.second;
        exx = x;
        eyy = y;
        while (next < at.size() && std::fabs(at[next] - s) < 1e-9 * at.back()) {
            out.push_back({exx, eyy, p.sig[2][2]});
            ++next;
        }
    }
    return out;
}

// Axial and lateral strains of the bilinear curve in uniaxial stress s.
inline std::array<double, 2> bilinear(double s) {
    const double ep = std::max(0.0, s - kSy) / kH;
    return {s / kE + ep, -(kNu * s / kE + ep / 2)};
}

// Drucker-Prager with hardening (model 14: C0 = 10, phi = 30, psi = 10
// degrees, xi = -3) in uniaxial compression p: on its surface 3 alpha sm +
// sqrt(J2) = 3 C/sqrt(9 + 12 tan^2 phi), the cohesion C moved from C0 by
// -sum(DLAM)/(2 (xi + 1)) and the plastic strain sum(DLAM)/S DG, DG = beta
// delta + s/(2 sqrt(J2)).  Axial and lateral strains at p.
inline constexpr double kC0 = 10.0, kPhi = 30.0, kPsi = 10.0, kXi = -3.0, kPressure = 100.0;

inline std::string model14() {
    return "14 0.0 " + real(kE) + " " + real(kNu) + " " + real(kC0) + " " + real(kPhi) + " " + real(kPsi) + " " +
           real(kXi);
}

inline std::array<double, 2> drucker_prager(double p) {
    const double deg = std::acos(-1.0) / 180, tp = std::tan(kPhi * deg), ts = std::tan(kPsi * deg);
    const double alpha = tp / std::sqrt(9 + 12 * tp * tp), beta = ts / std::sqrt(9 + 12 * ts * ts);
    const double ratio = 3 / std::sqrt(9 + 12 * tp * tp), r3 = std::sqrt(3.0), s = kE / (1 + kNu);
    const double cohesion = std::max(kC0, p * (1 / r3 - alpha) / ratio);
    const double dlam = 2 * (kXi + 1) * (kC0 - cohesion);
    return {-p / kE + dlam / s * (beta - 1 / r3), kNu * p / kE + dlam / s * (beta + 1 / (2 * r3))};
}

// Every table of nodal values of the listing (one an increment): node ->
// its values.  The 3D heading has wider columns.
inline std::vector<std::map<int, std::vector<double>>> nodal_tables(const std::string &listing, int per_node) {
    const std::string heading = per_node == 3 ? "NODE          PARAMETERS VALUES" : "NODE       PARAMETERS VALUES";
    std::vector<std::map<int, std::vector<double>>> out;
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::map<int, std::vector<double>> table;
        while (std::getline(in, line) && line.find("-----") == std::string::npos) {
            std::istringstream l(line);
            int node = 0;
            while (l >> node) {
                std::vector<double> v(static_cast<size_t>(per_node));
                for (double &d : v) l >> d;
                table[node] = v;
            }
        }
        out.push_back(table);
    }
    return out;
}

} // namespace voran::whole::hardening
