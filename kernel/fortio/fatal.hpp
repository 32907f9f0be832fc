// Fatal errors inside the file layer and the format engine (a malformed
// format literal, an impossible request).  The program installs a handler
// that ends the run its own way; without one the message goes to standard
// error and the process aborts.
#pragma once

#include <string_view>

namespace voran {

using FortioFatalHandler = void (*)(std::string_view message);
void set_fortio_fatal_handler(FortioFatalHandler handler);
[[noreturn]] void fortio_fatal(std::string_view message);

} // namespace voran
