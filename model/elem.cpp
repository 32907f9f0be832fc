#include "model/elem.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/workfiles.hpp"
#include "kernel/arrlec.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "model/numbering.hpp"
#include "output/gmsh.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>
#include <vector>

namespace voran {

namespace {

constexpr RecordPlace kElem{"ELEM"};

void mesh_failed() { msg400("BLELEM", cmail1.unit, 1); }

// Elements without a connectivity are no mesh: the empty connectivity
// record would be read as the type names and the records after it shifted.
void refuse_mesh_without_connectivity(int32_t nelt) {
    const std::string n = std::to_string(nelt);
    print_empty_line();
    print_message(" **** fichier de maillage : NELT = " + n + " elements et une connectivite de L = 0 noeuds ****");
    print_message(" **** mesh file: NELT = " + n + " elements and a connectivity of L = 0 nodes ****");
    mesh_failed();
}

// Whether the rest of the data file (or of the mesh file) can hold `values`
// numbers: 2 bytes each at least as text, 4 in a binary mesh file.
bool rest_can_hold(int64_t values) {
    const int32_t unit = datafo.value == 0 ? esexe.data_unit : cmail1.unit;
    const int64_t each = datafo.value != 0 && forma.value == 0 ? 4 : 2;
    const std::string name = io_file_name(unit);
    int64_t place = 0;
    std::error_code error;
    if (name.empty() || io_tell(unit, place) != IO_OK) return false;
    const auto size = std::filesystem::file_size(name, error);
    return !error && (static_cast<int64_t>(size) - place) / each >= values;
}

// Every element's type prefix must be known.
void check_prefixes() {
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        if (ierr != 0) errtyp("EXELEM", model::ktype(i), 1, 1);
    }
}

// The pointers must start at 1 or later and never decrease: every later
// table is indexed through them.
void check_pointers() {
    const int32_t nelt = elem.nelt;
    if (model::kpnte(1) < 1) ervali("EXELEM", "KPNTE(1)", model::kpnte(1));
    for (int32_t i = 1; i <= nelt; ++i)
        if (model::kpnte(i + 1) < model::kpnte(i)) ervali("EXELEM", "KPNTE", model::kpnte(i + 1));
}

void check_groups() {
    const int32_t nelt = elem.nelt, ngrpe = elem.ngrpe;
    std::vector<char> seen(static_cast<std::size_t>(ngrpe) + 1, 0);
    for (int32_t i = 1; i <= nelt; ++i) {
        const int32_t g = model::kpgre(i);
        if (g < 1 || g > ngrpe) ervali("EXELEM", "KPGRE", g);
        seen[static_cast<std::size_t>(g)] = 1;
    }
    for (int32_t g = 1; g <= ngrpe; ++g)
        if (!seen[static_cast<std::size_t>(g)]) msg603("EXELEM", g);
}

void check_nodes() {
    const int32_t nnt = codl.nnt;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const int32_t first = model::kpnte(i), count = model::kpnte(i + 1) - first;
        for (int32_t s = first; s < first + count; ++s) {
            const int32_t n = model::knte(s);
            // Node 0 marks an empty slot; a negative number is refused like
            // one above NNT, since it would index the node tables.
            if (n > nnt || n < 0) msg604("EXELEM", n, nnt, i, model::knte.at(first), count);
        }
    }
}

// Every element of a group belongs to the group's family (that of its
// lowest-numbered element, whose reader reads the group), and to the model's
// dimension: the family routines size their tables for both.
void check_group_types() {
    std::vector<int32_t> group_family(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = elem.nelt; i >= 1; --i) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        group_family[static_cast<std::size_t>(model::kpgre(i))] = ifam;
    }
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const int32_t g = model::kpgre(i);
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        const int32_t dim = family_dimension(ifam);
        const std::string group = std::to_string(g), type(trim_right(model::ktype(i)));
        std::vector<std::string> why;
        if (dim != 0 && dim != codl.ndim) {
            const std::string d = std::to_string(dim), n = std::to_string(codl.ndim);
            why = {" **** groupe " + group + ", element " + std::to_string(i) + " : le type " + type +
                       " est un element " + d + "D et le modele est " + n + "D ****",
                   " **** group " + group + ", element " + std::to_string(i) + ": type " + type + " is a " + d +
                       "D element and the model is " + n + "D ****"};
        } else if (ifam != group_family[static_cast<std::size_t>(g)]) {
            const std::string f = std::to_string(ifam), fg = std::to_string(group_family[static_cast<std::size_t>(g)]);
            why = {" **** groupe " + group + ", element " + std::to_string(i) + " : le type " + type +
                       " est de la famille " + f + ", le groupe de la famille " + fg + " ****",
                   " **** group " + group + ", element " + std::to_string(i) + ": type " + type + " is of family " +
                       f + " and the group of family " + fg + " ****"};
        }
        if (why.empty()) continue;
        print_empty_line();
        for (const std::string &line : why) print_message(line);
        errtyp("EXELEM", model::ktype(i), 2, 1);
    }
}

// The node slots that an element's type fixes: the solid, shell,
// interface, reinforced-soil, diffusion, seepage, consolidation,
// thermo-hydro-mechanical, finite-volume and damage elements take the shape
// of their code (from character 3 to the first blank), the boundary elements
// of families 31 ("2S", "3S") and 32 (a "T3" or "Q4" face, then "M" for the
// other sign) the code of characters 3 and 4.  {0, 0}: the family works on
// the nodes the element is given (beams, bars, relations, springs, exchange
// edges and faces, user elements).
ShapeSlots type_slots(const std::string &type, int32_t ifam) {
    switch (ifam) {
    case 1: case 2: case 5: case 6: case 11: case 12: case 15: case 21: case 22: case 25: case 41: case 42:
    case 45: case 46: case 47: case 51: case 61: case 62: case 431: case 432: case 434:
        return shape_slots(type.substr(0, type.find(' ', 2)));
    case 31: {
        const std::string code = type.substr(2, 2);
        return code == "2S" ? ShapeSlots{2, 2} : code == "3S" ? ShapeSlots{3, 3} : ShapeSlots{};
    }
    case 32: return shape_slots(type.substr(0, 4));
    default: return {};
    }
}

// Every element fills the slots of its type: the element routines read as
// many nodes as the shape has (and the empty mid-side slots of a transition
// shape) and integrate by the type's rule, so that a missing node or a slot
// too few or too many would shift the rest (and the renumbering of an
// interface element would reach into the next element).  An element of a
// family that works on its nodes holds one at least.
void check_shape_nodes() {
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        const int32_t first = model::kpnte(i), slots = model::kpnte(i + 1) - first;
        int32_t nodes = 0;
        for (int32_t s = 0; s < slots; ++s) nodes += model::knte(first + s) != 0 ? 1 : 0;
        const ShapeSlots shape = type_slots(model::ktype(i), ifam);
        if (shape.slots == 0 && nodes > 0) continue;
        // The corners (the first `least` slots) always hold a node.
        bool corners = true;
        for (int32_t s = 0; s < std::min(slots, shape.least); ++s)
            if (model::knte(first + s) == 0) corners = false;
        if (shape.slots != 0 && slots == shape.slots && corners) continue;
        const std::string e = std::to_string(i), type(trim_right(model::ktype(i)));
        const std::string have = std::to_string(slots), given = std::to_string(nodes);
        print_empty_line();
        if (shape.slots == 0) {
            print_message(" **** element " + e + " : le type " + type + " ; l'element a " + have +
                          " places et aucun noeud ****");
            print_message(" **** element " + e + ": type " + type + "; the element has " + have +
                          " slots and no node ****");
        } else {
            const std::string want = std::to_string(shape.slots);
            print_message(" **** element " + e + " : le type " + type + " a " + want + " noeuds ; l'element a " +
                          have + " places et " + given + " noeuds ****");
            print_message(" **** element " + e + ": type " + type + " has " + want + " nodes; the element has " +
                          have + " slots and " + given + " nodes ****");
        }
        gsterr("EXELEM", 1001, 1);
        throw RunStop{exit_status_for_code(1001)};
    }
}

// An element names each of its nodes once: two slots of one node fold the
// element (a corner on a corner) and no shape, matrix or state of the
// element is defined on it.  The relations (9, 99), the user and lift-off
// elements (10), the springs (18) and the diffusion couplings (27) tie
// degrees of freedom, not a shape: a node may come back among them (a
// spring to the ground names its node twice).
void check_distinct_nodes() {
    std::vector<int32_t> nodes;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        if (ifam == 9 || ifam == 10 || ifam == 18 || ifam == 27 || ifam == 99) continue;
        nodes.clear();
        for (int32_t p = model::kpnte(i); p < model::kpnte(i + 1); ++p)
            if (model::knte(p) != 0) nodes.push_back(model::knte(p));
        std::sort(nodes.begin(), nodes.end());
        const auto twice = std::adjacent_find(nodes.begin(), nodes.end());
        if (twice == nodes.end()) continue;
        const std::string e = std::to_string(i), n = std::to_string(*twice);
        print_empty_line();
        print_message(" **** element " + e + " : le noeud " + n + " y figure deux fois ****");
        print_message(" **** element " + e + ": node " + n + " appears twice ****");
        gsterr("EXELEM", 1001, 1);
        throw RunStop{exit_status_for_code(1001)};
    }
}

// The lengths, areas and volumes of an element follow from the squares of
// its extent (the largest difference of its nodes' coordinates along an
// axis): an element whose square of extent passes the largest real has no
// finite size, and every matrix of it would be made of infinities.
void check_element_extents() {
    const int32_t ndim = codl.ndim;
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        double extent = 0.0, square = 0.0;
        for (int32_t d = 1; d <= ndim; ++d) {
            double low = 0.0, high = 0.0;
            bool first = true;
            for (int32_t p = model::kpnte(i); p < model::kpnte(i + 1); ++p) {
                const int32_t n = model::knte(p);
                if (n == 0) continue;
                const double x = model::vcorg(int64_t(n - 1) * ndim + d);
                low = first ? x : std::min(low, x);
                high = first ? x : std::max(high, x);
                first = false;
            }
            const double span = high - low;
            extent = std::max(extent, span);
            square += span * span;
        }
        if (std::isfinite(square)) continue;
        const std::string e = std::to_string(i), size(trim(fformat1("(1P,E12.5)", extent)));
        print_empty_line();
        print_message(" **** ELEM : element " + e + " : etendue " + size +
                      ", son carre depasse le plus grand reel ****");
        print_message(" **** ELEM: element " + e + ": extent " + size + ", whose square passes the largest real ****");
        gsterr("EXELEM", 1001, 1);
        throw RunStop{exit_status_for_code(1001)};
    }
}

// In 2D the continuum groups share one problem kind INAT.
void check_inat() {
    if (codl.ndim != 2) return;
    const int64_t ncg = elem.ncg;
    std::vector<int32_t> fam(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = elem.nelt; i >= 1; --i) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(i), ifam, ierr);
        fam[static_cast<std::size_t>(model::kpgre(i))] = ifam;
    }
    auto concerned = [](int32_t f) {
        return f == 1 || f == 6 || f == 16 || f == 21 || f == 23 || f == 25 || f == 41 || f == 45;
    };
    int32_t k = 0;
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (concerned(fam[static_cast<std::size_t>(g)])) k = std::max(k, model::kprop((g - 1) * ncg + 2));
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (!concerned(fam[static_cast<std::size_t>(g)])) continue;
        int32_t &inat = model::kprop((g - 1) * ncg + 2);
        if (inat == 0)
            inat = k;
        else if (inat != k)
            msgerr("EXELEM", 1006, 1, 9999);
    }
}

// The activity of every group and, when its title's control zone set it,
// the letter's column and the group integer: a group made inactive by its
// title is seen in the listing.
void print_group_summary(const std::vector<int32_t> &control) {
    const int64_t ncg = elem.ncg;
    listing_line("");
    listing_line(std::string(11, ' ') + vocabulary_text("ELEMACTGRP"));
    const std::string group = vocabulary_text("ELEMGROUPE");
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t active = model::kprop((g - 1) * ncg + ncg - 1), integer = model::kprop((g - 1) * ncg + ncg);
        const int32_t column = control[static_cast<std::size_t>(g)];
        std::string line = std::string(13, ' ') + group + fformat1("(I8)", g) + " : " +
                           vocabulary_text(active == 1 ? "ELEMGRPACT" : "ELEMGRPINA");
        if (column > 0)
            line += ", " + vocabulary_text("ELEMCTRCOL") + " " + (active == 1 ? "A" : "I") + " " +
                    vocabulary_text("ELEMCOLUMN") + " " + std::to_string(column) + ", " +
                    vocabulary_text("ELEMGRPINT") + " " + std::to_string(integer);
        listing_line(line);
    }
}

void read_groups() {
    const int64_t ncg = elem.ncg, ncmp = int64_t{elem.ncm} + elem.nprel;
    std::vector<int32_t> control(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    // Lowest-numbered element of each group.
    std::vector<int32_t> first(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t i = elem.nelt; i >= 1; --i) first[static_cast<std::size_t>(model::kpgre(i))] = i;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t e = first[static_cast<std::size_t>(g)];
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);

        std::string title(128, ' ');
        int32_t n = 0;
        rlig("data", title, n);
        if (n == 0) arrlec("ELEM", "PROP", g, 2, "TITRE DU GROUPE", eclav.screen, esexe.listing_unit, esexe.data_unit);
        title = fixed(title, 80);
        int32_t active = 1, integer = 1;
        decoti(title, active, integer, control[static_cast<std::size_t>(g)]);
        model::kprop((g - 1) * ncg + ncg - 1) = active;
        model::kprop((g - 1) * ncg + ncg) = integer;
        if (esexe.mexe > 0) afnomf(title, " ", g, 1);

        GroupReaderCall c;
        c.g = g;
        c.knte = &model::knte;
        c.kpnte = &model::kpnte;
        c.ktype = &model::ktype;
        c.kpgre = &model::kpgre;
        c.kprop = model::kprop.at((g - 1) * ncg + 1);
        c.vprop = model::vprop.at((g - 1) * ncmp + 1);
        c.ktrav = &elem_m::ktrav;
        lecele(ifam, c);
    }
    if (esexe.mexe != 0) print_group_summary(control);
}

void dof_tables() {
    const int32_t nnt = codl.nnt;
    model::kdlnc(1) = 0;
    codl.ndln = 0;
    std::vector<char> in_active(static_cast<std::size_t>(nnt) + 1, 0);
    for (int32_t i = 1; i <= elem.nelt; ++i) {
        const int32_t g = model::kpgre(i);
        const int32_t d = jddl(model::ktype(i));
        codl.ndln = std::max(codl.ndln, d);
        elem.nnel = std::max(elem.nnel, model::kpnte(i + 1) - model::kpnte(i));
        const bool active = model::kprop(int64_t{g - 1} * elem.ncg + elem.ncg - 1) == 1;
        for (int32_t s = model::kpnte(i); s < model::kpnte(i + 1); ++s) {
            const int32_t n = model::knte(s);
            if (n == 0) continue;
            model::kdlnc(n + 1) = std::max(model::kdlnc(n + 1), d);
            if (active) in_active[static_cast<std::size_t>(n)] = 1;
        }
    }
    int64_t total = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        total += model::kdlnc(n + 1);
        if (total > INT32_MAX) ervali("EXELEM", "NDLT", INT32_MAX);
        model::kdlnc(n + 1) = static_cast<int32_t>(total);
    }
    codl.ndlt = model::kdlnc(nnt + 1);
    if (!model::kdlei.allocated()) model::kdlei.allocate(std::max(codl.ndlt, 0));
    model::kdlei.fill(0);
    for (int32_t n = 1; n <= nnt; ++n)
        if (!in_active[static_cast<std::size_t>(n)])
            for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) model::kdlei(d) = 1;
}

} // namespace

void lgknte(FArray<int32_t> &kpnte, int32_t &l) {
    l = 0;
    const int32_t nelt = elem.nelt;
    if (datafo.value == 0) {
        read_array(kElem, "POINTEUR DE NUMEROT. PNUMEL", kpnte.view(), int64_t{nelt} + 1);
    } else {
        lecent(kpnte.view(), nelt + 1, cmail1.unit, forma.value);
    }
    // In 8 bytes: the last pointer may be any 4-byte number.
    const int64_t last = int64_t{kpnte(nelt + 1)} - 1;
    if (last < 0) ervali("EXELEM", "KPNTE", kpnte(nelt + 1));
    l = static_cast<int32_t>(last);
}

void lectyp(FArray<std::string> &ktype, int32_t nelt) {
    new_mesh_in_force();
    for (int32_t i = 1; i <= nelt; ++i) ktype(i) = std::string(8, ' ');
    int32_t count = 0;
    FArray2<int32_t> words(2, 128);
    while (count < nelt) {
        std::string line(128, ' ');
        int32_t n = 0;
        rlig_words("data", line, n);
        if (n == 0) ervali("LECTYP", "NTX", 0);
        int32_t nw = 0;
        txmots(line, " ", words, nw);
        // Words past the last name still missing are ignored.
        for (int32_t k = 1; k <= std::min(nw, 128) && count < nelt; ++k)
            ktype(++count) = fixed(sub(line, words(1, k), words(2, k)), 8);
    }
}

void leccar(FArray<std::string> &ktype, int32_t nelt, int32_t unit) {
    new_mesh_in_force();
    if (nelt <= 0) return;
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) mesh_failed();
    BigEndianReader r(bytes);
    for (int32_t i = 1; i <= nelt; ++i)
        if (!r.get_text(ktype(i), 8)) mesh_failed();
}

void decoti(std::string &title, int32_t &active, int32_t &integer, int32_t &column) {
    title = fixed(title, 80);
    active = 1;
    integer = 1;
    column = 0;
    // The zone's first non-blank character; a title that does not end at
    // column 40 would otherwise lose a word, or the group be made inactive,
    // by a letter of its text.
    int32_t c = 41;
    while (c <= 80 && title[static_cast<std::size_t>(c - 1)] == ' ') ++c;
    if (c > 80) return;
    const char ch = title[static_cast<std::size_t>(c - 1)];
    if (ch != 'A' && ch != 'a' && ch != 'I' && ch != 'i') return;
    int32_t value = 1;
    const std::string rest = sub(title, c + 1, 80);
    if (!is_blank(rest)) {
        int32_t flag = 0;
        deconi(rest, static_cast<int32_t>(rest.size()), value, flag);
        if (flag != 0) return; // text, not the group integer
    }
    active = ch == 'I' || ch == 'i' ? 0 : 1;
    integer = value;
    column = c;
    set_sub(title, 41, 80, std::string(40, ' '));
}

void exelem() {
    const int32_t nelt = elem.nelt;
    const int32_t l = loknte.value;
    if (datafo.value == 0) {
        read_new_array(kElem, "NUMEROTATION NUMEL", model::knte, l);
        lectyp(model::ktype, nelt);
        check_prefixes();
        read_array(kElem, "GROUPE(I),I=1,NELT", model::kpgre.view(), nelt);
    } else {
        lecent(model::knte.view(), l, cmail1.unit, forma.value);
        leccar(model::ktype, nelt, cmail1.unit);
        check_prefixes();
        lecent(model::kpgre.view(), nelt, cmail1.unit, forma.value);
        ficclo(cmail1.unit);
    }
    check_nodes();
    check_groups();
    check_group_types();
    check_shape_nodes();
    check_distinct_nodes();
    check_element_extents();

    elem.nnel = 0;
    cont.nsig = cont.ncomp = 0;
    pint.lpint = 0;
    tvplas.extra = 0;
    read_groups();
    check_inat();

    if (tvplas.nvar <= 3) tvplas.nvar = 4;
    if (tvplas.extra == 6) tvplas.nvar += 6;

    std::unordered_set<std::string> names;
    for (int32_t i = 1; i <= nelt; ++i) names.insert(model::ktype(i));
    elem.ntypes = static_cast<int32_t>(names.size());

    nbrelt(model::ktype);
    dof_tables();
    loknte.value = l;
}

void blelem() {
    // The element tables are built once per run.
    if (model::kpnte.allocated())
        stop_at_once({" STOP in BLELEM : le module ELEM ne peut figurer qu une fois dans le jeu de donnees",
                      " STOP in BLELEM : module ELEM may appear only once in the data file"});
    four.value = 0;
    int32_t mexe = 0, m1 = 0;
    read_values(kElem, "M, M1", mexe, m1);
    if (mexe > 2) mexe = 2;
    esexe.mexe = mexe;
    if (mexe != 0) aftimo("TITGDOELEM", "ELEM", 4, 1);
    if (m1 != datafo.value) ervali("BLELEM", "M1", m1);

    int32_t nelt = 0, ngrpe = 0;
    if (datafo.value == 0) {
        read_values(kElem, "NELT, NGRPE", nelt, ngrpe);
    } else if (datafo.value == 1) {
        std::vector<unsigned char> bytes;
        if (io_read_record(cmail1.unit, bytes) != IO_OK) mesh_failed();
        BigEndianReader r(bytes);
        std::string keyword;
        if (!r.get_text(keyword, 4) || keyword != "ELEM") msgerr("BLELEM", 1003, 1, 9999);
        FArray<int32_t> counts(2);
        counts.fill(0);
        lecent(counts.view(), 2, cmail1.unit, forma.value);
        nelt = counts(1);
        ngrpe = counts(2);
    } else {
        ervali("BLELEM", "NFGEOM", datafo.value);
    }
    if (nelt < 0) ervali("BLELEM", "NELT", nelt);
    if (ngrpe < 0) ervali("BLELEM", "NGRPE", ngrpe);
    elem.nelt = nelt;
    elem.ngrpe = ngrpe;
    if (mexe != 0) {
        afvali("ELEMNBRELE", nelt, 60, 11);
        afvali("ELENBRMGRP", ngrpe, 60, 11);
        listing_line("");
    }
    asse.nsym = 0;
    // The pool LWA bounds the number of elements.  It holds no table of its
    // own, so a mesh of more elements than the configured LWA sizes it
    // rather than being refused; only a count that the rest of the data
    // cannot fill (one pointer an element) still stops with message 305,
    // before anything is reserved for it.
    if (nelt > alloc.lwa) {
        if (!rest_can_hold(int64_t{nelt} + 1)) msg305("BLELEM", alloc.lwa, nelt);
        alloc.lwa = nelt;
    }
    // Every group holds an element, so NELT bounds NGRPE and the group
    // tables: group NELT + 1 cannot have one.
    if (ngrpe > nelt) msg603("BLELEM", nelt + 1);

    const int32_t nnt = codl.nnt;
    // A mesh file's counts size the tables only once the file is known to
    // hold them: first the pointer record, ...
    if (datafo.value == 1) refuse_short_mesh_file("BLELEM", 8 + 4 * (int64_t{nelt} + 1));
    model::kpnte.allocate(int64_t{nelt} + 1);
    model::kpnte.fill(0);
    int32_t l = 0;
    lgknte(model::kpnte, l);
    check_pointers();
    if (datafo.value == 1 && nelt > 0 && l == 0) refuse_mesh_without_connectivity(nelt);
    loknte.value = l;
    // ... then, from the last pointer, the connectivity, the type names and
    // the groups.  From the data file the connectivity is gathered as it is
    // read.
    if (datafo.value != 0) {
        const int64_t rest = (l > 0 ? 8 + 4 * int64_t{l} : 0) + (nelt > 0 ? 16 + 12 * int64_t{nelt} : 0);
        refuse_short_mesh_file("BLELEM", rest);
        model::knte.allocate(l);
        model::knte.fill(0);
    }
    model::ktype.allocate(nelt);
    model::kpgre.allocate(nelt);
    model::kpgre.fill(0);
    model::kprop.allocate(int64_t{ngrpe} * elem.ncg);
    model::kprop.fill(0);
    model::vprop.allocate(int64_t{ngrpe} * (int64_t{elem.ncm} + elem.nprel));
    model::vprop.fill(0.0);
    model::kdlnc.allocate(int64_t{nnt} + 1);
    model::kdlnc.fill(0);
    const int64_t per_node = codl.ndim == 3 ? 6 : 3;
    elem_m::ktrav.allocate(std::max<int64_t>(nelt, per_node * nnt));
    elem_m::ktrav.fill(0);

    exelem();
    elem_m::ktrav.deallocate();

    if (postpro.ipgmsh == 1)
        gerer_ecrire_maillage(codl.ndim, model::vcorg.view(), nnt, model::knte.view(), model::kpnte.view(),
                              model::ktype.view(), nelt, model::kpgre.view(), "GMSH");

    const int32_t ndlt = codl.ndlt;
    model::kneq.allocate(ndlt);
    model::kld.allocate(int64_t{ndlt} + 1);
    model::knemm.allocate(2 * int64_t{nelt});
    model::kimso.allocate(nnt);
    model::kimso.fill(0);
    model::kimrc.allocate(nelt);
    model::kimrc.fill(0);
    elem_m::ku.allocate(ndlt);
    elem_m::ku.fill(0);
    elem_m::vu.allocate(ndlt);
    elem_m::vu.fill(0.0);
    elem_m::kloce.allocate(ndlt);
    // Nothing prescribed: vdimp is not touched.
    konfig(model::knte, model::kpnte, model::kdlnc, elem_m::ku, elem_m::vu, model::kneq, model::kld, model::knemm,
           elem_m::kloce, model::vdimp);
    elem_m::ku.deallocate();
    elem_m::vu.deallocate();
    elem_m::kloce.deallocate();
}

} // namespace voran
