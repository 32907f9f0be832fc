// Iteration lines, convergence verdicts, step summaries, method changes,
// contact changes, the free-surface table, the multifrontal quality report
// and the CPU-time lines.
#include "kernel/display.hpp"

#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/text.hpp"
#include "records/solvers.hpp"
#include "tests/kernel/display_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;
using testing::exit_status_of;

const std::string kBlank = "      ";
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// new_screen(), like new_listing(), returns what was added since its previous call, so an empty
// result shows that the latest step was silent.
class DisplayReports : public testing::DisplayRun {};

TEST_F(DisplayReports, IterationLine) {
    lifit2("EN");
    // The second argument is the column and the third the kind of indicator. Kinds 1 and 3 name a
    // residual; kind 0 leaves the indicator out, so the value 9.0 must not appear. None of these
    // three calls reaches the listing.
    afiter(3, 6, 1, 0.5, " ");
    afiter(123, 6, 3, -2.0, "NEWTON");
    afiter(4, 6, 0, 9.0, "NEWTON");
    EXPECT_TRUE(new_listing().empty());
    // The indicator stands at the same column whatever the number of digits.
    EXPECT_EQ(new_screen(), (Lines{"     Iteration number 3     Convergence index (residual) =  0.50000E+00",
                                   "     Iteration number 123   P-norm of the residual = -0.20000E+01",
                                   "     Iteration number 4"}));
    // Kind 2 goes to both outputs and adds the method name, ignoring its trailing blanks. NEWTON
    // and POINT FIXE are shown, while AUTRE is dropped silently.
    afiter(4, 6, 2, 1e-3, "NEWTON    ");
    lifit2("FR");
    afiter(12, 11, 2, 1e-3, "POINT FIXE");
    afiter(12, 11, 2, 1e-3, "AUTRE");
    const Lines both{"     Iteration number 4     Convergence =  0.10000E-02   NEWTON",
                     "          Iteration no 12    Convergence =  0.10000E-02   POINT FIXE",
                     "          Iteration no 12    Convergence =  0.10000E-02"};
    EXPECT_EQ(new_screen(), both);
    EXPECT_EQ(new_listing(), both);
}

TEST_F(DisplayReports, NonConvergenceBanner) {
    lifit2("EN");
    // The step is passed by reference, and a negative one comes back as its absolute value.
    int32_t step = -7;
    afnoco(12, step, 6, 1);
    EXPECT_EQ(step, 7);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank, kBlank, kBlank,
                                    "     * * *  DIVERGENCE AFTER 12 ITERATIONS  * * *",
                                    "     * * *        (LOAD STEP Number 7)      * * *", kBlank, kBlank, kBlank, kBlank,
                                    kBlank}));
    lifit2("FR");
    step = 3;
    // The last argument picks the count word: 1 iterations, 2 sub-increments, 0 none. The shorter
    // line is padded so that both closing groups of stars start in the same column.
    afnoco(40, step, 1, 2);
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[5], "* * *  NON CONVERGENCE APRES 40 SOUS-INCREMENTS  * * *");
    EXPECT_EQ(lines[6], "* * *        (PAS DE CALCUL No 3)                * * *");
    // Without a count word the second line is the longer one: the stars keep
    // their columns while they fit, and otherwise follow the step number.
    step = 7;
    afnoco(3, step, 6, 0);
    step = 12345;
    afnoco(3, step, 6, 0);
    lines = new_listing();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[5], "     * * *  NON CONVERGENCE APRES 3   * * *");
    EXPECT_EQ(lines[6], "     * * *        (PAS DE CALCUL No 7)* * *");
    // Index 12 + 6 is the second text line of the second banner. Up to its closing bracket this
    // line takes 33 columns with a one-digit step, exactly the room before the stars, but 37 with
    // five digits, so the stars move right after one blank.
    EXPECT_EQ(lines[18], "     * * *        (PAS DE CALCUL No 12345) * * *");
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(DisplayReports, SolveVerdicts) {
    lifit2("EN");
    // After the column come the blank lines before, the blank lines after and the verdict: 1
    // converged, 2 not converged, 0 no verdict word. The negative column sends the text to the
    // screen, but the 2 + 1 blank lines still go to the listing.
    afcvit(25, -6, 1, 2, 1);
    EXPECT_EQ(new_screen(), Lines{"     CONVERGENCE AFTER 25 ITERATIONS"});
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank}));
    afcvit(3, 1, 0, 0, 2);
    afcvit(3, 4, 0, 0, 0);
    afcvja(5, 120, 11, 1, 1);
    EXPECT_EQ(new_listing(), (Lines{"NO CONVERGENCE AFTER 3 ITERATIONS", "   AFTER 3 ITERATIONS", kBlank,
                                    "          CONVERGENCE in 5 CYCLES and 120 transformations in JACOBI", kBlank}));
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(DisplayReports, StepSummaryPrintsOnlyCountsAboveZero) {
    lifit2("FR");
    // Labels start in column 31 and the dots bring the equals sign to column 80, for the first one
    // 30 + 34 + 1 + 13 + 2. 0.0001 takes the exponent form, 0.5 and 2 five decimals.
    auto tolerance_lines = [] {
        const std::string pad = blanks(30);
        return Lines{pad + "Tolerance relative sur la solution" + " " + std::string(13, '.') + " =" + " 1.00000E-04",
                     pad + "Tolerance relative sur le residu" + " " + std::string(15, '.') + " =" + "     0.50000",
                     pad + "Tolerance relative sur le travail" + " " + std::string(14, '.') + " =" + "     2.00000"};
    };
    afftol(0, 0, 0, 0, 1e-4, 0.5, 2.0);
    Lines expected{kBlank, kBlank, kBlank};
    for (const auto &l : tolerance_lines()) expected.push_back(l);
    expected.insert(expected.end(), {kBlank, kBlank});
    EXPECT_EQ(new_listing(), expected);

    // Three counts above zero add three lines to the eight of the first call, and the zero count
    // leaves no gap: 2, 5 and 7 stand at indices 2 to 4.
    afftol(2, 0, 5, 7, 1e-4, 0.5, 2.0);
    const Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2].substr(30, 19), "Nombre de sous-incr");
    EXPECT_EQ(lines[2].substr(80), "           2");
    EXPECT_EQ(lines[3].substr(80), "           5");
    EXPECT_EQ(lines[4].substr(30), "Nombre d'iterations" + std::string(" ") + std::string(28, '.') + " =" +
                                       "           7");
}

TEST_F(DisplayReports, MethodChangeWarning) {
    lifit2("FR");
    // The second and third arguments are the old and the new IMET. The whole block, blank lines
    // included, goes to both outputs.
    afchme(2, 3, 1, 6);
    const std::string rule = " " + std::string(70, '-');
    const Lines expected{kBlank,
                         rule,
                         " ATTENTION :   Presence d'au moins un modele d'endommagement",
                         blanks(15) + "---> Changement de la methode de resolution",
                         blanks(20) + "IMET = 3 est modifie en IMET = 1",
                         rule,
                         kBlank};
    EXPECT_EQ(new_listing(), expected);
    EXPECT_EQ(new_screen(), expected);
}

TEST_F(DisplayReports, ContactChangeKeepsTheWholeNodeNumber) {
    // A line has a step part of 25 columns, a node part of 35 and the closing stars. The French
    // text needs 30 + 5 = 35 columns and just fits; the English activation needs 34 + 5 = 39, so
    // its stars stand four columns further right.
    struct Case {
        const char *language;
        int32_t kind;
        std::string text; // the line from its first column
    } cases[] = {
        {"FR", 1, fixed("***   Increment no 12", 25) + "    MISE  en CONTACT du noeud 34567" + "   ***"},
        // The English text leaves room for one digit only in the 35 columns of
        // the node part; the part grows instead of cutting the number.
        {"EN", 1, fixed("***   Step number 12", 25) + "    Activation of CONTACT at node 34567" + "   ***"},
        {"EN", 2, fixed("***   Step number 12", 25) + fixed("    Loss of CONTACT at node 34567", 35) + "   ***"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + std::to_string(c.kind));
        lifit2(c.language);
        // 31 is the column on the listing and 4 the one on the screen; a zero in both places, as
        // in the last call of this test, silences both.
        afgtac(12, 34567, 31, 4, c.kind);
        EXPECT_EQ(new_listing(), Lines{blanks(30) + c.text});
        // On the screen a blank line follows an activation and precedes a loss; the listing gets
        // none.
        if (c.kind == 1) EXPECT_EQ(new_screen(), (Lines{"   " + c.text, kBlank}));
        else EXPECT_EQ(new_screen(), (Lines{kBlank, "   " + c.text}));
    }
    afgtac(1, 2, 0, 0, 1);
    EXPECT_TRUE(new_listing().empty());
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(DisplayReports, FreeSurfaceTable) {
    lifit2("EN");
    // The last argument is the phase: 1 heading, 2 one row of values, 3 nothing. The listing gets
    // two blank lines above the heading, the screen one.
    afsurf(0, 0.0, 0, 0, 1);
    const std::string heading = "     Iter.   Delta(h) max    Node       Number of seepage points";
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, heading, kBlank}));
    EXPECT_EQ(new_screen(), (Lines{kBlank, heading, kBlank}));
    afsurf(3, 0.0123, 45, 6, 2);
    const std::string row = "       3       1.230E-02       45                    6";
    EXPECT_EQ(new_listing(), Lines{row});
    EXPECT_EQ(new_screen(), Lines{row});
    afsurf(3, 0.0123, 45, 6, 3);
    EXPECT_TRUE(new_listing().empty());
    // With the listing on the screen a row shows twice, the heading once.
    listing_on_screen();
    afsurf(3, 0.0123, 45, 6, 2);
    afsurf(0, 0.0, 0, 0, 1);
    // Two blank lines above the heading show that the copy kept is the one meant for the listing.
    EXPECT_EQ(new_screen(), (Lines{row, row, kBlank, kBlank, heading, kBlank}));
}

class SolverQuality : public testing::DisplayRun {
  protected:
    // affsol works from global settings that the tests change, so they are put back here before
    // each test. nbiter is not among them: a test has to choose it itself.
    void SetUp() override {
        DisplayRun::SetUp();
        lifit2("EN");
        stat_fac::aff_iter = 1;
        stat_fac::stop_voran = 0;
        stat_fac::res_i = 1.5e-12;
        stat_fac::scres_i = 2.0e-16;
        stat_fac::res_f = 3.0e-14;
        stat_fac::scres_f = 4.5e-17;
    }
    static std::string figure(const std::string &label, const std::string &value) {
        return "     " + fixed(label, 38) + ": " + value;
    }
    // The report stays in French even though SetUp selects EN.
    const Lines heading{kBlank, "     Qualite de la solution du solveur multifrontal", "     " + std::string(46, '-'),
                        kBlank};
};

TEST_F(SolverQuality, ShortAndFullForms) {
    // With nbiter at 0, phase 1 prints one pair of figures, and their labels lack the word
    // "initial".
    stat_fac::nbiter = 0;
    affsol(1);
    Lines expected = heading;
    expected.insert(expected.end(), {figure("Coef. max du residu", " 0.1500E-11"),
                                     figure("Residu norme", " 0.2000E-15"), kBlank});
    EXPECT_EQ(new_screen(), expected);

    // 20 iterations alone do not stop the run; stop_voran is still 0 here.
    for (int32_t n : {2, 20}) {
        stat_fac::nbiter = n;
        affsol(1);
        expected = heading;
        expected.insert(expected.end(),
                        {figure("Coef. max du residu initial", " 0.1500E-11"),
                         figure("Residu norme initial", " 0.2000E-15"), figure("Coef. max du residu final", " 0.3000E-13"),
                         figure("Residu norme final", " 0.4500E-16"), figure("Nombre d'iterations", std::to_string(n)),
                         kBlank});
        EXPECT_EQ(new_screen(), expected);
    }
    // Phase 2 always gives the full form.
    stat_fac::nbiter = 0;
    affsol(2);
    EXPECT_EQ(new_screen().size(), 10u);
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(SolverQuality, NothingWithoutTheSwitchOrForAnotherPhase) {
    stat_fac::aff_iter = 0;
    stat_fac::stop_voran = 1;
    stat_fac::nbiter = 20;
    // The iteration count and stop flag are those of the stopping test below, so aff_iter at 0
    // holds back the stop as well as the report. The status -1 stands for a call that returned.
    EXPECT_EQ(exit_status_of([] { affsol(2); }), -1);
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    affsol(0);
    affsol(3);
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(SolverQuality, FailedRefinementStopsThroughTheErrorStop) {
    stat_fac::nbiter = 20;
    stat_fac::stop_voran = 1;
    // The full report comes before the stop: indices 0 to 8 hold the heading and the figures, 11
    // the solver's message and 13 the general stop line, which the listing receives too.
    EXPECT_EQ(exit_status_of([] { affsol(1); }), 1);
    const Lines screen = screen_lines();
    ASSERT_EQ(screen.size(), 15u);
    EXPECT_EQ(screen[8], figure("Nombre d'iterations", "20"));
    EXPECT_EQ(screen[9], kBlank);
    EXPECT_EQ(screen[10], kBlank);
    EXPECT_EQ(screen[11], blanks(19) + "**** ARRET DU SOLVEUR VORAN ****");
    EXPECT_EQ(screen[12], kBlank);
    EXPECT_EQ(screen[13], " STOP in AFFSOL, IERRVQ = 9999");
    EXPECT_EQ(screen[14], kBlank);
    EXPECT_EQ(status(), " 9999\n");
    EXPECT_FALSE(results_kept());
    const Lines list = listing();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[list.size() - 2], " STOP in AFFSOL, IERRVQ = 9999");
}

class CpuTime : public testing::DisplayRun {
  protected:
    // The stopwatch is started first, because the first affcpu of a test measures from this point.
    // The date and times handed back are not used.
    void SetUp() override {
        DisplayRun::SetUp();
        DateRecord date;
        float t = 0, s = 0;
        sddate("DEBU", date, t, s);
    }
    // The label part (columns 1 to 57) and the seconds part of one line.
    struct Parts {
        std::string label;
        std::string seconds;
        std::string tail;
    };
    // seconds_column is counted from 1, so the colon is at index seconds_column - 1, followed by
    // ten characters of seconds and the tail. With 58 the tail starts at index 68; on a shorter
    // line substr throws before the colon is checked.
    static Parts split(const std::string &line, std::size_t seconds_column = 58) {
        Parts p;
        p.label = line.substr(0, seconds_column - 1);
        p.seconds = line.substr(seconds_column, 10);
        p.tail = line.substr(seconds_column - 1 + 11);
        EXPECT_EQ(line[seconds_column - 1], ':');
        return p;
    }
};

TEST_F(CpuTime, LabelsOfThePhaseCodes) {
    lifit2("EN");
    // A zero second number drops the iteration bracket, code 8 ignores that number and code 14
    // shows it instead of the first. Codes 40, 0 and -3 have no label, yet their line with the
    // seconds is still printed.
    struct Case {
        int32_t code, num1, num2;
        const char *label;
    } cases[] = {
        {1, 0, 0, "CPU time for initialisations"},
        {3, 12, 0, "CPU time for step 12"},
        {3, 12, 4, "CPU time for step 12  ( 4 iter.)"},
        {41, 2, 1, "CPU time for solution number 2  ( 1 iter.)"},
        {8, 3, 9, "CPU time for solution number 3"},
        {10, 3, 2, "CPU time for 3 sub-step  ( 2 iter.)"},
        {14, 9, 7, "CPU time for 7 iterations in sub-space"},
        {25, 4, 0, "CPU time for 4 harmonics"},
        {26, 6, 0, "CPU time for computation in 6 planes"},
        {121, 0, 0, "CPU time for C matrix assembly"},
        {1039, 0, 0, "CPU time for static analysis"},
        {40, 0, 0, ""},
        {0, 0, 0, ""},
        {-3, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The negative start value lets the later check prove that affcpu stored a result.
        float seconds = -1.0f;
        affcpu(seconds, c.num1, c.num2, 6, 58, c.code);
        const Lines lines = new_screen();
        ASSERT_EQ(lines.size(), 1u);
        const Parts p = split(lines[0]);
        EXPECT_EQ(p.label, fixed("     " + std::string(c.label), 57));
        EXPECT_EQ(p.tail, " seconds");
        EXPECT_GE(seconds, 0.0f);
        // The measured time varies between runs, so the expected text is built from the returned
        // value.
        EXPECT_EQ(p.seconds, fformat1("(F10.2)", static_cast<double>(seconds)));
    }
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(CpuTime, EveryLabelledCodeFindsItsText) {
    for (const char *language : {"FR", "EN"}) {
        lifit2(language);
        for (int32_t code : {1, 2, 5, 6, 7, 9, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28, 29, 30,
                             31, 32, 33, 34, 35, 36, 37, 38, 39, 121, 4, 1001, 1040, 1041, 1042, 1043}) {
            float seconds = 0;
            affcpu(seconds, 1, 1, 1, 100, code);
            const Lines lines = new_screen();
            ASSERT_EQ(lines.size(), 1u) << code;
            // A missing text would show as a run of X. An empty label would make the colon at
            // index 99 the first visible character, which the second check rejects.
            EXPECT_EQ(lines[0].find("XXX"), std::string::npos) << code;
            EXPECT_NE(lines[0].find_first_not_of(' '), 99u) << code;
        }
    }
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(CpuTime, MissingKeyWarnsAndFills) {
    lifit2("EN");
    float seconds = 0;
    // The key is CPUTIM followed by the code. Placing the colon in column 129 leaves all 128
    // columns to the fill, and the seconds part is cut off.
    affcpu(seconds, 0, 0, 1, 129, 1044);
    const std::string screen_text = screen();
    EXPECT_NE(screen_text.find("*** VOCA , code \"CPUTIM1044\" : Pas de chaine - No chain ! ***"), std::string::npos);
    EXPECT_EQ(screen_lines().back(), std::string(128, 'X'));
}

TEST_F(CpuTime, NumberedLabelKeepsItsNumbersBeforeTheSeconds) {
    lifit2("FR");
    float seconds = 0;
    // This label takes 46 columns from column 30 and so ends in column 75, past the requested
    // colon column 58. The colon follows after one blank, in column 77.
    affcpu(seconds, 12345, 678, 30, 58, 3);
    // A text label is cut by the seconds part.
    affcpu(seconds, 0, 0, 30, 58, 28);
    const Lines lines = new_screen();
    ASSERT_EQ(lines.size(), 2u);
    const std::string label = "Temps CPU pour l'increment 12345  ( 678 iter.)";
    EXPECT_EQ(lines[0].substr(0, 29 + label.size()), blanks(29) + label);
    EXPECT_EQ(lines[0].substr(29 + label.size(), 2), " :");
    EXPECT_EQ(lines[1].substr(0, 57), blanks(29) + std::string("Temps CPU pour l'assemblage de K-M*omg**2").substr(0, 28));
    EXPECT_EQ(lines[1][57], ':');
}

TEST_F(CpuTime, ConsecutiveIntervalsAndOverflow) {
    lifit2("EN");
    // An interval that began a year ago does not fit "(F10.2)".
    stopwatch.jres2.year -= 1;
    float first = 0, second = 0;
    affcpu(first, 0, 0, 6, 58, 1);
    // The first call also began a new interval, so the shifted year must not show up here.
    affcpu(second, 0, 0, 6, 58, 1);
    EXPECT_GT(first, 3.0e7f);
    EXPECT_LT(second, 5.0f);
    const Lines lines = new_screen();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(split(lines[0]).seconds, std::string(10, '*'));

    afcpu1(3);
    double interval = -1;
    // afcpu2 hands back the interval and writes nothing on the screen: the one line found below is
    // that of afcpu1.
    afcpu2(interval);
    EXPECT_GE(interval, 0.0);
    EXPECT_LT(interval, 5.0);
    const Lines marker = new_screen();
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].substr(0, 57), fixed("   Temps CPU pour repere no 3", 57));
    EXPECT_EQ(marker[0][57], ':');
    // The marker line gives the seconds 15 columns, not the ten of affcpu: 58 + 15 = 73. Its label
    // stays French under EN.
    EXPECT_EQ(marker[0].substr(73), " seconds");
}

} // namespace
} // namespace voran
