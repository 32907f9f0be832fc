// How many threads the libraries under the solvers use.
#pragma once

namespace voran {

// Sets the thread counts of the BLAS (OpenBLAS) and of the OpenMP runtime
// that the sparse library of the PARDISO path runs on: one thread each,
// unless the user has set OPENBLAS_NUM_THREADS or OMP_NUM_THREADS, which
// those libraries then read themselves.  Many threads spinning on the small
// dense updates of a sparse factorisation make a run slower, not faster.
void choose_thread_counts();

} // namespace voran
