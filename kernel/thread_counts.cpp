#include "kernel/thread_counts.hpp"

#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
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
int default_threads = 0; // 0: every core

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
    const timespec pause{0, 60000000};
    nanosleep(&pause, nullptr);
    const std::string after = read_stat();
    return busy_cores_between(before, after, cpus, process_cpu_seconds() - own0, double(hz));
}

int default_team(int cores, int busy) {
    // With many cores one is left to the system and to the short bursts of
    // other programs, which would otherwise land on a member of the team.
    const int spare = busy > 0 ? busy : cores >= 8 ? 1 : 0;
    return cores - spare >= 1 ? cores - spare : 1;
}

void choose_thread_counts() {
    if (!user_set("OPENBLAS_NUM_THREADS")) openblas_set_num_threads(1);
    if (!user_set("OMP_NUM_THREADS")) {
        omp_set_num_threads(1);
        // A member of a team that shares its core with another program
        // holds up the whole team at every wait, and the runtime's waiting
        // threads spin on cores that the other program then lacks: by
        // default the team leaves out the cores found busy at start.
        default_threads = default_team(omp_get_num_procs(), cores_busy_elsewhere());
    }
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
    if (default_threads > 0) return default_threads;
    const int cores = omp_get_num_procs();
    return cores >= 1 ? cores : 1;
}

void set_solver_threads(int n) { forced_threads = n > 0 ? n : 0; }

} // namespace voran
