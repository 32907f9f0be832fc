// Prints the thread count that a run of voran started now would take by
// default (no OMP_NUM_THREADS): the cores of the process, those that other
// programs keep busy over the program's sample, and the team
// (bench/busy_cores.sh prints it before each default run).
#include "kernel/thread_counts.hpp"

#include <omp.h>

#include <cstdio>

int main() {
    const int cores = omp_get_num_procs();
    const int busy = voran::cores_busy_elsewhere();
    std::printf("cores %d, busy elsewhere %d, default team %d\n", cores, busy, voran::default_team(cores, busy));
    return 0;
}
