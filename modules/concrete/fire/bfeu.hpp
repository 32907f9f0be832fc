// Module BFEU: a concrete structure through a fire, instant by instant, on
// the temperatures of an earlier heat computation (options TFI, TXO) or on
// one uniform temperature (ITU), under the concrete-in-fire law of its
// solid groups.  Every degree of freedom is an equation (prescribed
// displacements are imposed by bfeu_assembly.hpp's exdimp, as increments at
// every step), the tangent matrix is non-symmetric in skyline storage, in
// memory or in blocks, assembled and factorised at every iteration.
//
// The temperature of node n stands at its last degree of freedom,
// kdlnc(n) + NDIM, of the degree-of-freedom vector vther: every node
// carries NDIM degrees of freedom or none.  Element results: 2 cont(1)
// values per element in vcoel.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module BFEU, allocated by its driver and released when the
// module ends (a stop included), so that a data file may hold several BFEU
// modules.
namespace bfeu_m {
inline FArray<int32_t> kloce, kinte, ktrav, keb, kpb, kdlnc1, ktrv1, ksre;
inline FArray<double> vcore, vke, vfe, vdle, vint, vfg, vfm, vdim1, vdim2, vum, vdum, vrea, vther, vfgg, vdu, vteta,
    vdteta, valph, vdalph, valpg, vnoli, vdcth, vkgd, vkgs, vkgi, vcoel, vcone, vft, vauxv, vcont;
inline FArray<float> tabsp, record_buffer;
void release_all();
} // namespace bfeu_m

// What the option reader hands to the time loop.
struct BfeuOptions {
    int32_t ifich = 0; // 1 when TFI or TXO named a results file
    int32_t unit = 0;  // its unit
    int32_t icod1 = 1; // integration option (1 or 11)
};

// The option lines after the two header records: CFT, LIM, NIT, SRE, TFI,
// TXO, ITG, ISD, ITU; the line that ends them is left for the module loop.
// Fills bfeu_m::ksre, bfeu_m::vft, bfeu_m::vteta and plas word 3 (NITER).
void lebfeu(int32_t npas1, BfeuOptions &options);

// The options, the data print and, in an "EXEC" run, the time stepping.
void exbfeu(int32_t npas1, double tol);

// The results of instant w (0 the initial state) at `time`.
void sobfeu(double time, int32_t w);

} // namespace voran
