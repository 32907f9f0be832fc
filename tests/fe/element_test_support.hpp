// Test elements for the element-matrix and recovery tests: a shape's nodes
// mapped by an affine map (optionally with a small perturbation, which makes
// the element distorted but keeps it isoparametric) and its integration-point
// work block built from the shape's full rule.
#pragma once

#include "fe/integration.hpp"
#include "fe/shapes.hpp"
#include "kernel/array.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran::testing {

struct ShapeCase {
    const char *type;
    int32_t ndim;
    int32_t inel;
    double ref_volume; // of the reference element
};

// Every finite plane and solid shape with its reference measure.
inline const std::vector<ShapeCase> &finite_shapes() {
    static const std::vector<ShapeCase> shapes = {
        {"MBQ4    ", 2, 4, 4.0},       {"MBQ8    ", 2, 8, 4.0},       {"MBQ9    ", 2, 9, 4.0},
        {"MBT3    ", 2, 3, 0.5},       {"MBT6    ", 2, 6, 0.5},       {"MBT10   ", 2, 10, 0.5},
        {"MBT15   ", 2, 15, 0.5},      {"MTH8    ", 3, 8, 8.0},       {"MTH20   ", 3, 20, 8.0},
        {"MTH27   ", 3, 27, 8.0},      {"MTP6    ", 3, 6, 1.0},       {"MTP12   ", 3, 12, 1.0},
        {"MTP15   ", 3, 15, 1.0},      {"MTP18   ", 3, 18, 1.0},      {"MTT4    ", 3, 4, 1.0 / 6.0},
        {"MTT10   ", 3, 10, 1.0 / 6.0}, {"MTH16   ", 3, 16, 8.0},
    };
    return shapes;
}

struct TestElement {
    std::string type;
    int32_t ndim = 0, inel = 0, npi = 0;
    std::vector<int32_t> kn;
    std::vector<double> ref;    // reference node coordinates
    std::vector<double> vcore;  // global node coordinates
    std::vector<double> w, vn, vdn, vdd, vnn;
    double det_a = 0.0;         // determinant of the affine map

    FView<double> v(std::vector<double> &x) { return FView<double>(x.data(), int64_t(x.size())); }
    FView<int32_t> nodes() { return FView<int32_t>(kn.data(), int64_t(kn.size())); }
};

// Affine map x = A xi + b (A fixed, well conditioned); `perturb` moves every
// node but the first by a small deterministic amount.
inline TestElement make_element(const ShapeCase &s, double perturb = 0.0, int32_t icod = 1) {
    TestElement e;
    e.type = s.type;
    e.ndim = s.ndim;
    e.inel = s.inel;
    e.kn.assign(27, 1);
    for (int32_t k = 0; k < 27; ++k) e.kn[k] = k + 1;
    e.ref.assign(81, 0.0);
    FView<double> ref(e.ref.data(), 81);
    if (s.ndim == 2)
        coloc1(e.nodes(), ref, e.type);
    else
        coloc2(e.nodes(), ref, e.type);
    const double a2[2][2] = {{1.3, 0.2}, {-0.1, 0.9}};
    const double a3[3][3] = {{1.2, 0.1, 0.05}, {-0.2, 0.9, 0.1}, {0.1, -0.05, 1.1}};
    e.det_a = s.ndim == 2 ? a2[0][0] * a2[1][1] - a2[0][1] * a2[1][0]
                          : a3[0][0] * (a3[1][1] * a3[2][2] - a3[1][2] * a3[2][1]) -
                                a3[0][1] * (a3[1][0] * a3[2][2] - a3[1][2] * a3[2][0]) +
                                a3[0][2] * (a3[1][0] * a3[2][1] - a3[1][1] * a3[2][0]);
    e.vcore.assign(size_t(s.ndim) * s.inel, 0.0);
    for (int32_t k = 0; k < s.inel; ++k)
        for (int32_t i = 0; i < s.ndim; ++i) {
            double x = 0.5 * (i + 1);
            for (int32_t j = 0; j < s.ndim; ++j)
                x += (s.ndim == 2 ? a2[i][j] : a3[i][j]) * e.ref[size_t(k) * s.ndim + j];
            if (k > 0) x += perturb * std::sin(1.7 * k + 2.3 * i);
            e.vcore[size_t(k) * s.ndim + i] = x;
        }
    std::vector<double> xi(27), eta(27), zeta(27);
    e.w.assign(27, 0.0);
    if (s.ndim == 2)
        cpint1(e.nodes(), e.npi, e.v(e.w), e.v(xi), e.v(eta), icod, e.type);
    else
        cpint2(e.nodes(), e.npi, e.v(e.w), e.v(xi), e.v(eta), e.v(zeta), icod, e.type);
    e.vn.assign(size_t(e.npi) * s.inel + 1, 0.0);
    e.vdn.assign(size_t(e.npi) * s.inel * s.ndim + 1, 0.0);
    e.vdd.assign(size_t(derivative_products_length(s.ndim, s.inel)) + 1, 0.0);
    e.vnn.assign(size_t(s.inel) * (s.inel + 1) / 2 + 1, 0.0);
    if (s.ndim == 2)
        int1(e.nodes(), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vdd), e.v(e.vnn), e.v(xi), e.v(eta), s.inel, e.npi,
             e.type);
    else
        int222(e.nodes(), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vdd), e.v(e.vnn), e.v(xi), e.v(eta), e.v(zeta),
               s.inel, e.npi, e.type);
    return e;
}

} // namespace voran::testing
