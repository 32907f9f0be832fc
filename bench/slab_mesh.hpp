// The slab of the concrete modules' benchmark generators (vova_pour,
// alka_cube): N x N/4 x 5 MTH8 elements on a unit-wide plan, fixed on its
// base.  Nodes are numbered z first, then y, then x; N = 160 gives 99015
// equations.
#pragma once

#include "study_files.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Builds the eight-node cells of a slab once in the constructor, then serves them to two
// independent const consumers. profile() derives the equation numbering and column heights from
// the cells, and write_model() streams the same mesh as text. Both rest on node(), whose numbering
// xyz() inverts, so a change of numbering must reach all four.
class Slab {
  public:
    // The division is integral, so n must be at least 4: below that ny is 0 and h is infinite.
    explicit Slab(int64_t n) : nx(n), ny(n / 4), h(1.0 / double(n / 4)), nnt((nx + 1) * (ny + 1) * (nz + 1)) {
        cells.reserve(static_cast<std::size_t>(nx * ny * nz));
        for (int64_t i = 0; i < nx; ++i)
            for (int64_t j = 0; j < ny; ++j)
                for (int64_t k = 0; k < nz; ++k)
                    cells.push_back({node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                     node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                     node(i, j + 1, k + 1)});
    }

    // Members initialise in declaration order, so nz must stay ahead of nnt, which is computed
    // from it.
    const int64_t nx, ny, nz = 5;
    const double h;
    const int64_t nnt;
    std::vector<std::array<int64_t, 8>> cells;

    int64_t node(int64_t i, int64_t j, int64_t k) const { return 1 + k + (nz + 1) * (j + (ny + 1) * i); }
    int64_t element_count() const { return static_cast<int64_t>(cells.size()); }
    // Peels off k, j and i by remainder and quotient. With N = 8 (ny = 2, h = 0.5), node 34 gives
    // m = 33, k = 3, j = 2, i = 1, hence (0.5, 1, 1.5).
    std::array<double, 3> xyz(int64_t n) const {
        const int64_t m = n - 1, k = m % (nz + 1), j = (m / (nz + 1)) % (ny + 1), i = m / ((nz + 1) * (ny + 1));
        return {double(i) * h, double(j) * h, double(k) * h};
    }

    // The skyline of the run's numbering: three equations per node off the
    // base, in node order.
    Profile profile() const {
        Profile p;
        std::vector<int64_t> first(static_cast<std::size_t>(nnt) + 1, 0);
        // Until the tripling below, neq counts free nodes: the first gets equation 1, the second
        // 4. Base nodes keep 0, meaning no equation.
        for (int64_t n = 1; n <= nnt; ++n)
            if ((n - 1) % (nz + 1) != 0) first[static_cast<std::size_t>(n)] = 3 * (++p.neq) - 2;
        p.neq *= 3;
        std::vector<int64_t> lowest(static_cast<std::size_t>(p.neq) + 1);
        for (int64_t q = 1; q <= p.neq; ++q) lowest[static_cast<std::size_t>(q)] = q;
        for (const auto &c : cells) {
            int64_t low = p.neq + 1;
            for (int64_t n : c)
                if (first[static_cast<std::size_t>(n)] > 0) low = std::min(low, first[static_cast<std::size_t>(n)]);
            for (int64_t n : c)
                for (int64_t d = 0; d < 3 && first[static_cast<std::size_t>(n)] > 0; ++d) {
                    const auto q = static_cast<std::size_t>(first[static_cast<std::size_t>(n)] + d);
                    lowest[q] = std::min(lowest[q], low);
                }
        }
        for (int64_t q = 1; q <= p.neq; ++q) {
            // The diagonal is excluded, so an uncoupled equation has height 0. For N = 160 the
            // tallest column is 635.
            const int64_t height = q - lowest[static_cast<std::size_t>(q)];
            p.terms += height;
            p.hmax = std::max(p.hmax, height);
        }
        p.hmean = p.terms / p.neq;
        return p;
    }

    // EXEC, COOR, ELEM with one group (`group_lines`: its name and law
    // lines) and COND with the base fixed.
    void write_model(std::ostream &out, const std::string &group_lines) const {
        out << "EXEC\nCOOR\n1 0\n" << nnt << " 3\n";
        for (int64_t n = 1; n <= nnt; ++n) {
            const auto x = xyz(n);
            out << x[0] << ' ' << x[1] << ' ' << x[2] << '\n';
        }
        const int64_t nelt = element_count();
        out << "ELEM\n1 0\n" << nelt << " 1\n";
        {
            ListWriter w(out);
            // Start positions in the connectivity list, 1, 9, 17 and so on, plus a closing one
            // past the end.
            for (int64_t e = 0; e <= nelt; ++e) w.add(1 + 8 * e);
        }
        for (const auto &c : cells) {
            for (int64_t k : c) out << k << ' ';
            out << '\n';
        }
        {
            ListWriter w(out);
            for (int64_t e = 0; e < nelt; ++e) w.add("MTH8");
        }
        {
            ListWriter w(out);
            for (int64_t e = 0; e < nelt; ++e) w.add(1);
        }
        // Copied verbatim, so it must end with a newline or COND would join its last line.
        out << group_lines;
        out << "COND\n1\nNUL\n2\n";
        {
            // The inner scope makes the writer's destructor flush before the direct output that
            // follows.
            ListWriter w(out);
            w.add((nx + 1) * (ny + 1));
            for (int64_t i = 0; i <= nx; ++i)
                for (int64_t j = 0; j <= ny; ++j) w.add(node(i, j, 0));
        }
        out << "1 1 1\n0\n";
    }
};
