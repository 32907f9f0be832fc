// Criteria on the stress invariants and the Lode angle (models 26, 27, 29,
// 45, 47, 48) and the Willam-Warnke function wilwa2: values worked from the
// models' formulas, the known points of the surfaces, the stops.
#include "laws/classical/classical.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::call_criter;
using lawtest::CriterCall;
using lawtest::props;
using lawtest::expect_tensor;
using lawtest::sym;

bool finite(const CriterCall &c) {
    bool ok = std::isfinite(c.f) && std::isfinite(c.pa) && std::isfinite(c.dlam) && std::isfinite(c.pb);
    for (int32_t k = 1; k <= 9; ++k) ok = ok && std::isfinite(c.df(k)) && std::isfinite(c.dg(k));
    return ok;
}

// ---------------------------------------------------------------------------
// Desai: E 1000, nu 0.25 (S = 800).

TEST(Desai, SimplifiedFormHandValues) {
    // alpha 5, gamma 0.2, K 0.05, Bf 0.1.
    auto vp = props({0, 1000, 0.25, 5, 0.2, 0.05, 0.1});
    const Tensor sig = sym(-200, -100, -60);
    const double i1 = -360, jc = (-8e6 - 1e6 - 216000) / 3, g = std::cbrt(jc); // Jc < 0: the real cube root
    const double sm = i1 / 3, j2 = ((100.0 * 100) + 40 * 40 + 140 * 140) / 6;
    CriterCall c;
    call_criter(c, vp, 26, sig, 1);
    const double f = j2 + 0.1 * i1 - 0.05 * i1 * g - 25;
    EXPECT_NEAR(c.f, f, 1e-10);
    const double cp = 0.1 - 0.05 * g, ep = 0.05 / 3 * i1 / (g * g);
    const Tensor df = sym(-200 - sm + cp - ep * 40000, -100 - sm + cp - ep * 10000, -60 - sm + cp - ep * 3600);
    expect_tensor(c.df, df, 1e-12, "DF");
    expect_tensor(c.dg, df, 1e-12, "DG");
    EXPECT_NEAR(c.dlam, f * 800 / lawtest::isotropic_product(df, df, 1000, 0.25), 1e-12);
    EXPECT_EQ(c.pa, 0.0);
    EXPECT_EQ(c.pb, 0.0);
    // A small stress is elastic: F = J2 + ... - alpha^2 < 0.
    c = CriterCall{};
    call_criter(c, vp, 26, sym(-2, -1, -1), 1);
    EXPECT_NEAR(c.f, 1.0 / 3 + 0.1 * -4 - 0.05 * -4 * std::cbrt(-10.0 / 3) - 25, 1e-13);
    EXPECT_EQ(c.dlam, 0.0);
    // Pure shear: Jc = 0, the Jc^(-2/3) term is left out of DF.
    c = CriterCall{};
    call_criter(c, vp, 26, sym(30, -30, 0), 1);
    EXPECT_NEAR(c.f, 900 - 25, 1e-12);
    expect_tensor(c.df, sym(30.1, -29.9, 0.1), 1e-12, "DF in pure shear");
}

TEST(Desai, GeneralisedFormKnownPoints) {
    // Only c1 = -k^2 and c7 = 1: F = Jb - k^2 and DF = dJb/dsig = sig.
    FArray<double> vp(30);
    vp(2) = 1000, vp(3) = 0.25;
    vp(4) = -100;
    vp(10) = 1;
    for (const Tensor &sig : {sym(-20, 5, -10, 3, -2, 4), sym(8, -8, 0), Tensor{}}) {
        CriterCall c;
        call_criter(c, vp, 27, sig, 1);
        EXPECT_NEAR(c.f, contract(sig, sig) / 2 - 100, 1e-12);
        expect_tensor(c.df, sig, 1e-13, "DF = sig");
        EXPECT_TRUE(finite(c));
    }
    // c2 I1 + c17 Jc: DF = c2 delta + c17 sig.sig.
    FArray<double> lin(30);
    lin(2) = 1000, lin(3) = 0.25;
    lin(5) = 0.5;
    lin(20) = 1e-4;
    const Tensor sig = sym(-20, 5, -10, 3, -2, 4);
    Tensor sq;
    produt(sq, sig, sig);
    CriterCall c;
    call_criter(c, lin, 27, sig, 0);
    EXPECT_NEAR(c.f, 0.5 * -25 + 1e-4 * contract(sq, sig) / 3, 1e-12); // Jc = tr(sig^3)/3
    call_criter(c, lin, 27, sig, 1);
    Tensor df;
    for (int32_t k = 1; k <= 9; ++k) df(k) = 1e-4 * sq(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += 0.5;
    expect_tensor(c.df, df, 1e-14, "DF");
    // Initialisation writes nothing.
    c = CriterCall{};
    c.pa = 3;
    c.pb = 4;
    call_criter(c, vp, 27, sig, 4);
    EXPECT_EQ(c.pa, 3.0);
    EXPECT_EQ(c.pb, 4.0);
    EXPECT_EQ(c.f, 0.0);
}

// ---------------------------------------------------------------------------
// Lade-Duncan: Kt 3, m 1, b 0.1, Pa -100, l 0.3, alpha_p 2.

TEST(LadeDuncan, HandValuesAndTheHardeningVariable) {
    auto vp = props({0, 1000, 0.25, 3, 1, 0.1, -100, 0.3, 2});
    // I1 = -150, Jc = -625000: I1^3/Jc = 5.4.
    const Tensor sig = sym(-100, -100, 50);
    const double i1 = -150, jc = -625000, ratio = 5.4;
    CriterCall c;
    call_criter(c, vp, 29, sig, 1);
    EXPECT_NEAR(c.f, ratio - 3, 1e-13);
    const Tensor cc = sym(1e4, 1e4, 2500); // dJc/dsig = sig.sig
    Tensor df, dg;
    for (int32_t k = 1; k <= 9; ++k) df(k) = -ratio / jc * cc(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += 3 * i1 * i1 / jc;
    const double o = (ratio - 27) * (ratio - 27), tp = 2 * (ratio - 27) * jc;
    for (int32_t k = 1; k <= 9; ++k) dg(k) = o * cc(k) + tp * df(k);
    expect_tensor(c.df, df, 1e-15, "DF");
    expect_tensor(c.dg, dg, 1e-6, "DG");
    const double dlam = (ratio - 3) * 800 / lawtest::isotropic_product(df, dg, 1000, 0.25);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * std::abs(dlam));
    // kappa := (kappa + DLAM DG:sig)/(Pa (sigma3/Pa)^l), sigma3 = -100.
    EXPECT_NEAR(c.pa, dlam * contract(dg, sig) / -100, 1e-12 * std::abs(c.pa));
    EXPECT_EQ(c.pb, 0.0);
    // With kappa = 2: F = I1^3/Jc - Kt - kappa/(b kappa + m); the whole sum
    // is divided again.
    c = CriterCall{};
    c.pa = 2;
    call_criter(c, vp, 29, sig, 1);
    EXPECT_NEAR(c.f, ratio - 3 - 2 / 1.2, 1e-13);
    EXPECT_NEAR(c.pa, (2 + c.dlam * contract(dg, sig)) / -100, 1e-12 * std::abs(c.pa));
    // A large hardening variable brings the state inside: no multiplier.
    CriterCall e;
    e.pa = 100;
    call_criter(e, vp, 29, sig, 1);
    EXPECT_NEAR(e.f, ratio - 3 - 100 / 11.0, 1e-13);
    EXPECT_EQ(e.dlam, 0.0);
    // INAT 1 leaves sig33 out of the smallest principal stress.
    const Tensor low = sym(-100, -50, -150);
    CriterCall a, b;
    call_criter(a, vp, 29, low, 1, Tensor{}, 1, 2);
    call_criter(b, vp, 29, low, 1, Tensor{}, 1, 3);
    EXPECT_NEAR(a.pa * -100 * std::pow(1.0, 0.3), b.pa * -100 * std::pow(1.5, 0.3), 1e-12 * std::abs(a.pa * 100));
}

class InvariantStop : public lawtest::StopTest {};

TEST_F(InvariantStop, LadeDuncanPowersWithoutRealValue) {
    // Pa of the wrong sign with a non-integer l: sigma3/Pa < 0.
    {
        auto vp = props({0, 1000, 0.25, 3, 1, 0.1, 100, 0.3, 2});
        CriterCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, 29, sym(-100, -100, 50), 1); }), 1);
        EXPECT_NE(screen().find(" Lade-Duncan model: Pa must carry the sign of the stresses (SIGMA3/Pa > 0)"),
                  std::string::npos);
        EXPECT_NE(screen().find(" **** PA = 1.00000E+02 incorrect value ****"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" STOP in CRIT29, IERRVQ = 1001"), std::string::npos);
    }
    // An integer l gives a real power: no stop.
    {
        restart();
        auto vp = props({0, 1000, 0.25, 3, 1, 0.1, 100, 2, 2});
        CriterCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, 29, sym(-100, -100, 50), 1); }), -1);
        EXPECT_TRUE(finite(c));
    }
    // The potential's base I1^3/Jc - 27 < 0 with a non-integer alpha_p.
    {
        restart();
        auto vp = props({0, 1000, 0.25, 3, 1, 0.1, -100, 0.3, 0.5});
        CriterCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, 29, sym(-100, -100, 50), 1); }), 1);
        EXPECT_NE(screen().find(" **** ALPHA = 5.00000E-01 incorrect value ****"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" STOP in CRIT29, IERRVQ = 1001"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Modified Chen-Chen: fc 30, ft 3, fbc 33, fci 20, eps_pk 2 (thousandths);
// E 30000, nu 0.2 (S = 25000).

struct ChenChen {
    double ar, br, cr, dr, fk, ek, gp;
};

// Meridian coefficients of the three regions.
ChenChen chen_region(int region, double fc = 30, double ft = 3, double fbc = 33, double fci = 20, double epk = 2,
                     double e = 3e4) {
    const double g = fci / fc, w = ft / fc;
    ChenChen k{g * g * w / 6, w / 6, (1 - w) / 2, (g - g * w) / 2, 1.0 / 6, 2, epk - 1000 * fc / e};
    if (region == 1) k.gp = 1000 * ft / e;
    if (region == 2) {
        const double hb = fbc / fc, ib = hb * g;
        k = {(2 * g - ib) * ib * g / (3 * (2 * ib - g)), (2 - hb) * hb / (3 * (2 * hb - 1)), (hb * hb - 1) / (2 * hb - 1),
             (ib * ib - g * g) / (2 * ib - g), 0, 1, (3 * hb - 2) * epk - 1000 * fbc / e};
    }
    return k;
}

TEST(ChenChen, RegionsHandValues) {
    auto vp = props({0, 3e4, 0.2, 30, 3, 33, 20, 2});
    struct Case {
        const char *name;
        int region;
        Tensor sig;
        double pa;
    };
    // Biaxial compression, tension and compression, all tensile.
    const Case cases[] = {{"biaxial compression", 2, sym(-40, -5, -10), 0.5},
                          {"tension-compression", 3, sym(-40, 1, 2), 0.2},
                          {"all tensile", 1, sym(3, 2, 1), 0.05}};
    for (const Case &k : cases) {
        const ChenChen r = chen_region(k.region);
        const double fc = 30, t02 = r.ar * fc * fc, tu2 = r.br * fc * fc;
        const double au = (r.dr * fc * tu2 - r.cr * fc * t02) / (tu2 - t02), ac = (r.cr * fc - r.dr * fc) / (tu2 - t02);
        const double i1 = k.sig(1, 1) + k.sig(2, 2) + k.sig(3, 3);
        double rj2 = 0, sm = 0, i2 = 0, i3 = 0;
        invari(rj2, sm, i2, i3, k.sig);
        const double kk = 1 - ac * i1 / 3, lf = (au * i1 / 3 + rj2 * rj2 - r.fk * i1 * i1) / kk;
        const double t0 = std::sqrt(t02), tu = std::sqrt(tu2), h = k.pa / r.gp, ld = 2 * (tu - t0);
        const double mk = std::min(std::max((h - h * h / 2) * ld + t0, t0), tu);
        const double f = lf - mk * mk;
        CriterCall c;
        c.pa = k.pa;
        call_criter(c, vp, 45, k.sig, 1);
        EXPECT_NEAR(c.f, f, 1e-10 * std::max(1.0, std::abs(f))) << k.name;
        if (f < 0) continue;
        const double jp = au - r.ek * i1 + ac * lf;
        Tensor df;
        for (int32_t n = 1; n <= 9; ++n) df(n) = k.sig(n) / kk;
        for (int32_t i = 1; i <= 3; ++i) df(i, i) += jp / 3 / kk;
        expect_tensor(c.df, df, 1e-12, k.name);
        const double a = std::sqrt(contract(df, df)), hh = 2 * mk * (ld / r.gp) * (1 - h) * a;
        EXPECT_NEAR(c.pb, hh, 1e-10 * std::abs(hh)) << k.name;
        const double dlam = f * 25000 / (lawtest::isotropic_product(df, df, 3e4, 0.2) + hh);
        EXPECT_NEAR(c.dlam, dlam, 1e-10 * dlam) << k.name;
        EXPECT_NEAR(c.pa, k.pa + 1000 * dlam * a / 25000, 1e-12) << k.name;
    }
}

TEST(ChenChen, PlaneStressInitialisationAndElasticCalls) {
    auto vp = props({0, 3e4, 0.2, 30, 3, 33, 20, 2});
    // Plane stress: DF33 = -(DF11 + DF22) nu/(1 - nu).
    CriterCall c;
    c.pa = 0.5;
    call_criter(c, vp, 45, sym(-40, -5, 0, 8), 1, Tensor{}, 3, 2);
    ASSERT_GT(c.f, 0.0);
    EXPECT_NEAR(c.df(3, 3), -(c.df(1, 1) + c.df(2, 2)) * 0.25, 1e-14);
    EXPECT_EQ(c.dg(3, 3), c.df(3, 3));
    // Mode 4 keeps a hardening already there and else starts from EPSP.
    const Tensor epsp = sym(3e-4, -4e-4, 0, 0, 0, 0);
    c = CriterCall{};
    c.pa = 0.7;
    call_criter(c, vp, 45, Tensor{}, 4, epsp);
    EXPECT_EQ(c.pa, 0.7);
    c.pa = 0;
    call_criter(c, vp, 45, Tensor{}, 4, epsp);
    EXPECT_NEAR(c.pa, 0.5, 1e-15);
    // An elastic call returns after F: DF, DG, DLAM and PB as they were.
    CriterCall e;
    e.df.v.fill(7);
    e.dg.v.fill(8);
    e.dlam = 9;
    e.pb = 10;
    crit45(sym(-1, -1, -1), Tensor{}, e.df, e.dg, vp.view(), e.f, e.pa, e.dlam, e.pb, 0, 1);
    EXPECT_LT(e.f, 0.0);
    EXPECT_EQ(e.df(1), 7.0);
    EXPECT_EQ(e.dg(9), 8.0);
    EXPECT_EQ(e.dlam, 9.0);
    EXPECT_EQ(e.pb, 10.0);
}

TEST_F(InvariantStop, ChenChenStops) {
    struct Case {
        const char *name;
        std::vector<double> vprop;
        double pa;
        const char *line, *stop;
        int exit;
    };
    const Case cases[] = {
        // A negative tensile strength makes tau0^2 (and tau_u^2) negative.
        {"TO2", {0, 3e4, 0.2, 30, -3, 33, 20, 2}, 0, " TO2 < 0", " STOP in CRIT45, IERRVQ = 110", 1},
        // With fci = 0, tau0^2 = 0 and only tau_u^2 is negative.
        {"TU2", {0, 3e4, 0.2, 30, -3, 33, 0, 2}, 0, " TU2 < 0", " STOP in CRIT45, IERRVQ = 111", 1},
        // Far past the peak (h = 6) with a tiny Gp: the stability term is negative.
        {"HFDG", {0, 3e4, 0.2, 30, 3, 33, 20, 1.00001}, 6e-5, " HFDG = -", " STOP in CRIT45, IERRVQ = 112", 1},
    };
    for (const Case &k : cases) {
        restart();
        auto vp = lawtest::props_of(k.vprop);
        CriterCall c;
        c.pa = k.pa;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, 45, sym(-40, 1, 2), 1); }), k.exit)
            << k.name;
        EXPECT_NE(screen().find(k.line), std::string::npos) << k.name << "\n" << screen();
        EXPECT_NE(screen().find(k.stop), std::string::npos) << k.name << "\n" << screen();
    }
    EXPECT_NE(screen().find("Stability criterion not satisfied"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Willam-Warnke.

TEST(Wilwa2, MeridiansAndDerivative) {
    for (const auto &[rc, rt] : {std::pair{0.9, 0.6}, std::pair{1.5, 1.0}, std::pair{1.2, 0.6}}) {
        double r = 0, dr = 0;
        wilwa2(rc, rt, 1.0, r, dr);
        EXPECT_NEAR(r, rt, 1e-14) << rc << " " << rt;
        wilwa2(rc, rt, 0.5, r, dr);
        EXPECT_NEAR(r, rc, 1e-14) << rc << " " << rt;
        EXPECT_TRUE(std::isfinite(dr)) << rc << " " << rt;
        for (double c : {0.55, 0.7, 0.9}) {
            double rp = 0, rm = 0, d = 0, unused = 0;
            wilwa2(rc, rt, c + 1e-6, rp, unused);
            wilwa2(rc, rt, c - 1e-6, rm, unused);
            wilwa2(rc, rt, c, r, d);
            EXPECT_NEAR(d, (rp - rm) / 2e-6, 1e-7) << rc << " " << rt << " at " << c;
        }
    }
}

class WillamWarnke : public InvariantStop {
  protected:
    // The group's data as read: fc 30, ft 3, fbc 33, then A0, B0, kh; the
    // printing derives the friction coefficients and pressure in place.
    FArray<double> model47(double a0, double b0, double kh) {
        auto vp = props({0, 3e4, 0.2, 30, 3, 33, a0, b0, kh});
        wilpa3(vp.view(), 4);
        return vp;
    }
    FArray<double> model48() {
        auto vp = props({0, 3e4, 0.2, 30, 3, 33, 0, 0, 0, 1, 1, 0});
        wilpa4(vp.view(), 4);
        return vp;
    }
};

// Uniaxial tension and compression and the biaxial compression test lie on
// the surfaces built from them (k = 1: no hardening).
TEST_F(WillamWarnke, StrengthTestsLieOnTheSurfaces) {
    const Tensor tests[] = {sym(3, 0, 0), sym(0, -30, 0), sym(-33, 0, -33)};
    for (int32_t imod : {47, 48}) {
        restart();
        auto vp = imod == 47 ? model47(1, 1, 0) : model48();
        for (const Tensor &sig : tests) {
            CriterCall c;
            call_criter(c, vp, imod, sig, 0);
            // Within the tolerance of the printing's Newton solution for 48.
            EXPECT_NEAR(c.f, 0.0, 1e-8) << imod;
        }
    }
}

TEST_F(WillamWarnke, HydrostaticTensionHandValues) {
    // sqrt(J2) = 0: r = rho_c and no Lode-angle term.  Hardening A0 0.5 to
    // B0 1 with kh 100, kappa 0.002.
    auto vp = model47(0.5, 1, 100);
    const double rc = vp(4), r0 = vp(6), kappa = 0.002, ex = std::exp(-100 * kappa);
    const double k = 0.5 + 0.5 * (1 - ex);
    const Tensor sig = sym(20, 20, 20);
    CriterCall c;
    c.pa = kappa;
    call_criter(c, vp, 47, sig, 1);
    const double f = (20 - r0 * k) * rc;
    EXPECT_NEAR(c.f, f, 1e-12);
    ASSERT_GT(f, 0.0);
    expect_tensor(c.df, sym(rc / 3, rc / 3, rc / 3), 1e-15, "DF");
    const double h = 0.5 * 100 * ex * rc * rc * r0;
    EXPECT_NEAR(c.pb, h, 1e-12 * h);
    const double dlam = f * 25000 / (lawtest::isotropic_product(c.df, c.df, 3e4, 0.2) + h);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_NEAR(c.pa, kappa + dlam * rc / 25000, 1e-15);
    // Mode 4 starts from the volumetric plastic strain.
    call_criter(c, vp, 47, sig, 4, sym(1e-3, 2e-3, -5e-4));
    EXPECT_NEAR(c.pa, 2.5e-3, 1e-18);
}

TEST_F(WillamWarnke, GeneralStateModesOneEightAndTen) {
    auto vp = model47(0.5, 1, 100);
    const double rc = vp(4), rt = vp(5), r0 = vp(6), kappa = 0.002, ex = std::exp(-100 * kappa);
    const double k = 0.5 + 0.5 * (1 - ex);
    const Tensor sig = sym(-40, 30, -10, 5, 2, -3);
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(sig, sv, d1, d2, d3, 0);
    double rj2 = 0, sm = 0, i2 = 0, i3 = 0;
    invari(rj2, sm, i2, i3, sig);
    double r = 0, dr = 0;
    wilwa2(rc, rt, (2 * sv[0] - sv[1] - sv[2]) / (2 * std::sqrt(3.0) * rj2), r, dr);
    const double f = (sm - r0 * k) * r + rj2;
    CriterCall c;
    c.pa = kappa;
    call_criter(c, vp, 47, sig, 8);
    EXPECT_NEAR(c.f, f, 1e-12);
    ASSERT_GT(f, 0.0);
    const double h = 0.5 * 100 * ex * r * r * r0;
    const double dlam = f * 25000 / (lawtest::isotropic_product(c.df, c.df, 3e4, 0.2) + h);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_EQ(c.pa, kappa); // updated in mode 1 only
    call_criter(c, vp, 47, sig, 1);
    EXPECT_NEAR(c.pa, kappa + dlam * r / 25000, 1e-15);
    // Mode 10 gives the gradients and the multiplier of an elastic state,
    // and updates nothing; criter then clears the multiplier.
    const Tensor inside = sym(-14, -7, -11, 0.5);
    CriterCall e;
    e.pa = kappa;
    crit47(inside, Tensor{}, e.df, e.dg, vp.view(), e.f, e.pa, e.dlam, e.pb, 10);
    EXPECT_LT(e.f, 0.0);
    EXPECT_LT(e.dlam, 0.0);
    EXPECT_NE(e.df(1), 0.0);
    EXPECT_EQ(e.pa, kappa);
    CriterCall through;
    through.pa = kappa;
    call_criter(through, vp, 47, inside, 10);
    EXPECT_EQ(through.df.v, e.df.v);
    EXPECT_EQ(through.dlam, 0.0);
    // Model 48 returns after F for an elastic state in mode 10 too.
    auto vp48 = model48();
    CriterCall p48;
    p48.df.v.fill(4);
    call_criter(p48, vp48, 48, inside, 10);
    EXPECT_LT(p48.f, 0.0);
    EXPECT_EQ(p48.df(1), 4.0);
}

TEST_F(WillamWarnke, Model48HandValuesOnTheHydrostaticAxis) {
    auto vp = model48();
    const double rc = vp(4), r0 = vp(6), pcr = vp(7), a0 = vp(8);
    // No hardening (kh = 0): w = PCR A0.
    const double w = pcr * a0, sm = 5 * r0;
    const Tensor sig = sym(sm, sm, sm);
    CriterCall c;
    call_criter(c, vp, 48, sig, 1);
    const double aw = (sm + 2 * w - r0) * (sm - r0) / (2 * w), bw = (sm + w - r0) / w;
    EXPECT_NEAR(c.f, rc * aw, 1e-10 * std::abs(rc * aw));
    ASSERT_GT(c.f, 0.0);
    expect_tensor(c.df, sym(rc * bw / 3, rc * bw / 3, rc * bw / 3), 1e-14, "DF");
    EXPECT_EQ(c.pb, 0.0); // H = 0 without hardening
    const double dlam = c.f * 25000 / lawtest::isotropic_product(c.df, c.df, 3e4, 0.2);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_NEAR(c.pa, dlam * rc * bw / 25000, 1e-15);
}

TEST_F(WillamWarnke, StrongSofteningStops) {
    for (int32_t imod : {47, 48}) {
        restart();
        // A0 1 down to B0 0.1 at a rate kh of 1e4: the multiplier ratio turns negative.
        FArray<double> vp;
        if (imod == 47) {
            vp = model47(1, 0.1, 1e4);
        } else {
            vp = model48();
            vp(8) = 1, vp(9) = 0.1, vp(10) = 1e4;
        }
        CriterCall c;
        const Tensor sig = imod == 47 ? sym(20, 20, 20) : sym(50 * vp(6), 50 * vp(6), 50 * vp(6));
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, imod, sig, 1); }), 1) << imod;
        EXPECT_NE(screen().find(" XAPMAX = "), std::string::npos) << imod << screen();
        EXPECT_NE(screen().find("Too large negative hardening: adapt data"), std::string::npos) << imod;
        const std::string stop = imod == 47 ? " STOP in CRIT47, IERRVQ = 113" : " STOP in CRIT48, IERRVQ = 113";
        EXPECT_NE(screen().find(stop), std::string::npos) << imod << screen();
    }
}

} // namespace
} // namespace voran
