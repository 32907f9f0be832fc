// Material matrices of the solid elements for the non-linear analyses:
// caldp1 (2D, family 1 and its reusers) and caldp2 (3D, family 2), with the
// elastoplastic point tangents of the classical criteria (over the swelling
// tangent for model 98 in 2D), the consistent tangent of model 106 and the
// ageing matrices of the hydrating-concrete laws.
//
//   2D plain matrices by columns: 3 x 3 over (xx, yy, xy) for plane strain
//   and plane stress, 4 x 4 over (xx, yy, xy, zz) in axisymmetry; 3D 6 x 6
//   over (xx, yy, zz, xy, yz, xz).  Mode 1 expands them into the material
//   blocks of rigiso.  Element state per point i (c = cont word 1, p = pint
//   word 1, s = 4 or 6): stress at s(i-1)+1, plastic strain at c+s(i-1)+1,
//   the four stored values at 2c+i, 2c+p+i, 2c+2p+i, 2c+3p+i.
#include "families/solids/solids.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"
#include "records/kernel.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

struct Lame {
    double lambda, mu;
};
Lame lame(double e, double nu) { return {e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)), e / (2.0 * (1.0 + nu))}; }

bool hydrating(int32_t imod) {
    return imod == 3 || imod == 5 || imod == 55 || imod == 105 || imod == 107 || imod == 119;
}

// The constitutive pass of DUVU and TCNL integrates models 3, 5 and 55 as
// linear elasticity of the group's E and nu: their points hold stresses,
// not the hydration their ageing matrix would read, and their tangent is
// that elasticity.
bool elastic_in_classical_pass(int32_t imod, int32_t icod) {
    return (imod == 3 || imod == 5 || imod == 55) && icod != 213 &&
           (modex.keyword == "DUVU" || modex.keyword == "TCNL");
}

// Isotropic plain matrix: ld 3 (plane), 4 (axisymmetric) or 6 (3D).
void isotropic(FView<double> d, int32_t ld, Lame l) {
    for (int32_t k = 1; k <= ld * ld; ++k) d(k) = 0.0;
    const auto D = [&](int32_t i, int32_t j) -> double & { return d(i + (j - 1) * ld); };
    const int32_t normals[3] = {1, 2, ld == 6 ? 3 : 4};
    const int32_t nn = ld == 3 ? 2 : 3;
    for (int32_t a = 0; a < nn; ++a)
        for (int32_t b = 0; b < nn; ++b) D(normals[a], normals[b]) = a == b ? l.lambda + 2.0 * l.mu : l.lambda;
    if (ld == 6)
        for (int32_t k = 4; k <= 6; ++k) D(k, k) = l.mu;
    else
        D(3, 3) = l.mu;
}

// (D n)_k over the components of the element's vector: 2 mu n_kk + lambda
// tr n for the normals, 2 mu n_ij for the shears.
void d_times(const Tensor &n, Lame l, int32_t ndim, double out[6]) {
    const double tr = n(1, 1) + n(2, 2) + n(3, 3);
    if (ndim == 2) {
        out[0] = 2.0 * l.mu * n(1, 1) + l.lambda * tr;
        out[1] = 2.0 * l.mu * n(2, 2) + l.lambda * tr;
        out[2] = 2.0 * l.mu * n(1, 2);
        out[3] = 2.0 * l.mu * n(3, 3) + l.lambda * tr;
    } else {
        out[0] = 2.0 * l.mu * n(1, 1) + l.lambda * tr;
        out[1] = 2.0 * l.mu * n(2, 2) + l.lambda * tr;
        out[2] = 2.0 * l.mu * n(3, 3) + l.lambda * tr;
        out[3] = 2.0 * l.mu * n(1, 2);
        out[4] = 2.0 * l.mu * n(2, 3);
        out[5] = 2.0 * l.mu * n(1, 3);
    }
}

// (T n)_k over the components of the 2D vector (xx, yy, xy, zz).
void swelling_times(const Mat9 &t, const Tensor &n, double out[6]) {
    Tensor tn;
    matdef(tn, t, n);
    out[0] = tn(1, 1);
    out[1] = tn(2, 2);
    out[2] = tn(1, 2);
    out[3] = tn(3, 3);
}

// Plane stress: D_e - u w^T, u = lambda/(lambda + 2 mu) (1, 1, 0), w =
// lambda (1, 1, 0), on the plane-strain 3 x 3 matrix d.
void plane_stress_elastic(FView<double> d, Lame l) {
    const double l2 = l.lambda + 2.0 * l.mu;
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 2; ++j) d(i + (j - 1) * 3) -= l.lambda / l2 * l.lambda;
}

// A point's stored state: sig the stored start stress (for the criteria
// whose procedure predicts elastically, the prediction of the last step),
// and, when the element's current stresses are at hand, `current` those
// of the point: the stress the step's return ended at.
struct PointState {
    Tensor sig, epsp, current;
    bool has_current = false;
    double q1 = 0.0, q2 = 0.0, q3 = 0.0, q4 = 0.0;
};

// The state point i started its increment from, in an element state laid
// out as vnoli: its start stress (block 1), plastic strain and values.
struct StartState {
    Tensor sig, epsp;
    double q1 = 0.0, q2 = 0.0;
};

StartState start_state(FView<double> start, int32_t i, int32_t ndim) {
    StartState s;
    const int32_t ns = ndim == 2 ? 4 : 6, c = cont.nsig, p = pint.npg_max;
    rvcone(ns * (i - 1), start, s.sig, ndim, 1);
    rvcone(c + ns * (i - 1), start, s.epsp, ndim, 1);
    s.q1 = start(2 * c + i);
    s.q2 = start(2 * c + p + i);
    return s;
}

PointState point_state(FView<double> vnoli, FView<double> vcone, int32_t i, int32_t ndim, bool stress_from_vcone) {
    PointState s;
    const int32_t ns = ndim == 2 ? 4 : 6, c = cont.nsig, p = pint.npg_max;
    rvcone(ns * (i - 1), stress_from_vcone ? vcone : vnoli, s.sig, ndim, 1);
    // DUVU's element stresses have the layout of the state's first block.
    if (modex.keyword == "DUVU" && vcone.size() >= int64_t{ns} * i) {
        rvcone(ns * (i - 1), vcone, s.current, ndim, 1);
        s.has_current = true;
    }
    rvcone(c + ns * (i - 1), vnoli, s.epsp, ndim, 1);
    s.q1 = vnoli(2 * c + i);
    s.q2 = vnoli(2 * c + p + i);
    s.q3 = vnoli(2 * c + 2 * p + i);
    s.q4 = vnoli(2 * c + 3 * p + i);
    return s;
}

// The point tangent of the classical criteria (matrep in 2D, matrp3 in 3D):
// out is the plain matrix (ld x ld) of the point.
// The stiffness t m m^T of the inclusion families of model 43 (directions
// and moduli t in ren, from calren) that are at neither of their limits,
// added to the elastic matrix (ld x ld; in 2D its in-plane 3 x 3 part).
void add_inclusion_stiffness(int32_t ndim, const PointState &st, FView<double> vprop, FView<double> ren,
                             FView<double> out, int32_t ld) {
    const int32_t n = std::min(static_cast<int32_t>(ren(1)), 2);
    for (int32_t i = 1; i <= n; ++i) {
        const double e = ndim == 2 ? vprop(8 * i + 1) : vprop(12 * i - 3);
        if (e < 1e-20) continue;
        const double t = ren(3 * i + 1);
        const double y = t * (ndim == 2 ? vprop(8 * i + 3) : vprop(12 * i - 1)) / e;
        const double ratio = ndim == 2 ? vprop(8 * i + 4) : vprop(12 * i);
        const double g = i == 1 ? st.q1 : st.q3;
        if (!(std::fabs(1.0 - g / y) >= 1e-8 && std::fabs(g / (y * ratio) + 1.0) >= 1e-8)) continue;
        const double a = ren(3 * i - 1) * kDegree, b = ren(3 * i) * kDegree;
        double v[6] = {};
        int32_t nv = 3;
        if (ndim == 2) {
            const double c = std::cos(a), si = std::sin(a);
            v[0] = c * c, v[1] = si * si, v[2] = c * si;
        } else {
            // The direction of the family's stress update.
            const double dx = std::cos(a) * std::cos(b), dy = std::sin(a) * std::cos(b), dz = std::sin(b);
            v[0] = dx * dx, v[1] = dy * dy, v[2] = dz * dz, v[3] = dx * dy, v[4] = dy * dz, v[5] = dx * dz;
            nv = 6;
        }
        for (int32_t j = 1; j <= nv; ++j)
            for (int32_t k = 1; k <= nv; ++k) out(k + (j - 1) * ld) += t * v[k - 1] * v[j - 1];
    }
}

// The point tangent of the classical criteria (above).  With keep_elastic,
// a point that stays elastic on the group's own elastic matrix (E and nu of
// VPROP, nothing added) gets no matrix: the result is true and out is left
// for the caller, which has that matrix already.
// The models of procedure 0 whose elasticity is the isotropic one of E and
// nu (tplane's moduli): their step's tangent follows from their return.
bool isotropic_return(int32_t m) {
    return (m != 25 && m != 34 && m != 35 && m != 36 && m != 37 && m != 40 && procedure_code(m) == 0) || m == 49;
}

bool point_tangent(int32_t ndim, PointState st, FView<double> vprop, FView<int32_t> kprop, int32_t icod,
                   FView<double> out, FView<double> ren = FView<double>(), bool keep_elastic = false,
                   const StartState *start = nullptr) {
    const int32_t m = kprop(1), inat = ndim == 2 ? kprop(2) : 0;
    // The swelling model 98 in 2D: Mohr-Coulomb on its converted parameters
    // over the swelling tangent.
    const bool swelling = ndim == 2 && m == 98;
    double e = vprop(2), nu = vprop(3);
    if (ndim == 2 && m == 25) {
        e = vprop(2) + st.q2 * vprop(4);
        nu = vprop(3) + st.q2 * vprop(5);
    }
    if (ndim == 3 && m == 94) {
        e = st.q3;
        nu = st.q4;
    }
    // The Duncan laws (81, 82) keep the point's moduli, those its last step
    // took, in HV2 (E) and HV1 (nu): under the tangent method their matrix
    // is that elasticity, not the group's E, which may lie far from the
    // law's K Pa (s3/Pa)^n (an E below half of it made every iteration
    // overshoot: NaN).  The initial-stress method keeps the group's
    // elasticity, which its stress pass adds the corrections with.
    const bool point_moduli = (m == 81 || m == 82) && plas.imet == 2 && st.q2 > 0.0 && std::isfinite(st.q2);
    if (point_moduli) {
        e = st.q2;
        nu = st.q1;
    }
    // Model 44 under the tangent method: the modulus its step took, EUR at
    // a point that ended it unloaded or reloading (HV3 1 or 2), E on the
    // virgin curve; the initial-stress method keeps its iteration matrix.
    const bool unloading_modulus = m == 44 && plas.imet == 2 && st.q3 > 0.0 && vprop(7) > 0.0;
    if (unloading_modulus) e = vprop(7);
    double f = -1.0, h = 0.0;
    Tensor df, dg;
    // The power law with Mohr-Coulomb (90) or with its hardening (91): the
    // criterion's record and model from convpm, the elasticity of the
    // moduli at the stress the step ended at, that of the tangent method's
    // matrix (the initial-stress method keeps the group's, which its
    // stress pass adds the corrections with).
    const bool power_law = m == 90 || m == 91;
    FArray<double> power_record;
    FArray<int32_t> power_kprop;
    if (power_law) {
        power_record = FArray<double>(50);
        power_kprop = FArray<int32_t>(kprop.size());
        for (int64_t k = 1; k <= kprop.size(); ++k) power_kprop(k) = kprop(k);
        convpm(vprop, power_record.view(), 50, m, power_kprop(1));
        Mat9 moduli;
        double et = 0.0, nut = 0.0;
        matrnl(st.has_current ? st.current : st.sig, vprop, moduli, m, ndim == 2 ? kprop(2) : 0, et, nut);
        power_record(2) = et;
        power_record(3) = nut;
        if (plas.imet == 2) {
            e = et;
            nu = nut;
        }
    }
    // The non-linear elastic models that compute a stress without a
    // criterion (76 to 82, 84 to 88): their points take the elastic matrix.
    const bool elastic_only = (m >= 76 && m <= 82) || (m >= 84 && m <= 88);
    const bool has_criterion = !elastic_only && !power_law && (ndim == 2 ? (m >= 10 && m != 25) : m != 94);
    // The return decides: a point whose step ended away from its elastic
    // prediction went plastic, one that ended on it stayed elastic (the
    // sign of F on a state returned to F = 0 is its round-off).  The
    // gradients and the law's own hardening modulus are then those of the
    // stress the return ended at; the Mohr-Coulomb faces of criterion 10
    // are weighed just outside it, a hundredth of the way back to the
    // prediction: each face by how far the return came across it.
    const int32_t km = m >= 1 && m <= 100 ? procedure_code(m) : -1;
    const bool from_return = has_criterion && st.has_current && start != nullptr && !swelling &&
                             (km == 0 || km == 10 || km == 11 || km == 12);
    if (from_return) {
        bool moved = false;
        for (int32_t k = 1; k <= 9; ++k) moved = moved || st.current(k) != st.sig(k);
        // The cap of model 30, R^2 J2 + (I1 - L)^2, has no elastic domain:
        // a point on it holds no shear stress and the tangent of its return
        // has no shear stiffness.  Its points keep the elastic matrix; the
        // returns from the state the increment started from still give the
        // law's stresses, at the convergence rate of the initial-stress
        // method.
        if (m == 30) moved = false;
        // Model 44's step went plastic where it added plastic strain: the
        // stress it keeps is its prediction only after an increment (at the
        // first matrix, before any, it holds none, and a point at rest at an
        // all-round start took the tangent of the criterion's apex, which
        // has no stiffness).
        if (m == 44) {
            moved = false;
            for (int32_t k = 1; k <= 9; ++k) moved = moved || st.epsp(k) != start->epsp(k);
        }
        // A step from the state its increment started from: the tangent
        // of the return itself, d sigma / d eps of the step (over the
        // plane-strain, axisymmetric or 3D components; a plane-stress point
        // takes the elastoplastic tangent below, condensed).
        const int32_t inat_s = ndim == 2 ? kprop(2) : 0;
        const int32_t ld_s = ndim == 3 ? 6 : (inat_s == 2 ? 4 : 3);
        if (moved && isotropic_return(m) && inat_s != 3 &&
            !(plas.imet == 1 || (ndim == 2 && plas.imet == 12)) &&
            cplas1_tangent(start->sig, start->epsp, start->q1, start->q2, st.sig, vprop, kprop, ndim, plas, out,
                           ld_s)) {
            // The symmetric assembly keeps one triangle: the symmetric part
            // (the differences' round-off apart, the tangent of an
            // associated return is symmetric).
            if (asse.nsym == 0)
                for (int32_t i = 1; i <= ld_s; ++i)
                    for (int32_t j = i + 1; j <= ld_s; ++j) {
                        const double mean = (out(i + ld_s * (j - 1)) + out(j + ld_s * (i - 1))) / 2.0;
                        out(i + ld_s * (j - 1)) = out(j + ld_s * (i - 1)) = mean;
                    }
            return false;
        }
        if (moved) {
            const bool faces = m == 10 || m == 24 || m == 44;
            Tensor at = st.current;
            if (faces)
                for (int32_t k = 1; k <= 9; ++k) at(k) += 0.01 * (st.sig(k) - st.current(k));
            // The criterion's state: PA, and PB as the procedure keeps it.
            const double pa0 = st.q2, pb0 = km == 12 ? 0.0 : st.q1;
            double pa = pa0, pb = pb0, dlam = 0.0;
            const int32_t mode = (m == 19 || (m == 10 && icod == 21)) ? 5 : 1;
            // Model 49 returned with one of its two records.
            FArray<double> record =
                m == 49 ? model49_active_record(st.sig, start->epsp, vprop, start->q2, start->q1, kprop, ndim)
                        : FArray<double>();
            const FView<double> law = m == 49 ? record.view() : vprop;
            criter(at, st.epsp, df, dg, law, f, pa, dlam, pb, kprop, ndim, mode);
            h = criterion_hardening(at, st.epsp, law, pa0, pb0, pb, kprop, ndim);
            f = 1.0;
        }
    } else if (power_law) {
        // Plastic when the step added plastic strain (its state values:
        // PA = HV2, PB = HV1); the gradients at the stress it ended at.
        bool plastic = start == nullptr;
        if (start != nullptr)
            for (int32_t k = 1; k <= 9; ++k) plastic = plastic || st.epsp(k) != start->epsp(k);
        if (plastic) {
            double pa = st.q2, pb = st.q1, dlam = 0.0;
            const Tensor &at = st.has_current ? st.current : st.sig;
            // On an edge of model 21's faces the mean of their gradients
            // (called there, the criterion took its edge return of a value
            // of round-off for the flow: no plastic term, the elastic
            // matrix, and the iterations of a cube in one increment of the
            // tangent method ran to 172 for model 21's 2).
            if (!(m == 91 && crit21_edge(at, power_record.view(), pa, power_kprop.view(), df, dg, h))) {
                criter(at, st.epsp, df, dg, power_record.view(), f, pa, dlam, pb, power_kprop.view(), ndim, 1);
                h = criterion_hardening(at, st.epsp, power_record.view(), st.q2, st.q1, pb, power_kprop.view(),
                                        ndim);
            }
            f = 1.0;
        }
    } else if (has_criterion) {
        double pa = st.q2, pb = st.q3, dlam = 0.0;
        if (swelling) {
            FArray<double> par(50);
            FArray<int32_t> plastic_kprop(kprop.size());
            for (int64_t k = 1; k <= kprop.size(); ++k) plastic_kprop(k) = kprop(k);
            convpm(vprop, par.view(), 50, m, plastic_kprop(1));
            criter(st.sig, st.epsp, df, dg, par.view(), f, pa, dlam, pb, plastic_kprop.view(), 2, 1);
        } else if (ndim == 2) {
            criter(st.sig, st.epsp, df, dg, vprop, f, pa, dlam, pb, kprop, 2, 0);
            if (f > 0.0) {
                df = Tensor{};
                dg = Tensor{};
                pa = st.q2;
                pb = st.q3;
                const int32_t mode = (m == 19 || (m == 10 && icod == 21)) ? 5 : 1;
                criter(st.sig, st.epsp, df, dg, vprop, f, pa, dlam, pb, kprop, 2, mode);
            }
        } else {
            criter(st.sig, st.epsp, df, dg, vprop, f, pa, dlam, pb, kprop, 3, 1);
        }
        // The law's own hardening modulus (the swelling model's plastic part
        // writes it in PB).
        h = swelling ? pb : criterion_hardening(st.sig, st.epsp, vprop, st.q2, st.q3, pb, kprop, ndim);
    }
    const bool elastic = f <= 0.0 || plas.imet == 1 || (ndim == 2 && plas.imet == 12);
    const bool inclusions = m == 43 && icod == 21 && ren.size() >= 7;
    if (keep_elastic && elastic && !swelling && !inclusions && !(ndim == 2 && m == 25) && !(ndim == 3 && m == 94) &&
        !point_moduli && !(power_law && plas.imet == 2) && !(unloading_modulus && e != vprop(2)))
        return true;
    const Lame l = lame(e, nu);
    const int32_t ld = ndim == 3 ? 6 : (inat == 2 ? 4 : 3);
    isotropic(out, ld, l);
    if (inclusions) add_inclusion_stiffness(ndim, st, vprop, ren, out, ld);
    const auto D = [&](int32_t i, int32_t j) -> double & { return out(i + (j - 1) * ld); };
    Mat9 swelling_tangent;
    if (swelling) {
        // D(i, j) = T(g(j), g(i)) over the tensor positions g of xx, yy, xy
        // and zz; the engineering shear takes the mean of T's two shear terms.
        Tensor dsig, no_strain;
        double den = 0.0, act = 0.0;
        mtgonf(st.sig, dsig, no_strain, vprop, swelling_tangent, den, act);
        constexpr int32_t g[4] = {1, 5, 2, 9};
        for (int32_t i = 1; i <= ld; ++i)
            for (int32_t j = 1; j <= ld; ++j) D(i, j) = swelling_tangent(g[j - 1], g[i - 1]);
        D(3, 3) = (swelling_tangent(2, 2) + swelling_tangent(2, 4)) / 2.0;
    }
    const double l2 = l.lambda + 2.0 * l.mu;
    if (elastic) {
        if (inat == 3) plane_stress_elastic(out, l);
        return false;
    }
    double dnf[6], dnq[6];
    if (swelling) {
        swelling_times(swelling_tangent, df, dnf);
        swelling_times(swelling_tangent, dg, dnq);
    } else {
        d_times(df, l, ndim, dnf);
        d_times(dg, l, ndim, dnq);
    }
    const double trf = df(1, 1) + df(2, 2) + df(3, 3), trq = dg(1, 1) + dg(2, 2) + dg(3, 3);
    const double big_l = 2.0 * l.mu * contract(df, dg) + l.lambda * trf * trq + h;
    const int32_t nc = ndim == 3 ? 6 : (inat == 2 ? 4 : 3);
    for (int32_t i = 1; i <= nc; ++i)
        for (int32_t j = 1; j <= nc; ++j) D(i, j) -= dnq[i - 1] * dnf[j - 1] / big_l;
    if (inat == 3) {
        const double dzz = l2 - dnf[3] * dnq[3] / big_l;
        for (int32_t i = 1; i <= 3; ++i) {
            const double li = i <= 2 ? l.lambda : 0.0;
            const double u = (li - dnf[i - 1] * dnq[3] / big_l) / dzz;
            for (int32_t j = 1; j <= 3; ++j) {
                const double lj = j <= 2 ? l.lambda : 0.0;
                const double w = lj - dnq[j - 1] * dnf[3] / big_l;
                D(i, j) -= u * w;
            }
        }
    }
    return false;
}

// The hydrating-concrete laws and their relatives: the ageing elastic
// matrix of each point at its hydration value, or, under option code 213,
// the elastoplastic tangent of a plastic point of a group without viscous
// law.  Under 213 the element state is that of the early-age modules: per
// point the tensor blocks S1, S3 (m values each, m = 4 or 6, over the
// largest point count p: block b at (b - 1) m p), then the scalars Q1,
// KAPPA, TEMP and HYD at 4 m p + i, + p, + 2p, + 3p (for model 119 the
// cracked flag, the pending-stress flag, a kept value and HYD); otherwise
// word i of the state is the point's hydration value.
void hydrating_points(int32_t ndim, FView<double> vprop, FView<int32_t> kprop, FView<double> vnoli,
                      FView<double> vcone, FView<double> d, int32_t npg, int32_t icod) {
    const int32_t ns = ndim == 2 ? 4 : 6, p = pint.npg_max;
    const int64_t c = int64_t{ns} * p;
    for (int32_t i = 1; i <= npg; ++i) {
        double q = 0.0;
        if (icod == 213) {
            const double z = vnoli(i + 4 * c);
            q = vnoli(i + 4 * c + 3 * p);
            // Model 119 has no single criterion to form a tangent on: its
            // word there is the point's cracked flag.
            if (z > 0.0 && kprop(4) == 0 && kprop(1) != 119) {
                Tensor sig, eps;
                rvcone(ns * (i - 1), vcone, sig, ndim, 1);
                rvcone(static_cast<int32_t>(c) + ns * (i - 1), vnoli, eps, ndim, 1);
                matdct(i, sig, eps, z, vnoli(i + 4 * c + p), vnoli(i + 4 * c + 2 * p), q, vprop, d, kprop, ndim);
                continue;
            }
        } else {
            q = vnoli(i);
        }
        if (kprop(1) == 119)
            matdceahc(i, q, vprop, d, kprop);
        else
            matdc(i, q, vprop, d, kprop);
    }
}

void scale(FView<double> a, int64_t n, double factor) {
    for (int64_t k = 1; k <= n; ++k) a(k) *= factor;
}

// Melanie in 3D (model 35) on its cross-anisotropic elasticity: d holds the
// elastic 6 x 6 matrix (xx, yy, zz, xy, yz, xz) and blocks its expansion.
// A point outside the surface under a method other than the initial-stress
// one takes D - (D g)(D f)^T / L, f and g the criterion's gradients as
// vectors (its shear entries are whole derivatives, engineering measures)
// and L = F / DLAM, the denominator of the law's own multiplier (models 34
// and 35 return the multiplier itself).  When no point is plastic the one
// elastic matrix stays (stride 0); otherwise every point gets its own.
void cross_anisotropic_tangents(FView<double> vprop, FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone,
                                FView<double> d, FView<double> blocks, int32_t &stride, int32_t npg) {
    if (plas.imet == 1) return;
    double elastic[36];
    for (int32_t k = 1; k <= 36; ++k) elastic[k - 1] = d(k);
    const auto De = [&](int32_t i, int32_t j) { return elastic[i + 6 * j]; };
    std::vector<char> plastic(static_cast<size_t>(std::max(npg, 0)), 0);
    std::vector<double> tangents(static_cast<size_t>(std::max(npg, 0)) * 36, 0.0);
    bool any = false;
    for (int32_t i = 1; i <= npg; ++i) {
        PointState st = point_state(vnoli, vcone, i, 3, false);
        Tensor df, dg;
        double f = -1.0, pa = st.q2, pb = st.q3, dlam = 0.0;
        criter(st.sig, st.epsp, df, dg, vprop, f, pa, dlam, pb, kprop, 3, 1);
        if (!(f > 0.0) || !(dlam != 0.0) || !std::isfinite(f / dlam)) continue;
        const double big_l = f / dlam;
        const double fv[6] = {df(1, 1), df(2, 2), df(3, 3), df(1, 2), df(2, 3), df(1, 3)};
        const double gv[6] = {dg(1, 1), dg(2, 2), dg(3, 3), dg(1, 2), dg(2, 3), dg(1, 3)};
        double dnf[6] = {}, dnq[6] = {};
        for (int32_t a = 0; a < 6; ++a)
            for (int32_t b = 0; b < 6; ++b) {
                dnf[a] += De(a, b) * fv[b];
                dnq[a] += De(a, b) * gv[b];
            }
        double *t = &tangents[size_t(i - 1) * 36];
        for (int32_t a = 0; a < 6; ++a)
            for (int32_t b = 0; b < 6; ++b) t[a + 6 * b] = De(a, b) - dnq[a] * dnf[b] / big_l;
        plastic[size_t(i - 1)] = 1;
        any = true;
    }
    if (!any) return;
    for (int32_t i = 1; i <= npg; ++i) {
        const double *t = plastic[size_t(i - 1)] != 0 ? &tangents[size_t(i - 1) * 36] : elastic;
        FView<double> di = d.at(int64_t{i - 1} * 36 + 1);
        for (int32_t k = 1; k <= 36; ++k) di(k) = t[k - 1];
        blocks_3d(di, blocks.at(int64_t{i - 1} * 81 + 1));
    }
    stride = 81;
}

// The plane cross-anisotropic laws, models 34 (Melanie), 37 (Mohr-Coulomb)
// and 40 (anisotropic Tresca): E1, E2, nu1, nu2, G2 and the angle in
// VPROP(2) to VPROP(7), the orthotropic elasticity of their laws (dortho,
// over xx, yy, zz, xy, yz, xz) on the element's components: (xx, yy, xy)
// in plane strain, (xx, yy, xy, zz) in axisymmetry, zz condensed out in
// plane stress.  A point outside its surface under a method other than
// the initial-stress one takes D - (D g)(D f)^T / L of the 3D elasticity,
// f and g the criterion's gradients as engineering vectors (model 34's
// shear entries hold the whole derivative, the others split it over their
// two tensor entries) and L = F / DLAM for 34, whose multiplier is lambda
// itself, f.D.g for 37 and 40, which have no hardening.  The plain
// matrices carry the thickness of plane stress as the other laws' do.
class PlaneCrossAnisotropy {
  public:
    PlaneCrossAnisotropy(FView<double> vprop, FView<int32_t> kprop, int32_t inat)
        : vprop_(vprop), kprop_(kprop), inat_(inat) {
        dortho(vprop, elastic_);
    }
    int32_t ld() const { return inat_ == 2 ? 4 : 3; }

    // The plain matrix of `d6` into out (ld x ld by columns), times `t`.
    void plain(const Mat6 &d6, FView<double> out, double t) const {
        // Positions in the 6 x 6 of the element's components, zz last.
        constexpr int32_t at[4] = {1, 2, 4, 3};
        const int32_t n = ld();
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                double v = d6(at[i - 1], at[j - 1]);
                if (inat_ == 3) v -= d6(at[i - 1], 3) * d6(3, at[j - 1]) / d6(3, 3);
                out(i + n * (j - 1)) = t * v;
            }
    }
    void elastic(FView<double> out, double t) const { plain(elastic_, out, t); }

    // The point's tangent into out (times t); false when the point stays
    // elastic.
    bool tangent(const PointState &st, FView<double> out, double t) const {
        if (plas.imet == 1) return false;
        const int32_t imod = kprop_(1);
        Tensor df, dg;
        double f = -1.0, pa = st.q2, pb = st.q3, dlam = 0.0;
        criter(st.sig, st.epsp, df, dg, vprop_, f, pa, dlam, pb, kprop_, 2, 0);
        if (!(f > 0.0)) return false;
        df = Tensor{};
        dg = Tensor{};
        pa = st.q2;
        pb = st.q3;
        criter(st.sig, st.epsp, df, dg, vprop_, f, pa, dlam, pb, kprop_, 2, 1);
        const auto engineering = [&](const Tensor &x, double v[6]) {
            const bool whole = imod == 34;
            v[0] = x(1, 1), v[1] = x(2, 2), v[2] = x(3, 3);
            v[3] = whole ? x(1, 2) : x(1, 2) + x(2, 1);
            v[4] = whole ? x(2, 3) : x(2, 3) + x(3, 2);
            v[5] = whole ? x(1, 3) : x(1, 3) + x(3, 1);
        };
        double fv[6], gv[6], dnf[6] = {}, dnq[6] = {};
        engineering(df, fv);
        engineering(dg, gv);
        double fdg = 0.0;
        for (int32_t a = 1; a <= 6; ++a) {
            for (int32_t b = 1; b <= 6; ++b) {
                dnf[a - 1] += elastic_(a, b) * fv[b - 1];
                dnq[a - 1] += elastic_(a, b) * gv[b - 1];
            }
        }
        for (int32_t a = 0; a < 6; ++a) fdg += fv[a] * dnq[a];
        const double big_l = imod == 34 ? (dlam != 0.0 ? f / dlam : 0.0) : fdg;
        if (!(big_l != 0.0) || !std::isfinite(big_l)) return false;
        Mat6 d6 = elastic_;
        for (int32_t a = 1; a <= 6; ++a)
            for (int32_t b = 1; b <= 6; ++b) d6(a, b) -= dnq[a - 1] * dnf[b - 1] / big_l;
        plain(d6, out, t);
        return true;
    }

  private:
    FView<double> vprop_;
    FView<int32_t> kprop_;
    int32_t inat_;
    Mat6 elastic_;
};

void plane_cross_anisotropic(FView<double> vprop, FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone,
                             int32_t mode, double t, FView<double> d, FView<double> blocks, int32_t &stride,
                             int32_t npg) {
    const int32_t inat = kprop(2);
    const PlaneCrossAnisotropy law(vprop, kprop, inat);
    const int32_t ld = law.ld(), n = ld * ld, m = (ld + 1) * (ld + 1);
    const bool axi = inat == 2, thick = mode == 1 && inat == 3;
    stride = 0;
    law.elastic(d, thick ? t : 1.0);
    if (mode != 1) return;
    blocks_2d(d, ld, axi, blocks);
    std::vector<char> plastic(static_cast<size_t>(std::max(npg, 0)), 0);
    std::vector<double> tangents(static_cast<size_t>(std::max(npg, 0)) * size_t(n), 0.0);
    bool any = false;
    for (int32_t i = 1; i <= npg; ++i) {
        const FView<double> ti(&tangents[size_t(i - 1) * size_t(n)], n);
        if (!law.tangent(point_state(vnoli, vcone, i, 2, false), ti, 1.0)) continue;
        plastic[size_t(i - 1)] = 1;
        any = true;
    }
    // No point is plastic: the one elastic matrix for all.
    if (!any) return;
    for (int32_t i = 1; i <= npg; ++i) {
        FView<double> di = d.at(int64_t{i - 1} * n + 1);
        if (plastic[size_t(i - 1)] != 0)
            for (int32_t k = 1; k <= n; ++k) di(k) = tangents[size_t(i - 1) * size_t(n) + size_t(k - 1)];
        else
            law.elastic(di, 1.0);
        FView<double> b = blocks.at(int64_t{i - 1} * m + 1);
        blocks_2d(di, ld, axi, b);
        if (inat == 3) scale(b, m, t);
    }
    stride = m;
}

} // namespace

FView<double> increment_start_state(int32_t ie) {
    const IncrementStart &r = start_of_increment;
    if (modex.keyword != "DUVU" || r.elements.size() < ie || ie < 1 || r.elements(ie) != 1) return FView<double>();
    const int64_t n = pinl.value;
    if (r.states.size() < ie * n) return FView<double>();
    return r.states.at((ie - 1) * n + 1);
}

void matrep(int32_t i, const Tensor &sig, const Tensor &epsp, double q1, double q2, FView<double> vprop,
            FView<double> d, FView<int32_t> kprop, double q3, double q4, int32_t icod, FView<double> ren) {
    PointState st;
    st.sig = sig;
    st.epsp = epsp;
    st.q1 = q1, st.q2 = q2, st.q3 = q3, st.q4 = q4;
    const int64_t size = kprop(2) == 2 ? 16 : 9;
    point_tangent(2, st, vprop, kprop, icod, d.at((i - 1) * size + 1), ren);
}

void caldp1(FView<int32_t> kn, FView<double> vpree, FView<double> vprop, FView<double> vcore, FView<double> vn,
            FView<double> vdn, FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone, int32_t mode,
            FView<double> d, FView<double> blocks, int32_t &stride, int32_t nnel, int32_t ndle, int32_t npg,
            std::string_view type, int32_t icod, FView<double> start) {
    (void)ndle;
    const int32_t imod = kprop(1), inat = kprop(2);
    // Model 44 under the initial-stress iterations: their matrix's modulus
    // (the tangent method's points take their own).
    FArray<double> stiffer = plas.imet == 2 ? FArray<double>() : iteration_matrix_record(imod, vprop);
    if (stiffer.size() > 0) vprop = stiffer.view();
    const int32_t s = imod == 108 ? kprop(5) : (imod == 105 || imod == 107 || imod == 119) ? 2 : imod == 55 ? -1 : 0;
    for (int32_t k = 1; k <= 256; ++k) d(k) = 0.0;
    stride = 0;
    const bool axi = inat == 2;
    const int32_t n = axi ? 16 : 9, m = axi ? 25 : 16, ld = axi ? 4 : 3;
    const double t = vpree(1);

    // Mode 1 only.  A point that stays elastic takes the group's elastic
    // matrix, built once; when no point is plastic the element keeps the
    // one elastic matrix already expanded (stride 0).
    auto tangent_loop = [&] {
        std::vector<char> elastic(static_cast<size_t>(std::max(npg, 0)), 0);
        bool all_elastic = true;
        for (int32_t i = 1; i <= npg; ++i) {
            if (imod == 106) {
                // Model 106 works on the current stresses; the point's stored
                // values are copies, nothing goes back to the state.
                PointState st = point_state(vnoli, vcone, i, 2, true);
                matrip(i, st.sig, st.epsp, st.q1, st.q2, vprop, d, kprop, st.q3, st.q4);
            } else {
                const PointState st = point_state(vnoli, vcone, i, 2, false);
                double inclusions[7] = {};
                const FView<double> ren(inclusions, 7);
                if (imod == 43) calren(vcore, vprop, kprop, vn, ren, (i - 1) * nnel, 2, nnel);
                const StartState s0 = start.size() > 0 ? start_state(start, i, 2) : StartState{};
                if (point_tangent(2, st, vprop, kprop, icod, d.at(int64_t{i - 1} * n + 1), ren, true,
                                  start.size() > 0 ? &s0 : nullptr)) {
                    elastic[size_t(i - 1)] = 1;
                    continue;
                }
            }
            all_elastic = false;
        }
        if (all_elastic) return;
        double plain[16] = {}, tensor[25] = {};
        const FView<double> pv(plain, n), tv(tensor, m);
        const Lame l = lame(vprop(2), vprop(3));
        isotropic(pv, ld, l);
        if (inat == 3) plane_stress_elastic(pv, l);
        blocks_2d(pv, ld, axi, tv);
        if (inat == 3) scale(tv, m, t);
        for (int32_t i = 1; i <= npg; ++i) {
            if (elastic[size_t(i - 1)] != 0) {
                for (int32_t k = 1; k <= n; ++k) d(int64_t{i - 1} * n + k) = plain[k - 1];
                for (int32_t k = 1; k <= m; ++k) blocks(int64_t{i - 1} * m + k) = tensor[k - 1];
                continue;
            }
            FView<double> b = blocks.at(int64_t{i - 1} * m + 1);
            blocks_2d(d.at(int64_t{i - 1} * n + 1), ld, axi, b);
            if (inat == 3) scale(b, m, t);
        }
        stride = m;
    };

    if (imod == 34 || imod == 37 || imod == 40) {
        plane_cross_anisotropic(vprop, kprop, vnoli, vcone, mode, t, d, blocks, stride, npg);
        return;
    }

    // Model 108 but its ageing variant (2) is linear elastic: no criterion
    // and no point state.  Under the thermal coupling of module PROB its
    // slice holds only the hydration degrees of its points.
    const bool elastic108 = imod == 108 && s != 2;
    const bool elastic_pass = elastic_in_classical_pass(imod, icod);
    if (imod == 1 || (imod >= 10 && s == 0) || elastic108 || elastic_pass) {
        double e = vprop(2), nu = vprop(3);
        if (inat == 3) {
            // Plane stress through the equivalent plane-strain constants.
            e = e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu));
            nu = nu / (1.0 + nu);
        }
        Lame l = lame(e, nu);
        const bool oriented = type.substr(0, 4) == "MBQF";
        if (mode == 1 && inat == 3 && !oriented) {
            l.lambda *= t;
            l.mu *= t;
        }
        if (oriented) {
            if (mode == 0) {
                FArray<double> xy(2 * nnel), wn(nnel), wd(2 * nnel);
                coloc1(kn, xy.view(), type);
                for (int32_t k = 1; k <= nnel; ++k) {
                    inter1(xy(2 * k - 1), xy(2 * k), kn, wn.view(), wd.view(), type);
                    condf1(d.at(int64_t{k - 1} * n + 1), vcore, wd.view(), vprop(2), vprop(3), inat, mode, t, nnel);
                }
                stride = n;
            } else {
                for (int32_t i = 1; i <= npg; ++i) {
                    condf1(d.at(int64_t{i - 1} * n + 1), vcore, vdn.at(int64_t{i - 1} * 2 * nnel + 1), vprop(2),
                           vprop(3), inat, mode, t, nnel);
                    blocks_2d(d.at(int64_t{i - 1} * n + 1), ld, axi, blocks.at(int64_t{i - 1} * m + 1));
                }
                stride = m;
            }
            return;
        }
        isotropic(d, ld, l);
        if (mode == 0) return;
        blocks_2d(d, ld, axi, blocks);
        if (imod == 1 || elastic108 || elastic_pass) return;
        tangent_loop();
        return;
    }
    if (imod == 2) {
        const double y1 = vprop(2), y2 = vprop(3), p1 = vprop(4), p2 = vprop(5), g2 = vprop(6);
        double theta = vprop(7) * 0.017453292519943295;
        double dd[4][4] = {};
        if (y1 < 1e-20 && y2 < 1e-20) {
            theta = 0.0;
        } else {
            const double det = (1.0 - p1) - 2.0 * p2 * p2 * y1 / y2;
            if (det < 1e-4) msgerr("CALDP1", 102, 1, 9999);
            const double c = p2 * p2 * y1 / y2;
            if (inat == 3) {
                const double q = t / (1.0 - c);
                dd[0][0] = y1 * q;
                dd[0][1] = dd[1][0] = p2 * y1 * q;
                dd[1][1] = y2 * q;
                dd[2][2] = t * g2;
            } else {
                dd[0][0] = (1.0 - c) * y1 / (det * (1.0 + p1));
                dd[0][1] = dd[1][0] = p2 * y1 / det;
                dd[1][1] = y2 * (1.0 - p1) / det;
                dd[2][2] = g2;
                dd[3][0] = dd[0][3] = (p1 + c) * y1 / (det * (1.0 + p1));
                dd[3][1] = dd[1][3] = p2 * y1 / det;
                dd[3][3] = dd[0][0];
            }
        }
        // T^T D T with T the strain transformation of the angle theta.
        const double cs = std::cos(theta), sn = std::sin(theta);
        const double tm[3][3] = {{cs * cs, sn * sn, cs * sn}, {sn * sn, cs * cs, -cs * sn},
                                 {-2 * cs * sn, 2 * cs * sn, cs * cs - sn * sn}};
        double r[3][3] = {};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t a = 0; a < 3; ++a)
                    for (int32_t b = 0; b < 3; ++b) r[i][j] += tm[a][i] * dd[a][b] * tm[b][j];
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) d(1 + i + j * ld) = r[i][j];
        if (axi) {
            for (int32_t k = 0; k < 4; ++k) {
                d(4 + k * 4) = dd[3][k];
                d(1 + k + 3 * 4) = dd[k][3];
            }
        } else if (inat == 1) {
            d(10) = dd[3][0];
            d(11) = dd[3][1];
        }
        if (mode == 1) blocks_2d(d, ld, axi, blocks);
        return;
    }
    if (hydrating(imod) || (imod == 108 && s == 2)) {
        hydrating_points(2, vprop, kprop, vnoli, vcone, d, npg, icod);
        if (mode == 1) {
            for (int32_t i = 1; i <= npg; ++i) {
                FView<double> b = blocks.at(int64_t{i - 1} * m + 1);
                blocks_2d(d.at(int64_t{i - 1} * n + 1), ld, axi, b);
                if (inat == 3) scale(b, m, t);
            }
            stride = m;
        } else {
            stride = n;
        }
        return;
    }
    // Models 4, 6, 7, 8 and 9: no matrix.
}

void caldp2(FView<int32_t> kn, FView<double> vprop, FView<double> vcore, FView<double> vn, FView<double> vdn,
            FView<int32_t> kprop, FView<double> vnoli, FView<double> vcone, int32_t mode, FView<double> d,
            FView<double> blocks, int32_t &stride, int32_t nnel, int32_t ndle, int32_t npg, std::string_view type,
            int32_t icod, FView<double> start) {
    const int32_t imod = kprop(1);
    stride = 0;
    // Model 44 under the initial-stress iterations: their matrix's modulus
    // (the tangent method's points take their own).
    FArray<double> stiffer = plas.imet == 2 ? FArray<double>() : iteration_matrix_record(imod, vprop);
    if (stiffer.size() > 0) vprop = stiffer.view();
    if (hydrating(imod) && !elastic_in_classical_pass(imod, icod)) {
        hydrating_points(3, vprop, kprop, vnoli, vcone, d, npg, icod);
        if (mode == 1) {
            for (int32_t i = 1; i <= npg; ++i)
                blocks_3d(d.at(int64_t{i - 1} * 36 + 1), blocks.at(int64_t{i - 1} * 81 + 1));
            stride = 81;
        } else {
            stride = 36;
        }
        return;
    }
    if (type.substr(0, 5) == "MTH16" || type.substr(0, 5) == "MTP12") {
        if (mode == 0) {
            FArray<double> xyz(3 * nnel), wn(nnel), wd(3 * nnel);
            coloc2(kn, xyz.view(), type);
            for (int32_t k = 1; k <= nnel; ++k) {
                inter2(xyz(3 * k - 2), xyz(3 * k - 1), xyz(3 * k), kn, wn.view(), wd.view(), type);
                condf2(wd.view(), vcore, vprop, mode, d.at(int64_t{k - 1} * 36 + 1), nnel);
            }
        } else {
            for (int32_t i = 1; i <= npg; ++i) {
                condf2(vdn.at(int64_t{i - 1} * 3 * nnel + 1), vcore, vprop, mode, d.at(int64_t{i - 1} * 36 + 1), nnel);
                blocks_3d(d.at(int64_t{i - 1} * 36 + 1), blocks.at(int64_t{i - 1} * 81 + 1));
            }
        }
        stride = mode == 0 ? 36 : 81;
        return;
    }
    if (imod == 2 || imod == 35 || imod == 125) {
        // The cross-anisotropic laws read E1, E2, P1, P2, G2 and their
        // angles: their elastic matrix, as the linear modules take it; on
        // it, the tangent of Melanie's plastic points.
        cald2(kn, vprop, vcore, vdn, imod, 0, d, blocks, stride, nnel, ndle, npg, type, icod);
        stride = 0;
        if (mode != 1) return;
        blocks_3d(d, blocks);
        if (imod == 35) cross_anisotropic_tangents(vprop, kprop, vnoli, vcone, d, blocks, stride, npg);
        return;
    }
    const Lame l = lame(vprop(2), vprop(3));
    if (mode == 0) {
        isotropic(d, 6, l);
        return;
    }
    if (mode != 1) return;
    isotropic(d, 6, l);
    blocks_3d(d, blocks);
    if (imod < 10 || imod > 106) return;
    // The elastic matrix of the first point's place, which a plastic first
    // point overwrites.
    double plain[36], tensor[81];
    for (int32_t k = 1; k <= 36; ++k) plain[k - 1] = d(k);
    for (int32_t k = 1; k <= 81; ++k) tensor[k - 1] = blocks(k);
    std::vector<char> elastic(static_cast<size_t>(std::max(npg, 0)), 0);
    bool all_elastic = true;
    for (int32_t i = 1; i <= npg; ++i) {
        FView<double> di = d.at(int64_t{i - 1} * 36 + 1);
        if (imod == 106) {
            PointState st = point_state(vnoli, vcone, i, 3, true);
            matip3(st.sig, st.epsp, st.q1, st.q2, vprop, di, kprop, st.q3, st.q4);
        } else {
            double inclusions[7] = {};
            const FView<double> ren(inclusions, 7);
            if (imod == 43) calren(vcore, vprop, kprop, vn, ren, (i - 1) * nnel, 3, nnel);
            const StartState s0 = start.size() > 0 ? start_state(start, i, 3) : StartState{};
            if (point_tangent(3, point_state(vnoli, vcone, i, 3, false), vprop, kprop, icod, di, ren, true,
                              start.size() > 0 ? &s0 : nullptr)) {
                elastic[size_t(i - 1)] = 1;
                continue;
            }
        }
        all_elastic = false;
        blocks_3d(di, blocks.at(int64_t{i - 1} * 81 + 1));
    }
    // No point is plastic: the one elastic matrix for all (stride 0), the
    // stiffness integral then that of the elastic stiffness.
    if (all_elastic) return;
    for (int32_t i = 1; i <= npg; ++i) {
        if (elastic[size_t(i - 1)] == 0) continue;
        for (int32_t k = 1; k <= 36; ++k) d(int64_t{i - 1} * 36 + k) = plain[k - 1];
        for (int32_t k = 1; k <= 81; ++k) blocks(int64_t{i - 1} * 81 + k) = tensor[k - 1];
    }
    stride = 81;
}

} // namespace voran
