// Module PROB, the execution exprob: the option reader (the record
// "IAUTO,KNP,KND,KNF", then the option lines to the end of the data file,
// the reaction files and the friction elements), and the preparation of the
// probabilistic model up to the data summary: the inverse connectivity, the
// random distribution of the properties (or the characteristics of a
// restart), the crack budgets of the fibres and the summary.  A TEST run
// ends there; an EXEC run goes on with the increments (prob_execution.cpp).
//
// Options, compared on the first three characters of a line, in this order:
//   INI restart file to read       STK restart file to write
//   FBR fibre families             REA a reaction group (ten at most)
//   ACB bond groups                FRT friction groups
//   TXO thermal transfer file      DST property evolution before the start
//   PNT output correction          EFN (two-dimensional models only)
//   HYD fixed hydration of groups  HXO hydric transfer file
//   CFT load factors               LIM prescribed-value factors
//   MUL the multifrontal solver (its record IGND,IIO; the driver has
//       chosen the solver from it already)
// PROB reads the data file to its end: any other line, a module keyword
// and its records included, is skipped with a warning, so a module after
// PROB never runs.
#include "modules/concrete/probabilistic/prob.hpp"

#include "families/joints/interface_contact.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/linear/line.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXPROB";
constexpr std::size_t kNameWidth = 256;
// Capacity of the fibre lists, of the bond groups and of the reaction groups.
constexpr int32_t kFibres = 100, kBonds = 100, kReactionGroups = 10;

// The first word of a file name as the listing shows it: 48 characters at most.
std::string shown_name(const std::string &name) {
    const std::string t = trim(name);
    const std::size_t end = t.find(' ');
    return t.substr(0, std::min<std::size_t>(end == std::string::npos ? t.size() : end, 48));
}

// A count read for a fixed table, refused above its capacity before anything
// is stored.
void refuse_count_above(const std::string &option, std::string_view name, int32_t count, int32_t capacity) {
    if (count > capacity) ervali(kRoutine, option + " : " + std::string(name), count);
}

void read_restart_file(bool write, int32_t &unit) {
    std::string name(kNameWidth, ' ');
    ficndo(2, write ? 3 : 1, unit, name);
    const char *fmt = write ? "(//31X,'*** STOCKAGE DES RESULTATS DU DERNIER ','INCREMENT SUR LE FICHIER ',A,' ***'///)"
                            : "(//31X,'*** INITIALISATION DU CALCUL PAR LECTURE SUR ','  LE FICHIER ',A,' ***'///)";
    fwrite(esexe.listing_unit, fmt, shown_name(name));
}

void read_fibres(const RecordPlace &place) {
    read_values(place, "IANISF,IGERMF", anif.ianisf, anif.igermf);
    struct Family {
        int32_t &count;
        const char *count_label, *list_label, *name;
        int64_t first;
    };
    Family families[] = {{tacf.nfibr1, "NFIBR1", "AI1(I),I=1,NFIBR1", "NFIBR1", 1},
                         {tacf.nfibr2, "NFIBR2", "AI2(I),I=1,NFIBR2", "NFIBR2", 101},
                         {tacf.nfibr3, "NFIBR3", "AI3(I),I=1,NFIBR3", "NFIBR3", 201}};
    // IANISF 1 reads family 1, 2 and above families 1 and 2, 3 all three.
    const int32_t read = anif.ianisf <= 0 ? 0 : anif.ianisf == 1 ? 1 : anif.ianisf == 3 ? 3 : 2;
    for (int32_t f = 0; f < read; ++f) {
        Family &fam = families[f];
        int32_t n = 0;
        read_values(place, fam.count_label, n);
        refuse_count_above("FBR", fam.name, n, kFibres);
        fam.count = n;
        read_array(place, fam.list_label, tacf.ai.view().at(fam.first), n);
        // The list ends with the mean and the standard deviation of the
        // fibre efficiency.
        if (n >= 2) {
            const std::string name = std::string(fam.list_label).substr(0, 3) + "(" + std::to_string(n) + ")";
            check_datum_range(kRoutine, "PROB FBR", name, tacf.ai(fam.first + n - 1), at_least(0.0));
        }
    }
}

void refuse_reaction_name(const std::string &name, const ProbOptions &o, int32_t irea) {
    const std::string summary =
        trim(etumo.study()) + "_" + trim(etumo.model()) + ".reac";
    // Two files of the module on one name would mix their curves.
    bool taken = same_file(name, summary.substr(0, 80));
    for (int32_t k = 0; k < kReactionGroups && !taken; ++k)
        if (k != irea - 1 && !trim(o.ficrea[k]).empty()) taken = same_file(name, trim(o.ficrea[k]));
    if (taken) refuse_output_over_input(kRoutine, name);
    check_output(kRoutine, name);
}

void read_reaction_group(const RecordPlace &place, ProbOptions &o) {
    if (o.nrea >= kReactionGroups) {
        wlig("l+e", " 10 GROUPES DE REA MAXI !!");
        ervali(kRoutine, "REA : NOMBRE DE GROUPES", o.nrea + 1);
    }
    const int32_t irea = o.nrea + 1;
    std::string line;
    const int st = read_line_within(esexe.data_unit, line, 80);
    if (st != IO_OK) record_failed(place, "FICREA(IREA)", st);
    const std::string name = trim(fixed(line, 80));
    int32_t mddl = 0, nat = 0;
    read_values(place, "MDDL(IREA),NAT(IREA)", mddl, nat);
    if (mddl < 1 || mddl > codl.ndim) ervali(kRoutine, "REA : MDDL", mddl);
    if (nat < 1 || nat > 2) ervali(kRoutine, "REA : NAT", nat);
    double c[4] = {0.0, 0.0, 0.0, 0.0};
    read_each(place, "CX(I,IREA),CY(I,IREA)I=1,...", 2 * int64_t{nat}, [&](int64_t k) { return FRef(c[k - 1]); });
    refuse_reaction_name(name, o, irea);
    o.ficrea[irea - 1] = name;
    rea2.mddl(irea) = mddl;
    rea2.nat(irea) = nat;
    for (int32_t i = 1; i <= nat; ++i) {
        rea3.cx(i, irea) = c[2 * (i - 1)];
        rea3.cy(i, irea) = c[2 * (i - 1) + 1];
    }
    o.nrea = irea;
}

void read_bonds(const RecordPlace &place) {
    int32_t n = 0;
    read_values(place, "NACB", n);
    refuse_count_above("ACB", "NACB", n, kBonds);
    acb1.word(1) = n;
    for (int32_t ia = 1; ia <= n; ++ia)
        read_values(place, "KGACB(IA),ETACB(IA),ECACB(IA", acb1.word(1 + ia), acb2.word(ia), acb2.word(100 + ia));
}

void read_friction_groups(const RecordPlace &place, ProbOptions &o) {
    int32_t n = 0;
    read_values(place, "NGFRT", n);
    refuse_count_above("FRT", "NGFRT", n, static_cast<int32_t>(std::min<int64_t>(prob_m::ktrav.size(), INT32_MAX)));
    o.ngfrt = n;
    read_array(place, "KTRAV(I),I=1,NGFRT", prob_m::ktrav.view(), n);
}

// TXO and HXO: the transfer file (it must exist), its first record of five
// integers, then the stored step of every increment.  A second one closes
// the file of the first.  The file's steps are numbered from 0 to its step
// count (the third integer of its first record) less one; the steps read
// serve both files, so a step that either open file lacks (`steps`, this
// option's count, and `other_steps`, the other file's, -1 when none is
// open) is refused here, before any increment.
void read_transfer_file(const RecordPlace &place, const std::string &option, int32_t nincr, int32_t &unit,
                        int32_t &steps, int32_t other_steps, ProbOptions &o) {
    if (unit != 0) ficclo(unit);
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 20) inconsistent_file(kRoutine, unit, -1);
    BigEndianReader in(bytes);
    for (int32_t &w : o.header) in.get_i4(w);
    io_rewind(unit);
    steps = o.header[2];
    const int32_t last = other_steps < 0 ? steps - 1 : std::min(steps, other_steps) - 1;
    read_array(place, "KPAS(I),I=1,NINCR", prob_m::kpas.view(), nincr);
    for (int32_t i = 1; i <= nincr; ++i)
        if (prob_m::kpas(i) < 0 || prob_m::kpas(i) > last) ervali(kRoutine, option + " : KPAS(I)", prob_m::kpas(i));
    // The increments read the steps of the file in their order.
    check_step_number_list(TimeList{"PROB", kRoutine, "KPAS(I),I=1,NINCR"}, prob_m::kpas.view(), 1, nincr);
}

void read_hydration(const RecordPlace &place, ProbOptions &o) {
    int32_t nhyd = 0;
    std::vector<int32_t> groups;
    std::vector<double> values;
    const int st = lread_each_counted(
        esexe.data_unit,
        [&]() -> int64_t {
            if (nhyd > elem.ngrpe) ervali(kRoutine, "HYD : NHYD", nhyd);
            return 1 + 2 * int64_t{std::max(nhyd, 0)};
        },
        [&](int64_t k) {
            if (k == 1) return FRef(nhyd);
            return k % 2 == 0 ? FRef(groups.emplace_back()) : FRef(values.emplace_back());
        });
    if (st != IO_OK) record_failed(place, "NHYD,KHYD(I),VHYD(I)I=1,NHYD", st);
    o.nhyd = std::max(nhyd, 0);
    groups.resize(std::size_t(o.nhyd), 0);
    values.resize(std::size_t(o.nhyd), 0.0);
    for (int32_t i = 1; i <= o.nhyd; ++i) {
        prob_m::khyd(i) = groups[std::size_t(i - 1)];
        prob_m::vhyd(i) = values[std::size_t(i - 1)];
    }
}

void read_condition_factors(const RecordPlace &place, int32_t nincr) {
    const int64_t n = int64_t{condt.nset} * nincr;
    if (cond.nclnz != 0) {
        read_array(place, "VCT(I),I=1,NCOND*NINCR", prob_m::vct.view(), n);
        return;
    }
    wlig("l+e", " *** PROB : LIM sans valeur imposee non nulle : enregistrement lu et ignore");
    wlig("l+e", " *** PROB : LIM without non-zero prescribed values: record read and discarded");
    double dropped = 0.0;
    read_each(place, "VCT(I),I=1,NCOND*NINCR", n, [&](int64_t) { return FRef(dropped); });
}

// A line that is no option of the module: one warning line, naming a
// module keyword as not run; a final STOP passes silently.
void skip_line(const std::string &line) {
    const std::string word = fixed(line, 4);
    if (word == "STOP") return;
    if (find_module(word) != nullptr) {
        wlig("l+e", " *** PROB : module " + word + " ignore, non execute / skipped, not run");
        return;
    }
    wlig("l+e", " *** PROB : ligne ignoree / line skipped : " + trim(line));
}

// The reaction summary file and the reaction group files.
void open_reaction_files(ProbOptions &o) {
    if (o.nrea == 0) return;
    const std::string summary = (trim(etumo.study()) + "_" + trim(etumo.model()) + ".reac").substr(0, 80);
    open_output(kRoutine, summary, "SEQUENTIAL", "FORMATTED", "UNKNOWN", rea1.unit(11));
    for (int32_t irea = 1; irea <= o.nrea; ++irea) {
        refuse_reaction_name(o.ficrea[irea - 1], o, irea);
        open_output(kRoutine, o.ficrea[irea - 1], "SEQUENTIAL", "FORMATTED", "UNKNOWN", rea1.unit(irea));
    }
}

// kfrt 1 for the elements of the groups that FRT lists.
void mark_friction_elements(const ProbOptions &o) {
    const int32_t ngrpe = elem.ngrpe;
    FArray<int32_t> listed(std::max(ngrpe, 1));
    listed.fill(0);
    for (int32_t i = 1; i <= o.ngfrt; ++i) {
        const int32_t g = prob_m::ktrav(i);
        if (g >= 1 && g <= ngrpe) listed(g) = 1;
    }
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        const int32_t g = model::kpgre(ie);
        if (g >= 1 && g <= ngrpe && listed(g) == 1) prob_m::kfrt(ie) = 1;
    }
}

void start_values(int32_t nincr) {
    using namespace prob_m;
    frep = Frep{};
    anif = Anif{};
    tacf.nfibr1 = tacf.nfibr2 = tacf.nfibr3 = 0;
    acb1.word(1) = 0;
    rea1.unit.fill(0);
    for (int32_t i = 1; i <= nincr; ++i) kpas(i) = i;
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        kfrt(ie) = 0;
        kfd(ie) = 0;
        kpgre0(ie) = model::kpgre(ie);
    }
    wlig("e", " ");
    wlig("e", " ");
}

// Steps 1 to 3 of the preparation: the inverse connectivity and the model
// head of the results file, the properties drawn (or read back), the crack
// budgets of the fibres.
void prepare_model(int32_t nprm1, int32_t nprm2) {
    using namespace prob_m;
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    iknteg(model::knte, model::kpnte, knig.view(), kpnig.view(), model::kpgre, nnt, nelt, 0);
    sores1("PROB", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    if (frep.read_unit == 0) {
        if (anif.ianisf > 1) {
            for (int32_t ie = 1; ie <= nelt; ++ie) kinte(2 * ie) = 3;
            reptac(model::knte, model::kpnte, model::ktype, kinte.view(), model::vcorg, vcore.view(), vpte.view(),
                   codl.ndim * tact2.word(1));
        }
        int32_t ngext = 0;
        distal(model::kpnte.view(), model::knte.view(), kpnig.view(), knig.view(), prob_m::kprop.view(),
               model::ktype.view(), model::kpgre.view(), kpgret.view(), kprob.view(), ktrac.view(), kgprob.view(),
               kgr.view(), kpilot.view(), kmail.view(), model::vcorg.view(), prob_m::vprop.view(),
               model::vprop.view(), coc.view(), rc.view(), vgrain.view(), vtot.view(), gmaag.view(), gmabg.view(),
               rtmoy.view(), vpr00.view(), kacb.view(), dfibr.view(), pfibr.view(), emoy.view(), ecart.view(),
               vpte.view(), ngext, nprm1, nprm2);
        elem.ngrpe = ngext;
        for (int32_t ie = 1; ie <= nelt; ++ie) model::kpgre(ie) = kpgret(ie);
    } else {
        lital(prob_m::kprop.view(), prob_m::vprop.view(), kpilot.view(), kmail.view(), model::kpgre.view(),
              ktrac.view(), dfibr.view(), pfibr.view());
    }
    if (tacf.nfibr1 > 0)
        voisin(model::kpnte.view(), model::knte.view(), kpnig.view(), knig.view(), model::ktype.view(), kvois.view());
}

} // namespace

void read_prob_options(int32_t nincr, ProbOptions &o) {
    using namespace prob_m;
    start_values(nincr);
    read_values(RecordPlace{"PROB"}, "IAUTO,KNP,KND,KNF", o.iauto, o.knp, o.knd, o.knf);
    o.iauto = 0;
    o.knp = o.knd = o.knf = 1;
    for (;;) {
        std::string line;
        if (io_read_line(esexe.data_unit, line) != IO_OK) break;
        if (trim(line).empty()) continue;
        // Another PROB module starts there: its options are its own, and the
        // module loop runs it after this one.
        if (fixed(line, 4) == "PROB") {
            io_backspace(esexe.data_unit);
            break;
        }
        const std::string word = fixed(line, 3);
        const std::string option = word + " ";
        const RecordPlace place{"PROB", option};
        const bool known = word == "INI" || word == "STK" || word == "FBR" || word == "REA" || word == "ACB" ||
                           word == "FRT" || word == "TXO" || word == "DST" || word == "PNT" ||
                           (word == "EFN" && codl.ndim == 2) || word == "HYD" || word == "HXO" || word == "CFT" ||
                           word == "LIM" || word == "MUL";
        if (!known) {
            skip_line(line);
            continue;
        }
        afmocl(word);
        if (word == "INI") {
            read_restart_file(false, frep.read_unit);
        } else if (word == "STK") {
            read_restart_file(true, frep.write_unit);
        } else if (word == "FBR") {
            read_fibres(place);
        } else if (word == "REA") {
            read_reaction_group(place, o);
        } else if (word == "ACB") {
            read_bonds(place);
        } else if (word == "FRT") {
            read_friction_groups(place, o);
        } else if (word == "TXO") {
            read_transfer_file(place, "TXO", nincr, o.txo_unit, o.txo_steps, o.hxo_steps, o);
            o.txo = true;
        } else if (word == "DST") {
            o.dst = true;
        } else if (word == "PNT") {
            o.pnt = true;
        } else if (word == "EFN") {
            o.efn = true;
        } else if (word == "HYD") {
            read_hydration(place, o);
        } else if (word == "HXO") {
            int32_t nchsc = 0;
            read_values(place, "NCHSC", nchsc);
            o.nchsc = std::clamp(nchsc, 1, 2);
            read_transfer_file(place, "HXO", nincr, o.hxo_unit, o.hxo_steps, o.txo_steps, o);
            o.hxo = true;
        } else if (word == "CFT") {
            read_array(place, "VFT(I),I=1,NCHAR*NINCR", vft.view(), int64_t{cchar.nchar} * nincr);
        } else if (word == "MUL") {
            read_ignd_iio(place);
        } else {
            read_condition_factors(place, nincr);
        }
    }
    open_reaction_files(o);
    mark_friction_elements(o);
}

void close_prob_files(ProbOptions &o) {
    for (int32_t *unit : {&frep.read_unit, &frep.write_unit, &o.txo_unit, &o.hxo_unit})
        if (*unit != 0) ficclo(*unit);
    for (int32_t k = 1; k <= 11; ++k)
        if (rea1.unit(k) != 0) ficclo(rea1.unit(k));
}

void exprob(int32_t neq, int32_t nincr, int32_t niter, int32_t nprm1, int32_t nprm2, double tol) {
    ProbOptions o;
    try {
        read_prob_options(nincr, o);
        prepare_model(nprm1, nprm2);
        wlig("e", " ");
        wlig("e", " ");
        FArray<double> none;
        improb(nincr, niter, tol, o.iauto, o.knp, o.knd, o.knf, prob_m::vft.view(),
               prob_m::vct.allocated() ? prob_m::vct.view() : none.view());
        if (typex.value == 1) prob_increments(o, neq, nincr, niter, tol);
    } catch (...) {
        close_prob_files(o);
        throw;
    }
    close_prob_files(o);
    // The model's groups come back for what follows the module.
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) model::kpgre(ie) = prob_m::kpgre0(ie);
    elem.ngrpe = grini.ngrini;
}

} // namespace voran
