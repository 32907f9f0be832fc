// Data files of layered pavement models for the tests of module CVCR:
// an oedometric column (lateral displacements held, base fixed, a pressure
// q on top) of MBQ8 in plane strain or MTH20, and two bonded layers on a
// rigid base under a circular load, axisymmetric MBQ8.  Every row of
// elements is a group of model 1 (rho = 0, E of the row, nu = 0.35); the
// pressure enters as consistent nodal forces of SOL.  A row may take
// another group record instead (`model_record`: a granular or visco-elastic
// layer).
#pragma once

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::testing {

// The 20 MTH20 nodes in half steps from the cell's first corner: the corners
// of the bottom face, of the top face, then the bottom, vertical and top
// edges.
constexpr int kMth20[20][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2},
                               {0, 2, 2}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1},
                               {2, 2, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 2}, {1, 2, 2}, {0, 1, 2}};
constexpr int kMbq8[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};

struct PavementModel {
    int ndim = 2;
    std::string text;     // COOR, ELEM, COND and CHAR
    int nnt = 0, nelt = 0;
    int top_centre = 0;   // the first node of the loaded top (on the axis)
    std::vector<int> top; // the nodes of the top face (loaded ones in axisymmetry)
    // Oedometric column: the number of base nodes (numbered first; the
    // equation of an upper node's vertical displacement is its number less
    // this count) and the node on the first corner of every level of rows,
    // from the base.
    int base_count = 0;
    std::vector<int> levels;
};

// A group record "IMOD [INAT = 1 in 2D] P1 P2 ...".
inline std::string model_record(int ndim, int imod, const std::vector<double> &params) {
    std::ostringstream s;
    s.precision(17);
    s << imod;
    if (ndim == 2) s << " 1";
    for (double p : params) s << " " << p;
    return s.str();
}

// A structured mesh of quadratic cells on the grid lines xs (across, along x;
// ys too in 3D) and zs (vertical, from the base), the vertical axis y in 2D
// and z in 3D; nodes keyed by their half-step indices.  coor_elem writes
// the cells row by row from the base, each row its own group (E of the
// row; inat 1 plane strain, 2 axisymmetry, 2D only).
struct QuadraticGrid {
    int ndim;
    std::vector<double> xs, ys, zs;
    std::map<std::array<int, 3>, int> number; // half-step indices -> node
    std::vector<std::array<double, 3>> coords;

    QuadraticGrid(int dim, std::vector<double> x, std::vector<double> y, std::vector<double> z)
        : ndim(dim), xs(std::move(x)), ys(std::move(y)), zs(std::move(z)) {
        const int ni = 2 * int(xs.size() - 1), nj = dim == 3 ? 2 * int(ys.size() - 1) : 0,
                  nk = 2 * int(zs.size() - 1);
        auto at = [](const std::vector<double> &g, int h) {
            return h % 2 == 0 ? g[size_t(h / 2)] : 0.5 * (g[size_t(h / 2)] + g[size_t(h / 2 + 1)]);
        };
        for (int k = 0; k <= nk; ++k)
            for (int j = 0; j <= nj; ++j)
                for (int i = 0; i <= ni; ++i) {
                    const int odd = (i % 2) + (j % 2) + (k % 2);
                    if (odd > 1) continue;
                    number[{i, j, k}] = int(coords.size()) + 1;
                    coords.push_back({at(xs, i), dim == 3 ? at(ys, j) : at(zs, k), dim == 3 ? at(zs, k) : 0.0});
                }
    }
    int cells_across() const { return int(xs.size() - 1) * (ndim == 3 ? int(ys.size() - 1) : 1); }
    int rows() const { return int(zs.size() - 1); }

    // COOR and ELEM, cells numbered row by row from the base; `records`
    // replaces the group record of the rows it names.
    std::string coor_elem(const std::vector<double> &young_of_row, int inat,
                          const std::map<int, std::string> &records = {}) const {
        std::ostringstream s;
        s.precision(17);
        s << "COOR\n0 0\n" << coords.size() << " " << ndim << "\n";
        for (const auto &c : coords) {
            s << c[0] << " " << c[1];
            if (ndim == 3) s << " " << c[2];
            s << "\n";
        }
        const int nelt = cells_across() * rows(), nnel = ndim == 3 ? 20 : 8;
        s << "ELEM\n0 0\n" << nelt << " " << rows() << "\n";
        for (int e = 0; e <= nelt; ++e) s << nnel * e + 1 << "\n";
        const int nx = int(xs.size() - 1), ny = ndim == 3 ? int(ys.size() - 1) : 1;
        for (int r = 0; r < rows(); ++r)
            for (int cy = 0; cy < ny; ++cy)
                for (int cx = 0; cx < nx; ++cx) {
                    if (ndim == 3) {
                        for (const auto &o : kMth20)
                            s << number.at({2 * cx + o[0], 2 * cy + o[1], 2 * r + o[2]}) << " ";
                    } else {
                        for (const auto &o : kMbq8) s << number.at({2 * cx + o[0], 0, 2 * r + o[1]}) << " ";
                    }
                    s << "\n";
                }
        for (int e = 0; e < nelt; ++e) s << (ndim == 3 ? "MTH20\n" : "MBQ8\n");
        for (int e = 0; e < nelt; ++e) s << e / cells_across() + 1 << "\n";
        for (int r = 0; r < rows(); ++r) {
            if (records.count(r)) {
                s << "layer\n" << records.at(r) << "\n";
                continue;
            }
            s << "layer\n1 ";
            if (ndim == 2) s << inat << " ";
            s << "0.0 " << young_of_row[size_t(r)] << " 0.35\n";
        }
        return s.str();
    }
    int top_index() const { return 2 * rows(); }
};

inline std::string node_list(const std::vector<int> &nodes) {
    std::ostringstream l;
    l << nodes.size();
    for (int n : nodes) l << " " << n;
    return l.str();
}

// The oedometric column: width 1 with 4 cells across (4 x 1 in 2D, 2 x 2 in
// 3D, or 4 x 1 with `lines_of_four`), rows of the given heights from the
// base, each its own group of E unless `records` gives its group record.
// cases: the CHAR module (the SOL pressure unless `char_text` is given).
inline PavementModel oedometer_column(int ndim, const std::vector<double> &heights, const std::vector<double> &young,
                                      double q, const std::string &char_text = "",
                                      const std::map<int, std::string> &records = {}, bool lines_of_four = false) {
    std::vector<double> z{0.0};
    for (double h : heights) z.push_back(z.back() + h);
    const std::vector<double> four{0, 0.25, 0.5, 0.75, 1};
    const std::vector<double> across = ndim == 3 && !lines_of_four ? std::vector<double>{0, 0.5, 1} : four;
    const std::vector<double> across_y = ndim == 3 && lines_of_four ? std::vector<double>{0, 1} : across;
    const QuadraticGrid g(ndim, across, across_y, z);
    PavementModel m;
    m.ndim = ndim;
    m.nnt = int(g.coords.size());
    m.nelt = g.cells_across() * g.rows();
    m.text = g.coor_elem(young, 1, records);
    for (int r = 0; r <= g.rows(); ++r) m.levels.push_back(g.number.at({0, 0, 2 * r}));
    std::vector<int> above, base;
    std::map<int, double> force;
    for (const auto &[ijk, n] : g.number) {
        (ijk[2] == 0 ? base : above).push_back(n);
        if (ijk[2] == g.top_index()) m.top.push_back(n);
    }
    m.base_count = int(base.size());
    // Consistent forces of -q on the top faces: 1/6, 4/6, 1/6 of an edge's
    // load in 2D; -1/12 at the corners and 1/3 at the mid-sides of a face's
    // in 3D.
    const int nx = int(across.size() - 1), ny = int(across_y.size() - 1), k = g.top_index();
    for (int cy = 0; cy < (ndim == 3 ? ny : 1); ++cy)
        for (int cx = 0; cx < nx; ++cx) {
            const double hx = across[size_t(cx + 1)] - across[size_t(cx)];
            if (ndim == 2) {
                const double load = -q * hx;
                force[g.number.at({2 * cx, 0, k})] += load / 6;
                force[g.number.at({2 * cx + 1, 0, k})] += 4 * load / 6;
                force[g.number.at({2 * cx + 2, 0, k})] += load / 6;
            } else {
                const double load = -q * hx * (across_y[size_t(cy + 1)] - across_y[size_t(cy)]);
                for (int a = 0; a <= 2; ++a)
                    for (int b = 0; b <= 2; ++b) {
                        if (a == 1 && b == 1) continue;
                        const bool corner = a != 1 && b != 1;
                        force[g.number.at({2 * cx + a, 2 * cy + b, k})] += corner ? -load / 12 : load / 3;
                    }
            }
        }
    m.top_centre = m.top.front();
    const std::string held = ndim == 3 ? "1 1 0" : "1 0", fixed = ndim == 3 ? "1 1 1" : "1 1";
    m.text += "COND\n0\nNUL\n2\n" + node_list(above) + "\n" + held + "\n2\n" + node_list(base) + "\n" + fixed + "\n0\n";
    if (!char_text.empty()) {
        m.text += char_text;
        return m;
    }
    std::ostringstream c;
    c.precision(17);
    c << "CHAR\n1\nSOL\n0\n2\n" << node_list(m.top) << "\n" << ndim << "\n";
    for (int n : m.top) c << force[n] << " ";
    c << "\n0\n";
    m.text += c.str();
    return m;
}

// One line of nx MBQ8 cells of length `cell` along x (height 1, plane
// strain), a single group of record `record`: every u_x prescribed to
// beta x^2 / 2 (the strain beta x along the line), u_y held at the origin
// only, and a load case of no force.
inline PavementModel strained_line(int nx, double cell, const std::string &record, double beta) {
    std::vector<double> xs;
    for (int i = 0; i <= nx; ++i) xs.push_back(cell * i);
    const QuadraticGrid g(2, xs, {}, {0.0, 1.0});
    PavementModel m;
    m.nnt = int(g.coords.size());
    m.nelt = nx;
    m.text = g.coor_elem({1.0}, 1, {{0, record}});
    std::vector<int> all;
    std::ostringstream values;
    values.precision(17);
    for (int n = 1; n <= m.nnt; ++n) {
        all.push_back(n);
        const double x = g.coords[size_t(n - 1)][0];
        values << beta * x * x / 2 << " ";
    }
    const std::string origin = std::to_string(g.number.at({0, 0, 0}));
    m.text += "COND\n0\nIMP\n2\n" + node_list(all) + "\n1\n" + values.str() + "\n0\nNUL\n2\n1 " + origin +
              "\n0 1\n0\n";
    m.text += "CHAR\n1\nSOL\n0\n2\n1 " + origin + "\n2\n0.\n0\n";
    return m;
}

// Two bonded layers on a rigid base, axisymmetric MBQ8: a circular load of
// radius a and pressure q; layer 1 of thickness h1 and E1 over layer 2 of E2
// down to the depth `depth`; nu = 0.35; rollers at r = radius, the axis held
// radially.  Four cells across the load, then cells growing to the edge.
inline PavementModel two_layers_under_a_wheel(double a, double q, double h1, double e1, double depth, double e2,
                                              double radius) {
    std::vector<double> r;
    for (int i = 0; i <= 4; ++i) r.push_back(a * i / 4);
    for (double x : {0.2, 0.27, 0.36, 0.48, 0.64, 0.85, 1.1}) r.push_back(x * radius / 1.5);
    r.push_back(radius);
    // Rows from the base: layer 2 in cells shrinking towards the interface,
    // then layer 1 in 4 cells.
    std::vector<double> z{0.0};
    const std::vector<double> lower{0.15, 0.13, 0.11, 0.09, 0.07, 0.05};
    const double scale = (depth - h1) / 0.6;
    for (double h : lower) z.push_back(z.back() + h * scale);
    for (int i = 1; i <= 4; ++i) z.push_back(depth - h1 + h1 * i / 4);
    z.back() = depth;
    const QuadraticGrid g(2, r, {}, z);
    std::vector<double> young;
    for (int row = 0; row < g.rows(); ++row) young.push_back(row < int(lower.size()) ? e2 : e1);
    PavementModel m;
    m.nnt = int(g.coords.size());
    m.nelt = g.cells_across() * g.rows();
    m.text = g.coor_elem(young, 2);
    std::vector<int> axis, edge, base;
    for (const auto &[ijk, n] : g.number) {
        if (ijk[2] == 0) base.push_back(n);
        else if (ijk[0] == 0 || ijk[0] == 2 * int(r.size() - 1)) (ijk[0] == 0 ? axis : edge).push_back(n);
    }
    for (int n : edge) axis.push_back(n);
    m.text += "COND\n0\nNUL\n2\n" + node_list(axis) + "\n1 0\n2\n" + node_list(base) + "\n1 1\n0\n";
    // Forces of the pressure over 0 <= r <= a: the integral of N q 2 pi r
    // over each loaded edge (two Gauss points are exact).
    std::map<int, double> force;
    const int k = g.top_index();
    const double pi = 3.14159265358979323846, gp = 0.57735026918962576;
    for (int c = 0; c < 4; ++c) {
        const double r1 = r[size_t(c)], r2 = r[size_t(c + 1)];
        for (double xi : {-gp, gp}) {
            const double rr = 0.5 * (r1 + r2) + 0.5 * (r2 - r1) * xi, w = 0.5 * (r2 - r1) * 2 * pi * rr * q;
            const double n[3] = {0.5 * xi * (xi - 1), 1 - xi * xi, 0.5 * xi * (xi + 1)};
            for (int a3 = 0; a3 < 3; ++a3) force[g.number.at({2 * c + a3, 0, k})] -= n[a3] * w;
        }
    }
    std::vector<int> loaded;
    for (const auto &[n, f] : force) loaded.push_back(n);
    m.top = loaded;
    m.top_centre = g.number.at({0, 0, k});
    std::ostringstream ch;
    ch.precision(17);
    ch << "CHAR\n1\nSOL\n0\n2\n" << node_list(loaded) << "\n2\n";
    for (int n : loaded) ch << force[n] << " ";
    ch << "\n0\n";
    m.text += ch.str();
    return m;
}

} // namespace voran::testing
