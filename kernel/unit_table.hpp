// The unit table: every file of a run, apart from the screen and the
// keyboard, sits on one of the 25 units 15 to 39 recorded in `cfic`
// (records/kernel.hpp), three letters a slot:
//   access Q sequential, D direct, A append; form F formatted, B binary;
//   life P permanent (named), T temporary (unnamed scratch file).
// Three blanks mark a free unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Opens a file on the first free unit (from 15 up) and records it in the
// table; unit is the result.  Only the first letter of form and life counts;
// access counts by its first letter unless it is the word "IMPOSE", which
// opens a sequential file on the unit passed in (15 to 39).
//   access: S or Q sequential, D direct, A append
//   form:   F formatted, B or U binary
//   life:   P or U permanent, T or S temporary
// Direct-access records are NDIR * ICLB * 2 bytes (`acdir`, `alloc` word 5).
// No free unit, an unknown letter or an open the system refuses stops at once.
void ficop(std::string_view name, std::string_view access, std::string_view form, std::string_view life,
           int32_t &unit);

// Access, form and life words of a file nature (1 sequential formatted,
// 2 sequential binary, 3 direct binary) and age (2 temporary, 3 permanent;
// 0 and 1 are refused).  The results keep the caller's widths: blank-padded,
// or cut when shorter than the word (one-character results give the letters
// ficop reads).
void fiolnw(int32_t nature, int32_t age, std::string &access, std::string &form, std::string &life);

// Closes one unit of the table (unit 15 to 39, then set to 0) or all of them
// (999, left as it is); 0 does nothing.
void ficclo(int32_t &unit);
// The same, but a single permanent unit is closed with deletion of its file.
void ficraz(int32_t &unit);
// The common body; action "CLO" (ficclo) or "RAZ" (ficraz).
void firacl(std::string_view action, int32_t &unit);

// exists := 1 when a file of that name (trailing blanks ignored) exists, else 0.
void inqufi(std::string_view name, int32_t &exists);

} // namespace voran
