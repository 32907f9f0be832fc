/*
 * Compares the transform, shift, series, oscillator and error-function routines with references
 * worked out independently: a direct summation, closed forms or the standard library. The complex
 * transforms run on sample() and are judged by dft(), and packed_reference() rearranges a dft()
 * result into the layout that rfft leaves in its real array. Tests that expect a stop use the
 * Inverf fixture, because its stops() catches the RunStop and returns the exit status.
 */
#include "fe/fourier_transforms.hpp"

#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace voran {
namespace {

using cf = std::complex<float>;

// Direct O(n^2) sum with exp(s 2 pi i j k / n), kept in double so that its rounding stays far
// below the float tolerances. Only s = 1 divides by n: {1, 3} gives {4, -2} for s = -1 and {2, -1}
// for s = 1.
std::vector<std::complex<double>> dft(const std::vector<cf> &x, int s) {
    const int n = static_cast<int>(x.size());
    std::vector<std::complex<double>> out(n);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (int j = 0; j < n; ++j) sum += std::complex<double>(x[j]) * std::polar(1.0, s * 2.0 * M_PI * j * k / n);
        out[k] = s > 0 ? sum / double(n) : sum;
    }
    return out;
}

// The ramp and the unequal frequencies of the two parts leave no symmetry, so a swapped or
// conjugated term would show.
std::vector<cf> sample(int n) {
    std::vector<cf> x(n);
    for (int j = 0; j < n; ++j) x[j] = cf(std::sin(0.7f * j) + 0.25f * j, std::cos(1.3f * j) - 0.5f);
    return x;
}

TEST(Cfft, MatchesTheDirectTransformBothWays) {
    // Length 1 is the degenerate case, where the transform must return its input.
    for (int n : {1, 2, 4, 8, 64}) {
        for (int s : {-1, 1}) {
            auto x = sample(n);
            const auto ref = dft(x, s);
            cfft(FView<cf>(x.data(), n), n, s);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(x[k].real(), ref[k].real(), 2e-5 * n) << n << ' ' << s << ' ' << k;
                EXPECT_NEAR(x[k].imag(), ref[k].imag(), 2e-5 * n) << n << ' ' << s << ' ' << k;
            }
        }
    }
}

// The 1/n belongs to the s = 1 direction, so -1 followed by 1 restores the input without any
// scaling by the caller.
TEST(Cfft, RoundTripGivesTheInputBack) {
    const int n = 256;
    auto x = sample(n);
    const auto orig = x;
    cfft(FView<cf>(x.data(), n), n, -1);
    cfft(FView<cf>(x.data(), n), n, 1);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(x[k].real(), orig[k].real(), 1e-4);
        EXPECT_NEAR(x[k].imag(), orig[k].imag(), 1e-4);
    }
}

// The spectrum of a real sequence is conjugate-symmetric, so n reals hold it all. Terms 0 and n/2
// are real and share the first pair; for n = 8 the order is f0, f4, Re f1, Im f1, up to Im f3. n
// must be even.
std::vector<float> packed_reference(const std::vector<float> &x, int s) {
    const int n = static_cast<int>(x.size());
    std::vector<cf> c(x.begin(), x.end());
    const auto f = dft(c, s);
    std::vector<float> p(n);
    p[0] = static_cast<float>(f[0].real());
    p[1] = static_cast<float>(f[n / 2].real());
    for (int k = 1; k < n / 2; ++k) {
        p[2 * k] = static_cast<float>(f[k].real());
        p[2 * k + 1] = static_cast<float>(f[k].imag());
    }
    return p;
}

TEST(Rfft, PackedSpectrumOfARealSequence) {
    for (int n : {2, 4, 8, 32}) {
        for (int s : {-1, 1}) {
            std::vector<float> x(n);
            for (int j = 0; j < n; ++j) x[j] = std::sin(0.3f * j * j) + 0.1f * j;
            const auto ref = packed_reference(x, s);
            std::vector<cf> c(n / 2);
            rfft(FView<float>(x.data(), n), FView<cf>(c.data(), n / 2), n, s);
            for (int k = 0; k < n; ++k) EXPECT_NEAR(x[k], ref[k], 2e-5 * n) << n << ' ' << s << ' ' << k;
        }
    }
    // A constant has only its zero term: 16 * 2.5 = 40 in the first slot. The second slot, the n/2
    // term, is an alternating sum and vanishes.
    std::vector<float> x(16, 2.5f);
    std::vector<cf> c(8);
    rfft(FView<float>(x.data(), 16), FView<cf>(c.data(), 8), 16, -1);
    EXPECT_NEAR(x[0], 40.0f, 1e-5);
    for (int k = 1; k < 16; ++k) EXPECT_NEAR(x[k], 0.0f, 1e-5);
}

// The last value wraps round to the front. One shift and four more make the full cycle of five.
TEST(Permud, ShiftsByOnePlaceAndNShiftsRestore) {
    std::vector<float> x{1, 2, 3, 4, 5};
    permud(FView<float>(x.data(), 5), 5);
    EXPECT_EQ(x, (std::vector<float>{5, 1, 2, 3, 4}));
    for (int k = 0; k < 4; ++k) permud(FView<float>(x.data(), 5), 5);
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(Coefab, CoefficientsOfASampledSeries) {
    const int n = 16;
    // f = 1 + 2 cos t - 0.5 sin t + 0.75 cos 3t + sin 2t
    auto f = [](double t) { return 1.0 + 2.0 * std::cos(t) - 0.5 * std::sin(t) + 0.75 * std::cos(3 * t) + std::sin(2 * t); };
    // The second origin lies three sampling steps along. The coefficients must still refer to t =
    // 0, so the phase brought in by x0 has to be taken out.
    for (double x0 : {0.0, 2.0 * M_PI / n * 3}) {
        std::vector<float> x(n);
        for (int j = 0; j < n; ++j) x[j] = static_cast<float>(f(x0 + 2.0 * M_PI * j / n));
        std::vector<cf> c(n / 2);
        // The -9 fill shows that harmonics 4 to 7, which are absent from f, are written as zeros
        // and not just left alone.
        std::vector<double> a(n / 2, -9.0), b(n / 2, -9.0);
        int32_t ierr = -1;
        coefab(FView<float>(x.data(), n), FView<cf>(c.data(), n / 2), 2.0 * M_PI, x0, n, FView<double>(a.data(), n / 2),
               FView<double>(b.data(), n / 2), n / 2, ierr);
        EXPECT_EQ(ierr, 0);
        // The index is the harmonic. Entry 0 is the mean value 1, not twice it.
        const double wa[] = {1.0, 2.0, 0.0, 0.75, 0, 0, 0, 0};
        const double wb[] = {0.0, -0.5, 1.0, 0.0, 0, 0, 0, 0};
        for (int t = 0; t < n / 2; ++t) {
            EXPECT_NEAR(a[t], wa[t], 2e-5) << x0 << ' ' << t;
            EXPECT_NEAR(b[t], wb[t], 2e-5) << x0 << ' ' << t;
        }
    }
    // Sixteen points carry at most n/2 = 8 coefficients here. Asking for nine sets ierr to 1 and
    // leaves a[0] as it was.
    std::vector<float> x(n, 1.0f);
    std::vector<cf> c(n / 2);
    std::vector<double> a(n / 2 + 1, -9.0), b(n / 2 + 1, -9.0);
    int32_t ierr = 0;
    coefab(FView<float>(x.data(), n), FView<cf>(c.data(), n / 2), 2.0 * M_PI, 0.0, n, FView<double>(a.data(), n / 2 + 1),
           FView<double>(b.data(), n / 2 + 1), n / 2 + 1, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(a[0], -9.0);
}

TEST(Duham, OscillatorResponses) {
    std::vector<double> u(1), p(1, 3.0);
    double umax = 0.0;
    // With a single time point the response is the initial displacement whatever the load, and
    // umax is its magnitude, hence 0.4 and not -0.4.
    duham(-0.4, 2.0, FView<double>(p.data(), 1), 1, 0.05, 0.01, 3.0, FView<double>(u.data(), 1), umax);
    EXPECT_EQ(u[0], -0.4);
    EXPECT_EQ(umax, 0.4);

    const int n = 401;
    const double dt = 0.01, w = 4.0;
    std::vector<double> zero(n, 0.0), out(n, 7.0);
    // No load and no initial motion: the 7.0 fill must be overwritten, and umax must drop from the
    // 0.4 of the call before.
    duham(0.0, 0.0, FView<double>(zero.data(), n), n, 0.1, dt, w, FView<double>(out.data(), n), umax);
    for (double v : out) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(umax, 0.0);

    // Free damped vibration and the step response p0 / w^2 (1 - cos w t).
    const double xi = 0.05, wd = w * std::sqrt(1 - xi * xi), u0 = 0.3, v0 = -0.8;
    duham(u0, v0, FView<double>(zero.data(), n), n, xi, dt, w, FView<double>(out.data(), n), umax);
    for (int k = 0; k < n; k += 40) {
        const double t = k * dt;
        const double exact = std::exp(-xi * w * t) * (u0 * std::cos(wd * t) + (v0 + xi * w * u0) / wd * std::sin(wd * t));
        EXPECT_NEAR(out[k], exact, 1e-12) << k;
    }
    std::vector<double> step(n, 2.0);
    duham(0.0, 0.0, FView<double>(step.data(), n), n, 0.0, dt, w, FView<double>(out.data(), n), umax);
    for (int k = 0; k < n; k += 40) EXPECT_NEAR(out[k], 2.0 / (w * w) * (1 - std::cos(w * k * dt)), 1e-8) << k;
    // The exact peak 2 * 2 / 16 = 0.25 falls at t = pi/4, between the samples at 0.78 and 0.79, so
    // umax comes slightly below it.
    EXPECT_NEAR(umax, 4.0 / (w * w), 1e-3);
}

TEST(Erf, AgreesWithTheLibraryWithin1e15) {
    for (double x = -7.0; x <= 7.0; x += 0.0137) EXPECT_NEAR(voran::erf(x), std::erf(x), 1e-15) << x;
    // 2.0 and the next double above it are tried as a pair, since the sweep's step would miss a
    // jump between them.
    for (double x : {2.0, std::nextafter(2.0, 3.0), 6.25, -6.25, 0.0}) EXPECT_NEAR(voran::erf(x), std::erf(x), 1e-15) << x;
    EXPECT_EQ(voran::erf(6.25), 1.0);
    EXPECT_EQ(voran::erf(-100.0), -1.0);
}

class Inverf : public testing::FeFixture {};

TEST_F(Inverf, ApproximatesTheInverseAndStopsOutsideItsRange) {
    const double zero = inverf(0.0);
    EXPECT_EQ(zero, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit can pin the negative zero returned here.
    EXPECT_TRUE(std::signbit(zero));
    EXPECT_EQ(inverf(1.0), 999999986991104.0);
    // The error is measured after going back through erf, not on the inverse itself, whose slope
    // grows without limit near 1.
    for (double x = 0.01; x < 0.999; x += 0.01) EXPECT_LT(std::fabs(std::erf(inverf(x)) - x), 3.2e-4) << x;
    // NaN makes every ordered comparison false, so a range test that only looks for x < 0 or x > 1
    // would let it through.
    for (double bad : {1.5, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(stops([&] { inverf(bad); }), 1);
        EXPECT_NE(errors().find("STOP Argument illegal dans INVERF"), std::string::npos);
    }
}

TEST_F(Inverf, TooManyFftPointsStop) {
    std::vector<cf> one(1);
    // The array holds one value while 1048577 are announced, so the stop must come before any
    // element is touched.
    EXPECT_EQ(stops([&] { cfft(FView<cf>(one.data(), 1), (1 << 20) + 1, -1); }), 1);
    EXPECT_NE(errors().find("STOP CFFT : trop de points"), std::string::npos);
}

} // namespace
} // namespace voran
