// Data file of a generated shell plate for timing module LINE in a whole run.
//
//   line_shell_plate N [memory|blocks|mul|mulio|par] [DIR] [LVA] [COQ4|CMQ4:L|CMQ8:L]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a square plate of side 1 cut into N x N "COQ4" shells, or
// multilayer shells of family 15 of L equal layers ("CMQ4" or the eight-node
// "CMQ8", whose mid-side nodes make about 3 N^2 nodes)
// (thickness 0.01, E = 2.1E5, nu = 0.3), simply supported on its four
// edges (w, u, v and the rotation about the edge normal held), under one
// load case of its own weight (unit weight 100: a load of 1 per unit area,
// downwards), then LINE with the chosen path (as in bench/line_cube.cpp).
// (The face loads of CHAR are timed apart, by bench/char_face_loads.cpp.)
// Nodes are numbered row by row, so the skyline's
// columns reach about 6 N equations up.  The run has about 6 (N + 1)^2
// equations: N = 128 gives 1.0E5, N = 408 1.0E6.  The centre deflection
// approaches Navier's -0.00406 q a^4 / D = -2.1112E-01 here.  CMQ8: N = 75
// gives about 1.0E5 equations.
//
// bench/line_shell_plate.sh writes the study, runs voran and prints the wall
// time, the peak memory and the CPU times of the element loop and the
// solution that voran reports.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Plate {
    int32_t n = 0;          // cells per side
    bool quadratic = false; // eight-node cells: nodes on the grid of half cells but their centres
    int32_t layers = 0;     // 0: standard COQ4 shells
    int32_t grid() const { return quadratic ? 2 * n : n; }
    // Node at grid position (i, j), numbered row by row.
    int64_t node(int32_t i, int32_t j) const {
        if (!quadratic) return 1 + i + int64_t(n + 1) * j;
        const int64_t pair = int64_t(2 * n + 1) + (n + 1);
        return 1 + int64_t(j / 2) * pair + (j % 2 == 0 ? i : 2 * n + 1 + i / 2);
    }
    bool exists(int32_t i, int32_t j) const { return !quadratic || i % 2 == 0 || j % 2 == 0; }
    int64_t nodes() const {
        return quadratic ? int64_t(n + 1) * (2 * n + 1) + int64_t(n) * (n + 1) : int64_t(n + 1) * (n + 1);
    }
    int64_t elements() const { return int64_t(n) * n; }
    int nnel() const { return quadratic ? 8 : 4; }
    void element_nodes(int32_t a, int32_t b, int64_t out[8]) const {
        if (!quadratic) {
            out[0] = node(a, b);
            out[1] = node(a + 1, b);
            out[2] = node(a + 1, b + 1);
            out[3] = node(a, b + 1);
            return;
        }
        const int32_t i = 2 * a, j = 2 * b;
        const int32_t at[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
        for (int k = 0; k < 8; ++k) out[k] = node(i + at[k][0], j + at[k][1]);
    }
    // Ranks held at node (i, j): u, v, w on the edges, theta x on x = 0, 1,
    // theta y on y = 0, 1.
    bool held(int32_t i, int32_t j, int rank) const {
        const bool xedge = i == 0 || i == grid(), yedge = j == 0 || j == grid();
        if (rank <= 3) return xedge || yedge;
        if (rank == 4) return xedge;
        if (rank == 5) return yedge;
        return false;
    }
    std::string type() const { return layers == 0 ? "COQ4" : quadratic ? "CMQ8" : "CMQ4"; }
};

// Equations in degree-of-freedom order (held ones left out) and the
// skyline profile.
Profile skyline_profile(const Plate &p) {
    std::vector<int64_t> equation(6 * p.nodes() + 1, 0);
    Profile s;
    for (int32_t j = 0; j <= p.grid(); ++j)
        for (int32_t i = 0; i <= p.grid(); ++i)
            for (int rank = 1; rank <= 6; ++rank)
                if (p.exists(i, j) && !p.held(i, j, rank)) equation[6 * (p.node(i, j) - 1) + rank] = ++s.neq;
    std::vector<int64_t> lowest(s.neq + 1);
    for (int64_t e = 1; e <= s.neq; ++e) lowest[e] = e;
    int64_t nodes[8];
    for (int32_t j = 0; j < p.n; ++j)
        for (int32_t i = 0; i < p.n; ++i) {
            p.element_nodes(i, j, nodes);
            int64_t low = INT64_MAX;
            for (int k = 0; k < p.nnel(); ++k)
                for (int rank = 1; rank <= 6; ++rank)
                    if (const int64_t e = equation[6 * (nodes[k] - 1) + rank]; e > 0) low = std::min(low, e);
            for (int k = 0; k < p.nnel(); ++k)
                for (int rank = 1; rank <= 6; ++rank)
                    if (const int64_t e = equation[6 * (nodes[k] - 1) + rank]; e > 0)
                        lowest[e] = std::min(lowest[e], low);
        }
    double sum = 0.0;
    for (int64_t e = 1; e <= s.neq; ++e) {
        const int64_t h = e - lowest[e];
        s.terms += h;
        s.hmax = std::max(s.hmax, h);
        sum += double(h);
    }
    s.hmean = s.neq > 0 ? int64_t(sum / double(s.neq)) + 1 : 1;
    return s;
}

void write_data(const Plate &p, const std::string &mode, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int32_t n = p.n;
    out << "EXEC\nCOMT\nSquare plate of " << n << " x " << n << " " << p.type() << ", simply supported, unit pressure ("
        << mode << ").\n\n";
    out << "COOR\n0 0\n" << p.nodes() << " 3\n";
    for (int32_t j = 0; j <= p.grid(); ++j)
        for (int32_t i = 0; i <= p.grid(); ++i) {
            if (!p.exists(i, j)) continue;
            char line[96];
            std::snprintf(line, sizeof line, "%.15g %.15g 0\n", double(i) / p.grid(), double(j) / p.grid());
            out << line;
        }
    out << "ELEM\n0 0\n" << p.elements() << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= p.elements(); ++e) w.add(1 + p.nnel() * e);
    }
    {
        ListWriter w(out);
        int64_t nodes[8];
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                p.element_nodes(i, j, nodes);
                for (int k = 0; k < p.nnel(); ++k) w.add(nodes[k]);
            }
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < p.elements(); ++e) w.add(p.type());
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < p.elements(); ++e) w.add(1);
    }
    if (p.layers == 0) {
        out << "flat shells\n1 0 4\n100.0 2.1E5 0.3 0.01 0.01 0.01 0.01\n";
    } else {
        // L equal layers of one law over the thickness, about the nodes.
        const int32_t l = p.layers;
        const double t = 0.01 / l;
        out << "layered shells\n2 3 0 " << p.nnel() << ' ' << l << " 1\n1\n100.0 2.1E5 0.3\n";
        ListWriter laws(out);
        for (int32_t k = 0; k < l; ++k) laws.add(1);
        laws.flush();
        ListWriter nodal(out);
        for (int32_t k = 0; k < l * p.nnel(); ++k) nodal.add(t);
        nodal.flush();
        ListWriter thick(out);
        for (int32_t k = 0; k < l; ++k) thick.add(t);
        thick.flush();
        ListWriter ecc(out);
        for (int32_t k = 0; k < l; ++k) ecc.add((k + 0.5) * t - 0.005);
    }

    out << "COND\n0\nIMP\n";
    for (int rank = 1; rank <= 5; ++rank) {
        std::vector<int64_t> list;
        for (int32_t j = 0; j <= p.grid(); ++j)
            for (int32_t i = 0; i <= p.grid(); ++i)
                if (p.exists(i, j) && p.held(i, j, rank)) list.push_back(p.node(i, j));
        out << "2\n";
        {
            ListWriter w(out);
            w.add(list.size());
            for (int64_t nd : list) w.add(nd);
        }
        out << rank << '\n';
        ListWriter w(out);
        for (std::size_t k = 0; k < list.size(); ++k) w.add(0);
    }
    out << "0\n";
    // The displacements of the centre node.
    out << "IMPR\n1 0\n2\n1 " << p.node(p.grid() / 2, p.grid() / 2) << "\n0\n";
    out << "CHAR\n0\nPOI\n";
    write_line_module(out, mode);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 6) {
        std::fprintf(stderr, "usage: line_shell_plate N [memory|blocks|mul|mulio|par] [DIR] [LVA] [COQ4|CMQ4:L|CMQ8:L]\n");
        return 2;
    }
    Plate p;
    p.n = std::atoi(argv[1]);
    if (argc == 6) {
        const std::string kind = argv[5];
        p.quadratic = kind.rfind("CMQ8", 0) == 0;
        if (kind.rfind("CM", 0) == 0) p.layers = kind.size() > 5 ? std::atoi(kind.c_str() + 5) : 1;
        if ((kind != "COQ4" && kind.rfind("CMQ4", 0) != 0 && !p.quadratic) || (kind != "COQ4" && p.layers < 1) ||
            p.layers > 100) {
            std::fprintf(stderr, "line_shell_plate: kind COQ4, CMQ4:L or CMQ8:L with 1 to 100 layers\n");
            return 2;
        }
    }
    const std::string mode = argc >= 3 ? argv[2] : "memory";
    const std::string dir = argc >= 4 ? argv[3] : ".";
    if (p.n < 2 || p.n > 2000 || !known_path(mode)) {
        std::fprintf(stderr, "line_shell_plate: N from 2 to 2000; path memory, blocks, mul, mulio or par\n");
        return 2;
    }
    const Profile s = skyline_profile(p);
    // The sparse paths do not draw on LVA: a small one passes the memory
    // check at start however large the plate.
    const int64_t lva = std::min<int64_t>(argc >= 5 && std::atoll(argv[4]) > 0 ? std::atoll(argv[4]) : lva_for(s, mode, 20000000), kLvaMax);
    const int64_t lwa = std::max<int64_t>(20000, 6 * p.elements() + 1000);
    write_data(p, mode, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("N %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  path %s  LVA %lld\n",
                p.n, (long long)p.nodes(), (long long)p.elements(), (long long)s.neq, (long long)s.terms,
                (long long)s.hmean, mode.c_str(), (long long)lva);
    if (mode == "memory" && s.terms + s.terms / 10 > kLvaMax)
        std::printf("the profile passes the 4-byte LVA: run it in blocks or with a sparse solver\n");
    return 0;
}
