// Element routine of the beams with friction (family 437, KWB2, KWB3, KWT2,
// KWT3): a beam of families 3 and 4 whose nodes also carry the slip of the
// inclusion.  Its stiffness splits in three parts: the axial part with slip
// of a bar with friction (the bar routines on the beam values), the
// interaction with the soil (as the bars), and the bending of the beam
// routines run with a zero section, so that they add no axial stiffness.
//
//   ICOD               computes
//   1, 11              integration set-up: the line rule of 2 or 3 points
//   2, 21              stiffness in component order
//   6                  the same, then K U (DOF values in component order)
//   50..54             residual forces: the axial part of the bar routine
//                      and, under the tangent method, the bending matrix
//                      times (u + s c, rotations); then the interaction
//                      forces of rscasi.  ICOD 51 first refuses creep.
//   55..59             the DOF values turned from the nodes' frames only
//                      (displacements and, in 3D, rotations); the residual
//                      forces go back to the frames
//   7                  beam internal forces from the values turned from
//                      the nodes' frames (the linear modules)
//   71                 beam internal forces into the result values; under
//                      DUVU, VUDI and TCNL the beam's nodal forces and
//                      displacements also accumulate in the state
//   553                nodal forces of the stored results (calfint435),
//                      turned into the nodes' frames
//   554                zero vector
//   any other          nothing
//
// An inactive group answers only ICOD 1, 6 and 11.  The beam values are
// real slots 4 to 3 + NM, its section data the second real area (slot
// NCM + 1 on); the beam's model number is integer slot 1.
#include "families/consolidation/friction_inclusions.hpp"

#include "families/beams/bars.hpp"
#include "families/beams/plane_beam.hpp"
#include "families/beams/space_beam.hpp"
#include "families/consolidation/reinforced_soil.hpp"
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace voran {

namespace {

constexpr int32_t kBeamKind = 5;

void clear(FView<double> a, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) a(i) = 0.0;
}

// Swaps the component blocks of the displacements and the rotations of a
// 3D element matrix in component order (7 unknowns per node), so that the
// frame routine, which turns the first three components of a node, turns
// the rotations.
void swap_rotation_blocks(FView<double> k, int32_t n, int32_t m) {
    auto perm = [n](int32_t r) {
        const int32_t comp = (r - 1) / n + 1, node = (r - 1) % n + 1;
        const int32_t to = comp <= 3 ? comp + 3 : comp <= 6 ? comp - 3 : comp;
        return (to - 1) * n + node;
    };
    FArray<double> copy(int64_t{m} * m);
    for (int64_t i = 1; i <= int64_t{m} * m; ++i) copy(i) = k(i);
    for (int32_t r = 1; r <= m; ++r)
        for (int32_t s = 1; s <= m; ++s) k(perm(r) + int64_t(perm(s) - 1) * m) = copy(r + int64_t(s - 1) * m);
}

struct FrictionBeam {
    ElementCall &c;
    int32_t ndim, nb, ndn, n, m, imod;
    ReinforcedSoilBlocks b;
    std::array<double, 4> axis{};
    std::array<double, 9> local{};
    double length = 0.0;

    explicit FrictionBeam(ElementCall &call)
        : c(call), ndim(codl.ndim), nb(3 * codl.ndim - 3), ndn(3 * codl.ndim - 2), n(call.inel),
          m((3 * codl.ndim - 2) * call.inel), imod(call.kprop(1)) {}

    FView<double> local_view() { return FView<double>(local.data(), 9); }

    void unpack() {
        b = reinforced_soil_blocks(c.vprel, "ELM437");
        double alpha = 0.0, beta = 0.0;
        geo435(c.vcore, alpha, beta, axis, local, length, ndim);
    }

    void integration() {
        std::string line = c.type;
        line.replace(0, 3, "KLB");
        FArray<double> xi(100), eta(100);
        xi.fill(0.0);
        eta.fill(0.0);
        cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), 1, line);
        const VintParts v = vint_parts(c.vint, 2, n, c.npi, false);
        int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), n, c.npi, line);
    }

    // The beam matrix of the beam routines (n nb square, node order, both
    // triangles), with the section as given in the second real area.
    FArray<double> beam_matrix() {
        const int32_t mb = nb * n;
        FArray<double> kb(int64_t{mb} * mb);
        kb.fill(0.0);
        if (ndim == 2)
            rigppg(b.law, c.vpree, c.vcore, kb.view(), n, imod);
        else
            rigptg(b.law, c.vpree, c.vcore, kb.view(), n, imod);
        // Some formulations give the upper triangle only.
        for (int32_t j = 1; j <= mb; ++j)
            for (int32_t i = j + 1; i <= mb; ++i) kb(i + int64_t(j - 1) * mb) = kb(j + int64_t(i - 1) * mb);
        return kb;
    }

    // The bending matrix: the beam matrix of a zero section.
    FArray<double> bending_matrix() {
        const double section = c.vpree(1);
        c.vpree(1) = 0.0;
        FArray<double> kb = beam_matrix();
        c.vpree(1) = section;
        return kb;
    }

    int32_t position(int32_t i, int32_t a) const { return a <= ndim ? (a - 1) * n + i : 3 * (ndim - 1) * n + i; }

    void axial_and_interaction(FView<double> k) {
        const int32_t ms = ndim * n, v = ndim + 1, ng = v * n;
        FArray<double> kbar(int64_t{ms} * ms);
        kbar.fill(0.0);
        int32_t npi = c.npi;
        if (ndim == 2)
            rigbb(b.law, c.vpree, local_view(), c.vint, c.vint.at(13), kbar.view(), ms, c.vpts, c.vlong, c.kprop, n,
                  npi, c.icod);
        else
            rigbt(b.law, c.vpree, local_view(), c.vint, c.vint.at(13), kbar.view(), ms, c.vpts, c.vlong, c.kprop, n,
                  npi, c.icod);
        FArray<double> d(int64_t{v} * v * std::max(c.npi, 1)), g(int64_t{ng} * ng);
        d.fill(0.0);
        int32_t stride = 0;
        clp435(d.view(), b.interaction, c.vlong, c.vcore, c.vint.at(c.npi + 1), stride, ndim, n, c.npi);
        const VintParts parts = vint_parts(c.vint, 2, n, c.npi, false);
        const int32_t iaxi = ndim == 2 && c.kprop(2) == 2 ? 1 : 0;
        rgc43x(g.view(), c.vcore, parts.w, parts.vn, parts.vdn, d.view(), ndim, n, ng, c.npi, stride, iaxi,
               kBeamKind);
        // rgc43x leaves G in node order: row (i - 1) v + a is unknown a of
        // node i, whose component position is (a - 1) n + i.
        auto place = [&](int32_t r) {
            const int32_t i = (r - 1) / v + 1, a = (r - 1) % v + 1, q = (a - 1) * n + i;
            return q <= ndim * n ? q : q + (2 * ndim - 3) * n;
        };
        for (int32_t r = 1; r <= ng; ++r)
            for (int32_t s = 1; s <= ng; ++s) k(place(r) + int64_t(place(s) - 1) * m) += g(r + int64_t(s - 1) * ng);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) {
                const double kij = kbar(int64_t(i - 1) * ndim + 1 + int64_t((j - 1) * ndim) * ms);
                for (int32_t a = 1; a <= v; ++a)
                    for (int32_t bb = 1; bb <= v; ++bb)
                        k(position(i, a) + int64_t(position(j, bb) - 1) * m) +=
                            kij * axis[std::size_t(a - 1)] * axis[std::size_t(bb - 1)];
            }
    }

    void stiffness() {
        clear(c.vke, int64_t{m} * m);
        axial_and_interaction(c.vke);
        const FArray<double> kb = bending_matrix();
        const int32_t mb = nb * n;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t k = 1; k <= nb; ++k)
                for (int32_t j = 1; j <= n; ++j)
                    for (int32_t l = 1; l <= nb; ++l)
                        c.vke((l - 1) * n + j + int64_t((k - 1) * n + i - 1) * m) +=
                            kb(int64_t(j - 1) * nb + l + int64_t((i - 1) * nb + k - 1) * mb);
        to_component_order(c.kloce, ndn, n);
        if (c.nrep != 0) {
            charep(c.vke, m, ndn, 0, ndim, c.nrep, c.krep, c.vrep);
            if (ndim == 3) {
                swap_rotation_blocks(c.vke, n, m);
                charep(c.vke, m, ndn, 0, ndim, c.nrep, c.krep, c.vrep);
                swap_rotation_blocks(c.vke, n, m);
            }
        }
        if (asse.nsym == 0) comp(c.vke, m);
    }

    double slip(int32_t i) const { return c.vdle(int64_t(i - 1) * ndn + ndn); }

    // The beam displacements (u + s c, rotations), nb per node.
    FArray<double> beam_displacements() const {
        FArray<double> ub(int64_t{nb} * std::max(n, 1));
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t k = 1; k <= nb; ++k) {
                double u = c.vdle(int64_t(i - 1) * ndn + k);
                if (k <= ndim) u += slip(i) * axis[std::size_t(k - 1)];
                ub(int64_t(i - 1) * nb + k) = u;
            }
        return ub;
    }

    std::string bar_name() const { return std::string(ndim == 2 ? "BB" : "BT") + c.type[3] + "     "; }

    BarVector prestress() const { return friction_prestress(c.nodes, n); }

    // The local nodal forces of the axial part: the bar routine corrects the
    // normal forces of the local axial displacements c . u_i + s_i.
    FArray<double> axial_forces() {
        FArray<double> u(int64_t{ndim} * 3), trial(9), state(9), f(int64_t{ndim} * 3);
        u.fill(0.0);
        trial.fill(0.0);
        state.fill(0.0);
        f.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) {
            double a = slip(i);
            for (int32_t k = 1; k <= ndim; ++k) a += axis[std::size_t(k - 1)] * c.vdle(int64_t(i - 1) * ndn + k);
            u(int64_t(i - 1) * ndim + 1) = a;
        }
        if (ndim == 2)
            conbb(u.view(), local_view(), c.vpree, b.law, trial.view(), state.view(), c.kprop, n, c.icod);
        else
            conbt(u.view(), local_view(), c.vpree, b.law, trial.view(), state.view(), c.kprop, n, c.icod);
        rsbxx(local_view(), c.vpree, b.law, f.view(), prestress(), trial.view(), state.view(), c.kprop, n,
              bar_name());
        return f;
    }

    // Element values between the nodes' frames and the global axes
    // (direction 1 global to local, 2 local to global): the displacements
    // and, in 3D, the rotations of every frame node; the slip is along the
    // bar and stays.
    void turn(FView<double> v, int32_t direction) const {
        if (c.nrep == 0) return;
        tradep(v, ndn, ndim, direction, c.nrep, c.krep, c.vrep);
        if (ndim == 3) tradep(v.at(4), ndn, ndim, direction, c.nrep, c.krep, c.vrep);
    }

    void residual() {
        turn(c.vdle, 2);
        if (c.icod >= 55) return;
        clear(c.vfe, m);
        if (c.icod == 51 && imod == 2 && bfgs.iter == 1 && bfgs.incr == 1)
            stop_with_text("FLUAGE NON DISPONIBLE POUR LES POUTRES FROTTANTES");
        FArray<double> slips(3), zero(24), geo(8), r(int64_t{ndn} * n);
        zero.fill(0.0);
        geo.fill(0.0);
        for (int32_t i = 1; i <= n; ++i) slips(i) = slip(i);
        // The beam's own forces, as its stiffness splits them.
        FArray<double> fbar = axial_forces();
        const bool bending = plas.imet == 2;
        FArray<double> kb = bending ? bending_matrix() : FArray<double>(1);
        add_friction_beam_forces(c.vfe, fbar.view(), kb.view(), c.vdle, axis, ndim, n, bending);
        rscasi(c.kprop, geo.view(), b.interaction, 1.0, c.vcore, c.vint, c.vlong, r.view(), zero.view(),
               slips.view(), ndim, kBeamKind, n, c.npi, c.icod);
        for (int32_t i = 1; i <= n; ++i) {
            const int64_t at = int64_t(i - 1) * ndn;
            for (int32_t k = 1; k <= ndim; ++k) c.vfe(at + k) += r(at + k);
            c.vfe(at + ndn) += r(at + ndn);
        }
        // The forces go to the equations of the nodes' frames, as the matrix.
        turn(c.vfe, 1);
    }

    void internal_forces() {
        FArray<double> ub = beam_displacements();
        const std::string &mod = modex.keyword;
        if (mod == "DUVU" || mod == "VUDI" || mod == "TCNL") {
            const int32_t mb = nb * n;
            FArray<double> kb = beam_matrix(), fb(mb);
            if (c.nrep != 0) charep(kb.view(), mb, nb, 1, ndim == 2 ? 2 : 3, c.nrep, c.krep, c.vrep);
            comp(kb.view(), mb);
            multke(kb.view(), ub.view(), fb.view(), mb);
            for (int32_t i = 1; i <= mb; ++i) {
                if (i <= c.vlong.size()) c.vlong(i) += fb(i);
                if (m + i <= c.vlong.size()) c.vlong(m + i) += ub(i);
            }
        }
        if (ndim == 2)
            conppg(ub.view(), c.vcore, c.vpree, b.law, c.vpts, n, imod, c.icod);
        else
            conptg(ub.view(), c.vcore, c.vpree, b.law, c.vpts, n, imod, c.icod);
    }

    void run() {
        const bool active = c.kprop(elem.ncg - 1) != 0;
        const int32_t icod = c.icod;
        if (!active && icod != 1 && icod != 6 && icod != 11) return;
        c.idle = m;
        if (icod == 1 || icod == 11) {
            integration();
            return;
        }
        unpack();
        switch (icod) {
        case 2: case 21: stiffness(); return;
        case 6:
            stiffness();
            to_component_order(c.vdle, ndn, n);
            multke(c.vke, c.vdle, c.vfe, m);
            return;
        case 7:
            // The element results of the linear modules: the values come in
            // the nodes' frames, turned as the residual turns them.
            turn(c.vdle, 2);
            internal_forces();
            return;
        case 71: internal_forces(); return;
        case 553:
            // The forces go to the equations of the nodes' frames, as the
            // residual's do.
            calfint435(c.vcore, c.vfe, c.vpts, axis, ndim, n, c.type);
            turn(c.vfe, 1);
            return;
        case 554: clear(c.vfe, m); return;
        default:
            if (icod >= 50 && icod <= 59) residual();
            return;
        }
    }
};

} // namespace

void add_friction_beam_forces(FView<double> f, FView<double> bar, FView<double> kb, FView<double> uvec,
                              const std::array<double, 4> &c, int32_t ndim, int32_t n, bool bending) {
    const int32_t ndn = 3 * ndim - 2, nb = ndn - 1, mb = nb * n;
    for (int32_t i = 1; i <= n; ++i) {
        const double fi = bar(int64_t(i - 1) * ndim + 1);
        const int64_t at = int64_t(i - 1) * ndn;
        for (int32_t k = 1; k <= ndim; ++k) f(at + k) += c[std::size_t(k - 1)] * fi;
        f(at + ndn) += fi;
    }
    if (!bending) return;
    // Kb (u + s c, rotations); the zero section makes the slip term vanish.
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t k = 1; k <= nb; ++k) {
            double sum = 0.0;
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t l = 1; l <= nb; ++l) {
                    double u = uvec(int64_t(j - 1) * ndn + l);
                    if (l <= ndim) u += uvec(int64_t(j - 1) * ndn + ndn) * c[std::size_t(l - 1)];
                    sum += kb(int64_t(i - 1) * nb + k + int64_t((j - 1) * nb + l - 1) * mb) * u;
                }
            f(int64_t(i - 1) * ndn + k) += sum;
        }
}

void elm437(ElementCall &c) {
    FrictionBeam beam(c);
    beam.run();
}

} // namespace voran
