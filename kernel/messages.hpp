// Error reporting and the end of a run.
//
// Every end of a run goes through gsterr: it writes the end code to the
// status file, prints the stop line, optionally the memory report and the end
// date, closes every unit (deleting the direct-access results file when
// asked) and ends the run by throwing RunStop.  The message routines print
// one framed, bilingual message on the listing and the screen ("l+e") and
// then call gsterr with their message number as the code.
//
// Exit status of a stop: exit_status_for_code(code) (kernel/stop.hpp).
#pragma once

#include "kernel/vocabulary.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Ends the run with `code`.  mode: 1 deletes the direct-access results file,
// 2 prints the memory report and the end date first, 3 both.  For codes 301,
// 302 and 305 `mode` is the size written after the code in the status file,
// and the run ends as with mode 1.  Code 409 writes no status record and
// prints its stop line on the screen only.  Returns only for code 0 with
// mode 0 (the normal end, after closing every unit).
void gsterr(std::string_view routine, int32_t code, int32_t mode);

// The general numbered message: the vocabulary text of "MSGERR<number>",
// then `value` unless it is 9999; stops with code `number`.
[[noreturn]] void msgerr(std::string_view routine, int32_t number, int32_t mode, int32_t value);
// A local table too small: code 801, mode 1.
[[noreturn]] void ertblo(std::string_view routine, std::string_view table, int32_t required, int32_t limit);
// An element type name unknown (kind 1, code 600) or not expected (any other
// kind, code 601).
[[noreturn]] void errtyp(std::string_view routine, std::string_view type_name, int32_t kind, int32_t mode);
// A parameter with a value out of range: code 1001, mode 1.
[[noreturn]] void ervali(std::string_view routine, std::string_view parameter, int32_t value);
// The same stop for a real parameter, its value written "(1P,E12.5)".
[[noreturn]] void refuse_real_value(std::string_view routine, std::string_view parameter, double value);
// A tolerance read from the data, refused when negative or not a number: no
// iteration can meet it.  The message names the module and the value
// (" **** NAPP TOL = -1.00000+308 incorrect value ****"); code 1001, mode 1.
void check_tolerance(std::string_view module, std::string_view routine, std::string_view parameter, double value);
// A count read from the data that sizes tables or bounds a loop, refused
// above `most`, the stated bound of what a run can take, before anything is
// allocated or run (" **** MCCB NPAS = 2147483647 incorrect value, at most
// 10000000 ****"); code 1001, mode 1.  Counts below their module's own
// lower limit are the module's to refuse.
void check_count_at_most(std::string_view module, std::string_view routine, std::string_view parameter,
                         int64_t value, int64_t most);
// The same stop for a parameter of element group `group` found
// inadmissible while the group is read: first the line that names the group
// ("LECPROPGR" and its number, as a read error of the group gives it).
[[noreturn]] void refuse_group_value(std::string_view routine, int32_t group, std::string_view parameter,
                                     double value);
// The same for an integer parameter, its value as ervali writes it.
[[noreturn]] void refuse_group_integer(std::string_view routine, int32_t group, std::string_view parameter,
                                       int32_t value);
// A parameter of group `group` above a bound that another datum of the run
// sets: the group's line, then " **** AXIF NHAR = 3 incorrect value, at
// most NORDRE = 1 ****"; code 1001, mode 1.
[[noreturn]] void refuse_group_above(std::string_view module, std::string_view routine, int32_t group,
                                     std::string_view parameter, int64_t value, std::string_view bound,
                                     int64_t most);
// The elastic constants of element group `group`, checked while the group
// is read; a value outside its physical range is refused as above, naming
// the group and the value.  A modulus (Young's, shear, bulk, a stiffness)
// must be finite and not negative; zero is admitted (a group without
// stiffness, whose elements the modules leave out) unless `zero_admitted`
// is false, for the laws that divide by it.  A Poisson's ratio lies in
// (-1, 0.5), 0.5 itself admitted only by the laws whose matrices stay
// defined there (`incompressible`).
void check_group_modulus(std::string_view routine, int32_t group, std::string_view parameter, double value,
                         bool zero_admitted = true);
void check_group_poisson(std::string_view routine, int32_t group, std::string_view parameter, double value,
                         bool incompressible = false);
// Young's modulus and Poisson's ratio of an isotropic law.
void check_group_elasticity(std::string_view routine, int32_t group, std::string_view young, double e,
                            std::string_view poisson, double nu);
// An element group that module `module` cannot compute, refused before its
// first element pass: the line that names the group ("LECPROPGR" and its
// number), then the element type not expected by the module; code 1001,
// mode 1, as the other value refusals.
[[noreturn]] void refuse_group_type(std::string_view routine, std::string_view module, int32_t group,
                                    std::string_view type_name);
// An element group whose law the running module cannot take, refused
// before anything is solved: the line that names the group ("LECPROPGR" and
// its number), the vocabulary text of `key` followed by " (IMOD = imod)",
// then the value refusal of `parameter` (" **** IMOD = 83 incorrect value
// ****"); code 1001, mode 1.
[[noreturn]] void refuse_group_law(std::string_view routine, int32_t group, int32_t imod, std::string_view key,
                                   std::string_view parameter, int32_t value);
// The values a datum may take: a lower and an upper bound, each admitted
// or not (an absent bound is infinite).  A value that is not finite lies in
// no range.
struct ValueRange {
    double low = -HUGE_VAL, high = HUGE_VAL;
    bool low_admitted = true, high_admitted = true;
    bool holds(double value) const;
    // The range as a condition on `name`: "NFAC >= 1", "PO > 0",
    // "0 <= THETAS <= 1".
    std::string condition(std::string_view name) const;
};
inline ValueRange at_least(double low) { return ValueRange{low, HUGE_VAL, true, true}; }
inline ValueRange above(double low) { return ValueRange{low, HUGE_VAL, false, true}; }
inline ValueRange between(double low, double high) { return ValueRange{low, high, true, true}; }
// A count of the data outside its range, refused as it is read, naming the
// module or load that reads it and the range (" **** PUR NFAC = 0 incorrect
// value, expected NFAC >= 1 ****"); code 1001, mode 1.
void check_count_range(std::string_view module, std::string_view routine, std::string_view name, int64_t value,
                       const ValueRange &range);
// A real datum of a module's data outside its range, refused as it is read,
// `label` naming where it stands (module and option) and `name` the datum
// (" **** MPLI FCH VFT(5,1) = 1.00000E+00 incorrect value, expected
// VFT(5,1) >= 2 ****"); code 1001, mode 1.
void check_datum_range(std::string_view routine, std::string_view label, std::string_view name, double value,
                       const ValueRange &range);
// A datum of element group `group` outside its range, refused while the
// group is read: the line that names the group, then " **** KX =
// -1.00000E+00 incorrect value, expected KX >= 0 ****"; code 1001, mode 1.
void check_group_range(std::string_view routine, int32_t group, std::string_view name, double value,
                       const ValueRange &range);
// Two diagonal words (i, j) of a conductivity or permeability tensor of
// group `group` and the word (i, j) between them, checked as above for a
// positive semi-definite tensor, so that no direction conducts against the
// gradient: both diagonal words not negative, the other at most their
// geometric mean in magnitude.
void check_group_tensor_pair(std::string_view routine, int32_t group, std::string_view name_i, double ii,
                             std::string_view name_j, double jj, std::string_view name_ij, double ij);
// A sizing parameter too small: number 308 (NCG), 309 (NCM) or 310 (NPREL)
// with the size needed; mode 1.
[[noreturn]] void msgtvq(std::string_view routine, int32_t number, int32_t required);

// Internal consistency stops: one line on the screen, no status record, no
// file closed.
[[noreturn]] void message_erreur_fatale(std::string_view text);
// Returns at once when `condition` holds; else stops like
// message_erreur_fatale with "assert echec : " and the text.
void assert_(bool condition, std::string_view text);

// ---------------------------------------------------------------------------
// Helpers shared by the message routines.

// The text of a vocabulary key as one line of at most 128 characters, at the
// length the lookup returns.
std::string message_text(std::string_view key);

// The vocabulary key of a message number: "MSGERR" and the number's digits
// (at most six), e.g. "MSGERR418".
std::string message_key(int32_t number);

// The integer text of `value` in at most `width` characters, as nori gives it.
std::string integer_text(int32_t value, int32_t width = 12);

// A message line of 128 characters.  Each appended piece goes right after the
// last non-blank character of the line; whatever passes column 128 is cut.
class MessageLine {
  public:
    static constexpr std::size_t kWidth = 128;

    explicit MessageLine(std::string_view start = {});
    // Appends after the last non-blank character.
    MessageLine &operator<<(std::string_view piece);
    // Writes `piece` from `column` (1-based) on, over what stands there.
    MessageLine &place(std::size_t column, std::string_view piece);
    // The line up to its last non-blank character.
    std::string text() const;

  private:
    std::string buffer_;
};

// Prints a line (cut at 128 characters) on the listing and the screen; an
// empty line is one blank.
void print_message(std::string_view line);
inline void print_message(const MessageLine &line) { print_message(line.text()); }
inline void print_empty_line() { print_message(" "); }

} // namespace voran
