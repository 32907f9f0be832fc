// Module MECR, the data reading.  Every increment computes on a new mesh,
// so the conditions and loads of the model are read again from the COND
// and CHAR modules that precede this MECR (after the previous MECR, whose
// end consumed the earlier ones), kept as lists of points (the node
// positions of the initial model), one scratch file per option kind:
//   REP   one record: NR, then x, y of the NR frame nodes
//   NUL   per set: IGEN; NCL and the points; IDL(1), IDL(2); then IGEN = 0
//   IMP   per set: IGEN; NCLN and the points; IDLI; VCL(1..NCLN); IGEN = 0
//   SOL   the layout of IMP
//   PUR, CUR  per set: KCFP(2), KCFP(3); the points of the face nodes; VCL(1)
//   PNU, CNU  per set: the same with one value per face node
// The scan walks the data file module by module as the module loop does
// (keywords in columns 1 to 4) and reads the option lines of COND and CHAR
// as those modules read them.  A later COND replaces the conditions of an
// earlier one, as in the model; the loads of every CHAR add up.  Then come
// the MECR records and the crack options.
#include "modules/fracture/mecr.hpp"

#include "fe/generated_lists.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "model/char.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/fracture/fracture.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXMECR";

using Record = std::vector<unsigned char>;

// The records of one option kind and its number of sets.
struct Kind {
    std::vector<Record> records;
    int32_t sets = 0;
    void clear() {
        records.clear();
        sets = 0;
    }
};

struct ScanData {
    bool rep_met = false;
    Record rep; // the one record of the last REP
    Kind nul, imp, sol, pur, pnu, cur, cnu;
};

void check_node(int32_t n) {
    if (n < 1 || n > codl.nnt) ervali(kRoutine, "NOEUD", n);
}

// n points, x then y of each node of list(1..n) in the initial model.
void put_points(BigEndianWriter &w, FView<int32_t> list, int32_t n) {
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t node = list(k);
        w.put_r8(model::vcorg(2 * int64_t{node} - 1));
        w.put_r8(model::vcorg(2 * int64_t{node}));
    }
}

Record integers(std::initializer_list<int32_t> values) {
    BigEndianWriter w;
    for (int32_t v : values) w.put_i4(v);
    return w.bytes();
}

// The node set of one generation line into mecr_m::kncl: a list (IGEN 2,
// its count first) or ID, IF, IPAS.  A step must lead from ID to IF, as
// COND requires; the set must fit kncl and its points xcl.
int32_t generated_set(const RecordPlace &place, int32_t igen, std::string_view list_label, const char *count_name) {
    FArray<int32_t> &kncl = mecr_m::kncl;
    int32_t n = 0;
    if (igen == 2) {
        const int st = read_counted_list(esexe.data_unit, n, kncl, 0, kRoutine, count_name);
        if (st != IO_OK) record_failed(place, list_label, st);
    } else {
        int32_t id = 0, if_ = 0, ipas = 0;
        read_values(place, "ID,IF,IPAS", id, if_, ipas);
        const int64_t span = int64_t{if_} - id;
        if (ipas == 0 || (span > 0 && (ipas < 0 || ipas > span)) || (span < 0 && (ipas > 0 || ipas < span)))
            ervali(kRoutine, "IPAS", ipas);
        const int64_t count = span / ipas + 1;
        if (count > kncl.size()) ervali(kRoutine, "IF", if_);
        n = static_cast<int32_t>(count);
        for (int32_t k = 1; k <= n; ++k) kncl(k) = static_cast<int32_t>(id + int64_t{k - 1} * ipas);
    }
    if (2 * int64_t{n} > mecr_m::xcl.size()) ervali(kRoutine, count_name, n);
    for (int32_t k = 1; k <= n; ++k) check_node(kncl(k));
    return n;
}

// The record NCL and the points of the set.
Record set_points(int32_t n) {
    BigEndianWriter w;
    w.put_i4(n);
    put_points(w, mecr_m::kncl.view(), n);
    return w.bytes();
}

Record reals(FView<double> v, int64_t n) {
    BigEndianWriter w;
    for (int64_t k = 1; k <= n; ++k) w.put_r8(v(k));
    return w.bytes();
}

// One value per node of the set (IMP, SOL), read as COND and CHAR read it:
// a set of no node still takes its line.
void read_set_values(const RecordPlace &place, std::string_view label, int32_t n) {
    if (n < 1) {
        std::string line;
        io_read_line(esexe.data_unit, line);
        return;
    }
    read_array(place, label, mecr_m::vcl.view(), n);
}

// An option of COND or CHAR whose data the increments cannot carry to the
// remeshed model: refused rather than left out.
[[noreturn]] void refuse_option(std::string_view module, std::string_view option) {
    const std::string o(option.substr(0, 3)), m(module);
    print_empty_line();
    print_message(" **** MECR : " + message_text("MECROPTNON") + " " + m + " " + o + " ****");
    gsterr(kRoutine, 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

void rep_option(const RecordPlace &place, ScanData &d) {
    int32_t nr = 0;
    read_values(place, "NR", nr);
    if (nr < 0 || nr > mecr_m::kncl.size() || 2 * int64_t{nr} > mecr_m::xcl.size()) ervali(kRoutine, "NR", nr);
    d.rep_met = true;
    BigEndianWriter w;
    w.put_i4(nr);
    // COND reads nothing more for a REP of no node.
    if (nr > 0) {
        read_array(place, "KNCL(I) I=1,NR", mecr_m::kncl.view(), nr);
        for (int32_t k = 1; k <= nr; ++k) check_node(mecr_m::kncl(k));
        put_points(w, mecr_m::kncl.view(), nr);
        int32_t frames = 0;
        read_values(place, "NR", frames);
        if (frames < 0 || frames > codl.nnt) ervali(kRoutine, "NR", frames);
        FArray<double> angles(std::max(frames, 1));
        read_array(place, "BID,I=1,NR", angles.view(), frames);
        FArray<int32_t> index(nr);
        read_array(place, "BID,I=1,NR", index.view(), nr);
    }
    d.rep = w.bytes();
}

void nul_option(const RecordPlace &place, Kind &k) {
    const int32_t ndln = std::max(codl.ndln, 2);
    std::vector<int32_t> idl(static_cast<std::size_t>(ndln), 0);
    for (;;) {
        int32_t igen = 0;
        read_values(place, "IGEN", igen);
        if (igen == 0) break;
        const int32_t n = generated_set(place, igen, "NCL,(KNCL(I),I=1,NCL)", "NCL");
        // The flags of every degree of freedom of a node, as COND reads
        // them; the first two are those of the plane displacements.
        FRefs refs;
        for (int32_t &v : idl) refs.emplace_back(v);
        read_record(place, "IDL(I),I=1,2", refs);
        k.records.push_back(integers({igen}));
        k.records.push_back(set_points(n));
        k.records.push_back(integers({idl[0], idl[1]}));
        ++k.sets;
    }
}

// IMP of COND and SOL of CHAR: sets of points with one degree of freedom
// and one value per point.
void valued_option(const RecordPlace &place, Kind &k, std::string_view list_label, const char *count_name,
                   std::string_view values_label) {
    for (;;) {
        int32_t igen = 0;
        read_values(place, "IGEN", igen);
        if (igen == 0) break;
        const int32_t n = generated_set(place, igen, list_label, count_name);
        int32_t idli = 0;
        read_values(place, "IDLI", idli);
        if (idli < 1 || idli > 2) ervali(kRoutine, "IDLI", idli);
        read_set_values(place, values_label, n);
        k.records.push_back(integers({igen}));
        k.records.push_back(set_points(n));
        k.records.push_back(integers({idli}));
        k.records.push_back(reals(mecr_m::vcl.view(), n));
        ++k.sets;
    }
}

// PUR, CUR (one value) and PNU, CNU (one value per face node).
void face_option(const RecordPlace &place, Kind &k, bool per_node) {
    int32_t nfac = 0, nnf = 0;
    read_values(place, "KCFP(I),I=2,3", nfac, nnf);
    if (nfac < 0) ervali(kRoutine, "KCFP(2)", nfac);
    if (nnf != 2 && nnf != 3) ervali(kRoutine, "NNF", nnf);
    const int64_t i1 = int64_t{nfac} * nnf;
    if (i1 > mecr_m::knfp.size() || 2 * i1 > mecr_m::xcl.size() || (per_node && i1 > mecr_m::vcl.size()))
        ervali(kRoutine, "KCFP(2)", nfac);
    read_array(place, "KNFP(I),I=1,I1", mecr_m::knfp.view(), i1);
    for (int64_t j = 1; j <= i1; ++j) check_node(mecr_m::knfp(j));
    const int64_t nc = per_node ? i1 : 1;
    read_array(place, "VCL(I), I=1,NC", mecr_m::vcl.view(), nc);
    k.records.push_back(integers({nfac, nnf}));
    BigEndianWriter w;
    put_points(w, mecr_m::knfp.view(), static_cast<int32_t>(i1));
    k.records.push_back(w.bytes());
    k.records.push_back(reals(mecr_m::vcl.view(), nc));
    ++k.sets;
}

// The option lines of a COND or CHAR module, up to the line that is none
// of its options, left for the scan.
void cond_block(ScanData &d) {
    int32_t imexe = 0;
    read_values(RecordPlace{"COND"}, "IMEXE", imexe);
    // This COND replaces the conditions of an earlier one.
    d.rep_met = false;
    d.rep.clear();
    d.nul.clear();
    d.imp.clear();
    std::string text;
    while (next_data_line(text)) {
        const std::string option = text.substr(0, 4);
        const RecordPlace place{"COND", option};
        if (option == "REP ") {
            rep_option(place, d);
        } else if (option == "NUL ") {
            nul_option(place, d.nul);
        } else if (option == "IMP ") {
            valued_option(place, d.imp, "NCLN,(KNCL(I),I=1,NCLN)", "NCLN", "VCL(I),I=1,NCLN");
        } else if (option == "DDL ") {
            refuse_option("COND", option);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
    }
}

void char_block(ScanData &d) {
    int32_t imexe = 0;
    read_values(RecordPlace{"CHAR"}, "IMEXE", imexe);
    std::string text;
    while (next_data_line(text)) {
        const std::string option = text.substr(0, 4);
        const RecordPlace place{"CHAR", option};
        if (option == "SOL ") {
            int32_t im1 = 0;
            read_values(place, "IM1", im1);
            // Nodal forces read from a file have no node list to carry.
            if (im1 != 0) refuse_option("CHAR", "SOL");
            valued_option(place, d.sol, "NCL,(KNCL(I),I=1,NCL)", "NCL", "VCL(I),I=1,NCL");
        } else if (option == "PUR ") {
            face_option(place, d.pur, false);
        } else if (option == "PNU ") {
            face_option(place, d.pnu, true);
        } else if (option == "CUR ") {
            face_option(place, d.cur, false);
        } else if (option == "CNU ") {
            face_option(place, d.cnu, true);
        } else if (is_load_type(option)) {
            refuse_option("CHAR", option);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
    }
}

// One scratch file holding the records, with the closing IGEN = 0 of the
// generation layouts; 0 when there is nothing to hold.
int32_t write_kind(const std::vector<Record> &records, bool closing_zero, bool met) {
    if (!met) return 0;
    int32_t unit = 0;
    fictrv(2, unit);
    for (const Record &r : records)
        if (io_write_record(unit, r) != IO_OK) gsterr(kRoutine, 9999, 1);
    if (closing_zero && io_write_record(unit, integers({0})) != IO_OK) gsterr(kRoutine, 9999, 1);
    return unit;
}

void write_files(const ScanData &d) {
    mecr_m::DataFiles &f = mecr_m::files;
    f.rep = write_kind({d.rep}, false, d.rep_met);
    f.nul = write_kind(d.nul.records, true, d.nul.sets > 0);
    f.imp = write_kind(d.imp.records, true, d.imp.sets > 0);
    f.sol = write_kind(d.sol.records, true, d.sol.sets > 0);
    f.pur = write_kind(d.pur.records, false, d.pur.sets > 0);
    f.pnu = write_kind(d.pnu.records, false, d.pnu.sets > 0);
    f.cur = write_kind(d.cur.records, false, d.cur.sets > 0);
    f.cnu = write_kind(d.cnu.records, false, d.cnu.sets > 0);
    f.npur = d.pur.sets;
    f.npnu = d.pnu.sets;
    f.ncur = d.cur.sets;
    f.ncnu = d.cnu.sets;
}

void read_mecr_records() {
    const RecordPlace place{"MECR"};
    read_values(place, "MEXE", esexe.mexe);
    const int32_t nfon = fonfis.nfon;
    read_each(place, "NRL0(1..3,I) I=1,NFON)", 3 * int64_t{nfon},
              [](int64_t k) { return FRef(prog7.nrl0((k - 1) % 3 + 1, (k - 1) / 3 + 1)); });
}

} // namespace

void read_mecr_data(int64_t start, int64_t keyword_end) {
    const int32_t unit = esexe.data_unit;
    if (start < 0) {
        io_rewind(unit);
    } else if (io_seek(unit, start) != IO_OK) {
        gsterr(kRoutine, 9999, 1);
    }
    ScanData d;
    for (;;) {
        std::string word(4, ' ');
        const int st = fread(unit, "(A4)", word);
        if (st > 0) record_failed(RecordPlace{"MECR"}, "MOT CLE EN 4 CARACTERES", st);
        if (st != IO_OK) {
            // The keyword of this MECR lies before the end: come back to it.
            if (io_seek(unit, keyword_end) != IO_OK) gsterr(kRoutine, 9999, 1);
            break;
        }
        int64_t place = 0;
        if (io_tell(unit, place) != IO_OK) gsterr(kRoutine, 9999, 1);
        if (place >= keyword_end && word == "MECR") break;
        if (word == "COND")
            cond_block(d);
        else if (word == "CHAR")
            char_block(d);
    }
    write_files(d);
    read_mecr_records();
}

void read_crack_options() {
    for (int32_t w : {2, 3, 4, 5, 8, 9, 10}) parfis.word(w) = 0;
    parfis.word(6) = 2;
    prog1.idev() = 0;
    prog1.iloi() = 0;
    prog1.icrit() = 0;
    prog1.ipil1() = 2;
    prog1.ipil2() = 2;
    prog6.coef = 1.5;
    int32_t ipil = 2;
    io_write_line(eclav.screen, " ");

    const int32_t unit = esexe.data_unit;
    bool at_end = false;
    std::string text;
    for (;;) {
        if (!next_data_line(text)) {
            at_end = true;
            break;
        }
        const std::string name = text.substr(0, 3);
        const std::string option = name + " ";
        const RecordPlace place{"MECR", option};
        if (name == "RIC") {
            read_values(place, "IRC", parfis.word(3));
            parfis.word(2) += 1;
            for (int32_t i = 1; i <= fonfis.nfon; ++i) {
                donfis.word(4 + i) = 3;
                donfis.word(15 + i) = 72;
                trsfis.word(i) = 1.6666666666666667 * fonfis.hfon(i);
                trsfis.word(11 + i) = 0.3 * fonfis.hfon(i);
            }
        } else if (name == "TAU") {
            parfis.word(4) += 1;
        } else if (name == "FAC") {
            int32_t ifc = 0;
            read_values(place, "IFC", ifc);
            parfis.word(6) = ifc < 0 ? 0 : ifc;
            parfis.word(5) += 1;
            if (ifc == 1) ipil = 1;
        } else if (name == "DEV") {
            read_values(place, "IDEV", prog1.idev());
        } else if (name == "CRT") {
            read_values(place, "ZPENA,G0", prog2.zpena(), prog2.g0());
            prog1.icrit() = -1;
        } else if (name == "LOI") {
            read_values(place, "ILOI,NREM", prog1.iloi(), activ.nrem());
            check_step_count("MECR", kRoutine, "NREM", activ.nrem());
            // Law 2, in the Rice integral, has no record of its constants
            // and would advance no tip: refused for a run that propagates.
            if (prog1.iloi() == 2 && activ.nrem() >= 1) ervali(kRoutine, "ILOI", prog1.iloi());
            read_values(place, "COEF", prog6.coef);
            if (prog1.iloi() == 1) {
                read_values(place, "ZEXPO,ZCOEF", prog2.zexpo(), prog2.zcoef());
                // The fatigue law da/dN = ZCOEF dS^ZEXPO needs both positive.
                if (!(prog2.zexpo() > 0.0)) refuse_real_value(kRoutine, "ZEXPO", prog2.zexpo());
                if (!(prog2.zcoef() > 0.0)) refuse_real_value(kRoutine, "ZCOEF", prog2.zcoef());
            }
        } else {
            break;
        }
        if (eclav.screen != esexe.listing_unit)
            fwrite(eclav.screen, "(10X,'Passage dans le mot-cle ',A3)", name);
    }
    // The line that ended the list is the module loop's next keyword; at
    // the end of the file there is none to give back.
    if (!at_end) io_backspace(unit);
    prog1.ipil1() = ipil;
    prog1.ipil2() = ipil;
    int64_t place = 0;
    if (io_tell(unit, place) != IO_OK) gsterr(kRoutine, 9999, 1);
    mecr_scan.start = place;
}

} // namespace voran
