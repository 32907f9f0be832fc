// Data file of a generated footing on a plastic strip for timing the
// element passes of module MPNL in a whole run.
//
//   mpnl_footing W H [IMET1] [DIR] [STEPS]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a plane-strain strip of
// W x H Q8 cells of side 0.5 m (the mesh of bench/column_mesh.hpp), held at
// its base and normally on its sides, T held everywhere, p at the top, and
// a downward force of 7 kN on each top node of its first third, raised in
// STEPS (default 4) equal steps of 1 s to the whole force.  Six bands of
// columns of cells, in turn OBQ8 of Mohr-Coulomb soil (c = 10 kPa, phi =
// psi = 30), OBQ8 of Von Mises soil (k = 10 kPa) and ABQ8 of the elastic
// one-phase model; the soil under the footing turns plastic in the last
// steps.  MPNL
// runs with the method code IMET1 (default 1: the matrix of the first step
// is kept, so each iteration costs one solve with its factors, the element
// results and the residual pass), NITER 60, TOL 1E-6.  W = 60, H = 30 gives
// about 22,000 equations.
//
// bench/mpnl_footing.sh runs it on the thread counts given and prints the
// time of every step with its iterations and the time per iteration.
#include "column_mesh.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: mpnl_footing W H [IMET1] [DIR] [STEPS]\n");
        return 2;
    }
    Q8Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    col.a = 0.5;
    const int32_t imet1 = argc >= 4 ? std::atoi(argv[3]) : 1;
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t steps = argc >= 6 ? std::atoi(argv[5]) : 4;
    const bool known = imet1 == 0 || imet1 == 1 || imet1 == 11 || imet1 == 2 || imet1 == 21 || imet1 == 3 ||
                       imet1 == 31;
    if (col.w < 3 || col.w > 1000 || col.h < 1 || col.h > 10000 || !known || steps < 1 || steps > 1000) {
        std::fprintf(stderr, "mpnl_footing: W from 3 to 1000, H from 1 to 10000, IMET1 0, 1, 11, 2, 21, 3 or 31, "
                             "STEPS from 1 to 1000\n");
        return 2;
    }
    // Six bands of columns, groups 1, 2, 3 in turn.
    const int32_t band = std::max(1, col.w / 6);
    const auto group = [&](int32_t c) { return 1 + (c / band) % 3; };
    const Profile p = col.profile(4);
    const int64_t lva = std::min<int64_t>(kLvaMax, 2 * (p.terms + p.terms / 10) + 1000000);
    const int64_t nelt = col.elements();
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    {
        std::ofstream out(dir + "/etude_calc.data");
        out << "EXEC\nCOOR\n1 0\n" << col.nodes() << " 2\n";
        {
            ListWriter wr(out);
            for (int32_t r = 0; r <= 2 * col.h; ++r) {
                const bool full = r % 2 == 0;
                for (int32_t i = 0; i <= (full ? 2 * col.w : col.w); ++i) {
                    wr.add(full ? i * col.a / 2 : i * col.a);
                    wr.add(r * col.a / 2);
                }
            }
        }
        out << "ELEM\n1 0\n" << nelt << " 3\n";
        {
            ListWriter wr(out);
            for (int64_t e = 0; e <= nelt; ++e) wr.add(1 + 8 * e);
        }
        {
            ListWriter wr(out);
            col.for_each_cell([&](const std::vector<int64_t> &c) {
                for (int64_t n : c) wr.add(n);
            });
        }
        {
            ListWriter wr(out);
            for (int32_t l = 0; l < col.h; ++l)
                for (int32_t c = 0; c < col.w; ++c) wr.add(group(c) == 3 ? "ABQ8" : "OBQ8");
        }
        {
            ListWriter wr(out);
            for (int32_t l = 0; l < col.h; ++l)
                for (int32_t c = 0; c < col.w; ++c) wr.add(group(c));
        }
        const char *common = " 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 ";
        out << "mohr\n10 1" << common << "1.E4 30. 30. 1. 20.\nvonmises\n11 1" << common << "1.E4 1. 20.\n"
            << "elastic\n1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0.\n";
        std::vector<int64_t> all, sides, loaded;
        for (int64_t n = 1; n <= col.nodes(); ++n) all.push_back(n);
        for (int32_t r = 1; r <= 2 * col.h; ++r) {
            const bool full = r % 2 == 0;
            sides.push_back(full ? col.even(r, 0) : col.odd(r, 0));
            sides.push_back(full ? col.even(r, 2 * col.w) : col.odd(r, col.w));
        }
        for (int32_t i = 0; 3 * i <= 2 * col.w + 1; ++i) loaded.push_back(col.even(2 * col.h, i));
        // A later set replaces an earlier: u_x, u_y, p, T.
        out << "COND\n1\nNUL\n2\n";
        write_list(out, all);
        out << "0 0 0 1\n2\n";
        write_list(out, col.top());
        out << "0 0 1 1\n2\n";
        write_list(out, sides);
        out << "1 0 0 1\n2\n";
        write_list(out, col.base());
        out << "1 1 0 1\n0\n";
        out << "CHAR\n1\nSOL\n0\n2\n";
        write_list(out, loaded);
        out << "2\n";
        {
            ListWriter wr(out);
            for (std::size_t k = 0; k < loaded.size(); ++k) wr.add("-7.E3");
        }
        out << "0\nIMPR\n2 2\nMPNL\n0\n60 1.E-6\n" << imet1 << '\n' << steps + 1 << "\n0 " << steps << "*1\nCFT\n0";
        for (int32_t k = 1; k <= steps; ++k) out << ' ' << double(k) / steps;
        out << "\nSRE\n" << steps + 1 << "*0\n0\nSTOP\n";
    }
    write_sizing(dir, lva, lwa);
    std::printf("W %d  H %d  nodes %lld  elements %lld  profile %lld  IMET1 %d  LVA %lld  steps %d\n", col.w, col.h,
                (long long)col.nodes(), (long long)nelt, (long long)p.terms, imet1, (long long)lva, steps);
    return 0;
}
