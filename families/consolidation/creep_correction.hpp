// Creep correction of the consolidation elements (families 41 and 42): the
// nodal forces of the stress relaxation that creep produces during the
// current time step of record dynir.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// The creep criterion F = q^2 - M^2 p'^2 (pc - p')/pc of the stress sig
// (tension positive, p' = -p) and its gradient grad (the identity where
// F <= 0); M and pc at positions k + 9, k + 10 of vprop in 2D, k + 12,
// k + 13 in 3D.
void critflu(const Tensor &sig, Tensor &grad, FView<double> vprop, double &f, int32_t ndim, int32_t k);

// The stress corrections of the creep law at the npi points of one element
// over the current time step of record dynir: 2 G de + lambda tr(de) I with
// de = c grad F / |grad F| where F >= 0, 0 elsewhere, into dsig (h values a
// point, packed).  state: per point 2 h values, the first h its stresses.
// Creep off (t0 = 0) or not started yet (t0 later than the current time):
// false, dsig untouched.  A creep start before the initial time stops the
// run.
bool creep_corrections(FView<int32_t> kprop, FView<double> vprop, FView<double> state, int32_t npi,
                       FView<double> dsig);

// The creep forces of one element into the displacement positions of vel
// (NDIM + 1 values per node, the pore-pressure positions untouched), turned
// to the nodes' frames and negated unless icod is 53.  state: per point 2 h
// values, the first h its stresses (2D xx, yy, xy, zz; 3D xx, yy, zz, xy,
// yz, xz).  vint: the weights, shape functions and reference derivatives of
// the npi points.  vprop2(1): the thickness under plane stress.  nodes,
// stresses and values play no part.  Creep off (t0 = 0) or not started yet
// (t0 later than the current time): vel untouched.
void corflu(FView<int32_t> kprop, FView<int32_t> nodes, FView<double> vprop, FView<double> vprop2, FView<double> coor,
            FView<double> vint, FView<double> stresses, FView<double> state, FView<double> vel, FView<double> values,
            int32_t nnode, int32_t ndof, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep,
            int32_t icod);

} // namespace voran
