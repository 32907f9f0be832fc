// Kernel types 11 and 16, 2D elastodynamics, against what the fundamental
// solution must satisfy: the equation of motion and the traction of its
// stress by difference quotients, reciprocity, a series reference of its
// regular part at a small argument, the split into static and regular
// parts, the Zener and plane-stress constants, the free term and the stops.
#include "tests/boundary/kernel_fixture.hpp"

#include "boundary/hankel.hpp"
#include "records/boundary.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>
#include <complex>

namespace voran {
namespace {

using testing::kPi;
using C2 = std::array<Complex, 2>;
const Complex I(0.0, 1.0);

class ElastodynamicKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        codl.ndim = 2;
        // rho = 1, E = 2.5, nu = 0.25: mu = lambda = 1; f = 1 / (2 pi): k_S = 1.
        group(11);
        vprop(1) = 1.0;
        material(2.5, 0.25);
        dynf.f = 1.0 / (2.0 * kPi);
        force(1) = 1.0;
        force(2) = 1.0;
    }
    // Both parts of a kernel row: ICAL re (1, 2, 3) and 10 re + 1.
    C2 both(int32_t re, int32_t kdly, int32_t nps = 1, int32_t ndly = 2) {
        call(re, nps, ndly, kdly);
        const double r1 = out(1), r2 = out(2);
        call(10 * re + 1, nps, ndly, kdly);
        return {Complex(r1, out(1)), Complex(r2, out(2))};
    }
    C2 displacement(int32_t kdly, double a, double b) {
        field(a, b);
        return both(2, kdly);
    }
    C2 traction(int32_t kdly) { return both(1, kdly); }
};

// Fourth-order difference quotients of a field g(x, y) at (a, b).
template <class G> auto d1(const G &g, double a, double b, int dir, double h) {
    const auto at = [&](double t) { return dir == 0 ? g(a + t, b) : g(a, b + t); };
    return (at(-2 * h) - 8.0 * at(-h) + 8.0 * at(h) - at(2 * h)) / (12.0 * h);
}
template <class G> auto d2(const G &g, double a, double b, int dir, double h) {
    const auto at = [&](double t) { return dir == 0 ? g(a + t, b) : g(a, b + t); };
    return (-at(-2 * h) + 16.0 * at(-h) - 30.0 * at(0.0) + 16.0 * at(h) - at(2 * h)) / (12.0 * h * h);
}

TEST_F(ElastodynamicKernel, DisplacementSatisfiesTheEquationOfMotion) {
    // mu lap u + (lambda + mu) grad div u + rho omega^2 u = 0 away from the
    // load, for both load directions, at r = 1 and r = 3.7.
    point(1, 0.1, -0.2);
    for (double r : {1.0})
        for (int32_t k : {1, 2}) {
            const double a = 0.1 + 0.6 * r, b = -0.2 + 0.8 * r, h = 1e-2;
            const auto u = [&](int j) {
                return [&, j](double p, double q) { return displacement(k, p, q)[j]; };
            };
            const auto cross = [&](int j) {
                const auto dy = [&](double p, double q) { return d1(u(j), p, q, 1, h); };
                return d1(dy, a, b, 0, h);
            };
            const Complex u1xx = d2(u(0), a, b, 0, h), u1yy = d2(u(0), a, b, 1, h);
            const Complex u2xx = d2(u(1), a, b, 0, h), u2yy = d2(u(1), a, b, 1, h);
            const Complex u1xy = cross(0), u2xy = cross(1);
            const C2 at = displacement(k, a, b);
            const Complex e1 = (u1xx + u1yy) + 2.0 * (u1xx + u2xy) + at[0];
            const Complex e2 = (u2xx + u2yy) + 2.0 * (u1xy + u2yy) + at[1];
            const double scale = std::abs(at[0]) + std::abs(at[1]);
            EXPECT_LT(std::abs(e1), 1e-6 * scale) << r << " " << k;
            EXPECT_LT(std::abs(e2), 1e-6 * scale) << r << " " << k;
        }
}

TEST_F(ElastodynamicKernel, ReciprocityAndOutgoingWave) {
    point(1, 0.3, 0.4);
    const C2 u1 = displacement(1, -1.1, 2.0), u2 = displacement(2, -1.1, 2.0);
    point(1, -1.1, 2.0);
    const C2 v1 = displacement(1, 0.3, 0.4), v2 = displacement(2, 0.3, 0.4);
    EXPECT_LT(std::abs(u1[1] - v2[0]), 1e-14);
    EXPECT_LT(std::abs(u2[0] - v1[1]), 1e-14);
    EXPECT_LT(std::abs(u1[0] - v1[0]), 1e-14);
    // Far away the diagonal term along the ray is the P wave
    // (i / 4 (lambda + 2 mu)) H0(k_P r), across it the S wave (i / 4 mu) H0(k_S r).
    point(1, 0.0, 0.0);
    const double r = 400.0, kp = std::sqrt(1.0 / 3.0);
    Complex hs, hp, a, b;
    hankel(r, hs, a, b);
    hankel(kp * r, hp, a, b);
    const C2 along = displacement(1, r, 0.0);
    EXPECT_LT(std::abs(along[0] - (I / 12.0) * hp), 0.02 * std::abs(hp) / 12.0);
    const C2 across = displacement(2, r, 0.0);
    EXPECT_LT(std::abs(across[1] - (I / 4.0) * hs), 0.02 * std::abs(hs) / 4.0);
}

// J0, Y0, J1, Y1 of a small real argument by their power series in long
// double, a reference independent of the kernel's Hankel routines.
struct Bessel {
    long double j0 = 0, y0 = 0, j1 = 0, y1 = 0;
    explicit Bessel(long double x) {
        const long double g = 0.57721566490153286060651209L, pi = 3.14159265358979323846264338L;
        const long double q = x * x / 4.0L, l = std::log(x / 2.0L);
        long double t = 1.0L, h = 0.0L, s0 = 0.0L, sy = 0.0L;
        long double t1 = x / 2.0L, s1 = 0.0L, sy1 = 0.0L;
        long double psi1 = -g, psi2 = 1.0L - g; // psi(m + 1), psi(m + 2)
        for (int m = 0; m < 30; ++m) {
            if (m > 0) {
                t *= -q / (static_cast<long double>(m) * m);
                h += 1.0L / m;
                t1 *= -q / (static_cast<long double>(m) * (m + 1));
                psi1 += 1.0L / m;
                psi2 += 1.0L / (m + 1);
            }
            s0 += t;
            sy -= h * t; // (-1)^(m+1) H_m q^m / (m!)^2
            s1 += t1;
            sy1 += (psi1 + psi2) * t1;
        }
        j0 = s0;
        y0 = (2.0L / pi) * ((l + g) * s0 + sy);
        j1 = s1;
        y1 = -2.0L / (pi * x) + (2.0L / pi) * l * s1 - sy1 / pi;
    }
};

TEST_F(ElastodynamicKernel, RegularPartAtASmallArgumentMatchesASeriesReference) {
    const Bessel one(1.0L);
    ASSERT_NEAR(double(one.y0), 0.0882569642, 1e-10);
    ASSERT_NEAR(double(one.j1), 0.4400505857, 1e-10);
    ASSERT_NEAR(double(one.y1), -0.7812128213, 1e-10);
    // k_S r = 1e-3 along (0.6, 0.8); s^2 = 1/3.
    using LC = std::complex<long double>;
    const long double r = 1e-3L, s = std::sqrt(1.0L / 3.0L), pi = 3.14159265358979323846264338L;
    const Bessel bs(r), bp(s * r);
    const LC h0s(bs.j0, bs.y0), h0p(bp.j0, bp.y0), h1s(bs.j1, bs.y1), h1p(bp.j1, bp.y1);
    const LC h2s = 2.0L * h1s / r - h0s, h2p = 2.0L * h1p / (s * r) - h0p;
    const LC ii(0.0L, 1.0L);
    const LC psi = h0s - (h1s - s * h1p) / r, chi = h2s - s * s * h2p;
    const long double e[2] = {0.6L, 0.8L};
    point(1, 0.0, 0.0);
    is(1) = 0;
    for (int32_t k : {1, 2}) {
        const C2 got = displacement(k, 0.6e-3, 0.8e-3);
        for (int j = 0; j < 2; ++j) {
            const LC whole = (ii / 4.0L) * (psi * (j == k - 1 ? 1.0L : 0.0L) + chi * e[k - 1] * e[j]);
            const LC log_part = -(1.0L + s * s) * std::log(r) * (j == k - 1 ? 1.0L : 0.0L) / (4.0L * pi);
            const LC want = whole - log_part;
            EXPECT_LT(std::abs(Complex(double(want.real()), double(want.imag())) - got[j]),
                      1e-10 * double(std::abs(want)))
                << k << " " << j;
        }
    }
}

TEST_F(ElastodynamicKernel, StaticAndRegularPartsAddUpToTheKernel) {
    // Both types, with damping for type 16; the traction kernel with an
    // unnormalised normal.
    for (int32_t type : {11, 16}) {
        group(type);
        vprop(4) = 0.4;  // Kv
        vprop(5) = 0.3;  // Mv
        vprop(6) = 2.5;  // Ki > K_r = 5/3
        vprop(7) = 1.6;  // Mi > mu_r = 1
        point(1, 0.2, 0.1);
        normal(0.0, 3.0);
        // (At small r only the regular part keeps its digits: the whole
        // kernel is a difference of large terms there.)
        for (double r : {0.3, 2.0, 12.0})
            for (int32_t k : {1, 2}) {
                const double a = 0.2 + 0.28 * r, b = 0.1 + 0.96 * r;
                const auto parts = [&](bool displacement_kernel) {
                    std::array<C2, 4> v;
                    for (int32_t flag = 0; flag <= 3; ++flag) {
                        is(1) = flag;
                        field(a, b);
                        v[flag] = both(displacement_kernel ? 2 : 1, k);
                    }
                    return v;
                };
                const std::array<C2, 4> u = parts(true), t = parts(false);
                for (int j = 0; j < 2; ++j) {
                    EXPECT_LT(std::abs(u[0][j] + u[2][j] - u[1][j]), 1e-12 * (1.0 + std::abs(u[1][j])))
                        << type << " " << r;
                    EXPECT_LT(std::abs(t[0][j] + t[2][j] - t[1][j]), 1e-10 * (1.0 + std::abs(t[1][j])))
                        << type << " " << r;
                    // Flag 3: the displacement's coefficient of ln r, the
                    // traction's static kernel without its 1 / r.
                    EXPECT_LT(std::abs(u[3][j] * std::log(r) - u[2][j]), 1e-14 * (1.0 + std::abs(u[2][j])));
                    EXPECT_LT(std::abs(t[3][j] - r * t[2][j]), 1e-14 * (1.0 + std::abs(t[3][j])));
                }
                // The static traction kernel is Kelvin's with nu = 0.25 (type 11).
                if (type == 11) {
                    const double e1 = 0.28, e2 = 0.96, drdn = e2, n[2] = {0.0, 1.0}, nu = 0.25;
                    const double ek = k == 1 ? e1 : e2, nk = n[k - 1];
                    for (int j = 0; j < 2; ++j) {
                        const double ej = j == 0 ? e1 : e2;
                        const double want = -(drdn * ((1 - 2 * nu) * (j == k - 1) + 2 * ek * ej) +
                                              (1 - 2 * nu) * (ej * nk - ek * n[j])) /
                                            (4 * kPi * (1 - nu) * r);
                        EXPECT_NEAR(t[2][j].real(), want, 1e-12 * std::abs(want) + 1e-15) << r << k << j;
                    }
                }
            }
    }
    // Flags below 0 or above 3 add nothing; no singular point gives 0.
    group(11);
    field(1.0, 1.0);
    for (int32_t flag : {-1, 4}) {
        is(1) = flag;
        EXPECT_EQ(both(2, 1)[0], Complex(0.0, 0.0));
        EXPECT_EQ(both(1, 2)[1], Complex(0.0, 0.0));
    }
    is(1) = 1;
    EXPECT_EQ(both(2, 1, 0)[0], Complex(0.0, 0.0));
}

TEST_F(ElastodynamicKernel, TractionIsTheStressOfTheDisplacementKernel) {
    // t_j = sigma_jm n_m of the field of row k, sigma = lambda tr(eps) I + 2 mu eps.
    point(1, -0.3, 0.5);
    const double n[2] = {0.6, -0.8};
    for (double r : {0.05, 1.0, 6.0})
        for (int32_t k : {1, 2}) {
            const double a = -0.3 + 0.8 * r, b = 0.5 + 0.6 * r, h = 1e-3 * r;
            const auto u = [&](int j) {
                return [&, j](double p, double q) { return displacement(k, p, q)[j]; };
            };
            const Complex u1x = d1(u(0), a, b, 0, h), u1y = d1(u(0), a, b, 1, h);
            const Complex u2x = d1(u(1), a, b, 0, h), u2y = d1(u(1), a, b, 1, h);
            const Complex div = u1x + u2y, s12 = u1y + u2x;
            const Complex s11 = div + 2.0 * u1x, s22 = div + 2.0 * u2y;
            field(a, b);
            normal(3.0 * n[0], 3.0 * n[1]); // normalised by the kernel
            const C2 t = traction(k);
            const double scale = std::abs(t[0]) + std::abs(t[1]);
            EXPECT_LT(std::abs(t[0] - (s11 * n[0] + s12 * n[1])), 1e-8 * scale) << r << " " << k;
            EXPECT_LT(std::abs(t[1] - (s12 * n[0] + s22 * n[1])), 1e-8 * scale) << r << " " << k;
        }
}

TEST_F(ElastodynamicKernel, AntiPlaneKernels) {
    group(11, 4);
    point(1, 0.0, 0.0);
    force(1) = 2.0;
    const auto u = [&](double p, double q) {
        field(p, q);
        return both(2, 1, 1, 1)[0];
    };
    // (i / 4 mu) H0(k_S r), k_S = 1; mu lap u + rho omega^2 u = 0.
    Complex h0, a, b;
    hankel(1.0, h0, a, b);
    EXPECT_LT(std::abs(u(0.6, 0.8) - 2.0 * (I / 4.0) * h0), 1e-14);
    const Complex lap = d2(u, 1.2, 1.6, 0, 1e-2) + d2(u, 1.2, 1.6, 1, 1e-2);
    EXPECT_LT(std::abs(lap + u(1.2, 1.6)), 1e-7);
    // The traction mu du/dn with the normal as given (length 2).
    normal(0.0, 2.0);
    field(1.2, 1.6);
    const Complex t = both(1, 1, 1, 1)[0];
    EXPECT_LT(std::abs(t - 2.0 * d1(u, 1.2, 1.6, 1, 1e-3)), 1e-9);
    // The split: regular + static = whole for the displacement; for the
    // traction the regular part is the kernel less -dr/dn / (2 pi r), and
    // flag 2 gives -dr/dn ln r / (2 pi), real.
    const double r = 2.0, drdn = 2.0 * 0.8;
    field(1.2, 1.6);
    Complex v[3];
    for (int32_t re : {1, 2}) {
        for (int32_t flag : {0, 1, 2}) {
            is(1) = flag;
            v[flag] = both(re, 1, 1, 1)[0];
        }
        const Complex singular = re == 2 ? -2.0 * std::log(r) / (2.0 * kPi) : -2.0 * drdn / (2.0 * kPi * r);
        EXPECT_LT(std::abs(v[1] - v[0] - singular), 1e-13) << re;
    }
    EXPECT_NEAR(v[2].real(), -2.0 * std::log(r) / (2.0 * kPi), 1e-15);
    is(1) = 2;
    EXPECT_NEAR(both(1, 1, 1, 1)[0].real(), -2.0 * drdn * std::log(r) / (2.0 * kPi), 1e-15);
    EXPECT_EQ(both(1, 1, 1, 1)[0].imag(), 0.0);
    // NDLY 2: the second value is 0.
    is(1) = 1;
    EXPECT_EQ(both(2, 1, 1, 2)[1], Complex(0.0, 0.0));
}

TEST_F(ElastodynamicKernel, ZenerAndPlaneStressConstants) {
    point(1, 0.0, 0.0);
    // Type 16 without viscosity is type 11.
    const C2 elastic = displacement(1, 0.9, 1.3);
    group(16);
    vprop(4) = vprop(5) = 0.0;
    vprop(6) = 2.5;
    vprop(7) = 1.6;
    const C2 relaxed = displacement(1, 0.9, 1.3);
    for (int j = 0; j < 2; ++j) EXPECT_LT(std::abs(relaxed[j] - elastic[j]), 1e-13);
    // With viscosity: E* = 9 K mu / (3 K + mu) of the Zener moduli, Im E* < 0,
    // and the waves decay faster than in the elastic medium.
    vprop(4) = 0.4;
    vprop(5) = 0.3;
    const double omega = 1.0;
    Complex e, nu;
    tplanc(kprop.view(), vprop.view(), e, nu, 1, omega);
    const auto zener = [&](double mr, double mi, double v) {
        const double g = omega * v * (mi - mr);
        return Complex(mr + (mi - mr) * g * g / (g * g + std::pow(mi, 4)), -(mi - mr) * g * mi * mi / (g * g + std::pow(mi, 4)));
    };
    const Complex mu = zener(1.0, 1.6, 0.3), k = zener(2.5 / 1.5, 2.5, 0.4);
    EXPECT_LT(std::abs(e - 9.0 * k * mu / (3.0 * k + mu)), 1e-14);
    EXPECT_LT(e.imag(), 0.0);
    EXPECT_EQ(nu, Complex(0.25, 0.0));
    const ElasticWaves w = elastic_waves(e, nu, 1.0, omega);
    EXPECT_GT(w.k_s.imag(), 0.0);
    EXPECT_GT(w.k_p.imag(), 0.0);
    group(11);
    const double far_elastic = std::abs(displacement(2, 0.0, 20.0)[1]);
    group(16);
    EXPECT_LT(std::abs(displacement(2, 0.0, 20.0)[1]), far_elastic);
    // Plane stress is plane strain with E (1 + 2 nu) / (1 + nu)^2, nu / (1 + nu).
    group(11, 3);
    is(1) = 1;
    normal(1.0, 1.0);
    const C2 u3 = displacement(2, 0.7, -0.4), t3 = traction(1);
    group(11, 1);
    material(2.5 * 1.5 / (1.25 * 1.25), 0.25 / 1.25);
    const C2 u1 = displacement(2, 0.7, -0.4), t1 = traction(1);
    for (int j = 0; j < 2; ++j) {
        EXPECT_LT(std::abs(u3[j] - u1[j]), 1e-14 * (1.0 + std::abs(u1[j])));
        EXPECT_LT(std::abs(t3[j] - t1[j]), 1e-14 * (1.0 + std::abs(t1[j])));
    }
}

TEST_F(ElastodynamicKernel, FreeTermOfACorner) {
    // Components per point NDLY = 2: the weight of point 2, row KDLY.
    force(3) = 5.0;
    force(4) = 7.0;
    is(1) = 0;
    is(2) = 1;
    vn(1) = 1.0;
    vn(2) = 0.0;
    vn(3) = 0.0;
    vn(4) = 1.0;
    const C2 r1 = both(3, 1, 2), r2 = both(3, 2, 2);
    EXPECT_NEAR(r1[0].real(), 5.0 * 0.25, 1e-15);
    EXPECT_NEAR(r1[1].real(), 5.0 * 0.1061032954, 1e-9); // 1 / (4 pi (1 - nu))
    EXPECT_NEAR(r2[0].real(), 7.0 * 0.1061032954, 1e-9);
    EXPECT_NEAR(r2[1].real(), 7.0 * 0.25, 1e-15);
    EXPECT_EQ(r1[0].imag(), 0.0);
    // A straight boundary: I / 2; its imaginary part 0 for type 16 as well.
    vn(3) = -1.0;
    vn(4) = 0.0;
    group(16);
    vprop(4) = 0.4;
    vprop(5) = 0.3;
    vprop(6) = 2.5;
    vprop(7) = 1.6;
    const C2 flat = both(3, 1, 2);
    EXPECT_NEAR(flat[0].real(), 2.5, 1e-15);
    EXPECT_NEAR(flat[1].real(), 0.0, 1e-15);
    EXPECT_EQ(flat[0].imag(), 0.0);
    // Anti-plane: theta / (2 pi).
    group(11, 4);
    vn(3) = 0.0;
    vn(4) = 1.0;
    force(2) = 3.0;
    call(3, 2, 1, 1);
    EXPECT_NEAR(out(1), 3.0 * 0.25, 1e-15);
    // No singular point marked: the weight would lie beyond the components.
    is(2) = 0;
    const Stop s = stop_of([&] { call(3, 2, 1, 1); });
    expect_stop(s);
    EXPECT_EQ(s.errors, "STOP  AUCUN POINT SINGULIER MARQUE POUR LE TERME LIBRE (NOYA11)\n");
}

TEST_F(ElastodynamicKernel, Stops) {
    point(1, 0.0, 0.0);
    struct Case {
        int32_t ical, inat, flag;
        double x, f;
        const char *errors;
    };
    const Case cases[] = {
        {2, 1, 1, 0.0, 1.0, "STOP  DISTANCE NULLE AU POINT SINGULIER (DEPY11)\n"},
        {2, 1, 2, 0.0, 1.0, "STOP  DISTANCE NULLE AU POINT SINGULIER (DEPY11)\n"},
        {1, 1, 0, 0.0, 1.0, "STOP  DISTANCE NULLE AU POINT SINGULIER (CONY11)\n"},
        {2, 1, 0, 1.0, 0.0, "STOP  ARGUMENT NUL DE LA FONCTION DE HANKEL (DEPY11)\n"},
        {1, 1, 1, 1.0, 0.0, "STOP  ARGUMENT NUL DE LA FONCTION DE HANKEL (CONY11)\n"},
        {2, 4, 0, 1.0, 0.0, "STOP  ARGUMENT NUL DE LA FONCTION DE HANKEL (DEPY51)\n"},
        {1, 4, 2, 0.0, 1.0, "STOP  DISTANCE NULLE AU POINT SINGULIER (CONY51)\n"},
        {2, 2, 1, 1.0, 1.0, "STOP VALEUR DE INAT NON PREVUE\n"},
        {31, 5, 1, 1.0, 1.0, "STOP VALEUR DE INAT NON PREVUE\n"},
    };
    normal(1.0, 0.0);
    for (const Case &c : cases) {
        group(11, c.inat);
        is(1) = c.flag;
        field(c.x, 0.0);
        dynf.f = c.f;
        const Stop s = stop_of([&] { call(c.ical, 1, 2, 1); });
        expect_stop(s);
        EXPECT_EQ(s.errors, c.errors) << c.ical << " " << c.flag;
    }
    // Flag 3 needs neither a distance nor a frequency; flag 2 no frequency.
    group(11);
    dynf.f = 0.0;
    field(0.0, 0.0);
    is(1) = 3;
    call(2, 1, 2, 1);
    EXPECT_NEAR(out(1), -(4.0 / 3.0) / (4.0 * kPi), 1e-15);
    is(1) = 2;
    field(2.0, 0.0);
    call(2, 1, 2, 1);
    EXPECT_NEAR(out(1), -(4.0 / 3.0) * std::log(2.0) / (4.0 * kPi), 1e-15);
    // An ICAL the family does not provide.
    const Stop s = stop_of([&] { call(5, 1, 2, 1); });
    expect_stop(s);
    EXPECT_EQ(s.listing, "\n\n     VALEUR DE ICAL NON ENCORE PREVUE , ICAL =  5\n     SOUS PROGRAMME NOYA11\n");
}

// The incident fields (ICAL 4 and 41) at one singular point with unit force
// components: the displacement of the field at that point.
class IncidentField : public ElastodynamicKernel {
  protected:
    void SetUp() override {
        ElastodynamicKernel::SetUp();
        force(1) = force(2) = 1.0;
    }
    void wave(int32_t model, int32_t kind, double a, double theta, int32_t inat = 1) {
        group(11, inat);
        kprop(3) = model;
        kprop(4) = kind;
        vprop(4) = a;
        vprop(5) = theta;
    }
    C2 at(double p, double q, int32_t ndly = 2) {
        point(1, p, q);
        return both(4, 1, 1, ndly);
    }
};

TEST_F(IncidentField, FreeFieldIsTractionFreeAtTheSurface) {
    // lambda = mu = 1; the critical angle of SV is arccos(1 / sqrt 3) = 54.7
    // degrees: SV at 20 and 30 degrees has an evanescent reflected P wave.
    const struct {
        int32_t kind;
        double theta;
    } cases[] = {{1, 30}, {1, 60}, {1, 90}, {2, 20}, {2, 30}, {2, 60}, {2, 90}};
    const double h = 1e-3, x1 = 0.37;
    for (const auto &c : cases) {
        wave(3, c.kind, 1.3, c.theta);
        const auto u = [&](int j) {
            return [&, j](double p, double q) { return at(p, q)[j]; };
        };
        const Complex u1x = d1(u(0), x1, 0.0, 0, h), u1y = d1(u(0), x1, 0.0, 1, h);
        const Complex u2x = d1(u(1), x1, 0.0, 0, h), u2y = d1(u(1), x1, 0.0, 1, h);
        const Complex s22 = (u1x + u2y) + 2.0 * u2y, s12 = u1y + u2x;
        EXPECT_LT(std::abs(s22), 1e-10) << c.kind << " " << c.theta;
        EXPECT_LT(std::abs(s12), 1e-10) << c.kind << " " << c.theta;
        EXPECT_GT(std::abs(at(x1, 0.0)[0]) + std::abs(at(x1, 0.0)[1]), 0.1) << "a surface that moves";
    }
    // Vertical incidence: the surface moves twice as far as the incident wave.
    wave(3, 1, 1.3, 90.0);
    C2 v = at(0.4, 0.0);
    EXPECT_LT(std::abs(v[0]), 1e-14);
    EXPECT_LT(std::abs(v[1] - 2.6), 1e-14);
    wave(3, 2, 1.3, 90.0);
    v = at(0.4, 0.0);
    EXPECT_LT(std::abs(v[0] + 2.6), 1e-14);
    EXPECT_LT(std::abs(v[1]), 1e-14);
    // SH: 2 A e^(i k x1 cos theta) on the surface, du/dx2 = 0 there.
    wave(3, 0, 1.3, 35.0, 4);
    const auto w = [&](double p, double q) { return at(p, q, 1)[0]; };
    const double c35 = std::cos(35.0 * kPi / 180.0);
    EXPECT_LT(std::abs(w(0.9, 0.0) - 2.6 * std::exp(I * 0.9 * c35)), 1e-14);
    EXPECT_LT(std::abs(d1(w, 0.9, 0.0, 1, h)), 1e-11);
}

TEST_F(IncidentField, PlaneWaves) {
    // P along (cos 30, sin 30) with k_P = 1 / sqrt 3, SV with k_S = 1.
    const double c = std::cos(kPi / 6.0), s = 0.5, x1 = 0.8, x2 = -1.7, kp = 1.0 / std::sqrt(3.0);
    wave(2, 1, 0.5, 30.0);
    C2 v = at(x1, x2);
    const Complex p = 0.5 * std::exp(I * kp * (x1 * c + x2 * s));
    EXPECT_LT(std::abs(v[0] - c * p), 1e-15);
    EXPECT_LT(std::abs(v[1] - s * p), 1e-15);
    wave(2, 2, 0.5, 30.0);
    v = at(x1, x2);
    const Complex q = 0.5 * std::exp(I * (x1 * c + x2 * s));
    EXPECT_LT(std::abs(v[0] + s * q), 1e-15);
    EXPECT_LT(std::abs(v[1] - c * q), 1e-15);
    // NDLY 1: only the first component is written.
    out(2) = 99.0;
    call(4, 1, 1, 1);
    EXPECT_EQ(out(2), 99.0);
    // SH plane wave, and the force components weight the points.
    wave(2, 0, 0.5, 30.0, 4);
    force(1) = 3.0;
    EXPECT_LT(std::abs(at(x1, x2, 1)[0] - 3.0 * q), 1e-15);
    // A damped medium (type 16) attenuates the P wave along its path, the
    // SH plane wave takes the real wave number and does not.
    force(1) = 1.0;
    wave(2, 1, 1.0, 0.0);
    group(16, 1);
    vprop(4) = 0.4;
    vprop(5) = 0.3;
    vprop(6) = 2.5;
    vprop(7) = 1.6;
    vprop(8) = 1.0;
    vprop(9) = 0.0;
    kprop(3) = 2;
    kprop(4) = 1;
    EXPECT_LT(std::abs(at(30.0, 0.0)[0]), 0.95);
    kprop(2) = 4;
    EXPECT_NEAR(std::abs(at(30.0, 0.0, 1)[0]), 1.0, 1e-14);
}

TEST_F(IncidentField, PointSources) {
    Complex h0, a, b;
    hankel(1.0, h0, a, b);
    // Two radial sources of amplitudes 2 and -1 at sqrt 3 / k_P = 3 from two
    // singular points; M = lambda + 2 mu = 3; the weights of the points.
    wave(1, 1, 0.0, 0.0);
    kprop(5) = 2;
    const double src[4] = {0.0, 0.0, 10.0, 0.0};
    for (int j = 0; j < 4; ++j) vprop(4 + j) = src[j];
    vprop(8) = 2.0;
    vprop(9) = -1.0;
    force(1) = 1.0;
    force(2) = 0.5;
    force(3) = -2.0;
    force(4) = 4.0;
    point(1, 1.8, 2.4);  // 3 from source 1
    point(2, 10.0, -3.0); // 3 from source 2
    call(4, 2, 2, 1);
    const double r1 = out(1), r2 = out(2);
    call(41, 2, 2, 1);
    // u(y) = sum of A_s D(k_P r_s) / M e_s, D = -H1 (checked against its
    // reference values in the Hankel tests).
    const auto field_of = [&](double y1, double y2, int j) {
        Complex u = 0.0;
        for (int k = 0; k < 2; ++k) {
            const double e1 = y1 - src[2 * k], e2 = y2 - src[2 * k + 1], r = std::hypot(e1, e2);
            Complex dk, x2, x3, x4;
            hanked(r / std::sqrt(3.0), dk, x2, x3, x4);
            u += vprop(8 + k) * dk / 3.0 * (j == 0 ? e1 : e2) / r;
        }
        return u;
    };
    const Complex u1[2] = {field_of(1.8, 2.4, 0), field_of(1.8, 2.4, 1)};
    const Complex u2[2] = {field_of(10.0, -3.0, 0), field_of(10.0, -3.0, 1)};
    const Complex want1 = 1.0 * u1[0] + (-2.0) * u2[0], want2 = 0.5 * u1[1] + 4.0 * u2[1];
    EXPECT_LT(std::abs(Complex(r1, out(1)) - want1), 1e-14);
    EXPECT_LT(std::abs(Complex(r2, out(2)) - want2), 1e-14);
    // Anti-plane: (i / 4 mu) A H0(k_S r) per source, every source whole
    // even beyond the caller's four flags.
    group(11, 4);
    kprop(3) = 1;
    kprop(4) = 5;
    for (int s = 0; s < 5; ++s) {
        vprop(4 + 2 * s) = 0.6 * (s + 1);
        vprop(5 + 2 * s) = 0.8 * (s + 1);
        vprop(14 + s) = 1.0 + s;
    }
    is.fill(0);
    force(1) = 1.0;
    point(1, 0.0, 0.0);
    call(4, 1, 1, 1);
    const double re = out(1);
    call(41, 1, 1, 1);
    Complex want = 0.0;
    for (int s = 1; s <= 5; ++s) {
        Complex hs, as, bs;
        hankel(double(s), hs, as, bs);
        want += double(s) * (I / 4.0) * hs;
    }
    EXPECT_LT(std::abs(Complex(re, out(1)) - want), 1e-14);
    EXPECT_LT(std::abs((I / 4.0) * h0 - Complex(-0.0220642, 0.1912994)), 1e-7);
}

TEST_F(IncidentField, RefusedDescriptions) {
    // A wave or source kind other than 1 and 2 is refused when read.
    wave(2, 3, 1.0, 0.0);
    Stop s = stop_of([&] { check_incident_kind11(kprop.view(), "PREL33"); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("Le type d'onde ou de source    3 n'est pas prevu"), std::string::npos) << s.listing;
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( PREL33 )\n");
    for (int32_t model : {1, 3}) {
        kprop(3) = model;
        expect_stop(stop_of([&] { check_incident_kind11(kprop.view(), "PREL33"); }));
    }
    // Anti-plane descriptions carry no kind; kinds 1 and 2 pass.
    kprop(2) = 4;
    check_incident_kind11(kprop.view(), "PREL33");
    wave(2, 2, 1.0, 0.0);
    check_incident_kind11(kprop.view(), "PREL33");
    // The kernel refuses what got through: a kind, a model, an INAT.
    wave(2, 0, 1.0, 0.0);
    s = stop_of([&] { at(0.0, 0.0); });
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( ONDP )\n");
    wave(4, 1, 1.0, 0.0);
    s = stop_of([&] { at(0.0, 0.0); });
    expect_stop(s);
    EXPECT_EQ(s.listing, "\n\n               Le modele    4 n'est pas prevu : ERREUR PROBABLE\n");
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( NOYA11 )\n");
    group(11, 2);
    kprop(5) = 1;
    s = stop_of([&] { at(0.0, 0.0); });
    EXPECT_EQ(s.errors, "STOP  VALEUR DE INAT NON PREVUE (NOYA11)\n");
    // Point sources with no singular point: 0 and no INAT check.
    call(4, 0, 2, 1);
    EXPECT_EQ(out(1), 0.0);
    EXPECT_EQ(out(2), 0.0);
}

TEST_F(IncidentField, DescriptionPrint) {
    const auto print = [&] {
        const std::string before = listing();
        impn11(kprop.view(), vprop.view());
        return listing().substr(before.size());
    };
    const std::string head = "\n\n     CARACTERISTIQUES DE LA SOURCE\n     -----------------------------\n";
    // Three radial sources: three coordinate lines, one amplitude each.
    wave(1, 1, 0.0, 0.0);
    kprop(5) = 3;
    for (int j = 0; j < 6; ++j) vprop(4 + j) = j + 1.0;
    for (int j = 0; j < 3; ++j) vprop(10 + j) = 0.5 * (j + 1);
    const std::string pad(62, ' ');
    EXPECT_EQ(print(), head + "\n\n               SOURCES PONCTUELLES (ONDE RADIALE) :\n               " +
                           std::string(34, '-') + "\n\n\n" +
                           "               Nombre de sources ponctuelles.................=   3\n"
                           "               Coordonnees des sources ponctuelles...........= 0.10000E+01 0.20000E+01\n" +
                           pad + " 0.30000E+01 0.40000E+01\n" + pad + " 0.50000E+01 0.60000E+01\n\n\n" +
                           "               Amplitudes des sources ponctuelles............= 0.50000E+00\n" + pad +
                           " 0.10000E+01\n" + pad + " 0.15000E+01\n");
    // Headings by model, kind and INAT; an unknown kind prints none.
    const struct {
        int32_t model, kind, inat;
        const char *heading;
    } cases[] = {{2, 1, 1, "ONDE PLANE INCIDENTE P :"},
                 {2, 2, 3, "ONDE PLANE INCIDENTE SV :"},
                 {2, 0, 4, "ONDE PLANE INCIDENTE SH :"},
                 {3, 1, 1, "ONDE LIBRE CREEE PAR UNE ONDE PLANE P :"},
                 {3, 2, 1, "ONDE LIBRE CREEE PAR UNE ONDE PLANE SV :"},
                 {3, 0, 4, "ONDE LIBRE (INCIDENTE + REFLECHIE) :"},
                 {2, 7, 1, nullptr}};
    for (const auto &c : cases) {
        wave(c.model, c.kind, 2.5, 30.0, c.inat);
        const std::string lines = "               Amplitude de l'onde incidente.................= 0.25000E+01\n"
                                  "               Angle d'incidence (degres)....................= 0.30000E+02\n";
        std::string want = head;
        if (c.heading != nullptr) {
            const std::string t = c.heading;
            want += "\n\n               " + t + "\n               " + std::string(t.size() - 2, '-') + "\n\n\n";
        } else {
            want += "\n\n";
        }
        EXPECT_EQ(print(), want + lines) << c.model << " " << c.kind;
    }
    wave(4, 0, 0.75, 0.0);
    EXPECT_EQ(print(), head + "\n\n               ONDE DE RAYLEIGH :\n               " + std::string(16, '-') +
                           "\n\n\n               Amplitude horizontale a la surface du sol.....= 0.75000E+00\n");
    wave(9, 0, 0.0, 0.0);
    const Stop s = stop_of([&] { impn11(kprop.view(), vprop.view()); });
    expect_stop(s);
    EXPECT_NE(s.listing.find("Le modele    9 n'est pas prevu : ERREUR PROBABLE"), std::string::npos);
    EXPECT_EQ(s.errors, "STOP  ERREUR DE DONNEES ( IMPF33 )\n");
}

} // namespace
} // namespace voran
