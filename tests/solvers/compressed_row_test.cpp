/*
 * Checks the row-compressed storage from counting to assembly. confi1 counts the couplings of the
 * strict lower triangle, confi2 turns skyline pointers into row pointers with their column numbers
 * and prints a solver recommendation, and askmor adds element matrices into the result. The calls
 * depend on that order, since the count from the first sizes the column array of the second. Small
 * meshes are installed in the model records, and their coupled pairs give the expected structure.
 */
#include "solvers/compressed_row.hpp"

#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"
#include "tests/solvers/mesh_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

using testing::GridMesh;

class CompressedRow : public testing::Sandbox {
  protected:
    // The base set-up runs first, then the language and listing unit are chosen. The message tests
    // search screen() for their text, so the listing is sent to the screen as well.
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
    }
    // confi1 then confi2 with skyline pointers of a full profile.
    void build(GridMesh &g, int64_t &nnz) {
        kni.allocate(model::kpnte(g.nelt + 1));
        kpni.allocate(g.nnt + 2);
        // Sets nnz, so col can only be sized after this call.
        confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
        ptr.allocate(g.neq + 1);
        // Skyline pointers: column j of height j - min coupled equation.
        auto pairs = g.coupled();
        std::vector<int32_t> low(static_cast<std::size_t>(g.neq) + 1);
        // Starting from j itself gives an uncoupled equation a height of 0. An equation 5 coupled
        // to 2 and 4 ends with low = 2 and a height of 3.
        for (int32_t j = 1; j <= g.neq; ++j) low[static_cast<std::size_t>(j)] = j;
        for (auto [a, b] : pairs)
            if (a < b) low[static_cast<std::size_t>(b)] = std::min(low[static_cast<std::size_t>(b)], a);
        ptr(1) = 1;
        for (int32_t j = 1; j <= g.neq; ++j) ptr(j + 1) = ptr(j) + (j - low[static_cast<std::size_t>(j)]);
        col.allocate(std::max<int64_t>(nnz, 1));
    }
    FArray<int32_t> kni, kpni, col;
    // Skyline pointers after build, row pointers after confi2; build must run again before another
    // confi2 on the same array.
    FArray<int64_t> ptr;
};

TEST_F(CompressedRow, CountAndStructureMatchTheCouplings) {
    GridMesh g = testing::make_grid(4, 3, 2);
    g.install(3, [](int32_t n, int32_t d) { return n <= 5 && d != 2; });
    int64_t nnz = 0;
    build(g, nnz);
    auto pairs = g.coupled();
    // The pairs hold each coupling in both directions, while the storage keeps one triangle.
    EXPECT_EQ(nnz, static_cast<int64_t>(pairs.size()) / 2);
    // Passed as a copy, so that the check below can tell whether confi2 changed the count.
    int64_t nnz2 = nnz;
    confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(),
           model::kdlnc.view(), model::kneq.view(), ptr.view(), col.view(), nnz2);
    EXPECT_EQ(nnz2, nnz);
    EXPECT_EQ(ptr(1), 1);
    EXPECT_EQ(ptr(g.neq + 1), nnz + 1);
    for (int32_t r = 1; r <= g.neq; ++r) {
        std::vector<int32_t> expect;
        for (auto [a, b] : pairs)
            if (b == r && a < r) expect.push_back(a);
        std::vector<int32_t> got;
        for (int64_t p = ptr(r); p < ptr(r + 1); ++p) got.push_back(col(p));
        EXPECT_EQ(got, expect) << "row " << r; // increasing order
    }
}

TEST_F(CompressedRow, DofsOfOneNodeAreCoupledAndRepeatedNodesCountOnce) {
    // One element listing node 1 twice; node 1 has three equations and no
    // other neighbour: rows of 0, 1 and 2 entries.
    GridMesh g;
    g.nnt = 1;
    g.elements = {{1, 1}};
    g.nelt = 1;
    g.install(3, [](int32_t, int32_t) { return false; });
    int64_t nnz = 0;
    build(g, nnz);
    // Three equations on one node make 3 * 2 / 2 = 3 couplings; the repeated node must not add to
    // them.
    EXPECT_EQ(nnz, 3);
    confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(),
           model::kdlnc.view(), model::kneq.view(), ptr.view(), col.view(), nnz);
    EXPECT_EQ(ptr(2) - ptr(1), 0);
    EXPECT_EQ(ptr(3) - ptr(2), 1);
    EXPECT_EQ(ptr(4) - ptr(3), 2);
}

TEST_F(CompressedRow, RecommendationFollowsTheProfileRatio) {
    struct Case {
        int64_t profile, nnz;
        const char *ratio;
        const char *key_text;
    };
    // R = profile / nnz + 1 (integer division).
    const Case cases[] = {{10, 10, "1/2", "DIAGONAL"}, {60, 10, "1/7", "INCOMPLETE CHOLESKY"},
                          {59, 10, "1/6", "DIAGONAL"}};
    for (const Case &c : cases) {
        GridMesh g = testing::make_chain(2);
        g.install(1, [](int32_t, int32_t) { return false; });
        FArray<int32_t> kni2(3), kpni2(4), col2(4);
        int64_t nnz = 0;
        confi1(model::knte, model::kpnte, kni2, kpni2, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
        FArray<int64_t> p(3);
        p(1) = 1;
        // With two equations, p(3) - 1 is the whole profile. A chosen profile and count replace
        // those of the mesh to steer the ratio, so nnz is set only after confi1 has written its
        // own.
        p(3) = c.profile + 1;
        nnz = c.nnz;
        // screen() keeps the output of earlier cases, so only the new part is searched; otherwise
        // the DIAGONAL of the first case could satisfy the last one.
        const std::size_t before = screen().size();
        confi2(model::knte.view(), model::kpnte.view(), kni2.view(), kpni2.view(), model::kpgre.view(),
               model::kdlnc.view(), model::kneq.view(), p.view(), col2.view(), nnz);
        const std::string out = screen().substr(before);
        EXPECT_NE(out.find(std::string(65, '-')), std::string::npos);
        EXPECT_NE(out.find("          Grad./Sol0 = " + std::string(c.ratio) + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.key_text), std::string::npos) << out;
    }
}

TEST_F(CompressedRow, AskmorAddsTermsAndFoldsSharedEquationsOnTheDiagonal) {
    GridMesh g = testing::make_chain(3);
    g.install(1, [](int32_t, int32_t) { return false; });
    int64_t nnz = 0;
    build(g, nnz);
    confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(),
           model::kdlnc.view(), model::kneq.view(), ptr.view(), col.view(), nnz);
    // The values expected below are plain sums of element terms, so they rely on both arrays
    // starting at zero.
    FArray<double> voff(nnz), vdiag(3);
    // Packed upper triangle by columns: (1,1)=1 (1,2)=2 (2,2)=3 (1,3)=4 (2,3)=5 (3,3)=6.
    FArray<double> ke{1, 2, 3, 4, 5, 6};
    // Dofs 2 and 3 share equation 2, so their coupling 5 reaches the diagonal from both triangles:
    // 3 + 6 + 10 = 19. Dof 1 is on equation 3, so its couplings 2 and 4 both land in row 3, column
    // 2.
    FArray<int32_t> loce{3, 2, 2};
    askmor(3, loce.view(), ptr.view(), col.view(), ke.view(), voff.view(), vdiag.view());
    // Equation 3 <- dof 1; equation 2 <- dofs 2 and 3.
    EXPECT_DOUBLE_EQ(vdiag(3), 1.0);
    EXPECT_DOUBLE_EQ(vdiag(2), 3.0 + 6.0 + 2 * 5.0);
    EXPECT_DOUBLE_EQ(voff(ptr(3)), 2.0 + 4.0); // row 3, column 2
    // Dofs numbered 0 or below are left out. Only dof 3 counts, and its diagonal term 6 goes to
    // equation 1, which the first call did not touch.
    FArray<int32_t> skip{0, -1, 1};
    askmor(3, skip.view(), ptr.view(), col.view(), ke.view(), voff.view(), vdiag.view());
    EXPECT_DOUBLE_EQ(vdiag(1), 6.0);
}

TEST_F(CompressedRow, LocalTableOverflowStopsWithMessage801) {
    // Node 1 shares an element with 1000 other nodes: 1001 nodes and the
    // sentinel exceed the table of 1000.
    GridMesh g;
    g.nnt = 1001;
    std::vector<int32_t> star;
    for (int32_t n = 1; n <= 1001; ++n) star.push_back(n);
    g.elements = {star};
    g.nelt = 1;
    g.install(1, [](int32_t, int32_t) { return false; });
    int64_t nnz = 0;
    // confi1 is expected to end the run, so it is called directly inside the status check instead
    // of through build, whose later steps need its count.
    const int status = testing::exit_status_of([&] {
        kni.allocate(1001);
        kpni.allocate(1003);
        confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find("KNOEUD"), std::string::npos) << screen();
    EXPECT_NE(screen().find("1000"), std::string::npos);
}

} // namespace
} // namespace voran
