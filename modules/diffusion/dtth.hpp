// Module DTTH: transient heat with the hydration heat of the cement, by
// Newton iterations at every backward Euler step, and the global assembly
// of matrix, residual and element states that it drives.
#pragma once

#include "kernel/array.hpp"
#include "modules/large_strain/global_assembly.hpp"

#include <array>
#include <cstdint>

namespace voran {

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
