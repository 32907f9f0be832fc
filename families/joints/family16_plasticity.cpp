// Joint plasticity of family 16: point stresses from the jump (contr_ej for
// total values, contr2_ej for increments), the elastic trial of a step
// (trial_ej), the Mohr-Coulomb return with tensile cut-off and dilatancy
// (crit10_ej, proj_ej), the state of a point at the end of its step
// (cplas_ej) and the element residual (rs_ej).
//
// Stresses of point p: SN (tension positive), T1, T2 at 6 (p - 1) + 1..3.
// Internal values of point p after NCONT (cont word 1) in the state block:
// + 1 ETAT (0 elastic, 1 sliding, 2 open, -1 closed again), + 2 GAP (the
// separation of the faces of an open point, measured from where they touch
// without stress), + 3 KN (the normal stiffness with which an open point
// closes), + 4 the sliding divisor of the tangent form, + 5 and + 6 the
// state and divisor of the last matrix.  Then, after the NPG points' six,
// six more a point for the step in hand: + 1 to + 3 the elastic trial
// stresses, + 4 ETAT and + 5 GAP as the step started, + 6 the slip
// direction of the last matrix (an angle in the tangent plane, 3D).
//
// A point's stresses follow from the state its step (the increment) started
// from and the whole jump of the step: the elastic trial is that state plus
// the law's elastic stiffness times the jump, then the return onto the
// criterion.  A point that slid therefore unloads with the elastic
// stiffness and slides backward at the opposite limit, and the result of a
// step does not depend on the iterations that reached it.
#include "families/joints/family16.hpp"

#include "fe/local_frames.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace voran {

namespace {

int64_t internal(int32_t p, int32_t k) { return joint_internal(p, k); }

double radians(double degrees) { return degrees * (std::numbers::pi / 2.0) / 90.0; }

bool known_law(int32_t imod) {
    return imod == 1 || imod == 2 || imod == 3 || imod == 4 || imod == 101 || imod == 110;
}

// The local jump (JN, JT1, JT2) of every point of the element for the
// node values u, handed to `use` with the point's number.
template <class F> void point_jumps(FView<double> coord, FView<double> u, int32_t nno, std::string_view type,
                                    int32_t ndim, F use) {
    const JointShape shape = joint_shape(type);
    double w[9], xi[9], eta[9], n[16], dn[32];
    int32_t npg = 0;
    cpint16(npg, FView<double>(w, 9), FView<double>(xi, 9), FView<double>(eta, 9), type);
    for (int32_t p = 1; p <= npg; ++p) {
        inter16(xi[p - 1], ndim == 3 ? eta[p - 1] : 0.0, FView<double>(n, 16), FView<double>(dn, 32), type);
        JointFrame r;
        double detj = 0.0;
        jac16(FView<double>(dn, 32), coord, detj, ndim, r, p, nno, type);
        double j[3] = {};
        for (int32_t k = 1; k <= nno; ++k) {
            const double a = joint_face_sign(shape, k) * n[k - 1];
            for (int32_t d = 1; d <= ndim; ++d) j[d - 1] += a * u(int64_t(k - 1) * ndim + d);
        }
        double local[3] = {};
        for (int32_t i = 1; i <= ndim; ++i)
            for (int32_t d = 1; d <= ndim; ++d) local[i - 1] += r(i, d) * j[d - 1];
        use(p, local);
    }
}

// D_p times the local jump.
void point_stress(FView<double> d, int32_t p, int32_t ndim, const double *jump, double *s) {
    const int64_t base = int64_t(p - 1) * ndim * ndim;
    for (int32_t i = 1; i <= 3; ++i) s[i - 1] = 0.0;
    for (int32_t i = 1; i <= ndim; ++i)
        for (int32_t k = 1; k <= ndim; ++k) s[i - 1] += d(base + int64_t(k - 1) * ndim + i) * jump[k - 1];
}

// Under option PRC the first iteration of the first increment carries the
// prescribed node values as they come: no point is corrected.
bool prescribed_start() { return preco.in_force == 1 && bfgs.iter == 1 && bfgs.incr == 1; }

} // namespace

int64_t joint_internal(int32_t p, int32_t k) { return int64_t{cont.nsig} + 6 * int64_t(p - 1) + k; }
int64_t joint_step_value(int32_t p, int32_t k, int32_t npg) {
    return int64_t{cont.nsig} + 6 * int64_t(npg) + 6 * int64_t(p - 1) + k;
}

void contr2_ej(int32_t imod, FView<double> sig, FView<double> coord, FView<double> du, FView<double> d, int32_t nno,
               std::string_view type, int32_t ndim) {
    if (!known_law(imod)) stop_with_text("IMOD INCONNU CONTR_EJ");
    point_jumps(coord, du, nno, type, ndim, [&](int32_t p, const double *jump) {
        double s[3];
        point_stress(d, p, ndim, jump, s);
        const int64_t b = 6 * int64_t(p - 1);
        sig(b + 1) += s[0];
        sig(b + 2) += s[1];
        if (ndim == 2)
            sig(b + 3) = 0.0;
        else
            sig(b + 3) += s[2];
    });
}

void contr_ej(int32_t imod, FView<double> p, FView<double> coord, FView<double> sig, FView<double> v,
              FView<double> u, FView<double> d, int32_t nno, std::string_view type, int32_t ndim) {
    (void)p;
    if (!known_law(imod)) stop_with_text("IMOD INCONNU CONTR_EJ");
    const bool elastic = imod == 1 || imod == 101;
    point_jumps(coord, u, nno, type, ndim, [&](int32_t q, const double *jump) {
        double s[3];
        point_stress(d, q, ndim, jump, s);
        const int64_t b = 6 * int64_t(q - 1);
        const bool open = !elastic && v(internal(q, 1)) == 2.0;
        sig(b + 1) = open ? 0.0 : s[0];
        sig(b + 2) = open ? 0.0 : s[1];
        sig(b + 3) = open || ndim == 2 ? 0.0 : s[2];
    });
}

void trial_ej(int32_t imod, FView<double> p, FView<double> coord, FView<double> v, FView<double> du, int32_t npg,
              int32_t nno, std::string_view type, int32_t ndim, bool step_starts) {
    if (!known_law(imod)) stop_with_text("IMOD INCONNU CONTR_EJ");
    const JointStiffness k = joint_stiffness(imod, p, coord, ndim, nno);
    const auto step = [&](int32_t q, int32_t i) -> double & { return v(joint_step_value(q, i, npg)); };
    if (step_starts)
        for (int32_t q = 1; q <= npg; ++q) {
            const double etat = v(internal(q, 1)), gap = v(internal(q, 2));
            const bool open = etat == 2.0 && imod != 1 && imod != 101;
            for (int32_t i = 1; i <= 3; ++i) step(q, i) = open ? 0.0 : v(6 * int64_t(q - 1) + i);
            if (open) step(q, 1) = k.kn * gap;
            step(q, 4) = etat;
            step(q, 5) = gap;
        }
    point_jumps(coord, du, nno, type, ndim, [&](int32_t q, const double *jump) {
        step(q, 1) += k.kn * jump[0];
        step(q, 2) += k.kt * jump[1];
        step(q, 3) = ndim == 2 ? 0.0 : step(q, 3) + k.kt * jump[2];
    });
}

void proj_ej(double phi, double psi, double c, double rt, std::array<double, 3> &ds, double tau, double sn,
             double &etat, double kn_over_kt) {
    ds = {0.0, 0.0, 0.0};
    if (prescribed_start()) return;
    // With the plastic jump along the potential |TAU| + SN tan(PSI), a shear
    // correction LAMBDA goes with the normal one (Kn / Kt) LAMBDA tan(PSI):
    // the opening is tan(PSI) times the plastic slip.
    const double tp = std::tan(phi), ts = kn_over_kt * std::tan(psi);
    const double f = std::fabs(tau) + sn * tp - c;
    const double tol = 1e-7 * (c - sn * tp);
    if (f < tol) {
        // Elastic in shear: the tensile strength alone decides.
        if (sn > rt) {
            etat = 2.0;
            ds[0] = -sn;
            ds[1] = -tau;
        }
        return;
    }
    // Sliding: the point opens when the stress it slides to is beyond the
    // tensile strength (the dilatancy may bring a tensile trial back).
    const double lambda = f / (1.0 + tp * ts);
    double taup = 0.0, snp = 0.0;
    if (tau > 0.0) {
        taup = tau - lambda;
        if (taup < 0.0) {
            taup = 0.0;
            snp = sn - tau * ts;
        } else {
            snp = sn - lambda * ts;
        }
    } else {
        taup = tau + lambda;
        if (taup > 0.0) {
            taup = 0.0;
            snp = sn + tau * ts;
        } else {
            snp = sn - lambda * ts;
        }
    }
    if (snp > rt) {
        etat = 2.0;
        snp = 0.0;
        taup = 0.0;
    } else {
        etat = 1.0;
    }
    ds[0] = snp - sn;
    ds[1] = taup - tau;
}

void crit10_ej(std::array<double, 3> &s, FView<double> p, int32_t ndim, double &etat, int32_t imod,
               double kn_over_kt) {
    double rt = 0.0, c = 0.0, phi = 0.0, psi = 0.0;
    if (imod == 2 || imod == 4) {
        rt = p(2);
        c = p(3);
        phi = radians(p(4));
        psi = radians(p(5));
    } else if (imod == 110) {
        rt = p(3);
        c = p(4);
        phi = radians(p(5));
        psi = radians(p(6));
    } else if (imod == 3) {
        // Perfect sliding carries no shear; its tensile strength opens it.
        if (prescribed_start()) return;
        s[1] = s[2] = 0.0;
        if (s[0] > p(2)) {
            etat = 2.0;
            s[0] = 0.0;
        }
        return;
    } else {
        return;
    }
    double tau = s[1], e1 = 1.0, e2 = 0.0;
    if (ndim == 3) {
        tau = std::sqrt(s[1] * s[1] + s[2] * s[2]);
        if (tau == 0.0) {
            e1 = e2 = 0.5;
        } else {
            e1 = s[1] / tau;
            e2 = s[2] / tau;
        }
    }
    std::array<double, 3> ds{};
    const double etat_in = etat;
    proj_ej(phi, psi, c, rt, ds, tau, s[0], etat, kn_over_kt);
    // A joint in tension does not dilate: a return whose dilatancy would
    // leave the point in tension is made without it.
    if (psi != 0.0 && s[0] + ds[0] > 0.0) {
        etat = etat_in;
        proj_ej(phi, 0.0, c, rt, ds, tau, s[0], etat, kn_over_kt);
    }
    s[0] += ds[0];
    s[1] += e1 * ds[1];
    s[2] += e2 * ds[1];
}

void cplas_ej(int32_t imod, std::array<double, 3> &s, FView<double> p, FView<double> v, int32_t ip, int32_t ndim,
              int32_t npg, JointStiffness k) {
    const double before = v(internal(ip, 1));
    const double etat0 = v(joint_step_value(ip, 4, npg)), gap0 = v(joint_step_value(ip, 5, npg));
    double etat = etat0, gap = 0.0;
    if (imod == 1 || imod == 101) {
        etat = 0.0;
    } else if (known_law(imod)) {
        // The trial's normal stress is Kn times the jump past the point
        // where the faces touch without stress.
        const double opening = k.kn > 0.0 ? s[0] / k.kn : 0.0;
        bool settled = false;
        if (etat0 == 2.0) {
            if (s[0] >= 0.0) {
                // Still apart: nothing crosses the gap.
                gap = opening;
                s = {0.0, 0.0, 0.0};
                settled = true;
            } else {
                // The faces meet again within the step: the overlap
                // bears, the slip bears from the moment of contact.
                const double before_contact = std::clamp(k.kn * gap0 / (k.kn * gap0 - s[0]), 0.0, 1.0);
                s[1] *= 1.0 - before_contact;
                s[2] *= 1.0 - before_contact;
                etat = -1.0;
            }
        }
        if (!settled) {
            // A point slides only while its return corrects it.
            if (etat == 1.0) etat = 0.0;
            crit10_ej(s, p, ndim, etat, imod, k.kt > 0.0 ? k.kn / k.kt : 1.0);
            if (etat == 2.0) gap = opening;
        }
        v(internal(ip, 3)) = k.kn;
    } else {
        lwrite(6, std::string("Loi de comportement non prevue pour elts EJ"));
        lwrite(6, std::string("Arret dans CPLAS_EJ. IMOD="), imod);
        stop_at_once({});
    }
    // A point that opens, closes or stops sliding changes its stiffness:
    // the matrix is built again.
    if (etat == 1.0 && before != 1.0) ejoin.word1 = 1;
    if ((etat == 2.0) != (before == 2.0) || (before == 1.0 && etat != 1.0)) {
        ejoin.word1 = 1;
        ejoin.word2 = 1;
    }
    v(internal(ip, 1)) = etat;
    v(internal(ip, 2)) = gap;
    for (int32_t i = 1; i <= 3; ++i) v(6 * int64_t(ip - 1) + i) = s[static_cast<std::size_t>(i - 1)];
}

void rs_ej(FView<int32_t> kprop, FView<double> p, FView<double> coord, FView<double> sigout, FView<double> v,
           FView<double> fe, int32_t npg, int32_t ndim, int32_t icod, int32_t nno, std::string_view type,
           int32_t ndle) {
    const int32_t ncont = cont.nsig, imod = kprop(1);
    FArray<double> b(std::max(ncont, 1));
    for (int32_t i = 1; i <= ncont; ++i) b(i) = v(i);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    for (int32_t i = 1; i <= ndle; ++i) fe(i) = 0.0;
    if (icod > 50) {
        const JointStiffness k = joint_stiffness(imod, p, coord, ndim, nno);
        for (int32_t q = 1; q <= npg; ++q) {
            std::array<double, 3> s{};
            for (int32_t i = 1; i <= 3; ++i) s[static_cast<std::size_t>(i - 1)] = v(joint_step_value(q, i, npg));
            cplas_ej(imod, s, p, v, q, ndim, npg, k);
            for (int32_t i = 1; i <= 3; ++i) sigout(6 * int64_t(q - 1) + i) = s[static_cast<std::size_t>(i - 1)];
        }
    }
    if (icod == 54) return;
    const int32_t imet = plas.imet;
    // The initial-stress methods, accelerated (11 to 13) or not, and the
    // mixed one: what the correction removed.
    if (imet == 1 || imet == 3 || (imet >= 11 && imet <= 13)) {
        for (int32_t q = 1; q <= npg; ++q)
            for (int32_t i = 1; i <= 3; ++i) b(6 * int64_t(q - 1) + i) -= v(6 * int64_t(q - 1) + i);
    } else if (imet == 2) {
        for (int32_t i = 1; i <= ncont; ++i) b(i) = sigout(i);
    } else if (imet > 100 && (icod == 51 || icod == 75)) {
        // The whole step's correction is what the return removed from the
        // trial; the residual takes its change since the last iteration,
        // the previous one kept after each point's stresses in the result
        // row (values 4 to 6), cleared when code 75 stores the step.
        for (int32_t q = 1; q <= npg; ++q)
            for (int32_t i = 1; i <= 3; ++i) {
                const int64_t k = 6 * int64_t(q - 1) + i;
                const double correction = b(k) - v(k);
                b(k) = correction - sigout(k + 3);
                sigout(k + 3) = icod == 75 ? 0.0 : correction;
            }
    } else {
        stop_with_text("valeur de IMET incompatible avec les joints");
    }
    if (inat == 3) stop_with_text("ELEMENTS DE JOINT NON DISPO EN CONTRAINTE PLANE");
    if (inat <= 2) sigis_ej(fe, b.view(), coord, ndle, nno, type, ndim, 6, inat);
    if (crep.nrepe != 0) tradep(fe, ndim, ndim, 1, crep.nrepe, crep.positions.view(), crep.angles.view());
    for (int32_t i = 1; i <= ndle; ++i) fe(i) = -fe(i);
}

} // namespace voran
