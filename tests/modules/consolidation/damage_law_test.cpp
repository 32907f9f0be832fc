// The damage law of module DMGE against hand results: the principal split
// of a strain, the positive energy of a linear field on a skewed
// quadrilateral (exact at every point), and the element damage force.
#include "modules/consolidation/damage_law.hpp"

#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace voran {
namespace {

constexpr double kPi = 3.141592653589793;

template <class T> FView<T> view(std::vector<T> &v) { return FView<T>(v.data(), int64_t(v.size())); }

// The eigenvalues e1 >= e2 of the tensor [[exx, g/2], [g/2, eyy]].
std::array<double, 2> eigenvalues(const std::array<double, 3> &e) {
    const double m = (e[0] + e[1]) / 2, r = std::hypot((e[0] - e[1]) / 2, e[2] / 2);
    return {m + r, m - r};
}

class DamageLaw : public ::testing::Test {
  protected:
    void SetUp() override {
        angle.pi = kPi;
        codl.ndim = 2;
    }
};

TEST_F(DamageLaw, PrincipalSplitRebuildsTheStrain) {
    const std::array<double, 3> strains[] = {
        {0.01, -0.003, 0.006}, {-0.002, 0.004, -0.01}, {0.001, 0.001, 0.0}, {0.0, 0.0, 0.004},
        {-0.003, -0.001, 0.001}, {0.002, 0.005, 0.0},
    };
    for (const auto &e : strains) {
        const StrainSplit s = cndivo(e);
        const auto want = eigenvalues(e);
        EXPECT_NEAR(s.principal[0], want[0], 1e-15);
        EXPECT_NEAR(s.principal[1], want[1], 1e-15);
        // Positive plus negative is the tensor (exx, eyy, g/2).
        EXPECT_NEAR(s.positive[0] + s.negative[0], e[0], 1e-15);
        EXPECT_NEAR(s.positive[1] + s.negative[1], e[1], 1e-15);
        EXPECT_NEAR(s.positive[2] + s.negative[2], e[2] / 2, 1e-15);
        // The positive part keeps the positive eigenvalue: its squared norm.
        const double p1 = std::max(want[0], 0.0), p2 = std::max(want[1], 0.0);
        const double norm = s.positive[0] * s.positive[0] + s.positive[1] * s.positive[1] +
                            2 * s.positive[2] * s.positive[2];
        EXPECT_NEAR(norm, p1 * p1 + p2 * p2, 1e-18);
    }
    // Equal principal values: the axes are principal.
    EXPECT_EQ(dgengd({0.001, 0.001, 0.0})[2], 0.0);
}

// A parallelogram (0,0) (2,0) (3,1) (1,1) of area 2, its 2 x 2 Gauss points
// in the layout of the integration record: weights, shape functions, then
// the reference derivatives (d/dxi, d/deta per node).
struct Quadrilateral {
    std::vector<double> xy{0, 0, 2, 0, 3, 1, 1, 1};
    std::vector<double> weights, shape, derivatives;
    Quadrilateral() {
        const double g = 1 / std::sqrt(3.0), ref[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (double eta : {-g, g})
            for (double xi : {-g, g}) {
                weights.push_back(1.0);
                for (const auto &r : ref) {
                    shape.push_back((1 + xi * r[0]) * (1 + eta * r[1]) / 4);
                    derivatives.push_back(r[0] * (1 + eta * r[1]) / 4);
                    derivatives.push_back(r[1] * (1 + xi * r[0]) / 4);
                }
            }
    }
    // Element values of u = (a x + b y, c x + d y) and phi at every node.
    std::vector<double> values(double a, double b, double c, double d, double phi) const {
        std::vector<double> v;
        for (int k = 0; k < 4; ++k) {
            const double x = xy[size_t(2 * k)], y = xy[size_t(2 * k + 1)];
            v.insert(v.end(), {a * x + b * y, c * x + d * y, phi});
        }
        return v;
    }
};

TEST_F(DamageLaw, PositiveEnergyOfALinearFieldOnASkewedElement) {
    Quadrilateral q;
    std::vector<double> vdle = q.values(0.01, 0.004, 0.002, -0.003, 1.0), u(8), energies(4);
    dmgtra(view(vdle), view(u), 4);
    const double lambda = 400.0, two_mu = 800.0;
    dmgeng(view(q.xy), view(u), {lambda, two_mu}, view(q.shape), view(q.derivatives), view(energies), 4, 4, 1);
    // Strain (0.01, -0.003, gxy 0.006): one positive eigenvalue, trace 0.007.
    const double e1 = eigenvalues({0.01, -0.003, 0.006})[0];
    const double want = 0.5 * (two_mu * e1 * e1 + lambda * 0.007 * 0.007);
    for (double y : energies) EXPECT_NEAR(y, want, 1e-15);

    // Pure compression gives no energy.
    vdle = q.values(-0.01, 0.0, 0.0, -0.002, 1.0);
    dmgtra(view(vdle), view(u), 4);
    dmgeng(view(q.xy), view(u), {lambda, two_mu}, view(q.shape), view(q.derivatives), view(energies), 4, 4, 1);
    for (double y : energies) EXPECT_EQ(y, 0.0);
}

TEST_F(DamageLaw, ElementForceIsTheIntegralOfTheSource) {
    Quadrilateral q;
    // E = 1000, nu = 0.25 (lambda 400, 2 mu 800); u = (0.01 x, 0), Y+ = 0.06.
    struct Case {
        const char *what;
        int32_t inat;
        double phi, wt, mt, c, source; // source = (1 - g) Y+ - Wt - h
    };
    const double y = 0.06;
    const Case cases[] = {
        {"sound, below the threshold", 1, 1.0, 0.1, 0.0, 0.0, y - 0.1},
        {"Mt 0: driving energy phi Y+", 1, 0.5, 0.02, 0.0, 0.0, 0.5 * y - 0.02},
        // g = 0.5 / 0.75, h = 0.2 (1 - 0.5) / 0.5.
        {"shifted threshold, growth", 1, 0.5, 0.02, 0.5, 0.2, (1 - 0.5 / 0.75) * y - 0.02 - 0.2},
        {"growth below 1e-8 ignored", 1, 0.5, 0.02, 0.0, -1.0, 0.5 * y - 0.02},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> kprop{1, c.inat};
        std::vector<double> vprop{0, 1000, 0.25, 0, 0, 0, 0, c.wt, c.mt, c.c};
        std::vector<double> vdle = q.values(0.01, 0, 0, 0, c.phi), vfe(12, 7.0);
        const double dt = 2.0;
        dmgfte(view(kprop), view(vprop), view(q.weights), view(q.shape), view(q.derivatives), view(q.xy), view(vdle),
               view(vfe), dt, 4, 12, 4);
        // int N_k = area / 4 = 0.5 on the parallelogram.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(vfe[size_t(3 * k)], 0.0) << c.what;
            EXPECT_EQ(vfe[size_t(3 * k + 1)], 0.0) << c.what;
            EXPECT_NEAR(vfe[size_t(3 * k + 2)], -dt / 2 * c.source * 0.5, 1e-14) << c.what;
        }
    }
}

TEST_F(DamageLaw, AxisymmetricEnergyAndVolume) {
    // A ring section r in [1, 3], z in [0, 1] with u = (a r, 0): err = ett =
    // a, Y+ = (2 mu (a^2 + a^2) + lambda (2 a)^2) / 2; volume 2 pi r dA.
    Quadrilateral q;
    q.xy = {1, 0, 3, 0, 3, 1, 1, 1};
    const double a = 0.01, lambda = 400.0, two_mu = 800.0, y = 0.5 * (two_mu * 2 * a * a + lambda * 4 * a * a);
    std::vector<double> vdle = q.values(a, 0, 0, 0, 1.0), u(8), energies(4);
    dmgtra(view(vdle), view(u), 4);
    dmgeng(view(q.xy), view(u), {lambda, two_mu}, view(q.shape), view(q.derivatives), view(energies), 4, 4, 2);
    for (double e : energies) EXPECT_NEAR(e, y, 1e-15);

    std::vector<int32_t> kprop{1, 2};
    std::vector<double> vprop{0, 1000, 0.25, 0, 0, 0, 0, 0.0, 0.0, 0.0}, vfe(12);
    dmgfte(view(kprop), view(vprop), view(q.weights), view(q.shape), view(q.derivatives), view(q.xy), view(vdle),
           view(vfe), 2.0, 4, 12, 4);
    // The sum of the integrity entries: -DT/2 Y+ int 2 pi r dA = -Y+ 2 pi 4.
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) sum += vfe[size_t(3 * k + 2)];
    EXPECT_NEAR(sum, -y * 2 * kPi * 4, 1e-12);
}

TEST_F(DamageLaw, OnlyThePlaneIsotropicModelIsComputed) {
    Quadrilateral q;
    std::vector<double> vprop{0, 1000, 0.25, 0, 0, 0, 0, 0, 0, 0}, vdle = q.values(0, 0, 0, 0, 1), vfe(12);
    std::vector<int32_t> kprop{2, 1};
    EXPECT_THROW(dmgfte(view(kprop), view(vprop), view(q.weights), view(q.shape), view(q.derivatives), view(q.xy),
                        view(vdle), view(vfe), 1.0, 4, 12, 4),
                 RunStop);
}

} // namespace
} // namespace voran
