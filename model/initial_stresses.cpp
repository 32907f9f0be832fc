// Load type SIG: the dispatcher sigcha, and the options that give listed
// groups a constant stress state (1) or axisymmetric stresses whose hoop
// component decreases with the radius as A / r^B (5).
//
// ICAL chooses what becomes of the stresses of the line: 0 they are added to
// the case's initial stresses char_m::vsig; 1 also their nodal forces
// (element option code 9, -∫ B^T σ) are assembled into char_m::vfg; 2 only
// the forces are assembled.
#include "model/initial_stresses.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/char.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

int32_t solid_point_components() {
    if (codl.ndim == 2) return std::min(cont.ncomp, 4);
    if (codl.ndim == 3) return std::min(cont.ncomp, 6);
    return cont.ncomp;
}

void print_option_title(std::string_view key) {
    if (esexe.mexe <= 0) return;
    afflbl(2);
    aftitr(key, 26, 3, " ");
}

void print_group_coefficients(std::string_view key, FArray<double> &values) {
    write_value_lines(value_label(key), "(A,1P,5E12.4)", "(55X,1P,5E12.4)", 5, elem.ngrpe,
                      [&](int32_t g) { return FItem(values(g)); });
}

void print_element_stresses(FView<double> sig, int32_t blank_lines) {
    afflbl(blank_lines);
    const int32_t nsig = cont.nsig;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        fwrite(esexe.listing_unit, "(//10X,A,1X,I6,/)", vocabulary_text("CONTINIELE"), ie);
        FItems items;
        for (int32_t k = 1; k <= nsig; ++k) items.emplace_back(sig(int64_t(ie - 1) * nsig + k));
        if (!items.empty()) fwrite_items(esexe.listing_unit, "(5X,1P,10E12.4)", items);
    }
}

namespace {

// Reads NG and the NG group numbers of a record of options 1 and 5 into
// char_m::knum; every number must name a group of the model.
int32_t read_group_list(FreeRecord &rec, std::string_view routine) {
    int32_t ng = 0;
    rec.get(ng);
    if (ng > char_m::knum.size()) ervali(routine, "NG", ng);
    check_count_range("SIG", routine, "NG", ng, at_least(0));
    for (int32_t i = 1; i <= ng; ++i) rec.get(char_m::knum(i));
    for (int32_t i = 1; i <= ng; ++i)
        if (char_m::knum(i) < 1 || char_m::knum(i) > elem.ngrpe) ervali(routine, "IGR", char_m::knum(i));
    return ng;
}

// Per group, 1 when it is one of the ng listed in char_m::knum.
std::vector<char> listed_groups(int32_t ng) {
    std::vector<char> listed(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = 1; i <= ng; ++i) listed[static_cast<std::size_t>(char_m::knum(i))] = 1;
    return listed;
}

// The group numbers 1 to ng of char_m::knum, ten per line after `label`.
void print_group_numbers(const std::string &label, std::string_view first_format, std::string_view more_format,
                         int32_t ng) {
    write_value_lines(label, first_format, more_format, 10, ng, [](int32_t i) { return FItem(char_m::knum(i)); });
}

// The family of element ie, which must be a continuum one (message 600 for
// an unknown type, 601 for another family); true for the coupled porous
// families, whose point vectors carry NCONT zeros after the stresses.
bool continuum_porous(int32_t ie, std::string_view routine) {
    const int32_t ifam = family_or_stop(model::ktype(ie), routine);
    int32_t continuum = 0, porous = 0, damage = 0;
    natele(ifam, continuum, porous, damage);
    if (continuum != 1) errtyp(routine, model::ktype(ie), 2, 1);
    return porous == 1;
}

} // namespace

void sigop1() {
    const int32_t ncont = solid_point_components();
    FreeRecord rec("SIG1", "NG,IGR(1..NG)SIGMA(1..NCONT)");
    const int32_t ng = read_group_list(rec, "SIGOP1");
    // Twelve components, zero beyond NCONT: the coupled porous families take
    // 2 NCONT of them.
    double sigma[12] = {};
    for (int32_t k = 0; k < std::min(ncont, 12); ++k) rec.get(sigma[k]);
    const int32_t lu = esexe.listing_unit;
    print_option_title("SIGOP1CONS");
    if (esexe.mexe > 1) {
        afflbl(2);
        afvali("NBRGROUPCO", ng, 45, 11);
        print_group_numbers(value_label("NUMGROUPES"), "(A,7X,10I5)", "(62X,10I5)", ng);
        FItems items{value_label("SIGOP1TENS")};
        for (int32_t k = 0; k < std::min(ncont, 12); ++k) items.emplace_back(sigma[k]);
        fwrite_items(lu, "(A,1P,6E12.4)", items);
    }
    const std::vector<char> listed = listed_groups(ng);
    FView<double> sig = char_m::vcong.view();
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        family_or_stop(model::ktype(ie), "SIGOP1");
        if (!listed[static_cast<std::size_t>(model::kpgre(ie))]) continue;
        const int32_t nv = std::min(continuum_porous(ie, "SIGOP1") ? 2 * ncont : ncont, 12);
        write_point_vectors(sig, ie, nv, [&](int32_t, std::vector<double> &v) {
            for (int32_t k = 0; k < nv; ++k) v[static_cast<std::size_t>(k)] = sigma[k];
        });
    }
}

void sigop5() {
    if (codl.ndim != 2) msgerr("SIGOP5", 412, 1, 9999);
    FreeRecord rec("SIG5", "NG,IGR(1..NG)Srr,Szz,Srz,A,B");
    const int32_t ng = read_group_list(rec, "SIGOP5");
    double srr = 0.0, szz = 0.0, srz = 0.0, a = 0.0, b = 0.0;
    rec.get(srr);
    rec.get(szz);
    rec.get(srz);
    rec.get(a);
    rec.get(b);
    b = std::fabs(b);
    if (ng >= 1 && model::kprop(int64_t(char_m::knum(1) - 1) * elem.ncg + 2) != 2) msgerr("SIGOP5", 413, 1, 9999);
    const int32_t lu = esexe.listing_unit;
    if (esexe.mexe > 0) {
        afflbl(2);
        fwrite(lu, "(31X,'*** SRR, SZZ et SRZ CONSTANTES ***')");
        fwrite(lu, "(31X,'*** STT variable = A/R**B      ***')");
        afflbl(2);
    }
    if (esexe.mexe > 1) {
        afflbl(1);
        fwrite(lu, "(10X,'NOMBRE DE GROUPES D''ELEMENTS CONCERNES.....=',I5)", ng);
        print_group_numbers(std::string(10, ' ') + "NUMEROS DE CES GROUPES D'ELEMENTS..........=", "(A,10I5)",
                            "(54X,10I5)", ng);
        fwrite(lu, "(10X,'SRR, SZZ, SRZ .............................=',3E12.4)", srr, szz, srz);
        fwrite(lu, "(10X,'A, B ......................................=',2E12.4)", a, b);
    }
    const std::vector<char> listed = listed_groups(ng);
    FView<double> sig = char_m::vcong.view();
    // The single-precision 1e-10 of the axis test.
    const double on_axis = static_cast<double>(1.0e-10f);
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        family_or_stop(model::ktype(ie), "SIGOP5");
        if (!listed[static_cast<std::size_t>(model::kpgre(ie))]) continue;
        continuum_porous(ie, "SIGOP5");
        write_point_vectors(sig, ie, 4, [&](int32_t n, std::vector<double> &v) {
            const double r = model::vcorg(int64_t(n - 1) * 2 + 1);
            if (std::fabs(r) < on_axis) msgerr("SIGOP5", 414, 1, 9999);
            v = {srr, szz, srz, a / std::pow(r, b)};
        });
    }
}

void sigcha() {
    const RecordPlace place{"CHAR", "SIG "};
    int32_t m1 = 0, ical = 0;
    read_values(place, "M1,ICAL", m1, ical);
    if (ical < 0 || ical > 2) ervali("SIGCHA", "ICAL", ical);
    static constexpr const char *kHeading[3] = {"SIGINISEUL", "SIGINICHAR", "SIGCHASEUL"};
    if (esexe.mexe > 0) aftich(kHeading[ical], 2, "-", cchar.nlines);
    const int64_t total = int64_t{elem.nelt} * cont.nsig;
    FView<double> sig = char_m::vcong.view();
    if (m1 == 0) {
        for (int64_t k = 1; k <= total; ++k) sig(k) = 0.0;
        int32_t iopt = 0;
        read_values(place, "IOPT (TYPE DE CONT INIT)", iopt);
        switch (iopt) {
        case 1: sigop1(); break;
        case 2: sigop2(); break;
        case 3:
            geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, sig,
                   char_m::vsg.view(), char_m::knum, 1);
            break;
        case 4: sigop4(); break;
        case 5: sigop5(); break;
        case 20: sigp20(); break;
        case 21: sigp21(); break;
        case 22: sigp22(); break;
        default: ervali("SIGCHA", "IOPT", iopt);
        }
    } else if (m1 == 1) {
        int32_t unit = 0;
        std::string name(256, ' ');
        fv4ndo(unit, name);
        if (esexe.mexe > 0) {
            fwrite(esexe.listing_unit, "(//26X,'*** ',A,1X,A,' ***',///)", vocabulary_text("LECSIGRESU"),
                   file_name_shown(name));
        }
        int32_t count = 0;
        lecsig(count, char_m::vsg.view(), sig, model::kpgre, unit, 0);
        ficclo(unit);
    } else {
        ervali("SIGCHA", "M1", m1);
    }
    if (esexe.mexe > 3) print_element_stresses(sig);
    if (typex.value == 0) return;
    if (ical >= 1) {
        rgdt.icod = 9;
        assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
               model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
               char_m::kinte.view(), char_m::vfg.view(), char_m::vcone.view(), char_m::vfvg.view(), sig,
               char_m::vfve.view(), fint, char_m::vefc.view(), 9, char_m::element_routine);
    }
    if (ical <= 1)
        for (int64_t k = 1; k <= total; ++k) char_m::vsig(k) += sig(k);
}

} // namespace voran
