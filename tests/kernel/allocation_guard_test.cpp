#include "kernel/array.hpp"
#include "kernel/stop.hpp"
#include "tests/support/sandbox.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace voran {
namespace {

constexpr int64_t GiB = int64_t{1} << 30;
constexpr int64_t MiB = int64_t{1} << 20;

struct GuardCase {
    const char *what;
    int64_t request;
    MemoryFigures figures; // held, available, resident
    bool refused;
};

class RequestExceedsMemory : public ::testing::TestWithParam<GuardCase> {};

TEST_P(RequestExceedsMemory, WeighsHeldAndRequestedAgainstAvailableAndResident) {
    const GuardCase &c = GetParam();
    EXPECT_EQ(request_exceeds_memory(c.request, c.figures), c.refused) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Figures, RequestExceedsMemory,
    ::testing::Values(
        // 16 GiB of step tables on a machine of 23 GiB whose other runs leave 6 GiB.
        GuardCase{"busy machine", 16 * GiB, {0, 6 * GiB, 200 * MiB}, true},
        GuardCase{"free machine", 16 * GiB, {0, 22 * GiB, 200 * MiB}, false},
        // 12 GiB held but not touched yet: the system has still to give them.
        GuardCase{"untouched tables held", 4 * GiB, {12 * GiB, 14 * GiB, 1 * GiB}, true},
        // The same tables filled: they are resident, and 6 GiB more is enough.
        GuardCase{"filled tables held", 4 * GiB, {12 * GiB, 6 * GiB, 12 * GiB + 512 * MiB}, false},
        GuardCase{"exactly what there is", 2 * GiB, {1 * GiB, 2 * GiB, 1 * GiB}, false},
        GuardCase{"one byte more", 2 * GiB + 1, {1 * GiB, 2 * GiB, 1 * GiB}, true},
        GuardCase{"sums beyond 64 bits", INT64_MAX, {INT64_MAX, INT64_MAX - 1, 0}, true}));

TEST(AllocationRefused, NegativeOrOverflowingSizesAndSmallOnes) {
    EXPECT_TRUE(allocation_refused(-1, 8));
    EXPECT_TRUE(allocation_refused(INT64_MAX / 4, 8));
    EXPECT_FALSE(allocation_refused(1000, 8));
    EXPECT_FALSE(allocation_refused(0, 8));
}

// MemAvailable of /proc/meminfo in bytes, or -1.
int64_t available_now() {
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return -1;
    int64_t bytes = -1;
    char line[256];
    long long kilobytes = 0;
    while (bytes < 0 && std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) bytes = int64_t{kilobytes} * 1024;
    std::fclose(f);
    return bytes;
}

class ArrayAllocationGuard : public testing::Sandbox {};

// Two tables that each fit in the memory available but not together: the
// first is mapped and not touched, so the system does not count it yet; the
// second is refused with the "cannot allocate" stop instead of being handed
// out for the system to kill the run once both are filled.
TEST_F(ArrayAllocationGuard, TablesThatDoNotFitTogetherStop) {
    const int64_t available = available_now();
    if (available < 0) GTEST_SKIP() << "no MemAvailable in /proc/meminfo";
    const int64_t held_before = current_memory_figures().held_bytes;
    FArray<double> first(available / 2 / 8);
    EXPECT_EQ(current_memory_figures().held_bytes - held_before, first.size() * 8);
    FArray<double> second;
    const int64_t count = available * 3 / 4 / 8;
    EXPECT_EQ(testing::exit_status_of([&] { second.allocate(count); }), 1);
    EXPECT_NE(screen().find(" STOP : cannot allocate " + std::to_string(count) + " elements of 8 bytes"),
              std::string::npos)
        << screen();
    first.deallocate();
    EXPECT_EQ(current_memory_figures().held_bytes, held_before);
}

} // namespace
} // namespace voran
