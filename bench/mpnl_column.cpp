// Data file of a generated soil column for timing module MPNL in a whole
// run.
//
//   mpnl_column W H [IMET1] [DIR] [STEPS]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA for the plane-strain column of
// bench/mpli_column.cpp (W x H OBQ8 cells of side 0.1, E = 10 MPa,
// nu = 0.25, b = 1, M = 60 MPa, k = 1E-9, the sides on rollers, the base
// fixed and impervious, the top drained and loaded by 120 kPa from the
// first step on, the temperature held at 0), then MPNL with the method code
// IMET1 (default 3, Newton with a non-symmetric matrix rebuilt at every
// step), NITER 10, TOL 1E-6 and STEPS (default 20) equal steps of 0.1 s, no
// result set stored.  W = 10, H = 520 gives about 5E4 equations.  The
// skyline stays in memory (LVA holds both triangles of the profile).
//
// bench/mpnl_column.sh runs it and prints the wall time, the peak memory,
// the screen's time of the first assembly and factorisation and of every
// step with its iterations, and from these the time per factorisation and
// per iteration.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Column {
    int32_t w = 0, h = 0;
    // Row r = 0 .. 2H: even rows hold 2W + 1 nodes, odd rows W + 1.
    int64_t row_start(int32_t r) const { return int64_t(r / 2) * (3 * w + 2) + (r % 2 == 1 ? 2 * w + 1 : 0); }
    int64_t nodes() const { return row_start(2 * h) + 2 * w + 1; }
    int64_t even(int32_t r, int32_t i) const { return row_start(r) + i + 1; } // i = 0 .. 2W
    int64_t odd(int32_t r, int32_t c) const { return row_start(r) + c + 1; }  // c = 0 .. W
    // Cell (c, l): corners counter-clockwise from the bottom left, then the
    // mid-sides.
    std::vector<int64_t> cell(int32_t c, int32_t l) const {
        const int32_t b = 2 * l, m = b + 1, t = b + 2;
        return {even(b, 2 * c), even(b, 2 * c + 2), even(t, 2 * c + 2), even(t, 2 * c),
                even(b, 2 * c + 1), odd(m, c + 1), even(t, 2 * c + 1), odd(m, c)};
    }
};

// The skyline of every degree of freedom numbered (4 per node, node order).
Profile skyline_profile(const Column &col) {
    const int64_t neq = 4 * col.nodes();
    std::vector<int64_t> lowest(std::size_t(neq) + 1);
    for (int64_t i = 1; i <= neq; ++i) lowest[std::size_t(i)] = i;
    for (int32_t l = 0; l < col.h; ++l)
        for (int32_t c = 0; c < col.w; ++c) {
            const auto nodes = col.cell(c, l);
            const int64_t first = 4 * (*std::min_element(nodes.begin(), nodes.end()) - 1) + 1;
            for (int64_t n : nodes)
                for (int64_t d = 0; d < 4; ++d) {
                    const std::size_t i = std::size_t(4 * (n - 1) + 1 + d);
                    lowest[i] = std::min(lowest[i], first);
                }
        }
    Profile p;
    p.neq = neq;
    for (int64_t i = 1; i <= neq; ++i) {
        const int64_t height = i - lowest[std::size_t(i)];
        p.terms += height;
        p.hmax = std::max(p.hmax, height);
    }
    p.hmean = neq > 0 ? p.terms / neq + 1 : 0;
    return p;
}

void write_list(std::ostream &out, const std::vector<int64_t> &nodes) {
    out << nodes.size() << '\n';
    ListWriter w(out);
    for (int64_t n : nodes) w.add(n);
}

void write_data(const Column &col, int32_t imet1, int32_t steps, const std::string &path) {
    std::ofstream out(path);
    const double a = 0.1;
    out << "EXEC\nCOOR\n1 0\n" << col.nodes() << " 2\n";
    {
        ListWriter w(out);
        for (int32_t r = 0; r <= 2 * col.h; ++r) {
            const bool full = r % 2 == 0;
            for (int32_t i = 0; i <= (full ? 2 * col.w : col.w); ++i) {
                w.add(full ? i * a / 2 : i * a);
                w.add(r * a / 2);
            }
        }
    }
    const int64_t nelt = int64_t(col.w) * col.h;
    out << "ELEM\n1 0\n" << nelt << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= nelt; ++e) w.add(1 + 8 * e);
    }
    {
        ListWriter w(out);
        for (int32_t l = 0; l < col.h; ++l)
            for (int32_t c = 0; c < col.w; ++c)
                for (int64_t n : col.cell(c, l)) w.add(n);
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add("OBQ8");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < nelt; ++e) w.add(1);
    }
    out << "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";

    // One condition set: T everywhere, u_x on the sides, u_x and u_y at the
    // base, p on the top.
    std::vector<int64_t> all, sides, base, top;
    for (int64_t n = 1; n <= col.nodes(); ++n) all.push_back(n);
    for (int32_t r = 0; r <= 2 * col.h; ++r) {
        const bool full = r % 2 == 0;
        sides.push_back(full ? col.even(r, 0) : col.odd(r, 0));
        sides.push_back(full ? col.even(r, 2 * col.w) : col.odd(r, col.w));
    }
    for (int32_t i = 0; i <= 2 * col.w; ++i) base.push_back(col.even(0, i));
    for (int32_t i = 0; i <= 2 * col.w; ++i) top.push_back(col.even(2 * col.h, i));
    out << "COND\n0\nNUL\n2\n";
    write_list(out, all);
    out << "0 0 0 1\n2\n";
    write_list(out, sides);
    out << "1 0 0 1\n2\n";
    write_list(out, base);
    out << "1 1 0 1\n2\n";
    write_list(out, top);
    out << "0 0 1 1\n0\n";
    // 120 kPa over the top: a / 6, 4 a / 6 and a / 6 of it on each edge's
    // nodes.
    out << "CHAR\n0\nSOL\n0\n2\n";
    write_list(out, top);
    out << "2\n";
    {
        ListWriter w(out);
        for (int32_t i = 0; i <= 2 * col.w; ++i) {
            const double share = i % 2 == 1 ? 4.0 / 6 : (i == 0 || i == 2 * col.w ? 1.0 / 6 : 2.0 / 6);
            char value[32];
            std::snprintf(value, sizeof value, "%.17g", -1.2e5 * a * share);
            w.add(value);
        }
    }
    out << "0\n";
    out << "MPNL\n0\n10 1.E-6\n" << imet1 << '\n' << steps + 1 << "\n0. " << steps << "*0.1\nCFT\n0. " << steps
        << "*1.\nSRE\n" << steps + 1 << "*0\n0\n";
    out << "STOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: mpnl_column W H [IMET1] [DIR] [STEPS]\n");
        return 2;
    }
    Column col;
    col.w = std::atoi(argv[1]);
    col.h = std::atoi(argv[2]);
    const int32_t imet1 = argc >= 4 ? std::atoi(argv[3]) : 3;
    const std::string dir = argc >= 5 ? argv[4] : ".";
    const int32_t steps = argc >= 6 ? std::atoi(argv[5]) : 20;
    const bool known = imet1 == 0 || imet1 == 1 || imet1 == 11 || imet1 == 2 || imet1 == 21 || imet1 == 3 ||
                       imet1 == 31;
    if (col.w < 1 || col.w > 1000 || col.h < 1 || col.h > 100000 || !known || steps < 1 || steps > 100000) {
        std::fprintf(stderr, "mpnl_column: W from 1 to 1000, H from 1 to 100000, IMET1 0, 1, 11, 2, 21, 3 or 31, "
                             "STEPS from 1 to 100000\n");
        return 2;
    }
    const Profile p = skyline_profile(col);
    // Both triangles of a non-symmetric matrix (IMET1 3, 31) in memory.
    const int64_t lva = std::min<int64_t>(kLvaMax, 2 * (p.terms + p.terms / 10) + 1000000);
    const int64_t nelt = int64_t(col.w) * col.h;
    const int64_t lwa = std::max<int64_t>(20000, 6 * nelt + 1000);
    write_data(col, imet1, steps, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    // The equations: u_x, u_y and p of every node, less u_x on the sides,
    // u_x and u_y at the base (its corners on the sides) and p on the top.
    const int64_t across = 2 * int64_t(col.w) + 1;
    const int64_t neq = 3 * col.nodes() - 2 * (2 * int64_t(col.h) + 1) - (across - 2) - across - across;
    std::printf("W %d  H %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  "
                "IMET1 %d  LVA %lld  steps %d\n",
                col.w, col.h, (long long)col.nodes(), (long long)nelt, (long long)neq, (long long)p.terms,
                (long long)p.hmean, imet1, (long long)lva, steps);
    return 0;
}
