/*
 * Turns vocabulary keys and values into 128-column text lines and writes them on the listing, the
 * screen or both. A key goes through vocabu by way of text_of or lines_of, the text is placed at a
 * column in a blank work line, and the line leaves through wlig or through fwrite on the listing
 * unit. Columns count from 1 throughout, hence the "c - 1" at each string index. The unit is read
 * from esexe at each call, so it must be set before anything is printed. Several routines take the
 * destination from the sign of a style or column, and so read the sign before taking the absolute
 * value.
 */
#include "kernel/display.hpp"

#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace voran {

namespace display {

// The result has the length vocabu reports, without padding, while the work string is blank-filled
// to maxlen first. The clamp keeps the final cut within that string whatever length comes back,
// and a maxlen of 0 or less is treated as 1.
std::string text_of(std::string_view key, int32_t maxlen) {
    maxlen = std::max(maxlen, 1);
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(maxlen), ' ');
    int32_t length = 0;
    vocabu(key, lines, maxlen, length, 1);
    length = std::clamp(length, 0, maxlen);
    return fixed(lines(1), static_cast<std::size_t>(maxlen)).substr(0, static_cast<std::size_t>(length));
}

// At least one line is returned, each at exactly `width` characters, so callers can join or index
// them without testing sizes. The length from vocabu is dropped here, which means trailing blanks
// stay in the lines.
FArray<std::string> lines_of(std::string_view key, int32_t n, int32_t width) {
    n = std::max(n, 1);
    FArray<std::string> lines(n);
    for (int32_t i = 1; i <= n; ++i) lines(i) = std::string(static_cast<std::size_t>(width), ' ');
    int32_t length = 0;
    vocabu(key, lines, width, length, n);
    for (int32_t i = 1; i <= n; ++i) lines(i) = fixed(lines(i), static_cast<std::size_t>(width));
    return lines;
}

std::string digits(int32_t value, int32_t limit) { return integer_text(value, limit); }

std::string field(std::string_view fmt, double value) { return fformat1(fmt, value); }

void page_heading(std::string_view line) {
    // These blank lines come before the form that starts with "1H1", the new-page control, so they
    // close the old page rather than open the new one.
    afflbl(3);
    fwrite(esexe.listing_unit, "(1H1,/,1X,110('-'),/)");
    wlig("l", line);
    fwrite(esexe.listing_unit, "(/,1X,110('-'),/)");
}

// A piece that starts outside the line is dropped whole, while one that starts inside is cut at
// the right edge. With a width of 128, 20 characters put at column 120 give n = min(20, 9) = 9 and
// fill columns 120 to 128. As many characters are replaced as are inserted, so the width of text_
// stays constant.
WorkLine &WorkLine::put(int64_t c, std::string_view piece) {
    const auto width = static_cast<int64_t>(text_.size());
    if (c < 1 || c > width || piece.empty()) return *this;
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(piece.size()), width - c + 1);
    text_.replace(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(n), piece.substr(0, static_cast<std::size_t>(n)));
    return *this;
}

// The column is counted from 1, and 0 means a blank line. Callers use it as the size of the
// underline string.
int32_t WorkLine::last() const {
    const auto p = text_.find_last_not_of(' ');
    return p == std::string::npos ? 0 : static_cast<int32_t>(p + 1);
}

} // namespace display

using display::kWorkWidth;

namespace {

// The first line of a key's text (128 columns) and its length, the position
// of its last non-blank character (128 'X' for a missing key).
std::string fetch(std::string_view key, int32_t &length) {
    std::string text = display::text_of(key, kWorkWidth);
    // The length is taken before the padding to 128 columns; afterwards the size of the string no
    // longer tells where the text ends.
    length = static_cast<int32_t>(text.size());
    return fixed(text, kWorkWidth);
}

FArray<std::string> fetch_lines(std::string_view key, int32_t n, int32_t width) {
    return display::lines_of(key, n, width);
}

// An empty argument counts as a blank, since front() may not be called on an empty view.
char first_char(std::string_view text) { return text.empty() ? ' ' : text.front(); }

using display::kSingle001;

} // namespace

void aftitr(std::string_view key, int32_t column, int32_t style, std::string_view mark) {
    const std::string dest = style < 0 ? "e" : "l";
    style = std::abs(style);
    const char m = first_char(mark);

    int32_t length = 0;
    const std::string text = fetch(key, length);

    // Shorten the text so that the decorated title ends by column 128.
    const int32_t decoration = (style == 2 || style == 3) ? 8 : style == 5 ? 2 : 0;
    // Only the text is shortened, so the closing stars survive. With column 100, style 3 and a
    // length of 40, the excess is 100 + 8 + 40 - 1 - 128 = 19; the text keeps 21 characters and
    // the title ends at 100 + 8 + 21 - 1 = 128.
    const int32_t excess = column + decoration + length - 1 - kWorkWidth;
    if (excess > 0) length = std::max(0, length - excess);
    const std::string body = text.substr(0, static_cast<std::size_t>(length));

    std::string work(kWorkWidth, ' ');
    // A column past 128 leaves the work line blank, but the line is still written, so the line
    // count on the page does not change.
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
        // The start is held at 1 because a column of 0 or less would index before the string.
        for (int32_t c = std::max(column, 1); c <= last; ++c) underline[static_cast<std::size_t>(c - 1)] = m;
        wlig(dest, underline);
    }
}

// Example with width 20 and the text "LENGTH (M)": the unit "(M)" is split off and the length
// becomes 6. The text takes columns 1 to 6, dots fill 8 to 18, "(M)" then overwrites 16 to 18,
// column 19 stays blank and "=" stands in column 20.
void aftiva(std::string_view key, int32_t width, int32_t column, std::string &line, int32_t &last) {
    const char fill = width < 0 ? ' ' : '.';
    // Callers pass widths of 2 to 127; anything wider is kept to the field.
    const int32_t w = std::min(std::abs(width), kWorkWidth);

    int32_t length = 0;
    const std::string text = fetch(key, length);

    // A trailing "(...)" is the unit part, kept apart from the text proper.
    std::string unit;
    if (length >= 1 && text[static_cast<std::size_t>(length - 1)] == ')') {
        // The scan runs backwards, so the last "(" opens the unit and earlier parentheses stay in
        // the text. Without any "(" the text is left as it is. The unit keeps at most 12
        // characters.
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
    // Two columns are reserved for the blank and the "=".
    length = std::max(0, std::min(length, w - 2));

    std::string label(kWorkWidth, ' ');
    set_sub(label, 1, length, text.substr(0, static_cast<std::size_t>(length)));
    for (int32_t c = length + 2; c <= w - 2; ++c) label[static_cast<std::size_t>(c - 1)] = fill;
    if (w >= 1) label[static_cast<std::size_t>(w - 1)] = '=';
    const int32_t u = static_cast<int32_t>(unit.size());
    // The unit is placed only if it can start at column length + 2 or later, which keeps a blank
    // after the text. Otherwise the label goes without it, as it has already been cut from the
    // text.
    if (u > 0 && length + 2 < w - u) set_sub(label, w - u - 1, w - 2, unit);

    // Blanking at the current size keeps the width the caller chose for the line.
    line.assign(line.size(), ' ');
    set_sub(line, column, column + w - 1, label.substr(0, static_cast<std::size_t>(w)));
    last = column + w - 1;
}

void afvali(std::string_view key, int32_t value, int32_t width, int32_t column) {
    std::string line(kWorkWidth, ' ');
    int32_t ll = 0;
    aftiva(key, width, column, line, ll);
    // The value follows the "=" directly: with column 10 and width 40, ll is 49 and the integer is
    // right-aligned in columns 50 to 61.
    std::string out = sub(line, 1, ll) + fformat1("(I12)", value);
    out = std::string(trim_right(sub(out, 1, kWorkWidth)));
    fwrite(esexe.listing_unit, "(A)", out);
}

namespace {

// The value of afvalr in 12 columns, its format chosen by magnitude; a value
// that is not a number takes the exponent form.
std::string labelled_real(double value) {
    const double a = std::fabs(value);
    // Zero is caught here, before the exponent form for small values.
    if (a < 1e-50) return display::field("(F12.1)", value);
    if (a < kSingle001) return display::field("(1P,E12.5)", value);
    // The bound is inclusive: 99.0 is written in fixed point and 99.5 with an exponent. A NaN
    // fails all three comparisons and falls through to the last return.
    if (a <= 99.0) return display::field("(F12.5)", value);
    return display::field("(1P,E12.5)", value);
}

// The label of aftiva up to its "=", then the value columns, cut at column
// 128 and written on the listing unit up to the last non-blank.
void write_labelled(std::string_view key, int32_t width, int32_t column, const std::string &value) {
    std::string line(kWorkWidth, ' ');
    int32_t ll = 0;
    aftiva(key, width, column, line, ll);
    std::string out = sub(line, 1, ll) + value;
    out = std::string(trim_right(sub(out, 1, kWorkWidth)));
    fwrite(esexe.listing_unit, "(A)", out);
}

} // namespace

void afvalr(std::string_view key, double value, int32_t width, int32_t column) {
    write_labelled(key, width, column, labelled_real(value));
}

void afflbl(int32_t count) {
    for (int32_t i = 1; i <= count; ++i) wlig("l", " ");
}

void afchai(std::string_view dest, std::string_view text, int32_t column) {
    display::WorkLine work;
    if (column <= kWorkWidth) work.put(column, trim(text));
    const char d = first_char(dest);
    // Only the first character of dest counts, so "l+e" would reach the listing alone. A column
    // outside the work line still writes a blank line.
    if (d == 'l' || d == 'e') wlig(std::string(1, d), work.full());
}

namespace {

const char *affip_dest(int32_t mode) { return mode == 1 ? "e" : mode == 2 ? "l" : "e+l"; }

void affip(std::string_view name, const std::string &value, int32_t mode) {
    const std::string line = " " + trim(name) + " = " + value;
    wlig(affip_dest(mode), " ");
    wlig(affip_dest(mode), line);
}

} // namespace

void affipi(std::string_view name, int32_t value, int32_t mode) {
    affip(name, trim(fformat1("(I12)", value)), mode);
}

void affipr(std::string_view name, double value, int32_t mode) {
    // Unlike affipi, the 12-column field is not trimmed, so a positive value shows a second blank
    // after the "=".
    affip(name, fixed(display::field("(E12.5)", value), 12), mode);
}

void afmult(std::string_view key, int32_t &nlines, int32_t column, int32_t before, int32_t after) {
    constexpr int32_t kMaxLines = 20;
    // The count is reported on both destinations before gsterr ends the run.
    if (nlines > kMaxLines) {
        wlig("l+e", " ");
        affipi("NL", nlines, 3);
        wlig("l+e", " **** NL > NLM ****");
        gsterr("AFMULT", 9999, 1);
    }
    const char *dest = column < 0 ? "e" : "l";
    column = std::abs(column);
    // The lookup counts 0 lines as 1, in the caller's variable too.
    if (nlines == 0) nlines = 1;
    // A negative count also reads one line, but the caller's variable then keeps its negative
    // value.
    const int32_t n = std::max(nlines, 1);
    const FArray<std::string> lines = fetch_lines(key, n, kWorkWidth);
    // The blank lines go to the listing even when the text itself goes to the screen.
    if (before > 0) afflbl(before);
    for (int32_t i = 1; i <= n; ++i) {
        display::WorkLine work;
        // Trimming removes the indentation stored in the vocabulary, so the column alone sets the
        // left margin.
        if (column <= kWorkWidth) work.put(column, trim(lines(i)));
        wlig(dest, work.full());
    }
    if (after > 0) afflbl(after);
}

void aftich(std::string_view key, int32_t column, std::string_view underline, int32_t chapter) {
    int32_t length = 0;
    const std::string text = fetch(key, length);
    display::WorkLine title;
    title.put(column, fformat1("(I2)", chapter) + ") " + text.substr(0, static_cast<std::size_t>(length)));
    const int32_t last = title.last();
    afflbl(2);
    fwrite(esexe.listing_unit, "(A)", title.trimmed());
    std::string under(static_cast<std::size_t>(last), ' ');
    // The number and ") " take four columns, so the underline starts below the text: for column 5
    // it begins in column 9.
    for (int32_t c = column + 4; c <= last; ++c) under[static_cast<std::size_t>(c - 1)] = first_char(underline);
    fwrite(esexe.listing_unit, "(A)", under);
}

void aftimo(std::string_view key, std::string_view keyword, int32_t letters, int32_t column) {
    int32_t length = 0;
    const std::string text = fetch(key, length);
    const int32_t n = std::clamp(letters, 0, 4);
    // Blank, then the letters in columns 2, 4, 6 and 8, up to one column
    // after the last letter.
    std::string field(static_cast<std::size_t>(2 * n + 1), ' ');
    // A keyword shorter than `letters` leaves blanks: 3 letters of "AB" give A in column 2, B in
    // column 4 and a field 7 wide.
    for (int32_t i = 1; i <= n; ++i)
        field[static_cast<std::size_t>(2 * i - 1)] = i <= static_cast<int32_t>(keyword.size()) ? keyword[i - 1] : ' ';
    // The title (text, "  (", field, ")") ends by column 128.
    if (2 * n + length + column + 4 > 127) length = std::max(0, 123 - column - 2 * n);
    display::WorkLine title;
    title.put(column + 1, text.substr(0, static_cast<std::size_t>(length)) + "  (" + field + ")");
    const int32_t last = title.last();
    fwrite(esexe.listing_unit, "(1H1,//,A)", title.trimmed());
    std::string under(static_cast<std::size_t>(last), ' ');
    for (int32_t c = column + 1; c <= last; ++c) under[static_cast<std::size_t>(c - 1)] = '=';
    fwrite(esexe.listing_unit, "(A)", under);
    fwrite(esexe.listing_unit, "(//)");
}

void afnume(std::string_view key, int32_t number, int32_t column, int32_t before, int32_t after, int32_t short_form,
            std::string_view underline) {
    const std::string num = display::digits(number, 8);
    if (before > 0 && column >= 0) afflbl(before);
    const char *dest = column < 0 ? "e" : "l";
    const int32_t col = std::abs(column);
    const std::string text = display::text_of(key);
    const std::string word = display::text_of(short_form != 0 ? "NUMEROABRE" : "NUMEROENTI", 12);
    display::WorkLine line;
    line.put(col, text + " " + word + " " + num);
    wlig(dest, line.full());
    const char u = first_char(underline);
    // A blank or empty underline argument means no underline.
    if (u != ' ') {
        std::string under(static_cast<std::size_t>(line.last()), ' ');
        for (int32_t c = col; c <= line.last(); ++c) under[static_cast<std::size_t>(c - 1)] = u;
        wlig(dest, under);
    }
    if (after > 0 && column >= 0) afflbl(after);
}

void afmocl(std::string_view keyword) {
    if (esexe.listing_unit == eclav.screen) return;
    display::WorkLine line;
    line.put(11, display::text_of("LECTMOTCLE") + " " + std::string(trim_right(keyword)));
    wlig("e", line.full());
}

void afcopr(int32_t title_column, int32_t text_column, int32_t kind) {
    // afmult takes the line count by reference, so it needs a variable here. An unlisted kind
    // keeps these defaults, and kind 6 prints just the first line of the text used for kind 4.
    const char *key = "DEFCONPRIP";
    int32_t n = 2;
    switch (kind) {
    case 2: key = "DEFCONPRAX"; n = 2; break;
    case 4: key = "DEFRCEFPT2"; n = 3; break;
    case 5: key = "DEFRCMOPT2"; n = 3; break;
    case 6: key = "DEFRCEFPT2"; n = 1; break;
    case 7: key = "DEFRCEMPB2"; n = 3; break;
    default: break;
    }
    afflbl(1);
    aftitr("TINOTATION", title_column, 4, "-");
    afmult(key, n, text_column, 1, 0);
}

void afcaf1(std::string_view machine, std::string_view system, std::string_view program, std::string_view version,
            std::string_view date) {
    // One lookup of the six lines "CARTOUFIN101" to "CARTOUFIN106"; the
    // first (the installation) is not printed, so that each of the five
    // labels stands beside its own value.
    const FArray<std::string> text = fetch_lines("CARTOUFIN1", 6, 22);
    // The 22 columns fetched plus " : " make 25, the width of the A25 fields, so the two must
    // change together. Each value is set to its own field width as well; otherwise the X counts
    // would no longer bring the right-hand rules to column 71.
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
    // Here 38 columns plus " : " fill the A41 fields. A time row then takes 6 + 41 + 18 + 5 = 70
    // columns and the ratio row 6 + 41 + 8 + 15 = 70, so their rules start in column 71 as in
    // afcaf1.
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
    // fetch pads to 128 columns, so the cut to l1 is needed; without it the middle text would
    // start at position 130 and be lost.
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
