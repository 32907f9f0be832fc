// Whole runs of module FLAM on a vertical steel column of 10 plane beams
// (IMOD 12, E = 210 GPa, a 0.2 x 0.4 m section, EI = 2.24E8 N m2, L = 4 m)
// under P = 1 MN at its top, against Euler's loads: the cantilever's
// factors pi^2 EI / (4 L^2 P) times 1, 9 and 25 and its mode shape
// 1 - cos(pi y / 2L), in memory, in blocks and by the multifrontal solver,
// with the Sturm check and a shift between two factors; the pinned and the
// fixed-guided columns, the pinned one with skew nodal frames; a permanent
// and a variable load case; the column in tension; a column shortened by a
// prescribed displacement, twice, then LINE; initial stresses at the
// buckling load; a mechanism; the data checks.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr int kElements = 10, kTop = kElements + 1;
constexpr double kL = 4.0, kE = 210.0e9, kA = 0.08, kI = 0.2 * 0.4 * 0.4 * 0.4 / 12, kP = 1.0e6;
const double kPi2EI = std::numbers::pi * std::numbers::pi * kE * kI;
// The cantilever's first factor under P.
const double kCantilever = kPi2EI / (4 * kL * kL * kP);

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// A prescribed value: node, rank of the degree of freedom (1 U, 2 V, 3 the
// rotation), value.
struct Fix {
    int node, rank;
    double value = 0.0;
};

const std::vector<Fix> kClamped = {{1, 1}, {1, 2}, {1, 3}};

// COOR, ELEM and COND of the column along y, node 1 at its base; `frames`
// the REP records of COND, if any.
std::string column(const std::vector<Fix> &fixes, const std::string &frames = "") {
    std::string d = "COOR\n1 0\n" + std::to_string(kTop) + " 2\n";
    for (int i = 0; i <= kElements; ++i) d += "0. " + real(kL * i / kElements) + "\n";
    d += "ELEM\n1 0\n" + std::to_string(kElements) + " 1\n";
    for (int e = 0; e <= kElements; ++e) d += std::to_string(1 + 2 * e) + (e == kElements ? "\n" : " ");
    for (int e = 1; e <= kElements; ++e) d += std::to_string(e) + " " + std::to_string(e + 1) + "\n";
    for (int e = 1; e <= kElements; ++e) d += "PB2\n";
    for (int e = 1; e <= kElements; ++e) d += "1 ";
    d += "\ncolumn\n12 7850. " + real(kE) + " 0.3 " + real(kA) + " " + real(kA * 5 / 6) + " " + real(kI) + " 0.\n";
    d += "COND\n1\n" + frames + "IMP\n";
    for (const Fix &f : fixes)
        d += "2\n1 " + std::to_string(f.node) + "\n" + std::to_string(f.rank) + "\n" + real(f.value) + "\n";
    return d + "0\n";
}

// A load case of the vertical force fy at the top.
std::string load_case(double fy) {
    return "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(kTop) + "\n2\n" + real(fy) + "\n0\n";
}

struct Flam {
    double vd = 0.0;
    int nvalp = 3, nse = 0;
    double tol = 1e-10;
    int niter = 50, iverif = 0, mexe = 1;
    std::string options;
    std::string text() const {
        return "FLAM\n" + std::to_string(mexe) + "\n" + real(vd) + "\n" + std::to_string(nvalp) + "\n" +
               std::to_string(nse) + "\n" + real(tol) + "\n" + std::to_string(niter) + "\n" + std::to_string(iverif) +
               "\n" + options;
    }
};

// The load factors of the mode pages, in order.
std::vector<double> factors(const std::string &listing) {
    std::vector<double> out;
    const std::string head = "BUCKLING MODE number", label = "Load factor =";
    for (std::size_t at = listing.find(head); at != std::string::npos; at = listing.find(head, at + 1)) {
        const std::size_t v = listing.find(label, at);
        out.push_back(std::stod(listing.substr(v + label.size(), listing.find('\n', v) - v - label.size())));
    }
    return out;
}

// The stored sets of a run, which must be `n` "BucklingLoad" sets.
std::vector<Rsv4Set> buckling_sets(const Study &study, std::size_t n) {
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), n);
    for (std::size_t m = 0; m < f.sets.size(); ++m) {
        EXPECT_EQ(f.sets[m].type(), "BucklingLoad");
        EXPECT_EQ(f.sets[m].number(), static_cast<int>(m + 1));
    }
    return f.sets;
}

// Value `rank` (0 U, 1 V, 2 the rotation) of `node` in a set's nodal block.
float nodal(const Rsv4Set &set, int node, int rank) {
    const Rsv4Block *b = set.find("NodesByGroup", 1);
    if (b == nullptr) return NAN;
    return b->values.at(static_cast<std::size_t>(3 * (node - 1) + rank));
}

// Axial force N at node 1 of element e in a set's element block (each
// element's share: 0, 1, then N, T, M at node 1, node 2 and the middle).
float axial_force(const Rsv4Set &set, int e) {
    const Rsv4Block *b = set.find("ElementsByGroup", 1);
    if (b == nullptr) return NAN;
    return b->values.at(static_cast<std::size_t>(11 * (e - 1) + 2));
}

void expect_factors(const std::vector<double> &found, const std::vector<double> &expected, double tolerance,
                    const std::string &what) {
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_NEAR(found[r], expected[r], tolerance * std::fabs(expected[r])) << what << " factor " << r + 1;
}

// The cantilever's first mode, normalised by its tip value: 1 - cos(pi y /
// 2L) within 1 % of the tip value, the clamped base at rest.
void expect_cantilever_shape(const Rsv4Set &set) {
    const double tip = nodal(set, kTop, 0);
    ASSERT_GT(std::fabs(tip), 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nodal(set, 1, i), 0.0f);
    for (int node = 2; node <= kTop; ++node) {
        const double y = kL * (node - 1) / kElements;
        EXPECT_NEAR(nodal(set, node, 0) / tip, 1 - std::cos(std::numbers::pi * y / (2 * kL)), 0.01) << node;
    }
}

TEST(FlamWholeRun, CantileverInMemoryInBlocksByTheMultifrontalSolverAndWithAShift) {
    Flam f;
    f.iverif = 1;
    const std::string data = "EXEC\nGEFI\n0 2\n" + column(kClamped) + load_case(-kP) + "IMPR\n2 2\n" + f.text() +
                             "STOP\n";
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const std::vector<double> lambda = factors(listing);
    expect_factors(lambda, {kCantilever, 9 * kCantilever, 25 * kCantilever}, 1e-3, "memory");
    // The Sturm check finds the three between its bounds, none below.
    EXPECT_EQ(printed_count(listing, "Number of eigen values between"), 3) << listing;
    EXPECT_EQ(printed_count(listing, "Number of eigen values smaller than"), 0) << listing;
    EXPECT_EQ(count(study.screen, "Load factor (Mode number"), 3) << study.screen;
    EXPECT_EQ(listing.find("NEGATIVE FACTOR"), std::string::npos);

    // One set per mode: the factor, the stored shape (the printed one
    // reversed) and the state at the buckling load, N = -lambda P.
    const std::vector<Rsv4Set> sets = buckling_sets(study, 3);
    ASSERT_EQ(sets.size(), 3u);
    expect_cantilever_shape(sets[0]);
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_NEAR(sets[m].head.v[0], lambda[m], 1e-6 * lambda[m]);
        for (int e = 1; e <= kElements; ++e)
            EXPECT_NEAR(axial_force(sets[m], e), -lambda[m] * kP, 1e-5 * lambda[m] * kP) << m << " " << e;
    }
    const std::size_t page = listing.find("BUCKLING MODE number  1");
    const std::size_t tip_line = listing.find("\n          11 ", page);
    ASSERT_NE(tip_line, std::string::npos) << listing;
    EXPECT_NEAR(std::stod(listing.substr(tip_line + 14, 15)), -nodal(sets[0], kTop, 0),
                1e-6 * std::fabs(nodal(sets[0], kTop, 0)));

    // In blocks of a small pool: the same results, bit for bit.
    std::ofstream(study.dir / "DEDIVA") << "150 20000\n";
    study.screen.clear();
    ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
    const std::string blocked = study.read("etude_calc.list");
    EXPECT_NE(blocked.find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(factors(blocked), lambda);
    const std::vector<Rsv4Set> blocked_sets = buckling_sets(study, 3);
    for (std::size_t m = 0; m < blocked_sets.size() && m < sets.size(); ++m)
        for (const char *kind : {"NodesByGroup", "ElementsByGroup"})
            EXPECT_EQ(blocked_sets[m].find(kind, 1)->values, sets[m].find(kind, 1)->values) << kind << m;
    keep_on_failure(study);

    // The multifrontal solver: the same factors to the printed digits, the
    // Sturm check off.
    Flam mul = f;
    mul.options = "MUL\n1 0\n";
    const Study sparse = run_voran("EXEC\n" + column(kClamped) + load_case(-kP) + mul.text() + "STOP\n");
    ASSERT_EQ(sparse.exit_status, 0) << sparse.screen;
    const std::string sparse_listing = sparse.read("etude_calc.list");
    expect_factors(factors(sparse_listing), lambda, 1e-7, "multifrontal");
    EXPECT_NE(sparse_listing.find("Option IVERIF=1 is not compatible with MULTIFRONTAL SOLVER\n --> IVERIF=0"),
              std::string::npos);
    EXPECT_EQ(sparse_listing.find("Number of eigen values between"), std::string::npos);
    keep_on_failure(sparse);

    // A shift between the first two factors: the two nearest it.
    Flam shifted = f;
    shifted.vd = 100.0;
    shifted.nvalp = 2;
    const Study shift = run_voran("EXEC\n" + column(kClamped) + load_case(-kP) + shifted.text() + "STOP\n");
    ASSERT_EQ(shift.exit_status, 0) << shift.screen;
    const std::string shift_listing = shift.read("etude_calc.list");
    expect_factors(factors(shift_listing), {lambda[0], lambda[1]}, 1e-7, "shifted");
    EXPECT_NE(shift.screen.find("factorisation"), std::string::npos);
    EXPECT_EQ(printed_count(shift_listing, "Number of eigen values between"), 2) << shift_listing;
    keep_on_failure(shift);
}

struct SupportCase {
    const char *name;
    std::vector<Fix> fixes;
    double factor; // the first factor under P
};

class FlamSupports : public ::testing::TestWithParam<SupportCase> {};

TEST_P(FlamSupports, FirstFactorIsEulersLoad) {
    const SupportCase &c = GetParam();
    Flam f;
    f.nvalp = 1;
    const Study study = run_voran("EXEC\n" + column(c.fixes) + load_case(-kP) + f.text() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    expect_factors(factors(study.read("etude_calc.list")), {c.factor}, 1e-3, c.name);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    FlamWholeRun, FlamSupports,
    ::testing::Values(SupportCase{"PinnedPinned", {{1, 1}, {1, 2}, {kTop, 1}}, kPi2EI / (kL * kL * kP)},
                      SupportCase{"FixedBaseGuidedTop", {{1, 1}, {1, 2}, {1, 3}, {kTop, 1}, {kTop, 3}},
                                  4 * kPi2EI / (kL * kL * kP)}),
    [](const auto &info) { return std::string(info.param.name); });

// The pinned column with skew frames at two of its free nodes (30 degrees
// at node 4, -50 at node 8): their values are solved in the frames, the
// axial force of the four beams that meet them is taken in global axes, and
// the first factor stays Euler's.
TEST(FlamWholeRun, SkewNodalFramesKeepEulersLoad) {
    Flam f;
    f.nvalp = 1;
    const std::string frames = "REP\n2\n4 8\n2\n30.\n-50.\n1 2\n";
    const Study study =
        run_voran("EXEC\n" + column({{1, 1}, {1, 2}, {kTop, 1}}, frames) + load_case(-kP) + f.text() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    expect_factors(factors(study.read("etude_calc.list")), {kPi2EI / (kL * kL * kP)}, 1e-3, "skew frames");
    keep_on_failure(study);
}

// 10 MN permanent, 1 MN variable: the variable load's factor is
// (P_cr - 10 MN) / 1 MN, the state at it N = -(10 MN + lambda 1 MN); the
// skyline path in memory and in blocks, and the multifrontal one.
TEST(FlamWholeRun, PermanentAndVariableLoadCases) {
    const double expected = (kCantilever * kP - 10 * kP) / kP;
    struct Path {
        const char *name, *options, *dediva;
    };
    for (const Path &p : {Path{"memory", "", ""}, Path{"blocks", "", "150 20000\n"}, Path{"mul", "MUL\n1 0\n", ""}}) {
        Flam f;
        f.nvalp = 2;
        f.options = p.options;
        const StudyFiles files = *p.dediva ? StudyFiles{{"DEDIVA", p.dediva}} : StudyFiles{};
        const Study study = run_voran_with("EXEC\n" + column(kClamped) + load_case(-10 * kP) + load_case(-kP) +
                                               f.text() + "STOP\n",
                                           files);
        ASSERT_EQ(study.exit_status, 0) << p.name << study.screen;
        const std::vector<double> lambda = factors(study.read("etude_calc.list"));
        ASSERT_EQ(lambda.size(), 2u) << p.name;
        EXPECT_NEAR(lambda[0], expected, 1e-3 * expected) << p.name;
        EXPECT_NEAR(lambda[1], (9 * kCantilever * kP - 10 * kP) / kP, 1e-3 * lambda[1]) << p.name;
        EXPECT_NE(study.screen.find("K-Kg1-VD*Kg2 matrix factorisation"), std::string::npos) << p.name;
        const std::vector<Rsv4Set> sets = buckling_sets(study, 2);
        ASSERT_EQ(sets.size(), 2u);
        expect_cantilever_shape(sets[0]);
        for (int e = 1; e <= kElements; ++e)
            EXPECT_NEAR(axial_force(sets[0], e), -(10 + lambda[0]) * kP, 1e-5 * kCantilever * kP) << p.name << e;
        keep_on_failure(study);
    }
}

// Under tension every factor is negative: the two of smallest magnitude
// are the compression ones reversed, each flagged, with the compression
// mode's shape; the Sturm check gives way to its notice.
TEST(FlamWholeRun, ColumnInTensionHasNegativeFactorsOnly) {
    Flam f;
    f.nvalp = 2;
    f.iverif = 1;
    const Study study = run_voran("EXEC\n" + column(kClamped) + load_case(kP) + f.text() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    expect_factors(factors(listing), {-kCantilever, -9 * kCantilever}, 1e-3, "tension");
    EXPECT_EQ(count(listing, "NEGATIVE FACTOR : LOAD CASE WITHOUT BUCKLING MODE"), 2) << listing;
    EXPECT_EQ(count(study.screen, "NEGATIVE FACTOR : LOAD CASE WITHOUT BUCKLING MODE"), 2) << study.screen;
    EXPECT_NE(study.screen.find("     Il y a des facteurs de charge negatifs :\n  ---> pas de verification"),
              std::string::npos)
        << study.screen;
    EXPECT_EQ(listing.find("Number of eigen values between"), std::string::npos);
    EXPECT_NE(listing.find("no positive load factor among the 2 found"), std::string::npos) << listing;
    const std::vector<Rsv4Set> sets = buckling_sets(study, 2);
    ASSERT_EQ(sets.size(), 2u);
    expect_cantilever_shape(sets[0]);
    keep_on_failure(study);
}

// The top shortened by delta (N = E A delta / L = 1 MN) is the only load:
// the state at the factor scales the prescribed value too (N = -lambda 1 MN
// everywhere).  FLAM twice, each with its own data, then LINE, which gives
// what it gives alone: FLAM leaves the prescribed values and its files as
// it found them.
TEST(FlamWholeRun, ModulesAfterFlamRunWithTheirOwnData) {
    const double delta = kP * kL / (kE * kA);
    std::vector<Fix> fixes = kClamped;
    fixes.push_back({kTop, 2, -delta});
    const std::string model = column(fixes) + load_case(0.0);
    const std::string line = "LINE\n1\n0 0\nCHO\n2\ncho.bin\n";
    Flam first, second;
    first.nvalp = 1;
    second.nvalp = 2;
    second.vd = -5.0;
    const Study both = run_voran("EXEC\n" + model + first.text() + second.text() + line + "STOP\n");
    ASSERT_EQ(both.exit_status, 0) << both.screen;
    const std::string listing = both.read("etude_calc.list");
    EXPECT_EQ(count(listing, "ANALYSIS OF A LINEAR BUCKLING PROBLEM"), 2);
    const std::vector<double> lambda = factors(listing);
    expect_factors(lambda, {kCantilever, kCantilever, 9 * kCantilever}, 1e-3, "two FLAM");
    EXPECT_NE(both.screen.find("calling module LINE"), std::string::npos);
    const Study alone = run_voran("EXEC\n" + model + line + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    EXPECT_EQ(both.read("cho.bin"), alone.read("cho.bin"));
    EXPECT_FALSE(alone.read("cho.bin").empty());
    keep_on_failure(both);
    keep_on_failure(alone);

    // The results file holds the sets of the last module: FLAM alone.
    const Study flam = run_voran("EXEC\n" + model + first.text() + "STOP\n");
    ASSERT_EQ(flam.exit_status, 0) << flam.screen;
    const std::vector<Rsv4Set> sets = buckling_sets(flam, 1);
    ASSERT_EQ(sets.size(), 1u);
    for (int e = 1; e <= kElements; ++e)
        EXPECT_NEAR(axial_force(sets[0], e), -lambda[0] * kP, 1e-5 * lambda[0] * kP) << e;
    // The mode does not move the shortened top along the column.
    EXPECT_EQ(nodal(sets[0], kTop, 1), 0.0f);
    EXPECT_NE(nodal(sets[0], kTop, 0), 0.0f);
    keep_on_failure(flam);
}

// Beside the column, a plane-strain block held at every node carries the
// initial stresses of a restrained thermal expansion (load type SIG) in the
// same case: it changes no factor, and its stresses at the buckling load are
// lambda times those that LINE gives for the case.
TEST(FlamWholeRun, InitialStressesOfTheCaseScaleWithTheFactor) {
    std::string d = "COOR\n1 0\n" + std::to_string(kTop + 8) + " 2\n";
    for (int i = 0; i <= kElements; ++i) d += "0. " + real(kL * i / kElements) + "\n";
    d += "2. 0.\n3. 0.\n3. 1.\n2. 1.\n2.5 0.\n3. 0.5\n2.5 1.\n2. 0.5\n";
    d += "ELEM\n1 0\n" + std::to_string(kElements + 1) + " 2\n";
    for (int e = 0; e <= kElements; ++e) d += std::to_string(1 + 2 * e) + " ";
    d += std::to_string(1 + 2 * kElements + 8) + "\n";
    for (int e = 1; e <= kElements; ++e) d += std::to_string(e) + " " + std::to_string(e + 1) + "\n";
    for (int k = 1; k <= 8; ++k) d += std::to_string(kTop + k) + " ";
    d += "\n";
    for (int e = 1; e <= kElements; ++e) d += "PB2\n";
    d += "MBQ8\n";
    for (int e = 1; e <= kElements; ++e) d += "1 ";
    d += "2\ncolumn\n12 7850. " + real(kE) + " 0.3 " + real(kA) + " " + real(kA * 5 / 6) + " " + real(kI) +
         " 0.\nblock\n1 1 0. 2.E5 0.3\nCOND\n1\nIMP\n";
    for (int r = 1; r <= 3; ++r) d += "2\n1 1\n" + std::to_string(r) + "\n0.\n";
    for (int k = 1; k <= 8; ++k)
        for (int r = 1; r <= 2; ++r) d += "2\n1 " + std::to_string(kTop + k) + "\n" + std::to_string(r) + "\n0.\n";
    d += "0\nCHAR\n1\nSIG\n0 1\n2\n0\n" + std::to_string(kTop + 8) + "*70.\n20. 0. 1.E-5\nSOL\n0\n2\n1 " +
         std::to_string(kTop) + "\n2\n" + real(-kP) + "\n0\n";
    Flam f;
    f.nvalp = 1;
    const Study flam = run_voran("EXEC\n" + d + f.text() + "STOP\n");
    ASSERT_EQ(flam.exit_status, 0) << flam.screen;
    const std::vector<double> lambda = factors(flam.read("etude_calc.list"));
    expect_factors(lambda, {kCantilever}, 1e-3, "with the block");
    const Study line = run_voran("EXEC\n" + d + "LINE\n1\n0 0\nSTOP\n");
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const Rsv4File at_factor = read_rsv4(flam.read("etude_calc.rsv4")), at_load = read_rsv4(line.read("etude_calc.rsv4"));
    ASSERT_TRUE(at_factor.ok && at_load.ok && !at_factor.sets.empty() && !at_load.sets.empty());
    const Rsv4Block *scaled = at_factor.sets[0].find("ElementsByGroup", 2);
    const Rsv4Block *reference = at_load.sets[0].find("ElementsByGroup", 2);
    ASSERT_TRUE(scaled != nullptr && reference != nullptr);
    ASSERT_EQ(scaled->values.size(), reference->values.size());
    int stresses = 0;
    for (std::size_t i = 0; i < reference->values.size(); ++i) {
        if (std::fabs(reference->values[i]) < 1.0) continue;
        EXPECT_NEAR(scaled->values[i], lambda[0] * reference->values[i], 1e-5 * lambda[0] * 250.0) << i;
        ++stresses;
    }
    EXPECT_GT(stresses, 0);
    keep_on_failure(flam);
    keep_on_failure(line);
}

// A column pinned at its base only is a mechanism: its stiffness has a
// vanishing pivot, which stops the run rather than give meaningless modes.
TEST(FlamWholeRun, MechanismStopsWithMessage100) {
    const Study study = run_voran("EXEC\n" + column({{1, 1}, {1, 2}}) + load_case(-kP) + Flam{}.text() + "STOP\n");
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n");
    EXPECT_NE(study.screen.find("STOP in EXFLAM"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

TEST(FlamWholeRun, UnconvergedFactorsCarryTheirTitle) {
    Flam f;
    f.niter = 1;
    const Study study = run_voran("EXEC\n" + column(kClamped) + load_case(-kP) + f.text() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(count(study.read("etude_calc.list"), "CONVERGENCE NOT REACHED FOR THIS EIGEN VALUE"), 3);
    keep_on_failure(study);
}

// The data of short runs: the checks, the defaults and the option lines.
struct DataCase {
    const char *name;
    std::string run;   // "TEST" or "EXEC"
    int cases;         // load cases before FLAM
    std::string flam;  // the module's records and options
    int status;        // exit status
    std::vector<std::string> texts; // found on the listing, the screen or in the status file
    double factor = 0; // when not 0, the first factor printed
};

class FlamData : public ::testing::TestWithParam<DataCase> {};

TEST_P(FlamData, ChecksAndDefaults) {
    const DataCase &c = GetParam();
    std::string data = c.run + "\n" + column(kClamped);
    for (int k = 0; k < c.cases; ++k) data += load_case(-kP);
    const Study study = run_voran(data + c.flam + "STOP\n", {"etude", "calc", c.run == "TEST" ? "T" : "E"});
    EXPECT_EQ(study.exit_status, c.status) << study.screen;
    const std::string all = study.read("etude_calc.list") + study.screen + study.read("etude_calc.mesg");
    for (const std::string &text : c.texts) EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    if (c.factor != 0) {
        const std::vector<double> lambda = factors(study.read("etude_calc.list"));
        ASSERT_FALSE(lambda.empty());
        EXPECT_NEAR(lambda[0], c.factor, 1e-3 * c.factor);
    }
    keep_on_failure(study);
}

const std::string kRecords = "0\n0.\n3\n0\n1.E-10\n50\n0\n";

INSTANTIATE_TEST_SUITE_P(
    FlamWholeRun, FlamData,
    ::testing::Values(
        DataCase{"NoLoadCase", "TEST", 0, "FLAM\n" + kRecords, 1, {"NCHAR = 0", "STOP in EXFLAM", " 1001"}},
        DataCase{"ThreeLoadCases", "TEST", 3, "FLAM\n" + kRecords, 1, {"NCHAR = 3", " 1001"}},
        DataCase{"ThreeLoadCasesInExec", "EXEC", 3, "FLAM\n" + kRecords, 1, {"NCHAR = 3", " 1001"}},
        DataCase{"PositiveShiftWithTheMultifrontalSolver",
                 "TEST",
                 1,
                 "FLAM\n0\n0.5\n3\n0\n0.\n0\n0\nMUL\n1 0\n",
                 1,
                 {"Option VD > 0.  is not compatible with MULTIFRONTAL SOLVER", "STOP in BLFLAM", "  433"}},
        DataCase{"NegativeShiftWithTheMultifrontalSolver",
                 "EXEC",
                 1,
                 "FLAM\n0\n-1.\n1\n0\n1.E-10\n50\n0\nMUL\n1 0\n",
                 0,
                 {},
                 kCantilever},
        DataCase{"AnyCheckOffWithTheMultifrontalSolver",
                 "TEST",
                 1,
                 "FLAM\n0\n0.\n3\n0\n0.\n0\n2\nMULTI\n1 0\n",
                 0,
                 {" --> IVERIF=0"}},
        DataCase{"DefaultSubspaceToleranceAndIterations", "EXEC", 1, "FLAM\n0\n0.\n2\n0\n0.\n0\n0\n", 0, {},
                 kCantilever},
        DataCase{"SubspaceBelowThePairs", "TEST", 1, "FLAM\n0\n0.\n4\n2\n0.\n0\n0\n", 0,
                 {"NSE = 2 below NVALP, raised to 8"}},
        DataCase{"NegativeNvalp", "TEST", 1, "FLAM\n0\n0.\n-1\n0\n0.\n0\n0\n", 1, {"NVALP = -1", " 1001"}},
        DataCase{"NegativeNse", "TEST", 1, "FLAM\n0\n0.\n3\n-2\n0.\n0\n0\n", 1, {"NSE = -2", " 1001"}},
        DataCase{"NegativeTolerance", "TEST", 1, "FLAM\n0\n0.\n3\n0\n-1.E-6\n0\n0\n", 1, {"TOL", " 1001"}},
        DataCase{"NegativeIterations", "TEST", 1, "FLAM\n0\n0.\n3\n0\n0.\n-5\n0\n", 1, {"NITER = -5", " 1001"}},
        DataCase{"MissingRecord", "TEST", 1, "FLAM\n0\n0.\n3\n0\n0.\n0\n", 1, {"IVERIF", " 1000"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
