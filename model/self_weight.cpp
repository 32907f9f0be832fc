// Load type POI: a uniform body force on every element, turned into nodal
// forces by the element loop with option code 8.  Two forms: self weight of
// every element from its group's volumetric weight along the last axis
// (downwards), or accelerations of listed groups times their volumetric
// mass.  The group property is the first real (the fourth for the
// reinforced-soil types "KB" and "KT").
#include "model/char.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <vector>

namespace voran {

double volumetric_weight(int32_t e) {
    const int32_t g = model::kpgre(e);
    const std::string &type = model::ktype(e);
    const bool reinforced = type.compare(0, 2, "KB") == 0 || type.compare(0, 2, "KT") == 0;
    return model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + (reinforced ? 4 : 1));
}

void poicha() {
    const RecordPlace place{"CHAR", "POI "};
    const int32_t ndim = codl.ndim, nelt = elem.nelt;
    if (esexe.mexe >= 1) aftich("POIDSVOLUM", 2, "-", cchar.nlines);
    const int32_t nvec = four.value == 1 ? 3 : ndim;
    for (int64_t k = 1; k <= int64_t{nvec} * nelt; ++k) char_m::vfvg(k) = 0.0;
    if (cchar.once != 0) {
        for (int32_t e = 1; e <= nelt; ++e) char_m::vfvg(int64_t(e - 1) * nvec + ndim) = -volumetric_weight(e);
        if (esexe.mexe >= 2) {
            afflbl(1);
            aftitr("POIVOLELEM", 31, 3, " ");
            aftitr("MODACCELUN", 35, 1, " ");
            afflbl(1);
            listing_line(std::string(10, ' ') + vocabulary_text("DIRACCELER") + (ndim == 2 ? " OY " : " OZ ") + "<0");
        }
    } else {
        int32_t ndirfv = 0;
        read_values(place, "NDIRFV", ndirfv);
        // A negative count would read no line and leave the data lines to
        // be taken as load types.
        check_count_range("POI", "POICHA", "NDIRFV", ndirfv, at_least(0));
        if (esexe.mexe >= 2) {
            afflbl(1);
            aftitr("MASVOLELEM", 31, 3, " ");
            afflbl(1);
            aftitr("DIRPOIVOLU", 11, 1, " ");
            afflbl(1);
        }
        std::vector<char> listed;
        for (int32_t j = 1; j <= ndirfv; ++j) {
            FreeRecord rec("POI ", "NG,(NUM(I),I=1,NG),(V(I),I..");
            int32_t ng = 0;
            rec.get(ng);
            // The count is checked before any group number is stored.
            if (ng > elem.ngrpe) refuse_group_count("POICHA", 445, ng);
            check_count_range("POI", "POICHA", "NG", ng, at_least(0));
            for (int32_t i = 1; i <= ng; ++i) rec.get(char_m::knum(i));
            double v[3] = {};
            for (int32_t k = 0; k < nvec; ++k) rec.get(v[k]);
            listed.assign(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
            for (int32_t i = 1; i <= ng; ++i) {
                const int32_t g = char_m::knum(i);
                if (g > elem.ngrpe || g < 0) refuse_group_number("POICHA", 447, g);
                listed[static_cast<std::size_t>(g)] = 1;
            }
            if (esexe.mexe >= 2)
                for (int32_t i = 1; i <= ng; ++i) {
                    FItems items{char_m::knum(i)};
                    for (int32_t k = 0; k < nvec; ++k) items.emplace_back(v[k]);
                    fwrite_items(esexe.listing_unit, "(12X,I7,15X,3F8.2)", items);
                }
            // Group 0 names no element.
            listed[0] = 0;
            for (int32_t e = 1; e <= nelt; ++e) {
                if (!listed[static_cast<std::size_t>(model::kpgre(e))]) continue;
                const double w = volumetric_weight(e);
                for (int32_t k = 1; k <= nvec; ++k) char_m::vfvg(int64_t(e - 1) * nvec + k) = v[k - 1] * w;
            }
        }
    }
    if (typex.value == 0) return;
    rgdt.icod = 8;
    assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
           model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
           char_m::kinte.view(), char_m::vfg.view(), char_m::vcone.view(), char_m::vfvg.view(),
           char_m::vsig.view(), char_m::vfve.view(), fint, char_m::vefc.view(), 8, char_m::element_routine);
}

} // namespace voran
