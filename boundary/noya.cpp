// Sub-module NOYA of module EQUA: the kernel points (their node lists,
// given by M1 = 0 in full, 1 by option lines, 2 as every node but an
// excluded list, 3 by passes of generated lists), the kernel groups (their
// connectors to element groups, type and concentrated forces), the counts
// of their degrees of freedom, the listing, and the numbering of the
// coupled system.  The data are checked as they are read: a kernel point or
// group that would corrupt the tables is refused naming it.
#include "boundary/equa.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/generated_lists.hpp"
#include "fe/group_index.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/stop.hpp"
#include "model/data_records.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

using Lists = std::vector<std::vector<int32_t>>;

// Names the place in the data that the reading routines report on a failure. The property records
// use their own place in propny, which carries the group number.
const RecordPlace kPlace{"EQUA", "    ", 0};

// A kernel point or group that the tables cannot hold: its line on the
// listing, then the invalid-value stop.
[[noreturn]] void refuse(const std::string &line, std::string_view parameter, int32_t value) {
    fwrite(esexe.listing_unit, "(//,5X,A)", line);
    ervali("BLNOYA", parameter, value);
}

// Appends v to list q, within the NYT x NNNY entries of the tables.
void append(Lists &lists, int64_t &total, int32_t q, int32_t v) {
    // Computed in 64 bits, since 50000 x 50000 would overflow 32 bits. The limit bears on the
    // total, not on one point: with NYT = 3 and NNNY = 2, a point may have 4 nodes if the two
    // others have 1 each. read_node_lists relies on this check when it packs the lists into knty.
    const int64_t capacity = int64_t{noya.nyt} * noya.nnny;
    if (total + 1 > capacity) {
        fwrite(esexe.listing_unit, "(//,' Dimension du tableau KNTY (',I4,') insuffisante.',' Augmenter le NNNY dans DAEQUA')",
               static_cast<int32_t>(capacity));
        stop_with_text(" ERREUR DE DONNEES (BLNOYA)");
    }
    lists[static_cast<size_t>(q - 1)].push_back(v);
    ++total;
}

// One pass of generated lists: the q-th value goes to kernel point q.
// Returns the number of values; in mode 1 (GEN) a 0 appends nothing.
int32_t generated_pass(Lists &lists, int64_t &total, bool gen_option) {
    // q runs on through successive lists of the same pass and starts again at 0 in the next pass.
    // Each pass therefore adds one more node to the points: values 5 6 7, then 8 9 10 in a second
    // pass, give point 1 the nodes 5 and 8.
    const int32_t nyt = noya.nyt;
    int32_t q = 0;
    for (;;) {
        FArray<int32_t> list(std::max(codl.nnt, 1) + 1);
        int32_t count = 0, igen = 0, status = 0;
        gener(list, count, igen, status);
        if (status != 0) {
            // Status 2 is passed on as flag 1 and the other failures as 0. A negative igen selects
            // the label that names IGEN instead of the list itself.
            const int32_t flag = status == 2 ? 1 : 0;
            if (gen_option)
                arrlec("NOYA", "GEN ", 0, flag, igen < 0 ? "LISTE ENTIERS:IGEN" : "LISTE D ENTIERS", eclav.screen,
                       esexe.listing_unit, esexe.data_unit);
            arrlec("EQUA", "    ", 0, flag, igen < 0 ? "LISTE DE NOEUDS (IGEN)" : "LISTE DE NOEUDS", eclav.screen,
                   esexe.listing_unit, esexe.data_unit);
        }
        // An empty list closes the pass. When it is the first list, the result is 0, which is what
        // ends the loop over passes for M1 = 3.
        if (count == 0) return q;
        for (int32_t k = 1; k <= count; ++k) {
            ++q;
            // Tested before append, because q indexes the lists and there are just NYT of them.
            if (q > nyt) {
                if (gen_option) {
                    fwrite(esexe.listing_unit, "(10X,'Generation d un nombre de noyaux egal a ',I7,' et superieur a NYT')", q);
                    stop_with_text(" ERREUR (LEKNTY)");
                }
                fwrite(esexe.listing_unit, "(A)", std::string(" Generation d un nombre de noyaux"));
                fwrite(esexe.listing_unit, "(A)", std::string(" superieur a la donnee. Augmenter NYT."));
                stop_with_text(" ERREUR");
            }
            // q has already advanced, so a 0 skips the point without shifting those that follow: 4
            // 0 6 serves points 1 and 3 and leaves point 2 to another pass. With M1 = 3 the 0 is
            // stored and then refused by the range check on nodes.
            if (gen_option && list(k) == 0) continue;
            append(lists, total, q, list(k));
        }
    }
}

// The option lines of M1 = 1.
void leknty(Lists &lists, int64_t &total) {
    // The options accumulate: each recognised line appends to what the previous ones have built,
    // so NNT can give the first nodes and GEN add further ones.
    for (;;) {
        std::string text(128, ' ');
        int32_t length = 0;
        rlig("data", text, length);
        const std::string key = length > 0 ? text.substr(0, 3) : std::string();
        if (key == "NNT") {
            // Point i receives node i, which requires exactly as many points as nodes.
            if (noya.nyt != codl.nnt) {
                fwrite(esexe.listing_unit, "(10X,'Option possible seulement lorsque NNT=NYT')");
                stop_with_text(" ERREUR (LEKNTY)");
            }
            for (int32_t i = 1; i <= codl.nnt; ++i) append(lists, total, i, i);
        } else if (key == "GEN") {
            generated_pass(lists, total, true);
        } else {
            // The line that is not an option belongs to the next data, so the unit is moved back
            // for it to be read again. When nothing was read there is no line to give back.
            if (length > 0) io_backspace(esexe.data_unit);
            return;
        }
    }
}

// Checked as soon as they are read, because the group numbers later index the rows of kcgg and the
// table of first elements without further test.
void read_groups_of_points() {
    const int32_t nyt = noya.nyt, ngrpy = noya.ngrpy;
    FView<int32_t> kpgry = equa_m::kpgry.view();
    read_array(kPlace, "KPGRY(I),I=1,NYT", kpgry, nyt);
    for (int32_t m = 1; m <= nyt; ++m)
        if (kpgry(m) < 1 || kpgry(m) > ngrpy)
            refuse("Noyau " + std::to_string(m) + " : groupe de noyaux hors de 1 a NGRPY", "KPGRY", kpgry(m));
}

// The node lists by M1, packed into knty and kpnty.
void read_node_lists(int32_t m1, int32_t n0) {
    // All four modes first build one list per kernel point. The common end then checks the lists
    // and packs them, so the rules on empty lists and node numbers are stated once for all modes.
    const int32_t nyt = noya.nyt, nnt = codl.nnt;
    Lists lists(static_cast<size_t>(std::max(nyt, 0)));
    int64_t total = 0;
    if (m1 == 0) {
        FView<int32_t> kpnty = equa_m::kpnty.view();
        read_array(kPlace, "KPNTY(I),I=1,J", kpnty, nyt + 1);
        // kpnty gives the start of each list, with one entry more for the end. 1 3 4 means two
        // nodes for point 1, one for point 2, and used = 3.
        const int32_t used = kpnty(nyt + 1) - 1;
        // The lists of this mode do not go through append, so the capacity of knty is tested here,
        // before anything is allocated or read from used.
        if (int64_t{used} > int64_t{nyt} * noya.nnny) {
            fwrite(esexe.listing_unit,
                   "(//,' Dimension du tableau KNTY (',I4,') insuffisante.',' Augmenter le NNNY dans DAEQUA')",
                   nyt * noya.nnny);
            stop_with_text(" ERREUR DE DONNEES (BLNOYA)");
        }
        // A start at 1 and strictly increasing pointers together ensure that the loops below stay
        // within 1 to used and that no point is empty.
        if (kpnty(1) != 1) refuse("Noyau 1 : KPNTY(1) doit valoir 1", "KPNTY", kpnty(1));
        for (int32_t m = 1; m <= nyt; ++m)
            if (kpnty(m + 1) <= kpnty(m)) refuse("Noyau " + std::to_string(m) + " : liste de noeuds vide", "KPNTY", m);
        FArray<int32_t> knty(std::max(used, 1));
        read_array(kPlace, "KNTY(I),I=1,J", knty.view(), used);
        for (int32_t m = 1; m <= nyt; ++m)
            for (int32_t k = kpnty(m); k < kpnty(m + 1); ++k) lists[static_cast<size_t>(m - 1)].push_back(knty(k));
        read_groups_of_points();
    } else if (m1 == 1) {
        leknty(lists, total);
        read_groups_of_points();
    } else if (m1 == 2) {
        if (n0 > 10000) {
            fwrite(esexe.listing_unit, "(A)", std::string(" N0 superieur a 10000"));
            stop_with_text(" ERREUR");
        }
        FArray<int32_t> ktrav(std::max(n0, 1));
        read_array(kPlace, "KTRAV(I)I=1,N0", ktrav.view(), n0);
        // Indexed by node number, entry 0 being unused. It lets a repeated exclusion be found
        // without searching the list.
        std::vector<char> excluded(static_cast<size_t>(nnt) + 1, 0);
        for (int32_t k = 1; k <= n0; ++k) {
            const int32_t v = ktrav(k);
            if (v < 1 || v > nnt) refuse("Noeud exclu " + std::to_string(v) + " hors de 1 a NNT", "KTRAV", v);
            // A repeat would break the count NYT = NNT - N0. With 5 nodes and the exclusions 3 3,
            // 4 nodes remain for 3 lists and the last one would be stored past the end.
            if (excluded[static_cast<size_t>(v)] != 0) refuse("Noeud exclu " + std::to_string(v) + " repete", "KTRAV", v);
            excluded[static_cast<size_t>(v)] = 1;
        }
        int32_t m = 0;
        for (int32_t v = 1; v <= nnt; ++v)
            if (excluded[static_cast<size_t>(v)] == 0) lists[static_cast<size_t>(m++)].push_back(v);
        // The mode has a single group, so no group record is read and all the points are assigned
        // to it.
        for (int32_t k = 1; k <= nyt; ++k) equa_m::kpgry(k) = 1;
    } else {
        // The passes go on until one brings no value. The group numbers come after that last,
        // empty list in the data.
        while (generated_pass(lists, total, false) > 0) {
        }
        read_groups_of_points();
    }
    // Every kernel point needs a first node of the model.
    int32_t p = 1;
    // p is the next free place of knty. Lists of 2, 1 and 3 nodes give kpnty = 1 3 4 7, the last
    // entry being written after the loop so that kpnty(m + 1) is defined for the last point as
    // well.
    for (int32_t m = 1; m <= nyt; ++m) {
        const std::vector<int32_t> &l = lists[static_cast<size_t>(m - 1)];
        if (l.empty()) refuse("Noyau " + std::to_string(m) + " : liste de noeuds vide", "KNTY", m);
        for (int32_t v : l)
            if (v < 1 || v > nnt)
                refuse("Noyau " + std::to_string(m) + " : noeud " + std::to_string(v) + " hors de 1 a NNT", "KNTY", m);
        equa_m::kpnty(m) = p;
        for (int32_t v : l) equa_m::knty(p++) = v;
    }
    equa_m::kpnty(nyt + 1) = p;
}

// A null result means a type without a title. The caller then omits the line but goes on with the
// group.
const char *type_line(int32_t type) {
    switch (type) {
    case 1:
        return "* * NOYAU ELASTOSTATIQUE ISOTROPE * *";
    case 11:
        return "* * NOYAU ELASTODYNAMIQUE ISOTROPE * *";
    case 16:
        return "* * NOYAU VISCO-ELASTODYNAMIQUE ISOTROPE * *";
    case 21:
        return "* * NOYAU DE LAPLACE * *";
    case 31:
        return "* * NOYAU DE HELMHOLTZ * *";
    default:
        return nullptr;
    }
}

// The numbering table of group k: three kernel points to a line on the
// 52-character template, a point of more than 4 nodes alone on its line.
void print_numbering(int32_t k) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit, "(///,5X,'NUMEROTATION DES NOYAUX DU GROUPE',/,5X,33('-'),//)");
    fwrite(unit, "(3X,3('NUMERO',13X,'NUMEROTATION',15X),/,3X,3('------',40X),/)");
    // The four variants have the same 8 characters, so that one can replace another in the
    // template, and the same printed width of 36: 6 + 30, 12 + 24, 18 + 18 or 24 + 12. The columns
    // stay aligned whatever the number of nodes.
    static const char *const slots[4] = {",I6 ,30X", ",2I6,24X", ",3I6,18X", ",4I6,12X"};
    const int slot_at[3] = {12, 28, 44}; // 0-based first character of each slot
    std::string format = "( 4X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6,18X,I7 ,5X ,3I6)   ";
    FItems items;
    int32_t columns = 0;
    // Prints the columns gathered so far and empties them. It blanks a copy of the template, so
    // the template itself keeps its length and its slot positions for the next line.
    const auto flush = [&] {
        if (columns == 0) return;
        std::string f = format;
        // The unused columns are erased from character 20 after one column and from 36 after two.
        // With three, 48 is the closing parenthesis and nothing is erased.
        const int blank_from = columns == 1 ? 20 : columns == 2 ? 36 : 48;
        for (int c = blank_from; c < 48; ++c) f[static_cast<size_t>(c)] = ' ';
        fwrite_items(unit, f, items);
        items.clear();
        columns = 0;
    };
    for (int32_t m = 1; m <= noya.nyt; ++m) {
        if (equa_m::kpgry(m) != k) continue;
        const int32_t first = equa_m::kpnty(m), n = equa_m::kpnty(m + 1) - first;
        if (n > 4) {
            // The pending columns are printed first, so the points appear in increasing order.
            flush();
            FItems alone;
            alone.emplace_back(m);
            for (int32_t j = 0; j < n; ++j) alone.emplace_back(equa_m::knty(first + j));
            fwrite_items(unit, "( 4X,I7 ,5X ,9I6,9I6,9I6,9I6,9I6,9I6,9I6,9I6,9I6)   ", alone);
            continue;
        }
        // n is at least 1, since read_node_lists has refused empty lists, and at most 4 here, so
        // the index lies between 0 and 3.
        const std::string slot = slots[n - 1];
        // The third slot has just 4 characters before the closing parenthesis, so the trailing
        // blanks of the variant are cut off there. Slots left from an earlier line are either
        // replaced or blanked by flush.
        format.replace(static_cast<size_t>(slot_at[columns]), columns == 2 ? 4 : 8,
                       columns == 2 ? slot.substr(0, 4) : slot);
        items.emplace_back(m);
        for (int32_t j = 0; j < n; ++j) items.emplace_back(equa_m::knty(first + j));
        if (++columns == 3) flush();
    }
    flush();
}

// The first element of the first element group connected to kernel group
// k that has one (0: none).
int32_t first_connected_element(int32_t k, const GroupIndex &groups) {
    // All the connected groups are examined and the lowest first element is kept, so a later group
    // can win: first elements 9 and 4 give 4. Groups without elements are passed over, and the
    // result may thus belong to another group than the one faminy returns.
    int32_t best = 0;
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (equa_m::kcgg(int64_t{k - 1} * elem.ngrpe + g) != 0 && groups.first_element(g) != 0 &&
            (best == 0 || groups.first_element(g) < best))
            best = groups.first_element(g);
    return best;
}

// The type of kernel group k: that of its first connected element group.
int32_t faminy(int32_t k) {
    // The connectors of group k are row k of kcgg, ngrpe entries long: with ngrpe = 3, group 2
    // starts at entry 4. The first nonzero connector decides, even if that element group is empty.
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (equa_m::kcgg(int64_t{k - 1} * elem.ngrpe + g) != 0) return g;
    fwrite(esexe.listing_unit, "(///,10X,'* * * PAS DE NOYAU CONNECTE * * *  : ')");
    stop_with_text("FAMINY");
}

// Reads the singular points of group k and their forces. Forces are given with NDLN components but
// stored with the number of components of the kernel equations: with 2 given and 3 stored, force 2
// takes places 4 to 6 and the last is 0. With 1 stored, the second given value is dropped. The
// caller must have filled the leading words of kprny, since the type is printed from there.
void propny(int32_t k, int32_t components) {
    const int32_t ncg = elem.ncg, row = elem.ncm + elem.nprel, ndln = codl.ndln;
    FView<int32_t> kprny = equa_m::kprny.view().at(int64_t{k - 1} * ncg + 1);
    FView<double> vprny = equa_m::vprny.view().at(int64_t{k - 1} * row + 1);
    const RecordPlace place{"EQUA", "PROP", k};
    // A reference into the table: reading the count stores it directly in the word after the noya5
    // words copied by the caller.
    int32_t &j = kprny(noya.noya5 + 1);
    read_values(place, "IMOD", j);
    if (j <= 0) stop_with_text("Nombre de noeuds negatif ou nul PROPNY");
    if (ndln > 3) refuse("Groupe de noyaux " + std::to_string(k) + " : plus de 3 composantes par force", "NDLN", ndln);
    if (int64_t{ndln} * j > row - noya.noya6)
        refuse("Groupe de noyaux " + std::to_string(k) + " : forces au-dela des proprietes du groupe", "J", j);
    // The record is read twice, first for J alone, which fixes the size of the forces, then in
    // full. again receives J the second time. With NDLN = 2 and J = 3 the second reading takes 7
    // values, of which 2 to 7 go to forces(1) to forces(6).
    io_backspace(esexe.data_unit);
    FArray<double> forces(std::max(ndln * j, 1));
    int32_t again = 0;
    read_each(place, "J,VPROP(...)", 1 + int64_t{ndln} * j,
              [&](int64_t i) { return i == 1 ? FRef(again) : FRef(forces(i - 1)); });
    // Each force keeps the components of its kernel point's equations.
    for (int32_t i = 1; i <= j; ++i)
        for (int32_t c = 1; c <= components; ++c)
            vprny(noya.noya6 + (i - 1) * components + c) = c <= ndln ? forces((i - 1) * ndln + c) : 0.0;
    // What follows is printing. The tables are complete at this point, so MEXE = 0 changes the
    // listing and not the data.
    if (esexe.mexe == 0) return;
    const int32_t unit = esexe.listing_unit;
    // Counted from kpgry, which read_node_lists must therefore have filled before the groups are
    // read.
    int32_t points = 0;
    for (int32_t m = 1; m <= noya.nyt; ++m)
        if (equa_m::kpgry(m) == k) ++points;
    fwrite(unit, "(///,30X,'GROUPE DE NOYAUX N0 : ',I3,/,30X,25('-'),//)", k);
    fwrite(unit,
           "(/,10X,'Nombre de noyaux du groupe........................=',I7,/,"
           "10X,'Type de noyau.....................................=',I7,//)",
           points, kprny(1));
    fwrite(unit, "(//,5X,'CARACTERISTIQUES DES FORCES CONCENTREES DES NOYAUX',/,5X,50('-'))");
    fwrite(unit, "(//,3X,'NUMERO DU POINT SINGULIER',10X,'COMPOSANTES DE LA FORCE CONCENTREE',//)");
    for (int32_t i = 1; i <= j; ++i) {
        FItems items;
        items.emplace_back(i);
        for (int32_t c = 1; c <= components; ++c) items.emplace_back(vprny(noya.noya6 + (i - 1) * components + c));
        fwrite_items(unit, "(15X,I2,23X,3E12.5)", items);
    }
    if (const char *line = type_line(kprny(1)); line != nullptr)
        fwrite(unit, std::string("(//,10X,'") + line + "')");
    if (esexe.mexe > 1) print_numbering(k);
}

// Each group has a title line, its ngrpe connectors, then the record read by propny. The
// connectors must be in kcgg before faminy and first_connected_element are called, as both search
// them.
void read_kernel_groups(const GroupIndex &groups) {
    const int32_t ngrpy = noya.ngrpy, ngrpe = elem.ngrpe, ncg = elem.ncg;
    for (int32_t k = 1; k <= ngrpy; ++k) {
        std::string title(80, ' ');
        int32_t length = 0;
        rlig("data", title, length);
        if (length == 0) record_failed(kPlace, "CONNECTEURS DE GROUPES", -1);
        FView<int32_t> kcgg = equa_m::kcgg.view().at(int64_t{k - 1} * ngrpe + 1);
        read_array(kPlace, "CONNECTEURS DE GROUPES", kcgg, ngrpe);
        const int32_t g = faminy(k);
        const int32_t e = first_connected_element(k, groups);
        // faminy has only established that a connector exists. The groups connected may all be
        // without elements, and then there is no element type to give the number of components.
        if (e == 0)
            refuse("Groupe de noyaux " + std::to_string(k) + " : aucun element dans les groupes connectes",
                   "GROUPE DE NOYAUX", k);
        // The leading properties are taken over from the element group g before propny runs,
        // because propny adds the count behind them and prints the type.
        for (int32_t w = 1; w <= noya.noya5; ++w)
            equa_m::kprny(int64_t{k - 1} * ncg + w) = model::kprop(int64_t{g - 1} * ncg + w);
        const int32_t type = model::kprop(int64_t{g - 1} * ncg + 1);
        if (type > 40) stop_with_text("Sous programme LECNOY");
        propny(k, jddl(model::ktype(e)));
    }
}

// A kernel point on a node of a Q4 face of a connected group has no
// singular integration: refused before any assembly.
void refuse_points_on_quadrilaterals() {
    // Lists the FTQ4 faces at each node first, so that each kernel point looks just at the faces
    // touching its own nodes instead of searching the whole mesh. Entry 0 is unused.
    std::vector<std::vector<int32_t>> elements_of_node(static_cast<size_t>(codl.nnt) + 1);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &t = model::ktype(e);
        // The length is tested first, so that types shorter than four characters are skipped
        // before their characters 3 and 4 are compared.
        if (t.size() < 4 || t.compare(0, 2, "FT") != 0 || t.compare(2, 2, "Q4") != 0) continue;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            const int32_t n = model::knte(s);
            if (n >= 1 && n <= codl.nnt) elements_of_node[static_cast<size_t>(n)].push_back(e);
        }
    }
    // A point may lie on such a face if the face belongs to an element group not connected to the
    // point's kernel group: its connector is then 0.
    for (int32_t m = 1; m <= noya.nyt; ++m) {
        const int32_t k = equa_m::kpgry(m);
        for (int32_t p = equa_m::kpnty(m); p < equa_m::kpnty(m + 1); ++p)
            for (int32_t e : elements_of_node[static_cast<size_t>(equa_m::knty(p))])
                if (equa_m::kcgg(int64_t{k - 1} * elem.ngrpe + model::kpgre(e)) != 0)
                    refuse("Noyau " + std::to_string(m) + " sur la face Q4 " + std::to_string(e) +
                               " : pas d integration singuliere sur une face Q4",
                           "NOYAU", m);
    }
}

} // namespace

// The steps depend on each other: sizes, allocation, node lists, groups, then the counts drawn
// from them, and finally the numbering by confeq. The arrays are allocated from the announced NNNY
// and the node table is cut to its real length at the end.
void blnoya() {
    const int32_t nnt = codl.nnt, ngrpe = elem.ngrpe, nelt = elem.nelt;
    int32_t m1 = 0, n0 = 0;
    read_values(kPlace, "INDICATEURS MEXE,M1", esexe.mexe, m1);
    esexe.more(4) = m1;
    if (m1 == 0 || m1 == 1 || m1 == 3) {
        // Indexed by M1 itself. The third label is empty because M1 = 2 reads a different record.
        const char *labels[4] = {"NYT,NGRPY          (M1=0)", "NYT,NGRPY          (M1=1)", "",
                                 "NYT,NGRPY          (M1=3)"};
        read_values(kPlace, labels[m1], noya.nyt, noya.ngrpy);
        // NYT = 0 passes, which is why several allocations below are raised to one entry. At least
        // one group is required.
        if (noya.nyt < 0) ervali("BLNOYA", "NYT", noya.nyt);
        if (noya.ngrpy < 1) ervali("BLNOYA", "NGRPY", noya.ngrpy);
    } else if (m1 == 2) {
        read_values(kPlace, "N0                 (M1=2)", n0);
        // Within these bounds NYT = NNT - N0 cannot be negative: 100 nodes with 12 excluded give
        // 88 points. N0 = NNT leaves none.
        if (n0 < 0 || n0 > nnt) ervali("BLNOYA", "N0", n0);
        noya.nyt = nnt - n0;
        noya.ngrpy = 1;
    } else {
        fwrite(esexe.listing_unit, "(//' Module NOYA : M1 =',I4)", m1);
        stop_with_text(" ERREUR DE DONNEES");
    }
    const int32_t nyt = noya.nyt, ngrpy = noya.ngrpy;
    if (esexe.mexe > 0) {
        fwrite(esexe.listing_unit, "(1H1,//,' DEFINITION DES NOYAUX ( N O Y A )',/,' =================================',//)");
        fwrite(esexe.listing_unit,
               "(//,10X,'Nombre total de noyaux...................=',I7,/,"
               "10X,'Nombre de groupe de noyaux...............=',I7,/)",
               nyt, ngrpy);
    }
    // A second NOYA rebuilds the tables of the first.
    equa_m::knty.allocate(std::max(int64_t{nyt} * noya.nnny, int64_t{1}));
    equa_m::knty.fill(0);
    equa_m::kpnty.allocate(nyt + 1);
    equa_m::kpgry.allocate(std::max(nyt, 1));
    equa_m::kcgg.allocate(std::max(int64_t{ngrpy} * ngrpe, int64_t{1}));
    // The tables are cleared because the reading does not fill all their places: properties beyond
    // those copied, and forces beyond those given, must read as 0.
    equa_m::kcgg.fill(0);
    equa_m::kprny.allocate(int64_t{ngrpy} * elem.ncg);
    equa_m::kprny.fill(0);
    equa_m::vprny.allocate(int64_t{ngrpy} * (elem.ncm + elem.nprel));
    equa_m::vprny.fill(0.0);
    equa_m::kdlyc.allocate(nyt + 1);
    esexe.more(5) = 0;

    read_node_lists(m1, n0);
    const GroupIndex groups = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    read_kernel_groups(groups);

    // Counts.
    noya.nnny = 0;
    // From here nnny is the largest number of nodes of a point, no longer the announced capacity.
    // This must stay after read_node_lists, whose capacity tests use the announced value.
    for (int32_t m = 1; m <= nyt; ++m)
        noya.nnny = std::max(noya.nnny, equa_m::kpnty(m + 1) - equa_m::kpnty(m));
    // Collects the distinct types among the groups that actually have points. A group without any
    // point adds nothing to NTYPY.
    std::vector<int32_t> types;
    for (int32_t m = 1; m <= nyt; ++m) {
        const int32_t g = faminy(equa_m::kpgry(m));
        const int32_t type = model::kprop(int64_t{g - 1} * elem.ncg + 1);
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    noya.ntypy = static_cast<int32_t>(types.size());
    // Looked up once per group, since many points share a group and each search goes through all
    // the element groups.
    std::vector<int32_t> group_first(static_cast<size_t>(ngrpy) + 1, 0);
    for (int32_t k = 1; k <= ngrpy; ++k) group_first[static_cast<size_t>(k)] = first_connected_element(k, groups);
    // kdlyc holds the number of equations before each point, so point m has equations kdlyc(m) + 1
    // to kdlyc(m + 1). Points with 2, 2 and 3 equations give 0 2 4 7, hence NDYT = 7 and NDLY = 3.
    equa_m::kdlyc(1) = 0;
    nydl.ndly = 0;
    for (int32_t m = 1; m <= nyt; ++m) {
        const int32_t e = group_first[static_cast<size_t>(equa_m::kpgry(m))];
        const int32_t n = jddl(model::ktype(e));
        nydl.ndly = std::max(nydl.ndly, n);
        equa_m::kdlyc(m + 1) = equa_m::kdlyc(m) + n;
    }
    nydl.ndyt = equa_m::kdlyc(nyt + 1);
    // The end pointer less one is the number of places of knty in use. The debug print and the
    // final resizing both go by it.
    loknty.value = equa_m::kpnty(nyt + 1) - 1;
    if (esdbg.mdbg > 0) {
        const int32_t unit = esexe.listing_unit;
        fwrite(unit, "(//,'Impression du COMMON/NOYA/',/,'   ngrpy =',I7,'   nyt =',I7,'   nnny =',I7,'   ntypy =',I7)",
               noya.ngrpy, noya.nyt, noya.nnny, noya.ntypy);
        fwrite(unit, "(//,'Impression du COMMON/NYDL/',/,'   ndly =',I7,'   ndyt =',I7)", nydl.ndly, nydl.ndyt);
        if (esdbg.mdbg > 1) {
            imptab("kpnty", equa_m::kpnty.view(), nyt + 1);
            imptab("knty ", equa_m::knty.view(), loknty.value);
            imptab("kdlyc", equa_m::kdlyc.view(), nyt + 1);
        }
    }
    // Needs the packed node lists and the connectors, and stands before the numbering so that a
    // refused point stops the run early.
    refuse_points_on_quadrilaterals();

    // Brings knty from its NYT x NNNY capacity to the places in use, with at least one entry. The
    // packed lists start at 1, so the pointers in kpnty remain valid.
    alloc_m::motabe(equa_m::knty, std::max(loknty.value, 1));
    equa_m::kyeq.allocate(std::max(nydl.ndyt, 1));
    // The skyline pointers hold the larger of the unknowns and the kernel
    // equations.
    alloc_m::motabe(model::kld, std::max(codl.ndlt + chdl.nddt, nydl.ndyt) + 1);
    // Two entries per element are required. A table that is already long enough is kept as it is.
    if (!model::knemm.allocated() || model::knemm.size() < 2 * int64_t{nelt}) model::knemm.allocate(std::max(2 * nelt, 1));
    // Comes last, once the kernel counts and the arrays resized above are in place for the coupled
    // numbering.
    confeq();
}

} // namespace voran
