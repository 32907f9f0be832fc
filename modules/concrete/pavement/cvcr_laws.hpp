// The layer laws of the moving-load module CVCR, applied line of elements by
// line of elements, and the secant moduli and invariants of option SOR.
//
// Integration-point arrays (stresses, strains, initial stresses): one block
// of `cont` word 1 values per element, element e's block from
// (e - 1) cont(1) + 1; in a block, point after point (`pdg` word 2 points),
// `pdg` word 1 components per point in the order xx, yy, xy, zz (2D) or xx,
// yy, zz, xy, yz, xz (3D).  Strains carry engineering shears.  Units are
// those of the model (stresses in the unit of the real properties E).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// The law switch: for the first element e of every full line of nlign
// elements, the law of its group (material model IMOD): at iter 0 only the
// granular law (83) acts; later 1 elastic, 83 granular, 102 to 104
// visco-elastic; another code in a solid group (families 1 and 2) is a CVCR
// stop, in other families it is skipped.  smax and dsmax are the largest
// norms of the new stresses and of their change.
void aiguil(FView<double> vcoel, FView<double> vcoini, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
            const FArray<double> &vprop, const FArray<std::string> &ktype, FView<double> vdef, int32_t nlign,
            double &dsmax, double &smax, FView<double> vabsci, FView<double> vcombi, int32_t iter);

// Linear elastic layers (E and nu: real properties 2 and 3 of the group at
// `offset`): stress = initial stress (first half of vcoini) + the elastic
// stress of the strain, at every point of the nlign elements from `first`.
void elline(FView<double> vcoel, FView<double> vcoini, const FArray<double> &vprop, FView<double> vdef,
            int32_t nlign, double &dsmax, double &smax, int32_t first, int64_t offset);

// The granular law `enlboy` is in cvcr_granular.hpp, the visco-elastic
// law `incvol` in cvcr_viscous.hpp.

// Option SOR, at the points of every full line: with the stress change
// (vcoel minus the second half of vcoini) and the strains, the second half of
// vcoini receives p, q, q/p and the first half E, nu, eps_v, eps_q (secant
// moduli by the law of the line's group: code 1 its E and nu; 83 and 102 to
// 104 from K = p / eps_v and G = (s : e) / (4 t); any other code 0), the
// other components 0.
void enupq(FView<double> vcoel, FView<double> vcoini, const FArray<int32_t> &kpgre, const FArray<int32_t> &kprop,
           const FArray<double> &vprop, FView<double> vdef, int32_t nlign);

} // namespace voran
