// Element routine of family 3, the plane beams (PB, 2 or 3 nodes, U, V and
// the rotation per node).  The group's IMOD chooses the stiffness
// formulation (plane_beam_stiffness.cpp) and the internal-force recovery.
//
//   ICOD               computes
//   1, 11, 12          no integration points (NPI = 0)
//   2, 21, 213, 22     stiffness
//   6, 513             stiffness, then K U (6 under DUVU: the forces by
//                      component, all U forces, then V, then the moments)
//   510, 520           stiffness, then K U over the first 6 terms
//   3                  consistent mass
//   24, 624            a K + b M (624: then K U)
//   8                  self weight of the body force in the stored vector
//   9                  forces of the internal forces in the result vector
//   222, 223           geometric stiffness of the displacements (223: of
//                      the stored axial force, plus the stiffness), 2 nodes
//   7, 703             internal forces
//   71                 internal forces; under DUVU, VUDI and TCNL the
//                      element's nodal forces and values accumulated first
//   72, 721            middle moment := mean of the end moments; nothing
//   73                 stored vector := minus the result vector
//   51                 correction of IMOD 2 (reduced modulus) and IMOD 4
//                      (bounded bending moment)
//   553, 554           element vector := the result vector; := 0
//   710, 713           result vector := 0
//   any other          nothing
//
//   Result vector (9 values): N, T, M at node 1, node 2 and the middle.
//   Stored vector: 1 to NDLE the accumulated nodal forces, 7 to 9 the means
//   of 1-3 and 4-6, 10 to 9 + NDLE the accumulated degree-of-freedom values.
#include "families/beams/beam_patterns.hpp"
#include "families/beams/plane_beam.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// The tangent methods are not offered for plane beams.
[[noreturn]] void tangent_stop(std::string_view icod) {
    wlig("l+e", " ");
    wlig("l+e", " ICOD=" + std::string(icod) + " (methode tangente) : ");
    wlig("l+e", " Programmation non testee pour");
    wlig("l+e", " les poutres planes dans " + modex.keyword);
    wlig("l+e", " ");
    stop_at_once({});
}

bool module_is(std::string_view keyword) { return modex.keyword == keyword; }

// The lower triangle of the n x n matrix k from its upper one.
void mirror_upper(FView<double> k, int32_t n) {
    for (int32_t j = 2; j <= n; ++j)
        for (int32_t i = 1; i < j; ++i) k(j + int64_t{i - 1} * n) = k(i + int64_t{j - 1} * n);
}

// The stiffness, both triangles: some formulations write only the upper.
void full_stiffness(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t inel,
                    int32_t imod) {
    rigppg(vpe, vpg, vcore, k, inel, imod);
    mirror_upper(k, 3 * inel);
}

struct Elem03 {
    ElementCall &c;
    int32_t icod, inel, ndle, imod;

    explicit Elem03(ElementCall &call)
        : c(call), icod(call.icod), inel(call.inel), ndle(call.idle), imod(call.kprop(1)) {}

    void frames(int32_t size) const {
        if (c.nrep != 0) charep(c.vke, size, 3, 1, 2, c.nrep, c.krep, c.vrep);
    }
    void rotate_vdle() const {
        if (c.nrep != 0) tradep(c.vdle, 3, 2, 2, c.nrep, c.krep, c.vrep);
    }
    void stiffness_block() const {
        full_stiffness(c.vprel, c.vpree, c.vcore, c.vke, inel, imod);
        frames(3 * inel);
        comp(c.vke, 3 * inel);
    }
    void internal_forces() const { conppg(c.vdle, c.vcore, c.vpree, c.vprel, c.vpts, inel, imod, icod); }

    // to(7..9) := the means of from(1) and from(4), (2) and (5), (3) and (6).
    static void middle_means(FView<double> to, FView<double> from) {
        for (int32_t k = 1; k <= 3; ++k) to(6 + k) = (from(k) + from(3 + k)) / 2.0;
    }

    // Under DUVU the forces go by component: U of every node, V, moments.
    void forces_by_component() const {
        double by_component[9];
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t k = 1; k <= 3; ++k) by_component[(k - 1) * inel + n - 1] = c.vfe(3 * (n - 1) + k);
        for (int32_t i = 1; i <= 3 * inel; ++i) c.vfe(i) = by_component[i - 1];
    }

    void forces_of_internal_forces() const {
        const double dx = c.vcore(3) - c.vcore(1), dy = c.vcore(4) - c.vcore(2), l = std::sqrt(dx * dx + dy * dy);
        const double cs = dx / l, sn = dy / l;
        FView<double> s = c.vpts;
        const double f[9] = {s(1) * cs,           s(1) * sn,           s(3), -s(4) * cs, -s(4) * sn, -s(6),
                             -(s(1) - s(4)) * cs, -(s(1) - s(4)) * sn, -s(9)};
        for (int32_t i = 1; i <= 3 * inel; ++i) c.vfe(i) = f[i - 1];
    }

    void two_nodes_only() const {
        if (inel != 2) beam_stop("cas non prevu / ELEM03 / INEL <>2 / ICOD=" + std::to_string(icod));
    }

    void geometric_stiffness() const {
        for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) = 0.0;
        two_nodes_only();
        // The axial force comes from the values in global axes.
        rotate_vdle();
        ksigpp(c.vke, c.vcore, c.vdle, c.vprel, c.vpree);
        frames(6);
        comp(c.vke, 6);
    }

    void stiffness_and_geometric() const {
        two_nodes_only();
        for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) = 0.0;
        full_stiffness(c.vprel, c.vpree, c.vcore, c.vke, inel, imod);
        FArray<double> work(36);
        work.fill(0.0);
        ksigpp2(work.view(), c.vcore, c.vpts(1), c.vprel, c.vpree);
        for (int32_t i = 1; i <= 36; ++i) c.vke(i) += work(i);
        frames(6);
        comp(c.vke, 6);
    }

    void accumulated_forces() const {
        rotate_vdle();
        if (module_is("DUVU") || module_is("VUDI") || module_is("TCNL")) {
            stiffness_block();
            FArray<double> work(ndle);
            work.fill(0.0);
            multke(c.vke, c.vdle, work.view(), 3 * inel);
            for (int32_t i = 1; i <= ndle; ++i) {
                c.vlong(i) += work(i);
                c.vlong(9 + i) += c.vdle(i);
            }
        }
        middle_means(c.vlong, c.vlong);
        internal_forces();
    }

    void correction() const {
        rotate_vdle();
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
        if (inel == 3) middle_means(c.vpts, c.vpts);
        if (imod == 2) reduced_modulus();
        if (imod == 4) bounded_moment();
    }

    // The stored forces follow the modulus E of the group, reduced from
    // E_in, once: at the first iteration of the first increment.
    void reduced_modulus() const {
        if (bfgs.iter != 1 || bfgs.incr != 1) return;
        const double ratio = c.vprel(2) / c.vprel(4);
        for (int32_t i = 1; i <= ndle; ++i) {
            c.vfe(i) = -(ratio - 1.0) * c.vlong(i);
            c.vlong(i) *= ratio;
        }
    }

    // End moments beyond MOMNTMAX (P) or below -MOMNTMIN (B) are brought to
    // the bound, the other end moved by the same amount.
    void bounded_moment() const {
        FView<double> s = c.vpts, st = c.vlong, f = c.vfe;
        const double p = c.vprel(4), b = -c.vprel(5);
        const double m1 = s(3), m2 = s(6), d = m2 - m1;
        if (!(m1 < b || m2 < b || m1 > p || m2 > p)) return;
        auto set_ends = [&](double at1, double at2) {
            s(3) = st(3) = at1;
            s(6) = st(6) = at2;
        };
        if (m1 < b || m2 < b) {
            if (m1 < m2) {
                f(3) = b - m1;
                f(6) = -(b - m1);
                set_ends(b, b + d);
            } else if (m2 < m1) {
                f(3) = b - m2;
                f(6) = -(b - m2);
                set_ends(b - d, b);
            }
        }
        if (s(3) > p && s(3) > s(6)) {
            const double m = s(3);
            f(3) = p - m;
            f(6) = -(p - m);
            set_ends(p, p + d);
        } else if (s(6) > p && s(6) > s(3)) {
            const double m = s(6);
            f(6) = -(p - m);
            f(3) = p - m;
            set_ends(p - d, p);
        }
    }

    void run() const;
};

void Elem03::run() const {
    switch (icod) {
    case 2: case 21: case 213: case 22: stiffness_block(); return;
    case 6:
        stiffness_block();
        multke(c.vke, c.vdle, c.vfe, 3 * inel);
        if (module_is("DUVU")) forces_by_component();
        return;
    case 513:
        stiffness_block();
        multke(c.vke, c.vdle, c.vfe, 3 * inel);
        return;
    case 510: case 520:
        stiffness_block();
        multke(c.vke, c.vdle, c.vfe, 6);
        return;
    case 3:
        maspp(c.vprel(1), c.vpree, c.vprel, c.vcore, c.vke, inel);
        frames(3 * inel);
        comp(c.vke, 3 * inel);
        return;
    case 24: rgm03(c.vprel, c.vpree, c.vcore, c.vke, imod, inel, ndle, c.nrep, c.krep, c.vrep); return;
    case 624:
        rgm03(c.vprel, c.vpree, c.vcore, c.vke, imod, inel, ndle, c.nrep, c.krep, c.vrep);
        multke(c.vke, c.vdle, c.vfe, 3 * inel);
        return;
    case 8: poippg(c.vfe, c.vprel, c.vpree, c.vcore, c.vlong, inel); return;
    case 9: forces_of_internal_forces(); return;
    case 222: geometric_stiffness(); return;
    case 223: stiffness_and_geometric(); return;
    case 7: case 703:
        rotate_vdle();
        internal_forces();
        return;
    case 71: accumulated_forces(); return;
    case 72:
        rotate_vdle();
        c.vpts(9) = (c.vpts(3) + c.vpts(6)) / 2.0;
        return;
    case 721: rotate_vdle(); return;
    case 73:
        for (int32_t i = 1; i <= ndle; ++i) c.vlong(i) = -c.vpts(i);
        middle_means(c.vlong, c.vpts);
        return;
    case 51: correction(); return;
    case 553:
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = c.vpts(i);
        return;
    case 554:
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
        return;
    case 710: case 713:
        for (int32_t i = 1; i <= 9; ++i) c.vpts(i) = 0.0;
        return;
    default: return;
    }
}

} // namespace

void rgm03(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod, int32_t inel,
           int32_t ndle, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int64_t nn = int64_t{ndle} * ndle;
    full_stiffness(vpe, vpg, vcore, k, inel, imod);
    maspp(vpe(1), vpg, vpe, vcore, k.at(nn + 1), inel);
    for (int64_t i = 1; i <= nn; ++i) k(i) = comat.a * k(i) + comat.b * k(nn + i);
    if (nrep != 0) charep(k, 3 * inel, 3, 1, 2, nrep, krep, vrep);
    comp(k, 3 * inel);
}

void elem03(ElementCall &c) {
    if (plas.imet == 2 && modex.keyword == "DUVU") tangent_stop("21");
    if (c.icod == 22 && modex.keyword == "DYNL") tangent_stop("22");
    if (c.icod == 1 || c.icod == 11 || c.icod == 12) {
        c.npi = 0;
        return;
    }
    Elem03(c).run();
}

} // namespace voran
