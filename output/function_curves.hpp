// Function curves of the sequential results file (module FONC, and the
// DEPGMS curves of option GMS).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Writes the function-curve record group on the sequential results file
// (record fresu): "FONC" and the model name; MODUL, ABSC, ORDO; N; VX and VY
// as 4-byte reals.  Nothing when N < 1.
void sofonc(std::string_view modul, std::string_view absc, std::string_view ordo, int32_t n, const FArray<double> &vx,
            const FArray<double> &vy);

} // namespace voran
