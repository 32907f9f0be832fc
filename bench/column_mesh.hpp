// What the soil-column generators share (bench/csli_column.cpp,
// mpli_column.cpp, mpnl_column.cpp, mpvf_column.cpp): the node lists of the
// data file, the skyline of a numbering with a fixed count of degrees of
// freedom per node, the column of eight-node quadrilaterals and the
// consolidation model of MPLI and MPNL on it.
#pragma once

#include "study_files.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

// A node list as the data reader takes it: its count, then the numbers.
inline void write_list(std::ostream &out, const std::vector<int64_t> &nodes) {
    out << nodes.size() << '\n';
    ListWriter w(out);
    for (int64_t n : nodes) w.add(n);
}

// The skyline of `per_node` degrees of freedom for each of `nodes` nodes in
// node order; `for_each_cell(visit)` calls visit(cell nodes) once per
// element.
template <class ForEachCell> Profile skyline_profile(int64_t nodes, int64_t per_node, ForEachCell for_each_cell) {
    const int64_t neq = per_node * nodes;
    std::vector<int64_t> lowest(std::size_t(neq) + 1);
    for (int64_t i = 1; i <= neq; ++i) lowest[std::size_t(i)] = i;
    for_each_cell([&](const std::vector<int64_t> &cell) {
        const int64_t first = per_node * (*std::min_element(cell.begin(), cell.end()) - 1) + 1;
        for (int64_t n : cell)
            for (int64_t d = 0; d < per_node; ++d) {
                const std::size_t i = std::size_t(per_node * (n - 1) + 1 + d);
                lowest[i] = std::min(lowest[i], first);
            }
    });
    Profile p;
    p.neq = neq;
    for (int64_t i = 1; i <= neq; ++i) {
        const int64_t height = i - lowest[std::size_t(i)];
        p.terms += height;
        p.hmax = std::max(p.hmax, height);
    }
    p.hmean = neq > 0 ? p.terms / neq + 1 : 0;
    return p;
}

// A column of W x H eight-node quadrilaterals of side `a`, nodes numbered
// row by row across the width.
struct Q8Column {
    int32_t w = 0, h = 0;
    double a = 0.1;
    // Row r = 0 .. 2H: even rows hold 2W + 1 nodes, odd rows W + 1.
    int64_t row_start(int32_t r) const { return int64_t(r / 2) * (3 * w + 2) + (r % 2 == 1 ? 2 * w + 1 : 0); }
    int64_t nodes() const { return row_start(2 * h) + 2 * w + 1; }
    int64_t elements() const { return int64_t(w) * h; }
    int64_t even(int32_t r, int32_t i) const { return row_start(r) + i + 1; } // i = 0 .. 2W
    int64_t odd(int32_t r, int32_t c) const { return row_start(r) + c + 1; }  // c = 0 .. W
    // Cell (c, l): corners counter-clockwise from the bottom left, then the
    // mid-sides.
    std::vector<int64_t> cell(int32_t c, int32_t l) const {
        const int32_t b = 2 * l, m = b + 1, t = b + 2;
        return {even(b, 2 * c), even(b, 2 * c + 2), even(t, 2 * c + 2), even(t, 2 * c),
                even(b, 2 * c + 1), odd(m, c + 1), even(t, 2 * c + 1), odd(m, c)};
    }
    template <class Visit> void for_each_cell(Visit visit) const {
        for (int32_t l = 0; l < h; ++l)
            for (int32_t c = 0; c < w; ++c) visit(cell(c, l));
    }
    Profile profile(int64_t per_node) const {
        return skyline_profile(nodes(), per_node, [&](auto visit) { for_each_cell(visit); });
    }
    std::vector<int64_t> top() const {
        std::vector<int64_t> out;
        for (int32_t i = 0; i <= 2 * w; ++i) out.push_back(even(2 * h, i));
        return out;
    }
    std::vector<int64_t> base() const {
        std::vector<int64_t> out;
        for (int32_t i = 0; i <= 2 * w; ++i) out.push_back(even(0, i));
        return out;
    }

    // COOR and ELEM of one group of `type` elements with material 1, up to
    // the material's name line, which the caller writes.
    void write_mesh(std::ostream &out, const char *type) const {
        out << "COOR\n1 0\n" << nodes() << " 2\n";
        {
            ListWriter wr(out);
            for (int32_t r = 0; r <= 2 * h; ++r) {
                const bool full = r % 2 == 0;
                for (int32_t i = 0; i <= (full ? 2 * w : w); ++i) {
                    wr.add(full ? i * a / 2 : i * a);
                    wr.add(r * a / 2);
                }
            }
        }
        out << "ELEM\n1 0\n" << elements() << " 1\n";
        {
            ListWriter wr(out);
            for (int64_t e = 0; e <= elements(); ++e) wr.add(1 + 8 * e);
        }
        {
            ListWriter wr(out);
            for_each_cell([&](const std::vector<int64_t> &c) {
                for (int64_t n : c) wr.add(n);
            });
        }
        {
            ListWriter wr(out);
            for (int64_t e = 0; e < elements(); ++e) wr.add(type);
        }
        {
            ListWriter wr(out);
            for (int64_t e = 0; e < elements(); ++e) wr.add(1);
        }
    }

    // The nodal forces of a pressure q on the top: a / 6, 4 a / 6 and a / 6
    // of q a on each edge's nodes, pointing down.
    void write_top_forces(std::ostream &out, double q) const {
        ListWriter wr(out);
        for (int32_t i = 0; i <= 2 * w; ++i) {
            const double share = i % 2 == 1 ? 4.0 / 6 : (i == 0 || i == 2 * w ? 1.0 / 6 : 2.0 / 6);
            char value[32];
            std::snprintf(value, sizeof value, "%.17g", -q * a * share);
            wr.add(value);
        }
    }
};

// The OBQ8 column of the MPLI and MPNL benchmarks, E = 10 MPa, nu = 0.25, b = 1, M = 60 MPa, k = 1E-9: one
// condition set (T everywhere, u_x on the sides, u_x and u_y at the base, p
// on the top) and 120 kPa on the top from the first step on.
inline void write_biot_column(std::ostream &out, const Q8Column &col) {
    out << "EXEC\n";
    col.write_mesh(out, "OBQ8");
    out << "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
    std::vector<int64_t> all, sides;
    for (int64_t n = 1; n <= col.nodes(); ++n) all.push_back(n);
    for (int32_t r = 0; r <= 2 * col.h; ++r) {
        const bool full = r % 2 == 0;
        sides.push_back(full ? col.even(r, 0) : col.odd(r, 0));
        sides.push_back(full ? col.even(r, 2 * col.w) : col.odd(r, col.w));
    }
    out << "COND\n0\nNUL\n2\n";
    write_list(out, all);
    out << "0 0 0 1\n2\n";
    write_list(out, sides);
    out << "1 0 0 1\n2\n";
    write_list(out, col.base());
    out << "1 1 0 1\n2\n";
    write_list(out, col.top());
    out << "0 0 1 1\n0\n";
    out << "CHAR\n0\nSOL\n0\n2\n";
    write_list(out, col.top());
    out << "2\n";
    col.write_top_forces(out, 1.2e5);
    out << "0\n";
}
