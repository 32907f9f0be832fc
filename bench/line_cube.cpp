// Data file of a generated cube or column for timing module LINE, MODE,
// FLAM, DYNI, LINC or SSTR in a whole run.
//
//   line_cube N [memory|blocks|mul|mulio|par] [DIR] [LVA] [LINE|MODE|FLAM|DYNI|LINC|SSTR|GTEP|MCCB|RODO1|RODO4] [LAYERS]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a block of N x N x LAYERS MTH8 elements of side 1 / N
// (LAYERS = N by default: the unit cube; more layers make a column of
// height LAYERS / N): linear elastic (E = 1000, nu = 0), every degree of
// freedom of the bottom face fixed, one load case of nodal forces
// equivalent to a uniform pressure p = 1 on the top face, then LINE with
// the chosen path:
//   memory  skyline, the whole matrix in memory (LVA holds the profile)
//   blocks  skyline in blocks on a work file (LVA about a quarter of the
//           profile, so that blocks of an eighth of it are used), or the
//           given LVA
//   mul     multifrontal, METIS ordering, factors in memory
//   mulio   multifrontal, METIS ordering, factors on work files
//   par     the PARDISO path
// The run has 3 LAYERS (N + 1)^2 equations: for the cube N = 15 gives
// 11520, N = 21 30492, N = 32 104544, N = 46 304842; the column N = 4,
// LAYERS = 1333 gives 99975.  With nu = 0 and the bottom fixed the exact
// solution is uniaxial, w = -p z / E, which the trilinear element
// reproduces: every top node moves by -1.0E-03 LAYERS / N and the vertical
// reactions sum to 1.
//
// With MCCB the block is of material model 58 (the hydrating concrete of
// module MCCB: E 30000, nu 0.2, an expansion, one Kelvin unit) at a
// constant hydration degree, the load case acting in 20 steps of 1 day of
// full Newton (paths memory, blocks and mul).
//
// With RODO1 or RODO4 the block is of material model 106 (density 1, the
// same elasticity, von Mises criterion 11 with K = 1e9: elastic) and module
// RODO integrates 100 dynamic increments of 1 ms from rest under the load
// case applied at the first, with method IMET 1 (the set-up stiffness kept)
// or 4 (a new stiffness and factorisation at every increment); the skyline
// path holds three triangles (K, M, C), par is not offered.  Its screen
// reports the set-up, assembly, factorisation and increment times.
//
// With GTEP the block is of material model 74 (bulk modulus 2000, shear
// modulus 1000) and the load is raised in 5 steps of full Newton (paths
// memory, blocks and mul); the screen shows the iterations of every step.
//
// With MODE (density 1) the run computes the 10 lowest eigenpairs instead
// (VD = 0, default subspace and tolerance, no Sturm check), with FLAM the 5
// lowest buckling factors of the load case (the same defaults): the screen
// reports the assembly, factorisation and iteration times.  Their skyline
// path holds two triangles (the blocks path four blocks of an eighth of the
// profile); the path par is not offered.  With DYNI (density 1) the run
// integrates 200 time steps of 1 ms from rest under the load case; its
// screen reports the assembly and factorisation times and the time of
// every step.  With LINC (density 1) the run computes the damped harmonic
// response at OMG = 1 (AMK = 0.001, AMM = 0.01) by one complex
// factorisation, on the skyline path only (memory or blocks).  With SSTR
// the run condenses the stiffness and the load case on the three components
// of the first 334 nodes of the top face (1002 degrees of freedom; all its
// nodes when it has fewer), writing DIR/kc.bin and DIR/fc.bin, on the
// skyline path only; its screen reports the numbering ("initialisations"),
// assembly, factorisation, condensation ("Kff") and writing ("output
// processing") times.  In blocks SSTR stops (status 509) when a block
// boundary falls among the retained equations: the default LVA avoids it at
// N = 5, 21 and 32, not at N = 10 or 15 (give another LVA).  An LVA of 0
// takes the default.
//
// Run it (the dialogue answers are study, calculation, "E"):
//   line_cube 32 blocks /tmp/cube32
//   cd /tmp/cube32 && printf 'etude\ncalc\nE\n' |
//       BRISEN=/path/to/voran/share/ /usr/bin/time -v voran
// bench/line_cube.sh does both and prints the wall time and peak memory.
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

struct Cube {
    int32_t n = 0;      // elements along each edge of the base
    int32_t layers = 0; // elements along the height
    int64_t node(int32_t i, int32_t j, int32_t k) const {
        const int64_t m = n + 1;
        return 1 + i + m * j + m * m * k;
    }
    int64_t nodes() const { return int64_t(n + 1) * (n + 1) * (layers + 1); }
    int64_t elements() const { return int64_t(n) * n * layers; }
    // Nodes of element (i, j, k): the bottom face counter-clockwise seen from
    // above, then the top face in the same order.
    void element_nodes(int32_t i, int32_t j, int32_t k, int64_t out[8]) const {
        out[0] = node(i, j, k);
        out[1] = node(i + 1, j, k);
        out[2] = node(i + 1, j + 1, k);
        out[3] = node(i, j + 1, k);
        for (int c = 0; c < 4; ++c) out[4 + c] = out[c] + int64_t(n + 1) * (n + 1);
    }
};

// Equation count and skyline profile of the run's numbering: degrees of
// freedom in node order, the bottom nodes' ones prescribed; the `retained`
// nodes from the first of the top face (SSTR) numbered last, in node order.
// `retained_terms` receives the terms of their columns, the block SSTR keeps.
Profile skyline_profile(const Cube &c, int64_t retained, int64_t &retained_terms) {
    const int64_t bottom = int64_t(c.n + 1) * (c.n + 1);
    const int64_t first_retained = c.node(0, 0, c.layers);
    Profile p;
    p.neq = 3 * (c.nodes() - bottom);
    const int64_t neqi = p.neq - 3 * retained;
    // First equation of each node (0: prescribed).
    std::vector<int64_t> first_equation(c.nodes() + 1, 0);
    int64_t internal = 0;
    for (int64_t nd = bottom + 1; nd <= c.nodes(); ++nd) {
        const bool kept = nd >= first_retained && nd < first_retained + retained;
        first_equation[nd] = kept ? neqi + 3 * (nd - first_retained) + 1 : (internal += 3) - 2;
    }
    std::vector<int64_t> lowest(p.neq + 1);
    for (int64_t e = 1; e <= p.neq; ++e) lowest[e] = e;
    int64_t nodes[8];
    for (int32_t k = 0; k < c.layers; ++k)
        for (int32_t j = 0; j < c.n; ++j)
            for (int32_t i = 0; i < c.n; ++i) {
                c.element_nodes(i, j, k, nodes);
                int64_t low = INT64_MAX;
                for (int64_t nd : nodes)
                    if (nd > bottom) low = std::min(low, first_equation[nd]);
                for (int64_t nd : nodes)
                    if (nd > bottom)
                        for (int64_t e = first_equation[nd]; e < first_equation[nd] + 3; ++e)
                            lowest[e] = std::min(lowest[e], low);
            }
    double sum = 0.0;
    retained_terms = 0;
    for (int64_t e = 1; e <= p.neq; ++e) {
        const int64_t h = e - lowest[e];
        p.terms += h;
        if (e > neqi) retained_terms += h;
        p.hmax = std::max(p.hmax, h);
        sum += double(h);
    }
    p.hmean = p.neq > 0 ? int64_t(sum / double(p.neq)) + 1 : 1;
    return p;
}

void write_data(const Cube &c, const std::string &mode, const std::string &module, int64_t retained,
                const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int32_t n = c.n;
    const double h = 1.0 / n;
    out << "EXEC\nCOMT\nBlock of " << n << " x " << n << " x " << c.layers
        << " MTH8, bottom fixed, unit pressure on top (" << mode << ").\n\n";

    out << "COOR\n0 0\n" << c.nodes() << " 3\n";
    for (int32_t k = 0; k <= c.layers; ++k)
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i) {
                char line[96];
                std::snprintf(line, sizeof line, "%.15g %.15g %.15g\n", i * h, j * h, k * h);
                out << line;
            }

    out << "ELEM\n0 0\n" << c.elements() << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= c.elements(); ++e) w.add(1 + 8 * e);
    }
    {
        ListWriter w(out);
        int64_t nodes[8];
        for (int32_t k = 0; k < c.layers; ++k)
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    c.element_nodes(i, j, k, nodes);
                    for (int64_t nd : nodes) w.add(nd);
                }
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < c.elements(); ++e) w.add("MTH8");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < c.elements(); ++e) w.add(1);
    }
    if (module == "GTEP")
        // Material model 74: bulk modulus 2000, shear modulus 1000.
        out << "large-strain hexahedra\n74 0. 2000. 1000. 0. 0. 0. 0. 0. 0.\n";
    else if (module == "MCCB")
        // Material model 58: E 30000, nu 0.2, the expansion of a hydrating
        // concrete, one Kelvin unit, no damage, high strengths.
        out << "young concrete\n58 1\n0. 30000. .2 30. 60. 0. 0. 20. 0. 0. .1 0. 0. 0. 0. 0. .002 1. 0. 1.E6 1.E6 0. "
               "1. 10.\n";
    else if (module == "RODO1" || module == "RODO4")
        out << "concrete under impact\n106 11 0 0 1.0 1000.0 0.0 1.E9\n";
    else
        out << "trilinear hexahedra\n1 " << (module == "MODE" || module == "DYNI" || module == "LINC" ? "1.0" : "0.0")
            << " 1000.0 0.0\n";

    const int64_t bottom = int64_t(n + 1) * (n + 1);
    out << "COND\n0\nNUL\n1\n1 " << bottom << " 1\n1 1 1\n0\n";
    // The displacements of two top nodes, a corner and the middle.
    out << "IMPR\n1 0\n2\n2 " << c.node(n, n, c.layers) << ' ' << c.node(n / 2, n / 2, c.layers) << "\n0\n";

    // Unit pressure on the top face: the consistent forces of a bilinear face
    // of side h are p h^2 / 4 at each of its corners.
    out << "CHAR\n0\nSOL\n0\n2\n" << bottom;
    {
        out << '\n';
        ListWriter w(out);
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i) w.add(c.node(i, j, c.layers));
    }
    out << "3\n";
    {
        ListWriter w(out);
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i) {
                const int faces = (i == 0 || i == n ? 1 : 2) * (j == 0 || j == n ? 1 : 2);
                char value[32];
                std::snprintf(value, sizeof value, "%.17g", -faces * h * h / 4.0);
                w.add(value);
            }
    }
    out << "0\n";

    if (module == "SSTR") {
        // Every component of the retained top nodes, both files, no prints.
        const int64_t first = c.node(0, 0, c.layers);
        out << "SSTR\n0\n1\nkc.bin\n1\nfc.bin\n0\n1\n" << first << ' ' << first + retained - 1
            << " 1\n1 1 1\n0\nSTOP\n";
    } else {
        write_line_module(out, mode, module);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 7) {
        std::fprintf(stderr,
                     "usage: line_cube N [memory|blocks|mul|mulio|par] [DIR] [LVA] [LINE|MODE|FLAM|DYNI|LINC|SSTR] "
                     "[LAYERS]\n");
        return 2;
    }
    Cube c;
    c.n = std::atoi(argv[1]);
    c.layers = argc >= 7 ? std::atoi(argv[6]) : c.n;
    const std::string mode = argc >= 3 ? argv[2] : "memory";
    const std::string dir = argc >= 4 ? argv[3] : ".";
    const std::string module = argc >= 6 ? argv[5] : "LINE";
    // The modules that hold two triangles on the skyline path.
    const bool eigen = module == "MODE" || module == "FLAM" || module == "DYNI";
    const bool complex = module == "LINC";
    const bool impact = module == "RODO1" || module == "RODO4";
    // The modules that work on the skyline storage only.
    const bool skyline_only = complex || module == "SSTR";
    if (c.n < 1 || c.n > 60 || c.layers < 1 || c.layers > 100000 || !known_path(mode) ||
        (module != "LINE" && module != "SSTR" && module != "GTEP" && module != "MCCB" && !eigen && !complex &&
         !impact) ||
        ((eigen || impact) && mode == "par") ||
        ((module == "GTEP" || module == "MCCB") && mode != "memory" && mode != "blocks" && mode != "mul") ||
        (skyline_only && mode != "memory" && mode != "blocks")) {
        std::fprintf(stderr, "line_cube: N from 1 to 60, LAYERS from 1 to 100000; path memory, blocks, mul, mulio "
                             "or par (not with MODE, FLAM or DYNI; LINC and SSTR memory or blocks); module LINE, "
                             "MODE, FLAM, DYNI, LINC, SSTR, GTEP, MCCB, RODO1 or RODO4\n");
        return 2;
    }
    // The triangles the skyline path holds: MODE and DYNI keep K and M, FLAM
    // the stiffness side and the geometric stiffness, LINC the complex matrix
    // (two triangles' worth) and a real one.
    // RODO keeps K, M and C.
    const int64_t triangles = complex || impact ? 3 : eigen ? 2 : 1;

    // SSTR retains the three components of 334 top nodes (fewer on a small
    // face): about 1000 degrees of freedom.
    const int64_t retained = module == "SSTR" ? std::min<int64_t>(334, int64_t(c.n + 1) * (c.n + 1)) : 0;
    int64_t retained_terms = 0;
    const Profile p = skyline_profile(c, retained, retained_terms);
    const int64_t given = argc >= 5 ? std::atoll(argv[4]) : 0;
    int64_t lva = given > 0 ? std::min(given, kLvaMax)
                            : std::min(triangles * lva_for(p, mode, p.terms + p.terms / 10 + 1000000), kLvaMax);
    // In blocks SSTR holds the retained columns as the last block beside an
    // internal one, and the vectors of the equations share VA with them.
    if (given == 0 && module == "SSTR" && mode == "blocks")
        lva = std::min(std::max(lva, 2 * retained_terms) + 20 * p.neq + 1000, kLvaMax);
    const int64_t lwa = std::max<int64_t>(20000, 6 * c.elements() + 1000);
    write_data(c, mode, module, retained, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("N %d  layers %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  path %s  "
                "LVA %lld\n",
                c.n, c.layers, (long long)c.nodes(), (long long)c.elements(), (long long)p.neq, (long long)p.terms,
                (long long)p.hmean, mode.c_str(), (long long)lva);
    const double height = double(c.layers) / c.n;
    if (module == "SSTR")
        std::printf("retained: %lld degrees of freedom of the top face, their columns %lld terms\n",
                    (long long)(3 * retained), (long long)retained_terms);
    if (module == "LINE")
        std::printf("expected: top displacement %.5E, vertical reactions summing to 1\n", -1.0e-3 * height);
    // Euler's load of a cantilever of unit square section under P = 1:
    // pi^2 E I / (4 H^2), I = 1/12; the trilinear hexahedra, stiff in
    // bending, give somewhat more.
    if (module == "FLAM")
        std::printf("beam theory: first factor %.5E (twice: the section is square)\n",
                    9.869604401089358 * 1000.0 / 12.0 / (4.0 * height * height));
    std::printf("run: cd %s && printf 'etude\\ncalc\\nE\\n' | BRISEN=<share>/ voran\n", dir.c_str());
    return 0;
}
