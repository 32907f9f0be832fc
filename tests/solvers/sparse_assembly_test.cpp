/*
 * Assembles a small spring grid into several sparse storage forms and checks the stored entries
 * against the skyline matrix of the same elements. The fixture builds the mesh in the global model
 * records, skyline() fills the reference arrays and sky(r, c) reads single terms from them. A test
 * then sets the solver choice in types, lets init_solveur build the patterns in tab_mul, and
 * assembles through the views of those arrays, in that order. The tests of kept places and of the
 * entry map need no skyline: they compare two ways of reaching the same entries.
 */
#include "solvers/sparse_assembly.hpp"

#include "fe/skyline_assembly.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/compressed_row.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/setup.hpp"
#include "tests/solvers/spring_grid_assembly.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {
namespace {

// A grid of nodes with two dofs joined by horizontal, vertical and diagonal
// springs of two groups; node 1 prescribed with non-zero values.  The
// reference is the skyline assembly of the same elements, in memory.
class SparseAssembly : public testing::Sandbox {
  protected:
    int32_t nx = 7, ny = 5, nelt = 0, neq = 0;
    FArray<int32_t> keb = FArray<int32_t>(3);
    testing::SpringGridAssembly grid{0};
    FArray<double> sky_d, sky_s, sky_i, sky_f;

    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
        nelt = testing::build_spring_grid(nx, ny, neq);
        // Replaces the grid made for zero elements: its kinte array takes two entries per element,
        // so it can be sized only after build_spring_grid has returned the count.
        grid = testing::SpringGridAssembly(nelt);
    }

    // The skyline matrix (in memory) and the prescribed-value forces.
    void skyline(int32_t nsym) {
        // The choice outlives this call: sky() reads it again to pick the triangle, and the tests
        // pass the same asse on to the sparse assembly. Calling skyline() first therefore also
        // fixes the symmetry of what follows.
        asse.nsym = nsym;
        keb(1) = 1;
        keb(2) = neq + 1;
        const int64_t terms = model::kld(neq + 1) - 1;
        sky_d.allocate(neq);
        // A matrix without off-diagonal terms still gets one entry, so that the arrays handed to
        // assem are never empty.
        sky_s.allocate(std::max<int64_t>(terms, 1));
        sky_i.allocate(std::max<int64_t>(terms, 1));
        sky_f.allocate(neq);
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, grid.kinte.view(), keb.view(), grid.none.view(), 0, grid.none.view(), 0, grid.none.view(),
              grid.none.view(), 0, fint, 0, 1, int32_t(std::max<int64_t>(terms, 1)), 1, 1, grid.kloce.view(),
              grid.vcore.view(), grid.vke.view(), grid.vfe.view(), grid.vdle.view(), grid.vint.view(),
              grid.velem.view(), grid.vnoli.view(), sky_d.view(), sky_s.view(), sky_i.view(), sky_f.view(), 2,
              &testing::spring_family);
    }
    // Skyline term (r, c): upper triangle for r < c, lower (vkgi) for r > c.
    double sky(int32_t r, int32_t c) {
        if (r == c) return sky_d(r);
        // Column hi keeps its terms from the top down, ending just above the diagonal. With
        // kld(hi) = 4 and kld(hi + 1) = 6 the height is 2: the row just above the diagonal is term
        // 5, the one above that term 4, and a row further up lies outside the skyline and counts
        // as zero.
        const int32_t hi = std::max(r, c), lo = std::min(r, c);
        const int64_t height = model::kld(hi + 1) - model::kld(hi);
        if (hi - lo > height) return 0.0;
        const int64_t p = model::kld(hi + 1) - (hi - lo);
        return r < c ? sky_s(p) : (asse.nsym == 1 ? sky_i(p) : sky_s(p));
    }

    // The multifrontal solver's patterns of the grid, in memory.
    void multifrontal_patterns() {
        // init_solveur takes its solver choice from these globals, not from arguments, so they
        // have to be set before the call.
        types::isolv = 1;
        types::ignd = 2;
        types::iio = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    }
    // A packed element matrix of four equations, its ten terms distinct.
    static FArray<double> packed_element() {
        // Ten is 4 * 5 / 2, one triangle with its diagonal. The values run from 1/3 down to 1/12:
        // none is zero, so a lost term shows, and no two agree, so a swapped pair shows as well.
        FArray<double> vke(10);
        for (int64_t k = 1; k <= 10; ++k) vke(k) = 1.0 / double(k + 2);
        return vke;
    }

    AssemblyModel model_sources() { return grid.sources(); }
    // These are views of the arrays owned by grid, the same ones skyline() works in. Assemblies
    // overwrite each other's element data there and must run one after the other.
    AssemblyWork work() { return grid.work(); }
};

// The reference is built once, since it does not depend on ignd, while the patterns are rebuilt
// for each value. Terms are compared exactly, without a tolerance, so a change in the order in
// which elements are summed can fail the test through rounding alone.
TEST_F(SparseAssembly, CompressedColumnMatricesEqualTheSkylineMatrixEntryByEntry) {
    skyline(0);
    for (int32_t ignd : {2, 0, 1}) {
        types::isolv = 1;
        types::ignd = ignd;
        types::iio = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        FArray<double> vflim(neq);
        AssemblyWork w = work();
        rgdt.icod = 2;
        int_sol::asscsc(rgdt, asse, model_sources(), 1, w, tab_mul::kjcn.view(), tab_mul::kicn.view(),
                        tab_mul::vaval.view(), vflim.view());
        using namespace tab_mul;
        int64_t nonzero = 0;
        for (int32_t j = 1; j <= neq; ++j)
            for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) {
                EXPECT_EQ(vaval(q), sky(kicn(q), j)) << kicn(q) << "," << j;
                nonzero += vaval(q) != 0.0;
            }
        // Guards against comparing zeros with zeros. There are only neq diagonal terms, so a
        // larger count means that off-diagonal terms arrived too.
        EXPECT_GT(nonzero, neq);
        FView<double> vmat = solver_matrix_values();
        // The solver's matrix gives column c as knb(c) entries from kbjcn(c), not as the gap to
        // the next start. A pair may sit in the column of either equation, which is harmless here
        // because under nsym 0 sky() returns the same term for (r, c) and (c, r).
        for (int32_t c = 1; c <= neq; ++c)
            for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q) EXPECT_EQ(vmat(q), sky(kbicn(q), c));
        for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i)) << i;

        // FLAG 2: only the forces, the matrices untouched.
        const double kept = vaval(1), kept_b = vmat(stat_fac::tamponi + 1);
        // The 7s would survive in the sums if the forces were added to what vflim held, so the
        // comparison below also shows that it is reset first.
        vflim.fill(7.0);
        int_sol::asscsc(rgdt, asse, model_sources(), 2, w, kjcn.view(), kicn.view(), vaval.view(), vflim.view());
        EXPECT_EQ(vaval(1), kept);
        EXPECT_EQ(vmat(stat_fac::tamponi + 1), kept_b);
        for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i));
    }
}

TEST_F(SparseAssembly, RepeatedOneThreadAssemblyThroughKeptPlacesEqualsTheSkylineMatrix) {
    // From the second assembly on the module matrix is added through the
    // places kept for each element and the solver's matrix copied from it.
    skyline(0);
    set_solver_threads(1);
    types::isolv = 1;
    types::ignd = 2;
    types::iio = 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    FArray<double> vflim(neq);
    AssemblyWork w = work();
    rgdt.icod = 2;
    using namespace tab_mul;
    // Three passes are needed to see each state: after the first there is neither a usable copy
    // nor any place, the second fills both, and the third runs on what the second kept.
    for (int assembly = 1; assembly <= 3; ++assembly) {
        SCOPED_TRACE(assembly);
        int_sol::asscsc(rgdt, asse, model_sources(), 1, w, kjcn.view(), kicn.view(), vaval.view(), vflim.view());
        EXPECT_EQ(solver_copy.usable, assembly >= 2);
        EXPECT_EQ(solver_copy.places.empty(), assembly == 1);
        for (int32_t j = 1; j <= neq; ++j)
            for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) EXPECT_EQ(vaval(q), sky(kicn(q), j)) << kicn(q) << "," << j;
        FView<double> vmat = solver_matrix_values();
        for (int32_t c = 1; c <= neq; ++c)
            for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q) EXPECT_EQ(vmat(q), sky(kbicn(q), c));
        for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i)) << i;
    }
    // The thread count is global and outlasts the test, so it is set back for the tests that run
    // next.
    set_solver_threads(0);
}

TEST_F(SparseAssembly, KeptPlacesFollowTheElementsEquations) {
    // One element added again and again, with its equations changed on the
    // way (another pair, a prescribed equation, equations of nodes apart
    // whose terms have no entry): each time the terms of the column marks.
    multifrontal_patterns();
    using namespace tab_mul;
    const int64_t entries = kjcn(neq + 1) - 1;
    FArray<double> kept(entries), marked(entries);
    tab_mul::SolverCopy copy;
    FArray<int32_t> loce(4);
    FArray<double> vke = packed_element();
    const std::vector<std::vector<int32_t>> lists = {{1, 2, 3, 4},   {1, 2, 3, 4}, {3, 4, 1, 2},   {1, 2, 3, 4},
                                                     {0, 2, 3, 0},   {1, 2, 3, 4}, {1, 2, neq - 1, neq}};
    for (const std::vector<int32_t> &list : lists) {
        for (int32_t i = 1; i <= 4; ++i) loce(i) = list[size_t(i - 1)];
        // The element number stays 1 while its equations change, so kept places may be reused only
        // when the equations still match. The second list repeats the first to exercise that
        // reuse; the later ones force new places. Both matrices keep accumulating over the lists,
        // so the comparison is of running sums.
        askcsc_module_kept(1, neq, 4, loce.view(), kjcn.view(), kicn.view(), kept.view(), vke.view(), copy);
        askcsc_module(neq, 4, loce.view(), kjcn.view(), kicn.view(), marked.view(), vke.view());
        for (int64_t q = 1; q <= entries; ++q) ASSERT_EQ(kept(q), marked(q)) << q;
    }
    // Ten places are the terms of one element: a change of equations overwrites its block instead
    // of appending another for each list.
    EXPECT_EQ(copy.places.size(), 10u);
    int64_t nonzero = 0;
    for (int64_t q = 1; q <= entries; ++q) nonzero += kept(q) != 0.0;
    EXPECT_GE(nonzero, 10);
}

TEST_F(SparseAssembly, KeptPlacesAreSharedByTheColumnPartsOfTheMarks) {
    // Each part of a team adds at the kept places exactly the terms it adds
    // with the module's marks: the parts of the two never meet on an entry.
    // The lists hold equations in and out of order, a prescribed one and a
    // pair of nodes apart.
    multifrontal_patterns();
    using namespace tab_mul;
    const int64_t entries = kjcn(neq + 1) - 1;
    tab_mul::SolverCopy copy;
    FArray<int32_t> loce(4);
    FArray<double> vke = packed_element();
    const std::vector<std::vector<int32_t>> lists = {{1, 2, 3, 4}, {7, 8, 3, 4}, {0, 2, 3, 0}, {1, 2, neq - 1, neq}};
    int32_t e = 0;
    for (const std::vector<int32_t> &list : lists) {
        for (int32_t i = 1; i <= 4; ++i) loce(i) = list[size_t(i - 1)];
        // All four elements keep their places in the same copy, so first is where this element's
        // block of ten begins, and later accesses are offset by it.
        const int64_t first = kept_places(++e, neq, 4, loce.view(), kjcn.view(), kicn.view(), copy);
        ASSERT_GE(first, 0);
        // Reserved, then found by the parts side by side: the same places.
        for (int parts : {2, 3}) {
            // A new copy for each team size makes the block start at 0 even for element 4: the
            // position follows the order of reservation, not the element number. A fresh block
            // holds no usable places until every part has run.
            tab_mul::SolverCopy reserved;
            bool fresh = false;
            const int64_t at = reserve_places(e, neq, 4, loce.view(), kjcn.view(), reserved, fresh);
            ASSERT_TRUE(fresh);
            ASSERT_EQ(at, 0);
            for (int part = 0; part < parts; ++part) {
                // Each part has its own marks, as a thread would, while all of them write into the
                // one block of places. The block is compared only after the last part, since a
                // single part fills just its share.
                FArray<int64_t> pa(neq);
                find_places_part(4, loce.view(), kjcn.view(), kicn.view(), reserved.places.data(), pa, part, parts);
            }
            for (int64_t k = 0; k < 10; ++k)
                ASSERT_EQ(reserved.places[size_t(k)], copy.places[size_t(first + k)]) << "term " << k + 1;
        }
        // Five parts outnumber the four equations of the element, so a part may find nothing to
        // add.
        for (int parts : {1, 2, 3, 5}) {
            FArray<double> whole(entries);
            for (int part = 0; part < parts; ++part) {
                SCOPED_TRACE(::testing::Message() << "element " << e << ", part " << part << " of " << parts);
                FArray<double> kept(entries), marked(entries);
                add_kept_part(4, loce.view(), copy.places.data() + first, kept.view(), vke.view(), part, parts);
                CscAccumulators acc;
                askcsc_part(neq, 4, loce.view(), kjcn.view(), kicn.view(), marked.view(), {}, {}, {}, {}, {},
                            vke.view(), part, parts, acc, false);
                for (int64_t q = 1; q <= entries; ++q) {
                    ASSERT_EQ(kept(q), marked(q)) << q;
                    // Two parts adding to one entry would race once they run at the same time.
                    // Hence whole must still be zero wherever a part contributes, and after the
                    // last part it must equal the matrix added in one go, which shows that no term
                    // was dropped.
                    if (kept(q) != 0.0) {
                        ASSERT_EQ(whole(q), 0.0) << "entry " << q << " of two parts";
                        whole(q) = kept(q);
                    }
                }
            }
            FArray<double> all(entries);
            askcsc_module(neq, 4, loce.view(), kjcn.view(), kicn.view(), all.view(), vke.view());
            for (int64_t q = 1; q <= entries; ++q) ASSERT_EQ(whole(q), all(q)) << q;
        }
    }
}

TEST_F(SparseAssembly, SolverEntriesAreFoundInTheModuleMatrixOnAnyTeam) {
    // A band of half-width 3 over n equations: the module holds the lower
    // triangle by columns; the solver's matrix holds each pair once, in the
    // column of either equation, its rows out of order.  Every solver entry
    // must map to the module entry of column min(c, r), row max(c, r).
    const int32_t n = 20000, band = 3;
    // Slot 0 is unused: the views below start at data() + 1, so that kjcn(1) is jcn[1]. The row
    // lists are filled from slot 0 and need no such shift.
    std::vector<int64_t> jcn(size_t(n) + 2, 1), bjcn(size_t(n) + 2, 1);
    std::vector<int32_t> icn, bicn;
    std::vector<std::vector<int32_t>> solver_rows(size_t(n) + 1);
    for (int32_t c = 1; c <= n; ++c) {
        for (int32_t r = c; r <= std::min(n, c + band); ++r) {
            icn.push_back(r);
            // The test reduces to whether c + r is even, so the diagonal always stays in its own
            // column. Pair (1, 3) is kept as row 3 of column 1, whereas (1, 2) goes to column 2 as
            // row 1.
            const bool in_lower = (c * 7 + r) % 2 == 0;
            solver_rows[size_t(in_lower ? c : r)].push_back(in_lower ? r : c);
        }
        jcn[size_t(c) + 1] = int64_t(icn.size()) + 1;
    }
    std::vector<int32_t> nb(size_t(n) + 1, 0);
    for (int32_t c = 1; c <= n; ++c) {
        std::vector<int32_t> &rows = solver_rows[size_t(c)];
        // Rows were collected in increasing order, for example 1, 3, 4, 6 in column 4. Turned
        // round to 6, 4, 3, 1 they make a search that relies on sorted solver rows fail.
        std::reverse(rows.begin(), rows.end());
        bjcn[size_t(c)] = int64_t(bicn.size()) + 1;
        nb[size_t(c)] = int32_t(rows.size());
        bicn.insert(bicn.end(), rows.begin(), rows.end());
    }
    const FView<int64_t> kjcn(jcn.data() + 1, n + 1), kbjcn(bjcn.data() + 1, n + 1);
    const FView<int32_t> kicn(icn.data(), int64_t(icn.size())), kbicn(bicn.data(), int64_t(bicn.size()));
    const FView<int32_t> knb(nb.data() + 1, n);
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        std::vector<int64_t> map;
        ASSERT_TRUE(solver_entries_in_module(n, kjcn, kicn, kbjcn, kbicn, knb, map, threads));
        ASSERT_EQ(map.size(), bicn.size());
        // The map is indexed from 0 in the storage order of the solver's entries, but its values
        // are positions counted from 1 in kicn. Range and row are both checked, because the same
        // row number occurs in several module columns.
        size_t s = 0;
        for (int32_t c = 1; c <= n; ++c)
            for (int64_t q = kbjcn(c); q < kbjcn(c) + knb(c); ++q, ++s) {
                const int32_t r = kbicn(q), lo = std::min(c, r), hi = std::max(c, r);
                ASSERT_GE(map[s], kjcn(lo)) << c << "," << r;
                ASSERT_LT(map[s], kjcn(lo + 1)) << c << "," << r;
                ASSERT_EQ(kicn(map[s]), hi) << c << "," << r;
            }
    }
    // An entry the module lacks (a row out of the band) leaves no map.
    bicn[bicn.size() - 1] = 1;
    // The changed entry is the last of column 20000, formerly row 19997. As row 1 it asks for row
    // 20000 in module column 1, which ends at row 4. With three threads a failure met in one share
    // has to reach the common result.
    const FView<int32_t> wider(bicn.data(), int64_t(bicn.size()));
    for (int threads : {1, 3}) {
        std::vector<int64_t> map;
        EXPECT_FALSE(solver_entries_in_module(n, kjcn, kicn, kbjcn, wider, knb, map, threads)) << threads;
    }
}

TEST_F(SparseAssembly, InactiveGroupContributesNothing) {
    // This is entry ncg - 1 of the second group's ncg entries. It is cleared before skyline(0) so
    // that the reference and the sparse assembly both leave the group out.
    model::kprop(elem.ncg + elem.ncg - 1) = 0; // group 2 inactive
    skyline(0);
    types::isolv = 1;
    types::ignd = 2;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    FArray<double> vflim(neq);
    AssemblyWork w = work();
    int_sol::asscsc(rgdt, asse, model_sources(), 1, w, tab_mul::kjcn.view(), tab_mul::kicn.view(),
                    tab_mul::vaval.view(), vflim.view());
    for (int32_t j = 1; j <= neq; ++j)
        for (int64_t q = tab_mul::kjcn(j); q < tab_mul::kjcn(j + 1); ++q)
            EXPECT_EQ(tab_mul::vaval(q), sky(tab_mul::kicn(q), j));
    for (int32_t i = 1; i <= neq; ++i) EXPECT_EQ(vflim(i), sky_f(i));
}

TEST_F(SparseAssembly, NonSymmetricElementMatrixOnThePardisoPathFillsRows) {
    skyline(1);
    // The non-symmetric pattern (diagonal included) and PARDISO's row form:
    // column e of the module matrix holds row e of A.
    FArray<int32_t> kpni(codl.nnt + 2), kni(2 * nelt), kcn(2 * nelt * 2);
    FArray<int64_t> kpcn(codl.nnt + 2), kjcn(neq + 1);
    int64_t nnz = 0;
    // This has to come before the allocations below, which depend on nnz. It counts the
    // off-diagonal terms of one triangle, so the full pattern needs 2 * nnz entries plus neq for
    // the diagonal.
    confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
    FArray<int32_t> kicn(2 * nnz + neq);
    FArray<double> vaval(2 * nnz + neq), unused(1);
    FArray<int64_t> unused64(1);
    FArray<int32_t> unused32(1);
    types::isolv = 1; // the equation level of assicn is built for a non-symmetric matrix
    assicn(neq, codl.nnt, kpni.view(), kni.view(), kjcn.view(), kicn.view(), kpcn.view(), kcn.view(),
           model::kpnte.view(), model::knte.view(), model::kdlnc.view(), model::kneq.view(), asse);
    // The pattern is complete at this point, so the switch affects only how askcsc_ns adds the
    // element matrices.
    types::isolv = 2;
    // Does by hand what the assembly loop does for an element: collect the coordinates of its two
    // nodes, compute the matrix and look up the four equations. Element 3, for instance, has its
    // nodes in knte(5) and knte(6). The matrix is cleared each time so that nothing of the
    // previous element remains.
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        ElementCall c;
        const int32_t g = model::kpgre(e);
        c.vprel = model::vprop.at((g - 1) * (elem.ncm + elem.nprel) + 1);
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d) grid.vcore(2 * k + d) = model::vcorg(2 * (model::knte(2 * e - 1 + k) - 1) + d);
        c.vcore = grid.vcore.view();
        grid.vke.fill(0.0);
        c.vke = grid.vke.view();
        testing::spring_family(c);
        for (int k = 0; k < 2; ++k)
            for (int d = 1; d <= 2; ++d)
                grid.kloce(2 * k + d) = model::kneq(model::kdlnc(model::knte(2 * e - 1 + k)) + d);
        (void)nnel, (void)ndle, (void)prescribed;
        askcsc_ns(neq, 4, grid.kloce.view(), grid.vke.view(), kjcn.view(), kicn.view(), vaval.view(), unused64.view(),
                  unused64.view(), unused32.view(), unused.view(), unused32.view());
    }
    // Here e is the row and kicn(q) the column, the reverse of the compressed-column tests, so
    // terms left of the diagonal are checked against sky_i. A small tolerance replaces exact
    // equality.
    for (int32_t e = 1; e <= neq; ++e)
        for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) EXPECT_NEAR(vaval(q), sky(e, kicn(q)), 1e-14);
}

TEST_F(SparseAssembly, RowCompressedAssemblyEqualsTheSkylineMatrix) {
    skyline(0);
    FArray<int32_t> kni(2 * nelt), kpni(codl.nnt + 2);
    int64_t nnz = 0;
    confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
    FArray<int64_t> ptr(neq + 1);
    // A copy is passed on, so that model::kld stays as sky() needs it for the comparison at the
    // end.
    for (int32_t q = 1; q <= neq + 1; ++q) ptr(q) = model::kld(q);
    FArray<int32_t> col(nnz);
    confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(), model::kdlnc.view(),
           model::kneq.view(), ptr.view(), col.view(), nnz);
    FArray<double> vdiag(neq), voff(nnz), vflim(neq);
    AssemblyWork w = work();
    assmsr(2, model_sources(), 1, w, ptr.view(), col.view(), vdiag.view(), voff.view(), vflim.view());
    // The diagonal is stored apart from the other terms in this form, so vdiag is checked by
    // itself, and voff is sized for the nnz terms of a single triangle.
    for (int32_t r = 1; r <= neq; ++r) {
        EXPECT_EQ(vdiag(r), sky_d(r));
        for (int64_t p = ptr(r); p < ptr(r + 1); ++p) EXPECT_EQ(voff(p), sky(col(p), r));
        EXPECT_EQ(vflim(r), sky_f(r));
    }
}

} // namespace
} // namespace voran
