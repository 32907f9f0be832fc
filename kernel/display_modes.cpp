// Headings of the modal modules: the page of each eigenmode or buckling mode,
// the mode summaries with a participation factor or a spectrum value, and the
// eigenvalue message on the screen.
#include "kernel/display.hpp"
#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "records/kernel.hpp"

#include <cmath>
#include <string>

namespace voran {

using display::WorkLine;

namespace {

// Fixed point from 0.01 (4-byte) to 99999, the scaled exponent form otherwise
// (a value that is not a number included).
std::string value11(double x) {
    const double a = std::fabs(x);
    return display::field(a >= display::kSingle001 && a <= 99999.0 ? "(F11.4)" : "(1P,E11.4)", x);
}
std::string value12(double x) {
    const double a = std::fabs(x);
    return display::field(a >= display::kSingle001 && a <= 99999.0 ? "(F12.5)" : "(1P,E12.5)", x);
}

std::string mode_title(std::string_view key, int32_t mode) {
    return display::text_of(key) + "  " + display::digits(mode, 5);
}

void page_start() {
    afflbl(3);
    fwrite(esexe.listing_unit, "(1H1,/,1X,110('-'),/)");
}

void page_end() { fwrite(esexe.listing_unit, "(/,1X,110('-'),/)"); }

} // namespace

// The pieces stand at fixed columns; a piece whose column would overwrite the
// end of the one before (a long title or value text) follows it after one
// blank instead, so that no number is cut.
void afmode(int32_t mode, double eigenvalue, double omega, double frequency, int32_t column) {
    page_start();
    WorkLine line;
    line.put(column, mode_title("TITMODPROP", mode));
    line.put_clear(30, display::text_of("VALEURPROP") + " =" + value11(eigenvalue));
    line.put_clear(61, display::text_of("PULSATION") + " =" + value11(omega));
    line.put_clear(88, display::text_of("FREQUENCE") + " =" + value11(frequency));
    wlig("l", line.full());
    page_end();
}

void afflam(int32_t mode, double factor, int32_t column) {
    page_start();
    WorkLine line;
    line.put(column, mode_title("TITRMOFLAM", mode));
    line.put_clear(70, display::text_of("FACTCHARGE") + " =" + value12(factor));
    wlig("l", line.full());
    page_end();
}

void affpmo(int32_t mode, int32_t component, double factor, int32_t column) {
    WorkLine w;
    w.put(1, mode_title("TITMODPROP", mode));
    w.put_clear(22, display::text_of("COMPOSCHAR") + " " + display::digits(component, 5));
    w.put_clear(52, display::text_of("FACPARTIMO") + " = " + value11(factor));
    WorkLine line;
    line.put(column, w.trimmed());
    wlig("l", line.full());
}

void afspec(int32_t mode, double value, int32_t list_column, int32_t screen_column) {
    WorkLine w;
    w.put(1, mode_title("TITMODPROP", mode));
    w.put_clear(22, display::text_of("VALSPECTRA") + " =" + value11(value));
    if (list_column > 0) {
        WorkLine line;
        line.put(list_column, w.trimmed());
        wlig("l", line.full());
    }
    if (screen_column > 0) {
        WorkLine line;
        line.put(screen_column, w.trimmed());
        wlig("e", line.full());
    }
}

void afvalp(int32_t mode, double value, int32_t column, int32_t kind) {
    const std::string label = kind == 1 ? display::text_of("VALEURPROP")
                              : kind == 2 ? display::text_of("FACTCHARGE")
                                          : std::string();
    const std::string word = display::text_of("MODENUMERO");
    WorkLine line;
    line.put(column, label + " (");
    line.append(word + " " + display::digits(mode, 5) + ")");
    // " : " stands at a column fixed by the texts alone; a mode number of four
    // digits or more pushes it right after the ")".
    const int64_t c = column + static_cast<int64_t>(label.size() + word.size()) + 7;
    line.put(c <= line.last() ? line.last() + 1 : c, " : " + value12(value));
    wlig("e", line.full());
}

} // namespace voran
