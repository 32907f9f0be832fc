// The stop of a data-file record that cannot be read.
#pragma once

#include <cstdint>
#include <string_view>

namespace voran {

// Prints the framed read-error report (module, option or group, the expected
// record, and with flag 1 the last three records read), writes 1000 to the
// status file and stops.  flag: 1 read error, 0 end of file, 2 like 0
// without the end-of-file line, any other value no report.
[[noreturn]] void arrlec(std::string_view module, std::string_view option, int32_t group, int32_t flag,
                         std::string_view label, int32_t screen_unit, int32_t listing_unit, int32_t data_unit);

} // namespace voran
