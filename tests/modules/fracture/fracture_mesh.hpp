// The meshes of the fracture-library tests (fracture_mesh_builder.hpp) and
// the model arrays of a mesh.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh_builder.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace voran::testing {

// The model arrays of a mesh (type names of 8 characters), with codl and
// elem describing it.
struct FractureArrays {
    FArray<double> vcorg;
    FArray<int32_t> knte, kpnte, kpgre;
    FArray<std::string> ktype;

    explicit FractureArrays(const FractureMesh &m) {
        const int32_t nelt = static_cast<int32_t>(m.elements.size());
        vcorg.allocate(std::max<int64_t>(2 * int64_t{m.nnt()}, 1));
        for (int32_t k = 1; k <= 2 * m.nnt(); ++k) vcorg(k) = m.xy[static_cast<std::size_t>(k - 1)];
        kpnte.allocate(nelt + 1);
        kpgre.allocate(std::max(nelt, 1));
        ktype.allocate(std::max(nelt, 1));
        kpnte(1) = 1;
        for (int32_t e = 1; e <= nelt; ++e) {
            const auto &el = m.elements[static_cast<std::size_t>(e - 1)];
            kpnte(e + 1) = kpnte(e) + static_cast<int32_t>(el.nodes.size());
            kpgre(e) = el.group;
            ktype(e) = el.type;
            ktype(e).resize(8, ' ');
        }
        knte.allocate(std::max(kpnte(nelt + 1) - 1, 1));
        int64_t k = 1;
        for (const auto &el : m.elements)
            for (int32_t n : el.nodes) knte(k++) = n;
        codl.ndim = 2;
        codl.nnt = m.nnt();
        elem.nelt = nelt;
        elem.ngrpe = m.groups();
    }
};

} // namespace voran::testing
