/*
 * Falls back to one thread for OpenBLAS and OpenMP, each decided by its own environment variable.
 */
#include "solvers/thread_counts.hpp"

#include "solvers/blas_kernels.hpp"

#include <omp.h>

#include <cstdlib>

namespace voran {

namespace {

bool user_set(const char *variable) {
    const char *value = std::getenv(variable);
    // A variable set to nothing counts as unset.
    return value != nullptr && *value != '\0';
}

} // namespace

void choose_thread_counts() {
    if (!user_set("OPENBLAS_NUM_THREADS")) openblas_set_num_threads(1);
    if (!user_set("OMP_NUM_THREADS")) omp_set_num_threads(1);
}

} // namespace voran
