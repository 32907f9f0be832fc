// The defaults and the convergence test that every non-linear module shares.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Puts the records of the non-linear modules into their starting state; each
// non-linear driver calls it first.
void bdatnl();

// The work files of a non-linear module, once the units of the previous
// module are closed: the matrix blocks (frigi word 2) and, when the elements
// have integration data, the two integration-data files (fint words 1, 2).
void open_nonlinear_work_files();

// Convergence test of one equilibrium iteration over n equations: du the
// correction of the iteration, u the displacement it is measured against, r
// the out-of-balance forces after it, f the reference forces.  Sets the
// ratios (record ratios, cfired), prints one line of the convergence table
// and returns iconv: 1 converged, 0 not converged, 2 diverging (a ratio grew
// since the last iteration), 3 blowing up.  A blow-up stops the run (status
// 205) and a residual ratio that is not a number does too (status 206),
// except for a caller that takes them as a failure it can try again
// (record convergence_retry): it gets code 3 back; the accelerated methods
// 12 and 13 get code 3 back for a blow-up.
// `state` is the squared norm of the forces in play (the internal forces
// of the stresses, the loads reached, the forces of the initial stresses
// and of the prescribed-value increments), 0 when the caller does not give
// it: a load, a residual or a work at the round-off of those forces is
// nothing, no absolute threshold decides (a study in N and Pa goes as in
// kN and kPa), and without load or reference the residual is measured
// against them, so that an increment that starts in balance converges at
// once in any units.  Without it the fixed guards of the sums hold.
void conver(FView<double> du, FView<double> u, FView<double> r, FView<double> f, double tol, int32_t n,
            int32_t iter, int32_t incr, int32_t &iconv, double state = 0.0);

// A tolerance of 1e-10 or less switches the convergence tests off (every
// iteration is accepted): once per module (until the next bdatnl) the
// listing says so with the tolerance, and a positive tolerance, which the
// user meant as one, also warns on the screen.
void note_tolerance_off(double tol);

// Convergence test of an equilibrium iteration on four vectors of n reals
// (ratios |A|/|B|, |C|/|D|, |A.C|/|B.D| and |A| against the previous
// iteration), kept in record ratios and printed as a row of the convergence
// table when MEXE is 1 or more; iconv: 1 converged, 0 not yet, 2 or 3
// diverging.
void convr1(FView<double> a, FView<double> b, FView<double> c, FView<double> d, double tol, int32_t n, int32_t iter,
            int32_t &iconv);

} // namespace voran
