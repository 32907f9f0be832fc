// Material model 108, the concrete of module PROB: where its reals lie.
//
//   KPROP(1) 108, KPROP(2) INAT, KPROP(3) law of the element Young modulus
//   (0 not drawn), KPROP(4) law of the interface tensile strength (0
//   deterministic, 2 normal with RTM and ECART, other: size effect),
//   KPROP(5) the variant (1 elastic, 2 coupled with DEVO, 3 with HEXO).
//   VPROP(1..6) PV, YOUNG, POISS, DIAM, RECO, COMU; VPROP(7..8) RTM, ECART
//   when KPROP(4) = 2; then the coupling values of the variant; VPROP(NCM+1)
//   the thickness in plane stress.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Coupling values added by variant 1..10 (0, 3, 2, then 0); 0 outside 1..10.
int32_t ncprob(int32_t variant);
// True for a variant that the table covers (1 to 10).
bool variant108_known(int32_t variant);
// NCT, the reals of the data record: 6, plus 2 for KPROP(4) = 2, plus the
// variant's coupling values.
int32_t nct108(FView<int32_t> kprop);
// Position of the first coupling value: 9 when KPROP(4) = 2, else 7.
int32_t coupling_start108(FView<int32_t> kprop);
// Coupling value i (1-based) of the group: for variant 2 CoTh, CoCh, ALP0.
double coupling108(FView<int32_t> kprop, FView<double> vprop, int32_t i);
// ALP0, the hydration threshold of variant 2 (the third coupling value).
double alp0_108(FView<int32_t> kprop, FView<double> vprop);
// True for a group of model 108 that does not age: every variant but 2,
// which alone has a hydration threshold.  Its modulus is YOUNG whatever
// the hydration.
bool unaged108(FView<int32_t> kprop);

} // namespace voran
