// Sub-module DYNF of module EQUA, the frequency sweep: the option reader,
// the nodal value of a complex unknown for the results (by record sortie)
// and the bounds of the element layouts of the results.  The driver bldynf
// is declared in boundary/equa.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The option lines after VFQ: CFT (M2, then VFT when M2 <= 0), LIM (M3, then
// VCND when M3 <= 0), SRE (KSRE, then ISRC), REE, IMA, DBL; record sortie.
// A positive M2 or M3 (a unit that nothing binds to a file) is refused.  The
// first line that is no option is left for the sub-module loop.
void ledynf(FView<double> vcnd, FView<double> vft, int32_t npas1, FView<int32_t> ksre, int32_t &isrc);

// The stored nodal value of a complex value re + i im under record sortie:
// 0 the modulus, 1 the real part, 2 the imaginary part, 3 the level
// 10 log10(|z|^2 / 8.000000000000001e-10), 0 for z = 0.
double dynf_nodal_value(double re, double im, int32_t option);

// Refuses (invalid-value stop under EXDYNF) an element whose secondary
// unknowns do not fit the element layouts of the results: the values of its
// m-th position with a node from (m - 1) cont word 2 + 1 beyond cont word 1
// (with the copy 6 places further in 3D when cont word 2 is 24), or more
// than cont word 2 unknowns at one position; in 3D also more than 3
// positions or 3 unknowns at one, or cont word 1 below 9.  FS elements are
// not stored.
void check_dynf_layout();

// The results of one frequency (step ipas): the nodal values, the element
// moduli, the sequential and the direct-access results files.  The solution
// vfg holds the real parts, then the imaginary parts.
void sodynf(FView<double> vfg, FView<int32_t> ksre, FView<double> vtrav, FView<double> vdual, FView<float> buffer,
            FView<int32_t> ktrav, int32_t npas1, int32_t ipas);

} // namespace voran
