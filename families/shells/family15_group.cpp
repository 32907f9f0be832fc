// Group reader of element family 15, the multilayer shells "CMT3", "CMQ4",
// "CMT6" and "CMQ8" (prefix CM).
//
// KPROP(1) IMOD (1, 2 linear heading; 10 to 100 plastic; 106 the concrete
// law of the impact module), (2) I_CP the problem kind handed to the layer
// laws, (3) IMP the stress option, (4) NNMX the nodal thicknesses given per
// layer, (5) NCOU layers, (6) NLOI laws; then, IMOD not 106, (5 + 2i) the
// type of law i and (6 + 2i) the first real slot of its parameters, (6 +
// 2 NLOI + k) the law of layer k.  VPROP from 1 the laws' parameters (density,
// Young's modulus, Poisson's ratio first); from NCM + 1 the thickness of
// layer k at node j at (k - 1) NNMX + j, then the NCOU layer thicknesses and
// the NCOU eccentricities.  IMOD 106 has its own law slots
// (family15_laws.cpp).  The listing of this family is in French.
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "PREL15";

bool linear_model(int32_t imod) { return imod == 1 || imod == 2; }
bool plastic_model(int32_t imod) { return (imod >= 10 && imod <= 100) || imod == 106; }

// A model or law type that the multilayer shells do not take: its lines on
// the listing and the screen, then the stop during input.
[[noreturn]] void refuse_law_type(int32_t type) {
    wlig("l+e", " ");
    for (const int unit : {eclav.screen, esexe.listing_unit})
        fwrite(unit,
               "(//1X,'**** Le modele materiel numero ',I3,' n''est pas ****',/,1X,"
               "'**** disponible pour les COQUES multicouches ****')",
               type);
    gsterr(kRoutine, 9999, 1);
    __builtin_unreachable(); // gsterr returns only for code 0
}

struct GroupReader15 {
    GroupReaderCall &c;
    const int32_t g, ncm;
    int32_t imod = 0, icp = 0, imp = 0, nnmx = 0, ncou = 0, nloi = 0;

    explicit GroupReader15(GroupReaderCall &call) : c(call), g(call.g), ncm(elem.ncm) {}
    RecordPlace place() const { return RecordPlace{"ELEM", "PROP", g}; }
    int32_t layer_values() const { return ncm + ncou * nnmx; }

    // The laws and layers of a group of classical laws; the largest type.
    int32_t laws_and_layers() {
        int32_t first = 1, total = 0, largest = 0;
        for (int32_t i = 1; i <= nloi; ++i) {
            int32_t imat = 0;
            read_values(place(), "IMAT (type de loi)", imat);
            const int32_t n = layer_law_parameters(imat);
            if (n == 0) refuse_law_type(imat);
            total += n;
            if (total > ncm) msgtvq(kRoutine, 309, total);
            c.kprop(5 + 2 * i) = imat;
            read_array(place(), "parametres des lois", c.vprop.at(first), n);
            check_classical_data(kRoutine, g, imat, 3, 2, c.vprop.at(first), n);
            largest = std::max(largest, imat);
            c.kprop(6 + 2 * i) = first;
            first += n;
        }
        read_layer_record(c, place(), kRoutine, "lois associees aux couches", c.kprop.at(7 + 2 * nloi), ncou);
        check_layer_laws(c, kRoutine, 7 + 2 * nloi, ncou, nloi);
        if (int64_t{ncou} * (nnmx + 2) > elem.nprel) msgtvq(kRoutine, 310, ncou * (nnmx + 2));
        read_layer_record(c, place(), kRoutine, "epaisseurs aux noeuds", c.vprop.at(ncm + 1), ncou, nnmx);
        check_layer_thicknesses(c, kRoutine, c.vprop.at(ncm + 1), ncou, nnmx);
        read_layer_record(c, place(), kRoutine, "epaisseurs des couches", c.vprop.at(layer_values() + 1), ncou);
        check_layer_thicknesses(c, kRoutine, c.vprop.at(layer_values() + 1), ncou);
        read_layer_record(c, place(), kRoutine, "excentricites des couches", c.vprop.at(layer_values() + ncou + 1),
                          ncou);
        return largest;
    }

    void print_laws() const {
        fwrite(esexe.listing_unit, "(5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'),//)");
        constexpr const char *kModuli = "(15X,'Module de YOUNG.................................=',E12.5,/,"
                                        "15X,'Coefficient de POISSON..........................=',E12.5,/,"
                                        "15X,'Masse volumique.................................=',E12.5)";
        for (int32_t i = 1; i <= nloi; ++i) {
            const int32_t imat = c.kprop(5 + 2 * i), p = c.kprop(6 + 2 * i);
            const int32_t last = p + layer_law_parameters(imat) - 1;
            if (imat == 1) {
                fwrite(esexe.listing_unit, "(/)");
                fwrite(esexe.listing_unit, kModuli, c.vprop(p + 1), c.vprop(p + 2), c.vprop(p));
                fwrite(esexe.listing_unit, "()");
            } else if (imat >= 10 && imat <= 50) {
                fwrite(esexe.listing_unit, "(10X,'* * ELASTOPLASTICITE EN PETITES DEFORMATIONS * *')");
                fwrite(esexe.listing_unit, kModuli, c.vprop(p + 1), c.vprop(p + 2), c.vprop(p));
                impcri(imat, p + 3, last, c.vprop);
            } else if (imat >= 76 && imat <= 100) {
                fwrite(esexe.listing_unit, "(10X,'* * ELASTICITE NON LINEAIRE EN PETITES DEFORMATIONS * *')");
                fwrite(esexe.listing_unit, kModuli, c.vprop(p + 1), c.vprop(p + 2), c.vprop(p));
                impnli(imat, last, c.vprop);
            }
        }
    }

    void print_layers() const {
        fwrite(esexe.listing_unit, "(5X,'CARACTERISTIQUES GEOMETRIQUES',/,5X,29('-'),//)");
        for (int32_t k = 1; k <= ncou; ++k) {
            fwrite(esexe.listing_unit, "(15X,'numero de la couche.............................=',I4)", k);
            FItems values;
            for (int32_t j = 1; j <= std::min(nnmx, 8); ++j) values.emplace_back(c.vprop(ncm + (k - 1) * nnmx + j));
            fwrite_items(esexe.listing_unit, "(15X,'Epaisseurs aux noeuds des elements..............=',8E12.5)",
                         values);
        }
        for (int32_t k = 1; k <= ncou; ++k)
            fwrite(esexe.listing_unit,
                   "(15X,'numero de la couche.............................=',I4,/,"
                   "15X,'Epaisseur de cette couche.......................=',E12.5,/,"
                   "15X,'excentricite de cette couche....................=',E12.5)",
                   k, c.vprop(layer_values() + k), c.vprop(layer_values() + ncou + k));
    }

    // The element numbers and nodes of the group, two elements a line.
    void print_numbering(int32_t nel) const {
        const FArray<int32_t> &list = *c.ktrav, &knte = *c.knte, &kpnte = *c.kpnte;
        fwrite(esexe.listing_unit, "(///5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
        fwrite(esexe.listing_unit, "(4X,'NUMERO  ','NUMEROTATION',65X,'NUMERO  ','NUMEROTATION',/,4X,'------  ',77X,"
                                   "'------  ')");
        fwrite(esexe.listing_unit, "()");
        for (int32_t i = 1; i <= nel; i += 2) {
            std::string format = "(4X";
            FItems items;
            for (int32_t k = i; k <= std::min(i + 1, nel); ++k) {
                const int32_t e = list(k), nodes = kpnte(e + 1) - kpnte(e);
                // The blanks after the nodes of each kind of element; any
                // other count is written as the eight-node one.
                const int32_t shown = nodes == 9 || nodes == 6 || nodes == 4 || nodes == 3 ? nodes : std::min(nodes, 8);
                const int32_t blanks = nodes == 9 ? 5 : nodes == 6 ? 20 : nodes == 4 ? 30 : nodes == 3 ? 35 :
                                                                                        10 + 7 * (8 - shown);
                if (k > i) format += ",10X";
                format += ",I7,2X";
                if (shown > 0) format += "," + std::to_string(shown) + "I7";
                format += "," + std::to_string(blanks) + "X";
                items.emplace_back(e);
                for (int32_t j = 0; j < shown; ++j) items.emplace_back(knte(kpnte(e) + j));
            }
            fwrite_items(esexe.listing_unit, format + ")", items);
        }
    }

    void print() const {
        fwrite(esexe.listing_unit, "(///25X,'GROUPE :',I3,47X,'(ELEMENTS DE COQUE MULTICOUCHES)',/,23X,84('-'),//)",
               g);
        const int32_t nel = list_group_elements(c);
        fwrite(esexe.listing_unit,
               "(/,10X,'Nombre d elements du groupe.........................=',I7,/,"
               "10X,'Type de modele materiel........................(MOD)=',I7,/,"
               "10X,'indicateur de contraintes...........................=',I7,/,"
               "10X,'Nombre max de noeuds d un element du groupe..(NNELG)=',I7,/)",
               nel, imod, icp, nnmx);
        fwrite(esexe.listing_unit,
               "(/,10X,'NOMBRE TOTAL DE COUCHES.......................(NCOU)=',I5,/,"
               "10X,'NOMBRE TOTAL DE LOIS..........................(NLOI)=',I5,/)",
               ncou, nloi);
        if (imod == 106) {
            fwrite(esexe.listing_unit, "(5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'),//)");
            imp156(c.kprop, c.vprop);
        } else {
            print_laws();
        }
        print_layers();
        if (esexe.mexe >= 2) print_numbering(nel);
    }

    void run();
};

void GroupReader15::run() {
    read_values(place(), "IMOD,I_CP,IMP,NNMX,NCOU,NLOI", imod, icp, imp, nnmx, ncou, nloi);
    const int32_t head[6] = {imod, icp, imp, nnmx, ncou, nloi};
    for (int32_t k = 1; k <= 6; ++k) c.kprop(k) = head[k - 1];
    if (linear_model(imod))
        fwrite(esexe.listing_unit, "(/,45X,'* * ELASTICITE LINEAIRE * *')");
    else if (plastic_model(imod))
        fwrite(esexe.listing_unit, "(/,45X,'* * PLASTICITE * *',/)");
    // A model number without a meaning here would leave the group unsized.
    else
        refuse_law_type(imod);
    // The tangents of problem kind 2 (4 x 4 blocks) have no reader in the
    // layers.
    if (icp == 2) refuse_in_group(kRoutine, g, 0, "I_CP", icp);
    // The layers share the element's results and each takes a law.
    if (ncou < 1) refuse_in_group(kRoutine, g, 0, "NCOU", ncou);
    if (nloi < 1) refuse_in_group(kRoutine, g, 0, "NLOI", nloi);
    if (nloi > ncou) {
        fwrite(esexe.listing_unit, "(/,45X,'NLOIS>NCOUCHES,CAS IMPOSSIBLE',/)");
        // On the screen too, naming the group, as the other counts.
        refuse_in_group(kRoutine, g, 0, "NLOI", nloi);
    }
    if (int64_t{ncou} + 5 * int64_t{nloi} + 8 > elem.ncg) msgtvq(kRoutine, 308, ncou + 5 * nloi + 8);
    check_multilayer_group(c, kRoutine, nnmx);
    int32_t largest = 0;
    if (imod == 106)
        lec156(c);
    else
        largest = laws_and_layers();
    size_multilayer(c, "CM", largest >= 10 || plastic_model(imod), ncou, nnmx);
    if (esexe.mexe != 0) print();
}

} // namespace

void prel15(GroupReaderCall &c) {
    GroupReader15 r(c);
    r.run();
}

} // namespace voran
