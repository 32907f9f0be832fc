// Critical-state and cap criteria (models 17, 18, 49, 30, 34, 35, 38):
// yield values, gradients, multipliers and hardening states against values
// worked from the models' formulas on simple stress states.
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

constexpr double kE = 1000.0, kNu = 0.25, kS = 800.0; // S = E/(1 + nu)

double product(const Tensor &a, const Tensor &b) { return lawtest::isotropic_product(a, b, kE, kNu); }

// s + c delta for a diagonal deviator.
Tensor diag_plus(double a, double b, double c, double shift) { return sym(a + shift, b + shift, c + shift); }

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// The stress that a plastic strain lambda DG leaves: SIG - lambda C:DG.
Tensor returned(const Tensor &sig, const Tensor &dg, double lambda) {
    Tensor r = sig;
    for (int32_t k = 1; k <= 9; ++k) r(k) -= lambda * kS * dg(k);
    for (int32_t i = 1; i <= 3; ++i) r(i, i) -= lambda * kS * kNu / (1 - 2 * kNu) * trace(dg);
    return r;
}

// eps_d = (2/sqrt3) sqrt(J2) of a strain tensor.
double deviatoric_strain(const Tensor &eps) {
    double q = 0, m = 0, i2 = 0, i3 = 0;
    invari(q, m, i2, i3, eps);
    return 2.0 / std::sqrt(3.0) * q;
}

// ---------------------------------------------------------------------------
// Modified Cam-Clay: lambda_c 0.2, kappa_c 0.05, M 1, e0 0.5, pc0 100.

TEST(CamClay, TriaxialStateElasticAndPlastic) {
    auto vp = props({0, kE, kNu, 0.2, 0.05, 1.0, 0.5, 100});
    CriterCall c;
    c.pb = -7;
    call_criter(c, vp, 18, sym(-150, -60, -60), 4);
    EXPECT_EQ(c.pa, 100.0);
    EXPECT_EQ(c.pb, -7.0); // the given pc0 leaves PB alone
    // Hydrostatic p = 80 inside the ellipse: F = M^2 p (p - pc).
    call_criter(c, vp, 18, sym(-80, -80, -80), 0);
    EXPECT_NEAR(c.f, 80.0 * (80.0 - 100.0), 1e-10);
    // p = 90, q = 90: F = q^2 + M^2 p (p - pc) = 7200.
    const Tensor epsp = sym(-0.01, 0, 0);
    c = CriterCall{};
    c.pa = 100;
    c.pb = 55;
    call_criter(c, vp, 18, sym(-150, -60, -60), 1, epsp);
    EXPECT_NEAR(c.f, 7200.0, 1e-9);
    const Tensor df = diag_plus(-180, 90, 90, -80.0 / 3.0); // 3 s - M^2 (2p - pc)/3 delta
    expect_tensor(c.df, df, 1e-12, "DF");
    expect_tensor(c.dg, df, 1e-12, "DG");
    const double h = 10.0 * 90.0 * 100.0 * 80.0; // mc M^2 p pc M^2 (2p - pc), mc = 1.5/0.15
    const double dlam = 7200.0 * kS / (product(df, df) + h);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_NEAR(c.pa, 100.0 * std::exp(-10.0 * (-0.01 + dlam * -80.0 / kS)), 1e-10);
    EXPECT_EQ(c.pb, 55.0);
}

TEST(CamClay, KnownPointsOfTheEllipse) {
    auto with_pc0 = props({0, kE, kNu, 0.2, 0.05, 1.2, 0.5, 100});
    auto without = props({0, kE, kNu, 0.2, 0.05, 1.2, 0.5, 0});
    const Tensor sig = sym(-170, -60, -85, 20, -10, 5);
    // Initialised without pc0 (18 with pc0 = 0, and 49), the ellipse passes
    // through the current stress: F = 0, and PB takes pc too.
    for (int32_t imod : {18, 49}) {
        CriterCall c;
        call_criter(c, imod == 18 ? without : with_pc0, imod, sig, 4);
        EXPECT_GT(c.pa, 0.0) << imod;
        EXPECT_EQ(c.pb, c.pa) << imod;
        call_criter(c, with_pc0, imod, sig, 0);
        EXPECT_NEAR(c.f, 0.0, 1e-10 * c.pa * c.pa) << imod;
    }
    // The apex p = pc/2, q = M pc/2 is on the surface; 18 and 49 agree.
    const double pc = 100, p = 50, q = 1.2 * 50;
    const Tensor apex = sym(-p - 2 * q / 3, -p + q / 3, -p + q / 3);
    double f[2];
    for (int32_t m = 0; m < 2; ++m) {
        CriterCall c;
        c.pa = pc;
        call_criter(c, with_pc0, m == 0 ? 18 : 49, apex, 0);
        f[m] = c.f;
    }
    EXPECT_NEAR(f[0], 0.0, 1e-9);
    EXPECT_EQ(f[0], f[1]);
    // Model 49 inside its ellipse: F = M^2 p (p - pc) < 0, no multiplier.
    CriterCall inside;
    inside.pa = pc;
    call_criter(inside, with_pc0, 49, sym(-40, -40, -40), 1);
    EXPECT_NEAR(inside.f, 1.44 * 40 * (40 - pc), 1e-10);
    EXPECT_EQ(inside.dlam, 0.0);
    // At p = pc/2 the plastic step changes no volume: pc = v exp(-mc tr EPSP).
    CriterCall c;
    c.pa = pc;
    call_criter(c, with_pc0, 18, sym(-p - 60, -p + 30, -p + 30), 1, sym(-0.01, 0.002, 0));
    EXPECT_GT(c.dlam, 0.0);
    EXPECT_NEAR(c.pa, 100.0 * std::exp(-10.0 * -0.008), 1e-10);
}

class CriticalStateStop : public lawtest::StopTest {};

// Without pc0 the preconsolidation pressure comes from the stress through
// q^2/(M^2 p) or q/p: a point without compression has none.
TEST_F(CriticalStateStop, InitialisationWithoutCompressionStops) {
    struct Case {
        int32_t imod;
        std::vector<double> vprop;
        const char *routine;
    };
    const Case cases[] = {{18, {0, kE, kNu, 0.2, 0.05, 1.2, 0.5, 0}, "CRIT18"},
                          {49, {0, kE, kNu, 0.2, 0.05, 1.2, 0.5}, "CRIT18"},
                          {17, {0, kE, kNu, 0.01, 0, 0.5, 0.05, 0.2, 1.2, 0.5, 0}, "CRIT17"}};
    for (const Case &k : cases) {
        restart();
        auto vp = lawtest::props_of(k.vprop);
        CriterCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, k.imod, sym(10, 10, 10), 4); }), 1)
            << k.imod;
        EXPECT_NE(screen().find(" must be a compression (P > 0)"), std::string::npos) << k.imod;
        EXPECT_NE(screen().find(" **** P = -1.00000E+01 incorrect value ****"), std::string::npos) << screen();
        EXPECT_NE(screen().find(std::string(" STOP in ") + k.routine + ", IERRVQ = 1001"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Nova 1982: B0 0.01, m 0.5, L 0.05, D 0.2, Mm 1.2, mu 0.5, pc0 P(11).

std::vector<double> nova82(double pc0, double mm = 1.2) { return {0, kE, kNu, 0.01, 0, 0.5, 0.05, 0.2, mm, 0.5, pc0}; }

TEST(Nova1982, DeviatoricBranchHandValues) {
    auto vp = lawtest::props_of(nova82(0));
    const Tensor sig = sym(-150, -60, -60), epsp = sym(-0.01, 0.002, 0.002);
    const double p = 90, q = 90, pc = 100, m = 0.5, mm = 1.2, mu = 0.5;
    const double r0 = std::exp(-mm / (2 * m)), a = std::sqrt(1 + mu);
    CriterCall c;
    c.pa = pc;
    c.pb = pc;
    call_criter(c, vp, 17, sig, 0, epsp);
    const double f = q / p - mm + m * std::log(p * a / (r0 * pc));
    EXPECT_NEAR(c.f, f, 1e-13);
    call_criter(c, vp, 17, sig, 1, epsp);
    // DF = 3 s/(2 p q) + (q/(3p^2) - m/(3p)) delta; DG with the dilatancy
    // ad = k^(1/mu - 1) = (Mm/(1 - mu) - eta)(1 - mu)/(Mm mu) = 7/6.
    const Tensor df = diag_plus(-60 / 5400.0, 30 / 5400.0, 30 / 5400.0, q / (3 * p * p) - m / (3 * p));
    const double ad = std::pow(std::pow((mm / (1 - mu) - 1.0) * (1 - mu) / (mm * mu), mu / (1 - mu)), 1 / mu - 1);
    const Tensor dg = diag_plus(-60 / 5400.0, 30 / 5400.0, 30 / 5400.0, q / (3 * p * p) - ad * mm / (3 * p));
    expect_tensor(c.df, df, 1e-15, "DF");
    expect_tensor(c.dg, dg, 1e-15, "DG");
    // Mode 8: the hardening modulus hf X:DG, X = (2/9)(D/eps_d)(3 EPSP -
    // eps_v delta) - delta with eps_d = 0.008.
    const Tensor x = diag_plus(-0.024 * 50 / 9, 0.012 * 50 / 9, 0.012 * 50 / 9, -1.0);
    const double h = 0.5 / 0.04 * contract(x, dg);
    CriterCall modulus;
    modulus.pa = pc;
    modulus.pb = pc;
    call_criter(modulus, vp, 17, sig, 8, epsp);
    EXPECT_NEAR(modulus.dlam, h, 1e-12 * std::abs(h));
    // Mode 1: the multiplier along DG that ends on the hardened surface,
    // F(SIG - lambda C:DG, pc(EPSP + lambda DG)) = 0, pc the one kept.
    const double lam = c.dlam / kS;
    EXPECT_GT(lam, 0.0);
    Tensor et;
    for (int32_t k = 1; k <= 9; ++k) et(k) = epsp(k) + lam * dg(k);
    const double pc_end = pc * std::exp((0.2 * deviatoric_strain(et) - trace(et)) / 0.04);
    EXPECT_NEAR(c.pa, pc_end, 1e-9);
    EXPECT_EQ(c.pb, pc);
    CriterCall end;
    end.pa = pc_end;
    call_criter(end, vp, 17, returned(sig, dg, lam), 0, et);
    EXPECT_NEAR(end.f, 0.0, 1e-12);
}

TEST(Nova1982, CapBranchModesEightAndNine) {
    auto vp = lawtest::props_of(nova82(100));
    // p = 110, q = 30: eta below Mm/2, the cap F = 1 + l eta^2 - (pc/p)^2.
    const Tensor sig = sym(-130, -100, -100), epsp = sym(-0.01, 0.002, 0.002);
    const double p = 110, q = 30, pc = 95, l = 4 * 0.5 / (1.2 * 1.2);
    const Tensor df = diag_plus(3 * l * -20 / (p * p), 3 * l * 10 / (p * p), 3 * l * 10 / (p * p),
                                2 * (l * q * q - pc * pc) / (3 * p * p * p));
    const Tensor x = diag_plus(-0.024 * 50 / 9, 0.012 * 50 / 9, 0.012 * 50 / 9, -1.0);
    const double h = 2 * pc * pc / (0.04 * p * p) * contract(x, df);
    // Mode 8: the hardening modulus in DLAM, the state untouched.
    CriterCall c;
    c.pa = pc;
    c.pb = 7;
    call_criter(c, vp, 17, sig, 8, epsp);
    EXPECT_NEAR(c.f, 1 + l * (q / p) * (q / p) - (pc / p) * (pc / p), 1e-14);
    expect_tensor(c.df, df, 1e-15, "DF");
    expect_tensor(c.dg, df, 1e-15, "DG");
    EXPECT_NEAR(c.dlam, h, 1e-12 * std::abs(h));
    EXPECT_EQ(c.pa, pc);
    EXPECT_EQ(c.pb, 7.0);
    // Mode 9: pc from the given multiplier (not scaled) and DG as it stands.
    c.dlam = 2e-3;
    call_criter(c, vp, 17, sig, 9, epsp);
    Tensor et;
    for (int32_t k = 1; k <= 9; ++k) et(k) = epsp(k) + 2e-3 * df(k);
    EXPECT_NEAR(c.pa, 100 * std::exp((0.2 * deviatoric_strain(et) - trace(et)) / 0.04), 1e-9);
    EXPECT_EQ(c.pb, 100.0);
    EXPECT_EQ(c.dlam, 2e-3);
}

// With no deviatoric plastic strain yet (eps_d = 0: a virgin point, or one
// loaded along the pressure axis) the hardening modulus is the rate of pc
// along the flow, H = -dF/dpc dpc/dlambda, pc = pcr exp((D eps_d - eps_v)/(L
// - B0)): on the cap of an isotropic stress H = -hf tr(DG); off the axis
// the deviatoric strain of the flow enters with D.  Checked against the
// difference of F over a small step of the flow.
TEST(Nova1982, HardeningWithoutDeviatoricPlasticStrainIsTheRateOfPc) {
    auto vp = lawtest::props_of(nova82(100));
    for (const Tensor &sig : {sym(-300, -300, -300), sym(-130, -100, -100), sym(-150, -60, -60)}) {
        CriterCall c;
        c.pa = 100;
        c.pb = 100;
        call_criter(c, vp, 17, sig, 8);
        const double h = 1e-7;
        Tensor moved;
        for (int32_t k = 1; k <= 9; ++k) moved(k) = h * c.dg(k);
        const double pc = 100 * std::exp((0.2 * deviatoric_strain(moved) - trace(moved)) / 0.04);
        CriterCall at, hardened;
        at.pa = 100;
        hardened.pa = pc;
        call_criter(at, vp, 17, sig, 0);
        call_criter(hardened, vp, 17, sig, 0);
        const double want = -(hardened.f - at.f) / h;
        EXPECT_NEAR(c.dlam, want, 1e-5 * std::abs(want)) << sig(1, 1);
        EXPECT_GT(c.dlam, 0.0);
    }
}

// Without plastic strain the hardening tensor X has no direction of its
// own; the modulus is the limit along the flow, d/dlambda (D eps_d - eps_v)
// of lambda DG times hf: H = hf (D eps_d(DG) - tr DG), not 0 (which made a
// virgin point's first return perfectly plastic, hardening past its stress).
TEST(Nova1982, VirginModulusIsTheLimitAlongTheFlow) {
    auto vp = lawtest::props_of(nova82(100));
    const Tensor sig = sym(-130, -100, -100);
    const double p = 110, pc = 100;
    CriterCall c;
    c.pa = pc;
    c.pb = pc;
    call_criter(c, vp, 17, sig, 8, Tensor{});
    const double h = 2 * pc * pc / (0.04 * p * p) * (0.2 * deviatoric_strain(c.dg) - trace(c.dg));
    EXPECT_GT(h, 0.0);
    EXPECT_NEAR(c.dlam, h, 1e-12 * h);
    // The same limit as a plastic strain along DG shrinks to nothing.
    Tensor small;
    for (int32_t k = 1; k <= 9; ++k) small(k) = 1e-9 * c.dg(k);
    CriterCall d;
    d.pa = pc;
    d.pb = pc;
    call_criter(d, vp, 17, sig, 8, small);
    EXPECT_NEAR(d.dlam, h, 1e-6 * h);
}

// A point compacted along the pressure axis keeps, from the rounding of its
// iterations, deviatoric plastic strains of the round-off of its volume
// change (entries of the last bits, shears of 1e-21): its direction is no
// direction, and the modulus is the limit of the axis, -hf tr(DG) on the
// cap of an isotropic stress, the same at every such point (the ratio of
// round-off values gave moduli of either sign and an isotropic load in
// increments unequal strains).
TEST(Nova1982, ModulusWithinTheRoundOffOfTheAxisIsTheAxisLimit) {
    auto vp = lawtest::props_of(nova82(100));
    const Tensor sig = sym(-105, -105, -105);
    const double p = 105, pc = 101, ev = -2.664e-4 / 3;
    const double hf = 2 * pc * pc / (0.04 * p * p);
    const double last = std::nextafter(ev, 0.0) - ev;
    for (const Tensor &epsp : {sym(ev, ev, ev), sym(ev, ev + last, ev - last, 4e-21, 0, 3e-21),
                               sym(ev - 2 * last, ev, ev + last, 0, 9e-21, -1e-21),
                               sym(ev + last, ev, ev, 0, 0, 2e-21)}) {
        CriterCall c;
        c.pa = pc;
        c.pb = 100;
        call_criter(c, vp, 17, sig, 8, epsp);
        const double h = -hf * trace(c.dg);
        EXPECT_GT(h, 0.0);
        EXPECT_NEAR(c.dlam, h, 1e-9 * h) << epsp(1, 2);
    }
}

TEST(Nova1982, ElasticStateInsideTheCap) {
    auto vp = lawtest::props_of(nova82(100));
    // p = 220/3, q = 10: eta below Mm/2, F = 1 + l eta^2 - (pc/p)^2 < 0.
    const double p = 220.0 / 3, eta = 10 / p, l = 4 * 0.5 / (1.2 * 1.2);
    CriterCall c;
    c.pa = 100;
    call_criter(c, vp, 17, sym(-80, -70, -70), 1);
    EXPECT_NEAR(c.f, 1 + l * eta * eta - (100 / p) * (100 / p), 1e-14);
    EXPECT_LT(c.f, 0.0);
    EXPECT_EQ(c.dlam, 0.0);
}

TEST(Nova1982, InitialisationPutsTheSurfaceThroughTheStress) {
    // One state on each branch, and one exactly at eta = Mm/2 (the cap).
    const Tensor states[] = {sym(-150, -60, -60, 10), sym(-130, -100, -100, 5, 3, -2)};
    for (const Tensor &sig : states) {
        auto vp = lawtest::props_of(nova82(0));
        CriterCall c;
        call_criter(c, vp, 17, sig, 4);
        EXPECT_EQ(c.pb, c.pa);
        call_criter(c, vp, 17, sig, 0);
        EXPECT_NEAR(c.f, 0.0, 1e-13);
    }
    const Tensor sig = sym(-140, -80, -80);
    double q = 0, mean = 0, i2 = 0, i3 = 0;
    invari(q, mean, i2, i3, sig);
    const double eta = std::sqrt(3.0) * q / 100.0;
    auto vp = lawtest::props_of(nova82(0, 2 * eta));
    const double l = 4 * 0.5 / (4 * eta * eta);
    CriterCall c;
    c.pa = 90;
    call_criter(c, vp, 17, sig, 0);
    EXPECT_NEAR(c.f, 1 + l * eta * eta - 0.81, 1e-14);
}

// ---------------------------------------------------------------------------
// Nova 1987: B0 1.5 (K = 2.25), L0 0.02, Bp 0.01, zeta 0.3, psi 0.2, pc0 100.

TEST(Nova1987, HandValuesAndTheHydrostaticForm) {
    auto vp = props({0, kE, kNu, 1.5, 0.02, 0.01, 1, 1, 0.3, 0.2, 100});
    CriterCall c;
    call_criter(c, vp, 38, sym(-250, -50, -100), 4);
    EXPECT_EQ(c.pa, 100.0);
    // I1 = -400, r = 3 sig/I1 - delta = diag(0.875, -0.625, -0.25).
    const double kk = 2.25, g = 0.02 * (kk - 3), i1 = -400, p = 400.0 / 3;
    const double r[3] = {0.875, -0.625, -0.25};
    double r2 = 0, r3 = 0;
    for (double v : r) r2 += v * v, r3 += v * v * v;
    const double f = 2.25 * (kk - 1) * r2 - kk * r3 + 3 * g * std::log(p / 100);
    call_criter(c, vp, 38, sym(-250, -50, -100), 1);
    EXPECT_NEAR(c.f, f, 1e-13);
    const double ab = kk * r3 - (kk - 3) * r2 / 2, ad = 4.5 * (kk - 1);
    Tensor df, dg;
    for (int32_t i = 1; i <= 3; ++i) {
        const double ri = r[i - 1];
        df(i, i) = 3 / i1 * ((g + ab) + ad * ri - 3 * kk * ri * ri);
        dg(i, i) = 3 / i1 * ((3 * (kk - 3) + g + ab) + ad * ri - 3 * kk * ri * ri);
    }
    expect_tensor(c.df, df, 1e-15, "DF");
    expect_tensor(c.dg, dg, 1e-15, "DG");
    // No plastic strain: Pz = Qz = 0, H = -(27 L0 (K - 3)/(I1 Bp)) b'.
    const double bq = kk * r3 + 3 * (kk - 3) - 1.5 * (kk - 1) * r2;
    const double h = -(27 * 0.02 * (kk - 3) / (i1 * 0.01)) * bq;
    EXPECT_NEAR(c.pb, h, 1e-12 * std::abs(h));
    const double dlam = f * kS / (product(df, dg) + h);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * std::abs(dlam));
    Tensor et, e;
    for (int32_t k = 1; k <= 9; ++k) et(k) = dlam / kS * dg(k);
    e = et;
    for (int32_t i = 1; i <= 3; ++i) e(i, i) -= trace(et) / 3;
    double e2 = 0, e3 = 0;
    for (int32_t k = 1; k <= 9; ++k) e2 += e(k) * e(k), e3 += e(k) * e(k) * e(k);
    EXPECT_NEAR(c.pa, 100 * std::exp((0.3 * std::sqrt(e2) - trace(et) + 0.2 * e3 / 3) / 0.01), 1e-9);
    // Hydrostatic stress: the same function with r = 0, F = 3 L0 (K - 3)
    // ln(p/pc), continuous with the stresses beside the axis.
    c = CriterCall{};
    c.pa = 100;
    call_criter(c, vp, 38, sym(-120, -120, -120), 0);
    EXPECT_NEAR(c.f, 3 * g * std::log(1.2), 1e-15);
    CriterCall near;
    near.pa = 100;
    call_criter(near, vp, 38, sym(-120.0001, -120, -119.9999), 0);
    EXPECT_NEAR(near.f, c.f, 1e-8);
}

// The yield function, its gradients and the hardening do not depend on the
// axes: the principal state of the test above and the same stress and
// plastic strain turned about an oblique axis give the same F, multiplier
// and pc, and gradients turned alike.
TEST(Nova1987, RotatedStressGivesTheSameSurface) {
    auto vp = props({0, kE, kNu, 1.5, 0.02, 0.01, 1, 1, 0.3, 0.2, 100});
    const double a = 0.4, b = -0.7, cc = 1.1;
    double q[3][3] = {{std::cos(a) * std::cos(b), std::cos(a) * std::sin(b) * std::sin(cc) - std::sin(a) * std::cos(cc),
                       std::cos(a) * std::sin(b) * std::cos(cc) + std::sin(a) * std::sin(cc)},
                      {std::sin(a) * std::cos(b), std::sin(a) * std::sin(b) * std::sin(cc) + std::cos(a) * std::cos(cc),
                       std::sin(a) * std::sin(b) * std::cos(cc) - std::cos(a) * std::sin(cc)},
                      {-std::sin(b), std::cos(b) * std::sin(cc), std::cos(b) * std::cos(cc)}};
    const auto turn = [&](const Tensor &t) {
        Tensor r;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) {
                double s = 0;
                for (int32_t k = 1; k <= 3; ++k)
                    for (int32_t l = 1; l <= 3; ++l) s += q[i - 1][k - 1] * t(k, l) * q[j - 1][l - 1];
                r(i, j) = s;
            }
        return r;
    };
    const Tensor sig = sym(-250, -50, -100, 20, -15, 10), epsp = sym(-2e-3, 1e-3, 4e-4, 3e-4, -2e-4, 1e-4);
    CriterCall c0, c1;
    c0.pa = c1.pa = 100;
    call_criter(c0, vp, 38, sig, 1, epsp);
    call_criter(c1, vp, 38, turn(sig), 1, turn(epsp));
    ASSERT_GT(c0.f, 0.0);
    EXPECT_NEAR(c1.f, c0.f, 1e-12 * std::abs(c0.f));
    EXPECT_NEAR(c1.dlam, c0.dlam, 1e-10 * std::abs(c0.dlam));
    EXPECT_NEAR(c1.pb, c0.pb, 1e-10 * std::abs(c0.pb));
    EXPECT_NEAR(c1.pa, c0.pa, 1e-10 * std::abs(c0.pa));
    expect_tensor(c1.df, turn(c0.df), 1e-14, "DF");
    expect_tensor(c1.dg, turn(c0.dg), 1e-14, "DG");
    // And DF is the gradient of F at the turned state.
    const Tensor num = lawtest::numeric_gradient(
        [&](const Tensor &s) {
            CriterCall e;
            e.pa = 100;
            call_criter(e, vp, 38, s, 0, turn(epsp));
            return e.f;
        },
        turn(sig), 1e-4);
    expect_tensor(c1.df, num, 1e-8, "DF against F");
}

TEST(Nova1987, ElasticStateNearTheHydrostaticAxis) {
    // B0 0.5: K = 8.75/(1/12 + 2.75), r = (0.01, 0, -0.01), p = 50 < pc.
    auto vp = props({0, kE, kNu, 0.5, 0.02, 0.01, 1, 1, 0.3, 0.2, 100});
    const double kk = 8.75 / (1.0 / 12 + 2.75), r2 = 2e-4;
    CriterCall c;
    c.pa = 100;
    call_criter(c, vp, 38, sym(-50.5, -50, -49.5), 1);
    EXPECT_NEAR(c.f, 2.25 * (kk - 1) * r2 + 3 * 0.02 * (kk - 3) * std::log(0.5), 1e-14);
    EXPECT_LT(c.f, 0.0);
    EXPECT_EQ(c.dlam, 0.0);
}

TEST_F(CriticalStateStop, Nova1987RefusesAMissingInitialPressure) {
    for (double pc0 : {0.0, -50.0}) {
        restart();
        auto vp = props({0, kE, kNu, 1.5, 0.02, 0.01, 1, 1, 0.3, 0.2, pc0});
        CriterCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_criter(c, vp, 38, sym(-250, -50, -100), 4); }), 1);
        const std::string line = pc0 == 0 ? " **** PCO = 0.00000E+00 incorrect value ****"
                                          : " **** PCO = -5.00000E+01 incorrect value ****";
        EXPECT_NE(screen().find(line), std::string::npos) << screen();
        EXPECT_NE(screen().find(" STOP in CRIT38, IERRVQ = 1001"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Melanie, with isotropic elasticity E 1000, nu 0.25 (D11 = D22 = 1200, D12 =
// 400, G = 400): alpha 0.1, e0 0.8, sv0 100, sp0 150, K0oc 0.6, K0nc 0.5,
// JTA 0.2, TOLC 0.

std::vector<double> melanie(bool three_d, double alpha = 0.1) {
    std::vector<double> v = {0, kE, kE, kNu, kNu, 400, 0};
    if (three_d) v.push_back(0);
    for (double x : {alpha, 0.8, 100.0, 150.0, 0.6, 0.5, 0.2, 0.0}) v.push_back(x);
    return v;
}

struct MelanieConstants {
    double kstar, ct, st, f, g, a, p0;
};

MelanieConstants melanie_constants(bool three_d) {
    MelanieConstants m{};
    m.kstar = (2 * 400.0 - 2400.0) * 1.8 / (400.0 * 400.0 - 1200.0 * 1200.0);
    m.ct = 3 / std::sqrt(10.0);
    m.st = 1 / std::sqrt(10.0);
    m.f = 2 * (m.st + m.ct);
    m.g = (2 / m.f - 0.6 * m.ct) * m.ct * m.f * m.f / (0.6 * m.st * m.st);
    m.a = 90;
    m.p0 = three_d ? 2.2 * 100 / 3 : 1.6 * 100 / 2;
    return m;
}

TEST(Melanie, PlaneStrainHandValues) {
    auto vp = lawtest::props_of(melanie(false));
    const MelanieConstants m = melanie_constants(false);
    CriterCall c;
    call_criter(c, vp, 34, Tensor{}, 4, Tensor{}, 1, 2);
    EXPECT_EQ(c.pa, -90.0);
    EXPECT_NEAR(c.pb, (m.p0 - 1) * m.kstar + 0.8, 1e-15);
    // After initialisation F uses PA = -0.6 sp0.  sig11 = -300, sig22 = -100,
    // sig12 = 40: t0 = -200, R = sqrt(200^2 + 4 40^2)/2.
    const Tensor sig = sym(-300, -100, -120, 40);
    const double t0 = -200, rad = std::sqrt(200.0 * 200.0 + 4 * 1600.0) / 2;
    const double w = m.ct * t0 - m.st * rad, t = -m.ct * rad - m.st * t0;
    const double ws = w + 90 / (0.6 * m.f), as = -90 / 0.6;
    const double f = m.g * t * t + (m.f * ws) * (m.f * ws) - as * as;
    const double pb0 = c.pb;
    call_criter(c, vp, 34, sig, 1, Tensor{}, 1, 2);
    EXPECT_NEAR(c.f, f, 1e-9 * std::abs(f));
    ASSERT_GT(c.f, 0.0);
    // The shear entry holds the whole derivative with respect to sig12.
    const double b = m.f * m.f * m.ct * ws - m.g * m.st * t, sg = 2 * m.f * m.f * m.st * ws + 2 * m.g * m.ct * t;
    const double v = -(-200.0) * sg / (4 * rad);
    const Tensor df = sym(b + v, b - v, 0, -40 * sg / rad);
    expect_tensor(c.df, df, 1e-9 * std::abs(b), "DF");
    const double n1 = std::sqrt(300.0 * 300 + 100 * 100 + 40 * 40);
    const double n2 = std::sqrt(df(1, 1) * df(1, 1) + df(2, 2) * df(2, 2) + df(1, 2) * df(1, 2));
    Tensor dg = sym(0.2 * -300 / n1 + df(1, 1) / n2, 0.2 * -100 / n1 + df(2, 2) / n2, 0,
                    0.2 * 40 / n1 + df(1, 2) / n2);
    expect_tensor(c.dg, dg, 1e-13, "DG");
    // The size x of the surface solves ln x - (k*/alpha) x = rhs.
    const double x = -c.pa;
    const double rhs = (0.8 - (m.a - m.p0) * m.kstar + 0.1 * std::log(m.a) - pb0 - m.kstar) / 0.1;
    EXPECT_NEAR(std::log(x) - m.kstar / 0.1 * x - rhs, 0.0, 1e-9);
    // lambda = F/(DF:D:DG + H) on the in-plane law; PB grows with tr DG.
    const double trdg = dg(1, 1) + dg(2, 2);
    const double h = trdg * 1.8 * (-x) / (-x * m.kstar - 0.1) * (2 * m.f * w / 0.6);
    const double den = (df(1, 1) * 1200 + df(2, 2) * 400) * dg(1, 1) + (df(1, 1) * 400 + df(2, 2) * 1200) * dg(2, 2) +
                       400 * df(1, 2) * dg(1, 2) + h;
    EXPECT_NEAR(c.dlam, f / den, 1e-9 * std::abs(f / den));
    EXPECT_NEAR(c.pb, pb0 + trdg * 1.8 * c.dlam, 1e-12);
}

TEST(Melanie, ThreeDimensionalHandValues) {
    auto vp = lawtest::props_of(melanie(true));
    const MelanieConstants m = melanie_constants(true);
    CriterCall c;
    call_criter(c, vp, 35, Tensor{}, 4);
    EXPECT_EQ(c.pa, -90.0);
    EXPECT_NEAR(c.pb, (m.p0 - 1) * m.kstar + 0.8, 1e-15);
    // Axisymmetric compression: qm = |sig1 - sig3| = 200, sig_m = -500/3.
    const Tensor sig = sym(-300, -100, -100);
    const double qm = 200, sm = -500.0 / 3;
    const double a3 = (m.ct / 3 + m.st) / 2, d3 = (m.ct - m.st / 3) / 2;
    const double w = m.ct * sm - a3 * qm, t = -d3 * qm - m.st * sm;
    const double ws = w + 90 / (0.6 * m.f), as = -150;
    const double f = m.g * t * t + (m.f * ws) * (m.f * ws) - as * as;
    const double pb0 = c.pb;
    call_criter(c, vp, 35, sig, 1);
    EXPECT_NEAR(c.f, f, 1e-9 * std::abs(f));
    ASSERT_GT(c.f, 0.0);
    const double aq = 2 * m.f * m.f * a3 * ws + 2 * m.g * d3 * t, bm = (2 * m.f * m.f * m.ct * ws - 2 * m.g * m.st * t) / 3;
    const Tensor df = sym(-(-400.0) * aq / (2 * qm) + bm, -200.0 * aq / (2 * qm) + bm, -200.0 * aq / (2 * qm) + bm);
    expect_tensor(c.df, df, 1e-9 * std::abs(bm), "DF");
    const double n1 = std::sqrt(300.0 * 300 + 2 * 100 * 100);
    const double n2 = std::sqrt(contract(df, df));
    Tensor dg;
    for (int32_t k = 1; k <= 9; ++k) dg(k) = 0.2 * sig(k) / n1 + df(k) / n2;
    expect_tensor(c.dg, dg, 1e-13, "DG");
    const double x = -c.pa;
    const double rhs = (0.8 - (m.a - m.p0) * m.kstar + 0.1 * std::log(m.a) - pb0 - m.kstar) / 0.1;
    EXPECT_NEAR(std::log(x) - m.kstar / 0.1 * x - rhs, 0.0, 1e-9);
    const double h = trace(dg) * 1.8 * (-x) / (-x * m.kstar - 0.1) * (2 * m.f * w / 0.6);
    // Isotropic 3D law: DF:D:DG with the whole shear derivatives (diagonal here).
    const double den = lawtest::isotropic_product(df, dg, kE, kNu) + h;
    EXPECT_NEAR(c.dlam, f / den, 1e-9 * std::abs(f / den));
    EXPECT_NEAR(c.pb, pb0 + trace(dg) * 1.8 * c.dlam, 1e-12);
}

// Melanie within the range of its law: E = 60000, nu = 0.3 (k* = 2/(lambda
// + mu), alpha/k* = 577 above the stresses), alpha 0.02, e0 1, sv0 100, sp0
// 500/3 (a = 100), K0oc 1, K0nc 0.6, JTA 0, TOLC 0.
std::vector<double> melanie_in_range(bool three_d) {
    std::vector<double> v = {0, 6e4, 6e4, 0.3, 0.3, 6e4 / 2.6, 0};
    if (three_d) v.push_back(0);
    for (double x : {0.02, 1.0, 100.0, 500.0 / 3, 1.0, 0.6, 0.0, 0.0}) v.push_back(x);
    return v;
}

// At the vertex of the surface (an all-round stress, no deviatoric stress
// but the round-off of a computed state) the flow is the symmetric one:
// equal normal entries, no shear; and the return ends on the surface of the
// void ratio it reaches, x = -PA solving ln x - (k*/alpha) x = rhs(PB).
TEST(Melanie, VertexFlowIsSymmetricAndTheReturnEndsOnItsSurface) {
    for (int32_t imod : {34, 35}) {
        const bool three_d = imod == 35;
        auto vp = lawtest::props_of(melanie_in_range(three_d));
        const int32_t ndim = three_d ? 3 : 2;
        CriterCall c;
        call_criter(c, vp, imod, Tensor{}, 4, Tensor{}, 1, ndim);
        const double pb0 = c.pb;
        // -200 all round with a deviator of the round-off of its digits.
        Tensor sig = sym(-200, -200 * (1 + 3e-16), -200 * (1 - 2e-16), 4e-14, three_d ? -3e-14 : 0.0,
                         three_d ? 2e-14 : 0.0);
        call_criter(c, vp, imod, sig, 1, Tensor{}, 1, ndim);
        ASSERT_GT(c.f, 0.0) << imod;
        EXPECT_EQ(c.dg(1, 1), c.dg(2, 2)) << imod;
        EXPECT_EQ(c.dg(1, 2), 0.0) << imod;
        if (three_d) {
            EXPECT_EQ(c.dg(1, 1), c.dg(3, 3));
            EXPECT_EQ(c.dg(1, 3), 0.0);
            EXPECT_EQ(c.dg(2, 3), 0.0);
        }
        // The size of the surface at the void ratio reached.
        const double trdg = three_d ? trace(c.dg) : c.dg(1, 1) + c.dg(2, 2);
        EXPECT_NEAR(c.pb, pb0 + trdg * 2.0 * c.dlam, 1e-15) << imod;
        const double kstar = 2.0 / (6e4 * 0.3 / (1.3 * 0.4) + 6e4 / 2.6), x = -c.pa;
        const double rhs = (1.0 - (100 - 100) * kstar + 0.02 * std::log(100.0) - c.pb - kstar) / 0.02;
        EXPECT_NEAR(std::log(x) - kstar / 0.02 * x - rhs, 0.0, 1e-7) << imod;
        // The stress the step leaves is on that surface: on the pressure
        // axis the surface's size is the mean in-plane (or mean) stress.
        Mat6 d;
        eanis3(vp.view(), d);
        const double change = c.dlam * (d(1, 1) + d(1, 2) + (three_d ? d(1, 3) : 0.0)) * c.dg(1, 1);
        EXPECT_NEAR(-200 - change, -x, 1e-9 * 200) << imod;
    }
}

// The initial K0 stress state (vertical -100, horizontal -60) of the
// overconsolidated soil lies inside the surface, in both models.
TEST(Melanie, InitialStateIsElastic) {
    for (int32_t imod : {34, 35}) {
        const bool three_d = imod == 35;
        auto vp = lawtest::props_of(melanie(three_d));
        const MelanieConstants m = melanie_constants(three_d);
        const Tensor sig = sym(-60, -100, -60);
        double w = 0, t = 0;
        if (three_d) {
            const double qm = 40, sm = -220.0 / 3;
            w = m.ct * sm - (m.ct / 3 + m.st) / 2 * qm;
            t = -(m.ct - m.st / 3) / 2 * qm - m.st * sm;
        } else {
            w = m.ct * -80 - m.st * 20;
            t = -m.ct * 20 - m.st * -80;
        }
        const double ws = w + 90 / (0.6 * m.f);
        CriterCall c;
        c.pa = -90;
        call_criter(c, vp, imod, sig, 0, Tensor{}, 1, three_d ? 3 : 2);
        EXPECT_NEAR(c.f, m.g * t * t + (m.f * ws) * (m.f * ws) - 150.0 * 150.0, 1e-8) << imod;
        EXPECT_LT(c.f, 0.0) << imod;
    }
}

// A zero slope of the virgin curve leaves the Newton iteration of the
// surface size without a number to converge to: both models stop after 1000
// corrections.
TEST_F(CriticalStateStop, MelanieWithoutConvergenceStops) {
    for (int32_t imod : {34, 35}) {
        restart();
        auto vp = lawtest::props_of(melanie(imod == 35, 0.0));
        CriterCall c;
        c.pa = -90;
        c.pb = 0.8;
        EXPECT_EQ(voran::testing::exit_status_of(
                      [&] { call_criter(c, vp, imod, sym(-300, -100, -100, 40), 1, Tensor{}, 1, imod == 34 ? 2 : 3); }),
                  2)
            << imod;
        EXPECT_NE(screen().find("No convergence in local iterations"), std::string::npos) << imod;
        const std::string stop = imod == 34 ? " STOP in CRIT34, IERRVQ = 204" : " STOP in CRIT35, IERRVQ = 204";
        EXPECT_NE(screen().find(stop), std::string::npos) << screen();
    }
}

// ---------------------------------------------------------------------------
// Di Maggio-Sandler: alpha 10, theta 0.1, beta 0, gamma 5, D 0.01, Z 100, W
// 0.2, R 2 (L = Z at kappa = 0).

TEST(DiMaggioSandler, ShearSurfaceCapAndTheirBoundary) {
    auto vp = props({0, kE, kNu, 10, 0.1, 0, 5, 0.01, 100, 0.2, 2});
    // Shear surface: F = gamma + sqrt(J2) - theta I1 - alpha.
    const Tensor shear = sym(-50, 10, -20, 30);
    double rj2 = 0, sm = 0, i2 = 0, i3 = 0;
    invari(rj2, sm, i2, i3, shear);
    CriterCall c;
    call_criter(c, vp, 30, shear, 1);
    EXPECT_NEAR(c.f, 5 + rj2 + 0.1 * 60 - 10, 1e-12);
    Tensor df;
    for (int32_t k = 1; k <= 9; ++k) df(k) = shear(k) / (2 * rj2);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += 20.0 / (2 * rj2) - 0.1;
    expect_tensor(c.df, df, 1e-14, "DF shear");
    const double dlam = c.f * kS / product(df, df);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_NEAR(c.pa, dlam * trace(df) / 3, 1e-15);
    EXPECT_EQ(c.pb, 0.0);
    // Cap (p > L): F = R^2 J2 + (I1 - L)^2 >= 0 whatever the stress.
    const Tensor cap = sym(-150, -120, -130);
    invari(rj2, sm, i2, i3, cap);
    c = CriterCall{};
    call_criter(c, vp, 30, cap, 1);
    EXPECT_NEAR(c.f, 4 * rj2 * rj2 + (-400 - 100.0) * (-400 - 100.0), 1e-8);
    expect_tensor(c.df, diag_plus(4 * (-150 + 400.0 / 3), 4 * (-120 + 400.0 / 3), 4 * (-130 + 400.0 / 3), -1000),
                  1e-12, "DF cap");
    // At p = L the value is the shear surface's and the gradient the cap's.
    const Tensor edge = sym(-130, -90, -80);
    invari(rj2, sm, i2, i3, edge);
    c = CriterCall{};
    call_criter(c, vp, 30, edge, 1);
    EXPECT_NEAR(c.f, 5 + rj2 + 30 - 10, 1e-12);
    expect_tensor(c.df, diag_plus(4 * -30.0, 4 * 10.0, 4 * 20.0, 2 * (-300 - 100.0)), 1e-12, "DF at the boundary");
    // Hardening moves L: kappa = -0.05 gives L = Z - ln(1.25)/D.
    c = CriterCall{};
    c.pa = -0.05;
    call_criter(c, vp, 30, cap, 0);
    const double l = 100 - std::log(1.25) / 0.01;
    invari(rj2, sm, i2, i3, cap);
    EXPECT_NEAR(c.f, 4 * rj2 * rj2 + (-400 - l) * (-400 - l), 1e-7);
}

TEST(DiMaggioSandler, ElasticStateUnderTheShearSurface) {
    auto vp = props({0, kE, kNu, 10, 0.1, 0, 5, 0.01, 100, 0.2, 2});
    CriterCall c;
    call_criter(c, vp, 30, sym(10, 10, 10, 3), 1);
    EXPECT_NEAR(c.f, 5 + 3 - 3 - 10, 1e-13);
    EXPECT_EQ(c.dlam, 0.0);
}

TEST(DiMaggioSandler, HydrostaticStressOnTheShearSurface) {
    // sqrt(J2) = 0: the deviatoric part of the gradient is 0, no NaN.
    auto vp = props({0, kE, kNu, 10, 0.1, 0.001, 5, 0.01, 100, 0.2, 2});
    CriterCall c;
    call_criter(c, vp, 30, sym(-60, -60, -60), 1);
    const double e = 5 * std::exp(0.001 * 180);
    EXPECT_NEAR(c.f, e + 18 - 10, 1e-12);
    expect_tensor(c.df, sym(-(0.001 * e + 0.1), -(0.001 * e + 0.1), -(0.001 * e + 0.1)), 1e-15, "DF");
    const double dlam = c.f * kS / product(c.df, c.df);
    EXPECT_NEAR(c.dlam, dlam, 1e-12 * dlam);
    EXPECT_NEAR(c.pa, -dlam * (0.001 * e + 0.1), 1e-15);
}

} // namespace
} // namespace voran
