// Data file of a generated slab of swelling concrete for timing module
// ALKA in a whole run.
//
//   alka_cube N memory|mul STEPS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a slab of N x N/4 x 5 MTH8 elements of model 107 (E 30000,
// nu 0.2, no criterion, TEMPO 0, TAUC 30, TAUL 60, ALPHA 1e-5, BETA 0.002),
// fixed on its base, at 0 degrees and h = 1 (no transfer file): STEPS steps
// of 10 (no print, the first and the last instants stored).  Each step
// assembles and factorises the tangent once and iterates on the residual of
// the element update (NITER 100, TOL 0.001 by default with model 107).
// Nodes are numbered z first, then y, then x; N = 160 gives 99015
// equations.  The path:
//   memory  the skyline in memory
//   mul     the multifrontal solver (METIS ordering, factors in memory)
//
// bench/step_times.sh alka_cube times STEPS = 0, 1 and STEPS and gives the
// time per step; the listing's iteration counts give the time per
// iteration.
#include "slab_mesh.hpp"
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: alka_cube N memory|mul STEPS [DIR]\n");
        return 2;
    }
    const int64_t nx = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (nx < 4 || steps < 0 || (path != "memory" && path != "mul")) {
        std::fprintf(stderr, "alka_cube: N >= 4, STEPS >= 0, memory or mul\n");
        return 2;
    }
    const Slab slab(nx);
    const Profile p = slab.profile();
    const int64_t nelt = slab.element_count();

    std::ofstream out(dir + "/etude_calc.data");
    slab.write_model(out, "slab\n107 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002\n");
    out << "ALKA\n0\n" << steps + 1 << "\nTIM\n";
    {
        ListWriter w(out);
        w.add("0.");
        for (int32_t s = 1; s <= steps; ++s) w.add("10.");
    }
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
