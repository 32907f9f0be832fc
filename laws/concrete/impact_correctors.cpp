// Explicit correctors of material model 106, concrete under impact, at one
// integration point: an elastic trial stress, then linearised returns (a
// cutting-plane scheme) until the criterion, and with law 51 the viscous
// law, are met within the tolerance TOL of the impact module (record
// pilo2).
//
// Stress and strain: 3 x 3 tensors by columns, tension positive, in the
// unit of the group's moduli.  The multipliers DLAM and DEV of the passes
// are scaled by 2G: the plastic strain moves by DLAM DG/(2G), the viscous
// strain by DEV/(2G).  C(x) is the isotropic operator of modulus x and the
// group's Poisson's ratio.
#include "laws/concrete/impact_concrete.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace voran {

namespace {

using Props = std::array<double, 20>;

// The view aliases the array, so what a callee writes reaches the Props itself; the array must
// outlive the view.
FView<double> view(Props &p) { return FView<double>(p.data(), 20); }

// Plain sum of the diagonal, not the mean p = trace/3 of the header.
double trace3(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// C(x) : a with Poisson's ratio nu.
Tensor elastic_image(const Tensor &a, double x, double nu) {
    Tensor y;
    const double tr = trace3(a);
    for (int32_t i = 1; i <= 9; ++i) y(i) = x / (1.0 + nu) * a(i);
    for (int32_t i = 1; i <= 3; ++i) y(i, i) += x / (1.0 + nu) * nu / (1.0 - 2.0 * nu) * tr;
    return y;
}

// a : C(x) : b.
double energy(const Tensor &a, double x, double nu, const Tensor &b) { return contract(a, elastic_image(b, x, nu)); }

// Criterion codes for which the stress corrections stop the run. Both correctors return early for
// codes below 10, so 0 does not reach this test from them.
bool refused(int32_t iloip) { return iloip == 0 || iloip == 34 || iloip == 36 || iloip == 37 || iloip == 40; }

// TEXT is pasted between apostrophes into the format, so it must not contain one itself. The
// second write is skipped when the listing already is the screen.
[[noreturn]] void refuse(const char *text, int32_t iloip) {
    const std::string format = std::string("(////,15X,'") + text + "',I3,/)";
    fwrite(esexe.listing_unit, format, iloip);
    if (esexe.listing_unit != eclav.screen) fwrite(eclav.screen, format, iloip);
    stop_at_once({});
}

// SIG := SIG + S C(VPROPX(2)) : A.
void corend(Tensor &sig, const Tensor &a, FView<double> vpropx, double s, int32_t iloip) {
    // Callers put dE/dlambda, not E, in word 2 of VPROPX, so the term added is the stress change
    // due to the loss of modulus at fixed elastic strain.
    if (refused(iloip)) refuse("      Pas de calcul possible avec cette loi ", iloip);
    const Tensor c = elastic_image(a, vpropx(2), vpropx(3));
    for (int32_t i = 1; i <= 9; ++i) sig(i) += s * c(i);
}

// SIG := SIG - S (N + nu/(1 - 2 nu) trace(N) I).
void corvs(Tensor &sig, const Tensor &n, FView<double> vpropx, double s, int32_t iloip) {
    // S already carries the factor 2G, so no modulus is read, only Poisson's ratio. The trace term
    // vanishes for a deviatoric normal.
    if (refused(iloip)) refuse("      Pas de calcul visqueux possible avec cette loi ", iloip);
    const double nu = vpropx(3), tr = trace3(n);
    for (int32_t i = 1; i <= 9; ++i) sig(i) -= s * n(i);
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) -= s * nu / (1.0 - 2.0 * nu) * tr;
}

// Plane-stress constants for use in plane-strain formulas. E must be changed first because it
// needs the old nu. With nu = 0.25, E becomes 0.96 E and nu 0.2; E/(1 + nu) stays 0.8 E, so the
// shear modulus is unchanged.
void trpla(double &e, double &nu) {
    e = (1.0 + 2.0 * nu) * e / ((1.0 + nu) * (1.0 + nu));
    nu = nu / (1.0 + nu);
}

[[noreturn]] void null_determinant(const char *routine) {
    stop_at_once({"!!! LE DETERMINANT DU SYSTEME EST NUL !!!", std::string("STOP IN ") + routine});
}

// The multiplier of a damaged return: D = DF : C(dE) : EPS - H - DF : C(E)
// : DG, DLAM = -2G CRIT/D.
void dlambe(const Tensor &df, const Tensor &dg, const Tensor &eps, double de, double e, double nu, double h,
            double two_g, double crit, double &dlam) {
    // D is the slope of the criterion per unit of plastic multiplier. With 2G = 10, CRIT = 6, H =
    // 1, DF : C(E) : DG = 9 and a damage term of -2, D = -12 and DLAM = 5.
    const double d = energy(df, de, nu, eps) - h - energy(df, e, nu, dg);
    if (d == 0.0) null_determinant("DLAMBE");
    dlam = -two_g * crit / d;
}

// The viscous multiplier DEV = -2G FV/(VW8 - N : C(E) : N).
void calvis(const Tensor &n, double vw8, double e, double nu, double two_g, double fv, double &dev) {
    // One Newton step on FV: raising EV by DEV/(2G) also relaxes the stress along N, hence both
    // terms of the slope. With 2G = 10, FV = 1, VW8 = -2 and N : C(E) : N = 3, DEV = 2 and EV
    // grows by 0.2.
    dev = -two_g * fv / (vw8 - energy(n, e, nu, n));
}

// The coupled visco-plastic multipliers by Cramer's rule.
void dxlamb(double a11, double a12, double a21, double a22, double b1, double b2, double &dlam, double &dev) {
    // Row 1 is the criterion, row 2 the viscous law; the unknowns are DLAM and DEV. Rows (-4, -1)
    // and (-1, -3) with right-hand sides -10 and -8 give a determinant of 11 and DLAM = DEV = 2.
    const double det = a11 * a22 - a12 * a21;
    if (det == 0.0) null_determinant("DXLAMB");
    dlam = (b1 * a22 - a12 * b2) / det;
    dev = (a11 * b2 - a21 * b1) / det;
}

// The start shared by both correctors.
struct Start {
    // NOFF is the number of VPROP words before the damage law's values, as endir expects it.
    int32_t inat = 0, iloip = 0, iloiv = 0, ilend = 0, noff = 0;
    // E and NU serve the trial step and may be plane-stress constants; the return passes take the
    // unconverted modulus from word 2 of vp2 and nu from VPROP(3).
    double e = 0.0, nu = 0.0, two_g = 0.0;
    Props vp1{}, vp2{};
    Tensor trial;
};

// jmcci counts the three elastic words too and gives 0 for an unknown code, hence the floor: 5
// gives 2, 0 gives 0 rather than -3.
int32_t own_count(int32_t code) { return code > 0 ? std::max(jmcci(code) - 3, 0) : 0; }

// Elastic predictor. On return SIG, SIGT and the saved trial are equal and PLAS is 0; the stress
// at the start of the step is no longer held in SIG.
Start start(Tensor &sig, Tensor &sigt, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop, double crou,
            double &plas, int32_t ndimf) {
    Start s;
    const int32_t imod = kprop(1);
    s.inat = ndimf == 2 ? kprop(2) : 0;
    s.iloip = kprop(3);
    s.iloiv = kprop(4);
    s.ilend = kprop(5);
    // With two criterion values and two viscous ones NOFF = 7, so the damage values start at
    // VPROP(8).
    s.noff = 3 + (s.iloip > 10 ? own_count(s.iloip) : 0) + own_count(s.iloiv);
    double damaged = vprop(2);
    if (s.ilend == 0) {
        tplane(vprop, s.e, s.nu, s.inat, imod, 0.0);
        s.two_g = vprop(2) / (1.0 + vprop(3));
    } else {
        std::array<double, 9> dkap{};
        std::array<double, 7> dedx{};
        endir(FView<double>(dkap.data(), 9), FView<double>(dedx.data(), 7), vprop, s.e, s.nu, crou, s.ilend, s.noff,
              0);
        // Kept before trpla, because the later passes need the damaged modulus itself and not its
        // plane-stress substitute.
        damaged = s.e;
        s.two_g = s.e / (1.0 + s.nu);
        if (s.inat == 3) trpla(s.e, s.nu);
    }
    Tensor d = deps, dsig;
    // The last argument 1 takes strain to stress; the passes below use 2 for the reverse.
    calcon(dsig, d, s.e, s.nu, vprop, imod, s.inat, 1);
    for (int32_t i = 1; i <= 9; ++i) sigt(i) = sig(i) + dsig(i);
    sig = sigt;
    s.trial = sigt;
    // VPROP may be shorter than 20 words, the rest then staying zero, or longer, which is why
    // endir is handed VPROP itself.
    const int64_t n = std::min<int64_t>(20, vprop.size());
    for (int64_t i = 1; i <= n; ++i) s.vp1[size_t(i - 1)] = s.vp2[size_t(i - 1)] = vprop(i);
    if (s.ilend != 0) s.vp2[1] = damaged;
    plas = 0.0;
    return s;
}

// The passes go on while a criterion value (CRIT, or FV) exceeds its share
// of the first one, f0 x TOL; once that share falls below what the
// criterion of the corrected stress can be known to (the round-off of the
// invariants at the size of the trial stress), it is met.
double round_off(const Tensor &trial) {
    // The floor scales with the largest trial component: a size of 30 gives about 4.3e-13.
    double size = 0.0;
    for (int32_t i = 1; i <= 9; ++i) size = std::max(size, std::fabs(trial(i)));
    return 64.0 * std::numeric_limits<double>::epsilon() * size;
}

bool beyond(double f, double f0, double tol, double floor) {
    // With f0 = 2 and TOL = 1e-3 the passes stop once |f| is 2e-3 or less. When f0 is zero the
    // floor alone decides.
    return std::fabs(f) > std::max(std::fabs(f0 * tol), floor);
}

// Lists the first and last values for diagnosis, then ends the run through msgerr; FV0 and FV are
// printed only when VISC is set.
[[noreturn]] void pass_limit(const char *routine, double crit0, double crit, double crou0, double crou, bool visc,
                             double fv0, double fv) {
    const int lu = esexe.listing_unit;
    lwrite(lu, std::string("CRIT0 = "), crit0);
    lwrite(lu, std::string("CRIT  = "), crit);
    if (visc) {
        lwrite(lu, std::string("A0    = "), fv0);
        lwrite(lu, std::string("CRV   = "), fv);
    }
    lwrite(lu, std::string("CROU0 = "), crou0);
    lwrite(lu, std::string("CROU  = "), crou);
    wlig("l+e", "");
    wlig("l+e", " **** Limite IDIV=1000 atteinte  ****");
    wlig("l+e", " **** pour la PLASTICITE         ****");
    msgerr(routine, 200, 2, 9999);
}

// Return without viscosity. Each pass evaluates the criterion, corrects the stress, then tests the
// value found before that correction, so the last correction is still applied.
void cplase(Tensor &sig, Tensor &sigt, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &plas, double &crou, int32_t ndimf, int32_t mode) {
    Start s = start(sig, sigt, deps, vprop, kprop, crou, plas, ndimf);
    // No criterion: the trial stress, CROU untouched.
    if (s.iloip < 10) return;
    Tensor df, dg;
    std::array<double, 48> ddg{};
    std::array<double, 9> dkap{};
    std::array<double, 10> dres{};
    const FView<double> vddg(ddg.data(), 48), vdkap(dkap.data(), 9), vdres(dres.data(), 10);
    double crit = 0.0, dlam = 0.0, h = 0.0;
    if (mode == 4) {
        // rmpcri takes the mode by reference and may change it, so a local copy is passed.
        int32_t m = 4;
        rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(s.vp2), crit, crou, dlam, h, kprop, ndimf, m);
        return;
    }
    const double tol = pilo2.tol, crou0 = crou, nu = vprop(3);
    double crit0 = 0.0;
    int32_t m = 0;
    rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(s.vp2), crit0, crou, dlam, h, kprop, ndimf, m);
    // The elastic test compares with TOL itself, whereas the passes compare with a share of CRIT0.
    if (crit0 <= tol) return;
    plas = 1.0;
    const double floor = round_off(s.trial);
    for (int32_t idiv = 1;; ++idiv) {
        if (s.ilend == 0) {
            // Mode 1 returns both DLAM and the advanced CROU, so this branch does not update CROU
            // itself.
            m = 1;
            rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(s.vp2), crit, crou, dlam, h, kprop, ndimf, m);
        } else {
            dkap.fill(0.0);
            // H goes in as the dynamic increase factor, 1 without viscosity, and comes out as the
            // hardening modulus.
            h = 1.0;
            m = 3;
            rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(s.vp2), crit, crou, dlam, h, kprop, ndimf, m);
            double e2 = 0.0, nu2 = 0.0;
            std::array<double, 7> dedx{};
            // Must follow rmpcri, whose DKAP feeds DEDX; word 7 is then dE/dlambda at the current
            // CROU.
            endir(vdkap, FView<double>(dedx.data(), 7), vprop, e2, nu2, crou, s.ilend, s.noff, 1);
            Tensor el, t = sigt;
            // Elastic strain that carries the present stress under the modulus at the current
            // CROU.
            calcon(t, el, e2, nu2, vprop, kprop(1), s.inat, 2);
            dlambe(df, dg, el, dedx[6], s.vp2[1], nu, h, s.two_g, crit, dlam);
            // DLAM is scaled by 2G, the hardening variable is not: DKAP(7) = 1, DLAM = 5 and 2G =
            // 10 add 0.5.
            crou += dkap[6] * dlam / s.two_g;
            Props dp = s.vp2;
            dp[1] = dedx[6];
            corend(sigt, el, view(dp), dlam / s.two_g, s.iloip);
        }
        for (int32_t i = 1; i <= 9; ++i) epsp(i) += dlam * dg(i) / s.two_g;
        corpla(sigt, dg, view(s.vp2), dlam, crou, s.iloip);
        project(sigt, s.inat, nu);
        // Tested before convergence, so reaching pass 1001 ends the run whatever CRIT is.
        if (idiv > 1000) pass_limit("CPLASE", crit0, crit, crou0, crou, false, 0.0, 0.0);
        if (!beyond(crit, crit0, tol, floor)) break;
    }
}

// Tries a purely viscous relaxation of the trial stress first. If the criterion is still exceeded,
// that result is dropped and the plastic and viscous multipliers are solved together from the
// trial state.
void cplasv(Tensor &sig, Tensor &sigt, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &plas, double &crou, double &ev, double ev0, int32_t ndimf, int32_t mode) {
    Start s = start(sig, sigt, deps, vprop, kprop, crou, plas, ndimf);
    // Without a criterion the viscous law is not applied either, and EV keeps its value.
    if (s.iloip < 10) return;
    Tensor df, dg;
    std::array<double, 48> ddg{};
    std::array<double, 9> dkap{}, vn{}, vw{};
    std::array<double, 36> ddv{};
    std::array<double, 10> dres{};
    const FView<double> vddg(ddg.data(), 48), vdkap(dkap.data(), 9), vdres(dres.data(), 10);
    const FView<double> vvn(vn.data(), 9), vddv(ddv.data(), 36), vvw(vw.data(), 9);
    double crit = 0.0, dlam = 0.0, h = 0.0;
    if (mode == 4) {
        int32_t m = 4;
        rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(s.vp2), crit, crou, dlam, h, kprop, ndimf, m);
        return;
    }
    const double tol = pilo2.tol, crou0 = crou, ev_in = ev, nu = vprop(3), e = s.vp2[1];
    Props vpd{};
    // Reads VN as it stands at the call, so it has to follow the visdir call of the same pass.
    auto normal = [&]() {
        Tensor n;
        for (int32_t i = 1; i <= 9; ++i) n(i) = vn[size_t(i - 1)];
        return n;
    };
    // Viscous passes.
    const double floor = round_off(s.trial);
    double fv = 0.0, fv0 = 0.0, dif = 1.0;
    for (int32_t pass = 1;; ++pass) {
        // Here the limit only writes a message and keeps the stress and EV reached; the coupled
        // passes below stop the run instead.
        if (pass > 1000) {
            wlig("e", "!!! NON-CONVERGENCE VISCOSITE !!!");
            break;
        }
        visdir(vdkap, vprop, view(vpd), sigt, vvn, vddv, vvw, FView<double>(&fv, 1), ev, ev0, dif, s.iloiv, s.iloip,
               3);
        if (pass == 1) fv0 = fv;
        const Tensor n = normal();
        double dev = 0.0;
        calvis(n, vw[7], e, nu, s.two_g, fv, dev);
        ev += dev / s.two_g;
        corvs(sigt, n, view(s.vp2), dev, s.iloip);
        project(sigt, s.inat, nu);
        if (!beyond(fv, fv0, tol, floor)) break;
    }
    // Mode 1 rebuilds the increase factor and the scaled strengths at the final EV, which the
    // criterion test needs.
    visdir(vdkap, vprop, view(vpd), sigt, vvn, vddv, vvw, FView<double>(&fv, 1), ev, ev0, dif, s.iloiv, s.iloip, 1);
    // visdir works from the group's undamaged VPROP, so the damaged modulus is put back after each
    // call that fills VPD.
    vpd[1] = e;
    double crit0 = 0.0;
    int32_t m = 0;
    rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(vpd), crit0, crou, dlam, h, kprop, ndimf, m);
    if (crit0 <= tol) return;
    plas = 1.0;
    // Undo the viscous passes: the coupled scheme must start from the trial stress with the EV
    // that belongs to it.
    ev = ev_in;
    sigt = s.trial;
    for (int32_t pass = 1;; ++pass) {
        dkap.fill(0.0);
        // Has to precede rmpcri, which takes DIF through H and its derivative through DKAP(8), and
        // returns there the derivative of CRIT with respect to EV.
        visdir(vdkap, vprop, view(vpd), sigt, vvn, vddv, vvw, FView<double>(&fv, 1), ev, ev0, dif, s.iloiv, s.iloip,
               4);
        vpd[1] = e;
        const Tensor n = normal();
        h = dif;
        m = 3;
        rmpcri(sigt, epsp, df, dg, vddg, vdkap, vdres, view(vpd), crit, crou, dlam, h, kprop, ndimf, m);
        // First column of the system: the change of CRIT and of FV per unit of plastic multiplier,
        // through the stress.
        double a11 = -h - energy(df, e, nu, dg), a21 = -energy(n, e, nu, dg);
        Tensor el;
        double de = 0.0;
        if (s.ilend != 0) {
            double e2 = 0.0, nu2 = 0.0;
            std::array<double, 7> dedx{};
            endir(vdkap, FView<double>(dedx.data(), 7), vprop, e2, nu2, crou, s.ilend, s.noff, 1);
            Tensor t = sigt;
            calcon(t, el, e2, nu2, vprop, kprop(1), s.inat, 2);
            de = dedx[6];
            // Damage adds the stress change caused by dE/dlambda to both equations.
            a11 += energy(df, de, nu, el);
            a21 += energy(n, de, nu, el);
        }
        // Second column: the change per unit of viscous strain, directly and through the stress
        // relaxed along N.
        const double a12 = dkap[7] - energy(df, e, nu, n), a22 = vw[7] - energy(n, e, nu, n);
        double dev = 0.0;
        dxlamb(a11, a12, a21, a22, -s.two_g * crit, -s.two_g * fv, dlam, dev);
        crou += dkap[6] * dlam / s.two_g;
        if (s.ilend != 0) {
            Props dp = vpd;
            dp[1] = de;
            corend(sigt, el, view(dp), dlam / s.two_g, s.iloip);
        }
        for (int32_t i = 1; i <= 9; ++i) epsp(i) += dlam * dg(i) / s.two_g;
        corpla(sigt, dg, view(vpd), dlam, crou, s.iloip);
        corvs(sigt, n, view(vpd), dev, s.iloip);
        project(sigt, s.inat, nu);
        ev += dev / s.two_g;
        if (pass > 1000) pass_limit("CPLASV", crit0, crit, crou0, crou, true, fv0, fv);
        // Both residuals must be met in the same pass, since each multiplier moves the stress that
        // enters the other equation.
        if (!(beyond(crit, crit0, tol, floor) || beyond(fv, fv0, tol, floor))) break;
    }
}

} // namespace

void cplasd(Tensor &sig, Tensor &sigt, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &plas, double &crou, double &ev, double &ev0, int32_t ndimf, int32_t mode) {
    // Without a viscous law EV and EV0 are left untouched; with one, EV0 is only read.
    if (kprop(4) == 0)
        cplase(sig, sigt, epsp, deps, vprop, kprop, plas, crou, ndimf, mode);
    else
        cplasv(sig, sigt, epsp, deps, vprop, kprop, plas, crou, ev, ev0, ndimf, mode);
}

} // namespace voran
