// Two unit cubes of MTH20 stacked along z joined by one FDH16, the data
// of the whole runs of the contact modules in 3D.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace voran::whole {

// The nodes and elements of two unit cubes of MTH20 stacked along z, the
// upper one `gap` above the lower, joined by an FDH16; the nodes of the
// lower cube's base and of the upper cube's top.
struct StackedCubes {
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::vector<int>> elements;
    std::vector<int> bottom, top;
};

inline StackedCubes stacked_cubes(double gap) {
    StackedCubes c;
    std::map<std::tuple<int, int, int, int>, int> ids;
    const auto at = [&](int x2, int y2, int z2, int layer) {
        const auto key = std::make_tuple(x2, y2, z2, z2 == 2 ? layer : 0);
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        const double z = z2 / 2.0 + (z2 > 2 || (z2 == 2 && layer == 1) ? gap : 0.0);
        c.xyz.push_back({x2 / 2.0, y2 / 2.0, z});
        return ids.emplace(key, static_cast<int>(c.xyz.size())).first->second;
    };
    static constexpr int ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                       {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                       {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                       {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
    c.elements.resize(3);
    for (int layer = 0; layer < 2; ++layer)
        for (const auto &r : ref) c.elements[size_t(layer)].push_back(at(r[0] + 1, r[1] + 1, 2 * layer + r[2] + 1, layer));
    const int corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    std::vector<int> fd(16);
    for (int face = 0; face < 2; ++face)
        for (int i = 0; i < 4; ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % 4];
            fd[size_t(face * 4 + i)] = at(a[0], a[1], 2, face);
            fd[size_t(8 + face * 4 + i)] = at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 2, face);
        }
    c.elements[2] = fd;
    for (const auto &[key, id] : ids) {
        if (std::get<2>(key) == 0) c.bottom.push_back(id);
        if (std::get<2>(key) == 4) c.top.push_back(id);
    }
    return c;
}

// The COOR and ELEM records of the cubes (interface: law, initial state
// ITAC and its real properties COERI, RT, C, PHI, PSI as given).
inline void cube_model(std::ostringstream &o, const StackedCubes &c, const std::string &interface) {
    o.precision(17);
    o << "EXEC\nCOOR\n1 0\n" << c.xyz.size() << " 3\n";
    for (const auto &p : c.xyz) o << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    o << "ELEM\n1 0\n3 2\n1 21 41 57\n";
    for (const auto &e : c.elements) {
        for (int n : e) o << n << ' ';
        o << '\n';
    }
    o << "MTH20 MTH20 FDH16\n1 1 2\ncubes\n1 0.0 3.0E4 0.0\ninterface\n" << interface << '\n';
}

inline void node_list(std::ostringstream &o, const std::vector<int> &nodes) {
    o << nodes.size();
    for (int n : nodes) o << ' ' << n;
    o << '\n';
}

// Two unit cubes of MTH20 stacked along z, the upper one `gap` above the
// lower, joined by an FDH16 (law 2, COERI 1, initial state itac); the top
// face moved down by d; `module` the contact module (IMPR, keyword and
// records) before STOP.
inline std::string cube_case(double gap, double d, int itac, const std::string &module) {
    const StackedCubes c = stacked_cubes(gap);
    std::ostringstream o;
    cube_model(o, c, "2 0 " + std::to_string(itac) + " 1.0 0. 0. 30. 0.");
    o << "COND\n2\nNUL\n2\n";
    node_list(o, c.bottom);
    o << "1 1 1\n2\n";
    node_list(o, c.top);
    o << "1 1 0\n0\nIMP\n2\n";
    node_list(o, c.top);
    o << "3\n";
    for (size_t i = 0; i < c.top.size(); ++i) o << -d << ' ';
    o << "\n0\nCHAR\n1\nSOL\n0\n2\n1 " << c.top[0] << "\n1\n0.\n0\n";
    o << module << "STOP\n";
    return o.str();
}

// The cubes in contact (ITAC 1) turned by `theta` degrees about z, the
// lower one held at its base, the top of the upper one moved down by d and
// by `slide` along the direction theta in the horizontal plane; the
// interface of `law` (2 or 4) with C = 0, phi = 30 degrees, COERI 1 (law 4
// with CNV 1).
inline std::string sliding_cubes_case(double theta, double slide, double d, int law, const std::string &module) {
    StackedCubes c = stacked_cubes(0.0);
    const double a = theta * 3.14159265358979323846 / 180.0, ca = std::cos(a), sa = std::sin(a);
    for (auto &x : c.xyz) x = {ca * x[0] - sa * x[1], sa * x[0] + ca * x[1], x[2]};
    std::ostringstream o;
    cube_model(o, c, std::to_string(law) + " 0 1 1.0 1000. 0. 30. 0." + (law == 4 ? " 1.0" : ""));
    o << "COND\n2\nNUL\n2\n";
    node_list(o, c.bottom);
    o << "1 1 1\n0\nIMP\n";
    for (const auto &[dof, value] : {std::pair{1, slide * ca}, {2, slide * sa}, {3, -d}}) {
        o << "2\n";
        node_list(o, c.top);
        o << dof << '\n';
        for (size_t i = 0; i < c.top.size(); ++i) o << value << ' ';
        o << '\n';
    }
    o << "0\nCHAR\n1\nSOL\n0\n2\n1 " << c.top[0] << "\n1\n0.\n0\n" << module << "STOP\n";
    return o.str();
}

} // namespace voran::whole
