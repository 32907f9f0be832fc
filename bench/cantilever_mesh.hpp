// The cantilever of 20-node bricks that bench/line_cantilever.cpp and
// bench/duvu_cantilever.cpp write: NX x NY x NZ bricks of unit side along
// x, y, z, the nodes numbered section by section along x.
#pragma once

#include "study_files.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

// The node grid on doubled coordinates: a point is a node of the bricks
// when at most one of its doubled coordinates is odd (corners and
// mid-edges; no face or body centres).
struct Beam {
    int32_t nx = 0, ny = 0, nz = 0;
    std::vector<int64_t> number; // doubled-coordinate point -> node, 0: none
    int64_t nodes = 0;

    int64_t point(int32_t a, int32_t b, int32_t c) const {
        return a + int64_t(2 * nx + 1) * (b + int64_t(2 * ny + 1) * c);
    }
    void build() {
        number.assign(size_t(2 * nx + 1) * (2 * ny + 1) * (2 * nz + 1), 0);
        // Section by section along x: the profile stays that of one section.
        for (int32_t a = 0; a <= 2 * nx; ++a)
            for (int32_t c = 0; c <= 2 * nz; ++c)
                for (int32_t b = 0; b <= 2 * ny; ++b)
                    if ((a & 1) + (b & 1) + (c & 1) <= 1) number[size_t(point(a, b, c))] = ++nodes;
    }
    int64_t node(int32_t a, int32_t b, int32_t c) const { return number[size_t(point(a, b, c))]; }
    int64_t elements() const { return int64_t(nx) * ny * nz; }
    // The element's order: corners of the face z- and of the face z+, then
    // the mid-edges of the face z-, of the vertical edges and of the face z+.
    void element_nodes(int32_t i, int32_t j, int32_t k, int64_t out[20]) const {
        static constexpr int32_t ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                               {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                               {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                               {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
        for (int t = 0; t < 20; ++t)
            out[t] = node(2 * i + 1 + ref[t][0], 2 * j + 1 + ref[t][1], 2 * k + 1 + ref[t][2]);
    }
    // Every element's 20 nodes, in element order.
    template <class F> void for_each_element(F &&f) const {
        int64_t nodes20[20];
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t k = 0; k < nz; ++k)
                for (int32_t j = 0; j < ny; ++j) {
                    element_nodes(i, j, k, nodes20);
                    f(nodes20);
                }
    }
    // The nodes of the section of doubled abscissa a.
    std::vector<int64_t> section(int32_t a) const {
        std::vector<int64_t> s;
        for (int32_t c = 0; c <= 2 * nz; ++c)
            for (int32_t b = 0; b <= 2 * ny; ++b)
                if (const int64_t nd = node(a, b, c); nd != 0) s.push_back(nd);
        return s;
    }
    // Nodes of the face x = 0 come first in the numbering.
    int64_t fixed_nodes() const { return int64_t(section(0).size()); }
};

// Skyline profile of the numbering (three equations a node in node order,
// the fixed nodes' ones prescribed).
inline Profile skyline_profile(const Beam &beam) {
    const int64_t fixed = beam.fixed_nodes();
    Profile p;
    p.neq = 3 * (beam.nodes - fixed);
    std::vector<int64_t> lowest_node(size_t(beam.nodes + 1));
    for (int64_t nd = 1; nd <= beam.nodes; ++nd) lowest_node[size_t(nd)] = nd;
    beam.for_each_element([&](const int64_t *nodes) {
        int64_t low = INT64_MAX;
        for (int t = 0; t < 20; ++t)
            if (nodes[t] > fixed) low = std::min(low, nodes[t]);
        for (int t = 0; t < 20; ++t)
            if (nodes[t] > fixed) lowest_node[size_t(nodes[t])] = std::min(lowest_node[size_t(nodes[t])], low);
    });
    double sum = 0.0;
    for (int64_t nd = fixed + 1; nd <= beam.nodes; ++nd)
        for (int64_t d = 0; d < 3; ++d) {
            const int64_t h = 3 * (nd - lowest_node[size_t(nd)]) + d;
            p.terms += h;
            p.hmax = std::max(p.hmax, h);
            sum += double(h);
        }
    p.hmean = p.neq > 0 ? int64_t(sum / double(p.neq)) + 1 : 1;
    return p;
}

// The COOR and ELEM blocks of the beam: every node, then the bricks as
// MTH20 of the one group.
inline void write_mesh(std::ostream &out, const Beam &beam) {
    out << "COOR\n0 0\n" << beam.nodes << " 3\n";
    for (int32_t a = 0; a <= 2 * beam.nx; ++a)
        for (int32_t c = 0; c <= 2 * beam.nz; ++c)
            for (int32_t b = 0; b <= 2 * beam.ny; ++b)
                if (beam.node(a, b, c) != 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%.15g %.15g %.15g\n", a / 2.0, b / 2.0, c / 2.0);
                    out << line;
                }

    out << "ELEM\n0 0\n" << beam.elements() << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= beam.elements(); ++e) w.add(1 + 20 * e);
    }
    {
        ListWriter w(out);
        beam.for_each_element([&](const int64_t *nodes) {
            for (int t = 0; t < 20; ++t) w.add(nodes[t]);
        });
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < beam.elements(); ++e) w.add("MTH20");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < beam.elements(); ++e) w.add(1);
    }
}

// The fixed end x = 0 (its nodes come first), the printed displacement of
// the tip's lower corner, and a unit load downwards shared equally by the
// nodes of the tip face.
inline void write_supports_and_tip_load(std::ostream &out, const Beam &beam) {
    out << "COND\n0\nNUL\n1\n1 " << beam.fixed_nodes() << " 1\n1 1 1\n0\n";
    out << "IMPR\n1 0\n2\n1 " << beam.node(2 * beam.nx, 0, 0) << "\n0\n";
    const std::vector<int64_t> tip = beam.section(2 * beam.nx);
    out << "CHAR\n0\nSOL\n0\n2\n" << tip.size() << '\n';
    {
        ListWriter w(out);
        for (int64_t nd : tip) w.add(nd);
    }
    out << "3\n";
    {
        ListWriter w(out);
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", -1.0 / double(tip.size()));
        for (std::size_t t = 0; t < tip.size(); ++t) w.add(value);
    }
    out << "0\n";
}
