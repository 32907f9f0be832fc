// Group reader of family 25 (plane seepage with a free surface, SB): one
// record IMOD, INAT, KX, KY, KXY (the saturated permeability tensor); the
// reduced tensor of the unsaturated part, 1e-4 times it, is derived.  The
// layout of KPROP and VPROP: families/diffusion/family25.hpp.
#include "families/diffusion/family25.hpp"
#include "fe/element_types.hpp"
#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"

#include "kernel/display.hpp"
#include "kernel/messages.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

void prel25(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t activity = kprop(elem.ncg - 1);
    if (activity == 1) {
        read_values(RecordPlace{"ELEM", "PROP", c.g}, "IMOD,INAT + 3 coef permeab", kprop(1), kprop(2), vprop(1),
                    vprop(2), vprop(3));
        if (kprop(1) != 1 && kprop(1) != 2) ervali("PREL25", "IMOD", kprop(1));
        if (kprop(2) != 1 && kprop(2) != 2) ervali("PREL25", "INAT", kprop(2));
    } else {
        kprop(1) = 1;
        kprop(2) = 1;
        for (int32_t i = 1; i <= 3; ++i) vprop(i) = 0.0;
    }
    for (int32_t i = 0; i < 3; ++i) vprop(4 + i) = 0.0001 * vprop(1 + i);
    // Two flux components at each point or node, and the integration
    // record, of the group's largest shape (at least those of the 9-point
    // quadrangle).
    int32_t nco = 0;
    calnco(c.g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max({cont.nsig, 18, 2 * nco});
    cont.ncomp = std::max(cont.ncomp, 2);
    pint.lpint = std::max(pint.lpint, static_cast<int32_t>(group_work_block_length(c, 2, 477)));
    pint.npg_max = std::max({pint.npg_max, 9, nco});

    if (esexe.mexe == 0) return;
    static const std::string no_title(80, ' ');
    afnomf(no_title, "TITREFAM25", c.g, 2);
    if (activity != 1) {
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }
    const int32_t nel = list_group_elements(c);
    afnety(nel, kprop(1), 55, 11, 2, 1);
    aftitr(kprop(2) == 1 ? "CALCULPLAN" : "CALCULAXIS", 11, 1, " ");
    afflbl(2);
    aftitr("CARACTPHYS", 6, 4, "-");
    afflbl(2);
    aftitr("ECOUMILPOR", 11, 2, " ");
    afflbl(2);
    aftitr("COEFTENSPE", 16, 1, " ");
    afvalr("COEFFKXS", vprop(1), 50, 21);
    afvalr("COEFFKYS", vprop(2), 50, 21);
    afvalr("COEFFKXYS", vprop(3), 50, 21);
    afflbl(1);
    if (esexe.mexe >= 2) {
        aftinu(25, 3);
        numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    }
}

} // namespace voran
