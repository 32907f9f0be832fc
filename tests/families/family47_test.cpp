// Parameter counts of the material models of family 47.
#include "families/family47.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

TEST(Family47Counts, ModelsAndPhases) {
    struct Case {
        int32_t imod, nph, count;
    };
    for (const Case c : {Case{1, 1, 16}, Case{1, 2, 28}, Case{1, 3, 44}, Case{6, 3, 34}, Case{6, 0, 34},
                         Case{76, 7, 34}, Case{77, 2, 23}, Case{78, 2, 26}, Case{79, 0, 27}})
        EXPECT_EQ(kel47(c.imod, c.nph), c.count) << c.imod << " " << c.nph;
}

// Unknown models, model numbers outside 1..100 and model 1 with a phase
// count the family's routines cannot hold give 0, which the reader refuses.
TEST(Family47Counts, RefusedModels) {
    struct Case {
        int32_t imod, nph;
    };
    for (const Case c : {Case{10, 3}, Case{1, 4}, Case{1, 0}, Case{1, -1}, Case{101, 1}, Case{0, 2}, Case{-6, 3},
                         Case{100, 2}, Case{2147483647, 1}})
        EXPECT_EQ(kel47(c.imod, c.nph), 0) << c.imod << " " << c.nph;
}

} // namespace
} // namespace voran
