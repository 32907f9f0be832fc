// Printers of the reinforced-soil families: every block of the group data
// print (the geometric arrangements by problem kind, the inclusion
// behaviours, the interaction laws) line by line, the blocks each family
// kind prints, the data errors that end the run from the printer, and the
// table of the reinforcement variables at the nodes.
#include "families/consolidation/reinforced_soil.hpp"

#include "kernel/fortio/format.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// The labels of the print, by number.
const std::map<int, std::string> kL = {
    {1, "Parametres de renforcement (TIBREX2)"},
    {2, "Disposition geometrique homogene"},
    {3, "  Fraction volumique FV..........................="},
    {4, "  Angle avec Ox..................................="},
    {5, "Disposition geometrique : renforcement radial"},
    {6, "  Fract. volumique FV a distance unite du centre ="},
    {7, "  Abscisse du centre du dispositif...............="},
    {8, "  Ordonnee du centre du dispositif...............="},
    {9, "  Frac volumique FV a distance unite du centre...="},
    {10, "Disposition geometrique : divergent cylindrique"},
    {11, "Fraction volumique FV.a distance unite de Oz.....="},
    {12, "  angle avec Oz.(z croissants)...................="},
    {13, "Disposition geometrique : symetrie spherique"},
    {14, "  coordonnee z du centre du dispositif...........="},
    {15, "  Fraction volumique FV.........................="},
    {16, "  Angle alpha...................................="},
    {17, "  Angle beta....................................="},
    {18, "  Frac volumique FV a distance unite du centre..="},
    {19, "  Coord x d un point de l axe...................="},
    {20, "  Coord y d un point de l axe...................="},
    {21, "  Coord z d un point de l axe...................="},
    {22, "Fraction volumique FV...........................="},
    {23, "  angle avec l axe de symetrie..................="},
    {24, "  Coord x du centre.............................="},
    {25, "  Coord y du centre.............................="},
    {26, "  Coord z du centre.............................="},
    {27, "Comportement des inclusions : elastique"},
    {28, "  Aire de la section ...........................="},
    {29, "  Module d elasticite du materiau constitutif...="},
    {30, "Comportement des inclusions : elastoplastique"},
    {31, "  Limite en traction simple du mat constitutif..="},
    {32, "  Rapport limite en comp simple /limite traction="},
    {33, "Comportement des inclusions : elastique-fragile"},
    {34, "Comportement des inclusions : elastoplastique-fragile"},
    {35, "  Allongement plastique a rupture...............="},
    {36, "  Deformation plastique maxi en compression ....="},
    {37, "+scenario de corrosion deverglacage"},
    {38, "  Aire de la section ..........................Sa="},
    {39, "  Module d'elasticite du materiau constitutif..E="},
    {40, "  Limite en traction simple du mat constitutif..S="},
    {41, "  Rapport limite en comp simple / limite traction="},
    {42, "  Epaisseur initiale.........................ezer="},
    {43, "  Temps (en annees).............................t="},
    {44, "  Exposant du temps dans la perte d epaisseur...n="},
    {45, "  Epaisseur de zinc..........................eznc="},
    {46, "  Parametre vitesse de corrosion mini .......Amin="},
    {47, "  Parametre vitesse de corrosion maxi........Amax="},
    {48, "  Coeff force a rupture/perte d epaisseur ......K="},
    {49, "  Abscisse point de reference .................Xm="},
    {50, "  Ordonnee point de reference  ................Ym="},
    {51, "  Distribution de corrosion : etendue hzontale  L="},
    {52, "  Distribution de corrosion : etendue verticale H="},
    {53, "  Deformation plastique allongement a rupture....="},
    {54, "+scenario de corrosion deverglacage+limitation frott"},
    {55, "  Valeur de la force d interaction maximale......="},
    {56, "  Longueur des armatures.......................La="},
    {57, "+scenario de corrosion embruns"},
    {58, "Comportt des inclusions : elastoplastique-fragile"},
    {59, "+scenario de corrosion embruns + limitation frott"},
    {60, "Comportement des inclusions: elastique + perte de raideur"},
    {61, "  Aire de la section ............................="},
    {62, "  Module d'elasticite du materiau constitutif....="},
    {63, "  coeff. (raideur actuelle / initiale)...........="},
    {64, "Comport. inclusions : elastoplastique + perte de raideur"},
    {65, "  Limite en traction simple du mat constitutif...="},
    {66, "  Rapport limite en comp simple /limite traction ="},
    {67, "Comportement des inclusions : (ICOMP=104)"},
    {68, "elastoplastique-fragile + perte de raideur"},
    {69, "  Rapport limite en comp simple /limite traction.="},
    {70, "  Allongement plastique a rupture................="},
    {71, "  Deformation plastique maxi en compression .....="},
    {72, "Comportement des inclusions : (ICOMP=108)"},
    {73, "elasto-plastique-fragile + perte de raideur"},
    {74, "  temps (annees) pour calcul de perte de raideur.="},
    {75, "Comportement des inclusions : (ICOMP=110)"},
    {76, "+scenario de corrosion deverglacage+ limitation frott"},
    {77, "Comportt des inclusions : (ICOMP=111)"},
    {78, "Comportt des inclusions : (ICOMP=112)"},
    {79, "Comportement de l interaction : elastique"},
    {80, "  Coefficient d interaction cI.................. ="},
    {81, "Comportement de l interaction : elastoplastique"},
    {82, "  Valeur limite de la force d interaction. ..... ="},
    {83, "Comportement de l interaction : elastique CI CONSTANT"},
    {84, "  Coefficient d interact.ion cI................. ="},
    {85, "Compt interact.: elastoplastique CI + seuil CONSTANTS"},
    {86, "  Valeur limite de la force d interaction....... ="},
    {87, "Compt interact.: elastoplastique CI + Imin = 0 , Imax = cte"},
    {88, "  Valeur sup de la force d interaction.......... ="},
    {89, "  Valeur inf de la force d interaction.......... ="},
    {90, "Comportement de l interaction : elastique 11"},
    {91, "  Module de cisaillement mu..................... ="},
    {92, "  epaisseur de la plaque equivalente............ ="},
    {93, "Comportement de l interaction : elastique 12"},
    {94, "  Rayon d une inclusion......................... ="},
    {95, "Compt. interact. : elast. bilineaire plastique"},
    {96, "  Coefficient d interaction initial .........CI1 ="},
    {97, "  Coefficient d interaction secondaire ......CI2 ="},
    {98, "  Valeur seuil de la force d interaction......I1 ="},
    {99, "  Valeur maxi de la force d interaction ......I2 ="},
    {100, "Compt. interact. : elast. lineaire + racine + plastique"},
    {101, "  Coefficient d interaction initial ......... CI ="},
    {102, "  Deplact relatif de reference .............DREF ="},
    {103, "  Valeur maxi de la force d interaction ....IMAX ="},
    {104, "Compt interact.: modele trilineaire Balrun (1)"},
    {105, "pc = A z + B ; Imax = c1 pc + c2 ; delta_max=c3 pc +c4"},
    {106, "Iseuil = c5 Imax ; delta_seuil = c6 delta_max"},
    {107, "Cini = Iseuil/delta_seuil ;"},
    {108, "C2 = (Imax-Iseuil)/(delta_max-delta_seuil)"},
    {109, "  Coefficient A................................. ="},
    {110, "  Coefficient B................................. ="},
    {111, "  Coefficient c1 ............................... ="},
    {112, "  Coefficient c2 ............................... ="},
    {113, "  Coefficient c3 ............................... ="},
    {114, "  Coefficient c4 ............................... ="},
    {115, "  Coefficient c5 ............................... ="},
    {116, "  Coefficient c6 ............................... ="},
    {117, "Compt interact.: modele trilineaire Balrun (2)"},
    {118, "pc = A z + B ; tau_c = alpha pc + tau0 ;"},
    {119, "uc= uref (tau_c/pc) - uzero ; K = tau_c (R-beta(R-1))/uc"},
    {120, "Cini = pi d K ; C2 = Cini / R"},
    {121, "Imax = pi d tau_c ; Iseuil = Imax /R"},
    {122, "  Diametre d ................................... ="},
    {123, "  Coefficient alpha............................. ="},
    {124, "  Coefficient tau_zero.......................... ="},
    {125, "  Coefficient uref.............................. ="},
    {126, "  Coefficient u_o............................... ="},
    {127, "  Coefficient beta.............................. ="},
    {128, "  Coefficient R ................................ ="},
};

// A block of the print as its table gives it: label numbers, the titles
// first, each value label taking the next value.
struct BlockCase {
    // INAT and the code of the block, which is an IGEOM, ICOMP or ICINT depending on the table
    // that holds the case. Tables whose loop supplies INAT leave this word at 0, and no print is
    // made with that 0.
    int32_t inat, code;
    // Keys into kL. The size of values also serves as the count of reals placed after the code in
    // the group, so a label added here lengthens the input as well as the expected print.
    std::vector<int> titles, values;
};

// Both ends are included: range(104, 108) gives five labels. The result is empty when last is
// below first.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int k = first; k <= last; ++k) v.push_back(k);
    return v;
}
// The first list is taken by value and extended in place, so a shared list such as kCorrosion is
// unchanged after the call.
std::vector<int> join(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A blank line of the listing holds six spaces and is not an empty string. The lines are compared
// exactly, so the two are not interchangeable.
const std::string kBlank(6, ' ');
const std::string kIndent(15, ' ');

// Each position gets its own value (1.25, 2.25, ...), so a value that is skipped or printed under
// another label changes the line. The quarters are exact in binary, and up to the 19 values used
// here they fit the five digits of E12.5.
double value(int32_t k) { return 0.25 + k; }

// The lines of a block whose values are value(1), value(2), ...
std::vector<std::string> block_lines(const BlockCase &b) {
    std::vector<std::string> lines;
    // The const map is read with at(), so a label number missing from kL throws instead of giving
    // an empty line.
    for (int t : b.titles) lines.push_back(kIndent + kL.at(t));
    int32_t k = 1;
    // k advances once per value label and not per label number: labels {80, 88, 89} take value(1),
    // value(2), value(3). The order of the list must therefore be the order in which the group
    // stores the reals.
    for (int v : b.values) lines.push_back(kIndent + kL.at(v) + fformat1("(E12.5)", value(k++)));
    return lines;
}

// The interaction heading, the block of an interaction law, the final line.
std::vector<std::string> interaction_lines(const std::vector<std::string> &law_block) {
    // The title has 29 characters, matched by the 29 dashes under it, both after five spaces. The
    // heading is expected even when the law has no block of its own, which is what an empty
    // law_block stands for.
    std::vector<std::string> lines = {kBlank, kBlank, "     PROPERTIES OF THE INTERACTION",
                                      std::string(5, ' ') + std::string(29, '-'), kBlank, kBlank};
    lines.insert(lines.end(), law_block.begin(), law_block.end());
    // This line closes a print that runs to its end. A run stopped by the interaction code does
    // not reach it, and the test of that stop removes it from the expected lines.
    lines.push_back(kBlank);
    return lines;
}

// A group of matrix-law reals 7 and 8 (NPM 2), then the geometry, the
// inclusion behaviour and the interaction law, each a code and its values
// (value(1), value(2), ...).
std::vector<double> group(int32_t igeom, int32_t ngv, int32_t icomp, int32_t ncv, int32_t icint, int32_t niv) {
    // Words 1 to 3 are the counts NPM, NG and NC; NG and NC include the code word, hence the 1 +.
    // For example group(1, 2, 0, 0, 6, 0) is {2, 3, 1, 7, 8, 1, 1.25, 2.25, 0, 6}: geometry code
    // at word NPM + 4 = 6, inclusion code at NPM + NG + 4 = 9, interaction code at NPM + NG + NC +
    // 4 = 10.
    std::vector<double> v = {2, double(1 + ngv), double(1 + ncv), 7, 8};
    // The values restart at value(1) in each block, so block_lines can build the expected text of
    // a block without knowing where it sits in the group.
    auto block = [&](int32_t code, int32_t n) {
        v.push_back(code);
        for (int32_t k = 1; k <= n; ++k) v.push_back(value(k));
    };
    // The order of these three calls is the layout itself: the codes are found only by adding up
    // the counts of the blocks before them. The interaction law comes last and has no count word.
    block(igeom, ngv);
    block(icomp, ncv);
    block(icint, niv);
    return v;
}

// The same for the families without inclusion behaviour (kinds 2 to 5):
// word 3 holds a count that they do not read.
std::vector<double> lower_dimension_group(int32_t igeom, int32_t ngv, int32_t icint, int32_t niv) {
    // The interaction law goes into the place of the inclusion behaviour, which leaves a closing
    // code 0 to be dropped. With (1, 2, 6, 0), group gives {2, 3, 1, 7, 8, 1, 1.25, 2.25, 6, 0};
    // without the last word and with 5 in word 3 it becomes {2, 3, 5, 7, 8, 1, 1.25, 2.25, 6}.
    std::vector<double> v = group(igeom, ngv, icint, niv, 0, 0);
    v.resize(v.size() - 1);
    v[2] = 5;
    return v;
}

// Fixture that lays a group out in vprop, runs the printer on it and reads the listing back as
// lines. A test that prints more than once calls fresh_listing between prints, because lines()
// returns everything written since the listing was last opened.
class ReinforcedSoilPrint : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        vprop.fill(0.0);
    }
    // Longer than any group of these tests, the longest having 27 words. The words after a group
    // stay 0, so a code looked up beyond its end reads as 0.
    FArray<double> vprop = FArray<double>(100);

    // An empty listing for the next case of a table.
    void fresh_listing() {
        // The listing is unit 22. It must be closed before it is opened again, and the Replace
        // status drops the lines of the previous case.
        io_close(22);
        IoOpenSpec spec;
        spec.name = "study.list";
        spec.status = IoStatus::Replace;
        // ASSERT_EQ returns from the enclosing function on failure, so this helper has to stay
        // void; the failure ends the helper but not the loop of the calling test.
        ASSERT_EQ(io_open(22, spec), IO_OK);
        // print overwrites only as many words as its group has, so without this the tail of a
        // longer earlier group would remain behind a shorter one.
        vprop.fill(0.0);
    }

    void print(const std::vector<double> &v, int32_t inat, int32_t kfam) {
        // The vector counts from 0 and vprop from 1, hence the shift by one.
        for (std::size_t k = 0; k < v.size(); ++k) vprop(static_cast<int64_t>(k) + 1) = v[k];
        imp43(vprop.view(), inat, kfam);
    }
    // Gives the exit status when the printer ends the run, and -1 when it returns normally.
    int stops(const std::vector<double> &v, int32_t inat, int32_t kfam) {
        return exit_status_of([&] { print(v, inat, kfam); });
    }
    // The newline that ends the last line adds no extra entry, and an empty listing gives an empty
    // vector.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(listing());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

// The meaning of IGEOM depends on INAT: code 1 takes two values in INAT 1 and 3, one in INAT 2 and
// three in INAT 4. Each case runs for both family kinds that have an arrangement, and the expected
// text is the same for the two.
TEST_F(ReinforcedSoilPrint, GeometricArrangements) {
    const BlockCase cases[] = {
        {1, 1, {2}, {3, 4}},
        {3, 1, {2}, {3, 4}},
        {1, 2, {5}, {6, 7, 8}},
        {3, 2, {5}, {6, 7, 8}},
        {2, 1, {2}, {3}},
        {2, 2, {5}, {9}},
        {2, 3, {10}, {11, 12}},
        {2, 4, {13}, {9, 14}},
        {4, 1, {2}, {15, 16, 17}},
        {4, 2, {5}, {18, 19, 20, 21, 16, 17}},
        {4, 3, {10}, {22, 19, 20, 21, 16, 17, 23}},
        {4, 4, {13}, {18, 24, 25, 26}},
    };
    for (const BlockCase &b : cases)
        for (int32_t kfam : {1, 2}) {
            fresh_listing();
            const int32_t n = static_cast<int32_t>(b.values.size());
            // ICOMP 0 (kind 1 only) and ICINT 6 have no block, so the geometry and the bare
            // interaction frame are all that is printed. The two builders differ because kind 2
            // has no inclusion block between the geometry and the law.
            print(kfam == 1 ? group(b.code, n, 0, 0, 6, 0) : lower_dimension_group(b.code, n, 6, 0), b.inat, kfam);
            std::vector<std::string> want = {kBlank, kBlank, kBlank, std::string(20, ' ') + kL.at(1),
                                             kBlank, kBlank, kBlank};
            for (const std::string &l : block_lines(b)) want.push_back(l);
            for (const std::string &l : interaction_lines({})) want.push_back(l);
            EXPECT_EQ(lines(), want) << "INAT " << b.inat << " IGEOM " << b.code << " family kind " << kfam;
        }
}

TEST_F(ReinforcedSoilPrint, ArrangementOutsideTheTablePrintsNothing) {
    // The pairs cover a code that exists for other INAT values but not for 1, a code past the last
    // one in 3D, an INAT outside 1 to 4 and a negative code. Code 0 is absent because it ends the
    // run.
    for (const auto &[inat, igeom] : std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {4, 5}, {5, 1}, {2, -1}}) {
        fresh_listing();
        print(group(igeom, 2, 0, 0, 6, 0), inat, 1);
        // The reinforcement heading is missing too, not only the block: nothing is expected before
        // the interaction frame.
        EXPECT_EQ(lines(), interaction_lines({})) << inat << " " << igeom;
    }
}

// Sixteen labels shared by the corrosion behaviours. Those that add a friction limit append 55 and
// 56, and 108 to 112 end with label 74, giving 19 values at most.
const std::vector<int> kCorrosion = range(38, 53);

TEST_F(ReinforcedSoilPrint, InclusionBehaviours) {
    // The titles are listed in print order, which is not always numeric: behaviour 111 prints 77,
    // 73, 57. Behaviours 10 and 110 share their value labels except for the closing 74.
    const std::vector<BlockCase> plane = {
        {0, 1, {27}, {28, 29}},
        {0, 2, {30}, {28, 29, 31, 32}},
        {0, 3, {33}, {28, 29, 31, 32}},
        {0, 4, {34}, {28, 29, 31, 32, 35, 36}},
        {0, 8, {34, 37}, kCorrosion},
        {0, 10, {34, 54}, join(kCorrosion, {55, 56})},
        {0, 11, {34, 57}, kCorrosion},
        {0, 12, {58, 59}, join(kCorrosion, {55, 56})},
        {0, 101, {60}, {61, 62, 63}},
        {0, 102, {64}, {61, 62, 65, 66, 63}},
        {0, 104, {67, 68}, {61, 62, 65, 69, 70, 71, 63}},
        {0, 108, {72, 73, 37}, join(kCorrosion, {74})},
        {0, 110, {75, 73, 76}, join(kCorrosion, {55, 56, 74})},
        {0, 111, {77, 73, 57}, join(kCorrosion, {74})},
        {0, 112, {78, 73, 59}, join(kCorrosion, {55, 56, 74})},
    };
    for (const BlockCase &b : plane)
        for (int32_t inat : {1, 2, 3, 4}) {
            // In 3D only the behaviours 1 to 4 and 101 are printed; 8 stops.
            const bool shown = inat != 4 || b.code <= 4 || b.code == 101;
            // This pair ends the run instead of printing, so it would break the loop;
            // CorrosionInSpaceStops covers it.
            if (inat == 4 && b.code == 8) continue;
            fresh_listing();
            const int32_t n = static_cast<int32_t>(b.values.size());
            // IGEOM 9 has no block, which keeps the geometry out of the listing. The last real is
            // value(n), at least 2.25 here, so the check for a zero last value does not stop
            // behaviours 101 to 104.
            print(group(9, 0, b.code, n, 6, 0), inat, 1);
            // A behaviour that is not shown in 3D leaves no trace, not even its title, and the
            // print still goes on to the interaction.
            std::vector<std::string> want = shown ? block_lines(b) : std::vector<std::string>{};
            for (const std::string &l : interaction_lines({})) want.push_back(l);
            EXPECT_EQ(lines(), want) << "INAT " << inat << " ICOMP " << b.code;
        }
}

TEST_F(ReinforcedSoilPrint, InteractionLaws) {
    // Law 17 takes its first two labels from law 16 and then its own, so its value labels are 109,
    // 110, 122 to 128: nine reals after the code.
    const BlockCase laws[] = {
        {0, 1, {79}, {80}},
        {0, 2, {81}, {80, 82}},
        {0, 3, {83}, {84}},
        {0, 4, {85}, {80, 86}},
        {0, 5, {87}, {80, 88, 89}},
        {0, 11, {90}, {91, 92}},
        {0, 12, {93}, {91, 94}},
        {0, 14, {95}, {96, 97, 98, 99}},
        {0, 15, {100}, {101, 102, 103}},
        {0, 16, range(104, 108), range(109, 116)},
        {0, 17, range(117, 121), join({109, 110}, range(122, 128))},
    };
    // The expected lines do not depend on INAT; one plane value and the 3D value are run to show
    // it.
    for (const BlockCase &b : laws)
        for (int32_t inat : {1, 4}) {
            fresh_listing();
            const int32_t n = static_cast<int32_t>(b.values.size());
            // IGEOM 9 and ICOMP 0 both print nothing. ICOMP 0 is accepted here, whereas a 0 for
            // IGEOM or ICINT ends the run.
            print(group(9, 0, 0, 0, b.code, n), inat, 1);
            EXPECT_EQ(lines(), interaction_lines(block_lines(b))) << "INAT " << inat << " ICINT " << b.code;
        }
}

TEST_F(ReinforcedSoilPrint, FamilyKindsChooseTheirBlocks) {
    const BlockCase geometry{1, 1, {2}, {3, 4}}, law{1, 1, {79}, {80}};
    std::vector<std::string> geometry_lines = {kBlank, kBlank, kBlank, std::string(20, ' ') + kL.at(1),
                                               kBlank, kBlank, kBlank};
    for (const std::string &l : block_lines(geometry)) geometry_lines.push_back(l);
    // Kind 2 has no inclusion behaviour: its word 3 is not read.
    std::vector<double> v = {2, 3, 5, 7, 8, 1, value(1), value(2), 1, value(1)};
    // The law code is at word NPM + NG + 4 = 2 + 3 + 4 = 9. If the 5 in word 3 were added as well,
    // the code would be taken from word 14, which is 0, and the run would stop.
    print(v, 1, 2);
    std::vector<std::string> want = geometry_lines;
    for (const std::string &l : interaction_lines(block_lines(law))) want.push_back(l);
    EXPECT_EQ(lines(), want);
    // Kinds 3 to 5: words 2 and 3 are 0 and the law follows the matrix law.
    for (int32_t kfam : {3, 4, 5}) {
        fresh_listing();
        // With both counts at 0 the law code is word NPM + 4 = 6, the word that holds the geometry
        // code for kinds 1 and 2. No reinforcement heading is expected for these kinds.
        print({2, 0, 0, 7, 8, 1, value(1)}, 1, kfam);
        EXPECT_EQ(lines(), interaction_lines(block_lines(law))) << kfam;
    }
}

// For kinds 3 to 5 the word tested is the law's code.
struct ZeroArrangement {
    std::vector<double> group;
    int32_t kfam;
};
// Joins the listing fixture to a parameter, so each case gets its own SetUp and an empty listing
// without calling fresh_listing.
class ZeroArrangementPrint : public ReinforcedSoilPrint, public ::testing::WithParamInterface<ZeroArrangement> {};

TEST_P(ZeroArrangementPrint, Stops) {
    EXPECT_EQ(stops(GetParam().group, 1, GetParam().kfam), 1);
    EXPECT_NE(screen().find("ERREUR DE DONNEES DISPOSITION GEOM DES INCL IGEOM=0"), std::string::npos);
    // The zero code is caught before the first heading is written, unlike the zero interaction
    // code, whose stop comes after a heading.
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(status_file(), " 9999\n");
}

// The first group is complete apart from IGEOM = 0. In the second, word 6 is the law code of a
// kind 3 group, and the message still names IGEOM.
INSTANTIATE_TEST_SUITE_P(FamilyKinds, ZeroArrangementPrint,
                         ::testing::Values(ZeroArrangement{group(0, 2, 1, 2, 1, 1), 1},
                                           ZeroArrangement{{2, 0, 0, 7, 8, 0, 1}, 3}));

TEST_F(ReinforcedSoilPrint, ZeroInteractionStopsAfterItsHeading) {
    EXPECT_EQ(stops(group(9, 0, 0, 0, 0, 1), 1, 1), 1);
    EXPECT_NE(screen().find("ERREUR DE DONNEES COMPORTEMENT INTERACTION ICINT=0"), std::string::npos);
    std::vector<std::string> want = interaction_lines({});
    // Drops the closing blank line: the stop falls between the heading and the end of the print.
    want.pop_back();
    EXPECT_EQ(lines(), want);
}

// A zero last value of the stiffness-loss behaviours 101 to 104: 101
// prints its block first, 103 has no block but is checked too; in 3D there
// is no check.
struct ZeroLastValue {
    int32_t inat, icomp;
    // Whether the run is expected to end in the printer. It is false for the 3D case, where the
    // same zero is printed and accepted.
    bool stop;
};
class ZeroLastValuePrint : public ReinforcedSoilPrint, public ::testing::WithParamInterface<ZeroLastValue> {};

TEST_P(ZeroLastValuePrint, StopsIn2d) {
    const ZeroLastValue &c = GetParam();
    // Values 3, 4, 0 (the last at word NPM + NG + NC + 3 = 10), then ICINT 6.
    const int status = stops({2, 1, 4, 7, 8, 9, double(c.icomp), 3, 4, 0, 6}, c.inat, 1);
    std::vector<std::string> block;
    // The block is expected in both outcomes for 101, zero included, since the check follows the
    // print. For 103 the vector stays empty.
    if (c.icomp == 101)
        block = {kIndent + kL.at(60), kIndent + kL.at(61) + fformat1("(E12.5)", 3.0),
                 kIndent + kL.at(62) + fformat1("(E12.5)", 4.0), kIndent + kL.at(63) + fformat1("(E12.5)", 0.0)};
    if (c.stop) {
        EXPECT_EQ(status, 1);
        EXPECT_NE(screen().find("ERREUR DE DONNEES : VALEUR INCORRECTE"), std::string::npos);
        EXPECT_NE(screen().find("DERNIER PARAMETRE / ICOMP=" + std::to_string(c.icomp)), std::string::npos);
        // The interaction heading is absent: the stop comes before the law at word 11 is reached.
        EXPECT_EQ(lines(), block);
    } else {
        EXPECT_EQ(status, -1);
        for (const std::string &l : interaction_lines({})) block.push_back(l);
        EXPECT_EQ(lines(), block);
    }
}

// 103 runs in INAT 2 and 3 and 101 in INAT 1, so each of the three non-3D values is stopped once.
// The pair of 101 cases differs only in INAT.
INSTANTIATE_TEST_SUITE_P(Behaviours, ZeroLastValuePrint,
                         ::testing::Values(ZeroLastValue{1, 101, true}, ZeroLastValue{2, 103, true},
                                           ZeroLastValue{3, 103, true}, ZeroLastValue{4, 101, false}));

TEST_F(ReinforcedSoilPrint, CorrosionInSpaceStops) {
    // The sixteen reals are the full set behaviour 8 takes in the plane, so the stop comes from
    // INAT 4 and not from a short group. Its message is looked for in errors(), not in screen() as
    // for the data errors above.
    EXPECT_EQ(stops(group(9, 0, 8, 16, 1, 1), 4, 1), 1);
    EXPECT_NE(errors().find("STOP CAS NON PREVU : ICOMP =6,7 OU 8 EN 3D"), std::string::npos) << errors();
    EXPECT_EQ(listing(), "");
}

TEST_F(ReinforcedSoilPrint, NodalVariablesOfTheFlaggedNodes) {
    codl.nnt = 3;
    // Any nonzero flag selects its node, so 1 and 2 act alike: nodes 1 and 3 are printed and node
    // 2 is passed over.
    FArray<int32_t> flags{1, 0, 2};
    FArray<double> vnod(15);
    // Five values a node, stored node after node. Node 1 holds -2.5, -1, 0.5, 2, 3.5 and node 3,
    // from word 11 on, 12.5, 14, 15.5, 17, 18.5. The fifth of each (3.5 and 18.5) does not appear
    // in the table.
    for (int64_t k = 1; k <= 15; ++k) vnod(k) = 1.5 * static_cast<double>(k) - 4.0;
    impcas(vnod.view(), flags.view(), 5);
    // The columns follow the storage order Ep, Dp, Sr, I, which is not the order of the notations
    // above them. The line after the column heading is truly empty, while the other blank lines
    // hold six spaces.
    const std::vector<std::string> want = {
        kBlank,
        std::string(40, ' ') + "REINFORCEMENT VARIABLES AT NODES",
        std::string(40, ' ') + "--------------------------------",
        std::string(10, ' ') + "NOTATIONS:",
        std::string(10, ' ') + "----------",
        kBlank,
        std::string(15, ' ') + "Dp  : Plastic part of the relative displacement (renf/matrix)",
        std::string(15, ' ') + "Ep  : Plastic strain of the reinforcement phase",
        std::string(15, ' ') + "I   : (Volume) density of interaction force",
        std::string(15, ' ') + "Sr  : Equivalent stress in the reinforcement phase",
        kBlank,
        std::string(18, ' ') + "NOEUDS" + std::string(6, ' ') + "   Ep    " + std::string(5, ' ') + "   Dp   " +
            std::string(5, ' ') + "   Sr    " + std::string(5, ' ') + "   I    ",
        "",
        " -interaction-nd     1    -2.5000E+00  -1.0000E+00   5.0000E-01   2.0000E+00",
        " -interaction-nd     3     1.2500E+01   1.4000E+01   1.5500E+01   1.7000E+01",
    };
    EXPECT_EQ(lines(), want);
}

} // namespace
} // namespace voran
