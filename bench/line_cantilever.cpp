// Data file of a generated cantilever of 20-node bricks for timing module
// LINE with the multifrontal solver in a whole run (bench/line_cantilever.sh).
//
//   line_cantilever NX NY NZ [mul|mulio|par|memory|blocks] [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for a beam of NX x NY x NZ MTH20 elements of unit side along
// x, y, z: linear elastic (E = 1000, nu = 0.3), every degree of freedom of
// the face x = 0 fixed, a vertical load P = 1 shared by the nodes of the
// face x = NX, then LINE on the chosen path (default mul: METIS ordering,
// factors in memory).  Nodes are numbered section by section along x.
// Equations: about 13 NX NY NZ; NX = 42, NY = NZ = 16 give 1.4E5 and
// NX = 80, NY = 24, NZ = 22 about 5.4E5.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Skyline profile of the numbering (three equations a node in node order,
// the fixed nodes' ones prescribed).
Profile skyline_profile(const Beam &beam) {
    const int64_t fixed = beam.fixed_nodes();
    Profile p;
    p.neq = 3 * (beam.nodes - fixed);
    std::vector<int64_t> lowest_node(size_t(beam.nodes + 1));
    for (int64_t nd = 1; nd <= beam.nodes; ++nd) lowest_node[size_t(nd)] = nd;
    beam.for_each_element([&](const int64_t *nodes) {
        int64_t low = INT64_MAX;
        for (int t = 0; t < 20; ++t)
            if (nodes[t] > fixed) low = std::min(low, nodes[t]);
        for (int t = 0; t < 20; ++t)
            if (nodes[t] > fixed) lowest_node[size_t(nodes[t])] = std::min(lowest_node[size_t(nodes[t])], low);
    });
    double sum = 0.0;
    for (int64_t nd = fixed + 1; nd <= beam.nodes; ++nd)
        for (int64_t d = 0; d < 3; ++d) {
            const int64_t h = 3 * (nd - lowest_node[size_t(nd)]) + d;
            p.terms += h;
            p.hmax = std::max(p.hmax, h);
            sum += double(h);
        }
    p.hmean = p.neq > 0 ? int64_t(sum / double(p.neq)) + 1 : 1;
    return p;
}

void write_data(const Beam &beam, const std::string &mode, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    out << "EXEC\nCOMT\nCantilever of " << beam.nx << " x " << beam.ny << " x " << beam.nz
        << " MTH20, end x = 0 fixed, unit tip load (" << mode << ").\n\n";

    out << "COOR\n0 0\n" << beam.nodes << " 3\n";
    {
        std::vector<std::string> lines(size_t(beam.nodes + 1));
        for (int32_t a = 0; a <= 2 * beam.nx; ++a)
            for (int32_t c = 0; c <= 2 * beam.nz; ++c)
                for (int32_t b = 0; b <= 2 * beam.ny; ++b)
                    if (const int64_t nd = beam.node(a, b, c); nd != 0) {
                        char line[96];
                        std::snprintf(line, sizeof line, "%.15g %.15g %.15g\n", a / 2.0, b / 2.0, c / 2.0);
                        out << line;
                    }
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
    out << "quadratic hexahedra\n1 0.0 1000.0 0.3\n";

    const int64_t fixed = beam.fixed_nodes();
    out << "COND\n0\nNUL\n1\n1 " << fixed << " 1\n1 1 1\n0\n";
    // The displacement of the tip's lower corner.
    out << "IMPR\n1 0\n2\n1 " << beam.node(2 * beam.nx, 0, 0) << "\n0\n";

    // P = 1 downwards, shared equally by the nodes of the tip face (an
    // arbitrary but resolved load: the run is a timing).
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
    write_line_module(out, mode);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: line_cantilever NX NY NZ [mul|mulio|par|memory|blocks] [DIR]\n");
        return 2;
    }
    Beam beam;
    beam.nx = std::atoi(argv[1]);
    beam.ny = std::atoi(argv[2]);
    beam.nz = std::atoi(argv[3]);
    const std::string mode = argc >= 5 ? argv[4] : "mul";
    const std::string dir = argc >= 6 ? argv[5] : ".";
    if (beam.nx < 1 || beam.ny < 1 || beam.nz < 1 || beam.nx > 400 || beam.ny > 200 || beam.nz > 200 ||
        !known_path(mode)) {
        std::fprintf(stderr, "line_cantilever: NX from 1 to 400, NY and NZ from 1 to 200; path mul, mulio, par, "
                             "memory or blocks\n");
        return 2;
    }
    beam.build();
    const Profile p = skyline_profile(beam);
    const int64_t lva = lva_for(p, mode, p.terms + p.terms / 10 + 1000000);
    const int64_t lwa = std::max<int64_t>(20000, 6 * beam.elements() + 1000);
    write_data(beam, mode, dir + "/etude_calc.data");
    write_sizing(dir, lva, lwa);
    std::printf("cantilever %d x %d x %d  nodes %lld  elements %lld  equations %lld  profile %lld  path %s  LVA %lld\n",
                beam.nx, beam.ny, beam.nz, (long long)beam.nodes, (long long)beam.elements(), (long long)p.neq,
                (long long)p.terms, mode.c_str(), (long long)lva);
    std::printf("run: cd %s && printf 'etude\\ncalc\\nE\\n' | BRISEN=<share>/ voran\n", dir.c_str());
    return 0;
}
