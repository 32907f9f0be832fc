// Ending a run.  Every stop prints what it has to print, writes the status
// file as its routine specifies, closes units, then throws RunStop; only
// main catches it and returns its exit status.
//
// Exit status: 0 for a normal end and for leaving the dialogue; 2 when the
// status file ends with a code from 200 to 299 (convergence and limit stops,
// whose results are kept); 1 for every other stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

struct RunStop {
    int exit_status;
};

// Exit status of a run whose status file holds `code` (9999 for a stop
// without a code of its own).
int exit_status_for_code(int32_t code);

// The stop that the routines end "at once": writes the lines on the screen,
// writes `code` to the status file when it is open, flushes every unit and
// throws RunStop with the exit status of the code.
[[noreturn]] void stop_at_once(const std::vector<std::string> &screen_lines, int32_t code = 9999);

// The plain stop of a routine: "STOP " and the text on the error output,
// no end code of its own (the status file keeps its running value 9999).
[[noreturn]] void stop_with_text(std::string_view text);

// What the allocation guard weighs a large request against: the bytes the
// run's counted array blocks hold, the memory the system can still give
// (MemAvailable) and the run's resident memory.
struct MemoryFigures {
    int64_t held_bytes = 0;
    int64_t available_bytes = 0;
    int64_t resident_bytes = 0;
};

// True when a request of `request_bytes` cannot fit: the blocks held plus the
// request exceed what is available plus what the run occupies already.  The
// held blocks' untouched pages are still to be taken from what is available;
// their touched ones are part of the resident memory, so they count on both
// sides and drop out.
bool request_exceeds_memory(int64_t request_bytes, const MemoryFigures &figures);

// Requests from this size on are weighed against the memory figures, read
// from the system at each such request; smaller ones only against overflow.
inline constexpr int64_t kWeighedRequestBytes = int64_t{64} << 20;

// The figures as they stand now (the whole physical memory as available, and
// nothing resident, where the system does not report them).
MemoryFigures current_memory_figures();

// The stop of a run that lacks memory: the lines on the screen and the
// listing, 9999 in the status file.
[[noreturn]] void memory_stop(const std::vector<std::string> &lines);

// The end of a run whose memory ran out outside the array helpers (a
// std::bad_alloc that reached main): the message on the screen and the
// listing, 9999 in the status file; returns the exit status.
int out_of_memory_stop();

// Makes an error of the format engine or the file layer (a malformed format,
// a unit that cannot be written) end the run as a stop with its message
// (status 9999) instead of aborting, and a real that is not finite in a
// user's file end it as refuse_non_finite_real_in_file says (status 1000).
// The program installs it first thing.
void install_fortio_stop();

} // namespace voran
