// Group reader and results heading of element family 13, the surface
// elements BR... (elastic membranes, follower-pressure surfaces and
// Winkler-Pasternak foundations; the element routine is elem13).
//
// KPROP(1) IMOD, the kind of the group; VPROP by kind:
//   1 elastic membrane     (1) density, (2) Young's modulus, (3) Poisson's
//                          ratio, (NCM + 1) thickness
//   2 follower pressure    (1) 0, (2) a value read with the pressure, not
//                          used here, (3) the follower pressure
//   3 foundation           (1) K, the Winkler coefficient, (2) G, the
//                          Pasternak coefficient
// The listing of this family is in French.
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// The element routine's node and coordinate lists hold 9 nodes.
constexpr int32_t kMaxNodes = 9;

// An element of the group with more nodes than the element routine can
// hold (the 10- and 15-node triangles) is refused before anything is read.
void refuse_large_elements(const GroupReaderCall &c) {
    const FArray<int32_t> &kpgre = *c.kpgre, &kpnte = *c.kpnte;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        const int32_t nodes = kpnte(e + 1) - kpnte(e);
        if (nodes <= kMaxNodes) continue;
        const std::string group = std::to_string(c.g), type(trim_right((*c.ktype)(e)));
        print_empty_line();
        print_message(" **** groupe " + group + ", type " + type + " : les elements de la famille 13 ont au plus " +
                      std::to_string(kMaxNodes) + " noeuds ****");
        print_message(" **** group " + group + ", type " + type + ": the elements of family 13 have at most " +
                      std::to_string(kMaxNodes) + " nodes ****");
        ervali("PREL13", "NNEL", nodes);
    }
}

// The node field of one element in the numbering line, by its node count,
// so that the second element of a line starts further on: ",9I7,5X " for
// 9 nodes, ",6I7,20X" for 6, ",4I7,30X" for 4, ",3I7,35X" for 3, and for
// any other count that many I7 in the width of eight.
std::string node_field(int32_t nodes) {
    switch (nodes) {
    case 9: return ",9I7,5X ";
    case 6: return ",6I7,20X";
    case 4: return ",4I7,30X";
    case 3: return ",3I7,35X";
    default: return "," + std::to_string(nodes) + "I7," + std::to_string(66 - 7 * nodes) + "X";
    }
}

void add_element(FItems &items, const GroupReaderCall &c, int32_t e) {
    items.emplace_back(e);
    for (int32_t k = (*c.kpnte)(e); k < (*c.kpnte)(e + 1); ++k) items.emplace_back((*c.knte)(k));
}

int32_t node_count(const GroupReaderCall &c, int32_t e) { return (*c.kpnte)(e + 1) - (*c.kpnte)(e); }

// The group's elements two per line, each as its number and its nodes; an
// odd count ends with a line of one element.
void print_numbering(const GroupReaderCall &c, int32_t nel) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit, "(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,'-----------------------------------',//)");
    fwrite(unit, "(3X,'NUMERO  ',5X,'NUMEROTATION',42X,'NUMERO  ',5X,'NUMEROTATION'/,3X,'------  ',59X,'------',/)");
    const FArray<int32_t> &list = *c.ktrav;
    for (int32_t k = 1; k <= nel; k += 2) {
        const int32_t first = list(k);
        std::string format = "(4X,I7,2X   " + node_field(node_count(c, first));
        FItems items;
        add_element(items, c, first);
        if (k + 1 <= nel) {
            const int32_t second = list(k + 1);
            format += ",10X,I7,2X  " + node_field(node_count(c, second));
            add_element(items, c, second);
        }
        fwrite_items(unit, format + ")", items);
    }
}

void print_group(const GroupReaderCall &c) {
    const int32_t unit = esexe.listing_unit, ncm = elem.ncm;
    FView<double> vprop = c.vprop;
    fwrite(unit, "(///,25X,'GROUPE NO :',I3,11X,'(ELEMENTS DE MEMBRANE TRIDIMENSIONNELS)',/,23X,84('-'),//)", c.g);
    const int32_t nel = list_group_elements(c);
    fwrite(unit, "(/,10X,'Nombre d elements du groupe........................=',I7)", nel);
    fwrite(unit, "(//5X,'CARACTERISTIQUES PHYSIQUES',/,5X,27('-'),//)");
    switch (c.kprop(1)) {
    case 1:
        fwrite(unit, "(10X,'* * ELASTICITE LINEAIRE * *')");
        fwrite(unit,
               "(//,15X,'Module de YOUNG ............................=',E12.5,/,"
               "15X,'Coefficient de POISSON .....................=',E12.5,/,"
               "15X,'Masse volumique ............................=',E12.5,/)",
               vprop(2), vprop(3), vprop(1));
        fwrite(unit, "(5X,'CARACTERISTIQUES GEOMETRIQUES',/,5X,29('-'),//)");
        fwrite(unit, "(15X,'Epaisseur des elements .....................=',4E12.5)", vprop(ncm + 1));
        break;
    case 2: fwrite(unit, "(15X,'Force de pression suiveuse .................=',E12.5,//)", vprop(3)); break;
    case 3:
        fwrite(unit, "(10X,'* * Modele de Pasternak * *')");
        fwrite(unit,
               "(//,15X,'Coefficient K (Winkler).....................=',E12.5,/,"
               "15X,'Coefficient G (Pasternak)...................=',E12.5,/)",
               vprop(1), vprop(2));
        break;
    default: break;
    }
    if (esexe.mexe >= 2) print_numbering(c, nel);
}

} // namespace

void prel13(GroupReaderCall &c) {
    const int32_t ncm = elem.ncm;
    FView<double> vprop = c.vprop;
    pint.npg_max = std::max(pint.npg_max, 477);
    pint.lpint = std::max(pint.lpint, 180 * codl.ndim + 192);
    cont.nsig = std::max(cont.nsig, 45);
    cont.ncomp = std::max(cont.ncomp, 3);
    refuse_large_elements(c);

    // The group's record is read for its first value, then again as the
    // kind asks.
    const RecordPlace place{"ELEM", "PROP", c.g};
    int32_t imod = 0;
    read_values(place, "IMOD", imod);
    c.kprop(1) = imod;
    // Another model number would leave its record for the next reader.
    if (imod < 1 || imod > 3) ervali("PREL13", "IMOD", imod);
    io_backspace(esexe.data_unit);
    const std::string_view label = "IMOD + parametres";
    switch (imod) {
    case 1: read_values(place, label, c.kprop(1), vprop(1), vprop(2), vprop(3), vprop(ncm + 1)); break;
    case 2:
        read_values(place, label, c.kprop(1), vprop(2), vprop(3));
        vprop(1) = 0.0;
        break;
    default: read_values(place, label, c.kprop(1), vprop(1), vprop(2)); break;
    }
    // The membrane's plane-stress matrix stays defined at nu = 0.5; it
    // works through its thickness, positive, and weighs with a density not
    // negative.  The Winkler and Pasternak coefficients are stiffnesses.
    if (imod == 1) {
        check_group_modulus("PREL13", c.g, "YOUNG", vprop(2));
        check_group_poisson("PREL13", c.g, "NU", vprop(3), true);
        check_group_range("PREL13", c.g, "RO", vprop(1), at_least(0.0));
        check_group_range("PREL13", c.g, "EP", vprop(ncm + 1), above(0.0));
    } else if (imod == 3) {
        check_group_modulus("PREL13", c.g, "K", vprop(1));
        check_group_modulus("PREL13", c.g, "G", vprop(2));
    }
    if (esexe.mexe != 0) print_group(c);
}

void impr13(PrinterCall &c) {
    fwrite(esexe.listing_unit,
           "(/////,5X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 13 : ELEMENTS DE MEMBRANES 3D.)',/,5X,97('-'),/)",
           c.g);
}

} // namespace voran
