#include "kernel/thread_counts.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace voran {
namespace {

// Stands in for the sampling of the machine: no other program is busy.
int no_core_busy() { return 0; }
int one_core_busy() { return 1; }
int every_core_busy() { return 4096; }

TEST(SolverThreads, FollowTheFirstCountOfOmpNumThreadsElseEveryCore) {
    const int cores = omp_get_num_procs();
    set_busy_core_sampler(no_core_busy);
    struct Case {
        const char *value; // nullptr: unset
        int threads;       // 0: every core
    };
    const Case cases[] = {{nullptr, 0}, {"", 0}, {"3", 3}, {"4,2", 4}, {"1", 1}, {"0", 0}, {"-2", 0}, {"many", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr)
            unsetenv("OMP_NUM_THREADS");
        else
            setenv("OMP_NUM_THREADS", c.value, 1);
        EXPECT_EQ(solver_threads(), c.threads == 0 ? cores : c.threads);
    }
    // A count set by the program wins until it is cleared.
    setenv("OMP_NUM_THREADS", "3", 1);
    set_solver_threads(5);
    EXPECT_EQ(solver_threads(), 5);
    set_solver_threads(0);
    EXPECT_EQ(solver_threads(), 3);
    unsetenv("OMP_NUM_THREADS");
    set_busy_core_sampler(nullptr);
}

// A count the user sets leaves out the cores that other programs keep busy,
// as the default does: the member that would share a core with them holds up
// the whole team.  The screen says so, once.
TEST(SolverThreads, TheUsersCountLeavesOutTheBusyCores) {
    struct Case {
        int asked, cores, busy, team;
    };
    for (const Case &c : {Case{15, 15, 1, 14}, Case{15, 15, 0, 15}, Case{8, 15, 1, 8}, Case{30, 15, 0, 15},
                          Case{4, 4, 4, 1}, Case{2, 4, -1, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.asked << " asked, " << c.cores << " cores, " << c.busy << " busy");
        EXPECT_EQ(user_team(c.asked, c.cores, c.busy), c.team);
    }
    const int cores = omp_get_num_procs();
    if (cores < 2) GTEST_SKIP() << "one core";
    setenv("OMP_NUM_THREADS", std::to_string(cores).c_str(), 1);
    set_busy_core_sampler(one_core_busy);
    EXPECT_EQ(solver_threads(), cores - 1);
    EXPECT_EQ(solver_threads_for_work(1e12), cores - 1);
    set_busy_core_sampler(every_core_busy);
    EXPECT_EQ(solver_threads(), 1);
    // OMP_DYNAMIC=false keeps the count asked.
    setenv("OMP_DYNAMIC", " FALSE", 1);
    EXPECT_EQ(solver_threads(), cores);
    unsetenv("OMP_DYNAMIC");
    // One thread asked is one thread, whatever the machine does.
    setenv("OMP_NUM_THREADS", "1", 1);
    EXPECT_EQ(solver_threads(), 1);
    unsetenv("OMP_NUM_THREADS");
    set_busy_core_sampler(nullptr);
}

// A start restarts with the BLAS at one thread only when the user gave the
// BLAS no count and it has not restarted already.
TEST(SolverThreads, AStartRestartsWithOneBlasThreadUnlessTheUserGaveTheBlasACount) {
    struct Case {
        const char *openblas, *goto_count, *held;
        bool wanted;
    };
    const Case cases[] = {{nullptr, nullptr, nullptr, true}, {"", "", "", true},   {"4", nullptr, nullptr, false},
                          {"1", nullptr, nullptr, false},    {nullptr, "2", nullptr, false},
                          {nullptr, nullptr, "1", false}};
    for (const Case &c : cases)
        EXPECT_EQ(blas_restart_wanted(c.openblas, c.goto_count, c.held), c.wanted)
            << (c.openblas ? c.openblas : "-") << " " << (c.goto_count ? c.goto_count : "-") << " "
            << (c.held ? c.held : "-");
}

TEST(SolverThreads, TheDefaultTeamLeavesOutTheBusyCoresAndOneOfManyCores) {
    struct Case {
        int cores, busy, team;
    };
    const Case cases[] = {{15, 0, 14}, {15, 1, 14}, {15, 2, 13}, {15, 15, 1}, {15, 40, 1},
                          {8, 0, 7},   {7, 0, 7},   {4, 1, 3},   {1, 0, 1},   {1, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cores << " cores, " << c.busy << " busy");
        EXPECT_EQ(default_team(c.cores, c.busy), c.team);
    }
}

TEST(SolverThreads, TheDefaultTeamOfASystemTakesAThreadForEachEightThousandEquations) {
    struct Case {
        int64_t equations;
        int most, team;
    };
    const Case cases[] = {{1, 14, 1},       {8000, 14, 1},     {8001, 14, 2},     {32760, 14, 5},
                          {60000, 14, 8},   {110880, 14, 14},  {138600, 14, 14},  {540480, 14, 14},
                          {540480, 7, 7},   {100, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.equations << " equations, at most " << c.most);
        EXPECT_EQ(team_for_equations(c.equations, c.most), c.team);
    }
    // Only the sampled default is bounded: callers that never sampled (the
    // tests) and the user's count keep theirs.
    set_busy_core_sampler(no_core_busy);
    unsetenv("OMP_NUM_THREADS");
    set_model_equations(1000);
    EXPECT_EQ(solver_threads(), omp_get_num_procs());
    setenv("OMP_NUM_THREADS", "3", 1);
    EXPECT_EQ(solver_threads(), 3);
    unsetenv("OMP_NUM_THREADS");
    set_model_equations(0);
    set_busy_core_sampler(nullptr);
}

TEST(SolverThreads, TheDefaultTeamOfAFactorisationTakesAThreadForEachHundredMillionMultiplyAdds) {
    struct Case {
        double multiply_adds;
        int most, team;
    };
    const Case cases[] = {{0.0, 14, 1}, {-1.0, 14, 1},  {1.0e8, 14, 1},   {1.0e8 + 1.0, 14, 2},
                          {2.0e9, 14, 14}, {2.0e9, 7, 7}, {1.0e30, 14, 14}, {5.0e8, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.multiply_adds << " multiply-adds, at most " << c.most);
        EXPECT_EQ(team_for_work(c.multiply_adds, c.most), c.team);
    }
    // Outside the sampled default, the count of solver_threads.
    set_busy_core_sampler(no_core_busy);
    unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(solver_threads_for_work(1.0), omp_get_num_procs());
    setenv("OMP_NUM_THREADS", "3", 1);
    EXPECT_EQ(solver_threads_for_work(1.0e12), 3);
    unsetenv("OMP_NUM_THREADS");
    set_solver_threads(2);
    EXPECT_EQ(solver_threads_for_work(1.0e12), 2);
    set_solver_threads(0);
    set_busy_core_sampler(nullptr);
}

// /proc/stat lines of CPUs 0 to 3: user nice system idle iowait irq softirq
// steal, after a first sample of all zeros.
std::string stat_of(const std::vector<std::string> &cpus) {
    std::string text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (std::size_t c = 0; c < cpus.size(); ++c) text += "cpu" + std::to_string(c) + " " + cpus[c] + " 0 0\n";
    return text + "intr 12 3\nprocs_running 2\n";
}

TEST(SolverThreads, CoresBusyElsewhereAreTheOtherProgramsNonIdleTicksInCoresOfTheSample) {
    const std::string zero = stat_of({"0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0"});
    const std::vector<int> all = {0, 1, 2, 3};
    struct Case {
        const char *what;
        std::vector<std::string> after;
        std::vector<int> cpus;
        double own; // seconds of this process, at 100 ticks a second
        int busy;
    };
    const Case cases[] = {
        {"all idle", {"0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0"}, all, 0.0, 0},
        {"one busy loop", {"0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0", "9 0 1 0 0 0 0 0", "0 0 0 10 0 0 0 0"}, all, 0.0, 1},
        {"ours is not another's", {"10 0 0 0 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0"}, all,
         0.1, 0},
        {"two half cores make one", {"5 0 0 5 0 0 0 0", "0 0 5 5 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0"},
         all, 0.0, 1},
        {"iowait is idle, steal is not", {"0 0 0 2 8 0 0 0", "0 0 0 2 0 0 0 8", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0"},
         all, 0.0, 1},
        {"only the process's cores", {"10 0 0 0 0 0 0 0", "10 0 0 0 0 0 0 0", "0 0 0 10 0 0 0 0", "0 0 0 10 0 0 0 0"},
         {2, 3}, 0.0, 0},
        {"every core", {"10 0 0 0 0 0 0 0", "0 10 0 0 0 0 0 0", "0 0 0 0 0 10 0 0", "0 0 0 0 0 0 10 0"}, all, 0.0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(busy_cores_between(zero, stat_of(c.after), c.cpus, c.own, 100.0), c.busy);
    }
    // Nothing to read, or a CPU the texts do not hold: nobody is busy.
    EXPECT_EQ(busy_cores_between("", "", all, 0.0, 100.0), 0);
    EXPECT_EQ(busy_cores_between(zero, zero, {7}, 0.0, 100.0), 0);
    // Tasks running or waiting elsewhere: the procs_running count less ours.
    EXPECT_EQ(runnable_elsewhere(stat_of({}), 1), 1);
    EXPECT_EQ(runnable_elsewhere("cpu  1 2\nprocs_running 40\nprocs_blocked 3\n", 3), 37);
    EXPECT_EQ(runnable_elsewhere(stat_of({}), 5), 0);
    EXPECT_EQ(runnable_elsewhere("cpu  1 2\n", 1), 0);
    // This machine's own sample is a count of its cores.
    const int busy = cores_busy_elsewhere();
    EXPECT_GE(busy, 0);
    EXPECT_LE(busy, omp_get_num_procs());
}

} // namespace
} // namespace voran
