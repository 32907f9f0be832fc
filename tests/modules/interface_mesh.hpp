// Small meshes with interface elements for the contact-library tests: nodes
// and elements gathered in order, then installed in the model arrays and
// records as ELEM would leave them.
#pragma once

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace voran::testing {

struct InterfaceMesh {
    int32_t ndim = 2;
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::vector<int32_t>> elements;
    std::vector<std::string> types;
    std::vector<int32_t> groups;

    int32_t node(double x, double y, double z = 0.0) {
        xyz.push_back({x, y, z});
        return static_cast<int32_t>(xyz.size());
    }
    int32_t element(const std::string &type, const std::vector<int32_t> &nodes, int32_t group) {
        types.push_back(type);
        elements.push_back(nodes);
        groups.push_back(group);
        return static_cast<int32_t>(elements.size());
    }

    // The model arrays (ngroups groups, their properties zero) and the
    // records codl, elem and tact2 (words 1, 2 and 12).
    void install(int32_t ngroups) const {
        const auto nnt = static_cast<int32_t>(xyz.size()), nelt = static_cast<int32_t>(elements.size());
        codl.ndim = ndim;
        codl.nnt = nnt;
        elem.nelt = nelt;
        elem.ngrpe = ngroups;
        model::vcorg.allocate(int64_t{nnt} * ndim);
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t d = 1; d <= ndim; ++d) model::vcorg(int64_t{n - 1} * ndim + d) = xyz[size_t(n - 1)][size_t(d - 1)];
        int64_t slots = 0;
        for (const auto &e : elements) slots += int64_t(e.size());
        model::knte.allocate(slots);
        model::kpnte.allocate(int64_t{nelt} + 1);
        model::ktype.allocate(nelt);
        model::kpgre.allocate(nelt);
        int64_t k = 1;
        int32_t nfd = 0;
        for (int32_t e = 1; e <= nelt; ++e) {
            model::kpnte(e) = static_cast<int32_t>(k);
            for (int32_t n : elements[size_t(e - 1)]) model::knte(k++) = n;
            std::string type = types[size_t(e - 1)];
            type.resize(8, ' ');
            model::ktype(e) = type;
            model::kpgre(e) = groups[size_t(e - 1)];
            nfd += type.compare(0, 2, "FD") == 0 ? 1 : 0;
        }
        model::kpnte(nelt + 1) = static_cast<int32_t>(k);
        model::kprop.allocate(int64_t{ngroups} * elem.ncg);
        model::kprop.fill(0);
        model::vprop.allocate(int64_t{ngroups} * (elem.ncm + elem.nprel));
        model::vprop.fill(0.0);
        tact2.word(1) = ndim == 2 ? 3 : 9;
        tact2.word(2) = ndim == 2 ? 12 : 54;
        tact2.word(12) = nfd;
    }

    // Integer property `word` of group g.
    static int32_t &kprop(int32_t g, int32_t word) { return model::kprop(int64_t{g - 1} * elem.ncg + word); }
    static double &vprop(int32_t g, int32_t word) {
        return model::vprop(int64_t{g - 1} * (elem.ncm + elem.nprel) + word);
    }
};

// The nodes of a 20-node hexahedron on the cube [x0, x0 + 1] x [y0, y0 + 1] x
// [z0, z0 + 1], in the element's order (corners of the bottom face, of the
// top face, then the edge nodes of the bottom face, the vertical edges and
// the top face), taken from `at` (a function of the doubled coordinates).
template <class NodeAt> std::vector<int32_t> hexahedron20(NodeAt at, int32_t x0, int32_t y0, int32_t z0) {
    static constexpr int32_t ref[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1},
                                           {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {0, -1, -1}, {1, 0, -1},
                                           {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},
                                           {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}};
    std::vector<int32_t> nodes;
    for (const auto &r : ref) nodes.push_back(at(2 * x0 + r[0] + 1, 2 * y0 + r[1] + 1, 2 * z0 + r[2] + 1));
    return nodes;
}

// Two unit cubes of MTH20 stacked on [0, 1]^2 x [0, 2], the upper one's
// bottom nodes apart from the lower one's top nodes, joined by an FDH16
// whose face 1 lies on the lower cube, its corners counter-clockwise seen
// from above or, with `clockwise`, the other way round.  Elements: 1 the
// lower cube, 2 the upper one (group 1), 3 the interface (group 2).
class StackedCubes {
  public:
    explicit StackedCubes(bool clockwise) {
        mesh.ndim = 3;
        const auto on = [this](int32_t layer) {
            return [this, layer](int32_t x2, int32_t y2, int32_t z2) { return node_at(x2, y2, z2, layer); };
        };
        mesh.element("MTH20", hexahedron20(on(0), 0, 0, 0), 1);
        mesh.element("MTH20", hexahedron20(on(1), 0, 0, 1), 1);
        std::vector<std::array<int32_t, 2>> corners{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        if (clockwise) std::swap(corners[1], corners[3]);
        std::vector<int32_t> fd(16);
        for (int32_t face = 0; face < 2; ++face)
            for (int32_t i = 0; i < 4; ++i) {
                const auto &a = corners[size_t(i)], &b = corners[size_t((i + 1) % 4)];
                fd[size_t(face * 4 + i)] = node_at(a[0], a[1], 2, face);
                fd[size_t(8 + face * 4 + i)] = node_at((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 2, face);
            }
        mesh.element("FDH16", fd, 2);
    }

    InterfaceMesh mesh;

    // The node at the doubled coordinates (x2, y2, z2); on the plane z = 1
    // that of the lower cube (layer 0) or of the upper one (layer 1).
    int32_t node_at(int32_t x2, int32_t y2, int32_t z2, int32_t layer = 0) {
        const auto key = std::make_tuple(x2, y2, z2, z2 == 2 ? layer : 0);
        auto it = ids_.find(key);
        if (it == ids_.end()) it = ids_.emplace(key, mesh.node(x2 / 2.0, y2 / 2.0, z2 / 2.0)).first;
        return it->second;
    }

  private:
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, int32_t> ids_;
};

} // namespace voran::testing
