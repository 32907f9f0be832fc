// The machine's rate for the factorisation's dense tiles: one thread, then
// every given count of threads at once, each calling dgemm on a tile of its
// own with the BLAS at one thread (as the multifrontal factorisation does).
// The large fronts of a factorisation on a team cannot run faster than the
// total printed for the team's size.
//
//   dgemm_rate [ROWS COLUMNS RANK REPEATS [THREADS...]]
//
// Defaults: a tile of 1280 x 256 of rank 4000 (a contribution block's call
// on a front of about 10,000 rows), 20 repeats, threads 1, 8 and 15.
#include "fe/blas_kernels.hpp"
#include "kernel/thread_counts.hpp"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    const int m = argc > 1 ? std::atoi(argv[1]) : 1280;
    const int n = argc > 2 ? std::atoi(argv[2]) : 256;
    const int k = argc > 3 ? std::atoi(argv[3]) : 4000;
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 20;
    std::vector<int> teams;
    for (int a = 5; a < argc; ++a) teams.push_back(std::atoi(argv[a]));
    if (teams.empty()) teams = {1, 8, 15};
    if (m < 1 || n < 1 || k < 1 || repeats < 1) {
        std::fprintf(stderr, "usage: %s [ROWS COLUMNS RANK REPEATS [THREADS...]]\n", argv[0]);
        return 2;
    }
    const voran::OneBlasThread blas;
    const double flops = 2.0 * m * n * k * repeats;
    for (const int team : teams) {
        std::vector<double> rate(static_cast<std::size_t>(team), 0.0);
#pragma omp parallel num_threads(team)
        {
            std::vector<double> a(static_cast<std::size_t>(m) * k, 1.0 / 3.0), b(static_cast<std::size_t>(n) * k, 0.7),
                c(static_cast<std::size_t>(m) * n, 0.0);
            const double minus_one = -1.0, one = 1.0;
#pragma omp barrier
            const double t0 = omp_get_wtime();
            for (int r = 0; r < repeats; ++r)
                dgemm_("N", "T", &m, &n, &k, &minus_one, a.data(), &m, b.data(), &n, &one, c.data(), &m);
            rate[static_cast<std::size_t>(omp_get_thread_num())] = flops / (omp_get_wtime() - t0) * 1e-9;
        }
        double total = 0.0, least = rate[0];
        for (const double r : rate) {
            total += r;
            least = std::min(least, r);
        }
        std::printf("threads %2d: %6.1f GF/s in all, %5.1f GF/s a thread (slowest %5.1f)\n", team, total,
                    total / team, least);
    }
    return 0;
}
