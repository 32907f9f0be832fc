#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

Mat6 two_surface(const Tensor &a, const Tensor &b) {
    Mat6 m;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            m(i, j) = a(i, j);
            m(3 + i, 3 + j) = b(i, j);
        }
    return m;
}

TEST(Lambda, AssociatedDeviatoricReturn) {
    auto vp = props({0, 1000, 0.3});
    const Tensor df = sym(0.2, -0.5, 0.3, 0.1, 0.05, -0.2); // traceless
    double r = 0;
    lambda(df, df, vp.view(), r, 0.0);
    EXPECT_NEAR(r, 1.0 / contract(df, df), 1e-12);
    Tensor sig = sym(5, 6, 7, 1, 2, 3);
    const double f = 4.0;
    double lam = f * r;
    corpla(sig, df, vp.view(), lam, 0.0, 11);
    const Tensor start = sym(5, 6, 7, 1, 2, 3);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(sig(k), start(k) - f * df(k) / contract(df, df), 1e-12) << k;
    // A zero denominator gives 0.
    lambda(Tensor{}, df, vp.view(), r, 0.0);
    EXPECT_EQ(r, 0.0);
}

TEST(Corpla, DepthModelAndOrthotropicList) {
    const Tensor dg = sym(0.5, -0.2, 0.1, 0.3);
    auto vp = props({0, 1000, 0.3, 50, 0.01, 10});
    Tensor a = sym(1, 2, 3), b = a;
    double lam = 2.0, lam2 = 2.0;
    corpla(a, dg, vp.view(), lam, 0.0, 25);
    corpla(b, dg, vp.view(), lam2, 0.0, 10);
    EXPECT_EQ(a.v, b.v);
    // IMOD 2 is not in the orthotropic list: the isotropic step, LAM unchanged.
    Tensor c = sym(1, 2, 3);
    double lam3 = 2.0;
    corpla(c, dg, vp.view(), lam3, 0.0, 2);
    EXPECT_EQ(c.v, b.v);
    EXPECT_EQ(lam3, 2.0);
}

TEST(Lambd1, NearSingularAndClampedSystems) {
    auto vp = props({0, 1000, 0.25});
    const Tensor g = sym(1, -1, 0, 0.5);
    double dl1 = 0, dl2 = 0;
    // Two identical surfaces.
    lambd1(two_surface(g, g), two_surface(g, g), vp.view(), 3.0, 3.0, dl1, dl2, 0.0, 0.0);
    const double a1 = 800 * contract(g, g); // 2G (DF:DG), traceless gradients
    EXPECT_NEAR(dl1, 3.0 / (a1 + a1), 1e-12);
    EXPECT_EQ(dl1, dl2);
    // A second surface whose solution comes out negative.
    const Tensor g2 = sym(0, 1, -1);
    lambd1(two_surface(g, g2), two_surface(g, g2), vp.view(), 5.0, -5.0, dl1, dl2, 0.0, 0.0);
    EXPECT_NEAR(dl1, 5.0 / a1, 1e-12);
    EXPECT_EQ(dl2, 0.0);
}

// Two surfaces with one gradient (a dependent system) at different levels:
// one multiplier for both, the one that brings the farther surface back.
// With A = 2G (g:g) for each product, the step lowers each surface by
// 2 A dl: dl = max(F1, F2) / (2 A), the farther surface on its face, the
// other inside.  Either surface may be the farther.
TEST(Lambd1, DependentSurfacesReturnTheFartherOne) {
    auto vp = props({0, 1000, 0.25});
    const Tensor g = sym(1, -1, 0, 0.5);
    const double a = 800 * contract(g, g);
    for (const auto &[f1, f2] : {std::pair{1.0, 4.0}, std::pair{4.0, 1.0}}) {
        double dl1 = 0, dl2 = 0;
        lambd1(two_surface(g, g), two_surface(g, g), vp.view(), f1, f2, dl1, dl2, 0.0, 0.0);
        EXPECT_NEAR(dl1, 4.0 / (2.0 * a), 1e-15) << f1 << " " << f2;
        EXPECT_EQ(dl1, dl2);
        EXPECT_NEAR(std::max(f1, f2) - a * (dl1 + dl2), 0.0, 1e-12);
        EXPECT_LT(std::min(f1, f2) - a * (dl1 + dl2), 0.0);
    }
}

TEST(Lambn2, OneActiveSurface) {
    noli.nsub = 10;
    Mat9 d;
    mtelas(1000, 0.3, d, 0);
    const Tensor g1 = sym(1, 0, 0), g2 = sym(0, 1, -1, 0.5);
    double dl1 = -1, dl2 = -1;
    lambn2(two_surface(g1, g2), two_surface(g1, g2), 0.0, 2.0, dl1, dl2, 0.0, 3.0, d, sym(1e-3, 0, 0));
    Tensor dg2;
    matdef(dg2, d, g2);
    EXPECT_EQ(dl1, 0.0);
    EXPECT_NEAR(dl2, 2.0 / (contract(g2, dg2) + 3.0), 1e-14);
}

TEST(Lambn1, StrainDrivenMultiplier) {
    noli.nsub = 4;
    Mat9 d;
    mtelas(100, 0.25, d, 0);
    const Tensor g = sym(0, 0, 0, 1), deps = sym(0, 0, 0, 2e-3);
    double dlam = 0;
    lambn1(deps, g, g, 0.0, dlam, d);
    // D:g = 2G g on a shear; (g:2G deps)/(g:2G g)/4 with both shear entries.
    EXPECT_NEAR(dlam, 2e-3 / 4, 1e-15);
}

TEST(Convpm, ParameterLists) {
    FArray<double> vp(20);
    for (int32_t i = 1; i <= 20; ++i) vp(i) = i;
    FArray<double> par(12);
    int32_t icrit = -1;
    convpm(vp.view(), par.view(), 12, 96, icrit);
    EXPECT_EQ(icrit, 16);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(par(i), 3.0 + i);
    EXPECT_EQ(par(7), 0.0);
    convpm(vp.view(), par.view(), 12, 98, icrit);
    EXPECT_EQ(icrit, 10);
    const double expect98[] = {1, 2, 3, 10, 11, 12, 0};
    for (int32_t i = 1; i <= 7; ++i) EXPECT_EQ(par(i), expect98[i - 1]) << i;
    convpm(vp.view(), par.view(), 12, 97, icrit);
    EXPECT_EQ(icrit, 0);
    // Models 90 to 92 keep density, E and nu before their plastic part.
    const int32_t counts[] = {3, 5, 6}, criteria[] = {10, 21, 17};
    for (int32_t imod = 90; imod <= 92; ++imod) {
        convpm(vp.view(), par.view(), 12, imod, icrit);
        EXPECT_EQ(icrit, criteria[imod - 90]) << imod;
        for (int32_t i = 1; i <= 12; ++i) {
            const double want = i <= 3 ? i : i <= 3 + counts[imod - 90] ? 10.0 + (i - 3) : 0.0;
            EXPECT_EQ(par(i), want) << imod << " " << i;
        }
    }
}

TEST(Inecl2, ShortPathOnlySetsTheRadius) {
    auto vp = props({0, 1, 0.3, 0, 0, 0, 0, 1, 1, 0.5, 1, 1, 1, 1, 1});
    FArray<double> c(9);
    c(5) = 42.0;
    Tensor x;
    double pa = 7;
    const Tensor sig = sym(100, 100, 50);
    inecl2(sig, c.view(), pa, x, vp.view());
    const double p0 = (100 + 1.00001 * 50 + 50) / 3.0;
    const double n = std::sqrt((100 - p0) * (100 - p0) + (50.0005 - p0) * (50.0005 - p0) + (50 - p0) * (50 - p0));
    EXPECT_NEAR(c(1), std::cbrt(0.5) * n / p0, 1e-12);
    EXPECT_EQ(pa, 7.0);
    EXPECT_EQ(c(5), 42.0);
}


TEST(Plasn1, VonMisesCorrectionFollowsTheStrainIncrement) {
    noli.nsub = 1;
    const double e = 1000, nu = 0.25, k = 10;
    auto vp = props({0, e, nu, k});
    FArray<int32_t> kp{11, 1};
    Mat9 d;
    mtelas(e, nu, d, 0);
    const Tensor sig = sym(0, 0, 0, 12), deps = sym(0, 0, 0, 1e-3);
    Tensor dsigp, df, dg;
    double dlam = 0, pa = 0, pb = 0;
    plasn1(dsigp, sig, Tensor{}, deps, df, dg, d, vp.view(), dlam, pa, pb, kp.view(), 3);
    // Pure shear: DF = DG with 1/2 on the shear pair, D:DG = 2G DG.
    // DLAM = DF:(D deps) / (DF:(D DG) + H) = 2G 1e-3 / (G + H), where H is
    // what the criterion leaves in its multiplier slot in mode 8 (model 11:
    // 2 (sqrt J2 - K) = 4).
    const double g = e / (2 * (1 + nu));
    EXPECT_NEAR(dlam, 2 * g * 1e-3 / (g + 4), 1e-15);
    EXPECT_NEAR(dsigp(1, 2), dlam * 2 * g * 0.5, 1e-12);
    // An elastic state: no correction.
    plasn1(dsigp, sym(0, 0, 0, 5), Tensor{}, deps, df, dg, d, vp.view(), dlam, pa, pb, kp.view(), 3);
    EXPECT_EQ(dlam, 0.0);
    EXPECT_EQ(dsigp.v, Tensor{}.v);
}


class Lambd1Stop : public voran::testing::Sandbox {};

TEST_F(Lambd1Stop, BothMultipliersNegativeStop) {
    lifit2("EN");
    esexe.listing_unit = 6;
    auto vp = props({0, 1000, 0.25});
    const Tensor g = sym(1, -1, 0, 0.5), g2 = sym(0, 1, -1);
    double dl1 = 0, dl2 = 0;
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  lambd1(two_surface(g, g2), two_surface(g, g2), vp.view(), 5.0, -50.0, dl1, dl2, 0.0, 0.0);
              }),
              1);
    EXPECT_NE(screen().find(" A(1) =  0.20000E+04\n"), std::string::npos);
    EXPECT_NE(screen().find(" A(2) = -0.80000E+03\n"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in LAMBD1, IERRVQ = 9999"), std::string::npos);
}

} // namespace
} // namespace voran
