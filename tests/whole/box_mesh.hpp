// Meshes of the whole runs: a box of nx x ny (x nz) cells with its COOR and
// ELEM records, and the COND records that hold chosen degrees of freedom.
#pragma once

#include "tests/whole/data_text.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

using Point = std::array<double, 3>;

// The number of point p in nodes (1-based), p appended when it is not there.
inline int add_point(std::vector<Point> &nodes, const Point &p) {
    for (size_t k = 0; k < nodes.size(); ++k)
        if (std::fabs(nodes[k][0] - p[0]) + std::fabs(nodes[k][1] - p[1]) + std::fabs(nodes[k][2] - p[2]) < 1e-12)
            return int(k) + 1;
    nodes.push_back(p);
    return int(nodes.size());
}

// A box of nx x ny (x nz) cells: MBQ8 in 2D (corners counter-clockwise,
// then the mid-sides), MTH8 in 3D; the group of each cell by its centre.
struct BoxMesh {
    int ndim;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    std::vector<int> groups;

    int add(const Point &p) { return add_point(nodes, p); }

    BoxMesh(Point size, std::array<int, 3> n, int dim, const std::function<int(const Point &)> &group_of = nullptr)
        : ndim(dim) {
        const double hx = size[0] / n[0], hy = size[1] / n[1], hz = dim == 3 ? size[2] / n[2] : 0.0;
        for (int k = 0; k < (dim == 3 ? n[2] : 1); ++k)
            for (int j = 0; j < n[1]; ++j)
                for (int i = 0; i < n[0]; ++i) {
                    const double x = i * hx, y = j * hy, z = k * hz;
                    std::vector<int> c;
                    if (dim == 2) {
                        c = {add({x, y, 0}), add({x + hx, y, 0}), add({x + hx, y + hy, 0}), add({x, y + hy, 0}),
                             add({x + hx / 2, y, 0}), add({x + hx, y + hy / 2, 0}), add({x + hx / 2, y + hy, 0}),
                             add({x, y + hy / 2, 0})};
                    } else {
                        for (double zz : {z, z + hz})
                            for (auto [a, b] : {std::pair{0.0, 0.0}, {hx, 0.0}, {hx, hy}, {0.0, hy}})
                                c.push_back(add({x + a, y + b, zz}));
                    }
                    cells.push_back(c);
                    groups.push_back(group_of ? group_of({x + hx / 2, y + hy / 2, z + hz / 2}) : 1);
                }
    }
    int nnt() const { return int(nodes.size()); }
    std::string type() const { return ndim == 2 ? "MBQ8" : "MTH8"; }
};

// COOR and ELEM, one material record per group; the cells of the mesh's
// type unless another is given.
inline std::string model_data(const BoxMesh &m, const std::vector<std::string> &materials,
                              const std::string &type = "") {
    std::ostringstream d;
    d << "COOR\n1 0\n" << m.nnt() << ' ' << m.ndim << '\n';
    for (const Point &p : m.nodes) {
        for (int k = 0; k < m.ndim; ++k) d << real(p[static_cast<size_t>(k)]) << ' ';
        d << '\n';
    }
    d << "ELEM\n1 0\n" << m.cells.size() << ' ' << materials.size() << '\n';
    const size_t per = m.cells.front().size();
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + e * per << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << (type.empty() ? m.type() : type) << '\n';
    for (int g : m.groups) d << g << '\n';
    for (size_t g = 0; g < materials.size(); ++g) d << "group " << g + 1 << '\n' << materials[g] << '\n';
    return d.str();
}

// COND: the listed degrees of freedom (node, rank) held at 0.
inline std::string supports(const std::vector<std::pair<int, int>> &held) {
    std::ostringstream d;
    d << "COND\n1\nIMP\n";
    for (const auto &[node, rank] : held) d << "2\n1 " << node << '\n' << rank << "\n0.\n";
    d << "0\n";
    return d.str();
}

} // namespace voran::whole
