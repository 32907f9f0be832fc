// The bars of module MCCB: the axial law plstbarr along a loading and
// unloading path, the stiffness E S / L c c^T and the internal forces of
// straight 2- and 3-node bars (elastic and yielding), the nodal stresses of
// a quadratic displacement, the straightness stop, and the codes 245 and
// 745 through the bar families (with the zero-length stop).
#include "families/beams/mccb_bars.hpp"
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 200000.0, kSy = 200.0, kH = 20000.0, kS = 0.5;
const double kEt = kE * kH / (kE + kH);

class MccbBar : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    MccbBar() : ElementWork(3, 9) {}

    FArray<double> v = FArray<double>(180);

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 0;
        kprop.fill(0);
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kSy;
        vprop(4) = kH;
        vprop(elem.ncm + 1) = kS;
        v.fill(0.0);
        for (FArray<double> *a : {&vke, &vfe, &vpts, &vlong, &vdle}) a->fill(0.0);
    }

    // K and R of the bar on xyz (dim coordinates per node) for u.
    void stiffness(int32_t dim, const std::vector<double> &xyz, const std::vector<double> &u, int32_t imod) {
        const int32_t nno = static_cast<int32_t>(xyz.size()) / dim;
        for (std::size_t i = 0; i < xyz.size(); ++i) vcore(int64_t(i) + 1) = xyz[i];
        for (std::size_t i = 0; i < u.size(); ++i) vdle(int64_t(i) + 1) = u[i];
        if (dim == 2)
            rigmccb07(vke.view(), vfe.view(), vcore.view(), vdle.view(), vprop.view(), vprop.at(elem.ncm + 1),
                      v.view(), dim * nno, nno, 0, imod);
        else
            rigmccb08(vke.view(), vfe.view(), vcore.view(), vdle.view(), vprop.view(), vprop.at(elem.ncm + 1),
                      v.view(), dim * nno, nno, 0, imod);
    }
    std::array<double, 3> stresses(int32_t dim, int32_t nno, int32_t imod) {
        FArray<double> s(3);
        s.fill(0.0);
        if (dim == 2)
            strssmccb07(vdle.view(), vcore.view(), vprop.at(elem.ncm + 1), vprop.view(), s.view(), v.view(), nno, imod);
        else
            strssmccb08(vdle.view(), vcore.view(), vprop.at(elem.ncm + 1), vprop.view(), s.view(), v.view(), nno, imod);
        return {s(1), s(2), s(3)};
    }
};

// E = 200000, yield 200, H = 20000, strained to 0.005 and back to 0, each
// step accepted (words 31, 32 onto 1, 2).
TEST_F(MccbBar, AxialLawFollowsLinearHardeningAndUnloadsElastically) {
    struct Step {
        double eps, sigma, et;
    };
    const Step path[] = {{0.001, 200.0, kE},     {0.002, 218.1818, kEt}, {0.003, 236.3636, kEt},
                         {0.004, 254.5455, kEt}, {0.005, 272.7273, kEt}, {0.004, 72.7273, kE},
                         {0.0, -314.0496, kEt}};
    for (const Step &s : path) {
        double et = 0.0, sigma = 0.0;
        plstbarr(et, sigma, s.eps, 1, vprop.view(), v.view(), 59);
        EXPECT_NEAR(sigma, s.sigma, 1e-4) << s.eps;
        EXPECT_NEAR(et, s.et, 1e-9 * kE) << s.eps;
        v(1) = v(31);
        v(2) = v(32);
    }
    // Model 1 is elastic; H = 0 is perfectly plastic; another model sets
    // nothing.
    double et = -1.0, sigma = -1.0;
    plstbarr(et, sigma, 0.01, 2, vprop.view(), v.view(), 1);
    EXPECT_EQ(sigma, kE * 0.01);
    EXPECT_EQ(et, kE);
    vprop(4) = 0.0;
    plstbarr(et, sigma, -0.01, 2, vprop.view(), v.view(), 59);
    EXPECT_NEAR(sigma, -kSy, 1e-9);
    EXPECT_EQ(et, 0.0);
    EXPECT_NEAR(v(91), -0.01 + kSy / kE, 1e-15);
    et = sigma = -1.0;
    plstbarr(et, sigma, 0.01, 2, vprop.view(), v.view(), 3);
    EXPECT_EQ(et, -1.0);
    EXPECT_EQ(sigma, -1.0);
}

struct BarCase {
    const char *name;
    int32_t dim;
    std::vector<double> xyz; // two end nodes
    std::vector<double> c;   // direction cosines
    double l;
};

class MccbBarStiffness : public MccbBar, public ::testing::WithParamInterface<BarCase> {};

// 2 nodes: K = (E S / L) [1, -1; -1, 1] c c^T and R = -K u while elastic;
// beyond yield the tangent E H / (E + H) and R = -S sigma (-c, c).  A
// straight 3-node bar has the axial stiffness (E S / 3 L) [7, 1, -8; 1, 7,
// -8; -8, -8, 16] and, under a linear displacement, the 2-node answers.
TEST_P(MccbBarStiffness, IsTheAxialStiffnessAndForceAlongTheChord) {
    const BarCase &p = GetParam();
    const int32_t d = p.dim;
    std::vector<double> u(static_cast<std::size_t>(2 * d));
    for (int32_t a = 0; a < d; ++a) {
        u[static_cast<std::size_t>(a)] = 0.01 * (a + 1);
        u[static_cast<std::size_t>(d + a)] = 0.01 * (a + 1) + 0.0002 * p.l * p.c[static_cast<std::size_t>(a)] - 0.001 * (a == 0);
    }
    double stretch = 0.0;
    for (int32_t a = 0; a < d; ++a)
        stretch += p.c[static_cast<std::size_t>(a)] * (u[static_cast<std::size_t>(d + a)] - u[static_cast<std::size_t>(a)]);
    const double eps = stretch / p.l;
    for (int32_t imod : {1, 59}) {
        SCOPED_TRACE(imod);
        v.fill(0.0);
        if (imod == 59) vprop(3) = 0.2 * kE * eps; // yields
        stiffness(d, p.xyz, u, imod);
        EXPECT_EQ(pint.npg, 2);
        const double et = imod == 1 ? kE : kEt;
        const double sigma = imod == 1 ? kE * eps : vprop(3) + kEt * (eps - vprop(3) / kE);
        const int32_t n = 2 * d;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) {
                const double sgn = (i < d) == (j < d) ? 1.0 : -1.0;
                const double want = sgn * et * kS / p.l * p.c[static_cast<std::size_t>(i % d)] * p.c[static_cast<std::size_t>(j % d)];
                EXPECT_NEAR(vke(i + 1 + int64_t{n} * j), want, 1e-12 * kE) << i << " " << j;
            }
            EXPECT_NEAR(vfe(i + 1), (i < d ? 1.0 : -1.0) * kS * sigma * p.c[static_cast<std::size_t>(i % d)], 1e-9 * kS * kE * eps)
                << i;
        }
        if (imod == 59) {
            for (int32_t g = 0; g < 2; ++g) EXPECT_NEAR(v(60 * g + 31), eps - sigma / kE, 1e-15) << g;
        }
        const std::array<double, 3> s2 = stresses(d, 2, imod);
        for (double s : s2) EXPECT_NEAR(s, kE * (eps - (imod == 59 ? v(1) : 0.0)), 1e-9 * kE * eps);
    }
    // The straight 3-node bar: middle node at the middle, linear field.
    std::vector<double> xyz3 = p.xyz, u3 = u;
    for (int32_t a = 0; a < d; ++a) {
        xyz3.push_back((p.xyz[static_cast<std::size_t>(a)] + p.xyz[static_cast<std::size_t>(d + a)]) / 2.0);
        u3.push_back((u[static_cast<std::size_t>(a)] + u[static_cast<std::size_t>(d + a)]) / 2.0);
    }
    v.fill(0.0);
    stiffness(d, xyz3, u3, 1);
    EXPECT_EQ(pint.npg, 3);
    const double kax[3][3] = {{7, 1, -8}, {1, 7, -8}, {-8, -8, 16}};
    const int32_t n = 3 * d;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j)
            EXPECT_NEAR(vke(i + 1 + int64_t{n} * j),
                        kE * kS / (3 * p.l) * kax[i / d][j / d] * p.c[static_cast<std::size_t>(i % d)] * p.c[static_cast<std::size_t>(j % d)],
                        1e-10 * kE)
                << i << " " << j;
        const double want = i < 2 * d ? (i < d ? 1.0 : -1.0) * kS * kE * eps * p.c[static_cast<std::size_t>(i % d)] : 0.0;
        EXPECT_NEAR(vfe(i + 1), want, 1e-9 * kS * kE * eps) << i;
    }
    for (double s : stresses(d, 3, 1)) EXPECT_NEAR(s, kE * eps, 1e-9 * kE * eps);
}

INSTANTIATE_TEST_SUITE_P(Chords, MccbBarStiffness,
                         ::testing::Values(BarCase{"plane", 2, {1, 2, 4, 6}, {0.6, 0.8}, 5.0},
                                           BarCase{"space", 3, {1, 0, -1, 3, 3, 5}, {2.0 / 7, 3.0 / 7, 6.0 / 7}, 7.0}),
                         [](const ::testing::TestParamInfo<BarCase> &i) { return std::string(i.param.name); });

// A quadratic axial displacement a(x) = alpha x + beta x^2 along a 3-node
// bar: the nodal strains alpha, alpha + 2 beta L and alpha + beta L, less
// the plastic strain of the first point under model 59.
TEST_F(MccbBar, ThreeNodeStressesFollowTheQuadraticDisplacement) {
    const double alpha = 1e-4, beta = 2e-5, l = 5.0, c[2] = {0.6, 0.8};
    const double s[3] = {0.0, l, l / 2};
    const std::vector<double> xyz = {1, 2, 1 + 0.6 * l, 2 + 0.8 * l, 1 + 0.3 * l, 2 + 0.4 * l};
    for (int32_t k = 0; k < 3; ++k) {
        const double a = alpha * s[k] + beta * s[k] * s[k];
        vdle(2 * k + 1) = a * c[0] - 0.3 * c[1]; // plus a transverse part that has no strain
        vdle(2 * k + 2) = a * c[1] + 0.3 * c[0];
    }
    for (std::size_t i = 0; i < xyz.size(); ++i) vcore(int64_t(i) + 1) = xyz[i];
    v(1) = 3e-5;
    v(61) = 9.0; // other points do not count
    for (int32_t imod : {1, 59}) {
        const double ep = imod == 59 ? 3e-5 : 0.0;
        const std::array<double, 3> sg = stresses(2, 3, imod);
        EXPECT_NEAR(sg[0], kE * (alpha - ep), 1e-9);
        EXPECT_NEAR(sg[1], kE * (alpha + 2 * beta * l - ep), 1e-9);
        EXPECT_NEAR(sg[2], kE * (alpha + beta * l - ep), 1e-9);
    }
}

// The middle node of a 3-node bar 1e-5 L or more off the middle of the
// chord in a coordinate (across the chord or along it) stops the run.
TEST_F(MccbBar, CrookedThreeNodeBarStops) {
    struct Case {
        int32_t dim;
        double across, along; // offsets of the middle node, in units of 1e-5 L
        bool stops;
    };
    for (const Case &k : {Case{2, 1.01, 0, true}, Case{2, 0, 1.01, true}, Case{2, 0.99, 0, false},
                          Case{3, 1.01, 0, true}, Case{3, 0, 1.01, true}, Case{3, 0.5, 0.5, false}}) {
        SCOPED_TRACE(std::to_string(k.dim) + " " + std::to_string(k.across) + " " + std::to_string(k.along));
        // Chord along x from 0 to 10: "across" moves y, "along" moves x.
        const double l = 10.0;
        std::vector<double> xyz = k.dim == 2 ? std::vector<double>{0, 0, l, 0, l / 2 + k.along * 1e-5 * l, k.across * 1e-5 * l}
                                             : std::vector<double>{0, 0, 0, l, 0, 0, l / 2 + k.along * 1e-5 * l,
                                                                   k.across * 1e-5 * l, 0};
        const std::size_t before = screen().size();
        const int status = exit_status_of([&] { stiffness(k.dim, xyz, std::vector<double>(9, 0.0), 1); });
        EXPECT_EQ(status, k.stops ? 1 : -1);
        const std::string line = std::string("STOP RIGMCCB0") + (k.dim == 2 ? "7" : "8") +
                                 ": UN ELEMENT BARRE N EST PAS DROIT";
        EXPECT_EQ(screen().find(line, before) != std::string::npos, k.stops) << screen();
    }
}

// Through the families: code 245 packs the matrix and takes the point states
// from the element's state; 745 puts the stresses in slots 1, 3, 5; a bar
// of zero length stops with message 700.
TEST_F(MccbBar, FamilyCodesPackTheMatrixPlaceTheStressesAndStopAZeroLength) {
    kprop(1) = 59;
    codl.ndim = 3;
    for (int32_t i = 1; i <= 6; ++i) kloce(i) = i;
    const double x[6] = {0, 0, 0, 0, 0, 4};
    for (int32_t i = 1; i <= 6; ++i) vcore(i) = x[i - 1];
    vdle(6) = 0.004; // strain 0.001: elastic at the yield stress
    ElementCall c = element_call(9, 2, 6, "BT2");
    c.icod = 245;
    ASSERT_EQ(exit_status_of([&] { elem08(c); }), -1) << screen();
    // Packed upper triangle: entry (6, 6) and (3, 6).
    EXPECT_NEAR(vke(21), kE * kS / 4, 1e-9);
    EXPECT_NEAR(vke(18), -kE * kS / 4, 1e-9);
    EXPECT_NEAR(vfe(6), -kS * kSy, 1e-9);
    EXPECT_NEAR(vfe(3), kS * kSy, 1e-9);
    EXPECT_EQ(vpts(31), 0.0);
    vlong(1) = 0.0005; // committed plastic strain of point 1
    c.icod = 745;
    ASSERT_EQ(exit_status_of([&] { elem08(c); }), -1) << screen();
    EXPECT_NEAR(vpts(1), kE * 0.0005, 1e-9);
    EXPECT_NEAR(vpts(3), kE * 0.0005, 1e-9);
    // Zero length, in the plane.
    codl.ndim = 2;
    for (int32_t i = 1; i <= 4; ++i) vcore(i) = 1.0;
    for (int32_t icod : {245, 745}) {
        c = element_call(9, 2, 4, "BB2");
        c.icod = icod;
        EXPECT_EQ(exit_status_of([&] { elem07(c); }), 1) << icod;
        EXPECT_EQ(status_file(), "  700\n");
        EXPECT_NE(screen().find("See element number 9"), std::string::npos) << screen();
    }
}

} // namespace
} // namespace voran
