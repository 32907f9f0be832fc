// The stand-in wind generator (see wind_generator.hpp).
#include "modules/wind/wind_generator.hpp"

#include "kernel/fortio/units.hpp"
#include "modules/wind/zeze.hpp"

#include <cmath>
#include <complex>
#include <random>
#include <sstream>

namespace voran {

namespace {

// Turns the text of a generator input into three sets of turbulence histories and packs one
// component at a time into framed records. read_generator_input checks the step count and spectrum
// type that generate_wind relies on. generate_wind fills one Fourier coefficient per component,
// point and frequency, then inverse_dft turns each point's coefficients into time samples. Results
// are stored time step by time step, which is the order wind_history_file walks. No state survives
// a call, so the random phases depend only on the seed and the order of draws.
constexpr double kPi = 3.141592653589793;
using Complex = std::complex<double>;

// Reads `count` numbers from the next line.
bool read_line(std::istringstream &in, double *values, int count) {
    // Parsing a copy of one line keeps a short line from borrowing numbers from the next; extra
    // words are ignored. On failure the leading values may already be overwritten.
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream words(line);
    for (int k = 0; k < count; ++k)
        if (!(words >> values[k])) return false;
    return true;
}

bool power_of_two(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// y_j = sum_k x_k exp(2 pi i k j / n), j = 0 .. n - 1, in place: radix 2
// when n is a power of 2, else the direct sum.
void inverse_dft(std::vector<Complex> &x) {
    const int64_t n = static_cast<int64_t>(x.size());
    // An empty vector also comes here and stays empty. The cost grows as n squared: n = 6000 takes
    // 36 million products.
    if (!power_of_two(n)) {
        std::vector<Complex> y(x.size());
        for (int64_t j = 0; j < n; ++j) {
            const Complex step = std::polar(1.0, 2.0 * kPi * double(j) / double(n));
            Complex w = 1.0, sum = 0.0;
            for (int64_t k = 0; k < n; ++k, w *= step) sum += x[size_t(k)] * w;
            y[size_t(j)] = sum;
        }
        x = std::move(y);
        return;
    }
    // Bit-reversal reordering: j counts upwards with its bits mirrored, so for n = 8 it runs 4, 2,
    // 6, 1, 5, 3, 7. The test i < j swaps each pair once; without it the second visit would undo
    // the swap.
    for (int64_t i = 1, j = 0; i < n; ++i) {
        int64_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[size_t(i)], x[size_t(j)]);
    }
    // Each pass merges neighbouring transforms of len / 2 into one of len. The sum is not divided
    // by n, so the coefficients must already be amplitudes.
    for (int64_t len = 2; len <= n; len <<= 1) {
        const Complex root = std::polar(1.0, 2.0 * kPi / double(len));
        for (int64_t start = 0; start < n; start += len) {
            Complex w = 1.0;
            for (int64_t k = 0; k < len / 2; ++k, w *= root) {
                const Complex a = x[size_t(start + k)], b = x[size_t(start + k + len / 2)] * w;
                x[size_t(start + k)] = a + b;
                x[size_t(start + k + len / 2)] = a - b;
            }
        }
    }
}

// Lower Cholesky factor of the symmetric p x p matrix s (row by row); a
// point without turbulence, or one fully correlated with those before it,
// gets a zero column.
std::vector<double> cholesky(const std::vector<double> &s, size_t p) {
    std::vector<double> l(p * p, 0.0);
    for (size_t j = 0; j < p; ++j) {
        double d = s[j * p + j];
        for (size_t m = 0; m < j; ++m) d -= l[j * p + m] * l[j * p + m];
        // Skipping leaves the column at zero and avoids dividing by a vanishing pivot. With s =
        // {4, 4; 4, 4}, l has first column 2, 2 and the second pivot is 4 - 4 = 0. The threshold
        // is relative to the diagonal, so the scale of s does not matter.
        if (!(d > 1e-14 * s[j * p + j])) continue;
        l[j * p + j] = std::sqrt(d);
        for (size_t i = j + 1; i < p; ++i) {
            double v = s[i * p + j];
            for (size_t m = 0; m < j; ++m) v -= l[i * p + m] * l[j * p + m];
            l[i * p + j] = v / l[j * p + j];
        }
    }
    return l;
}

} // namespace

std::optional<GeneratorInput> read_generator_input(const std::string &text, std::string &error) {
    std::istringstream in(text);
    GeneratorInput g;
    double v[3] = {};
    auto fail = [&](const std::string &what) {
        error = "genvnt: " + what + " unreadable";
        return std::nullopt;
    };
    // The range is tested before the cast so that the value fits an int32_t. Zero is accepted and
    // gives no points.
    if (!read_line(in, v, 1) || v[0] < 0 || v[0] > 1e6) return fail("NPGEN");
    g.npgen = static_cast<int32_t>(v[0]);
    if (!read_line(in, &g.z0, 1)) return fail("z0");
    if (!read_line(in, &g.u10, 1)) return fail("U10");
    for (auto *triple : {&g.intensity, &g.length, &g.cx, &g.cy, &g.cz})
        if (!read_line(in, triple->data(), 3)) return fail("zone data");
    if (!read_line(in, &g.dt, 1) || !(g.dt > 0.0)) return fail("DT");
    // Relies on DT being positive already. The ratio bounds guarantee at least one time step and
    // cap the sample count.
    if (!read_line(in, &g.temps, 1) || !(g.temps / g.dt >= 1.0) || g.temps / g.dt > 1e9) return fail("TEMPS");
    if (!read_line(in, v, 1)) return fail("spectrum type");
    g.spectrum_type = static_cast<int32_t>(v[0]);
    if (g.spectrum_type < 1 || g.spectrum_type > 5) return fail("spectrum type");
    // These two lines must each start with a number, but their values are not kept.
    for (int k = 0; k < 2; ++k)
        if (!read_line(in, v, 1)) return fail("flags");
    for (int32_t p = 0; p < g.npgen; ++p) {
        std::array<double, 3> point{};
        if (!read_line(in, point.data(), 3)) return fail("point " + std::to_string(p + 1));
        g.points.push_back(point);
    }
    return g;
}

double generator_mean_speed(const GeneratorInput &in, double h) {
    // The zero returned here makes generate_wind give the point zero spectra. Otherwise, with z0 =
    // 0.05 and u10 = 20, h = 40 gives 20 ln 800 / ln 200, about 25.2.
    if (!(h > in.z0) || !(h > 0.0)) return 0.0;
    return in.u10 * std::log(h / in.z0) / std::log(10.0 / in.z0);
}

WindHistories generate_wind(const GeneratorInput &in, uint64_t seed) {
    const size_t p = size_t(in.npgen);
    const int64_t n = static_cast<int64_t>(in.temps / in.dt);
    const double df = 1.0 / in.temps;
    std::vector<double> speed(p);
    for (size_t a = 0; a < p; ++a) speed[a] = generator_mean_speed(in, in.points[a][2]);

    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
    // Fourier coefficients by point: coefficient[a][k] for frequency k df.
    std::array<std::vector<std::vector<Complex>>, 3> coefficient;
    // Index 0 and the upper half stay zero: the histories have no mean part, and the real part of
    // the one-sided sum is a sum of cosines.
    for (auto &c : coefficient) c.assign(p, std::vector<Complex>(size_t(n), 0.0));

    std::vector<double> s(p * p);
    // For n = 8 this takes k = 1, 2, 3; for n of 2 or less it takes none and the histories are
    // zero.
    for (int64_t k = 1; 2 * k < n; ++k) {
        const double f = double(k) * df;
        std::vector<std::array<double, 3>> spectra(p);
        for (size_t a = 0; a < p; ++a)
            spectra[a] = speed[a] > 0.0 ? one_point_spectra(in.spectrum_type, f, speed[a], in.points[a][2],
                                                            in.intensity, in.length)
                                        : std::array<double, 3>{};
        for (size_t c = 0; c < 3; ++c) {
            for (size_t a = 0; a < p; ++a)
                for (size_t b = 0; b <= a; ++b) {
                    double v = std::sqrt(spectra[a][c] * spectra[b][c]);
                    if (a != b && v != 0.0)
                        v *= coher(f, speed[a], speed[b], in.cx[c], in.cy[c], in.cz[c],
                                   in.points[b][0] - in.points[a][0], in.points[b][1] - in.points[a][1],
                                   in.points[b][2] - in.points[a][2]);
                    s[a * p + b] = s[b * p + a] = v;
                }
            const std::vector<double> l = cholesky(s, p);
            std::vector<Complex> random_unit(p);
            // One phase is drawn per point even where the spectrum is zero. Reordering these loops
            // would change the histories obtained from a given seed.
            for (size_t b = 0; b < p; ++b) random_unit[b] = std::polar(1.0, phase(random));
            for (size_t a = 0; a < p; ++a) {
                Complex z = 0.0;
                for (size_t b = 0; b <= a; ++b) z += l[a * p + b] * random_unit[b];
                // Only the angle of z is used. A point whose row of l is zero falls back on its
                // own phase.
                const double angle = std::abs(z) > 0.0 ? std::arg(z) : std::arg(random_unit[a]);
                // A cosine of amplitude A has variance A^2 / 2, so S = 4 and df = 0.125 give
                // amplitude 1 and variance 0.5 = S df.
                coefficient[c][a][size_t(k)] = std::polar(std::sqrt(2.0 * spectra[a][c] * df), angle);
            }
        }
    }

    WindHistories out;
    for (size_t c = 0; c < 3; ++c) {
        out[c].assign(size_t(n) * p, 0.0);
        for (size_t a = 0; a < p; ++a) {
            std::vector<Complex> &x = coefficient[c][a];
            inverse_dft(x);
            // Sample i (time i DT) is sample i mod n of the period.
            for (int64_t i = 1; i <= n; ++i) out[c][size_t(i - 1) * p + a] = x[size_t(i % n)].real();
        }
    }
    return out;
}

std::string wind_history_file(const std::vector<double> &history, int32_t npgen, int64_t steps) {
    std::string bytes;
    const size_t p = size_t(npgen);
    // The history must hold at least steps * npgen values.
    for (size_t i = 0; i < size_t(steps); ++i) {
        BigEndianWriter record;
        for (size_t a = 0; a < p; ++a) record.put_r8(history[i * p + a]);
        const std::vector<unsigned char> &body = record.bytes();
        BigEndianWriter length;
        // The byte count stands before and after the body: 3 points give 24 in both markers.
        length.put_i4(static_cast<int32_t>(body.size()));
        const std::string marker(length.bytes().begin(), length.bytes().end());
        bytes += marker + std::string(body.begin(), body.end()) + marker;
    }
    return bytes;
}

} // namespace voran
