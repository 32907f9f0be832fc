/*
 * Runs the result printing and extreme-value routines on small hand-filled arrays and compares the
 * listing with literal text, so column widths and blanks count as much as the numbers. The
 * fixture's helpers read the listing afresh at each call, and its text builds up within a test, so
 * checks after a second print also see what the first one wrote. Input arrays are mostly filled
 * with their own index, which lets a printed value show the position it was taken from.
 */
#include "model/result_print.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ResultPrint : public testing::ModelSandbox {
  protected:
    std::vector<std::string> lines() {
        // A line is stored when its newline is met, so trailing text without one is not returned.
        std::vector<std::string> out;
        std::string all = listing(), line;
        for (char c : all) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }
    // Lines that begin with a node or element number after `lead` blanks.
    int count_starting(const std::string &prefix) {
        int n = 0;
        for (const auto &l : lines())
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Expected texts that begin with a newline match from the start of a line, but can't match the
    // first line of the listing.
    bool has(const std::string &text) { return listing().find(text) != std::string::npos; }
};

TEST_F(ResultPrint, PrincipalStressesOfTwoNodes) {
    codl.nnt = 3;
    // Four values a node. Nodes 1 and 2 have equal normal stresses and no shear, so no direction
    // is preferred; the angles 0 and 45 expected below fix what is printed then. Node 3 is pure
    // shear of 2, hence +2 and -2 at 45 degrees.
    FArray<double> s{5.0, 5.0, 0.0, 1.0, /**/ 0, 0, 0, 0, /**/ 0.0, 0.0, 2.0, 0.0};
    FArray<int32_t> flags{1, 1, 1}, kprop{1, 1};
    implin(s.view(), flags.view(), kprop.view(), 4);
    EXPECT_TRUE(has("\n      1     5.0000E+00   5.0000E+00      0.00      5.0000E+00   5.0000E+00   0.0000E+00   "
                    "1.0000E+00\n"))
        << listing();
    EXPECT_TRUE(has("\n      2     0.0000E+00   0.0000E+00     45.00      0.0000E+00"));
    EXPECT_TRUE(has("\n      3     2.0000E+00  -2.0000E+00     45.00      0.0000E+00"));
}

TEST_F(ResultPrint, NodalVectorsThreeOrTwoToALine) {
    codl.nnt = 8;
    FArray<double> v(24);
    for (int32_t i = 1; i <= 24; ++i) v(i) = i;
    FArray<int32_t> flags{1, 1, 1, 1, 1, 1, 1, 0};
    codl.ndim = 2;
    // With three values a node and an offset of 1, node 2 prints v(5) and v(6).
    impgrv(v.view(), flags.view(), 3, 1);
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[0], "      1     2.00000E+00   3.00000E+00        2     5.00000E+00   6.00000E+00        3     "
                          "8.00000E+00   9.00000E+00");
    codl.ndim = 3;
    impgrv(v.view(), flags.view(), 3, 0);
    // The total includes the 3 lines of the first call: seven flagged nodes, two to a line, add 4.
    EXPECT_EQ(lines().size(), 7u);
}

TEST_F(ResultPrint, NumberedValuesAndBars) {
    FArray<double> v{1.0, 2.0, 3.0, 4.0};
    imptvr(4, v.view(), "NUMERDUMOD");
    EXPECT_TRUE(has("\n                   1       1.00000E+00                2       2.00000E+00                3       "
                    "3.00000E+00\n                   4       4.00000E+00\n"))
        << listing();
    elem.nelt = 4;
    cont.nsig = 3;
    // Element 2 belongs to group 2 and is passed over, so elements 1 and 3 share the first line
    // and 4 starts the next.
    FArray<int32_t> kpgre{1, 2, 1, 1}, kimrc{1, 1, 1, 1};
    FArray<double> vsig(12);
    for (int32_t i = 1; i <= 12; ++i) vsig(i) = i;
    impbar(vsig.view(), kpgre, kimrc, 1, 17);
    EXPECT_TRUE(has("\n         1      1.000E+00   2.000E+00   3.000E+00                3      7.000E+00   8.000E+00   "
                    "9.000E+00\n"))
        << listing();
    EXPECT_TRUE(has("\n         4      1.000E+01   1.100E+01   1.200E+01\n"));
    EXPECT_TRUE(has("RESULTATS COMPLEMENTAIRES POUR LES ELEMENTS DU GROUPE      1 (FAMILLE 435 : ELTS DE BARRE "
                    "BIDIMENSIONNELS  + FROTTEMENT)"));
}

TEST_F(ResultPrint, PlasticIndicatorTableOverflowStops) {
    elem.nnel = 101;
    cont.nsig = 500;
    FArray<double> d(1);
    FArray<int32_t> i(1);
    EXPECT_EQ(exit_status_of([&] {
                  implas(d.view(), d.view(), 1, i.view(), model::knte, model::kpnte, model::kpgre, i.view(), i.view(),
                         1, 4);
              }),
              1);
    EXPECT_NE(screen().find("VE"), std::string::npos);
}

TEST_F(ResultPrint, ExtremesOverTime) {
    // One 2-node element of group 1, 2 dofs per node, 4 stress components.
    elem.nelt = 1;
    cont.nsig = 8;
    codl.nnt = 2;
    FArray<std::string> ktype{std::string("MBQ4    ")};
    FArray<int32_t> kpgre{1}, knte{1, 2}, kpnte{1, 3}, kdlnc{0, 2, 4}, groups{1};
    FArray<int32_t> kext(108);
    FArray<double> vext(108);
    // The zeros are the starting extremes that actmax compares with.
    kext.fill(0);
    vext.fill(0.0);
    FArray<double> u{0.5, -2.0, 1.0, 0.0};
    FArray<double> s{1, 2, 3, 4, 5, 6, 7, 8};
    int32_t ndof = 0, nsig = 0;
    actmax(true, true, 1, groups.view(), u.view(), s.view(), 0.25, ktype, kpgre, knte, kpnte, kdlnc, kext.view(),
           vext.view(), ndof, nsig);
    EXPECT_EQ(ndof, 2);
    EXPECT_EQ(nsig, 4);
    EXPECT_EQ(vext(2 * 1), 1.0);  // dof 1: |1.0| at node 2 beats 0.5
    EXPECT_EQ(kext(2 * 1), 2);
    EXPECT_EQ(vext(2 * 2), -2.0); // dof 2: signed value kept
    // Slots 1 and 2 hold the dofs, 3 to 6 the stress minima and 7 to 10 the maxima. All stresses
    // here are positive, so none falls below the starting 0.
    EXPECT_EQ(vext(2 * 3), 0.0);  // stress minima stay 0 with element and node 0
    EXPECT_EQ(kext(2 * 3 - 1), 0);
    EXPECT_EQ(vext(2 * 7), 5.0); // maximum of component 1 at node 2
    // Takes the tables and both counts as actmax left them, so it must run second.
    impmax(true, true, 1, groups.view(), kext.view(), vext.view(), ndof, nsig);
    EXPECT_TRUE(has("EXTREME VALUES FOR THE GROUP   1\n")) << listing();
    EXPECT_TRUE(has("    1       1       2             0.2500     1.0000E+00\n"));
}

} // namespace
} // namespace voran
