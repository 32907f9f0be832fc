// The global passes of the early-age mechanics that VOVA and the swelling
// modules share: the imposed stress increments of a step and the point
// hydration (cvmexo), the constant hydration degree of the stored nodal
// field (modhyd) and the element results that are printed and stored
// (dcanel), and the nodal table of the sequential results file of an
// instant (resu_depla).  Every caller hands its own arrays; the model's arrays come
// from module `model`.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The element work arrays of an element loop: the integration data table
// and its work file, the equation numbers, coordinates, values,
// integration block, stresses and state buffer of the current element.
struct EarlyAgeWork {
    FView<int32_t> kinte;
    int32_t int_unit = 0;
    FView<int32_t> kloce;
    FView<double> vcore, vdle, vint, vcone, vnoli;
};

// Imposed stress increments of the step at the points of the solid
// elements ("MB", "MT") into vdcth (words 1..AL; words 1..2 AL cleared),
// from the nodal temperatures vteta and their increments vdteta and the
// nodal hydration degrees valph and their increments vdalph:
//   dsigma = -c E0 (alpha dT - beta dh) / (1 - o nu),
// c the ageing factor, o = 1 in plane stress and 2 otherwise; the point's
// hydration degree goes to valpg and its temperature and hydration to its
// state vector in vplas.  A negative hydration degree or increment at a
// point stops with message 103.
void cvmexo(const EarlyAgeWork &w, FView<double> valph, FView<double> valpg, FView<double> vdteta,
            FView<double> vteta, FView<double> vdalph, FView<double> vdcth, FView<double> vplas);

// The nodes of the solid groups whose data impose a hydration degree HI
// take HI in the nodal field val (NNT values).
void modhyd(FView<double> val);

// Element results of the instant into vdcth (3 AL reals): per element a
// block of 2 NC values at (ie - 1) 2 NC + 1 (solids: node after node the
// nodal stresses then the nodal values of the state block S3; shells "CO"
// of model 1: their shell pass; beams "PT" of model 1: their nodal
// stresses; others zeros), words 2 AL + 1..3 AL the nodal stresses of the
// first pass.  vcoel: words 1..AL the stresses, AL + 1..2 AL overwritten;
// vum and vdim the displacements by equation and the prescribed values.
void dcanel(const EarlyAgeWork &w, FView<double> vum, FView<double> vdim, FView<double> vplas, FView<double> vcoel,
            FView<double> vdcth);

// The "DEPLA" table of the sequential results file, (NDIM + 1) NNT values:
// node after node its first NDIM displacements of vdu (degree-of-freedom
// order; 0 for those a node of fewer degrees of freedom lacks, such as a
// node of no element), then its value of `nodal` (NNT values).  A table
// past the 4-byte count stops the run in `routine`.
void resu_depla(const char *routine, FView<double> vdu, FView<double> nodal);

} // namespace voran
