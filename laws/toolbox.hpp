// Services of the constitutive toolbox (material model 10000) and of the
// damage laws that the element result writers use: the damage kind of a
// group, the coordinates of an integration point, and the block, parameter
// and reinforcement-direction queries.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Damage kind of a group from its integer properties: 0 unless the material
// model (word 1) is 10000; then, by the damage law of word 15, 1 (isotropic)
// for laws 1 to 7, 9 and 10, 2 (orthotropic) for laws 21 to 26, 0 otherwise.
void ciendo(FView<int32_t> kprop, int32_t &kind);

// Coordinates of a point of an element.  ipos >= 0: the shape-function
// values of the point are fn(ipos + 1 .. ipos + nnode), and the point is
// their sum times the node coordinates (NDIM per node in coord); ipos < 0:
// the point is entry -ipos of coord taken as a table of NDIM values per
// point (the (-ipos)-th node for an element's coordinates).  z stays 0 in 2D;
// nnode <= 0 gives the origin.
void calxyz(FView<double> coord, FView<double> fn, int32_t ipos, double &x, double &y, double &z, int32_t ndim,
            int32_t nnode);

// Offset of a block of a group's internal variables (isel 3 a reinforcement
// block ib, 4 the undrained block) and, with irw 0 or 1, the reading or
// writing of its values at point ipg of the element's state vector; irw -1
// returns the offset only.
void var000(FView<int32_t> kprop, FView<double> unused, FView<double> state, int32_t ipg, FView<double> work,
            int32_t isel, int32_t ib, int32_t &ioff, int32_t irw);
// The offsets of a toolbox group's internal variables in the integration-
// point state vector, from the blocks the group declares.
void inikbo(FView<int32_t> kprop, FView<double> vprop);
// Elasticity class (0 to 9) of a group: classical models by their number,
// toolbox groups by their elastic-law code.
void cielas(FView<int32_t> kprop, int32_t &elasticity_class);
// Parameters of block isel (3: reinforcement block ib) of a toolbox group.
void par000(FView<int32_t> kprop, FView<double> vprop, FView<double> out1, FView<double> out2, FView<double> out3,
            int32_t isel, int32_t ib);
// Direction of one reinforcement at a position: out(1) the in-plane angle,
// out(2) the out-of-plane angle (degrees), out(3) its modulus; nat the
// problem kind (1 to 3, 4 in 3D).
void rnfloc(FView<double> p, FView<double> g, double x, double y, double z, FView<double> out, int32_t nat);
// Reinforcement directions of a group of material model 43 at a point
// (shape-function offset as for calxyz): out(1) the count, out(2..4) the
// angles and modulus of reinforcement 1, out(5..7) those of reinforcement 2.
void calren(FView<double> coords, FView<double> vprop, FView<int32_t> kprop, FView<double> fn, FView<double> out,
            int32_t offset, int32_t ndim, int32_t nnel);

} // namespace voran
