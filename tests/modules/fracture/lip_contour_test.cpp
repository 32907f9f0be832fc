// The lip points between the old and the new rosette of a crack, straight
// and deviated advances, the enlarged rosette, the stops, and the closed
// contour to remesh with its capacity.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Pts = std::vector<std::array<double, 2>>;

constexpr double kDeg = 0.017453292519943295;

class LipContour : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        cnpf = Cnpf{};
        capf = Capf{};
        nstat = Nstat{};
        epsi = Epsi{};
        prog1 = Prog1{};
        for (auto *v : {&xd, &yd, &xg, &yg}) v->allocate(1000);
    }
    // The outer points of the new rosette of crack 1: tip t, direction a
    // (degrees), radius r, opening g.
    static void new_rosette(std::array<double, 2> t, double a, double r, double g) {
        const double c = std::cos(a * kDeg), s = std::sin(a * kDeg), h = 1.4142135623730951 * 0.5;
        const double local[9][2] = {{-r, g / 2}, {-r * h, r * h}, {0, r}, {r * h, r * h}, {r, 0},
                                    {r * h, -r * h}, {0, -r}, {-r * h, -r * h}, {-r, -g / 2}};
        for (int32_t p = 1; p <= 9; ++p) {
            cnpf.real(56 + 22 * (p - 1)) = t[0] + local[p - 1][0] * c - local[p - 1][1] * s;
            cnpf.real(67 + 22 * (p - 1)) = t[1] + local[p - 1][0] * s + local[p - 1][1] * c;
        }
        cnpf.xypf(1, 1) = t[0];
        cnpf.xypf(1, 2) = t[1];
        cnpf.angle(1) = a;
        cnpf.rayr(1) = r;
    }
    void run(std::array<double, 2> t0, std::array<double, 2> a, std::array<double, 2> b, double a0, double g) {
        const std::array<double, 2> t1 = {cnpf.xypf(1, 1), cnpf.xypf(1, 2)};
        r = cnpf.rayr(1);
        cpfron(t0, t1, r, a, b, xd.view(), yd.view(), xg.view(), yg.view(), a0, cnpf.angle(1), g, 1, n1, n2);
    }
    void expect_lips(const Pts &right, const Pts &left) {
        ASSERT_EQ(n1 + n2, static_cast<int32_t>(right.size()));
        for (int32_t k = 1; k <= n1 + n2; ++k) {
            EXPECT_NEAR(xd(k), right[static_cast<std::size_t>(k - 1)][0], 1e-12) << k;
            EXPECT_NEAR(yd(k), right[static_cast<std::size_t>(k - 1)][1], 1e-12) << k;
            EXPECT_NEAR(xg(k), left[static_cast<std::size_t>(k - 1)][0], 1e-12) << k;
            EXPECT_NEAR(yg(k), left[static_cast<std::size_t>(k - 1)][1], 1e-12) << k;
        }
    }
    FArray<double> xd, yd, xg, yg;
    double r = 0.0;
    int32_t n1 = -1, n2 = -1;
};

TEST_F(LipContour, StraightAdvance) {
    // Old rosette of radius 1 at the origin, opening 0.1: B = (-1, -0.05),
    // A = (-1, 0.05); the new right outer lip point d further on; h = 1.
    epsi.word(12) = 1.0;
    const std::array<double, 2> a = {-1, 0.05}, b = {-1, -0.05};
    struct Case {
        double d;
        std::vector<double> at; // lip points at these distances from A and B
    };
    for (const Case &c : std::vector<Case>{{0.4, {}}, {0.7, {0}}, {2.4, {0, 1.2}}, {2.5, {0, 2.5 / 3, 5.0 / 3}},
                                           {40.0, {0, 40.0 / 3, 80.0 / 3}}}) {
        new_rosette({c.d, 0}, 0.0, 1.0, 0.1);
        run({0, 0}, a, b, 0.0, 0.1);
        Pts right, left;
        for (const double s : c.at) {
            right.push_back({-1 + s, -0.05});
            left.push_back({-1 + s, 0.05});
        }
        EXPECT_EQ(n2, 0);
        expect_lips(right, left);
        EXPECT_EQ(r, 1.0);
    }
}

TEST_F(LipContour, DeviatedAdvance) {
    prog1.deviated(1) = 1;
    const double h = 0.3, g = 0.1; // opening 0.2
    epsi.word(12) = h;
    const std::array<double, 2> a = {-1, 0.1}, b = {-1, -0.1};
    // The old part: d = 1 from A to the lip at the old tip, three steps of
    // 0.3 + 0.1 / 3.
    const double step = 0.3 + 0.1 / 3;
    Pts right_old, left_old;
    for (int32_t k = 0; k < 3; ++k) {
        right_old.push_back({-1 + k * step, -g});
        left_old.push_back({-1 + k * step, g});
    }

    // Turned by 30 degrees, e = 5.5 h: three new points spaced e / 3, the
    // first at the corner where the old and the new lip lines meet.
    const double a1 = 30.0 * kDeg, c1 = std::cos(a1), s1 = std::sin(a1), e = 5.5 * h;
    new_rosette({(1.0 + e) * c1, (1.0 + e) * s1}, 30.0, 1.0, 0.2);
    run({0, 0}, a, b, 0.0, 0.2);
    EXPECT_EQ(n1, 3);
    EXPECT_EQ(n2, 3);
    Pts right = right_old, left = left_old;
    const double corner = g * std::tan(a1 / 2); // along the old lip line, past the old tip
    right.push_back({corner, -g});
    left.push_back({-corner, g});
    for (int32_t k = 1; k < 3; ++k) {
        right.push_back({g * s1 + k * e / 3 * c1, -g * c1 + k * e / 3 * s1});
        left.push_back({-g * s1 + k * e / 3 * c1, g * c1 + k * e / 3 * s1});
    }
    expect_lips(right, left);

    // Not turned but flagged: the corners are the lips at the old tip;
    // e = 0.2 gives the corner alone.
    new_rosette({1.2, 0}, 0.0, 1.0, 0.2);
    run({0, 0}, a, b, 0.0, 0.2);
    EXPECT_EQ(n2, 1);
    right = right_old;
    left = left_old;
    right.push_back({0, -g});
    left.push_back({0, g});
    expect_lips(right, left);

    // e = 0.1 < h / 2: the new rosette grows by e, its outer points with it.
    new_rosette({1.1, 0}, 0.0, 1.0, 0.2);
    const double before = cnpf.real(56 + 22 * 4); // the front point, x = 2.1
    run({0, 0}, a, b, 0.0, 0.2);
    EXPECT_EQ(n2, 0);
    EXPECT_NEAR(r, 1.1, 1e-15);
    EXPECT_NEAR(cnpf.real(56 + 22 * 4), 1.1 + (before - 1.1) * 1.1, 1e-15);
    EXPECT_NEAR(cnpf.real(56), 1.1 - 1.1, 1e-15);

    // e < 0: the straight advance instead.
    new_rosette({0.9, 0}, 0.0, 1.0, 0.2);
    run({0, 0}, a, b, 0.0, 0.2);
    EXPECT_EQ(n2, 0);
    EXPECT_EQ(n1, 3); // d = 0.9 from B to (-0.1, -0.1): (d - 2h) / h = 1
}

// A tip at no finite place gives its lips no length: refused, naming the
// crack, before a count of no meaning becomes an integer.
TEST_F(LipContour, LipOfNoFiniteLengthIsRefused) {
    prog1.deviated(1) = 1;
    epsi.word(12) = 0.2;
    new_rosette({3.0, 0.0}, 0.0, 1.0, 0.2);
    const double far = std::numeric_limits<double>::infinity();
    EXPECT_EQ(exit_status_of([&] { run({0, far}, {-1, 0.1}, {-1, -0.1}, 0.0, 0.2); }), 1);
    EXPECT_NE(screen().find(" **** MECR: crack 1: lip of length Infinity for a spacing of 2.00000E-01"),
              std::string::npos)
        << screen();
}

TEST_F(LipContour, StopsOfTheLips) {
    prog1.deviated(1) = 1;
    const std::array<double, 2> a = {-1, 0.1}, b = {-1, -0.1};
    struct Case {
        double h, a1;
        std::string text;
    };
    for (const Case &c : std::vector<Case>{{0.5, 180.0, " PB GEOMETRIE CPFRON "}, {0.9e-3, 0.0, " CPFRT NFOI > NFMAX "}}) {
        epsi.word(12) = c.h;
        new_rosette({3.0, 0.0}, c.a1, 1.0, 0.2);
        EXPECT_EQ(exit_status_of([&] { run({0, 0}, a, b, 0.0, 0.2); }), 1) << c.text;
        EXPECT_NE(errors().find(c.text), std::string::npos) << c.text << "\n" << errors();
    }
}

TEST_F(LipContour, ContourAboutTheNewRosette) {
    // Straight advance from (0, 0) to (3, 0), radius 1, opening 0.1, h = 1:
    // d = 3, three points per lip.
    epsi.word(12) = 1.0;
    capf.xypf(1, 1) = 0.0;
    capf.xypf(1, 2) = 0.0;
    capf.opening(1) = 0.1;
    capf.point(1, 1, 1) = -1.0;
    capf.point(1, 1, 2) = 0.05;
    capf.point(1, 9, 1) = -1.0;
    capf.point(1, 9, 2) = -0.05;
    new_rosette({3.0, 0.0}, 0.0, 1.0, 0.1);
    nstat.word(1) = 7;
    FArray<double> vcorg(2 * 2);
    vcorg(1) = 10.0;
    vcorg(2) = -5.0;
    vcorg(3) = 10.0;
    vcorg(4) = 5.0;
    FArray<int32_t> list2(2);
    list2(1) = 1;
    list2(2) = 2;
    csta.value = 2 * 17;
    FArray<double> vcsta(2 * 17);
    FArray<int32_t> nodes(17);
    // The old rosette's outer lip nodes: the first lip points are theirs.
    capf.node(1) = 41;
    capf.node(12) = 42;
    int32_t ncont = 2;
    cpfrt(vcorg.view(), vcsta.view(), list2.view(), 1, ncont, nodes.view());
    EXPECT_EQ(ncont, 9 + 6 + 2);
    // Beside each point the node it is: the right lip's first point (12)
    // the right outer lip node, the kept nodes, the left lip's first (15).
    const int32_t is[17] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42, 1, 2, 41, 0, 0};
    for (int32_t p = 1; p <= 17; ++p) EXPECT_EQ(nodes(p), is[p - 1]) << p;
    EXPECT_EQ(nstat.word(1), 7 + 6);
    for (int32_t p = 1; p <= 9; ++p) {
        EXPECT_EQ(vcsta(2 * p - 1), cnpf.real(56 + 22 * (p - 1)));
        EXPECT_EQ(vcsta(2 * p), cnpf.real(67 + 22 * (p - 1)));
    }
    const Pts rest = {{1, -0.05}, {0, -0.05}, {-1, -0.05}, {10, -5}, {10, 5}, {-1, 0.05}, {0, 0.05}, {1, 0.05}};
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(vcsta(2 * (10 + k) - 1), rest[static_cast<std::size_t>(k)][0], 1e-14) << k;
        EXPECT_NEAR(vcsta(2 * (10 + k)), rest[static_cast<std::size_t>(k)][1], 1e-14) << k;
    }

    // One point more than vcsta holds.
    csta.value = 2 * 16;
    ncont = 2;
    EXPECT_EQ(exit_status_of([&] { cpfrt(vcorg.view(), vcsta.view(), list2.view(), 1, ncont, nodes.view()); }), 1);
    EXPECT_NE(errors().find(" CPFRT : 17 POINTS DE CONTOUR > CSTA/2 = 16"), std::string::npos) << errors();
}

} // namespace
} // namespace voran
