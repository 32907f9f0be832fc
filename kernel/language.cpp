/*
 * Chooses the language of the program and then offers the user the news file. deflan reads the
 * installed languages from a configuration file into fixed-width entries, chlang picks one of
 * them, by a menu when there are several, and deflan passes EN or FR on to lifit2. nouvel takes
 * its question from the vocabulary, so it can run only once that is filled. The functions share
 * the names in varenv and ficonf and the units in eclav, which must be set beforehand.
 */
#include "kernel/language.hpp"

#include "kernel/config.hpp"
#include "kernel/dialogue.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

constexpr std::size_t kEntry = kLanguageEntryWidth;
// An entry is the key in 10 characters followed by the label in 32, 42 in all; the comparison in
// deflan relies on the key coming first.
constexpr std::size_t kEntryKey = 10;
constexpr std::size_t kEntryLabel = 32;

// The menu is written before the vocabulary is filled: its texts are fixed.
constexpr std::string_view kMenuTitle = "       LANGUE UTILISEE :             ";
constexpr std::string_view kMenuPrompt = "                           Votre choix (RC=stop)..: ";

std::string name_of(std::string_view padded) { return std::string(trim_right(padded)); }

// Leaving the menu is leaving the dialogue: a normal end (exit status 0).
[[noreturn]] void leave_menu() { stop_at_once({}, 0); }

// Text of a key in the vocabulary, first line, up to `width` characters,
// blank-padded to `width`; length receives its returned length.
std::string vocabulary_text(std::string_view key, int32_t width, int32_t &length) {
    // vocabu fills an array of lines, so a single text needs an array of one element.
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(width), ' ');
    vocabu(key, lines, width, length, 1);
    return lines(1);
}

} // namespace

void deflan(std::string_view /*program_code*/, int32_t /*n*/) {
    const std::string env = name_of(varenv.name);
    const std::string file = name_of(ficonf.language);
    std::string path(200, ' ');
    int32_t lpath = 0;
    fipath(env, file, static_cast<int32_t>(file.size()), 0, path, lpath);

    int32_t unit = 0;
    ficop(sub(path, 1, lpath), "SEQUENTIAL", "FORMATTED", "PERMANENT", unit);

    FArray<std::string> entries(kLanguageEntries);
    for (int32_t i = 1; i <= kLanguageEntries; ++i) entries(i) = std::string(kEntry, ' ');
    int32_t count = 0;
    std::string key(20, ' '), value(42, ' ');
    for (;;) {
        int32_t lkey = 0, lvalue = 0, status = 0;
        liconf(key, lkey, value, lvalue, status, unit);
        // Status 2 ends the file and status 1 marks a line that gives no entry; any other status
        // is taken as a key with its value.
        if (status == 2) break;
        if (status == 1) continue;
        // The entry table holds 10 entries; a longer file keeps its first 10.
        if (count >= kLanguageEntries) continue;
        count = count + 1;
        const std::string k = sub(key, 1, std::min<int32_t>(lkey, kEntryKey));
        const std::string v = sub(value, 1, std::min<int32_t>(lvalue, kEntryLabel));
        entries(count) = fixed(k, kEntryKey) + fixed(v, kEntryLabel);
    }
    // Closed before the choice is made, because chlang may end the run without returning here.
    ficclo(unit);

    std::string chosen(kEntry, ' ');
    chlang(count, entries, chosen);

    // Only the first 8 characters of the key count, letter case included.
    const std::string code = chosen.compare(0, 8, "voca_cgb") == 0 ? "EN" : "FR";
    // A key "voca_cgb" gives EN and any other key gives FR, so a further language in the file
    // would appear in the menu but select French.
    lifit2(fixed(code, kEntry));
}

void chlang(int32_t n, const FArray<std::string> &entries, std::string &chosen) {
    const int32_t screen = eclav.screen;
    // A single language is taken without a question, so such an installation also works without
    // the dialogue.
    if (n == 1) {
        chosen = fixed(entries(1), kEntry);
        return;
    }
    if (n < 1) {
        for (const char *text : {"", "Erreur d'installation", "--------------------- ", " Installation error", ""})
            lwrite(screen, text);
        stop_at_once({});
    }
    if (!language_menu_interactive) {
        stop_at_once({" **** Plusieurs langues installees : le choix de la langue demande le dialogue ****",
                      "      Several languages installed: choosing the language needs the dialogue"});
    }

    fwrite(screen, "(///23X,A,/)", kMenuTitle);
    // I2 leaves two digits for the number, enough for the 10 entries the table can hold.
    for (int32_t i = 1; i <= n; ++i) fwrite(screen, "(23X,A,' =',I2)", fixed(entries(i), kEntry), i);
    // The format is built at run time because osgen supplies the descriptor that ends the prompt.
    const std::string prompt_format = "(A," + osgen.prompt() + ")";
    for (;;) {
        lwrite(screen, "");
        fwrite(screen, prompt_format, kMenuPrompt);
        std::string answer(4, ' ');
        // The end of the keyboard is an empty answer, which ends the run.
        if (fread(eclav.keyboard, "(A)", answer) != IO_OK) answer = std::string(4, ' ');
        if (answer[0] == 'S' || answer[0] == 's') leave_menu();
        int32_t value = 0, flag = 0;
        deconi(answer, 4, value, flag);
        // An empty answer reads as 0 and leaves, as the RC=stop of the prompt announces. With two
        // languages, 2 selects the second, while 3 or -1 asks again.
        if (value == 0) leave_menu();
        if (value < 0 || value > n) continue;
        chosen = fixed(entries(value), kEntry);
        return;
    }
}

void nouvel() {
    int32_t length = 0;
    const std::string yes_upper = vocabulary_text("OUIMAJUS1L", 1, length);
    const std::string yes_lower = vocabulary_text("OUIMINUS1L", 1, length);
    const std::string yes_no = vocabulary_text("OUINON", 3, length);
    const std::string enter = vocabulary_text("RC", 2, length);
    int32_t lno = 0;
    const std::string no = vocabulary_text("NON", 4, lno);

    const std::string env = name_of(varenv.name);
    const std::string file = name_of(ficonf.news);
    std::string path(200, ' ');
    int32_t lpath = 0;
    fipath(env, file, static_cast<int32_t>(file.size()), 2, path, lpath);
    // No path means there is no news to offer, so the user is asked nothing.
    if (lpath == 0) return;

    int32_t lquestion = 0;
    const std::string text = vocabulary_text("LIRENOUVEL", 64, lquestion);
    const std::string question = fixed(sub(text, 1, lquestion) + " (" + yes_no + "," + enter + "=" +
                                           sub(no, 1, lno) + ") : ",
                                       64);
    std::string answer(1, '\0');
    // The question was padded to 64 characters; trimming it and adding 1 keeps just the blank
    // after the colon. A text of 20 characters and a "no" of 3 give 20 + 2 + 3 + 1 + 2 + 1 + 3 + 4
    // = 36 characters, and 36 are passed.
    qra(sub(question, 1, len_trim(question) + 1), answer);
    // The answer is one character and starts as a null, which matches neither letter, so anything
    // but an explicit yes skips the news.
    if (answer != yes_lower && answer != yes_upper) return;

    int32_t unit = 0;
    ficop(sub(path, 1, lpath), "SEQUENTIAL", "FORMATTED", "PERMANENT", unit);
    // The news is only shown: each line whole.
    for (;;) {
        std::string line;
        // The end of the file and a read error both end the display, and the unit is closed either
        // way.
        if (io_read_line(unit, line) != IO_OK) break;
        wlig("e", line);
    }
    ficclo(unit);
}

} // namespace voran
