// The damage kind of a group and the coordinates of a point of an element.
#include "laws/toolbox/toolbox.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

TEST(Ciendo, KindFollowsTheDamageLawOfToolboxGroupsOnly) {
    struct Case {
        int32_t imod, law, kind;
    } cases[] = {{10000, 1, 1},  {10000, 7, 1},  {10000, 8, 0},  {10000, 9, 1},  {10000, 10, 1},
                 {10000, 11, 0}, {10000, 20, 0}, {10000, 21, 2}, {10000, 26, 2}, {10000, 27, 0},
                 {10000, 0, 0},  {43, 1, 0},     {1, 21, 0}};
    for (const Case &c : cases) {
        FArray<int32_t> kprop(50);
        kprop.fill(0);
        kprop(1) = c.imod;
        kprop(15) = c.law;
        int32_t kind = -1;
        ciendo(kprop.view(), kind);
        EXPECT_EQ(kind, c.kind) << c.imod << " law " << c.law;
    }
}

TEST(Calxyz, InterpolatesThePointOrTakesAStoredPoint) {
    // A 4-node quadrilateral; the shape functions of its centre follow two
    // values of another point in the array.
    FArray<double> coord{0.0, 0.0, 4.0, 0.0, 4.0, 2.0, 0.0, 2.0};
    FArray<double> fn{9.0, 9.0, 0.25, 0.25, 0.25, 0.25};
    double x = -1, y = -1, z = -1;
    calxyz(coord.view(), fn.view(), 2, x, y, z, 2, 4);
    EXPECT_DOUBLE_EQ(x, 2.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
    EXPECT_EQ(z, 0.0);
    calxyz(coord.view(), fn.view(), -3, x, y, z, 2, 4);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 2.0);
    calxyz(coord.view(), fn.view(), 0, x, y, z, 2, 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    // In 3D the third coordinate too; shape functions summing to 1 at nodes
    // that share a place give that place.
    FArray<double> c3{1.0, 2.0, 3.0, 1.0, 2.0, 3.0};
    FArray<double> f3{0.3, 0.7};
    calxyz(c3.view(), f3.view(), 0, x, y, z, 3, 2);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
    EXPECT_DOUBLE_EQ(z, 3.0);
    calxyz(c3.view(), f3.view(), -1, x, y, z, 3, 2);
    EXPECT_EQ(z, 3.0);
}

} // namespace
} // namespace voran
