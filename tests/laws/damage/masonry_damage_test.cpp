// Orthotropic damage of masonry at a point: a wall pulled across its bed
// joints in plane stress against an independent solution (the damages of
// the bed and head joints, the stress), the same wall in other units, an
// evaluation-only call, a strain below every threshold, and the stops.
#include "laws/damage/damage_laws.hpp"
#include "tests/support/sandbox.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Law 22 (variant 1), frame kind 1 with TETA = 0; stresses, moduli and
// fracture energies times `scale`.
FArray<double> wall(double scale) {
    FArray<double> p(40);
    p(1) = 22;
    const double law[10] = {2.0, 0.08, 0.2, 0.01, 0.5, 0.05, 0.3, 0.02, 10, 5};
    for (int32_t k = 0; k < 10; ++k) p(2 + k) = law[k] * scale;
    const double cell[7] = {10000 * scale, 0.15, 2000 * scale, 0.2, 210, 55, 10};
    for (int32_t k = 0; k < 7; ++k) p(21 + k) = cell[k];
    return p;
}

struct Point {
    FArray<double> vari = FArray<double>(90), work = FArray<double>(100);
    Tensor stress;
    double crit = 0.0;
    int32_t error = 0, warning = 0;
};

void pull(Point &pt, FArray<double> &p, double eyy, int32_t update, int32_t kind = 3) {
    Tensor eps;
    eps(2, 2) = eyy;
    pt.crit = 0.0;
    zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), kind, update, pt.crit,
                0.0, 0.0, 0.0, 2, 1, 1);
}

TEST(Zucchinidam, WallPulledAcrossItsBedJoints) {
    for (double scale : {1.0, 1e6}) {
        FArray<double> p = wall(scale);
        Point pt;
        pull(pt, p, 2e-4, 1);
        const double tol = 1e-5;
        EXPECT_NEAR(pt.vari(20), 0.942749, tol * 0.942749) << scale;
        EXPECT_NEAR(pt.vari(21), 0.691520, tol * 0.691520) << scale;
        EXPECT_EQ(pt.vari(22), 0.0);
        EXPECT_NEAR(pt.stress(1, 1), 0.0309258 * scale, tol * 0.0309258 * scale) << scale;
        EXPECT_NEAR(pt.stress(2, 2), 0.156199 * scale, tol * 0.156199 * scale) << scale;
        EXPECT_EQ(pt.stress(3, 3), 0.0);
        EXPECT_NEAR(pt.stress(1, 2), 0.0, 1e-12 * scale);
        EXPECT_GT(pt.crit, 0.0);
        EXPECT_EQ(pt.vari(48), 0.0); // fixed frame: no angle
        EXPECT_EQ(pt.error, 0);
        // The damage operators give back the damaged stiffness of the cell:
        // (I - D) C0 = Cd, spatial (words 34 to 45) and plane (80 to 84).
        FArray<double> a(3), r(20), v0(20), vd(20), x(2);
        for (int32_t k = 1; k <= 3; ++k) a(k) = 1.0 - pt.vari(19 + k);
        zucchinimod(p.view(), a.view(), r.view(), 2);
        for (int32_t k = 2; k <= 10; ++k) vd(k) = r(k);
        zucchinimod(p.view(), a.view(), r.view(), 3);
        for (int32_t k = 2; k <= 10; ++k) v0(k) = r(k);
        for (int32_t k : {9, 10}) {
            vd(k) = vd(8);
            v0(k) = v0(8);
        }
        FArray<double> cd(36), c0(36), id(36);
        for (int32_t plane = 0; plane <= 1; ++plane) {
            elasmat(vd.view(), cd.view(), plane ? 3 : 4, 2, x.view(), 0, 0, 0, 5, 0, 1);
            elasmat(v0.view(), c0.view(), plane ? 3 : 4, 2, x.view(), 0, 0, 0, 5, 0, 1);
            const int32_t n = plane ? 3 : 6;
            for (int32_t k = 1; k <= 36; ++k) id(k) = 0.0;
            if (plane) {
                const int32_t i5[5] = {1, 1, 2, 2, 3}, j5[5] = {1, 2, 1, 2, 3};
                for (int32_t k = 0; k < 5; ++k) id(i5[k] + 3 * (j5[k] - 1)) = pt.vari(80 + k);
            } else {
                const int32_t i12[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 6},
                              j12[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6};
                for (int32_t k = 0; k < 12; ++k) id(i12[k] + 6 * (j12[k] - 1)) = pt.vari(34 + k);
            }
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j <= n; ++j) {
                    double sum = 0.0;
                    for (int32_t k = 1; k <= n; ++k)
                        sum += ((i == k ? 1.0 : 0.0) - id(i + n * (k - 1))) * c0(k + n * (j - 1));
                    EXPECT_NEAR(sum, cd(i + n * (j - 1)), 1e-9 * scale * 10000) << plane << " " << i << j;
                }
        }
    }
}

TEST(Zucchinidam, TurnedAndEllipticFramesAgree) {
    // The wall turned by 30 degrees and pulled along its turned y axis
    // damages as the wall in its own axes; the elliptic frame at a point of
    // its first axis, tilted by 30 degrees, is the same frame.
    const double t = 3.141592653589793 / 6, c = std::cos(t), s = std::sin(t);
    FArray<double> p0 = wall(1.0);
    Point ref;
    pull(ref, p0, 2e-4, 1);
    // The strain 2e-4 along (-s, c): exx = s^2 e, eyy = c^2 e, exy = -s c e.
    Tensor eps;
    eps(1, 1) = s * s * 2e-4;
    eps(2, 2) = c * c * 2e-4;
    eps(1, 2) = eps(2, 1) = -s * c * 2e-4;
    for (int32_t frame : {1, 2}) {
        FArray<double> p = wall(1.0);
        if (frame == 1) {
            p(28) = 30.0;
        } else {
            p(28) = 0.0; // XC, YC, A, B, BETA
            p(29) = 0.0;
            p(30) = 4.0;
            p(31) = 2.0;
            p(32) = 30.0;
        }
        Point pt;
        zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), 3, 1, pt.crit,
                    2 * c, 2 * s, 0.0, 2, 1, frame);
        for (int32_t k = 20; k <= 22; ++k) EXPECT_NEAR(pt.vari(k), ref.vari(k), 1e-9) << frame << " " << k;
        // The stress turns back: sigma along the pull and across it.
        const double along = s * s * pt.stress(1, 1) + c * c * pt.stress(2, 2) - 2 * s * c * pt.stress(1, 2);
        const double across = c * c * pt.stress(1, 1) + s * s * pt.stress(2, 2) + 2 * s * c * pt.stress(1, 2);
        EXPECT_NEAR(along, ref.stress(2, 2), 1e-9) << frame;
        EXPECT_NEAR(across, ref.stress(1, 1), 1e-9) << frame;
        EXPECT_NEAR(pt.vari(48), frame == 2 ? t : 0.0, 1e-14);
    }
}

TEST(Zucchinidam, PlaneStrainKeepsItsOutOfPlaneStress) {
    FArray<double> p = wall(1.0);
    Point pt;
    pull(pt, p, 2e-4, 1, 1);
    EXPECT_GT(pt.crit, 0.0);
    EXPECT_GT(pt.vari(20), 0.0);
    // sigma zz = X(2) eyy with the out-of-plane coefficients kept in 46, 47.
    EXPECT_NE(pt.vari(47), 0.0);
    EXPECT_NEAR(pt.stress(3, 3), pt.vari(47) * 2e-4, 1e-12);
}

TEST(Zucchinidam, EvaluationOnlyAndBelowThresholds) {
    FArray<double> p = wall(1.0);
    Point pt;
    pt.stress(2, 2) = 7.0;
    pull(pt, p, 2e-4, 0);
    EXPECT_GT(pt.crit, 0.0);
    for (int32_t k = 20; k <= 25; ++k) EXPECT_EQ(pt.vari(k), 0.0) << k;
    EXPECT_EQ(pt.stress(2, 2), 7.0);
    EXPECT_EQ(pt.vari(32), 0.0);
    // A small strain: criterion 0, nothing written.
    Point small;
    small.stress(2, 2) = 7.0;
    pull(small, p, 1e-6, 1);
    EXPECT_EQ(small.crit, 0.0);
    for (int32_t k = 20; k <= 45; ++k) EXPECT_EQ(small.vari(k), 0.0) << k;
    EXPECT_EQ(small.stress(2, 2), 7.0);
}

// The operators of words 34 to 45 rebuild the damaged spatial stiffness of
// the cell from the undamaged one: (I - D) C0 = Cd.
void expect_spatial_operator(const Point &pt, FArray<double> &p, int32_t ndim) {
    FArray<double> a(3), r(20), v0(20), vd(20), x(2), cd(36), c0(36);
    for (int32_t k = 1; k <= 3; ++k) a(k) = 1.0 - pt.vari(19 + k);
    zucchinimod(p.view(), a.view(), r.view(), 2);
    for (int32_t k = 2; k <= 10; ++k) vd(k) = r(k);
    zucchinimod(p.view(), a.view(), r.view(), 3);
    for (int32_t k = 2; k <= 10; ++k) v0(k) = r(k);
    elasmat(vd.view(), cd.view(), 4, ndim, x.view(), 0, 0, 0, 5, 0, 1);
    elasmat(v0.view(), c0.view(), 4, ndim, x.view(), 0, 0, 0, 5, 0, 1);
    double d[36] = {};
    const int32_t i12[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 5, 6}, j12[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6};
    for (int32_t k = 0; k < 12; ++k) d[(i12[k] - 1) + 6 * (j12[k] - 1)] = pt.vari(34 + k);
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= 6; ++k)
                sum += ((i == k ? 1.0 : 0.0) - d[(i - 1) + 6 * (k - 1)]) * c0(k + 6 * (j - 1));
            EXPECT_NEAR(sum, cd(i + 6 * (j - 1)), 1e-8) << ndim << " " << i << j;
        }
}

TEST(Zucchinidam, EnergyAndStrainVariantsInTwoAndThreeDimensions) {
    struct Case {
        int32_t variant;
        double law[10];
    };
    // Law 26: strengths, energies, compressive strengths; law 24: strengths,
    // energies, ED_0 of bricks and mortar, Ac and Bc of bricks and mortar.
    const Case cases[] = {{2, {2.0, 0.08, 0.2, 0.01, 20, 5, 0, 0, 0, 0}},
                          {4, {2.0, 0.08, 0.2, 0.01, 2e-4, 5e-5, 1.2, 1500, 1.2, 1500}}};
    for (const Case &c : cases) {
        for (int32_t ndim : {2, 3}) {
            FArray<double> p = wall(1.0);
            for (int32_t k = 0; k < 10; ++k) p(2 + k) = c.law[k];
            Point pt;
            pt.vari(3) = ndim == 2 ? 100.0 * 100.0 : 100.0 * 100.0 * 100.0; // element size
            Tensor eps;
            // Across the bed joints: model y in 2D and 3D (zero angles).
            eps(2, 2) = 4e-4;
            zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(),
                        ndim == 2 ? 3 : 4, 1, pt.crit, 0.0, 0.0, 0.0, ndim, c.variant, 1);
            EXPECT_GT(pt.crit, 0.0) << c.variant << " " << ndim;
            EXPECT_GT(pt.vari(20) + pt.vari(21) + pt.vari(22), 0.0) << c.variant << " " << ndim;
            for (int32_t k = 20; k <= 22; ++k) EXPECT_LE(pt.vari(k), 0.9999) << k;
            expect_spatial_operator(pt, p, ndim);
            for (double v : pt.stress.v) EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// The masonry axes in space are those of the plane wall: x along the bed
// joints, y across them, z normal to the wall, the model's axes at zero
// angles.  A spatial point (kind 4) at zero angles pulled across its bed
// joints (eyy = 2e-4) is the plane-strain wall of the same strain (kind 1):
// the same damages and the same normal stresses.  Turned by the fixed
// angles (30, 20, 10), whose axes are the columns of Rz Rx Rz, and pulled
// along its turned y axis h, it damages alike and its stress is the turned
// one, R sigma R^T.  An elliptic vault frame (axis along x, the ellipse of
// semi-axes 4 and 2 in the y-z plane around (0, -3.5, 0.5)) at the point
// (0.5, 0.5, 0.5) of its first semi-axis has the axes (e_y, e_z, e_x), those
// of the fixed angles (90, 90, 0): pulled along z, across its bed joints,
// it damages alike too.
TEST(Zucchinidam, FramesInSpaceAreThoseOfThePlaneWall) {
    const double e0 = 2e-4;
    FArray<double> plane_wall = wall(1.0);
    Point plane;
    pull(plane, plane_wall, e0, 1, 1);
    ASSERT_GT(plane.vari(20), 0.0);
    const auto pull_in_space = [&](FArray<double> &p, const double (&r)[3][3], int32_t frame, Point &pt) {
        // The strain e0 along the frame's y axis, the column r[.][1].
        Tensor eps;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) eps(i, j) = e0 * r[i - 1][1] * r[j - 1][1];
        zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), 4, 1, pt.crit,
                    0.5, 0.5, 0.5, 3, 1, frame);
        for (int32_t k = 20; k <= 25; ++k) EXPECT_NEAR(pt.vari(k), plane.vari(k), 1e-9) << frame << " " << k;
        // In the frame, the stress of the plane-strain wall.
        const double want[3] = {plane.stress(1, 1), plane.stress(2, 2), plane.stress(3, 3)};
        for (int32_t a = 0; a < 3; ++a)
            for (int32_t b = 0; b < 3; ++b) {
                double v = 0.0;
                for (int32_t i = 1; i <= 3; ++i)
                    for (int32_t j = 1; j <= 3; ++j) v += r[i - 1][a] * pt.stress(i, j) * r[j - 1][b];
                EXPECT_NEAR(v, a == b ? want[a] : 0.0, 1e-9) << frame << " " << a << b;
            }
    };
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    FArray<double> p = wall(1.0);
    Point own;
    pull_in_space(p, identity, 1, own);
    // Rz(30) Rx(20) Rz(10).
    const double d = 3.141592653589793 / 180;
    const double c1 = std::cos(30 * d), s1 = std::sin(30 * d), c2 = std::cos(20 * d), s2 = std::sin(20 * d);
    const double c3 = std::cos(10 * d), s3 = std::sin(10 * d);
    const double turned[3][3] = {{c1 * c3 - s1 * c2 * s3, -c1 * s3 - s1 * c2 * c3, s1 * s2},
                                 {s1 * c3 + c1 * c2 * s3, c1 * c2 * c3 - s1 * s3, -c1 * s2},
                                 {s2 * s3, s2 * c3, c2}};
    FArray<double> pt30 = wall(1.0);
    pt30(28) = 30.0;
    pt30(29) = 20.0;
    pt30(30) = 10.0;
    Point t;
    pull_in_space(pt30, turned, 1, t);
    const double vault[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    FArray<double> pv = wall(1.0);
    const double ellipse[8] = {0.0, -3.5, 0.5, 4.0, 2.0, 0.0, 0.0, 0.0};
    for (int32_t k = 0; k < 8; ++k) pv(28 + k) = ellipse[k];
    Point v;
    pull_in_space(pv, vault, 2, v);
    FArray<double> pf = wall(1.0);
    pf(28) = 90.0;
    pf(29) = 90.0;
    Point f;
    pull_in_space(pf, vault, 1, f);
}

// The cell's damages are irreversible, but the passes of its fixed point
// are not a loading path: a strain reached in one call or in forty growing
// calls (monotonic, proportional) gives the same damages and stress, for
// the shear/largest-stress variant, the energy variant and the strain
// variant, pulled and pushed across the bed joints, in plane stress and in
// space.
TEST(Zucchinidam, OneCallAndManyGrowingCallsAgree) {
    struct Case {
        int32_t variant;
        double law[10];
        double at;
    };
    const Case cases[] = {{1, {2.0, 0.08, 0.2, 0.01, 0.5, 0.05, 0.3, 0.02, 10, 5}, 2e-4},
                          {2, {2.0, 0.08, 0.2, 0.01, 20, 5, 0, 0, 0, 0}, 4e-4},
                          {2, {2.0, 0.08, 0.2, 0.01, 20, 5, 0, 0, 0, 0}, -1e-2},
                          {4, {2.0, 0.08, 0.2, 0.01, 2e-4, 5e-5, 1.2, 1500, 1.2, 1500}, 4e-4},
                          {4, {2.0, 0.08, 0.2, 0.01, 2e-4, 5e-5, 1.2, 1500, 1.2, 1500}, -6e-3}};
    for (const Case &c : cases)
        for (int32_t ndim : {2, 3}) {
            SCOPED_TRACE(std::to_string(c.variant) + " at " + std::to_string(c.at) + " ndim " + std::to_string(ndim));
            const auto run = [&](int32_t steps) {
                FArray<double> p = wall(1.0);
                for (int32_t k = 0; k < 10; ++k) p(2 + k) = c.law[k];
                Point pt;
                pt.vari(3) = ndim == 2 ? 100.0 * 100.0 : 100.0 * 100.0 * 100.0;
                for (int32_t i = 1; i <= steps; ++i) {
                    Tensor eps;
                    eps(2, 2) = c.at * i / steps;
                    zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(),
                                ndim == 2 ? 3 : 4, 0, pt.crit, 0.0, 0.0, 0.0, ndim, c.variant, 1);
                    if (pt.crit > 0.0)
                        zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(),
                                    ndim == 2 ? 3 : 4, 1, pt.crit, 0.0, 0.0, 0.0, ndim, c.variant, 1);
                }
                return pt;
            };
            const Point one = run(1), many = run(40);
            if (c.variant == 1) {
                // Each joint's threshold is its largest principal stress in
                // the cell of the final damages, and its damage the law's
                // softening of that threshold (ft 0.2, Gf 0.01, Em 2000,
                // lc 10: A = Gf Em / (lc ft^2) - 1/2 = 49.5).
                FArray<double> p = wall(1.0), v = one.vari;
                double strains[4] = {0.0, c.at, 0.0, 0.0};
                int32_t error = 0, warning = 0;
                Tensor bed, head, brick;
                zucchini_normale(p.view(), FView<double>(strains, 4), error, warning, v.view(), bed, head, brick);
                const Tensor *joints[2] = {&bed, &head};
                for (int32_t j = 0; j < 2; ++j) {
                    // The largest principal stress: the x-y block has the only shear.
                    const Tensor &t = *joints[j];
                    const double mid = (t(1, 1) + t(2, 2)) / 2, half = (t(1, 1) - t(2, 2)) / 2;
                    const double r = std::max(mid + std::hypot(half, t(1, 2)), t(3, 3));
                    EXPECT_NEAR(one.vari(23 + j), r, 2e-3 * r) << "joint " << j + 1;
                    const double d = 1 - 0.2 / r * std::exp((1 - r / 0.2) / 49.5);
                    EXPECT_NEAR(one.vari(20 + j), d, 2e-3) << "joint " << j + 1;
                }
            }
            EXPECT_GT(one.vari(20) + one.vari(21) + one.vari(22), 0.01);
            for (int32_t k = 20; k <= 22; ++k) EXPECT_NEAR(many.vari(k), one.vari(k), 2e-3) << k;
            const double scale = std::fabs(one.stress(2, 2));
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j)
                    EXPECT_NEAR(many.stress(i, j), one.stress(i, j), 2e-3 * scale) << i << j;
        }
}

class MasonryStops : public testing::Sandbox {};

TEST_F(MasonryStops, AxisymmetryAndFaria) {
    FArray<double> p = wall(1.0);
    Point pt;
    EXPECT_EQ(exit_status_of([&] { pull(pt, p, 2e-4, 1, 2); }), 1);
    EXPECT_NE(errors().find("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=22,24,25,26"), std::string::npos);
    Tensor eps;
    eps(2, 2) = 2e-4;
    EXPECT_EQ(exit_status_of([&] {
                  zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), 3, 1,
                              pt.crit, 0, 0, 0, 2, 3, 1);
              }),
              1);
    EXPECT_NE(errors().find("Le critere de Faria ne fonctionne pas avec Zuccini"), std::string::npos);
}

} // namespace
} // namespace voran
