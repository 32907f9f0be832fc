// Data file of a generated cantilever of 20-node bricks for timing module
// LINE with the multifrontal solver in a whole run (bench/line_cantilever.sh).
//
//   line_cantilever NX NY NZ [mul|mulio|par|memory|blocks] [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a beam of NX x NY x NZ MTH20 elements of unit side along
// x, y, z: linear elastic (E = 1000, nu = 0.3), every degree of freedom of
// the face x = 0 fixed, a vertical load P = 1 shared by the nodes of the
// face x = NX, then LINE on the chosen path (default mul: METIS ordering,
// factors in memory).  Nodes are numbered section by section along x.
// Equations: about 13 NX NY NZ; NX = 42, NY = NZ = 16 give 1.4E5 and
// NX = 80, NY = 24, NZ = 22 about 5.4E5.
#include "cantilever_mesh.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write_data(const Beam &beam, const std::string &mode, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    out << "EXEC\nCOMT\nCantilever of " << beam.nx << " x " << beam.ny << " x " << beam.nz
        << " MTH20, end x = 0 fixed, unit tip load (" << mode << ").\n\n";

    write_mesh(out, beam);
    out << "quadratic hexahedra\n1 0.0 1000.0 0.3\n";

    write_supports_and_tip_load(out, beam);
    write_line_module(out, mode);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: line_cantilever NX NY NZ [mul|mulio|par|memory|blocks] [DIR]\n");
        return 2;
    }
    Beam beam;
    beam.nx = std::atoi(argv[1]);
    beam.ny = std::atoi(argv[2]);
    beam.nz = std::atoi(argv[3]);
    const std::string mode = argc >= 5 ? argv[4] : "mul";
    const std::string dir = argc >= 6 ? argv[5] : ".";
    if (beam.nx < 1 || beam.ny < 1 || beam.nz < 1 || beam.nx > 400 || beam.ny > 200 || beam.nz > 200 ||
        !known_path(mode)) {
        std::fprintf(stderr, "line_cantilever: NX from 1 to 400, NY and NZ from 1 to 200; path mul, mulio, par, "
                             "memory or blocks\n");
        return 2;
    }
    beam.build();
    const Profile p = skyline_profile(beam);
    const int64_t lva = lva_for(p, mode, p.terms + p.terms / 10 + 1000000);
    const int64_t lwa = std::max<int64_t>(20000, 6 * beam.elements() + 1000);
    write_data(beam, mode, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("cantilever %d x %d x %d  nodes %lld  elements %lld  equations %lld  profile %lld  path %s  LVA %lld\n",
                beam.nx, beam.ny, beam.nz, (long long)beam.nodes, (long long)beam.elements(), (long long)p.neq,
                (long long)p.terms, mode.c_str(), (long long)lva);
    std::printf("run: cd %s && printf 'etude\\ncalc\\nE\\n' | BRISEN=<share>/ voran\n", dir.c_str());
    return 0;
}
