// Fourier transforms and special functions.  The Fourier chain computes in
// 4-byte reals throughout (angles, sines, scaling), as its callers expect.
#include "fe/fourier_transforms.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// The low `bits` bits of v in reverse order.
int32_t reverse_bits(int32_t v, int32_t bits) {
    // Zero bits give 0, which cfft needs for its single stage at n = 2; v = 3 over 4 bits (0011)
    // gives 12 (1100).
    int32_t r = 0;
    for (int32_t b = 0; b < bits; ++b) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

} // namespace

// The stages work in place on values in natural order and leave the spectrum bit-reversed; the
// swaps after them restore the order. n must be a power of two, since the groups are halved down
// to pairs.
void cfft(FView<std::complex<float>> x, int32_t n, int32_t s) {
    int32_t m = 0;
    while (m <= 30 && (int64_t{1} << m) < n) ++m;
    if (m > 20) stop_with_text("CFFT : trop de points");
    const float theta = static_cast<float>(s) * 6.2831855f / static_cast<float>(n);
    // Stage l: 2^l groups of g values; group q turns its second half by the
    // twiddle of exponent q bit-reversed over m - 1 bits.
    for (int32_t l = 0; l < m; ++l) {
        const int32_t g = n >> l;
        const int32_t half = g / 2;
        for (int32_t q = 0; q < (1 << l); ++q) {
            // For n = 8 the last stage has q = 0 to 3 with exponents 0, 2, 1, 3, so with s = 1 the
            // turns are 0, 90, 45 and 135 degrees.
            const int32_t k = reverse_bits(q, m - 1);
            const float angle = static_cast<float>(k) * theta;
            const float wr = std::cos(angle), wi = std::sin(angle);
            const int32_t base = q * g + 1;
            for (int32_t p = 0; p < half; ++p) {
                std::complex<float> &a = x(base + p);
                std::complex<float> &b = x(base + p + half);
                const float tr = wr * b.real() - wi * b.imag();
                const float ti = wr * b.imag() + wi * b.real();
                // b is written first because both results need the old a.
                b = {a.real() - tr, a.imag() - ti};
                a = {a.real() + tr, a.imag() + ti};
            }
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        const int32_t r = reverse_bits(j, m);
        // The test r > j swaps each pair once; a second swap would undo the first. For n = 8, x(2)
        // changes with x(5) and x(4) with x(7).
        if (r > j) std::swap(x(j + 1), x(r + 1));
    }
    if (s >= 0) {
        const float fn = static_cast<float>(n);
        for (int32_t j = 1; j <= n; ++j) x(j) = {x(j).real() / fn, x(j).imag() / fn};
    }
}

// Odd and even positions become real and imaginary parts, so one half-length transform carries
// both. With s = -1, the samples 1, 2, 3, 4 pack to 1+2i and 3+4i, transform to 4+6i and -2-2i,
// and end as F(0) = 10, F(2) = -2, F(1) = -2+2i.
void rfft(FView<float> x, FView<std::complex<float>> c, int32_t n, int32_t s) {
    const int32_t nh = n / 2;
    for (int32_t k = 1; k <= nh; ++k) c(k) = {x(2 * k - 1), x(2 * k)};
    const float theta = static_cast<float>(s) * 3.1415927f / static_cast<float>(nh);
    cfft(c, nh, s);
    // For s = 1 cfft has already divided by n/2; the doubled divisors here bring the scaling to
    // 1/n.
    const float g = s < 0 ? 2.0f : 4.0f;
    const float t = s < 0 ? 1.0f : 2.0f;
    {
        const float re = c(1).real(), im = c(1).imag();
        c(1) = {(re + im) / t, (re - im) / t};
    }
    // For n = 2 the middle coefficient is the first one, already scaled:
    // turning it again would flip the sign of the Nyquist value.
    if (n >= 4) {
        const int32_t mid = n / 4 + 1;
        const float re = c(mid).real(), im = c(mid).imag();
        c(mid) = {re / t, static_cast<float>(s) * im / t};
    }
    // Untangles the spectra of the even and odd samples from the half-length
    // transform, pair by pair with the mirror index.
    for (int32_t i = 2; i <= n / 4; ++i) {
        // Position i holds coefficient i - 1, whose mirror n/2 - (i - 1) sits one place further
        // on. For n = 16, positions 2, 3, 4 pair with 8, 7, 6, and 5 is the middle one treated
        // above.
        const int32_t m = nh - i + 2;
        // a + ib belongs to one half of the samples and d + ie to the other, which is turned by
        // the angle before the two are added. All four are taken before c(i) and c(m) are
        // overwritten.
        const float a = (c(i).real() + c(m).real()) / g;
        const float b = (c(i).imag() - c(m).imag()) / g;
        const float d = (c(i).imag() + c(m).imag()) / g;
        const float e = (c(m).real() - c(i).real()) / g;
        const float angle = static_cast<float>(i - 1) * theta;
        const float co = std::cos(angle), si = std::sin(angle);
        const float q = d * si + e * co;
        c(i) = {d * co - e * si + a, b + q};
        c(m) = {e * si - d * co + a, q - b};
    }
    for (int32_t k = 1; k <= nh; ++k) {
        x(2 * k - 1) = c(k).real();
        x(2 * k) = c(k).imag();
    }
}

void permud(FView<float> x, int32_t n) {
    if (n < 2) return;
    const float last = x(n);
    // Runs from the end down; upwards, x(1) would be copied into every place.
    for (int32_t i = n; i >= 2; --i) x(i) = x(i - 1);
    x(1) = last;
}

void coefab(FView<float> x, FView<std::complex<float>> c, double p, double x0, int32_t n, FView<double> a,
            FView<double> b, int32_t nh, int32_t &ierr) {
    const float cf = static_cast<float>(x0 - std::trunc(x0 / p) * p);
    const float pf = static_cast<float>(p);
    // Whole sample steps in the start offset. With n = 8, p = 4 and x0 = 1 the spacing is 0.5, so
    // ef = 2, and two moves bring the first sample to x(3), the place of abscissa 1.
    const float ef = std::trunc(static_cast<float>(n) * cf / pf);
    // e shifts by whole samples; n shifts give back the array, so only e mod
    // n of them are made (and a value out of range makes none).
    int32_t e = 0;
    if (std::isfinite(ef) && ef > 0.0f && n > 0) e = static_cast<int32_t>(std::fmod(ef, static_cast<float>(n)));
    for (int32_t k = 0; k < e; ++k) permud(x, n);
    rfft(x, c, n, -1);
    // Tested after the transform, so x and c are already overwritten when ierr = 1 comes back.
    if (nh > n / 2) {
        ierr = 1;
        return;
    }
    ierr = 0;
    const float fn = static_cast<float>(n);
    if (nh < 1) return;
    a(1) = x(1) / fn;
    // x(2) is the packed F(n/2), so b(1) is not a sine coefficient.
    b(1) = x(2) / fn;
    const float shift = cf - ef * pf / fn;
    const float half = static_cast<float>(n / 2);
    for (int32_t t = 1; t <= nh - 1; ++t) {
        const float phi = static_cast<float>(t) * shift;
        // The limit nh <= n/2 keeps the last index, 2 nh, inside the n packed values.
        const float re = x(2 * t + 1), im = x(2 * t + 2);
        const float co = std::cos(phi), si = std::sin(phi);
        a(t + 1) = (re * co - im * si) / half;
        b(t + 1) = -(im * co + re * si) / half;
    }
}

void duham(double u0, double v0, FView<double> p, int32_t n, double xi, double dt, double omega, FView<double> u,
           double &umax) {
    const double wd = omega * std::sqrt(1.0 - xi * xi);
    const double h = dt / 2.0;
    const double e = std::exp(-xi * omega * h);
    const double kf = h / (3.0 * wd);
    u(1) = u0;
    umax = std::fabs(u0);
    // Amplitude of the sine part of the free vibration; u0 is that of the cosine part. r and phi
    // merge the two into one cosine.
    const double ev = (xi * omega * u0 + v0) / wd;
    const double r = std::sqrt(u0 * u0 + ev * ev);
    double phi = 0.0;
    if (r > 1e-10) {
        phi = std::acos(u0 / r);
        // acos only covers 0 to pi, so the sign of ev picks the half turn: u0 = 0 with ev < 0
        // gives 3 pi/2, not pi/2.
        if (ev < 0.0) phi = 2.0 * M_PI - phi;
    }
    double sc = 0.0, ss = 0.0;
    for (int32_t k = 1; k <= n - 1; ++k) {
        // These angles run half a step ahead of the load times, which does no harm: the forced
        // part depends only on the differences t3 - t1 and t3 - t2.
        const double t1 = (2 * k - 1) * wd * h, t2 = 2 * k * wd * h, t3 = (2 * k + 1) * wd * h;
        const double pk = p(k), qk = p(k + 1);
        // Simpson's weight 4 times the mean of the two end loads, decayed over half a step.
        const double mid = 2.0 * (pk + qk) * e;
        // Multiplying the running sum by e * e ages all earlier load by one step, so no past step
        // is summed again.
        sc = (sc + pk * std::cos(t1)) * e * e + mid * std::cos(t2) + qk * std::cos(t3);
        ss = (ss + pk * std::sin(t1)) * e * e + mid * std::sin(t2) + qk * std::sin(t3);
        double v = kf * (sc * std::sin(t3) - ss * std::cos(t3));
        // Free vibration R exp(-xi omega t) cos(wd t - phi) at the time of
        // U(k + 1), t = k dt (angle 2k wd h, decay E^2k), the time of the
        // forced part.
        if (r > 1e-10) v += r * std::pow(e, 2 * k) * std::cos(t2 - phi);
        u(k + 1) = v;
    }
    for (int32_t k = 1; k <= n; ++k) umax = std::max(umax, std::fabs(u(k)));
}

namespace {

// Clenshaw: b(j) = t b(j-1) - b(j-2) + c(j); returns b(last) - b(last-2).
template <std::size_t N> double clenshaw(const double (&c)[N], double t) {
    // Coefficients come highest order first and t is twice the Chebyshev argument, in [-2, 2]. The
    // result is twice the series with its constant term halved, hence the division by 2 in erf.
    double b0 = 0.0, b1 = 0.0, b2 = 0.0; // b(j), b(j-1), b(j-2)
    for (std::size_t j = 0; j < N; ++j) {
        b2 = b1;
        b1 = b0;
        b0 = t * b1 - b2 + c[j];
    }
    return b0 - b2;
}

} // namespace

double erf(double x) {
    static const double small[17] = {5e-16,
                                     -9e-15,
                                     1.467e-13,
                                     -2.2361e-12,
                                     3.18811e-11,
                                     -4.232976e-10,
                                     5.2070091e-9,
                                     -5.89910153e-8,
                                     6.113243578e-7,
                                     -5.749256558e-6,
                                     4.86209844323e-5,
                                     -3.658639685849e-4,
                                     2.4207995224335e-3,
                                     -1.39162712647222e-2,
                                     6.89948306898316e-2,
                                     -3.01071073386595e-1,
                                     1.4831105640848037};
    static const double large[18] = {1.2e-15,
                                     -4e-15,
                                     -5.43e-14,
                                     3.703e-13,
                                     1.9158e-12,
                                     -3.06343e-11,
                                     2.57716e-11,
                                     2.0008475e-9,
                                     -1.64782105e-8,
                                     -2.00479241e-8,
                                     1.7282657974e-6,
                                     -2.15642065714e-5,
                                     1.744737872522e-4,
                                     -1.0683107461726e-3,
                                     5.1281061839107e-3,
                                     -1.86866103976769e-2,
                                     4.20186582324414e-2,
                                     1.9449071068178803};
    const double ax = std::fabs(x);
    // From here on the distance to 1 is too small for a double to show.
    if (ax >= 6.25) return std::copysign(1.0, x);
    if (ax <= 2.0) return x * clenshaw(small, x * x - 2.0) / 2.0;
    // Maps |x| = 2 to -2 and tends to 2 as |x| grows, the range clenshaw expects.
    const double t = 2.0 - 20.0 / (ax + 3.0);
    const double v = 1.0 - clenshaw(large, t) / 2.0 / ax * std::exp(-x * x) / 1.772453850905516;
    return std::copysign(v, x);
}

double inverf(double x) {
    if (x >= 0.0 && x < 1.0) {
        // x = 0 gives s = 0 and the result 0; x = 0.5 gives s = 0.8326 and about 0.4769.
        const double s = std::sqrt(-std::log(1.0 - x));
        return s * (1.0 - (1.0 - 0.03305653 * s) / (1.0 + 0.83139339 * s + 0.90869866 * s * s - 0.07839698 * s * s * s));
    }
    // The logarithm has no finite value at 1, so a large finite number stands for infinity.
    if (x == 1.0) return static_cast<double>(1e15f);
    stop_with_text("Argument illegal dans INVERF");
}

} // namespace voran
