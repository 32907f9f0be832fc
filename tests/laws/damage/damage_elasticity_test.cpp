// The elastic matrices of the damage laws against closed forms (isotropic
// compliance and stiffness, orthotropic constants that are isotropic, the
// turned plane-stress modulus 1/Ex), the rotations at zero angle and the 3D
// rotation against the plane one, the stops; the dense inverse against a
// pivoted reference; the masonry axes (elliptic frame, tensor rotation).
#include "laws/damage/damage_laws.hpp"
#include "tests/support/sandbox.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;
using M36 = std::array<double, 36>;

constexpr double pi = 3.141592653589793;

double at(const M36 &m, int32_t i, int32_t j, int32_t n) { return m[static_cast<std::size_t>(i - 1 + n * (j - 1))]; }

M36 matrix(FArray<double> &v, int32_t kind, int32_t ndim, int32_t option, int32_t rotation = 0, int32_t ig = 1) {
    M36 c{};
    FArray<double> x(2);
    elasmat(v.view(), FView<double>(c.data(), 36), kind, ndim, x.view(), 1.0, 2.0, 0.0, option, rotation, ig);
    return c;
}

FArray<double> ortho(std::array<double, 9> k, std::array<double, 8> orient = {}) {
    FArray<double> v(20);
    for (int32_t i = 0; i < 9; ++i) v(2 + i) = k[static_cast<std::size_t>(i)];
    for (int32_t i = 0; i < 8; ++i) v(11 + i) = orient[static_cast<std::size_t>(i)];
    return v;
}

TEST(Elasmat, IsotropicCompliancesAndStiffnesses) {
    const double e = 30000, nu = 0.2, lam = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    FArray<double> v(20);
    v(2) = e;
    v(3) = nu;
    M36 s = matrix(v, 4, 3, 3), c = matrix(v, 4, 3, 4);
    // Spatial compliance times spatial stiffness is the identity.
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= 6; ++k) sum += at(s, i, k, 6) * at(c, k, j, 6);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << j;
        }
    EXPECT_NEAR(at(c, 1, 1, 6), lam + 2 * mu, 1e-9);
    EXPECT_NEAR(at(c, 3, 2, 6), lam, 1e-9);
    EXPECT_NEAR(at(c, 5, 5, 6), mu, 1e-9);
    // Plane stress: E/(1 - nu^2), nu E/(1 - nu^2), G.
    c = matrix(v, 3, 2, 4);
    EXPECT_NEAR(at(c, 1, 1, 6), e / (1 - nu * nu), 1e-9);
    EXPECT_NEAR(at(c, 2, 1, 6), nu * e / (1 - nu * nu), 1e-9);
    EXPECT_NEAR(at(c, 4, 4, 6), mu, 1e-9);
    EXPECT_EQ(at(c, 3, 3, 6), 0.0);
    s = matrix(v, 3, 2, 3);
    EXPECT_NEAR(at(s, 1, 1, 6), 1 / e, 1e-20);
    EXPECT_NEAR(at(s, 1, 2, 6), -nu / e, 1e-20);
    // Plane strain compliance: the in-plane block of the spatial one reduced.
    s = matrix(v, 1, 2, 3);
    EXPECT_NEAR(at(s, 1, 1, 6), (1 - nu * nu) / e, 1e-20);
    EXPECT_NEAR(at(s, 2, 1, 6), -nu * (1 + nu) / e, 1e-20);
    // Axisymmetry: a zero compliance, a 4 x 4 stiffness xx, yy, xy, zz.
    s = matrix(v, 2, 2, 3);
    for (double t : s) EXPECT_EQ(t, 0.0);
    c = matrix(v, 2, 2, 4);
    EXPECT_NEAR(at(c, 4, 4, 4), lam + 2 * mu, 1e-9);
    EXPECT_NEAR(at(c, 1, 4, 4), lam, 1e-9);
    EXPECT_NEAR(at(c, 3, 3, 4), mu, 1e-9);
    EXPECT_EQ(at(c, 3, 1, 4), 0.0);
    // Another option gives zero.
    c = matrix(v, 4, 3, 7);
    for (double t : c) EXPECT_EQ(t, 0.0);
}

TEST(Elasmat, IsotropicConstantsInTheOrthotropicOption) {
    const double e = 30000, nu = 0.2, g = e / (2 * (1 + nu));
    FArray<double> iso(20);
    iso(2) = e;
    iso(3) = nu;
    FArray<double> v = ortho({e, e, e, nu, nu, nu, g, g, g});
    const M36 ref = matrix(iso, 4, 3, 4), got = matrix(v, 4, 3, 5);
    for (std::size_t k = 0; k < 36; ++k) EXPECT_NEAR(got[k], ref[k], 1e-9) << k;
    // Plane stress and plane strain in the 3 x 3 layout.
    const M36 ps = matrix(v, 3, 2, 5), psref = matrix(iso, 3, 2, 4);
    const M36 pe = matrix(v, 1, 2, 5), peref = matrix(iso, 1, 2, 4);
    const int32_t map[3] = {1, 2, 4};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            EXPECT_NEAR(at(ps, i, j, 3), at(psref, map[i - 1], map[j - 1], 6), 1e-9) << i << j;
            EXPECT_NEAR(at(pe, i, j, 3), at(peref, map[i - 1], map[j - 1], 6), 1e-9) << i << j;
        }
    // Zero Poisson ratios: a diagonal normal block E1, E2, E3.
    FArray<double> d = ortho({1000, 2000, 3000, 0, 0, 0, 400, 500, 600});
    const M36 dg = matrix(d, 4, 3, 5);
    EXPECT_EQ(at(dg, 1, 1, 6), 1000.0);
    EXPECT_EQ(at(dg, 3, 3, 6), 3000.0);
    EXPECT_EQ(at(dg, 2, 1, 6), 0.0);
    EXPECT_EQ(at(dg, 6, 6, 6), 600.0);
}

TEST(Elasmat, TurnedPlaneStressModulus) {
    const double e1 = 7836.233, e2 = 6223.577, nu12 = 0.1548527, g12 = 2481.792, t = 30.0;
    FArray<double> v = ortho({e1, e2, 8462.552, nu12, 0.1184613, 0.1412011, g12, 2540.03, 3459.729}, {t});
    const M36 c = matrix(v, 3, 2, 5, 2, 1);
    // 1/Ex is the (1,1) term of the inverse of the turned 3 x 3 stiffness.
    std::array<double, 9> m{}, inv{};
    for (int32_t k = 0; k < 9; ++k) m[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)];
    inverse(FView<double>(m.data(), 9), FView<double>(inv.data(), 9), 3);
    const double co = std::cos(t * pi / 180), si = std::sin(t * pi / 180);
    const double ex =
        1.0 / (std::pow(co, 4) / e1 + (1 / g12 - 2 * nu12 / e1) * co * co * si * si + std::pow(si, 4) / e2);
    EXPECT_NEAR(1.0 / inv[0], ex, ex * 1e-12);
    // The 6 x 6 form turned in 2D agrees on its in-plane terms with the
    // turned plane-strain matrix.
    const M36 c6 = matrix(v, 4, 2, 5, 2, 1), pe = matrix(v, 1, 2, 5, 2, 1);
    const int32_t map[3] = {1, 2, 4};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_NEAR(at(c6, map[i - 1], map[j - 1], 6), at(pe, i, j, 3), 1e-9) << i << j;
    // In 3D the angles (t, 0, 0) turn the same way, and the out-of-plane
    // shears mix: G_yz = c^2 G23 + s^2 G13.
    const M36 c3 = matrix(v, 4, 3, 5, 2, 1);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_NEAR(at(c3, map[i - 1], map[j - 1], 6), at(c6, map[i - 1], map[j - 1], 6), 1e-9) << i << j;
    EXPECT_NEAR(at(c3, 5, 5, 6), co * co * 2540.03 + si * si * 3459.729, 1e-9);
}

TEST(Elasmat, ZeroAngleChangesNothing) {
    FArray<double> v =
        ortho({7836.233, 6223.577, 8462.552, 0.1548527, 0.1184613, 0.1412011, 2481.792, 2540.03, 3459.729});
    struct Case {
        int32_t kind, ndim;
    };
    for (const Case c : {Case{1, 2}, Case{3, 2}, Case{4, 2}, Case{4, 3}}) {
        const M36 plain = matrix(v, c.kind, c.ndim, 5, 0), turned = matrix(v, c.kind, c.ndim, 5, 2, 1);
        for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(turned[k], plain[k], 1e-12) << c.kind << " " << k;
        if (c.kind == 4) {
            for (std::size_t k = 9; k < 36; ++k) EXPECT_NEAR(turned[k], plain[k], 1e-12) << c.kind << " " << k;
        }
    }
    // Plane strain: the out-of-plane coefficients of x, also after the turn.
    FArray<double> x(2);
    M36 c{};
    elasmat(v.view(), FView<double>(c.data(), 36), 1, 2, x.view(), 0, 0, 0, 5, 2, 1);
    EXPECT_NEAR(c[9], x(1), 1e-12);
    EXPECT_NEAR(c[10], x(2), 1e-12);
    EXPECT_EQ(c[11], 0.0);
}

TEST(Elasmat, EllipticFrameOnItsFirstAxisIsTheFixedFrame) {
    // At a point of the ellipse's first axis the frame is turned by BETA.
    const std::array<double, 9> k = {7836.233,  6223.577, 8462.552, 0.1548527, 0.1184613,
                                     0.1412011, 2481.792, 2540.03,  3459.729};
    FArray<double> fixed = ortho(k, {30.0}), ellipse = ortho(k, {0.0, 0.0, 4.0, 2.0, 30.0});
    for (int32_t kind : {1, 3, 4}) {
        M36 a{}, b{};
        FArray<double> x(2);
        const double c = std::cos(pi / 6), s = std::sin(pi / 6);
        elasmat(fixed.view(), FView<double>(a.data(), 36), kind, 2, x.view(), 3 * c, 3 * s, 0, 5, 2, 1);
        elasmat(ellipse.view(), FView<double>(b.data(), 36), kind, 2, x.view(), 3 * c, 3 * s, 0, 5, 2, 2);
        for (std::size_t i = 0; i < 36; ++i) EXPECT_NEAR(b[i], a[i], 1e-9) << kind << " " << i;
    }
}

class ElasmatStops : public testing::Sandbox {};

TEST_F(ElasmatStops, UnstableConstantsAxisymmetryAndFrameKind) {
    // Delta = 1 - nu12 nu21 with nu21 = nu12 E2 / E1: E1 = E2, nu12 = 0.99995
    // leaves Delta just below 1e-4; 0.99990 passes.
    FArray<double> v = ortho({1000, 1000, 1000, 0.99995, 0, 0, 400, 400, 400});
    EXPECT_EQ(exit_status_of([&] { matrix(v, 4, 3, 5); }), 1);
    EXPECT_NE(screen().find("DELTA="), std::string::npos) << screen();
    EXPECT_NE(errors().find("sous programme ELASMAT, Elasticite orthotrope : condition de stabilite non verifiee"),
              std::string::npos)
        << errors();
    v(5) = 0.9999;
    EXPECT_EQ(exit_status_of([&] { matrix(v, 4, 3, 5); }), -1);
    v(5) = 0.2;
    EXPECT_EQ(exit_status_of([&] { matrix(v, 2, 2, 5); }), 1);
    EXPECT_NE(errors().find("CALCUL AXISYMETRIQUE NON PREVU POUR NELAS=14, 15, 16 et 17"), std::string::npos);
    for (int32_t ndim : {2, 3}) {
        EXPECT_EQ(exit_status_of([&] { matrix(v, 4, ndim, 5, 2, 3); }), 1) << ndim;
        EXPECT_NE(errors().find("sous programme ELASMAT, type de repere IG non prevu"), std::string::npos);
    }
}

// Gauss-Jordan with partial pivoting, the reference of the inverse.
std::array<double, 36> reference_inverse(std::array<double, 36> a) {
    std::array<double, 36> b{};
    for (int32_t i = 0; i < 6; ++i) b[static_cast<std::size_t>(i * 7)] = 1.0;
    auto A = [&](int32_t i, int32_t j) -> double & { return a[static_cast<std::size_t>(i + 6 * j)]; };
    auto B = [&](int32_t i, int32_t j) -> double & { return b[static_cast<std::size_t>(i + 6 * j)]; };
    for (int32_t k = 0; k < 6; ++k) {
        int32_t piv = k;
        for (int32_t i = k + 1; i < 6; ++i)
            if (std::fabs(A(i, k)) > std::fabs(A(piv, k))) piv = i;
        for (int32_t j = 0; j < 6; ++j) {
            std::swap(A(k, j), A(piv, j));
            std::swap(B(k, j), B(piv, j));
        }
        const double d = A(k, k);
        for (int32_t j = 0; j < 6; ++j) {
            A(k, j) /= d;
            B(k, j) /= d;
        }
        for (int32_t i = 0; i < 6; ++i) {
            if (i == k) continue;
            const double f = A(i, k);
            for (int32_t j = 0; j < 6; ++j) {
                A(i, j) -= f * A(k, j);
                B(i, j) -= f * B(k, j);
            }
        }
    }
    return b;
}

TEST(Inverse, ZeroLeadingTermIsPivoted) {
    std::array<double, 36> a{};
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = 0; j < 6; ++j) a[static_cast<std::size_t>(i + 6 * j)] = 1.0 / (1 + i + j) + (i == j ? 2 : 0);
    a[0] = 0.0;
    const std::array<double, 36> keep = a, ref = reference_inverse(a);
    std::array<double, 36> b{};
    inverse(FView<double>(a.data(), 36), FView<double>(b.data(), 36), 6);
    for (std::size_t k = 0; k < 36; ++k) {
        EXPECT_NEAR(b[k], ref[k], 1e-12) << k;
        EXPECT_EQ(a[k], keep[k]);
    }
    // n = 1.
    double one = 4.0, inv = 0.0;
    inverse(FView<double>(&one, 1), FView<double>(&inv, 1), 1);
    EXPECT_EQ(inv, 0.25);
}

class InverseStops : public testing::Sandbox {};

TEST_F(InverseStops, SingularMatrix) {
    // Two equal rows.
    std::array<double, 9> a = {1, 1, 3, 2, 2, 5, 4, 4, 7}, b{};
    EXPECT_EQ(exit_status_of([&] { inverse(FView<double>(a.data(), 9), FView<double>(b.data(), 9), 3); }), 1);
    EXPECT_NE(errors().find("LU_FACTOR"), std::string::npos) << errors();
}

TEST(Passa3, PlaneEllipseAxesAndNormal) {
    const double a = 4.0, b = 2.0, beta = 30.0, br = beta * pi / 180;
    FArray<double> d(20);
    d(1) = 1.0;
    d(2) = -1.0;
    d(3) = a;
    d(4) = b;
    d(5) = beta;
    FArray<double> r(9);
    // A point on the first axis, inside or outside the ellipse: alpha = beta.
    for (double u : {1.5, 6.0}) {
        double alpha = 0.0;
        passa3(d.view(), 1.0 + u * std::cos(br), -1.0 + u * std::sin(br), 0.0, 2, alpha, r.view());
        EXPECT_NEAR(alpha, br, 1e-14) << u;
        EXPECT_EQ(d(20), alpha);
    }
    // On the second axis: beta + pi/2; on the negative first axis beta + pi.
    double alpha = 0.0;
    passa3(d.view(), 1.0 - 3.0 * std::sin(br), -1.0 + 3.0 * std::cos(br), 0.0, 2, alpha, r.view());
    EXPECT_NEAR(alpha, br + pi / 2, 1e-14);
    passa3(d.view(), 1.0 - 3.0 * std::cos(br), -1.0 - 3.0 * std::sin(br), 0.0, 2, alpha, r.view());
    EXPECT_NEAR(alpha, br + pi, 1e-14);
    // A point of the ellipse takes its exact normal (u/a^2, v/b^2).
    const double th = 0.6, u = a * std::cos(th), v = b * std::sin(th);
    passa3(d.view(), 1.0 + u * std::cos(br) - v * std::sin(br), -1.0 + u * std::sin(br) + v * std::cos(br), 0.0, 2,
           alpha, r.view());
    EXPECT_NEAR(alpha, std::atan2(v / (b * b), u / (a * a)) + br, 1e-12);
}

TEST(Passa3, VaultFrame) {
    FArray<double> d(20);
    const double v[8] = {0, 0, 0, 3, 2, 20, 10, 15};
    for (int32_t k = 0; k < 8; ++k) d(k + 1) = v[k];
    FArray<double> r1(9), r2(9);
    double unused = 7.0;
    passa3(d.view(), 1.0, 2.0, 0.5, 3, unused, r1.view());
    passa3(d.view(), -2.0, 0.3, 1.5, 3, unused, r2.view());
    EXPECT_EQ(unused, 7.0);
    // The vault's axis is the frame's z, normal to the wall, whatever the point.
    for (int32_t i = 7; i <= 9; ++i) EXPECT_NEAR(r1(i), r2(i), 1e-15) << "the vault's axis";
    // An orthonormal frame.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int32_t k = 1; k <= 3; ++k) s += r1(k + 3 * i) * r1(k + 3 * j);
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
        }
}

TEST(Transform, FixedAndEllipticFrames) {
    Tensor a;
    a(1, 1) = 3;
    a(2, 2) = -1;
    a(3, 3) = 2;
    a(1, 2) = a(2, 1) = 0.5;
    FArray<double> d(20);
    Tensor b;
    transform(d.view(), 2, 0, 0, 0, a, b, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(b(k), a(k), 1e-15);
    // TETA = 30: the normal component along the frame's axis 1 (c, s).
    d(1) = 30.0;
    transform(d.view(), 2, 0, 0, 0, a, b, 1);
    const double c = std::cos(pi / 6), s = std::sin(pi / 6);
    EXPECT_NEAR(b(1, 1), c * c * 3 + s * s * -1 + 2 * c * s * 0.5, 1e-14);
    EXPECT_NEAR(b(3, 3), 2.0, 1e-15);
    // The elliptic frame at a point of the first axis (BETA = 30) agrees.
    FArray<double> e(20);
    e(3) = 4.0;
    e(4) = 2.0;
    e(5) = 30.0;
    Tensor be;
    transform(e.view(), 2, 2 * c, 2 * s, 0, a, be, 2);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(be(k), b(k), 1e-14);
}

class TransformStops : public testing::Sandbox {};

TEST_F(TransformStops, OtherFrameKind) {
    FArray<double> d(20);
    Tensor a, b;
    EXPECT_EQ(exit_status_of([&] { transform(d.view(), 3, 0, 0, 0, a, b, 3); }), 1);
    EXPECT_NE(errors().find("sous programme TRANSFORM, type de repere IG non prevu"), std::string::npos);
}

} // namespace
} // namespace voran
