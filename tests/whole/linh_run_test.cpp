// Whole runs of module LINH (undamped harmonic response) on a bar clamped at
// one end and pulled axially at the other by a harmonic force amplitude F:
// the amplitudes match the analytic axial response u(x) = F sin(kx) /
// (EA k cos(kL)), k = omega sqrt(rho / E), below and above the first
// resonance; the reactions are those of the dynamic stiffness (-F / cos(kL),
// balancing the load and the inertia forces); omega = 0 gives LINE's
// solution, and a LINE after LINH its static reactions again; the matrix in
// blocks gives the in-memory results; data errors stop with their messages.
#include "axial_bar.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string linh(double omega, int mexe = 1) {
    std::ostringstream d;
    d.precision(17);
    d << "LINH\n" << mexe << '\n' << omega << '\n';
    return d.str();
}

const std::string kLine = "LINE\n1\n0 0\n";
const std::string kLineMultifrontal = "LINE\n1\n0 0\nMUL\n1 0\n";

double axial_amplitude(double x, double kl, double area) {
    const double k = kl / kLength;
    return kForce * std::sin(k * x) / (kYoung * area * k * std::cos(kl));
}

// The x displacement of node `node` in a case.
double ux(const ListingCase &c, int node) {
    const auto it = c.displacements.find(node);
    return it == c.displacements.end() || it->second.empty() ? std::nan("") : it->second[0];
}

std::vector<ListingCase> run_cases(const Study &study, int ndim) {
    return read_listing_cases(study.read("etude_calc.list"), ndim);
}

// ---------------------------------------------------------------------------

struct HarmonicCase {
    const char *name;
    const char *type;
    double kl; // k L; the first resonance is at pi / 2
};

class LinhBar : public ::testing::TestWithParam<HarmonicCase> {};

TEST_P(LinhBar, MatchesTheAxialWaveAndBalancesLoadReactionAndInertia) {
    const HarmonicCase &p = GetParam();
    const Bar b{p.type, 20};
    const double omega = p.kl / kLength * std::sqrt(kYoung / kRho);
    const Study study = run_voran("EXEC\n" + bar_model(b) + "IMPR\n2 2\n" + linh(omega) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("RESOLUTION OF A HARMONIC LINEAR PROBLEM  ( L I N H )"), std::string::npos);
    EXPECT_NE(listing.find("ONE MATRIX IN MEMORY"), std::string::npos);
    const auto cases = run_cases(study, b.ndim());
    ASSERT_EQ(cases.size(), 1u) << listing;
    const ListingCase &c = cases[0];

    // Amplitudes along the bar against u(x), within the discretisation error.
    const double tip = axial_amplitude(kLength, p.kl, b.area());
    for (int i = 0; i <= b.n; i += 5)
        for (int s = 0; s < b.per_section(); ++s) {
            const double exact = axial_amplitude(kLength * i / b.n, p.kl, b.area());
            EXPECT_NEAR(ux(c, b.node(i, s)), exact, 0.01 * std::fabs(tip)) << "node " << b.node(i, s);
        }

    // The support carries the axial force at x = 0, F / cos(kL).
    ASSERT_EQ(static_cast<int>(c.reaction_sums.size()), b.ndim());
    const double r = c.reaction_sums[0][2];
    EXPECT_NEAR(r, -kForce / std::cos(p.kl), 0.01 * std::fabs(kForce / std::cos(p.kl)));
    for (int d = 1; d < b.ndim(); ++d) EXPECT_NEAR(c.reaction_sums[d][2], 0.0, 1e-6);

    // Discrete balance: the reaction plus F equals the inertia force
    // -omega^2 integral of rho u, the consistent mass integrating the
    // multilinear field exactly (a cell: its volume times the mean of its
    // nodal values).
    double integral = 0.0;
    for (int i = 0; i < b.n; ++i) {
        double mean = 0.0;
        for (int s = 0; s < b.per_section(); ++s) mean += ux(c, b.node(i, s)) + ux(c, b.node(i + 1, s));
        integral += b.area() * (kLength / b.n) * mean / (2 * b.per_section());
    }
    const double inertia = -omega * omega * kRho * integral;
    EXPECT_NEAR(r + kForce, inertia, 1e-5 * std::fabs(r)) << r;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Linh, LinhBar,
                         ::testing::Values(HarmonicCase{"QuadrilateralsLowFrequency", "MBQ4", 0.5},
                                           HarmonicCase{"QuadrilateralsNearerResonance", "MBQ4", 1.2},
                                           HarmonicCase{"QuadrilateralsAboveResonance", "MBQ4", 2.0},
                                           HarmonicCase{"Hexahedra", "MTH8", 1.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The end x = L moved by u0 and no load case: one case is solved with the
// forces of the prescribed values through the dynamic stiffness, u(x) =
// u0 sin(kx) / sin(kL); the supports carry -EA u0 k / sin(kL) at x = 0 and
// EA u0 k cos(kL) / sin(kL) at x = L.
TEST(LinhRun, PrescribedEndDisplacementWithoutLoadCases) {
    const Bar b{"MBQ4", 20};
    const double u0 = 0.01, kl = 1.0, k = kl / kLength, omega = k * std::sqrt(kYoung / kRho);
    const Study study = run_voran("EXEC\n" + bar_model(b, u0) + "IMPR\n2 2\n" + linh(omega) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = run_cases(study, 2);
    ASSERT_EQ(cases.size(), 1u);
    const ListingCase &c = cases[0];
    for (int i = 0; i <= b.n; i += 4)
        EXPECT_NEAR(ux(c, b.node(i, 1)), u0 * std::sin(k * kLength * i / b.n) / std::sin(kl), 0.01 * u0) << i;
    double r0 = 0.0, rl = 0.0;
    for (const auto &[node, list] : c.reactions)
        for (const auto &[rank, value] : list)
            if (rank == 1) ((node - 1) % (b.n + 1) == 0 ? r0 : rl) += value;
    const double ea = kYoung * b.area();
    EXPECT_NEAR(r0, -ea * u0 * k / std::sin(kl), 0.01 * ea * u0 * k / std::sin(kl));
    EXPECT_NEAR(rl, ea * u0 * k * std::cos(kl) / std::sin(kl), 0.01 * ea * u0 * k / std::sin(kl));
    keep_on_failure(study);
}

// LINE, LINH at omega = 0, LINH at omega = 8, LINE again: the first two cases
// are the same static solution with the same reactions; the last LINE finds
// the static reactions again (LINH's dynamic reactions end with it).
TEST(LinhRun, ZeroPulsationGivesTheStaticSolutionAndLineAfterwardsItsOwnReactions) {
    const Bar b{"MBQ4", 10};
    const Study study =
        run_voran("EXEC\n" + bar_model(b) + "IMPR\n2 2\n" + kLine + linh(0.0) + linh(8.0) + kLine + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = run_cases(study, 2);
    ASSERT_EQ(cases.size(), 4u);
    EXPECT_EQ(cases[1].displacements, cases[0].displacements);
    EXPECT_EQ(cases[1].reactions, cases[0].reactions);
    EXPECT_EQ(cases[1].reaction_sums, cases[0].reaction_sums);
    // Static: u(L) = F L / EA, the support carries -F.
    EXPECT_NEAR(ux(cases[0], b.node(b.n, 0)), kForce * kLength / (kYoung * kSide), 1e-6);
    ASSERT_EQ(cases[0].reaction_sums.size(), 2u);
    EXPECT_NEAR(cases[0].reaction_sums[0][2], -kForce, 1e-5);
    // omega = 8: kL = 0.8.
    const double tip = axial_amplitude(kLength, 0.8, b.area());
    EXPECT_NEAR(ux(cases[2], b.node(b.n, 0)), tip, 0.01 * tip);
    EXPECT_NEAR(cases[2].reaction_sums[0][2], -kForce / std::cos(0.8), 0.01);
    EXPECT_EQ(cases[3].displacements, cases[0].displacements);
    EXPECT_EQ(cases[3].reactions, cases[0].reactions);
    EXPECT_EQ(cases[3].reaction_sums, cases[0].reaction_sums);
    keep_on_failure(study);
}

// A LINE on the multifrontal solver leaves that solver chosen; LINH still
// plans and factorises its skyline matrix.
TEST(LinhRun, AfterAMultifrontalLineStillSolvesOnTheSkyline) {
    const Bar b{"MBQ4", 10};
    const Study study = run_voran("EXEC\n" + bar_model(b) + "IMPR\n2 2\n" + kLineMultifrontal + linh(8.0) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto cases = run_cases(study, 2);
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_NEAR(ux(cases[0], b.node(b.n, 0)), kForce * kLength / (kYoung * kSide), 1e-6);
    const double tip = axial_amplitude(kLength, 0.8, b.area());
    EXPECT_NEAR(ux(cases[1], b.node(b.n, 0)), tip, 0.01 * tip);
    keep_on_failure(study);
}

// Linear modules of different kinds, one after the other many times: each
// closes the work files the previous one left open, so the unit table never
// runs out.
TEST(LinhRun, AlternatingWithLineNeverRunsOutOfUnits) {
    const Bar b{"MBQ4", 4};
    std::string modules;
    for (int k = 0; k < 12; ++k) modules += kLine + linh(8.0);
    const Study study = run_voran("EXEC\n" + bar_model(b) + modules + "STOP\n");
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    keep_on_failure(study);
}

TEST(LinhRun, BlockedSkylineGivesTheInMemoryResults) {
    const Bar b{"MBQ4", 20};
    const std::string data = "EXEC\n" + bar_model(b) + "IMPR\n2 2\n" + linh(12.0) + "STOP\n";
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NE(study.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    const auto in_memory = run_cases(study, 2);

    // A pool of 600 words: two blocks of 299 terms, the profile on the
    // block file.
    std::ofstream(study.dir / "DEDIVA") << "600 20000\n";
    std::ofstream(study.dir / "etude_calc.data") << data;
    study.screen.clear();
    ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("BLOCK STORAGE"), std::string::npos) << listing;
    const auto blocked = run_cases(study, 2);
    ASSERT_EQ(in_memory.size(), 1u);
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0].displacements, in_memory[0].displacements);
    EXPECT_EQ(blocked[0].reactions, in_memory[0].reactions);
    EXPECT_EQ(blocked[0].reaction_sums, in_memory[0].reaction_sums);
    EXPECT_FALSE(in_memory[0].displacements.empty());
    keep_on_failure(study);
}

// MEXE 3 is lowered to 1 (reactions printed); a DTO line after the records
// is taken and the next keyword read, in a TEST run as in an EXEC run.
TEST(LinhRun, TakesDtoLinesAndLowersMexe) {
    const Bar b{"MBQ4", 4};
    for (const char *run : {"EXEC", "TEST"}) {
        const Study study = run_voran(std::string(run) + "\n" + bar_model(b) + linh(5.0, 3) + "DTO\nSTOP\n",
                                      {"etude", "calc", std::string(run).substr(0, 1)});
        ASSERT_EQ(study.exit_status, 0) << run << "\n" << study.screen;
        EXPECT_NE(study.screen.find("DTO"), std::string::npos) << run;
        EXPECT_NE(study.screen.find("calling module STOP"), std::string::npos) << run;
        if (std::string(run) == "EXEC") {
            EXPECT_NE(study.read("etude_calc.list").find("REACTION FORCES"), std::string::npos);
        }
        keep_on_failure(study);
    }
}

struct DataError {
    const char *name;
    const char *records; // after the keyword LINH
    const char *label;
};

class LinhDataError : public ::testing::TestWithParam<DataError> {};

TEST_P(LinhDataError, StopsWithTheReadErrorReport) {
    const Bar b{"MBQ4", 2};
    const Study study = run_voran("EXEC\n" + bar_model(b) + "LINH\n" + GetParam().records);
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1000\n");
    EXPECT_NE(study.screen.find("MODULE : LINH"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find(GetParam().label), std::string::npos) << study.screen;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Linh, LinhDataError,
                         ::testing::Values(DataError{"LetterForMexe", "x\n10.\nSTOP\n", "INDICATEUR MEXE"},
                                           DataError{"LetterForOmega", "1\nomega\nSTOP\n", "OMEGA (PULSATION)"},
                                           DataError{"EndOfFileBeforeOmega", "1\n", "OMEGA (PULSATION)"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
