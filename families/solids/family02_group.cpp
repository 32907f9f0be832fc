// Group reader of element family 2 (3D solids, prefix MT): as family 1
// without a problem kind or thickness, with six stress components per point.
//
//   KPROP(1) IMOD (KPROP(2) N for model 58 only); VPROP(1..n) the model's
//   reals in the order of the data record; model 2 (orthotropic): density,
//   E1, E2, nu1, nu2, G2, theta and phi in degrees, VPROP(8) holding phi - 90
//   after the reading.
#include "families/solids/solid_groups.hpp"
#include "fe/element_types.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

// Real parameters of each material model 1 to 120 in family 2 (0: not offered).
constexpr std::array<int32_t, 120> kel02{
    3,  8, 0, 0, 7, 4, 4, 0, 0,  6,  4, 5,  6, 7,  5,  9,  11, 8,  5, 9,  8,  8, 8, 6, 11, 9, 23, 16, 9, 11,
    16, 0, 0, 15, 16, 21, 0, 11, 12, 0, 9, 0, 31, 7, 8, 10, 9,  12, 8, 0,  6,  44, 9, 10, 9, 0, 0, 22, 5, 0,
    9,  9, 9, 0, 0, 5, 0, 0, 0,  0,  0, 0, 0, 9,  0,  10, 9,  9,  12, 84, 13, 9,  9, 0, 0, 0, 0,  6,  6, 13,
    15, 16, 17, 22, 11, 9, 0, 0, 0, 0,  0, 11, 5, 7,  7,  16, 7,  0,  0, 3,  3,  3,  3, 0, 0, 0, 0,  0,  7, 9};

const std::string kNoTitle(80, ' ');

} // namespace

int32_t prel02_reals(int32_t imod) { return imod >= 1 && imod <= 120 ? kel02[static_cast<std::size_t>(imod - 1)] : 0; }

void prel02(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg, ncm = elem.ncm;
    const int32_t mexe_in = esexe.mexe;

    int32_t nco = 0;
    calnco(g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max(cont.nsig, 6 * nco);
    cont.ncomp = std::max(cont.ncomp, 6);
    pint.lpint = std::max(pint.lpint, 6723);
    pint.npg_max = std::max(pint.npg_max, nco);

    const bool active = kprop(ncg - 1) != 0;
    int32_t imod = 1, n = 0;
    if (!active) {
        kprop(1) = 1;
        vprop(1) = vprop(2) = vprop(3) = 0.0;
        if (esexe.mexe == 0) return;
    } else {
        const RecordPlace place{"ELEM", "PROP", g};
        read_values(place, "IMOD", imod);
        if (imod == 66) dynii.damping = 1;
        if (imod >= 1 && imod <= 120) {
            n = prel02_reals(imod);
            if431.count = n;
            if (n == 0) refuse_group_model("PREL02", g, imod);
        } else if (imod == 10000) {
            n = 1;
            if431.count = 1;
        } else {
            if431.count = 0;
            refuse_group_model("PREL02", g, imod);
        }
        io_backspace(esexe.data_unit);
        kprop(1) = imod;

        if (imod == 105 || imod == 106 || imod == 107 || imod == 119) {
            read_solid_model(3, imod, kprop, vprop, g);
        } else if (imod == 58) {
            int32_t npairs = 0;
            read_values(place, "IMOD,N", imod, npairs);
            if (npairs < 0 || n + 2 * static_cast<int64_t>(npairs) > ncm) ervali("PREL02", "N", npairs);
            kprop(2) = npairs;
            read_array(place, "PARAMETRES", vprop, n + 2 * npairs);
            check_model58("PREL02", vprop, npairs, g);
        } else if (imod == 10000) {
            read_values(place, "IMOD", imod);
            // The toolbox's messages name the group from its index word.
            kprop(ncg - 2) = g;
            int32_t icas = 0;
            lec000(kprop, vprop, 3, icas);
        } else {
            FRefs refs{imod};
            for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
            read_record(place, "IMOD + param reels", refs);
        }

        check_solid_model("PREL02", 3, imod, vprop, g);
        if (imod != 10000) check_classical_data("PREL02", g, imod, 0, 3, vprop, n);
        if (imod == 47 || imod == 48) {
            esexe.mexe = 1;
        } else if (esexe.mexe == 0) {
            if (imod == 2) vprop(8) -= 90.0;
            return;
        }
    }

    afnomf(kNoTitle, "TITREFAM02", g, 2);
    if (imod >= 110 && imod <= 113) aftitr("ELEINFINIS", 14, 1, " ");
    if (if431.value == 1) aftitr("ELEMFAM432", 33, 4, "-");
    if (!active) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }

    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == g) ++nel;
    afnety(nel, imod, 55, 11, 2, 2);
    aftitr("CARACTMECA", 6, 4, "-");
    afflbl(2);

    print_solid_model_block(3, kprop, vprop, n, 0, ncm);
    print_solid_model_printers(3, kprop, vprop, g);
    // The print shows the angle as read; the computations take phi - 90.
    if (imod == 2) vprop(8) -= 90.0;
    esexe.mexe = mexe_in;

    if (mexe_in >= 2 && if431.value != 1) {
        aftinu(2, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, g);
    }
}

} // namespace voran
