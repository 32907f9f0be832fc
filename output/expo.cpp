// Module EXPO: switches the Gmsh output (`postpro` word 2, IPGMSH) on or off
// for the modules that follow it in the data file.
#include "kernel/arrlec.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"

namespace voran {

void blexpo() {
    // One integer in free format, the first value from the next line on.
    int32_t value = 0;
    const int status = lread(esexe.data_unit, value);
    if (status != 0)
        arrlec("EXPO", " ", 0, status == IO_EOF ? 0 : 1, fixed("IEXPO", 28), eclav.screen, esexe.listing_unit,
               esexe.data_unit);
    postpro.ipgmsh = value;
    assert_(value == 0 || value == 1, "BLEXPO : IPGMSH doit valoir 1 ou 0");
}

} // namespace voran
