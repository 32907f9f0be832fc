// Whole runs of module ELEM with groups of special boundary elements (FS):
// a stiffness group given in the data with its transfer matrix generated
// from a sub-element, and a right-hand-side group of an acoustic plane
// wave, read and printed in TEST and in EXEC mode; a group of an unknown
// type letter stops the run.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

std::string data_file(const std::string &mode, const std::string &types) {
    return mode +
           "\nCOOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\n"
           "ELEM\n2 0\n2 2\n1 3 4\n1 2 3\n" +
           types +
           "\n1 2\nmatrice\n 0 2\n 1. 2. 3.\n 4. 5. 6. 7. 8. 9. 10.\n 1 2 1.\n 1 2\n"
           "source\n31 1 1.2 340.\n 2 2.5 0.\nSTOP\n";
}

TEST(Family33Run, GroupsReadAndPrintedInBothModes) {
    for (const std::string mode : {"TEST", "EXEC"}) {
        const Study study = run_voran(data_file(mode, "FS2K FS1F"));
        EXPECT_EQ(study.exit_status, 0) << mode;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NE(l.find("GROUPE D ELEMENTS N0 :  1  ( ELEMENTS SPECIAUX D'EQUATIONS INTEGRALES )"), std::string::npos)
            << l;
        // The element matrix column by column, then the transfer matrix of
        // one linear sub-element of length 1 on each degree.
        EXPECT_NE(l.find("Valeur des termes de la matrice elementaire...=\n"
                         "                      0.10000E+01\n"
                         "                      0.20000E+01  0.30000E+01\n"
                         "                      0.40000E+01  0.50000E+01  0.60000E+01\n"
                         "                      0.70000E+01  0.80000E+01  0.90000E+01  0.10000E+02\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("Valeur des termes de la matrice de passage....=\n"
                         "                      0.33333E+00\n"
                         "                      0.00000E+00  0.33333E+00\n"
                         "                      0.16667E+00  0.00000E+00  0.33333E+00\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("ONDE PLANE INCIDENTE :"), std::string::npos) << l;
        keep_on_failure(study);
    }
}

TEST(Family33Run, UnknownTypeLetterStops) {
    const Study study = run_voran(data_file("TEST", "FS2X FS1F"));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.list").find("Le type d element FS2X"), std::string::npos)
        << study.read("etude_calc.list");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
