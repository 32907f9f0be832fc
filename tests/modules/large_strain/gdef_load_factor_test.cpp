// The load-factor steps of the arc-length control on two equations with
// P = (3, 4), uP = (0.3, 0.4): |P|^2 = 25 is the arc and ratio = |P|^2 /
// |uP|^2 = 100, as the module's start sets them.
#include "modules/large_strain/gdef.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

struct Step {
    FArray<double> vui{0, 0}, vup{0.3, 0.4}, vuj{0, 0}, vp{3, 4}, vpt{0, 0}, vf0{0, 0}, vfi1{0, 0}, vfi2{0, 0},
        vres{0, 0}, vv{0, 0}, vut{0, 0}, vbb{0, 0}, vinit{0, 0};
    FArray2<double> vch = FArray2<double>(2, 1);
    double alpha = 1.0, beta = -9.0, ratio = 100.0, arc = 25.0, amdat = 0.0, lamda = -9.0, residu = 0.0;
    int32_t iter = 1, failed = -1;
    Step() {
        gdpla.word = FArray<double>{2.0, 10.0, 100.0, 0.6, -0.3, 1.0};
        cchar.nchar = 1;
    }
    ~Step() { gdpla.word = FArray<double>{2.0, 1.0, 100.0, 0.6, -0.3, 1.0}; }
    void glam12() {
        voran::glam12(vui.view(), vup.view(), vuj.view(), vp.view(), vpt.view(), vf0.view(), vfi1.view(),
                      vfi2.view(), vres.view(), alpha, beta, ratio, arc, 2, amdat, vv.view(), iter, vut.view(),
                      vbb.view(), vch, lamda, residu, failed);
    }
    void glam34() {
        voran::glam34(vinit.view(), vui.view(), vup.view(), vuj.view(), vp.view(), vpt.view(), vf0.view(), alpha,
                      ratio, arc, 2, amdat, vv.view(), iter, vut.view(), vbb.view(), lamda, failed);
    }
};

// The first iteration of the first increment: both give 1 / sqrt(2) and
// the correction 0.7071 uP (glam12 with BETA 0); PMAX 0.5 caps it.
TEST(GdefLoadFactor, PredictorOfBothMethodsAndThePmaxCap) {
    for (double pmax : {10.0, 0.5}) {
        const double expected = pmax < 1.0 ? 0.5 : 1.0 / std::sqrt(2.0);
        for (int method : {12, 34}) {
            Step s;
            gdpla.word(2) = pmax;
            method == 12 ? s.glam12() : s.glam34();
            EXPECT_EQ(s.failed, 0);
            EXPECT_NEAR(s.lamda, expected, 1e-14) << method;
            EXPECT_NEAR(s.vui(1), expected * 0.3, 1e-14) << method;
            EXPECT_NEAR(s.vui(2), expected * 0.4, 1e-14) << method;
            if (method == 12) {
                EXPECT_EQ(s.beta, 0.0);
            }
        }
    }
}

// A second iteration whose correction did no work on the internal forces
// (vfi1 = vfi2): glam12 drops its secant terms and takes the plain step,
// here LAMDA = 0 on the arc the predictor already reached.
TEST(GdefLoadFactor, SecantTermsDroppedWithoutWorkOnTheForces) {
    Step s;
    const double l0 = 1.0 / std::sqrt(2.0);
    s.iter = 2;
    s.amdat = l0;
    for (int i = 1; i <= 2; ++i) s.vui(i) = s.vuj(i) = l0 * s.vup(i);
    s.glam12();
    EXPECT_EQ(s.failed, 0);
    EXPECT_NEAR(s.lamda, 0.0, 1e-12);
    EXPECT_EQ(s.beta, 0.0);
    EXPECT_NEAR(s.vui(1), 0.0, 1e-12);
}

// Without a real root glam12 goes on at constant load up to RESIDU 50 and
// fails above; glam34's corrector always fails.  A step that is not finite
// (P and uP zero) fails both and leaves the correction alone.
TEST(GdefLoadFactor, NoRootAndNonFiniteSteps) {
    for (double residu : {50.0, 50.5}) {
        Step s;
        s.residu = residu;
        for (int i = 1; i <= 2; ++i) s.vv(i) = 10.0 * s.vup(i);
        s.glam12();
        EXPECT_EQ(s.failed, residu > 50.0 ? 1 : 0) << residu;
        if (residu == 50.0) {
            EXPECT_EQ(s.lamda, 0.0);
            EXPECT_NEAR(s.vui(2), 4.0, 1e-14);
        }
    }
    {
        Step s;
        s.iter = 2;
        for (int i = 1; i <= 2; ++i) s.vv(i) = 10.0 * s.vup(i);
        s.glam34();
        EXPECT_EQ(s.failed, 1);
        EXPECT_EQ(s.lamda, -9.0);
    }
    for (int method : {12, 34}) {
        Step s;
        s.vp.fill(0.0);
        s.vup.fill(0.0);
        s.vui.fill(7.0);
        method == 12 ? s.glam12() : s.glam34();
        EXPECT_EQ(s.failed, 1) << method;
        EXPECT_EQ(s.lamda, -9.0) << method;
        EXPECT_EQ(s.vui(1), 7.0) << method;
    }
}

} // namespace
} // namespace voran
