// Direct-access results files (.rsv4) written header by header, as another
// study would have left them, for the readers of the loads: a file header,
// result-set headers and data blocks whose header words the test chooses
// (also wrong ones).
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/units.hpp"
#include "output/results_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace voran::testing {

class Rsv4Fixture {
  public:
    // Creates the file; unit 41 lies outside the unit table.
    explicit Rsv4Fixture(const std::string &name, int unit = 41) : unit_(unit) { open(name, unit, IoStatus::Replace); }

    // Opens a results file (an existing one: IoStatus::Old) for direct
    // access with records of 1000 bytes.
    static int open(const std::string &name, int unit, IoStatus status = IoStatus::Old) {
        IoOpenSpec spec;
        spec.name = name;
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.status = status;
        spec.recl = 1000;
        EXPECT_EQ(io_open(unit, spec), IO_OK);
        return unit;
    }
    ~Rsv4Fixture() { close(); }

    Rsv4Fixture &file_header(std::string_view keyword = "LINE") {
        ResultsHeader h;
        h.ktab(1) = 1;
        h.ktab(3) = 1;
        h.ctab(1) = fixed50("File");
        h.ctab(2) = fixed50(keyword);
        return header(h);
    }
    Rsv4Fixture &set(std::string_view type, int number, float time = 0.0f) {
        ResultsHeader h;
        h.ktab(1) = 2;
        h.ktab(3) = 1;
        h.ktab(4) = number;
        h.vtab(1) = time;
        h.ctab(1) = fixed50(type);
        return header(h);
    }
    // A data block: KTAB(4) group, KTAB(5) count, KTAB(6) points, then the
    // values 250 to a record; KTAB(3) is `records` when given, else the
    // header and the value records.
    Rsv4Fixture &block(std::string_view kind, std::string_view dataset, int group, int count, int points,
                       const std::vector<float> &values, int records = -1) {
        const int n = static_cast<int>(values.size());
        const int value_records = n == 0 ? 0 : (n - 1) / 250 + 1;
        ResultsHeader h;
        h.ktab(1) = 3;
        h.ktab(3) = records >= 0 ? records : 1 + value_records;
        h.ktab(4) = group;
        h.ktab(5) = count;
        h.ktab(6) = points;
        h.ctab(1) = fixed50(kind);
        h.ctab(2) = fixed50(dataset);
        write_results_header(unit_, next_, h);
        std::vector<float> copy(values);
        if (n > 0) {
            int32_t after = 0;
            ecrrea(unit_, next_ + 1, FView<float>(copy.data(), n), n, 250, after);
        }
        next_ += 1 + value_records;
        return *this;
    }
    void close() {
        if (io_is_open(unit_)) io_close(unit_);
    }

  private:
    static std::string fixed50(std::string_view s) {
        std::string t(s);
        t.resize(50, ' ');
        return t;
    }
    Rsv4Fixture &header(const ResultsHeader &h) {
        write_results_header(unit_, next_, h);
        ++next_;
        return *this;
    }
    int unit_;
    int next_ = 1;
};

} // namespace voran::testing
