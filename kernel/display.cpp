#include "kernel/display.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/records.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"

#include <algorithm>
#include <cstdlib>

namespace voran {

namespace {

constexpr int32_t kWorkWidth = 128;

// The first line of a key's text (128 columns) and its length, the position
// of its last non-blank character (128 'X' for a missing key).
std::string fetch(std::string_view key, int32_t &length) {
    FArray<std::string> lines(1);
    lines(1) = std::string(kWorkWidth, ' ');
    length = 0;
    vocabu(key, lines, kWorkWidth, length, 1);
    length = std::clamp(length, 0, kWorkWidth);
    return fixed(lines(1), kWorkWidth);
}

// n lines of a multi-line text, each of at most `width` characters.
FArray<std::string> fetch_lines(std::string_view key, int32_t n, int32_t width) {
    FArray<std::string> lines(n);
    for (int32_t i = 1; i <= n; ++i) lines(i) = std::string(static_cast<std::size_t>(width), ' ');
    int32_t length = 0;
    vocabu(key, lines, width, length, n);
    for (int32_t i = 1; i <= n; ++i) lines(i) = fixed(lines(i), static_cast<std::size_t>(width));
    return lines;
}

char first_char(std::string_view text) { return text.empty() ? ' ' : text.front(); }

} // namespace

void aftitr(std::string_view key, int32_t column, int32_t style, std::string_view mark) {
    const std::string dest = style < 0 ? "e" : "l";
    style = std::abs(style);
    const char m = first_char(mark);

    int32_t length = 0;
    const std::string text = fetch(key, length);

    // Shorten the text so that the decorated title ends by column 128.
    const int32_t decoration = (style == 2 || style == 3) ? 8 : style == 5 ? 2 : 0;
    const int32_t excess = column + decoration + length - 1 - kWorkWidth;
    if (excess > 0) length = std::max(0, length - excess);
    const std::string body = text.substr(0, static_cast<std::size_t>(length));

    std::string work(kWorkWidth, ' ');
    if (column <= kWorkWidth) {
        std::string piece;
        switch (style) {
        case 1:
        case 4: piece = body; break;
        case 2: piece = "* * " + body + " * *"; break;
        case 3: piece = "*** " + body + " ***"; break;
        case 5: piece = std::string(1, m) + " " + body; break;
        default: break;
        }
        set_sub(work, column, column + static_cast<int64_t>(piece.size()) - 1, piece);
    }
    wlig(dest, work);

    if (style == 4) {
        int32_t first = 0, last = 0;
        frazdf(work, first, last);
        std::string underline(kWorkWidth, ' ');
        for (int32_t c = std::max(column, 1); c <= last; ++c) underline[static_cast<std::size_t>(c - 1)] = m;
        wlig(dest, underline);
    }
}

void aftiva(std::string_view key, int32_t width, int32_t column, std::string &line, int32_t &last) {
    const char fill = width < 0 ? ' ' : '.';
    // Callers pass widths of 2 to 127; anything wider is kept to the field.
    const int32_t w = std::min(std::abs(width), kWorkWidth);

    int32_t length = 0;
    const std::string text = fetch(key, length);

    // A trailing "(...)" is the unit part, kept apart from the text proper.
    std::string unit;
    if (length >= 1 && text[static_cast<std::size_t>(length - 1)] == ')') {
        for (int32_t p = length - 1; p >= 1; --p) {
            if (text[static_cast<std::size_t>(p - 1)] == '(') {
                unit = sub(text, p, length).substr(0, 12);
                int32_t first = 0, before = 0;
                frazdf(sub(text, 1, p - 1), first, before);
                length = before;
                break;
            }
        }
    }
    length = std::max(0, std::min(length, w - 2));

    std::string label(kWorkWidth, ' ');
    set_sub(label, 1, length, text.substr(0, static_cast<std::size_t>(length)));
    for (int32_t c = length + 2; c <= w - 2; ++c) label[static_cast<std::size_t>(c - 1)] = fill;
    if (w >= 1) label[static_cast<std::size_t>(w - 1)] = '=';
    const int32_t u = static_cast<int32_t>(unit.size());
    if (u > 0 && length + 2 < w - u) set_sub(label, w - u - 1, w - 2, unit);

    line.assign(line.size(), ' ');
    set_sub(line, column, column + w - 1, label.substr(0, static_cast<std::size_t>(w)));
    last = column + w - 1;
}

void afvali(std::string_view key, int32_t value, int32_t width, int32_t column) {
    std::string line(kWorkWidth, ' ');
    int32_t ll = 0;
    aftiva(key, width, column, line, ll);
    std::string out = sub(line, 1, ll) + fformat1("(I12)", value);
    out = std::string(trim_right(sub(out, 1, kWorkWidth)));
    fwrite(esexe.listing_unit, "(A)", out);
}

void afcaf1(std::string_view machine, std::string_view system, std::string_view program, std::string_view version,
            std::string_view date) {
    // One lookup of the six lines "CARTOUFIN101" to "CARTOUFIN106"; the
    // first (the installation) is not printed, so that each of the five
    // labels stands beside its own value.
    const FArray<std::string> text = fetch_lines("CARTOUFIN1", 6, 22);
    auto label = [&text](int32_t i) { return text(i) + " : "; };
    fwrite(esexe.listing_unit,
           "(/,70X,41('-'),//,70X,41('-'),"
           "/,6X,A25,A10,"
           "/,6X,A25,A8,31X,41('-'),"
           "//,6X,A25,A6,33X,41('-'),"
           "/,6X,A25,A32,"
           "/,6X,A25,A30,9X,41('-'))",
           label(2), fixed(machine, 10), label(3), fixed(system, 8), label(4), fixed(program, 6), label(5),
           fixed(version, 32), label(6), fixed(date, 30));
}


void afcaf2(int32_t cpu_hours, int32_t cpu_minutes, float cpu_seconds, int32_t res_hours, int32_t res_minutes,
            float res_seconds, float ratio) {
    const FArray<std::string> text = fetch_lines("CARTOUFIN2", 3, 38);
    auto label = [&text](int32_t i) { return text(i) + " : "; };
    fwrite(esexe.listing_unit,
           "("
           "/,70X,41('-'),"
           "//,6X,A41,I2,' h ',I2,' mn ',F5.2,' s',5X,41('-'),"
           "/,6X,A41,I2,' h ',I2,' mn ',F5.2,' s',5X,"
           "/,6X,A41,F8.4,15X,41('-'))",
           label(1), cpu_hours, cpu_minutes, cpu_seconds, label(2), res_hours, res_minutes, res_seconds, label(3),
           ratio);
}

namespace {

// The first key's text, a blank, the middle text whole, and when the second
// key is not blank a blank and its text, placed from the column.
std::string three_piece_line(std::string_view first_key, std::string_view middle, std::string_view second_key,
                             int32_t column) {
    int32_t l1 = 0;
    std::string piece = fetch(first_key, l1).substr(0, static_cast<std::size_t>(l1)) + " " + std::string(middle);
    if (!is_blank(second_key)) {
        int32_t l2 = 0;
        piece += " " + fetch(second_key, l2).substr(0, static_cast<std::size_t>(l2));
    }
    std::string work(kWorkWidth, ' ');
    if (column <= kWorkWidth) set_sub(work, column, column + static_cast<int64_t>(piece.size()) - 1, piece);
    return work;
}

} // namespace

void afqcq(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column) {
    wlig("l+e", three_piece_line(first_key, middle, second_key, column));
}

void afqcql(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column) {
    wlig("l", three_piece_line(first_key, middle, second_key, column));
}

} // namespace voran
