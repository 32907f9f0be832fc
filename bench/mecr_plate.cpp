// Data file of a generated centre-cracked plate for timing one increment of
// module MECR in a whole run (bench/mecr_plate.sh): the solve, the fracture
// parameters, the propagation, the remeshing and the renumbering.
//
//   mecr_plate COLUMNS ROWS [DIR]
//
// Writes DIR/etude_calc.data and DIR/DEDIVA (default DIR: the current
// directory) for the plate of the growth tests (width 20, height 40, plane
// strain, E = 210000, nu = 0.3, 2a = 6, rosettes of radius 0.8 in
// transition zones of MBT6, lips open by 0.008), sigma = 100 on the top and
// bottom edges, three degrees of freedom fixed on the crack's line at the
// plate's sides; COLUMNS ligament columns on each side and ROWS rows of
// MBQ8 above and below the crack's strip.  MECR: one propagation increment
// (CRT with G0 = 1E30, LOI NREM 1).  Nodes are numbered by x, then y, so
// that the skyline of the first increment stays narrow.  COLUMNS = 100,
// ROWS = 30 give about 1E5 degrees of freedom.
#include "study_files.hpp"
#include "tests/modules/fracture/strip_plate.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

using voran::testing::FractureMesh;
using voran::testing::StripPlate;

// The plate's nodes renumbered in increasing x, then y.
void renumber_by_x(StripPlate &p) {
    FractureMesh &m = p.mesh;
    const int32_t nnt = m.nnt();
    std::vector<int32_t> order(static_cast<std::size_t>(nnt));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return m.x(a) < m.x(b) || (m.x(a) == m.x(b) && m.y(a) < m.y(b)); });
    std::vector<int32_t> to(static_cast<std::size_t>(nnt) + 1);
    std::vector<double> xy(m.xy.size());
    for (int32_t k = 0; k < nnt; ++k) {
        const int32_t old = order[static_cast<std::size_t>(k)];
        to[static_cast<std::size_t>(old)] = k + 1;
        xy[2 * static_cast<std::size_t>(k)] = m.x(old);
        xy[2 * static_cast<std::size_t>(k) + 1] = m.y(old);
    }
    m.xy = xy;
    auto map = [&](int32_t n) { return to[static_cast<std::size_t>(n)]; };
    for (auto &e : m.elements)
        for (auto &n : e.nodes) n = map(n);
    for (auto *faces : {&p.top, &p.bottom, &p.lips})
        for (auto &f : *faces)
            for (auto &n : f) n = map(n);
}

// The skyline terms above the diagonal of two degrees of freedom a node.
int64_t profile_terms(const FractureMesh &m) {
    std::vector<int32_t> low(static_cast<std::size_t>(m.nnt()) + 1);
    for (int32_t n = 1; n <= m.nnt(); ++n) low[static_cast<std::size_t>(n)] = n;
    for (const auto &e : m.elements) {
        const int32_t first = *std::min_element(e.nodes.begin(), e.nodes.end());
        for (int32_t n : e.nodes) low[static_cast<std::size_t>(n)] = std::min(low[static_cast<std::size_t>(n)], first);
    }
    int64_t terms = 0;
    for (int32_t n = 1; n <= m.nnt(); ++n)
        for (int32_t c = 0; c < 2; ++c) terms += 2 * int64_t(n - low[static_cast<std::size_t>(n)]) + c;
    return terms;
}

std::string faces(const std::vector<std::array<int32_t, 3>> &list) {
    std::string s = std::to_string(list.size()) + " 3\n";
    for (const auto &f : list) s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    return s;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mecr_plate COLUMNS ROWS [DIR]\n");
        return 2;
    }
    voran::testing::StripPlateSize size;
    size.a = 3.0, size.open_lips = true, size.triangle_squares = true;
    size.ligament_columns = std::atoi(argv[1]);
    size.rows = std::atoi(argv[2]);
    const std::string dir = argc == 4 ? argv[3] : ".";
    if (size.ligament_columns < 1 || size.ligament_columns > 1000 || size.rows < 1 || size.rows > 1000) {
        std::fprintf(stderr, "mecr_plate: COLUMNS and ROWS from 1 to 1000\n");
        return 2;
    }
    StripPlate p = voran::testing::strip_plate(size);
    renumber_by_x(p);
    const FractureMesh &m = p.mesh;
    int32_t left = 0, right = 0;
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        if (m.y(n) != 0.0) continue;
        if (m.x(n) == -size.b) left = n;
        if (m.x(n) == size.b) right = n;
    }
    std::string d = "EXEC\n" + voran::testing::fracture_model_data(m);
    for (std::size_t at = d.find("2.0E5"); at != std::string::npos; at = d.find("2.0E5", at)) d.replace(at, 5, "2.1E5");
    d += "COND\n0\nNUL\n2\n1 " + std::to_string(left) + "\n1 1\n2\n1 " + std::to_string(right) + "\n0 1\n0\n";
    d += "CHAR\n0\nPUR\n" + faces(p.top) + "100.\nPUR\n" + faces(p.bottom) + "100.\n";
    d += "MECR\n1\n1 0 0 6 0 0\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 1\n1.5\nSTOP\n";
    std::ofstream(dir + "/etude_calc.data") << d;
    const int64_t terms = profile_terms(m);
    const int64_t nelt = static_cast<int64_t>(m.elements.size());
    write_sizing(dir, std::min<int64_t>(2 * terms + 4 * int64_t(m.nnt()) + 2000000, kLvaMax),
                 std::max<int64_t>(20000, 6 * nelt + 1000));
    std::printf("plate: nodes %d  elements %lld  degrees of freedom %d  profile %lld\n", m.nnt(), (long long)nelt,
                2 * m.nnt(), (long long)terms);
    return 0;
}
