// Fixtures of the load tests: a plane-strain mesh of two unit squares, a
// plane-beam mesh and one 20-node hexahedron, with the two load-case files
// open on units 24 and 25 and helpers that read them back.
#pragma once

#include "model/char.hpp"

#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace voran::testing {

// A load line that stops the run: the data from the CHAR header on, a line
// of the listing, the code of the status file, and a change of the model
// made before the run.
struct LoadStop {
    const char *name;
    std::string data;
    const char *line;
    int code;
    std::function<void()> model = [] {};
};

class LoadCaseFiles : public ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        cchar.nchar = 0;
        for (int unit : {24, 25}) {
            IoOpenSpec spec;
            spec.name = "case" + std::to_string(unit);
            spec.form = IoForm::Unformatted;
            spec.status = IoStatus::Replace;
            ASSERT_EQ(io_open(unit, spec), IO_OK);
        }
        fchar.unit_vectors = 24;
        fchar.unit_table = 25;
    }

    void TearDown() override {
        char_m::element_routine = nullptr;
        ModelSandbox::TearDown();
    }

    // Every record of a load-case file, from its start.
    std::vector<std::vector<unsigned char>> records(int unit) {
        io_rewind(unit);
        std::vector<std::vector<unsigned char>> all;
        std::vector<unsigned char> r;
        while (io_read_record(unit, r) == IO_OK) all.push_back(r);
        return all;
    }

    // The data lengths of the records of a load-case file, taken from the
    // raw bytes: each record is framed by its 4-byte big-endian length
    // before and after.  A frame whose two lengths differ or that runs past
    // the end of the file gives -1 and ends the list.
    std::vector<int64_t> framed_lengths(int unit) {
        io_flush(unit);
        const std::vector<unsigned char> b = read_bytes("case" + std::to_string(unit));
        auto word = [&](std::size_t at) {
            return int64_t{b[at]} << 24 | int64_t{b[at + 1]} << 16 | int64_t{b[at + 2]} << 8 | int64_t{b[at + 3]};
        };
        std::vector<int64_t> lengths;
        std::size_t at = 0;
        while (at < b.size()) {
            const int64_t n = at + 4 <= b.size() ? word(at) : -1;
            const std::size_t end = at + 4 + static_cast<std::size_t>(std::max<int64_t>(n, 0));
            if (n < 0 || end + 4 > b.size() || word(end) != n) {
                lengths.push_back(-1);
                return lengths;
            }
            lengths.push_back(n);
            at = end + 4;
        }
        return lengths;
    }

    static std::vector<double> reals(const std::vector<unsigned char> &bytes, int n) {
        BigEndianReader r(bytes);
        std::vector<double> v(static_cast<std::size_t>(n));
        for (auto &x : v) r.get_r8(x);
        return v;
    }

    // Runs module CHAR on the data; the exit status (-1 when it returns).
    int run(const std::string &text) {
        data(text);
        return exit_status_of([] { blchar(); });
    }
    // The degree-of-freedom vector and the element stresses of the last case
    // written on the load-case file (the stresses empty when it has none):
    // each case is its vector, ended by the flag of its stresses, then the
    // stresses when the flag is 1.
    std::vector<double> loads() { return last_case().first; }
    std::vector<double> stresses() { return last_case().second; }
    std::pair<std::vector<double>, std::vector<double>> last_case() {
        const auto r = records(24);
        std::pair<std::vector<double>, std::vector<double>> last{std::vector<double>(codl.ndlt, 0.0), {}};
        if (r.empty()) ADD_FAILURE() << "no load case written";
        for (std::size_t k = 0; k < r.size(); ++k) {
            last = {reals(r[k], codl.ndlt), {}};
            if (r[k].back() == 1 && k + 1 < r.size()) last.second = reals(r[++k], elem.nelt * cont.nsig);
        }
        return last;
    }
    // Runs the case of a stop: the run ends with the line on the listing,
    // the code in the status file, and no load case written.
    void expect_stop(const LoadStop &c) {
        c.model();
        EXPECT_EQ(run(c.data), 1);
        EXPECT_NE(listing().find(c.line), std::string::npos) << listing() << screen();
        EXPECT_EQ(status_file().substr(0, 5), fformat1("(I5)", c.code)) << status_file();
        EXPECT_TRUE(records(24).empty());
    }
    // Writes a sequential unformatted file of one record of reals.
    void binary_file(const std::string &name, const std::vector<double> &values) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(42, spec), IO_OK);
        BigEndianWriter w;
        for (double v : values) w.put_r8(v);
        ASSERT_EQ(io_write_record(42, w.bytes()), IO_OK);
        io_close(42);
    }
};

// A restart file of the non-linear modules: records 1 to 4 of one count and
// one real each (record 4, with element values: their count, the values,
// then the rule of their points unless it is 0), record 5 the buffer length
// l and page count k, record 6 the count n followed by the values.
inline void write_restart_file(const std::string &name, int32_t l, int32_t k, int32_t n,
                               const std::vector<double> &values, const std::vector<double> &element_values = {},
                               int32_t rule = 11) {
    IoOpenSpec spec;
    spec.name = name;
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(43, spec), IO_OK);
    for (int r = 1; r <= 4; ++r) {
        BigEndianWriter w;
        if (r == 4 && !element_values.empty()) {
            w.put_i4(static_cast<int32_t>(element_values.size()));
            for (double v : element_values) w.put_r8(v);
            if (rule != 0) w.put_i4(rule);
        } else {
            w.put_i4(1);
            w.put_r8(r);
        }
        ASSERT_EQ(io_write_record(43, w.bytes()), IO_OK);
    }
    BigEndianWriter pages;
    pages.put_i4(l);
    pages.put_i4(k);
    ASSERT_EQ(io_write_record(43, pages.bytes()), IO_OK);
    BigEndianWriter state;
    state.put_i4(n);
    for (double v : values) state.put_r8(v);
    ASSERT_EQ(io_write_record(43, state.bytes()), IO_OK);
    io_close(43);
}

// Two unit squares side by side: nodes 1-3 at y = 0, 4-6 at y = 1;
// elements 1 2 5 4 and 2 3 6 5 of type MBQ4, one plane-strain group of
// unit weight 20 (its second real, 1e4, lets the element loop compute it).
class TwoSquares : public LoadCaseFiles {
  protected:
    void SetUp() override {
        LoadCaseFiles::SetUp();
        codl = {2, 6, 2, 12};
        elem.ngrpe = 1;
        elem.nelt = 2;
        elem.nnel = 4;
        elem.ntypes = 1;
        asse.ndle = 8;
        cont.nsig = 16;
        cont.ncomp = 4;
        pint.lpint = 100;
        necty.npb = 0;
        four.value = 0;
        cond.nrep = 0;
        typex.value = 1;
        model::vcorg = {0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1};
        model::knte = {1, 2, 5, 4, 2, 3, 6, 5};
        model::kpnte = {1, 5, 9};
        model::ktype = {"MBQ4    ", "MBQ4    "};
        model::kpgre = {1, 1};
        model::kprop.deallocate();
        model::kprop.allocate(elem.ncg);
        model::kprop(1) = 1;
        model::kprop(2) = 1; // plane strain
        model::vprop.deallocate();
        model::vprop.allocate(elem.ncm + elem.nprel);
        model::vprop(1) = 20.0;
        model::vprop(2) = 1.0e4;
        model::kdlnc = {0, 2, 4, 6, 8, 10, 12};
    }
};

// One 20-node hexahedron filling the cube [0, 2]^3: corners 1-4 at z = 0
// and 5-8 at z = 2 (counter-clockwise seen from above), then the bottom
// edge nodes 9-12 (9 between 1 and 2, ...), the vertical edge nodes 13-16
// (13 above 1, ...) and the top edge nodes 17-20 (17 between 5 and 6, ...).
// Three degrees of freedom per node, in node order.
class Hexahedron20 : public LoadCaseFiles {
  protected:
    void SetUp() override {
        LoadCaseFiles::SetUp();
        codl = {3, 20, 3, 60};
        elem.ngrpe = 1;
        elem.nelt = 1;
        elem.nnel = 20;
        elem.ntypes = 1;
        asse.ndle = 60;
        cont.nsig = 6;
        pint.lpint = 10;
        necty.npb = 0;
        four.value = 0;
        cond.nrep = 0;
        typex.value = 1;
        esexe.mexe = 0;
        const double xy[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
        model::vcorg.deallocate();
        model::vcorg.allocate(60);
        auto put = [](int n, double x, double y, double z) {
            model::vcorg(3 * n - 2) = x;
            model::vcorg(3 * n - 1) = y;
            model::vcorg(3 * n) = z;
        };
        for (int k = 0; k < 4; ++k) {
            put(k + 1, xy[k][0], xy[k][1], 0);
            put(k + 5, xy[k][0], xy[k][1], 2);
            put(9 + k, xy[4 + k][0], xy[4 + k][1], 0);
            put(13 + k, xy[k][0], xy[k][1], 1);
            put(17 + k, xy[4 + k][0], xy[4 + k][1], 2);
        }
        model::knte.deallocate();
        model::knte.allocate(20);
        for (int n = 1; n <= 20; ++n) model::knte(n) = n;
        model::kpnte = {1, 21};
        model::ktype = {"MTH20   "};
        model::kpgre = {1};
        model::kprop.deallocate();
        model::kprop.allocate(elem.ncg);
        model::kprop(2) = 1;
        model::vprop.deallocate();
        model::vprop.allocate(elem.ncm + elem.nprel);
        model::vprop(2) = 1.0e4;
        model::kdlnc.deallocate();
        model::kdlnc.allocate(21);
        for (int n = 1; n <= 21; ++n) model::kdlnc(n) = 3 * (n - 1);
    }
};

} // namespace voran::testing
