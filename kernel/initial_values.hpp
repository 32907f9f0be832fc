// Start values of the shared records that do not start at zero and are not
// machine configuration: set once at start-up, after the configuration and
// before the language is chosen.
#pragma once

namespace voran {

// The table of run-file names, the word-pool counters and MEXE.
void iosvor();

// The start values of the records of the model, the loads, the families,
// the solvers and the modules.
void bdatac();

// Every shared record back to its start value, the model's tables given
// back: the first step of a run, so that a run in a process where another
// ran before starts as the first one did (the unit layer's records aside).
void fresh_shared_records();

} // namespace voran
