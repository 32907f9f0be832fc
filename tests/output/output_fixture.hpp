// Fixture of the results-output tests: an English run with the status file
// on unit 21, the listing in a file on unit 22, the direct-access results
// file "s_m.rsv4" (records of 1000 bytes) on unit 30 and its text copy
// "s_m.cfor" on unit 31; study "s", model "m".
#pragma once

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace voran::testing {

// State is shared with the solver through its global records (messg, esexe, fadres, etumo, modex,
// elem, codl) and the model arrays, so a test sets those up and then calls the output routines as
// a run would. The decoding helpers count records and words from 1, as the solver does, and read
// numbers most significant byte first.
class OutputSandbox : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        open_units();
    }

    // The run's units on fixed numbers (outside the unit table).
    void open_units() {
        // A failed ASSERT here returns from this helper alone, leaving later units closed;
        // GoogleTest then skips the test body because the failure happened during SetUp.
        lifit2("EN");
        IoOpenSpec status;
        status.name = "s_m.mesg";
        ASSERT_EQ(io_open(21, status), IO_OK);
        messg.unit = 21;
        // The rewind puts the unit back at the start of the file, so a later status code is
        // written from the first line, where 9999 stands until then.
        fwrite(21, "(I5)", 9999);
        io_rewind(21);
        IoOpenSpec listing;
        listing.name = "s_m.list";
        listing.status = IoStatus::Replace;
        ASSERT_EQ(io_open(22, listing), IO_OK);
        esexe.listing_unit = 22;
        IoOpenSpec results;
        results.name = "s_m.rsv4";
        results.access = IoAccess::Direct;
        results.form = IoForm::Unformatted;
        results.status = IoStatus::Replace;
        // The record length and values_per_rec below must agree: 250 values of 4 bytes fill the
        // 1000 bytes exactly.
        results.recl = 1000;
        ASSERT_EQ(io_open(30, results), IO_OK);
        IoOpenSpec copy;
        copy.name = "s_m.cfor";
        copy.status = IoStatus::Replace;
        ASSERT_EQ(io_open(31, copy), IO_OK);
        fadres.unit = 30;
        fadres.copy_unit = 31;
        fadres.values_per_rec = 250;
        // The writers place the next header at this record and move it on; tests that start a file
        // again by hand set it back to 1.
        fadres.next_rec = 1;
        fadres.iverfc = 0;
        etumo.set_study("s");
        etumo.set_model("m");
        modex.keyword = "LINE";
    }

    // The sequential results file "s_m.resu" on unit 32.
    void open_sequential_results() {
        IoOpenSpec resu;
        resu.name = "s_m.resu";
        resu.form = IoForm::Unformatted;
        resu.status = IoStatus::Replace;
        ASSERT_EQ(io_open(32, resu), IO_OK);
        fresu.unit = 32;
    }
    // The records of a sequential unformatted file, framing removed.
    static std::vector<std::vector<unsigned char>> framed_records(const std::vector<unsigned char> &bytes) {
        // A record is a 4-byte big-endian length n, n bytes of data and the length again, hence
        // the step of n + 8. A record of 12 data bytes at p = 0 puts the next one at p = 20. The
        // input must consist of whole records.
        std::vector<std::vector<unsigned char>> out;
        for (std::size_t p = 0; p + 4 <= bytes.size();) {
            const std::size_t n = (std::size_t{bytes[p]} << 24) | (std::size_t{bytes[p + 1]} << 16) |
                                  (std::size_t{bytes[p + 2]} << 8) | std::size_t{bytes[p + 3]};
            out.emplace_back(bytes.begin() + std::ptrdiff_t(p + 4), bytes.begin() + std::ptrdiff_t(p + 4 + n));
            p += n + 8;
        }
        return out;
    }

    std::vector<unsigned char> results_bytes() {
        // The flush brings buffered writes to disk before the file is read by name. The whole file
        // is read again at each call, so a record fetched earlier does not show later writes.
        io_flush(30);
        return read_bytes("s_m.rsv4");
    }
    // Record r (from 1) of the results file; empty when past the end.
    std::vector<unsigned char> record(int32_t r) {
        const auto all = results_bytes();
        // Record 3 covers bytes 2000 to 2999. A last record shorter than 1000 bytes counts as past
        // the end.
        const std::size_t at = static_cast<std::size_t>(r - 1) * 1000;
        if (at + 1000 > all.size()) return {};
        return std::vector<unsigned char>(all.begin() + static_cast<std::ptrdiff_t>(at),
                                          all.begin() + static_cast<std::ptrdiff_t>(at + 1000));
    }
    int32_t records_in_file() { return static_cast<int32_t>(results_bytes().size() / 1000); }
    static int32_t int_at(const std::vector<unsigned char> &rec, int32_t word) {
        // Word 1 is bytes 0 to 3, word 150 bytes 596 to 599. There is no bounds check, so the
        // record must not be the empty one that record() gives past the end.
        const std::size_t p = static_cast<std::size_t>(word - 1) * 4;
        return static_cast<int32_t>((uint32_t{rec[p]} << 24) | (uint32_t{rec[p + 1]} << 16) |
                                    (uint32_t{rec[p + 2]} << 8) | uint32_t{rec[p + 3]});
    }
    static float real_at(const std::vector<unsigned char> &rec, int32_t word) {
        // The word is assembled as an integer first, which settles the byte order, and its bits
        // are then copied unchanged into the float.
        const auto bits = static_cast<uint32_t>(int_at(rec, word));
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // CTAB(i) of a header record.
    static std::string ctab(const std::vector<unsigned char> &rec, int32_t i) {
        // A header holds 100 integers (words 1 to 100), 100 reals (words 101 to 200) and, from
        // byte 800, four texts of 50 characters. Index 4 ends at byte 999, so i must stay within 1
        // to 4.
        const std::size_t p = 800 + static_cast<std::size_t>(i - 1) * 50;
        return std::string(rec.begin() + static_cast<std::ptrdiff_t>(p), rec.begin() + static_cast<std::ptrdiff_t>(p + 50));
    }
    std::string copy_text() {
        io_flush(31);
        return read_file("s_m.cfor");
    }
    std::string listing() {
        io_flush(22);
        return read_file("s_m.list");
    }
    std::string status_file() {
        io_flush(21);
        return read_file("s_m.mesg");
    }

    // A model of ngrpe groups with no elements: property tables sized from
    // the records, with recognisable values.
    void property_tables(int32_t ngrpe) {
        elem.ngrpe = ngrpe;
        // One group has ncg integers and ncm + nprel reals. The sizes below are at least 1 so that
        // zero groups still give arrays that can be viewed.
        const int32_t b = ngrpe * elem.ncg, a = ngrpe * (elem.ncm + elem.nprel);
        model::kprop.allocate(std::max(b, 1));
        // Each value tells its own position: integer i holds i and real i holds i / 2, so a value
        // read from a record shows which table entry landed there.
        for (int32_t i = 1; i <= b; ++i) model::kprop(i) = i;
        model::vprop.allocate(std::max(a, 1));
        for (int32_t i = 1; i <= a; ++i) model::vprop(i) = 0.5 * i;
        work.allocate(std::max(a, 1));
    }
    void write_file_header(std::string_view keyword = "LINE", int32_t steady = 0) {
        // Needs property_tables() first, which sizes the two tables and the work array passed
        // here.
        headfi(1, keyword, model::kprop.view(), model::vprop.view(), work.view(), steady);
    }

    // Elements given by node list, type name and group; every group active,
    // IMOD 1.
    void mesh(int32_t ndim, int32_t nnt, const std::vector<std::vector<int32_t>> &conn,
              const std::vector<std::string> &types, const std::vector<int32_t> &groups, int32_t ngrpe) {
        codl.ndim = ndim;
        codl.nnt = nnt;
        const auto n = static_cast<int32_t>(conn.size());
        elem.nelt = n;
        elem.ngrpe = ngrpe;
        model::vcorg.allocate(ndim * nnt);
        model::vcorg.fill(0.0);
        model::kpnte.allocate(n + 1);
        model::ktype.allocate(n);
        model::kpgre.allocate(n);
        int32_t total = 0;
        for (const auto &c : conn) total += static_cast<int32_t>(c.size());
        model::knte.allocate(std::max(total, 1));
        int32_t p = 1;
        for (int32_t e = 1; e <= n; ++e) {
            // kpnte(e) is where the nodes of element e start in knte, and the extra entry n + 1
            // closes the last one. Elements of 3 and 4 nodes give kpnte = 1, 4, 8, so the node
            // count of e is kpnte(e + 1) - kpnte(e).
            model::kpnte(e) = p;
            for (int32_t node : conn[static_cast<std::size_t>(e - 1)]) model::knte(p++) = node;
            model::ktype(e) = fixed(types[static_cast<std::size_t>(e - 1)], 8);
            model::kpgre(e) = groups[static_cast<std::size_t>(e - 1)];
        }
        model::kpnte(n + 1) = p;
        // Replaces the integer table of property_tables(), zeros included; the real table and the
        // work array are left as they were.
        model::kprop.allocate(ngrpe * elem.ncg);
        model::kprop.fill(0);
        for (int32_t g = 1; g <= ngrpe; ++g) {
            model::kprop((g - 1) * elem.ncg + 1) = 1;
            model::kprop((g - 1) * elem.ncg + elem.ncg - 1) = 1;
        }
    }
    void dof_per_node(const std::vector<int32_t> &counts) {
        model::kdlnc.allocate(static_cast<int64_t>(counts.size()) + 1);
        // Running totals: the unknowns of node i are kdlnc(i) + 1 to kdlnc(i + 1). Counts 2, 2, 3
        // give 0, 2, 4, 7, and the last total becomes ndlt.
        model::kdlnc(1) = 0;
        for (std::size_t i = 0; i < counts.size(); ++i)
            model::kdlnc(static_cast<int64_t>(i) + 2) = model::kdlnc(static_cast<int64_t>(i) + 1) + counts[i];
        codl.ndlt = model::kdlnc(static_cast<int64_t>(counts.size()) + 1);
    }
    // The blocks written from record 1: (CTAB(2) title, KTAB(4..6), values).
    struct Block {
        std::string kind, title;
        int32_t k4, k5, k6;
        std::vector<float> values;
    };
    std::vector<Block> blocks() {
        std::vector<Block> out;
        int32_t r = 1;
        const int32_t end = fadres.next_rec;
        while (r < end) {
            const std::vector<unsigned char> h = record(r);
            Block b{std::string(trim_right(ctab(h, 1))), std::string(trim_right(ctab(h, 2))), int_at(h, 4),
                    int_at(h, 5), int_at(h, 6), {}};
            // Word 3 of a header counts the header itself, so it is at least 1 and also leads to
            // the next header. A header with 4 there has 3 value records and the next header lies
            // 4 further on.
            const int32_t n = int_at(h, 3) - 1;
            for (int32_t k = 1; k <= n; ++k) {
                const std::vector<unsigned char> d = record(r + k);
                // Whole records are taken, so values ends with the zero padding of the last one: a
                // block of 4 values yields 250. Integer records, such as the node list of
                // "NodesByList", come out as reinterpreted bits.
                for (int32_t w = 1; w <= 250; ++w) b.values.push_back(real_at(d, w));
            }
            out.push_back(b);
            r += int_at(h, 3);
        }
        return out;
    }
    // The result points into s and lives no longer than it; blocks() passes temporaries and
    // therefore copies the view into a string within the same expression.
    static std::string_view trim_right(const std::string &s) {
        std::string_view v(s);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        return v;
    }

    FArray<float> work;
};

} // namespace voran::testing
