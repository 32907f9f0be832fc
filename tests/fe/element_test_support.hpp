// Test elements for the element-matrix and recovery tests: a shape's nodes
// (for QT and HT, those its node list keeps) mapped by an affine map
// (optionally with a small perturbation, which makes the element distorted
// but keeps it isoparametric) and its integration-point work block built
// from the shape's full rule.
#pragma once

#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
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

// A shape and the words of its node list that are 0 (the optional nodes
// that a QT or HT element leaves out).
struct ElementCase {
    ShapeCase shape;
    std::vector<int32_t> absent;
};

// The transition shapes: QT and HT with some of their optional mid-side or
// edge nodes left out, QF and Q6.
inline const std::vector<ElementCase> &transition_shapes() {
    static const std::vector<ElementCase> shapes = {
        {{"MBQT    ", 2, 6, 4.0}, {5, 6}},                           // mid-sides (0, 1), (-1, 0)
        {{"MBQT    ", 2, 7, 4.0}, {6}},                              // all mid-sides but (1, 0)
        {{"MBQF    ", 2, 6, 4.0}, {}},
        {{"MBQ6    ", 2, 6, 4.0}, {}},
        {{"MTHT    ", 3, 12, 8.0}, {9, 12, 13, 14, 16, 17, 18, 20}}, // edge nodes 10, 11, 15, 19
        {{"MTHT    ", 3, 17, 8.0}, {9, 15, 20}},                     // all edge nodes but 9, 15, 20
    };
    return shapes;
}

namespace detail {

// Affine map x = A xi + b (A fixed, well conditioned); `perturb` moves every
// node but the first by a small deterministic amount.
inline TestElement build_element(const ShapeCase &s, const std::vector<int32_t> &absent, double perturb,
                                 int32_t icod) {
    TestElement e;
    e.type = s.type;
    e.ndim = s.ndim;
    e.inel = s.inel;
    e.kn.assign(27, 1);
    for (int32_t k = 0; k < 27; ++k) e.kn[k] = k + 1;
    for (int32_t word : absent) e.kn[size_t(word) - 1] = 0;
    e.ref.assign(81, 0.0);
    FView<double> ref(e.ref.data(), 81);
    if (s.ndim == 2)
        coloc1(e.nodes(), ref, e.type);
    else
        coloc2(e.nodes(), ref, e.type);
    if (s.ndim == 2 && e.type.compare(2, 2, "Q6") == 0) {
        // coloc1 gives no positions for Q6: those of its shape table.
        const double q6[12] = {-1, -1, 1, -1, 1, 1, -1, 1, 0, -1, 0, 1};
        for (int32_t q = 0; q < 12; ++q) e.ref[size_t(q)] = q6[q];
    }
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

} // namespace detail

inline TestElement make_element(const ShapeCase &s, double perturb = 0.0, int32_t icod = 1) {
    return detail::build_element(s, {}, perturb, icod);
}

inline TestElement make_case(const ElementCase &c, double perturb = 0.0, int32_t icod = 1) {
    return detail::build_element(c.shape, c.absent, perturb, icod);
}

// Every finite shape, then the transition shapes.
inline std::vector<ElementCase> every_shape() {
    std::vector<ElementCase> all;
    for (const ShapeCase &s : finite_shapes()) all.push_back({s, {}});
    for (const ElementCase &c : transition_shapes()) all.push_back(c);
    return all;
}

// Trace text naming a case: its type and node count.
inline std::string trace(const ElementCase &c) {
    return std::string(c.shape.type) + " with " + std::to_string(c.shape.inel) + " nodes";
}

} // namespace voran::testing
