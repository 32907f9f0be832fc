// Group data of material model 106 (concrete under impact) in the solid
// families: the reader lec106 and the printer imp106 that prel01 and prel02
// call.  The layout of KPROP and VPROP is in laws/concrete/impact_concrete.hpp.
#include "families/solids/solid_groups.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

// The own number of values of a piece; a code that is no piece of the model
// stops the run (on the screen, then on the listing).
int32_t piece_values(int32_t code) {
    if (code == 0) return 0;
    const int32_t n = jmcci(code) - 3;
    if (n <= 0) {
        constexpr const char *format = "(//,15X,'  Le modele materiel numero ',I3,/,15X,"
                                       "' n''est pas disponible dans RODO',/)";
        fwrite(eclav.screen, format, code);
        fwrite(esexe.listing_unit, format, code);
        stop_at_once({});
    }
    return n;
}

} // namespace

void lec106(FView<int32_t> kprop, FView<double> vprop, int32_t ndimf, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    int32_t imod = 0, inat = 0, iloip = 0, iloiv = 0, ilend = 0;
    if (ndimf == 2)
        read_values(place, "IMOD,INAT,ILOIP,ILOIV,ILEND", imod, inat, iloip, iloiv, ilend);
    else
        read_values(place, "IMOD,ILOIP,ILOIV,ILEND", imod, iloip, iloiv, ilend);
    // The same record is read again, whole, below.
    io_backspace(esexe.data_unit);

    const int32_t np = piece_values(iloip);
    const int32_t nv = piece_values(iloiv);
    const int32_t ne = piece_values(ilend);
    check_impact_criterion(iloip, igr);
    const int32_t nct = 3 + np + nv + ne;
    if (nct > 30) {
        fwrite(esexe.listing_unit, "(//,'-','Nombre de Caracteristique Total depasse',' le maximum Autorise !!')");
        stop_at_once({});
    }
    if (nct > elem.ncm) msgtvq("LEC106", 309, nct);

    FRefs refs;
    if (ndimf == 2) {
        for (int32_t k = 1; k <= 5; ++k) refs.emplace_back(kprop(k));
    } else {
        for (int32_t k : {1, 3, 4, 5}) refs.emplace_back(kprop(k));
    }
    for (int32_t k = 1; k <= nct; ++k) refs.emplace_back(vprop(k));
    read_record(place, ndimf == 2 ? "KPROP(1..5),VPROP(1..NCT)" : "IMOD,KPROP(3..5)VPROP(1..NCT", refs);
    check_group_elasticity("LEC106", igr, "YOUNG", vprop(2), "NU", vprop(3));
    check_impact_damage("LEC106", igr, ilend, vprop.at(4 + np + nv));
    if (ndimf == 2 && inat == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
    // The printer of criteria 47 and 48 turns their strengths into the
    // coefficients of the surface: the group is printed whatever MEXE.
    if (iloip == 47 || iloip == 48) esexe.mexe = 2;
    if (iloiv != 0) parvs(vprop, iloiv, np);
}

void imp106(FView<int32_t> kprop, FView<double> vprop) {
    if (esexe.mexe == 0) return;
    const int lu = esexe.listing_unit;
    const int32_t iloip = kprop(3), iloiv = kprop(4), ilend = kprop(5);
    const int32_t np = iloip == 0 ? 0 : jmcci(iloip) - 3;
    const int32_t nv = iloiv == 0 ? 0 : jmcci(iloiv) - 3;
    const int32_t ne = ilend == 0 ? 0 : jmcci(ilend) - 3;
    fwrite(lu, "(10X,'* * BETON EN DYNAMIQUE * *')");
    fwrite(lu, "(//,25X,'Caracteristiques Elastiques',//)");
    fwrite(lu,
           "(//,15X,'Masse volumique...........................(PV)=',1PE12.5,/,"
           "15X,'Module d YOUNG.........................(YOUNG)=',1PE12.5,/,"
           "15X,'Coefficient de POISSON.................(POISS)=',1PE12.5,/)",
           vprop(1), vprop(2), vprop(3));
    if (iloip != 0) impcri(iloip, 4, 3 + np, vprop);
    if (iloiv != 0) impnl(iloiv, 4 + np, 3 + np + nv, vprop);
    if (ilend != 0) impnl(ilend, 4 + np + nv, 3 + np + nv + ne, vprop);
}

} // namespace voran
