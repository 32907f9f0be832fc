// Flat shells COT3 and COQ4 of family 5 through their element routine:
// patch tests of the membrane and of the Discrete Kirchhoff bending (a
// linear in-plane field and a quadratic deflection give their constant
// strains and curvatures), rigid motions, the drilling term, the
// transverse shears against the gradients of the moments, mass and self
// weight against their integrals, the forces of initial in-plane forces,
// the layouts of the stress options, and the routing of the option codes.
#include "families/shells/family05.hpp"
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/shell_fixture.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 1000.0, kNu = 0.3, kRho = 2.5, kH = 0.1;
using Vec = std::array<double, 3>;
using P2 = std::array<double, 2>;

// Corners in the element's own frame: node 1 at the origin and node 2 on
// the x axis for the triangle; for the quadrilateral -P1 + P2 + P3 - P4
// along x, so that these axes are the facet frames of the routines.
const std::vector<P2> kTriangle{{0.0, 0.0}, {1.7, 0.0}, {0.6, 1.3}};
const std::vector<P2> kQuad{{0.0, 0.0}, {2.2, -0.3}, {2.0, 1.5}, {0.5, 1.2}};
const std::vector<P2> kRectangle{{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.2}, {0.0, 1.2}};
const std::vector<P2> kParallelogram{{0.0, 0.0}, {2.0, 0.0}, {2.6, 1.2}, {0.6, 1.2}};

struct Shape {
    const char *type;
    const std::vector<P2> *corners;
};
const Shape kShapes[] = {{"COT3", &kTriangle}, {"COQ4", &kQuad}};

double plate_rigidity() { return kE / (1 - kNu * kNu); }

class ShellElements : public testing::ShellElementTest {
  protected:
    std::vector<P2> at;

    // A facet of the given corners in a tilted plane (or in the global xy
    // plane), thickness kH at every node unless `h` is given.
    void element(const char *type, const std::vector<P2> &corners, bool tilted = true, int32_t imp = 22,
                 std::vector<double> h = {}) {
        at = corners;
        const int32_t nnel = static_cast<int32_t>(corners.size());
        axes(tilted);
        group(imp, nnel, kRho, kE, kNu, kH);
        vprop(4) = 2.0 * kE;
        for (int32_t k = 1; k <= nnel && !h.empty(); ++k) vprop(elem.ncm + k) = h[size_t(k - 1)];
        for (int32_t k = 1; k <= nnel; ++k)
            for (int i = 0; i < 3; ++i)
                vcore(3 * (k - 1) + i + 1) = origin[i] + corners[k - 1][0] * e1[i] + corners[k - 1][1] * e2[i];
        start(nnel, type);
    }

    // The point values of stress option `imp` for the current vdle.
    void stresses(int32_t imp) {
        kprop(2) = imp;
        run(7);
    }
};

void expect_close(double got, double want, double scale, const std::string &what, double tol = 1e-9) {
    EXPECT_NEAR(got, want, tol * scale) << what;
}

// ------------------------------------------------------------ stiffness

TEST_F(ShellElements, StiffnessIsSymmetricAndFreeUnderRigidMotions) {
    for (const Shape &s : kShapes) {
        element(s.type, *s.corners);
        run(2);
        const double big = largest_term();
        for (int32_t i = 1; i <= n(); ++i)
            for (int32_t j = 1; j < i; ++j) expect_close(k(i, j), k(j, i), big, s.type, 1e-12);
        // Translations and rotations about axes in the plane of the facet,
        // about a point away from it.
        const Vec centre{0.3, -0.2, 0.5};
        for (int mode = 0; mode < 5; ++mode) {
            const Vec t = mode < 3 ? Vec{double(mode == 0), double(mode == 1), double(mode == 2)} : Vec{0, 0, 0};
            const Vec w = mode == 3 ? e1 : mode == 4 ? Vec{e1[0] + e2[0], e1[1] + e2[1], e1[2] + e2[2]} : Vec{0, 0, 0};
            for (int32_t node = 1; node <= c.inel; ++node) {
                Vec r;
                for (int i = 0; i < 3; ++i) r[i] = vcore(3 * (node - 1) + i + 1) - centre[i];
                const Vec u{t[0] + w[1] * r[2] - w[2] * r[1], t[1] + w[2] * r[0] - w[0] * r[2],
                            t[2] + w[0] * r[1] - w[1] * r[0]};
                for (int i = 0; i < 3; ++i) {
                    vdle(6 * (node - 1) + i + 1) = u[i];
                    vdle(6 * (node - 1) + i + 4) = w[i];
                }
            }
            for (double f : k_times_u()) EXPECT_NEAR(f, 0.0, 1e-11 * big) << s.type << " mode " << mode;
        }
        // A rotation about the normal loads the drilling rotations only.
        for (int32_t node = 1; node <= c.inel; ++node) {
            Vec r;
            for (int i = 0; i < 3; ++i) r[i] = vcore(3 * (node - 1) + i + 1);
            for (int i = 0; i < 3; ++i) {
                vdle(6 * (node - 1) + i + 1) = e3[(i + 1) % 3] * r[(i + 2) % 3] - e3[(i + 2) % 3] * r[(i + 1) % 3];
                vdle(6 * (node - 1) + i + 4) = e3[i];
            }
        }
        const std::vector<double> f = k_times_u();
        for (int32_t node = 1; node <= c.inel; ++node) {
            double along = 0.0;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(f[size_t(6 * (node - 1) + i)], 0.0, 1e-11 * big) << s.type;
                along += f[size_t(6 * (node - 1) + 3 + i)] * e3[i];
            }
            EXPECT_GT(along, 0.0) << s.type;
        }
    }
}

TEST_F(ShellElements, DrillingTermIsATenThousandthOfTheSmallestBendingDiagonal) {
    for (const Shape &s : kShapes) {
        element(s.type, *s.corners, false);
        run(2);
        double smallest = 1e300;
        for (int32_t node = 1; node <= c.inel; ++node)
            for (int32_t j = 3; j <= 5; ++j) smallest = std::min(smallest, std::fabs(k(6 * (node - 1) + j, 6 * (node - 1) + j)));
        for (int32_t node = 1; node <= c.inel; ++node) {
            const int32_t z = 6 * node;
            EXPECT_DOUBLE_EQ(k(z, z), 1e-4 * smallest) << s.type;
            for (int32_t j = 1; j <= n(); ++j)
                if (j != z) {
                    EXPECT_EQ(k(z, j), 0.0) << s.type;
                }
        }
        // Membrane and bending do not couple in a flat facet.
        for (int32_t i = 1; i <= n(); ++i)
            for (int32_t j = 1; j <= n(); ++j) {
                const bool mi = (i - 1) % 6 < 2, mj = (j - 1) % 6 < 2;
                if (mi != mj) {
                    EXPECT_EQ(k(i, j), 0.0) << s.type << " " << i << " " << j;
                }
            }
    }
}

// The membrane stiffness passes the patch test: K U of a linear in-plane
// field is the nodal force of its constant stress on the edges,
// f_i = h/2 sum over the two edges at i of sigma (dy, -dx), on a
// parallelogram and on a distorted quadrilateral, whose Jacobian varies.
TEST_F(ShellElements, MembraneStiffnessBalancesTheEdgeTractionsOfAConstantStress) {
    const double a1 = 2e-3, a2 = -1e-3, b1 = 4e-4, b2 = 1.5e-3, d = plate_rigidity();
    const double sxx = d * (a1 + kNu * b2), syy = d * (b2 + kNu * a1), sxy = d * (1 - kNu) / 2 * (a2 + b1);
    for (const Shape &s : {Shape{"COT3", &kTriangle}, Shape{"COQ4", &kParallelogram}, Shape{"COQ4", &kQuad}}) {
        element(s.type, *s.corners);
        run(2);
        const int32_t nc = c.inel;
        for (int32_t node = 1; node <= nc; ++node) {
            const P2 p = at[size_t(node - 1)];
            set_local(node, {a1 * p[0] + a2 * p[1], b1 * p[0] + b2 * p[1], 0.0}, {0, 0, 0});
        }
        const std::vector<double> f = k_times_u();
        for (int32_t i = 0; i < nc; ++i) {
            double fx = 0.0, fy = 0.0;
            for (int32_t side : {(i + nc - 1) % nc, i}) {
                const P2 a = at[size_t(side)], b = at[size_t((side + 1) % nc)];
                const double nx = b[1] - a[1], ny = -(b[0] - a[0]);
                fx += kH / 2 * (sxx * nx + sxy * ny);
                fy += kH / 2 * (sxy * nx + syy * ny);
            }
            double gx = 0.0, gy = 0.0;
            for (int j = 0; j < 3; ++j) {
                gx += f[size_t(6 * i + j)] * e1[j];
                gy += f[size_t(6 * i + j)] * e2[j];
            }
            EXPECT_NEAR(gx, fx, 1e-10 * d * kH) << s.type << " node " << i + 1;
            EXPECT_NEAR(gy, fy, 1e-10 * d * kH) << s.type << " node " << i + 1;
        }
    }
}

// The strain energy of a constant state: U^T K U = A (h e^T D e) for a
// linear membrane field, A (h^3/12 k^T D k) for a quadratic deflection.
TEST_F(ShellElements, StiffnessHoldsTheEnergyOfConstantStates) {
    const double d = plate_rigidity(), A = 0.02, B = -0.01, C = 0.015;
    auto energy_density = [&](double exx, double eyy, double gxy) {
        return d * (exx * exx + eyy * eyy + 2 * kNu * exx * eyy + (1 - kNu) / 2 * gxy * gxy);
    };
    struct Row {
        const char *type;
        const std::vector<P2> *corners;
        bool membrane;
    };
    for (const Row &r : {Row{"COT3", &kTriangle, true}, Row{"COQ4", &kParallelogram, true}, Row{"COT3", &kTriangle, false},
                         Row{"COQ4", &kQuad, false}}) {
        element(r.type, *r.corners);
        run(2);
        double area = 0.0;
        for (int32_t i = 0; i < c.inel; ++i) {
            const P2 a = at[size_t(i)], b = at[size_t((i + 1) % c.inel)];
            area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
        }
        for (int32_t node = 1; node <= c.inel; ++node) {
            const double x = at[size_t(node - 1)][0], y = at[size_t(node - 1)][1];
            if (r.membrane)
                set_local(node, {2e-3 * x - 1e-3 * y, 4e-4 * x + 1.5e-3 * y, 0.0}, {0, 0, 0});
            else
                set_local(node, {0, 0, (A * x * x + B * y * y + C * x * y) / 2}, {B * y + C * x / 2, -(A * x + C * y / 2), 0});
        }
        const std::vector<double> f = k_times_u();
        double energy = 0.0;
        for (int32_t i = 1; i <= n(); ++i) energy += vdle(i) * f[size_t(i - 1)];
        const double want = r.membrane ? area * kH * energy_density(2e-3, 1.5e-3, -1e-3 + 4e-4)
                                       : area * kH * kH * kH / 12 * energy_density(-A, -B, -C);
        EXPECT_NEAR(energy, want, 1e-10 * want) << r.type << (r.membrane ? " membrane" : " bending");
    }
}

// The in-plane hourglass mode u = xi eta of a rectangle strains only its
// normal components: the centre shear adds no energy, unlike a 2 x 2 shear.
TEST_F(ShellElements, QuadrilateralMembraneTakesItsShearAtTheCentre) {
    element("COQ4", kRectangle, false);
    run(2);
    const double half_x = 1.0, half_y = 0.6;
    static constexpr double xi[4] = {-1, 1, 1, -1}, eta[4] = {-1, -1, 1, 1};
    for (int32_t node = 1; node <= 4; ++node) vdle(6 * (node - 1) + 1) = xi[node - 1] * eta[node - 1];
    const std::vector<double> f = k_times_u();
    double energy = 0.0;
    for (int32_t i = 1; i <= 24; ++i) energy += vdle(i) * f[size_t(i - 1)];
    EXPECT_NEAR(energy, kH * plate_rigidity() * 4.0 * half_y / (3.0 * half_x), 1e-10 * energy);
}

TEST_F(ShellElements, LocalFrameOfANodeChangesOnlyItsRowsAndColumns) {
    element("COQ4", kQuad);
    run(2);
    const std::vector<double> plain(vke.data(), vke.data() + 24 * 24);
    c.nrep = 1;
    krep(1) = 3;
    vrep(1) = 0.4;
    vrep(2) = -0.2;
    run(2);
    for (int32_t i = 1; i <= 24; ++i)
        for (int32_t j = 1; j <= 24; ++j) {
            const bool node3 = (i - 1) / 6 == 2 || (j - 1) / 6 == 2;
            if (!node3) {
                EXPECT_DOUBLE_EQ(k(i, j), plain[size_t(i - 1 + (j - 1) * 24)]);
            }
        }
    EXPECT_NE(k(13, 13), plain[size_t(12 + 12 * 24)]);
}

TEST_F(ShellElements, SymmetricAssemblyReceivesTheUpperTrianglePacked) {
    element("COT3", kTriangle);
    run(2);
    const std::vector<double> full(vke.data(), vke.data() + 18 * 18);
    asse.nsym = 0;
    run(2);
    for (int32_t j = 1; j <= 18; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_EQ(vke(j * (j - 1) / 2 + i), full[size_t(i - 1 + (j - 1) * 18)]);
}

// ------------------------------------------------------------ stresses

// A linear in-plane field: the same stresses on both faces at every point,
// N = h sigma, no moments and no transverse shear.  IMP 2, 3, 4 and 15 are
// options below 20 other than 12 to 14: the face stresses at the centre.
TEST_F(ShellElements, MembranePatchGivesItsConstantStresses) {
    const double a1 = 2e-3, a2 = -1e-3, b1 = 4e-4, b2 = 1.5e-3;
    const double exx = a1, eyy = b2, gxy = a2 + b1, d = plate_rigidity();
    const double sxx = d * (exx + kNu * eyy), syy = d * (eyy + kNu * exx), sxy = d * (1 - kNu) / 2 * gxy;
    for (const Shape &s : kShapes)
        for (int32_t imp : {11, 21, 14, 24, 2, 3, 4, 15}) {
            element(s.type, *s.corners);
            for (int32_t node = 1; node <= c.inel; ++node) {
                const P2 p = at[size_t(node - 1)];
                set_local(node, {0.01 + a1 * p[0] + a2 * p[1], -0.02 + b1 * p[0] + b2 * p[1], 0.0}, {0, 0, 0});
            }
            stresses(imp);
            const int32_t points = imp > 20 ? c.inel : 1, stride = imp == 14 || imp == 24 ? 16 : 8;
            for (int32_t p = 0; p < points; ++p) {
                const std::string what = std::string(s.type) + " IMP " + std::to_string(imp) + " point " +
                                         std::to_string(p + 1);
                const int64_t b = int64_t(p) * stride;
                const double want[8] = {sxx, syy, sxy, 0, 0, sxx, syy, sxy};
                for (int v = 0; v < 8; ++v) expect_close(vpts(b + v + 1), want[v], d * 1e-3, what);
                if (stride == 16) {
                    const double forces[8] = {kH * sxx, kH * syy, kH * sxy, 0, 0, 0, 0, 0};
                    for (int v = 0; v < 8; ++v) expect_close(vpts(b + 9 + v), forces[v], d * 1e-4, what);
                }
            }
            for (int64_t v = int64_t(points) * stride + 1; v <= cont.nsig; ++v)
                EXPECT_EQ(vpts(v), 0.0) << s.type << " IMP " << imp << " value " << v;
        }
}

// A quadratic deflection w = (A x^2 + B y^2 + C xy)/2 (theta x = dw/dy,
// theta y = -dw/dx): curvatures (-A, -B, -C) and M = h^3/12 D kappa at the
// centre and every corner, opposite face stresses.  No transverse shear,
// except on a quadrilateral whose Jacobian varies: its shears neglect the
// derivatives of the Jacobian.
TEST_F(ShellElements, BendingPatchGivesItsConstantMoments) {
    const double A = 0.02, B = -0.01, C = 0.015, d = plate_rigidity();
    const double kx = -A, ky = -B, kxy = -C, f = kH * kH * kH / 12.0;
    const double mxx = f * d * (kx + kNu * ky), myy = f * d * (ky + kNu * kx), mxy = f * d * (1 - kNu) / 2 * kxy;
    struct Row {
        const char *type;
        const std::vector<P2> *corners;
        bool shears;
    };
    for (const Row &r : {Row{"COT3", &kTriangle, true}, Row{"COQ4", &kQuad, false}, Row{"COQ4", &kRectangle, true}})
        for (int32_t imp : {12, 22, 11}) {
            element(r.type, *r.corners);
            for (int32_t node = 1; node <= c.inel; ++node) {
                const double x = at[size_t(node - 1)][0], y = at[size_t(node - 1)][1];
                set_local(node, {0, 0, (A * x * x + B * y * y + C * x * y) / 2}, {B * y + C * x / 2, -(A * x + C * y / 2), 0});
            }
            stresses(imp);
            const int32_t points = imp > 20 ? c.inel : 1;
            const std::string what = std::string(r.type) + " IMP " + std::to_string(imp);
            for (int32_t p = 0; p < points; ++p) {
                const int64_t b = int64_t(p) * 8;
                const double top = imp % 10 == 2 ? 0.0 : 6.0 / (kH * kH);
                const double want[8] = {top * mxx, top * myy, top * mxy, 0, 0, -top * mxx, -top * myy, -top * mxy};
                const double moments[8] = {0, 0, 0, 0, 0, mxx, myy, mxy};
                for (int v = 0; v < 8; ++v) {
                    if (!r.shears && (v == 3 || v == 4)) continue;
                    if (imp % 10 == 2)
                        expect_close(vpts(b + v + 1), moments[v], f * d * A, what, 1e-7);
                    else
                        expect_close(vpts(b + v + 1), want[v], d * A * kH, what, 1e-8);
                }
            }
        }
}

// The transverse shears are the gradients of the moments: on a triangle
// of uniform thickness the Discrete Kirchhoff moments are linear, so the
// gradient from the corner values is exact, for any bending state.
TEST_F(ShellElements, TriangleTransverseShearIsTheGradientOfItsMoments) {
    element("COT3", kTriangle);
    const double w[9] = {0.01, -0.02, 0.015, -0.005, 0.03, 0.012, 0.02, -0.01, -0.025};
    for (int32_t node = 1; node <= 3; ++node)
        set_local(node, {0.0, 0.0, w[3 * (node - 1)]}, {w[3 * (node - 1) + 1], w[3 * (node - 1) + 2], 0.0});
    stresses(22);
    // Plane through the three corner values: v = c0 + cx x + cy y.
    auto gradient = [&](int32_t value) {
        const double x2 = at[1][0], x3 = at[2][0], y3 = at[2][1];
        const double v1 = vpts(value), v2 = vpts(8 + value), v3 = vpts(16 + value);
        const double cx = (v2 - v1) / x2;
        const double cy = (v3 - v1 - cx * x3) / y3;
        return std::array<double, 2>{cx, cy};
    };
    const auto gmxx = gradient(6), gmyy = gradient(7), gmxy = gradient(8);
    const double tol = 1e-7 * (std::fabs(gmxx[0]) + std::fabs(gmxy[0]) + std::fabs(gmxy[1]) + std::fabs(gmyy[1]));
    double scale = 0.0;
    for (int32_t p = 0; p < 3; ++p) {
        expect_close(vpts(8 * p + 5), gmxx[0] + gmxy[1], 1.0, "NXZ", tol);
        expect_close(vpts(8 * p + 4), gmxy[0] + gmyy[1], 1.0, "NYZ", tol);
        scale = std::max(scale, std::fabs(vpts(8 * p + 5)));
        // The shears are the same at every corner.
        EXPECT_NEAR(vpts(8 * p + 4), vpts(4), 1e-12 * std::fabs(vpts(4)));
    }
    EXPECT_GT(scale, 0.0);
    stresses(12);
    expect_close(vpts(5), gmxx[0] + gmxy[1], 1.0, "centre NXZ", tol);
}

// On a rectangle the quadrilateral reproduces w = x^3 and w = y^3 exactly:
// M linear and the shears h^2/12 times the gradients of D kappa.
TEST_F(ShellElements, QuadrilateralTransverseShearOfCubicDeflections) {
    const double alpha = 0.01, d = plate_rigidity(), f = kH * kH * kH / 12.0;
    for (int axis = 0; axis < 2; ++axis)
        for (int32_t imp : {22, 12}) {
            element("COQ4", kRectangle);
            for (int32_t node = 1; node <= 4; ++node) {
                const double x = at[size_t(node - 1)][0], y = at[size_t(node - 1)][1];
                if (axis == 0)
                    set_local(node, {0, 0, alpha * x * x * x}, {0, -3 * alpha * x * x, 0});
                else
                    set_local(node, {0, 0, alpha * y * y * y}, {3 * alpha * y * y, 0, 0});
            }
            stresses(imp);
            const int32_t points = imp > 20 ? 4 : 1;
            for (int32_t p = 0; p < points; ++p) {
                const double x = imp > 20 ? at[size_t(p)][0] : 1.0, y = imp > 20 ? at[size_t(p)][1] : 0.6;
                // kappa = (-6 alpha x, 0, 0) or (0, -6 alpha y, 0).
                const double kx = axis == 0 ? -6 * alpha * x : 0.0, ky = axis == 1 ? -6 * alpha * y : 0.0;
                const double want[8] = {0,
                                        0,
                                        0,
                                        axis == 1 ? -6 * alpha * f * d : 0.0,
                                        axis == 0 ? -6 * alpha * f * d : 0.0,
                                        f * d * (kx + kNu * ky),
                                        f * d * (ky + kNu * kx),
                                        0};
                for (int v = 0; v < 8; ++v)
                    expect_close(vpts(8 * p + v + 1), want[v], 6 * alpha * f * d, "axis " + std::to_string(axis), 1e-9);
            }
        }
}

TEST_F(ShellElements, PrincipalStressesOfAnEqualBiaxialStateHaveAZeroAngle) {
    for (const Shape &s : kShapes) {
        element(s.type, *s.corners);
        for (int32_t node = 1; node <= c.inel; ++node) {
            const P2 p = at[size_t(node - 1)];
            set_local(node, {1e-3 * p[0], 1e-3 * p[1], 0.0}, {0, 0, 0});
        }
        stresses(13);
        const double s1 = plate_rigidity() * 1e-3 * (1 + kNu);
        expect_close(vpts(1), s1, s1, s.type);
        expect_close(vpts(2), s1, s1, s.type);
        EXPECT_EQ(vpts(3), 0.0);
        EXPECT_EQ(vpts(8), 0.0);
    }
}

// Global tensors (IMP 26 and above, and 25, the result pass of a group
// whose IMP is 0): for a facet in the global xy plane the zz, yz and xz
// components vanish and the others are the element-frame values.
TEST_F(ShellElements, GlobalTensorsAtTheNodes) {
    for (const Shape &s : kShapes)
        for (int32_t imp : {25, 26, 36, 47}) {
            element(s.type, *s.corners, false);
            const double w[6] = {0.0, 0.0, 0.002, 0.01, -0.02, 0.0};
            for (int32_t node = 1; node <= c.inel; ++node) {
                const P2 p = at[size_t(node - 1)];
                set_local(node, {1e-3 * p[0] + 4e-4 * p[1], -2e-4 * p[0], w[2] * node},
                          {w[3] * node, w[4] / node, 0.0});
            }
            stresses(22);
            std::vector<double> forces(vpts.data(), vpts.data() + 8 * c.inel);
            stresses(imp);
            for (int32_t p = 0; p < c.inel; ++p) {
                const int64_t b = 24 * int64_t(p);
                for (int32_t t = 0; t < 4; ++t) {
                    EXPECT_NEAR(vpts(b + 6 * t + 3), 0.0, 1e-12) << s.type << " " << imp;
                    EXPECT_NEAR(vpts(b + 6 * t + 5), 0.0, 1e-12);
                    EXPECT_NEAR(vpts(b + 6 * t + 6), 0.0, 1e-12);
                }
                // N and M tensors: xx, yy, xy against NXX, NYY, NXY, MXX, MYY, MXY.
                const double *g = &forces[size_t(8 * p)];
                const double want[6] = {g[0], g[1], g[2], g[5], g[6], g[7]};
                const double got[6] = {vpts(b + 13), vpts(b + 14), vpts(b + 16), vpts(b + 19), vpts(b + 20), vpts(b + 22)};
                for (int v = 0; v < 6; ++v) EXPECT_NEAR(got[v], want[v], 1e-9 * (std::fabs(want[v]) + 1e-3));
                // The faces: sigma = N/h +- 6 M/h^2.
                const double top = g[0] / kH + 6 * g[5] / (kH * kH), bottom = g[0] / kH - 6 * g[5] / (kH * kH);
                EXPECT_NEAR(vpts(b + 1), top, 1e-7 * std::fabs(top));
                EXPECT_NEAR(vpts(b + 7), bottom, 1e-7 * std::fabs(bottom));
            }
        }
}

TEST_F(ShellElements, IMPZeroComputesNoStresses) {
    element("COQ4", kQuad, true, 0);
    vdle(3) = 1.0;
    for (int32_t icod : {7, 713, 721, 72}) {
        vpts.fill(-7.0);
        run(icod);
        EXPECT_EQ(vpts(1), -7.0) << icod;
    }
}

// ---------------------------------------------------------- mass, weight

TEST_F(ShellElements, MassHoldsTheElementMassAndItsRotaryInertia) {
    struct Row {
        const char *type;
        const std::vector<P2> *corners;
        double area;
    };
    const auto &q = kQuad;
    const double quad_area = 0.5 * std::fabs((q[2][0] - q[0][0]) * (q[3][1] - q[1][1]) - (q[3][0] - q[1][0]) * (q[2][1] - q[0][1]));
    for (const Row &r : {Row{"COT3", &kTriangle, 0.5 * 1.7 * 1.3}, Row{"COQ4", &kQuad, quad_area}}) {
        element(r.type, *r.corners);
        modex.keyword = "LINH";
        run(3);
        const double mass = kRho * kH * r.area;
        EXPECT_NEAR(calmas.mass, mass, 1e-12 * mass) << r.type;
        // A translation along any axis carries the whole mass; a rotation
        // about e1 carries rho h^3/12 times the area.
        for (const Vec &dir : {Vec{1, 0, 0}, Vec{0.6, -0.8, 0}, e1}) {
            double m = 0.0;
            for (int32_t a = 0; a < c.inel; ++a)
                for (int32_t b = 0; b < c.inel; ++b)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) m += dir[i] * k(6 * a + i + 1, 6 * b + j + 1) * dir[j];
            EXPECT_NEAR(m, mass, 1e-12 * mass) << r.type;
        }
        double rot = 0.0, drill = 0.0;
        for (int32_t a = 0; a < c.inel; ++a)
            for (int32_t b = 0; b < c.inel; ++b)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        rot += e1[i] * k(6 * a + i + 4, 6 * b + j + 4) * e1[j];
                        if (a == b) drill += e3[i] * k(6 * a + i + 4, 6 * b + j + 4) * e3[j];
                    }
        EXPECT_NEAR(rot, mass * kH * kH / 12, 1e-12 * mass) << r.type;
        EXPECT_GT(drill, 0.0);
        modex.keyword = "MODE";
        run(3);
        drill = 0.0;
        for (int32_t a = 0; a < c.inel; ++a)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) drill += e3[i] * k(6 * a + i + 4, 6 * a + j + 4) * e3[j];
        EXPECT_NEAR(drill, 0.0, 1e-18) << r.type;
    }
}

TEST_F(ShellElements, SelfWeightIsTheIntegralOfTheThickness) {
    const double p[3] = {0.2, -0.3, -9.81};
    struct Row {
        const char *type;
        std::vector<P2> corners;
        std::vector<double> h;
        std::vector<double> share; // of |p|, node by node
    };
    const Row rows[] = {{"COT3", kTriangle, {kH, kH, kH}, std::vector<double>(3, 0.5 * 1.7 * 1.3 * kH / 3)},
                        {"COT3", kTriangle, {1, 2, 3}, {0.5 * 1.7 * 1.3 / 12 * 7, 0.5 * 1.7 * 1.3 / 12 * 8, 0.5 * 1.7 * 1.3 / 12 * 9}},
                        {"COQ4", kRectangle, {kH, kH, kH, kH}, std::vector<double>(4, 2.4 * kH / 4)},
                        {"COQ4", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 1, 3, 3}, {5.0 / 12, 5.0 / 12, 7.0 / 12, 7.0 / 12}}};
    for (const Row &r : rows) {
        element(r.type, r.corners, true, 22, r.h);
        for (int i = 1; i <= 3; ++i) vlong(i) = p[i - 1];
        vfe.fill(9.0);
        run(8);
        for (int32_t node = 1; node <= c.inel; ++node)
            for (int i = 0; i < 6; ++i) {
                const double want = i < 3 ? r.share[size_t(node - 1)] * p[i] : 0.0;
                EXPECT_NEAR(vfe(6 * (node - 1) + i + 1), want, 1e-12) << r.type << " node " << node;
            }
    }
    // A trapezoid: the nodal forces integrate N_i h det J exactly.
    element("COQ4", kQuad, false, 22, {1.0, 2.0, 1.5, 0.5});
    for (int i = 1; i <= 3; ++i) vlong(i) = i == 3 ? 1.0 : 0.0;
    run(8);
    double total = 0.0;
    for (int32_t node = 1; node <= 4; ++node) total += vfe(6 * (node - 1) + 3);
    // Volume by 3 x 3 Gauss (exact for the cubic integrand).
    const double g[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    const double hs[4] = {1.0, 2.0, 1.5, 0.5}, xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    double volume = 0.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double h = 0, xx = 0, xe = 0, yx = 0, ye = 0;
            for (int k2 = 0; k2 < 4; ++k2) {
                const double nx = xs[k2] * (1 + ys[k2] * g[b]) / 4, ne = ys[k2] * (1 + xs[k2] * g[a]) / 4;
                h += (1 + xs[k2] * g[a]) * (1 + ys[k2] * g[b]) / 4 * hs[k2];
                xx += nx * kQuad[size_t(k2)][0], xe += ne * kQuad[size_t(k2)][0];
                yx += nx * kQuad[size_t(k2)][1], ye += ne * kQuad[size_t(k2)][1];
            }
            volume += gw[a] * gw[b] * h * (xx * ye - xe * yx);
        }
    EXPECT_NEAR(total, volume, 1e-12);
}

// ------------------------------------------------- initial in-plane forces

// Forces of a uniform in-plane force N (records at every node): the
// consistent shares of the edges times the shape's factor, minus signs for
// the internal forces.
TEST_F(ShellElements, InitialInPlaneForcesGiveTheConsistentEdgeShares) {
    const double nforce = 3.0, side = 2.0, root2 = 1.4142135381698608;
    struct Row {
        const char *type;
        std::vector<P2> corners;
    };
    const Row rows[] = {{"COQ4", {{0, 0}, {side, 0}, {side, side}, {0, side}}},
                        {"COQ8",
                         {{0, 0}, {side, 0}, {side, side}, {0, side}, {side / 2, 0}, {side, side / 2}, {side / 2, side},
                          {0, side / 2}}}};
    for (const Row &r : rows) {
        element(r.type, r.corners, false);
        const int32_t nnel = c.inel;
        for (int32_t k2 = 1; k2 <= nnel; ++k2) {
            vpts(24 * (k2 - 1) + 13) = nforce;
            vpts(24 * (k2 - 1) + 14) = nforce;
            vpts(24 * (k2 - 1) + 1) = 0.0;
        }
        run(9);
        for (int32_t k2 = 1; k2 <= nnel; ++k2) {
            const P2 p = r.corners[size_t(k2 - 1)];
            // Outward normal components of the node's edges times its share.
            const bool corner = k2 <= 4;
            const double share = nnel == 4 ? 0.5 : corner ? 1.0 / 6 : 2.0 / 3;
            const double nx = p[0] == side ? 1 : p[0] == 0 ? -1 : 0, ny = p[1] == side ? 1 : p[1] == 0 ? -1 : 0;
            EXPECT_NEAR(vfe(6 * (k2 - 1) + 1), -root2 * nforce * side * share * nx, 1e-12) << r.type << " " << k2;
            EXPECT_NEAR(vfe(6 * (k2 - 1) + 2), -root2 * nforce * side * share * ny, 1e-12) << r.type << " " << k2;
            for (int i = 3; i <= 6; ++i) EXPECT_EQ(vfe(6 * (k2 - 1) + i), 0.0);
        }
    }
}

TEST_F(ShellElements, InitialInPlaneForcesProjectedOnADirection) {
    struct Row {
        double code;
        Vec v;
        bool keep_x, keep_y;
    };
    for (const Row &r : {Row{-1e29, {0, 0, 1}, false, false}, Row{-1e29, {1, 0, 0}, true, false},
                         Row{1e29, {0, 0, 1}, true, true}, Row{1e29, {1, 0, 0}, false, true}}) {
        element("COQ4", kRectangle, false);
        for (int32_t k2 = 1; k2 <= 4; ++k2) {
            vpts(24 * (k2 - 1) + 1) = r.code;
            for (int i = 0; i < 3; ++i) vpts(24 * (k2 - 1) + 2 + i) = r.v[size_t(i)];
            vpts(24 * (k2 - 1) + 13) = 1.0;
            vpts(24 * (k2 - 1) + 14) = 2.0;
        }
        run(9);
        for (int32_t k2 = 1; k2 <= 4; ++k2) {
            EXPECT_EQ(vfe(6 * (k2 - 1) + 1) != 0.0, r.keep_x) << r.code;
            EXPECT_EQ(vfe(6 * (k2 - 1) + 2) != 0.0, r.keep_y) << r.code;
            EXPECT_NEAR(vfe(6 * (k2 - 1) + 3), 0.0, 1e-15);
        }
    }
}

// ------------------------------------------------------------ routing

TEST_F(ShellElements, CombinedMatrixMixesStiffnessAndMass) {
    element("COQ4", kQuad);
    run(2);
    const std::vector<double> stiff(vke.data(), vke.data() + 576);
    run(3);
    const std::vector<double> mass(vke.data(), vke.data() + 576);
    comat.a = 2.0;
    comat.b = -0.5;
    run(24);
    for (int32_t i = 0; i < 576; ++i) EXPECT_NEAR(vke(i + 1), 2.0 * stiff[size_t(i)] - 0.5 * mass[size_t(i)], 1e-9);
    comat.a = 1.0;
    comat.b = 0.0;
    run(24);
    for (int32_t i = 0; i < 576; ++i) EXPECT_EQ(vke(i + 1), stiff[size_t(i)]);
}

TEST_F(ShellElements, KTimesUInDUVUIsInComponentOrder) {
    element("COT3", kTriangle);
    for (int32_t i = 1; i <= 18; ++i) vdle(i) = 0.01 * i - 0.05 * (i % 4);
    run(6);
    const std::vector<double> nodes_order(vfe.data(), vfe.data() + 18);
    modex.keyword = "DUVU";
    run(6);
    for (int32_t node = 1; node <= 3; ++node)
        for (int32_t comp = 1; comp <= 6; ++comp)
            EXPECT_EQ(vfe((comp - 1) * 3 + node), nodes_order[size_t((node - 1) * 6 + comp - 1)]);
}

TEST_F(ShellElements, UnknownCodesLeaveTheArgumentsAlone) {
    element("COQ4", kQuad);
    vke.fill(3.0);
    vfe.fill(4.0);
    vpts.fill(5.0);
    for (int32_t icod : {4, 5, 73, 74, 999}) run(icod);
    EXPECT_EQ(vke(7), 3.0);
    EXPECT_EQ(vfe(7), 4.0);
    EXPECT_EQ(vpts(7), 5.0);
}

TEST_F(ShellElements, ResidualPassesOfTheStandardModels) {
    // Model 1: F = 0; code 51 in DUVU adds U to the state after cont word 1.
    element("COT3", kTriangle);
    for (int32_t i = 1; i <= 18; ++i) vdle(i) = i;
    vlong.fill(1.0);
    modex.keyword = "DUVU";
    for (int32_t icod : {50, 51, 52, 53, 54}) {
        vfe.fill(9.0);
        run(icod);
        EXPECT_EQ(vfe(18), 0.0) << icod;
    }
    EXPECT_EQ(vlong(cont.nsig + 18), 19.0);
    EXPECT_EQ(vlong(cont.nsig + 19), 1.0);
    kprop(elem.ncg - 1) = 0; // inactive: nothing accumulated
    run(51);
    EXPECT_EQ(vlong(cont.nsig + 18), 19.0);

    // Model 3: code 51 releases -(E/E0 - 1) state at the first iteration of
    // the first increment and scales the state; later nothing.
    element("COT3", kTriangle);
    kprop(1) = 3;
    for (int32_t i = 1; i <= 18; ++i) vlong(i) = 2.0 * i;
    bfgs.iter = bfgs.incr = 1;
    run(51);
    EXPECT_DOUBLE_EQ(vfe(5), 0.5 * 10.0); // ratio 1/2
    EXPECT_DOUBLE_EQ(vlong(5), 5.0);
    bfgs.iter = 2;
    run(51);
    EXPECT_EQ(vfe(5), 0.0);
    EXPECT_EQ(vlong(5), 5.0);
    vfe.fill(9.0);
    run(52);
    EXPECT_EQ(vfe(5), 9.0);
}

TEST_F(ShellElements, DUVUStatePasses) {
    element("COQ4", kQuad);
    modex.keyword = "DUVU";
    // 71: the state adds the forces K U of the values, as code 6 gives
    // them, and the values (the pass hands no element vector).
    for (int32_t i = 1; i <= 24; ++i) vdle(i) = 1e-3 * i;
    run(6);
    std::vector<double> ku(24);
    for (int32_t i = 1; i <= 24; ++i) ku[size_t(i - 1)] = vfe(i);
    vlong.fill(0.0);
    vfe.fill(0.0);
    run(71);
    run(71);
    for (int32_t i = 1; i <= 24; ++i) {
        EXPECT_NEAR(vlong(i), 2.0 * ku[size_t(i - 1)], 1e-12 * (1.0 + std::fabs(ku[size_t(i - 1)]))) << i;
        EXPECT_NEAR(vlong(24 + i), 2e-3 * i, 1e-15) << i;
    }
    EXPECT_GT(std::fabs(ku[2]), 0.0);
    // 72: the stresses of the accumulated values.
    vdle.fill(0.0);
    for (int32_t i = 25; i <= 48; ++i) vlong(i) = 0.0;
    for (int32_t node = 1; node <= 4; ++node) {
        const P2 p = at[size_t(node - 1)];
        for (int i = 0; i < 3; ++i) vlong(24 + 6 * (node - 1) + i + 1) = 1e-3 * p[0] * e1[i];
    }
    kprop(2) = 11;
    run(72);
    EXPECT_NEAR(vpts(1), plate_rigidity() * 1e-3, 1e-9);
    // 7 in DUVU takes U after cont word 1 of the state.
    for (int32_t i = 1; i <= 24; ++i) vlong(cont.nsig + i) = vlong(24 + i);
    vdle.fill(0.0);
    vpts.fill(0.0);
    run(7);
    EXPECT_NEAR(vpts(1), plate_rigidity() * 1e-3, 1e-9);
    // 553 and 554.
    vpts(3) = 42.0;
    run(553);
    EXPECT_EQ(vfe(3), 42.0);
    run(554);
    EXPECT_EQ(vfe(3), 0.0);
}

TEST_F(ShellElements, IntegrationData) {
    struct Row {
        const char *type;
        int32_t nnel, npi;
        int64_t weights_at;
        double sum;
    };
    for (const Row &r : {Row{"COT3", 3, 6, 1, 0.5}, Row{"COQ4", 4, 4, 1, 4.0}, Row{"COT6", 6, 12, 13, 1.0},
                         Row{"COQ8", 8, 8, 9, 8.0}}) {
        FArray<double> q(300);
        q.fill(-1.0);
        int32_t npi = 0;
        FArray<int32_t> kn(8);
        int5(kn.view(), q.view(), r.nnel, npi, std::string(r.type) + "    ");
        EXPECT_EQ(npi, r.npi) << r.type;
        double sum = 0.0;
        for (int32_t p = 0; p < npi; ++p) sum += q(r.weights_at + p);
        EXPECT_NEAR(sum, r.sum, 1e-12) << r.type;
        // Every point's shape functions sum to 1.
        const int64_t n_at = r.nnel == 3 ? 4 * npi + 1 : r.nnel == 4 ? 15 * npi + 1 : 2 * npi + 1;
        const int32_t per = r.nnel <= 4 ? 2 * r.nnel : r.nnel;
        for (int32_t p = 0; p < npi; ++p) {
            double s = 0.0;
            for (int32_t k2 = 1; k2 <= per; ++k2) s += q(n_at + int64_t(p) * per + k2 - 1);
            EXPECT_NEAR(s, 1.0, 1e-12) << r.type;
        }
        if (r.nnel == 6) {
            for (int32_t p = 1; p <= npi; ++p) EXPECT_EQ(q(p), (p % 2 == 1 ? -1 : 1) * 0.5773502691896);
        }
    }
    FArray<double> q(500);
    q.fill(-1.0);
    int32_t npi = 3;
    FArray<int32_t> kn(8);
    int5m(kn.view(), q.view(), npi, 8, "COQ8    ");
    EXPECT_EQ(npi, 18);
    double sum = 0.0;
    for (int32_t p = 1; p <= 18; ++p) sum += q(18 + p);
    EXPECT_NEAR(sum, 8.0, 1e-11);
    q.fill(-1.0);
    npi = 3;
    int5(kn.view(), q.view(), 4, npi, "CMQ4    ");
    int5m(kn.view(), q.view(), npi, 4, "COQ4    ");
    EXPECT_EQ(npi, 3);
    EXPECT_EQ(q(1), -1.0);
}

TEST_F(ShellElements, RefusedCodesStopAtOnce) {
    struct Row {
        int32_t imod, icod;
        const char *line;
    };
    for (const Row &r : {Row{1, 222, " Coques  non encore prevues"}, Row{1, 91, " ICOD=91 non prevu"},
                         Row{2, 9, " ICOD=9 non prevu"}}) {
        element("COQ4", kQuad);
        kprop(1) = r.imod;
        EXPECT_EQ(exit_status_of([&] { run(r.icod); }), 1) << r.icod;
        EXPECT_NE(screen().find(std::string(" ") + r.line), std::string::npos) << screen();
    }
}

// Degenerate facets would hand non-finite terms to the solver: message 700
// with the element number.
TEST_F(ShellElements, DegenerateFacetsStopWithMessage700) {
    const std::vector<std::vector<P2>> facets{{{0, 0}, {0, 0}, {1, 1}},          {{0, 0}, {1, 0}, {2, 0}},
                                              {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
                                              {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}}};
    for (const auto &f : facets)
        for (int32_t icod : {2, 3, 8, 7, 24}) {
            element(f.size() == 3 ? "COT3" : "COQ4", f);
            c.ie = 17;
            EXPECT_EQ(exit_status_of([&] { run(icod); }), 1) << icod;
            EXPECT_EQ(status_file(), "  700\n");
            EXPECT_NE(screen().find("See element number 17"), std::string::npos) << screen();
        }
    EXPECT_FALSE(degenerate_facet(FArray<double>(12).view(), 6));
}

} // namespace
} // namespace voran
