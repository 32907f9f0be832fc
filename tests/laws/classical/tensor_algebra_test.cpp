/*
 * Checks the 3x3 tensor helpers of the classical laws: principal values and their derivatives,
 * invariants, inversion, products and conversions between vectors and tensors. Expected results
 * come from hand calculation, from identities such as A A^-1 = I, or from numeric gradients of a
 * scalar function. The sym helper takes its components in the order 11, 22, 33, 12, 23, 31, and
 * expect_tensor compares all nine stored entries, so both halves of a symmetric result are
 * covered. Several tests fill outputs with marker values first, to show which entries a routine
 * leaves alone.
 */
#include "laws/classical/classical.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::sym;

void expect_tensor(const Tensor &a, const Tensor &b, double tol, const char *what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(a(k), b(k), tol) << what << " position " << k;
}

TEST(Dersig, SpecialStates) {
    struct Case {
        const char *name;
        Tensor t;
        std::array<double, 3> values;
        Tensor d1, d2, d3;
    };
    // At a triple value no direction stands out, so each derivative is expected to be a third of
    // the identity; the three still add up to the derivative of the trace.
    const Tensor third = sym(1.0 / 3, 1.0 / 3, 1.0 / 3);
    const Case cases[] = {
        // x = 1 is clamped: theta = -30 degrees.
        {"uniaxial", sym(1, 0, 0), {1, 0, 0}, sym(1, 0, 0), sym(0, 0.5, 0.5), sym(0, 0.5, 0.5)},
        {"hydrostatic", sym(-4, -4, -4), {-4, -4, -4}, third, third, third},
    };
    for (const Case &c : cases) {
        std::array<double, 3> v{};
        Tensor d1, d2, d3;
        dersig(c.t, v, d1, d2, d3, 1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.values[k], 1e-12) << c.name;
        expect_tensor(d1, c.d1, 1e-12, c.name);
        // The branch goes by the case name. A new case under another name lands in the else
        // branch, which expects the two smallest values to be equal and to lie in the 22 and 33
        // directions.
        if (std::string(c.name) == "hydrostatic") {
            expect_tensor(d2, c.d2, 1e-12, c.name);
            expect_tensor(d3, c.d3, 1e-12, c.name);
        } else {
            // Equal smallest values: only their sum has a derivative.
            Tensor sum;
            for (int32_t k = 1; k <= 9; ++k) sum(k) = d2(k) + d3(k);
            expect_tensor(sum, sym(0, 1, 1), 1e-12, c.name);
        }
    }
    std::array<double, 3> v{};
    Tensor d1, d2, d3;
    // Now the two largest values coincide, the opposite situation to the uniaxial case, and the
    // descending order must still hold.
    dersig(sym(1, 1, -2), v, d1, d2, d3, 0);
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 1.0, 1e-12);
    EXPECT_NEAR(v[2], -2.0, 1e-12);
}

TEST(Dersig, GeneralStateMatchesEigenvaluesAndFiniteDifferences) {
    // The principal values are about 3.35, 0.77 and -1.62. They have to be well apart: near a
    // double value the small steps of the numeric gradient could swap the order, and the
    // derivatives would not be unique.
    const Tensor t = sym(3.0, -1.0, 0.5, 1.2, -0.7, 0.4);
    std::array<double, 3> v{};
    Tensor d[3];
    dersig(t, v, d[0], d[1], d[2], 1);
    EXPECT_GE(v[0], v[1]);
    EXPECT_GE(v[1], v[2]);
    // Invariants of the principal values.
    double q, p, i2, i3;
    invari(q, p, i2, i3, t);
    EXPECT_NEAR(v[0] + v[1] + v[2], 3 * p, 1e-12);
    EXPECT_NEAR(v[0] * v[1] * v[2], i3, 1e-12);
    EXPECT_NEAR(v[0] * v[1] + v[1] * v[2] + v[0] * v[2], i2, 1e-12);
    for (int k = 0; k < 3; ++k) {
        // Turns one principal value into a scalar function of the tensor, the form
        // numeric_gradient needs.
        auto value = [k](const Tensor &s) {
            std::array<double, 3> w{};
            Tensor a, b, c;
            dersig(s, w, a, b, c, 0);
            return w[static_cast<std::size_t>(k)];
        };
        expect_tensor(d[k], lawtest::numeric_gradient(value, t), 1e-7, "principal derivative");
    }
}

TEST(Rvcone, ConversionsBothWays) {
    FArray<double> a(10);
    for (int32_t i = 1; i <= 10; ++i) a(i) = 100.0 + i;
    Tensor t;
    t.v = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // not symmetric
    // The first argument is the number of entries to skip, so writing starts at a(3), and 101,
    // 102, 109 and 110 must survive. Shears are stored as the mean of both halves: positions 2 and
    // 4 give (2 + 4) / 2 = 3.
    rvcone(2, a.view(), t, 3, 2);
    const double expect3[] = {101, 102, 1, 5, 9, 3, 7, 5, 109, 110};
    for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(a(i), expect3[i - 1]) << i;
    Tensor back;
    back.v.fill(-1.0);
    rvcone(2, a.view(), back, 3, 1);
    EXPECT_EQ(back(2, 1), 3.0);
    EXPECT_EQ(back(1, 2), 3.0);
    EXPECT_EQ(back(3, 2), 7.0);
    EXPECT_EQ(back(1, 3), 5.0);
    // Dimension 2: four entries, the other components cleared.
    FArray<double> v2{9, 1, 2, 3, 4, 9};
    Tensor t2;
    t2.v.fill(-1.0);
    // In 2D the four entries are read as 11, 22, 12, 33, so the 3 lands in the shear and the 4 in
    // T33. The -1 fill shows that the remaining components are set to zero.
    rvcone(1, v2.view(), t2, 2, 1);
    expect_tensor(t2, sym(1, 2, 4, 3), 0.0, "2D vector to tensor");
}

TEST(Invers, RegularAndSingular) {
    Tensor t = sym(4, 3, 2, 1, 0.5, -1);
    // invers works in place, so the input is copied for the determinant (17 here) and for the
    // product check.
    const Tensor original = t;
    double det = 0;
    int32_t flag = -1;
    invers(t, det, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(det, detm(original), 1e-14);
    Tensor product;
    produt(product, original, t);
    expect_tensor(product, sym(1, 1, 1), 1e-13, "A A^-1");

    // A multiple of the identity is as regular in shape as can be; it is its smallness that raises
    // the flag. Callers have to look at the flag, since the tensor comes back as zeros while the
    // determinant is still returned.
    Tensor tiny = sym(1e-7, 1e-7, 1e-7);
    invers(tiny, det, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(det, 1e-21, 1e-30);
    expect_tensor(tiny, Tensor{}, 0.0, "cleared");
}

TEST(Princi, ModesAndUntouchedMiddle) {
    std::array<double, 3> v = {0, 77, 0};
    // Mode 2 takes T33 = 10 into account and mode 1 stays in the plane, so the maximum drops from
    // 10 to 3. The 77 marks the middle entry, which is not written.
    princi(sym(1, 3, 10, 0), v, 2);
    EXPECT_EQ(v[0], 10.0);
    EXPECT_EQ(v[1], 77.0);
    EXPECT_EQ(v[2], 1.0);
    princi(sym(1, 3, 10, 0), v, 1);
    EXPECT_EQ(v[0], 3.0);
    EXPECT_EQ(v[2], 1.0);
}

TEST(Invar2, ZeroTraceGivesZeroNormalisedTerms) {
    std::array<double, 6> out{};
    // The normalised terms divide by the trace, which is 1 - 1 + 0 = 0 here, so they must come
    // back as exact zeros. Entry 4 is not normalised: stress deviator (1, -1, 0) with shear 2
    // gives 1 + 1 + 2 * 4 = 10.
    invar2(sym(1, -1, 0, 2), sym(1, 2, 3, 1), out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[5], 0.0);
    EXPECT_NEAR(out[1], 1 + 0 + 1 + 2, 1e-14); // deviator (-1, 0, 1), shears 1
    EXPECT_NEAR(out[4], 1 + 1 + 8, 1e-14);
}

// The cubic terms are tr(T^3) of the normalised stress and of the strain
// deviator: by hand for a = diag(-1, -2, -3) with shear a12 = -1 (I1 = -6,
// ah = [[-0.5, 0.5, 0], [0.5, 0, 0], [0, 0, 0.5]]) and b = shear b12 = 1.
TEST(Invar2, CubicTermsAreTracesOfTheCube) {
    std::array<double, 6> out{};
    // The normalising factor is 3 / I1 = -0.5: the deviator (1, 0, -1) becomes (-0.5, 0, 0.5) and
    // the shear -1 becomes 0.5.
    invar2(sym(-1, -2, -3, -1), sym(0, 0, 0, 1), out);
    // ah^2 = [[0.5, -0.25, 0], [-0.25, 0.25, 0], [0, 0, 0.25]]:
    // tr(ah^3) = -0.5*0.5 + 0.5*(-0.25) + 0.5*(-0.25) + 0.5*0.25 = -0.375.
    EXPECT_NEAR(out[0], 0.25 + 0.25 + 0.25 + 0.25, 1e-15);
    EXPECT_NEAR(out[2], -0.375, 1e-15);
    // b = [[0, 1, 0], [1, 0, 0], [0, 0, 0]]: b^3 = b, tr 0.
    EXPECT_NEAR(out[1], 2.0, 1e-15);
    EXPECT_NEAR(out[3], 0.0, 1e-15);
}

TEST(Matdef, OutputMayBeTheInput) {
    Mat9 p;
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t j = 1; j <= 9; ++j) p(i, j) = i + 0.1 * j;
    Tensor b = sym(1, 2, 3, 4, 5, 6), c;
    // The separate output has to be computed first, while b still holds the input. P is full and
    // not symmetric, so overwriting b before all sums are formed would change the result.
    matdef(c, p, b);
    matdef(b, p, b);
    expect_tensor(b, c, 0.0, "aliased");
}

TEST(Derive, GradientsAgainstFiniteDifferences) {
    const Tensor t = sym(2.0, -1.0, 0.5, 0.8, 0.3, -0.6);
    Tensor d1, d2, d3;
    derive(d1, d2, d3, t);
    auto rootj2 = [](const Tensor &s) {
        double q, p, i2, i3;
        invari(q, p, i2, i3, s);
        return q;
    };
    // Uses tr(T^2) / 2 = I1^2 / 2 - I2 with I1 = 3p. For diag(1, 2, 3) that is 18 - 11 = 7, half
    // of 1 + 4 + 9.
    auto half_tr2 = [](const Tensor &s) {
        double q, p, i2, i3;
        invari(q, p, i2, i3, s);
        return 0.5 * 9 * p * p - i2;
    };
    // Uses tr(T^3) / 3 = I3 - I1 I2 + I1^3 / 3. For diag(1, 2, 3) that is 6 - 66 + 72 = 12, a
    // third of 1 + 8 + 27.
    auto third_tr3 = [](const Tensor &s) {
        double q, p, i2, i3;
        invari(q, p, i2, i3, s);
        const double i1 = 3 * p;
        return i3 - i1 * i2 + i1 * i1 * i1 / 3.0;
    };
    expect_tensor(d1, lawtest::numeric_gradient(rootj2, t), 1e-7, "sqrt J2");
    expect_tensor(d2, lawtest::numeric_gradient(half_tr2, t), 1e-7, "tr T2 / 2");
    expect_tensor(d3, lawtest::numeric_gradient(third_tr3, t), 1e-6, "tr T3 / 3");
    // A hydrostatic tensor gives a finite first gradient.
    derive(d1, d2, d3, sym(5, 5, 5));
    // sqrt(J2) has no gradient where J2 = 0, and the usual formula divides by it; a zero tensor is
    // the agreed result there.
    expect_tensor(d1, Tensor{}, 0.0, "hydrostatic");
}


TEST(Drsigp, OrderAndDerivatives) {
    std::array<double, 3> v{};
    Tensor d1, d2, d3;
    // In-plane values 5 and -3 (T11 = 4, T22 = -2, T12 = 3), T33 = 1 between them.
    drsigp(sym(4, -2, 1, 3), v, d1, d2, d3, 1);
    EXPECT_NEAR(v[0], 1 + std::sqrt(18.0), 1e-14);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_NEAR(v[2], 1 - std::sqrt(18.0), 1e-14);
    EXPECT_EQ(d2(3, 3), 1.0);
    // g is the difference of the two in-plane values, sqrt((T11 - T22)^2 + (2 T12)^2) = 8.485. The
    // derivatives of the larger and the smaller value differ only in the sign of the terms in 1 /
    // g.
    const double g = std::sqrt(36.0 + 36.0);
    EXPECT_NEAR(d1(1, 1), (1 + 6 / g) / 2, 1e-15);
    EXPECT_NEAR(d1(1, 2), 3 / g, 1e-15);
    EXPECT_NEAR(d3(1, 1), (1 - 6 / g) / 2, 1e-15);
    EXPECT_NEAR(d3(2, 1), -3 / g, 1e-15);
    // Equal in-plane values: the diagonal in order, unit derivatives.
    drsigp(sym(2, 2, 7), v, d1, d2, d3, 0);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[2], 7.0);
    EXPECT_EQ(d1(1, 1), 1.0);
    EXPECT_EQ(d3(3, 3), 1.0);
}


// prod6 with the identity keeps the engineering shear (C12 = 2 E12), and a
// non-symmetric D is applied through its columns: component k = sum_j D(j, k) e_j.
TEST(Prod6, EngineeringShearAndColumnConvention) {
    Tensor e;
    e(1, 1) = 1;
    e(2, 2) = 2;
    e(3, 3) = 3;
    e(1, 2) = 0.5;
    e(2, 1) = 99; // only E(1,2), E(2,3), E(3,1) are read
    e(2, 3) = 0.25;
    e(3, 2) = 99;
    e(3, 1) = 0.125;
    e(1, 3) = 99;
    // D is stored by columns, entry (i, j) at i + 6 (j - 1), so D(1, 2) below is d(7).
    FArray<double> d(36);
    for (int32_t i = 1; i <= 6; ++i) d(i + 6 * (i - 1)) = 1.0;
    Tensor c;
    prod6(c, d.view(), e);
    expect_tensor(c, sym(1, 2, 3, 1.0, 0.5, 0.25), 0.0, "identity");
    // D(1, 2) = 10: the second component gains 10 e_1 = 10; the first is unchanged.
    d(1 + 6 * 1) = 10.0;
    prod6(c, d.view(), e);
    expect_tensor(c, sym(1, 12, 3, 1.0, 0.5, 0.25), 0.0, "column");
}

TEST(TensorVectors, VecmatMatvecRoundTripAndOtherModes) {
    FArray<double> v(9), back(9);
    for (int32_t k = 1; k <= 9; ++k) v(k) = k;
    Tensor t;
    vecmat(t, v.view(), 0);
    EXPECT_EQ(t(1, 2), 2.0); // row form: T(i, j) = V(3(i - 1) + j)
    EXPECT_EQ(t(2, 1), 4.0);
    EXPECT_EQ(t(3, 2), 8.0);
    matvec(back.view(), t, 0);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(back(k), v(k));

    vecmat(t, v.view(), 1);
    expect_tensor(t, sym(1, 2, 3, 4, 5, 6), 0.0, "six components");
    // Mode 1 writes six entries; the -1 in the last three would be lost if it wrote nine.
    for (int32_t k = 1; k <= 9; ++k) back(k) = -1;
    matvec(back.view(), t, 1);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(back(k), v(k));
    for (int32_t k = 7; k <= 9; ++k) EXPECT_EQ(back(k), -1.0) << "not written";

    // Modes other than 0 and 1 must leave the target untouched, in both directions.
    const Tensor before = t;
    vecmat(t, back.view(), 2);
    expect_tensor(t, before, 0.0, "vecmat mode 2");
    matvec(back.view(), t, -1);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(back(k), v(k));
    for (int32_t k = 7; k <= 9; ++k) EXPECT_EQ(back(k), -1.0);
}

TEST(TensorVectors, ProconModes) {
    const Tensor s = sym(1, 2, 3, 4, 5, 6);
    double r = -1;
    // Mode 1 reads one triangle and doubles the shears, here 14 + 2 * 77 = 168, so it suits
    // symmetric tensors only.
    procon(r, s, s, 1);
    EXPECT_EQ(r, 1 + 4 + 9 + 2 * (16 + 25 + 36));
    // Non-symmetric pair: A = [[1, 2, 0], [0, 1, 0], [0, 0, 1]], B = its transpose.
    Tensor a = sym(1, 1, 1), b = sym(1, 1, 1);
    a(1, 2) = 2;
    b(2, 1) = 2;
    procon(r, a, b, 0);
    EXPECT_EQ(r, 7.0); // tr(A B): the diagonal 3 plus A12 B21 = 4
    procon(r, a, b, 1);
    EXPECT_EQ(r, 3.0); // upper triangle of B is zero off the diagonal
    // An unknown mode sets the result to zero, unlike vecmat and matvec, which keep the old
    // content; r held 3 before this call.
    procon(r, s, s, 3);
    EXPECT_EQ(r, 0.0);
}

TEST(TensorVectors, DeviatRemovesTheMean) {
    // The mean is (1 + 2 + 6) / 3 = 3, taken off the diagonal only.
    Tensor s = sym(1, 2, 6, 4, 5, 7);
    s(2, 1) = -4; // off-diagonal entries are copied as they are
    Tensor dev;
    deviat(dev, s);
    Tensor expected = sym(-2, -1, 3, 4, 5, 7);
    expected(2, 1) = -4;
    expect_tensor(dev, expected, 1e-15, "deviator");
}

} // namespace
} // namespace voran
