// Data file of a generated plate for timing module PROB in a whole run.
//
//   prob_plate NX NY INCREMENTS [DIR [SOLVER]]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a plate of NX x NY unit squares in plane stress, each cut
// into two MBT6 of material model 108 (E = 3E4, nu = 0.2, tensile strengths
// drawn with the size effect), every triangle on nodes of its own and an
// FDQ6 on every inner side, so that cracks can run along any side.  The
// base is held and the top, held horizontally, is pulled vertically by LIM
// in INCREMENTS equal steps to five times the displacement at which the
// mean strength is reached, well past the first cracks.
// Option REA sums the reactions of the top ("top.txt").  Triangles are
// numbered row by row, their nodes with them, so the skyline height stays
// about 24 NX equations.  SOLVER "skyline" (the default) or "mul" (option
// MUL: the multifrontal solver, which factorises again only the fronts a
// crack reaches).
//
// bench/prob_plate.sh runs it and reports the time, the factorisations and
// substitutions, and the increment of the first through-crack.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int64_t nx = 0, ny = 0;

// Triangle t of square (i, j): 0 the lower one (i,j) (i+1,j) (i+1,j+1), 1
// the upper one (i,j) (i+1,j+1) (i,j+1); its element number and the number
// of its local node k (1-3 corners, 4-6 middles of sides 1-2, 2-3, 3-1).
int64_t triangle(int64_t i, int64_t j, int t) { return 2 * (j * nx + i) + t + 1; }
int64_t node(int64_t i, int64_t j, int t, int k) { return 6 * (triangle(i, j, t) - 1) + k; }

struct Fd {
    int64_t n[6];
};

// The interface between side (p, q) of triangle 1 (counter-clockwise in
// it, local nodes p1 q1 and middle m1) and the same side of triangle 2
// (local nodes p2 at p, q2 at q, middle m2): face 1 (nodes 1, 2, 5) on
// triangle 1, node 4 facing 1 and 3 facing 2 on triangle 2.
Fd interface(int64_t t1p, int64_t t1q, int64_t t1m, int64_t t2p, int64_t t2q, int64_t t2m) {
    return {{t1q, t1p, t2p, t2q, t1m, t2m}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: prob_plate NX NY INCREMENTS [DIR [SOLVER]]\n");
        return 2;
    }
    nx = std::atoll(argv[1]);
    ny = std::atoll(argv[2]);
    const int32_t incr = std::atoi(argv[3]);
    const std::string dir = argc > 4 ? argv[4] : ".";
    const std::string solver = argc > 5 ? argv[5] : "skyline";
    if (nx < 1 || ny < 2 || incr < 1 || (solver != "skyline" && solver != "mul")) {
        std::fprintf(stderr, "prob_plate: NX >= 1, NY >= 2, INCREMENTS >= 1, SOLVER skyline or mul\n");
        return 2;
    }
    const int64_t nsolid = 2 * nx * ny, nnt = 6 * nsolid;
    std::vector<Fd> fds;
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i) {
            // The diagonal: side 3-1 of the lower triangle, 1-2 of the upper.
            fds.push_back(interface(node(i, j, 0, 3), node(i, j, 0, 1), node(i, j, 0, 6), node(i, j, 1, 2),
                                    node(i, j, 1, 1), node(i, j, 1, 4)));
            // The right side: 2-3 of the lower triangle, 3-1 of the upper
            // triangle of the next square.
            if (i + 1 < nx)
                fds.push_back(interface(node(i, j, 0, 2), node(i, j, 0, 3), node(i, j, 0, 5), node(i + 1, j, 1, 1),
                                        node(i + 1, j, 1, 3), node(i + 1, j, 1, 6)));
            // The top: 2-3 of the upper triangle, 1-2 of the lower triangle
            // of the square above.
            if (j + 1 < ny)
                fds.push_back(interface(node(i, j, 1, 2), node(i, j, 1, 3), node(i, j, 1, 5), node(i, j + 1, 0, 2),
                                        node(i, j + 1, 0, 1), node(i, j + 1, 0, 4)));
        }
    const int64_t nelt = nsolid + static_cast<int64_t>(fds.size());

    std::ofstream out(dir + "/etude_calc.data");
    out << "EXEC\nCOOR\n1 0\n" << nnt << " 2\n";
    for (int64_t j = 0; j < ny; ++j)
        for (int64_t i = 0; i < nx; ++i)
            for (int t = 0; t < 2; ++t) {
                const double x = double(i), y = double(j);
                const double c[3][2] = {{x, y}, {x + 1, t == 0 ? y : y + 1}, {t == 0 ? x + 1 : x, y + 1}};
                for (int k = 0; k < 3; ++k) out << c[k][0] << ' ' << c[k][1] << '\n';
                for (int k = 0; k < 3; ++k) {
                    const int l = (k + 1) % 3;
                    out << 0.5 * (c[k][0] + c[l][0]) << ' ' << 0.5 * (c[k][1] + c[l][1]) << '\n';
                }
            }
    out << "ELEM\n1 0\n" << nelt << " 2\n";
    {
        ListWriter w(out);
        int64_t next = 1;
        w.add(next);
        for (int64_t k = 0; k < nelt; ++k) w.add(next += 6);
    }
    {
        ListWriter w(out);
        for (int64_t n = 1; n <= nnt; ++n) w.add(n);
        for (const Fd &f : fds)
            for (int64_t n : f.n) w.add(n);
    }
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < nsolid ? "MBT6" : "FDQ6");
    }
    {
        ListWriter w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < nsolid ? 1 : 2);
    }
    out << "concrete\n108 3 0 1 1 2.4 30000. 0.2 0.02 40. 10.\n1.\ninterfaces\n2 3 1 1.E4 3. 1. 30. 0. 1.\n";

    // The base held, the top held horizontally and pulled vertically (a
    // triangle left hanging on its top side keeps both directions).
    std::vector<int64_t> base, top;
    for (int64_t i = 0; i < nx; ++i) {
        for (int k : {1, 4, 2}) base.push_back(node(i, 0, 0, k));
        for (int k : {3, 5, 2}) top.push_back(node(i, ny - 1, 1, k));
    }
    const double strain = 5.0 * 3.0 / 30000.0, utop = strain * double(ny);
    const auto prescribe = [&](const std::vector<int64_t> &nodes, int rank, double value) {
        out << "2\n" << nodes.size() << '\n';
        {
            ListWriter w(out);
            for (int64_t n : nodes) w.add(n);
        }
        out << rank << '\n';
        ListWriter w(out);
        for (std::size_t k = 0; k < nodes.size(); ++k) w.add(value);
    };
    out << "COND\n1\nIMP\n";
    prescribe(base, 1, 0.0);
    prescribe(base, 2, 0.0);
    prescribe(top, 1, 0.0);
    prescribe(top, 2, utop);
    out << "0\n";
    out << "PROB\n0\n12 34\n" << incr << " 500 1.E-4\n1 0 0 0\nLIM\n";
    {
        ListWriter w(out);
        for (int32_t k = 1; k <= incr; ++k) w.add(double(k) / incr);
    }
    out << "REA\ntop.txt\n2 2\n0. " << ny << ". " << nx << ". " << ny << ".\n";
    if (solver == "mul") out << "MUL\n1 0\n";

    // About 12 equations a triangle and a skyline height of 24 NX, with room
    // for the rest of the run.
    Profile prof;
    prof.neq = 2 * nnt;
    prof.terms = prof.neq * (30 * nx + 60);
    write_sizing(dir, std::min<int64_t>(kLvaMax, prof.terms + 4 * prof.neq + 2000000),
                 std::max<int64_t>(20000, 8 * nelt + 1000));
    std::printf("%lld nodes, %lld solids, %lld interfaces, %d increments\n", static_cast<long long>(nnt),
                static_cast<long long>(nsolid), static_cast<long long>(fds.size()), incr);
    return 0;
}
