// Stiffness of the joint elements of family 16.  Each point relates the
// local jump (opening, slips) to the local stresses (SN, T1[, T2]) through
// D = diag(Kn, Kt[, Kt]).  The elastic form (cald16) goes with the total
// stresses, the tangent form (caldp16) with the element matrix and the
// stress increments; both follow the law and the stored point states.
//
//   law (IMOD)              Kn          Kt            E = element size
//   1 adhesion              P1/E        P1/E
//   2 Coulomb friction      P1/E/10     P1/E/100
//   4 Coulomb friction      P1/E/100    P1/E/100
//   3 perfect sliding       P1/E        0
//   101 linear elasticity   P1          P2
//   110 Mohr-Coulomb        P1          P2
//   0 switched off          0 (elastic form), P1/E/100 (tangent form)
//
// Law 4 is law 2 with a normal stiffness ten times smaller, equal to its
// shear stiffness: its faces close ten times more under the same pressure.
// Both forms take it, so that the matrix of an elastic point is the law's
// own stiffness (a matrix softer than the law would make the iterations
// diverge).
#include "families/joints/family16.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Value i of the state block; 0 (elastic, no stress) when the module keeps
// no state block for the element (a linear module).
double block_value(FView<double> v, int64_t i) { return i <= v.size() ? v(i) : 0.0; }
void store_at(FView<double> v, int64_t i, double x) {
    if (i <= v.size()) v(i) = x;
}
// Internal value k of point p.
double value_of(FView<double> v, int32_t p, int32_t k) { return block_value(v, joint_internal(p, k)); }
void store(FView<double> v, int32_t p, int32_t k, double x) { store_at(v, joint_internal(p, k), x); }

void put(FView<double> d, int32_t p, int32_t ndim, double kn, double kt) {
    const int64_t base = int64_t(p - 1) * ndim * ndim;
    d(base + 1) = kn;
    d(base + ndim + 2) = kt;
    if (ndim == 3) d(base + 9) = kt;
}

// Common start: D cleared, the problem kind checked; the 2D kind or 0.
int32_t start(FView<double> d, FView<int32_t> kprop, int32_t npg, int32_t ndim) {
    for (int64_t i = 1; i <= int64_t{ndim} * ndim * npg; ++i) d(i) = 0.0;
    if (ndim != 2) return 0;
    const int32_t inat = kprop(2);
    if (inat == 3) stop_at_once({" Contraintes planes non prevues", " en 2D pour les elements de joint"});
    return inat;
}

[[noreturn]] void unknown_law(const char *routine, int32_t im) {
    stop_at_once({std::string(" ") + routine + " : Modele de comportement non prevu",
                  " pour les elements de joint IMOD=" + std::to_string(im)});
}

[[noreturn]] void unexpected_state(double h) {
    fwrite(6, "(' H=',1P,E14.6)", h);
    stop_with_text("CAS NON PREVU DANS CALDP16");
}

} // namespace

JointStiffness joint_stiffness(int32_t im, FView<double> p, FView<double> coord, int32_t ndim, int32_t nno) {
    switch (im) {
    case 1: {
        const double k = p(1) / tail16(coord, ndim, nno);
        return {k, k};
    }
    case 2: {
        const double e = tail16(coord, ndim, nno);
        return {p(1) / e / 10.0, p(1) / e / 100.0};
    }
    case 4: {
        const double k = p(1) / tail16(coord, ndim, nno) / 100.0;
        return {k, k};
    }
    case 3: return {p(1) / tail16(coord, ndim, nno), 0.0};
    case 101:
    case 110: return {p(1), p(2)};
    default: return {};
    }
}

void cald16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
            int32_t npg, int32_t nno, int32_t ndim) {
    start(d, kprop, npg, ndim);
    if (im == -1) stop_with_text("IMOD=-1 DANS CALD16");
    if (im == 0) return;
    if (im != 1 && im != 2 && im != 3 && im != 4 && im != 101 && im != 110) unknown_law("CALD16", im);
    const JointStiffness k = joint_stiffness(im, p, coord, ndim, nno);
    const bool open_points_carry_nothing = im != 1 && im != 101;
    for (int32_t q = 1; q <= npg; ++q) {
        if (open_points_carry_nothing && value_of(v, q, 1) == 2.0) continue;
        put(d, q, ndim, k.kn, k.kt);
    }
}

void caldp16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
             int32_t npg, int32_t nno, int32_t ndim, JointTangentUse use) {
    start(d, kprop, npg, ndim);
    if (im == -1) stop_with_text("IMOD=-1 DANS CALDP16");
    if (im != 0 && im != 1 && im != 2 && im != 3 && im != 4 && im != 101 && im != 110) unknown_law("CALDP16", im);
    // A switched-off element keeps a hundredth of its coefficient, so that
    // its nodes stay in the system.
    const double off = im == 0 ? p(1) / tail16(coord, ndim, nno) / 100.0 : 0.0;
    const JointStiffness k = im == 0 ? JointStiffness{off, off} : joint_stiffness(im, p, coord, ndim, nno);
    if (im == 0 || im == 1 || im == 101) {
        for (int32_t q = 1; q <= npg; ++q) put(d, q, ndim, k.kn, k.kt);
        return;
    }
    if (im == 2 || im == 4) {
        // A single open point removes the stiffness of the whole element.
        double smax = -1.0;
        for (int32_t q = 1; q <= npg; ++q) smax = std::max(smax, value_of(v, q, 1));
        if (smax == 2.0) return;
        for (int32_t q = 1; q <= npg; ++q) {
            const double s = value_of(v, q, 1);
            if (s == 0.0 || s == 1.0 || s == -1.0)
                put(d, q, ndim, k.kn, k.kt);
            else if (s != 2.0)
                unexpected_state(s);
        }
        return;
    }
    // The sliding rule of laws 3 and 110: the matrix keeps the full shear
    // stiffness of a sliding point only at the first iteration of the first
    // increment, a thousandth of it after (the point's stresses always
    // follow the law's elastic stiffness from the state its step started
    // from, whatever the matrix).
    const double kn = k.kn, kt = k.kt;
    for (int32_t q = 1; q <= npg; ++q) {
        double s = value_of(v, q, 1);
        if (s > 0.0 && s < 1.0) stop_with_text("PB ROUTINE CALDP16");
        double r = bfgs.incr == 1 && bfgs.iter == 1 ? 1.0 : 1000.0;
        // The direction of the slip in 3D: that of the point's shear.
        const int64_t head = 6 * int64_t(q - 1);
        double slip = std::atan2(block_value(v, head + 3), block_value(v, head + 2));
        const int64_t slip_at = joint_step_value(q, 6, npg);
        store(v, q, 4, r);
        if (use == JointTangentUse::Assembly) {
            // The state, divisor and slip direction that the assembled
            // matrix holds.
            store(v, q, 5, s + 10.0);
            store(v, q, 6, r);
            store_at(v, slip_at, slip);
        } else if (use == JointTangentUse::Residual && value_of(v, q, 5) >= 9.0) {
            // The stress increments of a correction solved with the
            // assembled matrix follow that matrix: a point that started
            // sliding since keeps the stiffness it was assembled with, or
            // the force it does not take would be lost from the balance.
            s = value_of(v, q, 5) - 10.0;
            r = value_of(v, q, 6);
            slip = block_value(v, slip_at);
        }
        // A point closed again after an opening bears as an elastic one:
        // its faces are back in contact and it has not slid since.
        if (s == 0.0 || s == -1.0) {
            put(d, q, ndim, kn, kt);
        } else if (s == 1.0 && ndim == 2) {
            put(d, q, ndim, kn, kt / r);
        } else if (s == 1.0) {
            // Only the slip direction e softens: across it the shear of
            // the point turns with the slip, with a stiffness that tends
            // to Kt as the slip of the step shrinks, and a matrix softer
            // than that would make the iterations diverge.  Shear block
            // Kt (I - e e^T) + (Kt / r) e e^T.
            const double e1 = std::cos(slip), e2 = std::sin(slip), soft = kt / r - kt;
            const int64_t base = int64_t(q - 1) * 9;
            d(base + 1) = kn;
            d(base + 5) = kt + soft * e1 * e1;
            d(base + 9) = kt + soft * e2 * e2;
            d(base + 6) = d(base + 8) = soft * e1 * e2;
        } else if (s != 2.0) {
            unexpected_state(s);
        }
    }
}

void rigiso16(FView<double> ke, FView<double> coord, FView<double> w, FView<double> n, FView<double> dn,
              FView<double> d, int32_t npg, int32_t nno, int32_t idle, std::string_view type, int32_t inat,
              int32_t ndim) {
    const JointShape shape = joint_shape(type);
    for (int64_t i = 1; i <= int64_t{idle} * idle; ++i) ke(i) = 0.0;
    for (int32_t q = 1; q <= npg; ++q) {
        const FView<double> nq = n.at(int64_t(q - 1) * nno + 1);
        JointFrame r;
        double detj = 0.0;
        jac16(dn.at(int64_t(q - 1) * (ndim - 1) * nno + 1), coord, detj, ndim, r, q, nno, type);
        // G = R^T D R.
        double g[3][3] = {};
        const int64_t base = int64_t(q - 1) * ndim * ndim;
        for (int32_t i = 1; i <= ndim; ++i)
            for (int32_t j = 1; j <= ndim; ++j) {
                double s = 0.0;
                for (int32_t a = 1; a <= ndim; ++a)
                    for (int32_t b = 1; b <= ndim; ++b) s += r(a, i) * d(base + int64_t(b - 1) * ndim + a) * r(b, j);
                g[i - 1][j - 1] = s;
            }
        double c = w(q) * detj;
        if (ndim == 2 && inat == 2) {
            double radius = 0.0;
            for (int32_t k = 1; k <= nno; ++k) radius += nq(k) * coord(2 * (k - 1) + 1);
            c *= 3.141592653 * radius;
        }
        // KE += B^T (c G) B with B(d, NDIM (k - 1) + d) = S(k) N_k.
        for (int32_t k = 1; k <= nno; ++k) {
            const double ak = joint_face_sign(shape, k) * nq(k);
            for (int32_t l = 1; l <= nno; ++l) {
                const double al = joint_face_sign(shape, l) * nq(l);
                for (int32_t i = 1; i <= ndim; ++i)
                    for (int32_t j = 1; j <= ndim; ++j) {
                        const int64_t row = int64_t(k - 1) * ndim + i, col = int64_t(l - 1) * ndim + j;
                        ke((col - 1) * idle + row) += ak * c * g[i - 1][j - 1] * al;
                    }
            }
        }
    }
}

} // namespace voran
