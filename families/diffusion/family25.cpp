// Element routine of family 25, plane seepage with a free surface (SBT3,
// SBT6; the group data in families/diffusion/family25.hpp).  The 3-node triangle in
// both models and every type in model 1 take the integration points; the
// 6-node triangle of the free-surface model is integrated in closed form
// over its wetted and dry parts (plane only).
//
//   ICOD     computes
//   1, 11    integration data and NPI (11: reduced rule)
//   2        conductivity K, packed (SBT3 of model 2: the element's mean
//            tensor, calt25; SBT6 of model 2: surf25 and krig25)
//   6, 66    K, then vfe = K vdle (6) or K va (66, va renumbered with the
//            element for a cut SBT6)
//   7        nodal gradients of H in vpts
//   77       also the Darcy flux -K grad H in va, each node with its own
//            tensor (calk25)
//   8        source vector of the nodal densities vdle
//   other    nothing; a 6-node element of another model than 1, or of
//            model 1 at a code not answered above, must be plane (INAT 1)
#include "families/diffusion/family25.hpp"

#include "families/diffusion/family21.hpp"
#include "families/solids/solids.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/family_routines.hpp"
#include "fe/recovery.hpp"
#include "kernel/messages.hpp"
#include "laws/diffusion/diffusion_laws.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace voran {

namespace {

using PlaneTensor = std::array<double, 4>; // kxx, kxy, kyx, kyy

PlaneTensor saturated(FView<double> vprop) { return {vprop(1), vprop(3), vprop(3), vprop(2)}; }
PlaneTensor reduced(FView<double> vprop) { return {vprop(4), vprop(6), vprop(6), vprop(5)}; }

void store(FView<double> out, int64_t first, const PlaneTensor &t) {
    for (int64_t k = 0; k < 4; ++k) out(first + k) = t[static_cast<std::size_t>(k)];
}

} // namespace

double node_pressure_head(FView<double> vdle, FView<double> vcore, int32_t k) {
    return pressure_head(vdle(k), vcore(2 * int64_t{k} - 1), vcore(2 * int64_t{k}), 0.0);
}

double away_from_zero(double p) {
    if (p == 0.0) return 1.0e-7;
    if (std::fabs(p) <= 1.0e-7) return std::copysign(1.0e-7, p);
    return p;
}

void calt25(FView<double> tensor, FView<double> vprop, FView<double> vcore, FView<double> vdle, int32_t inat,
            int32_t imod, int32_t &layout) {
    layout = 0;
    store(tensor, 1, {0.0, 0.0, 0.0, 0.0});
    if (imod == 1) {
        store(tensor, 1, saturated(vprop));
        return;
    }
    if (imod != 2) return;
    std::array<double, 3> p{};
    for (int32_t k = 1; k <= 3; ++k) p[static_cast<std::size_t>(k - 1)] = away_from_zero(node_pressure_head(vdle, vcore, k));
    PlaneTensor kf = p[0] > 0.0 ? saturated(vprop) : reduced(vprop), ks = kf;
    // The vertex alone on its side (when the element is cut), the other two,
    // the fractions of its two edges on its side and the share phi of the
    // area there.
    int32_t lone = 0, a = 0, b = 0;
    double ta = 0.0, tb = 0.0, phi = 0.0;
    const bool w1 = p[0] > 0.0, w2 = p[1] > 0.0, w3 = p[2] > 0.0;
    if (!(w1 == w2 && w2 == w3)) {
        lone = w2 == w3 ? 0 : (w1 == w3 ? 1 : 2);
        a = (lone + 1) % 3;
        b = (lone + 2) % 3;
        const double pl = p[static_cast<std::size_t>(lone)];
        const bool lone_dry = pl < 0.0;
        kf = lone_dry ? saturated(vprop) : reduced(vprop);
        ks = lone_dry ? reduced(vprop) : saturated(vprop);
        ta = pl / (pl - p[static_cast<std::size_t>(a)]);
        tb = pl / (pl - p[static_cast<std::size_t>(b)]);
        phi = ta * tb;
    }
    PlaneTensor k{};
    if (inat != 2) {
        for (std::size_t i = 0; i < 4; ++i) k[i] = kf[i] + (ks[i] - kf[i]) * phi;
    } else {
        const auto r = [&](int32_t vertex) { return vcore(2 * int64_t{vertex} + 1); };
        const double rl = r(lone);
        const double part = 3.0 * rl + ta * (r(a) - rl) + tb * (r(b) - rl);
        for (std::size_t i = 0; i < 4; ++i)
            k[i] = 2.0 * std::numbers::pi / 3.0 * (kf[i] * (r(0) + r(1) + r(2)) + (ks[i] - kf[i]) * phi * part);
    }
    store(tensor, 1, k);
}

void calk25(FView<double> vdle, FView<double> vcore, FView<double> vprop, FView<double> tensor, int32_t nnel) {
    for (int32_t k = 1; k <= std::min(nnel, 6); ++k)
        store(tensor, 4 * int64_t{k - 1} + 1,
              node_pressure_head(vdle, vcore, k) >= 0.0 ? saturated(vprop) : reduced(vprop));
}

namespace {

// Options 7, 77 and 8, answered alike by every element of the family.
bool nodal_option(ElementCall &c) {
    const int32_t nnel = c.inel, npi = c.npi;
    switch (c.icod) {
    case 7:
    case 77: {
        std::array<double, 4 * 27> tensor{};
        const FView<double> tk(tensor.data(), tensor.size());
        int32_t mode = 0;
        if (c.icod == 77) {
            calk25(c.vdle, c.vcore, c.vprel, tk, nnel);
            mode = 1;
        }
        // The shape functions at the nodes are scratch of the call: vint
        // keeps the element's integration data.
        std::array<double, 27> vn{};
        std::array<double, 54> vdn{};
        grad21(c.nodes, c.vcore, c.vpts, c.vlong, FView<double>(), c.vdle, FView<double>(vn.data(), vn.size()),
               FView<double>(vdn.data(), vdn.size()), tk, 4, mode, nnel, npi, c.type);
        return true;
    }
    case 8: {
        const VintParts v = vint_parts(c.vint, 2, nnel, npi, false);
        foviso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vdle, c.idle, 2, 1, 1, c.kprop(2) == 2 ? 1 : 0, nnel, npi);
        return true;
    }
    default: return false;
    }
}

// The products of options 6 and 66 with the packed matrix.
void product(ElementCall &c) {
    if (c.icod == 6) multke(c.vke, c.vdle, c.vfe, c.idle);
    if (c.icod == 66) multke(c.vke, c.vlong, c.vfe, c.idle);
}

// The element's mean tensor (SBT3, and any type of model 1) integrated at
// the points.  False for a code this branch does not answer.
bool point_branch(ElementCall &c) {
    const int32_t imod = c.kprop(1), inat = c.kprop(2);
    if (c.icod != 2 && c.icod != 6 && c.icod != 66) return nodal_option(c);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, false);
    int32_t idist = 1, layout = 0;
    drocou(c.vcore, v.vdn, 2, idist, c.inel, c.npi);
    PlaneTensor tensor{};
    const FView<double> tk(tensor.data(), tensor.size());
    calt25(tk, c.vprel, c.vcore, c.vdle, inat, imod, layout);
    // For model 2 in axisymmetry the tensor carries the weight 2 pi r.
    if (inat == 1 || (inat == 2 && imod == 2))
        kiso(c.vke, c.vcore, v.w, v.vdn, v.vdd, tk, idist, c.inel, c.idle, c.npi, 2, layout);
    else if (inat == 2 && imod == 1)
        kaxi(c.vke, c.vcore, v.w, v.vn, v.vdn, v.vdd, tk, idist, c.inel, c.idle, c.npi, layout);
    comp(c.vke, c.idle);
    product(c);
    return true;
}

// The 6-node triangle of the free-surface model, plane only.
void free_surface_branch(ElementCall &c) {
    if (c.type != "SBT6    ") return;
    if (c.kprop(2) != 1) ervali("ELEM25", "INAT", c.kprop(2));
    if (c.icod != 2 && c.icod != 6 && c.icod != 66) {
        nodal_option(c);
        return;
    }
    FreeSurfacePositions positions;
    int32_t corner = 1, wet = 1;
    surf25(c.vdle, c.vcore, c.kloce, positions, corner, wet);
    krig25(c.vke, c.vcore, positions, c.vprel, wet);
    if (c.icod == 66) perm25(c.vlong, corner, 1);
    product(c);
}

} // namespace

void elem25(ElementCall &c) {
    if (c.icod == 1 || c.icod == 11) {
        plane_diffusion_integration(c, false);
        return;
    }
    if (c.type != "SBT3    " && c.kprop(1) != 1) {
        free_surface_branch(c);
        return;
    }
    if (!point_branch(c)) free_surface_branch(c);
}

} // namespace voran
