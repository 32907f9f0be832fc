// Data file of a pressurised circular cavity for timing sub-module LINF of
// module EQUA in a whole run.
//
//   linf_cavity N [DIR]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a circle of radius 1 of N "3S" boundary elements (2 N
// nodes, 4 N equations) in an infinite plane-strain medium (E = 1000,
// nu = 0.25), the pressure 1 prescribed on every element (CHAF, PUR), one
// kernel point at each node, then LINF without prints.  Every kernel point
// sees every element: the matrix is full, its two triangles of
// 4 N (4 N - 1) / 2 terms each held in memory, and its assembly and
// factorisation grow as the square and the cube of N.  N = 500 gives 1000
// nodes.  The displacement of the cavity is u_r = 1.25E-3.
//
// bench/linf_cavity.sh runs it and prints the CPU lines of the screen.
#include "study_files.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: linf_cavity N [DIR]\n");
        return 2;
    }
    const int64_t n = std::atoll(argv[1]);
    const std::string dir = argc > 2 ? argv[2] : ".";
    if (n < 2) {
        std::fprintf(stderr, "linf_cavity: N >= 2\n");
        return 2;
    }
    const int64_t nodes = 2 * n, neq = 2 * nodes;
    std::ofstream out(dir + "/etude_calc.data");
    out.precision(17);
    out << "EXEC\nCOOR\n1 0\n" << nodes << " 2\n";
    for (int64_t k = 0; k < nodes; ++k) {
        const double a = 2.0 * 3.141592653589793 * double(k) / double(nodes);
        out << std::cos(a) << ' ' << std::sin(a) << '\n';
    }
    out << "ELEM\n1 0\n" << n << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= n; ++e) w.add(1 + 3 * e);
    }
    std::string faces;
    for (int64_t k = 1; k <= n; ++k) {
        const std::string f =
            std::to_string(2 * k - 1) + ' ' + std::to_string(k == n ? 1 : 2 * k + 1) + ' ' + std::to_string(2 * k) + '\n';
        out << f;
        faces += f;
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < n; ++e) w.add("FB3S");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < n; ++e) w.add(1);
    }
    out << "cavite\n1 1 1.0 1.0E3 0.25\n";
    out << "EQUA\nCHAF\n 0\nPUR\n " << n << " 3\n" << faces << " 1.\n";
    out << "NOYA\n0 2\n0\n\ngroupe\n1\n1 1. 1.\nLINF\n0\nSTOP\n";
    // Both triangles in memory, with room for the rest.
    const int64_t terms = neq * (neq - 1) / 2;
    std::ofstream(dir + "/DEDIVA") << std::min<int64_t>(2 * terms + 1000000, kLvaMax) << " 20000\n";
    std::printf("%lld nodes, %lld equations, %lld terms a triangle\n", static_cast<long long>(nodes),
                static_cast<long long>(neq), static_cast<long long>(terms));
    return 0;
}
