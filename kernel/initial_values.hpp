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

} // namespace voran
