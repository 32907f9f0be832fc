// The model of the COND tests.
#pragma once

#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cstdint>

namespace voran::testing {

// A 2D model of 12 nodes with 2 degrees of freedom each and one element over
// all of them (the numbering needs no family).
inline void twelve_node_model() {
    codl.ndim = 2;
    codl.nnt = 12;
    codl.ndln = 2;
    elem.nelt = 1;
    model::kdlnc.allocate(13);
    for (int32_t n = 1; n <= 13; ++n) model::kdlnc(n) = 2 * (n - 1);
    codl.ndlt = 24;
    model::kpnte.allocate(2);
    model::kpnte(1) = 1;
    model::kpnte(2) = 13;
    model::knte.allocate(12);
    for (int32_t n = 1; n <= 12; ++n) model::knte(n) = n;
}

} // namespace voran::testing
