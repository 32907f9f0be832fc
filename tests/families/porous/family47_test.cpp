// Parameter counts of the material models of family 47 and the validation
// print of its point states.
#include "families/porous/family47.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Plain tables of cases check the counts that kel47 returns, with no fixture. The print tests go
// through a fixture instead: SetUp fills the shared records that hold the sizes, print() numbers
// the result and state arrays by position and calls impg47, and the captured screen text is split
// into lines. Because a value equals its index, a wrong offset or stride shows up as a wrong
// number in the expected row. The expected text is built by small formatting helpers and compared
// line by line.
TEST(Family47Counts, ModelsAndPhases) {
    struct Case {
        int32_t imod, nph, count;
    };
    // For model 1 the count grows with the phases (16, 28, 44), while model 6 gives 34 with 3
    // phases and with 0, so a phase count of 0 is refused for model 1 but not for model 6.
    for (const Case c : {Case{1, 1, 16}, Case{1, 2, 28}, Case{1, 3, 44}, Case{6, 3, 34}, Case{6, 0, 34},
                         Case{76, 7, 34}, Case{77, 2, 23}, Case{78, 2, 26}, Case{79, 0, 27}})
        EXPECT_EQ(kel47(c.imod, c.nph), c.count) << c.imod << " " << c.nph;
}

// Unknown models, model numbers outside 1..100 and model 1 with a phase
// count the family's routines cannot hold give 0, which the reader refuses.
TEST(Family47Counts, RefusedModels) {
    struct Case {
        int32_t imod, nph;
    };
    // Models 10 and 100 lie inside 1..100 but are unknown; 2147483647 is the largest int32_t, so
    // the range has to be checked before the number serves as an index.
    for (const Case c : {Case{10, 3}, Case{1, 4}, Case{1, 0}, Case{1, -1}, Case{101, 1}, Case{0, 2}, Case{-6, 3},
                         Case{100, 2}, Case{2147483647, 1}})
        EXPECT_EQ(kel47(c.imod, c.nph), 0) << c.imod << " " << c.nph;
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Twelve characters with five decimals, for k from 1 to 99 only: 7 gives " 0.70000E+01" and 41
// gives " 0.41000E+02". A third digit would make the field one character too long.
std::string e12(int k) {
    const std::string digits = std::to_string(k);
    return k < 10 ? " 0." + digits + "0000E+01" : " 0." + digits + "000E+02";
}

// Blank lines inside the text are kept as empty strings, so vertical spacing is compared too; a
// final newline adds no extra entry.
std::vector<std::string> lines_of(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The point number is right-aligned on two characters, then come count consecutive integers from
// first, so row(2, 11, 7) shows 11 to 17.
std::string row(int p, int first, int count) {
    std::string s = "     " + std::string(p < 10 ? " " : "") + std::to_string(p) + " ";
    for (int k = 0; k < count; ++k) s += "  " + e12(first + k);
    return s;
}

class Family47Print : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        esexe.listing_unit = 6;
        codl.ndim = 2;
        pint.npg_max = 2;
        // The expected rows depend on these two sizes: point 2 starts ncomp = 10 values after
        // point 1, and the second state block starts at nsig + 1 = 41.
        cont.nsig = 40;
        cont.ncomp = 10;
        elem.nelt = 3;
    }
    // Element 1 of group 1 selected, element 2 of group 2, element 3 of
    // group 1 not selected; every array value is its position.
    std::vector<std::string> print(int32_t inat, int32_t nstate) {
        // Room for three elements: 3 x 40 stresses, and 3 x 100 state values at the largest nstate
        // used here.
        FArray<double> res(120), state(300);
        for (int32_t k = 1; k <= 120; ++k) res(k) = k;
        for (int32_t k = 1; k <= 300; ++k) state(k) = k;
        FArray<int32_t> printed(3), groupof(3), kp(3);
        printed(1) = 1;
        printed(2) = 1;
        groupof(1) = 1;
        groupof(2) = 2;
        groupof(3) = 1;
        kp(1) = 77;
        kp(2) = inat;
        kp(3) = 2;
        impg47(res.view(), state.view(), nstate, printed.view(), groupof.view(), kp.view(), 1);
        return lines_of(screen());
    }
};

std::vector<std::string> banner_and_stresses(const std::string &columns) {
    std::vector<std::string> w(8, "");
    w.push_back(std::string(30, ' ') + "Ecriture en certains elements du groupe  1 pour validation");
    w.push_back(std::string(30, ' ') + std::string(58, '-'));
    for (int k = 0; k < 5; ++k) w.push_back("");
    for (const char *l : {"", "", ""}) w.push_back(l);
    w.push_back(std::string(20, ' ') + " Element numero       1");
    w.push_back("");
    w.push_back("");
    w.push_back(std::string(30, ' ') + "Contraintes, masses fluide et entropies");
    w.push_back("");
    w.push_back("");
    w.push_back("    Point" + columns + "         m1/rof        m2/rof        m3/rof          S");
    w.push_back("");
    w.push_back(row(1, 1, 7));
    w.push_back(row(2, 11, 7));
    return w;
}

TEST_F(Family47Print, StressTableOnlyWithoutState) {
    const std::vector<std::string> want =
        banner_and_stresses("      Sxx           Syy           Sxy           Szz");
    const std::vector<std::string> got = print(1, 0);
    // Stops the test on a length mismatch, since the loop below indexes got up to the size of
    // want.
    ASSERT_EQ(got.size(), want.size()) << screen();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST_F(Family47Print, AxisymmetricGroupWithState) {
    std::vector<std::string> want =
        banner_and_stresses("      Srr           Szz           Srz           Stt");
    for (const char *l : {"", ""}) want.push_back(l);
    want.push_back(std::string(30, ' ') + "Deformations, porosites et entropies plastiques");
    want.push_back("");
    want.push_back("");
    want.push_back("    Point      Eprr          Epzz          Eprz          Eptt         Phip1         Phip2"
                   "         Phip3           Sp");
    want.push_back("");
    want.push_back(row(1, 41, 7));
    want.push_back(row(2, 51, 7));
    want.push_back("");
    want.push_back("");
    want.push_back(std::string(30, ' ') + "Criteres et variables d'ecrouissage");
    want.push_back("");
    want.push_back("    Point      Crit          Crou");
    want.push_back("");
    want.push_back("");
    // Here values run by point within a variable: Crit takes 81 and 82, Crou 83 and 84, unlike the
    // tables above, where a point's values are contiguous.
    want.push_back("     " + std::string(" 1 ") + "  " + e12(81) + "  " + e12(83));
    want.push_back("     " + std::string(" 2 ") + "  " + e12(82) + "  " + e12(84));
    const std::vector<std::string> got = print(2, 100);
    ASSERT_EQ(got.size(), want.size()) << screen();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

} // namespace
} // namespace voran
