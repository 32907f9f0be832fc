// The face loads in the fracture parameters, on faces set by hand: the
// nodal forces of a loaded face against prs2d's, their change when the
// virtual motion stretches a quarter-point face, and the work rate of the
// tractions along the crack of a face whose displacement is linear.
#include "modules/fracture/fracture.hpp"

#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace voran {
namespace {

class CrackFaceWork : public testing::Sandbox {
  protected:
    void TearDown() override {
        loaded_faces.clear();
        Sandbox::TearDown();
    }
    static LoadedFace face(int32_t nnf, int32_t kind, std::array<double, 3> values) {
        LoadedFace f;
        f.nnf = nnf;
        f.kind = kind;
        f.nodes = {1, 2, 3};
        f.values = values;
        return f;
    }
};

// A straight face of three nodes, from (0, 0) to (2, 1) through its middle,
// for each kind and a linear or quadratic intensity: the forces of prs2d
// (three-point rule) at the same nodes.
TEST_F(CrackFaceWork, TheForcesOfALoadedFaceAreThoseOfTheEdgeLoad) {
    const std::array<double, 6> xy = {0.0, 0.0, 2.0, 1.0, 1.0, 0.5};
    for (const int32_t kind : {1, 2, 3, 4})
        for (const std::array<double, 3> &p : {std::array<double, 3>{3.0, 3.0, 3.0}, std::array<double, 3>{1.0, 5.0, 2.0}}) {
            std::array<double, 6> mine{};
            loaded_face_forces(face(3, kind, p), xy, mine);
            // prs2d: weights, N and dN/dxi at the three points, nodes in face order.
            const double g = std::sqrt(0.6), pts[3] = {-g, 0.0, g};
            FArray<double> w(3), n(9), dn(9), values(6), f(6), vcore(6);
            for (int32_t k = 0; k < 3; ++k) {
                const double x = pts[k];
                w(k + 1) = k == 1 ? 8.0 / 9.0 : 5.0 / 9.0;
                const double nn[3] = {-0.5 * x * (1 - x), 0.5 * x * (1 + x), 1 - x * x};
                const double dd[3] = {x - 0.5, x + 0.5, -2 * x};
                for (int32_t m = 0; m < 3; ++m) {
                    n(3 * k + m + 1) = nn[m];
                    dn(3 * k + m + 1) = dd[m];
                }
            }
            for (int32_t m = 0; m < 3; ++m) {
                values(2 * m + 1) = p[static_cast<std::size_t>(m)];
                values(2 * m + 2) = 0.0;
            }
            for (int32_t k = 1; k <= 6; ++k) vcore(k) = xy[static_cast<std::size_t>(k - 1)];
            prs2d(f.view(), vcore.view(), w.view(), n.view(), dn.view(), values.view(), 3, 3, kind, 0, 2);
            for (int32_t k = 1; k <= 6; ++k)
                EXPECT_NEAR(mine[static_cast<std::size_t>(k - 1)], f(k), 1e-13) << kind << " " << k;
        }
}

// The lip face of a crack-tip element, from its corner (-2, 0) to the tip
// (0, 0), its middle node at the quarter point (-0.5, 0); the tip moves by
// da along +x, the quarter point by 0.75 da: the face grows by da, and a
// uniform pressure p on it by p da, along its right normal (0, -1).
TEST_F(CrackFaceWork, TheMotionOfTheTipStretchesItsLoadedLipFace) {
    const double p = 7.0, da = 1e-3;
    FArray<int32_t> kn{5, 1, 9, 2, 3, 4};
    loaded_faces.push_back(face(3, 1, {p, p, p}));
    // Element nodes: 1 the tip, 2 the corner, 3 the quarter point (the face
    // 2 -> 1, middle 3), and others.
    loaded_faces.back().nodes = {2, 1, 3};
    FArray<double> vcore{3.0, 3.0, 0.0, 0.0, 1.0, 1.0, -2.0, 0.0, -0.5, 0.0, 2.0, 2.0};
    FArray<double> w{0.0, 1.0, 0.0, 0.0, 0.75, 0.0}, df(12);
    df.fill(0.0);
    loaded_face_change(kn.view(), 6, vcore.view(), w.view(), 1.0, 0.0, da, df.view());
    double fx = 0.0, fy = 0.0;
    for (int32_t k = 1; k <= 6; ++k) fx += df(k), fy += df(6 + k);
    EXPECT_NEAR(fx, 0.0, 1e-15);
    EXPECT_NEAR(fy, -p * da, 1e-12);
    for (int32_t k : {1, 3, 6}) EXPECT_EQ(df(k), 0.0) << k; // nodes off the face
    // Moved as a whole, the face changes nothing.
    FArray<double> rigid{0.0, 1.0, 0.0, 1.0, 1.0, 0.0};
    df.fill(0.0);
    loaded_face_change(kn.view(), 6, vcore.view(), rigid.view(), 1.0, 0.0, da, df.view());
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(df(k), 0.0) << k;
}

// A face from (-2, 0) to (0, 0) (middle (-1, 0)) under a pressure p acting
// along its right normal (0, -1), the crack along +x from the tip (0, 0),
// u_y = b x: t . du/dx1 = -p b along the face, so the work rate is -p b
// times the length within the radius, or times the integral of the weight.
TEST_F(CrackFaceWork, TheWorkOfTheTractionsAlongTheCrack) {
    const double p = 3.0, b = 0.25;
    FArray<double> vcorg{-2.0, 0.0, 0.0, 0.0, -1.0, 0.0};
    loaded_faces.push_back(face(3, 1, {p, p, p}));
    const auto u = [&](int32_t n, double &ux, double &uy) {
        ux = 0.0;
        uy = b * vcorg(2 * n - 1);
    };
    const auto inside = [](double r) { return [r](double rho) { return rho <= r ? 1.0 : 0.0; }; };
    EXPECT_NEAR(face_traction_work(vcorg.view(), u, 1.0, 0.0, 0.0, 0.0, {3.0}, inside(3.0)), -p * b * 2.0, 1e-13);
    EXPECT_NEAR(face_traction_work(vcorg.view(), u, 1.0, 0.0, 0.0, 0.0, {0.7}, inside(0.7)), -p * b * 0.7, 1e-12);
    // q = 1 - (rho / 2)^2: its integral over the face is 4 / 3.
    EXPECT_NEAR(face_traction_work(vcorg.view(), u, 1.0, 0.0, 0.0, 0.0, {2.0},
                                   [](double rho) { return rho >= 2.0 ? 0.0 : 1.0 - rho * rho / 4.0; }),
                -p * b * 4.0 / 3.0, 1e-13);
    // The same face on the crack turned by 30 degrees about the tip.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    FArray<double> turned{-2.0 * c, -2.0 * s, 0.0, 0.0, -c, -s};
    const auto ut = [&](int32_t n, double &ux, double &uy) {
        const double x1 = c * turned(2 * n - 1) + s * turned(2 * n);
        ux = -s * b * x1;
        uy = c * b * x1;
    };
    EXPECT_NEAR(face_traction_work(turned.view(), ut, c, s, 0.0, 0.0, {0.7}, inside(0.7)), -p * b * 0.7, 1e-12);
    // Beyond every radius, nothing.
    EXPECT_EQ(face_traction_work(vcorg.view(), u, 1.0, 0.0, 10.0, 0.0, {3.0}, inside(3.0)), 0.0);
}

} // namespace
} // namespace voran
