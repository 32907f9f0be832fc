// Large-displacement point laws of the solid families under module GDEF.
//
// Tensors are 3 x 3 by columns (laws/classical/classical.hpp); stresses are
// Cauchy stresses of the current configuration, strains Green-Lagrange
// strains of the initial one, tension positive, units those of the data.
// A failed correction sets the plastic-failure flag, record gpla word 5.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// Passes allowed to the correction loops that have no natural bound; the
// last one without convergence counts as a plastic failure.
constexpr int32_t kLargeDisplacementPasses = 100;

// Relative criterion value r = sqrt(2) F / (|P| + sqrt(2) Q) of stress s.
// At a zero stress r is 0 for F <= 0 (elastic) and undefined for F > 0;
// ok is false there and whenever F or r is not finite.
double relative_criterion(double f, const Tensor &s, bool &ok);

// Cauchy stress of the deformation gradient f and the plastic
// Green-Lagrange strain ep (St Venant-Kirchhoff on the elastic part).
void sigma2(FView<int32_t> kprop, FView<double> vprop, const Tensor &f, Tensor &s, const Tensor &ep, int32_t mode);

// Plastic correction of the total Lagrangian formulation (see the file).
void placor(FView<int32_t> kprop, FView<double> vprop, const Tensor &fn, const Tensor &f, Tensor &s, double &ft,
            Tensor &sr, const Tensor &epn, Tensor &ep, double an, double &a);

// Stress update of the large-strain formulation (see the file).
void model2(FView<double> vprop, Tensor &s, Tensor &ep, const Tensor &m, const Tensor &de, const Tensor &sp,
            FView<int32_t> kprop, double &f, double &a, int32_t &flag, double j, double jh);

} // namespace voran
