// Whole runs of sub-module DYNF of module EQUA, the frequency sweep of the
// integral-equation method, against the pulsating cylinder of acoustics:
// radius a = 1, the pressure 1 prescribed on the hole, outgoing waves
// p(r) = H0(kr) / H0(ka) (e^(-i omega t), H0 of the first kind).  A circle
// of 32 "3S" boundary elements (64 nodes), one kernel point at each node;
// the interior point at r = 2 is the first node of a small triangle of its
// own group.  Also: the TEST run, the stored frequencies and the refusals.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
// the kernel points and `dynf` (DYNF and its records).
std::string data(const std::string &mode, const std::string &dynf, const std::string &before = "") {
    std::ostringstream s;
    s.precision(17);
    s << mode << "\nCOOR\n1 0\n" << kBoundaryNodes + 3 << " 2\n";
    for (int n = 0; n < kBoundaryNodes; ++n) {
        const double a = 2.0 * kPi * n / kBoundaryNodes;
        s << std::cos(a) << " " << std::sin(a) << "\n";
    }
    const double px = 2.0 * std::cos(0.3), py = 2.0 * std::sin(0.3);
    s << px << " " << py << "\n" << px + 0.3 << " " << py << "\n" << px + 0.15 << " " << py + 0.3 << "\n";
    const int ne = kBoundaryNodes / 2;
    s << "ELEM\n1 0\n" << ne + 1 << " 2\n";
    for (int k = 0; k <= ne + 1; ++k) s << 1 + 3 * k << (k % 10 == 9 || k == ne + 1 ? "\n" : " ");
    for (int k = 1; k <= ne; ++k) s << 2 * k - 1 << " " << (k == ne ? 1 : 2 * k + 1) << " " << 2 * k << "\n";
    s << kInterior << " " << kInterior + 1 << " " << kInterior + 2 << "\n";
    for (int k = 0; k < ne; ++k) s << "FB3S" << (k % 10 == 9 ? "\n" : " ");
    s << "DBT3\n";
    for (int k = 0; k < ne; ++k) s << "1" << (k % 10 == 9 ? "\n" : " ");
    s << "2\nbord\n" << kAir << "\npoint interieur\n1 1 1.0 1.0 1.0 0.0\n";
    s << "COND\n1\nDDL\n" << kBoundaryNodes << " " << kBoundaryNodes << " 0\n";
    for (int d = 1; d <= kBoundaryNodes; ++d) s << d << (d % 10 == 0 ? "\n" : " ");
    s << "\n";
    for (int d = 1; d <= kBoundaryNodes; ++d) s << "1." << (d % 10 == 0 ? "\n" : " ");
    s << "\nIMPR\n2 2\n" << before << "EQUA\nNOYA\n2 2\n2\n" << kInterior + 1 << " " << kInterior + 2
      << "\n\ngroupe\n1 0\n1 1.\n" << dynf << "STOP\n";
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
    } cases[] = {{"", modulus, 0.01 * modulus},
                 {"REE\n", re, 0.01 * modulus},
                 {"IMA\n", im, 0.01 * modulus},
                 {"REE\nDBL\n", 10.0 * std::log10(modulus * modulus / 8.000000000000001e-10), 0.1}};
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
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
