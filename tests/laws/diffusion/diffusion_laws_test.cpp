// Laws of the diffusion families: the closed forms at their known points
// (saturated branch, reference temperature, layered aquifer), derivatives
// against central finite differences, the 3D parameter offsets, and the
// stops on values without a law value.
#include "laws/diffusion/diffusion_laws.hpp"

#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Common ground for the tests of this file. The laws read the dimension, the vertical and the
// layer data from shared records (codl, verti, nappe), and their parameters from vprop. SetUp
// therefore puts the records back to a plain 2D state before each test, and a test that needs
// another state changes them itself before calling a law.
class DiffusionLaws : public testing::ModelSandbox {
  protected:
    // Forty zero words, so a parameter that a test leaves out reads as 0. Words count from 1 in
    // the laws and from 0 here: word 7 is vprop[6].
    std::vector<double> vprop = std::vector<double>(40, 0.0);
    std::array<double, 9> t{};

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        // The vertical is y, so the pressure head is h = u - y: u = 3 at y = 3 gives h = 0.
        verti = Verti{0.0, 1.0, 0.0};
        nappe.nl = 0;
        nappe.stride = 0;
        nappe.all_layers = 0;
        nappe.switches.fill(0);
    }
    // The view points into vprop without owning it. Take a new one for each call, since assigning
    // or resizing vprop may move its storage.
    FView<double> v() { return FView<double>(vprop.data(), int64_t(vprop.size())); }
    // Refills t with -7 before handing it out, so a component that a law does not write shows up
    // as -7. Each call also wipes the previous result: copy what is needed from t before the next
    // one.
    FView<double> tensor() {
        t.fill(-7.0);
        return FView<double>(t.data(), 9);
    }
    // The 2D base tensor KX = 2, KY = 3, KXY = 0.5.
    void base_tensor() {
        vprop[0] = 2.0;
        vprop[1] = 3.0;
        vprop[2] = 0.5;
    }
    // A 2D law fills the first four of the nine values, the off-diagonal term twice. With f = 1.5
    // they are 3, 0.75, 0.75 and 4.5.
    void expect_base_times(double f) {
        EXPECT_DOUBLE_EQ(t[0], 2.0 * f);
        EXPECT_DOUBLE_EQ(t[1], 0.5 * f);
        EXPECT_DOUBLE_EQ(t[2], 0.5 * f);
        EXPECT_DOUBLE_EQ(t[3], 3.0 * f);
    }
};

// Central difference of f at u.
double slope(const std::function<double(double)> &f, double u, double h = 1e-6) {
    // With h = 1e-6 the rounding error, about 1e-16 / h for values near 1, outweighs the
    // truncation error in h squared. The tolerances of 1e-7 and 1e-6 leave room for it.
    return (f(u + h) - f(u - h)) / (2.0 * h);
}

// ------------------------------------------------ conduction and exchange

TEST_F(DiffusionLaws, HumidityConductivityAtTwentyDegreesHasNoTemperatureFactor) {
    base_tensor();
    // C0, A, B, Q, LONG, TEMP after the tensor.
    vprop[3] = 1.0;
    vprop[4] = 0.3;
    vprop[5] = 2.0;
    vprop[6] = 4000.0;
    vprop[7] = 2.0;
    vprop[8] = 5.0;
    // LONG squared over TEMP, times A exp(B u): 0.8 * 0.3 * exp(1.4), about 0.973.
    const double f = 4.0 / 5.0 * 0.3 * std::exp(2.0 * 0.7);
    aknlt(0.7, 20.0, 1.0, 2.0, 0.0, tensor(), v());
    expect_base_times(f);
    // T = 0 is read as 20 degrees.
    aknlt(0.7, 0.0, 1.0, 2.0, 0.0, tensor(), v());
    expect_base_times(f);
    // At 40 degrees: TK / 293 exp(Q (1/293 - 1/TK)).
    aknlt(0.7, 40.0, 1.0, 2.0, 0.0, tensor(), v());
    // TK is 40 + 273 = 313, which makes the added factor about 1.068 * 2.39 = 2.56.
    expect_base_times(f * 313.0 / 293.0 * std::exp(4000.0 * (1.0 / 293.0 - 1.0 / 313.0)));
    // LONG = TEMP = 0 read as 1.
    vprop[7] = vprop[8] = 0.0;
    aknlt(0.7, 20.0, 1.0, 2.0, 0.0, tensor(), v());
    // LONG squared over TEMP is then 1, leaving A exp(B u) alone and no division by a zero TEMP.
    expect_base_times(0.3 * std::exp(1.4));
}

TEST_F(DiffusionLaws, HumidityTangentKeepsTheDiagonalOnly) {
    base_tensor();
    vprop[4] = 0.3;
    vprop[5] = 2.0;
    vprop[7] = vprop[8] = 1.0;
    atknlt(0.5, 20.0, 0.0, 0.0, 0.0, tensor(), v());
    const double f = 0.3 * std::exp(1.0);
    // The first 2 is B, from the derivative of exp(B u), and the second is KX. The off-diagonal
    // terms must be written as exact zeros although KXY is 0.5, so this tangent is not the full
    // derivative of the tensor.
    EXPECT_DOUBLE_EQ(t[0], 2.0 * 2.0 * f);
    EXPECT_EQ(t[1], 0.0);
    EXPECT_EQ(t[2], 0.0);
    EXPECT_DOUBLE_EQ(t[3], 2.0 * 3.0 * f);
}

TEST_F(DiffusionLaws, NonLinearModelScalesTheBaseValuesByOnePlusU) {
    base_tensor();
    vprop[3] = 4.0;
    aknl(0.5, 0, 0, 0, tensor(), v());
    expect_base_times(1.5);
    atknl(0.5, 0, 0, 0, tensor(), v());
    expect_base_times(1.0);
    // The capacity follows the same factor, C0 (1 + u) = 4 * 1.5, so its derivative is C0 = 4 at
    // any u.
    EXPECT_DOUBLE_EQ(cnl(0.5, 0, 0, 0, v()), 6.0);
    EXPECT_DOUBLE_EQ(ctnl(0.5, 0, 0, 0, v()), 4.0);
    // In 3D C0 is word 7 and the tensor takes six words.
    codl.ndim = 3;
    for (int k = 0; k < 6; ++k) vprop[k] = k + 1.0;
    vprop[6] = 9.0;
    EXPECT_DOUBLE_EQ(cnl(1.0, 0, 0, 0, v()), 18.0);
    aknl(1.0, 0, 0, 0, tensor(), v());
    // Twice the base tensor, since 1 + u = 2. Words 1 to 3 are the diagonal, 4 the xy term, 5 the
    // yz term and 6 the xz term, each off-diagonal term appearing on both sides.
    const std::array<double, 9> expected{2, 8, 12, 8, 4, 10, 12, 10, 6};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(t[k], expected[k]) << k;
    // Another dimension: nothing written.
    codl.ndim = 1;
    aknl(1.0, 0, 0, 0, tensor(), v());
    EXPECT_EQ(t[0], -7.0);
}

TEST_F(DiffusionLaws, ExchangeLawsAndTheirDerivatives) {
    vprop[0] = 3.0;
    EXPECT_DOUBLE_EQ(echnl(0.0, 0, 0, 0, v()), 3.0);
    EXPECT_DOUBLE_EQ(echtnl(0.0, 0, 0, 0, v()), 3.0);
    // The point 0.4 and its two neighbours stay below u = 1, where both laws stop.
    EXPECT_NEAR(echtnl(0.4, 0, 0, 0, v()), slope([&](double u) { return echnl(u, 0, 0, 0, v()); }, 0.4), 1e-6);
    // B, C100, Ceq, LONG, TEMP: zero at u = 2 C100 - Ceq.
    vprop = {1.5, 2.0, 0.5, 3.0, 2.0};
    // Assigning a list shrinks vprop to the length of the list; the resize restores the 40 words
    // with zeros behind it.
    vprop.resize(40, 0.0);
    EXPECT_EQ(echnlt(3.5, 0, 0, 0, v()), 0.0);
    // B (2 C100 - Ceq - u) LONG / TEMP = 1.5 * 2 * 1.5 = 4.5. It is linear in u, so the derivative
    // is -B LONG / TEMP = -2.25 everywhere.
    EXPECT_DOUBLE_EQ(echnlt(1.5, 0, 0, 0, v()), 1.5 * 2.0 * 1.5);
    EXPECT_DOUBLE_EQ(ectnlt(1.5, 0, 0, 0, v()), -2.25);
}

TEST_F(DiffusionLaws, ExchangeCoefficientAtUOneStopsNamingTheElement) {
    vprop[0] = 3.0;
    assmie.element = 17;
    for (auto law : {echnl, echtnl}) {
        EXPECT_EQ(exit_status_of([&] { law(1.0, 0, 0, 0, v()); }), 1);
        EXPECT_NE(screen().find("element 17"), std::string::npos) << screen();
    }
}

// Three layers with bottoms 0, 2 and 5; coefficients KX, KY, KXY, S per
// layer: (1, 2, 0.1, 0.01), (10, 20, 1, 0.02), (100, 200, 10, 0.03).
class Aquifer : public DiffusionLaws {
  protected:
    // Only bottoms are given: the top layer has no upper limit and its saturated part ends at the
    // head. A head of 6 wets 2, 3 and 1 m.
    std::array<double, 30> zb{0.0, 2.0, 5.0};
    void SetUp() override {
        DiffusionLaws::SetUp();
        vprop = {1, 2, 0.1, 0.01, 10, 20, 1, 0.02, 100, 200, 10, 0.03};
        vprop.resize(40, 0.0);
        nappe.nl = 3;
        nappe.all_layers = 1;
    }
    // p is the point under which the law leaves the storage coefficient S in aknap.values.
    void at(double h, int32_t p = 3) { aknapp(h, tensor(), v(), FView<double>(zb.data(), 30), p); }
};

TEST_F(Aquifer, HeadInTheFirstLayerUsesThatLayerOnly) {
    at(1.5);
    // The saturated thickness 1.5 times KX = 1; the conductivities are integrated over the height,
    // not averaged.
    EXPECT_DOUBLE_EQ(t[0], 1.5);
    EXPECT_DOUBLE_EQ(t[1], 0.15);
    EXPECT_DOUBLE_EQ(t[2], 0.15);
    EXPECT_DOUBLE_EQ(t[3], 3.0);
    EXPECT_EQ(aknap.values(3), 0.01);
}

TEST_F(Aquifer, HeadAboveTheTopLayerSumsEveryLayer) {
    at(6.0, 16);
    EXPECT_DOUBLE_EQ(t[0], 2 * 1 + 3 * 10 + 1 * 100.0);
    EXPECT_DOUBLE_EQ(t[3], 2 * 2 + 3 * 20 + 1 * 200.0);
    EXPECT_DOUBLE_EQ(t[1], 2 * 0.1 + 3 * 1 + 1 * 10.0);
    // S is not summed like the conductivities: it is the coefficient of the layer that holds the
    // head.
    EXPECT_EQ(aknap.values(16), 0.03);
}

TEST_F(Aquifer, SwitchedLayersAreAveragedOverTheirSaturatedThickness) {
    nappe.all_layers = 0;
    nappe.switches(2) = 1;
    at(4.0);
    // Only layer 2 counts, over 2 m of its 3: its own conductivity.
    EXPECT_DOUBLE_EQ(t[0], 10.0);
    EXPECT_DOUBLE_EQ(t[3], 20.0);
    EXPECT_DOUBLE_EQ(t[1], 1.0);
    EXPECT_EQ(aknap.values(3), 0.02);
    // Layers 1 and 2 switched on: the thickness-weighted mean.
    nappe.switches(1) = 1;
    at(4.0);
    // 22 / 4 = 5.5: the divisor is the saturated thickness of the switched layers, 2 m in each,
    // not their full 5 m.
    EXPECT_DOUBLE_EQ(t[0], (2 * 1 + 2 * 10.0) / 4.0);
}

// ------------------------------------------------------- unsaturated flow

// Model 4 (k = 0): theta_s, A, B, alpha, beta, unsaturated and saturated
// linear terms, h_r in words 4 to 11.
void model4(std::vector<double> &v, int k) {
    // k is the shift of the parameters: 0 in 2D, after three tensor words, and 3 in 3D, after six.
    const double p[] = {0.4, 2.0, 1.5, 3.0, 2.5, 1e-3, 2e-3, 1.2};
    for (int i = 0; i < 8; ++i) v[k + 3 + i] = p[i];
}
// Models 41 and 42 (n, Sr, Ss, then the curve parameters; a and a_theta
// scaled by 1e4).
void model41(std::vector<double> &v, int k) {
    const double p[] = {0.35, 0.1, 0.9, 2.0, 1.8, 1e-4, 3.0, 2.2, 2e-4};
    for (int i = 0; i < 9; ++i) v[k + 3 + i] = p[i];
}
// One value fewer than model 41, so word 12 keeps the last value of model 41 when a test goes from
// 41 to 42 without clearing vprop.
void model42(std::vector<double> &v, int k) {
    const double p[] = {0.35, 0.1, 0.9, 1e-4, 1.6, 3.0, 2.2, 2e-4};
    for (int i = 0; i < 8; ++i) v[k + 3 + i] = p[i];
}
// Model 43 (m = 3): theta_s, theta_r, alpha, N, M, a, b, h_r.
void model43(std::vector<double> &v, int m) {
    // Unlike k above, m is the index of theta_s itself: m = 3 matches k = 0, and m = 6 matches k =
    // 3.
    const double p[] = {0.4, 0.1, 1.0, 2.0, 0.5, 1.0, 2.0, 1.0};
    for (int i = 0; i < 8; ++i) v[m + i] = p[i];
}

TEST_F(DiffusionLaws, SaturatedBranchAtZeroPressureHead) {
    base_tensor();
    // u = 3 at elevation y = 3: h = 0.
    const double u = 3.0, x = 0.0, y = 3.0;
    model4(vprop, 0);
    aknsat(u, x, y, 0, tensor(), v());
    expect_base_times(1.0);
    atnsat(u, x, y, 0, tensor(), v());
    expect_base_times(0.0);
    EXPECT_DOUBLE_EQ(cteta(u, x, y, 0, v()), 0.4);
    EXPECT_DOUBLE_EQ(cnsat(u, x, y, 0, v()), 2e-3);
    EXPECT_EQ(ctnsat(u, x, y, 0, v()), 0.0);
    for (int32_t model : {41, 42}) {
        model == 41 ? model41(vprop, 0) : model42(vprop, 0);
        aknst1(u, x, y, 0, tensor(), v(), model);
        expect_base_times(1.0);
        atnst1(u, x, y, 0, tensor(), v(), model);
        expect_base_times(0.0);
        EXPECT_DOUBLE_EQ(cteta1(u, x, y, 0, v(), model), 0.35 * 0.9) << model;
        EXPECT_EQ(cnsat1(u, x, y, 0, v(), model), 0.0);
        EXPECT_EQ(ctnst1(u, x, y, 0, v(), model), 0.0);
    }
    model43(vprop, 3);
    aknst2(u, x, y, 0, tensor(), v(), 43, 0);
    expect_base_times(1.0);
    // The last argument selects the result: 0 the permeability, 1 its derivative. In cteta2 below,
    // 0 is the water content, 1 the capacity and 2 the derivative of the capacity.
    aknst2(u, x, y, 0, tensor(), v(), 43, 1);
    expect_base_times(0.0);
    double r = -1.0;
    cteta2(r, u, x, y, 0, v(), 43, 0);
    EXPECT_DOUBLE_EQ(r, 0.4);
    cteta2(r, u, x, y, 0, v(), 43, 1);
    EXPECT_EQ(r, 0.0);
    cteta2(r, u, x, y, 0, v(), 43, 2);
    EXPECT_EQ(r, 0.0);
}

TEST_F(DiffusionLaws, Model4AtTheReferenceSuction) {
    base_tensor();
    model4(vprop, 0);
    // g = -h / h_r = 1.
    aknsat(-1.2, 0, 0, 0, tensor(), v());
    // At g = 1 the powers drop out, which leaves A / (A + 1) = 2/3 here and alpha / (alpha + 1) =
    // 3/4 below. The water content also carries the unsaturated linear term, 1e-3 * -1.2.
    expect_base_times(2.0 / 3.0);
    EXPECT_DOUBLE_EQ(cteta(-1.2, 0, 0, 0, v()), 0.4 * 3.0 / 4.0 - 1.2e-3);
}

// Every derivative law against a central difference of its value law, on
// the unsaturated branch (h from -0.3 to -4).
TEST_F(DiffusionLaws, DerivativesAgreeWithFiniteDifferences) {
    base_tensor();
    // Turns a law that writes a tensor into a function of u, by dividing the first component by KX
    // = 2. Each evaluation overwrites t.
    const auto kxx = [&](auto law) {
        return [this, law](double u) {
            law(u, tensor());
            return t[0] / 2.0;
        };
    };
    for (double u : {-0.3, -1.0, -4.0}) {
        model4(vprop, 0);
        const auto kr4 = kxx([&](double w, FView<double> o) { aknsat(w, 0, 0, 0, o, v()); });
        atnsat(u, 0, 0, 0, tensor(), v());
        // Saved before slope runs, because kr4 writes into the same t.
        const double dkr4 = t[0] / 2.0;
        EXPECT_NEAR(dkr4, slope(kr4, u), 1e-7) << u;
        EXPECT_NEAR(cnsat(u, 0, 0, 0, v()), slope([&](double w) { return cteta(w, 0, 0, 0, v()); }, u), 1e-7) << u;
        EXPECT_NEAR(ctnsat(u, 0, 0, 0, v()), slope([&](double w) { return cnsat(w, 0, 0, 0, v()); }, u), 1e-6) << u;
        for (int32_t model : {41, 42}) {
            model == 41 ? model41(vprop, 0) : model42(vprop, 0);
            const auto kr = kxx([&](double w, FView<double> o) { aknst1(w, 0, 0, 0, o, v(), model); });
            atnst1(u, 0, 0, 0, tensor(), v(), model);
            const double dkr = t[0] / 2.0;
            EXPECT_NEAR(dkr, slope(kr, u), 1e-7) << model << " " << u;
            const double c = cnsat1(u, 0, 0, 0, v(), model);
            // The tolerance is absolute for a small capacity and grows with a large one.
            EXPECT_NEAR(c, slope([&](double w) { return cteta1(w, 0, 0, 0, v(), model); }, u), 1e-7 * (1 + c))
                << model << " " << u;
            const double dc = ctnst1(u, 0, 0, 0, v(), model);
            EXPECT_NEAR(dc, slope([&](double w) { return cnsat1(w, 0, 0, 0, v(), model); }, u), 1e-6 * (1 + std::fabs(dc)))
                << model << " " << u;
        }
        model43(vprop, 3);
        const auto kr43 = kxx([&](double w, FView<double> o) { aknst2(w, 0, 0, 0, o, v(), 43, 0); });
        aknst2(u, 0, 0, 0, tensor(), v(), 43, 1);
        const double dkr43 = t[0] / 2.0;
        EXPECT_NEAR(dkr43, slope(kr43, u), 1e-7) << u;
        const auto theta43 = [&](int32_t ind) {
            // ind is captured by value: it is a parameter of the outer lambda and is gone once the
            // inner one is returned.
            return [&, ind](double w) {
                double r = 0.0;
                cteta2(r, w, 0, 0, 0, v(), 43, ind);
                return r;
            };
        };
        EXPECT_NEAR(theta43(1)(u), slope(theta43(0), u), 1e-7) << u;
        EXPECT_NEAR(theta43(2)(u), slope(theta43(1), u), 1e-6) << u;
    }
}

TEST_F(DiffusionLaws, Model43FarIntoTheDryRangeHasNoCapacity) {
    model43(vprop, 3);
    double theta = 0.0, c = -1.0, dc = -1.0;
    cteta2(theta, -1000.0, 0, 0, 0, v(), 43, 0);
    cteta2(c, -1000.0, 0, 0, 0, v(), 43, 1);
    cteta2(dc, -1000.0, 0, 0, 0, v(), 43, 2);
    EXPECT_GT(theta, 0.1);
    EXPECT_LT(theta, 0.101);
    // An exact zero, not merely a small value, although the water content is still above theta_r =
    // 0.1.
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(dc, 0.0);
}

TEST_F(DiffusionLaws, In3DTheParametersSitThreeWordsFurther) {
    const double u = -2.0;
    model4(vprop, 0);
    // The 2D values are taken first, since the dimension and the parameter words are changed
    // below.
    const double theta2d = cteta(u, 0, 0, 0, v()), c2d = cnsat(u, 0, 0, 0, v());
    model41(vprop, 0);
    const double theta41 = cteta1(u, 0, 0, 0, v(), 41);
    model43(vprop, 3);
    double theta43 = 0.0;
    cteta2(theta43, u, 0, 0, 0, v(), 43, 0);
    codl.ndim = 3;
    verti = Verti{0.0, 0.0, 0.0};
    // Clears the 2D parameters, so a law that kept the 2D offset could not find them and pass by
    // accident.
    std::fill(vprop.begin(), vprop.end(), 0.0);
    model4(vprop, 3);
    EXPECT_DOUBLE_EQ(cteta(u, 0, 0, 0, v()), theta2d);
    EXPECT_DOUBLE_EQ(cnsat(u, 0, 0, 0, v()), c2d);
    model41(vprop, 3);
    EXPECT_DOUBLE_EQ(cteta1(u, 0, 0, 0, v(), 41), theta41);
    model43(vprop, 6);
    double r = 0.0;
    cteta2(r, u, 0, 0, 0, v(), 43, 0);
    EXPECT_DOUBLE_EQ(r, theta43);
}

TEST_F(DiffusionLaws, UnknownIndicatorOfModel43Stops) {
    model43(vprop, 3);
    double r = 0.0;
    // Indicators 0 to 2 select a result; 3 must end the run with status 1 and a message.
    EXPECT_EQ(exit_status_of([&] { cteta2(r, -1.0, 0, 0, 0, v(), 43, 3); }), 1);
    EXPECT_NE(screen().find("VALEUR DE IND NON PREVUE DANS CTETA2"), std::string::npos);
}

} // namespace
} // namespace voran
