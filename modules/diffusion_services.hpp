// Services that the diffusion-type modules share between their element
// loops (DTLI, VIZU, VIZO, NAPP, RARA and the steady diffusion of LINE).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Writes step `step` (0: the initial or steady state) of a diffusion run:
// when ksre(step + 1) > 0 the nodal field vu (NDLT values; RARA: then the
// NDLT water contents) and the element gradients and velocities (cont word 1
// per element) of every output group into the current "TimeStep" set of the
// direct-access results file, and a copy as 4-byte reals on the sequential
// results file when it is enabled (the element arrays are flushed of tiny
// values in place); at step 0 the step table (dtli word 1 + 1 flags) goes
// to the sequential file first.  At the last step (dtli word 1) with a
// final-state unit, that file is rewritten with the NDLT nodal values.
// buffer: room for the largest block of a group; node_list: NNT integers.
void sodiff(std::string_view name, FView<int32_t> ksre, FView<double> vu, FView<double> vcoel, FView<double> vvit,
            FView<float> buffer, FView<int32_t> node_list, double time, int32_t step, int32_t final_unit);

} // namespace voran
