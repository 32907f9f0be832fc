// Module DYNI: the response in time of a linear structure,
//   M a + C v + K u = F(t),
// by direct integration with the Newmark scheme of average acceleration
// (beta = 1/4, gamma = 1/2).  Every degree of freedom is an equation and the
// prescribed displacements are imposed by penalty at every time point; C is
// the element damping plus the Rayleigh damping AMK K + AMM M of option AMO.
// Skyline storage (in memory or in blocks on work files) or the multifrontal
// solver (option MUL anywhere after the header records).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// Work arrays of module DYNI, allocated by the driver and released when the
// module ends, so that a data file may hold several DYNI modules.
namespace dyni_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb;
inline FArray<double> vcore, vke, vfe, vdle, vint, vui, vvi, vai, vfm, vtrav1, vtrav2, vft, vcond, vkgd, vmgd,
    vcgd, vkgs, vmgs, vkgi, pkp, pmp, pcp, vavalm, vavalc, vplas, vcoel, vdeel, vcont, vcone, vnoli, vefc;
inline FArray<float> tabsp;
// Sparse path: per equation the position of its diagonal term in
// tab_mul::vaval (column 1) and in the solver's storage (column 2).
inline FArray2<int64_t> kimapd;
// Factorisations of the effective matrix in the last module run.
inline int32_t factorisations = 0;
void release_all();
} // namespace dyni_m

// What the option lines choose (the tables VFT, KCOND, VCOND, KSRE, VUI and
// VVI live in dyni_m).
struct DyniOptions {
    int32_t mexe = 0; // 0 or 1 (header record 1)
    int32_t m1 = 0;   // 0 displacements, 1 also velocities, 2 also accelerations
    bool rayleigh = false;
    double amk = 0.0, amm = 0.0;
    bool initial = false;     // option INI gave VUI and VVI
    int32_t isrc = 0;         // 1 stresses, 2 and strains, 3 and accelerations; 0 no element results
    int32_t stk_unit = 0;     // the final-state file, 0 when none
    int32_t iumx = 0, icmx = 0;
    std::vector<int32_t> kgrmx;         // RMX groups
    std::vector<int32_t> kprst, knrst;  // RTP steps and nodes
    int32_t history_code = 0;           // RTP component code (0: nothing recorded)
    int32_t history_components() const; // 2, 3, 3, 6 for codes 1 to 4
};

void bldyni();

// The option lines, then in an "EXEC" run the matrices, the start state, the
// time steps and their results; the extreme-value tables at the end.
void exdyni(int32_t npas1, int32_t ncond, DyniOptions &options);

// Reads the option lines of a DYNI module into `options` and the tables of
// dyni_m (their defaults set first); the line that ends them is left for
// the module loop.
void read_dyni_options(int32_t npas1, int32_t ncond, DyniOptions &options);

} // namespace voran
