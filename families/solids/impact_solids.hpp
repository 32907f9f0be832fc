// The solids of families 1 and 2 under the concrete-in-dynamics law of
// module RODO (material model 106): the point update of an element
// (`ctmcci`, option code 740 and through `rsmcci`) and its internal-force
// increment (`rsmcci`, codes 510 and 520).
//
// Per element the result values hold the current stresses, NSTR a point
// (4 in 2D: xx, yy, xy, zz; 6 in 3D: xx, yy, zz, xy, yz, xz); the state
// vector holds the stresses at the start of the increment (words 1 to
// CONT1), the plastic strains (CONT1 + 1 to 2 CONT1) and four scalars a
// point, scalar k of point i at 2 CONT1 + (k - 1) NPI + i with NPI the
// largest point count of an element (record plas word 4).
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Updates the result values `vcone` and the state vector `vnoli` of every
// point of one element: u1, u2 the two halves of the element values (the
// increment since the start of the increment, the iteration's correction),
// vn, vdn the shape values and derivatives (NNEL, NDIM x NNEL a point).
// Record exp word 1 chooses cplasd (explicit; MODE 1 only closes the step)
// or retmat (implicit, from the stresses at the start of the increment).
void ctmcci(FView<double> x, FView<double> vcone, FView<double> vnoli, FView<double> u1, FView<double> u2,
            FView<double> vn, FView<double> vdn, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi);

// The element vector of codes 510 and 520: the points updated (MODE 1 for
// 520, else 0), then the integral of B^T (current stresses - stresses at
// the start of the increment), in the nodes' local frames, signs changed.
// c.vdle holds the two halves (n values each).  CONT1 above 5000 stops the
// run (message 801).
void rsmcci(ElementCall &c, int32_t ndim);

} // namespace voran
