// Stiffness of the joint elements of family 16.  Each point relates the
// local jump (opening, slips) to the local stresses (SN, T1[, T2]) through
// D = diag(Kn, Kt[, Kt]).  The elastic form (cald16) goes with the total
// stresses, the tangent form (caldp16) with the element matrix and the
// stress increments; both follow the law and the stored point states.
//
//   law (IMOD)              Kn          Kt            E = element size
//   1 adhesion              P1/E        P1/E
//   2, 4 Coulomb friction   P1/E/10     P1/E/100      (4 tangent: P1/E/100 both)
//   3 perfect sliding       P1/E        0
//   101 linear elasticity   P1          P2
//   110 Mohr-Coulomb        P1          P2
//   0 switched off          0 (elastic form), P1/E/100 (tangent form)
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

// Point state and its place in the state block.
int64_t internal(int32_t p, int32_t k) { return int64_t{cont.nsig} + 6 * int64_t(p - 1) + k; }

// Internal value k of point p; 0 (elastic) when the module keeps no state
// block for the element (a linear module).
double value_of(FView<double> v, int32_t p, int32_t k) {
    const int64_t i = internal(p, k);
    return i <= v.size() ? v(i) : 0.0;
}
void store(FView<double> v, int32_t p, int32_t k, double x) {
    const int64_t i = internal(p, k);
    if (i <= v.size()) v(i) = x;
}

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

void cald16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
            int32_t npg, int32_t nno, int32_t ndim) {
    start(d, kprop, npg, ndim);
    if (im == -1) stop_with_text("IMOD=-1 DANS CALD16");
    double kn = 0.0, kt = 0.0;
    bool open_points_carry_nothing = false;
    switch (im) {
    case 0: return;
    case 1: kn = kt = p(1) / tail16(coord, ndim, nno); break;
    case 101: kn = p(1); kt = p(2); break;
    case 2:
    case 4: {
        const double e = tail16(coord, ndim, nno);
        kn = p(1) / e / 10.0;
        kt = p(1) / e / 100.0;
        open_points_carry_nothing = true;
        break;
    }
    case 3:
        kn = p(1) / tail16(coord, ndim, nno);
        kt = 0.0;
        open_points_carry_nothing = true;
        break;
    case 110:
        kn = p(1);
        kt = p(2);
        open_points_carry_nothing = true;
        break;
    default: unknown_law("CALD16", im);
    }
    for (int32_t q = 1; q <= npg; ++q) {
        if (open_points_carry_nothing && value_of(v, q, 1) == 2.0) continue;
        put(d, q, ndim, kn, kt);
    }
}

void caldp16(FView<double> p, FView<double> coord, int32_t im, FView<int32_t> kprop, FView<double> v, FView<double> d,
             int32_t npg, int32_t nno, int32_t ndim, JointTangentUse use) {
    start(d, kprop, npg, ndim);
    if (im == -1) stop_with_text("IMOD=-1 DANS CALDP16");
    if (im != 0 && im != 1 && im != 2 && im != 3 && im != 4 && im != 101 && im != 110) unknown_law("CALDP16", im);
    const double e = im >= 0 && im <= 4 ? tail16(coord, ndim, nno) : 1.0;
    switch (im) {
    case 0:
    case 1: {
        const double k = im == 0 ? p(1) / e / 100.0 : p(1) / e;
        for (int32_t q = 1; q <= npg; ++q) put(d, q, ndim, k, k);
        return;
    }
    case 101:
        for (int32_t q = 1; q <= npg; ++q) put(d, q, ndim, p(1), p(2));
        return;
    case 2:
    case 4: {
        const double kn = im == 2 ? p(1) / e / 10.0 : p(1) / e / 100.0, kt = p(1) / e / 100.0;
        // A single open point removes the stiffness of the whole element.
        double smax = -1.0;
        for (int32_t q = 1; q <= npg; ++q) smax = std::max(smax, value_of(v, q, 1));
        if (smax == 2.0) return;
        for (int32_t q = 1; q <= npg; ++q) {
            const double s = value_of(v, q, 1);
            if (s == 0.0 || s == 1.0 || s == -1.0)
                put(d, q, ndim, kn, kt);
            else if (s != 2.0)
                unexpected_state(s);
        }
        return;
    }
    default: break;
    }
    // The sliding rule of laws 3 and 110: a sliding point keeps its full
    // shear stiffness only at the first iteration of the first increment.
    const double kn = im == 3 ? p(1) / e : p(1), kt = im == 3 ? 0.0 : p(2);
    for (int32_t q = 1; q <= npg; ++q) {
        double s = value_of(v, q, 1);
        if (s > 0.0 && s < 1.0) stop_with_text("PB ROUTINE CALDP16");
        double r = bfgs.incr == 1 && bfgs.iter == 1 ? 1.0 : 1000.0;
        store(v, q, 4, r);
        if (use == JointTangentUse::Assembly) {
            // The state and divisor that the assembled matrix holds.
            store(v, q, 5, s + 10.0);
            store(v, q, 6, r);
        } else if (use == JointTangentUse::Residual && value_of(v, q, 5) >= 9.0) {
            // The stress increments of a correction solved with the
            // assembled matrix follow that matrix: a point that started
            // sliding since keeps the stiffness it was assembled with, or
            // the force it does not take would be lost from the balance.
            s = value_of(v, q, 5) - 10.0;
            r = value_of(v, q, 6);
        }
        // A point closed again after an opening bears as an elastic one:
        // its faces are back in contact and it has not slid since.
        if (s == 0.0 || s == -1.0)
            put(d, q, ndim, kn, kt);
        else if (s == 1.0)
            put(d, q, ndim, kn, kt / r);
        else if (s != 2.0)
            unexpected_state(s);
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
