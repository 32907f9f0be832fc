// Integration rules: every rule integrates the polynomials of its stated
// degree exactly over its reference domain; point order, reduced rules and
// the stop for a shape without a rule.
#include "fe/shapes/integration.hpp"
#include "fe/shapes/rule_suppliers.hpp"

#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

enum class Domain { Square, Cube, Triangle, Tetrahedron, Prism, Line };

struct Rule {
    std::string type;
    int32_t icod;
    int32_t npi;
    Domain domain;
    int degree;      // total degree integrated exactly (per variable for products)
    int line_degree; // degree in zeta of a prism (Gauss part)
};

double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }
// Integral of x^a from -1 to 1: odd powers cancel, even ones give 2 / (a + 1), so a = 2 gives 2/3.
double segment(int a) { return a % 2 == 1 ? 0.0 : 2.0 / (a + 1); }

// Exact integral of xi^a eta^b zeta^c over the reference domain.
double exact(Domain d, int a, int b, int c) {
    // Simplices have unit legs, so the factorial formula applies: on the triangle xi^2 eta gives
    // 2! * 1! / 5! = 1/60. A prism is that triangle times a zeta segment from -1 to 1. The plane
    // domains and the line ignore c, which callers keep at 0 there.
    switch (d) {
    case Domain::Square: return segment(a) * segment(b);
    case Domain::Line: return b == 0 ? segment(a) * 2.0 / 2.0 : 0.0;
    case Domain::Cube: return segment(a) * segment(b) * segment(c);
    case Domain::Triangle: return factorial(a) * factorial(b) / factorial(a + b + 2);
    case Domain::Tetrahedron: return factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 3);
    case Domain::Prism: return factorial(a) * factorial(b) / factorial(a + b + 2) * segment(c);
    }
    return 0.0;
}

bool solid(Domain d) { return d == Domain::Cube || d == Domain::Tetrahedron || d == Domain::Prism; }

struct Points {
    int32_t npi = 0;
    // Members are initialised in declaration order, so w must stay first: x, y and z copy its 27
    // zeros. The largest rule in the table has 27 points.
    std::vector<double> w = std::vector<double>(27, 0.0), x = w, y = w, z = w;
};

Points points(const Rule &r) {
    Points p;
    // Every node number is nonzero, so the transition types MBQT and MTHT count as having all
    // their nodes.
    std::vector<int32_t> kn(27, 1);
    if (solid(r.domain))
        cpint2(FView<int32_t>(kn.data(), 27), p.npi, FView<double>(p.w.data(), 27), FView<double>(p.x.data(), 27),
               FView<double>(p.y.data(), 27), FView<double>(p.z.data(), 27), r.icod, r.type);
    else
        cpint1(FView<int32_t>(kn.data(), 27), p.npi, FView<double>(p.w.data(), 12), FView<double>(p.x.data(), 12),
               FView<double>(p.y.data(), 12), r.icod, r.type);
    return p;
}

// Type and ICOD together choose the rule: MBQ8 has nine points under 1 and 12 but four under 11. A
// Gauss rule of n points a direction has degree 2n - 1, hence 3 for two points and 5 for three.
// Prism counts are products, such as 6 triangle points times 3 in zeta = 18.
const std::vector<Rule> &rules() {
    static const std::vector<Rule> r = {
        {"MBQ8    ", 1, 9, Domain::Square, 5, 0},   {"MBQ8    ", 11, 4, Domain::Square, 3, 0},
        {"MBQ8    ", 12, 9, Domain::Square, 5, 0},  {"MBQ4    ", 1, 4, Domain::Square, 3, 0},
        {"MBQF    ", 11, 4, Domain::Square, 3, 0},  {"MBQ9    ", 11, 9, Domain::Square, 5, 0},
        {"MBQT    ", 1, 9, Domain::Square, 5, 0},   {"KLB2    ", 1, 2, Domain::Line, 3, 0},
        {"KLB3    ", 1, 3, Domain::Line, 5, 0},     {"KLB3    ", 11, 2, Domain::Line, 3, 0},
        {"MBT3    ", 1, 3, Domain::Triangle, 2, 0}, {"MBT6    ", 1, 7, Domain::Triangle, 5, 0},
        {"MBT6    ", 11, 6, Domain::Triangle, 4, 0}, {"MBT10   ", 1, 12, Domain::Triangle, 6, 0},
        {"MBT10   ", 11, 7, Domain::Triangle, 5, 0}, {"MBT15   ", 11, 12, Domain::Triangle, 6, 0},
        {"MBIQ6   ", 1, 9, Domain::Square, 5, 0},   {"MBIT4   ", 11, 9, Domain::Square, 5, 0},
        {"MTH8    ", 1, 8, Domain::Cube, 3, 0},     {"MTH16   ", 11, 8, Domain::Cube, 3, 0},
        {"MTH20   ", 1, 27, Domain::Cube, 5, 0},    {"MTH20   ", 11, 8, Domain::Cube, 3, 0},
        {"MTH27   ", 11, 27, Domain::Cube, 5, 0},   {"MTHT    ", 1, 27, Domain::Cube, 5, 0},
        {"MTP6    ", 1, 6, Domain::Prism, 2, 3},    {"MTP12   ", 1, 12, Domain::Prism, 4, 3},
        {"MTP15   ", 1, 18, Domain::Prism, 4, 5},   {"MTP18   ", 11, 18, Domain::Prism, 4, 5},
        {"MTT4    ", 1, 1, Domain::Tetrahedron, 1, 0}, {"MTT10   ", 1, 15, Domain::Tetrahedron, 5, 0},
        {"MTT10   ", 11, 5, Domain::Tetrahedron, 3, 0}, {"MTIH16  ", 1, 27, Domain::Cube, 5, 0},
        {"MTIP12  ", 1, 18, Domain::Prism, 4, 5},
    };
    return r;
}

TEST(IntegrationRules, EachRuleIntegratesItsDegreeExactly) {
    for (const Rule &r : rules()) {
        const Points p = points(r);
        // A wrong count ends the whole test here, so the rules after it are not tried.
        ASSERT_EQ(p.npi, r.npi) << r.type << " ICOD " << r.icod;
        const bool tensor = r.domain == Domain::Square || r.domain == Domain::Cube;
        // The 12-point triangle rule keeps two of its constants in 4-byte
        // precision: it is exact to about 1e-9 only.
        const double tol = r.domain == Domain::Triangle && r.npi == 12 ? 2e-9 : 2e-12;
        // A prism's two degrees differ either way: MTP6 has 2 and 3, MTP12 has 4 and 3. The loop
        // therefore runs to the larger one and the prism test below drops what exceeds either
        // limit. Plane shapes and lines get c = 0 only.
        const int nz = solid(r.domain) ? std::max(r.degree, r.line_degree) : 0;
        const int ny = r.domain == Domain::Line ? 0 : r.degree;
        for (int a = 0; a <= r.degree; ++a)
            for (int b = 0; b <= ny; ++b)
                for (int c = 0; c <= nz; ++c) {
                    // Products: each variable up to the degree; simplices: total
                    // degree; prisms: triangle total degree times the zeta rule.
                    if (!tensor && r.domain != Domain::Prism && a + b + c > r.degree) continue;
                    if (r.domain == Domain::Prism && (a + b > r.degree || c > r.line_degree)) continue;
                    double s = 0.0;
                    // std::pow(0, 0) is 1, so a point on an axis still counts in monomials without
                    // that variable. With all exponents 0 the sum is that of the weights, 4 for
                    // the square and 1/2 for the triangle.
                    for (int g = 0; g < p.npi; ++g)
                        s += p.w[g] * std::pow(p.x[g], a) * std::pow(p.y[g], b) * (solid(r.domain) ? std::pow(p.z[g], c) : 1.0);
                    EXPECT_NEAR(s, exact(r.domain, a, b, c), tol)
                        << r.type << " ICOD " << r.icod << " monomial " << a << " " << b << " " << c;
                }
    }
}

TEST(IntegrationRules, PointOrderAndReducedRules) {
    const Points q4 = points({"MBQ4    ", 1, 4, Domain::Square, 3, 0});
    // Compared for equality with the 13-digit constant, so a more precise value of 1/sqrt(3) in
    // the rule would fail here. The second point differs from the first in eta alone: eta runs
    // fastest.
    EXPECT_EQ(q4.x[0], -0.5773502691896);
    EXPECT_EQ(q4.y[0], -0.5773502691896);
    EXPECT_EQ(q4.w[0], 1.0);
    EXPECT_EQ(q4.x[1], -0.5773502691896);
    EXPECT_EQ(q4.y[1], 0.5773502691896);
    // Q8 reduced is exactly the Q4 rule, in the same order.
    const Points q8r = points({"XYQ8    ", 11, 4, Domain::Square, 3, 0});
    EXPECT_EQ(q8r.x, q4.x);
    EXPECT_EQ(q8r.y, q4.y);
    EXPECT_EQ(q8r.w, q4.w);
    // Q6: Simpson in xi on eta = 0, weights doubled.
    const Points q6 = points({"MBQ6    ", 1, 3, Domain::Square, 3, 0});
    EXPECT_EQ(q6.npi, 3);
    EXPECT_EQ(q6.x[0], -1.0);
    EXPECT_EQ(q6.x[2], 1.0);
    EXPECT_EQ(q6.y[1], 0.0);
    // Simpson's weights 1/3, 4/3, 1/3 sum to 2; doubled, they give the square's area of 4.
    EXPECT_EQ(q6.w[0], 2 * 0.3333333333333);
    EXPECT_EQ(q6.w[1], 2 * 1.3333333333333);
    // Prism: triangle point outer, zeta inner.
    const Points p6 = points({"MTP6    ", 1, 6, Domain::Prism, 2, 3});
    EXPECT_EQ(p6.x[0], p6.x[1]);
    EXPECT_EQ(p6.z[0], -0.5773502691896);
    EXPECT_EQ(p6.z[1], 0.5773502691896);
}

TEST(IntegrationRules, SuppliersLeaveTheirArraysForCountsWithoutARule) {
    std::vector<double> x(12, 4.0), y(12, 4.0), z(12, 4.0), w(12, 4.0);
    hammer(2, FView<double>(x.data(), 12), FView<double>(y.data(), 12), FView<double>(w.data(), 12));
    tetra(3, FView<double>(x.data(), 12), FView<double>(y.data(), 12), FView<double>(z.data(), 12),
          FView<double>(w.data(), 12));
    // Still 4.0 throughout, as neither call wrote any weights.
    EXPECT_EQ(w, std::vector<double>(12, 4.0));
    // The triangle rule of 4 points (degree 3) and the tetrahedron rule of 4 points (degree 2).
    hammer(4, FView<double>(x.data(), 12), FView<double>(y.data(), 12), FView<double>(w.data(), 12));
    // The integral of x^2 y, of total degree 3, must come to 1/60.
    double s = 0.0;
    for (int g = 0; g < 4; ++g) s += w[g] * x[g] * x[g] * y[g];
    EXPECT_NEAR(s, exact(Domain::Triangle, 2, 1, 0), 1e-15);
    tetra(4, FView<double>(x.data(), 12), FView<double>(y.data(), 12), FView<double>(z.data(), 12),
          FView<double>(w.data(), 12));
    // Here x z must give 1/120; the sum has to restart from 0 after the triangle.
    s = 0.0;
    for (int g = 0; g < 4; ++g) s += w[g] * x[g] * z[g];
    EXPECT_NEAR(s, exact(Domain::Tetrahedron, 1, 0, 1), 1e-15);
}

class RuleStops : public FeFixture {};

TEST_F(RuleStops, ShapesWithoutARuleStopWith601) {
    EXPECT_EQ(stops([&] { points({"MBQ5    ", 1, 0, Domain::Square, 0, 0}); }), 1);
    EXPECT_EQ(status_code(), "601");
    EXPECT_NE(screen().find(" **** Element type \"MBQ5\" not expected ****"), std::string::npos) << screen();
    EXPECT_EQ(stops([&] { points({"MTH9    ", 1, 0, Domain::Cube, 0, 0}); }), 1);
    EXPECT_EQ(status_code(), "601");
    std::vector<double> x(6), w(6);
    // Calling the Gauss supplier directly for six points stops with a status of its own, 1001 and
    // not the 601 of an unknown shape.
    EXPECT_EQ(stops([&] { gausst(6, FView<double>(x.data(), 6), FView<double>(w.data(), 6)); }), 1);
    EXPECT_EQ(status_code(), "1001");
}

} // namespace
} // namespace voran
