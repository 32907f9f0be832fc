// Whole DUVU runs of multifibre cantilevers (PT2 of family 4, model 5) against
// the plastic bending of a rectangle b x h cut into n = 10 fibres of an
// elastic-perfectly plastic Von Mises law (model 11, sigma_y = sqrt(3) K,
// Poisson's ratio 0.2: a fibre's state is uniaxial, of modulus E): the elastic
// tip deflection P L^3 / (3 E I_n), I_n = b h^3 (1 - 1/n^2) / 12; first
// yield of the root fibres at P_e = sigma_y b h^2 (1 + 1/n) / (6 L); the
// run converging at 0.98 P_c and stopping with message 200 at 1.02 P_c,
// P_c = sigma_y b h^2 / (4 L); under an end moment, the tip rotation
// kappa(M) L of the fibres' section law; with bilinear fibres (model 12)
// the moment-curvature of the rectangle.  The cantilever lies along X,
// bends in the X-Y plane and is held out of it.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kL = 10.0, kB = 1.0, kH = 2.0, kE = 1.0e4, kSigmaY = 100.0;
constexpr int kFibres = 10, kElements = 4;

double inertia() { return kB * kH * kH * kH * (1.0 - 1.0 / (kFibres * kFibres)) / 12.0; }
double first_yield() { return kSigmaY * kB * kH * kH * (1.0 + 1.0 / kFibres) / (6.0 * kL); }
double collapse() { return kSigmaY * kB * kH * kH / (4.0 * kL); }

// The depth of fibre k (0 to n - 1) of n equal fibres across the height.
double fibre_depth(int k, int n) { return -kH / 2 + (k + 0.5) * kH / n; }

// The fibre records of a group: area, y, z and the law index 1.
std::string fibres(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += real(kB * kH / n) + " " + real(fibre_depth(k, n)) + " 0. 1\n";
    return s;
}

// The cantilever, its group (`group`: the records after the title), held
// at node 1 and out of the X-Y plane everywhere, a unit tip load along Y,
// then the modules that follow.
std::string cantilever(const std::string &type, int dofs, const std::string &group, const std::string &modules,
                       int load_rank = 2) {
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(kElements + 1) + " 3\n";
    for (int k = 0; k <= kElements; ++k) s += real(kL * k / kElements) + " 0. 0.\n";
    std::vector<int> pnte, nte, groups;
    for (int k = 0; k <= kElements; ++k) pnte.push_back(1 + 2 * k);
    std::string types;
    for (int k = 1; k <= kElements; ++k) {
        nte.insert(nte.end(), {k, k + 1});
        types += type + "\n";
        groups.push_back(1);
    }
    s += "ELEM\n1 0\n" + std::to_string(kElements) + " 1\n" + ints(pnte) + ints(nte) + types + ints(groups) +
         "fibres\n" + group + "\nCOND\n1\nIMP\n";
    // Node 1 whole; every node out of the plane (w, rx, ry) and, with
    // seven degrees of freedom, its sliding.
    for (int rank : {1, 2, 6}) s += "2\n1 1\n" + std::to_string(rank) + "\n0.\n";
    std::vector<int> all{kElements + 1};
    for (int n = 1; n <= kElements + 1; ++n) all.push_back(n);
    std::vector<int> ranks{3, 4, 5};
    if (dofs == 7) ranks.push_back(7);
    for (int rank : ranks) {
        s += "2\n" + ints(all) + std::to_string(rank) + "\n";
        for (int n = 1; n <= kElements + 1; ++n) s += "0.\n";
    }
    s += "0\nCHAR\n1\nSOL\n0\n2\n1 " + std::to_string(kElements + 1) + "\n" + std::to_string(load_rank) +
         "\n1.\n0\nIMPR\n2 2\n";
    return s + modules + "STOP\n";
}

std::string von_mises_law() {
    return "11\n0. " + real(kE) + " 0.2 " + real(kSigmaY / std::sqrt(3.0)) + "\n";
}

// Group records of family 4 (model 5) and of family 14 (model 5, stress
// indicator 5) of n fibres of one law.
std::string pt_group(const std::string &law, int n) {
    return "5\n" + std::to_string(n) + "\n1\n" + law + "0. 0. 1.\n" + fibres(n) + "0 1 0";
}

std::string pp_group(const std::string &law, int n) {
    return "5 5\n" + std::to_string(n) + "\n1\n" + law + "0. 0. 0. 1. 0. 0. 0. 1.\n" + fibres(n);
}

std::string duvu(const std::vector<double> &loads, int niter) {
    std::ostringstream s;
    s << "DUVU\n1\n" << loads.size() << " " << niter << " 1e-5\n1\n";
    for (double p : loads) s << real(p) << "\n";
    return s.str();
}

// The tip deflection of every table of nodal values of the listing.
std::vector<double> tip_deflections(const std::string &listing) {
    std::vector<double> out;
    const std::string heading = "NODE            PARAMETERS VALUES";
    for (size_t at = listing.find(heading); at != std::string::npos; at = listing.find(heading, at + 1)) {
        std::istringstream in(listing.substr(at));
        std::string line;
        for (int k = 0; k < 4; ++k) std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream w(line);
            int node = 0;
            double ux = 0.0, uy = 0.0;
            if (!(w >> node >> ux >> uy)) break;
            if (node == kElements + 1) out.push_back(uy);
        }
    }
    return out;
}

struct Family {
    const char *name;
    const char *type;
    int dofs;
    std::string (*group)(const std::string &law, int fibres);
};

class MultifibreCantileverUnderDuvu : public ::testing::TestWithParam<Family> {};

TEST_P(MultifibreCantileverUnderDuvu, YieldsAtTheFirstYieldLoadAndCollapsesAtThePlasticMoment) {
    const Family &f = GetParam();
    const double pe = first_yield(), pc = collapse(), flexibility = kL * kL * kL / (3.0 * kE * inertia());
    const std::vector<double> loads{0.5 * pe, 0.99 * pe, 1.01 * pe, 0.98 * pc, 1.02 * pc};
    const int niter = 3000;
    const Study study = run_voran(cantilever(f.type, f.dofs, f.group(von_mises_law(), kFibres), duvu(loads, niter)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    const std::vector<int> iterations = summary_iterations(listing);
    ASSERT_EQ(iterations.size(), loads.size()) << listing;
    // Elastic up to first yield: one iteration each, the deflection of the
    // fibre section's inertia.
    EXPECT_EQ(iterations[0], 1);
    EXPECT_EQ(iterations[1], 1);
    EXPECT_GT(iterations[2], 1);
    EXPECT_LT(iterations[3], niter);
    EXPECT_GE(iterations[4], niter);
    const std::vector<double> tip = tip_deflections(listing);
    ASSERT_GE(tip.size(), 4u) << listing;
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(tip[k], loads[k] * flexibility, 1e-6 * loads[k] * flexibility) << k;
    // Past first yield the section softens.
    EXPECT_GT(tip[2], loads[2] * flexibility * (1.0 + 1e-6));
    EXPECT_GT(tip[3], loads[3] * flexibility * 1.5);
    keep_on_failure(study);
}

// The rotation about Z of the tip node in every table of nodal values.
std::vector<double> tip_rotations(const std::string &listing) {
    std::vector<double> out;
    const std::string heading = "NODE            PARAMETERS VALUES";
    for (size_t at = listing.find(heading); at != std::string::npos; at = listing.find(heading, at + 1)) {
        std::istringstream in(listing.substr(at));
        std::string line;
        for (int k = 0; k < 4; ++k) std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream w(line);
            int node = 0;
            double u[6] = {};
            if (!(w >> node >> u[0] >> u[1] >> u[2] >> u[3] >> u[4] >> u[5])) break;
            if (node == kElements + 1) out.push_back(u[5]);
        }
    }
    return out;
}

// The curvature of the fibre section under a bending moment M: each fibre
// carries clamp(E kappa y, -sigma_y, sigma_y), so M(kappa) = -sum A y
// clamp(...) rises with kappa; solved by bisection.
double curvature(double moment) {
    auto section = [](double kappa) {
        double m = 0.0;
        for (int k = 0; k < kFibres; ++k) {
            const double y = fibre_depth(k, kFibres), s = std::fmax(-kSigmaY, std::fmin(kSigmaY, kE * kappa * y));
            m += kB * kH / kFibres * y * s;
        }
        return m;
    };
    double lo = 0.0, hi = 1.0;
    for (int it = 0; it < 200; ++it) ((section(0.5 * (lo + hi)) < moment) ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi);
}

// An end moment about Z bends the whole cantilever to one curvature, that
// of the fibres' section law: past first yield the outer fibres stay at
// sigma_y, so the tip rotation is kappa(M) L under methods 1 and 2 alike
// (the moment stands for a unit force on the rotation about Z).
TEST_P(MultifibreCantileverUnderDuvu, EndMomentBendsToTheCurvatureOfTheSectionLaw) {
    const Family &f = GetParam();
    const double me = first_yield() * kL, mp = collapse() * kL;
    const std::vector<double> moments{0.5 * me, 0.8 * mp, 0.9 * mp};
    for (const int imet : {1, 2}) {
        SCOPED_TRACE(imet);
        std::string module = duvu(moments, 400);
        module.replace(module.find("1e-5\n1\n") + 5, 1, std::to_string(imet));
        const Study study = run_voran(cantilever(f.type, f.dofs, f.group(von_mises_law(), kFibres), module, 6));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> tip = tip_rotations(study.read("etude_calc.list"));
        ASSERT_EQ(tip.size(), moments.size());
        for (size_t k = 0; k < moments.size(); ++k) {
            const double want = curvature(moments[k]) * kL;
            EXPECT_NEAR(std::fabs(tip[k]), want, 1e-5 * want) << k;
        }
        keep_on_failure(study);
    }
}

// Bilinear fibres (model 12: sigma_y = sqrt(3) K0, uniaxial plastic slope
// H, so a fibre's modulus beyond yield is Et = E H/(E + H)).  The moment of
// the rectangle b x h at curvature kappa in closed form: elastic E I kappa
// up to kappa_y = 2 sigma_y/(E h), then the core |y| < y_e = sigma_y/(E
// kappa) elastic and the rest at sigma_y + Et (kappa |y| - sigma_y/E):
// M = 2 b (E kappa y_e^3/3 + sigma_y (1 - Et/E)(h^2/4 - y_e^2)/2 +
// Et kappa (h^3/8 - y_e^3)/3).  The same sum over the n fibres is the
// section the run integrates.
constexpr double kHardening = 1000.0;
constexpr int kBilinearFibres = 40;
const double kTangent = kE * kHardening / (kE + kHardening);

std::string bilinear_law() {
    return "12\n0. " + real(kE) + " 0.2 " + real(kSigmaY / std::sqrt(3.0)) + " " + real(kHardening) + "\n";
}

double bilinear_stress(double eps) {
    const double a = std::fabs(eps), ey = kSigmaY / kE;
    return std::copysign(a <= ey ? kE * a : kSigmaY + kTangent * (a - ey), eps);
}

double rectangle_moment(double kappa) {
    const double h2 = kH / 2, ye = std::fmin(h2, kSigmaY / (kE * kappa));
    return 2 * kB *
           (kE * kappa * ye * ye * ye / 3 + kSigmaY * (1 - kTangent / kE) * (h2 * h2 - ye * ye) / 2 +
            kTangent * kappa * (h2 * h2 * h2 - ye * ye * ye) / 3);
}

double fibre_moment(double kappa, int n) {
    double m = 0.0;
    for (int k = 0; k < n; ++k) m += kB * kH / n * fibre_depth(k, n) * bilinear_stress(kappa * fibre_depth(k, n));
    return m;
}

// The curvature at which a rising moment-curvature law reaches `moment`.
template <class Law> double curvature_at(double moment, Law law) {
    double lo = 0.0, hi = 1.0;
    for (int it = 0; it < 200; ++it) ((law(0.5 * (lo + hi)) < moment) ? lo : hi) = 0.5 * (lo + hi);
    return 0.5 * (lo + hi);
}

// An end moment bends the cantilever to one curvature: 0.2 Mp stays
// elastic (M L/(E I_n)); beyond the first yield of the outer fibres the tip
// rotation is kappa(M) L of the fibres' section, and that lies within the
// fibre discretisation's own error (below 0.2 % for 40 fibres: 0.14 % at
// 0.9 Mp, 0.04 % at 1.4 Mp) of the closed form.
TEST_P(MultifibreCantileverUnderDuvu, BilinearFibresFollowTheMomentCurvatureOfTheRectangle) {
    const Family &f = GetParam();
    const int n = kBilinearFibres;
    const double mp = kSigmaY * kB * kH * kH / 4.0, in = kB * kH * kH * kH * (1.0 - 1.0 / (n * n)) / 12.0;
    const std::vector<double> moments{0.2 * mp, 0.9 * mp, 1.1 * mp, 1.4 * mp};
    std::string module = duvu(moments, 3000);
    module.replace(module.find("1e-5"), 4, "1e-8");
    const Study study = run_voran(cantilever(f.type, f.dofs, f.group(bilinear_law(), n), module, 6));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> tip = tip_rotations(study.read("etude_calc.list"));
    ASSERT_EQ(tip.size(), moments.size());
    const double elastic = moments[0] * kL / (kE * in);
    EXPECT_NEAR(std::fabs(tip[0]), elastic, 1e-6 * elastic);
    for (size_t k = 1; k < moments.size(); ++k) {
        SCOPED_TRACE(moments[k] / mp);
        const double fibres = curvature_at(moments[k], [&](double c) { return fibre_moment(c, n); }) * kL;
        const double closed = curvature_at(moments[k], rectangle_moment) * kL;
        EXPECT_GT(fibres, 1.05 * moments[k] * kL / (kE * in)); // past first yield
        EXPECT_NEAR(fibres, closed, 2e-3 * closed);
        EXPECT_NEAR(std::fabs(tip[k]), fibres, 1e-5 * fibres);
        EXPECT_NEAR(std::fabs(tip[k]), closed, 2e-3 * closed);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Families, MultifibreCantileverUnderDuvu,
                         ::testing::Values(Family{"PT2", "PT2", 6, pt_group},
                                           Family{"PP2", "PP2", 7, pp_group}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
