// The point matrices of the reinforced-soil elements and the interaction
// stiffness that the multiphase elements (elm43x) and the interaction
// elements (elm43p) share.
//
// Interaction matrix of a point: T = c v v^T, v = (e, -1) over (the NDIM
// matrix displacements, the reinforcement displacement), e the unit
// direction of the inclusions: (cos a1, sin a1) in plane and axisymmetric
// problems, (cos a1 cos a2, sin a1 cos a2, sin a2) in 3D.
//
// Reinforcement matrix of a point: D = c w w^T over the strain components
// of a solid element whose displacement component c_r carries the
// reinforcement displacement r, so that w . strain = e . grad r:
//   INAT 1, 3 (xx, yy, xy), c_r = x:          w = (cos a1, 0, sin a1)
//   INAT 2 (rr, zz, rz, tt), c_r = z:         w = (0, sin a1, cos a1, 0)
//   INAT 4 (xx, yy, zz, xy, yz, xz), c_r = x: w = (e1, 0, 0, e2, 0, e3)
// Angles in degrees; engineering shears.
#include "families/consolidation/reinforced_soil_groups.hpp"

#include "families/consolidation/reinforced_soil.hpp"
#include "families/solids/solids.hpp"
#include "fe/elasticity.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

bool one_of(int32_t v, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

template <class T> void turn_to_component_order(FView<T> list, int32_t d, int32_t n) {
    std::vector<T> node_order(static_cast<std::size_t>(d) * n);
    for (int32_t j = 1; j <= d * n; ++j) node_order[static_cast<std::size_t>(j - 1)] = list(j);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t c = 1; c <= d; ++c)
            list(component_position(c, i, n)) = node_order[static_cast<std::size_t>((i - 1) * d + c - 1)];
}

std::array<double, 3> inclusion_direction(double a1, double a2, int32_t ndim) {
    const double t = a1 * kDegree, p = a2 * kDegree;
    if (ndim == 3) return {std::cos(t) * std::cos(p), std::sin(t) * std::cos(p), std::sin(p)};
    return {std::cos(t), std::sin(t), 0.0};
}

// State code v (5 or 6) of point p, 0 where the caller passed no state
// vector (the linear modules) or the method divides by nothing.
int32_t state_code(FView<double> varp, int32_t v, int32_t p) {
    if (plas.imet != 1 && plas.imet != 2) return 0;
    const int64_t at = reinforced_soil_slot(v, p);
    return at >= 1 && at <= varp.size() ? stored_code(varp(at)) : 0;
}

// The angles of the single matrix of a group of homogeneous inclusions.
void homogeneous_angles(FView<double> geometry, int32_t inat, double &a1, double &a2) {
    a1 = a2 = 0.0;
    if (inat == 2) {
        a1 = 90.0;
    } else if (inat == 4) {
        a1 = geometry(3);
        a2 = geometry(4);
    } else {
        a1 = geometry(3);
    }
}

} // namespace

void to_component_order(FView<int32_t> list, int32_t d, int32_t n) { turn_to_component_order(list, d, n); }
void to_component_order(FView<double> list, int32_t d, int32_t n) { turn_to_component_order(list, d, n); }

void mti43x(FView<double> t, double a1, double a2, double &coef, int32_t ndim, int32_t a, int32_t b) {
    if ((plas.imet == 2 && one_of(a, {3, 4, 5})) || (plas.imet == 1 && one_of(b, {3, 4, 5}))) coef /= 1000.0;
    const auto e = inclusion_direction(a1, a2, ndim);
    const int32_t v = ndim + 1;
    std::array<double, 4> vec{};
    for (int32_t k = 0; k < ndim; ++k) vec[static_cast<std::size_t>(k)] = e[static_cast<std::size_t>(k)];
    vec[static_cast<std::size_t>(ndim)] = -1.0;
    for (int32_t j = 1; j <= v; ++j)
        for (int32_t i = 1; i <= v; ++i)
            t(i + (j - 1) * v) = coef * vec[static_cast<std::size_t>(i - 1)] * vec[static_cast<std::size_t>(j - 1)];
}

int32_t reinforcement_block_size(int32_t inat) { return inat == 4 ? 81 : inat == 2 ? 25 : 16; }

void mtr43x(FView<double> blocks, double a1, double a2, double &coef, int32_t inat, int32_t a, int32_t b) {
    if ((plas.imet == 2 && one_of(b, {1, 2, 4, 5})) || (plas.imet == 1 && one_of(a, {1, 2, 5}))) coef /= 1000.0;
    const int32_t m = inat == 4 ? 6 : inat == 2 ? 4 : 3;
    std::array<double, 6> w{};
    if (inat == 4) {
        const auto e = inclusion_direction(a1, a2, 3);
        w = {e[0], 0.0, 0.0, e[1], 0.0, e[2]};
    } else if (inat == 2) {
        const double t = a1 * kDegree;
        w = {0.0, std::sin(t), std::cos(t), 0.0, 0.0, 0.0};
    } else {
        const double t = a1 * kDegree;
        w = {std::cos(t), 0.0, std::sin(t), 0.0, 0.0, 0.0};
    }
    std::array<double, 36> d{};
    for (int32_t j = 0; j < m; ++j)
        for (int32_t i = 0; i < m; ++i)
            d[static_cast<std::size_t>(i + j * m)] =
                coef * w[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(j)];
    const FView<double> dv(d.data(), m * m);
    if (inat == 4)
        blocks_3d(dv, blocks);
    else
        blocks_2d(dv, m, inat == 2, blocks);
}

void clp43x(FView<double> t, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> varp, FView<double> n,
            int32_t inat, int32_t &stride, int32_t ndim, int32_t nnel, int32_t npg, int32_t kind) {
    const int32_t igeom = stored_code(b.geometry(1)), icint = stored_code(b.interaction(1));
    if (igeom == 1 && icint == 1 && plas.imet == 1) {
        stride = 0;
        double a1 = 0.0, a2 = 0.0, coef = b.interaction(2);
        homogeneous_angles(b.geometry, inat, a1, a2);
        mti43x(t, a1, a2, coef, ndim, 0, 0);
        return;
    }
    stride = (ndim + 1) * (ndim + 1);
    for (int32_t p = 1; p <= npg; ++p) {
        double a1 = 0.0, a2 = 0.0, coef = 0.0;
        // The local coefficient of mode 2 divides by the volume fraction,
        // which a line or face group does not have (0).
        if (kind == 2) {
            calrn2(b.geometry, b.interaction, x, n, a1, a2, coef, (p - 1) * nnel, inat, ndim, 0, nnel);
            coef = b.interaction(2);
        } else {
            calrn2(b.geometry, b.interaction, x, n, a1, a2, coef, (p - 1) * nnel, inat, ndim, 2, nnel);
        }
        mti43x(t.at(1 + int64_t(p - 1) * stride), a1, a2, coef, ndim, state_code(varp, 6, p), state_code(varp, 5, p));
    }
}

void cld43x(FView<double> blocks, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> varp, FView<double> n,
            int32_t inat, int32_t &stride, int32_t ndim, int32_t nnel, int32_t npg) {
    if (ndim != 2 && ndim != 3) stop_with_text("ERREUR NDIM DANS CLD43X");
    const int32_t igeom = stored_code(b.geometry(1)), icomp = stored_code(b.behaviour(1));
    if (igeom == 1 && plas.imet == 1 && one_of(icomp, {1, 2, 101, 102})) {
        stride = 0;
        double a1 = 0.0, a2 = 0.0, coef = b.geometry(2) * b.behaviour(3);
        homogeneous_angles(b.geometry, inat, a1, a2);
        mtr43x(blocks, a1, a2, coef, inat, 0, 0);
        return;
    }
    stride = reinforcement_block_size(inat);
    for (int32_t p = 1; p <= npg; ++p) {
        double a1 = 0.0, a2 = 0.0, coef = 0.0;
        calrn2(b.geometry, b.behaviour, x, n, a1, a2, coef, (p - 1) * nnel, inat, ndim, 1, nnel);
        mtr43x(blocks.at(1 + int64_t(p - 1) * stride), a1, a2, coef, inat, state_code(varp, 5, p),
               state_code(varp, 6, p));
    }
}

void interaction_stiffness(FView<double> k, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> vint,
                           FView<double> varp, int32_t inat, int32_t ndim, int32_t nnel, int32_t npg, int32_t kind) {
    const int32_t v = ndim + 1, ndle = v * nnel;
    // The element's integration data: line and face elements take the plane
    // rules, two reference derivatives a node.
    const VintParts parts = vint_parts(vint, kind == 1 ? ndim : 2, nnel, npg, false);
    FArray<double> t(int64_t{v} * v * std::max(npg, 1));
    t.fill(0.0);
    int32_t stride = 0;
    clp43x(t.view(), b, x, varp, parts.vn, inat, stride, ndim, nnel, npg, kind);
    FArray<double> node_ordered(int64_t{ndle} * ndle);
    rgc43x(node_ordered.view(), x, parts.w, parts.vn, parts.vdn, t.view(), ndim, nnel, ndle, npg, stride,
           ndim == 2 && inat == 2 ? 1 : 0, kind);
    // Row and column (i - 1) v + c of node order go to (c - 1) nnel + i.
    for (int32_t j = 1; j <= nnel; ++j)
        for (int32_t cj = 1; cj <= v; ++cj)
            for (int32_t i = 1; i <= nnel; ++i)
                for (int32_t ci = 1; ci <= v; ++ci)
                    k(component_position(ci, i, nnel) + int64_t(component_position(cj, j, nnel) - 1) * ndle) =
                        node_ordered((i - 1) * v + ci + int64_t((j - 1) * v + cj - 1) * ndle);
}

} // namespace voran
