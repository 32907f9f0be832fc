// Two unit cubes of MTH20 stacked along z joined by one FDH16, the data
// of the whole runs of the contact modules in 3D.
#pragma once

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {

// Two unit cubes of MTH20 stacked along z, the upper one `gap` above the
// lower, joined by an FDH16 (law 2, COERI 1, initial state itac); the top
// face moved down by d; `module` the contact module (IMPR, keyword and
// records) before STOP.
inline std::string cube_case(double gap, double d, int itac, const std::string &module) {
    std::map<std::tuple<int, int, int, int>, int> ids;
    std::vector<std::array<double, 3>> xyz;
    const auto at = [&](int x2, int y2, int z2, int layer) {
        const auto key = std::make_tuple(x2, y2, z2, z2 == 2 ? layer : 0);
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        const double z = z2 / 2.0 + (z2 > 2 || (z2 == 2 && layer == 1) ? gap : 0.0);
        xyz.push_back({x2 / 2.0, y2 / 2.0, z});
        return ids.emplace(key, static_cast<int>(xyz.size())).first->second;
    };
    static constexpr int ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                       {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                       {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                       {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
    std::vector<std::vector<int>> elements(3);
    for (int layer = 0; layer < 2; ++layer)
        for (const auto &r : ref) elements[size_t(layer)].push_back(at(r[0] + 1, r[1] + 1, 2 * layer + r[2] + 1, layer));
    const int corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    std::vector<int> fd(16);
    for (int face = 0; face < 2; ++face)
        for (int i = 0; i < 4; ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % 4];
            fd[size_t(face * 4 + i)] = at(a[0], a[1], 2, face);
            fd[size_t(8 + face * 4 + i)] = at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 2, face);
        }
    elements[2] = fd;
    std::vector<int> bottom, top;
    for (const auto &[key, id] : ids) {
        if (std::get<2>(key) == 0) bottom.push_back(id);
        if (std::get<2>(key) == 4) top.push_back(id);
    }
    std::ostringstream o;
    o.precision(17);
    o << "EXEC\nCOOR\n1 0\n" << xyz.size() << " 3\n";
    for (const auto &p : xyz) o << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    o << "ELEM\n1 0\n3 2\n1 21 41 57\n";
    for (const auto &e : elements) {
        for (int n : e) o << n << ' ';
        o << '\n';
    }
    o << "MTH20 MTH20 FDH16\n1 1 2\ncubes\n1 0.0 3.0E4 0.0\ninterface\n2 0 " << itac << " 1.0 0. 0. 30. 0.\n";
    const auto list = [&](const std::vector<int> &nodes) {
        o << nodes.size();
        for (int n : nodes) o << ' ' << n;
        o << '\n';
    };
    o << "COND\n2\nNUL\n2\n";
    list(bottom);
    o << "1 1 1\n2\n";
    list(top);
    o << "1 1 0\n0\nIMP\n2\n";
    list(top);
    o << "3\n";
    for (size_t i = 0; i < top.size(); ++i) o << -d << ' ';
    o << "\n0\nCHAR\n1\nSOL\n0\n2\n1 " << top[0] << "\n1\n0.\n0\n";
    o << module << "STOP\n";
    return o.str();
}

} // namespace voran::whole
