// The global assembly of the large-strain and transient heat modules
// (GTEP, DTTH): in one element loop per iteration the tangent matrix and the
// global vector whose element terms come with the element matrices, with up
// to three gathered nodal fields and a per-element state; and the numbering
// of the equations for the union of the condition sets.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

// What the global assembly gathers for each element and where it puts the
// element state.
struct AssemblyFields {
    // The three nodal fields by equation (current iterate, start of step,
    // imported temperature); element value block b takes fields[b].
    std::array<FView<double>, 3> fields;
    // A field is gathered only when its flag is above 0; the slot of one
    // not gathered keeps what it held.
    std::array<int32_t, 3> flags{1, 1, 1};
    // Their values at the prescribed degrees of freedom: block b of nclt
    // values holds the field b of the k-th prescribed one at word k.
    FView<double> prescribed;
    int64_t nclt = 1;
    // Change of each prescribed value over the step, moved to the
    // right-hand side through the element matrices.
    FView<double> increments;
    // State_stride values per element, read and written back by the
    // element routine through vstate.
    FView<double> state;
    int64_t state_stride = 0;
    FView<double> vstate;
    // Element work arrays.
    FView<int32_t> kloce, kinte;
    FView<double> vcore, vdle, vint, vke, vfe;
};

// Computes element e by the element routine with the option of record rgdt
// (its matrix in vke, its vector in vfe); with `update` its vector goes
// into vfg at its free equations, less the effect of the prescribed
// increments, and its state is written back.  ndle takes its
// degree-of-freedom count; false when its group computes nothing.
bool element_terms(const AssemblyFields &f, int32_t e, bool update, FView<double> vfg, int32_t &ndle);

// Numbers the free degrees of freedom 1 to NEQ; the k-th prescribed one of
// the condition sets gets -k and its value in model::vdimp(k).
void number_free_degrees_of_freedom();

// Assembles with the element option of record rgdt, over all elements, the
// symmetric skyline matrix (vkgs the upper terms, vkgd the diagonal) and
// the right-hand side vfg (NEQ), each element's vector and state taken
// once.  With the matrix in blocks (matrix word 1 > 1, first equations in
// keb) the passes write them to the direct-access file `unit`.
void assglo(const AssemblyFields &f, FView<int32_t> keb, int32_t unit, FView<double> vkgs, FView<double> vkgd,
            FView<double> vfg);

// The same into the compressed-column storage of the multifrontal solver
// (vaval and the solver's copy of the matrix), in one pass over the
// elements; nothing is done for a non-symmetric matrix (asse word 1 = 1).
void assglocsc(const AssemblyFields &f, FView<double> vaval, FView<double> vfg);

// The time-step data of the modules that iterate on this assembly (GTEP,
// MCCB), on their own arrays.  kcl1(d): the last condition set of the
// condition file that lists degree of freedom d (left as it is when none).
void last_condition_set_of_each_dof(FView<int32_t> kcl1);
// At the first iteration of step n, the change over the step of each
// prescribed value, its set's multiplier in vcond (ncond per time point)
// times its value, into vdim1; 0 at the later iterations.
void step_prescribed_increments(FView<int32_t> kcl1, FView<double> vcond, FView<double> vdim1, int32_t n,
                                int32_t ncond, bool first);
// The external load of time point j by equation into vdum: the sum of the
// load cases (each read into vfm) times their multipliers vft (nstep per
// case).
void step_external_load(FView<double> vdum, FView<double> vfm, FView<double> vft, int32_t j, int32_t nstep,
                        std::string_view routine);

} // namespace voran
