// The damage laws at one point against their closed forms: Mazars'
// exponential law in one step (3D, plane strain, axisymmetry along the
// axis), unloading and compression; the linear law; the weighted tension
// and compression law; Oliver's law driven in plane-stress tension against
// its softening curve and its fracture energy, in Pa and in MPa, and Faria's
// law on the same path; the masonry constituent law; and their stops.
#include "laws/damage/damage_laws.hpp"
#include "records/laws.hpp"
#include "tests/support/sandbox.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

struct Iso {
    double e, nu;
    FArray<double> e0 = FArray<double>(36), s = FArray<double>(36);
    Iso(double e_, double nu_, int32_t compliance_kind = 4) : e(e_), nu(nu_) {
        FArray<double> v(20), x(2);
        v(2) = e;
        v(3) = nu;
        elasmat(v.view(), e0.view(), 4, 3, x.view(), 0, 0, 0, 4, 0, 0);
        elasmat(v.view(), s.view(), compliance_kind, compliance_kind == 4 ? 3 : 2, x.view(), 0, 0, 0, 3, 0, 0);
    }
    double lambda() const { return e * nu / ((1 + nu) * (1 - 2 * nu)); }
    double mu() const { return e / (2 * (1 + nu)); }
};

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

Tensor times(const Tensor &t, double f) {
    Tensor r = t;
    for (double &v : r.v) v *= f;
    return r;
}

// sig0 = E0 : eps, epse = S : sig0 (tensor shears).
void effective(const Iso &m, const Tensor &eps, Tensor &sig0, Tensor &epse) {
    FArray<double> e0 = m.e0, s = m.s;
    prod6(sig0, e0.view(), eps);
    prod6(epse, s.view(), sig0);
    for (int32_t k : {2, 3, 4, 6, 7, 8}) epse(k) *= 0.25; // tensor shears
}

// One call of dammaz from an undamaged point to the total strain eps.
double mazars_one_step(const Tensor &eps, int32_t kind, int32_t sgn, Tensor &sigt, FArray<double> &vari, double &crit) {
    Iso m(30000, 0.2);
    FArray<double> p(40);
    p(1) = 1;
    p(2) = 1e-4;
    p(3) = 0.8;
    p(4) = 1e4;
    Tensor sig0, epse;
    effective(m, eps, sig0, epse);
    sigt = times(sig0, 1.0 - vari(1));
    dammaz(sigt, sig0, m.e0.view(), m.s.view(), eps, epse, crit, p.view(), vari.view(), 0, 0, 0, kind, 1, sgn, 1,
           kind == 4 ? 3 : 2);
    return vari(1);
}

TEST(Dammaz, ExponentialLawInOneStep) {
    const Iso m(30000, 0.2);
    const double stiff = m.lambda() + 2 * m.mu();
    struct Case {
        double ratio, d;
    };
    for (const Case c : {Case{2, 0.605696}, Case{5, 0.945347}}) {
        for (int32_t kind : {4, 1}) {
            FArray<double> vari(11);
            Tensor sigt;
            double crit = 0;
            const double eps = c.ratio * 1e-4;
            damd.value = 0;
            const double d = mazars_one_step(diag(eps, 0, 0), kind, 1, sigt, vari, crit);
            EXPECT_NEAR(d, c.d, 1e-6) << kind;
            EXPECT_NEAR(crit, eps - 1e-4, 1e-15);
            EXPECT_NEAR(vari(2), eps, 1e-15);
            // The law rounds its stress ratio to 1e-5.
            EXPECT_NEAR(sigt(1, 1), (1 - d) * stiff * eps, 1e-4 * (1 - d) * stiff * eps) << kind;
            EXPECT_EQ(damd.value, 1);
        }
    }
}

TEST(Dammaz, UnloadingCompressionAndAxisymmetry) {
    FArray<double> vari(11);
    Tensor sigt;
    double crit = 0;
    const double d = mazars_one_step(diag(2e-4, 0, 0), 4, 1, sigt, vari, crit);
    // Unloading to 1e-4: the criterion is negative and nothing changes.
    Tensor back;
    mazars_one_step(diag(1e-4, 0, 0), 4, 1, back, vari, crit);
    EXPECT_LT(crit, 0.0);
    EXPECT_EQ(vari(1), d);
    EXPECT_NEAR(vari(2), 2e-4, 1e-18);
    // Law 4 (compression) ignores a tensile strain.
    FArray<double> v4(11);
    EXPECT_EQ(mazars_one_step(diag(5e-4, 0, 0), 4, -1, sigt, v4, crit), 0.0);
    EXPECT_NEAR(crit, -1e-4, 1e-18);
    // ... and damages under compression as law 1 under tension.
    EXPECT_NEAR(mazars_one_step(diag(-2e-4, 0, 0), 4, -1, sigt, v4, crit), 0.605696, 1e-6);
    // Axisymmetry: a strain along the axis (y) damages as in 3D.
    FArray<double> va(11);
    EXPECT_NEAR(mazars_one_step(diag(0, 2e-4, 0), 2, 1, sigt, va, crit), 0.605696, 1e-6);
}

TEST(Dammaz, RegularisedVariantAndEvaluationOnly) {
    Iso m(30000, 0.2);
    FArray<double> p(40), vari(11);
    p(2) = 1e-4;
    vari(3) = 2000.0; // h Gf-derived coefficient
    const Tensor eps = diag(3e-4, 0, 0);
    Tensor sig0, epse;
    effective(m, eps, sig0, epse);
    Tensor sigt = sig0;
    double crit = 0;
    dammaz(sigt, sig0, m.e0.view(), m.s.view(), eps, epse, crit, p.view(), vari.view(), 0, 0, 0, 4, 0, 1, 2, 3);
    EXPECT_EQ(vari(1), 0.0);
    EXPECT_EQ(sigt(1, 1), sig0(1, 1));
    dammaz(sigt, sig0, m.e0.view(), m.s.view(), eps, epse, crit, p.view(), vari.view(), 0, 0, 0, 4, 1, 1, 2, 3);
    EXPECT_NEAR(vari(1), 1 - (1.0 / 3.0) * std::exp(-2e-4 * 2000.0), 1e-12);
}

TEST(Dam003, LinearSoftening) {
    FArray<double> p(40), vari(11);
    p(2) = 1e-4;
    vari(2) = 1e-4;
    vari(3) = 1e-3;
    Tensor sigt = diag(10, 0, 0);
    double crit = 0;
    dam003(sigt, FView<double>(), diag(5.5e-4, -1e-4, 0), crit, p.view(), vari.view(), 0, 0, 0, 4, 1);
    EXPECT_NEAR(crit, 4.5e-4, 1e-15);
    EXPECT_NEAR(vari(1), 0.5, 1e-12);
    EXPECT_NEAR(sigt(1, 1), 5.0, 1e-10);
}

// dammzm on a uniaxial effective stress in 3D.
double weighted(double sigma, FArray<double> &vari, int32_t variant = 1) {
    Iso m(30000, 0.2);
    FArray<double> p(40);
    p(2) = 1e-4;
    p(3) = 0.8;
    p(4) = 1e4;
    p(5) = 1.2;
    p(6) = 1500;
    const Tensor sig0 = diag(sigma, 0, 0);
    Tensor epse;
    FArray<double> s = m.s;
    prod6(epse, s.view(), sig0);
    Tensor sigt = sig0, eps = epse;
    double crit = 0;
    dammzm(sigt, sig0, m.e0.view(), m.e0.view(), m.s.view(), eps, epse, crit, p.view(), vari.view(), 0, 0, 0, 4, 1,
           variant, 3);
    return vari(1);
}

TEST(Dammzm, TensionAndCompressionWeights) {
    // Tension: alpha_t = 1, the equivalent strain sigma/E, d = Dt.
    FArray<double> vt(11);
    EXPECT_NEAR(weighted(6.0, vt), 0.605696, 1e-6);
    EXPECT_NEAR(vt(3), 0.605696, 1e-6); // Dt
    // Compression: alpha_c = 1, the equivalent strain sqrt2 nu |sigma|/E.
    FArray<double> vc(11);
    const double eq = std::sqrt(2.0) * 0.2 * 15.0 / 30000;
    const double dc = 1 - (1 - 1.2) * 1e-4 / eq - 1.2 / std::exp(1500 * (eq - 1e-4));
    EXPECT_NEAR(weighted(-15.0, vc), dc, 1e-12);
    EXPECT_NEAR(vc(4), eq, 1e-15);
    // Variant 2 (regularised in tension): Dt = 1 - (ED_0/k) exp(-(h St/Gf)(k - ED_0))
    // with St = 0.8, Gf = 1e4 and h the cube root of the volume 8.
    FArray<double> v2(11);
    v2(5) = 8.0;
    const double h = std::pow(8.0, double(1.0f / 3.0f));
    EXPECT_NEAR(weighted(6.0, v2, 2), 1 - 0.5 * std::exp(-(h * 0.8 / 1e4) * 1e-4), 1e-12);
    // A point damaged to 0.9999 is left alone.
    FArray<double> vf(11);
    vf(1) = 0.99995;
    EXPECT_EQ(weighted(30.0, vf), 0.99995);
}

TEST(Alphas, HydrostaticCompressionHasNoWeights) {
    Iso m(30000, 0.2);
    std::array<double, 3> e{1, 1, 1};
    double at = -1, ac = -1;
    alphas({-1, -1, -1}, m.s.view(), e, at, ac, 0, 0, 0, 4);
    EXPECT_EQ(at, 0.0);
    EXPECT_EQ(ac, 0.0);
    for (double v : e) EXPECT_EQ(v, 0.0);
}

// Plane-stress uniaxial tension in steps: ft, E, Gf in a consistent unit.
struct Softening {
    std::vector<double> eps, sigma, d;
};

Softening tension_path(double ft, double e, double gf, bool faria) {
    Iso m(e, 0.0, 3);
    FArray<double> p(40), vari(11);
    if (faria) {
        p(2) = ft;
        p(3) = 10 * ft;
        p(6) = gf;
        p(9) = e;
        p(10) = 0.0;
        vari(5) = 1.0;
    } else {
        p(2) = ft;
        p(3) = gf;
        p(4) = 10 * ft;
        p(5) = e;
        vari(3) = 1.0;
    }
    Softening out;
    const double e0 = ft / e;
    for (int32_t k = 1; k <= 300; ++k) {
        const double eps = k * 0.1 * e0;
        const Tensor sig0 = diag(e * eps, 0, 0);
        Tensor epse;
        FArray<double> s = m.s;
        prod6(epse, s.view(), sig0);
        double crit = 0;
        Tensor sigt = times(sig0, 1 - vari(1)), none;
        if (faria)
            damfaria(sigt, sig0, m.e0.view(), m.e0.view(), m.s.view(), none, none, epse, crit, p.view(), vari.view(), 0,
                     0, 0, 3, 1, 2);
        else
            damoli(sigt, sig0, m.e0.view(), m.e0.view(), m.s.view(), none, none, epse, crit, p.view(), vari.view(), 0,
                   0, 0, 3, 1, 2);
        out.eps.push_back(eps);
        out.sigma.push_back(sigt(1, 1));
        out.d.push_back(vari(1));
        EXPECT_EQ(sigt(3, 3), 0.0);
    }
    return out;
}

TEST(Damoli, SofteningCurveAndFractureEnergyInPaAndMPa) {
    // ft = 3, E = 30000, Gf = 4.5e-4 with h = 1: A = 1.
    struct Unit {
        double f;
    };
    Softening ref;
    for (const Unit u : {Unit{1.0}, Unit{1e6}}) {
        const double ft = 3 * u.f, e = 30000 * u.f, gf = 4.5e-4 * u.f;
        const Softening s = tension_path(ft, e, gf, false);
        double work = 0.0, eps_prev = 0.0, sig_prev = 0.0;
        for (std::size_t k = 0; k < s.eps.size(); ++k) {
            const double eps = s.eps[k];
            const double expected = e * eps <= ft * (1 + 1e-12) ? e * eps : ft * std::exp(1 - e * eps / ft);
            // The damage goes on to 1: no residual stiffness is left.
            EXPECT_NEAR(s.sigma[k], expected, 1e-2 * expected)
                << "unit " << u.f << " step " << k + 1;
            work += 0.5 * (s.sigma[k] + sig_prev) * (eps - eps_prev);
            eps_prev = eps;
            sig_prev = s.sigma[k];
        }
        EXPECT_NEAR(work, gf, 0.01 * gf) << u.f;
        if (u.f == 1.0)
            ref = s;
        else
            for (std::size_t k = 0; k < s.d.size(); ++k) EXPECT_NEAR(s.d[k], ref.d[k], 1e-12) << k;
    }
}

TEST(Damfaria, SameDamageAsOliverInTension) {
    const Softening o = tension_path(3, 30000, 4.5e-4, false), f = tension_path(3, 30000, 4.5e-4, true);
    // Faria's damage stops at 0.99999 (single precision), Oliver's goes on
    // to 1.
    for (std::size_t k = 0; k < o.d.size(); ++k) {
        EXPECT_NEAR(f.d[k], std::min(o.d[k], 0.9999899864196777), 1e-12) << k;
        EXPECT_NEAR(f.sigma[k], (1 - f.d[k]) * 30000 * f.eps[k], 1e-9 * (1 - f.d[k]) * 30000 * f.eps[k] + 1e-300);
    }
}

TEST(Split, EqualDamagesScaleTheElasticStress) {
    // With d+ = d- = d and an elastic strain coaxial with sig0, the secant
    // map gives (1 - d) K : epse, in 3D (distinct and repeated principal
    // values) and in plane stress.
    FArray<double> p(40), vari(11), k6(36), k3(9);
    p(9) = 30000;
    p(10) = 0.2;
    vari(1) = vari(2) = 0.3;
    struct Case {
        Tensor sig0;
        int32_t kind, ndim;
    };
    Tensor a;
    a(1, 1) = 4;
    a(2, 2) = -2;
    a(3, 3) = 1;
    a(1, 2) = a(2, 1) = 1.5;
    a(2, 3) = a(3, 2) = -0.5;
    a(1, 3) = a(3, 1) = 0.25;
    Tensor rep = diag(2, 2, -1);
    Tensor pl;
    pl(1, 1) = 3;
    pl(2, 2) = -1;
    pl(1, 2) = pl(2, 1) = 2;
    for (const Case &c : {Case{a, 4, 3}, Case{rep, 4, 3}, Case{pl, 3, 2}}) {
        Iso m(30000, 0.2, c.kind == 3 ? 3 : 4);
        Tensor epse;
        FArray<double> s = m.s;
        prod6(epse, s.view(), c.sig0);
        for (int32_t k : {2, 3, 4, 6, 7, 8}) epse(k) *= 0.25; // tensor shears
        if (c.kind == 3) epse(3, 3) = 0.0;
        split(vari.view(), p.view(), c.sig0, k6.view(), k3.view(), c.kind, c.ndim, 1);
        Tensor out;
        if (c.kind == 3) {
            const double v[3] = {epse(1, 1), epse(2, 2), 2 * epse(1, 2)};
            for (int32_t i = 0; i < 3; ++i) {
                double sum = 0.0;
                for (int32_t j = 0; j < 3; ++j) sum += k3(1 + i + 3 * j) * v[j];
                (i == 0 ? out(1, 1) : i == 1 ? out(2, 2) : out(1, 2)) = sum;
            }
            out(2, 1) = out(1, 2);
        } else {
            prod6(out, k6.view(), epse);
        }
        for (int32_t k = 1; k <= 9; ++k) {
            if (c.kind == 3 && (k == 3 || k >= 6)) continue;
            EXPECT_NEAR(out(k), 0.7 * c.sig0(k), 1e-10) << c.kind << " " << k;
        }
    }
    // A zero effective stress: the undamaged matrix.
    Iso m(30000, 0.2);
    split(vari.view(), p.view(), Tensor{}, k6.view(), k3.view(), 4, 3, 1);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_NEAR(k6(k), m.e0(k), 1e-9) << k;
}

// Far beyond the softening the damage reaches 1 and the stress vanishes,
// also at the next update (no division by 1 - d).
TEST(Damoli, DamageReachesOneAndTheStressVanishes) {
    Iso m(30000, 0.0, 3);
    FArray<double> p(40), vari(11);
    p(2) = 3;
    p(3) = 4.5e-4;
    p(4) = 30;
    p(5) = 30000;
    vari(3) = 1.0;
    Tensor none, epse;
    double crit = 0;
    for (double ratio : {1000.0, 2000.0}) {
        const Tensor sig0 = diag(3 * ratio, 0, 0);
        FArray<double> s = m.s;
        prod6(epse, s.view(), sig0);
        Tensor sigt = times(sig0, 1 - vari(1));
        damoli(sigt, sig0, m.e0.view(), m.e0.view(), m.s.view(), none, none, epse, crit, p.view(), vari.view(), 0, 0, 0,
               3, 1, 2);
        EXPECT_EQ(vari(1), 1.0);
        EXPECT_EQ(sigt(1, 1), 0.0);
    }
}

TEST(Dersig2d, PrincipalValuesAndProjections) {
    Tensor s;
    s(1, 1) = 3;
    s(2, 2) = 1;
    s(1, 2) = s(2, 1) = 1;
    std::array<double, 2> sp;
    std::array<double, 4> sr, p1, p2;
    dersig2d(s, sp, sr, p1, p2);
    EXPECT_NEAR(sp[0], 2 + std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(sp[1], 2 - std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(sr[0], sp[0], 1e-14);
    EXPECT_NEAR(sr[1], 0.0, 1e-14);
    // p1 sp1 + p2 sp2 rebuilds the tensor.
    for (int32_t k : {0, 1, 3}) {
        const double rebuilt = p1[static_cast<std::size_t>(k)] * sr[0] + p2[static_cast<std::size_t>(k)] * sr[3];
        const double orig = k == 0 ? 3.0 : k == 1 ? 1.0 : 1.0;
        EXPECT_NEAR(rebuilt, orig, 1e-14) << k;
    }
    // Equal normal terms with a negative shear: the directions at -pi/4.
    s(1, 1) = s(2, 2) = 2;
    s(1, 2) = s(2, 1) = -1;
    dersig2d(s, sp, sr, p1, p2);
    EXPECT_NEAR(sr[0], 3.0, 1e-14);
    EXPECT_NEAR(sr[3], 1.0, 1e-14);
}

// The masonry constituent law: variant 1 from the measure tau.
double constituent(double scale, double tau, double &r, double &d, int32_t variant = 1) {
    FArray<double> p9(9), vari(90), s(36);
    p9(1) = 0.2 * scale;
    p9(2) = 0.01 * scale;
    p9(3) = 2000 * scale;
    p9(4) = 10;
    p9(9) = 1e-4;
    Tensor sig = diag(tau, 0, 0);
    double crit = 0;
    damage(sig, 0.2 * scale, tau, r, d, s.view(), crit, p9.view(), vari.view(), 0, 0, 0, 3, variant, 1, 1, 2);
    return crit;
}

TEST(Damage, ConstituentVariantOneAndItsUnits) {
    // A = Gf E/(lc ft^2) - 0.5 = 10 - 0.5; d = 1 - (r0/r) exp((1 - r/r0)/A).
    const double a = 0.01 * 2000 / (10 * 0.04) - 0.5;
    for (double scale : {1.0, 1e6}) {
        double r = 0, d = 0;
        const double crit = constituent(scale, 0.3 * scale, r, d);
        EXPECT_NEAR(d, 1 - (0.2 / 0.3) * std::exp((1 - 1.5) / a), 1e-12) << scale;
        EXPECT_NEAR(crit, 0.1 * scale * 9.999999747378752e-06, 1e-12 * scale);
        EXPECT_EQ(r, 0.3 * scale);
        // Just above the threshold it grows in both units.
        double r2 = 0, d2 = 0;
        constituent(scale, 0.2 * scale * (1 + 1e-5), r2, d2);
        EXPECT_GT(d2, 0.0) << scale;
    }
}

TEST(Damage, StrainVariantKeepsItsOwnTolerance) {
    // Variant 4 first: its tolerance stays its own.
    FArray<double> p9(9), vari(90), s(36);
    Iso m(2000, 0.2);
    p9(1) = 0.2;
    p9(2) = 0.01;
    p9(3) = 2000;
    p9(4) = 10;
    p9(5) = 0.2;
    p9(7) = 1.2;
    p9(8) = 1500;
    p9(9) = 1e-4;
    vari(3) = 100.0;
    Tensor sig = diag(0.4, 0, 0);
    double tau = 0, r = 0, d = 0, crit = 0;
    damage(sig, 0, tau, r, d, m.s.view(), crit, p9.view(), vari.view(), 0, 0, 0, 4, 4, 1, 3, 2);
    EXPECT_NEAR(tau, 0.4 / 2000, 1e-15);
    // Dt with h = sqrt(100): 1 - (ED_0/kappa) exp(-(h ft/Gf)(kappa - ED_0)).
    EXPECT_NEAR(d, 1 - 0.5 * std::exp(-200 * 1e-4), 1e-12);
    // A measure within 1e-6 of the threshold does not grow under variant 4.
    double r4 = 0, d4 = 0;
    sig = diag(0.2001, 0, 0);
    damage(sig, 0, tau, r4, d4, m.s.view(), crit, p9.view(), vari.view(), 0, 0, 0, 4, 4, 1, 3, 2);
    EXPECT_EQ(d4, 0.0);
    // Then variant 1 still grows on a small excess (relative gate).
    double r1 = 0, d1 = 0;
    constituent(1.0, 0.2 * (1 + 1e-5), r1, d1);
    EXPECT_GT(d1, 0.0);
}

class LawStops : public testing::Sandbox {};

TEST_F(LawStops, RefusedKindsAndData) {
    FArray<double> vari(11);
    Tensor sigt;
    double crit = 0;
    EXPECT_EQ(exit_status_of([&] {
                  Iso m(30000, 0.2);
                  FArray<double> p(40), v(11);
                  p(2) = 1e-4;
                  Tensor s0 = diag(1, 0, 0), e = diag(1e-3, 0, 0);
                  dammzm(sigt, s0, m.e0.view(), m.e0.view(), m.s.view(), e, e, crit, p.view(), v.view(), 0, 0, 0, 2, 1,
                         1, 2);
              }),
              1);
    EXPECT_NE(errors().find("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=6,9"), std::string::npos);
    // Oliver: a fracture energy too small for the element.
    EXPECT_EQ(exit_status_of([&] {
                  Iso m(30000, 0.2);
                  FArray<double> p(40), v(11);
                  p(2) = 3;
                  p(3) = 1e-4;
                  p(4) = 30;
                  p(5) = 30000;
                  v(3) = 1;
                  Tensor s0 = diag(1, 0, 0), none;
                  damoli(sigt, s0, m.e0.view(), m.e0.view(), m.s.view(), none, none, none, crit, p.view(), v.view(), 0,
                         0, 0, 3, 1, 2);
              }),
              1);
    EXPECT_NE(screen().find("Valeur min de Gf attendue"), std::string::npos);
    EXPECT_NE(errors().find("Erreur : Valeur de A negative, augmenter Gf"), std::string::npos);
    double r = 0, d = 0;
    EXPECT_EQ(exit_status_of([&] { constituent(1.0, 0.3, r, d, 3); }), 1);
    EXPECT_NE(errors().find("Le critere de Faria ne fonctionne pas avec Zuccini"), std::string::npos);
}

} // namespace
} // namespace voran
