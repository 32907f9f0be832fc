// Geometry of the joint elements of family 16: shape functions, points,
// frames, Jacobians and the element size.  A joint is described by its
// face 1; every face-2 node takes the function of the face-1 node it faces,
// so that the signed sum over both faces gives the jump.
#include "families/joints/family16.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// Cuts or blank-pads to exactly eight characters, so joint_shape can drop the first two even when
// the name is shorter than that.
std::string padded(std::string_view type) {
    std::string t(type.substr(0, std::min<std::size_t>(type.size(), 8)));
    t.resize(8, ' ');
    return t;
}

// Compares the whole name apart from trailing blanks, which is stricter than joint_shape: "EJQ4X"
// has the shape Q4 there but matches no name here.
bool name_is(std::string_view type, std::string_view name) { return trim_right(type) == name; }

} // namespace

// A face of zero length or area, or a zero tangent: every frame and
// stiffness of the element would come from a division by zero.
void degenerate_joint_face(std::string_view type) {
    // The number comes from the shared joint_element_in_hand, so the message names the right
    // element only if the caller set it before entering the geometry.
    const std::string e = std::to_string(joint_element_in_hand), t(trim_right(type));
    print_empty_line();
    print_message(" **** element " + e + " (" + t + ") : face 1 degeneree (longueur, aire ou tangente nulle) ****");
    print_message(" **** element " + e + " (" + t + "): face 1 is degenerate (zero length, area or tangent) ****");
    gsterr("ELEM16", 1001, 1);
    // The throw keeps the [[noreturn]] promise whatever gsterr does. The callers rely on it, since
    // they divide by the tested length right after their check.
    throw RunStop{exit_status_for_code(1001)};
}

namespace {

// The face-1 nodes of the 3D shapes, in the order of the face interpolation.
int32_t face1_count(JointShape s) {
    switch (s) {
    case JointShape::Q4: return 2;
    case JointShape::Q6: return 3;
    case JointShape::P6: return 3;
    case JointShape::H8: return 4;
    case JointShape::P12: return 6;
    case JointShape::H16: return 8;
    default: return 0;
    }
}
// Maps the i-th interpolation node of face 1 to its number in the element, because mid-side nodes
// come after the corners of both faces. For P12, i = 4 gives node 7; for H16, i = 5 gives node 9.
int32_t face1_node(JointShape s, int32_t i) {
    switch (s) {
    case JointShape::Q6: return i == 3 ? 5 : i;
    case JointShape::P12: return i <= 3 ? i : i + 3;
    case JointShape::H16: return i <= 4 ? i : i + 4;
    default: return i;
    }
}

} // namespace

// Reads from the third character on and ignores both the prefix and whatever follows the code. An
// unknown code gives None, for which the node, point and face-1 counts are all 0.
JointShape joint_shape(std::string_view type) {
    const std::string t = padded(type);
    const std::string_view code = std::string_view(t).substr(2);
    if (code.starts_with("P12")) return JointShape::P12;
    if (code.starts_with("H16")) return JointShape::H16;
    if (code.starts_with("Q4")) return JointShape::Q4;
    if (code.starts_with("Q6")) return JointShape::Q6;
    if (code.starts_with("P6")) return JointShape::P6;
    if (code.starts_with("H8")) return JointShape::H8;
    return JointShape::None;
}

int32_t joint_node_count(JointShape s) {
    switch (s) {
    case JointShape::Q4: return 4;
    case JointShape::Q6: return 6;
    case JointShape::P6: return 6;
    case JointShape::H8: return 8;
    case JointShape::P12: return 12;
    case JointShape::H16: return 16;
    default: return 0;
    }
}

// None also answers 3 here, so the dimension alone does not show that a shape was recognised.
int32_t joint_dimension(JointShape s) { return s == JointShape::Q4 || s == JointShape::Q6 ? 2 : 3; }

// These counts must stay equal to the npg that cpint16 sets: etat_ej steps through the state block
// with them.
int32_t joint_points(JointShape s) {
    switch (s) {
    case JointShape::Q4: return 2;
    case JointShape::Q6:
    case JointShape::P6: return 3;
    case JointShape::P12: return 6;
    case JointShape::H8:
    case JointShape::H16: return 4;
    default: return 0;
    }
}

// Multiplying each node's function by this sign and summing over the nodes gives face 2 minus face
// 1. The linear shapes use the head of their family's table, P6 the first six entries and H8 the
// first eight. k is 1-based and not checked.
double joint_face_sign(JointShape s, int32_t k) {
    static constexpr int plane[6] = {-1, -1, 1, 1, -1, 1};
    static constexpr int tri[12] = {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1};
    static constexpr int quad[16] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1};
    switch (s) {
    case JointShape::Q4:
    case JointShape::Q6: return plane[k - 1];
    case JointShape::P6:
    case JointShape::P12: return tri[k - 1];
    default: return quad[k - 1];
    }
}

// The layout of dn depends on the dimension: one derivative per node in 2D, and in 3D a pair per
// node, d/dxi then d/deta. In 2D eta is not read.
void inter16(double xi, double eta, FView<double> n, FView<double> dn, std::string_view type) {
    const JointShape s = joint_shape(type);
    // Value and derivatives of face-1 node k, copied to its facing node.
    const auto put1 = [&](int32_t k, double v, double dx) {
        n(k) = v;
        dn(k) = dx;
    };
    const auto put2 = [&](int32_t k, double v, double dx, double dy) {
        n(k) = v;
        dn(2 * (k - 1) + 1) = dx;
        dn(2 * (k - 1) + 2) = dy;
    };
    switch (s) {
    case JointShape::Q4: {
        put1(1, (1 - xi) / 2, -0.5);
        put1(2, (1 + xi) / 2, 0.5);
        // Node 3 faces node 2 and node 4 faces node 1, so the copies cross over. They read n and
        // dn back, so the face-1 nodes must be written first.
        put1(3, n(2), dn(2));
        put1(4, n(1), dn(1));
        return;
    }
    case JointShape::Q6: {
        put1(1, xi * (xi - 1) / 2, xi - 0.5);
        put1(2, xi * (xi + 1) / 2, xi + 0.5);
        put1(5, 1 - xi * xi, -2 * xi);
        put1(3, n(2), dn(2));
        put1(4, n(1), dn(1));
        put1(6, n(5), dn(5));
        return;
    }
    case JointShape::P6:
    case JointShape::P12: {
        // Third area coordinate. It falls by one per unit of xi or eta, hence the minus signs in
        // the derivatives of the functions built on it.
        const double l = 1 - xi - eta;
        const int32_t half = s == JointShape::P6 ? 3 : 6;
        if (s == JointShape::P6) {
            put2(1, xi, 1, 0);
            put2(2, eta, 0, 1);
            put2(3, l, -1, -1);
        } else {
            put2(1, xi * (2 * xi - 1), 4 * xi - 1, 0);
            put2(2, eta * (2 * eta - 1), 0, 4 * eta - 1);
            put2(3, l * (2 * l - 1), -(4 * l - 1), -(4 * l - 1));
            put2(7, 4 * xi * eta, 4 * eta, 4 * xi);
            put2(8, 4 * eta * l, -4 * eta, 4 * (l - eta));
            put2(9, 4 * xi * l, 4 * (l - xi), -4 * xi);
        }
        // Face 2 repeats face 1: corners 4..6 after 1..3, mid-sides 10..12
        // after 7..9.
        for (int32_t k = 1; k <= 3; ++k) {
            put2(k + 3, n(k), dn(2 * k - 1), dn(2 * k));
            if (half == 6) put2(k + 9, n(k + 6), dn(2 * (k + 6) - 1), dn(2 * (k + 6)));
        }
        return;
    }
    case JointShape::H8:
    case JointShape::H16: {
        double c[4], cx[4], cy[4];
        const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        // Bilinear corner functions; sx and sy hold the corners' parent coordinates,
        // counter-clockwise from (-1, -1).
        for (int i = 0; i < 4; ++i) {
            c[i] = (1 + sx[i] * xi) * (1 + sy[i] * eta) / 4;
            cx[i] = sx[i] * (1 + sy[i] * eta) / 4;
            cy[i] = sy[i] * (1 + sx[i] * xi) / 4;
        }
        if (s == JointShape::H16) {
            const double m[4] = {(1 - xi * xi) * (1 - eta) / 2, (1 + xi) * (1 - eta * eta) / 2,
                                 (1 - xi * xi) * (1 + eta) / 2, (1 - xi) * (1 - eta * eta) / 2};
            const double mx[4] = {-xi * (1 - eta), (1 - eta * eta) / 2, -xi * (1 + eta), -(1 - eta * eta) / 2};
            const double my[4] = {-(1 - xi * xi) / 2, -eta * (1 + xi), (1 - xi * xi) / 2, -eta * (1 - xi)};
            // Corner i loses half of its two edges: edge i and edge i - 1.
            for (int i = 0; i < 4; ++i) {
                const int a = i, b = (i + 3) % 4;
                // i + 3 modulo 4 is the previous edge, so corner 0 takes edges 0 and 3. At the
                // middle of edge 0 (xi = 0, eta = -1) its bilinear value 0.5 loses half of m[0] =
                // 1 and becomes 0, as an eight-node face needs.
                c[i] -= (m[a] + m[b]) / 2;
                cx[i] -= (mx[a] + mx[b]) / 2;
                cy[i] -= (my[a] + my[b]) / 2;
            }
            for (int i = 0; i < 4; ++i) {
                put2(9 + i, m[i], mx[i], my[i]);
                put2(13 + i, m[i], mx[i], my[i]);
            }
        }
        // Stored last, because for H16 the corner values are final only after the mid-side
        // correction above.
        for (int i = 0; i < 4; ++i) {
            put2(1 + i, c[i], cx[i], cy[i]);
            put2(5 + i, c[i], cx[i], cy[i]);
        }
        return;
    }
    default: errtyp("INTER16", padded(type), 1, 1);
    }
}

// Sets npg as well as the point data. For the 2D types eta is left unwritten, which is why int16
// passes 0 in its place.
void cpint16(int32_t &npg, FView<double> w, FView<double> xi, FView<double> eta, std::string_view type) {
    double gx[3] = {}, gw[3] = {};
    const FView<double> vx(gx, 3), vw(gw, 3);
    if (name_is(type, "EJQ4")) {
        npg = 2;
        gausst(2, vx, vw);
        for (int32_t i = 1; i <= 2; ++i) {
            xi(i) = vx(i);
            w(i) = vw(i);
        }
    } else if (name_is(type, "EJQ6")) {
        npg = 3;
        gausst(3, vx, vw);
        // The middle point last, like the middle node.
        const int32_t order[3] = {1, 3, 2};
        for (int32_t i = 1; i <= 3; ++i) {
            xi(i) = vx(order[i - 1]);
            w(i) = vw(order[i - 1]);
        }
    } else if (name_is(type, "EJP6") || name_is(type, "EJP12")) {
        npg = name_is(type, "EJP6") ? 3 : 6;
        hammer(npg, xi, eta, w);
    } else if (name_is(type, "EJH8") || name_is(type, "EJH16")) {
        npg = 4;
        gausst(2, vx, vw);
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t j = 1; j <= 2; ++j) {
                // eta runs fastest: i = 2, j = 1 is point 3.
                const int32_t p = 2 * (i - 1) + j;
                xi(p) = vx(i);
                eta(p) = vx(j);
                w(p) = vw(i) * vw(j);
            }
    } else {
        errtyp("CPINT16", padded(type), 2, 1);
    }
}

void int16(FView<double> n, FView<double> dn, FView<double> xi, FView<double> eta, int32_t nno, int32_t npg,
           std::string_view type, int32_t ndim) {
    // Each point gets its own consecutive block, nno values in n and (ndim - 1) * nno in dn. For
    // EJP6, point 2 starts at n(7) and dn(13); jac16 expects dn already moved to such a block.
    for (int32_t p = 1; p <= npg; ++p)
        inter16(xi(p), ndim == 3 ? eta(p) : 0.0, n.at(int64_t(p - 1) * nno + 1),
                dn.at(int64_t(p - 1) * (ndim - 1) * nno + 1), type);
}

// Serves the 3D types only. It evaluates the shape functions itself, so a frame can be had from
// coordinates alone, as verf_ej does before any integration data exist.
void rep16(JointFrame &r, FView<double> coord, int32_t ip, std::string_view type) {
    double px[9] = {}, py[9] = {}, pw[9] = {};
    const FView<double> vx(px, 9), vy(py, 9), vw(pw, 9);
    const JointShape s = joint_shape(type);
    if (name_is(type, "EJP6")) {
        hammer(3, vx, vy, vw);
    } else if (name_is(type, "EJP12")) {
        hammer(6, vx, vy, vw);
    } else if (name_is(type, "EJH8")) {
        int32_t npg = 0;
        // Taking the points from cpint16 keeps ip in step with the numbering of the integration
        // points.
        cpint16(npg, vw, vx, vy, type);
    } else if (name_is(type, "EJH16")) {
        double gx[3], gw[3];
        gausst(3, FView<double>(gx, 3), FView<double>(gw, 3));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                px[3 * i + j] = gx[i];
                py[3 * i + j] = gx[j];
            }
    } else {
        stop_at_once({" COMPLETER REP16-ITYPE=" + padded(type)});
    }
    // The face-1 functions of the joint shapes are those of the plane
    // shapes MBT3, MBT6, MBQ4 and MBQ8.
    double nv[16], dv[32];
    // inter16 fills just the nodes of this shape; the rest of nv and dv stays uninitialised, so
    // read no further than the shape's nodes.
    inter16(px[ip - 1], py[ip - 1], FView<double>(nv, 16), FView<double>(dv, 32), type);
    double t1[3] = {}, t2[3] = {};
    for (int32_t i = 1; i <= face1_count(s); ++i) {
        const int32_t k = face1_node(s, i);
        for (int d = 0; d < 3; ++d) {
            // t1 and t2 are the derivatives of the face-1 position along xi and eta. They need be
            // neither unit vectors nor perpendicular to each other.
            t1[d] += dv[2 * (k - 1)] * coord(3 * (k - 1) + d + 1);
            t2[d] += dv[2 * (k - 1) + 1] * coord(3 * (k - 1) + d + 1);
        }
    }
    const auto cross = [](const double *a, const double *b, double *c) {
        c[0] = a[1] * b[2] - a[2] * b[1];
        c[1] = a[2] * b[0] - a[0] * b[2];
        c[2] = a[0] * b[1] - a[1] * b[0];
    };
    double nn[3], m[3];
    // The normal follows the right-hand rule on the face-1 numbering: nodes counter-clockwise in
    // the xy plane give +z. verf_ej depends on this direction to tell which solid lies on which
    // side.
    cross(t1, t2, nn);
    // The second tangent is normal x t1, not t2, so the three rows are orthogonal even on a skewed
    // face.
    cross(nn, t1, m);
    const auto norm = [](const double *a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
    const double ln = norm(nn), lt = norm(t1), lm = norm(m);
    // ln is also zero when t1 and t2 are parallel, as on a face collapsed to a line.
    if (ln == 0.0 || lt == 0.0 || lm == 0.0) degenerate_joint_face(type);
    for (int d = 0; d < 3; ++d) {
        r(1, d + 1) = nn[d] / ln;
        r(2, d + 1) = t1[d] / lt;
        r(3, d + 1) = m[d] / lm;
    }
}

// Gives the local frame and the ratio of real to parent length (2D) or area (3D) at one point. Any
// other ndim leaves detj and r untouched.
void jac16(FView<double> dn, FView<double> coord, double &detj, int32_t ndim, JointFrame &r, int32_t ip, int32_t nno,
           std::string_view type) {
    const JointShape s = joint_shape(type);
    (void)nno;
    if (ndim == 2) {
        double tx = 0.0, ty = 0.0;
        for (int32_t i = 1; i <= face1_count(s); ++i) {
            const int32_t k = face1_node(s, i);
            tx += dn(k) * coord(2 * k - 1);
            ty += dn(k) * coord(2 * k);
        }
        const double t = std::sqrt(tx * tx + ty * ty);
        if (t == 0.0) degenerate_joint_face(type);
        // For an EJQ4 face from (0, 0) to (2, 0), tx = -0.5 * 0 + 0.5 * 2 = 1, so detj = 1, half
        // the length, since xi spans 2.
        detj = t;
        // The normal is the tangent turned a quarter turn counter-clockwise, the same convention
        // as in verf_ej. Only the 2 x 2 corner of r is written in 2D.
        r(1, 1) = -ty / t;
        r(1, 2) = tx / t;
        r(2, 1) = tx / t;
        r(2, 2) = ty / t;
    } else if (ndim == 3) {
        rep16(r, coord, ip, type);
        double j[2][2] = {};
        for (int32_t i = 1; i <= face1_count(s); ++i) {
            const int32_t k = face1_node(s, i);
            double sb[2] = {};
            // In-plane coordinates of the node along rows 2 and 3 of the frame. No origin is
            // subtracted, because the derivatives of the functions sum to zero and a constant
            // shift drops out.
            for (int b = 0; b < 2; ++b)
                for (int d = 1; d <= 3; ++d) sb[b] += r(b + 2, d) * coord(3 * (k - 1) + d);
            for (int b = 0; b < 2; ++b)
                for (int a = 0; a < 2; ++a) j[b][a] += sb[b] * dn(2 * (k - 1) + a + 1);
        }
        detj = std::fabs(j[0][0] * j[1][1] - j[1][0] * j[0][1]);
        if (detj == 0.0) degenerate_joint_face(type);
    }
}

// A characteristic length from the first three nodes of face 1: the distance between nodes 1 and 2
// in 2D, the square root of an area in 3D. Mid-side nodes have no influence.
double tail16(FView<double> coord, int32_t ndim, int32_t nno) {
    double e = 0.0;
    if (ndim == 2) {
        const double dx = coord(3) - coord(1), dy = coord(4) - coord(2);
        e = std::sqrt(dx * dx + dy * dy);
    } else {
        double a[3], b[3];
        for (int d = 0; d < 3; ++d) {
            a[d] = coord(d + 1) - coord(3 + d + 1);
            b[d] = coord(d + 1) - coord(6 + d + 1);
        }
        const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
        double area = std::sqrt(cx * cx + cy * cy + cz * cz);
        // The cross product measures a parallelogram, so triangles take half of it. A 2 x 2 square
        // face gives an area of 4 and a size of 2.
        if (nno == 6 || nno == 12) area /= 2.0;
        e = std::sqrt(area);
    }
    // With no type argument, the message takes its name from the shared eletyp record, which must
    // already hold the current element's type.
    if (e == 0.0) degenerate_joint_face(eletyp.name);
    return e;
}

} // namespace voran
