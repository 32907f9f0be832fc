// Curved shells COT6 and COQ8 of family 5: the nodal normals and frames,
// the lamina elasticity against strains turned as tensors, the drilling
// term, and through the element routine the stiffness (rigid motions,
// the energies of constant membrane and bending states), mass and self
// weight against their integrals, the stress options, the reference
// surface of standard groups and the refusal of degenerate elements.
#include "families/shells/family05.hpp"
#include "families/shells/shell_frames.hpp"
#include "fe/family_routines.hpp"

#include "fe/local_frames.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/shell_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 1000.0, kNu = 0.3, kRho = 2.5, kH = 0.1;
using Vec = std::array<double, 3>;
using P2 = std::array<double, 2>;

double dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Natural coordinates of the nodes.
const std::vector<P2> kT6{{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}};
const std::vector<P2> kQ8{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
const std::vector<P2> &natural(int32_t n) { return n == 6 ? kT6 : kQ8; }

// Straight-sided plane shapes: the in-plane point of (xi, eta).
P2 triangle_point(double xi, double eta) {
    const P2 a{1.7, 0.2}, b{0.6, 1.3}, c{0.0, 0.0};
    const double l = 1.0 - xi - eta;
    return {xi * a[0] + eta * b[0] + l * c[0], xi * a[1] + eta * b[1] + l * c[1]};
}
// A general quadrilateral, or a parallelogram (on which the eight-node
// functions hold every quadratic field).
P2 quad_point(double xi, double eta, bool general) {
    const P2 quad[4] = {{0.0, 0.0}, {2.2, -0.3}, {2.0, 1.5}, {0.5, 1.2}};
    const P2 parallelogram[4] = {{0.0, 0.0}, {2.2, -0.3}, {2.6, 1.1}, {0.4, 1.4}};
    const P2 *corners = general ? quad : parallelogram;
    static constexpr double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    P2 p{0.0, 0.0};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i) p[size_t(i)] += (1 + sx[k] * xi) * (1 + sy[k] * eta) / 4 * corners[k][size_t(i)];
    return p;
}
double triangle_area() { return 0.5 * std::fabs(1.7 * 1.3 - 0.2 * 0.6); }
// Half the cross product of the diagonals.
double quad_area(bool general) {
    return general ? 0.5 * std::fabs(2.0 * 1.5 - 1.5 * (0.5 - 2.2)) : 2.2 * 1.4 + 0.3 * 0.4;
}

class CurvedShells : public testing::ShellElementTest {
  protected:
    // The element's group: the stress option, NNELG = nnelg.
    void group(int32_t imp, int32_t nnelg) { ShellElementTest::group(imp, nnelg, kRho, kE, kNu, kH); }
    // An element of n nodes at the points of `surface` of its natural node
    // coordinates; integration data set up.
    void element(int32_t n, const std::function<Vec(double, double)> &surface, int32_t imp = 22) {
        group(imp, n);
        for (int32_t k = 1; k <= n; ++k) {
            const P2 r = natural(n)[size_t(k - 1)];
            const Vec p = surface(r[0], r[1]);
            for (int i = 0; i < 3; ++i) vcore(3 * (k - 1) + i + 1) = p[size_t(i)];
        }
        modex.keyword = "LINE";
        start(n, n == 6 ? "COT6" : "COQ8");
    }
    // A flat straight-sided element in a tilted plane (or the global xy
    // plane); a COQ8 a parallelogram unless `general`.
    void flat(int32_t n, bool tilted = true, int32_t imp = 22, bool general = false) {
        axes(tilted);
        element(
            n,
            [&](double xi, double eta) {
                const P2 p = n == 6 ? triangle_point(xi, eta) : quad_point(xi, eta, general);
                Vec x;
                for (int i = 0; i < 3; ++i)
                    x[size_t(i)] = origin[size_t(i)] + p[0] * e1[size_t(i)] + p[1] * e2[size_t(i)];
                return x;
            },
            imp);
    }
    // A patch of a cylinder of radius 3 about the global y axis.
    void curved(int32_t n, int32_t imp = 22) {
        element(
            n,
            [&](double xi, double eta) {
                const P2 p = n == 6 ? triangle_point(xi, eta) : quad_point(xi, eta, true);
                const double a = p[0] / 3.0;
                return Vec{3.0 * std::sin(a), p[1], 3.0 * std::cos(a)};
            },
            imp);
    }
    Vec point(int32_t k) const { return {vcore(3 * k - 2), vcore(3 * k - 1), vcore(3 * k)}; }
    P2 in_plane(int32_t k) const {
        Vec d;
        for (int i = 0; i < 3; ++i) d[size_t(i)] = point(k)[size_t(i)] - origin[size_t(i)];
        return {dot(d, e1), dot(d, e2)};
    }
    double energy() const {
        const std::vector<double> f = k_times_u();
        double e = 0.0;
        for (int32_t i = 1; i <= n(); ++i) e += vdle(i) * f[size_t(i - 1)];
        return e;
    }
    // The unit normals of the element (repere).
    std::vector<double> normals() {
        std::vector<double> xi(8), eta(8), v(24);
        repere(nodes.view(), FView<double>(xi.data(), 8), FView<double>(eta.data(), 8), FView<double>(v.data(), 24),
               vcore.view(), c.inel);
        return v;
    }
    double bending_rigidity(double h) const { return kE * h * h * h / (12 * (1 - kNu * kNu)); }
};

const int32_t kCounts[] = {6, 8};

// ---------------------------------------------------------- kinematics

TEST_F(CurvedShells, NormalsOfAFlatElementAreItsPlaneNormal) {
    for (int32_t nn : kCounts) {
        flat(nn, false);
        std::vector<double> xi(8), eta(8), v(24);
        repere(nodes.view(), FView<double>(xi.data(), 8), FView<double>(eta.data(), 8), FView<double>(v.data(), 24),
               vcore.view(), nn);
        for (int32_t k = 0; k < nn; ++k) {
            EXPECT_EQ(xi[size_t(k)], natural(nn)[size_t(k)][0]);
            EXPECT_EQ(eta[size_t(k)], natural(nn)[size_t(k)][1]);
            EXPECT_EQ((Vec{v[size_t(3 * k)], v[size_t(3 * k + 1)], v[size_t(3 * k + 2)]}), (Vec{0, 0, 1}));
        }
    }
}

// On a curved patch each normal is a unit vector orthogonal to the two
// tangents of the interpolated surface at its node, on the side of g1 x g2;
// reploc gives an orthonormal frame at any point with e1 along g1.
TEST_F(CurvedShells, NormalsAndFramesOfACurvedPatch) {
    for (int32_t nn : kCounts) {
        curved(nn);
        const std::vector<double> v = normals();
        auto tangents = [&](double xi, double eta, Vec &g1, Vec &g2, std::array<double, 16> &dn) {
            std::array<double, 8> f{};
            inter1(xi, eta, nodes.view(), FView<double>(f.data(), 8), FView<double>(dn.data(), 16),
                   nn == 6 ? "MBT6    " : "MBQ8    ");
            g1 = g2 = Vec{0, 0, 0};
            for (int32_t k = 0; k < nn; ++k)
                for (int i = 0; i < 3; ++i) {
                    g1[size_t(i)] += dn[size_t(2 * k)] * point(k + 1)[size_t(i)];
                    g2[size_t(i)] += dn[size_t(2 * k + 1)] * point(k + 1)[size_t(i)];
                }
        };
        for (int32_t k = 0; k < nn; ++k) {
            const Vec vk{v[size_t(3 * k)], v[size_t(3 * k + 1)], v[size_t(3 * k + 2)]};
            Vec g1, g2;
            std::array<double, 16> dn{};
            tangents(natural(nn)[size_t(k)][0], natural(nn)[size_t(k)][1], g1, g2, dn);
            EXPECT_NEAR(dot(vk, vk), 1.0, 1e-14);
            EXPECT_NEAR(dot(vk, g1), 0.0, 1e-14);
            EXPECT_NEAR(dot(vk, g2), 0.0, 1e-14);
            EXPECT_GT(dot(vk, cross(g1, g2)), 0.0);
            // The cylinder's outward normal, to its interpolation error.
            const Vec p = point(k + 1);
            EXPECT_NEAR(dot(vk, Vec{p[0] / 3, 0, p[2] / 3}), 1.0, 1e-3);
        }
        Vec g1, g2;
        std::array<double, 16> dn{};
        tangents(0.2, 0.3, g1, g2, dn);
        std::array<double, 3> f1{}, f2{}, f3{};
        reploc(FView<double>(f1.data(), 3), FView<double>(f2.data(), 3), FView<double>(f3.data(), 3), vcore.view(),
               FView<double>(), FView<double>(dn.data(), 16), nn);
        EXPECT_NEAR(dot(f1, g1), std::sqrt(dot(g1, g1)), 1e-13);
        EXPECT_NEAR(dot(f3, g1), 0.0, 1e-13);
        EXPECT_NEAR(dot(f3, g2), 0.0, 1e-13);
        EXPECT_GT(dot(f3, cross(g1, g2)), 0.0);
        const Vec third = cross(f3, f1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f2[size_t(i)], third[size_t(i)], 1e-15);
    }
}

// The mid-surface matrices are those of the layer map with no
// eccentricity; at zeta = 0 the rotations move no point of the mid-surface.
TEST_F(CurvedShells, InterpolationMatricesOfTheMidSurface) {
    curved(8);
    std::vector<double> v = normals(), h{0.1, 0.12, 0.14, 0.1, 0.2, 0.1, 0.1, 0.11, 0.0};
    std::array<double, 8> f{};
    std::array<double, 16> dn{};
    inter1(0.3, -0.2, nodes.view(), FView<double>(f.data(), 8), FView<double>(dn.data(), 16), "MBQ8    ");
    for (double zeta : {0.0, 0.6}) {
        std::vector<double> b(9 * 48, 0.0), g(9 * 48, 0.0), a(3 * 48, 0.0), hm(3 * 48, 0.0);
        calvl(FView<double>(f.data(), 8), FView<double>(dn.data(), 16), zeta, FView<double>(h.data(), 9),
              FView<double>(v.data(), 24), 8, FView<double>(b.data(), 9 * 48));
        calvlmc(FView<double>(f.data(), 8), FView<double>(dn.data(), 16), zeta, FView<double>(h.data(), 9),
                FView<double>(v.data(), 24), 8, FView<double>(g.data(), 9 * 48));
        calvn(FView<double>(f.data(), 8), zeta, FView<double>(h.data(), 9), FView<double>(v.data(), 24), 8,
              FView<double>(a.data(), 3 * 48));
        calvnmc(FView<double>(f.data(), 8), zeta, FView<double>(h.data(), 9), FView<double>(v.data(), 24), 8,
                FView<double>(hm.data(), 3 * 48));
        EXPECT_EQ(b, g);
        EXPECT_EQ(a, hm);
        if (zeta != 0.0) continue;
        for (int32_t col = 0; col < 48; ++col) {
            if (col % 6 < 3) continue;
            for (int r = 0; r < 3; ++r) EXPECT_EQ(a[size_t(3 * col + r)], 0.0);
            for (int r = 0; r < 9; ++r) {
                if (r % 3 != 2) {
                    EXPECT_EQ(b[size_t(9 * col + r)], 0.0);
                }
            }
        }
    }
}

TEST(CurvedShellFrames, DrillingTermOnTheRotationsOfEveryNode) {
    const int32_t nn = 6, m = 36;
    std::vector<double> v(24, 0.0);
    for (int32_t k = 0; k < nn; ++k) v[size_t(3 * k + 2)] = 1.0;
    v[3] = 0.6, v[4] = 0.0, v[5] = 0.8; // node 2 tilted
    std::vector<double> packed(size_t(m * (m + 1) / 2), 1.0), full(size_t(m * m), 1.0);
    rigoz(0.0, FView<double>(v.data(), 24), nn, FView<double>(packed.data(), int64_t(packed.size())));
    for (double x : packed) EXPECT_EQ(x, 1.0);
    rigoz(2.0, FView<double>(v.data(), 24), nn, FView<double>(packed.data(), int64_t(packed.size())));
    rigoz_full(2.0, FView<double>(v.data(), 24), nn, FView<double>(full.data(), int64_t(full.size())));
    for (int32_t c = 1; c <= m; ++c)
        for (int32_t r = 1; r <= c; ++r) {
            double add = 0.0;
            const int32_t node = (r - 1) / 6;
            if (node == (c - 1) / 6 && (r - 1) % 6 >= 3 && (c - 1) % 6 >= 3)
                add = 2.0 * v[size_t(3 * node + (r - 1) % 6 - 3)] * v[size_t(3 * node + (c - 1) % 6 - 3)];
            EXPECT_DOUBLE_EQ(packed[size_t(c * (c - 1) / 2 + r - 1)], 1.0 + add) << r << " " << c;
            EXPECT_DOUBLE_EQ(full[size_t(r - 1 + (c - 1) * m)], 1.0 + add);
            EXPECT_DOUBLE_EQ(full[size_t(c - 1 + (r - 1) * m)], 1.0 + add);
        }
    // Normal (0, 0, 1): only theta z of the node.
    EXPECT_EQ(packed[size_t(6 * 5 / 2 + 5)], 1.0 + 2.0);
    EXPECT_EQ(packed[size_t(5 * 4 / 2 + 4 - 1)], 1.0);
}

// The lamina elasticity: for any natural derivatives g, Q g is the local
// strain of the Cartesian gradient J^-1 g turned into the lamina frame as a
// tensor, S g = D Q g and g^T C g = (Q g)^T D (Q g).
TEST(CurvedShellFrames, LaminaElasticityActsOnTheTurnedStrains) {
    const double e = 200.0, nu = 0.25, g = e / (2 * (1 + nu));
    std::array<double, 3> vprel{0.0, e, nu};
    const Vec a{0.3, -0.7, 0.5}, b{0.9, 0.2, -0.1};
    const double la = std::sqrt(dot(a, a));
    const Vec f1{a[0] / la, a[1] / la, a[2] / la};
    Vec f3 = cross(f1, b);
    const double l3 = std::sqrt(dot(f3, f3));
    for (double &x : f3) x /= l3;
    const Vec f2 = cross(f3, f1);
    std::array<double, 9> jinv{0.8, -0.1, 0.3, 0.2, 1.1, -0.4, 0.05, 0.3, 2.0}; // by columns
    const std::array<double, 9> gn{0.01, -0.02, 0.03, 0.005, 0.04, -0.01, -0.03, 0.02, 0.015};
    // Cartesian gradient d u_a / d x_j = sum_i J^-1(j, i) d u_a / d xi_i.
    double grad[3][3] = {};
    for (int aa = 0; aa < 3; ++aa)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) grad[aa][j] += jinv[size_t(3 * i + j)] * gn[size_t(3 * aa + i)];
    double eps[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) eps[i][j] = 0.5 * (grad[i][j] + grad[j][i]);
    const Vec fr[3] = {f1, f2, f3};
    auto local = [&](int p, int q) {
        double s = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s += fr[p][size_t(i)] * eps[i][j] * fr[q][size_t(j)];
        return s;
    };
    const double strain[5] = {local(0, 0), local(1, 1), 2 * local(0, 1), 2 * local(1, 2), 2 * local(2, 0)};
    const double c1 = e / (1 - nu * nu);
    const double stress[5] = {c1 * (strain[0] + nu * strain[1]), c1 * (strain[1] + nu * strain[0]), g * strain[2],
                              5.0 / 6 * g * strain[3], 5.0 / 6 * g * strain[4]};
    std::array<double, 81> cm{};
    std::array<double, 45> sm{};
    std::array<double, 9> j2 = jinv;
    condf5(FView<double>(vprel.data(), 3), FView<double>(j2.data(), 9),
           FView<double>(const_cast<double *>(f1.data()), 3), FView<double>(const_cast<double *>(f2.data()), 3),
           FView<double>(f3.data(), 3), FView<double>(), FView<double>(sm.data(), 45), 0);
    for (int r = 0; r < 5; ++r) {
        double s = 0.0;
        for (int k = 0; k < 9; ++k) s += sm[size_t(5 * k + r)] * gn[size_t(k)];
        EXPECT_NEAR(s, stress[r], 1e-13 * e) << r;
    }
    condf5(FView<double>(vprel.data(), 3), FView<double>(j2.data(), 9),
           FView<double>(const_cast<double *>(f1.data()), 3), FView<double>(const_cast<double *>(f2.data()), 3),
           FView<double>(f3.data(), 3), FView<double>(cm.data(), 81), FView<double>(), 1);
    double quad = 0.0, want = 0.0;
    for (int r = 0; r < 9; ++r)
        for (int s = 0; s < 9; ++s) quad += gn[size_t(r)] * cm[size_t(9 * s + r)] * gn[size_t(s)];
    for (int r = 0; r < 5; ++r) want += strain[r] * stress[r];
    EXPECT_NEAR(quad, want, 1e-12 * std::fabs(want));
    // Small entries of J^-1 are cleared in the caller's array.
    std::array<double, 9> tiny{1.0, 1e-16, 0.0, 0.0, 1.0, -1e-16, 0.0, 0.0, 1.0};
    condf5(FView<double>(vprel.data(), 3), FView<double>(tiny.data(), 9),
           FView<double>(const_cast<double *>(f1.data()), 3), FView<double>(const_cast<double *>(f2.data()), 3),
           FView<double>(f3.data(), 3), FView<double>(cm.data(), 81), FView<double>(), 1);
    EXPECT_EQ(tiny[1], 0.0);
    EXPECT_EQ(tiny[5], 0.0);
}

// ------------------------------------------------------------ stiffness

// A rigid motion u = w x (X - c), theta = w strains nothing: K U holds only
// the drilling term k V (V . w) on the rotations of every node.
TEST_F(CurvedShells, RigidMotionsLoadOnlyTheDrillingTerm) {
    for (int32_t nn : kCounts) {
        curved(nn);
        run(2);
        const double big = largest_term();
        for (int32_t i = 1; i <= n(); ++i)
            for (int32_t j = 1; j < i; ++j) EXPECT_NEAR(k(i, j), k(j, i), 1e-13 * big);
        const std::vector<double> v = normals();
        const double drill = 1e-8 * bending_rigidity(kH);
        const Vec centre{0.3, -0.2, 0.5};
        for (int mode = 0; mode < 6; ++mode) {
            const Vec t{double(mode == 0), double(mode == 1), double(mode == 2)};
            const Vec w{double(mode == 3), double(mode == 4), double(mode == 5)};
            for (int32_t node = 1; node <= nn; ++node) {
                Vec r;
                for (int i = 0; i < 3; ++i) r[size_t(i)] = point(node)[size_t(i)] - centre[size_t(i)];
                const Vec wr = cross(w, r);
                for (int i = 0; i < 3; ++i) {
                    vdle(6 * (node - 1) + i + 1) = t[size_t(i)] + wr[size_t(i)];
                    vdle(6 * (node - 1) + i + 4) = w[size_t(i)];
                }
            }
            const std::vector<double> f = k_times_u();
            for (int32_t node = 0; node < nn; ++node) {
                const Vec vk{v[size_t(3 * node)], v[size_t(3 * node + 1)], v[size_t(3 * node + 2)]};
                for (int i = 0; i < 6; ++i) {
                    const double want = i < 3 ? 0.0 : drill * vk[size_t(i - 3)] * dot(vk, w);
                    EXPECT_NEAR(f[size_t(6 * node + i)], want, 1e-10 * big) << nn << " mode " << mode;
                }
            }
        }
    }
}

// Constant states are integrated exactly on straight-sided elements: a
// linear in-plane field stores A h e^T D e, a quadratic deflection
// w = (A x^2 + B y^2 + C xy)/2 with theta x = dw/dy, theta y = -dw/dx
// stores A h^3/12 k^T D k (no transverse shear).
TEST_F(CurvedShells, StiffnessHoldsTheEnergyOfConstantStates) {
    const double d = kE / (1 - kNu * kNu), A = 0.02, B = -0.01, C = 0.015;
    auto density = [&](double exx, double eyy, double gxy) {
        return d * (exx * exx + eyy * eyy + 2 * kNu * exx * eyy + (1 - kNu) / 2 * gxy * gxy);
    };
    for (int32_t nn : kCounts)
        for (bool membrane : {true, false}) {
            flat(nn, true, 22, membrane);
            run(2);
            for (int32_t node = 1; node <= nn; ++node) {
                const P2 p = in_plane(node);
                const double x = p[0], y = p[1];
                if (membrane)
                    set_local(node, {2e-3 * x - 1e-3 * y, 4e-4 * x + 1.5e-3 * y, 0.0}, {0, 0, 0});
                else
                    set_local(node, {0, 0, (A * x * x + B * y * y + C * x * y) / 2},
                              {B * y + C * x / 2, -(A * x + C * y / 2), 0});
            }
            const double area = nn == 6 ? triangle_area() : quad_area(membrane);
            const double want = membrane ? area * kH * density(2e-3, 1.5e-3, -1e-3 + 4e-4)
                                         : area * kH * kH * kH / 12 * density(-A, -B, -C);
            EXPECT_NEAR(energy(), want, 1e-10 * want) << nn << (membrane ? " membrane" : " bending");
        }
}

// A constant transverse shear w = a x: A h 5/6 G a^2.
TEST_F(CurvedShells, TransverseShearCarriesFiveSixthsOfTheShearModulus) {
    const double a = 0.01, g = kE / (2 * (1 + kNu));
    for (int32_t nn : kCounts) {
        flat(nn);
        run(2);
        for (int32_t node = 1; node <= nn; ++node) set_local(node, {0, 0, a * in_plane(node)[0]}, {0, 0, 0});
        const double want = (nn == 6 ? triangle_area() : quad_area(false)) * kH * 5.0 / 6 * g * a * a;
        EXPECT_NEAR(energy(), want, 1e-10 * want) << nn;
    }
}

// A flat element in the global xy plane: theta z only carries the drilling
// term 1e-8 E h_min^3 / (12 (1 - nu^2)) on its diagonal, from the thinnest
// node; a node with a local frame receives it in global components after
// the turn, and changes only its own rows and columns.
TEST_F(CurvedShells, DrillingTermAndLocalFrames) {
    for (int32_t nn : kCounts) {
        flat(nn, false);
        for (int32_t kk = 1; kk <= nn; ++kk) vprop(elem.ncm + kk) = kH * (1.0 + 0.1 * kk);
        vprop(elem.ncm + 2) = 0.5 * kH;
        run(2);
        const double drill = 1e-8 * bending_rigidity(0.5 * kH);
        for (int32_t node = 1; node <= nn; ++node) {
            const int32_t z = 6 * node;
            for (int32_t j = 1; j <= n(); ++j) {
                if (j == z)
                    EXPECT_DOUBLE_EQ(k(z, j), drill) << nn;
                else
                    EXPECT_EQ(k(z, j), 0.0) << nn << " " << j;
            }
        }
        const std::vector<double> plain(vke.data(), vke.data() + n() * n());
        c.nrep = 1;
        krep(1) = 2;
        vrep(1) = 0.4;
        vrep(2) = -0.2;
        run(2);
        for (int32_t i = 1; i <= n(); ++i)
            for (int32_t j = 1; j <= n(); ++j)
                if ((i - 1) / 6 != 1 && (j - 1) / 6 != 1) {
                    EXPECT_DOUBLE_EQ(k(i, j), plain[size_t(i - 1 + (j - 1) * n())]);
                }
        // The turned block of node 2 with the drilling term in global axes:
        // R^T (K22 without it) R + k e3 e3^T.
        std::array<double, 9> r{};
        calp(FView<double>(r.data(), 9), 0.4, 0.2, 3);
        for (int a1 = 1; a1 <= 3; ++a1)
            for (int b1 = 1; b1 <= 3; ++b1) {
                double want = (a1 == 3 && b1 == 3) ? drill : 0.0;
                for (int p = 1; p <= 3; ++p)
                    for (int q = 1; q <= 3; ++q) {
                        const double kpq =
                            plain[size_t(9 + p - 1 + (9 + q - 1) * n())] - (p == 3 && q == 3 ? drill : 0.0);
                        want += r[size_t(p - 1 + 3 * (a1 - 1))] * kpq * r[size_t(q - 1 + 3 * (b1 - 1))];
                    }
                EXPECT_NEAR(k(9 + a1, 9 + b1), want, 1e-12 * largest_term()) << a1 << " " << b1;
            }
        c.nrep = 0;
    }
}

// ------------------------------------------------- mass and self weight

// The mass of the mass rule: rho times the volume, whatever the direction
// of a translation; rotary inertia about the normal of 1e-4 of the
// smallest mean diagonal term, none under MODE; calmas is taken before the
// turn to the nodal frames.
TEST_F(CurvedShells, MassCarriesTheVolumeOfTheShell) {
    for (int32_t nn : kCounts) {
        flat(nn, true, 22, true);
        const std::vector<double> h = nn == 6 ? std::vector<double>{0.1, 0.2, 0.3, 0.15, 0.25, 0.2}
                                              : std::vector<double>{0.1, 0.12, 0.14, 0.1, 0.2, 0.1, 0.1, 0.11};
        for (int32_t kk = 1; kk <= nn; ++kk) vprop(elem.ncm + kk) = h[size_t(kk - 1)];
        // The volume: the integral of the interpolated thickness, by a rule
        // exact for it (7-point triangle rule, 3 x 3 Gauss).
        double volume = 0.0;
        if (nn == 6) {
            // Quadratic thickness over a triangle: corners weigh 0, mid-sides A/3.
            volume = triangle_area() / 3 * (h[3] + h[4] + h[5]);
        } else {
            const double gp[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
            for (int a1 = 0; a1 < 3; ++a1)
                for (int b1 = 0; b1 < 3; ++b1) {
                    std::array<double, 8> f{};
                    std::array<double, 16> dn{};
                    inter1(gp[a1], gp[b1], nodes.view(), FView<double>(f.data(), 8), FView<double>(dn.data(), 16),
                           "MBQ8    ");
                    double t = 0.0, xx = 0, xe = 0, yx = 0, ye = 0;
                    for (int32_t kk = 0; kk < 8; ++kk) {
                        t += f[size_t(kk)] * h[size_t(kk)];
                        const P2 p = in_plane(kk + 1);
                        xx += dn[size_t(2 * kk)] * p[0], xe += dn[size_t(2 * kk + 1)] * p[0];
                        yx += dn[size_t(2 * kk)] * p[1], ye += dn[size_t(2 * kk + 1)] * p[1];
                    }
                    volume += gw[a1] * gw[b1] * t * (xx * ye - xe * yx);
                }
        }
        run(3);
        const double mass = kRho * volume;
        EXPECT_NEAR(calmas.mass, mass, 1e-12 * mass) << nn;
        for (const Vec &dir : {Vec{1, 0, 0}, Vec{0.6, -0.8, 0}, e3}) {
            double m = 0.0;
            for (int32_t a1 = 0; a1 < nn; ++a1)
                for (int32_t b1 = 0; b1 < nn; ++b1)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            m += dir[size_t(i)] * k(6 * a1 + i + 1, 6 * b1 + j + 1) * dir[size_t(j)];
            EXPECT_NEAR(m, mass, 1e-12 * mass) << nn;
        }
        // Rotary inertia about the normal: c e3 e3^T on every node.
        double smallest = 1e300;
        for (int32_t a1 = 0; a1 < nn; ++a1)
            for (int part = 0; part < 2; ++part) {
                double mean = 0.0;
                for (int i = 1; i <= 3; ++i) mean += std::fabs(k(6 * a1 + 3 * part + i, 6 * a1 + 3 * part + i));
                smallest = std::min(smallest, mean / 3);
            }
        auto about_normal = [&](int32_t a1) {
            double m = 0.0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m += e3[size_t(i)] * k(6 * a1 + 4 + i, 6 * a1 + 4 + j) * e3[size_t(j)];
            return m;
        };
        // The smallest mean already holds the term: c = 1e-4 (mean - c/3).
        for (int32_t a1 = 0; a1 < nn; ++a1)
            EXPECT_NEAR(about_normal(a1), 1e-4 * smallest / (1 + 1e-4 / 3), 1e-9 * smallest);
        modex.keyword = "MODE";
        run(3);
        for (int32_t a1 = 0; a1 < nn; ++a1) EXPECT_NEAR(about_normal(a1), 0.0, 1e-16 * mass);
        modex.keyword = "LINE";
        c.nrep = 1;
        krep(1) = 3;
        vrep(1) = 0.4;
        vrep(2) = -0.2;
        run(3);
        EXPECT_NEAR(calmas.mass, mass, 1e-12 * mass);
        c.nrep = 0;
    }
}

// Self weight: p times the integral of N_k over the volume on the
// translations, no moment; on straight-sided elements of uniform thickness
// the corners of a COT6 take nothing and its mid-sides a third of the
// weight; a rectangle's corners -1/12 and its mid-sides 1/3.
TEST_F(CurvedShells, SelfWeightIsTheIntegralOfTheShapeFunctions) {
    const double p[3] = {0.2, -0.3, -9.81};
    for (int32_t nn : kCounts) {
        if (nn == 6)
            flat(6);
        else
            element(8, [&](double xi, double eta) { return Vec{1.5 * xi, 0.8 * eta, 0.3}; });
        for (int i = 1; i <= 3; ++i) vlong(i) = p[i - 1];
        vfe.fill(9.0);
        run(8);
        const double weight = kH * (nn == 6 ? triangle_area() : 3.0 * 1.6);
        for (int32_t node = 1; node <= nn; ++node) {
            const double share = nn == 6 ? (node <= 3 ? 0.0 : 1.0 / 3) : (node <= 4 ? -1.0 / 12 : 1.0 / 3);
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(vfe(6 * (node - 1) + i + 1), i < 3 ? share * weight * p[i] : 0.0, 1e-13)
                    << nn << " " << node;
        }
    }
    // On a curved patch the forces still add up to p times the volume of
    // the mass rule.
    curved(8);
    for (int i = 1; i <= 3; ++i) vlong(i) = i == 3 ? 1.0 : 0.0;
    run(8);
    double total = 0.0;
    for (int32_t node = 1; node <= 8; ++node) total += vfe(6 * (node - 1) + 3);
    run(3);
    EXPECT_NEAR(total, calmas.mass / kRho, 1e-13);
}

// ------------------------------------------------------------ stresses

// Pure bending of a flat element: opposite face stresses, no membrane
// force, M11 = (t^2/6) sigma 11 (zeta = +1), the moments h^3/12 D kappa.
TEST_F(CurvedShells, PureBendingGivesOppositeFacesAndItsMoments) {
    const double A = 0.02, B = -0.01, C = 0.015, d = kE / (1 - kNu * kNu), f = kH * kH * kH / 12;
    for (int32_t nn : kCounts) {
        flat(nn);
        for (int32_t node = 1; node <= nn; ++node) {
            const double x = in_plane(node)[0], y = in_plane(node)[1];
            set_local(node, {0, 0, (A * x * x + B * y * y + C * x * y) / 2},
                      {B * y + C * x / 2, -(A * x + C * y / 2), 0});
        }
        kprop(2) = 24;
        run(7);
        for (int32_t p = 0; p < nn; ++p) {
            const int64_t b = 16 * int64_t(p);
            // The lamina frame of a flat straight-sided element: e1 along dX/dxi.
            for (int v = 1; v <= 3; ++v) EXPECT_NEAR(vpts(b + v), -vpts(b + 5 + v), 1e-12 * d * A * kH);
            for (int v = 9; v <= 13; ++v) EXPECT_NEAR(vpts(b + v), 0.0, 1e-12 * d * A * kH);
            for (int v = 0; v < 3; ++v) EXPECT_NEAR(vpts(b + 14 + v), kH * kH / 6 * vpts(b + 1 + v), 1e-12 * f * d * A);
            // The invariants of M against those of h^3/12 D kappa.
            const double mxx = f * d * (-A - kNu * B), myy = f * d * (-B - kNu * A), mxy = f * d * (1 - kNu) / 2 * -C;
            EXPECT_NEAR(vpts(b + 14) + vpts(b + 15), mxx + myy, 1e-10 * f * d * A);
            EXPECT_NEAR(vpts(b + 14) * vpts(b + 15) - vpts(b + 16) * vpts(b + 16), mxx * myy - mxy * mxy,
                        1e-10 * f * f * d * d * A * A);
        }
        for (int64_t v = 16 * int64_t(nn) + 1; v <= cont.nsig; ++v) EXPECT_EQ(vpts(v), 0.0);
    }
}

// The transverse shears: a COQ8 stores the centre value (the mean over its
// reduced rule) at every point, a COT6 the two-point integrals at each
// point in its forces and none with its stresses.  w = a x gives
// Q = h 5/6 G a everywhere.
TEST_F(CurvedShells, TransverseShearOfTheStressOptions) {
    const double g = kE / (2 * (1 + kNu));
    for (int32_t nn : kCounts) {
        flat(nn, false);
        // An arbitrary state: every node moves.
        for (int32_t i = 1; i <= 6 * nn; ++i) vdle(i) = 1e-3 * std::sin(1.7 * i);
        for (int32_t imp : {22, 21, 24}) {
            kprop(2) = imp;
            run(7);
            const int64_t stride = imp == 24 ? 16 : 8;
            for (int32_t p = 1; p < nn; ++p)
                for (int64_t v : {4, 5, 12, 13}) {
                    if (v > 5 && imp != 24) continue;
                    if (nn == 8) {
                        EXPECT_EQ(vpts(p * stride + v), vpts(v)) << imp << " " << v;
                    } else if (imp == 21 || (v < 9 && imp == 24)) {
                        EXPECT_EQ(vpts(p * stride + v), 0.0) << imp;
                    }
                }
        }
        if (nn == 6) {
            kprop(2) = 22;
            run(7);
            EXPECT_NE(vpts(4), vpts(8 + 4));
        }
        // Constant shear on a straight-sided triangle (e1 along node 1 - node
        // 3) and a rectangle (e1 along x).
        if (nn == 8) element(8, [&](double xi, double eta) { return Vec{1.5 * xi, 0.8 * eta, 0.0}; });
        vdle.fill(0.0);
        for (int32_t node = 1; node <= nn; ++node) vdle(6 * (node - 1) + 3) = 0.01 * point(node)[0];
        const double l = std::sqrt(1.7 * 1.7 + 0.2 * 0.2), cx = nn == 6 ? 1.7 / l : 1.0, sx = nn == 6 ? -0.2 / l : 0.0;
        kprop(2) = 22;
        run(7);
        for (int32_t p = 0; p < nn; ++p) {
            EXPECT_NEAR(vpts(8 * p + 5), kH * 5.0 / 6 * g * 0.01 * cx, 1e-12) << nn;
            EXPECT_NEAR(vpts(8 * p + 4), kH * 5.0 / 6 * g * 0.01 * sx, 1e-12) << nn;
        }
    }
}

// Membrane tension along e1 at the centre: sigma 1 the tension, sigma 2 0,
// angle 0 on both faces.
TEST_F(CurvedShells, PrincipalStressesOfATension) {
    for (int32_t nn : kCounts) {
        flat(nn);
        // e1 of the lamina frame at the centre.
        std::array<double, 8> f{};
        std::array<double, 16> dn{};
        inter1(nn == 6 ? 1.0 / 3 : 0.0, nn == 6 ? 1.0 / 3 : 0.0, nodes.view(), FView<double>(f.data(), 8),
               FView<double>(dn.data(), 16), nn == 6 ? "MBT6    " : "MBQ8    ");
        std::array<double, 3> f1{}, f2{}, f3{};
        reploc(FView<double>(f1.data(), 3), FView<double>(f2.data(), 3), FView<double>(f3.data(), 3), vcore.view(),
               FView<double>(), FView<double>(dn.data(), 16), nn);
        // sigma 11 = s, sigma 22 = 0: e11 = s/E, e22 = -nu s/E.
        const double s = 2.0;
        for (int32_t node = 1; node <= nn; ++node) {
            const Vec x = point(node);
            const double a = dot(x, f1) * s / kE, b = -kNu * dot(x, f2) * s / kE;
            for (int i = 0; i < 3; ++i) vdle(6 * (node - 1) + i + 1) = a * f1[size_t(i)] + b * f2[size_t(i)];
        }
        kprop(2) = 13;
        run(7);
        for (int64_t b : {0, 5}) {
            EXPECT_NEAR(vpts(b + 1), s, 1e-12 * s);
            EXPECT_NEAR(vpts(b + 2), 0.0, 1e-12 * s);
            EXPECT_NEAR(vpts(b + 3), 0.0, 1e-10);
        }
    }
}

// Global tensors (IMP 25 and above, the results-file pass): a flat element
// in the xy plane has no zz, yz, xz components; the membrane tensor is the
// lamina one turned, N11 + N22 its trace.
TEST_F(CurvedShells, GlobalTensorsAtTheNodes) {
    for (int32_t nn : kCounts)
        for (int32_t imp : {25, 26, 47}) {
            flat(nn, false);
            for (int32_t i = 1; i <= 6 * nn; ++i)
                vdle(i) = (i % 6 == 3 || i % 6 == 4 || i % 6 == 5) ? 1e-3 * std::cos(i) : 1e-4 * std::sin(i);
            kprop(2) = 22;
            run(7);
            std::vector<double> forces(vpts.data(), vpts.data() + 8 * nn);
            kprop(2) = imp;
            run(7);
            for (int32_t p = 0; p < nn; ++p) {
                const int64_t b = 24 * int64_t(p);
                for (int t = 0; t < 4; ++t)
                    for (int v : {3, 5, 6}) EXPECT_NEAR(vpts(b + 6 * t + v), 0.0, 1e-15) << imp << " " << t << " " << v;
                EXPECT_NEAR(vpts(b + 13) + vpts(b + 14), forces[size_t(8 * p)] + forces[size_t(8 * p + 1)], 1e-12);
                EXPECT_NEAR(vpts(b + 19) + vpts(b + 20), forces[size_t(8 * p + 5)] + forces[size_t(8 * p + 6)], 1e-14);
            }
        }
}

// ------------------------------------------------- group data and refusals

// A COT6 in a group whose NNELG is 8: the thickness slots of nodes 7 and 8
// (the word after its own six) do not shift its reference surface.
TEST_F(CurvedShells, SixNodeElementOfAnEightNodeGroupIgnoresTheNextThicknesses) {
    curved(6);
    group(24, 8);
    std::vector<std::vector<double>> results;
    for (double other : {kH, 5.0}) {
        vprop(elem.ncm + 7) = vprop(elem.ncm + 8) = other;
        for (int32_t i = 1; i <= 36; ++i) vdle(i) = 1e-3 * std::sin(0.9 * i);
        std::vector<double> r;
        for (int32_t icod : {2, 3, 7}) {
            run(icod);
            if (icod == 7)
                r.insert(r.end(), vpts.data(), vpts.data() + 6 * 16);
            else
                r.insert(r.end(), vke.data(), vke.data() + 36 * 36);
        }
        r.push_back(calmas.mass);
        results.push_back(r);
    }
    EXPECT_EQ(results[0], results[1]);
}

// Degenerate curved elements would hand non-finite terms to the solver:
// message 700 with the element number.  A node count the shell routines
// are not written for stops with the invalid-value message.
TEST_F(CurvedShells, DegenerateElementsStopWithMessage700) {
    struct Row {
        int32_t nn;
        std::function<void(CurvedShells &)> spoil;
    };
    const std::vector<Row> rows{
        // All nodes on a line: no normal.
        {8,
         [](CurvedShells &t) {
             for (int32_t k = 1; k <= 8; ++k) t.vcore(3 * k - 1) = 0.0, t.vcore(3 * k) = 0.0;
         }},
        // A mid-side node pulled across the element: det J < 0.
        {6, [](CurvedShells &t) { t.vcore(3 * 4 - 2) = -2.0, t.vcore(3 * 4 - 1) = -2.0; }},
        // A zero thickness at a node.
        {8, [](CurvedShells &t) { t.vprop(elem.ncm + 3) = 0.0; }},
    };
    for (const Row &r : rows)
        for (int32_t icod : {2, 3, 8, 7, 24}) {
            flat(r.nn, false);
            r.spoil(*this);
            c.ie = 17;
            EXPECT_EQ(exit_status_of([&] { run(icod); }), 1) << icod;
            EXPECT_EQ(status_file(), "  700\n");
            EXPECT_NE(screen().find("See element number 17"), std::string::npos) << screen();
        }
    flat(8, false);
    c.inel = 7;
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
}

// The combined matrix a K + b M of the element routine.
TEST_F(CurvedShells, CombinedMatrixMixesStiffnessAndMass) {
    curved(8);
    run(2);
    const std::vector<double> stiff(vke.data(), vke.data() + 48 * 48);
    run(3);
    const std::vector<double> mass(vke.data(), vke.data() + 48 * 48);
    comat.a = 2.0;
    comat.b = -0.5;
    run(24);
    for (int32_t i = 0; i < 48 * 48; ++i)
        EXPECT_NEAR(vke(i + 1), 2.0 * stiff[size_t(i)] - 0.5 * mass[size_t(i)],
                    1e-12 * (std::fabs(stiff[size_t(i)]) + 1));
    comat.a = 1.0;
    comat.b = 0.0;
}

} // namespace
} // namespace voran
