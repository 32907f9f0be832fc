// Integration of a kernel over one boundary element: lines "2S", "3S" of
// family 31 and faces "T3", "Q4" of family 32.
//
// rig31 gives one boundary matrix for the kernel option ICAL of record rgny:
// the regular integral over the element (rignum); for each node of the
// element that is a singular point of the kernel, the singular part
// integrated once in closed form on the element linearised at that node
// (rigan) and once with the element's own rule (subtracted, rigco2); and
// after the traction kernel the element's share of the free term at the
// node (riglib, aretes).  dep31 integrates the kernel against nodal values,
// for points off the element.
//
// Faces (NDIM = 3).  The traction kernel falls off as 1 / R^2: a face's own
// rule of 3 or 4 points is blind to a singular point one face away, and the
// error it makes there does not fall as the mesh is refined (the faces near
// a node look the same at every size).  A face that holds no singular node
// is therefore integrated by a rule fitted to its distance from the
// kernel's singular points: cut into quarters until each cell is no larger
// than its distance, each cell with the product Gauss rule whose error for
// a pole at that distance, rho^(-2n), is below kFaceTolerance.  On a "T3"
// that holds the singular node the closed form takes the radial integral of
// the singular part exactly for every column (the shape functions are
// linear along each ray) and its angle by a composite rule graded towards
// the vertices, so that the Gauss rule's error of the singular part cancels
// on every column, not only on the node's.
//
// Matrices hold NDLY rows of NDLE reals, entry (K, c) at (K - 1) NDLE + c,
// the column of component j of node k being (k - 1) NDLY + j.
#include "boundary/boundary_elements.hpp"
#include "boundary/kernels.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

// The shape code of the current element: characters 3 and 4 of its type.
std::string shape() {
    const std::string &t = eletyp.name;
    return t.size() >= 4 ? t.substr(2, 2) : std::string("  ");
}

// The IS list handed to the kernels: 4 integers, or NPS when the kernel has more.
FArray<int32_t> is_list() { return FArray<int32_t>(std::max<int32_t>(4, rgny.nps)); }

void mark_points(FArray<int32_t> &is, int32_t value) {
    for (int32_t i = 1; i <= std::min<int32_t>(rgny.nps, is.size()); ++i) is(i) = value;
}

// The nodes that are singular points of the kernel, in local order: those
// whose rank is positive (or, with any_rank, not 0).
std::vector<int32_t> singular_nodes(FView<int32_t> rank, int32_t m, bool any_rank) {
    std::vector<int32_t> nodes;
    for (int32_t k = 1; k <= m; ++k)
        if (any_rank ? rank(k) != 0 : rank(k) > 0) nodes.push_back(k);
    return nodes;
}

// The point and the frame of the element at integration point i, from the
// shape functions n and their derivatives dn (NDIM - 1 per node).
struct PointFrame {
    double x[3] = {0.0, 0.0, 0.0};
    double vn[3] = {0.0, 0.0, 0.0};
    double detj = 0.0;
};

void frame_at(FView<double> xe, FView<double> shape_values, FView<double> deriv, int32_t m, int32_t nd,
              PointFrame &p) {
    for (int32_t c = 1; c <= nd; ++c) {
        double s = 0.0;
        for (int32_t k = 1; k <= m; ++k) s += shape_values(k) * xe((k - 1) * nd + c);
        p.x[c - 1] = s;
    }
    double aj[9], t[6];
    jacf(FView<double>(aj, 9), deriv, xe, p.detj, 0, nd);
    triedr(xe, FView<double>(t, 6), FView<double>(p.vn, 3), deriv, m, nd);
}

// An axisymmetric group (a 2D kernel under INAT 2) integrates over the
// surface of revolution, whose area per unit angle is r dGamma: the ring
// kernels give the field of a load ring per unit angle of the ring, so each
// integral over the meridian element carries the radius r of its field
// point.  Near the ring of a singular point the kernel behaves as the plane
// one divided by the ring's radius, so the singular correction, in closed
// form and by the Gauss rule alike, carries the radius of the singular node,
// which makes it the plane correction there.  1 for the plane problems and
// in 3D.
bool axisymmetric(FView<int32_t> kprop, int32_t ndim) { return ndim == 2 && kprop(2) == 2; }

double field_radius(FView<int32_t> kprop, int32_t ndim, const double *x) {
    return axisymmetric(kprop, ndim) ? x[0] : 1.0;
}

double node_radius(FView<int32_t> kprop, int32_t ndim, FView<double> xe, int32_t s) {
    return axisymmetric(kprop, ndim) ? xe((s - 1) * ndim + 1) : 1.0;
}

void kernel_call(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double> xs2, double *x,
                 double *vn, FArray<double> &out, FView<int32_t> is) {
    libnoy(kprop, vprop, xs, xs2, FView<double>(x, 3), FView<double>(vn, 9), out.view(), is);
}

// Gauss-Legendre rules of 1 to kMaxRule points on [-1, 1] to full precision
// (Newton on the Legendre polynomial), abscissae ascending.
constexpr int32_t kMaxRule = 8;
struct LineRule {
    double x[kMaxRule], w[kMaxRule];
};
const LineRule &legendre(int32_t n) {
    static const std::vector<LineRule> rules = [] {
        std::vector<LineRule> r(kMaxRule + 1);
        r[1].x[0] = 0.0;
        r[1].w[0] = 2.0;
        for (int32_t m = 2; m <= kMaxRule; ++m)
            for (int32_t i = 1; i <= m; ++i) {
                double z = std::cos(3.141592653589793 * (i - 0.25) / (m + 0.5)), dp = 1.0;
                for (int32_t it = 0; it < 100; ++it) {
                    double p0 = 1.0, p1 = z; // P_(k-1), P_k
                    for (int32_t k = 2; k <= m; ++k) {
                        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                        p0 = p1;
                        p1 = p2;
                    }
                    dp = m * (z * p1 - p0) / (z * z - 1.0);
                    const double dz = p1 / dp;
                    z -= dz;
                    if (std::abs(dz) < 1e-16) break;
                }
                r[m].x[m - i] = z;
                r[m].w[m - i] = 2.0 / ((1.0 - z * z) * dp * dp);
            }
        return r;
    }();
    return rules[static_cast<size_t>(n)];
}

// The face rule near the singular points: reference coordinates and weights
// (reference measure, as the element's own weights).
struct FacePoint {
    double xi, eta, w;
};

constexpr double kFaceTolerance = 1e-8;
constexpr int32_t kFaceDepth = 10;

// The reference point (a, b) of the face mapped by its shape functions.
void face_point(FView<double> xe, int32_t m, double a, double b, double *x) {
    double n[4], dn[8], l[16], e[32];
    inte32(a, b, FView<double>(n, 4), FView<double>(dn, 8), FView<double>(l, 16), FView<double>(e, 32));
    for (int32_t c = 0; c < 3; ++c) {
        x[c] = 0.0;
        for (int32_t k = 1; k <= m; ++k) x[c] += n[k - 1] * xe(3 * (k - 1) + c + 1);
    }
}

// Points per direction for a pole at `distance` from the centre of a cell
// of size `size`: the Gauss error for a pole at i d / h on the cell's
// interval of half-length h falls as rho^(-2n), rho = d/h + sqrt(d^2/h^2 + 1).
int32_t points_for(double size, double distance) {
    const double z = 2.0 * distance / size, rho = z + std::sqrt(z * z + 1.0);
    const int32_t n = static_cast<int32_t>(std::ceil(std::log(1.0 / kFaceTolerance) / (2.0 * std::log(rho))));
    return std::clamp(n, 2, kMaxRule);
}

// A cell of the reference face (3 corners for a triangle, 4 for a square):
// cut into quarters while it is larger than its distance to the nearest
// singular point, then its product rule.  A triangle's rule is the square's
// collapsed at its first corner.
void face_cell(FView<double> xe, int32_t m, FView<double> xs, int32_t nps, const double (&c)[4][2], int32_t depth,
               std::vector<FacePoint> &rule) {
    const bool triangle = m == 3;
    const int32_t corners = triangle ? 3 : 4;
    double x[4][3], mid[3];
    for (int32_t k = 0; k < corners; ++k) face_point(xe, m, c[k][0], c[k][1], x[k]);
    double ca = 0.0, cb = 0.0;
    for (int32_t k = 0; k < corners; ++k) ca += c[k][0] / corners, cb += c[k][1] / corners;
    face_point(xe, m, ca, cb, mid);
    double size = 0.0;
    for (int32_t i = 0; i < corners; ++i)
        for (int32_t j = i + 1; j < corners; ++j)
            size = std::max(size, std::hypot(x[i][0] - x[j][0], x[i][1] - x[j][1], x[i][2] - x[j][2]));
    double distance = std::numeric_limits<double>::max();
    for (int32_t i = 1; i <= nps; ++i)
        distance = std::min(distance, std::hypot(mid[0] - xs(3 * i - 2), mid[1] - xs(3 * i - 1), mid[2] - xs(3 * i)));
    if (size > distance && depth < kFaceDepth) {
        if (triangle) {
            const double m01[2] = {(c[0][0] + c[1][0]) / 2, (c[0][1] + c[1][1]) / 2};
            const double m12[2] = {(c[1][0] + c[2][0]) / 2, (c[1][1] + c[2][1]) / 2};
            const double m20[2] = {(c[2][0] + c[0][0]) / 2, (c[2][1] + c[0][1]) / 2};
            const double parts[4][4][2] = {{{c[0][0], c[0][1]}, {m01[0], m01[1]}, {m20[0], m20[1]}, {0, 0}},
                                           {{m01[0], m01[1]}, {c[1][0], c[1][1]}, {m12[0], m12[1]}, {0, 0}},
                                           {{m20[0], m20[1]}, {m12[0], m12[1]}, {c[2][0], c[2][1]}, {0, 0}},
                                           {{m12[0], m12[1]}, {m20[0], m20[1]}, {m01[0], m01[1]}, {0, 0}}};
            for (const auto &part : parts) face_cell(xe, m, xs, nps, part, depth + 1, rule);
        } else {
            const double a0 = c[0][0], a1 = c[2][0], b0 = c[0][1], b1 = c[2][1];
            const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
            const double quads[4][4] = {{a0, am, b0, bm}, {am, a1, b0, bm}, {am, a1, bm, b1}, {a0, am, bm, b1}};
            for (const auto &q : quads) {
                const double part[4][2] = {{q[0], q[2]}, {q[1], q[2]}, {q[1], q[3]}, {q[0], q[3]}};
                face_cell(xe, m, xs, nps, part, depth + 1, rule);
            }
        }
        return;
    }
    const int32_t n = points_for(size, distance);
    const LineRule &g = legendre(n);
    if (triangle) {
        // (u, v) in [0, 1]^2 onto c0 + u (c1 - c0) + u v (c2 - c1).
        const double e1[2] = {c[1][0] - c[0][0], c[1][1] - c[0][1]}, e2[2] = {c[2][0] - c[1][0], c[2][1] - c[1][1]};
        const double det = std::abs(e1[0] * e2[1] - e1[1] * e2[0]);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                const double u = (1.0 + g.x[i]) / 2, v = (1.0 + g.x[j]) / 2;
                rule.push_back({c[0][0] + u * e1[0] + u * v * e2[0], c[0][1] + u * e1[1] + u * v * e2[1],
                                g.w[i] * g.w[j] / 4.0 * u * det});
            }
        return;
    }
    const double ha = (c[2][0] - c[0][0]) / 2, hb = (c[2][1] - c[0][1]) / 2;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            rule.push_back({c[0][0] + ha * (1.0 + g.x[i]), c[0][1] + hb * (1.0 + g.x[j]), g.w[i] * g.w[j] * ha * hb});
}

std::vector<FacePoint> face_rule(FView<double> xe, int32_t m, FView<double> xs, int32_t nps) {
    std::vector<FacePoint> rule;
    if (m == 3) {
        const double c[4][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}};
        face_cell(xe, m, xs, nps, c, 0, rule);
    } else {
        const double c[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
        face_cell(xe, m, xs, nps, c, 0, rule);
    }
    return rule;
}

// The integration points of the element for a regular integral: its own
// rule, or on a face held by no singular node the rule fitted to the
// kernel's singular points.  visit(frame, weight, shape values) for each.
template <class Visit>
void over_points(FView<double> xs, FView<double> xe, FView<double> w, FView<double> n, FView<double> dn,
                 int32_t ndim, bool fitted, Visit visit) {
    const int32_t m = rgdt.nnel, npg = pint.npg, nd = ndim;
    if (!(fitted && nd == 3 && rgny.nps > 0 && (m == 3 || m == 4))) {
        for (int32_t i = 1; i <= npg; ++i) {
            PointFrame p;
            const FView<double> values = n.at((i - 1) * m + 1);
            frame_at(xe, values, dn.at((i - 1) * m * (nd - 1) + 1), m, nd, p);
            visit(p, w(i) * p.detj, values);
        }
        return;
    }
    double nv[4], dv[8], l[16], e[32];
    for (const FacePoint &f : face_rule(xe, m, xs, rgny.nps)) {
        inte32(f.xi, f.eta, FView<double>(nv, 4), FView<double>(dv, 8), FView<double>(l, 16), FView<double>(e, 32));
        PointFrame p;
        frame_at(xe, FView<double>(nv, 4), FView<double>(dv, 8), m, 3, p);
        visit(p, f.w * p.detj, FView<double>(nv, 4));
    }
}

// The closed form on a "T3" face at its singular vertex s: the integrals of
// the singular part times each shape function, in polar coordinates about
// the vertex P.  Along the ray of unit direction u(theta) in the face plane
// the shape functions are linear, N_k = delta_ks + rho (N_k(Y) - delta_ks) /
// R, Y the point where the ray meets the opposite edge AB at the distance
// R(theta), so the radial integrals are exact:
//   displacement (c / rho):  R (delta_ks + N_k(Y)) / 2,
//   traction (c / rho^2):    N_k(Y) - delta_ks, and on column s the finite
//                            part ln R,
// c(theta) the coefficient of the singular function (IS 3).  The angle runs
// from PA to PB (0 to alpha); the integrand has its poles where the ray is
// parallel to AB, beyond the ends by the face's angles at A and B, and the
// composite rule keeps each piece three of its half-lengths from them.
void vertex_closed_form(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
                        FView<double> vprop, FView<int32_t> is, double *vn, int32_t s, int32_t rs) {
    const int32_t ndly = rgny.ndly, ical = rgny.ical;
    const int64_t ndle = rgdt.ndle;
    static const int32_t ea[3] = {3, 1, 1}, eb[3] = {2, 3, 2};
    const int32_t na = ea[s - 1], nb = eb[s - 1];
    const auto node = [&](int32_t k, int32_t c) { return xe((k - 1) * 3 + c); };
    const FView<double> p = xs.at((rs - 1) * 3 + 1);
    double pa[3], pb[3], ab[3];
    for (int32_t c = 1; c <= 3; ++c) {
        pa[c - 1] = node(na, c) - p(c);
        pb[c - 1] = node(nb, c) - p(c);
        ab[c - 1] = node(nb, c) - node(na, c);
    }
    const auto dot = [](const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double la = std::sqrt(dot(pa, pa)), l = std::sqrt(dot(ab, ab));
    // The face plane's axes: e1 along PA, e2 towards B.
    double e1[3], e2[3];
    for (int32_t c = 0; c < 3; ++c) e1[c] = pa[c] / la;
    const double bx = dot(pb, e1);
    for (int32_t c = 0; c < 3; ++c) e2[c] = pb[c] - bx * e1[c];
    const double by = std::sqrt(dot(e2, e2));
    for (double &v : e2) v /= by;
    const double alpha = std::atan2(by, bx);
    // The face's angles at A and B.
    const auto angle = [&](const double *u, const double *v) {
        return std::acos(std::clamp(dot(u, v) / std::sqrt(dot(u, u) * dot(v, v)), -1.0, 1.0));
    };
    double ap[3], ba[3], bp[3];
    for (int32_t c = 0; c < 3; ++c) ap[c] = -pa[c], ba[c] = -ab[c], bp[c] = -pb[c];
    const double gamma_a = angle(ab, ap), gamma_b = angle(ba, bp);
    const double lo = -gamma_a, hi = alpha + gamma_b;
    // The pieces of [0, alpha].
    std::vector<std::pair<double, double>> pieces, todo{{0.0, alpha}};
    while (!todo.empty()) {
        const auto [t0, t1] = todo.back();
        todo.pop_back();
        const double h = (t1 - t0) / 2, c = (t0 + t1) / 2;
        if ((std::min(c - lo, hi - c) < 3.0 * h || h > 3.141592653589793 / 16) && h > 1e-9 * alpha) {
            todo.push_back({c, t1});
            todo.push_back({t0, c});
        } else {
            pieces.push_back({t0, t1});
        }
    }
    const bool traction = ical == 1 || ical == 11, displacement = ical == 2 || ical == 21;
    if (!traction && !displacement) return;
    FArray<double> out(6);
    const LineRule &g = legendre(kMaxRule);
    // The exact share of ln l: the coefficient is linear in the ray's
    // direction (dr/dn = 0 on the plane face), whose integral over the corner
    // is tan(alpha / 2) (a + b) for the unit edges a and b, of length
    // 2 sin(alpha / 2) along the bisector; the shares of the faces around a
    // node cancel, so the first matrix does not depend on the unit of
    // length.  The rest, ln(R / l), by the rule.
    if (traction) {
        double corner[3];
        for (int32_t c = 0; c < 3; ++c) corner[c] = p(c + 1) + std::cos(alpha / 2) * e1[c] + std::sin(alpha / 2) * e2[c];
        const double f = 2.0 * std::sin(alpha / 2) * std::log(l);
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            kernel_call(kprop, vprop, xs, xs2, corner, vn, out, is);
            for (int32_t j = 1; j <= std::min(ndly, 4); ++j) wk((rgny.kdly - 1) * ndle + (s - 1) * ndly + j) += f * out(j);
        }
    }
    for (const auto &[t0, t1] : pieces) {
        const double h = (t1 - t0) / 2, c = (t0 + t1) / 2;
        for (int32_t q = 0; q < kMaxRule; ++q) {
            const double theta = c + h * g.x[q], wq = h * g.w[q];
            const double ct = std::cos(theta), st = std::sin(theta);
            double u[3], y[3];
            for (int32_t k = 0; k < 3; ++k) u[k] = ct * e1[k] + st * e2[k];
            // The ray meets AB at R: R (ct, st) = (la, 0) + t (bx - la, by).
            const double r = la * by / (ct * by - st * (bx - la));
            for (int32_t k = 0; k < 3; ++k) y[k] = p(k + 1) + r * u[k];
            const double t = r * st / by;
            double nk[3] = {0.0, 0.0, 0.0};
            nk[na - 1] = 1.0 - t;
            nk[nb - 1] = t;
            for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
                kernel_call(kprop, vprop, xs, xs2, y, vn, out, is);
                for (int32_t k = 1; k <= 3; ++k) {
                    const double ds = k == s ? 1.0 : 0.0;
                    double f = traction ? nk[k - 1] - ds : r * (ds + nk[k - 1]) / 2.0;
                    if (traction && k == s) f += std::log(r / l);
                    for (int32_t j = 1; j <= std::min(ndly, 4); ++j)
                        wk((rgny.kdly - 1) * ndle + (k - 1) * ndly + j) += wq * f * out(j);
                }
            }
        }
    }
}

} // namespace

void rignum(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> a, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn, FView<int32_t> is,
            int32_t ndim, bool fitted) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly;
    const int64_t ndle = static_cast<int64_t>(m) * ndly;
    for (int64_t k = 1; k <= ndle * ndly; ++k) a(k) = 0.0;
    FArray<double> out(6);
    over_points(xs, xe, w, n, dn, ndim, fitted, [&](PointFrame &p, double weight, FView<double> values) {
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        weight *= field_radius(kprop, ndim, p.x);
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is);
            for (int32_t k = 1; k <= m; ++k)
                for (int32_t j = 1; j <= std::min(ndly, 6); ++j)
                    a((kd - 1) * ndle + (k - 1) * ndly + j) += weight * values(k) * out(j);
        }
    });
}

void rigan(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
           FView<double> vprop, FView<double>, FView<double>, FView<double> e, FView<int32_t> rank, int32_t ndim,
           int32_t s) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, nd = ndim, ical = rgny.ical;
    const int64_t ndle = rgdt.ndle;
    for (int64_t k = 1; k <= ndle * ndly; ++k) wk(k) = 0.0;
    if (s < 1 || s > m || rank(s) <= 0) return;
    const int32_t rs = rank(s);
    FArray<int32_t> is = is_list();
    mark_points(is, -1);
    is(rs) = 3;
    double t[6], vn[9] = {};
    triedr(xe, FView<double>(t, 6), FView<double>(vn, 3), e.at((s - 1) * m * (nd - 1) + 1), m, nd);
    FArray<double> out(6);
    const std::string sh = shape();
    const auto node = [&](int32_t k, int32_t c) { return xe((k - 1) * nd + c); };
    if (sh == "2S" || sh == "3S") {
        // The element linearised at node s runs along the tangent dx/dxi at
        // the node over the reference interval: from the node to the point
        // of the far end (node 2, or node 1 when s = 2) for an end node, to
        // both ends for the middle node.  Its length and its far point are
        // those of the straight element for a "2S" and for the middle node.
        double ts[2] = {0.0, 0.0};
        const FView<double> ds = e.at((s - 1) * m * (nd - 1) + 1);
        for (int32_t k = 1; k <= m; ++k)
            for (int32_t c = 1; c <= 2; ++c) ts[c - 1] += ds(k) * node(k, c);
        const double lc = 2.0 * std::sqrt(ts[0] * ts[0] + ts[1] * ts[1]);
        const double span = s == 1 ? 2.0 : (s == 2 ? -2.0 : 1.0);
        double x[3] = {node(s, 1) + span * ts[0], node(s, 2) + span * ts[1], 0.0};
        const double radius = node_radius(kprop, nd, xe, s);
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            kernel_call(kprop, vprop, xs, xs2, x, vn, out, is.view());
            double f = 0.0;
            if (ical == 2 || ical == 21) {
                // The integral of ln rho from the node to the ends.
                f = s == 3 ? lc * (std::log(lc / 2.0) - 1.0) : lc * (std::log(lc) - 1.0);
            } else if (ical == 1 || ical == 11) {
                // The finite part of the integral of 1 / rho; the two sides
                // of the middle node cancel.
                f = s == 3 ? 0.0 : std::log(lc);
            }
            f *= radius;
            for (int32_t j = 1; j <= std::min(ndly, 4); ++j) wk((kd - 1) * ndle + (s - 1) * ndly + j) += f * out(j);
        }
        return;
    }
    if (sh == "T3") vertex_closed_form(xs, xs2, xe, wk, kprop, vprop, is.view(), vn, s, rs);
    // Any other shape: no closed form.
}

void rigco2(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> l, FView<double> e, FView<int32_t> rank,
            int32_t ndim, int32_t s) {
    rigan(xs, xs2, xe, wk, kprop, vprop, w, l, e, rank, ndim, s);
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, npg = pint.npg, nd = ndim;
    const int64_t ndle = rgdt.ndle;
    if (s < 1 || s > m || rank(s) <= 0) return;
    FArray<int32_t> is = is_list();
    mark_points(is, -1);
    is(rank(s)) = 2;
    FArray<double> out(6);
    // The closed form of a "T3" covers every column: the Gauss rule's
    // integral of the singular part comes off every column, weighted by the
    // linearised shape functions; on the lines only node s's column has one.
    const bool every_column = shape() == "T3";
    // The element linearised at node s: its derivatives are those at the node.
    const FView<double> ds = e.at((s - 1) * m * (nd - 1) + 1);
    const double radius = node_radius(kprop, nd, xe, s);
    for (int32_t i = 1; i <= npg; ++i) {
        PointFrame p;
        const FView<double> lin = l.at((i - 1) * m * m + (s - 1) * m + 1);
        frame_at(xe, lin, ds, m, nd, p);
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is.view());
            const double weight = w(i) * p.detj * radius;
            for (int32_t k = 1; k <= m; ++k) {
                if (!every_column && k != s) continue;
                const double f = every_column ? weight * lin(k) : weight;
                for (int32_t j = 1; j <= std::min(ndly, 4); ++j) wk((kd - 1) * ndle + (k - 1) * ndly + j) -= f * out(j);
            }
        }
    }
}

void aretes(FView<double> xe, FView<double> xs2, int32_t s, FView<double> vn, int32_t ndim) {
    const int32_t nd = ndim;
    const std::string sh = shape();
    const auto unit_to = [&](int32_t from, int32_t to, int32_t place) {
        double len2 = 0.0;
        for (int32_t c = 1; c <= nd; ++c) {
            const double d = xe((to - 1) * nd + c) - xe((from - 1) * nd + c);
            vn(place + c) = d;
            len2 += d * d;
        }
        const double len = std::sqrt(len2);
        for (int32_t c = 1; c <= nd; ++c) vn(place + c) /= len;
    };
    if (sh == "2S" || sh == "3S") {
        // The element's edge at node s: its tangent at the node, turned into
        // the element (towards node 2 from the middle node); the chord for a
        // "2S".
        if (sh == "2S") unit_to(s, s == 2 ? 1 : 2, 0);
        else {
            static const double nd3[3][3] = {{-1.5, -0.5, 2.0}, {0.5, 1.5, -2.0}, {-0.5, 0.5, 0.0}};
            const double sign = s == 2 ? -1.0 : 1.0;
            double len2 = 0.0;
            for (int32_t c = 1; c <= nd; ++c) {
                double t = 0.0;
                for (int32_t k = 1; k <= 3; ++k) t += nd3[s - 1][k - 1] * xe((k - 1) * nd + c);
                vn(c) = sign * t;
                len2 += t * t;
            }
            const double len = std::sqrt(len2);
            for (int32_t c = 1; c <= nd; ++c) vn(c) /= len;
        }
        for (int32_t c = 1; c <= nd; ++c) vn(nd + c) = s == 3 ? -vn(c) : -xs2(c);
        return;
    }
    if (sh == "T3") {
        static const int32_t ef[3] = {3, 1, 1}, eg[3] = {2, 3, 2};
        unit_to(s, ef[s - 1], 0);
        unit_to(s, eg[s - 1], 3);
        for (int32_t c = 1; c <= 3; ++c) vn(6 + c) = -xs2(c);
        return;
    }
    stop_with_text("NON PREVU (ARETES)");
}

void riglib(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
            FView<double> vprop, FView<double>, FView<double>, FView<double>, FView<int32_t> rank, int32_t ndim,
            int32_t s) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, nd = ndim;
    const int64_t ndle = rgdt.ndle;
    for (int64_t k = 1; k <= ndle * ndly; ++k) wk(k) = 0.0;
    if (s < 1 || s > m || rank(s) == 0) return;
    FArray<int32_t> is = is_list();
    const int32_t rs = rank(s);
    is(std::abs(rs)) = 1;
    // The corner is closed by the normal of the singular point at node s.
    double vn[9] = {};
    aretes(xe, xs2.at((std::abs(rs) - 1) * nd + 1), s, FView<double>(vn, 9), nd);
    double x[3] = {0.0, 0.0, 0.0};
    FArray<double> out(6);
    for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
        const int32_t kd = rgny.kdly;
        kernel_call(kprop, vprop, xs, xs2, x, vn, out, is.view());
        for (int32_t j = 1; j <= std::min(ndly, 4); ++j) wk((kd - 1) * ndle + (s - 1) * ndly + j) = out(j);
    }
}

void rig31(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> a, FView<int32_t> kprop,
           FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn, FView<double> l,
           FView<double> e, FView<int32_t> rank, int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly;
    const int64_t ndle = rgdt.ndle, size = ndle * ndly;
    // The work matrix holds one boundary matrix of the element.
    FArray<double> wk(std::max<int64_t>(size, 1));
    FArray<int32_t> is = is_list();
    mark_points(is, 1);
    const std::vector<int32_t> held = singular_nodes(rank, m, true);
    rignum(xs, xs2, xe, a, kprop, vprop, w, n, dn, is.view(), ndim, held.empty());
    if (held.empty()) return;
    // Every singular node of the element gets its correction and its free
    // term: a kernel with several singular points may have more than one
    // on one element.
    for (const int32_t s : singular_nodes(rank, m, false)) {
        rigco2(xs, xs2, xe, wk.view(), kprop, vprop, w, l, e, rank, ndim, s);
        for (int64_t k = 1; k <= size; ++k) a(k) += wk(k);
    }
    const int32_t ical = rgny.ical;
    if (ical == 2 || ical == 21) return;
    rgny.ical = ical == 11 ? 31 : 3;
    for (const int32_t s : held) {
        riglib(xs, xs2, xe, wk.view(), kprop, vprop, w, l, e, rank, ndim, s);
        for (int64_t k = 1; k <= size; ++k) a(k) += wk(k);
    }
    rgny.ical = ical;
}

void dep31(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> u, FView<double> v,
           FView<int32_t> kprop, FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn,
           int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly;
    for (int32_t k = 1; k <= ndly; ++k) v(k) = 0.0;
    FArray<int32_t> is = is_list();
    mark_points(is, 1);
    FArray<double> out(6), uc(std::max(ndly, 1));
    over_points(xs, xe, w, n, dn, ndim, true, [&](PointFrame &p, double weight, FView<double> values) {
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        for (int32_t c = 1; c <= ndly; ++c) {
            double s = 0.0;
            for (int32_t k = 1; k <= m; ++k) s += values(k) * u((k - 1) * ndly + c);
            uc(c) = s;
        }
        weight *= field_radius(kprop, ndim, p.x);
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is.view());
            double sum = 0.0;
            for (int32_t c = 1; c <= std::min(ndly, 3); ++c) sum += uc(c) * out(c);
            v(rgny.kdly) += weight * sum;
        }
    });
}

} // namespace voran
