// Module GTEP: large elastic strains of solids (material model 74) and
// large rotations of four-node director shells (COQ4) along a list of time
// points, each step iterated to equilibrium by full Newton with the
// tangent assembled at every iteration.  The work arrays of the module
// (gtep_m), its execution routine, the shell directors and the step
// results with the load-displacement curve.
//
// Orderings: by degree of freedom (NDLT, as model::kdlnc gives), by
// equation (NEQ) and by prescribed number (word k for kneq = -k).
#pragma once

#include "kernel/array.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "output/results_file.hpp"

#include <cstdint>

namespace voran {

namespace gtep_m {

inline FArray<int32_t> kloce, kinte, kdlnc1, ktrav, kcond, ksre, keb, kpb, kcl1;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vdum, vfm, vfg, vfgg, vaux, vrea, vdrct, vft, vtemps, vtrav,
    vkgd, vcond, vcoel, vcone, vnoli, vdim1, vdim2, vkgs, vkgi;
inline FArray<float> tabsp;

// Releases every array of the module.
void release_all();

} // namespace gtep_m

// What the options chose besides the tables: the curve file (unit 0: none).
struct GtepOptions {
    int32_t curve_unit = 0;
};

// The execution of the module: the time record, the options, the
// directors, the result-file heads and integration data, then the NSTEP - 1
// steps (an EXEC run).
void exgtep(int32_t nstep, int32_t ncond, double tol, GtepOptions &options);

// The option lines after the time record (CFT, LIM, SRE, STK, MUL, CRB), up
// to the first line that is none of them, which is left for the module loop.
void legtep(int32_t nstep, int32_t ncond, GtepOptions &options);

// The convergence test of iteration `iter`: E = |vfgg . vfg| over the neq
// equations against |TOL R|; true when another iteration is needed (always
// at iteration 1).  E is printed with |R| and TOL after the first iteration.
// A not-a-number E or R stops the run (message 206).
bool tstgtep(FView<double> vfg, FView<double> vfgg, int32_t neq, double r, double tol, int32_t iter, double &e);

// (A - C) x (B - C) of three points into result.
void prvect(FView<double> result, FView<double> a, FView<double> b, FView<double> c);

// The unit directors of the COQ4 nodes into vdrct (six words per node: the
// three components, the count of COQ4 elements at the node, two zeros),
// from the average of the corner normals (corner areas weigh them); a node
// of no element keeps a zero director, a zero sum at a node stops with
// message 701.  Returns the number of COQ4 elements; a model that mixes
// COQ4 with other types, or a family-5 shell other than COQ4, is refused,
// and so is a shell model while the sequential results file is on (the
// shells have no element results for its CONTR record).
int32_t director(FView<double> vcore, FView<double> vfe, FView<double> vdrct);

// The element results (code 746) of every element into vcoel, cont(1)
// values per element, from the displacements vum and the prescribed
// totals vdim2.
void contrgtep();

// The reactions (code 546) at the prescribed degrees of freedom into vrea:
// minus the element vectors at the prescribed rows.  ndrct: the director
// flag.
void reactgtep(int32_t ndrct);

// The results of step n: sequential records and, when ksre(n + 1) > 0, the
// displacements by group and the "AllNodes" field.
void sogtep(int32_t n, int32_t nstep, int32_t ndrct, ResultsHeader &header);

// One point of the load-displacement curve after step n: X a displacement
// (carried over when no term sets it), Y the sum of the loads and of the
// reactions of condition set 1.
void curve_point(int32_t n, int32_t nstep, int32_t unit, double &x);
// The fields of GTEP's element passes: the displacements and, when the
// model has shells (ndrct > 0), their directors.
AssemblyFields assembly_fields(int32_t ndrct);

} // namespace voran
