/*
 * Checks that motabe and motabr resize a table by keeping its leading values, zeroing what is
 * added and numbering the elements from 1. The helpers table_of and values turn vectors into
 * tables and back, so expected contents can be written as plain lists. The last test covers a
 * table that was never allocated, where the resize throws RunStop; it works on the shared records
 * cfic and messg and on a status file in the sandbox.
 */
#include "kernel/resize.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <cstdint>
#include <vector>

namespace voran {
namespace {

// Walks from the table's own lower bound to its upper one, so it also reads tables that do not
// start at 1 and gives an empty vector for size 0.
template <class T> std::vector<T> values(const FArray<T> &a) {
    std::vector<T> out;
    for (int64_t i = a.lower(); i <= a.upper(); ++i) out.push_back(a(i));
    return out;
}

// An empty vector gives a table of size 0, which can be resized like any other; that is not the
// same as a table never allocated, which stops the run.
template <class T> FArray<T> table_of(const std::vector<T> &v) {
    FArray<T> a(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i) + 1) = v[i];
    return a;
}

struct ResizeCase {
    std::vector<int32_t> before;
    std::vector<int32_t> sizes; // resized to each in turn
    std::vector<int32_t> after;
};

class MotabeCases : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(MotabeCases, KeepLeadingValuesAndZeroTheRest) {
    const ResizeCase &c = GetParam();
    FArray<int32_t> a = table_of(c.before);
    // Each size works on the result of the one before, so values cut off are gone for good: sizes
    // 0 then 2 give two zeros, and 1 then 4 keep just the 7. A negative size acts like 0, and the
    // table stays allocated.
    for (int32_t n : c.sizes) alloc_m::motabe(a, n);
    EXPECT_TRUE(a.allocated());
    EXPECT_EQ(a.lower(), 1);
    EXPECT_EQ(values(a), c.after);
}

INSTANTIATE_TEST_SUITE_P(Tables, MotabeCases,
                         ::testing::Values(ResizeCase{{1, 2, 3, 4, 5}, {8}, {1, 2, 3, 4, 5, 0, 0, 0}},
                                           ResizeCase{{1, 2, 3, 4, 5}, {3}, {1, 2, 3}},
                                           ResizeCase{{1, 2, 3, 4, 5}, {5}, {1, 2, 3, 4, 5}},
                                           ResizeCase{{1, 2, 3, 4, 5}, {0}, {}},
                                           ResizeCase{{1, 2, 3, 4, 5}, {-3}, {}},
                                           ResizeCase{{1, 2, 3, 4, 5}, {0, 2}, {0, 0}},
                                           ResizeCase{{7, 8, 9}, {1, 4}, {7, 0, 0, 0}},
                                           ResizeCase{{}, {3}, {0, 0, 0}}));

TEST(Motabr, KeepsRealsAndZeroFills) {
    FArray<double> a = table_of<double>({1.5, -2.25});
    alloc_m::motabr(a, 4);
    EXPECT_EQ(values(a), (std::vector<double>{1.5, -2.25, 0.0, 0.0}));
    alloc_m::motabr(a, 1);
    EXPECT_EQ(values(a), std::vector<double>{1.5});
}

TEST(Motabe, OldLowerBoundBecomesOne) {
    FArray<int32_t> a(0, 3); // a(0) .. a(3)
    for (int64_t i = 0; i <= 3; ++i) a(i) = static_cast<int32_t>(10 + i);
    // Values move by position and not by index: a(0), which holds 10, becomes a(1).
    alloc_m::motabe(a, 6);
    EXPECT_EQ(a.lower(), 1);
    EXPECT_EQ(values(a), (std::vector<int32_t>{10, 11, 12, 13, 0, 0}));
}

TEST(Motabe, EightByteIntegersKeepTheirValues) {
    // Skyline pointers beyond the 4-byte range survive a resize.
    FArray<int64_t> a = table_of<int64_t>({1, 5000000000LL, -3});
    // 5000000000 is above 2147483647, so a copy through a 4-byte integer would change it to
    // 705032704.
    alloc_m::motabe(a, 5);
    EXPECT_EQ(values(a), (std::vector<int64_t>{1, 5000000000LL, -3, 0, 0}));
    alloc_m::motabe(a, 2);
    EXPECT_EQ(values(a), (std::vector<int64_t>{1, 5000000000LL}));
}

TEST(Motabe, SameSizeReplacesTheStorage) {
    FArray<int32_t> a = table_of<int32_t>({4, 5, 6});
    // The address is kept as an integer because the old pointer may not be used once its storage
    // is released. Pointers into a table do not survive a resize, even to the same size.
    const auto old_address = reinterpret_cast<std::uintptr_t>(a.data());
    alloc_m::motabe(a, 3);
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(a.data()), old_address);
    EXPECT_EQ(values(a), (std::vector<int32_t>{4, 5, 6}));
}

// A table never allocated stops the run at once; the status file keeps the
// value it held.
class ResizeStops : public testing::Sandbox {};

TEST_F(ResizeStops, TableNeverAllocated) {
    cfic = Cfic{};
    int32_t unit = 0;
    ficop("s_m.mesg", "SEQUENTIAL", "FORMATTED", "PERM", unit);
    messg.unit = unit;
    // The unit holds one record and is rewound to its start, so a status written during the stop
    // would replace the 9999 that the last check looks for.
    io_write_line(unit, " 9999");
    io_rewind(unit);

    struct Case {
        void (*resize)();
        const char *line;
    };
    const Case cases[] = {
        {[] {
             FArray<int32_t> never;
             alloc_m::motabe(never, 4);
         },
         "STOP TABE non alloue\n"},
        {[] {
             FArray<double> never;
             alloc_m::motabr(never, 4);
         },
         "STOP TABR non alloue\n"},
    };
    for (const Case &c : cases) {
        // The screen text builds up over the cases, so only what is added after this mark is
        // compared.
        const std::size_t mark = screen().size();
        // Stays at -1 if the resize returns without throwing, which then fails the check for 1.
        int status = -1;
        try {
            c.resize();
        } catch (const RunStop &stop) {
            status = stop.exit_status;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(screen().substr(mark), c.line);
    }
    // The unit is closed before the file is read back, and the shared record is set back to 0 so
    // that it no longer names a closed unit.
    io_close(unit);
    messg.unit = 0;
    EXPECT_EQ(read_file("s_m.mesg"), " 9999\n");
}

} // namespace
} // namespace voran
