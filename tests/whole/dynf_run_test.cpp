// Whole runs of sub-module DYNF of module EQUA, the frequency sweep of the
// integral-equation method, against the pulsating cylinder of acoustics:
// radius a = 1, the pressure 1 prescribed on the hole, outgoing waves
// p(r) = H0(kr) / H0(ka) (e^(-i omega t), H0 of the first kind).  A circle
// of 32 "3S" boundary elements (64 nodes), one kernel point at each node;
// the interior point at r = 2 is the first node of a small triangle of its
// own group.  Also: the factors of the condition sets, the stored sets
// read back by TABOUT, the sequential file, a paged matrix, the TEST run
// and the refusals; in 3D the pulsating spherical cavity in a solid.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "sphere_faces.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kBoundaryNodes = 64;
constexpr int kInterior = kBoundaryNodes + 1;

// ρ = 1 and c = 2 pi: k = omega / c = f.
const std::string kAir = "31 1 1.0 6.283185307179586";

// The data file: a circle of 32 elements turning counterclockwise (the
// normal points to the centre, out of the medium), a DBT3 whose first node
// is at r = 2, COND prescribing 1 + 0i on every hole node, then EQUA with
// the kernel points and `dynf` (DYNF and its records).  With `porous` a
// third group, one 6-node triangle of four unknowns per node far from the
// circle, and no kernel point.  With `chaf` (CHAF and its records, before
// NOYA) no COND.
std::string data(const std::string &mode, const std::string &dynf, const std::string &before = "",
                 bool porous = false, const std::string &chaf = "", const std::string &conditions = "") {
    std::ostringstream s;
    s.precision(17);
    s << mode << "\nCOOR\n1 0\n" << kBoundaryNodes + 3 + (porous ? 6 : 0) << " 2\n";
    for (int n = 0; n < kBoundaryNodes; ++n) {
        const double a = 2.0 * kPi * n / kBoundaryNodes;
        s << std::cos(a) << " " << std::sin(a) << "\n";
    }
    const double px = 2.0 * std::cos(0.3), py = 2.0 * std::sin(0.3);
    s << px << " " << py << "\n" << px + 0.3 << " " << py << "\n" << px + 0.15 << " " << py + 0.3 << "\n";
    if (porous) s << "10. 0.\n11. 0.\n10. 1.\n10.5 0.\n10.5 0.5\n10. 0.5\n";
    const int ne = kBoundaryNodes / 2;
    s << "ELEM\n1 0\n" << ne + 1 + (porous ? 1 : 0) << (porous ? " 3\n" : " 2\n");
    for (int k = 0; k <= ne + 1; ++k) s << 1 + 3 * k << (k % 10 == 9 || k == ne + 1 ? "\n" : " ");
    if (porous) s << 1 + 3 * (ne + 1) + 6 << "\n";
    for (int k = 1; k <= ne; ++k) s << 2 * k - 1 << " " << (k == ne ? 1 : 2 * k + 1) << " " << 2 * k << "\n";
    s << kInterior << " " << kInterior + 1 << " " << kInterior + 2 << "\n";
    if (porous)
        for (int k = 0; k < 6; ++k) s << kInterior + 3 + k << (k == 5 ? "\n" : " ");
    for (int k = 0; k < ne; ++k) s << "FB3S" << (k % 10 == 9 ? "\n" : " ");
    s << (porous ? "DBT3 OBT6\n" : "DBT3\n");
    for (int k = 0; k < ne; ++k) s << "1" << (k % 10 == 9 ? "\n" : " ");
    s << (porous ? "2 3\n" : "2\n") << "bord\n" << kAir << "\npoint interieur\n1 1 1.0 1.0 1.0 0.0\n";
    if (porous)
        s << "sol\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
    if (!conditions.empty()) {
        s << conditions;
    } else if (chaf.empty()) {
        s << "COND\n1\nDDL\n" << kBoundaryNodes << " " << kBoundaryNodes << " 0\n";
        for (int d = 1; d <= kBoundaryNodes; ++d) s << d << (d % 10 == 0 ? "\n" : " ");
        s << "\n";
        for (int d = 1; d <= kBoundaryNodes; ++d) s << "1." << (d % 10 == 0 ? "\n" : " ");
        s << "\n";
    }
    s << "IMPR\n2 2\n" << before << "EQUA\n" << chaf;
    if (!porous) s << "NOYA\n2 2\n2\n" << kInterior + 1 << " " << kInterior + 2 << "\n\ngroupe\n1 0\n1 1.\n";
    s << dynf << "STOP\n";
    return s.str();
}

// The values of node n in the print that follows `heading` (one value per
// node, three nodes a line).
double printed(const std::string &listing, const std::string &heading, int node, size_t from = 0) {
    const size_t at = listing.find(heading, from);
    if (at == std::string::npos) return NAN;
    std::istringstream lines(listing.substr(at + heading.size()));
    std::string line;
    bool seen = false;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string x; in >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w.size() % 2 != 0 || w[0].find_first_not_of("0123456789") != std::string::npos) {
            if (seen) break;
            continue;
        }
        seen = true;
        for (size_t k = 0; k + 1 < w.size(); k += 2)
            if (std::stoi(w[k]) == node) return std::stod(w[k + 1]);
    }
    return NAN;
}

const std::string kModulus = "MODULE DE LA SOLUTION EN PARAMETRE PRIMAL :";
const std::string kReal = "PARTIE REELLE DE LA SOLUTION EN PARAMETRE PRIMAL :";
const std::string kImaginary = "PARTIE IMAGINAIRE DE LA SOLUTION EN PARAMETRE PRIMAL :";

// The stored value of the interior node in result set `set`.
double stored(const Rsv4File &f, size_t set) {
    if (set >= f.sets.size()) return NAN;
    for (const Rsv4Block &b : f.sets[set].blocks)
        if (b.kind() == "NodesByGroup" && b.group() == 2 && !b.values.empty()) return b.values[0];
    return NAN;
}

// k = 1: p(2) = H0(2) / H0(1) = 0.364670 + 0.624925 i, modulus 0.723544.
TEST(DynfRun, PulsatingCylinder) {
    const double re = 0.364670, im = 0.624925, modulus = 0.723544;
    struct Case {
        const char *option;
        double value; // stored at r = 2
        double tolerance;
        const char *title; // of the pressures of the boundary and of the interior point
    } cases[] = {{"", modulus, 0.01 * modulus, "Pressure"},
                 {"REE\n", re, 0.01 * modulus, "Real part of pressure"},
                 {"IMA\n", im, 0.01 * modulus, "Imaginary part of pressure"},
                 {"REE\nDBL\n", 10.0 * std::log10(modulus * modulus / 8.000000000000001e-10), 0.1,
                  "Sound pressure level"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        const Study study = run_voran(data("EXEC", std::string("DYNF\n2\n1\n1.\n") + c.option));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NEAR(printed(l, kModulus, kInterior), modulus, 0.01 * modulus) << l;
        EXPECT_NEAR(printed(l, kReal, kInterior), re, 0.01 * modulus);
        EXPECT_NEAR(printed(l, kImaginary, kInterior), im, 0.01 * modulus);
        // The prescribed pressure on the hole.
        EXPECT_NEAR(printed(l, kModulus, 1), 1.0, 1e-6);
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.file.c[1].substr(0, 4), "DTLI");
        ASSERT_EQ(f.sets.size(), 1u);
        EXPECT_EQ(f.sets[0].type(), "TimeStep");
        EXPECT_EQ(f.sets[0].number(), 1);
        EXPECT_FLOAT_EQ(f.sets[0].head.v[0], 1.0f);
        EXPECT_NEAR(stored(f, 0), c.value, c.tolerance);
        for (int32_t group : {1, 2}) {
            const Rsv4Block *b = f.sets[0].find("NodesByGroup", group, c.title);
            ASSERT_NE(b, nullptr) << group;
            EXPECT_EQ(f.sets[0].find("NodesByGroup", group, "2D Displacements"), nullptr) << group;
        }
        keep_on_failure(study);
    }
}

// The factors of LIM: with one condition set its values times VCND(1, 1)
// are the real parts of the prescribed pressure; with two sets the first
// set's values times VCND(1, 2) are its imaginary parts (the second set's
// values are not used): factors 0 and 1 prescribe i, so p(2) = i H0(2) /
// H0(1).
TEST(DynfRun, FactorsOfTheConditionSets) {
    const double re = 0.364670, im = 0.624925, modulus = 0.723544;
    std::string second = "COND\n1\nDDL\n1 1 0\n1\n5.\n";
    struct Case {
        std::string before, lim;
        double re, im;
    } cases[] = {{"", "LIM\n0\n2.\n", 2.0 * re, 2.0 * im}, {second, "LIM\n0\n0. 1.\n", -im, re}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lim);
        const Study study = run_voran(data("EXEC", "DYNF\n2\n1\n1.\n" + c.lim, c.before));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NEAR(printed(l, kReal, kInterior), c.re, 0.01 * modulus) << l;
        EXPECT_NEAR(printed(l, kImaginary, kInterior), c.im, 0.01 * modulus);
        EXPECT_NEAR(printed(l, kImaginary, 1), c.before.empty() ? 0.0 : 1.0, 1e-6);
        keep_on_failure(study);
    }
}

// The listing says once which condition sets give the real and which the
// imaginary parts, and a set that no pass reads is reported on the listing
// and the screen: with one set its values are the real parts; with two,
// the first gives both parts (columns 1 and 2 of LIM) and the second is
// read by no pass; with three, the second gives the real parts (column 3)
// and the third is read by none.  The sets of CHAF alike.
TEST(DynfRun, ConditionSetsNameThePartsTheyGive) {
    const std::string more = "COND\n1\nDDL\n1 1 0\n1\n5.\n";
    const std::string head = "          Condition sets of COND and parts of the prescribed values (factors of LIM):\n";
    const std::string set1 = "             set    1 : real part, column    1, imaginary part, column    2\n";
    const std::string set2 = "             set    2 : real part, column    3\n";
    const auto unread = [](int m, const char *file) {
        return std::string(" **** WARNING : DYNF : ") + file + " : set    " + std::to_string(m) +
               " : read by no pass, its values are not used ****";
    };
    struct Case {
        std::string before, listed;
        int unread; // 0: none
    } cases[] = {{"", head + "             set    1 : real part, column    1\n", 0},
                 {more, head + set1 + "             set    2 : read by no pass, its values are not used\n", 2},
                 {more + more,
                  head + set1 + set2 + "             set    3 : read by no pass, its values are not used\n", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unread);
        const Study study = run_voran(data("TEST", "DYNF\n0\n1\n1.\n", c.before));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string l = study.read("etude_calc.list");
        EXPECT_NE(l.find(c.listed), std::string::npos) << l;
        EXPECT_EQ(l.find(head), l.rfind(head)) << "said once";
        for (int m = 1; m <= 3; ++m) {
            const bool warned = m == c.unread;
            EXPECT_EQ(study.screen.find(unread(m, "COND")) != std::string::npos, warned) << m << study.screen;
            EXPECT_EQ(l.find(unread(m, "COND")) != std::string::npos, warned) << m;
        }
        keep_on_failure(study);
    }
    // Two CHAF sets of the flux on the hole (no COND): the first gives both
    // parts, the second none.
    std::string flux = "CHAF\n 0\nFLU\n 32 3\n";
    for (int k = 1; k <= 32; ++k)
        flux += std::to_string(2 * k - 1) + " " + std::to_string(k == kBoundaryNodes / 2 ? 1 : 2 * k + 1) + " " +
                std::to_string(2 * k) + "\n";
    flux += " 1.\n";
    const Study study = run_voran(data("TEST", "DYNF\n0\n1\n1.\n", "", false, flux + flux));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    EXPECT_NE(l.find("          Condition sets of CHAF and parts of the prescribed values (factors of CFT):\n" + set1 +
                     "             set    2 : read by no pass, its values are not used\n"),
              std::string::npos)
        << l;
    EXPECT_EQ(l.find("Condition sets of COND"), std::string::npos);
    EXPECT_NE(study.screen.find(unread(2, "CHAF")), std::string::npos) << study.screen;
    keep_on_failure(study);
}

// One COND set of the hole's pressure p = cos(theta) against the same
// pressure split into two sets, each listing its nodes from the last to the
// first, and a third set that the passes do not read: the real pass reads
// the first (NCND + 1) / 2 sets, here the two halves with the factors
// VCND(1, 1) = VCND(1, 3) = 1, each value going to its own unknown; the
// imaginary pass the first set with VCND(1, 2) = 0.  Both runs give the
// outgoing mode p = cos(theta) H1(kr) / H1(ka) at r = 2 (k = 1).
TEST(DynfRun, TwoConditionSetsGiveTheMergedSet) {
    const auto set = [](int first, int last) {
        std::ostringstream c;
        c.precision(17);
        const int n = last - first + 1;
        c << "COND\n1\nDDL\n" << n << " " << n << " 0\n";
        for (int d = last; d >= first; --d) c << d << (d == first ? "\n" : " ");
        for (int d = last; d >= first; --d)
            c << std::cos(2.0 * kPi * (d - 1) / kBoundaryNodes) << (d == first ? "\n" : " ");
        return c.str();
    };
    const std::string merged = set(1, kBoundaryNodes);
    const std::string split =
        set(kBoundaryNodes / 2 + 1, kBoundaryNodes) + set(1, kBoundaryNodes / 2) + "COND\n1\nDDL\n1 1 0\n1\n5.\n";
    const Study one = run_voran(data("EXEC", "DYNF\n2\n1\n1.\n", "", false, "", merged));
    const Study three = run_voran(data("EXEC", "DYNF\n2\n1\n1.\nLIM\n0\n1. 0. 1.\n", "", false, "", split));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    ASSERT_EQ(three.exit_status, 0) << three.screen;
    const std::string l1 = one.read("etude_calc.list"), l3 = three.read("etude_calc.list");
    const std::complex<double> h1(std::cyl_bessel_j(1.0, 1.0), std::cyl_neumann(1.0, 1.0));
    const std::complex<double> h2(std::cyl_bessel_j(1.0, 2.0), std::cyl_neumann(1.0, 2.0));
    const std::complex<double> p = std::cos(0.3) * h2 / h1;
    for (const std::string *l : {&l1, &l3}) {
        EXPECT_NEAR(printed(*l, kReal, kInterior), p.real(), 0.01 * std::abs(p)) << *l;
        EXPECT_NEAR(printed(*l, kImaginary, kInterior), p.imag(), 0.01 * std::abs(p));
    }
    EXPECT_NEAR(printed(l3, kReal, kInterior), printed(l1, kReal, kInterior), 1e-5 * std::abs(p));
    EXPECT_NEAR(printed(l3, kImaginary, kInterior), printed(l1, kImaginary, kInterior), 1e-5 * std::abs(p));
    // The prescribed pressures themselves: node 17 (theta = pi / 2) and
    // node 33 (theta = pi), on either side of the split.
    EXPECT_NEAR(printed(l3, kReal, 17), 0.0, 1e-6);
    EXPECT_NEAR(printed(l3, kReal, 33), -1.0, 1e-6);
    EXPECT_NEAR(printed(l3, kImaginary, 33), 0.0, 1e-6);
    keep_on_failure(one);
    keep_on_failure(three);
}

// f = 0.5, 0.75, 1 (k = f): |H0(2k) / H0(k)| = 0.741770, 0.730158, 0.723544.
// Three "TimeStep" sets numbered 1 to 3 with their frequencies; with SRE
// 1 0 1 the second frequency is printed and not stored.
TEST(DynfRun, ThreeFrequencies) {
    const double moduli[3] = {0.741770, 0.730158, 0.723544};
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        const Study study =
            run_voran(data("EXEC", std::string("DYNF\n2\n3\n0.5 0.25\n0.25\n") + (skip ? "SRE\n1 0 1\n1\n" : "")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string l = study.read("etude_calc.list");
        size_t from = 0;
        for (int step = 0; step < 3; ++step) {
            char heading[96];
            std::snprintf(heading, sizeof heading, "RESULTATS A LA FREQUENCE%10.3f    (PAS DE FREQUENCE NO:%6d)",
                          0.5 + 0.25 * step, step);
            from = l.find(heading, from);
            ASSERT_NE(from, std::string::npos) << heading << "\n" << l;
            EXPECT_NEAR(printed(l, kModulus, kInterior, from), moduli[step], 0.01 * moduli[step]) << step;
        }
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        const std::vector<int> steps = skip ? std::vector<int>{1, 3} : std::vector<int>{1, 2, 3};
        ASSERT_EQ(f.sets.size(), steps.size());
        for (size_t k = 0; k < steps.size(); ++k) {
            const int step = steps[k];
            EXPECT_EQ(f.sets[k].type(), "TimeStep");
            EXPECT_EQ(f.sets[k].number(), step);
            EXPECT_FLOAT_EQ(f.sets[k].head.v[0], float(0.25 + 0.25 * step));
            EXPECT_NEAR(stored(f, k), moduli[step - 1], 0.01 * moduli[step - 1]) << step;
        }
        std::string screen;
        EXPECT_EQ(study.run(tabout_binary(), {"etude", "calc", "rsv4"}, screen), 0) << screen;
        // TABOUT's index names each set; its text gives each set header's
        // KTAB (5 lines, the number in KTAB(4)) and VTAB (10 lines, the
        // frequency first) before the set type.
        std::vector<std::string> lines;
        std::istringstream text(study.read("etude_calc.tabo"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        size_t k = 0;
        for (size_t i = 15; i < lines.size(); ++i) {
            if (lines[i].rfind("TimeStep", 0) != 0) continue;
            ASSERT_LT(k, steps.size());
            std::istringstream ktab(lines[i - 15]), vtab(lines[i - 10]);
            int word = 0, number = 0;
            for (int w = 1; w <= 4; ++w) ktab >> (w == 4 ? number : word);
            double frequency = 0.0;
            vtab >> frequency;
            EXPECT_EQ(number, steps[k]);
            EXPECT_DOUBLE_EQ(frequency, 0.25 + 0.25 * steps[k]);
            EXPECT_NE(screen.find("TimeStep    " + std::to_string(steps[k]) + "/"), std::string::npos) << screen;
            ++k;
        }
        EXPECT_EQ(k, steps.size());
        keep_on_failure(study);
    }
}

// With the sequential results file (GEFI 1): the frequency, then the nodal
// values, the element moduli and, for one unknown a node, their copy under
// "VITS", as 4-byte reals; the head of the section names "DTLI".
TEST(DynfRun, SequentialFileBlocks) {
    const Study study = run_voran(data("EXEC", "DYNF\n2\n1\n1.\n", "GEFI\n1 0\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string bytes = study.read("etude_calc.resu");
    EXPECT_NE(bytes.find("DTLI"), std::string::npos);
    const std::vector<std::string> records = records_of(bytes);
    ASSERT_GE(records.size(), 10u);
    const size_t r = records.size() - 10;
    const auto word = [](const std::string &rec, size_t i) {
        uint32_t x = 0;
        for (int k = 0; k < 4; ++k) x = (x << 8) | static_cast<unsigned char>(rec[4 * i + size_t(k)]);
        return double(std::bit_cast<float>(x));
    };
    EXPECT_EQ(records[r], reals4({1.0}));
    EXPECT_EQ(records[r + 1], "REAL*4    DEPLA | TEMPE | CH_H          ");
    EXPECT_EQ(records[r + 2], be32(kInterior + 2));
    ASSERT_EQ(records[r + 3].size(), size_t(4 * (kInterior + 2)));
    EXPECT_FLOAT_EQ(float(word(records[r + 3], 0)), 1.0f);
    EXPECT_NEAR(word(records[r + 3], kInterior - 1), 0.723544, 0.01 * 0.723544);
    EXPECT_EQ(records[r + 4], "REAL*4    CONTR | GRAD                  ");
    EXPECT_EQ(records[r + 7], "REAL*4    VITS                          ");
    EXPECT_EQ(records[r + 5], records[r + 8]);
    EXPECT_EQ(records[r + 6], records[r + 9]);
    // The normal flux on the hole: |dp/dr| = k |H0'(1) / H0(1)| = 1.1640 at
    // every position of a boundary element; the triangle's places stay 0.
    const std::string &contr = records[r + 6];
    EXPECT_NEAR(word(contr, 0), 1.1640, 0.01 * 1.1640);
    keep_on_failure(study);
}

// A pool too small for the matrix in memory: the matrix is paged in blocks
// on the work files and gives the values of the in-memory solution.
TEST(DynfRun, PagedMatrixGivesTheInMemorySolution) {
    const std::string dynf = "DYNF\n2\n1\n1.\nREE\n";
    const Study memory = run_voran(data("EXEC", dynf));
    const Study paged = run_voran_with(data("EXEC", dynf), {{"DEDIVA", "2500 6000\n"}});
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    ASSERT_EQ(paged.exit_status, 0) << paged.screen;
    const std::string lm = memory.read("etude_calc.list"), lp = paged.read("etude_calc.list");
    EXPECT_NE(lp.find("blocks for the non-symmetric complex matrix"), std::string::npos) << lp;
    EXPECT_EQ(lm.find("blocks for the non-symmetric complex matrix"), std::string::npos);
    for (const std::string &h : {kReal, kImaginary, kModulus})
        for (int node : {1, kInterior}) EXPECT_EQ(printed(lp, h, node), printed(lm, h, node)) << h << node;
    const Rsv4File fm = read_rsv4(memory.read("etude_calc.rsv4")), fp = read_rsv4(paged.read("etude_calc.rsv4"));
    EXPECT_NEAR(stored(fp, 0), stored(fm, 0), 1e-6);
    keep_on_failure(paged);
}

// A TEST run prints F0 and the increments and the tables of the factor
// functions, and stores nothing.
TEST(DynfRun, TestRunPrintsTheFrequenciesAndStoresNothing) {
    const Study study = run_voran(data("TEST", "DYNF\n0\n2\n1. 0.5\nLIM\n0\n2. 3.\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    EXPECT_NE(l.find("          F0,DF(I),I=1,NPAS\n\n           0.10000E+01 0.50000E+00"), std::string::npos) << l;
    EXPECT_NE(l.find("          Donnee de  1 Fonction(s) donnee dans LIM\n          " + std::string(40, '-')),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("          FONCTION  NO:   1\n          -------------"), std::string::npos);
    EXPECT_EQ(l.find("RESULTATS A LA FREQUENCE"), std::string::npos);
    EXPECT_FALSE(study.exists("etude_calc.rsv4") && !study.read("etude_calc.rsv4").empty());
    keep_on_failure(study);
}

// Refused when read: a positive unit for the CHAF or LIM factors, no
// frequency, a frequency at or below 0 (here the second, 1 - 1).
TEST(DynfRun, BadDataIsRefused) {
    for (const char *dynf : {"DYNF\n2\n1\n1.\nCFT\n12\n", "DYNF\n2\n1\n1.\nLIM\n3\n", "DYNF\n2\n0\n\n",
                             "DYNF\n2\n2\n1. -1.\n", "DYNF\n2\n1\n0.\n"}) {
        SCOPED_TRACE(dynf);
        const Study study = run_voran(data("EXEC", dynf));
        EXPECT_EQ(study.exit_status, 1);
        EXPECT_NE(study.screen.find("IERRVQ = 1001"), std::string::npos) << study.screen;
        EXPECT_EQ(study.read("etude_calc.list").find("RESULTATS A LA FREQUENCE"), std::string::npos);
        keep_on_failure(study);
    }
}

// The three values of node n in the nodal print that follows `heading`
// from position `from` (three values per node, two nodes a line).
std::array<double, 3> printed3(const std::string &listing, const std::string &heading, int node, size_t from) {
    const size_t at = listing.find(heading, from);
    if (at == std::string::npos) return {NAN, NAN, NAN};
    std::istringstream lines(listing.substr(at + heading.size()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string x; in >> x;) w.push_back(x);
        if (w.empty() || w.size() % 4 != 0 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
        for (size_t k = 0; k + 3 < w.size(); k += 4)
            if (std::stoi(w[k]) == node) return {std::stod(w[k + 1]), std::stod(w[k + 2]), std::stod(w[k + 3])};
    }
    return {NAN, NAN, NAN};
}

// The spherical cavity of radius 1 in a solid (3D elastodynamics, kernel
// type 12: rho = 2, E = 1000, nu = 0.25, so c_p = sqrt(600)), bounded by 128
// flat "FTT3" faces, pulsating with u = e_r: the outgoing field
// u_r = e^(ik(r - 1)) (ikr - 1) / (r^2 (ik - 1)), k = omega / c_p.  At
// f = 0.001 DYNF gives LINF's static solution on the same faces; at f = 4
// (k = 1.026) the solution at r = 2 over the static one is the closed
// form's ratio (the error of the flat faces, 5 % here, cancels).  Stored
// as "DYNI" sets of the real parts.
TEST(DynfRun, PulsatingSphere) {
    const SphereFaces s(2);
    const Study still = run_voran(s.data("EXEC", "2 2.0 1.0E3 0.25", "LINF\n2\n"));
    const Study sweep = run_voran(s.data("EXEC", "12 2.0 1.0E3 0.25", "DYNF\n2\n2\n0.001 3.999\nREE\n"));
    ASSERT_EQ(still.exit_status, 0) << still.screen;
    ASSERT_EQ(sweep.exit_status, 0) << sweep.screen;
    const std::string ls = still.read("etude_calc.list"), l = sweep.read("etude_calc.list");
    const int node = s.interior();
    const std::array<double, 3> u0 = printed3(ls, "SOLUTION EN PARAMETRE PRIMAL :", node, 0);
    const size_t first = l.find("RESULTATS A LA FREQUENCE"), second = l.find("RESULTATS A LA FREQUENCE", first + 1);
    ASSERT_NE(second, std::string::npos) << l;
    const auto p = SphereFaces::point();
    const double k = 2.0 * kPi * 4.0 / std::sqrt(600.0);
    const std::complex<double> ik(0.0, k);
    const std::complex<double> ratio = std::exp(ik) * (2.0 * ik - 1.0) / (ik - 1.0); // u_r(2; k) / u_r(2; 0)
    const std::array<double, 3> re0 = printed3(l, kReal, node, first), im0 = printed3(l, kImaginary, node, first);
    const std::array<double, 3> re = printed3(l, kReal, node, second), im = printed3(l, kImaginary, node, second);
    for (size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(re0[c], u0[c], 1e-5 * std::fabs(u0[c])) << l;
        EXPECT_NEAR(im0[c], 0.0, 1e-6 * std::fabs(u0[c]));
        const std::complex<double> z(re[c], im[c]);
        EXPECT_LT(std::abs(z / u0[c] - ratio), 0.025 * std::abs(ratio));
        // Against the closed form itself, within the error of the faces.
        EXPECT_NEAR(std::abs(z), std::abs(ratio) * p[c] / 8.0, 0.06 * std::abs(ratio) * p[c] / 8.0);
    }
    const Rsv4File f = read_rsv4(sweep.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "DYNI");
    ASSERT_EQ(f.sets.size(), 2u);
    for (size_t set = 0; set < 2; ++set) {
        EXPECT_EQ(f.sets[set].type(), "TimeStep");
        EXPECT_EQ(f.sets[set].number(), int(set) + 1);
    }
    EXPECT_FLOAT_EQ(f.sets[0].head.v[0], 0.001f);
    EXPECT_FLOAT_EQ(f.sets[1].head.v[0], 4.0f);
    EXPECT_NEAR(stored(f, 1), re[0], 1e-5 * std::fabs(re[0]));
    keep_on_failure(still);
    keep_on_failure(sweep);
}

// The cylinder under a prescribed flux instead of the pressure: CHAF gives
// dp/dn = 1 on the hole (n the elements' normal, to the centre), and CFT
// scales that set by 2.5.  Outgoing waves p = A H0(kr) with k = 1 give
// dp/dn = A H1(ka): p = 2.5 H0(kr) / H1(1), 2.5 (-0.373398 + 0.496926 i)
// at r = 2.  A TEST run prints the factor's table.
TEST(DynfRun, FluxOfAChafSetTimesItsFactor) {
    // One option for the 32 faces: a face table of 128 places, beyond NELT
    // + NNT = 100, which the option's data size.
    std::string chaf = "CHAF\n 0\nFLU\n 32 3\n";
    for (int k = 1; k <= 32; ++k)
        chaf += std::to_string(2 * k - 1) + " " + std::to_string(k == kBoundaryNodes / 2 ? 1 : 2 * k + 1) + " " +
                std::to_string(2 * k) + "\n";
    chaf += " 1.\n";
    const std::string dynf = "DYNF\n2\n1\n1.\nCFT\n0\n2.5\n";
    const Study study = run_voran(data("EXEC", dynf, "", false, chaf));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    const double re = 2.5 * -0.373398, im = 2.5 * 0.496926, modulus = 2.5 * 0.621586;
    EXPECT_NEAR(printed(l, kModulus, kInterior), modulus, 0.01 * modulus) << l;
    EXPECT_NEAR(printed(l, kReal, kInterior), re, 0.01 * modulus);
    EXPECT_NEAR(printed(l, kImaginary, kInterior), im, 0.01 * modulus);
    // On the hole: 2.5 |H0(1)| / |H1(1)|.
    EXPECT_NEAR(printed(l, kModulus, 1), 2.5 * 0.859077, 0.01 * 2.5 * 0.859077);
    const Study test = run_voran(data("TEST", dynf, "", false, chaf));
    ASSERT_EQ(test.exit_status, 0) << test.screen;
    const std::string lt = test.read("etude_calc.list");
    EXPECT_NE(lt.find("          Donnee de  1 Fonction(s) de Chargement\n          " + std::string(38, '-')),
              std::string::npos)
        << lt;
    EXPECT_NE(lt.find("          FONCTION  NO:   1\n          -------------"), std::string::npos);
    EXPECT_EQ(lt.find("RESULTATS A LA FREQUENCE"), std::string::npos);
    keep_on_failure(study);
    keep_on_failure(test);
}

// Four unknowns per node (the 6-node porous triangle): the results have no
// layout for them, and the sweep stops before anything is assembled or
// stored.  (NOYA refuses kernel forces of more than three components, so
// the model has no kernel point.)
TEST(DynfRun, FourUnknownsPerNodeStop) {
    const Study study = run_voran(data("EXEC", "DYNF\n2\n1\n1.\n", "", true));
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    const std::string l = study.read("etude_calc.list");
    EXPECT_NE(l.find("\n\n\nNombre de DDL non prevue pour le stockage des resultats\n"), std::string::npos) << l;
    EXPECT_EQ(l.find("RESULTATS A LA FREQUENCE"), std::string::npos);
    EXPECT_NE(study.read(".errors").find("STOP (EXDYNF)"), std::string::npos) << study.read(".errors");
    EXPECT_NE(study.read("etude_calc.mesg").find("9999"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
