// Joint stresses of family 16 from one form into another: initial stresses
// of a load case (full stress vectors at the nodes, 2D xx, yy, xy, zz; 3D
// xx, yy, zz, xy, yz, xz) into point stresses (sigini16, sigini16b), point
// stresses into nodal values (sigis_ej), and point stresses extrapolated to
// the face-1 node slots for print and storage (sortn16, contn16).
#include "families/joints/family16.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// Fixed-width names padded with trailing blanks still match; `name` itself must be given without
// them.
bool name_is(std::string_view type, std::string_view name) { return trim_right(type) == name; }

// Cuts or fills the name to exactly 8 characters for the fixed-width message texts.
std::string padded(std::string_view type) {
    std::string t(type.substr(0, std::min<std::size_t>(type.size(), 8)));
    t.resize(8, ' ');
    return t;
}

// SN, T1 (and T2) of the traction T n on the plane of the point, T the
// tensor of the stress vector s.
void joint_stresses(const double *s, int32_t ndim, const JointFrame &r, FView<double> out) {
    // Traced in 2D with s = (1, 2, 3, 4), row 1 of r = (0, 1) and row 2 = (1, 0): the traction is
    // (3, 2), so SN = 2 and T1 = 3. Shears enter the tensor as given, without halving.
    double t[3][3] = {};
    if (ndim == 2) {
        t[0][0] = s[0];
        t[1][1] = s[1];
        t[0][1] = t[1][0] = s[2];
        // The zz stress has no effect on the result, because the third component of the normal
        // stays 0 in 2D.
        t[2][2] = s[3];
    } else {
        t[0][0] = s[0];
        t[1][1] = s[1];
        t[2][2] = s[2];
        t[0][1] = t[1][0] = s[3];
        t[1][2] = t[2][1] = s[4];
        t[0][2] = t[2][0] = s[5];
    }
    double n[3] = {}, tr[3] = {};
    // Row 1 of the frame is the normal of the joint plane and the rows after it are the tangents,
    // so the projection below yields SN first.
    for (int32_t d = 1; d <= ndim; ++d) n[d - 1] = r(1, d);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tr[i] += t[i][j] * n[j];
    // Writes ndim values only: in 2D the third place of the point keeps what the caller left
    // there.
    for (int32_t row = 1; row <= ndim; ++row) {
        double v = 0.0;
        for (int32_t d = 1; d <= ndim; ++d) v += tr[d - 1] * r(row, d);
        out(row) = v;
    }
}

} // namespace

// Works in place: sig enters with 2 ndim values a node and leaves with six a point. Shape
// functions and derivatives come from the caller, stored point after point.
void sigini16(FView<double> sig, FView<double> n, FView<double> dn, FView<double> coord, int32_t ndim, int32_t nno,
              int32_t npg, std::string_view type) {
    const int32_t ncomp = 2 * ndim;
    // The interpolated tensors need their own storage, since the point stresses overwrite the
    // nodal values they are computed from. The factor 0.5 is there because the shape functions of
    // each face sum to one: with 10 on one face and 20 on the other, a point gets 15.
    std::vector<double> s(std::size_t(npg) * ncomp, 0.0);
    // Each position of the joint is carried by one node of each face: the
    // mean of the two.
    for (int32_t p = 1; p <= npg; ++p)
        for (int32_t k = 1; k <= nno; ++k)
            for (int32_t c = 1; c <= ncomp; ++c)
                s[std::size_t(p - 1) * ncomp + c - 1] +=
                    0.5 * n(int64_t(p - 1) * nno + k) * sig(int64_t(k - 1) * ncomp + c);
    // Must come after the interpolation loop, which still reads the nodal values.
    for (int32_t i = 1; i <= 6 * npg; ++i) sig(i) = 0.0;
    for (int32_t p = 1; p <= npg; ++p) {
        JointFrame r;
        double detj = 0.0;
        jac16(dn.at(int64_t(p - 1) * (ndim - 1) * nno + 1), coord, detj, ndim, r, p, nno, type);
        joint_stresses(&s[std::size_t(p - 1) * ncomp], ndim, r, sig.at(6 * int64_t(p - 1) + 1));
    }
}

// Unlike sigini16, reads the nodes of face 1 alone, hence no factor 0.5, and computes the shape
// functions itself. A type outside the four listed stops the run before sig is changed.
void sigini16b(FView<double> sig, FView<double> coord, int32_t ndim, int32_t nno, std::string_view type) {
    int32_t face1[8] = {};
    int32_t count = 0;
    if (name_is(type, "EJQ4")) {
        count = 2;
        face1[0] = 1, face1[1] = 2;
    } else if (name_is(type, "EJQ6")) {
        count = 3;
        face1[0] = 1, face1[1] = 2, face1[2] = 5;
    } else if (name_is(type, "EJP12")) {
        count = 6;
        const int32_t list[6] = {1, 2, 3, 7, 8, 9};
        for (int i = 0; i < 6; ++i) face1[i] = list[i];
    } else if (name_is(type, "EJH16")) {
        count = 8;
        const int32_t list[8] = {1, 2, 3, 4, 9, 10, 11, 12};
        for (int i = 0; i < 8; ++i) face1[i] = list[i];
    } else {
        lwrite(6, std::string("SIGINI16B / type d element non prevu :"), padded(type));
        stop_at_once({});
    }
    const int32_t ncomp = 2 * ndim;
    double w[9], xi[9], eta[9], n[16], dn[32];
    int32_t npg = 0;
    cpint16(npg, FView<double>(w, 9), FView<double>(xi, 9), FView<double>(eta, 9), type);
    std::vector<double> s(std::size_t(npg) * ncomp, 0.0);
    for (int32_t p = 1; p <= npg; ++p) {
        inter16(xi[p - 1], eta[p - 1], FView<double>(n, 16), FView<double>(dn, 32), type);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 1; c <= ncomp; ++c)
                s[std::size_t(p - 1) * ncomp + c - 1] += n[face1[i] - 1] * sig(int64_t(face1[i] - 1) * ncomp + c);
    }
    for (int32_t i = 1; i <= 2 * ndim * npg; ++i) sig(i) = 0.0;
    for (int32_t p = 1; p <= npg; ++p) {
        // n and dn hold one point at a time, so the derivatives of point p have to be computed
        // again before its frame is built.
        inter16(xi[p - 1], eta[p - 1], FView<double>(n, 16), FView<double>(dn, 32), type);
        JointFrame r;
        double detj = 0.0;
        jac16(FView<double>(dn, 32), coord, detj, ndim, r, p, nno, type);
        joint_stresses(&s[std::size_t(p - 1) * ncomp], ndim, r, sig.at(6 * int64_t(p - 1) + 1));
    }
}

// Integrates minus B^T times the stresses; rs_ej flips the sign at its end. Only the first ndim
// values of each point are read, and `stride` is the distance between points.
void sigis_ej(FView<double> fe, FView<double> sig, FView<double> coord, int32_t ndle, int32_t nno,
              std::string_view type, int32_t ndim, int32_t stride, int32_t inat) {
    const JointShape shape = joint_shape(type);
    for (int32_t i = 1; i <= ndle; ++i) fe(i) = 0.0;
    double w[9], xi[9], eta[9], n[16], dn[32];
    int32_t npg = 0;
    cpint16(npg, FView<double>(w, 9), FView<double>(xi, 9), FView<double>(eta, 9), type);
    for (int32_t p = 1; p <= npg; ++p) {
        inter16(xi[p - 1], ndim == 3 ? eta[p - 1] : 0.0, FView<double>(n, 16), FView<double>(dn, 32), type);
        JointFrame r;
        double detj = 0.0;
        jac16(FView<double>(dn, 32), coord, detj, ndim, r, p, nno, type);
        double weight = w[p - 1] * detj;
        // The sum runs over both faces and so gives twice the mean radius, which is why the factor
        // is pi and not 2 pi: with both faces at radius 5 the sum is 10, and pi times 10 is the
        // circumference. rigiso16 uses the same rounded constant; change both together, or matrix
        // and residual disagree.
        if (ndim == 2 && inat == 2) {
            double radius = 0.0;
            for (int32_t k = 1; k <= nno; ++k) radius += n[k - 1] * coord(2 * (k - 1) + 1);
            weight *= 3.141592653 * radius;
        }
        // R^T turns the local stresses back to global axes, the reverse of the rotation in
        // point_jumps. The face sign below is also the one used there, so forces and jumps stay
        // conjugate.
        double t[3] = {};
        for (int32_t d = 1; d <= ndim; ++d)
            for (int32_t i = 1; i <= ndim; ++i) t[d - 1] += r(i, d) * sig(int64_t(stride) * (p - 1) + i);
        for (int32_t k = 1; k <= nno; ++k)
            for (int32_t d = 1; d <= ndim; ++d)
                fe(ndim * (k - 1) + d) -= t[d - 1] * n[k - 1] * joint_face_sign(shape, k) * weight;
    }
}

// Source points are 6 values apart, destination slots 4, so ncomp may not exceed 4. Only EJQ4
// heeds ncomp; the other types fill three components and leave the fourth at 0.
void sortn16(FView<double> src, int32_t ncomp, FView<double> dst, int32_t npg, int32_t nno, std::string_view type) {
    (void)npg;
    // dst must hold 96 values whatever the type. Slots not filled below, and the whole array for
    // an unlisted type, stay 0.
    for (int32_t i = 1; i <= 96; ++i) dst(i) = 0.0;
    const auto value = [&](int32_t point, int32_t c) { return src(6 * int64_t(point - 1) + c); };
    const auto slot = [&](int32_t s, int32_t c) -> double & { return dst(4 * int64_t(s - 1) + c); };
    if (name_is(type, "EJQ4")) {
        for (int32_t c = 1; c <= ncomp; ++c) {
            // The points lie at -+1/sqrt(3), so dividing the deviation from the mean by that
            // abscissa extends the line to the ends: values 1 and 3 give 0.268 and 3.732.
            const double va = value(1, c), vb = value(2, c), m0 = (va + vb) / 2.0;
            slot(1, c) = m0 + (va - m0) / 0.5773502588272095;
            slot(2, c) = m0 + (vb - m0) / 0.5773502588272095;
        }
    } else if (name_is(type, "EJQ6")) {
        for (int32_t c = 1; c <= 3; ++c) {
            const double va = value(1, c), vb = value(2, c), vm = value(3, c);
            // Each half is extended by its own straight line from the middle point, not by the
            // parabola through the three: values 1, 2 (middle) and 4 give 0.709 and 4.582 at the
            // ends.
            slot(1, c) = vm + (va - vm) / 0.7745966692415;
            slot(2, c) = vm + (vb - vm) / 0.7745966692415;
            slot(3, c) = vm;
        }
    } else if (name_is(type, "EJH16") || name_is(type, "EJH8")) {
        // The bilinear field through the four points, evaluated at the
        // face-1 nodes (EJH8: the corners only).
        static constexpr double pos[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        // Point numbers in the corner order of nk: the second corner, (1, -1), is point 3 and the
        // fourth, (-1, 1), is point 2.
        static constexpr int32_t q[4] = {1, 3, 4, 2};
        const double r3 = std::sqrt(3.0);
        for (int32_t s = 1; s <= nno / 2; ++s) {
            // Scaling by sqrt(3) places the integration points at -+1 and the nodes outside them.
            // At corner 1 the weights are 1.866, -0.5, 0.134 and -0.5, which sum to 1.
            const double x = r3 * pos[s - 1][0], y = r3 * pos[s - 1][1];
            const double nk[4] = {(1 - x) * (1 - y) / 4, (1 + x) * (1 - y) / 4, (1 + x) * (1 + y) / 4,
                                  (1 - x) * (1 + y) / 4};
            for (int32_t c = 1; c <= 3; ++c) {
                double v = 0.0;
                for (int k = 0; k < 4; ++k) v += nk[k] * value(q[k], c);
                slot(s, c) = v;
            }
        }
    } else if (name_is(type, "EJP12")) {
        const double a1 = 0.1263407267221001, a2 = -0.6385595828470289, a3 = 1.87365926707381,
                     a4 = 0.1385595859490738, a5 = -0.3451857820706159, a6 = 1.360516334611307,
                     a7 = 0.07490107473756205, a8 = 0.1800530800548004;
        // Rows alternate between a corner and a mid-side node, and each sums to 1, so a uniform
        // stress passes unchanged.
        const double m[6][6] = {{a1, a2, a2, a3, a4, a4}, {a5, a5, a6, a7, a7, a8}, {a2, a1, a2, a4, a3, a4},
                                {a6, a5, a5, a8, a7, a7}, {a2, a2, a1, a4, a4, a3}, {a5, a6, a5, a7, a8, a7}};
        // `from` orders the points for the columns of m and `to` sends its rows to slots, so the
        // three tables must change together. Slot 1 takes its largest weight, 1.87, from point 5,
        // slot 2 from point 6 and slot 3 from point 4.
        static constexpr int32_t from[6] = {2, 3, 1, 5, 6, 4}, to[6] = {1, 4, 2, 5, 3, 6};
        for (int32_t c = 1; c <= 3; ++c) {
            double x[6];
            for (int i = 0; i < 6; ++i) x[i] = value(from[i], c);
            for (int i = 0; i < 6; ++i) {
                double y = 0.0;
                for (int j = 0; j < 6; ++j) y += m[i][j] * x[j];
                slot(to[i], c) = y;
            }
        }
    } else if (name_is(type, "EJP6")) {
        // The linear field through the three points, evaluated at the
        // face-1 corners: node 1 at (1, 0), node 2 at (0, 1), node 3 at
        // (0, 0).
        double w[3], px[3], py[3];
        int32_t n = 0;
        // The positions are read from the integration rule, so the fit follows its numbering; the
        // arrays have room for three points.
        cpint16(n, FView<double>(w, 3), FView<double>(px, 3), FView<double>(py, 3), type);
        // f = a + b xi + c eta through the points: Cramer on the 3 x 3 system.
        const double det = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        static constexpr double node[3][2] = {{1, 0}, {0, 1}, {0, 0}};
        for (int32_t c = 1; c <= 3; ++c) {
            const double f0 = value(1, c), f1 = value(2, c), f2 = value(3, c);
            const double b = ((f1 - f0) * (py[2] - py[0]) - (f2 - f0) * (py[1] - py[0])) / det;
            const double g = ((px[1] - px[0]) * (f2 - f0) - (px[2] - px[0]) * (f1 - f0)) / det;
            for (int32_t s = 1; s <= 3; ++s)
                slot(s, c) = f0 + b * (node[s - 1][0] - px[0]) + g * (node[s - 1][1] - py[0]);
        }
    }
}

// Replaces the six values a point in sig by four a node slot, so sig must hold at least 4 nno
// values. The type is checked first because sortn16 gives no message for an unknown one.
void contn16(FView<double> sig, int32_t nno, int32_t npg, std::string_view type) {
    if (joint_shape(type) == JointShape::None) errtyp("CONTN16", padded(type), 2, 1);
    // A separate array is needed because the two layouts overlap: slot 2 would overwrite values 5
    // to 8, where point 2 begins at 7.
    double dst[96];
    sortn16(sig, 4, FView<double>(dst, 96), npg, nno, type);
    // Covers the slots of both faces; those after the first nno / 2 are stored as zeros.
    for (int32_t i = 1; i <= 4 * nno; ++i) sig(i) = dst[i - 1];
}

} // namespace voran
