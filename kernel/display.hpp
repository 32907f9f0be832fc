// The display routines the kernel calls: titles and labelled values on the
// listing, and the two boxes printed at the end of a run.  Texts come from
// the vocabulary by key; lines are composed in a 128-column work line, and a
// piece that passes column 128 is cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// A title from a vocabulary key, placed from `column`, on the listing (on the
// screen when style is negative).  Styles: 1 the text; 2 "* * " text " * *";
// 3 "*** " text " ***"; 4 the text, then a line of `mark` under it from the
// column to the title's last non-blank column; 5 `mark`, a blank, the text;
// any other style a blank line.
void aftitr(std::string_view key, int32_t column, int32_t style, std::string_view mark);

// The label of a labelled value: the key's text, filled with '.' (blanks for
// a negative width) up to |width| - 2, a blank and "=" in column |width|; a
// trailing "(unit)" of the text is moved just before the blank.  The label is
// placed in `line` (blanked first) from `column`; last = column + |width| - 1.
void aftiva(std::string_view key, int32_t width, int32_t column, std::string &line, int32_t &last);

// One line on the listing: the label of aftiva, then the value in 12 columns.
void afvali(std::string_view key, int32_t value, int32_t width, int32_t column);

// The identification box of the end of a run on the listing: machine (10
// characters), system (8), program (6), version (32) and date (30), each
// beside its label ("CARTOUFIN102" to "CARTOUFIN106"), with the rules in
// columns 71 to 111.
void afcaf1(std::string_view machine, std::string_view system, std::string_view program, std::string_view version,
            std::string_view date);

// The time box of the end of a run on the listing: computation time and
// residence time (hours, minutes, seconds) and their ratio.
void afcaf2(int32_t cpu_hours, int32_t cpu_minutes, float cpu_seconds, int32_t res_hours, int32_t res_minutes,
            float res_seconds, float ratio);

// A line of the first key's text, a blank and the middle text (then a blank
// and the second key's text unless that key is blank), placed from the
// column: afqcq on the listing and the screen, afqcql on the listing only.
void afqcq(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column);
void afqcql(std::string_view first_key, std::string_view middle, std::string_view second_key, int32_t column);

} // namespace voran
