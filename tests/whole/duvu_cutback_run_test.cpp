// Whole runs of DUVU whose failed increments are taken again in parts: the
// safety factor of a slope of undrained clay by strength reduction (FSR)
// does not depend on how its weight is divided, under the initial-stress
// and the tangent methods, and lies where the known solutions put it; a
// rough footing whose first increment is half its collapse load converges
// up to Prandtl's load under the tangent method; a load ladder past the
// collapse of a footing ends as a non-convergence with its summary under
// both methods.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "slope_model.hpp"
#include "strip_footing.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

std::string duvu(int niter, double tol, int imet, const std::vector<double> &factors, const std::string &options) {
    return "DUVU\n1\n" + std::to_string(factors.size()) + " " + std::to_string(niter) + " " + real(tol) + "\n" +
           std::to_string(imet) + "\n" + line_of(factors) + options;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

double printed_after(const std::string &listing, const std::string &label) {
    const size_t at = listing.rfind(label);
    if (at == std::string::npos) return std::nan("");
    const size_t from = at + label.size();
    return std::stod(listing.substr(from, listing.find('\n', from) - from));
}

// ------------------------------------------------------------- slopes

// Stability number gamma H / c of the critical toe circle of a slope of
// angle beta of undrained clay (phi = 0) on a firm base at the level of
// its toe (the circle may not pass below it), by the circle's own moment
// balance: the cohesion c R^2 theta along the arc against the moment of
// the weight of the mass above it about the centre, with H = gamma = c = 1
// (Taylor's toe circle; for phi = 0 the balance of moments is exact).
double toe_circle_number(double beta_degrees) {
    const double cot = beta_degrees == 90.0 ? 0.0 : 1.0 / std::tan(beta_degrees * std::numbers::pi / 180.0);
    const auto number = [cot](double xc, double yc, int slices) {
        // The circle through the toe (0, 0), centred above the crest and
        // not right of the toe, leaves the mass on the crest.
        if (xc > 0.0 || yc < 1.0) return HUGE_VAL;
        const double r2 = xc * xc + yc * yc, d = r2 - (1.0 - yc) * (1.0 - yc);
        if (d <= 0.0) return HUGE_VAL;
        const double xe = xc + std::sqrt(d);
        if (xe <= cot) return HUGE_VAL;
        double theta = std::atan2(1.0 - yc, xe - xc) - std::atan2(-yc, -xc);
        if (theta <= 0.0) theta += 2.0 * std::numbers::pi;
        double moment = 0.0;
        for (int i = 0; i < slices; ++i) {
            const double x = (i + 0.5) * xe / slices;
            const double ground = cot > 0.0 ? std::min(x / cot, 1.0) : 1.0;
            const double arc = yc - std::sqrt(std::max(r2 - (x - xc) * (x - xc), 0.0));
            moment += std::max(ground - arc, 0.0) * (x - xc) * xe / slices;
        }
        return moment > 0.0 ? r2 * theta / moment : HUGE_VAL;
    };
    double best = HUGE_VAL, bx = 0.0, by = 0.0;
    for (int i = 0; i <= 60; ++i)
        for (int j = 0; j <= 70; ++j)
            if (const double v = number(-0.02 * i, 1.0 + 0.03 * j, 400); v < best) {
                best = v;
                bx = -0.02 * i;
                by = 1.0 + 0.03 * j;
            }
    best = number(bx, by, 4000);
    for (double h = 0.02; h > 1e-5;) {
        bool better = false;
        for (const auto &[dx, dy] : {std::pair{h, 0.0}, {-h, 0.0}, {0.0, h}, {0.0, -h}})
            if (const double v = number(bx + dx, by + dy, 4000); v < best) {
                best = v;
                bx += dx;
                by += dy;
                better = true;
            }
        if (!better) h /= 2;
    }
    return best;
}

struct SlopeCase {
    const char *name;
    double beta, xb;
    std::vector<double> sx, sy;
    double nu, c;
    int imet, niter;
    double fsmin, fsmax, fsprc;
    // Where the stability number gamma H F / c of the factor F found lies.
    double low, high;
};

// Unit weight 20 and H = 10 (gamma H = 200).  The 45 degree slope: c = 54,
// Taylor's toe circle 6.273 (c / (F gamma H) = 0.159), F = 1.694; the
// factors found lie within 2 % below and 3 % above it (the circle is a
// mechanism, the displacement solution of a coarse mesh comes from above).
// The vertical cut: c = 80; the bounds of the literature put gamma H / c
// at collapse between 3.772 and 3.786 (A. Pastor, T. M. Thai, P.
// Francescato, "New bounds for the height limit of a vertical slope",
// 2000; the critical circle gives 3.83), F between 1.509 and 1.514; on
// these 60 elements the displacement solution lies up to 9 % above the
// bounds (3.97 under the initial-stress method, 4.09 under the tangent one;
// it comes down to 3.90 on 240 elements).  The initial-stress method
// comes near the collapse within its 300 iterations with the nearly
// incompressible elasticity of undrained clay (nu 0.45); with nu 0.3 it
// would need thousands.
void PrintTo(const SlopeCase &c, std::ostream *os) { *os << c.name; }

std::vector<SlopeCase> slope_cases() {
    const double n45 = toe_circle_number(45.0);
    return {
        {"Slope45Tangent", 45.0, 30.0, uniform(12), uniform(6), 0.3, 54.0, 2, 50, 1.5, 1.9, 0.01, 0.98 * n45,
         1.03 * n45},
        {"Slope45InitialStress", 45.0, 30.0, uniform(8), uniform(4), 0.45, 54.0, 1, 300, 1.5, 1.9, 0.01, 0.98 * n45,
         1.03 * n45},
        {"VerticalCutTangent", 90.0, 15.0, kCutColumns, uniform(6), 0.45, 80.0, 2, 50, 1.5, 1.8, 0.01, 3.772,
         1.09 * 3.786},
        {"VerticalCutInitialStress", 90.0, 15.0, kCutColumns, uniform(6), 0.45, 80.0, 1, 300, 1.5, 1.8, 0.01, 3.772,
         1.09 * 3.786},
    };
}

TEST(DuvuCutBack, TaylorsToeCircles) {
    // Taylor's chart: c / (F gamma H) = 0.261 for the vertical cut, 0.191
    // at 60 degrees.
    EXPECT_NEAR(1.0 / toe_circle_number(90.0), 0.261, 0.0005);
    EXPECT_NEAR(1.0 / toe_circle_number(60.0), 0.191, 0.0005);
    EXPECT_NEAR(toe_circle_number(45.0), 6.273, 0.002);
}

class DuvuSlopeWeight : public ::testing::TestWithParam<SlopeCase> {};

// The factor of the search, with the weight in one increment and in ten:
// the same to the search's precision.  With the weight at once the tangent
// method's fifth part diverged at factors that ten increments carry, and
// the step counted as the slope's failure (1.6562 against 1.6938 on the
// 45 degree slope); each step's increments are now judged by the step's
// whole load, whatever their number.
TEST_P(DuvuSlopeWeight, TheFactorDoesNotDependOnHowTheWeightIsDivided) {
    const SlopeCase &k = GetParam();
    const PlaneModel m = slope_model(k.beta, k.xb, k.sx, k.sy,
                                     "10 1 20. 1.E5 " + real(k.nu) + " " + real(k.c) + " 0. 0.");
    const std::string fsr = "FSR\n0 " + real(k.fsmin) + " " + real(k.fsmax) + " " + real(k.fsprc) + "\n";
    double factors[2] = {0.0, 0.0};
    for (int run = 0; run < 2; ++run) {
        std::vector<double> weight{1.0};
        if (run == 1) weight = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
        const Study study = run_voran(m.data(duvu(k.niter, 1e-3, k.imet, weight, fsr)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        factors[run] = printed_after(listing, "Safety factor =");
        ASSERT_FALSE(std::isnan(factors[run])) << listing;
        // No divergence watch (IFSC 0): a step that fails says that only
        // its iterations did not converge.
        const int failed = count(listing, "--> non convergence");
        EXPECT_GT(failed, 0);
        EXPECT_EQ(count(listing, "(failed for want of convergence only: no divergence was detected)"), failed);
        const double number = 200.0 * factors[run] / k.c;
        EXPECT_GE(number, k.low) << run;
        EXPECT_LE(number, k.high) << run;
        keep_on_failure(study);
    }
    EXPECT_NEAR(factors[1], factors[0], k.fsprc);
}

INSTANTIATE_TEST_SUITE_P(Slopes, DuvuSlopeWeight, ::testing::ValuesIn(slope_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------- footing

// A rough strip footing of half width 1 on weightless Mohr-Coulomb soil (c
// = 10, phi = psi = 30 degrees), half model 10 m x 5 m of 102 MBQ8 graded
// towards the footing, its face under a pressure (load case 1) and its
// nodes held horizontally.  Prandtl's bearing capacity c N_c, N_c =
// (N_q - 1) cot phi, N_q = exp(pi tan phi) tan^2(45 + phi/2): 301.4.
PlaneModel rough_footing() {
    return strip_footing({0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 6, 10},
                         {0, -0.125, -0.25, -0.5, -1, -2, -5}, "10 1 0. 1.E4 0.3 10. 30. 30.", true);
}

// Under the tangent method the first increment, half of Prandtl's load,
// diverged (the residual ratio alternating up to hundreds) and the run
// stopped there; it is taken again in two parts, and the run converges up
// to Prandtl's load.  Ten per cent above it the increment fails even in
// eighths: the mesh's collapse load lies between the two (a coarse mesh
// carries a few per cent more than the closed form), and the run stops
// with its non-convergence status.
TEST(DuvuCutBack, AFootingLoadedAtHalfItsCollapseLoadConvergesUpToPrandtlsLoad) {
    const double phi = 30.0 * std::numbers::pi / 180.0;
    const double nq = std::exp(std::numbers::pi * std::tan(phi)) * std::pow(std::tan(std::numbers::pi / 4 + phi / 2), 2);
    const double prandtl = 10.0 * (nq - 1.0) / std::tan(phi);
    EXPECT_NEAR(prandtl, 301.4, 0.05);
    std::vector<double> loads;
    for (double share : {0.5, 0.75, 0.9, 1.0, 1.1}) loads.push_back(share * prandtl);
    const Study study = run_voran(rough_footing().data(duvu(100, 1e-3, 2, loads, "")));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    // Four increments converged, the fifth failed.
    EXPECT_EQ(summary_iterations(listing).size(), 5u) << listing;
    // The first increment is the one taken again in two parts.
    const size_t first = listing.find("Increment not converged, taken again in parts: number of parts of the increment = 2");
    ASSERT_NE(first, std::string::npos) << listing;
    EXPECT_LT(first, listing.find("L O A D   S T E P   N U M B E R  2"));
    EXPECT_EQ(count(listing, "Increment not converged, even in parts: number of parts of the increment = 8"), 1);
    keep_on_failure(study);
}

// A load ladder past the collapse of a smooth footing on weightless
// Mohr-Coulomb soil (c = 10, phi = psi = 20 degrees; Prandtl's c N_c =
// 148.4, FSC on this mesh 141.8): ten steps of 17 c, the ninth (153) past
// the limit.  Its increment fails even in eighths, under the initial-stress
// method for want of convergence, under the tangent method with a residual
// that is not a number (the tangent matrix of the collapsing soil has no
// inverse; the run stopped there with status 206 and no summary): both end
// as a non-convergence, status 200, with the summary of the eight increments
// that converged and the one that failed, which keeps the state it reached
// (finite numbers, printed and stored).
TEST(DuvuCutBack, ALadderPastTheCollapseEndsAsANonConvergenceWithItsSummary) {
    const double phi = 20.0 * std::numbers::pi / 180.0;
    const double nq = std::exp(std::numbers::pi * std::tan(phi)) * std::pow(std::tan(std::numbers::pi / 4 + phi / 2), 2);
    const double prandtl = 10.0 * (nq - 1.0) / std::tan(phi);
    std::vector<double> ladder;
    for (int k = 1; k <= 10; ++k) ladder.push_back(17.0 * k);
    ASSERT_LT(ladder[7], prandtl);
    ASSERT_GT(ladder[8], prandtl);
    for (const auto &[imet, niter] : {std::pair{1, 500}, std::pair{2, 100}}) {
        SCOPED_TRACE("IMET " + std::to_string(imet));
        const Study study =
            run_voran(graded_smooth_footing("10 1 0. 1.E4 0.3 10. 20. 20.").data(duvu(niter, 1e-3, imet, ladder, "")));
        EXPECT_EQ(study.exit_status, 2) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
        const std::string listing = study.read("etude_calc.list");
        EXPECT_EQ(listing.find("Not a Number"), std::string::npos);
        EXPECT_NE(listing.find("STOP because of NO CONVERGENCE"), std::string::npos) << listing;
        const std::vector<int> iterations = summary_iterations(listing);
        ASSERT_EQ(iterations.size(), 9u) << listing;
        for (size_t k = 0; k < 8; ++k) EXPECT_LT(iterations[k], niter) << "increment " << k + 1;
        const size_t failed = listing.find("Increment not converged, even in parts: number of parts of the increment = 8");
        ASSERT_NE(failed, std::string::npos) << listing;
        EXPECT_GT(failed, listing.find("L O A D   S T E P   N U M B E R  9"));
        // The failed increment's results between its failure and the summary.
        const std::string results = listing.substr(failed, listing.rfind("SUMMARY OF CONVERGENCE") - failed);
        EXPECT_EQ(results.find("NaN"), std::string::npos);
        EXPECT_EQ(results.find("Infinity"), std::string::npos);
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
