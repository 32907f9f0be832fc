#include "fe/continuum_kernels.hpp"

#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

// Four-node quadrilateral with the 2 x 2 Gauss rule.
struct Q4 {
    std::vector<double> w, vn, vdn;
    Q4() {
        const double g = 1.0 / std::sqrt(3.0);
        const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (double eta : {-g, g})
            for (double xi : {-g, g}) {
                w.push_back(1.0);
                for (int k = 0; k < 4; ++k) vn.push_back(0.25 * (1 + sx[k] * xi) * (1 + sy[k] * eta));
                for (int k = 0; k < 4; ++k) {
                    vdn.push_back(0.25 * sx[k] * (1 + sy[k] * eta));
                    vdn.push_back(0.25 * sy[k] * (1 + sx[k] * xi));
                }
            }
    }
};

template <class T> FView<T> v(std::vector<T> &x) { return FView<T>(x.data(), static_cast<int64_t>(x.size())); }

// Isotropic compact matrix, order (rr, zz, rz, tt), and its 25-value
// gradient layout: g1 = du_r/dr -> rr, g2, g3 -> rz, g4 -> zz, g5 -> tt.
std::vector<double> axi_gradient_elasticity(double lam, double mu) {
    double d[4][4] = {{lam + 2 * mu, lam, 0, lam}, {lam, lam + 2 * mu, 0, lam}, {0, 0, mu, 0}, {lam, lam, 0, lam + 2 * mu}};
    const int comp[5] = {0, 2, 2, 1, 3};
    auto E = [&](int p, int q) { return d[comp[p - 1]][comp[q - 1]]; };
    std::vector<double> e;
    for (auto [r0, c0] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{3, 1}, std::pair{3, 3}})
        for (int c = c0; c < c0 + 2; ++c)
            for (int r = r0; r < r0 + 2; ++r) e.push_back(E(r, c));
    for (int q = 1; q <= 4; ++q) e.push_back(E(5, q));
    for (int p = 1; p <= 4; ++p) e.push_back(E(p, 5));
    e.push_back(E(5, 5));
    return e;
}

// Plane gradient layout for rigiso: block (i, j) holds C(i, a, j, b) at (b - 1) 2 + a.
std::vector<double> plane_gradient_elasticity(double lam, double mu) {
    std::vector<double> e(16, 0.0);
    e[0] = lam + 2 * mu;
    e[3] = mu;
    e[5] = mu;
    e[6] = lam;
    e[9] = lam;
    e[10] = mu;
    e[12] = mu;
    e[15] = lam + 2 * mu;
    return e;
}

class ContinuumKernels : public testing::FeFixture {
  protected:
    Q4 q;
    const double lam = 3.0, mu = 2.0;

    // K full (component-major) from rigaxi with a non-symmetric assembly.
    std::vector<double> axi_matrix(std::vector<double> xy, int32_t nsym, std::vector<int32_t> *kloce = nullptr,
                                   int32_t icod = 1) {
        std::vector<double> k(64, 0.0), e;
        for (int p = 0; p < 4; ++p)
            for (double x : axi_gradient_elasticity(lam, mu)) e.push_back(x);
        std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
        std::vector<double> unused(1);
        Asse a;
        a.nsym = nsym;
        rigaxi(v(k), v(xy), v(kloce ? *kloce : loc), v(q.w), v(q.vn), v(q.vdn), v(unused), v(e), 0, 8, 25, 4, 4, a, icod);
        return k;
    }
    // -int B^T sigma for constant stresses (rr, zz, rz, tt), node by node.
    std::vector<double> axi_forces(std::vector<double> xy, std::vector<double> sig) {
        std::vector<double> f(8, 0.0);
        std::vector<double> s;
        for (int p = 0; p < 4; ++p)
            for (double x : sig) s.push_back(x);
        sigaxi(v(f), v(xy), v(q.w), v(q.vn), v(q.vdn), v(s), 8, 2, 4, 4, 4, 4);
        return f;
    }
};

// K u with u node by node, K component-major.
std::vector<double> times(const std::vector<double> &k, const std::vector<double> &u_nodes, int inel, int ndim) {
    const int n = inel * ndim;
    std::vector<double> u(n), out(n, 0.0);
    for (int a = 0; a < inel; ++a)
        for (int i = 0; i < ndim; ++i) u[i * inel + a] = u_nodes[a * ndim + i];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) out[r] += k[r + c * n] * u[c];
    std::vector<double> back(n);
    for (int a = 0; a < inel; ++a)
        for (int i = 0; i < ndim; ++i) back[a * ndim + i] = out[i * inel + a];
    return back;
}

std::vector<double> symmetrised(std::vector<double> k, int n) {
    for (int c = 0; c < n; ++c)
        for (int r = c + 1; r < n; ++r) k[r + c * n] = k[c + r * n];
    return k;
}

TEST_F(ContinuumKernels, AxisymmetricConstantStrainAndRigidAxialMotion) {
    const std::vector<double> xy{1.0, 0.0, 3.0, 0.0, 3.5, 2.0, 1.2, 1.5};
    const auto k = axi_matrix(xy, 1);
    // u_r = a r, u_z = b z: eps_rr = eps_tt = a, eps_zz = b, no shear.
    const double a = 1e-3, b = -2e-3;
    std::vector<double> u;
    for (int n = 0; n < 4; ++n) {
        u.push_back(a * xy[2 * n]);
        u.push_back(b * xy[2 * n + 1]);
    }
    const double srr = (lam + 2 * mu) * a + lam * b + lam * a, szz = lam * a + (lam + 2 * mu) * b + lam * a;
    const double stt = lam * a + lam * b + (lam + 2 * mu) * a;
    const auto ku = times(k, u, 4, 2);
    const auto f = axi_forces(xy, {srr, szz, 0.0, stt});
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(ku[i], -f[i], 1e-12) << i;
    // Rigid axial translation: no force.
    std::vector<double> uz{0, 1, 0, 1, 0, 1, 0, 1};
    for (double x : times(k, uz, 4, 2)) EXPECT_NEAR(x, 0.0, 1e-12);
    // The non-symmetric form is symmetric and its upper triangle is the
    // symmetric form's; the symmetric form leaves the lower triangle at 0.
    const auto ks = axi_matrix(xy, 0);
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r) {
            EXPECT_NEAR(k[r + 8 * c], k[c + 8 * r], 1e-12);
            if (r <= c)
                EXPECT_NEAR(ks[r + 8 * c], k[r + 8 * c], 1e-12);
            else
                EXPECT_EQ(ks[r + 8 * c], 0.0);
        }
}

TEST_F(ContinuumKernels, NodesOnTheAxisLoseTheirRadialRowAndColumn) {
    struct Row {
        double r_axis;
        bool zeroed;
    };
    for (const Row row : {Row{0.0, true}, Row{1e-11, true}, Row{-0.001, true}, Row{2e-10, false}}) {
        const std::vector<double> xy{row.r_axis, 0.0, 2.0, 0.0, 2.0, 1.0, row.r_axis, 1.0};
        const auto k = axi_matrix(xy, 1);
        for (int node : {0, 3}) {
            double sum = 0;
            for (int c = 0; c < 8; ++c) sum += std::fabs(k[node + 8 * c]) + std::fabs(k[c + 8 * node]);
            EXPECT_EQ(sum == 0.0, row.zeroed) << row.r_axis;
        }
        for (double x : k) EXPECT_TRUE(std::isfinite(x));
        EXPECT_GT(k[1 + 8 * 1], 0.0);
        EXPECT_GT(k[4 + 8 * 4], 0.0);
    }
}

TEST_F(ContinuumKernels, OptionCode24KeepsTheNodeOrderOfKloce) {
    const std::vector<double> xy{1.0, 0.0, 3.0, 0.0, 3.0, 1.0, 1.0, 1.0};
    std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
    axi_matrix(xy, 0, &loc, 24);
    EXPECT_EQ(loc, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    axi_matrix(xy, 0, &loc, 1);
    EXPECT_EQ(loc, (std::vector<int32_t>{1, 3, 5, 7, 2, 4, 6, 8}));
}

TEST_F(ContinuumKernels, InternalForcesOfConstantStress) {
    const std::vector<double> xy{0.0, 0.0, 2.0, 0.0, 2.0, 1.0, 0.0, 1.0};
    std::vector<double> f(8), s, nodal;
    for (int p = 0; p < 4; ++p)
        for (double x : {1.0, 0.0, 0.0}) s.push_back(x);
    sigiso(v(f), v(const_cast<std::vector<double> &>(xy)), v(q.w), v(q.vn), v(q.vdn), v(s), 8, 2, 3, 3, 4, 4);
    // sigma_xx = 1 on x = 0 and x = 2 edges of height 1: 0.5 a node.
    const std::vector<double> want{0.5, 0, -0.5, 0, -0.5, 0, 0.5, 0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(f[i], want[i], 1e-14);
    // Stresses at the nodes (stride 0) give the same for a constant field.
    std::vector<double> g(8);
    sigiso(v(g), v(const_cast<std::vector<double> &>(xy)), v(q.w), v(q.vn), v(q.vdn), v(s), 8, 2, 0, 3, 4, 4);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(g[i], f[i], 1e-14);
}

TEST_F(ContinuumKernels, SelectiveQuadrilateralPatchAndRigidModes) {
    std::vector<double> xy{0.0, 0.0, 2.0, 0.3, 2.2, 1.4, -0.1, 1.0};
    std::vector<double> e;
    for (int p = 0; p < 4; ++p)
        for (double x : plane_gradient_elasticity(lam, mu)) e.push_back(x);
    std::vector<double> k(64, 0.0), vdd(1);
    std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
    int32_t ndle = 0;
    rgmbq4(v(k), v(xy), v(loc), v(q.w), v(q.vdn), v(vdd), v(e), 1, 4, ndle, 4, 16, 1);
    EXPECT_EQ(ndle, 8);
    const auto kf = symmetrised(k, 8);
    const std::vector<std::vector<double>> rigid = {
        {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {-0.0, 0.0, -0.3, 2.0, -1.4, 2.2, -1.0, -0.1}};
    for (const auto &u : rigid)
        for (double x : times(kf, u, 4, 2)) EXPECT_NEAR(x, 0.0, 1e-12);
    // u = (ex x + g y / 2, ey y + g x / 2): constant strains, exact stresses.
    const double ex = 1e-3, ey = -5e-4, gm = 2e-3;
    std::vector<double> u;
    for (int n = 0; n < 4; ++n) {
        u.push_back(ex * xy[2 * n] + gm / 2 * xy[2 * n + 1]);
        u.push_back(ey * xy[2 * n + 1] + gm / 2 * xy[2 * n]);
    }
    std::vector<double> s{(lam + 2 * mu) * ex + lam * ey, lam * ex + (lam + 2 * mu) * ey, mu * gm}, f(8);
    std::vector<double> s4;
    for (int p = 0; p < 4; ++p)
        for (double x : s) s4.push_back(x);
    sigiso(v(f), v(xy), v(q.w), v(q.vn), v(q.vdn), v(s4), 8, 2, 3, 3, 4, 4);
    const auto ku = times(kf, u, 4, 2);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(ku[i], -f[i], 1e-12) << i;
}

TEST_F(ContinuumKernels, OneJacobianStiffnessFromThePairTable) {
    // Rectangle: constant Jacobian.  Only D(xx, xx) = 5: block (1,1) =
    // 5 int dN/dx dN/dx, copied on block (2,2), zero coupling blocks.
    std::vector<double> xy{0.0, 0.0, 2.0, 0.0, 2.0, 1.0, 0.0, 1.0};
    std::vector<double> vdd;
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= k; ++j)
            for (int c = 0; c < 2; ++c)
                for (int r = 0; r < 2; ++r) {
                    double s = 0;
                    for (int p = 0; p < 4; ++p)
                        s += q.w[p] * q.vdn[p * 8 + (j - 1) * 2 + r] * q.vdn[p * 8 + (k - 1) * 2 + c];
                    vdd.push_back(s);
                }
    std::vector<double> e(16, 0.0), kmat(64, -1.0), unused(1);
    e[0] = 5.0;
    asse.nsym = 0;
    rigis2(v(kmat), v(xy), v(unused), v(q.vdn), v(vdd), v(e), 4, 8, 2);
    // Exact: N_a = (1 + sx x')(1 + sy y')/4 with x' = x - 1, y' = 2y - 1;
    // int dNa/dx dNb/dx dA = sxa sxb / 16 * int (1 + sya y')(1 + syb y') dA'
    // over the 2 x 1 rectangle = sxa sxb (1 + sya syb / 3) / 8.
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            const double want = 5.0 * sx[a] * sx[b] * (1 + sy[a] * sy[b] / 3.0) / 8.0;
            EXPECT_NEAR(kmat[a + 8 * b], want, 1e-14) << a << b;
            EXPECT_NEAR(kmat[4 + a + 8 * (4 + b)], want, 1e-14);
            if (a <= b) {
                EXPECT_EQ(kmat[a + 8 * (4 + b)], 0.0);
                EXPECT_EQ(kmat[b + 8 * (4 + a)], 0.0);
            }
        }
}

} // namespace
} // namespace voran
