// Module MCCB: the thermo-hydro-hydration fields read from a heat study's
// results file and the results of one time.
#include "modules/concrete/early_age/mccb.hpp"

#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// The module keyword of the THH file (its file header) and the record of
// the set found last, kept from one call to the next.
std::string thh_module;
int32_t thh_record = 1;

enum class Field { none, temperature, hydration };

// Which field a dataset fills.  The temperature datasets and the hydration
// degree are taken from a DEVO file only: the displacements of a mechanical
// study are no temperatures.
Field field_of(std::string_view name) {
    if (thh_module != "DEVO") return Field::none;
    if (name == "2D Displacements" || name == "3D Displacements" || name == "Potential") return Field::temperature;
    if (name == "Hydration degree") return Field::hydration;
    return Field::none;
}

} // namespace

void reshydr1(double &time, FView<double> temperature, FView<double> hydration, int32_t later, int32_t wanted,
              int32_t unit) {
    using namespace mccb_m;
    const int32_t nnt = codl.nnt;
    int32_t number = wanted, last = 0, count = 0, mode = 1;
    if (later == 0) {
        thh_module.clear();
        thh_record = 1;
    } else {
        mode = -1;
    }
    std::string keyword = thh_module;
    lecdfr(unit, keyword, number, thh_record, last, count, mode);
    if (later == 0) thh_module = keyword.substr(0, std::min<std::size_t>(4, keyword.size()));
    const int64_t room = int64_t{4} * nnt;
    ResultsHeader h;
    for (int32_t r = thh_record; read_results_header(unit, r, h) == IO_OK;) {
        const int32_t kind = h.ktab(1);
        if (kind == 2) {
            if (h.ktab(4) > wanted) break;
            if (h.ktab(4) == wanted) time = static_cast<double>(h.vtab(1));
        } else if (kind == 3) {
            const std::string name(trim_right(h.ctab(2)));
            const Field field = field_of(name);
            if (field != Field::none) {
                const int32_t n = h.ktab(5), group = h.ktab(4);
                if (n < 0 || n > room) {
                    print_message(" **** MCCB : le jeu \"" + name + "\" du groupe " + std::to_string(group) +
                                  " du fichier THH a trop de valeurs ****");
                    print_message(" **** MCCB: dataset \"" + name + "\" of group " + std::to_string(group) +
                                  " of the THH file has too many values ****");
                    ervali("RESHYDR1", "NVAL", n);
                }
                int32_t next = 0, placed = 0;
                lecrea(unit, r + 1, vauxv2.view(), n, fadres.values_per_rec, next);
                rannbg(vauxv2.view(), vauxv.at(field == Field::temperature ? 1 : int64_t{nnt} + 1), model::knte.view(),
                       model::kpnte.view(), model::kpgre.view(), ktrav.view(), placed, elem.nelt, nnt, group);
            }
        }
        const int32_t step = h.ktab(3);
        if (step < 1 || r > INT32_MAX - step) break;
        r += step;
    }
    for (int32_t i = 1; i <= nnt; ++i) {
        temperature(i) = vauxv(i);
        hydration(i) = vauxv(int64_t{nnt} + i);
    }
}

void somccb(FView<double> displacement, FView<double> hydration, FView<double> temperature, double time, int32_t j,
            int32_t nsteps) {
    using namespace mccb_m;
    if (j == 0) sores2(nsteps, ksre.view());
    if (ksre(j + 1) <= 0) return;
    const int32_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    // The output is in the global axes; the displacement the steps go on
    // from stays in the local ones.
    FArray<double> out(std::max(ndlt, 1));
    for (int32_t d = 1; d <= ndlt; ++d) out(d) = displacement(d);
    if (cond.nrep > 0) trafor(out.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    pargrp(out.view(), tabsp.view(), ktrav.view(), 0, 1);
    taregr(hydration, tabsp.view(), ktrav.view(), 1.0, 2);
    taregr(temperature, tabsp.view(), ktrav.view(), 1.0, 4);
    if (fadres.ipresu != 1) return;
    const int32_t n1 = (ndim + 1) * nnt;
    FArray<double> block(std::max(n1, 1));
    for (int32_t i = 1; i <= nnt; ++i) {
        const int64_t at = int64_t(i - 1) * (ndim + 1);
        const int32_t first = model::kdlnc(i), count = model::kdlnc(i + 1) - first;
        // A node with fewer degrees of freedom shows 0 for the others.
        for (int32_t k = 1; k <= ndim; ++k) block(at + k) = k <= count ? out(first + k) : 0.0;
        block(at + ndim + 1) = hydration(i);
    }
    resu_time_record(time);
    resu_real_table("DEPLA", block.view(), n1);
    resu_real_table("CONTR", vcoel.view(), 2 * cont.nsig * elem.nelt);
}

} // namespace voran
