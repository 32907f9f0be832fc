// Kernel types 12 and 17, 3D elastodynamics, against what the Stokes
// solution must satisfy: its Kelvin limit, the equation of motion by
// difference quotients, the far field of its P and S waves, reciprocity,
// the traction of its stress; the free term of corners, the plane waves,
// the Zener constants, the stops and the source print.
#include "tests/boundary/kernel_fixture.hpp"

#include "records/boundary.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>
#include <complex>

namespace voran {
namespace {

using testing::kelvin_t;
using testing::kelvin_u;
using testing::kPi;
using testing::Vec3;
using C3 = std::array<Complex, 3>;
const Complex I(0.0, 1.0);

class Elastodynamic3d : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        codl.ndim = 3;
        // rho = 1, E = 2.5, nu = 0.25: mu = lambda = 1; omega = 1: k_S = 1.
        group(12);
        vprop(1) = 1.0;
        material(2.5, 0.25);
        dynf.f = 1.0 / (2.0 * kPi);
        for (int k = 1; k <= 12; ++k) force(k) = 1.0;
    }
    void damped() {
        group(17);
        vprop(4) = 0.4; // Kv
        vprop(5) = 0.3; // Mv
        vprop(6) = 2.5; // Ki > K_r = 5/3
        vprop(7) = 1.6; // Mi > mu_r = 1
    }
    C3 both(int32_t re, int32_t kdly, int32_t nps = 1, int32_t ndly = 3) {
        call(re, nps, ndly, kdly);
        const double r1 = out(1), r2 = out(2), r3 = out(3);
        call(10 * re + 1, nps, ndly, kdly);
        return {Complex(r1, out(1)), Complex(r2, out(2)), Complex(r3, out(3))};
    }
    C3 displacement(int32_t k, const Vec3 &p) {
        field(p[0], p[1], p[2]);
        return both(2, k);
    }
};

// Fourth-order difference quotient of g along axis a at p.
template <class G> Complex slope(const G &g, Vec3 p, int a, double h) {
    const auto at = [&](double t) {
        Vec3 q = p;
        q[a] += t;
        return g(q);
    };
    return (at(-2 * h) - 8.0 * at(-h) + 8.0 * at(h) - at(2 * h)) / (12.0 * h);
}

TEST_F(Elastodynamic3d, KelvinLimitAndTheSplitIntoParts) {
    // k_S r = 1e-2: the dynamic kernel tends to Kelvin's.
    point3(1, 0.1, 0.2, -0.3);
    const Vec3 s = {0.1, 0.2, -0.3};
    const double r = 1e-2;
    const Vec3 p = {0.1 + 0.48 * r, 0.2 + 0.6 * r, -0.3 + 0.64 * r};
    const Vec3 n = {0.0, 0.0, 1.0};
    normal(0.0, 0.0, 2.0);
    for (int32_t k = 1; k <= 3; ++k) {
        std::array<C3, 4> u, t;
        for (int32_t flag = 0; flag <= 3; ++flag) {
            is(1) = flag;
            u[flag] = displacement(k, p);
            t[flag] = both(1, k);
        }
        const Vec3 uk = kelvin_u(s, p, 1.0, 0.25, k), tk = kelvin_t(s, p, n, 0.25, k);
        const double largest = std::max({std::abs(uk[0]), std::abs(uk[1]), std::abs(uk[2])});
        for (int j = 0; j < 3; ++j) {
            EXPECT_LT(std::abs(u[1][j].real() - uk[j]), 1e-3 * largest) << k << j;
            EXPECT_NEAR(u[2][j].real(), uk[j], 1e-13 * largest);
            EXPECT_NEAR(t[2][j].real(), tk[j], 1e-13 * std::abs(tk[j]) + 1e-12);
            EXPECT_LT(std::abs(u[0][j] + u[2][j] - u[1][j]), 1e-12 * largest);
            EXPECT_LT(std::abs(t[0][j] + t[2][j] - t[1][j]), 1e-12 * std::abs(t[1][j]) + 1e-12);
            EXPECT_LT(std::abs(u[3][j] - r * u[2][j]), 1e-15);
            EXPECT_LT(std::abs(t[3][j] - r * r * t[2][j]), 1e-13);
        }
    }
    // Flags below 0 or above 3 add nothing; no singular point gives 0.
    for (int32_t flag : {-1, 4}) {
        is(1) = flag;
        EXPECT_EQ(displacement(1, p)[0], Complex(0.0, 0.0));
    }
    is(1) = 1;
    EXPECT_EQ(both(1, 2, 0)[1], Complex(0.0, 0.0));
}

TEST_F(Elastodynamic3d, DisplacementSatisfiesTheEquationOfMotion) {
    point3(1, 0.0, 0.0, 0.0);
    const Vec3 p = {0.48, 0.6, 0.64}; // r = 1
    const double h = 1e-2;
    for (int32_t k = 1; k <= 3; ++k) {
        // The gradient of each component, then the second derivatives.
        const auto comp = [&](int j) { return [&, j](const Vec3 &q) { return displacement(k, q)[j]; }; };
        const auto second = [&](int j, int a, int b) {
            const auto da = [&](const Vec3 &q) { return slope(comp(j), q, a, h); };
            return slope(da, p, b, h);
        };
        const C3 u = displacement(k, p);
        double scale = 0.0;
        for (int j = 0; j < 3; ++j) scale += std::abs(u[j]);
        for (int j = 0; j < 3; ++j) {
            Complex lap = 0.0, graddiv = 0.0;
            for (int a = 0; a < 3; ++a) {
                lap += second(j, a, a);
                graddiv += second(a, a, j);
            }
            EXPECT_LT(std::abs(lap + 2.0 * graddiv + u[j]), 1e-6 * scale) << k << j;
        }
    }
}

TEST_F(Elastodynamic3d, FarFieldAndReciprocity) {
    // r = 2000: e^(i k_S r)(delta - rr) / (4 pi mu r) + e^(i k_P r) rr / (4 pi (lambda + 2 mu) r).
    point3(1, 0.0, 0.0, 0.0);
    const double r = 2000.0, kp = std::sqrt(1.0 / 3.0);
    const Vec3 e = {2.0 / 3.0, 1.0 / 3.0, -2.0 / 3.0};
    for (int32_t k = 1; k <= 3; ++k) {
        const C3 u = displacement(k, {e[0] * r, e[1] * r, e[2] * r});
        const Complex es = std::exp(I * r) / (4.0 * kPi * r), ep = std::exp(I * kp * r) / (12.0 * kPi * r);
        for (int j = 0; j < 3; ++j) {
            const Complex want = es * ((j == k - 1) - e[k - 1] * e[j]) + ep * e[k - 1] * e[j];
            EXPECT_LT(std::abs(u[j] - want), 0.01 * std::abs(es)) << k << j;
        }
    }
    // Reciprocity on ten pairs of points, both types.
    for (int32_t type : {12, 17}) {
        if (type == 17) damped();
        for (int m = 0; m < 10; ++m) {
            const Vec3 a = {0.3 * m - 1.0, std::sin(1.0 + m), 0.2 * m * m - 2.0};
            const Vec3 b = {std::cos(2.0 * m), 1.5 - 0.4 * m, 0.7 + 0.1 * m};
            for (int32_t k = 1; k <= 3; ++k) {
                point3(1, b[0], b[1], b[2]);
                const C3 ab = displacement(k, a);
                for (int32_t j = 1; j <= 3; ++j) {
                    point3(1, a[0], a[1], a[2]);
                    const C3 ba = displacement(j, b);
                    EXPECT_LT(std::abs(ab[j - 1] - ba[k - 1]), 1e-14 * (1.0 + std::abs(ab[j - 1]))) << m;
                }
            }
        }
    }
}

TEST_F(Elastodynamic3d, TractionIsTheStressOfTheDisplacementKernel) {
    // t_j = sigma_ji n_i of the field of row k, lambda = mu = 1; type 17 as
    // well, with its complex lambda and mu.
    for (int32_t type : {12, 17}) {
        if (type == 17) damped();
        Complex lambda = 1.0, mu = 1.0;
        if (type == 17) {
            Complex e, nu;
            elac(17, vprop.view(), e, nu, 1.0);
            mu = e / (2.0 * (1.0 + nu));
            lambda = 2.0 * mu * nu / (1.0 - 2.0 * nu);
        }
        point3(1, 0.2, -0.1, 0.3);
        const Vec3 n = {0.36, 0.48, -0.8};
        for (double r : {0.05, 1.0, 7.0})
            for (int32_t k = 1; k <= 3; ++k) {
                const Vec3 p = {0.2 + 0.6 * r, -0.1 + 0.8 * r, 0.3};
                const double h = 1e-3 * r;
                Complex g[3][3]; // d u_j / d x_a
                for (int j = 0; j < 3; ++j)
                    for (int a = 0; a < 3; ++a)
                        g[j][a] = slope([&](const Vec3 &q) { return displacement(k, q)[j]; }, p, a, h);
                const Complex div = g[0][0] + g[1][1] + g[2][2];
                field(p[0], p[1], p[2]);
                normal(2.0 * n[0], 2.0 * n[1], 2.0 * n[2]);
                const C3 t = both(1, k);
                double scale = 0.0;
                for (int j = 0; j < 3; ++j) scale += std::abs(t[j]);
                for (int j = 0; j < 3; ++j) {
                    Complex want = 0.0;
                    for (int a = 0; a < 3; ++a)
                        want += (lambda * div * double(a == j) + mu * (g[j][a] + g[a][j])) * n[a];
                    EXPECT_LT(std::abs(t[j] - want), 1e-8 * scale) << type << " " << r << " " << k << j;
                }
            }
    }
}

TEST_F(Elastodynamic3d, ZenerConstants) {
    point3(1, 0.0, 0.0, 0.0);
    const Vec3 near = {0.3, -0.4, 1.2}, far = {0.0, 0.0, 25.0};
    const C3 elastic = displacement(2, near), elastic_far = displacement(3, far);
    damped();
    vprop(4) = vprop(5) = 0.0;
    const C3 relaxed = displacement(2, near);
    for (int j = 0; j < 3; ++j) EXPECT_LT(std::abs(relaxed[j] - elastic[j]), 1e-14);
    vprop(4) = 0.4;
    vprop(5) = 0.3;
    Complex e, nu;
    elac(17, vprop.view(), e, nu, 1.0);
    EXPECT_LT(e.imag(), 0.0);
    EXPECT_EQ(nu.imag(), 0.0);
    EXPECT_LT(std::abs(displacement(3, far)[2]), std::abs(elastic_far[2]));
}

TEST_F(Elastodynamic3d, FreeTermOfCorners) {
    // The octant: 1/8 on the diagonal, 1/(8 pi (1 - nu)) off it, times the
    // force component of the marked point (point 2, NDLY 3).
    const double octant[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int j = 0; j < 9; ++j) vn(j + 1) = octant[j];
    is(1) = 0;
    is(2) = 1;
    for (int k = 4; k <= 6; ++k) force(k) = 2.0;
    for (int32_t k = 1; k <= 3; ++k) {
        const C3 c = both(3, k, 2);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(c[j].real(), 2.0 * (j == k - 1 ? 0.125 : 1.0 / (8.0 * kPi * 0.75)), 1e-15) << k << j;
            EXPECT_EQ(c[j].imag(), 0.0);
        }
    }
    // Four corners around a point of a plane add up to I / 2, for nu 0 and 0.3.
    const double corners[4][9] = {{1, 0, 0, 0, 1, 0, 0, 0, -1},
                                  {0, 1, 0, -1, 0, 0, 0, 0, -1},
                                  {-1, 0, 0, 0, -1, 0, 0, 0, -1},
                                  {0, -1, 0, 1, 0, 0, 0, 0, -1}};
    is(1) = 1;
    for (double nu : {0.0, 0.3}) {
        material(2.5, nu);
        for (int32_t k = 1; k <= 3; ++k) {
            C3 sum = {0.0, 0.0, 0.0};
            for (const auto &corner : corners) {
                for (int j = 0; j < 9; ++j) vn(j + 1) = corner[j];
                const C3 c = both(3, k, 1);
                for (int j = 0; j < 3; ++j) sum[j] += c[j];
            }
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(sum[j].real(), j == k - 1 ? 0.5 : 0.0, 1e-14) << nu << k << j;
        }
    }
    // No singular point marked: the weight would lie beyond the components.
    is(1) = is(2) = 0;
    const Stop s = stop_of([&] { call(3, 2, 3, 1); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP  AUCUN POINT SINGULIER MARQUE POUR LE TERME LIBRE (NOYA12)\n");
}

// Flat corners (two vectors along one direction, or three in a plane) have
// no free term; the first gave numbers that were not numbers, the second a
// diagonal of 1/8.
TEST_F(Elastodynamic3d, FreeTermOfAFlatCorner) {
    is(1) = 1;
    for (int k = 1; k <= 3; ++k) force(k) = 1.0;
    const double u[3] = {0.39107188067239423, -0.4788004547819148, 0.7860107560638012}, h = std::sqrt(0.5);
    const double corners[2][9] = {{u[0], u[1], u[2], u[0], u[1], u[2], 0, 0, 1}, {1, 0, 0, 0, 1, 0, h, h, 0}};
    for (const auto &corner : corners)
        for (int32_t k = 1; k <= 3; ++k) {
            for (int j = 0; j < 9; ++j) vn(j + 1) = corner[j];
            const C3 c = both(3, k, 1);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(c[j], std::complex<double>(0.0, 0.0)) << k << j;
        }
}

class PlaneWave3d : public Elastodynamic3d {
  protected:
    // A plane wave of kind 1 (P) or 2 (S): amplitude, propagation (1, 2, 2),
    // polarisation p, the data after the type's constants.
    void wave(int32_t kind, const Vec3 &p = {0.0, 3.0, -3.0}) {
        kprop(2) = 2;
        kprop(3) = kind;
        const int32_t t = kprop(1) == 17 ? 7 : 3;
        const double data[7] = {0.5, 1.0, 2.0, 2.0, p[0], p[1], p[2]};
        for (int j = 0; j < 7; ++j) vprop(t + 1 + j) = data[j];
    }
    C3 at(const Vec3 &y) {
        point3(1, y[0], y[1], y[2]);
        return both(4, 1);
    }
};

TEST_F(PlaneWave3d, WavesAlongTheirUnitVectors) {
    force(1) = 2.0;
    force(2) = -1.0;
    force(3) = 3.0;
    const Vec3 d = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, y = {0.7, -1.1, 2.3};
    const double dy = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
    wave(1);
    const C3 p1 = at(y), p2 = at(y);
    const Complex phase = 0.5 * std::exp(I * dy / std::sqrt(3.0));
    const double f[3] = {2.0, -1.0, 3.0};
    for (int j = 0; j < 3; ++j) {
        EXPECT_LT(std::abs(p1[j] - f[j] * d[j] * phase), 1e-15) << j;
        EXPECT_EQ(p1[j], p2[j]) << "a second call gives the same field";
    }
    // The stored vectors stay as the user gave them.
    EXPECT_EQ(vprop(5), 1.0);
    EXPECT_EQ(vprop(6), 2.0);
    EXPECT_EQ(vprop(7), 2.0);
    // S polarised along (0, 3, -3): no first component, |U(j)| = |A F p_j|.
    wave(2);
    const C3 s = at(y);
    EXPECT_EQ(s[0], Complex(0.0, 0.0));
    EXPECT_NEAR(std::abs(s[1]), 0.5 * 1.0 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(std::abs(s[2]), 0.5 * 3.0 / std::sqrt(2.0), 1e-15);
    EXPECT_LT(std::abs(s[1] - (-1.0) * (1.0 / std::sqrt(2.0)) * 0.5 * std::exp(I * dy)), 1e-15);
    EXPECT_EQ(vprop(9), 3.0);
    // Type 17 without viscosity is type 12; with it the P wave decays along +d.
    damped();
    vprop(4) = vprop(5) = 0.0;
    wave(1);
    const C3 q = at(y);
    for (int j = 0; j < 3; ++j) EXPECT_LT(std::abs(q[j] - p1[j]), 1e-15);
    vprop(4) = 0.4;
    vprop(5) = 0.3;
    const double near = std::abs(at({0.0, 0.0, 0.0})[2]), far = std::abs(at({10.0, 20.0, 20.0})[2]);
    EXPECT_NEAR(near, 1.0, 1e-15);
    EXPECT_LT(far, 0.9 * near);
    // NDLY 2: two components.
    group(12);
    wave(1);
    out(3) = 99.0;
    point3(1, 0.0, 0.0, 0.0);
    call(4, 1, 2, 1);
    EXPECT_EQ(out(3), 99.0);
    // Point sources with no singular point, and a kind without a wave: 0.
    kprop(2) = 1;
    call(4, 0, 3, 1);
    EXPECT_EQ(out(1), 0.0);
    wave(3);
    EXPECT_EQ(at(y)[1], Complex(0.0, 0.0));
}

TEST_F(PlaneWave3d, RefusedData) {
    // NDLY above 3 would overrun the wave's vectors.
    wave(1);
    point3(1, 0.0, 0.0, 0.0);
    Stop s = stop_of([&] { call(4, 1, 4, 1); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP  NDLY SUPERIEUR A 3 (ONDP3D)\n");
    // A zero propagation or polarisation vector, when read and when used.
    wave(2, {0.0, 0.0, 0.0});
    s = stop_of([&] { check_incident_waves12(kprop.view(), vprop.view(), "PREL33"); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("Le vecteur polarisation de l'onde incidente est nul"), std::string::npos) << s.listing;
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( PREL33 )\n");
    s = stop_of([&] { at({0.0, 0.0, 0.0}); });
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( ONDS3D )\n");
    wave(1);
    vprop(5) = vprop(6) = vprop(7) = 0.0;
    expect_stop(stop_of([&] { check_incident_waves12(kprop.view(), vprop.view(), "PREL33"); }));
    wave(2);
    check_incident_waves12(kprop.view(), vprop.view(), "PREL33");
    // Point sources are not computed in 3D; a model beyond 2 is an error.
    kprop(2) = 1;
    s = stop_of([&] { at({0.0, 0.0, 0.0}); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP NON PREVU\n");
    kprop(2) = 3;
    s = stop_of([&] { at({0.0, 0.0, 0.0}); });
    EXPECT_EQ(s.listing, "\n\n               Le modele    3 n'est pas prevu : ERREUR PROBABLE\n");
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( NOYA12 )\n");
    // The kernel on its singular point, or at zero frequency (flags 0 and 1).
    point3(1, 0.0, 0.0, 0.0);
    field(0.0, 0.0, 0.0);
    for (int32_t ical : {1, 2}) {
        s = stop_of([&] { call(ical, 1, 3, 1); });
        expect_stop(s);
        EXPECT_EQ(s.errors, std::string("STOP  DISTANCE NULLE AU POINT SINGULIER (") + (ical == 1 ? "CONY12" : "DEPY12") +
                                ")\n");
    }
    field(1.0, 0.0, 0.0);
    dynf.f = 0.0;
    is(1) = 0;
    s = stop_of([&] { call(2, 1, 3, 1); });
    EXPECT_EQ(s.errors, "STOP  FREQUENCE NULLE (DEPY12)\n");
    // The static flags need no frequency.
    is(1) = 2;
    call(2, 1, 3, 1);
    EXPECT_NEAR(out(1), (3.0 - 1.0 + 1.0) / (16.0 * kPi * 0.75), 1e-15);
}

TEST_F(Elastodynamic3d, SourcePrint) {
    const auto print = [&] {
        const std::string before = listing();
        impn12(kprop.view(), vprop.view());
        return listing().substr(before.size());
    };
    const std::string head = "\n\n     CARACTERISTIQUES DE LA SOURCE\n     -----------------------------\n";
    const std::string pad(62, ' '), c16(15, ' ');
    const char *values[7] = {"0.50000E+00", "0.10000E+01", "0.15000E+01", "0.20000E+01",
                             "0.25000E+01", "0.30000E+01", "0.35000E+01"};
    // Two rotational sources of type 17 (data after its seven constants),
    // one amplitude line each.
    damped();
    kprop(2) = 1;
    kprop(3) = 2;
    kprop(4) = 2;
    for (int j = 0; j < 8; ++j) vprop(8 + j) = j + 1.0;
    std::string printed = print();
    EXPECT_NE(printed.find(head + "\n\n" + c16 + "SOURCES PONCTUELLES (ONDE ROTATIONNELLE) :\n" + c16 +
                           std::string(40, '-') + "\n\n\n" + c16 +
                           "Nombre de sources ponctuelles.................=   2\n" + c16 +
                           "Coordonnees des sources ponctuelles...........= 0.10000E+01 0.20000E+01 0.30000E+01\n" +
                           pad + " 0.40000E+01 0.50000E+01 0.60000E+01\n\n\n" + c16 +
                           "Amplitudes des sources ponctuelles............= 0.70000E+01\n" + pad + " 0.80000E+01\n"),
              std::string::npos)
        << printed;
    // A plane S wave of type 12: amplitude, propagation, polarisation.
    group(12);
    kprop(2) = 2;
    kprop(3) = 2;
    for (int j = 0; j < 7; ++j) vprop(4 + j) = 0.5 * (j + 1);
    printed = print();
    std::string want = head + "\n\n" + c16 + "ONDE PLANE INCIDENTE S :\n" + c16 + std::string(23, '-') + "\n\n\n";
    const char *labels[7] = {"Amplitude de l'onde incidente.................=",
                             "Vecteur propagation suivant X..................=",
                             "Vecteur propagation suivant Y..................=",
                             "Vecteur propagation suivant Z..................=",
                             "Vecteur polarisation suivant X.................=",
                             "Vecteur polarisation suivant Y.................=",
                             "Vecteur polarisation suivant Z.................="};
    for (int j = 0; j < 7; ++j) {
        if (j == 4) want += "\n\n";
        want += c16 + labels[j] + " " + values[j] + "\n";
    }
    EXPECT_EQ(printed, want);
    // Headings and dash counts of the other models; model 4 reads the
    // amplitude then the propagation vector.
    const struct {
        int32_t model, kind;
        const char *heading;
        int dashes;
    } cases[] = {{2, 1, "ONDE PLANE INCIDENTE P :", 22},
                 {3, 1, "ONDE LIBRE CREEE PAR UNE ONDE PLANE P :", 37},
                 {3, 2, "ONDE LIBRE CREEE PAR UNE ONDE PLANE S :", 38},
                 {4, 0, "ONDE DE RAYLEIGH :", 16},
                 {1, 1, "SOURCES PONCTUELLES (ONDE RADIALE) :", 34}};
    for (const auto &c : cases) {
        kprop(2) = c.model;
        kprop(3) = c.kind;
        kprop(4) = 0;
        printed = print();
        EXPECT_EQ(printed.find(head + "\n\n" + c16 + c.heading + "\n" + c16 + std::string(c.dashes, '-') + "\n\n\n"),
                  0u)
            << printed;
    }
    EXPECT_NE(print().find("Coordonnees des sources ponctuelles...........= 0.50000E+00 0.10000E+01 0.15000E+01\n"),
              std::string::npos);
    kprop(2) = 4;
    EXPECT_NE(print().find("Amplitude horizontale a la surface du sol......= 0.50000E+00\n" + c16 +
                           "Vecteur propagation suivant X..................= 0.10000E+01"),
              std::string::npos);
    kprop(2) = 2;
    kprop(3) = 5;
    EXPECT_EQ(print(), head);
    kprop(2) = 6;
    const Stop s = stop_of([&] { impn12(kprop.view(), vprop.view()); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( IMPF33 )\n");
}

} // namespace
} // namespace voran
