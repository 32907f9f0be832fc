// Geometry of the interface elements of family 6: the contact points and
// their integration data, the placement of face 2 at the reference
// thickness, the local frame of a point and the comparison of two normals.
//
//   FDQ6   3-point closed Newton-Cotes rule along xi, at eta = 0
//   FDP12  6-point Hammer rule on the triangle, at zeta = 0
//   FDH16  3 x 3 closed Newton-Cotes product rule, at zeta = 0
// The points lie on the mid-surface of the layer; the derivative across it
// (d/deta in 2D, d/dzeta in 3D) measures the jump between the faces.
#include "families/joints/family06.hpp"

#include "fe/shapes/newton_cotes.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <cmath>

namespace voran {

using shape_algebra::chars_are;

InterfaceShape interface_shape(std::string_view type) {
    if (chars_are(type, 3, "P12")) return InterfaceShape::P12;
    if (chars_are(type, 3, "H16")) return InterfaceShape::H16;
    return InterfaceShape::Q6;
}

int32_t interface_points(InterfaceShape shape) {
    return shape == InterfaceShape::Q6 ? 3 : shape == InterfaceShape::P12 ? 6 : 9;
}

int32_t lower_node(InterfaceShape shape, int32_t k) {
    const auto i = static_cast<std::size_t>(k - 1);
    return shape == InterfaceShape::Q6 ? ni6[i] : shape == InterfaceShape::P12 ? ni12[i] : ni16[i];
}

int32_t upper_node(InterfaceShape shape, int32_t k) {
    const auto i = static_cast<std::size_t>(k - 1);
    return shape == InterfaceShape::Q6 ? ns6[i] : shape == InterfaceShape::P12 ? ns12[i] : ns16[i];
}

void int6(FView<double> w, FView<double> sf, FView<double> dsf, FView<int32_t> nodes, int32_t inat, int32_t method,
          int32_t npg, std::string_view type) {
    FArray<double> x(6), y(6), wr(6);
    switch (interface_shape(type)) {
    case InterfaceShape::H16: {
        if (method != 1) stop_at_once({" Erreur INT6 : Methode NON implementee"});
        constexpr int32_t nnode = 16;
        cotes(3, x.view(), wr.view());
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t i = 1; i <= 3; ++i) {
                const int32_t k = 3 * (j - 1) + i;
                w(k) = wr(i) * wr(j);
                inter2(x(i), x(j), 0.0, nodes, sf.at(int64_t{k - 1} * nnode + 1),
                       dsf.at(int64_t{k - 1} * 3 * nnode + 1), type);
            }
        return;
    }
    case InterfaceShape::P12: {
        constexpr int32_t nnode = 12;
        hammer(6, x.view(), y.view(), wr.view());
        for (int32_t k = 1; k <= 6; ++k) {
            w(k) = wr(k);
            inter2(x(k), y(k), 0.0, nodes, sf.at(int64_t{k - 1} * nnode + 1), dsf.at(int64_t{k - 1} * 3 * nnode + 1),
                   type);
        }
        return;
    }
    case InterfaceShape::Q6: {
        if (method != 1) return;
        constexpr int32_t nnode = 6;
        cotes(inat == 2 ? npg : 3, x.view(), wr.view());
        for (int32_t k = 1; k <= npg; ++k) {
            w(k) = wr(k);
            inter1(x(k), 0.0, nodes, sf.at(int64_t{k - 1} * nnode + 1), dsf.at(int64_t{k - 1} * 2 * nnode + 1),
                   "FDQ6    ");
        }
        return;
    }
    }
}

namespace {

// Node b of X (NDIM per node) = node a + E n, n the NDIM values of `normal`.
void place(FView<double> x, int32_t a, int32_t b, const double *normal, double e, int32_t ndim) {
    for (int32_t d = 1; d <= ndim; ++d)
        x(int64_t{b - 1} * ndim + d) = x(int64_t{a - 1} * ndim + d) + e * normal[d - 1];
}

// FDP12: the unit normal of face 1 at each of its six nodes (the 6-node
// triangle 1, 2, 3, 7, 8, 9), and face-2 node = face-1 node + E n.
void place_prism_face(FView<double> x, FView<int32_t> nodes, double e) {
    constexpr int32_t face1[6] = {1, 2, 3, 7, 8, 9};
    constexpr double xrt6[6] = {1.0, 0.0, 0.0, 0.5, 0.0, 0.5}, xst6[6] = {0.0, 1.0, 0.0, 0.5, 0.5, 0.0};
    FArray<double> n6(6), dn6(12);
    for (int32_t j = 0; j < 6; ++j) {
        inter1(xrt6[j], xst6[j], nodes, n6.view(), dn6.view(), "MBT6    ");
        double tr[3] = {}, ts[3] = {};
        for (int32_t m = 1; m <= 6; ++m)
            for (int32_t d = 0; d < 3; ++d) {
                const double c = x(int64_t{face1[m - 1] - 1} * 3 + d + 1);
                tr[d] += dn6(2 * m - 1) * c;
                ts[d] += dn6(2 * m) * c;
            }
        double n[3] = {tr[1] * ts[2] - tr[2] * ts[1], tr[2] * ts[0] - tr[0] * ts[2], tr[0] * ts[1] - tr[1] * ts[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double &c : n) {
            c /= length;
            if (std::fabs(c) < 1e-10) c = 0.0;
        }
        place(x, face1[j], face1[j] + 3, n, e, 3);
    }
}

} // namespace

void coor06(FView<double> x, FView<double> normals, FView<int32_t> nodes, int32_t inat, int32_t ndim,
            std::string_view type) {
    const double e = tact1.word(3);
    const auto normal = [&](int32_t p) { return &normals(int64_t{p - 1} * ndim + 1); };
    if (chars_are(type, 3, "Q6")) {
        place(x, 1, 4, normal(1), e, ndim);
        place(x, 5, 6, normal(2), e, ndim);
        place(x, 2, 3, normal(3), e, ndim);
        if (ndim == 2 && inat == 2)
            for (int32_t n = 1; n <= 6; ++n)
                if (x(2 * n - 1) < 0.0) x(2 * n - 1) = 0.0;
    } else if (chars_are(type, 3, "H16")) {
        // Corner and mid-side points of the 3 x 3 grid.
        constexpr int32_t kloc[8] = {1, 3, 9, 7, 2, 6, 8, 4};
        for (int32_t i = 0; i < 4; ++i) place(x, 1 + i, 5 + i, normal(kloc[i]), e, ndim);
        for (int32_t i = 0; i < 4; ++i) place(x, 9 + i, 13 + i, normal(kloc[4 + i]), e, ndim);
    } else if (chars_are(type, 3, "P12")) {
        place_prism_face(x, nodes, e);
    } else {
        stop_at_once({"  ITYPE inconnu  -  Sous programme COOR06"});
    }
}

void repe06(FView<double> n, FView<double> frame) {
    const double a = n(1), b = n(2), c = n(3);
    double t1[3] = {1.0, 0.0, 0.0};
    const double s = a * a + b * b;
    if (s >= 1e-10) {
        const double r = std::sqrt(s);
        t1[0] = b / r;
        t1[1] = -a / r;
    }
    const double t2[3] = {-c * t1[1], c * t1[0], a * t1[1] - b * t1[0]};
    for (int32_t d = 0; d < 3; ++d) {
        frame(1 + d) = t1[d];
        frame(4 + d) = t2[d];
        frame(7 + d) = n(1 + d);
    }
    for (int32_t i = 1; i <= 9; ++i)
        if (std::fabs(frame(i)) < 1e-10) frame(i) = 0.0;
}

void compar(FView<double> v, int64_t i, int64_t j, int32_t &ires, int32_t ndim) {
    double s = 0.0;
    for (int32_t d = 1; d <= ndim; ++d) s += v(i + d) * v(j + d);
    const double q = std::sqrt(std::fabs(1.0 - s * s));
    ires = 0;
    if (q < 1e-10 || q > 0.02) return;
    if (s > 0.0) ires = 1;
    if (s < 0.0) ires = -1;
}

} // namespace voran
