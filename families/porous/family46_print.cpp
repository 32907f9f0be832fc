// Result printer of family 46 (OT).  impr46 averages the nodal results of
// the group's elements (code 7 sets: six stresses, fluid mass flow w, heat
// flow q) and prints them, or, after the point pass of the coupled
// non-linear module (option 77), hands over to impg45, shared with family 45.
#include "families/nodal_average.hpp"
#include "families/porous/family45.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "model/result_print.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

namespace voran {

void impr46(PrinterCall &c) {
    average_group_at_nodes(c, cont.ncomp);
    if (rgdt.icod == 7) {
        afcomp(46, 0, c.g, 6);
        if (c.kprop(1) <= 100) impli2(c.vnod, c.kcount, cont.ncomp);
        const int32_t out = esexe.listing_unit;
        for (int32_t i = 0; i < 3; ++i) fwrite(out, "(1X)");
        aftitr("VALCMFLNOD", 31, 4, "-");
        aftgrv(1, 3);
        impgrv(c.vnod, c.kcount, cont.ncomp, 6);
        for (int32_t i = 0; i < 3; ++i) fwrite(out, "(1X)");
        aftitr("VALCOCHNOD", 31, 4, "-");
        aftgrv(1, 3);
        impgrv(c.vnod, c.kcount, cont.ncomp, 9);
    } else if (rgdt.icod == 77) {
        impg45(c.vsig, c.vlong, c.nval, c.kimrc, c.kpgre, c.kprop, c.g);
    }
}

} // namespace voran
