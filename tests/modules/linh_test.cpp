// The work arrays of module LINH: sizes of the assembly set (room for the
// stiffness and the mass side by side in vke, vflim only with non-zero
// prescribed values, the skyline buffer in memory or as two blocks) and of
// the post-processing set, and their release.
#include "modules/linh.hpp"

#include "fe/records.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

// Two 4-node plane elements sharing an edge: 6 nodes, 12 degrees of
// freedom, 3 of them prescribed (nodes 1 and 4).
class LinhArrays : public ::testing::Test {
  protected:
    void SetUp() override {
        asse.ndle = 8;
        elem.nelt = 2;
        elem.nnel = 4;
        elem.ngrpe = 1;
        elem.ncm = 200;
        elem.nprel = 500;
        codl.ndim = 2;
        codl.nnt = 6;
        codl.ndlt = 12;
        reso.neq = 9;
        cond.nclt = 3;
        cond.nclnz = 0;
        cont.nsig = 16;
        cont.ncomp = 4;
        pint.lpint = 120;
        necty.npb = 0;
        model::kdlnc = FArray<int32_t>{0, 2, 4, 6, 8, 10, 12};
        model::kneq = FArray<int32_t>{-1, -2, 1, 2, 3, 4, -3, 5, 6, 7, 8, 9};
    }
    void TearDown() override { linh_m::release_all(); }
};

TEST_F(LinhArrays, AssemblySetHoldsStiffnessAndMassOfOneElement) {
    linh_m::allocate_first_phase();
    EXPECT_EQ(linh_m::vke.size(), 2 * 8 * 8);
    EXPECT_EQ(linh_m::kloce.size(), 8);
    EXPECT_EQ(linh_m::kinte.size(), 4);
    EXPECT_EQ(linh_m::vfg.size(), 12);
    EXPECT_EQ(linh_m::vkgd.size(), 9);
    EXPECT_EQ(linh_m::keb.size(), 501);
    EXPECT_EQ(linh_m::kpb.size(), 500);
    EXPECT_EQ(linh_m::vint.size(), 120);
    // (NCM + NPREL) x NGRPE is the largest of the three lengths.
    EXPECT_EQ(linh_m::tabsp.size(), 10000 + 700);
    EXPECT_FALSE(linh_m::vflim.allocated());

    cond.nclnz = 1;
    linh_m::allocate_first_phase();
    ASSERT_TRUE(linh_m::vflim.allocated());
    EXPECT_EQ(linh_m::vflim.size(), 9);
    for (int64_t i = 1; i <= linh_m::vflim.size(); ++i) EXPECT_EQ(linh_m::vflim(i), 0.0);
}

TEST_F(LinhArrays, SkylineBufferIsTheProfileOrTwoBlocks) {
    matrix.lbloc = 37;
    matrix.nbloc = 1;
    linh_m::allocate_matrix();
    EXPECT_EQ(linh_m::vkgs.size(), 37);
    EXPECT_EQ(linh_m::vkgi.size(), 1);
    matrix.nbloc = 3;
    linh_m::allocate_matrix();
    EXPECT_EQ(linh_m::vkgs.size(), 74);
}

TEST_F(LinhArrays, PostProcessingSetReplacesTheAssemblyArrays) {
    linh_m::allocate_first_phase();
    matrix.lbloc = 37;
    matrix.nbloc = 1;
    linh_m::allocate_matrix();
    linh_m::allocate_second_phase(false);
    EXPECT_FALSE(linh_m::vkgs.allocated());
    EXPECT_FALSE(linh_m::vkgd.allocated());
    EXPECT_FALSE(linh_m::keb.allocated());
    // The reactions compute the combined matrix again.
    EXPECT_EQ(linh_m::vke.size(), 2 * 8 * 8);
    EXPECT_EQ(linh_m::vreac.size(), 3);
    EXPECT_EQ(linh_m::vcoel.size(), 16 * 2);
    EXPECT_EQ(linh_m::vcont.size(), 6 * 4);
    EXPECT_EQ(linh_m::ktrav.size(), 6);
    EXPECT_EQ(linh_m::vvit.size(), 1);
    EXPECT_EQ(linh_m::tabsp.size(), 10000 + 32);
    // Two supported nodes of two values, fewer than NDLT.
    EXPECT_EQ(linh_m::vrea2.size(), 12);
    EXPECT_EQ(linh_m::kinte.size(), 4);

    linh_m::allocate_second_phase(true);
    EXPECT_EQ(linh_m::vvit.size(), 16 * 2);

    linh_m::release_all();
    for (auto *a : {&linh_m::vke, &linh_m::vfg, &linh_m::vrea2, &linh_m::vcoel}) EXPECT_FALSE(a->allocated());
    for (auto *a : {&linh_m::kinte, &linh_m::tabsp, &linh_m::ktrav}) EXPECT_FALSE(a->allocated());
}

} // namespace
} // namespace voran
