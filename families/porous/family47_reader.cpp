// Group reader of element family 47 (prefix AB): two-dimensional elements
// with u_x, u_y, p_1 .. p_NPH and T at every node.
//
//   KPROP(1) IMOD, KPROP(2) INAT (1 plane strain, 2 axisymmetry, 3 plane
//   stress), KPROP(3) NPH the number of fluid phases (read for model 1,
//   fixed by the model otherwise).  VPROP(1..NC) the model's reals (layout
//   in laws/porous/multiphase.hpp); in plane stress VPROP(NCM + 1) the thickness,
//   read after the reals, which the element matrices multiply every block
//   by.
//
// The record starts on the line of IMOD and INAT: the reader reads that
// line once for the model, once more for NPH (model 1), then again with the
// parameters, so IMOD, INAT and NPH must stand on its first line.
#include "families/porous/family47.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/element_types.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/multiphase.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

constexpr std::string_view kKnb = "123456789";
constexpr std::array<const char *, 3> kJnat = {"DEFORMATION PLANE        ", "DEFORMATION AXISYMETRIQUE",
                                               "CONTRAINTE PLANE         "};

void put(std::string_view fmt) { fwrite(esexe.listing_unit, fmt); }

void labelled(std::string_view label, double v) {
    fwrite(esexe.listing_unit, "(15X,'" + std::string(label) + "',E12.5)", v);
}

// Node field of the numbering format for an element of n nodes.
std::string node_field(int32_t n) {
    switch (n) {
    case 9: return ",9I7,5X ";
    case 6: return ",6I7,20X";
    case 4: return ",4I7,30X";
    case 3: return ",3I7,35X";
    default: return ",8I7,10X";
    }
}

// The group's elements two a line: position in the group, then the nodes.
void print_numbering(const GroupReaderCall &c, int32_t neg) {
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &ktrav = *c.ktrav;
    put("(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
    put("(3X,'NUMERO  ',5X,'NUMEROTATION',42X,'NUMERO  ',5X,'NUMEROTATION',/,3X,'------  ',59X,'------  ',/)");
    const std::string base = "(2X,I7, 2X  ,8I7,10X    ,I7,2X  ,8I7    )   ";
    for (int32_t i = 1; 2 * i - 1 <= neg; ++i) {
        std::string fmt = base;
        FItems items;
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t pos = 2 * i - 1 + side;
            if (pos > neg) {
                // Odd count: the right half of the line is left out.
                fmt.replace(20, 20, std::string(20, ' '));
                break;
            }
            const int32_t e = ktrav(pos);
            const int32_t n = kpnte(e + 1) - kpnte(e);
            fmt.replace(side == 0 ? 12 : 32, 8, node_field(n));
            items.emplace_back(pos);
            for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
        }
        fwrite_items(esexe.listing_unit, fmt, items);
    }
}

void print_law(const GroupReaderCall &c, int32_t imod, int32_t nph, int32_t nc) {
    FView<double> vprop = c.vprop;
    if (imod == 1 || imod == 6) {
        put("(10X,'* * THERMO-POROELASTICITE LINEAIRE ISOTROPE * *',///)");
        impens(c.kprop, vprop, 2, nph);
    } else if (imod == 18) {
        put("(10X,'* * MODELE D''ALONSO, GENS ET JOSA (1990) * *',///)");
        impens(c.kprop, vprop, 2, nph);
        static constexpr std::array<const char *, 13> kLabels = {
            "Parametre de la courbe de permeabilite.......(A)=", "Exposant de la courbe de permeabilite........(B)=",
            "Pente d etat critique.......................(VM)=", "Parametre k................................(Vkk)=",
            "Parametre d ecrouissage P0..................(P0)=", "Pression de ref. de la courbe SI............(PI)=",
            "Exposant de la courbe SI....................(BI)=", "Pression de ref. de la courbe SD............(PD)=",
            "Exposant de la courbe SD....................(BD)=", "Parametre Pr................................(PR)=",
            "Parametre L0...............................(VL0)=", "Parametre r..................................(R)=",
            "Parametre betha.............................(Be)="};
        put("(//)");
        for (std::size_t k = 0; k < kLabels.size(); ++k) labelled(kLabels[k], vprop(18 + static_cast<int32_t>(k)));
    } else if (imod >= 76 && imod <= 89) {
        put("(10X,'* * THERMO-POROELASTICITE NON LINEAIRE ISOTROPE * *',///)");
        impens(c.kprop, vprop, 2, nph);
        if (imod == 78) {
            put("(//)");
            labelled("Irreducible degree of saturation............(Sr)=", vprop(nc - 3));
            labelled("Air entry value or bubbling pressure........(Pb)=", vprop(nc - 2));
            labelled("Pore size distribution index................(La)=", vprop(nc - 1));
        } else if (imod == 79) {
            put("(//)");
            labelled("Pression de ref. de la courbe de saturation.(Pr)=", vprop(nc - 4));
            labelled("Exposant de la courbe de saturation.........(Be)=", vprop(nc - 3));
            labelled("Parametre de la courbe de permeabilite.......(A)=", vprop(nc - 2));
            labelled("Exposant de la courbe de permeabilite........(B)=", vprop(nc - 1));
        }
        if (imod >= 77 && imod <= 79)
            fwrite(esexe.listing_unit, "(/,15X,'Parametre numerique (degre de saturation)..(Sl1)=',E12.5)",
                   vprop(nc));
    }
}

void print_group(GroupReaderCall &c, int32_t nc) {
    const int32_t imod = c.kprop(1), inat = c.kprop(2), nph = c.kprop(3);
    fwrite(esexe.listing_unit,
           "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS BIDIMENSIONNELS EN THERMO-PORO-MECANIQUE )',/,"
           "28X,84('-'),//)",
           c.g);
    const int32_t neg = list_group_elements(c);
    fwrite(esexe.listing_unit,
           "(/,10X,'Nombre d elements du groupe........................=',I7,/,"
           "10X,'Type de modele materiel............................=',I7,/,"
           "10X,'Nombre de phases fluides...........................=',I7)",
           neg, imod, nph);
    fwrite(esexe.listing_unit, "(/10X,'CALCUL EN ',A25,//)", std::string(kJnat[static_cast<std::size_t>(inat - 1)]));
    print_law(c, imod, nph, nc);
    if (esexe.mexe >= 2) print_numbering(c, neg);
}

} // namespace

void prel47(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    poids.load_case = 0;

    if (esexe.more(5) == 0) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        const int32_t unit = esexe.data_unit;
        read_values(place, "KPROP(I),I=1,2", kprop(1), kprop(2));
        const int32_t imod = kprop(1);
        kprop(3) = multiphase_layout::phase_count(imod);
        int32_t nk = 2;
        if (imod == 1) {
            io_backspace(unit);
            read_values(place, "KPROP(I),I=1,3", kprop(1), kprop(2), kprop(3));
            nk = 3;
        }
        const int32_t nph = kprop(3);
        const int32_t nc = kel47(imod, nph);
        if (nc == 0 || nph == 0) stop_with_text("(PREL47)");
        // The problem kind names a table of three entries and decides
        // whether a thickness follows the parameters.
        const int32_t inat = kprop(2);
        if (inat < 1 || inat > 3) ervali("PREL47", "INAT", inat);
        io_backspace(unit);
        FRefs refs;
        for (int32_t k = 1; k <= nk; ++k) refs.emplace_back(kprop(k));
        for (int32_t k = 1; k <= nc; ++k) refs.emplace_back(vprop(k));
        if (inat == 3) refs.emplace_back(vprop(elem.ncm + 1));
        read_record(place, "KPROP(1..NK),VPROP(1..NC)", refs);
        check_group_elasticity("PREL47", c.g, "YOUNG", vprop(multiphase_layout::kYoung), "NU",
                               vprop(multiphase_layout::kPoisson));
    }
    const int32_t imod = kprop(1), inat = kprop(2), nph = kprop(3);
    if (inat < 1 || inat > 3) ervali("PREL47", "INAT", inat);
    const int32_t nc = kel47(imod, nph);
    if (imod == 78) {
        // Below 1, Sl1 starts the upper continuation, whose joint raises
        // (1 - Sr)/(Sl1 - Sr) to 1/lambda: Sl1 must exceed Sr.  (Sl1 of 1
        // or more means no continuation.)
        const int32_t t = multiphase_layout::tensor_size(2);
        const double sr = vprop(multiphase_layout::m77::curve(t, 1)), sl1 = vprop(multiphase_layout::m77::curve(t, 4));
        if (sl1 < 1.0 && !(sl1 > sr)) refuse_group_value("PREL47", c.g, "SL1", sl1);
    }

    // Unknowns per node, as the eighth character of each element's type.
    const char digit = nph + 3 >= 1 && nph + 3 <= 9 ? kKnb[static_cast<std::size_t>(nph + 2)] : ' ';
    FArray<std::string> &ktype = *c.ktype;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        std::string &name = ktype(e);
        name.resize(8, ' ');
        name[7] = digit;
    }

    int32_t npg = 0;
    calnco(c.g, *c.kpgre, ktype, npg);
    const int32_t ncomp = 3 * nph + 6;
    cont.nsig = std::max(cont.nsig, npg * ncomp);
    cont.ncomp = std::max(cont.ncomp, ncomp);
    pint.lpint = std::max(pint.lpint, 639);
    pint.npg_max = std::max(pint.npg_max, npg);
    // The state of an element holds pint word 1 point sets of cont word 2
    // values, which groups read before this one may have left short.
    cont.nsig = std::max(cont.nsig, pint.npg_max * cont.ncomp);
    const int32_t f = 4 * cont.ncomp;
    if (c.g == 1) {
        vnli.per_point = f;
        meth.code = 0;
    } else {
        vnli.per_point = std::max(vnli.per_point, f);
    }
    vnli.per_element = vnli.per_point * pint.npg_max;

    if (esexe.mexe != 0) print_group(c, nc);
}

} // namespace voran
