// How many threads the solvers and the libraries under them use, and the
// thread count of the BLAS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
// Thread count of the OpenBLAS library linked into the program.
int openblas_get_num_threads(void);
void openblas_set_num_threads(int n);
}

namespace voran {

// OpenBLAS starts a pool of a thread per core when the program loads,
// before main, unless OPENBLAS_NUM_THREADS (or GOTO_NUM_THREADS) gives its
// count, and the pool spins for about 0.1 s, about a second of CPU time
// taken from the other cores; under an address-space limit the pool's
// stacks and heaps may not fit, and OpenBLAS then ends the process with a
// signal before main.  The program holds the BLAS at one thread unless the
// user set its count (blas_restart_wanted).  hold_blas_before_load, run
// from the program's pre-initialisation array (before any library's
// constructor, on the environment block the system gave), puts
// OPENBLAS_NUM_THREADS=1 in the place of one variable that no library reads
// as it loads; choose_thread_counts gives that variable back.  When the
// block has no such variable, restart_with_one_blas_thread starts the
// program again at once, with argv, its environment and
// OPENBLAS_NUM_THREADS=1, marked by blas_held_variable, and
// choose_thread_counts removes both.  Either way the count counts as the
// program's own and children get the user's environment.
inline constexpr const char *blas_held_variable = "VORAN_BLAS_HELD";
void hold_blas_before_load(char **envp);
void restart_with_one_blas_thread(char **argv);
bool blas_restart_wanted(const char *openblas, const char *goto_count, const char *held);

// Sets the thread counts of the BLAS (OpenBLAS) and of the OpenMP runtime
// that the sparse library of the PARDISO path runs on: one thread each,
// unless the user has set OPENBLAS_NUM_THREADS or OMP_NUM_THREADS, which
// those libraries then read themselves.  Many threads spinning on the small
// dense updates of a sparse factorisation make a run slower, not faster.
// Without OMP_NUM_THREADS it puts the program's default team in force (see
// solver_threads).
void choose_thread_counts();

// Threads of the loops that the program threads itself (the large fronts of
// the multifrontal factorisation): the first count of OMP_NUM_THREADS when
// it is set, within user_team of the cores that other programs keep busy;
// under the default of choose_thread_counts, team_for_equations of the
// module's system, within default_team of those cores; otherwise (callers
// that never chose, the tests) every core.  The busy cores are sampled once
// (cores_busy_elsewhere), when a team of more than one thread is first
// wanted.  Their results do not depend on this count.
int solver_threads();

// The team of a user's count of `asked` threads on `cores` of which `busy`
// are kept busy by other programs: at most the others, at least one.  A
// member that shares its core with another program runs at half its pace and
// the whole team waits for it at every barrier: a run on every core with one
// busy took four times as long as one that left it out.  The screen says once
// when the count was cut.  OMP_DYNAMIC=false keeps the count asked.
int user_team(int asked, int cores, int busy);

// Replaces the sampler of the busy cores (nullptr: cores_busy_elsewhere) and
// forgets the sample taken, for the tests.
void set_busy_core_sampler(int (*sampler)());

// The equation count of the running module's system (0: none known yet),
// set when its equations are numbered and cleared at each module's start.
void set_model_equations(int64_t equations);

// The default team for a system of `equations` equations: a thread for each
// equations_per_thread of them, at least one and at most `most`.  A smaller
// system gains less from each thread than the team's waits and the cores'
// shared caches and clock cost it, so that every core would make it slower.
inline constexpr int64_t equations_per_thread = 8000;
int team_for_equations(int64_t equations, int most);

// solver_threads for a loop of `multiply_adds` of work whose team each
// thread serves at that rate (the skyline factorisations): under the
// default, the larger of the module's team and team_for_work, within the
// same bound; the user's count and the tests' as solver_threads.  A skyline
// factorisation does far more work for each equation than the sparse one
// that the module's team is sized for: a 32,760-equation DUVU run on the
// skyline takes 7.8 s on the module's 5 threads and 5.9 s on 15.
int solver_threads_for_work(double multiply_adds);

// The team for `multiply_adds` of work: a thread for each
// multiply_adds_per_thread of them (about 50 ms of one core), at least one
// and at most `most`.
inline constexpr double multiply_adds_per_thread = 1.0e8;
int team_for_work(double multiply_adds, int most);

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

// The members of a team of `team` threads calling the BLAS that can have
// its work buffers.  OpenBLAS maps a buffer of 128 MB (BUFFER_SIZE) for
// each thread that calls it while another does, keeps it for the run, and
// retries a refused map for ever.  Without an address-space limit
// (RLIMIT_AS) the team is returned as it is.  Under a limit the buffers
// still missing are mapped here, from the calling thread while no other
// calls the BLAS, and the team's threads started, as many as the limit
// leaves room for with a stack each; the team is cut to them.  A limit
// that leaves no room for the calling thread's own buffer stops the run,
// naming the bytes needed and left (status 9999).
int blas_team(int team);

// The address space that RLIMIT_AS leaves to the process (-1: no limit).
int64_t address_space_left();

// The address space of one BLAS work buffer and of a thread's stack.
int64_t blas_buffer_bytes();
int64_t thread_stack_bytes();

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
