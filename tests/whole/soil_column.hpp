// A soil column for the whole runs of the consolidation modules: ten
// layers of CBQ8 (2D, vertical axis y) or CTH20 (3D, vertical axis z), and
// the node lists and condition masks of their data.
#pragma once

#include "box_mesh.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {

// 20-node brick: corners, bottom mid-edges, vertical mid-edges, top
// mid-edges, in the reference cube.
constexpr double kH20[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                                {1, 1, 1},    {-1, 1, 1},  {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1},
                                {-1, -1, 0},  {1, -1, 0},  {1, 1, 0},   {-1, 1, 0}, {0, -1, 1},  {1, 0, 1},
                                {0, 1, 1},    {-1, 0, 1}};
constexpr double kQ8[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// A column of width w (a square section in 3D) cut into 10 layers of height
// h of CBQ8 or CTH20, the vertical axis y in 2D, z in 3D.
struct Column {
    int ndim;
    double layer_height;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    int add(const Point &p) { return add_point(nodes, p); }
    // Ten layers of height h and width w; `linear`: the 2D cells keep their
    // four corners.
    explicit Column(int dim, double h = 0.1, double w = 0.1, bool linear = false) : ndim(dim), layer_height(h) {
        for (int layer = 0; layer < 10; ++layer) {
            const double z0 = layer * h;
            std::vector<int> c;
            if (dim == 2)
                for (int k = 0; k < (linear ? 4 : 8); ++k)
                    c.push_back(add({w * (1 + kQ8[k][0]) / 2, z0 + h * (1 + kQ8[k][1]) / 2, 0}));
            else
                for (const auto &r : kH20)
                    c.push_back(add({w * (1 + r[0]) / 2, w * (1 + r[1]) / 2, z0 + h * (1 + r[2]) / 2}));
            cells.push_back(c);
        }
    }
    double height(int n) const { return nodes[size_t(n - 1)][size_t(ndim - 1)]; }
    std::vector<int> where(const std::function<bool(double)> &at_height) const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (at_height(height(n))) out.push_back(n);
        return out;
    }
    std::vector<int> top() const {
        const double z_top = 10 * layer_height;
        return where([&](double z) { return std::fabs(z - z_top) < 1e-12; });
    }
    std::vector<int> base() const {
        return where([](double z) { return z == 0.0; });
    }
};

inline std::string list(const std::vector<int> &nodes) {
    std::ostringstream s;
    s << nodes.size();
    for (int n : nodes) s << ' ' << n;
    return s.str();
}

inline std::string mask(int ndim, int fixed) {
    std::string m;
    for (int d = 1; d <= ndim + 1; ++d) m += d <= fixed ? "1 " : "0 ";
    return m;
}

// COOR and ELEM of the column: one group of consolidation elements of an
// elastic soil (E 1000, nu 0.3, permeability 0.01, water weight 10).
inline std::string mesh_data(const Column &m) {
    const int ndim = m.ndim;
    std::ostringstream d;
    d.precision(17);
    d << "COOR\n1 0\n" << m.nodes.size() << ' ' << ndim << '\n';
    for (const Point &p : m.nodes) {
        for (int k = 0; k < ndim; ++k) d << p[size_t(k)] << ' ';
        d << '\n';
    }
    const size_t per = m.cells.front().size();
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + per * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << (ndim == 2 ? "CBQ8 " : "CTH20 ");
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
    d << "\nsoil\n";
    if (ndim == 2)
        d << "1 1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 0.\n";
    else
        d << "1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 1.E-2 0. 0. 0.\n";

    return d.str();
}

} // namespace voran::whole
