// Meshes of the solid element shapes for the whole runs: a structured grid
// of corner nodes over a box (interior nodes moved in no regular pattern
// when asked), filled with plane elements (Q4, Q8, Q9, T3, T6, T10, T15
// after the family's prefix: MBQ4, AXT15, ...) or solid ones (MTH8, MTH16, MTH20, MTP6, MTP12, MTP15, MTT4, MTT10)
// in each shape's node order, and the faces of its elements on a plane.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

using Vec3 = std::array<double, 3>;

struct Element {
    std::string type;
    std::vector<int> nodes;
    int group = 1;
};

struct Mesh {
    int ndim = 2;
    std::vector<Vec3> x; // node n at x[n - 1]
    std::vector<Element> elements;
    std::map<std::pair<int, int>, int> mids;

    int add(const Vec3 &p) {
        x.push_back(p);
        return static_cast<int>(x.size());
    }
    const Vec3 &at(int n) const { return x[static_cast<size_t>(n - 1)]; }
    // The node in the middle of the straight edge a-b, shared by the
    // elements on both sides.
    int mid(int a, int b) {
        const auto key = std::minmax(a, b);
        auto it = mids.find(key);
        if (it != mids.end()) return it->second;
        const Vec3 &p = at(a), &q = at(b);
        const int n = add({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
        mids.emplace(key, n);
        return n;
    }
    // The node a third (quarter) of the way from a to b, shared: the same
    // node for the elements on both sides of the edge.
    int third(int a, int b) { return on_edge(a, b, 3, thirds); }
    int quarter(int a, int b) { return on_edge(a, b, 4, quarters); }
    std::map<std::pair<int, int>, int> thirds, quarters;
    int on_edge(int a, int b, int n, std::map<std::pair<int, int>, int> &made) {
        auto it = made.find({a, b});
        if (it != made.end()) return it->second;
        const Vec3 &p = at(a), &q = at(b);
        const int m = add({((n - 1) * p[0] + q[0]) / n, ((n - 1) * p[1] + q[1]) / n, ((n - 1) * p[2] + q[2]) / n});
        made.emplace(std::pair{a, b}, m);
        return m;
    }
    // A node inside the triangle a, b, c at barycentric weights (wa, wb, wc).
    int inside(int a, int b, int c, double wa, double wb, double wc) {
        Vec3 p{};
        for (int k = 0; k < 3; ++k) p[k] = wa * at(a)[k] + wb * at(b)[k] + wc * at(c)[k];
        return add(p);
    }
    int nnt() const { return static_cast<int>(x.size()); }
};

inline Vec3 sub(const Vec3 &a, const Vec3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double det3(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}
inline double cross2(const Vec3 &a, const Vec3 &b) { return a[0] * b[1] - a[1] * b[0]; }

// A deterministic offset in [-0.5, 0.5] for grid point (i, j, k) and
// direction d, so that interior nodes move in no regular pattern.
inline double wobble(int i, int j, int k, int d) {
    const int h = (i * 37 + j * 17 + k * 11 + d * 23 + i * j * 5 + j * k * 3) % 11;
    return h / 10.0 - 0.5;
}

// Structured grid of corner nodes over a box, interior nodes moved by up to
// half of `distort` times the cell size along the first `moved_axes` axes.
struct Grid {
    int nx, ny, nz;
    std::vector<int> id;
    int operator()(int i, int j, int k = 0) const { return id[static_cast<size_t>((k * (ny + 1) + j) * (nx + 1) + i)]; }
};

inline Grid make_grid(Mesh &m, Vec3 lo, Vec3 hi, int nx, int ny, int nz, double distort, int moved_axes = 3) {
    Grid g{nx, ny, nz, {}};
    const Vec3 h{(hi[0] - lo[0]) / nx, (hi[1] - lo[1]) / ny, nz > 0 ? (hi[2] - lo[2]) / nz : 0.0};
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                Vec3 p{lo[0] + i * h[0], lo[1] + j * h[1], lo[2] + k * h[2]};
                const bool inside = i > 0 && i < nx && j > 0 && j < ny && (nz == 0 || (k > 0 && k < nz));
                if (inside)
                    for (int d = 0; d < std::min(moved_axes, nz > 0 ? 3 : 2); ++d)
                        p[d] += distort * h[d] * wobble(i, j, k, d);
                g.id.push_back(m.add(p));
            }
    return g;
}

// Plane elements of one shape on the cells of a 2D grid (corners counter-
// clockwise; triangles from alternating diagonals).
inline void fill_2d(Mesh &m, const Grid &g, const std::string &type) {
    const std::string shape = type.substr(2);
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            const int a = g(i, j), b = g(i + 1, j), c = g(i + 1, j + 1), d = g(i, j + 1);
            if (shape == "Q4")
                m.elements.push_back({type, {a, b, c, d}});
            else if (shape == "Q8" || shape == "Q9") {
                Element e{type, {a, b, c, d, m.mid(a, b), m.mid(b, c), m.mid(c, d), m.mid(d, a)}};
                if (shape == "Q9") {
                    Vec3 centre{};
                    for (int n : {a, b, c, d})
                        for (int k = 0; k < 3; ++k) centre[k] += m.at(n)[k] / 4;
                    e.nodes.push_back(m.add(centre));
                }
                m.elements.push_back(e);
            } else {
                std::vector<std::array<int, 3>> tri;
                if ((i + j) % 2 == 0)
                    tri = {{a, b, c}, {a, c, d}};
                else
                    tri = {{a, b, d}, {b, c, d}};
                for (auto t : tri) {
                    if (shape == "T3")
                        m.elements.push_back({type, {t[0], t[1], t[2]}});
                    else if (shape == "T6")
                        m.elements.push_back(
                            {type, {t[0], t[1], t[2], m.mid(t[0], t[1]), m.mid(t[1], t[2]), m.mid(t[2], t[0])}});
                    else if (shape == "T15")
                        // Mid-sides, then the quarter points next to the
                        // first and the second corner of each side, then the
                        // three inner points.
                        m.elements.push_back(
                            {type,
                             {t[0], t[1], t[2], m.mid(t[0], t[1]), m.mid(t[1], t[2]), m.mid(t[2], t[0]),
                              m.quarter(t[0], t[1]), m.quarter(t[1], t[0]), m.quarter(t[1], t[2]),
                              m.quarter(t[2], t[1]), m.quarter(t[2], t[0]), m.quarter(t[0], t[2]),
                              m.inside(t[0], t[1], t[2], 0.25, 0.5, 0.25), m.inside(t[0], t[1], t[2], 0.25, 0.25, 0.5),
                              m.inside(t[0], t[1], t[2], 0.5, 0.25, 0.25)}});
                    else {
                        // Third points next to the first corner of each edge,
                        // then next to its second corner, then the centroid.
                        Vec3 centre{};
                        for (int n : t)
                            for (int k = 0; k < 3; ++k) centre[k] += m.at(n)[k] / 3;
                        m.elements.push_back(
                            {type,
                             {t[0], t[1], t[2], m.third(t[0], t[1]), m.third(t[1], t[2]), m.third(t[2], t[0]),
                              m.third(t[1], t[0]), m.third(t[2], t[1]), m.third(t[0], t[2]), m.add(centre)}});
                    }
                }
            }
        }
}

// Solid elements of one shape on the cells of a 3D grid: hexahedra, two
// prisms per cell, or the six tetrahedra around the cell diagonal from its
// first to its seventh corner (a conforming split of the whole grid).
inline void fill_3d(Mesh &m, const Grid &g, const std::string &type) {
    for (int k = 0; k < g.nz; ++k)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                const std::array<int, 8> c{
                    g(i, j, k),     g(i + 1, j, k),     g(i + 1, j + 1, k),     g(i, j + 1, k),
                    g(i, j, k + 1), g(i + 1, j, k + 1), g(i + 1, j + 1, k + 1), g(i, j + 1, k + 1)};
                if (type == "MTH8") {
                    m.elements.push_back({type, std::vector<int>(c.begin(), c.end())});
                } else if (type == "MTH20") {
                    std::vector<int> n(c.begin(), c.end());
                    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                              {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
                    for (auto &e : edges) n.push_back(m.mid(c[e[0]], c[e[1]]));
                    m.elements.push_back({type, n});
                } else if (type == "MTH16") {
                    std::vector<int> n(c.begin(), c.end());
                    const int edges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
                    for (auto &e : edges) n.push_back(m.mid(c[e[0]], c[e[1]]));
                    m.elements.push_back({type, n});
                } else if (type.substr(2, 1) == "P") {
                    // Prisms: the bottom triangle, the top one, then for P12
                    // the mid-points of the bottom and top edges, for P15 the
                    // bottom ones, the vertical edges and the top ones.  The
                    // third node of each triangle is its right-angle corner
                    // in the undistorted grid.
                    for (auto t : {std::array<int, 3>{2, 0, 1}, std::array<int, 3>{0, 2, 3}}) {
                        const int b0 = c[t[0]], b1 = c[t[1]], b2 = c[t[2]];
                        const int u0 = c[t[0] + 4], u1 = c[t[1] + 4], u2 = c[t[2] + 4];
                        std::vector<int> n{b0, b1, b2, u0, u1, u2};
                        if (type != "MTP6") {
                            for (int k : {m.mid(b0, b1), m.mid(b1, b2), m.mid(b2, b0)}) n.push_back(k);
                            if (type == "MTP15")
                                for (int k : {m.mid(b0, u0), m.mid(b1, u1), m.mid(b2, u2)}) n.push_back(k);
                            for (int k : {m.mid(u0, u1), m.mid(u1, u2), m.mid(u2, u0)}) n.push_back(k);
                        }
                        m.elements.push_back({type, n});
                    }
                } else {
                    // Corner index of the cell point with offsets (x, y, z).
                    auto corner = [&](int bx, int by, int bz) {
                        static const int table[2][2][2] = {{{0, 4}, {3, 7}}, {{1, 5}, {2, 6}}};
                        return c[table[bx][by][bz]];
                    };
                    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
                    for (auto &p : perms) {
                        int o[3] = {0, 0, 0};
                        std::array<int, 4> t{};
                        t[0] = corner(0, 0, 0);
                        o[p[0]] = 1;
                        t[1] = corner(o[0], o[1], o[2]);
                        o[p[1]] = 1;
                        t[2] = corner(o[0], o[1], o[2]);
                        t[3] = corner(1, 1, 1);
                        if (det3(sub(m.at(t[1]), m.at(t[0])), sub(m.at(t[2]), m.at(t[0])),
                                 sub(m.at(t[3]), m.at(t[0]))) < 0)
                            std::swap(t[1], t[2]);
                        if (type == "MTT4")
                            m.elements.push_back({type, {t[0], t[1], t[2], t[3]}});
                        else
                            m.elements.push_back(
                                {type,
                                 {t[0], t[1], t[2], t[3], m.mid(t[0], t[1]), m.mid(t[1], t[2]), m.mid(t[0], t[2]),
                                  m.mid(t[0], t[3]), m.mid(t[1], t[3]), m.mid(t[2], t[3])}});
                    }
                }
            }
}

// Faces (edges in 2D) of the elements that lie in the plane x_d = v: their
// corners in cyclic order, then their mid-side nodes in the same order.
inline std::vector<std::vector<int>> faces_on(const Mesh &m, int d, double v) {
    static const std::map<char, std::vector<std::vector<int>>> corners2 = {{'Q', {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
                                                                           {'T', {{0, 1}, {1, 2}, {2, 0}}}};
    static const std::map<char, std::vector<std::vector<int>>> corners3 = {
        {'H', {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}},
        {'T', {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}}},
        {'P', {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}}};
    std::vector<std::vector<int>> out;
    for (const auto &e : m.elements) {
        const auto &table = (m.ndim == 2 ? corners2 : corners3).at(e.type[2]);
        const bool quadratic = e.nodes.size() > (m.ndim == 2 ? (e.type[2] == 'Q' ? 4u : 3u) : 8u) ||
                               (e.type[2] == 'T' && m.ndim == 3 && e.nodes.size() == 10);
        for (const auto &f : table) {
            std::vector<int> nodes;
            bool in = true;
            for (int k : f) {
                nodes.push_back(e.nodes[static_cast<size_t>(k)]);
                in = in && std::fabs(m.at(nodes.back())[d] - v) < 1e-12;
            }
            if (!in) continue;
            if (quadratic) {
                const size_t nc = nodes.size();
                if (nc == 2)
                    nodes.push_back(m.mids.at(std::minmax(nodes[0], nodes[1])));
                else
                    for (size_t k = 0; k < nc; ++k)
                        nodes.push_back(m.mids.at(std::minmax(nodes[k], nodes[(k + 1) % nc])));
            }
            out.push_back(nodes);
        }
    }
    return out;
}

} // namespace voran::whole
