// The 3 x 3 Jacobi eigen decomposition on tensors with known eigenpairs
// (diagonal, repeated eigenvalues, rotated diagonals, random tensors rebuilt
// from their dyads, the zero tensor) and the laws of the extra 3D options
// on hand-computed strains and stresses, with their refusals.
#include "laws/damage/solid_options.hpp"

#include "kernel/array.hpp"
#include "records/fe.hpp"
#include "records/model_arrays.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// The outputs of jacobi3 on one tensor.
struct Eigen {
    // Each of n1 to n3 is a full 3 x 3 dyad by columns. r1 to r3 carry the same dyads in six words
    // ordered xx, yy, zz, xy, xz, yz, so word 5 is column entry 7 and word 6 is entry 8.
    FArray<double> n1 = FArray<double>(9), n2 = FArray<double>(9), n3 = FArray<double>(9);
    FArray<double> r1 = FArray<double>(6), r2 = FArray<double>(6), r3 = FArray<double>(6);
    // For two directions a and b, the normal words are 2 a_i b_i and the shear words a_i b_j + a_j
    // b_i. Unlike a dyad, such a product changes sign when one of the two directions is reversed.
    FArray<double> q12 = FArray<double>(6), q13 = FArray<double>(6), q23 = FArray<double>(6);
    // The eigenvalues in d come out in descending order, and index k of n, r and d means the same
    // eigenpair.
    FArray<double> d = FArray<double>(3), a = FArray<double>(9);

    explicit Eigen(const std::array<double, 9> &by_columns) {
        for (int32_t k = 1; k <= 9; ++k) a(k) = by_columns[static_cast<std::size_t>(k - 1)];
    }
    // The views are passed as N, R pairs (n1, r1, n2, r2, n3, r3). Swapping two of them would mix
    // 9-word and 6-word arrays, since the views differ only in length.
    void run() {
        jacobi3(a.view(), n1.view(), r1.view(), n2.view(), r2.view(), n3.view(), r3.view(), q12.view(), q13.view(),
                q23.view(), d.view());
    }
    // Any k other than 1 or 2 selects the third array, so callers keep k within 1 to 3.
    FArray<double> &n(int32_t k) { return k == 1 ? n1 : k == 2 ? n2 : n3; }
    FArray<double> &r(int32_t k) { return k == 1 ? r1 : k == 2 ? r2 : r3; }
};

// The dyad v v^T (3 x 3 by columns) of a unit vector.
std::array<double, 9> dyad(double x, double y, double z) {
    // v and -v give the same dyad, so eigenvectors can be compared through it without fixing their
    // sign.
    const double v[3] = {x, y, z};
    std::array<double, 9> m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[static_cast<std::size_t>(i + 3 * j)] = v[i] * v[j];
    return m;
}

void expect_dyad(FArray<double> &n, const std::array<double, 9> &want, double tol, const std::string &what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(n(k), want[static_cast<std::size_t>(k - 1)], tol) << what << " " << k;
}

TEST(Jacobi3, ATwoByTwoBlockAndAnAxisGiveTheirDirections) {
    // The x-y block [2 1; 1 2] has eigenvalues 2 + 1 = 3 along (1, 1) and 2 - 1 = 1 along (1, -1).
    // The z axis is uncoupled with 5, so the descending order is 5, 3, 1.
    Eigen e({2, 1, 0, 1, 2, 0, 0, 0, 5});
    e.run();
    EXPECT_NEAR(e.d(1), 5.0, 1e-14);
    EXPECT_NEAR(e.d(2), 3.0, 1e-14);
    EXPECT_NEAR(e.d(3), 1.0, 1e-14);
    const double h = 1.0 / std::sqrt(2.0);
    expect_dyad(e.n1, dyad(0, 0, 1), 1e-14, "n1");
    expect_dyad(e.n2, dyad(h, h, 0), 1e-14, "n2");
    expect_dyad(e.n3, dyad(h, -h, 0), 1e-14, "n3");
    // R_2 = (x^2, y^2, z^2, xy, xz, yz) of (1, 1, 0)/sqrt 2.
    const double r2[6] = {0.5, 0.5, 0, 0.5, 0, 0};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(e.r2(k), r2[k - 1], 1e-14) << k;
    // Q_23 of n2 = (1, 1, 0)/sqrt 2 and n3 = +-(1, -1, 0)/sqrt 2: the sign
    // of n3 is free, so compare up to one overall sign.
    const double q23[6] = {1, -1, 0, 0, 0, 0};
    // The first word is close to +1 or -1, never near zero, so its sign is a reliable choice for
    // aligning the other words.
    const double sign = e.q23(1) < 0 ? -1.0 : 1.0;
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(sign * e.q23(k), q23[k - 1], 1e-14) << k;
}

TEST(Jacobi3, ADiagonalTensorIsSortedWithoutRotation) {
    // No off-diagonal term means that only the sort acts. The checks can therefore demand exact
    // equality instead of a tolerance.
    Eigen e({1, 0, 0, 0, 3, 0, 0, 0, 2});
    e.run();
    EXPECT_EQ(e.d(1), 3.0);
    EXPECT_EQ(e.d(2), 2.0);
    EXPECT_EQ(e.d(3), 1.0);
    // Axes in sorted order y, z, x, exactly (no rotation touched them).
    for (int32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(e.n1(k), dyad(0, 1, 0)[static_cast<std::size_t>(k - 1)]) << k;
        EXPECT_EQ(e.n2(k), dyad(0, 0, 1)[static_cast<std::size_t>(k - 1)]) << k;
        EXPECT_EQ(e.n3(k), dyad(1, 0, 0)[static_cast<std::size_t>(k - 1)]) << k;
    }
    const double r1[6] = {0, 1, 0, 0, 0, 0};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(e.r1(k), r1[k - 1]);
    // A single 1 in the shear position of each pair: (y, z) -> yz, (y, x)
    // -> xy, (z, x) -> xz.
    const double q12[6] = {0, 0, 0, 0, 0, 1}, q13[6] = {0, 0, 0, 1, 0, 0}, q23[6] = {0, 0, 0, 0, 1, 0};
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(e.q12(k), q12[k - 1]) << k;
        EXPECT_EQ(e.q13(k), q13[k - 1]) << k;
        EXPECT_EQ(e.q23(k), q23[k - 1]) << k;
    }
}

TEST(Jacobi3, OffDiagonalTermsBelowTheToleranceCountAsDiagonal) {
    // The off-diagonal terms 2e-11 and 3e-11 add up to 5e-11, under the absolute 1e-10 at which
    // the sweeps stop. The diagonal is then expected back unchanged, only sorted to 4, 2, 1.
    Eigen e({4, 2e-11, 0, 2e-11, 1, 3e-11, 0, 3e-11, 2});
    e.run();
    EXPECT_EQ(e.d(1), 4.0);
    EXPECT_EQ(e.d(2), 2.0);
    EXPECT_EQ(e.d(3), 1.0);
    EXPECT_EQ(e.n1(1), 1.0);
}

TEST(Jacobi3, TheZeroTensorGivesTheSortOrderOfEqualValues) {
    // The order z, x, y is not a plain reversal. It is what a selection sort by swaps gives when
    // the later of equal values wins: z changes places with x, giving z, y, x, and then x changes
    // places with y.
    Eigen e({0, 0, 0, 0, 0, 0, 0, 0, 0});
    e.run();
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(e.d(k), 0.0);
    for (int32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(e.n1(k), dyad(0, 0, 1)[static_cast<std::size_t>(k - 1)]) << k;
        EXPECT_EQ(e.n2(k), dyad(1, 0, 0)[static_cast<std::size_t>(k - 1)]) << k;
        EXPECT_EQ(e.n3(k), dyad(0, 1, 0)[static_cast<std::size_t>(k - 1)]) << k;
    }
}

TEST(Jacobi3, RepeatedEigenvalues) {
    // I + 3 v v^T with v = (1, 1, 1)/sqrt 3: 4 along v, 1 twice across it.
    Eigen e({2, 1, 1, 1, 2, 1, 1, 1, 2});
    e.run();
    EXPECT_NEAR(e.d(1), 4.0, 1e-13);
    EXPECT_NEAR(e.d(2), 1.0, 1e-13);
    EXPECT_NEAR(e.d(3), 1.0, 1e-13);
    // Every entry of v v^T is (1/sqrt 3)^2 = 1/3, so the first dyad is known completely although
    // the other two directions are not.
    const double t = 1.0 / 3.0;
    expect_dyad(e.n1, {t, t, t, t, t, t, t, t, t}, 1e-13, "n1");
    // The plane across v: N2 + N3 = I - v v^T, N2 N3 = 0.
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            // With a double eigenvalue any orthogonal pair across v is a valid answer, so only the
            // sum of the two dyads is fixed: 2/3 on the diagonal and -1/3 elsewhere.
            const int32_t k = i + 3 * (j - 1);
            EXPECT_NEAR(e.n2(k) + e.n3(k), (i == j ? 1.0 : 0.0) - t, 1e-13) << i << j;
        }
    // This entry-by-entry sum equals (n2 . n3)^2, which vanishes only when the two directions are
    // orthogonal.
    double cross = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) cross += e.n2(i + 3 * (j - 1)) * e.n3(i + 3 * (j - 1));
    EXPECT_NEAR(cross, 0.0, 1e-13);
}

TEST(Jacobi3, ARotatedDiagonalTensor) {
    // A = R diag(7, -2, 3) R^T, R a rotation of 30 degrees about z then 45
    // degrees about x.
    const double c1 = std::cos(M_PI / 6), s1 = std::sin(M_PI / 6), c2 = std::cos(M_PI / 4), s2 = std::sin(M_PI / 4);
    const double rz[3][3] = {{c1, -s1, 0}, {s1, c1, 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, c2, -s2}, {0, s2, c2}};
    double r[3][3] = {};
    // R = Rx Rz, so the turn about z acts first. Reversing the product would give another tensor
    // with the same eigenvalues but other directions.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += rx[i][k] * rz[k][j];
    const double lam[3] = {7, -2, 3};
    std::array<double, 9> a{};
    // A_ij is the sum over k of R_ik lam_k R_jk, which makes column k of R the eigenvector of
    // lam[k]. The checks below rest on this.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) a[static_cast<std::size_t>(i + 3 * j)] += r[i][k] * lam[k] * r[j][k];
    Eigen e(a);
    e.run();
    EXPECT_NEAR(e.d(1), 7.0, 1e-12);
    EXPECT_NEAR(e.d(2), 3.0, 1e-12);
    EXPECT_NEAR(e.d(3), -2.0, 1e-12);
    // The eigenvalues 7, -2, 3 sort to 7, 3, -2, which takes columns 0, 2, 1.
    const int col[3] = {0, 2, 1}; // the columns of R in sorted order
    for (int32_t k = 1; k <= 3; ++k) {
        const int c = col[k - 1];
        expect_dyad(e.n(k), dyad(r[0][c], r[1][c], r[2][c]), 1e-12, "n" + std::to_string(k));
    }
}

TEST(Jacobi3, DyadsRebuildRandomSymmetricTensors) {
    // The fixed seed repeats the same sequence of tensors on each run, so the trial number printed
    // by a failure can be found again.
    std::mt19937 gen(104);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        std::array<double, 9> a{};
        // One draw fills both (i, j) and (j, i), because the decomposition into real orthogonal
        // dyads holds only for a symmetric tensor.
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                a[static_cast<std::size_t>(i + 3 * j)] = a[static_cast<std::size_t>(j + 3 * i)] = u(gen);
        Eigen e(a);
        e.run();
        EXPECT_GE(e.d(1), e.d(2));
        EXPECT_GE(e.d(2), e.d(3));
        for (int32_t k = 1; k <= 9; ++k) {
            // The spectral sum d1 N1 + d2 N2 + d3 N3 must return the input. It checks values and
            // directions together without knowing either beforehand.
            const double rebuilt = e.d(1) * e.n1(k) + e.d(2) * e.n2(k) + e.d(3) * e.n3(k);
            EXPECT_NEAR(rebuilt, a[static_cast<std::size_t>(k - 1)], 1e-9) << trial << " " << k;
        }
        // R_k are the law-order forms of N_k.
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_DOUBLE_EQ(e.r(k)(1), e.n(k)(1));
            EXPECT_DOUBLE_EQ(e.r(k)(4), e.n(k)(4));
            EXPECT_DOUBLE_EQ(e.r(k)(5), e.n(k)(7));
            EXPECT_DOUBLE_EQ(e.r(k)(6), e.n(k)(8));
        }
    }
}

class Jacobi3Stop : public testing::Sandbox {};

TEST_F(Jacobi3Stop, NoConvergenceStopsShowingTheTensor) {
    // A NaN entry never converges: the run stops instead of going on with
    // zero directions.
    Eigen e({1, std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<double>::quiet_NaN(), 2, 0, 0, 0,
             3});
    // A comparison with NaN is false, so the test for a small off-diagonal sum can't succeed and
    // the iteration limit has to end the run.
    EXPECT_EQ(exit_status_of([&] { e.run(); }), 1);
    EXPECT_NE(screen().find("TROP D ITERATIONS DANS JACOBI"), std::string::npos) << screen();
    // 3.0 is the last diagonal entry given above; finding it on the screen shows that the tensor
    // was printed along with the message.
    EXPECT_NE(screen().find("3.0000000000000000E+00"), std::string::npos) << screen();
    // The group appears as "?" because this test sets no current element. PoissonRefused sets one
    // and expects its group number instead.
    EXPECT_NE(screen().find("JACOBI3 - group ?: the eigenvalues of the tensor above do not converge"),
              std::string::npos)
        << screen();
}

TEST(Eigsrt, TheLaterOfEqualValuesComesFirst) {
    FArray<double> d(3), v(9);
    d(1) = 1.0;
    d(2) = 2.0;
    d(3) = 2.0;
    // Column j is filled with 3j - 2 to 3j, so the values themselves tell which column ended up
    // where.
    for (int32_t k = 1; k <= 9; ++k) v(k) = k;
    eigsrt(d.view(), v.view(), 3);
    EXPECT_EQ(d(1), 2.0);
    EXPECT_EQ(d(2), 2.0);
    EXPECT_EQ(d(3), 1.0);
    // Column 3 first, then column 2, then column 1.
    const double want[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(v(k), want[k - 1]) << k;
}

// ------------------------------------------------------------------ laws

struct LawPoint {
    // Several tests rely on fresh arrays holding zeros: PolynomialModuliAtZeroStrain, for one,
    // runs the law without ever setting a strain.
    FArray<double> d = FArray<double>(36), sig = FArray<double>(6), eps = FArray<double>(6);
    FArray<double> vprop = FArray<double>(10), values = FArray<double>(3);
    LawPoint(double e, double nu, double law) {
        // Words 2, 3 and 4 of vprop carry Young's modulus, Poisson's ratio and the law number. The
        // law number is a double, so values such as 2.5 can reach the law and have their own tests
        // below.
        vprop(2) = e;
        vprop(3) = nu;
        vprop(4) = law;
    }
    // The result is true when the law number was handled. On false, the stress is left as it was
    // before the call.
    bool run() { return option_law(d.view(), sig.view(), eps.view(), vprop.view(), values.view()); }
    // The shear words are engineering strains, twice the tensor components: a word of 2e-3 gives
    // the stress G times 2e-3.
    void strain(std::array<double, 6> s) {
        for (int32_t k = 1; k <= 6; ++k) eps(k) = s[static_cast<std::size_t>(k - 1)];
    }
};

TEST(OptionLaws, LinearElasticityUnderPureShear) {
    LawPoint p(1000.0, 0.25, 1.0);
    p.strain({0, 0, 0, 2e-3, 0, 0});
    ASSERT_TRUE(p.run());
    // For E = 1000 and nu = 0.25, G = 1000 / (2 x 1.25) = 400 and lambda = 250 / (1.25 x 0.5) =
    // 400. The diagonal term lambda + 2 G is then 1200.
    const double g = 400.0, lambda = 400.0;
    EXPECT_DOUBLE_EQ(p.sig(4), g * 2e-3);
    for (int32_t k : {1, 2, 3, 5, 6}) EXPECT_EQ(p.sig(k), 0.0) << k;
    EXPECT_DOUBLE_EQ(p.d.view()(1, 1, 6), lambda + 2 * g);
    EXPECT_DOUBLE_EQ(p.d.view()(2, 3, 6), lambda);
    EXPECT_DOUBLE_EQ(p.d.view()(6, 6, 6), g);
    EXPECT_EQ(p.d.view()(1, 4, 6), 0.0);
}

// Law 1's stress of the strain eps.
std::array<double, 6> law1(const std::array<double, 6> &eps, double e, double nu) {
    LawPoint p(e, nu, 1.0);
    p.strain(eps);
    p.run();
    std::array<double, 6> s{};
    for (int32_t k = 1; k <= 6; ++k) s[static_cast<std::size_t>(k - 1)] = p.sig(k);
    return s;
}

TEST(OptionLaws, CutOffLawUnderCompressionIsLinearElasticity) {
    // All principal strains must be negative here. The tensor shears are half the words, 2e-4,
    // -1e-4 and 3e-4, so the row nearest to zero, yy, is bounded by -1e-3 + 5e-4 = -5e-4.
    const std::array<double, 6> eps{-3e-3, -1e-3, -2e-3, 4e-4, -2e-4, 6e-4};
    const auto want = law1(eps, 1000.0, 0.25);
    LawPoint p(1000.0, 0.25, 2.0);
    p.strain(eps);
    ASSERT_TRUE(p.run());
    // The sweeps stop on an absolute off-diagonal sum of 1e-10, which for
    // strains of 1e-3 leaves the directions good to about 1e-7.
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(p.sig(k), want[static_cast<std::size_t>(k - 1)], 1e-9) << k;
}

TEST(OptionLaws, CutOffLawUnderCompressionHasTheElasticMatrix) {
    const std::array<double, 6> eps{-3e-3, -1e-3, -2e-3, 4e-4, -2e-4, 6e-4};
    LawPoint a(1000.0, 0.25, 1.0), b(1000.0, 0.25, 2.0);
    a.strain(eps);
    b.strain(eps);
    a.run();
    ASSERT_TRUE(b.run());
    for (int32_t k = 1; k <= 36; ++k) EXPECT_NEAR(b.d(k), a.d(k), 1e-9) << k;
}

// Central differences of the law's stress against its matrix D.
void expect_tangent(double law, const std::array<double, 6> &eps, double step, double tol) {
    LawPoint p(1000.0, 0.25, law);
    p.strain(eps);
    ASSERT_TRUE(p.run());
    FArray<double> d = p.d;
    // The tolerance is scaled by the largest entry of D, because many entries are zero or small
    // and a relative test on each would fail on rounding.
    double dmax = 0.0;
    for (int32_t k = 1; k <= 36; ++k) dmax = std::max(dmax, std::fabs(d(k)));
    for (int32_t j = 1; j <= 6; ++j) {
        std::array<double, 6> up = eps, down = eps;
        // Moving strain j alone gives column j of D. The central difference has an error of order
        // step squared, but a step that is too small loses digits in the subtraction.
        up[std::size_t(j - 1)] += step;
        down[std::size_t(j - 1)] -= step;
        LawPoint pu(1000.0, 0.25, law), pd(1000.0, 0.25, law);
        pu.strain(up);
        pd.strain(down);
        pu.run();
        pd.run();
        for (int32_t i = 1; i <= 6; ++i)
            EXPECT_NEAR((pu.sig(i) - pd.sig(i)) / (2 * step), d.view()(i, j, 6), tol * dmax)
                << "law " << law << " D(" << i << ", " << j << ")";
    }
}

TEST(OptionLaws, MatricesAreTheTangentsOfTheStresses) {
    // The principal strains stay well below zero, the closest bound being -1e-2 + 5e-3 = -5e-3, so
    // a step of 1e-6 never crosses the cut-off, where the stress has no single derivative. The row
    // bounds for x, y and z don't overlap either, so the three principal strains are distinct.
    const std::array<double, 6> eps{-3e-2, -1e-2, -2e-2, 4e-3, -2e-3, 6e-3};
    expect_tangent(2.0, eps, 1e-6, 1e-5);
    expect_tangent(3.0, eps, 1e-6, 1e-5);
    expect_tangent(4.0, eps, 1e-6, 1e-5);
}

TEST(OptionLaws, CutOffLawUnderTensionKeepsOneHundredthInSinglePrecision) {
    // Principal strains all positive (diagonal dominant).
    const std::array<double, 6> eps{3e-3, 1e-3, 2e-3, 4e-4, -2e-4, 6e-4};
    const auto want = law1(eps, 1000.0, 0.25);
    LawPoint p(1000.0, 0.25, 2.0);
    p.strain(eps);
    ASSERT_TRUE(p.run());
    // The law's factor is the float 0.01 widened to double, about 2.2e-10 below 0.01. On the first
    // stress, near 4.8, this makes a difference of about 1e-9, well above the tolerance of 1e-11,
    // so a double 0.01 would fail.
    const double h = static_cast<double>(0.01f);
    EXPECT_EQ(h, 0.009999999776482582);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(p.sig(k), h * want[static_cast<std::size_t>(k - 1)], 1e-11) << k;
}

TEST(OptionLaws, PolynomialModuliAtZeroStrain) {
    // At zero strain the polynomials reduce to their constant terms, 1.42e7 and 1.85e7. The
    // expected diagonal is 4.69e7, with no part played by the modulus and ratio passed here.
    LawPoint p(1000.0, 0.25, 3.0);
    ASSERT_TRUE(p.run());
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(p.sig(k), 0.0);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_DOUBLE_EQ(p.d.view()(i, j, 6), i == j ? 2 * 1.42e7 + 1.85e7 : 1.85e7) << i << j;
    // Coinciding principal strains: the pair moduli fall back to g = 2 Et,
    // which acts on the engineering shear with a half.
    for (int32_t i = 4; i <= 6; ++i) EXPECT_DOUBLE_EQ(p.d.view()(i, i, 6), 1.42e7) << i;
}

TEST(OptionLaws, PolynomialModulusAndItsTangent) {
    FArray<double> a(5);
    for (int32_t k = 1; k <= 5; ++k) a(k) = k;
    double es = 0.0, et = 0.0;
    // x = -2: Es = 16 - 16 + 12 - 8 + 5, Et = 80 - 64 + 36 - 16 + 5.
    for (double e : {2.0, -2.0}) {
        // Both signs of e must give the same moduli, taken at -|e|. With x = +2 the odd powers
        // would add instead, giving Es = 57 rather than 9. Et is the derivative of Es x, which
        // brings in the factors 5, 4, 3, 2, 1.
        coef(a.view(), e, es, et);
        EXPECT_DOUBLE_EQ(es, 9.0);
        EXPECT_DOUBLE_EQ(et, 41.0);
    }
}

TEST(OptionLaws, PolynomialLawWithCutOffUnderUniaxialCompression) {
    // e = (0, 0, -1e-3): principal strains 0, 0, -1e-3, t = -1e-3.
    LawPoint p(1000.0, 0.25, 4.0);
    p.strain({0, 0, -1e-3, 0, 0, 0});
    ASSERT_TRUE(p.run());
    const double x = -1e-3;
    // Coefficients run from the fourth power down to the constant. The first set is evaluated at
    // the principal strain and the second at the trace t; both are -1e-3 in this case.
    const double a[5] = {1.8032997316819e17, 9.5090765905e14, 2.89017052e12, -5.9456e8, 1.42e7};
    const double b[5] = {7.10114129009e17, 3.18690206281e15, 7.51426375e12, 1.53412e9, 1.85e7};
    const auto poly = [&](const double *c) {
        return c[0] * x * x * x * x + c[1] * x * x * x + c[2] * x * x + c[3] * x + c[4];
    };
    // Here es is about 1.691e7 and ks about 2.200e7, so the axial stress is about -38900. The two
    // lateral directions have no strain of their own and receive only the trace part, about
    // -22000.
    const double es = poly(a), ks = poly(b);
    EXPECT_NEAR(p.sig(3), es * x + ks * x, 1e-9 * std::fabs(es * x));
    EXPECT_NEAR(p.sig(1), ks * x, 1e-9 * std::fabs(ks * x));
    EXPECT_NEAR(p.sig(2), ks * x, 1e-9 * std::fabs(ks * x));
}

TEST(OptionLaws, LawTwelveSoftensThePositiveComponents) {
    // The factors are floats widened to double, as the law uses them; double literals would miss
    // the EXPECT_DOUBLE_EQ checks. With k near 800, the first stress is 0.9 x 3 x 800 x 1e-3 =
    // 2.16 and the lateral ones are 0.72.
    const double k = static_cast<double>(0.8f) * 1000.0, soft = static_cast<double>(0.9f);
    LawPoint p(1000.0, 0.25, 12.0);
    p.strain({1e-3, 0, 0, 0, 0, 0});
    ASSERT_TRUE(p.run());
    EXPECT_DOUBLE_EQ(p.sig(1), soft * 3 * k * 1e-3);
    EXPECT_DOUBLE_EQ(p.sig(2), soft * k * 1e-3);
    EXPECT_DOUBLE_EQ(p.sig(3), soft * k * 1e-3);
    // Softening works by rows: where a stress component is positive, its row of D takes the same
    // factor as the stress, so D(2, 1) is reduced because the second stress is positive.
    EXPECT_DOUBLE_EQ(p.d.view()(1, 1, 6), soft * 3 * k);
    EXPECT_DOUBLE_EQ(p.d.view()(2, 1, 6), soft * k);
    EXPECT_DOUBLE_EQ(p.d.view()(4, 4, 6), k); // zero shear stress: row kept
    // Under compression nothing is softened.
    p.strain({-1e-3, 0, 0, 0, 0, 0});
    p.run();
    EXPECT_DOUBLE_EQ(p.sig(1), -3 * k * 1e-3);
    EXPECT_DOUBLE_EQ(p.d.view()(1, 1, 6), 3 * k);
}

TEST(OptionLaws, LawNumbersFiveAndAboveAreLawTwelveButThirteen) {
    for (double law : {7.0, 20.0}) {
        LawPoint p(1000.0, 0.25, law), q(1000.0, 0.25, 12.0);
        // The mixed strain reaches both branches: before softening the stresses are about 0.8, -4,
        // -0.8 and 0.8 (xy), so some rows are reduced and others kept.
        p.strain({1e-3, -2e-3, 0, 1e-3, 0, 0});
        q.strain({1e-3, -2e-3, 0, 1e-3, 0, 0});
        ASSERT_TRUE(p.run());
        q.run();
        for (int32_t i = 1; i <= 36; ++i) EXPECT_EQ(p.d(i), q.d(i)) << law;
        for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(p.sig(i), q.sig(i)) << law;
    }
    const double k = static_cast<double>(0.8f) * 1000.0;
    LawPoint p(1000.0, 0.25, 13.0);
    p.strain({1e-3, -1e-3, 0, 0, 0, 0});
    ASSERT_TRUE(p.run());
    // Law 13 acts on the diagonal term of the positive strain, lowering 3 k to 2.01 k. The
    // compressed and the unstrained directions keep 3 k, and the coupling stays k. The first
    // stress is then about 1.608 - 0.8 = 0.808.
    EXPECT_DOUBLE_EQ(p.d.view()(1, 1, 6), k * (2 + static_cast<double>(0.01f)));
    EXPECT_DOUBLE_EQ(p.d.view()(2, 2, 6), 3 * k);
    EXPECT_DOUBLE_EQ(p.d.view()(3, 3, 6), 3 * k);
    EXPECT_DOUBLE_EQ(p.d.view()(1, 2, 6), k);
    EXPECT_DOUBLE_EQ(p.sig(1), k * (2 + static_cast<double>(0.01f)) * 1e-3 - k * 1e-3);
}

TEST(OptionLaws, NumbersWithoutALawLeaveTheirOutputs) {
    for (double law : {0.0, 1.5, 4.5}) {
        LawPoint p(1000.0, 0.25, law);
        // The 7 is a marker: if it survives the call, the law wrote nothing there. In the case of
        // 2.5 below, the same marker must instead be overwritten by zero.
        p.sig(1) = 7.0;
        p.strain({1e-3, 0, 0, 0, 0, 0});
        EXPECT_FALSE(p.run()) << law;
        EXPECT_EQ(p.sig(1), 7.0);
    }
    // Between 2 and 4 but not an integer: the principal laws give zeros.
    LawPoint p(1000.0, 0.25, 2.5);
    p.sig(1) = 7.0;
    p.d(1) = 7.0;
    p.strain({1e-3, 0, 0, 0, 0, 0});
    ASSERT_TRUE(p.run());
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(p.sig(k), 0.0);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_EQ(p.d(k), 0.0);
}

struct PoissonCase {
    double law, nu;
    const char *routine;
};

// Two bases are combined: the sandbox supplies the captured screen output, and the parameter
// interface supplies the law, the ratio and the routine name expected in the message.
class PoissonRefused : public testing::Sandbox, public ::testing::WithParamInterface<PoissonCase> {};

TEST_P(PoissonRefused, NamingTheGroup) {
    const PoissonCase &t = GetParam();
    // The message finds its group through global state: the current element is 2, and kpgre(2)
    // gives group 5. Both must be set before the law runs.
    model::kpgre.allocate(3);
    model::kpgre(2) = 5;
    assmie.element = 2;
    LawPoint p(1000.0, t.nu, t.law);
    p.strain({-1e-3, 0, 0, 0, 0, 0});
    EXPECT_EQ(exit_status_of([&] { p.run(); }), 1);
    // The accepted range is open. At nu = 0.5 the factor 1 - 2 nu is zero and at nu = -1 the
    // factor 1 + nu is zero, and both are divisors in the elastic moduli, so the end points are
    // refused too.
    const std::string want = std::string(" STOP : ") + t.routine + " - group 5: Poisson's ratio";
    EXPECT_NE(screen().find(want), std::string::npos) << screen();
    EXPECT_NE(screen().find("outside (-1, 0.5)"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(LawsOneAndTwo, PoissonRefused,
                         ::testing::Values(PoissonCase{1.0, 0.5, "ELAS02"}, PoissonCase{1.0, -1.0, "ELAS02"},
                                           PoissonCase{1.0, 0.7, "ELAS02"}, PoissonCase{2.0, 0.5, "SIGMAA"},
                                           PoissonCase{2.0, -1.0, "SIGMAA"}));

TEST(OptionLaws, PoissonJustInsideTheRangeIsAccepted) {
    // Close to the ends the moduli are large but finite: at nu = 0.4999, lambda = 499.9 / (1.4999
    // x 0.0002), about 1.67e6.
    for (double nu : {0.4999, -0.9999}) {
        LawPoint p(1000.0, nu, 1.0);
        p.strain({1e-3, 0, 0, 0, 0, 0});
        EXPECT_TRUE(p.run());
        EXPECT_TRUE(std::isfinite(p.sig(1)));
    }
}

} // namespace
} // namespace voran
