// TABOUT's program body and dialogue: the study, the model and the extension
// name the results file and its text copy.
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "tabout/tabout.hpp"

#include <algorithm>

namespace voran::tabout {
namespace {

constexpr std::size_t NAME_WIDTH = 20;
constexpr std::size_t EXT_WIDTH = 4;
constexpr std::size_t FILE_NAME_WIDTH = 48;

std::string fit(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

// The answer's first `width` characters, blank-padded.  The dialogue cannot
// go on without a keyboard: at its end the run stops with a message.
std::string ask(std::string_view key, std::size_t width) {
    afmesg(key, 2);
    std::string record;
    const int status = io_read_line(files.keyboard, record);
    // The prompt left its line open; end it so that what follows starts a line.
    io_write_line(files.screen, "");
    if (status != IO_OK) {
        afmesg("FIN_DES_REPONSES_CLAVIER", 3);
        sortie();
        tabout_stop();
    }
    return fit(record, width);
}

// The non-blank part of an answer: first to last non-blank character.
std::string piece(std::string_view answer) {
    int32_t first = 0, last = 0;
    frazdf(answer, first, last);
    if (last < first) return {};
    return std::string(answer.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

} // namespace

void initia() {
    files = Files{};
}

void exrsv4() {
    const std::string study = ask("QNETUD", NAME_WIDTH);
    const std::string model = ask("QNMODL", NAME_WIDTH);
    files.ext_in = ask("QNEXT", EXT_WIDTH);

    const std::string stem = piece(study) + files.model_sep + piece(model) + files.ext_sep;
    const std::string results_name = fit(stem + piece(files.ext_in), FILE_NAME_WIDTH);

    // The results file must exist: a mistyped name is reported, not created
    // empty.
    IoOpenSpec spec;
    spec.name = piece(results_name);
    spec.access = IoAccess::Direct;
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Old;
    spec.recl = 1000;
    const bool opened = io_open(files.results, spec) == IO_OK;
    afmesg("BLANC", 3);
    afmesg("OUV_FIC", 2);
    lwrite(files.screen, results_name, "(", files.results, ")");
    if (!opened) {
        afmesg("FICHIER_RESULTATS_INTROUVABLE", 3);
        sortie();
        tabout_stop();
    }

    const std::string text_name = fit(stem + files.ext_out, FILE_NAME_WIDTH);
    afmesg("OUV_FIC", 2);
    lwrite(files.screen, text_name, "(", files.text, ")");
    IoOpenSpec text_spec;
    text_spec.name = piece(text_name);
    text_spec.status = IoStatus::Replace;
    std::string error;
    if (io_open(files.text, text_spec, &error) != IO_OK) {
        afmesg("ERREUR_OUVERTURE_FICHIER_TEXTE", 3);
        lwrite(files.screen, error);
        io_close(files.results);
        sortie();
        tabout_stop();
    }

    extabo();

    io_close(files.results);
    io_close(files.text);
}

int tabout_program() {
    int status = 0;
    try {
        tabout_main();
    } catch (const RunStop &stop) {
        status = stop.exit_status;
    }
    // After a stop what was written stays: both files are closed and kept.
    io_close(DATASETS_UNIT);
    io_close(files.results);
    io_close(files.text);
    io_flush_all();
    return status;
}

void tabout_main() {
    initia();
    fmvoca("FR");
    entete();
    exrsv4();
    sortie();
}

} // namespace voran::tabout
