// The property layout of a group of the reinforced-soil families 431 to 437,
// which their reader prl43x leaves and their element routines and printers
// read, and the element-level steps that the multiphase elements (elm43x)
// and the interaction elements (elm43p) share.
//
// Real slots of a group (1-based): 1 NM, the count of the matrix-law (or
// bar-law, beam) values; 2 LG, the length of the geometry block; 3 LC, that
// of the reinforcement-behaviour block; from 4 the NM law values, then the
// geometry block (IGEOM, then its values), the behaviour block (ICOMP, then
// its values) and the interaction block (ICINT, then its values) up to slot
// NCM.  For a KB group in plane stress slot NCM + 4 holds the thickness.
// Integer slot 2: the problem kind INAT (1 plane strain, 2 axisymmetry, 3
// plane stress, 4 three-dimensional).
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The blocks of a reinforced-soil group, viewed in its real properties.
struct ReinforcedSoilBlocks {
    int32_t nm = 0, lg = 0, lc = 0, li = 0; // lengths of the four blocks
    FView<double> law, geometry, behaviour, interaction;
};
// The blocks of the group whose real properties begin at vprop(1); the
// interaction block runs to slot NCM.  Lengths that do not fit the slots
// stop the run (status 1001).
ReinforcedSoilBlocks reinforced_soil_blocks(FView<double> vprop, std::string_view routine);

// INAT of a group: integer slot 2 in plane problems, 4 in 3D.
int32_t reinforced_soil_inat(FView<int32_t> kprop);

// Position of degree of freedom c of node i (d per node, n nodes) in
// component order: (c - 1) n + i; in node order it is (i - 1) d + c.
inline int32_t component_position(int32_t c, int32_t i, int32_t n) { return (c - 1) * n + i; }
// Turns a node-ordered list of n nodes x d values into component order in
// place.
void to_component_order(FView<int32_t> list, int32_t d, int32_t n);
void to_component_order(FView<double> list, int32_t d, int32_t n);

// The interaction matrix of one point, T = c v v^T, v = (e, -1), e the
// inclusion direction of the angles a1 (in the plane, or alpha) and a2 (beta
// in 3D), in degrees: (NDIM + 1) x (NDIM + 1) by columns into t.  The
// coefficient is divided by 1000 in place while the point's interaction
// yields: under IMET 2 when state code a is 3, 4 or 5, under IMET 1 when
// state code b is.
void mti43x(FView<double> t, double a1, double a2, double &coef, int32_t ndim, int32_t a, int32_t b);

// The reinforcement matrix of one point, D = c w w^T over the strain
// components of a solid element (see multiphase_element.cpp), laid out as the
// material tensor blocks that rigiso (INAT 1, 3, 4) or rigaxi (INAT 2) take,
// into `blocks`.  The coefficient is divided by 1000 in place while the
// point's reinforcement yields or is broken: under IMET 2 when state code b
// is 1, 2, 4 or 5, under IMET 1 when state code a is 1, 2 or 5.
void mtr43x(FView<double> blocks, double a1, double a2, double &coef, int32_t inat, int32_t a, int32_t b);
// Reals of one point's blocks for mtr43x: 16 in plane problems, 25 in
// axisymmetry, 81 in 3D.
int32_t reinforcement_block_size(int32_t inat);

// The interaction matrix of every point of an element into t (stride out:
// the reals between two points' matrices, 0 for one matrix for all
// points): one matrix when IGEOM is 1, ICINT 1 and IMET 1, else one per
// point from calrn2 with the point's state codes.  n: the shape functions,
// NNEL a point; varp: the element's state vector; kind: the geometry kind
// (2, a line or face, has no volume fraction: its points take the angles of
// calrn2 and the coefficient cI, as its forces do).
void clp43x(FView<double> t, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> varp, FView<double> n,
            int32_t inat, int32_t &stride, int32_t ndim, int32_t nnel, int32_t npg, int32_t kind);

// The reinforcement matrix of every point of an element as blocks of
// mtr43x (stride out as for clp43x): one matrix when IGEOM is 1, IMET 1 and
// ICOMP 1, 2, 101 or 102 (c = FV E), else one per point from calrn2 with
// the point's state codes.
void cld43x(FView<double> blocks, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> varp, FView<double> n,
            int32_t inat, int32_t &stride, int32_t ndim, int32_t nnel, int32_t npg);

// The interaction stiffness of an element, Nt T N integrated with the
// measure of the geometry kind (1 multiphase, 2 line or face), in component
// order into k (ndle x ndle by columns).
void interaction_stiffness(FView<double> k, const ReinforcedSoilBlocks &b, FView<double> x, FView<double> vint,
                           FView<double> varp, int32_t inat, int32_t ndim, int32_t nnel, int32_t npg, int32_t kind);

} // namespace voran
