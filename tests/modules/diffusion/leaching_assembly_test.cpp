// The global side of the leaching module: the matrix and the residual of a
// 4-node chain with a relation element between nodes 2 (A) and 4 (B),
// kperm(B) = A, against the hand-assembled system, and the element
// increments of cvdel1.
#include "modules/diffusion/leaching_assembly.hpp"

#include "model/numbering.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

// Element e has the matrix KE(i, j) = 4 (e - 1) + 2 (i - 1) + j; its
// residual (2111) is KE vdle.
void chain_family(ElementCall &c) {
    if (c.icod == 1) return;
    const double base = 4.0 * (c.ie - 1);
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 2; ++j) c.vke((j - 1) * 2 + i) = base + 2 * (i - 1) + j;
    if (c.icod != 2111) return;
    for (int32_t i = 1; i <= 2; ++i) c.vfe(i) = c.vke(i) * c.vdle(1) + c.vke(2 + i) * c.vdle(2);
}

class LeachingAssembly : public testing::FeFixture {
  protected:
    FArray<int32_t> kinte = FArray<int32_t>(8), keb = FArray<int32_t>(2), kloce = FArray<int32_t>(4),
                    kperm = FArray<int32_t>{1, 2, 3, 2}, ku = FArray<int32_t>(4);
    FArray<double> vu = FArray<double>(4), vcore = FArray<double>(8), vke = FArray<double>(16),
                   vfe = FArray<double>(4), vdle = FArray<double>(4), vint = FArray<double>(4),
                   vcone = FArray<double>(4), vnoli = FArray<double>(4), vdelm = FArray<double>(8),
                   vumk = FArray<double>{1, 2, 3, 4}, none = FArray<double>(1), vknd = FArray<double>(4),
                   vkgs, vkgi, vfg = FArray<double>(4), vdum = FArray<double>(4);

    void SetUp() override {
        FeFixture::SetUp();
        codl = Codl{2, 4, 1, 4};
        elem.nelt = 4;
        elem.ngrpe = 2;
        elem.ncg = 4;
        elem.ncm = 2;
        elem.nprel = 1;
        elem.nnel = 2;
        model::vcorg = FArray<double>{0, 0, 1, 0, 2, 0, 3, 0};
        model::knte = FArray<int32_t>{1, 2, 2, 3, 3, 4, 2, 4};
        model::kpnte = FArray<int32_t>{1, 3, 5, 7, 9};
        model::ktype.allocate(4);
        for (int32_t e = 1; e <= 3; ++e) model::ktype(e) = "SP1     ";
        model::ktype(4) = "RM      ";
        model::kpgre = FArray<int32_t>{1, 1, 1, 2};
        model::kprop.allocate(8);
        model::kprop.fill(0);
        model::kprop(3) = 1; // group 1 active, group 2 (the relation) marked inactive: taken all the same
        model::vprop = FArray<double>{1.0, 1.0, 0.0, 1.0, 1.0, 0.0};
        model::kdlnc = FArray<int32_t>{0, 1, 2, 3, 4};
        model::kneq.allocate(4);
        model::kld.allocate(5);
        model::knemm.allocate(8);
        model::vdimp.allocate(1);
        model::krepn.allocate(1);
        model::vrepv.allocate(2);
        cond = Cond{};
        asse.nsym = 1;
        pint.lpint = 0;
        kinte.fill(0);
        kfglix(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
               model::vdimp, model::ktype);
        keb(1) = 1;
        keb(2) = reso.neq + 1;
        vkgs.allocate(asse.nkg);
        vkgi.allocate(asse.nkg);
    }

    void assemble(bool relations) {
        rgdt.icod = 2100;
        aslixi(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
               model::knemm, kinte.view(), keb.view(), none.view(), 0, vdelm.view(), 2, vumk.view(),
               model::vdimp.view(), 1, fint, 0, 1, asse.nkg, 1, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
               vdle.view(), vint.view(), vcone.view(), vnoli.view(), vknd.view(), vkgs.view(), vkgi.view(),
               vfg.view(), kperm.view(), relations, chain_family);
    }
    // Term (r, c) of the assembled skyline matrix (0 outside the profile).
    double global(int32_t r, int32_t c) const {
        const auto height = [](int32_t j) { return model::kld(j + 1) - model::kld(j); };
        if (r == c) return vknd(r);
        if (c > r) return c - r <= height(c) ? vkgs(model::kld(c + 1) - (c - r)) : 0.0;
        return r - c <= height(r) ? vkgi(model::kld(r + 1) - (r - c)) : 0.0;
    }
    void expect_system(const double expected[4][4]) const {
        for (int32_t r = 1; r <= 4; ++r)
            for (int32_t c = 1; c <= 4; ++c) EXPECT_EQ(global(r, c), expected[r - 1][c - 1]) << r << ',' << c;
    }
};

// The ordinary rows of B = 4 (element 3) land in row A = 2 in their own
// columns; row 4 holds only the relation's row.
TEST_F(LeachingAssembly, RowsOfTheMappedEndGoToItsPartner) {
    const int64_t heights[] = {0, 1, 1, 3};
    for (int32_t j = 1; j <= 4; ++j) EXPECT_EQ(model::kld(j + 1) - model::kld(j), heights[j - 1]) << j;
    assemble(true);
    const double expected[4][4] = {{1, 2, 0, 0}, {3, 22, 17, 26}, {0, 7, 17, 10}, {0, 15, 0, 16}};
    expect_system(expected);
}

// Without the relation flag: the ordinary non-symmetric assembly.
TEST_F(LeachingAssembly, WithoutRelationsTheOrdinaryAssembly) {
    assemble(false);
    const double expected[4][4] = {{1, 2, 0, 0}, {3, 22, 6, 14}, {0, 7, 17, 10}, {0, 15, 11, 28}};
    expect_system(expected);
}

// The residual of the same system at u = (1, 2, 3, 4), added to what the
// module put in the vector (clear switch 1) or cleared first (0).
TEST_F(LeachingAssembly, ResidualFollowsTheRowMap) {
    rgdt.icod = 2111;
    const auto residual = [&](int32_t clear) {
        rslixi(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), 0, none.view(), 0, vdelm.view(),
               2, vumk.view(), model::vdimp.view(), 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
               vcone.view(), vdle.view(), vnoli.view(), vdum.view(), kperm.view(), clear, chain_family);
    };
    vdum.fill(1.0);
    residual(1);
    const double expected[4] = {5, 202, 105, 94};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vdum(i), expected[i - 1] + 1.0) << i;
    residual(0);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vdum(i), expected[i - 1]) << i;
}

// Increments du of the nodes and, for a group of model 90 with a source
// table, G S(u) - G S(u_n); other types are skipped, model 96 keeps its
// velocities, an empty slot gives 0.
TEST_F(LeachingAssembly, ElementIncrements) {
    elem.nelt = 3;
    elem.nnel = 3;
    elem.ncg = 8;
    elem.ncm = 30;
    elem.nprel = 0;
    FArray<int32_t> knte{1, 2, 3, 2, 3, 3, 4, 0}, kpnte{1, 4, 6, 9}, kpgre{1, 1, 2}, kprop(16);
    FArray<std::string> ktype(3);
    ktype(1) = "DBT3    ";
    ktype(2) = "SP1     ";
    ktype(3) = "DBT3    ";
    kprop.fill(0);
    kprop(1) = 90;
    kprop(3) = 2;
    kprop(6) = 1;
    kprop(9) = 96;
    FArray<double> vprop(60);
    vprop.fill(0.0);
    vprop(6) = 0.5;
    vprop(10) = 0.0, vprop(11) = 10.0;   // abscissae
    vprop(18) = 1.0, vprop(19) = 3.0;    // source table
    vprop(26) = 0.2;                     // its slope
    FArray<double> vum{0, 1, 2, 3}, vk{1, 3, 2, 5}, delm(9), dela(18);
    delm.fill(-9.0);
    dela.fill(-9.0);
    cvdel1(knte, kpnte, ktype, delm.view(), dela.view(), vum.view(), vk.view(), -6, kpgre, kprop, vprop);
    const double du[9] = {1, 2, 0, -9, -9, -9, 0, 2, 0};
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(delm(i), du[i - 1]) << i;
    EXPECT_NEAR(dela(1), 0.1, 1e-15);
    EXPECT_NEAR(dela(2), 0.2, 1e-15);
    EXPECT_EQ(dela(3), 0.0);
    for (int32_t i = 4; i <= 18; ++i) EXPECT_EQ(dela(i), -9.0) << i;
}

} // namespace
} // namespace voran
