// A cracked plate of the fracture-module tests for whole increments: the
// plate [-b, b] x [-hh, hh] with a straight crack along y = 0, either
// through the centre (tips at -a and a) or from the left edge (tip at
// -b + a).  Each tip carries the rosette of the fracture module (radius r,
// lips open to g at r) in its ring of MBT6 and its square of MBQ8 of half
// side 3r; away from the rosettes the lips close to a slit of coincident
// nodes.  The squares, the lip strips and the ligaments form a strip of
// half height 3r about the crack; above and below it two grids of MBQ8
// graded towards the strip reach the plate's edges.  For growth runs the
// lips can stay open by g all along the crack, as the remesher builds them,
// and the squares be split into MBT6 of the ring's group, so that the
// transition zone that the remesher rebuilds reaches 3r about each tip.
#pragma once

#include "tests/modules/fracture/fracture_mesh_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

struct StripPlate {
    FractureMesh mesh;
    // Faces (first and second corner in their element's counter-clockwise
    // order, then the middle node) of the top and bottom edges and of both crack lips.
    std::vector<std::array<int32_t, 3>> top, bottom, lips;
    int32_t bottom_left = 0, bottom_right = 0; // the supported corners
    std::vector<int32_t> tips;
};

struct StripPlateSize {
    double b = 10.0, hh = 20.0, a = 4.0, r = 0.8, g = 0.008;
    bool edge = false;
    int32_t ligament_columns = 4, rows = 6;
    bool open_lips = false, triangle_squares = false;
    double square = 3.0; // half side of the squares in rosette radii
    // The right tip's ligament in MBT6 of its transition zone (with the
    // squares in triangles): room for the crack to grow to the plate's edge.
    bool triangle_ligament = false;
    // The triangles of the rings and squares split on the left of each tip
    // as the mirror images of those on its right: a plate symmetric about
    // the crack line.
    bool mirrored = false;
};

namespace strip_detail {

// Stations from x0 to x1 (n intervals), finer towards x0 when graded.
inline std::vector<double> stations(double x0, double x1, int32_t n, bool graded) {
    std::vector<double> s;
    for (int32_t k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        s.push_back(x0 + (x1 - x0) * (graded ? t * t : t));
    }
    return s;
}

} // namespace strip_detail

inline StripPlate strip_plate(const StripPlateSize &z) {
    using strip_detail::stations;
    StripPlate p;
    FractureMesh &m = p.mesh;
    const double r = z.r, g = z.g, h = z.square * r, lip = z.open_lips ? g : 0.0;
    // Tips pointing away from the crack's middle: the right tip along +x,
    // the left one (centre crack only) along -x.
    const double right_x = z.edge ? -z.b + z.a : z.a;
    int32_t group = 0;
    auto tip = [&](double x, double phi) {
        const Rosette ro = add_rosette(m, x, 0.0, phi, r, g, {group + 1, group + 2, group + 3, group + 4});
        const auto ring = add_ring(m, ro, r, lip, group + 5, z.mirrored);
        group += 5;
        p.tips.push_back(ro.ids[10]);
        return add_square(m, ro, ring, r, lip, z.triangle_squares ? group : 0, z.triangle_squares, z.square,
                          z.mirrored);
    };
    std::array<int32_t, 9> left{}, right{};
    if (!z.edge) left = tip(-z.a, 180.0);
    right = tip(right_x, 0.0);
    const int32_t plate = group + 1;
    for (auto &e : m.elements)
        if (e.group == 0) e.group = plate;

    // The strip's bottom, middle (lower and upper lip, or the ligament) and
    // top corner rows, left to right, built piece by piece.
    std::vector<int32_t> bottom, lower, upper, top;
    auto column = [&](double x, bool slit) {
        bottom.push_back(m.node(x, -h));
        lower.push_back(m.node(x, slit ? -lip / 2 : 0.0));
        upper.push_back(slit ? m.node(x, lip / 2) : lower.back());
        top.push_back(m.node(x, h));
    };
    auto quads = [&](std::size_t from, int32_t triangles_group = 0) {
        for (std::size_t k = from; k + 1 < top.size(); ++k) {
            if (triangles_group > 0) {
                m.t6("MBT6", bottom[k], bottom[k + 1], lower[k + 1], triangles_group);
                m.t6("MBT6", bottom[k], lower[k + 1], lower[k], triangles_group);
                m.t6("MBT6", upper[k], upper[k + 1], top[k + 1], triangles_group);
                m.t6("MBT6", upper[k], top[k + 1], top[k], triangles_group);
                continue;
            }
            m.q8("MBQ8", bottom[k], bottom[k + 1], lower[k + 1], lower[k], plate);
            m.q8("MBQ8", upper[k], upper[k + 1], top[k + 1], top[k], plate);
        }
    };
    // A square's column of its left (right) side: its corner, lip or
    // ligament node and corner, as square indices.
    auto square_side = [&](const std::array<int32_t, 9> &s, int32_t lo, int32_t mid_lo, int32_t mid_up, int32_t up) {
        bottom.push_back(s[static_cast<std::size_t>(lo)]);
        lower.push_back(s[static_cast<std::size_t>(mid_lo)]);
        upper.push_back(s[static_cast<std::size_t>(mid_up)]);
        top.push_back(s[static_cast<std::size_t>(up)]);
    };
    std::vector<int32_t> top_row, bottom_row;
    auto flush_rows = [&](bool skip_first) {
        for (std::size_t k = skip_first ? 1 : 0; k < top.size(); ++k) {
            top_row.push_back(top[k]);
            bottom_row.push_back(bottom[k]);
        }
        bottom.clear(), lower.clear(), upper.clear(), top.clear();
    };
    const double right_left_side = right_x - h;
    if (z.edge) {
        // The crack's mouth strip, then the right tip's square.
        column(-z.b, true);
        square_side(right, 1, 0, 8, 7);
        quads(0);
        flush_rows(false);
    } else {
        // The left ligament, to the straight-ahead side of the left tip's
        // square.
        for (double x : stations(-z.b, -z.a - h, z.ligament_columns, false))
            if (x < -z.a - h) column(x, false);
        // Along -x the square's local (h, -h) is global (-a - h, h).
        square_side(left, 5, 4, 4, 3);
        quads(0);
        flush_rows(false);
        // Across the left square: the middles of its top and bottom sides.
        top_row.push_back(left[2]);
        bottom_row.push_back(left[6]);
        // The lips between the squares.
        square_side(left, 7, 8, 0, 1);
        for (double x : stations(-z.a + h, right_left_side, 2, false))
            if (x > -z.a + h && x < right_left_side) column(x, true);
        square_side(right, 1, 0, 8, 7);
        quads(0);
        flush_rows(false);
    }
    // Across the right square, then the right ligament.
    top_row.push_back(right[6]);
    bottom_row.push_back(right[2]);
    square_side(right, 3, 4, 4, 5);
    for (double x : stations(right_x + h, z.b, z.ligament_columns, !z.triangle_ligament))
        if (x > right_x + h) column(x, false);
    quads(0, z.triangle_ligament && z.triangle_squares ? group : 0);
    flush_rows(false);

    // The grids above and below, rows graded towards the strip.
    const std::vector<double> ys = stations(h, z.hh, z.rows, true);
    auto grid = [&](const std::vector<int32_t> &row0, double sign, std::vector<std::array<int32_t, 3>> &faces,
                    int32_t &first, int32_t &last) {
        std::vector<int32_t> below = row0;
        for (std::size_t j = 1; j < ys.size(); ++j) {
            std::vector<int32_t> above;
            for (int32_t n : row0) above.push_back(m.node(m.x(n), sign * ys[j]));
            for (std::size_t k = 0; k + 1 < row0.size(); ++k) {
                if (sign > 0) {
                    m.q8("MBQ8", below[k], below[k + 1], above[k + 1], above[k], plate);
                    if (j + 1 == ys.size()) faces.push_back({above[k + 1], above[k], m.mid(above[k + 1], above[k])});
                } else {
                    m.q8("MBQ8", above[k], above[k + 1], below[k + 1], below[k], plate);
                    if (j + 1 == ys.size()) faces.push_back({above[k], above[k + 1], m.mid(above[k], above[k + 1])});
                }
            }
            below = above;
        }
        first = below.front();
        last = below.back();
    };
    int32_t tl = 0, tr = 0;
    grid(top_row, 1.0, p.top, tl, tr);
    grid(bottom_row, -1.0, p.bottom, p.bottom_left, p.bottom_right);

    // The lip faces: element edges used once whose corners lie on the crack.
    const double x0 = z.edge ? -z.b : -z.a, x1 = right_x;
    std::map<std::pair<int32_t, int32_t>, int32_t> uses;
    auto corners = [](const FractureMesh::Element &e) { return e.type.substr(2, 2) == "Q8" ? 4 : 3; };
    for (const auto &e : m.elements)
        for (int32_t c = 0; c < corners(e); ++c)
            ++uses[std::minmax(e.nodes[static_cast<std::size_t>(c)],
                               e.nodes[static_cast<std::size_t>((c + 1) % corners(e))])];
    auto on_crack = [&](int32_t n) {
        return std::fabs(m.y(n)) <= g && m.x(n) >= x0 - 1e-9 && m.x(n) <= x1 + 1e-9;
    };
    for (const auto &e : m.elements) {
        const int32_t nc = corners(e);
        for (int32_t c = 0; c < nc; ++c) {
            const int32_t u = e.nodes[static_cast<std::size_t>(c)], v = e.nodes[static_cast<std::size_t>((c + 1) % nc)];
            if (uses[std::minmax(u, v)] == 1 && on_crack(u) && on_crack(v) && !(m.x(u) == m.x(v)))
                p.lips.push_back({u, v, e.nodes[static_cast<std::size_t>(nc + c)]});
        }
    }
    return p;
}

// The plate with the numbers of every two coincident nodes exchanged, so
// that the other lip carries the lower numbers.
inline StripPlate with_lips_renumbered(const StripPlate &p) {
    StripPlate q = p;
    const FractureMesh &m = p.mesh;
    std::map<std::pair<long, long>, std::vector<int32_t>> at;
    for (int32_t n = 1; n <= m.nnt(); ++n) at[{std::lround(m.x(n) * 1e9), std::lround(m.y(n) * 1e9)}].push_back(n);
    std::vector<int32_t> to(static_cast<std::size_t>(m.nnt()) + 1);
    for (int32_t n = 1; n <= m.nnt(); ++n) to[static_cast<std::size_t>(n)] = n;
    for (const auto &[key, nodes] : at)
        if (nodes.size() == 2) {
            to[static_cast<std::size_t>(nodes[0])] = nodes[1];
            to[static_cast<std::size_t>(nodes[1])] = nodes[0];
        }
    auto map = [&](int32_t n) { return to[static_cast<std::size_t>(n)]; };
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        q.mesh.xy[2 * static_cast<std::size_t>(map(n) - 1)] = m.x(n);
        q.mesh.xy[2 * static_cast<std::size_t>(map(n) - 1) + 1] = m.y(n);
    }
    for (auto &e : q.mesh.elements)
        for (auto &n : e.nodes) n = map(n);
    for (auto *faces : {&q.top, &q.bottom, &q.lips})
        for (auto &f : *faces)
            for (auto &n : f) n = map(n);
    q.bottom_left = map(p.bottom_left);
    q.bottom_right = map(p.bottom_right);
    for (auto &t : q.tips) t = map(t);
    return q;
}

} // namespace voran::testing
