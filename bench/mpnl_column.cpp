// Data file of a generated soil column for timing module MPNL in a whole
// run.
//
//   mpnl_column W H [IMET1] [DIR] [STEPS]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for the plane-strain column of
// bench/mpli_column.cpp (W x H OBQ8 cells of side 0.1, E = 10 MPa,
// nu = 0.25, b = 1, M = 60 MPa, k = 1E-9, the sides on rollers, the base
// fixed and impervious, the top drained and loaded by 120 kPa from the
// first step on, the temperature held at 0), then MPNL with the method code
// IMET1 (default 3, Newton with a non-symmetric matrix rebuilt at every
// step), NITER 10, TOL 1E-6 and STEPS (default 20) equal steps of 0.1 s, no
// result set stored.  W = 10, H = 520 gives about 5E4 equations.  The
// skyline stays in memory (LVA holds both triangles of the profile).
//
// bench/mpnl_column.sh runs it and prints the wall time, the peak memory,
// the screen's time of the first assembly and factorisation and of every
// step with its iterations, and from these the time per factorisation and
// per iteration.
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
        std::fprintf(stderr, "usage: mpnl_column W H [IMET1] [DIR] [STEPS]\n");
        return 2;
    }
    Q8Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const int32_t imet1 = argc >= 4 ? std::atoi(argv[3]) : 3;
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t steps = argc >= 6 ? std::atoi(argv[5]) : 20;
    const bool known = imet1 == 0 || imet1 == 1 || imet1 == 11 || imet1 == 2 || imet1 == 21 || imet1 == 3 ||
                       imet1 == 31;
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || !known || steps < 1 || steps > 100000) {
        std::fprintf(stderr, "mpnl_column: W from 1 to 1000, H from 1 to 100000, IMET1 0, 1, 11, 2, 21, 3 or 31, "
                             "STEPS from 1 to 100000\n");
        return 2;
    }
    const Profile p = col.profile(4);
    // Both triangles of a non-symmetric matrix (IMET1 3, 31) in memory.
    const int64_t lva = std::min<int64_t>(kLvaMax, 2 * (p.terms + p.terms / 10) + 1000000);
    const int64_t nelt = int64_t(col.w) * col.h;
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    {
        std::ofstream out(dir + "/etude_calc.data");
        write_biot_column(out, col);
        out << "MPNL\n0\n10 1.E-6\n" << imet1 << '\n' << steps + 1 << "\n0. " << steps << "*0.1\nCFT\n0. "
            << steps << "*1.\nSRE\n" << steps + 1 << "*0\n0\nSTOP\n";
    }
    write_sizing(dir, lva, lwa);
    // The equations: u_x, u_y and p of every node, less u_x on the sides,
    // u_x and u_y at the base (its corners on the sides) and p on the top.
    const int64_t across = 2 * int64_t(col.w) + 1;
    const int64_t neq = 3 * col.nodes() - 2 * (2 * int64_t(col.h) + 1) - (across - 2) - across - across;
    std::printf("W %d  H %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  "
                "IMET1 %d  LVA %lld  steps %d\n",
                col.w, col.h, (long long)col.nodes(), (long long)nelt, (long long)neq, (long long)p.terms,
                (long long)p.hmean, imet1, (long long)lva, steps);
    return 0;
}
