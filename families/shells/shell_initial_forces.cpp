// Nodal forces of initial in-plane forces of the standard shells (all four
// shapes).  The shell is taken as a plane continuum element in a plane frame
// of its own, its in-plane forces integrated as stresses with the element's
// plane rule; the forces are then projected on or across a given direction
// and scaled by the shape's factor.
//
// The load writes one record per node: the in-plane forces of the records
// are interpolated to the points of the plane rule with the element's shape
// functions, so that every point of the 7- and 9-point rules of "COT6" and
// "COQ8" carries a force.
#include "families/shells/family05.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr int kMaxNodes = 9, kMaxPoints = 12;

// The single-precision roundings of sqrt(2) and sqrt(3) by which the forces
// of the quadrilaterals and the triangles are scaled.
constexpr double kSqrt2 = 1.4142135381698608, kSqrt3 = 1.7320507764816284;

double node_factor(int32_t nnel) {
    if (nnel == 4 || nnel == 8) return kSqrt2;
    if (nnel == 3 || nnel == 6) return 2.0 / kSqrt3;
    return 1.0;
}

} // namespace

void pliso(FView<int32_t> kn, FView<double> f, FView<double> x, FView<double> records, int32_t nnel,
           std::string_view type, int32_t icod) {
    for (int32_t i = 1; i <= 6 * nnel; ++i) f(i) = 0.0;
    const int32_t n = std::min(nnel, kMaxNodes);

    // Plane frame: e1 along 1-2, e2 in the plane of the first three nodes
    // (the frame of a flat triangle).
    std::array<double, 9> t{};
    rep53(FView<double>(t.data(), 9), x);
    const std::array<double, 3> e1{t[0], t[3], t[6]}, e2{t[1], t[4], t[7]};

    std::array<double, 2 * kMaxNodes> plane{};
    std::array<double, 4 * kMaxNodes> nodal{};
    for (int32_t k = 1; k <= n; ++k) {
        double px = 0.0, py = 0.0;
        for (int i = 0; i < 3; ++i) {
            px += e1[i] * x(3 * (k - 1) + i + 1);
            py += e2[i] * x(3 * (k - 1) + i + 1);
        }
        plane[2 * (k - 1)] = px;
        plane[2 * (k - 1) + 1] = py;
        // Stresses xx, yy, xy, zz of the plane element at the node.
        nodal[4 * (k - 1)] = records(24 * (k - 1) + 13);
        nodal[4 * (k - 1) + 1] = records(24 * (k - 1) + 14);
    }

    // The plane element: its rule, shape functions and derivatives.
    std::array<double, kMaxPoints> w{}, xi{}, eta{};
    std::array<double, kMaxPoints * kMaxNodes> vn{};
    std::array<double, 2 * kMaxPoints * kMaxNodes> vdn{};
    int32_t npi = 0;
    cpint1(kn, npi, FView<double>(w.data(), kMaxPoints), FView<double>(xi.data(), kMaxPoints),
           FView<double>(eta.data(), kMaxPoints), icod, type);
    for (int32_t p = 1; p <= npi; ++p)
        inter1(xi[p - 1], eta[p - 1], kn, FView<double>(vn.data() + (p - 1) * n, n),
               FView<double>(vdn.data() + 2 * (p - 1) * n, 2 * n), type);

    std::array<double, 2 * kMaxNodes> fp{};
    sigiso(FView<double>(fp.data(), 2 * n), FView<double>(plane.data(), 2 * n), FView<double>(w.data(), npi),
           FView<double>(vn.data(), int64_t{npi} * n), FView<double>(vdn.data(), 2 * int64_t{npi} * n),
           FView<double>(nodal.data(), 4 * n), 2 * n, 2, 0, 4, n, npi);

    const double factor = node_factor(nnel);
    for (int32_t i = 1; i <= n; ++i) {
        std::array<double, 3> fi{};
        for (int c = 0; c < 3; ++c) fi[c] = fp[2 * (i - 1)] * e1[c] + fp[2 * (i - 1) + 1] * e2[c];
        const double code = records(24 * (i - 1) + 1);
        const double v[3] = {records(24 * (i - 1) + 2), records(24 * (i - 1) + 3), records(24 * (i - 1) + 4)};
        const double along = fi[0] * v[0] + fi[1] * v[1] + fi[2] * v[2];
        if (code == 1e29)
            for (int c = 0; c < 3; ++c) fi[c] -= along * v[c];
        else if (code == -1e29)
            for (int c = 0; c < 3; ++c) fi[c] = along * v[c];
        for (int c = 0; c < 3; ++c) f(6 * (i - 1) + c + 1) = factor * fi[c];
    }
}

} // namespace voran
