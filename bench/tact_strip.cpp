// Data file of a generated strip for timing module TACT in a whole run.
//
//   tact_strip N INCREMENTS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for two strips of N unit MBQ8 (plane strain, E = 3E4, nu = 0),
// the lower one fixed at its base, the upper one joined to it by N FDQ6 of
// law 2 (bonded at the start, C = 5, phi = 30 degrees), under a pressure of
// 100 on top and a shear load on the upper strip's base that reaches half
// the joint's strength in INCREMENTS equal increments.  Nodes are numbered
// station by station along the strip, so the skyline height stays fixed.
//
// bench/tact_strip.sh times 1 and INCREMENTS increments and gives the time
// of one increment.
#include "study_files.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Nodes by station s = 0..2N along x (x = s / 2): 6 at a whole station
// (y = 0, 0.5, 1 of the lower strip, 1, 1.5, 2 of the upper), 4 at a half one.
int64_t first(int64_t s) { return 5 * s + (s % 2) + 1; }
int64_t a(int64_t s) { return first(s); }
int64_t b(int64_t s) { return first(s) + 1; }
int64_t c(int64_t s) { return first(s) + (s % 2 == 0 ? 2 : 1); }
int64_t d(int64_t s) { return first(s) + (s % 2 == 0 ? 3 : 2); }
int64_t e(int64_t s) { return first(s) + 4; }
int64_t f(int64_t s) { return first(s) + (s % 2 == 0 ? 5 : 3); }

// Consistent nodal loads of a uniform load q along a row of quadratic edges.
void row_loads(std::ofstream &out, int64_t n, int64_t (*node)(int64_t), int rank, double q) {
    out << "SOL\n0\n2\n" << 2 * n + 1 << '\n';
    {
        ListWriter w(out);
        for (int64_t s = 0; s <= 2 * n; ++s) w.add(node(s));
    }
    out << rank << '\n';
    ListWriter w(out);
    for (int64_t s = 0; s <= 2 * n; ++s) {
        const bool end = s == 0 || s == 2 * n;
        w.add(s % 2 == 1 ? 2.0 * q / 3.0 : (end ? q / 6.0 : q / 3.0));
    }
    w.flush();
    out << "0\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tact_strip N INCREMENTS [DIR]\n");
        return 2;
    }
    const int64_t n = std::atoll(argv[1]);
    const int32_t incr = std::atoi(argv[2]);
    const std::string dir = argc > 3 ? argv[3] : ".";
    if (n < 1 || incr < 1) {
        std::fprintf(stderr, "tact_strip: N >= 1, INCREMENTS >= 1\n");
        return 2;
    }
    const int64_t nnt = first(2 * n) + 5;
    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << nnt << " 2\n";
    for (int64_t s = 0; s <= 2 * n; ++s) {
        const double x = 0.5 * double(s);
        if (s % 2 == 0)
            for (double y : {0.0, 0.5, 1.0, 1.0, 1.5, 2.0}) out << x << ' ' << y << '\n';
        else
            for (double y : {0.0, 1.0, 1.0, 2.0}) out << x << ' ' << y << '\n';
    }
    const int64_t nelt = 3 * n;
    out << "ELEM\n1 0\n" << nelt << " 2\n";
    {
        ListWriter w(out);
        int64_t next = 1;
        w.add(next);
        for (int64_t k = 0; k < nelt; ++k) w.add(next += k < 2 * n ? 8 : 6);
    }
    for (int64_t k = 0; k < n; ++k) {
        const int64_t s = 2 * k;
        out << a(s) << ' ' << a(s + 2) << ' ' << c(s + 2) << ' ' << c(s) << ' ' << a(s + 1) << ' ' << b(s + 2) << ' '
            << c(s + 1) << ' ' << b(s) << '\n';
    }
    for (int64_t k = 0; k < n; ++k) {
        const int64_t s = 2 * k;
        out << d(s) << ' ' << d(s + 2) << ' ' << f(s + 2) << ' ' << f(s) << ' ' << d(s + 1) << ' ' << e(s + 2) << ' '
            << f(s + 1) << ' ' << e(s) << '\n';
    }
    for (int64_t k = 0; k < n; ++k) {
        const int64_t s = 2 * k;
        out << c(s) << ' ' << c(s + 2) << ' ' << d(s + 2) << ' ' << d(s) << ' ' << c(s + 1) << ' ' << d(s + 1) << '\n';
    }
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < 2 * n ? "MBQ8" : "FDQ6");
    }
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < 2 * n ? 1 : 2);
    }
    out << "strips\n1 1 0.0 3.0E4 0.0\njoint\n2 1 1 1.5E-2 1000. 5. 30. 0.\n";
    out << "COND\n1\nNUL\n2\n" << 2 * n + 1 << '\n';
    {
        ListWriter w(out);
        for (int64_t s = 0; s <= 2 * n; ++s) w.add(a(s));
    }
    out << "1 1\n0\n";
    const double p = 100.0, strength = 5.0 + p * std::tan(std::atan(1.0) * 4.0 / 6.0);
    out << "CHAR\n0\n";
    row_loads(out, n, f, 2, -p);
    out << "CHAR\n0\n";
    row_loads(out, n, d, 1, 0.5 * strength);
    out << "TACT\n0\n" << incr << " 20 1e-6\n1 1 1 1\n1e-4\n";
    {
        ListWriter w(out);
        for (int32_t i = 1; i <= incr; ++i) w.add(1.0);
        for (int32_t i = 1; i <= incr; ++i) w.add(double(i) / incr);
    }
    out << "STOP\n";
    // Half-bandwidth of about 16 equations per station.
    Profile prof;
    prof.neq = 2 * nnt;
    prof.terms = 40 * prof.neq;
    write_sizing(dir, lva_for(prof, "memory", 0), std::max<int64_t>(20000, 8 * nelt + 1000));
    std::printf("%lld nodes, %lld elements, %d increments\n", static_cast<long long>(nnt), static_cast<long long>(nelt),
                incr);
    return 0;
}
