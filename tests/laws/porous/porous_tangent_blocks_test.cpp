// Tangent stiffness blocks: the gradient-form stiffness against the
// elastic stiffness routines for a symmetric tangent, the transpose rule
// and hand values for a non-symmetric one, and the flux coupling matrix.
#include "laws/porous/porous_media.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/element_matrices.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace voran {
namespace {

// Four-node quadrilateral, 2 x 2 Gauss rule (or the centre point alone).
struct Q4 {
    std::vector<double> w, vn, vdn;
    explicit Q4(bool centre = false) {
        const double g = centre ? 0.0 : 1.0 / std::sqrt(3.0);
        const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        const std::vector<double> pts = centre ? std::vector<double>{0.0} : std::vector<double>{-g, g};
        for (double eta : pts)
            for (double xi : pts) {
                w.push_back(centre ? 4.0 : 1.0);
                for (int k = 0; k < 4; ++k) vn.push_back(0.25 * (1 + sx[k] * xi) * (1 + sy[k] * eta));
                for (int k = 0; k < 4; ++k) {
                    vdn.push_back(0.25 * sx[k] * (1 + sy[k] * eta));
                    vdn.push_back(0.25 * sy[k] * (1 + sx[k] * xi));
                }
            }
    }
    int32_t npi() const { return static_cast<int32_t>(w.size()); }
};

template <class T> FView<T> v(std::vector<T> &x) { return FView<T>(x.data(), static_cast<int64_t>(x.size())); }

// Gradient-form tangent from a stress-strain matrix D over (xx, yy, xy[,
// hoop]): T_ab(k, l) = D(s(a, k), s(b, l)), hoop row and column after it.
std::vector<double> tangent_of(const std::vector<std::vector<double>> &d, bool axi) {
    const int s[2][2] = {{0, 2}, {2, 1}};
    std::vector<double> t(axi ? 25 : 16, 0.0);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < 2; ++l) t[8 * a + 4 * b + k + 2 * l] = d[s[a][k]][s[b][l]];
    if (axi) {
        const int g[4] = {0, 2, 2, 1};
        for (int q = 0; q < 4; ++q) {
            t[16 + q] = d[3][g[q]];
            t[20 + q] = d[g[q]][3];
        }
        t[24] = d[3][3];
    }
    return t;
}

std::vector<std::vector<double>> iso_d(double lam, double mu) {
    return {{lam + 2 * mu, lam, 0, lam}, {lam, lam + 2 * mu, 0, lam}, {0, 0, mu, 0}, {lam, lam, 0, lam + 2 * mu}};
}

std::vector<double> repeat(const std::vector<double> &t, int n) {
    std::vector<double> r;
    for (int p = 0; p < n; ++p) r.insert(r.end(), t.begin(), t.end());
    return r;
}

class TangentBlocks : public testing::FeFixture {
  protected:
    Q4 q;
    std::vector<double> xy{0.0, 0.0, 2.0, 0.3, 2.5, 1.8, -0.2, 1.5};
    std::vector<double> unused = std::vector<double>(1);

    std::vector<double> plane(std::vector<double> t, std::vector<int32_t> &loc, int32_t code = 0) {
        std::vector<double> k(64, -3.0);
        rigis1(v(k), v(xy), v(loc), v(q.w), v(q.vdn), v(unused), v(t), 1, 4, 8, q.npi(), 2, 16, code);
        return k;
    }
    std::vector<double> axi(std::vector<double> x, std::vector<double> t, Q4 &rule) {
        std::vector<double> k(64, -3.0);
        std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
        rigax1(v(k), v(x), v(loc), v(rule.w), v(rule.vn), v(rule.vdn), v(unused), v(t), 1, 4, 8, rule.npi(), 25, 0);
        return k;
    }
};

TEST_F(TangentBlocks, PlaneTangentOfASymmetricMatrixIsTheElasticStiffness) {
    const std::vector<double> t = repeat(tangent_of(iso_d(3.0, 2.0), false), 4);
    std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> k = plane(t, loc);
    std::vector<double> ref(64, 0.0), e = t;
    std::vector<int32_t> loc2{1, 2, 3, 4, 5, 6, 7, 8};
    Asse a;
    a.nsym = 1;
    Rgdt r;
    std::vector<double> vdd(100);
    rigiso(v(ref), v(xy), v(loc2), v(q.w), v(q.vdn), v(vdd), v(e), 1, 8, 2, 16, 4, 4, a, r);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(k[i], ref[i], 1e-12 * 20) << i;
    EXPECT_EQ(loc, loc2);
    EXPECT_EQ(loc, (std::vector<int32_t>{1, 3, 5, 7, 2, 4, 6, 8}));
    // Option 24 keeps the node order.
    std::vector<int32_t> kept{1, 2, 3, 4, 5, 6, 7, 8};
    plane(t, kept, 24);
    EXPECT_EQ(kept, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// T'_ab(k, l) = T_ba(l, k) gives the transpose: the row node carries the
// first index of T, the column node the second.
TEST_F(TangentBlocks, PlaneTangentIsNotSymmetrised) {
    std::vector<double> t(16), tt(16);
    for (int i = 0; i < 16; ++i) t[i] = std::sin(1.0 + 1.7 * i);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < 2; ++l) tt[8 * a + 4 * b + k + 2 * l] = t[8 * b + 4 * a + l + 2 * k];
    std::vector<int32_t> loc(8);
    const std::vector<double> k1 = plane(repeat(t, 4), loc), k2 = plane(repeat(tt, 4), loc);
    double asym = 0.0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            EXPECT_NEAR(k2[r + 8 * c], k1[c + 8 * r], 1e-12) << r << " " << c;
            asym = std::max(asym, std::abs(k1[r + 8 * c] - k1[c + 8 * r]));
        }
    EXPECT_GT(asym, 1e-3);
}

// The axisymmetric tangent of an elastic D equals the elastic stiffness,
// off the axis and with two nodes on it.
TEST_F(TangentBlocks, AxisymmetricTangentOfASymmetricMatrixIsTheElasticStiffness) {
    const std::vector<double> t = repeat(tangent_of(iso_d(3.0, 2.0), true), 4);
    for (const std::vector<double> &x : {std::vector<double>{1.0, 0.0, 3.0, 0.3, 3.5, 1.8, 0.8, 1.5},
                                         std::vector<double>{0.0, 0.0, 2.0, 0.2, 2.4, 1.8, 0.0, 1.5}}) {
        std::vector<double> xx = x, e = t, ref(64, 0.0);
        const std::vector<double> k = axi(x, t, q);
        std::vector<int32_t> loc{1, 2, 3, 4, 5, 6, 7, 8};
        Asse a;
        a.nsym = 1;
        rigaxi(v(ref), v(xx), v(loc), v(q.w), v(q.vn), v(q.vdn), v(unused), v(e), 1, 8, 25, 4, 4, a, 0);
        double scale = 0.0;
        for (double r : ref) scale = std::max(scale, std::abs(r));
        for (int i = 0; i < 64; ++i) EXPECT_NEAR(k[i], ref[i], 1e-12 * scale) << i;
    }
}

// Rectangle r in [1, 3], z in [0, 2], centre point (r = 2, det J = 1,
// w = 4, N = 1/4, dN/dr = sx/4, dN/dz = sy/4).  A hoop row entry alone
// T(hoop, du_z/dz) = tau couples the radial rows with the axial columns:
// K(r_i, z_k) = 2 pi w N_i tau dN_k/dz = sy_k pi tau / 2, and nothing back.
// A hoop column entry T(du_r/dr, hoop) = s gives K(r_i, r_k) = 2 pi w
// dN_i/dr s N_k = sx_i pi s / 2.
TEST_F(TangentBlocks, AxisymmetricNonSymmetricTangentByHand) {
    Q4 centre(true);
    const std::vector<double> x{1.0, 0.0, 3.0, 0.0, 3.0, 2.0, 1.0, 2.0};
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    const double tau = 3.0, s = 5.0;
    std::vector<double> t(25, 0.0);
    t[19] = tau;
    t[20] = s;
    const std::vector<double> k = axi(x, t, centre);
    const double h = std::numbers::pi / 2.0;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(k[i + 8 * (4 + c)], sy[c] * h * tau, 1e-12) << i << " " << c;
            EXPECT_NEAR(k[(4 + c) + 8 * i], 0.0, 1e-12);
            EXPECT_NEAR(k[i + 8 * c], sx[i] * h * s, 1e-12);
            EXPECT_NEAR(k[(4 + i) + 8 * (4 + c)], 0.0, 1e-12);
        }
}

// Rectangle [1, 3] x [0, 2]: the integral of grad N_i is (sx_i, sy_i).
TEST_F(TangentBlocks, FluxCouplingMatrix) {
    std::vector<double> x{1.0, 0.0, 3.0, 0.0, 3.0, 2.0, 1.0, 2.0};
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    std::vector<double> k(36, -1.0), zero(8, 0.0), vel{0.7, -0.4};
    ktiso1(v(k), v(x), v(q.w), v(q.vn), v(q.vdn), v(zero), 4, 6, 4, 2, 2, 0);
    for (double e : k) EXPECT_EQ(e, 0.0);
    ktiso1(v(k), v(x), v(q.w), v(q.vn), v(q.vdn), v(vel), 4, 6, 4, 2, 0, 0);
    for (int i = 0; i < 6; ++i) {
        double row = 0.0;
        for (int c = 0; c < 6; ++c) row += k[i + 6 * c];
        EXPECT_NEAR(row, i < 4 ? 0.7 * sx[i] - 0.4 * sy[i] : 0.0, 1e-13) << i;
        if (i >= 4)
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(k[i + 6 * c], 0.0);
                EXPECT_EQ(k[c + 6 * i], 0.0);
            }
    }
}

} // namespace
} // namespace voran
