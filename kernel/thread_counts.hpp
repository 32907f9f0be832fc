// How many threads the solvers and the libraries under them use.
#pragma once

namespace voran {

// Sets the thread counts of the BLAS (OpenBLAS) and of the OpenMP runtime
// that the sparse library of the PARDISO path runs on: one thread each,
// unless the user has set OPENBLAS_NUM_THREADS or OMP_NUM_THREADS, which
// those libraries then read themselves.  Many threads spinning on the small
// dense updates of a sparse factorisation make a run slower, not faster.
void choose_thread_counts();

// Threads of the loops that the program threads itself (the large fronts of
// the multifrontal factorisation): the first count of OMP_NUM_THREADS when
// it is set, otherwise every core the process may run on.  Their results do
// not depend on this count.
int solver_threads();

// Overrides solver_threads() (n >= 1); 0 returns to the environment's count.
void set_solver_threads(int n);

} // namespace voran
