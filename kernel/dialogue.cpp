#include "kernel/dialogue.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>

namespace voran {

namespace {

constexpr int32_t NAME_WIDTH = 80;
constexpr std::size_t ANSWER_WIDTH = 128;

// Set by qra: the keyboard met its end at the last read, so every further
// answer would be blank too.
bool keyboard_at_end = false;

// The text of a one-line vocabulary entry, up to the length the lookup gives.
std::string vtext(std::string_view key, int32_t maxlen = 128) {
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(maxlen), ' ');
    int32_t lmax = 0;
    vocabu(key, lines, maxlen, lmax, 1);
    return lines(1).substr(0, static_cast<std::size_t>(std::clamp(lmax, 0, maxlen)));
}

// The question as asked: the line, then dots up to column 68, a colon in
// column 69 and a blank in column 70; a line reaching column 66 gets " : "
// after its last character instead.
std::string with_leader(const std::string &line) {
    const int32_t w = len_trim(line);
    std::string question = line.substr(0, static_cast<std::size_t>(w));
    if (w < 66) {
        question.resize(68, '.');
        question[static_cast<std::size_t>(w)] = ' ';
        question += ": ";
    } else {
        question += " : ";
    }
    return question;
}

// Asks for a study or model name until one is accepted; returns it,
// blank-filled to 80 characters.
std::string ask_name(std::string_view key, const std::string &current) {
    const int32_t lnom1 = lonom.lnom1;
    const std::string text = vtext(key);
    for (;;) {
        std::string field = fixed(current, NAME_WIDTH);
        int32_t offered = 0;
        lonmot(field, offered);
        offered = std::clamp(offered, 0, std::max(lnom1, 0));

        const std::string line = fixed("        " + text + "  (" + fformat1("(I2)", lnom1) + " " + vtext("CARACMAXCR") +
                                           " " + field.substr(0, static_cast<std::size_t>(offered)) + ", " +
                                           vtext("ZEROAUCUN") + ")",
                                       NAME_WIDTH);
        qra(with_leader(line), field);

        // A name longer than LNOM1 is cut before it is checked, silently.
        int32_t first = 0, last = 0;
        frazdf(field, first, last);
        const int32_t g = std::clamp(std::min(lnom1, last), 0, NAME_WIDTH);
        int32_t code = 0;
        nmjust(std::string_view(field).substr(0, static_cast<std::size_t>(g)), code);
        if (code == 10) return fixed(sub(field, first, g), NAME_WIDTH);
        if (code == 0) stop_at_once({}, 0);

        io_write_line(eclav.screen, "**********  " + vtext("NINTERDIT") + "  **********");
        // Without a keyboard the same refused name would come back forever.
        if (keyboard_at_end)
            stop_at_once({" STOP in DIALFI : plus de reponse au clavier, nom refuse",
                          " STOP in DIALFI : no more answers from the keyboard, name refused"});
    }
}

} // namespace

void qra(std::string_view prompt, std::string &answer) {
    const int32_t screen = eclav.screen;
    const std::string piece = trim(osgen.prompt());
    fwrite(screen, piece.empty() ? "(A,$)" : "(A," + piece + ",$)", prompt);

    std::string record;
    const int status = io_read_line(eclav.keyboard, record);
    keyboard_at_end = status != IO_OK;
    if (status != IO_OK) record.clear();
    if (record.size() > ANSWER_WIDTH) record.resize(ANSWER_WIDTH);

    int32_t first = 0, last = 0;
    frazdf(record, first, last);
    const std::string given = sub(record, first, last);
    // The prompt left its line open: the echo goes on a line of its own.
    io_write_line(screen, "");
    fwrite(screen, "(8X,A)", given);

    if (given == "stop" || given == "STOP") {
        int32_t all = 999;
        ficclo(all);
        stop_at_once({"", ""}, 0);
    }
    if (answer.empty() || given.empty()) return;
    answer = fixed(given, answer.size());
}

void nmjust(std::string_view name, int32_t &code) {
    int32_t f = 0, l = 0;
    frazdf(name, f, l);
    const std::string used = sub(name, 1, l);

    if (l < f) {
        code = -1;
    } else if (used == "0") {
        code = 0;
    } else if (sub(name, f + 1, l - 1).find(' ') != std::string::npos) {
        code = 1;
    } else if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
        code = 2;
    } else if (l <= 4 && [&] {
                   const std::string head = fixed(name, 4);
                   for (int32_t k = 1; k <= 6; ++k)
                       if (head == osclc.sfx(k)) return true;
                   return false;
               }()) {
        code = 3;
    } else if ([&] {
                   for (int32_t k = 1; k <= 10; ++k)
                       if (trim_right(used) == trim_right(cnoms.name(k))) return true;
                   return false;
               }()) {
        code = 4;
    } else if (used.find(osclc.cpar1()) != std::string::npos || used.find(osclc.cpar2()) != std::string::npos ||
               used.find('/') != std::string::npos) {
        // '/' would put the run files in another directory.
        code = 5;
    } else if (l > lonom.lnom1) {
        code = 6;
    } else {
        code = 10;
    }
}

void dialfi() {
    const int32_t screen = eclav.screen;
    io_write_line(screen, "");
    etumo.set_study(ask_name("NOMETUDE", etumo.study()));
    etumo.set_model(ask_name("NOMMODELE", etumo.model()));

    const std::string line = fixed("        " + vtext("ECRANFICH") + " " + " ((" + vtext("EFRCF") + "))", NAME_WIDTH);
    std::string choice(1, ' ');
    qra(with_leader(line), choice);
    const std::string upper = vtext("EMAJUS", 1);
    const std::string lower = vtext("EMINUS", 1);
    if (choice == "0") stop_at_once({}, 0);
    io_write_line(screen, "");
    if (choice == upper || choice == lower)
        esexe.listing_unit = eclav.screen;
    else
        ficouv("list", esexe.listing_unit);

    open_run_files();
}

void open_run_files() {
    ficouv("resu", fresu.unit);
    ficouv("rsv4", fadres.unit);
    ficouv("cfor", fadres.copy_unit);
    ficouv("mesg", messg.unit);
    // The final code replaces this record at the end of the run.
    fwrite(messg.unit, "(I5)", int32_t{9999});
    io_rewind(messg.unit);
    fictrv(2, fchar.unit_vectors);
    fictrv(2, fchar.unit_table);
    fictrv(2, fcond.unit);
}

} // namespace voran
