// Listing helpers shared by the analysis modules: the eigenmodes kept by a
// modal superposition and the table of step values.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Prints NVALP and NMODE and the numbers of the kept modes (flags non-zero
// among the NVALP computed modes); the flags are given back as they came.
void imprkm(int32_t nmode, int32_t nvalp, FView<int32_t> kmode, int32_t before, int32_t after);
// The table of N step values, three (step, value) pairs a line, steps
// numbered from 0.
void imprva(int32_t n, FView<double> values);

} // namespace voran
