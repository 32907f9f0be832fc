// The headings that mark each stage of an analysis: load increment, load
// case, sub-increment, time step, Fourier harmonic, intermediate computation
// and adaptive step.  A listing heading starts a page framed by two rules; a
// screen heading is one line with its own decoration.
#include "kernel/display.hpp"
#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/text.hpp"

#include <cmath>
#include <string>

namespace voran {

using display::kWorkWidth;
using display::WorkLine;

namespace {

// A line of '-' from `column` to `last`, blanks before it.
std::string dashes(int32_t column, int32_t last) {
    std::string line(static_cast<std::size_t>(std::max(last, 0)), ' ');
    for (int32_t c = std::max(column, 1); c <= last; ++c) line[static_cast<std::size_t>(c - 1)] = '-';
    return line;
}

// The stage heading of afincr and aficas: a page on the listing, a line
// underlined between blank lines on the screen.
void stage_heading(std::string_view list_key, std::string_view screen_key, int32_t number, int32_t list_column,
                   int32_t screen_column) {
    const std::string num = display::digits(number, 5);
    if (list_column > 0) {
        WorkLine line;
        line.put(list_column, display::text_of(list_key) + "  " + num);
        display::page_heading(line.full());
    }
    if (screen_column >= 1) {
        WorkLine line;
        line.put(screen_column, display::text_of(screen_key) + " " + num);
        wlig("e", " ");
        wlig("e", line.full());
        wlig("e", dashes(screen_column, line.last()));
        wlig("e", " ");
    }
}

// |x| below 1e-50 and inside [lower, upper] in fixed point, else in the
// exponent form; a value that is not a number in fixed point.
std::string by_magnitude(double x, std::string_view fixed_fmt, std::string_view exp_fmt, double lower, double upper,
                         bool upper_included) {
    const double a = std::fabs(x);
    if (std::isnan(x) || a < 1e-50) return display::field(fixed_fmt, x);
    const bool middle = a >= lower && (upper_included ? a <= upper : a < upper);
    return display::field(middle ? fixed_fmt : exp_fmt, x);
}

} // namespace

void afincr(int32_t increment, int32_t list_column, int32_t screen_column) {
    stage_heading("NUMINCLIST", "NUMINCECRA", increment, list_column, screen_column);
}

void aficas(int32_t load_case, int32_t list_column, int32_t screen_column) {
    stage_heading("NUMCASLIST", "NUMCASECRA", load_case, list_column, screen_column);
}

void afsinc(int32_t sub_increment, int32_t list_column, int32_t screen_column) {
    const std::string num = display::digits(sub_increment, 5);
    if (list_column > 0) {
        afflbl(4);
        WorkLine line;
        line.put(list_column, display::text_of("SOUSINCLIS") + "  " + num);
        wlig("l", line.full());
        wlig("l", dashes(list_column, line.last()));
    }
    if (screen_column >= 1) {
        WorkLine line;
        line.put(screen_column, display::text_of("SOUSINCECR") + " " + num);
        wlig("e", line.full());
    }
}

void affpdt(int32_t step, double time, int32_t list_column, int32_t screen_column) {
    const std::string num = display::digits(step, 5);
    const std::string t = by_magnitude(time, "(F15.3)", "(E15.5)", display::kSingle001, 1e9, true);
    auto heading = [&](std::string_view first_key, std::string_view second_key, int32_t column) {
        WorkLine line;
        line.put(column, display::text_of(first_key) + t + "    (" + display::text_of(second_key) + " " + num + ")");
        return line;
    };
    if (list_column > 0) display::page_heading(heading("RESINSLIST", "NUMPASLIST", list_column).full());
    if (screen_column >= 1) wlig("e", heading("RESINSECRA", "NUMPASECRA", screen_column).full());
}

void affpdtmp(int32_t step, double time, double step_length, int32_t screen_column) {
    if (screen_column < 1) return;
    auto value = [](double x) { return by_magnitude(x, "(F11.3)", "(1P,E11.4)", display::kSingle001, 1e6, false); };
    const std::string text = display::text_of("NUMPASECR1");
    WorkLine line;
    line.put(screen_column, text + " " + fformat1("(I6)", step));
    line.append("        (t = " + value(time) + " ; dt = " + value(step_length) + ")");
    wlig("e", line.full());
    const int32_t n = std::min(static_cast<int32_t>(text.size()) + 7, 30);
    wlig("e", dashes(screen_column, std::min(screen_column + n - 1, kWorkWidth)));
}

void afharm(int32_t harmonic, int32_t parity, double angle, int32_t column, int32_t form) {
    const std::string h = fformat1("(I3)", harmonic);
    const std::string p = fformat1("(I2)", parity);
    WorkLine line;
    switch (form) {
    case 1:
        line.put(column, display::text_of("CALCHARMON") + " " + h + "  (" + display::text_of("AXIFPARIT1") + " " + p +
                             ")");
        wlig("l", line.full());
        break;
    case 2:
        line.put(column, display::text_of("NUMHARLIST") + " " + h + "       (" + display::text_of("AXIFPARIT2") + " " +
                             p + ")");
        display::page_heading(line.full());
        break;
    case 3:
        line.put(column, display::text_of("RESULTPLAN") + " " + h + "       (" + display::text_of("ANGLESING") + " =" +
                             display::field("(F8.3)", angle) + ")");
        display::page_heading(line.full());
        break;
    default: break;
    }
}

namespace {

// Two labelled values on one line, the second two blank columns after the
// first: "first_key = v1   second_key = v2" in the 15-column fields of
// afinte and afalph.
std::string two_values(std::string_view first_key, std::string_view first_sep, double v1,
                       std::string_view second_key, double v2, int32_t column) {
    auto value = [](double x) {
        return by_magnitude(x, "(F12.3)", "(E12.5)", display::kSingle01, 1e6, true) + "   ";
    };
    WorkLine line;
    if (column > kWorkWidth) return line.full();
    line.put(column, display::text_of(first_key) + std::string(first_sep) + value(v1));
    line.put(line.last() + 3, display::text_of(second_key) + " =" + value(v2));
    return line.full();
}

} // namespace

void afinte(double step_length, double time, int32_t column) {
    const std::string line = two_values("CALCUINTER", " : DT =", step_length, "TEMPSXXXXX", time, column);
    afflbl(2);
    wlig("l+e", line);
}

void afalph(double previous, double current, int32_t column) {
    const std::string line = two_values("INCREMPREC", " =", previous, "INCREMACTU", current, column);
    afflbl(1);
    wlig("l+e", line);
}

} // namespace voran
