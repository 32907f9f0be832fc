/*
 * Checks the fixed-width text helpers against tables of inputs and expected results. Columns count
 * from 1 and ranges include both ends. Word searches give a first and last column, and {1, 0}, a
 * last below the first, means that nothing was found. Several tests start their outputs at -1 so
 * that a value the call never sets shows up as a failure.
 */
#include "kernel/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using Pair = std::pair<int32_t, int32_t>;

TEST(FixedText, SubstringsClipToTheString) {
    EXPECT_EQ(sub("abcdef", 2, 4), "bcd");
    EXPECT_EQ(sub("abcdef", 4, 3), "");
    // Column 0 does not exist, so the range 0 to 2 gives only columns 1 and 2.
    EXPECT_EQ(sub("abcdef", 0, 2), "ab");
    EXPECT_EQ(sub("abcdef", 5, 99), "ef");
    EXPECT_EQ(sub("", 1, 1), "");
}

TEST(FixedText, AssignmentToASubstringPadsOrCutsAndKeepsTheWidth) {
    std::string s = "abcdefgh";
    // The range keeps its three columns: "X" fills the first and blanks the other two.
    set_sub(s, 2, 4, "X");
    EXPECT_EQ(s, "aX  efgh");
    set_sub(s, 7, 8, "12345");
    EXPECT_EQ(s, "aX  ef12");
    set_sub(s, 7, 12, "UVWXYZ"); // positions past the end are not written
    EXPECT_EQ(s, "aX  efUV");
    set_sub(s, 0, 2, "pqr"); // position 0 takes 'p', position 1 'q'
    EXPECT_EQ(s, "qr  efUV");
    // A last column below the first is an empty range, so nothing is written.
    set_sub(s, 5, 4, "zzz");
    EXPECT_EQ(s, "qr  efUV");
}

TEST(FixedText, PaddingAndTrimming) {
    EXPECT_EQ(fixed("ab", 4), "ab  ");
    EXPECT_EQ(fixed("abcdef", 3), "abc");
    EXPECT_EQ(fixed("", 0), "");
    EXPECT_EQ(trim_right("  a b  "), "  a b");
    EXPECT_EQ(trim_right("    "), "");
    EXPECT_EQ(trim(" \t a b  "), "\t a b"); // a tab is not blank
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(len_trim("ab  "), 2);
    EXPECT_EQ(len_trim(""), 0);
    EXPECT_TRUE(is_blank("   "));
    EXPECT_TRUE(is_blank(""));
    EXPECT_FALSE(is_blank("  x"));
}

// The search begins at the start column even inside a word: from 8 in "  ab  cd " it gives {8, 8},
// the tail of "cd". A start below 1 counts as 1, and one past the text finds nothing.
TEST(Nexmot, FindsTheNextWord) {
    struct Case {
        const char *text;
        const char *seps;
        int32_t start;
        Pair expected;
    };
    const Case cases[] = {
        {"  ab  cd ", " ", 1, {3, 4}},
        {"  ab  cd ", " ", 5, {7, 8}},
        {"  ab  cd ", " ", 8, {8, 8}},
        {"  ab  cd ", " ", 9, {1, 0}},
        {"  ab  cd ", " ", 0, {3, 4}},
        {"  ab  cd ", " ", -7, {3, 4}},
        {"  ab  cd ", " ", 100, {1, 0}},
        {"a+b c", " +", 1, {1, 1}},
        {"abc def", "", 2, {2, 7}}, // no separators: the rest of the text
        {"", " ", 1, {1, 0}},
        {"     ", " ", 1, {1, 0}},
        {"\tx y", " ", 1, {1, 2}}, // a tab is a word character
    };
    for (const Case &c : cases) {
        Pair got{-1, -1};
        nexmot(c.text, c.seps, c.start, got.first, got.second);
        EXPECT_EQ(got, c.expected) << '"' << c.text << "\" seps \"" << c.seps << "\" from " << c.start;
    }
}

// The column after a word is a separator or the end of the text, so the next search can begin at
// last + 2. Here the starts are 1, 3, 5 and 9; 9 is past the 8 characters, gives {1, 0} and ends
// the loop.
TEST(Nexmot, WalksEveryWordWithStartLastPlusTwo) {
    const std::string text = "a+b  cc+";
    std::vector<Pair> words;
    int32_t first = 0, last = 0;
    nexmot(text, " +", 1, first, last);
    while (last >= first) {
        words.emplace_back(first, last);
        nexmot(text, " +", last + 2, first, last);
    }
    EXPECT_EQ(words, (std::vector<Pair>{{1, 1}, {3, 3}, {6, 7}}));
}

TEST(Frazdf, FirstAndLastNonBlank) {
    const std::pair<const char *, Pair> cases[] = {
        {"", {1, 0}}, {"    ", {1, 0}}, {"x", {1, 1}}, {"  ab c  ", {3, 6}}, {"\t ", {1, 1}},
    };
    for (const auto &[text, expected] : cases) {
        Pair got{-1, -1};
        frazdf(text, got.first, got.second);
        EXPECT_EQ(got, expected) << '"' << text << '"';
    }
}

// Only the fill is skipped at the ends. In "  **  " with fill "*" the outer blanks count as text,
// hence {1, 6}.
TEST(Frabdf, FirstAndLastOtherThanTheFill) {
    struct Case {
        const char *text;
        const char *fill;
        Pair expected;
    };
    const Case cases[] = {
        {"**ab*c**", "*", {3, 6}},
        {"****", "*", {1, 0}},
        {"", "*", {1, 0}},
        {"**ab*c**", "*-", {3, 6}}, // only the fill's first character counts
        {"  ab c  ", " ", {3, 6}},
        {"  ab c  ", "", {3, 6}}, // an empty fill counts as a blank
        {"  **  ", "*", {1, 6}},
    };
    for (const Case &c : cases) {
        Pair got{-1, -1};
        frabdf(c.text, got.first, got.second, c.fill);
        EXPECT_EQ(got, c.expected) << '"' << c.text << "\" fill \"" << c.fill << '"';
    }
}

// The word must begin in column one, so a leading blank gives 0. Only a blank ends it: the comma
// in "a,b c" belongs to the word, which makes 3.
TEST(Lonmot, LengthOfTheWordInColumnOne) {
    const std::pair<const char *, int32_t> cases[] = {
        {"abc def", 3}, {"  abc", 0}, {"    ", 0}, {"", 0}, {"abcdef", 6}, {"a,b c", 3},
    };
    for (const auto &[text, expected] : cases) {
        int32_t length = -1;
        lonmot(text, length);
        EXPECT_EQ(length, expected) << '"' << text << '"';
    }
}

// The hundreds digit rules the first letter of a sentence and the lower digits the other letters;
// 4 makes lower case, 5 keeps and 6 makes upper case. So 644 turns "hello WORLD. bye" into "Hello
// world. Bye", and 466 lowers only the opening letter of "l'eau".
TEST(Caps, ChangesCaseBySentenceWordAndLetter) {
    struct Case {
        int32_t mode;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {644, "hello WORLD. bye now! ok?yes", "Hello world. Bye now! Ok?Yes"},
        {444, "HeLLo World", "hello world"},
        {555, "HeLLo World", "HeLLo World"},
        {466, "l'eau, c'est/bon", "l'EAU, C'EST/BON"},
        {1666, "abc def", "aBC DEF"}, // H = 16 leaves the first letter alone
        {666, "o", "O"},
        {-666, "aBc", "aBc"}, // negative digits change nothing
        {699, "x;y:z", "X;Y:Z"},
        {966, "\xe9t\xe9 a1b", "\xe9T\xe9 A1B"}, // other bytes and digits stay
        {644, "..a!!b??", "..A!!B??"},
        {644, "", ""},
        {644, "   ", "   "},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        caps(c.mode, text);
        EXPECT_EQ(text, c.expected) << c.mode << " on \"" << c.text << '"';
    }
}

// Runs of separators, also at either end, make no empty words: ",,a,,b,," holds just two.
TEST(Txmots, SplitsIntoWords) {
    struct Case {
        const char *text;
        const char *seps;
        std::vector<Pair> words;
    };
    const Case cases[] = {
        {"12, 5 ,x", ", ", {{1, 2}, {5, 5}, {8, 8}}},
        {",,a,,b,,", ",", {{3, 3}, {6, 6}}},
        {"abc", "", {{1, 3}}},
        {"", ", ", {}},
        {"   ", " ", {}},
        {"ab cd", " ", {{1, 2}, {4, 5}}},
    };
    for (const Case &c : cases) {
        FArray2<int32_t> positions(2, 8);
        int32_t count = -1;
        txmots(c.text, c.seps, positions, count);
        ASSERT_EQ(count, static_cast<int32_t>(c.words.size())) << '"' << c.text << '"';
        for (int32_t k = 1; k <= count; ++k) {
            // Table column k holds word k counted from 1, while the expected vector counts from 0.
            EXPECT_EQ(Pair(positions(1, k), positions(2, k)), c.words[static_cast<std::size_t>(k - 1)])
                << '"' << c.text << "\" word " << k;
        }
    }
}

// Four words meet a table of two columns: count must still reach 4, so a caller has to compare it
// with the table's size before reading that many entries.
TEST(Txmots, CountsAllWordsButStoresOnlyWhatTheTableHolds) {
    FArray2<int32_t> positions(2, 2);
    positions.fill(-1);
    int32_t count = 0;
    txmots("a b c d", " ", positions, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Pair(positions(1, 1), positions(2, 1)), Pair(1, 1));
    EXPECT_EQ(Pair(positions(1, 2), positions(2, 2)), Pair(3, 3));

    FArray2<int32_t> none; // unallocated: nothing is stored
    txmots("a b", " ", none, count);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace voran
