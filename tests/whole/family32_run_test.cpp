// Whole runs of module ELEM with groups of 3D boundary faces (FT): an
// elastic group of "T3" and "Q4" faces and a frequency-domain group read,
// print and end normally in TEST and in EXEC mode; the plane and scalar
// kernels in an FT group stop the run; NOYA refuses a kernel point at a
// node of a "Q4" face.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace voran::whole {
namespace {

std::string data_file(const std::string &mode, int mexe, const std::string &first_group) {
    return mode +
           "\nCOOR\n1 0\n5 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0.5 0.5 1.\n"
           "ELEM\n" +
           std::to_string(mexe) +
           " 0\n4 2\n1 5 8 11 14\n1 2 3 4 1 2 5 2 3 5 3 4 5\nFTQ4 FTT3 FTT3M FTT3\n1 1 1 2\ncavite\n" + first_group +
           "onde\n12 2.0 1.0E3 0.25\nSTOP\n";
}

TEST(Family32Run, GroupsReadAndPrintedInBothModes) {
    for (const std::string mode : {"TEST", "EXEC"}) {
        const Study study = run_voran(data_file(mode, 2, "2\n 1.0 1.0E3 0.3\n"));
        EXPECT_EQ(study.exit_status, 0) << mode;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NE(l.find("GROUPE D ELEMENTS N0 :  1  ( ELEMENTS TRIDIMENSIONNELS D'EQUATIONS INTEGRALES )"),
                  std::string::npos)
            << mode;
        EXPECT_NE(l.find("          Nombre d elements du groupe.......................=      3\n"
                         "          Type de modele de noyau lie aux elements .........=      2\n\n"
                         "          Faces Q4 : leurs noeuds ne peuvent pas etre des points singuliers de noyau\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("Type de modele de noyau lie aux elements .........=     12\n\n\n     CARACTERISTIQUES"),
                  std::string::npos);
        EXPECT_EQ(l.find("CALCUL EN"), std::string::npos);
        EXPECT_NE(l.find("               Coefficient de POISSON.................(POISS)= 0.30\n"), std::string::npos);
        // The numbering: the quadrilateral alone, then the two triangles.
        EXPECT_NE(l.find("\n          1          1     2     3     4\n"
                         "          2          1     2     5                        3          2     3     5\n"),
                  std::string::npos)
            << l;
        keep_on_failure(study);
    }
}

TEST(Family32Run, PlaneAndScalarKernelsStop) {
    const std::pair<std::string, std::string> cases[] = {{"1 1.0 1.0E3 0.3\n", "Le modele numero   1 "},
                                                         {"21 1.5\n", "Le modele numero  21 "},
                                                         {"31 1.2 340.\n", "Le modele numero  31 "}};
    for (const auto &[group, text] : cases) {
        const Study study = run_voran(data_file("TEST", 1, group));
        EXPECT_EQ(study.exit_status, 1) << group;
        EXPECT_NE(study.read("etude_calc.list").find(text + "              n est pas disponible dans VORAN-GRMT"),
                  std::string::npos)
            << study.read("etude_calc.list");
        EXPECT_NE(study.read("etude_calc.mesg").find("9999"), std::string::npos);
        keep_on_failure(study);
    }
}

// Kernel points at every node: the first lies on the "Q4" face (element 1)
// and is refused; only the apex, a node of triangles alone, may hold one.
TEST(Family32Run, KernelPointOnAQuadrilateralIsRefused) {
    const std::string groups = "2\n 1.0 1.0E3 0.3\n";
    for (const auto &[excluded, refused] :
         {std::pair<std::string, bool>{"0\n\n", true}, std::pair<std::string, bool>{"4\n1 2 3 4\n", false}}) {
        std::string data = data_file("EXEC", 1, groups);
        data.replace(data.rfind("STOP\n"), 5, "EQUA\nNOYA\n2 2\n" + excluded + "groupe\n1 0\n1 1. 1. 1.\nSTOP\n");
        const Study study = run_voran(data);
        const std::string l = study.read("etude_calc.list");
        EXPECT_EQ(study.exit_status, refused ? 1 : 0) << l;
        EXPECT_EQ(l.find("Noyau 1 sur la face Q4 1 : pas d integration singuliere sur une face Q4") != std::string::npos,
                  refused)
            << l;
        if (refused) {
            EXPECT_NE(study.screen.find("IERRVQ = 1001"), std::string::npos) << study.screen;
        }
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
