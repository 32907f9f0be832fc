// Layer stresses of the multilayer shells at the element's centre or
// nodes, layer after layer, under the stress option IMP (layout in
// families/shells/multilayer.hpp).
//
// Faces: zeta = +1 (upper) and -1 (lower) across the layer, the fibre at
// z = zeta t/2 + e from the reference surface.  Forces of a layer by the
// two-point rule zeta = +-g across it: N = t/2 sum S(zeta) and
// M = t/2 sum (zeta t/2 + e) S(zeta), moments about the reference surface,
// so that the layers' forces and moments add up to the element's.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"

#include "fe/element_helpers.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <array>
#include <type_traits>

namespace voran {

namespace {

constexpr double kGauss = 0.5773502691896;

// What the option IMP asks for.
struct StressOption {
    int32_t imp;
    bool forces() const { return imp == 12 || imp == 22; }
    bool principal() const { return imp == 13 || imp == 23; }
    bool both() const { return imp == 14 || imp == 24; }
    bool global() const { return imp > 25; }
    bool at_nodes() const { return imp >= 20; }
    int32_t record() const { return global() ? 24 : both() ? 16 : 8; }
};

// The facet of 3 or 4 nodes at one point: its stresses through the point
// routine of the shape, in the facet frame.
template <int NC> struct FacetPoint {
    using Geometry = std::conditional_t<NC == 3, flat::Triangle, flat::Quad>;
    static constexpr double kNodes[2][4][2] = {{{1, 0}, {0, 1}, {0, 0}, {0, 0}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    static constexpr bool kShearInStresses = true;
    const Geometry geo;
    FView<double> u;
    LayerTables layer;
    double xi = 0, eta = 0, t = 0;

    FacetPoint(FView<double> x, FView<double> u_) : geo(geometry(x)), u(u_) {}
    static Geometry geometry(FView<double> x) {
        if constexpr (NC == 3)
            return flat::triangle(x);
        else
            return flat::quad(x);
    }
    const std::array<double, 9> &frame() const {
        if constexpr (NC == 3)
            return geo.t;
        else
            return geo.f.t;
    }
    void at(int32_t p, bool centre) {
        const int s = NC == 3 ? 0 : 1;
        xi = centre ? (NC == 3 ? 1.0 / 3.0 : 0.0) : kNodes[s][p - 1][0];
        eta = centre ? (NC == 3 ? 1.0 / 3.0 : 0.0) : kNodes[s][p - 1][1];
        if constexpr (NC == 3) {
            t = xi * layer.vpe1[0] + eta * layer.vpe1[1] + (1.0 - xi - eta) * layer.vpe1[2];
        } else {
            t = 0.0;
            for (int k = 0; k < 4; ++k)
                t += 0.25 * (1.0 + kNodes[1][k][0] * xi) * (1.0 + kNodes[1][k][1] * eta) * layer.vpe1[size_t(k)];
        }
    }
    void stresses(double zeta, double s[5]) {
        if constexpr (NC == 3)
            copmc3(geo, u, xi, eta, zeta, t, layer, s);
        else
            copmc4(geo, u, xi, eta, zeta, t, layer, s);
    }
    void to_global(const double s[3], FView<double> out) const {
        double in[3] = {s[0], s[1], s[2]};
        sgl534(FView<double>(const_cast<double *>(frame().data()), 9), FView<double>(in, 3), out);
    }
};

// A curved shell of 6 or 8 nodes at one point of its reference surface,
// with the tangent frame there.
struct CurvedPoint {
    FView<int32_t> kn;
    FView<double> x, u;
    int32_t nne;
    curved::Nodes nodes;
    curved::PlanePoint shape;
    std::array<double, 3> e1{}, e2{}, e3{};
    LayerTables layer;
    double t = 0;
    static constexpr bool kShearInStresses = false;

    CurvedPoint(FView<int32_t> kn_, FView<double> x_, FView<double> u_, int32_t nne_)
        : kn(kn_), x(x_), u(u_), nne(nne_), nodes(kn_, x_, nne_), shape(0.0, 0.0, kn_, nne_) {}
    static FView<double> view(std::array<double, 3> &a) { return FView<double>(a.data(), 3); }

    void at_parent(double xi, double eta) {
        shape = curved::PlanePoint(xi, eta, kn, nne);
        reploc(view(e1), view(e2), view(e3), x, FView<double>(), shape.vdn(), nne);
        t = 0.0;
        for (int32_t k = 0; k < nne; ++k) t += shape.n[size_t(k)] * layer.vpe1[size_t(k)];
    }
    void at(int32_t p, bool centre) {
        if (centre)
            at_parent(nne == 6 ? 1.0 / 3.0 : 0.0, nne == 6 ? 1.0 / 3.0 : 0.0);
        else
            at_parent(nodes.xi[size_t(p - 1)], nodes.eta[size_t(p - 1)]);
    }
    void stresses(double zeta, double s[5]) {
        copmc68(nodes.normals(), zeta, layer, x, shape.vn(), shape.vdn(), view(e1), view(e2), view(e3), u, s, nne);
    }
    void to_global(const double s[3], FView<double> out) {
        double in[3] = {s[0], s[1], s[2]};
        sgl568(view(e1), view(e2), view(e3), FView<double>(in, 3), out);
    }
};

// Adds the forces of the layer at the current point, (t/2) S and
// (t/2)(zeta t/2 + e) S over zeta = +-g: the first `normal` of N (3 or all
// 5) into n, the three of M into m.
template <class Point> void add_forces(Point &pt, double e, int normal, double *n, double *m) {
    const double half = pt.t / 2.0;
    for (double zeta : {kGauss, -kGauss}) {
        double s[5];
        pt.stresses(zeta, s);
        for (int r = 0; r < normal; ++r) n[r] += half * s[r];
        for (int r = 0; r < 3; ++r) m[r] += half * (zeta * half + e) * s[r];
    }
}

// The driver of every shape: the layers one after the other.
template <class Point>
void layer_stresses(const char *routine, FView<int32_t> kprop, FView<double> vprop, FView<double> vprel,
                    FView<double> sig, int32_t nne, Point &pt) {
    const StressOption o{kprop(3)};
    for (int32_t i = 1; i <= cont.nsig; ++i) sig(i) = 0.0;
    const int32_t ncou = kprop(5);
    if (ncou < 1) return;
    const int32_t nval = cont.nsig / ncou, points = o.at_nodes() ? nne : 1;
    const int32_t need = o.record() * points;
    if (need > nval) ertblo(routine, "SIG", need * ncou, cont.nsig);
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        layer_of(kprop, vprop, vprel, icou, nne, pt.layer);
        const double e = pt.layer.vpe1[size_t(nne)];
        const FView<double> block = sig.at(int64_t(icou - 1) * nval + 1);
        for (int32_t p = 1; p <= points; ++p) {
            pt.at(p, points == 1);
            const FView<double> r = block.at(int64_t(p - 1) * o.record() + 1);
            if (o.forces()) {
                add_forces(pt, e, 5, &r(1), &r(6));
                continue;
            }
            double upper[5], lower[5];
            pt.stresses(1.0, upper);
            pt.stresses(-1.0, lower);
            if (o.global()) {
                pt.to_global(upper, r.at(1));
                pt.to_global(lower, r.at(7));
                double n[3] = {}, m[3] = {};
                add_forces(pt, e, 3, n, m);
                pt.to_global(n, r.at(13));
                pt.to_global(m, r.at(19));
                continue;
            }
            if (o.principal()) {
                diago2(FView<double>(upper, 3));
                diago2(FView<double>(lower, 3));
            }
            for (int k = 0; k < (Point::kShearInStresses ? 5 : 3); ++k) r(k + 1) = upper[k];
            for (int k = 0; k < 3; ++k) r(k + 6) = lower[k];
            if (o.both()) add_forces(pt, e, 5, &r(9), &r(14));
        }
        if constexpr (!Point::kShearInStresses) {
            if (nne != 8 || o.global()) continue;
            // The transverse shears of an eight-node layer: their mean over
            // the points of its reduced rule at its mid-surface, with the
            // thickness at the centre, at every point.
            double tau[2] = {0.0, 0.0};
            for (double xi : {-kGauss, kGauss})
                for (double eta : {-kGauss, kGauss}) {
                    pt.at_parent(xi, eta);
                    double s[5];
                    pt.stresses(0.0, s);
                    tau[0] += s[3] / 4.0;
                    tau[1] += s[4] / 4.0;
                }
            const auto &h = pt.layer.vpe1;
            const double tc = 0.5 * (h[4] + h[5] + h[6] + h[7]) - 0.25 * (h[0] + h[1] + h[2] + h[3]);
            for (int32_t p = 1; p <= points; ++p) {
                const FView<double> r = block.at(int64_t(p - 1) * o.record() + 1);
                const double factor = o.forces() ? tc : 1.0;
                r(4) = factor * tau[0];
                r(5) = factor * tau[1];
                if (o.both()) {
                    r(12) = tc * tau[0];
                    r(13) = tc * tau[1];
                }
            }
        }
    }
}

// The plane-stress matrix of a layer whose stresses a facet recovers: laws
// 1 and 2 only.
void facet_law(const char *routine, LayerTables &layer, double d[3][3]) {
    const int32_t imat = layer.law();
    if (imat != 1 && imat != 2) ervali(routine, "IMOD", imat);
    layer_elasticity(imat, layer.vm(), d);
}

} // namespace

void copmc3(const flat::Triangle &g, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]) {
    double d[3][3];
    facet_law("COPMC3", layer, d);
    const flat::LocalValues<3> lv(u, g.t);
    flat::PointState st = flat::triangle_state(g, lv, xi, eta);
    st.h = t;
    st.z0 = layer.vpe1[3];
    flat::stresses_at(st, d, zeta, s);
}

void copmc4(const flat::Quad &q, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]) {
    double d[3][3];
    facet_law("COPMC4", layer, d);
    const flat::LocalValues<4> lv(u, q.f.t);
    double vn4[4];
    flat::PointState st = flat::quad_state(q, lv, xi, eta, vn4);
    st.h = t;
    st.z0 = layer.vpe1[4];
    flat::stresses_at(st, d, zeta, s);
}

void copmc68(FView<double> normals, double zeta, LayerTables &layer, FView<double> x, FView<double> vn,
             FView<double> vdn, FView<double> e1, FView<double> e2, FView<double> e3, FView<double> u, double s[5],
             int32_t nne) {
    std::array<double, 9> jinv{}, unused{};
    double detj = 0.0;
    const FView<double> frame(unused.data(), 3);
    jacmc(x, vn, vdn, layer.ve(), zeta, normals, FView<double>(jinv.data(), 9), detj, frame, frame, frame, 0, nne);
    std::array<double, 45> r59{};
    condfmc(layer.vm(), layer.k(), FView<double>(jinv.data(), 9), e1, e2, e3, FView<double>(),
            FView<double>(r59.data(), 45), 0);
    std::array<double, 9 * 48> g{};
    calvlmc(vn, vdn, zeta, layer.ve(), normals, nne, FView<double>(g.data(), int64_t(g.size())));
    double grad[9] = {};
    for (int32_t c = 0; c < 6 * nne; ++c)
        for (int r = 0; r < 9; ++r) grad[r] += g[size_t(9 * c + r)] * u(c + 1);
    for (int r = 0; r < 5; ++r) {
        double v = 0.0;
        for (int k = 0; k < 9; ++k) v += r59[size_t(5 * k + r)] * grad[k];
        s[r] = v;
    }
}

void conmc3(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig) {
    FacetPoint<3> pt(x, u);
    layer_stresses("CONMC3", kprop, vprop, vprel, sig, 3, pt);
}

void conmc4(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig) {
    FacetPoint<4> pt(x, u);
    layer_stresses("CONMC4", kprop, vprop, vprel, sig, 4, pt);
}

void conmc68(FView<int32_t> kn, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u,
             FView<int32_t> kprop, FView<double> sig, int32_t nne) {
    CurvedPoint pt(kn, x, u, nne);
    layer_stresses("CONMC68", kprop, vprop, vprel, sig, nne, pt);
}

} // namespace voran
