// Kernel types 1 (plane) and 2 (3D) against the Kelvin solutions, their
// free terms against the corner values, and the rigid-body identity
// c + the integral of the traction kernel = 0 for interior points.
#include "tests/boundary/kernel_fixture.hpp"

#include <cmath>

namespace voran {
namespace {

using testing::kelvin_t;
using testing::kelvin_u;
using testing::kPi;
using testing::Vec3;

// Every test starts in plane strain with E = 1 and nu = 0.25. A test that needs another group or
// material sets it itself, and SetUp puts the defaults back for the next test.
class PlaneKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        group(1, 1);
        material(1.0, 0.25);
    }
    // Row kdly of the kernel of one unit load at s, at the field point x.
    Vec3 row(int32_t ical, double s1, double s2, double x1, double x2, int32_t kdly, int32_t part = 1) {
        // Sets one load point and one field point but no direction vectors: callers set the normal
        // before ical 1 and the two edges in vn before ical 3. ical 2, the displacement, needs
        // neither.
        point(1, s1, s2);
        field(x1, x2);
        is(1) = part;
        // Both components are loaded because kdly picks the one that counts, so the same set-up
        // serves row 1 and row 2.
        force(1) = 1.0, force(2) = 1.0;
        call(ical, 1, 2, kdly);
        return result();
    }
};

// E = 1, nu = 0.25: mu = 0.4, D = 8 pi mu (1 - nu); at (e, 0), ln r = 1 and
// row K = [(4 nu - 3) delta + r_j r_K] / D.
TEST_F(PlaneKernel, DisplacementAtDistanceE) {
    const double d = 8.0 * kPi * 0.4 * 0.75, e = std::exp(1.0);
    EXPECT_NEAR(d, 7.539822, 5e-7);
    // Here r_1 = 1 and r_2 = 0, so row 1 has (4 x 0.25 - 3) + 1 = -1 on its diagonal, while row 2
    // below keeps the bare -2.
    Vec3 r = row(2, 0.0, 0.0, e, 0.0, 1);
    EXPECT_NEAR(r[0], -1.0 / d, 1e-12);
    // The decimal value checks the formula for d as well, which the comparison with -1.0 / d takes
    // for granted.
    EXPECT_NEAR(r[0], -0.1326291, 5e-8);
    EXPECT_NEAR(r[1], 0.0, 1e-12);
    r = row(2, 0.0, 0.0, e, 0.0, 2);
    EXPECT_NEAR(r[0], 0.0, 1e-12);
    EXPECT_NEAR(r[1], -2.0 / d, 1e-12);
    EXPECT_NEAR(r[1], -0.2652582, 5e-8);
    // The coefficient of ln r.
    r = row(2, 0.0, 0.0, e, 0.0, 2, 3);
    EXPECT_NEAR(r[1], -2.0 / d, 1e-12);
    // Exactly zero, not just close: the logarithm multiplies delta alone, so its coefficient has
    // no off-diagonal term.
    EXPECT_EQ(r[0], 0.0);
}

TEST_F(PlaneKernel, TheLogarithmAndTheRestMakeTheWholeKernel) {
    // The distances are about 0.76, 2.52 and 3.71, so ln r is negative for the first pair and
    // positive for the others.
    const double pts[][4] = {{0.0, 0.0, 0.3, 0.7}, {1.0, -2.0, -0.4, 0.1}, {0.2, 0.2, 3.5, -1.5}};
    for (const auto &p : pts)
        for (int32_t k = 1; k <= 2; ++k) {
            // Part 1 is the whole kernel, 2 the logarithmic part and 0 what is left. All three
            // rows use the same points, so they must add up component by component.
            const Vec3 whole = row(2, p[0], p[1], p[2], p[3], k, 1), rest = row(2, p[0], p[1], p[2], p[3], k, 0),
                       log_part = row(2, p[0], p[1], p[2], p[3], k, 2);
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(rest[j] + log_part[j], whole[j], 1e-15) << k << j;
        }
}

TEST_F(PlaneKernel, TheDisplacementKernelIsReciprocal) {
    uint32_t seed = 12345;
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform and
        // a failing pair can be reproduced.
        seed = seed * 1103515245u + 12345u;
        // The upper 24 bits divided by 2^24 give a value in [0, 1), mapped to [-2, 2): 8388608
        // gives 0.5 and then 0.
        return (static_cast<double>(seed >> 8) / 16777216.0) * 4.0 - 2.0;
    };
    for (int pair = 0; pair < 10; ++pair) {
        const double a1 = next(), a2 = next(), b1 = next(), b2 = next();
        for (int32_t k = 1; k <= 2; ++k)
            for (int32_t j = 1; j <= 2; ++j) {
                // Swapping the two points also swaps the load direction and the component read.
                // For k = 1, j = 2, component 2 at b of load 1 at a must equal component 1 at a of
                // load 2 at b.
                const double ujk = row(2, a1, a2, b1, b2, k)[j - 1], ukj = row(2, b1, b2, a1, a2, j)[k - 1];
                EXPECT_NEAR(ujk, ukj, 1e-14) << pair;
            }
    }
}

// Plane stress is plane strain with E (1 + 2 nu) / (1 + nu)^2, nu / (1 + nu).
TEST_F(PlaneKernel, PlaneStressIsPlaneStrainWithEquivalentModuli) {
    const double e = 30000.0, nu = 0.2;
    for (int32_t ical : {1, 2, 3})
        for (int32_t k = 1; k <= 2; ++k) {
            // A normal for the traction, a corner for the free term.
            if (ical == 3)
                vn(1) = 1.0, vn(2) = 0.0, vn(3) = 0.0, vn(4) = 1.0;
            else
                normal(0.6, 0.8);
            group(1, 3);
            material(e, nu);
            const Vec3 stress = row(ical, 0.1, 0.2, 1.3, -0.7, k);
            group(1, 1);
            // With E = 30000 and nu = 0.2 this gives about 29166.67 and 1/6. The shear modulus
            // stays at 12500 in both settings, as it must, since only the out-of-plane condition
            // differs.
            material(e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu)), nu / (1.0 + nu));
            const Vec3 strain = row(ical, 0.1, 0.2, 1.3, -0.7, k);
            for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(stress[j], strain[j]) << ical << k << j;
        }
}

TEST_F(PlaneKernel, EachPointCarriesItsOwnForces) {
    normal(0.6, 0.8);
    // Reference rows for one unit load at each point. They are copied into locals before the
    // two-point calls below overwrite the output.
    const Vec3 one = row(2, 0.0, 0.0, 1.0, 2.0, 1), two = row(2, 0.5, -1.0, 1.0, 2.0, 1);
    const Vec3 tone = row(1, 0.0, 0.0, 1.0, 2.0, 1), ttwo = row(1, 0.5, -1.0, 1.0, 2.0, 1);
    point(1, 0.0, 0.0);
    point(2, 0.5, -1.0);
    field(1.0, 2.0);
    // row sets only is(1). The second point needs its own part number, so the whole array is
    // filled.
    is.fill(1);
    // Forces are stored two per point. With kdly = 1 only force(1) and force(3) may count; the
    // large 50 and 60 would show at once if the other direction leaked in.
    force(1) = 3.0, force(2) = 50.0, force(3) = -7.0, force(4) = 60.0;
    call(2, 2, 2, 1);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(out(j + 1), 3.0 * one[j] - 7.0 * two[j], 1e-15);
    call(1, 2, 2, 1);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(out(j + 1), 3.0 * tone[j] - 7.0 * ttwo[j], 1e-15);
}

TEST_F(PlaneKernel, TheTractionKernelNormalisesItsNormal) {
    normal(0.6, 0.8);
    const Vec3 unit = row(1, 0.0, 0.0, 1.0, 0.5, 1);
    // Same direction as (0.6, 0.8) but of length 5, so only a kernel that divides by the length
    // gives the same row.
    normal(3.0, 4.0);
    const Vec3 longer = row(1, 0.0, 0.0, 1.0, 0.5, 1);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(longer[j], unit[j], 1e-15);
    // IS 3: the coefficient of 1 / r.
    const double r = std::hypot(1.0, 0.5);
    // The normal is still (3, 4), so this also checks that the coefficient uses the normalised
    // vector. Multiplying by r = 1.118 undoes the 1 / r of the whole kernel.
    const Vec3 coefficient = row(1, 0.0, 0.0, 1.0, 0.5, 1, 3);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(coefficient[j], unit[j] * r, 1e-15);
}

// Around the unit circle, outward normal: delta + the integral of the
// traction kernel = 0 for a point inside.
TEST_F(PlaneKernel, TractionsOfAnInteriorPointBalanceItsLoad) {
    for (int32_t k = 1; k <= 2; ++k) {
        double sum[2] = {0.0, 0.0};
        const int n = 2000;
        for (int m = 0; m < n; ++m) {
            // Equally spaced angles that stop before 2 pi, so the starting point is not counted
            // twice. For a smooth periodic integrand this plain sum converges very fast.
            const double t = 2.0 * kPi * m / n;
            normal(std::cos(t), std::sin(t));
            const Vec3 r = row(1, 0.5, 0.0, std::cos(t), std::sin(t), k);
            // On the unit circle the arc length equals the angle, so each sample has weight 2 pi /
            // n.
            for (int j = 0; j < 2; ++j) sum[j] += r[j] * 2.0 * kPi / n;
        }
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(sum[j], j == k - 1 ? -1.0 : 0.0, 1e-6) << k << j;
    }
}

TEST_F(PlaneKernel, FreeTermOfACorner) {
    force(1) = 1.0, force(2) = 1.0;
    is(1) = 1;
    const auto corner = [&](double a1, double a2, double b1, double b2, int32_t k) {
        // The vectors are the two edges leaving the corner, not normals: opposite vectors mean a
        // straight boundary. row is not used, as the free term depends on the corner alone.
        vn(1) = a1, vn(2) = a2, vn(3) = b1, vn(4) = b2;
        call(3, 1, 2, k);
        return result();
    };
    // A smooth boundary, whatever its direction.
    for (double t : {0.0, 0.3, 2.0, -1.2})
        for (int32_t k = 1; k <= 2; ++k) {
            // The edges open by pi out of 2 pi, hence 0.5. The factor -2 makes them unequal in
            // length, which must not change the result.
            const Vec3 c = corner(std::cos(t), std::sin(t), -2.0 * std::cos(t), -2.0 * std::sin(t), k);
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(c[j], j == k - 1 ? 0.5 : 0.0, 1e-15) << t;
        }
    // The right-angled corner: 1/4 on the diagonal, 1 / (4 pi (1 - nu)) off it.
    for (int32_t k = 1; k <= 2; ++k) {
        const Vec3 c = corner(1.0, 0.0, 0.0, 1.0, k);
        EXPECT_NEAR(c[k - 1], 0.25, 1e-15);
        // Index 2 - k is the other component: 1 for k = 1 and 0 for k = 2.
        EXPECT_NEAR(c[2 - k], 1.0 / (4.0 * kPi * 0.75), 1e-15);
        EXPECT_NEAR(c[2 - k], 0.1061033, 5e-8);
    }
    // The two halves of a smooth boundary add up to delta / 2.
    for (int32_t k = 1; k <= 2; ++k) {
        // Two quarter planes sharing the edge (0, -1). Each gives 0.25 on the diagonal, and their
        // off-diagonal terms must have opposite signs to cancel.
        const Vec3 left = corner(1.0, 0.0, 0.0, -1.0, k), right = corner(0.0, -1.0, -1.0, 0.0, k);
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(left[j] + right[j], j == k - 1 ? 0.5 : 0.0, 1e-15);
    }
}

TEST_F(PlaneKernel, UnknownPartsStop) {
    normal(1.0, 0.0);
    const struct {
        int32_t ical, part;
        const char *text;
    } cases[] = {{1, 0, "CONY1"}, {1, 4, "CONY1"}, {1, -2, "CONY1"}, {2, 4, "DEPY1"}, {2, -2, "DEPY1"}};
    for (const auto &c : cases) {
        const Stop s = stop_of([&] { row(c.ical, 0.0, 0.0, 1.0, 1.0, 1, c.part); });
        expect_stop(s);
        EXPECT_EQ(s.errors, std::string("STOP VALEUR DE IS NON CONNUE (") + c.text + ")\n") << c.ical << c.part;
        EXPECT_EQ(s.listing, "");
    }
    // Part -1 is a valid request that yields zeros, so it must return normally where -2 stops.
    for (int32_t ical : {1, 2}) EXPECT_EQ(row(ical, 0.0, 0.0, 1.0, 1.0, 1, -1), (Vec3{0.0, 0.0, 0.0}));
}

TEST_F(PlaneKernel, OnlyTheCosineSeriesIsProvidedForHarmonics) {
    for (int32_t ical : {1, 2}) {
        group(1, 2, 1, -1);
        const Stop s = stop_of([&] { row(ical, 1.0, 0.0, 2.0, 1.0, 1); });
        expect_stop(s);
        // This refusal goes to the listing and leaves the error stream empty, the reverse of the
        // unknown part numbers above.
        EXPECT_EQ(s.listing, "\n\n     VALEUR DE IND NON PREVUE ( NOYA01 )\n");
        EXPECT_EQ(s.errors, "");
    }
    // The free term does not look at the series.
    vn(1) = 1.0, vn(2) = 0.0, vn(3) = -1.0, vn(4) = 0.0;
    // The group set in the loop is still in force, and the two opposite edges give the usual one
    // half.
    EXPECT_NEAR(row(3, 1.0, 0.0, 2.0, 1.0, 1)[0], 0.5, 1e-15);
}

// The 3D counterpart of PlaneKernel, with three components per point and E = 2.5, nu = 0.3 unless
// a test changes them.
class SpaceKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        group(2);
        material(2.5, 0.3);
    }
    Vec3 row(int32_t ical, const Vec3 &s, const Vec3 &p, int32_t kdly, int32_t part = 1) {
        point3(1, s[0], s[1], s[2]);
        field(p[0], p[1], p[2]);
        is(1) = part;
        force(1) = 1.0, force(2) = 1.0, force(3) = 1.0;
        call(ical, 1, 3, kdly);
        return result();
    }
};

TEST_F(SpaceKernel, DisplacementIsTheKelvinSolution) {
    // mu = E / (2 (1 + nu)) = 2.5 / 2.6, from the material set in SetUp; change both together.
    const double mu = 2.5 / 2.6;
    const Vec3 pts[][2] = {{{0, 0, 0}, {1, 0, 0}}, {{0.2, -0.3, 0.4}, {1.5, 0.7, -2.0}}, {{1, 1, 1}, {0.9, 1.2, 1.05}}};
    for (const auto &p : pts)
        for (int32_t k = 1; k <= 3; ++k) {
            const Vec3 got = row(2, p[0], p[1], k), want = kelvin_u(p[0], p[1], mu, 0.3, k);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], 1e-12) << k << j;
            // IS 3: the coefficient of 1 / R.
            const Vec3 d = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const Vec3 coefficient = row(2, p[0], p[1], k, 3);
            // The displacement falls off as 1 / R, so multiplying the reference by the distance
            // leaves the coefficient.
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(coefficient[j], want[j] * r, 1e-12);
        }
}

TEST_F(SpaceKernel, TractionIsTheKelvinSolutionAndScalesWithTheNormal) {
    // n has length 1 (0.2304 + 0.36 + 0.4096), so the first comparison needs no scaling.
    const Vec3 s = {0.2, -0.3, 0.4}, p = {1.5, 0.7, -2.0}, n = {0.48, 0.6, 0.64};
    for (int32_t k = 1; k <= 3; ++k) {
        normal(n[0], n[1], n[2]);
        // kelvin_t takes nu but no shear modulus: the tractions of a unit load do not depend on
        // the stiffness.
        const Vec3 got = row(1, s, p, k), want = kelvin_t(s, p, n, 0.3, k);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], 1e-14) << k << j;
        // Unlike the plane kernel, this one keeps the length of the normal, so a caller who wants
        // plain tractions must pass a unit vector.
        normal(3.0 * n[0], 3.0 * n[1], 3.0 * n[2]);
        const Vec3 tripled = row(1, s, p, k);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(tripled[j], 3.0 * want[j], 1e-14);
    }
}

TEST_F(SpaceKernel, TheSingularPartIsTheWholeKernel) {
    const Vec3 s = {0, 0, 0}, p = {0.3, 0.4, 1.2};
    normal(0.0, 0.0, 1.0);
    for (int32_t ical : {1, 2})
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(row(ical, s, p, k, 2), row(ical, s, p, k, 1));
            // There is no logarithm to split off in 3D, so nothing remains for part 0. It gives
            // zeros for the traction too, where the plane kernel stops.
            EXPECT_EQ(row(ical, s, p, k, 0), (Vec3{0.0, 0.0, 0.0}));
            EXPECT_EQ(row(ical, s, p, k, -1), (Vec3{0.0, 0.0, 0.0}));
        }
    for (int32_t ical : {1, 2})
        for (int32_t part : {4, -2}) {
            const Stop st = stop_of([&] { row(ical, s, p, 1, part); });
            expect_stop(st);
            EXPECT_EQ(st.errors, ical == 1 ? "STOP VALEUR DE IS NON CONNUE (CONY2)\n"
                                           : "STOP VALEUR DE IS NON CONNUE (DEPY2)\n");
        }
}

// Over the unit sphere, outward normal, by a product rule in the two
// angles: delta + the integral of the traction kernel = 0 inside.
TEST_F(SpaceKernel, TractionsOfAnInteriorPointBalanceItsLoad) {
    const int nt = 200, np = 400;
    const Vec3 s = {0.5, 0.0, 0.0};
    for (int32_t k = 1; k <= 3; ++k) {
        double sum[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < nt; ++a) {
            // Midpoints in the polar angle keep the samples off the poles. This rule is only
            // second order, hence the looser tolerance of 1e-4 below.
            const double t = kPi * (a + 0.5) / nt;
            for (int b = 0; b < np; ++b) {
                const double f = 2.0 * kPi * b / np;
                const Vec3 p = {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
                // A point of the unit sphere is its own outward unit normal. The length matters
                // here because the kernel scales with it.
                normal(p[0], p[1], p[2]);
                const Vec3 r = row(1, s, p, k);
                // The area element sin t dt df; over all samples the weights add up to about 4 pi.
                const double w = std::sin(t) * (kPi / nt) * (2.0 * kPi / np);
                for (int j = 0; j < 3; ++j) sum[j] += r[j] * w;
            }
        }
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(sum[j], j == k - 1 ? -1.0 : 0.0, 1e-4) << k << j;
    }
}

TEST_F(SpaceKernel, FreeTermOfACorner) {
    force(1) = 1.0, force(2) = 1.0, force(3) = 1.0;
    is(1) = 1;
    const auto corner = [&](const Vec3 &a, const Vec3 &b, const Vec3 &c, int32_t k) {
        // The three edge vectors lie one after another in vn, starting at 1, 4 and 7.
        for (int j = 0; j < 3; ++j) vn(1 + j) = a[j], vn(4 + j) = b[j], vn(7 + j) = c[j];
        call(3, 1, 3, k);
        return result();
    };
    const Vec3 e1 = {1, 0, 0}, e2 = {0, 1, 0}, e3 = {0, 0, 1}, m1 = {-1, 0, 0}, m2 = {0, -1, 0}, m3 = {0, 0, -1};
    for (double nu : {0.0, 0.3}) {
        material(1.0, nu);
        for (int32_t k = 1; k <= 3; ++k) {
            // An octant is one eighth of the full solid angle, whatever nu is. The off-diagonal
            // terms do depend on it: about 0.0398 for nu = 0 and 0.0568 for nu = 0.3.
            const Vec3 c = corner(e1, e2, e3, k);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(c[j], j == k - 1 ? 0.125 : 1.0 / (8.0 * kPi * (1.0 - nu)), 1e-14) << nu << k << j;
            // The four octants below the plane z = 0 around a point of it.
            const Vec3 q1 = corner(e1, e2, m3, k), q2 = corner(e2, m1, m3, k), q3 = corner(m1, m2, m3, k),
                       q4 = corner(m2, e1, m3, k);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(q1[j] + q2[j] + q3[j] + q4[j], j == k - 1 ? 0.5 : 0.0, 1e-14) << nu << k << j;
        }
    }
}

// Flat corners span no solid angle and have no free term: two edges along
// one direction (their cosine rounds above 1 for this one), three edges in
// a plane.  The first gave numbers that were not numbers, the second the
// octant's diagonal 1/8.
TEST_F(SpaceKernel, FreeTermOfAFlatCorner) {
    force(1) = 1.0, force(2) = 1.0, force(3) = 1.0;
    is(1) = 1;
    material(1.0, 0.3);
    const Vec3 u = {0.39107188067239423, -0.4788004547819148, 0.7860107560638012};
    const double h = std::sqrt(0.5);
    // In the second corner (h, h, 0) halves the right angle between the other two edges: 45 + 45 =
    // 90 degrees, a spherical triangle without area.
    const Vec3 corners[2][3] = {{u, u, {0.0, 0.0, 1.0}}, {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {h, h, 0.0}}};
    for (const auto &c : corners)
        for (int32_t k = 1; k <= 3; ++k) {
            for (int j = 0; j < 3; ++j) vn(1 + j) = c[0][j], vn(4 + j) = c[1][j], vn(7 + j) = c[2][j];
            call(3, 1, 3, k);
            // The exact comparison also fails on a NaN, which is equal to nothing, so it covers
            // both flat cases.
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(out(j), 0.0) << k << j;
        }
}

} // namespace
} // namespace voran
