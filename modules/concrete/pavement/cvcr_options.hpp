// The option lines of the moving-load module CVCR (TET, SOR, MUL, CPU) and
// the stop of the module's own data and computation errors.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace voran {

// A CVCR stop: the lines on the listing when it is not the screen, then on
// the screen, and the end of the run at once (status 9999).
[[noreturn]] void cvcr_stop(const std::vector<std::string> &lines);

// Reads the option lines that follow the header records, up to the first
// line that is no option (left on the data file for the next reader) or a
// module keyword or STOP (left for the module loop).  Defaults: IDTETA 0,
// NCTETA 0, TETA(1) 0, ISOR 0, ICPU 1.  TET refuses, as it reads them,
// NCTETA outside 2 to 100 and depths COTEZ that do not decrease (status
// 1001); an IDTETA other than 0 and 1 is a CVCR stop.
void lecvcr(int32_t &idteta, int32_t &isor, int32_t &ncteta, FView<double> cotez, FView<double> teta,
            int32_t &icpu);

} // namespace voran
