// The model's allocatable arrays.  The model modules (COOR, ELEM, COND,
// IMPR) allocate and fill them; every analysis module reads them; they live
// until the end of the run.  All are 1-based.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran::model {

// Node coordinates, NDIM reals per node, node after node: coordinate i of
// node n is vcorg((n - 1) * NDIM + i).  COOR.
inline FArray<double> vcorg;

// Connectivity: the nodes of element e are knte(kpnte(e)) to
// knte(kpnte(e + 1) - 1), node number 0 marking an empty slot; kpnte has
// NELT + 1 entries.  ELEM.
inline FArray<int32_t> knte;
inline FArray<int32_t> kpnte;

// Element type name of each element, 8 characters.  ELEM.
inline FArray<std::string> ktype;

// Group number of each element.  ELEM.
inline FArray<int32_t> kpgre;

// Integer properties, NCG words per group (group g from (g - 1) * NCG + 1;
// slot NCG - 1 the activity flag, slot NCG its integer), and real
// properties, NCM + NPREL words per group.  The family group readers.
inline FArray<int32_t> kprop;
inline FArray<double> vprop;

// NNT + 1 pointers: the degrees of freedom of node n are kdlnc(n) + 1 to
// kdlnc(n + 1); NDLT = kdlnc(NNT + 1).  ELEM.
inline FArray<int32_t> kdlnc;

// NDLT flags, 1 for the degrees of freedom of nodes outside every active
// group.  ELEM.
inline FArray<int32_t> kdlei;

// Equation number of every degree of freedom: 1 to NEQ free, -k the k-th
// prescribed one (value vdimp(k)), 0 none.  ELEM, COND, analysis modules.
inline FArray<int32_t> kneq;

// Skyline pointers (NEQ + 1 used): column j of the upper triangle occupies
// positions kld(j) to kld(j + 1) - 1.  Positions in the profile count matrix
// terms and may pass 2^31.  They are pointers also when a sparse solver is
// asked for (the column height of j is kld(j + 1) - kld(j)); record profil
// says whether a skyline module may use them.  COND.
inline FArray<int64_t> kld;

// Prescribed values by prescribed degree-of-freedom index.  COND, analysis
// modules.
inline FArray<double> vdimp;

// Nodes that carry a local frame (NREP used) and their angles in radians,
// one per node in 2D, two in 3D.  COND.
inline FArray<int32_t> krepn;
inline FArray<double> vrepv;

// Smallest and largest equation number of each element.  The numbering.
inline FArray<int32_t> knemm;

// Print selections, 1 = printed: per node (nodal solution) and per element
// (element results).  IMPR.
inline FArray<int32_t> kimso;
inline FArray<int32_t> kimrc;

} // namespace voran::model
