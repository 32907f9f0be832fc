// The Rice integral of a crack tip in domain form, over the ring of
// quadratic triangles (the crack's first outer lip group) that surrounds
// the second crown of quadrilaterals of its rosette:
//   J = sum_E sum_p w_E [ (sig11 eps11 + sig12 du2/dx1) dq/dx1
//                         + (sig12 eps11 + sig22 du2/dx1) dq/dx2 - W dq/dx1 ],
// W = (sig11 eps11 + sig22 eps22 + sig12 gam12) / 2, six points per
// triangle of weight w_E = area / 6, the values smoothed at the nodes and
// interpolated as on the contours, in the crack frame.  The weight
// q = 1 - |P - I|^2 / |O - I|^2 is 1 on the inner boundary of the ring and 0
// on its outer one, I and O being where the ray from the tip through P
// crosses them (the crack gap closed at the middle of the lip nodes).  The
// work of tractions on the crack faces, weighed by q, is taken off.
#include "modules/fracture/fracture.hpp"

#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran {

namespace {

struct Point {
    double x = 0.0, y = 0.0;
};

Point node_point(FView<double> vcorg, int32_t n) { return {vcorg(2 * int64_t{n} - 1), vcorg(2 * int64_t{n})}; }

// A segment list of the ring: node pairs, the two lip nodes that stand for
// the closing point.
struct Boundary {
    std::vector<std::array<int32_t, 2>> segments;
    int32_t lip1 = 0, lip2 = 0;
    Point closing;
};

// Where the ray from t through p first crosses a segment of b, within the
// segment's box up to `box` (a product of two lengths).
Point crossing(FView<double> vcorg, const Boundary &b, Point t, Point p, double box, int32_t i, const char *which) {
    for (const auto &sg : b.segments) {
        auto end = [&](int32_t n) { return n == b.lip1 || n == b.lip2 ? b.closing : node_point(vcorg, n); };
        const Point a = end(sg[0]), c = end(sg[1]);
        // t + u (p - t) = a + v (c - a)
        const double rx = p.x - t.x, ry = p.y - t.y, sx = c.x - a.x, sy = c.y - a.y;
        const double det = sx * ry - rx * sy;
        if (det == 0.0) stop_with_text(" DET NUL RICE");
        const double u = (sx * (a.y - t.y) - sy * (a.x - t.x)) / det;
        const Point x{t.x + u * rx, t.y + u * ry};
        if ((x.x - t.x) * rx + (x.y - t.y) * ry <= 0.0) continue;
        if ((x.x - a.x) * (x.x - c.x) <= box && (x.y - a.y) * (x.y - c.y) <= box) return x;
    }
    // Without the crossing the weight has no gradient at this point.
    stop_with_text("FISSURE " + std::to_string(i) + " : RAYON SANS SEGMENT " + which + " S.P. RICTTA");
}

} // namespace

void rictta(const RiceArgs &a, FView<int32_t> pairs, double &j, int32_t i, int32_t npair) {
    (void)npair;
    j = 0.0;
    const int32_t nelt = elem.nelt, t = fonfis.nofon(i);
    const Point tip = node_point(a.vcorg, t);
    // The ring is the transition zone about the rosette: its two outer lip
    // groups, one per material when the crack lies on an interface (one
    // alone would leave the ring open on the other side of the crack).
    const int32_t ring_group = nstat.word(55 + i), other_group = nstat.word(66 + i);

    // The rosette's crack-tip elements and their crowns.
    constexpr int64_t kRoom = 8;
    FArray<int32_t> lista(kRoom), listb(kRoom), crowna(18 * kRoom), crownb(18 * kRoom), lip1(6), lip2(6);
    int32_t na = 0, nb = 0;
    double c = 0.0, s = 0.0;
    calcar(a.vcorg, pairs, a.ktype, a.knte, a.kpnte, npair, i, c, s, lista.view(), listb.view(), crowna.view(),
           crownb.view(), na, nb, lip1.view(), lip2.view(), 1);
    auto record = [&](int32_t r, int32_t row, int32_t col) {
        return r <= na ? crowna(18 * int64_t{r - 1} + row + 2 * (col - 1))
                       : crownb(18 * int64_t{r - na - 1} + row + 2 * (col - 1));
    };
    bool complete = na + nb == 8;
    for (int32_t r = 1; r <= na + nb && complete; ++r) complete = record(r, 2, 1) != 0;
    // The inner boundary is read from eight second crowns.
    if (!complete)
        stop_with_text("FISSURE " + std::to_string(i) +
                       " : ROSETTE SANS HUIT ELEMENTS DE POINTE ET LEURS COURONNES S.P. RICTTA");

    std::vector<int32_t> inner_nodes;
    Boundary inner, outer;
    for (int32_t r = 1; r <= 8; ++r) {
        for (int32_t col : {7, 8, 9}) inner_nodes.push_back(record(r, 2, col));
        inner.segments.push_back({record(r, 2, 7), record(r, 2, 8)});
    }
    inner.lip1 = inner_nodes[0];
    inner.lip2 = inner_nodes[22];
    {
        const Point p = node_point(a.vcorg, inner.lip1), q = node_point(a.vcorg, inner.lip2);
        inner.closing = {0.5 * (p.x + q.x), 0.5 * (p.y + q.y)};
    }

    // The ring: elements of the group touching a corner of a second crown.
    FArray<int32_t> marks(nelt);
    std::vector<int32_t> ring;
    for (int32_t r = 1; r <= 8; ++r) {
        const int32_t corners[4] = {record(r, 2, 2), record(r, 2, 3), record(r, 2, 7), record(r, 2, 8)};
        for (int32_t e = 1; e <= nelt; ++e) {
            if ((a.kpgre(e) != ring_group && a.kpgre(e) != other_group) || marks(e) != 0) continue;
            bool touches = false;
            for (int32_t k = 0; k < 3 && !touches; ++k) {
                const int32_t n = a.knte(a.kpnte(e) + k);
                for (int32_t q : corners) touches = touches || n == q;
            }
            if (!touches) continue;
            marks(e) = -1;
            ring.push_back(e);
        }
    }
    if (ring.empty()) return;

    // Outer segments: the far side of the triangles with one inner corner.
    auto is_inner = [&](int32_t n) {
        for (int32_t q : inner_nodes)
            if (q == n) return true;
        return false;
    };
    for (int32_t e : ring) {
        int32_t count = 0;
        std::array<int32_t, 2> other{};
        int32_t m = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t n = a.knte(a.kpnte(e) + k);
            if (is_inner(n))
                ++count;
            else if (m < 2)
                other[static_cast<std::size_t>(m++)] = n;
        }
        if (count == 1) outer.segments.push_back(other);
    }

    // The ring's boundary closes the outer list across the crack gap.  Its
    // own link table keeps the node-to-element table of the model whole.
    {
        FArray<int32_t> kni(a.kpnte(nelt + 1)), kpni(int64_t{codl.nnt} + 2);
        int32_t nring = 0;
        calbor(a.knte, a.kpnte, a.ktype, marks.view(), kni.view(), kpni.view(), pairs, -1, nring);
        int32_t after_c1 = 0, at_d8 = 0;
        for (int32_t k = 1; k <= nring; ++k) {
            if (pairs(2 * int64_t{k} - 1) == inner.lip1) after_c1 = k;
            if (pairs(2 * int64_t{k} - 1) == inner.lip2) at_d8 = k;
        }
        if (after_c1 == 0 || at_d8 == 0)
            stop_with_text("FISSURE " + std::to_string(i) + " : COURONNE OUVERTE SUR LES LEVRES S.P. RICTTA");
        outer.lip2 = pairs(2 * int64_t{after_c1});
        const int32_t before = at_d8 == 1 ? nring : at_d8 - 1;
        outer.lip1 = pairs(2 * int64_t{before} - 1);
        const Point p = node_point(a.vcorg, outer.lip1), q = node_point(a.vcorg, outer.lip2);
        outer.closing = {0.5 * (p.x + q.x), 0.5 * (p.y + q.y)};
    }

    // The box tolerance, 1e-6 for a tip of size 1, follows the model's
    // length unit.
    const double box = 1e-6 * fonfis.hfon(i) * fonfis.hfon(i);
    const int32_t nc = cont.ncomp;
    FArray<double> strain(int64_t{nc} * 9), deriv(9);
    for (int32_t e : ring) {
        if (a.ktype(e).substr(0, 4) != "MBT6") stop_with_text(" PB DANS CALCAR NIVEAU S.P. RICE ");
        std::array<double, 12> xy{};
        FView<int32_t> kn(&a.knte(a.kpnte(e)), 6);
        for (int32_t k = 1; k <= 6; ++k) {
            const Point p = node_point(a.vcorg, kn(k));
            xy[2 * static_cast<std::size_t>(k - 1)] = p.x;
            xy[2 * static_cast<std::size_t>(k - 1) + 1] = p.y;
        }
        ricmoy(a, e, c, s, strain.view(), a.smoothed, deriv.view());
        const Point v1{xy[0], xy[1]}, v2{xy[2], xy[3]}, v3{xy[4], xy[5]};
        auto mid = [](Point p, Point q) { return Point{0.5 * (p.x + q.x), 0.5 * (p.y + q.y)}; };
        const Point m12 = mid(v1, v2), m23 = mid(v2, v3), m13 = mid(v1, v3);
        const Point z{(v1.x + v2.x + v3.x) / 3.0, (v1.y + v2.y + v3.y) / 3.0};
        const Point sub[6][3] = {{v1, m12, z}, {m12, v2, z}, {v2, m23, z}, {m23, v3, z}, {v3, m13, z}, {v1, m13, z}};
        const double w =
            std::fabs((v3.y - v1.y) * v2.x + (v1.x - v3.x) * v2.y + (v1.y * v3.x - v1.x * v3.y)) / 2.0 / 6.0;
        double sum = 0.0;
        for (const auto &tri : sub) {
            const Point p{(tri[0].x + tri[1].x + tri[2].x) / 3.0, (tri[0].y + tri[1].y + tri[2].y) / 3.0};
            const Point in = crossing(a.vcorg, inner, tip, p, box, i, "INTERIEUR");
            const Point out = crossing(a.vcorg, outer, tip, p, box, i, "EXTERIEUR");
            const double d2 = (out.x - in.x) * (out.x - in.x) + (out.y - in.y) * (out.y - in.y);
            const double qx = -2.0 * (p.x - in.x) / d2, qy = -2.0 * (p.y - in.y) / d2;
            const double q1 = c * qx + s * qy, q2 = c * qy - s * qx;
            double xi = 0.0, eta = 0.0;
            int32_t fail = 0, iterations = 0;
            xorloc(FView<double>(xy.data(), 12), kn, e, p.x, p.y, xi, eta, 6, fail, iterations);
            std::array<double, 6> vn{};
            std::array<double, 12> vdn{};
            inter1(xi, eta, kn, FView<double>(vn.data(), 6), FView<double>(vdn.data(), 12), a.ktype(e));
            std::array<double, 4> eps{}, sig{};
            double du2 = 0.0;
            dfcon(FView<double>(vn.data(), 6), deriv.view(), strain.view(), a.smoothed, 6, nc,
                  FView<double>(eps.data(), 4), FView<double>(sig.data(), 4), du2);
            chgrep(c, s, FView<double>(eps.data(), 4), 1);
            chgrep(c, s, FView<double>(sig.data(), 4), 2);
            const double energy = 0.5 * (sig[0] * eps[0] + sig[1] * eps[1] + sig[2] * eps[2]);
            sum += w * ((sig[0] * eps[0] + sig[2] * du2) * q1 + (sig[2] * eps[0] + sig[1] * du2) * q2 - energy * q1);
        }
        j += sum;
    }
    // The tractions on the faces: their work along the crack weighed by q,
    // 1 to the inner boundary and falling as on the rays to 0 at the outer
    // one, taken on the lips from the distances of the closing points.
    const double inner_radius = std::hypot(inner.closing.x - tip.x, inner.closing.y - tip.y);
    const double outer_radius = std::hypot(outer.closing.x - tip.x, outer.closing.y - tip.y);
    const auto displacement = [&](int32_t n, double &ux, double &uy) {
        depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, n, ux, uy);
    };
    j -= face_traction_work(a.vcorg, displacement, c, s, tip.x, tip.y, {inner_radius, outer_radius},
                            [&](double rho) {
                                if (rho <= inner_radius) return 1.0;
                                if (rho >= outer_radius) return 0.0;
                                const double f = (rho - inner_radius) / (outer_radius - inner_radius);
                                return 1.0 - f * f;
                            });
}

} // namespace voran
