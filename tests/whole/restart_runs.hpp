// A run stopped and restarted against the run that never stopped: the
// result sets of the restarted part, read from its direct-access results
// file, must be those of the whole run from the set where the first part
// stopped on: the same set type, the same time, the same integers of the
// set header but its number (the iteration counts and convergence flags of
// the modules that record them) and, block by block, every value to the
// precision of the file.
#pragma once

#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {

// Sets first to first + count - 1 of a results file, counted from 0 (the
// file of one data file holds the sets of its modules one after the other).
inline std::vector<const Rsv4Set *> module_sets(const Rsv4File &f, int first, int count) {
    std::vector<const Rsv4Set *> out;
    for (int i = first; i < first + count && i < int(f.sets.size()); ++i) out.push_back(&f.sets[size_t(i)]);
    return out;
}

inline std::vector<const Rsv4Set *> all_sets(const Rsv4File &f) { return module_sets(f, 0, int(f.sets.size())); }

struct SetComparison {
    int time_word = 1;       // the real of the set header that holds the time
    double tolerance = 2e-6; // of the largest magnitude of a block, in the whole run
};

// rest[i] against whole[offset + i] for every set of rest.
inline void expect_sets_continue(const std::vector<const Rsv4Set *> &whole, size_t offset,
                                 const std::vector<const Rsv4Set *> &rest, const SetComparison &c) {
    ASSERT_FALSE(rest.empty());
    ASSERT_LE(offset + rest.size(), whole.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const Rsv4Set &w = *whole[offset + i], &r = *rest[i];
        SCOPED_TRACE("restarted set " + std::to_string(i) + " (" + r.type() + " " + std::to_string(r.number()) +
                     ") against set " + w.type() + " " + std::to_string(w.number()));
        EXPECT_EQ(r.type(), w.type());
        const float tw = w.head.v[size_t(c.time_word - 1)], tr = r.head.v[size_t(c.time_word - 1)];
        EXPECT_NEAR(tr, tw, 1e-6 * std::fabs(tw)) << "time";
        // Every integer of the header but the set's number (integer 4).
        for (int k = 1; k <= 100; ++k) {
            if (k == 4) continue;
            EXPECT_EQ(r.head.ktab(k), w.head.ktab(k)) << "integer " << k;
        }
        ASSERT_EQ(r.blocks.size(), w.blocks.size());
        for (size_t b = 0; b < w.blocks.size(); ++b) {
            const Rsv4Block &wb = w.blocks[b], &rb = r.blocks[b];
            EXPECT_EQ(rb.kind(), wb.kind()) << b;
            EXPECT_EQ(rb.title(), wb.title()) << b;
            EXPECT_EQ(rb.group(), wb.group()) << b;
            ASSERT_EQ(rb.values.size(), wb.values.size()) << wb.title();
            float size = 0.0f;
            for (float v : wb.values) size = std::max(size, std::fabs(v));
            for (size_t k = 0; k < wb.values.size(); ++k)
                EXPECT_NEAR(rb.values[k], wb.values[k], c.tolerance * size + 1e-30) << wb.title() << " value " << k;
        }
    }
}

// The names of the cases of a test that cuts its run in one data file
// (true) or in separate runs (false).
inline std::string cut_run_name(const ::testing::TestParamInfo<bool> &i) {
    return i.param ? "InOneDataFile" : "InSeparateRuns";
}

// The whole run's results file (whole_sets sets) against the restarted
// part's (rest_sets), from the whole run's set `offset` on.
inline void expect_results_continue(const Study &whole, const Study &rest, size_t whole_sets, size_t offset,
                                    size_t rest_sets, const SetComparison &c = {}) {
    const Rsv4File w = read_rsv4(whole.read("etude_calc.rsv4")), r = read_rsv4(rest.read("etude_calc.rsv4"));
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(w.sets.size(), whole_sets);
    ASSERT_EQ(r.sets.size(), rest_sets);
    expect_sets_continue(all_sets(w), offset, all_sets(r), c);
}

// The stopped and restarted run: the modules of its first part and of the
// rest in one data file (`both`), or in two runs (`first`, then `rest`
// with the files named in `carried`, which the first run wrote), each with
// `files` in its directory.  The study returned is the one of the rest.
inline Study run_cut(bool one_data_file, const std::string &both, const std::string &first, const std::string &rest,
                     const std::vector<std::string> &carried, const StudyFiles &files = {}) {
    if (one_data_file) return run_voran_with(both, files);
    const Study part = run_voran_with(first, files);
    EXPECT_EQ(part.exit_status, 0) << part.screen;
    StudyFiles more = files;
    for (const std::string &name : carried) more.emplace_back(name, part.read(name));
    keep_on_failure(part);
    return run_voran_with(rest, more);
}

// A restart or storage file refused by message 400 naming it (exit 1),
// with the line that says what its record lacks, on the screen and in the
// listing.
inline void expect_restart_refused(const Study &s, const std::string &file, const std::string &why) {
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  400\n");
    const std::string named = "The restart file " + file + " is not valid or empty";
    EXPECT_NE(s.screen.find(named), std::string::npos) << s.screen;
    EXPECT_NE(s.screen.find(why), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(why), std::string::npos);
}

} // namespace voran::whole
