// The beam stiffness patterns and selection matrices against hand-written
// entries and against each other (the Timoshenko pieces summing to the
// Euler-Bernoulli matrix at phi = 0, the shear patterns as rank-one
// products), the congruence product in both modes, and the stops of the
// cases no pattern covers.
#include "families/beams/beam_patterns.hpp"

#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class BeamPatterns : public testing::Sandbox {};

// Entry (i, j) of a matrix of leading dimension ld.
double at(const FArray<double> &m, int32_t ld, int32_t i, int32_t j) { return m(i + int64_t{j - 1} * ld); }

std::vector<double> values(const FArray<double> &a, int64_t n) {
    std::vector<double> v;
    for (int64_t k = 1; k <= n; ++k) v.push_back(a(k));
    return v;
}

FArray<double> filled(int64_t n, double v) {
    FArray<double> a(n);
    a.fill(v);
    return a;
}

TEST_F(BeamPatterns, CongruenceProductMirrorsOrTakesTheMatrixAsItIs) {
    // C (3 x 3), B (3 x 2).
    const std::vector<double> upper = {2, 0, 0, 1, 3, 0, -1, 4, 5}; // by columns, lower part 0
    FArray<double> b{1, 2, 0, -1, 1, 3};
    auto exact = [&](const std::vector<double> &c, int32_t i, int32_t j) {
        double s = 0;
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t l = 1; l <= 3; ++l) s += b(k + 3 * (i - 1)) * c[size_t(k - 1 + 3 * (l - 1))] * b(l + 3 * (j - 1));
        return s;
    };
    const std::vector<double> symmetric = {2, 1, -1, 1, 3, 4, -1, 4, 5};
    // Option 2: whatever the lower triangle holds, the symmetric product;
    // the lower triangle of C is overwritten.
    FArray<double> c(9), a = filled(4, 99.0);
    for (int32_t k = 1; k <= 9; ++k) c(k) = upper[size_t(k - 1)];
    c(2) = 77.0;
    prtcbc(a.view(), c.view(), b.view(), 2, 3, 2);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(c(k), symmetric[size_t(k - 1)]) << k;
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(at(a, 2, i, j), exact(symmetric, i, j)) << i << j;
    // Option 1: the exact product of a non-symmetric C.
    for (int32_t k = 1; k <= 9; ++k) c(k) = upper[size_t(k - 1)];
    prtcbc(a.view(), c.view(), b.view(), 2, 3, 1);
    EXPECT_NE(at(a, 2, 1, 2), at(a, 2, 2, 1));
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(at(a, 2, i, j), exact(upper, i, j)) << i << j;
    EXPECT_EQ(exit_status_of([&] { prtcbc(a.view(), c.view(), b.view(), 2, 3, 3); }), 1);
    EXPECT_NE(screen().find(" PRTCBC - IOPT           3"), std::string::npos) << screen();
}

TEST_F(BeamPatterns, OneDimensionalPatterns) {
    FArray<double> p = filled(16, 5.0);
    calcvknr(p.view(), 3, 3.0, 1);
    EXPECT_EQ(values(p, 9), (std::vector<double>{7, 0, 0, 1, 7, 0, -8, -8, 16}));
    calcvknr(p.view(), 3, 0.5, 2);
    EXPECT_EQ(values(p, 9), (std::vector<double>{1, 0, 0, 0, 1, 0, -1, -1, 2}));
    calcvknr(p.view(), 2, 2.0, 7);
    EXPECT_EQ(values(p, 4), (std::vector<double>{2, -2, -2, 2}));
    EXPECT_EQ(exit_status_of([&] { calcvknr(p.view(), 3, 1.0, 3); }), 1);
    EXPECT_NE(screen().find("VALEUR DE IINT NON PREVUE DANS CALCVKNR"), std::string::npos);
    EXPECT_EQ(exit_status_of([&] { calcvknr(p.view(), 4, 1.0, 1); }), 1);
    EXPECT_NE(screen().find("CAS NON PREVU DANS CALCVKNR"), std::string::npos);
}

// The full symmetric matrix of an upper-triangle pattern of order n.
std::vector<double> full(const FArray<double> &t, int32_t n) {
    std::vector<double> f(size_t(n) * n);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) f[size_t(i - 1 + n * (j - 1))] = i <= j ? at(t, n, i, j) : at(t, n, j, i);
    return f;
}

TEST_F(BeamPatterns, ShearPatternsAreRankOneProducts) {
    const double l = 1.7;
    FArray<double> t(16);
    for (const auto &[iint, sign] : {std::pair{16, 1.0}, std::pair{13, -1.0}}) {
        calcvktr(t.view(), 4, 2.0, l, iint);
        const double b[4] = {1, sign * l / 2, -1, sign * l / 2};
        const std::vector<double> f = full(t, 4);
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j) EXPECT_NEAR(f[size_t(i + 4 * j)], 2.0 * b[i] * b[j], 1e-14) << iint;
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = j + 1; i <= 4; ++i) EXPECT_EQ(at(t, 4, i, j), 0.0);
    }
    calcvktr(t.view(), 4, 1.0, l, 99);
    for (double v : values(t, 16)) EXPECT_EQ(v, 0.0);
}

TEST_F(BeamPatterns, TimoshenkoPiecesAtPhiZeroAreTheEulerBernoulliMatrix) {
    const double l = 2.5, x = 3.0;
    FArray<double> f(16), t(16), eb(16);
    calcvkfr(f.view(), 4, x, 0.0, l, 1);
    calcvktr(t.view(), 4, x * 0.0, l, 1);
    calcvktr(eb.view(), 4, x, l, 12);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_NEAR(f(k) + t(k), eb(k), 1e-12) << k;
    EXPECT_DOUBLE_EQ(at(eb, 4, 2, 2), x * 4 * l * l);
    EXPECT_DOUBLE_EQ(at(eb, 4, 2, 4), x * 2 * l * l);
    EXPECT_DOUBLE_EQ(at(eb, 4, 1, 2), x * 6 * l);
    // With phi, kb F + ks T is the classical matrix E I / (L^3 (1 + phi)) [...]
    // for kb = E I / (L^3 (1 + phi)^2) and ks = phi kb.
    const double phi = 0.4, kb = 1.0 / ((1 + phi) * (1 + phi));
    calcvkfr(f.view(), 4, kb, phi, l, 2);
    calcvktr(t.view(), 4, phi * kb, l, 2);
    EXPECT_NEAR(at(f, 4, 1, 1) + at(t, 4, 1, 1), 12 / (1 + phi), 1e-12);
    EXPECT_NEAR(at(f, 4, 2, 2) + at(t, 4, 2, 2), (4 + phi) * l * l / (1 + phi), 1e-12);
    EXPECT_NEAR(at(f, 4, 2, 4) + at(t, 4, 2, 4), (2 - phi) * l * l / (1 + phi), 1e-12);
    calcvkfr(f.view(), 4, 1.0, phi, l, 12);
    for (double v : values(f, 16)) EXPECT_EQ(v, 0.0);
}

TEST_F(BeamPatterns, QuadraticShearPatternsIntegrateTheShearStrain) {
    // Pattern 15 times 1 / L is the integral of (dv/dx - theta)^2 for
    // quadratic v and theta (ends, then middle): check it on one field.
    const double l = 2.0;
    FArray<double> t(36);
    calcvktr(t.view(), 6, 1.0, l, 15);
    // v = x^2, theta = x: gamma = 2x - x = x, integral of x^2 = L^3 / 3.
    const double dofs[6] = {0, 0, l * l, l, l * l / 4, l / 2};
    const std::vector<double> f = full(t, 6);
    double energy = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) energy += dofs[i] * f[size_t(i + 6 * j)] * dofs[j];
    EXPECT_NEAR(energy / l, l * l * l / 3, 1e-12);
    // Rigid rotation v = x, theta = 1: no strain under 15, 16 and 17.
    const double rigid[6] = {0, 1, l, 1, l / 2, 1};
    for (int32_t iint : {15, 16, 17}) {
        calcvktr(t.view(), 6, 1.0, l, iint);
        const std::vector<double> g = full(t, 6);
        for (int i = 0; i < 6; ++i) {
            double r = 0;
            for (int j = 0; j < 6; ++j) r += g[size_t(i + 6 * j)] * rigid[j];
            EXPECT_NEAR(r, 0.0, 1e-12) << iint << " row " << i + 1;
        }
    }
}

TEST_F(BeamPatterns, CouplingPatterns) {
    FArray<double> v = filled(81, 9.0);
    calcvkcr(v.view(), 4, 6, 2.0);
    EXPECT_EQ(at(v, 4, 1, 2), -2.0);
    EXPECT_EQ(at(v, 4, 1, 4), 2.0);
    EXPECT_EQ(at(v, 4, 2, 3), 2.0);
    EXPECT_EQ(at(v, 4, 3, 4), -2.0);
    EXPECT_EQ(at(v, 4, 2, 1), 0.0);
    EXPECT_EQ(v(24), 0.0); // the whole 4 x 6 array is cleared
    calcvkcr(v.view(), 6, 9, 3.0);
    EXPECT_DOUBLE_EQ(at(v, 6, 1, 2), -7.0);
    EXPECT_DOUBLE_EQ(at(v, 6, 5, 6), -16.0);
    // A uniform axial displacement does not strain the section: each
    // rotation row of the 3-node pattern sums to 0 over the axial columns.
    for (int32_t i : {2, 4, 6}) {
        double r = 0;
        for (int32_t j : {1, 3, 5}) r += i < j ? at(v, 6, i, j) : at(v, 6, j, i);
        EXPECT_NEAR(r, 0.0, 1e-12) << i;
    }
    EXPECT_EQ(exit_status_of([&] { calcvkcr(v.view(), 4, 7, 1.0); }), 1);
    EXPECT_NE(screen().find("CAS NON PREVU DANS CALCVKCR : N2="), std::string::npos);
    calcvkc2(v.view(), 9, 9, 1.0, 0.5, 2.0);
    EXPECT_DOUBLE_EQ(at(v, 9, 1, 3), -(57 * 0.5 + 3) * 2.0);
    EXPECT_DOUBLE_EQ(at(v, 9, 7, 9), -128 * 0.5 * 2.0);
    EXPECT_EQ(exit_status_of([&] { calcvkc2(v.view(), 9, 6, 1.0, 0.5, 2.0); }), 1);
    EXPECT_NE(screen().find("CAS NON PREVU DANS CALCVKC2 : N2="), std::string::npos);
}

TEST_F(BeamPatterns, SelectionMatrices) {
    FArray<double> p = filled(9 * 18, 4.0);
    // A plane beam along X: (V1, theta1, V2, theta2).
    calcmat2(p.view(), 4, 6, 1.0, 0.0, 0.0, 0);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            const int32_t picked = i == 1 ? 2 : i == 2 ? 3 : i == 3 ? 5 : 6;
            EXPECT_EQ(at(p, 4, i, j), j == picked ? 1.0 : 0.0) << i << ' ' << j;
        }
    // Axial rows of a turned plane beam with three nodes.
    calcmat1(p.view(), 3, 9, 0.6, 0.8, 5.0);
    EXPECT_EQ(at(p, 3, 3, 7), 0.6);
    EXPECT_EQ(at(p, 3, 3, 8), 0.8);
    EXPECT_EQ(at(p, 3, 3, 9), 0.0);
    calcmat1(p.view(), 2, 12, 0.6, 0.8, 5.0);
    EXPECT_EQ(at(p, 2, 2, 9), 5.0);
    calcmat1(p.view(), 2, 7, 1.0, 1.0, 1.0);
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(p(k), 0.0);
    // Rotations: the plane rotation, or component K in 3D.
    calcmatr(p.view(), 3, 9, 0);
    EXPECT_EQ(at(p, 3, 3, 9), 1.0);
    calcmatr(p.view(), 2, 12, 2);
    EXPECT_EQ(at(p, 2, 2, 11), 1.0);
    EXPECT_EQ(exit_status_of([&] { calcmatr(p.view(), 2, 7, 1); }), 1);
    EXPECT_NE(screen().find(" CAS NON PREVU DANS CALCMATR N2=           7"), std::string::npos) << screen();
    EXPECT_EQ(exit_status_of([&] { calcmat2(p.view(), 4, 8, 1.0, 0.0, 0.0, 1); }), 1);
    EXPECT_NE(screen().find("VALEUR DE N2 INCORRECTE DANS CALCMAT2 N2="), std::string::npos);
    // calcmat3 does not read e.
    FArray<double> q(9 * 18), r(9 * 18);
    calcmat3(q.view(), 9, 18, 0.1, 0.2, 0.3, 0.4, 0.0, 0.6, 3);
    calcmat3(r.view(), 9, 18, 0.1, 0.2, 0.3, 0.4, 7.0, 0.6, 3);
    for (int64_t k = 1; k <= q.size(); ++k) EXPECT_EQ(q(k), r(k)) << k;
    EXPECT_EQ(at(q, 9, 8, 13), 0.4);
    EXPECT_EQ(at(q, 9, 8, 14), 0.0);
    EXPECT_EQ(at(q, 9, 9, 18), 1.0);
    EXPECT_EQ(exit_status_of([&] { calcmat3(q.view(), 9, 12, 0, 0, 0, 0, 0, 0, 1); }), 1);
    EXPECT_EQ(exit_status_of([&] { calcmat3(q.view(), 9, 6, 0, 0, 0, 0, 0, 0, 1); }), 1);
    EXPECT_NE(screen().find("VALEUR DE N2 INCORRECTE DANS CALCMAT3 N2="), std::string::npos);
}

// Components of 3D-beam nodes along any vector: per node, one row per
// component, displacements in degrees of freedom 1-3, rotations in 4-6.
TEST_F(BeamPatterns, SelectedComponents) {
    FArray<double> p = filled(9 * 18, 4.0);
    select_components(p.view(), 9, 18, {{false, {0.1, 0.2, 0.3}}, {true, {0.4, 0.5, 0.6}}, {false, {-1, 0, 1}}});
    for (int32_t node = 1; node <= 3; ++node)
        for (int32_t j = 1; j <= 18; ++j) {
            const int32_t row = 3 * (node - 1), d = j - 6 * (node - 1);
            const bool own = d >= 1 && d <= 6;
            EXPECT_DOUBLE_EQ(at(p, 9, row + 1, j), own && d <= 3 ? 0.1 * d : 0.0) << node << ' ' << j;
            EXPECT_DOUBLE_EQ(at(p, 9, row + 2, j), own && d >= 4 ? 0.1 * d : 0.0) << node << ' ' << j;
            EXPECT_EQ(at(p, 9, row + 3, j), own && d <= 3 ? d - 2.0 : 0.0) << node << ' ' << j;
        }
}

} // namespace
} // namespace voran
