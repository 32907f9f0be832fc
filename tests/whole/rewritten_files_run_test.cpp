// Whole runs in which a module writes again a file that an earlier module of
// the same run wrote (and maybe a later one read): MODE, SUMO, MODE, SUMO on
// one eigenmode file; SSTR twice on its two condensed files; PROB twice on
// its reaction file.  Each second module gives what the first gave (and the
// module alone).  A file the run took as an input from outside is still
// never replaced.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The listing of each run of the module whose title ends in `title` ("( M
// O D E )"): from its title to the next module's, or to the end of the run.
std::vector<std::string> module_listings(const std::string &list, const std::string &title) {
    static const std::regex any_title(R"(\( [A-Z] [A-Z] [A-Z] [A-Z] \))");
    // The lines of the titles, and where their titles stand.
    std::vector<std::size_t> starts, at;
    for (std::sregex_iterator it(list.begin(), list.end(), any_title), end; it != end; ++it) {
        at.push_back(std::size_t(it->position()));
        starts.push_back(list.rfind('\n', at.back()) + 1);
    }
    std::vector<std::string> out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (list.compare(at[k], title.size(), title) != 0) continue;
        std::string text = list.substr(starts[k], k + 1 < starts.size() ? starts[k + 1] - starts[k] : std::string::npos);
        text = text.substr(0, text.find("MEMORY MANAGEMENT"));
        // Without the blank lines and the page start that end it.
        for (bool cut = true; cut;) {
            while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
            cut = text.size() >= 2 && text.compare(text.size() - 2, 2, "\n1") == 0;
            if (cut) text.resize(text.size() - 2);
        }
        out.push_back(text);
    }
    return out;
}

// ---- MODE and SUMO: a chain of three BB2 bars along x, node 1 fixed, the
// transverse motion held (ES/L = 40, 20, 10; rho S L = 4, 2, 1).

const std::string kChain = R"(EXEC
COOR
1 0
4 2
0. 0.
1. 0.
2. 0.
3. 0.
ELEM
1 0
3 3
1 3 5 7
1 2 2 3 3 4
BB2 BB2 BB2
1 2 3
bar one
3 4. 40. 1.
bar two
3 2. 20. 1.
bar three
3 1. 10. 1.
COND
1
IMP
2
1 1
1
0.
2
4 1 2 3 4
2
0.
0.
0.
0.
0
CHAR
1
POI
1
2 1 3 1. 0.
IMPR
2 2
)";

const std::string kMode = "MODE\n0\n2\n1.\n3\n0\n1.E-10\n60\n0\n1\nchain.mod\n";
const std::string kSumo = "SUMO\n0\nchain.mod\n1 1 1\n2\n4\n0. 0.25\nSRE\n0 1 1 1\n1\n";

TEST(RewrittenFiles, ModeAfterASumoThatReadItsFileWritesItAgain) {
    const Study alone = run_voran(kChain + kMode + kSumo + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const Study twice = run_voran(kChain + kMode + kSumo + kMode + kSumo + "STOP\n");
    ASSERT_EQ(twice.exit_status, 0) << twice.screen;
    EXPECT_EQ(twice.read("chain.mod"), alone.read("chain.mod"));
    EXPECT_EQ(twice.read("etude_calc.rsv4"), alone.read("etude_calc.rsv4"));
    // Both MODE print the same eigenpairs, both SUMO the same responses.
    const std::string list = twice.read("etude_calc.list");
    for (const char *title : {"( M O D E )", "( S U M O )"}) {
        const std::vector<std::string> runs = module_listings(list, title);
        ASSERT_EQ(runs.size(), 2u) << title;
        EXPECT_GT(runs[0].size(), 1000u) << runs[0];
        EXPECT_EQ(runs[1], runs[0]) << title;
    }
    keep_on_failure(alone);
    keep_on_failure(twice);
}

// A modes file present before the run is an input from outside: SUMO reads
// it, and a MODE after it may not replace it.
TEST(RewrittenFiles, AnOutsideInputIsStillRefused) {
    const Study first = run_voran(kChain + kMode + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string modes = first.read("chain.mod");
    ASSERT_FALSE(modes.empty());
    const Study s = run_voran_with(kChain + kSumo + kMode + "STOP\n", {{"chain.mod", modes}});
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.read("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_NE(s.screen.find("File chain.mod is read or written by this run: it cannot be replaced"), std::string::npos)
        << s.screen;
    EXPECT_EQ(s.read("chain.mod"), modes);
    keep_on_failure(first);
    keep_on_failure(s);
}

// ---- SSTR: a cantilever of four PB2 of length 0.5 (L = 2, E = 2e11, A =
// 0.01, I = 8e-6) fixed at node 1, condensed onto its free end: the
// stiffness of one element of length L, EA/L and EI/L^3 [12, -6L; -6L, 4L^2].

const std::string kBeam = R"(EXEC
COOR
1 0
5 2
0. 0.
0.5 0.
1. 0.
1.5 0.
2. 0.
ELEM
1 0
4 1
1 3 5 7 9
1 2 2 3 3 4 4 5
PB2 PB2 PB2 PB2
1 1 1 1
beams
1 0. 2.E11 0.3 0.01 0. 8.E-6 0.
COND
1
IMP
2
1 1
1
0.
2
1 1
2
0.
2
1 1
3
0.
0
)";

const std::string kSstr = "SSTR\n2\n1\nkc.bin\n1\nfc.bin\n0\n3\n1 5\n1 1 1\n0\n";

TEST(RewrittenFiles, ASecondSstrWritesItsCondensedFilesAgain) {
    const Study alone = run_voran(kBeam + kSstr + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const Study twice = run_voran(kBeam + kSstr + kSstr + "STOP\n");
    ASSERT_EQ(twice.exit_status, 0) << twice.screen;
    for (const char *file : {"kc.bin", "fc.bin"}) EXPECT_EQ(twice.read(file), alone.read(file)) << file;
    const std::vector<std::string> r = records_of(twice.read("kc.bin"));
    ASSERT_EQ(r.size(), 1u);
    const std::vector<double> k = reals_of(r[0]);
    const double l = 2.0, ea = 2e11 * 0.01, ei = 2e11 * 8e-6;
    // Packed by columns: (1,1); (1,2), (2,2); (1,3), (2,3), (3,3).
    const std::vector<double> want = {ea / l, 0.0, 12 * ei / (l * l * l), 0.0, -6 * ei / (l * l), 4 * ei / l};
    ASSERT_EQ(k.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(k[i], want[i], 1e-9 * ea / l) << i;
    const std::vector<std::string> runs = module_listings(twice.read("etude_calc.list"), "( S S T R )");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].find("CONDENSED STIFFNESS MATRIX"), std::string::npos) << runs[0];
    EXPECT_EQ(runs[1], runs[0]);
    keep_on_failure(alone);
    keep_on_failure(twice);
}

// ---- PROB: a bar of two MBQ8 blocks (width 0.5, length 1.5 each, E =
// 20000, nu = 0) joined by one FDQ6 (tensile strength 100: it never
// cracks), held at y = 0 and pulled by u0 = 2e-4 at y = 3 in four steps of
// LIM; the REA group sums the y reactions of the pulled end.  The interface
// is stiff beside the blocks: the reaction is 0.5 E u / L at every step.

const std::string kBar = R"(EXEC
COOR
1 0
16 2
0 0  0.25 0  0.5 0  0 0.75  0.5 0.75  0 1.5  0.25 1.5  0.5 1.5
0 1.5  0.25 1.5  0.5 1.5  0 2.25  0.5 2.25  0 3  0.25 3  0.5 3
ELEM
1 0
3 2
1 9 17 23
8 6 1 3 7 4 2 5
9 11 16 14 10 13 15 12
6 8 11 9 7 10
MBQ8 MBQ8 FDQ6
1 1 2
blocks
108 3 0 2 1 0. 20000. 0. 0.02 0. 0.5 100. 0.
1.
interface
2 3 1 2.E4 100. 1. 30. 0. 1.
COND
1
IMP
2
3 1 2 3
1
0. 0. 0.
2
3 1 2 3
2
0. 0. 0.
2
3 14 15 16
1
0. 0. 0.
2
3 14 15 16
2
2.E-4 2.E-4 2.E-4
0
)";

const std::string kProb = "PROB\n0\n5 7\n4 50 1.E-7\n1 0 0 0\nLIM\n0.25 0.5 0.75 1.\nREA\nend.txt\n2 2\n0. 3. 0.5 3.\n";

TEST(RewrittenFiles, ASecondProbRunsAndWritesItsReactionFileAgain) {
    const Study alone = run_voran(kBar + kProb);
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const Study twice = run_voran(kBar + kProb + kProb);
    ASSERT_EQ(twice.exit_status, 0) << twice.screen;
    EXPECT_EQ(twice.read("end.txt"), alone.read("end.txt"));
    EXPECT_EQ(twice.read("etude_calc.rsv4"), alone.read("etude_calc.rsv4"));
    const std::vector<std::string> runs = module_listings(twice.read("etude_calc.list"), "( P R O B )");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].find("I N C R E M E N T   D E   C H A R G E   NO  :   4"), std::string::npos) << runs[0];
    EXPECT_EQ(runs[1], runs[0]);
    // The reaction curve of the pulled end: u, then the sum of the y
    // reactions, one line an increment.
    std::vector<double> v;
    for (std::istringstream in(alone.read("end.txt")); in;) {
        double x = 0.0;
        if (in >> x) v.push_back(x);
    }
    ASSERT_EQ(v.size(), 8u) << alone.read("end.txt");
    for (int i = 0; i < 4; ++i) {
        const double u = 2e-4 * (i + 1) / 4;
        EXPECT_NEAR(v[size_t(2 * i)], u, 1e-6 * u);
        const double r = 0.5 * 20000.0 * u / 3.0;
        EXPECT_NEAR(std::fabs(v[size_t(2 * i + 1)]), r, 1e-4 * r) << "increment " << i + 1;
    }
    keep_on_failure(alone);
    keep_on_failure(twice);
}

} // namespace
} // namespace voran::whole
