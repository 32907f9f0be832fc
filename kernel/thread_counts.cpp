#include "kernel/thread_counts.hpp"

#include <omp.h>

#include <cstdlib>

namespace voran {

namespace {

bool user_set(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

int forced_threads = 0;

} // namespace

void choose_thread_counts() {
    if (!user_set("OPENBLAS_NUM_THREADS")) openblas_set_num_threads(1);
    if (!user_set("OMP_NUM_THREADS")) omp_set_num_threads(1);
}

int solver_threads() {
    if (forced_threads > 0) return forced_threads;
    // OMP_NUM_THREADS is a list of counts, one per nesting level: the first
    // is the count of the outermost team.  A value that is not a positive
    // count is ignored, as the OpenMP runtime ignores it.
    if (const char *value = std::getenv("OMP_NUM_THREADS"); value != nullptr && *value != '\0') {
        char *end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end != value && n >= 1 && (*end == '\0' || *end == ',' || *end == ' ')) return n > 4096 ? 4096 : int(n);
    }
    const int cores = omp_get_num_procs();
    return cores >= 1 ? cores : 1;
}

void set_solver_threads(int n) { forced_threads = n > 0 ? n : 0; }

} // namespace voran
