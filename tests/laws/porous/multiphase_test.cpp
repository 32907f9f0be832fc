// Multiphase laws of family 47 against closed forms: saturation and relative
// permeability curves at chosen suctions, their derivatives by central
// differences on every branch, ideal-gas densities and the thermodynamic
// consistency of the free enthalpies, hand-computed coupling coefficients
// and the incremental update.
#include "laws/porous/multiphase.hpp"

#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

namespace ly = multiphase_layout;

// Converts between suction and head: for a liquid of 1000 kg/m3, 9806.65 Pa is one metre.
constexpr double kG = 9.80665;
// Both parameter sets store this as their reference temperature, so a call at kT0 switches off the
// temperature corrections.
constexpr double kT0 = 293.0;

// Model 77 to 79: liquid 1000 kg/m3 at 1e5 Pa, gas 1.2 kg/m3 at 1e5 Pa,
// porosity 0.3, then the curve parameters from position 23.
FArray<double> liquid_gas(std::vector<double> curve) {
    // E = 2.6 and nu = 0.3 give round constants: 2G = 2, lambda = 1.5 and 3K = 6.5. The 22 common
    // words must stay complete, because the curve is appended after them and the routines look for
    // it from position 23.
    std::vector<double> v = {2000, 2.6, 0.3, 1000, 1e5, 5e-10, 1.2, 1e5, 0.3, 2e-18, 1e-18, 5e-19,
                             1e-3, 1.8e-5, kT0, 2e6, 4180, 1000, 2.0, 1.5, 0.0, 2e-4};
    v.insert(v.end(), curve.begin(), curve.end());
    return lawtest::props_of(v, 40);
}

// Sl1 is the saturation at which the main curve hands over to a smooth continuation towards 1.
// With Sl1 = 1 there is no continuation and the medium is fully saturated at low suction.
FArray<double> model77(double sl1 = 0.95) { return liquid_gas({sl1}); }
// Sr, Pb, lambda, Sl1.
FArray<double> model78(double sl1 = 0.95, double lambda = 2.0) { return liquid_gas({0.1, 1e4, lambda, sl1}); }
// Pr, n, A, B, Sl1.
FArray<double> model79(double sl1 = 0.95, double n = 1.8) { return liquid_gas({1e4, n, 0.5, 2.0, sl1}); }

// Models 6 and 76: liquid, vapour and air.
FArray<double> three_fluid(double p0v = 2300.0, double p0a = 1e5) {
    // The liquid porosity 0.2 and gas porosity 0.1 add up to 0.3, so the reference saturation is
    // 2/3. With the modulus 0.03 the linear slope is -0.03 / 0.3 = -0.1. The gas reference
    // pressures at positions 28 and 29 are arguments so that a test can push them to extremes.
    std::vector<double> v = {2000, 2.6, 0.3, 1000, 0.6, 1.2, 0.2, 0.1, 0.03, 1e-18, 1e-18, 0.0, 2e-18, 2e-18, 0.0,
                             1e-5, 1e-5, 0.0, 1e4, 2.0, 2.0, 0.5, 0.7, 0.1, 0.2, 0.3, 1e5, p0v, p0a, kT0, 1900,
                             1000, 2.45e6, 1e-3};
    return lawtest::props_of(v, 40);
}

// The second word is the kind of analysis. The value 1 is used throughout except in the plane
// stress test, which overwrites it with 3.
FArray<int32_t> kprop(int32_t imod, int32_t nph) {
    FArray<int32_t> k(3);
    k(1) = imod;
    k(2) = 1;
    k(3) = nph;
    return k;
}

// The start value -1 lies outside the range of a saturation, so a model that writes nothing can be
// told from one that returns 0. Models 6 and 76 need nph = 3.
double sat(int32_t imod, FArray<double> &v, double pc, double t = kT0, int32_t nph = 2) {
    double s = -1.0;
    satur(imod, v.view(), pc, t, s, 2, nph);
    return s;
}
double dsat(int32_t imod, FArray<double> &v, double pc, double t = kT0, int32_t nph = 2) {
    double d = -1.0;
    dsatur(imod, v.view(), pc, t, d, 2, nph);
    return d;
}
double d2sat(int32_t imod, FArray<double> &v, double pc, double t = kT0) {
    double d = -1.0;
    d2satu(imod, v.view(), pc, t, d, 2, 2);
    return d;
}
// The phase index is passed twice, which asks for the diagonal pair (i, i). Cross pairs are tested
// by calling krl directly.
double kr(int32_t imod, FArray<double> &v, double pc, int32_t i, double t = kT0) {
    double r = -1.0;
    krl(r, v.view(), imod, pc, t, 2, 2, i, i);
    return r;
}
double dkr(int32_t imod, FArray<double> &v, double pc, int32_t i, double t = kT0) {
    double r = -1.0;
    dkrl(r, v.view(), imod, pc, t, 2, 2, i, i);
    return r;
}

// Checks an analytic derivative against the central difference of f at x
// with the relative step 1e-6: within 1e-6 relative, plus the rounding
// noise of f over the step.
void expect_derivative(double analytic, const std::function<double(double)> &f, double x, const std::string &what) {
    // The step scales with x, so x must not be zero: h would vanish and the quotient become 0/0.
    // At x = 1e4 the step is 0.01.
    const double h = 1e-6 * std::abs(x);
    const double fp = f(x + h), fm = f(x - h);
    const double numeric = (fp - fm) / (2.0 * h);
    // Subtracting two nearly equal values loses digits, and dividing by a small h magnifies the
    // loss. With f near 1 and h = 0.01 this allows 1e-13, which is the whole tolerance when the
    // numeric slope is zero.
    const double noise = 1e-15 * std::max(std::abs(fp), std::abs(fm)) / h;
    EXPECT_NEAR(analytic, numeric, 1e-6 * std::abs(numeric) + noise) << what;
}

TEST(MultiphaseLayout, ParameterCountsAndPlaces) {
    // For n phases the count is 2n^2 + 6n + 8, so 16, 28 and 44. Unknown models and a phase count
    // of zero give 0.
    EXPECT_EQ(ly::parameter_count(1, 1), 16);
    EXPECT_EQ(ly::parameter_count(1, 2), 28);
    EXPECT_EQ(ly::parameter_count(1, 3), 44);
    EXPECT_EQ(ly::parameter_count(6, 0), 34);
    EXPECT_EQ(ly::parameter_count(76, 0), 34);
    EXPECT_EQ(ly::parameter_count(77, 0), 23);
    EXPECT_EQ(ly::parameter_count(78, 0), 26);
    EXPECT_EQ(ly::parameter_count(79, 0), 27);
    EXPECT_EQ(ly::parameter_count(10, 3), 0);
    EXPECT_EQ(ly::parameter_count(1, 0), 0);
    // Two phases: N11, N22, N12 at 8, 9, 10; tensors (1,1), (2,2), (1,2).
    EXPECT_EQ(ly::m1::biot_modulus(2, 1, 1), 8);
    EXPECT_EQ(ly::m1::biot_modulus(2, 2, 2), 9);
    // The cross modulus is stored after both diagonal ones, and so is the cross tensor at 17-19.
    EXPECT_EQ(ly::m1::biot_modulus(2, 2, 1), 10);
    EXPECT_EQ(ly::m1::permeability(2, 1, 1, 1), 11);
    EXPECT_EQ(ly::m1::permeability(2, 2, 2, 1), 14);
    EXPECT_EQ(ly::m1::permeability(2, 1, 2, 3), 19);
    // The last word of model 1 is the last 3*am.
    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(ly::m1::latent_pressure(n, n), ly::parameter_count(1, n)) << n;
    EXPECT_EQ(ly::m6::exchange(3), 34);
    EXPECT_EQ(ly::m6::reference_temperature(3), 30);
    EXPECT_EQ(ly::m77::curve(3, 1), 23);
    // The fifth curve word is at 27, which equals the parameter count of model 79 and so closes
    // its list.
    EXPECT_EQ(ly::m77::curve(3, 5), 27);
    EXPECT_EQ(ly::m77::expansion(3), 22);
}

// ---- Saturation curves at chosen suctions ----------------------------

TEST(MultiphaseSaturation, Model77AtUnitHead) {
    FArray<double> v = model77();
    // At one metre of head the power law 1 - 0.096863 h^2.4279495 reduces to its coefficient, so S
    // = 0.903137. The slope is -0.096863 * 2.4279495 / 9806.65 = -2.39815e-5 per Pa.
    const double pc = 9806.65;
    EXPECT_NEAR(sat(77, v, pc), 0.903137, 1e-12);
    EXPECT_NEAR(dsat(77, v, pc), -2.39815e-5, 1e-10);
    EXPECT_NEAR(kr(77, v, pc, 1), 0.792177, 1e-6);
    EXPECT_NEAR(kr(77, v, pc, 2), 2.83730e-3, 1e-8);
}

TEST(MultiphaseSaturation, Model77LowerJoint) {
    FArray<double> v = model77();
    // The main curve ends at a head of 2.4 m, about 23536 Pa. The two suctions straddle that point
    // closely enough that value and slope must agree from both sides.
    const double pc = 2.4 * kG * 1000.0;
    const double below = pc * (1.0 - 1e-12), above = pc * (1.0 + 1e-12);
    EXPECT_NEAR(sat(77, v, below), 0.18849423410767618, 1e-10);
    EXPECT_NEAR(sat(77, v, above), 0.18849423410767618, 1e-10);
    EXPECT_NEAR(dsat(77, v, below), dsat(77, v, above), 1e-9 * std::abs(dsat(77, v, below)));
}

TEST(MultiphaseSaturation, Model77UpperBranchAndFullSaturation) {
    FArray<double> v = model77(0.95);
    // Below the joint the continuation lies above the main curve and tends
    // to 1 as pc decreases, also for pc <= 0.
    EXPECT_GT(sat(77, v, 0.0), 0.95);
    // The continuation stays strictly below 1 at zero suction and keeps rising for negative
    // suction, so derivatives do not jump at pc = 0.
    EXPECT_LT(sat(77, v, 0.0), 1.0);
    EXPECT_GT(sat(77, v, -1e5), sat(77, v, 0.0));
    EXPECT_NEAR(sat(77, v, -1e7), 1.0, 1e-12);
    // Without a continuation the saturated state is exact: S is 1 and both derivatives are 0, with
    // no tolerance needed.
    FArray<double> full = model77(1.0);
    EXPECT_EQ(sat(77, full, -100.0), 1.0);
    EXPECT_EQ(dsat(77, full, -100.0), 0.0);
    EXPECT_EQ(d2sat(77, full, -100.0), 0.0);
}

TEST(MultiphaseSaturation, Model77LiquidPermeabilityContinuousAtBend) {
    // The main curve is inverted for S = 0.77, where the liquid permeability changes its formula:
    // h = (0.23 / 0.096863)^(1 / 2.4279495), about 1.428 m. Both formulas must give the same value
    // there.
    FArray<double> v = model77(0.99);
    // Head where the main curve passes 0.77.
    const double pc = std::pow(0.23 / 0.096863, 1.0 / 2.4279495) * kG * 1000.0;
    EXPECT_NEAR(sat(77, v, pc), 0.77, 1e-9);
    EXPECT_NEAR(kr(77, v, pc * (1.0 - 1e-10), 1), 0.5013370797551674, 1e-8);
    EXPECT_NEAR(kr(77, v, pc * (1.0 + 1e-10), 1), 0.5013370797551674, 1e-8);
}

TEST(MultiphaseSaturation, BrooksCoreyAndVanGenuchtenClosedForms) {
    FArray<double> bc = model78(1.0);
    // With Sr = 0.1, Pb = 1e4 and lambda = 2, twice the entry pressure gives 0.1 + 0.9 / 4 =
    // 0.325.
    EXPECT_NEAR(sat(78, bc, 2e4), 0.325, 1e-14);
    EXPECT_EQ(sat(78, bc, 1e4), 1.0);
    // At pc = Pb the saturation is already 1, yet the slope still comes from the main curve:
    // -1.8e-4. It drops to 0 below Pb, so the comparison that picks the branch must include
    // equality.
    EXPECT_NEAR(dsat(78, bc, 1e4), -2.0 * 0.9 / 1e4, 1e-18);
    EXPECT_EQ(sat(78, bc, 5e3), 1.0);
    EXPECT_EQ(dsat(78, bc, 5e3), 0.0);
    // Liquid kr = Se^((3 lambda + 2)/lambda), gas (1 - Se)^2 (1 - Se^2).
    EXPECT_NEAR(kr(78, bc, 2e4, 1), std::pow(0.25, 4.0), 1e-15);
    // The effective saturation is 0.25, hence 0.5625 * 0.9375 for the gas.
    EXPECT_NEAR(kr(78, bc, 2e4, 2), 0.75 * 0.75 * (1.0 - 0.0625), 1e-15);

    // With n = 2 and pc = Pr the van Genuchten form is (1 + 1)^(-1/2) = 0.7071.
    FArray<double> vg = model79(1.0, 2.0);
    EXPECT_NEAR(sat(79, vg, 1e4), 0.7071068, 1e-7);
    // m = 1/2: liquid kr = A / (A + (S^-m - 1)^B), gas (1 - S)^2 (1 - S^(5/3)).
    const double s = std::sqrt(0.5), g = std::pow(std::pow(s, -0.5) - 1.0, 2.0);
    EXPECT_NEAR(kr(79, vg, 1e4, 1), 0.5 / (0.5 + g), 1e-14);
    EXPECT_NEAR(kr(79, vg, 1e4, 2), (1 - s) * (1 - s) * (1 - std::pow(s, 5.0 / 3.0)), 1e-14);
}

TEST(MultiphaseSaturation, Model76PassesThroughS0WithTheLinearSlope) {
    FArray<double> v = three_fluid();
    const double porl = 0.2, pore = 0.3, nll = 0.03, s0 = porl / pore;
    const double vv = std::pow(s0, 1.0 / 0.96291517);
    // Inverts the curve of model 76 for S = s0, about 3.06 in these units. The curve must pass
    // through the reference saturation there with the slope of the linear model 6.
    const double p = (porl / nll) * 0.96291517 * 1.38819368 * (1.0 - vv);
    EXPECT_NEAR(sat(76, v, p, kT0, 3), s0, 1e-12);
    EXPECT_NEAR(dsat(76, v, p, kT0, 3), -nll / pore, 1e-9);
    EXPECT_EQ(sat(76, v, -1.0, kT0, 3), 1.0);
    // Model 6: the constant saturation S0 with the same constant slope.
    EXPECT_NEAR(sat(6, v, 123.0, kT0, 3), s0, 1e-15);
    EXPECT_NEAR(dsat(6, v, 123.0, kT0, 3), -nll / pore, 1e-15);
    double d2 = -1.0;
    // The second derivative of model 76 is returned as zero, although its curve is not a straight
    // line. The start value -1 shows that the zero was written.
    d2satu(76, v.view(), p, kT0, d2, 2, 3);
    EXPECT_EQ(d2, 0.0);
    // Model 1: POR1 / sum of the porosities, and no slope.
    FArray<double> m1 = lawtest::props_of({1, 2, 0.3, 1000, 1.2, 0.1, 0.3}, 30);
    EXPECT_NEAR(sat(1, m1, 5.0, kT0, 2), 0.25, 1e-15);
    EXPECT_EQ(dsat(1, m1, 5.0, kT0, 2), 0.0);
}

TEST(MultiphaseSaturation, WarmerMediumDrainsAtTheSameSuction) {
    // Sl1 = 1 keeps the continuation out of the comparison, so the change in S comes from the
    // temperature factor alone.
    FArray<double> bc = model78(1.0), vg = model79(1.0);
    EXPECT_LT(sat(78, bc, 2e4, kT0 + 20.0), sat(78, bc, 2e4, kT0));
    EXPECT_LT(sat(79, vg, 2e4, kT0 + 20.0), sat(79, vg, 2e4, kT0));
    // pb = (1 - 0.0032 dT) Pb: S = Sr + (1 - Sr) (pc/pb)^-lambda.
    EXPECT_NEAR(sat(78, bc, 2e4, kT0 + 20.0), 0.1 + 0.9 * std::pow(2.0 / (1.0 - 0.064), -2.0), 1e-14);
}

TEST(MultiphaseSaturation, UnknownModelLeavesTheSaturationAndGivesNoPermeability) {
    FArray<double> v = model77();
    // The -1 comes from the wrapper, so it shows that satur and dsatur left their result
    // untouched. The permeability routine differs: it writes 0 for a model it has no curve for.
    EXPECT_EQ(sat(10, v, 1e4), -1.0);
    EXPECT_EQ(dsat(10, v, 1e4), -1.0);
    EXPECT_EQ(kr(6, v, 1e4, 1), 0.0);
    double r = -1.0;
    // Across two different phases the relative permeability is 0 even for a known model.
    krl(r, v.view(), 77, 1e4, kT0, 2, 2, 1, 2);
    EXPECT_EQ(r, 0.0);
}

// ---- Derivatives by central differences on every branch ----------------

struct Branch {
    const char *name;
    int32_t imod;
    // A function rather than an array, so that each test builds its own parameters and can pass
    // them to helpers that take a modifiable reference.
    std::function<FArray<double>()> params;
    // Must be nonzero and lie clear of any joint by more than the difference step, or the central
    // difference would mix two formulas.
    double pc;
};

// One suction for each formula of the curves. For model 77 with Sl1 = 0.95 the upper joint is near
// 7468 Pa, the bend of the liquid permeability near 14003 Pa and the lower joint near 23536 Pa;
// for model 78 the upper joint is near 10290 Pa. Moving a suction across one of these values
// changes the branch under test.
std::vector<Branch> branches() {
    return {
        {"77 upper, pc > 0", 77, [] { return model77(); }, 3000.0},
        {"77 upper, pc < 0", 77, [] { return model77(); }, -5000.0},
        {"77 main, liquid kr bent part", 77, [] { return model77(); }, 9806.65},
        {"77 main, liquid kr straight part", 77, [] { return model77(); }, 19613.3},
        {"77 lower", 77, [] { return model77(); }, 30000.0},
        {"77 lower, gas residual", 77, [] { return model77(); }, 60000.0},
        {"78 upper, pc > 0", 78, [] { return model78(); }, 9500.0},
        {"78 upper, pc < 0", 78, [] { return model78(0.5); }, -1000.0},
        {"78 main", 78, [] { return model78(); }, 2e4},
        {"78 main, far", 78, [] { return model78(0.95, 1.0); }, 5e4},
        {"78 main, Sl1 = 1", 78, [] { return model78(1.0); }, 3e4},
        {"79 upper", 79, [] { return model79(); }, 1000.0},
        {"79 upper, pc < 0", 79, [] { return model79(); }, -2000.0},
        {"79 main", 79, [] { return model79(); }, 1e4},
        {"79 main, far", 79, [] { return model79(); }, 5e4},
        {"79 main, Sl1 = 1", 79, [] { return model79(1.0); }, 3000.0},
    };
}

TEST(MultiphaseDerivatives, SaturationAndRelativePermeability) {
    for (const Branch &b : branches()) {
        FArray<double> v = b.params();
        const int32_t m = b.imod;
        // Each derivative is checked against the function one level below it: dsatur against
        // satur, and d2satu against dsatur. An error in dsatur therefore shows up in both
        // comparisons.
        const double ds = dsat(m, v, b.pc);
        expect_derivative(ds, [&](double x) { return sat(m, v, x); }, b.pc, std::string(b.name) + " dS");
        expect_derivative(d2sat(m, v, b.pc), [&](double x) { return dsat(m, v, x); }, b.pc,
                          std::string(b.name) + " d2S");
        for (int32_t i = 1; i <= 2; ++i)
            expect_derivative(dkr(m, v, b.pc, i), [&](double x) { return kr(m, v, x, i); }, b.pc,
                         std::string(b.name) + " dkr phase " + std::to_string(i));
    }
    FArray<double> v = three_fluid();
    // Model 76 is checked for its first derivative alone, since its second derivative is defined
    // as zero.
    for (double pc : {1e5, 9e5, 3e6})
        expect_derivative(dsat(76, v, pc, kT0, 3), [&](double x) { return sat(76, v, x, kT0, 3); }, pc,
                     "76 dS");
}

// Gas pressure 2e5 and liquid pressure 2e5 - pc; the state's strain has
// a volumetric strain of 0.004.
TEST(MultiphaseDerivatives, BiotCoefficientsModuliAndMobilities) {
    Tensor eps = lawtest::sym(0.001, 0.002, 0.001, 0.0005);
    for (const Branch &b : branches()) {
        FArray<double> v = b.params();
        FArray<int32_t> kp = kprop(b.imod, 2);
        const int32_t m = b.imod;
        // k is the phase whose pressure is varied. Since pc = p2 - p1, a rise in p1 lowers the
        // suction and a rise in p2 raises it, so the two passes check opposite signs of the chain
        // rule.
        for (int32_t k = 1; k <= 2; ++k) {
            const std::string what = std::string(b.name) + " k = " + std::to_string(k);
            FArray<double> p(2), db(2), dn(4);
            // Pressures are chosen so that their difference is the suction of the branch.
            p(1) = 2e5 - b.pc;
            p(2) = 2e5;
            cobtns(m, v.view(), eps, p.view(), kT0, db.view(), 2, 2, k);
            mobtns(m, v.view(), eps, p.view(), kT0, dn.view(), 2, 2, k);
            // Value of entry e of a coefficient at p_k = x.
            auto at = [&](auto routine, int32_t size, int32_t e) {
                // Returns a function of the varied pressure. The routine, size and entry are
                // copied because they are parameters of the outer lambda and gone once it returns;
                // the pressures and strain stay by reference, as they outlive the use.
                return [&, routine, size, e](double x) {
                    FArray<double> q(2), out(size);
                    q(1) = p(1);
                    q(2) = p(2);
                    // Replaces just the pressure k; the other one keeps its value from p, which
                    // makes the difference a partial derivative.
                    q(k) = x;
                    routine(m, v.view(), eps, q.view(), kT0, out.view(), 2, 2);
                    return out(e);
                };
            };
            for (int32_t e = 1; e <= 2; ++e)
                expect_derivative(db(e), at(cobins, 2, e), p(k), what + " db" + std::to_string(e));
            for (int32_t e = 1; e <= 4; ++e)
                expect_derivative(dn(e), at(mobins, 4, e), p(k), what + " dN" + std::to_string(e));
            for (int32_t i = 1; i <= 2; ++i) {
                Tensor dk;
                // Same pressures, for the mobility tensor of the diagonal pair (i, i).
                ktns(dk, v.view(), kp.view(), p.view(), kT0, 2, i, i, k);
                // All nine stored components are compared, so components that should stay zero are
                // covered as well.
                for (int32_t c = 1; c <= 9; ++c) {
                    auto f = [&](double x) {
                        FArray<double> q(2);
                        q(1) = p(1);
                        q(2) = p(2);
                        q(k) = x;
                        Tensor kk;
                        kns(kk, v.view(), kp.view(), q.view(), kT0, 2, i, i);
                        return kk(c);
                    };
                    expect_derivative(dk(c), f, p(k),
                                 what + " dK phase " + std::to_string(i) + " entry " + std::to_string(c));
                }
            }
        }
    }
}

TEST(MultiphaseDerivatives, VanGenuchtenLiquidSlopeIsZeroWhenSaturated) {
    FArray<double> v = model79(1.0, 2.0);
    // pc <= 0: S = 1 and dS = 0.
    for (double pc : {0.0, -1e4}) {
        EXPECT_EQ(dkr(79, v, pc, 1), 0.0);
        EXPECT_EQ(kr(79, v, pc, 1), 1.0);
    }
    // A suction so small that S rounds to 1 while dS does not vanish.
    const double pc = 1e-10 * 1e4;
    // Here (pc / Pr)^2 = 1e-20 is lost when added to 1, so S is exactly 1, while the slope is
    // about -1e-14. The two preconditions are asserted because the case loses its point if either
    // changes.
    ASSERT_EQ(sat(79, v, pc), 1.0);
    ASSERT_NE(dsat(79, v, pc), 0.0);
    // The derivative must be an exact 0, not the result of powers of a vanishing S^-m - 1.
    EXPECT_EQ(dkr(79, v, pc, 1), 0.0);
    FArray<double> p(2);
    p(1) = 1e5;
    p(2) = 1e5;
    Tensor k;
    FArray<int32_t> kp = kprop(79, 2);
    // Equal pressures give pc = 0, so the zero slope must carry through to the whole tensor
    // derivative.
    ktns(k, v.view(), kp.view(), p.view(), kT0, 2, 1, 1, 1);
    for (int32_t c = 1; c <= 9; ++c) EXPECT_EQ(k(c), 0.0);
}

// ---- Capillary integral of model 78 -------------------------------------

double integral(FArray<double> v, double pc) {
    // The parameters arrive by value, so a temporary from model78 can be passed directly.
    double i = 0.0;
    sompc(78, v.view(), pc, kT0, i, 2);
    return i;
}

TEST(MultiphaseCapillaryIntegral, ClosedFormsAndTheLimitAtUnitIndex) {
    // Sl1 = 1, pc = 2 Pb: (1 - Sr)(lambda x^(1-lambda) - lambda)/(lambda - 1).
    EXPECT_NEAR(integral(model78(1.0, 2.0), 2e4), 0.9 * (2.0 * 0.5 - 2.0), 1e-14);
    // At lambda = 1 the general formula is 0/0 and its limit is a logarithm: 0.9 ln(0.5), about
    // -0.624.
    EXPECT_NEAR(integral(model78(1.0, 1.0), 2e4), 0.9 * std::log(0.5), 1e-14);
    EXPECT_EQ(integral(model78(1.0, 2.0), 5e3), 0.0);
    // Each case: main curve and continuation with Sl1 < 1, Sl1 = 1.
    struct Case {
        double sl1, pc;
    };
    // Covers the main curve and the continuation for Sl1 = 0.95, then the main curve alone for Sl1
    // = 1.
    for (const Case c : {Case{0.95, 3e4}, Case{0.95, 5e3}, Case{1.0, 3e4}}) {
        const double at1 = integral(model78(c.sl1, 1.0), c.pc);
        // Indices just below and above 1 use the general formula, so the special case must fall
        // between them and match their mean.
        const double lo = integral(model78(c.sl1, 1.0 - 1e-6), c.pc);
        const double hi = integral(model78(c.sl1, 1.0 + 1e-6), c.pc);
        // Guards against a division by lambda - 1 = 0 reaching the result.
        EXPECT_TRUE(std::isfinite(at1));
        EXPECT_LE(std::min(lo, hi) - 1e-6 * std::abs(at1), at1) << c.sl1 << " " << c.pc;
        EXPECT_GE(std::max(lo, hi) + 1e-6 * std::abs(at1), at1) << c.sl1 << " " << c.pc;
        EXPECT_NEAR(at1, (lo + hi) / 2.0, 1e-6 * std::abs(at1));
    }
    // The two cases of Sl1 < 1 meet at the joint pc1 = Pb r1.
    const double r1 = std::sqrt(0.9 / 0.85);
    EXPECT_NEAR(integral(model78(0.95), 1e4 * r1 * (1 - 1e-12)), integral(model78(0.95), 1e4 * r1 * (1 + 1e-12)),
                1e-9);
}

// ---- Densities, free enthalpies, entropies -----------------------------

struct PhaseCase {
    int32_t imod, phase;
    std::function<FArray<double>()> params;
    // Pressure and temperature are taken away from the reference state, where the free enthalpy is
    // zero and wrong terms could cancel.
    double p, t;
};

TEST(MultiphasePhases, FreeEnthalpyIsConsistentWithDensityAndEntropy) {
    // Covers each phase of the five nonlinear models, with temperatures on both sides of 293 K.
    const std::vector<PhaseCase> cases = {
        {6, 1, [] { return three_fluid(); }, 3e5, 330.0},  {6, 2, [] { return three_fluid(); }, 3000.0, 330.0},
        {6, 3, [] { return three_fluid(); }, 8e4, 280.0},  {76, 1, [] { return three_fluid(); }, 2e5, 300.0},
        {76, 2, [] { return three_fluid(); }, 1500.0, 350.0}, {76, 3, [] { return three_fluid(); }, 1.2e5, 310.0},
        {77, 1, [] { return model77(); }, 3e5, 330.0},     {77, 2, [] { return model77(); }, 2e5, 310.0},
        {78, 1, [] { return model78(); }, 5e4, 280.0},     {78, 2, [] { return model78(); }, 1.5e5, 350.0},
        {79, 1, [] { return model79(); }, 2e6, 300.0},     {79, 2, [] { return model79(); }, 3e4, 400.0},
    };
    for (const PhaseCase &c : cases) {
        FArray<double> v = c.params();
        const std::string what = std::to_string(c.imod) + " phase " + std::to_string(c.phase);
        double rho = 0.0, s = 0.0;
        masvol(c.imod, v.view(), c.p, c.t, rho, 2, c.phase);
        entrop(c.imod, v.view(), c.p, c.t, s, 2, c.phase);
        // Holds the temperature fixed and varies the pressure, because dg/dp must equal 1 / rho.
        auto g_of_p = [&](double x) {
            double g = 0.0;
            enthal(c.imod, v.view(), x, c.t, g, 2, c.phase);
            return g;
        };
        // Holds the pressure fixed, because dg/dT must equal -s. Together the two checks tie three
        // separately coded routines to one potential.
        auto g_of_t = [&](double x) {
            double g = 0.0;
            enthal(c.imod, v.view(), c.p, x, g, 2, c.phase);
            return g;
        };
        expect_derivative(1.0 / rho, g_of_p, c.p, what + " dg/dp");
        expect_derivative(-s, g_of_t, c.t, what + " dg/dT");
    }
    FArray<double> m1 = lawtest::props_of({1, 2, 0.3, 1000, 1.2}, 30);
    // Model 1 has no free enthalpy or entropy and must write zeros over these values. Its density
    // is the stored word, whatever the pressure and temperature.
    double g = -1.0, s = -1.0, rho = 0.0;
    enthal(1, m1.view(), 2e5, 300.0, g, 2, 2);
    entrop(1, m1.view(), 2e5, 300.0, s, 2, 2);
    masvol(1, m1.view(), 2e5, 300.0, rho, 2, 2);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(rho, 1.2);
}

TEST(MultiphasePhases, ReferenceStates) {
    for (int32_t imod : {77, 78, 79}) {
        FArray<double> v = imod == 77 ? model77() : imod == 78 ? model78() : model79();
        double rho = 0.0, g = -1.0, s = -1.0;
        // Doubling both pressure and temperature cancels in the ideal gas law, so the density
        // returns to 1.2. Doubling the pressure alone gives 2.4.
        masvol(imod, v.view(), 2e5, 2.0 * kT0, rho, 2, 2);
        EXPECT_NEAR(rho, 1.2, 1e-15) << imod;
        masvol(imod, v.view(), 2e5, kT0, rho, 2, 2);
        EXPECT_NEAR(rho, 2.4, 1e-15) << imod;
        // p <= 0 and T <= 0 skip their factors.
        masvol(imod, v.view(), 0.0, -1.0, rho, 2, 2);
        EXPECT_EQ(rho, 1.2) << imod;
        masvol(imod, v.view(), 1e5, kT0, rho, 2, 1);
        EXPECT_EQ(rho, 1000.0) << imod;
        // The constants of integration are fixed by making g and s vanish at the reference state
        // of the liquid.
        enthal(imod, v.view(), 1e5, kT0, g, 2, 1);
        entrop(imod, v.view(), 1e5, kT0, s, 2, 1);
        EXPECT_EQ(g, 0.0) << imod;
        EXPECT_EQ(s, 0.0) << imod;
        // A compressed, warmed liquid: ROl / (1 - Cl dp + 3alpl dT).
        masvol(imod, v.view(), 1.1e6, kT0 + 10.0, rho, 2, 1);
        // The denominator is 1 - 0.0005 + 0.002 = 1.0015, so warming outweighs compression and the
        // density drops to about 998.5.
        EXPECT_NEAR(rho, 1000.0 / (1.0 - 5e-10 * 1e6 + 2e-4 * 10.0), 1e-10) << imod;
    }
    for (int32_t imod : {6, 76}) {
        FArray<double> v = three_fluid();
        double g = -1.0, rho = 0.0;
        // Each gas has its own reference pressure, 2300 for the vapour and 1e5 for the air, and
        // its free enthalpy is zero there.
        enthal(imod, v.view(), 2300.0, kT0, g, 2, 2);
        EXPECT_EQ(g, 0.0) << imod;
        enthal(imod, v.view(), 1e5, kT0, g, 2, 3);
        EXPECT_EQ(g, 0.0) << imod;
        // Vapour of an ideal gas: 0.6 (p / P0v)(T0 / T); the liquid is fixed.
        masvol(imod, v.view(), 4600.0, 2.0 * kT0, rho, 2, 2);
        EXPECT_NEAR(rho, 0.6, 1e-15) << imod;
        masvol(imod, v.view(), 5e6, 400.0, rho, 2, 1);
        EXPECT_EQ(rho, 1000.0) << imod;
    }
}

// ---- Conductivity and mobility tensors ----------------------------------

TEST(MultiphaseTensors, Conductivity) {
    FArray<double> v = model77(1.0);
    FArray<int32_t> kp = kprop(77, 2);
    FArray<double> p(2);
    p(1) = 1e5;
    // A suction of one metre of head, where the saturation of model 77 is known to be 0.903137.
    p(2) = 1e5 + 9806.65;
    Tensor k;
    kcns(k, v.view(), kp.view(), p.view(), kT0, 2);
    // Words 19 and 20 are divided by T0. With word 21 at zero, the saturation term on the diagonal
    // drops out and these values are plain.
    EXPECT_NEAR(k(1, 1), 2.0 / kT0, 1e-15);
    EXPECT_NEAR(k(2, 2), 1.5 / kT0, 1e-15);
    EXPECT_EQ(k(1, 2), 0.0);
    EXPECT_EQ(k(3, 3), 0.0);
    // With word 21 = 0.6: the off-diagonal 0.6/T0 and 0.3 S 0.6/T0 on the
    // diagonal, S = 0.903137 at a unit head.
    v(21) = 0.6;
    kcns(k, v.view(), kp.view(), p.view(), kT0, 2);
    EXPECT_NEAR(k(1, 1), (2.0 + 0.3 * 0.903137 * 0.6) / kT0, 1e-14);
    EXPECT_NEAR(k(2, 2), (1.5 + 0.3 * 0.903137 * 0.6) / kT0, 1e-14);
    EXPECT_NEAR(k(1, 2), 0.6 / kT0, 1e-15);
    EXPECT_NEAR(k(2, 1), 0.6 / kT0, 1e-15);
    // Model 1 with two phases: the stored tensor after CE0/T0 at 2n^2+5n+4.
    FArray<double> m1(30);
    for (int32_t i = 1; i <= 28; ++i) m1(i) = i;
    FArray<int32_t> k1 = kprop(1, 2);
    kcns(k, m1.view(), k1.view(), p.view(), kT0, 2);
    // For n = 2 the formula gives position 22 for CE0/T0, so the tensor is read from 23, 24 and
    // 25.
    EXPECT_EQ(k(1, 1), 23.0);
    EXPECT_EQ(k(2, 2), 24.0);
    EXPECT_EQ(k(1, 2), 25.0);
    FArray<double> m6 = three_fluid();
    FArray<int32_t> k6 = kprop(6, 3);
    FArray<double> p3(3);
    kcns(k, m6.view(), k6.view(), p3.view(), kT0, 2);
    // Model 6 returns its stored words as they are, without a division by T0, since its data are
    // already ratios.
    EXPECT_EQ(k(1, 1), 2.0);
    EXPECT_EQ(k(1, 2), 0.5);
}

TEST(MultiphaseTensors, Mobilities) {
    Tensor k;
    FArray<double> p(3);
    // Model 1, two phases: pair (1, 2) at 17 to 19, pair (2, 2) at 14 to 16.
    FArray<double> m1(30);
    for (int32_t i = 1; i <= 28; ++i) m1(i) = i;
    FArray<int32_t> k1 = kprop(1, 2);
    // Asked for as (2, 1), the pair must come from the same three words as (1, 2).
    kns(k, m1.view(), k1.view(), p.view(), kT0, 2, 2, 1);
    EXPECT_EQ(k(1, 1), 17.0);
    EXPECT_EQ(k(2, 2), 18.0);
    EXPECT_EQ(k(2, 1), 19.0);
    kns(k, m1.view(), k1.view(), p.view(), kT0, 2, 2, 2);
    EXPECT_EQ(k(1, 1), 14.0);
    // Model 6: the gas pairs are Kmix +/- p_i p_j / (p2 + p3)^3 D.
    FArray<double> v = three_fluid();
    FArray<int32_t> k6 = kprop(6, 3);
    p(1) = 1e5;
    p(2) = 2.0;
    p(3) = 8.0;
    kns(k, v.view(), k6.view(), p.view(), kT0, 2, 2, 3);
    // The gas pressures add up to 10, so the cross pair takes 2 * 8 / 1000 = 0.016 of the
    // diffusion coefficient with a minus sign. Diffusion moves the two gases in opposite
    // directions.
    EXPECT_NEAR(k(1, 1), 2e-18 - 16.0 / 1000.0 * 1e-5, 1e-20);
    kns(k, v.view(), k6.view(), p.view(), kT0, 2, 3, 3);
    // The diagonal pair takes 8 * 8 / 1000 = 0.064 with a plus sign.
    EXPECT_NEAR(k(2, 2), 2e-18 + 64.0 / 1000.0 * 1e-5, 1e-20);
    kns(k, v.view(), k6.view(), p.view(), kT0, 2, 1, 2);
    EXPECT_EQ(k(1, 1), 0.0);
    p(2) = 0.0;
    p(3) = 0.0;
    // With both gas pressures at zero the cube in the denominator vanishes. The diffusion term
    // must then be left out, which leaves the mixture permeability alone.
    kns(k, v.view(), k6.view(), p.view(), kT0, 2, 2, 2);
    EXPECT_EQ(k(1, 1), 2e-18);
    // Model 77: kr K / mu for the diagonal pairs, zeros across phases.
    FArray<double> w = model77();
    FArray<int32_t> k7 = kprop(77, 2);
    p(1) = 1e5;
    p(2) = 1e5 + 9806.65;
    kns(k, w.view(), k7.view(), p.view(), kT0, 2, 2, 2);
    EXPECT_NEAR(k(1, 1), 2.83730e-3 * 2e-18 / 1.8e-5, 1e-8 * 2e-18 / 1.8e-5);
    // The ratio of the stored words, 5e-19 / 2e-18, survives because one scalar multiplies the
    // whole tensor.
    EXPECT_NEAR(k(1, 2) / k(1, 1), 0.25, 1e-14);
    kns(k, w.view(), k7.view(), p.view(), kT0, 2, 1, 2);
    for (int32_t c = 1; c <= 9; ++c) EXPECT_EQ(k(c), 0.0);
}

TEST(MultiphaseTensors, VanGenuchtenLiquidViscosityFollowsTheTemperature) {
    FArray<double> v = model79();
    double mu = 0.0;
    visd(79, v.view(), kT0, mu, 2, 2, 1);
    // The exponent is zero at T0, so the stored value comes back exactly.
    EXPECT_EQ(mu, 1e-3);
    visd(79, v.view(), 350.0, mu, 2, 2, 1);
    EXPECT_NEAR(mu, 1e-3 * std::exp(2146.0 * (0.003 * 57.0 / (350.0 * 350.0) + 1.0 / 350.0 - 1.0 / kT0)), 1e-15);
    visd(79, v.view(), 350.0, mu, 2, 2, 2);
    // The gas viscosity stays constant in temperature.
    EXPECT_EQ(mu, 1.8e-5);
}

// ---- Coupling coefficients ----------------------------------------------

TEST(MultiphaseCoupling, LinearModelsReadTheirPlaces) {
    FArray<double> m1(30);
    for (int32_t i = 1; i <= 28; ++i) m1(i) = i;
    Tensor eps;
    FArray<double> p(2), b(2), n(4), am3(2);
    mobins(1, m1.view(), eps, p.view(), kT0, n.view(), 2, 2);
    EXPECT_EQ(n(1), 8.0);
    EXPECT_EQ(n(4), 9.0);
    // The stored order 8, 9, 10 is N11, N22, N12, while the output is the full 2 by 2 matrix. The
    // third word therefore fills both places 2 and 3.
    EXPECT_EQ(n(2), 10.0);
    EXPECT_EQ(n(3), 10.0);
    cobins(1, m1.view(), eps, p.view(), kT0, b.view(), 2, 2);
    EXPECT_EQ(b(1), 20.0);
    EXPECT_EQ(b(2), 21.0);
    double a0 = 0.0, c = 0.0;
    chldns(1, m1.view(), eps, p.view(), kT0, a0, 2, 2);
    chvns(1, m1.view(), eps, p.view(), kT0, c, 2, 2);
    chlpns(1, m1.view(), eps, p.view(), kT0, am3.view(), 2, 2);
    EXPECT_EQ(a0, 26.0);
    EXPECT_EQ(c, 22.0);
    EXPECT_EQ(am3(1), 27.0);
    EXPECT_EQ(am3(2), 28.0);
}

TEST(MultiphaseCoupling, ThreeFluidStorageUsesReferenceOrCurrentPressures) {
    // PORL 0.2, PORG 0.1, NLL 0.03, eps_v 0.01: phi = 0.31, S = 2/3 and
    // dS = -0.1 for model 6, so l = -0.031.
    FArray<double> v = three_fluid(1e-9, 2e5);
    const Tensor eps = lawtest::sym(0.01, 0.0, 0.0);
    FArray<double> p(3), n(9), b(3);
    p(1) = 1e5;
    // Current pressures that differ from the reference ones: model 6 must ignore them in its gas
    // storage, while model 76 uses them further down.
    p(2) = 3000.0;
    p(3) = 9e4;
    mobins(6, v.view(), eps, p.view(), kT0, n.view(), 2, 3);
    // The gas share of the porosity, (1 - S) phi = 0.31 / 3.
    const double third = 0.31 / 3.0;
    const std::vector<double> expected = {0.031,  -0.031, -0.031, -0.031, 0.031 + third / 1e-6,
                                          0.031,  -0.031, 0.031,  0.031 + third / 2e5};
    for (int32_t e = 1; e <= 9; ++e) EXPECT_NEAR(n(e), expected[e - 1], 1e-12 * std::abs(expected[e - 1])) << e;
    cobins(6, v.view(), eps, p.view(), kT0, b.view(), 2, 3);
    // The Biot coefficients are the saturations: S for the liquid and 1 - S for a gas.
    EXPECT_NEAR(b(1), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(b(3), 1.0 / 3.0, 1e-15);
    // Model 6: derivative from the constant slope only (d2S = 0).
    FArray<double> dn(9);
    mobtns(6, v.view(), eps, p.view(), kT0, dn.view(), 2, 3, 1);
    // The chain is -phi dS * (dpc/dp1) / 1e-6 with dpc/dp1 = -1, which gives -31000.
    EXPECT_NEAR(dn(5), -0.31 * -0.1 * -1.0 / 1e-6, 1e-9);
    EXPECT_EQ(dn(1), 0.0);
    // Model 76 with a partial pressure below 1e-6 stores with 1e-6.
    p(1) = 1e4;
    p(2) = 1e-8;
    double s = 0.0, ds = 0.0;
    // The suction of the three-fluid models is the total gas pressure less the liquid pressure,
    // here about 8e4.
    satur(76, v.view(), p(2) + p(3) - p(1), kT0, s, 2, 3);
    dsatur(76, v.view(), p(2) + p(3) - p(1), kT0, ds, 2, 3);
    mobins(76, v.view(), eps, p.view(), kT0, n.view(), 2, 3);
    EXPECT_NEAR(n(5), -0.31 * ds + (1.0 - s) * 0.31 / 1e-6, 1e-9);
    EXPECT_NEAR(n(9), -0.31 * ds + (1.0 - s) * 0.31 / 9e4, 1e-12);
    // Its derivative in p3 adds -(1 - S) phi / p3^2 to N33 only.
    mobtns(76, v.view(), eps, p.view(), kT0, dn.view(), 2, 3, 3);
    // The first term comes from the change of S with p3 and the second from the inverse pressure
    // itself.
    EXPECT_NEAR(dn(9), -0.31 * ds / 9e4 - (1.0 - s) * 0.31 / (9e4 * 9e4), 1e-18);
    // The vapour pressure does not change with p3, so just the saturation term is left.
    EXPECT_NEAR(dn(5), -0.31 * ds / 1e-6, 1e-9);
}

TEST(MultiphaseCoupling, UnsaturatedModelsAtFullSaturation) {
    // Model 77 with Sl1 = 1 at pc = 0: b = (1, 0) and N = 0.
    FArray<double> v = model77(1.0);
    const Tensor eps;
    FArray<double> p(2), b(2), n(4), am3(2);
    p(1) = 1e5;
    p(2) = 1e5;
    cobins(77, v.view(), eps, p.view(), kT0, b.view(), 2, 2);
    mobins(77, v.view(), eps, p.view(), kT0, n.view(), 2, 2);
    EXPECT_EQ(b(1), 1.0);
    EXPECT_EQ(b(2), 0.0);
    for (int32_t e = 1; e <= 4; ++e) EXPECT_EQ(n(e), 0.0);
    // Unit head: N22 = phi (1 - S) / p2 - phi dS; p2 <= 0 drops the gas term.
    p(2) = 1e5 + 9806.65;
    FArray<double> u = model77();
    mobins(77, u.view(), eps, p.view(), kT0, n.view(), 2, 2);
    EXPECT_NEAR(n(1), 0.3 * 2.39815e-5, 1e-10);
    // The strain is zero, so phi is the stored 0.3, and 1 - S at one metre of head is 0.096863.
    // The first part is the compressibility of the gas and the second the slope of the curve.
    EXPECT_NEAR(n(4), 0.3 * 0.096863 / p(2) - 0.3 * -2.39815e-5, 1e-10);
    double c = 0.0, a0 = -1.0;
    chvns(77, u.view(), eps, p.view(), kT0, c, 2, 2);
    chldns(77, u.view(), eps, p.view(), kT0, a0, 2, 2);
    chlpns(77, u.view(), eps, p.view(), kT0, am3.view(), 2, 2);
    EXPECT_NEAR(c, 2e6 / kT0, 1e-9);
    // The curve of model 77 does not depend on temperature, so the coefficients that couple heat
    // to strain and pressure are zero.
    EXPECT_EQ(a0, 0.0);
    EXPECT_EQ(am3(1), 0.0);
    EXPECT_EQ(am3(2), 0.0);
    // Model 79 at T = T0 and T <= 0: m = POR dS 0.0032 pc; 3am2 = m at T <= 0.
    FArray<double> w = model79(1.0, 2.0);
    p(1) = 1e5;
    p(2) = 1e5 + 1e4;
    // At pc = Pr with n = 2 the slope is -S / (2 Pr), about -3.54e-5.
    const double s = std::sqrt(0.5), ds = -2.0 * 0.5 * s * 1.0 / (2.0 * 1e4);
    const double m = 0.3 * ds * 0.0032 * 1e4;
    chlpns(79, w.view(), eps, p.view(), kT0, am3.view(), 2, 2);
    // The liquid term expands with 3alpl and loses m, the gas term gains it, so the sum of the two
    // does not contain m.
    EXPECT_NEAR(am3(1), 0.3 * s * 2e-4 - m, 1e-15);
    EXPECT_NEAR(am3(2), (1.0 - s) * 0.3 / kT0 + m, 1e-15);
    // C = (CE0 + POR (S rho_l Cpl + (1 - S) rho_g Cpg)) / T0 - POR dS (0.0032 pc)^2.
    chvns(79, w.view(), eps, p.view(), kT0, c, 2, 2);
    const double rho_l = 1000.0, rho_g = 1.2 * 1.1;
    // The last term is the heat tied to the shift of the curve with temperature: 0.0032 * 1e4 =
    // 32, squared.
    EXPECT_NEAR(c, (2e6 + 0.3 * (s * rho_l * 4180 + (1 - s) * rho_g * 1000)) / kT0 - 0.3 * ds * 32.0 * 32.0, 1e-9);
    // Model 78, a0 = -0.0032 Pb I.
    FArray<double> bc = model78(1.0);
    p(2) = 1e5 + 2e4;
    chldns(78, bc.view(), eps, p.view(), kT0, a0, 2, 2);
    // At twice the entry pressure the capillary integral is -0.9, so a0 = 28.8.
    EXPECT_NEAR(a0, -0.0032 * 1e4 * -0.9, 1e-12);
}

// ---- Stops ---------------------------------------------------------------

class MultiphaseStops : public lawtest::StopTest {};

TEST_F(MultiphaseStops, EachRoutineNamesItself) {
    FArray<double> v = three_fluid();
    // Nine places serve each of the array results below, the largest being a 3 by 3 matrix.
    FArray<double> p(3), out(9);
    p(1) = 1e5;
    p(2) = 2000;
    p(3) = 1e5;
    const Tensor eps;
    double x = 0.0;
    Tensor k;
    FArray<int32_t> k6 = kprop(6, 3), k10 = kprop(10, 2);
    struct Case {
        // The call is stored and run later inside exit_status_of, so the stop is caught as a
        // status. The arguments are captured by reference and must outlive the loop.
        std::function<void()> call;
        const char *text;
    };
    const std::vector<Case> cases = {
        {[&] { chvns(6, v.view(), eps, p.view(), kT0, x, 2, 3); }, "STOP (CHVNS)"},
        {[&] { chvns(76, v.view(), eps, p.view(), kT0, x, 2, 3); }, "STOP (CHVNS)"},
        {[&] { chvns(10, v.view(), eps, p.view(), kT0, x, 2, 3); }, "STOP MODELE INCONNU (CHVNS)"},
        {[&] { cobins(10, v.view(), eps, p.view(), kT0, out.view(), 2, 3); }, "STOP MODELE INCONNU (COBINS)"},
        {[&] { chldns(10, v.view(), eps, p.view(), kT0, x, 2, 3); }, "STOP MODELE INCONNU (CHLDNS)"},
        {[&] { chlpns(10, v.view(), eps, p.view(), kT0, out.view(), 2, 3); }, "STOP MODELE INCONNU (CHLPNS)"},
        {[&] { kcns(k, v.view(), k10.view(), p.view(), kT0, 2); }, "STOP MODELE INCONNU (KCNS)"},
        {[&] { ktns(k, v.view(), k6.view(), p.view(), kT0, 2, 2, 2, 2); }, "STOP (KTNS)"},
        {[&] { visd(6, v.view(), kT0, x, 2, 3, 1); }, "STOP NON PREVU (VISD)"},
        {[&] { sompc(79, v.view(), 1e4, kT0, x, 2); }, "STOP NON PREVU (SOMPC)"},
        {[&] { chmans(6, v.view(), 1e5, 0.0, x, 2, 1); }, "STOP MODELE INCONNU (CHMANS)"},
        {[&] { dilans(76, v.view(), 1e5, 0.0, x, 2, 1); }, "STOP (DILANS)"},
        {[&] { incons(6, v.view(), 1e5, 0.0, x, 2, 1); }, "STOP (INCONS)"},
        // chldns of model 78 goes through sompc, which accepts it.
    };
    for (const Case &c : cases) {
        // Starts each case afresh, so that a message from the previous routine cannot satisfy the
        // search below.
        restart();
        EXPECT_EQ(voran::testing::exit_status_of(c.call), 1) << c.text;
        EXPECT_NE(errors().find(c.text), std::string::npos) << c.text << "\n" << errors();
    }
}

TEST(MultiphaseCoupling, UncalledPhaseCoefficients) {
    FArray<double> v = model77();
    double x = -1.0;
    chmans(78, v.view(), 0.0, 0.0, x, 2, 2);
    // Reads word 18, the heat capacity of the gas.
    EXPECT_EQ(x, 1000.0);
    dilans(79, v.view(), 0.0, 0.0, x, 2, 1);
    EXPECT_EQ(x, 2e-4);
    dilans(79, v.view(), 0.0, 0.0, x, 2, 2);
    // The gas and the linear model have no expansion word here and must write 0 over the earlier
    // result.
    EXPECT_EQ(x, 0.0);
    dilans(1, v.view(), 0.0, 0.0, x, 2, 1);
    EXPECT_EQ(x, 0.0);
    incons(77, v.view(), 2e5, 0.0, x, 2, 1);
    EXPECT_EQ(x, 5e-10);
    incons(77, v.view(), 2e5, 0.0, x, 2, 2);
    // An ideal gas has compressibility 1 / p; a pressure of zero or less gives 0 instead of a
    // division.
    EXPECT_EQ(x, 1.0 / 2e5);
    incons(77, v.view(), -1.0, 0.0, x, 2, 2);
    EXPECT_EQ(x, 0.0);
}

// ---- Incremental update ---------------------------------------------------

TEST(MultiphaseUpdate, CalcogByHand) {
    // E = 2.6, nu = 0.3: 2G = 2, lambda = 1.5.
    Tensor dsig, deps;
    deps(1, 1) = 0.001;
    FArray<double> dp(2), dm(2), n(4), b(2), am3(2);
    double ds = 0.0;
    calcog(dsig, dp.view(), 0.0, deps, dm.view(), ds, 2.6, 0.3, n.view(), b.view(), 0.0, 0.0, am3.view(), 2);
    // The loaded direction gets (2 + 1.5) * 0.001 and the other two normals just 1.5 * 0.001.
    EXPECT_NEAR(dsig(1, 1), 0.0035, 1e-15);
    EXPECT_NEAR(dsig(2, 2), 0.0015, 1e-15);
    EXPECT_NEAR(dsig(3, 3), 0.0015, 1e-15);
    EXPECT_EQ(dsig(1, 2), 0.0);
    // With pressures and temperature: b (0.6, 0.4), N [[2, 1], [1, 3]],
    // a0 0.5, 3am (0.1, 0.2), C 4, dp (1, 2), dT 3.
    b(1) = 0.6;
    b(2) = 0.4;
    n(1) = 2;
    n(2) = 1;
    n(3) = 1;
    n(4) = 3;
    am3(1) = 0.1;
    am3(2) = 0.2;
    dp(1) = 1;
    dp(2) = 2;
    deps(1, 2) = deps(2, 1) = 0.002;
    calcog(dsig, dp.view(), 3.0, deps, dm.view(), ds, 2.6, 0.3, n.view(), b.view(), 4.0, 0.5, am3.view(), 2);
    // The normal stress loses b dp = 0.6 + 0.8 = 1.4 and a0 dT = 1.5, and gains lambda tr =
    // 0.0015: together -2.8985.
    EXPECT_NEAR(dsig(1, 1), 0.002 - 2.8985, 1e-14);
    EXPECT_NEAR(dsig(2, 2), -2.8985, 1e-14);
    EXPECT_NEAR(dsig(1, 2), 0.004, 1e-15);
    // Content 1 is 0.0006 from strain, 2 * 1 + 1 * 2 = 4 from pressure and -0.1 * 3 from
    // temperature.
    EXPECT_NEAR(dm(1), 3.7006, 1e-14);
    EXPECT_NEAR(dm(2), 6.4004, 1e-14);
    // Entropy is 0.5 * 0.001 from strain, -(0.1 + 0.4) from pressure and 4 * 3 from temperature.
    EXPECT_NEAR(ds, 11.5005, 1e-14);
}

struct Point {
    // Nonzero start stress and strain, shear included, show whether the update adds to the old
    // state or replaces it.
    Tensor sig0 = lawtest::sym(-1e5, -2e5, -1.5e5, 3e4), sig, eps0 = lawtest::sym(1e-4, 2e-4, 0.0), eps;
    FArray<double> p0 = FArray<double>(2), p = FArray<double>(2), m0 = FArray<double>(2), m = FArray<double>(2);
    double s = 7.0;
};

TEST(MultiphaseUpdate, Mpens1) {
    FArray<double> v = model77();
    FArray<int32_t> kp = kprop(77, 2);
    Point pt;
    pt.p0(1) = 1e5;
    pt.p0(2) = 1.1e5;
    pt.m0(1) = 10.0;
    pt.m0(2) = 0.5;
    // Code 4 writes nothing.
    pt.sig = lawtest::sym(9, 9, 9);
    pt.m(1) = 9;
    pt.m(2) = 9;
    pt.s = 9;
    // The temperature differs by 5 here, so an update that ignored the code would change the
    // results.
    mpens1(pt.sig0, pt.p0.view(), kT0, pt.sig, pt.p.view(), kT0 + 5, pt.eps0, pt.m0.view(), 2.0, pt.eps,
           pt.m.view(), pt.s, v.view(), kp.view(), 2, 2, 4);
    EXPECT_EQ(pt.sig(1, 1), 9.0);
    EXPECT_EQ(pt.sig(1, 2), 0.0);
    EXPECT_EQ(pt.m(1), 9.0);
    EXPECT_EQ(pt.s, 9.0);
    // Zero increments return the start state.
    pt.p(1) = pt.p0(1);
    pt.p(2) = pt.p0(2);
    // Passing eps0 as both the start and the end strain makes the strain increment zero.
    mpens1(pt.sig0, pt.p0.view(), kT0, pt.sig, pt.p.view(), kT0, pt.eps0, pt.m0.view(), 2.0, pt.eps0,
           pt.m.view(), pt.s, v.view(), kp.view(), 2, 2, 1);
    for (int32_t c = 1; c <= 9; ++c) EXPECT_EQ(pt.sig(c), pt.sig0(c));
    EXPECT_EQ(pt.m(1), 10.0);
    EXPECT_EQ(pt.m(2), 0.5);
    EXPECT_EQ(pt.s, 2.0);
    // Model 77 (a0 = 0, 3am = 0): a temperature increment alone leaves the
    // stress and the fluid contents; the entropy gains CE0/T0 dT.
    mpens1(pt.sig0, pt.p0.view(), kT0, pt.sig, pt.p.view(), kT0 + 5, pt.eps0, pt.m0.view(), 2.0, pt.eps0,
           pt.m.view(), pt.s, v.view(), kp.view(), 2, 2, 1);
    for (int32_t c = 1; c <= 9; ++c) EXPECT_EQ(pt.sig(c), pt.sig0(c));
    EXPECT_EQ(pt.m(1), 10.0);
    EXPECT_EQ(pt.m(2), 0.5);
    // The gain is 2e6 / 293 * 5, about 34130. The suction is unchanged, so no pressure term
    // enters.
    EXPECT_NEAR(pt.s, 2.0 + 2e6 / kT0 * 5.0, 1e-9);
    // A gas pressure increment: the stress gains -b2 dp2 on the normals and
    // the contents N(:, 2) dp2, with the coefficients of the end state.
    pt.p(2) = pt.p0(2) + 1000.0;
    mpens1(pt.sig0, pt.p0.view(), kT0, pt.sig, pt.p.view(), kT0, pt.eps0, pt.m0.view(), 2.0, pt.eps0,
           pt.m.view(), pt.s, v.view(), kp.view(), 2, 2, 1);
    FArray<double> b(2), n(4);
    // Evaluated at the end pressures, since the update uses its coefficients there; values from
    // the start state would differ.
    cobins(77, v.view(), pt.eps0, pt.p.view(), kT0, b.view(), 2, 2);
    mobins(77, v.view(), pt.eps0, pt.p.view(), kT0, n.view(), 2, 2);
    EXPECT_NEAR(pt.sig(1, 1), pt.sig0(1, 1) - b(2) * 1000.0, 1e-9);
    EXPECT_EQ(pt.sig(1, 2), pt.sig0(1, 2));
    // Places 3 and 4 hold the second column of N, the response of both contents to the pressure of
    // phase 2.
    EXPECT_NEAR(pt.m(1), 10.0 + n(3) * 1000.0, 1e-12);
    EXPECT_NEAR(pt.m(2), 0.5 + n(4) * 1000.0, 1e-12);
}

// Plane stress (INAT 3): from a stress-free start, pressure and temperature
// increments with the in-plane strain of the free expansion e = (sum b_i
// dp_i + a0 dT)/(3K) give no stress, the zz one included, and the contents
// and entropy of the same point expanding freely in three dimensions
// (eps_zz = e taken in, the porosity too).  Model 78 (a0 != 0), E 2.6, nu
// 0.3: 3K = 6.5.  A strip pulled along x, free across (eps_yy = -nu eps_xx),
// answers with E.
TEST(MultiphaseUpdate, Mpens1InPlaneStress) {
    FArray<double> v = model78();
    // The two analyses differ in the second word alone, so a difference in results comes from the
    // plane stress treatment.
    FArray<int32_t> plane = kprop(78, 2), solid = kprop(78, 2);
    plane(2) = 3;
    FArray<double> p0(2), p(2), m0(2), m3(2), m2(2);
    p0(1) = 1e5;
    p0(2) = 1.1e5;
    p(1) = 1.01e5;
    p(2) = 1.13e5;
    m0(1) = 10.0;
    m0(2) = 0.5;
    const double t0 = kT0, t = kT0 + 4.0;
    FArray<double> b(2);
    double a0 = 0.0;
    const Tensor zero;
    cobins(78, v.view(), zero, p.view(), t, b.view(), 2, 2);
    chldns(78, v.view(), zero, p.view(), t, a0, 2, 2);
    // With a0 = 0 the temperature would not enter the free expansion and the check would prove
    // less.
    ASSERT_NE(a0, 0.0);
    // The divisor 6.5 is 3K = 2.6 / 0.4, and the factors 1000, 3000 and 4 are the increments of
    // the two pressures and the temperature.
    const double e = (b(1) * 1000.0 + b(2) * 3000.0 + a0 * 4.0) / 6.5;
    // The zz strain is left at zero in the plane case, because the routine must find it from the
    // condition of zero zz stress. The solid case receives it explicitly.
    Tensor in_plane = lawtest::sym(e, e, 0.0), free3 = in_plane, sig2, sig3;
    free3(3, 3) = e;
    double s2 = 0.0, s3 = 0.0;
    mpens1(zero, p0.view(), t0, sig2, p.view(), t, zero, m0.view(), 2.0, in_plane, m2.view(), s2, v.view(),
           plane.view(), 2, 2, 1);
    mpens1(zero, p0.view(), t0, sig3, p.view(), t, zero, m0.view(), 2.0, free3, m3.view(), s3, v.view(), solid.view(),
           2, 2, 1);
    for (int32_t c = 1; c <= 9; ++c) {
        EXPECT_NEAR(sig3(c), 0.0, 1e-12) << c;
        EXPECT_NEAR(sig2(c), 0.0, 1e-12) << c;
    }
    // Equal contents mean that the strain found for zz also entered the porosity and the fluid
    // balance, not just the stress.
    EXPECT_NEAR(m2(1), m3(1), 1e-12 * std::abs(m3(1)));
    EXPECT_NEAR(m2(2), m3(2), 1e-12 * std::abs(m3(2)));
    EXPECT_NEAR(s2, s3, 1e-12 * std::abs(s3));
    // Rules out a content built from the two in-plane strains alone.
    EXPECT_NE(m2(1), m0(1) + b(1) * 2.0 * e);

    const Tensor pull = lawtest::sym(1e-3, -0.3e-3, 0.0);
    // Pressures and temperature are the same at start and end, so the strain is the sole load.
    mpens1(zero, p0.view(), t0, sig2, p0.view(), t0, zero, m0.view(), 2.0, pull, m2.view(), s2, v.view(),
           plane.view(), 2, 2, 1);
    // E / (1 - nu^2) * (0.001 - 0.3 * 0.0003) = 2.6 / 0.91 * 0.00091 = 0.0026, which is E times
    // the axial strain.
    EXPECT_NEAR(sig2(1, 1), 2.6e-3, 1e-15);
    EXPECT_NEAR(sig2(2, 2), 0.0, 1e-15);
    EXPECT_EQ(sig2(3, 3), 0.0);
}

} // namespace
} // namespace voran
