// Kernel type 1 under INAT 2, one Fourier harmonic of an axisymmetric body,
// against the 3D Kelvin solution integrated around the ring of the singular
// point (a fine trapezoidal rule) and along its tangent segment.
#include "tests/boundary/kernel_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace voran {
namespace {

using testing::kelvin_t;
using testing::kelvin_u;
using testing::kPi;
using testing::Vec3;

constexpr double kE = 2.0, kNu = 0.3, kMu = 2.0 / 2.6;

// The harmonic n of the ring's field by the trapezoidal rule over the whole
// ring: radial and axial components as cosine terms, circumferential as
// sine terms (cosine series of the loads).
Vec3 ring_reference(bool traction, int32_t n, double rho, double y, double x1, double x2, const Vec3 &normal,
                    int32_t kdly) {
    const int m = 10000;
    const double h = 2.0 * kPi / m;
    const Vec3 p = {x1, x2, 0.0};
    Vec3 sum = {0.0, 0.0, 0.0};
    const auto k3 = [&](const Vec3 &s, int k) {
        return traction ? kelvin_t(s, p, normal, kNu, k) : kelvin_u(s, p, kMu, kNu, k);
    };
    for (int i = 0; i < m; ++i) {
        const double t = h * i, ct = std::cos(t), st = std::sin(t), cn = std::cos(n * t), sn = std::sin(n * t);
        const Vec3 q = {rho * ct, y, rho * st};
        const Vec3 r1 = k3(q, 1), r2 = k3(q, 2), r3 = k3(q, 3);
        for (int j = 0; j < 3; ++j) {
            double v = 0.0;
            if (kdly == 1) v = (ct * r1[j] + st * r3[j]) * (j < 2 ? cn : -sn);
            if (kdly == 2) v = r2[j] * (j < 2 ? cn : -sn);
            if (kdly == 3) v = (ct * r3[j] - st * r1[j]) * (j < 2 ? sn : cn);
            sum[j] += h * v;
        }
    }
    return sum;
}

class AxisymmetricKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        material(kE, kNu);
    }
    // Row kdly of harmonic n for one ring (rho, y) with the load f, at (x1, x2).
    Vec3 row(int32_t ical, int32_t n, double rho, double y, double x1, double x2, int32_t kdly, int32_t part = 1,
             double f = 1.0) {
        group(1, 2, n, 1);
        point(1, rho, y);
        field(x1, x2);
        is(1) = part;
        force(1) = force(2) = force(3) = 0.0;
        force(kdly) = f;
        call(ical, 1, 3, kdly);
        return result();
    }
    // The largest difference from the reference, absolute and relative to
    // the row's largest component, over the rows of harmonics 0 and 1 at one
    // field point.
    struct Difference {
        double absolute, relative;
    };
    Difference ring_difference(bool traction, double x1, double x2, const Vec3 &n3) {
        Difference worst{0.0, 0.0};
        for (int32_t n : {0, 1})
            for (int32_t kdly = 1; kdly <= 3; ++kdly) {
                normal(n3[0], n3[1]);
                const Vec3 got = row(traction ? 1 : 2, n, 1.0, 0.25, x1, x2, kdly);
                const Vec3 want = ring_reference(traction, n, 1.0, 0.25, x1, x2, n3, kdly);
                const double scale = std::max({std::abs(want[0]), std::abs(want[1]), std::abs(want[2])});
                for (int j = 0; j < 3; ++j) {
                    worst.absolute = std::max(worst.absolute, std::abs(got[j] - want[j]));
                    worst.relative = std::max(worst.relative, std::abs(got[j] - want[j]) / scale);
                }
            }
        return worst;
    }
};

// The differences come from the ring rule (8 Gauss points on the half ring
// after the tangent segment is taken out), so they fall as the field point
// moves away from the ring; they are printed for the record.
TEST_F(AxisymmetricKernel, RingsAgreeWithTheHarmonicsOfTheKelvinSolution) {
    // Field points at distances rho / 2, rho and 2 rho from the ring of
    // radius 1, in two directions of the meridian plane.
    const double dirs[][2] = {{0.5, std::sqrt(3.0) / 2.0}, {0.0, -1.0}};
    const Vec3 n3 = {0.8, 0.6, 0.0};
    for (bool traction : {false, true})
        for (const auto &d : dirs) {
            Difference previous{1.0, 1.0};
            for (double dist : {0.5, 1.0, 2.0}) {
                const Difference diff = ring_difference(traction, 1.0 + dist * d[0], 0.25 + dist * d[1], n3);
                std::printf("ring %-12s dir (%.3f, %.3f) distance %.1f: absolute %.3e, relative %.3e\n",
                            traction ? "traction" : "displacement", d[0], d[1], dist, diff.absolute, diff.relative);
                EXPECT_LT(diff.absolute, previous.absolute) << traction << " " << dist;
                EXPECT_LT(diff.relative, 0.05) << traction << " " << dist;
                previous = diff;
            }
        }
}

// The closed-form tangent segment against the Kelvin solution integrated
// along the segment (length 2 pi rho, per unit angle) by Simpson's rule.
TEST_F(AxisymmetricKernel, TangentSegmentsAreTheKelvinSolutionAlongTheSegment) {
    const double rho = 1.5, y = 0.25;
    const Vec3 n3 = {0.6, -0.8, 0.0};
    const double fields[][2] = {{2.0, 1.0}, {1.2, 0.1}, {4.0, -3.0}};
    point(1, rho, y);
    normal(2.0 * n3[0], 2.0 * n3[1]);
    const Vec3 n2 = {2.0 * n3[0], 2.0 * n3[1], 0.0};
    for (const auto &fp : fields)
        for (bool traction : {false, true})
            for (int32_t kdly = 1; kdly <= 3; ++kdly) {
                const Vec3 p = {fp[0], fp[1], 0.0};
                const int m = 20000;
                const double h = 2.0 * kPi / m;
                Vec3 want = {0.0, 0.0, 0.0};
                for (int i = 0; i <= m; ++i) {
                    const double t = -kPi + h * i, w = (i == 0 || i == m) ? 1.0 : (i % 2 ? 4.0 : 2.0);
                    const Vec3 l = {rho, y, rho * t};
                    const Vec3 k3 = traction ? kelvin_t(l, p, n2, kNu, kdly) : kelvin_u(l, p, kMu, kNu, kdly);
                    for (int j = 0; j < 3; ++j) want[j] += w * h / 3.0 * k3[j];
                }
                field(fp[0], fp[1]);
                is(1) = 1;
                force(1) = force(2) = force(3) = 0.0;
                force(kdly) = 2.0;
                if (traction)
                    cony1t(xs.view(), x.view(), vn.view(), out.view(), kNu, vprop.view().at(noya.noya6 + 1), 1,
                           is.view(), kdly);
                else
                    depy1t(xs.view(), x.view(), out.view(), kE, kNu, vprop.view().at(noya.noya6 + 1), 1, is.view(),
                           kdly);
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(out(j + 1), 2.0 * want[j], 1e-10) << traction << " " << kdly << " " << j;
            }
}

// IS 2 and 3 give the plane singular pieces over rho (the plane Kelvin
// kernel in the meridian rows, the Laplace one with conductivity mu in the
// circumferential row); IS 0 the whole kernel less IS 2.
TEST_F(AxisymmetricKernel, SingularPiecesAreThePlaneKernelsOverTheRadius) {
    const double rho = 2.0, y = 0.5, x1 = 2.6, x2 = 1.3;
    const double r = std::hypot(x1 - rho, x2 - y), d = 8.0 * kPi * kMu * (1.0 - kNu);
    const double n[2] = {0.6, 0.8};
    const double rh[2] = {(x1 - rho) / r, (x2 - y) / r};
    const double drdn = rh[0] * n[0] + rh[1] * n[1];
    normal(n[0], n[1]);
    for (int32_t kdly = 1; kdly <= 3; ++kdly) {
        // Displacement: (4 nu - 3) ln r / D in row k <= 2, -ln r / (2 pi mu) in row 3.
        const double du = kdly < 3 ? (4.0 * kNu - 3.0) / d : -1.0 / (2.0 * kPi * kMu);
        Vec3 u2 = row(2, 0, rho, y, x1, x2, kdly, 2), u3 = row(2, 0, rho, y, x1, x2, kdly, 3);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(u2[j - 1], j == kdly ? du * std::log(r) / rho : 0.0, 1e-14) << kdly << j;
            EXPECT_NEAR(u3[j - 1], j == kdly ? du / rho : 0.0, 1e-14) << kdly << j;
        }
        // Traction: the plane Kelvin traction, or -dr/dn / (2 pi r), over rho.
        Vec3 t2;
        if (kdly < 3) {
            for (int j = 1; j <= 2; ++j)
                t2[j - 1] = -(drdn * ((1.0 - 2.0 * kNu) * (j == kdly) + 2.0 * rh[j - 1] * rh[kdly - 1]) +
                              (1.0 - 2.0 * kNu) * (rh[j - 1] * n[kdly - 1] - rh[kdly - 1] * n[j - 1])) /
                            (4.0 * kPi * (1.0 - kNu) * r * rho);
            t2[2] = 0.0;
        } else {
            t2 = {0.0, 0.0, -drdn / (2.0 * kPi * r * rho)};
        }
        const Vec3 got2 = row(1, 0, rho, y, x1, x2, kdly, 2), got3 = row(1, 0, rho, y, x1, x2, kdly, 3);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(got2[j], t2[j], 1e-14) << kdly << j;
            EXPECT_NEAR(got3[j], t2[j] * r, 1e-14) << kdly << j;
        }
        for (int32_t ical : {1, 2})
            for (int32_t n_h : {0, 1, 3}) {
                const Vec3 whole = row(ical, n_h, rho, y, x1, x2, kdly, 1), rest = row(ical, n_h, rho, y, x1, x2, kdly, 0),
                           part = row(ical, n_h, rho, y, x1, x2, kdly, 2);
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(rest[j] + part[j], whole[j], 1e-14) << ical << n_h << kdly;
            }
    }
}

// A singular point on the axis is one 3D load: harmonic 0 of the axial
// load, harmonic 1 of the radial and circumferential ones.
TEST_F(AxisymmetricKernel, APointOnTheAxisIsOne3DLoad) {
    const double y = 0.5, x1 = 0.8, x2 = -0.1;
    const Vec3 q = {0.0, y, 0.0}, p = {x1, x2, 0.0}, n3 = {0.6, 0.8, 0.0};
    normal(n3[0], n3[1]);
    for (int32_t ical : {1, 2}) {
        const auto k3 = [&](int k) { return ical == 1 ? kelvin_t(q, p, n3, kNu, k) : kelvin_u(q, p, kMu, kNu, k); };
        const Vec3 axial = row(ical, 0, 0.0, y, x1, x2, 2);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(axial[j], 2.0 * kPi * k3(2)[j], 1e-13) << ical << j;
        for (int32_t kdly : {1, 3}) EXPECT_EQ(row(ical, 0, 0.0, y, x1, x2, kdly), (Vec3{0.0, 0.0, 0.0}));
        const Vec3 radial = row(ical, 1, 0.0, y, x1, x2, 1), hoop = row(ical, 1, 0.0, y, x1, x2, 3);
        const Vec3 want = {kPi * k3(1)[0], kPi * k3(1)[1], -kPi * k3(3)[2]};
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(radial[j], want[j], 1e-13) << ical << j;
            EXPECT_NEAR(hoop[j], -want[j], 1e-13) << ical << j;
        }
        EXPECT_EQ(row(ical, 1, 0.0, y, x1, x2, 2), (Vec3{0.0, 0.0, 0.0}));
        for (int32_t kdly = 1; kdly <= 3; ++kdly) EXPECT_EQ(row(ical, 2, 0.0, y, x1, x2, kdly), (Vec3{0.0, 0.0, 0.0}));
        // IS -1 removes the point, on the axis and off it; IS 4 is refused by
        // the 3D kernel on the axis and gives nothing off it.
        for (int32_t kdly = 1; kdly <= 3; ++kdly) {
            EXPECT_EQ(row(ical, 0, 0.0, y, x1, x2, kdly, -1), (Vec3{0.0, 0.0, 0.0}));
            EXPECT_EQ(row(ical, 1, 1.0, y, x1, x2, kdly, -1), (Vec3{0.0, 0.0, 0.0}));
            EXPECT_EQ(row(ical, 1, 1.0, y, x1, x2, kdly, 4), (Vec3{0.0, 0.0, 0.0}));
        }
        const Stop s = stop_of([&] { row(ical, 0, 0.0, y, x1, x2, 2, 4); });
        expect_stop(s);
        EXPECT_EQ(s.errors, ical == 1 ? "STOP VALEUR DE IS NON CONNUE (CONY2)\n" : "STOP VALEUR DE IS NON CONNUE (DEPY2)\n");
    }
}

// The traction and displacement kernels would treat harmonic -1 on the
// axis differently; both refuse a negative harmonic by name.
TEST_F(AxisymmetricKernel, NegativeHarmonicsAreRefused) {
    normal(1.0, 0.0);
    for (int32_t ical : {1, 2})
        for (int32_t n : {-1, -3})
            for (double rho : {0.0, 1.0}) {
                const Stop s = stop_of([&] { row(ical, n, rho, 0.0, 0.5, 0.5, 1); });
                expect_stop(s);
                EXPECT_EQ(s.listing, "\n\n     VALEUR DE L'HARMONIQUE NON PREVUE , N =" + fformat1("(I3)", n) +
                                         "\n     SOUS PROGRAMME " + (ical == 1 ? "CONY1A" : "DEPY1A") + "\n")
                    << ical << " " << n << " " << rho;
            }
}

// Off the axis the plane free term, theta / (2 pi) circumferentially; on
// the axis f -/+ g from the edge a: f = (1 + a2) / 2, g = a2 a1^2 / (4 (1 - nu)).
TEST_F(AxisymmetricKernel, FreeTerms) {
    force(1) = force(2) = force(3) = 1.0;
    is(1) = 1;
    const auto corner = [&](int32_t n, double rho, double a1, double a2, double b1, double b2, int32_t kdly) {
        group(1, 2, n, 1);
        point(1, rho, 0.0);
        vn(1) = a1, vn(2) = a2, vn(3) = b1, vn(4) = b2;
        out.fill(7.0);
        call(3, 1, 3, kdly);
        return result();
    };
    // Off the axis, the right-angled corner: 1/4 and 1 / (4 pi (1 - nu)).
    const double off = 1.0 / (4.0 * kPi * (1.0 - kNu));
    const Vec3 want[] = {{0.25, off, 0.0}, {off, 0.25, 0.0}, {0.0, 0.0, 0.25}};
    for (int32_t kdly = 1; kdly <= 3; ++kdly) {
        const Vec3 c = corner(2, 1.0, 1.0, 0.0, 0.0, 1.0, kdly);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(c[j], want[kdly - 1][j], 1e-15) << kdly << j;
    }
    // On the axis, the edge along the diagonal (1, 1): f = 0.8535534, g = 0.1262691 at nu = 0.3.
    const double h = std::sqrt(0.5), f = (1.0 + h) / 2.0, g = h * 0.5 / (4.0 * 0.7);
    EXPECT_NEAR(f - g, 0.7272843, 5e-8);
    EXPECT_NEAR(f + g / 2.0, 0.9166879, 5e-8);
    const struct {
        int32_t n, kdly;
        Vec3 cf;
    } cases[] = {{0, 1, {0, 0, 0}},         {0, 2, {0, f - g, 0}}, {0, 3, {0, 0, 0}},
                 {1, 1, {f + g / 2, 0, 0}}, {1, 2, {0, 0, 0}},     {1, 3, {0, 0, f + g / 2}},
                 {2, 1, {0, 0, 0}},         {2, 3, {0, 0, 0}}};
    for (const auto &c : cases) {
        const Vec3 got = corner(c.n, 0.0, 3.0, 3.0, 5.0, -1.0, c.kdly);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], c.cf[j], 1e-15) << c.n << " " << c.kdly << " " << j;
    }
}

} // namespace
} // namespace voran
