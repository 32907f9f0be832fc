// Meshes of the fracture-module tests, free of the program's arrays (the
// whole-run tests write them as data files): a small builder of 2D
// quadratic elements (mid-side nodes shared through their corner pairs),
// the crack-tip rosette of the fracture module (eight quarter-point RBT6
// fanned around the tip inside two rings of eight MBQ8), and a 100 x 300 plate with a central crack 2a = 20 whose two tips are
// meshed with rosettes, each inside a ring of MBT6 of a group of its own.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

struct FractureMesh {
    struct Element {
        std::string type;
        std::vector<int32_t> nodes;
        int32_t group = 1;
    };
    std::vector<double> xy; // x, y per node
    std::vector<Element> elements;
    std::map<std::pair<int32_t, int32_t>, int32_t> mids;

    int32_t nnt() const { return static_cast<int32_t>(xy.size() / 2); }
    double x(int32_t n) const { return xy[2 * static_cast<std::size_t>(n - 1)]; }
    double y(int32_t n) const { return xy[2 * static_cast<std::size_t>(n - 1) + 1]; }
    int32_t node(double px, double py) {
        xy.push_back(px);
        xy.push_back(py);
        return nnt();
    }
    // The mid-side node of the side a-b: the one met before, or a new node
    // at the midpoint.
    int32_t mid(int32_t a, int32_t b) {
        const auto key = std::minmax(a, b);
        const auto it = mids.find(key);
        if (it != mids.end()) return it->second;
        const int32_t m = node(0.5 * (x(a) + x(b)), 0.5 * (y(a) + y(b)));
        mids.emplace(key, m);
        return m;
    }
    // An element given whole; the mid-side nodes of its sides are noted.
    void add(const std::string &type, const std::vector<int32_t> &nodes, int32_t group) {
        const int32_t nc = type.substr(2, 2) == "Q8" ? 4 : type.substr(2, 2) == "T6" ? 3 : 0;
        for (int32_t c = 0; c < nc && static_cast<int32_t>(nodes.size()) == 2 * nc; ++c)
            mids.emplace(std::minmax(nodes[static_cast<std::size_t>(c)], nodes[static_cast<std::size_t>((c + 1) % nc)]),
                         nodes[static_cast<std::size_t>(nc + c)]);
        elements.push_back({type, nodes, group});
    }
    void t6(const std::string &type, int32_t a, int32_t b, int32_t c, int32_t group) {
        add(type, {a, b, c, mid(a, b), mid(b, c), mid(c, a)}, group);
    }
    void q8(const std::string &type, int32_t a, int32_t b, int32_t c, int32_t d, int32_t group) {
        add(type, {a, b, c, d, mid(a, b), mid(b, c), mid(c, d), mid(d, a)}, group);
    }
    int32_t groups() const {
        int32_t g = 0;
        for (const Element &e : elements) g = std::max(g, e.group);
        return g;
    }
};

// The rosette of a tip at (tx, ty) pointing at theta degrees, of radius r
// and opening g at its outer radius, numbered as the fracture module numbers
// it: nodes 1 to 79 of the rosette are ids[1..79].  Groups: crack-tip
// elements of the right half, of the left half, quadrilaterals of the right
// half, of the left half.
struct Rosette {
    std::array<int32_t, 80> ids{};
    std::array<int32_t, 25> elements{}; // global element of rosette element 1..24
    double c = 1.0, s = 0.0, tx = 0.0, ty = 0.0;
    // Global coordinates of a point of the rosette's frame.
    std::array<double, 2> global(double lx, double ly) const { return {lx * c - ly * s + tx, lx * s + ly * c + ty}; }
};

inline const int32_t kRosetteElements[24][9] = {
    // eight nodes (six for the triangles, then 0 0), group code: 2 right tip, 3 left tip, 4 right quad, 5 left quad
    {11, 20, 21, 12, 46, 55, 47, 38, 4}, {12, 21, 22, 13, 47, 56, 48, 39, 4}, {13, 22, 23, 14, 48, 57, 49, 40, 4},
    {14, 23, 24, 15, 49, 58, 50, 41, 4}, {15, 24, 25, 16, 50, 59, 51, 42, 5}, {16, 25, 26, 17, 51, 60, 52, 43, 5},
    {17, 26, 27, 18, 52, 61, 53, 44, 5}, {18, 27, 28, 19, 53, 62, 54, 45, 5}, {20, 6, 1, 21, 63, 72, 64, 55, 4},
    {21, 1, 7, 22, 64, 73, 65, 56, 4},   {22, 7, 2, 23, 65, 74, 66, 57, 4},   {23, 2, 8, 24, 66, 75, 67, 58, 4},
    {24, 8, 3, 25, 67, 76, 68, 59, 5},   {25, 3, 9, 26, 68, 77, 69, 60, 5},   {26, 9, 4, 27, 69, 78, 70, 61, 5},
    {27, 4, 5, 28, 70, 79, 71, 62, 5},   {10, 11, 12, 29, 38, 30, 0, 0, 2},   {10, 12, 13, 30, 39, 31, 0, 0, 2},
    {10, 13, 14, 31, 40, 32, 0, 0, 2},   {10, 14, 15, 32, 41, 33, 0, 0, 2},   {10, 15, 16, 33, 42, 34, 0, 0, 3},
    {10, 16, 17, 34, 43, 35, 0, 0, 3},   {10, 17, 18, 35, 44, 36, 0, 0, 3},   {10, 18, 19, 36, 45, 37, 0, 0, 3},
};

inline Rosette add_rosette(FractureMesh &m, double tx, double ty, double theta, double r, double g,
                           std::array<int32_t, 4> groups) {
    Rosette ro;
    const double t = theta * 0.017453292519943295;
    ro.c = std::cos(t);
    ro.s = std::sin(t);
    ro.tx = tx;
    ro.ty = ty;
    const double h = 1.4142135623730951 * 0.5, a = r * h, b = 0.3 * r * h, d = 0.6 * r * h;
    const double corner[28][2] = {{-a, -a}, {a, -a},  {a, a},           {-a, a},     {-r, g / 2},   {-r, -g / 2},
                                  {0, -r},  {r, 0},   {0, r},           {0, 0},      {-0.3 * r, -0.15 * g},
                                  {-b, -b}, {0, -0.3 * r}, {b, -b},     {0.3 * r, 0}, {b, b},        {0, 0.3 * r},
                                  {-b, b},  {-0.3 * r, 0.15 * g}, {-0.6 * r, -0.3 * g}, {-d, -d}, {0, -0.6 * r},
                                  {d, -d},  {0.6 * r, 0}, {d, d},       {0, 0.6 * r}, {-d, d},       {-0.6 * r, 0.3 * g}};
    for (int32_t k = 1; k <= 28; ++k) {
        const auto p = ro.global(corner[k - 1][0], corner[k - 1][1]);
        ro.ids[static_cast<std::size_t>(k)] = m.node(p[0], p[1]);
    }
    for (int32_t k = 29; k <= 79; ++k) ro.ids[static_cast<std::size_t>(k)] = m.node(0.0, 0.0);
    auto set = [&](int32_t k, double px, double py) {
        const int32_t n = ro.ids[static_cast<std::size_t>(k)];
        m.xy[2 * static_cast<std::size_t>(n - 1)] = px;
        m.xy[2 * static_cast<std::size_t>(n - 1) + 1] = py;
    };
    auto id = [&](int32_t k) { return ro.ids[static_cast<std::size_t>(k)]; };
    // Mid-side nodes at the middle of straight sides, then the quarter points.
    for (const auto &el : kRosetteElements) {
        const int32_t nc = el[6] == 0 ? 3 : 4;
        for (int32_t c = 0; c < nc; ++c) {
            const int32_t p = id(el[c]), q = id(el[(c + 1) % nc]);
            set(el[nc + c], 0.5 * (m.x(p) + m.x(q)), 0.5 * (m.y(p) + m.y(q)));
        }
    }
    for (int32_t k = 11; k <= 19; ++k)
        set(29 + k - 11, (3 * m.x(id(10)) + m.x(id(k))) / 4, (3 * m.y(id(10)) + m.y(id(k))) / 4);
    for (int32_t e = 0; e < 24; ++e) {
        const auto &el = kRosetteElements[e];
        const bool triangle = el[6] == 0;
        std::vector<int32_t> nodes;
        for (int32_t k = 0; k < (triangle ? 6 : 8); ++k) nodes.push_back(id(el[k]));
        m.add(triangle ? "RBT6" : "MBQ8", nodes, groups[static_cast<std::size_t>(el[8] - 2)]);
        ro.elements[static_cast<std::size_t>(e + 1)] = static_cast<int32_t>(m.elements.size());
    }
    return ro;
}

// The two MBT6 of a quadrilateral sector k of a layer from the inner nodes
// to the outer ones (both lists right lip first): split along inner k -
// outer k + 1, or, mirrored on the left half (k >= 4), along its mirror
// image inner k + 1 - outer k, so that the layer is symmetric about the
// crack line.
inline void add_sector(FractureMesh &m, const std::array<int32_t, 9> &inner, const std::array<int32_t, 9> &outer,
                       std::size_t k, int32_t group, bool mirrored) {
    if (mirrored && k >= 4) {
        m.t6("MBT6", inner[k], outer[k], inner[k + 1], group);
        m.t6("MBT6", inner[k + 1], outer[k], outer[k + 1], group);
        return;
    }
    m.t6("MBT6", inner[k], outer[k], outer[k + 1], group);
    m.t6("MBT6", inner[k], outer[k + 1], inner[k + 1], group);
}

// The ring of sixteen MBT6 around a rosette: from its nine outer nodes to
// nine points at twice its radius (the lip points at (-2r, -+g/2) of its
// frame).  Returns the nine outer ring nodes, right lip first.
inline std::array<int32_t, 9> add_ring(FractureMesh &m, const Rosette &ro, double r, double g, int32_t group,
                                       bool mirrored = false) {
    const int32_t inner_rank[9] = {6, 1, 7, 2, 8, 3, 9, 4, 5};
    std::array<int32_t, 9> inner{}, outer{};
    for (int32_t k = 0; k < 9; ++k) {
        inner[static_cast<std::size_t>(k)] = ro.ids[static_cast<std::size_t>(inner_rank[k])];
        double lx = -2 * r, ly = k == 0 ? -g / 2 : g / 2;
        if (k > 0 && k < 8) {
            const double alpha = (-180.0 + 45.0 * k) * 0.017453292519943295;
            lx = 2 * r * std::cos(alpha);
            ly = 2 * r * std::sin(alpha);
        }
        const auto p = ro.global(lx, ly);
        outer[static_cast<std::size_t>(k)] = m.node(p[0], p[1]);
    }
    for (std::size_t k = 0; k < 8; ++k) add_sector(m, inner, outer, k, group, mirrored);
    return outer;
}

struct CrackedPlate {
    FractureMesh mesh;
    Rosette right, left; // the tips at +a and -a along the crack direction
    std::array<int32_t, 9> right_ring{}, left_ring{}; // outer ring nodes, right lip of their tip first
    std::vector<int32_t> upper_lip, lower_lip;        // lip nodes between the squares, from -4 to 4 along the crack
    static constexpr double kR = 2.0, kG = 0.2, kA = 10.0;
};

// The square of half side 3r (side r) around a tip, reached from the nine
// outer ring nodes along their directions from the tip (its lip points at
// (-3r, -+g/2) of the tip's frame), in a layer of eight MBQ8 of the given
// group, or of sixteen MBT6.
inline std::array<int32_t, 9> add_square(FractureMesh &m, const Rosette &ro, const std::array<int32_t, 9> &ring,
                                         double r, double g, int32_t group, bool triangles = false,
                                         double side = 3.0, bool mirrored = false) {
    const double h = side * r;
    const double local[9][2] = {{-h, -g / 2}, {-h, -h}, {0, -h}, {h, -h}, {h, 0}, {h, h}, {0, h}, {-h, h}, {-h, g / 2}};
    std::array<int32_t, 9> square{};
    for (std::size_t k = 0; k < 9; ++k) {
        const auto p = ro.global(local[k][0], local[k][1]);
        square[k] = m.node(p[0], p[1]);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        if (!triangles) {
            m.q8("MBQ8", ring[k], square[k], square[k + 1], ring[k + 1], group);
            continue;
        }
        add_sector(m, ring, square, k, group, mirrored);
    }
    return square;
}

// The plate [-50, 50] x [-150, 150] with its crack through the centre at phi
// degrees.  Groups: right tip 1 to 4 (crack-tip elements of the right and
// left halves, then the quadrilaterals), its ring 5; left tip 6 to 9, its
// ring 10; the rest of the plate, MBQ8, 11: a square around each ring, the
// strips above and below the crack between the squares (a box of 32 x 12
// about the crack), and four layers from the box to the plate's edges.
inline CrackedPlate cracked_plate(double phi) {
    CrackedPlate p;
    FractureMesh &m = p.mesh;
    const double r = CrackedPlate::kR, g = CrackedPlate::kG, a = CrackedPlate::kA;
    const double t = phi * 0.017453292519943295, c = std::cos(t), s = std::sin(t);
    p.right = add_rosette(m, a * c, a * s, phi, r, g, {1, 2, 3, 4});
    p.right_ring = add_ring(m, p.right, r, g, 5);
    p.left = add_rosette(m, -a * c, -a * s, phi + 180.0, r, g, {6, 7, 8, 9});
    p.left_ring = add_ring(m, p.left, r, g, 10);
    const auto rs = add_square(m, p.right, p.right_ring, r, g, 11);
    const auto ls = add_square(m, p.left, p.left_ring, r, g, 11);

    // The strips between the squares, crack-frame x from -4 to 4.
    auto at = [&](double lx, double ly) { return m.node(lx * c - ly * s, lx * s + ly * c); };
    const double gap = a - 3 * r;
    std::vector<int32_t> up_lip = {ls[0]}, up_top = {ls[1]}, low_lip = {ls[8]}, low_bottom = {ls[7]};
    for (int32_t k = 1; k <= 3; ++k) {
        const double x = -gap + 2 * gap * k / 4;
        up_lip.push_back(at(x, g / 2));
        up_top.push_back(at(x, 3 * r));
        low_lip.push_back(at(x, -g / 2));
        low_bottom.push_back(at(x, -3 * r));
    }
    up_lip.push_back(rs[8]);
    up_top.push_back(rs[7]);
    low_lip.push_back(rs[0]);
    low_bottom.push_back(rs[1]);
    for (std::size_t j = 0; j < 4; ++j) {
        m.q8("MBQ8", up_lip[j], up_lip[j + 1], up_top[j + 1], up_top[j], 11);
        m.q8("MBQ8", low_bottom[j], low_bottom[j + 1], low_lip[j + 1], low_lip[j], 11);
    }
    p.upper_lip = up_lip;
    p.lower_lip = low_lip;

    // The box about the crack, counter-clockwise, and its rays from the
    // centre to the plate's edges (the plate's corners taking the place of
    // the nearest edge points), in four layers growing outwards.
    std::vector<int32_t> box = {rs[1], rs[2], rs[3], rs[4], rs[5], rs[6], rs[7]};
    for (std::size_t j = 3; j >= 1; --j) box.push_back(up_top[j]);
    for (std::size_t k = 1; k <= 7; ++k) box.push_back(ls[k]);
    for (std::size_t j = 1; j <= 3; ++j) box.push_back(low_bottom[j]);
    const std::size_t n = box.size();
    std::vector<std::array<double, 2>> edge(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double b = std::atan2(m.y(box[i]), m.x(box[i]));
        const double reach = std::min(50.0 / std::max(std::fabs(std::cos(b)), 1e-300),
                                      150.0 / std::max(std::fabs(std::sin(b)), 1e-300));
        edge[i] = {reach * std::cos(b), reach * std::sin(b)};
    }
    const double corners[4][2] = {{50, 150}, {-50, 150}, {-50, -150}, {50, -150}};
    for (const auto &k : corners) {
        const double ck = std::atan2(k[1], k[0]);
        std::size_t best = 0;
        double off = 1e300;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = std::fabs(std::remainder(std::atan2(m.y(box[i]), m.x(box[i])) - ck, 2 * M_PI));
            if (d < off) off = d, best = i;
        }
        edge[best] = {k[0], k[1]};
    }
    constexpr int32_t kLayers = 4;
    std::vector<std::vector<int32_t>> layer(n, std::vector<int32_t>(kLayers + 1));
    for (std::size_t i = 0; i < n; ++i) {
        layer[i][0] = box[i];
        const double x0 = m.x(box[i]), y0 = m.y(box[i]);
        for (int32_t l = 1; l <= kLayers; ++l) {
            const double f = double(l * l) / double(kLayers * kLayers);
            layer[i][static_cast<std::size_t>(l)] =
                l == kLayers ? m.node(edge[i][0], edge[i][1]) : m.node(x0 + f * (edge[i][0] - x0), y0 + f * (edge[i][1] - y0));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        for (std::size_t l = 0; l < kLayers; ++l)
            m.q8("MBQ8", layer[i][l], layer[i][l + 1], layer[j][l + 1], layer[j][l], 11);
    }
    return p;
}

inline std::string fracture_real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// COOR and ELEM of a mesh: one plane-strain elastic group record per group.
inline std::string fracture_model_data(const FractureMesh &m) {
    std::string d = "COOR\n1 0\n" + std::to_string(m.nnt()) + " 2\n";
    for (int32_t k = 1; k <= m.nnt(); ++k) d += fracture_real(m.x(k)) + " " + fracture_real(m.y(k)) + "\n";
    d += "ELEM\n1 0\n" + std::to_string(m.elements.size()) + " " + std::to_string(m.groups()) + "\n";
    int32_t next = 1;
    d += "1\n";
    for (const auto &el : m.elements) {
        next += static_cast<int32_t>(el.nodes.size());
        d += std::to_string(next) + "\n";
    }
    for (const auto &el : m.elements) {
        for (int32_t nd : el.nodes) d += std::to_string(nd) + " ";
        d += "\n";
    }
    for (const auto &el : m.elements) d += el.type + "\n";
    for (const auto &el : m.elements) d += std::to_string(el.group) + "\n";
    for (int32_t g = 1; g <= m.groups(); ++g) d += "group " + std::to_string(g) + "\n1 1 0. 2.0E5 0.3\n";
    return d;
}

} // namespace voran::testing
