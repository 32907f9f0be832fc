// Data file of a 2D pavement with visco-elastic layers for timing the line
// laws of module CVCR in a whole run.
//
//   cvcr_viscous_lines [NLIGN] [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a plane-strain strip of
// MBQ8 cells of 0.05 m along x, the direction of travel, NLIGN (default 200)
// to a line, in 13 rows from the base: 1.00 m of soil (model 1, E = 50, four
// rows), 0.30 m of granular base (Boyce law, model 83, three rows), then
// two bituminous layers of three lines each, 0.12 m of Burgers (model 104)
// and 0.06 m of Huet-Sayegh (model 102) whose temperature falls from 20 at
// the surface to 10 at the bottom of the bituminous layers (option TET,
// a profile in depth).  The base is fixed, the two ends hold u_x; a
// pressure of 0.662 acts on 0.2 m of the surface at mid-length (consistent
// nodal forces).  CVCR runs 10 secant iterations at most, SPEED = 20, with
// the CPU reports of every iteration (option CPU 2).  The visco-elastic
// lines cost (3 NLIGN)^2 creep integrals each per iteration.
//
// bench/cvcr_viscous_lines.sh runs it and prints the wall time, the peak
// memory and the time of every iteration.
#include "study_files.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kMbq8[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
constexpr int kRows = 13;
// Cell boundaries from the base and the group of each row.
const double kY[kRows + 1] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.1, 1.2, 1.3, 1.34, 1.38, 1.42, 1.44, 1.46, 1.48};
const int kGroup[kRows] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};

double y_at(int h) { return h % 2 == 0 ? kY[h / 2] : 0.5 * (kY[h / 2] + kY[h / 2 + 1]); }

} // namespace

int main(int argc, char **argv) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: cvcr_viscous_lines [NLIGN] [DIR]\n");
        return 2;
    }
    const int nx = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string dir = argc > 2 ? argv[2] : ".";
    if (nx < 8) {
        std::fprintf(stderr, "cvcr_viscous_lines: NLIGN of at least 8\n");
        return 2;
    }
    const double dx = 0.05;
    // Nodes: half-step indices with at most one odd, x slowest (a narrow
    // skyline).
    std::map<std::array<int, 2>, int> number;
    std::vector<std::array<int, 2>> at;
    for (int i = 0; i <= 2 * nx; ++i)
        for (int k = 0; k <= 2 * kRows; ++k) {
            if ((i % 2) + (k % 2) > 1) continue;
            number[{i, k}] = int(at.size()) + 1;
            at.push_back({i, k});
        }
    std::ofstream out(dir + "/etude_calc.data");
    out.precision(10);
    out << "EXEC\nCOOR\n0 0\n" << at.size() << " 2\n";
    for (const auto &p : at) out << 0.5 * dx * p[0] << ' ' << y_at(p[1]) << '\n';
    // Elements line after line from the base, along x in each line.
    const int nelt = nx * kRows;
    out << "ELEM\n0 0\n" << nelt << " 4\n";
    {
        ListWriter w(out);
        for (int e = 0; e <= nelt; ++e) w.add(8 * e + 1);
    }
    for (int r = 0; r < kRows; ++r)
        for (int cx = 0; cx < nx; ++cx) {
            ListWriter w(out);
            for (const auto &o : kMbq8) w.add(number.at({2 * cx + o[0], 2 * r + o[1]}));
        }
    {
        ListWriter w(out);
        for (int e = 0; e < nelt; ++e) w.add("MBQ8");
    }
    {
        ListWriter w(out);
        for (int r = 0; r < kRows; ++r)
            for (int cx = 0; cx < nx; ++cx) w.add(kGroup[r]);
    }
    // Soil; Boyce granular base (Ka = 50, Ga = 40, Pa = 0.1, Pc = 0, n =
    // 0.4, Gamma = 1); Burgers (E1 = E2 = 10000, eta1 = 1E4, eta2 = 100);
    // Huet-Sayegh (E_inf = 30000, E0 = 20, k = 0.2, h = 0.6, delta = 2, ln
    // tau = -0.3 theta).  The second value is the flat-rate modulus of the
    // stiffness.
    out << "soil\n1 1 0.0 50. 0.35\n";
    out << "granular\n83 1 0.0 200. 0.35 50. 40. 0.1 0. 0.4 1.\n";
    out << "burgers\n104 1 0.0 8000. 0.35 10000. 10000. 1.E4 100.\n";
    out << "huet\n102 1 0.0 15000. 0.35 30000. 20. 0.2 0.6 2. 0. -0.3 0.\n";

    std::vector<int> ends, base;
    for (const auto &p : at) {
        if (p[1] == 0)
            base.push_back(number.at(p));
        else if (p[0] == 0 || p[0] == 2 * nx)
            ends.push_back(number.at(p));
    }
    out << "COND\n0\nNUL\n";
    for (const auto *list : {&ends, &base}) {
        out << "2\n";
        ListWriter w(out);
        w.add(list->size());
        for (int n : *list) w.add(n);
        w.flush();
        out << (list == &ends ? "1 0\n" : "1 1\n");
    }
    out << "0\n";

    // The pressure on the four surface cells at mid-length.
    std::map<int, double> force;
    const double q = 0.662;
    for (int cx = nx / 2 - 2; cx < nx / 2 + 2; ++cx) {
        const double load = -q * dx;
        force[number.at({2 * cx, 2 * kRows})] += load / 6;
        force[number.at({2 * cx + 1, 2 * kRows})] += 4 * load / 6;
        force[number.at({2 * cx + 2, 2 * kRows})] += load / 6;
    }
    out << "CHAR\n1\nSOL\n0\n2\n";
    {
        ListWriter w(out);
        w.add(force.size());
        for (const auto &[n, f] : force) w.add(n);
    }
    out << "2\n";
    {
        ListWriter w(out);
        for (const auto &[n, f] : force) w.add(f);
    }
    out << "0\n";
    out << "CVCR\n" << nx << "\n20.\n10 1.E-4\n0 0 0\nTET\n1\n2\n1.49 20. 1.29 10.\nCPU\n2\nSTOP\n";

    // LVA: the skyline of a section numbering, generously.
    const int64_t neq = 2 * int64_t(at.size());
    const int64_t height = 2 * 2 * (2 * kRows + 1 + kRows + 1);
    write_sizing(dir, neq * height * 2 + 1000000, 20000000);
    std::printf("%d elements, %zu nodes, about %lld equations, %d visco-elastic "
                "lines of %d elements\n",
                nelt, at.size(), static_cast<long long>(neq), 6, nx);
    return 0;
}
