// Shape functions of element sides (edges of plane elements, faces of
// solids) and the unit normals of a side at its nodes.
//
// Edge codes: 2 (nodes at xi = -1, +1), 32 (-1, +1, 0), 33 (-1, +1, -1/3,
// 1/3), 34 (-1, +1, -1/2, 0, 1/2): Lagrange polynomials on the segment.
// Face codes: 3, 6, 4, 8, 9, 99 use the plane shapes T3, T6, Q4, Q8, Q9, QT.
#include "fe/shapes/shapes.hpp"

#include "fe/shapes/shape_algebra.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

using namespace shape_algebra;
using D1 = Dual<1>;

namespace {

// A plane shape evaluated through inter1 under a type name holding only
// its shape code.
void face(double xi, double eta, FView<double> vn, FView<double> vdn, FView<int32_t> kn, std::string_view type) {
    // Of the shapes passed here, QT alone makes inter1 read kside, as presence flags in entries 5
    // to 8.
    inter1(xi, eta, kn, vn, vdn, type);
}

} // namespace

// The side code is read from entry ipos + 1 of kside. Edge codes use xi alone and give one
// derivative per node, while face codes give two, so the layout of vdn depends on the code.
void interp(double xi, double eta, FView<double> vn, FView<double> vdn, FView<int32_t> kside, int32_t ipos) {
    const int32_t code = kside(static_cast<int64_t>(ipos) + 1);
    const D1 x = variable<1>(xi, 0);
    switch (code) {
    case 2:
        store(vn, vdn, 1, 0.5 * (1.0 - x));
        store(vn, vdn, 2, 0.5 * (1.0 + x));
        return;
    case 32:
        store(vn, vdn, 1, 0.5 * x * (x - 1.0));
        store(vn, vdn, 2, 0.5 * x * (x + 1.0));
        store(vn, vdn, 3, 1.0 - x * x);
        return;
    case 33: {
        // a vanishes at xi = 1/3 and b at xi = -1/3, so node 3 at -1/3 takes a and node 4 takes b.
        // For node 3 this gives 9/16 * (-4/3) * (-2) * (2/3) = 1.
        const D1 a = 3.0 * x - 1.0, b = 3.0 * x + 1.0;
        store(vn, vdn, 1, (-1.0 / 16.0) * a * b * (x - 1.0));
        store(vn, vdn, 2, (1.0 / 16.0) * a * b * (x + 1.0));
        store(vn, vdn, 3, (9.0 / 16.0) * (x - 1.0) * a * (x + 1.0));
        store(vn, vdn, 4, (9.0 / 16.0) * (1.0 - x) * b * (1.0 + x));
        return;
    }
    case 34: {
        // a vanishes at xi = 1/2 and b at xi = -1/2. Each function leaves out the factor that is
        // zero at its own node: node 4 at xi = 0 has no x and gives (-1) * 1 * (-1) * 1 = 1.
        const D1 a = 2.0 * x - 1.0, b = 2.0 * x + 1.0;
        store(vn, vdn, 1, (1.0 / 6.0) * x * a * b * (x - 1.0));
        store(vn, vdn, 2, (1.0 / 6.0) * x * a * b * (x + 1.0));
        store(vn, vdn, 3, (4.0 / 3.0) * x * a * (1.0 - x) * (1.0 + x));
        store(vn, vdn, 4, a * b * (x - 1.0) * (x + 1.0));
        store(vn, vdn, 5, (4.0 / 3.0) * x * b * (1.0 - x) * (1.0 + x));
        return;
    }
    // The two leading blanks stand in for the type prefix, since inter1 looks for the code from
    // character 3.
    case 3: return face(xi, eta, vn, vdn, kside, "  T3    ");
    case 6: return face(xi, eta, vn, vdn, kside, "  T6    ");
    case 4: return face(xi, eta, vn, vdn, kside, "  Q4    ");
    case 8: return face(xi, eta, vn, vdn, kside, "  Q8    ");
    case 9: return face(xi, eta, vn, vdn, kside, "  Q9    ");
    case 99: return face(xi, eta, vn, vdn, kside, "  QT    ");
    default: ervali("INTERP", "N", code);
    }
}

namespace {

// The face shape of an NNS-node side of a solid, or an empty name.
std::string_view face_shape(int32_t nns) {
    switch (nns) {
    case 3: return "  T3    ";
    case 4: return "  Q4    ";
    case 6: return "  T6    ";
    case 8: return "  Q8    ";
    default: return {};
    }
}

// Accepts edges of 2 or 3 nodes in the plane and faces of 3, 4, 6 or 8 nodes in space. These
// limits also keep the position tables and the 16-entry derivative array in normal within bounds.
bool side_is_known(int32_t ndim, int32_t nns) {
    if (ndim == 2) return nns == 2 || nns == 3;
    if (ndim == 3) return !face_shape(nns).empty();
    return false;
}

} // namespace

namespace {

// The meaning of nns depends on ndim: 3 is a quadratic edge in the plane but a linear triangle in
// space. An unknown combination returns with vdn untouched.
void side_derivatives(double xi, double eta, FView<double> vdn, int32_t nns, int32_t ndim) {
    if (!side_is_known(ndim, nns)) return;
    if (ndim == 2) {
        if (nns == 2) {
            vdn(1) = -0.5;
            vdn(2) = 0.5;
        } else {
            // These are the derivatives of the code 32 functions in interp, in the same order:
            // ends first, middle last. At xi = -1 they are -1.5, -0.5 and 2, which sum to zero.
            vdn(1) = xi - 0.5;
            vdn(2) = xi + 0.5;
            vdn(3) = -2.0 * xi;
        }
        return;
    }
    // Every mid-side node present: the face shapes here are complete.
    std::array<int32_t, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    // inter1 writes values as well as derivatives, so it needs somewhere to put them; eight
    // entries cover the largest face, Q8.
    std::array<double, 8> values{};
    inter1(xi, eta, FView<int32_t>(all.data(), 8), FView<double>(values.data(), 8), vdn, face_shape(nns));
}

} // namespace

// The dimension comes from the global codl here, whereas normal takes it from the record it is
// given.
void interf(double xi, double eta, FView<double> vdn, int32_t nns) { side_derivatives(xi, eta, vdn, nns, codl.ndim); }

// At each side node the shape derivatives are combined with the node coordinates into tangents,
// and the normal is built from these and scaled to unit length. The node order in kside fixes its
// direction. vnorm receives ndim components per side node, in side order.
void normal(FView<double> vcorg, FView<int32_t> kside, FView<double> vnorm, int32_t nns, const Codl &codl_rec) {
    const int32_t ndim = codl_rec.ndim;
    if (nns <= 0) return;
    if (!side_is_known(ndim, nns)) msgerr("NORMAL", 701, 1, 9999);
    // Reference positions of the side nodes.
    static constexpr double kEdge[3] = {-1.0, 1.0, 0.0};
    // The rows follow the node order of inter1, so that normal i is evaluated at side node i. The
    // linear faces use the first three or four rows.
    static constexpr double kTri[6][2] = {{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}};
    static constexpr double kQuad[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // kside holds global node numbers from 1, and vcorg packs ndim coordinates per node: component
    // 2 of node 5 in space is entry 4 * 3 + 2 = 14.
    const auto x = [&](int32_t k, int32_t j) { return vcorg(static_cast<int64_t>(kside(k) - 1) * ndim + j); };
    std::array<double, 16> d{};
    FView<double> dv(d.data(), 16);
    for (int32_t i = 1; i <= nns; ++i) {
        d.fill(0.0);
        double xi = 0.0, eta = 0.0;
        if (ndim == 2) {
            xi = kEdge[i - 1];
        } else if (nns == 3 || nns == 6) {
            xi = kTri[i - 1][0];
            eta = kTri[i - 1][1];
        } else {
            xi = kQuad[i - 1][0];
            eta = kQuad[i - 1][1];
        }
        side_derivatives(xi, eta, dv, nns, ndim);
        double n[3] = {0.0, 0.0, 0.0};
        double length = 0.0;
        if (ndim == 2) {
            double t1 = 0.0, t2 = 0.0;
            for (int32_t k = 1; k <= nns; ++k) {
                t1 += d[k - 1] * x(k, 1);
                t2 += d[k - 1] * x(k, 2);
            }
            length = std::sqrt(t1 * t1 + t2 * t2);
            // The tangent is turned clockwise. An edge from (0, 0) to (1, 0) has the tangent (0.5,
            // 0) and the normal (0, -1), which points out of a domain traversed counter-clockwise.
            n[0] = t2;
            n[1] = -t1;
        } else {
            // a and b are the tangents along xi and eta, read from derivatives interleaved by
            // node. The normal is a x b, so reversing the node order of the face flips it.
            double a[3] = {0.0, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 1; k <= nns; ++k)
                for (int j = 0; j < 3; ++j) {
                    a[j] += d[2 * (k - 1)] * x(k, j + 1);
                    b[j] += d[2 * (k - 1) + 1] * x(k, j + 1);
                }
            n[0] = a[1] * b[2] - a[2] * b[1];
            n[1] = a[2] * b[0] - a[0] * b[2];
            n[2] = a[0] * b[1] - a[1] * b[0];
            length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        }
        // A NaN length fails this test too: no NaN normal leaves the routine.
        if (!(length >= 1e-20)) msgerr("NORMAL", 701, 1, 9999);
        // The unnormalised vector scales with the size of the side, so it is divided by its length
        // before being stored.
        for (int32_t j = 1; j <= ndim; ++j) vnorm(static_cast<int64_t>(i - 1) * ndim + j) = n[j - 1] / length;
    }
}

} // namespace voran
