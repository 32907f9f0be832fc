// Element routine of family 47 (AB: two-dimensional thermo-hydro-mechanics
// with NPH fluid phases, u_x, u_y, p_1 .. p_NPH, T at every node, NDN =
// NPH + 3).  Nodal value blocks arrive in node order; the matrices, the
// equation numbers and the vectors of codes 6, 61 and 62 are in component
// order (all u_x, all u_y, p_1 of every node, ..., T of every node).
//
//   ICOD        computes
//   1, 11       integration data (11: reduced rules) and NPG
//   2, 6        coupled matrix of the sub-step (6: at block 2, then K block 1)
//   21          tangent matrix, never packed
//   50..59      residual of the non-linear module (53: negated, plus the
//               exchange and convection vectors; 55..59 nothing)
//   61, 62      permeability and conductivity at block 2, times the blocks
//   7, 72       node rows: stresses, flow of every phase, heat flux (72:
//               stresses from stored point values)
//   71          point rows: stresses, fluid contents, entropy
//   73          initial point state from stresses given at the nodes
//   74, 75      constitutive pass
//   76          back to the state of the start of the step
//   8           registers the self-weight load case
//   9           forces of the initial stresses (load type SIG's layout)
//   88          self-weight vector of a sub-step
#include "families/porous/family47.hpp"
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
#include "laws/porous/multiphase.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

constexpr int32_t kMaxNodes = 9, kMaxPhases = 3;
// Values a node of load type SIG writes for a porous element: the four
// stresses, then four zeros.
constexpr int32_t kSigNodeValues = 8;

struct Elem47 {
    ElementCall &c;
    int32_t nnel, ndle, npi, inat, icod, nph, ndn;
    Vint45 v;

    explicit Elem47(ElementCall &call)
        : c(call), nnel(call.inel), ndle(call.idle), npi(call.npi), inat(call.kprop(2)), icod(call.icod),
          nph(call.kprop(3)), ndn(call.kprop(3) + 3), v(vint45(call.vint, call.inel, call.npi)) {}

    FView<double> block(int32_t k) const { return c.vdle.at(static_cast<int64_t>(k - 1) * ndle + 1); }
    FView<double> row(int32_t r) const { return c.vpts.at(static_cast<int64_t>(r - 1) * cont.ncomp + 1); }
    double theta_c() const { return 1.0 - pas.theta; }
    int32_t iaxi() const { return inat == 2 ? 1 : 0; }

    void integration() {
        std::array<double, 27> xi{}, eta{};
        cpint1(c.nodes, c.npi, c.vint, lv(xi), lv(eta), icod, c.type);
        npi = c.npi;
        v = vint45(c.vint, nnel, npi);
        int45(c.nodes, v.w, v.n, v.dn, v.dd, v.nn, v.nd, lv(xi), lv(eta), nnel, npi, c.type);
    }

    void rotate_blocks() {
        if (c.nrep == 0) return;
        for (int32_t k = 1; k <= 3; ++k) tradep(block(k), ndn, 2, 2, c.nrep, c.krep, c.vrep);
    }
    void finish_vector() {
        if (pas.dt < 1e-20 || ilin(c.type) == 1) fnd(c.vfe, nnel, c.type);
    }
    void finish_matrix(bool pack) {
        if (c.nrep != 0) crcopl(c.vke, ndle, ndn, 2, c.nrep, c.krep, c.vrep);
        if (pack && asse.nsym == 0) comp(c.vke, ndle);
    }
    // Node order to component order.
    void to_components(FView<double> from, FView<double> to) const {
        for (int32_t j = 1; j <= nnel; ++j)
            for (int32_t i = 1; i <= ndn; ++i) to((i - 1) * nnel + j) = from((j - 1) * ndn + i);
    }

    // ---- Matrices --------------------------------------------------------

    void matrix() {
        rig47(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, block(icod == 6 ? 2 : 1), c.vlong,
              nnel, ndle, npi, c.type, 0, icod);
        finish_matrix(true);
        if (icod != 6) return;
        std::array<double, 54> w{};
        to_components(block(1), lv(w));
        multke(c.vke, lv(w), c.vfe, ndle);
    }

    void tangent() {
        rgt47(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, c.vdle, c.vlong, ndle, nnel, npi,
              c.type, icod);
        finish_matrix(false);
    }

    void flow_matrix() {
        rig47(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, block(2), c.vlong, nnel, ndle, npi,
              c.type, 1, icod);
        if (c.nrep != 0) charep(c.vke, ndle, ndn, 0, 2, c.nrep, c.krep, c.vrep);
        if (asse.nsym == 0) comp(c.vke, ndle);
        const double cf = icod == 61 ? 1.0 : theta_c();
        std::array<double, 54> d{}, w{};
        const FView<double> b1 = block(1), b2 = block(2);
        for (int32_t k = 1; k <= ndle; ++k) d[static_cast<std::size_t>(k - 1)] = b2(k) - cf * b1(k);
        to_components(lv(d), lv(w));
        multk2(c.vke, lv(w), c.vfe, 2, nph, nnel, ndle);
        if (icod == 62) return;
        std::array<double, 54> r{};
        exchange(lv(r), b1, b2);
        add_in_components(lv(r));
        conv47(lv(r), ndle);
        add_in_components(lv(r));
    }
    // The exchange vector reads the rates kept in block 4 of the element
    // state; a module that carries no element state (MPLI) has no exchange.
    void exchange(FView<double> r, FView<double> vb, FView<double> va) {
        if (c.vlong.size() < 4 * static_cast<int64_t>(cont.nsig)) {
            for (int32_t k = 1; k <= ndle; ++k) r(k) = 0.0;
            return;
        }
        rcmpns(c.kprop, c.vprel, c.vcore, c.vint, c.vlong, r, vb, va, 2, nnel, ndle, npi);
    }
    void add_in_components(FView<double> r) {
        std::array<double, 54> w{};
        to_components(r, lv(w));
        for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) += w[static_cast<std::size_t>(k - 1)];
    }

    // ---- Residual and constitutive passes ---------------------------------

    void residual() {
        rotate_blocks();
        if (icod <= 54)
            rsmpns(c.kprop, c.vprel, inat == 3 ? c.vpree(1) : 1.0, c.vcore, c.vint, c.vpts, c.vlong, c.vfe, block(1),
                   block(2), 2, nnel, ndle, npi, c.nrep, c.krep, c.vrep);
        if (icod == 53) {
            // The methods of meth 2 and 3 measure the change from the start
            // of the step (now - then): negated, the vector is the internal
            // part of MPNL's out-of-balance, -int B^T dsigma, +int N dm,
            // +int N ds, which the flow term of code 62 and the loads
            // complete.  The exchange and convection vectors are sources,
            // on the side of the loads, as in the second member of code 61.
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) = -c.vfe(k);
            std::array<double, 54> r{};
            exchange(lv(r), block(3), block(2));
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) += r[static_cast<std::size_t>(k - 1)];
            conv47(lv(r), ndle);
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) += r[static_cast<std::size_t>(k - 1)];
        }
        finish_vector();
    }

    void constitutive_pass() {
        rotate_blocks();
        const int32_t mode = icod == 74 ? 4 : 1;
        ctmpns(c.vcore, c.vpts, c.vlong, block(1), block(2), v.n, v.dn, c.vprel, c.kprop, 2, mode, nnel, npi);
        if (mode == 4)
            chmpns(c.vcore, c.vlong, block(3), block(2), v.n, v.dn, c.vprel, c.kprop, 2, mode, nnel, npi);
    }

    void restart_step() {
        const int64_t n = cont.nsig;
        if (n < 1) return;
        for (int64_t k = 1; k <= n; ++k) c.vpts(k) = c.vlong(k);
        for (int64_t k = 1; k <= 2 * n; ++k) c.vlong(2 * n + k) = c.vlong(k);
    }

    // ---- Results -----------------------------------------------------------

    // Block 1 split: displacements (2 a node, global axes), the pressures of
    // every phase (nnel a phase), the temperatures.
    struct Fields {
        std::array<double, 2 * kMaxNodes> u{};
        std::array<double, kMaxPhases * kMaxNodes> p{};
        std::array<double, kMaxNodes> t{};
        FView<double> phase(int32_t k) { return FView<double>(p.data() + (k - 1) * kMaxNodes, kMaxNodes); }
    };
    Fields fields() {
        Fields f;
        const FView<double> s = block(1);
        for (int32_t j = 1; j <= nnel; ++j) {
            const int32_t o = (j - 1) * ndn;
            f.u[static_cast<std::size_t>(2 * j - 2)] = s(o + 1);
            f.u[static_cast<std::size_t>(2 * j - 1)] = s(o + 2);
            for (int32_t k = 1; k <= nph; ++k) f.phase(k)(j) = s(o + 2 + k);
            f.t[static_cast<std::size_t>(j - 1)] = s(o + ndn);
        }
        if (c.nrep != 0) tradep(lv(f.u), 2, 2, 2, c.nrep, c.krep, c.vrep);
        return f;
    }

    // Flows of every phase and heat flux at the nodes, then node rows 1 to
    // NNEL with the nodal stresses sig (4 a node).
    void flows_and_store(std::array<double, 108> &sig, std::array<double, kMaxNodes> &t) {
        std::array<double, 2 * kMaxNodes * kMaxPhases> flow{};
        for (int32_t k = 1; k <= nph; ++k)
            vfil47(c.nodes, c.vcore, c.kprop, c.vprel, block(2), FView<double>(flow.data() + (k - 1) * 2 * kMaxNodes,
                                                                             2 * kMaxNodes),
                   v.n, v.dn, c.vlong, k, 1, nnel, npi, c.type);
        std::array<double, 100> l{};
        int32_t stride = 0;
        calt47(lv(l), c.vprel, c.kprop, c.vcore, v.n, v.dn, block(2), stride, nnel, npi);
        if (stride > 0) extn1(c.nodes, lv(l), 4, nnel, npi, c.type);
        std::array<double, 2 * kMaxNodes> q{};
        grad45(c.nodes, c.vcore, lv(q), c.kprop, lv(t), v.n, v.dn, lv(l), stride, 1, nnel, npi, c.type);
        for (int32_t j = 1; j <= nnel; ++j) {
            const FView<double> r = row(j);
            for (int32_t m = 1; m <= 4; ++m) r(m) = sig[static_cast<std::size_t>(4 * (j - 1) + m - 1)];
            for (int32_t k = 1; k <= nph; ++k) {
                r(2 * k + 3) = flow[static_cast<std::size_t>((k - 1) * 2 * kMaxNodes + 2 * j - 2)];
                r(2 * k + 4) = flow[static_cast<std::size_t>((k - 1) * 2 * kMaxNodes + 2 * j - 1)];
            }
            r(2 * nph + 5) = q[static_cast<std::size_t>(2 * j - 2)];
            r(2 * nph + 6) = q[static_cast<std::size_t>(2 * j - 1)];
        }
    }

    void nodal_results() {
        std::array<double, 256> d{};
        std::array<double, 400> work{};
        std::array<double, 108> sig{};
        std::array<double, 54> wn{}, wdn{};
        std::array<double, 100> b{};
        int32_t flag = 0;
        cald47(c.nodes, c.vpree(1), c.vprel, c.vcore, v.dn, 0, c.kprop, 0, lv(d), lv(work), flag, nnel, ndle, npi,
               c.type, icod);
        if (flag > 0) stop_with_text("CALCUL NON PREVU DANS CALD47 (ELEM47)");
        Fields f = fields();
        if (inat == 2)
            cont1a(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(d), flag, nnel, c.type);
        else
            cont1p(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(d), flag, nnel, c.type);
        for (int32_t k = 1; k <= nph; ++k) {
            int32_t fb = 0;
            b.fill(0.0);
            calb47(lv(b), FView<double>(), c.vprel, c.vcore, v.n, v.dn, block(2), c.kprop, fb, k, nnel, npi);
            if (fb > 0) stop_with_text("CALCUL NON PREVU DANS CALB47 (ELEM47)");
            cont45(c.nodes, lv(sig), c.kprop, f.phase(k), lv(b), fb, nnel);
        }
        int32_t fa = 0;
        b.fill(0.0);
        cala47(lv(b), c.vprel, c.kprop, c.vcore, v.n, v.dn, block(2), fa, nnel, npi);
        cont45(c.nodes, lv(sig), c.kprop, lv(f.t), lv(b), fa, nnel);
        flows_and_store(sig, f.t);
    }

    void point_results() {
        std::array<double, 256> d{};
        std::array<double, 400> work{};
        std::array<double, 108> sig{};
        std::array<double, 54> wn{}, wdn{};
        std::array<double, 100> b{};
        std::array<double, 27> x{}, s{};
        std::array<double, 27 * kMaxPhases> m{};
        int32_t flag = 0, np = npi;
        cald47(c.nodes, c.vpree(1), c.vprel, c.vcore, v.dn, 0, c.kprop, 0, lv(d), lv(work), flag, nnel, ndle, npi,
               c.type, icod);
        Fields f = fields();
        if (inat == 2)
            contga(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(d), flag, 1, nnel, np, c.type);
        else
            contrg(c.nodes, c.vcore, lv(sig), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(d), flag, 1, nnel, np, c.type);
        int32_t st = 0;
        auto coef_b = [&](int32_t k) {
            b.fill(0.0);
            calb47(lv(b), FView<double>(), c.vprel, c.vcore, v.n, v.dn, block(2), c.kprop, st, k, nnel, npi);
        };
        auto coef_a = [&] {
            b.fill(0.0);
            cala47(lv(b), c.vprel, c.kprop, c.vcore, v.n, v.dn, block(2), st, nnel, npi);
        };
        auto coef_p = [&](int32_t k) {
            b.fill(0.0);
            calp47(lv(b), FView<double>(), c.vprel, c.vcore, v.n, v.dn, block(2), c.kprop, st, k, nnel, npi);
        };
        auto interpolate = [&](FView<double> nodal) {
            x.fill(0.0);
            mapr47(c.nodes, lv(x), FView<double>(), nodal, lv(wn), lv(wdn), lv(b), st, nnel, np, c.type);
        };
        for (int32_t k = 1; k <= nph; ++k) {
            coef_b(k);
            cong45(c.nodes, lv(sig), c.kprop, f.phase(k), lv(wn), lv(wdn), lv(b), st, nnel, np, c.type);
        }
        coef_a();
        cong45(c.nodes, lv(sig), c.kprop, lv(f.t), lv(wn), lv(wdn), lv(b), st, nnel, np, c.type);
        // Fluid contents: b_k : eps + sum_l N_kl p_l - c_k T.
        for (int32_t k = 1; k <= nph; ++k) {
            const FView<double> mk(m.data() + (k - 1) * 27, 27);
            coef_b(k);
            made47(c.nodes, c.vcore, mk, c.kprop, lv(f.u), lv(wn), lv(wdn), lv(b), st, nnel, np, c.type);
            for (int32_t l = 1; l <= nph; ++l) {
                b.fill(0.0);
                caln47(lv(b), FView<double>(), c.vprel, c.vcore, v.n, v.dn, block(2), c.kprop, st, k, l, nnel, npi);
                interpolate(f.phase(l));
                for (int32_t i = 1; i <= np; ++i) mk(i) += x[static_cast<std::size_t>(i - 1)];
            }
            coef_p(k);
            interpolate(lv(f.t));
            for (int32_t i = 1; i <= np; ++i) mk(i) -= x[static_cast<std::size_t>(i - 1)];
        }
        // Entropy: a : eps - sum_l c_l p_l + C T.
        coef_a();
        made47(c.nodes, c.vcore, lv(s), c.kprop, lv(f.u), lv(wn), lv(wdn), lv(b), st, nnel, np, c.type);
        for (int32_t l = 1; l <= nph; ++l) {
            coef_p(l);
            interpolate(f.phase(l));
            for (int32_t i = 1; i <= np; ++i) s[static_cast<std::size_t>(i - 1)] -= x[static_cast<std::size_t>(i - 1)];
        }
        b.fill(0.0);
        calv47(lv(b), c.vprel, c.kprop, c.vcore, v.n, v.dn, block(2), st, nnel, npi);
        interpolate(lv(f.t));
        for (int32_t i = 1; i <= np; ++i) s[static_cast<std::size_t>(i - 1)] += x[static_cast<std::size_t>(i - 1)];
        for (int32_t i = 1; i <= np; ++i) {
            const FView<double> r = row(i);
            for (int32_t j = 1; j <= 4; ++j) r(j) = sig[static_cast<std::size_t>(4 * (i - 1) + j - 1)];
            for (int32_t k = 1; k <= nph; ++k) r(4 + k) = m[static_cast<std::size_t>((k - 1) * 27 + i - 1)];
            r(nph + 5) = s[static_cast<std::size_t>(i - 1)];
        }
    }

    void nodal_from_points() {
        std::array<double, kMaxNodes> t{};
        for (int32_t j = 1; j <= nnel; ++j) t[static_cast<std::size_t>(j - 1)] = block(1)((j - 1) * ndn + ndn);
        // The point stresses, then the same points of state block 2, as the
        // extrapolation expects them; the rows of every group's points are
        // copied, the element's own rule (the reduced one by default in
        // MPNL) is extrapolated.
        const int64_t room = 2 * static_cast<int64_t>(cont.nsig) + 36;
        std::vector<double> work(static_cast<std::size_t>(std::max<int64_t>(room, 4 * 25 + 1)), 0.0);
        const FView<double> wv(work.data(), static_cast<int64_t>(work.size()));
        // State block 2 where the module keeps one for the element; a state
        // of the results alone leaves the second set at zero.
        const bool second = c.vlong.size() >= int64_t{cont.nsig} + int64_t{pint.npg_max - 1} * cont.ncomp + 4;
        for (int32_t k = 1; k <= pint.npg_max; ++k)
            for (int32_t j = 1; j <= 4; ++j) {
                wv(4 * (k - 1) + j) = row(k)(j);
                if (second)
                    wv(cont.nsig + 4 * (k - 1) + j) =
                        c.vlong(cont.nsig + static_cast<int64_t>(k - 1) * cont.ncomp + j);
            }
        contn1(c.nodes, wv, wv, FView<double>(), c.kprop, FView<double>(), FView<double>(), c.vcore, nnel, npi, c.type,
               icod);
        std::array<double, 108> sig{};
        for (int32_t k = 1; k <= 4 * nnel; ++k) sig[static_cast<std::size_t>(k - 1)] = wv(k);
        flows_and_store(sig, t);
    }

    void initial_state() {
        std::array<double, 108> sig{};
        for (int32_t j = 1; j <= nnel; ++j)
            for (int32_t m = 1; m <= 4; ++m) sig[static_cast<std::size_t>(4 * (j - 1) + m - 1)] = row(j)(m);
        std::array<double, 54> wn{}, wdn{};
        sigini(c.nodes, lv(sig), FView<double>(), lv(wn), lv(wdn), nnel, c.type);
        for (int32_t k = 1; k <= pint.npg_max; ++k) {
            const FView<double> r = row(k);
            for (int32_t m = 1; m <= 4; ++m) r(m) = k <= 27 ? sig[static_cast<std::size_t>(4 * (k - 1) + m - 1)] : 0.0;
            for (int32_t m = 5; m <= nph + 5; ++m) r(m) = 0.0;
        }
    }

    // ---- Loads ---------------------------------------------------------------

    // Self weight: the first load case that asks for it is kept; the same
    // case comes back for every element of every group and sets the
    // direction again, another case is refused.
    void self_weight() {
        if (poids.load_case != 0 && poids.load_case != cchar.nchar) msgerr("ELEM47", 444, 1, 0);
        poids.load_case = cchar.nchar;
        gravi.g[0] = c.vlong(1) / c.vprel(1);
        gravi.g[1] = c.vlong(2) / c.vprel(1);
    }

    // Forces of initial stresses given at the nodes in load type SIG's
    // layout, interpolated to the integration points of the element.
    void stress_forces() {
        std::array<double, 4 * 27> sig{};
        for (int32_t g = 1; g <= npi; ++g)
            for (int32_t m = 1; m <= 4; ++m) {
                double s = 0.0;
                for (int32_t j = 1; j <= nnel; ++j)
                    s += v.n(static_cast<int64_t>(g - 1) * nnel + j) * c.vpts((j - 1) * kSigNodeValues + m);
                sig[static_cast<std::size_t>(4 * (g - 1) + m - 1)] = s;
            }
        std::array<double, 2 * kMaxNodes> f{};
        if (inat == 2)
            sigaxi(lv(f), c.vcore, v.w, v.n, v.dn, lv(sig), 2 * nnel, 2, 4, 4, nnel, npi);
        else
            sigiso(lv(f), c.vcore, v.w, v.n, v.dn, lv(sig), 2 * nnel, 2, 4, 4, nnel, npi);
        for (int32_t j = 1; j <= nnel; ++j) {
            c.vfe((j - 1) * ndn + 1) = f[static_cast<std::size_t>(2 * j - 2)];
            c.vfe((j - 1) * ndn + 2) = f[static_cast<std::size_t>(2 * j - 1)];
        }
        if (inat == 3)
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) *= c.vpree(1);
    }

    void gravity() {
        if (poids.load_case == 0) return;
        const double rho_s = c.vprel(1) * (gravi.increment + gravi.first);
        std::array<double, 2> g{rho_s * gravi.g[0], rho_s * gravi.g[1]};
        std::array<double, 2 * kMaxNodes> fu{};
        foviso(lv(fu), c.vcore, v.w, v.n, v.dn, lv(g), 2 * nnel, 2, 2, 0, iaxi(), nnel, npi);
        const double cf = (gravi.factor - theta_c() * gravi.increment) * pas.dt;
        std::array<double, kMaxNodes * kMaxPhases> r{};
        const FView<double> b2 = block(2);
        for (int32_t k = 1; k <= nph; ++k)
            for (int32_t l = 1; l <= nph; ++l) {
                std::array<double, 100> kt{};
                int32_t st = 0;
                calk47(lv(kt), FView<double>(), c.vprel, c.vcore, v.n, v.dn, b2, c.vlong, c.kprop, st, k, l, nnel, npi);
                std::array<double, 2 * 27> terms{};
                for (int32_t i = 1; i <= npi; ++i) {
                    double p = 0.0, t = 0.0, rho = 0.0;
                    calpar(b2, v.n, p, ndn, l + 2, (i - 1) * nnel, nnel);
                    calpar(b2, v.n, t, ndn, ndn, (i - 1) * nnel, nnel);
                    masvol(c.kprop(1), c.vprel, p, t, rho, 2, l);
                    terms[static_cast<std::size_t>(2 * i - 2)] = -cf * rho * gravi.g[0];
                    terms[static_cast<std::size_t>(2 * i - 1)] = -cf * rho * gravi.g[1];
                }
                std::array<double, kMaxNodes> xk{};
                fogdar(lv(xk), c.vcore, v.w, v.n, v.dn, lv(terms), lv(kt), 2, 2, st, iaxi(), nnel, npi);
                for (int32_t j = 1; j <= nnel; ++j)
                    r[static_cast<std::size_t>((k - 1) * kMaxNodes + j - 1)] += xk[static_cast<std::size_t>(j - 1)];
            }
        for (int32_t j = 1; j <= nnel; ++j) {
            const int32_t o = (j - 1) * ndn;
            c.vfe(o + 1) = fu[static_cast<std::size_t>(2 * j - 2)];
            c.vfe(o + 2) = fu[static_cast<std::size_t>(2 * j - 1)];
            for (int32_t k = 1; k <= nph; ++k)
                c.vfe(o + 2 + k) = r[static_cast<std::size_t>((k - 1) * kMaxNodes + j - 1)];
            c.vfe(o + ndn) = 0.0;
        }
        // In plane stress a slab of the group's thickness, as every block of
        // the coupled matrix and the stress forces are.
        if (inat == 3)
            for (int32_t k = 1; k <= ndle; ++k) c.vfe(k) *= c.vpree(1);
        finish_vector();
    }
};

} // namespace

void elem47(ElementCall &c) {
    Elem47 e(c);
    switch (c.icod) {
    case 1:
    case 11: e.integration(); return;
    case 2:
    case 6: e.matrix(); return;
    case 21: e.tangent(); return;
    case 61:
    case 62: e.flow_matrix(); return;
    case 7: e.nodal_results(); return;
    case 71: e.point_results(); return;
    case 72: e.nodal_from_points(); return;
    case 73: e.initial_state(); return;
    case 74:
    case 75: e.constitutive_pass(); return;
    case 76: e.restart_step(); return;
    case 8: e.self_weight(); return;
    case 9: e.stress_forces(); return;
    case 88: e.gravity(); return;
    default:
        if (c.icod >= 50 && c.icod <= 59) {
            e.residual();
            return;
        }
        stop_with_text("VALEUR DE ICOD NON PREVUE (ELEM47)");
    }
}

} // namespace voran
