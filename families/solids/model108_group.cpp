// Group data of material model 108 (the probabilistic concrete of module
// PROB) in family 1: the reader lec108 and the printer imp108 that prel01
// calls.  The layout of KPROP and VPROP is in
// laws/concrete/probabilistic_concrete.hpp.
#include "families/solids/solid_groups.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/concrete/probabilistic_concrete.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

void check_nct108(int32_t nct) {
    if (nct <= 20) return;
    afflbl(2);
    fwrite(esexe.listing_unit, "('-','Nombre de Caracteristique Total depasse',' le maximum Autorise !!')");
    stop_at_once({});
}

void lec108(FView<int32_t> kprop, FView<double> vprop, int32_t igr) {
    const RecordPlace place{"ELEM", "PROP", igr};
    read_array(place, "KPROP(I),I=1,5", kprop, 5);
    // The same line is read again, with the reals, below.
    io_backspace(esexe.data_unit);

    // The variant indexes the table of coupling counts.
    if (!variant108_known(kprop(5))) refuse_group_value("LEC108", igr, "KPROP(5)", kprop(5));
    const int32_t nct = nct108(kprop);
    check_nct108(nct);
    // The reals and the thickness must lie within the group's slots.
    if (nct > elem.ncm) msgtvq("LEC108", 309, nct);
    if (kprop(2) == 3 && elem.nprel < 1) msgtvq("LEC108", 310, 1);

    FRefs refs;
    for (int32_t k = 1; k <= 5; ++k) refs.emplace_back(kprop(k));
    for (int32_t k = 1; k <= nct; ++k) refs.emplace_back(vprop(k));
    read_record(place, "KPROP(1..5),VPROP(1..NCT)", refs);
    check_group_elasticity("LEC108", igr, "YOUNG", vprop(2), "NU", vprop(3));
    // The normal law of the tensile strength: its mean and its standard
    // deviation are not negative (the draws are repeated until a strength is
    // not negative, which a negative mean makes endless).
    if (kprop(4) == 2) {
        check_group_range("LEC108", igr, "RTM", vprop(7), at_least(0.0));
        check_group_range("LEC108", igr, "ECART", vprop(8), at_least(0.0));
    }
    if (kprop(2) == 3) read_values(place, "EPAISSEUR", vprop(elem.ncm + 1));
}

void imp108(FView<int32_t> kprop, FView<double> vprop) {
    const int lu = esexe.listing_unit;
    auto labelled = [&](const char *label, double v) { fwrite(lu, "(15X,A,E12.5)", std::string(label), v); };
    const int32_t variant = kprop(5);
    if (variant == 1) fwrite(lu, "(10X,A)", std::string("* * ELASTICITE LINEAIRE - ELEMENTS PROBABILISTES * *"));
    if (variant == 2) fwrite(lu, "(10X,A)", std::string("* * COUPLAGE DEVO - PROB * *"));
    if (variant == 3) fwrite(lu, "(10X,A)", std::string("* * COUPLAGE HEXO - PROB * *"));
    afflbl(2);
    labelled("Module d YOUNG Val. Moy. ..............(YOUNG)=", vprop(2));
    labelled("Coefficient de POISSON.................(POISS)=", vprop(3));
    labelled("Masse volumique...........................(PV)=", vprop(1));
    labelled("Diametre du Grain.......................(DIAM)=", vprop(4));
    labelled("Resistance a la Compression.............(RECO)=", vprop(5));
    labelled("Coefficient Multiplicatif pour Rt.......(COMU)=", vprop(6));
    if (kprop(4) == 2) {
        labelled("Resistance a la Traction Moyenne........(RTM )=", vprop(7));
        labelled("Ecart Type  pour Rt....................(ECART)=", vprop(8));
    }
    if (kprop(2) == 3) {
        fwrite(lu, "(15X,A,1PE12.5)", std::string("Epaisseur.................................(EP)="),
               vprop(elem.ncm + 1));
        afflbl(1);
    }
    if (variant == 2) {
        labelled("Coefficient Thermique....................(CoTh)=", coupling108(kprop, vprop, 1));
        labelled("Coefficient Chimique.....................(CoCh)=", coupling108(kprop, vprop, 2));
        fwrite(lu, "(15X,A)", std::string("Seuil a partir du quel le materiau a une Rt....."));
        labelled(".........................................(ALP0)=", alp0_108(kprop, vprop));
    } else if (variant == 3) {
        labelled("Coefficient xxxxxxxxx....................(xxxx)=", coupling108(kprop, vprop, 1));
        labelled("Coefficient xxxxxxxxx....................(xxxx)=", coupling108(kprop, vprop, 2));
        afflbl(1);
    }
}

} // namespace voran
