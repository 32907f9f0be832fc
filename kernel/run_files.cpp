#include "kernel/run_files.hpp"

#include "kernel/arrlec.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace voran {

namespace {

constexpr int32_t FIRST_UNIT = 15;
constexpr int32_t LAST_UNIT = 39;
const std::string FREE_SLOT = "   ";

// The kinds ficouv knows, in the order they are searched (by their first
// four letters), with the form of their file.  The run's own output files
// are opened empty so that nothing of an earlier run of the same names
// passes for this run's; the data file and the mesh file are inputs and are
// opened as they stand.
struct Kind {
    std::string_view word;
    bool binary;
    bool opened_empty;
};
constexpr std::array<Kind, 13> KINDS = {{
    {"list", false, true},
    {"conto", false, false},
    {"supel", false, false},
    {"mail", true, false},
    {"liais", true, false},
    {"data", false, false},
    {"resu", true, true},
    {"post", false, false},
    {"benso", true, false},
    {"rsv4", true, false},
    {"cfor", false, true},
    {"mesg", false, false},
    {"rebt", true, false},
}};

// Reserved names: 1 the error file, 2-5 the files of the results formatter
// and of the plotting tools, 6 and 7 the kinds "conto" and "supel", 8 the
// binary mesh file, 9 the link file, 10 blank.
constexpr std::array<std::string_view, 10> RESERVED = {"error", "tabou", "datas", "gmsh ", "trace",
                                                       "conto", "super", "mail ", "liais", "     "};

const std::string FILE_NAME_LABEL = "NOM DE FICHIER EXTERNE";

[[noreturn]] void open_refused(std::string_view routine, const std::string &file, const std::string &reason) {
    stop_at_once({"STOP in subr. " + std::string(routine) + " :",
                  "ouverture impossible du fichier " + file + " : " + reason,
                  "cannot open file " + file + ": " + reason});
}

// Record length in bytes of the direct-access results file.
int64_t results_record_length() { return int64_t{acdir.iclb} * fadres.values_per_rec; }

// Reopens `unit`, already opened on `file` by ficop, with the given spec;
// the slot keeps the letters ficop wrote unless `slot` is given.
void reopen(std::string_view routine, int32_t unit, const IoOpenSpec &spec, const std::string &slot = "") {
    io_close(unit);
    std::string reason;
    if (io_open(unit, spec, &reason) != IO_OK) {
        cfic.set_slot(unit, FREE_SLOT);
        open_refused(routine, spec.name, reason);
    }
    if (!slot.empty()) cfic.set_slot(unit, slot);
}

// Deletes the file that ficop has just opened on `unit`; a file that stays
// is tried again once a second, at most 101 more times.
void delete_results_file(int32_t unit, const std::string &file) {
    io_close(unit, true);
    for (int retry = 0; retry < 101 && io_file_exists(file); ++retry) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        IoOpenSpec old;
        old.name = file;
        old.form = IoForm::Unformatted;
        old.status = IoStatus::Old;
        if (io_open(unit, old) == IO_OK) io_close(unit, true);
    }
    if (io_file_exists(file)) msgerr("FICOUV", 904, 1, 9999);
}

// The files this run took as inputs from outside, and the files it has
// opened to write: an output is never one of the first; a file of the
// second that a module reads later is the run's own, not an input.  Kept by
// name; compared by identity when they exist, so that another spelling of a
// path or a link is recognised.
std::vector<std::string> run_inputs, run_outputs;

bool among(const std::vector<std::string> &files, const std::string &file) {
    for (const std::string &f : files)
        if (same_file(file, f)) return true;
    return false;
}

[[noreturn]] void name_line_missing(int32_t flag) {
    arrlec("xxxx", "    ", 0, flag, fixed(FILE_NAME_LABEL, 28), eclav.screen, esexe.listing_unit, esexe.data_unit);
}

} // namespace

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    const bool ea = ::stat(a.c_str(), &sa) == 0, eb = ::stat(b.c_str(), &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb) return false;
    std::error_code error;
    const auto pa = std::filesystem::weakly_canonical(a, error);
    if (error) return a == b;
    const auto pb = std::filesystem::weakly_canonical(b, error);
    if (error) return a == b;
    return pa == pb;
}

// The run's inputs and the files it has open: the data file, the mesh file
// (read by COOR, written at the end of the run), every file named in the
// data for reading, and whatever a unit of the table holds open now.
bool is_read_or_open_by_run(const std::string &file) {
    if (among(run_inputs, file)) return true;
    std::string mesh(256, ' ');
    finom("mail", mesh);
    if (same_file(file, trim(mesh))) return true;
    for (int32_t u = FIRST_UNIT; u <= LAST_UNIT; ++u)
        if (io_is_open(u) && !io_file_name(u).empty() && same_file(file, io_file_name(u))) return true;
    return false;
}

void refuse_output_over_input(std::string_view routine, const std::string &file) {
    print_empty_line();
    print_message(" **** Le fichier " + file + " est lu ou ecrit par ce calcul : il ne peut etre remplace ****");
    print_message(" **** File " + file + " is read or written by this run: it cannot be replaced ****");
    print_message("      ---> choisir un autre nom / choose another name");
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

void check_output(std::string_view routine, const std::string &file) {
    if (is_read_or_open_by_run(file)) refuse_output_over_input(routine, file);
}

void open_output(std::string_view routine, const std::string &file, std::string_view access, std::string_view form,
                 std::string_view life, int32_t &unit) {
    check_output(routine, file);
    ficop(file, access, form, life, unit);
    note_run_output(file);
}

void ininom() {
    for (int32_t k = 1; k <= 10; ++k) cnoms.name(k) = std::string(RESERVED[static_cast<std::size_t>(k - 1)]);
}

void finom(std::string_view kind, std::string &name) {
    const std::string k4 = fixed(kind, 4);
    std::string study = etumo.study();
    std::string model = etumo.model();
    std::string extension = osclc.sfx(1);

    if (k4 == "rsv4" || k4 == "cfor" || k4 == "mesg" || k4 == "rebt") extension = k4;
    if (k4.compare(0, 3, "lia") == 0) {
        model = cnoms.name(9);
        extension = osclc.sfx(2);
    } else {
        switch (k4[0]) {
        case 'l': extension = osclc.sfx(3); break;
        case 'm':
            if (k4 != "mesg") {
                model = cnoms.name(8);
                extension = osclc.sfx(4);
            }
            break;
        case 'r':
            if (k4 != "rsv4" && k4 != "rebt") extension = osclc.sfx(4);
            break;
        case 'p':
        case 'b': extension = osclc.sfx(5); break;
        // The two formatted kinds of other programs take their reserved
        // name in place of the model name, so that they never meet the
        // data file of a model.
        case 'c':
            if (k4 == "cont") model = cnoms.name(6);
            break;
        case 's':
            if (k4 == "supe") model = cnoms.name(7);
            break;
        default: break;
        }
    }

    int32_t ls = 0, lm = 0;
    lonmot(study, ls);
    lonmot(model, lm);
    const std::string full = study.substr(0, static_cast<std::size_t>(ls)) + osclc.cpar1() +
                             model.substr(0, static_cast<std::size_t>(lm)) + osclc.cpar2() + fixed(extension, 4);
    name = fixed(full, name.size());
}

void ficouv(std::string_view kind, int32_t &unit) {
    std::string name(48, ' ');
    finom(kind, name);

    const std::string k4 = fixed(kind, 4);
    const Kind *found = nullptr;
    for (const Kind &k : KINDS)
        if (fixed(k.word, 4) == k4) {
            found = &k;
            break;
        }
    if (found == nullptr) {
        wlig("l+e", " ");
        wlig("l+e", " " + k4 + " :");
        msgerr("FICOUV", 903, 1, 9999);
    }

    ficop(name, "SEQ", found->binary ? "BIN" : "FORM", "PERM", unit);
    const std::string file = trim(name);
    if (k4 == "data" || k4 == "mail") note_run_input(file);
    if (!io_is_open(unit)) return; // a system variant that records the unit without opening it

    const IoForm form = found->binary ? IoForm::Unformatted : IoForm::Formatted;
    if (k4 == "rsv4") {
        // The results file of this run always starts empty: an earlier file
        // of the name is deleted, then made anew for direct access.
        delete_results_file(unit, file);
        IoOpenSpec spec;
        spec.name = file;
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        spec.recl = results_record_length();
        reopen("FICOUV", unit, spec, "DBP");
    } else if (found->opened_empty) {
        IoOpenSpec spec;
        spec.name = file;
        spec.form = form;
        spec.status = IoStatus::Replace;
        reopen("FICOUV", unit, spec);
    }
}

void ficndo(int32_t nature, int32_t age, int32_t &unit, std::string &name) {
    name.assign(name.size(), ' ');
    std::string line;
    const int status = read_line_within(cjdd.unit, line, 256);
    if (status == IO_EOF) name_line_missing(0);
    line = fixed(line, 256);
    if (status != IO_OK || is_blank(line)) name_line_missing(1);

    int32_t first = 0, last = 0;
    frazdf(line, first, last);
    name = fixed(sub(line, first, last), name.size());

    if (age == 1) {
        int32_t exists = 0;
        inqufi(name, exists);
        if (exists == 0) msg404("FICNDO", name);
    }
    int32_t life = age;
    if (age == 0 || age == 1 || age == 3) life = 3;
    if (age == 2) msgerr("FICNDO", 900, 1, 9999);
    // Ages 0 and 3 name a file this run writes.
    if (age != 1) check_output("FICNDO", trim(name));

    std::string access(1, ' '), form(1, ' '), keep(1, ' ');
    fiolnw(nature, life, access, form, keep);
    ficop(name, access, form, keep, unit);
    if (age != 1) note_run_output(trim(name));
    if (age == 1) {
        note_run_input(trim(name));
        // A file the run reads: its reals are checked as the data file's are.
        io_refuse_non_finite_reals(unit);
    }
}

void open_side_file(std::string_view routine, int32_t unit, const std::string &name, bool binary) {
    check_output(routine, name);
    IoOpenSpec spec;
    spec.name = name;
    spec.form = binary ? IoForm::Unformatted : IoForm::Formatted;
    spec.status = IoStatus::Replace;
    std::string reason;
    if (io_open(unit, spec, &reason) != IO_OK) open_refused(routine, name, reason);
    note_run_output(name);
}

void note_run_input(const std::string &file) {
    if (among(run_outputs, file) || among(run_inputs, file)) return;
    run_inputs.push_back(file);
}

void note_run_output(const std::string &file) {
    if (!among(run_outputs, file)) run_outputs.push_back(file);
}

void forget_run_inputs() {
    run_inputs.clear();
    run_outputs.clear();
}

void fv4ndo(int32_t &unit, std::string &name) {
    name.assign(name.size(), ' ');
    std::string line;
    const int status = read_line_within(cjdd.unit, line, name.size());
    if (status != IO_OK) name_line_missing(status == IO_EOF ? 0 : 1);
    // The whole line is the name, leading blanks included.
    name = fixed(line, name.size());

    int32_t exists = 0;
    inqufi(name, exists);
    if (exists == 0) msg404("FV4NDO", name);

    open_results_file("FV4NDO", name, unit);
}

void open_results_file(std::string_view routine, std::string_view name, int32_t &unit) {
    int32_t free_unit = 0;
    for (int32_t u = FIRST_UNIT; u <= LAST_UNIT; ++u)
        if (cfic.slot(u) == FREE_SLOT) {
            free_unit = u;
            break;
        }
    if (free_unit == 0) msgerr(routine, 306, 1, 9999);

    cfic.set_slot(free_unit, "DBP");
    IoOpenSpec spec;
    spec.name = std::string(trim_right(name));
    spec.access = IoAccess::Direct;
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Unknown;
    spec.recl = results_record_length();
    std::string reason;
    if (io_open(free_unit, spec, &reason) != IO_OK) {
        cfic.set_slot(free_unit, FREE_SLOT);
        open_refused(routine, spec.name, reason);
    }
    unit = free_unit;
    note_run_input(spec.name);
    io_refuse_non_finite_reals(unit);
}

void refuse_non_finite_real_in_file(int unit) {
    const std::string module(trim_right(modex.keyword)), file = io_file_name(unit);
    print_empty_line();
    print_message(" **** " + (module.empty() ? "" : "Module " + module + " : ") + "le fichier " + file +
                  " contient un reel qui n'est pas un nombre fini (infini ou NaN) ****");
    print_message(" **** " + (module.empty() ? "" : "Module " + module + ": ") + "file " + file +
                  " holds a real that is not a finite number (an infinity or a NaN) ****");
    stop_at_once({}, 1000);
}

void fictrv(int32_t nature, int32_t &unit) {
    std::string access(1, ' '), form(1, ' '), life(1, ' ');
    fiolnw(nature, 2, access, form, life);
    ficop(" ", access, form, life, unit);
}

} // namespace voran
