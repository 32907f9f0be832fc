// Data file of a generated column of VBT6 triangles for timing module MPVF
// in a whole run.
//
//   mpvf_column W H [DIR] [STEPS]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a plane-strain column of W
// x H squares of side 0.1, each cut into two six-node triangles (E = 10
// MPa, nu = 0.25, k = 1E-12 m2, mu_w = 1.2E-3 Pa s, porosity 0.3), every
// vertex below the water table, u_x held everywhere, the base fixed, the
// top drained at its hydrostatic pressure (code 2) and loaded by 100 kPa,
// then MPVF with STEPS (default 10) sub-steps of 1 ms, IIMPL 0, no result
// set stored after the initial state.  Nodes are numbered row by row
// across the width.  W = 4, H = 5000 gives about 2.5E4 vertices.
//
// bench/mpvf_column.sh runs it and prints the wall time, the peak memory
// and the time per Newton iteration (assembly and factorisation).
#include "column_mesh.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Column {
    int32_t w = 0, h = 0;
    // Grid rows r = 0 .. 2H of 2W + 1 nodes at half the cell side.
    int64_t node(int32_t i, int32_t r) const { return int64_t(r) * (2 * w + 1) + i + 1; }
    int64_t nodes() const { return node(2 * w, 2 * h); }
    // Triangles (a, b, c) and (a, c, d) of square (c, l), vertices first.
    std::vector<std::vector<int64_t>> cells(int32_t c, int32_t l) const {
        const int32_t i = 2 * c, j = 2 * l;
        return {{node(i, j), node(i + 2, j), node(i + 2, j + 2), node(i + 1, j), node(i + 2, j + 1),
                 node(i + 1, j + 1)},
                {node(i, j), node(i + 2, j + 2), node(i, j + 2), node(i + 1, j + 1), node(i + 1, j + 2),
                 node(i, j + 1)}};
    }
};

void write_data(const Column &col, int32_t steps, const std::string &path) {
    std::ofstream out(path);
    const double a = 0.1, top_y = a * col.h;
    out << "EXEC\nCOOR\n1 0\n" << col.nodes() << " 2\n";
    {
        ListWriter w(out);
        for (int32_t r = 0; r <= 2 * col.h; ++r)
            for (int32_t i = 0; i <= 2 * col.w; ++i) {
                w.add(i * a / 2);
                w.add(r * a / 2);
            }
    }
    const int64_t nelt = 2 * int64_t(col.w) * col.h;
    out << "ELEM\n1 0\n" << nelt << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= nelt; ++e) w.add(1 + 6 * e);
    }
    {
        ListWriter w(out);
        for (int32_t l = 0; l < col.h; ++l)
            for (int32_t c = 0; c < col.w; ++c)
                for (const auto &cell : col.cells(c, l))
                    for (int64_t n : cell) w.add(n);
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add("VBT6");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add(1);
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "51 1 0. 1.E7 .25 1000. 1.2E-5 1.2E-3 1.8E-5 9.81 .3 1.E-12 0. 1.E-12 1.E5 %.17g\n", top_y + 1.0);
    out << "soil\n" << line;

    std::vector<int64_t> all, base, top, top_vertices;
    for (int64_t n = 1; n <= col.nodes(); ++n) all.push_back(n);
    for (int32_t i = 0; i <= 2 * col.w; ++i) base.push_back(col.node(i, 0));
    for (int32_t i = 0; i <= 2 * col.w; ++i) top.push_back(col.node(i, 2 * col.h));
    for (int32_t i = 0; i <= 2 * col.w; i += 2) top_vertices.push_back(col.node(i, 2 * col.h));
    out << "COND\n0\nNUL\n2\n";
    write_list(out, all);
    out << "1 0 0 0\n2\n";
    write_list(out, base);
    out << "1 1 0 0\n0\n";
    // 100 kPa over the top: a / 6, 4 a / 6 and a / 6 of it on each edge's
    // nodes; code 2 at the hydrostatic pressure 1 m under the table on the
    // top vertices.
    out << "CHAR\n0\nSOL\n0\n2\n";
    write_list(out, top);
    out << "2\n";
    {
        ListWriter w(out);
        for (int32_t i = 0; i <= 2 * col.w; ++i) {
            const double share = i % 2 == 1 ? 4.0 / 6 : (i == 0 || i == 2 * col.w ? 1.0 / 6 : 2.0 / 6);
            char value[32];
            std::snprintf(value, sizeof value, "%.17g", -1e5 * a * share);
            w.add(value);
        }
    }
    out << "2\n";
    write_list(out, top_vertices);
    out << "3\n";
    {
        ListWriter w(out);
        for (std::size_t k = 0; k < top_vertices.size(); ++k) w.add("2.");
    }
    out << "2\n";
    write_list(out, top_vertices);
    out << "4\n";
    {
        ListWriter w(out);
        for (std::size_t k = 0; k < top_vertices.size(); ++k) w.add("109810.");
    }
    out << "0\n";
    out << "MPVF\n1\n20 1.E-3\n0 0 4\n2\n1.E-3 1.E-3 0. " << steps * 1e-3 << "\n";
    out << "SAT\n0.2 1.0\n0. 1. 8.E4\n0.05 0.6 4.E4\n0.2 0.3 2.E4\n0.5 0.1 8.E3\n1. 0. 0.\n";
    out << "VAR\n1.E-5 1.E-5 0.01 1000.\nSRE\n1 0\n0\n";
    out << "STOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: mpvf_column W H [DIR] [STEPS]\n");
        return 2;
    }
    Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const std::string dir = argc >= 4 ? argv[3] : ".";
    const int32_t steps = argc >= 5 ? std::atoi(argv[4]) : 10;
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || steps < 1 || steps > 100000) {
        std::fprintf(stderr, "mpvf_column: W from 1 to 1000, H from 1 to 100000, STEPS from 1 to 100000\n");
        return 2;
    }
    // Four degrees of freedom per node in node order: an upper bound of the
    // run's profile, whose mid-side fluid unknowns carry no equation.
    const Profile p = skyline_profile(col.nodes(), 4, [&](auto visit) {
        for (int32_t l = 0; l < col.h; ++l)
            for (int32_t c = 0; c < col.w; ++c)
                for (const auto &cell : col.cells(c, l)) visit(cell);
    });
    // Both triangles of the non-symmetric matrix in memory.
    const int64_t lva = std::min<int64_t>(2 * p.terms + p.terms / 5 + 1000000, kLvaMax);
    const int64_t nelt = 2 * int64_t(col.w) * col.h;
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    write_data(col, steps, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("W %d  H %d  nodes %lld  vertices %lld  elements %lld  profile %lld  mean height %lld  LVA %lld  "
                "steps %d\n",
                col.w, col.h, (long long)col.nodes(), (long long)(col.w + 1) * (col.h + 1), (long long)nelt,
                (long long)p.terms, (long long)p.hmean, (long long)lva, steps);
    return 0;
}
