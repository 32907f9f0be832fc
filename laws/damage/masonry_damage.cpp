// Orthotropic damage of masonry at one point (zucchinidam): the total
// strain is brought into the masonry axes, and the damages of the three
// components of the unit cell (bed joint, head joint, brick) are found by
// fixed-point passes, each component evaluated by `damage` on its own
// stress from the cell.  When damage grows on an update, the damaged secant
// stiffness is rebuilt from the cell, the damage operators I - Cd C0^-1 are
// stored on the point and the stress is recomputed.
//
// Strain and stress tensors by columns in the model's axes (tensor shears);
// matrices 6 x 6 by columns (xx, yy, zz, xy, yz, xz).  P: word 1 the law,
// 2 to 11 the law parameters, 21 to 27 Eb, vb, Em, vm, UL, UH, MT, 28 to 35
// the orientation data (degrees or the ellipse).  Internal variables: 20 to
// 22 the component damages, 23 to 25 their thresholds, 32 and 33 the head-
// joint measure, 34 to 45 and 80 to 84 the damage operators, 46 and 47 the
// plane-strain out-of-plane coefficients, 48 the elliptic frame's angle.
#include "laws/damage/damage_laws.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

double &at6(double *m, int32_t i, int32_t j) { return m[(i - 1) + 6 * (j - 1)]; }

// The plane matrix of kind 1 or 3 (3 x 3 in the first 9 words) in the upper
// left of a 6 x 6 with unit diagonal beyond.
void widen(const double *c3, double *c6) {
    for (int32_t k = 0; k < 36; ++k) c6[k] = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) at6(c6, i, j) = c3[(i - 1) + 3 * (j - 1)];
    for (int32_t i = 4; i <= 6; ++i) at6(c6, i, i) = 1.0;
}

// d := I - cd c0^-1 (6 x 6).
void damage_operator(const double *cd, const double *c0, double *d) {
    double inv[36], prod[36];
    for (int32_t k = 0; k < 36; ++k) inv[k] = c0[k];
    lu_invers(FView<double>(inv, 36), 6);
    double cdc[36];
    for (int32_t k = 0; k < 36; ++k) cdc[k] = cd[k];
    matprod(FView<double>(prod, 36), FView<double>(cdc, 36), FView<double>(inv, 36), 6);
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) at6(d, i, j) = (i == j ? 1.0 : 0.0) - at6(prod, i, j);
}

double rel(double p, double w) { return 1.0 - std::min(p, w) / std::max(p, w); }

} // namespace

void zucchinidam(Tensor &stress, FView<double> p, const Tensor &strain, int32_t &error, int32_t &warning,
                 FView<double> work, FView<double> vari, int32_t kind, int32_t update, double &crit, double x, double y,
                 double z, int32_t ndim, int32_t variant, int32_t frame_kind) {
    if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=22,24,25,26");
    for (int32_t k = 1; k <= 100; ++k) work(k) = 0.0;

    double orient[20] = {};
    for (int32_t k = 1; k <= 8; ++k) orient[k - 1] = p(27 + k);
    FView<double> ov(orient, 20);
    Tensor et;
    transform(ov, ndim, x, y, z, strain, et, frame_kind);
    // Only the elliptic frame computes an angle.
    vari(48) = frame_kind == 2 ? orient[19] : 0.0;

    // Compliances of the bricks and the mortar (spatial form).
    double xo[2] = {};
    FView<double> xv(xo, 2);
    double vb[20] = {}, vm[20] = {}, sb[36], smt[36];
    vb[1] = p(21);
    vb[2] = p(22);
    vm[1] = p(23);
    vm[2] = p(24);
    elasmat(FView<double>(vb, 20), FView<double>(sb, 36), 4, ndim, xv, x, y, z, 3, 0, 0);
    elasmat(FView<double>(vm, 20), FView<double>(smt, 36), 4, ndim, xv, x, y, z, 3, 0, 0);
    FView<double> sbv(sb, 36), smv(smt, 36);

    // The normal strains along x, y, z of the masonry frame (2D and 3D alike).
    double strains[4] = {et(1, 1), et(2, 2), et(3, 3), 0.0};
    const double e1 = strains[0];
    // A strain along the bed joints counts when it stands above the rounding
    // of the others (the elastic strain of a plane-stress point recovers a
    // zero strain only to rounding).
    const double strain_scale = std::max({std::fabs(strains[0]), std::fabs(strains[1]), std::fabs(strains[2])});
    const bool bed_stretched = e1 > 1e-9 * strain_scale;

    auto bounded = [](double d) { return std::min(std::max(1.0 - d, 1e-5), 1.0); };
    double p1 = bounded(vari(20)), p2 = bounded(vari(21)), p3 = bounded(vari(22));
    double pm = (p1 + p2) / 2.0;

    const double em = p(23), gm = em / (2.0 * (1.0 + p(24)));
    const double eb = p(21), mt = p(27), uh = p(26);
    // The passes seek the damages consistent with this strain; they are not
    // a loading path.  Each pass measures the components from the history
    // the point brought into the call (thresholds 23 to 25, damages 20 to
    // 22), so that a measure of a pass whose damages are not yet those of
    // the fixed point does not stay in the history.
    const double r_in[3] = {vari(23), vari(24), vari(25)}, d_in[3] = {vari(20), vari(21), vari(22)};
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    for (int32_t pass = 1;; ++pass) {
        Tensor bed, head, brick;
        FView<double> sv(strains, 4);
        zucchini_normale(p, sv, error, warning, vari, bed, head, brick);
        const int32_t report = pass == 1 ? 1 : 0;

        // The nine parameters of a component for the variant.
        auto params = [&](bool joint, double lc, double *q) {
            for (int32_t k = 0; k < 9; ++k) q[k] = 0.0;
            q[0] = joint ? p(4) : p(2);
            q[1] = joint ? p(5) : p(3);
            q[2] = joint ? em : eb;
            q[3] = joint ? mt : lc;
            if (variant == 2) {
                q[4] = joint ? p(24) : p(22);
                q[5] = q[8] = joint ? p(7) : p(6);
            } else if (variant == 4) {
                q[4] = joint ? p(24) : p(22);
                q[6] = joint ? p(10) : p(8);
                q[7] = joint ? p(11) : p(9);
                q[8] = joint ? p(7) : p(6);
            }
        };
        auto largest = [](const Tensor &t) {
            std::array<double, 3> v{};
            Tensor d1, d2, d3;
            dersig(t, v, d1, d2, d3, 0);
            return v[0];
        };
        auto evaluate = [&](Tensor &sig, double r0, double tau, double *q, FView<double> s, int32_t thr, int32_t dw,
                            int32_t id, double &cval) {
            double r = r_in[thr - 23], d = d_in[dw - 20], c = 0.0;
            damage(sig, r0, tau, r, d, s, c, FView<double>(q, 9), vari, x, y, z, kind, variant, report, id, ndim);
            if (update == 1) {
                vari(thr) = r;
                vari(dw) = d;
            }
            if (pass == 1) cval = c;
            return 1.0 - d;
        };

        // Bed joint: under e1 > 0 variant 1 measures the shear stress.
        double q[9];
        params(true, 0.0, q);
        double r0 = p(4), tau = 0.0;
        if (variant == 1) {
            if (bed_stretched) {
                q[0] = p(8);
                q[1] = p(9);
                q[2] = gm;
                tau = std::fabs(bed(1, 2));
                r0 = p(8);
            } else {
                tau = largest(bed);
            }
        }
        const double w1 = evaluate(bed, r0, tau, q, smv, 23, 20, 1, c1);

        // Head joint.
        params(true, 0.0, q);
        tau = variant == 1 ? largest(head) : 0.0;
        const double w2 = evaluate(head, p(4), tau, q, smv, 24, 21, 2, c2);

        // Brick: its length measure is UH unless its xx and yy stresses agree.
        const double lcb = brick(1, 1) != brick(2, 2) ? uh : mt;
        params(false, lcb, q);
        tau = variant == 1 ? largest(brick) : 0.0;
        const double w3 = evaluate(brick, p(2), tau, q, sbv, 25, 22, 3, c3);

        const double wm = (w1 + w2) / 2.0;
        const double change = std::max({rel(pm, wm), rel(p3, w3), rel(p1, w1), rel(p2, w2)});
        if (change <= 0.001) break;
        if (pass > 1000) {
            warning = 25;
            lwrite(6, std::string("xy"), x, y, 3);
            lwrite(6, std::string("Erreur Inner Loop ZucchniDAM"));
            lwrite(6, std::string("1000+ iterations dans ZucchiniDAM, verifier eqs"));
            stop_with_text("");
        }
        if (update == 0) break;
        p1 = w1;
        p2 = w2;
        p3 = w3;
        pm = wm;
    }
    crit = std::max({c1, c2, c3});
    vari(33) = strains[3];
    if (update == 1) vari(32) = strains[3];
    if (update == 0 || !(crit > 0.0)) return;

    // Damaged constants into work words 2 to 10; in 2D G23 = G13 = G12.
    double a[3] = {1.0 - vari(20), 1.0 - vari(21), 1.0 - vari(22)};
    double res[20];
    FView<double> rv(res, 20);
    zucchinimod(p, FView<double>(a, 3), rv, 2);
    for (int32_t k = 2; k <= 10; ++k) work(k) = res[k - 1];
    if (ndim == 2) work(9) = work(10) = work(8);
    const bool plane = ndim == 2 && (kind == 1 || kind == 3);

    // Damaged and undamaged stiffnesses in masonry axes, plane and spatial.
    double cdp[36] = {}, cds[36], c0p[36] = {}, c0s[36], tmp[36];
    elasmat(work, FView<double>(cds, 36), 4, ndim, xv, x, y, z, 5, 0, frame_kind);
    if (plane) {
        elasmat(work, FView<double>(tmp, 36), kind, ndim, xv, x, y, z, 5, 0, frame_kind);
        widen(tmp, cdp);
        vari(46) = kind == 1 ? xo[0] : 0.0;
        vari(47) = kind == 1 ? xo[1] : 0.0;
    } else {
        for (int32_t k = 0; k < 36; ++k) cdp[k] = cds[k];
        vari(46) = vari(47) = 0.0;
    }
    // The damaged stiffness in the model's axes.
    for (int32_t k = 1; k <= 8; ++k) work(10 + k) = p(27 + k);
    double crot[36];
    elasmat(work, FView<double>(crot, 36), plane ? kind : 4, ndim, xv, x, y, z, 5, 2, frame_kind);

    double w0[100];
    for (int32_t k = 1; k <= 100; ++k) w0[k - 1] = work(k);
    zucchinimod(p, FView<double>(a, 3), rv, 3);
    for (int32_t k = 2; k <= 10; ++k) w0[k - 1] = res[k - 1];
    if (ndim == 2) w0[8] = w0[9] = w0[7];
    FView<double> w0v(w0, 100);
    double xu[2] = {};
    elasmat(w0v, FView<double>(c0s, 36), 4, ndim, FView<double>(xu, 2), x, y, z, 5, 0, frame_kind);
    if (plane) {
        elasmat(w0v, FView<double>(tmp, 36), kind, ndim, FView<double>(xu, 2), x, y, z, 5, 0, frame_kind);
        widen(tmp, c0p);
    } else {
        for (int32_t k = 0; k < 36; ++k) c0p[k] = c0s[k];
    }

    double ds[36], dp[36];
    damage_operator(cds, c0s, ds);
    damage_operator(cdp, c0p, dp);
    static constexpr int32_t si[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 6},
                             sj[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6};
    for (int32_t k = 0; k < 12; ++k) vari(34 + k) = at6(ds, si[k], sj[k]);
    static constexpr int32_t pi_[5] = {1, 1, 2, 2, 3}, pj[5] = {1, 2, 1, 2, 3};
    for (int32_t k = 0; k < 5; ++k) vari(80 + k) = at6(dp, pi_[k], pj[k]);

    // The stress of the total strain with the turned damaged stiffness.
    stress = Tensor{};
    if (plane) {
        const double v[3] = {strain(1, 1), strain(2, 2), 2.0 * strain(1, 2)};
        double out[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) out[i] += crot[i + 3 * j] * v[j];
        stress(1, 1) = out[0];
        stress(2, 2) = out[1];
        stress(1, 2) = stress(2, 1) = out[2];
        if (kind == 1) stress(3, 3) = crot[9] * v[0] + crot[10] * v[1] + crot[11] * v[2];
    } else {
        prod6(stress, FView<double>(crot, 36), strain);
    }
}

} // namespace voran
