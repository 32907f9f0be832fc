// The wind response tools of module ZEZE against known answers: the
// one-point turbulence spectra computed by hand (and their finite limits at
// n = 0), the coherence, the admittance and the cross-spectral density of
// two nodes; Simpson's rule of the spectral computation; the complex LU
// (callu, caldet, sustinv) against a dense complex solve; the products with
// the buffeting load matrix against dense products; the buffeting matrices
// of the spectral and time domains; the derivative tables (interp2) and the
// self-excited forces at omega = 0 as the limit of small omega.
#include "modules/wind/zeze.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// ------------------------------------------------------------ spectra

struct SpectrumCase {
    // Doubles as the suffix of the generated test's name, so it must be unique in the table and
    // hold just letters, digits or underscores, as GoogleTest requires.
    const char *name;
    std::function<double(double)> routine; // S(n) at the case's point
    // Valid for n > 0 only: the formulas divide by n, so the limit at zero has to be approached
    // with a tiny n.
    std::function<double(double)> by_hand;
};

// U = 30 m/s, I = 0.15, L = 120 m, z = 40 m: each formula with the
// widened constants written out.
constexpr double kU = 30.0, kI = 0.15, kL = 120.0, kZ = 40.0;
// (0.15 * 30)^2 = 20.25, the variance that scales the whole table of spectra.
constexpr double kVar = (kI * kU) * (kI * kU);

// Shared form of the spectra that depend on height: variance * a f / n / (1 + b f)^(5/3), with f =
// n z / U. At n = 0.25, f = 0.25 * 40 / 30 = 0.333. The exponent is 5/3 rounded to single
// precision; the exact 5/3 would shift the result by about 1e-7, far beyond the 1e-13 tolerance of
// the test.
double height_form(double n, double a, double b) {
    const double f = n * kZ / kU;
    return kVar * a * f / n / std::pow(1.0 + b * f, 1.6666669845581055);
}

const SpectrumCase kSpectra[] = {
    {"skarmu", [](double n) { return skarmu(n, kL, kU, kI); },
     [](double n) {
         // Reduced frequency on the turbulence length instead of the height: at n = 0.25, x = 0.25
         // * 120 / 30 = 1.
         const double x = n * kL / kU;
         return kVar * 4.0 * x / n / std::pow(1.0 + 70.69999694824219 * x * x, 0.8333333134651184);
     }},
    {"skarme", [](double n) { return skarme(n, kL, kU, kI); },
     [](double n) {
         const double x = n * kL / kU, y = 4.0 * x * x;
         return kVar * (4.0 * x / n) * (1.0 + 188.39999389648438 * y) /
                std::pow(1.0 + 70.69999694824219 * y, 1.8333332538604736);
     }},
    {"skaimu", [](double n) { return skaimu(n, kZ, kU, kI); }, [](double n) { return height_form(n, 17.0, 33.0); }},
    {"skaimv", [](double n) { return skaimv(n, kZ, kU, kI); },
     [](double n) { return height_form(n, 4.199999809265137, 9.5); }},
    {"skaimw", [](double n) { return skaimw(n, kZ, kU, kI); },
     [](double n) { return height_form(n, 1.399999976158142, 5.300000190734863); }},
    {"ssimiu", [](double n) { return ssimiu(n, kZ, kU, kI); }, [](double n) { return height_form(n, 32.0, 50.0); }},
    {"ssimiv", [](double n) { return ssimiv(n, kZ, kU, kI); }, [](double n) { return height_form(n, 2.5, 9.5); }},
    {"ssimiw", [](double n) { return ssimiw(n, kZ, kU, kI); },
     [](double n) { return height_form(n, 0.5600000023841858, 10.0); }},
    {"sharru", [](double n) { return sharru(n, kU, kI); },
     [](double n) {
         // The length 1800 is part of the formula, which is why sharru takes neither a length nor
         // a height. At n = 0.25, x = 1800 * 0.25 / 30 = 15.
         const double x = 1800.0 * n / kU;
         return kVar * 0.6499999761581421 * x / n / std::pow(2.0 + x * x, 0.8333330154418945);
     }},
    {"sdavenu", [](double n) { return sdavenu(n, kU, kI); },
     [](double n) {
         const double x = 1200.0 * n / kU;
         return kVar * 0.6499999761581421 * x / n / std::pow(1.0 + x * x, 1.3333330154418945);
     }},
};

class Spectra : public ::testing::TestWithParam<SpectrumCase> {};

// The first check uses a relative tolerance, since the densities vary strongly between the three
// frequencies. The second calls the routine at exactly n = 0, where a plain evaluation would be 0
// / 0, and compares it with the hand formula at n = 1e-9.
TEST_P(Spectra, FormulaAtAPointAndFiniteLimitAtZeroFrequency) {
    const SpectrumCase &c = GetParam();
    for (double n : {0.013, 0.25, 1.7}) EXPECT_NEAR(c.routine(n), c.by_hand(n), 1e-13 * c.by_hand(n)) << n;
    // At n = 0 the limit of n -> 0+.
    const double at_zero = c.routine(0.0), near_zero = c.by_hand(1e-9);
    EXPECT_TRUE(std::isfinite(at_zero));
    // The hand formula at 1e-9 is itself slightly off the limit. The largest gap is that of
    // ssimiu: 50 f = 6.7e-8, times 5/3, gives about 1.1e-7, which 1e-6 leaves room for.
    EXPECT_NEAR(at_zero, near_zero, 1e-6 * near_zero);
}

INSTANTIATE_TEST_SUITE_P(OnePoint, Spectra, ::testing::ValuesIn(kSpectra),
                         [](const ::testing::TestParamInfo<SpectrumCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Turbulence, CoherenceAndAdmittance) {
    // With no separation the exponent is zero whatever the frequency, speeds and coefficients, so
    // the result must be exactly 1.
    EXPECT_EQ(coher(2.0, 30.0, 40.0, 8.0, 10.0, 12.0, 0.0, 0.0, 0.0), 1.0);
    // exp(-n |C d| / mean U): 3-4-5 separation weighted by the coefficients.
    EXPECT_NEAR(coher(0.5, 20.0, 30.0, 1.0, 2.0, 1.0, 3.0, 2.0, 0.0), std::exp(-0.5 * 5.0 / 25.0), 1e-15);

    // At zero frequency x = 0 and the formula below becomes 0 / 0; the limit 1 is required
    // exactly.
    EXPECT_EQ(admidav(0.0, 30.0, 20.0), 1.0);
    // x = 7 n B / U, here 0.01 * 7 / 30 * 20 = 0.0467.
    const double x = 0.01 * 7.0 / 30.0 * 20.0;
    EXPECT_NEAR(admidav(0.01, 30.0, 20.0), 2.0 * (x - 1.0 + std::exp(-x)) / (x * x), 1e-15);
    // Here x = 4.7e-6 and the numerator x - 1 + exp(-x) is about 1.1e-11. Rounding of order 1e-16
    // in it is already a relative error of 1e-5, hence the loose tolerance.
    EXPECT_NEAR(admidav(1e-6, 30.0, 20.0), 1.0, 1e-5);
    // Large x: 2 / x.
    const double big = 500.0 * 7.0 / 30.0 * 20.0;
    // For large x the exponential vanishes and the admittance is (2 / x)(1 - 1 / x). Multiplied by
    // x / 2 it misses 1 by 1 / x, which is the tolerance used.
    EXPECT_NEAR(admidav(500.0, 30.0, 20.0) * big / 2.0, 1.0, 1.0 / big + 1e-12);
}

// Three nodes: 1 and 2 at one point of zone 1, 3 in zone 2; node speeds.
class Denspec : public FeFixture {
  protected:
    WindAxes dvent{3, 3};

    void SetUp() override {
        FeFixture::SetUp();
        codl.nnt = 3;
        model::vcorg.allocate(9);
        // Three coordinates per node, node after node: nodes 1 and 2 coincide at (0, 0, 40) and
        // node 3 lies 30 m away along y.
        const double coords[9] = {0, 0, 40, 0, 0, 40, 0, 30, 40};
        for (int k = 1; k <= 9; ++k) model::vcorg(k) = coords[k - 1];
        dvent.fill(0.0);
        // Identity axes: the wind directions are the global ones, so the 30 m between nodes 1 and
        // 3 is a separation along the second wind axis.
        for (int i = 1; i <= 3; ++i) dvent(i, i) = 1.0;
        zeze_m::vturb.allocate(50);
        zeze_m::vturb.fill(0.0);
        for (int z = 0; z < 2; ++z) {
            // Each zone owns 25 consecutive values. The tests rely on slots 4 to 6 as the
            // intensities of u, v, w, 7 to 9 as lengths (107, 108, 109), 16 to 24 as coherence
            // coefficients that differ between the zones, and 25 as the spectrum type.
            const int64_t b = 25 * z;
            zeze_m::vturb(b + 4) = 0.1;
            zeze_m::vturb(b + 5) = 0.08;
            zeze_m::vturb(b + 6) = 0.05;
            for (int w = 7; w <= 9; ++w) zeze_m::vturb(b + w) = 100.0 + w;
            for (int w = 16; w <= 24; ++w) zeze_m::vturb(b + w) = 2.0 + z + 0.1 * w;
            zeze_m::vturb(b + 25) = 1.0;
        }
        zeze_m::ktytrb.allocate(3);
        zeze_m::ktytrb(1) = 1;
        zeze_m::ktytrb(2) = 1;
        zeze_m::ktytrb(3) = 2;
        zeze_m::vvtsn.allocate(3);
        zeze_m::vvtsn(1) = 30.0;
        zeze_m::vvtsn(2) = 30.0;
        zeze_m::vvtsn(3) = 35.0;
        zeze_m::velev.allocate(3);
        zeze_m::velev.fill(40.0);
    }

    // The value starts at -1, which no density can be, so a call that leaves its output untouched
    // can be told from one that writes zero.
    double s(int32_t a, int32_t b, int32_t k, double n = 0.2) {
        double value = -1.0;
        denspec(dvent, n, a, b, k, value);
        return value;
    }
};

TEST_F(Denspec, SamePointGivesTheOnePointSpectrum) {
    EXPECT_NEAR(s(1, 2, 1), skarmu(0.2, 107.0, 30.0, 0.1), 1e-14);
    EXPECT_NEAR(s(1, 2, 2), skarme(0.2, 108.0, 30.0, 0.08), 1e-14);
    EXPECT_NEAR(s(1, 2, 3), skarme(0.2, 109.0, 30.0, 0.05), 1e-14);
    // There is no fourth turbulence component: denspec must return without writing, and the
    // initial -1 survives.
    EXPECT_EQ(s(1, 2, 4), -1.0);
}

TEST_F(Denspec, TwoZonesAveragesTheCoherenceAndTheFirstZoneChoosesTheFamily) {
    zeze_m::vturb(50) = 2.0; // zone 2 Kaimal: not used when node 1 comes first
    // Slot 19 weights the separation along y for component u: (3.9 + 4.9) / 2 = 4.4. The coherence
    // is then exp(-0.2 * 4.4 * 30 / 32.5) = exp(-0.812), with 32.5 the mean of the speeds 30 and
    // 35.
    const double cy = 0.5 * ((2.0 + 0.1 * 19) + (3.0 + 0.1 * 19));
    const double coherence = std::exp(-0.2 * cy * 30.0 / 32.5);
    // Geometric mean of the two one-point densities, each at its own node's speed. Length 107 and
    // intensity 0.1 are the same in both zones, and both factors use the von Karman form of the
    // first node's zone.
    const double expected = std::sqrt(skarmu(0.2, 107.0, 30.0, 0.1) * skarmu(0.2, 107.0, 35.0, 0.1)) * coherence;
    EXPECT_NEAR(s(1, 3, 1), expected, 1e-14 * expected);
    // Harris: v and w are 4/3 of u.
    zeze_m::vturb(25) = 4.0;
    EXPECT_NEAR(s(1, 2, 2), 4.0 / 3.0 * sharru(0.2, 30.0, 0.1), 1e-14);
    // Davenport: no v.
    zeze_m::vturb(25) = 5.0;
    EXPECT_EQ(s(1, 2, 2), 0.0);
    EXPECT_NEAR(s(1, 2, 1), sdavenu(0.2, 30.0, 0.1), 1e-14);
}

TEST_F(Denspec, KeptPointSpectraGiveTheSameDensities) {
    // The zones now have types 1 and 3. Since the first node's zone chooses the family, node 1 is
    // needed with type 1 in pair (1, 3) and with type 3 in pair (3, 1), so a kept spectrum must
    // not be reused across families.
    zeze_m::vturb(50) = 3.0;
    // The same object lives through the whole frequency loop: the repeated 0.2 can reuse what was
    // kept, while 0.7 and 0.0 must replace it. Equality is exact because keeping a value must not
    // alter the arithmetic.
    PointSpectra kept;
    for (double n : {0.2, 0.2, 0.7, 0.0})
        for (int32_t a = 1; a <= 3; ++a)
            for (int32_t b = 1; b <= 3; ++b)
                for (int32_t k = 1; k <= 3; ++k) {
                    double with = -1.0;
                    denspec(dvent, n, a, b, k, with, &kept);
                    EXPECT_EQ(with, s(a, b, k, n)) << n << ' ' << a << ' ' << b << ' ' << k;
                }
}

TEST_F(Denspec, NodeWithoutWindGivesNothingButTheTypeIsStillChecked) {
    zeze_m::vvtsn(1) = 0.0;
    EXPECT_EQ(s(1, 2, 1), 0.0);
    // Type 7 is not a known family. Node 1 has no wind and the density would be zero, yet node 2
    // still has some, so the call must stop with code 1001.
    zeze_m::vturb(25) = 7.0;
    EXPECT_EQ(stops([&] { s(1, 2, 1); }), 1);
    EXPECT_EQ(status_code(), "1001");
    // Type 7 is still set, but with both speeds zero the call is expected to return 0 instead of
    // stopping.
    zeze_m::vvtsn(2) = 0.0;
    EXPECT_EQ(s(1, 2, 1), 0.0);
}

TEST(Fintsim, ConstantSpectrumGivesTheWeightsOfTheRule) {
    for (int32_t n : {1, 5, 1024}) {
        std::vector<double> y(size_t(2 * n), 1.0);
        // The step is the interval over 2 n. The weights add up to 6 n + 2: for n = 3, 5 + 2 + 4 +
        // 2 + 4 + 3 = 20.
        const double h = (3.0 - 1.0) / (2.0 * n);
        EXPECT_NEAR(fintsim(FView<double>(y.data(), 2 * n), 1.0, 3.0, n), (6.0 * n + 2.0) * h / 3.0, 1e-13) << n;
    }
    // Weights 5, 2, 4, ..., 2, 4, 3 on one sample at a time.
    std::vector<double> y(6, 0.0);
    const double weights[6] = {5, 2, 4, 2, 4, 3};
    for (size_t k = 0; k < 6; ++k) {
        std::fill(y.begin(), y.end(), 0.0);
        y[k] = 1.0;
        // The interval 0 to 6 with n = 3 makes the step 1, so a single unit sample returns its
        // weight over 3.
        EXPECT_NEAR(fintsim(FView<double>(y.data(), 6), 0.0, 6.0, 3), weights[k] / 3.0, 1e-15) << k;
    }
}

// ------------------------------------------------------- complex LU

using Dense = std::vector<std::vector<Complex>>;

// The generator is passed by reference and advances, so successive calls give different matrices,
// while the fixed seeds keep each run repeatable.
Dense random_dense(int n, std::mt19937 &rng) {
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    Dense a(static_cast<size_t>(n), std::vector<Complex>(static_cast<size_t>(n)));
    for (auto &row : a)
        for (auto &x : row) x = Complex(v(rng), v(rng));
    return a;
}

// Builds a fresh copy in the packed form of the routines, two doubles per complex term. Callers
// need a new copy for each factorization because the factors replace the matrix.
FArray<double> packed(const Dense &a) {
    const int n = int(a.size());
    FArray<double> z(2 * int64_t{n} * n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) set_centry(z.view(), i, j, n, a[size_t(i - 1)][size_t(j - 1)]);
    return z;
}

// det by Gaussian elimination with partial pivoting on the largest modulus.
Complex dense_det(Dense a) {
    const size_t n = a.size();
    Complex det(1.0, 0.0);
    for (size_t j = 0; j < n; ++j) {
        size_t p = j;
        for (size_t i = j + 1; i < n; ++i)
            if (std::abs(a[i][j]) > std::abs(a[p][j])) p = i;
        // Exchanging two rows changes the sign of the determinant, so each swap is paid back here.
        if (p != j) {
            std::swap(a[p], a[j]);
            det = -det;
        }
        det *= a[j][j];
        for (size_t i = j + 1; i < n; ++i) {
            // The factor is taken before the row update, because the update starts at k = j and
            // clears a[i][j]. The pivot must be non-zero, which holds for the random matrices
            // passed in.
            const Complex f = a[i][j] / a[j][j];
            for (size_t k = j; k < n; ++k) a[i][k] -= f * a[j][k];
        }
    }
    return det;
}

TEST(ComplexLu, SolveAndDeterminantAgainstDenseElimination) {
    std::mt19937 rng(84);
    for (int n : {1, 2, 5, 9}) {
        const Dense a = random_dense(n, rng);
        FArray<double> z = packed(a);
        FArray<int32_t> indx(n);
        Complex d;
        int32_t flag = 0;
        callu(z.view(), n, n, indx.view(), d, flag);
        EXPECT_EQ(flag, 1);
        // A x = b with b having leading zeros (the forward sweep starts later).
        std::vector<Complex> x(static_cast<size_t>(n));
        std::uniform_real_distribution<double> v(-1.0, 1.0);
        for (auto &c : x) c = Complex(v(rng), v(rng));
        // The solution x is drawn first and b computed as A x. sustinv overwrites b with its
        // solution, which can then be compared with x term by term.
        FArray<double> b(2 * int64_t{n});
        for (int i = 1; i <= n; ++i) {
            Complex sum(0.0, 0.0);
            for (int j = 1; j <= n; ++j) sum += a[size_t(i - 1)][size_t(j - 1)] * x[size_t(j - 1)];
            b(2 * i - 1) = sum.real();
            b(2 * i) = sum.imag();
        }
        sustinv(z.view(), n, n, indx.view(), b.view());
        for (int i = 1; i <= n; ++i) {
            EXPECT_NEAR(b(2 * i - 1), x[size_t(i - 1)].real(), 1e-11) << n << ' ' << i;
            EXPECT_NEAR(b(2 * i), x[size_t(i - 1)].imag(), 1e-11) << n << ' ' << i;
        }

        // z now holds the LU factors, so the determinant needs the matrix packed again.
        FArray<double> y = packed(a);
        Complex det;
        caldet(y.view(), n, indx.view(), det);
        const Complex ref = dense_det(a);
        EXPECT_NEAR(std::abs(det - ref), 0.0, 1e-12 * std::abs(ref)) << n;
    }
}

TEST(ComplexLu, InverseOfTheImpedanceAndSingularMatrices) {
    std::mt19937 rng(7);
    const int n = 4;
    const Dense a = random_dense(n, rng);
    FArray<double> z = packed(a), h(2 * n * n);
    FArray<int32_t> indx(n);
    invmatc(z.view(), h.view(), n, indx.view());
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            Complex sum(0.0, 0.0);
            // Multiplies by the untouched dense matrix, not by z, which was handed to invmatc as
            // working input. The product must be the identity.
            for (int k = 1; k <= n; ++k) sum += a[size_t(i - 1)][size_t(k - 1)] * centry(h.view(), k, j, n);
            EXPECT_NEAR(std::abs(sum - Complex(i == j ? 1.0 : 0.0, 0.0)), 0.0, 1e-12);
        }

    // A row of zeros: det 0.  Two equal rows: the tiny pivot, det 0 too.
    Dense zero_row = a;
    zero_row[2].assign(size_t(n), Complex(0.0, 0.0));
    FArray<double> s = packed(zero_row);
    // Starts at a non-zero value, so the zero expected below has to be written by caldet.
    Complex det(5.0, 5.0);
    caldet(s.view(), n, indx.view(), det);
    EXPECT_EQ(det, Complex(0.0, 0.0));
    Dense equal_rows = a;
    equal_rows[3] = equal_rows[1];
    FArray<double> e = packed(equal_rows);
    caldet(e.view(), n, indx.view(), det);
    // Elimination of equal rows leaves a pivot that is tiny rather than exactly zero, so the
    // determinant is bounded instead of compared with 0.
    EXPECT_LT(std::abs(det), 1e-12);
}

TEST(ComplexLu, SmithDivisionAndFlutterMatrix) {
    // The divisor is almost purely imaginary, so Smith's method has to scale by the imaginary
    // part.
    const Complex q = smith_divide(Complex(3.0, -4.0), Complex(1e-3, 2.0));
    const Complex ref = Complex(3.0, -4.0) / Complex(1e-3, 2.0);
    EXPECT_NEAR(std::abs(q - ref), 0.0, 1e-15 * std::abs(ref));
    // Z = p^2 M + p (C - A) + K - B for 2 x 2 matrices.
    FArray<double> m(4), k(4), c(4), a(4), b(4), z(8);
    // Each term of Z depends on the same term of the five matrices, so one flat index is enough.
    // For i = 1: 2 p^2 + 0.25 p + 8 = 0.105 - 1.9i.
    for (int i = 1; i <= 4; ++i) {
        m(i) = 1.0 + i;
        k(i) = 10.0 * i;
        c(i) = 0.5 * i;
        a(i) = 0.25;
        b(i) = 2.0;
    }
    const Complex p(-0.3, 2.0);
    matflt(m.view(), k.view(), c.view(), a.view(), b.view(), p, z.view(), 2);
    for (int i = 1; i <= 4; ++i) {
        const Complex expected = p * p * m(i) + p * (c(i) - a(i)) + (k(i) - b(i));
        EXPECT_NEAR(std::abs(Complex(z(2 * i - 1), z(2 * i)) - expected), 0.0, 1e-13);
    }
}

// ------------------------------------------------- products with D

// A random non-symmetric skyline matrix and its dense form.
struct RandomSkyline {
    int32_t n;
    // khj(j) is the number of stored terms above the diagonal in column j; klj is derived from it
    // by profmat.
    FArray<int32_t> khj, klj;
    // n + 1 pointers: column j occupies kld(j) to kld(j + 1) - 1 in both s (upper triangle) and l
    // (the mirrored lower terms).
    FArray<int64_t> kld;
    FArray<double> d, s, l;
    std::vector<std::vector<double>> dense;

    // Hands out views on the arrays of this object, which must therefore outlive the matrix.
    SkylineMatrix matrix() { return {d.view(), s.view(), l.view()}; }
};

RandomSkyline random_skyline(int32_t n, std::mt19937 &rng) {
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    RandomSkyline r{n, FArray<int32_t>(n), FArray<int32_t>(n), FArray<int64_t>(int64_t{n} + 1), {}, {}, {}, {}};
    r.kld(1) = 1;
    for (int32_t j = 1; j <= n; ++j) {
        // Column 1 has nothing above its diagonal. The others draw a height from 0 (diagonal
        // alone) to j - 1 (up to row 1).
        r.khj(j) = j == 1 ? 0 : std::uniform_int_distribution<int32_t>(0, j - 1)(rng);
        r.kld(j + 1) = r.kld(j) + r.khj(j);
    }
    profmat(r.khj.view(), r.klj.view(), n);
    // If all heights are drawn as zero there are no off-diagonal terms; one is still allocated so
    // the arrays are not empty.
    const int64_t terms = std::max<int64_t>(r.kld(n + 1) - 1, 1);
    r.d.allocate(n);
    r.s.allocate(terms);
    r.l.allocate(terms);
    r.dense.assign(size_t(n), std::vector<double>(size_t(n), 0.0));
    for (int32_t j = 1; j <= n; ++j) {
        r.d(j) = v(rng);
        r.dense[size_t(j - 1)][size_t(j - 1)] = r.d(j);
        for (int32_t i = j - r.khj(j); i < j; ++i) {
            // A column is stored downwards and ends just above the diagonal. With j = 4, height 2,
            // kld(4) = 3 and kld(5) = 5, row 2 is at 5 - 2 = 3 and row 3 at 5 - 1 = 4.
            const int64_t k = r.kld(j + 1) - (j - i);
            r.s(k) = v(rng);
            r.l(k) = v(rng);
            r.dense[size_t(i - 1)][size_t(j - 1)] = r.s(k);
            r.dense[size_t(j - 1)][size_t(i - 1)] = r.l(k);
        }
    }
    return r;
}

TEST(BuffetingProducts, AgainstDenseProducts) {
    std::mt19937 rng(1984);
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    for (int trial = 0; trial < 5; ++trial) {
        const int32_t n = 11, m = 3;
        RandomSkyline r = random_skyline(n, rng);
        const auto &a = r.dense;

        FArray<double> x(n), out(n);
        for (int32_t i = 1; i <= n; ++i) x(i) = i % 3 == 0 ? 0.0 : v(rng);
        // Filled with a foreign value: prodvct must overwrite its output, not add to it. The fills
        // of p3 and p4 below serve the same purpose.
        out.fill(9.0);
        prodvct(x.view(), r.matrix(), r.kld.view(), r.khj.view(), r.klj.view(), out.view(), n);
        for (int32_t i = 1; i <= n; ++i) {
            double ref = 0.0;
            for (int32_t j = 1; j <= n; ++j) ref += a[size_t(i - 1)][size_t(j - 1)] * x(j);
            EXPECT_NEAR(out(i), ref, 1e-14) << trial << ' ' << i;
        }

        FArray<double> w(2 * int64_t{m} * n), p3(2 * int64_t{m} * n), p4(2 * int64_t{m} * n);
        for (int64_t k = 1; k <= w.size(); ++k) w(k) = v(rng);
        p3.fill(7.0);
        p4.fill(7.0);
        prodmat3(w.view(), r.matrix(), r.kld.view(), r.khj.view(), r.klj.view(), p3.view(), m, n);
        prodmat4(w.view(), r.matrix(), r.kld.view(), r.khj.view(), r.klj.view(), p4.view(), m, n);
        for (int32_t j = 1; j <= m; ++j)
            for (int32_t c = 1; c <= n; ++c) {
                Complex ad(0.0, 0.0), adt(0.0, 0.0);
                for (int32_t k = 1; k <= n; ++k) {
                    // prodmat3 is compared with W D and prodmat4 with W times the transpose of D.
                    // D is not symmetric, so exchanging the two would show.
                    ad += centry(w.view(), j, k, m) * a[size_t(k - 1)][size_t(c - 1)];
                    adt += centry(w.view(), j, k, m) * a[size_t(c - 1)][size_t(k - 1)];
                }
                EXPECT_NEAR(std::abs(centry(p3.view(), j, c, m) - ad), 0.0, 1e-14) << trial;
                EXPECT_NEAR(std::abs(centry(p4.view(), j, c, m) - adt), 0.0, 1e-14) << trial;
            }
    }
}

TEST(BuffetingProducts, ProdmatAddsRTransposedAR) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    const int32_t m = 4, n = 3;
    FArray<double> r(m * n), a(m * m), g(n * n);
    for (int64_t k = 1; k <= r.size(); ++k) r(k) = v(rng);
    for (int64_t k = 1; k <= a.size(); ++k) a(k) = v(rng);
    // The ones, matched by ref = 1.0 below, show that prodmat adds to g instead of replacing it.
    g.fill(1.0);
    prodmat(r.view(), a.view(), g.view(), n, m);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            double ref = 1.0;
            for (int32_t k = 1; k <= m; ++k)
                for (int32_t l = 1; l <= m; ++l) ref += r(k + m * (i - 1)) * a(k + m * (l - 1)) * r(l + m * (j - 1));
            EXPECT_NEAR(g(i + n * (j - 1)), ref, 1e-14);
        }
}

// ---------------------------------------------------- wind on beams

// Two beams 1-2 and 2-3 (three nodes of six degrees of freedom, node 1
// fixed: equations 1 to 12 on a full profile), oblique frames and wind.
class BeamWind : public FeFixture {
  protected:
    // Eighteen degrees of freedom less the six of the fixed node 1.
    static constexpr int32_t kNeq = 12;
    FArray<double> d1, s1, l1, d2, s2, l2;

    void SetUp() override {
        FeFixture::SetUp();
        codl.nnt = 3;
        profi.nelp = 2;
        profi.ngrpp = 1;
        reso.neq = kNeq;
        model::knte.allocate(4);
        for (int k = 1; k <= 4; ++k) model::knte(k) = (k + 2) / 2; // 1 2 2 3
        model::kpnte.allocate(3);
        for (int k = 1; k <= 3; ++k) model::kpnte(k) = 2 * k - 1;
        model::kpgre.allocate(2);
        model::kpgre.fill(1);
        model::kdlnc.allocate(4);
        // Number of degrees of freedom before each node: 0, 6, 12, and 18 as the closing entry.
        for (int k = 1; k <= 4; ++k) model::kdlnc(k) = 6 * (k - 1);
        model::kneq.allocate(18);
        // Zero marks the fixed degrees of freedom of node 1; degree of freedom 7 is equation 1 and
        // 18 is equation 12.
        for (int k = 1; k <= 18; ++k) model::kneq(k) = k <= 6 ? 0 : k - 6;
        model::kld.allocate(kNeq + 1);
        model::kld(1) = 1;
        // Full profile: column j stores j - 1 terms, so nkg = 12 * 11 / 2 = 66.
        for (int j = 1; j <= kNeq; ++j) model::kld(j + 1) = model::kld(j) + (j - 1);
        asse.nkg = model::kld(kNeq + 1) - 1;
        for (auto *a : {&d1, &d2}) a->allocate(kNeq);
        for (auto *a : {&s1, &l1, &s2, &l2}) a->allocate(asse.nkg);
        zeze_m::khj.allocate(kNeq);
        zeze_m::klj.allocate(kNeq);

        vent.rho = 1.25;
        zeze_m::vlarg.allocate(1);
        zeze_m::vlarg(1) = 12.0;
        zeze_m::vvtsp.allocate(2);
        zeze_m::vvtsp(1) = 28.0;
        zeze_m::vvtsp(2) = 31.0;
        zeze_m::vlong.allocate(2);
        zeze_m::vlong(1) = 40.0;
        zeze_m::vlong(2) = 35.0;
        // Frames: a rotation about z by 20 and -35 degrees.
        zeze_m::vcosdi.allocate(18);
        for (int e = 0; e < 2; ++e) {
            const double t = (e == 0 ? 20.0 : -35.0) * M_PI / 180.0;
            // Three direction cosines per beam axis, axis after axis. Axis 3 remains the global z
            // for both beams.
            const double frame[9] = {std::cos(t), std::sin(t), 0, -std::sin(t), std::cos(t), 0, 0, 0, 1};
            for (int k = 0; k < 9; ++k) zeze_m::vcosdi(9 * e + k + 1) = frame[k];
        }
        std::mt19937 rng(12);
        std::uniform_real_distribution<double> v(-1.0, 1.0);
        zeze_m::vaerop.allocate(32);
        for (int64_t k = 1; k <= 32; ++k) zeze_m::vaerop(k) = v(rng);
        // Each beam has 16 values. Slot 9 is a wind component across the beam; fixing it keeps
        // that wind well away from zero, which a random draw would not ensure.
        zeze_m::vaerop(9) = 0.9;
        zeze_m::vaerop(16 + 9) = 0.7;
    }

    SkylineMatrix first() { return {d1.view(), s1.view(), l1.view()}; }
    SkylineMatrix second() { return {d2.view(), s2.view(), l2.view()}; }

    // Compares the first matrix with factor times the second, diagonal and both triangles. The
    // tolerance is absolute for small terms and relative for large ones.
    void expect_equal(double factor = 1.0) {
        for (int i = 1; i <= kNeq; ++i) EXPECT_NEAR(d1(i), factor * d2(i), 1e-12 * (1 + std::fabs(d2(i))));
        for (int64_t k = 1; k <= asse.nkg; ++k) {
            EXPECT_NEAR(s1(k), factor * s2(k), 1e-12 * (1 + std::fabs(s2(k)))) << k;
            EXPECT_NEAR(l1(k), factor * l2(k), 1e-12 * (1 + std::fabs(l2(k)))) << k;
        }
    }
};

TEST_F(BeamWind, SpectralBuffetingMatrixWithoutAdmittanceEqualsTheTimeDomainOne) {
    spec.iadmt = 1;
    assemd(0.37, first());
    FArray<int32_t> both(2);
    both(1) = 1;
    both(2) = 2;
    // assemdt must start from a cleared matrix: a leftover 3 on the diagonal would break the
    // comparison.
    d2.fill(3.0);
    assemdt(both.view(), 2, second());
    expect_equal();
    double largest = 0.0;
    for (int i = 1; i <= kNeq; ++i) largest = std::max(largest, std::fabs(d1(i)));
    // Two empty matrices would also compare equal; this makes sure that there was a load to
    // compare.
    EXPECT_GT(largest, 1.0);
    // Columns of rotations stay empty.
    for (int j = 1; j <= kNeq; ++j)
        if ((j - 1) % 6 >= 3)
            for (int i = 1; i <= kNeq; ++i) {
                // Node 1 has no equations, so the rotations of nodes 2 and 3 are columns 4 to 6
                // and 10 to 12.
                EXPECT_EQ(skyline_term(first(), model::kld.view(), zeze_m::khj.view(), i, j), 0.0);
            }
}

TEST_F(BeamWind, AdmittanceScalesEachBeamAndAWindAlongTheBeamAddsNothing) {
    // The second beam without wind across it.
    zeze_m::vaerop(16 + 9) = 0.0;
    spec.iadmt = 1;
    assemd(0.37, second());
    spec.iadmt = 2;
    assemd(0.37, first());
    // One factor can serve the whole matrix only because beam 2 adds nothing; with its speed of 31
    // it would have its own. For beam 1, x = 7 * 0.37 * 12 / 28 = 1.11 and the admittance is about
    // 0.71.
    expect_equal(admidav(0.37, 28.0, 12.0));
    FArray<int32_t> only(1);
    only(1) = 2;
    assemdt(only.view(), 1, second());
    for (int i = 1; i <= kNeq; ++i) EXPECT_EQ(d2(i), 0.0);

    spec.iadmt = 4;
    EXPECT_EQ(stops([&] { assemd(0.37, first()); }), 1);
    EXPECT_EQ(status_code(), "1001");
}

TEST_F(BeamWind, SelfExcitedForcesAtZeroFrequencyAreTheirLimit) {
    profi.iflut = 3;
    zeze_m::vflut.allocate(36 * 3);
    for (int k = 1; k <= 18; ++k) {
        // Three pairs of abscissa and value per curve, at 0, 4 and 8. The values depend on k, so a
        // mix-up between the 18 curves changes the result.
        const double t[6] = {0.0, 0.1 * k, 4.0, -0.2 * k, 8.0, 0.05 * k * k};
        for (int p = 0; p < 6; ++p) zeze_m::vflut(6 * (k - 1) + p + 1) = t[p];
    }
    assema(0.0, first(), second());
    // Copied out because the next assembly writes into the same matrix.
    std::vector<double> limit(d1.data(), d1.data() + kNeq);
    for (int k = 1; k <= kNeq; ++k) EXPECT_EQ(d2(k), 0.0);
    assema(1e-12, first(), second());
    double largest = 0.0;
    for (int k = 1; k <= kNeq; ++k) {
        EXPECT_NEAR(limit[size_t(k - 1)], d1(k), 1e-5 * (1.0 + std::fabs(d1(k)))) << k;
        EXPECT_NEAR(d2(k), 0.0, 1e-4) << k;
        largest = std::max(largest, std::fabs(d1(k)));
    }
    EXPECT_GT(largest, 1.0);
}

// ------------------------------------------------------------ indicial functions

// The memory state after n steps of a constant velocity is the convolution
// integral a xdot (exp(b t) - 1) / b; a or b = 0 gives no memory.
TEST(Aprcon, IsTheConvolutionOfAConstantVelocity) {
    // With a = 0 or b = 0 the previous state 1.0 must be dropped as well. For b = 0 the closed
    // form would divide by zero.
    EXPECT_EQ(aprcon(0.0, -0.3, 0.05, 1.0, 2.0), 0.0);
    EXPECT_EQ(aprcon(0.8, 0.0, 0.05, 1.0, 2.0), 0.0);
    for (const double b : {-0.3, -4.0, 0.2}) {
        double state = 0.0;
        for (int n = 1; n <= 40; ++n) {
            // The state is fed back at each step, so an error in the recurrence would build up
            // over the 40 steps. For b = -0.3 the first step gives 1.6 * (1 - exp(-0.015)) / 0.3 =
            // 0.0794.
            state = aprcon(0.8, b, 0.05, state, 2.0);
            const double t = 0.05 * n;
            EXPECT_NEAR(state, 0.8 * 2.0 * (std::exp(b * t) - 1.0) / b, 1e-12) << b << ' ' << n;
        }
    }
}

class Indicial : public BeamWind {
  protected:
    static constexpr double kS = 0.6, kX0 = 1.7;
    void SetUp() override {
        BeamWind::SetUp();
        tempo.inelp = 1;
        tempo.dt = 0.05;
        zeze_m::kpoutt.allocate(1);
        // The list of beams with indicial forces holds beam 1 alone, so node 3 must stay without
        // force.
        zeze_m::kpoutt(1) = 1;
        for (auto *a : {&zeze_m::vit1, &zeze_m::vitdt1, &zeze_m::vqdtja, &zeze_m::vqpdtja, &zeze_m::vfaero}) {
            a->allocate(18);
            a->fill(0.0);
        }
        // Block Nh: X0 alone, with memory rates that C1 = C3 = 0 switch off.
        zeze_m::vflut.allocate(54);
        zeze_m::vflut.fill(0.0);
        // Slots 3 and 5 are the amplitudes C1 and C3, slots 4 and 6 their rates. Zero amplitudes
        // leave the direct term X0 as the only source of force.
        const double nh[6] = {kX0, 0.0, 0.0, -2.0, 0.0, -5.0};
        for (int p = 0; p < 6; ++p) zeze_m::vflut(6 + p + 1) = nh[p];
        // Both nodes of beam 1 move along its axis 3 (global z) at kS.
        zeze_m::vqpdtja(3) = kS;
        zeze_m::vqpdtja(9) = kS;
    }
};

// FN = qB (B s / Vn) X0 of block Nh along axis 3, L FN / 2 at each node and
// end moments +-FN L^2 / 12 about axis 2.
TEST_F(Indicial, TranslationAlongAxisThreeGivesTheDirectNhForce) {
    indicial_forces();
    const double b = 12.0, l = 40.0, p13 = zeze_m::vaerop(10);
    const double vn = std::sqrt((0.9 * 0.9 + p13 * p13) * 28.0 * 28.0);
    // One power of the wind speed cancels: fn = 0.625 * 12^2 * 0.6 * 1.7 * vn = 91.8 vn.
    const double fn = b * 0.5 * 1.25 * vn * vn * (b * kS / vn) * kX0;
    const double t = 20.0 * M_PI / 180.0;
    std::vector<double> expected(18, 0.0);
    for (int node = 0; node < 2; ++node) {
        const double sign = node == 0 ? 1.0 : -1.0;
        expected[size_t(6 * node + 2)] = l * fn / 2;
        // The end moment acts about beam axis 2, which is (-sin t, cos t, 0) in global axes. It
        // therefore splits into a global x and a global y part, with opposite signs at the two
        // ends.
        expected[size_t(6 * node + 3)] = -std::sin(t) * sign * fn * l * l / 12;
        expected[size_t(6 * node + 4)] = std::cos(t) * sign * fn * l * l / 12;
    }
    for (int d = 1; d <= 18; ++d) EXPECT_NEAR(zeze_m::vfaero(d), expected[size_t(d - 1)], 1e-9 * std::fabs(fn)) << d;
    for (int k = 1; k <= 18; ++k) EXPECT_EQ(zeze_m::vitdt1(k), 0.0);
}

// No wind across the beam: no self-excited force and no memory.
TEST_F(Indicial, BeamWithoutNormalWindGetsNoForce) {
    // Both components across the beam are cleared, so the normal speed is zero and B s / Vn has no
    // value: the beam has to be skipped before that division.
    zeze_m::vaerop(9) = 0.0;
    zeze_m::vaerop(10) = 0.0;
    zeze_m::vflut(6 + 3) = 1.0; // C1 of Nh
    // An earlier memory of 0.5 together with a non-zero C1 shows that the new state is set to
    // zero, not carried over.
    zeze_m::vit1.fill(0.5);
    indicial_forces();
    for (int d = 1; d <= 18; ++d) {
        EXPECT_EQ(zeze_m::vfaero(d), 0.0);
        EXPECT_EQ(zeze_m::vitdt1(d), 0.0);
    }
}

TEST(Interp2, OriginLineTableAndLastSegmentExtended) {
    std::vector<double> x = {2.0, 4.0, 8.0}, y = {1.0, 3.0, 2.0};
    const FView<double> xv(x.data(), 3), yv(y.data(), 3);
    double value = 0.0;
    // Below the first abscissa the curve is the line from the origin: at 1, 1 * 1 / 2 = 0.5. Past
    // the last one the final slope (2 - 3) / (8 - 4) = -0.25 continues: at 12, 2 - 0.25 * 4 = 1.
    const std::pair<double, double> cases[] = {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}, {3.0, 2.0},
                                               {4.0, 3.0}, {6.0, 2.5}, {8.0, 2.0}, {12.0, 1.0}};
    for (const auto &[at, expected] : cases) {
        interp2(xv, yv, at, 3, value);
        EXPECT_DOUBLE_EQ(value, expected) << at;
    }
}

} // namespace
} // namespace voran
