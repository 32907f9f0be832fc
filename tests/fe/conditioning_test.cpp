/*
 * Checks the diagonal scaling of skyline matrices on small systems: condi1 on one block in memory,
 * then condit on blocks in a work file and again in memory. The scaling replaces K by C K C, with
 * C the diagonal matrix of the factors c, so the diagonal terms reach a common magnitude. A solve
 * with the scaled matrix has to carry the same factors, and the prints of condit are read back
 * from the captured screen.
 */
#include "fe/conditioning.hpp"

#include "fe/crout.hpp"
#include "fe/workfiles.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <cmath>

namespace voran {
namespace {

class Conditioning : public testing::FeFixture {};

TEST_F(Conditioning, FactorsAndScaledTerms) {
    // Diagonal 4, -1, 0; K(1, 2) = 3, K(2, 3) = 5 (lower 7 and 11).
    FArray<int64_t> kld{1, 1, 2, 3};
    // Block k holds columns keb(k) to keb(k + 1) - 1, so this is one block with all three columns.
    FArray<int32_t> keb{1, 4};
    FArray<double> up{3.0, 5.0}, lo{7.0, 11.0}, d{4.0, -1.0, 0.0}, c(3);
    asse.nsym = 1;
    condi1(up.view(), lo.view(), d.view(), c.view(), kld.view(), 3, keb.view(), 0, 0, 1, 2, 1);
    // c(i) = sqrt(max |d| / |d(i)|): sqrt(4 / 1) = 2 for column 2; a zero diagonal takes 1.
    EXPECT_EQ(c(1), 1.0);
    EXPECT_EQ(c(2), 2.0);
    EXPECT_EQ(c(3), 1.0);
    EXPECT_EQ(d(1), 4.0);
    // The magnitude is equalized but the sign survives: -1 x 2 x 2 = -4.
    EXPECT_EQ(d(2), -4.0);
    EXPECT_EQ(d(3), 0.0);
    // Term (i, j) is multiplied by c(i) c(j), here 3 x 1 x 2.
    EXPECT_EQ(up(1), 6.0);
    EXPECT_EQ(lo(1), 14.0);
    EXPECT_EQ(up(2), 10.0);
    // Symmetry flag 0: the lower triangle is never touched.
    asse.nsym = 0;
    FArray<double> d2{4.0, -1.0, 0.0}, up2{3.0, 5.0}, lo2{7.0, 11.0};
    condi1(up2.view(), lo2.view(), d2.view(), c.view(), kld.view(), 3, keb.view(), 0, 0, 1, 2, 1);
    EXPECT_EQ(up2(1), 6.0);
    EXPECT_EQ(lo2(1), 7.0);
}

TEST_F(Conditioning, ScaledSolveInBlocksMatchesTheUnscaledSolve) {
    acdir.ndir = 3;
    // A 4 x 4 symmetric full profile with very different diagonal scales.
    FArray<int64_t> kld{1, 1, 2, 4, 7};
    FArray<double> up{1.0, 0.5, -2.0, 0.25, 1.5, 3.0}, d{1e4, 9.0, 1e-2 + 50.0, 400.0};
    FArray<double> f{1.0, 2.0, 3.0, 4.0};
    FArray<int32_t> keb1{1, 5}, kpb1{1};
    FArray<double> s1 = up, d1 = d, x1 = f;
    int32_t ipiv = 0;
    sol0(s1.view(), d1.view(), x1.view(), kld.view(), 4, keb1.view(), kpb1.view(), 0, 0, 1, 6, 3, 1, ipiv);

    // Blocks of columns {1, 2, 3} and {4} (3 and 3 terms), scaled in place.
    open_work(15, "blocks.dat");
    // Each block takes 3 / 3 + 1 = 2 records, so block 2 starts at record 3.
    const int32_t lbloc = 3, nrec = lbloc / acdir.ndir + 1;
    FArray<int32_t> keb{1, 4, 5}, kpb{1, 1};
    FArray<double> b1{1.0, 0.5, -2.0}, b2{0.25, 1.5, 3.0};
    ecrit(15, 1, b1.view(), lbloc);
    ecrit(15, 1 + nrec, b2.view(), lbloc);
    FArray<double> buf(2 * lbloc), d2 = d, c(4);
    esdbg.mdbg = 12;
    condit(buf.view(), d2.view(), c.view(), kld.view(), 4, keb.view(), 15, 15, 2, lbloc, nrec);
    EXPECT_NE(screen().find("BLOC DU TRIANGLE SUPERIEUR DE KG N0:      2 APRES CONDITIONNEMENT"), std::string::npos);
    EXPECT_NE(screen().find("DIAGONALE DE KG APRES CONDITIONNEMENT"), std::string::npos);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(std::fabs(d2(i)), 1e4, 1e-9);
    FArray<double> x2(4);
    // (C K C) y = C f: scale the load first, then recover x = C y below.
    for (int i = 1; i <= 4; ++i) x2(i) = f(i) * c(i);
    sol0(buf.view(), d2.view(), x2.view(), kld.view(), 4, keb.view(), kpb.view(), 15, 15, 2, lbloc, nrec, 1, ipiv);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(x2(i) * c(i), x1(i), 1e-14 * std::fabs(x1(i)) + 1e-18) << i;
}

TEST_F(Conditioning, DebugLevels) {
    FArray<int64_t> kld{1, 1, 2};
    FArray<int32_t> keb{1, 3};
    FArray<double> up{1.0}, d{1.0, 4.0}, c(2);
    esdbg.mdbg = 11;
    condit(up.view(), d.view(), c.view(), kld.view(), 2, keb.view(), 0, 0, 1, 1, 1);
    EXPECT_EQ(screen().find("BLOC DU TRIANGLE"), std::string::npos);
    EXPECT_NE(screen().find("DIAGONALE DE KG APRES CONDITIONNEMENT"), std::string::npos);
    // c(1) = sqrt(4 / 1) = 2 raises the first diagonal term from 1 to 4.
    EXPECT_NE(screen().find("0.40000E+01"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
