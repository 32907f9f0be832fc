// The results of DEVO at one instant (the sequential and direct-access
// results files, the Gmsh file and, at the last instant, the file of
// option STK), and the writer of one nodal field to the Gmsh file group by
// group that DEVO and DTTH share.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Instant k (0 the initial one, s the end of step s) at `time`, from the
// arrays of devo_m: the temperatures vum, the element gradients vcoel and
// fluxes vvit, the heat released vqm (set to 1 everywhere when no heat law
// was read).  iustk: the STK unit (0: none), written at the last instant.
// The caller opens the "TimeStep" set of a stored instant first.
void sotexo(double time, int32_t k, int32_t iustk);

// Appends `field` (by degree of freedom: component c of node n at
// kdlnc(n) + c, c = 1..nfcomp) times `scale` to the Gmsh file as the nodal
// field `name`, gathered over the active element groups whose family has
// nodal results, when `target` is "GMSH".  node_list: NNT integers.
void gechno(double scale, FView<double> field, FView<int32_t> node_list, std::string_view name, int32_t nfcomp,
            std::string_view target);

} // namespace voran
