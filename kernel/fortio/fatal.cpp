#include "kernel/fortio/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace voran {

namespace {

FortioFatalHandler g_handler = nullptr;

} // namespace

void set_fortio_fatal_handler(FortioFatalHandler handler) { g_handler = handler; }

void fortio_fatal(std::string_view message) {
    if (g_handler != nullptr) g_handler(message);
    // Without a handler, or when it returns: a programming error has no
    // sensible way on.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace voran
