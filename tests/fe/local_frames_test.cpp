#include "fe/local_frames.hpp"

#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <cmath>
#include <random>
#include <vector>

namespace voran {
namespace {

class LocalFrames : public testing::FeFixture {};

// The frame of angles a1, a2 (3D) or a1 (2D), written from its axes:
// local x = (c1 c2, s1 c2, -s2), local y = (-s1, c1, 0), local z = (c1 s2, s1 s2, c2).
std::vector<double> frame(int d, double a1, double a2) {
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    if (d == 2) return {c1, s1, -s1, c1};
    return {c1 * c2, s1 * c2, -s2, -s1, c1, 0.0, c1 * s2, s1 * s2, c2};
}

TEST_F(LocalFrames, RotationMatrices) {
    FArray<double> r(9);
    calp(r.view(), 0.0, -M_PI / 2, 3); // a1 = 0, a2 = 90 degrees
    const double x[] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r(i + 1), x[i], 1e-15) << i;
    const double a1 = 0.3, a2 = -1.1;
    calp(r.view(), a1, -a2, 3);
    auto f = frame(3, a1, a2);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r(i + 1), f[i], 1e-15) << i;
    calp(r.view(), 0.7, 99.0, 2);
    f = frame(2, 0.7, 0.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r(i + 1), f[i]) << i;
}

// Element matrices turned to the nodal frames compared with T^T K T formed
// densely from the frames' axes.
TEST_F(LocalFrames, ElementMatricesTurnedAsTtKT) {
    struct Case {
        int d, w, ordering, nodes, nsym;
    } cases[] = {
        {2, 2, 0, 3, 0}, {2, 2, 1, 3, 1}, {2, 3, 1, 2, 0}, // plane beam: rotation carried along
        {3, 3, 0, 4, 0}, {3, 3, 1, 2, 1}, {3, 6, 1, 2, 0}, // 3D beam: both blocks turned
        // Nodes of more components than the turned ones (a plane beam with
        // friction, a space one, a coupled element): the others keep their
        // coupling with the turned block, turned with it.
        {2, 4, 0, 3, 0}, {3, 7, 0, 2, 1}, {3, 5, 0, 3, 0},
    };
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d << " " << c.w << " " << c.ordering << " " << c.nsym);
        asse.nsym = c.nsym;
        const int m = c.w * c.nodes;
        std::vector<double> full(m * m);
        for (int j = 0; j < m; ++j)
            for (int i = 0; i <= j; ++i) {
                full[i + j * m] = u(gen);
                full[j + i * m] = c.nsym ? u(gen) : full[i + j * m];
            }
        // Frames on nodes 1 and the last.
        FArray<int32_t> pos{1, c.nodes};
        FArray<double> ang{0.4, -0.9, 1.3, 0.25};
        // T: block-diagonal, R on the frame nodes' blocks.
        std::vector<double> t(m * m, 0.0);
        for (int i = 0; i < m; ++i) t[i + i * m] = 1.0;
        auto dof = [&](int node, int comp) { return c.ordering ? (node - 1) * c.w + comp : (comp - 1) * c.nodes + node; };
        for (int f = 1; f <= 2; ++f) {
            const int node = pos(f);
            const auto r = c.d == 2 ? frame(2, ang(f), 0.0) : frame(3, ang(2 * f - 1), ang(2 * f));
            for (int first = 1; first <= c.w; first += (c.w == 6 ? 3 : c.w))
                for (int i = 1; i <= c.d; ++i)
                    for (int j = 1; j <= c.d; ++j)
                        t[(dof(node, first + i - 1) - 1) + (dof(node, first + j - 1) - 1) * m] =
                            r[(i - 1) + (j - 1) * c.d];
        }
        std::vector<double> kt(m * m, 0.0), expected(m * m, 0.0);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                for (int l = 0; l < m; ++l) kt[i + j * m] += full[i + l * m] * t[l + j * m];
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                for (int l = 0; l < m; ++l) expected[i + j * m] += t[l + i * m] * kt[l + j * m];

        FArray<double> k(m * m);
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) k(1 + i + j * m) = (c.nsym || i <= j) ? full[i + j * m] : 123.0;
        charep(k.view(), m, c.w, c.ordering, c.d, 2, pos.view(), ang.view());
        for (int i = 0; i < m * m; ++i) ASSERT_NEAR(k(i + 1), expected[i], 1e-13) << i;
    }
}

TEST_F(LocalFrames, CoupledElementMatrixTurnsItsDisplacementsOnly) {
    // Two nodes of (u, v, p) component-major; a frame on node 2.
    const int m = 6;
    FArray<double> k(m * m);
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= j; ++i) k(i + (j - 1) * m) = i + 10.0 * j;
    FArray<double> sym = k;
    for (int j = 1; j <= m; ++j)
        for (int i = j + 1; i <= m; ++i) sym(i + (j - 1) * m) = sym(j + (i - 1) * m);
    FArray<int32_t> pos{2};
    FArray<double> ang{0.6};
    crcopl(k.view(), m, 3, 2, 1, pos.view(), ang.view());
    // T: R on dofs (2, 4) (u and v of node 2), identity elsewhere.
    const double c = std::cos(0.6), s = std::sin(0.6);
    std::vector<double> t(m * m, 0.0);
    for (int i = 0; i < m; ++i) t[i + i * m] = 1.0;
    t[1 + 1 * m] = c, t[3 + 1 * m] = s, t[1 + 3 * m] = -s, t[3 + 3 * m] = c;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            double e = 0.0;
            for (int a = 0; a < m; ++a)
                for (int b = 0; b < m; ++b) e += t[a + i * m] * sym(1 + a + b * m) * t[b + j * m];
            EXPECT_NEAR(k(1 + i + j * m), e, 1e-13) << i << " " << j;
        }
    // Pressure-pressure term untouched.
    EXPECT_EQ(k(6 * 6), sym(36));
}

TEST_F(LocalFrames, VectorRoundTrips) {
    struct Case {
        int d, w;
    } cases[] = {{2, 2}, {2, 3}, {3, 3}, {3, 6}, {2, 4}, {2, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d << " " << c.w);
        const int nodes = 3, n = c.w * nodes;
        FArray<double> v(n), v0(n);
        for (int i = 1; i <= n; ++i) v(i) = v0(i) = 1.0 + i * 0.37;
        FArray<int32_t> pos{2, 3};
        FArray<double> ang{0.5, 1.2, -0.7, 0.2};
        tradep(v.view(), c.w, c.d, 1, 2, pos.view(), ang.view());
        // Node 1 untouched; the local components of node 2 are R^T v.
        for (int i = 1; i <= c.w; ++i) EXPECT_EQ(v(i), v0(i));
        const auto r = c.d == 2 ? frame(2, 0.5, 0) : frame(3, 0.5, 1.2);
        for (int i = 1; i <= c.d; ++i) {
            double e = 0.0;
            for (int l = 1; l <= c.d; ++l) e += r[(l - 1) + (i - 1) * c.d] * v0(c.w + l);
            EXPECT_NEAR(v(c.w + i), e, 1e-14);
        }
        // Only 3D nodes of six carry rotations (positions 4 to 6) that turn
        // with the frame; the other positions (a plane rotation, pressures
        // or temperatures of coupled elements) are not turned.
        const int turned = c.d == 3 && c.w == 6 ? 6 : c.d;
        for (int i = turned + 1; i <= c.w; ++i) EXPECT_EQ(v(c.w + i), v0(c.w + i)) << i; // not turned
        tradep(v.view(), c.w, c.d, 2, 2, pos.view(), ang.view());
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(v(i), v0(i), 1e-14) << i;
    }
}

TEST_F(LocalFrames, GlobalVectorRoundTrips) {
    for (int ndim : {2, 3}) {
        SCOPED_TRACE(ndim);
        Codl c;
        c.ndim = ndim;
        // Node 1: ndim dofs, node 2: six dofs (in 3D rotations, turned too;
        // in 2D other fields, not turned), node 3: ndim + 1, node 4: seven
        // (in 3D a beam with friction: rotations turned, not its slip).
        FArray<int32_t> kdlnc{0, ndim, ndim + 6, 2 * ndim + 7, 2 * ndim + 14};
        const int ndlt = 2 * ndim + 14;
        FArray<double> u(ndlt), u0(ndlt);
        for (int i = 1; i <= ndlt; ++i) u(i) = u0(i) = std::sin(1.0 + i);
        FArray<int32_t> krepn{2, 3, 4};
        FArray<double> vrepv{0.3, 0.8, -0.4, 1.1, 0.7, -0.2};
        cond.nrep = 3;
        trafor(u.view(), krepn, vrepv, kdlnc, c, 1);
        for (int i = 1; i <= ndim; ++i) EXPECT_EQ(u(i), u0(i));
        for (const int first : {ndim, 2 * ndim + 7}) {
            if (ndim == 3)
                EXPECT_NE(u(first + 4), u0(first + 4));
            else
                for (int i = first + 3; i <= first + 6; ++i) EXPECT_EQ(u(i), u0(i)) << i;
        }
        if (ndim == 3) { // the frame's turn of the rotations of node 4
            const auto r = frame(3, 0.7, -0.2);
            for (int i = 1; i <= 3; ++i) {
                double want = 0.0;
                for (int k = 1; k <= 3; ++k) want += r[(k - 1) + (i - 1) * 3] * u0(2 * ndim + 10 + k);
                EXPECT_NEAR(u(2 * ndim + 10 + i), want, 1e-14) << i;
            }
        }
        EXPECT_EQ(u(2 * ndim + 7), u0(2 * ndim + 7)); // the extra dof of node 3
        EXPECT_EQ(u(ndlt), u0(ndlt));                 // the slip of node 4
        trafor(u.view(), krepn, vrepv, kdlnc, c, 2);
        for (int i = 1; i <= ndlt; ++i) EXPECT_NEAR(u(i), u0(i), 1e-14) << i;
        // Angles 0 change nothing; NREP 0 neither.
        FArray<double> zero(6);
        trafor(u.view(), krepn, zero, kdlnc, c, 1);
        for (int i = 1; i <= ndlt; ++i) EXPECT_NEAR(u(i), u0(i), 1e-14) << i;
    }
}

} // namespace
} // namespace voran
