// Material model 74 at one point against hand-worked answers: the
// undeformed tangent, a laterally constrained stretch with and without the
// fibre, a pure volume change, the linear limit, equal and nearly equal
// stretches, the spectral decomposition and its edge cases, and the stops
// for an inverted point and a decomposition that does not converge.
#include "laws/large_strain/hencky.hpp"

#include "kernel/array.hpp"
#include "laws/damage/solid_options.hpp"
#include "records/fe.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kKappa = 1000.0, kMu = 300.0, kKhat = 0.2, kK = 0.5, kK1 = 50.0;

FArray<double> law(double k1 = kK1, double khat = kKhat, double k = kK, std::array<double, 3> a0 = {1, 0, 0}) {
    FArray<double> p(20);
    p.fill(0.0);
    p(2) = kKappa;
    p(3) = kMu;
    p(4) = khat;
    p(5) = k;
    p(6) = k1;
    p(7) = a0[0];
    p(8) = a0[1];
    p(9) = a0[2];
    return p;
}

struct Point3 {
    FArray<double> d = FArray<double>(36), s = FArray<double>(6), f = FArray<double>(9);
    double j = 0.0;
    explicit Point3(const std::array<double, 9> &by_columns) {
        for (int32_t i = 1; i <= 9; ++i) f(i) = by_columns[static_cast<std::size_t>(i - 1)];
    }
    void run(FArray<double> &p, int32_t imod = 74) {
        s.fill(0.0);
        exphnk(d.view(), s.view(), f.view(), j, p.view(), 3, 1, imod, 1);
    }
    double dd(int32_t r, int32_t c) { return d(r + 6 * (c - 1)); }
};

std::array<double, 9> diag(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

TEST(Model74, UndeformedGivesZeroStressAndTheIsotropicTangentWithTheFibre) {
    FArray<double> p = law();
    Point3 pt(diag(1, 1, 1));
    pt.run(p);
    for (int32_t r = 1; r <= 6; ++r) EXPECT_EQ(pt.s(r), 0.0) << r;
    EXPECT_DOUBLE_EQ(pt.j, 1.0);
    const double d11 = kKappa + 4 * kMu / 3, d12 = kKappa - 2 * kMu / 3;
    for (int32_t r = 1; r <= 6; ++r)
        for (int32_t c = 1; c <= 6; ++c) {
            double want = 0.0;
            if (r <= 3 && c <= 3) want = r == c ? d11 : d12;
            if (r > 3 && r == c) want = kMu;
            if (r == 1 && c == 1) want += 2 * kK1; // 2 k1 A (x) A, A = (1, 0, 0, 0, 0, 0)
            EXPECT_NEAR(pt.dd(r, c), want, 1e-10 * d11) << r << " " << c;
        }
    // b = I is diagonal: no rotation.
    FArray<double> b(9), n(9 * 3), r(6 * 6), q(3);
    b(1) = b(5) = b(9) = 1.0;
    int32_t nrot = -1;
    EXPECT_TRUE(jacobi3_sweeps(b.view(), n.at(1), r.at(1), n.at(10), r.at(7), n.at(19), r.at(13), r.at(19), r.at(25),
                               r.at(31), q.view(), nrot));
    EXPECT_EQ(nrot, 0);
}

TEST(Model74, LaterallyConstrainedStretch) {
    // F = diag(1.3, 1, 1): eps = (ln 1.3, 0, 0), worked out by hand from the
    // energy: tau_i = 2 mu exp(k |e|^2) e_i + kappa tr exp(khat tr^2).
    struct Case {
        double k1, txx, tyy;
    };
    for (const Case &c : {Case{0.0, 373.382734, 212.310450}, Case{kK1, 467.241190, 212.310450}}) {
        FArray<double> p = law(c.k1);
        Point3 pt(diag(1.3, 1, 1));
        pt.run(p);
        EXPECT_NEAR(pt.s(1), c.txx, 1e-6) << c.k1;
        EXPECT_NEAR(pt.s(2), c.tyy, 1e-6) << c.k1;
        EXPECT_NEAR(pt.s(3), c.tyy, 1e-6) << c.k1;
        for (int32_t r = 4; r <= 6; ++r) EXPECT_NEAR(pt.s(r), 0.0, 1e-10) << r;
        EXPECT_NEAR(pt.j, 1.3, 1e-14);
    }
    // The Cauchy stress tau / J through expstrs (3D and plane strain).
    FArray<double> p = law();
    FArray<double> s(6), f(9), f2(4), s2(4);
    for (int32_t i = 1; i <= 9; ++i) f(i) = diag(1.3, 1, 1)[static_cast<std::size_t>(i - 1)];
    double j = 0.0;
    expstrs(s.view(), f.view(), j, p.view(), 3, 1, 74, 1);
    EXPECT_NEAR(s(1) / j, 359.416300, 1e-6);
    EXPECT_NEAR(s(2) / j, 163.315730, 1e-6);
    f2(1) = 1.3;
    f2(4) = 1.0;
    s2.fill(0.0);
    expstrs(s2.view(), f2.view(), j, p.view(), 2, 1, 74, 1);
    EXPECT_NEAR(s2(1) / j, 359.416300, 1e-6);
    EXPECT_NEAR(s2(2) / j, 163.315730, 1e-6);
    EXPECT_NEAR(s2(3), 0.0, 1e-12);
    EXPECT_NEAR(s2(4) / j, 163.315730, 1e-6); // zz fourth
    // Without exponents the law is linear in the logarithmic strain.
    FArray<double> lin = law(0.0, 0.0, 0.0);
    Point3 pl(diag(1.3, 1, 1));
    pl.run(lin);
    EXPECT_NEAR(pl.s(1), (4 * kMu / 3 + kKappa) * std::log(1.3), 1e-10 * pl.s(1));
}

TEST(Model74, PureVolumeChange) {
    FArray<double> p = law(0.0);
    Point3 pt(diag(1.1, 1.1, 1.1));
    pt.run(p);
    const double l = std::log(1.1), want = 3 * kKappa * l * std::exp(9 * kKhat * l * l);
    EXPECT_NEAR(want, 290.644295, 1e-6);
    for (int32_t r = 1; r <= 3; ++r) EXPECT_NEAR(pt.s(r), want, 1e-10 * want) << r;
}

TEST(Model74, NearlyEqualStretchesJoinTheLimitOfTheShearModulus) {
    // Stretches 1.2 and 1.2 (1 + delta) in x and y: the shear modulus of the
    // pair takes the limit formula for a gap below 1e-6 and the quotient above;
    // both must meet the value of equal stretches.
    FArray<double> p = law(0.0);
    Point3 equal(diag(1.2, 1.2, 0.9));
    equal.run(p);
    const double g0 = equal.dd(4, 4);
    for (double gap : {0.0, 0.9e-6, 1.1e-6, 1e-4}) {
        const double l2 = 1.2 * std::sqrt(1.0 + gap); // the gap is on the squares
        Point3 pt(diag(1.2, l2, 0.9));
        pt.run(p);
        EXPECT_NEAR(pt.dd(4, 4), g0, gap < 1e-5 ? 1e-2 : 1.0) << gap; // a jump would be tau, about 300
    }
    // The limit of the quotient (tau_1 l2^2 - tau_2 l1^2) / (l1^2 - l2^2) as
    // l2 -> l1, worked out by hand: gamma = (C11 - C21) / 2 - tau_1.
    const double tr = 2 * std::log(1.2) + std::log(0.9);
    const double e1 = std::log(1.2) - tr / 3, e3 = std::log(0.9) - tr / 3;
    const double ad = 2 * kMu * std::exp(kK * (2 * e1 * e1 + e3 * e3));
    const double c11 = ad * (2.0 / 3 + 2 * kK * e1 * e1), c12 = ad * (-1.0 / 3 + 2 * kK * e1 * e1);
    const double tau1 = ad * e1 + kKappa * tr * std::exp(kKhat * tr * tr);
    EXPECT_NEAR(g0, 0.5 * (c11 - c12) - tau1, 1e-10 * std::fabs(g0));
}

TEST(Model74, ZeroFibreDirectionMeansNoFibre) {
    FArray<double> with = law(kK1, kKhat, kK, {0, 0, 0}), without = law(0.0, kKhat, kK, {0, 0, 0});
    FArray<double> none = law(0.0);
    Point3 a(diag(1.3, 1, 1)), b(diag(1.3, 1, 1)), c(diag(1.3, 1, 1));
    a.run(with);
    b.run(without);
    c.run(none);
    for (int32_t r = 1; r <= 6; ++r) {
        EXPECT_TRUE(std::isfinite(a.s(r)));
        EXPECT_NEAR(a.s(r), c.s(r), 1e-12) << r;
        EXPECT_NEAR(b.s(r), c.s(r), 1e-12) << r;
    }
    for (int32_t i = 1; i <= 36; ++i) EXPECT_NEAR(a.d(i), c.d(i), 1e-9) << i;
    // A direction of any length is normalised.
    FArray<double> longer = law(kK1, kKhat, kK, {3, 0, 0}), unit = law();
    Point3 l(diag(1.3, 1, 1)), u(diag(1.3, 1, 1));
    l.run(longer);
    u.run(unit);
    EXPECT_NEAR(l.s(1), u.s(1), 1e-12);
}

TEST(Model74, AdapterBySizeAndOtherModels) {
    FArray<double> p = law();
    // Axisymmetry: u_r = 0.1 at R = 1 gives the hoop stretch 1.1.
    FArray<double> d4(16), s4(4), f2(4);
    f2(1) = 1.2;
    f2(2) = 0.1;
    f2(3) = 0.05;
    f2(4) = 0.95;
    s4(1) = 0.1;
    s4(2) = 1.0;
    double j = 0.0;
    stp2gtep(d4.view(), s4.view(), f2.view(), j, p.view(), 4, 74, 1);
    Point3 full({1.2, 0.1, 0, 0.05, 0.95, 0, 0, 0, 1.1});
    full.run(p);
    static constexpr int32_t map[4] = {1, 2, 4, 3};
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_NEAR(s4(r + 1), full.s(map[r]), 1e-10) << r;
        for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(d4(1 + r + 4 * c), full.dd(map[r], map[c]), 1e-9) << r << c;
    }
    EXPECT_NEAR(j, full.j, 1e-14);
    // Plane strain: rows 1, 2, 4.
    FArray<double> d3(9), s3(3);
    stp2gtep(d3.view(), s3.view(), f2.view(), j, p.view(), 3, 74, 1);
    Point3 plane({1.2, 0.1, 0, 0.05, 0.95, 0, 0, 0, 1});
    plane.run(p);
    EXPECT_NEAR(s3(3), plane.s(4), 1e-10);
    EXPECT_NEAR(d3(1 + 2 + 3 * 0), plane.dd(4, 1), 1e-9);
    // Another model: zeros.
    s3.fill(7.0);
    d3.fill(7.0);
    stp2gtep(d3.view(), s3.view(), f2.view(), j, p.view(), 3, 10, 1);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(s3(i), 0.0);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(d3(i), 0.0);
}

struct Spectral {
    FArray<double> b = FArray<double>(9), p = FArray<double>(27), pv = FArray<double>(18), s = FArray<double>(18),
                   lam = FArray<double>(3);
    double j = 0.0;
    void run(int32_t point = 1) {
        jacobi3b(b.view(), p.at(1), pv.at(1), p.at(10), pv.at(7), p.at(19), pv.at(13), s.at(1), s.at(7), s.at(13),
                 lam.view(), j, point);
    }
};

TEST(Jacobi3b, RebuildsTensorsFromStretchesAndProjections) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-0.3, 0.3);
    for (int32_t trial = 0; trial < 20; ++trial) {
        // b = F F^T of a random F, and special cases: diagonal and repeated.
        std::array<double, 9> f{};
        for (int32_t i = 0; i < 9; ++i) f[static_cast<std::size_t>(i)] = (i % 4 == 0 ? 1.0 : 0.0) + u(gen);
        if (trial == 0) f = diag(1.5, 0.7, 1.1);
        if (trial == 1) f = diag(1.2, 1.2, 0.8);
        Spectral sp;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t k = 0; k < 3; ++k) sp.b(1 + r + 3 * c) += f[r + 3 * k] * f[c + 3 * k];
        const FArray<double> b0 = sp.b;
        sp.run();
        EXPECT_GE(sp.lam(1), sp.lam(2));
        EXPECT_GE(sp.lam(2), sp.lam(3));
        const double det = f[0] * (f[4] * f[8] - f[7] * f[5]) - f[3] * (f[1] * f[8] - f[7] * f[2]) +
                           f[6] * (f[1] * f[5] - f[4] * f[2]);
        EXPECT_NEAR(sp.j, std::fabs(det), 1e-9) << trial;
        for (int32_t r = 1; r <= 3; ++r)
            for (int32_t c = 1; c <= 3; ++c) {
                double v = 0.0, id = 0.0;
                for (int32_t k = 1; k <= 3; ++k) {
                    v += sp.lam(k) * sp.lam(k) * sp.p(9 * (k - 1) + r + 3 * (c - 1));
                    id += sp.p(9 * (k - 1) + r + 3 * (c - 1));
                }
                EXPECT_NEAR(v, b0(r + 3 * (c - 1)), 1e-9) << trial;
                EXPECT_NEAR(id, r == c ? 1.0 : 0.0, 1e-9) << trial;
                EXPECT_EQ(sp.b(r + 3 * (c - 1)), b0(r + 3 * (c - 1))); // b not modified
            }
        // Six-vectors: P_iv = (P11, P22, P33, P12, P13, P23), S_ij = P_i P_j + P_j P_i terms.
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(sp.pv(6 * k + 4), sp.p(9 * k + 4), 1e-14);
            EXPECT_NEAR(sp.pv(6 * k + 5), sp.p(9 * k + 7), 1e-14);
            EXPECT_NEAR(sp.pv(6 * k + 6), sp.p(9 * k + 8), 1e-14);
        }
    }
}

class Model74Stops : public testing::Sandbox {};

TEST_F(Model74Stops, InvertedPointStopsNamingTheElementAndPoint) {
    assmie.element = 12;
    FArray<double> p = law();
    Point3 pt(diag(-1.0, 1, 1));
    EXPECT_EQ(exit_status_of([&] {
                  pt.s.fill(0.0);
                  exphnk(pt.d.view(), pt.s.view(), pt.f.view(), pt.j, p.view(), 3, 1, 74, 3);
              }),
              1);
    EXPECT_NE(screen().find("EXPHNK - element 12, point 3: det F ="), std::string::npos) << screen();
    assmie.element = 0;
}

TEST_F(Model74Stops, NoConvergenceStopsNamingTheElementAndPoint) {
    assmie.element = 4;
    Spectral sp;
    sp.b(1) = 1.0;
    sp.b(2) = sp.b(4) = std::numeric_limits<double>::quiet_NaN();
    sp.b(5) = 2.0;
    sp.b(9) = 3.0;
    EXPECT_EQ(exit_status_of([&] { sp.run(2); }), 1);
    EXPECT_NE(screen().find("TROP D ITERATIONS DANS JACOBI"), std::string::npos) << screen();
    EXPECT_NE(screen().find("JACOBI3B - element 4, point 2: the eigenvalues of b do not converge"),
              std::string::npos)
        << screen();
    assmie.element = 0;
}

} // namespace
} // namespace voran
