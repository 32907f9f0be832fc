// Fixture of the model-definition tests: an English run with a data file on
// unit 20, the status file on 21, the listing in a file on 22 and the
// prescribed-conditions scratch file on 23.
#pragma once

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "model/records.hpp"
#include "tests/support/sandbox.hpp"

#include <functional>
#include <string>

namespace voran::testing {

class ModelSandbox : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        IoOpenSpec status;
        status.name = "study.mesg";
        ASSERT_EQ(io_open(21, status), IO_OK);
        messg.unit = 21;
        fwrite(21, "(I5)", 9999);
        io_rewind(21);
        IoOpenSpec listing;
        listing.name = "study.list";
        listing.status = IoStatus::Replace;
        ASSERT_EQ(io_open(22, listing), IO_OK);
        esexe.listing_unit = 22;
        IoOpenSpec scratch;
        scratch.form = IoForm::Unformatted;
        scratch.status = IoStatus::Scratch;
        ASSERT_EQ(io_open(23, scratch), IO_OK);
        fcond.unit = 23;
        alloc.lwa = 1000;
        multif.value = 0;
    }

    // Makes `text` the data file, positioned at its start.
    void data(const std::string &text) {
        if (io_is_open(20)) io_close(20);
        write_file("study.data", text);
        IoOpenSpec spec;
        spec.name = "study.data";
        spec.status = IoStatus::Old;
        ASSERT_EQ(io_open(20, spec), IO_OK);
        esexe.data_unit = 20;
        cjdd.unit = 20;
    }

    // What was written on the listing so far.
    std::string listing() {
        io_flush(22);
        return read_file("study.list");
    }

    std::string status_file() {
        io_flush(21);
        return read_file("study.mesg");
    }

    // The next line of the data file (where the module left it).
    std::string next_data_line() {
        std::string line;
        return io_read_line(20, line) == IO_OK ? line : std::string("<eof>");
    }
};

} // namespace voran::testing
