// A computation run whole against the same computation stopped (option STK
// writes its state) and taken up again (option INI reads it back): the two
// parts in one data file, and in two runs of which the second is given the
// restart file that the first wrote.  The part taken up must be the tail of
// the run that never stopped, value for value: the listing's text of every
// increment or time step (iteration reports, nodal values, stress rows: the
// same words and integers, the reals within a millionth of the largest of
// their table) and every result set of the results file (headers, with their
// times, and the values of every block, to their 4-byte precision).
#pragma once

#include "study.hpp"

#include <functional>
#include <string>
#include <vector>

namespace voran::whole {

struct StoppedRun {
    std::string model;   // the data file up to the first analysis module ("EXEC" to IMPR)
    std::string whole;   // the module that goes through
    std::string first;   // the part that stops, its option STK naming `file`
    std::string second;  // the part that goes on, its option INI naming `file`
    std::string between; // what one data file holds between the parts (the model data the first consumed)
    std::string file;    // the restart file
    StudyFiles inputs = {};             // files every run reads (histories, fields of other studies)
    std::vector<std::string> also = {}; // further files of the first part that the second reads
};

struct RestartRuns {
    Study whole, together, first, second;
    bool ok = false; // every run ended with status 0
};

// The four runs: the whole module, the two parts in one data file, the first
// part alone and, in a study of its own given the first one's restart file,
// the second part alone.
RestartRuns run_stopped_and_restarted(const StoppedRun &c);

// The listing's text of each step of a module: from a line holding `banner`
// (the banner line itself left out) to the next such line, or to the first
// line holding one of `ends` (the reports of the module's end); without the
// lines of clocks and CPU times.
std::vector<std::string> listing_steps(const std::string &listing, const std::string &banner,
                                       const std::vector<std::string> &ends = {});

// The second part's steps are the last of the whole run's, in the listing
// (under `banner`, every line alike) and in the results file (the last sets,
// all but their numbers equal, the values within 4 units of the last place
// of the largest of their block), in both arrangements; `steps`: the number
// of steps the second part takes.
// `mask`: what a line of the listing is compared as (the counts that a
// module taken up from a file cannot share with the whole run, blanked).
// `junction`: the steps left out of the listing's comparison on each side
// of the stop, for a module whose step text holds the report of the step
// after it or, taken up, a report of its start (the results file's sets
// are compared all the same).
using LineMask = std::function<std::string(const std::string &)>;
struct ListingCheck {
    std::vector<std::string> ends;
    LineMask mask;
    size_t junction = 0;
};
void expect_restarted_as_whole(const RestartRuns &r, const std::string &banner, size_t steps,
                               const ListingCheck &check = {});
// Its two halves: the listing's steps; the results file's sets (`headers`:
// the reals of their headers too, which some modules fill with the ratios
// of the last iteration).
void expect_listing_as_whole(const RestartRuns &r, const std::string &banner, size_t steps,
                             const ListingCheck &check = {});
void expect_results_as_whole(const RestartRuns &r, bool headers);

void keep_on_failure(const RestartRuns &r);

// A restart or storage file refused by message 400 naming it (exit 1),
// with the line that says what its record lacks, on the screen and in the
// listing.
void expect_restart_refused(const Study &s, const std::string &file, const std::string &why);

} // namespace voran::whole
