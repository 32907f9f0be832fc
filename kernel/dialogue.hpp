// The start dialogue: study name, model name, listing on the screen or on
// a file; then the run files are opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Asks the three questions, sets the names in `etumo` and the listing unit
// (`esexe` word 3), then opens the run files (open_run_files).  "stop" or
// "STOP" at any question, "0" at any of them, ends the run (exit status 0).
void dialfi();

// The run files that follow the listing, in this order: the sequential
// results file (`fresu`), the direct-access results file and its text copy
// (`fadres` words 2 and 6), the status file (`messg`, left holding " 9999"
// and rewound), and three binary scratch files: the two load files (`fchar`)
// and the prescribed-conditions file (`fcond`).
void open_run_files();

// Writes the prompt on the screen without ending the line and reads one
// answer from the keyboard (the end of the keyboard is a blank answer).  A
// non-blank answer replaces `answer`, left-adjusted at its width; a blank one
// leaves it unchanged; "stop" or "STOP" closes every unit and ends the run
// (exit status 0).
void qra(std::string_view prompt, std::string &answer);

// Checks a study or model name (its whole length); the first test that
// fails decides:
//   -1 blank; 0 the name "0"; 1 a blank inside the name; 2 the first
//   character is not a letter; 3 a run-file extension (at most 4
//   characters); 4 a reserved name of `cnoms`; 5 the name holds a character
//   that a file name cannot take here (either run-file separator, or '/');
//   6 longer than LNOM1; 10 accepted.
void nmjust(std::string_view name, int32_t &code);

} // namespace voran
