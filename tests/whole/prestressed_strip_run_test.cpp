// Whole runs of MODE on a plane-stress steel strip of 50 x 2 MBQ8 (L = 10 m,
// h = 0.2 m, t = 0.1 m, E = 210 GPa, nu = 0.3, rho = 7850), pinned at the
// mid-height nodes of its ends, against the simply supported beam: f1 =
// pi / (2 L^2) sqrt(EI / rho A) unstressed, and f1 sqrt(1 + N / P_E) under the
// axial force N that a DUVU module leaves in its restart file (STK), read by
// MODE's option INI, whether DUVU's stresses are on its reduced rule (4
// points an element) or on the stiffness rule (9).
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

constexpr int kNx = 50, kNy = 2;
constexpr double kL = 10.0, kH = 0.2, kT = 0.1, kE = 210.0e9, kRho = 7850.0;
constexpr double kI = kT * kH * kH * kH / 12, kA = kT * kH;
constexpr double kBucklingLoad = std::numbers::pi * std::numbers::pi * kE * kI / (kL * kL);

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// Values written a few per line.
template <typename T> std::string lines_of(const std::vector<T> &values) {
    std::ostringstream s;
    for (std::size_t k = 0; k < values.size(); ++k)
        s << values[k] << (k % 8 == 7 || k + 1 == values.size() ? "\n" : " ");
    return s.str();
}

// The strip's mesh on a grid of half steps (i along x, j along y), the
// mid-side nodes at odd (i, j) pairs absent from the element centres.
struct Strip {
    std::map<std::pair<int, int>, int> number;
    std::vector<std::pair<double, double>> x;

    Strip() {
        for (int i = 0; i <= 2 * kNx; ++i)
            for (int j = 0; j <= 2 * kNy; ++j) {
                if (i % 2 == 1 && j % 2 == 1) continue;
                x.emplace_back(i * kL / (2 * kNx), j * kH / (2 * kNy));
                number[{i, j}] = static_cast<int>(x.size());
            }
    }
    int node(int i, int j) const { return number.at({i, j}); }
    // The nodes of an end face, bottom to top.
    std::vector<int> face(int i) const {
        std::vector<int> f;
        for (int j = 0; j <= 2 * kNy; ++j) f.push_back(node(i, j));
        return f;
    }

    // COOR, ELEM (one group of model imod: 1 elastic, 11 Von Mises with K
    // = 1e12) and COND: x and y held at the left mid-height node, y at the
    // right one.
    std::string model(int imod) const {
        std::ostringstream d;
        d << "COOR\n1 0\n" << x.size() << " 2\n";
        for (const auto &[px, py] : x) d << real(px) << ' ' << real(py) << '\n';
        d << "ELEM\n1 0\n" << kNx * kNy << " 1\n";
        std::vector<int> pointers, nodes;
        for (int e = 0; e <= kNx * kNy; ++e) pointers.push_back(1 + 8 * e);
        for (int a = 0; a < kNx; ++a)
            for (int b = 0; b < kNy; ++b) {
                const int i = 2 * a, j = 2 * b;
                for (const auto &[di, dj] : std::vector<std::pair<int, int>>{
                         {0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}})
                    nodes.push_back(node(i + di, j + dj));
            }
        d << lines_of(pointers) << lines_of(nodes);
        d << lines_of(std::vector<std::string>(kNx * kNy, "MBQ8")) << lines_of(std::vector<int>(kNx * kNy, 1));
        d << "strip\n";
        if (imod == 1)
            d << "1 3 " << real(kRho) << ' ' << real(kE) << " 0.3 " << real(kT) << '\n';
        else
            d << "11 3 " << real(kRho) << ' ' << real(kE) << " 0.3 1.E12 " << real(kT) << '\n';
        const int left = node(0, 2 * kNy / 2), right = node(2 * kNx, 2 * kNy / 2);
        d << "COND\n1\nIMP\n2\n1 " << left << "\n1\n0.\n2\n2 " << left << ' ' << right << "\n2\n0.\n0.\n0\n";
        return d.str();
    }

    // Forces -N on the left face and +N on the right one (N > 0: tension),
    // spread as a uniform traction on the quadratic edges.
    std::string end_forces(double n) const {
        const std::vector<double> share{1.0 / 12, 4.0 / 12, 2.0 / 12, 4.0 / 12, 1.0 / 12};
        std::vector<int> nodes = face(0);
        for (int k : face(2 * kNx)) nodes.push_back(k);
        std::vector<std::string> values;
        for (double s : share) values.push_back(real(-n * s));
        for (double s : share) values.push_back(real(n * s));
        std::vector<int> list{static_cast<int>(nodes.size())};
        list.insert(list.end(), nodes.begin(), nodes.end());
        return "CHAR\n1\nSOL\n0\n2\n" + lines_of(list) + "1\n" + lines_of(values) + "0\n";
    }
};

// MODE for the lowest mode, stored in modes.bin, with the option lines given.
std::string mode(const std::string &options = "") {
    return "MODE\n0\n2\n0.\n1\n0\n1.E-10\n50\n0\n1\nmodes.bin\n" + options;
}

double first_frequency(const Study &study) {
    const EigenmodeFile f = read_eigenmodes(study.read("modes.bin"));
    if (f.lambda.size() != 1u) return -1.0;
    return std::sqrt(f.lambda[0]) / (2 * std::numbers::pi);
}

TEST(PrestressedStripRun, UnstressedAndUnderTheAxialForceOfADuvuRun) {
    const Strip strip;
    const Study plain = run_voran("EXEC\n" + strip.model(1) + mode() + "STOP\n");
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    const double f1 = std::numbers::pi / (2 * kL * kL) * std::sqrt(kE * kI / (kRho * kA));
    ASSERT_NEAR(f1, 4.6907, 1e-4);
    const double f0 = first_frequency(plain);
    EXPECT_NEAR(f0, f1, 0.01 * f1);
    keep_on_failure(plain);

    // N = P_E / 2 in tension, then in compression.
    const double n = kBucklingLoad / 2;
    ASSERT_NEAR(n, 6.9087e5, 5.0);
    const std::string duvu = "DUVU\n1\n1 20 1.E-8\n1\n1.\nSTK\nrestart.bin\n";
    for (const auto &[sign, ratio] : {std::pair{1.0, std::sqrt(1.5)}, std::pair{-1.0, std::sqrt(0.5)}}) {
        const Study study = run_voran("EXEC\n" + strip.model(11) + strip.end_forces(sign * n) + duvu +
                                      mode("INI\n1\nrestart.bin\n") + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        EXPECT_NEAR(first_frequency(study) / f0, ratio, 0.005 * ratio) << sign;
        keep_on_failure(study);
    }
    // DUVU's stresses on the points of the stiffness rule (ITC 1) instead of
    // its reduced rule: the same frequency.
    const std::string full = "DUVU\n1\n1 20 1.E-8\n1\n1.\nITC\n1\nSTK\nrestart.bin\n";
    const Study study = run_voran("EXEC\n" + strip.model(11) + strip.end_forces(n) + full +
                                  mode("INI\n1\nrestart.bin\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NEAR(first_frequency(study) / f0, std::sqrt(1.5), 0.005 * std::sqrt(1.5));
    keep_on_failure(study);
}

// The restart file records the rule of its stresses, so that MODE in
// another run (no DUVU before it) reads the reduced rule's 4 points of each
// element as such: the same frequency as in DUVU's own run.  A file without
// the rule (written before it was recorded) is taken on the stiffness rule
// with a warning: right for stresses on the 9 points of ITC 1.
TEST(PrestressedStripRun, RestartFileReadByMODEInAnotherRun) {
    const Strip strip;
    const Study plain = run_voran("EXEC\n" + strip.model(1) + mode() + "STOP\n");
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    const double f0 = first_frequency(plain);
    keep_on_failure(plain);
    const double n = kBucklingLoad / 2, ratio = std::sqrt(1.5);
    const std::string warning = "WARNING: the restart file does not record the rule of its stresses";
    for (const char *rule : {"", "ITC\n1\n"}) {
        const std::string duvu = std::string("DUVU\n1\n1 20 1.E-8\n1\n1.\n") + rule + "STK\nrestart.bin\n";
        const Study first = run_voran("EXEC\n" + strip.model(11) + strip.end_forces(n) + duvu + "STOP\n");
        ASSERT_EQ(first.exit_status, 0) << first.screen;
        const std::string restart = first.read("restart.bin");
        keep_on_failure(first);
        const Study later = run_voran_with("EXEC\n" + strip.model(11) + mode("INI\n1\nrestart.bin\n") + "STOP\n",
                                           {{"restart.bin", restart}});
        ASSERT_EQ(later.exit_status, 0) << later.screen;
        EXPECT_NEAR(first_frequency(later) / f0, ratio, 0.005 * ratio) << rule;
        EXPECT_EQ(later.screen.find(warning), std::string::npos) << later.screen;
        keep_on_failure(later);
        if (*rule == 0) continue;
        // The same file as an older program wrote it: record 4 without the
        // rule after its values (its length and the count in its frames cut).
        const std::string older = restart_without_rule(restart);
        const Study old = run_voran_with("EXEC\n" + strip.model(11) + mode("INI\n1\nrestart.bin\n") + "STOP\n",
                                         {{"restart.bin", older}});
        ASSERT_EQ(old.exit_status, 0) << old.screen;
        EXPECT_NEAR(first_frequency(old) / f0, ratio, 0.005 * ratio);
        EXPECT_NE(old.screen.find(warning), std::string::npos) << old.screen;
        keep_on_failure(old);
    }
}

} // namespace
} // namespace voran::whole
