// Data file of a generated cantilever of 20-node bricks under Von Mises for
// timing the element passes of module DUVU in a whole run
// (bench/duvu_passes.sh).
//
//   duvu_passes NX NY NZ IMET FRACTIONS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a beam of NX x NY x NZ MTH20 elements of unit side along
// x, y, z: Von Mises (model 11: E = 1000, nu = 0.3, k = 1), every degree of
// freedom of the face x = 0 fixed, a vertical load shared by the nodes of
// the face x = NX, then DUVU with method IMET on the multifrontal solver,
// one increment per fraction of the plastic collapse load in bending,
// sqrt(3) k NY NZ^2 / (4 NX) (FRACTIONS: comma-separated, e.g.
// 0.5,0.7,0.8,0.9,0.95).  Equations: about 13 NX NY NZ; NX = 60, NY = NZ = 6
// give 3.3E4 and NX = 100, NY = NZ = 8 about 9.5E4.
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

namespace {

// The node grid on doubled coordinates: a point is a node of the bricks
// when at most one of its doubled coordinates is odd (corners and
// mid-edges; no face or body centres).
struct Beam {
    int32_t nx = 0, ny = 0, nz = 0;
    std::vector<int64_t> number; // doubled-coordinate point -> node, 0: none
    int64_t nodes = 0;

    int64_t point(int32_t a, int32_t b, int32_t c) const {
        return a + int64_t(2 * nx + 1) * (b + int64_t(2 * ny + 1) * c);
    }
    void build() {
        number.assign(size_t(2 * nx + 1) * (2 * ny + 1) * (2 * nz + 1), 0);
        // Section by section along x: the profile stays that of one section.
        for (int32_t a = 0; a <= 2 * nx; ++a)
            for (int32_t c = 0; c <= 2 * nz; ++c)
                for (int32_t b = 0; b <= 2 * ny; ++b)
                    if ((a & 1) + (b & 1) + (c & 1) <= 1) number[size_t(point(a, b, c))] = ++nodes;
    }
    int64_t node(int32_t a, int32_t b, int32_t c) const { return number[size_t(point(a, b, c))]; }
    int64_t elements() const { return int64_t(nx) * ny * nz; }
    // The element's order: corners of the face z- and of the face z+, then
    // the mid-edges of the face z-, of the vertical edges and of the face z+.
    void element_nodes(int32_t i, int32_t j, int32_t k, int64_t out[20]) const {
        static constexpr int32_t ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                               {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                               {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                               {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
        for (int t = 0; t < 20; ++t)
            out[t] = node(2 * i + 1 + ref[t][0], 2 * j + 1 + ref[t][1], 2 * k + 1 + ref[t][2]);
    }
    template <class F> void for_each_element(F &&f) const {
        int64_t nodes20[20];
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t k = 0; k < nz; ++k)
                for (int32_t j = 0; j < ny; ++j) {
                    element_nodes(i, j, k, nodes20);
                    f(nodes20);
                }
    }
    // Nodes of the face x = 0 come first in the numbering.
    int64_t fixed_nodes() const {
        int64_t count = 0;
        for (int32_t c = 0; c <= 2 * nz; ++c)
            for (int32_t b = 0; b <= 2 * ny; ++b)
                if (node(0, b, c) != 0) ++count;
        return count;
    }
};

void write_data(const Beam &beam, int imet, const std::vector<double> &factors, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    out << "EXEC\nCOMT\nCantilever of " << beam.nx << " x " << beam.ny << " x " << beam.nz
        << " MTH20 under Von Mises, end x = 0 fixed, tip load (DUVU).\n\n";
    out << "COOR\n0 0\n" << beam.nodes << " 3\n";
    for (int32_t a = 0; a <= 2 * beam.nx; ++a)
        for (int32_t c = 0; c <= 2 * beam.nz; ++c)
            for (int32_t b = 0; b <= 2 * beam.ny; ++b)
                if (beam.node(a, b, c) != 0) {
                    char line[96];
                    std::snprintf(line, sizeof line, "%.15g %.15g %.15g\n", a / 2.0, b / 2.0, c / 2.0);
                    out << line;
                }
    out << "ELEM\n0 0\n" << beam.elements() << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= beam.elements(); ++e) w.add(1 + 20 * e);
    }
    {
        ListWriter w(out);
        beam.for_each_element([&](const int64_t *nodes) {
            for (int t = 0; t < 20; ++t) w.add(nodes[t]);
        });
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < beam.elements(); ++e) w.add("MTH20");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < beam.elements(); ++e) w.add(1);
    }
    out << "von mises\n11 0.0 1000.0 0.3 1.0\n";
    out << "COND\n0\nNUL\n1\n1 " << beam.fixed_nodes() << " 1\n1 1 1\n0\n";
    out << "IMPR\n1 0\n2\n1 " << beam.node(2 * beam.nx, 0, 0) << "\n0\n";
    // A total load of 1 downwards, shared equally by the nodes of the tip
    // face; the factors scale it.
    std::vector<int64_t> tip;
    for (int32_t c = 0; c <= 2 * beam.nz; ++c)
        for (int32_t b = 0; b <= 2 * beam.ny; ++b)
            if (const int64_t nd = beam.node(2 * beam.nx, b, c); nd != 0) tip.push_back(nd);
    out << "CHAR\n0\nSOL\n0\n2\n" << tip.size() << '\n';
    {
        ListWriter w(out);
        for (int64_t nd : tip) w.add(nd);
    }
    out << "3\n";
    {
        ListWriter w(out);
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", -1.0 / double(tip.size()));
        for (std::size_t t = 0; t < tip.size(); ++t) w.add(value);
    }
    out << "0\n";
    out << "DUVU\n1\n" << factors.size() << " 100 1.E-4\n" << imet << "\n";
    {
        ListWriter w(out);
        for (double f : factors) {
            char value[32];
            std::snprintf(value, sizeof value, "%.10g", f);
            w.add(value);
        }
    }
    out << "MUL\n1 0\nSTOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "usage: duvu_passes NX NY NZ IMET FRACTIONS [DIR]\n");
        return 2;
    }
    Beam beam;
    beam.nx = std::atoi(argv[1]);
    beam.ny = std::atoi(argv[2]);
    beam.nz = std::atoi(argv[3]);
    const int imet = std::atoi(argv[4]);
    std::vector<double> fractions;
    {
        std::stringstream s(argv[5]);
        for (std::string item; std::getline(s, item, ',');) fractions.push_back(std::atof(item.c_str()));
    }
    const std::string dir = argc >= 7 ? argv[6] : ".";
    if (beam.nx < 1 || beam.ny < 1 || beam.nz < 1 || beam.nx > 400 || beam.ny > 200 || beam.nz > 200 ||
        fractions.empty() || (imet != 1 && imet != 2 && imet != 3)) {
        std::fprintf(stderr, "duvu_passes: NX from 1 to 400, NY and NZ from 1 to 200, IMET 1, 2 or 3, fractions\n");
        return 2;
    }
    beam.build();
    const double collapse = std::sqrt(3.0) * beam.ny * double(beam.nz) * beam.nz / (4.0 * beam.nx);
    std::vector<double> factors;
    for (double f : fractions) factors.push_back(f * collapse);
    const int64_t neq = 3 * (beam.nodes - beam.fixed_nodes());
    // The multifrontal path: LVA of the matrix terms and more for DUVU's
    // vectors and element states.
    const int64_t lva = std::min<int64_t>(kLvaMax, 200 * neq + 60 * 27 * beam.elements() + 4000000);
    const int64_t lwa = std::max<int64_t>(20000, 6 * beam.elements() + 1000);
    write_data(beam, imet, factors, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("cantilever %d x %d x %d  nodes %lld  elements %lld  equations %lld  collapse load %.6g  IMET %d\n",
                beam.nx, beam.ny, beam.nz, (long long)beam.nodes, (long long)beam.elements(), (long long)neq,
                collapse, imet);
    return 0;
}
