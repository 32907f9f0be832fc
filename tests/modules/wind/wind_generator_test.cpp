// The stand-in wind generator: its reading of "genvnt", the variance of
// each history against the sum of the one-point spectrum over the
// frequencies (radix-2 and direct transforms), the correlation of close
// points, the seed, and the layout of the history files.
#include "modules/wind/wind_generator.hpp"

#include "modules/wind/zeze.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

// Von Karman, U10 = 30, z0 = 0.05, two points 50 m high.
std::string genvnt(double temps, double y2) {
    char last[80];
    std::snprintf(last, sizeof last, "     0.00000%12.5f    50.00000\n", y2);
    return "   2\n  0.050000\n 30.000000\n  0.100000    0.120000    0.080000\n"
           "100.000000   60.000000   40.000000\n 10.000000   10.000000   10.000000\n"
           " 10.000000   10.000000   10.000000\n 10.000000   10.000000   10.000000\n  0.062500\n" +
           std::to_string(temps) + "\n1\n1\n1\n     0.00000     0.00000    50.00000\n" + last;
}

GeneratorInput input_of(const std::string &text) {
    std::string error;
    const auto in = read_generator_input(text, error);
    EXPECT_TRUE(in.has_value()) << error;
    return in.value_or(GeneratorInput{});
}

TEST(WindGenerator, ReadsTheInputFile) {
    const GeneratorInput in = input_of(genvnt(64.0, 100.0));
    EXPECT_EQ(in.npgen, 2);
    EXPECT_EQ(in.z0, 0.05);
    EXPECT_EQ(in.u10, 30.0);
    EXPECT_EQ(in.intensity[1], 0.12);
    EXPECT_EQ(in.length[2], 40.0);
    EXPECT_EQ(in.dt, 0.0625);
    EXPECT_EQ(in.temps, 64.0);
    EXPECT_EQ(in.spectrum_type, 1);
    ASSERT_EQ(in.points.size(), 2u);
    EXPECT_EQ(in.points[1][1], 100.0);
    EXPECT_NEAR(generator_mean_speed(in, 50.0), 39.11292, 1e-5);
    EXPECT_EQ(generator_mean_speed(in, 0.05), 0.0);

    std::string error;
    EXPECT_FALSE(read_generator_input("   2\n  0.05\n", error).has_value());
    EXPECT_NE(error.find("U10"), std::string::npos);
    std::string no_point = genvnt(64.0, 100.0);
    no_point.resize(no_point.rfind("     0.00000"));
    EXPECT_FALSE(read_generator_input(no_point, error).has_value());
    EXPECT_NE(error.find("point 2"), std::string::npos);
}

// Mean square over the TEMPS / DT samples (their mean is 0) = sum over
// f_k = k / TEMPS < 1 / (2 DT) of S(f_k) / TEMPS.
TEST(WindGenerator, EachHistoryHasTheVarianceOfItsSpectrum) {
    for (const double temps : {64.0, 62.5}) { // 1024 samples (radix 2) and 1000 (direct sum)
        SCOPED_TRACE(temps);
        const GeneratorInput in = input_of(genvnt(temps, 100.0));
        const WindHistories h = generate_wind(in, 7);
        const int64_t n = static_cast<int64_t>(temps / 0.0625);
        const double u = generator_mean_speed(in, 50.0);
        for (int c = 0; c < 3; ++c) {
            double expected = 0.0;
            for (int64_t k = 1; 2 * k < n; ++k)
                expected += one_point_spectra(1, k / temps, u, 50.0, in.intensity, in.length)[size_t(c)] / temps;
            ASSERT_EQ(h[size_t(c)].size(), size_t(2 * n));
            for (int p = 0; p < 2; ++p) {
                double mean = 0.0, square = 0.0;
                for (int64_t i = 0; i < n; ++i) {
                    const double x = h[size_t(c)][size_t(2 * i + p)];
                    mean += x / double(n);
                    square += x * x / double(n);
                }
                EXPECT_NEAR(mean, 0.0, 1e-9 * std::sqrt(expected));
                EXPECT_NEAR(square, expected, 1e-9 * expected) << c << ' ' << p;
            }
        }
    }
}

// Points 1 cm apart are nearly fully coherent: nearly the same history.
// Another seed gives other phases.
TEST(WindGenerator, ClosePointsMoveTogetherAndTheSeedDecides) {
    const GeneratorInput in = input_of(genvnt(64.0, 0.01));
    const WindHistories a = generate_wind(in, 3), b = generate_wind(in, 3), c = generate_wind(in, 4);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a[0], c[0]);
    double difference = 0.0, square = 0.0;
    for (size_t i = 0; i < a[0].size(); i += 2) {
        difference += std::pow(a[0][i] - a[0][i + 1], 2);
        square += a[0][i] * a[0][i];
    }
    EXPECT_LT(difference, 1e-3 * square);
}

TEST(WindGenerator, HistoryFileHoldsOneFramedRecordPerStep) {
    const std::string bytes = wind_history_file({1.0, -2.0, 3.0, 4.0}, 2, 2);
    ASSERT_EQ(bytes.size(), 2u * (16 + 8));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\x10", 4));
    EXPECT_EQ(bytes.substr(4, 8), std::string("\x3f\xf0\0\0\0\0\0\0", 8)); // 1.0
    EXPECT_EQ(bytes.substr(20, 4), std::string("\0\0\0\x10", 4));
    // No point: empty records, one per step.
    EXPECT_EQ(wind_history_file({}, 0, 3), std::string(24, '\0'));
}

} // namespace
} // namespace voran
