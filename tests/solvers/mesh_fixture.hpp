// Generated meshes for the sparse-solver tests: structured grids of 2D
// quadrilaterals or 3D hexahedra with a number of degrees of freedom per
// node, some of them prescribed, numbered as the model numbering does (free
// degrees of freedom 1..NEQ in node and degree-of-freedom order).  The model
// arrays and records are filled; a dense reference of the coupling pattern
// is given by `coupled`.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace voran::testing {

struct GridMesh {
    int32_t nnt = 0, nelt = 0, neq = 0;
    std::vector<std::vector<int32_t>> elements; // node lists

    // Fills model::knte/kpnte/kpgre/kdlnc/kneq and the records codl, elem,
    // reso, asse.  `prescribed(node, dof)` says which degrees of freedom are
    // fixed.
    template <class Fixed>
    void install(int32_t ndof, Fixed prescribed, int32_t nsym = 0) {
        using namespace model;
        int64_t total = 0;
        for (auto &e : elements) total += static_cast<int64_t>(e.size());
        kpnte.allocate(nelt + 1);
        knte.allocate(total);
        kpgre.allocate(nelt > 0 ? nelt : 0);
        int32_t q = 1, nnel = 0;
        for (int32_t e = 1; e <= nelt; ++e) {
            kpnte(e) = q;
            kpgre(e) = 1;
            for (int32_t n : elements[static_cast<std::size_t>(e - 1)]) knte(q++) = n;
            nnel = std::max<int32_t>(nnel, static_cast<int32_t>(elements[static_cast<std::size_t>(e - 1)].size()));
        }
        kpnte(nelt + 1) = q;
        kdlnc.allocate(nnt + 1);
        kneq.allocate(static_cast<int64_t>(nnt) * ndof);
        int32_t eq = 0, fixed = 0;
        for (int32_t n = 1; n <= nnt; ++n) {
            kdlnc(n) = (n - 1) * ndof;
            for (int32_t d = 1; d <= ndof; ++d)
                kneq((n - 1) * ndof + d) = prescribed(n, d) ? -(++fixed) : ++eq;
        }
        kdlnc(nnt + 1) = nnt * ndof;
        neq = eq;
        codl.nnt = nnt;
        elem.nelt = nelt;
        elem.nnel = nnel;
        reso.neq = neq;
        asse.nsym = nsym;
    }

    // Equations of element e (those > 0), in node and dof order.
    std::vector<int32_t> equations(int32_t e) const {
        std::vector<int32_t> out;
        for (int32_t n : elements[static_cast<std::size_t>(e - 1)]) {
            if (n <= 0) continue;
            for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d)
                if (model::kneq(d) > 0) out.push_back(model::kneq(d));
        }
        return out;
    }

    // The coupled pairs (i, j), i != j, both orders.
    std::set<std::pair<int32_t, int32_t>> coupled() const {
        std::set<std::pair<int32_t, int32_t>> s;
        for (int32_t e = 1; e <= nelt; ++e) {
            auto eqs = equations(e);
            for (int32_t a : eqs)
                for (int32_t b : eqs)
                    if (a != b) s.insert({a, b});
        }
        return s;
    }
};

// nx x ny quadrilaterals (nz = 0) or nx x ny x nz hexahedra.
inline GridMesh make_grid(int32_t nx, int32_t ny, int32_t nz = 0) {
    GridMesh g;
    auto id2 = [&](int32_t i, int32_t j) { return 1 + i + j * (nx + 1); };
    auto id3 = [&](int32_t i, int32_t j, int32_t k) { return 1 + i + j * (nx + 1) + k * (nx + 1) * (ny + 1); };
    if (nz == 0) {
        g.nnt = (nx + 1) * (ny + 1);
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i)
                g.elements.push_back({id2(i, j), id2(i + 1, j), id2(i + 1, j + 1), id2(i, j + 1)});
    } else {
        g.nnt = (nx + 1) * (ny + 1) * (nz + 1);
        for (int32_t k = 0; k < nz; ++k)
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t i = 0; i < nx; ++i)
                    g.elements.push_back({id3(i, j, k), id3(i + 1, j, k), id3(i + 1, j + 1, k), id3(i, j + 1, k),
                                          id3(i, j, k + 1), id3(i + 1, j, k + 1), id3(i + 1, j + 1, k + 1),
                                          id3(i, j + 1, k + 1)});
    }
    g.nelt = static_cast<int32_t>(g.elements.size());
    return g;
}

// A chain of n - 1 two-node elements over n nodes.
inline GridMesh make_chain(int32_t n) {
    GridMesh g;
    g.nnt = n;
    for (int32_t i = 1; i < n; ++i) g.elements.push_back({i, i + 1});
    g.nelt = static_cast<int32_t>(g.elements.size());
    return g;
}

} // namespace voran::testing
