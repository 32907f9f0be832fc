// The LU factorisation of non-symmetric matrices by fronts, its solve and
// its refinement, driven through the solver dispatch after the analysis of
// the pattern (block-triangular order, arrow storage, symbolic LU).
#include "solvers/generated_elements.hpp"
#include "solvers/lu_factor.hpp"
#include "solvers/lu_solve.hpp"

#include "fe/crout.hpp"
#include "kernel/run_files.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/solvers.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/solver_interface.hpp"
#include "tests/solvers/unsymmetric_patterns.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace voran {
namespace {

using Entries = std::map<std::pair<int32_t, int32_t>, double>; // (row, column) -> value

// --- Test matrices -------------------------------------------------------------

// Central differences of -u'' + c u' on n interior points, cell Peclet
// number pe: row i couples u(i-1), u(i), u(i+1).
Entries convection_diffusion_1d(int32_t n, double pe) {
    Entries a;
    for (int32_t i = 1; i <= n; ++i) {
        a[{i, i}] = 2.0;
        if (i > 1) a[{i, i - 1}] = -1.0 - pe / 2.0;
        if (i < n) a[{i, i + 1}] = -1.0 + pe / 2.0;
    }
    return a;
}

// Five-point convection-diffusion on an nx x ny grid, Peclet numbers px, py.
Entries five_point(int32_t nx, int32_t ny, double px, double py) {
    Entries a;
    auto id = [nx](int32_t i, int32_t j) { return i + (j - 1) * nx; };
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) {
            const int32_t e = id(i, j);
            a[{e, e}] = 4.0;
            if (i > 1) a[{e, id(i - 1, j)}] = -1.0 - px / 2.0;
            if (i < nx) a[{e, id(i + 1, j)}] = -1.0 + px / 2.0;
            if (j > 1) a[{e, id(i, j - 1)}] = -1.0 - py / 2.0;
            if (j < ny) a[{e, id(i, j + 1)}] = -1.0 + py / 2.0;
        }
    return a;
}

// Seven-point convection-diffusion on an n x n x n grid, cell Peclet
// numbers 1.5, 0.5 and 0.25 along x, y and z.
Entries seven_point(int32_t n) {
    Entries a;
    auto id = [n](int32_t i, int32_t j, int32_t k) { return i + (j - 1) * n + (k - 1) * n * n; };
    const double pe[3] = {1.5, 0.5, 0.25};
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                const int32_t e = id(i, j, k);
                a[{e, e}] = 6.0;
                const int32_t at[3] = {i, j, k};
                for (int d = 0; d < 3; ++d) {
                    int32_t lo[3] = {i, j, k}, hi[3] = {i, j, k};
                    --lo[d];
                    ++hi[d];
                    if (at[d] > 1) a[{e, id(lo[0], lo[1], lo[2])}] = -1.0 - pe[d] / 2.0;
                    if (at[d] < n) a[{e, id(hi[0], hi[1], hi[2])}] = -1.0 + pe[d] / 2.0;
                }
            }
    return a;
}

// Random values on a random structurally symmetric pattern; the diagonal is
// no larger than the rest, so that pivots are exchanged.
Entries random_symmetric_pattern(int32_t n, double density, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::bernoulli_distribution take(density);
    Entries a;
    for (int32_t i = 1; i <= n; ++i) {
        a[{i, i}] = u(gen);
        if (i > 1) { // a chain keeps the graph connected
            a[{i, i - 1}] = u(gen);
            a[{i - 1, i}] = u(gen);
        }
        for (int32_t j = 1; j < i - 1; ++j)
            if (take(gen)) {
                a[{i, j}] = u(gen);
                a[{j, i}] = u(gen);
            }
    }
    return a;
}

// [[K, B], [C, 0]]: n1 unknowns with a non-symmetric K, then n2 unknowns
// whose diagonal is zero; their pivots are found off the diagonal.
Entries saddle_point(int32_t n1, int32_t n2, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.5, 1.5);
    Entries a = convection_diffusion_1d(n1, 0.7);
    for (int32_t k = 1; k <= n2; ++k) {
        const int32_t p = n1 + k;
        a[{p, p}] = 0.0;
        for (int32_t t = 0; t < 3; ++t) {
            const int32_t q = 1 + static_cast<int32_t>((k * 7 + t * 5) % n1);
            a[{q, p}] = u(gen);
            a[{p, q}] = u(gen);
        }
    }
    return a;
}

// nb diagonal blocks of size s, each strongly connected, with couplings
// from earlier blocks into later ones only (block lower triangular).
Entries block_lower(int32_t nb, int32_t s, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::bernoulli_distribution take(0.15);
    Entries a;
    for (int32_t b = 0; b < nb; ++b) {
        const int32_t o = b * s;
        for (int32_t i = 1; i <= s; ++i) {
            a[{o + i, o + i}] = 3.0 + u(gen);
            a[{o + i, o + (i % s) + 1}] = u(gen); // a cycle through the block
            for (int32_t j = 1; j <= s; ++j)
                if (j != i && take(gen)) a[{o + i, o + j}] = u(gen);
        }
        for (int32_t i = 1; i <= s; ++i)
            for (int32_t j = 1; j <= o; ++j)
                if (take(gen)) a[{o + i, j}] = u(gen);
    }
    return a;
}

std::vector<double> product(const Entries &a, const std::vector<double> &x) {
    std::vector<double> b(x.size(), 0.0);
    for (const auto &[rc, v] : a) b[static_cast<std::size_t>(rc.first - 1)] += v * x[static_cast<std::size_t>(rc.second - 1)];
    return b;
}

double max_rel_diff(const std::vector<double> &x, const std::vector<double> &y) {
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        num = std::max(num, std::fabs(x[i] - y[i]));
        den = std::max(den, std::fabs(y[i]));
    }
    return num / den;
}

std::vector<double> manufactured(int32_t n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = 1.0 + std::sin(0.37 * i);
    return x;
}

// The skyline non-symmetric solver of the finite-element library on the
// same matrix (profile from the first coupled equation of each column).
std::vector<double> skyline_solve(const Entries &a, int32_t n, const std::vector<double> &b) {
    std::vector<int32_t> first(static_cast<std::size_t>(n) + 1);
    for (int32_t j = 1; j <= n; ++j) first[static_cast<std::size_t>(j)] = j;
    for (const auto &[rc, v] : a) {
        const int32_t hi = std::max(rc.first, rc.second), lo = std::min(rc.first, rc.second);
        first[static_cast<std::size_t>(hi)] = std::min(first[static_cast<std::size_t>(hi)], lo);
    }
    FArray<int64_t> kld(n + 1);
    kld(1) = 1;
    for (int32_t j = 1; j <= n; ++j) kld(j + 1) = kld(j) + (j - first[static_cast<std::size_t>(j)]);
    const int64_t terms = kld(n + 1) - 1;
    FArray<double> up(std::max<int64_t>(terms, 1)), lo(std::max<int64_t>(terms, 1)), d(n), x(n);
    for (const auto &[rc, v] : a) {
        const auto [i, j] = rc;
        if (i == j) d(i) = v;
        else if (i < j) up(kld(j + 1) - (j - i)) = v; // column j above its diagonal
        else lo(kld(i + 1) - (i - j)) = v;           // row i left of its diagonal
    }
    for (int32_t i = 1; i <= n; ++i) x(i) = b[static_cast<std::size_t>(i - 1)];
    FArray<int32_t> keb{1, n + 1}, kpb{1};
    int32_t ipiv = 1;
    sol1(up.view(), d.view(), lo.view(), x.view(), kld.view(), n, keb.view(), kpb.view(), 0, 0, 1,
         static_cast<int32_t>(terms), 1, 1, 1, ipiv);
    return std::vector<double>(x.data(), x.data() + n);
}

// --- The solver on one matrix ------------------------------------------------------

class LuSolve : public testing::Sandbox {
  protected:
    std::unique_ptr<testing::NsAnalysis> an;
    Entries a;
    int32_t n = 0;
    FArray<double> vbaval, vrhs;
    int64_t taille_r = 0;

    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
        tolmul.factor = 20.0;
        // Records of 50 values, so that blocks span several records.
        acdir.ndir = 100;
        acdir.iclb = 2;
        stofac::trec = acdir.ndir * acdir.iclb * alloc.per_word / 8;
        fictrv(3, stofac::megr);
        fictrv(3, stofac::mfacr);
    }
    void TearDown() override {
        acdir = Acdir{};
        testing::Sandbox::TearDown();
    }

    // The analysis of matrix m of order size, with the space figures of
    // factors in memory (iio 0) or on the factor file (iio 1); the real
    // storage is `room` times the estimate.
    void analyse(const Entries &m, int32_t size, int32_t iio, int64_t room = 1) {
        a = m;
        n = size;
        testing::Pattern p(n);
        for (const auto &[rc, v] : a) p.add(rc.first, rc.second);
        types::isolv = 1;
        types::iio = iio;
        types::gerpiv = -1; // as the set-up leaves it
        asse.nsym = 1;
        an = std::make_unique<testing::NsAnalysis>(p);
        an->set_values([this](int32_t r, int32_t c) {
            const auto it = a.find({r, c});
            return it == a.end() ? 0.0 : it->second;
        });
        an->run();
        taille_r = stat_fac::taille_r * room;
        vbaval.allocate(taille_r);
        vrhs.allocate(n);
    }

    // The dispatch with the analysis' arrays; the real storage may be given
    // a smaller length than the estimate.
    void call(int32_t iopt, FArray<double> &vfg) {
        FArray<double> none(1);
        FArray<int64_t> kld(1);
        FArray<int32_t> keb(1), kpb(1), ione(1);
        stat_fac::taille_r = taille_r;
        testing::NsAnalysis &s = *an;
        resoud(none.view(), none.view(), none.view(), vfg.view(), kld.view(), n, keb.view(), kpb.view(), 0, 1, 1, 1,
               iopt, asse, s.kbicn, vbaval, ione.view(), s.klptn.view(), s.kaptn.view(), ione.view(),
               ione.view(), s.kp.view(), s.kp1.view(), vrhs.view(), s.colptr.view(), s.rowind.view(), s.vals.view(),
               s.knv.view(), s.kaicn.view(), s.kajsup.view(), s.kajinf.view(), s.vaaval.view(), s.kluenf.view(),
               s.kluinf.view(), s.klupar.view(), s.ku0ptn.view(), s.kl0ptn.view(), s.kpbloc.view());
        taille_r = stat_fac::taille_r;
    }

    // Factorises, solves for b and, when asked, refines.
    std::vector<double> solve(const std::vector<double> &b, bool refine = false) {
        FArray<double> vfg(n);
        call(0, vfg);
        for (int32_t i = 1; i <= n; ++i) vfg(i) = b[static_cast<std::size_t>(i - 1)];
        call(1, vfg);
        if (refine) call(2, vfg);
        return std::vector<double>(vfg.data(), vfg.data() + n);
    }

    // Pivots delayed from a front to its parent, over all fronts.
    int32_t delayed_pivots() const {
        int32_t d = 0;
        for (int32_t h = 1; h <= n; h += an->knv(h)) d += val_fac::facteurs(h).ncand - an->knv(h);
        return d;
    }
};

TEST_F(LuSolve, ConvectionDiffusionGivesTheExactDiscreteSolutionInMemoryOnFilesAndSpilled) {
    const int32_t size = 200;
    enum class Storage { memory, files, spilled_memory, spilled_files };
    for (const double pe : {0.5, 1.5}) {
        const double r = (1.0 + pe / 2.0) / (1.0 - pe / 2.0);
        std::vector<double> exact(size), b(size, 0.0);
        for (int32_t i = 1; i <= size; ++i)
            exact[static_cast<std::size_t>(i - 1)] = (std::pow(r, i) - 1.0) / (std::pow(r, size + 1) - 1.0);
        b[size - 1] = 1.0 - pe / 2.0; // u(n + 1) = 1 moved to the right-hand side
        std::vector<double> reference;
        for (const Storage storage : {Storage::memory, Storage::files, Storage::spilled_memory, Storage::spilled_files}) {
            SCOPED_TRACE(::testing::Message() << "Pe " << pe << ", storage " << static_cast<int>(storage));
            const bool files = storage == Storage::files || storage == Storage::spilled_files;
            analyse(convection_diffusion_1d(size, pe), size, files ? 1 : 0);
            // Just room for the factors kept in memory, the largest front
            // and twice its size: the waiting blocks must leave the memory.
            if (storage == Storage::spilled_memory) taille_r = stat_fac::info(1) + stat_fac::info(3);
            if (storage == Storage::spilled_files) taille_r = 2 * stat_fac::info(3);
            vbaval.allocate(taille_r);
            const std::vector<double> x = solve(b);
            double err = 0.0;
            for (int32_t i = 0; i < size; ++i) err = std::max(err, std::fabs(x[i] - exact[i]));
            EXPECT_LT(err, 1e-10);
            const bool spilled = storage == Storage::spilled_memory || storage == Storage::spilled_files;
            if (spilled) {
                EXPECT_GT(stofac::nb_rec_eg, 0);
            }
            if (files) {
                EXPECT_GT(stofac::nb_rec(2), 0);
            }
            // The same factors, whatever the storage.
            if (storage == Storage::memory)
                reference = x;
            else
                EXPECT_EQ(x, reference);
        }
    }
}

TEST_F(LuSolve, ManufacturedSolutionsAreReproduced) {
    struct Case {
        const char *name;
        Entries a;
        int32_t n;
    };
    const std::vector<Case> cases{
        {"random structurally symmetric", random_symmetric_pattern(80, 0.06, 3), 80},
        {"zero diagonal entries", saddle_point(40, 12, 5), 52},
        {"several strongly connected blocks", block_lower(4, 15, 9), 60},
        {"five-point convection-diffusion", five_point(13, 11, 1.2, 0.6), 143},
    };
    for (const Case &c : cases) {
        for (int32_t iio : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", iio " << iio);
            // Delayed pivots make fronts larger than the symbolic estimate.
            analyse(c.a, c.n, iio, 2);
            const std::vector<double> xs = manufactured(c.n);
            const std::vector<double> x = solve(product(c.a, xs));
            EXPECT_LT(max_rel_diff(x, xs), 1e-10);
            EXPECT_EQ(types::gerpiv, 1);
        }
    }
    // The matrix with zero diagonal entries delays pivots to parent fronts;
    // the block-triangular one uses its coefficients below the blocks.
    analyse(cases[1].a, cases[1].n, 0);
    solve(product(cases[1].a, manufactured(cases[1].n)));
    EXPECT_GT(delayed_pivots(), 0);
    analyse(cases[2].a, cases[2].n, 0);
    EXPECT_EQ(stat_fac::num_bloc, 4);
}

TEST_F(LuSolve, PatternsWhoseLinkRegionsGrowAreSolvedExactly) {
    // Two random patterns whose link completion needs more room than the
    // analysis' slots (their values diagonally dominant).
    for (const unsigned seed : {35u, 275u}) {
        SCOPED_TRACE(seed);
        const int32_t size = 30 + static_cast<int32_t>(seed % 30);
        const testing::Pattern p = testing::random_pattern(size, (1.0 + seed % 3) / size, seed);
        Entries m;
        for (const auto &[r, c] : p.entries) m[{r, c}] = r == c ? 10.0 : std::sin(7.0 * r + 3.0 * c);
        analyse(m, size, 0);
        const std::vector<double> xs = manufactured(size);
        EXPECT_LT(max_rel_diff(solve(product(m, xs)), xs), 1e-12);
    }
}

TEST_F(LuSolve, DelayedPivotsGrowTheStorageTheAnalysisGaveInsteadOfStopping) {
    // Zero diagonal entries and rows scaled over sixteen decades: the
    // delayed pivots make fronts larger than the analysis counted.  Given
    // just the estimate, the factorisation grows its storage where it runs
    // short and gives the same factors as with room to spare.
    Entries scaled = five_point(8, 8, 1.1, 0.3);
    for (auto &[rc, v] : scaled) v *= std::pow(10.0, 16.0 * (rc.first - 1) / 63.0 - 8.0);
    struct Case {
        const char *name;
        Entries a;
        int32_t n;
    };
    const std::vector<Case> cases{{"zero diagonal entries", saddle_point(40, 12, 5), 52},
                                  {"zero diagonal entries, more constraints", saddle_point(30, 25, 2), 55},
                                  {"badly row-scaled", scaled, 64}};
    for (const Case &c : cases) {
        const std::vector<double> xs = manufactured(c.n);
        const std::vector<double> b = product(c.a, xs);
        bool grown = false;
        for (int32_t iio : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", iio " << iio);
            analyse(c.a, c.n, iio, 4);
            const std::vector<double> roomy = solve(b);
            EXPECT_GT(delayed_pivots(), 0);
            analyse(c.a, c.n, iio, 1);
            const int64_t estimate = taille_r;
            const std::vector<double> x = solve(b);
            grown = grown || taille_r > estimate;
            EXPECT_EQ(x, roomy);
            EXPECT_LT(max_rel_diff(x, xs), 1e-8);
        }
        EXPECT_TRUE(grown) << c.name;
    }
    // Integer storage too small for the fronts' index lists grows as well.
    const Case &c = cases[0];
    const std::vector<double> b = product(c.a, manufactured(c.n));
    analyse(c.a, c.n, 0, 4);
    const std::vector<double> roomy = solve(b);
    analyse(c.a, c.n, 0, 4);
    const int64_t lists = stat_fac::taille_i;
    stat_fac::taille_i = 8;
    EXPECT_EQ(solve(b), roomy);
    EXPECT_GE(stat_fac::taille_i, lists / 2);
}

TEST_F(LuSolve, TheTeamGivesTheBitsOfOneThreadInMemoryAndOnFiles) {
    // Separators of up to 144 equations: panels of candidates whose later
    // candidates and Schur complements go by many tiles, every one of them
    // on the team (thresholds at zero), the solve's products too.
    const TeamThresholds usual = team_thresholds;
    team_thresholds = {0.0, dense_tile};
    const int32_t size = 12 * 12 * 12;
    const Entries m = seven_point(12);
    const std::vector<double> xs = manufactured(size), b = product(m, xs);
    std::vector<double> reference;
    for (int32_t iio : {0, 1})
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(::testing::Message() << "iio " << iio << ", " << threads << " threads");
            set_solver_threads(threads);
            analyse(m, size, iio, 2);
            const std::vector<double> x = solve(b);
            EXPECT_LT(max_rel_diff(x, xs), 1e-10);
            if (reference.empty()) {
                reference = x;
                int32_t widest = 0;
                for (int32_t h = 1; h <= size; h += an->knv(h)) widest = std::max(widest, val_fac::facteurs(h).ncand);
                EXPECT_GT(widest, 128);
            } else {
                EXPECT_EQ(std::memcmp(x.data(), reference.data(), x.size() * sizeof(double)), 0);
            }
        }
    set_solver_threads(0);
    team_thresholds = usual;
}

TEST_F(LuSolve, LargeFrontsWithRejectedAndNullCandidatesAcrossPanels) {
    // Dense matrices (one front of 150 candidates, panels of 64) whose
    // diagonal is mostly too small: many candidates wait for the second
    // pass; in the second matrix three equations have no values at all,
    // null pivots whose exchange reaches past the current panel (and which
    // take no room kept for the lists of equations still to come).
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int32_t size = 150;
    Entries dense;
    for (int32_t i = 1; i <= size; ++i)
        for (int32_t j = 1; j <= size; ++j) dense[{i, j}] = i == j && i % 3 != 0 ? 1e-4 * u(gen) : u(gen);
    Entries holed = dense;
    const std::vector<int32_t> empty{5, 70, 140};
    for (auto &[rc, v] : holed)
        for (int32_t e : empty)
            if (rc.first == e || rc.second == e) v = 0.0;
    for (const Entries *m : {&dense, &holed}) {
        SCOPED_TRACE(m == &dense ? "dense" : "with null pivots");
        std::vector<double> xs = manufactured(size);
        if (m == &holed)
            for (int32_t e : empty) xs[static_cast<std::size_t>(e - 1)] = 0.0;
        analyse(*m, size, 0);
        EXPECT_LT(max_rel_diff(solve(product(*m, xs)), xs), 1e-10);
        EXPECT_EQ(val_fac::facteurs(1).ncand, size);
        EXPECT_EQ(val_fac::facteurs(1).nnull, m == &holed ? 3 : 0);
    }
}

// Three equations without any value: unloaded they get 0 (above); a load
// on one has no solution and stops the solve with message 100 naming it.
TEST_F(LuSolve, ALoadOnANullPivotStopsTheSolve) {
    Entries m;
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) m[{i, j}] = i == 4 || j == 4 ? 0.0 : (i == j ? 4.0 : 1.0 / (i + 2 * j));
    analyse(m, 6, 0);
    std::vector<double> b(6, 1.0);
    EXPECT_EQ(testing::exit_status_of([&] { solve(b); }), 1);
    EXPECT_NE(screen().find("STOP in NSSOL, IERRVQ = 100"), std::string::npos) << screen();
}

TEST_F(LuSolve, FivePointMatrixAgreesWithTheSkylineSolver) {
    const Entries m = five_point(9, 8, 1.7, -0.4);
    const int32_t size = 72;
    std::vector<double> b(size);
    for (int32_t i = 1; i <= size; ++i) b[static_cast<std::size_t>(i - 1)] = std::cos(0.3 * i);
    analyse(m, size, 0);
    EXPECT_LT(max_rel_diff(solve(b), skyline_solve(m, size, b)), 1e-12);
}

TEST_F(LuSolve, TwoEqualRowsStopWithTheMissingPivotCount) {
    Entries m;
    const double rows[5][5] = {{4, 1, 0, 2, 1}, {1, 5, 2, 0, 1}, {0, 2, 6, 1, 1}, {1, 5, 2, 0, 1}, {2, 0, 1, 1, 7}};
    for (int32_t i = 1; i <= 5; ++i)
        for (int32_t j = 1; j <= 5; ++j) m[{i, j}] = rows[i - 1][j - 1];
    analyse(m, 5, 0);
    FArray<double> vfg(5);
    EXPECT_EQ(testing::exit_status_of([&] { call(0, vfg); }), 1);
    EXPECT_NE(screen().find(" IL MANQUE           1 PIVOT(S)"), std::string::npos) << screen();
}

TEST_F(LuSolve, PivotPoliciesTwoAndThreeGiveUpAtTheFirstRejectedCandidate) {
    // Two pairs of equations whose diagonal terms are tiny beside their
    // coupling: whatever the order, the first candidate fails.
    Entries m;
    for (int32_t p : {1, 3}) {
        m[{p, p}] = m[{p + 1, p + 1}] = 1e-8;
        m[{p, p + 1}] = m[{p + 1, p}] = 1.0;
    }
    for (const int32_t policy : {2, 3}) {
        SCOPED_TRACE(policy);
        analyse(m, 4, 0);
        const std::size_t before = screen().size();
        int_sol::setpiv(policy);
        FArray<double> vfg(4);
        call(0, vfg);
        int32_t result = 0;
        int_sol::getpiv(result);
        EXPECT_EQ(result, -2);
        const std::string printed = screen().substr(before);
        if (policy == 2)
            EXPECT_NE(printed.find("Error in factorisation: negative or zero pivot"), std::string::npos) << printed;
        else
            EXPECT_EQ(printed, "");
    }
}

TEST_F(LuSolve, NullPivotsGetZeroAndAreCountedOnceWithoutStopping) {
    // Equation 7 has neither a row nor a column of non-zero values.
    Entries m = five_point(4, 4, 0.8, 0.2);
    for (auto &[rc, v] : m)
        if (rc.first == 7 || rc.second == 7) v = 0.0;
    std::vector<double> xs = manufactured(16);
    xs[6] = 0.0;
    // No load on it either (a load would have no solution: see below).
    const std::vector<double> b = product(m, xs);
    esexe.mexe = 1;
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        analyse(m, 16, iio);
        const std::vector<double> x = solve(b, true);
        EXPECT_EQ(x[6], 0.0);
        EXPECT_LT(max_rel_diff(x, xs), 1e-10);
        EXPECT_EQ(stat_fac::stop_voran, 0);
    }
    const std::string s = screen();
    const std::string line = "ATTENTION :         1 PIVOT(S) NUL(S)";
    const std::size_t first = s.find(line);
    ASSERT_NE(first, std::string::npos) << s;
    EXPECT_NE(s.find(line, first + 1), std::string::npos); // once per factorisation: two in all
    EXPECT_EQ(s.find(line, s.find(line, first + 1) + 1), std::string::npos);
}

TEST_F(LuSolve, RefinementOfAnExactSolutionMakesNoCorrection) {
    const Entries m = five_point(6, 6, 0.5, 0.5);
    analyse(m, 36, 0);
    const std::vector<double> xs = manufactured(36);
    const std::vector<double> x = solve(product(m, xs));
    stat_fac::res_f = stat_fac::scres_f = -1.0;
    stat_fac::nbiter = -1;
    FArray<double> vfg(36);
    for (int32_t i = 1; i <= 36; ++i) vfg(i) = x[static_cast<std::size_t>(i - 1)];
    call(2, vfg);
    EXPECT_EQ(stat_fac::nbiter, 0);
    EXPECT_EQ(std::vector<double>(vfg.data(), vfg.data() + 36), x);
    EXPECT_EQ(stat_fac::res_f, -1.0);
    EXPECT_EQ(stat_fac::scres_f, -1.0);
    EXPECT_LT(stat_fac::scres_i, 20.0 * 2.220446049250313e-16);
}

TEST_F(LuSolve, ARefinementLeftWithAResidualThatIsNotANumberStops) {
    const Entries m = five_point(6, 6, 0.5, 0.5);
    analyse(m, 36, 0);
    // A solution that is not a number anywhere (a factor that overflowed)
    // gives a scaled residual that is not a number: no correction can bring
    // it under the target, and the refinement must not end as a success.
    solve(product(m, manufactured(36)));
    FArray<double> vfg(36);
    for (int32_t i = 1; i <= 36; ++i) vfg(i) = std::nan("");
    call(2, vfg);
    EXPECT_EQ(stat_fac::nbiter, 5);
    EXPECT_TRUE(std::isnan(stat_fac::scres_f));
    EXPECT_EQ(stat_fac::stop_voran, 1);
}

TEST_F(LuSolve, RefinementOfABadlyRowScaledMatrixMeetsTheTestWithinFiveCorrections) {
    // Rows scaled from 1e-8 to 1e8 in order (row scaling leaves the
    // componentwise condition of the solution as it is: the solution stays
    // accurate).  The pivots that the scaling delays make fronts larger than
    // the symbolic estimate: the storage is three times as large.
    Entries m = five_point(8, 8, 1.1, 0.3);
    for (auto &[rc, v] : m) v *= std::pow(10.0, 16.0 * (rc.first - 1) / 63.0 - 8.0);
    const std::vector<double> xs = manufactured(64);
    const std::vector<double> b = product(m, xs);
    const double target = 20.0 * 2.220446049250313e-16;
    for (int32_t iio : {0, 1}) {
        SCOPED_TRACE(iio);
        analyse(m, 64, iio, 3);
        solve(b, true);
        EXPECT_EQ(stat_fac::stop_voran, 0);
        // From x = 0 the first measure is 1: corrections must follow.
        FArray<double> vfg(64);
        for (int32_t i = 1; i <= 64; ++i) vrhs(i) = b[static_cast<std::size_t>(i - 1)];
        call(2, vfg);
        EXPECT_DOUBLE_EQ(stat_fac::scres_i, 1.0);
        EXPECT_GE(stat_fac::nbiter, 1);
        EXPECT_LE(stat_fac::nbiter, 5);
        EXPECT_LT(stat_fac::scres_f, target);
        EXPECT_EQ(stat_fac::stop_voran, 0);
        EXPECT_LT(max_rel_diff(std::vector<double>(vfg.data(), vfg.data() + 64), xs), 1e-10);
    }
}

TEST_F(LuSolve, ALaterLargerMatrixEnlargesTheFrontRecords) {
    val_fac::facteurs.deallocate();
    analyse(convection_diffusion_1d(10, 0.5), 10, 0);
    solve(std::vector<double>(10, 1.0));
    EXPECT_EQ(val_fac::facteurs.size(), 10);
    const Entries big = five_point(8, 8, 0.3, 0.9);
    analyse(big, 64, 0);
    const std::vector<double> xs = manufactured(64);
    EXPECT_LT(max_rel_diff(solve(product(big, xs)), xs), 1e-10);
    EXPECT_EQ(val_fac::facteurs.size(), 64);
}

TEST_F(LuSolve, AFactorBlockLargerThanTheRealStorageStopsTheSolve) {
    analyse(five_point(6, 6, 0.5, 0.5), 36, 1);
    FArray<double> vfg(36);
    call(0, vfg);
    taille_r = 3; // the solve's buffer
    EXPECT_EQ(testing::exit_status_of([&] { call(1, vfg); }), 1);
    EXPECT_NE(screen().find("FACTOR BLOCK LARGER THAN THE REAL STORAGE (NSSOL)"), std::string::npos) << screen();
}

// --- Partial LU of one frontal matrix ------------------------------------------------

struct Front {
    val_fac::Struct_fac record;
    FArray<double> a;
    FArray<int32_t> cols, rows;
    Front(int32_t m, int32_t c, std::initializer_list<double> by_rows) : a(static_cast<int64_t>(m) * c), cols(c), rows(m) {
        record.nrow = m;
        record.ncol = c;
        auto v = by_rows.begin();
        for (int32_t i = 1; i <= m; ++i)
            for (int32_t j = 1; j <= c; ++j) a(i + (j - 1) * m) = *v++;
        for (int32_t j = 1; j <= c; ++j) cols(j) = 10 + j;
        for (int32_t i = 1; i <= m; ++i) rows(i) = 20 + i;
    }
    double operator()(int32_t i, int32_t j) { return a(i + (j - 1) * record.nrow); }
    void factor(int32_t k, int32_t &npiv, int32_t &nnull) {
        comp_lu(record.nrow, record, a.view(), k, npiv, nnull, cols.view(), rows.view());
    }
};

TEST(PartialLu, ThresholdIsOneHundredthOfTheColumnAndPivotsMustExceedEps) {
    // A 2 x 2 front of two candidates, column 1 = (diagonal, below): taken
    // first when it passes both tests, else column 2 comes first.
    const double eps = 2.220446049250313e-16;
    struct Case {
        double diagonal, below;
        bool taken;
    } cases[] = {{0.01, 1.0, true},
                 {std::nextafter(0.01, 0.0), 1.0, false},
                 {eps, eps, false},
                 {std::nextafter(eps, 1.0), 0.0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.diagonal);
        types::gerpiv = 1;
        Front f(2, 2, {c.diagonal, 1.0, c.below, 1.0});
        int32_t npiv = 0, nnull = 0;
        f.factor(2, npiv, nnull);
        EXPECT_EQ(f.cols(1), c.taken ? 11 : 12);
    }
}

TEST(PartialLu, AColumnPassedOverIsLeftForTheParentAndPivotsStayContiguous) {
    // Column 1 is zero but its row is not: passed over; column 2 is then
    // taken and moves to the head of both lists.
    types::gerpiv = 1;
    Front f(2, 2, {0.0, 1.0, 0.0, 3.0});
    int32_t npiv = 0, nnull = 0;
    f.factor(2, npiv, nnull);
    EXPECT_EQ(npiv, 1);
    EXPECT_EQ(nnull, 0);
    EXPECT_EQ(f.cols(1), 12);
    EXPECT_EQ(f.rows(1), 22);
    EXPECT_EQ(f(1, 1), 3.0);
    EXPECT_EQ(f.cols(2), 11); // the candidate left for the parent
}

TEST(PartialLu, NullPivotsFollowThePivotsAndTheDelayedCandidatesEndTheCandidates) {
    // Candidates 1 (null), 2 (rejected: tiny diagonal, no other candidate
    // row reaches it) and 3 (taken); column 4 is not a candidate.
    types::gerpiv = 1;
    Front f(4, 4, {0.0, 0.0, 0.0, 0.0,   //
                   0.0, 1e-9, 0.0, 1.0,  //
                   0.0, 0.0, 2.0, 1.0,   //
                   0.0, 1.0, 1.0, 1.0});
    int32_t npiv = 0, nnull = 0;
    f.factor(3, npiv, nnull);
    EXPECT_EQ(npiv, 1);
    EXPECT_EQ(nnull, 1);
    EXPECT_EQ((std::vector<int32_t>{f.cols(1), f.cols(2), f.cols(3), f.cols(4)}), (std::vector<int32_t>{13, 11, 12, 14}));
    EXPECT_EQ((std::vector<int32_t>{f.rows(1), f.rows(2), f.rows(3), f.rows(4)}), (std::vector<int32_t>{23, 21, 22, 24}));
    // U12 of the non-candidate column and the Schur complement of row 24.
    EXPECT_EQ(f(1, 4), 1.0);
    EXPECT_EQ(f(4, 3), 1.0);
    EXPECT_EQ(f(4, 4), 1.0 - 0.5 * 1.0);
    for (int32_t j = 1; j <= 4; ++j) EXPECT_EQ(f(2, j), 0.0);
}

// --- Contribution blocks ---------------------------------------------------------

class GeneratedElements : public testing::Sandbox {
  protected:
    FArray<struct_def::Struct_eg> eg = FArray<struct_def::Struct_eg>(6);
    FArray<double> wr = FArray<double>(20);
    FArray<int32_t> wi = FArray<int32_t>(1), klupar = FArray<int32_t>(6);

    void SetUp() override {
        Sandbox::SetUp();
        acdir.ndir = 100;
        acdir.iclb = 2;
        stofac::trec = 3;
        stofac::nb_rec_eg = 0;
        fictrv(3, stofac::megr);
    }
    void TearDown() override {
        acdir = Acdir{};
        testing::Sandbox::TearDown();
    }
    // Block of front c, 2 x 2, at position at, values c.1 .. c.4.
    void place(ContributionStack &s, int32_t c, int64_t at, bool live) {
        auto &e = eg(c);
        e.nrow = e.ncol = e.ld = 2;
        e.rows_left = e.cols_left = 2;
        e.vals = at;
        e.active = live ? 1 : 0;
        e.in_memory = 1;
        for (int32_t k = 0; k < 4; ++k) wr(at + k) = c + 0.1 * (k + 1);
        s.resident.push_back(c);
    }
    void expect_block(int32_t c) {
        const auto &e = eg(c);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(wr(e.vals + k), c + 0.1 * (k + 1)) << "front " << c;
    }
};

TEST_F(GeneratedElements, CompactionMovesBlocksInAddressOrderSoAReloadedBlockIsNotOverwritten) {
    // Front 1 was read back below front 3; front 2 is done.
    ContributionStack s(eg.view(), wr.view(), wi.view(), klupar.view(), 6);
    place(s, 1, 9, true);
    place(s, 2, 17, false);
    place(s, 3, 13, true);
    const int64_t top = gc_eg3(s);
    EXPECT_EQ(top, 13);
    expect_block(1);
    expect_block(3);
    EXPECT_GE(eg(1).vals, 13);
    EXPECT_GE(eg(3).vals, 13);
    EXPECT_NE(eg(1).vals, eg(3).vals);
}

TEST_F(GeneratedElements, RoomIsMadeInMemoryWhileTheBlocksFitAndOnFileOtherwise) {
    for (const int64_t need : {13, 14}) {
        SCOPED_TRACE(need);
        stofac::nb_rec_eg = 0;
        ContributionStack s(eg.view(), wr.view(), wi.view(), klupar.view(), 6);
        klupar(1) = 5;
        klupar(3) = 4;
        place(s, 1, 5, true);
        place(s, 3, 11, true);
        // 8 live values: from 13 on they fit exactly; from 14 on one block
        // goes out, and no front keeps its children (target 6).
        const int64_t top = gc_eg2(s, need, 6);
        if (need == 13) {
            EXPECT_EQ(top, 13);
            EXPECT_EQ(stofac::nb_rec_eg, 0);
            expect_block(1);
            expect_block(3);
        } else {
            EXPECT_EQ(top, 21);
            EXPECT_EQ(stofac::nb_rec_eg, 4); // two blocks of 4 values, records of 3
            for (int32_t c : {1, 3}) {
                EXPECT_EQ(eg(c).in_memory, 0);
                eg(c).vals = 17 - 4 * (c == 3);
                load_eg(eg(c), wr.view());
                expect_block(c);
            }
        }
    }
}

TEST_F(GeneratedElements, ABlockOfExactlyOneRecordTakesOneRecord) {
    FArray<double> x(4), back(4);
    for (int32_t k = 1; k <= 4; ++k) x(k) = 0.5 * k;
    int32_t first = 0, last = 0;
    eg_on_disk(x.view(), 3, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    eg_on_disk(x.view(), 4, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    eg_in_mem(back.view(), 4, first, last);
    EXPECT_EQ(std::vector<double>(back.data(), back.data() + 4), std::vector<double>(x.data(), x.data() + 4));
}

} // namespace
} // namespace voran
