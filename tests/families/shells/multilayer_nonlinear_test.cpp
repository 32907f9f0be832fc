// Non-linear layers of the multilayer shells, each layer at its two points
// across it: the residual of a layered
// strip against the elastic stiffness and the moments of beam theory, the
// plastic moment of a plate bent in a cylinder, the local tangent of a
// curved layer point, the initial stresses at the points, the forces of
// stored stresses with either table of a curved element, the layers of the
// impact concrete model on a von Mises path, and the stops.
#include "families/shells/curved_shells.hpp"
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_geometric_residual.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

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
using P2 = std::array<double, 2>;

constexpr double kE = 2.0e5, kK = 200.0, kH = 0.1, kL = 1.0, kB = 0.25;
constexpr int kLayers = 10;
const double kSy = std::sqrt(3.0) * kK;
const std::vector<P2> kStrip{{0.0, 0.0}, {kL, 0.0}, {kL, kB}, {0.0, kB}};

class LayerPasses : public testing::ShellElementTest {
  protected:
    std::vector<P2> at;

    // A family-15 group of n equal layers of one law (type, parameters)
    // filling the thickness h about the nodes.
    void layers(int32_t type, const std::vector<double> &values, int32_t n, double h, int32_t nnelg) {
        kprop.fill(0);
        vprop.fill(0.0);
        const int32_t ncm = elem.ncm;
        kprop(1) = type < 10 ? 2 : type;
        kprop(2) = 3;
        kprop(3) = 22;
        kprop(4) = nnelg;
        kprop(5) = n;
        kprop(6) = 1;
        kprop(elem.ncg - 1) = 1;
        kprop(7) = type;
        kprop(8) = 1;
        for (size_t k = 0; k < values.size(); ++k) vprop(int32_t(k) + 1) = values[k];
        for (int32_t k = 1; k <= n; ++k) {
            kprop(8 + k) = 1;
            for (int32_t j = 1; j <= nnelg; ++j) vprop(ncm + (k - 1) * nnelg + j) = h / n;
            vprop(ncm + n * nnelg + k) = h / n;
            vprop(ncm + n * nnelg + n + k) = (k - 0.5) * h / n - h / 2;
        }
    }
    // A CMQ4 strip in the global plane, in module DUVU: G3 = 8 points a
    // layer (the 4 in-plane points, each at the two points across the
    // layer), state sized for them.
    void strip(int32_t type, const std::vector<double> &values, int32_t n) {
        modex.keyword = "DUVU";
        plas.imet = 2;
        matini.tangent = 0;
        layers(type, values, n, kH, 4);
        at = kStrip;
        axes(false);
        for (int32_t k = 1; k <= 4; ++k) {
            vcore(3 * (k - 1) + 1) = at[size_t(k - 1)][0];
            vcore(3 * (k - 1) + 2) = at[size_t(k - 1)][1];
            vcore(3 * (k - 1) + 3) = 0.0;
        }
        gescoq.npg_layer = kG3;
        gescoq.nnode = 4;
        start(4, "CMQ4    ");
        cont.nsig = 6 * kG3 * n;
        pint.npg_max = kG3 * n;
        pinl.value = 2 * cont.nsig + 4 * pint.npg_max;
        vpts.fill(0.0);
        vlong.fill(0.0);
        call15(1);
    }
    // The end of a converged increment: the stresses become the stored ones.
    void commit() {
        for (int32_t i = 1; i <= cont.nsig; ++i) vlong(i) = vpts(i);
    }
    void call15(int32_t icod) {
        c.icod = icod;
        elem15(c);
    }
    // Unknowns of the cylindrical bending w = -kappa x^2 / 2 (rotation
    // about y equal to -dw/dx... as the facets take it: theta = (wy, -wx)).
    void bending(double kappa) {
        vdle.fill(0.0);
        for (int32_t node = 1; node <= 4; ++node) {
            const double x = at[size_t(node - 1)][0];
            set_local(node, {0.0, 0.0, -kappa * x * x / 2}, {0.0, kappa * x, 0.0});
        }
    }
    std::vector<double> unknowns() const { return std::vector<double>(vdle.data(), vdle.data() + 24); }
    // F . u of the unit-curvature field over the area: the moment MXX per
    // unit width.
    double moment() {
        const std::vector<double> f(vfe.data(), vfe.data() + 24);
        bending(1.0);
        double m = 0.0;
        for (int32_t i = 1; i <= 24; ++i) m += f[size_t(i - 1)] * vdle(i);
        return m / (kL * kB);
    }
    // Stress word w of point p of layer k.
    double stress(int32_t k, int32_t p, int32_t w) const { return vpts(6 * ((k - 1) * kG3 + p - 1) + w); }
    // The points of a facet's layer: in-plane point q (1 to 4), its lower
    // point at 2 q - 1, its upper at 2 q; the fibre of point p of layer k.
    static constexpr int32_t kG3 = 8;
    static double fibre(int32_t k, int32_t p, int32_t n, double h) {
        const double t = h / n, e = (k - 0.5) * t - h / 2;
        return e + (p % 2 == 1 ? -1.0 : 1.0) * t / (2.0 * std::sqrt(3.0));
    }
};

const std::vector<double> kVonMises{7.8, kE, 0.0, kK};

// Elastic layers: the residual is K U of the built stiffness (DUVU: every
// layer at its two points across it), the moment is E I kappa with
// I = h^3 / 12 (each layer bends as well), and the outer points of the
// outer layers, at z_g = h/2 - t/2 + t / (2 sqrt 3), reach sigma_y at
// M = sigma_y I / z_g per unit width.
TEST_F(LayerPasses, ElasticLayersFollowTheStiffnessAndBeamTheory) {
    strip(11, kVonMises, kLayers);
    const double in = kH * kH * kH / 12.0;
    const double z_outer = fibre(kLayers, 2, kLayers, kH);
    const double kappa = kSy / (kE * z_outer);
    call15(2);
    bending(kappa);
    const std::vector<double> ku = k_times_u();
    call15(51);
    double big = 0.0;
    for (double v : ku) big = std::max(big, std::fabs(v));
    for (int32_t i = 1; i <= 24; ++i) EXPECT_NEAR(vfe(i), ku[size_t(i - 1)], 1e-10 * big) << i;
    for (int32_t q = 1; q <= 4; ++q) {
        EXPECT_NEAR(stress(kLayers, 2 * q, 1), kSy, 1e-9 * kSy);
        EXPECT_NEAR(stress(1, 2 * q - 1, 1), -kSy, 1e-9 * kSy);
        EXPECT_NEAR(stress(kLayers, 2 * q - 1, 1), kSy * fibre(kLayers, 1, kLayers, kH) / z_outer, 1e-9 * kSy);
        EXPECT_NEAR(stress(kLayers, 2 * q, 2), 0.0, 1e-9 * kSy);
    }
    const double m = moment();
    EXPECT_NEAR(m, kE * in * kappa, 1e-6 * kE * in * kappa);
    // Any field: the residual of the elastic layers is K U (membrane,
    // bending and their coupling through the eccentricities).
    vpts.fill(0.0);
    vlong.fill(0.0);
    for (int32_t i = 1; i <= 24; ++i) vdle(i) = 1e-4 * std::sin(1.7 * i) * (i % 6 == 0 ? 0.0 : 1.0);
    const std::vector<double> ku2 = k_times_u();
    call15(51);
    big = 0.0;
    for (double v : ku2) big = std::max(big, std::fabs(v));
    for (int32_t i = 1; i <= 24; ++i)
        if (i % 6 != 0) {
            EXPECT_NEAR(vfe(i), ku2[size_t(i - 1)], 1e-9 * big) << i;
        }
    EXPECT_NEAR(m, kSy * in / z_outer, 1e-6 * m);
}

// The cantilever strip one CMQ4 wide under an end moment M, solved by
// Newton iterations on the element's tangent (option 21) and residual
// (option 51, total stresses) from increment to increment, as the
// non-linear module does: the clamped edge holds u, w and the bending
// rotation (v at one node), so that the strip may bend across freely.
class LayeredCantilever : public LayerPasses {
  protected:
    std::vector<int32_t> free;
    void SetUp() override {
        LayerPasses::SetUp();
        strip(11, kVonMises, kLayers);
        plas.niter = 100;
        iterlo.tol = 1e-12;
        for (int32_t node = 1; node <= 4; ++node)
            for (int32_t d = 1; d <= 6; ++d) {
                const bool clamped = (node == 1 || node == 4) && (d == 1 || d == 3 || d == 5 || (node == 1 && d == 2));
                if (!clamped) free.push_back(6 * (node - 1) + d);
            }
    }
    // Solves K x = r (n x n by rows) in place by Gauss elimination.
    static void solve(std::vector<double> &k, std::vector<double> &r) {
        const size_t n = r.size();
        for (size_t c = 0; c < n; ++c) {
            size_t piv = c;
            for (size_t i = c + 1; i < n; ++i)
                if (std::fabs(k[i * n + c]) > std::fabs(k[piv * n + c])) piv = i;
            for (size_t j = 0; j < n; ++j) std::swap(k[c * n + j], k[piv * n + j]);
            std::swap(r[c], r[piv]);
            for (size_t i = c + 1; i < n; ++i) {
                const double f = k[i * n + c] / k[c * n + c];
                for (size_t j = c; j < n; ++j) k[i * n + j] -= f * k[c * n + j];
                r[i] -= f * r[c];
            }
        }
        for (size_t c = n; c-- > 0;) {
            for (size_t j = c + 1; j < n; ++j) r[c] -= k[c * n + j] * r[j];
            r[c] /= k[c * n + c];
        }
    }
    // One increment to the total end moment m from the converged state;
    // the total displacements in u. False when 40 iterations do not
    // balance it.
    bool increment(double m, std::vector<double> &u) {
        const std::vector<double> s0(vpts.data(), vpts.data() + 2000), q0(vlong.data(), vlong.data() + 2000);
        std::vector<double> du(24, 0.0);
        const size_t n = free.size();
        for (int iter = 1; iter <= 40; ++iter) {
            std::copy(s0.begin(), s0.end(), vpts.data());
            std::copy(q0.begin(), q0.end(), vlong.data());
            for (int32_t i = 1; i <= 24; ++i) vdle(i) = du[size_t(i - 1)];
            call15(51);
            std::vector<double> r(n);
            double norm = 0.0;
            for (size_t i = 0; i < n; ++i) {
                const int32_t d = free[i];
                const double load = (d == 11 || d == 17) ? m / 2 : 0.0;
                r[i] = load - vfe(d);
                norm = std::max(norm, std::fabs(r[i]));
            }
            if (norm <= 1e-9 * std::fabs(m)) {
                for (int32_t i = 1; i <= cont.nsig; ++i) vlong(i) = vpts(i);
                for (int32_t i = 0; i < 24; ++i) u[size_t(i)] += du[size_t(i)];
                return true;
            }
            call15(21);
            std::vector<double> kf(n * n);
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j) kf[i * n + j] = k(free[i], free[j]);
            solve(kf, r);
            for (size_t i = 0; i < n; ++i) du[size_t(free[i] - 1)] += r[i];
        }
        std::copy(s0.begin(), s0.end(), vpts.data());
        std::copy(q0.begin(), q0.end(), vlong.data());
        return false;
    }
    // From the converged moment m0 to m, halving a step that does not
    // converge (at most five times).
    bool load(double m0, double m, std::vector<double> &u, int depth = 0) {
        if (increment(m, u)) return true;
        if (depth == 5) return false;
        return load(m0, (m0 + m) / 2, u, depth + 1) && load((m0 + m) / 2, m, u, depth + 1);
    }
};

// Elastic: the tip rotation is M L / (E I), I = b h^3 / 12 (every layer
// at its two points across it); the run balances 0.98 Mp and cannot
// balance 1.02 Mp, Mp = sigma_y b h^2 / 4, even in steps halved five times.
TEST_F(LayeredCantilever, EndMomentUpToThePlasticMoment) {
    const double in = kB * kH * kH * kH / 12.0;
    const double mp = kSy * kB * kH * kH / 4.0, m1 = 0.5 * kSy * kB * kH * kH / 6.0;
    std::vector<double> u(24, 0.0);
    ASSERT_TRUE(increment(m1, u));
    EXPECT_NEAR(u[10], m1 * kL / (kE * in), 1e-6 * m1 * kL / (kE * in));
    EXPECT_NEAR(u[16], m1 * kL / (kE * in), 1e-6 * m1 * kL / (kE * in));
    double m = m1;
    for (int step = 1; step <= 20; ++step) {
        const double next = m1 + (0.98 * mp - m1) * step / 20.0;
        ASSERT_TRUE(load(m, next, u)) << step;
        m = next;
    }
    EXPECT_FALSE(load(m, 1.02 * mp, u));
}

// A wide plate bent in a cylinder (no strain across), far beyond the first
// yield: every point of every layer sits on the Von Mises surface, so that
// the moment lies between sigma_y h^2 / 4 (sigma_yy = 0) and 2/sqrt 3 times
// it (sigma_yy = sigma_xx / 2) (the two points of a layer, each of half its
// thickness, on one side of the reference surface: sum t/2 |z| = h^2 / 4),
// and it is the sum of the points' t/2 z sigma_xx.
TEST_F(LayerPasses, CylindricalBendingReachesThePlasticMoment) {
    strip(11, kVonMises, kLayers);
    const double kappa_y = kSy / (kE * (kH / 2 - kH / (2 * kLayers)));
    const double mp = kSy * kH * kH / 4.0;
    plas.niter = 200;
    iterlo.tol = 1e-12;
    double m = 0.0;
    for (int step = 1; step <= 400; ++step) {
        bending(kappa_y / 2.0);
        call15(51);
        commit();
        m = moment();
    }
    EXPECT_GT(m, mp);
    EXPECT_LT(m, 2.0 / std::sqrt(3.0) * mp);
    double sum = 0.0;
    for (int32_t k = 1; k <= kLayers; ++k)
        for (int32_t p = 1; p <= 2; ++p) {
            const double sx = stress(k, p, 1), sy = stress(k, p, 2);
            EXPECT_NEAR(sx * sx - sx * sy + sy * sy, kSy * kSy, 1e-4 * kSy * kSy) << k << " " << p;
            sum += kH / kLayers / 2 * fibre(k, p, kLayers, kH) * sx;
        }
    EXPECT_NEAR(m, sum, 1e-9 * mp);
    // Option 50 integrates the stored stresses again without updating them.
    const std::vector<double> before(vpts.data(), vpts.data() + cont.nsig);
    bending(kappa_y);
    call15(50);
    EXPECT_NEAR(moment(), m, 1e-12 * mp);
    EXPECT_EQ(std::vector<double>(vpts.data(), vpts.data() + cont.nsig), before);
}

// Option 54 updates and returns zeros; with IMET 1 an elastic layer gives
// nothing; without matini the change of the update is integrated.
TEST_F(LayerPasses, WhatEachResidualCodeIntegrates) {
    strip(1, {7.8, kE, 0.0}, 2);
    bending(0.01);
    call15(54);
    commit();
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(vfe(i), 0.0);
    const double s = stress(2, 1, 1);
    EXPECT_NE(s, 0.0);
    plas.imet = 1;
    call15(51);
    commit();
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(vfe(i), 0.0);
    EXPECT_NEAR(stress(2, 1, 1), 2.0 * s, 1e-12 * std::fabs(s));
    plas.imet = 3;
    call15(51);
    const double m_change = moment();
    EXPECT_NEAR(stress(2, 1, 1), 3.0 * s, 1e-12 * std::fabs(s));
    // Before minus after: minus the forces of one step.
    const double in = kH * kH * kH / 12.0;
    EXPECT_NEAR(m_change, -kE * in * 0.01, 1e-9 * kE * in * 0.01);
}

// The initial stresses given at the nodes reach every point of every layer
// in the six-word layout, where the constitutive pass finds them.
TEST_F(LayerPasses, InitialStressesReachEveryPointOfEveryLayer) {
    strip(11, kVonMises, 3);
    nolint.icod = 11;
    for (int32_t k = 1; k <= 3; ++k)
        for (int32_t node = 1; node <= 4; ++node)
            for (int32_t comp = 1; comp <= 4; ++comp)
                vpts(6 * kG3 * (k - 1) + 4 * (node - 1) + comp) = 10.0 * k + comp;
    call15(73);
    call15(74);
    for (int32_t k = 1; k <= 3; ++k)
        for (int32_t p = 1; p <= kG3; ++p) {
            const int32_t o = 6 * ((k - 1) * kG3 + p - 1);
            for (int32_t comp = 1; comp <= 4; ++comp) {
                EXPECT_NEAR(vpts(o + comp), 10.0 * k + comp, 1e-12) << k << " " << p;
                EXPECT_NEAR(vlong(o + comp), 10.0 * k + comp, 1e-12) << k << " " << p;
            }
            EXPECT_EQ(vpts(o + 5), 0.0);
            EXPECT_EQ(vpts(o + 6), 0.0);
        }
    nolint.icod = 1;
}

// Option 91 on a flat CMQ8 with a uniform sigma_xx in its one layer gives
// the consistent edge forces s t b (1/6, 2/3, 1/6) with either table.
TEST_F(LayerPasses, StoredStressForcesOfACurvedLayerWithEitherTable) {
    const double a = 2.0, b = 1.0, t = 0.1, s = 50.0;
    const std::vector<P2> q8{{0, 0}, {a, 0}, {a, b}, {0, b}, {a / 2, 0}, {a, b / 2}, {a / 2, b}, {0, b / 2}};
    std::vector<double> forces[2];
    int run_no = 0;
    for (int32_t table : {1, 11}) {
        modex.keyword = "DUVU";
        layers(11, kVonMises, 1, t, 8);
        vprop(elem.ncm + 8 + 1 + 1) = 0.0; // centred layer
        for (int32_t k = 1; k <= 8; ++k) {
            vcore(3 * (k - 1) + 1) = q8[size_t(k - 1)][0];
            vcore(3 * (k - 1) + 2) = q8[size_t(k - 1)][1];
            vcore(3 * (k - 1) + 3) = 0.0;
        }
        gescoq.npg_layer = 8;
        codl.ndim = 3;
        for (int32_t k = 1; k <= 8; ++k) nodes(k) = k;
        c = element_call(1, 8, 48, "CMQ8    ");
        call15(table);
        vpts.fill(0.0);
        for (int32_t p = 1; p <= c.npi; ++p) vpts(6 * (p - 1) + 1) = s;
        vfe.fill(0.0);
        call15(91);
        forces[run_no++] = std::vector<double>(vfe.data(), vfe.data() + 48);
    }
    const double edge[8] = {-1.0 / 6, 1.0 / 6, 1.0 / 6, -1.0 / 6, 0.0, 2.0 / 3, 0.0, -2.0 / 3};
    for (const auto &f : forces)
        for (int32_t k = 1; k <= 8; ++k)
            for (int32_t d = 1; d <= 6; ++d)
                EXPECT_NEAR(f[size_t(6 * (k - 1) + d - 1)], d == 1 ? s * t * b * edge[k - 1] : 0.0, 1e-9 * s * t * b)
                    << k << " " << d;
}

// The 5 x 5 tangent: elastic at a point below the criterion; at a Von Mises
// point in uniaxial stress (nu = 0, perfectly plastic) C = De - E a a^T / 5
// with a = (2, -1, 0, 0, 0), which takes no stress along the flow (2, -1).
TEST_F(LayerPasses, LocalTangentsOfALayerPoint) {
    const double e = 3000.0, nu = 0.25;
    std::array<double, 150> dp{};
    const FView<double> vdp(dp.data(), 150);
    std::array<double, 200> vm{};
    std::array<int32_t, 50> km{};
    km[0] = 11;
    km[1] = 3;
    vm[1] = e, vm[2] = nu, vm[3] = 10.0;
    std::array<double, 9> sig{}, x{};
    sig[0] = 1.0;
    matcoqmc(2, sig, x, {0, 0, 0, 0}, FView<double>(vm.data(), 200), vdp, FView<int32_t>(km.data(), 50));
    const double c = e / (1 - nu * nu), g = e / (2 * (1 + nu));
    const double elastic[25] = {c, nu * c, 0, 0, 0, nu * c, c, 0, 0, 0, 0, 0, g, 0, 0,
                                0, 0, 0, 5 * g / 6, 0, 0, 0, 0, 0, 5 * g / 6};
    for (int k = 0; k < 25; ++k) {
        EXPECT_NEAR(dp[size_t(k)], 0.0, 0.0);
        EXPECT_NEAR(dp[size_t(25 + k)], elastic[k], 1e-9 * c) << k;
    }
    vm[2] = 0.0;
    sig[0] = std::sqrt(3.0) * 10.0 * (1.0 + 1e-9);
    matcoqmc(1, sig, x, {0, 0, 0, 0}, FView<double>(vm.data(), 200), vdp, FView<int32_t>(km.data(), 50));
    const double plastic[25] = {e / 5, 2 * e / 5, 0, 0, 0, 2 * e / 5, 4 * e / 5, 0, 0, 0, 0, 0, e / 2, 0, 0,
                                0, 0, 0, 5 * e / 12, 0, 0, 0, 0, 0, 5 * e / 12};
    for (int k = 0; k < 25; ++k) EXPECT_NEAR(dp[size_t(k)], plastic[k], 1e-6 * e) << k;
    // Law 106 without damage: the elastic matrix while IMET is 4; nothing
    // written for a plastic sub-law below 10; in the implicit scheme q1 =
    // q2 leaves the point elastic.
    km = {};
    km[0] = 106;
    km[1] = 3;
    km[2] = 5;
    vm[2] = nu;
    dp.fill(9.0);
    plas.imet = 4;
    matciq(1, sig, x, {1, 0, 0, 0}, FView<double>(vm.data(), 200), vdp, FView<int32_t>(km.data(), 50));
    for (int k = 0; k < 25; ++k) EXPECT_NEAR(dp[size_t(k)], elastic[k], 1e-9 * c) << k;
    plas.imet = 1;
    dp.fill(9.0);
    matciq(1, sig, x, {1, 0, 0, 0}, FView<double>(vm.data(), 200), vdp, FView<int32_t>(km.data(), 50));
    EXPECT_EQ(dp[0], 9.0);
    km[2] = 11;
    exp_.explicit_scheme = 0;
    matciq(1, sig, x, {0.5, 0.5, 0, 0}, FView<double>(vm.data(), 200), vdp, FView<int32_t>(km.data(), 50));
    for (int k = 0; k < 25; ++k) EXPECT_NEAR(dp[size_t(k)], elastic[k], 1e-9 * c) << k;
    exp_.explicit_scheme = 1;
}

// Option 72 on a flat two-layer element in the global plane (thickness h
// at +-d): equal stresses give NXX = 2 sigma h and MXX = 0, opposite ones
// NXX = 0 and MXX = 2 sigma h d; a layer whose lower points carry
// sigma - s and upper ones sigma + s (each point at z = e -+ h / (2 sqrt 3)
// for h / 2) also bends by its own moment h^2 / (4 sqrt 3) 2 s, its stress
// at the nodes the mean sigma; the plastic strain norms of the layers and
// their mean weighted by thickness go to the state.
TEST_F(LayerPasses, GeneralisedForcesOfTwoLayers) {
    const double sigma = 30.0, h = kH / 2, d = kH / 4, eps = 2e-3;
    for (const auto &[sign, spread] : {std::pair{1.0, 0.0}, std::pair{-1.0, 0.0}, std::pair{1.0, 6.0}}) {
        strip(11, kVonMises, 2);
        cont.nsig = 24 * 4 + 1 + 12 * 4 * 2;
        vpts.fill(0.0);
        vlong.fill(0.0);
        for (int32_t k = 1; k <= 2; ++k)
            for (int32_t p = 1; p <= kG3; ++p) {
                const int32_t o = 6 * ((k - 1) * kG3 + p - 1);
                vpts(o + 1) = (k == 2 ? sigma : sign * sigma) + (p % 2 == 1 ? -spread : spread);
                if (k == 2) vlong(cont.nsig + o + 1) = eps;
            }
        call15(72);
        const double own = 2 * h * h / (4.0 * std::sqrt(3.0)) * 2 * spread;
        for (int32_t node = 1; node <= 4; ++node) {
            const int32_t b = 24 * (node - 1);
            EXPECT_NEAR(vpts(b + 1), sign * sigma, 1e-12 * sigma);
            EXPECT_NEAR(vpts(b + 7), sigma, 1e-12 * sigma);
            EXPECT_NEAR(vpts(b + 13), sign > 0 ? 2 * sigma * h : 0.0, 1e-12 * sigma * h) << node;
            EXPECT_NEAR(vpts(b + 19), (sign > 0 ? 0.0 : 2 * sigma * h * d) + own, 1e-12 * sigma * h) << node;
            for (int32_t w : {2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24}) EXPECT_NEAR(vpts(b + w), 0.0, 1e-12);
            EXPECT_NEAR(vlong(2 * cont.nsig + node), eps / 2, 1e-15);
            EXPECT_NEAR(vlong(2 * cont.nsig + 4 + node), eps, 1e-15);
            // The per-layer blocks, each written twice.
            const int32_t l2 = 24 * 4 + 1 + 12 * 4 + 12 * (node - 1);
            EXPECT_NEAR(vpts(l2 + 1), sigma, 1e-12 * sigma);
            EXPECT_NEAR(vpts(l2 + 7), sigma, 1e-12 * sigma);
        }
        EXPECT_EQ(vpts(24 * 4 + 1), 2.0);
    }
    // A record longer than the element's row of results stops.
    strip(11, kVonMises, 2);
    cont.nsig = 100;
    EXPECT_EQ(exit_status_of([&] { call15(72); }), 1);
    EXPECT_NE(screen().find("CONTNMC"), std::string::npos) << screen();
}

// Option 71: the elastic stresses of each layer at its points (in DUVU the
// in-plane points of the module's table, each at the two points across the
// layer): a stretch a along x with nu = 0 gives sigma_xx = E a in every
// layer, a curvature kappa gives E kappa z at the point's fibre z = e -+
// t / (2 sqrt 3); a layer of law 106 gets nothing on a facet.  The
// stresses in place become the stored ones first.
// Option 72 on a flat CMQ8 of one layer over [0, 2] x [0, 1], its layer
// stresses linear in x and y at the points: the 2 x 2 grid extrapolates
// them exactly to the eight nodes, corners and mid-sides, with either
// table, each the full set, whose two points across the layer (zeta
// fastest) carry s - d and s + d: the layer's stress at a node is their
// mean, so the forces are the layer's sigma h, and its moment about its
// mid-surface h^2 / (4 sqrt 3) 2 d.  An elastic layer (law 1) shows the
// extrapolated stresses; a layer of a non-linear law (11) the state of its
// points: a corner that of the point nearest to it, a mid-side the mean of
// its two nearest, the forces still extrapolated.
TEST_F(LayerPasses, NodalStressesOfACurvedLayerFromEitherTable) {
    const double a = 2.0, b = 1.0, t = 0.1;
    const std::vector<P2> q8{{0, 0}, {a, 0}, {a, b}, {0, b}, {a / 2, 0}, {a, b / 2}, {a / 2, b}, {0, b / 2}};
    const auto field = [](double x, double y, int w) { return w == 1 ? 10 + 3 * x - 2 * y : w == 2 ? -4 + x + 5 * y : 1 + 0.5 * x + y; };
    const double g = 1.0 / std::sqrt(3.0);
    // The in-plane points nearest each node, in parent coordinates.
    const auto shown = [&](int32_t k, int w) {
        const double xi = 2 * q8[size_t(k - 1)][0] / a - 1, eta = 2 * q8[size_t(k - 1)][1] / b - 1;
        const double px[2] = {xi == 0 ? -g : xi * g, xi == 0 ? g : xi * g};
        const double py[2] = {eta == 0 ? -g : eta * g, eta == 0 ? g : eta * g};
        const double first = field(a * (1 + px[0]) / 2, b * (1 + py[0]) / 2, w);
        return (first + field(a * (1 + px[1]) / 2, b * (1 + py[1]) / 2, w)) / 2;
    };
    for (const auto &[law, table] : {std::pair{1, 11}, std::pair{1, 1}, std::pair{11, 11}, std::pair{11, 1}}) {
        SCOPED_TRACE(::testing::Message() << "law " << law << " table " << table);
        modex.keyword = "DUVU";
        layers(law, law == 1 ? std::vector<double>{7.8, kE, 0.0} : kVonMises, 1, t, 8);
        for (int32_t k = 1; k <= 8; ++k) {
            vcore(3 * (k - 1) + 1) = q8[size_t(k - 1)][0];
            vcore(3 * (k - 1) + 2) = q8[size_t(k - 1)][1];
            vcore(3 * (k - 1) + 3) = 0.0;
        }
        codl.ndim = 3;
        for (int32_t k = 1; k <= 8; ++k) nodes(k) = k;
        c = element_call(1, 8, 48, "CMQ8    ");
        gescoq.nnode = 8;
        call15(table);
        ASSERT_EQ(c.npi, 8);
        gescoq.npg_layer = c.npi;
        cont.nsig = 24 * 8 + 1 + 12 * 8;
        pint.npg_max = c.npi;
        vpts.fill(0.0);
        vlong.fill(0.0);
        // In-plane point q (xi outer, eta inner) at (-+g, -+g); across the
        // layer (full set) the lower point first.
        for (int32_t p = 1; p <= c.npi; ++p) {
            const int32_t q = (p + 1) / 2, across = p % 2 == 1 ? -1 : 1;
            const double xi = q <= 2 ? -g : g, eta = q % 2 == 1 ? -g : g;
            const double x = a * (1 + xi) / 2, y = b * (1 + eta) / 2;
            for (int w = 1; w <= 3; ++w) vpts(6 * (p - 1) + w) = field(x, y, w) + across * 7.0 * w;
        }
        call15(72);
        for (int32_t k = 1; k <= 8; ++k) {
            const double x = q8[size_t(k - 1)][0], y = q8[size_t(k - 1)][1];
            const int32_t base = 24 * (k - 1);
            // Global order xx, yy, zz, xy, yz, xz.
            const double want[6] = {field(x, y, 1), field(x, y, 2), 0.0, field(x, y, 3), 0.0, 0.0};
            const double point[6] = {shown(k, 1), shown(k, 2), 0.0, shown(k, 3), 0.0, 0.0};
            const double own = t * t / (4.0 * std::sqrt(3.0)) * 2 * 7.0, moment[6] = {own, 2 * own, 0, 3 * own, 0, 0};
            for (int w = 0; w < 6; ++w) {
                EXPECT_NEAR(vpts(base + 1 + w), law == 1 ? want[w] : point[w], 1e-12 * 20) << k << " " << w;
                EXPECT_NEAR(vpts(base + 13 + w), want[w] * t, 1e-12 * 20) << k << " " << w;
                EXPECT_NEAR(vpts(base + 19 + w), moment[w], 1e-12 * 20) << k << " " << w;
            }
        }
    }
}

TEST_F(LayerPasses, StressesOfTheLayersAtThePoints) {
    const double a = 1e-3, kappa = 0.02;
    strip(11, kVonMises, 2);
    nolint.icod = 11;
    gescoq.npg_layer = 12;
    cont.nsig = 6 * 12 * 2;
    vpts.fill(-5.0);
    vdle.fill(0.0);
    for (int32_t node = 1; node <= 4; ++node) {
        const double x = at[size_t(node - 1)][0];
        set_local(node, {a * x, 0.0, -kappa * x * x / 2}, {0.0, kappa * x, 0.0});
    }
    call15(71);
    EXPECT_EQ(vlong(1), -5.0);
    for (int32_t k = 1; k <= 2; ++k)
        for (int32_t p = 1; p <= 12; ++p)
            for (int32_t w = 1; w <= 6; ++w) {
                const double v = vpts(72 * (k - 1) + 6 * (p - 1) + w);
                const double want = p <= kG3 && w == 1 ? kE * (a + kappa * fibre(k, p, 2, kH)) : 0.0;
                EXPECT_NEAR(v, want, 1e-9 * kE * a) << k << " " << p << " " << w;
            }
    kprop(7) = 106;
    call15(71);
    for (int32_t i = 1; i <= 144; ++i) EXPECT_EQ(vpts(i), 0.0);
    nolint.icod = 1;
}

// The same stretch on a flat CMQ8 of one layer: sigma_xx = E a and no
// transverse shear at every point, points that differ only across the
// layer alike.
TEST_F(LayerPasses, StressesAtThePointsOfACurvedLayer) {
    const double a = 1e-3;
    const std::vector<P2> q8{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}};
    modex.keyword = "DUVU";
    layers(11, kVonMises, 1, 0.1, 8);
    for (int32_t k = 1; k <= 8; ++k) {
        vcore(3 * (k - 1) + 1) = q8[size_t(k - 1)][0];
        vcore(3 * (k - 1) + 2) = q8[size_t(k - 1)][1];
        vcore(3 * (k - 1) + 3) = 0.0;
    }
    gescoq.npg_layer = 8;
    cont.nsig = 48;
    codl.ndim = 3;
    for (int32_t k = 1; k <= 8; ++k) nodes(k) = k;
    c = element_call(1, 8, 48, "CMQ8    ");
    nolint.icod = 1;
    vdle.fill(0.0);
    for (int32_t k = 1; k <= 8; ++k) vdle(6 * (k - 1) + 1) = a * q8[size_t(k - 1)][0];
    call15(71);
    for (int32_t p = 1; p <= 8; ++p)
        for (int32_t w = 1; w <= 6; ++w)
            EXPECT_NEAR(vpts(6 * (p - 1) + w), w == 1 ? kE * a : 0.0, 1e-9 * kE * a) << p << " " << w;
}

// Elastic layers of every shape in DUVU, points of the in-plane table:
// the residual of any field is K U of the built stiffness.
TEST_F(LayerPasses, ElasticResidualOfEveryShapeIsKU) {
    const std::vector<P2> t3{{0, 0}, {1.7, 0.2}, {0.6, 1.3}};
    const std::vector<P2> q8{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}};
    const std::vector<P2> t6{{0, 0}, {2, 0}, {0.5, 1.5}, {1, 0}, {1.25, 0.75}, {0.25, 0.75}};
    struct Row {
        const char *type;
        const std::vector<P2> *at;
    };
    for (const Row &r : {Row{"CMT3    ", &t3}, Row{"CMT6    ", &t6}, Row{"CMQ8    ", &q8}}) {
        SCOPED_TRACE(r.type);
        const int32_t nne = int32_t(r.at->size()), ndof = 6 * nne;
        modex.keyword = "DUVU";
        plas.imet = 2;
        matini.tangent = 0;
        nolint.icod = 11;
        layers(11, kVonMises, 3, kH, nne);
        vprop(elem.ncm + 3 * nne + 3 + 2) = 0.01; // the middle layer off centre
        for (int32_t k = 1; k <= nne; ++k) {
            const double x = (*r.at)[size_t(k - 1)][0], y = (*r.at)[size_t(k - 1)][1];
            vcore(3 * (k - 1) + 1) = x;
            vcore(3 * (k - 1) + 2) = y;
            vcore(3 * (k - 1) + 3) = nne > 4 ? 0.05 * x * y : 0.3 * x - 0.2 * y;
        }
        gescoq.npg_layer = 12;
        gescoq.nnode = 8;
        cont.nsig = 6 * 12 * 3;
        pint.npg_max = 36;
        pinl.value = 2 * cont.nsig + 4 * pint.npg_max;
        codl.ndim = 3;
        for (int32_t k = 1; k <= nne; ++k) nodes(k) = k;
        asse.nsym = 1;
        c = element_call(1, nne, ndof, r.type);
        call15(11);
        vpts.fill(0.0);
        vlong.fill(0.0);
        call15(2);
        for (int32_t i = 1; i <= ndof; ++i) vdle(i) = 1e-4 * std::sin(1.3 * i);
        std::vector<double> ku(size_t(ndof), 0.0);
        for (int32_t i = 1; i <= ndof; ++i)
            for (int32_t j = 1; j <= ndof; ++j) ku[size_t(i - 1)] += vke(i + int64_t(j - 1) * ndof) * vdle(j);
        call15(51);
        double big = 0.0;
        for (double v : ku) big = std::max(big, std::fabs(v));
        // The drilling term of the tilted triangle (on its own normal, so on
        // every global rotation) has no stress behind it.
        for (int32_t i = 1; i <= ndof; ++i) {
            if (nne <= 4 && (i - 1) % 6 >= 3) continue;
            EXPECT_NEAR(vfe(i), ku[size_t(i - 1)], 1e-9 * big) << i;
        }
    }
    nolint.icod = 1;
}

// Stops: 41 layers where a 6-node multilayer type sets G3 = 12; a layer law
// without a procedure (above 100).
TEST_F(LayerPasses, Stops) {
    // The element's arrays room for the state of 41 layers.
    vpts = FArray<double>(6000);
    vlong = FArray<double>(12000);
    strip(11, kVonMises, 41);
    gescoq.npg_layer = 12;
    EXPECT_EQ(exit_status_of([&] { call15(51); }), 1);
    EXPECT_NE(screen().find("SIG"), std::string::npos) << screen();
    EXPECT_NE(screen().find("2880"), std::string::npos) << screen();
    EXPECT_NE(screen().find("2952"), std::string::npos) << screen();
    strip(11, kVonMises, 2);
    kprop(7) = 101;
    EXPECT_EQ(exit_status_of([&] { call15(74); }), 1);
    EXPECT_NE(errors().find("Sous-programme CTMCNL"), std::string::npos) << errors();
    // The same law on a triangle, and a law without procedure (60).
    for (int32_t law : {101, 60}) {
        strip(11, kVonMises, 2);
        kprop(7) = law;
        c.inel = 3;
        c.idle = 18;
        c.type = "CMT3    ";
        call15(1);
        EXPECT_EQ(exit_status_of([&] { call15(51); }), 1);
        EXPECT_NE(errors().find("Sous-programme CTMCMC368"), std::string::npos) << errors();
    }
}

// ------------------------------------------------- von Karman layer residual

// The layer residual with the slope terms, on a facet in the global plane
// (its frame the global axes) of two layers under constant stresses: U = 0
// gives the linear layer forces of the same stresses (sigisomc3/4), and so
// does a uniform w; the tilt w = a x + b y adds to the work of U minus
// (sxx a^2 + syy b^2 + 2 sxy a b) times the layer's volume (B_NL U holds
// twice the slope terms); stresses given by equal nodal values (KSTEP = 0)
// give what the same stresses at the points give.
TEST_F(LayerPasses, VonKarmanResidualOfTheFacets) {
    const double a = 0.3, b = -0.2;
    const std::array<double, 3> s{-40.0, 15.0, 7.0};
    const std::vector<P2> triangle{{0.0, 0.0}, {1.2, 0.0}, {0.4, 0.9}};
    for (const int32_t nne : {3, 4}) {
        SCOPED_TRACE(nne);
        modex.keyword = "LINE";
        layers(1, {7.8, kE, 0.0}, 2, kH, nne);
        at = nne == 4 ? kStrip : triangle;
        axes(false);
        for (int32_t k = 1; k <= nne; ++k) {
            vcore(3 * (k - 1) + 1) = at[size_t(k - 1)][0];
            vcore(3 * (k - 1) + 2) = at[size_t(k - 1)][1];
            vcore(3 * (k - 1) + 3) = 0.0;
        }
        start(nne, nne == 4 ? "CMQ4    " : "CMT3    ");
        call15(1);
        const int32_t g = c.npi, ndof = 6 * nne;
        gescoq.npg_layer = g;
        vpts.fill(0.0);
        for (int32_t k = 1; k <= 2; ++k)
            for (int32_t p = 1; p <= g; ++p)
                for (int32_t w = 1; w <= 3; ++w) vpts(6 * ((k - 1) * g + p - 1) + w) = k * s[size_t(w - 1)];
        LayerTables layer;
        layer_of(c.kprop, c.vprel, c.vpree, 2, nne, layer);
        const FacetData d = facet_data(c);
        std::vector<double> linear(48, 0.0);
        const FView<double> lf(linear.data(), 48);
        if (nne == 4)
            sigisomc4(layer, c.vcore, d, c.vpts, 2, lf);
        else
            sigisomc3(layer, c.vcore, d, c.vpts, 2, lf);
        auto residual = [&](FView<double> sig, int32_t kstep) {
            std::vector<double> r(24, 0.0);
            const FView<double> rv(r.data(), 24);
            if (nne == 4)
                resnl154(vdle.view(), layer.ve(), rv, c.vcore, d.w, d.xi, d.eta, d.n, d.dn4, c.vint.at(15 * g + 1),
                         d.dn8, sig, ndof, 2, kstep, 3, g, 4);
            else
                resnl153(vdle.view(), layer.ve(), rv, c.vcore, d.w, d.n, c.vint.at(4 * g + 1), d.dn6, sig, ndof, 2,
                         kstep, 3, 3, g);
            return r;
        };
        double big = 0.0;
        for (int32_t i = 0; i < ndof; ++i) big = std::max(big, std::fabs(linear[size_t(i)]));
        ASSERT_GT(big, 0.0);
        vdle.fill(0.0);
        const std::vector<double> r0 = residual(c.vpts, 6);
        for (int32_t i = 0; i < ndof; ++i) EXPECT_NEAR(r0[size_t(i)], linear[size_t(i)], 1e-12 * big) << i;
        for (int32_t k = 1; k <= nne; ++k) vdle(6 * (k - 1) + 3) = 1.5;
        const std::vector<double> r1 = residual(c.vpts, 6);
        for (int32_t i = 0; i < ndof; ++i) EXPECT_NEAR(r1[size_t(i)], linear[size_t(i)], 1e-12 * big) << i;
        // Nodal values: layer 2's stresses at every corner.
        std::vector<double> nodal(3 * size_t(nne));
        for (int32_t m = 0; m < nne; ++m)
            for (int32_t l = 0; l < 3; ++l) nodal[size_t(3 * m + l)] = 2 * s[size_t(l)];
        vdle.fill(0.0);
        const std::vector<double> rn = residual(FView<double>(nodal.data(), int64_t(nodal.size())), 0);
        for (int32_t i = 0; i < ndof; ++i) EXPECT_NEAR(rn[size_t(i)], linear[size_t(i)], 1e-12 * big) << i;
        // The tilt.
        double area = 0.0;
        for (int32_t k = 0; k < nne; ++k) {
            const P2 p = at[size_t(k)], q = at[size_t((k + 1) % nne)];
            area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
        }
        for (int32_t k = 1; k <= nne; ++k) {
            const double x = at[size_t(k - 1)][0], y = at[size_t(k - 1)][1];
            vdle(6 * (k - 1) + 3) = a * x + b * y;
            vdle(6 * (k - 1) + 4) = b;
            vdle(6 * (k - 1) + 5) = -a;
        }
        const std::vector<double> rt = residual(c.vpts, 6);
        double work = 0.0;
        for (int32_t i = 1; i <= ndof; ++i) work += vdle(i) * (rt[size_t(i - 1)] - linear[size_t(i - 1)]);
        const double want = -2.0 * (s[0] * a * a + s[1] * b * b + 2 * s[2] * a * b) * (kH / 2) * area;
        EXPECT_NEAR(work, want, 1e-12 * std::fabs(want));
    }
}

// The same on a flat CMQ8 of one layer with its sides along x and y, at its
// in-plane points (the layer at its mid-surface, weight 2 W det J): U = 0
// and a uniform w give the layer forces of sigisomc68 at those points at
// zeta = 0 with their weights doubled; the tilt adds minus the stresses'
// form on the slopes; NDOF comes back as 6 NNE.
TEST_F(LayerPasses, VonKarmanResidualOfACurvedLayer) {
    const double a = 2.0, b = 1.0, t = 0.1, ta = 0.3, tb = -0.2;
    const std::array<double, 3> s{-40.0, 15.0, 7.0};
    const std::vector<P2> q8{{0, 0}, {a, 0}, {a, b}, {0, b}, {a / 2, 0}, {a, b / 2}, {a / 2, b}, {0, b / 2}};
    modex.keyword = "DUVU";
    layers(11, kVonMises, 1, t, 8);
    vprop(elem.ncm + 8 + 1 + 1) = 0.01; // an eccentric layer
    for (int32_t k = 1; k <= 8; ++k) {
        vcore(3 * (k - 1) + 1) = q8[size_t(k - 1)][0];
        vcore(3 * (k - 1) + 2) = q8[size_t(k - 1)][1];
        vcore(3 * (k - 1) + 3) = 0.0;
    }
    codl.ndim = 3;
    for (int32_t k = 1; k <= 8; ++k) nodes(k) = k;
    c = element_call(1, 8, 48, "CMQ8    ");
    call15(1);
    // The in-plane points at the mid-surface: the full set's points of the
    // lower zeta (zeta fastest), each in-plane position once.
    const int32_t full = c.npi, g = full / 2;
    ASSERT_EQ(full, 8);
    std::vector<double> zt(size_t(g), 0.0), wt, nt, dnt;
    for (int32_t p = 1; p <= full; p += 2) {
        wt.push_back(c.vint(full + p));
        for (int32_t k = 1; k <= 8; ++k) nt.push_back(c.vint(2 * full + 8 * (p - 1) + k));
        for (int32_t k = 1; k <= 16; ++k) dnt.push_back(c.vint(10 * full + 16 * (p - 1) + k));
    }
    gescoq.npg_layer = g;
    vpts.fill(0.0);
    for (int32_t p = 1; p <= g; ++p)
        for (int32_t w = 1; w <= 3; ++w) vpts(6 * (p - 1) + w) = s[size_t(w - 1)];
    LayerTables layer;
    layer_of(c.kprop, c.vprel, c.vpree, 1, 8, layer);
    const FView<double> zeta(zt.data(), g), w(wt.data(), g), vn(nt.data(), int64_t(nt.size())),
        vdn(dnt.data(), int64_t(dnt.size()));
    std::vector<double> linear(48, 0.0), w2(wt);
    for (double &v : w2) v *= 2.0;
    sigisomc68(layer, c.nodes, c.vcore, FView<double>(w2.data(), g), vn, vdn, zeta, c.vpts, 1, 8, g,
               FView<double>(linear.data(), 48));
    auto residual = [&] {
        std::vector<double> r(48, 0.0);
        int32_t ndof = 7;
        resnl1568(vdle.view(), layer.ve(), FView<double>(r.data(), 48), c.nodes, c.vcore, w, vn, vdn, c.vpts, ndof, 1,
                  6, 3, 8, g);
        EXPECT_EQ(ndof, 48);
        return r;
    };
    double big = 0.0;
    for (double v : linear) big = std::max(big, std::fabs(v));
    ASSERT_GT(big, 0.0);
    vdle.fill(0.0);
    const std::vector<double> r0 = residual();
    for (size_t i = 0; i < 48; ++i) EXPECT_NEAR(r0[i], linear[i], 1e-12 * big) << i;
    for (int32_t k = 1; k <= 8; ++k) vdle(6 * (k - 1) + 3) = 1.5;
    const std::vector<double> r1 = residual();
    for (size_t i = 0; i < 48; ++i) EXPECT_NEAR(r1[i], linear[i], 1e-12 * big) << i;
    vdle.fill(0.0);
    for (int32_t k = 1; k <= 8; ++k)
        vdle(6 * (k - 1) + 3) = ta * q8[size_t(k - 1)][0] + tb * q8[size_t(k - 1)][1];
    const std::vector<double> rt = residual();
    double work = 0.0;
    for (int32_t i = 1; i <= 48; ++i) work += vdle(i) * (rt[size_t(i - 1)] - linear[size_t(i - 1)]);
    const double want = -(s[0] * ta * ta + s[1] * tb * tb + 2 * s[2] * ta * tb) * t * a * b;
    EXPECT_NEAR(work, want, 1e-12 * std::fabs(want));
    // B_NL at a point: in-plane entries of G below 1e-15 flushed in the
    // caller's array, the others kept; the 8-node output filled, the
    // 6-node one cleared; its rows the slopes times the slope gradients.
    curved::Nodes normals(c.nodes, c.vcore, 8);
    std::array<double, 9> gm{0.5, 1e-16, 7.0, -1e-16, 1.0, 7.0, 7.0, 7.0, 2.0 / t};
    std::array<double, 3 * 36> b6{};
    std::array<double, 3 * 48> b8{};
    b6.fill(9.0);
    bnl168(FView<double>(b6.data(), 108), FView<double>(b8.data(), 144), vdle.view(), vn, vdn, 0.0,
           FView<double>(gm.data(), 9), normals.normals(), layer.ve(), 8);
    EXPECT_EQ(gm[1], 0.0);
    EXPECT_EQ(gm[3], 0.0);
    EXPECT_EQ(gm[2], 7.0);
    EXPECT_EQ(gm[5], 7.0);
    for (double v : b6) EXPECT_EQ(v, 0.0);
    // w = ta x + tb y has the natural slopes ta and tb / 2 on the 2 x 1
    // cell; with this G (0.5 and 1 on its diagonal) wx = ta / 2 and
    // wy = tb / 2, and B_NL u = (wx^2, wy^2, 2 wx wy).
    double bu[3] = {};
    for (int32_t col = 0; col < 48; ++col)
        for (int r = 0; r < 3; ++r) bu[r] += b8[size_t(3 * col + r)] * vdle(col + 1);
    const double wx = 0.5 * ta, wy = 0.5 * tb;
    EXPECT_NEAR(bu[0], wx * wx, 1e-14);
    EXPECT_NEAR(bu[1], wy * wy, 1e-14);
    EXPECT_NEAR(bu[2], 2 * wx * wy, 1e-14);
}

// ------------------------------------------------ concrete-in-dynamics layers

// A CMQ4 strip of n layers of one law of model 106 without sub-laws (the
// law's density, E and nu), in the impact module's layout.
class ImpactLayers : public LayerPasses {
  protected:
    void concrete(int32_t n) {
        strip(1, {7.8, kE, 0.0}, n);
        kprop(1) = 106;
        kprop(6) = 1;
        for (int32_t k = 7; k <= 11 + n; ++k) kprop(k) = 0;
        kprop(7) = 106; // IMAT of law 1, no plastic, viscous or damage sub-law
        kprop(11) = 1;  // its first parameter
        for (int32_t k = 1; k <= n; ++k) kprop(11 + k) = 1;
    }
};

// Explicit scheme, option 520: no law routine is called (cplasd is not
// built and would stop), each point's current stresses become its stored
// ones, internal variable 4 takes variable 3's value, and the element
// vector is zero; a current stress below 1e-15 becomes exactly 0 in the
// stress array.
TEST_F(ImpactLayers, ExplicitStepClosesWithoutALawCall) {
    const int32_t n = 2;
    concrete(n);
    exp_.explicit_scheme = 1;
    const int32_t g = kG3, c1 = cont.nsig, per_layer = pint.npg_max / n;
    for (int32_t i = 1; i <= c1; ++i) {
        vpts(i) = 3.0 + i;
        vlong(i) = -1.0;
    }
    vpts(7) = 1e-17;
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t p = 1; p <= g; ++p)
            for (int32_t v = 1; v <= 4; ++v) vlong(2 * c1 + 4 * per_layer * (k - 1) + (v - 1) * per_layer + p) = 10.0 * v + p;
    vfe.fill(5.0);
    call15(520);
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
    // The stored copy is taken before the stress array is flushed.
    for (int32_t i = 1; i <= c1; ++i) {
        EXPECT_EQ(vpts(i), i == 7 ? 0.0 : 3.0 + i) << i;
        EXPECT_EQ(vlong(i), i == 7 ? 1e-17 : 3.0 + i) << i;
    }
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t p = 1; p <= g; ++p) {
            auto var = [&](int32_t v) { return vlong(2 * c1 + 4 * per_layer * (k - 1) + (v - 1) * per_layer + p); };
            EXPECT_EQ(var(3), 30.0 + p);
            EXPECT_EQ(var(4), 30.0 + p);
            EXPECT_EQ(var(1), 10.0 + p);
        }
}

// Option 510 integrates the layers of model 106 (explicit: cplasd;
// implicit: retmat): the fixture's layer has no criterion and runs through
// in both schemes.  NCOU 6 G3 above 2880 stops first.
TEST_F(ImpactLayers, StepsReachTheLawsAndTheTableLimit) {
    for (int32_t scheme : {1, 0}) {
        concrete(2);
        exp_.explicit_scheme = scheme;
        bending(1e-3);
        EXPECT_EQ(exit_status_of([&] { call15(510); }), -1) << scheme << screen();
        for (int32_t i = 1; i <= cont.nsig; ++i) EXPECT_TRUE(std::isfinite(vpts(i))) << scheme << " " << i;
    }
    // The element's arrays room for the largest table.
    vpts = FArray<double>(6000);
    vlong = FArray<double>(12000);
    concrete(2);
    exp_.explicit_scheme = 1;
    gescoq.npg_layer = 241; // 2 x 6 x 241 = 2892
    EXPECT_EQ(exit_status_of([&] { call15(520); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
    EXPECT_NE(screen().find("SIG"), std::string::npos) << screen();
    EXPECT_NE(screen().find("2880"), std::string::npos) << screen();
    concrete(2);
    gescoq.npg_layer = 240; // exactly 2880: runs
    call15(520);
}

// One layer of model 106 (E = 2e5, nu = 0.2, von Mises K = 10, H12 = 3000)
// in plane stress, stretched equally along x and y by 240 steps of the
// nodes' in-plane displacements to the strain 2.4e-4, codes 510 and 520 at
// every step: sigma_xx = sigma_yy = E eps / (1 - nu) up to sqrt(3) K, then
// flat (criterion 11) or, from the uniaxial law of plastic modulus H12,
// (eps + sqrt(3) K / (2 H12)) / ((1 - nu) / E + 1 / (2 H12)) (criterion
// 12); no zz stress.  The explicit scheme meets it as a point does (1e-6;
// 2e-3 for criterion 12, its closed form being first order in the step).
// The implicit scheme meets it within 1e-6 on both branches, its local
// solve converging on every plastic step (no cap on the screen).
TEST_F(ImpactLayers, AnEquallyStretchedLayerFollowsTheVonMisesLaw) {
    const double nu = 0.2, k = 10.0, h12 = 3000.0, root3k = std::sqrt(3.0) * k, total = 2.4e-4;
    const int steps = 240;
    for (int32_t criterion : {11, 12})
        for (int32_t scheme : {1, 0}) {
            concrete(1);
            kprop(8) = criterion;
            vprop(3) = nu;
            vprop(4) = k;
            vprop(5) = h12;
            exp_.explicit_scheme = scheme;
            vpts.fill(0.0);
            vlong.fill(0.0);
            const int32_t c1 = cont.nsig;
            // The yield value of criterion 12 starts at K: variable 1 of the
            // implicit update, 2 of the explicit one.
            for (int32_t p = 1; p <= kG3; ++p) vlong(2 * c1 + (scheme == 1 ? kG3 : 0) + p) = k;
            vdle.fill(0.0);
            const double de = total / steps;
            for (int32_t node = 1; node <= 4; ++node) {
                const P2 &xy = at[size_t(node - 1)];
                vdle(6 * (node - 1) + 1) = vdle(24 + 6 * (node - 1) + 1) = de * xy[0];
                vdle(6 * (node - 1) + 2) = vdle(24 + 6 * (node - 1) + 2) = de * xy[1];
            }
            const std::size_t before = screen().size();
            for (int step = 1; step <= steps; ++step) {
                for (int32_t icod : {510, 520})
                    ASSERT_EQ(exit_status_of([&] { call15(icod); }), -1) << screen() << errors();
                const double eps = total * step / steps;
                const bool plastic = kE * eps / (1 - nu) > root3k;
                double want = std::min(kE * eps / (1 - nu), root3k);
                if (criterion == 12 && plastic)
                    want = (eps + root3k / (2 * h12)) / ((1 - nu) / kE + 1 / (2 * h12));
                const double tol = criterion == 12 && scheme == 1 ? 2e-3 : 1e-6;
                for (int32_t p = 1; p <= kG3; ++p) {
                    ASSERT_NEAR(stress(1, p, 1), want, tol * want)
                        << criterion << " scheme " << scheme << " step " << step << " point " << p;
                    EXPECT_NEAR(stress(1, p, 2), want, tol * want);
                    EXPECT_NEAR(stress(1, p, 3), 0.0, 1e-9 * want);
                    EXPECT_EQ(stress(1, p, 4), 0.0);
                }
            }
            EXPECT_EQ(screen().find("100 iterations effectuees", before), std::string::npos) << scheme;
        }
}

} // namespace
} // namespace voran
