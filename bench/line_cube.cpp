// Data file of a generated cube for timing module LINE in a whole run.
//
//   line_cube [diffusion] N [memory|blocks|mul|mulio|par] [DIR] [LVA]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for an N x N x N cube of MTH8 elements of side 1: linear
// elastic (E = 1000, nu = 0), every degree of freedom of the bottom face
// fixed, one load case of nodal forces equivalent to a uniform pressure
// p = 1 on the top face, then LINE with the chosen path:
//   memory  skyline, the whole matrix in memory (LVA holds the profile)
//   blocks  skyline in blocks on a work file (LVA about a quarter of the
//           profile, so that blocks of an eighth of it are used), or the
//           given LVA
//   mul     multifrontal, METIS ordering, factors in memory
//   mulio   multifrontal, METIS ordering, factors on work files
//   par     the PARDISO path
// The run has 3 N (N + 1)^2 equations: N = 15 gives 11520, N = 21 30492,
// N = 32 104544, N = 46 304842.  With nu = 0 and the bottom fixed the
// exact solution is uniaxial, w = -p z / E, which the trilinear element
// reproduces: every top node moves by -1.0E-03 and the vertical reactions
// sum to 1.
//
// With "diffusion" the cube is one of DTH8 elements (steady conduction,
// k = 1, one unknown per node), T = 0 on the bottom face and 1 on the top
// face: (N + 1)^2 (N - 1) equations, N = 47 gives 101568; the exact T = z,
// which the trilinear element reproduces, is printed at two nodes.
//
// Run it (the dialogue answers are study, calculation, "E"):
//   line_cube 32 blocks /tmp/cube32
//   cd /tmp/cube32 && printf 'etude\ncalc\nE\n' |
//       BRISEN=/path/to/voran/share/ /usr/bin/time -v voran
// bench/line_cube.sh does both and prints the wall time and peak memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes values a few to a line: the data reader takes any line break.
class ListWriter {
public:
    explicit ListWriter(std::ostream &out, std::size_t width = 72) : out_(out), width_(width) {}
    template <class T> void add(const T &value) {
        std::ostringstream s;
        s << value;
        const std::string text = s.str();
        if (!line_.empty() && line_.size() + 1 + text.size() > width_) flush();
        if (!line_.empty()) line_ += ' ';
        line_ += text;
    }
    void flush() {
        if (!line_.empty()) out_ << line_ << '\n';
        line_.clear();
    }
    ~ListWriter() { flush(); }

private:
    std::ostream &out_;
    std::size_t width_;
    std::string line_;
};

struct Cube {
    int32_t n = 0;                     // elements per edge
    bool diffusion = false;            // DTH8 conduction instead of MTH8 elasticity
    int64_t node(int32_t i, int32_t j, int32_t k) const {
        const int64_t m = n + 1;
        return 1 + i + m * j + m * m * k;
    }
    int64_t nodes() const { return int64_t(n + 1) * (n + 1) * (n + 1); }
    int64_t face() const { return int64_t(n + 1) * (n + 1); }
    int32_t dofs() const { return diffusion ? 1 : 3; }
    // The nodes without equation: the bottom face, and the top face of the
    // diffusion cube; the others are numbered in node order.
    bool free(int64_t node) const { return node > face() && (!diffusion || node <= nodes() - face()); }
    int64_t elements() const { return int64_t(n) * n * n; }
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
// freedom in node order, those of the prescribed faces left out; the profile
// counts the terms above the diagonal, which is stored apart.
struct Profile {
    int64_t neq = 0, terms = 0, hmax = 0, hmean = 0;
};

Profile skyline_profile(const Cube &c) {
    const int32_t dofs = c.dofs();
    auto first_equation = [&](int64_t node) { return dofs * (node - c.face() - 1) + 1; };
    Profile p;
    for (int64_t nd = 1; nd <= c.nodes(); ++nd)
        if (c.free(nd)) p.neq += dofs;
    std::vector<int64_t> lowest(p.neq + 1);
    for (int64_t e = 1; e <= p.neq; ++e) lowest[e] = e;
    int64_t nodes[8];
    for (int32_t k = 0; k < c.n; ++k)
        for (int32_t j = 0; j < c.n; ++j)
            for (int32_t i = 0; i < c.n; ++i) {
                c.element_nodes(i, j, k, nodes);
                int64_t low = INT64_MAX;
                for (int64_t nd : nodes)
                    if (c.free(nd)) low = std::min(low, first_equation(nd));
                for (int64_t nd : nodes)
                    if (c.free(nd))
                        for (int64_t e = first_equation(nd); e < first_equation(nd) + dofs; ++e)
                            lowest[e] = std::min(lowest[e], low);
            }
    double sum = 0.0;
    for (int64_t e = 1; e <= p.neq; ++e) {
        const int64_t h = e - lowest[e];
        p.terms += h;
        p.hmax = std::max(p.hmax, h);
        sum += double(h);
    }
    p.hmean = p.neq > 0 ? int64_t(sum / double(p.neq)) + 1 : 1;
    return p;
}

// The listed nodes (count, then the numbers) and one value for each.
void prescribed(std::ostream &out, const std::vector<int64_t> &nodes, double value) {
    out << "2\n" << nodes.size() << '\n';
    {
        ListWriter w(out);
        for (int64_t nd : nodes) w.add(nd);
    }
    out << "1\n";
    ListWriter w(out);
    for (size_t i = 0; i < nodes.size(); ++i) w.add(value);
}

// Unit pressure on the top face.
void write_loads(const Cube &c, std::ostream &out) {
    const int32_t n = c.n;
    const double h = 1.0 / n;
    const int64_t bottom = c.face();
    // Unit pressure on the top face: the consistent forces of a bilinear face
    // of side h are p h^2 / 4 at each of its corners.
    out << "CHAR\n0\nSOL\n0\n2\n" << bottom;
    {
        out << '\n';
        ListWriter w(out);
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i) w.add(c.node(i, j, n));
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
}

void write_data(const Cube &c, const std::string &mode, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int32_t n = c.n;
    const double h = 1.0 / n;
    if (c.diffusion)
        out << "EXEC\nCOMT\nCube of " << n << "^3 DTH8, T = 0 on the bottom face, 1 on the top face (" << mode
            << ").\n\n";
    else
        out << "EXEC\nCOMT\nCube of " << n << "^3 MTH8, bottom fixed, unit pressure on top (" << mode << ").\n\n";

    out << "COOR\n0 0\n" << c.nodes() << " 3\n";
    for (int32_t k = 0; k <= n; ++k)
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
        for (int32_t k = 0; k < n; ++k)
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    c.element_nodes(i, j, k, nodes);
                    for (int64_t nd : nodes) w.add(nd);
                }
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < c.elements(); ++e) w.add(c.diffusion ? "DTH8" : "MTH8");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < c.elements(); ++e) w.add(1);
    }
    const int64_t bottom = c.face();
    if (c.diffusion) {
        out << "trilinear diffusion hexahedra\n1 1. 1. 1. 0. 0. 0. 1.\n";
        std::vector<int64_t> low, high;
        for (int64_t nd = 1; nd <= bottom; ++nd) {
            low.push_back(nd);
            high.push_back(c.nodes() - bottom + nd);
        }
        out << "COND\n0\nIMP\n";
        prescribed(out, low, 0.0);
        prescribed(out, high, 1.0);
        out << "0\n";
        // The temperatures of two nodes halfway up: T = z there.
        out << "IMPR\n1 0\n2\n2 " << c.node(0, 0, n / 2) << ' ' << c.node(n / 2, n / 2, n / 2) << "\n0\n";
    } else {
        out << "trilinear hexahedra\n1 0.0 1000.0 0.0\n";
        out << "COND\n0\nNUL\n1\n1 " << bottom << " 1\n1 1 1\n0\n";
        // The displacements of two top nodes, a corner and the middle.
        out << "IMPR\n1 0\n2\n2 " << c.node(n, n, n) << ' ' << c.node(n / 2, n / 2, n) << "\n0\n";
        write_loads(c, out);
    }
    out << "LINE\n1\n0 0\n";
    if (mode == "mul") out << "MUL\n2 0\n";
    if (mode == "mulio") out << "MUL\n2 1\n";
    if (mode == "par") out << "PAR\n";
    out << "STOP\n";
}

} // namespace

int main(int argc, char **argv) {
    Cube c;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "diffusion") {
        c.diffusion = true;
        first = 2;
    }
    const int given = argc - first; // N, then the optional path, DIR and LVA
    if (given < 1 || given > 4) {
        std::fprintf(stderr, "usage: line_cube [diffusion] N [memory|blocks|mul|mulio|par] [DIR] [LVA]\n");
        return 2;
    }
    c.n = std::atoi(argv[first]);
    const std::string mode = given >= 2 ? argv[first + 1] : "memory";
    const std::string dir = given >= 3 ? argv[first + 2] : ".";
    if (c.n < 1 || c.n > 60 ||
        (mode != "memory" && mode != "blocks" && mode != "mul" && mode != "mulio" && mode != "par")) {
        std::fprintf(stderr, "line_cube: N from 1 to 60; path memory, blocks, mul, mulio or par\n");
        return 2;
    }

    const Profile p = skyline_profile(c);
    // LVA is a 4-byte word: the in-memory skyline is possible up to 2.1E9 terms.
    const int64_t lva_max = 2147483000;
    int64_t lva = 0;
    if (given == 4) {
        lva = std::atoll(argv[first + 3]);
    } else if (mode == "blocks") {
        // Blocks of an eighth of the profile, never shorter than what the
        // storage plan accepts (a fifth of the square of the mean height,
        // the longest column).
        const int64_t block = std::max({p.terms / 8, p.hmean * p.hmean / 5 + 1, p.hmax + 1});
        lva = 2 * block + 1000;
    } else {
        lva = std::min(lva_max, p.terms + p.terms / 10 + 1000000);
    }
    lva = std::min(lva, lva_max);
    const int64_t lwa = std::max<int64_t>(20000, 6 * c.elements() + 1000);

    write_data(c, mode, dir + "/etude_calc.data");
    {
        std::ofstream sizing(dir + "/DEDIVA");
        sizing << lva << ' ' << lwa << '\n';
    }
    std::printf("N %d  nodes %lld  elements %lld  equations %lld  profile %lld  mean height %lld  path %s  LVA %lld\n",
                c.n, (long long)c.nodes(), (long long)c.elements(), (long long)p.neq, (long long)p.terms,
                (long long)p.hmean, mode.c_str(), (long long)lva);
    if (c.diffusion)
        std::printf("expected: T = z = %.7f at the two printed nodes\n", double(c.n / 2) / c.n);
    else
        std::printf("expected: top displacement -1.00000E-03, vertical reactions summing to 1\n");
    std::printf("run: cd %s && printf 'etude\\ncalc\\nE\\n' | BRISEN=<share>/ voran\n", dir.c_str());
    return 0;
}
