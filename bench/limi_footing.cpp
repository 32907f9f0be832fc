// Data file of a strip footing on a cohesive soil block for timing module
// LIMI in a whole run.
//
//   limi_footing N [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a block 10 m wide and 5 m
// high of 2N x N MBQ4 elements in plane strain (criterion 10, c = 1,
// phi = 0), held on its base and normally on its sides, with a unit
// pressure over the footing 0 <= x <= 1 of the top (load case 1); then LIMI
// with RO 1, one exponent 1.5, one try of NITERG 300 iterations (the ratio
// search with PREC 1 ends at the first verdict).  The run has about
// 4 N^2 equations: N = 112 gives about 50 000.
//
// bench/limi_footing.sh runs it and gives the time per iteration.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: limi_footing N [DIR]\n");
        return 2;
    }
    const int32_t n = std::atoi(argv[1]);
    const std::string dir = argc > 2 ? argv[2] : ".";
    if (n < 2) {
        std::fprintf(stderr, "limi_footing: N >= 2\n");
        return 2;
    }
    const int64_t nx = 2 * int64_t{n}, ny = n, mx = nx + 1;
    auto node = [mx](int64_t i, int64_t j) { return 1 + i + mx * j; };
    const double width = 10.0, height = 5.0;
    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << mx * (ny + 1) << " 2\n";
    for (int64_t j = 0; j <= ny; ++j)
        for (int64_t i = 0; i <= nx; ++i) out << width * double(i) / nx << ' ' << height * double(j) / ny << '\n';
    const int64_t nelt = nx * ny;
    out << "ELEM\n1 0\n" << nelt << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= nelt; ++e) w.add(1 + 4 * e);
    }
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i)
            out << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << '\n';
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add("MBQ4");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add(1);
    }
    out << "soil\n10 1 0. 1000. 0.3 1. 0. 0.\n";
    // The base in both directions, the sides in x.
    out << "COND\n1\nIMP\n";
    for (int32_t d = 1; d <= 2; ++d) {
        out << "2\n" << mx << '\n';
        ListWriter w(out);
        for (int64_t i = 0; i <= nx; ++i) w.add(node(i, 0));
        w.flush();
        out << d << '\n';
        ListWriter v(out);
        for (int64_t i = 0; i <= nx; ++i) v.add("0.");
    }
    out << "2\n" << 2 * ny << '\n';
    {
        ListWriter w(out);
        for (int64_t j = 1; j <= ny; ++j) {
            w.add(node(0, j));
            w.add(node(nx, j));
        }
    }
    out << "1\n";
    {
        ListWriter v(out);
        for (int64_t j = 0; j < 2 * ny; ++j) v.add("0.");
    }
    out << "0\n";
    // The footing: the top faces with 0 <= x <= 1.
    const int64_t faces = std::max<int64_t>(1, nx / 10);
    out << "CHAR\n1\nPUR\n" << faces << " 2\n";
    {
        ListWriter w(out);
        for (int64_t i = 0; i < faces; ++i) {
            w.add(node(i, ny));
            w.add(node(i + 1, ny));
        }
    }
    out << "1.\n";
    out << "LIMI\n0\n300\n1. 20\n1 1.5\n1 0.8 1.\n1\n";
    out << "STOP\n";
    write_sizing(dir, 4000000, std::max<int64_t>(20000, 6 * nelt + 1000));
    std::printf("%lld elements, about %lld equations\n", static_cast<long long>(nelt),
                static_cast<long long>(2 * mx * (ny + 1)));
    return 0;
}
