/*
 * Builds the messages for refused values, types and table sizes, and brings the run to its end.
 * The checks return quietly when a datum is admitted; otherwise a refusal prints its lines on
 * listing and screen and calls gsterr, which records the end code, closes the files and throws
 * RunStop. The wording is looked up by key in the vocabulary, and MessageLine assembles it within
 * a fixed width. Fatal internal errors take a shorter path that bypasses gsterr and writes to the
 * screen only.
 */
#include "kernel/messages.hpp"

#include "kernel/array.hpp"
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbers.hpp"
#include "kernel/startup.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr std::size_t kStopLineWidth = 40;

// The fixed parts take 20 columns, so a routine name of up to 15 characters leaves room for a
// five-digit code within the 40. A longer name pushes the end of the code out of the line.
std::string stop_line(std::string_view routine, int32_t code) {
    std::string line = " STOP in " + std::string(trim_right(routine)) + ", IERRVQ = " + integer_text(code, 5);
    line.resize(kStopLineWidth, ' ');
    return line;
}

} // namespace

// ---------------------------------------------------------------------------

std::string message_text(std::string_view key) {
    FArray<std::string> lines(1);
    lines(1) = std::string(MessageLine::kWidth, ' ');
    int32_t length = 0;
    vocabu(key, lines, static_cast<int32_t>(MessageLine::kWidth), length, 1);
    // The reported length is held within the line width, and then within the string's actual size,
    // before it is used to cut. A length of zero or less gives an empty text.
    const auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, MessageLine::kWidth));
    return lines(1).substr(0, std::min(n, lines(1).size()));
}

// At most six characters of the number enter the key.
std::string message_key(int32_t number) { return "MSGERR" + integer_text(number, 12).substr(0, 6); }

std::string integer_text(int32_t value, int32_t width) {
    std::string text(static_cast<std::size_t>(std::max(width, 0)), ' ');
    int32_t length = 0;
    nori(value, width, text, length);
    // Cutting at the length nori reports removes the unused columns, so callers can join the
    // number directly to other text. A negative width gives an empty string.
    return text.substr(0, static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size()))));
}

MessageLine::MessageLine(std::string_view start) : buffer_(kWidth, ' ') { place(1, start); }

// Appends right after the last non-blank, so trailing blanks of earlier pieces are lost and a
// piece must bring its own leading blank: "ab " followed by " c" gives "ab c". The index is
// zero-based, hence last + 2 for the next column.
MessageLine &MessageLine::operator<<(std::string_view piece) {
    const auto last = buffer_.find_last_not_of(' ');
    return place(last == std::string::npos ? 1 : last + 2, piece);
}

MessageLine &MessageLine::place(std::size_t column, std::string_view piece) {
    // A full line makes operator<< ask for column kWidth + 1, which is ignored here. A piece that
    // only partly fits is cut at the right edge.
    if (column < 1 || column > kWidth) return *this;
    const std::size_t n = std::min(piece.size(), kWidth - (column - 1));
    buffer_.replace(column - 1, n, piece.substr(0, n));
    return *this;
}

std::string MessageLine::text() const { return std::string(trim_right(buffer_)); }

void print_message(std::string_view line) {
    if (line.size() > MessageLine::kWidth) line = line.substr(0, MessageLine::kWidth);
    wlig("l+e", line);
}

// ---------------------------------------------------------------------------

void gsterr(std::string_view routine, int32_t code, int32_t mode) {
    // A normal end whose files could not all be written (a full disk, a
    // file-size limit: the bytes still buffered go to their files now) is
    // the stop of that write, with its status: the screen names the file
    // (the listing may be the file that failed).
    if (code == 0) {
        if (const std::string file = io_failed_write(); !file.empty()) {
            io_write_line(eclav.screen, " STOP : echec d'ecriture du fichier " + file);
            io_write_line(eclav.screen, " STOP : write failed on file " + file);
            // From here on the end counts as a failure: 9999 goes to the status record, a stop
            // line is printed, and the quiet return for code 0 no longer applies.
            code = 9999;
        }
    }
    // Status record.  Before the start dialogue there is no status file; such
    // an early stop leaves no record anywhere.
    const bool status_open = messg.unit != 0 && io_is_open(messg.unit);
    // For these three codes mode is not a closing mode but a second number for the status record.
    // Once written it is replaced by 1, so that the usual closing with deletion of the results
    // file follows.
    if (code == 301 || code == 302 || code == 305) {
        if (status_open) {
            io_rewind(messg.unit);
            fwrite(messg.unit, "(I5,I18)", code, mode);
        }
        mode = 1;
    } else if (code != 409 && status_open) {
        // Rewinding first puts the end code at the start of the status file, where it takes the
        // place of the earlier record.
        io_rewind(messg.unit);
        fwrite(messg.unit, "(I5)", code);
    }
    // A status record that cannot reach its file leaves the exit status
    // alone to say that the run failed.
    if (status_open && code != 409 && io_flush(messg.unit) != IO_OK) {
        io_write_line(eclav.screen, " STOP : le fichier d'etat " + io_file_name(messg.unit) + " ne peut etre ecrit");
        io_write_line(eclav.screen, " STOP : the status file " + io_file_name(messg.unit) + " cannot be written");
        if (code == 0) code = 9999;
    }

    if (code > 0) {
        const std::string line = stop_line(routine, code);
        if (code == 409) {
            // The sizing file is read before the listing exists: screen only.
            io_write_line(eclav.screen, " ");
            io_write_line(eclav.screen, " " + line);
            io_write_line(eclav.screen, " ");
        } else {
            print_empty_line();
            print_message(line);
            print_empty_line();
        }
    }

    // Mode 1 deletes the results file, mode 2 makes these closing reports, mode 3 does both and
    // mode 0 neither. The reports come first because ficclo(all) closes the files below.
    if (mode > 1) {
        gesmem();
        dateur("FINI");
    }

    int32_t all = 999;
    if (mode == 1 || mode == 3) {
        // The results file leaves the table before the others are closed, so
        // that it is deleted here instead of being kept by ficclo.
        const int32_t results = fadres.unit;
        const bool results_open = results != 0 && io_is_open(results);
        if (results_open && results >= 15 && results <= 39) cfic.set_slot(results, "   ");
        ficclo(all);
        if (results_open) {
            // The unit number was saved before ficclo ran, and the slot was blanked so that ficclo
            // would pass this file over; it is still open at this point.
            io_close(results, true);
            fadres.unit = 0;
        }
    } else {
        ficclo(all);
        // The single way back to the caller. Code 0 with any other mode still throws, carrying the
        // exit status of a normal end.
        if (code == 0 && mode == 0) return;
    }
    io_flush_all();
    throw RunStop{exit_status_for_code(code)};
}

void msgerr(std::string_view routine, int32_t number, int32_t mode, int32_t value) {
    MessageLine line(" **** " + message_text(message_key(number)));
    // 9999 is the caller's way of saying that there is no value to show, so the line closes
    // straight after the message.
    if (value == 9999)
        line << " ****";
    else
        line << " " + integer_text(value) + " ****";
    print_empty_line();
    print_message(line);
    gsterr(routine, number, mode);
    // Only number 0 with mode 0 comes back: a normal end.
    throw RunStop{exit_status_for_code(0)};
}

// The first line names the table and its limit, the second the size that was required; the run
// then ends with code 801.
void ertblo(std::string_view routine, std::string_view table, int32_t required, int32_t limit) {
    print_empty_line();
    print_message(MessageLine(" **** " + message_text("MSGERR801A"))
                  << " " + std::string(trim_right(table)) << " " + message_text("MSGERR801B")
                  << " " + integer_text(limit) + " ****");
    print_message(MessageLine("      (" + message_text("MSGERR801C")) << " " + integer_text(required) + ")");
    gsterr(routine, 801, 1);
    throw RunStop{exit_status_for_code(801)};
}

void errtyp(std::string_view routine, std::string_view type_name, int32_t kind, int32_t mode) {
    // The code also selects the second half of the message, so the text and the end code always
    // agree: kind 1 gives 600, any other kind 601.
    const int32_t code = kind == 1 ? 600 : 601;
    print_empty_line();
    print_message(MessageLine(" **** " + message_text("MSGERR600A"))
                  << " \"" + std::string(trim_right(type_name)) + "\""
                  << " " + message_text(kind == 1 ? "MSGERR600B" : "MSGERR601") + " ****");
    gsterr(routine, code, mode);
    throw RunStop{exit_status_for_code(code)};
}

namespace {

// Takes the value already written as text, so that integers and reals share one message and one
// end code, 1001.
[[noreturn]] void refuse_value(std::string_view routine, std::string_view parameter, const std::string &value) {
    print_empty_line();
    print_message(MessageLine(" **** " + std::string(trim_right(parameter)))
                  << " = " + value << " " + message_text("MSGERR1001") + " ****");
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

} // namespace

void ervali(std::string_view routine, std::string_view parameter, int32_t value) {
    refuse_value(routine, parameter, integer_text(value));
}

void refuse_real_value(std::string_view routine, std::string_view parameter, double value) {
    // One digit before the point and five after it: 123.45 is shown as 1.23450E+02, with the
    // padding trimmed.
    refuse_value(routine, parameter, trim(fformat1("(1P,E12.5)", value)));
}

void check_tolerance(std::string_view module, std::string_view routine, std::string_view parameter, double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    // Zero and positive infinity pass.
    if (!(value >= 0.0)) refuse_real_value(routine, std::string(module) + " " + std::string(parameter), value);
}

namespace {

// " **** MODULE PARAMETER = value incorrect value, at most BOUND ****".
[[noreturn]] void refuse_above(std::string_view module, std::string_view routine, std::string_view parameter,
                               int64_t value, const std::string &bound) {
    print_empty_line();
    print_message(MessageLine(" **** " + std::string(module) + " " + std::string(trim_right(parameter)))
                  << " = " + std::to_string(value) << " " + message_text("MSGERR1001") + ","
                  << " " + message_text("COMPTEAUPL") + " " + bound + " ****");
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

// Has to be called before the refusal itself, since the functions that refuse do not return.
void print_group_line(int32_t group) {
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", 7);
}

} // namespace

void check_count_at_most(std::string_view module, std::string_view routine, std::string_view parameter,
                         int64_t value, int64_t most) {
    // The bound itself is admitted: with most = 20, a value of 20 passes and 21 is refused.
    if (value <= most) return;
    refuse_above(module, routine, parameter, value, std::to_string(most));
}

// Makes no test of its own: the caller has already found the value too large. The bound is shown
// with its name, as in "NMAX = 20".
void refuse_group_above(std::string_view module, std::string_view routine, int32_t group,
                        std::string_view parameter, int64_t value, std::string_view bound, int64_t most) {
    print_group_line(group);
    refuse_above(module, routine, parameter, value, std::string(bound) + " = " + std::to_string(most));
}

void refuse_group_integer(std::string_view routine, int32_t group, std::string_view parameter, int32_t value) {
    print_group_line(group);
    ervali(routine, parameter, value);
}

void refuse_group_value(std::string_view routine, int32_t group, std::string_view parameter, double value) {
    print_group_line(group);
    refuse_real_value(routine, parameter, value);
}

bool ValueRange::holds(double value) const {
    // NaN and infinities are refused even when the range has no bound on that side. With low 0
    // excluded and high 1 admitted, 0 fails and 1 passes.
    if (!std::isfinite(value)) return false;
    const bool low_ok = low_admitted ? value >= low : value > low;
    const bool high_ok = high_admitted ? value <= high : value < high;
    return low_ok && high_ok;
}

namespace {

// A bound as the range shows it: a whole number as an integer, any other
// value as the refused value is written.
std::string bound_text(double v) {
    // The size limit keeps the conversion to an integer in range and sends infinities to the other
    // form. So 3.0 is shown as "3" and 0.5 as "5.00000E-01".
    if (std::fabs(v) < 1e9 && v == std::floor(v)) return std::to_string(static_cast<int64_t>(v));
    return trim(fformat1("(1P,E12.5)", v));
}

// Prints no blank line before its message; the callers do that, after the group line if there is
// one. For label "M N", value 0 and a lower bound of 1, the line reads "M N = 0", the refusal
// text, then "N >= 1".
[[noreturn]] void refuse_outside(std::string_view routine, std::string_view label, const std::string &value,
                                 std::string_view name, const ValueRange &range) {
    print_message(MessageLine(" **** " + std::string(trim_right(label)))
                  << " = " + value << " " + message_text("MSGERR1001") + ","
                  << " " + message_text("VALATTENDU") + " " + range.condition(name) + " ****");
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

} // namespace

std::string ValueRange::condition(std::string_view name) const {
    const std::string n(trim_right(name));
    // An infinite bound means no bound on that side and is left out of the text. Low 0 excluded
    // with high 1 admitted gives "0 < N <= 1", and with neither bound only the name remains.
    const bool has_low = low > -HUGE_VAL, has_high = high < HUGE_VAL;
    const std::string below = low_admitted ? " <= " : " < ", beyond = high_admitted ? " <= " : " < ";
    if (has_low && has_high) return bound_text(low) + below + n + beyond + bound_text(high);
    if (has_low) return n + (low_admitted ? " >= " : " > ") + bound_text(low);
    if (has_high) return n + beyond + bound_text(high);
    return n;
}

void check_count_range(std::string_view module, std::string_view routine, std::string_view name, int64_t value,
                       const ValueRange &range) {
    // The conversion to double is exact for counts up to 2^53.
    if (range.holds(static_cast<double>(value))) return;
    print_empty_line();
    refuse_outside(routine, std::string(module) + " " + std::string(name), std::to_string(value), name, range);
}

void check_datum_range(std::string_view routine, std::string_view label, std::string_view name, double value,
                       const ValueRange &range) {
    if (range.holds(value)) return;
    print_empty_line();
    refuse_outside(routine, std::string(trim_right(label)) + " " + std::string(name),
                   trim(fformat1("(1P,E12.5)", value)), name, range);
}

void check_group_range(std::string_view routine, int32_t group, std::string_view name, double value,
                       const ValueRange &range) {
    if (range.holds(value)) return;
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", 7);
    print_empty_line();
    refuse_outside(routine, name, trim(fformat1("(1P,E12.5)", value)), name, range);
}

void check_group_tensor_pair(std::string_view routine, int32_t group, std::string_view name_i, double ii,
                             std::string_view name_j, double jj, std::string_view name_ij, double ij) {
    // The diagonal terms are checked first, so the square root below never sees a negative factor.
    // The off-diagonal term is then held to the bound of a positive semidefinite pair: with ii = 4
    // and jj = 9, ij must lie between -6 and 6.
    check_group_range(routine, group, name_i, ii, at_least(0.0));
    check_group_range(routine, group, name_j, jj, at_least(0.0));
    // A rounding's worth of room for a tensor of rank one.
    const double most = std::sqrt(ii * jj) * (1.0 + 1e-12);
    check_group_range(routine, group, name_ij, ij, between(-most, most));
}

void check_group_modulus(std::string_view routine, int32_t group, std::string_view parameter, double value,
                         bool zero_admitted) {
    // Zero passes only when zero_admitted is set. NaN fails both comparisons and infinity fails
    // isfinite, so neither gets through.
    if (!((value > 0.0 || (zero_admitted && value == 0.0)) && std::isfinite(value)))
        refuse_group_value(routine, group, parameter, value);
}

void check_group_poisson(std::string_view routine, int32_t group, std::string_view parameter, double value,
                         bool incompressible) {
    // -1 is always excluded. Exactly 0.5, where the factor 1 - 2 nu of isotropic elasticity
    // vanishes, passes only when incompressible is set. NaN fails the comparisons and is refused.
    if (!(value > -1.0 && (value < 0.5 || (incompressible && value == 0.5))))
        refuse_group_value(routine, group, parameter, value);
}

void check_group_elasticity(std::string_view routine, int32_t group, std::string_view young, double e,
                            std::string_view poisson, double nu) {
    // The modulus is checked first, so when both values are wrong only the modulus is reported.
    check_group_modulus(routine, group, young, e);
    check_group_poisson(routine, group, poisson, nu);
}

// Unlike errtyp, this ends with code 1001 and names the group and module along with the type. The
// extra line with the family appears only when family is positive.
void refuse_group_type(std::string_view routine, std::string_view module, int32_t group,
                       std::string_view type_name, int32_t family) {
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", 7);
    print_message(MessageLine(" **** " + message_text("MSGERR600A"))
                  << " \"" + std::string(trim_right(type_name)) + "\""
                  << " " + message_text("MSGERR601") << " (" + std::string(module) + ") ****");
    if (family > 0)
        print_message(MessageLine("      ---> " + message_text("MSGERR602A")) << " " + std::to_string(family));
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

void refuse_group_law(std::string_view routine, int32_t group, int32_t imod, std::string_view key,
                      std::string_view parameter, int32_t value) {
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", 7);
    print_message(MessageLine(" **** " + message_text(key)) << " (IMOD = " + std::to_string(imod) + ") ****");
    // Comes last because it ends the run; the lines above give the group and the law that make the
    // value unacceptable.
    ervali(routine, parameter, value);
}

// number serves twice, as the key of the first message line and as the end code of the run.
void msgtvq(std::string_view routine, int32_t number, int32_t required) {
    print_empty_line();
    print_message(MessageLine(" **** " + message_text(message_key(number))) << " ****");
    print_message(MessageLine("      ---> " + message_text("MSGERR308A"))
                  << " " + integer_text(required) << " " + message_text("MSGERR308B"));
    print_message(MessageLine("           " + message_text("MSGERR308C")));
    gsterr(routine, number, 1);
    throw RunStop{exit_status_for_code(number)};
}

void message_erreur_fatale(std::string_view text) {
    // Goes to the screen alone and does not pass through gsterr, so the open files are flushed but
    // not closed by ficclo, and the results file is not deleted here.
    io_write_line(eclav.screen, " " + std::string(text));
    io_flush_all();
    // No end code is written: the status file keeps its running 9999.
    throw RunStop{exit_status_for_code(9999)};
}

// An ordinary function, so the condition is tested in every build, whereas the standard assert
// macro disappears under NDEBUG.
void assert_(bool condition, std::string_view text) {
    if (condition) return;
    message_erreur_fatale("assert echec : " + std::string(text));
}

} // namespace voran
