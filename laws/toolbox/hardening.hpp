// Hardening laws of the toolbox's plastic mechanisms: the modulus and the
// update data of every (criterion, hardening code) pair, h000, and the start
// values of a mechanism's hardening state, inp000.
//
// Conventions (those of yield_functions.hpp): full 3 x 3 tensors, tension
// positive, p = -tr(sigma)/3; a block (crt, pot, ecr) is the 15 reals of one
// CRT, POT or ECR line (word 1 the code); varh the mechanism's state words.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// The hardening modulus h (added to n:D:g in the denominator of the plastic
// multiplier) and the data d (30 reals) from which the state update advances
// varh, for the pair (int(crt(1)), int(ecr(1))) at the stress sig, the
// plastic strain e, the criterion gradient df and the flow direction dg.
// Hardening code 0 gives h = 0; a criterion without a law leaves h and d as
// given; words of d a law does not name keep their values.  Pair 6:3 puts
// the criterion gradient into dg.  A pair a criterion does not take stops
// with message 1102 after the criterion's title.
void h000(const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> pot, FView<double> ecr,
          FView<double> varh, double &h, const Tensor &df, Tensor &dg, FView<double> d, double x, double y, double z,
          int32_t inat);

// The start values of the hardening state s (99 words) of mechanism k
// (1 to 3) of a toolbox group (vprop, kprop) at the stress sig and plastic
// strain e of a point (x, y, z): a preconsolidation, yield stress, mobilised
// friction or back-stress direction that the stress already reaches.
// Written only in the start-of-increment pass (pass 4), except the slope
// words of pair 40:3.  A hardening code the criterion does not take stops
// with message 1102 and the value 1000 criterion + code.
void inp000(const Tensor &sig, const Tensor &e, FView<double> vprop, FView<int32_t> kprop, double x, double y,
            double z, FView<double> s, int32_t ndim, int32_t k, int32_t pass);

} // namespace voran
