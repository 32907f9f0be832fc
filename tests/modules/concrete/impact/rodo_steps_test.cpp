// The counter-driven pieces of RODO's increment loop: the Newmark
// constants of a step, the stiffness table by method and iteration, the
// Newmark update of a free-flight step (constant acceleration is exact) and
// the stop test.
#include "modules/concrete/impact/rodo.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

TEST(RodoSteps, NewmarkConstantsOfAStep) {
    const RodoNewmark n = rodo_newmark(0.5);
    EXPECT_DOUBLE_EQ(n.a0, 16.0);
    EXPECT_DOUBLE_EQ(n.a1, 4.0);
    EXPECT_DOUBLE_EQ(n.a2, 8.0);
    EXPECT_EQ(n.a3, 1.0);
    EXPECT_EQ(n.a4, 1.0);
    EXPECT_EQ(n.a5, 0.0);
    EXPECT_DOUBLE_EQ(n.a6, 0.25);
    EXPECT_DOUBLE_EQ(n.a7, 0.25);
}

TEST(RodoSteps, StiffnessTableByMethodAndIteration) {
    struct Case {
        int32_t imet, it, lastit, isrt;
        bool assemble;
        int32_t icod;
    };
    const Case cases[] = {
        {1, 1, 1, 1, false, 21},  {1, 1, 3, 1, true, 2},   {1, 1, 3, 0, false, 2},  {1, 2, 1, 1, false, 21},
        {1, 3, 2, 1, true, 21},   {1, 3, 2, 0, false, 21}, {2, 1, 1, 0, false, 21}, {2, 1, 5, 0, true, 2},
        {2, 2, 1, 0, true, 21},   {2, 100, 99, 0, true, 21}, {2, 101, 100, 0, false, 21},
        {4, 1, 1, 0, true, 21},   {4, 1, 7, 0, true, 21},  {4, 2, 1, 0, false, 21}, {4, 3, 2, 1, false, 21},
        {5, 1, 9, 0, true, 21},   {5, 2, 1, 0, true, 21},  {5, 100, 99, 0, true, 21}, {5, 101, 100, 0, false, 21},
        {3, 1, 1, 0, false, 21},  {3, 1, 2, 0, true, 2},   {3, 2, 1, 0, false, 21}, {3, 3, 2, 0, true, 21},
    };
    for (const Case &c : cases) {
        const RodoMatrixChoice m = rodo_matrix_choice(c.imet, c.it, c.lastit, c.isrt, 0);
        EXPECT_EQ(m.assemble, c.assemble) << c.imet << " " << c.it << " " << c.lastit << " " << c.isrt;
        EXPECT_EQ(m.icod, c.icod) << c.imet << " " << c.it << " " << c.lastit;
        EXPECT_EQ(m.prescribed_forces, 0);
    }
    EXPECT_EQ(rodo_matrix_choice(4, 1, 1, 0, 2).prescribed_forces, 1);
    EXPECT_EQ(rodo_matrix_choice(5, 1, 1, 0, 2).prescribed_forces, 1);
    EXPECT_EQ(rodo_matrix_choice(5, 2, 1, 0, 2).prescribed_forces, 0);
    EXPECT_EQ(rodo_matrix_choice(1, 1, 3, 1, 2).prescribed_forces, 0);
}

// Under a constant acceleration g the step of u = v dt + g dt^2 / 2 gives
// back a = g and v + g dt; a prescribed index follows its increment.
TEST(RodoSteps, DynamicUpdateIsExactUnderConstantAcceleration) {
    using namespace rodo_m;
    const double dt = 0.1, g = -9.81, v0 = 2.0;
    for (auto *a : {&vui, &vtv, &vta, &vtrav1}) a->allocate(1);
    for (auto *a : {&vdvt, &vdat, &vdai}) a->allocate(1);
    vui(1) = v0 * dt + 0.5 * g * dt * dt;
    vtv(1) = v0;
    vta(1) = g;
    vdvt(1) = 1.0;
    vdat(1) = 0.5;
    vdai(1) = 0.25;
    const RodoNewmark n = rodo_newmark(dt);
    rodo_dynamic_update(n, 1, 1, true);
    EXPECT_NEAR(vta(1), g, 1e-12);
    EXPECT_NEAR(vtv(1), v0 + g * dt, 1e-12);
    EXPECT_DOUBLE_EQ(vdat(1), 0.75);
    EXPECT_DOUBLE_EQ(vdvt(1), 1.0 + 0.05 * 0.5 + 0.05 * 0.75);
    rodo_dynamic_update(n, 0, 1, false);
    EXPECT_DOUBLE_EQ(vdat(1), 0.75) << "no prescribed values: left alone";
    for (auto *a : {&vui, &vtv, &vta, &vtrav1, &vdvt, &vdat, &vdai}) a->deallocate();
}

// Only a cleared convergence flag stops the loop, never the single pass of
// MIL; a flag set at the last allowed iteration lets the loop go on.
TEST(RodoSteps, OnlyANonConvergedIncrementStopsTheLoop) {
    EXPECT_TRUE(rodo_increment_stops(0, false));
    EXPECT_FALSE(rodo_increment_stops(1, false));
    EXPECT_FALSE(rodo_increment_stops(0, true));
}

// The contact terms: the ground multiplies the diagonal of an equation in
// contact by 1e10, a sphere or bar adds its stiffness; the equations become
// treated (ksurf 1), the free ones are left alone.
TEST(RodoSteps, ContactTermsGoOnTheDiagonalOfTheContactEquations) {
    for (int32_t isrt : {1, 2}) {
        SCOPED_TRACE(isrt);
        FArray<double> d{4.0, 4.0, 4.0};
        FArray<int32_t> ksurf{0, 2, 1};
        rodo_contact_on_diagonal(d.view(), ksurf.view(), 3, isrt, 50.0);
        EXPECT_EQ(d(1), 4.0);
        const double held = isrt == 1 ? 4.0e10 : 54.0;
        EXPECT_EQ(d(2), held);
        EXPECT_EQ(d(3), held);
        EXPECT_EQ(ksurf(1), 0);
        EXPECT_EQ(ksurf(2), 1);
        EXPECT_EQ(ksurf(3), 1);
    }
}

} // namespace
} // namespace voran
