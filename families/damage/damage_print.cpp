// Result printers of the damage-with-diffusion families 61 (impr61) and 62
// (impr62): the element result records of a group (options 7 and 77)
// averaged at its nodes over the group's elements, printed for the nodes of
// the elements selected for print.
//
//   Values per node: family 61 xx, yy, xy, zz, grad phi (2), velocity (2);
//   family 62 xx, yy, zz, xy, yz, xz, grad phi (3), velocity (3).
//
// Family 61 prints after option 7 the stresses and gradients, after 77 the
// velocities too, after any other option nothing; family 62 prints the
// stresses (with each node's plastic indicator for models 10 to 100) and
// the velocities whatever the option.
#include "families/nodal_average.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "model/result_print.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string_view>

namespace voran {

namespace {

// The marked nodes in increasing order, per_line to a line, each its number
// and `count` values of its record from value `first`.
void print_marked_nodes(const PrinterCall &c, int32_t record, int32_t first, int32_t count, int32_t per_line,
                        std::string_view fmt) {
    FItems items;
    int32_t on_line = 0;
    for (int32_t h = 1; h <= codl.nnt; ++h) {
        if (c.kcount(h) == 0) continue;
        items.emplace_back(h);
        for (int32_t k = 0; k < count; ++k) items.emplace_back(c.vnod(int64_t(h - 1) * record + first + k));
        if (++on_line == per_line) {
            fwrite_items(esexe.listing_unit, fmt, items);
            items.clear();
            on_line = 0;
        }
    }
    if (on_line > 0) fwrite_items(esexe.listing_unit, fmt, items);
}

// 3D nodal stresses with the plastic indicator of each node.
void icspl8(PrinterCall &c, int32_t record) {
    constexpr int32_t kNodeLimit = 5000;
    const int lu = esexe.listing_unit;
    if (codl.nnt > kNodeLimit) {
        fwrite(lu, "(///,'  ARRET SOUS PROGRAMME ICSPL2  ')");
        stop_at_once({});
    }
    FArray<int32_t> kplas(kNodeLimit);
    plastic_indicators(c.vlong, c.nval, *c.knte, *c.kpnte, *c.kpgre, kplas.view(), c.g, "ICSPL8");
    fwrite(lu, "(//,15X,'VALEURS DES CONTRAINTES AUX NOEUDS',/,15X,34('-'),"
               "//,2X,'NOEUDS',4X,'IPLAST',6X,'SIGMA XX',8X,'SIGMA YY',"
               "8X,'SIGMA ZZ',8X,'SIGMA XY',8X,'SIGMA YZ',8X,'SIGMA XZ',//)");
    for (int32_t h = 1; h <= codl.nnt; ++h) {
        if (c.kcount(h) == 0) continue;
        const int64_t p = int64_t(h - 1) * record;
        fwrite(lu, "(1X,I6,6X,I4,4X,6(E12.5,4X))", h, kplas(h), c.vnod(p + 1), c.vnod(p + 2), c.vnod(p + 3),
               c.vnod(p + 4), c.vnod(p + 5), c.vnod(p + 6));
    }
}

} // namespace

void impr61(PrinterCall &c) {
    constexpr int32_t kRecord = 8;
    average_group_at_nodes(c, kRecord);
    const int32_t option = rgdt.icod;
    if (option != 7 && option != 77) return;
    const int lu = esexe.listing_unit;
    fwrite(lu,
           "(/////,10X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS',' DU GROUPE :',I3,"
           "' (FAMILLE 61: ELEMENTS D''ENDOMMAGEMENT ','BIDIMENSIONNELS)',/,10X,113('-'),/)",
           c.g);
    if (c.kprop(1) < 10) implin(c.vnod, c.kcount, c.kprop, kRecord);
    constexpr std::string_view kLine = "(5X,I6,2X,2E14.5,I14,2X,2E14.5,I14,2X,2E14.5)";
    fwrite(lu,
           "(/////,10X,'RESULTATS EN GRADIENTS POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 61: ELEMENTS D''ENDOMMAGEMENT ','BIDIMENSIONNELS)',/,10X,111('-'),/)",
           c.g);
    fwrite(lu, "(//,20X,'VALEURS DES GRADIENTS AUX NOEUDS',/,20X,32('-'),"
               "//5X,'NOEUDS',10X,'GX',12X,'GY',12X,'NOEUDS',10X,'GX',12X,'GY',"
               "12X,'NOEUDS',10X,'GX',12X,'GY',"
               "/5X,'------',38X,'------',38X,'------',//)");
    print_marked_nodes(c, kRecord, 5, 2, 3, kLine);
    if (option != 77) return;
    fwrite(lu,
           "(/////,10X,'RESULTATS EN VITESSES POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 61: ELEMENTS D''ENDOMMAGEMENT ','BIDIMENSIONNELS)',/,10X,111('-'),/)",
           c.g);
    fwrite(lu, "(//,20X,'VALEURS DES VITESSES AUX NOEUDS',/,20X,32('-'),"
               "//5X,'NOEUDS',10X,'VX',12X,'VY',12X,'NOEUDS',10X,'VX',12X,'VY',"
               "12X,'NOEUDS',10X,'VX',12X,'VY',"
               "/5X,'------',38X,'------',38X,'------',//)");
    print_marked_nodes(c, kRecord, 7, 2, 3, kLine);
}

void impr62(PrinterCall &c) {
    constexpr int32_t kRecord = 12;
    average_group_at_nodes(c, kRecord);
    const int lu = esexe.listing_unit;
    fwrite(lu,
           "(/////5X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 62 : ELEMENTS DE CONSOLIDATION ','TRIDIMENSIONNELS)',/5X,115('-'),/)",
           c.g);
    const int32_t imod = c.kprop(1);
    if (imod < 10)
        impli2(c.vnod, c.kcount, kRecord);
    else if (imod <= 100)
        icspl8(c, kRecord);
    fwrite(lu,
           "(/////,5X,'RESULTATS EN VITESSES  POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 62 : ELEMENTS DE CONSOLIDATION ','TRIDIMENSIONNELS)',/5X,113('-'),/)",
           c.g);
    fwrite(lu, "(//,15X,'VALEURS DES VITESSES  AUX NOEUDS',/,15X,32('-'),"
               "//,1X,'NOEUDS',6X,'   GX   ',8X,'   GY   ',8X,'   GZ   ',10X,"
               "'NOEUDS',6X,'   GX   ',8X,'   GY   ',8X,'   GZ   ',//)");
    print_marked_nodes(c, kRecord, 10, 3, 2, "(5X,I6,2X,3E14.5,I14,2X,3E14.5)");
}

} // namespace voran
