// Data file of a generated block of hardening concrete for timing module
// DEVO in a whole run.
//
//   devo_block N [memory|mul] STEPS [DIR]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a unit square of N x N DBQ8 elements (linear conduction,
// k = 1, capacity 1), insulated, from 20 under the heat law of an
// adiabatic test (heat 0, 20, 30, 35 at t = 0, 10, 30, 60), then DEVO with
// STEPS steps of constant length 0.25 (STEPS = 0: the initial state only),
// NITER 50 and TOL 1E-6, no print, the first and the last instants stored.
// The run has 3 N^2 + 4 N + 1 equations: N = 182 gives 100101.  The path:
//   memory  the skyline in memory
//   mul     the multifrontal solver (METIS ordering, factors in memory)
//
// bench/step_times.sh devo_block times STEPS = 0, 1 and STEPS and gives the time of the
// assembly and factorisation and the time per step.
#include "study_files.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: devo_block N memory|mul STEPS [DIR]\n");
        return 2;
    }
    const int64_t n = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (n < 1 || steps < 0 || (path != "memory" && path != "mul")) {
        std::fprintf(stderr, "devo_block: N >= 1, STEPS >= 0, memory or mul\n");
        return 2;
    }
    // Rows of nodes from y = 0 up: an even row r holds the 2N + 1 corners
    // and mid-edge nodes at y = r h / 2, an odd row the N + 1 mid-edge nodes
    // of the vertical edges.
    const int64_t pair = 3 * n + 2;
    auto node = [&](int64_t r, int64_t i) { return 1 + (r / 2) * pair + (r % 2 == 1 ? 2 * n + 1 : 0) + i; };
    Profile p;
    p.neq = (n + 1) * pair - (n + 1);
    std::vector<std::array<int64_t, 8>> cells;
    cells.reserve(static_cast<std::size_t>(n * n));
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i)
            cells.push_back({node(2 * j, 2 * i), node(2 * j, 2 * i + 2), node(2 * j + 2, 2 * i + 2),
                             node(2 * j + 2, 2 * i), node(2 * j, 2 * i + 1), node(2 * j + 1, i + 1),
                             node(2 * j + 2, 2 * i + 1), node(2 * j + 1, i)});
    std::vector<int64_t> lowest(static_cast<std::size_t>(p.neq) + 1);
    for (int64_t k = 1; k <= p.neq; ++k) lowest[static_cast<std::size_t>(k)] = k;
    for (const auto &c : cells) {
        const int64_t low = *std::min_element(c.begin(), c.end());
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
    for (int64_t r = 0; r <= 2 * n; ++r) {
        const int64_t count = r % 2 == 0 ? 2 * n + 1 : n + 1;
        const double step = r % 2 == 0 ? 0.5 / double(n) : 1.0 / double(n);
        for (int64_t i = 0; i < count; ++i) out << double(i) * step << ' ' << double(r) * 0.5 / double(n) << '\n';
    }
    const int64_t nelt = n * n;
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
        for (int64_t e = 0; e < nelt; ++e) w.add("DBQ8");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add(1);
    }
    out << "block\n1 1 1. 1. 0. 1.\n";
    out << "DEVO\n0\n50 1.E-6\n" << steps + 1 << '\n';
    {
        ListWriter w(out);
        w.add("0.");
        for (int32_t s = 0; s < steps; ++s) w.add("0.25");
    }
    out << "INI\n1\n20.\n";
    out << "QAB\n4 0. 20. 20. 10. 40. 20. 30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n";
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
