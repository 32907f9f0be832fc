// The options that MPNL shares with MPLI, read by MPLI's option code.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The arrays of an option reader of the poromechanics modules (those of
// lempli) and the names its read errors and stops report.
struct PorousOptionArgs {
    FArray<double> &vcorg;
    FView<double> vut;
    FArray<int32_t> &knte, &kpnte, &kpgre, &kdlnc, &kneq;
    FView<double> vcond;
    int32_t npas1;
    FView<int32_t> ktrav;
    FView<double> vtrav, vft, vtemps;
    FView<int32_t> ksre;
    int32_t &isrc;
    std::string_view module, routine;
};

// Reads the MPLI option `keyword` (its three letters) of `line` the way MPNL
// reads it: INU, INP and INT mark record ini and add their values.  Returns
// false when the option took nothing.
bool porous_option(const PorousOptionArgs &args, std::string_view keyword, const std::string &line);

} // namespace voran
