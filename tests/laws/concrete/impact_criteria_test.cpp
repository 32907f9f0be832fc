// Material model 106 at a point: the parameter counts (jmcci), the
// viscosity conversion (parvs), and the return mapping of its criteria
// (rmpcri) checked against closed forms (the Willam-Warnke surface through
// its three strengths, the von Mises multipliers) and against central
// differences of its own criterion, gradient and hardening residual.
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;
using voran::testing::exit_status_of;

constexpr int32_t kRow[6] = {1, 1, 1, 2, 2, 3}, kCol[6] = {1, 2, 3, 2, 3, 3};

class ImpactLaw : public lawtest::StopTest {};

FArray<int32_t> kprop106(int32_t criterion, int32_t inat = 1) {
    FArray<int32_t> k(10);
    k(1) = 106, k(2) = inat, k(3) = criterion;
    return k;
}

// One call of rmpcri with its arrays.
struct Call {
    Tensor df, dg;
    FArray<double> ddg = FArray<double>(48), dkap = FArray<double>(9), dres = FArray<double>(10);
    double crit = 0.0, crou = 0.0, dlam = 0.0, h = 0.0;
    int32_t mode = 0;
};

void run(Call &c, const Tensor &sig, FArray<double> &vp, int32_t criterion, int32_t mode,
         const Tensor &epsp = Tensor{}) {
    FArray<int32_t> kp = kprop106(criterion);
    c.mode = mode;
    rmpcri(sig, epsp, c.df, c.dg, c.ddg.view(), c.dkap.view(), c.dres.view(), vp.view(), c.crit, c.crou, c.dlam, c.h,
           kp.view(), 3, c.mode);
}

Tensor moved(const Tensor &sig, int32_t b, double d) {
    Tensor t = sig;
    t(kRow[b], kCol[b]) += d;
    if (kRow[b] != kCol[b]) t(kCol[b], kRow[b]) += d;
    return t;
}

void expect_close(double numeric, double analytic, double scale, const std::string &what) {
    EXPECT_LE(std::abs(numeric - analytic), 1e-6 * std::max(1.0, scale))
        << what << ": " << numeric << " vs " << analytic;
}

TEST(Jmcci, CountsOfThePiecesOfTheModel) {
    const int32_t known[][2] = {{11, 4}, {12, 5}, {39, 10}, {47, 9}, {48, 12}, {51, 7}, {61, 5}, {62, 5}};
    for (int32_t code = -1; code <= 121; ++code) {
        int32_t expected = 0;
        for (const auto &k : known)
            if (k[0] == code) expected = k[1];
        EXPECT_EQ(jmcci(code), expected) << code;
    }
}

TEST_F(ImpactLaw, ParvsTurnsTheModuliIntoStiffnessAndViscosity) {
    auto vp = props({1, 3e4, 0.2, 5, 2, 4, 0.5, 3});
    parvs(vp.view(), 51, 1); // after criterion 11 (one value)
    EXPECT_DOUBLE_EQ(vp(5), 4.0);
    EXPECT_DOUBLE_EQ(vp(6), 200.0);
    EXPECT_EQ(vp(7), 0.5);
    EXPECT_EQ(vp(8), 3.0);
    parvs(vp.view(), 0, 1);
    EXPECT_DOUBLE_EQ(vp(5), 4.0);
    for (double e1 : {4.0, 5.0}) {
        restart();
        auto bad = props({1, 3e4, 0.2, 5, e1, 4, 0.5, 3});
        EXPECT_EQ(exit_status_of([&] { parvs(bad.view(), 51, 1); }), 1);
        EXPECT_NE(screen().find("-Erreur de donnees viscosite le module dynamique est trop faible"), std::string::npos)
            << screen();
    }
}

// The Willam-Warnke surface of criterion 47 through its three strengths,
// after the printer's conversion.
TEST_F(ImpactLaw, Criterion47PassesThroughItsStrengths) {
    auto vp = props({2.4e-3, 3e4, 0.2, 30, 3, 34.5, 0, 0, 0});
    impcri(47, 4, 9, vp.view());
    EXPECT_NEAR(vp(4), 1.303694, 1e-6);
    EXPECT_NEAR(vp(5), 0.757772, 1e-6);
    EXPECT_NEAR(vp(6), 3.285714, 1e-6);
    EXPECT_EQ(vp(7), 1.0);
    EXPECT_EQ(vp(8), 1.0);
    for (const Tensor &s : {sym(3, 0, 0), sym(0, -30, 0), sym(-34.5, 0, -34.5)}) {
        Call c;
        run(c, s, vp, 47, 0);
        EXPECT_NEAR(c.crit, 0.0, 1e-12 * 30) << s(1, 1) << " " << s(2, 2) << " " << s(3, 3);
    }
    // Inside at zero stress, outside beyond the tensile strength.
    Call c;
    run(c, sym(0, 0, 0), vp, 47, 0);
    EXPECT_LT(c.crit, 0.0);
    run(c, sym(3.3, 0, 0), vp, 47, 0);
    EXPECT_GT(c.crit, 0.0);
}

TEST_F(ImpactLaw, VonMisesMultipliersReachTheSurface) {
    const Tensor sig = sym(40, -10, 5, 12, -7, 3);
    double i2 = 0, i3 = 0, j = 0, p = 0;
    invari(j, p, i2, i3, sig);
    {
        auto vp = props({0, 1000, 0.25, 10});
        Call c;
        run(c, sig, vp, 11, 1);
        EXPECT_NEAR(c.dlam, 2.0 * (j - 10.0), 1e-12 * j);
        EXPECT_EQ(c.crou, 0.0);
        Tensor s = sig;
        corpla(s, c.dg, vp.view(), c.dlam, 0.0, 106);
        double jn = 0;
        invari(jn, p, i2, i3, s);
        EXPECT_NEAR(jn, 10.0, 1e-12 * 10);
    }
    {
        auto vp = props({0, 1000, 0.25, 10, 300});
        Call c;
        c.crou = 12.0;
        run(c, sig, vp, 12, 1);
        EXPECT_NEAR(c.crit, j - 12.0, 1e-12 * j);
        EXPECT_DOUBLE_EQ(c.h, 100.0);
        Tensor s = sig;
        corpla(s, c.dg, vp.view(), c.dlam, 0.0, 106);
        double jn = 0;
        invari(jn, p, i2, i3, s);
        EXPECT_NEAR(c.crou, jn, 1e-12 * jn);
        EXPECT_GT(c.crou, 12.0);
        // The exact return of linear hardening: the yield value rises by
        // H12/3 per plastic multiplier (DLAM/2G), H12 the uniaxial plastic
        // slope, so DLAM = 2 (J - k)/(1 + 2 H12/(3 2G)).
        const double two_g = 1000 / 1.25;
        EXPECT_NEAR(c.dlam, 2 * (j - 12.0) / (1 + 2 * 300 / (3 * two_g)), 1e-12 * j);
        EXPECT_NEAR(c.crou, 12.0 + 300 / 3.0 * c.dlam / two_g, 1e-12 * j);
    }
    // Initial values (MODE 4): K for 11 and 12, the trace of EPSP for 47.
    auto vp = props({0, 1000, 0.25, 10, 300});
    Call c;
    run(c, sig, vp, 12, 4);
    EXPECT_EQ(c.crou, 10.0);
    run(c, sig, vp, 47, 4, sym(1e-3, 2e-3, -4e-3));
    EXPECT_NEAR(c.crou, -1e-3, 1e-18);
}

// Stresses with the Lode angle inside 2..58 degrees, and a criterion state.
struct DerivativeCase {
    int32_t criterion;
    std::vector<double> vprop;
    double crou, dlam;
};

Tensor generic_stress(int32_t n) {
    // A fixed sequence of full stresses around a compressive mean.
    const double u[6] = {std::sin(1.3 * n + 0.2), std::cos(2.1 * n + 0.5), std::sin(0.7 * n + 1.1),
                         std::cos(1.7 * n + 0.3), std::sin(2.9 * n + 0.8), std::cos(0.9 * n + 1.7)};
    return sym(-8 + 6 * u[0], -5 + 6 * u[1], -6 + 6 * u[2], 3 * u[3], 3 * u[4], 3 * u[5]);
}

TEST_F(ImpactLaw, NewtonTermsAreTheDerivativesOfTheCriterion) {
    const DerivativeCase cases[] = {
        {11, {0, 1000, 0.25, 2}, 0.0, 0.0},
        {12, {0, 1000, 0.25, 2, 300}, 2.5, 0.1},
        {47, {0, 3e4, 0.2, 1.303694, 0.757772, 3.285714, 0.3, 1.0, 200}, 2e-3, 0.01},
        {48, {0, 3e4, 0.2, 1.25, 0.7, 3.0, 30.0, 0.3, 1.0, 150}, 2e-3, 0.01},
    };
    for (const DerivativeCase &dc : cases) {
        auto vp = lawtest::props_of(dc.vprop, 20);
        const double kin = dc.criterion == 47 ? 0.55 : dc.criterion == 48 ? 12.0 : dc.criterion == 12 ? 2.6 : 0.0;
        // rmpcri in MODE 2 with the stress, DLAM and k given.
        auto newton = [&](const Tensor &s, double dlam, double k, Call &c) {
            c.crou = dc.crou;
            c.dlam = dlam;
            c.dres(10) = k;
            run(c, s, vp, dc.criterion, 2);
        };
        int32_t tested = 0;
        for (int32_t n = 1; tested < 10 && n < 100; ++n) {
            const Tensor sig = generic_stress(n);
            Call c;
            newton(sig, dc.dlam, kin, c);
            if (c.mode != 2) continue; // near a meridian
            ++tested;
            const std::string what = "criterion " + std::to_string(dc.criterion) + " stress " + std::to_string(n);
            const double d = 1e-5;
            for (int b = 0; b < 6; ++b) {
                Call p, m;
                newton(moved(sig, b, d), dc.dlam, kin, p);
                newton(moved(sig, b, -d), dc.dlam, kin, m);
                const double w = kRow[b] == kCol[b] ? 1.0 : 2.0;
                expect_close((p.crit - m.crit) / (2 * d) / w, c.df(kRow[b], kCol[b]), 1.0, what + " DF");
                for (int a = 0; a < 6; ++a)
                    expect_close((p.dg(kRow[a], kCol[a]) - m.dg(kRow[a], kCol[a])) / (2 * d), c.ddg(a + 1 + 6 * b), 1.0,
                                 what + " DDG " + std::to_string(a + 1 + 6 * b));
                if (dc.criterion != 11) {
                    expect_close((p.crou - m.crou) / (2 * d), c.dkap(b + 1), 1.0, what + " DKAP(1..6)");
                    expect_close((p.dres(10) - m.dres(10)) / (2 * d), c.dres(b + 1), 1.0, what + " DRES(1..6)");
                }
            }
            EXPECT_EQ(c.dg(1, 2), c.df(1, 2));
            if (dc.criterion == 11) {
                for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(c.dkap(i), 0.0) << what;
                for (int32_t i = 37; i <= 48; ++i) EXPECT_EQ(c.ddg(i), 0.0) << what;
                EXPECT_EQ(c.dres(9), 1.0);
                continue;
            }
            // In DLAM and in k.
            const double dl = 1e-7, dkk = 1e-6;
            Call pl, ml, pk, mk;
            newton(sig, dc.dlam + dl, kin, pl);
            newton(sig, dc.dlam - dl, kin, ml);
            newton(sig, dc.dlam, kin + dkk, pk);
            newton(sig, dc.dlam, kin - dkk, mk);
            expect_close((pl.crou - ml.crou) / (2 * dl), c.dkap(7), 1.0, what + " DKAP(7)");
            expect_close((pl.dres(10) - ml.dres(10)) / (2 * dl), c.dres(7), std::abs(c.dres(7)), what + " DRES(7)");
            expect_close((pk.crit - mk.crit) / (2 * dkk), c.dkap(9), 1.0, what + " DKAP(9)");
            expect_close((pk.dres(10) - mk.dres(10)) / (2 * dkk), c.dres(9), 1.0, what + " DRES(9)");
            for (int a = 0; a < 6; ++a)
                expect_close((pk.dg(kRow[a], kCol[a]) - mk.dg(kRow[a], kCol[a])) / (2 * dkk), c.ddg(37 + a), 1.0,
                             what + " DDG(37..42)");
        }
        EXPECT_EQ(tested, 10) << dc.criterion;
    }
}

// Near a meridian (the Lode angle outside 2..58 degrees) and on the
// hydrostatic axis the Newton mode turns to 21, every output finite.  Off
// the axis the Newton terms stay the derivatives of the criterion (its flow
// keeps the Lode-angle term, DDG the differences of the flow): with r
// frozen the criterion row of the local Newton was not the derivative of
// the criterion, and its flow not normal to the surface.
TEST_F(ImpactLaw, NewtonModeTurnsTo21NearAMeridianAndOnTheAxis) {
    const double theta1 = 1.0 * M_PI / 180.0; // 1 degree from the tensile meridian
    const double r = 5.0;
    const Tensor near = sym(-5 + r * std::cos(theta1), -5 + r * std::cos(theta1 - 2 * M_PI / 3),
                            -5 + r * std::cos(theta1 + 2 * M_PI / 3));
    auto v47 = props({0, 3e4, 0.2, 1.303694, 0.757772, 3.285714, 0.3, 1.0, 200});
    auto v48 = props({0, 3e4, 0.2, 1.25, 0.7, 3.0, 30.0, 0.3, 1.0, 150});
    struct Row {
        FArray<double> *vp;
        int32_t criterion;
        double k;
    };
    for (const Row &row : {Row{&v47, 47, 0.55}, Row{&v48, 48, 12.0}})
        for (const Tensor &s : {sym(-2, -6, -6, 0, 0, 0), sym(-1, -1, -7), near, sym(-4, -4, -4)}) {
            Call c;
            c.crou = 1e-3;
            c.dlam = 0.01;
            c.dres(10) = row.k;
            run(c, s, *row.vp, row.criterion, 2);
            EXPECT_EQ(c.mode, 21) << row.criterion << " " << s(1, 1) << " " << s(2, 2) << " " << s(3, 3);
            for (int32_t i = 1; i <= 9; ++i) EXPECT_TRUE(std::isfinite(c.df(i)) && std::isfinite(c.dkap(i)));
            for (int32_t i = 1; i <= 42; ++i) EXPECT_TRUE(std::isfinite(c.ddg(i))) << i;
            for (int32_t i = 1; i <= 10; ++i) EXPECT_TRUE(std::isfinite(c.dres(i))) << i;
            EXPECT_TRUE(std::isfinite(c.crit) && std::isfinite(c.h));
            if (s(1, 1) == s(2, 2) && s(2, 2) == s(3, 3)) continue;
            const std::string what = std::to_string(row.criterion) + " near a meridian";
            const double d = 1e-5;
            for (int b = 0; b < 6; ++b) {
                Call p, m;
                for (Call *x : {&p, &m}) {
                    x->crou = 1e-3;
                    x->dlam = 0.01;
                    x->dres(10) = row.k;
                    run(*x, moved(s, b, x == &p ? d : -d), *row.vp, row.criterion, 2);
                }
                const double w = kRow[b] == kCol[b] ? 1.0 : 2.0;
                expect_close((p.crit - m.crit) / (2 * d) / w, c.df(kRow[b], kCol[b]), 1.0, what + " DF");
                expect_close((p.crou - m.crou) / (2 * d), c.dkap(b + 1), 1.0, what + " DKAP(1..6)");
                expect_close((p.dres(10) - m.dres(10)) / (2 * d), c.dres(b + 1), 1.0, what + " DRES(1..6)");
                for (int a = 0; a < 6; ++a)
                    expect_close((p.dg(kRow[a], kCol[a]) - m.dg(kRow[a], kCol[a])) / (2 * d), c.ddg(a + 1 + 6 * b), 1.0,
                                 what + " DDG " + std::to_string(a + 1 + 6 * b));
            }
        }
    // On the axis only the pressure term is left: DF = r w' I/3 (w' = 1 for 47).
    Call c;
    c.dres(10) = 0.55;
    run(c, sym(-4, -4, -4), v47, 47, 2);
    EXPECT_NEAR(c.df(1, 1), 1.303694 / 3, 1e-12);
    EXPECT_EQ(c.df(1, 2), 0.0);
    // A generic stress keeps MODE 2.
    c = Call{};
    c.dres(10) = 0.55;
    run(c, generic_stress(1), v47, 47, 2);
    EXPECT_EQ(c.mode, 2);
}

// Option HIL divides criterion 47's exponent and modulus by its
// coefficient GF/(RTD CL); criterion 48 has no such scaling.
TEST_F(ImpactLaw, HilScalesTheSofteningOfCriterion47) {
    auto vp = props({0, 3e4, 0.2, 1.303694, 0.757772, 3.285714, 0.3, 1.0, 2});
    const Tensor sig = sym(1, 0.2, -0.5, 0.3);
    const double coefficient = 100.0 / (3e6 * 0.1);
    EXPECT_NEAR(coefficient, 3.333e-4, 1e-7);
    Call off, on;
    off.crou = 2e-5 / coefficient;
    run(off, sig, vp, 47, 3);
    hil1.coefficient = coefficient;
    hil1.active = 1;
    on.crou = 2e-5;
    run(on, sig, vp, 47, 3);
    EXPECT_NEAR(on.crit, off.crit, 1e-13);
    EXPECT_NEAR(on.h, off.h / coefficient, 1e-9 * on.h);
    // k itself, as MODE 0 leaves it in DRES(10) outside the surface.
    Call k0;
    k0.crou = 2e-5;
    run(k0, sym(5, 0, 0), vp, 47, 0);
    EXPECT_NEAR(k0.dres(10), 0.3 + 0.7 * (1 - std::exp(-2 * 2e-5 / coefficient)), 1e-14);
    // The switch off leaves the coefficient unused.
    hil1.active = 0;
    run(k0, sym(5, 0, 0), vp, 47, 0);
    EXPECT_NEAR(k0.dres(10), 0.3 + 0.7 * (1 - std::exp(-2 * 2e-5)), 1e-14);
}

TEST_F(ImpactLaw, MultiplierOfCriterion47MovesItsHardening) {
    auto vp = props({0, 3e4, 0.2, 1.303694, 0.757772, 3.285714, 0.3, 1.0, 200});
    Call c;
    c.crou = 1e-3;
    run(c, sym(3, 0.5, 0, 0.5), vp, 47, 1);
    ASSERT_GT(c.crit, 0.0);
    // DLAM = W CRIT with W = 2G/(DF:C:DG + H), and CROU moves by r DLAM/2G.
    const double two_g = 3e4 / 1.2;
    const double w = two_g / (lawtest::isotropic_product(c.df, c.dg, 3e4, 0.2) + c.h);
    EXPECT_NEAR(c.dlam, w * c.crit, 1e-12 * c.dlam);
    EXPECT_GT(c.crou, 1e-3);
    EXPECT_GT(c.h, 0.0);
}

struct KernelStop {
    int32_t criterion;
    std::vector<double> vprop;
    const char *text;
};

TEST_F(ImpactLaw, KernelStops) {
    const KernelStop stops[] = {
        {5, {0, 1000, 0.25, 1}, "* * MAUVAIS TYPE DE MODELE MATERIEL POUR UN CALCUL ELASTOPLASTIQUE * *"},
        {0, {0, 1000, 0.25, 1}, "* * MAUVAIS TYPE DE MODELE MATERIEL POUR UN CALCUL ELASTOPLASTIQUE * *"},
        {39, {0, 1000, 0.25, 1}, "                         LE SCHEMA N EST PAS DEFINI POUR CE CRITERE"},
        {51, {0, 1000, 0.25, 1}, "                         LE SCHEMA N EST PAS DEFINI POUR CE CRITERE"},
        // Hardening that falls faster than the elastic modulus can carry.
        {47, {0, 1, 0.2, 1.303694, 0.757772, 3.285714, 1.0, 0.1, 1e6}, "ECROUISSAGE NEGATIF TROP FORT"},
    };
    for (const KernelStop &k : stops) {
        restart();
        auto vp = lawtest::props_of(k.vprop, 20);
        Call c;
        EXPECT_EQ(exit_status_of([&] { run(c, sym(5, 0, 0), vp, k.criterion, 1); }), 1) << k.criterion;
        EXPECT_NE(screen().find(k.text), std::string::npos) << screen();
        if (k.criterion == 47) {
            EXPECT_NE(screen().find("CHANGER LES DONNEES (IMOD=47)"), std::string::npos) << screen();
            EXPECT_NE(screen().find("!!! STOP IN CRIT47 !!!"), std::string::npos) << screen();
        } else {
            EXPECT_NE(errors().find("STOP  Sous-programme RMPCRIT "), std::string::npos) << errors();
        }
    }
}

// A criterion without a scheme is refused while its group is read.
TEST_F(ImpactLaw, CriterionWithoutSchemeIsRefusedAtReading) {
    for (int32_t ok : {0, 11, 12, 13, 14, 47, 48})
        EXPECT_EQ(exit_status_of([&] { check_impact_criterion(ok, 3); }), -1);
    EXPECT_EQ(exit_status_of([&] { check_impact_criterion(39, 3); }), 1);
    EXPECT_NE(screen().find("                         LE SCHEMA N EST PAS DEFINI POUR CE CRITERE"), std::string::npos)
        << screen();
    EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       3"), std::string::npos) << screen();
}

TEST_F(ImpactLaw, ImpnlPrintsTheViscosityAndDamageLaws) {
    auto vp = props({0, 0, 0, 4, 200, 0.5, 3, 1e3, 20});
    impnl(51, 4, 7, vp.view());
    impnl(62, 8, 9, vp.view());
    const std::string s = screen();
    for (const char *line : {"\n\n\n\n                         MODELE BETON AVEC ECROUISSAGE VISQUEUX\n\n\n\n"
                             "               Rigidite  (Kappa)...............................= 0.40000E+01\n"
                             "               Viscosite (Eta).................................= 0.20000E+03\n"
                             "               Augmentation en traction/unites log (alpha).....= 0.50000E+00\n"
                             "               Resistance en traction statique (Rt)............= 0.30000E+01\n\n",
                             "                    LOI D'ENDOMMAGEMENT EXPONENTIEL                         ( si "
                             "Trace(Ep) > 0 )       \n\n\n\n"
                             "               Valeur asymptotique du module (Eult)...........= 0.10000E+04\n"
                             "               Coefficient de l exponentielle (Kappa).........= 0.20000E+02\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
    EXPECT_EQ(exit_status_of([&] { impnl(57, 4, 5, vp.view()); }), 1);
    EXPECT_NE(screen().find("      Le modele visqueux ou d endommagement numero  57\n"
                            "                n est pas disponible actuellement dans VORAN-GRMT"),
              std::string::npos)
        << screen();
}

} // namespace
} // namespace voran
