// Data file of a generated plate for timing module DTLI in a whole run.
//
//   dtli_plate N [memory|blocks] STEPS [DIR]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a unit square of N x N DBQ4 elements (linear conduction,
// k = 1, capacity 1), the edge x = 0 held at 100 from T = 0, then DTLI with
// STEPS steps of constant length 1E-3 (STEPS = 0: the initial state only),
// no print, the first and the last time points stored.  The run has
// (N + 1)^2 equations: N = 316 gives 100489.  The path:
//   memory  the skyline in memory (LVA holds the profile)
//   blocks  the skyline in blocks of an eighth of the profile on the work files
//
// bench/step_times.sh dtli_plate times STEPS = 0, 1 and STEPS and gives the time of the
// assembly and factorisation and the time per step.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: dtli_plate N memory|blocks STEPS [DIR]\n");
        return 2;
    }
    const int32_t n = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (n < 1 || steps < 0 || (path != "memory" && path != "blocks")) {
        std::fprintf(stderr, "dtli_plate: N >= 1, STEPS >= 0, memory or blocks\n");
        return 2;
    }
    const int64_t m = n + 1;
    auto node = [m](int64_t i, int64_t j) { return 1 + i + m * j; };

    // Skyline of the numbering by rows: node k reaches down to the first
    // node of the row below its own (or of its own row on the first row).
    Profile p;
    p.neq = m * m;
    std::vector<int64_t> lowest(static_cast<std::size_t>(p.neq) + 1);
    for (int64_t k = 1; k <= p.neq; ++k) lowest[static_cast<std::size_t>(k)] = k;
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int64_t c[4] = {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)};
            const int64_t low = *std::min_element(c, c + 4);
            for (int64_t k : c) lowest[static_cast<std::size_t>(k)] = std::min(lowest[static_cast<std::size_t>(k)], low);
        }
    for (int64_t k = 1; k <= p.neq; ++k) {
        const int64_t h = k - lowest[static_cast<std::size_t>(k)];
        p.terms += h;
        p.hmax = std::max(p.hmax, h);
    }
    p.hmean = p.terms / p.neq;

    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << p.neq << " 2\n";
    for (int64_t j = 0; j <= n; ++j)
        for (int64_t i = 0; i <= n; ++i) out << double(i) / n << ' ' << double(j) / n << '\n';
    const int64_t nelt = int64_t(n) * n;
    out << "ELEM\n1 0\n" << nelt << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= nelt; ++e) w.add(1 + 4 * e);
    }
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i)
            out << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << '\n';
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add("DBQ4");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add(1);
    }
    out << "plate\n1 1 1. 1. 0. 1.\n";
    out << "COND\n1\nIMP\n2\n" << m << '\n';
    {
        ListWriter w(out);
        for (int64_t j = 0; j <= n; ++j) w.add(node(0, j));
    }
    out << "1\n";
    {
        ListWriter w(out);
        for (int64_t j = 0; j <= n; ++j) w.add("100.");
    }
    out << "0\n";
    out << "DTLI\n0\n" << steps + 1 << '\n';
    {
        ListWriter w(out);
        w.add("0.");
        for (int32_t s = 0; s < steps; ++s) w.add("1.E-3");
    }
    out << "SRE\n";
    {
        ListWriter w(out);
        for (int32_t s = 0; s <= steps; ++s) w.add(s == 0 || s == steps ? 1 : 0);
    }
    out << "0\nSTOP\n";
    // The element work tables of ELEM take a few words per element.
    write_sizing(dir, lva_for(p, path, 0), std::max<int64_t>(20000, 6 * nelt + 1000));
    std::printf("%lld equations, profile %lld terms (mean height %lld), %s\n", static_cast<long long>(p.neq),
                static_cast<long long>(p.terms), static_cast<long long>(p.hmean), path.c_str());
    return 0;
}
