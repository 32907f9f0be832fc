// Data file of a generated pavement for timing module CVCR in a whole run.
//
//   cvcr_pavement NX [memory|mul] [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for a strip of NX x 6 x 8 MTH20
// elements (cells of 0.1 m along x, the direction of travel, 0.25 m across
// over a width of 1.5 m): from the top 0.08 m of E = 5400 (one cell), 0.30 m
// of E = 400 (two cells) and 1.00 m of E = 50 (five cells), nu = 0.35, all
// linear elastic (model 1, so every element is a line of its own); the base
// fixed, rollers on the four sides; the load of a pressure of 0.662 on a
// 0.2 m x 0.2 m footprint, spread as a uniform pressure over the two top
// cells at mid-length against the side y = 0 (consistent nodal forces).
// The nodes are numbered cross-section after cross-section along x, so that
// the skyline profile stays that of a section.  CVCR runs with the
// CPU reports of every phase and iteration (option CPU 2) on the skyline
// path in memory or on the multifrontal path (METIS ordering, factors in
// memory).  NX = 141 gives about 1E5 equations.
//
// bench/cvcr_pavement.sh runs it and prints the wall time, the peak memory
// and the phase times.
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

constexpr int kNy = 6, kNz = 8;
constexpr int kMth20[20][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2},
                               {0, 2, 2}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1},
                               {2, 2, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 2}, {1, 2, 2}, {0, 1, 2}};
// Cell boundaries from the base: five cells of 0.2, two of 0.15, one of 0.08.
const double kZ[kNz + 1] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.15, 1.30, 1.38};

double z_at(int h) { return h % 2 == 0 ? kZ[h / 2] : 0.5 * (kZ[h / 2] + kZ[h / 2 + 1]); }

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: cvcr_pavement NX [memory|mul] [DIR]\n");
        return 2;
    }
    const int nx = std::atoi(argv[1]);
    const std::string mode = argc > 2 ? argv[2] : "memory";
    const std::string dir = argc > 3 ? argv[3] : ".";
    if (nx < 2 || (mode != "memory" && mode != "mul")) {
        std::fprintf(stderr, "cvcr_pavement: NX of at least 2, path memory or mul\n");
        return 2;
    }
    // Nodes: half-step indices with at most one odd, x slowest.
    std::map<std::array<int, 3>, int> number;
    std::vector<std::array<int, 3>> at;
    for (int i = 0; i <= 2 * nx; ++i)
        for (int j = 0; j <= 2 * kNy; ++j)
            for (int k = 0; k <= 2 * kNz; ++k) {
                if ((i % 2) + (j % 2) + (k % 2) > 1) continue;
                number[{i, j, k}] = int(at.size()) + 1;
                at.push_back({i, j, k});
            }
    std::ofstream out(dir + "/etude_calc.data");
    out.precision(10);
    out << "EXEC\nCOOR\n0 0\n" << at.size() << " 3\n";
    for (const auto &p : at) out << 0.05 * p[0] << ' ' << 0.125 * p[1] << ' ' << z_at(p[2]) << '\n';
    const int nelt = nx * kNy * kNz;
    out << "ELEM\n0 0\n" << nelt << " 3\n";
    {
        ListWriter w(out);
        for (int e = 0; e <= nelt; ++e) w.add(20 * e + 1);
    }
    std::vector<int> group;
    for (int cz = 0; cz < kNz; ++cz)
        for (int cy = 0; cy < kNy; ++cy)
            for (int cx = 0; cx < nx; ++cx) {
                ListWriter w(out);
                for (const auto &o : kMth20) w.add(number.at({2 * cx + o[0], 2 * cy + o[1], 2 * cz + o[2]}));
                group.push_back(cz < 5 ? 1 : (cz < 7 ? 2 : 3));
            }
    {
        ListWriter w(out);
        for (int e = 0; e < nelt; ++e) w.add("MTH20");
    }
    {
        ListWriter w(out);
        for (int g : group) w.add(g);
    }
    for (const char *e : {"50.", "400.", "5400."}) out << "layer\n1 0.0 " << e << " 0.35\n";

    // Conditions by code: the base fixed, each side holds its normal.
    std::map<std::string, std::vector<int>> by_code;
    for (const auto &p : at) {
        int hx = p[0] == 0 || p[0] == 2 * nx, hy = p[1] == 0 || p[1] == 2 * kNy, hz = 0;
        if (p[2] == 0) hx = hy = hz = 1;
        if (hx + hy + hz == 0) continue;
        by_code[std::to_string(hx) + ' ' + std::to_string(hy) + ' ' + std::to_string(hz)].push_back(
            number.at(p));
    }
    out << "COND\n0\nNUL\n";
    for (const auto &[code, nodes] : by_code) {
        out << "2\n";
        ListWriter w(out);
        w.add(nodes.size());
        for (int n : nodes) w.add(n);
        w.flush();
        out << code << '\n';
    }
    out << "0\n";

    // The footprint's load over two top cells at mid-length against y = 0.
    std::map<int, double> force;
    const double q = 0.662, area = 0.1 * 0.25, scale = 0.2 * 0.2 / (2 * area);
    for (int cx = nx / 2 - 1; cx <= nx / 2; ++cx)
        for (int a = 0; a <= 2; ++a)
            for (int b = 0; b <= 2; ++b) {
                if (a == 1 && b == 1) continue;
                const bool corner = a != 1 && b != 1;
                force[number.at({2 * cx + a, b, 2 * kNz})] += -q * area * scale * (corner ? -1.0 / 12 : 1.0 / 3);
            }
    out << "CHAR\n1\nSOL\n0\n2\n";
    {
        ListWriter w(out);
        w.add(force.size());
        for (const auto &[n, f] : force) w.add(n);
    }
    out << "3\n";
    {
        ListWriter w(out);
        for (const auto &[n, f] : force) w.add(f);
    }
    out << "0\n";
    out << "CVCR\n1\n20.\n10 1.E-6\n0 0 0\nCPU\n2\n";
    if (mode == "mul") out << "MUL\n1 0\n";
    out << "STOP\n";

    // LVA: a column height of two cells' worth of equations over every
    // equation, more than the profile of the section numbering.
    const int64_t neq = 3 * int64_t(at.size());
    const int64_t per_cell = 3 * int64_t(at.size()) / nx;
    const Profile p{neq, neq * 2 * per_cell, 2 * per_cell, 3 * per_cell / 2};
    write_sizing(dir, lva_for(p, mode == "mul" ? "mul" : "memory", 400000000), 200000000);
    std::printf("%d elements, %zu nodes, about %lld equations\n", nelt, at.size(), static_cast<long long>(neq));
    return 0;
}
