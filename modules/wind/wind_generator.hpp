// A stand-in for the random wind generator of the time-domain wind
// response: it reads the input file "genvnt" written by option GEN of
// module ZEZE and makes the turbulence histories "traju1", "trajv1" and
// "trajw1" that option TMP reads (one record per time step, NPGEN 8-byte
// big-endian reals, framed as every sequential unformatted record).
//
// At each frequency f_k = k / TEMPS below 1 / (2 DT), each point gets the
// amplitude sqrt(2 S(f_k) df), df = 1 / TEMPS, from the one-point spectrum
// of zone 1 at the point's mean speed (U10 ln(h / z0) / ln(10 / z0), h its
// third wind-axis coordinate, 0 at or below z0).  The phases come from
// a Cholesky factor L of the cross-spectral matrix: point a takes the
// argument of (L e^{i phi})_a with seeded uniform random phases phi, so that
// the points are correlated while each history keeps exactly the variance
// sum_k S(f_k) df over the TEMPS / DT samples.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voran {

struct GeneratorInput {
    int32_t npgen = 0;
    double z0 = 0.0, u10 = 0.0;
    std::array<double, 3> intensity{}, length{}, cx{}, cy{}, cz{};
    double dt = 0.0, temps = 0.0;
    int32_t spectrum_type = 0;
    std::vector<std::array<double, 3>> points; // wind axes
};

// The contents of "genvnt"; an explanation in `error` when it cannot be read.
std::optional<GeneratorInput> read_generator_input(const std::string &text, std::string &error);

// The mean speed of a point at height h.
double generator_mean_speed(const GeneratorInput &in, double h);

// histories[c][(i - 1) npgen + p - 1]: component c (u, v, w) at point p and
// time i DT, i = 1 .. trunc(TEMPS / DT).
using WindHistories = std::array<std::vector<double>, 3>;
WindHistories generate_wind(const GeneratorInput &in, uint64_t seed);

// The bytes of the history file of one component: `steps` records.
std::string wind_history_file(const std::vector<double> &history, int32_t npgen, int64_t steps);

} // namespace voran
