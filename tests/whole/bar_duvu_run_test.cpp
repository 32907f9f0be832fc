// A whole DUVU run of the elastoplastic three-bar truss (BB2 bars of family
// 7, law 4 with Fmax = Fmin = sigma_y A): a vertical middle bar of length H
// and two outer bars at theta = 45 degrees meet at the loaded apex.  Elastic:
// the middle bar carries P / (1 + 2 cos^3 theta), the apex moves that times
// H / (E A); the middle bar yields at P_e = sigma_y A (1 + 2 cos^3 theta);
// then the outer bars alone stiffen the apex, which moves (P - sigma_y A) H
// / (2 E A cos^3 theta) more than at first yield, up to the collapse at
// P_c = sigma_y A (1 + 2 cos theta): the run converges at 0.98 P_c and
// stops with message 200 at 1.02 P_c.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kH = 2.0, kE = 2.0e5, kA = 0.01, kSigmaY = 250.0;

// The apex deflection (downwards positive) of every table of nodal values.
std::vector<double> apex_deflections(const std::string &listing) {
    std::vector<double> out;
    const std::string heading = "NODE       PARAMETERS VALUES";
    // The heading stands twice on its line: the next table starts after it.
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at));
        std::string line;
        for (int k = 0; k < 4; ++k) std::getline(in, line);
        // Two nodes a line.
        while (std::getline(in, line)) {
            std::istringstream w(line);
            int node = 0, read = 0;
            double ux = 0.0, uy = 0.0;
            while (w >> node >> ux >> uy) {
                ++read;
                if (node == 4) out.push_back(-uy);
            }
            if (read == 0) break;
        }
    }
    return out;
}

TEST(ThreeBarTrussUnderDuvu, MiddleBarYieldsFirstThenTheTrussCollapses) {
    const double c = std::cos(std::numbers::pi / 4), fy = kSigmaY * kA;
    const double pe = fy * (1 + 2 * c * c * c), pc = fy * (1 + 2 * c);
    const std::vector<double> loads{0.5 * pe, 0.99 * pe, 1.01 * pe, 0.98 * pc, 1.02 * pc};
    const int niter = 3000;
    std::ostringstream s;
    s << "EXEC\nCOOR\n1 0\n4 2\n" << real(-kH) << " " << real(kH) << "\n0. " << real(kH) << "\n" << real(kH) << " "
      << real(kH) << "\n0. 0.\nELEM\n1 0\n3 1\n1 3 5 7\n1 4 2 4 3 4\nBB2\nBB2\nBB2\n1 1 1\nbars\n4 " << real(kE)
      << " " << real(fy) << " " << real(fy) << " " << real(kA) << "\nCOND\n1\nIMP\n";
    for (int rank : {1, 2}) s << "2\n3 1 2 3\n" << rank << "\n0.\n0.\n0.\n";
    s << "0\nCHAR\n1\nSOL\n0\n2\n1 4\n2\n-1.\n0\nIMPR\n2 2\nDUVU\n1\n"
      << loads.size() << " " << niter << " 1e-6\n1\n";
    for (double p : loads) s << real(p) << "\n";
    s << "STOP\n";
    const Study study = run_voran(s.str());
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    const std::vector<int> iterations = summary_iterations(listing);
    ASSERT_EQ(iterations.size(), loads.size()) << listing;
    EXPECT_EQ(iterations[0], 1);
    EXPECT_EQ(iterations[1], 1);
    EXPECT_GT(iterations[2], 1);
    EXPECT_LT(iterations[3], niter);
    EXPECT_GE(iterations[4], niter);
    const std::vector<double> d = apex_deflections(listing);
    ASSERT_GE(d.size(), 4u) << listing;
    const double elastic = kH / (kE * kA * (1 + 2 * c * c * c));
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(d[k], loads[k] * elastic, 1e-6 * loads[k] * elastic) << k;
    // Past first yield only the outer bars take more load.
    const double outer = kH / (2 * kE * kA * c * c * c);
    for (size_t k : {2u, 3u}) {
        const double want = pe * elastic + (loads[k] - pe) * outer;
        EXPECT_NEAR(d[k], want, 1e-4 * want) << k;
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
