// Module MPLI, result storage of one time value: the nodal vector and the
// element results in the direct-access results file (and the sequential
// one when it is asked for), and after the last interval the storage files.
#include "modules/poromechanics/mpli.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/messages.hpp"
#include "modules/poromechanics/porous_storage_files.hpp"
#include "output/group_results.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <climits>

namespace voran {

// Adds one load case's element stresses to vcoel, so successive calls sum the cases. Both arrays
// give each element c1 values, but within a porous element the record may space its points
// differently from vcoel.
void add_case_stresses(FView<double> record, FView<double> vcoel, std::string_view routine) {
    const int64_t c1 = cont.nsig, c2 = cont.ncomp;
    const int32_t ncont = codl.ndim == 3 ? 6 : 4, width = 2 * ncont;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int64_t base = int64_t(e - 1) * c1;
        int32_t continuum = 0, porous = 0, damage = 0;
        natele(family_or_stop(model::ktype(e), routine), continuum, porous, damage);
        // When both strides agree, or the element is not porous, the whole block of c1 values adds
        // term by term.
        if (porous != 1 || width == c2) {
            for (int64_t k = 1; k <= c1; ++k) vcoel(base + k) += record(base + k);
            continue;
        }
        int32_t j = 0;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            if (model::knte(s) == 0) continue;
            // Only the stresses are carried over, point by point. In 2D (ncont 4, width 8) with c2
            // = 10, the second nonzero node has from = 8 and to = 10, so record terms 9 to 12 go
            // to vcoel terms 11 to 14.
            const int64_t from = int64_t(j) * width, to = int64_t(j) * c2;
            ++j;
            // Stops before either block runs past the element's c1 values into the next element.
            if (from + ncont > c1 || to + ncont > c1) break;
            for (int32_t m = 1; m <= std::min<int64_t>(ncont, c2); ++m) vcoel(base + to + m) += record(base + from + m);
        }
    }
}

void sompli(FView<double> vut, FView<double> vcoel, FView<double> vdimp, FView<double> vtrav, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<int32_t> ksre, FView<float> tabsp, FView<int32_t> ktrav, int32_t isrc, double t,
            int32_t k) {
    const int32_t ndlt = codl.ndlt, npas = mpli.npas;
    const bool sequential = fadres.ipresu == 1;
    if (k == 0) sores2(npas, ksre);
    // ksre is indexed from the initial time: k = 0 reads ksre(1).
    if (ksre(k + 1) > 0) {
        for (int32_t d = 1; d <= ndlt; ++d) {
            const int32_t e = kneq(d);
            // A positive number is an equation, a negative one points into vdimp (-3 reads
            // vdimp(3)), and zero gives 0.
            vtrav(d) = e > 0 ? vut(e) : (e < 0 ? vdimp(-int64_t(e)) : 0.0);
        }
        if (cond.nrep > 0) trafor(vtrav, model::krepn, model::vrepv, model::kdlnc, codl, 2);
        if (sequential) {
            resu_time_record(t);
            resu_real_table("DEPLA & PRESS & TEMP", vtrav, ndlt);
        }
        pargrp(vtrav, tabsp, ktrav, 0, 1);
        const int64_t n = int64_t{cont.nsig} * elem.nelt;
        // The count is narrowed to 32 bits below.
        if (n > INT32_MAX) gsterr("SOMPLI", 9999, 1);
        if (sequential) resu_real_table("CONTR & V. FL. & V. CH.", vcoel, isrc != 0 ? static_cast<int32_t>(n) : 0);
        siggrp(vcoel, tabsp, 1);
    }
    // Outside the ksre test, so the last time value writes these files even when its results are
    // not selected.
    if (k == npas)
        write_porous_storage_files(vut, vdimp, kneq, kdlnc, fstk.displacements, fstk.heads, fstk.temperatures,
                                   "SOMPLI");
}

} // namespace voran
