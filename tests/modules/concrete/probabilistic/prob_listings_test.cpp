// The listing prints of module PROB: the module data with and without load
// cases and prescribed values (the multipliers continue their line past
// eight), the strength statistics of a thermal step, the convergence table
// and summary, the interface results with hand-computed relative
// displacements, and the prescribed values of the results of an increment.
#include "modules/concrete/probabilistic/prob.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Checks the printed text of the module line by line: a test sets the counts and switches in the
// shared records, calls one print routine and compares the listing. SetUp clears the load-case and
// condition records, because their counts decide which blocks improb writes. The listing grows
// through a test, so a second call is checked at an offset, or by the line count staying the same.
// Some routines also return numbers, such as relative displacements or scaled prescribed values,
// and these are checked beside the text.
class Listings : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        testing::ModelSandbox::SetUp();
        cchar = Cchar{};
        cond = Cond{};
        condt = Condt{};
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(listing());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

const std::string b10(10, ' ');

TEST_F(Listings, ModuleDataWithoutLoadsPrintsThreeBlocks) {
    // With no load case and no condition, this one-entry array merely fills both factor arguments.
    FArray<double> none(1);
    // The values 4, 20 and 1e-3 appear in the first block, and the last three integers, 1, 1, 0,
    // are the test switches of the third.
    improb(4, 20, 1e-3, 0, 1, 1, 0, none.view(), none.view());
    const std::vector<std::string> expected{
        "", "", "", "",
        b10 + "Nombre d increments.................................:  4",
        b10 + "Nombre maximum d iterations par increment...........: 20",
        b10 + "Tolerance relative sur la convergence...............: 0.1000E-02",
        "", "", "",
        b10 + "Calcul avec application de la totalite du chargement",
        "", "", "",
        b10 + "Test sur le critere de non-interpenetration.........:  1",
        b10 + "Test sur le critere de resistance a la traction.....:  1",
        b10 + "Test sur le critere de frottement...................:  0"};
    EXPECT_EQ(lines(), expected);
}

TEST_F(Listings, MultipliersPastEightContinueTheirLine) {
    // Nine cases are one more than a line holds, the smallest number that forces a continuation.
    cchar.nchar = 9;
    cond.nclnz = 1;
    condt.nset = 1;
    FArray<double> vft(2 * 9), vct(2);
    for (int32_t j = 1; j <= 9; ++j) {
        // The increment runs fastest, so odd entries belong to increment 1 and even ones to
        // increment 2. The opposite signs tell the two rows apart.
        vft(1 + 2 * (j - 1)) = j;
        vft(2 + 2 * (j - 1)) = -j;
    }
    vct(1) = 0.5;
    vct(2) = 1.0;
    improb(2, 5, 0.01, 0, 1, 1, 1, vft.view(), vct.view());
    const auto l = lines();
    // The 41 lines are the 17 of the print without loads, then 3 lines, 2 of title and 4 per
    // increment for VFT, then 3, 2 and 3 per increment for VCT. The VFT increments thus start at
    // l[22] and l[26], the VCT ones at l[35] and l[38].
    ASSERT_EQ(l.size(), 17u + 3 + 2 + 2 * 4 + 3 + 2 + 2 * 3);
    EXPECT_EQ(l[20], b10 + "Definition de la sollicitation pour chaque increment de chargement");
    EXPECT_EQ(l[21], b10 + "(Donnee des coefficients multiplicateurs par cas de charge)");
    EXPECT_EQ(l[22], "");
    EXPECT_EQ(l[23], b10 + "Increment numero........:  1");
    std::string row = b10 + "Coefficients (VFT)......:";
    for (int j = 1; j <= 8; ++j) row += " 0." + std::to_string(j) + "0000E+01";
    EXPECT_EQ(l[24], row);
    // The ninth factor repeats the label on a line of its own.
    EXPECT_EQ(l[25], b10 + "Coefficients (VFT)......: 0.90000E+01");
    // A factor takes 12 characters, so the minus sign uses up the blank and negative values touch.
    // The 51 characters are 10 of indent, 25 of label, one full factor and the first four
    // characters of the next.
    EXPECT_EQ(l[28].substr(0, 51), b10 + "Coefficients (VFT)......:-0.10000E+01-0.2");
    EXPECT_EQ(l[33], b10 + "Definition de la sollicitation pour chaque increment");
    EXPECT_EQ(l[34], b10 + "(Donnee des coefficients multiplicateurs par cas de Dep. IMP)");
    EXPECT_EQ(l[36], b10 + "Increment numero........:  1");
    EXPECT_EQ(l[37], b10 + "Coefficients (VCT)......: 0.50000E+00");
    EXPECT_EQ(l[40], b10 + "Coefficients (VCT)......: 0.10000E+01");
}

TEST_F(Listings, StrengthStatisticsOfAStep) {
    elem.nelt = 4;
    testing::set_elements({{"FDQ6", {1, 2, 3, 4, 5, 6}, 1},
                           {"MBT6", {1, 2, 3, 4, 5, 6}, 2},
                           {"FDQ6", {1, 2, 3, 4, 5, 6}, 3},
                           {"FDQ6", {1, 2, 3, 4, 5, 6}, 4}});
    FArray<int32_t> kactif(4);
    kactif.fill(1);
    FArray<double> vpr01(8);
    vpr01.fill(0.0);
    // The tensile strength of group g is at 2g - 1, so entries 1, 3, 5 and 7 belong to groups 1 to
    // 4.
    vpr01(1) = 2.0;
    vpr01(3) = 100.0; // a solid's group: not counted
    vpr01(5) = 3.0;
    vpr01(7) = 7.0;
    // Interface 4 is inactive; if it were counted, the maximum would be 7 instead of 3.
    kactif(4) = 0;
    // No active interface: a row of zeros.
    FArray<int32_t> none(4);
    none.fill(0);
    distmp(model::kpgre.view(), model::ktype.view(), none.view(), vpr01.view(), 1);
    // Strengths 2 and 3: mean 2.5, deviation sqrt(0.5).
    distmp(model::kpgre.view(), model::ktype.view(), kactif.view(), vpr01.view(), 2);
    const auto l = lines();
    // The first call writes 13 lines of heading and its row, the second call only its row.
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[4], "     ********************************************************");
    EXPECT_EQ(l[5], "     * CARACTERISTIQUES DE LA DISTRIBUTION PAR PAS DE TEMPS *");
    EXPECT_EQ(l[9], "     PAS DE TEMPS  RT-MOYENNE  RT-MIN  RT-MAX  ECART TYPE");
    EXPECT_EQ(l[13], "        1        0.0000        0.0000        0.0000        0.0000");
    // The deviation divides by n - 1: (0.25 + 0.25) / 1 = 0.5, with root 0.7071. Dividing by n
    // would print 0.5000.
    EXPECT_EQ(l[14], "        2        2.5000        2.0000        3.0000        0.7071");
}

TEST_F(Listings, ConvergenceTableAndSummary) {
    // With mexe at 2 fimcnv prints the table; further down, 1 selects the summary.
    esexe.mexe = 2;
    fimcnv(0, 1, 3, 1e-4, 2e-3, 5e-5, 1, 1);
    fimcnv(1, 1, 3, 1e-4, 2e-3, 5e-5, 2, 1); // IAUTO not 0: nothing
    auto l = lines();
    // These 14 lines all come from the first call.
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], std::string(19, ' ') + "CARACTERISTIQUES DU PROCESSUS ITERATIF DE RESOLUTION");
    EXPECT_EQ(l[2], std::string(19, ' ') + std::string(52, '-'));
    EXPECT_EQ(l[5], "     " + std::string(81, '-'));
    EXPECT_EQ(l[6], "     !  Numero   ! Iterations ! Iterations !  Tolerance  !  Tolerance  !  Tolerance  !");
    EXPECT_EQ(l[7], "     ! iteration ! de rigidite!  de force  !   residu    !   travail   ! deplacement !");
    // The columns do not follow the argument order: the call passes displacement, residual and
    // work, and the table shows residual, work and displacement.
    EXPECT_EQ(l[9], "     !      1    !      1     !      3     ! 0.2000E-02  ! 0.5000E-04  ! 0.1000E-03  !");
    EXPECT_EQ(l[10], "     " + std::string(81, '-'));
    esexe.mexe = 1;
    fimcnv(0, 2, 4, 1e-4, 2e-3, 5e-5, 4, 0);
    // The listing is read again because it has grown; the summary starts at l[14], behind the
    // table.
    l = lines();
    ASSERT_EQ(l.size(), 14u + 2 + 2 + 5 + 3 + 1);
    EXPECT_EQ(l[14], b10 + "CARACTERISTIQUES DU PROCESSUS DE RESOLUTION");
    EXPECT_EQ(l[18], b10 + "Nombre d iterations de rigidite..................:  2");
    EXPECT_EQ(l[20], b10 + "Tolerance relative sur le residu.................: 0.200E-02");
    EXPECT_EQ(l[22], b10 + "Tolerance relative sur le deplacement............: 0.100E-03");
    // The summary call passes 0 as its last argument, and its listing closes with this line.
    EXPECT_EQ(l[26], " Non-convergence");
}

TEST_F(Listings, InterfaceResultsInTheNormalFrame) {
    codl.ndim = 2;
    codl.nnt = 6;
    codl.ndln = 2;
    codl.ndlt = 12;
    testing::set_elements({{"FDQ6", {1, 2, 3, 4, 5, 6}, 1}});
    tact2.word(1) = 3;
    tact2.word(2) = 12;
    tact2.word(12) = 1;
    model::kdlnc.allocate(7);
    // The degrees of freedom of node n follow KDLNC(n), two per node, so node 4 has 7 and 8 and
    // node 6 has 11 and 12. The seventh entry closes the table at 12.
    for (int32_t n = 1; n <= 7; ++n) model::kdlnc(n) = 2 * (n - 1);
    model::kneq.allocate(12);
    // Every degree of freedom is its own equation, so VUTC is indexed directly by degree of
    // freedom and the single entry of VDIM1 only fills its argument.
    for (int32_t d = 1; d <= 12; ++d) model::kneq(d) = d;
    FArray<int32_t> kloce(12), ktac(6);
    ktac.fill(0);
    // The JPROC column shows the second block of KTAC, entries 4 to 6; the first block stays 0.
    ktac(4) = 1;
    ktac(6) = 3;
    FArray<double> vpte(6), vsig(12), vutc(12), vdim1(1), vdut(6), vdle(12);
    vpte.fill(0.0);
    for (int32_t p = 1; p <= 3; ++p) vpte(2 * p) = 1.0; // normal (0, 1)
    vsig.fill(0.0);
    // VSIG has four entries per point, with the normal stress second and the shear stress third.
    vsig(2) = -1.5;
    vsig(3) = 0.25;
    vutc.fill(0.0);
    // Jump (0.01, 0.02) from node 1 to node 4; node 6 moves (0.03, 0) from node 5.
    vutc(7) = 0.01;
    vutc(8) = 0.02;
    vutc(11) = 0.03;
    prprob(model::knte, model::kpnte, model::ktype.view(), model::kdlnc, model::kneq, kloce.view(), ktac.view(),
           vpte.view(), vsig.view(), vutc.view(), vdim1.view(), vdut.view(), vdle.view(), codl);
    // With the normal along y, the tangential part of the jump is its x component. VDUT stores the
    // tangential part first, while the table prints DUN before DUT.
    EXPECT_NEAR(vdut(1), 0.01, 1e-15); // DUT
    EXPECT_NEAR(vdut(2), 0.02, 1e-15); // DUN
    EXPECT_NEAR(vdut(3), 0.03, 1e-15);
    EXPECT_NEAR(vdut(4), 0.0, 1e-15);
    const auto l = lines();
    ASSERT_EQ(l.size(), 4u + 2 + 1 + 2 + 1 + 7 + 2 + 1 + 1 + 3);
    EXPECT_EQ(l[4], b10 + "RESULTATS DANS LES ELEMENTS DE CONTACT");
    EXPECT_EQ(l[16], b10 + "JPROC : 0 (decolle) , 1 (contact) , 3 ou 4 (glissement)");
    EXPECT_EQ(l[19], "     ELEMENT     N1     N2         DUN         DUT           SIGN        SIGT       JPROC");
    EXPECT_EQ(l[20], "");
    EXPECT_EQ(l[21], "         1        1      4     0.2000E-01  0.1000E-01    -0.1500E+01  0.2500E+00      1");
    // The middle pair, nodes 5 and 6, is printed between the two end pairs, although those nodes
    // come last in the element.
    EXPECT_EQ(l[22], "                  5      6     0.0000E+00  0.3000E-01     0.0000E+00  0.0000E+00      0");
    EXPECT_EQ(l[23], "                  2      3     0.0000E+00  0.0000E+00     0.0000E+00  0.0000E+00      3");
    // Nothing in 3D.
    codl.ndim = 3;
    // The value 9 would be overwritten if the 3D call computed displacements; the line count shows
    // that it prints nothing either.
    vdut.fill(9.0);
    prprob(model::knte, model::kpnte, model::ktype.view(), model::kdlnc, model::kneq, kloce.view(), ktac.view(),
           vpte.view(), vsig.view(), vutc.view(), vdim1.view(), vdut.view(), vdle.view(), codl);
    EXPECT_EQ(lines().size(), l.size());
    EXPECT_EQ(vdut(1), 9.0);
}

TEST_F(Listings, ElementModuliOfYoungConcrete) {
    elem.ncg = 10;
    elem.ncm = 20;
    elem.nprel = 1;
    aar = Aar{};
    aar.iaar = 1; // fyoung = 1: the point moduli are E
    testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1}, {"FDQ6", {1, 2, 3, 4, 5, 6}, 2}});
    FArray<int32_t> kprop(20), kinte(4);
    kprop.fill(0);
    kprop(1) = 108;
    kprop(5) = 2;
    // The solid has two points although the arrays reserve npg_max = 3 per element; pint.npg is
    // left at this 2.
    kinte(1) = 1;
    kinte(2) = 2;
    FArray<double> vprop(42), valpg(6);
    vprop.fill(0.0);
    vprop(2) = 30000.0;
    vprop(9) = 0.2;
    // A group takes ncm + nprel = 21 entries, so this is the first property of group 2, the
    // stiffness printed as YOUNG for the interface.
    vprop(21 + 1) = 1234.5;
    pint.npg_max = 3;
    valpg.fill(0.6);
    impyng(model::ktype.view(), model::kpgre.view(), kprop.view(), vprop.view(), kinte.view(), valpg.view());
    EXPECT_EQ(pint.npg, 2);
    const std::vector<std::string> expected{
        " -------------------------------------",
        "   **** Element IE :            1",
        "        TYPE       : MBT6    ",
        "       IPINT =           2    YOUNG =   30000.000000000000     ",
        " -------------------------------------",
        "   **** Element IE :            2",
        "        TYPE       : FDQ6    ",
        "                          YOUNG =   1234.5000000000000     ",
        "   ",
        "   "};
    const auto l = lines();
    ASSERT_EQ(l.size(), expected.size() + 1);
    // The expected list has one IPINT line and the listing has two, so from l[4] on the indices
    // differ by one.
    for (std::size_t i = 4; i < l.size(); ++i) EXPECT_EQ(l[i], expected[i - 1]) << i;
    EXPECT_EQ(l[3].substr(0, 26), "       IPINT =           1");
    // A hydric solid (variant 3) does not age: E at points without hydration.
    aar.iaar = 0;
    kprop(5) = 3;
    valpg.fill(0.0);
    impyng(model::ktype.view(), model::kpgre.view(), kprop.view(), vprop.view(), kinte.view(), valpg.view());
    const auto again = lines();
    // The second print starts at l.size(), which puts its two IPINT lines at offsets 3 and 4; the
    // assertion guards those reads.
    ASSERT_GE(again.size(), l.size() + 5);
    // The line is assembled from the label of point 1 and the modulus text of the line for point
    // 2, so both points must show 30000.
    EXPECT_EQ(again[l.size() + 3], "       IPINT =           1" + expected[3].substr(26));
    EXPECT_EQ(again[l.size() + 4], expected[3]);
}

// The results of an increment give the nodal print the prescribed values
// of the load fraction reached (half of the totals here); with no print
// asked and no interface element nothing is written.
TEST_F(Listings, IncrementResultsTakeThePrescribedValuesOfTheFractionReached) {
    cond.nclt = 2;
    cond.nclnz = 1;
    tact1.word(2) = 0.5;
    tact2.word(12) = 0;
    impr.impsol = 0;
    impr.impcon = 0;
    // VDIM2 holds the totals and VDIM1 receives the scaled values; d supplies one-entry arrays for
    // the other real arguments.
    FArray<double> vdim1(2), vdim2(2), d(1);
    vdim2(1) = 2.0;
    vdim2(2) = -4.0;
    FArray<int32_t> i(1);
    const FView<int32_t> k = i.view();
    // VDIM2 comes before VDIM1 in the call.
    fimres(k, k, {}, k, k, k, k, k, k, k, k, k, d.view(), d.view(), d.view(), d.view(), d.view(), d.view(),
           vdim2.view(), vdim1.view(), d.view(), 0.0, 0, 0, 0, 1, d.view());
    // The fraction 0.5 turns the totals 2 and -4 into 1 and -2, signs kept.
    EXPECT_EQ(vdim1(1), 1.0);
    EXPECT_EQ(vdim1(2), -2.0);
    EXPECT_EQ(listing(), "");
}

} // namespace
} // namespace voran
