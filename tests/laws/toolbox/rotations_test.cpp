// Changes of axes of the toolbox: the rotation matrices of passag and
// passa2 against hand-written frames, the vector transformations of bortho
// and anisor against the tensor rotation P E P^T formed here, their
// identities (inverse pairs, transposes), and prodmc.
#include "laws/toolbox/toolbox.hpp"
#include "tests/support/sandbox.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;
using M36 = std::array<double, 36>;

// The view spans 36 entries even when a 3 x 3 matrix is meant, which then fills only the first
// nine. It points into m, so m must outlive it.
FView<double> view(M36 &m) { return FView<double>(m.data(), 36); }
// Indices are 1-based and storage is column-major: with n = 3, entry (2, 1) is m[1] and entry (1,
// 2) is m[3]. n must be the order the matrix was written with, or the wrong entries are read.
double at(const M36 &m, int32_t i, int32_t j, int32_t n) { return m[static_cast<std::size_t>(i - 1 + n * (j - 1))]; }

// The expected values are typed row by row while p is stored by columns; going through at()
// reconciles the two.
void expect_rows(const M36 &p, const double rows[3][3], double tol, const char *what) {
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(at(p, i, j, 3), rows[i - 1][j - 1], tol) << what << " " << i << j;
}

void expect_identity(const M36 &m, int32_t n, double tol, const char *what) {
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) EXPECT_NEAR(at(m, i, j, n), i == j ? 1.0 : 0.0, tol) << what << " " << i << j;
}

// The symmetric tensor of a 3D vector (shears scaled by 1/shear_factor),
// rotated as P E P^T, back to a vector (shears times shear_factor).
std::array<double, 6> rotate(const M36 &p, const std::array<double, 6> &v, double shear_factor) {
    // The vector order is 11, 22, 33, 12, 23, 13. With shear_factor 2, a fourth component of 0.4
    // becomes 0.2 in both e[0][1] and e[1][0].
    double e[3][3] = {{v[0], v[3] / shear_factor, v[5] / shear_factor},
                      {v[3] / shear_factor, v[1], v[4] / shear_factor},
                      {v[5] / shear_factor, v[4] / shear_factor, v[2]}};
    double r[3][3] = {};
    // Sums P(i,k) E(k,l) P(j,l); reading the second factor as (j, l) is what applies the
    // transpose. The + 1 turns the C indices into the 1-based ones of at().
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) r[i][j] += at(p, i + 1, k + 1, 3) * e[k][l] * at(p, j + 1, l + 1, 3);
    return {r[0][0], r[1][1], r[2][2], shear_factor * r[0][1], shear_factor * r[1][2], shear_factor * r[0][2]};
}

// t must hold a full 6 x 6 matrix, since it is read with a column stride of 6.
std::array<double, 6> times(const M36 &t, const std::array<double, 6> &v) {
    std::array<double, 6> out{};
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) out[i - 1] += at(t, i, j, 6) * v[j - 1];
    return out;
}

TEST(Passag, HandWrittenRotations) {
    const double a = 0.7, c = std::cos(a), s = std::sin(a);
    M36 p{};
    // a1 = a3 = 0, ind 2: the transpose of the rotation about x.
    passag(0.0, a, 0.0, view(p), 2);
    const double rx_t[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    expect_rows(p, rx_t, 1e-15, "Rx transposed");
    // A quarter turn about z turns x to y.
    passag(std::acos(-1.0) / 2, 0.0, 0.0, view(p), 1);
    // Column 1 is (0, 1, 0), the image of x. The cosine of the rounded quarter turn is not exactly
    // zero, hence the tolerance.
    const double rz[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    expect_rows(p, rz, 1e-15, "Rz(90)");
    // Ind 2 is the transpose of ind 1, and R is orthonormal.
    M36 q{}, prod{};
    passag(0.3, -1.1, 2.2, view(p), 1);
    passag(0.3, -1.1, 2.2, view(q), 2);
    // The comparison is exact, so both switches must yield identical values and not merely close
    // ones.
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(at(p, i, j, 3), at(q, j, i, 3));
    // prodmc puts its third argument on the left, so this forms q p, which is R^T R.
    prodmc(view(prod), view(p), view(q), 3);
    expect_identity(prod, 3, 1e-15, "R^T R");
}

TEST(Passa2, ZeroAnglesAndAzimuth) {
    M36 p{};
    passa2(0.0, 0.0, view(p), 1);
    const double rows[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    expect_rows(p, rows, 1e-15, "A = B = 0");
    // Row 2 is the direction of azimuth A and elevation B.
    const double a = 0.4, b = 0.9;
    // Switch 2 stores the transpose, so the row named above is read as column 2 below. At A = B =
    // 0 it is (1, 0, 0), which agrees with row 2 of the first check.
    passa2(a, b, view(p), 2);
    EXPECT_NEAR(at(p, 1, 2, 3), std::cos(a) * std::cos(b), 1e-15);
    EXPECT_NEAR(at(p, 2, 2, 3), std::sin(a) * std::cos(b), 1e-15);
    EXPECT_NEAR(at(p, 3, 2, 3), std::sin(b), 1e-15);
}

class RotationStops : public testing::Sandbox {};

TEST_F(RotationStops, SwitchOtherThanOneOrTwo) {
    M36 p{};
    // The values 3 here and 0 below lie just outside the two valid switches, on either side.
    EXPECT_EQ(exit_status_of([&] { passag(0.0, 0.0, 0.0, view(p), 3); }), 1);
    EXPECT_NE(screen().find("VALEUR INCORRECTE DU PARAMETRE IND="), std::string::npos) << screen();
    // The two outputs are joined because the routine name may appear in either one.
    EXPECT_NE((screen() + errors()).find("ERREUR ROUTINE PASSAG "), std::string::npos) << errors();
    EXPECT_EQ(exit_status_of([&] { passa2(0.0, 0.0, view(p), 0); }), 1);
    EXPECT_NE((screen() + errors()).find("ERREUR ROUTINE PASSA2 "), std::string::npos) << errors();
}

TEST(Bortho, PlaneVariantsByHandAndTheirIdentities) {
    const double t = std::acos(-1.0) / 6, c = std::cos(t), s = std::sin(t);
    M36 r{};
    bortho(view(r), t, 0.0, 2, 1);
    // Engineering shear puts the factor 2 in the third row. At 30 degrees a unit strain along x
    // gives about (0.75, 0.25, -0.866).
    const double te[3][3] = {{c * c, s * s, c * s}, {s * s, c * c, -c * s}, {-2 * c * s, 2 * c * s, c * c - s * s}};
    expect_rows(r, te, 1e-15, "Te(30)");
    bortho(view(r), t, 0.0, 2, 3);
    // Tensor shear enters each normal component twice, so here the factor 2 sits in the third
    // column.
    const double ts[3][3] = {{c * c, s * s, 2 * c * s}, {s * s, c * c, -2 * c * s}, {-c * s, c * s, c * c - s * s}};
    expect_rows(r, ts, 1e-15, "Ts(30)");

    M36 v1{}, v2{}, v3m{}, v4{}, prod{};
    bortho(view(v1), t, 0.0, 2, 1);
    bortho(view(v2), t, 0.0, 2, 2);
    bortho(view(v3m), -t, 0.0, 2, 3);
    bortho(view(v4), t, 0.0, 2, 4);
    // The product is v1 v4: variant 4 undoes variant 1 at the same angle.
    prodmc(view(prod), view(v4), view(v1), 3);
    expect_identity(prod, 3, 1e-15, "variant 1 times variant 4");
    for (int32_t k = 0; k < 36; ++k) EXPECT_NEAR(v3m[k], v2[k], 1e-15) << "variant 3 at -t, entry " << k + 1;

    // A quarter turn takes a strain along x to a strain along y, and back.
    const double q = std::acos(-1.0) / 2;
    M36 turn{}, back{};
    bortho(view(turn), q, 0.0, 2, 1);
    bortho(view(back), -q, 0.0, 2, 1);
    const double ex[3] = {1.0, 0.0, 0.0};
    double ey[3] = {}, again[3] = {};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) ey[i - 1] += at(turn, i, j, 3) * ex[j - 1];
    EXPECT_NEAR(ey[0], 0.0, 1e-15);
    EXPECT_NEAR(ey[1], 1.0, 1e-15);
    EXPECT_NEAR(ey[2], 0.0, 1e-15);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) again[i - 1] += at(back, i, j, 3) * ey[j - 1];
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(again[i], ex[i], 1e-15);

    // t = 0: identities; outside the variants or dimensions: zero.
    for (int32_t variant = 1; variant <= 6; ++variant) {
        // The filler 7.0 exposes any checked entry that bortho leaves unwritten.
        r.fill(7.0);
        bortho(view(r), 0.0, 0.0, 2, variant);
        // Variants 1 to 4 are 3 x 3, and 5 and 6 are 6 x 6. Zero tolerance works because cos 0 and
        // sin 0 are exact.
        expect_identity(r, variant <= 4 ? 3 : 6, 0.0, "t = 0");
    }
    r.fill(7.0);
    bortho(view(r), 0.0, 0.0, 3, 9);
    expect_identity(r, 6, 0.0, "3D at t = f = 0");
    // The last pair has a variant valid in 2D but a dimension of 1. All 36 entries must be
    // cleared, not just the first nine.
    for (const auto &[ndim, variant] : {std::pair{2, 7}, std::pair{2, 0}, std::pair{1, 1}}) {
        r.fill(7.0);
        bortho(view(r), t, 0.0, ndim, variant);
        for (double x : r) EXPECT_EQ(x, 0.0) << ndim << " " << variant;
    }
}

// Strains and stresses turned by the 6 x 6 matrices equal the tensor
// rotation P E P^T (engineering shear for strains, tensor shear for stresses).
TEST(Bortho, SixBySixFormsRotateTensors) {
    const double t = 0.5, c = std::cos(t), s = std::sin(t);
    M36 p{};
    const double frame[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) p[static_cast<std::size_t>(i - 1 + 3 * (j - 1))] = frame[i - 1][j - 1];
    // The components all differ and none is zero, so a swapped index or a lost sign shows up.
    const std::array<double, 6> v = {1.0, -2.0, 3.0, 0.4, -0.7, 1.3};
    M36 te{}, ts{}, te3{};
    bortho(view(te), t, 0.0, 2, 5);
    bortho(view(ts), t, 0.0, 2, 6);
    bortho(view(te3), t, 0.0, 3, 1);
    // The same numbers are read once as strain and once as stress: the shear 0.4 is 0.2 in the
    // strain tensor but 0.4 in the stress tensor.
    const auto strain = rotate(p, v, 2.0), stress = rotate(p, v, 1.0);
    const auto by_te = times(te, v), by_ts = times(ts, v), by_te3 = times(te3, v);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(by_te[k], strain[k], 1e-14) << "strain " << k + 1;
        EXPECT_NEAR(by_ts[k], stress[k], 1e-14) << "stress " << k + 1;
        EXPECT_NEAR(by_te3[k], strain[k], 1e-14) << "3D at f = 0, " << k + 1;
    }
}

TEST(Anisor, StrainTransformationOfAnyFrame) {
    M36 p{}, t{};
    passag(0.3, -1.1, 2.2, view(p), 2);
    anisor(view(p), view(t));
    const std::array<double, 6> v = {1.0, -2.0, 3.0, 0.4, -0.7, 1.3};
    const auto expected = rotate(p, v, 2.0), got = times(t, v);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], expected[k], 1e-14) << k + 1;
    // bortho in 3D is anisor of its frame.
    const double a = 0.8, f = -0.35, ca = std::cos(a), sa = std::sin(a), cf = std::cos(f), sf = std::sin(f);
    // Row 1 points along azimuth a and elevation f; at f = 0 the frame reduces to the plane one of
    // the previous test.
    const double rows[3][3] = {{ca * cf, sa * cf, sf}, {-sa, ca, 0}, {-ca * sf, -sa * sf, cf}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) p[static_cast<std::size_t>(i - 1 + 3 * (j - 1))] = rows[i - 1][j - 1];
    M36 r{};
    anisor(view(p), view(t));
    bortho(view(r), a, f, 3, 0);
    // Equality is exact, so a change in how either routine rounds its products can fail here.
    for (int k = 0; k < 36; ++k) EXPECT_EQ(r[k], t[k]) << k + 1;
}

TEST(Prodmc, ProductOfColumnMajorMatrices) {
    // c = [[1, 2, 0], [0, 1, 3], [4, 0, 1]], b = [[1, 0, 2], [0, 1, 0], [1, 1, 0]] (rows).
    M36 b{}, c{}, a{};
    a.fill(-5.0);
    const double cr[3][3] = {{1, 2, 0}, {0, 1, 3}, {4, 0, 1}}, br[3][3] = {{1, 0, 2}, {0, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            c[static_cast<std::size_t>(i + 3 * j)] = cr[i][j];
            b[static_cast<std::size_t>(i + 3 * j)] = br[i][j];
        }
    // The result is c b, not b c: entry (1, 1) is 1*1 + 2*0 + 0*1 = 1, whereas b c would give 9.
    prodmc(view(a), view(b), view(c), 3);
    const double cb[3][3] = {{1, 2, 2}, {3, 4, 0}, {5, 1, 8}};
    expect_rows(a, cb, 0.0, "c b");
    // With n = 3 only nine entries may be written; the -5.0 filler must survive in the rest.
    for (int k = 9; k < 36; ++k) EXPECT_EQ(a[static_cast<std::size_t>(k)], -5.0) << "untouched " << k + 1;
    // n = 6: all 36 entries.
    for (int k = 0; k < 36; ++k) {
        // In a column-major 6 x 6 matrix the diagonal lies at 0, 7, 14 and so on up to 35.
        b[static_cast<std::size_t>(k)] = k % 7 == 0 ? 1.0 : 0.0; // the identity
        c[static_cast<std::size_t>(k)] = k + 1.0;
    }
    // a still holds the earlier product and filler, so prodmc must overwrite its target rather
    // than add to it.
    prodmc(view(a), view(b), view(c), 6);
    for (int k = 0; k < 36; ++k) EXPECT_EQ(a[static_cast<std::size_t>(k)], k + 1.0);
}

} // namespace
} // namespace voran
