// Data file of a generated cantilever of 20-node bricks for timing module
// DUVU with the multifrontal solver in a whole run (bench/duvu_cantilever.sh).
//
//   duvu_cantilever NX NY NZ [DIR [INCREMENTS [MATERIAL]]]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a beam of NX x NY x NZ MTH20 elements (27-point rule) of
// unit side along x, y, z: Von Mises without hardening (model 11, E = 1000,
// nu = 0.3, k = 1), every degree of freedom of the face x = 0 fixed, a
// vertical load shared equally by the nodes of the face x = NX.  DUVU (IMET
// 2, tangent stiffness, on MUL) raises it in five increments to 0.2, 0.4,
// 0.6, 0.8 and 0.95 of the beam's collapse load P = sqrt(3) k NY NZ^2 /
// (4 NX): first yield (2/3 of it in beam theory) comes in increment 4.
// INCREMENTS (1 to 5, default 5) keeps the first ones only: the difference
// of the CPU times of two runs gives that of the increments between them.
// MATERIAL, when given, replaces the group's model record (the model number
// and its reals, e.g. "21 0.0 1000.0 0.3 0. 30. 30. 10. 1." for
// Mohr-Coulomb with affine hardening); the load stays that of Von Mises.
// Equations: about 13 NX NY NZ; NX = 60, NY = NZ = 6 give 32,760 and
// NX = 80, NY = NZ = 10 110,880.
#include "cantilever_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The collapse load of the tip load in beam theory: the plastic moment
// sigma_y NY NZ^2 / 4 at the fixed end, sigma_y = sqrt(3) k.
double collapse_load(const Beam &beam, double k) {
    return std::sqrt(3.0) * k * beam.ny * double(beam.nz) * beam.nz / (4.0 * beam.nx);
}

void write_data(const Beam &beam, const std::string &path, int32_t increments, const std::string &material) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    out << "EXEC\nCOMT\nCantilever of " << beam.nx << " x " << beam.ny << " x " << beam.nz
        << " MTH20 of Von Mises material, end x = 0 fixed, tip load up to 0.95 of collapse.\n\n";

    write_mesh(out, beam);
    // Model 11: density, E, nu, k.
    if (material.empty())
        out << "Von Mises bricks\n11 0.0 1000.0 0.3 1.0\n";
    else
        out << "Bricks\n" << material << "\n";

    write_supports_and_tip_load(out, beam);

    // MEXE 2: the iterations on the screen.  Five increments, at most 100
    // iterations each, tolerance 1E-4, IMET 2; the total factors of the
    // load case.
    const double pc = collapse_load(beam, 1.0);
    out << "DUVU\n2\n" << increments << " 100 1.E-4\n2\n";
    const double factors[5] = {0.2, 0.4, 0.6, 0.8, 0.95};
    for (int32_t i = 0; i < increments; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%.17g ", factors[i] * pc);
        out << value;
    }
    out << "\nMUL\n1 0\nSTOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: duvu_cantilever NX NY NZ [DIR [INCREMENTS [MATERIAL]]]\n");
        return 2;
    }
    Beam beam;
    beam.nx = std::atoi(argv[1]);
    beam.ny = std::atoi(argv[2]);
    beam.nz = std::atoi(argv[3]);
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t increments = argc >= 6 ? std::atoi(argv[5]) : 5;
    const std::string material = argc >= 7 ? argv[6] : "";
    if (beam.nx < 1 || beam.ny < 1 || beam.nz < 1 || beam.nx > 400 || beam.ny > 200 || beam.nz > 200 ||
        increments < 1 || increments > 5) {
        std::fprintf(stderr, "duvu_cantilever: NX from 1 to 400, NY and NZ from 1 to 200, INCREMENTS from 1 to 5\n");
        return 2;
    }
    beam.build();
    const Profile profile = skyline_profile(beam);
    const int64_t neq = profile.neq;
    // The LVA of the sparse path as for LINE: the skyline profile of the
    // numbering and a tenth more.
    const int64_t lva = std::min<int64_t>(kLvaMax, 11 * profile.terms / 10 + 1000000);
    const int64_t lwa = std::max<int64_t>(20000, 6 * beam.elements() + 1000);
    write_data(beam, dir + "/etude_calc.data", increments, material);
    write_sizing(dir, lva, lwa);
    std::printf("cantilever %d x %d x %d  nodes %lld  elements %lld  equations %lld  collapse load %.6g  LVA %lld\n",
                beam.nx, beam.ny, beam.nz, (long long)beam.nodes, (long long)beam.elements(), (long long)neq,
                collapse_load(beam, 1.0), (long long)lva);
    return 0;
}
