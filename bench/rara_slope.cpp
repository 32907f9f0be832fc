// Data file of a generated soil block for timing module RARA in a whole run.
//
//   rara_slope N memory|mul STEPS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a block 10 m wide and 10 m
// high of N x N DBQ4 elements, unsaturated flow of model 4 (K = 1E-5,
// Kr = 1 / (1 + 2 s)), the water table held at the base, an initial
// suction of 1 m, and an infiltration of 0.5E-5 m/s over the top; then RARA
// with method N, STEPS steps of 1E4 s, nothing printed, the last time point
// stored.  The run has (N + 1)^2 equations: N = 316 gives 100489.  The path:
//   memory  the non-symmetric skyline in memory
//   mul     the multifrontal solver (option MUL)
//
// bench/rara_slope.sh runs it and gives the time per iteration.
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
        std::fprintf(stderr, "usage: rara_slope N memory|mul STEPS [DIR]\n");
        return 2;
    }
    const int32_t n = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (n < 1 || steps < 1 || (path != "memory" && path != "mul")) {
        std::fprintf(stderr, "rara_slope: N >= 1, STEPS >= 1, memory or mul\n");
        return 2;
    }
    const int64_t m = n + 1;
    auto node = [m](int64_t i, int64_t j) { return 1 + i + m * j; };

    // Skyline of the numbering by rows.
    Profile p;
    p.neq = m * m;
    for (int64_t k = 1; k <= p.neq; ++k) {
        const int64_t h = std::min<int64_t>(k - 1, m + 1);
        p.terms += h;
        p.hmax = std::max(p.hmax, h);
    }
    p.hmean = p.terms / p.neq;

    const double side = 10.0;
    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << p.neq << " 2\n";
    for (int64_t j = 0; j <= n; ++j)
        for (int64_t i = 0; i <= n; ++i) out << side * double(i) / n << ' ' << side * double(j) / n << '\n';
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
    out << "soil\n4 1 1.E-5 1.E-5 0. 0.3 0.5 1. 1. 1. 0. 1.E-4 1.\n";
    out << "COND\n1\nIMP\n2\n" << m << '\n';
    {
        ListWriter w(out);
        for (int64_t i = 0; i <= n; ++i) w.add(node(i, 0));
    }
    out << "1\n";
    {
        ListWriter w(out);
        for (int64_t i = 0; i <= n; ++i) w.add("0.");
    }
    out << "0\n";
    // The infiltration as nodal flows of the top edge.
    const double q = 0.5e-5 * side / n;
    out << "CHAR\n1\nSOL\n0\n2\n" << m << '\n';
    {
        ListWriter w(out);
        for (int64_t i = 0; i <= n; ++i) w.add(node(i, n));
    }
    out << "1\n";
    {
        ListWriter w(out);
        for (int64_t i = 0; i <= n; ++i) w.add(std::to_string(i == 0 || i == n ? q / 2 : q));
    }
    out << "0\n";
    out << "RARA\n0\n0. 1. 0.\nN H\n30 1.E-6\n" << steps + 1 << "\n0. " << steps << "*1.E4\n";
    out << "INI\n0\n4\n-1.\nSRE\n";
    {
        ListWriter w(out);
        for (int32_t s = 0; s <= steps; ++s) w.add(s == steps ? 1 : 0);
    }
    out << "0\n";
    if (path == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";
    const int64_t lva = path == "memory" ? std::min(2 * p.terms + p.terms / 10 + 1000000, kLvaMax) : 1000000;
    write_sizing(dir, lva, std::max<int64_t>(20000, 6 * nelt + 1000));
    std::printf("%lld equations, profile %lld terms, %s\n", static_cast<long long>(p.neq),
                static_cast<long long>(p.terms), path.c_str());
    return 0;
}
