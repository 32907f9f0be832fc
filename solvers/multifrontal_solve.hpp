// Solves with the symmetric multifrontal factor (in memory or on the
// factor work files) and the iterative refinement of a solution.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <limits>

namespace voran {

// A x = b; b is read whole before x is written (x may be b).  Equations set
// aside as null pivots (kp(p) < 0) get x = 0.  With more than one solver
// thread and a factor of at least parallel_solve_min_factor reals, the
// subtrees of the assembly tree are solved side by side, forward and
// backward, and the products of the large fronts above them are shared on
// the team, with the bits of one thread.
inline int64_t parallel_solve_min_factor = int64_t(1) << 21;
// The subtrees of the last such solve (0: one thread; out of core, those of
// every block); out of core, the blocks it read, and those of them read
// ahead while the team worked on the block before.
extern int32_t solve_subtrees_of_last_solve;
extern int32_t solve_blocks_read_of_last_solve;
extern int32_t solve_reads_ahead_of_last_solve;
void sol_multi(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
               FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n);
// The same with the factor read back block by block from the factor files,
// on the calling thread, into the start of kbicn and vbaval and, as many as
// the work space before the original columns holds of the largest block,
// into places after it (the blocks read last forward serve the backward
// pass; with several threads, the next block is read while the team works
// on the current one).  Each block's subtrees and large fronts go to the
// team as in memory.
void sol_multi_io(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
                  FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n,
                  int32_t mfaci, int32_t mfacr);

// The largest of the values added, values that are not numbers passed over;
// not a number only while every value added is.
struct Largest {
    double value = std::numeric_limits<double>::quiet_NaN();
    void add(double v);
};

// Scaled residual of the refinements: the largest w1 plus the largest w2
// over the rows that count, w1(i) = |r(i)| / (|b(i)| + s(i)) where that
// denominator exceeds 10 tolmul eps, else w2(i) = |r(i)| / (xmax amax(i) +
// s(i)); s = |A||x| and amax the largest |a| by row, xmax the largest |x|.
double scaled_residual(int32_t n, FView<double> r, FView<double> b, FView<double> s, FView<double> amax,
                       double xmax, const std::function<bool(int32_t)> &counts);

// Iterative refinement of x (A x = b, A the lower triangle kjcn/kicn/vaval
// in the equation numbering): at most 20 corrections, until the
// componentwise backward error falls below tolmul x eps.
void it_multi(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> x,
              FView<double> b, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> kbicn, FView<double> vbaval,
              FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t &nbiter, double &scres_i,
              double &scres_f, double &res_i, double &res_f, int32_t mfaci, int32_t mfacr, int32_t iio);

} // namespace voran
