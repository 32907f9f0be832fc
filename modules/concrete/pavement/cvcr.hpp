// Module CVCR: a layered structure (a pavement) under a load travelling
// along x, solved by secant iterations on one factorised stiffness.  The
// driver blcvcr (kernel/drivers.hpp) reads the header records and options,
// checks the mesh, plans the storage and owns the work arrays of cvcr_m for
// the time of the module; excvcr computes.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

namespace cvcr_m {
inline FArray<int32_t> kinte, kloce, keb, kpb, ktrav, tabsp;
inline FArray<double> vfg, vcore, vke, vfe, vdle, vflim, vint, vkgd, vtrav, vcont, vcoel, vcoini, vcone, vdef, vu,
    vabsci, vcombi, vkgs, vkgi;
// Every array of the module, released at its end (and by a stop).
void release_all();
} // namespace cvcr_m

// The computation: nothing in a TEST run.
// Returns false when the iterations ended without reaching TOL (the notice
// printed, the results of the last iteration written).
bool excvcr(int32_t nlign, int32_t nitera, double tol, int32_t isor, int32_t icpu);
// Result set n (1 to 4) of the load case: the nodal vector of cvcr_m::vu and
// the set's point array `values` (stresses, strains, then with option SOR
// the secant moduli and the invariants) on the results files.
void socvcr(FView<double> values, int32_t n);
// The state file of IRCA: study, separator, model, separator, "memincr".
std::string state_file_name();

} // namespace voran
