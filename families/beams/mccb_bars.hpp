// Bars under the laws of module MCCB (families 7 and 8, material model 1
// elastic or 59 elastoplastic with linear hardening): tangent matrix and
// minus the internal forces (codes 245, 545), axial stresses at the nodes
// (745).  Straight bars of 2 nodes or 3 (node 3 at mid-length); the strain
// is the small axial strain of the displacement along the chord.
//
// Group data: VPROP(2) E, for model 59 VPROP(3) the yield stress and
// VPROP(4) the hardening modulus; VPREL(1) the section.  Point state: 60
// reals per point, word 1 the plastic strain and word 2 the cumulated
// plastic strain at the start of the increment, words 31 and 32 at its end.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// K (NDLE x NDLE full, by columns, degrees of freedom node after node) and
// R of a 2D (07) or 3D (08) bar from the displacement block ue; npt, the
// points of the element (word 2 of pint), is set to nno there.  A 3-node
// bar whose middle node lies 1e-5 L or more off the middle of the chord in
// a coordinate ends the run.
void rigmccb07(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<double> vprop,
               FView<double> vprel, FView<double> v, int32_t ndle, int32_t nno, int32_t npt, int32_t imod);
void rigmccb08(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<double> vprop,
               FView<double> vprel, FView<double> v, int32_t ndle, int32_t nno, int32_t npt, int32_t imod);
// The axial stresses at nodes 1, 2 and 3 into sigb (a 2-node bar gives its
// one stress three times), from the plastic strain of the first point;
// vprel is not used.
void strssmccb07(FView<double> ue, FView<double> x, FView<double> vprel, FView<double> vprop, FView<double> sigb,
                 FView<double> v, int32_t nno, int32_t imod);
void strssmccb08(FView<double> ue, FView<double> x, FView<double> vprel, FView<double> vprop, FView<double> sigb,
                 FView<double> v, int32_t nno, int32_t imod);

// The axial law at point ipt: stress sigma and tangent et for the strain
// eps.  Model 1 elastic; model 59 elastoplastic with linear hardening (words
// 31 and 32 written); any other model sets nothing.
void plstbarr(double &et, double &sigma, double eps, int32_t ipt, FView<double> vprop, FView<double> v,
              int32_t imod);
// Values n and derivatives dn in s of the nno (2 or 3, node 3 in the
// middle) shape functions on [-1, 1]; any other nno sets nothing.
void intrbarr(double s, FView<double> n, FView<double> dn, int32_t nno);

} // namespace voran
