// Fixture of the model-definition tests: an English run with a data file on
// unit 20, the status file on 21, the listing in a file on 22 and the
// prescribed-conditions scratch file on 23.
#pragma once

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/support/sandbox.hpp"

#include <functional>
#include <string>
#include <vector>

namespace voran::testing {

// An element of a test mesh.
struct TestElement {
    std::string type;
    std::vector<int32_t> nodes;
    int32_t group = 1;
};

// The connectivity of the model (type names blank-padded to 8 characters,
// groups, pointers, nodes) and its element count.
inline void set_elements(const std::vector<TestElement> &elements) {
    elem.nelt = static_cast<int32_t>(elements.size());
    model::ktype.allocate(elem.nelt);
    model::kpgre.allocate(elem.nelt);
    model::kpnte.allocate(elem.nelt + 1);
    model::kpnte(1) = 1;
    std::vector<int32_t> all;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const TestElement &el = elements[static_cast<std::size_t>(e - 1)];
        model::ktype(e) = el.type;
        model::ktype(e).resize(8, ' ');
        model::kpgre(e) = el.group;
        all.insert(all.end(), el.nodes.begin(), el.nodes.end());
        model::kpnte(e + 1) = static_cast<int32_t>(all.size()) + 1;
    }
    model::knte.allocate(static_cast<int64_t>(all.size()));
    for (std::size_t k = 0; k < all.size(); ++k) model::knte(static_cast<int64_t>(k) + 1) = all[k];
}

// Integer and real properties of ngrpe groups, all zero.
inline void clear_group_properties(int32_t ngrpe) {
    elem.ngrpe = ngrpe;
    model::kprop.allocate(int64_t{elem.ncg} * ngrpe);
    model::kprop.fill(0);
    model::vprop.allocate((int64_t{elem.ncm} + elem.nprel) * ngrpe);
    model::vprop.fill(0.0);
}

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
        condt = Condt{}; // no set written on the fresh scratch file yet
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
