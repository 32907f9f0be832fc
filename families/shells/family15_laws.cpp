// The layer laws of the family-15 groups of model 106, the concrete of the
// impact module: each law is three elastic constants (density, Young's
// modulus, Poisson's ratio) followed by the parameters of an optional
// plastic, viscous and damage sub-law, whose counts come from jmcci.
// KPROP(2 + 5L) .. (5 + 5L) IMAT and the three sub-laws of law L, (6 + 5L)
// its first real slot NCPRO, (6 + 5 NLOI + k) the law of layer k; VPROP from
// NCM + 1 the layers' nodal thicknesses (NNMX a layer), then the NCOU
// thicknesses and the NCOU eccentricities.  The listing is in French.
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cstdint>

namespace voran {

namespace {

constexpr const char *kRoutine = "LEC156";

// The parameter count of a sub-law beyond the three elastic constants; a
// number that jmcci does not know stops the run.
int32_t sub_law_count(int32_t law) {
    if (law == 0) return 0;
    const int32_t n = jmcci(law);
    if (n < 3) {
        fwrite(esexe.listing_unit, "(////,15X,'    Le modele materiel numero ',I3,/,15X,"
                                   "' n est pas disponible dans RODO-GRMT',///)",
               law);
        stop_at_once({});
    }
    return n - 3;
}

} // namespace

void parvs15(FView<double> vprop, int32_t iloiv, int32_t np, int32_t ncpro) {
    if (iloiv != 51) return;
    double &p1 = vprop(ncpro + np + 3), &p2 = vprop(ncpro + np + 4);
    if (p1 >= p2) {
        wlig("l+e", " ");
        wlig("l+e", " ");
        wlig("l+e", "-Erreur de donnees viscosite le module dynamique est trop faible");
        stop_at_once({});
    }
    p1 = 1.0 / (1.0 / p1 - 1.0 / p2);
    p2 = 50.0 * p1;
}

void lec156(GroupReaderCall &c) {
    const RecordPlace place{"ELEM", "PROP", c.g};
    const int32_t nnmx = c.kprop(4), ncou = c.kprop(5), nloi = c.kprop(6), ncm = elem.ncm;
    int32_t ncpro = 1;
    for (int32_t l = 1; l <= nloi; ++l) {
        int32_t imat = 0, iloip = 0, iloiv = 0, ilend = 0;
        read_values(place, "IMAT,ILOIP,ILOIV,ILEND", imat, iloip, iloiv, ilend);
        const int32_t np = sub_law_count(iloip), nv = sub_law_count(iloiv), nd = sub_law_count(ilend);
        check_impact_criterion(iloip, c.g);
        const int32_t nct = 3 + np + nv + nd;
        if (ncpro - 1 + nct > ncm) msgtvq(kRoutine, 309, ncpro - 1 + nct);
        c.kprop(2 + 5 * l) = imat;
        c.kprop(3 + 5 * l) = iloip;
        c.kprop(4 + 5 * l) = iloiv;
        c.kprop(5 + 5 * l) = ilend;
        read_array(place, "VPROP(I),I=NCPRO,NCPRO+NCT-1", c.vprop.at(ncpro), nct);
        check_group_elasticity(kRoutine, c.g, "YOUNG", c.vprop(ncpro + 1), "NU", c.vprop(ncpro + 2));
        check_impact_damage(kRoutine, c.g, ilend, c.vprop.at(ncpro + 3 + np + nv));
        if (iloip == 47 || iloip == 48) esexe.mexe = 2;
        if (iloiv != 0) parvs15(c.vprop, iloiv, np, ncpro);
        c.kprop(6 + 5 * l) = ncpro;
        ncpro += nct;
    }
    read_layer_record(c, place, kRoutine, "(KPROP(6+5*NLOI+I),I=1,NCOU)", c.kprop.at(7 + 5 * nloi), ncou);
    // Each layer's law number indexes the law slots above.
    check_layer_laws(c, kRoutine, 7 + 5 * nloi, ncou, nloi);
    const int64_t geometry = int64_t{ncou} * nnmx + 2 * int64_t{ncou};
    if (geometry > elem.nprel) msgtvq(kRoutine, 310, static_cast<int32_t>(std::min<int64_t>(geometry, INT32_MAX)));
    const FView<double> nodal = c.vprop.at(ncm + 1), thickness = c.vprop.at(ncm + int64_t{ncou} * nnmx + 1);
    read_layer_record(c, place, kRoutine, "EPAISSEURS EN CHAQUE NOEUD", nodal, ncou, nnmx);
    check_layer_thicknesses(c, kRoutine, nodal, ncou, nnmx);
    read_layer_record(c, place, kRoutine, "EPAISSEURS DES NCOU COUCHES", thickness, ncou);
    check_layer_thicknesses(c, kRoutine, thickness, ncou);
    read_layer_record(c, place, kRoutine, "EXCENTRICITES DES COUCHES", c.vprop.at(ncm + int64_t{ncou} * nnmx + ncou + 1),
                      ncou);
}

void imp156(FView<int32_t> kprop, FView<double> vprop) {
    if (esexe.mexe == 0) return;
    const int unit = esexe.listing_unit;
    const int32_t ncou = kprop(5), nloi = kprop(6);
    fwrite(unit, "(5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'),//)");
    fwrite(unit, "(10X,'* * BETON EN DYNAMIQUE * *')");
    int32_t first = 1;
    for (int32_t l = 1; l <= nloi; ++l) {
        const int32_t iloip = kprop(3 + 5 * l), iloiv = kprop(4 + 5 * l), ilend = kprop(5 + 5 * l);
        const int32_t np = sub_law_count(iloip), nv = sub_law_count(iloiv), nd = sub_law_count(ilend);
        fwrite(unit, "(////,25X,'Caracteristiques Elastiques',////)");
        fwrite(unit,
               "(//,15X,'Masse volumique...........................(PV)=',1PE12.5,/,"
               "15X,'Module d YOUNG.........................(YOUNG)=',1PE12.5,/,"
               "15X,'Coefficient de POISSON.................(POISS)=',1PE12.5,/)",
               vprop(first), vprop(first + 1), vprop(first + 2));
        if (iloip != 0) impcri(iloip, first + 3, first + 2 + np, vprop);
        if (iloiv != 0) impnl(iloiv, first + 3 + np, first + 2 + np + nv, vprop);
        if (ilend != 0) impnl(ilend, first + 3 + np + nv, first + 2 + np + nv + nd, vprop);
        first += 3 + np + nv + nd;
    }
    fwrite(unit, "(5X,'AFFECTATION DES LOIS POUR CHAQUE COUCHE DE LA COQUE',/,5X,51('-'),//)");
    for (int32_t k = 1; k <= ncou; ++k)
        fwrite(unit, "(//,15X,'Couche numero',I2,'.......Loi correspondante numero',I2,/)", k,
               kprop(6 + 5 * nloi + k));
}

} // namespace voran
