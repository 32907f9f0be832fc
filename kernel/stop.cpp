#include "kernel/stop.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"

namespace voran {

int exit_status_for_code(int32_t code) {
    if (code == 0) return 0;
    if (code >= 200 && code <= 299) return 2;
    return 1;
}

[[noreturn]] void stop_at_once(const std::vector<std::string> &screen_lines, int32_t code) {
    for (const auto &line : screen_lines) io_write_line(eclav.screen, line);
    if (messg.unit != 0 && io_is_open(messg.unit)) {
        io_rewind(messg.unit);
        fwrite(messg.unit, "(I5)", code);
    }
    io_flush_all();
    throw RunStop{exit_status_for_code(code)};
}

[[noreturn]] void not_built(std::string_view routine) {
    const std::string name(routine);
    stop_at_once({" STOP : " + name + " - routine non disponible dans cette version",
                  " STOP : " + name + " - routine not available in this version"});
}

[[noreturn]] void array_allocation_failed(int64_t count, std::size_t elem_size) {
    stop_at_once({" STOP : allocation impossible de " + std::to_string(count) + " elements de " +
                      std::to_string(elem_size) + " octets",
                  " STOP : cannot allocate " + std::to_string(count) + " elements of " + std::to_string(elem_size) +
                      " bytes"});
}

namespace {
[[noreturn]] void fortio_stop(std::string_view message) { stop_at_once({" STOP : " + std::string(message)}); }
struct InstallFortioHandler {
    InstallFortioHandler() { set_fortio_fatal_handler(&fortio_stop); }
} install_fortio_handler;
} // namespace

} // namespace voran
