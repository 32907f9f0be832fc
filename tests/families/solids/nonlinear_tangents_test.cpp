// The point tangents of the solid families for the swelling model 98 (2D),
// the impact concrete model 106 (2D and 3D) and the cross-anisotropic
// models (2D and 3D), as caldp1 and caldp2 hand
// them to the stiffness: the plain matrix of each point from the point's
// stored or current state.
#include "families/solids/solids.hpp"

#include "fe/elasticity.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

using lawtest::sym;

// The arrays of one element of npg points for caldp1 and caldp2, the state
// laid out as the non-linear modules store it (c = 6 npg, p = npg: 16 npg values).
struct TangentWork {
    int32_t npg;
    FArray<int32_t> kn = FArray<int32_t>(8), kprop = FArray<int32_t>(10);
    FArray<double> vpree = FArray<double>(1), vprop = FArray<double>(30), vcore = FArray<double>(24);
    FArray<double> vn = FArray<double>(64), vdn = FArray<double>(192), vnoli, vcone, d = FArray<double>(256);
    FArray<double> blocks = FArray<double>(800);
    int32_t stride = -1;

    explicit TangentWork(int32_t points) : npg(points), vnoli(16 * int64_t{points}), vcone(6 * int64_t{points}) {
        cont.nsig = 6 * npg;
        pint.npg_max = npg;
        vpree(1) = 1.0;
    }

    // Point i's stress (stored and current) as the element's vector.
    void stress(int32_t i, int32_t ndim, const Tensor &sig) {
        Tensor t = sig;
        const int32_t ns = ndim == 2 ? 4 : 6;
        rvcone(ns * (i - 1), vnoli.view(), t, ndim, 2);
        rvcone(ns * (i - 1), vcone.view(), t, ndim, 2);
    }

    void tangent(int32_t ndim, int32_t icod = 21, int32_t mode = 1) {
        if (ndim == 2)
            caldp1(kn.view(), vpree.view(), vprop.view(), vcore.view(), vn.view(), vdn.view(), kprop.view(),
                   vnoli.view(), vcone.view(), mode, d.view(), blocks.view(), stride, 4, 8, npg, "MBQ4    ", icod);
        else
            caldp2(kn.view(), vprop.view(), vcore.view(), vn.view(), vdn.view(), kprop.view(), vnoli.view(),
                   vcone.view(), mode, d.view(), blocks.view(), stride, 8, 24, npg, "MTH8    ", icod);
    }
};

// The cross-anisotropic elasticity of models 2, 35 and 125 in 3D (E1 = 3e4
// in the plane of axes 1 and 2, E2 = 1e4 along axis 3, nu1 = 0.2 in the
// plane, nu2 = 0.25, G2 = 5e3, no rotation), and the Melanie parameters of
// model 35 after it (alpha 0.1, e0 0.8, sigma_v0 100, sigma_p0 150, K0oc
// 0.6, K0nc 0.5, JTA 0.2, TOLC 0).
constexpr double kE1 = 3e4, kE2 = 1e4, kNu1 = 0.2, kNu2 = 0.25, kG2 = 5e3;

struct CriterionState {
    Tensor df, dg;
    double f = 0.0, pa = 0.0, pb = 0.0, dlam = 0.0;
};

void cross_anisotropic(TangentWork &w, int32_t imod) {
    w.kprop(1) = imod;
    w.vprop.fill(0.0);
    w.vprop(2) = kE1;
    w.vprop(3) = kE2;
    w.vprop(4) = kNu1;
    w.vprop(5) = kNu2;
    w.vprop(6) = kG2;
    const double melanie[] = {0.1, 0.8, 100.0, 150.0, 0.6, 0.5, 0.2, 0.0};
    if (imod == 35)
        for (int32_t k = 0; k < 8; ++k) w.vprop(9 + k) = melanie[k];
}

// The law's compliance: S11 = S22 = 1/E1, S12 = -nu1/E1, S13 = S23 =
// -nu2/E2, S33 = 1/E2, S44 = 2 (1 + nu1)/E1 (xy), S55 = S66 = 1/G2.
void compliance(double s[6][6]) {
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) s[i][j] = 0.0;
    s[0][0] = s[1][1] = 1.0 / kE1;
    s[0][1] = s[1][0] = -kNu1 / kE1;
    s[0][2] = s[2][0] = s[1][2] = s[2][1] = -kNu2 / kE2;
    s[2][2] = 1.0 / kE2;
    s[3][3] = 2.0 * (1.0 + kNu1) / kE1;
    s[4][4] = s[5][5] = 1.0 / kG2;
}

// The 6 x 6 matrix by columns at d(first + 1) times the compliance is the
// identity.
void expect_inverse_of_compliance(FView<double> d, int64_t first, const std::string &what) {
    double s[6][6];
    compliance(s);
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            double ds = 0.0;
            for (int32_t k = 1; k <= 6; ++k) ds += d(first + i + 6 * (k - 1)) * s[k - 1][j - 1];
            EXPECT_NEAR(ds, i == j ? 1.0 : 0.0, 1e-12) << what << " (" << i << ", " << j << ")";
        }
}

// The tangent of the non-linear modules for models 2, 35 (at points inside
// Melanie's surface) and 125 is the inverse of the law's compliance, in the
// plain matrix (mode 0) and in the expanded one (mode 1), one matrix for
// all points.
TEST(SolidTangents, CrossAnisotropicModelsTakeTheirOwnMatrixIn3D) {
    plas.imet = 2;
    for (const int32_t imod : {2, 35, 125})
        for (const int32_t mode : {0, 1}) {
            const std::string what = "model " + std::to_string(imod) + " mode " + std::to_string(mode);
            TangentWork w(8);
            cross_anisotropic(w, imod);
            if (imod == 35) {
                // The start state of the surface; a small pressure lies inside.
                CriterionState c;
                const Tensor sig = sym(-20, -20, -20);
                criter(Tensor{}, Tensor{}, c.df, c.dg, w.vprop.view(), c.f, c.pa, c.dlam, c.pb, w.kprop.view(), 3, 4);
                Tensor df, dg;
                double f = 0.0, pa = c.pa, pb = c.pb, dlam = 0.0;
                criter(sig, Tensor{}, df, dg, w.vprop.view(), f, pa, dlam, pb, w.kprop.view(), 3, 0);
                ASSERT_LT(f, 0.0);
                for (int32_t i = 1; i <= 8; ++i) {
                    w.stress(i, 3, sig);
                    w.vnoli(2 * 48 + 8 + i) = c.pa;
                    w.vnoli(2 * 48 + 16 + i) = c.pb;
                }
            }
            w.tangent(3, 21, mode);
            EXPECT_EQ(w.stride, 0) << what;
            if (mode == 1) {
                // The expanded matrix is the plain one laid out by blocks_3d.
                FArray<double> expanded(81);
                blocks_3d(w.d.view(), expanded.view());
                for (int32_t k = 1; k <= 81; ++k) EXPECT_EQ(w.blocks(k), expanded(k)) << what << " " << k;
            }
            expect_inverse_of_compliance(w.d.view(), 0, what);
        }
}

// Model 35 at a point outside its surface under the tangent method: the
// elastoplastic tangent D - (D g)(D f)^T / L of the cross-anisotropic D (the
// inverse of the compliance), with f and g the criterion's gradients as
// vectors (xx, yy, zz, xy, yz, xz; the shear entries hold the whole
// derivatives) and L = F / DLAM, the denominator of the law's own
// multiplier.  The points inside keep D.
TEST(SolidTangents, MelanieIn3DTakesItsTangentOnItsOwnElasticity) {
    plas.imet = 2;
    TangentWork w(2);
    cross_anisotropic(w, 35);
    CriterionState start;
    criter(Tensor{}, Tensor{}, start.df, start.dg, w.vprop.view(), start.f, start.pa, start.dlam, start.pb,
           w.kprop.view(), 3, 4);
    const Tensor outside = sym(-300, -100, -120, 20, 10, -5), inside = sym(-20, -20, -20);
    w.stress(1, 3, outside);
    w.stress(2, 3, inside);
    for (int32_t i = 1; i <= 2; ++i) {
        w.vnoli(2 * 12 + 2 + i) = start.pa;
        w.vnoli(2 * 12 + 4 + i) = start.pb;
    }
    w.tangent(3, 21, 1);
    EXPECT_EQ(w.stride, 81);
    // D: the inverse of the compliance.
    double s[6][6], dm[6][6];
    compliance(s);
    FArray<double> plain(36);
    for (int32_t k = 1; k <= 36; ++k) plain(k) = w.d(36 + k);
    expect_inverse_of_compliance(plain.view(), 0, "inside");
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) dm[i][j] = plain(1 + i + 6 * j);
    Tensor df, dg;
    double f = 0.0, pa = start.pa, pb = start.pb, dlam = 0.0;
    criter(outside, Tensor{}, df, dg, w.vprop.view(), f, pa, dlam, pb, w.kprop.view(), 3, 1);
    ASSERT_GT(f, 0.0);
    ASSERT_GT(dlam, 0.0);
    const double fv[6] = {df(1, 1), df(2, 2), df(3, 3), df(1, 2), df(2, 3), df(1, 3)};
    const double gv[6] = {dg(1, 1), dg(2, 2), dg(3, 3), dg(1, 2), dg(2, 3), dg(1, 3)};
    double dgv[6] = {}, dfv[6] = {};
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) {
            dgv[i] += dm[i][j] * gv[j];
            dfv[i] += dm[i][j] * fv[j];
        }
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) {
            const double want = dm[i][j] - dgv[i] * dfv[j] * dlam / f;
            EXPECT_NEAR(w.d(1 + i + 6 * j), want, 1e-9 * kE1) << "(" << i + 1 << ", " << j + 1 << ")";
        }
    FArray<double> expanded(81);
    blocks_3d(w.d.view(), expanded.view());
    for (int32_t k = 1; k <= 81; ++k) EXPECT_EQ(w.blocks(k), expanded(k)) << k;
}

// The plane cross-anisotropic laws 34 (Melanie), 37 (Mohr-Coulomb) and 40
// (anisotropic Tresca) in plane strain take their own elasticity (E1 in the
// plane of x and z, E2 along y, angle 0): at an elastic point the inverse
// of the plane-strain compliance over (xx, yy) and G2 in shear; at a plastic
// point under the tangent method D - (D g)(D f)^T / L over (xx, yy, xy, zz)
// of the 3D elasticity, with the criterion's gradients as vectors (34: the
// shear entry holds the whole derivative; 37, 40: the sum of the two
// tensor entries) and L = F / DLAM for 34, f.D.g for 37 and 40 (no
// hardening).
TEST(SolidTangents, PlaneCrossAnisotropicModelsTakeTheirOwnMatrix) {
    plas.imet = 2;
    codl.ndim = 2;
    // The normal compliance over xx, yy, zz, inverted: the 3D normal block.
    double s[3][3] = {{1.0 / kE1, -kNu2 / kE2, -kNu1 / kE1},
                      {-kNu2 / kE2, 1.0 / kE2, -kNu2 / kE2},
                      {-kNu1 / kE1, -kNu2 / kE2, 1.0 / kE1}};
    double c[3][3];
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                       s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                       s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            const int32_t a = (j + 1) % 3, b = (j + 2) % 3, p = (i + 1) % 3, q = (i + 2) % 3;
            c[i][j] = (s[a][p] * s[b][q] - s[a][q] * s[b][p]) / det;
        }
    // D4 over (xx, yy, xy, zz).
    double d4[4][4] = {};
    const int32_t normal[3] = {0, 1, 3}; // xx, yy, zz in D4
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) d4[normal[i]][normal[j]] = c[i][j];
    d4[2][2] = kG2;
    // The elastic plane-strain matrix: the in-plane part of D4 (the same as
    // the inverse of the reduced compliance s_ij - s_iz s_jz / s_zz).
    const double sr11 = s[0][0] - s[0][2] * s[0][2] / s[2][2], sr12 = s[0][1] - s[0][2] * s[1][2] / s[2][2],
                 sr22 = s[1][1] - s[1][2] * s[1][2] / s[2][2], dr = sr11 * sr22 - sr12 * sr12;
    const double elastic[3][3] = {{sr22 / dr, -sr12 / dr, 0.0}, {-sr12 / dr, sr11 / dr, 0.0}, {0.0, 0.0, kG2}};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            ASSERT_NEAR(d4[i][j], elastic[i][j], 1e-9 * kE1) << "the two routes to the elastic matrix";

    for (const int32_t imod : {34, 37, 40}) {
        SCOPED_TRACE(imod);
        TangentWork w(2);
        cross_anisotropic(w, 2);
        w.kprop(1) = imod;
        w.kprop(2) = 1;
        Tensor outside = sym(-300, -100, -120, 20), inside = sym(-20, -20, -20);
        double pa = 0.0, pb = 0.0;
        if (imod == 34) {
            const double melanie[] = {0.1, 0.8, 100.0, 150.0, 0.6, 0.5, 0.2, 0.0};
            for (int32_t k = 0; k < 8; ++k) w.vprop(8 + k) = melanie[k];
            CriterionState start;
            criter(Tensor{}, Tensor{}, start.df, start.dg, w.vprop.view(), start.f, start.pa, start.dlam, start.pb,
                   w.kprop.view(), 2, 4);
            pa = start.pa;
            pb = start.pb;
        } else if (imod == 37) {
            w.vprop(8) = 10.0, w.vprop(9) = 30.0, w.vprop(10) = 10.0; // c, phi, psi
            outside = sym(-100, -10, -40, 30);
            inside = sym(-50, -50, -50, 1);
        } else {
            w.vprop(9) = 20.0, w.vprop(11) = 10.0; // Cc, Ce
            outside = sym(-100, -10, -40, 30);
            inside = sym(-1, 0, 0);
        }
        w.stress(1, 2, outside);
        w.stress(2, 2, inside);
        for (int32_t i = 1; i <= 2; ++i) {
            w.vnoli(2 * 12 + 2 + i) = pa;
            w.vnoli(2 * 12 + 4 + i) = pb;
        }
        // The elastic matrix alone (mode 0).
        w.tangent(2, 21, 0);
        EXPECT_EQ(w.stride, 0);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                EXPECT_NEAR(w.d(1 + i + 3 * j), elastic[i][j], 1e-9 * kE1) << "mode 0 (" << i + 1 << ", " << j + 1 << ")";
        w.tangent(2, 21, 1);
        ASSERT_EQ(w.stride, 16);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j)
                EXPECT_NEAR(w.d(10 + i + 3 * j), elastic[i][j], 1e-9 * kE1) << "inside (" << i + 1 << ", " << j + 1 << ")";
        Tensor df, dg;
        double f = 0.0, a = pa, b = pb, dlam = 0.0;
        criter(outside, Tensor{}, df, dg, w.vprop.view(), f, a, dlam, b, w.kprop.view(), 2, 1);
        ASSERT_GT(f, 0.0);
        ASSERT_GT(dlam, 0.0);
        const bool whole = imod == 34;
        const double fv[4] = {df(1, 1), df(2, 2), whole ? df(1, 2) : df(1, 2) + df(2, 1), df(3, 3)};
        const double gv[4] = {dg(1, 1), dg(2, 2), whole ? dg(1, 2) : dg(1, 2) + dg(2, 1), dg(3, 3)};
        double dgv[4] = {}, dfv[4] = {}, fdg = 0.0;
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j) {
                dgv[i] += d4[i][j] * gv[j];
                dfv[i] += d4[i][j] * fv[j];
            }
        for (int32_t i = 0; i < 4; ++i) fdg += fv[i] * dgv[i];
        const double big_l = imod == 34 ? f / dlam : fdg;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                const double want = d4[i][j] - dgv[i] * dfv[j] / big_l;
                EXPECT_NEAR(w.d(1 + i + 3 * j), want, 1e-9 * kE1) << "outside (" << i + 1 << ", " << j + 1 << ")";
            }
        for (int32_t p = 0; p < 2; ++p) {
            FArray<double> expanded(16);
            blocks_2d(w.d.view().at(1 + 9 * p), 3, false, expanded.view());
            for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(w.blocks(16 * p + k), expanded(k)) << p + 1 << " " << k;
        }
    }
}

// Model 98 with Mohr-Coulomb far away (c 1e6 at VPROP(10)): swelling
// pressure 50, index 0.01, anisotropy 0.5, direction (0.6, 0.8, 0).  Each
// point's matrix is mtgonf's tangent at its stress, D(i, j) = T(g(j), g(i))
// over the tensor positions of xx, yy, xy (zz), the shear the mean of T's
// two shear terms; in plane stress less lambda^2/(lambda + 2 mu) on the
// in-plane normals.
TEST(SolidTangents, SwellingModelTakesItsTangentAtEachPoint) {
    const Tensor stresses[2] = {sym(-20, -10, -30, 5), sym(-120, -90, -100, -10)}; // active, inactive
    for (int32_t inat : {1, 2, 3}) {
        TangentWork w(2);
        const double values[] = {0, 1000, 0.25, 50, 0.01, 0.5, 0.6, 0.8, 0, 1e6, 30, 0};
        for (int32_t k = 1; k <= 12; ++k) w.vprop(k) = values[k - 1];
        w.kprop(1) = 98;
        w.kprop(2) = inat;
        for (int32_t i = 1; i <= 2; ++i) w.stress(i, 2, stresses[i - 1]);
        w.vcone.fill(0.0); // the stored stresses count, not the current ones
        w.tangent(2);
        const int32_t ld = inat == 2 ? 4 : 3;
        EXPECT_EQ(w.stride, inat == 2 ? 25 : 16);
        const double lame = 400, l2 = 1200;
        for (int32_t i = 1; i <= 2; ++i) {
            Mat9 t;
            Tensor dsig;
            double den = 0, act = 0;
            mtgonf(stresses[i - 1], dsig, Tensor{}, w.vprop.view(), t, den, act);
            EXPECT_EQ(act, i == 1 ? 1.0 : 0.0);
            const int32_t g[4] = {1, 5, 2, 9};
            for (int32_t r = 1; r <= ld; ++r)
                for (int32_t c = 1; c <= ld; ++c) {
                    double expected = r == 3 && c == 3 ? (t(2, 2) + t(2, 4)) / 2 : t(g[c - 1], g[r - 1]);
                    if (inat == 3 && r <= 2 && c <= 2) expected -= lame * lame / l2;
                    EXPECT_NEAR(w.d((i - 1) * ld * ld + r + ld * (c - 1)), expected, 1e-9)
                        << "INAT " << inat << " point " << i << " (" << r << ", " << c << ")";
                }
        }
    }
}

// Model 106 without a criterion: the isotropic matrix at every point, in
// 2D (axisymmetric 4 x 4) and, under IMET = 4, in 3D; the state is read,
// never written.
TEST(SolidTangents, ImpactModelElasticExits) {
    // E 1000, nu 0.25, criterion KPROP(3).
    const auto impact = [](int32_t inat, int32_t criterion) {
        TangentWork w(2);
        w.vprop(2) = 1000;
        w.vprop(3) = 0.25;
        w.kprop(1) = 106;
        w.kprop(2) = inat;
        w.kprop(3) = criterion;
        return w;
    };
    plas.imet = 1;
    TangentWork w2 = impact(2, 0);
    w2.stress(1, 2, sym(-1, -2, -3, 4));
    const FArray<double> state = w2.vnoli;
    w2.tangent(2);
    const double axisymmetric[16] = {1200, 400, 0, 400, 400, 1200, 0, 400, 0, 0, 400, 0, 400, 400, 0, 1200};
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t k = 1; k <= 16; ++k) EXPECT_NEAR(w2.d(16 * (i - 1) + k), axisymmetric[k - 1], 1e-10) << i << " " << k;
    for (int64_t k = 1; k <= state.size(); ++k) EXPECT_EQ(w2.vnoli(k), state(k));

    plas.imet = 4;
    TangentWork w3 = impact(0, 11);
    w3.tangent(3);
    EXPECT_EQ(w3.stride, 81);
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t r = 1; r <= 6; ++r)
            for (int32_t c = 1; c <= 6; ++c) {
                const double v = r <= 3 && c <= 3 ? (r == c ? 1200 : 400) : (r == c ? 400 : 0);
                EXPECT_NEAR(w3.d(36 * (i - 1) + r + 6 * (c - 1)), v, 1e-10) << i << " (" << r << ", " << c << ")";
            }
}

// The hydrating-concrete laws: each point's ageing elastic matrix at the
// hydration value that the state gives it (word i), the plain matrix of
// E0 fyoung(E0, h, h0) (plane stress through the plane-stress law), h0 at
// the model's place: VPROP(KPROP(5) + 3) for 105, VPROP(JMEX + 3) for 5 and
// 55, the threshold ALP0 of 108 (VPROP(9) without the strength pair), none
// for 3.
TEST(SolidTangents, HydratingLawsTakeTheAgeingMatrixOfEachPoint) {
    struct Case {
        int32_t ndim, imod, inat, mode;
        double h0_at; // position of h0, 0 for no ageing
    };
    const Case cases[] = {{2, 105, 1, 1, 6}, {2, 105, 2, 1, 6}, {2, 105, 3, 0, 6}, {2, 5, 1, 1, 6},
                          {2, 108, 1, 0, 9}, {2, 3, 1, 1, 0},  {3, 105, 0, 1, 6},  {3, 55, 0, 0, 8}};
    for (const Case &k : cases) {
        codl.ndim = k.ndim;
        dhyd = Dhyd{};
        TangentWork w(2);
        w.kprop(1) = k.imod;
        w.kprop(2) = k.inat;
        w.kprop(5) = k.imod == 108 ? 2 : 3;
        w.vprop(2) = 30000.0;
        w.vprop(3) = 0.2;
        w.vprop(6) = w.vprop(8) = w.vprop(9) = 0.1;
        const double h[2] = {0.5, 0.9};
        w.vnoli(1) = h[0];
        w.vnoli(2) = h[1];
        w.tangent(k.ndim, 21, k.mode);
        const int32_t m = k.ndim == 3 ? 6 : k.inat == 2 ? 4 : 3;
        const int32_t expanded = k.ndim == 3 ? 81 : k.inat == 2 ? 25 : 16;
        EXPECT_EQ(w.stride, k.mode == 1 ? expanded : m * m) << k.imod;
        const double e = 30000.0, nu = 0.2, lam = e * nu / ((1 + nu) * (1 - 2 * nu)), g = e / (2 * (1 + nu));
        for (int32_t i = 1; i <= 2; ++i) {
            const double c = k.h0_at == 0 ? 1.0 : fyoung(e, h[i - 1], 0.1);
            const auto at = [&](int32_t r, int32_t col) { return w.d(m * m * (i - 1) + r + m * (col - 1)); };
            if (k.inat == 3) {
                const double p = e / (1 - nu * nu);
                EXPECT_NEAR(at(1, 1), c * p, 1e-9) << k.imod;
                EXPECT_NEAR(at(1, 2), c * p * nu, 1e-9) << k.imod;
                EXPECT_NEAR(at(3, 3), c * p * (1 - nu) / 2, 1e-9) << k.imod;
            } else {
                EXPECT_NEAR(at(1, 1), c * (lam + 2 * g), 1e-9) << k.imod << " " << k.inat;
                EXPECT_NEAR(at(1, 2), c * lam, 1e-9) << k.imod;
                const int32_t shear = k.ndim == 3 ? 4 : 3;
                EXPECT_NEAR(at(shear, shear), c * g, 1e-9) << k.imod;
                EXPECT_EQ(at(1, shear), 0.0) << k.imod;
            }
        }
    }
}

// Model 108 but its ageing variant (elastic 1, hydric 3): the elastic
// matrix of E and nu, one for all points, in both modes, with a state of
// one value per point (the hydration slice of the thermal coupling) and
// no criterion.
// Under DUVU and TCNL the setting and cyclic-damage models 3, 5 and 55 are
// integrated as linear elasticity of the group's E = 3e4 and nu = 0.2: their
// points hold stresses (here -50 in every word), and their tangent is that
// elasticity, lambda + 2 mu = 33333.3, lambda = 8333.3, mu = 12500, one
// matrix for the element, in 2D and 3D.
TEST(SolidTangents, SettingModelsUnderTheClassicalPassAreElastic) {
    const double e = 3e4, nu = 0.2, lam = e * nu / ((1 + nu) * (1 - 2 * nu)), g = e / (2 * (1 + nu));
    for (const char *module : {"DUVU", "TCNL"})
        for (const int32_t imod : {3, 5, 55})
            for (const int32_t ndim : {2, 3}) {
                if (ndim == 3 && imod == 3) continue; // model 3 is plane only
                SCOPED_TRACE(std::string(module) + " " + std::to_string(imod) + " " + std::to_string(ndim));
                modex.keyword = module;
                codl.ndim = ndim;
                TangentWork w(2);
                w.kprop(1) = imod;
                w.kprop(2) = ndim == 2 ? 1 : 0;
                w.kprop(5) = 3;
                w.vprop(2) = e;
                w.vprop(3) = nu;
                for (int64_t k = 1; k <= w.vnoli.size(); ++k) w.vnoli(k) = -50.0;
                w.tangent(ndim, 21, 0);
                EXPECT_EQ(w.stride, 0);
                const int32_t m = ndim == 3 ? 6 : 3, shear = ndim == 3 ? 4 : 3;
                const auto at = [&](int32_t r, int32_t c) { return w.d(r + m * (c - 1)); };
                EXPECT_NEAR(at(1, 1), lam + 2 * g, 1e-9);
                EXPECT_NEAR(at(2, 2), lam + 2 * g, 1e-9);
                EXPECT_NEAR(at(1, 2), lam, 1e-9);
                EXPECT_NEAR(at(shear, shear), g, 1e-9);
            }
    modex.keyword = "    ";
}

TEST(SolidTangents, ProbabilisticConcreteOfTheOtherVariantsIsElasticWithoutAPointState) {
    const double e = 30000.0, nu = 0.2, lam = e * nu / ((1 + nu) * (1 - 2 * nu)), g = e / (2 * (1 + nu));
    for (int32_t variant : {1, 3})
        for (int32_t inat : {1, 3})
            for (int32_t mode : {0, 1}) {
                SCOPED_TRACE(std::to_string(variant) + " " + std::to_string(inat) + " " + std::to_string(mode));
                codl.ndim = 2;
                TangentWork w(2);
                w.vnoli = FArray<double>(2);
                w.vnoli.fill(0.7);
                w.kprop(1) = 108;
                w.kprop(2) = inat;
                w.kprop(4) = 2;
                w.kprop(5) = variant;
                w.vprop(2) = e;
                w.vprop(3) = nu;
                w.vpree(1) = 2.0;
                w.tangent(2, 21, mode);
                EXPECT_EQ(w.stride, 0);
                const double d11 = inat == 3 ? e / (1 - nu * nu) : lam + 2 * g;
                const double d12 = inat == 3 ? nu * e / (1 - nu * nu) : lam;
                const double t = mode == 1 && inat == 3 ? 2.0 : 1.0;
                if (mode == 0) {
                    EXPECT_NEAR(w.d(1), d11, 1e-9);
                    EXPECT_NEAR(w.d(4), d12, 1e-9);
                    EXPECT_NEAR(w.d(9), g, 1e-9);
                } else {
                    // Expanded: entries 1, 4 and 10 are D11, D33 and D12.
                    EXPECT_NEAR(w.blocks(1), t * d11, 1e-9);
                    EXPECT_NEAR(w.blocks(4), t * g, 1e-9);
                    EXPECT_NEAR(w.blocks(10), t * d12, 1e-9);
                }
            }
}

// Model 119: each point's matrix phase aged at its hydration value (word i
// of the state; under option code 213 the hydration slot of the early-age
// state, whose first scalar is the point's cracked flag) plus the fibre
// phase whole, in plane strain, plane stress and 3D.
TEST(SolidTangents, FibreConcreteTakesItsAgeingMatrixAtEachPoint) {
    struct Case {
        int32_t ndim, inat, icod;
    };
    for (const Case k : {Case{2, 1, 21}, Case{2, 3, 21}, Case{3, 0, 21}, Case{2, 1, 213}, Case{3, 0, 213}}) {
        codl.ndim = k.ndim;
        dhyd = Dhyd{};
        dhyd.iyou = 1;
        TangentWork w(2);
        w.kprop(1) = 119;
        w.kprop(2) = k.inat;
        w.kprop(5) = 13;
        w.vprop(2) = 45000.0;
        w.vprop(3) = 0.2;
        w.vprop(4) = 5000.0;
        w.vprop(5) = 40000.0;
        w.vprop(16) = 0.2;
        const double h[2] = {0.5, 1.0};
        if (k.icod == 213) {
            const int32_t c = (k.ndim == 2 ? 4 : 6) * 2;
            w.vnoli.allocate(4 * c + 4 * 2);
            w.vnoli.fill(0.0);
            for (int32_t i = 1; i <= 2; ++i) {
                w.vnoli(4 * c + i) = 1.0;
                w.vnoli(4 * c + 3 * 2 + i) = h[i - 1];
            }
        } else {
            w.vnoli(1) = h[0];
            w.vnoli(2) = h[1];
        }
        w.tangent(k.ndim, k.icod, 0);
        const int32_t m = k.ndim == 3 ? 6 : 3;
        EXPECT_EQ(w.stride, m * m);
        const double nu = 0.2;
        for (int32_t i = 1; i <= 2; ++i) {
            const double e = h[i - 1] * 40000.0 + 5000.0;
            const auto at = [&](int32_t r, int32_t col) { return w.d(m * m * (i - 1) + r + m * (col - 1)); };
            const double d11 = k.inat == 3 ? e / (1 - nu * nu) : e * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
            const double d12 = k.inat == 3 ? e * nu / (1 - nu * nu) : e * nu / ((1 + nu) * (1 - 2 * nu));
            const int32_t shear = k.ndim == 3 ? 4 : 3;
            EXPECT_NEAR(at(1, 1), d11, 1e-9 * d11) << k.inat << " point " << i;
            EXPECT_NEAR(at(1, 2), d12, 1e-9 * d11) << k.inat << " point " << i;
            EXPECT_NEAR(at(shear, shear), e / (2 * (1 + nu)), 1e-9 * d11) << k.inat << " point " << i;
        }
    }
}

// Under option code 213 the state is that of the early-age modules (tensor
// blocks of m values over the p points, then Q1, KAPPA, TEMP, HYD): a point
// whose Q1 is above 0 in a group without viscous law takes the tangent of
// matdct, any other point the ageing elastic matrix at its HYD.
TEST(SolidTangents, HydratingLawsUnderThePointUpdateTakeTheTangentOfPlasticPoints) {
    codl.ndim = 2;
    dhyd = Dhyd{};
    aar = Aar{};
    TangentWork w(2);
    w.vnoli.allocate(20 * 2);
    w.vnoli.fill(0.0);
    w.kprop(1) = 105;
    w.kprop(2) = 1;
    w.kprop(3) = 47;
    w.kprop(5) = 9;
    const double values[] = {2.4, 30000, 0.2, 30, 3, 33, 0.5, 1, 100, 0, 0, 0.1, 0};
    for (int32_t k = 1; k <= 13; ++k) w.vprop(k) = values[k - 1];
    wilpa3(w.vprop.view(), 4);
    const Tensor sig = sym(-40.0, 2.0, -10.0, 12.0), s3 = sym(1e-4, 0, 0);
    Tensor sigv = sig;
    rvcone(0, w.vcone.view(), sigv, 2, 2);
    Tensor s3v = s3;
    rvcone(8, w.vnoli.view(), s3v, 2, 2); // S3 of point 1 at m p
    const int32_t p = 2, base = 16 * p;
    w.vnoli(base + 1) = 1.5;          // Q1 of point 1: plastic
    w.vnoli(base + p + 1) = 0.01;     // KAPPA
    w.vnoli(base + 3 * p + 1) = 0.7;  // HYD
    w.vnoli(base + 3 * p + 2) = 0.6;  // HYD of the elastic point 2
    w.tangent(2, 213, 0);
    EXPECT_EQ(w.stride, 9);
    FArray<double> want(18);
    matdct(1, sig, s3, 1.5, 0.01, 0.0, 0.7, w.vprop.view(), want.view(), w.kprop.view(), 2);
    matdc(2, 0.6, w.vprop.view(), want.view(), w.kprop.view());
    for (int32_t k = 1; k <= 18; ++k) EXPECT_NEAR(w.d(k), want(k), 1e-9) << k;
    EXPECT_GT(std::abs(want(1) - fyoung(30000, 0.7, 0.1) * 30000 * 0.8 / (1.2 * 0.6)), 1.0)
        << "point 1 is not elastic";
}

} // namespace
} // namespace voran
