// The nodal value of a complex unknown stored by sub-module DYNF, by output
// option: modulus, real part, imaginary part, level in decibels; the
// refusal of element layouts that the element values cannot hold.
#include "boundary/dynf.hpp"

#include "records/boundary.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

TEST(DynfNodalValue, ByOutputOption) {
    const double reference = 8.000000000000001e-10, r = std::sqrt(reference);
    struct Case {
        double re, im;
        int32_t option;
        double value;
    } cases[] = {
        {3.0, 4.0, 0, 5.0},
        {3.0, 4.0, 1, 3.0},
        {3.0, 4.0, 2, 4.0},
        {r, 0.0, 3, 0.0},                 // |z|^2 equal to the reference: 0 dB
        {0.0, 10.0 * r, 3, 20.0},         // 100 times larger: 20 dB
        {0.0, 0.0, 3, 0.0},               // no pressure: 0, not minus infinity
        {0.6, 0.8, 3, 10.0 * std::log10(1.0 / reference)},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(dynf_nodal_value(c.re, c.im, c.option), c.value, 1e-12 * std::max(1.0, std::fabs(c.value)))
            << c.re << " " << c.im << " " << c.option;
}

// One element of `positions` positions holding nodes, `unknowns` secondary
// unknowns at each, and the results layout c1, c2.
class DynfLayout : public testing::FeFixture {
  protected:
    void element(int32_t ndim, int32_t unknowns, int32_t c1, int32_t c2, const char *type = "FB3S    ",
                 int32_t positions = 3) {
        codl.ndim = ndim;
        elem.nelt = 1;
        cont.nsig = c1;
        cont.ncomp = c2;
        model::ktype.allocate(1);
        model::ktype(1) = type;
        model::kpnte.allocate(2);
        model::kpnte(1) = 1;
        model::kpnte(2) = positions + 1;
        model::knte.allocate(positions);
        equa_m::kdldc.allocate(positions + 1);
        for (int32_t s = 1; s <= positions; ++s) model::knte(s) = s;
        for (int32_t s = 1; s <= positions + 1; ++s) equa_m::kdldc(s) = (s - 1) * unknowns;
    }
};

TEST_F(DynfLayout, ElementsBeyondTheResultsLayoutAreRefused) {
    struct Case {
        int32_t ndim, unknowns, c1, c2;
        bool refused;
        const char *type;
        int32_t positions = 3;
    } cases[] = {
        {2, 1, 3, 1, false, "FB3S    "}, // three positions of one value
        {2, 2, 4, 2, true, "FB3S    "},  // 3 x 2 values in 4 places
        {2, 3, 6, 2, true, "FB3S    "},  // more unknowns than C2
        {3, 3, 9, 3, false, "FT3D    "}, // 3 positions x 3 unknowns
        {3, 4, 12, 4, true, "FT3D    "}, // 4 unknowns at a position
        {3, 1, 8, 1, true, "FT3D    "},  // fewer than 9 places
        {2, 2, 4, 2, false, "FS2K    "}, // FS elements are not stored
        {3, 3, 24, 6, false, "FTT3    "},   // the layout of an FT group
        {3, 3, 24, 6, true, "FTQ4    ", 4}, // a fourth position in 3D
        {3, 3, 24, 6, true, "MTT4    ", 4}, // also for a solid's nodes
    };
    for (const Case &c : cases) {
        element(c.ndim, c.unknowns, c.c1, c.c2, c.type, c.positions);
        EXPECT_EQ(stops([] { check_dynf_layout(); }), c.refused ? 1 : -1) << c.ndim << " " << c.unknowns;
        if (c.refused) {
            EXPECT_EQ(status_code(), "1001");
            EXPECT_NE(screen().find("ne tient pas dans le stockage des resultats"), std::string::npos);
        }
    }
}

} // namespace
} // namespace voran
