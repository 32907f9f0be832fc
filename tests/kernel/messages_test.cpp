#include "kernel/messages.hpp"

#include "kernel/clock.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

std::string lines(const std::vector<std::string> &text) {
    std::string out;
    for (const auto &line : text) out += line + "\n";
    return out;
}

// What wlig writes for an empty message line.
const std::string kEmpty = "      ";

class Messages : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
    }

    // The run files as the start dialogue leaves them: the listing in a file,
    // the direct-access results file with one record, the status file holding
    // " 9999", rewound.
    void open_run_files() {
        screen_mark_ = screen().size();
        int32_t unit = 0;
        ficop("s_m.list", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        esexe.listing_unit = unit;
        ficop("s_m.rsv4", "DIRECT", "UNFORMATTED", "PERM", unit);
        fadres.unit = unit;
        const unsigned char bytes[4] = {0, 0, 0, 1};
        ASSERT_EQ(io_write_direct(unit, 1, bytes, 4), IO_OK);
        ficop("s_m.mesg", "SEQUENTIAL", "FORMATTED", "PERM", unit);
        messg.unit = unit;
        io_write_line(unit, " 9999");
        io_rewind(unit);
    }

    // What the screen received since the run files were opened.
    std::string run_screen() const { return screen().substr(screen_mark_); }
    std::string status() const { return read_file("s_m.mesg"); }
    std::string listing() const { return read_file("s_m.list"); }
    bool results_kept() const { return exists("s_m.rsv4"); }
    bool table_empty() const { return cfic.slots == std::string(75, ' '); }

  private:
    std::size_t screen_mark_ = 0;
};

TEST_F(Messages, NormalEndWritesZeroClosesEverythingAndReturns) {
    open_run_files();
    wlig("l", "last line of the run");
    gsterr("RPVORA", 0, 0);
    EXPECT_EQ(status(), "    0\n");
    EXPECT_EQ(run_screen(), "");
    EXPECT_EQ(listing(), "last line of the run\n");
    EXPECT_TRUE(table_empty());
    EXPECT_FALSE(io_is_open(messg.unit));
    EXPECT_TRUE(results_kept());
}

TEST_F(Messages, GsterrStatusRecordStopLineResultsFileAndExitStatus) {
    struct Case {
        int32_t code, mode;
        const char *status;    // the status file afterwards
        const char *stop_line; // "" when none is printed
        bool results_kept;
        int exit_status;
    } cases[] = {
        {9999, 1, " 9999\n", " STOP in BLELEM, IERRVQ = 9999", false, 1},
        {9999, 0, " 9999\n", " STOP in BLELEM, IERRVQ = 9999", true, 1},
        {204, 0, "  204\n", " STOP in BLELEM, IERRVQ = 204", true, 2},
        {299, 1, "  299\n", " STOP in BLELEM, IERRVQ = 299", false, 2},
        {300, 1, "  300\n", " STOP in BLELEM, IERRVQ = 300", false, 1},
        {199, 0, "  199\n", " STOP in BLELEM, IERRVQ = 199", true, 1},
        // The third argument is the size for 301, 302 and 305; the file goes.
        {305, 1500, "  305              1500\n", " STOP in BLELEM, IERRVQ = 305", false, 1},
        {301, 0, "  301                 0\n", " STOP in BLELEM, IERRVQ = 301", false, 1},
        {302, 2, "  302                 2\n", " STOP in BLELEM, IERRVQ = 302", false, 1},
        {1001, 1, " 1001\n", " STOP in BLELEM, IERRVQ = 1001", false, 1},
        // Code 0 with another mode ends the process normally; a negative code
        // prints no stop line.
        {0, 1, "    0\n", "", false, 0},
        {-3, 0, "   -3\n", "", true, 1},
        // Beyond five digits the code is written in the shortened form.
        {123456, 1, "*****\n", " STOP in BLELEM, IERRVQ = 1.2E5", false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        open_run_files();
        EXPECT_EQ(exit_status_of([&] { gsterr("BLELEM  ", c.code, c.mode); }), c.exit_status);
        EXPECT_EQ(status(), c.status);
        const std::string printed = *c.stop_line ? lines({kEmpty, c.stop_line, kEmpty}) : "";
        EXPECT_EQ(run_screen(), printed);
        EXPECT_EQ(listing(), printed);
        EXPECT_EQ(results_kept(), c.results_kept);
        EXPECT_TRUE(table_empty());
    }
}

TEST_F(Messages, StopLineIsCutAtFortyCharacters) {
    open_run_files();
    EXPECT_EQ(exit_status_of([] { gsterr("ABCDEFGHIJKLMNOPQRSTUVWXY", 305, 7); }), 1);
    EXPECT_EQ(run_screen(), lines({kEmpty, " STOP in ABCDEFGHIJKLMNOPQRSTUVWXY, IERR", kEmpty}));
}

TEST_F(Messages, SizingFileStopTouchesNoFileAndPrintsOnTheScreenOnly) {
    open_run_files();
    EXPECT_EQ(exit_status_of([] { msgerr("PRODYN", 409, 0, 9999); }), 1);
    EXPECT_EQ(status(), " 9999\n");
    EXPECT_EQ(listing(), lines({kEmpty, " **** Not a valid DEDIVA file ****"}));
    EXPECT_EQ(run_screen(), lines({kEmpty, " **** Not a valid DEDIVA file ****", " ",
                               "  STOP in PRODYN, IERRVQ = 409           ", " "}));
    EXPECT_TRUE(results_kept());
}

TEST_F(Messages, StopBeforeTheRunFilesExistPrintsOnTheScreen) {
    EXPECT_EQ(exit_status_of([] { gsterr("DIALFI", 9999, 1); }), 1);
    EXPECT_EQ(run_screen(), lines({kEmpty, " STOP in DIALFI, IERRVQ = 9999", kEmpty}));
}

TEST_F(Messages, ModeTwoPrintsTheReportAfterTheStopLineAndKeepsTheResults) {
    open_run_files();
    DateRecord start;
    float t = 0, s = 0;
    sddate("DEBU", start, t, s); // as the run does after the dialogue
    EXPECT_EQ(exit_status_of([] { gsterr("DUVU", 200, 2); }), 2);
    const std::string text = listing();
    const auto stop = text.find(" STOP in DUVU, IERRVQ = 200");
    const auto memory = text.find("MEMORY MANAGEMENT");
    const auto end_date = text.find("FIN NORMALE");
    ASSERT_NE(stop, std::string::npos);
    ASSERT_NE(memory, std::string::npos);
    ASSERT_NE(end_date, std::string::npos);
    EXPECT_LT(stop, memory);
    EXPECT_LT(memory, end_date);
    EXPECT_EQ(status(), "  200\n");
    EXPECT_TRUE(results_kept());
    EXPECT_TRUE(table_empty());
}

TEST_F(Messages, MsgerrPrintsTheTextAndTheValueUnless9999) {
    struct Case {
        int32_t number, value;
        const char *line;
    } cases[] = {
        {204, 9999, " **** No convergence in local iterations ****"},
        {204, 0, " **** No convergence in local iterations 0 ****"},
        {410, 21, " **** Infinite elements are incompatible with ICOD = 21 ****"},
        {410, -2147483647 - 1, " **** Infinite elements are incompatible with ICOD = -2147483648 ****"},
        {1004, 9999, " **** invalid data for the reinforced soil model (IMOD=43) ****"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        TearDown();
        SetUp();
        open_run_files();
        const int expected_exit = c.number == 204 ? 2 : 1;
        EXPECT_EQ(exit_status_of([&] { msgerr("ROUT", c.number, 1, c.value); }), expected_exit);
        EXPECT_EQ(run_screen(), lines({kEmpty, c.line, kEmpty, " STOP in ROUT, IERRVQ = " + std::to_string(c.number),
                                   kEmpty}));
        EXPECT_EQ(status(), (c.number < 1000 ? "  " : " ") + std::to_string(c.number) + "\n");
        EXPECT_FALSE(results_kept());
    }
}

TEST_F(Messages, MessageLineIsCutAt128Characters) {
    // A missing key gives 128 letters X: the frame's closing stars fall off.
    open_run_files();
    EXPECT_EQ(exit_status_of([] { msgerr("ROUT", 9998, 1, 9999); }), 1);
    const std::string expected = " **** " + std::string(122, 'X');
    EXPECT_NE(run_screen().find("\n" + expected + "\n"), std::string::npos);
    EXPECT_EQ(run_screen().find(expected + " ****"), std::string::npos);
}

// The fixed-kind stops: their lines, code and whether the results survive.
TEST_F(Messages, RecurringErrorStops) {
    struct Case {
        const char *name;
        std::function<void()> stop;
        std::vector<std::string> lines; // after the empty line, before the stop line
        const char *stop_line;
        const char *status;
        bool results_kept;
    } cases[] = {
        {"ertblo",
         [] { ertblo("CALC", "SIG   ", 5184, 5000); },
         {" **** Local table SIG limited to 5000 ****", "      (Required size 5184)"},
         " STOP in CALC, IERRVQ = 801",
         "  801\n",
         false},
        {"errtyp kind 1",
         [] { errtyp("ELEM", "MBQ5    ", 1, 1); },
         {" **** Element type \"MBQ5\" unkown ****"},
         " STOP in ELEM, IERRVQ = 600",
         "  600\n",
         false},
        {"errtyp kind 2",
         [] { errtyp("ELEM", "MBQ5", 2, 0); },
         {" **** Element type \"MBQ5\" not expected ****"},
         " STOP in ELEM, IERRVQ = 601",
         "  601\n",
         true},
        {"ervali",
         [] { ervali("FIOLNW", "ICOD", 99); },
         {" **** ICOD = 99 incorrect value ****"},
         " STOP in FIOLNW, IERRVQ = 1001",
         " 1001\n",
         false},
        {"msgtvq",
         [] { msgtvq("LECGRP", 309, 250); },
         {" **** The parameter NCM is too small ****", "      ---> increase it to 250 in the DEDIVA file",
          "           (provide LVA, LWA, NCG, NCM, NPREL)"},
         " STOP in LECGRP, IERRVQ = 309",
         "  309\n",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open_run_files();
        EXPECT_EQ(exit_status_of(c.stop), 1);
        std::vector<std::string> expected = {kEmpty};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.insert(expected.end(), {kEmpty, c.stop_line, kEmpty});
        EXPECT_EQ(run_screen(), lines(expected));
        EXPECT_EQ(listing(), lines(expected));
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(results_kept(), c.results_kept);
    }
}

TEST_F(Messages, FatalMessageAndAssertWriteOneLineAndLeaveFilesAlone) {
    open_run_files();
    assert_(true, "never printed");
    EXPECT_EQ(run_screen(), "");
    EXPECT_EQ(exit_status_of([] { assert_(false, "noeud hors maillage"); }), 1);
    EXPECT_EQ(run_screen(), " assert echec : noeud hors maillage\n");
    EXPECT_TRUE(io_is_open(messg.unit));
    EXPECT_TRUE(io_is_open(fadres.unit));
    EXPECT_EQ(exit_status_of([] { message_erreur_fatale("groupe inconnu  "); }), 1);
    EXPECT_EQ(run_screen(), " assert echec : noeud hors maillage\n groupe inconnu  \n");
    io_flush_all();
    EXPECT_EQ(status(), " 9999\n");
}

// ---------------------------------------------------------------------------
// Numbered messages.

TEST_F(Messages, Msg100WarnsAndReturns) {
    open_run_files();
    msg100(-1.5, 12);
    EXPECT_EQ(run_screen(), lines({kEmpty, " **** Error in factorisation: negative or zero pivot ****", kEmpty,
                               "      Pivot value              = -0.15000E+01",
                               "      Equation number          =           12"}));
    EXPECT_TRUE(io_is_open(messg.unit));
}

// Three nodes of 2, 0 and 3 degrees of freedom, node 1's first one held:
// equations 1 to 4 are the dofs 2, 3, 4, 5.
void number_three_nodes() {
    model::kdlnc = FArray<int32_t>{0, 2, 2, 5};
    model::kneq = FArray<int32_t>{-1, 1, 2, 3, 4};
}
void forget_numbering() {
    model::kdlnc.deallocate();
    model::kneq.deallocate();
}

TEST_F(Messages, Msg100NamesTheNodeAndDegreeOfFreedomOfTheEquation) {
    open_run_files();
    number_three_nodes();
    msg100(0.0, 3);
    EXPECT_EQ(run_screen(), lines({kEmpty, " **** Error in factorisation: negative or zero pivot ****", kEmpty,
                               "      Pivot value              =  0.00000E+00",
                               "      Equation number          =            3",
                               "      Node                     =            3",
                               "      Degree of freedom        =            2"}));
    forget_numbering();
}

TEST_F(Messages, EquationPlacesFollowTheNumbering) {
    number_three_nodes();
    using Places = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(equation_places({4, 1, 9, 2}), (Places{{3, 3}, {1, 2}, {0, 0}, {3, 1}}));
    model::kneq.deallocate();
    EXPECT_EQ(equation_places({1}), (Places{{0, 0}}));
    forget_numbering();
}

TEST_F(Messages, ZeroSolutionNoteNamesEachEquationOnTheListing) {
    open_run_files();
    number_three_nodes();
    note_zero_solution({2, 4});
    io_flush_all();
    const std::string text = listing();
    EXPECT_NE(text.find(" **** Free equations with a zero pivot and no load: zero solution ****\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("      Equation number          =            2   Node         3   Degree of freedom   1\n"
                        "      Equation number          =            4   Node         3   Degree of freedom   3\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(run_screen().find("zero solution"), std::string::npos);
    forget_numbering();
}

TEST_F(Messages, Msg305WritesTheRequiredCountInTheStatusFile) {
    open_run_files();
    EXPECT_EQ(exit_status_of([] { msg305("BLELEM", 1000, 1500); }), 1);
    EXPECT_EQ(run_screen(), lines({kEmpty, " **** Table WA too short ****",
                               "      ---> Decrease to 1000 The number of elements in the mesh",
                               "           or increase LWA to 1500", kEmpty, " STOP in BLELEM, IERRVQ = 305",
                               kEmpty}));
    EXPECT_EQ(status(), "  305              1500\n");
    EXPECT_FALSE(results_kept());
}

TEST_F(Messages, Msg604PrintsTheNodesOnTheScreenThenTheListing) {
    open_run_files();
    FArray<int32_t> nodes{1, 2, 3, 4, 5, 6, 7, 8, 99};
    EXPECT_EQ(exit_status_of([&] { msg604("BLELEM", 99, 50, 4, nodes.view(), 9); }), 1);
    const std::string expected =
        lines({kEmpty, " **** A node number in KNTE (99) is larger than NNT (50) ****",
               "      ---> See element number 4 :",
               "               1         2         3         4         5         6",
               "               7         8        99", kEmpty, "           Probably a DATA ERROR", kEmpty,
               " STOP in BLELEM, IERRVQ = 604", kEmpty});
    EXPECT_EQ(run_screen(), expected);
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(status(), "  604\n");
}

TEST_F(Messages, NumberedMessageLines) {
    struct Case {
        int32_t number;
        std::function<void()> stop;
        std::vector<std::string> lines; // before the stop line
    } cases[] = {
        {104,
         [] { msg104("QAB", 2, 3, 1.5, 0.25); },
         {kEmpty, " **** QAB : QEXO decreasing or FQEXO n\xc3\xa9gative between measures 2 and 3 ****",
          "      corresponding to times  0.15000E+01 and  0.25000E+00", "      ---> See listing (.list file)"}},
        {105,
         [] { msg105("GRAD", -2.0, 17); },
         {kEmpty, " **** Precondionning of the diagonal impossible ****", kEmpty,
          "      VKGD(17) = -0.20000E+01"}},
        {300,
         [] { msg300("PLAN", 1234567); },
         {kEmpty, " **** insufficient space in VA for analysis ****",
          "      ---> Increase LVA to      1234567 about ..."}},
        {311,
         [] { msg311("PROF", 2500000); },
         {kEmpty, " **** The matrix surface (2.50 Giga-terms) is too large ****", kEmpty,
          "      ---> Decrease the model size ..."}},
        {400,
         [] { msg400("LIRE", fadres.unit, 3); },
         {kEmpty, kEmpty, " **** The result file s_m.rsv4 is not valid or empty ****", kEmpty,
          "      Probably a DATA ERROR"}},
        {403,
         [] { msg403("RPVORA", "CALC  "); },
         {" **** the first keyword of your data is CALC ****", "      it must be TEST or EXEC"}},
        {404,
         [] { msg404("FICNDO", "absent.dat"); },
         {kEmpty, kEmpty, " **** The file absent.dat does not exist ****", kEmpty, "      Probably a DATA ERROR"}},
        {417,
         [] { msg417("LIRE", 3); },
         {kEmpty, " **** The step number 3 cannot be found in the result file ****",
          "      Probably a DATA ERROR"}},
        {500,
         [] { msg500("RPVORA", "ZZZZ"); },
         {kEmpty, kEmpty, " **** the keyword ZZZZ does not exist ****", kEmpty, "      Probably a DATA ERROR"}},
        {504,
         [] { msg504("LECMAT", 77); },
         {kEmpty, " **** The behaviour model 77 is not available ****"}},
        {602, [] { msg602("ELEM", 88); }, {kEmpty, " **** Element family 88 unknown ****"}},
        {603,
         [] { msg603("ELEM", 7); },
         {kEmpty, " **** DISCONTINUOUS group numbering ****", "      Especially, there is no group 7",
          "      Probably a DATA ERROR"}},
        {700,
         [] { msg700("JACO", 12); },
         {kEmpty, " **** Determinant of the Jacobian matrix <= 0 ****", "      See element number 12",
          "      ---> Program stop"}},
        {802,
         [] { msg802("BLOC", 4321); },
         {kEmpty, " **** Number of blocks is too large, see equation 4321 ****",
          "      ---> Increase LVA in DEDIVA"}},
        {803,
         [] { msg803("BLOC", 9, 120, 100); },
         {kEmpty, " **** the column 9 is larger (120) than the block (100) ****"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        TearDown();
        SetUp();
        open_run_files();
        // Every member but msg305 leaves its number alone and deletes the results.
        EXPECT_EQ(exit_status_of(c.stop), 1);
        const std::string text = run_screen();
        EXPECT_EQ(text.substr(0, lines(c.lines).size()), lines(c.lines));
        EXPECT_NE(text.find(", IERRVQ = " + std::to_string(c.number) + "\n"), std::string::npos);
        EXPECT_EQ(status(), "  " + std::to_string(c.number) + "\n");
        EXPECT_FALSE(results_kept());
    }
}

TEST_F(Messages, Msg417NegativeStepPrintsItsMagnitudeWithTheOtherText) {
    for (int32_t step : {-3, INT_MIN}) {
        SCOPED_TRACE(step);
        TearDown();
        SetUp();
        open_run_files();
        EXPECT_EQ(exit_status_of([&] { msg417("LIRE", step); }), 1);
        const std::string magnitude = step == -3 ? "3" : "2147483648";
        const std::string head = " **** The step number " + magnitude + " ";
        EXPECT_EQ(run_screen().find("\n" + head), kEmpty.size());
        EXPECT_EQ(run_screen().find("cannot be found in the result file"), std::string::npos);
        EXPECT_EQ(run_screen().find("-" + magnitude), std::string::npos);
    }
}

TEST_F(Messages, LongPiecesAreCutAt128Characters) {
    open_run_files();
    const std::string name(200, 'f');
    EXPECT_EQ(exit_status_of([&] { msg404("FICNDO", name); }), 1);
    const std::string line = " **** The file " + name.substr(0, 128 - 15);
    EXPECT_NE(run_screen().find("\n" + line + "\n"), std::string::npos);
}

} // namespace
} // namespace voran
