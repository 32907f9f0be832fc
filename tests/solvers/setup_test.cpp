#include "solvers/setup.hpp"

#include "kernel/unit_table.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "tests/solvers/mesh_fixture.hpp"
#include "tests/solvers/tree_checks.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace voran {
namespace {

using testing::GridMesh;

class SparseSetup : public testing::Sandbox {
  protected:
    void run_setup(int32_t isolv, int32_t ignd) {
        types::isolv = isolv;
        types::ignd = ignd;
        types::iio = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    }

    // Assembles a random symmetric element matrix per element (equations
    // from kneq, prescribed ones included as numbers <= 0) into both
    // structures and into a dense reference.
    std::map<std::pair<int32_t, int32_t>, double> assemble(const GridMesh &g, unsigned seed) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::map<std::pair<int32_t, int32_t>, double> dense;
        using namespace tab_mul;
        FView<double> vmat = solver_matrix_values();
        for (int32_t e = 1; e <= g.nelt; ++e) {
            std::vector<int32_t> loce;
            for (int32_t n : g.elements[static_cast<std::size_t>(e - 1)])
                for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) loce.push_back(model::kneq(d));
            const int32_t ndle = static_cast<int32_t>(loce.size());
            FArray<double> ke(static_cast<int64_t>(ndle) * (ndle + 1) / 2);
            for (int64_t k = 1; k <= ke.size(); ++k) ke(k) = u(gen);
            FArray<int32_t> kloce(ndle);
            for (int32_t i = 1; i <= ndle; ++i) kloce(i) = loce[static_cast<std::size_t>(i - 1)];
            askcsc(g.neq, ndle, kloce.view(), kjcn.view(), kicn.view(), vaval.view(), kbjcn.view(), kbicn.view(), vmat,
                   knb.view(), kp1.view(), ke.view());
            for (int32_t i = 1; i <= ndle; ++i)
                for (int32_t j = 1; j <= ndle; ++j) {
                    const int32_t r = kloce(i), c = kloce(j);
                    if (r <= 0 || c <= 0 || r < c) continue;
                    const int64_t a = std::min(i, j), b = std::max(i, j);
                    dense[{r, c}] += ke(a + b * (b - 1) / 2);
                }
        }
        return dense;
    }
};

TEST_F(SparseSetup, MultifrontalSetUpOnA3DGridForEveryOrdering) {
    for (int32_t ignd : {1, 2, 0}) {
        GridMesh g = testing::make_grid(3, 3, 2);
        // Base nodes fixed, one component of the nodes 17 to 20 fixed.
        g.install(3, [](int32_t n, int32_t d) { return n <= 16 || (n <= 20 && d == 3); });
        run_setup(1, ignd);
        using namespace tab_mul;
        const int32_t neq = g.neq;
        const auto pairs = g.coupled();
        const int64_t nnz = static_cast<int64_t>(pairs.size()) / 2;
        EXPECT_EQ(stat_fac::nnz, nnz);
        EXPECT_EQ(types::gerpiv, -1);
        EXPECT_EQ(stofac::trec, 2375);
        EXPECT_NE(stofac::megr, 0);
        testing::expect_valid_fronts(neq, pairs, stat_fac::nphase, kp.view(), kp1.view(), kna.view(), kne.view(),
                                     knv.view());

        // Structure A: lower triangle with the diagonal, natural order.
        EXPECT_EQ(kjcn(1), 1);
        EXPECT_EQ(kjcn(neq + 1), neq + nnz + 1);
        for (int32_t j = 1; j <= neq; ++j) {
            int diag = 0;
            for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) {
                EXPECT_GE(kicn(q), j);
                diag += kicn(q) == j;
            }
            EXPECT_EQ(diag, 1);
        }
        // Structure B: columns in elimination order from tamponi + 1, no gap,
        // filling the end of kbicn; its values fill the end of vbaval.
        int64_t next = stat_fac::tamponi + 1;
        for (int32_t p = 1; p <= neq; ++p) {
            const int32_t e = kp(p);
            EXPECT_EQ(kbjcn(e), next);
            for (int64_t q = kbjcn(e); q < kbjcn(e) + knb(e); ++q) EXPECT_GE(kp1(kbicn(q)), p);
            next += knb(e);
        }
        EXPECT_EQ(next - 1, stat_fac::totspace_i);
        EXPECT_EQ(kbicn.size(), stat_fac::totspace_i);
        EXPECT_EQ(vbaval.size(), stat_fac::totspace_r);
        EXPECT_EQ(stat_fac::totspace_r - stat_fac::tamponr, neq + nnz);
        EXPECT_EQ(stat_fac::totspace_i - stat_fac::tamponi, neq + nnz);
        EXPECT_EQ(klptn.size(), stat_fac::nphase + 1);

        // Assembly: both structures equal a dense reference entry by entry.
        auto dense = assemble(g, 42u + static_cast<unsigned>(ignd));
        std::map<std::pair<int32_t, int32_t>, double> a, b;
        for (int32_t j = 1; j <= neq; ++j)
            for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) a[{kicn(q), j}] += vaval(q);
        FView<double> vmat = solver_matrix_values();
        for (int32_t c = 1; c <= neq; ++c)
            for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q) {
                const int32_t r = kbicn(q);
                b[{std::max(r, c), std::min(r, c)}] += vmat(q);
            }
        EXPECT_EQ(a.size(), dense.size());
        EXPECT_EQ(b.size(), dense.size());
        for (auto &[key, v] : dense) {
            EXPECT_NEAR(a[key], v, 1e-12) << key.first << "," << key.second;
            EXPECT_NEAR(b[key], v, 1e-12) << key.first << "," << key.second;
        }
    }
}

TEST_F(SparseSetup, ASecondSetUpFindsNoStaleArraysAndTheSkylinePathGetsSingleEntries) {
    GridMesh big = testing::make_grid(4, 4, 2);
    big.install(2, [](int32_t n, int32_t) { return n == 1; });
    run_setup(1, 2);
    const int32_t first_megr = stofac::megr;
    EXPECT_EQ(tab_mul::kp.size(), big.neq);

    GridMesh small = testing::make_grid(2, 1);
    small.install(1, [](int32_t, int32_t) { return false; });
    run_setup(1, 0);
    EXPECT_EQ(tab_mul::kp.size(), small.neq);
    EXPECT_EQ(tab_mul::kjcn(small.neq + 1), small.neq + stat_fac::nnz + 1);
    testing::expect_valid_fronts(small.neq, small.coupled(), stat_fac::nphase, tab_mul::kp.view(),
                                 tab_mul::kp1.view(), tab_mul::kna.view(), tab_mul::kne.view(), tab_mul::knv.view());

    // Skyline: no count, every array of extent 1, gerpiv and trec untouched,
    // the generated-element file opened all the same.
    types::gerpiv = 3;
    stofac::trec = 11;
    stofac::mfacr = 0; // an earlier test of this binary may leave its factor unit here
    run_setup(0, 1);
    using namespace tab_mul;
    for (int64_t s : {kpni.size(), kni.size(), kp.size(), kp1.size(), knv.size(), kna.size(), kne.size(), knb.size(),
                      kjcn.size(), kicn.size(), vaval.size(), kpcn.size(), kcn.size(), kbjcn.size(), kbicn.size(),
                      klptn.size(), kaptn.size(), vrhs.size(), vbaval.size(), vaaval.size(), kajsup.size()})
        EXPECT_EQ(s, 1);
    EXPECT_EQ(types::gerpiv, 3);
    EXPECT_EQ(stofac::trec, 11);
    EXPECT_NE(stofac::megr, 0);
    EXPECT_NE(first_megr, 0);
    EXPECT_EQ(stofac::mfacr, 0);
}

TEST_F(SparseSetup, NodeWeightedOrderingExpandsToExactlyTheEquations) {
    // One dof per node, nothing prescribed: NNA = NNT = NEQ.
    GridMesh g = testing::make_grid(5, 4);
    g.install(1, [](int32_t, int32_t) { return false; });
    run_setup(1, 1);
    testing::expect_permutation(g.neq, tab_mul::kp.view(), tab_mul::kp1.view());
    // Fully prescribed nodes take no part; the order still covers NEQ.
    GridMesh h = testing::make_grid(5, 4);
    h.install(2, [](int32_t n, int32_t) { return n % 3 == 0; });
    run_setup(1, 1);
    testing::expect_valid_fronts(h.neq, h.coupled(), stat_fac::nphase, tab_mul::kp.view(), tab_mul::kp1.view(),
                                 tab_mul::kna.view(), tab_mul::kne.view(), tab_mul::knv.view());
}

TEST_F(SparseSetup, DiagonalMatrixOnTheMinimumDegreePathStopsAtTheEntryCheck) {
    // Elements of one node each: no coupled pair, nnz = 0.
    GridMesh g;
    g.nnt = 3;
    g.elements = {{1}, {2}, {3}};
    g.nelt = 3;
    g.install(1, [](int32_t, int32_t) { return false; });
    const int status = testing::exit_status_of([&] { run_setup(1, 0); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find("ERREUR : FPOS ("), std::string::npos);
    // The METIS path orders it: n fronts of one pivot.
    run_setup(1, 2);
    EXPECT_EQ(stat_fac::nphase, 3);
}

TEST_F(SparseSetup, NonSymmetricPardisoSetUpSortsTheFullPatternAndPreparesTheRecord) {
    GridMesh g = testing::make_chain(4);
    g.install(1, [](int32_t, int32_t) { return false; }, 1);
    tab_mul::kp.allocate(1); // left by an earlier module: rebuilt
    alter_fac::data_pardiso.b.allocate(2);
    run_setup(2, 2);
    using namespace tab_mul;
    EXPECT_EQ(stat_fac::nnz, 2 * 3 + 4);
    EXPECT_EQ(knv.size(), 1);
    EXPECT_EQ(knb.size(), 4);
    // Column e: the equations coupled with e, e included, increasing.
    const std::vector<std::vector<int32_t>> rows = {{1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4}};
    for (int32_t e = 1; e <= 4; ++e) {
        std::vector<int32_t> got;
        for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) got.push_back(kicn(q));
        EXPECT_EQ(got, rows[static_cast<std::size_t>(e - 1)]);
    }
    const auto &d = alter_fac::data_pardiso;
    EXPECT_EQ(d.mtype, 11);
    EXPECT_EQ(d.n, 4);
    EXPECT_EQ(d.ia.size(), 5);
    EXPECT_EQ(d.ja.size(), 10);
    EXPECT_EQ(d.b.size(), 4);
    EXPECT_EQ(d.pt(1), 0);
    EXPECT_EQ(d.iparm(10), 13);
    EXPECT_EQ(d.iparm(18), -1);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(kp(i), 0);
}

// Arrows of the non-symmetric multifrontal set-up against the mesh's
// couplings: every coupled pair and every diagonal once, in elimination
// positions, inside the diagonal blocks.
void expect_arrows_of_mesh(const GridMesh &g) {
    using namespace tab_mul;
    const int32_t neq = g.neq;
    testing::expect_permutation(neq, kp.view(), kp1.view());
    std::set<std::pair<int32_t, int32_t>> expected, got; // (row position, column position)
    for (auto [r, c] : g.coupled()) expected.insert({kp1(r), kp1(c)});
    for (int32_t e = 1; e <= neq; ++e) expected.insert({e, e});
    for (int32_t p = 1; p <= neq; ++p) {
        for (int64_t q = kajsup(p); q < kajinf(p); ++q) got.insert({p, kaicn(q)});
        for (int64_t q = kajinf(p); q < kajsup(p + 1); ++q) got.insert({kaicn(q), p});
        EXPECT_EQ(hors_bloc::coefs_hb(p).rows.size(), 0); // a mesh pattern is structurally symmetric
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(kajsup(neq + 1) - 1, stat_fac::nnz);
    int32_t pivots = 0;
    for (int32_t h = 1; h <= neq; h += knv(h)) pivots += knv(h);
    EXPECT_EQ(pivots, neq);
    EXPECT_EQ(kbicn.size(), stat_fac::totspace_i);
    EXPECT_EQ(vbaval.size(), stat_fac::totspace_r);
    EXPECT_GE(stat_fac::totspace_r, stat_fac::info(8));
    EXPECT_EQ(stat_fac::taille_r, stat_fac::totspace_r);
}

TEST_F(SparseSetup, NonSymmetricMultifrontalSetUpForEveryOrdering) {
    for (int32_t ignd : {1, 2, 0}) {
        SCOPED_TRACE(ignd);
        GridMesh g = testing::make_grid(3, 3, 2);
        g.install(3, [](int32_t n, int32_t d) { return n <= 16 || (n <= 20 && d == 3); }, 1);
        run_setup(1, ignd);
        EXPECT_EQ(stat_fac::num_bloc, 1);
        EXPECT_EQ(stat_fac::nnz, static_cast<int64_t>(g.coupled().size()) + g.neq);
        expect_arrows_of_mesh(g);
        EXPECT_EQ(hors_bloc::coefs_hb.size(), g.neq); // rebuilt for each set-up
    }
}

TEST_F(SparseSetup, TwoMeshesSharingNoNodeGiveTwoBlocks) {
    // A 3 x 2 grid of quadrilaterals (nodes 1..12) and a chain of 4 bars
    // (nodes 13..17).
    GridMesh g = testing::make_grid(3, 2);
    for (int32_t i = 13; i < 17; ++i) g.elements.push_back({i, i + 1});
    g.nnt = 17;
    g.nelt = static_cast<int32_t>(g.elements.size());
    for (int32_t ignd : {1, 2}) {
        SCOPED_TRACE(ignd);
        g.install(2, [](int32_t n, int32_t) { return n == 1 || n == 17; }, 1);
        run_setup(1, ignd);
        using namespace tab_mul;
        ASSERT_EQ(stat_fac::num_bloc, 2);
        EXPECT_EQ(kpbloc(1), 1);
        EXPECT_EQ(kpbloc(3), g.neq + 1);
        // The equations of one part fill one block, in kqblo and in kp alike.
        auto part = [&](int32_t eq) { return eq <= 22 ? 1 : 2; }; // nodes 2..12 carry equations 1..22
        for (int32_t b = 1; b <= 2; ++b)
            for (int32_t k = kpbloc(b); k < kpbloc(b + 1); ++k) {
                EXPECT_EQ(part(kp(k)), part(kp(kpbloc(b))));
                EXPECT_EQ(kjinb(kp(k)), b);
                EXPECT_EQ(kjinb(kqblo(k)), b);
                EXPECT_EQ(kq1blo(kqblo(k)), k);
            }
        EXPECT_NE(part(kp(kpbloc(1))), part(kp(kpbloc(2))));
        expect_arrows_of_mesh(g);
    }
}

TEST_F(SparseSetup, UncoupledEquationsAreSetUpOnBothNonSymmetricPaths) {
    // Elements of one node each: the pattern is the diagonal alone.
    GridMesh g;
    g.nnt = 5;
    g.elements = {{1}, {2}, {3}, {4}, {5}};
    g.nelt = 5;
    g.install(2, [](int32_t, int32_t) { return false; }, 1);
    run_setup(1, 2);
    // One block per node (its two equations are coupled), one front each.
    EXPECT_EQ(stat_fac::num_bloc, 5);
    for (int32_t h = 1; h <= g.neq; h += tab_mul::knv(h)) EXPECT_LE(tab_mul::knv(h), 2);
    expect_arrows_of_mesh(g);

    GridMesh d;
    d.nnt = 4;
    d.elements = {{1}, {2}, {3}, {4}};
    d.nelt = 4;
    d.install(1, [](int32_t, int32_t) { return false; }, 1);
    run_setup(1, 0);
    EXPECT_EQ(stat_fac::num_bloc, 4);
    EXPECT_EQ(stat_fac::nnz_lu, 0);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(tab_mul::knv(k), 1);
    expect_arrows_of_mesh(d);
    run_setup(2, 0);
    EXPECT_EQ(alter_fac::data_pardiso.ja.size(), 4);
}

} // namespace
} // namespace voran
