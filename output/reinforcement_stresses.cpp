// Stresses of homogenised reinforced materials: the stress of a point is
// that of the matrix plus the axial stresses s_m of up to two reinforcements
// along their directions n_m, s1 n1 (x) n1 + s2 n2 (x) n2.  The writer
// separates the parts: the matrix stresses (option CMA, kind 4), the tensor
// of reinforcement 1 (CR1, kind 5), of reinforcement 2 (CR2, kind 6), of
// both (CRG, kind 7), and the raw reinforcement variables (RFS, or HEC for
// every element, kind 5).
//
// Reinforced elements: material model 43 (count = integer part of real
// property 7, variables 1, 2 and 3, 4, directions from calren); material
// model 10000 with a count in integer property 13 (the first two variables
// of its reinforcement blocks, directions from par000 and rnfloc); types
// "KB" and "KT" (two pairs of multiphase variables, no directions).
// Directions: angles alpha (in the plane) and beta (out of it, 3D) in
// degrees; n = (cos a, sin a) in 2D, (cos a cos b, sin a cos b, sin b) in 3D.
#include "fe/localisation.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "output/group_results.hpp"
#include "output/increment_passes.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

using namespace increment;

namespace {

constexpr double kDegree = 0.017453292519943295;

enum class Kind { Model43, Toolbox, Multiphase, Other };

struct Reinforcement {
    Kind kind = Kind::Other;
    int32_t count = 0; // N
    int32_t group = 0;
    FView<int32_t> kprop;
    FView<double> vprop;
};

Reinforcement reinforcement_of(int32_t e) {
    Reinforcement r;
    r.group = model::kpgre(e);
    r.kprop = model::kprop.at(int64_t(r.group - 1) * elem.ncg + 1);
    r.vprop = model::vprop.at(int64_t(r.group - 1) * (elem.ncm + elem.nprel) + 1);
    if (r.kprop(1) == 43) {
        r.kind = Kind::Model43;
        const double n = r.vprop(7);
        r.count = n >= 2.0 ? 2 : (n >= 1.0 ? 1 : 0);
    } else if (begins_with(model::ktype(e), {"KB", "KT"})) {
        r.kind = Kind::Multiphase;
        r.count = 2;
    } else if (r.kprop(1) == 10000 && r.kprop(13) >= 1) {
        r.kind = Kind::Toolbox;
        r.count = r.kprop(13);
    }
    return r;
}

// Internal variable k of point j of element e.
double variable(const IncrementArrays &a, int32_t e, int32_t k, int32_t j) {
    return a.vplas(state_word(e, internal_variable(k, j)));
}

// The two variables of reinforcement m of a toolbox group at point j (the
// block located by its offset among the point's internal variables).
std::array<double, 2> toolbox_variables(IncrementArrays &a, int32_t e, const Reinforcement &r, int32_t m, int32_t j) {
    FArray<double> work(99);
    int32_t offset = 0;
    var000(r.kprop, FView<double>(), a.vplas.at(state_word(e, 1)), j, work.view(), 3, m, offset, -1);
    return {variable(a, e, offset + 1, j), variable(a, e, offset + 2, j)};
}

// Slot values 1 to 4 of point j for the reinforcement passes; hec takes the
// first internal variables of the other elements.
std::array<double, 4> point_variables(IncrementArrays &a, int32_t e, const Reinforcement &r, int32_t j, bool hec) {
    std::array<double, 4> v{};
    switch (r.kind) {
    case Kind::Model43:
        for (int32_t m = 1; m <= r.count; ++m) {
            v[2 * (m - 1)] = variable(a, e, 2 * m - 1, j);
            v[2 * (m - 1) + 1] = variable(a, e, 2 * m, j);
        }
        return v;
    case Kind::Multiphase: {
        // Multiphase variables 3, 1 (first pair), 4, 2 (second pair).
        static constexpr int32_t order[4] = {3, 1, 4, 2};
        for (std::size_t i = 0; i < 4; ++i) v[i] = a.vplas(state_word(e, multiphase_variable(order[i], j)));
        return v;
    }
    case Kind::Toolbox:
        for (int32_t m = 1; m <= std::min(r.count, 2); ++m) {
            const auto pair = toolbox_variables(a, e, r, m, j);
            v[2 * (m - 1)] = pair[0];
            v[2 * (m - 1) + 1] = pair[1];
        }
        return v;
    case Kind::Other:
        // An ordinary group's integer property 13 holds no reinforcement
        // count: without HEC its slot stays 0.
        if (hec) v = {variable(a, e, 1, j), variable(a, e, 2, j), variable(a, e, 4, j), variable(a, e, 3, j)};
        return v;
    }
    return v;
}

// Directions of the reinforcements of element e at a point (offset >= 0
// the point's shape-function offset, -(k + 1) node k): table(1) the count,
// table(2), table(3) the angles of reinforcement 1, table(5), table(6)
// those of reinforcement 2.
void directions(IncrementArrays &a, const Reinforcement &r, int32_t offset, int32_t nnel, FArray<double> &table) {
    const int32_t ndim = codl.ndim;
    if (r.kind == Kind::Model43) {
        calren(a.vcore, r.vprop, r.kprop, a.vint, table.view(), offset, ndim, nnel);
        return;
    }
    table.fill(0.0);
    double x = 0, y = 0, z = 0;
    calxyz(a.vcore, a.vint, offset, x, y, z, ndim, nnel);
    FArray<double> behaviour(10), geometry(10), unused(10);
    const int32_t nat = ndim == 3 ? 4 : r.kprop(2);
    // The table holds two reinforcements.
    for (int32_t m = 1; m <= std::min(r.count, 2); ++m) {
        par000(r.kprop, r.vprop, behaviour.view(), geometry.view(), unused.view(), 3, m);
        rnfloc(behaviour.view(), geometry.view(), x, y, z, table.at(2 + 3 * (m - 1)), nat);
    }
}

// s1 n1 (x) n1 + s2 n2 (x) n2 in the stress-vector order (2D zz = 0).
std::array<double, 6> reinforcement_tensor(const FArray<double> &table, double s1, double s2) {
    const bool d3 = codl.ndim == 3;
    double n[2][3];
    for (int32_t m = 0; m < 2; ++m) {
        const double alpha = table(2 + 3 * m) * kDegree, beta = d3 ? table(3 + 3 * m) * kDegree : 0.0;
        n[m][0] = std::cos(alpha) * std::cos(beta);
        n[m][1] = std::sin(alpha) * std::cos(beta);
        n[m][2] = std::sin(beta);
    }
    const auto t = [&](int32_t i, int32_t j) { return s1 * n[0][i] * n[0][j] + s2 * n[1][i] * n[1][j]; };
    if (d3) return {t(0, 0), t(1, 1), t(2, 2), t(0, 1), t(1, 2), t(0, 2)};
    return {t(0, 0), t(1, 1), t(0, 1), 0.0, 0.0, 0.0};
}

// The matrix stresses: the converged stresses less the reinforcement
// tensors, at the points of the reinforced elements.
void matrix_stresses(IncrementArrays &a) {
    const int32_t width = slot_width();
    const int64_t n = int64_t{values_per_element()} * elem.nelt;
    for (int64_t i = 1; i <= n; ++i) a.vtrav(i) = a.vcoel(i);
    FArray<double> table(7);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const Reinforcement r = reinforcement_of(e);
        if (r.kind != Kind::Model43 && r.kind != Kind::Toolbox) continue;
        int32_t nnel = 0, npts = 0;
        load_element(a, e, nnel, npts);
        for (int32_t j = 1; j <= npts; ++j) {
            directions(a, r, npts + (j - 1) * nnel, nnel, table);
            double s1 = 0.0, s2 = 0.0;
            if (r.kind == Kind::Model43) {
                if (r.count >= 1) s1 = variable(a, e, 1, j);
                if (r.count >= 2) s2 = variable(a, e, 3, j);
            } else {
                s1 = toolbox_variables(a, e, r, 1, j)[0];
                if (r.count >= 2) s2 = toolbox_variables(a, e, r, 2, j)[0];
            }
            const auto t = reinforcement_tensor(table, s1, s2);
            const int64_t at = slot_start(e, j - 1);
            for (int32_t i = 0; i < width; ++i) a.vtrav(at + i) -= t[static_cast<std::size_t>(i)];
        }
    }
    element_pass(a, a.vtrav, 72);
    restore_states(a);
    sequential_copy("CNTMA", a.vtrav);
    siggrp(a.vtrav, a.tabsp, 4);
}

// The reinforcement variables at the nodes (slot values 1 to 4).
void nodal_variables(IncrementArrays &a, bool hec) {
    const int32_t width = slot_width();
    restore_states(a);
    clear_buffer(a.vtrav);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const Reinforcement r = reinforcement_of(e);
        for (int32_t j = 1; j <= element_points(a, e); ++j) {
            const auto v = point_variables(a, e, r, j, hec);
            const int64_t at = slot_start(e, j - 1);
            for (int32_t i = 0; i < std::min(width, 4); ++i) a.vtrav(at + i) = v[static_cast<std::size_t>(i)];
        }
    }
    element_pass(a, a.vtrav, 72);
    restore_states(a);
}

// The tensors of reinforcement 1 (which 1), 2 (which 2) or both (3) at the
// nodes, from the nodal variables of the buffer.
void reinforcement_tensors(IncrementArrays &a, int32_t which) {
    const int32_t width = slot_width();
    FArray<double> table(7);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const Reinforcement r = reinforcement_of(e);
        int32_t nnel = 0, npts = 0;
        const bool directed = r.kind == Kind::Model43 || r.kind == Kind::Toolbox;
        if (directed)
            load_element(a, e, nnel, npts);
        else
            cacore(model::knte, model::kpnte, e, model::vcorg, a.vcore, codl.ndim, nnel);
        for (int32_t k = 0; k < nnel; ++k) {
            const int64_t at = slot_start(e, k);
            if (!directed) {
                for (int32_t i = 0; i < width; ++i) a.vtrav(at + i) = 0.0;
                continue;
            }
            directions(a, r, -(k + 1), nnel, table);
            const double s1 = which != 2 ? a.vtrav(at) : 0.0;
            const double s2 = which != 1 ? a.vtrav(at + 2) : 0.0;
            const auto t = reinforcement_tensor(table, s1, s2);
            for (int32_t i = 0; i < width; ++i) a.vtrav(at + i) = t[static_cast<std::size_t>(i)];
        }
    }
}

} // namespace

void sorcma(IncrementArrays &a) {
    if (tbmul.cma == 1) matrix_stresses(a);
    // The passes in their order: the tensor of reinforcement 1, of 2, of
    // both, then the variables themselves.
    struct Pass {
        bool asked;
        int32_t which; // 1, 2, 3 a tensor; 0 the variables
        const char *label;
        int32_t kind;
    };
    const Pass passes[] = {{tbmul.cr1 == 1, 1, "CNTR1", 5},
                           {tbmul.cr2 == 1, 2, "CNTR2", 6},
                           {tbmul.crg == 1, 3, "CNTRF", 7},
                           {tbmul.rfs > 0, 0, "CNTR1", 5}};
    for (const Pass &p : passes) {
        if (!p.asked) continue;
        nodal_variables(a, tbmul.rfs == 2);
        if (p.which != 0) reinforcement_tensors(a, p.which);
        sequential_copy(p.label, a.vtrav);
        siggrp(a.vtrav, a.tabsp, p.kind);
    }
}

} // namespace voran
