// Shared fixture of the finite-element library tests: English vocabulary,
// the listing on the screen, a status file holding the running code, and
// direct-access work files of NDIR reals a record.
#pragma once

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <functional>
#include <string>

namespace voran::testing {

class FeFixture : public Sandbox {
  protected:
    static constexpr int32_t kStatusUnit = 39;

    void SetUp() override {
        Sandbox::SetUp();
        acdir = Acdir{};
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
        IoOpenSpec status;
        status.name = "study.mesg";
        ASSERT_EQ(io_open(kStatusUnit, status), IO_OK);
        messg.unit = kStatusUnit;
        fwrite(kStatusUnit, "(I5)", 9999);
        io_rewind(kStatusUnit);
    }

    void open_work(int32_t unit, const std::string &name) {
        IoOpenSpec spec;
        spec.name = name;
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }

    // Exit status of a stop inside `run` (-1 when it returns).
    int stops(const std::function<void()> &run) {
        try {
            run();
        } catch (const RunStop &s) {
            io_flush_all();
            return s.exit_status;
        }
        return -1;
    }

    // The code on the status file.
    std::string status_code() {
        io_flush_all();
        std::string text = read_file("study.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        const auto first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }
};

} // namespace voran::testing
