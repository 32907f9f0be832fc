// Crack-tip elements of family 12 (RBT6, RBQ8): shape functions against
// their defining properties and finite differences, the integration rule
// and block, rigid-body modes and constant-stress patches of the element
// routine (hand-computed nodal forces and stresses), the group reader with
// its refusals and printout, and the averaging result printer.
#include "families/solids/family12.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <utility>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// The type name is blank-padded to eight characters, the form in which it is passed to the
// routines. Entry ref[k - 1] belongs to node k: corners come first, then the mid-side nodes.
struct Shape {
    const char *type;
    int32_t nnel;
    // Reference positions of the nodes (RBT6 node 1: any point of xi = -1).
    std::vector<std::array<double, 2>> ref;
};

// The order matters: Family12Elements::element() takes kShapes[1] as the reference square of RBQ8.
const Shape kShapes[] = {
    {"RBT6    ", 6, {{-1, 0}, {1, -1}, {1, 1}, {0, -1}, {1, 0}, {0, 1}}},
    {"RBQ8    ", 8, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
};

// Both coordinates stay far enough from -1 and 1 that the finite-difference steps of 1e-6 remain
// inside the reference square; (-0.99, -0.1) probes RBT6 close to its collapsed side.
const double kPoints[][2] = {{0.3, -0.7}, {-0.45, 0.2}, {0.9, 0.95}, {-0.99, -0.1}, {0.0, 0.0}};

class Family12Shapes : public testing::ModelSandbox {};

TEST_F(Family12Shapes, EachFunctionIsOneAtItsNodeAndZeroAtTheOthers) {
    for (const Shape &s : kShapes) {
        // The buffers are sized for the larger shape and serve both: 8 values and 8 derivative
        // pairs, of which RBT6 uses the first 6 and 12.
        FArray<double> vn(8), vdn(16);
        for (int32_t k = 1; k <= s.nnel; ++k) {
            itrp12(s.ref[k - 1][0], s.ref[k - 1][1], vn.view(), vdn.view(), s.type);
            for (int32_t j = 1; j <= s.nnel; ++j)
                EXPECT_NEAR(vn(j), j == k ? 1.0 : 0.0, 1e-15) << s.type << " node " << k << " function " << j;
        }
    }
    // The whole side xi = -1 of RBT6 is the crack tip.
    FArray<double> vn(6), vdn(12);
    // RBT6 maps this side to one point, so its functions must not vary with eta there: function 1
    // has to be 1 at any height, not only at the listed position (-1, 0).
    for (double eta : {-1.0, -0.5, 0.3, 1.0}) {
        itrp12(-1.0, eta, vn.view(), vdn.view(), "RBT6    ");
        EXPECT_EQ(vn(1), 1.0);
        for (int32_t j = 2; j <= 6; ++j) EXPECT_NEAR(vn(j), 0.0, 1e-15) << "eta " << eta;
    }
}

TEST_F(Family12Shapes, FunctionsSumToOneAndDerivativesMatchFiniteDifferences) {
    // For central differences this step leaves a truncation error of the order of h squared,
    // 1e-12, and a rounding error near 1e-16 / 1e-6 = 1e-10, both below the 1e-8 allowed in the
    // comparison.
    const double h = 1e-6;
    for (const Shape &s : kShapes)
        for (const auto &p : kPoints) {
            FArray<double> vn(8), vdn(16), a(8), b(8), scratch(16);
            itrp12(p[0], p[1], vn.view(), vdn.view(), s.type);
            // Since the functions must sum to the constant 1, their derivatives must sum to 0 in
            // each direction. The array vdn interleaves the two: entry 2k - 1 is the xi derivative
            // of function k, entry 2k its eta derivative.
            double sum = 0.0, dsum[2] = {0.0, 0.0};
            for (int32_t k = 1; k <= s.nnel; ++k) {
                sum += vn(k);
                dsum[0] += vdn(2 * k - 1);
                dsum[1] += vdn(2 * k);
            }
            EXPECT_NEAR(sum, 1.0, 1e-14) << s.type;
            EXPECT_NEAR(dsum[0], 0.0, 1e-14) << s.type;
            EXPECT_NEAR(dsum[1], 0.0, 1e-14) << s.type;
            for (int32_t dir = 0; dir < 2; ++dir) {
                const double dx = dir == 0 ? h : 0.0, dy = dir == 1 ? h : 0.0;
                // The derivatives at the shifted points go to scratch, because vdn still holds
                // those of the centre point, which the loop below compares.
                itrp12(p[0] + dx, p[1] + dy, a.view(), scratch.view(), s.type);
                itrp12(p[0] - dx, p[1] - dy, b.view(), scratch.view(), s.type);
                for (int32_t k = 1; k <= s.nnel; ++k)
                    EXPECT_NEAR(vdn(2 * k - 1 + dir), (a(k) - b(k)) / (2 * h), 1e-8)
                        << s.type << " node " << k << " direction " << dir << " at " << p[0] << "," << p[1];
            }
        }
}

TEST_F(Family12Shapes, AnotherShapeIsReportedAndLeavesTheOutputs) {
    FArray<double> vn(8), vdn(16);
    // The value 7 marks the outputs: finding it again in the first value and the last derivative
    // shows that the refused type returned before writing there. Unlike cpnt12, itrp12 only
    // reports the type and lets the program go on.
    vn.fill(7.0);
    vdn.fill(7.0);
    itrp12(0.0, 0.0, vn.view(), vdn.view(), "RBQ4    ");
    EXPECT_EQ(vn(1), 7.0);
    EXPECT_EQ(vdn(16), 7.0);
    EXPECT_EQ(listing(), "\n\n\n               * * * MAUVAIS TYPE D ELEMENT (ITRP12) * * *\n");
}

TEST_F(Family12Shapes, ProductRulesOfTwoAndThreePoints) {
    FArray<int32_t> kn(8);
    FArray<double> vcore(16), w(9), xi(9), eta(9);
    int32_t npg = -1;
    // Code 11 asks for the two-point product rule, hence 2 x 2 = 4 points; codes 1 and 12 below
    // ask for three per direction, hence 9.
    cpnt12(kn.view(), vcore.view(), w.view(), xi.view(), eta.view(), npg, "RBQ8    ", 11);
    ASSERT_EQ(npg, 4);
    // The abscissa is compared with EXPECT_EQ, so it must carry the same 13 decimals as the rule;
    // a more precise 1 / sqrt(3) would fail.
    const double g = 0.5773502691896;
    // Eta runs fastest: the second point is (-g, g), not (g, -g). The integration block stores its
    // values in this point order.
    const double pts2[4][2] = {{-g, -g}, {-g, g}, {g, -g}, {g, g}};
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(w(p), 1.0);
        EXPECT_EQ(xi(p), pts2[p - 1][0]);
        EXPECT_EQ(eta(p), pts2[p - 1][1]);
    }
    for (int32_t icod : {1, 12}) {
        cpnt12(kn.view(), vcore.view(), w.view(), xi.view(), eta.view(), npg, "RBT6    ", icod);
        ASSERT_EQ(npg, 9);
        double sum = 0.0;
        for (int32_t p = 1; p <= 9; ++p) sum += w(p);
        // The rounded weights add up to 2 x 0.5555555555556 + 0.8888888888889 = 2.0000000000001
        // per direction, and the square of that is 4.0000000000004, so a comparison with 4 would
        // miss the tolerance.
        EXPECT_NEAR(sum, 4.0000000000004, 1e-13);
        EXPECT_EQ(xi(9), 0.7745966692415);
        EXPECT_EQ(eta(9), 0.7745966692415);
        EXPECT_EQ(w(9), 0.5555555555556 * 0.5555555555556);
        // Point 2 pairs the first xi with the middle eta, which confirms that eta runs fastest
        // here too; point 5 is the centre and carries the product of the two middle weights.
        EXPECT_EQ(xi(2), -0.7745966692415);
        EXPECT_EQ(eta(2), 0.0);
        EXPECT_EQ(w(5), 0.8888888888889 * 0.8888888888889);
    }
}

TEST_F(Family12Shapes, RuleOfAnotherShapeStops) {
    FArray<int32_t> kn(8);
    FArray<double> vcore(16), w(9), xi(9), eta(9);
    int32_t npg = 0;
    // The call is wrapped in a lambda because cpnt12 ends the program for an unknown type;
    // exit_status_of runs it and hands back the status.
    auto run = [&] { cpnt12(kn.view(), vcore.view(), w.view(), xi.view(), eta.view(), npg, "RBT3    ", 1); };
    EXPECT_EQ(exit_status_of(run), 1);
    EXPECT_NE(listing().find("               * * * MAUVAIS TYPE D ELEMENT : CPNT12 * * *"), std::string::npos);
}

TEST_F(Family12Shapes, IntegrationBlockHoldsTheValuesAndTheirWeightedProducts) {
    for (const Shape &s : kShapes) {
        const int32_t n = s.nnel;
        FArray<int32_t> kn(8);
        FArray<double> vcore(16), xi(9), eta(9), vint(500);
        // The mark -9 fills the whole array beforehand, so that the end of the written block can
        // be located exactly.
        vint.fill(-9.0);
        int32_t npg = 0;
        // The weights are written straight to the head of vint. This call must come before
        // vint_parts, which needs npg to place the other parts behind the weights.
        cpnt12(kn.view(), vcore.view(), vint.view(), xi.view(), eta.view(), npg, s.type, 1);
        const VintParts v = vint_parts(vint.view(), 2, n, npg, false);
        int12(kn.view(), v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), n, npg, s.type);
        // 276 reals for RBT6, 405 for RBQ8: the last is written, the next not.
        const int64_t length = npg + 3 * int64_t{npg} * n + 2 * int64_t{n} * (n + 1) + int64_t{n} * (n + 1) / 2;
        // For RBT6 with 9 points: 9 weights, 54 values, 108 derivatives, 84 derivative products (4
        // for each of 21 node pairs) and 21 value products make 276.
        EXPECT_EQ(length, n == 6 ? 276 : 405);
        EXPECT_NE(vint(length), -9.0) << s.type;
        EXPECT_EQ(vint(length + 1), -9.0) << s.type;
        // Independent sums over the points.
        FArray<double> vn(8), vdn(16);
        // The reference sums are kept for all n x n pairs, without using symmetry, so that they do
        // not depend on the triangular storage of the block. Each pair has four entries in dd:
        // index 2a + b is derivative a of node k times derivative b of node j.
        std::vector<double> dd(4 * n * n, 0.0), nn(n * n, 0.0);
        double wsum = 0.0;
        for (int32_t p = 1; p <= npg; ++p) {
            itrp12(xi(p), eta(p), vn.view(), vdn.view(), s.type);
            wsum += vint(p);
            for (int32_t k = 1; k <= n; ++k) {
                // Values are stored point after point: point p starts after (p - 1) n values and
                // after 2 (p - 1) n derivatives. These are copies of what itrp12 returns, without
                // the weight, hence the exact comparison.
                EXPECT_EQ(v.vn((p - 1) * n + k), vn(k));
                EXPECT_EQ(v.vdn(2 * (p - 1) * n + 2 * k - 1), vdn(2 * k - 1));
                EXPECT_EQ(v.vdn(2 * (p - 1) * n + 2 * k), vdn(2 * k));
                for (int32_t j = 1; j <= n; ++j) {
                    nn[(k - 1) * n + j - 1] += vint(p) * vn(k) * vn(j);
                    for (int32_t a = 0; a < 2; ++a)
                        for (int32_t b = 0; b < 2; ++b)
                            dd[((k - 1) * n + j - 1) * 4 + 2 * a + b] +=
                                vint(p) * vdn(2 * k - 1 + a) * vdn(2 * j - 1 + b);
                }
            }
        }
        // The derivative products follow the lower triangle by rows, (1,1), (2,1), (2,2), (3,1),
        // with four reals per pair. Swapping k and j would also transpose each group of four.
        int64_t q = 0;
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t j = 1; j <= k; ++j)
                for (int32_t e = 0; e < 4; ++e) EXPECT_NEAR(v.vdd(++q), dd[((k - 1) * n + j - 1) * 4 + e], 1e-14);
        // The value products follow the upper triangle by rows instead, (1,1), (1,2), (1,3), so
        // the third pair is (1,3) here and (2,2) in the derivative part. Code reading both needs
        // two different indices.
        q = 0;
        double total = 0.0;
        for (int32_t m = 1; m <= n; ++m)
            for (int32_t m2 = m; m2 <= n; ++m2) {
                EXPECT_NEAR(v.vnn(++q), nn[(m - 1) * n + m2 - 1], 1e-14);
                // Only one of the two symmetric entries is stored, so an off-diagonal product
                // counts twice in the sum over all pairs.
                total += (m == m2 ? 1.0 : 2.0) * v.vnn(q);
            }
        // Partition of unity: the products add up to the weights' sum.
        EXPECT_NEAR(total, wsum, 1e-13) << s.type;
    }
}

// ---------------------------------------------------------------- element

constexpr double kE = 30000.0, kNu = 0.25, kThick = 0.5, kRho = 2.5;
// Gradient of the linear displacement field u = a + B x.
constexpr double kB[2][2] = {{1.0e-3, 4.0e-4}, {-2.0e-4, -5.0e-4}};

// The element geometries of the tests: a curved RBQ8, a straight-sided
// crack-tip triangle, and the same with its two tip-side mid-nodes at the
// quarter points.
enum class Geometry { CurvedQ8, RectangleQ8, Tip, QuarterPointTip };

// Tests call element() first, which builds one element and its integration block, then run() with
// the option under test. Inputs and results pass through the work arrays vke, vdle, vfe, vpts and
// vlong, which the options share, so a test copies what it needs before the next option overwrites
// it.
class Family12Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family12Elements() : ElementWork(9, 18) {}
    // Filled by element() and kept between options: option 1 leaves the number of points in c.npi,
    // and run() changes nothing in it but the option code.
    ElementCall c;

    // The lengths a and b apply to the rectangle and the triangles; the curved element ignores
    // them. Calling element() again restores the coordinates, the properties and the node-by-node
    // numbering in kloce.
    void element(Geometry geo, int32_t inat, double a = 2.0, double b = 1.5) {
        const bool q8 = geo == Geometry::CurvedQ8 || geo == Geometry::RectangleQ8;
        const int32_t nnel = q8 ? 8 : 6;
        const char *type = q8 ? "RBQ8    " : "RBT6    ";
        codl.ndim = 2;
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = inat;
        vprop.fill(0.0);
        // The reals are density, Young's modulus and Poisson's ratio; the thickness sits apart,
        // just behind the first ncm reals.
        vprop(1) = kRho;
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(elem.ncm + 1) = kThick;
        for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
        // Equations are numbered node by node, x1, y1, x2, y2. The stiffness option regroups this
        // table by component, so it has to be refilled for each new element.
        for (int32_t k = 1; k <= 2 * nnel; ++k) kloce(k) = k;
        std::vector<std::array<double, 2>> x;
        if (geo == Geometry::CurvedQ8) {
            // Node 1 at (-1, -1) lands at x = 3 - 1.1 + 0.12 + 0.05 = 2.07 and y = 2 - 0.9 - 0.1 -
            // 0.06 = 0.94. The terms used all belong to the polynomials of the eight-node element,
            // so it reproduces this curved map exactly.
            for (const auto &r : kShapes[1].ref)
                x.push_back({3.0 + 1.1 * r[0] + 0.12 * r[0] * r[1] + 0.05 * r[1] * r[1],
                             2.0 + 0.9 * r[1] + 0.1 * r[0] - 0.06 * r[0] * r[0]});
        } else if (geo == Geometry::RectangleQ8) {
            x = {{0, 0}, {a, 0}, {a, b}, {0, b}, {a / 2, 0}, {a, b / 2}, {a / 2, b}, {0, b / 2}};
        } else {
            // Tip at the origin, far side x = a from (a, 0) to (a, b).
            const double f = geo == Geometry::Tip ? 0.5 : 0.25;
            // With a = 2 and b = 1.5 the nodes 4 and 6 lie at (1, 0) and (1, 0.75) for f = 0.5,
            // and at (0.5, 0) and (0.5, 0.375) for the quarter points. The sides remain straight,
            // so the area is a b / 2 in both cases.
            x = {{0, 0}, {a, 0}, {a, b}, {f * a, 0}, {a, b / 2}, {f * a, f * b}};
        }
        for (int32_t k = 1; k <= nnel; ++k) {
            vcore(2 * k - 1) = x[k - 1][0];
            vcore(2 * k) = x[k - 1][1];
        }
        // The value 1 selects the full square matrix, which k_times() relies on; a test of the
        // packed form changes it after this setup.
        asse.nsym = 1;
        asse.ndle = 2 * nnel;
        c = element_call(1, nnel, 2 * nnel, type);
        // The integration block has to exist before any other option runs, so the setup ends with
        // option 1.
        run(1);
    }

    void run(int32_t icod) {
        c.icod = icod;
        elem12(c);
    }

    // Values are laid out node by node and computed from vcore, so element() must have run. The
    // constants 0.01 and 0.02 are a translation and must leave strains and stresses unchanged.
    // Option 6 regroups vdle, after which this layout no longer holds.
    void linear_field() {
        for (int32_t k = 1; k <= c.inel; ++k)
            for (int32_t i = 0; i < 2; ++i)
                vdle(2 * (k - 1) + i + 1) =
                    0.01 * (i + 1) + kB[i][0] * vcore(2 * k - 1) + kB[i][1] * vcore(2 * k);
    }

    // K u over the full matrix, u in component order (x DOFs, then y).
    std::vector<double> k_times(const std::vector<double> &u) const {
        // This needs a preceding run(2) with nsym = 1. The matrix is stored by columns: entry (i,
        // j) is at i + (j - 1) n.
        const int32_t n = c.idle;
        std::vector<double> f(n, 0.0);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) f[i - 1] += vke(i + (j - 1) * n) * u[j - 1];
        return f;
    }
};

// The plain rectangle is left out; it serves the tests whose expected values are worked out by
// hand.
const Geometry kGeometries[] = {Geometry::CurvedQ8, Geometry::Tip, Geometry::QuarterPointTip};

TEST_F(Family12Elements, IntegrationOptionsSetThePointCount) {
    // The setup itself runs option 1, so the first expectation checks the default rule before 11
    // and 12 replace it.
    element(Geometry::Tip, 1);
    EXPECT_EQ(c.npi, 9);
    run(11);
    EXPECT_EQ(c.npi, 4);
    run(12);
    EXPECT_EQ(c.npi, 9);
}

TEST_F(Family12Elements, RigidMotionsGiveNoForcesAndTheStiffnessIsSymmetric) {
    for (int32_t inat : {1, 3})
        for (Geometry geo : kGeometries) {
            element(geo, inat);
            run(2);
            const int32_t n = c.idle, nnel = c.inel;
            double scale = 0.0;
            // The largest diagonal term sets the tolerance, since rounding in K u grows with the
            // stiffness and not with the result, which is 0.
            for (int32_t i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(vke(i + (i - 1) * n)));
            for (int32_t mode = 0; mode < 3; ++mode) {
                std::vector<double> u(n);
                for (int32_t k = 1; k <= nnel; ++k) {
                    const double x = vcore(2 * k - 1), y = vcore(2 * k);
                    // The modes are a translation in x, a translation in y and the linearised
                    // rotation (-y, x). The x values fill the first half of u and the y values the
                    // second, as in the regrouped matrix.
                    u[k - 1] = mode == 0 ? 1.0 : mode == 1 ? 0.0 : -y;
                    u[nnel + k - 1] = mode == 0 ? 0.0 : mode == 1 ? 1.0 : x;
                }
                const std::vector<double> f = k_times(u);
                for (int32_t i = 1; i <= n; ++i)
                    EXPECT_NEAR(f[i - 1], 0.0, 1e-12 * scale) << "geometry " << int(geo) << " mode " << mode;
            }
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j < i; ++j) EXPECT_NEAR(vke(i + (j - 1) * n), vke(j + (i - 1) * n), 1e-12 * scale);
            // Before option 2 the second entry was equation 2, the y of node 1; afterwards it is
            // equation 3, the x of node 2.
            EXPECT_EQ(kloce(2), 3) << "kloce in component order";
        }
}

// Uniform sigma_xx = s on a plane-stress element (u_x = s x / E, u_y =
// -nu s y / E): the nodal forces K u are those of the tractions on its
// straight edges, s b t (1/6, 4/6, 1/6) along each edge where n_x is not 0.
TEST_F(Family12Elements, UniformTensionGivesTheEdgeForces) {
    // Here s b t = 12 x 1.5 x 0.5 = 9, so an end node of a loaded edge receives 1.5 and its
    // mid-side node 6.
    const double s = 12.0, a = 2.0, b = 1.5, sbt = s * b * kThick;
    struct Case {
        Geometry geo;
        std::vector<double> fx; // node by node
    };
    // In the triangle, node 3 ends both loaded edges: +1.5 from edge 2-3 and -1.5 from edge 3-1
    // cancel to 0. Edge 1-2 lies along y = 0, has no normal component in x and takes no force. The
    // forces of each case sum to zero.
    const Case cases[] = {
        {Geometry::RectangleQ8, {-sbt / 6, sbt / 6, sbt / 6, -sbt / 6, 0, 4 * sbt / 6, 0, -4 * sbt / 6}},
        // Edge 3-1 (outward normal (-b, a) / L) takes -s b t over its length.
        {Geometry::Tip, {-sbt / 6, sbt / 6, 0, 0, 4 * sbt / 6, -4 * sbt / 6}},
    };
    for (const Case &k : cases) {
        element(k.geo, 3, a, b);
        run(2);
        const int32_t nnel = c.inel;
        std::vector<double> u(2 * nnel);
        for (int32_t n = 1; n <= nnel; ++n) {
            // At x = 2 this gives 12 x 2 / 30000 = 8e-4, and at y = 1.5 the lateral contraction is
            // -1.5e-4. That contraction is what keeps sigma_yy at zero, so the y forces must
            // vanish.
            u[n - 1] = s * vcore(2 * n - 1) / kE;
            u[nnel + n - 1] = -kNu * s * vcore(2 * n) / kE;
        }
        const std::vector<double> f = k_times(u);
        for (int32_t n = 1; n <= nnel; ++n) {
            EXPECT_NEAR(f[n - 1], k.fx[n - 1], 1e-11 * sbt) << "node " << n;
            EXPECT_NEAR(f[nnel + n - 1], 0.0, 1e-11 * sbt) << "node " << n;
        }
    }
}

TEST_F(Family12Elements, NodalStressesOfALinearField) {
    // The strains are 1e-3, -5e-4 and a shear of 2e-4, and both lam and mu come to 12000. Plane
    // strain then gives sxx = 30, syy = -6, szz = 6; plane stress gives 28, -8 and 0. The shear
    // stress is 2.4 in both.
    const double exx = kB[0][0], eyy = kB[1][1], gxy = kB[0][1] + kB[1][0];
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    for (int32_t inat : {1, 3})
        for (Geometry geo : kGeometries) {
            element(geo, inat);
            linear_field();
            // The mark 99 proves that zeros found later were written by option 7 and were not left
            // over.
            vpts.fill(99.0);
            run(7);
            double sxx, syy, szz;
            if (inat == 1) {
                sxx = (lam + 2 * mu) * exx + lam * eyy;
                syy = lam * exx + (lam + 2 * mu) * eyy;
                szz = lam * (exx + eyy);
            } else {
                sxx = kE / (1 - kNu * kNu) * (exx + kNu * eyy);
                syy = kE / (1 - kNu * kNu) * (eyy + kNu * exx);
                szz = 0.0;
            }
            // On the collapsed side the map does not vary with eta, so its Jacobian vanishes and
            // no gradient can be formed at node 1. The option returns zeros for that node, even
            // though the exact field is uniform.
            const bool tip = geo != Geometry::CurvedQ8;
            for (int32_t k = 1; k <= c.inel; ++k) {
                const std::string at = "geometry " + std::to_string(int(geo)) + " INAT " + std::to_string(inat) +
                                       " node " + std::to_string(k);
                const bool zero = tip && k == 1;
                // Each node has four reals in the order xx, yy, xy, zz; the shear comes third and
                // the stress across the plane last.
                EXPECT_NEAR(vpts(4 * k - 3), zero ? 0.0 : sxx, 1e-10 * std::fabs(sxx)) << at;
                EXPECT_NEAR(vpts(4 * k - 2), zero ? 0.0 : syy, 1e-10 * std::fabs(sxx)) << at;
                EXPECT_NEAR(vpts(4 * k - 1), zero ? 0.0 : mu * gxy, 1e-10 * std::fabs(sxx)) << at;
                EXPECT_NEAR(vpts(4 * k), zero ? 0.0 : szz, 1e-10 * std::fabs(sxx)) << at;
            }
        }
}

TEST_F(Family12Elements, PointStressesOfALinearField) {
    const double exx = kB[0][0], eyy = kB[1][1], gxy = kB[0][1] + kB[1][0];
    const double mu = kE / (2 * (1 + kNu)), f = kE / (1 - kNu * kNu);
    element(Geometry::CurvedQ8, 3);
    linear_field();
    // Option 71 overwrites vpts with the new stresses, after moving the former contents to vlong;
    // the 5 makes that move visible.
    vpts(1) = 5.0;
    run(71);
    EXPECT_EQ(vlong(1), 5.0) << "the former point values are kept";
    EXPECT_NEAR(vpts(1), f * (exx + kNu * eyy), 1e-10 * f * exx);
    EXPECT_NEAR(vpts(2), f * (eyy + kNu * exx), 1e-10 * f * exx);
    EXPECT_NEAR(vpts(3), mu * gxy, 1e-10 * f * exx);
    // Option 711 returns strains in the same places: 1e-3, -5e-4 and half of the shear 2e-4, that
    // is 1e-4.
    run(711);
    EXPECT_NEAR(vpts(1), exx, 1e-13);
    EXPECT_NEAR(vpts(2), eyy, 1e-13);
    EXPECT_NEAR(vpts(3), gxy / 2, 1e-13); // contrg's strain mode: the tensor shear
}

TEST_F(Family12Elements, StiffnessTimesValuesRegroupsThemByComponent) {
    element(Geometry::QuarterPointTip, 1);
    asse.nsym = 0; // packed upper triangle
    linear_field();
    // The expected regrouping is saved first, because option 6 rearranges vdle in place.
    std::vector<double> u(12);
    for (int32_t k = 1; k <= 6; ++k) {
        u[k - 1] = vdle(2 * k - 1);
        u[6 + k - 1] = vdle(2 * k);
    }
    run(6);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vdle(i), u[i - 1]) << "x1..x6, y1..y6";
    // The same product from the full matrix.
    FArray<double> f(12);
    // The product is copied out of vfe, then the matrix is rebuilt in full storage, since
    // k_times() cannot read the packed triangle.
    for (int32_t i = 1; i <= 12; ++i) f(i) = vfe(i);
    asse.nsym = 1;
    run(2);
    const std::vector<double> full = k_times(u);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(f(i), full[i - 1], 1e-12 * std::fabs(vke(1)));
}

TEST_F(Family12Elements, MassOfTheElementIsDensityTimesVolume) {
    const double a = 2.0, b = 1.5;
    struct Case {
        Geometry geo;
        int32_t inat;
        double mass;
    };
    // With density 2.5 and an area of 3 the rectangle weighs 7.5 in plane strain, which counts
    // unit thickness, and 3.75 in plane stress with thickness 0.5. Moving nodes to the quarter
    // points must not change the mass of the triangle.
    const Case cases[] = {{Geometry::RectangleQ8, 1, kRho * a * b},
                          {Geometry::RectangleQ8, 3, kRho * a * b * kThick},
                          {Geometry::Tip, 3, kRho * a * b / 2 * kThick},
                          {Geometry::QuarterPointTip, 1, kRho * a * b / 2}};
    for (const Case &k : cases) {
        element(k.geo, k.inat, a, b);
        run(3);
        EXPECT_NEAR(calmas.mass, k.mass, 1e-12 * k.mass) << int(k.geo) << " INAT " << k.inat;
    }
}

// A uniform body force g_y = -1: the serendipity rectangle takes -A/12 at
// each corner and A/3 at each mid-side node; the crack-tip triangle the
// total -A; both times the thickness in plane stress.
TEST_F(Family12Elements, UniformBodyForce) {
    const double a = 2.0, b = 1.5;
    for (int32_t inat : {1, 3}) {
        const double t = inat == 3 ? kThick : 1.0;
        element(Geometry::RectangleQ8, inat, a, b);
        // Option 8 takes the two components of the body force from the first two reals of vlong.
        vlong(1) = 0.0;
        vlong(2) = -1.0;
        run(8);
        for (int32_t k = 1; k <= 8; ++k) {
            EXPECT_NEAR(vfe(2 * k - 1), 0.0, 1e-14) << k;
            // With an area of 3 and t = 1, each corner gets +0.25 and each mid-side node -1, which
            // sums to 4 x 0.25 - 4 = -3, the whole load. Corner forces opposed to the load are a
            // property of this element.
            EXPECT_NEAR(vfe(2 * k), (k <= 4 ? a * b / 12 : -a * b / 3) * t, 1e-13) << "INAT " << inat << " node " << k;
        }
        element(Geometry::QuarterPointTip, inat, a, b);
        vlong(1) = 0.0;
        vlong(2) = -1.0;
        run(8);
        double total = 0.0;
        for (int32_t k = 1; k <= 6; ++k) total += vfe(2 * k);
        // The 13-decimal weights of the rule sum to 4.0000000000004.
        EXPECT_NEAR(total, -a * b / 2 * t, 1e-12) << "INAT " << inat;
    }
}

TEST_F(Family12Elements, ForcesOfAUniformNodalStressBalanceTheStiffness) {
    // K u of a linear field is the integral of B^T sigma; option 9 returns
    // minus that for the same stress at the nodes.
    element(Geometry::CurvedQ8, 3);
    linear_field();
    run(7);
    FArray<double> sig(32);
    // The nodal stresses are set aside, 4 for each of 8 nodes, because option 6 runs in between;
    // they are put back before option 9 reads them.
    for (int32_t i = 1; i <= 32; ++i) sig(i) = vpts(i);
    run(6);
    FArray<double> ku(16);
    for (int32_t i = 1; i <= 16; ++i) ku(i) = vfe(i);
    // Cleared so that nothing of the product from option 6 remains in the vector that option 9
    // delivers.
    vfe.fill(0.0);
    for (int32_t i = 1; i <= 32; ++i) vpts(i) = sig(i);
    run(9);
    // Option 9 lays its vector out node by node (x, y of each node).
    for (int32_t k = 1; k <= 8; ++k) {
        // The two vectors are numbered differently: ku holds x1 to x8 and then y1 to y8, so the y
        // force of node k is ku(8 + k) on one side and vfe(2k) on the other.
        EXPECT_NEAR(vfe(2 * k - 1), -ku(k), 1e-9 * std::fabs(ku(1))) << "node " << k;
        EXPECT_NEAR(vfe(2 * k), -ku(8 + k), 1e-9 * std::fabs(ku(1))) << "node " << k;
    }
}

// The residual of module DUVU under the tangent method is the internal
// force K u of the displacements (plane stress: times the thickness); the
// element's state vector holds its stresses of 9 points.
TEST_F(Family12Elements, NonLinearResidualIsTheInternalForce) {
    element(Geometry::CurvedQ8, 3);
    // Four components at 9 points give 36 stresses per element, and the length set below is 2 x 36
    // + 4 x 9 = 108. Both rest on c.npi, so element() has to come first.
    cont.nsig = 4 * c.npi;
    plas.npg = c.npi;
    tvplas.nvar = 4;
    pinl.value = 2 * cont.nsig + 4 * c.npi;
    plas.imet = 2;
    linear_field();
    // Taken before option 6, which would leave vdle grouped by component, whereas option 52 is
    // given its displacements node by node.
    const std::vector<double> u(vdle.data(), vdle.data() + 16);
    run(6);
    std::vector<double> ku(vfe.data(), vfe.data() + 16);
    element(Geometry::CurvedQ8, 3);
    // The element starts from a zero state, so the residual is due to the displacements alone and
    // can be compared with K u.
    vpts.fill(0.0);
    vlong.fill(0.0);
    for (int32_t i = 1; i <= 16; ++i) vdle(i) = u[std::size_t(i - 1)];
    run(52);
    for (int32_t k = 1; k <= 8; ++k) {
        EXPECT_NEAR(vfe(2 * k - 1), ku[std::size_t(k - 1)], 1e-9 * std::fabs(ku[0])) << "node " << k;
        EXPECT_NEAR(vfe(2 * k), ku[std::size_t(8 + k - 1)], 1e-9 * std::fabs(ku[0])) << "node " << k;
    }
}

TEST_F(Family12Elements, StressesOfAnAxisymmetricGroupStop) {
    for (int32_t icod : {7, 71, 711}) {
        // Setting up the element with INAT 2 goes through; the refusal comes from the stress
        // options, and its message is looked for on the screen output, not in the listing.
        element(Geometry::CurvedQ8, 2);
        EXPECT_EQ(exit_status_of([&] { run(icod); }), 1) << icod;
        EXPECT_NE(screen().find("DEFORMATION AXISYMETRIQUE PAS PREVUE"), std::string::npos) << icod;
    }
}

TEST_F(Family12Elements, OtherOptionsWriteNothing) {
    element(Geometry::Tip, 1);
    // The code 999 belongs to no option, so the mark 3 must survive the call.
    vfe.fill(3.0);
    run(999);
    EXPECT_EQ(vfe(1), 3.0);
}

// ----------------------------------------------------------- group reader

class Family12Groups : public testing::ModelSandbox {
  protected:
    // nelt elements of 8 nodes (element e on nodes 10 e + 1 .. 10 e + 8) in
    // group 1.
    FArray<int32_t> knte, kpnte, kpgre, ktrav, kprop = FArray<int32_t>(50);
    FArray<std::string> ktype;
    FArray<double> vprop = FArray<double>(700);

    // The connectivity is a flat list with start positions: element 2 has nodes 21 to 28 at places
    // 9 to 16, so kpnte(2) = 9 and kpnte(3) = 17. The reals start at -1 so that a test can tell
    // which ones the reader stored, and the counters start at 0 so that their later values come
    // from the reader.
    void mesh(int32_t nelt, int32_t mexe) {
        knte = FArray<int32_t>(8 * nelt);
        kpnte = FArray<int32_t>(nelt + 1);
        kpgre = FArray<int32_t>(nelt);
        ktrav = FArray<int32_t>(nelt);
        ktype = FArray<std::string>(nelt);
        elem.nelt = nelt;
        kpnte(1) = 1;
        for (int32_t e = 1; e <= nelt; ++e) {
            for (int32_t k = 1; k <= 8; ++k) knte(8 * (e - 1) + k) = 10 * e + k;
            kpnte(e + 1) = 8 * e + 1;
            kpgre(e) = 1;
            ktype(e) = "RBQ8    ";
        }
        kprop.fill(0);
        vprop.fill(-1.0);
        esexe.mexe = mexe;
        cont.nsig = cont.ncomp = pint.lpint = pint.npg_max = 0;
    }

    // The records must have been supplied with data() beforehand. Results come back in kprop,
    // vprop, ktrav and the shared counters.
    void read() {
        GroupReaderCall c;
        c.g = 1;
        c.knte = &knte;
        c.kpnte = &kpnte;
        c.ktype = &ktype;
        c.kpgre = &kpgre;
        c.kprop = kprop.view();
        c.vprop = vprop.view();
        c.ktrav = &ktrav;
        prel12(c);
    }
};

TEST_F(Family12Groups, PlaneStrainAndPlaneStressRecords) {
    struct Row {
        const char *record;
        int32_t inat;
        double thickness;
    };
    // The first record ends with a real that plane strain does not use: it is skipped, and the
    // thickness keeps its -1. The second record is split over two lines and must still be read as
    // one.
    for (const Row &r : {Row{"1 1 2.5 30000. 0.2 0.5", 1, -1.0}, Row{"1 3 2.5\n30000. 0.2 0.5", 3, 0.5}}) {
        mesh(2, 0);
        data(std::string(r.record) + "\nNEXT\n");
        read();
        EXPECT_EQ(kprop(1), 1);
        EXPECT_EQ(kprop(2), r.inat);
        EXPECT_EQ(vprop(1), 2.5);
        EXPECT_EQ(vprop(2), 30000.0);
        EXPECT_EQ(vprop(3), 0.2);
        EXPECT_EQ(vprop(4), -1.0);
        EXPECT_EQ(vprop(elem.ncm + 1), r.thickness);
        EXPECT_EQ(next_data_line(), "NEXT");
        // The 36 stresses are 4 components at each of 9 points.
        EXPECT_EQ(cont.nsig, 36);
        EXPECT_EQ(cont.ncomp, 4);
        EXPECT_EQ(pint.lpint, 477);
        EXPECT_EQ(pint.npg_max, 9);
        EXPECT_EQ(listing(), "") << "MEXE 0";
        EXPECT_EQ(ktrav(1), 0) << "MEXE 0 leaves the work list";
    }
}

// The crack-tip groups store what the laws read: the normal of model 20's
// plane (the criterion reads VPROP(7) to VPROP(9)), the eleven reals of the
// depth law of model 25, the six of law 2 (model 77), the plastic parts of
// models 92 and 93 from VPROP(11).
TEST_F(Family12Groups, EachLawReadsWhatItsGroupStores) {
    mesh(1, 0);
    // The record holds seven reals, so the 1 and 0 found in places 8 and 9 must have been set by
    // the reader; untouched places would show -1.
    data("20 1 1. 2.E5 0.3 10. 30. 0. 0.\nNEXT\n");
    read();
    EXPECT_EQ(vprop(7), 0.0);
    EXPECT_EQ(vprop(8), 1.0);
    EXPECT_EQ(vprop(9), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // Each real from the fourth on equals its own position, so finding 11 in place 11 proves that
    // the record was read to its end without a shift.
    for (const auto &[imod, needed] : {std::pair{25, 11}, std::pair{77, 9}, std::pair{92, 16}, std::pair{93, 17}}) {
        mesh(1, 0);
        std::string rec = std::to_string(imod) + " 1 1. 2.E5 0.3";
        for (int32_t k = 4; k <= needed; ++k) rec += " " + std::to_string(k) + ".";
        data(rec + "\nNEXT\n");
        read();
        EXPECT_EQ(vprop(needed), static_cast<double>(needed)) << imod;
        EXPECT_EQ(next_data_line(), "NEXT") << imod;
    }
}

TEST_F(Family12Groups, Model80CountsItsRealsFromTheFourth) {
    // Both values count as 3 phases, the fraction being dropped. With four reals per phase, the
    // group stores 4 + 3 x 4 = 16 reals; the seventeenth one in the record is passed over and its
    // place keeps -1.
    for (const char *fourth : {"3.0", "3.9"}) {
        mesh(1, 0);
        // Poisson's ratios (the group's, each phase's second real) of 0.3.
        std::string rec = std::string("80 1 1. 2. 0.3 ") + fourth;
        // The phases start at places 5, 9 and 13, so their second reals are at 6, 10 and 14, the
        // places where k % 4 is 2.
        for (int32_t k = 5; k <= 17; ++k) rec += k % 4 == 2 ? std::string(" 0.3") : " " + std::to_string(k) + ".";
        data(rec + "\nNEXT\n");
        read();
        EXPECT_EQ(vprop(16), 16.0) << fourth;
        EXPECT_EQ(vprop(17), -1.0) << fourth;
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

TEST_F(Family12Groups, ModelsTheFamilyDoesNotOfferStop) {
    // The list mixes gaps within the range 1 to 100 with numbers outside it: 0, 101 and -2.
    for (int32_t imod : {5, 6, 7, 37, 39, 50, 55, 60, 64, 75, 84, 87, 95, 100, 0, 101, -2}) {
        mesh(1, 0);
        data(std::to_string(imod) + " 1 1. 2. 3.\n");
        EXPECT_EQ(exit_status_of([&] { read(); }), 1) << imod;
        char want[40];
        // The number is printed three wide, so 5 appears with two blanks before it and -2 with
        // one.
        std::snprintf(want, sizeof want, "    LE MODELE MATERIEL NUMERO %3d\n", imod);
        EXPECT_NE(listing().find(std::string(15, ' ') + want + std::string(15, ' ') +
                                 " N EST PAS DISPONIBLE DANS VORAN-GRMT"),
                  std::string::npos)
            << imod;
    }
}

TEST_F(Family12Groups, ShortRecordOrUnknownProblemKindStops) {
    // The first record lacks Poisson's ratio and has nothing after it to read on from; the other
    // two are complete but ask for problem kinds 4 and 0.
    for (const char *record : {"1 1 2.5 30000.\n", "1 4 2.5 30000. 0.2\n", "1 0 2.5 30000. 0.2\n"}) {
        mesh(1, 0);
        data(record);
        EXPECT_EQ(exit_status_of([&] { read(); }), 1) << record;
    }
}

TEST_F(Family12Groups, PrintoutOfTheGroupAndItsNumbering) {
    // With MEXE 2 the reader prints the group, whereas with MEXE 0 the listing stays empty.
    mesh(5, 2);
    data("1 3 2.5 30000. 0.2 0.5\n");
    read();
    const std::string out = listing();
    EXPECT_NE(out.find("GROUPE D ELEMENTS N0 :  1  ( ELEMENTS DE FOND DE FISSURE BIDIMENSIONNELS )"),
              std::string::npos);
    EXPECT_NE(out.find("          NOMBRE D ELEMENTS DU GROUPE........................=      5"), std::string::npos);
    EXPECT_NE(out.find("          CALCUL EN CONTRAINTE PLANE"), std::string::npos);
    EXPECT_NE(out.find("               MODULE D YOUNG.........................(YOUNG)= 0.30000E+05"),
              std::string::npos);
    EXPECT_NE(out.find("               EPAISSEUR.................................(EP)= 0.50000E+00"),
              std::string::npos);
    // Five elements: two full lines and one with the last element.
    const auto at = out.find("\n        1       11");
    // The search pattern is the row of element 1 itself, and the lines are cut from there on;
    // without this stop, out.substr would run on a position that was not found.
    ASSERT_NE(at, std::string::npos) << out;
    const std::string tail = out.substr(at + 1);
    std::vector<std::string> lines;
    for (size_t p = 0, q; p < tail.size(); p = q + 1) {
        q = tail.find('\n', p);
        // The last line may lack a line feed; it then ends with the text, and the loop stops at
        // the next pass.
        if (q == std::string::npos) q = tail.size();
        lines.push_back(tail.substr(p, q - p));
    }
    ASSERT_GE(lines.size(), 3u);
    const std::string gap(10, ' ');
    EXPECT_EQ(lines[0], "        1       11     12     13     14     15     16     17     18" + gap +
                            "        2       21     22     23     24     25     26     27     28");
    EXPECT_EQ(lines[1].substr(0, 20), "        3       31  ");
    EXPECT_EQ(lines[2], "        5       51     52     53     54     55     56     57     58");
    // When the numbering is printed, the work list receives the element numbers of the group.
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(ktrav(k), k);
}

// ---------------------------------------------------------------- printer

TEST_F(Family12Shapes, PrinterAveragesTheSharedNodesOfTheGroup) {
    // Elements 1 and 2 (group 1) share node 2; element 3 (group 2) also
    // holds node 2; node 6 belongs to no element of group 1.
    FArray<int32_t> knte(9), kpnte(4), kpgre(3), kimrc(3), kprop(50), kcount(12);
    FArray<std::string> ktype(3);
    FArray<double> vsig(3 * 12), vnod(6 * 4), vlong(10);
    codl.nnt = 6;
    elem.nelt = 3;
    // Twelve reals per element are three nodes of four components, matching the steps of 3 in
    // kpnte.
    cont.nsig = 12;
    cont.ncomp = 4;
    const int32_t conn[9] = {1, 2, 3, 2, 4, 5, 2, 3, 1};
    for (int32_t i = 1; i <= 9; ++i) knte(i) = conn[i - 1];
    kpnte(1) = 1;
    kpnte(2) = 4;
    kpnte(3) = 7;
    kpnte(4) = 10;
    kpgre(1) = kpgre(2) = 1;
    kpgre(3) = 2;
    // Elements 1 and 3 are selected and element 2 is not, although it belongs to the printed
    // group.
    kimrc(1) = 1;
    kimrc(2) = 0;
    kimrc(3) = 1;
    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = 1;
    // Each stress spells out its origin: 213 is element 2, its first node, component 3.
    for (int32_t e = 1; e <= 3; ++e)
        for (int32_t s = 1; s <= 3; ++s)
            for (int32_t j = 1; j <= 4; ++j) vsig((e - 1) * 12 + (s - 1) * 4 + j) = 100.0 * e + 10.0 * s + j;
    // Start values other than 0 show that the printer clears the averages itself; otherwise node
    // 6, which no element of the group reaches, would still hold 5.
    vnod.fill(5.0);
    PrinterCall c;
    c.vsig = vsig.view();
    c.vnod = vnod.view();
    c.vlong = vlong.view();
    c.kcount = kcount.view();
    c.knte = &knte;
    c.kpnte = &kpnte;
    c.ktype = &ktype;
    c.kpgre = &kpgre;
    c.kimrc = &kimrc;
    c.kprop = kprop.view();
    c.g = 1;
    impr12(c);
    for (int32_t j = 1; j <= 4; ++j) {
        EXPECT_DOUBLE_EQ(vnod(j), 110.0 + j);
        // Node 2 is the second node of element 1 and the first of element 2, which averages to 165
        // + j. Counting element 3 of the other group as well would give about 213 + j.
        EXPECT_DOUBLE_EQ(vnod(4 + j), (120.0 + j + 210.0 + j) / 2);
        // Node 4 belongs to element 2 alone, so its value shows that unselected elements still
        // enter the averages; the selection only affects the flags checked below.
        EXPECT_DOUBLE_EQ(vnod(12 + j), 220.0 + j);
        EXPECT_EQ(vnod(20 + j), 0.0) << "node 6 keeps 0";
    }
    // Flags: the nodes of element 1 only (element 2 is not selected).
    const int32_t flags[6] = {1, 1, 1, 0, 0, 0};
    for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(kcount(n), flags[n - 1]) << n;
    const std::string out = listing();
    EXPECT_NE(out.find("\n\n\n\n\n     RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU GROUPE :  1 (FAMILLE 1 : "
                       "ELEMENTS BIDIMENSIONNELS.)\n     " +
                       std::string(97, '-') + "\n"),
              std::string::npos)
        << out;
}

} // namespace
} // namespace voran
