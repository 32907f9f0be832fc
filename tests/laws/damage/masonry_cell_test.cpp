// The masonry unit cell against an independent solution of its equations
// (lengths in metres and in millimetres, which differ since the equations
// are not homogeneous in length), the limit of equal components, the
// scaling by equal retention factors, the strain-driven solution and its
// stops, and the refusal of meaningless masonry data.
#include "laws/damage/damage_laws.hpp"
#include "tests/support/sandbox.hpp"

#include <array>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Words 2 to 8 (mode 1) and 21 to 27 (modes 2 and 3) hold the same bricks.
FArray<double> masonry(double eb, double vb, double em, double vm, double ul, double uh, double mt) {
    FArray<double> p(40);
    const double v[7] = {eb, vb, em, vm, ul, uh, mt};
    for (int32_t k = 0; k < 7; ++k) p(2 + k) = p(21 + k) = v[k];
    return p;
}

std::array<double, 9> constants(FArray<double> &p, int32_t mode, double a1 = 1, double a2 = 1, double a3 = 1) {
    FArray<double> a(3), r(20);
    a(1) = a1;
    a(2) = a2;
    a(3) = a3;
    zucchinimod(p.view(), a.view(), r.view(), mode);
    std::array<double, 9> out{};
    for (int32_t k = 0; k < 9; ++k) out[static_cast<std::size_t>(k)] = r(2 + k);
    return out;
}

TEST(Zucchinimod, HomogenisedConstantsInMetresAndMillimetres) {
    // E1, E2, E3, nu12, nu23, nu13, G12, G23, G13.
    struct Case {
        double ul, uh, mt;
        std::array<double, 9> expected;
    };
    const Case cases[] = {
        {0.21,
         0.055,
         0.01,
         {7836.233, 6223.577, 8462.552, 0.1548527, 0.1184613, 0.1412011, 2481.792, 2540.030, 3459.729}},
        {210, 55, 10, {7679.368, 6222.343, 8462.385, 0.1540055, 0.1183538, 0.1393294, 2481.792, 2540.030, 3459.729}},
    };
    for (const Case &c : cases) {
        FArray<double> p = masonry(10000, 0.15, 2000, 0.2, c.ul, c.uh, c.mt);
        const auto got = constants(p, 1);
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_NEAR(got[k], c.expected[k], 1e-6 * c.expected[k]) << "UL " << c.ul << " constant " << k + 1;
        }
        // Modes 1 and 3 read the same values from their two places.
        EXPECT_EQ(constants(p, 3), got);
    }
}

TEST(Zucchinimod, EqualComponentsGiveTheIsotropicConstants) {
    FArray<double> p = masonry(5000, 0.25, 5000, 0.25, 0.21, 0.055, 0.01);
    const auto got = constants(p, 1);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], 5000.0, 5000.0 * 1e-10) << k;
    for (std::size_t k = 3; k < 6; ++k) EXPECT_NEAR(got[k], 0.25, 1e-10) << k;
    for (std::size_t k = 6; k < 9; ++k) EXPECT_NEAR(got[k], 2000.0, 2000.0 * 1e-10) << k;
}

TEST(Zucchinimod, RetentionFactors) {
    FArray<double> p = masonry(10000, 0.15, 2000, 0.2, 0.21, 0.055, 0.01);
    const auto intact = constants(p, 2, 1, 1, 1);
    const auto half = constants(p, 2, 0.5, 0.5, 0.5);
    for (std::size_t k : {0u, 1u, 2u, 6u}) EXPECT_NEAR(half[k], intact[k] / 2, intact[k] * 1e-12) << k;
    for (std::size_t k : {3u, 4u, 5u, 7u, 8u}) EXPECT_NEAR(half[k], intact[k], std::fabs(intact[k]) * 1e-12) << k;
    // One weakened component lowers E1, E2, E3 and G12, not G23 and G13.
    for (int32_t c = 1; c <= 3; ++c) {
        const auto one = constants(p, 2, c == 1 ? 0.6 : 1, c == 2 ? 0.6 : 1, c == 3 ? 0.6 : 1);
        for (std::size_t k : {0u, 1u, 2u, 6u}) EXPECT_LT(one[k], intact[k]) << c << " " << k;
        EXPECT_EQ(one[7], intact[7]);
        EXPECT_EQ(one[8], intact[8]);
    }
}

TEST(ZucchiniNormale, StrainsOfAStressDrivenCell) {
    // At the macroscopic strains of a unit stress along x (1/E1, -nu12/E1,
    // -nu13/E1) the strain-driven cell carries no mean stress along y and z
    // (rows 4 and 5 of the stress-driven system), and the bed joint carries
    // the brick's y stress.
    FArray<double> p = masonry(10000, 0.15, 2000, 0.2, 0.21, 0.055, 0.01);
    const auto c = constants(p, 3);
    FArray<double> vari(90), e(4);
    e(1) = 1.0 / c[0];
    e(2) = -c[3] / c[0];
    e(3) = -c[5] / c[0];
    int32_t err = 0, warn = 0;
    Tensor bed, head, brick;
    zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick);
    const double l = 0.105, h = 0.0275, t = 0.005;
    EXPECT_NEAR((t * head(2, 2) + l * brick(2, 2)) / (t + l), 0.0, 1e-9);
    EXPECT_NEAR((t * (l + t) * bed(3, 3) + t * h * head(3, 3) + l * h * brick(3, 3)) / ((t + h) * (t + l)), 0.0, 1e-9);
    EXPECT_NEAR(bed(2, 2), brick(2, 2), 1e-9);
    EXPECT_GT(bed(1, 1), 0.0);
    EXPECT_EQ(brick(1, 1), 0.0);
    // The brick's shear balances the bed joint's.
    EXPECT_NE(bed(1, 2), 0.0);
    EXPECT_NEAR(brick(1, 2), -bed(1, 2), 1e-15);
    EXPECT_GT(e(4), 0.0); // e1 > 0: the head-joint measure
    EXPECT_EQ(err, 0);
    EXPECT_EQ(warn, 0);
    // e1 <= 0 gives e4 = 0; zero strains give zero stresses.
    e(1) = -e(1);
    zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick);
    EXPECT_EQ(e(4), 0.0);
    for (int32_t k = 1; k <= 4; ++k) e(k) = 0.0;
    zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(bed(k) + head(k) + brick(k), 0.0) << k;
}

class CellStops : public testing::Sandbox {};

TEST_F(CellStops, FullyDamagedComponents) {
    FArray<double> p = masonry(10000, 0.15, 2000, 0.2, 0.21, 0.055, 0.01);
    FArray<double> vari(90), e(4);
    e(1) = 1e-4;
    Tensor bed, head, brick;
    int32_t err = 0, warn = 0;
    vari(20) = vari(21) = 1.0;
    EXPECT_EQ(exit_status_of([&] { zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick); }),
              1);
    EXPECT_EQ(err, 12);
    EXPECT_NE(screen().find("(!) Attention : Erreur=12 trouve-SubNormale"), std::string::npos) << screen();
    vari(20) = vari(21) = 0.0;
    vari(22) = 1.0;
    EXPECT_EQ(exit_status_of([&] { zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick); }),
              1);
    EXPECT_EQ(err, 13);
    vari(22) = 0.0;
    vari(20) = 1.0;
    err = 0;
    EXPECT_EQ(exit_status_of([&] { zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick); }),
              -1);
    EXPECT_EQ(warn, 32);
    EXPECT_NE(screen().find("(!) Attention : Adv=32 trouve-SubNormale"), std::string::npos) << screen();
}

TEST_F(CellStops, MeaninglessMasonryDataAreRefused) {
    struct Case {
        double v[7];
        const char *name;
    };
    const Case cases[] = {
        {{10000, 0.15, 2000, 0.2, 0.01, 0.055, 0.01}, "UL"},  {{10000, 0.15, 2000, 0.2, 0.21, 0.055, 0.0}, "MT"},
        {{10000, 0.15, 2000, 0.2, 0.21, 0.0, 0.01}, "UH"},    {{0.0, 0.15, 2000, 0.2, 0.21, 0.055, 0.01}, "Eb"},
        {{10000, 0.15, -1.0, 0.2, 0.21, 0.055, 0.01}, "Em"},  {{10000, 0.5, 2000, 0.2, 0.21, 0.055, 0.01}, "vb"},
        {{10000, 0.15, 2000, -1.0, 0.21, 0.055, 0.01}, "vm"},
    };
    for (const Case &c : cases) {
        FArray<double> p = masonry(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6]);
        EXPECT_EQ(exit_status_of([&] { constants(p, 1); }), 1) << c.name;
        EXPECT_NE(errors().find(std::string("ZUCCHINIMOD, donnees de maconnerie incorrectes : ") + c.name),
                  std::string::npos)
            << errors();
        FArray<double> vari(90), e(4);
        Tensor bed, head, brick;
        int32_t err = 0, warn = 0;
        EXPECT_EQ(
            exit_status_of([&] { zucchini_normale(p.view(), e.view(), err, warn, vari.view(), bed, head, brick); }), 1)
            << c.name;
        EXPECT_NE(errors().find(std::string("ZUCCHINI_NORMALE, donnees de maconnerie incorrectes : ") + c.name),
                  std::string::npos);
    }
}

} // namespace
} // namespace voran
