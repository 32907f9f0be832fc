/*
 * Checks the elastic stiffness, compliance and plastic multiplier routines against closed forms
 * worked out inside each test. Property arrays are read from index 1, so the leading 0 of each
 * list is entry 1 and the modulus sits in entry 2. The space dimension is shared state in codl, so
 * tests of routines that depend on it set it before their first call. Isotropic constants are
 * often fed to the anisotropic routines, because the expected matrix is then known by hand.
 */
#include "laws/classical/classical.hpp"
#include "records/model.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

TEST(Calcon, IsotropicLawBothWays) {
    const double e = 200.0, nu = 0.25;
    // 2G = 200/1.25 = 160 and lambda = 50/(1.25 * 0.5) = 80. With the trace -5e-4, sig11 is 0.16 -
    // 0.04 = 0.12.
    const double g2 = e / (1 + nu), lam = e * nu / ((1 + nu) * (1 - 2 * nu));
    auto vp = props({0, e, nu});
    Tensor eps = sym(1e-3, -2e-3, 5e-4, 3e-4), sig;
    calcon(sig, eps, e, nu, vp.view(), 10, 3, 1);
    const double tr = 1e-3 - 2e-3 + 5e-4;
    EXPECT_NEAR(sig(1, 1), g2 * 1e-3 + lam * tr, 1e-12); // includes lambda eps33
    EXPECT_NEAR(sig(2, 2), g2 * -2e-3 + lam * tr, 1e-12);
    EXPECT_EQ(sig(3, 3), 0.0);
    EXPECT_NEAR(sig(1, 2), g2 * 3e-4, 1e-12);

    Tensor s = sym(10, 20, 0, 5), strain;
    calcon(s, strain, e, nu, vp.view(), 10, 3, 2);
    EXPECT_NEAR(strain(3, 3), -nu * 30 / e, 1e-15);
    // State 1 only forces strain33 to zero. The in-plane strains still come from the 3D compliance
    // with the given s33 = 0: 10/160 - 0.25 * 30/200 = 0.025.
    calcon(s, strain, e, nu, vp.view(), 10, 1, 2);
    EXPECT_EQ(strain(3, 3), 0.0);
    EXPECT_NEAR(strain(1, 1), 10 / g2 - nu / e * 30, 1e-15);
}

TEST(Calcon, OrthotropicModelAlwaysGivesStress) {
    codl.ndim = 3;
    const double e = 100, nu = 0.2;
    // Isotropic data in the orthotropic law: the isotropic stress.
    auto vp = props({0, e, e, nu, nu, e / (2 * (1 + nu)), 30, 10});
    Tensor eps = sym(1e-3, 2e-3, -1e-3, 4e-4, 1e-4, -2e-4), sig;
    Tensor expected;
    Tensor dummy = eps;
    calcon(expected, dummy, e, nu, vp.view(), 10, 0, 1);
    // The zero E and nu show that this law reads its constants from the property array. The last
    // argument 2, which asks model 10 for strains, must still give stresses here.
    calcon(sig, eps, 0.0, 0.0, vp.view(), 2, 0, 2);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(sig(k), expected(k), 1e-12) << k;
}

TEST(Dortho, FrameRotationIn2D) {
    codl.ndim = 2;
    auto vp = props({0, 100, 40, 0.2, 0.1, 15, 0});
    Mat6 d0, d90;
    dortho(vp.view(), d0);
    // A quarter turn of the material frame exchanges axes 1 and 2, so the two normal stiffnesses
    // must swap.
    vp(7) = 90;
    dortho(vp.view(), d90);
    EXPECT_NEAR(d0(1, 1), d90(2, 2), 1e-10);
    EXPECT_NEAR(d0(2, 2), d90(1, 1), 1e-10);
    // Symmetric, and the local compliance inverted: D S = I on the normal block.
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(d0(i, j), d0(j, i), 1e-10);
    // Axes 1 and 3 share the modulus 100 and the coupling 0.2/100, while axis 2 has 40 and couples
    // through 0.1/40.
    const double s[3][3] = {{1 / 100.0, -0.1 / 40, -0.2 / 100}, {-0.1 / 40, 1 / 40.0, -0.1 / 40},
                            {-0.2 / 100, -0.1 / 40, 1 / 100.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += d0(i + 1, k + 1) * s[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12);
        }
}

TEST(Eaniso, IsotropicDataGivePlaneStrainMatrix) {
    const double e = 30, nu = 0.3;
    auto vp = props({0, e, e, nu, nu, e / (2 * (1 + nu))});
    Mat3 d;
    eaniso(vp.view(), d);
    const double c = e / ((1 + nu) * (1 - 2 * nu));
    EXPECT_NEAR(d(1, 1), c * (1 - nu), 1e-12);
    EXPECT_NEAR(d(2, 2), c * (1 - nu), 1e-12);
    EXPECT_NEAR(d(1, 2), c * nu, 1e-12);
    // Index 3 is the shear term in the plane matrix but the third normal direction in the 6 by 6
    // one, whose shear is checked at index 6.
    EXPECT_NEAR(d(3, 3), e / (2 * (1 + nu)), 1e-12);
    Mat6 d3;
    eanis3(vp.view(), d3);
    EXPECT_NEAR(d3(1, 1), c * (1 - nu), 1e-12);
    EXPECT_NEAR(d3(3, 3), c * (1 - nu), 1e-12);
    EXPECT_NEAR(d3(1, 3), c * nu, 1e-12);
    EXPECT_NEAR(d3(6, 6), e / (2 * (1 + nu)), 1e-12);
}

TEST(Mtelas, StiffnessComplianceAndAccumulation) {
    const double e = 50, nu = 0.3;
    Mat9 k;
    mtelas(e, nu, k, 0);
    Mat9 inv;
    mtelas(e, nu, inv, 1); // compliance inverted in closed form: the stiffness again
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t j = 1; j <= 9; ++j) EXPECT_NEAR(inv(i, j), k(i, j), 1e-10) << i << "," << j;
    Mat9 m;
    // mtelas adds to the matrix it receives, so callers must clear it first. Here 7 becomes 7 +
    // 50/1.3, with 2G on the shear diagonal of the nine-component form.
    m(4, 4) = 7.0;
    mtelas(e, nu, m, 0);
    EXPECT_NEAR(m(4, 4), 7.0 + e / (1 + nu), 1e-12);
}

TEST(Sherma, RankOneUpdate) {
    // A = diag(2, 4); u = (1, 1), v = (1, 0): (A + u v^T)^-1 by hand.
    FArray<double> ainv{0.5, 0, 0, 0.25}, u{1, 1}, v{1, 0}, w(4), r(4);
    sherma(u.view(), v.view(), ainv.view(), w.view(), r.view(), 2);
    // A + u v^T = [[3, 0], [1, 4]]; inverse [[1/3, 0], [-1/12, 1/4]].
    EXPECT_NEAR(r(1), 1.0 / 3, 1e-14);
    // Matrices are stored by columns: r(2) is row 2, column 1. Exchanging u and v would move -1/12
    // to r(3).
    EXPECT_NEAR(r(2), -1.0 / 12, 1e-14);
    EXPECT_NEAR(r(3), 0.0, 1e-14);
    EXPECT_NEAR(r(4), 0.25, 1e-14);
    // A zero u leaves the inverse unchanged, so exact equality is required.
    FArray<double> zero(2);
    sherma(zero.view(), v.view(), ainv.view(), w.view(), r.view(), 2);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(r(i), ainv(i));
}


// The state of the first axis is a fibre's: s22 = s33 = s23 = 0 with free
// lateral strains, so E on the axial strain (not the 3D modulus
// E (1 - nu)/((1 + nu)(1 - 2 nu))) and 2G on the shears of that axis.
TEST(Calcon, StateFiveIsUniaxial) {
    auto vp = props({0, 100, 0.25});
    Tensor eps = sym(1e-3, 2e-3, 3e-3, 1e-4, 2e-4, 3e-4), sig;
    calcon(sig, eps, 100, 0.25, vp.view(), 10, 5, 1);
    EXPECT_EQ(sig(2, 2), 0.0);
    EXPECT_EQ(sig(3, 3), 0.0);
    EXPECT_EQ(sig(2, 3), 0.0);
    EXPECT_EQ(sig(3, 2), 0.0);
    EXPECT_NEAR(sig(1, 2), 80 * 1e-4, 1e-15);
    EXPECT_NEAR(sig(2, 1), 80 * 1e-4, 1e-15);
    EXPECT_NEAR(sig(1, 3), 80 * 3e-4, 1e-15);
    EXPECT_NEAR(sig(1, 1), 100 * 1e-3, 1e-15);
    // The same stress as the 3D law with the lateral strains -nu eps11.
    Tensor free = sym(1e-3, -0.25e-3, -0.25e-3, 1e-4, 0, 3e-4), three_d;
    // With lambda = 40 and 2G = 80, the trace 5e-4 gives 0.02 + 0.08 = 0.1 axially and 0.02 - 0.02
    // = 0 laterally.
    calcon(three_d, free, 100, 0.25, vp.view(), 10, 0, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(sig(k), three_d(k), 1e-15) << k;
}

TEST(Elacof, OutOfPlaneStrainOfTheTwoDimensionalStates) {
    codl.ndim = 2;
    auto vp = props({0, 100, 0.25});
    FArray<int32_t> kp{10, 3};
    Tensor epse = sym(1e-3, 2e-3, 0), epsp = sym(0, 0, 5e-4);
    // c starts at 1 so that the later zero proves elacof wrote it.
    double a = 0, b = 0, c = 1;
    elacof(kp.view(), vp.view(), epse, epsp, a, b, c);
    // epse33 becomes -1e-3, and a = 40 * (3e-3 - 1e-3) = 0.08 then cancels b * epse33.
    EXPECT_NEAR(epse(3, 3), -0.25 * 3e-3 / 0.75, 1e-18);
    EXPECT_NEAR(b, 80.0, 1e-13);
    EXPECT_EQ(c, 0.0);
    // Plane stress: the stress A + B epse33 vanishes.
    EXPECT_NEAR(a + b * epse(3, 3), 0.0, 1e-13);
    // In state 1 the total out-of-plane strain is zero, so the elastic part is the opposite of the
    // plastic 5e-4.
    kp(2) = 1;
    elacof(kp.view(), vp.view(), epse, epsp, a, b, c);
    EXPECT_EQ(epse(3, 3), -5e-4);
    // Axisymmetry: the hoop strain stays.
    kp(2) = 2;
    epse(3, 3) = 7e-4;
    elacof(kp.view(), vp.view(), epse, epsp, a, b, c);
    EXPECT_EQ(epse(3, 3), 7e-4);
    EXPECT_NEAR(a, 0.25 * 100 / (1.25 * 0.5) * 3.7e-3, 1e-15);
}

TEST(CrossAnisotropicMultipliers, PlaneAndThreeDimensional) {
    const double e = 30, nu = 0.3;
    auto vp = props({0, e, e, nu, nu, e / (2 * (1 + nu))});
    const Tensor df = sym(1, -0.5, 0, 0.25), dg = sym(0.5, 1, 0, 0.5);
    double dl2 = 0, dl3 = 0;
    lamdam(df, dg, vp.view(), 2.0, 6.0, dl2);
    const double c = e / ((1 + nu) * (1 - 2 * nu));
    // The denominator is df:D:dg plus the hardening 2, about 16.42, giving a multiplier near
    // 0.365. The shear product is counted once, with G.
    const double den = (c * (1 - nu) * 1 + c * nu * -0.5) * 0.5 + (c * nu * 1 + c * (1 - nu) * -0.5) * 1 +
                       e / (2 * (1 + nu)) * 0.25 * 0.5 + 2.0;
    EXPECT_NEAR(dl2, 6.0 / den, 1e-14);
    lamb3m(df, dg, vp.view(), 2.0, 6.0, dl3);
    EXPECT_NEAR(dl3, 6.0 / den, 1e-14); // no out-of-plane terms here
}

} // namespace
} // namespace voran
