/*
 * Checks formatted writing and reading by Fortran format strings. The writing cases are built by
 * one function per topic, joined in a fixed order and compared by position with a file of gfortran
 * output. The reading cases carry their expected value and status, and feed records from a text,
 * from the Records callback or from a unit. Faults of the program, such as a malformed format or
 * an item of the wrong type, go to a fatal handler, which the last tests replace by one that
 * throws so that the message can be examined.
 */
#include "kernel/fortio/format.hpp"

#include "kernel/fortio/fatal.hpp"
#include "kernel/fortio/units.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

// ---------------------------------------------------------------------------
// Writing, against gfortran: tests/kernel/fortran/format_table.f90 writes the
// same cases, in the same order, each under a line "@@ <format>".

struct Write {
    std::string fmt;
    FItems items;
};
// One block of the expected file: the writes are run in order and their records joined before the
// comparison.
struct OracleCase {
    std::vector<Write> writes; // a write left open by '$' continues in the next
};

// The default empty list serves formats made of text and slashes. The second form adds a follow-up
// write, which is how an open record is continued.
OracleCase C(std::string fmt, FItems items = {}) { return {{{std::move(fmt), std::move(items)}}}; }
OracleCase C(std::string fmt, FItems items, std::string then_fmt, FItems then_items) {
    return {{{std::move(fmt), std::move(items)}, {std::move(then_fmt), std::move(then_items)}}};
}

// Expected records of one format. Empty strings are kept, since an empty record counts as output.
struct Block {
    std::string fmt;
    std::vector<std::string> lines;
};

// Text before the first "@@ " is dropped. A missing file gives no blocks, so the comparison of
// sizes in the test fails instead of passing with nothing checked. An expected record must not
// itself begin with "@@ ", or it would open a new block.
std::vector<Block> read_expected() {
    std::ifstream in(std::string(VORAN_TEST_DATA) + "/kernel/fortran/format_table.expected");
    std::vector<Block> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0)
            blocks.push_back({line.substr(3), {}});
        else if (!blocks.empty())
            blocks.back().lines.push_back(line);
    }
    return blocks;
}

// Iw[.m]
std::vector<OracleCase> integer_cases() {
    // The smallest 64-bit integer takes 20 characters with its sign: it just fits I20 and
    // overflows I12. Negating it would overflow, so it also tests how the digits are obtained.
    const int64_t big = std::numeric_limits<int64_t>::min();
    return {
        C("(I5)", {42}),
        C("(I5,I5)", {-42, 0}),
        C("(I3,I3,I4)", {1234, -99, -999}),
        C("(I5.3,I5.3,I5.0,I4.4)", {7, -7, 0, -5}),
        C("(I0,1X,I0)", {-123, 0}),
        C("(3I4)", {1, 2, 3, 4, 5, 6, 7}),
        C("(I20,I12)", {big, big}),
        C("(I20)", {int64_t{1234567890123}}),
        C("(SP,I5,I5,SS,I5,SP,I5,S,I5)", {5, 0, 6, -7, 8}),
    };
}

// Fw.d
std::vector<OracleCase> fixed_cases() {
    // The largest double has 309 digits before the point and overflows F12.5. Below, 0.5, 1.5 and
    // 2.5 with no decimals and 0.125 and 0.375 with two are exact binary ties, so they fix how
    // halves are rounded. 0.1f and 0.1 differ from the ninth decimal on, which F20.15 makes
    // visible.
    const double dmax = std::numeric_limits<double>::max();
    return {
        C("(F10.3,F10.3)", {3.14159, -3.14159}),
        C("(F5.2,F5.2,F5.2)", {-0.001, -0.0, 0.0}),
        C("(3F3.0)", {0.5, 1.5, 2.5}),
        C("(2F5.2)", {0.125, 0.375}),
        C("(F4.3,F4.3,F5.3)", {0.5, -0.5, -0.5}),
        C("(F6.3,F6.3)", {99.9996, 9.9996}),
        C("(F5.0,F2.0,F1.0,F3.0)", {0.3, 0.3, 0.3, 0.0}),
        C("(F0.3,1X,F0.3,1X,F0.0,1X,F0.2,1X,F0.2)", {0.5, -0.5, 0.0, -0.001, 12345.678}),
        C("(F12.5,F8.2)", {dmax, 1.0e10}),
        C("(F40.2)", {1.0e30}),
        C("(F20.15,F25.20)", {0.1f, 0.1}),
        C("(F12.9)", {1.1f}),
        C("(F6.1,F8.4)", {1.0e-5, 0.00005}),
        C("(1PF10.3,-1PF10.3)", {1.2345, 1.2345}),
        C("(-4P,3F10.3)", {1.2345, 6.2345, 5.0}),
        C("(SP,F7.2,F7.2)", {1.5, -1.5}),
    };
}

// Ew.d[Ee], Dw.d
std::vector<OracleCase> exponent_cases() {
    // Exponents of three digits are the delicate part. In E12.5 the value 1.0e99 is 0.10000 times
    // 10**100, so the letter E gives way to the third digit. Under 1P the same value is
    // 1.00000E+99 and the letter stays.
    const double dmin = std::numeric_limits<double>::denorm_min();
    const double dmax = std::numeric_limits<double>::max();
    const float fmax = std::numeric_limits<float>::max();
    // For a floating type min() is the smallest normal positive value, not the most negative one.
    // The subnormal range is entered by denorm_min() above.
    const float ftiny = std::numeric_limits<float>::min();
    return {
        C("(4E12.5)", {123.45, -123.45, 0.0, -0.0}),
        C("(E11.5,E9.5,E10.5)", {123.45, 1.0, -1.0}),
        C("(E12.5)", {1.0e100, 1.0e-100, 9.999996e99, 9.99994e99, 1.0e99}),
        C("(E12.5E3,1X,E12.5E1,1X,E12.5E2)", {1.0e-100, 1.0e-10, 1.0e100}),
        C("(E12.5E3)", {1.5e200}),
        C("(E12.5,E12.5)", {dmin, dmax}),
        C("(E12.5,E12.5)", {fmax, ftiny}),
        C("(E14.7,E20.12,E20.12)", {0.1f, 0.1f, 0.1}),
        C("(2E10.3)", {1.125, 1.375}),
        C("(1PE12.5,1PE12.5)", {1.5, 0.0}),
        C("(1PE12.5,1PE12.5,2PE12.5,2PE12.5)", {1.0e100, 1.0e99, 1.0e99, 0.0}),
        C("(-1PE10.3,-1PE12.5)", {1.0, 0.0}),
        C("(1PE12.0,1PE12.0)", {1.5, 2.5}),
        C("(1P,E12.5,F10.3,0P,E12.5)", {1.5, 1.5, 1.5}),
        C("(1PE12.5/E12.5)", {1.5, 1.5}),
        C("(1P,2(E12.5))", {1.5, 1.5, 2.5}),
        C("(E12.5,1P,2(E12.5))", {1.5, 1.5, 2.5, 3.5}),
        C("(1P5X,E12.5)", {1.5}),
        C("(D12.5,D12.5,D12.5)", {1.0e-100, 1.0e10, 1.0e200}),
        C("(1PD12.5)", {1.5}),
        C("(SP,E12.4,1PE12.4)", {2.0, -2.0}),
    };
}

// Gw.d[Ee]
std::vector<OracleCase> general_cases() {
    // G picks the F or the E form from the rounded value. With three digits the F range runs from
    // 0.09995 up to 999.5, so 0.09996 and 999.4 take the F form, 0.09994 and 999.6 the E form. In
    // the last case the float nearest to 1.0e13 is 9999999827968, just below 10**13, while the
    // double is exactly 10**13, so the two items fall on different sides of the limit.
    return {
        C("(G10.3)", {0.09996, 0.09994, 999.6, 999.4, 0.1, 100.0, 1000.0, 0.0995}),
        C("(1PG12.3,1PG12.3)", {1000.0, 10.0}),
        C("(G12.3E3,G12.3E3)", {10.0, 1.0e-100}),
        C("(4G12.5)", {0.0, -0.0, 1.5e200, 1.5e-200}),
        C("(2PG12.5,-1PG12.5)", {1.5e-20, 1.5e-20}),
        C("(G5.3,G8.3,G8.3)", {1.0, 1.0, -1.0}),
        C("(3G10.3)", {17, "ab", true}),
        C("(G12.5,G12.5)", {123456.0, 12345.6}),
        C("(G15.7,G20.12)", {1.1f, 1.1f}),
        C("(1P,G12.5,0P,G12.5)", {0.0, 0.5}),
        C("(G10.1,G10.1,G12.3,G10.1E1)", {0.95f, 0.95, 0.9995f, -0.095f}),
        C("(G22.13E4,G22.13E4)", {1.0e13f, 1.0e13}),
    };
}

// infinities and NaN
std::vector<OracleCase> special_value_cases() {
    // The widths step down past the room needed for "-Infinity" (9), "-Inf" (4) and "Inf" (3), so
    // that the long form, the short form and the asterisks are all reached.
    const double pinf = std::numeric_limits<double>::infinity();
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    return {
        C("(F10.3,\"|\",F10.3,\"|\",F8.3,\"|\",F5.3,\"|\",F4.3,\"|\",F3.3,\"|\",F3.3,\"|\",F2.3)",
          {pinf, -pinf, -pinf, -pinf, -pinf, -pinf, pinf, pinf}),
        C("(E12.5,G12.5,F2.1,SP,F10.3,F8.3)", {qnan, qnan, qnan, pinf, pinf}),
    };
}

// logicals and texts
std::vector<OracleCase> text_cases() {
    // An H descriptor counts its characters, so 2Ha, takes the comma as text. A colon stops the
    // output once the items are used up: with "x" and 1, the format with ":" ends before ' sep'
    // and the one without it still writes ' sep'.
    return {
        C("(A,L1,L3,A)", {"[", true, false, "]"}),
        C("(A,A5,A2,A,A)", {"[", "abc", "xyz", "q", "]"}),
        C("(A,A,A)", {"[", "", "]"}),
        C("('it''s',\"d\"\"q\")"),
        C("(5HHello,1X,2Ha,)"),
        C("(1H1,/,1X,10('-'),/)"),
        C("('head',/,(I3,'|'))", {1, 2, 3}),
        C("('head',2(I3,'|'),'t')", {1, 2, 3}),
        C("(A,I3,:,' sep')", {"x", 1}),
        C("(A,I3,' sep')", {"x", 1}),
        C("(A,I3,' sep',I3,' end')", {"x", 1}),
        C("(10(I3,:,','))", {1, 2, 3}),
    };
}

// records
std::vector<OracleCase> record_cases() {
    // A slash ends the current record and starts another, so "(/)" alone gives two empty records
    // and "(//)" three. 2/ and 2(/) are two spellings of the same thing.
    return {
        C("(/)"),
        C("(//)"),
        C("(A,2(/),A)", {"a", "b"}),
        C("(A,2/,A)", {"a", "b"}),
        C("(I5/)", {3}),
        C("(//,10X,'DIAGONALE DE KG',/)"),
        C("(/,A,/)", {"x"}),
    };
}

// groups and reversion
std::vector<OracleCase> group_cases() {
    // When items remain at the final parenthesis, a new record starts and the format resumes at
    // the last group of the top level, with its repeat count. In the first case the second record
    // holds 4, "c", 5, "d" in 2(I3,A), and I4 is not used again.
    return {
        C("(I4,2(I3,A))", {1, 2, "a", 3, "b", 4, "c", 5, "d"}),
        C("(I4,2(I3,2(A2)),F5.1)", {1, 2, "a", "e", 3, "b", "f", 1.0f, 4, "c", "g", 5, "d", "h", 2.0f, 7}),
        C("(1X,I4,3(2X,F6.2))", {1, 1.0, 2.0, 3.0, 4.0, 5.0}),
        C("(2(I3),I4)", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        C("(5X,10E12.5)", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0}),
        C("(1P,1X,I6,4X,6(E12.5,4X))", {17, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}),
        C("(2(2(I2,'.'),'|'))", {1, 2, 3, 4, 5, 6}),
    };
}

// tabs
std::vector<OracleCase> tab_cases() {
    // Tabs move the position and later text overwrites what is there: T3 puts 'XY' into "abcdef"
    // as "abXYef". A move to the left stops at column 1, so TL10 after "abc" gives "Qbc".
    return {
        C("(A,T10,A,TL3,A)", {"abc", "def", "X"}),
        C("(A,TR3,A,T2,A)", {"abcdef", "g", "Z"}),
        C("(T5,A,T1,A)", {"xy", "ab"}),
        C("(A,TL10,A)", {"abc", "Q"}),
        C("(A,I5,3X)", {"[", 1}),
        C("(3X)"),
        C("(T20,A)", {"x"}),
        C("(A,T3,'XY')", {"abcdef"}),
    };
}

// '$' leaves the record open for the next write
std::vector<OracleCase> dollar_cases() {
    // In the first case "abc" stays open and "|" joins it, so the two writes make the single
    // record "abc|".
    return {
        C("(A,$)", {"abc"}, "(A)", {"|"}),
        C("(A,I5,3X,$)", {"[", 1}, "(A)", {"]"}),
        C("(I3,/,$)", {5}, "(A)", {"|"}),
        C("(A,$)", {}, "(A)", {"|"}),
        C("(A,/,A,$)", {"jkl", "mno"}, "(A)", {"pqr"}),
    };
}

// spelling: case, blanks, optional commas
std::vector<OracleCase> spelling_cases() {
    // Blanks between descriptors and inside them do not count: "1P E 12.5" means 1PE12.5. In
    // "I5I3" the letter ends the previous descriptor, so no comma is needed.
    return {
        C("(i5,f8.2,e12.4,a,l2,1pd10.2)", {1, 2.5, 3.5, "x", true, 4.5}),
        C("( 1P E 12.5 , 2 X , I 5 )", {1.5, 7}),
        C("(I5I3,5XI3,2(I3)I4,T3I3,I5/I3)", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
    };
}

// formats of the listings
std::vector<OracleCase> listing_cases() {
    // A scale factor holds until the next one, for F as well as for E. Under 1P an F descriptor
    // prints ten times the value, hence the 0P before F8.2: 45.678 appears as 45.68 and not as
    // 456.78.
    return {
        C("(13X,I7,6X,1P,E12.5,10X,I7,6X,E12.5)", {12, 1.25e-3, 345, -6.5e4}),
        C("(1X,I6,2X,1P,2(2X,E11.4),2X,0P,F8.2,3X,1P,4(2X,E11.4))",
          {7, 1.5, -2.5e-7, 45.678, 1.0, 2.0, 3.0, 4.0}),
        C("(1X,I4,2X,G12.5,2X,G17.10,2X,G17.10)", {3, 0.5, 1234.5678, 1.0e-3}),
        C("(3X,I5,6X,1PE10.3,4X,I5,16X,I5)", {1, 0.12345, 2, 3}),
        C("(15X,'Coefficient...=',E12.5)", {2.1e5}),
    };
}

std::vector<OracleCase> oracle_cases() {
    std::vector<OracleCase> all;
    // The order of the parts must follow the expected file, because cases and blocks are paired by
    // index. A new case goes at the same place in both.
    for (auto part : {integer_cases, fixed_cases, exponent_cases, general_cases, special_value_cases, text_cases,
                      record_cases, group_cases, tab_cases, dollar_cases, spelling_cases, listing_cases}) {
        auto cases = part();
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

TEST(FormatWrite, MatchesGfortranTable) {
    const std::vector<Block> expected = read_expected();
    const std::vector<OracleCase> cases = oracle_cases();
    // Fatal, since the loop indexes both vectors with the same i.
    ASSERT_EQ(expected.size(), cases.size()) << "format_table.expected and the table differ in length";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OracleCase &c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i + 1) + ": " + c.writes.front().fmt);
        // Comparing the formats first tells a shifted table from a wrong result. Without it a
        // single misplaced case would show up as a series of unrelated differences.
        ASSERT_EQ(expected[i].fmt, c.writes.front().fmt) << "the table is out of step with the oracle";
        std::vector<std::string> got;
        // True while the last record of the previous write waits for its continuation. It carries
        // over between the writes of one case and starts afresh for the next case.
        bool open = false;
        for (const Write &w : c.writes) {
            const FormattedRecords r = format_records(w.fmt, w.items);
            for (std::size_t j = 0; j < r.lines.size(); ++j) {
                if (j == 0 && open)
                    got.back() += r.lines[j];
                else
                    got.push_back(r.lines[j]);
            }
            // Taken after the lines have been joined, because the test on open above refers to the
            // write before this one.
            open = r.open_end;
        }
        EXPECT_EQ(got, expected[i].lines);
    }
}

TEST(FormatWrite, ItemListsStandAmongItems) {
    FItems values;
    for (int32_t i = 1; i <= 4; ++i) values.emplace_back(i * 0.5);
    // The list is spread in place: "v" goes to A, 2 to I3 and the four values to 4F5.1, as if they
    // had been passed one by one.
    EXPECT_EQ(fformat("(A,I3,4F5.1)", "v", 2, values), std::vector<std::string>{"v  2  0.5  1.0  1.5  2.0"});
    // fformat1 returns the first record, so the 2 written after the slash does not appear. With no
    // item the result is an empty string.
    EXPECT_EQ(fformat1("(I3/I3)", 1, 2), "  1");
    EXPECT_EQ(fformat1("(I3)"), "");
    // Narrow and unsigned integers follow the 4- and 8-byte ones.
    EXPECT_EQ(fformat1("(I4,I4,I12)", short{-3}, 7u, 3000000000LL), "  -3   7  3000000000");
}

// ---------------------------------------------------------------------------
// Reading

template <class T> struct ReadCase {
    const char *fmt;
    const char *record;
    int status;
    T expected; // the value after the read (the start value when it fails)
};

TEST(FormatRead, Integers) {
    // Differs from every expected result below, so a target left alone by a failed read can be
    // told from one that was written.
    constexpr int32_t start = -777;
    // Under BZ the blank inside "  1 2" counts as a zero, which gives 102, while the leading
    // blanks add nothing. In "(TR1,TL1,'ab',I2)" the two moves cancel out, the text skips two
    // columns and I2 reads "45".
    const ReadCase<int32_t> cases[] = {
        {"(I5)", "   42", IO_OK, 42},
        {"(I5)", " 4 2 ", IO_OK, 42},            // blanks ignored
        {"(I5)", "", IO_OK, 0},                  // short record: blanks, zero
        {"(I3)", "-12", IO_OK, -12},
        {"(I5)", "  +7 ", IO_OK, 7},
        {"(I2)", "12345", IO_OK, 12},            // only w characters
        {"(2X,I3)", "ab123", IO_OK, 123},
        {"(T3,I2)", "xx45", IO_OK, 45},
        {"(TR1,TL1,'ab',I2)", "xx45", IO_OK, 45}, // text is skipped on input
        {"(BZ,I5)", "  1 2", IO_OK, 102},
        {"(G4.1)", "  19", IO_OK, 19},
        {"(I11)", "-2147483648", IO_OK, std::numeric_limits<int32_t>::min()},
        {"(I11)", " 2147483647", IO_OK, std::numeric_limits<int32_t>::max()},
        {"(I11)", " 2147483648", IO_ERROR, start}, // does not fit 4 bytes
        {"(I25)", "99999999999999999999999", IO_ERROR, start},
        {"(I5)", " 1.5 ", IO_ERROR, start},
        {"(I3)", "  -", IO_ERROR, start},
        {"(I5)", "  1e2", IO_ERROR, start},
        {"(I5)", "1-", IO_ERROR, start},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " [" + c.record + "]");
        int32_t v = start;
        EXPECT_EQ(fread_text(c.record, c.fmt, v), c.status);
        EXPECT_EQ(v, c.expected);
    }
    int64_t w = 0;
    EXPECT_EQ(fread_text("-9223372036854775808", "(I20)", w), IO_OK);
    EXPECT_EQ(w, std::numeric_limits<int64_t>::min());
    // One more than the largest 64-bit value. The same digits are accepted with a minus sign
    // above, so the range check must take the sign into account. The target keeps the value of the
    // previous read.
    EXPECT_EQ(fread_text(" 9223372036854775808", "(I20)", w), IO_ERROR);
    EXPECT_EQ(w, std::numeric_limits<int64_t>::min());
}

TEST(FormatRead, Reals) {
    constexpr double start = -777.0;
    const double inf = std::numeric_limits<double>::infinity();
    // Implied decimals apply when the field has no point: "-15E2" in E10.4 is -0.0015 times 100,
    // that is -0.15. With 2P, "12345" in F5.2 becomes 123.45 and then 1.2345, but "123E1" is 1.23
    // times 10, the scale factor being ignored. A lone sign reads as zero here, though it is an
    // error for an integer. Overflow and underflow give infinity and zero with IO_OK, while an
    // exponent mark or sign with no digits after it is an error.
    const ReadCase<double> cases[] = {
        {"(F10.3)", "   12.5   ", IO_OK, 12.5},
        {"(F5.2)", "12345", IO_OK, 123.45},      // implied decimals
        {"(F5.2)", "  1 2", IO_OK, 0.12},        // blanks ignored, then implied decimals
        {"(BZ,F5.2)", "1 2  ", IO_OK, 102.0},    // blanks are zeros
        {"(F10.0)", "", IO_OK, 0.0},
        {"(E10.3)", "1.5E+03", IO_OK, 1500.0},
        {"(E10.0)", "1.5D3", IO_OK, 1500.0},
        {"(E10.0)", "1.5d-3", IO_OK, 1.5e-3},
        {"(E10.0)", "1.5e 3", IO_OK, 1500.0},
        {"(E10.0)", "1.5+3", IO_OK, 1500.0},
        {"(E10.0)", "-1.5-3", IO_OK, -1.5e-3},
        {"(E10.4)", "-15E2", IO_OK, -0.15},      // implied decimals, then the exponent
        {"(G10.2)", "    -7.25", IO_OK, -7.25},
        {"(D10.2)", "  .5", IO_OK, 0.5},
        {"(2PF5.2)", "12345", IO_OK, 1.2345},    // kP divides by 10**k ...
        {"(2PF5.2)", "123E1", IO_OK, 12.3},      // ... unless an exponent is given
        {"(F30.0)", "0.1000000000000000055511151231257827", IO_OK, 0.1},
        {"(F10.0)", "1e400", IO_OK, inf},
        {"(F10.0)", "-Infinity", IO_OK, -inf},
        {"(F10.0)", "1e-400", IO_OK, 0.0},
        {"(F10.0)", "   +", IO_OK, 0.0},
        {"(F10.0)", "1.5E", IO_ERROR, start},
        {"(F10.0)", "1.2.3", IO_ERROR, start},
        {"(F10.0)", "1-", IO_ERROR, start},
        {"(F10.0)", "abc", IO_ERROR, start},
        {"(F10.0)", "E5", IO_ERROR, start},
        {"(F10.0)", "1,5", IO_ERROR, start},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " [" + c.record + "]");
        double v = start;
        EXPECT_EQ(fread_text(c.record, c.fmt, v), c.status);
        // Compared without tolerance: the result must be the very double that the compiler makes
        // of the literal.
        EXPECT_EQ(v, c.expected);
    }
    double nan = 0;
    EXPECT_EQ(fread_text("NaN", "(F5.0)", nan), IO_OK);
    // NaN is unequal to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(nan));
}

TEST(FormatRead, FourByteRealsRoundOnce) {
    float v = 0;
    EXPECT_EQ(fread_text("0.1", "(F12.0)", v), IO_OK);
    EXPECT_EQ(v, 0.1f);
    // Half-way between two floats, just above: rounding through a double
    // would fall on the tie and round to even (1.0f).
    EXPECT_EQ(fread_text("1.0000000596046448", "(F20.0)", v), IO_OK);
    // The tie lies at 1 + 2**-24 = 1.000000059604644775..., and the text exceeds it by about
    // 2.5e-17. Doubles near 1 are about 2.2e-16 apart, so a double would lose that excess. Read
    // directly, the value rounds up to 1 + 2**-23.
    EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(fread_text("1e39", "(E12.0)", v), IO_OK);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38. The limit is that of the
    // target's type, and the status stays IO_OK.
    EXPECT_EQ(v, std::numeric_limits<float>::infinity());
}

TEST(FormatRead, Logicals) {
    const ReadCase<bool> cases[] = {
        {"(L1)", "T", IO_OK, true},     {"(L6)", " .FALSE.", IO_OK, false}, {"(L3)", " t ", IO_OK, true},
        {"(L4)", ".f", IO_OK, false},   {"(L4)", "    ", IO_OK, false},     {"(G3.1)", " T", IO_OK, true},
        {"(L2)", "x ", IO_ERROR, true}, {"(L2)", " .", IO_ERROR, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " [" + c.record + "]");
        // Starts as true so that a blank field, which reads as false, shows as a change, and a
        // failed read shows as none.
        bool v = true;
        EXPECT_EQ(fread_text(c.record, c.fmt, v), c.status);
        EXPECT_EQ(v, c.expected);
    }
}

TEST(FormatRead, TextsTakeTheWidthOfTheirTarget) {
    struct Case {
        const char *fmt;
        const char *record;
        std::size_t len;
        const char *expected;
    } cases[] = {
        {"(A3)", "abcdefgh", 5, "abc  "}, // w < len: left-justified, blank-padded
        {"(A7)", "abcdefgh", 5, "cdefg"}, // w >= len: the rightmost len characters
        {"(A5)", "abcdefgh", 5, "abcde"},
        {"(A)", "abcdefgh", 5, "abcde"},  // A: w = len
        {"(A)", "abc", 5, "abc  "},       // short record padded with blanks
        {"(A7)", "abc", 5, "c    "},
        {"(2X,A)", "abcdefgh", 3, "cde"},
        {"(G4.1)", "abcd", 4, "abcd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " [" + c.record + "]");
        // The length of the target sets how many characters are kept, so it must be sized before
        // the read. In A7 with length 5 the first 7 - 5 = 2 characters are passed over, and "abc"
        // padded to seven thus gives "c" and four blanks.
        std::string v(c.len, '?');
        EXPECT_EQ(fread_text(c.record, c.fmt, v), IO_OK);
        EXPECT_EQ(v, c.expected);
    }
}

struct Records {
    std::vector<std::string> lines;
    std::size_t next = 0;
    // Static so that it can be passed as a plain function pointer, with the object coming back
    // through ctx. The position moves once per record handed out, so next tells how many records
    // the read has consumed. At the end it returns IO_EOF and leaves record unchanged.
    static int give(void *ctx, std::string &record) {
        auto *r = static_cast<Records *>(ctx);
        if (r->next == r->lines.size()) return IO_EOF;
        record = r->lines[r->next++];
        return IO_OK;
    }
};

TEST(FormatRead, ReversionAndSlashReadFurtherRecords) {
    Records src{{"   1   2   3", "   4   5   6", "   7"}};
    int32_t v[5] = {};
    // Five targets for three descriptors: the first record fills three, the format starts again on
    // the second record for the other two, and the third record is not requested.
    EXPECT_EQ(format_read("(3I4)", {v[0], v[1], v[2], v[3], v[4]}, Records::give, &src), IO_OK);
    EXPECT_EQ(std::vector<int32_t>(v, v + 5), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(src.next, 2u); // the read stops with its last target

    // The first slash leaves the record with 1 and the second passes over the middle record, so b
    // comes from the third.
    Records two{{"  1", "skipped", "  3"}};
    int32_t a = 0, b = 0;
    EXPECT_EQ(format_read("(I3,//,I3)", {a, b}, Records::give, &two), IO_OK);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);

    // "(I3/)" consumes the record after the item as well.
    Records after{{"  8", "x", "y"}};
    EXPECT_EQ(format_read("(I3/)", {a}, Records::give, &after), IO_OK);
    EXPECT_EQ(after.next, 2u);
}

TEST(FormatRead, EndOfFileAndMalformedFieldStopTheRead) {
    int32_t a = -1, b = -1, c = -1;
    // The end of the records before every target is read: targets read so
    // far keep their values.
    Records one{{"  1  2"}};
    // The record fills a and b. The third target needs another record, which the source cannot
    // give, so the call reports the end although two values were stored.
    EXPECT_EQ(format_read("(2I3)", {a, b, c}, Records::give, &one), IO_EOF);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, -1);
    Records none{};
    a = -1;
    EXPECT_EQ(format_read("(I3)", {a}, Records::give, &none), IO_EOF);
    EXPECT_EQ(a, -1);
    // A malformed field: a positive status, the remaining targets untouched.
    a = b = c = -1;
    // The columns split into "  1", " x " and "  3". The read stops at the second field, so c is
    // not set even though its own field is well formed.
    EXPECT_GT(fread_text("  1 x   3", "(3I3)", a, b, c), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
    // An internal read holds one record.
    EXPECT_EQ(fread_text("  1", "(I3/I3)", a, b), IO_EOF);
}

TEST(FormatRead, TargetListsStandAmongTargets) {
    std::string key(4, ' ');
    double x[3] = {};
    FRefs row;
    // The loop variable must be a reference. With a copy, the list would refer to a variable that
    // is gone after the loop, and x would not be filled.
    for (double &xi : x) row.emplace_back(xi);
    EXPECT_EQ(fread_text("NODE  1.5  2.5  3.5", "(A4,3F5.1)", key, row), IO_OK);
    EXPECT_EQ(key, "NODE");
    EXPECT_EQ(x[0], 1.5);
    EXPECT_EQ(x[2], 3.5);
}

// ---------------------------------------------------------------------------
// Units

class FormatUnits : public testing::Sandbox {};

TEST_F(FormatUnits, WritesAndReadsRecordsOfAUnit) {
    IoOpenSpec spec;
    spec.name = "table.txt";
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(31, spec), IO_OK);
    // The $ keeps the record open inside the unit, so the next fwrite completes the line "Step   7
    // 2.50000E-03".
    EXPECT_EQ(fwrite(31, "(A,$)", "Step "), IO_OK);
    EXPECT_EQ(fwrite(31, "(I3,2X,1PE12.5)", 7, 2.5e-3), IO_OK);
    EXPECT_EQ(fwrite(31, "(3I4)", 1, 2, 3, 4), IO_OK);
    // Closed before the file is read by name, so that the buffered records are in it.
    io_close(31);
    EXPECT_EQ(read_file("table.txt"), "Step   7   2.50000E-03\n   1   2   3\n   4\n");

    // Opened again as an existing file, which reads from its first record and keeps what was just
    // written.
    spec.status = IoStatus::Old;
    ASSERT_EQ(io_open(31, spec), IO_OK);
    std::string word(4, ' ');
    int32_t step = 0;
    double value = 0;
    EXPECT_EQ(fread(31, "(A4,1X,I3,2X,E12.5)", word, step, value), IO_OK);
    EXPECT_EQ(word, "Step");
    EXPECT_EQ(step, 7);
    EXPECT_EQ(value, 2.5e-3);
    int32_t n[4] = {};
    // The four targets use up the last two records, so the next read meets the end of the file.
    EXPECT_EQ(fread(31, "(3I4)", n[0], n[1], n[2], n[3]), IO_OK);
    EXPECT_EQ(n[3], 4);
    EXPECT_EQ(fread(31, "(I4)", n[0]), IO_EOF);
    io_close(31);
}

TEST_F(FormatUnits, WritesOnTheScreen) {
    // Unit 6 goes to the screen. The leading slash ends an empty record first, hence the newline
    // at the start of the expected text.
    EXPECT_EQ(fwrite(6, "(/,5X,'GROUPE :',I3)", 4), IO_OK);
    EXPECT_EQ(screen(), "\n     GROUPE :  4\n");
}

// ---------------------------------------------------------------------------
// Programming errors end through fortio_fatal

struct FatalCalled {
    std::string message;
};

// Leaves the formatting code by an exception, so nothing after the fatal call runs. The text is
// copied, because the view might refer to a string destroyed while the stack unwinds.
void throwing_handler(std::string_view message) { throw FatalCalled{std::string(message)}; }

// Installs the throwing handler for the time of a test.
struct ThrowingFatal {
    ThrowingFatal() { set_fortio_fatal_handler(throwing_handler); }
    // Runs as well when an ASSERT or an exception leaves the test early, so the throwing handler
    // does not stay installed for later tests.
    ~ThrowingFatal() { set_fortio_fatal_handler(nullptr); }
};

// Needs a ThrowingFatal alive in the caller, since it catches the exception of that handler. "(no
// call)" means that f returned normally. Exceptions of another type pass through and fail the
// test.
std::string fatal_message(const std::function<void()> &f) {
    try {
        f();
    } catch (const FatalCalled &e) {
        return e.message;
    }
    return "(no call)";
}

TEST(FormatFatal, MalformedLiteralsEndThroughTheHandler) {
    ThrowingFatal guard;
    // Most of these break the syntax, others the rules on numbers: I3.4 asks for four digits in
    // three columns. In "(5HHel)" the H descriptor wants five characters and finds four, the
    // closing parenthesis included.
    const char *literals[] = {
        "I5",        "(I5",        "(I5))",     "(Q5)",     "(F10)",     "(E12)",  "(I5,,I3)",   "(,I5)",
        "(E12.5E0)", "(2'ab')",    "(I3.4)",    "('abc)",   "(5HHel)",   "(-2X)",  "(T0)",       "(A0)",
        "(0I5)",     "(5)",        "(L)",       "(3:)",     "(BQ)",
    };
    for (const char *lit : literals) {
        SCOPED_TRACE(lit);
        // No items are passed, so the fault has to come from the format itself and not from
        // editing a value.
        const std::string msg = fatal_message([&] { format_records(lit, {}); });
        EXPECT_NE(msg.find(lit), std::string::npos) << msg;
        // Never cached half-parsed: a second use fails the same way.
        EXPECT_EQ(fatal_message([&] { format_records(lit, {}); }), msg);
    }
    int32_t v = 0;
    // The format of a read has to be complete too, here with the closing parenthesis missing.
    EXPECT_NE(fatal_message([&] { fread_text("1", "(I1", v); }), "(no call)");
}

TEST(FormatFatal, ItemsTheDescriptorCannotEdit) {
    ThrowingFatal guard;
    // No number is converted to suit the descriptor: 1.5 is refused by I5 and the integer 1 by
    // F10.3. For E10.2 a scale factor k must satisfy -2 < k < 4, so 5P is refused.
    struct Case {
        const char *fmt;
        FItems items;
        const char *descriptor;
    } cases[] = {
        {"(I5)", {1.5}, "I5"},
        {"(2X,F10.3)", {1}, "F10.3"},
        {"(E12.5)", {"text"}, "E12.5"},
        {"(A4)", {true}, "A4"},
        {"(L2)", {1}, "L2"},
        {"(5PE10.2)", {1.0}, "E10.2"},  // scale factor out of range for E
        {"(G12.0)", {1.0}, "G12.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fmt);
        const std::string msg = fatal_message([&] { format_records(c.fmt, c.items); });
        // The message has to name both the whole format and the descriptor at fault, so that the
        // spot can be found in a long format.
        EXPECT_NE(msg.find(c.fmt), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.descriptor), std::string::npos) << msg;
    }
    // Items left with no data descriptor to take them.
    EXPECT_NE(fatal_message([] { format_records("('x')", {FItem(1)}); }), "(no call)");
    // After I3 has taken the 1, the format would resume at 2('x'), a group with nothing to take
    // the 2. Resuming there again would go on without end, so it must be a fatal error.
    EXPECT_NE(fatal_message([] { format_records("(I3,2('x'))", {FItem(1), FItem(2)}); }), "(no call)");
    double x = 0;
    int32_t i = 0;
    // Targets follow the same rule as items: an integer descriptor does not fill a double, nor
    // F5.0 an integer.
    EXPECT_NE(fatal_message([&] { fread_text("1", "(I5)", x); }).find("I5"), std::string::npos);
    EXPECT_NE(fatal_message([&] { fread_text("1", "(F5.0)", i); }).find("F5.0"), std::string::npos);
}

} // namespace
} // namespace voran
