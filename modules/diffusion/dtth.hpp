// Module DTTH: transient heat with the hydration heat of the cement, by
// Newton iterations at every backward Euler step, and the global assembly
// of matrix, residual and element states that it drives.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// What the global assembly gathers for each element and where it puts the
// element state.
struct AssemblyFields {
    // The three nodal fields by equation (current iterate, start of step,
    // imported temperature); element value block b takes fields[b].
    std::array<FView<double>, 3> fields;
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

// The updates of the nodes 1 to NNT after a converged step of length dt,
// from their temperatures t; a node whose activity kinan is not 1 holds 0.
// chaexo: the heat released by hydration, q += exp(-EQ / (offset + t)) x
// rate(q) x dt under the heat-release law of records qab and cqab.
void chaexo(FView<double> t, FView<double> q, FView<int32_t> kinan, double dt);
// defrsi1: the sulfate-reaction indicator of kind 1, rsi += K exp(-E / (t -
// Ts)) dt while t > Ts.
void defrsi1(FView<double> t, FView<double> rsi, FView<int32_t> kinan, double dt, double e, double ts, double k);
// defrsi2: kind 2, texp the time spent above Ts: while t > Ts, texp += dt,
// then rsi += n K texp^(n - 1) exp(-E / (t - Ts)) dt.
void defrsi2(FView<double> t, FView<double> rsi, FView<double> texp, FView<int32_t> kinan, double dt, double e,
             double ts, double k, double n);

// Iteration k of step n has not converged (its E given): at the 50th the
// run stops with a message naming the step and E (non-zero status).
void stop_unconverged_step(int32_t n, int32_t k, double e);

// The convergence test of iteration k of a step: E = increment . rhs over
// the neq equations (E2, the E of the second iteration, is kept at k = 2).
// The first iteration never converges; from the second the step has
// converged when |TOL E2| > |E| or |E| < 1e-12 (a large negative E is a
// diverging step).  E is printed on the screen with |E2| and TOL.
bool tstdtth(FView<double> increment, FView<double> rhs, int32_t neq, double &e2, double tol, int32_t k,
             double &e);

} // namespace voran
