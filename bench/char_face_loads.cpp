// Data file of a generated shell plate for timing the face loads of CHAR in
// a whole run.
//
//   char_face_loads NX NY [DIR]
//
// Writes DIR/etude_calc.data (default DIR: the current directory) and
// DIR/DEDIVA for a rectangular plate of NX x NY "COQ4" shells of side 1/NX
// (thickness 0.01, E = 2.1E5, nu = 0.3), held on its four edges, under one
// load case of a uniform pressure on every shell face (NX NY faces of four
// nodes), and nothing after CHAR: the run times the reading of the mesh, the
// numbering and the load case, whose cost is that of finding the element
// of each face.  Through the node-to-element index that costs O(faces):
// NX = 40, NY = 4160 (166,400 faces) runs in seconds.  Nodes are numbered
// along x, row after row, so that the skyline stays narrow (about 6 NX
// equations up) and the numbering of ELEM accepts the strip.
//
// bench/char_face_loads.sh writes the study, runs voran and prints the wall
// time, the peak memory and the number of faces.
#include "study_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int64_t node(int32_t nx, int32_t i, int32_t j) { return 1 + i + int64_t(nx + 1) * j; }

void write_data(int32_t n, int32_t ny, const std::string &path) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int64_t nodes = int64_t(n + 1) * (ny + 1), elements = int64_t(n) * ny;
    out << "EXEC\nCOMT\nPlate of " << n << " x " << ny << " COQ4 under a pressure on every face.\n\n";
    out << "COOR\n0 0\n" << nodes << " 3\n";
    for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= n; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "%.15g %.15g 0\n", double(i) / n, double(j) / n);
            out << line;
        }
    out << "ELEM\n0 0\n" << elements << " 1\n";
    {
        ListWriter w(out);
        for (int64_t e = 0; e <= elements; ++e) w.add(1 + 4 * e);
    }
    const auto faces = [&](ListWriter &w) {
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < n; ++i) {
                w.add(node(n, i, j));
                w.add(node(n, i + 1, j));
                w.add(node(n, i + 1, j + 1));
                w.add(node(n, i, j + 1));
            }
    };
    {
        ListWriter w(out);
        faces(w);
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < elements; ++e) w.add("COQ4");
    }
    {
        ListWriter w(out);
        for (int64_t e = 0; e < elements; ++e) w.add(1);
    }
    out << "flat shells\n1 0 4\n100.0 2.1E5 0.3 0.01 0.01 0.01 0.01\n";
    // Every edge node held in its three translations.
    out << "COND\n0\nIMP\n";
    std::string edge;
    int64_t count = 0;
    {
        std::ostringstream s;
        ListWriter w(s);
        for (int32_t j = 0; j <= ny; ++j)
            for (int32_t i = 0; i <= n; ++i)
                if (i == 0 || j == 0 || i == n || j == ny) {
                    w.add(node(n, i, j));
                    ++count;
                }
        w.flush();
        edge = s.str();
    }
    for (int rank = 1; rank <= 3; ++rank) {
        out << "2\n" << count << '\n' << edge << rank << '\n';
        ListWriter w(out);
        for (int64_t k = 0; k < count; ++k) w.add(0);
    }
    out << "0\n";
    out << "CHAR\n0\nPUR\n" << elements << " 4\n";
    {
        ListWriter w(out);
        faces(w);
    }
    out << "1.0\nSTOP\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: char_face_loads NX NY [DIR]\n");
        return 2;
    }
    const int32_t nx = std::atoi(argv[1]), ny = std::atoi(argv[2]);
    const std::string dir = argc >= 4 ? argv[3] : ".";
    if (nx < 2 || nx > 2000 || ny < 2 || ny > 100000) {
        std::fprintf(stderr, "char_face_loads: NX from 2 to 2000, NY from 2 to 100000\n");
        return 2;
    }
    const int64_t elements = int64_t(nx) * ny;
    write_data(nx, ny, dir + "/etude_calc.data");
    write_sizing(dir, 20000000, std::max<int64_t>(20000, 6 * elements + 1000));
    std::printf("NX %d  NY %d  nodes %lld  faces %lld\n", nx, ny, (long long)(int64_t(nx + 1) * (ny + 1)),
                (long long)elements);
    return 0;
}
