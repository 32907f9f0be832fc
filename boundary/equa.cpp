// Module EQUA: driver, defaults, secondary unknowns, the marking of free and
// prescribed unknowns, the sub-module loop and the debug print of a table.
#include "boundary/equa.hpp"

#include "boundary/chaf.hpp"

#include "fe/family_dispatch.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/resize.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

// Sets up the secondary unknowns of the boundary-element coupling, then runs its keyword loop.
// blequa calls exequa first, because its count chdl.nddt sizes the arrays that calkeq numbers in
// mode 2. Defaults come next and the keyword loop last. Results are shared through the records
// (chdl, codl, chaf, noya) and the equa_m arrays, which the sub-modules read afterwards.
void imptab(std::string_view name, FView<int32_t> a, int64_t n) {
    const int32_t unit = esexe.listing_unit;
    std::string five(name.substr(0, 5));
    five.resize(5, ' ');
    fwrite(unit, "(//,5X,'Ecriture du vecteur ',A5,//)", five);
    FItems items;
    for (int64_t k = 1; k <= n; ++k) items.emplace_back(a(k));
    if (n > 0) fwrite_items(unit, "(10(1X,I8))", items);
}

// For slots holding nodes 5, 0, 7 with 2 unknowns per node, kdte becomes 1, 0, 3, kdldc becomes 0,
// 2, 2, 4 and nddt is 4.
void exequa(FArray<int32_t> &kdte, FArray<int32_t> &kdldc) {
    const FArray<int32_t> &kpnte = model::kpnte, &knte = model::knte;
    const int32_t ndt = kpnte(elem.nelt + 1) - 1;
    chdl.ndt = ndt;
    for (int32_t s = 1; s <= ndt + 1; ++s) kdldc(s) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t n = jddl(model::ktype(e));
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) {
            kdte(s) = 0;
            if (knte(s) != 0) {
                kdte(s) = s;
                // The count goes one place ahead, so that after the running sum kdldc(s) is the
                // number of unknowns before slot s.
                kdldc(s + 1) = std::max(kdldc(s + 1), n);
            }
        }
    }
    for (int32_t s = 1; s <= ndt; ++s) kdldc(s + 1) += kdldc(s);
    chdl.nddt = kdldc(ndt + 1);
}

// Free entries are numbered from 1, prescribed ones get minus their place in vdimp. Mode 2 places
// its values behind the ndlt primal ones: with ndlt = 10 and flags 0, 1, 0, eq becomes 1, -11, 2
// and vdimp(11) takes values(2).
void calkeq(FView<int32_t> flags, FView<double> values, FView<double> vdimp, FView<int32_t> eq, int32_t mode) {
    const int32_t n = mode == 1 ? codl.ndlt : chdl.nddt;
    int32_t index = mode == 1 ? 0 : codl.ndlt;
    int32_t free = 0, prescribed = 0, nonzero = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (flags(i) > 0) {
            ++index;
            eq(i) = -index;
            ++prescribed;
            // The flags are overwritten by the list of prescribed indices. As prescribed never
            // exceeds i, no flag is lost before it is read.
            flags(prescribed) = i;
            vdimp(index) = values(i);
            if (std::abs(values(i)) > 1e-10) ++nonzero;
        } else {
            eq(i) = ++free;
        }
    }
    if (mode == 1) {
        cond.nclt = prescribed;
        cond.nclz = prescribed - nonzero;
        cond.nclnz = nonzero;
    } else {
        chaf.nclt = prescribed;
        chaf.nclz = prescribed - nonzero;
        chaf.nclnz = nonzero;
    }
}

void daequa() {
    // An offset, not a first entry: with ncm = 20 it is 15 and the kernel data start at entry 16,
    // where give_kernel_data also starts copying.
    noya.noya6 = (3 * elem.ncm) / 4;
    noya.noya5 = elem.ncg / 2;
    noya.nnny = 4;
    nydl.word3 = 0;
    fchaf.unit = fchar.unit_vectors;
}

void rpequa() {
    for (;;) {
        std::string text(128, ' ');
        int32_t length = 0;
        rlig("data", text, length);
        // An empty read also ends the loop and is followed by the same backspace as an unknown
        // keyword.
        if (length == 0) break;
        const std::string key = text.substr(0, 4);
        fwrite(eclav.screen, "(' Appel du module ',A4)", key);
        if (key == "CHAF") blchaf();
        else if (key == "COMT") blcomt();
        else if (key == "DDBG") blddbg();
        else if (key == "FDBG") blfdbg();
        else if (key == "NOYA") blnoya();
        else if (key == "LINF") bllinf();
        else if (key == "DYNF") bldynf();
        else if (key == "SSTF") continue;
        else break;
    }
    // The keyword that ended the loop is read again by the module loop.
    io_backspace(esexe.data_unit);
}

void blequa() {
    if (codl.ndim == 3 && codl.ndln > 3) codl.ndln = 3;
    aftimo("TITMODEQUA", "EQUA", 4, 1);
    const int32_t lokn = loknte.value;
    // A second EQUA rebuilds the arrays of the first.
    equa_m::kdte.allocate(std::max(lokn, 1));
    equa_m::kdldc.allocate(lokn + 1);
    exequa(equa_m::kdte, equa_m::kdldc);
    const int32_t nddt = chdl.nddt, ndlt = codl.ndlt;
    equa_m::kdeq.allocate(std::max(nddt, 1));
    FArray<int32_t> flags(std::max(nddt, 1));
    FArray<double> values(std::max(nddt, 1));
    calkeq(flags.view(), values.view(), model::vdimp.view(), equa_m::kdeq.view(), 2);
    alloc_m::motabe(model::kld, nddt + ndlt + 1);
    if (esdbg.mdbg > 0) {
        fwrite(esexe.listing_unit, "(//,'Impression du COMMON/CHDL/',/,'   ndt =',I7,'   nddt =',I7)", chdl.ndt,
               chdl.nddt);
        if (esdbg.mdbg > 1) {
            imptab("kdte ", equa_m::kdte.view(), lokn);
            imptab("kdldc", equa_m::kdldc.view(), chdl.ndt + 1);
            imptab("kneq ", model::kneq.view(), ndlt);
        }
    }
    // The defaults are set unconditionally, so they must precede the sub-modules, whose settings
    // they would otherwise overwrite.
    daequa();
    rpequa();
}

} // namespace voran
