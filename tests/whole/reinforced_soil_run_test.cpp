// Whole runs of module ELEM on the reinforced-soil families: a plane model
// with a KBQ8 group in plane strain, a KB group in plane stress (its
// thickness and the compatibility warning), an axisymmetric KB group with
// divergent inclusions, a KLB3 group and an inactive KB group; a 3D model
// with a KTH20 group of radial inclusions and a KS group; and the refusal
// of an interaction law whose table holds no value, of a line element in
// a 3D model and of a multiphase element with fewer nodes than its shape.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Plain substring search, so the padding, dots and number format inside an expected text must
// match the output character for character.
bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// Ends just before the group records, so a test appends those and STOP. The five elements share no
// nodes. The row 1 9 13 17 20 24 gives where each element's nodes start in the list that follows,
// plus one end mark: element 4 takes entries 17 to 19, three nodes for a KLB3, and 24 is one past
// the 23 entries.
const std::string kPlaneModel = "TEST\nCOOR\n1 0\n23 2\n"
                                "0. 0.  2. 0.  2. 2.  0. 2.  1. 0.  2. 1.  1. 2.  0. 1.\n"
                                "3. 0.  4. 0.  4. 1.  3. 1.\n5. 0.  6. 0.  6. 1.  5. 1.\n"
                                "9. 0.  10. 0.  9.5 0.\n7. 0.  8. 0.  8. 1.  7. 1.\n"
                                "ELEM\n2 0\n5 5\n1 9 13 17 20 24\n"
                                "1 2 3 4 5 6 7 8\n9 10 11 12\n13 14 15 16\n17 18 19\n20 21 22 23\n"
                                "KBQ8 KBQ4 KBQ4 KLB3 KBQ4\n1 2 3 4 5\n";

const std::string kPlaneGroups = "kb plane strain\n1 1 2. 1000. .3\n1 0.01 30.\n2 1.E-4 2.E5 500. 0.5\n4 30. 100.\n"
                                 "kb plane stress\n1 3 2. 1000. .3 0.5\n1 0.01 30.\n1 1.E-4 2.E5\n1 30.\n"
                                 "kb axisymmetric\n1 2 2. 1000. .3\n3 0.01 45.\n1 1.E-4 2.E5\n1 30.\n"
                                 "kl line\n1\n1 30.\n1 30.\n"
                                 "inactive                                I\n";

// Runs data that must succeed and looks for each text in the listing. The checks are EXPECTs, so
// one run reports every missing text. The study is returned for callers that also examine the
// screen.
Study run_and_check(const std::string &data, const std::vector<std::string> &texts) {
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    for (const std::string &text : texts) EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    keep_on_failure(study);
    return study;
}

TEST(ReinforcedSoilRun, ElemReadsAndPrintsPlaneGroups) {
    // The expected numbers trace back to kPlaneGroups: 500 and 100 come from the first group's
    // inclusion and interaction records, 45 degrees from the axisymmetric group. The last two
    // texts are connectivity rows, element number first, then its nodes.
    const Study study = run_and_check(
        kPlaneModel + kPlaneGroups + "STOP\n",
        {"Host elements of family 431", "PLANE STRAIN ANALYSIS", "PLANE STRESS ANALYSIS",
         "AXI-SYMMETRICAL STRAIN ANALYSIS", "Thickness ..................................(EP) =     0.50000",
         "Parametres de renforcement (TIBREX2)", "Disposition geometrique homogene",
         "Fraction volumique FV..........................= 0.10000E-01",
         "Angle avec Ox..................................= 0.30000E+02",
         "Comportement des inclusions : elastoplastique",
         "Limite en traction simple du mat constitutif..= 0.50000E+03",
         "Valeur limite de la force d interaction....... = 0.10000E+03",
         "Disposition geometrique : divergent cylindrique",
         "angle avec Oz.(z croissants)...................= 0.45000E+02",
         // The line group's volume fraction is 0.
         "Fraction volumique FV..........................= 0.00000E+00", "* * INACTIVE GROUP * *",
         "         1          1      2      3      4      5      6      7      8",
         "         4         17     18     19"});
    // The warning is sought on the screen, not in the listing, and as one block, line breaks
    // included.
    EXPECT_TRUE(has(study.screen, " -----------------------------------------------\n"
                                  " ATTENTION COMPATIBILITE TIBREX2/CONT PLANES\n"
                                  " ------------------------------------------------"))
        << study.screen;
}

TEST(ReinforcedSoilRun, ElemReadsAndPrintsSpaceGroups) {
    // Nodes 1 to 8 are the corners of a cube of side 2, 9 to 20 its mid-sides, and 21 to 24 a
    // separate face at z = 3. The starts 1 21 25 give 20 nodes to the KTH20 and 4 to the KSQ4.
    const std::string data = "TEST\nCOOR\n1 0\n24 3\n"
                             "0. 0. 0.  2. 0. 0.  2. 2. 0.  0. 2. 0.  0. 0. 2.  2. 0. 2.  2. 2. 2.  0. 2. 2.\n"
                             "1. 0. 0.  2. 1. 0.  1. 2. 0.  0. 1. 0.  0. 0. 1.  2. 0. 1.  2. 2. 1.  0. 2. 1.\n"
                             "1. 0. 2.  2. 1. 2.  1. 2. 2.  0. 1. 2.\n0. 0. 3.  2. 0. 3.  2. 2. 3.  0. 2. 3.\n"
                             "ELEM\n2 0\n2 2\n1 21 25\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
                             "21 22 23 24\nKTH20 KSQ4\n1 2\n"
                             "kt radial\n1 0. 1000. .3\n2 0.01 1. 1. 0. 0. 90.\n1 1.E-4 2.E5\n1 30.\n"
                             "ks face\n1 0. 90.\n2 30. 100.\nSTOP\n";
    // The solid group has a volume fraction of 0.01, so the zero fraction expected here can only
    // be the face group's.
    run_and_check(data,
                  {"Host elements of family 432", "Disposition geometrique : renforcement radial",
                   "Coord x d un point de l axe...................= 0.10000E+01",
                   "Angle beta....................................= 0.90000E+02",
                   "Fraction volumique FV.........................= 0.00000E+00",
                   "Comportement de l interaction : elastoplastique", "         2         21     22     23     24"});
}

TEST(ReinforcedSoilRun, InteractionLawWithoutValuesIsRefused) {
    std::string groups = kPlaneGroups;
    const std::string line = "kl line\n1\n1 30.\n1 30.";
    // Only the law number of the last record changes, from 1 to 7. The search uses the whole block
    // because "1 30." also occurs in other groups.
    groups.replace(groups.find(line), line.size(), "kl line\n1\n1 30.\n7 30.");
    const Study study = run_voran(kPlaneModel + groups + "STOP\n");
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_TRUE(has(study.read("etude_calc.mesg"), "1001")) << study.read("etude_calc.mesg");
    // Screen and listing are joined, so the name may appear in either.
    EXPECT_TRUE(has(study.screen + study.read("etude_calc.list"), "ICINT"));
    keep_on_failure(study);
}

TEST(ReinforcedSoilRun, ElementsOfTheWrongDimensionOrShapeAreRefused) {
    const std::string line_in_space = "TEST\nCOOR\n1 0\n2 3\n0. 0. 0.  1. 0. 0.\nELEM\n2 0\n1 1\n1 3\n1 2\n"
                                      "KLB2\n1\nkl\n1 30.\n1 30.\nSTOP\n";
    Study study = run_voran(line_in_space);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_TRUE(has(study.screen, "is a 2D element and the model is 3D")) << study.screen;
    keep_on_failure(study);

    std::string short_element = kPlaneModel;
    // The three-type pattern first matches at the second element, so that KBQ4 becomes KBQ8 while
    // its starts, 9 and 13, still give it four nodes. The groups stay valid, leaving the node
    // count as the only error.
    short_element.replace(short_element.find("KBQ4 KBQ4 KLB3"), 4, "KBQ8");
    study = run_voran(short_element + kPlaneGroups + "STOP\n");
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_TRUE(has(study.screen, "type KBQ8 has 8 nodes")) << study.screen;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
