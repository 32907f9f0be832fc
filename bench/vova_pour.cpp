// Data file of a generated pour of hardening concrete for timing module
// VOVA in a whole run.
//
//   vova_pour N memory|mul STEPS [DIR]
//
// Writes DIR/etude_calc.data, DIR/pour.prtx and DIR/DEDIVA (default DIR:
// the current directory) for a slab of N x N/4 x 5 MTH8 elements of elastic
// hydrating concrete (model 105: E0 30000, nu 0.2, alpha 1e-5, beta 1e-4,
// h0 0.1), fixed on its base, under a uniform history read from the
// transfer file: T = 20 + 2 k and h = 0.3 + 0.05 k at instant k, k = 0 to
// STEPS (the file holds the slab's DTH8 elements for the node map).  VOVA
// runs STEPS steps (no print, the first and the last instants stored).
// Nodes are numbered z first, then y, then x; N = 160 gives 99015
// equations.  The path:
//   memory  the skyline in memory
//   mul     the multifrontal solver (METIS ordering, factors in memory)
//
// bench/step_times.sh vova_pour times STEPS = 0, 1 and STEPS and gives the
// time per step (each step assembles and factorises its tangent).
#include "slab_mesh.hpp"
#include "study_files.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Big-endian words and the framing of a sequential unformatted record.
void be32(std::string &s, uint32_t x) {
    for (int k = 3; k >= 0; --k) s += static_cast<char>((x >> (8 * k)) & 0xff);
}
void be64(std::string &s, double d) {
    const uint64_t x = std::bit_cast<uint64_t>(d);
    for (int k = 7; k >= 0; --k) s += static_cast<char>((x >> (8 * k)) & 0xff);
}
void record(std::ofstream &out, const std::string &r) {
    std::string frame;
    be32(frame, static_cast<uint32_t>(r.size()));
    out << frame << r << frame;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: vova_pour N memory|mul STEPS [DIR]\n");
        return 2;
    }
    const int64_t nx = std::atoi(argv[1]);
    const std::string path = argv[2];
    const int32_t steps = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    if (nx < 4 || steps < 0 || (path != "memory" && path != "mul")) {
        std::fprintf(stderr, "vova_pour: N >= 4, STEPS >= 0, memory or mul\n");
        return 2;
    }
    const Slab slab(nx);
    const Profile p = slab.profile();
    const int64_t nnt = slab.nnt, nelt = slab.element_count();

    std::ofstream out(dir + "/etude_calc.data");
    slab.write_model(out, "pour\n105 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 0.\n");
    out << "VOVA\n0\n" << steps + 1 << "\nPTX\n0\npour.prtx\nSRE\n";
    {
        ListWriter w(out);
        for (int32_t s = 0; s <= steps; ++s) w.add(s == 0 || s == steps ? 1 : 0);
    }
    out << "0\n";
    if (path == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";

    // The transfer file of the uniform history on a DTH8 copy of the slab.
    std::ofstream prtx(dir + "/pour.prtx", std::ios::binary);
    std::string r;
    for (int64_t v : {nnt, int64_t{steps}, int64_t{steps} + 1, int64_t{steps} + 1, int64_t{steps}})
        be32(r, static_cast<uint32_t>(v));
    record(prtx, r);
    r.clear();
    be64(r, 1e-8 * double(nx) * slab.h);
    record(prtx, r);
    r.clear();
    be32(r, static_cast<uint32_t>(nelt));
    record(prtx, r);
    for (const auto &c : slab.cells) {
        r.clear();
        be32(r, 8);
        record(prtx, r);
        for (int64_t n : c) {
            r.clear();
            be32(r, static_cast<uint32_t>(n));
            for (double x : slab.xyz(n)) be64(r, x);
            record(prtx, r);
        }
    }
    for (int32_t k = 0; k <= steps; ++k) {
        r.clear();
        be32(r, static_cast<uint32_t>(k));
        record(prtx, r);
        r.clear();
        be64(r, double(k));
        record(prtx, r);
        r.clear();
        be32(r, static_cast<uint32_t>(nnt));
        record(prtx, r);
        for (double value : {20.0 + 2.0 * k, 0.3 + 0.05 * k}) {
            r.clear();
            for (int64_t n = 0; n < nnt; ++n) be64(r, value);
            record(prtx, r);
        }
    }
    // The element work tables of ELEM take a few words per element.
    write_sizing(dir, lva_for(p, "memory", 0), std::max<int64_t>(20000, 10 * nelt + 1000));
    std::printf("%lld equations, profile %lld terms (mean height %lld), %s\n", static_cast<long long>(p.neq),
                static_cast<long long>(p.terms), static_cast<long long>(p.hmean), path.c_str());
    return 0;
}
