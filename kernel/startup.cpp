/*
 * Starts a run from one of two entries, which share the record set-up, the sizing file and the
 * closing steps. cmain sets default names and goes through prodyn, where the memory demand is
 * checked, then down a chain of thin calls to toprog, which stores the pool sizes and opens the
 * dialogue. cmain_api checks the names it is given, stores the sizes itself and opens the run
 * files without dialogue or memory check. Both fill the shared `alloc` record before run_and_end
 * enters the module loop, because nothing after that point sets the sizes here. A refused name,
 * sizing file or memory demand ends the run before that loop.
 */
#include "kernel/startup.hpp"

#include "kernel/clock.hpp"
#include "kernel/config.hpp"
#include "kernel/dialogue.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/initial_values.hpp"
#include "kernel/language.hpp"
#include "kernel/lineio.hpp"
#include "kernel/memory_probe.hpp"
#include "kernel/messages.hpp"
#include "kernel/module_loop.hpp"
#include "kernel/numbers.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/version.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

constexpr const char *kVersionType = "VT";

// vocabu fills a one-entry table and reports the length of the text; the padding of the
// 128-character buffer is cut off by that length.
std::string first_vocabulary_line(std::string_view key) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t length = 0;
    vocabu(key, lines, 128, length, 1);
    return lines(1).substr(0, static_cast<std::size_t>(length));
}

// Steps shared by both entries: version, configuration, records, language.
void start_records(std::string_view version) {
    fresh_shared_records();
    vrsvor(1, fixed(version, 32), kVersionType);
    bdconf();
    litmat();
    iosvor();
    bdatac();
    deflan("VQ", 1);
    vrsvor(2, fixed(version, 32), kVersionType);
}

// Called before the real names are known; cmain_api overwrites both values once its arguments have
// passed the check.
void set_default_names() {
    etumo.set_study(first_vocabulary_line("ETUDDEFAUT"));
    etumo.set_model(first_vocabulary_line("MODLDEFAUT"));
}

// The pool sizes are counted in 8-byte words. `source` is handed on to verswa, and `redefined`
// becomes true only for a five-word sizing file.
struct Sizing {
    int32_t lva = 0;
    int32_t lwa = 0;
    int32_t source = 1; // 1 the configuration, 2 the sizing file
    bool redefined = false;
};

// Reads the optional sizing file: 2 words (LVA, LWA) or 5 (LVA, LWA, NCG,
// NCM, NPREL); any other count stops with message 409.
Sizing read_sizing_file(std::string_view name) {
    // The configured sizes are the starting values, so a missing sizing file returns them
    // unchanged with source 1.
    Sizing sizing;
    sizing.lva = osmem2.lvamem;
    sizing.lwa = osmem2.lwamem;
    int32_t exists = 0;
    inqufi(name, exists);
    if (exists == 0) return sizing;

    sizing.source = 2;
    int32_t unit = 0;
    ficop(name, "SEQUENTIAL", "FORMATTED", "UNKNOWN", unit);
    // Its line has 80 columns; one with text past them is refused rather
    // than cut (it would drop sizes).
    std::string line;
    // Stays 0 when the line cannot be read or is longer than 80 columns, which leads to the same
    // stop as a wrong number of words.
    int32_t count = 0;
    FArray<int32_t> words(10);
    if (read_line_within(unit, line, 80) == IO_OK) {
        line = fixed(line, 80);
        FArray<float> no_reals(1);
        FArray<double> no_doubles(1);
        int32_t error = 0;
        txisd(line, words.view(), 10, no_reals.view(), 0, no_doubles.view(), 0, count, error);
    }
    if (count != 2 && count != 5) {
        fwrite(eclav.screen, "(A)", " ");
        msgerr("PRODYN", 409, 0, 9999);
    }
    sizing.lva = words(1);
    sizing.lwa = words(2);
    if (count == 5) {
        // Unlike the pool sizes, these three go straight into the shared record, each raised to a
        // minimum: the words 12, 30 and 5 give NCG 20, NCM 30 and NPREL 13.
        elem.ncg = std::max(words(3), 20);
        elem.ncm = std::max(words(4), 20);
        elem.nprel = std::max(words(5), 13);
        sizing.redefined = true;
    }
    ficclo(unit);
    return sizing;
}

void print_redefinition() {
    const int32_t screen = eclav.screen;
    fwrite(screen, "(A)", "");
    fwrite(screen, "(A)", "     REDEFINITION DE NCG,NCM,NPREL :");
    fwrite(screen, "(A)", "");
    fwrite(screen, "(2X,'NCG = ',I5,3X,'NCM = ',I5,3X,'NPREL = ',I5)", elem.ncg, elem.ncm, elem.nprel);
}

// Steps 4 to 7 of the run, shared by both entries once the run files are open.
void run_and_end() {
    // If a stop is thrown out of rpvora, the closing date and the end code 0 are both skipped, so
    // the code written by the stop remains.
    dateur("DEBU");
    rpvora();
    dateur("FINI");
    gsterr("RPVORA", 0, 0);
}

} // namespace

void cmain() {
    start_records("033 (2024)");
    mirclc();
    set_default_names();
    prodyn("DEDIVA");
}

void prodyn(std::string_view sizing_file) {
    const Sizing sizing = read_sizing_file(sizing_file);

    // Memory check: the two pools in kilobytes (8-byte words / 128).
    int64_t total = sizing.lva / 128 + sizing.lwa / 128;
    // Each pool is divided by 128 separately and rounded down: two pools of 1000 words count as 7
    // + 7 = 14 K, not 15. Any result other than 1 from verswa ends the run.
    int32_t result = 0;
    int64_t obtained = 0;
    verswa(total, result, obtained, sizing.source);
    if (result != 1) {
        const int32_t screen = eclav.screen;
        fwrite(screen, "(A)", "");
        fwrite(screen, "(10X,A)", " Le programme ne peut tourner avec les valeurs");
        fwrite(screen, "(10X,A)", " de VA et WA lues dans le fichier DEDIVA.");
        fwrite(screen, "(10X,A,I12,A,I11,A)", " --- VA = ", sizing.lva, " soit ", sizing.lva / 128, " K");
        fwrite(screen, "(10X,A,I12,A,I11,A)", " --- WA = ", sizing.lwa, " soit ", sizing.lwa / 128, " K");
        fwrite(screen, "(30X,A,I11,A)", " total", total, " K");
        fwrite(screen, "(10X,A,I11,A)", " --- Swap disponible actuellement = ", obtained, " K");
        wlig("e", " ");
        wlig("e", " STOP in PRODYN, IERRVQ = 307");
        wlig("e", " ");
        // The explanation is already on the screen, so no lines are passed; 307 goes to the status
        // file and the process status becomes 1.
        stop_at_once({}, 307);
    }
    if (sizing.redefined) print_redefinition();
    runpro(sizing.lva, 2, sizing.lwa);
}

void runpro(int32_t lva, int32_t mode, int32_t lwa) { tablof90(lva, mode, lwa); }

// The mode passed by runpro is ignored here, so the 2 given in prodyn has no effect.
void tablof90(int32_t lva, int32_t, int32_t lwa) { toprog(lva, lwa); }

void toprog(int32_t lva, int32_t lwa) {
    lwrite(eclav.screen, "  LVA = ", lva, " LWA = ", lwa);
    fwrite(eclav.screen, "(A)", "");
    // Stored before the dialogue and the module loop start. The matrix limit begins at the full
    // size of the first pool.
    alloc.lva = lva;
    alloc.lwa = lwa;
    alloc.matrix_limit = lva;
    dialfi();
    run_and_end();
}

namespace {

// A name given on the command line is checked like a typed one, except for
// its length (at most 20 characters instead of LNOM1); "0" is refused.
void check_argument_name(std::string_view name) {
    // A name longer than 20 characters never reaches nmjust and takes code 6. The test below
    // refuses negative codes and 0 to 5, so a code 6 that nmjust gives to a shorter name is let
    // through, while the size test still catches the long one.
    int32_t code = 10;
    if (name.size() <= 20) nmjust(name, code);
    else code = 6;
    if (code < 0 || (code >= 1 && code <= 5) || name.size() > 20 || name == "0" || code == 0)
        stop_at_once({"**********  " + first_vocabulary_line("NINTERDIT") + " : " + std::string(name) + "  **********"});
}

} // namespace

void cmain_api(std::string_view study, std::string_view model) {
    // Cleared before start_records, because the language is set up in there.
    language_menu_interactive = false;
    start_records("034 (2019)");
    check_argument_name(study);
    check_argument_name(model);
    set_default_names();
    const Sizing sizing = read_sizing_file("DEDIVA");
    if (sizing.redefined) print_redefinition();
    alloc.lva = sizing.lva;
    alloc.lwa = sizing.lwa;
    alloc.matrix_limit = sizing.lva;
    // These replace the defaults and must be in place before ficouv, since finom builds the file
    // names from the study and model held in etumo. The cut to 20 characters loses nothing after
    // the check above.
    etumo.set_study(std::string(study.substr(0, 20)));
    etumo.set_model(std::string(model.substr(0, 20)));
    // Without a dialogue the listing always goes to a file.
    ficouv("list", esexe.listing_unit);
    open_run_files();
    run_and_end();
}

// Reports the peak use of the first pool beside its size, then frames the closing line on both
// screen and listing. The underline gets dashes in the columns frazdf returns: for 11 and 22,
// characters 10 to 21 of the string, counted from 0.
void gesmem() {
    wlig("l", " ");
    wlig("l", " ");
    aftitr("GESTMEMOIR", 11, 4, "-");
    wlig("l", " ");
    afvali("NBRMOTUTIL", alloc.peak, 55, 16);
    afvali("NBRMOTDISP", alloc.lva, 55, 16);

    std::string end_line =
        fixed(std::string(10, ' ') + first_vocabulary_line(typex.value == 0 ? "FINCALCULT" : "FINCALCULX"), 80);
    int32_t first = 0, last = 0;
    frazdf(end_line, first, last);
    std::string underline(80, ' ');
    for (int32_t c = first; c <= last; ++c) underline[static_cast<std::size_t>(c - 1)] = '-';

    for (int i = 0; i < 5; ++i) wlig("l", " ");
    wlig("e", " ");
    wlig("e+l", underline);
    wlig("e+l", end_line);
    wlig("e+l", underline);
    wlig("e", " ");
    wlig("e", " ");
}

} // namespace voran
