// Whole runs of module ELEM with the damage-with-diffusion families 61 and
// 62 (MEXE 2): groups in plane strain (seven elements, numbered two to a
// line), axisymmetry, plane stress and of the orthotropic model 2; 3D groups
// of model 1 and of the plastic model 11 with its criterion; a refused
// ten-node triangle.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The match is exact, blanks and line ends included, so a searched text checks the column layout
// of the listing as well as its words and numbers.
bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// Ten GBQ4 cells in a row (nodes 1-11 at y = 0, 12-22 at y = 1): cells 1
// to 7 in group 1, then one cell in each of groups 2, 3 and 4.
std::string plane_data(const std::string &records) {
    // The caller's `records` go in unchanged just before STOP. They must hold a title line and a
    // property record for each of the four groups, in group order, and end with a newline, or STOP
    // would run into the last value.
    std::ostringstream d;
    d << "TEST\nCOOR\n1 0\n22 2\n";
    // The whole row y = 0 is written before y = 1, so the point (i, y) is node 1 + i + 11 y. The
    // connectivity below relies on this order.
    for (int y = 0; y <= 1; ++y)
        for (int i = 0; i <= 10; ++i) d << i << ' ' << y << '\n';
    // Ten elements and four groups: the pointer, connectivity, type and group lists that follow
    // must keep to these counts.
    d << "ELEM\n2 0\n10 4\n";
    std::vector<int> pointers;
    // Element e starts at place 4 (e - 1) + 1 of the connectivity. The eleventh pointer, 41, is
    // one past the 40 node numbers and closes the last element.
    for (int e = 0; e <= 10; ++e) pointers.push_back(4 * e + 1);
    d << ints(pointers);
    // The nodes go round the cell counter-clockwise: cell 1 is 1 2 13 12 and cell 7 is 7 8 19 18,
    // the rows looked for in the listing.
    for (int e = 1; e <= 10; ++e) d << e << ' ' << e + 1 << ' ' << e + 12 << ' ' << e + 11 << '\n';
    for (int e = 1; e <= 10; ++e) d << "GBQ4 ";
    // The leading newline ends the line of element types. One group number per element follows,
    // seven of them 1, which gives the count of 7 expected for group 1.
    d << "\n1 1 1 1 1 1 1 2 3 4\n" << records << "STOP\n";
    return d.str();
}

TEST(DamageFamiliesRun, PlaneGroupsAreReadAndPrinted) {
    // The second number runs 1, 2, 3 over the model 1 groups and selects plane strain, axisymmetry
    // and plane stress. The axisymmetric values are split over two lines, so a record continued on
    // the next line is covered too. Only plane stress has a last value 0.25, printed as EP.
    const std::string records = "plane strain\n1 1 2.5 30000. 0.2 1. 2. 0.5 3. 0.1 0.2\n"
                                "axisymmetry\n1 2 2.5 30000. 0.2\n1. 2. 0.5 3. 0.1 0.2\n"
                                "plane stress\n1 3 2.5 30000. 0.2 1. 2. 0.5 3. 0.1 0.2 0.25\n"
                                "orthotropic\n2 1 1. 2. 3. 0.2 0.3 6. 7. 8. 9. 1. 11. 12. 13.\n";
    const Study study = run_voran(plane_data(records));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    // Each text is looked for on its own, so the order of the entries is not checked. Literals
    // joined without a comma form one text whose lines must follow each other. In the orthotropic
    // record the seventh value after the two integers, 7., is AA and the eighth, 8., is XKXX.
    for (const char *text : {
             "GROUPE D ELEMENTS N0 :  1  ( ELEMENTS BIDIMENSIONNELS D'ENDOMMAGEMENT )",
             "          Nombre d elements du groupe........................=      7\n"
             "          Type de modele materiel............................=      1",
             "          CALCUL EN DEFORMATION PLANE        \n",
             "          CALCUL EN DEFORMATION AXISYMETRIQUE\n",
             "          CALCUL EN CONTRAINTE PLANE         \n",
             "     CARACTERISTIQUES MECANIQUES ET PHYSIQUES\n     ----------------------------------------\n",
             "               Module d'Young...........................(YOUNG)= 0.30000E+05\n"
             "               Coefficient de poisson...................(POISS)= 0.20000E+00\n"
             "               Poids volumique.............................(PV)= 0.25000E+01\n"
             "               Epaisseur.................................(EP)= 0.25000E+00\n",
             "               Coefficient de diffusion XKXX.............(XKXX)= 0.10000E+01\n",
             "               Facteur de depl. du seuil en traction. .....(Mt)= 0.20000E+00\n",
             "          * * ELASTICITE LINEAIRE ORTHOTROPE * *",
             "               Angle de direction 1 avec OX................(AA)= 0.70000E+01\n",
             // Model 2: the damage block from slot 8.
             "               Coefficient de diffusion XKXX.............(XKXX)= 0.80000E+01\n",
             "     NUMEROTATION DES ELEMENTS DU GROUPE\n     -----------------------------------\n",
             "   NUMERO       NUMEROTATION                                          NUMERO       NUMEROTATION\n"
             "   ------                                                             ------  \n",
             // Seven elements: three lines of two, a last line of one.
             "          1        1      2     13     12                                              2        2      3"
             "     14     13\n",
             "          5        5      6     17     16                                              6        6      7"
             "     18     17\n",
             "          7        7      8     19     18\n",
         })
        EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    // The thickness line only in plane stress.
    EXPECT_EQ(l.find("(EP)="), l.rfind("(EP)=")) << l;
    keep_on_failure(study);
}

TEST(DamageFamiliesRun, TenNodeTrianglesAreRefused) {
    std::ostringstream d;
    d << "TEST\nCOOR\n1 0\n10 2\n";
    // The three corners come first, then two nodes at the thirds of each side going round, then
    // the centre (1, 1).
    const double xy[10][2] = {{0, 0}, {3, 0}, {0, 3}, {1, 0}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
    for (const auto &p : xy) d << p[0] << ' ' << p[1] << '\n';
    // The pointers 1 and 11 give the single element its ten nodes. The property record is the one
    // the plane strain group of the test above reads without error.
    d << "ELEM\n2 0\n1 1\n1 11\n1 2 3 4 5 6 7 8 9 10\nGBT10\n1\ncubic\n1 1 2.5 30000. 0.2 1. 2. 0.5 3. 0.1 0.2\nSTOP\n";
    const Study study = run_voran(d.str());
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_TRUE(has(study.read("etude_calc.mesg"), "601")) << study.read("etude_calc.mesg");
    // The listing must give the same code as the message file, together with the name of the
    // routine that stopped.
    EXPECT_TRUE(has(study.read("etude_calc.list"), "STOP in PREL61, IERRVQ = 601")) << study.read("etude_calc.list");
    keep_on_failure(study);
}

TEST(DamageFamiliesRun, SpaceGroupsAreReadAndPrinted) {
    std::ostringstream d;
    d << "TEST\nCOOR\n1 0\n12 3\n";
    // x varies fastest, then y, then z: the point (1, 1, 1) is node 1 + 1 + 3 + 6 = 11. Each cell
    // lists its face z = 0 and then the same nodes plus 6, and the second cell is the first
    // shifted by one node.
    for (int z = 0; z <= 1; ++z)
        for (int y = 0; y <= 1; ++y)
            for (int x = 0; x <= 2; ++x) d << x << ' ' << y << ' ' << z << '\n';
    // Nodes (x, y, z) numbered 1 + x + 3 y + 6 z.
    d << "ELEM\n2 0\n2 2\n1 9 17\n1 2 5 4 7 8 11 10\n2 3 6 5 8 9 12 11\nGTH8 GTH8\n1 2\n"
      << "isotropic\n1 2.5 30000. 0.2 1. 2. 3. 0.4 0.5 0.6 7. 0.1 0.2\n"
      << "von Mises\n11 2.5 30000. 0.2 1. 2. 3. 0.4 0.5 0.6 7. 0.1 0.2\n45.\nSTOP\n";
    const Study study = run_voran(d.str());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    // Both groups carry the same first twelve values, so the property lines do not tell which
    // group printed them. The ninth, 0.6, is KXZ and the tenth, 7., is C.
    for (const char *text : {
             "GROUPE D ELEMENTS N0 :  1  ( ELEMENTS TRIDIMENSIONNELS D'ENDOMMAGEMENT )",
             "          Type de modele materiel............................= 1\n",
             "          Type de modele materiel............................=11\n",
             "     CARACTERISTIQUES MECANIQUES ET PHYSIQUES\n     ----------------------------------------\n",
             "          * * ELASTICITE LINEAIRE ISOTROPE * *",
             "               Module Young...........................(YOUNG)= 0.30000E+05\n",
             "               Poids volumique du sol....................(PV)= 0.25000E+01\n",
             "          * * ELASTOPLASTICITE * *",
             "     CARACTERISTIQUES D'ENDOMMAGEMENT\n",
             "               Coefficient de diffusion selon OXZ..........(KXZ)= 0.60000E+00\n",
             "               Coefficient de viscosite......................(C)= 0.70000E+01\n",
             "    NUMERO        NUMEROTATION\n    ------\n",
             "          1        1      2      5      4      7      8     11     10\n",
             "          2        2      3      6      5      8      9     12     11\n",
         })
        EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    // The criterion of model 11 from slot 13.
    EXPECT_TRUE(has(l, "VON MISES MODEL")) << l;
    // The value 45. stands on a line of its own and only in the second group's record, so finding
    // it shows that the extra line was read.
    EXPECT_TRUE(has(l, "(K) =    45.00000")) << l;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
