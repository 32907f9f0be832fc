// The outputs of module DUVU after every converged increment of a load-
// controlled run: one point of the load-displacement curve (option SFC) and
// the virtual works of the listed load cases (option TRV).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// One line "(2F15.8)" on the curve file of `stocha`: factor, the load factor
// of the curve's load case at this increment, then the displacement of the
// chosen degree of freedom (u by equation when it is free, up by prescribed
// number when it is prescribed, 0 without an equation).  The seven heading
// lines come first, at increment 1.  Nothing when no curve node was given.
void depcha(FView<int32_t> kdlnc, FView<int32_t> kneq, double factor, FView<double> u, FView<double> up,
            int32_t incr);

// Prints, for every load case listed by `stocha`, the work of its load
// vector on the current displacements (u by equation, the full prescribed
// values vdimp elsewhere).  load_vectors holds the ndlt values of each of
// the nchar load cases in turn; a case number outside 1 to nchar is skipped.
void travr(FView<int32_t> kneq, FView<double> load_vectors, FView<double> u, FView<double> vdimp, int32_t incr,
           int32_t nchar, int32_t ndlt);

} // namespace voran
