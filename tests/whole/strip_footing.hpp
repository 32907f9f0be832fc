// A strip footing of half width 1 on a half model of MBQ8, the plane model
// of the bearing-capacity runs.
#pragma once

#include "quarter_ring.hpp"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

// The half model over the grid lines `xs` (from the symmetry line at 0 to
// the far side) and `ys` (from the surface at 0 down to the base), held
// horizontally on the symmetry line and the far side and fully at the base.
// A rough footing has its nodes held horizontally too; a rigid one
// (`settlement` not 0) has them settled by `settlement`, a flexible one its
// face under load case 1, a unit pressure.
inline PlaneModel strip_footing(const std::vector<double> &xs, const std::vector<double> &ys,
                                const std::string &material, bool rough, double settlement = 0.0) {
    PlaneModel m;
    m.type = "MBQ8";
    m.material = material;
    const double far = xs.back(), base = ys.back();
    std::map<std::pair<long, long>, int> ids;
    const auto node = [&](double x, double y) {
        const std::pair<long, long> key{std::lround(x * 1e6), std::lround(y * 1e6)};
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        m.x.push_back({x, y});
        const int n = static_cast<int>(m.x.size());
        ids.emplace(key, n);
        const bool under_footing = y == 0.0 && x <= 1.0;
        if (x == 0.0 || x == far || y == base || (rough && under_footing)) m.held[n].push_back(1);
        if (y == base) m.held[n].push_back(2);
        if (settlement != 0.0 && under_footing) m.settled[n] = settlement;
        return n;
    };
    std::vector<int> faces;
    for (size_t j = 0; j + 1 < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j + 1], y1 = ys[j];
            m.elements.push_back({node(x0, y0), node(x1, y0), node(x1, y1), node(x0, y1), node((x0 + x1) / 2, y0),
                                  node(x1, (y0 + y1) / 2), node((x0 + x1) / 2, y1), node(x0, (y0 + y1) / 2)});
            // The top from left to right: the pressure pushes down.
            if (settlement == 0.0 && j == 0 && x1 <= 1.0)
                faces.insert(faces.end(), {node(x0, 0), node(x1, 0), node((x0 + x1) / 2, 0)});
        }
    if (settlement == 0.0)
        m.loads = "CHAR\n1\nPUR\n" + std::to_string(faces.size() / 3) + " 3\n" + line_of(faces) + "1.\n";
    return m;
}

// The smooth footing of the limit-analysis and load-ladder runs: a half
// model 10 x 5 of 126 MBQ8 graded towards the footing, its face under load
// case 1.
inline PlaneModel graded_smooth_footing(const std::string &material) {
    return strip_footing({0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6.5, 8, 10},
                         {0, -0.25, -0.5, -0.75, -1, -1.5, -2, -2.75, -3.75, -5}, material, false);
}

} // namespace voran::whole
