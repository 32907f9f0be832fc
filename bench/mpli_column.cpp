// Data file of a generated soil column for timing module MPLI in a whole
// run.
//
//   mpli_column W H [memory|blocks] [DIR] [STEPS]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a plane-strain column of W
// x H OBQ8 cells of side 0.1 (E = 10 MPa, nu = 0.25, b = 1, M = 60 MPa,
// k = 1E-9), the sides on rollers, the base fixed and impervious, the top
// drained and loaded by 120 kPa from the first step on, the temperature
// held at 0, then MPLI with STEPS (default 200) equal steps of 0.1 s, no
// result set stored: the matrix is factorised once.  Nodes are numbered row
// by row across the width.  W = 10, H = 1040 gives about 1E5 equations
// (u_x, u_y and p of every node but the held ones).  The path: memory (LVA
// holds the profile) or blocks (blocks of an eighth of it).
//
// bench/mpli_column.sh runs it and prints the wall time, the peak memory,
// and the screen's times of the first step (its assembly and
// factorisation) and of the later steps.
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
        std::fprintf(stderr, "usage: mpli_column W H [memory|blocks] [DIR] [STEPS]\n");
        return 2;
    }
    Q8Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const std::string mode = argc >= 4 ? argv[3] : "memory";
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t steps = argc >= 6 ? std::atoi(argv[5]) : 200;
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || (mode != "memory" && mode != "blocks") ||
        steps < 1 || steps > 100000) {
        std::fprintf(stderr, "mpli_column: W from 1 to 1000, H from 1 to 100000, path memory or blocks, STEPS from "
                             "1 to 100000\n");
        return 2;
    }
    const Profile p = col.profile(4);
    const int64_t lva = lva_for(p, mode, 0);
    const int64_t nelt = int64_t(col.w) * col.h;
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    {
        std::ofstream out(dir + "/etude_calc.data");
        write_biot_column(out, col);
        out << "MPLI\n0\n" << steps + 1 << "\n0. " << steps << "*0.1\nCFT\n0. " << steps << "*1.\nSRE\n"
            << steps + 1 << "*0\n0\nSTOP\n";
    }
    write_sizing(dir, lva, lwa);
    std::printf("W %d  H %d  nodes %lld  elements %lld  degrees of freedom %lld  profile %lld  mean height %lld  "
                "path %s  LVA %lld  steps %d\n",
                col.w, col.h, (long long)col.nodes(), (long long)nelt, (long long)p.neq, (long long)p.terms,
                (long long)p.hmean, mode.c_str(), (long long)lva, steps);
    return 0;
}
