// Fixture of the estimator's unit tests: a sandbox with a status file, a
// check of the plain stops (the text on the error output, exit status 1,
// 9999 in the status file) and a comparison of printed lines that takes
// labels as words and numbers by value, whatever their spacing.
#pragma once

#include "kernel/array.hpp"
#include "tests/support/sandbox.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace voran::testing {

class EstimatorTest : public Sandbox {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs code that must stop with "STOP " and `text` on the error output.
    void expect_stop(const std::function<void()> &run, const std::string &text);
    // What was printed on the screen since the last call (or the start).
    std::string printed();

  private:
    std::size_t printed_mark_ = 0;
};

// The printed lines against the expected ones, word by word: words that
// read as numbers are compared by value.
void expect_lines(const std::string &printed, const std::vector<std::string> &expected);

// Arrays from lists, and back.
FArray<int32_t> ints(const std::vector<int32_t> &v);
FArray<double> reals(const std::vector<double> &v);
// rows x columns, the values column after column.
FArray2<double> matrix(int64_t rows, int64_t columns, const std::vector<double> &by_column);
std::vector<int32_t> values(const FArray<int32_t> &a);
std::vector<double> values(const FArray<double> &a);

} // namespace voran::testing
