// Pieces of module LINE that run without a whole model: the complete nodal
// vector, the label table of the stored reactions, and the reactions of a
// model whose nodes carry different numbers of degrees of freedom.
#include "modules/linear/line.hpp"

#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace voran {
namespace {

TEST(LineNodalVector, TakesSolutionPrescribedValueOrZero) {
    FArray<double> vsol{10.0, 20.0}, vdimp{-1.5, -2.5}, vnod(5);
    FArray<int32_t> kneq{2, -2, 0, 1, -1};
    complete_nodal_vector(vsol.view(), vdimp.view(), kneq.view(), vnod.view(), 5);
    const std::vector<double> expected = {20.0, -2.5, 0.0, 10.0, -1.5};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(vnod(i), expected[i - 1]) << i;
}

TEST(LineReactionLabel, FollowsTheDegreesOfFreedomAndTheDimension) {
    struct Case {
        int32_t ndlmx, ndim;
        ThirdDof third;
        const char *label;
        int32_t s;
    };
    const ThirdDof r = ThirdDof::Rotation, f = ThirdDof::FieldUnknown, m = ThirdDof::Mixed;
    for (const Case &c : {Case{1, 2, r, "1D Reactions", 1}, Case{1, 3, r, "1D Reactions", 1},
                          Case{2, 2, r, "2D Reactions", 2}, Case{2, 3, r, "2D Reactions", 2},
                          Case{3, 3, r, "3D Reactions", 3}, Case{3, 3, f, "3D Reactions", 3},
                          // Plane beams, bars and beams with friction: moments.
                          Case{3, 2, r, "2D Reactions with moment", 3}, Case{4, 2, r, "2D Reactions with moment", 3},
                          // Plane consolidation (u, v, head) and porous (u, v, pressure,
                          // temperature) nodes: the flow at the prescribed field.
                          Case{3, 2, f, "2D Reactions with flow", 3}, Case{4, 2, f, "2D Reactions with flow", 3},
                          // Both kinds among the supported nodes: the forces alone.
                          Case{3, 2, m, "2D Reactions", 2}, Case{4, 2, m, "2D Reactions", 2},
                          // 3D consolidation (u, v, w, head) and porous (u, v, w,
                          // pressure, temperature) nodes: the flow at the first
                          // field, as in the plane; of other or both kinds, the
                          // forces alone.
                          Case{4, 3, f, "3D Reactions with flow", 4}, Case{5, 3, f, "3D Reactions with flow", 4},
                          Case{4, 3, r, "3D Reactions", 3}, Case{4, 3, m, "3D Reactions", 3},
                          Case{6, 3, r, "3D Reactions with moments", 6}, Case{7, 3, r, "3D Reactions with moments", 6}}) {
        std::string label;
        int32_t s = 0;
        ASSERT_TRUE(reaction_label(c.ndlmx, c.ndim, c.third, label, s)) << c.ndlmx << ' ' << c.ndim;
        EXPECT_EQ(label.size(), 50u);
        EXPECT_EQ(label.substr(0, label.find_last_not_of(' ') + 1), c.label) << c.ndlmx << ' ' << c.ndim;
        EXPECT_EQ(s, c.s) << c.ndlmx << ' ' << c.ndim;
    }
    for (const auto &[ndlmx, ndim] : {std::pair{6, 2}, std::pair{7, 2}, std::pair{8, 3}}) {
        std::string label;
        int32_t s = 0;
        EXPECT_FALSE(reaction_label(ndlmx, ndim, ThirdDof::Rotation, label, s)) << ndlmx << ' ' << ndim;
    }
}

// Node 1 carries three degrees of freedom (a beam node), nodes 2 and 3 two;
// all are prescribed.  NDLT is 7 but the reactions of the three supported
// nodes take NDLMX = 3 values each: 9.
class LineReactions : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = 6;
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndlt = 7;
        elem.nelt = 0;
        cond.nclt = 7;
        cond.nrep = 0;
        model::kdlnc = FArray<int32_t>{0, 3, 5, 7};
        model::kneq = FArray<int32_t>{-1, -2, -3, -4, -5, -6, -7};
        model::vdimp = FArray<double>(7);
        model::vdimp.fill(0.0);
    }
};

TEST_F(LineReactions, Vrea2HoldsNdlmxValuesPerSupportedNode) {
    EXPECT_EQ(line_m::vrea2_length(), 9);
    line_m::allocate_second_phase(false);
    EXPECT_EQ(line_m::vrea2.size(), 9);
    line_m::release_all();
    EXPECT_FALSE(line_m::vrea2.allocated());

    // Without elements the reaction of a prescribed degree of freedom is
    // minus its load: the loads -1 .. -7 give the reactions 1 .. 7.
    FArray<double> vload{-1, -2, -3, -4, -5, -6, -7}, vsol(1), vreac(7), vrea2(line_m::vrea2_length());
    FArray<double> vcore(1), vke(1), vfe(1), vint(1), vdle(1);
    FArray<int32_t> kinte(1), kloce(1);
    vrea2.fill(-99.0);
    int32_t nnreac = 0, ndlmx = 0;
    reacv4(kinte.view(), vsol.view(), vload.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(),
           vdle.view(), vreac.view(), vrea2.view(), nnreac, ndlmx);
    EXPECT_EQ(nnreac, 3);
    EXPECT_EQ(ndlmx, 3);
    const std::vector<double> expected = {1, 2, 3, 4, 5, -99, 6, 7, -99};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(vrea2(i), expected[i - 1]) << i;
    // Component sums: 1 + 4 + 6, 2 + 5 + 7, 3.
    EXPECT_TRUE(std::regex_search(screen(), std::regex(R"(\n +1 +0\.00000E\+00 +1\.10000E\+01 +1\.10000E\+01\n)" //
                                                       R"( +2 +0\.00000E\+00 +1\.40000E\+01 +1\.40000E\+01\n)" //
                                                       R"( +3 +0\.00000E\+00 +3\.00000E\+00 +3\.00000E\+00\n)")))
        << screen();
    // Node 1 prints its three entries on one line.
    EXPECT_NE(screen().find("     1       1: 1.000E+00     2: 2.000E+00     3: 3.000E+00\n"), std::string::npos);
}

TEST_F(LineReactions, Vrea2IsAtLeastNdlt) {
    // Only node 3 supported: one node of three values, fewer than NDLT.
    model::kneq = FArray<int32_t>{1, 2, 3, 4, 5, -1, -2};
    EXPECT_EQ(line_m::vrea2_length(), 7);
}

} // namespace
} // namespace voran
