#include "solvers/multifrontal_factor.hpp"
#include "solvers/multifrontal_solve.hpp"

#include "fe/blas_kernels.hpp"
#include "fe/crout.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/factor_reuse.hpp"
#include "solvers/factor_files.hpp"
#include "solvers/out_of_core_estimate.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"
#include "tests/solvers/mesh_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

// The BLAS's thread count that the level-3 calls of this program find: they
// pass through here on their way to OpenBLAS.
namespace {
std::atomic<int> most_blas_threads{0};
void note_blas_threads() {
    const int n = openblas_get_num_threads();
    int seen = most_blas_threads.load();
    while (n > seen && !most_blas_threads.compare_exchange_weak(seen, n)) {
    }
}
template <class F> F next_blas(const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }
} // namespace

extern "C" {
void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc) {
    static const auto next = next_blas<decltype(&dgemm_)>("dgemm_");
    note_blas_threads();
    next(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *beta, double *c, const int *ldc) {
    static const auto next = next_blas<decltype(&dsyrk_)>("dsyrk_");
    note_blas_threads();
    next(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}
void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const double *alpha, const double *a, const int *lda, double *b, const int *ldb) {
    static const auto next = next_blas<decltype(&dtrsm_)>("dtrsm_");
    note_blas_threads();
    next(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}
}

namespace voran {
namespace {

using testing::GridMesh;

// Dense symmetric reference, solved by Cholesky.
struct Dense {
    int32_t n = 0;
    std::vector<double> a; // full, column major
    double &operator()(int32_t i, int32_t j) { return a[static_cast<std::size_t>((j - 1) * n + i - 1)]; }
    std::vector<double> solve(std::vector<double> b) {
        std::vector<double> l = a;
        auto L = [&](int32_t i, int32_t j) -> double & { return l[static_cast<std::size_t>((j - 1) * n + i - 1)]; };
        for (int32_t j = 1; j <= n; ++j) {
            for (int32_t k = 1; k < j; ++k)
                for (int32_t i = j; i <= n; ++i) L(i, j) -= L(i, k) * L(j, k);
            const double d = std::sqrt(L(j, j));
            for (int32_t i = j; i <= n; ++i) L(i, j) /= d;
        }
        for (int32_t j = 1; j <= n; ++j) {
            b[j - 1] /= L(j, j);
            for (int32_t i = j + 1; i <= n; ++i) b[i - 1] -= L(i, j) * b[j - 1];
        }
        for (int32_t j = n; j >= 1; --j) {
            for (int32_t i = j + 1; i <= n; ++i) b[j - 1] -= L(i, j) * b[i - 1];
            b[j - 1] /= L(j, j);
        }
        return b;
    }
};

// The skyline solver of the finite-element library on the same matrix:
// column j holds rows j - h .. j - 1 above its diagonal, (i, j) at
// kld(j + 1) - (j - i).
std::vector<double> skyline_solve(Dense &a, const std::vector<double> &b) {
    const int32_t n = a.n;
    FArray<int64_t> kld(n + 1);
    kld(1) = 1;
    for (int32_t j = 1; j <= n; ++j) {
        int32_t first = j;
        for (int32_t i = 1; i < j; ++i)
            if (a(i, j) != 0.0) {
                first = i;
                break;
            }
        kld(j + 1) = kld(j) + (j - first);
    }
    const int64_t terms = kld(n + 1) - 1;
    FArray<double> vkgs(terms > 0 ? terms : 1), vkgd(n), vfg(n);
    for (int32_t j = 1; j <= n; ++j) {
        vkgd(j) = a(j, j);
        vfg(j) = b[static_cast<std::size_t>(j - 1)];
        for (int64_t q = kld(j); q < kld(j + 1); ++q) vkgs(q) = a(static_cast<int32_t>(j - (kld(j + 1) - q)), j);
    }
    FArray<int32_t> keb{1, n + 1}, kpb{1};
    int32_t ipiv = 0;
    sol0(vkgs.view(), vkgd.view(), vfg.view(), kld.view(), n, keb.view(), kpb.view(), 0, 0, 1,
         static_cast<int32_t>(terms), 1, 1, ipiv);
    return std::vector<double>(vfg.data(), vfg.data() + n);
}

double rel_diff(const std::vector<double> &x, const std::vector<double> &y) {
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        num = std::max(num, std::fabs(x[i] - y[i]));
        den = std::max(den, std::fabs(y[i]));
    }
    return num / den;
}

// A screen up to the listing note that names the null pivots left at 0
// (the vocabulary is not loaded here: the note shows its key).  The note
// comes once for the same set of equations, after the first solve only.
std::string before_zero_pivot_note(const std::string &screen) {
    const std::size_t at = screen.find("PIVNULSOL0");
    if (at == std::string::npos) return screen;
    const std::size_t blank = screen.rfind("\n      \n", at);
    return screen.substr(0, blank == std::string::npos ? at : blank + 1);
}

// A grid model (3 components a node, base nodes fixed) set up for the
// multifrontal solver and assembled with SPD element matrices M M^T; the
// same matrix is kept dense.  `scale(eq)` multiplies row and column eq.
class Multifrontal : public testing::Sandbox {
  protected:
    GridMesh g;
    Dense dense;
    bool keep_dense = true; // false: models too large for the dense reference
    int32_t compaction = 1; // 0: the pattern's rows outlive the factorisation, as modules that factorise again need
    std::vector<double> rhs;
    // The equations without stiffness of the last assembly: no load reaches
    // them (a load on one stops the solve).
    std::function<bool(int32_t)> unloaded;

    void build(int32_t nx, int32_t ny, int32_t nz, int32_t ignd, int32_t iio,
               const std::function<double(int32_t)> &scale = nullptr,
               const std::function<bool(int32_t)> &zero_eq = nullptr, int32_t isolv = 1) {
        g = testing::make_grid(nx, ny, nz);
        const int32_t base = (nx + 1) * (ny + 1);
        g.install(3, [base](int32_t n, int32_t) { return n <= base; });
        types::isolv = isolv;
        types::ignd = ignd;
        types::iio = iio;
        stat_fac::cmp_data = compaction;
        tolmul.factor = 20.0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        assemble(scale, zero_eq);
    }

    void assemble(const std::function<double(int32_t)> &scale, const std::function<bool(int32_t)> &zero_eq) {
        using namespace tab_mul;
        const int32_t n = g.neq;
        dense.n = keep_dense ? n : 0;
        dense.a.assign(keep_dense ? static_cast<std::size_t>(n) * n : 0, 0.0);
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        FView<double> vmat = solver_matrix_values();
        for (int32_t e = 1; e <= g.nelt; ++e) {
            std::vector<int32_t> loce;
            for (int32_t nd : g.elements[static_cast<std::size_t>(e - 1)])
                for (int32_t d = model::kdlnc(nd) + 1; d <= model::kdlnc(nd + 1); ++d) loce.push_back(model::kneq(d));
            const int32_t m = static_cast<int32_t>(loce.size());
            std::vector<double> b(static_cast<std::size_t>(m) * m);
            for (double &v : b) v = u(gen);
            FArray<double> ke(static_cast<int64_t>(m) * (m + 1) / 2);
            FArray<int32_t> kloce(m);
            for (int32_t i = 1; i <= m; ++i) kloce(i) = loce[static_cast<std::size_t>(i - 1)];
            for (int32_t j = 1; j <= m; ++j)
                for (int32_t i = 1; i <= j; ++i) {
                    double s = 0.0;
                    for (int32_t t = 0; t < m; ++t)
                        s += b[static_cast<std::size_t>(t * m + i - 1)] * b[static_cast<std::size_t>(t * m + j - 1)];
                    const int32_t ri = kloce(i), rj = kloce(j);
                    if (scale && ri > 0) s *= scale(ri);
                    if (scale && rj > 0) s *= scale(rj);
                    if (zero_eq && ((ri > 0 && zero_eq(ri)) || (rj > 0 && zero_eq(rj)))) s = 0.0;
                    ke(i + static_cast<int64_t>(j) * (j - 1) / 2) = s;
                    if (keep_dense && ri > 0 && rj > 0) {
                        dense(ri, rj) += s;
                        if (ri != rj) dense(rj, ri) += s;
                    }
                }
            askcsc(n, m, kloce.view(), kjcn.view(), kicn.view(), vaval.view(), kbjcn.view(), kbicn.view(), vmat,
                   knb.view(), kp1.view(), ke.view());
        }
        rhs.assign(static_cast<std::size_t>(n), 0.0);
        unloaded = zero_eq;
        for (int32_t i = 1; i <= n; ++i)
            rhs[static_cast<std::size_t>(i - 1)] = zero_eq && zero_eq(i) ? 0.0 : std::sin(1.0 + i);
    }

    // The matrix assembled again on the same set-up, as a module's next
    // iteration does: module matrix and solver copy cleared first.
    void reassemble(const std::function<double(int32_t)> &scale, const std::function<bool(int32_t)> &zero_eq) {
        for (int64_t q = 1; q <= tab_mul::vaval.size(); ++q) tab_mul::vaval(q) = 0.0;
        for (int64_t q = stat_fac::tamponr + 1; q <= tab_mul::vbaval.size(); ++q) tab_mul::vbaval(q) = 0.0;
        assemble(scale, zero_eq);
    }

    void call(int32_t iopt, FArray<double> &vfg) {
        FArray<double> none(1);
        FArray<int64_t> kld(2);
        FArray<int32_t> keb(1), kpb(1);
        int_sol::resou(none.view(), none.view(), none.view(), vfg.view(), kld.view(), g.neq, keb.view(), kpb.view(),
                       0, 1, 1, 1, iopt, asse, tab_mul::vaval.view());
    }

    // Factorises and solves for rhs; iopt 2 as well when refine.
    std::vector<double> solve(bool refine = false) {
        FArray<double> vfg(g.neq);
        for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = rhs[static_cast<std::size_t>(i - 1)];
        call(0, vfg);
        call(1, vfg);
        if (refine) call(2, vfg);
        return std::vector<double>(vfg.data(), vfg.data() + g.neq);
    }

    // Solves the factor in place for `count` more right-hand sides, one
    // after another; their solutions end to end.
    std::vector<double> solve_more(int32_t count) {
        std::vector<double> all;
        FArray<double> vfg(g.neq);
        for (int32_t r = 1; r <= count; ++r) {
            for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = unloaded && unloaded(i) ? 0.0 : std::cos(0.5 * r + i);
            call(1, vfg);
            all.insert(all.end(), vfg.data(), vfg.data() + g.neq);
        }
        return all;
    }

    void TearDown() override {
        acdir = Acdir{};
        set_solver_threads(0);
        parallel_solve_min_factor = int64_t(1) << 21;
        testing::Sandbox::TearDown();
    }

    void close_factor_files() {
        if (stofac::mfacr != 0) ficclo(stofac::mfacr);
        if (stofac::mfaci != 0) ficclo(stofac::mfaci);
        stofac::mfacr = stofac::mfaci = 0;
    }
};

TEST_F(Multifrontal, InMemorySolveMatchesTheDenseReferenceForEveryOrdering) {
    for (int32_t ignd : {0, 1, 2}) {
        SCOPED_TRACE(ignd);
        build(4, 3, 5, ignd, 0);
        const std::vector<double> x = solve();
        EXPECT_LT(rel_diff(x, dense.solve(rhs)), 1e-10);
        EXPECT_LT(rel_diff(x, skyline_solve(dense, rhs)), 1e-10);
        EXPECT_EQ(stat_fac::totfac, tab_mul::kaptn(stat_fac::nphase + 1) - 1);
        EXPECT_EQ(types::gerpiv, 1);
    }
}

TEST_F(Multifrontal, LargeFrontsTakeTheBlasPathsAndStillMatchTheDenseReference) {
    // Separators of a 7 x 7 x 8 grid: fronts of more than 128 rows and 64
    // pivots (panels, trailing dgemm, tiled contribution blocks, dtpsv).
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        build(7, 7, 8, 2, iio);
        int32_t max_npiv = 0, max_order = 0, pos = 0;
        for (int32_t k = 1; k <= stat_fac::nphase; ++k) {
            const int32_t npiv = std::abs(tab_mul::kne(k));
            pos += npiv;
            max_npiv = std::max(max_npiv, npiv);
            max_order = std::max(max_order, tab_mul::knv(std::abs(tab_mul::kp(pos))));
        }
        EXPECT_GT(max_npiv, 64);
        EXPECT_GT(max_order, 130);
        const std::vector<double> x = solve();
        EXPECT_LT(rel_diff(x, dense.solve(rhs)), 1e-10);
        close_factor_files();
    }
}

TEST_F(Multifrontal, TheBlasRunsOnOneThreadUnderEveryTeamWhateverTheUsersCount) {
    // A user's BLAS count of 4 (OPENBLAS_NUM_THREADS, which the program then
    // leaves to the BLAS): the factorisation and the solve call it on one
    // thread, one team member or many, and give the count back.
    const TeamThresholds usual = team_thresholds;
    team_thresholds = {0.0, dense_tile};
    keep_dense = false;
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        set_solver_threads(threads);
        build(7, 7, 8, 2, 0);
        openblas_set_num_threads(4);
        most_blas_threads = 0;
        solve();
        EXPECT_EQ(most_blas_threads.load(), 1);
        EXPECT_EQ(openblas_get_num_threads(), 4);
        openblas_set_num_threads(1);
        close_factor_files();
    }
    team_thresholds = usual;
}

bool same_bits(const std::vector<double> &x, const std::vector<double> &y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
}

// Ordering and zero rows of a thread-count comparison; the cases are
// separate tests so that they run side by side.
struct ThreadCountCase {
    int32_t ignd, null_every;
};

class MultifrontalThreadCounts : public Multifrontal, public ::testing::WithParamInterface<ThreadCountCase> {};

TEST_P(MultifrontalThreadCounts, FactorsAndSolutionsAreBitIdenticalForAnyThreadCount) {
    // Separators of a 9 x 10 x 12 grid: fronts of several tiles of 256 rows
    // and pivot blocks of several tiles, so that every tiled kernel runs on
    // several threads (every front of 256 rows or more starts a team), the
    // subtrees below them on worker threads; zero rows put null pivots into
    // the large fronts.  The factors in memory, and the solutions in memory
    // and out of core (several blocks of records, each with subtrees of its
    // own, read ahead while the team works), are those of one thread, for
    // three right-hand sides.
    keep_dense = false;
    const TeamThresholds usual = team_thresholds;
    team_thresholds = {0.0, dense_tile};
    openblas_set_num_threads(1);
    parallel_solve_min_factor = 0;
    {
        const ThreadCountCase c = GetParam();
        SCOPED_TRACE(::testing::Message() << "ordering " << c.ignd << ", zero rows every " << c.null_every);
        auto zero = [&c](int32_t eq) { return c.null_every > 0 && eq % c.null_every == 0; };
        std::vector<double> factor_1, x_1, more_1;
        for (int32_t iio : {0, 1})
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(::testing::Message() << "iio " << iio << ", threads " << threads);
                set_solver_threads(threads);
                build(9, 10, 12, c.ignd, iio, nullptr, zero);
                const std::vector<double> x = solve(true);
                const std::vector<double> more = solve_more(2);
                if (iio == 0) {
                    const std::vector<double> factor(tab_mul::vbaval.data(),
                                                     tab_mul::vbaval.data() + stat_fac::totfac);
                    if (threads == 1) {
                        factor_1 = factor;
                        x_1 = x;
                        more_1 = more;
                        int32_t max_order = 0, max_npiv = 0, max_below = 0, pos = 0;
                        for (int32_t k = 1; k <= stat_fac::nphase; ++k) {
                            const int32_t npiv = std::abs(tab_mul::kne(k));
                            pos += npiv;
                            const int32_t order = tab_mul::knv(std::abs(tab_mul::kp(pos)));
                            max_npiv = std::max(max_npiv, npiv);
                            max_order = std::max(max_order, order);
                            max_below = std::max(max_below, order - npiv);
                        }
                        // Several tiles of pivots and of rows below them,
                        // in the factorisation and in the solves.
                        EXPECT_GT(max_order, dense_tile);
                        EXPECT_GT(max_npiv, 300);
                        EXPECT_GT(max_below, dense_tile);
                        // The backward error of the solution, from the refinement.
                        if (c.null_every == 0) {
                            EXPECT_LT(stat_fac::scres_i, 1e-13);
                        }
                    } else {
                        EXPECT_TRUE(same_bits(factor, factor_1));
                        EXPECT_GT(multifrontal_subtrees_of_last_run(), 1);
                        EXPECT_GT(solve_subtrees_of_last_solve, 1);
                    }
                } else if (threads > 1) {
                    int32_t blocks = 1;
                    for (int32_t k = 1; k <= stat_fac::nphase; ++k) blocks += tab_mul::kne(k) < 0;
                    EXPECT_GT(blocks, 2);
                    EXPECT_GT(multifrontal_subtrees_of_last_run(), 1);
                    EXPECT_GT(solve_subtrees_of_last_solve, blocks);
                    EXPECT_GE(solve_blocks_read_of_last_solve, blocks);
                    EXPECT_EQ(solve_reads_ahead_of_last_solve, solve_blocks_read_of_last_solve - 1);
                }
                EXPECT_TRUE(same_bits(x, x_1));
                EXPECT_TRUE(same_bits(more, more_1));
                close_factor_files();
            }
    }
    team_thresholds = usual;
}

INSTANTIATE_TEST_SUITE_P(OrderingsAndNullPivots, MultifrontalThreadCounts,
                         ::testing::Values(ThreadCountCase{2, 0}, ThreadCountCase{0, 0}, ThreadCountCase{2, 41}),
                         [](const ::testing::TestParamInfo<ThreadCountCase> &info) {
                             return "Ordering" + std::to_string(info.param.ignd) + "ZeroRowsEvery" +
                                    std::to_string(info.param.null_every);
                         });

TEST_F(Multifrontal, OutOfCoreSolvesOnAnyTeamGiveTheOneThreadBitsAndStopAlikeOnAShortFile) {
    // Long bars: many blocks of records, each with subtrees of its own, and
    // null pivots.  Three right-hand sides give the bits of one thread (and
    // of the in-memory solve), reading the same blocks; then the real factor
    // file loses its records
    // from the middle block on, and the solve stops at its first record with
    // the message of one thread, also when the team reads that block ahead.
    keep_dense = false;
    openblas_set_num_threads(1);
    parallel_solve_min_factor = 0;
    auto zero = [](int32_t eq) { return eq % 37 == 0; };
    build(2, 2, 40, 0, 0, nullptr, zero);
    const std::vector<double> in_memory = solve(), more_in_memory = solve_more(2);
    std::string said_1;
    int32_t reads_1 = 0;
    for (int threads : {1, 2, 8, 15}) {
        SCOPED_TRACE(::testing::Message() << "threads " << threads);
        set_solver_threads(threads);
        build(2, 2, 40, 0, 1, nullptr, zero);
        EXPECT_TRUE(same_bits(solve(), in_memory));
        EXPECT_TRUE(same_bits(solve_more(2), more_in_memory));
        const int32_t blocks = rec_param::tbloc_rec;
        ASSERT_GT(blocks, 4);
        const int32_t reads = solve_blocks_read_of_last_solve;
        if (threads == 1) {
            reads_1 = reads;
            // The work space keeps some blocks, not all, for the backward pass.
            EXPECT_GT(reads, blocks);
            EXPECT_LT(reads, 2 * blocks - 1);
            EXPECT_EQ(solve_reads_ahead_of_last_solve, 0);
        } else {
            EXPECT_EQ(reads, reads_1);
            // Subtrees in many blocks (a block holding one chain has none).
            EXPECT_GT(solve_subtrees_of_last_solve, blocks / 2);
            // Every block but the first read ahead, forward and backward.
            EXPECT_EQ(solve_reads_ahead_of_last_solve, reads - 1);
        }
        const int32_t lost = rec_param::bloc_rec.first_r(blocks / 2 + 1);
        ASSERT_EQ(io_truncate_direct(stofac::mfacr, lost - 1), IO_OK);
        FArray<double> vfg(g.neq);
        const std::size_t mark = screen().size();
        EXPECT_EQ(testing::exit_status_of([&] { call(1, vfg); }), 1);
        const std::string said = screen().substr(mark);
        EXPECT_NE(said.find("record " + std::to_string(lost) + " "), std::string::npos) << said;
        if (threads == 1) {
            said_1 = said;
        } else {
            EXPECT_EQ(said, said_1);
            EXPECT_EQ(solve_reads_ahead_of_last_solve, blocks / 2);
        }
        close_factor_files();
    }
}

// Everything the factorisation leaves in memory: the factor, its integer
// records, the record places and the pivot order (null pivots negated).
struct FactorImage {
    std::vector<double> values;
    std::vector<int64_t> places;
    std::vector<int32_t> records;
    bool operator==(const FactorImage &o) const {
        return values.size() == o.values.size() &&
               (values.empty() || std::memcmp(values.data(), o.values.data(), values.size() * sizeof(double)) == 0) &&
               places == o.places && records == o.records;
    }
};

FactorImage factor_image(int32_t neq) {
    using namespace tab_mul;
    FactorImage f;
    const int32_t nphase = stat_fac::nphase;
    f.values.assign(vbaval.data(), vbaval.data() + (kaptn(nphase + 1) - 1));
    for (int32_t k = 1; k <= nphase + 1; ++k) {
        f.places.push_back(klptn(k));
        f.places.push_back(kaptn(k));
    }
    f.records.assign(kbicn.data(), kbicn.data() + (klptn(nphase + 1) - 1));
    for (int32_t p = 1; p <= neq; ++p) f.records.push_back(kp(p));
    return f;
}

TEST_F(Multifrontal, SubtreesOnWorkerThreadsLeaveTheOneThreadFactorBitForBit) {
    // Long bars give many independent subtrees; zero rows give null pivots
    // inside them (records shorter than planned, moved down when placed),
    // with the count reported once.  In memory the factor, its records and
    // places, and the solution (solved by subtrees too) are those of one
    // thread; out of core, where each block of records has subtrees of its
    // own, the solution is.
    struct Case {
        int32_t nx, ny, nz, ignd;
        int32_t null_every; // 0: no zero rows
    };
    const Case cases[] = {{2, 2, 40, 0, 0}, {2, 2, 40, 1, 0}, {2, 3, 30, 2, 0}, {3, 3, 24, 2, 23}, {2, 2, 40, 0, 31}};
    keep_dense = false;
    esexe.mexe = 1;
    esexe.listing_unit = 6;
    openblas_set_num_threads(1); // as the program sets it
    parallel_solve_min_factor = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " ordering " << c.ignd);
        auto zero = [&c](int32_t eq) { return c.null_every > 0 && eq % c.null_every == 0; };
        FactorImage f_1;
        std::vector<double> x_1;
        std::string screen_1;
        for (int32_t iio : {0, 1})
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(::testing::Message() << "iio " << iio << ", threads " << threads);
                set_solver_threads(threads);
                const std::size_t mark = screen().size();
                build(c.nx, c.ny, c.nz, c.ignd, iio, nullptr, zero);
                const std::vector<double> x = solve();
                const std::string said = screen().substr(mark);
                if (iio == 0 && threads == 1) {
                    f_1 = factor_image(g.neq);
                    x_1 = x;
                    screen_1 = said;
                    EXPECT_EQ(multifrontal_subtrees_of_last_run(), 0);
                    for (int32_t eq = 1; eq <= g.neq; ++eq)
                        if (zero(eq)) {
                            EXPECT_EQ(x[static_cast<std::size_t>(eq - 1)], 0.0);
                        }
                } else if (iio == 0) {
                    EXPECT_GT(multifrontal_subtrees_of_last_run(), 1);
                    EXPECT_GT(solve_subtrees_of_last_solve, 1);
                    EXPECT_TRUE(factor_image(g.neq) == f_1);
                } else if (threads > 1) {
                    int32_t blocks = 1;
                    for (int32_t k = 1; k <= stat_fac::nphase; ++k) blocks += tab_mul::kne(k) < 0;
                    EXPECT_GT(blocks, 2);
                    EXPECT_GT(multifrontal_subtrees_of_last_run(), 1);
                }
                EXPECT_TRUE(same_bits(x, x_1));
                EXPECT_EQ(before_zero_pivot_note(said), before_zero_pivot_note(screen_1));
                close_factor_files();
            }
        if (c.null_every > 0) {
            EXPECT_NE(screen_1.find("PIVOT(S) NUL(S)"), std::string::npos);
        }
    }
}

TEST_F(Multifrontal, ARunThatMeetsTheLastRunsEntriesTakesBackItsSubtreesWithTheBitsOfAFreshFactorisation) {
    // A sequence of matrices on one structure, as Newton iterations give
    // them: the same matrix three times, then entries scaled in a growing
    // zone of equations, a repeat, a smaller zone again.  Each run of the
    // sequence gives the factor, records, places, pivot order, solution and
    // null-pivot line of a fresh factorisation of its matrix, on one thread
    // and with subtrees on worker threads, with zero rows (null pivots in
    // the subtrees taken back) and without.  The third run takes the whole
    // tree back, and so does a run that repeats the last one's matrix; the
    // first change after unchanged runs takes back subtrees whose blocks the
    // hedge kept.  Every kernel and comparison that can go on the team does.
    const TeamThresholds usual = team_thresholds;
    team_thresholds.work = 0.0;
    struct Case {
        int32_t nx, ny, nz, ignd, null_every;
    };
    const Case cases[] = {{3, 3, 24, 2, 0}, {3, 3, 24, 2, 23}, {4, 4, 12, 0, 0}};
    using Scale = std::function<double(int32_t)>;
    auto zone = [](int32_t from, int32_t to) -> Scale {
        return [from, to](int32_t eq) { return eq >= from && eq <= to ? 1.25 : 1.0; };
    };
    keep_dense = false;
    compaction = 0;
    esexe.mexe = 1;
    esexe.listing_unit = 6;
    openblas_set_num_threads(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " ordering " << c.ignd
                                          << " zero rows every " << c.null_every);
        auto zero = [&c](int32_t eq) { return c.null_every > 0 && eq % c.null_every == 0; };
        build(c.nx, c.ny, c.nz, c.ignd, 0, nullptr, zero);
        const int32_t n = g.neq;
        const std::vector<Scale> steps = {nullptr,           nullptr,           nullptr, zone(1, n / 10),
                                          zone(1, n / 10),   zone(1, n / 4),    zone(n / 2, n / 2 + 5),
                                          zone(1, n / 10)};
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(::testing::Message() << "threads " << threads);
            set_solver_threads(threads);
            // Fresh factorisations of each matrix.
            std::vector<FactorImage> fresh;
            std::vector<std::vector<double>> fresh_x;
            std::vector<std::string> fresh_said;
            for (const Scale &s : steps) {
                build(c.nx, c.ny, c.nz, c.ignd, 0, s, zero);
                const std::size_t mark = screen().size();
                fresh_x.push_back(solve());
                fresh_said.push_back(screen().substr(mark));
                fresh.push_back(factor_image(n));
                EXPECT_EQ(factor_reuse().fronts_taken_back(), 0);
            }
            // The sequence on one set-up.
            build(c.nx, c.ny, c.nz, c.ignd, 0, nullptr, zero);
            for (std::size_t t = 0; t < steps.size(); ++t) {
                SCOPED_TRACE(::testing::Message() << "run " << t + 1);
                if (t > 0) reassemble(steps[t], zero);
                const std::size_t mark = screen().size();
                EXPECT_TRUE(same_bits(solve(), fresh_x[t]));
                EXPECT_EQ(before_zero_pivot_note(screen().substr(mark)), before_zero_pivot_note(fresh_said[t]));
                EXPECT_TRUE(factor_image(n) == fresh[t]);
                const int32_t back = factor_reuse().fronts_taken_back();
                if (t < 2) {
                    EXPECT_EQ(back, 0);
                } else if (t == 2 || t == 4) {
                    EXPECT_EQ(back, stat_fac::nphase);
                } else {
                    EXPECT_GT(back, 0);
                    EXPECT_LT(back, stat_fac::nphase);
                }
            }
        }
        if (c.null_every > 0) {
            EXPECT_NE(screen().find("PIVOT(S) NUL(S)"), std::string::npos);
        }
    }
    team_thresholds = usual;
}

TEST_F(Multifrontal, APivotRefusedInAWorkersSubtreeGivesTheOneThreadMessageAndAbandon) {
    // The worker gives its subtree up; the walk factorises it again on the
    // calling thread, prints message 100 for the same equation and abandons,
    // in memory and out of core.
    esexe.mexe = 1;
    esexe.listing_unit = 6;
    openblas_set_num_threads(1);
    for (int32_t iio : {0, 1}) {
        std::string said_1;
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(::testing::Message() << "iio " << iio << ", threads " << threads);
            set_solver_threads(threads);
            build(2, 2, 40, 2, iio);
            using namespace tab_mul;
            // The first pivot of the order: in the first front, a leaf.
            const int32_t e = kp(1);
            FView<double> vmat = solver_matrix_values();
            for (int64_t q = kbjcn(e); q < kbjcn(e) + knb(e); ++q)
                if (kbicn(q) == e) vmat(q) = -std::fabs(vmat(q)) - 1e3;
            int_sol::setpiv(2);
            const std::size_t mark = screen().size();
            int64_t icur = stat_fac::tamponi + 1, rcur = stat_fac::tamponr + 1;
            (iio == 0 ? fac_multi : fac_multi_io)(g.neq, kbicn.view(), vbaval.view(), knb.view(), klptn.view(),
                                                  kaptn.view(), icur, rcur, kna.view(), kne.view(), kp.view(),
                                                  kp1.view());
            EXPECT_EQ(types::gerpiv, -2);
            const std::string said = screen().substr(mark);
            if (threads == 1) {
                said_1 = said;
                EXPECT_FALSE(said.empty());
            } else {
                EXPECT_GT(multifrontal_subtrees_of_last_run(), 1);
                EXPECT_EQ(said, said_1);
            }
            close_factor_files();
        }
    }
}

// The column loop of a diagonal block, as the factorisation's: upper
// triangle from the lower one, then one column after another.
bool factor_block(std::vector<double> &f, int j, int ps, int pe) {
    auto at = [&](int r, int c) -> double & { return f[static_cast<std::size_t>(c - 1) * j + (r - 1)]; };
    for (int c = ps; c < pe; ++c)
        for (int r = c + 1; r <= pe; ++r) at(c, r) = at(r, c);
    for (int c = ps; c <= pe; ++c) {
        if (at(c, c) <= 0.0) return false;
        const double s = std::sqrt(at(c, c));
        at(c, c) = s;
        for (int r = c + 1; r <= pe; ++r) at(r, c) /= s;
        for (int col = c + 1; col <= pe; ++col)
            for (int r = c + 1; r <= pe; ++r) at(r, col) -= at(r, c) * at(c, col) / s;
    }
    return true;
}

TEST(DenseTiles, TiledFrontsGiveTheSameBitsOnAnyTeamAndTheDenseFactor) {
    // Fronts of one to several tiles, pivot blocks ending inside a tile or on
    // its edge, null pivots set aside (rows npe+1..s), contribution blocks
    // around the tile size, and a front past the order of the wider tiles;
    // the team on every call.  The factor is the dense Cholesky of the pivot
    // block with the rows below it solved, and the contribution block is
    // C - L21 L21^T.  What the calls report as final is copied at once and
    // must be what F holds at the end, each entry reported once.
    openblas_set_num_threads(1);
    const TeamThresholds usual = team_thresholds;
    team_thresholds.work = 0.0;
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    struct Shape {
        int j, npe, s;
    };
    for (const Shape sh : {Shape{100, 100, 100}, Shape{300, 300, 300}, Shape{700, 333, 333}, Shape{600, 64, 64},
                           Shape{513, 256, 256}, Shape{900, 512, 512}, Shape{700, 300, 333}, Shape{450, 200, 390},
                           Shape{4200, 260, 260}}) {
        SCOPED_TRACE(::testing::Message() << "j " << sh.j << ", npe " << sh.npe << ", s " << sh.s);
        const int j = sh.j, npe = sh.npe, s = sh.s, ncb = j - s;
        std::vector<double> a(static_cast<std::size_t>(j) * j);
        for (double &v : a) v = u(gen);
        for (int c = 0; c < j; ++c) a[static_cast<std::size_t>(c) * j + c] = 2.0 * j;
        for (int c = 0; c < j; ++c)
            for (int r = 0; r < c; ++r) a[static_cast<std::size_t>(c) * j + r] = a[static_cast<std::size_t>(r) * j + c];
        auto entry = [j](std::vector<double> &m, int r, int c) -> double & {
            return m[static_cast<std::size_t>(c - 1) * j + (r - 1)];
        };
        std::vector<double> one_thread;
        for (int threads : {1, 2, 3, 8}) {
            std::vector<double> f = a;
            // Copies made by the calls, and how often each entry was reported.
            std::vector<double> seen(f.size(), std::nan("")), times(f.size(), 0.0);
            std::mutex guard;
            auto report = [&](int r, int c) {
                const std::lock_guard<std::mutex> hold(guard);
                seen[static_cast<std::size_t>(c - 1) * j + (r - 1)] = entry(f, r, c);
                times[static_cast<std::size_t>(c - 1) * j + (r - 1)] += 1.0;
            };
            FrontTileCalls calls;
            calls.diagonal = [&](int ps, int pe) { return factor_block(f, j, ps, pe); };
            calls.update = ncb >= 64;
            calls.pivots_done = [&] {
                for (int c = 1; c <= npe; ++c)
                    for (int r = c; r <= npe; ++r) report(r, c);
            };
            calls.rows_done = [&](int r0, int h) {
                for (int c = 1; c <= npe; ++c)
                    for (int r = s + 1 + r0; r <= s + r0 + h; ++r) report(r, c);
            };
            calls.update_done = [&](int r0, int c0, int h, int w) {
                for (int c = s + 1 + c0; c <= s + c0 + w; ++c)
                    for (int r = std::max(c, s + 1 + r0); r <= s + r0 + h; ++r) report(r, c);
            };
            ASSERT_TRUE(tiled_front(threads, j, npe, s, 64, f.data(), calls));
            // What is kept of F: its lower triangle.
            std::vector<double> lower;
            int wrong_reports = 0;
            for (int c = 1; c <= j; ++c)
                for (int r = c; r <= j; ++r) {
                    lower.push_back(entry(f, r, c));
                    const bool kept = (c <= npe && (r <= npe || r > s)) || (calls.update && c > s);
                    const std::size_t at = static_cast<std::size_t>(c - 1) * j + (r - 1);
                    if (times[at] != (kept ? 1.0 : 0.0) || (kept && !same_bits({seen[at]}, {entry(f, r, c)})))
                        ++wrong_reports;
                }
            EXPECT_EQ(wrong_reports, 0) << threads;
            if (threads == 1) {
                one_thread = lower;
                // L L^T rebuilds the pivot columns, and the contribution block
                // is what they leave; the null pivots' rows and columns are
                // untouched.  (Every fifth row of the largest front.)
                const int step = j > 2000 ? 5 : 1;
                double worst = 0.0;
                for (int c = 1; c <= j; ++c)
                    for (int r = c; r <= j; r += step) {
                        const bool null_row = r > npe && r <= s, null_column = c > npe && c <= s;
                        if (null_row || null_column) {
                            worst = std::max(worst, std::fabs(entry(f, r, c) - entry(a, r, c)));
                            continue;
                        }
                        if (c > s && !calls.update) continue;
                        double sum = 0.0;
                        for (int t = 1; t <= std::min(c, npe); ++t) sum += entry(f, r, t) * entry(f, c, t);
                        const double want = entry(a, r, c);
                        const double got = c <= npe ? sum : sum + entry(f, r, c);
                        worst = std::max(worst, std::fabs(got - want));
                    }
                EXPECT_LT(worst, 1e-12 * j);
            } else {
                EXPECT_TRUE(same_bits(lower, one_thread)) << threads;
            }
        }
    }
    team_thresholds = usual;
}

TEST(DenseTiles, ARefusedPivotStopsTheTilesAfterIt) {
    // Column 300 (second tile) has no positive pivot: the first tile is
    // factorised, the call says so and the last tile is not factorised (its
    // diagonal 4 loses at most the 0.25 of the first tile's update).
    openblas_set_num_threads(1);
    const TeamThresholds usual = team_thresholds;
    team_thresholds.work = 0.0;
    const int j = 600, npe = 600;
    std::vector<double> a(static_cast<std::size_t>(j) * j, 0.0);
    for (int c = 0; c < j; ++c) a[static_cast<std::size_t>(c) * j + c] = c == 299 ? -1.0 : 4.0;
    a[599] = a[static_cast<std::size_t>(599) * j] = 1.0;
    for (int threads : {1, 8}) {
        std::vector<double> f = a;
        int refused_at = 0;
        FrontTileCalls calls;
        calls.diagonal = [&](int ps, int pe) {
            if (!factor_block(f, j, ps, pe)) {
                refused_at = ps;
                return false;
            }
            return true;
        };
        EXPECT_FALSE(tiled_front(threads, j, npe, npe, 64, f.data(), calls));
        EXPECT_EQ(refused_at, 257);
        EXPECT_EQ(f[0], 2.0);
        EXPECT_GE(f[static_cast<std::size_t>(599) * j + 599], 3.75);
    }
    team_thresholds = usual;
}

TEST(DenseTiles, CopiesOnATeamCopyEveryByteOfEachRangeAndNothingElse) {
    // Ranges empty, shorter than a piece, of a piece and a byte, and of
    // several pieces and a few bytes, packed one after another in the
    // target between guard bytes.
    const std::vector<std::size_t> sizes = {0, 3, 1000, (std::size_t{1} << 20) + 1, 0, 5 * (std::size_t{1} << 20) + 7};
    std::size_t total = 0;
    for (std::size_t n : sizes) total += n + 1;
    std::vector<unsigned char> from(total);
    for (std::size_t i = 0; i < total; ++i) from[i] = static_cast<unsigned char>((i * 131 + 7) % 251);
    for (int team : {1, 3, 8}) {
        std::vector<unsigned char> to(total, 0xEE);
        std::vector<CopyRange> ranges;
        std::size_t at = 0;
        for (std::size_t n : sizes) {
            ranges.push_back({to.data() + at, from.data() + at, n});
            at += n + 1;
        }
        copy_on_team(team, ranges);
        at = 0;
        for (std::size_t n : sizes) {
            for (std::size_t i = at; i < at + n; ++i) ASSERT_EQ(to[i], from[i]) << "team " << team << ", byte " << i;
            ASSERT_EQ(to[at + n], 0xEE) << "team " << team << ", guard after " << n << " bytes";
            at += n + 1;
        }
    }
}

TEST_F(Multifrontal, OutOfCoreFactorsGiveTheInMemorySolutionBitForBit) {
    // 50 reals a record, so that blocks span several records.
    acdir.ndir = 100;
    acdir.iclb = 2;
    build(4, 4, 4, 0, 0);
    const std::vector<double> in_memory = solve();
    const int64_t totfac = stat_fac::totfac;

    build(4, 4, 4, 0, 1);
    ASSERT_EQ(stofac::trec, 50);
    ASSERT_GT(rec_param::tbloc_rec, 2);
    const std::vector<double> out_of_core = solve();
    EXPECT_EQ(out_of_core, in_memory);
    EXPECT_EQ(stat_fac::totfac, totfac);
    // The records written are those the estimate planned.
    using rec_param::bloc_rec;
    EXPECT_EQ(bloc_rec.last_r(rec_param::tbloc_rec), rec_param::nrec_r);
    EXPECT_EQ(bloc_rec.last_i(rec_param::tbloc_rec), rec_param::nrec_i);
    for (int32_t b = 2; b <= rec_param::tbloc_rec; ++b) EXPECT_EQ(bloc_rec.first_r(b), bloc_rec.last_r(b - 1) + 1);
    for (int32_t k = 1; k <= stat_fac::nphase; ++k) EXPECT_GT(tab_mul::klptn(k), 0);

    // A second right-hand side with the same factor files.
    FArray<double> vfg(g.neq);
    for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = 1.0;
    call(1, vfg);
    std::vector<double> ones(static_cast<std::size_t>(g.neq), 1.0);
    EXPECT_LT(rel_diff(std::vector<double>(vfg.data(), vfg.data() + g.neq), dense.solve(ones)), 1e-10);
    close_factor_files();
}

TEST_F(Multifrontal, RefinementReachesTheBackwardErrorTargetOnAnIllConditionedMatrix) {
    // Rows and columns scaled from 1e-5 to 1e5: condition number near 1e20
    // times that of the unscaled matrix.
    auto scale = [](int32_t eq) { return std::pow(10.0, (eq * 7) % 11 - 5); };
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        build(3, 3, 4, 0, iio, scale);
        stat_fac::nbiter = -1;
        solve(true);
        const double target = 20.0 * 2.220446049250313e-16;
        const double final_omega = stat_fac::nbiter > 0 ? stat_fac::scres_f : stat_fac::scres_i;
        EXPECT_LT(final_omega, target);
        EXPECT_EQ(stat_fac::stop_voran, 0);

        // From x = 0 the first evaluation gives omega = 1; corrections follow.
        FArray<double> x(g.neq), b(g.neq);
        for (int32_t i = 1; i <= g.neq; ++i) b(i) = rhs[static_cast<std::size_t>(i - 1)];
        using namespace tab_mul;
        it_multi(g.neq, kjcn.view(), kicn.view(), vaval.view(), x.view(), b.view(), kp.view(), kp1.view(),
                 kbicn.view(), vbaval.view(), klptn.view(), kaptn.view(), stat_fac::nphase, stat_fac::nbiter,
                 stat_fac::scres_i, stat_fac::scres_f, stat_fac::res_i, stat_fac::res_f, stofac::mfaci,
                 stofac::mfacr, iio);
        EXPECT_DOUBLE_EQ(stat_fac::scres_i, 1.0);
        EXPECT_GE(stat_fac::nbiter, 1);
        EXPECT_LT(stat_fac::scres_f, target);
        close_factor_files();
    }
}

TEST_F(Multifrontal, RefinementOnAnyTeamGivesTheOneThreadBits) {
    // The residuals of the refinement on a team, each thread with its rows,
    // on the ill-conditioned matrix with a null row: the corrections, the
    // solution and the figures of one thread.
    auto scale = [](int32_t eq) { return std::pow(10.0, (eq * 7) % 11 - 5); };
    build(4, 3, 4, 0, 0, scale, [](int32_t eq) { return eq == 7; });
    solve(true);
    const TeamThresholds usual = team_thresholds;
    team_thresholds.work = 0.0;
    std::vector<double> one;
    double figures_one[4] = {};
    for (int threads : {1, 2, 3, 8, 15}) {
        SCOPED_TRACE(threads);
        set_solver_threads(threads);
        FArray<double> x(g.neq), b(g.neq);
        for (int32_t i = 1; i <= g.neq; ++i) b(i) = rhs[static_cast<std::size_t>(i - 1)];
        using namespace tab_mul;
        int32_t nbiter = 0;
        double figures[4] = {};
        it_multi(g.neq, kjcn.view(), kicn.view(), vaval.view(), x.view(), b.view(), kp.view(), kp1.view(),
                 kbicn.view(), vbaval.view(), klptn.view(), kaptn.view(), stat_fac::nphase, nbiter, figures[0],
                 figures[1], figures[2], figures[3], stofac::mfaci, stofac::mfacr, 0);
        EXPECT_GE(nbiter, 1);
        const std::vector<double> got(x.data(), x.data() + g.neq);
        if (threads == 1) {
            one = got;
            std::memcpy(figures_one, figures, sizeof figures);
            continue;
        }
        EXPECT_EQ(std::memcmp(got.data(), one.data(), one.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(figures, figures_one, sizeof figures), 0);
    }
    team_thresholds = usual;
    set_solver_threads(0);
}

TEST_F(Multifrontal, ARefinementLeftWithAResidualThatIsNotANumberStops) {
    // A solution that is not a number anywhere gives a scaled residual that
    // is not one either: the corrections cannot bring it under the target,
    // and the refinement must not end as a success.
    build(2, 2, 3, 0, 0);
    FArray<double> vfg(g.neq);
    for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = rhs[static_cast<std::size_t>(i - 1)];
    call(0, vfg);
    call(1, vfg);
    for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = std::nan("");
    call(2, vfg);
    EXPECT_EQ(stat_fac::nbiter, 20);
    EXPECT_TRUE(std::isnan(stat_fac::scres_f));
    EXPECT_EQ(stat_fac::stop_voran, 1);
}

TEST_F(Multifrontal, ZeroRowIsANullPivotWithZeroSolutionAndAReportedCount) {
    lifit2("EN");
    // Equation 5 has no stiffness at all (a node of an inactive group) and
    // no load: it gets 0 and the listing names it once.
    const int32_t null_eq = 5;
    esexe.mexe = 1;
    esexe.listing_unit = 6;
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        build(2, 2, 3, 0, iio, nullptr, [](int32_t eq) { return eq == null_eq; });
        dense(null_eq, null_eq) = 1.0;
        const std::vector<double> x = solve(true);
        EXPECT_EQ(x[null_eq - 1], 0.0);
        EXPECT_LT(tab_mul::kp(tab_mul::kp1(null_eq)), 0);
        EXPECT_LT(rel_diff(x, dense.solve(rhs)), 1e-10);
        EXPECT_EQ(stat_fac::stop_voran, 0);
        close_factor_files();
    }
    EXPECT_NE(screen().find("ATTENTION :         1 PIVOT(S) NUL(S)"), std::string::npos) << screen();
    const std::string note = "Free equations with a zero pivot and no load: zero solution";
    EXPECT_EQ(screen().find(note), screen().rfind(note)) << screen();
    EXPECT_NE(screen().find("Equation number          =            5"), std::string::npos) << screen();
}

// A load on the null pivot has no solution: message 100 naming the
// equation, status 100, in memory and with the factors on files.
TEST_F(Multifrontal, ALoadOnANullPivotStopsTheSolve) {
    lifit2("EN");
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        build(2, 2, 3, 0, iio, nullptr, [](int32_t eq) { return eq == 5; });
        FArray<double> vfg(g.neq);
        for (int32_t i = 1; i <= g.neq; ++i) vfg(i) = rhs[static_cast<std::size_t>(i - 1)];
        vfg(5) = 3.0;
        call(0, vfg);
        const std::size_t before = screen().size();
        EXPECT_EQ(testing::exit_status_of([&] { call(1, vfg); }), 1);
        const std::string out = screen().substr(before);
        EXPECT_NE(out.find("Error in factorisation: negative or zero pivot"), std::string::npos) << out;
        EXPECT_NE(out.find("Equation number          =            5\n"), std::string::npos) << out;
        EXPECT_NE(out.find(iio == 0 ? "STOP in SOL_MULTI, IERRVQ = 100" : "STOP in SOL_MULTI_IO, IERRVQ = 100"),
                  std::string::npos)
            << out;
    }
}

TEST_F(Multifrontal, NegativePivotFollowsThePivotPolicy) {
    // A large negative diagonal term of equation 1 makes a pivot negative.
    build(2, 2, 2, 0, 0);
    auto flip_diagonal = [&] {
        using namespace tab_mul;
        FView<double> vmat = solver_matrix_values();
        for (int64_t q = kbjcn(1); q < kbjcn(1) + knb(1); ++q)
            if (kbicn(q) == 1) vmat(q) = -std::fabs(vmat(q)) - 1e3;
    };
    flip_diagonal();
    const int64_t totfac_before = stat_fac::totfac = -7;
    int_sol::setpiv(3);
    FArray<double> vfg(g.neq);
    {
        int64_t icur = stat_fac::tamponi + 1, rcur = stat_fac::tamponr + 1;
        using namespace tab_mul;
        fac_multi(g.neq, kbicn.view(), vbaval.view(), knb.view(), klptn.view(), kaptn.view(), icur, rcur, kna.view(),
                  kne.view(), kp.view(), kp1.view());
    }
    EXPECT_EQ(types::gerpiv, -2);
    EXPECT_EQ(stat_fac::totfac, totfac_before);

    // Policy 1 (what the dispatch sets): message 100, then the run stops.
    build(2, 2, 2, 0, 0);
    flip_diagonal();
    EXPECT_EQ(testing::exit_status_of([&] { call(0, vfg); }), 1);
}

TEST_F(Multifrontal, RunningOutOfWorkSpaceStopsWithAMessageAndAStatusCode) {
    build(2, 2, 2, 0, 0);
    using namespace tab_mul;
    // The same original columns with only 20 places in front of them.
    const int64_t len_i = stat_fac::totspace_i - stat_fac::tamponi;
    const int64_t len_r = stat_fac::totspace_r - stat_fac::tamponr;
    FArray<int32_t> ki(20 + len_i);
    FArray<double> vr(20 + len_r);
    for (int64_t q = 1; q <= len_i; ++q) ki(20 + q) = kbicn(stat_fac::tamponi + q);
    for (int64_t q = 1; q <= len_r; ++q) vr(20 + q) = vbaval(stat_fac::tamponr + q);
    // The run's status file, holding the code of a run still going.
    IoOpenSpec spec;
    spec.name = "run.mesg";
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(21, spec), IO_OK);
    messg.unit = 21;
    fwrite(21, "(I5)", int32_t{0});
    int64_t icur = 21, rcur = 21;
    const int status = testing::exit_status_of([&] {
        fac_multi(g.neq, ki.view(), vr.view(), knb.view(), klptn.view(), kaptn.view(), icur, rcur, kna.view(),
                  kne.view(), kp.view(), kp1.view());
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find("ESPACE INSUFFISANT"), std::string::npos) << screen();
    io_flush(21);
    EXPECT_EQ(read_file("run.mesg"), " 9999\n");
}

TEST_F(Multifrontal, PardisoPathGivesTheMultifrontalSolution) {
    build(4, 3, 5, 0, 0);
    const std::vector<double> mul = solve();
    build(4, 3, 5, 0, 0, nullptr, nullptr, 2);
    EXPECT_EQ(alter_fac::data_pardiso.error, 0); // the analysis at set-up
    const std::vector<double> par = solve(true); // IOPT 2 does nothing here
    EXPECT_LT(rel_diff(par, mul), 1e-10);
    EXPECT_LT(rel_diff(par, dense.solve(rhs)), 1e-10);
    EXPECT_EQ(tab_mul::kp(1), 0);
    FArray<double> vfg(g.neq);
    call(-1, vfg);
    EXPECT_FALSE(alter_fac::data_pardiso.b.allocated());
    EXPECT_EQ(alter_fac::data_pardiso.pt(1), 0);
}

TEST_F(Multifrontal, PardisoStopsOnAMatrixThatIsNotPositiveDefinite) {
    lifit2("EN");
    // Equation 4 with a negative diagonal: PARDISO's error -4, message 100
    // naming the equation.
    build(2, 2, 2, 0, 0, nullptr, nullptr, 2);
    for (int64_t q = tab_mul::kjcn(4); q < tab_mul::kjcn(5); ++q)
        if (tab_mul::kicn(q) == 4) tab_mul::vaval(q) = -std::fabs(tab_mul::vaval(q)) - 1e3;
    FArray<double> vfg(g.neq);
    EXPECT_EQ(testing::exit_status_of([&] { call(0, vfg); }), 1);
    EXPECT_NE(screen().find("Error in factorisation: negative or zero pivot"), std::string::npos) << screen();
    EXPECT_NE(screen().find("Equation number          =            4\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in PARDISO, IERRVQ = 100"), std::string::npos) << screen();
}

// Equation 4 without stiffness: the factorisation lets it through; without
// load it gets 0, and a load on it stops the solve with message 100.
TEST_F(Multifrontal, PardisoLetsAnEquationWithoutStiffnessThroughUnlessLoaded) {
    lifit2("EN");
    build(2, 2, 2, 0, 0, nullptr, [](int32_t eq) { return eq == 4; }, 2);
    dense(4, 4) = 1.0;
    const std::vector<double> x = solve();
    EXPECT_EQ(x[3], 0.0);
    EXPECT_LT(rel_diff(x, dense.solve(rhs)), 1e-10);
    FArray<double> vfg(g.neq);
    vfg(4) = 1.0;
    EXPECT_EQ(testing::exit_status_of([&] { call(1, vfg); }), 1);
    EXPECT_NE(screen().find("Equation number          =            4\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in PARDISO, IERRVQ = 100"), std::string::npos) << screen();
}

// --- index lists -----------------------------------------------------------

TEST(MultifrontalLists, MergeInsertAndRemoveKeepTheListSortedByKey) {
    // key = position in a reversed order of 10 equations.
    FArray<int32_t> key(10), next(10), prev(10);
    for (int32_t e = 1; e <= 10; ++e) key(e) = 11 - e;
    FArray<int32_t> batch{9, 6, 3};        // keys 2, 5, 8
    FArray<int32_t> merge{10, 6, 4, 2, 1}; // keys 1, 5, 7, 9, 10
    int32_t head = batch(1), finger = head, count = 1;
    prev(head) = head;
    int64_t q = 2;
    mulc1a(2, head, finger, count, next.view(), prev.view(), q, batch.view());
    finger = head;
    q = 1;
    mulc1b(5, merge.view(), q, prev.view(), key.view(), finger, next.view(), head, count);
    EXPECT_EQ(q, 6);
    finger = head;
    mulc2(key.view(), finger, next.view(), head, prev.view(), count, 8); // key 3
    EXPECT_EQ(finger, head);
    std::vector<int32_t> order;
    for (int32_t e = head; e != 0; e = next(e)) order.push_back(e);
    EXPECT_EQ(order, (std::vector<int32_t>{10, 9, 8, 6, 4, 3, 2, 1}));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(prev(head), 1); // the tail
    while (head != 0) rmchain3(head, next.view(), prev.view(), head);
    for (int32_t e = 1; e <= 10; ++e) {
        EXPECT_EQ(next(e), 0);
        EXPECT_EQ(prev(e), 0);
    }
}

TEST(MultifrontalLists, MuldMovesAnOverlappingSectionUp) {
    FArray<int32_t> a{1, 2, 3, 4, 5, 0, 0};
    muld(5, a.at(1), a.at(3));
    EXPECT_EQ(std::vector<int32_t>(a.data(), a.data() + 7), (std::vector<int32_t>{1, 2, 1, 2, 3, 4, 5}));
}

TEST(MultifrontalLists, RealsMoveUpOrDownOverTheirOwnPlacesOnAnyTeam) {
    // Shifts shorter than the stretch (many overlapping stretches), longer
    // than it (no overlap), and down; long enough for the team.
    const int64_t len = 1'000'003;
    for (const int64_t shift : {int64_t{7}, int64_t{300'001}, len + 5, int64_t{-9}})
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << "shift " << shift << ", threads " << threads);
            const int64_t from = 20, to = from + shift;
            std::vector<double> v(static_cast<std::size_t>(len + std::max<int64_t>(to, from) + 20), -1.0);
            for (int64_t i = 0; i < len; ++i) v[static_cast<std::size_t>(from + i)] = double(i);
            move_reals_up(v.data(), from, to, len, threads);
            for (int64_t i = 0; i < len; ++i) ASSERT_EQ(v[static_cast<std::size_t>(to + i)], double(i)) << i;
            EXPECT_EQ(v[static_cast<std::size_t>(to + len)], shift > 0 ? -1.0 : double(len + shift));
        }
}

// --- out-of-core estimate and factor files ----------------------------------

TEST(OutOfCoreEstimate, BlocksGrowWhileTheirRealsStayWithinTheLargestFront) {
    // Five single-pivot fronts of orders 6, 3, 4, 2, 6: FR = j.
    const std::vector<int32_t> orders{6, 3, 4, 2, 6};
    const int32_t n = 5;
    FArray<int32_t> kna(n), kne(n), knv(n), kp(n), knb(n);
    for (int32_t k = 1; k <= n; ++k) {
        kne(k) = 1;
        kp(k) = k;
        knv(k) = orders[static_cast<std::size_t>(k - 1)];
        knb(k) = 1;
    }
    stat_fac::nphase = n;
    stat_fac::cmp_data = 0;
    stofac::trec = 4;
    int64_t ti = 0, tr = 0;
    int32_t ispace = 0, ispacei = 0;
    get_reqsp_io(kna.view(), kne.view(), knv.view(), kp.view(), ti, tr, ispace, ispacei, knb.view(), n);
    EXPECT_EQ(std::vector<int32_t>(kne.data(), kne.data() + n), (std::vector<int32_t>{1, -1, -1, 1, -1}));
    EXPECT_EQ(rec_param::tbloc_rec, 4);
    EXPECT_EQ(ispace, 6);
    // Blocks {1} 6 reals, {2} 3, {3, 4} 6, {5} 6: records of 4 reals.
    EXPECT_EQ(rec_param::nrec_r, 2 + 1 + 2 + 2);
    // Integers j + 2: 8, 5, 6 + 4, 8.
    EXPECT_EQ(ispacei, 10);
    EXPECT_EQ(rec_param::nrec_i, 2 + 2 + 3 + 2);
    EXPECT_GT(tr, 0);
    EXPECT_GT(ti, 0);
}

TEST(OutOfCoreEstimate, NoFrontGivesOneEmptyBlock) {
    FArray<int32_t> none(1);
    stat_fac::nphase = 0;
    stofac::trec = 2375;
    int64_t ti = -1, tr = -1;
    int32_t ispace = -1, ispacei = -1;
    get_reqsp_io(none.view(), none.view(), none.view(), none.view(), ti, tr, ispace, ispacei, none.view(), 0);
    EXPECT_EQ(ti, 0);
    EXPECT_EQ(tr, 0);
    EXPECT_EQ(ispace, 0);
    EXPECT_EQ(ispacei, 0);
    EXPECT_EQ(rec_param::nrec_r, 0);
    EXPECT_EQ(rec_param::nrec_i, 0);
    EXPECT_EQ(rec_param::tbloc_rec, 1);
}

class FactorFiles : public testing::Sandbox {
  protected:
    void TearDown() override {
        acdir = Acdir{};
        testing::Sandbox::TearDown();
    }
};

TEST_F(FactorFiles, BlocksRoundTripInRecordsOfTrecValues) {
    acdir.ndir = 100;
    acdir.iclb = 2;
    stofac::trec = acdir.ndir * acdir.iclb * alloc.per_word / 8;
    ASSERT_EQ(stofac::trec, 50);
    fictrv(3, stofac::mfacr);
    fictrv(3, stofac::mfaci);
    create_rec_param(5, 2, 3);
    // Block 1: 100 reals (two full records), 3 integers; block 2: one real,
    // no integer; block 3: 51 reals, 60 integers... kept within the tables.
    struct Part {
        int64_t r, i;
    };
    const std::vector<Part> parts{{100, 3}, {1, 0}, {1, 1}};
    FArray<double> v(200);
    FArray<int32_t> ki(200);
    int32_t cr = 1, ci = 1;
    for (int32_t b = 1; b <= 3; ++b) {
        for (int64_t t = 1; t <= 200; ++t) {
            v(t) = b * 1000.0 + t + 0.25;
            ki(t) = b * 1000 + static_cast<int32_t>(t);
        }
        flush_block(b, parts[static_cast<std::size_t>(b - 1)].r, parts[static_cast<std::size_t>(b - 1)].i, v.view(),
                    ki.view(), cr, ci);
    }
    using rec_param::bloc_rec;
    using rec_param::lrec;
    EXPECT_EQ(cr, 5); // records 1, 2 (block 1), 3 (block 2), 4 (block 3)
    EXPECT_EQ(ci, 3);
    EXPECT_EQ(lrec.nv_r(1), 50);
    EXPECT_EQ(lrec.nv_r(2), 50);
    EXPECT_EQ(lrec.nv_r(3), 1);
    EXPECT_EQ(bloc_rec.first_i(2), 2);
    EXPECT_EQ(bloc_rec.last_i(2), 1); // no integer: last = first - 1
    // The records hold big-endian values: the first of block 1.
    {
        BigEndianWriter want;
        want.put_r8(1001.25);
        want.put_i4(1001);
        std::vector<unsigned char> got(8);
        ASSERT_EQ(io_read_direct(stofac::mfacr, 1, got.data(), 8), IO_OK);
        EXPECT_EQ(got, std::vector<unsigned char>(want.bytes().begin(), want.bytes().begin() + 8));
        got.resize(4);
        ASSERT_EQ(io_read_direct(stofac::mfaci, 1, got.data(), 4), IO_OK);
        EXPECT_EQ(got, std::vector<unsigned char>(want.bytes().begin() + 8, want.bytes().end()));
    }
    for (int32_t b : {3, 1, 2}) {
        v.fill(0.0);
        ki.fill(0);
        load_block(b, v.view(), ki.view());
        const Part p = parts[static_cast<std::size_t>(b - 1)];
        for (int64_t t = 1; t <= p.r; ++t) EXPECT_EQ(v(t), b * 1000.0 + t + 0.25);
        EXPECT_EQ(v(p.r + 1), 0.0);
        for (int64_t t = 1; t <= p.i; ++t) EXPECT_EQ(ki(t), b * 1000 + t);
    }
    ficclo(stofac::mfacr);
    ficclo(stofac::mfaci);
}

} // namespace
} // namespace voran
