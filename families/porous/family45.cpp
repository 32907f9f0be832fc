// Element routine of family 45 (OB: two-dimensional thermo-poro-mechanics,
// u_x, u_y, p, T at every node).  Nodal value sets arrive in node order
// (u_x, u_y, p, T of node 1, then node 2, ...); the matrices and the vectors
// of codes 6, 61 and 62 are in block order (all u_x, all u_y, all p, all T).
//
//   ICOD        computes
//   1, 11       integration data (11: reduced rules) and NPI
//   2           linear coupled matrix (rig45) at value set 1
//   6           matrix of code 2 at value set 2, then K U1
//   61, 62      permeability and conductivity (rk45) at set 2, then K (U2 - c U1)
//   7, 72       nodal stresses, fluid mass and heat flows (72: from stored
//               point stresses)
//   71          point stresses, fluid mass and entropy contents
//   73          initial stresses at the points
//   76          back to the state of the start of the step
//   712         strains at the nodes
//   8           registers the self-weight load case
//   9           forces of the initial stresses
//   88          gravity load of a time step
//   21          tangent of the coupled non-linear module
//   50..59      residual pass (53: negated, with the dissipation source)
//   74, 75      constitutive pass (74: initial state, 75: accepted step)
//   Result sets: stresses xx, yy, xy, zz, then w_x, w_y (or m, s), q_x, q_y.
#include "families/porous/family45.hpp"
#include "families/porous/thermo_poro.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/model.hpp"

#include <array>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

struct Elem45 {
    ElementCall &c;
    int32_t nnel, ndle, npi, inat, icod;
    Vint45 v;

    explicit Elem45(ElementCall &call)
        : c(call), nnel(call.inel), ndle(call.idle), npi(call.npi), inat(call.kprop(2)), icod(call.icod),
          v(vint45(call.vint, call.inel, call.npi)) {}

    FView<double> set(int32_t k) const { return c.vdle.at(static_cast<int64_t>(k - 1) * ndle + 1); }
    FView<double> slot(int32_t k) const { return c.vpts.at(static_cast<int64_t>(k - 1) * cont.ncomp + 1); }
    double thickness() const { return inat == 3 ? c.vpree(1) : 1.0; }
    int32_t iaxi() const { return inat == 2 ? 1 : 0; }

    void integration() {
        std::array<double, 27> xi{}, eta{};
        cpint1(c.nodes, c.npi, c.vint, lv(xi), lv(eta), icod, c.type);
        npi = c.npi;
        v = vint45(c.vint, nnel, npi);
        int45(c.nodes, v.w, v.n, v.dn, v.dd, v.nn, v.nd, lv(xi), lv(eta), nnel, npi, c.type);
    }

    bool folds() const { return pas.dt < 1e-20 || ilin(c.type) == 1; }
    void fold_matrix() {
        if (folds()) rignd(c.kloce, c.vke, ndle, nnel, c.type);
    }
    void fold_vector() {
        if (folds()) fnd(c.vfe, nnel, c.type);
    }
    void finish() {
        if (c.nrep != 0) crcopl(c.vke, ndle, 4, 2, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, ndle);
    }
    void rotate_set(int32_t k) {
        if (c.nrep != 0) tradep(set(k), 4, 2, 2, c.nrep, c.krep, c.vrep);
    }

    // Node-order set to block order, in place.
    void to_block_order(FView<double> u) const {
        std::array<double, 36> old{};
        for (int32_t k = 1; k <= ndle; ++k) old[static_cast<std::size_t>(k - 1)] = u(k);
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = 1; i <= nnel; ++i) u((j - 1) * nnel + i) = old[static_cast<std::size_t>(4 * (i - 1) + j - 1)];
    }

    // Displacements (2 a node), pressures and temperatures of value set 1.
    struct Fields {
        std::array<double, 18> u{};
        std::array<double, 9> p{}, t{};
    };
    Fields fields() {
        Fields f;
        const FView<double> s = set(1);
        for (int32_t i = 1; i <= nnel; ++i) {
            f.u[static_cast<std::size_t>(2 * i - 2)] = s(4 * i - 3);
            f.u[static_cast<std::size_t>(2 * i - 1)] = s(4 * i - 2);
            f.p[static_cast<std::size_t>(i - 1)] = s(4 * i - 1);
            f.t[static_cast<std::size_t>(i - 1)] = s(4 * i);
        }
        if (c.nrep != 0) tradep(lv(f.u), 2, 2, 2, c.nrep, c.krep, c.vrep);
        return f;
    }

    void matrix() {
        rig45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, set(icod == 6 ? 2 : 1), c.vlong,
              nnel, ndle, npi, c.type);
        fold_matrix();
        finish();
        if (icod != 6) return;
        const FView<double> u = set(1);
        to_block_order(u);
        multke(c.vke, u, c.vfe, ndle);
    }

    void flow_matrix() {
        rk45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, set(2), c.vlong, nnel, ndle, npi, 1);
        fold_matrix();
        finish();
        const double cf = icod == 61 ? 1.0 : 1.0 - pas.theta;
        std::array<double, 36> d{};
        const FView<double> u1 = set(1), u2 = set(2);
        for (int32_t k = 1; k <= ndle; ++k) d[static_cast<std::size_t>(k - 1)] = u2(k) - cf * u1(k);
        to_block_order(lv(d));
        for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) = 0.0;
        multk1(c.vke, lv(d), c.vfe, 2, nnel, ndle);
    }

    // Steps 4 to 6 of the nodal results: flows, then the result sets.
    void flows_and_store(const Fields &f, std::array<double, 36> &sig) {
        std::array<double, 100> k{};
        std::array<double, 18> w{}, q{}, g{}, wg{};
        int32_t flag = 0;
        calk45(lv(k), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, flag, nnel, npi);
        int32_t stride = 0;
        if (flag > 0) {
            extn1(c.nodes, lv(k), 4, nnel, npi, c.type);
            stride = 4;
        }
        std::array<double, 9> p = f.p, t = f.t;
        grad45(c.nodes, c.vcore, lv(w), c.kprop, lv(p), v.n, v.dn, lv(k), stride, 1, nnel, npi, c.type);
        if (poids.load_case > 0) {
            double rhof = 0.0;
            masvo1(c.kprop, c.vprel, rhof, 2);
            const double s = rhof * gravi.factor;
            for (int32_t i = 1; i <= nnel; ++i) {
                g[static_cast<std::size_t>(2 * i - 2)] = s * gravi.g[0];
                g[static_cast<std::size_t>(2 * i - 1)] = s * gravi.g[1];
            }
            flufv(lv(wg), lv(g), lv(k), 2, 2, stride, 1, nnel, nnel);
            for (int32_t i = 0; i < 2 * nnel; ++i) w[static_cast<std::size_t>(i)] += wg[static_cast<std::size_t>(i)];
        }
        k.fill(0.0);
        flag = 0;
        calt45(lv(k), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.kprop, flag, nnel, npi);
        stride = 0;
        if (flag > 0) {
            extn1(c.nodes, lv(k), 4, nnel, npi, c.type);
            stride = 4;
        }
        grad45(c.nodes, c.vcore, lv(q), c.kprop, lv(t), v.n, v.dn, lv(k), stride, 1, nnel, npi, c.type);
        for (int32_t i = 1; i <= nnel; ++i) {
            const FView<double> r = slot(i);
            for (int32_t j = 1; j <= 4; ++j) r(j) = sig[static_cast<std::size_t>(4 * (i - 1) + j - 1)];
            r(5) = w[static_cast<std::size_t>(2 * i - 2)];
            r(6) = w[static_cast<std::size_t>(2 * i - 1)];
            r(7) = q[static_cast<std::size_t>(2 * i - 2)];
            r(8) = q[static_cast<std::size_t>(2 * i - 1)];
        }
    }

    void nodal_results() {
        std::array<double, 256> dm{};
        std::array<double, 400> d2{};
        std::array<double, 100> b{};
        std::array<double, 36> sig{};
        std::array<double, 54> wn{}, wdn{};
        int32_t flag = 0;
        cald45(c.nodes, c.vpree(1), c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, 0, lv(dm), lv(d2), flag,
               nnel, npi, c.type);
        if (flag > 0) stop_with_text("CALCUL NON PREVU DANS CALD45 (ELEM45)");
        Fields f = fields();
        if (inat == 2)
            cont1a(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(dm), flag, nnel, c.type);
        else
            cont1p(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(dm), flag, nnel, c.type);
        calb45(lv(b), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, flag, nnel, npi);
        if (flag > 0) stop_with_text("CALCUL NON PREVU DANS CALB45 (ELEM45)");
        cont45(c.nodes, lv(sig), c.kprop, lv(f.p), lv(b), flag, nnel);
        b.fill(0.0);
        cala45(lv(b), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, flag, nnel, npi);
        if (flag > 0) stop_with_text("CALCUL NON PREVU DANS CALA45 (ELEM45)");
        cont45(c.nodes, lv(sig), c.kprop, lv(f.t), lv(b), flag, nnel);
        flows_and_store(f, sig);
    }

    void point_results() {
        std::array<double, 256> dm{};
        std::array<double, 400> d2{};
        std::array<double, 100> b{}, a{}, cm{}, cv{}, c3{};
        std::array<double, 108> sig{};
        std::array<double, 54> wn{}, wdn{};
        std::array<double, 27> m{}, s{};
        int32_t flag = 0, fb = 0, fa = 0, fm = 0, fv = 0, f3 = 0;
        cald45(c.nodes, c.vpree(1), c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, 0, lv(dm), lv(d2), flag,
               nnel, npi, c.type);
        Fields f = fields();
        int32_t np = npi;
        if (inat == 2)
            contga(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(dm), flag, 1, nnel, np, c.type);
        else
            contrg(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(dm), flag, 1, nnel, np, c.type);
        calb45(lv(b), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, fb, nnel, npi);
        cong45(c.nodes, lv(sig), c.kprop, lv(f.p), lv(wn), lv(wdn), lv(b), fb, nnel, np, c.type);
        cala45(lv(a), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, fa, nnel, npi);
        cong45(c.nodes, lv(sig), c.kprop, lv(f.t), lv(wn), lv(wdn), lv(a), fa, nnel, np, c.type);
        caln45(lv(cm), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, fm, nnel, npi);
        calv45(lv(cv), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, fv, nnel, npi);
        calp45(lv(c3), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, f3, nnel, npi);
        // m = b : eps + (1/M) p - 3am T;  s = a : eps + (CE0/T0) T - 3am p.
        maen45(c.nodes, c.vcore, lv(m), c.kprop, lv(f.u), lv(f.p), lv(f.t), lv(wn), lv(wdn), lv(b), lv(cm), lv(c3),
               fb, fm, f3, nnel, np, c.type);
        maen45(c.nodes, c.vcore, lv(s), c.kprop, lv(f.u), lv(f.t), lv(f.p), lv(wn), lv(wdn), lv(a), lv(cv), lv(c3),
               fa, fv, f3, nnel, np, c.type);
        c.npi = np;
        for (int32_t k = 1; k <= np; ++k) {
            const FView<double> r = slot(k);
            for (int32_t j = 1; j <= 4; ++j) r(j) = sig[static_cast<std::size_t>(4 * (k - 1) + j - 1)];
            r(5) = m[static_cast<std::size_t>(k - 1)];
            r(6) = s[static_cast<std::size_t>(k - 1)];
        }
    }

    void nodal_from_points() {
        // Point stresses, then the same points of state block 2, as the
        // extrapolation expects them.
        const int64_t room = 2 * static_cast<int64_t>(cont.nsig) + 36;
        std::vector<double> work(static_cast<std::size_t>(std::max<int64_t>(room, 4 * 25 + 1)), 0.0);
        const FView<double> wv(work.data(), static_cast<int64_t>(work.size()));
        // The points of the element's own rule (the reduced one by default in MPNL).
        const int32_t np = npi;
        // State block 2 where the module keeps one for the element; a state
        // of the results alone leaves the second set at zero.
        const bool second = c.vlong.size() >= int64_t{cont.nsig} + int64_t{np - 1} * cont.ncomp + 4;
        for (int32_t k = 1; k <= np; ++k)
            for (int32_t j = 1; j <= 4; ++j) {
                wv(4 * (k - 1) + j) = slot(k)(j);
                if (second)
                    wv(cont.nsig + 4 * (k - 1) + j) =
                        c.vlong(cont.nsig + static_cast<int64_t>(k - 1) * cont.ncomp + j);
            }
        contn1(c.nodes, wv, wv, FView<double>(), c.kprop, FView<double>(), FView<double>(), c.vcore, nnel, np, c.type,
               icod);
        std::array<double, 36> sig{};
        for (int32_t k = 1; k <= 4 * nnel; ++k) sig[static_cast<std::size_t>(k - 1)] = wv(k);
        flows_and_store(fields(), sig);
    }

    // Nodal stresses of the first NNEL result sets.
    std::array<double, 108> nodal_stresses() const {
        std::array<double, 108> sig{};
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = 1; j <= 4; ++j) sig[static_cast<std::size_t>(4 * (i - 1) + j - 1)] = slot(i)(j);
        return sig;
    }

    void initial_stresses() {
        std::array<double, 108> sig = nodal_stresses();
        std::array<double, 54> wn{}, wdn{};
        sigini(c.nodes, lv(sig), FView<double>(), lv(wn), lv(wdn), nnel, c.type);
        for (int32_t k = 1; k <= pint.npg_max; ++k) {
            const FView<double> r = slot(k);
            for (int32_t j = 1; j <= 4; ++j) r(j) = sig[static_cast<std::size_t>(4 * (k - 1) + j - 1)];
            r(5) = 0.0;
            r(6) = 0.0;
        }
    }

    void restart_step() {
        const int64_t n = cont.nsig;
        for (int64_t k = 1; k <= n; ++k) c.vpts(k) = c.vlong(k);
        for (int64_t k = 1; k <= 2 * n; ++k) c.vlong(2 * n + k) = c.vlong(k);
    }

    void nodal_strains() {
        rotate_set(1);
        std::array<double, 18> u{};
        const FView<double> s = set(1);
        for (int32_t i = 1; i <= nnel; ++i) {
            u[static_cast<std::size_t>(2 * i - 2)] = s(4 * i - 3);
            u[static_cast<std::size_t>(2 * i - 1)] = s(4 * i - 2);
        }
        std::array<double, 36> eps{};
        std::array<double, 54> wn{}, wdn{};
        if (inat == 2)
            defo1a(c.nodes, c.vcore, lv(eps), lv(u), lv(wn), lv(wdn), nnel, c.type);
        else
            defo1p(c.nodes, c.vcore, lv(eps), lv(u), lv(wn), lv(wdn), nnel, c.type);
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = 1; j <= 4; ++j) slot(i)(j) = eps[static_cast<std::size_t>(4 * (i - 1) + j - 1)];
    }

    void residual() {
        rotate_set(1);
        rotate_set(2);
        rotate_set(3);
        if (icod <= 54) {
            rsmpnl(c.kprop, c.vprel, thickness(), c.vcore, c.vint, c.vpts, c.vlong, c.vfe, set(1), set(2), set(3), 2,
                   nnel, ndle, npi, c.nrep, c.krep, c.vrep);
        }
        if (icod == 53) {
            // The methods of meth 2 and 3 measure the change from the start
            // of the step (now - then): negated, the vector is the internal
            // part of the out-of-balance, -int B^T dsigma, +int N dm,
            // +int N ds, which resimp completes with the flow terms of code
            // 62 and the loads.  The dissipation is a heat source, on the
            // side of the loads.
            // The convergence vector of the one-fluid models: only model 76
            // contributes, and the group reader refuses it.
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) = -c.vfe(k);
            std::array<double, 9> heat{};
            dimpnl(c.kprop, c.vprel, c.vcore, v.w, v.n, v.dn, c.vlong, lv(heat), set(2), 2, nnel, npi);
            for (int32_t k = 1; k <= nnel; ++k) c.vfe(4 * k) -= heat[static_cast<std::size_t>(k - 1)];
        }
        fold_vector();
    }

    // Self weight: the first load case that asks for it is kept; the same
    // case may come back for every element of every group, another case is
    // refused.
    void self_weight() {
        if (poids.load_case != 0 && poids.load_case != cchar.nchar) msgerr("ELEM45", 442, 1, 0);
        poids.load_case = cchar.nchar;
        gravi.g[0] = c.vlong(1) / c.vprel(1);
        gravi.g[1] = c.vlong(2) / c.vprel(1);
    }

    // Forces of the initial stresses given at the nodes: the stresses are
    // interpolated to every integration point of the element.
    void stress_forces() {
        std::array<double, 108> sig = nodal_stresses();
        std::array<double, 18> f{};
        if (inat == 2)
            sigaxi(lv(f), c.vcore, v.w, v.n, v.dn, lv(sig), 2 * nnel, 2, 0, 4, nnel, npi);
        else
            sigiso(lv(f), c.vcore, v.w, v.n, v.dn, lv(sig), 2 * nnel, 2, 0, 4, nnel, npi);
        for (int32_t i = 1; i <= nnel; ++i) {
            c.vfe(4 * i - 3) = f[static_cast<std::size_t>(2 * i - 2)];
            c.vfe(4 * i - 2) = f[static_cast<std::size_t>(2 * i - 1)];
        }
        if (inat == 3)
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) *= thickness();
    }

    void gravity() {
        if (poids.load_case == 0) return;
        const double rho_s = c.vprel(1) * (gravi.increment + gravi.first);
        std::array<double, 2> fs{rho_s * gravi.g[0], rho_s * gravi.g[1]};
        std::array<double, 18> fu{};
        foviso(lv(fu), c.vcore, v.w, v.n, v.dn, lv(fs), 2 * nnel, 2, 2, 0, iaxi(), nnel, npi);
        std::array<double, 100> k{};
        int32_t flag = 0;
        calk45(lv(k), c.nodes, c.vprel, c.vcore, v.n, v.dn, set(2), c.vlong, c.kprop, flag, nnel, npi);
        double rhof = 0.0;
        masvo1(c.kprop, c.vprel, rhof, 2);
        const double d = -pas.dt * rhof * (gravi.factor - (1.0 - pas.theta) * gravi.increment);
        std::array<double, 2> fw{d * gravi.g[0], d * gravi.g[1]};
        std::array<double, 9> fp{};
        fovdar(lv(fp), c.vcore, v.w, v.n, v.dn, lv(fw), lv(k), 2, 0, flag, iaxi(), nnel, npi);
        const double t = thickness();
        for (int32_t i = 1; i <= nnel; ++i) {
            c.vfe(4 * i - 3) = t * fu[static_cast<std::size_t>(2 * i - 2)];
            c.vfe(4 * i - 2) = t * fu[static_cast<std::size_t>(2 * i - 1)];
            c.vfe(4 * i - 1) = t * fp[static_cast<std::size_t>(i - 1)];
            c.vfe(4 * i) = 0.0;
        }
        fold_vector();
        if (c.nrep != 0) tradep(c.vfe, 4, 2, 1, c.nrep, c.krep, c.vrep);
    }
};

} // namespace

void elem45(ElementCall &c) {
    Elem45 e(c);
    switch (c.icod) {
    case 1:
    case 11: e.integration(); return;
    case 2:
    case 6: e.matrix(); return;
    case 21:
        rgt45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, e.set(1), c.vlong, e.nnel, e.ndle,
              e.npi, c.type, 0);
        e.finish();
        return;
    case 61:
    case 62: e.flow_matrix(); return;
    case 7: e.nodal_results(); return;
    case 71: e.point_results(); return;
    case 72: e.nodal_from_points(); return;
    case 73: e.initial_stresses(); return;
    case 74:
    case 75:
        e.rotate_set(1);
        e.rotate_set(2);
        ctmpnl(c.vcore, c.vpts, c.vlong, e.set(1), e.set(2), e.set(3), e.v.n, e.v.dn, c.vprel, c.kprop, 2,
               c.icod == 74 ? 4 : 1, e.nnel, e.npi);
        return;
    case 76: e.restart_step(); return;
    case 8: e.self_weight(); return;
    case 9: e.stress_forces(); return;
    case 88: e.gravity(); return;
    case 712: e.nodal_strains(); return;
    default:
        if (c.icod >= 50 && c.icod <= 59) {
            e.residual();
            return;
        }
        stop_with_text("VALEUR DE ICOD NON PREVUE (ELEM45)");
    }
}

} // namespace voran
