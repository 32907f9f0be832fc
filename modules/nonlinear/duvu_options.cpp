// The option lines of module DUVU (ledonl): each three-letter keyword with
// the records that follow it, until the first line that is not an option,
// which is left for the module loop.  The options fill the outputs of the
// reader and the shared records of the non-linear modules, and open the
// files they name.
//
// Files: a file an option writes (STK, REA, SFC, PRS) is never a file that
// INI, REB or the REA re-read opens in the same option list, nor one of the
// run's own files (ficndo refuses this run's inputs and open files; the
// other order, a file read after it was named for writing, is refused here).
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/duvu_safety_factor.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr std::string_view kRoutine = "LEDONL";
constexpr std::size_t kNameWidth = 256;
constexpr int32_t kMaxPhasedGroups = 10000; // room of murta
constexpr int32_t kMaxFsrGroups = 10000;    // room of fseg
constexpr int32_t kMaxPrcNodes = 5000;      // room of preco
constexpr int32_t kMaxNumo = 100;           // room of knumo
constexpr int32_t kMaxTrvCases = 10;        // room of stocha

// The keywords, in the order they are tested.
constexpr std::array<std::string_view, 40> kKeywords = {
    "NDP", "ECM", "INI", "REB", "REA", "SRE", "STK", "ACT", "ARC", "STN", "GMS", "DPL", "DTO", "DLI",
    "CMA", "CR1", "CR2", "CRG", "RFS", "HEC", "CRM", "PRC", "PRS", "DBG", "FSR", "FSC", "GAU", "HPE",
    "TRX", "ERR", "PIL", "ITG", "ITC", "PRT", "RGT", "MUL", "PAR", "SFC", "TRV", "EST"};

bool is_option(std::string_view word) {
    for (std::string_view k : kKeywords)
        if (k == word) return true;
    return false;
}

RecordPlace place_of(const std::string &option) { return RecordPlace{"DUVU", option}; }

// A value read for an option that the model or its table cannot take.
[[noreturn]] void refuse(std::string_view option, std::string_view name, int32_t value) {
    ervali(kRoutine, "DUVU " + std::string(option) + " " + std::string(name), value);
}

void check_range(std::string_view option, std::string_view name, int32_t value, int32_t low, int32_t high) {
    if (value < low || value > high) refuse(option, name, value);
}

// The files the option list opens for reading and the files it names for
// writing, so that no file is both, nor written by two options.
struct ListFiles {
    std::vector<std::string> read, written;

    static bool among(const std::vector<std::string> &names, const std::string &file) {
        for (const std::string &n : names)
            if (same_file(n, file)) return true;
        return false;
    }
    void opened_for_reading(const std::string &name) {
        const std::string file = trim(name);
        if (among(written, file)) refuse_output_over_input(kRoutine, file);
        read.push_back(file);
    }
    // A written file that ficndo has not checked (PRS, opened later).
    void named_for_writing(const std::string &name) {
        const std::string file = trim(name);
        if (among(read, file) || among(written, file)) refuse_output_over_input(kRoutine, file);
        check_output(kRoutine, file);
        written.push_back(file);
    }
    void opened_for_writing(const std::string &name) {
        const std::string file = trim(name);
        if (among(written, file)) refuse_output_over_input(kRoutine, file);
        written.push_back(file);
    }
    std::vector<int32_t> units; // the units this option list opened
};

// Opens the file named on the next line.  A unit that the same option list
// opened before for this word is closed first (the later line wins); a unit
// an earlier module left in the word is not this list's to close.
void open_named_file(int32_t nature, int32_t age, int32_t &unit, std::string &name, ListFiles &files) {
    if (unit > 0 && std::find(files.units.begin(), files.units.end(), unit) != files.units.end()) ficclo(unit);
    unit = 0;
    name.assign(kNameWidth, ' ');
    ficndo(nature, age, unit, name);
    files.units.push_back(unit);
    if (age == 1) files.opened_for_reading(name);
    else files.opened_for_writing(name);
}

// Defaults set on entry; the other words keep their values.
void set_defaults(int32_t &ncourb, int32_t &ndp, double &coef, double &tolsau, int32_t &icod1, int32_t &icod2) {
    ncourb = 0;
    ndp = 0;
    coef = 400.0;
    tolsau = 0.01;
    icod1 = 11;
    icod2 = 11;
    arc.ibrid = 1;
    iterlo.pil = 0;
    stok.kind = stok.gau = stok.merr = 0;
    frep = Frep{};
    mreac = Mreac{};
    freb.unit = 0;
    tbmul.dpl = tbmul.dto = tbmul.strains = tbmul.cma = tbmul.cr1 = tbmul.cr2 = tbmul.crg = tbmul.rfs = 0;
    cphired.value = 0;
    proto = Proto{};
    ihomog.value = 0;
    fsec.mode = 0;
    murta.words(1) = 0;
    preco.in_force = preco.applied = 0;
    stocha.numnod = stocha.numddl = stocha.numcha = stocha.ncharg = 0;
    stocha.cases.fill(0);
    est.asked = 0;
    repmb.flag = 0;
}

void read_reactions(ListFiles &files) {
    const RecordPlace place = place_of("REA ");
    int32_t irea = 0;
    read_values(place, "IREA", irea);
    mreac.irea = irea;
    if (irea == 0) stop_with_text("ERREUR DE DONNEES OPTION REA");
    std::string name(kNameWidth, ' ');
    if (irea == 2) {
        open_named_file(2, 1, mreac.read_unit, name, files);
        freac.text.replace(256, 256, name);
    }
    if (irea == 3) {
        mreac.write_unit = -1;
        return;
    }
    open_named_file(2, 0, mreac.write_unit, name, files);
    freac.text.replace(0, 256, name);
}

void read_storage(int32_t &nstok, FView<int32_t> kincr, int32_t &numo, FView<int32_t> knumo) {
    const RecordPlace place = place_of("STN ");
    read_values(place, "NSTOK", nstok);
    if (nstok < 0) refuse("STN", "NSTOK", nstok);
    if (nstok < plas.nincr) read_array(place, "KINCR(I),I=1,NSTOK", kincr, nstok);
    read_values(place, "NUMO", numo);
    if (numo > kMaxNumo) msgerr(kRoutine, 804, 1, kMaxNumo);
    if (numo < 0) refuse("STN", "NUMO", numo);
    read_array(place, "KNUMO(I),I=1,NUMO", knumo, numo);
    for (int32_t i = 1; i <= numo; ++i) check_range("STN", "KNUMO(I)", knumo(i), 1, codl.nnt);
    read_values(place, "MBIN,MFOR", stok.mbin, stok.mfor);
    std::string name(kNameWidth, ' ');
    if (stok.mbin >= 1) {
        read_values(place, "FICSTO - FIC BIN DE STOCKAGE", name);
        fstok.set_ficsto(name);
    }
    if (stok.mfor >= 1) {
        read_values(place, "FICRES - FIC FORMATTE DE RES", name);
        fstok.set_ficres(name);
    }
    stok.kind = 1;
}

void read_prestress_nodes() {
    const RecordPlace place = place_of("PRC ");
    int32_t nn = 0;
    read_values(place, "NN", nn);
    if (nn > kMaxPrcNodes) stop_at_once({"LE NOMBRE DE NOEUDS POUR PRC EST LIMITE A 5000"});
    if (nn < 0) refuse("PRC", "NN", nn);
    FArray<int32_t> nodes;
    read_new_array(place, "KPRECO(I) I=1,NN - LISTE NDS", nodes, nn);
    for (int32_t i = 1; i <= nn; ++i) check_range("PRC", "KPRECO(I)", nodes(i), 1, codl.nnt);
    read_array(place, "VPRECO(I+1+NN),I=1,NN", preco.values.at(nn + 2), nn);
    preco.values(1) = nn;
    for (int32_t i = 1; i <= nn; ++i) preco.values(1 + i) = nodes(i);
    preco.in_force = 1;
}

// The place of the data file, to come back to it.
int64_t data_place() {
    int64_t place = 0;
    if (io_tell(esexe.data_unit, place) != IO_OK) gsterr(kRoutine, 9999, 1);
    return place;
}

void back_to(int64_t place) {
    if (io_seek(esexe.data_unit, place) != IO_OK) gsterr(kRoutine, 9999, 1);
}

// The first word of the next record, read without moving the data file;
// false when it cannot be read (the end of the file).
bool peek_word(std::string &word) {
    const int64_t place = data_place();
    const bool read = lread(esexe.data_unit, word) == IO_OK;
    back_to(place);
    return read;
}

// PRS: the pore-pressure file, then the optional PV line (the divisor) and,
// after it, the optional IN line: the additive constant (INDPRS 1) or the
// file of initial nodal values (INDPRS 2).  The names keep their 256
// characters.
void read_pore_pressures(ListFiles &files) {
    const RecordPlace place = place_of("PRS ");
    tbmul.prs = 1;
    read_values(place, "FICPRS", fprs.file);
    files.named_for_writing(fprs.file);
    std::string token(3, ' ');
    if (!peek_word(token)) return;
    fprs.initial.assign(kNameWidth, ' ');
    fprs.constant = fprs.divisor = 0.0;
    if (token != "PV ") return;
    read_values(place, "PV", token, fprs.divisor);
    if (!peek_word(token) || token != "IN ") return;
    read_values(place, "IN", token);
    const int64_t in_record = data_place();
    int32_t indprs = 0;
    read_values(place, "INDPRS", indprs);
    back_to(in_record);
    if (indprs == 1) read_values(place, "INDPRS", indprs, fprs.constant);
    else if (indprs == 2) read_values(place, "INDPRS", indprs, fprs.initial);
    else stop_with_text("OPTION PRS/PV/IN / VALEUR DE INDPRS INCORRECTE");
}

// FSR and FSC: the safety-factor search; one of them once per option list.
void read_safety_factor(bool strength_reduction) {
    const std::string option = strength_reduction ? "FSR " : "FSC ";
    const RecordPlace place = place_of(option);
    if (fsec.mode != 0) stop_with_text("CONFLIT ENTRE OPTIONS FSE/FSR");
    if (strength_reduction) {
        fsec.mode = 1;
        read_values(place, "IFSC,FSMIN,FSMAX,FSPRC", fsec.ifsc, fsec.fsmin, fsec.fsmax, fsec.fsprc);
    } else {
        fsec.mode = 2;
        read_values(place, "IFSC,INDFC,FSMIN,FSMAX,FSPRC", fsec.ifsc, fsec.indfc, fsec.fsmin, fsec.fsmax,
                    fsec.fsprc);
    }
    // A precision of zero or below gives no finite number of steps.
    if (fsec.fsmin > fsec.fsmax || fsec.fsprc <= 0.0)
        stop_with_text(strength_reduction ? "erreur donnees FSR" : "erreur données FSC");
    // What the search cannot do is refused here, not when it starts: more
    // than 100 bisections, a load case FSC does not have, prescribed values
    // under FSR.
    if (safety_steps() > kMaxSafetySteps)
        refuse_real_value(kRoutine, "DUVU " + option.substr(0, 3) + " FSPRC", fsec.fsprc);
    if (!strength_reduction) {
        check_range("FSC", "INDFC", fsec.indfc, 1, cchar.nchar);
        return;
    }
    if (cond.nclnz != 0) msgerr(kRoutine, 506, 1, 9999);

    // The optional line "EG" and its group list.
    const int64_t after_values = data_place();
    std::string line;
    if (!next_data_line(line) || line.compare(0, 3, "EG ") != 0) {
        back_to(after_values);
        return;
    }
    const std::string_view label = "IFSC,FSMIN,FSMAX,FSPRC";
    const int64_t list_record = data_place();
    int32_t n = 0;
    read_values(place, label, n);
    if (n > kMaxFsrGroups) stop_with_text("NB MAX DE GROUPES DEPASSE POUR OPTION FSR/EG");
    if (n < 0) refuse("FSR", "N", n);
    back_to(list_record);
    FArray<int32_t> groups;
    read_head_and_list(place, label, detail::refs(n), [&n] { return int64_t{n}; }, groups);
    for (int32_t i = 1; i <= n; ++i) check_range("FSR", "EG", groups(i), 1, elem.ngrpe);
    fseg.words(1) = n;
    for (int32_t i = 1; i <= n; ++i) fseg.words(1 + i) = groups(i);
}


// ITG and ITC: the set-up code of an integration set, 1 or 11.
void read_setup_code(const std::string &option, std::string_view name, int32_t &icod) {
    read_values(place_of(option + " "), name, icod);
    if (icod == 1 || icod == 11) return;
    lwrite(eclav.screen, "mauvaise valeur de " + std::string(name) + " :", icod);
    icod = 11;
    lwrite(eclav.screen, "  ---> " + std::string(name) + " remis a ", icod);
}

// SFC: the node, its degree of freedom and the load case of the curve, and
// the curve file.  A node of 0 draws no curve.
void read_curve(ListFiles &files) {
    const RecordPlace place = place_of("SFC ");
    read_values(place, "NUMNOD,NUMDDL,NUMCHA", stocha.numnod, stocha.numddl, stocha.numcha);
    check_range("SFC", "NUMNOD", stocha.numnod, 0, codl.nnt);
    if (stocha.numnod > 0) {
        const int32_t n = stocha.numnod;
        check_range("SFC", "NUMDDL", stocha.numddl, 1, model::kdlnc(n + 1) - model::kdlnc(n));
    }
    if (stocha.numcha < 1 || stocha.numcha > cchar.nchar) stocha.numcha = 1;
    std::string name(kNameWidth, ' ');
    open_named_file(1, 0, stocha.unit, name, files);
}

void read_virtual_works() {
    const RecordPlace place = place_of("TRV ");
    int32_t ncharg = 0;
    read_values(place, "NCHARG", ncharg);
    // The vocabulary's message for a TRV count (440 tells of too many
    // groups in the mesh), with the count read.
    if (ncharg < 0 || ncharg > kMaxTrvCases) msgerr(kRoutine, 445, 1, ncharg);
    stocha.ncharg = ncharg;
    read_array(place, "NUMCHT(1,NCHARG)", stocha.cases.view(), ncharg);
}

} // namespace

void read_gauss_point_selection(std::string_view module, std::string_view routine, int32_t &nbelm,
                                FView<int32_t> knelm) {
    const RecordPlace place{module, "GAU "};
    const int32_t nelt = elem.nelt;
    const auto check = [&](std::string_view name, int32_t value, int32_t low) {
        if (value < low || value > nelt) ervali(routine, std::string(module) + " GAU " + std::string(name), value);
    };
    read_values(place, "NBELM", nbelm);
    check("NBELM", nbelm, 0);
    if (nbelm != 0) {
        read_array(place, "KNELM(I),I=1,NBELM", knelm, nbelm);
        for (int32_t i = 1; i <= nbelm; ++i) check("KNELM(I)", knelm(i), 1);
    } else {
        nbelm = nelt;
        for (int32_t i = 1; i <= nelt; ++i) knelm(i) = i;
    }
    stok.gau = 1;
    std::string name(kNameWidth, ' ');
    read_values(place, "FICGAU", name);
    fstok.set_ficgau(name);
}


void ledonl(int32_t &nstok, FView<int32_t> kincr, int32_t &numo, FView<int32_t> knumo, int32_t &nbelm,
            FView<int32_t> knelm, FView<int32_t> ksre, int32_t &ncourb, int32_t &ndp, double &coef, double &tolsau,
            int32_t &icod1, int32_t &icod2) {
    set_defaults(ncourb, ndp, coef, tolsau, icod1, icod2);
    ListFiles files;
    std::string name(kNameWidth, ' ');
    for (;;) {
        const int64_t line_place = data_place();
        std::string text(3, ' ');
        int32_t length = 0;
        rlig("data", text, length);
        if (length == 0) return;
        if (!is_option(text)) {
            back_to(line_place);
            return;
        }
        const RecordPlace place = place_of(text + " ");
        if (text == "NDP") ndp = 1;
        else if (text == "ECM") tbmul.ecm = 2;
        else if (text == "INI") {
            open_named_file(2, 1, frep.read_unit, name, files);
            if (esexe.mexe >= 1) affrst(name, 2);
        } else if (text == "REB") {
            open_named_file(2, 1, freb.unit, name, files);
            if (esexe.mexe >= 1) affrst(name, 3);
        } else if (text == "REA") read_reactions(files);
        else if (text == "SRE") read_array(place, "KSRE(I) I=1,NINCR", ksre, plas.nincr);
        else if (text == "STK") {
            open_named_file(2, 0, frep.write_unit, name, files);
            if (esexe.mexe >= 1) affrst(name, 1);
        } else if (text == "ACT") {
            if (elem.ngrpe > kMaxPhasedGroups) refuse("ACT", "NGRPE", elem.ngrpe);
            murta.words(1) = 1;
            read_array(place, "KACTIV(I),I=1,NGRPE", murta.words.at(2), elem.ngrpe);
        } else if (text == "ARC") {
            read_values(place, "IBRID", arc.ibrid);
            read_values(place, "COEF", coef);
            // The arc length is the first solution's length divided by COEF.
            if (!(coef > 0.0)) refuse_real_value(kRoutine, "DUVU ARC COEF", coef);
        } else if (text == "STN") read_storage(nstok, kincr, numo, knumo);
        else if (text == "GMS") {
            read_values(place, "NCOURB", ncourb);
            stok.kind = 2;
        } else if (text == "DPL") tbmul.dpl = 1;
        else if (text == "DTO") tbmul.dto = 1;
        else if (text == "DLI") cphired.value = 1;
        else if (text == "CMA") tbmul.cma = 1;
        else if (text == "CR1") tbmul.cr1 = 1;
        else if (text == "CR2") tbmul.cr2 = 1;
        else if (text == "CRG") tbmul.crg = 1;
        else if (text == "RFS") tbmul.rfs = 1;
        else if (text == "HEC") tbmul.rfs = 2;
        else if (text == "CRM") {
            read_values(place, "ICRM,VXCRM", repmb.value);
            repmb.flag = 1;
        } else if (text == "PRC") read_prestress_nodes();
        else if (text == "PRS") read_pore_pressures(files);
        else if (text == "DBG") {
            read_values(place, "NPAS - integ lois increment.", noli.nsub);
            // The laws divide the increment into NPAS sub-steps.
            if (noli.nsub < 1) refuse("DBG", "NPAS", noli.nsub);
        } else if (text == "FSR" || text == "FSC") read_safety_factor(text == "FSR");
        else if (text == "GAU") {
            read_gauss_point_selection("DUVU", kRoutine, nbelm, knelm);
            files.named_for_writing(fstok.ficgau());
        }
        else if (text == "HPE") ihomog.value = 1;
        else if (text == "ERR") {
            read_values(place, "MERR", stok.merr);
            read_values(place, "TOLSAU", tolsau);
            check_tolerance("DUVU", kRoutine, "TOLSAU", tolsau);
        } else if (text == "PIL") iterlo.pil = 1;
        else if (text == "ITG") read_setup_code(text, "ICOD1", icod1);
        else if (text == "ITC") read_setup_code(text, "ICOD2", icod2);
        else if (text == "PRT") proto.prt = 1;
        else if (text == "RGT") {
            proto.rgt = 1;
            plas.imet = 13;
        } else if (text == "MUL") {
            int32_t ignd = 0, iio = 0;
            read_values(place, "IGND,IIO", ignd, iio);
        } else if (text == "SFC") read_curve(files);
        else if (text == "TRV") read_virtual_works();
        else if (text == "EST") {
            read_values(place, "ITYPEE", est.itypee);
            // The estimator knows one type.
            if (est.itypee != 1) refuse("EST", "ITYPEE", est.itypee);
            est.asked = 1;
        }
        // TRX and PAR are accepted with no effect here.
        afmocl(text);
    }
}

} // namespace voran
