#include "kernel/thread_counts.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>

namespace voran {
namespace {

TEST(SolverThreads, FollowTheFirstCountOfOmpNumThreadsElseEveryCore) {
    const int cores = omp_get_num_procs();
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
}

} // namespace
} // namespace voran
