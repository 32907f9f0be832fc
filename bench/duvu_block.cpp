// Data file of a generated block of bricks yielding under DUVU's tangent
// method, for timing the element matrices of a non-linear run
// (bench/duvu_block.sh).
//
//   duvu_block NX NY NZ [mul|memory] [DIR] [MTH20|MTH8]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a block of NX x NY x NZ bricks (default MTH20) of unit
// side along x, y, z (slightly skewed, so that no two elements share a
// matrix), numbered layer by layer along z: von Mises with linear
// hardening (model 12: E = 3E4, nu = 0.25, shear strength 5, slope 300),
// the base z = 0 fixed, the top z = NZ moved down by 0.0005 NZ and pushed
// along x; then DUVU in three increments (factors 0.3, 0.5, 0.65 of both)
// by the tangent method (method 2: a new matrix of option 21 at every
// iteration), on the multifrontal solver (mul, the default) or the
// skyline in memory.  Equations: about 3 (NX + 1)(NY + 1) NZ for MTH8 and
// four times as many for MTH20 (20 x 10 x 10 MTH20 give 2.7E4, 30 x 15 x
// 15 8.7E4).  Every iteration assembles and factorises a matrix: the step
// times that voran prints are mostly those, with the element passes.
#include "study_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: %s NX NY NZ [mul|memory] [DIR] [MTH20|MTH8]\n", argv[0]);
        return 2;
    }
    const int64_t nx = std::atol(argv[1]), ny = std::atol(argv[2]), nz = std::atol(argv[3]);
    const std::string mode = argc >= 5 ? argv[4] : "mul";
    const std::string dir = argc >= 6 ? argv[5] : ".";
    const std::string type = argc >= 7 ? argv[6] : "MTH20";
    if (nx < 1 || ny < 1 || nz < 1 || (mode != "mul" && mode != "memory") || (type != "MTH20" && type != "MTH8")) {
        std::fprintf(stderr, "duvu_block: bad arguments\n");
        return 2;
    }
    const bool quadratic = type == "MTH20";
    // Nodes on the doubled grid: the corners (even coordinates) and, for
    // MTH20, the mid-edges (one odd coordinate); numbered along x, y, then z.
    const int64_t gx = 2 * nx + 1, gy = 2 * ny + 1, gz = 2 * nz + 1;
    std::vector<int64_t> number(static_cast<size_t>(gx * gy * gz), 0);
    const auto at = [&](int64_t a, int64_t b, int64_t c) -> int64_t & {
        return number[static_cast<size_t>(a + gx * (b + gy * c))];
    };
    int64_t nodes = 0, base = 0;
    std::ostringstream coordinates;
    coordinates.precision(17);
    for (int64_t c = 0; c < gz; ++c)
        for (int64_t b = 0; b < gy; ++b)
            for (int64_t a = 0; a < gx; ++a) {
                const int odd = int(a & 1) + int(b & 1) + int(c & 1);
                if (odd > (quadratic ? 1 : 0)) continue;
                at(a, b, c) = ++nodes;
                if (c == 0) ++base;
                const double x = a / 2.0, y = b / 2.0, z = c / 2.0;
                coordinates << x + 0.07 * y << ' ' << y + 0.03 * x << ' ' << z + 0.05 * std::fmod(x + y, 3.0) << '\n';
            }
    const int64_t cells = nx * ny * nz;
    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << nodes << " 3\n" << coordinates.str();
    const int per = quadratic ? 20 : 8;
    out << "ELEM\n1 0\n" << cells << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= cells; ++e) w.add(1 + per * e);
    }
    // Corners of the face z- and of the face z+, then the mid-edges of the
    // face z-, of the vertical edges and of the face z+.
    static constexpr int ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                       {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                       {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                       {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nz; ++k)
            for (int64_t j = 0; j < ny; ++j)
                for (int64_t i = 0; i < nx; ++i)
                    for (int t = 0; t < per; ++t) w.add(at(2 * i + 1 + ref[t][0], 2 * j + 1 + ref[t][1], 2 * k + 1 + ref[t][2]));
    }
    for (int64_t e = 0; e < cells; ++e) out << type << '\n';
    out << cells << "*1\n";
    out << "block\n12 0.0 3.0E4 0.25 5. 300.\n";
    // The top nodes are the last ones: moved down by 0.0005 NZ, and pushed
    // along x by 1 a node (a third of that a node for MTH20, whose faces
    // have three nodes for one of MTH8).
    const int64_t top1 = nodes, top0 = at(0, 0, gz - 1), ntop = top1 - top0 + 1;
    out << "COND\n0\nNUL\n1\n1 " << base << " 1\n1 1 1\n0\n";
    out << "IMP\n1\n" << top0 << ' ' << top1 << " 1\n3\n" << ntop << '*' << -0.0005 * static_cast<double>(nz)
        << "\n0\n";
    const double share = quadratic ? 1.0 / 3.0 : 1.0;
    out << "CHAR\n0\nSOL\n0\n1\n" << top0 << ' ' << top1 << " 1\n1\n" << ntop << '*' << share << "\n0\n";
    // The factors of the load case, then of the prescribed values.
    out << "DUVU\n1\n3 30 1e-5\n2\n0.3 0.5 0.65\n0.3 0.5 0.65\n";
    if (mode == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";
    // Skyline figures of the numbering: an element spans at most two
    // layers of nodes and a few more along x.
    Profile p;
    p.neq = 3 * (nodes - base);
    p.hmax = 3 * ((nodes - base) / std::max<int64_t>(nz, 1) * (quadratic ? 2 : 1) + 2 * gx + 4);
    p.hmean = p.hmax;
    p.terms = p.neq * p.hmean;
    write_sizing(dir, lva_for(p, mode, p.terms + p.terms / 10 + 1000000), std::max<int64_t>(20000, 6 * cells + 1000));
    std::printf("duvu_block: %lld %s, %lld equations, path %s\n", static_cast<long long>(cells), type.c_str(),
                static_cast<long long>(p.neq), mode.c_str());
    return 0;
}
