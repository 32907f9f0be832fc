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

// Assembles with the element option of record rgdt, over all elements, the
// symmetric skyline matrix (vkgs the upper terms, vkgd the diagonal) and
// the right-hand side vfg (NEQ), each element's vector and state taken
// once.  With the matrix in blocks (matrix word 1 > 1, first equations in
// keb) the passes write them to the direct-access file `unit`.
void assglo(const AssemblyFields &f, FView<int32_t> keb, int32_t unit, FView<double> vkgs, FView<double> vkgd,
            FView<double> vfg);

// The convergence test of iteration k of a step: E = increment . rhs over
// the neq equations (E2, the E of the second iteration, is kept at k = 2).
// The first iteration never converges; from the second the step has
// converged when |TOL E2| > |E| or |E| < 1e-12 (a large negative E is a
// diverging step).  E is printed on the screen with |E2| and TOL.
bool tstdtth(FView<double> increment, FView<double> rhs, int32_t neq, double &e2, double tol, int32_t k,
             double &e);

} // namespace voran
