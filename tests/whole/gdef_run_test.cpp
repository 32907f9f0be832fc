// Whole runs of module GDEF up to its increment loop on the MBQ8 quarter
// ring: the TEST listing (title, formulation, summary, option echoes,
// storage report) and the line handed back to the module loop, the element
// limit of the module, the refusals of inadmissible data, the files of an
// EXEC run, and the same GDEF after a non-symmetric DUVU on the
// multifrontal solver.
#include "data_text.hpp"
#include "diffusion_data.hpp"
#include "quarter_ring.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The header and option records of a GDEF module (KF 0, 10 increments).
struct Gdef {
    std::string kf = "0", iarc = "1", tol = "0.01", arcmin = "0.1", numddl = "1", options;
    std::string text() const {
        return "GDEF\n0\n10 5 " + tol + " 1\n" + iarc + "\n" + kf + "\n1. 1. " + arcmin + " 2.\n1. " + numddl +
               "\n" + options;
    }
};

// The ring's data file with `modules` after IMPR, as a TEST or EXEC run.
std::string ring_data(const std::string &modules, bool test = true, const std::string &material = "") {
    Ring ring;
    if (!material.empty()) ring.m.material = material;
    std::string data = ring.m.data(modules);
    if (test) data.replace(0, 4, "TEST");
    return data;
}

// The GDEF part of a listing: from its title to the end of its storage
// report (the next "END of analysis"), the numbers of the work units
// masked (an earlier module may hold some).
std::string gdef_section(const std::string &listing) {
    const size_t from = listing.find("ANALYSIS OF A PROBLEM IN LARGE ELASTOPLASTIC STRAINS");
    if (from == std::string::npos) return "";
    std::string s = listing.substr(from, listing.find("END of analysis", from) - from);
    return std::regex_replace(s, std::regex("File +[0-9]+ "), "File XX ");
}

TEST(GdefRun, TestListingAndTheNextModule) {
    Gdef g;
    g.options = "SRF\n3\n1 2 3\nSTK\nstate.stk\nINI\nold.stk\n";
    const Study study = run_voran(ring_data(g.text() + "LINE\n1\n0 0\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::string s = gdef_section(listing);
    EXPECT_NE(s.find("( G D E F )"), std::string::npos) << listing;
    EXPECT_NE(s.find("\n\n\n\n\n          Elastoplasticite - petites deformations.............KF =   0\n"),
              std::string::npos)
        << s;
    for (const char *line : {"          Nombre d increments...............................=   10",
                             "          Nombre moyen d iterations.........................=    5",
                             "          P est applique jusqu a ce que LAMDA...............=   1.0000",
                             "          Q est applique jusqu a ce que LAMDA...............= 100.0000",
                             "          facteur de longueur d arc minimun.................=   0.1000",
                             "          Tolerance relative sur la convergence.............=   0.0100",
                             "SOLUTION METHOD : SKYLINE"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
    for (const char *word : {"SRF", "STK", "INI"}) {
        const std::string echo = "          Passage dans le mot-cle " + std::string(word) + "\n";
        EXPECT_NE(study.screen.find(echo), std::string::npos) << word;
        EXPECT_NE(s.find(echo), std::string::npos) << word;
    }
    // The line after the options is the next module.
    EXPECT_NE(study.screen.find("calling module LINE"), std::string::npos) << study.screen;
    // A TEST run opens no curve file.
    EXPECT_FALSE(study.exists("etude_calc.gnp"));
    keep_on_failure(study);
}

// A strip of n MBQ4 in a row, held at its bottom, pulled up at its top
// right node; GDEF monitors the first degree of freedom of node 1.
std::string strip(int n) {
    std::string s = "TEST\nCOOR\n1 0\n" + std::to_string(2 * (n + 1)) + " 2\n";
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= n; ++i) s += std::to_string(i) + " " + std::to_string(row) + "\n";
    std::vector<int> pnte, nte;
    for (int k = 1; k <= n; ++k) {
        pnte.push_back(4 * (k - 1) + 1);
        nte.insert(nte.end(), {k, k + 1, n + 2 + k, n + 1 + k});
    }
    pnte.push_back(4 * n + 1);
    s += "ELEM\n1 0\n" + std::to_string(n) + " 1\n" + ints(pnte) + ints(nte);
    for (int k = 1; k <= n; ++k) s += "MBQ4\n";
    s += ints(std::vector<int>(size_t(n), 1)) + "strip\n11 1 0.0 100000. 0.3 100.\nCOND\n1\nIMP\n2\n";
    std::vector<int> bottom{n + 1};
    for (int i = 1; i <= n + 1; ++i) bottom.push_back(i);
    s += ints(bottom) + "2\n" + ints(std::vector<int>(size_t(n + 1), 0)) + "0\n";
    s += "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(2 * (n + 1)) + "\n2\n1.\n0\nIMPR\n2 2\n";
    return s + Gdef().text() + "STOP\n";
}

// The per-element words of the module hold 2000 elements.
TEST(GdefRun, TwoThousandElementsPassAndOneMoreIsRefused) {
    // A larger word pool than the default for a model of this size.
    const StudyFiles sizing{{"DEDIVA", "4000000 20000\n"}};
    const Study ok = run_voran_with(strip(2000), sizing);
    EXPECT_EQ(ok.exit_status, 0) << ok.screen;
    EXPECT_NE(ok.read("etude_calc.list").find("Nombre d increments"), std::string::npos);
    keep_on_failure(ok);
    const Study refused = run_voran_with(strip(2001), sizing);
    EXPECT_EQ(refused.exit_status, 1) << refused.screen;
    const std::string listing = refused.read("etude_calc.list");
    EXPECT_NE(listing.find("\n Nombre d elements du maillage ( 2001)" + std::string(73, ' ') +
                           "superieur a celui prevu dans GDEF( 2000)\n\n\n\n ARRET DU PROGRAMME\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("Nombre d increments"), std::string::npos);
    keep_on_failure(refused);
}

// Each value the module cannot run with stops it before any increment with
// the invalid-value stop naming GDEF and its record.
TEST(GdefRun, InadmissibleValuesAreRefused) {
    struct Case {
        const char *name;
        Gdef g;
        const char *named;
        bool exec = false;
        bool no_load = false;
    };
    auto with = [](auto change) {
        Gdef g;
        change(g);
        return g;
    };
    const std::vector<Case> cases = {
        {"KF 2", with([](Gdef &g) { g.kf = "2"; }), "GDEF \"KF\" KF"},
        {"KF 4", with([](Gdef &g) { g.kf = "4"; }), "GDEF \"KF\" KF"},
        {"IARC 0", with([](Gdef &g) { g.iarc = "0"; }), "GDEF \"IARC\" IARC"},
        {"IARC 5", with([](Gdef &g) { g.iarc = "5"; }), "GDEF \"IARC\" IARC"},
        {"TOL 0", with([](Gdef &g) { g.tol = "0."; }), "GDEF \"NMAX,NORM,TOL,ICCONV\" TOL"},
        {"TOL < 0", with([](Gdef &g) { g.tol = "-0.01"; }), "GDEF \"NMAX,NORM,TOL,ICCONV\" TOL"},
        {"ARCMIN 0", with([](Gdef &g) { g.arcmin = "0."; }), "GDEF \"PMAX DMAX ARCMIN ARCMAX\" ARCMIN"},
        {"NUMDDL 0", with([](Gdef &g) { g.numddl = "0"; }), "GDEF \"PUNIT NUMDDL\" NUMDDL"},
        {"NUMDDL past NDLT", with([](Gdef &g) { g.numddl = "100000"; }), "GDEF \"PUNIT NUMDDL\" NUMDDL"},
        {"NUMDDL held", with([](Gdef &g) { g.numddl = "2"; }), "GDEF \"PUNIT NUMDDL\" NUMDDL"},
        {"NSRF 0", with([](Gdef &g) { g.options = "SRF\n0\n"; }), "\"NSRF, NUM(I) I=1,NSRF\" NSRF"},
        {"NSRF 2000", with([](Gdef &g) { g.options = "SRF\n2000 " + ints(std::vector<int>(2000, 1)); }),
         "\"NSRF, NUM(I) I=1,NSRF\" NSRF"},
        {"contour node 0", with([](Gdef &g) { g.options = "SRF\n3 1 0 2\n"; }), "NUM(2)"},
        {"contour node past NNT", with([](Gdef &g) { g.options = "SRF\n3 1 2 100000\n"; }), "NUM(3)"},
        {"no load case", Gdef(), "GDEF load cases NCHAR", false, true},
        {"zero load P", Gdef(), "GDEF load P", true},
    };
    for (const Case &c : cases) {
        Ring ring;
        if (c.no_load) ring.m.loads = "";
        if (c.name == std::string("zero load P")) {
            const size_t at = ring.m.loads.rfind("1.");
            ring.m.loads.replace(at, 2, "0.");
        }
        std::string data = ring.m.data(c.g.text());
        if (!c.exec) data.replace(0, 4, "TEST");
        const Study study = run_voran(data);
        EXPECT_EQ(study.exit_status, 1) << c.name << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n") << c.name;
        EXPECT_NE(study.screen.find(c.named), std::string::npos) << c.name << study.screen;
        EXPECT_EQ(study.screen.find("EXGDEF (increment loop)"), std::string::npos) << c.name;
        keep_on_failure(study);
    }
}

// The small-strain and large-strain passes have no plane-stress law: a
// plane-stress group is refused under KF 0 and 3, naming it; KF 1 takes it.
TEST(GdefRun, PlaneStressGroupsOnlyUnderTheTotalLagrangianFormulation) {
    for (const char *kf : {"0", "3", "1"}) {
        Gdef g;
        g.kf = kf;
        Ring ring;
        const std::string data = ring_data(g.text(), true, "11 3 0.0 " + real(ring.e) + " 0.3 100. 0.1");
        const Study study = run_voran(data);
        const std::string named = std::string("GDEF KF ") + kf + " group 1 INAT";
        if (kf[0] == '1') {
            EXPECT_EQ(study.screen.find("group 1 INAT"), std::string::npos) << study.screen;
            EXPECT_EQ(study.exit_status, 0) << study.screen;
        } else {
            EXPECT_EQ(study.exit_status, 1) << kf << study.screen;
            EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n") << kf;
            EXPECT_NE(study.screen.find(named), std::string::npos) << kf << study.screen;
        }
        keep_on_failure(study);
    }
}

// GDEF computes the solids and the follower forces of the lines and
// surfaces (model 2): a group of any other family (a plane beam on a block,
// a shell on a cube, a 3D bar) or a line of another law (an elastic bar)
// would count for nothing or stop at the first tangent ("ICOD = 22
// incorrect value"); each is refused as GDEF starts, naming the group, its
// element type and family (or its law) and the module, before any step.
TEST(GdefRun, GroupsOfFamiliesWithoutALargeDisplacementFormulationAreRefused) {
    const std::vector<std::array<double, 3>> square{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const std::vector<std::array<double, 3>> cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const std::string block = "1 1 0. 2000. 0.25", brick = "1 0. 2000. 0.25";
    // Held: the left side of the block (x, y), the base of the cube (x, y, z).
    const std::string plane_held = "COND\n1\nIMP\n2\n2 1 4\n1\n0. 0.\n2\n2 1 4\n2\n0. 0.\n0\n";
    const std::string solid_held = "COND\n1\nIMP\n2\n4 1 2 3 4\n1\n0. 0. 0. 0.\n2\n4 1 2 3 4\n2\n0. 0. 0. 0.\n"
                                   "2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n0\n";
    struct Case {
        const char *name;
        std::string model;
        std::vector<std::string> lines; // of the refusal, in the listing
    };
    const std::vector<Case> cases = {
        {"PB2 on a block",
         mesh_records(square, 2, {{{1, 2, 3, 4}, "MBQ4", 1}, {{4, 3}, "PB2", 2}},
                      {block, "12 0. 2000. 0.25 0.1 0. 0.001 0."}) +
             plane_held + "CHAR\n1\nSOL\n0\n2\n1 3\n2\n-1.\n0\n",
         {"READING PROPERTIES OF GROUP:       2", "**** Element type \"PB2\" not expected (GDEF) ****",
          "---> Element family 3"}},
        {"COQ4 on a cube",
         mesh_records(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "MTH8", 1}, {{5, 6, 7, 8}, "COQ4", 2}},
                      {brick, "1 22 4\n0. 2000. 0.25 0.05 0.05 0.05 0.05"}) +
             solid_held + "CHAR\n1\nSOL\n0\n2\n1 7\n3\n-1.\n0\n",
         {"READING PROPERTIES OF GROUP:       2", "**** Element type \"COQ4\" not expected (GDEF) ****",
          "---> Element family 5"}},
        {"BT2 on a cube",
         mesh_records(cube, 3, {{{1, 2, 3, 4, 5, 6, 7, 8}, "MTH8", 1}, {{5, 7}, "BT2", 2}}, {brick, "1 2000. 0.01"}) +
             solid_held + "CHAR\n1\nSOL\n0\n2\n1 7\n3\n-1.\n0\n",
         {"READING PROPERTIES OF GROUP:       2", "**** Element type \"BT2\" not expected (GDEF) ****",
          "---> Element family 8"}},
        {"elastic BB2 on a block",
         mesh_records(square, 2, {{{1, 2, 3, 4}, "MBQ4", 1}, {{4, 3}, "BB2", 2}}, {block, "1 2000. 0.01"}) +
             plane_held + "CHAR\n1\nSOL\n0\n2\n1 3\n2\n-1.\n0\n",
         {"**** GDEF group 2 family 7 (follower forces of model 2 only) IMOD = 1 incorrect value ****"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gdef g;
        g.numddl = "5";
        const Study study = run_voran("EXEC\n" + c.model + "IMPR\n2 2\n" + g.text() + "STOP\n");
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
        const std::string listing = study.read("etude_calc.list");
        for (const std::string &line : c.lines) {
            EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
        }
        EXPECT_NE(study.screen.find("STOP in EXGDEF, IERRVQ = 1001"), std::string::npos) << study.screen;
        // Before any step: no curve line, no increment.
        EXPECT_EQ(study.read("etude_calc.gnp"), "");
        EXPECT_EQ(listing.find("! ITER!"), std::string::npos);
        keep_on_failure(study);
    }
}

// An EXEC run writes the curve file study_model.gnp, one line per
// converged increment, and one "Increment" set per increment: the elastic
// ring carries PMAX 1 in two increments (1 / sqrt(2), then the cap), the
// bore moving by the Lame value 1.5275e-5 per kPa.
TEST(GdefRun, ExecRunWritesItsCurveAndItsIncrementSets) {
    const Study study = run_voran(ring_data(Gdef().text(), false), {"etude", "ring", "E"});
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string curve = study.read("etude_ring.gnp");
    EXPECT_NE(curve.find(" 0.70710678E+00\n"), std::string::npos) << curve;
    double d = 0.0, load = 0.0;
    ASSERT_EQ(std::sscanf(curve.c_str() + curve.find('\n') + 1, "%lf %lf", &d, &load), 2) << curve;
    EXPECT_EQ(load, 1.0);
    EXPECT_NEAR(d, 1.5275e-5, 0.005 * 1.5275e-5);
    const std::string sets = study.read("etude_ring.rsv4");
    size_t count = 0;
    for (size_t at = sets.find("Increment"); at != std::string::npos; at = sets.find("Increment", at + 1)) ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_NE(study.read("etude_ring.list").find("*** LA FORCE P A DEPASSE LA VALEUR IMPOSEE. STOP ***"), std::string::npos);
    keep_on_failure(study);
}

// The curve file is an output: a name the run already reads is refused
// before anything is written.
TEST(GdefRun, ACurveFileOverAnInputIsRefused) {
    Gdef g;
    g.options = "INI\netude_calc.gnp\n";
    const Study study = run_voran(ring_data(g.text(), false));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    EXPECT_EQ(study.screen.find("EXGDEF (increment loop)"), std::string::npos);
    keep_on_failure(study);
}

// A DUVU on the multifrontal solver (MUL) with a non-associated
// Mohr-Coulomb law under IMET 2 (a non-symmetric matrix) leaves neither its
// solver nor its symmetry flag to GDEF: GDEF's listing is that of the data
// file without the DUVU.
TEST(GdefRun, AfterANonSymmetricMultifrontalDuvuGdefIsUnchanged) {
    const std::string material = "10 1 0.0 1.0E5 0.3 100. 30. 10.";
    const std::string duvu = "DUVU\n1\n1 20 1.0E-04\n2\n80.\nMUL\n1 0\n";
    const Study alone = run_voran(ring_data(Gdef().text(), true, material));
    const Study after = run_voran(ring_data(duvu + Gdef().text(), true, material));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    const std::string a = gdef_section(alone.read("etude_calc.list"));
    const std::string b = gdef_section(after.read("etude_calc.list"));
    ASSERT_FALSE(a.empty());
    EXPECT_NE(b.find("SOLUTION METHOD : SKYLINE"), std::string::npos) << b;
    EXPECT_EQ(a, b);
    keep_on_failure(after);
}

} // namespace
} // namespace voran::whole
