// Module ZEZE, the driver and the runs of the options: the general
// records, the option word, the eigenmode file's header, the option's
// records and the checks of the beams against the model, the arrays of
// zeze_m, then exeole (CRT, SPC, STA) or exeolet (TMP, GEN).
//
// Data: NGRPP, NELP, ICOOR, ITURB, IAERO, one per line; the option word;
// the eigenmode file's name; the option's records (CRT: INDREF, UMIN, UMAX,
// UDELTA, ITMAX, IFLUT; SPC and STA: ALIM, BLIM, DELTAF, IADMT, IFLUT; TMP
// and GEN: INELP, DT, TEMPS, then an optional line SRE with the NPAS1 flags
// of the stored steps); then the blocks COR (with TUR), ADY (with FLT or
// IND, and AMR) and, for TMP and GEN, PTR.
#include "modules/wind/zeze.hpp"

#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace zeze_m {

namespace {

bool frequency_domain(std::string_view option) { return option == "CRT" || option == "SPC" || option == "STA"; }

void allocate_common() {
    const int64_t nnt = codl.nnt, nelp = profi.nelp;
    for (auto *a : {&vdist, &velev, &vvtsn}) fresh_array(*a, nnt);
    fresh_array(ktytrb, nnt);
    fresh_array(vlarg, profi.ngrpp);
    fresh_array(vlong, nelp);
    fresh_array(vcosdi, 9 * nelp);
    fresh_array(vvtsp, nelp);
    fresh_array(vaerop, 16 * nelp);
    fresh_array(vfstat, 6 * nnt);
}

// The modal and skyline arrays both domains hold.
void allocate_modal(int64_t nvalp) {
    const int64_t neq = reso.neq, nkg = asse.nkg;
    for (auto *a : {&vkgen, &vmgen, &vcgen}) fresh_array(*a, nvalp * nvalp);
    fresh_array(vtrav, neq);
    fresh_array(valp, nvalp);
    fresh_array(vecpr, neq * nvalp);
    fresh_array(vmtrav, 2 * nvalp * nvalp);
    fresh_array(ktrav2, nvalp);
    fresh_array(vamor, nvalp);
    fresh_array(vtemp, nvalp * neq);
    fresh_array(khj, neq);
    fresh_array(klj, neq);
    fresh_array(vkgdd, neq);
    fresh_array(vkgid, nkg);
    fresh_array(vkgsd, nkg);
    fresh_array(vimped, 2 * nvalp * nvalp);
    fresh_array(vmtrav2, 2 * nvalp * neq);
    fresh_array(vmtrav3, 2 * nvalp * neq);
    fresh_array(vecart, nvalp);
}

// The element work and the internal forces of the beams.
void allocate_internal_forces() {
    const int64_t ndle = asse.ndle, nelt = elem.nelt, nsig = cont.nsig;
    fresh_array(kloce, ndle);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vdle, ndle);
    fresh_array(vint, 1);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vui, reso.neq);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vsolli, 18 * int64_t{profi.nelp});
}

// CRT holds 10 words in the spectral tables, SPC and STA 2 NF frequencies.
void allocate_frequency_domain(std::string_view option, const Sizes &s) {
    const int64_t nvalp = s.nvalp, neq = reso.neq, nkg = asse.nkg;
    for (auto *a : {&vaagen, &vbagen}) fresh_array(*a, nvalp * nvalp);
    allocate_modal(nvalp);
    for (auto *a : {&vkgda, &vkgdb}) fresh_array(*a, neq);
    for (auto *a : {&vkgia, &vkgsa, &vkgib, &vkgsb}) fresh_array(*a, nkg);
    fresh_array(knde, neq);
    fresh_array(kcmp, neq);
    fresh_array(vtrans, 2 * nvalp * nvalp);
    const bool crt = option == "CRT";
    const int64_t nfreq = crt ? 10 : 2 * int64_t{s.nf};
    fresh_array(vinteg, crt ? 10 : nfreq * nvalp);
    fresh_array(vfrq, nfreq);
    fresh_array(vtrv, nfreq);
    allocate_internal_forces();
}

void allocate_time_domain(const Sizes &s) {
    const int64_t nvalp = s.nvalp, neq = reso.neq, ndlt = codl.ndlt, nnt = codl.nnt, inelp = tempo.inelp;
    allocate_modal(nvalp);
    fresh_array(kpoutt, inelp);
    fresh_array(knoeud, nnt);
    fresh_array(knodo, nnt);
    fresh_array(vforc, neq);
    for (auto *a : {&vkchp, &vkchpi}) fresh_array(*a, nvalp * nvalp);
    for (auto *a : {&vit1, &vitdt1}) fresh_array(*a, 18 * inelp);
    for (auto *a : {&vqdtjs, &vqpdtjs, &vfaero1}) fresh_array(*a, neq);
    for (auto *a : {&vqdtja, &vqpdtja, &vfaero}) fresh_array(*a, ndlt);
    allocate_internal_forces();
    // The displacements of every degree of freedom pass through vfstat.
    fresh_array(vfstat, std::max(ndlt, 6 * nnt));
    // Step s (0 to NPAS1) is stored when ksre(s + 1) > 0; the data give the
    // first NPAS1 flags, the last step is always stored.
    fresh_array(ksre, int64_t{s.npas1} + 1);
    ksre.fill(1);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, std::max({props, int64_t{cont.nsig} * elem.nelt, ndlt}) + 10000);
    fresh_array(ktrav, ndlt);
}

} // namespace

void allocate(std::string_view option, const Sizes &sizes) {
    allocate_common();
    if (frequency_domain(option))
        allocate_frequency_domain(option, sizes);
    else
        allocate_time_domain(sizes);
}

void release_all() {
    for (auto *a : {&vcorp, &vdist, &velev, &vturb, &vaero, &vflut, &vlarg, &vlong, &vcosdi, &vvtsn, &vvtsp,
                    &vaerop, &vfstat, &vaagen, &vbagen, &vkgen, &vmgen, &vcgen, &vtrav, &valp, &vecpr, &vmtrav,
                    &vamor, &vtemp, &vkgda, &vkgdb, &vkgia, &vkgsa, &vkgib, &vkgsb, &vkgdd, &vkgid, &vkgsd,
                    &vimped, &vmtrav2, &vmtrav3, &vtrans, &vinteg, &vfrq, &vtrv, &vecart, &vcore, &vdle, &vint,
                    &vcone, &vui, &vefc, &vcoel, &vsolli, &vforc, &vkchp, &vkchpi, &vit1, &vitdt1, &vqdtjs,
                    &vqpdtjs, &vfaero1, &vqdtja, &vqpdtja, &vfaero})
        a->deallocate();
    for (auto *a : {&ktytrb, &ktrav2, &khj, &klj, &knde, &kcmp, &kloce, &kinte, &kpoutt, &knoeud, &knodo, &ksre,
                    &ktrav})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace zeze_m

namespace {

constexpr std::size_t kNameWidth = 256;

const RecordPlace kGeneral{"ZEZE"};

// The beams that carry the wind: elements 1 to NELP, each a PT2 of a group
// 1 to NGRPP whose nodes carry six degrees of freedom.
void check_beams() {
    const std::string pt2 = "PT2     ";
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        const std::string number = integer_text(e);
        if (model::ktype(e) != pt2)
            refuse_wind_data("BLEOLE", "l'element " + number + " n'est pas une poutre PT2 (elements 1 a NELP)",
                             "element " + number + " is not a PT2 beam (elements 1 to NELP)");
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > profi.ngrpp)
            refuse_wind_data("BLEOLE",
                             "l'element " + number + " est du groupe " + integer_text(g) + ", au-dela de NGRPP",
                             "element " + number + " belongs to group " + integer_text(g) + ", beyond NGRPP");
        const int32_t first = model::kpnte(e);
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t n = model::knte(first + k);
            if (model::kdlnc(n + 1) - model::kdlnc(n) < 6)
                refuse_wind_data("BLEOLE",
                                 "le noeud " + integer_text(n) + " de l'element " + number +
                                     " n'a pas six degres de liberte",
                                 "node " + integer_text(n) + " of element " + number +
                                     " does not carry six degrees of freedom");
        }
    }
}

// NGRPP, NELP, ICOOR, ITURB, IAERO, each checked against the model or the
// tables it sizes.
void read_general_records() {
    read_values(kGeneral, "NGRPP", profi.ngrpp);
    if (profi.ngrpp > elem.ngrpe) ervali("BLEOLE", "NGRPP", profi.ngrpp);
    read_values(kGeneral, "NELP", profi.nelp);
    if (profi.nelp > elem.nelt) ervali("BLEOLE", "NELP", profi.nelp);
    check_beams();
    read_values(kGeneral, "ICOOR", profi.icoor);
    // The last profile point closes the last turbulence zone.
    if (profi.icoor < 1) ervali("BLEOLE", "ICOOR", profi.icoor);
    read_values(kGeneral, "ITURB", profi.iturb);
    if (profi.iturb < 1) ervali("BLEOLE", "ITURB", profi.iturb);
    read_values(kGeneral, "IAERO", profi.iaero);
    // A coefficient is interpolated on three consecutive points.
    if (profi.iaero < 3) ervali("BLEOLE", "IAERO", profi.iaero);
}

// The option word: the first three characters of the next non-blank line.
std::string read_option_word() {
    const std::string word = read_sub_keyword();
    for (const char *known : {"CRT", "SPC", "TMP", "GEN", "STA"})
        if (word == known) return word;
    unknown_sub_keyword(word);
}

// The eigenmode file, which must exist, and its header: the total mass and
// NVALP (at most NEQ, the modes of this model); the file is left rewound.
int32_t open_eigenmode_file(int32_t &nvalp) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    double mass = 0.0;
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes, unit).get_r8(mass)) msg400("BLEOLE", unit, 4);
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes).get_i4(nvalp)) msg400("BLEOLE", unit, 4);
    if (nvalp < 0 || nvalp > reso.neq) msg400("BLEOLE", unit, 4);
    io_rewind(unit);
    return unit;
}

// int(q) truncated toward zero for a count of table entries; a negative
// count sizes nothing, one beyond the 4-byte integers is refused.
int32_t table_count(double q, std::string_view name) {
    if (!(q < 2147483648.0)) refuse_real_value("BLEOLE", name, q);
    return q < 1.0 ? 0 : static_cast<int32_t>(q);
}

void require_positive(double value, std::string_view name) {
    if (!(value > 0.0)) refuse_real_value("BLEOLE", name, value);
}

// IFLUT points make each table of flutter derivatives: never a negative
// count.  Where they are interpolated (CRT, SPC) they need a segment, the
// last one extended beyond the last reduced speed.
void check_derivative_points(bool interpolated) {
    if (profi.iflut < (interpolated ? 2 : 0)) ervali("BLEOLE", "ZEZE IFLUT", profi.iflut);
}

// The records of the option, and the counts that size its arrays.
zeze_m::Sizes read_option_records(const std::string &word, int32_t nvalp) {
    const std::string option = word + " ";
    const RecordPlace place{"ZEZE", option};
    zeze_m::Sizes sizes;
    sizes.nvalp = nvalp;
    if (word == "CRT") {
        read_values(place, "INDREF", profi.indref);
        if (profi.indref < 1 || profi.indref > codl.nnt) ervali("BLEOLE", "INDREF", profi.indref);
        read_values(place, "UMIN", vcrt.umin);
        read_values(place, "UMAX", vcrt.umax);
        read_values(place, "UDELTA", vcrt.udelta);
        read_values(place, "ITMAX", vcrt.itmax);
        read_values(place, "IFLUT", profi.iflut);
        check_derivative_points(true);
    } else if (word == "SPC" || word == "STA") {
        read_values(place, "ALIM", spec.alim);
        read_values(place, "BLIM", spec.blim);
        read_values(place, "DELTAF", spec.deltaf);
        require_positive(spec.deltaf, "DELTAF");
        sizes.nf = table_count(0.5 * (spec.blim - spec.alim) / spec.deltaf, "NF");
        // The spectral response needs at least one pair of frequencies:
        // BLIM >= ALIM + 2 DELTAF.
        if (word == "SPC" && sizes.nf < 1) refuse_real_value("BLEOLE", "BLIM", spec.blim);
        read_values(place, "IADMT", spec.iadmt);
        read_values(place, "IFLUT", profi.iflut);
        check_derivative_points(word == "SPC");
    } else {
        read_values(place, "INELP", tempo.inelp);
        if (tempo.inelp < 0 || tempo.inelp > profi.nelp) ervali("BLEOLE", "INELP", tempo.inelp);
        read_values(place, "DT", tempo.dt);
        check_step_list(TimeList{"ZEZE", "BLEOLE", "DT"}, 0.0, FView<double>(&tempo.dt, 1), 1, 1);
        read_values(place, "TEMPS", tempo.temps);
        sizes.npas1 = table_count(tempo.temps / tempo.dt, "NPAS1");
        check_implied_steps(TimeList{"ZEZE", "BLEOLE", "DT"}, tempo.temps / tempo.dt, 1, tempo.dt);
        // The variances of the response divide by NPAS1 - 1.
        if (word == "TMP" && sizes.npas1 < 2) refuse_real_value("BLEOLE", "TEMPS", tempo.temps);
    }
    return sizes;
}

// The general data of every option.
void print_general_data(const std::string &option) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'DONNEES GENERALES DU CALCUL',/,5X,27('-'),/)");
    if (option == "TMP" || option == "GEN") {
        fwrite(lu, "(15X,'Nombre de groupes d''elements poutre...........=',I4)", profi.ngrpp);
        fwrite(lu, "(15X,'Nombre d''elements poutre......................=',I4)", profi.nelp);
        fwrite(lu, "(15X,'Nombre de noeuds qui definissent le profil....=',I4)", profi.icoor);
        fwrite(lu, "(15X,'Nombre de zones de turbulence ................=',I4)", profi.iturb);
        fwrite(lu, "(15X,'Nombre de points pour definir les cf. Aero....=',I4,/)", profi.iaero);
        fwrite(lu, "(/,15X,'Type de calcul : CALCUL TEMPOREL')");
        fwrite(lu, "(15X,'Pas de temps :',F10.4)", tempo.dt);
        fwrite(lu, "(15X,'Temps totale de la simulation :',F10.4,//)", tempo.temps);
        return;
    }
    fwrite(lu, "(15X,'Nombre de groupes d''elements poutre...........=',I4)", profi.ngrpp);
    fwrite(lu, "(15X,'Nombre d''elements poutre......................=',I4)", profi.nelp);
    fwrite(lu, "(15X,'Nombre de noeuds qui definissent le profil....=',I4)", profi.icoor);
    fwrite(lu, "(15X,'Nombre des zones de turbulence................=',I4)", profi.iturb);
    fwrite(lu, "(15X,'Nombre de points pour definir les cf. Aero....=',I4)", profi.iaero);
    fwrite(lu, "(15X,'Nombre de points pour definir les cf. Scan....=',I4,/)", profi.iflut);
    if (option == "CRT") {
        fwrite(lu, "(/,15X,'Type de calcul : RECHERCHE DES VITESSES CRITIQUES')");
        fwrite(lu, "(15X,'Noeud de reference :',I4)", profi.indref);
        fwrite(lu, "(15X,'Vitesse initiale :',F10.4)", vcrt.umin);
        fwrite(lu, "(15X,'Vitesse finale :',F10.4)", vcrt.umax);
        fwrite(lu, "(15X,'Increment :',F10.4)", vcrt.udelta);
        fwrite(lu, "(15X,'Nombre max. d''iterations :',I4,//)", vcrt.itmax);
    } else if (option == "SPC") {
        fwrite(lu, "(/,15X,'TYPE DE CALCUL : REPONSE A LA TURBULENCE')");
        fwrite(lu, "(15X,'Frequence initiale :',F10.4)", spec.alim);
        fwrite(lu, "(15X,'Frequence finale :',F10.4)", spec.blim);
        fwrite(lu, "(15X,'Increment :',F10.4)", spec.deltaf);
        fwrite(lu, "(15X,'Type d''admittance aerodynamique :',I2,//)", spec.iadmt);
    }
}

// A time report on the screen after a blank line.
void phase_report(int32_t code, bool blank_line = true) {
    if (blank_line) wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, code);
}

// What every option does first: the title and general data, the site and
// aerodynamic blocks, the beam frames and the static equivalent wind.
void site_and_static_wind(const std::string &option, int32_t nvalp, WindAxes &dvent) {
    aftimo("TITMODEOLE", "ZEZE", 4, 1);
    print_general_data(option);
    lecprof(dvent);
    lecaero(option, nvalp);
    chanrp(model::knte.view(), model::kpnte.view(), model::kpgre.view(), model::vcorg.view(), model::vprop.view(),
           model::ktype.view(), zeze_m::vcosdi.view());
    phase_report(1001);

    calstat(dvent);
    phase_report(1039);
}

} // namespace

void exeole(const std::string &option, int32_t &iunit, int32_t nvalp) {
    WindAxes dvent(3, 3);
    dvent.fill(0.0);
    double work1 = 0.0, work2 = 0.0;

    site_and_static_wind(option, nvalp, dvent);

    if (option == "CRT") {
        calflot(iunit, nvalp);
        phase_report(1042);
    } else if (option == "SPC") {
        calspec(dvent, iunit, nvalp);
        phase_report(1043);
        calsolli(work1, work2, nvalp);
    }
}

void exeolet(const std::string &option, int32_t &iunit, int32_t nvalp, int32_t npas1) {
    WindAxes dvent(3, 3);
    dvent.fill(0.0);
    double work1 = 0.0, work2 = 0.0;

    // The optional selection of the stored steps; another line is left
    // for the profile reader.
    if (read_sub_keyword() == "SRE")
        read_array(RecordPlace{"ZEZE", "SRE "}, "TABLEAU KSRE(I) I=1,NPAS1", zeze_m::ksre.view(), npas1);
    else
        io_backspace(cjdd.unit);

    site_and_static_wind(option, nvalp, dvent);

    const int32_t npgen = gendon(dvent, option);
    phase_report(1040, false);
    if (option == "GEN") return;

    caltmp(npgen, iunit, nvalp);
    phase_report(1041);
    calsolli(work1, work2, nvalp);
    phase_report(5, false);
}

void bleole() {
    profi = Profi{};
    vcrt = Vcrt{};
    spec = Spec{};
    tempo = Tempo{};
    vent = Vent{};
    // The beams' nodes are read three coordinates each.
    if (codl.ndim != 3) ervali("BLEOLE", "NDIM", codl.ndim);

    read_general_records();
    const std::string option = read_option_word();
    int32_t nvalp = 0;
    int32_t iunit = open_eigenmode_file(nvalp);
    const zeze_m::Sizes sizes = read_option_records(option, nvalp);

    try {
        zeze_m::allocate(option, sizes);
        if (option == "TMP" || option == "GEN")
            exeolet(option, iunit, nvalp, sizes.npas1);
        else
            exeole(option, iunit, nvalp);
    } catch (...) {
        zeze_m::release_all();
        throw;
    }
    zeze_m::release_all();
    // The modes are read: the file is of no further use to this module.
    if (iunit != 0) ficclo(iunit);
}

// ---------------------------------------------------------------------------
// Helpers of the wind readers.

std::string read_sub_keyword() {
    std::string text;
    next_data_line(text);
    const std::string word = text.substr(0, 3);
    afmocl(word);
    return word;
}

double node_coordinate(int32_t n, int32_t d) { return model::vcorg(3 * int64_t{n - 1} + d); }

void unknown_sub_keyword(std::string_view word, std::string_view format) {
    stop_at_once(fformat(format, std::string(word)), 500);
}

void expect_sub_keyword(std::string_view wanted, std::string_view format) {
    const std::string word = read_sub_keyword();
    if (word != wanted) unknown_sub_keyword(word, format);
}

void refuse_wind_data(std::string_view routine, const std::string &french, const std::string &english) {
    print_empty_line();
    print_message(" **** ZEZE : " + french + " ****");
    print_message(" **** ZEZE: " + english + " ****");
    gsterr(routine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

} // namespace voran
