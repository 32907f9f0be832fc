/*
 * Tests the word pools, where integer, single, double and character tables are stacked on one
 * count of words and are reserved, resized and released. alloc holds the top, the words in use and
 * the peak, and locva.slot notes the first word of each table, so that a resize can move the
 * tables above and correct their slots. The Family descriptors put the four sets of routines
 * behind one interface, so the same cases run for each element type. Stops are checked through
 * their exit status, the record in the status file and the text of the listing.
 */
#include "kernel/word_pools.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// One family of the pool, seen through doubles so that one table of cases
// covers the four element types (a character is its code).
struct Family {
    // Also used as the test name suffix, and compared by ReserveUpToTheBoundThenStop to choose the
    // character bound.
    const char *label;
    // Element k of a table that starts at word w has index per_word * (w - 1) + k. An integer
    // table at word 2 therefore begins at element 3, a double table at element 2.
    int64_t per_word;      // elements in one word
    int32_t reserve_stop;  // status code of a reservation beyond the bound
    int32_t resize_stop;   // status code of a growth to the capacity
    double fill;           // value of a new table under esdbg word 2 = 1
    double added;          // value of the elements a growth adds
    std::function<int32_t(int32_t &n, const char *name)> reserve; // returns the first word
    std::function<void(int32_t start, int32_t n)> resize;
    std::function<void(int32_t k)> release;
    std::function<void(int64_t i, double v)> set;
    std::function<double(int64_t i)> get;
};

// Each descriptor adapts one family's routines. The count is passed by reference because a
// reservation may correct it, and growth and release go through the matching modi and misa1
// routines.
const Family kInteger{
    "integer", 2, 301, 303, 2147483647.0, 0.0,
    [](int32_t &n, const char *name) {
        int32_t first = 0;
        espaka(word_pool::ka(), n, name, first);
        return first;
    },
    [](int32_t start, int32_t n) { modika(word_pool::ka(), start, n, "TABLE1"); },
    [](int32_t k) { misa1ka(k); },
    [](int64_t i, double v) { word_pool::ka()(i) = static_cast<int32_t>(v); },
    [](int64_t i) { return static_cast<double>(word_pool::ka()(i)); }};

// Two elements to a word, both when reserving and when resizing.
const Family kSingle{
    "single", 2, 302, 303, 0.0, 0.0,
    [](int32_t &n, const char *name) {
        // espara does not return the first word, so it is worked out from the top beforehand.
        // After the call the top has already moved to the end of the new table.
        const int32_t first = alloc.top + 1;
        espara(word_pool::ra(), n, name);
        return first;
    },
    [](int32_t start, int32_t n) { modira(word_pool::ra(), start, n, "TABLE1"); },
    [](int32_t k) { misa1ra(k); },
    [](int64_t i, double v) { word_pool::ra()(i) = static_cast<float>(v); },
    [](int64_t i) { return static_cast<double>(word_pool::ra()(i)); }};

// One element per word, so word and element numbers coincide. The fill and stop codes differ from
// the integer ones, which is why they are part of the descriptor.
const Family kDouble{
    "double", 1, 302, 304, 1.0e76, 0.0,
    [](int32_t &n, const char *name) {
        int32_t first = 0;
        espava(word_pool::va(), n, name, first);
        return first;
    },
    [](int32_t start, int32_t n) { modiva(word_pool::va(), start, n, "TABLE1"); },
    [](int32_t k) { misa1va(k); },
    [](int64_t i, double v) { word_pool::va()(i) = v; },
    [](int64_t i) { return word_pool::va()(i); }};

// Growth adds blanks, seen through the double interface as the code of ' ', whereas debug mode
// fills a new table with code 0.
const Family kCharacter{
    "character", 1, 302, 304, 0.0, ' ',
    [](int32_t &n, const char *name) {
        int32_t first = 0;
        espawa(word_pool::wa(), n, name, first);
        return first;
    },
    [](int32_t start, int32_t n) { modiwa(word_pool::wa(), start, n, "TABLE1"); },
    [](int32_t k) { misa1wa(k); },
    [](int64_t i, double v) { word_pool::wa()(i) = static_cast<char>(v); },
    [](int64_t i) { return static_cast<double>(word_pool::wa()(i)); }};

// A pool of 100 words (LWA 50) at its start state, the vocabulary in English,
// the listing and the status file (" 9999") open.
class PoolTest : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        // The messages are built from vocabulary texts, so the table must be loaded before a test
        // makes the pool write; the expected strings are the English ones.
        lifit2("EN");
        cfic = Cfic{};
        // The top starts at 1, so the first table reserved begins at word 2, the number found
        // throughout the expectations below.
        alloc = Alloc{100, 1, 1, 1, 2, 500, 100, 50};
        // A slot holding 1 is free. Real tables start at word 2 or later, so the two cannot be
        // confused.
        locva.slot.fill(1);
        esdbg = Esdbg{};
        int32_t unit = 0;
        ficop("s_m.list", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        // Noted before the same variable is used for the unit of the status file.
        esexe.listing_unit = unit;
        ficop("s_m.mesg", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        messg.unit = unit;
        io_write_line(unit, " 9999");
        // Puts the unit back at its start, so that the record of a stop replaces " 9999". A test
        // that still finds " 9999" knows that no record was written.
        io_rewind(unit);
        // Earlier tests of the same process may have left values in the pool.
        for (int64_t i = 1; i <= word_pool::ka().size(); ++i) word_pool::ka()(i) = -7;
        for (int64_t i = 1; i <= word_pool::ra().size(); ++i) word_pool::ra()(i) = -7.0f;
        for (int64_t i = 1; i <= word_pool::va().size(); ++i) word_pool::va()(i) = -7.0;
        for (int64_t i = 1; i <= word_pool::wa().size(); ++i) word_pool::wa()(i) = '#';
    }
    void TearDown() override {
        messg.unit = 0;
        esexe.listing_unit = 0;
        Sandbox::TearDown();
        // These records are global to the process, so they go back to their defaults for the tests
        // that follow.
        cfic = Cfic{};
        alloc = Alloc{};
        esdbg = Esdbg{};
    }

    std::string listing() {
        // Flushes all units before reading, so that lines still buffered are seen.
        io_flush_all();
        return read_file("s_m.list");
    }
    std::string status() { return read_file("s_m.mesg"); }

    // Runs a stop; returns its exit status (-1 when it returned).
    void expect_pool(int32_t top, int32_t in_use, int32_t peak) {
        EXPECT_EQ(alloc.top, top);
        EXPECT_EQ(alloc.in_use, in_use);
        EXPECT_EQ(alloc.peak, peak);
    }
};

// Five columns for the code and eighteen for the size, both right-aligned. A record has 23
// characters plus the newline, well within the buffer.
std::string status_record(int32_t code, int32_t size) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%5d%18d\n", code, size);
    return buf;
}
// The short form, for stops that record a code without a size, such as a failed growth.
std::string status_record(int32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d\n", code);
    return buf;
}

// ---------------------------------------------------------------------------
// The four families through one table.

class Families : public PoolTest, public ::testing::WithParamInterface<Family> {};

TEST_P(Families, ReserveStacksTablesAndRaisesThePeak) {
    const Family &f = GetParam();
    int32_t n = 3;
    EXPECT_EQ(f.reserve(n, "TABLE1"), 2);
    // Rounds up to whole words: 3 integers take (3 + 1) / 2 = 2 words, 3 doubles take 3. The next
    // table begins on a fresh word, so two integer tables never share one.
    const int32_t words = static_cast<int32_t>((3 + f.per_word - 1) / f.per_word);
    expect_pool(1 + words, 1 + words, 1 + words);
    n = 5;
    EXPECT_EQ(f.reserve(n, "TABLE2"), 2 + words);
    // With integers the first table ends at word 3, and 5 more elements take 3 words, so the top
    // is 6. With doubles it is 1 + 3 + 5 = 9.
    const int32_t top = 1 + words + static_cast<int32_t>((5 + f.per_word - 1) / f.per_word);
    expect_pool(top, top, top);
    EXPECT_EQ(listing(), ""); // no trace unless esdbg word 1 is 1
}

TEST_P(Families, DebugModeFillsTheNewElementsOnly) {
    const Family &f = GetParam();
    int32_t n = 4;
    f.reserve(n, "TABLE1"); // words 2.. ; elements from per_word + 1
    // Switched on only after the first table is reserved, so that table keeps its old values and
    // can serve as the lower border.
    esdbg.idbg = 1;
    n = 3;
    const int32_t t = alloc.top;
    f.reserve(n, "TABLE2");
    // For integers the first table ends at word 3, so the new one starts at element 7 and elements
    // 7 to 9 are filled. Element 10 lies in the same last word but beyond the count, and must stay
    // untouched.
    const int64_t first = f.per_word * t + 1;
    EXPECT_NE(f.get(first - 1), f.fill);
    for (int64_t i = first; i < first + 3; ++i) EXPECT_EQ(f.get(i), f.fill) << i;
    EXPECT_NE(f.get(first + 3), f.fill);
}

TEST_P(Families, ReserveUpToTheBoundThenStop) {
    const Family &f = GetParam();
    // Character tables have a lower bound of their own, 50 words in this fixture against 100 for
    // the other families.
    const int32_t bound = f.label == std::string("character") ? alloc.lwa : alloc.lva;
    // Word 1 is not used, so a full pool holds bound - 1 words: 198 integers, 99 doubles or 49
    // characters.
    int32_t n = static_cast<int32_t>((bound - 1) * f.per_word);
    f.reserve(n, "TABLE1"); // ends exactly on the last word
    EXPECT_EQ(alloc.top, bound);
    n = 1;
    EXPECT_EQ(exit_status_of([&] { f.reserve(n, "TABLE2"); }), 1);
    // With bound 100, one more element needs top 101 and the record says 102.
    EXPECT_EQ(status(), status_record(f.reserve_stop, bound + 2)); // the required top plus one
}

TEST_P(Families, GrowthMovesTheTablesAboveAndClearsTheAddedElements) {
    const Family &f = GetParam();
    const int64_t pw = f.per_word;
    int32_t n1 = 3, n2 = 2, n3 = 1;
    // Noting each first word in a slot is what lets the resize find the tables above. Their slots
    // are corrected by it, so the old positions are saved before the call.
    locva.slot(1) = f.reserve(n1, "TABLE1");
    locva.slot(2) = f.reserve(n2, "TABLE2");
    locva.slot(3) = f.reserve(n3, "TABLE3");
    const int32_t top = alloc.top;
    const int32_t second = locva.slot(2), third = locva.slot(3);
    // Different tens for each table (11 to 13, 21 and 22, 31) make a block that lands in the wrong
    // place easy to recognise.
    for (int64_t k = 1; k <= n1; ++k) f.set(pw * (locva.slot(1) - 1) + k, 10 + k);
    for (int64_t k = 1; k <= n2; ++k) f.set(pw * (second - 1) + k, 20 + k);
    f.set(pw * (third - 1) + 1, 31);

    // Two words more for the first table.
    f.resize(locva.slot(1), static_cast<int32_t>(n1 + 2 * pw));

    EXPECT_EQ(locva.slot(1), 2);
    // Both upper tables move by the two words added, while the resized table keeps its start.
    EXPECT_EQ(locva.slot(2), second + 2);
    EXPECT_EQ(locva.slot(3), third + 2);
    expect_pool(top + 2, top + 2, top + 2);
    for (int64_t k = 1; k <= n1; ++k) EXPECT_EQ(f.get(pw + k), 10 + k);
    for (int64_t k = 1; k <= n2; ++k) EXPECT_EQ(f.get(pw * (second + 1) + k), 20 + k);
    EXPECT_EQ(f.get(pw * (third + 1) + 1), 31);
    // From the old end of the table to its new last element.
    for (int64_t i = pw * (second - 1) + 1; i <= pw + n1 + 2 * pw; ++i) EXPECT_EQ(f.get(i), f.added) << i;
}

TEST_P(Families, ShrinkMovesTheTablesAboveDown) {
    const Family &f = GetParam();
    const int64_t pw = f.per_word;
    int32_t n1 = static_cast<int32_t>(4 * pw), n2 = 2;
    locva.slot(1) = f.reserve(n1, "TABLE1");
    locva.slot(2) = f.reserve(n2, "TABLE2");
    const int32_t second = locva.slot(2), top = alloc.top;
    for (int64_t k = 1; k <= n2; ++k) f.set(pw * (second - 1) + k, 20 + k);

    f.resize(locva.slot(1), static_cast<int32_t>(pw)); // 4 words to 1

    // Four words become one, so everything above drops by three. The peak keeps the old top,
    // because it records the highest level reached.
    EXPECT_EQ(locva.slot(2), second - 3);
    expect_pool(top - 3, top - 3, top);
    // The moved table starts at word second - 3, and the index formula takes off one more to count
    // the words before it.
    for (int64_t k = 1; k <= n2; ++k) EXPECT_EQ(f.get(pw * (second - 4) + k), 20 + k);
}

TEST_P(Families, ResizeOfTheTopmostTableMovesOnlyTheTop) {
    const Family &f = GetParam();
    esdbg.mdbg = 1;
    int32_t n = static_cast<int32_t>(2 * f.per_word);
    locva.slot(1) = f.reserve(n, "TABLE1"); // words 2 and 3
    // Remembers what the reservation itself may have written, so that the last check sees only
    // lines added by the resizes.
    const std::string trace = listing();
    f.set(f.per_word * 3 + 1, 5); // the first element past the table

    f.resize(2, static_cast<int32_t>(5 * f.per_word));
    expect_pool(6, 6, 6);
    // With no table above, the added words are not cleared, unlike the growth under other tables.
    // A caller growing the topmost table finds old values there.
    EXPECT_EQ(f.get(f.per_word * 3 + 1), 5); // left as it was
    f.resize(2, 1);
    // One element still takes a whole word, so the table keeps word 2 and the top falls to 2 while
    // the peak stays at 6.
    expect_pool(2, 2, 6);
    EXPECT_EQ(listing(), trace); // neither move traced
}

TEST_P(Families, CountZeroChangesNothing) {
    const Family &f = GetParam();
    int32_t n1 = 3, n2 = 3;
    locva.slot(1) = f.reserve(n1, "TABLE1");
    locva.slot(2) = f.reserve(n2, "TABLE2");
    const Alloc before = alloc;
    // A zero count is not a request to free the table: top, words in use and the slot above stay
    // as they are.
    f.resize(2, 0);
    EXPECT_EQ(alloc.top, before.top);
    EXPECT_EQ(alloc.in_use, before.in_use);
    EXPECT_EQ(locva.slot(2), 2 + (3 + f.per_word - 1) / f.per_word);
}

TEST_P(Families, GrowthToTheCapacityStopsWhereAReservationWouldNot) {
    const Family &f = GetParam();
    int32_t n = 1;
    locva.slot(1) = f.reserve(n, "TABLE1"); // word 2, top 2
    // A growth to top 100 = LVA fails; a reservation to it succeeds (above).
    EXPECT_EQ(exit_status_of([&] { f.resize(2, static_cast<int32_t>(99 * f.per_word)); }), 1);
    EXPECT_EQ(status(), status_record(f.resize_stop));
}

TEST_P(Families, ResizeAtWordZeroStopsWithoutAWord) {
    const Family &f = GetParam();
    EXPECT_EQ(exit_status_of([&] { f.resize(0, 4); }), 1);
    // This stop leaves no message either: the status file still has its starting record and the
    // listing stays empty.
    EXPECT_EQ(status(), " 9999\n");
    EXPECT_EQ(listing(), "");
}

// The label supplies the last part of each test name, so labels must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Pool, Families, ::testing::Values(kInteger, kSingle, kDouble, kCharacter),
                         [](const ::testing::TestParamInfo<Family> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Tables of one family moving with another's.

TEST_F(PoolTest, GrowingAnIntegerTableMovesARealTableAbove) {
    int32_t n = 3, first = 0;
    espaka(word_pool::ka(), n, "KTAB", first); // words 2 and 3
    locva.slot(1) = first;
    n = 2;
    espava(word_pool::va(), n, "VTAB", first); // words 4 and 5
    locva.slot(2) = first;
    word_pool::va()(4) = 1.25;
    word_pool::va()(5) = 2.5;

    // 8 integers need 4 words, 2 to 5, where there were 2. The double table must move from word 4
    // to 6 with its values, which shows that a resize handles tables of other types as well.
    modika(word_pool::ka(), 2, 8, "KTAB"); // 4 words: the real table moves up 2
    EXPECT_EQ(locva.slot(2), 6);
    EXPECT_EQ(word_pool::va()(6), 1.25);
    EXPECT_EQ(word_pool::va()(7), 2.5);
}

// ---------------------------------------------------------------------------
// Release.

struct ReleaseCase {
    // In each case top and slots are set by hand and no table is reserved, because only the
    // bookkeeping of the release is examined.
    const char *label;
    void (*release)(int32_t);
    int32_t top;
    std::vector<std::pair<int32_t, int32_t>> marks; // slot, first word
    int32_t k;
    int32_t top_after;
    std::vector<int32_t> slots_after; // slots 1 to 5
};

class Release : public PoolTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, LowersTheTopToTheLowestMarkAndFreesTheSlots) {
    const ReleaseCase &c = GetParam();
    alloc.top = alloc.in_use = alloc.peak = c.top;
    // Slots not listed keep the free value 1 from SetUp.
    for (auto [slot, mark] : c.marks) locva.slot(slot) = mark;
    // Slots from k upward are freed and the new top is one below their lowest mark. With marks 12
    // and 7 in slots 2 and 3, a release from slot 2 gives top 6 and leaves slot 1 alone.
    c.release(c.k);
    EXPECT_EQ(alloc.top, c.top_after);
    EXPECT_EQ(alloc.in_use, c.top_after);
    // The peak is never touched by a release, even when a mark above the old top raises it: top 5
    // with mark 49 gives top 48 and peak 5.
    EXPECT_EQ(alloc.peak, c.top);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(locva.slot(i), c.slots_after[i - 1]) << "slot " << i;
}

// A mark that is ignored still has its slot freed, as the ceiling cases show. If no slot from k on
// holds a usable mark, the top stays where it was, and a k of 501 changes nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Marks, Release,
    ::testing::Values(
        ReleaseCase{"Lowest", misa1ka, 20, {{1, 2}, {2, 12}, {3, 7}}, 2, 6, {2, 1, 1, 1, 1}},
        ReleaseCase{"AllFree", misa1ka, 20, {{1, 2}}, 2, 20, {2, 1, 1, 1, 1}},
        ReleaseCase{"AboveSlots", misa1ka, 20, {{1, 2}, {2, 12}}, 501, 20, {2, 12, 1, 1, 1}},
        // Integer, single and character pools ignore a mark of ten times the top.
        ReleaseCase{"IntegerCeiling", misa1ka, 5, {{2, 50}}, 1, 5, {1, 1, 1, 1, 1}},
        ReleaseCase{"SingleCeiling", misa1ra, 5, {{2, 49}}, 1, 48, {1, 1, 1, 1, 1}},
        ReleaseCase{"CharacterCeiling", misa1wa, 5, {{2, 50}, {3, 4}}, 1, 3, {1, 1, 1, 1, 1}},
        // The real pool takes any mark below 2147483647.
        ReleaseCase{"DoubleTakesIt", misa1va, 5, {{2, 50}}, 1, 49, {1, 1, 1, 1, 1}},
        ReleaseCase{"DoubleCeiling", misa1va, 5, {{2, 2147483647}}, 1, 5, {1, 1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<ReleaseCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Messages.

TEST_F(PoolTest, TraceOfAnIntegerReservation) {
    esdbg.mdbg = 1;
    int32_t n = 3, first = 0;
    espaka(word_pool::ka(), n, "KTAB", first);
    EXPECT_EQ(first, 2);
    expect_pool(3, 3, 3);
    // Words 2 and 3 correspond to integers 3 to 5: the first is 2 * (2 - 1) + 1, the last follows
    // from the count of 3 and not from the end of word 3. Table names are padded to six
    // characters.
    EXPECT_EQ(listing(), std::string(20, ' ') +
                             "Table KTAB   positioned from VA(         2) to VA(         3)"
                             " (or from KA(         3) to KA(         5))\n");
}

TEST_F(PoolTest, CountZeroIsWarnedAndBecomesOne) {
    struct Case {
        const char *routine;
        std::function<void(int32_t &)> reserve;
    };
    const Case cases[] = {
        {"ESPAKA",
         [](int32_t &n) {
             int32_t first = 0;
             espaka(word_pool::ka(), n, "KTAB", first);
         }},
        {"ESPAVA",
         [](int32_t &n) {
             int32_t first = 0;
             espava(word_pool::va(), n, "VTAB", first);
         }},
    };
    std::string expected;
    int32_t top = 1;
    for (const Case &c : cases) {
        int32_t n = -4;
        c.reserve(n);
        // The corrected count is written back to the caller, who must go on with 1 and not with
        // the value passed in.
        EXPECT_EQ(n, 1);
        // The second case continues on the pool left by the first, so the expected top rises by
        // one each time.
        EXPECT_EQ(alloc.top, ++top); // one element, one word
        expected += std::string("      \n **** ") + c.routine + " : Warning: allocation of the table " +
                    (c.routine[4] == 'K' ? "KTAB  " : "VTAB  ") +
                    " ****\n               Error in length (-4) set to 1\n      \n";
    }
    EXPECT_EQ(listing(), expected);
    EXPECT_NE(screen().find(expected), std::string::npos);
}

TEST_F(PoolTest, RealReservationOverflowMessage) {
    int32_t n = 99, first = 0;
    espava(word_pool::va(), n, "VTAB", first); // words 2 to 100: accepted
    EXPECT_EQ(alloc.top, 100);
    n = 1;
    EXPECT_EQ(exit_status_of([&] { espava(word_pool::va(), n, "VTAB2", first); }), 1);
    const std::string lines = "      \n"
                              " **** INSUFFICIENT SPACE in VA for the table VTAB2  ****\n"
                              "      Required space  :        101 real words\n"
                              "      Available space :        100 real words\n";
    // Only the beginning is compared, since stopping the run may add further lines to the listing.
    EXPECT_EQ(listing().substr(0, lines.size()), lines);
    // The message gives the required top, 101, while the record holds one more, 102.
    EXPECT_EQ(status(), status_record(302, 102));
}

TEST_F(PoolTest, CharacterOverflowReportsTheCapacity) {
    int32_t n = 50, first = 0;
    EXPECT_EQ(exit_status_of([&] { espawa(word_pool::wa(), n, "WTAB", first); }), 1); // beyond LWA 50
    // The reservation fails on the character bound of 50, yet the message shows the capacity of
    // the whole pool, 100.
    EXPECT_NE(listing().find("      Available space :        100 real words\n"), std::string::npos);
    EXPECT_EQ(status(), status_record(302, 52));
}

TEST_F(PoolTest, CharacterTablesNeverPassTheCapacity) {
    // With the character bound raised to 500, a top of 151 would pass it. The stop then comes from
    // the capacity of 100, so the lower of the two bounds applies.
    alloc.lwa = 500; // LWA above LVA
    int32_t n = 150, first = 0;
    EXPECT_EQ(exit_status_of([&] { espawa(word_pool::wa(), n, "WTAB", first); }), 1);
    EXPECT_EQ(status(), status_record(302, 152));
}

struct AddressCase {
    const char *label;
    std::function<void(int32_t &)> reserve;
    std::string status;
};

class AddressLimit : public PoolTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressLimit, TopNearTheAddressLimit) {
    int32_t n = 2147483645; // the top would reach 2147483646
    EXPECT_EQ(exit_status_of([&] { GetParam().reserve(n); }), 1);
    EXPECT_EQ(status(), GetParam().status);
}

// The integer and double routines recognise the address limit and record size 1. The other two
// report the required top plus one: 2147483645 singles take 1073741823 words, giving 1073741825,
// and the character case gives 2147483647, the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Families, AddressLimit,
    ::testing::Values(
        AddressCase{"Integer",
                    [](int32_t &n) {
                        int32_t first = 0;
                        espaka(word_pool::ka(), n, "KTAB", first);
                    },
                    status_record(301, 1)},
        AddressCase{"Double",
                    [](int32_t &n) {
                        int32_t first = 0;
                        espava(word_pool::va(), n, "VTAB", first);
                    },
                    status_record(302, 1)},
        // No address test: an overflow, with the required top.
        AddressCase{"Single", [](int32_t &n) { espara(word_pool::ra(), n, "RTAB"); },
                    status_record(302, 1 + 1073741823 + 1)},
        AddressCase{"Character",
                    [](int32_t &n) {
                        int32_t first = 0;
                        espawa(word_pool::wa(), n, "WTAB", first);
                    },
                    status_record(302, 2147483647)}),
    [](const ::testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.label); });

TEST_F(PoolTest, AddressLimitMessage) {
    int32_t n = 2147483645, first = 0;
    // The exit status is covered by the parameterised test above; here only the wording matters.
    exit_status_of([&] { espaka(word_pool::ka(), n, "KTAB", first); });
    const std::string lines =
        "      \n **** Maximum memory addressing capacity exceeded - reduce the model - KTAB   ****\n";
    EXPECT_EQ(listing().substr(0, lines.size()), lines);
}

// Growth and shrink traces: the integer and single families trace when
// esdbg word 1 is 1, the real and character families when it is above 0.
struct TraceCase {
    const char *label;
    // Copied to esdbg.mdbg just before the run. Its exact value matters, because 2 silences some
    // families but not others.
    int32_t mdbg;
    std::function<void()> run;
    std::string lines;
};

class ResizeTraces : public PoolTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(ResizeTraces, Lines) {
    esdbg.mdbg = GetParam().mdbg;
    GetParam().run();
    EXPECT_EQ(listing(), GetParam().lines);
}

// Two tables noted in slots 1 and 2, the first then resized.
template <class Reserve, class Resize> std::function<void()> two_tables(Reserve reserve, int32_t n1, Resize resize,
                                                                          int32_t n) {
    // Captures by value, because the closure is stored in a test case and runs long after
    // two_tables has returned.
    return [=] {
        const int32_t saved = esdbg.mdbg;
        // Tracing is off during the two reservations, so the listing holds only what the resize
        // writes.
        esdbg.mdbg = 0;
        locva.slot(1) = reserve(n1);
        // The second table is required: resizing the topmost table writes no trace.
        locva.slot(2) = reserve(2);
        esdbg.mdbg = saved;
        resize(n);
    };
}
// Takes its count by value, unlike espaka, so that two_tables can pass plain numbers.
int32_t reserve_ka(int32_t n) {
    int32_t first = 0;
    espaka(word_pool::ka(), n, "KTAB", first);
    return first;
}
int32_t reserve_va(int32_t n) {
    int32_t first = 0;
    espava(word_pool::va(), n, "VTAB", first);
    return first;
}
const std::string kIndent(20, ' ');

// Growth lines name the added elements: 4 integers at elements 3 to 6 grown to 7 give KA 7 to 9.
// Shrink lines give the distance in elements and the first element moved: 4 integers cut to 1 free
// one word, hence 2 from KA 7, and 4 doubles cut to 1 give 3 from VA 6.
INSTANTIATE_TEST_SUITE_P(
    Families, ResizeTraces,
    ::testing::Values(
        // KTAB: words 2 and 3 (elements 3 to 6), the next table at word 4.
        TraceCase{"IntegerGrowth", 1,
                  two_tables(reserve_ka, 4, [](int32_t n) { modika(word_pool::ka(), 2, n, "KTAB"); }, 7),
                  kIndent + "Table KTAB   reaching to KA(         7) to KA(         9)\n"},
        TraceCase{"IntegerShrink", 1,
                  two_tables(reserve_ka, 4, [](int32_t n) { modika(word_pool::ka(), 2, n, "KTAB"); }, 1),
                  kIndent + "Table KTAB   compressed from          2 value from KA(         7)\n"},
        TraceCase{"IntegerLevelTwo", 2,
                  two_tables(reserve_ka, 4, [](int32_t n) { modika(word_pool::ka(), 2, n, "KTAB"); }, 7), ""},
        TraceCase{"SingleLevelTwo", 2,
                  two_tables([](int32_t n) {
                      const int32_t first = alloc.top + 1;
                      espara(word_pool::ra(), n, "RTAB");
                      return first;
                  },
                             4, [](int32_t n) { modira(word_pool::ra(), 2, n, "RTAB"); }, 7),
                  ""},
        // VTAB: words 2 to 5, the next table at word 6.
        TraceCase{"DoubleGrowth", 2,
                  two_tables(reserve_va, 4, [](int32_t n) { modiva(word_pool::va(), 2, n, "VTAB"); }, 6),
                  kIndent + "Table VTAB   reaching to VA(         6) to VA(         7)\n"},
        TraceCase{"DoubleShrink", 1,
                  two_tables(reserve_va, 4, [](int32_t n) { modiva(word_pool::va(), 2, n, "VTAB"); }, 1),
                  kIndent + "Table VTAB   compressed from          3 value from VA(         6)\n"},
        TraceCase{"CharacterGrowth", 3,
                  two_tables(
                      [](int32_t n) {
                          int32_t first = 0;
                          espawa(word_pool::wa(), n, "WTAB", first);
                          return first;
                      },
                      4, [](int32_t n) { modiwa(word_pool::wa(), 2, n, "WTAB"); }, 5),
                  kIndent + "Table WTAB   reaching to VA(         6) to VA(         6)\n"}),
    [](const ::testing::TestParamInfo<TraceCase> &info) { return std::string(info.param.label); });

TEST_F(PoolTest, ResizeOverflowMessage) {
    int32_t n = 2, first = 0;
    espava(word_pool::va(), n, "VTAB", first);
    // The table is the topmost one, so the capacity is checked even when no other table has to
    // move.
    EXPECT_EQ(exit_status_of([&] { modiva(word_pool::va(), first, 200, "VTAB"); }), 1);
    const std::string lines = "      \n"
                              " **** The number of available words (       100)   ****\n"
                              "      is insufficient for the size of the table VTAB\n";
    EXPECT_EQ(listing().substr(0, lines.size()), lines);
    EXPECT_EQ(status(), status_record(304));
}

TEST_F(PoolTest, UnknownMessageCodePrintsNothing) {
    int32_t a = 5;
    // Codes on both sides of the valid range and a negative one must be ignored, leaving the
    // variable passed in unchanged.
    for (int32_t code : {0, 15, -1}) espmsg(code, "KTAB", a, 1, 2, 3);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(listing(), "");
}

TEST_F(PoolTest, AnArrayOtherThanThePoolIsRefused) {
    // 200 elements is exactly the size of the integer pool in this fixture, so the refusal cannot
    // come from the length; the routine must recognise the array itself.
    FArray<int32_t> other(200);
    int32_t n = 3, first = 0;
    EXPECT_EQ(exit_status_of([&] { espaka(other.view(), n, "KTAB", first); }), 1);
    EXPECT_EQ(alloc.top, 1);
}

TEST_F(PoolTest, PoolViewsFollowTheCapacity) {
    // The views are built from the current capacity on each call, so a changed lva shows at once:
    // two integers or singles per word, one double or character.
    alloc.lva = 300;
    EXPECT_EQ(word_pool::ka().size(), 600);
    EXPECT_EQ(word_pool::ra().size(), 600);
    EXPECT_EQ(word_pool::va().size(), 300);
    EXPECT_EQ(word_pool::wa().size(), 300);
}

} // namespace
} // namespace voran
