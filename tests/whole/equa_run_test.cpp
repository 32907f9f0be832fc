// Whole runs of module EQUA with sub-modules CHAF and NOYA on a circle of
// sixteen "3S" boundary elements (32 nodes, one kernel point per node), in
// TEST and EXEC mode: the NOYA listing, the joint numbering seen through the
// equation count, the other node-list modes, and the refusals of kernel
// data that do not fit the model.
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

// The circle: element k has the end nodes 2k - 1 and 2k + 1 (node 1 again
// for the last) and the middle node 2k.
std::string circle(const std::string &mode, const std::string &equa) {
    std::ostringstream s;
    s.precision(17);
    s << mode << "\nCOOR\n1 0\n32 2\n";
    for (int n = 1; n <= 32; ++n) {
        const double a = 3.141592653589793 * (n - 1) / 16.0;
        s << std::cos(a) << " " << std::sin(a) << "\n";
    }
    s << "ELEM\n1 0\n16 1\n";
    for (int k = 0; k <= 16; ++k) s << 1 + 3 * k << (k == 16 ? "\n" : " ");
    for (int k = 1; k <= 16; ++k) s << 2 * k - 1 << " " << (k == 16 ? 1 : 2 * k + 1) << " " << 2 * k << " ";
    s << "\n";
    for (int k = 1; k <= 16; ++k) s << "FB3S ";
    s << "\n";
    for (int k = 1; k <= 16; ++k) s << "1 ";
    s << "\ntrou\n1 1 1.0 1.0E3 0.3\nEQUA\n" << equa << "STOP\n";
    return s.str();
}

std::string pressure() {
    std::string faces;
    for (int k = 1; k <= 16; ++k)
        faces += " " + std::to_string(2 * k - 1) + " " + std::to_string(k == 16 ? 1 : 2 * k + 1) + " " +
                 std::to_string(2 * k);
    return "CHAF\n 0\nPUR\n 16 3\n" + faces + "\n 1.\n";
}

const std::string kOnePointPerNode = "NOYA\n2 2\n0\n\ngroupe\n1\n1 1. 0.\n";

TEST(EquaRun, KernelPointsOfACircleInBothModes) {
    for (const std::string mode : {"TEST", "EXEC"}) {
        const Study study = run_voran(circle(mode, pressure() + kOnePointPerNode + "SSTF\n"));
        EXPECT_EQ(study.exit_status, 0) << mode;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NE(l.find(" DEFINITION DES NOYAUX ( N O Y A )\n ================================="),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("          Nombre total de noyaux...................=     32\n"
                         "          Nombre de groupe de noyaux...............=      1\n"),
                  std::string::npos);
        EXPECT_NE(l.find("GROUPE DE NOYAUX N0 :   1"), std::string::npos);
        EXPECT_NE(l.find("          Nombre de noyaux du groupe........................=     32\n"
                         "          Type de noyau.....................................=      1\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("                1                        0.10000E+01 0.00000E+00\n"), std::string::npos)
            << l;
        EXPECT_NE(l.find("* * NOYAU ELASTOSTATIQUE ISOTROPE * *"), std::string::npos);
        // Three kernel points of one node to a line, then the last two.
        EXPECT_NE(l.find("NUMEROTATION DES NOYAUX DU GROUPE"), std::string::npos);
        const std::string gap(10, ' ');
        EXPECT_NE(l.find("\n" + gap + "1" + gap + "1" + std::string(36, ' ') + "2" + gap + "2" + std::string(36, ' ') +
                         "3" + gap + "3\n"),
                  std::string::npos)
            << l;
        EXPECT_NE(l.find("\n" + std::string(9, ' ') + "31" + std::string(9, ' ') + "31" + std::string(35, ' ') + "32" +
                         std::string(9, ' ') + "32"),
                  std::string::npos)
            << l;
        keep_on_failure(study);
    }
}

// A second EQUA rebuilds the tables of the first and prints the same.
TEST(EquaRun, TwoEquaBlocksGiveTheSameListingTwice) {
    const std::string block = pressure() + kOnePointPerNode;
    const Study study = run_voran(circle("TEST", block + "EQUA\n" + block));
    EXPECT_EQ(study.exit_status, 0);
    const std::string l = study.read("etude_calc.list");
    const std::string group = "          Nombre de noyaux du groupe........................=     32\n";
    const size_t first = l.find(group);
    ASSERT_NE(first, std::string::npos) << l;
    EXPECT_NE(l.find(group, first + 1), std::string::npos) << l;
    keep_on_failure(study);
}

// Bad kernel data end with a message and exit status 1, never a crash.
TEST(EquaRun, KernelDataThatDoNotFitAreRefused) {
    const struct {
        const char *noya;
        const char *listing;
    } cases[] = {
        {"NOYA\n2 7\n", " Module NOYA : M1 =   7"},
        {"NOYA\n2 2\n40\n", "N0"},
        {"NOYA\n2 2\n2\n3 3\n", "Noeud exclu 3 repete"},
        {"NOYA\n2 2\n1\n33\n", "Noeud exclu 33 hors de 1 a NNT"},
        {"NOYA\n2 0\n2 1\n1 2 3\n1 40\n1 1\n", "Noyau 2 : noeud 40 hors de 1 a NNT"},
        {"NOYA\n2 0\n2 1\n1 2 2\n1\n1 1\n", "Noyau 2 : liste de noeuds vide"},
        {"NOYA\n2 0\n2 1\n1 2 3\n1 2\n1 3\n", "Noyau 2 : groupe de noyaux hors de 1 a NGRPY"},
        {"NOYA\n2 1\n5 1\nNNT\n", "Option possible seulement lorsque NNT=NYT"},
        {"NOYA\n2 2\n0\n\ngroupe\n0\n", "* * * PAS DE NOYAU CONNECTE * * *"},
        {"NOYA\n2 2\n0\n\ngroupe\n1\n0\n", ""},
        {"NOYA\n2 1\n3 1\nGEN\n2\n3 5 0 9\n0\n1 1 1\n", "Noyau 2 : liste de noeuds vide"},
    };
    for (const auto &c : cases) {
        const Study study = run_voran(circle("TEST", c.noya));
        EXPECT_EQ(study.exit_status, 1) << c.noya;
        EXPECT_NE(study.read("etude_calc.list").find(c.listing), std::string::npos)
            << c.noya << "\n" << study.read("etude_calc.list");
        keep_on_failure(study);
    }
}

TEST(EquaRun, OptionLinesAndGeneratedLists) {
    // Two NNT lines: every kernel point has its node twice.
    std::string ones;
    for (int k = 0; k < 32; ++k) ones += "1 ";
    Study study = run_voran(circle("TEST", "NOYA\n2 1\n32 1\nNNT\nNNT\n" + ones + "\ngroupe\n1\n1 1. 0.\n"));
    EXPECT_EQ(study.exit_status, 0);
    const std::string gap(10, ' ');
    EXPECT_NE(study.read("etude_calc.list").find("\n" + gap + "1" + gap + "1     1" + std::string(24, ' ')),
              std::string::npos)
        << study.read("etude_calc.list");
    keep_on_failure(study);
    // A GEN pass: nodes 5, 7, 9 to kernel points 1 to 3; a kernel point on
    // a node that no boundary element holds is fine.
    study = run_voran(circle("TEST", "NOYA\n1 1\n3 1\nGEN\n2\n3 5 7 9\n0\n1 1 1\ngroupe\n1\n1 1. 0.\n"));
    EXPECT_EQ(study.exit_status, 0) << study.read("etude_calc.list");
    keep_on_failure(study);
    // Sub-modules SSTF and the end of the data file inside EQUA.
    study = run_voran(circle("TEST", kOnePointPerNode + "SSTF\n").substr(0, circle("TEST", kOnePointPerNode).size() - 5));
    EXPECT_EQ(study.exit_status, 0) << study.read("etude_calc.list");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
