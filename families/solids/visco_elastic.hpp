// The linear visco-elastic models of module VISC (the Zener model 51 and the
// Kelvin chain 52 of the solid families 1 and 2), their element pass and
// their group print.  The layout of an element's state vector is given in
// modules/nonlinear/visc.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Kelvin units a point of model 52 holds, and the reals of their strains.
constexpr int32_t kKelvinUnits = 20;
constexpr int32_t kKelvinWords = 9 * kKelvinUnits;

// The state words before the Kelvin strains: 2 (cont(1) + 2 plas(4) +
// 45 pint(1)).
int64_t visc_base_state_length();
// Where the Kelvin strains of point 1 start in an element's state (the
// strains of point i start 180 (i - 1) further).
inline int64_t kelvin_offset() { return visc_base_state_length(); }

// The visco-elastic pass of an element of families 1 and 2 (option code 55).
struct ElementCall;
void rsvisc(ElementCall &c, int32_t ndim);
// Updates the viscous strains of the element's points over `visco` word 1
// and sets vcone to the driving stresses, block 1 of the state to the
// stresses of the new viscous strains.
void corvis(FView<double> vcone, FView<double> state, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
            int32_t npg);
// One point: the Kelvin strains (9 x 20 table, unit after unit) and the
// viscous strain ev over dt under the driving stress s.
struct Tensor;
void defvis(FView<double> kelvin, const Tensor &s, Tensor &ev, FView<double> vprop, int32_t imod, double dt);
// The visco-elastic parameters in the group print of families 1 and 2.
void impvis(int32_t imod, FView<double> vprop);

} // namespace voran
