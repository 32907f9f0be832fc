// Whole runs of module AXIF on a thick cylinder (inner radius a, outer b,
// one row of AXQ8 rings, u_z held everywhere: plane strain; the outer face
// held in u_r and u_theta).  A uniform internal pressure (harmonic 0) gives
// u(r) = C (r - b^2/r) with C = -p / (2(lambda + mu) + 2 mu b^2/a^2); a
// pressure p cos(theta) is harmonic 1 alone and recombines on the planes 0,
// 90 and 180 degrees as +u, the circumferential part alone, -u; p sin(theta)
// is the same field turned by 90 degrees; the harmonic file keeps one record
// (1, 1, U) and a later AXIF reading it back gives the same planes and its
// "Fourier" set; the matrix in blocks gives the in-memory planes; a TEST run
// prints the sampled decomposition; data errors stop the run.  The bore
// moved by a prescribed displacement gives on every plane the displacements
// and stresses of LINE on the same mesh of family 1 in axisymmetry, and
// Lame's field; a model whose nodes do not all carry three degrees of
// freedom is refused.  The patch test of every plane shape of the family
// (harmonic 0, a linear field prescribed on the boundary of a distorted
// mesh); a group that fixes its harmonic within the run's range against the
// same run with the module's harmonic, and one past the highest harmonic or
// negative refused.
#include "results_reader.hpp"
#include "solid_meshes.hpp"
#include "study.hpp"
#include "tests/support/thick_cylinder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kA = 1.0, kB = 2.0, kH = 0.25, kYoung = 1000.0, kNu = 0.3, kP = 1.0;
constexpr int kN = 8; // rings
constexpr double kPi = std::numbers::pi;

int bottom(int k) { return 1 + k; }              // k = 0..2N, r = a + k d / 2
int middle(int i) { return 2 * kN + 2 + i; }     // i = 0..N, r = a + i d
int top(int k) { return 3 * kN + 3 + k; }        // k = 0..2N
constexpr int kNodes = 5 * kN + 3;
double radius_of_bottom(int k) { return kA + k * (kB - kA) / (2.0 * kN); }

std::string cylinder() {
    const double d = (kB - kA) / kN;
    std::ostringstream s;
    s.precision(17);
    s << "COOR\n1 0\n" << kNodes << " 2\n";
    for (int k = 0; k <= 2 * kN; ++k) s << kA + k * d / 2 << " 0\n";
    for (int i = 0; i <= kN; ++i) s << kA + i * d << ' ' << kH / 2 << '\n';
    for (int k = 0; k <= 2 * kN; ++k) s << kA + k * d / 2 << ' ' << kH << '\n';
    s << "ELEM\n1 0\n" << kN << " 1\n";
    for (int e = 0; e <= kN; ++e) s << 8 * e + 1 << (e == kN ? "\n" : " ");
    for (int e = 0; e < kN; ++e)
        s << bottom(2 * e) << ' ' << bottom(2 * e + 2) << ' ' << top(2 * e + 2) << ' ' << top(2 * e) << ' '
          << bottom(2 * e + 1) << ' ' << middle(e + 1) << ' ' << top(2 * e + 1) << ' ' << middle(e) << '\n';
    for (int e = 0; e < kN; ++e) s << "AXQ8" << (e + 1 == kN ? "\n" : " ");
    for (int e = 0; e < kN; ++e) s << 1 << (e + 1 == kN ? "\n" : " ");
    s << "cylinder\n1 99 1 0.0 " << kYoung << ' ' << kNu << '\n';
    const std::vector<int> outer{bottom(2 * kN), middle(kN), top(2 * kN)};
    std::vector<int> others;
    for (int n = 1; n <= kNodes; ++n)
        if (n != outer[0] && n != outer[1] && n != outer[2]) others.push_back(n);
    s << "COND\n1\nNUL\n2\n" << others.size();
    for (int n : others) s << ' ' << n;
    s << "\n0 1 0\n2\n3 " << outer[0] << ' ' << outer[1] << ' ' << outer[2] << "\n1 1 1\n0\n";
    // The pressure on the inner face as consistent forces of the whole
    // circumference (2 pi a h p), shared 1/6, 4/6, 1/6 along the edge.
    const double f = kP * 2 * kPi * kA * kH;
    s << "CHAR\n1\nSOL\n0\n2\n3 " << bottom(0) << ' ' << middle(0) << ' ' << top(0) << "\n1\n"
      << f / 6 << ' ' << 4 * f / 6 << ' ' << f / 6 << "\n0\n";
    s << "IMPR\n2 2\n";
    return s.str();
}

constexpr double kMu = kYoung / (2 * (1 + kNu)), kLambda = kYoung * kNu / ((1 + kNu) * (1 - 2 * kNu));
constexpr double kC = -kP / (2 * (kLambda + kMu) + 2 * kMu * kB * kB / (kA * kA));

double lame(double r) { return kC * (r - kB * kB / r); }
// Stresses rr, zz, tt of the Lame field in plane strain.
std::vector<double> lame_stresses(double r) {
    const double dudr = kC * (1 + kB * kB / (r * r)), ur = lame(r) / r;
    return {(kLambda + 2 * kMu) * dudr + kLambda * ur, kLambda * (dudr + ur),
            (kLambda + 2 * kMu) * ur + kLambda * dudr};
}

// The plane pages of a listing read as cases (MEXE 0: no harmonic pages).
std::vector<ListingCase> planes_of(const std::string &listing) {
    std::string text = listing;
    const std::string from = "I N   P L A N E   R E S U L T S   Number", to = "L O A D   C A S E   N U M B E R";
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return read_listing_cases(text, 3);
}

std::vector<double> of(const ListingCase &c, int node) {
    const auto it = c.displacements.find(node);
    return it == c.displacements.end() ? std::vector<double>(3, std::nan("")) : it->second;
}

TEST(AxifRun, UniformPressureMatchesLameOnEveryPlane) {
    // MEXE 0, NORDRE 0, two planes, the coefficient A(0) = 1.
    const Study study = run_voran("EXEC\n" + cylinder() + "AXIF\n0\n0\n2\n37.5 250\n0\n0\n0\n1\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 2u) << listing;
    const double scale = std::fabs(lame(kA));
    for (const ListingCase &c : planes)
        for (int k = 0; k <= 2 * kN; ++k) {
            const auto u = of(c, bottom(k));
            EXPECT_NEAR(u[0], lame(radius_of_bottom(k)), 1e-4 * scale) << "node " << bottom(k);
            EXPECT_EQ(u[1], 0.0);
            EXPECT_NEAR(u[2], 0.0, 1e-12);
        }
    // Nodal stresses (rr, zz, tt, rz, rt, zt) within 1 % of the pressure.
    for (const ListingCase &c : planes) {
        ASSERT_EQ(c.group_stresses.size(), 1u);
        for (int k = 0; k <= 2 * kN; ++k) {
            const auto it = c.group_stresses[0].find(bottom(k));
            ASSERT_NE(it, c.group_stresses[0].end()) << bottom(k);
            ASSERT_EQ(it->second.size(), 6u);
            const auto exact = lame_stresses(radius_of_bottom(k));
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(it->second[j], exact[j], 0.01 * kP) << bottom(k) << ' ' << j;
            for (int j = 3; j < 6; ++j) EXPECT_NEAR(it->second[j], 0.0, 1e-9) << bottom(k) << ' ' << j;
        }
    }
    // One harmonic solved: no page for a part.
    EXPECT_EQ(listing.find("HARMONIC NUMBER"), std::string::npos);
    keep_on_failure(study);
}

// G = cos(theta) sampled at 8 angles with NORDRE 2 (harmonics 0 and 2 and the
// antisymmetric part 1 are negligible and skipped), the harmonic file kept;
// then G = sin(theta) by its coefficients; then the kept file read back.
TEST(AxifRun, CosineAndSineLoadsRecombineAsHarmonicOne) {
    std::ostringstream cosine;
    cosine << "AXIF\n0\n2\n3\n0 90 180\n0\n1\nharm.bin\n1\n8\n";
    for (int k = 0; k < 8; ++k) cosine << std::cos(2 * kPi * k / 8) << ' ';
    cosine << '\n';
    const std::string sine = "AXIF\n0\n1\n3\n0 90 180\n0\n0\n0\n0 0 1\n";
    const std::string again = "AXIF\n0\n2\n1\n180\n1\nharm.bin\n";
    const Study study = run_voran("EXEC\n" + cylinder() + cosine.str() + sine + again + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 7u) << listing;

    double largest = 0.0;
    for (int k = 0; k <= 2 * kN; ++k) largest = std::max(largest, std::fabs(of(planes[0], bottom(k))[0]));
    ASSERT_GT(largest, 0.0);
    const double tol = 1e-6 * largest;
    for (int k = 0; k <= 2 * kN; ++k) {
        const int n = bottom(k);
        const auto c0 = of(planes[0], n), c90 = of(planes[1], n), c180 = of(planes[2], n);
        const auto s0 = of(planes[3], n), s90 = of(planes[4], n), s180 = of(planes[5], n);
        const auto r180 = of(planes[6], n);
        // cos: u_r ~ cos, u_theta ~ sin.
        EXPECT_NEAR(c0[2], 0.0, tol) << n;
        EXPECT_NEAR(c90[0], 0.0, tol) << n;
        EXPECT_NEAR(c180[0], -c0[0], tol) << n;
        EXPECT_NEAR(c180[2], 0.0, tol) << n;
        // sin: the cosine field turned by 90 degrees.
        EXPECT_NEAR(s90[0], c0[0], tol) << n;
        EXPECT_NEAR(s90[2], 0.0, tol) << n;
        EXPECT_NEAR(s180[2], c90[2], tol) << n;
        EXPECT_NEAR(s0[0], 0.0, tol) << n;
        EXPECT_NEAR(s0[2], -c90[2], tol) << n;
        // The stored harmonic read back.
        EXPECT_NEAR(r180[0], c180[0], tol) << n;
        EXPECT_NEAR(r180[2], c180[2], tol) << n;
    }
    // The load pushes the inner face outwards on theta = 0, less and less
    // towards the held outer face; the circumferential part is not nought.
    EXPECT_GT(of(planes[0], bottom(0))[0], 0.0);
    EXPECT_EQ(of(planes[0], bottom(2 * kN))[0], 0.0);
    EXPECT_GT(std::fabs(of(planes[1], bottom(0))[2]), 1e-3 * largest);

    // The results file holds the last module's output (each module header
    // starts it again): the AXIF that read the stored file, one "Fourier"
    // set numbered n p = 1 with its nodal and element blocks.
    const Rsv4File rsv4 = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(rsv4.ok);
    EXPECT_EQ(rsv4.file.c[1].substr(0, 4), "AXIF");
    ASSERT_EQ(rsv4.sets.size(), 1u);
    EXPECT_EQ(rsv4.sets[0].type(), "Fourier");
    EXPECT_EQ(rsv4.sets[0].number(), 1);
    EXPECT_FALSE(rsv4.sets[0].blocks.empty());

    // The harmonic file: one record (1, 1, U(1..NEQ)), framed by its length.
    const std::string file = study.read("harm.bin");
    ASSERT_GE(file.size(), 16u);
    auto word = [&](std::size_t at) {
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i) x = (x << 8) | static_cast<unsigned char>(file[at + i]);
        return x;
    };
    const uint32_t length = word(0);
    EXPECT_EQ(file.size(), length + 8u);
    EXPECT_EQ((length - 8) % 8, 0u);
    EXPECT_EQ(word(4), 1u);
    EXPECT_EQ(word(8), 1u);
    EXPECT_EQ(word(4 + length), length);
    keep_on_failure(study);
}

// The same harmonic solves with the matrix cut into blocks on its work file
// (a pool of 1000 words) give the in-memory planes bit for bit.
TEST(AxifRun, BlockedSkylineGivesTheInMemoryPlanes) {
    const std::string data =
        "EXEC\n" + cylinder() + "AXIF\n0\n1\n2\n30 120\n0\n0\n0\n1 0.5 -0.25\nSTOP\n";
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NE(study.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    const auto in_memory = planes_of(study.read("etude_calc.list"));

    std::ofstream(study.dir / "DEDIVA") << "1000 20000\n";
    std::ofstream(study.dir / "etude_calc.data") << data;
    study.screen.clear();
    ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("BLOCK STORAGE"), std::string::npos) << listing;
    const auto blocked = planes_of(listing);
    ASSERT_EQ(in_memory.size(), 2u);
    ASSERT_EQ(blocked.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(in_memory[k].displacements.empty());
        EXPECT_EQ(blocked[k].displacements, in_memory[k].displacements);
        EXPECT_EQ(blocked[k].group_stresses, in_memory[k].group_stresses);
    }
    keep_on_failure(study);
}

struct DataError {
    const char *name;
    const char *axif;   // the module's records
    const char *mode;   // EXEC or TEST
    const char *marker; // a text of the stop on the screen
};

class AxifDataErrors : public ::testing::TestWithParam<DataError> {};

TEST_P(AxifDataErrors, StopTheRun) {
    const DataError &e = GetParam();
    const Study study = run_voran(std::string(e.mode) + "\n" + cylinder() + e.axif + "STOP\n");
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find(e.marker), std::string::npos) << study.screen;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Axif, AxifDataErrors,
    ::testing::Values(DataError{"IrepOutOfRange", "AXIF\n0\n0\n0\n2\n", "EXEC", "IREP"},
                      DataError{"IstkOutOfRange", "AXIF\n0\n0\n0\n0\n3\n", "EXEC", "ISTK"},
                      DataError{"NtetaNotAPowerOfTwo", "AXIF\n0\n0\n0\n0\n0\n1\n6\n1 1 1 1 1 1\n", "TEST",
                                "NTETA"},
                      DataError{"NtetaBelowTwiceTheHarmonics", "AXIF\n0\n2\n0\n0\n0\n1\n4\n1 1 1 1\n", "TEST",
                                "NTETA"},
                      DataError{"MissingHarmonicFile", "AXIF\n0\n0\n0\n1\nnowhere.bin\n", "TEST", "nowhere.bin"},
                      DataError{"MorePlanesThanTheTable", "AXIF\n0\n0\n501\n0\n", "TEST", "NPLAN"},
                      DataError{"NegativeHighestHarmonic", "AXIF\n0\n-1\n0\n0\n0\n", "TEST", "NORDRE"},
                      // The listing names harmonics in three digits.
                      DataError{"HighestHarmonicPastTheCounts", "AXIF\n0\n2147483647\n0\n0\n0\n", "TEST",
                                " **** AXIF NORDRE = 2147483647 incorrect value, at most 999 ****"},
                      DataError{"HighestHarmonicJustPastTheListing", "AXIF\n0\n1000\n0\n0\n0\n", "TEST",
                                " **** AXIF NORDRE = 1000 incorrect value, at most 999 ****"},
                      // A large NORDRE that the coefficients cannot fill stops at the end of the file.
                      DataError{"CoefficientsShortOfAHighHarmonic", "AXIF\n0\n999\n0\n0\n0\n0\n1 0\n", "EXEC",
                                "A(0), (A(N),B(N)) N=1,NORDRE"},
                      DataError{"ShortCoefficientRecord", "AXIF\n0\n1\n0\n0\n0\n0\n1 0\n", "EXEC",
                                "A(0), (A(N),B(N)) N=1,NORDRE"}),
    [](const auto &info) { return std::string(info.param.name); });

// A TEST run reads and prints the decomposition and solves nothing.
TEST(AxifRun, TestRunPrintsTheSampledDecompositionOnly) {
    const Study study = run_voran("TEST\n" + cylinder() +
                                  "AXIF\n1\n1\n0\n0\n0\n1\n4\n3 1 -1 1\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    // G = 1 + 2 cos(theta) sampled at 0, 90, 180, 270 degrees: X0 = 4,
    // X2 = 3 - 1 - 1 - 1 = 0, X1 = 3 - (-1) = 4 (real): A(0) = 1, A(1) = 2.
    // (the sign of a zero imaginary part is the transform's).
    EXPECT_NE(listing.find("Coefficients of G(TETA)                                      4.00000E+00  0.00000E+00  "
                           "4.00000E+00"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("                     0      1.00000E+00      0.00000E+00"), std::string::npos) << listing;
    EXPECT_NE(listing.find("                     1      2.00000E+00"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Computation of harmonic"), std::string::npos);
    keep_on_failure(study);
}

// The bore moved by delta, no load case, NORDRE 1, planes at 0 and 60
// degrees: the prescribed values enter the axisymmetric part alone, so both
// planes show LINE's solution of the same mesh of MBQ8 in axisymmetry
// (displacements and rr, zz, tt stresses to the printed digits) and Lame's
// field.
TEST(AxifRun, PrescribedBoreGivesTheSolutionOfLineOnEveryPlane) {
    const testing::ThickCylinder cyl;
    const Study line = run_voran("EXEC\n" + cyl.data("MBQ8") + "IMPR\n2 2\nLINE\n0\n0 0\nSTOP\n");
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const auto reference = read_listing_cases(line.read("etude_calc.list"), 2);
    ASSERT_EQ(reference.size(), 1u);
    const Study axif = run_voran("EXEC\n" + cyl.data("AXQ8") + "IMPR\n2 2\nAXIF\n0\n1\n2\n0 60\n0\n0\nSTOP\n");
    ASSERT_EQ(axif.exit_status, 0) << axif.screen;
    const auto planes = planes_of(axif.read("etude_calc.list"));
    ASSERT_EQ(planes.size(), 2u);

    const ListingCase &ref = reference[0];
    ASSERT_EQ(ref.group_stresses.size(), 1u);
    double smax = 0.0;
    for (const auto &[n, sig] : ref.group_stresses[0])
        for (double v : sig) smax = std::max(smax, std::fabs(v));
    for (const ListingCase &c : planes) {
        ASSERT_EQ(c.displacements.size(), ref.displacements.size());
        for (const auto &[n, u] : ref.displacements) {
            const auto got = of(c, n);
            EXPECT_NEAR(got[0], u[0], 1e-6 * cyl.delta) << "node " << n;
            EXPECT_NEAR(got[1], u[1], 1e-6 * cyl.delta) << "node " << n;
            EXPECT_EQ(got[2], 0.0) << "node " << n;
        }
        for (int k = 0; k <= 2 * cyl.n; ++k) {
            const double exact = cyl.lame(cyl.radius_of_bottom(k));
            EXPECT_NEAR(of(c, cyl.bottom(k))[0], exact, 0.005 * std::fabs(exact)) << "node " << cyl.bottom(k);
        }
        // Family 11 prints rr, zz, tt, rz, rt, zt; family 1 rr, zz, rz, tt.
        ASSERT_EQ(c.group_stresses.size(), 1u);
        for (const auto &[n, sig] : ref.group_stresses[0]) {
            const auto it = c.group_stresses[0].find(n);
            ASSERT_NE(it, c.group_stresses[0].end()) << n;
            ASSERT_EQ(it->second.size(), 6u);
            EXPECT_NEAR(it->second[0], sig[0], 1e-5 * smax) << "node " << n;
            EXPECT_NEAR(it->second[1], sig[1], 1e-5 * smax) << "node " << n;
            EXPECT_NEAR(it->second[2], sig[3], 1e-5 * smax) << "node " << n;
        }
    }
    // Harmonic 1 carries nothing: the planes are the same.
    EXPECT_EQ(planes[1].displacements, planes[0].displacements);
    EXPECT_EQ(planes[1].group_stresses, planes[0].group_stresses);
    keep_on_failure(line);
    keep_on_failure(axif);
}

// Nodes of another family in the model (a triangle of family 1, two degrees
// of freedom a node): the components of a node would not be where the
// harmonic loads take them.
TEST(AxifRun, NodesWithoutThreeDegreesOfFreedomAreRefused) {
    const testing::ThickCylinder cyl;
    const Study study = run_voran("TEST\n" + cyl.data("AXQ8", true) + "AXIF\n0\n0\n0\n0\n0\nSTOP\n",
                                  {"etude", "calc", "T"});
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find(" STOP in BLAXIF : module AXIF needs three degrees of freedom at every node; node " +
                                std::to_string(cyl.nodes() + 1) + " has 2"),
              std::string::npos)
        << study.screen;
    keep_on_failure(study);
}

// ------------------------------------------------- groups fixing a harmonic

// The cylinder's group with its record "IMOD NHAR ISYM RHO YNG POISS".
std::string cylinder_fixing(int nhar, int isym) {
    std::string data = cylinder();
    std::ostringstream from, to;
    from.precision(17);
    to.precision(17);
    from << "cylinder\n1 99 1 0.0 " << kYoung << ' ' << kNu << '\n';
    to << "cylinder\n1 " << nhar << ' ' << isym << " 0.0 " << kYoung << ' ' << kNu << '\n';
    const std::size_t at = data.find(from.str());
    EXPECT_NE(at, std::string::npos);
    return data.replace(at, from.str().size(), to.str());
}

// The pressure p cos(theta), NORDRE 1, planes 0 and 60 degrees: a group that
// fixes harmonic 1 (symmetric) is the harmonic the load holds, and gives the
// planes of the group that takes the module's harmonics.
TEST(AxifRun, GroupFixingAHarmonicWithinTheRunKeepsIt) {
    const std::string axif = "AXIF\n0\n1\n2\n0 60\n0\n0\n0\n0 1 0\nSTOP\n";
    const Study free_group = run_voran("EXEC\n" + cylinder() + axif);
    const Study fixed_group = run_voran("EXEC\n" + cylinder_fixing(1, 1) + axif);
    ASSERT_EQ(free_group.exit_status, 0) << free_group.screen;
    ASSERT_EQ(fixed_group.exit_status, 0) << fixed_group.screen;
    const auto expected = planes_of(free_group.read("etude_calc.list"));
    const auto got = planes_of(fixed_group.read("etude_calc.list"));
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_GT(std::fabs(of(expected[0], bottom(0))[0]), 0.0);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(got[k].displacements, expected[k].displacements) << "plane " << k;
        EXPECT_EQ(got[k].group_stresses, expected[k].group_stresses) << "plane " << k;
    }
    keep_on_failure(free_group);
    keep_on_failure(fixed_group);
}

// A harmonic above the run's highest is one the run neither loads nor
// recombines, and a negative one turns u_theta over: both are refused as
// read, naming the group and the numbers.
TEST(AxifRun, GroupHarmonicOutOfTheRunIsRefused) {
    const std::string axif = "AXIF\n0\n1\n1\n0\n0\n0\n0\n0 1 0\nSTOP\n";
    const Study above = run_voran("EXEC\n" + cylinder_fixing(3, 1) + axif);
    EXPECT_EQ(above.exit_status, 1) << above.screen;
    EXPECT_NE(above.screen.find(" **** AXIF NHAR = 3 incorrect value, at most NORDRE = 1 ****"), std::string::npos)
        << above.screen;
    EXPECT_NE(above.screen.find("READING PROPERTIES OF GROUP:       1"), std::string::npos) << above.screen;
    EXPECT_EQ(above.read("etude_calc.list").find("Computation of harmonic"), std::string::npos);

    const Study negative = run_voran("EXEC\n" + cylinder_fixing(-2, 1) + axif);
    EXPECT_EQ(negative.exit_status, 1) << negative.screen;
    EXPECT_NE(negative.screen.find("NHAR = -2 incorrect value"), std::string::npos) << negative.screen;
    EXPECT_NE(negative.screen.find(" STOP in PREL11"), std::string::npos) << negative.screen;
    keep_on_failure(above);
    keep_on_failure(negative);
}

// ------------------------------------------------------------ patch test

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16E", v);
    return b;
}

// COOR, ELEM (one group, IMOD NHAR ISYM RHO YNG POISS as `material`) and
// COND holding every boundary node at `field`; then IMPR.
std::string patch_model(const Mesh &m, const std::string &material,
                        const std::function<std::array<double, 3>(const Vec3 &)> &field,
                        const std::function<bool(const Vec3 &)> &held) {
    std::ostringstream s;
    s << "COOR\n1 0\n" << m.nnt() << " 2\n";
    for (const Vec3 &p : m.x) s << real(p[0]) << ' ' << real(p[1]) << '\n';
    s << "ELEM\n1 0\n" << m.elements.size() << " 1\n1";
    int next = 1;
    for (const Element &e : m.elements) s << ' ' << (next += static_cast<int>(e.nodes.size()));
    s << '\n';
    for (const Element &e : m.elements) {
        for (int n : e.nodes) s << n << ' ';
        s << '\n';
    }
    for (const Element &e : m.elements) s << e.type << '\n';
    for (size_t e = 0; e < m.elements.size(); ++e) s << "1\n";
    s << "patch\n" << material << "\nCOND\n1\nIMP\n";
    std::vector<int> nodes;
    for (int n = 1; n <= m.nnt(); ++n)
        if (held(m.at(n))) nodes.push_back(n);
    for (int rank = 1; rank <= 3; ++rank) {
        s << "2\n" << nodes.size();
        for (int n : nodes) s << ' ' << n;
        s << '\n' << rank << '\n';
        for (int n : nodes) s << real(field(m.at(n))[static_cast<size_t>(rank - 1)]) << '\n';
    }
    s << "0\nIMPR\n2 2\n";
    return s.str();
}

class AxifPatch : public ::testing::TestWithParam<const char *> {};

// r in [1, 2], z in [0, 1], interior nodes moved; the boundary held at
// u_r = a r, u_z = c z + d, u_theta = w r (a rigid turn about the axis):
// every node must follow the field and print the constant stresses
// rr = tt = lambda (2a + c) + 2 mu a, zz = lambda (2a + c) + 2 mu c, no shear.
TEST_P(AxifPatch, DistortedMeshReproducesAConstantStress) {
    Mesh m;
    const Vec3 lo{1.0, 0.0, 0.0}, hi{2.0, 1.0, 0.0};
    fill_2d(m, make_grid(m, lo, hi, 2, 2, 0, 0.4), GetParam());
    const double a = 1.0e-3, c = -0.4e-3, d = 2.0e-4, w = 3.0e-4;
    auto field = [&](const Vec3 &p) { return std::array<double, 3>{a * p[0], c * p[1] + d, w * p[0]}; };
    auto held = [&](const Vec3 &p) {
        return std::fabs(p[0] - lo[0]) < 1e-12 || std::fabs(p[0] - hi[0]) < 1e-12 || std::fabs(p[1] - lo[1]) < 1e-12 ||
               std::fabs(p[1] - hi[1]) < 1e-12;
    };
    const std::string data = "EXEC\n" + patch_model(m, "1 99 1 0.0 1000.0 0.3", field, held) +
                             "AXIF\n0\n0\n1\n0\n0\n0\nSTOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto planes = planes_of(study.read("etude_calc.list"));
    ASSERT_EQ(planes.size(), 1u);
    const ListingCase &plane = planes[0];
    ASSERT_EQ(static_cast<int>(plane.displacements.size()), m.nnt());
    for (const auto &[n, u] : plane.displacements) {
        const auto exact = field(m.at(n));
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(u[k], exact[k], 1e-6 * 2 * a) << "node " << n << " component " << k;
    }
    constexpr double e = 1000.0, nu = 0.3;
    const double mu = e / (2 * (1 + nu)), la = e * nu / ((1 + nu) * (1 - 2 * nu)), tr = 2 * a + c;
    const std::vector<double> stress{la * tr + 2 * mu * a, la * tr + 2 * mu * c, la * tr + 2 * mu * a, 0, 0, 0};
    ASSERT_EQ(plane.group_stresses.size(), 1u);
    EXPECT_EQ(static_cast<int>(plane.group_stresses[0].size()), m.nnt());
    for (const auto &[n, sig] : plane.group_stresses[0]) {
        ASSERT_EQ(sig.size(), 6u);
        for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(sig[k], stress[k], 5e-5 * 2 * mu * a) << "node " << n << ' ' << k;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Axif, AxifPatch,
                         ::testing::Values("AXT3", "AXQ4", "AXT6", "AXQ8", "AXQ9", "AXT10", "AXT15"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
} // namespace voran::whole
