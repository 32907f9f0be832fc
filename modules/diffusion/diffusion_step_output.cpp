// Step output of the diffusion runs: the per-group blocks of the
// direct-access results file and the 4-byte records of the sequential one
// ("REAL*4" header naming the field, count, values) for the nodal field
// "TEMPE | CH_H", the water content "TEN_EAU" (RARA only), the gradients
// "GRAD" and the velocities "VITS".
#include "modules/diffusion/diffusion_services.hpp"

#include "fe/nodal_print.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "output/group_results.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <cstdint>

namespace voran {

namespace {

bool sequential_file() { return fadres.ipresu == 1; }

// The element array's values as 4-byte reals on the sequential file (tiny
// values set to 0 in place), then its "ElementsByGroup" blocks.
void element_field(std::string_view name, FView<double> values, FView<float> buffer, int32_t result_kind) {
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (sequential_file()) {
        if (n > INT32_MAX) gsterr("SODIFF", 9999, 1);
        for (int64_t i = 1; i <= n; ++i) values(i) = dbtosngl(values(i));
        resu_real_table(name, values, static_cast<int32_t>(n));
    }
    if (cont.nsig > 0) siggrp(values, buffer, result_kind);
}

void write_final_state(int32_t unit, FView<double> vu) {
    io_rewind(unit);
    BigEndianWriter w;
    for (int32_t i = 1; i <= codl.ndlt; ++i) w.put_r8(vu(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("SODIFF", 9999, 1);
}

} // namespace

void sodiff(std::string_view name, FView<int32_t> ksre, FView<double> vu, FView<double> vcoel, FView<double> vvit,
            FView<float> buffer, FView<int32_t> node_list, double time, int32_t step, int32_t final_unit) {
    const int32_t ndlt = codl.ndlt;
    if (step == 0) sores2(dtli.step, ksre);
    if (ksre(step + 1) > 0) {
        if (sequential_file()) {
            resu_time_record(time);
            resu_real_table("TEMPE | CH_H", vu, ndlt, true);
        }
        pargrp(vu, buffer, node_list, 0, 1);
        if (name == "RARA") {
            if (sequential_file()) resu_real_table("TEN_EAU", vu.at(int64_t{ndlt} + 1), ndlt, true);
            taregr(vu.at(int64_t{ndlt} + 1), buffer, node_list, 1.0, 3, true);
        }
        element_field("GRAD", vcoel, buffer, 1);
        element_field("VITS", vvit, buffer, 2);
    }
    if (step == dtli.step && final_unit != 0) write_final_state(final_unit, vu);
}

} // namespace voran
