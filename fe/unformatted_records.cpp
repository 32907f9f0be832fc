// Digit strings, unformatted records and polynomials.
#include "fe/unformatted_records.hpp"

#include "kernel/fortio/units.hpp"

#include <vector>

namespace voran {

// Works from the last character to the first with growing powers of ten, so "12a4" with n = 4
// stops with value 4 and status 1. Larger numbers wrap modulo 2^32: "4294967297" gives 1 with
// status 0.
void decoen(std::string_view text, int32_t n, int32_t &value, int32_t &status) {
    status = 0;
    if (n <= 0) return;
    // 4-byte arithmetic wraps for more than ten digits; kept in 8 bytes and
    // cut to 32 bits instead of overflowing.
    uint32_t acc = 0, power = 1;
    for (int32_t pos = n; pos >= 1; --pos) {
        // A position past the end of text counts as a blank, hence as a non-digit.
        const char ch = pos <= static_cast<int32_t>(text.size()) ? text[pos - 1] : ' ';
        if (ch < '0' || ch > '9') {
            status = 1;
            return;
        }
        const uint32_t digit = static_cast<uint32_t>(ch - '0');
        acc = pos == n ? digit : acc + digit * power;
        value = static_cast<int32_t>(acc);
        power *= 10u;
    }
}

void elr8sq(int32_t unit, FView<double> array, int32_t n, int32_t mode, int32_t &status) {
    status = 0;
    if (mode == 1) {
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK) {
            status = 1;
            return;
        }
        BigEndianReader in(bytes, unit);
        // Reals decoded before a failure are already in array; any beyond n in the record are
        // ignored.
        for (int32_t i = 1; i <= n; ++i) {
            double v = 0.0;
            if (!in.get_r8(v)) {
                status = 1;
                return;
            }
            array(i) = v;
        }
        return;
    }
    BigEndianWriter out;
    for (int32_t i = 1; i <= n; ++i) out.put_r8(array(i));
    io_write_record(unit, out.bytes());
}

// The view c must have lower bound 0; n = 0 gives c(0).
double polyn(int32_t n, double x, FView<double> c) {
    double a = c(0);
    for (int32_t i = 1; i <= n; ++i) a = a * x + c(i);
    return a;
}

// For n = 3 the steps build 3 c(0), then 3 c(0) x + 2 c(1), then that times x plus c(2).
double polynd(int32_t n, double x, FView<double> c) {
    if (n <= 0) return 0.0;
    if (n == 1) return c(0);
    double a = n * c(0);
    for (int32_t i = 1; i <= n - 1; ++i) a = a * x + (n - i) * c(i);
    return a;
}

double polydd(int32_t n, double x, FView<double> c) {
    if (n < 2) return 0.0;
    // The general start below already holds a factor x, so degree 2 needs its own exit.
    if (n == 2) return 2.0 * c(0);
    double a = double(n) * (n - 1) * c(0) * x + double(n - 1) * (n - 2) * c(1);
    for (int32_t i = 2; i <= n - 2; ++i) a = a * x + double(n - i) * (n - i - 1) * c(i);
    return a;
}

} // namespace voran
