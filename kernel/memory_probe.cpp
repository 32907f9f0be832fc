#include "kernel/memory_probe.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"

#include <cstdlib>
#include <string>

namespace voran {

namespace {

constexpr int64_t kFloorKb = 25000;
constexpr int64_t kStepWords = 10240000; // 40000 kilobytes of 4-byte words

// Reserves a block and releases it at once without touching it.  Under an
// address-space limit the block holds the BLAS's work buffer too, which the
// solvers map beside the pools.
bool reserve_and_release(int64_t bytes) {
    if (address_space_left() >= 0) bytes += blas_buffer_bytes();
    void *block = std::malloc(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
    if (block == nullptr) return false;
    std::free(block);
    return true;
}

ReserveTrial reserve_trial = &reserve_and_release;

} // namespace

void set_reserve_trial(ReserveTrial trial) { reserve_trial = trial != nullptr ? trial : &reserve_and_release; }

void verswa(int64_t &size, int32_t &result, int64_t &obtained, int32_t mode) {
    // A 5 % margin, truncated.  Taken in double precision: in single
    // precision 100000 kilobytes would give 104999 instead of 105000.
    size = static_cast<int64_t>(static_cast<double>(size) * 1.05);
    laswap(size, result, obtained, mode);
}

void laswap(int64_t &size, int32_t &result, int64_t &obtained, int32_t mode) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t length = 0;
    vocabu(mode == 1 ? "ALLOCPREDF" : "ALLOCDYNAM", lines, 128, length, 1);
    const std::string prefix = lines(1).substr(0, static_cast<std::size_t>(length)) + " : ";

    result = 0;
    if (size < kFloorKb) size = kFloorKb;
    if (reserve_trial(size * 1024)) {
        fwrite(eclav.screen, "(/3X,A,I10,' Ko')", prefix, size);
        result = 1;
        return;
    }
    int64_t words = size * 256;
    while (words >= kStepWords) {
        words -= kStepWords;
        if (reserve_trial(words * 4)) {
            result = 2;
            obtained = words / 256;
            return;
        }
    }
    lwrite(eclav.screen, "MACHINE PLEINE");
    lwrite(eclav.screen, "SWAP DISPONIBLE < 10 Mo");
    stop_at_once({});
}

} // namespace voran
