// Non-linear layers of the multilayer shells: the strain of a layer at an
// integration point, the forces of a layer's stresses, the constitutive
// update of a layer and the element residual of the non-linear modules.
//
// Every layer is integrated at its points (LayerPoints): a curved layer at
// its two Gauss points across it, a facet's layer at its mid-surface in the
// linear modules and at its two Gauss points across it in the non-linear
// modules, each point with a state of its own.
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
// em + z kappa (membrane, curvature of the Discrete Kirchhoff fields, z
// the point's fibre: the layer's eccentricity e, or e + zeta t / 2 across
// it); a curved layer is a degenerated solid of its own taken at the
// point's zeta.  The operators are those of the layer stiffness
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
#include "fe/elasticity.hpp"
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
constexpr int32_t kSigSize = 2880;

// --- Facets ---------------------------------------------------------------

// The layer's strain (xx, yy, xy engineering) at a point of a facet from
// its local values: membrane rows bm and curvature rows bb (both scaled by
// `scale`), at the fibre z.
template <int NC>
void facet_strain(const double *bm, const double *bb, double scale, double z, const flat::LocalValues<NC> &lv,
                  double e[3]) {
    for (int r = 0; r < 3; ++r) {
        double m = 0.0, k = 0.0;
        for (int n = 0; n < NC; ++n) {
            m += bm[r * 2 * NC + 2 * n] * lv.ul[n][0] + bm[r * 2 * NC + 2 * n + 1] * lv.ul[n][1];
            for (int i = 0; i < 3; ++i) k += bb[r * 3 * NC + 3 * n + i] * lv.ub[3 * n + i];
        }
        e[r] = (m + z * k) / scale;
    }
}

// fl (6 NC local values) -= c (Bm + z Bb)^T s.
template <int NC>
void facet_force(const double *bm, const double *bb, double z, const double s[3], double c, double *fl) {
    for (int n = 0; n < NC; ++n) {
        for (int r = 0; r < 3; ++r) {
            const double v = c * s[r];
            fl[6 * n] -= bm[r * 2 * NC + 2 * n] * v;
            fl[6 * n + 1] -= bm[r * 2 * NC + 2 * n + 1] * v;
            for (int i = 0; i < 3; ++i) fl[6 * n + 2 + i] -= z * bb[r * 3 * NC + 3 * n + i] * v;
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

// What a point of a curved layer at zeta across it needs: the nine natural
// derivatives of the displacement (vd, 9 x ndof by columns), the local
// strain operator Q (5 x 9 by columns: engineering strains 11, 22, 12, 23,
// 31 in the point's frame) and det J.
struct CurvedPoint {
    std::array<double, 9 * 48> vd{};
    std::array<double, 45> q{};
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    double detj = 0.0;
    CurvedPoint(FView<double> x, FView<double> pn, FView<double> pdn, double zeta, LayerTables &layer,
                FView<double> normals, int32_t nne) {
        auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
        jacmc(x, pn, pdn, layer.ve(), zeta, normals, FView<double>(jinv.data(), 9), detj, v3(e1), v3(e2), v3(e3), 1,
              nne);
        const double unit[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
        curved::natural_matrices(unit, FView<double>(jinv.data(), 9), v3(e1), v3(e2), v3(e3), FView<double>(),
                                 FView<double>(q.data(), 45), false);
        calvlmc(pn, pdn, zeta, layer.ve(), normals, nne, FView<double>(vd.data(), int64_t(vd.size())));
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

double FacetData::thickness(int32_t p, int32_t nne, const std::array<double, 20> &vpe1) const {
    double t = 0.0;
    for (int32_t m = 1; m <= nne; ++m) t += n(nne * (p - 1) + m) * vpe1[size_t(m - 1)];
    return t;
}

double FacetData::fibre(int32_t p, int32_t nne, const std::array<double, 20> &vpe1) const {
    const double e = vpe1[size_t(nne)];
    return across() ? e + zeta(p) * thickness(p, nne, vpe1) / 2.0 : e;
}

LayerPoints::LayerPoints(FView<int32_t> kn, FView<int32_t> kprop, int32_t nne_, std::string_view type) : nne(nne_) {
    auto v = [](std::array<double, 12> &a) { return FView<double>(a.data(), 12); };
    cpintmc(kn, kprop, v(w), v(xi), v(eta), v(zeta), npi, nolint.icod, type);
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    pairs = nne == 6 || nne == 8;
    if ((nne == 3 || nne == 4) && nonlinear == 1) {
        pairs = true;
        // Each in-plane point twice, at the two Gauss points across the
        // layer, half its weight each.
        const double g = 1.0 / std::sqrt(3.0);
        for (int32_t p = npi; p >= 1; --p)
            for (int32_t s = 1; s >= 0; --s) {
                const size_t to = size_t(2 * (p - 1) + s), from = size_t(p - 1);
                xi[to] = xi[from];
                eta[to] = eta[from];
                w[to] = w[from] / 2.0;
                zeta[to] = s == 0 ? -g : g;
            }
        npi *= 2;
    }
    shell_block(kn, FView<double>(block.data(), int64_t(block.size())), nne, npi, w.data(), xi.data(), eta.data(),
                zeta.data());
}

FacetData LayerPoints::facets() {
    FacetData d = facet_data_of(FView<double>(block.data(), int64_t(block.size())), npi, nne);
    int32_t nonlinear = 0;
    cmnoli(nonlinear);
    if (nonlinear == 1) d.zeta = FView<double>(zeta.data(), npi);
    return d;
}

void caldefmc4(FView<double> u, double z, const flat::Quad &q, double xi, double eta, const double *dn4,
               const double *dn8, Tensor &eps) {
    const flat::LocalValues<4> lv(u, q.f.t);
    const flat::QuadPoint jp = flat::quad_point(q.f, xi, eta);
    double bm[3][8], bb[3][12], e[5] = {};
    flat::quad_membrane_rows(q.f, jp, dn4, bm);
    flat::bf54(dn8, q, jp, bb);
    flat::flush_tiny(&bb[0][0], 36);
    facet_strain<4>(&bm[0][0], &bb[0][0], jp.detj, z, lv, e);
    strain_tensor(e, eps, false);
}

void caldefmc3(FView<double> u, double z, const flat::Triangle &g, const double *dn6, Tensor &eps) {
    const flat::LocalValues<3> lv(u, g.t);
    double bm[3][6], bb[3][9], e[5] = {};
    flat::cst_rows(g, bm);
    flat::bf53(dn6, g, bb);
    facet_strain<3>(&bm[0][0], &bb[0][0], 2.0 * g.area, z, lv, e);
    strain_tensor(e, eps, false);
}

void caldefmc68(FView<double> u, FView<double> x, FView<double> pn, FView<double> pdn, double zeta,
                LayerTables &layer, FView<double> normals, int32_t nne, Tensor &eps) {
    const CurvedPoint cp(x, pn, pdn, zeta, layer, normals, nne);
    double e[5];
    cp.strains(u, 6 * nne, e);
    strain_tensor(e, eps, true);
}

// --- Layer forces ---------------------------------------------------------

void sigisomc4(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f) {
    const flat::Quad q = flat::quad(x);
    double fl[24] = {};
    for (int32_t p = 1; p <= d.npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[3] = {sig(o + 1), sig(o + 2), sig(o + 3)};
        const flat::QuadPoint jp = flat::quad_point(q.f, d.xi(p), d.eta(p));
        double bm[3][8], bb[3][12];
        flat::quad_membrane_rows(q.f, jp, &d.dn4(8 * (p - 1) + 1), bm);
        flat::bf54(&d.dn8(16 * (p - 1) + 1), q, jp, bb);
        flat::flush_tiny(&bb[0][0], 36);
        facet_force<4>(&bm[0][0], &bb[0][0], d.fibre(p, 4, layer.vpe1), s, d.w(p) * d.thickness(p, 4, layer.vpe1), fl);
    }
    facet_to_global_vector(fl, 4, q.f.t, f);
}

void sigisomc3(LayerTables &layer, FView<double> x, const FacetData &d, FView<double> sig, int32_t icou,
               FView<double> f) {
    const flat::Triangle g = flat::triangle(x);
    double fl[18] = {}, bm[3][6];
    flat::cst_rows(g, bm);
    for (int32_t p = 1; p <= d.npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[3] = {sig(o + 1), sig(o + 2), sig(o + 3)};
        double bb[3][9];
        flat::bf53(&d.dn6(12 * (p - 1) + 1), g, bb);
        facet_force<3>(&bm[0][0], &bb[0][0], d.fibre(p, 3, layer.vpe1), s, d.w(p) * d.thickness(p, 3, layer.vpe1), fl);
    }
    facet_to_global_vector(fl, 3, g.t, f);
}

void sigisomc68(LayerTables &layer, FView<int32_t> kn, FView<double> x, FView<double> w, FView<double> vn,
                FView<double> vdn, FView<double> zeta, FView<double> sig, int32_t icou, int32_t nne, int32_t npi,
                FView<double> f) {
    const int32_t ndof = 6 * nne;
    for (int32_t i = 1; i <= ndof; ++i) f(i) = 0.0;
    curved::Nodes nodes(kn, x, nne);
    for (int32_t p = 1; p <= npi; ++p) {
        const int32_t o = 6 * ((icou - 1) * gescoq.npg_layer + p - 1);
        const double s[5] = {sig(o + 1), sig(o + 2), sig(o + 3), sig(o + 4), sig(o + 5)};
        const CurvedPoint cp(x, vn.at(int64_t(p - 1) * nne + 1), vdn.at(int64_t(p - 1) * 2 * nne + 1), zeta(p), layer,
                             nodes.normals(), nne);
        cp.subtract_force(s, w(p) * cp.detj, f, ndof);
    }
}

// --- Constitutive update --------------------------------------------------

void ctmcmc4(LayerUpdate &u, FView<double> x, LayerPoints &pts) {
    const int32_t code = layer_code(u);
    const flat::Quad q = flat::quad(x);
    const FacetData d = pts.facets();
    for (int32_t p = 1; p <= d.npi; ++p) {
        const double z = d.fibre(p, 4, u.layer.vpe1);
        Tensor deps, epst;
        caldefmc4(u.u, z, q, d.xi(p), d.eta(p), &d.dn4(8 * (p - 1) + 1), &d.dn8(16 * (p - 1) + 1), deps);
        caldefmc4(u.u2, z, q, d.xi(p), d.eta(p), &d.dn4(8 * (p - 1) + 1), &d.dn8(16 * (p - 1) + 1), epst);
        update_point(u, p, deps, epst, false, code);
    }
}

void ctmcmc368(LayerUpdate &u, FView<int32_t> kn, FView<double> x, LayerPoints &pts, int32_t nne) {
    const int32_t code = layer_code(u);
    if (nne == 3) {
        const flat::Triangle g = flat::triangle(x);
        const FacetData d = pts.facets();
        for (int32_t p = 1; p <= d.npi; ++p) {
            const double z = d.fibre(p, 3, u.layer.vpe1);
            Tensor deps, epst;
            caldefmc3(u.u, z, g, &d.dn6(12 * (p - 1) + 1), deps);
            caldefmc3(u.u2, z, g, &d.dn6(12 * (p - 1) + 1), epst);
            update_point(u, p, deps, epst, false, code);
        }
        return;
    }
    curved::Nodes nodes(kn, x, nne);
    for (int32_t p = 1; p <= pts.npi; ++p) {
        const FView<double> pn = pts.fn().at(int64_t(p - 1) * nne + 1), pdn = pts.fdn().at(int64_t(p - 1) * 2 * nne + 1);
        Tensor deps, epst;
        caldefmc68(u.u, x, pn, pdn, pts.fzeta()(p), u.layer, nodes.normals(), nne, deps);
        caldefmc68(u.u2, x, pn, pdn, pts.fzeta()(p), u.layer, nodes.normals(), nne, epst);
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
    LayerPoints pts(c.nodes, c.kprop, nne, c.type);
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
                ctmcmc4(up, c.vcore, pts);
            else
                ctmcmc368(up, c.nodes, c.vcore, pts, nne);
            if (icod == 54) continue;
            if (up.flag == 0 && plas.imet == 1) continue;
            if (plas.imet == 2 || matini.tangent == 1) {
                for (int32_t k = 1; k <= 6 * g3; ++k) sig[size_t(first + k - 1)] = c.vpts(first + k);
            } else {
                for (int32_t k = 1; k <= 6 * g3; ++k) sig[size_t(first + k - 1)] -= c.vpts(first + k);
            }
        }
        layer_force(c, layer, vsig, icou, pts, vflay);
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

void layer_force(ElementCall &c, LayerTables &layer, FView<double> sig, int32_t icou, LayerPoints &pts,
                 FView<double> f) {
    const int32_t nne = c.inel;
    for (int32_t i = 1; i <= 48; ++i) f(i) = 0.0;
    if (nne == 3 || nne == 4) {
        const FacetData d = pts.facets();
        if (nne == 3)
            sigisomc3(layer, c.vcore, d, sig, icou, f);
        else
            sigisomc4(layer, c.vcore, d, sig, icou, f);
        return;
    }
    if (nne != 6 && nne != 8) return;
    sigisomc68(layer, c.nodes, c.vcore, pts.fw(), pts.fn(), pts.fdn(), pts.fzeta(), sig, icou, nne, pts.npi, f);
}

// --- Stresses at the points (option 71) -----------------------------------

void contgmc(ElementCall &c) {
    const int32_t nne = c.inel, ncou = c.kprop(5), g3 = gescoq.npg_layer;
    LayerTables layer;
    LayerPoints pts(c.nodes, c.kprop, nne, c.type);
    for (int32_t icou = 1; icou <= ncou; ++icou) {
        procnlmc(c.kprop, c.vprel, c.vpree, layer.k(), layer.vm(), layer.ve(), icou, nne);
        const int32_t first = 6 * g3 * (icou - 1);
        for (int32_t k = 1; k <= 6 * g3; ++k) c.vpts(first + k) = 0.0;
        const int32_t imat = layer.law();
        if (nne == 3 || nne == 4) {
            // Laws 1, 2 and the elastic part of 10 to 100.
            double d[3][3];
            if (imat == 106 || !layer_elasticity(imat, layer.vm(), d)) continue;
            const FacetData fd = pts.facets();
            for (int32_t p = 1; p <= fd.npi; ++p) {
                Tensor eps;
                const double z = fd.fibre(p, nne, layer.vpe1);
                if (nne == 4)
                    caldefmc4(c.vdle, z, flat::quad(c.vcore), fd.xi(p), fd.eta(p), &fd.dn4(8 * (p - 1) + 1),
                              &fd.dn8(16 * (p - 1) + 1), eps);
                else
                    caldefmc3(c.vdle, z, flat::triangle(c.vcore), &fd.dn6(12 * (p - 1) + 1), eps);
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
            CurvedPoint cp(c.vcore, pts.fn().at(int64_t(p - 1) * nne + 1), pts.fdn().at(int64_t(p - 1) * 2 * nne + 1),
                           pts.fzeta()(p), layer, nodes.normals(), nne);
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
