// Data file of a generated thick cylinder for timing module AXIF in a whole
// run, its results phase above all.
//
//   axif_cylinder W H [DIR] [NORDRE] [NPLAN]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a ring of W x H AXQ8 cells
// of side 0.1 (W across the wall from radius 1, H along the axis; E = 1000,
// nu = 0.3, the group taking the module's harmonic), the outer face held,
// the base held along the axis, the bore pushed out by a pressure that
// varies around the axis as 1 + cos t + 0.5 sin 2t + 0.25 cos 3t (sampled at
// 16 angles), then AXIF with NORDRE (default 3) and NPLAN (default 4) planes
// 0, 45, ... degrees; nothing printed.  The element results of every
// harmonic part are computed once for its "Fourier" set and once more for
// each plane.
//
// bench/axif_results_threads.sh runs it and prints the wall time of the run
// and of its results phase.
#include "column_mesh.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kInner = 1.0;

void write_data(const Q8Column &col, int32_t nordre, int32_t nplan, const std::string &path) {
    std::ofstream out(path);
    out.precision(17);
    out << "EXEC\nCOOR\n1 0\n" << col.nodes() << " 2\n";
    {
        ListWriter wr(out);
        for (int32_t r = 0; r <= 2 * col.h; ++r) {
            const bool full = r % 2 == 0;
            for (int32_t i = 0; i <= (full ? 2 * col.w : col.w); ++i) {
                wr.add(kInner + (full ? i * col.a / 2 : i * col.a));
                wr.add(r * col.a / 2);
            }
        }
    }
    out << "ELEM\n1 0\n" << col.elements() << " 1\n";
    {
        ListWriter wr(out);
        for (int64_t e = 0; e <= col.elements(); ++e) wr.add(1 + 8 * e);
    }
    {
        ListWriter wr(out);
        col.for_each_cell([&](const std::vector<int64_t> &c) {
            for (int64_t n : c) wr.add(n);
        });
    }
    {
        ListWriter wr(out);
        for (int64_t e = 0; e < col.elements(); ++e) wr.add("AXQ8");
    }
    {
        ListWriter wr(out);
        for (int64_t e = 0; e < col.elements(); ++e) wr.add(1);
    }
    out << "cylinder\n1 99 1 0.0 1000. 0.3\n";

    // The outer face held, the base held along the axis.
    std::vector<int64_t> outer, inner;
    for (int32_t r = 0; r <= 2 * col.h; ++r) {
        const bool full = r % 2 == 0;
        outer.push_back(full ? col.even(r, 2 * col.w) : col.odd(r, col.w));
        inner.push_back(full ? col.even(r, 0) : col.odd(r, 0));
    }
    std::vector<int64_t> base = col.base();
    base.pop_back(); // the outer corner is held already
    out << "COND\n1\nNUL\n2\n";
    write_list(out, outer);
    out << "1 1 1\n2\n";
    write_list(out, base);
    out << "0 1 0\n0\n";

    // The bore's pressure as nodal forces of the whole circumference (2 pi r
    // a q), shared 1/6, 4/6, 1/6 along each edge.
    out << "CHAR\n1\nSOL\n0\n2\n";
    write_list(out, inner);
    out << "1\n";
    {
        ListWriter wr(out);
        const double edge = 2.0 * std::numbers::pi * kInner * col.a;
        for (int32_t r = 0; r <= 2 * col.h; ++r) {
            const double share = r % 2 == 1 ? 4.0 / 6 : (r == 0 || r == 2 * col.h ? 1.0 / 6 : 2.0 / 6);
            char value[32];
            std::snprintf(value, sizeof value, "%.17g", edge * share);
            wr.add(value);
        }
    }
    out << "0\n";

    // AXIF: MEXE 0, NORDRE, the planes, IREP 0, ISTK 0, the samples of G.
    out << "AXIF\n0\n" << nordre << '\n' << nplan << '\n';
    if (nplan > 0) {
        ListWriter wr(out);
        for (int32_t k = 0; k < nplan; ++k) wr.add(45 * k % 360);
    }
    out << "0\n0\n1\n16\n";
    {
        ListWriter wr(out);
        for (int32_t k = 0; k < 16; ++k) {
            const double t = 2.0 * std::numbers::pi * k / 16;
            char value[32];
            std::snprintf(value, sizeof value, "%.17g",
                          1.0 + std::cos(t) + 0.5 * std::sin(2.0 * t) + 0.25 * std::cos(3.0 * t));
            wr.add(value);
        }
    }
    out << "STOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: axif_cylinder W H [DIR] [NORDRE] [NPLAN]\n");
        return 2;
    }
    Q8Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const std::string dir = argc >= 4 ? argv[3] : ".";
    const int32_t nordre = argc >= 5 ? std::atoi(argv[4]) : 3;
    const int32_t nplan = argc >= 6 ? std::atoi(argv[5]) : 4;
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || nordre < 0 || nordre > 7 || nplan < 0 ||
        nplan > 500) {
        std::fprintf(stderr, "axif_cylinder: W from 1 to 1000, H from 1 to 100000, NORDRE from 0 to 7, NPLAN from 0 "
                             "to 500\n");
        return 2;
    }
    const Profile p = col.profile(3);
    const int64_t lva = lva_for(p, "memory", 0);
    const int64_t nelt = col.elements();
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    write_data(col, nordre, nplan, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("W %d  H %d  nodes %lld  elements %lld  equations %lld  profile %lld  LVA %lld  NORDRE %d  NPLAN %d\n",
                col.w, col.h, (long long)col.nodes(), (long long)nelt, (long long)p.neq, (long long)p.terms,
                (long long)lva, nordre, nplan);
    return 0;
}
