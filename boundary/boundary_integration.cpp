// Integration of a kernel over one boundary element: lines "2S", "3S" of
// family 31 and faces "T3" of family 32.
//
// rig31 gives one boundary matrix for the kernel option ICAL of record rgny:
// the regular Gauss integral over the element (rignum); for an element that
// holds a singular point of the kernel, the singular part integrated once in
// closed form on the element linearised at that node (rigan) and once with
// the element's own rule (subtracted, rigco2); and after the traction kernel
// the element's share of the free term at the node (riglib, aretes).
// dep31 integrates the kernel against nodal values, for points off the
// element.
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
#include <string>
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

// The singular node: the first node whose rank is positive (or, with
// any_rank, not 0); 0 when there is none.
int32_t singular_node(FView<int32_t> rank, int32_t m, bool any_rank) {
    for (int32_t k = 1; k <= m; ++k)
        if (any_rank ? rank(k) != 0 : rank(k) > 0) return k;
    return 0;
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

} // namespace

void rignum(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> a, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn, FView<int32_t> is,
            int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, npg = pint.npg, nd = ndim;
    const int64_t ndle = static_cast<int64_t>(m) * ndly;
    for (int64_t k = 1; k <= ndle * ndly; ++k) a(k) = 0.0;
    FArray<double> out(6);
    for (int32_t i = 1; i <= npg; ++i) {
        PointFrame p;
        frame_at(xe, n.at((i - 1) * m + 1), dn.at((i - 1) * m * (nd - 1) + 1), m, nd, p);
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        const double weight = w(i) * p.detj * field_radius(kprop, nd, p.x);
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is);
            for (int32_t k = 1; k <= m; ++k)
                for (int32_t j = 1; j <= std::min(ndly, 6); ++j)
                    a((kd - 1) * ndle + (k - 1) * ndly + j) += weight * n((i - 1) * m + k) * out(j);
        }
    }
}

void rigan(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
           FView<double> vprop, FView<double>, FView<double>, FView<double> e, FView<int32_t> rank, int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, nd = ndim, ical = rgny.ical;
    const int64_t ndle = rgdt.ndle;
    for (int64_t k = 1; k <= ndle * ndly; ++k) wk(k) = 0.0;
    const int32_t s = singular_node(rank, m, false);
    if (s == 0) return;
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
    if (sh == "T3") {
        // Polar integration about the singular vertex: the radial integral
        // in closed form, the angle along the opposite edge AB.
        static const int32_t ea[3] = {3, 1, 1}, eb[3] = {2, 3, 2};
        const int32_t na = ea[s - 1], nb = eb[s - 1];
        double xg[2], wg[2];
        gausst(2, FView<double>(xg, 2), FView<double>(wg, 2));
        // The singular point that coincides with node s.
        const FView<double> p = xs.at((rs - 1) * nd + 1);
        double ab[3], l2 = 0.0;
        for (int32_t c = 1; c <= 3; ++c) {
            ab[c - 1] = node(na, c) - node(nb, c);
            l2 += ab[c - 1] * ab[c - 1];
        }
        const double l = std::sqrt(l2);
        // The finite part of the traction integral, the integral over the
        // angle of c(theta) ln R(theta), is taken as ln(R / l) by the rule
        // along the edge plus ln l times the exact integral of c over the
        // corner: c is linear in the unit vector r (dr/dn = 0 on the plane
        // face), whose integral over the corner of angle alpha between the
        // unit edges a and b is tan(alpha / 2) (a + b), of length
        // 2 sin(alpha / 2).  The exact shares of the faces around a node
        // cancel, so the matrix does not depend on the unit of length.
        const bool traction = ical == 1 || ical == 11;
        double corner[3] = {0.0, 0.0, 0.0}, span = 0.0;
        if (traction) {
            double ua[3], ub[3], la = 0.0, lb = 0.0;
            for (int32_t c = 1; c <= 3; ++c) {
                ua[c - 1] = node(na, c) - p(c);
                ub[c - 1] = node(nb, c) - p(c);
                la += ua[c - 1] * ua[c - 1];
                lb += ub[c - 1] * ub[c - 1];
            }
            la = std::sqrt(la);
            lb = std::sqrt(lb);
            double cosa = 0.0, bis[3], lbis = 0.0;
            for (int32_t c = 0; c < 3; ++c) {
                ua[c] /= la;
                ub[c] /= lb;
                cosa += ua[c] * ub[c];
                bis[c] = ua[c] + ub[c];
                lbis += bis[c] * bis[c];
            }
            lbis = std::sqrt(lbis);
            span = 2.0 * std::sqrt(std::max(0.0, (1.0 - std::min(1.0, cosa)) / 2.0));
            for (int32_t c = 1; c <= 3; ++c) corner[c - 1] = p(c) + bis[c - 1] / lbis;
        }
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            if (traction) {
                kernel_call(kprop, vprop, xs, xs2, corner, vn, out, is.view());
                const double f = span * std::log(l);
                for (int32_t j = 1; j <= std::min(ndly, 4); ++j) wk((kd - 1) * ndle + (s - 1) * ndly + j) += f * out(j);
            }
            for (int32_t g = 0; g < 2; ++g) {
                double y[3], r2 = 0.0, dot = 0.0;
                for (int32_t c = 1; c <= 3; ++c) {
                    y[c - 1] = node(na, c) * (1.0 - xg[g]) / 2.0 + node(nb, c) * (1.0 + xg[g]) / 2.0;
                    const double d = y[c - 1] - p(c);
                    r2 += d * d;
                    dot += d * ab[c - 1];
                }
                const double r = std::sqrt(r2);
                const double sn = std::sin(std::acos(dot / (r * l)));
                kernel_call(kprop, vprop, xs, xs2, y, vn, out, is.view());
                const double f = sn * wg[g] * l / 2.0;
                double radial = 0.0;
                if (traction) radial = std::log(r / l) / r;
                else if (ical == 2 || ical == 21) radial = 1.0;
                for (int32_t j = 1; j <= std::min(ndly, 4); ++j)
                    wk((kd - 1) * ndle + (s - 1) * ndly + j) += f * out(j) * radial;
            }
        }
    }
    // Any other shape: no closed form.
}

void rigco2(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> wk, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> l, FView<double> e, FView<int32_t> rank,
            int32_t ndim) {
    rigan(xs, xs2, xe, wk, kprop, vprop, w, l, e, rank, ndim);
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, npg = pint.npg, nd = ndim;
    const int64_t ndle = rgdt.ndle;
    const int32_t s = singular_node(rank, m, false);
    if (s == 0) return;
    FArray<int32_t> is = is_list();
    mark_points(is, -1);
    is(rank(s)) = 2;
    FArray<double> out(6);
    // The element linearised at node s: its derivatives are those at the node.
    const FView<double> ds = e.at((s - 1) * m * (nd - 1) + 1);
    const double radius = node_radius(kprop, nd, xe, s);
    for (int32_t i = 1; i <= npg; ++i) {
        PointFrame p;
        frame_at(xe, l.at((i - 1) * m * m + (s - 1) * m + 1), ds, m, nd, p);
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            const int32_t kd = rgny.kdly;
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is.view());
            for (int32_t j = 1; j <= std::min(ndly, 4); ++j)
                wk((kd - 1) * ndle + (s - 1) * ndly + j) -= w(i) * p.detj * radius * out(j);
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
            FView<double> vprop, FView<double>, FView<double>, FView<double>, FView<int32_t> rank, int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, nd = ndim;
    const int64_t ndle = rgdt.ndle;
    for (int64_t k = 1; k <= ndle * ndly; ++k) wk(k) = 0.0;
    const int32_t s = singular_node(rank, m, true);
    if (s == 0) return;
    FArray<int32_t> is = is_list();
    const int32_t rs = rank(s);
    is(rs) = 1;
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
    rignum(xs, xs2, xe, a, kprop, vprop, w, n, dn, is.view(), ndim);
    if (singular_node(rank, m, true) == 0) return;
    rigco2(xs, xs2, xe, wk.view(), kprop, vprop, w, l, e, rank, ndim);
    for (int64_t k = 1; k <= size; ++k) a(k) += wk(k);
    const int32_t ical = rgny.ical;
    if (ical == 2 || ical == 21) return;
    rgny.ical = ical == 11 ? 31 : 3;
    riglib(xs, xs2, xe, wk.view(), kprop, vprop, w, l, e, rank, ndim);
    rgny.ical = ical;
    for (int64_t k = 1; k <= size; ++k) a(k) += wk(k);
}

void dep31(FView<double> xs, FView<double> xs2, FView<double> xe, FView<double> u, FView<double> v,
           FView<int32_t> kprop, FView<double> vprop, FView<double> w, FView<double> n, FView<double> dn,
           int32_t ndim) {
    const int32_t m = rgdt.nnel, ndly = rgny.ndly, npg = pint.npg, nd = ndim;
    for (int32_t k = 1; k <= ndly; ++k) v(k) = 0.0;
    FArray<int32_t> is = is_list();
    mark_points(is, 1);
    FArray<double> out(6), uc(std::max(ndly, 1));
    for (int32_t i = 1; i <= npg; ++i) {
        PointFrame p;
        frame_at(xe, n.at((i - 1) * m + 1), dn.at((i - 1) * m * (nd - 1) + 1), m, nd, p);
        double vn[9] = {p.vn[0], p.vn[1], p.vn[2]};
        for (int32_t c = 1; c <= ndly; ++c) {
            double s = 0.0;
            for (int32_t k = 1; k <= m; ++k) s += n((i - 1) * m + k) * u((k - 1) * ndly + c);
            uc(c) = s;
        }
        for (rgny.kdly = 1; rgny.kdly <= ndly; ++rgny.kdly) {
            kernel_call(kprop, vprop, xs, xs2, p.x, vn, out, is.view());
            double sum = 0.0;
            for (int32_t c = 1; c <= std::min(ndly, 3); ++c) sum += uc(c) * out(c);
            v(rgny.kdly) += w(i) * p.detj * field_radius(kprop, nd, p.x) * sum;
        }
    }
}

} // namespace voran
