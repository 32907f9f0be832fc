/*
 * Implements the fixture of the estimator tests, with helpers that compare printed text and
 * convert between lists and arrays numbered from 1. Before each test a status file is opened in
 * the sandbox and its unit goes into the global messg record, so that a stop leaves its mark
 * there. The captured error output and screen text grow during a test, so the checks remember a
 * position and look only at what came after it.
 */
#include "tests/estimator/estimator_fixture.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"

#include <cstdlib>
#include <sstream>

namespace voran::testing {

namespace {
constexpr int kStatusUnit = 21;

// Empty lines are kept, but a final newline adds none, so a print that opens with a blank line
// needs an empty first entry in the expected list.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// strtod has to use up the whole word: 0.5 and 2 count as numbers, -> and le_nb_gauss do not. The
// value is written even when the answer is false.
bool as_number(const std::string &w, double &v) {
    char *end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return !w.empty() && end == w.c_str() + w.size();
}
} // namespace

void EstimatorTest::SetUp() {
    Sandbox::SetUp();
    IoOpenSpec status;
    status.name = "study.mesg";
    status.status = IoStatus::Replace;
    // A failure here is fatal, so googletest skips the test body but still runs TearDown.
    ASSERT_EQ(io_open(kStatusUnit, status), IO_OK);
    messg.unit = kStatusUnit;
}

void EstimatorTest::TearDown() {
    // The record is global and would otherwise carry this unit into the next test.
    messg = Messg{};
    Sandbox::TearDown();
}

void EstimatorTest::expect_stop(const std::function<void()> &run, const std::string &text) {
    // The file goes back to 0 before each run, because a test may check several stops and the 9999
    // of an earlier one would pass for the new one. I5 is five columns wide, hence the blank in
    // front of 9999 below.
    io_rewind(kStatusUnit);
    fwrite(kStatusUnit, "(I5)", 0);
    io_flush(kStatusUnit);
    const std::size_t mark = errors().size();
    EXPECT_EQ(exit_status_of(run), 1) << text;
    EXPECT_EQ(errors().substr(mark), "STOP " + text + "\n");
    EXPECT_EQ(read_file("study.mesg"), " 9999\n") << text;
}

std::string EstimatorTest::printed() {
    const std::string all = screen();
    const std::string out = all.substr(printed_mark_);
    printed_mark_ = all.size();
    return out;
}

void expect_lines(const std::string &printed, const std::vector<std::string> &expected) {
    const std::vector<std::string> lines = split_lines(printed);
    // A mismatch leaves this function before the loop can index past the shorter list; the calling
    // test itself goes on.
    ASSERT_EQ(lines.size(), expected.size()) << printed;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> got = words(lines[n]), want = words(expected[n]);
        EXPECT_EQ(got.size(), want.size()) << "line " << n + 1 << ": " << lines[n];
        for (std::size_t k = 0; k < got.size() && k < want.size(); ++k) {
            double g = 0.0, w = 0.0;
            // The tolerance is absolute near zero and relative for large values: 1e-12 for 0,
            // 1.6e-12 for 0.6. When just one of the two words is a number they are compared as
            // text, which fails.
            if (as_number(want[k], w) && as_number(got[k], g))
                EXPECT_NEAR(g, w, 1e-12 * (1.0 + std::abs(w))) << "line " << n + 1 << ": " << lines[n];
            else
                EXPECT_EQ(got[k], want[k]) << "line " << n + 1 << ": " << lines[n];
        }
    }
}

FArray<int32_t> ints(const std::vector<int32_t> &v) {
    FArray<int32_t> a(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i) + 1) = v[i];
    return a;
}

FArray<double> reals(const std::vector<double> &v) {
    FArray<double> a(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i) + 1) = v[i];
    return a;
}

// The list must hold at least rows x columns values, as the index is not checked. With 2 rows,
// a(1, 2) takes index (2 - 1) * 2 + 1 - 1 = 2, the third value.
FArray2<double> matrix(int64_t rows, int64_t columns, const std::vector<double> &by_column) {
    FArray2<double> a(rows, columns);
    for (int64_t j = 1; j <= columns; ++j)
        for (int64_t i = 1; i <= rows; ++i) a(i, j) = by_column[static_cast<std::size_t>((j - 1) * rows + i - 1)];
    return a;
}

std::vector<int32_t> values(const FArray<int32_t> &a) {
    std::vector<int32_t> v;
    // Follows the array's own bounds instead of assuming that it starts at 1.
    for (int64_t i = a.lower(); i <= a.upper(); ++i) v.push_back(a(i));
    return v;
}

std::vector<double> values(const FArray<double> &a) {
    std::vector<double> v;
    for (int64_t i = a.lower(); i <= a.upper(); ++i) v.push_back(a(i));
    return v;
}

} // namespace voran::testing
