// The records of the models that the whole runs write: COOR, ELEM
// (element pointers, connectivity, types, groups, one record per group),
// for the diffusion models COND with prescribed potentials, and the LINE
// run that writes the nodal values to the CHO file "u.cho".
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

struct MeshElement {
    std::vector<int> nodes;
    std::string type;
    int group;
};

// Lists of nodes and the potential prescribed on each.
using Prescribed = std::vector<std::pair<std::vector<int>, double>>;

// COOR and ELEM: the nodes, the elements and one record per group.
inline std::string mesh_records(const std::vector<std::array<double, 3>> &nodes, int ndim,
                                const std::vector<MeshElement> &elements,
                                const std::vector<std::string> &group_records) {
    std::ostringstream d;
    d << "COOR\n1 0\n" << nodes.size() << ' ' << ndim << '\n';
    for (const auto &x : nodes) {
        for (int c = 0; c < ndim; ++c) d << real(x[size_t(c)]) << (c + 1 < ndim ? ' ' : '\n');
    }
    d << "ELEM\n1 0\n" << elements.size() << ' ' << group_records.size() << '\n';
    size_t pointer = 1;
    for (size_t e = 0; e <= elements.size(); ++e) {
        d << pointer << (e % 10 == 9 ? '\n' : ' ');
        if (e < elements.size()) pointer += elements[e].nodes.size();
    }
    d << '\n';
    for (const MeshElement &e : elements) {
        for (int n : e.nodes) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < elements.size(); ++e) d << elements[e].type << (e % 8 == 7 ? '\n' : ' ');
    d << '\n';
    for (size_t e = 0; e < elements.size(); ++e) d << elements[e].group << (e % 10 == 9 ? '\n' : ' ');
    d << '\n';
    for (size_t g = 0; g < group_records.size(); ++g) d << "group " << g + 1 << '\n' << group_records[g] << '\n';
    return d.str();
}

// The mesh, then COND with the prescribed potentials.
inline std::string model_records(const std::vector<std::array<double, 3>> &nodes, int ndim,
                                 const std::vector<MeshElement> &elements,
                                 const std::vector<std::string> &group_records, const Prescribed &prescribed) {
    std::ostringstream d;
    d << mesh_records(nodes, ndim, elements, group_records) << "COND\n1\nIMP\n";
    for (const auto &[list, value] : prescribed) {
        d << "2\n" << list.size();
        for (size_t k = 0; k < list.size(); ++k) d << (k % 12 == 0 ? '\n' : ' ') << list[k];
        d << "\n1\n";
        for (size_t k = 0; k < list.size(); ++k) d << real(value) << (k % 6 == 5 ? '\n' : ' ');
        d << '\n';
    }
    d << "0\n";
    return d.str();
}

struct Node {
    double x, y;
};

// A rectangle [x0, x1] x [y0, y1] of nx by ny cells, DBQ4 or DBQ8 (corners
// counter-clockwise, then the mid-sides), the group of each cell row given.
struct RectangleMesh {
    std::vector<Node> nodes;
    std::vector<std::vector<int>> cells;
    std::vector<int> groups;
    std::string type;

    int add(double x, double y) {
        for (size_t k = 0; k < nodes.size(); ++k)
            if (std::fabs(nodes[k].x - x) < 1e-12 && std::fabs(nodes[k].y - y) < 1e-12) return int(k) + 1;
        nodes.push_back({x, y});
        return int(nodes.size());
    }

    RectangleMesh(double x0, double x1, int nx, double y0, double y1, int ny, bool quadratic,
                  const std::function<int(double)> &group_of_y = [](double) { return 1; })
        : type(quadratic ? "DBQ8" : "DBQ4") {
        const double hx = (x1 - x0) / nx, hy = (y1 - y0) / ny;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const double xa = x0 + i * hx, xb = xa + hx, ya = y0 + j * hy, yb = ya + hy;
                std::vector<int> c = {add(xa, ya), add(xb, ya), add(xb, yb), add(xa, yb)};
                if (quadratic)
                    for (int m : {add(xa + hx / 2, ya), add(xb, ya + hy / 2), add(xa + hx / 2, yb), add(xa, ya + hy / 2)})
                        c.push_back(m);
                cells.push_back(c);
                groups.push_back(group_of_y(ya + hy / 2));
            }
    }

    std::vector<int> nodes_where(const std::function<bool(const Node &)> &on) const {
        std::vector<int> out;
        for (size_t k = 0; k < nodes.size(); ++k)
            if (on(nodes[k])) out.push_back(int(k) + 1);
        return out;
    }

    std::vector<std::array<double, 3>> coordinates() const {
        std::vector<std::array<double, 3>> out;
        for (const Node &n : nodes) out.push_back({n.x, n.y, 0.0});
        return out;
    }
    std::vector<MeshElement> elements() const {
        std::vector<MeshElement> out;
        for (size_t e = 0; e < cells.size(); ++e) out.push_back({cells[e], type, groups[e]});
        return out;
    }
};

// The LINE run of the diffusion whole runs: potentials to "u.cho".
inline const std::string kLineWithPotentials = "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n";

} // namespace voran::whole
