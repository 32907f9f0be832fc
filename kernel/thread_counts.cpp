#include "kernel/thread_counts.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"

#include "kernel/stop.hpp"

#include <dirent.h>
#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace voran {

namespace {

bool user_set(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

int forced_threads = 0;
bool default_in_force = false; // the program's own default: no OMP_NUM_THREADS
// The cores that other programs keep busy, sampled once, when a first team of
// more than one thread is wanted (a run that never wants one never waits for
// the sample); the sampler is replaceable for the tests.
std::mutex busy_sample_lock;
bool busy_sampled = false;
int busy_cores = 0;
int (*busy_sampler)() = cores_busy_elsewhere;
bool user_team_noted = false;
int64_t model_equations = 0;

// OMP_DYNAMIC=false: the OpenMP way of saying that a team takes the count
// asked and no other.
bool exact_count_asked() {
    const char *value = std::getenv("OMP_DYNAMIC");
    if (value == nullptr) return false;
    std::string word;
    for (const char *c = value; *c != '\0'; ++c)
        if (*c != ' ' && *c != '\t') word += char(std::tolower(static_cast<unsigned char>(*c)));
    return word == "false";
}

int sampled_busy_cores() {
    std::lock_guard<std::mutex> hold(busy_sample_lock);
    if (!busy_sampled) {
        busy_cores = busy_sampler();
        busy_sampled = true;
    }
    return busy_cores;
}

// Non-idle and total ticks of each numbered CPU line ("cpuN ...") of a
// /proc/stat text; idle and iowait are the idle columns.
struct Ticks {
    std::vector<double> busy, total;
};

Ticks ticks_of(const std::string &stat) {
    Ticks t;
    std::istringstream in(stat);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        long cpu = -1;
        fields >> cpu;
        double v = 0, total = 0, idle = 0;
        for (int column = 0; column < 8 && fields >> v; ++column) {
            total += v;
            if (column == 3 || column == 4) idle += v;
        }
        if (cpu < 0 || cpu > 65535) continue;
        if (t.total.size() <= std::size_t(cpu)) {
            t.busy.resize(std::size_t(cpu) + 1, 0.0);
            t.total.resize(std::size_t(cpu) + 1, 0.0);
        }
        t.busy[std::size_t(cpu)] = total - idle;
        t.total[std::size_t(cpu)] = total;
    }
    return t;
}

std::string read_stat() {
    std::ifstream in("/proc/stat");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

} // namespace

int busy_cores_between(const std::string &before, const std::string &after, const std::vector<int> &cpus,
                       double own_cpu_seconds, double ticks_per_second) {
    const Ticks a = ticks_of(before), b = ticks_of(after);
    double busy = 0, total = 0;
    int counted = 0;
    for (int cpu : cpus) {
        const std::size_t c = std::size_t(cpu);
        if (cpu < 0 || c >= a.total.size() || c >= b.total.size()) continue;
        busy += b.busy[c] - a.busy[c];
        total += b.total[c] - a.total[c];
        ++counted;
    }
    if (counted == 0 || total <= 0) return 0;
    // The sample's length in ticks of one core; this process's own threads
    // (the BLAS's pool may still spin when the program starts) are not
    // another program's.
    const double window = total / counted;
    const double others = (busy - own_cpu_seconds * ticks_per_second) / window;
    const long cores = std::lround(others);
    return cores < 0 ? 0 : cores > counted ? counted : int(cores);
}

int runnable_elsewhere(const std::string &stat, int own_running) {
    const std::size_t at = stat.find("\nprocs_running ");
    if (at == std::string::npos) return 0;
    const long n = std::strtol(stat.c_str() + at + 15, nullptr, 10) - own_running;
    return n > 0 ? int(n) : 0;
}

namespace {

// Threads of this process that are running or waiting for a core (state R
// in /proc/self/task/N/stat, after the command's closing parenthesis).
int own_running_threads() {
    int running = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 1;
    while (const dirent *e = readdir(tasks)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        std::getline(in, line);
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R') ++running;
    }
    closedir(tasks);
    return running;
}

} // namespace

int cores_busy_elsewhere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    const long hz = sysconf(_SC_CLK_TCK);
    const std::string before = read_stat();
    const double own0 = process_cpu_seconds();
    if (before.empty() || hz <= 0) return 0;
    // Six ticks of the usual 100 a second: a core kept busy shows at once.
    // The tasks that wait for a core count too (a machine asked for more
    // than its cores is busy even where a core idled a moment); the least
    // of three counts, so that a burst does not.
    const timespec half{0, 30000000};
    int runnable = runnable_elsewhere(before, own_running_threads());
    nanosleep(&half, nullptr);
    runnable = std::min(runnable, runnable_elsewhere(read_stat(), own_running_threads()));
    nanosleep(&half, nullptr);
    const std::string after = read_stat();
    runnable = std::min(runnable, runnable_elsewhere(after, own_running_threads()));
    const int used = busy_cores_between(before, after, cpus, process_cpu_seconds() - own0, double(hz));
    // The runnable tasks are the whole machine's: those of the process's
    // share of its cores.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int counted = int(cpus.size());
    if (online > counted && online > 0) runnable = int(int64_t(runnable) * counted / online);
    const int busy = std::max(used, runnable);
    return busy < counted ? busy : counted;
}

int default_team(int cores, int busy) {
    // With many cores one is left to the system and to the short bursts of
    // other programs, which would otherwise land on a member of the team.
    const int spare = busy > 0 ? busy : cores >= 8 ? 1 : 0;
    return cores - spare >= 1 ? cores - spare : 1;
}

bool blas_restart_wanted(const char *openblas, const char *goto_count, const char *held) {
    auto set = [](const char *v) { return v != nullptr && *v != '\0'; };
    return !set(openblas) && !set(goto_count) && !set(held);
}

namespace {

// The environment slot that hold_blas_before_load lent to the BLAS count,
// and the variable it held.
char held_count[] = "OPENBLAS_NUM_THREADS=1";
char **lent_slot = nullptr;
char *lent_variable = nullptr;

bool starts_with(const char *text, const char *prefix) {
    while (*prefix != '\0')
        if (*text++ != *prefix++) return false;
    return true;
}

// A variable that may be read while the libraries load: the C library's,
// the loader's, the OpenMP runtime's and the BLAS's own.
bool read_at_load(const char *variable) {
    for (const char *prefix : {"OMP_", "GOMP_", "KMP_", "OPENBLAS_", "GOTO_", "LD_", "GLIBC_", "MALLOC_", "LANG=", "LC_"})
        if (starts_with(variable, prefix)) return true;
    return false;
}

const char *value_in(char **envp, const char *name_equals) {
    for (char **e = envp; e != nullptr && *e != nullptr; ++e)
        if (starts_with(*e, name_equals)) return *e + std::strlen(name_equals);
    return nullptr;
}

} // namespace

// Runs before the C library has set its environment pointer, and before any
// constructor: it works on the block alone and calls nothing that allocates.
void hold_blas_before_load(char **envp) {
    if (envp == nullptr ||
        !blas_restart_wanted(value_in(envp, "OPENBLAS_NUM_THREADS="), value_in(envp, "GOTO_NUM_THREADS="),
                             value_in(envp, "VORAN_BLAS_HELD=")))
        return;
    for (char **e = envp; *e != nullptr; ++e)
        if (!read_at_load(*e)) {
            lent_slot = e;
            lent_variable = *e;
            *e = held_count;
            return;
        }
}

void restart_with_one_blas_thread(char **argv) {
    if (lent_slot != nullptr ||
        !blas_restart_wanted(std::getenv("OPENBLAS_NUM_THREADS"), std::getenv("GOTO_NUM_THREADS"),
                             std::getenv(blas_held_variable)))
        return;
    if (setenv("OPENBLAS_NUM_THREADS", "1", 1) != 0 || setenv(blas_held_variable, "1", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // The run goes on with the pool it has.
    unsetenv("OPENBLAS_NUM_THREADS");
    unsetenv(blas_held_variable);
}

void choose_thread_counts() {
    if (lent_slot != nullptr) {
        // The slot, wherever the environment now lives (a library may have
        // set a variable and so copied the block).
        for (char **e = environ; e != nullptr && *e != nullptr; ++e)
            if (*e == held_count) *e = lent_variable;
        lent_slot = nullptr;
    }
    if (user_set(blas_held_variable)) {
        unsetenv("OPENBLAS_NUM_THREADS");
        unsetenv(blas_held_variable);
    }
    if (!user_set("OPENBLAS_NUM_THREADS")) openblas_set_num_threads(1);
    if (!user_set("OMP_NUM_THREADS")) {
        omp_set_num_threads(1);
        default_in_force = true;
    }
}

int64_t address_space_left() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    long long pages = 0;
    const bool read = f != nullptr && std::fscanf(f, "%lld", &pages) == 1;
    if (f != nullptr) std::fclose(f);
    const long page = sysconf(_SC_PAGESIZE);
    const int64_t used = read && page > 0 ? int64_t{pages} * page : 0;
    const int64_t cap = limit.rlim_cur > rlim_t(INT64_MAX) ? INT64_MAX : int64_t(limit.rlim_cur);
    return cap > used ? cap - used : 0;
}

// OpenBLAS's BUFFER_SIZE on x86-64 (32 << 22 bytes), mapped with a page more
// where the C library's allocator gives it.
int64_t blas_buffer_bytes() { return (int64_t{32} << 22) + 4096; }

int64_t thread_stack_bytes() {
    std::size_t stack = 8u << 20, guard = 4096;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_getguardsize(&attr, &guard);
        pthread_attr_destroy(&attr);
    }
    return int64_t(stack) + int64_t(guard);
}

extern "C" {
// OpenBLAS's buffer pool: a free buffer (mapped at its first use), given back.
void *blas_memory_alloc(int procpos);
void blas_memory_free(void *buffer);
}

namespace {
std::mutex blas_buffer_lock;
int blas_buffers = 0; // buffers mapped by blas_team, kept by OpenBLAS
} // namespace

int blas_team(int team) {
    team = std::max(team, 1);
    const int64_t left = address_space_left();
    if (left < 0) return team;
    std::lock_guard<std::mutex> hold(blas_buffer_lock);
    if (team <= blas_buffers) return team;
    const int64_t buffer = blas_buffer_bytes(), stack = thread_stack_bytes();
    // The calling thread has its stack; each further member needs one.
    int fit = 0;
    for (int64_t need = buffer; fit < team - blas_buffers && need <= left; ++fit)
        need += buffer + stack;
    if (blas_buffers + fit == 0) {
        const std::string needed = std::to_string(buffer), there = std::to_string(left);
        const std::vector<std::string> lines = {
            " STOP : la limite d'espace d'adressage laisse " + there + " octets, la BLAS demande " + needed +
                " octets de travail",
            " STOP : the address-space limit leaves " + there + " bytes, the BLAS needs " + needed +
                " bytes of work space"};
        memory_stop(lines);
    }
    // Held together, so that each is a buffer of its own.
    std::vector<void *> taken;
    for (int k = 0; k < fit; ++k) taken.push_back(blas_memory_alloc(0));
    for (void *p : taken) blas_memory_free(p);
    blas_buffers += fit;
    const int members = std::min(team, blas_buffers);
    // The team's threads start now, while their stacks fit; the OpenMP
    // runtime keeps them for the later teams.
    if (members > 1) {
#pragma omp parallel num_threads(members)
        {
        }
    }
    return members;
}

int user_team(int asked, int cores, int busy) {
    const int free_cores = std::max(cores - std::max(busy, 0), 1);
    return std::clamp(asked, 1, free_cores);
}

void set_busy_core_sampler(int (*sampler)()) {
    std::lock_guard<std::mutex> hold(busy_sample_lock);
    busy_sampler = sampler != nullptr ? sampler : cores_busy_elsewhere;
    busy_sampled = false;
    user_team_noted = false;
}

namespace {

// Says once on the screen that the team of OMP_NUM_THREADS was cut to the
// cores that no other program keeps busy.
void note_user_team(int asked, int team, int busy) {
    {
        std::lock_guard<std::mutex> hold(busy_sample_lock);
        if (user_team_noted) return;
        user_team_noted = true;
    }
    wlig("e", " ");
    wlig("e", fformat1("(5X,A,3I5)", std::string(trim_right(message_text("THREADBUSY"))), busy, asked, team));
}

// solver_threads with wanted(cores) as the default's team before its bound.
template <class Wanted> int threads_wanting(Wanted wanted) {
    if (forced_threads > 0) return forced_threads;
    // OMP_NUM_THREADS is a list of counts, one per nesting level: the first
    // is the count of the outermost team.  A value that is not a positive
    // count is ignored, as the OpenMP runtime ignores it.
    const int cores = std::max(omp_get_num_procs(), 1);
    // A member of a team that shares its core with another program holds up
    // the whole team at every wait, and the runtime's waiting threads spin
    // on cores that the other program then lacks: a team leaves out the
    // cores found busy, the user's count as the default's.
    if (const char *value = std::getenv("OMP_NUM_THREADS"); value != nullptr && *value != '\0') {
        char *end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end != value && n >= 1 && (*end == '\0' || *end == ',' || *end == ' ')) {
            const int asked = n > 4096 ? 4096 : int(n);
            if (asked <= 1 || exact_count_asked()) return asked;
            const int busy = sampled_busy_cores();
            const int team = user_team(asked, cores, busy);
            if (team < asked) note_user_team(asked, team, busy);
            return team;
        }
    }
    if (!default_in_force) return cores;
    const int team = wanted(cores);
    if (team <= 1) return 1;
    return std::min(team, default_team(cores, sampled_busy_cores()));
}

int module_team(int cores) { return model_equations > 0 ? team_for_equations(model_equations, cores) : cores; }

} // namespace

int solver_threads() { return threads_wanting(module_team); }

int solver_threads_for_work(double multiply_adds) {
    return threads_wanting(
        [multiply_adds](int cores) { return std::max(module_team(cores), team_for_work(multiply_adds, cores)); });
}

void set_solver_threads(int n) { forced_threads = n > 0 ? n : 0; }

void set_model_equations(int64_t equations) { model_equations = equations > 0 ? equations : 0; }

int team_for_equations(int64_t equations, int most) {
    const int64_t team = (equations + equations_per_thread - 1) / equations_per_thread;
    return int(std::clamp<int64_t>(team, 1, most >= 1 ? most : 1));
}

int team_for_work(double multiply_adds, int most) {
    const int top = most >= 1 ? most : 1;
    if (!(multiply_adds > 0.0)) return 1;
    const double team = std::ceil(multiply_adds / multiply_adds_per_thread);
    return team >= top ? top : std::max(1, int(team));
}

} // namespace voran
