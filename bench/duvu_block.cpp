// Data file of a generated block of 8-node bricks yielding under DUVU's
// tangent method, for timing the element matrices of a non-linear run
// (bench/duvu_block.sh).
//
//   duvu_block NX NY NZ [mul|memory] [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a block of NX x NY x NZ MTH8 of unit side along x, y, z
// (slightly skewed, so that no two elements share a matrix): Mohr-Coulomb
// without hardening (model 10: E = 3E4, nu = 0.25, c = 5, phi = psi = 30),
// the base z = 0 fixed, the top z = NZ pressed down by 4 to 8 a node and
// pushed along x by 2 a node; then DUVU in three increments (factors 0.3,
// 0.5, 0.65) by the tangent method (method 2: a new matrix of option 21 at
// every iteration), on the multifrontal solver (mul, the default) or the
// skyline in memory.  Equations: 3 (NX + 1)(NY + 1) NZ; 40 x 20 x 20 give
// 5.3E4.  The step times that voran prints are mostly assembly and
// factorisation, one of each per iteration.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s NX NY NZ [mul|memory] [DIR]\n", argv[0]);
        return 2;
    }
    const int64_t nx = std::atol(argv[1]), ny = std::atol(argv[2]), nz = std::atol(argv[3]);
    const std::string mode = argc >= 5 ? argv[4] : "mul";
    const std::string dir = argc >= 6 ? argv[5] : ".";
    if (nx < 1 || ny < 1 || nz < 1 || (mode != "mul" && mode != "memory")) {
        std::fprintf(stderr, "duvu_block: bad arguments\n");
        return 2;
    }
    const int64_t px = nx + 1, py = ny + 1, pz = nz + 1, nodes = px * py * pz, cells = nx * ny * nz;
    const auto id = [&](int64_t i, int64_t j, int64_t k) { return 1 + i + j * px + k * px * py; };
    std::ofstream out(dir + "/etude_calc.data");
    out.precision(17);
    out << "EXEC\nCOOR\n1 0\n" << nodes << " 3\n";
    for (int64_t k = 0; k < pz; ++k)
        for (int64_t j = 0; j < py; ++j)
            for (int64_t i = 0; i < px; ++i)
                out << i + 0.07 * j << ' ' << j + 0.03 * i << ' ' << k + 0.05 * ((i + j) % 3) << '\n';
    out << "ELEM\n1 0\n" << cells << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= cells; ++e) w.add(1 + 8 * e);
    }
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nz; ++k)
            for (int64_t j = 0; j < ny; ++j)
                for (int64_t i = 0; i < nx; ++i)
                    for (int64_t n : {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                      id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                      id(i, j + 1, k + 1)})
                        w.add(n);
    }
    for (int64_t e = 0; e < cells; ++e) out << "MTH8\n";
    out << cells << "*1\n";
    out << "block\n10 0.0 3.0E4 0.25 5. 30. 30.\n";
    out << "COND\n0\nNUL\n1\n1 " << px * py << " 1\n1 1 1\n0\n";
    const int64_t top0 = id(0, 0, nz), top1 = id(nx, ny, nz);
    out << "CHAR\n0\nSOL\n0\n1\n" << top0 << ' ' << top1 << " 1\n3\n";
    {
        ListWriter w(out);
        for (int64_t n = top0; n <= top1; ++n) w.add(-4.0 - 4.0 * static_cast<double>(n - top0) / (top1 - top0));
    }
    out << "1\n" << top0 << ' ' << top1 << " 1\n1\n" << top1 - top0 + 1 << "*2.\n0\n";
    out << "DUVU\n1\n3 30 1e-5\n2\n0.3 0.5 0.65\n";
    if (mode == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";
    Profile p;
    p.neq = 3 * px * py * nz;
    p.hmax = 3 * (px * py + px + 2);
    p.hmean = p.hmax;
    p.terms = p.neq * p.hmean;
    write_sizing(dir, lva_for(p, mode, p.terms + p.terms / 10 + 1000000), std::max<int64_t>(20000, 6 * cells + 1000));
    std::printf("duvu_block: %lld elements, %lld equations, path %s\n", static_cast<long long>(cells),
                static_cast<long long>(p.neq), mode.c_str());
    return 0;
}
