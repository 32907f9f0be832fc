// Non-linear layers of the multilayer shells: the strain of a layer at an
// integration point, the forces of a layer's stresses, the constitutive
// update of a layer and the element residual of the non-linear modules.
//
// Every layer is integrated at its own mid-surface (one point through its
// thickness) at the element's in-plane points.
//
// Stored point values (the element's stress array and the first two parts
// of its state array): six words a point, G3 = gescoq word 3 points a layer,
// point p of layer k from o = 6 ((k - 1) G3 + p - 1):
//   3, 4 nodes  xx, yy, xy, zz (words 5 and 6 unused), in the facet frame
//   6, 8 nodes  xx, yy, xy, yz, xz, zz in the frame of the point
// State array: the stored stresses at o, the plastic strains at C1 + o
// (C1 = cont word 1), then four history values a point: value m (1..4) of
// point p of layer k at 2 C1 + 4 P (k - 1) + (m - 1) P + p, P = pint word 1
// div NCOU.
//
// Strain tensors carry half the engineering shears; the transverse shears
// of the curved layers carry the factor 5/6 as well.  The facets' strain is
// em + z0 kappa (membrane, curvature of the Discrete Kirchhoff fields, z0
// the layer's eccentricity); a curved layer is a degenerated solid of its
// own taken at zeta = 0.  The operators are those of the layer stiffness
// (the 4-node membrane shear at the centre of the element), so that the
// residual is the exact counterpart of the tangent: with the shear taken at
// each point instead, the in-plane bending modes of a quadrilateral are
// stiffer in the residual than in the matrix and the iterations diverge.  Units: those of the data (stress = E x strain).
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "records/families.hpp"

#include "fe/dense_products.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/gauss_point.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr double kShearFactor = 0.8333333333333334;
// The residual's copy of the element's layer stresses.
constexpr int32_t kSigSize = 1440;

// --- Facets ---------------------------------------------------------------

// The layer's strain (xx, yy, xy engineering) at a point of a facet from
// its local values: membrane rows bm and curvature rows bb (both scaled by
// `scale`), eccentricity z0.
template <int NC>
void facet_strain(const double *bm, const double *bb, double scale, double z0, const flat::LocalValues<NC> &lv,
                  double e[3]) {
    for (int r = 0; r < 3; ++r) {
        double m = 0.0, k = 0.0;
        for (int n = 0; n < NC; ++n) {
            m += bm[r * 2 * NC + 2 * n] * lv.ul[n][0] + bm[r * 2 * NC + 2 * n + 1] * lv.ul[n][1];
            for (int i = 0; i < 3; ++i) k += bb[r * 3 * NC + 3 * n + i] * lv.ub[3 * n + i];
        }
        e[r] = (m + z0 * k) / scale;
    }
}

// fl (6 NC local values) -= c (Bm + z0 Bb)^T s.
template <int NC>
void facet_force(const double *bm, const double *bb, double z0, const double s[3], double c, double *fl) {
    for (int n = 0; n < NC; ++n) {
        for (int r = 0; r < 3; ++r) {
            const double v = c * s[r];
            fl[6 * n] -= bm[r * 2 * NC + 2 * n] * v;
            fl[6 * n + 1] -= bm[r * 2 * NC + 2 * n + 1] * v;
            for (int i = 0; i < 3; ++i) fl[6 * n + 2 + i] -= z0 * bb[r * 3 * NC + 3 * n + i] * v;
        }
    }
}

// Local nodal triplets back to global axes: each triplet times T^T.
void facet_to_global_vector(const double *fl, int nodes, const std::array<double, 9> &t, FView<double> f) {
    for (int k = 0; k < 2 * nodes; ++k)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int i = 0; i < 3; ++i) s += t[size_t(i + 3 * j)] * fl[3 * k + i];
            f(3 * k + j + 1) = s;
        }
}

void strain_tensor(const double e[5], Tensor &eps, bool transverse) {
    eps = Tensor{};
    eps(1, 1) = e[0];
    eps(2, 2) = e[1];
    eps(1, 2) = eps(2, 1) = e[2] / 2.0;
    if (!transverse) return;
    eps(2, 3) = eps(3, 2) = kShearFactor * e[3] / 2.0;
    eps(1, 3) = eps(3, 1) = kShearFactor * e[4] / 2.0;
}

// --- Curved layers --------------------------------------------------------

// What a point of a curved layer at its mid-surface needs: the nine natural
// derivatives of the displacement (vd, 9 x ndof by columns), the local
// strain operator Q (5 x 9 by columns: engineering strains 11, 22, 12, 23,
// 31 in the point's frame) and det J.
struct CurvedPoint {
    std::array<double, 9 * 48> vd{};
    std::array<double, 45> q{};
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    double detj = 0.0;
    CurvedPoint(FView<double> x, FView<double> pn, FView<double> pdn, LayerTables &layer, FView<double> normals,
                int32_t nne) {
        auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
        jacmc(x, pn, pdn, layer.ve(), 0.0, normals, FView<double>(jinv.data(), 9), detj, v3(e1), v3(e2), v3(e3), 1,
              nne);
        const double unit[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
        curved::natural_matrices(unit, FView<double>(jinv.data(), 9), v3(e1), v3(e2), v3(e3), FView<double>(),
                                 FView<double>(q.data(), 45), false);
        calvlmc(pn, pdn, 0.0, layer.ve(), normals, nne, FView<double>(vd.data(), int64_t(vd.size())));
    }
    // e (5) = Q vd u.
    void strains(FView<double> u, int32_t ndof, double e[5]) const {
        double g[9] = {};
        for (int r = 0; r < 9; ++r)
            for (int32_t c = 0; c < ndof; ++c) g[r] += vd[size_t(r + 9 * c)] * u(c + 1);
        for (int r = 0; r < 5; ++r) {
            e[r] = 0.0;
            for (int c = 0; c < 9; ++c) e[r] += q[size_t(r + 5 * c)] * g[c];
        }
    }
    // f (ndof) -= c vd^T Q^T s.
    void subtract_force(const double s[5], double c, FView<double> f, int32_t ndof) const {
        double g[9] = {};
        for (int k = 0; k < 9; ++k)
            for (int r = 0; r < 5; ++r) g[k] += q[size_t(r + 5 * k)] * s[r];
        for (int32_t col = 0; col < ndof; ++col) {
            double v = 0.0;
            for (int k = 0; k < 9; ++k) v += vd[size_t(k + 9 * col)] * g[k];
            f(col + 1) -= c * v;
        }
    }
};

// --- Constitutive update --------------------------------------------------

// The procedure of a layer law by model number (1 to 100): 0 single
// surface, 1 two surfaces, 2 non-linear elasticity, 3 and 4 non-linear
// elasticity with one or two surfaces, 5 dilatant elasticity, 6 elasticity
// by phases, 7 loading and unloading elasticity, 8 none, 9 no procedure
// (the run stops), 10 the criterion with subdivided steps; -1 above 100.
int32_t layer_procedure(int32_t imat) {
    static constexpr int8_t kCode[100] = {
        0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, // 1-20
        0, 0, 0, 0,  0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, // 21-40
        0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 8, 8, 8, 0, 0, 0, 0, 0, 0, 9, // 41-60
        9, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 6, // 61-80
        7, 7, 5, 2,  2, 2, 2, 5, 8, 3, 3, 3, 4, 9, 3, 4, 3, 3, 3, 5, // 81-100
    };
    return imat >= 1 && imat <= 100 ? kCode[imat - 1] : -1;
}

// Where the words of point p of layer icou lie.
struct PointPlace {
    int32_t o, c1, npl, icou, p;
    int32_t history(int32_t m) const { return 2 * c1 + 4 * npl * (icou - 1) + (m - 1) * npl + p; }
};
PointPlace place_of(int32_t icou, int32_t p, int32_t ncou) {
    return {6 * ((icou - 1) * gescoq.npg_layer + p - 1), cont.nsig, ncou > 0 ? pint.npg_max / ncou : 0, icou, p};
}

// One point's update: read, integrate with the layer's procedure, store.
// shell: the six-word shell order of the curved layers, else the plane
// order.
void update_point(LayerUpdate &u, int32_t p, const Tensor &deps, const Tensor &epst, bool shell,
                  int32_t code) {
    const PointPlace w = place_of(u.icou, p, u.ncou);
    GaussPoint g;
    auto read = [&](FView<double> a, int32_t at, Tensor &t) {
        if (shell)
            rvcoq(at, a, FView<double>(t.v.data(), 9), 1);
        else
            rvcone(at, a, t, 2, 1);
    };
    auto store = [&](FView<double> a, int32_t at, Tensor &t) {
        if (shell)
            rvcoq(at, a, FView<double>(t.v.data(), 9), 2);
        else
            rvcone(at, a, t, 2, 2);
    };
    read(u.stress, w.o, g.sig);
    read(u.state, w.o, g.sig0);
    read(u.state, w.o + w.c1, g.epsp);
    g.hv1 = u.state(w.history(1));
    g.hv2 = u.state(w.history(2));
    g.hv3 = u.state(w.history(3));
    g.hv4 = u.state(w.history(4));
    g.deps = deps;
    g.epst = epst;
    if (code == 9) stop_with_text(u.routine);
    // The laws' own table numbers the subdivided-step criterion 11.
    integrate_point(code == 10 ? 11 : code, g, u.layer.vm(), u.layer.k(), 2, u.ipass, rgdt, plas, u.flag);
    store(u.stress, w.o, g.sig);
    // Under methods above 100 the states move only in the storing pass 75
    // (and the start pass): an iteration leaves them as the step found them.
    if (plas.imet > 100 && rgdt.icod != 75 && u.ipass != 4) return;
    store(u.state, w.o, g.sig0);
    store(u.state, w.o + w.c1, g.epsp);
    u.state(w.history(1)) = g.hv1;
    u.state(w.history(2)) = g.hv2;
    u.state(w.history(3)) = g.hv3;
    u.state(w.history(4)) = g.hv4;
}

int32_t layer_code(LayerUpdate &u) {
    const int32_t code = layer_procedure(u.layer.law());
    // A law without an entry in the table (above 100) has no procedure.
    if (code < 0) stop_with_text(u.routine);
    if (code != 0) u.flag = 1;
    return code;
}

} // namespace

// --- Strains --------------------------------------------------------------

CurvedPoints::CurvedPoints(FView<int32_t> kn, FView<int32_t> kprop, int32_t nne, std::string_view type) {
    auto v = [](std::array<double, 12> &a) { return FView<double>(a.data(), 12); };
    cpintmc(kn, kprop, v(w), v(xi), v(eta), v(zeta), npi, nolint.icod, type);
    for (int32_t p = 1; p <= npi; ++p)
        inter1(xi[size_t(p - 1)], eta[size_t(p - 1)], kn, fn().at(int64_t(p - 1) * nne + 1),
               fdn().at(int64_t(p - 1) * 2 * nne + 1), curved::plane_shape(nne));
}

void caldefmc4(FView<double> u, double z0, const flat::Quad &q, double xi, double eta, const double *dn4,
               const double *dn8, Tensor &eps) {
    const flat::LocalValues<4> lv(u, q.f.t);
    const flat::QuadPoint jp = flat::quad_point(q.f, xi, eta);
    double bm[3][8], bb[3][12], e[5] = {};
    flat::quad_membrane_rows(q.f, jp, dn4, bm);
    flat::bf54(dn8, q, jp, bb);
    flat::flush_tiny(&bb[0][0], 36);
    facet_strain<4>(&bm[0][0], &bb[0][0], jp.detj, z0, lv, e);
    strain_tensor(e, eps, false);
}

void caldefmc3(FView<double> u, double z0, const flat::Triangle &g, const double *dn6, Tensor &eps) {
    const flat::LocalValues<3> lv(u, g.t);
    double bm[3][6], bb[3][9], e[5] = {};
    flat::cst_rows(g, bm);
    flat::bf53(dn6, g, bb);
    facet_strain<3>(&bm[0][0], &bb[0][0], 2.0 * g.area, z0, lv, e);
    strain_tensor(e, eps, false);
}

void caldefmc68(FView<double> u, FView<double> x, FView<double> pn, FView<double> pdn, LayerTables &layer,
                FView<double> normals, int32_t nne, Tensor &eps) {
    const CurvedPoint cp(x, pn, pdn, layer, normals, nne);
    double e[5];
    cp.strains(u, 6 * nne, e);
    strain_tensor(e, eps, true);
}

// --- Layer forces ---------------------------------------------------------

void sigisomc4(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f) {
    const flat::Quad q = flat::quad(x);
    double fl[24] = {};
    const double z0 = layer.vpe1[4];
    for (int32_t p = 1; p <= d.npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[3] = {sig(o + 1), sig(o + 2), sig(o + 3)};
        const flat::QuadPoint jp = flat::quad_point(q.f, d.xi(p), d.eta(p));
        double bm[3][8], bb[3][12];
        flat::quad_membrane_rows(q.f, jp, &d.dn4(8 * (p - 1) + 1), bm);
        flat::bf54(&d.dn8(16 * (p - 1) + 1), q, jp, bb);
        flat::flush_tiny(&bb[0][0], 36);
        double h = 0.0;
        for (int32_t m = 1; m <= 4; ++m) h += d.n(4 * (p - 1) + m) * layer.vpe1[size_t(m - 1)];
        facet_force<4>(&bm[0][0], &bb[0][0], z0, s, d.w(p) * h, fl);
    }
    facet_to_global_vector(fl, 4, q.f.t, f);
}

void sigisomc3(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f) {
    const flat::Triangle g = flat::triangle(x);
    double fl[18] = {}, bm[3][6];
    flat::cst_rows(g, bm);
    const double z0 = layer.vpe1[3];
    for (int32_t p = 1; p <= d.npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[3] = {sig(o + 1), sig(o + 2), sig(o + 3)};
        double bb[3][9];
        flat::bf53(&d.dn6(12 * (p - 1) + 1), g, bb);
        double h = 0.0;
        for (int32_t m = 1; m <= 3; ++m) h += d.n(3 * (p - 1) + m) * layer.vpe1[size_t(m - 1)];
        facet_force<3>(&bm[0][0], &bb[0][0], z0, s, d.w(p) * h, fl);
    }
    facet_to_global_vector(fl, 3, g.t, f);
}

void sigisomc68(LayerTables &layer, FView<int32_t> kn, FView<double> x, FView<double> w, FView<double> vn,
                FView<double> vdn, FView<double> zeta, FView<double> sig, int32_t icou, int32_t nne, int32_t npi,
                FView<double> f) {
    const int32_t ndof = 6 * nne;
    for (int32_t i = 1; i <= ndof; ++i) f(i) = 0.0;
    curved::Nodes nodes(kn, x, nne);
    // Every point is taken at the layer's mid-surface: a set of in-plane
    // points counts twice (the two Gauss points across the layer), a full
    // set already holds each in-plane position at both of them.
    bool in_plane = true;
    for (int32_t p = 1; p <= npi; ++p)
        if (zeta(p) != 0.0) in_plane = false;
    const double factor = in_plane ? 2.0 : 1.0;
    for (int32_t p = 1; p <= npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[5] = {sig(o + 1), sig(o + 2), sig(o + 3), sig(o + 4), sig(o + 5)};
        const CurvedPoint cp(x, vn.at(int64_t(p - 1) * nne + 1), vdn.at(int64_t(p - 1) * 2 * nne + 1), layer,
                             nodes.normals(), nne);
        cp.subtract_force(s, factor * w(p) * cp.detj, f, ndof);
    }
}

// --- Constitutive update --------------------------------------------------

void ctmcmc4(LayerUpdate &u, FView<double> x, const FacetData &d) {
    const int32_t code = layer_code(u);
    const flat::Quad q = flat::quad(x);
    const double z0 = u.layer.vpe1[4];
    for (int32_t p = 1; p <= d.npi; ++p) {
        Tensor deps, epst;
        caldefmc4(u.u, z0, q, d.xi(p), d.eta(p), &d.dn4(8 * (p - 1) + 1), &d.dn8(16 * (p - 1) + 1), deps);
        caldefmc4(u.u2, z0, q, d.xi(p), d.eta(p), &d.dn4(8 * (p - 1) + 1), &d.dn8(16 * (p - 1) + 1), epst);
        update_point(u, p, deps, epst, false, code);
    }
}

void ctmcmc368(LayerUpdate &u, FView<int32_t> kn, FView<double> x, const FacetData &d, int32_t nne,
               std::string_view type) {
    const int32_t code = layer_code(u);
    if (nne == 3) {
        const flat::Triangle g = flat::triangle(x);
        const double z0 = u.layer.vpe1[3];
        for (int32_t p = 1; p <= d.npi; ++p) {
            Tensor deps, epst;
            caldefmc3(u.u, z0, g, &d.dn6(12 * (p - 1) + 1), deps);
            caldefmc3(u.u2, z0, g, &d.dn6(12 * (p - 1) + 1), epst);
            update_point(u, p, deps, epst, false, code);
        }
        return;
    }
    CurvedPoints pts(kn, u.kprop, nne, type);
    curved::Nodes nodes(kn, x, nne);
    for (int32_t p = 1; p <= pts.npi; ++p) {
        const FView<double> pn = pts.fn().at(int64_t(p - 1) * nne + 1), pdn = pts.fdn().at(int64_t(p - 1) * 2 * nne + 1);
        Tensor deps, epst;
        caldefmc68(u.u, x, pn, pdn, u.layer, nodes.normals(), nne, deps);
        caldefmc68(u.u2, x, pn, pdn, u.layer, nodes.normals(), nne, epst);
        update_point(u, p, deps, epst, true, code);
    }
}

// --- Residual -------------------------------------------------------------

void rsmcmc(ElementCall &c, FView<double> u2, int32_t icod) {
    const int32_t nne = c.inel, ndof = 6 * nne, ncou = c.kprop(5), g3 = gescoq.npg_layer;
    for (int32_t i = 1; i <= ndof; ++i) c.vfe(i) = 0.0;
    if (int64_t{ncou} * 6 * g3 > kSigSize) ertblo("RSMCMC", "SIG", ncou * 6 * g3, kSigSize);
    std::array<double, kSigSize> sig{};
    const FView<double> vsig(sig.data(), kSigSize);
    std::array<double, 48> flay{};
    const FView<double> vflay(flay.data(), 48);
    const FacetData d = facet_data(c);
    LayerTables layer;
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        layer.kpm1.fill(0);
        const int32_t first = 6 * g3 * (icou - 1);
        for (int32_t k = 1; k <= 6 * g3; ++k) sig[size_t(first + k - 1)] = c.vpts(first + k);
        procnlmc(c.kprop, c.vprel, c.vpree, layer.k(), layer.vm(), layer.ve(), icou, nne);
        if (icod != 50) {
            LayerUpdate up{c.vpts, c.vlong, c.vdle, u2, c.kprop, layer, ncou, icou, 0, 0,
                           nne == 4 ? " Sous-programme CTMCNL " : " Sous-programme CTMCMC368 "};
            if (nne == 4)
                ctmcmc4(up, c.vcore, d);
            else
                ctmcmc368(up, c.nodes, c.vcore, d, nne, c.type);
            if (icod == 54) continue;
            if (up.flag == 0 && plas.imet == 1) continue;
            if (plas.imet == 2 || matini.tangent == 1) {
                for (int32_t k = 1; k <= 6 * g3; ++k) sig[size_t(first + k - 1)] = c.vpts(first + k);
            } else {
                for (int32_t k = 1; k <= 6 * g3; ++k) sig[size_t(first + k - 1)] -= c.vpts(first + k);
            }
        }
        layer_force(c, layer, vsig, icou, vflay);
        if (c.nrep != 0) tradep(vflay, 6, 3, 1, c.nrep, c.krep, c.vrep);
        for (int32_t i = 1; i <= ndof; ++i) c.vfe(i) -= flay[size_t(i - 1)];
    }
    for (int32_t i = 1; i <= ndof; ++i)
        if (std::fabs(c.vfe(i)) < 1e-15) c.vfe(i) = 0.0;
}

FacetData facet_data(ElementCall &c) { return facet_data_of(c.vint, c.npi, c.inel); }

FacetData facet_data_of(FView<double> vint, int32_t g, int32_t nne) {
    FacetData d;
    auto at = [&](int64_t k) { return vint.at(k * g + 1); };
    d.npi = g;
    d.w = vint;
    if (nne == 3) {
        d.n = at(1);
        d.dn6 = at(10);
    } else if (nne == 4) {
        d.xi = at(1);
        d.eta = at(2);
        d.n = at(3);
        d.dn4 = at(7);
        d.dn8 = at(23);
    }
    return d;
}

void layer_force(ElementCall &c, LayerTables &layer, FView<double> sig, int32_t icou, FView<double> f) {
    const int32_t nne = c.inel;
    for (int32_t i = 1; i <= 48; ++i) f(i) = 0.0;
    if (nne == 3 || nne == 4) {
        const FacetData d = facet_data(c);
        if (nne == 3)
            sigisomc3(layer, c.vcore, d, sig, icou, f);
        else
            sigisomc4(layer, c.vcore, d, sig, icou, f);
        return;
    }
    if (nne != 6 && nne != 8) return;
    // The residual integrates at the points of the module's second table,
    // where the constitutive update left the stresses.
    CurvedPoints pts(c.nodes, c.kprop, nne, c.type);
    sigisomc68(layer, c.nodes, c.vcore, pts.fw(), pts.fn(), pts.fdn(), pts.fzeta(), sig, icou, nne, pts.npi, f);
}

// --- Stresses at the points (option 71) -----------------------------------

namespace {

// The points of record nolint's table with the element's functions there,
// in the layout of the element's integration data.
struct ModulePoints {
    std::array<double, 400> q{};
    int32_t npi = 0;
    ModulePoints(FView<int32_t> kn, FView<int32_t> kprop, int32_t nne, std::string_view type) {
        std::array<double, 12> w{}, xi{}, eta{}, zeta{};
        auto v = [](std::array<double, 12> &a) { return FView<double>(a.data(), 12); };
        cpintmc(kn, kprop, v(w), v(xi), v(eta), v(zeta), npi, nolint.icod, type);
        shell_block(kn, FView<double>(q.data(), int64_t(q.size())), nne, npi, w.data(), xi.data(), eta.data(),
                    zeta.data());
    }
    FView<double> at(int64_t k) { return FView<double>(q.data(), int64_t(q.size())).at(k * npi + 1); }
};

} // namespace

void contgmc(ElementCall &c) {
    const int32_t nne = c.inel, ncou = c.kprop(5), g3 = gescoq.npg_layer;
    LayerTables layer;
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        procnlmc(c.kprop, c.vprel, c.vpree, layer.k(), layer.vm(), layer.ve(), icou, nne);
        const int32_t first = 6 * g3 * (icou - 1);
        for (int32_t k = 1; k <= 6 * g3; ++k) c.vpts(first + k) = 0.0;
        ModulePoints pts(c.nodes, c.kprop, nne, c.type);
        const int32_t imat = layer.law();
        if (nne == 3 || nne == 4) {
            // Laws 1, 2 and the elastic part of 10 to 100.
            double d[3][3];
            if (imat == 106 || !layer_elasticity(imat, layer.vm(), d)) continue;
            const FacetData fd = facet_data_of(FView<double>(pts.q.data(), int64_t(pts.q.size())), pts.npi, nne);
            for (int32_t p = 1; p <= pts.npi; ++p) {
                Tensor eps;
                if (nne == 4)
                    caldefmc4(c.vdle, layer.vpe1[4], flat::quad(c.vcore), fd.xi(p), fd.eta(p), &fd.dn4(8 * (p - 1) + 1),
                              &fd.dn8(16 * (p - 1) + 1), eps);
                else
                    caldefmc3(c.vdle, layer.vpe1[3], flat::triangle(c.vcore), &fd.dn6(12 * (p - 1) + 1), eps);
                const double e[3] = {eps(1, 1), eps(2, 2), 2.0 * eps(1, 2)};
                for (int r = 0; r < 3; ++r) {
                    double v = 0.0;
                    for (int k = 0; k < 3; ++k) v += d[r][k] * e[k];
                    c.vpts(first + 6 * (p - 1) + r + 1) = v;
                }
            }
            continue;
        }
        if (nne != 6 && nne != 8) continue;
        curved::Nodes nodes(c.nodes, c.vcore, nne);
        const int32_t ndof = 6 * nne;
        for (int32_t p = 1; p <= pts.npi; ++p) {
            CurvedPoint cp(c.vcore, pts.at(2).at(int64_t(p - 1) * nne + 1), pts.at(nne + 2).at(int64_t(p - 1) * 2 * nne + 1),
                           layer, nodes.normals(), nne);
            std::array<double, 81> m9{};
            std::array<double, 45> r59{};
            auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
            condfmc(layer.vm(), layer.k(), FView<double>(cp.jinv.data(), 9), v3(cp.e1), v3(cp.e2), v3(cp.e3),
                    FView<double>(m9.data(), 81), FView<double>(r59.data(), 45), 0);
            double g[9] = {};
            for (int r = 0; r < 9; ++r)
                for (int32_t col = 0; col < ndof; ++col) g[r] += cp.vd[size_t(r + 9 * col)] * c.vdle(col + 1);
            for (int r = 0; r < 5; ++r) {
                double v = 0.0;
                for (int k = 0; k < 9; ++k) v += r59[size_t(r + 5 * k)] * g[k];
                c.vpts(first + 6 * (p - 1) + r + 1) = v;
            }
        }
    }
}

} // namespace voran
