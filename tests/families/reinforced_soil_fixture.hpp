// Elements of the reinforced-soil library tests, with their integration data
// laid out as the element routines hand it (weights, then the shape-function
// values a point, then the reference derivatives a point): a two-node line,
// a four-node quadrilateral and an eight-node brick with the Gauss rules of
// 2, 2 x 2 and 2 x 2 x 2 points (weights 1), and the slots of the
// reinforced-soil state of a point.
#pragma once

#include "families/consolidation/reinforced_soil.hpp"
#include "kernel/array.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace voran::testing {

// The abscissae of the two-point Gauss rule on [-1, 1].
inline const double kGauss[2] = {-1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0)};

// An element: its coordinates and integration data.
struct GaussTestElement {
    int32_t ndim = 0, nnel = 0, npg = 0;
    FArray<double> x, shp;

    FView<double> w() { return shp.view(); }
    FView<double> n() { return shp.at(npg + 1); }
    FView<double> dn() { return shp.at(npg + int64_t{npg} * nnel + 1); }
    double n_at(int32_t i, int32_t a) { return shp(npg + int64_t(i - 1) * nnel + a); }
};

// Fills the integration data from the reference nodes (ref: ndim values a
// node, each +1 or -1) of a multilinear shape at the Gauss points; ndim_ref
// is the dimension of the reference space (1 line, 2 face, 3 brick).
inline void multilinear_data(GaussTestElement &e, const std::vector<double> &ref, int32_t ndim_ref) {
    std::vector<std::vector<double>> points;
    for (double a : kGauss)
        for (double b : ndim_ref >= 2 ? std::vector<double>{kGauss[0], kGauss[1]} : std::vector<double>{0.0})
            for (double c : ndim_ref == 3 ? std::vector<double>{kGauss[0], kGauss[1]} : std::vector<double>{0.0})
                points.push_back({a, b, c});
    e.npg = static_cast<int32_t>(points.size());
    e.shp.allocate(e.npg + int64_t{e.npg} * e.nnel * (1 + ndim_ref));
    for (int32_t i = 1; i <= e.npg; ++i) {
        e.shp(i) = 1.0;
        const auto &p = points[static_cast<std::size_t>(i - 1)];
        for (int32_t a = 1; a <= e.nnel; ++a) {
            double f[3], d[3];
            for (int32_t k = 0; k < ndim_ref; ++k) {
                const double r = ref[static_cast<std::size_t>((a - 1) * ndim_ref + k)];
                f[k] = (1.0 + r * p[static_cast<std::size_t>(k)]) / 2.0;
                d[k] = r / 2.0;
            }
            double value = 1.0;
            for (int32_t k = 0; k < ndim_ref; ++k) value *= f[k];
            e.shp(e.npg + int64_t(i - 1) * e.nnel + a) = value;
            for (int32_t k = 0; k < ndim_ref; ++k) {
                double dv = d[k];
                for (int32_t l = 0; l < ndim_ref; ++l)
                    if (l != k) dv *= f[l];
                e.shp(e.npg + int64_t{e.npg} * e.nnel + int64_t(i - 1) * e.nnel * ndim_ref + int64_t(a - 1) * ndim_ref +
                      k + 1) = dv;
            }
        }
    }
}

// A two-node line from p1 to p2 (ndim coordinates each), two points.
inline GaussTestElement line2(const std::vector<double> &p1, const std::vector<double> &p2) {
    GaussTestElement e;
    e.ndim = static_cast<int32_t>(p1.size());
    e.nnel = 2;
    e.x.allocate(2 * int64_t{e.ndim});
    for (int32_t k = 1; k <= e.ndim; ++k) {
        e.x(k) = p1[static_cast<std::size_t>(k - 1)];
        e.x(e.ndim + k) = p2[static_cast<std::size_t>(k - 1)];
    }
    multilinear_data(e, {-1.0, 1.0}, 1);
    return e;
}

// A four-node quadrilateral with the nodes given counterclockwise from the
// reference corner (-1, -1); coordinates of ndim values a node (2 in the
// plane, 3 for a face in space).
inline GaussTestElement quad4(int32_t ndim, const std::vector<double> &coords) {
    GaussTestElement e;
    e.ndim = ndim;
    e.nnel = 4;
    e.x.allocate(static_cast<int64_t>(coords.size()));
    for (std::size_t k = 0; k < coords.size(); ++k) e.x(static_cast<int64_t>(k) + 1) = coords[k];
    multilinear_data(e, {-1, -1, 1, -1, 1, 1, -1, 1}, 2);
    return e;
}

// The rectangle [x0, x0 + a] x [y0, y0 + b].
inline GaussTestElement rectangle(double x0, double y0, double a, double b) {
    return quad4(2, {x0, y0, x0 + a, y0, x0 + a, y0 + b, x0, y0 + b});
}

// The unit cube [0, 1]^3; node k at the reference corner ref_h8[k].
inline const std::vector<double> kRefH8 = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1,
                                           -1, -1, 1,  1, -1, 1,  1, 1, 1,  -1, 1, 1};
inline GaussTestElement unit_cube() {
    GaussTestElement e;
    e.ndim = 3;
    e.nnel = 8;
    e.x.allocate(24);
    for (int64_t k = 1; k <= 24; ++k) e.x(k) = (kRefH8[static_cast<std::size_t>(k - 1)] + 1.0) / 2.0;
    multilinear_data(e, kRefH8, 3);
    return e;
}

// The reinforced-soil state of npg points in a state vector: one result
// value an element (cont word 1), nvar internal variables a point, the six
// slots last.
inline void state_layout(int32_t npg, int32_t nvar = 8) {
    cont.nsig = 1;
    plas.npg = npg;
    tvplas.nvar = nvar;
    tvplas.extra = 6;
}

} // namespace voran::testing
