/*
 * Word and case routines over blank-padded text, all reckoning in 1-based positions and shifting
 * by one only when indexing the string. nexmot is the scanner the others build on: lonmot takes
 * its first answer, and caps runs it twice, once to cut sentences and again to cut words inside
 * each. txmots makes its own single pass instead, so that it can go on counting words after the
 * caller's table is full. Nothing is kept between calls, so a walk over words is driven by the
 * caller's start position.
 */
#include "kernel/text.hpp"

#include <algorithm>
#include <limits>

namespace voran {

namespace {

// Positions are returned as 4-byte integers: longer texts are seen up to the
// largest such position.
int32_t text_length(std::string_view text) {
    return static_cast<int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
}

// An empty separator set matches nothing, so the whole text then counts as one word.
bool is_separator(char c, std::string_view seps) { return seps.find(c) != std::string_view::npos; }

// New case of one letter under one digit of the caps code.
char apply_case(char c, int32_t digit) {
    if (digit >= 6 && digit <= 9) {
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    } else if (digit >= 0 && digit <= 4) {
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    }
    return c;
}

} // namespace

// Both ends are clamped before substr, which throws when its start lies past the end. On "abcdef",
// 0..3 gives "abc" and 8..9 gives an empty string.
std::string sub(std::string_view s, int64_t i, int64_t j) {
    const int64_t n = static_cast<int64_t>(s.size());
    const int64_t lo = std::max<int64_t>(i, 1);
    const int64_t hi = std::min(j, n);
    if (hi < lo) return {};
    return std::string(s.substr(static_cast<std::size_t>(lo - 1), static_cast<std::size_t>(hi - lo + 1)));
}

// The source offset is counted from i, not from the clamped start, so characters of v that fall
// before position 1 are lost rather than shifted. With s = "abcde", i = -1, j = 2 and v = "wxyz",
// s becomes "yzcde".
void set_sub(std::string &s, int64_t i, int64_t j, std::string_view v) {
    const int64_t n = static_cast<int64_t>(s.size());
    const int64_t lo = std::max<int64_t>(i, 1);
    const int64_t hi = std::min(j, n);
    const int64_t vn = static_cast<int64_t>(v.size());
    for (int64_t p = lo; p <= hi; ++p) {
        // Position p of s receives character p - i + 1 of v, or a blank past its end.
        const int64_t k = p - i;
        s[static_cast<std::size_t>(p - 1)] = k < vn ? v[static_cast<std::size_t>(k)] : ' ';
    }
}

std::string fixed(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(width, s.size())));
    out.resize(width, ' ');
    return out;
}

// The result is a view into the caller's characters and is valid only as long as they are; trim
// returns a copy instead.
std::string_view trim_right(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string trim(std::string_view s) {
    const std::size_t begin = s.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    const std::size_t end = s.find_last_not_of(' ');
    return std::string(s.substr(begin, end - begin + 1));
}

int32_t len_trim(std::string_view s) { return text_length(trim_right(s)); }

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void nexmot(std::string_view text, std::string_view seps, int32_t start, int32_t &first, int32_t &last) {
    const int32_t n = text_length(text);
    int32_t i = std::max(start, 1);
    while (i <= n && is_separator(text[static_cast<std::size_t>(i - 1)], seps)) ++i;
    if (i > n) {
        first = 1;
        last = 0;
        return;
    }
    // Position j + 1 is text[j], so the loop looks one character ahead and stops with j on the
    // word's last character.
    int32_t j = i;
    while (j < n && !is_separator(text[static_cast<std::size_t>(j)], seps)) ++j;
    first = i;
    last = j;
}

void lonmot(std::string_view text, int32_t &length) {
    int32_t first = 0, last = 0;
    nexmot(text, " ", 1, first, last);
    // The test on last separates a word in column 1 from the not-found answer, which also has
    // first = 1.
    length = (first == 1 && last >= 1) ? last : 0;
}

void frabdf(std::string_view text, int32_t &first, int32_t &last, std::string_view fill) {
    const char c = fill.empty() ? ' ' : fill[0];
    const int32_t n = text_length(text);
    int32_t i = 1;
    while (i <= n && text[static_cast<std::size_t>(i - 1)] == c) ++i;
    if (i > n) {
        first = 1;
        last = 0;
        return;
    }
    // The backward scan needs no lower bound: position i holds a character other than the fill and
    // stops it.
    int32_t j = n;
    while (text[static_cast<std::size_t>(j - 1)] == c) --j;
    first = i;
    last = j;
}

// Mode 600 splits into 6, 0, 0 and turns "hello WORLD. again" into "Hello world. Again".
void caps(int32_t mode, std::string &text) {
    // mode = 100 H + 10 T + U with truncating division, so a negative code
    // gives negative digits (no change) and a code of 1000 or more an H above 9.
    const int32_t h = mode / 100;
    const int32_t t = mode / 10 - 10 * h;
    const int32_t u = mode - 100 * h - 10 * t;

    static constexpr std::string_view kSentenceEnds = ".!?";
    static constexpr std::string_view kWordSeps = " ,;:' /";
    const int32_t n = text_length(text);
    // Kept in 64 bits because slast + 2 can pass the 32-bit range; the loop test comes before the
    // narrowing cast.
    int64_t start = 1;
    while (start <= n) {
        int32_t sfirst = 0, slast = 0;
        nexmot(text, kSentenceEnds, static_cast<int32_t>(start), sfirst, slast);
        if (slast < sfirst) break;
        // This view stays valid while the letters under it are rewritten: the text never changes
        // size, and no separator is a letter, so word limits do not move either.
        const std::string_view sentence =
            std::string_view(text).substr(static_cast<std::size_t>(sfirst - 1), static_cast<std::size_t>(slast - sfirst + 1));
        int32_t wstart = 1;
        bool first_word = true;
        for (;;) {
            int32_t wfirst = 0, wlast = 0;
            nexmot(sentence, kWordSeps, wstart, wfirst, wlast);
            if (wlast < wfirst) break;
            for (int32_t k = wfirst; k <= wlast; ++k) {
                const int32_t digit = k > wfirst ? u : (first_word ? h : t);
                char &c = text[static_cast<std::size_t>(sfirst - 1 + k - 1)];
                c = apply_case(c, digit);
            }
            first_word = false;
            // At most one character is left here, and it is the separator that ended the word.
            // Leaving now also keeps wlast + 2 from overflowing.
            if (wlast >= static_cast<int32_t>(sentence.size()) - 1) break;
            wstart = wlast + 2;
        }
        start = static_cast<int64_t>(slast) + 2;
    }
}

// A word's start is stored when it opens and its end when the next separator is met. For "ab c"
// split at blanks, the columns are (1,2) and (4,4). A table with fewer than two rows has capacity
// 0 and is only counted against.
void txmots(std::string_view text, std::string_view seps, FArray2<int32_t> &positions, int32_t &count) {
    // Entries beyond the caller's table are counted but never stored.
    const int64_t capacity = positions.size1() >= 2 ? positions.size2() : 0;
    const int32_t n = text_length(text);
    count = 0;
    bool in_word = false;
    for (int32_t i = 1; i <= n; ++i) {
        const bool word_char = !is_separator(text[static_cast<std::size_t>(i - 1)], seps);
        if (word_char && !in_word) {
            ++count;
            if (count <= capacity) positions(1, count) = i;
        } else if (!word_char && in_word) {
            if (count <= capacity) positions(2, count) = i - 1;
        }
        in_word = word_char;
    }
    // The position after the text counts as a separator.
    if (in_word && count <= capacity) positions(2, count) = n;
}

} // namespace voran
