// Whole runs of module ELEM with groups of 2D boundary elements (FB): an
// axisymmetric elastic group of "3S" elements and a Laplace group of one
// "2S" element read, print and end normally in TEST and in EXEC mode; a 3D
// kernel in an FB group stops the run.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

std::string data_file(const std::string &mode, int mexe, const std::string &first_group) {
    return mode +
           "\nCOOR\n1 0\n6 2\n0. 0.\n1. 0.\n1. 1.\n0.5 0.\n1. 0.5\n0. 1.\n"
           "ELEM\n" +
           std::to_string(mexe) +
           " 0\n3 2\n1 4 7 9\n1 2 4 2 3 5 3 6\nFB3S FB3S FB2S\n1 1 2\ncavite\n" + first_group +
           "potentiel\n21 1 1.5\nSTOP\n";
}

TEST(Family31Run, GroupsReadAndPrintedInBothModes) {
    for (const std::string mode : {"TEST", "EXEC"}) {
        const Study study = run_voran(data_file(mode, 2, "1 2 3 1\n 1.0 1.0E3 0.25\n"));
        EXPECT_EQ(study.exit_status, 0) << mode;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NE(l.find("GROUPE D ELEMENTS N0 :  1  ( ELEMENTS BIDIMENSIONNELS D'EQUATIONS INTEGRALES )"),
                  std::string::npos)
            << mode;
        EXPECT_NE(l.find("          CALCUL EN PROBLEME AXISYMETRIQUE\n"), std::string::npos);
        EXPECT_NE(l.find("               Numero du mode de decomposition en cosinus....=   3\n"), std::string::npos);
        EXPECT_NE(l.find("          * * DIFFUSION ISOTROPE STATIONNAIRE ( LAPLACIEN ) * *"), std::string::npos);
        // The numbering: the two 3-node elements on one line, the 2-node one alone.
        EXPECT_NE(l.find("\n          1          1     2     4                        2          2     3     5\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("\n          3          3     6\n"), std::string::npos);
        keep_on_failure(study);
    }
}

TEST(Family31Run, NothingPrintedWithMexeZero) {
    const Study study = run_voran(data_file("TEST", 0, "1 2 3 1 1.0 1.0E3 0.25\n"));
    EXPECT_EQ(study.exit_status, 0);
    EXPECT_EQ(study.read("etude_calc.list").find("GROUPE D ELEMENTS N0"), std::string::npos);
    keep_on_failure(study);
}

TEST(Family31Run, ThreeDimensionalKernelStops) {
    const Study study = run_voran(data_file("TEST", 1, "2 1 1.0 1.0E3 0.25\n"));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.list").find("Le modele numero   2               n est pas disponible"),
              std::string::npos);
    EXPECT_NE(study.read("etude_calc.mesg").find("9999"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
