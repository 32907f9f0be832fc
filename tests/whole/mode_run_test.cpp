// Whole runs of module MODE on plane steel beams of 20 elements (IMOD 12,
// E = 210 GPa, nu = 0.3, rho = 7850, a 0.2 x 0.4 m section, L = 4 m) against
// the beam formulas f = (beta L)^2 / (2 pi L^2) sqrt(EI / rho A): the
// cantilever's lowest modes in memory, in blocks and by the multifrontal
// solver, with the Sturm check, the eigenmode file and the result sets; the
// count of eigenvalues below a shift; a skyline MODE after a multifrontal
// LINE; the free-free beam with its rigid modes; the simply supported beam
// under an axial force from a restart file; the data checks and defaults.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr int kElements = 20;
constexpr double kL = 4.0, kE = 210.0e9, kNu = 0.3, kRho = 7850.0, kA = 0.08, kI = 0.2 * 0.4 * 0.4 * 0.4 / 12;

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// The beam's frequency for beta L (bending) in Hz.
double bending_frequency(double beta_l) {
    return beta_l * beta_l / (2 * std::numbers::pi * kL * kL) * std::sqrt(kE * kI / (kRho * kA));
}
double frequency(double lambda) { return std::sqrt(lambda) / (2 * std::numbers::pi); }

enum class Supports { Cantilever, Free, SimplySupported };

// COOR, ELEM and COND of the beam along x.  The cantilever's clamped end
// takes a prescribed axial displacement, which a mode shape does not show.
std::string beam(Supports s) {
    std::ostringstream d;
    d << "COOR\n1 0\n" << kElements + 1 << " 2\n";
    for (int i = 0; i <= kElements; ++i) d << real(kL * i / kElements) << " 0.\n";
    d << "ELEM\n1 0\n" << kElements << " 1\n";
    for (int e = 0; e <= kElements; ++e) d << 1 + 2 * e << (e == kElements ? "\n" : " ");
    for (int e = 1; e <= kElements; ++e) d << e << ' ' << e + 1 << '\n';
    for (int e = 1; e <= kElements; ++e) d << "PB2\n";
    for (int e = 1; e <= kElements; ++e) d << "1 ";
    d << "\nbeams\n12 " << real(kRho) << ' ' << real(kE) << ' ' << real(kNu) << ' ' << real(kA) << ' '
      << real(kA * 5 / 6) << ' ' << real(kI) << " 0.\n";
    d << "COND\n1\n";
    if (s == Supports::Cantilever) d << "IMP\n2\n1 1\n1\n1.E-3\n2\n1 1\n2\n0.\n2\n1 1\n3\n0.\n0\n";
    if (s == Supports::SimplySupported) d << "IMP\n2\n1 1\n1\n0.\n2\n2 1 " << kElements + 1 << "\n2\n0.\n0.\n0\n";
    return d.str();
}

// A MODE module of INDIC 2 (VD, NVALP, IVERIF, ISV and the option lines).
std::string mode(double vd, int nvalp, int iverif, int isv, const std::string &options = "", int mexe = 0) {
    std::string m = "MODE\n" + std::to_string(mexe) + "\n2\n" + real(vd) + "\n" + std::to_string(nvalp) +
                    "\n0\n1.E-10\n50\n" + std::to_string(iverif) + "\n" + std::to_string(isv) + "\n";
    if (isv > 0) m += "modes.bin\n";
    return m + options;
}


TEST(ModeWholeRun, CantileverInMemoryInBlocksAndByTheMultifrontalSolver) {
    const std::string data = "EXEC\nGEFI\n0 2\n" + beam(Supports::Cantilever) + "IMPR\n2 2\n" +
                             mode(0.0, 4, 1, 1, "", 1) + "STOP\n";
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::string bytes = study.read("modes.bin");
    const EigenmodeFile f = read_eigenmodes(bytes);
    EXPECT_TRUE(f.framed);
    EXPECT_NEAR(f.mass, kRho * kA * kL, 1e-9 * kRho * kA * kL);
    ASSERT_EQ(f.nvalp, 4);
    ASSERT_EQ(f.lambda.size(), 4u);
    const int neq = 3 * kElements;
    const double expected[4] = {bending_frequency(1.8751), bending_frequency(4.6941),
                                std::sqrt(kE / kRho) / (4 * kL), bending_frequency(7.8548)};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_NEAR(frequency(f.lambda[r]), expected[r], 1e-3 * expected[r]);
        ASSERT_EQ(f.phi[r].size(), static_cast<std::size_t>(neq));
        ASSERT_EQ(f.kphi[r].size(), static_cast<std::size_t>(neq));
        double dot = 0.0;
        for (int i = 0; i < neq; ++i) dot += f.phi[r][i] * f.kphi[r][i];
        EXPECT_NEAR(dot, f.lambda[r], 1e-10 * f.lambda[r]);
    }
    // The Sturm check finds the four between its bounds, none below.
    EXPECT_EQ(printed_count(listing, "Number of eigen values between"), 4) << listing;
    EXPECT_EQ(printed_count(listing, "Number of eigen values smaller than"), 0) << listing;
    EXPECT_EQ(listing.find("a mode may have been missed"), std::string::npos);
    // One "EigenVector" set per mode, the eigenvalue in real word 1, the
    // clamped node's values 0 (its prescribed displacement is no mode's).
    const std::size_t scan = listing.find("VERIFICATION .rsv4");
    ASSERT_NE(scan, std::string::npos) << listing;
    EXPECT_EQ(count(listing.substr(scan), "EigenVector"), 4);
    const Rsv4File rsv4 = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(rsv4.ok);
    ASSERT_EQ(rsv4.sets.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        const Rsv4Set &set = rsv4.sets[static_cast<std::size_t>(r)];
        EXPECT_EQ(set.type(), "EigenVector");
        EXPECT_EQ(set.number(), r + 1);
        EXPECT_EQ(set.head.v[0], static_cast<float>(f.lambda[r]));
        const Rsv4Block *nodes = set.find("NodesByGroup", 1);
        ASSERT_NE(nodes, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(nodes->values[static_cast<std::size_t>(k)], 0.0f) << r << " " << k;
        EXPECT_EQ(nodes->values[static_cast<std::size_t>(3 * kElements + 1)],
                  static_cast<float>(f.phi[r][static_cast<std::size_t>(neq - 2)]));
    }
    // The mode pages print the clamped node at rest too.
    EXPECT_EQ(count(listing, "EIGEN VECTOR"), 4) << listing;
    EXPECT_NE(listing.find("\n           1   0.000000E+000   0.000000E+000   0.000000E+000"), std::string::npos)
        << listing;

    // The same in blocks of a small pool: the same file, bit for bit.
    std::ofstream(study.dir / "DEDIVA") << "300 20000\n";
    study.screen.clear();
    ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
    EXPECT_NE(study.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(study.read("modes.bin"), bytes);
    keep_on_failure(study);

    // The multifrontal solver, without the Sturm check.
    const Study mul = run_voran("EXEC\n" + beam(Supports::Cantilever) + mode(0.0, 4, 1, 1, "MUL\n1 0\n") + "STOP\n");
    ASSERT_EQ(mul.exit_status, 0) << mul.screen;
    const EigenmodeFile g = read_eigenmodes(mul.read("modes.bin"));
    ASSERT_EQ(g.lambda.size(), 4u);
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(g.lambda[r], f.lambda[r], 1e-8 * f.lambda[r]) << r;
    const std::string mul_listing = mul.read("etude_calc.list");
    EXPECT_NE(mul_listing.find("Option IVERIF=1 is not compatible with MULTIFRONTAL SOLVER\n --> IVERIF=0"),
              std::string::npos);
    EXPECT_EQ(mul_listing.find("Number of eigen values between"), std::string::npos);
    keep_on_failure(mul);
}

TEST(ModeWholeRun, CountOfEigenvaluesBelowAShift) {
    for (const auto &[vd, expected] : {std::pair{4.7e6, 3}, std::pair{1.0e4, 0}}) {
        const Study study =
            run_voran("EXEC\n" + beam(Supports::Cantilever) + "MODE\n0\n1\n" + real(vd) + "\nSTOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        EXPECT_EQ(printed_count(study.read("etude_calc.list"), "Number of eigen values smaller than"), expected)
            << vd;
        EXPECT_EQ(printed_count(study.screen, "Number of eigen values smaller than"), expected) << vd;
        keep_on_failure(study);
    }
}

// A multifrontal LINE leaves no skyline pointers and a pivot test on; the
// skyline MODE after it factorises K - VD M with its negative pivot.
TEST(ModeWholeRun, SkylineShiftAfterAMultifrontalLine) {
    const double l1 = std::pow(2 * std::numbers::pi * bending_frequency(1.8751), 2);
    const double l2 = std::pow(2 * std::numbers::pi * bending_frequency(4.6941), 2);
    const Study study = run_voran("EXEC\n" + beam(Supports::Cantilever) + "LINE\n0\n0 0\nMUL\n1 0\n" +
                                  mode(2.0e5, 2, 1, 1) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const EigenmodeFile f = read_eigenmodes(study.read("modes.bin"));
    ASSERT_EQ(f.lambda.size(), 2u);
    EXPECT_NEAR(f.lambda[0], l1, 2e-3 * l1);
    EXPECT_NEAR(f.lambda[1], l2, 2e-3 * l2);
    EXPECT_EQ(printed_count(study.read("etude_calc.list"), "Number of eigen values between"), 2);
    keep_on_failure(study);
}

TEST(ModeWholeRun, FreeFreeBeamHasThreeRigidModesBelowItsBendingModes) {
    const Study study = run_voran("EXEC\n" + beam(Supports::Free) + mode(-1.0e4, 5, 0, 1) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const EigenmodeFile f = read_eigenmodes(study.read("modes.bin"));
    ASSERT_EQ(f.lambda.size(), 5u);
    for (int r = 0; r < 3; ++r) EXPECT_LT(std::fabs(f.lambda[r]), 1e-6 * f.lambda[3]) << r;
    EXPECT_NEAR(frequency(f.lambda[3]), bending_frequency(4.7300), 1e-3 * bending_frequency(4.7300));
    EXPECT_NEAR(frequency(f.lambda[4]), bending_frequency(7.8532), 1e-3 * bending_frequency(7.8532));
    keep_on_failure(study);
}

// K alone is singular on a free beam, and the Cholesky factorisation of
// the multifrontal solver refuses K - VD M above the lowest eigenvalue: both
// stop with message 100 rather than give meaningless modes.
TEST(ModeWholeRun, SingularOrIndefiniteFactorisationsStopWithMessage100) {
    struct Case {
        const char *name;
        Supports supports;
        double vd;
        const char *options, *routine;
    };
    const Case cases[] = {{"FreeBeamWithoutShift", Supports::Free, 0.0, "", "EXMODE"},
                          {"MultifrontalAboveTheLowest", Supports::Cantilever, 2.0e5, "MUL\n1 0\n", "FAC_MULTI"}};
    for (const Case &c : cases) {
        const Study study = run_voran("EXEC\n" + beam(c.supports) + mode(c.vd, 2, 0, 0, c.options) + "STOP\n");
        EXPECT_EQ(study.exit_status, 1) << c.name;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n") << c.name;
        EXPECT_NE(study.screen.find("negative or zero pivot"), std::string::npos) << study.screen;
        EXPECT_NE(study.screen.find(std::string("STOP in ") + c.routine), std::string::npos) << study.screen;
        keep_on_failure(study);
    }
}

// A restart file whose fourth record holds the axial force N of each
// element in the first of its 9 stress values (3 records skipped before).
std::string restart_file(double n, int count = 9 * kElements) {
    auto word = [](uint32_t w) {
        std::string s;
        for (int k = 24; k >= 0; k -= 8) s += static_cast<char>((w >> k) & 0xff);
        return s;
    };
    auto record = [&](const std::string &body) { return word(static_cast<uint32_t>(body.size())) + body + word(static_cast<uint32_t>(body.size())); };
    std::string table = word(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const double v = i % 9 == 0 ? n : 0.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int k = 56; k >= 0; k -= 8) table += static_cast<char>((bits >> k) & 0xff);
    }
    return record("one") + record("two") + record("three") + record(table);
}

// The buckling load P_E = pi^2 EI / L^2 of the simply supported beam.
constexpr double kBucklingLoad = std::numbers::pi * std::numbers::pi * kE * kI / (kL * kL);

// The simply supported beam under N: f1 = f0 sqrt(1 + N / P_E), within
// 0.5 %, in the one mode of the eigenmode file.
void expect_first_frequency_under(const Study &study, double n) {
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const EigenmodeFile f = read_eigenmodes(study.read("modes.bin"));
    ASSERT_EQ(f.lambda.size(), 1u);
    const double f0 = std::numbers::pi / (2 * kL * kL) * std::sqrt(kE * kI / (kRho * kA));
    const double expected = f0 * std::sqrt(1 + n / kBucklingLoad);
    EXPECT_NEAR(frequency(f.lambda[0]), expected, 5e-3 * expected) << n;
}

// Half the buckling load in compression, P_E in tension.
TEST(ModeWholeRun, AxialForceOfARestartFileChangesTheFirstFrequency) {
    const double pe = kBucklingLoad;
    for (const double n : {-pe / 2, pe}) {
        const Study study = run_voran_with("EXEC\n" + beam(Supports::SimplySupported) +
                                               mode(0.0, 1, 0, 1, "INI\n1\nrestart.bin\n") + "STOP\n",
                                           {{"restart.bin", restart_file(n)}});
        expect_first_frequency_under(study, n);
        keep_on_failure(study);
    }
    // The table of another model.
    const Study other = run_voran_with("EXEC\n" + beam(Supports::SimplySupported) +
                                           mode(0.0, 1, 0, 0, "INI\n1\nrestart.bin\n") + "STOP\n",
                                       {{"restart.bin", restart_file(pe, 9 * kElements + 9)}});
    EXPECT_EQ(other.exit_status, 1);
    EXPECT_EQ(other.read("etude_calc.mesg"), "  312\n");
    EXPECT_NE(other.screen.find("JCOEL1 = 189"), std::string::npos) << other.screen;
    keep_on_failure(other);
}

// The same beam prestressed by a DUVU module, whose restart file (STK)
// MODE reads back: the axial force N at the roller end.
TEST(ModeWholeRun, AxialForceOfADuvuRunChangesTheFirstFrequency) {
    for (const double n : {-kBucklingLoad / 2, kBucklingLoad}) {
        const std::string load = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(kElements + 1) + "\n1\n" + real(n) + "\n0\n";
        const std::string duvu = "DUVU\n1\n1 20 1.E-8\n1\n1.\nSTK\nrestart.bin\n";
        const Study study = run_voran("EXEC\n" + beam(Supports::SimplySupported) + load + duvu +
                                      mode(0.0, 1, 0, 1, "INI\n1\nrestart.bin\n") + "STOP\n");
        expect_first_frequency_under(study, n);
        keep_on_failure(study);
    }
}

TEST(ModeWholeRun, TestRunLeavesAnExistingEigenmodeFileUnchanged) {
    const Study study = run_voran_with("TEST\n" + beam(Supports::Cantilever) + mode(0.0, 4, 1, 1) + "STOP\n",
                                       {{"modes.bin", "modes of an earlier run"}}, {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.read("modes.bin"), "modes of an earlier run");
    EXPECT_EQ(study.read("etude_calc.list").find("RESULTS OF THE SEARCH"), std::string::npos);
    keep_on_failure(study);
}

// The data of TEST runs (60 equations): defaults, the subspace made fit for
// NVALP, and the refused combinations.
struct DataCase {
    const char *name;
    std::string records; // after the keyword MODE
    int status;          // exit status
    std::vector<std::pair<std::string, std::string>> values; // a printed label and its value
    std::vector<std::string> texts; // found on the listing or in the status file
};

// The value printed after `label` up to the end of its line, blanks cut.
std::string printed_value(const std::string &listing, const std::string &label) {
    const std::size_t at = listing.find(label);
    if (at == std::string::npos) return "(no " + label + ")";
    const std::size_t from = at + label.size(), end = listing.find('\n', from);
    const std::string value = listing.substr(from, end - from);
    const std::size_t first = value.find_first_not_of(' '), last = value.find_last_not_of(' ');
    return first == std::string::npos ? "" : value.substr(first, last - first + 1);
}

class ModeData : public ::testing::TestWithParam<DataCase> {};

TEST_P(ModeData, DefaultsAndChecks) {
    const DataCase &c = GetParam();
    const Study study = run_voran("TEST\n" + beam(Supports::Cantilever) + "MODE\n" + c.records + "STOP\n",
                                  {"etude", "calc", "T"});
    EXPECT_EQ(study.exit_status, c.status) << study.screen;
    const std::string listing = study.read("etude_calc.list") + study.read("etude_calc.mesg");
    for (const auto &[label, value] : c.values) EXPECT_EQ(printed_value(listing, label), value) << listing;
    for (const std::string &text : c.texts) EXPECT_NE(listing.find(text), std::string::npos) << text << "\n" << listing;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    ModeWholeRun, ModeData,
    ::testing::Values(
        DataCase{"Defaults",
                 "5\n2\n0.\n3\n0\n0.\n0\n0\n0\n",
                 0,
                 {{"(NSE) =", "6"}, {"(TOL) =", "1.00000E-05"}, {"(NITER) =", "15"}},
                 {}},
        DataCase{"DefaultSubspaceOfTwentyPairs", "0\n2\n0.\n20\n0\n0.\n0\n0\n0\n", 0, {{"(NSE) =", "28"}}, {}},
        DataCase{"MorePairsThanEquations",
                 "0\n2\n0.\n70\n0\n0.\n0\n0\n0\n",
                 0,
                 {{"(NVALP) =", "60"}, {"(NSE) =", "60"}},
                 {"NVALP = 70 lowered to the number of equations 60"}},
        DataCase{"SubspaceBelowThePairs",
                 "0\n2\n0.\n4\n2\n0.\n0\n0\n0\n",
                 0,
                 {{"(NSE) =", "8"}},
                 {"NSE = 2 below NVALP, raised to 8"}},
        DataCase{"OtherKindOfComputation", "0\n3\n0.\n", 1, {}, {"INDIC = 3", " 1001"}},
        DataCase{"CountWithTheMultifrontalSolver", "0\n1\n0.\nMUL\n1 0\n", 1, {}, {"  434"}},
        DataCase{"AnyCheckOffWithTheMultifrontalSolver",
                 "0\n2\n0.\n4\n0\n0.\n0\n2\n0\nMULTI\n1 0\n",
                 0,
                 {{"(IVERIF) =", "0"}},
                 {" --> IVERIF=0"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
