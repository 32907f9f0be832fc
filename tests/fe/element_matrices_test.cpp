/*
 * Checks the element stiffness, mass, conductivity and geometric stiffness matrices, and the sum
 * of element masses over a structure, against exact integrals, physical identities or sums
 * recomputed in the test. Most tests build a TestElement, pass views of its arrays to the routine
 * under test and read back arrays that the test owns. Matrices are flat and stored by columns,
 * with unknowns grouped by component, while coordinates are grouped by node. The flag idist
 * selects integration at the points (1), which distorted elements need, or precomputed reference
 * products (0), which suit straight-sided ones. Some settings and results travel through shared
 * records such as codl, condsm and calmas, so these are set before the call.
 */
#include "fe/element_matrices.hpp"

#include "fe/elasticity.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/fe/element_test_support.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace voran {
namespace {

using testing::ElementCase;
using testing::every_shape;
using testing::finite_shapes;
using testing::make_case;
using testing::make_element;
using testing::ShapeCase;
using testing::TestElement;
using testing::trace;

class ElementMatrices : public testing::FeFixture {};

// Isotropic tensor blocks (E = 1, nu = 0.25) from the elasticity routines.
std::vector<double> iso_blocks(int32_t ndim) {
    std::vector<double> vprop = {0.0, 1.0, 0.25};
    // Both arrays are handed to the elasticity routine, but only b, the blocks that rigiso takes
    // as its tensor, is returned. The views refer to these local vectors, so the vectors must
    // outlive the call.
    std::vector<double> d(2200, 0.0), b(2200, 0.0);
    std::vector<int32_t> kn(27, 0);
    int32_t stride = 0;
    FView<double> vp(vprop.data(), 3);
    if (ndim == 2)
        cald1(FView<int32_t>(kn.data(), 27), 1.0, vp, FView<double>(), FView<double>(), 1, 1, 1,
              FView<double>(d.data(), 2200), FView<double>(b.data(), 2200), stride, 4, 0, 4, "MBQ4    ", 2);
    else
        cald2(FView<int32_t>(kn.data(), 27), vp, FView<double>(), FView<double>(), 1, 1, FView<double>(d.data(), 2200),
              FView<double>(b.data(), 2200), stride, 8, 0, 8, "MTH8    ", 2);
    return b;
}

// Result of one rigiso call: k is ndle x ndle by columns, so entry (r, c), counted from 0, is k[r
// + c * ndle]. kloce is the equation table as the routine left it, and ndle includes any extra
// unknowns.
struct Stiffness {
    std::vector<double> k;
    std::vector<int32_t> kloce;
    int32_t ndle;
};

// Runs rigiso with the isotropic blocks. idist picks the integration path, nsym 1 gives full
// storage and 0 the upper triangle, and extra adds unknowns beyond ndim x inel to test the
// padding.
Stiffness stiffness(TestElement &e, int32_t idist, int32_t nsym, int32_t icod = 2, int32_t extra = 0) {
    Stiffness s;
    s.ndle = e.ndim * e.inel + extra;
    // The -7 fill makes an entry that rigiso fails to write show up, where a zero fill would hide
    // it in the tests that expect zeros.
    s.k.assign(size_t(s.ndle) * s.ndle, -7.0);
    s.kloce.resize(s.ndle);
    // An identity table 1..ndle turns the reordered table into a direct record of the permutation
    // applied.
    std::iota(s.kloce.begin(), s.kloce.end(), 1);
    std::vector<double> blocks = iso_blocks(e.ndim);
    Asse a;
    a.nsym = nsym;
    Rgdt r;
    r.icod = icod;
    // The 0 after e.ndim stands where the point-tensor test passes the length of one tensor: here
    // every point uses the same blocks.
    rigiso(e.v(s.k), e.v(e.vcore), FView<int32_t>(s.kloce.data(), s.ndle), e.v(e.w), e.v(e.vdn), e.v(e.vdd),
           e.v(blocks), idist, s.ndle, e.ndim, 0, e.inel, e.npi, a, r);
    return s;
}

// K u for a displacement given per node (component-major rows of K).
double max_force(const Stiffness &s, const TestElement &e, const std::vector<double> &u_node_major) {
    // Leaves out the extra unknowns, while the column stride below stays s.ndle, so padded
    // matrices are still read correctly.
    const int32_t n = e.ndim * e.inel;
    std::vector<double> u(n);
    // Regroups the displacement to match K. On a 4-node plane element, the y value of the second
    // node (m = 1, i = 1) moves from place 3 to place 1 * 4 + 1 = 5.
    for (int32_t m = 0; m < e.inel; ++m)
        for (int32_t i = 0; i < e.ndim; ++i) u[i * e.inel + m] = u_node_major[m * e.ndim + i];
    // Returns the largest absolute force over all rows, so a single unbalanced unknown is enough
    // to fail the caller's bound.
    double worst = 0.0;
    for (int32_t r = 0; r < n; ++r) {
        double f = 0.0;
        for (int32_t c = 0; c < n; ++c) f += s.k[r + size_t(c) * s.ndle] * u[c];
        worst = std::max(worst, std::fabs(f));
    }
    return worst;
}

// A rigid motion strains nothing, so K u must vanish. Isoparametric elements reproduce linear
// fields exactly, so this holds for the perturbed shapes too. Full storage is requested because
// max_force reads both triangles.
TEST_F(ElementMatrices, StiffnessAnnihilatesRigidBodyModesOfEveryShape) {
    for (const ElementCase &ec : every_shape()) {
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec, 0.03);
        Stiffness s = stiffness(e, 1, 1);
        // The largest diagonal term sets the size of the round-off allowed. Requiring it to be
        // positive keeps an all-zero matrix from passing.
        double scale = 0.0;
        for (int32_t r = 0; r < s.ndle; ++r) scale = std::max(scale, std::fabs(s.k[r + size_t(r) * s.ndle]));
        ASSERT_GT(scale, 0.0);
        // Translations along each axis and rotations about each axis.
        std::vector<std::vector<double>> modes;
        for (int32_t i = 0; i < e.ndim; ++i) {
            std::vector<double> u(size_t(e.ndim) * e.inel, 0.0);
            for (int32_t m = 0; m < e.inel; ++m) u[m * e.ndim + i] = 1.0;
            modes.push_back(u);
        }
        // A plane element has one rotation, in its own plane; a solid has three.
        const int32_t nrot = e.ndim == 2 ? 1 : 3;
        for (int32_t ax = 0; ax < nrot; ++ax) {
            // p and q are the two axes turned by the rotation, taken cyclically: ax = 2 gives p =
            // 0, q = 1, hence u_x = -y and u_y = x. The plane case uses the same pair. Components
            // are linearized, so no finite-rotation strain enters.
            const int32_t p = e.ndim == 2 ? 0 : (ax + 1) % 3, q = e.ndim == 2 ? 1 : (ax + 2) % 3;
            std::vector<double> u(size_t(e.ndim) * e.inel, 0.0);
            for (int32_t m = 0; m < e.inel; ++m) {
                u[m * e.ndim + p] = -e.vcore[m * e.ndim + q];
                u[m * e.ndim + q] = e.vcore[m * e.ndim + p];
            }
            modes.push_back(u);
        }
        for (const auto &u : modes) EXPECT_LT(max_force(s, e, u), 1e-11 * scale);
    }
}

TEST_F(ElementMatrices, StiffnessPathsAndStorageAgree) {
    // Straight-sided elements: the derivative-product path equals the point
    // path; the symmetric upper triangle equals that of the full matrix.
    for (const ElementCase &ec : every_shape()) {
        SCOPED_TRACE(trace(ec));
        // No perturbation here: the map is affine and its Jacobian constant, which is what lets
        // products integrated once on the reference element replace the sum over the points.
        TestElement e = make_case(ec);
        Stiffness full_pt = stiffness(e, 1, 1);
        Stiffness full_cj = stiffness(e, 0, 1);
        Stiffness sym_pt = stiffness(e, 1, 0);
        Stiffness sym_cj = stiffness(e, 0, 0);
        const int32_t n = full_pt.ndle;
        double scale = 0.0;
        for (double v : full_pt.k) scale = std::max(scale, std::fabs(v));
        for (int32_t c = 0; c < n; ++c)
            for (int32_t r = 0; r < n; ++r) {
                const size_t k = r + size_t(c) * n;
                EXPECT_NEAR(full_cj.k[k], full_pt.k[k], 1e-12 * scale);
                EXPECT_NEAR(full_pt.k[k], full_pt.k[c + size_t(r) * n], 1e-12 * scale); // symmetric
                // Only the upper triangle is compared, since symmetric storage does not mirror its
                // terms below the diagonal.
                if (r <= c) {
                    EXPECT_NEAR(sym_pt.k[k], full_pt.k[k], 1e-12 * scale);
                    EXPECT_NEAR(sym_cj.k[k], full_pt.k[k], 1e-12 * scale);
                }
            }
    }
}

// One tensor per point, neither symmetric nor the same at two points, on
// distorted elements of every shape: K(i m, j n) = sum over the points of
// w det sum_ab G(a, m) C(i, a, j, b) G(b, n), G = Jinv dN the real
// derivatives, computed here.  Full storage (asse word 1 = 1) holds every
// term; the upper triangle (0) takes, in a block (i, j) with i < j, its
// terms below the block's diagonal from pair (j, i), transposed.
TEST_F(ElementMatrices, PointTensorsGiveTheSumOverThePointsOfGtCG) {
    for (const ElementCase &ec : every_shape())
        for (int32_t nsym : {1, 0}) {
            SCOPED_TRACE(trace(ec) + (nsym == 0 ? " upper" : " full"));
            TestElement e = make_case(ec, 0.03);
            // per is the number of terms in one tensor: 2^4 = 16 in the plane, 81 in space.
            const int32_t d = e.ndim, nn = e.inel, n = d * nn, per = d * d * d * d;
            std::vector<double> tensor(size_t(per) * e.npi);
            // Values vary with k across the whole array, so swapped indices or a tensor taken from
            // the wrong point change the result. The added 2.0 on every seventh term breaks the
            // pattern further.
            for (size_t k = 0; k < tensor.size(); ++k)
                tensor[k] = std::sin(0.37 * double(k) + 0.2) + (k % 7 == 0 ? 2.0 : 0.0);
            // C(p, i, a, j, b), all 1-based, at tensor_index's place.
            const auto C = [&](int32_t p, int32_t i, int32_t a, int32_t j, int32_t b) {
                // Blocks (i, j) follow one another with j fastest, and inside a block a runs
                // fastest. In the plane, p = 2, i = 1, a = 1, j = 2, b = 2 gives 16 + 1 * 4 + 1 *
                // 2 + 0 = 22.
                return tensor[size_t(p - 1) * per + size_t((i - 1) * d + (j - 1)) * d * d + (b - 1) * d + (a - 1)];
            };
            // W(p, i, j, m, n) = w det sum_ab G(a, m) C G(b, n).
            std::vector<std::vector<double>> g(size_t(e.npi)); // g[p](a, m) by columns
            std::vector<double> f(size_t(e.npi));
            for (int32_t p = 1; p <= e.npi; ++p) {
                // j[a][c] is the derivative of global coordinate c along reference direction a,
                // summed over the nodes. With this layout the real derivatives are inv times the
                // reference ones, without a transpose.
                double j[3][3] = {};
                // Reference derivatives are stored with the direction fastest, then the node, then
                // the point, so one point takes n = d * nn values.
                const auto dn = [&](int32_t a, int32_t m) {
                    return e.vdn[size_t(p - 1) * n + size_t(m - 1) * d + a - 1];
                };
                for (int32_t m = 1; m <= nn; ++m)
                    for (int32_t a = 0; a < d; ++a)
                        for (int32_t c = 0; c < d; ++c) j[a][c] += dn(a + 1, m) * e.vcore[size_t(m - 1) * d + c];
                double inv[3][3] = {}, det = 0.0;
                if (d == 2) {
                    det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
                    inv[0][0] = j[1][1] / det, inv[0][1] = -j[0][1] / det, inv[1][0] = -j[1][0] / det,
                    inv[1][1] = j[0][0] / det;
                } else {
                    // Expansion along the first row; the cyclic column indices carry the cofactor
                    // signs, so no alternating sign is written.
                    for (int32_t a = 0; a < 3; ++a)
                        det +=
                            j[0][a] * (j[1][(a + 1) % 3] * j[2][(a + 2) % 3] - j[1][(a + 2) % 3] * j[2][(a + 1) % 3]);
                    // Inverse as the transposed cofactors over det: the cofactor is taken at row
                    // b, column a. Cyclic indices supply the signs here as well.
                    for (int32_t a = 0; a < 3; ++a)
                        for (int32_t b = 0; b < 3; ++b)
                            inv[a][b] = (j[(b + 1) % 3][(a + 1) % 3] * j[(b + 2) % 3][(a + 2) % 3] -
                                         j[(b + 1) % 3][(a + 2) % 3] * j[(b + 2) % 3][(a + 1) % 3]) /
                                        det;
                }
                // Weight times determinant, kept per point so that W need not rebuild the
                // Jacobian.
                f[size_t(p - 1)] = e.w[size_t(p - 1)] * det;
                g[size_t(p - 1)].assign(size_t(n), 0.0);
                for (int32_t m = 1; m <= nn; ++m)
                    for (int32_t a = 0; a < d; ++a)
                        for (int32_t x = 0; x < d; ++x)
                            g[size_t(p - 1)][size_t(m - 1) * d + a] += inv[a][x] * dn(x + 1, m);
            }
            // Reference value of one matrix term, for component i at node m against component jj
            // at node nc. It always follows the full formula; the choice made for upper storage is
            // left to the comparison below.
            const auto W = [&](int32_t i, int32_t jj, int32_t m, int32_t nc) {
                double s = 0.0;
                for (int32_t p = 1; p <= e.npi; ++p) {
                    const std::vector<double> &gp = g[size_t(p - 1)];
                    for (int32_t a = 1; a <= d; ++a)
                        for (int32_t b = 1; b <= d; ++b)
                            s += f[size_t(p - 1)] * gp[size_t(m - 1) * d + a - 1] * C(p, i, a, jj, b) *
                                 gp[size_t(nc - 1) * d + b - 1];
                }
                return s;
            };
            Stiffness st;
            st.ndle = n;
            st.k.assign(size_t(n) * n, -7.0);
            st.kloce.resize(size_t(n));
            std::iota(st.kloce.begin(), st.kloce.end(), 1);
            Asse a;
            a.nsym = nsym;
            Rgdt r;
            r.icod = 21;
            // Passing per as the tensor length makes rigiso step to a new tensor at each point,
            // and idist 1 selects the point path that the distorted shapes need.
            rigiso(e.v(st.k), e.v(e.vcore), FView<int32_t>(st.kloce.data(), n), e.v(e.w), e.v(e.vdn), e.v(e.vdd),
                   e.v(tensor), 1, n, d, per, nn, e.npi, a, r);
            double scale = 0.0;
            for (int32_t i = 1; i <= d; ++i)
                for (int32_t m = 1; m <= nn; ++m) scale = std::max(scale, std::fabs(W(i, i, m, m)));
            ASSERT_GT(scale, 0.0);
            for (int32_t jj = 1; jj <= d; ++jj)
                for (int32_t nc = 1; nc <= nn; ++nc)
                    for (int32_t i = 1; i <= d; ++i)
                        for (int32_t m = 1; m <= nn; ++m) {
                            // Component-major place, counted from 1: with four nodes, i = 2, m = 3
                            // gives row 1 * 4 + 3 = 7.
                            const int32_t row = (i - 1) * nn + m, col = (jj - 1) * nn + nc;
                            const double got = st.k[size_t(row - 1) + size_t(col - 1) * n];
                            if (nsym == 0 && row > col) {
                                EXPECT_EQ(got, 0.0) << row << " " << col; // cleared, not written
                                continue;
                            }
                            // With four nodes, i = 1, jj = 2, m = 3, nc = 2 is row 3, column 6,
                            // and must hold what the full matrix has at row 6, column 3. With m =
                            // 2, nc = 3 the term keeps its own value. The distinction shows only
                            // because the tensor is not symmetric.
                            const double want = nsym == 0 && i < jj && m > nc ? W(jj, i, nc, m) : W(i, jj, m, nc);
                            ASSERT_NEAR(got, want, 1e-12 * scale) << row << " " << col;
                        }
        }
}

// Callers assemble with the table that comes back, so its order must match that of the matrix
// rows; icod decides whether it is regrouped.
TEST_F(ElementMatrices, StiffnessRewritesTheEquationTable) {
    TestElement e = make_element(finite_shapes()[0]);
    // Q4: (e1x, e1y, ... e4y) comes back component-major for ICOD 2.
    Stiffness s2 = stiffness(e, 0, 0, 2);
    EXPECT_EQ(s2.kloce, (std::vector<int32_t>{1, 3, 5, 7, 2, 4, 6, 8}));
    Stiffness s24 = stiffness(e, 0, 0, 24);
    EXPECT_EQ(s24.kloce, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // NDLE beyond NDIM x INEL: zero rows, columns and table entries.
    Stiffness big = stiffness(e, 1, 1, 2, 2);
    EXPECT_EQ(big.kloce[8], 0);
    EXPECT_EQ(big.kloce[9], 0);
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 8; c < 10; ++c) {
            EXPECT_EQ(big.k[r + size_t(c) * 10], 0.0);
            EXPECT_EQ(big.k[c + size_t(r) * 10], 0.0);
        }
    // NPI 0 on the point path: zero matrix, table still rewritten.
    e.npi = 0;
    // Starting from the -7 fill, zeros here show that the matrix is cleared even when the loop
    // over the points does not run.
    Stiffness none = stiffness(e, 1, 1, 2);
    for (double v : none.k) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(none.kloce[1], 3);
}

// The shape functions sum to 1, so all terms of a diagonal block add up to the element's mass and
// those of a coupling block to 0, for both consistent and lumped matrices.
TEST_F(ElementMatrices, MassBlocksSumToDensityTimesVolume) {
    const double rho = 2.5;
    for (int32_t lumped = 0; lumped <= 1; ++lumped)
        for (const ElementCase &ec : every_shape()) {
            const ShapeCase &sc = ec.shape;
            SCOPED_TRACE(trace(ec) + (lumped ? " lumped" : " consistent"));
            // The mass routine takes the lumping choice from this shared record, not from an
            // argument, so it is set before the calls.
            condsm.icondm = lumped;
            TestElement e = make_case(ec);
            codl.ndim = e.ndim;
            const int32_t ndle = e.ndim * e.inel;
            std::vector<double> m(size_t(ndle) * ndle, 9.0);
            std::vector<int32_t> kloce(ndle);
            std::iota(kloce.begin(), kloce.end(), 1);
            std::vector<double> dens = {rho};
            for (int32_t idist = 0; idist <= 1; ++idist) {
                calmas.mass = 0.0;
                // masiso reorders the table in place, so each pass starts again from the identity;
                // otherwise the check on kloce[1] would see a table permuted twice.
                std::iota(kloce.begin(), kloce.end(), 1);
                masiso(e.v(m), e.v(e.vcore), FView<int32_t>(kloce.data(), ndle), e.v(e.w), e.v(e.vn), e.v(e.vdn),
                       e.v(e.vnn), e.v(dens), idist, ndle, e.ndim, 0, 0, e.inel, e.npi);
                // Exact because the element is an unperturbed affine image. For the 4-node square
                // the determinant is 1.3 * 0.9 + 0.2 * 0.1 = 1.19, so the volume is 4.76 and the
                // mass 11.9.
                const double volume = sc.ref_volume * e.det_a;
                EXPECT_NEAR(calmas.mass, rho * volume, 1e-12 * rho * volume);
                for (int32_t bi = 0; bi < e.ndim; ++bi)
                    for (int32_t bj = 0; bj < e.ndim; ++bj) {
                        double sum = 0.0;
                        for (int32_t r = 0; r < e.inel; ++r)
                            for (int32_t c = 0; c < e.inel; ++c) {
                                const double v = m[bi * e.inel + r + size_t(bj * e.inel + c) * ndle];
                                sum += v;
                                if (lumped && r != c) {
                                    EXPECT_EQ(v, 0.0);
                                }
                            }
                        EXPECT_NEAR(sum, bi == bj ? rho * volume : 0.0, 1e-12 * rho * volume);
                    }
                EXPECT_EQ(kloce[1], 1 + e.ndim); // component-major
            }
        }
}

TEST_F(ElementMatrices, AxisymmetricMassIsTwoPiRhoIntegralOfRadius) {
    // Quadrilaterals on the rectangle r in [1, 3], z in [0, 2]:
    // 2 pi rho (r2^2 - r1^2)/2 (z2 - z1). Triangles on the triangle of corners
    // (3, 0), (1, 2), (1, 0): 2 pi rho times its area 2 times the radius 5/3
    // of its centroid.
    const double rho = 3.0;
    for (const ElementCase &ec : every_shape()) {
        if (ec.shape.ndim != 2) continue;
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec);
        // The third letter separates MBT types from MBQ ones; MBQT has Q there and counts as a
        // quadrilateral.
        const bool triangle = e.type[2] == 'T';
        for (int32_t k = 0; k < e.inel; ++k) {
            const double xi = e.ref[2 * k], eta = e.ref[2 * k + 1];
            // Replaces the affine coordinates by ones whose integral is known. Reference squares
            // span -1 to 1 and triangles 0 to 1, hence the two maps; both keep the radius at 1 or
            // more.
            e.vcore[2 * k] = triangle ? 1.0 + 2.0 * xi : 2.0 + xi;
            e.vcore[2 * k + 1] = triangle ? 2.0 * eta : 1.0 + eta;
        }
        codl.ndim = 2;
        const int32_t ndle = 2 * e.inel;
        std::vector<double> m(size_t(ndle) * ndle);
        std::vector<int32_t> kloce(ndle, 1);
        std::vector<double> dens = {rho};
        calmas.mass = 0.0;
        masiso(e.v(m), e.v(e.vcore), FView<int32_t>(kloce.data(), ndle), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vnn),
               e.v(dens), 0, ndle, 2, 0, 1, e.inel, e.npi);
        // With rho = 3 this is 20 pi for triangles and 48 pi for quadrilaterals.
        const double expected = 2.0 * M_PI * rho * (triangle ? 2.0 * 5.0 / 3.0 : (9.0 - 1.0) / 2.0 * 2.0);
        EXPECT_NEAR(calmas.mass, expected, 1e-12 * expected);
    }
}

TEST_F(ElementMatrices, ScalarMassLeavesTheTableAlone) {
    TestElement e = make_element(finite_shapes()[0]);
    codl.ndim = 2;
    std::vector<double> m(16);
    // A table that is not in ascending order makes any regrouping visible; with one component per
    // node there is nothing to regroup.
    std::vector<int32_t> kloce = {4, 3, 2, 1};
    std::vector<double> dens = {1.0};
    masiso(e.v(m), e.v(e.vcore), FView<int32_t>(kloce.data(), 4), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vnn),
           e.v(dens), 0, 4, 1, 0, 0, 4, e.npi);
    EXPECT_EQ(kloce, (std::vector<int32_t>{4, 3, 2, 1}));
}

// The shape function derivatives sum to zero, so a uniform temperature drives no flux and every
// row sums to zero, even with a distorted element and a full conductivity tensor.
TEST_F(ElementMatrices, ConductivityRowsSumToZero) {
    for (const ElementCase &ec : every_shape()) {
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec, 0.03);
        std::vector<double> k(size_t(e.ndim) * e.ndim, 0.0);
        for (int32_t i = 0; i < e.ndim; ++i) k[i + size_t(i) * e.ndim] = 2.0 + i;
        k[1] = k[e.ndim] = 0.3; // symmetric off-diagonal term
        // One unknown more than nodes: its row and column must come back zero over the fill of 5.
        // The last row is checked directly, and a leftover in the last column would upset a row
        // sum.
        const int32_t ndle = e.inel + 1;
        std::vector<double> c(size_t(ndle) * ndle, 5.0);
        kiso(e.v(c), e.v(e.vcore), e.v(e.w), e.v(e.vdn), e.v(e.vdd), e.v(k), 1, e.inel, ndle, e.npi, e.ndim, 0);
        double scale = c[0];
        for (int32_t r = 0; r < ndle; ++r) {
            double sum = 0.0;
            for (int32_t col = 0; col < ndle; ++col) sum += c[r + size_t(col) * ndle];
            EXPECT_NEAR(sum, 0.0, 1e-12 * scale);
            EXPECT_EQ(c[e.inel + size_t(r) * ndle], 0.0);
        }
        // The radius only weights each point's contribution, so the row sums stay zero in the
        // axisymmetric form. The bound takes the absolute value of ca[0] so that it holds for
        // either sign.
        if (e.ndim == 2) {
            std::vector<double> ca(size_t(ndle) * ndle);
            kaxi(e.v(ca), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vdd), e.v(k), 0, e.inel, ndle, e.npi,
                 0);
            for (int32_t r = 0; r < e.inel; ++r) {
                double sum = 0.0;
                for (int32_t col = 0; col < e.inel; ++col) sum += ca[r + size_t(col) * ndle];
                EXPECT_NEAR(sum, 0.0, 1e-12 * std::fabs(ca[0]));
            }
        }
    }
}

TEST_F(ElementMatrices, ConductivityPathsAgreeAndSquareDiagonalIsTwoThirds) {
    for (const ElementCase &ec : every_shape()) {
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec);
        std::vector<double> k(size_t(e.ndim) * e.ndim, 0.0);
        for (int32_t i = 0; i < e.ndim; ++i) k[i + size_t(i) * e.ndim] = 1.5;
        const int32_t n = e.inel;
        std::vector<double> a(size_t(n) * n), b(size_t(n) * n);
        kiso(e.v(a), e.v(e.vcore), e.v(e.w), e.v(e.vdn), e.v(e.vdd), e.v(k), 0, n, n, e.npi, e.ndim, 0);
        kiso(e.v(b), e.v(e.vcore), e.v(e.w), e.v(e.vdn), e.v(e.vdd), e.v(k), 1, n, n, e.npi, e.ndim, 0);
        for (size_t q = 0; q < a.size(); ++q) EXPECT_NEAR(a[q], b[q], 1e-12 * std::fabs(a[0]));
    }
    // Square 4-node element of any size, 2 x 2 rule: diagonal 2 kappa / 3.
    for (double side : {1.0, 7.0}) {
        TestElement e = make_element(finite_shapes()[0]);
        // Plane conductivity does not depend on size: the derivatives scale as 1 / side and the
        // area as side squared. Both sides must therefore give 2 * 0.6 / 3 = 0.4 on the diagonal,
        // which is every fifth entry of the 4 x 4 array.
        for (int32_t q = 0; q < 8; ++q) e.vcore[q] = side * e.ref[q];
        std::vector<double> k = {0.6, 0.0, 0.0, 0.6};
        std::vector<double> c(16);
        kiso(e.v(c), e.v(e.vcore), e.v(e.w), e.v(e.vdn), e.v(e.vdd), e.v(k), 0, 4, 4, e.npi, 2, 0);
        for (int32_t r = 0; r < 4; ++r) EXPECT_NEAR(c[r * 5], 2.0 * 0.6 / 3.0, 1e-14);
    }
}

TEST_F(ElementMatrices, GeometricStiffnessOfUniformStress) {
    // sigma_xx = s: both blocks hold -s int dN_m/dx dN_n/dx, no coupling; the
    // zz stress has no effect.
    TestElement e = make_element(finite_shapes()[1], 0.02); // Q8
    const int32_t n = e.inel, ndle = 2 * n;
    const double s = 3.0;
    std::vector<double> sig(size_t(4) * e.npi, 0.0);
    for (int32_t p = 0; p < e.npi; ++p) {
        // Four stresses per point: the first is sigma_xx and the fourth the zz stress, made
        // nonzero to show that it is ignored.
        sig[4 * p] = s;
        sig[4 * p + 3] = 11.0;
    }
    std::vector<double> kg(size_t(ndle) * ndle, 4.0);
    std::vector<int32_t> kloce(ndle);
    std::iota(kloce.begin(), kloce.end(), 1);
    ksigma(e.v(kg), e.v(e.vcore), FView<int32_t>(kloce.data(), ndle), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(sig), ndle,
           2, 4, 4, n, e.npi);
    // Reference: conductivity with k = diag(1, 0) gives int dN/dx dN/dx.
    std::vector<double> kx = {1.0, 0.0, 0.0, 0.0};
    std::vector<double> ref(size_t(n) * n);
    // Uses the point path because the element is perturbed. The n x n result serves as reference
    // for both diagonal blocks of kg.
    kiso(e.v(ref), e.v(e.vcore), e.v(e.w), e.v(e.vdn), e.v(e.vdd), e.v(kx), 1, n, n, e.npi, 2, 0);
    for (int32_t c = 0; c < ndle; ++c)
        for (int32_t r = 0; r < ndle; ++r) {
            const double v = kg[r + size_t(c) * ndle];
            // Block numbers of the row and column. With n = 8, r = 9 and c = 10 both lie in block
            // 1 and are compared with ref[1 + 2 * 8]. Coupling blocks and the lower triangle must
            // be exactly zero over the fill of 4.
            const int32_t br = r / n, bc = c / n;
            if (br == bc && r <= c)
                EXPECT_NEAR(v, -s * ref[(r % n) + size_t(c % n) * n], 1e-12 * s * std::fabs(ref[0]));
            else
                EXPECT_EQ(v, 0.0);
        }
    EXPECT_EQ(kloce[1], 3);
}

TEST_F(ElementMatrices, AxisymmetricGeometricStiffnessStops) {
    std::vector<double> x(4);
    std::vector<int32_t> k(4);
    FView<double> v(x.data(), 4);
    // One small buffer stands in for all the real arrays, since only the stop and its status code
    // are examined.
    EXPECT_EQ(stops([&] { ksigax(v, v, FView<int32_t>(k.data(), 4), v, v, v, v, 4, 2, 4, 4, 4); }), 1);
    EXPECT_EQ(status_code(), "605");
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// masse over a two-element model whose element routine leaves masses 1.5
// and 2.5: the total, and one listing line per element when MEXE < 0.
void fake_mass(ElementCall &c) {
    // Checks, from inside the callback, the code with which masse asks the element routine for a
    // mass. The result goes back through calmas.mass, not through an argument.
    EXPECT_EQ(c.icod, 3);
    calmas.mass = c.ie == 1 ? 1.5 : 2.5;
}

TEST_F(ElementMatrices, StructureMassSumsTheElementMasses) {
    // Unit square cut along a diagonal into triangles 1-2-3 and 1-3-4. kpnte holds the start of
    // each node list plus an end entry, and kdlnc the number of unknowns before each node.
    FArray<double> vcorg = {0, 0, 1, 0, 1, 1, 0, 1};
    FArray<int32_t> knte = {1, 2, 3, 1, 3, 4}, kpnte = {1, 4, 7}, kpgre = {1, 1}, kdlnc = {0, 2, 4, 6, 8};
    FArray<int32_t> kneq = {1, 2, 3, 4, 5, 6, 7, 8}, kprop(elem.ncg);
    FArray<std::string> ktype = {"MBT3    ", "MBT3    "};
    FArray<double> vprop(elem.ncm + elem.nprel);
    elem.nelt = 2;
    elem.ngrpe = 1;
    codl.ndim = 2;
    codl.ndln = 2;
    codl.nnt = 4;
    FArray<int32_t> kinte = {1, 0, 1, 0}; // no integration data
    std::vector<int32_t> kloce(81);
    // Work arrays sized for 81 unknowns, the matrix needing 81 * 81 = 6561 places.
    std::vector<double> vcore(81), vke(6561), vint(100);
    // Starts at a wrong value and is reused by both passes, so masse must reset it: merely adding
    // would give 3.0 and then 7.0 instead of 4.0 twice.
    double total = -1.0;
    for (int32_t mexe : {0, -1}) {
        esexe.mexe = mexe;
        masse(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, kneq, kinte.view(), fint,
              FView<int32_t>(kloce.data(), 81), FView<double>(vcore.data(), 81), FView<double>(vke.data(), 6561),
              FView<double>(vint.data(), 100), total, fake_mass);
        EXPECT_DOUBLE_EQ(total, 4.0);
    }
    // Read after both passes; the searches include the padding, so they fix the column layout as
    // well as the values.
    const std::string out = screen();
    EXPECT_NE(out.find("NO ELEMENT      TYPE         MASSE"), std::string::npos);
    EXPECT_NE(out.find("                1           MBT3     0.15000E+01"), std::string::npos) << out;
    EXPECT_NE(out.find("                2           MBT3     0.25000E+01"), std::string::npos);
}

} // namespace
} // namespace voran
