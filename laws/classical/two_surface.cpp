// Criteria with two yield surfaces that act together: Vermeer (16, a cone
// and a volumetric surface), Cambou (28, a deviatoric mechanism with
// kinematic and isotropic hardening and an isotropic mechanism), Lade (31, a
// collapse cap and an expansive surface) and the test model of two Tresca
// surfaces (32 affine, 33 parabolic hardening); and two routines that no
// dispatcher selects: the rock model's pair of surfaces (cr3636) and an
// unloading test (critdc).  Stress SIG: tensor by columns (11, 21, 31, 12,
// 22, 32, 13, 23, 33), tension positive, in the data's stress unit.  The
// gradients of surface 1 go to rows and columns 1-3 of DF6 and DG6, those of
// surface 2 to rows and columns 4-6; the multipliers DLAM1 and DLAM2 are true
// plastic multipliers from lambd1.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using law::block;
using law::combine;
using law::kDegree;
using law::norm;
using law::scaled;
using law::set_block;
using law::trace;

constexpr double kRoot3 = 1.7320508075688772;

Tensor identity(double a) {
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) = a;
    return t;
}

// The cone of model 16 cannot be put through the initial stress.
[[noreturn]] void incoherent_initial_state(double a2) {
    print_empty_line();
    print_message(" **** Etat initial incoherent ****");
    for (int32_t unit : {eclav.screen, esexe.listing_unit}) {
        lwrite(unit, std::string("     A2 = "), a2);
        lwrite(unit, std::string("     X9 = "), 9.0);
    }
    print_message(" *********************************");
    gsterr("CRIT16", 9999, 1);
    throw RunStop{exit_status_for_code(9999)};
}

// Mode 9 of models 16 and 36: the caller's multipliers go to the state
// unless both yield values are at most 1e-10.
void add_given_multipliers(double f1, double f2, double dlam1, double dlam2, double &pa, double &pb) {
    if (f1 <= 1e-10 && f2 <= 1e-10) return;
    pa += dlam1;
    pb += dlam2;
}

// The plastic step of models 16 and 36 once their gradients and moduli are
// written: the two multipliers, added to the hardening variables.
void plastic_step(const Mat6 &df6, const Mat6 &dg6, FView<double> vprop, double f1, double f2, double &pa,
                  double &pb, double &dlam1, double &dlam2, double h1, double h2) {
    if (!(f1 > 1e-10 || f2 > 1e-10)) return;
    lambd1(df6, dg6, vprop, f1, f2, dlam1, dlam2, h1, h2);
    pa += dlam1;
    pb += dlam2;
}

} // namespace

void crit16(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, double &pref, int32_t mode) {
    const double eps0 = vprop(4), phicv = vprop(5) * kDegree, phip = vprop(6) * kDegree, beta = vprop(7);
    const double epsc0 = vprop(8), p0 = vprop(9);
    // pD = sqrt(sum of the squares of the nine entries/3).
    const double pd = std::sqrt(contract(sig, sig) / 3.0);
    const double sp = std::sin(phip), ep = 6.0 * sp / (3.0 - sp);
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double i1 = 3.0 * sm, q = kRoot3 * rj2;
    if (mode == 4) {
        pa = 0.0;
        pb = epsc0;
        if (sm == 0.0) return;
        const double g = p0 != 0.0 ? p0 : pd;
        // The mobilised ratio I of the cone through the stress is the root of
        // K(I) = X = I1 I2/I3.
        const double x = i1 * i2 / i3;
        const double a2 = (x - 9.0) * (x - 1.0);
        if (a2 < -1e-8) incoherent_initial_state(a2);
        const double ia = a2 >= 0.0 ? std::sqrt(a2) : 0.0;
        double j = (9.0 * ia + 3.0 * (x - 9.0)) / (4.0 * x);
        // I3 = 0 (or I1 I2 = 0) gives no finite ratio: no cone either.
        if (!std::isfinite(j)) incoherent_initial_state(a2);
        j = j * j / (ep - j) * (eps0 / 3.0) * std::pow(pd / g, beta);
        pa = j < 1e-10 ? 0.0 : j;
        pb = std::pow(pd / g, beta) * epsc0;
        pref = g;
        return;
    }
    if (mode == 9) {
        add_given_multipliers(f1, f2, dlam1, dlam2, pa, pb);
        return;
    }
    const double g = p0 != 0.0 ? p0 : pref;
    const double volumetric = std::pow(std::abs(pb) / epsc0, 1.0 / beta) * g;
    if (pd == 0.0) {
        // No stress: inside both surfaces, which have no gradient there.
        if (mode != 8) {
            f1 = 0.0;
            f2 = -volumetric;
        }
        return;
    }
    const double ac = std::pow(g / pd, beta);
    const double hh = 3.0 * pa * ac / eps0;
    const double ii = std::sqrt(ep * hh + (hh / 2.0) * (hh / 2.0)) - hh / 2.0;
    const double jd = (2.0 * ii + 3.0) * (3.0 - ii);
    const double kk = 27.0 * (3.0 + ii) / jd;
    if (mode != 8) {
        f1 = q > 1e-10 ? kk * i3 - i1 * i2 : 0.0;
        if (mode == 0) {
            f2 = pd - volumetric;
            return;
        }
    }
    // I' = I3 dK/dHh.
    const double ip = 54.0 * i3 * (ii + 6.0) * (ep - ii) * (ep - ii) / (jd * jd * (2.0 * ep - ii));
    h1 = -3.0 * ip * ac / eps0;
    if (f1 > 1e-10) {
        // dF1/dsig: K cof(sig) - d(I1 I2)/dsig + the change of K with pD.
        const double ipp = -ip * beta * hh / (3.0 * pd * pd);
        Tensor ss, df1;
        produt(ss, sig, sig);
        for (int32_t k = 1; k <= 9; ++k) df1(k) = kk * (ss(k) - i1 * sig(k)) + i1 * sig(k) + ipp * sig(k);
        for (int32_t i = 1; i <= 3; ++i) df1(i, i) += kk * i2 - (i2 + i1 * i1);
        const double kr = std::sqrt((9.0 - kk) / (1.0 - kk));
        const double kd = 4.0 / 9.0 * (kr - std::sin(phicv)) / (1.0 - kr * std::sin(phicv));
        Tensor dg1 = scaled(1.0 / q, sig);
        for (int32_t i = 1; i <= 3; ++i) dg1(i, i) += (-sm) / q + kd;
        set_block(df6, 1, df1);
        set_block(dg6, 1, dg1);
    }
    if (mode != 8) f2 = pd - volumetric;
    h2 = g / (epsc0 * beta) * std::pow(std::abs(pb) / epsc0, 1.0 / beta - 1.0);
    if (f2 > 0.0) {
        const Tensor d2 = scaled(1.0 / (3.0 * pd), sig);
        set_block(df6, 2, d2);
        set_block(dg6, 2, d2);
    }
    if (mode == 8) return;
    plastic_step(df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2);
}

void crit28(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, FView<double> kinematic,
            int32_t mode) {
    assert_(kinematic.size() >= 27, "CRIT28 : etat cinematique du point absent");
    constexpr double kPref = 100000.0; // reference pressure, in the data's unit
    const double n = vprop(4), kp0 = vprop(6), rc = vprop(8), betac = vprop(9), gammac = vprop(10);
    const double aa = vprop(11), bb = vprop(12), ak = vprop(13), phi1 = vprop(14), phi2 = vprop(15);
    // The model works on the stress counted positive in compression.
    const Tensor sc = scaled(-1.0, sig);
    double &radius = kinematic(19);
    double &threshold = kinematic(23);
    Tensor x;
    for (int32_t k = 1; k <= 9; ++k) x(k) = kinematic(k);
    if (mode == 4) {
        for (int32_t k = 1; k <= 18; ++k) kinematic(k) = 0.0;
        pb = 0.0;
        // The isotropic surface through the stress: its mean pressure, in
        // whatever axes the stress is given.
        threshold = trace(sc) / 3.0;
        x = Tensor{};
        inecl2(sc, kinematic.at(19), pa, x, vprop);
        for (int32_t k = 1; k <= 9; ++k) kinematic(k) = x(k);
        return;
    }
    const double p = trace(sc) / 3.0;
    if (p <= 0.0) {
        dlam1 = 1.0;
        dlam2 = 0.0;
        return;
    }
    Tensor s = sc;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
    const Tensor r = combine(1.0, s, -3.0 * p, x);
    // Norms, Lode measures h = 3 sqrt6 det/|.|^3 and the shape factors.
    double mean = 0.0, sii = 0.0, siii = 0.0, rii = 0.0, riii = 0.0;
    invaro(mean, sii, siii, s);
    invaro(mean, rii, riii, r);
    constexpr double kThreeRoot6 = 7.348469228349534;
    double hr = 0.0, hs = 0.0;
    if (rii <= 0.0)
        rii = 0.01;
    else
        hr = kThreeRoot6 * riii / (rii * rii * rii);
    if (sii <= 0.0)
        sii = 0.01;
    else
        hs = kThreeRoot6 * siii / (sii * sii * sii);
    const double br = std::cbrt(1.0 - gammac * hr), as = std::cbrt(1.0 - gammac * hs);
    f1 = rii * br - 3.0 * p * radius;
    const double t = (phi1 * p / kPref + phi2) * as;
    Tensor nr;
    double gk = 0.0;
    if (mode != 0 && f1 > 0.0) {
        Tensor rinv = r;
        double det = 0.0;
        int32_t singular = 0;
        invers(rinv, det, singular);
        const double mi = trace(rinv) / 3.0;
        for (int32_t i = 1; i <= 3; ++i) rinv(i, i) -= mi;
        const double mm = hr * gammac * rii;
        nr = scaled(1.0 / (br * br), combine(1.0 / rii, r, -mm / 3.0, rinv));
        // F1 = |r| Br - 3 p R with r = s - 3 p X: through p, r moves by
        // -X for a unit of p, so DF1 = nr - (nr : X + R) I (nr deviatoric).
        const Tensor df1 = combine(1.0, nr, -(contract(nr, x) + radius), identity(1.0));
        // Flow: DF1 less its component along nd, which turns with the sign
        // of the last plastic strain increment against group C.
        double turn = 0.0;
        for (int32_t k = 1; k <= 9; ++k) turn += kinematic(9 + k) * kinematic(18 + k);
        const double v = turn >= 0.0 ? 1.0 : -1.0;
        const double betad = (sii * as / (3.0 * rc * p) - 1.0) * betac * v;
        const Tensor nd = scaled(1.0 / std::sqrt(betad * betad + 3.0), combine(betad / sii, s, -1.0, identity(1.0)));
        const Tensor dg1 = combine(1.0, df1, -contract(df1, nd), nd);
        set_block(df6, 1, df1);
        set_block(dg6, 1, dg1);
        gk = t * norm(nr);
        h1 = 9.0 * p * p / std::pow(p / kPref, 1.5) *
             (ak * contract(nr, combine(1.0, nr, -gk, x)) + aa / ((1.0 + bb * pa) * (1.0 + bb * pa)));
    }
    f2 = p - threshold;
    if (mode == 0) return;
    const bool deviatoric = f1 > 0.0;
    if (f2 > 0.0) {
        // With the deviatoric mechanism active the isotropic one flows along
        // its gradient; alone, block 1 holds no gradient and the isotropic
        // mechanism flows along its own, delta/3.
        set_block(df6, 2, identity(1.0 / 3.0));
        set_block(dg6, 2, deviatoric ? block(df6, 1) : identity(1.0 / 3.0));
        h2 = std::pow(threshold / kPref, n) * kp0;
    }
    if (!deviatoric && f2 <= 0.0) return;
    if (deviatoric) {
        lambd1(df6, dg6, vprop, f1, f2, dlam1, dlam2, h1, h2);
    } else {
        // One mechanism: delta/3 : D : delta/3 is the bulk modulus.
        dlam1 = 0.0;
        dlam2 = f2 / (vprop(2) / (3.0 * (1.0 - 2.0 * vprop(3))) + h2);
    }
    const double w = std::pow(kPref / p, 1.5);
    pa += 3.0 * p * dlam1 * w;
    radius = aa * pa / (bb * pa + 1.0);
    const Tensor dg1 = block(dg6, 1);
    for (int32_t k = 1; k <= 9; ++k) kinematic(9 + k) = dlam1 * dg1(k);
    if (norm(x) <= 1.0 / t) {
        x = combine(1.0, x, 3.0 * p * ak * dlam1 * w, combine(1.0, nr, -gk, x));
        for (int32_t k = 1; k <= 9; ++k) kinematic(k) = x(k);
    }
    pb += dlam2;
    threshold += dlam2 * h2;
}

namespace {

// The expansive surface's size fp(Wp) = mh exp(-Wp/(Hp lp)) (Wp/|Pa|)^(1/lp):
// it grows from 0 to its peak h1 at Wp = Hp and softens beyond.
struct ExpansiveHardening {
    double pw, hp, lp, mh, peak;
    double size(double wp) const {
        return wp <= 0.0 ? 0.0 : mh * std::exp(-wp / (hp * lp)) * std::pow(wp / pw, 1.0 / lp);
    }
    // The work on the rising branch whose surface has the given size (the
    // peak's work for a size at or above the peak).
    double work_of(double target) const {
        if (target <= 0.0) return 0.0;
        if (target >= peak) return hp;
        double lo = 0.0, hi = hp;
        for (int32_t k = 0; k < 200 && hi - lo > 1e-15 * hp; ++k) {
            const double mid = 0.5 * (lo + hi);
            (size(mid) < target ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
};

} // namespace

void crit31(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, int32_t mode) {
    // C, Pa and S3 are magnitudes: the law works with them negative (tension
    // positive), so that the bases of its real powers are positive whatever
    // sign the data gives them.  The plastic works Wc and Wp are positive and
    // scale with the magnitude |Pa|.
    const double c = -std::abs(vprop(4)), patm = -std::abs(vprop(6)), s3 = -std::abs(vprop(9));
    const double rho = vprop(5), m = vprop(7), h1p = vprop(8);
    const double sc = vprop(10), rc = vprop(11), tc = vprop(12), alpha = vprop(13), betal = vprop(14);
    const double pe = vprop(15), le = vprop(16);
    ExpansiveHardening expansive;
    expansive.pw = -patm;
    expansive.hp = pe * expansive.pw * std::pow(s3 / patm, le);
    expansive.lp = alpha + betal * s3 / patm;
    expansive.mh = h1p * std::pow(std::exp(1.0) * expansive.pw / expansive.hp, 1.0 / expansive.lp);
    expansive.peak = h1p;
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double i1 = 3.0 * sm;
    // The expansive surface is a cone about the compression axis: without
    // mean compression (I1/Pa <= 0) (I1/Pa)^m has no real value and the
    // surface is not reached (the limit of the power at I1 = 0 is 0).
    const bool compressed = i1 / patm > 0.0;
    const double ratio = compressed ? i1 * i1 * i1 / i3 - 27.0 : 0.0;
    const double power = compressed ? std::pow(i1 / patm, m) : 0.0;
    if (mode == 4) {
        // The start puts both surfaces through the start stress, unless the
        // point's works already hold them further: a surface of no work has
        // no size and no finite hardening modulus.  The expansive surface is
        // given at least the size of the threshold below which F2 is 0, so
        // that F2 rises from 0 when the stress crosses it.
        const double squares = 9.0 * sm * sm - 2.0 * i2;
        if (squares > 0.0) pa = std::max(pa, c * patm * std::pow(squares / (patm * patm), rho));
        if (compressed && std::isfinite(ratio))
            pb = std::max(pb, expansive.work_of(std::max(ratio, 0.05) * power));
        return;
    }
    const double wc = pa, wp = pb;
    const double hp = expansive.hp, lp = expansive.lp, mh = expansive.mh, pw = expansive.pw;
    // Collapse cap on I1^2 - 2 I2, expansive surface on I1^3/I3.
    f1 = i1 * i1 - 2.0 * i2;
    if (wc != 0.0) f1 -= patm * patm * std::pow(wc / (c * patm), 1.0 / rho);
    const double decay = std::exp(-wp / (hp * lp));
    const double fp = expansive.size(wp);
    f2 = ratio > 0.05 ? ratio * power - fp : 0.0;
    const bool active1 = f1 > 0.01, active2 = f2 > 0.01;
    if (mode == 0 || (!active1 && !active2)) return;
    // Only the surfaces the stress has passed enter the step: an inactive
    // surface's block stays as the caller cleared it and its multiplier 0
    // (the expansive block has no real value without mean compression).
    double work1 = 0.0, work2 = 0.0; // the plastic works of unit multipliers
    h1 = h2 = 0.0;
    if (active1) {
        Tensor d1;
        for (int32_t k = 1; k <= 9; ++k) d1(k) = 2.0 * sig(k);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = i + 1; j <= 3; ++j) d1(j, i) = d1(i, j);
        set_block(df6, 1, d1);
        set_block(dg6, 1, d1);
        work1 = contract(sig, d1);
        h1 = wc != 0.0 ? work1 * (patm / (c * rho)) * std::pow(wc / (c * patm), 1.0 / rho - 1.0) : 0.0;
    }
    if (active2) {
        // Cofactor tensor of SIG from its diagonal and upper triangle.
        const double s11 = sig(1, 1), s22 = sig(2, 2), s33 = sig(3, 3), s12 = sig(1, 2), s13 = sig(1, 3),
                     s23 = sig(2, 3);
        Tensor cof;
        cof(1, 1) = s22 * s33 - s23 * s23;
        cof(2, 2) = s33 * s11 - s13 * s13;
        cof(3, 3) = s11 * s22 - s12 * s12;
        cof(1, 2) = cof(2, 1) = s13 * s23 - s33 * s12;
        cof(1, 3) = cof(3, 1) = s12 * s23 - s22 * s13;
        cof(2, 3) = cof(3, 2) = s12 * s13 - s11 * s23;
        const double nn = -i1 * i1 * i1 * power / (i3 * i3);
        const double ci = ratio * (m / patm) * std::pow(i1 / patm, m - 1.0) + power * 3.0 * i1 * i1 / i3;
        set_block(df6, 2, combine(nn, cof, ci, identity(1.0)));
        // The potential g = I1^3 - (27 + eta2 (Pa/I1)^m) I3 is odd in the
        // stress: on tension-positive stresses the outward flow is
        // -dg/dsigma (the cap's potential is even and keeps its gradient).
        const double inverse_power = std::pow(patm / i1, m);
        const double eta2 = sc * fp + rc * std::pow(s3 / patm, 0.5) + tc;
        const double o = -(inverse_power * eta2 + 27.0);
        const double bg = 3.0 * i1 * i1 + m * eta2 * inverse_power * i3 / i1;
        const Tensor dg2 = combine(-o, cof, -bg, identity(1.0));
        set_block(dg6, 2, dg2);
        // Near the hydrostatic axis the expansive flow can do negative work
        // (eta2 large against fp): that work does not shrink the surface,
        // which then holds without hardening.
        work2 = std::max(0.0, contract(sig, dg2));
        h2 = wp != 0.0 ? mh * work2 * decay * std::pow(wp / pw, 1.0 / lp - 1.0) *
                             (1.0 / (pw * lp) - wp / (hp * lp * pw))
                       : 0.0;
    }
    // The multipliers of the passed surfaces; each surface hardens by its
    // plastic work.
    const double scale = vprop(2) / (1.0 + vprop(3));
    double r = 0.0;
    if (active1 && active2) {
        lambd1(df6, dg6, vprop, f1, f2, dlam1, dlam2, h1, h2);
    } else if (active1) {
        lambda(block(df6, 1), block(dg6, 1), vprop, r, h1);
        dlam1 = f1 * r / scale;
        dlam2 = 0.0;
    } else {
        lambda(block(df6, 2), block(dg6, 2), vprop, r, h2);
        dlam1 = 0.0;
        dlam2 = f2 * r / scale;
    }
    // Past the expansive peak the softening modulus can outweigh the elastic
    // term: the linearised step then has no positive multiplier, and the
    // surface takes no step rather than a negative work.
    dlam1 = std::max(0.0, dlam1);
    dlam2 = std::max(0.0, dlam2);
    pa += dlam1 * work1;
    pb += dlam2 * work2;
}

void crit32(const Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa,
            double &pb, double &dlam1, double &dlam2, double &h1, double &h2, int32_t imod, int32_t mode) {
    if (mode == 4) return;
    const double a = vprop(4), b = vprop(5), c = vprop(6), d = vprop(7);
    const double s11 = sig(1, 1), s22 = sig(2, 2);
    const double t = std::sqrt((s11 - s22) * (s11 - s22) + 4.0 * sig(1, 2) * sig(2, 1));
    if (t != 0.0) {
        const bool affine = imod == 32;
        const double k1 = affine ? a * pa + b : std::sqrt(a * pa + b);
        const double k2 = affine ? c * pb + d : std::sqrt(c * pb + d);
        f1 = t - k1;
        f2 = t - k2;
        if (mode == 0) return;
        df6(1, 1) = dg6(1, 1) = (s11 - s22) / t;
        df6(2, 2) = dg6(2, 2) = -(s11 - s22) / t;
        df6(1, 2) = dg6(1, 2) = 2.0 * sig(2, 1) / t;
        df6(2, 1) = dg6(2, 1) = 2.0 * sig(1, 2) / t;
        df6(3, 3) = dg6(3, 3) = 0.0;
        set_block(df6, 2, block(df6, 1));
        set_block(dg6, 2, block(dg6, 1));
        if (affine) {
            h1 = a;
            h2 = c;
        } else {
            h1 = b != 0.0 || pa != 0.0 ? a / (2.0 * std::sqrt(a * pa + b)) : 0.0;
            h2 = d != 0.0 || pb != 0.0 ? c / (2.0 * std::sqrt(c * pb + d)) : 0.0;
        }
        // Inside both surfaces there is no plastic step: the caller asks for
        // mode 1 at elastic points too, where lambd1 would return negative
        // multipliers (and stop when both are).
        if (f1 > 0.0 || f2 > 0.0) {
            lambd1(df6, dg6, vprop, f1, f2, dlam1, dlam2, h1, h2);
        } else {
            dlam1 = 0.0;
            dlam2 = 0.0;
        }
    } else {
        // Equal in-plane normal stresses and no shear: both surfaces read 0,
        // and the multipliers the caller passes go to the state.
        f1 = 0.0;
        f2 = 0.0;
    }
    pa += dlam1;
    pb += dlam2;
}

void cr3636(Tensor &sig, Mat6 &df6, Mat6 &dg6, FView<double> vprop, double &f1, double &f2, double &pa, double &pb,
            double &dlam1, double &dlam2, double &h1, double &h2, int32_t mode) {
    const double pse = vprop(10), gam = vprop(11), c = vprop(12), soy = vprop(13), sop = vprop(14);
    const double kpy = vprop(15), kpp = vprop(16), eop = vprop(17), d = vprop(18), foo = vprop(19), fo = vprop(20);
    const double ef = vprop(21);
    for (int32_t k = 1; k <= 9; ++k)
        if (std::abs(sig(k)) <= 1e-10) sig(k) = 0.0;
    const double sm = trace(sig) / 3.0;
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    if (mode == 4) {
        pa = std::pow(pse / c, 1.0 / gam);
        if (sm != 0.0) pa = std::pow(-sm / c, 1.0 / gam);
        // The deviatoric hardening that puts the initial stress on the
        // deviatoric surface (0 when the stress lies inside it).
        drsigp(sig, sv, d1, d2, d3, 0);
        const double s1p = -sv[0], s3p = -sv[2], dn = d * s1p + eop;
        const double excess = s3p - kpy * s1p - soy, slope = ((kpp - kpy) * s1p + sop - soy) / dn;
        pb = excess > 0.0 && slope > 0.0 ? excess / slope : 0.0;
        return;
    }
    if (mode == 9) {
        add_given_multipliers(f1, f2, dlam1, dlam2, pa, pb);
        return;
    }
    // Hydrostatic surface, active beyond the threshold pressure Pse.
    const bool hydrostatic = -sm > pse;
    if (mode != 8) f1 = hydrostatic ? -sm - c * std::pow(pa, gam) : 0.0;
    // Deviatoric surface on the principal stresses counted positive in
    // compression: s1p the least and s3p the most compressive.
    dersig(sig, sv, d1, d2, d3, 1);
    const double s1p = -sv[0], s3p = -sv[2], dn = d * s1p + eop;
    if (mode != 8) f2 = s3p - (kpy + (kpp - kpy) * pb / dn) * s1p - (soy + (sop - soy) * pb / dn);
    if (mode == 0) return;
    if (hydrostatic) {
        set_block(df6, 1, identity(-1.0 / 3.0));
        set_block(dg6, 1, identity(-1.0 / 3.0));
        h1 = c * gam * std::pow(-sm / c, (gam - 1.0) / gam);
    }
    if (f2 > 1e-20) {
        const double mk = (eop * (kpp - kpy) - (sop - soy) * d) * pb / (dn * dn) + kpy;
        set_block(df6, 2, combine(mk, d1, -1.0, d3));
        set_block(dg6, 2, combine(-1.0, d3, -(foo + (fo - foo) / (ef * s1p + 1.0)), d1));
        h2 = (s1p * (kpp - kpy) + sop - soy) / dn;
    }
    if (mode == 8) return;
    plastic_step(df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2);
}

void critdc(const Tensor &sig, Tensor &trial, FView<double> flags, const Tensor &deps, FView<double> vprop,
            FView<int32_t> kprop, int32_t count, int32_t mode) {
    if (mode == 4) return;
    const int32_t inat = count == 2 ? kprop(2) : 0;
    Tensor increment, strain = deps;
    calcon(increment, strain, vprop(2), vprop(3), vprop, kprop(1), inat, 1);
    trial = combine(1.0, sig, 1.0, increment);
    for (int32_t k = 1; k <= 9; ++k) flags(k) = 0.0;
    // Selector P(4) truncated toward zero; a value outside the int range
    // selects no test.
    const double selector = std::trunc(vprop(4));
    bool unloading = false;
    if (selector == 1.0) {
        unloading = contract(sig, deps) < 0.0;
    } else if (selector == 2.0) {
        double q0 = 0.0, m0 = 0.0, q1 = 0.0, m1 = 0.0, i2 = 0.0, i3 = 0.0;
        invari(q0, m0, i2, i3, sig);
        invari(q1, m1, i2, i3, trial);
        unloading = m1 > m0 && q1 < q0;
    }
    flags(1) = unloading ? 1.0 : 0.0;
}

} // namespace voran
