// Element family 51 (prefix VB), the finite-volume poromechanics triangles
// of module MPVF: the group reader prel51, the element routine elem51 and
// the empty result printer impr51 (module MPVF stores the results itself).
//
//   ICOD    computes
//   1       integration data of the element (elpi51), seven-point rule
//   7       element results at the six nodes: stresses, water and gas
//           fluxes of the state (elct51)
//   -51     Newton element matrix and vector of module MPVF (elms51)
//   -52     initial vertex state of module MPVF (elea51)
//   other   nothing; the element matrix and vector are left as they were
//
// Group properties: KPROP(1) the model part of IMOD, KPROP(2) INAT (1 plane
// strain, 2 axisymmetry, 3 plane stress), KPROP(3) the permeability-law
// digit of a model number above 100 (513: model 51, digit 3).  VPROP(1..NC)
// the parameters in the order read; VPROP(NCM + 1) the thickness when INAT
// is 3.
#include "families/porous/family51.hpp"

#include "families/solids/solids.hpp"
#include "fe/element_types.hpp"
#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

constexpr const char *kReader = "PREL51";

// kel51 of the model parts 1 to 100 that have parameters.
int32_t model_count(int32_t imod) {
    static constexpr std::array<int32_t, 10> k10{20, 18, 19, 20, 21, 19, 23, 25, 22, 19};
    static constexpr std::array<int32_t, 10> k20{21, 22, 22, 22, 22, 22, 23, 37, 29, 23};
    static constexpr std::array<int32_t, 7> k30{25, 24, 21, 21, 28, 28, 30};
    static constexpr std::array<int32_t, 10> k60{21, 19, 20, 21, 22, 20, 24, 26, 24, 20};
    static constexpr std::array<int32_t, 6> k70{22, 23, 23, 23, 23, 23};
    if (imod == 1) return 18;
    if (imod == 2) return 22;
    if (imod >= 10 && imod <= 19) return k10[size_t(imod - 10)];
    if (imod >= 20 && imod <= 29) return k20[size_t(imod - 20)];
    if (imod >= 30 && imod <= 36) return k30[size_t(imod - 30)];
    if (imod == 51) return 14;
    if (imod >= 60 && imod <= 69) return k60[size_t(imod - 60)];
    if (imod >= 70 && imod <= 75) return k70[size_t(imod - 70)];
    return 0;
}

constexpr const char *kJnat[3] = {"DEFORMATION PLANE        ", "DEFORMATION AXISYMETRIQUE",
                                  "CONTRAINTE PLANE         "};

// Node field of an element of n nodes in the list line.
std::string node_field(int32_t n) {
    switch (n) {
    case 9: return "9I7,5X, ";
    case 6: return "6I7,20X,";
    case 4: return "4I7,30X,";
    case 3: return "3I7,35X,";
    case 8: return "8I7,10X,";
    default: return "8I7,10X,";
    }
}

constexpr const char *kTemplate = "(4X,I7,2X,  8I7,10X,10X,I7,2X,  8I7,10X,)   ";

// The group's elements two to a line: position in the group, then nodes.
void print_element_list(const GroupReaderCall &c, int32_t neg) {
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &ktrav = *c.ktrav;
    for (int32_t i = 1; 2 * i - 1 <= neg; ++i) {
        std::string fmt = kTemplate;
        FItems items;
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t pos = 2 * i - 1 + side;
            if (pos > neg) {
                fmt.replace(20, 20, std::string(20, ' '));
                break;
            }
            const int32_t e = ktrav(pos);
            const int32_t n = kpnte(e + 1) - kpnte(e);
            fmt.replace(side == 0 ? 12 : 32, 8, node_field(n));
            items.emplace_back(pos);
            for (int32_t k = kpnte(e); k < kpnte(e + 1); ++k) items.emplace_back(knte(k));
        }
        fwrite_items(esexe.listing_unit, fmt, items);
    }
}

void print_group(GroupReaderCall &c) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit,
           "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS BIDIMENSIONNELS EN PORO-MECANIQUE VOL-FINIS)',/,"
           "28X,84('-'),//)",
           c.g);
    const int32_t neg = list_group_elements(c);
    fwrite(unit,
           "(/,10X,'NOMBRE D ELEMENTS DU GROUPE........................=',I7,/,"
           "10X,'TYPE DE MODELE MATERIEL............................=',I7)",
           neg, c.kprop(1));
    fwrite(unit, "(/10X,'CALCUL EN ',A25,//)", std::string(kJnat[c.kprop(2) - 1]));
    print_element_list(c, neg);
}

void elpi51(ElementCall &c) {
    std::array<double, 27> xi{}, eta{};
    cpint1(c.nodes, c.npi, c.vint, FView<double>(xi.data(), xi.size()), FView<double>(eta.data(), eta.size()), 1,
           c.type);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, false);
    int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, FView<double>(xi.data(), xi.size()),
         FView<double>(eta.data(), eta.size()), c.inel, c.npi, c.type);
}

} // namespace

int32_t kel51(int32_t imod) { return model_count(imod); }

int32_t kperm(int32_t k) {
    static constexpr std::array<int32_t, 10> counts{2, 3, 2, 3, 2, 2, 0, 0, 0, 0};
    return k >= 1 && k <= 10 ? counts[size_t(k - 1)] : 0;
}

void prel51(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    int32_t npg = 0;
    calnco(c.g, *c.kpgre, *c.ktype, npg);
    cont.nsig = std::max(cont.nsig, 8 * npg);
    cont.ncomp = std::max(cont.ncomp, 8);
    pint.lpint = std::max(pint.lpint, 639);
    pint.npg_max = std::max(pint.npg_max, npg);

    if (esexe.more(5) == 0) {
        const RecordPlace place{"ELEM", "PROP", c.g};
        int32_t imod = 0, inat = 0;
        read_values(place, "IMOD,INAT", imod, inat);
        io_backspace(esexe.data_unit);
        int32_t digit = 0;
        if (imod > 100) {
            digit = imod % 10;
            imod /= 10;
        }
        // The parameter tables have 100 models and 3 problem kinds.
        if (imod < 1 || imod > 100) ervali(kReader, "IMOD", imod);
        if (inat < 1 || inat > 3) ervali(kReader, "INAT", inat);
        kprop(1) = imod;
        kprop(2) = inat;
        kprop(3) = digit;
        const int32_t nc = kel51(imod) + (digit >= 1 ? kperm(digit) : 0);
        int32_t ignored = 0;
        FRefs refs{ignored, ignored};
        for (int32_t k = 1; k <= nc; ++k) refs.emplace_back(vprop(k));
        if (inat == 3) {
            refs.emplace_back(vprop(elem.ncm + 1));
            read_record(place, "IMOD,INAT + params + epaiss", refs);
        } else {
            read_record(place, "IMOD,INAT + params", refs);
        }
        // The mechanics of every model is the plane-strain elasticity of
        // E and nu (parameters 2 and 3), which divides by 1 - 2 nu.
        if (nc >= 3) check_group_elasticity(kReader, c.g, "YOUNG", vprop(2), "NU", vprop(3));
        // Model 51: the porosity of the vertex volumes and the intrinsic
        // permeability kxx, kxy, kyy of the transmissibilities.
        if (imod == 51) {
            check_group_range(kReader, c.g, "N", vprop(9), between(0.0, 1.0));
            check_group_tensor_pair(kReader, c.g, "KXX", vprop(10), "KYY", vprop(12), "KXY", vprop(11));
        }
    } else {
        if (kprop(1) < 1 || kprop(1) > 100) ervali(kReader, "IMOD", kprop(1));
        if (kprop(2) < 1 || kprop(2) > 3) ervali(kReader, "INAT", kprop(2));
    }
    if (esexe.mexe != 0) print_group(c);
}

void elem51(ElementCall &c) {
    switch (c.icod) {
    case 1: elpi51(c); return;
    case 7: elct51(c); return;
    case -51: elms51(c); return;
    case -52: elea51(c); return;
    default: return;
    }
}

void impr51() {}

} // namespace voran
