// The axial law of reinforcement inclusions in whole DUVU runs, against
// the law worked by hand, in 1 and 10 increments under the initial-stress
// and the tangent methods: inclusions of modulus K = 2e8 and volume fraction
// FV = 5e-5 (the phase's modulus FV K = 1e4), tensile limit S = 4e5 (the
// phase's force limit FV S = 20, reached at a strain of 2e-3), elastic-
// plastic (behaviour 2), elastic-brittle (3, broken at the limit) and
// elastic-plastic-brittle (4, broken at a plastic strain of 5e-4).  The
// multiphase element (KBQ4: soil and reinforcement displacements), its
// inclusions along y, pulled by a prescribed displacement of both phases at
// its top; a toolbox group (RENF line along x) pulled by a dead load.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPhase = 1e4, kLimit = 20, kYield = kLimit / kPhase, kRupture = 5e-4;

// The phase's force and plastic strain at strain e along a monotone pull.
struct PhaseState {
    double force = 0.0, plastic = 0.0;
};
PhaseState law(int icomp, double e) {
    if (e <= kYield) return {kPhase * e, 0.0};
    if (icomp == 3) return {0.0, e};
    if (icomp == 2 || e - kYield <= kRupture) return {kLimit, e - kYield};
    return {0.0, e};
}

std::string duvu(int imet, int nincr, const std::string &options = "") {
    std::vector<double> f;
    for (int i = 1; i <= nincr; ++i) f.push_back(double(i) / nincr);
    return "DUVU\n1\n" + std::to_string(nincr) + " 400 1.E-8\n" + std::to_string(imet) + "\n" + line_of(f) + options;
}

// One KBQ4 over the unit square (soil E = 1e4, nu = 0, held in x), its
// inclusions vertical, its base held and its top raised by `pull` on the
// soil and on the reinforcement: soil and inclusions stretch alike (no
// slip), the inclusions' strain is `pull`.
std::string multiphase(const std::string &behaviour, double pull, const std::string &module) {
    std::string s = "EXEC\nCOOR\n1 0\n4 2\n0. 0.  1. 0.  1. 1.  0. 1.\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nKBQ4\n1\n"
                    "kb\n1 1 0. 1.E4 0.\n1 5.E-5 90.\n" +
                    behaviour + "\n1 1.E3\nCOND\n1\nIMP\n2\n4 1 2 3 4\n1\n0 0 0 0\n";
    for (int rank : {2, 3})
        s += "2\n2 1 2\n" + std::to_string(rank) + "\n0 0\n2\n2 3 4\n" + std::to_string(rank) + "\n" + real(pull) +
             " " + real(pull) + "\n";
    return s + "0\nIMPR\n2 2\n" + module + "STOP\n";
}

// The reinforcement's force at the top (the sum of the internal forces of
// its prescribed unknowns) and the plastic strain printed at node 1, at
// every increment.
std::vector<double> listed(const std::string &listing, const std::string &pattern) {
    std::vector<double> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1].str()));
    return out;
}

TEST(ReinforcementAxialLawRun, MultiphasePhaseYieldsBreaksAndStaysBroken) {
    const double pull = 4e-3;
    const struct {
        int icomp;
        const char *behaviour;
    } laws[] = {{2, "2 1. 2.E8 4.E5 1."}, {3, "3 1. 2.E8 4.E5 1."}, {4, "4 1. 2.E8 4.E5 1. 5.E-4 5.E-4"}};
    for (const auto &l : laws)
        for (int imet : {1, 2})
            for (int nincr : {1, 10}) {
                const std::string what = "behaviour " + std::to_string(l.icomp) + " IMET " + std::to_string(imet) +
                                         " in " + std::to_string(nincr);
                const Study study = run_voran(multiphase(l.behaviour, pull, duvu(imet, nincr)));
                ASSERT_EQ(study.exit_status, 0) << what << study.screen;
                const std::string listing = study.read("etude_calc.list");
                const std::vector<double> force = listed(listing, R"(Sum of internal forces direction 3=\s*(\S+))");
                const std::vector<double> plastic = listed(listing, R"(-interaction-nd\s+1\s+(\S+))");
                ASSERT_EQ(force.size(), size_t(nincr)) << what;
                ASSERT_EQ(plastic.size(), size_t(nincr)) << what;
                for (int k = 1; k <= nincr; ++k) {
                    const PhaseState want = law(l.icomp, pull * k / nincr);
                    EXPECT_NEAR(force[size_t(k - 1)], want.force, 1e-4 * kLimit) << what << " " << k;
                    // A broken brittle phase carries its whole strain as plastic.
                    EXPECT_NEAR(plastic[size_t(k - 1)], want.plastic, 1e-3 * kYield) << what << " " << k;
                }
                keep_on_failure(study);
            }
}

// A toolbox group (soil E = 1e4, nu = 0) with one RENF line along x on the
// unit square in plane strain, held on x = 0 and y = 0, pulled on x = 1 by
// a dead load of 60: the composite (E + FV K) until the line's force
// reaches FV S at a pull of 40, then the soil alone takes the rest; the
// plastic-brittle line breaks at a pull of 45, the brittle one at 40, and
// the strain is then the soil's, pull/E.
TEST(ReinforcementAxialLawRun, ToolboxLineYieldsAndBreaks) {
    const double p = 60;
    // The strain of the monotone dead pull q.
    const auto strain = [](int icomp, double q) {
        if (q <= 2 * kLimit) return q / (2 * kPhase);
        const double plastic = (q - kLimit) / kPhase - kYield;
        if (icomp == 3 || (icomp == 4 && plastic > kRupture)) return q / kPhase;
        return (q - kLimit) / kPhase;
    };
    const struct {
        int icomp;
        const char *behaviour;
    } laws[] = {{2, "2 2.E8 1. 4.E5 1."}, {3, "3 2.E8 1. 4.E5 1."}, {4, "4 2.E8 1. 4.E5 1. 5.E-4 5.E-4"}};
    for (const auto &l : laws)
        for (int imet : {1, 2})
            for (int nincr : {1, 10}) {
                const std::string what = "behaviour " + std::to_string(l.icomp) + " IMET " + std::to_string(imet) +
                                         " in " + std::to_string(nincr);
                const std::string data = "EXEC\nCOOR\n1 0\n4 2\n0. 0.  1. 0.  1. 1.  0. 1.\n"
                                         "ELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nline\n10000 1\nRHO 0.\n"
                                         "ELAS 0 1.E4 0.\nRENF\n" +
                                         std::string(l.behaviour) +
                                         "\n1 0. 5.E-5\nCOND\n1\nIMP\n2\n2 1 4\n1\n0. 0.\n2\n2 1 2\n2\n0. 0.\n0\n"
                                         "CHAR\n1\nPUR\n1 2\n3 2\n" +
                                         real(-p) + "\nIMPR\n2 2\n" + duvu(imet, nincr) + "STOP\n";
                const Study study = run_voran(data);
                ASSERT_EQ(study.exit_status, 0) << what << study.screen;
                const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
                std::vector<double> ux;
                for (const Rsv4Set &set : f.sets)
                    if (const Rsv4Block *u = set.find("NodesByGroup", 1, "2D Displacements")) ux.push_back(u->values[4]);
                ASSERT_EQ(ux.size(), size_t(nincr)) << what;
                for (int k = 1; k <= nincr; ++k) {
                    const double want = strain(l.icomp, p * k / nincr);
                    EXPECT_NEAR(ux[size_t(k - 1)], want, 1e-5 * want) << what << " " << k;
                }
                keep_on_failure(study);
            }
}

} // namespace
} // namespace voran::whole
