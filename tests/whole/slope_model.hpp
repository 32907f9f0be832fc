// A slope of undrained clay in MBQ8 under its own weight, the plane model
// of the strength-reduction and limit-analysis runs.
#pragma once

#include "quarter_ring.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

// A slope of height H = 10 and angle beta in MBQ8, its toe at the origin
// on a fixed base, its back x = xb on rollers: every row of cells runs
// from the face to the back, the columns at the fractions `sx` of the row,
// the rows at the fractions `sy` of H.  Load case 1 its self weight.
inline PlaneModel slope_model(double beta, double xb, const std::vector<double> &sx, const std::vector<double> &sy,
                       const std::string &material) {
    const double h = 10.0, cot = beta == 90.0 ? 0.0 : 1.0 / std::tan(beta * std::numbers::pi / 180.0);
    PlaneModel m;
    m.type = "MBQ8";
    m.material = material;
    std::map<std::pair<long, long>, int> ids;
    // The node at half-grid place (i, j): even indices on the cell lines.
    const auto at = [](const std::vector<double> &f, int k) {
        return k % 2 == 0 ? f[size_t(k / 2)] : (f[size_t(k / 2)] + f[size_t(k / 2 + 1)]) / 2;
    };
    const auto node = [&](int i, int j) {
        const double y = h * at(sy, j), face = y * cot, x = face + (xb - face) * at(sx, i);
        const std::pair<long, long> key{std::lround(x * 1e6), std::lround(y * 1e6)};
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        m.x.push_back({x, y});
        const int n = static_cast<int>(m.x.size());
        ids.emplace(key, n);
        if (y == 0.0) m.held[n] = {1, 2};
        else if (x == xb) m.held[n] = {1};
        return n;
    };
    for (int j = 0; j + 1 < int(sy.size()); ++j)
        for (int i = 0; i + 1 < int(sx.size()); ++i) {
            const int a = 2 * i, b = 2 * j;
            m.elements.push_back({node(a, b), node(a + 2, b), node(a + 2, b + 2), node(a, b + 2), node(a + 1, b),
                                  node(a + 2, b + 1), node(a + 1, b + 2), node(a, b + 1)});
        }
    m.loads = "CHAR\n1\nPOI\n";
    return m;
}

inline std::vector<double> uniform(int n) {
    std::vector<double> f;
    for (int k = 0; k <= n; ++k) f.push_back(double(k) / n);
    return f;
}

// The columns of the vertical cut's rows, finer towards its face.
inline const std::vector<double> kCutColumns{0, 0.06, 0.12, 0.18, 0.25, 0.32, 0.4, 0.5, 0.62, 0.8, 1.0};

} // namespace voran::whole
