// Element routine of the bars with friction (family 435, KRB2, KRB3, KRT2,
// KRT3) and of their tip elements (family 436, KPP1), with the geometry,
// interaction-matrix and stored-force routines that the beams with
// friction (family 437) share.
//
//   ICOD               computes
//   1, 11, 12          integration set-up: the line rule of 2 or 3 points
//                      (one point for a tip), always that of ICOD 1
//   2, 21, 213         stiffness in component order: the bar part
//                      k_ij c_a c_b on (u, s), the interaction int N^T D N
//                      on (u, s) with D acting on the slip alone; a tip has
//                      only K(ndn, ndn) = its interaction value
//   6, 513             the same, then K U (DOF values in component order)
//   50..54             residual forces: c_k f_i and f_i of the bar routine,
//                      then the interaction forces of rscasi
//   55..59             the DOF values turned from the nodes' frames only
//   7                  normal force of the bar from the values turned from
//                      the nodes' frames (the linear modules)
//   71                 normal force of the bar into the result values
//   72                 interaction force of every point into the state
//   553                nodal forces of the stored results (calfint435),
//                      turned into the nodes' frames
//   554                zero vector
//   any other          nothing
//
// An inactive group answers only ICOD 1, 6 and 11.  The bar part runs the
// bar routines of families 7 and 8 on local coordinates that put the bar on
// the first local axis, so that only the first local component of each
// node (the axial displacement a_i = c . u_i + s_i) carries stiffness.
#include "families/consolidation/friction_inclusions.hpp"

#include "families/beams/bars.hpp"
#include "families/consolidation/reinforced_soil.hpp"
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace voran {

namespace {

constexpr int32_t kBarKind = 3, kTipKind = 4;

void clear(FView<double> a, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) a(i) = 0.0;
}

// The line rule of the element's node count: "KLB2" or "KLB3".
void line_integration(ElementCall &c) {
    std::string line = c.type;
    line.replace(0, 3, "KLB");
    FArray<double> xi(100), eta(100);
    xi.fill(0.0);
    eta.fill(0.0);
    cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), 1, line);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, false);
    int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), c.inel, c.npi, line);
}

struct FrictionBar {
    ElementCall &c;
    int32_t ndim, ndn, n, m, kind;
    ReinforcedSoilBlocks b;
    std::array<double, 4> axis{};
    std::array<double, 9> local{};
    double length = 0.0;

    explicit FrictionBar(ElementCall &call)
        : c(call), ndim(codl.ndim), ndn(3 * codl.ndim - 2), n(call.inel), m((3 * codl.ndim - 2) * call.inel),
          kind(call.inel == 1 ? kTipKind : kBarKind) {}

    bool bar() const { return kind == kBarKind; }
    FView<double> local_view() { return FView<double>(local.data(), 9); }

    void unpack() {
        b = reinforced_soil_blocks(c.vprel, "ELM435");
        // The bar routines read the section from the first value of the
        // second real area; the reader left it in slot NCM.
        if (c.vpree.size() >= 1) c.vpree(1) = c.vprel(elem.ncm);
        if (bar()) {
            double alpha = 0.0, beta = 0.0;
            geo435(c.vcore, alpha, beta, axis, local, length, ndim);
        }
    }

    void integration() {
        if (!bar()) {
            c.npi = 1;
            return;
        }
        line_integration(c);
    }

    // The axial stiffness k_ij of the bar on the local axial components.
    FArray<double> axial_terms() {
        const int32_t ms = ndim * n;
        FArray<double> kbar(int64_t{ms} * ms);
        kbar.fill(0.0);
        int32_t npi = c.npi;
        if (ndim == 2)
            rigbb(b.law, c.vpree, local_view(), c.vint, c.vint.at(13), kbar.view(), ms, c.vpts, c.vlong, c.kprop, n,
                  npi, c.icod);
        else
            rigbt(b.law, c.vpree, local_view(), c.vint, c.vint.at(13), kbar.view(), ms, c.vpts, c.vlong, c.kprop, n,
                  npi, c.icod);
        FArray<double> k(int64_t{n} * n);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j)
                k(i + int64_t(j - 1) * n) = kbar(int64_t(i - 1) * ndim + 1 + int64_t((j - 1) * ndim) * ms);
        return k;
    }

    void stiffness() {
        clear(c.vke, int64_t{m} * m);
        if (bar()) {
            add_bar_and_interaction(c.vke);
        } else {
            // The tip's stiffness on the slip: its first interaction value.
            c.vke(int64_t{ndn} + int64_t(ndn - 1) * m) = c.vprel(5);
        }
        to_component_order(c.kloce, ndn, n);
        if (c.nrep != 0) charep(c.vke, m, ndn, 0, ndim, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, m);
    }

    // Component position of unknown a (1 to NDIM + 1, the last the slip) of
    // node i.
    int32_t position(int32_t i, int32_t a) const {
        return a <= ndim ? (a - 1) * n + i : 3 * (ndim - 1) * n + i;
    }

    void add_bar_and_interaction(FView<double> k) {
        const FArray<double> kij = axial_terms();
        const int32_t v = ndim + 1, ng = v * n;
        // Interaction over (u, s) in component order, rows past NDIM n
        // shifted over the rotations.
        FArray<double> d(int64_t{v} * v * std::max(c.npi, 1)), g(int64_t{ng} * ng);
        d.fill(0.0);
        int32_t stride = 0;
        clp435(d.view(), b.interaction, c.vlong, c.vcore, c.vint.at(c.npi + 1), stride, ndim, n, c.npi);
        const VintParts parts = vint_parts(c.vint, 2, n, c.npi, false);
        const int32_t iaxi = ndim == 2 && c.kprop(2) == 2 ? 1 : 0;
        rgc43x(g.view(), c.vcore, parts.w, parts.vn, parts.vdn, d.view(), ndim, n, ng, c.npi, stride, iaxi, kind);
        // rgc43x leaves G in node order: row (i - 1) v + a is unknown a of
        // node i, whose component position is (a - 1) n + i.
        auto place = [&](int32_t r) {
            const int32_t i = (r - 1) / v + 1, a = (r - 1) % v + 1, q = (a - 1) * n + i;
            return q <= ndim * n ? q : q + (2 * ndim - 3) * n;
        };
        for (int32_t r = 1; r <= ng; ++r)
            for (int32_t s = 1; s <= ng; ++s) k(place(r) + int64_t(place(s) - 1) * m) += g(r + int64_t(s - 1) * ng);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t a = 1; a <= v; ++a)
                    for (int32_t bb = 1; bb <= v; ++bb)
                        k(position(i, a) + int64_t(position(j, bb) - 1) * m) +=
                            kij(i + int64_t(j - 1) * n) * axis[std::size_t(a - 1)] * axis[std::size_t(bb - 1)];
    }

    double slip(int32_t i) const { return c.vdle(int64_t(i - 1) * ndn + ndn); }

    // The local displacements of the bar routines: a_i on the first local
    // axis of node i.
    FArray<double> local_displacements() const {
        FArray<double> u(int64_t{ndim} * 3);
        u.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) {
            double a = slip(i);
            for (int32_t k = 1; k <= ndim; ++k) a += axis[std::size_t(k - 1)] * c.vdle(int64_t(i - 1) * ndn + k);
            u(int64_t(i - 1) * ndim + 1) = a;
        }
        return u;
    }

    std::string bar_name() const { return std::string(ndim == 2 ? "BB" : "BT") + c.type[3] + "     "; }

    BarVector prestress() const { return friction_prestress(c.nodes, n); }

    void residual() {
        if (c.nrep != 0) tradep(c.vdle, ndn, ndim, 2, c.nrep, c.krep, c.vrep);
        if (c.icod >= 55) return;
        FArray<double> fbar(int64_t{ndim} * 3), slips(3), zero(24), geo(8), r(int64_t{ndn} * n);
        fbar.fill(0.0);
        zero.fill(0.0);
        geo.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) slips(i) = slip(i);
        if (bar()) {
            // The bar routine corrects the trial forces that code 71 left.
            rsbxx(local_view(), c.vpree, b.law, fbar.view(), prestress(), c.vpts, c.vlong, c.kprop, n, bar_name());
        }
        clear(c.vfe, m);
        rscasi(c.kprop, geo.view(), b.interaction, 1.0, c.vcore, c.vint, c.vlong, r.view(), zero.view(),
               slips.view(), ndim, kind, n, c.npi, c.icod);
        for (int32_t i = 1; i <= n; ++i) {
            const double fi = bar() ? fbar(int64_t(i - 1) * ndim + 1) : 0.0;
            const int64_t at = int64_t(i - 1) * ndn;
            for (int32_t k = 1; k <= ndim; ++k) c.vfe(at + k) = axis[std::size_t(k - 1)] * fi + r(at + k);
            c.vfe(at + ndn) = fi + r(at + ndn);
        }
    }

    void normal_force() {
        if (!bar()) return;
        FArray<double> u = local_displacements();
        // The previous normal forces into the state (the non-linear modules
        // only: the linear ones have no state vector).
        for (int32_t i = 1; i <= 3 && i <= c.vlong.size(); ++i) c.vlong(i) = c.vpts(i);
        if (ndim == 2)
            conbb(u.view(), local_view(), c.vpree, b.law, c.vpts, c.vlong, c.kprop, n, c.icod);
        else
            conbt(u.view(), local_view(), c.vpree, b.law, c.vpts, c.vlong, c.kprop, n, c.icod);
    }

    void copy_interaction_forces() {
        if (tvplas.nvar < 6 || plas.npg <= 0) return;
        for (int32_t p = 1; p <= c.npi; ++p) {
            const int64_t to = 3 + p;
            if (to <= c.vlong.size()) c.vlong(to) = friction_state(c.vlong, 4, p);
        }
    }

    void run() {
        const bool active = c.kprop(elem.ncg - 1) != 0;
        const int32_t icod = c.icod;
        if (!active && icod != 1 && icod != 6 && icod != 11) return;
        c.idle = m;
        if (icod == 1 || icod == 11 || icod == 12) {
            integration();
            return;
        }
        unpack();
        switch (icod) {
        case 2: case 21: case 213: stiffness(); return;
        case 6: case 513:
            stiffness();
            to_component_order(c.vdle, ndn, n);
            multke(c.vke, c.vdle, c.vfe, m);
            return;
        case 7:
            // The element results of the linear modules: the values come in
            // the nodes' frames.
            if (c.nrep != 0) tradep(c.vdle, ndn, ndim, 2, c.nrep, c.krep, c.vrep);
            normal_force();
            return;
        case 71: normal_force(); return;
        case 72: copy_interaction_forces(); return;
        case 553:
            // The forces go to the equations of the nodes' frames, as the
            // matrix does.
            calfint435(c.vcore, c.vfe, c.vpts, axis, ndim, n, c.type);
            if (c.nrep != 0) tradep(c.vfe, ndn, ndim, 1, c.nrep, c.krep, c.vrep);
            return;
        case 554: clear(c.vfe, m); return;
        default:
            if (icod >= 50 && icod <= 59) residual();
            return;
        }
    }
};

} // namespace

std::array<double, 3> friction_prestress(FView<int32_t> nodes, int32_t n) {
    std::array<double, 3> p{};
    if (bfgs.incr != 1 || preco.in_force != 1) return p;
    preco.applied = 1;
    const int32_t nn = static_cast<int32_t>(preco.values(1));
    for (int32_t a = 1; a <= n; ++a)
        for (int32_t k = nn; k >= 1; --k)
            if (preco.values(1 + k) == static_cast<double>(nodes(a))) {
                p[std::size_t(a - 1)] = preco.values(1 + nn + k);
                break;
            }
    return p;
}

double friction_state(FView<double> varp, int32_t v, int32_t p) {
    if (tvplas.nvar < 6 || plas.npg <= 0) return 0.0;
    const int64_t at = reinforced_soil_slot(v, p);
    return at >= 1 && at <= varp.size() ? varp(at) : 0.0;
}

void geo435(FView<double> x, double &alpha, double &beta, std::array<double, 4> &c, std::array<double, 9> &local,
            double &l, int32_t ndim) {
    c.fill(0.0);
    local.fill(0.0);
    std::array<double, 3> d{};
    double l2 = 0.0;
    for (int32_t k = 0; k < ndim; ++k) {
        d[std::size_t(k)] = x(ndim + k + 1) - x(k + 1);
        l2 += d[std::size_t(k)] * d[std::size_t(k)];
    }
    l = std::sqrt(l2);
    const double pi = std::numbers::pi;
    if (ndim == 2) {
        beta = 0.0;
        alpha = d[0] / l != 0.0 ? std::atan(d[1] / d[0]) : pi / 2.0;
        c[0] = std::cos(alpha);
        c[1] = std::sin(alpha);
    } else {
        double cx = d[0] / l, cy = d[1] / l;
        beta = std::asin(d[2] / l);
        // The axis points upwards: a descending bar is reversed.
        if (beta < 0.0) {
            cx = -cx;
            cy = -cy;
            beta = -beta;
        }
        if (cx > 0.0)
            alpha = std::atan(cy / cx);
        else if (cx < 0.0)
            alpha = std::atan(cy / cx) + pi;
        else
            alpha = beta == 0.0 || cy > 0.0 ? pi / 2.0 : -pi / 2.0;
        c[0] = std::cos(alpha) * std::cos(beta);
        c[1] = std::sin(alpha) * std::cos(beta);
        c[2] = std::sin(beta);
    }
    c[std::size_t(ndim)] = 1.0;
    double e = 0.0;
    for (int32_t k = 0; k < ndim; ++k) e += d[std::size_t(k)] * c[std::size_t(k)];
    local[std::size_t(ndim)] = e;           // node 2
    local[std::size_t(2 * ndim)] = e / 2.0; // node 3
}

void mti435(FView<double> d, double &v, int32_t ndim, int32_t state) {
    if (state >= 3 && state <= 5 && plas.imet == 2) v /= 1000.0;
    const int32_t s = ndim + 1;
    for (int32_t i = 1; i <= s * s; ++i) d(i) = 0.0;
    d(int64_t{s} * s) = v;
}

void clp435(FView<double> d, FView<double> law, FView<double> varp, FView<double> x, FView<double> shp,
            int32_t &stride, int32_t ndim, int32_t n, int32_t npi) {
    if (plas.imet == 1 || plas.imet == 13) {
        stride = 0;
        std::array<double, 2> pair{};
        double a1 = 0.0, a2 = 0.0, v = 0.0;
        calrn2(FView<double>(pair.data(), 2), law, x, shp, a1, a2, v, 0, 5, ndim, 2, n);
        mti435(d, v, ndim, 0);
        return;
    }
    int32_t state = 3;
    for (int32_t p = 1; p <= npi; ++p) state = std::min(state, stored_code(friction_state(varp, 6, p)));
    stride = (ndim + 1) * (ndim + 1);
    for (int32_t p = 1; p <= npi; ++p) {
        double v = law(2);
        mti435(d.at(1 + int64_t(p - 1) * stride), v, ndim, state);
    }
}

void calfint435(FView<double> x, FView<double> f, FView<double> vpts, const std::array<double, 4> &c, int32_t ndim,
                int32_t n, std::string_view type) {
    const int32_t ndn = 3 * ndim - 2;
    std::string name = "B" + std::string(type.substr(2, std::min<std::size_t>(6, type.size() - 2))) + " ";
    FArray<double> f0(int64_t{ndim} * 3);
    f0.fill(0.0);
    calfint0708(x, f0.view(), vpts, ndim, name);
    for (int64_t j = 1; j <= int64_t{ndn} * n; ++j) f(j) = 0.0;
    auto slip = [&](int32_t i) -> double & { return f(int64_t(i - 1) * ndn + ndn); };
    const double q1 = n >= 1 ? vpts(4) : 0.0, q2 = n >= 2 ? vpts(5) : 0.0, q3 = n >= 3 ? vpts(6) : 0.0;
    if (n == 2) {
        // 5/24 and 5/48 as stored in single precision.
        constexpr double a = 0.2083333283662796, bcoef = 0.1041666641831398;
        slip(1) = a * q2 + bcoef * q1;
        slip(2) = a * q1 + bcoef * q2;
    } else if (n == 3) {
        slip(1) = q1 / 6.0 - q2 / 24.0 + q3 / 12.0;
        slip(2) = q2 / 6.0 - q1 / 24.0 + q3 / 12.0;
        slip(3) = q1 / 12.0 + q2 / 12.0 + 2.0 * q3 / 3.0;
    }
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t k = 1; k <= ndim; ++k) {
            const double t = c[std::size_t(k - 1)] * f0(int64_t(i - 1) * ndim + k);
            f(int64_t(i - 1) * ndn + k) += t;
            slip(i) += t;
        }
}

void elm435(ElementCall &c) {
    FrictionBar bar(c);
    bar.run();
}

} // namespace voran
