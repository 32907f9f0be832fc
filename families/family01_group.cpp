// Group reader of element family 1 (2D solids, prefix MB): the material
// record of a group, the sizes its elements need, and the group's printout.
//
// Built so far: linear isotropic elasticity (IMOD 1) in plane strain (INAT
// 1), axisymmetry (2) and plane stress (3, with the thickness in
// VPROP(NCM + 1)); every other model the family offers stops as not built.
//   KPROP(1) IMOD, KPROP(2) INAT; VPROP(1) density, VPROP(2) Young's
//   modulus, VPROP(3) Poisson's ratio.
#include "families/family_routines.hpp"
#include "fe/element_types.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

// Real parameters of each material model 1 to 120 in family 1 (0: not offered).
constexpr std::array<int32_t, 120> kel01{
    3,  7, 6,  7,  7,  4, 4, 9,  9,  6,  4, 5,  6,  7, 5,  9, 11, 8, 5,  7,  8, 8,  8,  6, 11, 9,  23, 16, 9,  11,
    16, 7, 7,  15, 14, 21, 10, 11, 7, 11, 9, 5, 23, 7, 8,  0, 9, 12, 8, 6,  6, 44, 9,  10, 9, 0,  0,  22, 5,  0,
    9,  9, 9,  0,  0,  5, 0, 0,  0,  0,  0, 0, 0,  8, 0,  10, 7, 9, 12, 84, 13, 9, 9,  0,  0, 0,  0,  6,  30, 13,
    15, 9, 7,  21, 11, 9, 0, 12, 0,  0,  0, 11, 5, 7, 7,  16, 7, 6, 0, 3,  3,  3, 3,  0,  0, 0,  0,  0,  7,  0};

constexpr const char *kJnat[] = {"DEFORMPLAN", "DEFORMAXIS", "CONTRPLANE"};

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

} // namespace

void prel01(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg, ncm = elem.ncm, ndim = codl.ndim;

    int32_t nco = 0;
    calnco(g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max(cont.nsig, 4 * nco);
    cont.ncomp = std::max(cont.ncomp, 4);
    pint.lpint = std::max(pint.lpint, 120 * ndim * ndim + 180 * ndim + 312);
    pint.npg_max = std::max(pint.npg_max, nco);

    if (kprop(ncg - 1) == 0) {
        kprop(1) = 1;
        kprop(2) = 0;
        vprop(1) = vprop(2) = vprop(3) = 0.0;
        if (esexe.mexe == 0) return;
        afnomf(kNoTitle, "TITREFAM01", g, 2);
        if (if431.value == 1) aftitr("ELEMFAM431", 33, 4, "-");
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }

    const RecordPlace place{"ELEM", "PROP", g};
    int32_t imod = 0, inat = 0;
    read_values(place, "IMOD,INAT", imod, inat);
    if (imod == 66) dynii.damping = 1;
    int32_t n = 0;
    if (imod >= 1 && imod <= 120) {
        n = kel01[static_cast<std::size_t>(imod - 1)];
        if431.count = n;
        if (n == 0) msg504("PREL01", imod);
    } else if (imod == 10000) {
        n = 1;
        if431.count = 1;
    } else {
        if431.count = 0;
        msg504("PREL01", imod);
    }
    if (imod != 1) not_built("PREL01 (IMOD " + std::to_string(imod) + ")");
    // The model record is read again, whole, with its parameters.
    io_backspace(esexe.data_unit);

    FRefs refs{imod, inat};
    for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
    if (inat == 3) {
        refs.emplace_back(vprop(ncm + 1));
        read_record(place, "IMOD,INAT=3,PARAM.+EPAISS", refs);
    } else {
        read_record(place, "IMOD,INAT + PARAMETRES", refs);
    }
    kprop(1) = imod;
    kprop(2) = inat;
    if (inat < 1 || inat > 3) ervali("PREL01", "INAT", inat);

    const int32_t mexe = esexe.mexe;
    if (mexe == 0) return;
    afnomf(kNoTitle, "TITREFAM01", g, 2);
    if (if431.value == 1) aftitr("ELEMFAM431", 33, 4, "-");

    FArray<int32_t> &list = *c.ktrav;
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == g) list(++nel) = e;
    afnety(nel, imod, 55, 11, 2, 1);
    aftitr(kJnat[inat - 1], 11, 1, " ");
    afflbl(2);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(2);

    // Model 1: linear isotropic elasticity.
    aftitr("ELASTILINE", 11, 2, " ");
    afflbl(2);
    afvalr("MODYOUNG", vprop(2), 50, 16);
    afvalr("CPOISSON", vprop(3), 50, 16);
    afvalr("MASSVOLU", vprop(1), 50, 16);
    afflbl(2);
    if (inat == 3) afvalr("EPAISSEURC", vprop(ncm + 1), 50, 16);

    if (mexe >= 2 && if431.value != 1) {
        aftinu(1, 1);
        const std::string first = nel > 0 ? (*c.ktype)(list(1)) : std::string(8, ' ');
        if (first.compare(0, 5, "MBT10") == 0 || first.compare(0, 5, "MBT15") == 0) {
            aftinu(2, 2);
            for (int32_t k = 1; k <= nel; ++k) {
                const int32_t e = list(k);
                FItems items{e};
                for (int32_t s = (*c.kpnte)(e); s < (*c.kpnte)(e + 1); ++s) items.emplace_back((*c.knte)(s));
                fwrite_items(esexe.listing_unit, "(4X,I6,4X,15I7)", items);
            }
        } else {
            aftinu(1, 2);
            numv2d(nel, list, *c.knte, *c.kpnte);
        }
    }
}

} // namespace voran
