// The toolbox's yield functions and plastic potentials through fns000: every
// code that can stand as a criterion against the central finite-difference
// gradient of its own value, in 2D and 3D; the flow rules against their
// formulas; known values (Mohr-Coulomb on the hydrostatic axis, the rounded
// criterion against Mohr-Coulomb on the meridians, isotropic Hill as von
// Mises, the Hill strengths, S-Clay1 without anisotropy as Cam-Clay, ...);
// the singular points; the three-mechanism passes, the plane routines of
// the corner returns and the stops.
#include "laws/toolbox/yield_functions.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

const double kDeg = 0.017453292519943295;

struct Block {
    std::array<double, 15> v{};
    Block(int32_t code = 0, std::vector<double> values = {}) {
        v[0] = code;
        for (std::size_t k = 0; k < values.size(); ++k) v[k + 1] = values[k];
    }
    FView<double> view() { return FView<double>(v.data(), 15); }
};

struct State {
    std::array<double, 99> v{};
    State(std::vector<double> values = {}) {
        for (std::size_t k = 0; k < values.size(); ++k) v[k] = values[k];
    }
    FView<double> view() { return FView<double>(v.data(), 99); }
};

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

Tensor unit() { return diag(1, 1, 1); }

// Principal values s1, s2, s3 turned into general axes: in 2D s1, s3 in the
// plane turned by 0.4 about z and s2 out of plane; in 3D by
// Rz(0.3) Rx(0.5) Rz(0.7).
Tensor turned(double s1, double s2, double s3, bool space) {
    if (!space) {
        const double c = std::cos(0.4), s = std::sin(0.4);
        Tensor t;
        t(1, 1) = s1 * c * c + s3 * s * s;
        t(2, 2) = s1 * s * s + s3 * c * c;
        t(1, 2) = t(2, 1) = (s1 - s3) * c * s;
        t(3, 3) = s2;
        return t;
    }
    auto rz = [](double a) {
        Tensor r;
        r(1, 1) = r(2, 2) = std::cos(a);
        r(1, 2) = -std::sin(a);
        r(2, 1) = std::sin(a);
        r(3, 3) = 1;
        return r;
    };
    Tensor rx;
    rx(1, 1) = 1;
    rx(2, 2) = rx(3, 3) = std::cos(0.5);
    rx(2, 3) = -std::sin(0.5);
    rx(3, 2) = std::sin(0.5);
    auto mul = [](const Tensor &a, const Tensor &b) {
        Tensor c;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int k = 1; k <= 3; ++k) c(i, j) += a(i, k) * b(k, j);
        return c;
    };
    const Tensor r = mul(mul(rz(0.3), rx), rz(0.7));
    Tensor rt;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) rt(i, j) = r(j, i);
    return mul(mul(r, diag(s1, s2, s3)), rt);
}

// Three stresses away from the singular points, compressive, distinct
// principal values; and three on the Lode meridians.
const double kGeneral[3][3] = {{-30, -70, -120}, {-15, -45, -95}, {-55, -60, -140}};
const double kMeridian[3][3] = {{-40, -40, -120}, {-30, -90, -90}, {-20, -20, -70}};

struct Point {
    double x = 0, y = 0, z = 0;
};

double value(const Tensor &sig, Block &crt, Block &ecr, State &varh, const Point &pt, int32_t inat) {
    double f = 0;
    Tensor df;
    fns000(sig, crt.view(), ecr.view(), varh.view(), f, df, pt.x, pt.y, pt.z, inat, 0);
    return f;
}

// Central differences over each symmetric pair of components.
Tensor fd_gradient(const Tensor &sig, Block &crt, Block &ecr, State &varh, const Point &pt, int32_t inat) {
    const double h = 1e-3;
    Tensor g;
    for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j) {
            Tensor a = sig, b = sig;
            a(i, j) += h;
            b(i, j) -= h;
            if (i != j) {
                a(j, i) += h;
                b(j, i) -= h;
            }
            const double d = value(a, crt, ecr, varh, pt, inat) - value(b, crt, ecr, varh, pt, inat);
            g(i, j) = g(j, i) = i == j ? d / (2 * h) : d / (4 * h);
        }
    return g;
}

void expect_close(const Tensor &df, const Tensor &expected, double tol, const std::string &what) {
    double scale = 1e-300;
    for (int k = 1; k <= 9; ++k) scale = std::max(scale, std::abs(expected(k)));
    for (int k = 1; k <= 9; ++k) {
        ASSERT_TRUE(std::isfinite(df(k))) << what << " component " << k;
        EXPECT_NEAR(df(k), expected(k), tol * scale) << what << " component " << k;
    }
}

Tensor gradient(const Tensor &sig, Block &crt, Block &ecr, State &varh, const Point &pt, int32_t inat, double &f) {
    Tensor df;
    fns000(sig, crt.view(), ecr.view(), varh.view(), f, df, pt.x, pt.y, pt.z, inat, 1);
    return df;
}

struct FdCase {
    const char *name;
    int32_t code;
    std::vector<double> values;
    int32_t ecr_code;
    std::vector<double> ecr;
    std::vector<double> varh;
    int32_t dims;  // 0 both (inat 1 and 4), 2 the 2D inat only, 3 the 3D only
    int32_t inat2; // the 2D kind
    bool meridian;
    double tol;
    Point pt;
};

TEST(YieldFunctions, GradientsAreTheFiniteDifferencesOfTheValues) {
    const std::vector<double> back = {-10, 5, 3, 2, 1, -1};
    const std::vector<double> hill22 = {40, 50, 60, 20, 25, 30, 50, 30, 20, 40};
    const std::vector<double> hill23 = {40, 50, 60, 45, 25, 30, 50, 30, 20, 40};
    const FdCase cases[] = {
        {"Tresca", 1, {10}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"VonMises", 2, {30}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"VonMisesHardened", 2, {30}, 2, {100, 0.5}, {0.3}, 0, 1, false, 1e-6, {}},
        {"Coulomb", 3, {30}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"MohrCoulomb", 4, {10, 30}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"DruckerPrager", 5, {10, 25}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"DruckerPragerHardened", 5, {10, 25}, 2, {1, 2}, {0.2}, 0, 1, false, 1e-6, {}},
        {"ModifiedCamClay", 6, {1.2, 100}, 0, {}, {150}, 0, 1, false, 1e-6, {}},
        {"Parabolic", 7, {50, 5}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"VermeerVolumetric", 8, {0.01, 0.6, 100}, 0, {}, {0.001}, 0, 1, false, 1e-6, {}},
        {"OrientedPlaneStrain", 11, {5, 30, 30}, 0, {}, {}, 2, 1, false, 1e-6, {}},
        {"Oriented3D", 11, {5, 30, 1, 2, 2}, 0, {}, {}, 3, 4, false, 1e-6, {}},
        {"ConicalChevronsAxi", 12, {5, 30, 20}, 0, {}, {}, 2, 2, false, 1e-6, {3, 1, 0}},
        {"ConicalChevrons3D", 12, {5, 30, 0, 0, 0, 30, 10, 20}, 0, {}, {}, 3, 4, false, 1e-6, {3, 1, 2}},
        {"CurvedChevrons", 13, {5, 30, 25, 5, 2}, 0, {}, {}, 2, 2, false, 1e-6, {3, 1, 0}},
        {"HoekBrown", 14, {50, 1, 10, 0.5}, 0, {}, {}, 0, 1, false, 1e-6, {}},
        {"MohrCoulombWithDepth", 15, {10, -0.5, 30, 0.2}, 0, {}, {}, 0, 1, false, 1e-6, {1, 3, 3}},
        {"MenetreyWillam", 16, {10, 30}, 0, {}, {}, 0, 1, false, 1e-2, {}},
        {"BigoniPiccolroaz", 17, {10, 30, 0.9, 5}, 0, {}, {}, 0, 1, false, 1e-2, {}},
        {"EggCamClay", 19, {1.2, 100, 20, 0.5}, 0, {}, {200}, 0, 1, false, 1e-6, {}},
        {"Hill2D", 22, {40, 50, 60, 20, 25, 30, 50, 30}, 0, {}, {}, 2, 1, false, 1e-6, {}},
        {"Hill3D", 22, hill22, 0, {}, {}, 3, 4, false, 1e-6, {}},
        {"HillModified2D", 23, {40, 50, 60, 45, 25, 30, 50, 30}, 0, {}, {}, 2, 1, false, 1e-6, {}},
        {"HillModified3D", 23, hill23, 0, {}, {}, 3, 4, false, 1e-6, {}},
        {"HiSS", 24, {0.1, 0.5, 2.5, 5, 0.01, 100}, 0, {}, {0.01}, 0, 1, false, 1e-6, {}},
        {"KinematicVonMises", 25, {30}, 0, {}, back, 0, 1, false, 1e-6, {}},
        {"SClay1", 26, {1.2, 100, 0.5}, 0, {}, {150, 0.1, -0.05, -0.05, 0.02, 0.01, 0.03}, 0, 1, false, 1e-6, {}},
        {"KinematicDruckerPrager", 27, {10, 25}, 0, {}, back, 0, 1, false, 1e-6, {}},
        {"HillLourencoPlane2D", 28, {40, 50, -0.0002, 20, 30}, 0, {}, {}, 2, 1, false, 1e-6, {}},
        {"HillLourencoPlane3D", 28, {40, 50, -0.0002, 20, 30, 20, 40}, 0, {}, {}, 3, 4, false, 1e-6, {}},
        {"HillLourenco2D", 29, {40, 50, 60, -0.0002, 20, 25, 30, 30}, 0, {}, {}, 2, 1, false, 1e-6, {}},
        {"HillLourenco3D", 29, {40, 50, 60, -0.0002, 20, 25, 30, 30, 20, 40}, 0, {}, {}, 3, 4, false, 1e-6, {}},
        {"ModifiedHiSS", 30, {0.05, 2, 300, 5, 0.5}, 1, {1}, {400}, 0, 1, false, 1e-6, {}},
        {"ModifiedHiSSKinematic",
         30,
         {0.05, 2, 300, 5, 0.5},
         3,
         {1, 2, 3},
         {400, -10, 5, 3, 2, 1, -1},
         0,
         1,
         false,
         1e-6,
         {}},
        {"FrictionHardening", 33, {10, 30}, 1, {1}, {0, 0.4}, 0, 1, false, 1e-6, {}},
        {"H1", 34, {10, 30}, 1, {0.5, 0.01}, {0.02}, 0, 1, false, 1e-6, {}},
        {"H1LodeOnMeridians", 36, {10, 30}, 1, {0.5, 0.01}, {0.02}, 0, 1, true, 1e-6, {}},
        {"H2OnMeridians", 38, {1.2, 5, 30}, 3, {1, 2, 3}, {1, 1, 1, 0, 0, 0}, 0, 1, true, 1e-6, {}},
        {"H1InitialisedSlope", 40, {10, 35}, 3, {0.01}, {0.02, 1.1, 0.4}, 0, 1, false, 1e-6, {}},
        {"H1GivenFactor", 41, {10, 1, 0.5}, 3, {1, 2}, {0, 1.3, 30}, 0, 1, false, 1e-6, {}},
        {"H1LodeFactorOnMeridians", 41, {10, 1, 0.5}, 1, {1, 30}, {}, 0, 1, true, 1e-6, {}},
        {"Gssm2D", 51, {2, 20, 0.5, 1, 30, 0.8, 2, 0, 0, 0, 1}, 0, {}, {}, 2, 1, false, 1e-6, {0.5, 1.2, 0}},
        {"Gssm3D", 51, {2, 20, 0.5, 1, 30, 0.8, 2, 0, 0, 0, 0, 0, 1}, 0, {}, {}, 3, 4, false, 1e-6, {0.5, 0.3, 1.2}},
    };
    for (const FdCase &t : cases) {
        for (const int32_t dim : {2, 3}) {
            if ((t.dims == 2 && dim == 3) || (t.dims == 3 && dim == 2)) continue;
            codl.ndim = dim;
            const int32_t inat = dim == 3 ? 4 : t.inat2;
            Block crt(t.code, t.values), ecr(t.ecr_code, t.ecr);
            State varh(t.varh);
            for (int k = 0; k < 3; ++k) {
                const auto &s = t.meridian ? kMeridian[k] : kGeneral[k];
                const Tensor sig = turned(s[0], s[1], s[2], dim == 3);
                double f = 0;
                const Tensor df = gradient(sig, crt, ecr, varh, t.pt, inat, f);
                const std::string what =
                    std::string(t.name) + " " + std::to_string(dim) + "D stress " + std::to_string(k);
                EXPECT_DOUBLE_EQ(f, value(sig, crt, ecr, varh, t.pt, inat)) << what;
                expect_close(df, fd_gradient(sig, crt, ecr, varh, t.pt, inat), t.tol, what);
            }
        }
    }
}

// Code 31: where the plastic shear strain equals d u (d = s1 - s3,
// u = (2 - Rf)/E50 - 2/Eur) the hyperbola does not depend on qa, the one
// dependence its normal leaves out: there the normal is the gradient.
TEST(YieldFunctions, HardeningSoilNormalIsTheGradientWhereQaDropsOut) {
    const double rf = 0.9, e50 = 2e4, eur = 6e4;
    const double u = (2 - rf) / e50 - 2 / eur;
    for (const bool space : {false, true}) {
        for (const auto &s : kGeneral) {
            Block crt(31, {200, 30, 5, 0.5, 100, rf, eur, e50}), ecr(1);
            State varh({(s[0] - s[2]) * u, e50, eur});
            const Tensor sig = turned(s[0], s[1], s[2], space);
            double f = 0;
            const Tensor df = gradient(sig, crt, ecr, varh, {}, space ? 4 : 1, f);
            EXPECT_NEAR(f, (s[0] - s[2]) * (s[0] - s[2]) * (2 - rf) / e50, 1e-12);
            expect_close(df, fd_gradient(sig, crt, ecr, varh, {}, space ? 4 : 1), 1e-6, "hardening soil");
        }
    }
}

// The flow rules given by their formulas rather than as gradients.
TEST(YieldFunctions, FlowRulesFollowTheirFormulas) {
    const Tensor sig = turned(-30, -70, -120, true);
    Tensor s;
    deviat(s, sig);
    const double p = 220.0 / 3.0;
    double j2 = 0;
    for (int k = 1; k <= 9; ++k) j2 += s(k) * s(k) / 2;
    const double q = std::sqrt(3 * j2);
    auto form = [&](double a, double b) { // a s + b I
        Tensor t;
        for (int k = 1; k <= 9; ++k) t(k) = a * s(k);
        for (int i = 1; i <= 3; ++i) t(i, i) += b;
        return t;
    };
    double f = 0;
    // 10: (sqrt3/2) s / sqrt(J2) + (4/3) sin psi_m I, Rowe's sin psi_m.
    {
        Block b(10, {30}), e;
        State v;
        const double sphim = 3 * q / (6 * p + q), scv = std::sin(30 * kDeg);
        const double spsim = (sphim - scv) / (1 - sphim * scv);
        expect_close(gradient(sig, b, e, v, {}, 4, f), form(std::sqrt(3.0) / 2 / std::sqrt(j2), 4.0 / 3 * spsim), 1e-12,
                     "code 10");
        EXPECT_NEAR(f, 2 / std::sqrt(3.0) * std::sqrt(j2) - 4.0 / 3 * p * spsim, 1e-10);
    }
    // 35: Gd 3s/(2q) - Gv/3 I, Gd = 1/(Mc p), Gv = exp(-a0 e)(Mc - q/p)/(Mc p).
    {
        Block b(35, {32, 2}), e;
        State v({0.05});
        const double mc = 6 * std::sin(32 * kDeg) / (3 - std::sin(32 * kDeg));
        const double gd = 1 / (mc * p), gv = std::exp(-0.1) * (mc - q / p) / (mc * p);
        expect_close(gradient(sig, b, e, v, {}, 4, f), form(1.5 * gd / q, -gv / 3), 1e-12, "code 35");
        EXPECT_EQ(f, -1.0);
    }
    // 37: Gd = (p + pc)/Mc, Gv = exp(-a0 e)(Mc (p + pc) - q)/Mc with Mc = VARH(5).
    {
        Block b(37, {32, 2, 10}), e(2);
        State v({0.05, 0, 0, 0, 1.3});
        const double gd = (p + 10) / 1.3, gv = std::exp(-0.1) * (1.3 * (p + 10) - q) / 1.3;
        expect_close(gradient(sig, b, e, v, {}, 4, f), form(1.5 * gd / q, -gv / 3), 1e-12, "code 37");
        EXPECT_EQ(f, -1.0);
    }
    // 32: (1 + sin psi_m) DS1 - (1 - sin psi_m) DS3; here the mobilised
    // friction (90 sin 30 / (20 cos 30 + 150 sin 30)) is above 0.75 sin 30.
    {
        Block b(32, {10, 30, 10}), e;
        State v;
        std::array<double, 3> sp{};
        Tensor d1, d2, d3;
        dersig(sig, sp, d1, d2, d3, 1);
        const double sphi = 0.5, spsi = std::sin(10 * kDeg);
        const double sphim = 90 * sphi / (20 * std::cos(30 * kDeg) + 150 * sphi);
        const double scv = (sphi - spsi) / (1 - sphi * spsi);
        const double spsim = std::min(std::max((sphim - scv) / (1 - sphim * scv), 0.0), spsi);
        ASSERT_GT(spsim, 0.0);
        Tensor expected;
        for (int k = 1; k <= 9; ++k) expected(k) = (1 + spsim) * d1(k) - (1 - spsim) * d3(k);
        expect_close(gradient(sig, b, e, v, {}, 4, f), expected, 1e-12, "code 32");
        EXPECT_NEAR(f, 90 + (-150) * spsim, 1e-10);
    }
    // 39: with alpha = I and no cohesion shift the formula reduces to
    // (3/(2 q M')) s times pl plus the volumetric terms.
    {
        Block b(39, {20, 2, 0, 30}), e;
        State v({1, 1, 1, 0, 0, 0, 0.05});
        // sin 3theta of s.
        const double det = s(1, 1) * (s(2, 2) * s(3, 3) - s(2, 3) * s(3, 2)) -
                           s(1, 2) * (s(2, 1) * s(3, 3) - s(2, 3) * s(3, 1)) +
                           s(1, 3) * (s(2, 1) * s(3, 2) - s(2, 2) * s(3, 1));
        const double s3t = -1.5 * std::sqrt(3.0) * det / std::pow(j2, 1.5);
        const double m = 6 * std::sin(20 * kDeg) / (3 - std::sin(20 * kDeg) * s3t);
        const double ee = std::exp(-2 * 0.05);
        const double big_s = (p * m - q) * ee;
        // sl = s, pl = p, tr(sl) = 0, tr(alpha) = 3: W = 0, G = -S/M' and
        // DF = (3 p/(2 q M')) s - U (I - I) + (G/3) I.
        expect_close(gradient(sig, b, e, v, {}, 4, f), form(1.5 * p / (q * m), -big_s / (3 * m)), 1e-10, "code 39");
        EXPECT_EQ(f, -1.0);
    }
    // 52: the GSSM potential with Ko = mo, c = Co, a = bo, Apex = Co/1000.
    {
        Block b(52, {2, 20, 0.5}), e;
        State v;
        std::array<double, 3> sp{};
        Tensor d1, d2, d3;
        dersig(sig, sp, d1, d2, d3, 1);
        const double ex = std::exp(0.5 * sp[0] / 20);
        Tensor expected;
        for (int k = 1; k <= 9; ++k) expected(k) = (0.5 * ex + 2) * d1(k) - d3(k);
        expect_close(gradient(sig, b, e, v, {}, 4, f), expected, 1e-12, "code 52");
        EXPECT_NEAR(f, 2 * sp[0] - 0.02 - sp[2] - 20 * (1 - ex), 1e-10);
    }
}

TEST(YieldFunctions, KnownValues) {
    double f = 0;
    Tensor df;
    codl.ndim = 2;
    // Mohr-Coulomb at a hydrostatic stress s: 2 s sin phi - 2 c cos phi.
    for (const double s : {-50.0, 0.0, 3.0}) {
        Block b(4, {10, 30}), e;
        State v;
        EXPECT_NEAR(value(diag(s, s, s), b, e, v, {}, 1), 2 * s * 0.5 - 20 * std::cos(30 * kDeg), 1e-12);
    }
    // Menetrey-Willam is Mohr-Coulomb divided by 2 cos phi on both meridians:
    // both vanish where Mohr-Coulomb does.
    for (const double m : {-80.0, -20.0, 5.0}) {
        const double c = 10, phi = 30 * kDeg, sp = std::sin(phi), cp = std::cos(phi);
        Block mw(16, {c, 30}), mc(4, {c, 30}), e;
        State v;
        // sigma2 = sigma3: s1 = m + 2a, s3 = m - a; sigma1 = sigma2: s1 = m + a, s3 = m - 2a.
        const double a1 = (2 * c * cp - 2 * m * sp) / (3 + sp), a2 = (2 * c * cp - 2 * m * sp) / (3 - sp);
        for (const Tensor &sig : {turned(m + 2 * a1, m - a1, m - a1, true), turned(m + a2, m + a2, m - 2 * a2, true)}) {
            EXPECT_NEAR(value(sig, mc, e, v, {}, 4), 0.0, 1e-10);
            EXPECT_NEAR(value(sig, mw, e, v, {}, 4), 0.0, 1e-10);
        }
    }
    // Friction hardening with sin phi_m = sin phi is Mohr-Coulomb.
    {
        Block a(33, {10, 30}), b(4, {10, 30}), e(1, {1});
        State v({0, 0.5});
        const Tensor sig = turned(-30, -70, -120, true);
        double fb = 0;
        Tensor dfb;
        df = gradient(sig, a, e, v, {}, 4, f);
        fns000(sig, b.view(), e.view(), v.view(), fb, dfb, 0, 0, 0, 4, 1);
        EXPECT_NEAR(f, fb, 1e-12);
        expect_close(df, dfb, 1e-14, "33 as 4");
    }
    // Isotropic Hill (axis strengths SREF, shears SREF/sqrt3) is 3 J2 - SREF^2
    // whatever the axes.
    for (const bool space : {false, true}) {
        const double r = 40, t = r / std::sqrt(3.0);
        Block b(22, {r, r, r, t, t, t, r, 35, 20, 70}), e;
        State v;
        const Tensor sig = turned(-30, -70, -125, space);
        double j2 = 0;
        Tensor s;
        deviat(s, sig);
        for (int k = 1; k <= 9; ++k) j2 += s(k) * s(k) / 2;
        EXPECT_NEAR(value(sig, b, e, v, {}, space ? 4 : 1), 3 * j2 - r * r, 1e-9);
        df = gradient(sig, b, e, v, {}, space ? 4 : 1, f);
        Tensor expected;
        for (int k = 1; k <= 9; ++k) expected(k) = 3 * s(k);
        expect_close(df, expected, 1e-12, "isotropic Hill");
    }
    // S-Clay1 without anisotropy is modified Cam-Clay about pm.
    {
        Block b(26, {1.2, 100, 0.5}), e;
        State v({150});
        const Tensor sig = turned(-30, -70, -120, true);
        const double p = 220.0 / 3, q2 = 3 * 0.5 * ((40 * 40) + (50 * 50) + (90 * 90)) / 3;
        EXPECT_NEAR(value(sig, b, e, v, {}, 4), q2 + 1.44 * p * (p - 150), 1e-9);
    }
    // H1 with and without the Lode angle agree on the compression meridian.
    for (const auto &s : {std::array<double, 3>{-40, -40, -120}, std::array<double, 3>{-10, -10, -60}}) {
        Block a(34, {10, 30}), b(36, {10, 30}), e(1, {0.5, 0.01});
        State v({0.02});
        const Tensor sig = turned(s[0], s[1], s[2], true);
        double fb = 0;
        df = gradient(sig, a, e, v, {}, 4, f);
        const Tensor dfb = gradient(sig, b, e, v, {}, 4, fb);
        EXPECT_NEAR(f, fb, 1e-10);
        expect_close(df, dfb, 1e-12, "34 and 36");
    }
    // Code 15 reads the height from y in 2D and z in 3D.
    {
        Block b(15, {10, -0.5, 30, 0.2}), mc(4), e;
        State v;
        const Tensor sig = turned(-30, -70, -120, false);
        for (const int32_t dim : {2, 3}) {
            codl.ndim = dim;
            const double h = dim == 2 ? 4 : 6;
            mc = Block(4, {10 - 0.5 * h, 30 + 0.2 * h});
            EXPECT_NEAR(value(sig, b, e, v, {1, 4, 6}, dim == 2 ? 1 : 4), value(sig, mc, e, v, {}, 1), 1e-12) << dim;
        }
        codl.ndim = 2;
    }
    // GSSM: Co, Ao at H and beyond, Ct, At on the grid (here the plane y = 1).
    {
        Block b(51, {2, 20, 0.5, 1, 30, 0.8, 2, 0, 1, 0, 1}), e;
        State v;
        const Tensor sig = turned(-30, -70, -120, false);
        auto gssm = [](double c, double a) {
            const double s1 = -30, s3 = -120;
            return 2 * s1 - 1 - s3 - c * (1 - std::exp(a * s1 / c));
        };
        for (const double y : {3.0, 7.5, -4.0}) EXPECT_NEAR(value(sig, b, e, v, {0.3, y, 0}, 1), gssm(20, 0.5), 1e-10);
        EXPECT_NEAR(value(sig, b, e, v, {0.3, 1, 0}, 1), gssm(30, 0.8), 1e-10);
        EXPECT_NEAR(value(sig, b, e, v, {0.3, 2, 0}, 1), gssm(25, 0.65), 1e-10);
    }
    // Plane of weakness along the first axis under uniaxial tension.
    {
        Block b(11, {5, 30, 1, 0, 0}), e;
        State v;
        codl.ndim = 3;
        df = gradient(diag(20, 0, 0), b, e, v, {}, 4, f);
        EXPECT_NEAR(f, 20 * std::tan(30 * kDeg) - 5, 1e-12);
        expect_close(df, diag(std::tan(30 * kDeg), 0, 0), 1e-14, "oriented");
        codl.ndim = 2;
    }
}

// Modified Hill: uniaxial stresses equal to the axis strengths, a uniaxial
// stress at 45 degrees equal to S45 and a pure in-plane shear equal to its
// strength 1/sqrt(4/S45^2 - 1/SZZ^2) lie on the surface, in axes turned by
// PSI.
TEST(YieldFunctions, ModifiedHillStrengths) {
    const double sxx = 40, syy = 50, szz = 60, s45 = 45, syz = 25, sxz = 30, sref = 50, psi = 30;
    const double sxy = 1 / std::sqrt(4 / (s45 * s45) - 1 / (szz * szz));
    Block b(23, {sxx, syy, szz, s45, syz, sxz, sref, psi}), e;
    State v;
    const double c = std::cos(psi * kDeg), s = std::sin(psi * kDeg);
    const double a1[3] = {c, s, 0}, a2[3] = {-s, c, 0}, a3[3] = {0, 0, 1};
    auto dyad = [](const double *u, const double *w, double k) {
        Tensor t;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) t(i, j) = k * (u[i - 1] * w[j - 1] + w[i - 1] * u[j - 1]) / 2;
        return t;
    };
    const double d45[3] = {(c - s) / std::sqrt(2.0), (s + c) / std::sqrt(2.0), 0};
    const struct {
        const char *what;
        Tensor sig;
    } cases[] = {{"SXX", dyad(a1, a1, sxx)},     {"SYY", dyad(a2, a2, -syy)},    {"SZZ", dyad(a3, a3, szz)},
                 {"S45", dyad(d45, d45, -s45)},  {"SXY", dyad(a1, a2, 2 * sxy)}, {"SYZ", dyad(a2, a3, 2 * syz)},
                 {"SXZ", dyad(a1, a3, -2 * sxz)}};
    for (const auto &t : cases) {
        codl.ndim = 2;
        EXPECT_NEAR(value(t.sig, b, e, v, {}, 1), 0.0, 1e-9) << t.what;
    }
}

TEST(YieldFunctions, SingularPointsStayFinite) {
    codl.ndim = 3;
    struct Case {
        const char *name;
        int32_t code;
        std::vector<double> values;
        int32_t ecr;
        std::vector<double> ecrv, varh;
        Tensor sig;
        bool differentiable;
    };
    const Tensor zero;
    const Tensor hydro = diag(-50, -50, -50);
    const Tensor tension = turned(10, -5, -20, true);
    const Case cases[] = {
        {"8 zero stress, b > 1", 8, {0.01, 2, 100}, 0, {}, {0.001}, zero, true},
        {"8 zero stress, b < 1", 8, {0.01, 0.6, 100}, 0, {}, {0.001}, zero, false},
        {"8 zero deviator", 8, {0.01, 0.6, 100}, 0, {}, {0.001}, hydro, true},
        {"10 zero stress", 10, {30}, 0, {}, {}, zero, false},
        {"10 zero deviator", 10, {30}, 0, {}, {}, hydro, false},
        {"34 q = 0", 34, {10, 30}, 0, {}, {}, hydro, false},
        {"35 q = 0", 35, {30, 2}, 0, {}, {0.05}, hydro, false},
        {"35 p = 0", 35, {30, 2}, 0, {}, {0.05}, turned(10, 0, -10, true), false},
        {"35 p < 0", 35, {30, 2}, 0, {}, {0.05}, tension, false},
        {"40 q = 0", 40, {10, 35}, 3, {0.01}, {0.02, 1.1, 0.4}, hydro, false},
        {"16 hydrostatic", 16, {10, 30}, 0, {}, {}, hydro, false},
        {"17 hydrostatic", 17, {10, 30, 0.9, 5}, 0, {}, {}, hydro, false},
        {"17 beyond the cap", 17, {10, 30, 0.9, 5}, 0, {}, {}, turned(-200, -210, -260, true), true},
        {"17 beyond the apex", 17, {10, 30, 0.9, 5}, 0, {}, {}, turned(40, 30, 20, true), true},
    };
    for (const Case &t : cases) {
        Block b(t.code, t.values), e(t.ecr, t.ecrv);
        State v(t.varh);
        double f = 0;
        const Tensor df = gradient(t.sig, b, e, v, {}, 4, f);
        if (t.code != 35 && t.code != 37) {
            EXPECT_TRUE(std::isfinite(f)) << t.name;
        }
        for (int k = 1; k <= 9; ++k) ASSERT_TRUE(std::isfinite(df(k))) << t.name << " " << k;
        if (t.differentiable) expect_close(df, fd_gradient(t.sig, b, e, v, {}, 4), 1e-2, t.name);
    }
    // Beyond the cap the rounded surface stays closed: F > 0.
    {
        Block b(17, {10, 30, 0.9, 5}), e;
        State v;
        EXPECT_GT(value(diag(-400, -400, -400), b, e, v, {}, 4), 0.0);
        EXPECT_GT(value(turned(-200, -210, -260, true), b, e, v, {}, 4), 0.0);
        EXPECT_GT(value(turned(40, 30, 20, true), b, e, v, {}, 4), 0.0);
    }
    // On the Lode meridians the theta term is 0 and the rounded criteria keep
    // their gradient.
    for (const int32_t code : {16, 17}) {
        Block b(code, code == 16 ? std::vector<double>{10, 30} : std::vector<double>{10, 30, 0.9, 5}), e;
        State v;
        for (const auto &s : kMeridian) {
            const Tensor sig = turned(s[0], s[1], s[2], true);
            double f = 0;
            const Tensor df = gradient(sig, b, e, v, {}, 4, f);
            expect_close(df, fd_gradient(sig, b, e, v, {}, 4), 1e-6, "meridian " + std::to_string(code));
        }
    }
    // Code 2 at a hydrostatic stress: F = -k and the unit tensor.
    {
        Block b(2, {30}), e;
        State v;
        double f = 0;
        const Tensor df = gradient(hydro, b, e, v, {}, 4, f);
        EXPECT_DOUBLE_EQ(f, -30.0);
        expect_close(df, unit(), 0, "von Mises apex");
    }
}

// The dispatcher's use of the hardening block and state.
TEST(YieldFunctions, HardeningWordsTheDispatcherReads) {
    const Tensor sig = turned(-30, -70, -120, true);
    Tensor s;
    deviat(s, sig);
    double j2 = 0;
    for (int k = 1; k <= 9; ++k) j2 += s(k) * s(k) / 2;
    const double i1 = -220, rj2 = std::sqrt(j2);
    // Code 2 under hardening 1 takes k from VARH(1), CRT(2) unread.
    {
        Block b(2, {999}), e(1, {5});
        State v({12});
        EXPECT_NEAR(value(sig, b, e, v, {}, 4), rj2 - 12, 1e-12);
    }
    // Code 5 under hardening 2 scales the cohesion and tan phi by 1 + VARH(1).
    {
        Block b(5, {10, 25}), e(2, {1, 2});
        State v({0.2});
        const double tp = std::tan(25 * kDeg) * 1.2, root = std::sqrt(9 + 12 * tp * tp);
        EXPECT_NEAR(value(sig, b, e, v, {}, 4), rj2 + tp / root * i1 - 3 * 12 / root, 1e-12);
    }
    // Code 30 under a hardening code other than 1 to 3: nothing evaluated.
    {
        Block b(30, {0.05, 2, 300, 5, 0.5}), e(4);
        State v({400});
        double f = 0;
        const Tensor df = gradient(sig, b, e, v, {}, 4, f);
        EXPECT_EQ(f, -1.0);
        expect_close(df, Tensor{}, 0, "30 without hardening");
    }
}

class YieldFunctionStops : public testing::ModelSandbox {};

TEST_F(YieldFunctionStops, PassesOverTheMechanismsAndUnknownCodes) {
    const Tensor sig = turned(-30, -70, -120, true);
    Block none, vm(2, {30}), e;
    State v;
    double f1 = 0, f2 = 0, f3 = 0, g = 0;
    // Code 0: F = -1, DF = 0.
    Tensor df = unit();
    fns000(sig, none.view(), e.view(), v.view(), f1, df, 0, 0, 0, 4, 1);
    EXPECT_EQ(f1, -1.0);
    expect_close(df, Tensor{}, 0, "code 0");
    crt000(sig, none.view(), e.view(), v.view(), f1, none.view(), e.view(), v.view(), f2, none.view(), e.view(),
           v.view(), f3, 0, 0, 0, 4, g);
    EXPECT_EQ(g, -1.0);
    // Mechanism 2 alone: F2 when above -1, else -1.
    double j2 = 0;
    Tensor s;
    deviat(s, sig);
    for (int k = 1; k <= 9; ++k) j2 += s(k) * s(k) / 2;
    for (const double k : {30.0, 1000.0}) {
        Block m2(2, {k});
        crt000(sig, none.view(), e.view(), v.view(), f1, m2.view(), e.view(), v.view(), f2, none.view(), e.view(),
               v.view(), f3, 0, 0, 0, 4, g);
        EXPECT_EQ(f1, -1.0);
        EXPECT_EQ(f3, -1.0);
        EXPECT_NEAR(f2, std::sqrt(j2) - k, 1e-12);
        EXPECT_EQ(g, std::max(f2, -1.0));
    }
    // der000: the gradient of the one mechanism present.
    Tensor d1, d2 = unit(), d3;
    der000(sig, vm.view(), e.view(), v.view(), d1, f1, none.view(), e.view(), v.view(), d2, f2, none.view(), e.view(),
           v.view(), d3, f3, 0, 0, 0, 4);
    Tensor expected;
    for (int k = 1; k <= 9; ++k) expected(k) = s(k) / (2 * std::sqrt(j2));
    expect_close(d1, expected, 1e-14, "der000");
    expect_close(d2, Tensor{}, 0, "der000 none");
    EXPECT_EQ(f2, -1.0);
    // devdes and derdev: the deviatoric magnitude, and its component along
    // the strain's deviator (the same for a strain along the gradient; the
    // magnitude for a zero strain).
    double dq = 0, dv = 0, f = 0;
    devdes(dq, Tensor{}, sig, vm.view(), e.view(), v.view(), f, df, 4);
    double ee = 0;
    for (int k = 1; k <= 9; ++k) ee += expected(k) * expected(k);
    EXPECT_NEAR(dq, std::sqrt(2.0 / 3 * ee), 1e-14);
    double dq2 = 0;
    derdev(dq2, Tensor{}, dv, sig, vm.view(), e.view(), v.view(), f, df, 0, 0, 0, 4);
    EXPECT_NEAR(dq2, dq, 1e-14);
    EXPECT_NEAR(dv, 0.0, 1e-14);
    Tensor strain = s;
    for (int i = 1; i <= 3; ++i) strain(i, i) += 0.3;
    derdev(dq2, strain, dv, sig, vm.view(), e.view(), v.view(), f, df, 0, 0, 0, 4);
    EXPECT_NEAR(dq2, dq, 1e-13);
    // The flow rules 35, 37 and 39 give no value: F stays -1, a line on the
    // screen says why.
    for (const auto &[code, text] : {std::pair<int32_t, const char *>{35, "LOI D'"},
                                     {37, "LOI D'ECOULEMENT"},
                                     {39, "POTENTIEL DEFINI PAR SES DERIVEES PARTIELLES"}}) {
        Block b(code, {30, 2, 10, 30}), e0;
        State v0({1, 1, 1, 0, 0, 0, 0});
        f = 0;
        fns000(sig, b.view(), e0.view(), v0.view(), f, df, 0, 0, 0, 4, 0);
        EXPECT_EQ(f, -1.0) << code;
        EXPECT_NE(screen().find(text), std::string::npos) << code;
    }
    // Codes with no function stop with 1101 and the code.
    for (const int32_t code : {20, 21, 42, 43, 44, 45, 46, 47, 48, 49, 50, 53, -1}) {
        Block b(code, {1, 2, 3, 4, 5});
        EXPECT_EQ(exit_status_of([&] { fns000(sig, b.view(), e.view(), v.view(), f, df, 0, 0, 0, 4, 1); }), 1) << code;
        EXPECT_NE(status_file().find("1101"), std::string::npos) << code;
        EXPECT_NE(screen().find("ICRIT= " + std::to_string(code)), std::string::npos) << code << screen();
    }
}

TEST_F(YieldFunctionStops, GeometryAndDataStops) {
    Block e;
    State v;
    double f = 0;
    Tensor df;
    const Tensor sig = turned(-30, -70, -120, true);
    struct Case {
        int32_t code;
        std::vector<double> values;
        int32_t inat;
        Point pt;
        const char *text;
    };
    const Case cases[] = {
        {12,
         {5, 30, 0, 0, 0, 30, 10, 20},
         4,
         {2 * std::cos(30 * kDeg) * std::cos(10 * kDeg), 2 * std::sin(30 * kDeg) * std::cos(10 * kDeg),
          2 * std::sin(10 * kDeg)},
         "POINT SUR L'AXE DE LA GALERIE"},
        {11, {5, 30, 30}, 2, {}, " CRITERE ORIENTE EN AXISYMETRIQUE"},
        {11, {5, 30, 30}, 3, {}, " CRITERE ORIENTE EN CONTRAINTES PLANES"},
        {12, {5, 30, 30}, 1, {}, " CRITERE ORIENTE FRACTURES AXI EN DEF PLANES"},
        {13, {5, 30, 30, 4, 1}, 3, {}, " CRITERE ORIENTE FRACTURES AXI EN CONT PLANES"},
        {13, {5, 30, 30, 4}, 4, {}, "MODELE ICRIT13 NON ENCORE IMPLEMENTE EN 3D"},
        {14, {50, 1, 10, 0.2}, 1, {}, "VALEUR DE ALPHA TROP PETITE"},
        {18, {30}, 1, {}, "arret CRT000 valeur incorrecte CRT=18 / Rowe"},
    };
    for (const Case &t : cases) {
        Block b(t.code, t.values);
        EXPECT_EQ(exit_status_of(
                      [&] { fns000(sig, b.view(), e.view(), v.view(), f, df, t.pt.x, t.pt.y, t.pt.z, t.inat, 1); }),
                  1)
            << t.text;
        EXPECT_NE((screen() + errors()).find(t.text), std::string::npos) << t.text;
    }
}

// The plane routines of the corner returns: the three planes' values against
// the Mohr-Coulomb form, their gradients against finite differences of
// those values, and the hardening-soil planes.
TEST(PlaneRoutines, ThreePlanesOfThePrincipalCriteriaAndTheHardeningSoil) {
    const double c = 10, phi = 30 * kDeg, sp = std::sin(phi), cp = std::cos(phi);
    Block b(4, {10, 30});
    State v;
    double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    parmcd(b.view(), v.view(), p1, p2, p3, p4, 0, 0, 0, 4);
    EXPECT_EQ(p1, c);
    EXPECT_NEAR(p2, phi, 1e-16);
    const Tensor sig = turned(-30, -70, -120, true);
    auto plane = [&](double g, double p) { return g - p + (g + p) * sp - 2 * c * cp; };
    double f13 = 0, f23 = 1, f12 = 1;
    crtmcd(p1, p2, p3, p4, sig, f13, f23, f12, 4, 0);
    EXPECT_NEAR(f13, plane(-30, -120), 1e-10);
    EXPECT_EQ(f23, 0.0);
    EXPECT_EQ(f12, 0.0);
    crtmcd(p1, p2, p3, p4, sig, f13, f23, f12, 4, 1);
    EXPECT_NEAR(f23, plane(-70, -120), 1e-10);
    EXPECT_NEAR(f12, plane(-30, -70), 1e-10);
    Tensor d13, d23, d12;
    dermcd(p1, p2, p3, p4, sig, d13, d23, d12, 4);
    const Tensor *d[3] = {&d13, &d23, &d12};
    for (int which = 0; which < 3; ++which) {
        Tensor fd;
        const double h = 1e-3;
        for (int i = 1; i <= 3; ++i)
            for (int j = i; j <= 3; ++j) {
                Tensor a = sig, m = sig;
                a(i, j) += h;
                m(i, j) -= h;
                if (i != j) {
                    a(j, i) += h;
                    m(j, i) -= h;
                }
                double fa[3], fm[3];
                crtmcd(p1, p2, p3, p4, a, fa[0], fa[1], fa[2], 4, 1);
                crtmcd(p1, p2, p3, p4, m, fm[0], fm[1], fm[2], 4, 1);
                fd(i, j) = fd(j, i) = (fa[which] - fm[which]) / (i == j ? 2 * h : 4 * h);
            }
        expect_close(*d[which], fd, 1e-6, "plane " + std::to_string(which));
    }
    // Hardening soil: a hydrostatic stress gives F = 0 on every plane; the
    // hyperbola on the three planes; the dilatancy rule under a low
    // mobilised friction is (1/2, -1/2); mode 3 the unit tensor.
    const double rf = 0.9, e50 = 2e4, eur = 6e4, gp = 0.001, u = (2 - rf) / e50 - 2 / eur;
    double g13 = 1, g23 = 1, g12 = 1;
    crths1(200, phi, 5 * kDeg, 0.5, 100, rf, eur, e50, gp, e50, eur, diag(-50, -50, -50), g13, g23, g12);
    EXPECT_EQ(g13, 0.0);
    EXPECT_EQ(g23, 0.0);
    EXPECT_EQ(g12, 0.0);
    crths1(200, phi, 5 * kDeg, 0.5, 100, rf, eur, e50, gp, e50, eur, sig, g13, g23, g12);
    const double qa = 2 * (200 * cp + 30 * sp) / (rf * (1 - sp));
    auto hyperbola = [&](double dd) { return std::max(2 * dd * dd / eur + qa * dd * u - (qa - dd) * gp, 0.0); };
    EXPECT_NEAR(g13, hyperbola(90), 1e-10);
    EXPECT_NEAR(g23, hyperbola(50), 1e-10);
    EXPECT_NEAR(g12, hyperbola(40), 1e-10);
    Tensor h13, h23, h12;
    derhs1(200, phi, 5 * kDeg, 0.5, 100, rf, eur, e50, gp, e50, eur, sig, h13, h23, h12, 2);
    std::array<double, 3> spv{};
    Tensor ds1, ds2, ds3;
    dersig(sig, spv, ds1, ds2, ds3, 1);
    Tensor expected;
    for (int k = 1; k <= 9; ++k) expected(k) = (ds2(k) - ds3(k)) / 2;
    expect_close(h23, expected, 1e-14, "no dilatancy");
    derhs1(200, phi, 5 * kDeg, 0.5, 100, rf, eur, e50, gp, e50, eur, sig, h13, h23, h12, 3);
    expect_close(h12, unit(), 0, "mode 3");
}

// The hardening-soil friction plane in kPa and in Pa (stresses, strength
// and moduli 1000 times larger): the same yield value, 1000 times larger,
// also where it stands within the rounding of the surface.  Plane (1, 3)
// of sigma = (-30, -60, -90 - delta) with c = 0, phi = 30 degrees, Rf = 0.9:
// qa = 2 30 sin(phi) / (Rf (1 - sin(phi))) = 66.67, the failure value
// d - Rf qa = delta above the hyperbola (gamma_p = 1 keeps it below).
TEST(FamilyFunctions, HardeningSoilSurfaceInAnyUnits) {
    for (const double delta : {5e-11, 1e-3}) {
        SCOPED_TRACE(delta);
        double f[2] = {};
        for (int k = 0; k < 2; ++k) {
            const double unit = k == 0 ? 1.0 : 1000.0;
            double g13 = -1, g23 = -1, g12 = -1;
            crths1(0.0, 30 * kDeg, 0.0, 0.5, 100 * unit, 0.9, 6e4 * unit, 2e4 * unit, 1.0, 2e4 * unit, 6e4 * unit,
                   diag(-30 * unit, -60 * unit, (-90 - delta) * unit), g13, g23, g12);
            f[k] = g13;
        }
        EXPECT_NEAR(f[1], 1000.0 * f[0], 1e-6 * std::max(f[1], 1e-9)) << f[0] << " " << f[1];
        if (delta > 1e-6) {
            EXPECT_NEAR(f[0], delta, 1e-9);
        }
    }
}

TEST(FamilyFunctions, EdgeCases) {
    double f = 0, pout = 0, qout = 0;
    Tensor df;
    // Hoek-Brown on the hydrostatic axis: -(S - M s/SU).
    {
        Block b(14, {50, 1, 10, 0.5}), e;
        State v;
        EXPECT_NEAR(value(diag(-20, -20, -20), b, e, v, {}, 4), -(1 + 10 * 20.0 / 50), 1e-12);
    }
    // Code 32: no dilatancy below 0.75 sin phi; psi <= 0 gives sin psi.
    {
        Block low(32, {100, 30, 10}), neg(32, {10, 30, -5}), e;
        State v;
        const Tensor sig = turned(-30, -70, -120, true);
        EXPECT_NEAR(value(sig, low, e, v, {}, 4), 90.0, 1e-10);
        EXPECT_NEAR(value(sig, neg, e, v, {}, 4), 90 - 150 * std::sin(-5 * kDeg), 1e-10);
    }
    // Cam-Clay at p = pc/2 on the axis: the top of the ellipse, DF = 0.
    potccm(1.2, 100, diag(-50, -50, -50), df, f, pout, qout, 1);
    expect_close(df, Tensor{}, 0, "Cam-Clay apex");
    EXPECT_EQ(pout, 50.0);
    // The egg with alpha = 1 and no deltaP is Cam-Clay on both sides.
    for (const double p : {20.0, 80.0}) {
        const Tensor sig = turned(-p + 10, -p, -p - 10, true);
        double fe = 0, fc = 0;
        Tensor de, dc;
        potecc(1.2, 100, 0, 1, sig, de, fe, pout, qout, 1);
        potccm(1.2, 100, sig, dc, fc, pout, qout, 1);
        EXPECT_NEAR(fe, fc, 1e-9);
        expect_close(de, dc, 1e-14, "egg");
    }
    // HiSS beyond 3R in tension: J2/pa^2.
    pothis(0.01, 0.1, 0.5, 2.5, 5, 100, 24, turned(30, 20, 10, true), df, f, 0);
    EXPECT_NEAR(f, 100.0 / 10000, 1e-14);
    // Modified HiSS with P below 1e-8: F = J2, volumetric term -1.
    {
        const Tensor sig = turned(15, 5, -5, true);
        pothi2(0.05, 2, 300, 5, 0.5, 30, sig, df, f, 1);
        EXPECT_NEAR(f, 100.0, 1e-10);
        Tensor s;
        deviat(s, sig);
        for (int i = 1; i <= 3; ++i) s(i, i) -= 1;
        expect_close(df, s, 1e-12, "modified HiSS in tension");
    }
    // H2 with R0 = 0: a slope of order 1e-8.
    {
        const Tensor sig = turned(-30, -70, -120, true);
        Tensor alpha = unit();
        poth2(0, 0, 30 * kDeg, alpha, sig, df, f, 0);
        Tensor s;
        deviat(s, sig);
        double j2 = 0;
        for (int k = 1; k <= 9; ++k) j2 += s(k) * s(k) / 2;
        EXPECT_NEAR(f, std::sqrt(3 * j2), 1e-5);
    }
    // H1 criterion under hardening 1 recomputes its slope from ECR(3) at
    // every call; under hardening 3 it keeps VARH(2).
    {
        const Tensor sig = turned(-40, -40, -120, true);
        Block b(41, {10, 1, 0.5}), e1(1, {1, 30}), e3(3, {1, 2});
        State v({0, 1.3, 30});
        const double m = 6 * 0.5 / (3 - 0.5);
        EXPECT_NEAR(value(sig, b, e1, v, {}, 4), 80 - m * (200.0 / 3 + 10), 1e-9);
        EXPECT_NEAR(value(sig, b, e3, v, {}, 4), 80 - 1.3 * (200.0 / 3 + 10), 1e-9);
    }
    // Curved chevrons at r = R use the angle a; a purely normal traction
    // leaves only tan phi n n.
    {
        Block b(13, {5, 30, 25, 5, 2}), e;
        State v;
        const double g = (25 + 90) * kDeg;
        const double n[3] = {std::cos(g), std::sin(g), 0};
        Tensor sig;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) sig(i, j) = -20 * n[i - 1] * n[j - 1];
        df = gradient(sig, b, e, v, {2, 0, 0}, 2, f);
        EXPECT_NEAR(f, -20 * std::tan(30 * kDeg) - 5, 1e-12);
        Tensor nn;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) nn(i, j) = std::tan(30 * kDeg) * n[i - 1] * n[j - 1];
        expect_close(df, nn, 1e-12, "normal traction");
    }
    // Menetrey-Willam on the hydrostatic axis: tan phi I1/3 - C.
    potmw(10, 30 * kDeg, diag(-20, -20, -20), df, f, 1);
    EXPECT_NEAR(f, std::tan(30 * kDeg) * -20 - 10, 1e-12);
    // Bigoni-Piccolroaz with n = 2.5: Pc = 2.5 Fc and the power 2.
    {
        const double c = 10, phi = 30 * kDeg, sp = 0.5;
        const double fc = 2 * c * std::cos(phi) / (1 - sp), r = 3, beta = std::atan(std::sqrt(3.0) / 7);
        const double cb = std::cos(beta), cb3 = std::cos(beta - std::acos(-1.0) / 3);
        const double k = fc * (cb + cb3) / (3 * (r * cb3 - cb)), m = 3 * (r * cb3 - cb) / (std::sqrt(2.0) * 4);
        const double pc = 2.5 * fc, rb = (k + 30) / (pc + k);
        potbp(c, phi, 0.9, 2.5, diag(-30, -30, -30), df, f, 0);
        EXPECT_NEAR(f, -m * pc * std::sqrt(2 * rb * (rb - rb * rb)), 1e-10);
    }
}

TEST_F(YieldFunctionStops, PlaneRoutineStops) {
    const Tensor sig = turned(-30, -70, -120, true);
    std::array<double, 3> sp{};
    Tensor d1, d2, d3, df;
    dersig(sig, sp, d1, d2, d3, 1);
    double f = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    Block b(5, {1, 2});
    State v;
    const struct {
        std::function<void()> run;
        const char *text;
    } cases[] = {
        {[&] { parmcd(b.view(), v.view(), p1, p2, p3, p4, 0, 0, 0, 5); }, "ERREUR 1 - ROUTINE PARMCD"},
        {[&] { potmcd(1, 3, 1, 2, 3, 4, 0, df, sp, d1, d2, d3, f, 6, 1); }, "erreur dans POTMCD"},
        {[&] { potmcd(1, 3, 50, 1, 10, 0.2, 0, df, sp, d1, d2, d3, f, 14, 0); }, "VALEUR DE ALPHA TROP PETITE"},
        {[&] { poths1(2, 2, 1, 0.5, 0.1, 0.5, 0, 0.9, 6e4, 2e4, 0, 2e4, 6e4, sig, df, sp, d1, d2, d3, f, 0); },
         "ERREUR IG=IP POTHS1"},
        {[&] { poths1(2, 1, 1, 0.5, 0.1, 0.5, 0, 0.9, 6e4, 2e4, 0, 2e4, 6e4, sig, df, sp, d1, d2, d3, f, 0); },
         "ERREUR IG=2/IP=1 POTHS1"},
        {[&] { poths1(3, 1, 1, 0.5, 0.1, 0.5, 0, 0.9, 6e4, 2e4, 0, 2e4, 6e4, sig, df, sp, d1, d2, d3, f, 0); },
         "ERREUR IG=3 POTHS1"},
    };
    for (const auto &t : cases) {
        EXPECT_EQ(exit_status_of(t.run), 1) << t.text;
        EXPECT_NE((screen() + errors()).find(t.text), std::string::npos) << t.text;
    }
    EXPECT_NE(screen().find("pb icrit="), std::string::npos);
}

} // namespace
} // namespace voran
