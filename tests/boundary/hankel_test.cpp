// H0 and D = dH0/dz = -H1 of the first kind against values of J0 + i Y0 and
// -(J1 + i Y1) evaluated to 30 digits, the switch between the power series
// and the asymptotic expansion, and the reduced forms near z = 0.
#include "boundary/hankel.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

double rel(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

TEST(Hankel, AgreesWithReferenceValues) {
    const struct {
        Complex z, h0, d;
    } cases[] = {
        {{0.1, 0.0}, {0.99750156206604003, -1.5342386513503668}, {-0.049937526036241998, 6.458951094702027}},
        {{1.0, 0.0}, {0.76519768655796655, 0.088256964215676958}, {-0.44005058574493352, 0.78121282130028872}},
        {{5.0, 0.0}, {-0.1775967713143383, -0.30851762524903378}, {0.32757913759146522, -0.14786314339122684}},
        {{9.0, 0.0}, {-0.090333611182876134, 0.24993669828502468}, {-0.24531178657332527, -0.10431457519671589}},
        {{10.0, 0.0}, {-0.24593576445134834, 0.055671167283599391}, {-0.043472746168861437, -0.24901542420695388}},
        {{15.0, 0.0}, {-0.014224472826780773, 0.20546429603891826}, {-0.20510403861352276, -0.021073628036873512}},
        {{1.0, 0.1}, {0.68884677286119684, 0.048531388526535074}, {-0.35527451187185468, 0.7443740939081665}},
        {{12.0, 0.5}, {0.026059337419331514, -0.13706659636949193}, {0.13633983778581534, 0.031808472259209536}},
    };
    for (const auto &c : cases) {
        Complex h0, a, b, d, d2, d3, d4;
        hankel(c.z, h0, a, b);
        hanked(c.z, d, d2, d3, d4);
        EXPECT_LT(rel(h0, c.h0), 1e-8) << c.z;
        EXPECT_LT(rel(d, c.d), 1e-8) << c.z;
    }
    Complex h0, a, b, d, d2, d3, d4;
    hankel(1.0, h0, a, b);
    hanked(1.0, d, d2, d3, d4);
    EXPECT_NEAR(h0.real(), 0.7651977, 1e-7);
    EXPECT_NEAR(h0.imag(), 0.0882570, 1e-7);
    EXPECT_NEAR(d.real(), -0.4400506, 1e-7);
    EXPECT_NEAR(d.imag(), 0.7812128, 1e-7);
}

TEST(Hankel, SeriesAndAsymptoticMeetAtNine) {
    // |z| = 9 takes the series, 9.0000001 the expansion: the jump across the
    // switch is the change of the functions over 1e-7 (about 2.7e-8) to 1e-8.
    Complex h9, hb, a, b, d9, db, d2, d3, d4;
    hankel(9.0, h9, a, b);
    hankel(9.0000001, hb, a, b);
    hanked(9.0, d9, d2, d3, d4);
    hanked(9.0000001, db, d2, d3, d4);
    const Complex dh = Complex(-0.090333611182876134, 0.24993669828502468) -
                       Complex(-0.090333635714054204, 0.24993668785356596);
    const Complex dd = Complex(-0.24531178657332527, -0.10431457519671589) -
                       Complex(-0.24531177481427649, -0.10431459903133423);
    EXPECT_LT(std::abs((h9 - hb) - dh), 1e-8);
    EXPECT_LT(std::abs((d9 - db) - dd), 1e-8);
    EXPECT_LT(rel(hb, {-0.090333635714054204, 0.24993668785356596}), 1e-8);
    EXPECT_LT(rel(db, {-0.24531177481427649, -0.10431459903133423}), 1e-8);
}

TEST(Hankel, ReducedFormsNearZeroHaveNoCancellation) {
    const Complex z = 1e-3;
    Complex h0, a, b, d, d2, d3, d4;
    hankel(z, h0, a, b);
    hanked(z, d, d2, d3, d4);
    EXPECT_NEAR(b.real(), -2.4999998437500043e-7, 1e-9);
    EXPECT_NEAR(b.imag(), 1.2770093304015308e-6, 1e-9);
    EXPECT_NEAR(b.real(), -2.5e-7, 1e-9);
    EXPECT_NEAR(b.imag(), 1.277e-6, 1e-9);
    // A = H0 - (2i/pi) ln z, D2 = D - 2i/(pi z), D3 = D2 + (i z/pi) ln z.
    const double pi = 3.14159265358979323846;
    const Complex i(0.0, 1.0);
    EXPECT_LT(std::abs(a - (Complex(0.99999975000001562, -4.4714166113759233) - 2.0 * i / pi * std::log(z))), 1e-12);
    EXPECT_LT(std::abs(d2 - (Complex(-0.0004999999375000026, 636.62216723113943) - 2.0 * i / (pi * z))), 1e-10);
    EXPECT_LT(std::abs(d3 - (d2 + i * z / pi * std::log(z))), 1e-15);
    // D4 = O(z^3 ln z): reference 6.25e-11 - 3.292e-10 i.
    EXPECT_NEAR(d4.real(), 6.2499997395833388e-11, 1e-13);
    EXPECT_NEAR(d4.imag(), -3.2919952333287189e-10, 1e-13);
}

} // namespace
} // namespace voran
