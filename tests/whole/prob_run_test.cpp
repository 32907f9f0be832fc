// TEST runs of module PROB on two MBT6 triangles of material model 108 with
// an FDQ6 between them: every option read once and then repeated, the data
// summary with the values read, the storage report of the skyline plan, a
// module after PROB reported and not run, a mistyped option warned about;
// the refusals of bad records and of transfer steps beyond the file, a
// short header.
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

// Nodes: the lower face (0,0) (1,0) (2,0), the upper face at the same
// places, the apexes (1,-1) and (1,1), the mid-side nodes of the slanted
// sides.  The lower apex is held; a unit force pulls the upper one.
std::string model(const std::string &mode) {
    return mode +
           "\nCOOR\n1 0\n12 2\n0 0  1 0  2 0  0 0  1 0  2 0\n1 -1  1 1  1.5 -0.5  0.5 -0.5  1.5 0.5  0.5 0.5\n"
           "ELEM\n1 0\n3 2\n1 7 13 19\n3 1 7 2 10 9\n4 6 8 5 11 12\n1 3 6 4 2 5\nMBT6 MBT6 FDQ6\n1 1 2\n"
           "solids\n108 1 1 1 1 2.4 33000. 0.2 0.02 40. 0.5\ninterface\n2 1 1 1.E4 3. 1. 30. 0.\n"
           "COND\n1\nIMP\n2\n1 7\n1\n0.\n2\n1 7\n2\n0.\n0\n"
           "CHAR\n1\nSOL\n0\n2\n1 8\n2\n1.\n0\n";
}

std::string prob(const std::string &options) { return "PROB\n1\n12 34\n2 10 1.E-4\n1 0 0 0\n" + options; }

// A transfer file: its first record of five integers (big-endian, framed
// by its length), the only one the option reader reads.
std::string transfer_file(char first) {
    std::string r("\0\0\0\x14", 4);
    for (char k = 0; k < 5; ++k) r += std::string("\0\0\0", 3) + char(first + k);
    return r + std::string("\0\0\0\x14", 4);
}
const StudyFiles kTransferFiles = {{"thermal.bin", transfer_file(1)}, {"hydric.bin", transfer_file(6)}};

// Each option once, then each again with other values.
const std::string kOnce = "TXO\nthermal.bin\n1 2\nHXO\n0\nhydric.bin\n1 2\nSTK\nrestart.bin\nFBR\n0 7\nREA\nforce1.txt\n2 1\n1. 1.\nACB\n0\nFRT\n1\n2\nDST\nPNT\n"
                          "EFN\nHYD\n1 1 0.5\nCFT\n0.5 1.\nLIM\n1. 2.\n";
const std::string kAgain = "TXO\nthermal.bin\n0 1\nHXO\n5\nhydric.bin\n0 1\nSTK\nrestart2.bin\nFBR\n1 3\n5\n1. 0.5 0.1 1. 0.1\nREA\nforce2.txt\n1 2\n0. 0. 2. 0.\nACB\n0\nFRT\n"
                           "1\n1\nDST\nPNT\nEFN\nHYD\n1 2 0.7\nCFT\n0.25 0.75\nLIM\n3. 4.\n";

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

TEST(ProbRun, TestRunReadsEveryOptionAndPrintsTheSummaryAndTheStorageReport) {
    const Study s =
        run_voran_with(model("TEST") + prob(kOnce + kAgain + "ctf\n0. 0.\nLINE\n1\nSTOP\n"), kTransferFiles);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    for (const char *line : {
             "1\n\n MODELISATION NUMERIQUE DE LA FISSURATION DU BETON A PARTIR D'UNE APPROCHE PROBABILISTE  "
             "( P R O B )\n ====",
             "                               *** STOCKAGE DES RESULTATS DU DERNIER INCREMENT SUR LE FICHIER "
             "restart2.bin ***\n",
             "          Nombre d increments.................................:  2\n",
             "          Nombre maximum d iterations par increment...........: 10\n",
             "          Tolerance relative sur la convergence...............: 0.1000E-03\n",
             // "1 0 0 0" still tests all three criteria.
             "          Test sur le critere de non-interpenetration.........:  1\n",
             "          Test sur le critere de resistance a la traction.....:  1\n",
             "          Test sur le critere de frottement...................:  1\n",
             // The second CFT overwrites the first.
             "          Increment numero........:  1\n          Coefficients (VFT)......: 0.25000E+00\n",
             "          Increment numero........:  2\n          Coefficients (VFT)......: 0.75000E+00\n",
             " *** PROB : LIM without non-zero prescribed values: record read and discarded\n",
             " *** PROB : ligne ignoree / line skipped : ctf\n",
             " *** PROB : ligne ignoree / line skipped : 0. 0.\n",
             " *** PROB : module LINE ignore, non execute / skipped, not run\n",
             "\n\n\n     INDICATIONS SUR LE DEROULEMENT DU CALCUL\n\n",
             // Equations of the free degrees of freedom of the 12 nodes but
             // the held apex: 195 terms above the diagonal, counted by hand
             // from the columns of the three elements.
             "          LONGUEUR D UN BLOC DE RG (EN MOTS) ................=     195\n",
             // 22 equations: the profile of the two triangles and the
             // interface in memory, one block.
             "          NOMBRE DE BLOCS DE RG .............................=       1\n",
             "          NOMBRE D ENREGISTREMENTS DES FICHIERS   0 ET  0 ...=       1\n",
             "          NOMBRE D ENREGISTREMENTS DU FICHIER   0 ...........=       2\n",
         })
        EXPECT_TRUE(has(l, line)) << line << "\n" << l;
    // The fibre seed of the second FBR replaces the first's.
    EXPECT_TRUE(has(l, "FIBRES     GERME =           3")) << l;
    // LINE never ran.
    EXPECT_FALSE(has(s.screen, "calling module LINE")) << s.screen;
    // The second restart file to write holds the drawn properties; the
    // reaction files, opened and left empty by a TEST run, are removed.
    EXPECT_TRUE(std::filesystem::exists(s.dir / "restart2.bin"));
    for (const char *file : {"etude_calc.reac", "force1.txt", "force2.txt", "restart.bin"})
        EXPECT_FALSE(std::filesystem::exists(s.dir / file)) << file;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
    keep_on_failure(s);
}

// The characteristics written by a first run under STK are read back by a
// second one under INI, in place of a new draw.
TEST(ProbRun, RestartReadsTheCharacteristicsOfAnEarlierRun) {
    const Study first = run_voran(model("TEST") + prob("STK\nchars.bin\nCFT\n0.5 1.\n"));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const Study second =
        run_voran_with(model("TEST") + prob("INI\nchars.bin\nCFT\n0.5 1.\n"), {{"chars.bin", first.read("chars.bin")}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    const std::string l = second.read("etude_calc.list");
    EXPECT_TRUE(has(l, "*** INITIALISATION DU CALCUL PAR LECTURE SUR   LE FICHIER chars.bin ***")) << l;
    EXPECT_TRUE(has(second.screen, "Lecture des Caracteristiques")) << second.screen;
    EXPECT_FALSE(has(second.screen, "Distribution Aleatoire des Caracteristiques")) << second.screen;
    EXPECT_TRUE(has(first.screen, "Distribution Aleatoire des Caracteristiques")) << first.screen;
    keep_on_failure(first);
    keep_on_failure(second);
}

TEST(ProbRun, BadRecordsStopTheRunNamingTheOption) {
    const struct {
        std::string options, message, status;
    } cases[] = {
        {"ACB\n101\n", " **** ACB : NACB = 101", " 1001"},
        {"REA\nforce.txt\n1 3\n", " **** REA : NAT = 3", " 1001"},
        {"REA\netude_calc.data\n1 1\n0. 0.\n", "etude_calc.data", " 1001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const Study s = run_voran(model("TEST") + prob(c.options));
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_TRUE(has(s.read("etude_calc.list") + s.screen, c.message)) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), c.status);
        keep_on_failure(s);
    }
}

TEST(ProbRun, AShortHeaderStopsNamingItsRecord) {
    const Study s = run_voran(model("TEST") + "PROB\n1\n12 34\n");
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.read("etude_calc.list") + s.screen, "NINCR,NITER,TOL")) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 1000");
    EXPECT_FALSE(has(s.read("etude_calc.list"), "MODELISATION NUMERIQUE"));
    keep_on_failure(s);
}

// The counts of "NINCR,NITER,TOL" bound the loops and size the increment
// tables: at least one increment, no negative iteration count, neither
// above 100000; a count outside is refused when read, naming it (status
// 1001), before the title.  NITER = 0 (no iteration) stays accepted.
TEST(ProbRun, IncrementAndIterationCountsOutsideTheirRangeAreRefusedWhenRead) {
    const struct {
        std::string record, message;
    } cases[] = {
        {"-2 10 1.E-4", "NINCR,NITER,TOL\" NINCR = -2"},
        {"0 10 1.E-4", "NINCR,NITER,TOL\" NINCR = 0"},
        {"100001 10 1.E-4", "NINCR,NITER,TOL\" NINCR = 100001"},
        {"2 -1 1.E-4", "NINCR,NITER,TOL\" NITER = -1"},
        {"2 2000000000 1.E-4", "NINCR,NITER,TOL\" NITER = 2000000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        const Study s = run_voran(model("TEST") + "PROB\n1\n12 34\n" + c.record + "\n1 0 0 0\n");
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_TRUE(has(s.read("etude_calc.list") + s.screen, c.message)) << s.read("etude_calc.list");
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 1001");
        EXPECT_FALSE(has(s.read("etude_calc.list"), "MODELISATION NUMERIQUE"));
        keep_on_failure(s);
    }
    const Study s = run_voran(model("TEST") + "PROB\n1\n12 34\n2 0 1.E-4\n1 0 0 0\n");
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    keep_on_failure(s);
}

// The stored steps of the transfer file are numbered from 0 to its step
// count less one (the third integer of its first record, 3 here, 8 for the
// hydric file): a step asked at or beyond the count is refused at the
// option.  The steps serve both files, so with both couplings they are
// refused beyond the count of either, whichever option comes last.
TEST(ProbRun, AStepBeyondTheTransferFileIsRefusedWhenRead) {
    const StudyFiles swapped = {{"thermal.bin", transfer_file(6)}, {"hydric.bin", transfer_file(1)}};
    const struct {
        std::string options, message;
        StudyFiles files;
    } cases[] = {
        {"TXO\nthermal.bin\n1 4\n", " **** TXO : KPAS(I) = 4", kTransferFiles},
        {"TXO\nthermal.bin\n1 3\n", " **** TXO : KPAS(I) = 3", kTransferFiles},
        {"HXO\n1\nhydric.bin\n9 1\n", " **** HXO : KPAS(I) = 9", kTransferFiles},
        {"HXO\n1\nhydric.bin\n8 1\n", " **** HXO : KPAS(I) = 8", kTransferFiles},
        {"TXO\nthermal.bin\n1 2\nHXO\n1\nhydric.bin\n1 5\n", " **** HXO : KPAS(I) = 5", kTransferFiles},
        {"HXO\n1\nhydric.bin\n1 2\nTXO\nthermal.bin\n3 1\n", " **** TXO : KPAS(I) = 3", swapped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const Study s = run_voran_with(model("TEST") + prob(c.options), c.files);
        EXPECT_EQ(s.exit_status, 1);
        EXPECT_TRUE(has(s.read("etude_calc.list") + s.screen, c.message)) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 1001");
        keep_on_failure(s);
    }
}

// The increments read the stored steps of the transfer file in their
// order: a step before the one of the increment before is refused at the
// option.
TEST(ProbRun, AStepOfTheTransferFileThatGoesBackIsRefusedWhenRead) {
    const Study s = run_voran_with(model("TEST") + prob("TXO\nthermal.bin\n2 1\n"), kTransferFiles);
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.read("etude_calc.list") + s.screen, "PROB: list KPAS(I),I=1,NINCR: value 2, KPAS = 1, comes before 2"))
        << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 1001");
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
