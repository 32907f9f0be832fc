/*
 * Ends a run in an orderly way and decides when an array request is too large to try. The stops
 * here write their lines, put a code in the status file, flush the units and throw RunStop, so
 * callers unwind instead of exiting on the spot. Array requests are weighed against a shared byte
 * counter and the memory figures of the system, and a refused one is reported through memory_stop.
 * install_fortio_stop ties errors of the file layer to the same path and has to run before such
 * errors can end this way.
 */
#include "kernel/stop.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "records/kernel.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace voran {

// Examples: 250 gives 2, while 307, 1001 and 9999 give 1.
int exit_status_for_code(int32_t code) {
    if (code == 0) return 0;
    if (code >= 200 && code <= 299) return 2;
    return 1;
}

// The status file is rewound so that the code replaces its first record instead of following it;
// unit 0 means there is none to write. The flush comes before the throw, so the text is out
// whatever the unwinding does.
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

namespace {
// Relaxed order is enough, as the sum guards no other data; a negative count lowers it.
std::atomic<int64_t> counted_array_bytes{0};

// A "Key:   value kB" figure of /proc/meminfo in bytes, or -1.
int64_t meminfo_bytes(const char *key) {
    // The colon must follow the key directly, so a longer key with the same beginning does not
    // match. A figure of 2048 kB returns 2097152; a missing file, key or number returns -1.
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return -1;
    int64_t bytes = -1;
    char line[256];
    const std::size_t length = std::strlen(key);
    while (bytes < 0 && std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            long long kilobytes = 0;
            if (std::sscanf(line + length + 1, "%lld", &kilobytes) == 1 && kilobytes >= 0)
                bytes = int64_t{kilobytes} * 1024;
        }
    std::fclose(f);
    return bytes;
}

// The run's resident memory (second figure of /proc/self/statm, in pages), or 0.
int64_t resident_bytes() {
    // A failed read gives 0, which makes the later comparison stricter, not looser.
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
    std::fclose(f);
    const long page = sysconf(_SC_PAGESIZE);
    return read && resident > 0 && page > 0 ? int64_t{resident} * page : 0;
}
} // namespace

void count_array_bytes(int64_t bytes) { counted_array_bytes.fetch_add(bytes, std::memory_order_relaxed); }

bool request_exceeds_memory(int64_t request_bytes, const MemoryFigures &figures) {
    const __int128 wanted = __int128{figures.held_bytes} + request_bytes;
    const __int128 there = __int128{figures.available_bytes} + figures.resident_bytes;
    return wanted > there;
}

MemoryFigures current_memory_figures() {
    MemoryFigures figures;
    figures.held_bytes = counted_array_bytes.load(std::memory_order_relaxed);
    figures.available_bytes = meminfo_bytes("MemAvailable");
    if (figures.available_bytes >= 0) {
        figures.resident_bytes = resident_bytes();
    } else {
        // Total physical memory already includes the run's own pages, so no resident figure is
        // read. If even this is unknown, INT64_MAX lets practically every request pass.
        const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        figures.available_bytes = pages > 0 && page > 0 ? int64_t{pages} * page : INT64_MAX;
    }
    return figures;
}

// A negative count or a byte total beyond 64 bits is refused outright. Requests under
// kWeighedRequestBytes skip the reading of /proc, which would be slow for many small arrays.
bool allocation_refused(int64_t count, std::size_t elem_size) {
    if (count < 0) return true;
    int64_t bytes = 0;
    if (__builtin_mul_overflow(count, static_cast<int64_t>(elem_size), &bytes)) return true;
    return bytes >= kWeighedRequestBytes && request_exceeds_memory(bytes, current_memory_figures());
}

// Null when no name is known; the failure message then gives the count and element size instead.
thread_local const char *allocating_array_name = nullptr;

// An element size of 0 keeps the general text. For 1000 elements of 8 bytes, a named array is
// reported with 8000 bytes and an unnamed one as 1000 elements of 8; a negative or overflowing
// count also takes the second form, having no valid total.
[[noreturn]] void array_allocation_failed(int64_t count, std::size_t elem_size) {
    std::vector<std::string> lines = {" STOP : memoire insuffisante", " STOP : out of memory"};
    int64_t bytes = 0;
    if (elem_size != 0 && allocating_array_name != nullptr && count >= 0 &&
        !__builtin_mul_overflow(count, static_cast<int64_t>(elem_size), &bytes)) {
        const std::string name = allocating_array_name, size = std::to_string(bytes);
        lines = {" STOP : allocation impossible du tableau " + name + " (" + size + " octets)",
                 " STOP : cannot allocate the array " + name + " (" + size + " bytes)"};
    } else if (elem_size != 0) {
        const std::string size = std::to_string(count) + " elements de " + std::to_string(elem_size) + " octets";
        const std::string size_en = std::to_string(count) + " elements of " + std::to_string(elem_size) + " bytes";
        lines = {" STOP : allocation impossible de " + size, " STOP : cannot allocate " + size_en};
    }
    memory_stop(lines);
}

// The listing is skipped when it is the screen itself, so the lines do not appear twice.
[[noreturn]] void memory_stop(const std::vector<std::string> &lines) {
    // On the listing too, when it is open: the screen may be gone.
    if (esexe.listing_unit != 0 && esexe.listing_unit != eclav.screen && io_is_open(esexe.listing_unit))
        for (const auto &line : lines) io_write_line(esexe.listing_unit, line);
    stop_at_once(lines);
}

// Turns the thrown stop into a plain exit status for a caller that needs a return value.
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
    // stop_at_once writes through the same file layer, so a failing write can call this handler
    // again; the second call throws directly and ends the recursion.
    if (stopping) throw RunStop{1};
    // The destructor clears the flag while the exception unwinds, so a later stop can write its
    // lines again.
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
