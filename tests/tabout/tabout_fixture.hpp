// Shared pieces of the tabout tests: the sandbox with "datasets.dat" copied
// into the study directory, and builders of synthetic results files.
#pragma once

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "tabout/tabout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace voran::testing {

// A header record of the results file, words numbered from 1.
struct RsvHeader {
    std::vector<int32_t> k = std::vector<int32_t>(101, 0);
    std::vector<float> v = std::vector<float>(101, 0.0f);
    std::vector<std::string> c = std::vector<std::string>(5);
};

// Writes a direct-access results file record by record, as the results
// output lays it out (1000-byte records, big-endian, parts of 250 values).
class RsvWriter {
  public:
    explicit RsvWriter(const std::string &name, int unit = 40) : unit_(unit) {
        IoOpenSpec spec;
        spec.name = name;
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        spec.recl = 1000;
        ok_ = io_open(unit_, spec) == IO_OK;
    }
    ~RsvWriter() { close(); }
    bool ok() const { return ok_; }
    void close() { io_close(unit_); }
    int32_t cursor() const { return cursor_; }

    void header(const RsvHeader &h) {
        BigEndianWriter w;
        for (int i = 1; i <= 100; ++i) w.put_i4(h.k[i]);
        for (int i = 1; i <= 100; ++i) w.put_r4(h.v[i]);
        for (int i = 1; i <= 4; ++i) w.put_text(h.c[i], 50);
        put(w);
    }
    // A raw record of at most 1000 bytes.
    void raw(const std::vector<unsigned char> &bytes) {
        io_write_direct(unit_, cursor_, bytes.data(), bytes.size());
        ++cursor_;
    }
    void ints(const std::vector<int32_t> &values) { part(values); }
    void reals(const std::vector<float> &values) { part(values); }

    // Whole entries.
    void file_header(const std::string &module, int32_t nnt = 4) {
        RsvHeader h;
        h.k[1] = 1, h.k[2] = 1, h.k[3] = 1, h.k[4] = 2, h.k[5] = nnt;
        h.c[1] = "File", h.c[2] = module, h.c[3] = "VORAN  1.0   version text";
        header(h);
    }
    void set_header(const std::string &kind, int32_t number, std::vector<float> v = {}) {
        RsvHeader h;
        h.k[1] = 2, h.k[2] = 1, h.k[3] = 1, h.k[4] = number;
        for (std::size_t i = 0; i < v.size(); ++i) h.v[i + 1] = v[i];
        h.c[1] = kind;
        header(h);
    }
    // A block of one part of reals; k5, k6 as the writer stores them.
    void block(const std::string &kind, const std::string &title, int32_t group, int32_t k5, int32_t k6,
               const std::vector<float> &values) {
        const int32_t n = static_cast<int32_t>(values.size());
        RsvHeader h;
        h.k[1] = 3, h.k[2] = 1, h.k[3] = (n - 1) / 250 + 2, h.k[4] = group, h.k[5] = k5, h.k[6] = k6;
        h.c[1] = kind, h.c[2] = title;
        header(h);
        reals(values);
    }
    void node_list(const std::string &title, const std::vector<int32_t> &nodes, const std::vector<float> &values) {
        const int32_t m = static_cast<int32_t>(nodes.size()), n = static_cast<int32_t>(values.size());
        RsvHeader h;
        h.k[1] = 3, h.k[2] = 1, h.k[3] = (n - 1) / 250 + (m - 1) / 250 + 3, h.k[5] = m;
        h.c[1] = "NodesByList", h.c[2] = title;
        header(h);
        ints(nodes);
        reals(values);
    }

  private:
    void put(const BigEndianWriter &w) {
        io_write_direct(unit_, cursor_, w.bytes().data(), w.bytes().size());
        ++cursor_;
    }
    template <class T> void part(const std::vector<T> &values) {
        const std::size_t n = values.size();
        std::size_t i = 0;
        do {
            BigEndianWriter w;
            for (std::size_t j = 0; j < 250 && i < n; ++j, ++i) {
                if constexpr (std::is_same_v<T, float>)
                    w.put_r4(values[i]);
                else
                    w.put_i4(values[i]);
            }
            put(w);
        } while (i < n);
    }

    int unit_;
    bool ok_ = false;
    int32_t cursor_ = 1;
};

// Runs code that may stop: the exit status of its RunStop, -1 when it returns.
inline int exit_status_of(const std::function<void()> &run) {
    try {
        run();
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
    return -1;
}

// A fresh temporary study directory as the current directory, the screen,
// standard error and the keyboard replaced by string streams (the kernel's
// sandbox needs the voran libraries, which tabout does not link).
class TaboutSandbox : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::string templ = (std::filesystem::temp_directory_path() / "tabout-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        std::filesystem::current_path(dir_);
        io_set_output_stream(6, &screen_);
        io_set_output_stream(0, &errors_);
        io_set_input_stream(&keyboard_);
        tabout::initia();
        tabout::fmvoca("FR");
    }
    void TearDown() override {
        for (int unit = 1; unit <= 99; ++unit)
            if (unit != 5 && unit != 6 && io_is_open(unit)) io_close(unit);
        io_set_output_stream(6, nullptr);
        io_set_output_stream(0, nullptr);
        io_set_input_stream(nullptr);
        std::filesystem::current_path(old_cwd_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string screen() const { return screen_.str(); }
    void type(const std::string &text) {
        keyboard_.clear();
        keyboard_ << text;
    }
    std::filesystem::path dir() const { return dir_; }
    std::string read_file(const std::string &name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write_file(const std::string &name, const std::string &contents) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << contents;
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(dir_ / name); }

    // The test helper's copy of the shipped "datasets.dat" into the study
    // directory, where tabout looks for it.
    void install_datasets() const {
        std::filesystem::copy_file(std::string(VORAN_SHARE_DIR) + "/datasets.dat", dir() / "datasets.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Lines of a text, without their '\n'.
    static std::vector<std::string> lines_of(const std::string &text) {
        std::vector<std::string> out;
        std::size_t p = 0;
        while (p < text.size()) {
            std::size_t q = text.find('\n', p);
            if (q == std::string::npos) q = text.size();
            out.push_back(text.substr(p, q - p));
            p = q + 1;
        }
        return out;
    }
    static std::string rtrim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
    std::ostringstream screen_;
    std::ostringstream errors_;
    std::stringstream keyboard_;
};

} // namespace voran::testing
