// A spherical cavity of radius 1 in an infinite solid, bounded by flat
// "FTT3" faces: an octahedron refined by halving its edges, the new nodes
// pushed onto the sphere; the data file of a run that prescribes the radial
// displacement u = e_r on the cavity (COND) and has an interior point at
// r = 2, the first node of a 3D bar of its own group.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

struct SphereFaces {
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::array<int, 3>> faces; // 1-based; (x2 - x1) x (x3 - x1) points to the centre

    explicit SphereFaces(int refinements) {
        nodes = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // One face per octant, turned to the centre: for the octant of signs
        // (sx, sy, sz) the order x, z, y when sx sy sz > 0.
        for (int a : {1, 2})
            for (int b : {3, 4})
                for (int c : {5, 6}) {
                    const bool positive = ((a == 1) == (b == 3)) == (c == 5);
                    faces.push_back(positive ? std::array<int, 3>{a, c, b} : std::array<int, 3>{a, b, c});
                }
        for (int r = 0; r < refinements; ++r) {
            std::map<std::pair<int, int>, int> middle;
            const auto mid = [&](int i, int j) {
                const auto key = std::minmax(i, j);
                const auto found = middle.find(key);
                if (found != middle.end()) return found->second;
                std::array<double, 3> x{};
                double len = 0.0;
                for (int k = 0; k < 3; ++k) {
                    x[size_t(k)] = nodes[size_t(i - 1)][size_t(k)] + nodes[size_t(j - 1)][size_t(k)];
                    len += x[size_t(k)] * x[size_t(k)];
                }
                for (double &v : x) v /= std::sqrt(len);
                nodes.push_back(x);
                return middle[key] = int(nodes.size());
            };
            std::vector<std::array<int, 3>> finer;
            for (const auto &f : faces) {
                const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
                finer.push_back({f[0], ab, ca});
                finer.push_back({ab, f[1], bc});
                finer.push_back({ca, bc, f[2]});
                finer.push_back({ab, bc, ca});
            }
            faces = finer;
        }
    }
    int boundary_nodes() const { return int(nodes.size()); }
    int interior() const { return boundary_nodes() + 1; }
    // The interior point: r = 2, off the axes and the faces' planes of symmetry.
    static std::array<double, 3> point() { return {1.6 * std::cos(0.3), 1.6 * std::sin(0.3), 1.2}; }

    // `kernel` the group line of the faces, `equa` the sub-modules after
    // NOYA (one kernel point at each node but the bar's second).
    std::string data(const std::string &mode, const std::string &kernel, const std::string &equa) const {
        std::ostringstream s;
        s.precision(17);
        const int nb = boundary_nodes(), ne = int(faces.size());
        const auto p = point();
        s << mode << "\nCOOR\n1 0\n" << nb + 2 << " 3\n";
        for (const auto &x : nodes) s << x[0] << " " << x[1] << " " << x[2] << "\n";
        s << p[0] << " " << p[1] << " " << p[2] << "\n" << p[0] + 0.3 << " " << p[1] << " " << p[2] << "\n";
        s << "ELEM\n1 0\n" << ne + 1 << " 2\n";
        for (int k = 0; k <= ne; ++k) s << 1 + 3 * k << (k % 10 == 9 ? "\n" : " ");
        s << 3 * ne + 3 << "\n";
        for (const auto &f : faces) s << f[0] << " " << f[1] << " " << f[2] << "\n";
        s << nb + 1 << " " << nb + 2 << "\n";
        for (int k = 0; k < ne; ++k) s << "FTT3" << (k % 10 == 9 ? "\n" : " ");
        s << "BT2\n";
        for (int k = 0; k < ne; ++k) s << "1" << (k % 10 == 9 ? "\n" : " ");
        s << "2\ncavite\n" << kernel << "\nbarre\n2 0. 3.0E5 0.05\n";
        // u = e_r at every node of the cavity: degree of freedom 3 (n - 1) + c.
        s << "COND\n1\nDDL\n" << 3 * nb << " " << 3 * nb << " 0\n";
        for (int d = 1; d <= 3 * nb; ++d) s << d << (d % 10 == 0 ? "\n" : " ");
        s << "\n";
        for (int d = 1; d <= 3 * nb; ++d)
            s << nodes[size_t((d - 1) / 3)][size_t((d - 1) % 3)] << (d % 5 == 0 ? "\n" : " ");
        s << "\nIMPR\n2 2\nEQUA\nNOYA\n2 2\n1\n" << nb + 2 << "\n\ngroupe\n1 0\n1 1. 1. 1.\n" << equa << "STOP\n";
        return s.str();
    }
};

} // namespace voran::whole
