// Data file of a generated soil column for timing module CSLI in a whole
// run.
//
//   csli_column W H [memory|blocks] [DIR] [STEPS] [csli|vudi|vudi-mul]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a plane-strain column of W
// x H CBQ8 cells of side 0.1 (E = 1000, nu = 0, k = 0.01, gamma_w = 10),
// the sides on rollers, the base fixed and impermeable, the top drained and
// loaded by 10, then CSLI with the undrained start and STEPS (default 100)
// equal steps of 0.001, no result set stored.  The last argument runs
// module VUDI instead (the load through CFT, NITER 10, TOL 1E-6, no
// undrained start) on the skyline or (vudi-mul) the multifrontal solver.  Nodes are numbered row by
// row across the width, so the skyline's mean height is about 3 (3 W + 2).
// W = 10, H = 1040 gives about 1E5 equations.  The path: memory (LVA holds
// the profile) or blocks (blocks of an eighth of it).
//
// bench/csli_column.sh runs it and prints the wall time, the peak memory,
// and the screen's times of the undrained start, of the first step (its
// assembly and factorisation) and of the later steps.
#include "column_mesh.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write_data(const Q8Column &col, int32_t steps, const std::string &module, const std::string &path) {
    std::ofstream out(path);
    out << "EXEC\n";
    col.write_mesh(out, "CBQ8");
    out << "soil\n1 1 0. 1000. 0. 10. 0.3 0. 1.E-2 1.E-2 0.\n";

    std::vector<int64_t> base, above;
    for (int64_t n = 1; n <= col.nodes(); ++n) (n <= 2 * col.w + 1 ? base : above).push_back(n);
    const std::vector<int64_t> top = col.top();
    out << "COND\n0\nNUL\n2\n";
    write_list(out, above);
    out << "1 0 0\n2\n";
    write_list(out, base);
    out << "1 1 0\n0\n";
    out << "COND\n0\nIMP\n2\n";
    write_list(out, top);
    out << "3\n";
    {
        ListWriter w(out);
        for (std::size_t k = 0; k < top.size(); ++k) w.add("0.");
    }
    out << "0\n";
    out << "CHAR\n0\nSOL\n0\n2\n";
    write_list(out, top);
    out << "2\n";
    col.write_top_forces(out, 10.0);
    out << "0\n";
    if (module == "csli")
        out << "CSLI\n0\n0. 0. 0.\n" << steps + 1 << "\n0. " << steps << "*0.001\nINC\nSRE\n" << steps + 1
            << "*0\n0\n";
    else
        out << "VUDI\n0\n10 1.E-6\n" << steps + 1 << "\n0. " << steps << "*0.001\nCFT\n" << steps + 1
            << "*1.\nSRE\n" << steps + 1 << "*0\n0\n" << (module == "vudi-mul" ? "MUL\n1 0\n" : "");
    out << "STOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 7) {
        std::fprintf(stderr, "usage: csli_column W H [memory|blocks] [DIR] [STEPS] [csli|vudi|vudi-mul]\n");
        return 2;
    }
    Q8Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const std::string mode = argc >= 4 ? argv[3] : "memory";
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t steps = argc >= 6 ? std::atoi(argv[5]) : 100;
    const std::string module = argc >= 7 ? argv[6] : "csli";
    if (module != "csli" && module != "vudi" && module != "vudi-mul") {
        std::fprintf(stderr, "csli_column: module csli, vudi or vudi-mul\n");
        return 2;
    }
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || (mode != "memory" && mode != "blocks") ||
        steps < 1 || steps > 100000) {
        std::fprintf(stderr, "csli_column: W from 1 to 1000, H from 1 to 100000, path memory or blocks, STEPS from "
                             "1 to 100000\n");
        return 2;
    }
    const Profile p = col.profile(3);
    const int64_t lva = lva_for(p, mode, 0);
    const int64_t nelt = int64_t(col.w) * col.h;
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    write_data(col, steps, module, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("W %d  H %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  path %s  "
                "LVA %lld  steps %d  module %s\n",
                col.w, col.h, (long long)col.nodes(), (long long)nelt, (long long)p.neq, (long long)p.terms,
                (long long)p.hmean, mode.c_str(), (long long)lva, steps, module.c_str());
    return 0;
}
