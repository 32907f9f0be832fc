// Principal values of a symmetric 3D tensor (diago3) and the viscoplastic
// model map (convim) of the saturated porous laws.
#include "laws/porous/porous_media.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

// R^T diag(3, 2, 1) R for a rotation about an arbitrary axis has the same
// principal values; a zero tensor gives zeros.
TEST(Diago3, PrincipalValuesLargestFirst) {
    struct Case {
        double t[6];
        double want[3];
    };
    // Rotation by 30 degrees about z, then 45 degrees about x of diag(3, 2, 1).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6), ca = std::cos(M_PI / 4), sa = std::sin(M_PI / 4);
    const double r[3][3] = {{c, -s * ca, s * sa}, {s, c * ca, -c * sa}, {0.0, sa, ca}};
    const double d[3] = {3.0, 2.0, 1.0};
    double a[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) a[i][j] += r[i][k] * d[k] * r[j][k];
    const Case cases[] = {
        {{3.0, 2.0, 1.0, 0.0, 0.0, 0.0}, {3.0, 2.0, 1.0}},
        {{1.0, 3.0, 2.0, 0.0, 0.0, 0.0}, {3.0, 2.0, 1.0}},
        {{a[0][0], a[1][1], a[2][2], a[0][1], a[1][2], a[0][2]}, {3.0, 2.0, 1.0}},
        {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {{2.0, -1.0, -1.0, 0.0, 0.0, 0.0}, {2.0, -1.0, -1.0}},
        {{5.0, 5.0, 5.0, 0.0, 0.0, 0.0}, {5.0, 5.0, 5.0}},
    };
    for (const Case &t : cases) {
        FArray<double> v(6);
        for (int k = 0; k < 6; ++k) v(k + 1) = t.t[k];
        diago3(v.view());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v(k + 1), t.want[k], 1e-12) << t.t[0] << " " << k;
    }
}

TEST(Convim, ViscoplasticModelsMapToTheirCriterion) {
    EXPECT_EQ(convim(60), 10);
    EXPECT_EQ(convim(68), 18);
    EXPECT_EQ(convim(74), 24);
    EXPECT_EQ(convim(75), 75);
    EXPECT_EQ(convim(59), 59);
}

} // namespace
} // namespace voran
