// Progress reports of iterative computations (iteration lines, convergence
// verdicts, step summaries, method changes, contact changes, the free-surface
// table, the quality of the multifrontal solve) and the CPU-time lines.
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/display_line.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/solvers.hpp"

#include <string>

namespace voran {

using display::WorkLine;

namespace {

// The digits of an integer left-adjusted in a field of `width` characters.
std::string digit_field(int32_t value, int32_t width) {
    return fixed(display::digits(value, width), static_cast<std::size_t>(width));
}

} // namespace

// ---------------------------------------------------------------------------
// Iterations and convergence

void afiter(int32_t iter, int32_t column, int32_t kind, double value, std::string_view method) {
    // Trailing blanks are dropped before the comparison, so a blank-padded name still matches. Any
    // other name leaves method_text empty and nothing is added to the line for it.
    std::string method_text;
    const std::string_view m = trim_right(method);
    if (m == "POINT FIXE") method_text = display::text_of("METHOPFIXE", 30);
    else if (m == "NEWTON") method_text = display::text_of("METHNEWTON", 30);

    const std::string label = display::text_of("NUMITERECR");
    WorkLine line;
    // The next piece is placed from the label's length, not from last(), so it stays put as the
    // iteration number grows. With column 6 and a 10-character label, the label fills 6 to 15, the
    // number field 17 to 21, and the indicator starts at 6 + 10 + 7 = 23.
    line.put(column, label + " " + digit_field(iter, 5));
    const char *key = kind == 1 ? "INDCONVRES" : kind == 2 ? "INDCONVDIF" : kind == 3 ? "INDCONVGRC" : nullptr;
    if (key != nullptr) {
        // One blank column always follows the 5-column number field.
        line.put(column + static_cast<int64_t>(label.size()) + 7,
                 display::text_of(key) + " = " + display::field("(E12.5)", value));
    }
    // The method name is shown for kind 2 only, after three blank columns; that kind also goes to
    // the listing, while the others stay on the screen.
    if (kind == 2 && !method_text.empty()) line.put(line.last() + 4, method_text);
    wlig(kind == 2 ? "e+l" : "e", line.full());
}

// The sign of step carries the verdict: a negative step means divergence. The caller's variable is
// made positive on the way, so a second call with the same variable reports plain non-convergence.
void afnoco(int32_t niter, int32_t &step, int32_t column, int32_t kind) {
    const char *verdict = "NONCONVERG";
    if (step < 0) {
        step = -step;
        verdict = "DIVERGENCE";
    }
    afflbl(5);
    // Any other kind leaves the count without a noun; the number and the closing stars are still
    // written.
    const char *count_key = kind == 1 ? "ITERATIOMP" : kind == 2 ? "SOUSINCRMP" : nullptr;
    const std::string count_text = count_key ? display::text_of(count_key, 20) : std::string();

    WorkLine first;
    first.put(column, "* * *  " + display::text_of(verdict, 20) + " " + display::text_of("APRES", 20));
    first.put(first.last() + 2, display::digits(niter, 6) + " " + count_text + "  * * *");
    // The closing stars take five columns, so they start at last1 - 4: if the first line ends at
    // column 60, those of the second fill 56 to 60.
    const int32_t last1 = first.last();
    wlig("l", first.full());

    WorkLine second;
    second.put(column, "* * *        (" + display::text_of("PASDECALCU", 20) + " " + display::digits(step, 6) + ")");
    // The closing stars stand under those of the first line, unless the
    // line is longer: then they follow it, so that the step number stays whole.
    second.put_clear(last1 - 4, "* * *");
    wlig("l", second.full());
    afflbl(5);
}

void afcvit(int32_t niter, int32_t column, int32_t before, int32_t after, int32_t kind) {
    // The sign of column selects the unit: -10 writes at column 10 of the screen, 10 at column 10
    // of the listing. The before and after spacing goes through afflbl, which is not told which
    // unit was selected.
    const char *dest = column < 0 ? "e" : "l";
    const int32_t col = column < 0 ? -column : column;
    if (before > 0) afflbl(before);
    WorkLine line;
    const char *verdict = kind == 1 ? "CONVERGENC" : kind == 2 ? "NONCONVERG" : nullptr;
    if (verdict != nullptr) line.put(col, display::text_of(verdict));
    // Without a verdict the line is still blank and last() is 0, so the text must start at col
    // itself rather than at last() + 2.
    const int64_t start = verdict != nullptr ? line.last() + 2 : col;
    line.put(start, display::text_of("APRES") + " " + display::digits(niter, 8));
    line.put(line.last() + 2, display::text_of("ITERATIOMP"));
    wlig(dest, line.full());
    if (after > 0) afflbl(after);
}

void afcvja(int32_t ncycles, int32_t ntransf, int32_t column, int32_t before, int32_t after) {
    if (before > 0) afflbl(before);
    const std::string cycles = display::digits(ncycles, 8);
    const std::string first = display::text_of("CONVJACOB1");
    WorkLine line;
    line.put(column, first + " " + cycles);
    // The position is the sum of the parts plus two separating blanks: from column 1, a
    // 10-character text and a 3-digit count end at column 14, and the next text starts at 1 + 13 +
    // 2 = 16.
    line.put(column + static_cast<int64_t>(first.size() + cycles.size()) + 2,
             display::text_of("CONVJACOB2") + " " + display::digits(ntransf, 8));
    line.put(line.last() + 2, display::text_of("CONVJACOB3"));
    wlig("l", line.full());
    if (after > 0) afflbl(after);
}

void afftol(int32_t nsubinc, int32_t nstiff, int32_t nforce, int32_t niter, double tolsol, double tolres,
            double tolwork) {
    constexpr int32_t kWidth = 50, kColumn = 31;
    afflbl(2);
    // A count of zero or less drops its line, whereas the three tolerances below are written
    // whatever their value.
    if (nsubinc > 0) afvali("NBRSOUSINC", nsubinc, kWidth, kColumn);
    if (nstiff > 0) afvali("NBRITERRIG", nstiff, kWidth, kColumn);
    if (nforce > 0) afvali("NBRITERFOR", nforce, kWidth, kColumn);
    if (niter > 0) afvali("NOMBRITERA", niter, kWidth, kColumn);
    afflbl(1);
    afvalr("TOLRELASOL", tolsol, kWidth, kColumn);
    afvalr("TOLRELARES", tolres, kWidth, kColumn);
    afvalr("TOLRELATRV", tolwork, kWidth, kColumn);
    afflbl(2);
}

void afchme(int32_t column, int32_t imet_old, int32_t imet_new, int32_t reason) {
    const FArray<std::string> reasons = display::lines_of("LMCHANMETH", 6, display::kWorkWidth);
    // The range test protects the index into the six reason lines, which count from 1. A reason
    // outside 1 to 6 gives an empty explanation, and the rest of the notice is still written.
    const std::string why = reason >= 1 && reason <= 6 ? std::string(trim_right(reasons(reason))) : std::string();
    WorkLine rule;
    rule.put(column, std::string(70, '-'));

    wlig("l+e", " ");
    wlig("l+e", rule.full());
    WorkLine line;
    // The reason starts at a fixed offset of 14 columns, and put overwrites what is there. A label
    // of up to 11 characters plus " :" leaves at least one blank before it.
    line.put(column, display::text_of("ATTENTION") + " :").put(column + 14, why);
    wlig("l+e", line.full());
    // put changes only the columns it covers, so the line is replaced by a blank one; otherwise
    // remains of the previous text would show around the new piece.
    line = WorkLine();
    line.put(column + 14, "---> " + display::text_of("CHANGEMETH"));
    wlig("l+e", line.full());
    line = WorkLine();
    line.put(column + 19, "IMET = " + display::digits(imet_old, 3) + " " + display::text_of("ESTMODIFIE"));
    line.append(" IMET = " + display::digits(imet_new, 3));
    wlig("l+e", line.full());
    wlig("l+e", rule.full());
    wlig("l+e", " ");
}

void afgtac(int32_t step, int32_t node, int32_t list_column, int32_t screen_column, int32_t kind) {
    const char *key = kind == 1 ? "GTACMISECT" : kind == 2 ? "GTACPERTCT" : nullptr;
    // Columns 1 to 25 the step, 26 to 60 the node, then "   ***".  A part
    // longer than its columns is kept whole and pushes what follows, so that
    // neither number is cut.
    auto part = [](std::string text, std::size_t width) {
        // Only a short text is resized, since resize would cut a long one.
        if (text.size() < width) text.resize(width, ' ');
        return text;
    };
    // When both parts fit, they take 25 + 35 = 60 columns and the closing stars stand at 64 to 66
    // of the body, before it is shifted to the requested column.
    std::string t = part("***   " + display::text_of("NUMINCECRA") + " " + display::digits(step, 6), 25);
    t += part("    " + (key ? display::text_of(key) : std::string()) + " " + display::digits(node, 6), 35);
    t += "   ***";
    const std::string body = sub(t, 1, display::kWorkWidth);

    if (list_column > 0) {
        WorkLine line;
        line.put(list_column, body);
        wlig("l", line.full());
    }
    if (screen_column > 0) {
        WorkLine line;
        line.put(screen_column, body);
        // Kind 2 has its blank line before and kind 1 after, so a kind 2 message followed directly
        // by a kind 1 message is not split by a blank.
        if (kind == 2) wlig("e", " ");
        wlig("e", line.full());
        if (kind == 1) wlig("e", " ");
    }
}

void afsurf(int32_t iter, double dhmax, int32_t node, int32_t npoints, int32_t kind) {
    // Kind 1 writes the table title and ignores the numeric arguments; kind 2 writes one row. Any
    // other kind writes nothing.
    if (kind == 1) {
        WorkLine line;
        line.put(6, display::text_of("TITSUIVICV"));
        // This extra blank line goes to the listing only; the lines after it go to both units.
        wlig("l", " ");
        wlig("l+e", " ");
        wlig("l+e", line.full());
        wlig("l+e", " ");
    } else if (kind == 2) {
        // Written on both units without wlig: with the listing on the
        // screen, each row shows twice.
        constexpr const char *kRow = "(3X,I5,6X,1PE10.3,4X,I5,16X,I5)";
        // By the format, iter ends at column 8, dhmax at 24, node at 33 and npoints at 54. The
        // title is placed separately, so a change of widths here has to be matched there.
        fwrite(eclav.screen, kRow, iter, dhmax, node, npoints);
        fwrite(esexe.listing_unit, kRow, iter, dhmax, node, npoints);
    }
}

void affsol(int32_t phase) {
    if (phase != 1 && phase != 2) return;
    // These returns also skip the solver stop at the end, which is reached only after the full set
    // of figures has been printed.
    if (stat_fac::aff_iter == 0) return;
    auto say = [](std::string_view s, int32_t column = 6) {
        WorkLine line;
        line.put(column, trim(s));
        wlig("e", line.full());
    };
    auto figure = [&](std::string_view label, const std::string &value) {
        // Padding the label to 38 characters aligns the colons: text starts at column 6, so each
        // colon stands at column 44.
        say(fixed(label, 38) + ": " + value);
    };
    auto real = [](double x) { return display::field("(E11.4)", x); };

    wlig("e", " ");
    say("Qualite de la solution du solveur multifrontal");
    // 46 is the length of the title above; change the two together.
    say(std::string(46, '-'));
    wlig("e", " ");
    // With no iterations, phase 1 has no final values to show and prints just the initial pair.
    // Phase 2 prints the full set even when nbiter is 0.
    if (phase == 1 && stat_fac::nbiter == 0) {
        figure("Coef. max du residu", real(stat_fac::res_i));
        figure("Residu norme", real(stat_fac::scres_i));
        wlig("e", " ");
        return;
    }
    figure("Coef. max du residu initial", real(stat_fac::res_i));
    figure("Residu norme initial", real(stat_fac::scres_i));
    figure("Coef. max du residu final", real(stat_fac::res_f));
    figure("Residu norme final", real(stat_fac::scres_f));
    figure("Nombre d'iterations", display::digits(stat_fac::nbiter, 12));
    wlig("e", " ");
    if (stat_fac::stop_voran == 1) {
        wlig("e", " ");
        say("**** ARRET DU SOLVEUR VORAN ****", 20);
        // The refinement failed: the run ends like every other error stop,
        // with its status code and without the results file.
        gsterr("AFFSOL", 9999, 1);
    }
}

// ---------------------------------------------------------------------------
// CPU-time lines

namespace {

// Label keys of the phase codes that take one text.
const char *cpu_key(int32_t code) {
    // Codes 3, 4, 8, 10, 14, 25, 26 and 41 are absent because cpu_label builds their labels with
    // numbers and returns before calling this. An unknown code gives nullptr, which becomes an
    // empty label.
    switch (code) {
    case 1: return "CPUINITIAL";
    case 2: return "CPUASSTRIA";
    case 5: return "CPUPRESORT";
    case 6: return "CPUASSEMBL";
    case 7: return "CPUFACTORI";
    case 9: return "CPUCALCONT";
    case 11: return "CPUASSEMBK";
    case 12: return "CPUASSEMBM";
    case 13: return "CPUFACKVDM";
    case 15: return "CPUVPVERIF";
    case 16: return "CPURECHNBV";
    case 17: return "CPUFACTORK";
    case 18: return "CPUREKU2F2";
    case 19: return "CPUREKU1F1";
    case 20: return "CPUASKSIG2";
    case 21: return "CPUASSEKG1";
    case 22: return "CPUASSEKG2";
    case 23: return "CPUFACTNC1";
    case 24: return "CPUFACTNC2";
    case 27: return "CPUCAMATCO";
    case 28: return "CPUASKMOG2";
    case 29: return "CPURESOLU1";
    case 30: return "CPUASSEMBA";
    case 31: return "CPUCAMCPLX";
    case 32: return "CPUFAMCPLX";
    case 33: return "CPU2MBRESO";
    case 34: return "CPURESCOMP";
    case 35: return "CPUTRATKIF";
    case 36: return "CPUDIVPIVO";
    case 37: return "CPUCALCKFF";
    case 38: return "CPUACTUCHA";
    case 39: return "CPUCRESIDU";
    case 121: return "CPUASSEMBC";
    default: return nullptr;
    }
}

// The label of a phase code; `composed` tells whether it ends with numbers.
std::string cpu_label(int32_t code, int32_t num1, int32_t num2, bool &composed) {
    // Set before the switch so that each return inside it reports a composed label. A new label
    // ending with numbers must therefore return from within the switch, before the flag is
    // cleared.
    composed = true;
    const std::string d1 = display::digits(num1, 5), d2 = display::digits(num2, 5);
    WorkLine label;
    switch (code) {
    case 3:
    case 4:
    case 41:
        label.put(1, display::text_of(code == 3 ? "CPUINCREME" : code == 4 ? "CPUPASCALC" : "CPURESOLUT") + " " + d1);
        // The iteration part appears only for num2 of 1 or more: num1 = 12 and num2 = 3 give the
        // text, then "12  ( 3", the iteration word and ")".
        if (num2 >= 1) {
            label.append("  ( " + d2);
            label.append(" " + display::text_of("CPUITERATI") + ")");
        }
        return label.trimmed();
    case 8: return display::text_of("CPURESOLUT") + " " + d1;
    case 10:
        label.put(1, display::text_of("CPUCPUPOUR") + " " + d1);
        label.put(label.last() + 2, display::text_of("CPUSOUSINC") + "  ( " + d2);
        label.append(" " + display::text_of("CPUITERATI") + ")");
        return label.trimmed();
    // This label prints num2 and leaves num1 unused, unlike codes 8, 25 and 26, which print num1.
    case 14: return display::text_of("CPUCPUPOUR") + " " + d2 + " " + display::text_of("CPUITERSES");
    case 25: return display::text_of("CPUCPUPOUR") + " " + d1 + " " + display::text_of("HARMONIQU1");
    case 26: return display::text_of("CPUCALPLAN") + " " + d1 + " " + display::text_of("CPUPLANS");
    default: break;
    }
    composed = false;
    if (code > 1000) {
        // Four digits complete a 10-character key, as for the other labels: code 1001 looks up
        // "CPUTIM1001".
        const std::string key = "CPUTIM" + fformat1("(I4)", code);
        return display::text_of(key);
    }
    const char *key = cpu_key(code);
    return key ? display::text_of(key) : std::string();
}

float close_interval() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    // Only t is passed on; the date and s are there to satisfy the call.
    sddate("INTR", date, t, s);
    return t;
}

} // namespace

void affcpu(float &seconds, int32_t num1, int32_t num2, int32_t label_column, int32_t seconds_column, int32_t code) {
    // The time is read before any text is built, so the work of composing this line is not in the
    // figure. The caller receives the value unrounded, while the line shows two decimals.
    seconds = close_interval();
    const std::string sec = display::field("(F10.2)", static_cast<double>(seconds));
    bool composed = false;
    const std::string label = cpu_label(code, num1, num2, composed);
    WorkLine line;
    line.put(label_column, label);
    const std::string part = ":" + sec + " " + display::text_of("CPUSECONDE");
    // A text label that reaches the seconds column loses its end; a label
    // that ends with numbers keeps them, the seconds following it.
    if (composed) line.put_clear(seconds_column, part);
    else line.put(seconds_column, part);
    wlig("e", line.full());
}

void afcpu1(int32_t mark) {
    const float t = close_interval();
    WorkLine line;
    // The label and at most five digits end by column 33, well short of the time at column 58, so
    // a plain put is enough.
    line.put(4, "Temps CPU pour repere no " + display::digits(mark, 5));
    line.put(58, ":" + display::field("(F15.6)", static_cast<double>(t)) + " " + display::text_of("CPUSECONDE"));
    wlig("e", line.full());
}

// Writes nothing; the value keeps 4-byte precision despite the wider type.
void afcpu2(double &seconds) { seconds = static_cast<double>(close_interval()); }

} // namespace voran
