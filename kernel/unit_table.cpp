#include "kernel/unit_table.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <vector>

namespace voran {

namespace {

constexpr int32_t FIRST_UNIT = 15;
constexpr int32_t LAST_UNIT = 39;
constexpr int32_t ALL_UNITS = 999;
const std::string FREE_SLOT = "   ";

char first_letter(std::string_view s) { return s.empty() ? ' ' : s.front(); }

// A character result keeps the caller's width: the word cut or blank-padded.
void put_word(std::string &out, std::string_view word) { out = fixed(word, out.size()); }

[[noreturn]] void ficop_stop(const std::string &french, const std::string &english) {
    stop_at_once({"STOP in subr. FICOP :", french, english});
}

} // namespace

void ficop(std::string_view name, std::string_view access, std::string_view form, std::string_view life,
           int32_t &unit) {
    // The name from its first to its last non-blank character.
    int32_t first = 1;
    int32_t last = 0;
    frazdf(name, first, last);
    const std::string file = sub(name, first, last);
    const bool imposed = trim_right(access) == "IMPOSE";

    int32_t u = 0;
    if (imposed) {
        // The slot of an imposed unit is not checked; the unit itself must
        // be one of the table's.
        if (unit < FIRST_UNIT || unit > LAST_UNIT)
            stop_at_once({fformat1("(A,I9)", "STOP in subr. FICOP : NUNIT=", unit), "unite imposee hors de 15 a 39",
                          "imposed unit outside 15 to 39"});
        u = unit;
    } else {
        for (int32_t k = FIRST_UNIT; k <= LAST_UNIT; ++k)
            if (cfic.slot(k) == FREE_SLOT) {
                u = k;
                break;
            }
        if (u == 0) stop_at_once({"STOP in subr. FICOP : ", "trop de fichiers ouverts", "too many files open"});
    }

    char a = 'Q';
    if (!imposed) {
        switch (first_letter(access)) {
        case 'S':
        case 'Q': a = 'Q'; break;
        case 'D': a = 'D'; break;
        case 'A': a = 'A'; break;
        default: ficop_stop("mode d'acces non reconnu", "unknown access mode");
        }
    }
    char f = 'F';
    switch (first_letter(form)) {
    case 'F': f = 'F'; break;
    case 'B':
    case 'U': f = 'B'; break;
    default: ficop_stop("mode de formatage non reconnu", "unknown formatting mode");
    }
    char l = 'P';
    switch (first_letter(life)) {
    case 'P':
    case 'U': l = 'P'; break;
    case 'T':
    case 'S': l = 'T'; break;
    default: ficop_stop("mode de conservation non reconnu", "unknown saving mode");
    }

    cfic.set_slot(u, std::string{a, f, l});
    unit = u;
    // An imposed unit is reconnected, as an open of a connected unit does.
    if (imposed) io_close(u);

    const std::string system(trim_right(osgen.system()));
    const int64_t direct_recl = int64_t{acdir.ndir} * acdir.iclb * alloc.per_word;

    IoOpenSpec spec;
    spec.form = f == 'F' ? IoForm::Formatted : IoForm::Unformatted;
    spec.status = l == 'T' ? IoStatus::Scratch : IoStatus::Unknown;
    if (l == 'P') spec.name = file;
    if (a == 'D') {
        spec.access = IoAccess::Direct;
        spec.recl = direct_recl;
    } else {
        spec.access = a == 'A' ? IoAccess::Append : IoAccess::Sequential;
        // That system wants binary sequential files opened with a record
        // length, which the file layer keeps as the longest record allowed.
        if (system == "AEGIS" && f == 'B')
            spec.recl = a == 'Q' ? int64_t{acdir.nseq} * acdir.iclb * alloc.per_word : direct_recl;
        // That system reaches a named sequential file without opening it:
        // the unit is recorded only.
        if (system == "VMS" && l == 'P') return;
    }

    std::string reason;
    if (io_open(u, spec, &reason) != IO_OK) {
        cfic.set_slot(u, FREE_SLOT);
        if (l == 'T')
            ficop_stop("creation impossible d'un fichier temporaire : " + reason,
                       "cannot create a scratch file: " + reason);
        ficop_stop("ouverture impossible du fichier " + file + " : " + reason,
                   "cannot open file " + file + ": " + reason);
    }
    if (system == "AIX" && a == 'Q') io_rewind(u);
}

void fiolnw(int32_t nature, int32_t age, std::string &access, std::string &form, std::string &life) {
    switch (nature) {
    case 1:
        put_word(access, "SEQUENTIAL");
        put_word(form, "FORMATTED");
        break;
    case 2:
        put_word(access, "SEQUENTIAL");
        put_word(form, "UNFORMATTED");
        break;
    case 3:
        put_word(access, "DIRECT");
        put_word(form, "UNFORMATTED");
        break;
    default: ervali("FIOLNW", "NATUR", nature);
    }
    switch (age) {
    case 2: put_word(life, "TEMPORAIRE"); break;
    case 3: put_word(life, "PERMANENT"); break;
    case 0: msgerr("FIOLNW", 901, 1, 9999);
    case 1: msgerr("FIOLNW", 902, 1, 9999);
    default: ervali("FIOLNW", "IAGE", age);
    }
}

void ficclo(int32_t &unit) { firacl("CLO", unit); }

void ficraz(int32_t &unit) { firacl("RAZ", unit); }

void firacl(std::string_view action, int32_t &unit) {
    const bool raz = action.substr(0, 3) == "RAZ";
    int32_t first = unit;
    int32_t last = unit;
    bool single = true;
    if (unit == 0) return;
    if (unit == ALL_UNITS) {
        first = FIRST_UNIT;
        last = LAST_UNIT;
        single = false;
    } else if (unit < FIRST_UNIT || unit > LAST_UNIT) {
        stop_at_once({fformat1("(A,I9)", "STOP in subr. FIRACL : NUNIT=", unit)});
    }

    for (int32_t u = first; u <= last; ++u) {
        const std::string slot = cfic.slot(u);
        if (slot == FREE_SLOT) continue;
        if (!io_is_open(u)) {
            // Recorded but never opened (a system variant): nothing to close.
        } else if (slot[2] == 'T') {
            io_close(u);
        } else if (raz && single) {
            io_close(u, true);
        } else if (slot[0] == 'D') {
            io_close(u);
        } else {
            // A permanent sequential file that holds no record is removed,
            // but only when this run created it or emptied it: an empty
            // input file handed to the run is the user's and stays.
            io_rewind(u);
            int status;
            if (slot[1] == 'F') {
                std::string line;
                status = io_read_line(u, line);
            } else {
                std::vector<unsigned char> record;
                status = io_read_record(u, record);
            }
            io_close(u, status == IO_EOF && io_created_by_run(u));
        }
        cfic.set_slot(u, FREE_SLOT);
    }
    if (single) unit = 0;
}

void inqufi(std::string_view name, int32_t &exists) { exists = io_file_exists(trim_right(name)) ? 1 : 0; }

} // namespace voran
