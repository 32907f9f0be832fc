// Module MODE, the output of the modes: one "EigenVector" result set per
// mode in the results files, and the table of eigenvalues and frequencies
// (omega = sqrt(lambda), f = omega / 2 pi) with the mode pages on the
// listing.  A mode is given on every degree of freedom: its equation's value,
// 0 at a prescribed degree of freedom (a mode shape does not move there,
// whatever value the static conditions prescribe) and 0 without equation.
#include "modules/dynamics/mode.hpp"

#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <cmath>
#include <numbers>

namespace voran {

void somode(int32_t nvalp, FView<int32_t> kord, FView<double> valp, FView<double> vecpr, FView<double> vtrav,
            FView<int32_t> ktrav, int64_t buffer_length) {
    const int32_t ndlt = codl.ndlt;
    if (fadres.ipresu == 1) {
        resu_int_record(nvalp);
        FArray<double> values(std::max(nvalp, 1));
        for (int32_t i = 1; i <= nvalp; ++i) values(i) = valp(kord(i));
        resu_real_record(values.view(), nvalp);
    }
    FArray<double> zero = zero_prescribed_values();
    FArray<float> buffer(std::max<int64_t>(buffer_length, 1));
    for (int32_t i = 1; i <= nvalp; ++i) {
        const int32_t k = kord(i);
        ResultsHeader h;
        inihead(h);
        h.vtab(1) = to_real4(valp(k));
        headen(h, 1, "EigenVector", i);
        complete_nodal_vector(mode_vector(vecpr, k), zero.view(), model::kneq.view(),
                              vtrav, ndlt);
        if (fadres.ipresu == 1) resu_real_table("DEPLA", vtrav, ndlt);
        pargrp(vtrav, buffer.view(), ktrav, 0, 1);
    }
}

void print_modes(int32_t nvalp, FView<int32_t> kord, FView<double> valp, FView<double> vecpr,
                 FView<int32_t> kconv, FView<int32_t> ktrav) {
    afflbl(3);
    aftitr("RESUCHERCH", 11, 4, "-");
    afflbl(2);
    aftitr("TINOTATION", 11, 4, "-");
    int32_t lines = 2;
    afmult("EXPLCONVER", lines, 11, 0, 1);
    afmult("TINUVPPUFR", lines, 7, 0, 0);
    wlig("e", " ");
    auto omega = [&](int32_t k) { return std::sqrt(valp(k)); };
    auto frequency = [&](int32_t k) { return omega(k) / (2.0 * std::numbers::pi); };
    for (int32_t i = 1; i <= nvalp; ++i) {
        const int32_t k = kord(i);
        fwrite(esexe.listing_unit, "(1P,7X,I4,4X,E12.5,3X,E12.5,3X,E12.5,3X,I4)", i, valp(k), omega(k), frequency(k),
               kconv(k));
        afvalp(i, valp(k), 11, 1);
    }
    if (esexe.mexe == 0 || impr.impsol == 0) return;
    FArray<double> zero = zero_prescribed_values();
    for (int32_t i = 1; i <= nvalp; ++i) {
        const int32_t k = kord(i);
        afmode(i, valp(k), omega(k), frequency(k), 2);
        if (kconv(k) == 0) unconverged_mode_title();
        afflbl(2);
        aftitr("VECTRPROPR", 11, 4, "-");
        prsol(model::kdlnc.view(), zero.view(), model::kneq.view(), mode_vector(vecpr, k), model::kimso.view(), ktrav);
    }
}

} // namespace voran
