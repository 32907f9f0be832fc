// Whole runs of the installed programs on a data file written by the test:
// voran runs in a fresh directory (with the dataset component names that
// tabout reads), answering its dialogue from the given keyboard lines.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {

struct Study {
    std::filesystem::path dir;
    int exit_status = -1;
    std::string screen;

    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const { return std::filesystem::exists(dir / name); }
    // Runs another program of the installation (e.g. tabout) in the same
    // directory; returns its exit status and appends its screen to `out`.
    int run(const std::string &binary, const std::vector<std::string> &keyboard, std::string &out) const;
};

// Runs voran on `data` as study "etude", calculation "calc", in EXEC mode
// unless other keyboard answers are given.  The directory is removed when the
// test passes (at once by `keep_on_failure`, else when the tests end).
Study run_voran(const std::string &data,
                const std::vector<std::string> &keyboard = {"etude", "calc", "E"});

// The same, with further files (name, contents) written into the study
// directory before the run.
using StudyFiles = std::vector<std::pair<std::string, std::string>>;
Study run_voran_with(const std::string &data, const StudyFiles &files,
                     const std::vector<std::string> &keyboard = {"etude", "calc", "E"});

// run_voran with OMP_NUM_THREADS set to `threads` for the run.
Study run_voran_on_threads(const std::string &data, int threads);

// A listing or screen without its lines of dates and times.
std::string without_clock_lines(const std::string &text);

// The largest count of "Number of iterations" (an increment's or a time
// step's) in a listing.
int most_iterations(const std::string &listing);

// The run of `data` on one thread reaches the plastic range (some increment
// or step iterates at least `iterations` times; 0: not checked) and ends
// with exit status `status`, and the runs on 2, 3, 8 and 15 threads end so
// too and leave its results file, restart state (STK file "state.stk") and
// listing without its clock lines.
void expect_the_one_thread_bytes(const std::string &data, int iterations = 4, int status = 0);

// Removes the study directory now unless the current test has failed (a
// kept directory is named when the tests end).
void keep_on_failure(const Study &study);

std::string voran_binary();
std::string tabout_binary();
std::string ventgen_binary(); // the stand-in wind generator

} // namespace voran::whole
