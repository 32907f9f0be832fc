// Sub-module CHAF: the driver blchaf, the option loop and report exchaf,
// and option SOL (solchf), the values given node by node or as unknown
// numbers in a binary file.
#include "boundary/chaf.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace chaf_m {

// Ends the run through stop_with_text, so callers put the test on one line and go on to use the
// value as checked, with no else branch or error code.
void refuse(std::string_view option, std::string_view what, int64_t value, std::string_view reason) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//' Module CHAF , option ',A,' : ',A,' =',I12)", std::string(option), std::string(what), value);
    fwrite(lu, "(26X,': ',A)", std::string(reason));
    fwrite(lu, "(26X,': Erreur de donnees')");
    stop_with_text("ERREUR DE DONNEES");
}

std::string_view kind_keyword(int32_t kind) {
    switch (kind) {
    case 1: return "PUR";
    case 2: return "PNU";
    case 3: return "CUR";
    case 4: return "CNU";
    case 7: return "FOS";
    case 8: return "FLU";
    case 9: return "FNU";
    default: return "???";
    }
}

// Inverts the element-to-node connectivity. Example with elements (1,2) and (2,3): kpnte = 1,3,5
// and knte = 1,2,2,3; the counts turn start into 1,2,4,5, so node 2 owns slots(2) and slots(3),
// which hold slots 2 and 3, one from each element.
NodeSlots node_slots(FArray<int32_t> &knte, FArray<int32_t> &kpnte) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    // kpnte has one entry more than there are elements, and its last entry is one past the last
    // slot. With no element it is not read at all.
    const int32_t ndt = nelt > 0 ? kpnte(nelt + 1) - 1 : 0;
    NodeSlots m;
    m.start.allocate(int64_t{nnt} + 1);
    m.start.fill(0);
    m.slots.allocate(std::max(ndt, 1));
    m.element.allocate(std::max(ndt, 1));
    // Counting sort of the slots by node: the slots of a node keep their order.
    for (int32_t j = 1; j <= ndt; ++j) {
        const int32_t n = knte(j);
        // The count of node n goes one place up, in start(n + 1), so that the running sum below
        // leaves in start(n) the first position of node n rather than its last.
        if (n >= 1 && n <= nnt) m.start(n + 1) += 1;
    }
    m.start(1) = 1;
    for (int32_t n = 1; n <= nnt; ++n) m.start(n + 1) += m.start(n);
    FArray<int32_t> next(std::max(nnt, 1));
    // A separate cursor per node: filling slots advances next, while start must keep the bounds
    // that callers read.
    for (int32_t n = 1; n <= nnt; ++n) next(n) = m.start(n);
    for (int32_t e = 1; e <= nelt; ++e)
        for (int32_t j = kpnte(e); j < kpnte(e + 1); ++j) {
            // Set before the range test, so that a slot whose node number is outside 1 to NNT
            // still knows its element although it enters no node's list.
            m.element(j) = e;
            const int32_t n = knte(j);
            if (n < 1 || n > nnt) continue;
            m.slots(next(n)) = j;
            next(n) += 1;
        }
    return m;
}

} // namespace chaf_m

namespace {

const RecordPlace kChaf{"CHAF"};
const RecordPlace kSol{"CHAF", "SOL "};

// Gives a model array at least n entries: created (zero-filled) when it does
// not exist, resized to n keeping its values on the first CHAF of the run,
// and on later ones only when another module left it shorter.
template <class T> void extend(FArray<T> &a, int32_t n, void (*resize)(FArray<T> &, int32_t)) {
    // At least one entry is allocated even when n is 0. chaft.nsets grows in exchaf when a set
    // holds conditions, so after a CHAF that prescribed nothing the next one still takes the
    // resize branch.
    if (!a.allocated()) {
        a.allocate(std::max(n, 1));
        a.fill(T{});
    } else if (chaft.nsets == 0 || a.size() < n) {
        resize(a, n);
    }
}

// The arrays of module EQUA must describe the connectivity of the model.
void check_secondary_unknowns() {
    // kdldc(j) is the number of unknowns that precede slot j: its own are kdldc(j) + 1 to kdldc(j
    // + 1), and the entry after the last slot equals nddt. The rest of CHAF indexes by this rule
    // without testing it again.
    const int32_t nelt = elem.nelt, ndt = chdl.ndt, nddt = chdl.nddt;
    // The order of the tests matters: each size is compared before the entry at that position is
    // read, and the && chain stops at the first failure.
    const bool ok = model::kpnte.size() >= int64_t{nelt} + 1 && ndt == (nelt > 0 ? model::kpnte(nelt + 1) - 1 : 0) &&
                    model::knte.size() >= ndt && equa_m::kdldc.size() >= int64_t{ndt} + 1 &&
                    equa_m::kdldc(ndt + 1) == nddt && equa_m::kdeq.size() >= nddt && nddt >= 0;
    if (!ok) stop_with_text("ERREUR DE PROGRAMMATION (BLCHAF) : INCONNUES SECONDAIRES NON DEFINIES");
}

// Computes nothing itself: the totals come from the shared records, so exchaf calls it after the
// numbering has filled them.
void print_summary() {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//10X,A,I6)",
           std::string("NOMBRE TOTAL DE DEGRES DE LIBERTE SUR LES INCONNUES SECONDAIRES..............="), chdl.nddt);
    fwrite(lu, "(10X,A,I6)",
           std::string("NOMBRE DE CONDITIONS AUX LIMITES NULLES SUR LES INCONNUES SECONDAIRES........="), chaf.nclz);
    fwrite(lu, "(10X,A,I6)",
           std::string("NOMBRE DE CONDITIONS AUX LIMITES NON NULLES SUR LES INCONNUES SECONDAIRES....="), chaf.nclnz);
    fwrite(lu, "(10X,A,I6)",
           std::string("NOMBRE TOTAL DE CONDITIONS AUX LIMITES SUR LES INCONNUES SECONDAIRES.........="), chaf.nclt);
    fwrite(lu, "(10X,A,I6)",
           std::string("NOMBRE D EQUATIONS...........................................................="), reso.neq);
    fwrite(lu, "(10X,A,I6)",
           std::string("NOMBRE DE CHANGEMENTS DE REPERE SUR LES INCONNUES SECONDAIRES................="), chaf.nrep);
    // Nodes and faces of the options that matched no slot or element were
    // warned about one by one; their count closes the block.
    if (chaf_m::ignored > 0)
        fwrite(lu, "(10X,A,I6)",
               std::string("NOMBRE DE NOEUDS ET DE FACES SANS ELEMENT FRONTIERE (IGNORES)...............="),
               chaf_m::ignored);
    fwrite(lu, "(/10X,A,I7)",
           std::string("LARGEUR DE BANDE MAXIMUM.....................................................="), reso.hmax);
    fwrite(lu, "(10X,A,I7)",
           std::string("LARGEUR DE BANDE MOYENNE.....................................................="), reso.hmean);
}

// The prescribed secondary unknowns element by element and slot by slot.
void print_conditions(FView<int32_t> kdldc, FView<int32_t> kdeq, FView<double> vcls) {
    // Needs the state left by the numbering: an entry of kdeq below 1 marks a prescribed unknown,
    // and vcls is still indexed by unknown number.
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//10X,A/10X,52('-')/)", std::string("CONDITIONS AUX LIMITES SUR LES INCONNUES SECONDAIRES"));
    fwrite(lu, "(5X,'ELEMENTS',5X,'NOEUDS',5X,'PARAMETRE(VALEUR DU PARAMETRE)'/5X,8('-')/)");
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        bool first = true;
        for (int32_t j = model::kpnte(e); j < model::kpnte(e + 1); ++j) {
            const int32_t node = model::knte(j);
            // Slots with node number 0 or without secondary unknowns have nothing to print.
            if (node == 0 || kdldc(j + 1) <= kdldc(j)) continue;
            FItems pairs;
            // k is the index within the slot, the same one that SOL reads as IDL. With kdldc(j) =
            // 6 and kdldc(j + 1) = 8, k runs over 1 and 2 for unknowns 7 and 8; if kdeq(8) alone
            // is below 1, the line shows 2 with vcls(8).
            for (int32_t k = 1; k <= kdldc(j + 1) - kdldc(j); ++k)
                if (kdeq(kdldc(j) + k) < 1) {
                    pairs.emplace_back(k);
                    pairs.emplace_back(vcls(kdldc(j) + k));
                }
            if (pairs.empty()) continue;
            FItems items;
            // The element number goes on its first printed node; later nodes use the format that
            // leaves that column blank. An element without conditions leaves no line, as first is
            // cleared after a print and not before.
            if (first) items.emplace_back(e);
            items.emplace_back(node);
            items.insert(items.end(), pairs.begin(), pairs.end());
            fwrite_items(lu,
                         first ? "(/5X,I7,1X,5('-'),1X,I7,3X,10(2X,I7,'(',E11.4,')'))"
                               : "(17X,I7,3X,10(2X,I7,'(',E11.4,')'))",
                         items);
            first = false;
        }
    }
}

// Must follow the numbering, which turns the flags of kcls into a list of unknown numbers in its
// first nclt entries. Three records are written: the count, the numbers, and the values in the
// order of the numbers. For the list 3, 7 they hold 2, then 3 and 7, then vcls(3) and vcls(7).
void write_set(FView<int32_t> kcls, FView<double> vcls) {
    const int32_t n = chaf.nclt, unit = fchaf.unit;
    BigEndianWriter count, numbers, values;
    count.put_i4(n);
    for (int32_t p = 1; p <= n; ++p) {
        numbers.put_i4(kcls(p));
        values.put_r8(vcls(kcls(p)));
    }
    if (io_write_record(unit, count.bytes()) != IO_OK || io_write_record(unit, numbers.bytes()) != IO_OK ||
        io_write_record(unit, values.bytes()) != IO_OK)
        stop_with_text("ECRITURE IMPOSSIBLE DU FICHIER DES CONDITIONS AUX LIMITES (EXCHAF)");
}

// A node of SOL that lies in no slot: warned, counted, ignored.
void warn_unmatched_node(int32_t node) {
    // Also reached for numbers outside 1 to NNT, not just for nodes without an element. The run
    // goes on and the rest of the group is still applied.
    fwrite(esexe.listing_unit, "(5X,'* ATTENTION : LE NOEUD',I7,' N APPARTIENT A AUCUN ELEMENT : IGNORE')", node);
    chaf_m::ignored += 1;
}

// The M1 = 1 file: n, the n unknown numbers, then their n values.
void read_condition_file(FArray<int32_t> &itrav, FArray<double> &vtrav, FView<int32_t> kcls, FView<double> vcls) {
    // The data take two records: the first holds n and the unknown numbers together, the second
    // the values.
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    int32_t first = 0, last = 0;
    frazdf(name, first, last);
    const std::string shown = first > 0 ? sub(name, first, last) : std::string();
    int32_t word = 0;
    lonmot(shown, word);
    if (esexe.mexe >= 1)
        fwrite(esexe.listing_unit, "(//31X,A,1X,A,A,A///)", std::string("*** LECTURE SUR LE FICHIER"),
               shown.substr(0, static_cast<std::size_t>(word)), std::string(" DES CONDITIONS "),
               std::string("AUX LIMITES SUR LES INCONNUES SECONDAIRES ***"));
    // Each use relies on this not coming back: the readings after a failed test would otherwise
    // work on an incomplete record.
    const auto unreadable = [&](std::string_view what) {
        const int32_t lu = esexe.listing_unit;
        fwrite(lu, "(//' Module CHAF , option SOL : fichier ',A)", shown);
        fwrite(lu, "(26X,': ',A)", std::string(what));
        fwrite(lu, "(26X,': Erreur de donnees')");
        stop_with_text("ERREUR DE DONNEES");
    };
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) unreadable("premier enregistrement absent ou illisible");
    BigEndianReader head(bytes);
    int32_t n = 0;
    if (!head.get_i4(n)) unreadable("premier enregistrement trop court");
    // Refused before n is used to size the work areas and to bound the loops.
    if (n < 0) chaf_m::refuse("SOL", "N", n, "nombre de valeurs du fichier negatif");
    chaf_m::make_room(itrav, n);
    chaf_m::make_room(vtrav, n);
    for (int32_t k = 1; k <= n; ++k)
        if (!head.get_i4(itrav(k))) unreadable("premier enregistrement trop court");
    if (io_read_record(unit, bytes) != IO_OK) unreadable("second enregistrement absent ou illisible");
    BigEndianReader values(bytes, unit);
    for (int32_t k = 1; k <= n; ++k)
        if (!values.get_r8(vtrav(k))) unreadable("second enregistrement trop court");
    // All numbers are checked before the first is applied, because they index kcls and vcls
    // directly and both are sized for nddt entries.
    for (int32_t k = 1; k <= n; ++k)
        if (itrav(k) < 1 || itrav(k) > chdl.nddt)
            chaf_m::refuse("SOL", "NUMERO", itrav(k),
                           "numero d inconnue secondaire hors de 1 a " + std::to_string(chdl.nddt));
    // Values are assigned, not added: a number repeated in the file keeps its last value, which
    // also replaces one set by an earlier option of the same CHAF.
    for (int32_t k = 1; k <= n; ++k) {
        kcls(itrav(k)) = 1;
        vcls(itrav(k)) = vtrav(k);
    }
}

// An empty group (np = 0) prints the headings without the lists. The formats take ten items per
// line, so 23 nodes fill three lines.
void print_group(int32_t igen, int32_t np, int32_t idl, FView<int32_t> knum, FView<double> vf) {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu,
           igen == 1 ? "(/9X,'* GENERATION DE',I7,'  NUMEROS DE NOEUDS')"
                     : "(/9X,'* LECTURE DE',I7,'  NUMEROS DE NOEUDS')",
           np);
    fwrite(lu, "(/14X,'+ NUMEROS DES NOEUDS :')");
    FItems nodes, values;
    for (int32_t k = 1; k <= np; ++k) {
        nodes.emplace_back(knum(k));
        values.emplace_back(vf(k));
    }
    if (!nodes.empty()) fwrite_items(lu, "(51X,10I6)", nodes);
    fwrite(lu, "(/14X,'+ D.D.L. CONCERNE :',I3)", idl);
    fwrite(lu, "(/14X,'+ VALEURS DES SOLLICITATIONS IMPOSEES :'/)");
    if (!values.empty()) fwrite_items(lu, "(21X,10E11.3)", values);
}

} // namespace

void blchaf() {
    read_values(kChaf, "INDICATEUR MEXE", esexe.mexe);
    if (esexe.mexe > 0)
        fwrite(esexe.listing_unit, "(//1X,A,A/1X,65('=')//)", std::string("DEFINITIONS DES CONDITIONS AUX LIMITES "),
               std::string("EN CHARGEMENT  ( C H A F )"));
    // Comes before the sizes below, which are built from ndt and nddt and read kdldc up to entry
    // ndt + 1.
    check_secondary_unknowns();
    const int32_t ndim = codl.ndim, nnt = codl.nnt, ndt = chdl.ndt, nddt = chdl.nddt;
    // The three arrays have two parts each. vdimp has ndlt primal values, then nddt secondary
    // ones; krepn has one entry per node, then one per slot; vrepv follows krepn with NDIM - 1
    // reals per frame. With NDIM = 3, 100 nodes and 240 slots, vrepv needs 2 x 340 = 680 entries.
    extend(model::vdimp, codl.ndlt + nddt, alloc_m::motabr);
    extend(model::krepn, nnt + ndt, alloc_m::motabe);
    extend(model::vrepv, std::max(ndim - 1, 0) * (nnt + ndt), alloc_m::motabr);

    // The per-node areas of a face hold ndl values per node: ndl is the
    // largest slot count, at least NDIM (and the element size asse word 4
    // for the nodal vectors).
    int32_t ndl = ndim;
    for (int32_t j = 1; j <= ndt; ++j) ndl = std::max(ndl, equa_m::kdldc(j + 1) - equa_m::kdldc(j));
    const int32_t nnel = std::max(elem.nnel, 1);
    ChafWork w;
    // itrav and vtrav are handed on as arrays and not as views, since make_room may reallocate
    // them inside an option; the other areas keep their size for the whole CHAF.
    w.itrav.allocate(std::max({elem.nelt + nnt, nddt, 1}));
    w.vtrav.allocate(std::max(nddt, 1));
    w.vcoef.allocate(std::max(ndim, 1) * nnel);
    w.vfef.allocate(std::max(asse.ndle, ndl * nnel));
    w.vdnf.allocate(int64_t{nnel} * nnel * std::max(ndim - 1, 1));
    w.vdfe.allocate(ndl * nnel);
    w.kcls.allocate(std::max(nddt, 1));
    w.vcls.allocate(std::max(nddt, 1));
    // The areas are locals: a stop inside the options releases them too.
    exchaf(equa_m::kdldc.view(), equa_m::kdeq.view(), w.vcoef.view(), w.vfef.view(), w.vdnf.view(), w.vdfe.view(),
           w.itrav, w.vtrav, w.kcls.view(), w.vcls.view());
}

void exchaf(FView<int32_t> kdldc, FView<int32_t> kdeq, FView<double> vcoef, FView<double> vfef, FView<double> vdnf,
            FView<double> vdfe, FArray<int32_t> &itrav, FArray<double> &vtrav, FView<int32_t> kcls,
            FView<double> vcls) {
    const int32_t nddt = chdl.nddt, ndim = codl.ndim, nnt = codl.nnt;
    // Each CHAF starts from no condition at all; the options then only add marks or overwrite
    // values, whatever their number and order.
    for (int32_t k = 1; k <= nddt; ++k) {
        kcls(k) = 0;
        vcls(k) = 0.0;
    }
    // The ordinal printed in the option headings. It advances after SOL and the distributed
    // options, but not after REP.
    chaft.option = 1;
    chaf_m::ignored = 0;
    struct Kind {
        const char *word;
        int32_t code;
    };
    static constexpr Kind kKinds[] = {{"PUR ", 1}, {"PNU ", 2}, {"CUR ", 3}, {"CNU ", 4},
                                      {"FOS ", 7}, {"FLU ", 8}, {"FNU ", 9}};
    for (;;) {
        std::string line;
        const bool more = next_data_line(line);
        // The keyword is the first four columns, compared with its trailing blank: "PUR " matches,
        // "PURE" does not and ends CHAF.
        const std::string word = sub(line, 1, 4);
        const Kind *kind = nullptr;
        for (const Kind &k : kKinds)
            if (word == k.word) kind = &k;
        if (more && word == "SOL ") {
            solchf(model::knte, model::kpnte, kdldc, itrav, vtrav, kcls, vcls);
            chaft.option += 1;
        } else if (more && kind != nullptr) {
            prchaf(model::vcorg, model::knte, model::kpnte, kdldc, itrav, vtrav, vcoef, vfef, vdnf, vdfe, model::ktype,
                   kcls, vcls, kind->code);
            chaft.option += 1;
        } else if (more && word == "REP ") {
            // Skips the node frames: with NDIM = 3 and 100 nodes, nf = 200, so REP receives krepn
            // from entry 101 and vrepv from entry 201, and can index both by slot from 1.
            const int64_t nf = int64_t{std::max(ndim - 1, 0)} * nnt;
            chred(model::knte, model::kpnte, itrav, vtrav, model::ktype, model::krepn.view().at(int64_t{nnt} + 1),
                  model::vrepv.view().at(nf + 1));
        } else {
            // The line ends CHAF: the sub-module loop reads it as its next
            // keyword (at the end of the file it meets the end again).
            io_backspace(esexe.data_unit);
            break;
        }
    }

    (chaf_m::numbering != nullptr ? chaf_m::numbering : calkeq)(kcls, vcls, model::vdimp.view(), kdeq, 2);

    // Runs after the numbering, which sets nclt. Without any condition nothing is written and
    // nsets stays as it was, so nsets keeps in step with the sets on the unit.
    if (chaf.nclt > 0) {
        chaft.nsets += 1;
        write_set(kcls, vcls);
    }
    if (esexe.mexe > 0) print_summary();
    if (esexe.mexe > 1) print_conditions(kdldc, kdeq, vcls);
}

void solchf(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FView<int32_t> kdldc, FArray<int32_t> &itrav,
            FArray<double> &vtrav, FView<int32_t> kcls, FView<double> vcls) {
    const int32_t lu = esexe.listing_unit;
    if (esexe.mexe >= 1) fwrite(lu, "(//1X,I2,') SOLLICITATIONS CONCENTREES',/5X,26('-'))", chaft.option);
    int32_t m1 = 0;
    read_values(kSol, "M1", m1);
    // With M1 = 1 the file supplies everything and no group follows in the data; with M1 = 0
    // groups are read until IGEN = 0.
    if (m1 == 1) {
        read_condition_file(itrav, vtrav, kcls, vcls);
        return;
    }
    if (m1 != 0) {
        fwrite(lu, "(//' Module CHAF , option SOL : M1 =',I4/'                          : Erreur de donnees')", m1);
        stop_with_text("ERREUR DE DONNEES");
    }
    // Built at the first group and reused by the later ones, as the connectivity does not change
    // between groups. With M1 = 1 it is not needed.
    chaf_m::NodeSlots by_node;
    bool mapped = false;
    for (;;) {
        int32_t igen = 0;
        read_values(kSol, "IGEN", igen);
        if (igen == 0) return;
        int32_t np = 0, idl = 0;
        if (igen == 1) {
            int32_t id = 0, if_ = 0, ipas = 0;
            read_values(kSol, "ID,IF,IPAS", id, if_, ipas);
            // A zero step must stop here, before it becomes a divisor.
            if (ipas == 0) chaf_m::refuse("SOL", "IPAS", ipas, "pas de generation nul");
            int64_t n = 0;
            // The division truncates, so the end need not be hit: ID = 10, IF = 20, IPAS = 3 gives
            // 10 / 3 + 1 = 4 nodes: 10, 13, 16, 19. A negative step counts down: 20, 10, -5 gives
            // 3 nodes: 20, 15, 10. A step that points away from IF leaves n = 0. The 64-bit
            // difference cannot overflow.
            if ((ipas > 0 && if_ >= id) || (ipas < 0 && if_ <= id)) n = (int64_t{if_} - id) / ipas + 1;
            // The values of the generated nodes are read as they come, so
            // that a range that the data cannot fill stops at the end of its
            // list before the node table is sized from it.
            read_values(kSol, "IDL", idl);
            FArray<double> values;
            read_new_array(kSol, "VF(I),I=1,NP", values, n);
            chaf_m::make_room(itrav, n);
            chaf_m::make_room(vtrav, n);
            np = static_cast<int32_t>(n);
            for (int32_t k = 1; k <= np; ++k) {
                itrav(k) = static_cast<int32_t>(id + int64_t{k - 1} * ipas);
                vtrav(k) = values(k);
            }
        } else if (igen == 2) {
            FArray<int32_t> list;
            read_head_and_list(
                kSol, "NP,(KNUM(I),I=1,NP)", detail::refs(np),
                [&]() -> int64_t {
                    // Runs once NP is known and before the list is read, so a negative count does
                    // not become a list length.
                    if (np < 0) chaf_m::refuse("SOL", "NP", np, "nombre de noeuds negatif");
                    return np;
                },
                list);
            // Both areas are enlarged before anything is stored, since make_room drops the old
            // contents, and before the view of vtrav is taken for reading VF.
            chaf_m::make_room(itrav, np);
            chaf_m::make_room(vtrav, np);
            for (int32_t k = 1; k <= np; ++k) itrav(k) = list(k);
        } else {
            lwrite(lu, " Module CHAF , option SOL : IGEN =", igen);
            fwrite(lu, "(A)", std::string("                          : Erreur de donnees"));
            stop_with_text("ERREUR DE DONNEES");
        }
        // For IGEN = 1 these two were read above. The order in the data is the same for both
        // kinds: nodes, then IDL, then values.
        if (igen == 2) {
            read_values(kSol, "IDL", idl);
            read_array(kSol, "VF(I),I=1,NP", vtrav.view(), np);
        }
        if (esexe.mexe >= 3) print_group(igen, np, idl, itrav.view(), vtrav.view());
        if (!mapped) {
            by_node = chaf_m::node_slots(knte, kpnte);
            mapped = true;
        }
        for (int32_t k = 1; k <= np; ++k) {
            const int32_t node = itrav(k);
            // The range is tested first, as it guards the two readings of start. Equal bounds mean
            // that the node has no slot.
            if (node < 1 || node > codl.nnt || by_node.start(node + 1) == by_node.start(node)) {
                warn_unmatched_node(node);
                continue;
            }
            // A node shared by several elements receives the full value in each of its slots; the
            // value is not divided among them.
            for (int32_t s = by_node.start(node); s < by_node.start(node + 1); ++s) {
                const int32_t j = by_node.slots(s);
                const int32_t count = kdldc(j + 1) - kdldc(j);
                // Tested slot by slot, because the number of unknowns is a property of the slot
                // and may differ between the elements that share the node.
                if (idl < 1 || idl > count)
                    chaf_m::refuse("SOL", "IDL", idl,
                                   "le noeud " + std::to_string(node) + " porte " + std::to_string(count) +
                                       " inconnues secondaires dans l element " + std::to_string(by_node.element(j)));
                // With kdldc(j) = 6 and IDL = 2 the unknown is number 8. A later group that names
                // the same unknown replaces the value.
                kcls(kdldc(j) + idl) = 1;
                vcls(kdldc(j) + idl) = vtrav(k);
            }
        }
    }
}

} // namespace voran
