// Fixture of the tests that run analysis modules in-process: the start of a
// run as the dialogue leaves it, the module loop over a data file written by
// the test (so that a test can look between two modules), and the 8-byte
// solutions that the linear modules leave on their solutions scratch file,
// which the results files only keep as 4-byte reals.
#pragma once

#include "kernel/config.hpp"
#include "kernel/dialogue.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/lineio.hpp"
#include "kernel/module_loop.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran::testing {

// Largest difference of x and ref relative to the largest |ref|.
inline double relative_difference(const std::vector<double> &x, const std::vector<double> &ref) {
    double diff = 0.0, size = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        diff = std::max(diff, std::fabs(x[i] - ref[i]));
        size = std::max(size, std::fabs(ref[i]));
    }
    return diff / size;
}

class ModuleRun : public Sandbox {
  protected:
    // The start of a run (records, language, run files) with direct-access
    // records of ndir reals (0: the configured length).
    void start(int32_t ndir = 0) {
        // A fresh run, as the program starts one (an earlier test in this
        // process may have left its model and records).
        fresh_shared_records();
        bdconf();
        litmat();
        iosvor();
        bdatac();
        lifit2("EN");
        if (ndir > 0) acdir.ndir = ndir;
        etumo.set_study("etude");
        etumo.set_model("calc");
        alloc.lva = osmem2.lvamem;
        alloc.lwa = osmem2.lwamem;
        alloc.matrix_limit = alloc.lva;
        ficouv("list", esexe.listing_unit);
        open_run_files();
    }

    // The module loop over an EXEC data file (the run word and the modules
    // given), calling `after` with each keyword once its module has run and
    // `before` (when given) between the loop's clean start of a module and
    // its driver.
    void run_modules(const std::string &modules, const std::function<void(const std::string &)> &after,
                     const std::function<void(const std::string &)> &before = {}) {
        open_exec_data(modules);
        for (;;) {
            if (!next_keyword() || modex.keyword == "STOP") break;
            const ModuleDriver driver = find_module_driver(modex.keyword);
            ASSERT_NE(driver, nullptr) << modex.keyword;
            clean_module_start();
            if (before) before(modex.keyword);
            driver();
            after(modex.keyword);
        }
    }

    // A data file of the given text, open on the data unit at its start.
    void open_data(const std::string &text) {
        write_file("etude_calc.data", text);
        int32_t unit = 0;
        ficouv("data", unit);
        cjdd.unit = unit;
        esexe.data_unit = unit;
    }

    // The data file of an EXEC run of the modules given, open on the data
    // unit past its run word, as the loop finds it.
    void open_exec_data(const std::string &modules) {
        write_file("etude_calc.data", "EXEC\n" + modules + "STOP\n");
        int32_t unit = 0;
        ficouv("data", unit);
        cjdd.unit = unit;
        esexe.data_unit = unit;
        // What the loop's prescans note: a sparse solver somewhere, no
        // swelling module.
        multif.value = modules.find("\nMUL") != std::string::npos || modules.find("\nPAR") != std::string::npos;
        alkrgi.value = 0;
        std::string run_word(8, ' ');
        int32_t length = 0;
        rlig("data", run_word, length);
        ASSERT_EQ(run_word, "EXEC    ");
        typex.value = 1;
    }

    // The next module keyword of the data file into modex (blank records
    // skipped); false at its end.
    bool next_keyword() {
        for (;;) {
            modex.keyword = std::string(4, ' ');
            if (fread(esexe.data_unit, "(A4)", modex.keyword) != IO_OK) return false;
            if (modex.keyword != "    ") return true;
        }
    }

    // A vector of NEQ values in equation order as NDLT values in
    // degree-of-freedom order, the given prescribed values in place.
    static std::vector<double> in_dof_order(const std::vector<double> &x, FView<double> prescribed) {
        std::vector<double> u(static_cast<std::size_t>(codl.ndlt));
        for (int32_t d = 1; d <= codl.ndlt; ++d) {
            const int32_t q = model::kneq(d);
            u[static_cast<std::size_t>(d - 1)] =
                q > 0 ? x[static_cast<std::size_t>(q - 1)] : (q < 0 ? prescribed(-q) : 0.0);
        }
        return u;
    }

    // The solutions of the last LINE, VEVU or LINH, one vector per load
    // case in degree-of-freedom order (prescribed values in place).  The
    // scratch file stays open after the module; the next one closes it.
    std::vector<std::vector<double>> read_solutions() {
        std::vector<std::vector<double>> out;
        const int32_t neq = reso.neq;
        io_rewind(ftrav.unit);
        std::vector<unsigned char> bytes;
        while (io_read_record(ftrav.unit, bytes) == IO_OK) {
            EXPECT_EQ(bytes.size(), static_cast<std::size_t>(neq) * 8);
            BigEndianReader r(bytes);
            std::vector<double> x(static_cast<std::size_t>(neq));
            for (double &v : x) r.get_r8(v);
            out.push_back(in_dof_order(x, model::vdimp.view()));
        }
        return out;
    }
};

} // namespace voran::testing
