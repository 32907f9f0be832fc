// Element routine of family 46 (OT: three-dimensional thermo-poro-mechanics,
// u_x, u_y, u_z, p, T at every node).  Nodal value sets arrive in node order
// (five values a node); the matrices and the vectors of codes 6, 61 and 62
// are in block order (all u_x, all u_y, all u_z, all p, all T).
//
//   ICOD        computes
//   1, 11       integration data (11: reduced rules) and NPI
//   2           linear coupled matrix (rig46)
//   6           matrix of code 2, then K U1
//   61, 62      permeability and conductivity (rk46), then K (U2 - c U1)
//   7, 72       nodal stresses, fluid mass and heat flows (72: from stored
//               point stresses)
//   71          point stresses, fluid mass and entropy contents
//   73          initial stresses at the points
//   74, 75      constitutive pass (74: initial state, 75: accepted step)
//   76          back to the state of the start of the step
//   712         strains at the nodes
//   8           registers the self-weight load case
//   9           forces of the initial stresses
//   50..59      residual pass (53: negated)
//   88          gravity load of a time step
//   Result sets: stresses xx, yy, zz, xy, yz, xz, then w (or m, s), q.
#include "families/porous/family46.hpp"

#include "families/porous/thermo_poro.hpp"
#include "families/solids/solids.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

struct Elem46 {
    ElementCall &c;
    int32_t nnel, ndle, npi, icod;
    Vint46 v;

    explicit Elem46(ElementCall &call)
        : c(call), nnel(call.inel), ndle(call.idle), npi(call.npi), icod(call.icod),
          v(vint46(call.vint, call.inel, call.npi)) {}

    FView<double> set(int32_t k) const { return c.vdle.at(static_cast<int64_t>(k - 1) * ndle + 1); }
    FView<double> slot(int32_t k) const { return c.vpts.at(static_cast<int64_t>(k - 1) * cont.ncomp + 1); }
    double fluid_density() const { return c.kprop(1) == 2 ? c.vprel(9) : c.vprel(4); }

    void integration() {
        std::array<double, 100> xi{}, eta{}, zeta{};
        cpint2(c.nodes, c.npi, c.vint, lv(xi), lv(eta), lv(zeta), icod, c.type);
        npi = c.npi;
        v = vint46(c.vint, nnel, npi);
        int46(c.nodes, c.kprop, v.w, v.n, v.dn, v.dd, v.nn, v.nd, lv(xi), lv(eta), lv(zeta), nnel, npi, c.type);
    }

    bool folds() const { return pas.dt < 1e-20 || ilin(c.type) == 1; }
    void fold_matrix() {
        if (folds()) rignd(c.kloce, c.vke, ndle, nnel, c.type);
    }
    void fold_vector() {
        if (folds()) fnd(c.vfe, nnel, c.type);
    }
    void rotate_set(int32_t k) {
        if (c.nrep != 0) tradep(set(k), 5, 3, 2, c.nrep, c.krep, c.vrep);
    }

    // Node-order set to block order, in place.
    void to_block_order(FView<double> u) const {
        std::array<double, 135> old{};
        for (int32_t k = 1; k <= ndle; ++k) old[static_cast<std::size_t>(k - 1)] = u(k);
        for (int32_t j = 1; j <= 5; ++j)
            for (int32_t i = 1; i <= nnel; ++i) u((j - 1) * nnel + i) = old[static_cast<std::size_t>(5 * (i - 1) + j - 1)];
    }

    // Displacements (3 a node, turned to the frames), pressures and
    // temperatures of value set 1.
    struct Fields {
        std::array<double, 81> u{};
        std::array<double, 27> p{}, t{};
    };
    Fields fields() const {
        Fields f;
        const FView<double> s = set(1);
        for (int32_t i = 1; i <= nnel; ++i) {
            for (int32_t d = 1; d <= 3; ++d) f.u[static_cast<std::size_t>(3 * (i - 1) + d - 1)] = s(5 * (i - 1) + d);
            f.p[static_cast<std::size_t>(i - 1)] = s(5 * i - 1);
            f.t[static_cast<std::size_t>(i - 1)] = s(5 * i);
        }
        if (c.nrep != 0) tradep(lv(f.u), 3, 3, 2, c.nrep, c.krep, c.vrep);
        return f;
    }

    void matrix() {
        rig46(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.nodes, c.vint, c.vlong, nnel, ndle, npi, c.type);
        fold_matrix();
        if (c.nrep != 0) crcopl(c.vke, ndle, 5, 3, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, ndle);
        if (icod != 6) return;
        const FView<double> u = set(1);
        to_block_order(u);
        multke(c.vke, u, c.vfe, ndle);
    }

    void flow_matrix() {
        rk46(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.nodes, c.vint, c.vlong, ndle, nnel, npi, 1);
        fold_matrix();
        if (c.nrep != 0) charep(c.vke, ndle, 5, 0, 3, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, ndle);
        const double cf = icod == 61 ? 1.0 : 1.0 - pas.theta;
        std::array<double, 135> d{};
        const FView<double> u1 = set(1), u2 = set(2);
        for (int32_t k = 1; k <= ndle; ++k) d[static_cast<std::size_t>(k - 1)] = u2(k) - cf * u1(k);
        to_block_order(lv(d));
        for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) = 0.0;
        multk1(c.vke, lv(d), c.vfe, 3, nnel, ndle);
    }

    // Fluid and heat flows at the nodes, then the result sets (sig: six
    // stresses per node).
    void flows_and_store(const Fields &f, const std::array<double, 162> &sig) {
        std::array<double, 1000> k{};
        std::array<double, 81> w{}, q{}, g{}, wg{};
        std::array<double, 27> p = f.p, t = f.t;
        std::array<int32_t, 1> none{};
        const FView<int32_t> nv(none.data(), 1);
        int32_t stride = 0;
        calk46(lv(k), c.nodes, c.vprel, c.vcore, v.w, c.vlong, c.kprop, stride);
        if (stride != 0) {
            extn2(c.nodes, lv(k), 9, nnel, c.type);
            stride = 9;
        }
        grad46(c.nodes, c.vcore, lv(w), nv, lv(p), v.n, v.dn, lv(k), stride, 1, nnel, npi, c.type);
        if (poids.load_case > 0) {
            const double s = fluid_density() * gravi.factor;
            for (int32_t i = 1; i <= nnel; ++i)
                for (int32_t d = 0; d < 3; ++d) g[static_cast<std::size_t>(3 * (i - 1) + d)] = s * gravi.g[d];
            flufv(lv(wg), lv(g), lv(k), 3, 3, stride, 1, nnel, nnel);
            for (int32_t i = 0; i < 3 * nnel; ++i) w[static_cast<std::size_t>(i)] += wg[static_cast<std::size_t>(i)];
        }
        k.fill(0.0);
        calt46(lv(k), c.nodes, c.vprel, c.vcore, v.w, c.kprop, stride);
        if (stride != 0) {
            extn2(c.nodes, lv(k), 9, nnel, c.type);
            stride = 9;
        }
        grad46(c.nodes, c.vcore, lv(q), nv, lv(t), v.n, v.dn, lv(k), stride, 1, nnel, npi, c.type);
        for (int32_t i = 1; i <= nnel; ++i) {
            const FView<double> r = slot(i);
            for (int32_t j = 1; j <= 6; ++j) r(j) = sig[static_cast<std::size_t>(6 * (i - 1) + j - 1)];
            for (int32_t d = 1; d <= 3; ++d) {
                r(6 + d) = w[static_cast<std::size_t>(3 * (i - 1) + d - 1)];
                r(9 + d) = q[static_cast<std::size_t>(3 * (i - 1) + d - 1)];
            }
        }
    }

    void nodal_results() {
        std::vector<double> dm(2200, 0.0), d2(2200, 0.0);
        std::array<double, 6> b{};
        std::array<double, 162> sig{};
        std::array<double, 27> wn{};
        std::array<double, 81> wdn{};
        int32_t stride = 0;
        cald46(c.nodes, c.vprel, c.vcore, v.dn, c.kprop, 0, FView<double>(dm.data(), 2200),
               FView<double>(d2.data(), 2200), stride, nnel, npi, c.type, 7);
        if (stride != 0) stop_with_text("CALCUL NON PREVU DANS CALD46 (ELEM46)");
        Fields f = fields();
        cont2(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), FView<double>(dm.data(), 2200), stride,
              nnel, c.type);
        calb46(lv(b), c.nodes, c.vprel, c.kprop, stride);
        if (stride != 0) stop_with_text("CALCUL NON PREVU DANS CALB46 (ELEM46)");
        cont46(c.nodes, lv(sig), c.kprop, lv(f.p), lv(b), stride, nnel);
        cala46(lv(b), c.nodes, c.vprel, c.kprop, stride);
        if (stride != 0) stop_with_text("CALCUL NON PREVU DANS CALA46 (ELEM46)");
        cont46(c.nodes, lv(sig), c.kprop, lv(f.t), lv(b), stride, nnel);
        flows_and_store(f, sig);
    }

    void point_results() {
        std::vector<double> dm(2200, 0.0), d2(2200, 0.0);
        std::array<double, 6> b{}, a{};
        std::array<double, 1> cm{}, cv{}, c3{};
        std::array<double, 162> sig{};
        std::array<double, 27> wn{}, m{}, s{};
        std::array<double, 81> wdn{};
        int32_t stride = 0, fb = 0, fa = 0, fm = 0, fv = 0, f3 = 0;
        cald46(c.nodes, c.vprel, c.vcore, v.dn, c.kprop, 0, FView<double>(dm.data(), 2200),
               FView<double>(d2.data(), 2200), stride, nnel, npi, c.type, 71);
        Fields f = fields();
        int32_t np = npi;
        contg2(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), FView<double>(dm.data(), 2200), stride,
               1, nnel, np, c.type);
        calb46(lv(b), c.nodes, c.vprel, c.kprop, fb);
        cong46(c.nodes, lv(sig), c.kprop, lv(f.p), lv(wn), lv(wdn), lv(b), fb, nnel, np, c.type);
        cala46(lv(a), c.nodes, c.vprel, c.kprop, fa);
        cong46(c.nodes, lv(sig), c.kprop, lv(f.t), lv(wn), lv(wdn), lv(a), fa, nnel, np, c.type);
        caln46(lv(cm), c.nodes, c.vprel, c.vcore, v.w, c.kprop, fm);
        calv46(lv(cv), c.nodes, c.vprel, c.vcore, v.w, c.kprop, fv);
        calp46(lv(c3), c.nodes, c.vprel, c.kprop, f3);
        // m = b : eps + (1/M) p - 3am T;  s = a : eps + (CE0/T0) T - 3am p.
        maen46(c.nodes, c.vcore, lv(m), c.kprop, lv(f.u), lv(f.p), lv(f.t), lv(wn), lv(wdn), lv(b), lv(cm), lv(c3),
               fb, fm, f3, nnel, np, c.type);
        maen46(c.nodes, c.vcore, lv(s), c.kprop, lv(f.u), lv(f.t), lv(f.p), lv(wn), lv(wdn), lv(a), lv(cv), lv(c3),
               fa, fv, f3, nnel, np, c.type);
        c.npi = np;
        for (int32_t k = 1; k <= np; ++k) {
            const FView<double> r = slot(k);
            for (int32_t j = 1; j <= 6; ++j) r(j) = sig[static_cast<std::size_t>(6 * (k - 1) + j - 1)];
            r(7) = m[static_cast<std::size_t>(k - 1)];
            r(8) = s[static_cast<std::size_t>(k - 1)];
        }
    }

    void nodal_from_points() {
        // Point stresses, then the same points of state block 2, as the
        // extrapolation expects them; it also writes its nodal indicator
        // after the second block (word 2 nsig + k), which is scratch here.
        // The points are those of the element's own rule (the reduced one
        // by default in MPNL), not the largest rule of the model.
        const int32_t np = npi;
        const int64_t room = 2 * static_cast<int64_t>(cont.nsig) + 6 * 27;
        std::vector<double> work(static_cast<std::size_t>(std::max<int64_t>(room, 6 * 27)), 0.0);
        const FView<double> wv(work.data(), static_cast<int64_t>(work.size()));
        // State block 2 where the module keeps one for the element; a state
        // of the results alone leaves the second set at zero.
        const bool second = c.vlong.size() >= int64_t{cont.nsig} + int64_t{np - 1} * cont.ncomp + 6;
        for (int32_t k = 1; k <= np; ++k)
            for (int32_t j = 1; j <= 6; ++j) {
                wv(6 * (k - 1) + j) = slot(k)(j);
                if (second)
                    wv(cont.nsig + 6 * (k - 1) + j) =
                        c.vlong(cont.nsig + static_cast<int64_t>(k - 1) * cont.ncomp + j);
            }
        std::array<double, 27> wn{};
        std::array<double, 81> wdn{};
        contn2(c.nodes, wv, wv, FView<double>(), c.kprop, lv(wn), lv(wdn), nnel, np, c.type);
        std::array<double, 162> sig{};
        for (int32_t k = 1; k <= 6 * nnel; ++k) sig[static_cast<std::size_t>(k - 1)] = wv(k);
        flows_and_store(fields(), sig);
    }

    // Nodal stresses of the first NNEL result sets, six a node.
    std::array<double, 162> nodal_stresses() const {
        std::array<double, 162> sig{};
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = 1; j <= 6; ++j) sig[static_cast<std::size_t>(6 * (i - 1) + j - 1)] = slot(i)(j);
        return sig;
    }

    void initial_stresses() {
        // Room for the nodal values and every point of the largest rule.
        std::array<double, 162> sig = nodal_stresses();
        std::array<double, 27> wn{};
        std::array<double, 81> wdn{};
        std::array<double, 100> w{}, xi{}, eta{}, zeta{};
        int32_t np = 0;
        cpint2(c.nodes, np, lv(w), lv(xi), lv(eta), lv(zeta), nolint.icod, c.type);
        sigin2(c.nodes, lv(sig), c.kprop, lv(wn), lv(wdn), nnel, c.type);
        // Points beyond the rule of this element start from zero stresses.
        for (int32_t k = 6 * np + 1; k <= 162; ++k) sig[static_cast<std::size_t>(k - 1)] = 0.0;
        for (int32_t k = 1; k <= pint.npg_max; ++k) {
            const FView<double> r = slot(k);
            for (int32_t j = 1; j <= 6; ++j)
                r(j) = k <= 27 ? sig[static_cast<std::size_t>(6 * (k - 1) + j - 1)] : 0.0;
            r(7) = 0.0;
            r(8) = 0.0;
        }
    }

    void restart_step() {
        const int64_t n = cont.nsig;
        for (int64_t k = 1; k <= n; ++k) c.vpts(k) = c.vlong(k);
        for (int64_t k = 1; k <= 2 * n; ++k) c.vlong(2 * n + k) = c.vlong(k);
    }

    void nodal_strains() {
        rotate_set(1);
        std::array<double, 81> u{};
        const FView<double> s = set(1);
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t d = 1; d <= 3; ++d) u[static_cast<std::size_t>(3 * (i - 1) + d - 1)] = s(5 * (i - 1) + d);
        std::array<double, 162> eps{};
        std::array<double, 27> wn{};
        std::array<double, 81> wdn{};
        defo2(c.nodes, c.vcore, lv(eps), lv(u), lv(wn), lv(wdn), nnel, c.type);
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = 1; j <= 6; ++j) slot(i)(j) = eps[static_cast<std::size_t>(6 * (i - 1) + j - 1)];
    }

    void residual() {
        rotate_set(1);
        rotate_set(2);
        rotate_set(3);
        if (icod <= 54)
            rsmpnl(c.kprop, c.vprel, 1.0, c.vcore, c.vint, c.vpts, c.vlong, c.vfe, set(1), set(2), set(3), 3, nnel,
                   ndle, npi, c.nrep, c.krep, c.vrep);
        if (icod == 53)
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) = -c.vfe(k);
        fold_vector();
    }

    // Self weight: the first load case that asks for it is kept; the loads
    // module calls this code for every element, so the same case again is
    // accepted and only another case is refused.
    void self_weight() {
        if (poids.load_case != 0 && poids.load_case != cchar.nchar) msgerr("ELEM46", 443, 1, 0);
        poids.load_case = cchar.nchar;
        for (int32_t d = 0; d < 3; ++d) gravi.g[d] = c.vlong(d + 1) / c.vprel(1);
    }

    // Forces of the initial stresses given at the nodes: sigiso interpolates
    // them to every integration point of the element's rule.
    void stress_forces() {
        std::array<double, 162> sig = nodal_stresses();
        std::array<double, 81> f{};
        sigiso(lv(f), c.vcore, v.w, v.n, v.dn, lv(sig), 3 * nnel, 3, 0, 6, nnel, npi);
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t d = 1; d <= 3; ++d) c.vfe(5 * (i - 1) + d) = f[static_cast<std::size_t>(3 * (i - 1) + d - 1)];
    }

    void gravity() {
        if (poids.load_case == 0) return;
        const double r = c.vprel(1) * (gravi.increment + gravi.first);
        std::array<double, 3> fs{r * gravi.g[0], r * gravi.g[1], r * gravi.g[2]};
        std::array<double, 81> fu{};
        foviso(lv(fu), c.vcore, v.w, v.n, v.dn, lv(fs), 3 * nnel, 3, 3, 0, 0, nnel, npi);
        std::array<double, 9> k{};
        int32_t stride = 0;
        calk46(lv(k), c.nodes, c.vprel, c.vcore, v.w, c.vlong, c.kprop, stride);
        const double d = -(gravi.factor - (1.0 - pas.theta) * gravi.increment) * fluid_density() * pas.dt;
        std::array<double, 3> fw{d * gravi.g[0], d * gravi.g[1], d * gravi.g[2]};
        std::array<double, 27> fp{};
        fovdar(lv(fp), c.vcore, v.w, v.n, v.dn, lv(fw), lv(k), 3, 0, 0, 0, nnel, npi);
        for (int32_t i = 1; i <= nnel; ++i) {
            for (int32_t e = 1; e <= 3; ++e) c.vfe(5 * (i - 1) + e) = fu[static_cast<std::size_t>(3 * (i - 1) + e - 1)];
            c.vfe(5 * i - 1) = fp[static_cast<std::size_t>(i - 1)];
            c.vfe(5 * i) = 0.0;
        }
        fold_vector();
        if (c.nrep != 0) tradep(c.vfe, 5, 3, 1, c.nrep, c.krep, c.vrep);
    }
};

} // namespace

void elem46(ElementCall &c) {
    Elem46 e(c);
    switch (c.icod) {
    case 1:
    case 11: e.integration(); return;
    case 2:
    case 6: e.matrix(); return;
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
        ctmpnl(c.vcore, c.vpts, c.vlong, e.set(1), e.set(2), e.set(3), e.v.n, e.v.dn, c.vprel, c.kprop, 3,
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
        stop_with_text("VALEUR DE ICOD NON PREVUE (ELEM46)");
    }
}

} // namespace voran
