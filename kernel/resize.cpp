#include "kernel/resize.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace voran::alloc_m {

namespace {

// The status file already holds 9999 from the opening of the run files until
// the end code, so writing 9999 leaves it as it stood.
constexpr int32_t kRunningStatus = 9999;

template <class T> void resize_table(FArray<T> &table, int32_t n, const char *stop_text) {
    if (!table.allocated()) stop_at_once({std::string("STOP ") + stop_text}, kRunningStatus);

    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    ArrayStorage<T> fresh;
    try {
        fresh.assign(count, T{});
    } catch (const std::bad_alloc &) {
        stop_at_once({"Error allocating " + std::to_string(count * sizeof(T)) + " bytes"}, kRunningStatus);
    } catch (const std::length_error &) {
        stop_at_once({"Error allocating " + std::to_string(count * sizeof(T)) + " bytes"}, kRunningStatus);
    }

    // The old entries in index order, whatever the old lower bound was.
    const std::size_t kept = std::min(count, static_cast<std::size_t>(table.size()));
    std::copy_n(table.data(), kept, fresh.begin());

    // An empty table indexed from 1, then the new storage in place of the
    // old one, which goes with `fresh`.
    table.allocate(1, 0);
    table.storage().swap(fresh);
}

} // namespace

void motabe(FArray<int32_t> &table, int32_t n) { resize_table(table, n, "TABE non alloue"); }

void motabe(FArray<int64_t> &table, int32_t n) { resize_table(table, n, "TABE non alloue"); }

void motabr(FArray<double> &table, int32_t n) { resize_table(table, n, "TABR non alloue"); }

} // namespace voran::alloc_m
