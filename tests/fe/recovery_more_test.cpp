// Known answers of the recovery routines: the corner extrapolation of the
// 20-node hexahedron in cont2, the nodal recovery of 3D infinite elements
// (cont2i, grad2i) on a 1/z field that their decay reproduces, the
// pressure-displacement coupling matrix ricoup, and the gradient body forces
// assembled by calgrd.
#include "fe/element_matrices.hpp"
#include "fe/family_routines.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "model/char.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/fe/element_test_support.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::make_element;
using testing::ShapeCase;
using testing::TestElement;

template <class T> FView<T> view(std::vector<T> &x) { return FView<T>(x.data(), int64_t(x.size())); }

// Isotropic 6 x 6 matrix (E = 1, nu = 0.25: lambda = 0.4, mu = 0.4).
std::vector<double> iso6() {
    std::vector<double> d(36, 0.0);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) d[i + 6 * j] = i == j ? 1.2 : 0.4;
    for (int32_t i = 3; i < 6; ++i) d[i + 6 * i] = 0.4;
    return d;
}

class RecoveryMore : public testing::FeFixture {};

// ---------------------------------------------------------------------------
// cont2 on "MTH20": stresses at the 2 x 2 x 2 Gauss points extrapolated to the
// corners, edge nodes the means of their corners.

TEST_F(RecoveryMore, Mth20CornerExtrapolationIsExactForTrilinearPointValues) {
    // Reference cube as the element (x = xi): u_x = xi^2 eta zeta lies in the
    // serendipity space, eps_xx = 2 xi eta zeta is trilinear, and a D that
    // keeps sigma_xx = eps_xx alone gives exactly 2 xi eta zeta at the corners.
    TestElement e = make_element(ShapeCase{"MTH20   ", 3, 20, 8.0});
    for (int32_t k = 0; k < 60; ++k) e.vcore[size_t(k)] = e.ref[size_t(k)];
    std::vector<double> u(60, 0.0);
    for (int32_t k = 0; k < 20; ++k) {
        const double *r = &e.ref[size_t(3 * k)];
        u[size_t(3 * k)] = r[0] * r[0] * r[1] * r[2];
    }
    std::vector<double> d(36, 0.0), sig(120, 9.0), vn(27), vdn(81);
    std::vector<int32_t> kprop(4, 0);
    d[0] = 1.0;
    cont2(e.nodes(), view(e.vcore), view(sig), view(kprop), view(u), view(vn), view(vdn), view(d), 0, 20, e.type);
    for (int32_t k = 0; k < 20; ++k) {
        const double *r = &e.ref[size_t(3 * k)];
        // Corners: 2 xi eta zeta; edge nodes: the mean of their corners, which
        // is the trilinear value at the edge's midpoint.
        EXPECT_NEAR(sig[size_t(6 * k)], 2 * r[0] * r[1] * r[2], 1e-12) << "node " << k + 1;
        for (int32_t c = 1; c < 6; ++c) EXPECT_NEAR(sig[size_t(6 * k + c)], 0.0, 1e-12) << "node " << k + 1;
    }
}

TEST_F(RecoveryMore, Mth20LinearStressFieldsAreExactAtEveryNode) {
    // u quadratic in x on an affine (undistorted) element: strains linear in
    // x, so the nodal stresses are D eps(x) at every node, corners by the
    // extrapolation and edge nodes as means of two corners.
    TestElement e = make_element(ShapeCase{"MTH20   ", 3, 20, 8.0});
    auto field = [](const double *x, double *u) {
        u[0] = 0.01 * x[0] * x[0] + 0.02 * x[0] * x[1] - 0.03 * x[2] * x[2] + 0.1 * x[1];
        u[1] = -0.02 * x[1] * x[2] + 0.015 * x[0] * x[0] + 0.05 * x[2];
        u[2] = 0.04 * x[0] * x[2] + 0.01 * x[1] * x[1] - 0.02 * x[0];
    };
    auto strain = [](const double *x, double *eps) {
        eps[0] = 0.02 * x[0] + 0.02 * x[1];                                   // du/dx
        eps[1] = -0.02 * x[2];                                                // dv/dy
        eps[2] = 0.04 * x[0];                                                 // dw/dz
        eps[3] = (0.02 * x[0] + 0.1) + 0.03 * x[0];                           // du/dy + dv/dx
        eps[4] = (-0.02 * x[1] + 0.05) + 0.02 * x[1];                         // dv/dz + dw/dy
        eps[5] = (-0.06 * x[2]) + (0.04 * x[2] - 0.02);                       // du/dz + dw/dx
    };
    std::vector<double> u(60);
    for (int32_t k = 0; k < 20; ++k) field(&e.vcore[size_t(3 * k)], &u[size_t(3 * k)]);
    const std::vector<double> d = iso6();
    // Stride 36 with the same matrix at each point gives what stride 0 gives.
    std::vector<double> d8;
    for (int32_t p = 0; p < 8; ++p) d8.insert(d8.end(), d.begin(), d.end());
    for (int32_t stride : {0, 36}) {
        std::vector<double> dd = stride == 0 ? d : d8;
        std::vector<double> sig(120, 9.0), vn(27), vdn(81);
        std::vector<int32_t> kprop(4, 0);
        cont2(e.nodes(), view(e.vcore), view(sig), view(kprop), view(u), view(vn), view(vdn), view(dd), stride, 20,
              e.type);
        for (int32_t k = 0; k < 20; ++k) {
            double eps[6];
            strain(&e.vcore[size_t(3 * k)], eps);
            for (int32_t i = 0; i < 6; ++i) {
                double want = 0.0;
                for (int32_t j = 0; j < 6; ++j) want += d[size_t(i + 6 * j)] * eps[j];
                EXPECT_NEAR(sig[size_t(6 * k + i)], want, 1e-12) << "node " << k + 1 << " component " << i + 1;
            }
        }
    }
}

TEST_F(RecoveryMore, Mth20UniformStrainOnADistortedElement) {
    TestElement e = make_element(ShapeCase{"MTH20   ", 3, 20, 8.0}, 0.04);
    const double g[3][3] = {{0.3, 0.1, -0.2}, {0.05, -0.2, 0.1}, {0.0, 0.15, 0.25}};
    std::vector<double> u(60, 0.0);
    for (int32_t k = 0; k < 20; ++k)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) u[size_t(3 * k + i)] += g[i][j] * e.vcore[size_t(3 * k + j)];
    const double eps[6] = {g[0][0], g[1][1], g[2][2], g[0][1] + g[1][0], g[1][2] + g[2][1], g[0][2] + g[2][0]};
    const std::vector<double> d = iso6();
    std::vector<double> sig(120), vn(27), vdn(81), dd = d;
    std::vector<int32_t> kprop(4, 0);
    cont2(e.nodes(), view(e.vcore), view(sig), view(kprop), view(u), view(vn), view(vdn), view(dd), 0, 20, e.type);
    for (int32_t k = 0; k < 20; ++k)
        for (int32_t i = 0; i < 6; ++i) {
            double want = 0.0;
            for (int32_t j = 0; j < 6; ++j) want += d[size_t(i + 6 * j)] * eps[j];
            EXPECT_NEAR(sig[size_t(6 * k + i)], want, 1e-12) << "node " << k + 1 << " component " << i + 1;
        }
}

// ---------------------------------------------------------------------------
// 3D infinite elements.  With decay code 110 and the two node levels at z = 1
// (zeta = -1) and z = 2 (zeta = 0), z = 2/(1 - zeta) and the field functions
// span 1/z = (1 - zeta)/2: nodal values 1/z_k give the exact field 1/z, with
// gradient (0, 0, -1/z^2).

struct InfiniteCase {
    const char *type;
    int32_t inel;
};

class InfiniteSolid : public testing::FeFixture, public ::testing::WithParamInterface<InfiniteCase> {
  protected:
    std::string type;
    int32_t inel = 0;
    std::vector<int32_t> kn = std::vector<int32_t>(27, 0), kprop = std::vector<int32_t>(50, 0);
    std::vector<double> ref = std::vector<double>(81, 0.0), vcore = std::vector<double>(81, 0.0);
    std::vector<double> vn = std::vector<double>(27), vdn = std::vector<double>(81), vdm = std::vector<double>(81);

    void SetUp() override {
        FeFixture::SetUp();
        type = GetParam().type;
        inel = GetParam().inel;
        for (int32_t k = 0; k < inel; ++k) kn[size_t(k)] = k + 1;
        kprop[0] = 110;
        coloc2(view(kn), view(ref), type);
        for (int32_t k = 0; k < inel; ++k) {
            const double *r = &ref[size_t(3 * k)];
            vcore[size_t(3 * k)] = 3.0 + 1.5 * r[0] + 0.2 * r[1];
            vcore[size_t(3 * k + 1)] = -1.0 + 0.3 * r[0] + 1.2 * r[1];
            vcore[size_t(3 * k + 2)] = r[2] < -0.5 ? 1.0 : 2.0;
        }
    }
    double z(int32_t k) const { return vcore[size_t(3 * k + 2)]; }
};

TEST_P(InfiniteSolid, GradientsAndFluxesOfTheDecayingField) {
    std::vector<double> phi(27, 0.0), grad(81, 9.0), flux(81, 9.0);
    for (int32_t k = 0; k < inel; ++k) phi[size_t(k)] = 1.0 / z(k);
    // Node-by-node conductivity tensors (stride 9): K_k = (k + 1) times a
    // fixed non-symmetric tensor.
    const double k0[9] = {2.0, 0.3, 0.1, 0.2, 1.5, -0.4, 0.0, 0.5, 3.0};
    std::vector<double> kk(9 * 27, 0.0);
    for (int32_t k = 0; k < inel; ++k)
        for (int32_t q = 0; q < 9; ++q) kk[size_t(9 * k + q)] = (k + 1) * k0[q];
    grad2i(view(kn), view(vcore), view(grad), view(flux), view(kprop), view(phi), view(vn), view(vdn), view(vdm),
           view(kk), 9, 1, inel, 0, type);
    for (int32_t k = 0; k < inel; ++k) {
        const double g[3] = {0.0, 0.0, -1.0 / (z(k) * z(k))};
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(grad[size_t(3 * k + c)], g[c], 1e-12) << "node " << k + 1 << " component " << c + 1;
            const double q = -(k + 1) * (k0[3 * c] * g[0] + k0[3 * c + 1] * g[1] + k0[3 * c + 2] * g[2]);
            EXPECT_NEAR(flux[size_t(3 * k + c)], q, 1e-12) << "node " << k + 1 << " flux " << c + 1;
        }
    }
    // The field functions vanish at infinity, so a constant is not in their
    // span; moving the element leaves the gradients as they were.  IOPT 0
    // leaves the fluxes alone, and options other than 0 and 1 write nothing.
    std::vector<double> g0(81, 9.0), f0(81, 7.0);
    for (int32_t k = 0; k < inel; ++k)
        vcore[size_t(3 * k)] += 5.0, vcore[size_t(3 * k + 1)] -= 3.0, vcore[size_t(3 * k + 2)] += 0.7;
    grad2i(view(kn), view(vcore), view(g0), view(f0), view(kprop), view(phi), view(vn), view(vdn), view(vdm),
           view(kk), 9, 0, inel, 0, type);
    for (int32_t q = 0; q < 3 * inel; ++q) EXPECT_NEAR(g0[size_t(q)], grad[size_t(q)], 1e-12) << q;
    for (double x : f0) EXPECT_EQ(x, 7.0);
    std::vector<double> g2(81, 9.0);
    grad2i(view(kn), view(vcore), view(g2), view(f0), view(kprop), view(phi), view(vn), view(vdn), view(vdm),
           view(kk), 9, 2, inel, 8, type);
    for (double x : g2) EXPECT_EQ(x, 9.0);
}

TEST_P(InfiniteSolid, NodalStressesOfTheDecayingField) {
    // u = (a/z, b/z, c/z): eps_zz = -c/z^2, gamma_yz = -b/z^2, gamma_xz = -a/z^2.
    const double a = 0.3, b = -0.2, c = 0.5;
    std::vector<double> u(81, 0.0), sig(6 * 27, 9.0);
    for (int32_t k = 0; k < inel; ++k) {
        u[size_t(3 * k)] = a / z(k);
        u[size_t(3 * k + 1)] = b / z(k);
        u[size_t(3 * k + 2)] = c / z(k);
    }
    std::vector<double> d = iso6();
    cont2i(view(kn), view(vcore), view(sig), view(kprop), view(u), view(vn), view(vdn), view(vdm), view(d), 0, inel,
           type);
    for (int32_t k = 0; k < inel; ++k) {
        const double z2 = z(k) * z(k);
        const double eps[6] = {0.0, 0.0, -c / z2, 0.0, -b / z2, -a / z2};
        for (int32_t i = 0; i < 6; ++i) {
            double want = 0.0;
            for (int32_t j = 0; j < 6; ++j) want += d[size_t(i + 6 * j)] * eps[j];
            EXPECT_NEAR(sig[size_t(6 * k + i)], want, 1e-12) << "node " << k + 1 << " component " << i + 1;
        }
    }
    // Moving the element as a whole changes no nodal stress.
    std::vector<double> s0(6 * 27, 9.0);
    for (int32_t k = 0; k < inel; ++k)
        vcore[size_t(3 * k)] -= 2.0, vcore[size_t(3 * k + 1)] += 4.0, vcore[size_t(3 * k + 2)] += 1.5;
    cont2i(view(kn), view(vcore), view(s0), view(kprop), view(u), view(vn), view(vdn), view(vdm), view(d), 0, inel,
           type);
    for (int32_t q = 0; q < 6 * inel; ++q) EXPECT_NEAR(s0[size_t(q)], sig[size_t(q)], 1e-12) << q;
}

INSTANTIATE_TEST_SUITE_P(Shapes, InfiniteSolid,
                         ::testing::Values(InfiniteCase{"MTIH16  ", 16}, InfiniteCase{"MTIP12  ", 12}),
                         [](const ::testing::TestParamInfo<InfiniteCase> &i) {
                             return std::string(i.param.type).substr(2, 4);
                         });

// ---------------------------------------------------------------------------
// ricoup on the rectangle [1, 3] x [1, 2] (area 2) with the 2 x 2 rule.

class Coupling : public testing::FeFixture {
  protected:
    TestElement e = make_element(ShapeCase{"MBQ4    ", 2, 4, 4.0});
    static constexpr int32_t ldc = 5; // one row more than the element's nodes
    std::vector<double> c = std::vector<double>(ldc * 8, 7.0), f = std::vector<double>(12, 5.0);
    double coef = 1.5;

    void SetUp() override {
        FeFixture::SetUp();
        for (int32_t k = 0; k < 4; ++k) {
            e.vcore[size_t(2 * k)] = 2.0 + e.ref[size_t(2 * k)];
            e.vcore[size_t(2 * k + 1)] = 1.5 + 0.5 * e.ref[size_t(2 * k + 1)];
        }
        codl.ndim = 2;
    }
    void run(int32_t iaxi, int32_t ihydro) {
        std::vector<double> unused(1);
        ricoup(view(c), view(e.vcore), view(e.w), view(e.vn), view(e.vdn), view(unused), view(unused), coef,
               view(unused), 4, ldc, e.npi, 2, 0, iaxi, 8, view(f), ihydro);
    }
    // Row h of C times the nodal displacements u (x, y per node).
    double times(int32_t h, const std::vector<double> &u) {
        double s = 0.0;
        for (int32_t k = 1; k <= 2; ++k)
            for (int32_t i = 1; i <= 4; ++i) s += c[size_t(h - 1 + ldc * ((k - 1) * 4 + i - 1))] * u[size_t(2 * (i - 1) + k - 1)];
        return s;
    }
    std::vector<double> nodal(double ax, double bx, double ay, double by) {
        std::vector<double> u(8);
        for (int32_t k = 0; k < 4; ++k) {
            u[size_t(2 * k)] = ax * e.vcore[size_t(2 * k)] + bx * e.vcore[size_t(2 * k + 1)];
            u[size_t(2 * k + 1)] = ay * e.vcore[size_t(2 * k)] + by * e.vcore[size_t(2 * k + 1)];
        }
        return u;
    }
};

TEST_F(Coupling, PlaneRowsIntegrateTheDivergence) {
    run(0, 0);
    // u = (x, y): div u = 2, row h = 2 coef int N_h = 2 coef A/4.
    const std::vector<double> spread = nodal(1, 0, 0, 1), shear = nodal(0, 1, -1, 0);
    for (int32_t h = 1; h <= 4; ++h) {
        EXPECT_NEAR(times(h, spread), 2 * coef * 2.0 / 4, 1e-13) << h;
        EXPECT_NEAR(times(h, shear), 0.0, 1e-13) << h; // a rotation: no volume change
    }
    // Rows past the element's nodes are left alone.
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(c[size_t(4 + ldc * j)], 7.0);
    for (double x : f) EXPECT_EQ(x, 5.0);
}

TEST_F(Coupling, AxisymmetricRowsCarryTheHoopTerm) {
    run(1, 0);
    // u_r = r, u_z = 0: du_r/dr + u_r/r = 2; row h = 2 coef int N_h 2 pi r dA,
    // with int N_r r dr = 5/3 (node at r = 1) or 7/3 (r = 3) and int N_z dz = 1/2.
    const std::vector<double> radial = nodal(1, 0, 0, 0);
    for (int32_t h = 1; h <= 4; ++h) {
        const double r_int = e.vcore[size_t(2 * (h - 1))] < 2 ? 5.0 / 3 : 7.0 / 3;
        EXPECT_NEAR(times(h, radial), 2 * coef * 2 * M_PI * r_int * 0.5, 1e-12) << h;
    }
}

TEST_F(Coupling, HydrostaticForcesDoTheWorkOfThePorePressure) {
    // Pore pressure p = -y: for a virtual displacement with div = 2, the
    // forces do the work int p coef div = -2 coef int y dA = -2 coef A y_c.
    for (double vz : {0.0, 5.0}) { // in 2D the third component is not used
        verti.vertix = 0.0;
        verti.vertiy = 1.0;
        verti.vertiz = vz;
        std::fill(f.begin(), f.end(), 5.0);
        run(0, 1);
        const std::vector<double> spread = nodal(1, 0, 0, 1);
        double work = 0.0;
        for (int32_t i = 0; i < 4; ++i) {
            work += f[size_t(3 * i)] * spread[size_t(2 * i)] + f[size_t(3 * i + 1)] * spread[size_t(2 * i + 1)];
            EXPECT_EQ(f[size_t(3 * i + 2)], 5.0) << "pressure position of node " << i + 1;
        }
        EXPECT_NEAR(work, -2 * coef * 2.0 * 1.5, 1e-12) << vz;
    }
}

// ---------------------------------------------------------------------------
// calgrd: nodal forces of the body force -coefficient x grad(field).

// Fills the work block of a plane or solid element from its full rule.
void work_block(ElementCall &c) {
    const bool solid = c.type.substr(0, 2) == "MT";
    const int32_t ndim = solid ? 3 : 2;
    std::array<double, 27> xi{}, eta{}, zeta{};
    const FView<double> x(xi.data(), 27), y(eta.data(), 27), z(zeta.data(), 27);
    if (solid)
        cpint2(c.nodes, c.npi, c.vint, x, y, z, 1, c.type);
    else
        cpint1(c.nodes, c.npi, c.vint, x, y, 1, c.type);
    const int64_t p2 = 1 + c.npi, p3 = p2 + int64_t(c.npi) * c.inel, p4 = p3 + int64_t(ndim) * c.npi * c.inel;
    const int64_t p5 = p4 + derivative_products_length(ndim, c.inel);
    if (solid)
        int222(c.nodes, c.vint, c.vint.at(p2), c.vint.at(p3), c.vint.at(p4), c.vint.at(p5), x, y, z, c.inel, c.npi,
               c.type);
    else
        int1(c.nodes, c.vint, c.vint.at(p2), c.vint.at(p3), c.vint.at(p4), c.vint.at(p5), x, y, c.inel, c.npi,
             c.type);
}

class GradientForces : public testing::FeFixture {
  protected:
    static constexpr int32_t kUnit = 20, kLrec = 400;
    // Two rectangles of group 1, [0, 2] x [0, 1] and [2, 3] x [0, 1], and a
    // triangle of group 2 beside them.
    std::vector<double> xy = {0, 0, 2, 0, 2, 1, 0, 1, 3, 0, 3, 1, 4, 0.5};
    FArray<double> vcorg;
    FArray<int32_t> knte, kpnte, kpgre, kprop, kdlnc, kneq;
    FArray<std::string> ktype;
    std::vector<int32_t> kinte = std::vector<int32_t>(6, 0), kloce = std::vector<int32_t>(27 * 3, 0);
    std::vector<double> vint = std::vector<double>(4000, 0.0), vcore = std::vector<double>(81),
                        flux = std::vector<double>(81), vfe = std::vector<double>(81),
                        body = std::vector<double>(81), field = std::vector<double>(7);

    void SetUp() override {
        FeFixture::SetUp();
        open_work(kUnit, "vint.work");
        codl.ndim = 2;
        codl.ndln = 2;
        ecoul.value = 0;
        vcorg.allocate(14);
        for (int32_t q = 1; q <= 14; ++q) vcorg(q) = xy[size_t(q - 1)];
        const std::vector<int32_t> nodes = {1, 2, 3, 4, 2, 5, 6, 3, 5, 7, 6};
        knte.allocate(11);
        for (int32_t q = 1; q <= 11; ++q) knte(q) = nodes[size_t(q - 1)];
        kpnte.allocate(4);
        kpnte(1) = 1, kpnte(2) = 5, kpnte(3) = 9, kpnte(4) = 12;
        kpgre.allocate(3);
        kpgre(1) = 1, kpgre(2) = 1, kpgre(3) = 2;
        ktype.allocate(3);
        ktype(1) = ktype(2) = "MBQ4    ";
        ktype(3) = "MBT3    ";
        kprop.allocate(2 * int64_t(elem.ncg));
        kprop(1) = 1, kprop(elem.ncg + 1) = 1;
        elem.nelt = 3;
        // Two unknowns per node, numbered in order, except x of node 4,
        // which is prescribed.
        kdlnc.allocate(8);
        kneq.allocate(14);
        for (int32_t n = 1; n <= 7; ++n) kdlnc(n) = 2 * (n - 1);
        int32_t eq = 0;
        for (int32_t q = 1; q <= 14; ++q) kneq(q) = q == 7 ? -1 : ++eq;
        integr(knte, kpnte, ktype, kpgre, kprop, view(vint), view(kinte), kUnit, kLrec, kLrec / acdir.ndir + 1, 1,
               work_block);
        fint.unit = kUnit;
        pint.lpint = kLrec;
        // phi = 0.5 x - y + 3: gradient (0.5, -1) everywhere.
        for (int32_t n = 0; n < 7; ++n) field[size_t(n)] = 0.5 * xy[size_t(2 * n)] - xy[size_t(2 * n + 1)] + 3;
    }
    std::vector<double> run(std::vector<double> coefficients) {
        std::vector<double> f(13, 0.25);
        calgrd(vcorg, knte, view(kinte), fint, kpnte, kpgre, kprop, kdlnc, ktype, kneq, view(kloce), view(vcore),
               view(flux), view(field), view(vint), view(f), view(vfe), view(body), view(coefficients));
        return f;
    }
};

TEST_F(GradientForces, UniformBodyForceOfAUniformGradient) {
    // Group 1 with coefficient 2: body force -2 (0.5, -1) = (-1, 2); on a
    // rectangle each node takes a quarter of the area.  Group 2 adds nothing.
    const std::vector<double> f = run({2.0, 0.0});
    const double share[7] = {0.5, 0.75, 0.75, 0.5, 0.25, 0.25, 0.0};
    for (int32_t n = 1; n <= 7; ++n)
        for (int32_t j = 1; j <= 2; ++j) {
            const int32_t eq = kneq(2 * (n - 1) + j);
            if (eq < 0) continue;
            const double want = 0.25 + share[n - 1] * (j == 1 ? -1.0 : 2.0);
            EXPECT_NEAR(f[size_t(eq - 1)], want, 1e-13) << "node " << n << " direction " << j;
        }
    // Total: body force times the area of group 1 (3), less node 4's x share.
    double sx = 0.0, sy = 0.0;
    for (int32_t n = 1; n <= 7; ++n) {
        if (kneq(2 * n - 1) > 0) sx += f[size_t(kneq(2 * n - 1) - 1)] - 0.25;
        sy += f[size_t(kneq(2 * n) - 1)] - 0.25;
    }
    EXPECT_NEAR(sx, -1.0 * (3.0 - 0.5), 1e-13);
    EXPECT_NEAR(sy, 2.0 * 3.0, 1e-13);
}

TEST_F(GradientForces, ZeroCoefficientsLeaveTheVectorAlone) {
    for (double x : run({0.0, 5e-11})) EXPECT_EQ(x, 0.25);
}

TEST_F(GradientForces, TriangleGroupOnItsOwn) {
    // Only the triangle (area 0.5, each node a third): -(0.5, -1) with coefficient 1.
    const std::vector<double> f = run({0.0, 1.0});
    for (int32_t n : {5, 6, 7}) {
        EXPECT_NEAR(f[size_t(kneq(2 * n - 1) - 1)], 0.25 - 0.5 * 0.5 / 3, 1e-13) << n;
        EXPECT_NEAR(f[size_t(kneq(2 * n) - 1)], 0.25 + 1.0 * 0.5 / 3, 1e-13) << n;
    }
    EXPECT_EQ(f[0], 0.25);
}

TEST_F(GradientForces, AxisymmetricGroupOverItsVolume) {
    // The triangle's group in axisymmetry (INAT 2): the body force -(0.5,
    // -1) over the volume 2 pi r dA, in all 2 pi r_c A with the centroid's
    // r_c = 10/3 and A = 0.5.
    kprop(elem.ncg + 2) = 2;
    const std::vector<double> f = run({0.0, 1.0});
    double sx = 0.0, sy = 0.0;
    for (int32_t n : {5, 6, 7}) {
        sx += f[size_t(kneq(2 * n - 1) - 1)] - 0.25;
        sy += f[size_t(kneq(2 * n) - 1)] - 0.25;
    }
    const double volume = 2.0 * M_PI * (10.0 / 3.0) * 0.5;
    EXPECT_NEAR(sx, -0.5 * volume, 1e-12);
    EXPECT_NEAR(sy, 1.0 * volume, 1e-12);
}

TEST_F(GradientForces, FlowLoadAssemblesByDegreeOfFreedom) {
    // While a flow load is built, F holds every degree of freedom, the
    // prescribed ones included.
    ecoul.value = 1;
    for (int32_t n = 1; n <= 8; ++n) kdlnc(n) = 2 * (n - 1);
    std::vector<double> f(14, 0.0), coefficients = {2.0, 0.0};
    calgrd(vcorg, knte, view(kinte), fint, kpnte, kpgre, kprop, kdlnc, ktype, kneq, view(kloce), view(vcore),
           view(flux), view(field), view(vint), view(f), view(vfe), view(body), view(coefficients));
    const double share[7] = {0.5, 0.75, 0.75, 0.5, 0.25, 0.25, 0.0};
    for (int32_t n = 1; n <= 7; ++n) {
        EXPECT_NEAR(f[size_t(2 * n - 2)], -share[n - 1], 1e-13) << n;
        EXPECT_NEAR(f[size_t(2 * n - 1)], 2 * share[n - 1], 1e-13) << n;
    }
}

TEST_F(RecoveryMore, GradientForcesOfSolids) {
    // Two boxes, [0, 1]^3 and [1, 3] x [0, 1] x [0, 1], sharing a face; phi =
    // x + 2 y - z, coefficient 1: body force (-1, -2, 1), each node of a box
    // taking an eighth of its volume.
    constexpr int32_t kUnit = 20, kLrec = 800;
    open_work(kUnit, "vint3.work");
    codl.ndim = 3;
    codl.ndln = 3;
    ecoul.value = 0;
    const double xs[3] = {0, 1, 3};
    FArray<double> vcorg(36);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t n = 4 * i + k; // nodes x-layer by layer: (y, z) = (0,0) (1,0) (1,1) (0,1)
            vcorg(3 * n + 1) = xs[i];
            vcorg(3 * n + 2) = k == 1 || k == 2 ? 1.0 : 0.0;
            vcorg(3 * n + 3) = k >= 2 ? 1.0 : 0.0;
        }
    // Hexahedron corners: bottom face (z = 0) then top face, counter-clockwise.
    auto hexa = [](int32_t a) {
        return std::vector<int32_t>{4 * a + 1, 4 * a + 5, 4 * a + 6, 4 * a + 2, 4 * a + 4, 4 * a + 8, 4 * a + 7, 4 * a + 3};
    };
    std::vector<int32_t> nodes = hexa(0), second = hexa(1);
    nodes.insert(nodes.end(), second.begin(), second.end());
    FArray<int32_t> knte(16), kpnte(3), kpgre(2), kprop(int64_t(elem.ncg)), kdlnc(13), kneq(36);
    for (int32_t q = 1; q <= 16; ++q) knte(q) = nodes[size_t(q - 1)];
    kpnte(1) = 1, kpnte(2) = 9, kpnte(3) = 17;
    kpgre(1) = kpgre(2) = 1;
    kprop(1) = 1;
    FArray<std::string> ktype(2);
    ktype(1) = ktype(2) = "MTH8    ";
    elem.nelt = 2;
    for (int32_t n = 1; n <= 12; ++n) kdlnc(n) = 3 * (n - 1);
    for (int32_t q = 1; q <= 36; ++q) kneq(q) = q;
    std::vector<int32_t> kinte(4), kloce(81);
    std::vector<double> vint(4000), vcore(81), flux(81), vfe(81), body(81), field(12), f(36, 0.0), coef = {1.0};
    integr(knte, kpnte, ktype, kpgre, kprop, view(vint), view(kinte), kUnit, kLrec, kLrec / acdir.ndir + 1, 1,
           work_block);
    ASSERT_EQ(kinte[1], 8);
    fint.unit = kUnit;
    pint.lpint = kLrec;
    for (int32_t n = 0; n < 12; ++n) field[size_t(n)] = vcorg(3 * n + 1) + 2 * vcorg(3 * n + 2) - vcorg(3 * n + 3);
    calgrd(vcorg, knte, view(kinte), fint, kpnte, kpgre, kprop, kdlnc, ktype, kneq, view(kloce), view(vcore),
           view(flux), view(field), view(vint), view(f), view(vfe), view(body), view(coef));
    const double share[3] = {1.0 / 8, 1.0 / 8 + 2.0 / 8, 2.0 / 8};
    const double b[3] = {-1, -2, 1};
    for (int32_t n = 1; n <= 12; ++n)
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(f[size_t(3 * (n - 1) + j)], share[(n - 1) / 4] * b[j], 1e-13) << "node " << n << " direction " << j + 1;
}

} // namespace
} // namespace voran
