// Turbulence models of module ZEZE: the one-point power spectral densities
// S(n) of the components u, v, w (velocity^2 per hertz, n in hertz) of five
// families (type 1 von Karman, 2 Kaimal, 3 Simiu, 4 Harris, 5 Davenport),
// the exponential coherence of two points, the Davenport admittance of a
// beam and the cross-spectral density of two nodes.
//
// Every spectrum has the form sigma^2 c x / n / (...) with x proportional
// to n; at n = 0 it takes its finite limit, x / n replaced by its constant
// ratio (L / U, z / U, 1800 / U or 1200 / U).  The constants written with
// an f are single-precision numbers widened to double, as the models were
// fitted.
#include "modules/wind/zeze.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>

namespace voran {

namespace {

constexpr double widened(float v) { return static_cast<double>(v); }

// x / n, or its limit `ratio` at n = 0.
double per_hertz(double x, double n, double ratio) { return n == 0.0 ? ratio : x / n; }

// Kaimal and Simiu: sigma^2 a f / n / (1 + b f)^(5/3), f = n z / U.
double height_spectrum(double n, double z, double u, double i, double a, double b) {
    const double f = n * z / u;
    return (i * u) * (i * u) * a * per_hertz(f, n, z / u) / std::pow(1.0 + b * f, widened(1.666667f));
}

// The words of zone `zone` of vturb.
double zone_word(int32_t zone, int32_t word) { return zeze_m::vturb(int64_t{kZoneWords} * (zone - 1) + word); }

// The three one-point spectra (u, v, w) of node `node` for spectrum type t.
void node_spectra(int32_t t, double n, int32_t node, std::array<double, 3> &s) {
    const int32_t zone = zeze_m::ktytrb(node);
    s = one_point_spectra(t, n, zeze_m::vvtsn(node), zeze_m::velev(node),
                          {zone_word(zone, 4), zone_word(zone, 5), zone_word(zone, 6)},
                          {zone_word(zone, 7), zone_word(zone, 8), zone_word(zone, 9)});
}

// The spectrum type of a zone: the integer part of its word 25, 1 to 5;
// another stops the run.
int32_t spectrum_type(int32_t zone) {
    const double t = std::trunc(zone_word(zone, 25));
    if (t >= 1.0 && t <= 5.0) return static_cast<int32_t>(t);
    const int32_t shown = t > -1.0e9 && t < 1.0e9 ? static_cast<int32_t>(t) : 0;
    stop_at_once(fformat("('TYPE DE SPECTRE',I4,' NON-DEFINI')", shown), 1001);
}

// The spectra of `node` for type t, from `kept` when it holds them.
const std::array<double, 3> &spectra_of(int32_t t, double n, int32_t node, std::array<double, 3> &own,
                                        PointSpectra *kept) {
    if (kept == nullptr) {
        node_spectra(t, n, node, own);
        return own;
    }
    const std::size_t nnt = static_cast<std::size_t>(codl.nnt);
    if (kept->n != n || kept->known.size() != 5 * nnt) {
        kept->n = n;
        kept->values.resize(5 * nnt);
        kept->known.assign(5 * nnt, false);
    }
    const std::size_t at = static_cast<std::size_t>(t - 1) * nnt + static_cast<std::size_t>(node - 1);
    if (!kept->known[at]) {
        node_spectra(t, n, node, kept->values[at]);
        kept->known[at] = true;
    }
    return kept->values[at];
}

} // namespace

double skarmu(double n, double l, double u, double i) {
    const double x = n * l / u;
    return (i * u) * (i * u) * 4.0 * per_hertz(x, n, l / u) /
           std::pow(1.0 + widened(70.7f) * (x * x), widened(0.8333333f));
}

double skarme(double n, double l, double u, double i) {
    const double x = n * l / u;
    const double y = (2.0 * x) * (2.0 * x);
    return (i * u) * (i * u) * (4.0 * per_hertz(x, n, l / u)) * (1.0 + widened(188.4f) * y) /
           std::pow(1.0 + widened(70.7f) * y, widened(1.8333333f));
}

double skaimu(double n, double z, double u, double i) { return height_spectrum(n, z, u, i, 17.0, 33.0); }
double skaimv(double n, double z, double u, double i) { return height_spectrum(n, z, u, i, widened(4.2f), 9.5); }
double skaimw(double n, double z, double u, double i) {
    return height_spectrum(n, z, u, i, widened(1.4f), widened(5.3f));
}
double ssimiu(double n, double z, double u, double i) { return height_spectrum(n, z, u, i, 32.0, 50.0); }
double ssimiv(double n, double z, double u, double i) { return height_spectrum(n, z, u, i, 2.5, 9.5); }
double ssimiw(double n, double z, double u, double i) { return height_spectrum(n, z, u, i, widened(0.56f), 10.0); }

double sharru(double n, double u, double i) {
    const double x = 1800.0 * n / u;
    return (i * u) * (i * u) * widened(0.65f) * per_hertz(x, n, 1800.0 / u) /
           std::pow(2.0 + x * x, widened(0.833333f));
}

double sdavenu(double n, double u, double i) {
    const double x = 1200.0 * n / u;
    return (i * u) * (i * u) * widened(0.65f) * per_hertz(x, n, 1200.0 / u) /
           std::pow(1.0 + x * x, widened(1.333333f));
}

std::array<double, 3> one_point_spectra(int32_t t, double n, double u, double z, const std::array<double, 3> &i,
                                        const std::array<double, 3> &l) {
    switch (t) {
    case 1: return {skarmu(n, l[0], u, i[0]), skarme(n, l[1], u, i[1]), skarme(n, l[2], u, i[2])};
    case 2: return {skaimu(n, z, u, i[0]), skaimv(n, z, u, i[1]), skaimw(n, z, u, i[2])};
    case 3: return {ssimiu(n, z, u, i[0]), ssimiv(n, z, u, i[1]), ssimiw(n, z, u, i[2])};
    case 4: {
        const double su = sharru(n, u, i[0]);
        return {su, 4.0 / 3.0 * su, 4.0 / 3.0 * su};
    }
    default: return {sdavenu(n, u, i[0]), 0.0, 0.0};
    }
}

double coher(double n, double u1, double u2, double cx, double cy, double cz, double dx, double dy, double dz) {
    const double a = cx * dx, b = cy * dy, c = cz * dz;
    return std::exp(-n * std::sqrt(a * a + b * b + c * c) / (0.5 * (u1 + u2)));
}

double admidav(double n, double u, double b) {
    if (n == 0.0) return 1.0;
    const double x = n * 7.0 / u * b;
    return 2.0 * (x - 1.0 + std::exp(-x)) / (x * x);
}

void denspec(const WindAxes &dvent, double n, int32_t a, int32_t b, int32_t k, double &s, PointSpectra *kept) {
    const double ua = zeze_m::vvtsn(a), ub = zeze_m::vvtsn(b);
    if (!(ua > 0.0) && !(ub > 0.0)) {
        if (k >= 1 && k <= 3) s = 0.0;
        return;
    }
    const int32_t za = zeze_m::ktytrb(a), zb = zeze_m::ktytrb(b);
    // The first node's zone chooses the family for both nodes.
    const int32_t t = spectrum_type(za);
    if (k < 1 || k > 3) return;
    if (!(ua > 0.0 && ub > 0.0)) {
        s = 0.0;
        return;
    }
    // Separation in wind axes.
    double d[3], dw[3];
    for (int32_t j = 1; j <= 3; ++j) d[j - 1] = node_coordinate(b, j) - node_coordinate(a, j);
    for (int32_t i = 1; i <= 3; ++i) dw[i - 1] = dvent(i, 1) * d[0] + dvent(i, 2) * d[1] + dvent(i, 3) * d[2];
    // The pair's coherence coefficients of component k: the mean of the zones.
    auto mean = [&](int32_t word) { return 0.5 * (zone_word(za, word) + zone_word(zb, word)); };
    const double coherence =
        coher(n, ua, ub, mean(15 + k), mean(18 + k), mean(21 + k), dw[0], dw[1], dw[2]);
    std::array<double, 3> own_a{}, own_b{};
    const double sa = spectra_of(t, n, a, own_a, kept)[std::size_t(k - 1)];
    const double sb = spectra_of(t, n, b, own_b, kept)[std::size_t(k - 1)];
    s = std::sqrt(sa * sb) * coherence;
}

} // namespace voran
