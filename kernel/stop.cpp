#include "kernel/stop.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "records/kernel.hpp"

#include <unistd.h>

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

[[noreturn]] void stop_with_text(std::string_view text) {
    io_write_line(0, "STOP " + std::string(text));
    stop_at_once({}, 9999);
}

bool allocation_refused(int64_t count, std::size_t elem_size) {
    if (count < 0) return true;
    static const int64_t machine_bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        return pages > 0 && page > 0 ? int64_t{pages} * page : INT64_MAX;
    }();
    int64_t bytes = 0;
    return __builtin_mul_overflow(count, static_cast<int64_t>(elem_size), &bytes) || bytes > machine_bytes;
}

[[noreturn]] void array_allocation_failed(int64_t count, std::size_t elem_size) {
    std::vector<std::string> lines = {" STOP : memoire insuffisante", " STOP : out of memory"};
    if (elem_size != 0) {
        const std::string size = std::to_string(count) + " elements de " + std::to_string(elem_size) + " octets";
        const std::string size_en = std::to_string(count) + " elements of " + std::to_string(elem_size) + " bytes";
        lines = {" STOP : allocation impossible de " + size, " STOP : cannot allocate " + size_en};
    }
    // On the listing too, when it is open: the screen may be gone.
    if (esexe.listing_unit != 0 && esexe.listing_unit != eclav.screen && io_is_open(esexe.listing_unit))
        for (const auto &line : lines) io_write_line(esexe.listing_unit, line);
    stop_at_once(lines);
}

int out_of_memory_stop() {
    try {
        array_allocation_failed(0, 0);
    } catch (const RunStop &stop) {
        return stop.exit_status;
    }
}

namespace {
[[noreturn]] void fortio_stop(std::string_view message) {
    // A stop whose own lines cannot be written ends without them.
    static bool stopping = false;
    if (stopping) throw RunStop{1};
    struct Stopping {
        Stopping() { stopping = true; }
        ~Stopping() { stopping = false; }
    } during;
    stop_at_once({" STOP : " + std::string(message)});
}
} // namespace

void install_fortio_stop() {
    set_fortio_fatal_handler(&fortio_stop);
    set_non_finite_real_handler(&refuse_non_finite_real_in_file);
}

} // namespace voran
