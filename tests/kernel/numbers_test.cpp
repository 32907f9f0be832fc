/*
 * Checks the conversions between text and numbers in both directions, mostly by running tables of
 * cases through one function at a time. The readers decodp, deconi and decosp hand back a value
 * and a flag, and txisd spreads the words of a line over integer, real and double targets. The
 * writers fill a caller's text and report the length used; nordbc and norib keep a sign column,
 * while nordc, nori and nors do not. Outputs are preset to marker values, so an output left
 * unwritten, or written when it should not be, shows up in the comparison.
 */
#include "kernel/numbers.hpp"

#include "kernel/text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace voran {
namespace {

// No text in the cases decodes to this number, and it is exact in binary, so an equality test on
// it proves that decodp did not store anything.
constexpr double kUntouched = -12345.25;

int32_t len(const std::string &s) { return static_cast<int32_t>(s.size()); }

// ---------------------------------------------------------------------------
// Reading.

TEST(Decodp, DecodesTheGrammar) {
    struct Case {
        const char *text;
        double expected;
    };
    // The expected doubles are exact to the last bit, so they record how the value is computed and
    // not just what it is near. An exponent without a mantissa counts as one times the power ("e5"
    // is 100000), but a lone point makes the mantissa zero (".e5" is 0).
    const Case cases[] = {
        {"1.5", 1.5},
        {"100", 100.0},
        // 1 * 0.1^4 with the power built by repeated products.
        {"-0.0001", -0.00010000000000000003},
        // 7 * 0.1 is the double next above 0.7.
        {"0.7", 0x1.6666666666667p-1},
        {"1.0E+10", 1e10},
        {"1.5D3", 1500.0},
        {"1.5d+02", 150.0},
        {"3e-1", 0x1.3333333333334p-2}, // 3 * (1 / 10), not the double nearest 0.3
        {"  42  ", 42.0},
        {".", 0.0},
        {"+.", 0.0},
        {"e5", 100000.0},
        {"E5", 100000.0},
        {"-e5", -100000.0},
        {".e5", 0.0},
        {"5.e2", 500.0},
        {"1e-400", 0.0},
        {"+7", 7.0},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"1e2147483647", std::numeric_limits<double>::infinity()},
        {"1e-2147483647", 0.0},
    };
    for (const Case &c : cases) {
        // Both outputs are reset for each case; otherwise the result of the case before could pass
        // for this one.
        double value = kUntouched;
        int32_t flag = -1;
        decodp(c.text, len(c.text), value, flag);
        EXPECT_EQ(flag, 0) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    }
}

TEST(Decodp, MinusPointIsNegativeZero) {
    double value = kUntouched;
    int32_t flag = -1;
    decodp("-.", 2, value, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(value, 0.0);
    // The comparison with 0.0 holds for either zero, so the sign bit has to be tested separately.
    EXPECT_TRUE(std::signbit(value));
}

TEST(Decodp, FailuresLeaveTheValueAndClassifyTheText) {
    struct Case {
        const char *text;
        int32_t flag;
    };
    // Flag 1 goes to text that breaks off or goes wrong as a number, flag 2 to text not taken as a
    // number. The border is finer than it looks: "+a" gives 1 but "+" gives 2, and "e1x" gives 1
    // while "E1x" and "d1x" give 2.
    const Case cases[] = {
        {"12abc", 1}, {"4 2", 1}, {"1,5", 1},    {"1.2.3", 1}, {"1e", 1},  {"1e+", 1},
        {"1.5E-", 1}, {"1e 5", 1}, {"--1", 1},   {"+a", 1},    {"1a", 1},  {"e1x", 1},
        {"ex1", 1},   {"e.", 1},   {"+ 5", 1},   {" 1e5x ", 1},
        {"", 2},      {"     ", 2}, {"+", 2},    {"-", 2},     {"abc", 2}, {"x1", 2},
        {"E", 2},     {"e", 2},    {"ex", 2},    {"exx1", 2},  {"E1x", 2}, {"d1x", 2},
        {"/", 2},     {"\t5", 2},
        // An exponent beyond the 4-byte range is malformed, judged like the rest.
        {"1e99999999999", 1}, {"1e-2147483648", 1}, {"E99999999999", 2},
    };
    for (const Case &c : cases) {
        double value = kUntouched;
        int32_t flag = -1;
        decodp(c.text, len(c.text), value, flag);
        EXPECT_EQ(flag, c.flag) << '"' << c.text << '"';
        EXPECT_EQ(value, kUntouched) << '"' << c.text << '"';
    }
}

TEST(Decodp, ConsidersOnlyTheFirstNCharacters) {
    double value = kUntouched;
    int32_t flag = -1;
    decodp("12345", 3, value, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(value, 123.0);

    decodp("42", 10, value, flag); // a count beyond the string
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(value, 42.0);

    // The call before stored 42, so the marker is put back here; the last check then covers both
    // the zero and the negative count.
    value = kUntouched;
    decodp("42", 0, value, flag);
    EXPECT_EQ(flag, 2);
    decodp("42", -5, value, flag);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(value, kUntouched);
}

TEST(Decodp, EndlessDigitsOverflowToInfinity) {
    // A 1 followed by 400 zeros is 1e400, beyond the largest double of about 1.8e308. Overflow is
    // a result with flag 0, not an error.
    const std::string digits = "1" + std::string(400, '0');
    double value = kUntouched;
    int32_t flag = -1;
    decodp(digits, len(digits), value, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());

    // This is 1e-401, below the smallest positive double, so it must come out as zero. The
    // variable still holds infinity from the call above, which shows that the zero is really
    // stored.
    const std::string fraction = "." + std::string(400, '0') + "1";
    decodp(fraction, len(fraction), value, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(value, 0.0);
}

TEST(Deconi, AcceptsOnlyIntegers) {
    struct Case {
        const char *text;
        int32_t flag;
        int32_t value; // when flag is 0
    };
    // A value passes when it lies within a tiny relative distance of an integer that fits 4 bytes;
    // the two cases near 2 bracket that tolerance between 4.4e-16 and 5.1e-15. The range is not
    // symmetric: -2147483648 is accepted and 2147483648 is refused. The lowest integer is spelled
    // as a difference because 2147483648 does not fit an int.
    const Case cases[] = {
        {"15", 0, 15},
        {"2.0", 0, 2},
        {"-0", 0, 0},
        {"2.5", 1, 0},
        {"0.4", 1, 0},
        {"2147483647", 0, 2147483647},
        {"2147483648", 1, 0},
        {"-2147483648", 0, -2147483647 - 1},
        {"1e10", 1, 0},
        {"2.000000000000001", 0, 2}, // relative difference 4.4e-16
        {"2.00000000000001", 1, 0},  // relative difference 5.1e-15
        {"99999999.999999999", 0, 100000000},
        {"abc", 2, 0},
        {"1x", 1, 0},
        {"4294967296", 1, 0}, // low 32 bits are 0
        {"4294967301", 1, 0}, // low 32 bits are 5
        {"1e19", 1, 0},       // beyond the 64-bit range
        {"-1e400", 1, 0},
        {"0e400", 0, 0}, // a zero mantissa stays zero
        {"1e-400", 0, 0},
    };
    for (const Case &c : cases) {
        int32_t value = -777;
        int32_t flag = -1;
        deconi(c.text, len(c.text), value, flag);
        EXPECT_EQ(flag, c.flag) << '"' << c.text << '"';
        // On either failure flag the caller's integer must still hold -777.
        EXPECT_EQ(value, c.flag == 0 ? c.value : -777) << '"' << c.text << '"';
    }
}

TEST(Decosp, RoundsToSinglePrecision) {
    struct Case {
        const char *text;
        float expected;
    };
    // A double too large for single precision becomes an infinity of the same sign, and one too
    // small becomes zero, both with flag 0: 1e39 is above FLT_MAX (about 3.4e38), and 1e-50 is
    // below the smallest float.
    const Case cases[] = {
        {"0.1", 0.1f},
        {"-2.5", -2.5f},
        {"3.4028235e38", FLT_MAX},
        {"1e39", std::numeric_limits<float>::infinity()},
        {"-1e300", -std::numeric_limits<float>::infinity()},
        {"1e-50", 0.0f},
    };
    for (const Case &c : cases) {
        float value = -1.0f;
        int32_t flag = -1;
        decosp(c.text, len(c.text), value, flag);
        EXPECT_EQ(flag, 0) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    }
    float value = -1.0f;
    int32_t flag = -1;
    decosp("1.5.", 4, value, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(value, -1.0f);
}

TEST(Txisd, IntegersStopAtTheFirstBadWordButGoOn) {
    FArray<int32_t> iv(10);
    iv.fill(-1);
    // The real and double targets have one element each but are passed with a count of 0, so words
    // go to the integers alone.
    FArray<float> rv(1);
    FArray<double> dv(1);
    int32_t count = -1, error = -1;
    // The comma with blanks around it is a single separator, giving three words. The error output
    // is the position of the first bad word, here 3, whose target keeps its -1.
    txisd("12, 5 ,x", iv.view(), 10, rv.view(), 0, dv.view(), 0, count, error);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(iv(1), 12);
    EXPECT_EQ(iv(2), 5);
    EXPECT_EQ(iv(3), -1);

    // A bad word still uses up its target: 7 goes to iv(2), not iv(1), and the count includes both
    // words.
    txisd("x 7", iv.view(), 10, rv.view(), 0, dv.view(), 0, count, error);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(iv(2), 7);
}

TEST(Txisd, FillsIntegerRealAndDoubleTargetsInTurn) {
    FArray<int32_t> iv(1);
    FArray<float> rv(1);
    FArray<double> dv(2);
    int32_t count = -1, error = -1;
    // Words are dealt out by position, not by their look: the first to the integer, the second to
    // the real, the last two to the doubles. That is why the plain "7" ends up in dv(2).
    txisd("1,2.5,3.25e1,7", iv.view(), 1, rv.view(), 1, dv.view(), 2, count, error);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(iv(1), 1);
    EXPECT_EQ(rv(1), 2.5f);
    EXPECT_EQ(dv(1), 32.5);
    EXPECT_EQ(dv(2), 7.0);
}

TEST(Txisd, CountIsTheSmallerOfWordsAndTargets) {
    FArray<int32_t> iv(2);
    iv.fill(-1);
    FArray<float> rv(1);
    FArray<double> dv(1);
    int32_t count = -1, error = -1;
    txisd("", iv.view(), 2, rv.view(), 0, dv.view(), 0, count, error);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(error, 0);

    txisd("4 5 x", iv.view(), 2, rv.view(), 0, dv.view(), 0, count, error);
    EXPECT_EQ(count, 2); // the third, bad, word is ignored
    EXPECT_EQ(error, 0);
    EXPECT_EQ(iv(2), 5);
}

TEST(Txisd, WordsAfterTheSixtyFourthAreIgnored) {
    std::string text;
    // Each word equals its own position, so a shifted or dropped word would show in iv(64). There
    // are 70 targets, so the stop at 64 comes from the limit on words and not from a lack of room.
    for (int k = 1; k <= 70; ++k) text += std::to_string(k) + " ";
    FArray<int32_t> iv(70);
    iv.fill(-1);
    FArray<float> rv(1);
    FArray<double> dv(1);
    int32_t count = -1, error = -1;
    txisd(text, iv.view(), 70, rv.view(), 0, dv.view(), 0, count, error);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(iv(64), 64);
    EXPECT_EQ(iv(65), -1);
}

// ---------------------------------------------------------------------------
// Writing.

struct WriteCase {
    double x;
    // nexp limits how large a number may be and still be written in full: 1e10 is written out with
    // 15 and becomes 1E10 with 9. nsig caps the significant digits, and w is the width in columns,
    // which the sign shares.
    int32_t nexp, nsig, w;
    const char *expected; // the text up to its length l
};

// These two wrappers give nordbc and nordc the same signature, so that expect_written can take
// either as a function pointer.
void run_nordbc(const WriteCase &c, std::string &text, int32_t &l) { nordbc(c.x, c.nexp, c.nsig, c.w, text, l); }
void run_nordc(const WriteCase &c, std::string &text, int32_t &l) { nordc(c.x, c.nexp, c.nsig, c.w, text, l); }

void expect_written(void (*run)(const WriteCase &, std::string &, int32_t &), const WriteCase &c) {
    // The field starts full of '#', so a column the writer fails to blank after its result makes
    // the comparison fail.
    std::string text(24, '#');
    int32_t l = -1;
    run(c, text, l);
    EXPECT_EQ(text, fixed(c.expected, 24)) << c.x << " nexp " << c.nexp << " nsig " << c.nsig << " w " << c.w;
    EXPECT_EQ(l, len(c.expected)) << c.x << " nexp " << c.nexp << " nsig " << c.nsig << " w " << c.w;
}

TEST(Nordbc, ChoosesTheFormAndRoundsOnTheDecimalImage) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    // With nexp 15, 1e14 has 15 integer digits and is written in full, while 1e15 has 16 and takes
    // an exponent. 999999999999999.9 is below 1e15 and stays in the full form even though rounding
    // carries it to 16 digits. Exact halves round away from zero: 12.5 to two digits is 13, and
    // 0.125 is .13.
    const WriteCase cases[] = {
        {1.5, 15, 15, 24, " 1.5"},
        {100.0, 15, 15, 24, " 100."},
        {-0.0001, 15, 15, 24, "-.0001"},
        {1.0e10, 15, 15, 24, " 10000000000."},
        {1.0e10, 9, 6, 24, " 1E10"},
        {0.0, 15, 15, 24, " 0."},
        {-0.0, 15, 15, 24, " 0."},
        {1.0 / 3.0, 15, 15, 24, " .333333333333333"},
        {2.0 / 3.0, 15, 15, 24, " .666666666666667"},
        {-7.0, 15, 15, 24, "-7."},
        {1e15, 15, 15, 24, " 1E15"},
        {1e14, 15, 15, 24, " 100000000000000."},
        {999999999999999.9, 15, 15, 24, " 1000000000000000."},
        {1e-5, 15, 15, 24, " .00001"},
        {9.99e-6, 15, 15, 24, " 9.99E-6"},
        {1.5e20, 15, 15, 24, " 1.5E20"},
        {tiny, 15, 15, 24, " 4.94065645841247E-324"},
        {-1.5e-300, 15, 15, 24, "-1.5E-300"},
        {123456.789, 9, 6, 24, " 123457."},
        {12.5, 15, 2, 24, " 13."},
        {0.125, 15, 2, 24, " .13"},
        {0.0999, 15, 2, 24, " .1"},
        {0.99, 15, 1, 24, " 1."},
        {9.96e-7, 15, 2, 24, " 1E-6"},
        {9.96e99, 15, 2, 24, " 1E100"},
        {9.99, 0, 2, 24, " 10"},
        {9.99e9, 9, 2, 24, " 1E10"},
        {9.99e9, 9, 3, 24, " 9.99E9"},
        {9.99e9, 15, 2, 24, " 10000000000."},
    };
    for (const WriteCase &c : cases) expect_written(run_nordbc, c);
}

// With 24 significant digits asked for, the digits are those of the exact
// binary value (images in tests/kernel/fortran/number_images.expected), not
// of the shortest decimal that reads back.
TEST(Nordbc, AllDigitsComeFromTheExactBinaryValue) {
    // Here the 24 columns cut the digits before nsig does: for 1.5e-7 the sign, the point and
    // "E-7" leave 19 digits. The third case ends earlier because doubles of that size are 0.125
    // apart, so its exact value stops at .875.
    const WriteCase cases[] = {
        {1.5e-7, 15, 24, 24, " 1.499999999999999932E-7"},
        {9.96e-7, 15, 24, 24, " 9.960000000000000777E-7"},
        {999999999999999.9, 16, 24, 24, " 999999999999999.875"},
        {0.0999, 15, 24, 24, " .0999000000000000026867"},
        {2.0 / 3.0, 15, 24, 24, " .6666666666666666296592"},
    };
    for (const WriteCase &c : cases) expect_written(run_nordbc, c);
}

TEST(Nordbc, NarrowWidths) {
    // One column always goes to the sign. 99.6 in 3 columns has two left, rounds to 100 and turns
    // to stars; 4 columns hold 100 without its point, and 5 hold 99.6. As the width grows,
    // 0.000123 goes from "1-4" to "1E-4" to "1.2-4": the E is dropped where that buys another
    // digit.
    const WriteCase cases[] = {
        {1.5, 15, 15, 2, " 2"},
        {9.9999, 15, 15, 3, " 10"},
        {99.4, 15, 15, 3, " 99"},
        {99.6, 15, 15, 3, " **"},
        {99.6, 15, 15, 4, " 100"},
        {99.6, 15, 15, 5, " 99.6"},
        {12345.0, 15, 15, 4, " 1E4"},
        {12345.0, 15, 15, 6, " 12345"},
        {12345.0, 15, 15, 7, " 12345."},
        {99999.5, 15, 15, 7, " 100000"},
        {0.000123, 15, 15, 4, " 1-4"},
        {0.000123, 15, 15, 5, " 1E-4"},
        {0.000123, 15, 15, 6, " 1.2-4"},
        {0.000123, 15, 15, 7, " 1.23-4"},
        {0.000123, 15, 15, 8, " .000123"},
        {1.5e-7, 15, 15, 5, " 1E-7"}, // the image is 1.4999...E-7
        {123.456, 15, 15, 3, " **"},
        {-123.456, 15, 15, 3, " **"}, // stars keep a blank sign column
        {0.0, 15, 15, 2, " 0"},
        {5.0, 15, 15, 1, " "},
        {9.6e-10, 15, 15, 4, " 1-9"}, // rounds into a one-digit-shorter exponent
        {0.05, 15, 15, 3, " **"}, // ".1" would show no significant digit
        {0.0005, 15, 15, 5, " 5E-4"}, // f + m = 1: the fixed room holds no digit
        {0.00096, 15, 15, 5, " .001"},
    };
    for (const WriteCase &c : cases) expect_written(run_nordbc, c);
}

TEST(Nordbc, NonFiniteValuesGiveStars) {
    // The stars fill the width less the sign column, so 6 columns give a blank and five stars, and
    // negative infinity looks the same as positive.
    const WriteCase cases[] = {
        {std::numeric_limits<double>::infinity(), 15, 15, 6, " *****"},
        {-std::numeric_limits<double>::infinity(), 15, 15, 6, " *****"},
        {std::numeric_limits<double>::quiet_NaN(), 15, 15, 24, " ***********************"},
    };
    for (const WriteCase &c : cases) expect_written(run_nordbc, c);
}

TEST(Nordbc, WidthComesFromTheTextAndTheArgument) {
    std::string text = "abcdefgh";
    int32_t l = -1;
    nordbc(1.5, 15, 15, 0, text, l); // no room: text unchanged
    EXPECT_EQ(text, "abcdefgh");
    EXPECT_EQ(l, 0);
    nordbc(1.5, 15, 15, -3, text, l);
    EXPECT_EQ(text, "abcdefgh");
    EXPECT_EQ(l, 0);

    // The usable width is the smaller of the argument and the size of the text, so 24 is cut to 8
    // here and the eighth column is blanked.
    nordbc(12345.0, 15, 15, 24, text, l); // 8 columns of text
    EXPECT_EQ(text, " 12345. ");
    EXPECT_EQ(l, 7);

    std::string wide(40, 'x'); // the whole text is blanked, at most 24 used
    // The width of 99 comes down to 24, and the 30 digits asked for shrink with it: sign and point
    // leave room for 22.
    nordbc(-1.0 / 3.0, 15, 30, 99, wide, l);
    EXPECT_EQ(wide, fixed("-.3333333333333333148296", 40));
    EXPECT_EQ(l, 24);

    // A text without columns acts like a width of zero: length 0 and nothing written.
    std::string empty;
    nordbc(1.5, 15, 15, 10, empty, l);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(l, 0);
}

TEST(Nordbc, HostileArgumentsStayWithinTheField) {
    const int32_t extremes[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 400,
                                std::numeric_limits<int32_t>::max()};
    for (int32_t nexp : extremes) {
        for (int32_t nsig : extremes) {
            std::string text(24, '#');
            int32_t l = -1;
            nordbc(-123.456, nexp, nsig, 12, text, l);
            // The digits are not judged here, since they vary with the arguments. What must hold
            // for each of the 36 pairs is a length from 1 to 12, a text that keeps its size, and
            // blanks from column 13 on.
            EXPECT_GE(l, 1);
            EXPECT_LE(l, 12);
            EXPECT_EQ(text.size(), 24u);
            EXPECT_EQ(text.substr(12), std::string(12, ' '));
        }
    }
    std::string text(24, '#');
    int32_t l = -1;
    nordbc(123.456, 15, 0, 24, text, l); // fewer than one digit: one is kept
    EXPECT_EQ(text, fixed(" 100.", 24));
}

// Any result that is not stars reads back within half a unit of its last
// digit, fits the field, and is blank after its length.
TEST(Nordbc, ResultsReadBackWithinHalfAUnitOfTheLastDigit) {
    // The fixed seed makes a failing trial repeatable with the same standard library; the
    // distributions may give other numbers under another one.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Widths run from 0 to 26 so that the trials also cover no room at all and widths past the 24
    // columns that are used.
    std::uniform_int_distribution<int> exponent(-30, 30), width(0, 26), sig(1, 17), nexp(0, 16);
    for (int trial = 0; trial < 20000; ++trial) {
        const double x = (trial % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng));
        const int32_t w = width(rng);
        const int32_t nsig = sig(rng);
        const int32_t ne = nexp(rng);
        std::string text(26, '#');
        int32_t l = -1;
        nordbc(x, ne, nsig, w, text, l);
        // std::to_string keeps six decimals, so a very small x shows as zeros in this message; the
        // written text in the last assertion tells more.
        const std::string where = std::to_string(x) + " w " + std::to_string(w) + " nsig " + std::to_string(nsig);
        ASSERT_EQ(text.size(), 26u);
        if (w <= 0) {
            ASSERT_EQ(l, 0) << where;
            continue;
        }
        const int32_t m = std::min(w, 24);
        ASSERT_LE(l, m) << where;
        ASSERT_EQ(text.substr(static_cast<std::size_t>(l)), std::string(26 - l, ' ')) << where;
        std::string body = text.substr(1, static_cast<std::size_t>(l - 1));
        // A width of 1 holds just the sign column, and stars carry no number. This must come
        // before the sign check, because stars keep a blank sign column even for a negative x.
        if (w == 1 || body.find('*') != std::string::npos) continue;
        ASSERT_EQ(text[0], x < 0 ? '-' : ' ') << where;
        // Unit of the last digit: 10^(exponent - decimals shown).
        std::string mant = body;
        int e = 0;
        // The exponent may start with E or, in narrow fields, directly with its minus sign, as in
        // "1.23-4". The sign column is already cut off, so a minus found here belongs to the
        // exponent.
        const std::size_t epos = body.find_first_of("E-", 1);
        if (epos != std::string::npos) {
            mant = body.substr(0, epos);
            std::string ex = body.substr(epos);
            if (ex[0] == 'E') ex.erase(0, 1);
            e = std::atoi(ex.c_str());
        }
        // Zeros that end an integer ("100." for one digit) may be rounding zeros.
        const std::size_t point = mant.find('.');
        int decimals = point == std::string::npos ? 0 : static_cast<int>(mant.size() - point - 1);
        if (decimals == 0) {
            std::string digits = mant.substr(0, mant.find('.'));
            // "100." gives digits "100", which shrink to "1" with decimals at -2, so the unit
            // becomes 100. A true three-digit 100 is treated the same way, which makes the check
            // looser for such results.
            while (digits.size() > 1 && digits.back() == '0') {
                digits.pop_back();
                --decimals;
            }
        }
        // For "1.23-4", e is -4 and there are 2 decimals, so the unit is 1e-6 and the allowed
        // error 5e-7.
        const double unit = std::pow(10.0, e - decimals);
        const double back = std::strtod(mant.c_str(), nullptr) * std::pow(10.0, e);
        // Magnitudes are compared, as the sign was checked above. The small extra terms absorb the
        // rounding of pow and strtod, which matters when so many digits are shown that half a unit
        // is close to the precision of a double.
        ASSERT_LE(std::fabs(back - std::fabs(x)), 0.5 * unit * (1 + 1e-9) + 1e-12 * std::fabs(x)) << where << " -> " << text;
    }
}

TEST(Nordc, LeftAdjustsWithoutTheSignColumn) {
    // Without a sign column a positive number gains one place: 1.5 fits in 1 column as "2", where
    // nordbc needs 2. A minus still takes a column, so -5 in 1 column turns to stars, which here
    // fill the whole width.
    const WriteCase cases[] = {
        {1.5, 15, 15, 24, "1.5"},
        {-1.5, 15, 15, 24, "-1.5"},
        {1.5, 15, 15, 1, "2"},
        {-1.5, 15, 15, 2, "-2"},
        {123.456, 15, 15, 4, "123."},
        {-123.456, 15, 15, 4, "-123"},
        {1e20, 15, 15, 3, "***"},
        {-5.0, 15, 15, 1, "*"},
        {-123.456, 15, 15, 2, "**"},
        {0.0, 15, 15, 1, "0"},
    };
    for (const WriteCase &c : cases) expect_written(run_nordc, c);

    std::string text = "unchanged";
    int32_t l = -1;
    nordc(-1.5, 15, 15, 0, text, l);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(l, 0);
    nordc(1.5, 15, 15, -4, text, l);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(l, 0);
}

struct IntCase {
    int32_t i, w;
    const char *expected;
};

TEST(Nori, IntegersLeftAdjustedWithoutFinalPoint) {
    // An integer too long for its width falls back to a rounded exponent form instead of stars:
    // 12345 in 3 columns is 1E4, and 123456789 in 8 is 1.2346E8.
    const IntCase cases[] = {
        {0, 24, "0"},
        {-15, 24, "-15"},
        {2147483647, 24, "2147483647"},
        {-2147483647 - 1, 24, "-2147483648"},
        {12345, 3, "1E4"},
        {12345, 5, "12345"},
        {100, 4, "100"},
        {123456789, 8, "1.2346E8"},
        {7, 1, "7"},
    };
    for (const IntCase &c : cases) {
        std::string text(24, '#');
        int32_t l = -1;
        nori(c.i, c.w, text, l);
        EXPECT_EQ(text, fixed(c.expected, 24)) << c.i << " w " << c.w;
        EXPECT_EQ(l, len(c.expected)) << c.i << " w " << c.w;
    }
}

TEST(Norib, IntegersWithTheSignColumn) {
    // The sign column counts in the width, so 12345 in 5 columns has four left and becomes 1E4,
    // whereas nori writes it in full.
    const IntCase cases[] = {
        {7, 24, " 7"},
        {-7, 24, "-7"},
        {12345, 5, " 1E4"},
        {5, 1, " "},
    };
    for (const IntCase &c : cases) {
        std::string text(24, '#');
        int32_t l = -1;
        norib(c.i, c.w, text, l);
        EXPECT_EQ(text, fixed(c.expected, 24)) << c.i << " w " << c.w;
        EXPECT_EQ(l, len(c.expected)) << c.i << " w " << c.w;
    }
    std::string text = "keep";
    int32_t l = -1;
    norib(5, 0, text, l);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(l, 0);
}

TEST(Nors, SinglePrecisionToSixDigits) {
    struct Case {
        float r;
        int32_t w;
        const char *expected;
    };
    // Six digits are kept and zeros fill the rest of the integer part, so 123456780 reads
    // 123457000. Floats near 1e9 are 64 apart, so 999999999 is already 1e9 before it is written;
    // its ten integer digits bring the exponent form.
    const Case cases[] = {
        {0.1f, 12, ".1"},
        {123456.789f, 12, "123457."},
        {1e10f, 12, "1E10"},
        {999999999.0f, 12, "1E9"}, // 1E9 in single precision
        {123456780.0f, 12, "123457000."},
        {-2.5e-7f, 12, "-2.5E-7"},
        {65.4321f, 6, "65.432"},
        {65.4321f, 5, "65.43"},
        {65.4321f, 3, "65."},
    };
    for (const Case &c : cases) {
        std::string text(12, '#');
        int32_t l = -1;
        nors(c.r, c.w, text, l);
        EXPECT_EQ(text, fixed(c.expected, 12)) << c.r << " w " << c.w;
        EXPECT_EQ(l, len(c.expected)) << c.r << " w " << c.w;
    }
}

} // namespace
} // namespace voran
