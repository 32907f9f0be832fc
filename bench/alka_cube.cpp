// Data file of a generated slab of swelling concrete for timing module
// ALKA in a whole run.
//
//   alka_cube N memory|mul STEPS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a slab of N x N/4 x 5 MTH8 elements of model 107 (E 30000,
// nu 0.2, no criterion, TEMPO 0, TAUC 30, TAUL 60, ALPHA 1e-5, BETA 0.002),
// fixed on its base, at 0 degrees and h = 1 (no transfer file): STEPS steps
// of 10 (no print, the first and the last instants stored).  Each step
// assembles and factorises the tangent once and iterates on the residual of
// the element update (NITER 100, TOL 0.001 by default with model 107).
// Nodes are numbered z first, then y, then x; N = 160 gives 99015
// equations.  The path:
//   memory  the skyline in memory
//   mul     the multifrontal solver (METIS ordering, factors in memory)
//
// bench/step_times.sh alka_cube times STEPS = 0, 1 and STEPS and gives the
// time per step; the listing's iteration counts give the time per
// iteration.
#include "study_files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>


int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: alka_cube N memory|mul STEPS [DIR]\n");
        return 2;
    }
    const int64_t nx = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (nx < 4 || steps < 0 || (path != "memory" && path != "mul")) {
        std::fprintf(stderr, "alka_cube: N >= 4, STEPS >= 0, memory or mul\n");
        return 2;
    }
    const int64_t ny = nx / 4, nz = 5;
    const double h = 1.0 / double(ny);
    auto node = [&](int64_t i, int64_t j, int64_t k) { return 1 + k + (nz + 1) * (j + (ny + 1) * i); };
    const int64_t nnt = (nx + 1) * (ny + 1) * (nz + 1);
    std::vector<std::array<int64_t, 8>> cells;
    cells.reserve(static_cast<std::size_t>(nx * ny * nz));
    for (int64_t i = 0; i < nx; ++i)
        for (int64_t j = 0; j < ny; ++j)
            for (int64_t k = 0; k < nz; ++k)
                cells.push_back({node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                 node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                 node(i, j + 1, k + 1)});
    auto xyz = [&](int64_t n) {
        const int64_t m = n - 1, k = m % (nz + 1), j = (m / (nz + 1)) % (ny + 1), i = m / ((nz + 1) * (ny + 1));
        return std::array<double, 3>{double(i) * h, double(j) * h, double(k) * h};
    };

    // Equations: three per node off the base, in node order.
    Profile p;
    std::vector<int64_t> first(static_cast<std::size_t>(nnt) + 1, 0);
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
        const int64_t height = q - lowest[static_cast<std::size_t>(q)];
        p.terms += height;
        p.hmax = std::max(p.hmax, height);
    }
    p.hmean = p.terms / p.neq;

    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << nnt << " 3\n";
    for (int64_t n = 1; n <= nnt; ++n) {
        const auto x = xyz(n);
        out << x[0] << ' ' << x[1] << ' ' << x[2] << '\n';
    }
    const int64_t nelt = static_cast<int64_t>(cells.size());
    out << "ELEM\n1 0\n" << nelt << " 1\n";
    {
        ListWriter w(out);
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
    out << "slab\n107 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002\n";
    out << "COND\n1\nNUL\n2\n";
    {
        ListWriter w(out);
        w.add((nx + 1) * (ny + 1));
        for (int64_t i = 0; i <= nx; ++i)
            for (int64_t j = 0; j <= ny; ++j) w.add(node(i, j, 0));
    }
    out << "1 1 1\n0\n";
    out << "ALKA\n0\n" << steps + 1 << "\nTIM\n";
    {
        ListWriter w(out);
        w.add("0.");
        for (int32_t s = 1; s <= steps; ++s) w.add("10.");
    }
    out << "SRE\n";
    {
        ListWriter w(out);
        for (int32_t s = 0; s <= steps; ++s) w.add(s == 0 || s == steps ? 1 : 0);
    }
    out << "0\n";
    if (path == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";

    // The element work tables of ELEM take a few words per element.
    write_sizing(dir, lva_for(p, "memory", 0), std::max<int64_t>(20000, 10 * nelt + 1000));
    std::printf("%lld equations, profile %lld terms (mean height %lld), %s\n", static_cast<long long>(p.neq),
                static_cast<long long>(p.terms), static_cast<long long>(p.hmean), path.c_str());
    return 0;
}
