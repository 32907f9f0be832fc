// Option 72 of the multilayer shells (contnmc): the layer stresses and
// plastic strains that the non-linear modules keep at the points are taken
// to the nodes layer by layer, turned to global axes and summed through the
// thickness into the forces and moments per unit length at every node
//   N = sum over layers of sigma h,  M = sum of sigma h z0 + M_own
// (h the layer's thickness at the node, z0 its eccentricity: moments about
// the reference surface, sigma the layer's mean stress, M_own its own
// moment: for the two points of a layer across it, at z0 -+ h / (2 sqrt 3)
// with h / 2 each, h^2 / (4 sqrt 3) times the upper less the lower
// stress; a layer of one point is taken constant across), with the
// norm of each layer's plastic strain at the nodes and its mean over the
// layers weighted by their thickness.  The forces take the layers' points
// extrapolated to the nodes; the stresses and plastic strains shown for a
// layer of a non-linear law are those of its points nearest each node (an
// extrapolation leaves the law's surface), those of a linear one the
// extrapolated ones.
//
// Stress array on return (C1 = cont word 1 words, the rest 0; G4 = gescoq
// word 4), global components xx, yy, zz, xy, yz, xz:
//   24 (k - 1) + 1..6    layer 1 at node k        + 7..12   layer NCOU
//   24 (k - 1) + 13..18  NXX .. NXZ at node k     + 19..24  MXX .. MXZ
//   24 G4 + 1            NCOU
//   24 G4 + 1 + 12 G4 (J - 1) + 12 (k - 1) + 1..6 and + 7..12: layer J at
//                        node k, twice
// State array: word 2 C1 + k the mean norm at node k; 2 C1 + (J - 1) NNE + k
// the norm of layer J (J >= 2) at node k.
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "fe/solid_helpers.hpp"
#include "records/families.hpp"

#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace voran {

namespace {

constexpr int32_t kVincSize = 1056;
// Points of a layer held for the extrapolation.
constexpr int32_t kPoints = 12;

constexpr double kNodeXi[2][8][2] = {
    {{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}, {0, 0}, {0, 0}},
    {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// The frame matrix (9 by columns, rows e1, e2, e3) at each node.
struct NodeFrames {
    std::array<std::array<double, 9>, 8> t{};
    NodeFrames(FView<int32_t> kn, FView<double> x, int32_t nne) {
        if (nne == 3 || nne == 4) {
            const std::array<double, 9> f = nne == 3 ? flat::triangle(x).t : flat::quad(x).f.t;
            for (int32_t k = 0; k < nne; ++k) t[size_t(k)] = f;
            return;
        }
        const std::string_view shape = nne == 6 ? "MBT6    " : "MBQ8    ";
        for (int32_t k = 0; k < nne; ++k) {
            std::array<double, 8> n{};
            std::array<double, 16> dn{};
            const double *ref = kNodeXi[nne == 6 ? 0 : 1][k];
            inter1(ref[0], ref[1], kn, FView<double>(n.data(), 8), FView<double>(dn.data(), 16), shape);
            std::array<double, 3> e1{}, e2{}, e3{};
            reploc(FView<double>(e1.data(), 3), FView<double>(e2.data(), 3), FView<double>(e3.data(), 3), x,
                   FView<double>(), FView<double>(dn.data(), 16), nne);
            for (int j = 0; j < 3; ++j) {
                t[size_t(k)][size_t(0 + 3 * j)] = e1[size_t(j)];
                t[size_t(k)][size_t(1 + 3 * j)] = e2[size_t(j)];
                t[size_t(k)][size_t(2 + 3 * j)] = e3[size_t(j)];
            }
        }
    }
    FView<double> at(int32_t k) { return FView<double>(t[size_t(k - 1)].data(), 9); }
};

// The local strain tensor (xx, yy, xy, zz) in global axes, (xx, yy, xy,
// zz, yz, xz): P^T T P.
void eglmc(FView<double> p, const double e[4], double g[6]) {
    const double m[3][3] = {{e[0], e[2], 0.0}, {e[2], e[1], 0.0}, {0.0, 0.0, e[3]}};
    auto comp = [&](int a, int b) {
        double v = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) v += p(i + 3 * a + 1) * m[i][j] * p(j + 3 * b + 1);
        return v;
    };
    g[0] = comp(0, 0);
    g[1] = comp(1, 1);
    g[2] = comp(0, 1);
    g[3] = comp(2, 2);
    g[4] = comp(1, 2);
    g[5] = comp(0, 2);
}

// The values (4 a point) of one layer at its n in-plane points taken to the
// nne nodes (4 a node): a 2 x 2 grid of points extrapolated bilinearly
// (quadrilaterals), the six Hammer points by sortt6 (six-node triangles),
// the three points of the flat triangle taken as they stand (node 1 point
// 2, node 2 point 3, node 3 point 1).
void to_nodes(const double *p, int32_t n, int32_t nne, double *nodal) {
    for (int32_t i = 0; i < 4 * nne; ++i) nodal[i] = 0.0;
    if ((nne == 4 || nne == 8) && n == 4) {
        // The points (-,-), (-,+), (+,-), (+,+) of the grid at +-1/sqrt 3.
        const double r3 = std::sqrt(3.0);
        const int32_t order[4] = {1, 3, 4, 2};
        const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int32_t k = 0; k < nne; ++k) {
            const double a = r3 * kNodeXi[1][k][0], b = r3 * kNodeXi[1][k][1];
            for (int g = 0; g < 4; ++g) {
                const double w = (1 + corner[g][0] * a) * (1 + corner[g][1] * b) / 4.0;
                for (int c = 0; c < 4; ++c) nodal[4 * k + c] += w * p[4 * (order[g] - 1) + c];
            }
        }
        return;
    }
    if (nne == 3 && n >= 3) {
        const int32_t from[3] = {2, 3, 1};
        for (int32_t k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c) nodal[4 * k + c] = p[4 * (from[k] - 1) + c];
        return;
    }
    std::array<double, 4 * kPoints> q{};
    for (int32_t i = 0; i < 4 * std::min(n, kPoints); ++i) q[size_t(i)] = p[i];
    if (nne == 6) sortt6(FView<double>(q.data(), 4 * kPoints), 4, FView<double>(nodal, 4 * nne), n);
}

// The values (4 a point) of a layer's npi points at its in-plane points:
// with two points across the layer at each (one after the other), their
// mean, the value at the layer's mid-surface, into mean and the upper less
// the lower into diff; else the points' own values and no difference.
int32_t in_plane(const double *points, int32_t npi, bool across, double *mean, double *diff) {
    const int32_t n = across ? npi / 2 : npi;
    for (int32_t j = 0; j < n; ++j)
        for (int c = 0; c < 4; ++c) {
            const double lower = points[4 * (across ? 2 * j : j) + c], upper = points[4 * (across ? 2 * j + 1 : j) + c];
            mean[4 * j + c] = across ? 0.5 * (lower + upper) : lower;
            diff[4 * j + c] = across ? upper - lower : 0.0;
        }
    return n;
}

// The values (4 a point) of a layer's n in-plane points at the nne nodes
// as the law holds them: each node the mean of the points nearest to it in
// the element's parent plane (the corner point of a 2 x 2 grid, the two of
// a mid-side node; the three points of the flat triangle as they stand).
// An extrapolation of the points of a layer that yields carries its
// stresses past its surface wherever they vary along the element (a layer
// at its limit at the clamped end of a bent strip: syy 88.2 for the
// sigma_y / sqrt 3 = 86.6 its points never pass).
void at_nearest_points(const double *p, int32_t n, const LayerPoints &pts, int32_t nne, double *nodal) {
    const bool triangle = nne == 3 || nne == 6;
    for (int32_t k = 0; k < nne; ++k) {
        const double *node = kNodeXi[triangle ? 0 : 1][k];
        double least = std::numeric_limits<double>::infinity();
        std::array<double, kPoints> d{};
        for (int32_t j = 0; j < n; ++j) {
            const size_t at = size_t(pts.across() ? 2 * j : j);
            const double a = pts.xi[at] - node[0], b = pts.eta[at] - node[1];
            d[size_t(j)] = a * a + b * b;
            least = std::min(least, d[size_t(j)]);
        }
        int32_t count = 0;
        for (int c = 0; c < 4; ++c) nodal[4 * k + c] = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            if (d[size_t(j)] > least * (1.0 + 1e-9)) continue;
            ++count;
            for (int c = 0; c < 4; ++c) nodal[4 * k + c] += p[4 * j + c];
        }
        for (int c = 0; c < 4 && count > 0; ++c) nodal[4 * k + c] /= count;
    }
}

} // namespace

void contnmc(FView<int32_t> kn, FView<double> sig, FView<double> x, FView<double> state, FView<double> vprop,
             FView<int32_t> kprop, FView<double> vprel, int32_t nne, const LayerPoints &pts) {
    const int32_t npi = pts.npi;
    const bool across = pts.across();
    cont.ncomp = 6;
    const int32_t ncou = kprop(5), c1 = cont.nsig, g3 = gescoq.npg_layer, g4 = gescoq.nnode;
    if (6 * nne * (ncou + 2) > kVincSize) ertblo("CONTNMC", "VINC", 6 * nne * (ncou + 2), kVincSize);
    // The nodal record must fit the element's row of results.
    const int32_t record = 24 * g4 + 1 + 12 * g4 * ncou;
    if (record > c1) ertblo("CONTNMC", "CONT", record, c1);
    if (npi > kPoints) ertblo("CONTNMC", "SIGPT", npi, kPoints);
    std::array<double, kVincSize> vinc{};
    std::array<double, 96> sum{};
    std::array<double, 12> weighted{};
    double total = 0.0;
    NodeFrames frames(kn, x, nne);
    LayerTables layer;
    for (int32_t j = 1; j <= ncou; ++j) {
        procnlmc(kprop, vprop, vprel, layer.k(), layer.vm(), layer.ve(), j, nne);
        const int32_t imat = layer.law();
        std::array<double, 4 * kPoints> ps{}, pe{};
        const int32_t zz = nne <= 5 ? 4 : 6;
        for (int32_t p = 1; p <= npi; ++p) {
            const int32_t o = 6 * ((j - 1) * g3 + p - 1);
            for (int c = 0; c < 3; ++c) ps[size_t(4 * (p - 1) + c)] = sig(o + c + 1);
            const int32_t words[4] = {1, 2, 3, zz};
            for (int c = 0; c < 4; ++c) pe[size_t(4 * (p - 1) + c)] = state(c1 + o + words[c]);
        }
        const bool plastic = (imat >= 10 && imat <= 100) || imat == 106;
        if (!plastic) pe.fill(0.0);
        // ns: the layer's stresses at the nodes as printed, ex and nd those
        // of its forces (the mean and the difference across the layer
        // extrapolated, so that the forces and moments follow their linear
        // variation to the nodes); ne its plastic strains.
        double ns[32] = {}, ex[32] = {}, nd[32] = {}, ne[32] = {}, norm[8] = {};
        std::array<double, 4 * kPoints> mean{}, diff{}, unused{};
        const int32_t n = in_plane(ps.data(), npi, across, mean.data(), diff.data());
        to_nodes(mean.data(), n, nne, ex);
        to_nodes(diff.data(), n, nne, nd);
        if (plastic)
            at_nearest_points(mean.data(), n, pts, nne, ns);
        else
            std::copy(ex, ex + 32, ns);
        in_plane(pe.data(), npi, across, mean.data(), unused.data());
        if (plastic)
            at_nearest_points(mean.data(), n, pts, nne, ne);
        else
            to_nodes(mean.data(), n, nne, ne);
        for (int32_t k = 1; k <= nne; ++k) {
            double g[6];
            eglmc(frames.at(k), &ne[4 * (k - 1)], g);
            // Laws 81 and 82 keep no plastic strain of their own: their
            // gathered point values stand for the norms.
            norm[k - 1] = (imat == 81 || imat == 82) ? pe[size_t(k - 1)]
                                                      : std::sqrt(g[0] * g[0] + g[1] * g[1] + 2 * g[2] * g[2] + g[3] * g[3]);
        }
        const double thickness = layer.vpe1[size_t(nne + 1)], z0 = layer.vpe1[size_t(nne)];
        for (int32_t k = 1; k <= nne; ++k) {
            if (j >= 2) state(2 * c1 + (j - 1) * nne + k) = norm[k - 1];
            weighted[size_t(k - 1)] += norm[k - 1] * thickness;
        }
        total += thickness;
        for (int32_t k = 1; k <= nne; ++k) {
            double s[3] = {ns[4 * (k - 1)], ns[4 * (k - 1) + 1], ns[4 * (k - 1) + 2]};
            double e[3] = {ex[4 * (k - 1)], ex[4 * (k - 1) + 1], ex[4 * (k - 1) + 2]}, eg[6] = {};
            double d[3] = {nd[4 * (k - 1)], nd[4 * (k - 1) + 1], nd[4 * (k - 1) + 2]}, dg[6] = {};
            const int32_t at = 6 * nne * (j - 1) + 6 * (k - 1);
            sgl534(frames.at(k), FView<double>(s, 3), FView<double>(vinc.data() + at, 6));
            sgl534(frames.at(k), FView<double>(e, 3), FView<double>(eg, 6));
            sgl534(frames.at(k), FView<double>(d, 3), FView<double>(dg, 6));
            const double h = layer.vpe1[size_t(k - 1)], own = h * h / (4.0 * std::sqrt(3.0));
            for (int c = 0; c < 6; ++c) {
                sum[size_t(12 * (k - 1) + c)] += eg[c] * h;
                sum[size_t(12 * (k - 1) + 6 + c)] += eg[c] * h * z0 + dg[c] * own;
            }
        }
    }
    for (int32_t i = 0; i < 12 * nne; ++i) vinc[size_t(6 * nne * ncou + i)] = sum[size_t(i)];
    for (int32_t i = 1; i <= c1; ++i) sig(i) = 0.0;
    if (ncou >= 1) {
        for (int32_t k = 1; k <= nne; ++k) {
            const int32_t base = 24 * (k - 1);
            for (int c = 1; c <= 6; ++c) {
                sig(base + c) = vinc[size_t(6 * (k - 1) + c - 1)];
                sig(base + 6 + c) = vinc[size_t(6 * nne * (ncou - 1) + 6 * (k - 1) + c - 1)];
                sig(base + 12 + c) = sum[size_t(12 * (k - 1) + c - 1)];
                sig(base + 18 + c) = sum[size_t(12 * (k - 1) + 6 + c - 1)];
            }
        }
    }
    sig(24 * g4 + 1) = ncou;
    for (int32_t j = 1; j <= ncou; ++j)
        for (int32_t k = 1; k <= nne; ++k) {
            const int32_t at = 24 * g4 + 1 + 12 * g4 * (j - 1) + 12 * (k - 1);
            for (int c = 1; c <= 6; ++c) {
                const double v = vinc[size_t(6 * nne * (j - 1) + 6 * (k - 1) + c - 1)];
                sig(at + c) = v;
                sig(at + 6 + c) = v;
            }
        }
    // A stack without thickness has no mean: 0.
    for (int32_t k = 1; k <= nne; ++k) state(2 * c1 + k) = total != 0.0 ? weighted[size_t(k - 1)] / total : 0.0;
}

void multilayer_generalised_forces(ElementCall &c) {
    LayerPoints pts(c.nodes, c.kprop, c.inel, c.type);
    contnmc(c.nodes, c.vpts, c.vcore, c.vlong, c.vprel, c.kprop, c.vpree, c.inel, pts);
}

} // namespace voran
