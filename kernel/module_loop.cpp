#include "kernel/module_loop.hpp"

#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/startup.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/version.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <string>

namespace voran {

namespace {

// The first four characters of every record, in file order.
template <class Visit> void scan_keywords(int32_t unit, Visit visit) {
    std::string word(4, ' ');
    while (fread(unit, "(A4)", word) == IO_OK) visit(word);
}

} // namespace

// The words that a module sets for its own time and that no later module
// may inherit: the phased activation of the groups (option ACT), the
// matrix symmetry flag and the solver, the equations the listing's notes
// named, what the element loops hold from their last reads.  Every module starts from them; a module that needs another value
// sets it itself.
void clean_module_start() {
    set_model_equations(0);
    murta.words(1) = 0;
    asse.nsym = 0;
    types::isolv = 0;
    // The listing's notes name their equations once in each module, and
    // nothing read for the module before stands for this one's reads.
    forget_module_notes();
    forget_element_caches();
}

void rpvora() {
    tcdtnl.value = 0;
    tvplas.nvar = 0;
    datafo.value = 1;

    vqlogo();
    wlig("l", " ");
    wlig("l", " ");

    forget_run_inputs();
    int32_t unit = 0;
    ficouv("data", unit);
    io_refuse_non_finite_reals(unit);
    cjdd.unit = unit;
    esexe.data_unit = unit;

    // Facts needed before any module runs: a sparse solver asked for
    // somewhere, and which swelling module is present.
    multif.value = 0;
    scan_keywords(unit, [](const std::string &w) {
        if (w.compare(0, 3, "MUL") == 0 || w.compare(0, 3, "PAR") == 0) multif.value = 1;
    });
    io_rewind(unit);
    alkrgi.value = 0;
    scan_keywords(unit, [](const std::string &w) {
        if (w == "ALKA") alkrgi.value = 1;
        if (w == "RGIB") alkrgi.value = 2;
    });

    io_rewind(unit);
    std::string run_word(8, ' ');
    int32_t length = 0;
    rlig("data", run_word, length);
    if (run_word == "TEST    ") {
        typex.value = 0;
    } else if (run_word == "EXEC    ") {
        typex.value = 1;
    } else {
        wlig("l+e", " ");
        wlig("l+e", " ");
        if (length == 0) msgerr("RPVORA", 402, 1, 9999);
        msg403("RPVORA", run_word.substr(0, static_cast<std::size_t>(length)));
    }

    FArray<std::string> call_text(1);
    call_text(1) = std::string(64, ' ');
    int32_t call_length = 0;
    vocabu("APPELMODUL", call_text, 64, call_length, 1);
    const std::string calling = " " + call_text(1).substr(0, static_cast<std::size_t>(call_length)) + " ";

    for (;;) {
        modex.keyword = std::string(4, ' ');
        if (fread(unit, "(A4)", modex.keyword) != IO_OK) break;
        if (modex.keyword == "    ") continue;
        wlig("e", calling + modex.keyword);
        if (modex.keyword == "STOP") break;
        if (modex.keyword == "MECR" && datafo.value == 0) {
            macrit();
            datafo.value = 1;
        }
        const ModuleEntry *module = find_module(modex.keyword);
        if (module == nullptr) msg500("RPVORA", modex.keyword);
        require_model_stage(module->keyword, module->needs);
        clean_module_start();
        module->driver();
    }

    macrit();
    gesmem();
    ficclo(cjdd.unit);
}

void require_model_stage(std::string_view keyword, ModelStage needs) {
    std::string_view missing;
    if (needs != ModelStage::None && !model::vcorg.allocated())
        missing = "COOR";
    else if (needs == ModelStage::Elements && !model::kpnte.allocated())
        missing = "ELEM";
    if (missing.empty()) return;
    const std::string module(keyword), before(missing);
    print_empty_line();
    print_message(" **** le module " + before + " doit preceder le module " + module + " ****");
    print_message(" **** module " + before + " must come before module " + module + " ****");
    gsterr("BL" + module, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

[[noreturn]] void rnsvor(std::string_view keyword) {
    auto text = [](std::string_view key) {
        FArray<std::string> lines(1);
        lines(1) = std::string(128, ' ');
        int32_t length = 0;
        vocabu(key, lines, 128, length, 1);
        return lines(1).substr(0, static_cast<std::size_t>(length));
    };
    wlig("l+e", " ");
    wlig("l+e", " ");
    wlig("l+e", " **** " + text("MSGERR502A") + " " + std::string(trim_right(keyword)) + " " + text("MSGERR502B") +
                    " ****");
    wlig("l+e", "      ---> " + text("ARRETPROGR"));
    gsterr("RNSVOR", 502, 1);
    // gsterr returns only for a normal end.
    throw RunStop{1};
}

void blppor() { rnsvor("PPOR"); }
void bllico() { rnsvor("LICO"); }
void blcsns() { rnsvor("CSNS"); }

} // namespace voran
