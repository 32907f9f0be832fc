// Module DUVU up to the choice of its execution, on a plane-strain MBQ8 of
// Mohr-Coulomb soil: the title, the method and the counts on the listing,
// the method changes the mesh asks for, the data it refuses, and the
// executions it hands over to.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran::whole {
namespace {

// The run word, the model and a DUVU module of the given header records.
// A second group of type extra_type (its records extra_records) joins nodes
// 3 and 4 when given.
struct Model {
    std::string extra_type, extra_records;
    int32_t soil_model = 10;
    int32_t soil_reals = 6; // the count of real values the model reads
};

std::string data_file(const std::string &run, const std::string &header, const Model &m = {}) {
    std::string s = run + "\nCOOR\n2 0\n8 2\n0 0  1 0  1 1  0 1\n0.5 0  1 0.5  0.5 1  0 0.5\nELEM\n2 0\n";
    std::string soil = "Mohr-Coulomb\n" + std::to_string(m.soil_model) + " 1 0.0 1.0E4 0.3 10. 30. 30.";
    for (int32_t i = 7; i <= m.soil_reals; ++i) soil += " 0.";
    soil += "\n";
    if (m.extra_type.empty())
        s += "1 1\n1 9\n1 2 3 4 5 6 7 8\nMBQ8\n1\n" + soil;
    else
        s += "2 2\n1 9 11\n1 2 3 4 5 6 7 8   3 4\nMBQ8 " + m.extra_type + "\n1 2\n" + soil + m.extra_records;
    s += "COND\n2\nNUL\n1\n1 2 1\n1 1\n0\n";
    s += "CHAR\n1\nSOL\n0\n1\n3 4 7\n2\n-1.\n0\n";
    // The load factors of the two increments.
    return s + "DUVU\n" + header + "0.5\n1.\nSTOP\n";
}

// The same with option lines after the load factors.
std::string with_options(std::string data, const std::string &options) {
    data.insert(data.rfind("STOP"), options);
    return data;
}

const std::string kTitle = "ANALYSIS OF A MECHANICAL PROBLEM WITH NON-LINEAR BEHAVIOUR  ( D U V U )";

class DuvuDriverRun : public ::testing::TestWithParam<const char *> {};

TEST_P(DuvuDriverRun, PrintsTheModuleAndRunsItsIncrements) {
    const Study study = run_voran(data_file(GetParam(), "1\n2 20 0.001\n2\n"));
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::size_t title = listing.find(kTitle);
    ASSERT_NE(title, std::string::npos) << listing;
    const std::string module = listing.substr(title);
    for (const char *line : {"          TANGENT STIFFNESS METHOD\n", "          (explicit integration scheme)\n",
                             "(NINCR) =           2\n", "(NITER) =          20\n", " = 1.00000E-03\n"})
        EXPECT_NE(module.find(line), std::string::npos) << line << "\n" << module;
    EXPECT_EQ(listing.find("WARNING"), std::string::npos) << listing;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(RunWords, DuvuDriverRun, ::testing::Values("TEST", "EXEC"));

TEST(DuvuDriverRun, SpecialElementsBringTheTangentMethodBackToOne) {
    const Study study = run_voran(data_file("TEST", "1\n2 20 0.001\n2\n", {"SP2D", "lift-off\n2 0.001 0.002 0. 1.\n"}));
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::size_t warning = listing.find("WARNING :     Special elements or contact elements in the mesh");
    const std::size_t title = listing.find(kTitle);
    ASSERT_NE(warning, std::string::npos) << listing;
    ASSERT_NE(title, std::string::npos) << listing;
    EXPECT_LT(warning, title);
    EXPECT_NE(listing.find("IMET = 2 is changed in IMET = 1", warning), std::string::npos) << listing;
    EXPECT_NE(listing.find("          INITIAL STRESS METHOD\n", title), std::string::npos) << listing;
    keep_on_failure(study);
}

TEST(DuvuDriverRun, ModelOfAnotherModuleIsRefused) {
    const Study study = run_voran(data_file("TEST", "1\n2 20 0.001\n1\n", {"", "", 94, 22}));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  505\n");
    EXPECT_NE(study.read("etude_calc.list").find("DURU module not implemented in this version"), std::string::npos);
    EXPECT_NE(study.screen.find("STOP in BLMCNL, IERRVQ = 505"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

TEST(DuvuDriverRun, OtherExecutionsAreChosenByTheMethodAndTheMaterial) {
    // The arc length covers every increment by sub-increments; the execution
    // of material model 83 reads its restart record after the factors and
    // heads each increment its own way.
    const struct {
        const char *header;
        Model model;
        const char *records;
        const char *heading;
    } cases[] = {{"1\n2 20 0.001\n21\n", {}, "", "SUB-STEPS number  1"},
                 {"1\n2 20 0.001\n50\n", {}, "", "SUB-STEPS number  1"},
                 {"1\n2 1 0.001\n1\n", {"", "", 83, 9}, "0 0\n",
                  "I N C R E M E N T   D E   C H A R G E   NO  :   1"}};
    for (const auto &c : cases) {
        const Study study = run_voran(with_options(data_file("EXEC", c.header, c.model), c.records));
        const std::string listing = study.read("etude_calc.list");
        EXPECT_NE(listing.find(c.heading), std::string::npos) << c.header << listing;
        EXPECT_EQ(study.screen.find("STOP : EX"), std::string::npos) << c.header << study.screen;
        keep_on_failure(study);
    }
}

// Material model 83 selects the MCHS execution.  Its law is computed by
// another module: here the stresses stay where they are, so that the first
// iteration keeps the whole load out of balance; a later one asks the
// tangent of model 83, which no criterion gives.  Either way the run stops
// naming the cause.
TEST(DuvuMchsRun, StoresTheIncrementThenStopsWithoutConvergence) {
    const Model granular{"", "", 83, 9};
    const Study study = run_voran(with_options(data_file("EXEC", "1\n2 1 0.001\n2\n", granular), "0 0\n"));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    EXPECT_NE(study.screen.find(" **** STOP because of NO CONVERGENCE ****"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("STOP in EXMCHS, IERRVQ = 200"), std::string::npos);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("I N C R E M E N T   D E   C H A R G E   NO  :   1"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("I N C R E M E N T   D E   C H A R G E   NO  :   2"), std::string::npos);
    EXPECT_NE(listing.find("Tolerance relative obtenue sur le residu.........: 0.100E+01"), std::string::npos);
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "MCHS");
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].type(), "Increment");
    EXPECT_EQ(f.sets[0].number(), 1);
    keep_on_failure(study);
}

TEST(DuvuMchsRun, SecondIterationStopsOnTheTangentOfModel83) {
    const Model granular{"", "", 83, 9};
    const Study study = run_voran(with_options(data_file("EXEC", "1\n2 5 0.001\n2\n", granular), "0 0\n"));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    EXPECT_NE(study.screen.find(" **** IMOD = 83 incorrect value ****"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("STOP in CRITER"), std::string::npos);
    keep_on_failure(study);
}

TEST(DuvuDriverRun, SparsePathsRunTheIncrements) {
    for (const char *option : {"PAR\n", "MUL\n1 0\n"}) {
        const Study study = run_voran(with_options(data_file("EXEC", "1\n2 20 0.001\n2\n"), option));
        EXPECT_EQ(study.exit_status, 0) << option << study.screen;
        EXPECT_NE(study.read("etude_calc.list").find("SUMMARY OF CONVERGENCE"), std::string::npos) << option;
        keep_on_failure(study);
    }
}

// Header values the module cannot run with: each is named with the module
// and its record, status 1001.
struct Refusal {
    const char *name;
    const char *header;
    const char *message;
};

class DuvuHeaderRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(DuvuHeaderRefused, WithTheRecordNamed) {
    const Refusal &r = GetParam();
    const Study study = run_voran(data_file("TEST", r.header));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    EXPECT_NE(study.screen.find(r.message), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("STOP in BLMCNL, IERRVQ = 1001"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Header, DuvuHeaderRefused,
    ::testing::Values(
        Refusal{"NegativeIncrementCount", "1\n-2 20 0.001\n1\n",
                " **** DUVU \"NINCR,NITER,TOL\" NINCR = -2 incorrect value ****"},
        Refusal{"NegativeIterationCount", "1\n2 -1 0.001\n1\n",
                " **** DUVU \"NINCR,NITER,TOL\" NITER = -1 incorrect value ****"},
        Refusal{"NegativeTolerance", "1\n2 20 -0.001\n1\n",
                " **** DUVU \"NINCR,NITER,TOL\" TOL = -1.00000E-03 incorrect value ****"},
        Refusal{"MethodZero", "1\n2 20 0.001\n0\n", " **** DUVU \"IMET\" IMET = 0 incorrect value ****"},
        // Methods without a residual evaluation, once the materials have had
        // their say (here an associated law keeps them).
        Refusal{"MixedMethodFour", "1\n2 20 0.001\n4\n", " **** DUVU \"IMET\" IMET = 4 incorrect value ****"},
        Refusal{"AcceleratedFourteen", "1\n2 20 0.001\n14\n", " **** DUVU \"IMET\" IMET = 14 incorrect value ****"},
        Refusal{"AcceleratedTwenty", "1\n2 20 0.001\n20\n", " **** DUVU \"IMET\" IMET = 20 incorrect value ****"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST(DuvuDriverRun, NonAssociatedLawTurnsAnUnevaluatedMethodIntoOne) {
    // Friction 30, dilatancy 20: IMET 14 falls back to 1 with a warning
    // instead of being refused.
    std::string data = data_file("TEST", "1\n2 20 0.001\n14\n");
    data.replace(data.find("10. 30. 30."), 11, "10. 30. 20.");
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("At least one non-associative plastic law is specified"), std::string::npos) << listing;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
