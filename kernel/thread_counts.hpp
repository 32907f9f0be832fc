// How many threads the solvers and the libraries under them use, and the
// thread count of the BLAS.
#pragma once

#include <string>
#include <vector>

extern "C" {
// Thread count of the OpenBLAS library linked into the program.
int openblas_get_num_threads(void);
void openblas_set_num_threads(int n);
}

namespace voran {

// Sets the thread counts of the BLAS (OpenBLAS) and of the OpenMP runtime
// that the sparse library of the PARDISO path runs on: one thread each,
// unless the user has set OPENBLAS_NUM_THREADS or OMP_NUM_THREADS, which
// those libraries then read themselves.  Many threads spinning on the small
// dense updates of a sparse factorisation make a run slower, not faster.
// Without OMP_NUM_THREADS it also samples, once, the cores that other
// programs keep busy (cores_busy_elsewhere), which solver_threads() then
// leaves out.
void choose_thread_counts();

// Threads of the loops that the program threads itself (the large fronts of
// the multifrontal factorisation): the first count of OMP_NUM_THREADS when
// it is set, otherwise default_team of the cores the process may run on and
// those found busy by choose_thread_counts (every core when it has not
// sampled).  Their results do not depend on this count.
int solver_threads();

// The default team on `cores` of which `busy` are kept busy by other
// programs: the others, and one core left free when none is busy and there
// are 8 or more; at least one thread.
int default_team(int cores, int busy);

// Cores of the process's set kept busy by other programs over about 60 ms
// (/proc/stat; 0 when it cannot be read): the more of the cores they used
// (busy_cores_between) and of their tasks running or waiting for a core
// (runnable_elsewhere, the least of three counts, in the process's share of
// the machine's cores).
int cores_busy_elsewhere();

// Tasks of the machine running or waiting for a core, from the
// procs_running line of a /proc/stat text, less `own_running` of this
// process (0 when there is no such line).
int runnable_elsewhere(const std::string &stat, int own_running);

// The cores of `cpus` that other programs kept busy between two /proc/stat
// texts: their non-idle ticks less this process's CPU time over the sample,
// in cores of the sample's length, rounded to the nearest.
int busy_cores_between(const std::string &before, const std::string &after, const std::vector<int> &cpus,
                       double own_cpu_seconds, double ticks_per_second);

// Overrides solver_threads() (n >= 1); 0 returns to the environment's count.
void set_solver_threads(int n);

// Holds the BLAS at one thread while it lives (when `active`), giving back
// the count it found: under threads of our own (one team at a time, and the
// single-threaded sums that the tiles reproduce) and under CHOLMOD's.
class OneBlasThread {
  public:
    explicit OneBlasThread(bool active = true) : saved_(active ? openblas_get_num_threads() : 1) {
        if (saved_ > 1) openblas_set_num_threads(1);
    }
    ~OneBlasThread() {
        if (saved_ > 1) openblas_set_num_threads(saved_);
    }
    OneBlasThread(const OneBlasThread &) = delete;
    OneBlasThread &operator=(const OneBlasThread &) = delete;

  private:
    int saved_;
};

} // namespace voran
