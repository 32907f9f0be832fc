/*
 * Checks decimal decoding of fixed-width text, polynomial evaluation with two derivatives, and a
 * routine that writes or reads a record of 8-byte reals. Results start from values that a correct
 * call would not give, so one left untouched is seen. The record test closes its file and reopens
 * it between writing and reading.
 */
#include "fe/unformatted_records.hpp"

#include "kernel/fortio/units.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

TEST(Decoen, DigitsDecodedFromTheRight) {
    struct Row {
        const char *text;
        int32_t n, value, status;
    };
    // Decoding goes leftwards from character n and ends with status 1 at the first non-digit,
    // keeping what it has: 1a23 gives 23. Without a digit the value stays at -5.
    const Row rows[] = {
        {"12", 2, 12, 0}, {" 7", 2, 7, 1}, {"x", 1, -5, 1}, {"4071", 3, 407, 0},
        {"1a23", 4, 23, 1}, {"99", 0, -5, 0}, {"5", 3, -5, 1}, // characters past the text count as blanks
    };
    for (const Row &r : rows) {
        int32_t value = -5, status = -1;
        decoen(r.text, r.n, value, status);
        EXPECT_EQ(value, r.value) << r.text;
        EXPECT_EQ(status, r.status) << r.text;
    }
}

TEST(Polynomials, ValueAndDerivatives) {
    // c = (1, 0, 0, 0): x^3 at 2 -> 8, 12, 12.
    std::vector<double> cubic{1, 0, 0, 0};
    // Coefficients start at index 0 with the highest power first.
    FView<double> c(cubic.data(), 4, 0);
    EXPECT_EQ(polyn(3, 2.0, c), 8.0);
    EXPECT_EQ(polynd(3, 2.0, c), 12.0);
    EXPECT_EQ(polydd(3, 2.0, c), 12.0);
    // 2x^4 - 3x^3 + x - 5 at x = 1.5.
    std::vector<double> q{2, -3, 0, 1, -5};
    FView<double> cq(q.data(), 5, 0);
    const double x = 1.5;
    EXPECT_DOUBLE_EQ(polyn(4, x, cq), 2 * x * x * x * x - 3 * x * x * x + x - 5);
    EXPECT_DOUBLE_EQ(polynd(4, x, cq), 8 * x * x * x - 9 * x * x + 1);
    EXPECT_DOUBLE_EQ(polydd(4, x, cq), 24 * x * x - 18 * x);
    EXPECT_EQ(polyn(0, x, cq), 2.0);
    EXPECT_EQ(polynd(0, x, cq), 0.0);
    EXPECT_EQ(polynd(1, x, cq), 2.0);
    EXPECT_EQ(polydd(1, x, cq), 0.0);
    // Degree 2 reads only 2x^2 - 3x, whose second derivative is 4.
    EXPECT_EQ(polydd(2, x, cq), 4.0);
}

class Elr8sq : public testing::Sandbox {};

TEST_F(Elr8sq, WritesAndReadsOneBigEndianRecord) {
    IoOpenSpec spec;
    spec.name = "matrix.bin";
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    std::vector<double> v{1.0, -2.5};
    int32_t status = -1;
    // The fourth argument selects writing with 2 and reading with 1.
    elr8sq(30, FView<double>(v.data(), 2), 2, 2, status);
    EXPECT_EQ(status, 0);
    io_close(30);
    // A 4-byte length of 16 stands before and after the two doubles.
    const std::vector<unsigned char> want{0, 0, 0, 16, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 0xc0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
    EXPECT_EQ(read_bytes("matrix.bin"), want);

    spec.status = IoStatus::Old;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    std::vector<double> back(3, 9.0);
    elr8sq(30, FView<double>(back.data(), 2), 2, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(back, (std::vector<double>{1.0, -2.5, 9.0}));
    elr8sq(30, FView<double>(back.data(), 2), 2, 1, status); // end of file
    EXPECT_EQ(status, 1);
    io_rewind(30);
    // Three values need 24 bytes but the record has 16; the failure is returned as a status, not a
    // stop.
    elr8sq(30, FView<double>(back.data(), 3), 3, 1, status); // record too short
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace voran
