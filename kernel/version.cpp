/*
 * Builds the program's identity text in the shared record nompr and prints it in the start banner,
 * the build information and the listing's picture blocks. vrsvor fills the record in two calls,
 * name and version text first, then the date, which calend composes from month names held in the
 * vocabulary. The printing routines only read nompr, so both calls must come before them. The
 * build facts take another path: repdev pads the compiled-in macros to fixed widths and leaves the
 * date in datexe, from which gesmec prints it.
 */
#include "kernel/version.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/language.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"

#include <array>

#ifndef VORAN_BUILD_DATE
#define VORAN_BUILD_DATE ""
#endif
#ifndef VORAN_BUILD_DIR
#define VORAN_BUILD_DIR ""
#endif
#ifndef VORAN_BUILD_HOST
#define VORAN_BUILD_HOST ""
#endif

namespace voran {

namespace {

// The version this program identifies itself with: month 4 of 2024.
constexpr int32_t kVersionMonth = 4;
// Two digits, because calend stops the run on a year above 99: 2024 here would end the start-up.
constexpr int32_t kVersionYear = 24;

// Must agree with the A58 formats in vqlogo. framed spends two columns on the borders, which
// leaves 56 for text; longer text is cut.
constexpr std::size_t kPictureWidth = 58;

// Does not return, so calend can use the month as an index straight after its checks.
[[noreturn]] void calend_stop(std::string_view first, std::string_view what) {
    // List-directed lines: each after one blank.
    stop_at_once({" " + std::string(first), " mauvaise valeur de " + std::string(what),
                  " bad value for " + std::string(what)});
}

// A label of the build information: the word in 16 columns, " :" and four
// blanks.
std::string build_label(std::string_view word) { return fixed(word, 16) + " :    "; }

// A framed line of the pictures: '=' in columns 1 and 58, the text from
// column 2.
std::string framed(std::string_view text = {}) { return "=" + fixed(text, kPictureWidth - 2) + "="; }

std::string rule(char c, std::size_t n) { return std::string(n, c); }

// The product name drawn with '*', ten lines for columns 11 to 48 of the
// logo (five letters of six columns, two blanks between them).
constexpr std::array<const char *, 10> kLogoDrawing = {
    "*    *   ****   *****     **    *    *", //
    "*    *  *    *  *    *   *  *   **   *", //
    "*    *  *    *  *    *  *    *  **   *", //
    "*    *  *    *  *    *  *    *  * *  *", //
    "*    *  *    *  *****   *    *  * *  *", //
    "*    *  *    *  * *     ******  *  * *", //
    " *  *   *    *  *  *    *    *  *  * *", //
    " *  *   *    *  *   *   *    *  *   **", //
    "  **    *    *  *    *  *    *  *   **", //
    "  **     ****   *    *  *    *  *    *", //
};

// The emblem of the long start banner, 19 columns.
constexpr std::array<const char *, 11> kEmblem = {
    "===================", //
    "=    logiciels    =", //
    "=                 =", //
    "=   *         *   =", //
    "=    *       *    =", //
    "=     *     *     =", //
    "=      *   *      =", //
    "=       * *       =", //
    "=        *        =", //
    "=                 =", //
    "===================", //
};

// VORAN-GRMT drawn with '#', 66 columns.
constexpr std::array<const char *, 6> kNameBanner = {
    "    #   #  ###  ####    #   #   #        #### ####  #   # #####   ",
    "    #   # #   # #   #  # #  ##  #       #     #   # ## ##   #     ",
    "    #   # #   # ####  #   # # # # ##### # ### ####  # # #   #     ",
    "     # #  #   # # #   ##### #  ##       #   # # #   #   #   #     ",
    "     # #  #   # #  #  #   # #   #       #   # #  #  #   #   #     ",
    "      #    ###  #   # #   # #   #        ###  #   # #   #   #     ",
};

void long_banner(int32_t screen) {
    for (const char *line : kEmblem) fwrite(screen, "(31X,A19)", line);
    fwrite(screen, "(/)");
    for (const char *line : kNameBanner) fwrite(screen, "(4X,A66)", line);

    // Each character takes three columns. The six-character name of nompr gives 18, and with 18
    // and 14 blanks and the two borders the box line comes to exactly 52.
    const std::string program = nompr.program();
    std::string spaced;
    for (char c : program) spaced += std::string(1, c) + "  ";
    const std::string blank_box = "=" + std::string(50, ' ') + "=";
    // Every line has to fill the 52 columns of the A52 format below. The version line does so as 2
    // + 32 + 8 + 8 + 2, so a change to the width of a nompr field must be balanced in the blanks
    // here.
    const std::array<std::string, 13> box = {
        "============ Solveur de VORAN - GRMT ===============",
        blank_box,
        blank_box,
        blank_box,
        "=" + std::string(18, ' ') + spaced + std::string(14, ' ') + "=",
        "=                  -------------                   =",
        blank_box,
        "= " + nompr.version() + std::string(8, ' ') + nompr.date() + " =",
        blank_box,
        "=           Installation : " + std::string(20, ' ') + std::string(4, ' ') + "=",
        blank_box,
        "= Machine : " + osgen.machine() + "          Systeme : " + osgen.system() + " =",
        rule('=', 52),
    };
    fwrite(screen, "(/)");
    for (const std::string &line : box) fwrite(screen, "(15X,A52)", line);
    fwrite(screen, "(///)");
}

void short_banner(int32_t screen) {
    fwrite(screen, "(/)");
    // 17 signs, 25 characters of title and 18 signs make 60 columns, the width of the closing
    // rule.
    fwrite(screen, "(7X,17('='),' Solveur de VORAN - GRMT ',18('='))");
    fwrite(screen, "(A)", "");
    // This call also sets datexe, through repdev; long_banner makes no such call.
    gesmec(screen);
    fwrite(screen, "(/,7X,60('='),/)");
}

} // namespace

void vrsvor(int32_t mode, std::string_view version, std::string_view type) {
    if (mode == 1) {
        set_sub(nompr.text, 1, 6, "VORAN ");
        vrsgen(version, type);
    } else if (mode == 2) {
        // calend takes month and year by reference because its other direction writes them, so the
        // constants are copied to variables first.
        int32_t month = kVersionMonth;
        int32_t year = kVersionYear;
        std::string date(8, ' ');
        calend(1, month, year, date);
        set_sub(nompr.text, 39, 46, date);
    }
}

void vrsgen(std::string_view version, std::string_view type) {
    set_sub(nompr.text, 7, 19, "Version 6.3.x");
    // Padding to two characters lets a shorter type be compared without a length check. Both
    // branches fill columns 20 to 38 completely, so no text of an earlier call survives: 8 + 11
    // columns in the first, 4 + 15 in the second.
    const std::string kind = fixed(type, 2);
    if (kind == "VS" || kind == "VT") {
        set_sub(nompr.text, 20, 27, "  rev.  ");
        set_sub(nompr.text, 28, 38, fixed(version, 11));
    } else {
        set_sub(nompr.text, 20, 23, " R/ ");
        set_sub(nompr.text, 24, 38, fixed(version, 15));
    }
}

void calend(int32_t direction, int32_t &month, int32_t &year, std::string &date) {
    if (direction != 1 && direction != 2) calend_stop("STOP in subr. CALEND : ", "ICONV");

    FArray<std::string> names(12);
    // vocabu takes its line width from the first element, so the names need their five blanks
    // beforehand; with empty strings it would see a width of 0 and copy nothing.
    for (int32_t i = 1; i <= 12; ++i) names(i) = std::string(5, ' ');
    int32_t lmax = 0;
    // The twelve names are consecutive entries sharing this ten-character key, in month order. If
    // the key is not found, vocabu only warns and leaves its 'X' filling, so direction 1 would
    // then give "XXXXX 24" instead of stopping.
    vocabu("CALENDMOIS", names, 5, lmax, 12);
    if (date.size() < 8) date.resize(8, ' ');

    if (direction == 1) {
        if (year > 99) calend_stop("STOP in subr. CALEND : bad value for IAN", "IAN");
        // The month indexes the twelve names.
        if (month < 1 || month > 12) calend_stop("STOP in subr. CALEND : bad value for IMOIS", "IMOIS");
        set_sub(date, 1, 5, names(month));
        set_sub(date, 6, 6, " ");
        set_sub(date, 7, 8, fformat1("(I2)", year));
        // I2 pads with a blank, so year 5 comes out as " 5" and becomes "05" here.
        if (year <= 9) set_sub(date, 7, 7, "0");
        return;
    }

    // The comparison is exact, including case and trailing blanks, and the first equal name wins.
    const std::string name = sub(date, 1, 5);
    for (int32_t i = 1; i <= 12; ++i) {
        if (fixed(names(i), 5) == name) {
            month = i;
            break;
        }
    }
    // A year field that does not read as an integer leaves the year as it was.
    int32_t value = 0;
    if (fread_text(sub(date, 7, 8), "(I2)", value) == 0) year = value;
}

void repdev(std::string &date, std::string &directory, std::string &machine) {
    date = fixed(VORAN_BUILD_DATE, 30);
    directory = fixed(VORAN_BUILD_DIR, 200);
    machine = fixed(VORAN_BUILD_HOST, 20);
    datexe.text = date;
}

void gesmec(int32_t unit) {
    std::string date, directory, machine;
    // Has to run before the lines below, since the date is printed from datexe.text and not from
    // the local variable.
    repdev(date, directory, machine);

    fwrite(unit, "(8X,A)", fixed(nompr.version(), 80));
    lwrite(unit, " ");
    fwrite(unit, "(8X,A)", build_label("cree le") + datexe.text);
    // The label and the 200-character directory make 222 columns, mostly padding as a rule, hence
    // the trim. The outer std::string copies the result before the joined temporary goes away.
    fwrite(unit, "(8X,A)", std::string(trim_right(build_label("Repertoire") + directory)));
    fwrite(unit, "(8X,A)", build_label("Machine") + machine);
}

void vqlogo() {
    std::array<std::string, 9> inst;
    inst.fill(framed());
    inst[0] = inst[8] = rule('=', kPictureWidth);
    inst[4] = framed("                 Machine      : " + osgen.machine());
    inst[6] = framed("                 Systeme      : " + osgen.system());

    std::array<std::string, 19> logo;
    logo.fill(framed());
    logo[0] = "====================== VORAN - GRMT ======================";
    // The ten drawing lines land in logo[3] to logo[12]. The border and nine blanks put their
    // first character in column 11.
    for (std::size_t i = 0; i < kLogoDrawing.size(); ++i)
        logo[3 + i] = framed(std::string(9, ' ') + kLogoDrawing[i]);
    // Version text in columns 5-36, version date in columns 47-54.
    logo[15] = framed("   " + nompr.version() + std::string(10, ' ') + nompr.date());
    logo[16] = "=   =============                             ========   =";
    logo[18] = rule('=', kPictureWidth);

    std::array<std::string, 7> iden;
    iden.fill(framed());
    iden[0] = iden[6] = rule('=', kPictureWidth);
    iden[2] = framed("         Nom de l'etude : " + etumo.study().substr(0, 20));
    iden[4] = framed("         Nom du  modele : " + etumo.model().substr(0, 20));

    const int32_t unit = esexe.listing_unit;
    auto gap = [unit] {
        // As in Fortran, three slashes end four records, so one gap is eight empty lines.
        fwrite(unit, "(///)");
        fwrite(unit, "(///)");
    };
    gap();
    for (const std::string &line : inst) fwrite(unit, "(35X,A58)", line);
    gap();
    for (const std::string &line : logo) fwrite(unit, "(35X,A58)", line);
    gap();
    for (const std::string &line : iden) fwrite(unit, "(35X,A58)", line);
}

void mirclc() {
    const int32_t screen = eclav.screen;
    // Columns 28 to 35 hold the first eight characters of the version only when vrsgen took its
    // "VS" or "VT" branch. In the other layout the version starts at column 24, so these are its
    // characters 5 to 12.
    const std::string kind = sub(nompr.text, 28, 35);
    if (kind == "STANDARD" || kind == "Beta-TES")
        long_banner(screen);
    else
        short_banner(screen);
    nouvel();
}

} // namespace voran
