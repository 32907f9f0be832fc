// Family 46 element routine against known answers: columns of four cells
// (undrained loading, undrained and drained heating) solved densely, the
// drained block against the solid stiffness of family 2, the capacity and
// flow blocks of a unit cube by hand, the orthotropic coupling tensors, one
// layer of OTH8 against the same OBQ4 mesh in plane strain, the result and
// load codes and the group printer.
#include "families/porous/family45.hpp"
#include "families/porous/family46.hpp"
#include "families/porous/thermo_poro.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 1e7, kNu = 0.25, kB = 0.9, kM = 1e8, kA0 = 200.0, kAm3 = 1e-4;
constexpr double kPerm = 2e-3, kHeat = 3e3, kCond = 5.0, kRhoF = 1000.0;
// Orthotropic data: E1, E2, P1, P2, G2, B1, B2, a01, a02.
constexpr double kE1 = 1e7, kE2 = 5e6, kP1 = 0.2, kP2 = 0.25, kG2 = 3e6, kB1 = 0.8, kB2 = 0.95, kA01 = 150.0,
                 kA02 = 250.0;

class Family46 : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family46() : ElementWork(27, 135) {}
    ElementCall c;
    int32_t nnel = 0, ndle = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        elem.ncm = 29;
        nolint.icod = 1;
        asse.nsym = 1;
        pas.dt = 0.0;
        pas.theta = 1.0;
        cont.ncomp = 12;
        cont.nsig = 12 * 27;
        pint.npg_max = 27;
        poids = Poids{};
        gravi = Gravi{};
    }

    // Model 1 (isotropic) or 2 (orthotropic, TETA and stored PHI given).
    void material(int32_t imod, double perm = kPerm, double teta = 0.0, double phi = 0.0) {
        kprop.fill(0);
        kprop(1) = imod;
        vprop.fill(0.0);
        if (imod == 2) {
            const double v[29] = {2000, kE1, kE2, kP1, kP2, kG2, teta, phi, kRhoF, 0.3, 1.0 / kM, perm, perm, perm, 0,
                                  0, 0, kB1, kB2, kHeat, kCond, kCond, kCond, 0, 0, 0, kA01, kA02, kAm3};
            for (int32_t k = 1; k <= 29; ++k) vprop(k) = v[k - 1];
        } else {
            const double v[22] = {2000, kE, kNu, kRhoF, 0.3, 1.0 / kM, perm, perm, perm, 0, 0, 0, kB, kHeat, kCond,
                                  kCond, kCond, 0, 0, 0, kA0, kAm3};
            for (int32_t k = 1; k <= 22; ++k) vprop(k) = v[k - 1];
        }
    }

    void element(const std::string &type, int32_t n, int32_t imod = 1, int32_t icod = 1) {
        material(imod);
        unit_element(type, n, 3);
        nnel = n;
        ndle = 5 * n;
        vdle.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
        c = element_call(1, nnel, ndle, type);
        c.icod = icod;
        elem46(c);
    }
    void reset_kloce() {
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem46(c);
    }
    void matrix() {
        reset_kloce();
        run(2);
    }
    double K(int32_t i, int32_t j) const { return vke(int64_t(j - 1) * ndle + i); }
    double X(int32_t k, int32_t d) const { return vcore(3 * (k - 1) + d); }
};

double mass1(double a, double b) { return a == b ? 1.0 / 3.0 : 1.0 / 6.0; }
double slope(double a) { return a > 0.5 ? 1.0 : -1.0; }

// dt = 0 leaves -S and -V; with dt the flow blocks -dt H and -dt L join them;
// P couples p and T; the matrix is exactly symmetric and the localisation
// vector comes back in block order.
TEST_F(Family46, UnitCubeBlocksByHand) {
    element("OTH8", 8);
    for (double dt : {0.0, 0.5}) {
        pas.dt = dt;
        matrix();
        const int32_t p = 24, t = 32;
        for (int32_t i = 1; i <= 8; ++i)
            for (int32_t k = 1; k <= 8; ++k) {
                double m = 1.0, h = 0.0;
                for (int32_t d = 1; d <= 3; ++d) m *= mass1(X(i, d), X(k, d));
                for (int32_t d = 1; d <= 3; ++d) {
                    double g = slope(X(i, d)) * slope(X(k, d));
                    for (int32_t e = 1; e <= 3; ++e)
                        if (e != d) g *= mass1(X(i, e), X(k, e));
                    h += g;
                }
                EXPECT_NEAR(K(p + i, p + k), -m / kM - dt * kPerm * h, 1e-12 * (m / kM + dt * kPerm)) << i << " " << k;
                EXPECT_NEAR(K(t + i, t + k), -kHeat * m - dt * kCond * h, 1e-9 * kHeat);
                EXPECT_NEAR(K(p + i, t + k), kAm3 * m, 1e-18);
                // -int N_i b dN_k/dx_d in the u rows.
                for (int32_t d = 1; d <= 3; ++d) {
                    double q = 0.5 * slope(X(k, d));
                    for (int32_t e = 1; e <= 3; ++e)
                        if (e != d) q *= mass1(X(i, e), X(k, e));
                    EXPECT_NEAR(K(8 * (d - 1) + k, p + i), -kB * q, 1e-14);
                    EXPECT_NEAR(K(8 * (d - 1) + k, t + i), -kA0 * q, 1e-11);
                }
            }
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) ASSERT_EQ(K(i, j), K(j, i)) << i << " " << j;
        for (int32_t j = 1; j <= 5; ++j)
            for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(kloce((j - 1) * 8 + i), 5 * (i - 1) + j);
    }
}

// An instantaneous step ties the pressures and temperatures of the 20-node
// brick to its corners: every mid-side row of those blocks holds only its
// tie, scaled by one negative term (the largest diagonal term of the folded
// block, with its sign), so that the blocks stay negative definite.
TEST_F(Family46, InstantaneousStepTiesTheBrick) {
    element("OTH20", 20);
    pas.dt = 0.0;
    matrix();
    const int32_t edges[12][3] = {{9, 1, 2},   {10, 2, 3},  {11, 3, 4},  {12, 4, 1},  {13, 1, 5},  {14, 2, 6},
                                  {15, 3, 7},  {16, 4, 8},  {17, 5, 6},  {18, 6, 7},  {19, 7, 8},  {20, 8, 5}};
    for (const int32_t r : {60, 80}) {
        const double big = K(r + 9, r + 9);
        EXPECT_LT(big, 0.0);
        for (const auto &e : edges) {
            for (int32_t j = 1; j <= 100; ++j) {
                const double want = j == r + e[0] ? big : (j == r + e[1] || j == r + e[2]) ? -0.5 * big : 0.0;
                EXPECT_EQ(K(r + e[0], j), want) << r << " " << e[0] << " " << j;
            }
        }
        // -block = L L^T exists: negative definite.
        std::vector<double> a(400);
        for (int32_t i = 1; i <= 20; ++i)
            for (int32_t j = 1; j <= 20; ++j) a[size_t((i - 1) * 20 + j - 1)] = -K(r + i, r + j);
        for (int32_t j = 0; j < 20; ++j) {
            double d = a[size_t(j * 20 + j)];
            for (int32_t k = 0; k < j; ++k) d -= a[size_t(j * 20 + k)] * a[size_t(j * 20 + k)];
            ASSERT_GT(d, 0.0) << r << " " << j;
            d = std::sqrt(d);
            a[size_t(j * 20 + j)] = d;
            for (int32_t i = j + 1; i < 20; ++i) {
                double v = a[size_t(i * 20 + j)];
                for (int32_t k = 0; k < j; ++k) v -= a[size_t(i * 20 + k)] * a[size_t(j * 20 + k)];
                a[size_t(i * 20 + j)] = v / d;
            }
        }
    }
}

// The u-u block is the stiffness of the family-2 solid of the same shape,
// isotropic and orthotropic; the whole matrix is symmetric.
TEST_F(Family46, DrainedBlockIsTheSolidStiffness) {
    const std::tuple<const char *, const char *, int32_t, int32_t> cases[] = {
        {"OTH8", "MTH8", 8, 1}, {"OTH20", "MTH20", 20, 1}, {"OTH8", "MTH8", 8, 2}, {"OTH20", "MTH20", 20, 2}};
    for (const auto &[ot, mt, n, imod] : cases) {
        SCOPED_TRACE(std::string(ot) + " " + std::to_string(imod));
        element(ot, n, imod);
        if (imod == 2) {
            vprop(7) = 30.0;
            vprop(8) = 20.0;
        }
        // A distorted element, so that the Jacobian varies.
        vcore(1) -= 0.1;
        vcore(3) += 0.05;
        pas.dt = 1.0;
        matrix();
        std::vector<double> ot_k(&vke(1), &vke(1) + int64_t(ndle) * ndle);
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) ASSERT_EQ(K(i, j), K(j, i));
        const int32_t nu = 3 * n;
        ElementCall s = element_call(1, n, nu, mt);
        s.icod = 1;
        elem02(s);
        for (int32_t k = 1; k <= nu; ++k) kloce(k) = k;
        s.icod = 2;
        elem02(s);
        double big = 0.0;
        for (int64_t k = 1; k <= int64_t(nu) * nu; ++k) big = std::max(big, std::fabs(vke(k)));
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= nu; ++i)
                ASSERT_NEAR(ot_k[size_t(int64_t(j - 1) * ndle + i - 1)], vke(int64_t(j - 1) * nu + i), 1e-12 * big)
                    << i << " " << j;
    }
}

// Model 2: the Biot and thermal tensors B1 (I - a a^T) + B2 a a^T with a the
// axis of the orthotropy; the other terms from the model-2 words.
TEST_F(Family46, OrthotropicCouplingTensors) {
    material(2);
    std::array<double, 6> r{};
    const FView<double> rv(r.data(), 6);
    int32_t stride = -1;
    vprop(19) = kB1; // B1 = B2
    vprop(7) = 30.0;
    vprop(8) = 20.0;
    calb46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    EXPECT_EQ(stride, 0);
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(r[size_t(k)], k < 3 ? kB1 : 0.0, 1e-15) << k;
    // The axis along y: TETA 90, PHI stored as -90.
    vprop(19) = kB2;
    vprop(7) = 90.0;
    vprop(8) = -90.0;
    calb46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    const double bexp[6] = {kB1, kB2, kB1, 0, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(r[size_t(k)], bexp[k], 1e-15) << k;
    cala46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    const double aexp[6] = {kA01, kA02, kA01, 0, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(r[size_t(k)], aexp[k], 1e-12) << k;
    // An oblique axis has shear terms: (B2 - B1) a_i a_j.
    vprop(7) = 0.0;
    vprop(8) = 45.0; // a = (-sin 45, 0, cos 45)
    calb46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    EXPECT_NEAR(r[5], -(kB2 - kB1) * 0.5, 1e-15);
    EXPECT_NEAR(r[0], kB1 + (kB2 - kB1) * 0.5, 1e-15);
    EXPECT_NEAR(r[3], 0.0, 1e-15);
    // Scalars and tensors of model 2 and of a model without parameters.
    std::array<double, 9> k9{};
    const FView<double> kv(k9.data(), 9);
    double s = 0;
    const FView<double> sv(&s, 1);
    caln46(sv, nodes.view(), vprop.view(), vcore.view(), vcore.view(), kprop.view(), stride);
    EXPECT_EQ(s, 1.0 / kM);
    calv46(sv, nodes.view(), vprop.view(), vcore.view(), vcore.view(), kprop.view(), stride);
    EXPECT_EQ(s, kHeat);
    calp46(sv, nodes.view(), vprop.view(), kprop.view(), stride);
    EXPECT_EQ(s, kAm3);
    calt46(kv, nodes.view(), vprop.view(), vcore.view(), vcore.view(), kprop.view(), stride);
    EXPECT_EQ(k9[0], kCond);
    EXPECT_EQ(k9[8], kCond);
    kprop(1) = 5;
    calk46(kv, nodes.view(), vprop.view(), vcore.view(), vcore.view(), vlong.view(), kprop.view(), stride);
    calb46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    for (double v : k9) EXPECT_EQ(v, 0.0);
    for (double v : r) EXPECT_EQ(v, 0.0);
}

// ---- Dense meshes ---------------------------------------------------------

// A sub-element: its type and the affine map X = x0 + A xi of its reference
// coordinates.
struct Cell {
    std::string type;
    int32_t n;
    std::array<double, 9> a; // by columns
    std::array<double, 3> x0;
};

class Family46Mesh : public Family46 {
  protected:
    std::map<std::array<long, 3>, int32_t> ids;
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::vector<int32_t>> conn;
    std::vector<Cell> cells;
    std::vector<std::vector<double>> a;
    std::vector<double> f, value;
    std::vector<int> fixed;
    int32_t nn = 0;

    int32_t node_at(const std::array<double, 3> &x) {
        const std::array<long, 3> key{std::lround(x[0] * 8000), std::lround(x[1] * 8000), std::lround(x[2] * 8000)};
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        xyz.push_back(x);
        return ids[key] = ++nn;
    }

    void add(const Cell &cl) {
        FArray<int32_t> kn(27);
        for (int32_t k = 1; k <= 27; ++k) kn(k) = k;
        FArray<double> ref(81);
        std::string t = cl.type + std::string(8 - cl.type.size(), ' ');
        coloc2(kn.view(), ref.view(), t);
        std::vector<int32_t> nodes_of;
        for (int32_t k = 1; k <= cl.n; ++k) {
            std::array<double, 3> x = cl.x0;
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j) x[size_t(i)] += cl.a[size_t(3 * j + i)] * ref(3 * (k - 1) + j + 1);
            nodes_of.push_back(node_at(x));
        }
        conn.push_back(nodes_of);
        cells.push_back(cl);
    }

    static double det3(const std::array<double, 9> &m) {
        return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
    }

    // A column x, z in [0, 1], y in [0, 10], of four cells of height 2.5:
    // one hexahedron, two prisms (axis y) or six tetrahedra per cell.
    void column(const std::string &type, int32_t n) {
        for (int32_t e = 0; e < 4; ++e) {
            const double y0 = 2.5 * e;
            if (type[2] == 'H') {
                add({type, n, {0.5, 0, 0, 0, 1.25, 0, 0, 0, 0.5}, {0.5, y0 + 1.25, 0.5}});
            } else if (type[2] == 'P') {
                // Triangles in the x-z plane; reference triangle nodes (1, 0),
                // (0, 1), (0, 0) and zeta along y.
                const double tri[2][3][2] = {{{1, 0}, {1, 1}, {0, 0}}, {{1, 1}, {0, 1}, {0, 0}}};
                for (const auto &tr : tri) {
                    Cell cl{type, n, {}, {tr[2][0], y0 + 1.25, tr[2][1]}};
                    cl.a = {tr[0][0] - tr[2][0], 0, tr[0][1] - tr[2][1], tr[1][0] - tr[2][0], 0, tr[1][1] - tr[2][1],
                            0, 1.25, 0};
                    if (det3(cl.a) < 0) {
                        cl.x0 = {tr[2][0], y0 + 1.25, tr[2][1]};
                        std::swap(cl.a[0], cl.a[3]);
                        std::swap(cl.a[2], cl.a[5]);
                    }
                    add(cl);
                }
            } else {
                // Six tetrahedra around the diagonal of the cell.
                const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
                const double h[3] = {1.0, 2.5, 1.0};
                for (const auto &p : perms) {
                    std::array<double, 3> v[4];
                    v[0] = {0, y0, 0};
                    v[1] = v[0];
                    v[1][size_t(p[0])] += h[p[0]];
                    v[2] = v[1];
                    v[2][size_t(p[1])] += h[p[1]];
                    v[3] = {1, y0 + 2.5, 1};
                    if (det3({v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2], v[2][0] - v[0][0],
                              v[2][1] - v[0][1], v[2][2] - v[0][2], v[3][0] - v[0][0], v[3][1] - v[0][1],
                              v[3][2] - v[0][2]}) < 0)
                        std::swap(v[1], v[2]);
                    Cell cl{type, n, {}, v[0]};
                    for (int32_t j = 0; j < 3; ++j)
                        for (int32_t i = 0; i < 3; ++i) cl.a[size_t(3 * j + i)] = v[j + 1][size_t(i)] - v[0][size_t(i)];
                    add(cl);
                }
            }
        }
        size_t m = size_t(5 * nn);
        a.assign(m, std::vector<double>(m, 0.0));
        f.assign(m, 0.0);
        fixed.assign(m, 0);
        value.assign(m, 0.0);
    }

    void fix(int32_t node, int32_t dof, double v) {
        const size_t k = size_t(5 * (node - 1) + dof - 1);
        fixed[k] = 1;
        value[k] = v;
    }

    // Assembles every element through the element-family interface with the
    // material set by `mat`.
    template <class F> void assemble(F mat) {
        for (size_t e = 0; e < conn.size(); ++e) {
            const auto &nd = conn[e];
            mat();
            nnel = cells[e].n;
            ndle = 5 * nnel;
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t d = 1; d <= 3; ++d) vcore(3 * (k - 1) + d) = xyz[size_t(nd[size_t(k - 1)] - 1)][size_t(d - 1)];
            for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
            c = element_call(1, nnel, ndle, cells[e].type);
            call_element(c, nullptr, 1, nnel, ndle, c.type, 0, 1);
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t j = 1; j <= 5; ++j) kloce(5 * (k - 1) + j) = 5 * (nd[size_t(k - 1)] - 1) + j;
            call_element(c, nullptr, 1, nnel, ndle, c.type, c.npi, 2);
            for (int32_t j = 1; j <= ndle; ++j)
                for (int32_t i = 1; i <= ndle; ++i)
                    a[size_t(kloce(i) - 1)][size_t(kloce(j) - 1)] += vke(int64_t(j - 1) * ndle + i);
        }
    }

    // Gaussian elimination with partial pivoting over the free unknowns,
    // scaled by the square roots of the diagonal.
    std::vector<double> solve() {
        const size_t n = f.size();
        std::vector<size_t> fr;
        for (size_t i = 0; i < n; ++i)
            if (!fixed[i]) fr.push_back(i);
        const size_t m = fr.size();
        std::vector<double> d(m);
        for (size_t i = 0; i < m; ++i) {
            const double g = std::fabs(a[fr[i]][fr[i]]);
            d[i] = g > 0 ? 1.0 / std::sqrt(g) : 1.0;
        }
        std::vector<std::vector<double>> s(m, std::vector<double>(m + 1));
        for (size_t i = 0; i < m; ++i) {
            double r = f[fr[i]];
            for (size_t j = 0; j < n; ++j)
                if (fixed[j]) r -= a[fr[i]][j] * value[j];
            for (size_t j = 0; j < m; ++j) s[i][j] = d[i] * a[fr[i]][fr[j]] * d[j];
            s[i][m] = d[i] * r;
        }
        for (size_t k = 0; k < m; ++k) {
            size_t p = k;
            for (size_t i = k + 1; i < m; ++i)
                if (std::fabs(s[i][k]) > std::fabs(s[p][k])) p = i;
            std::swap(s[k], s[p]);
            for (size_t i = k + 1; i < m; ++i) {
                const double q = s[i][k] / s[k][k];
                if (q == 0.0) continue;
                for (size_t j = k; j <= m; ++j) s[i][j] -= q * s[k][j];
            }
        }
        std::vector<double> x(m);
        for (size_t k = m; k-- > 0;) {
            double r = s[k][m];
            for (size_t j = k + 1; j < m; ++j) r -= s[k][j] * x[j];
            x[k] = r / s[k][k];
        }
        std::vector<double> u = value;
        for (size_t i = 0; i < m; ++i) u[fr[i]] = d[i] * x[i];
        return u;
    }
};

struct ColumnCase {
    const char *type;
    int32_t nnel;
    double dt, perm;
};

class Family46Column : public Family46Mesh, public ::testing::WithParamInterface<ColumnCase> {
  protected:
    void SetUp() override {
        Family46Mesh::SetUp();
        pas.dt = GetParam().dt;
    }

    // Lateral rollers on x and z, fixed base; `kind` (4 p, 5 T) at v.
    void supports(int32_t kind, double v) {
        for (int32_t k = 1; k <= nn; ++k) {
            fix(k, 1, 0.0);
            fix(k, 3, 0.0);
            if (xyz[size_t(k - 1)][1] == 0.0) fix(k, 2, 0.0);
            fix(k, kind, v);
        }
    }

    // Consistent nodal forces of a downward pressure q on the face y = 10:
    // A/4 on the corners of a bilinear quadrangle, -A/12 and A/3 on the
    // corners and mid-sides of a serendipity one, 0 and A/3 on a 6-node
    // triangle.
    void top_load(double q) {
        for (size_t e = 0; e < conn.size(); ++e) {
            std::vector<int32_t> top;
            for (int32_t k = 1; k <= cells[e].n; ++k)
                if (xyz[size_t(conn[e][size_t(k - 1)] - 1)][1] == 10.0) top.push_back(k);
            const int32_t n = cells[e].n;
            const bool hexa = cells[e].type[2] == 'H';
            for (int32_t k : top) {
                double share = 0.0;
                if (top.size() == 4 && hexa) {
                    share = 0.25;
                } else if (top.size() == 8) {
                    FArray<int32_t> kn(27);
                    for (int32_t i = 1; i <= 27; ++i) kn(i) = i;
                    FArray<double> ref(81);
                    coloc2(kn.view(), ref.view(), cells[e].type + std::string(8 - cells[e].type.size(), ' '));
                    const bool corner = std::fabs(ref(3 * k - 2)) == 1.0 && std::fabs(ref(3 * k)) == 1.0;
                    share = corner ? -1.0 / 12.0 : 1.0 / 3.0;
                } else if (top.size() == 6) {
                    const bool corner = k <= (n == 10 ? 4 : 6);
                    share = corner ? 0.0 : 0.5 / 3.0;
                }
                f[size_t(5 * (conn[e][size_t(k - 1)] - 1) + 1)] -= q * share;
            }
        }
    }

    double top_uy(const std::vector<double> &u) const {
        double v = 0.0;
        int cnt = 0;
        for (int32_t k = 1; k <= nn; ++k)
            if (xyz[size_t(k - 1)][1] == 10.0) {
                v += u[size_t(5 * (k - 1) + 1)];
                ++cnt;
            }
        return v / cnt;
    }

    void build(int32_t imod = 1, double teta = 0.0, double phi = 0.0) {
        const ColumnCase cs = GetParam();
        column(cs.type, cs.nnel);
        mat = [=, this] { material(imod, cs.perm, teta, phi); };
    }
    std::function<void()> mat;
};

const double kEoed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));

TEST_P(Family46Column, UndrainedOedometer) {
    build();
    supports(5, 0.0);
    assemble(mat);
    top_load(1e5);
    const std::vector<double> u = solve();
    const double p = kB * kM * 1e5 / (kEoed + kB * kB * kM);
    EXPECT_NEAR(p, 96774.19, 0.01);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    EXPECT_NEAR(-top_uy(u), 1.075269e-2, 1e-8);
    EXPECT_NEAR(-top_uy(u), 1e5 * 10 / (kEoed + kB * kB * kM), 1e-10 * 1.075269e-2);
}

TEST_P(Family46Column, UndrainedHeating) {
    build();
    supports(5, 50.0);
    assemble(mat);
    const std::vector<double> u = solve();
    const double p = 50.0 * (kAm3 - kA0 * kB / kEoed) / (kB * kB / kEoed + 1 / kM);
    EXPECT_NEAR(p, 54838.71, 0.01);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    const double heave = 10.0 * (kB * p + kA0 * 50.0) / kEoed;
    EXPECT_NEAR(top_uy(u), heave, 1e-10 * heave);
}

TEST_P(Family46Column, DrainedHeating) {
    build();
    supports(5, 50.0);
    for (int32_t k = 1; k <= nn; ++k) fix(k, 4, 0.0);
    assemble(mat);
    const std::vector<double> u = solve();
    const double heave = 10.0 * kA0 * 50.0 / kEoed;
    EXPECT_NEAR(heave, 8.333333e-3, 1e-9);
    EXPECT_NEAR(top_uy(u), heave, 1e-10 * heave);
    // sigma_xx = sigma_zz at the nodes of the last element (code 7).
    const auto &nd = conn.back();
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= 5; ++j) vdle(5 * (k - 1) + j) = u[size_t(5 * (nd[size_t(k - 1)] - 1) + j - 1)];
    c.icod = 7;
    elem46(c);
    const double g2 = kE / (1 + kNu), sx = -(g2 / kEoed) * kA0 * 50.0;
    EXPECT_NEAR(sx, -6666.67, 0.01);
    for (int32_t k = 1; k <= nnel; ++k) {
        EXPECT_NEAR(vpts(12 * (k - 1) + 1), sx, 1e-10 * 6666.67) << k;
        EXPECT_NEAR(vpts(12 * (k - 1) + 3), sx, 1e-10 * 6666.67) << k;
        EXPECT_NEAR(vpts(12 * (k - 1) + 4), 0.0, 1e-6) << k;
    }
}

// Model 2 with its axis along y: the undrained column gives
// p = B2 M q / (C_yy + B2^2 M), C_yy the axial term of cald2's matrix.
TEST_P(Family46Column, UndrainedOrthotropicOedometer) {
    build(2, 90.0, -90.0);
    supports(5, 0.0);
    assemble(mat);
    top_load(1e5);
    const std::vector<double> u = solve();
    std::vector<double> d(2200, 0.0), bl(2200, 0.0);
    int32_t stride = 0;
    cald2(nodes.view(), vprop.view(), vcore.view(), vint.view(), 2, 0, FView<double>(d.data(), 2200),
          FView<double>(bl.data(), 2200), stride, 8, 24, 8, "OTH8    ", 2);
    const double cyy = d[7];
    const double p = kB2 * kM * 1e5 / (cyy + kB2 * kB2 * kM);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    EXPECT_NEAR(-top_uy(u), 1e5 * 10 / (cyy + kB2 * kB2 * kM), 1e-10 * std::fabs(top_uy(u)));
}

INSTANTIATE_TEST_SUITE_P(Elements, Family46Column,
                         ::testing::Values(ColumnCase{"OTH8", 8, 0.0, kPerm}, ColumnCase{"OTT104", 10, 0.0, kPerm},
                                           ColumnCase{"OTP156", 15, 0.0, kPerm}, ColumnCase{"OTH20", 20, 1.0, 0.0}),
                         [](const auto &info) { return std::string(info.param.type); });

// ---- Result, load and residual codes -------------------------------------

// Code 7 under self weight registered by code 8: a hydrostatic pressure has
// no flow; a linear temperature the flow -k_T grad T; model 2 takes the
// fluid density from word 9 (word 4 holds P1 there).
TEST_F(Family46, HydrostaticPressureHasNoFlow) {
    for (int32_t imod : {1, 2}) {
        SCOPED_TRACE(imod);
        element("OTH8", 8, imod);
        poids.load_case = 0;
        cchar.nchar = 1;
        vlong(1) = 0.0;
        vlong(2) = -9.81 * 2000.0;
        vlong(3) = 0.0;
        run(8);
        ASSERT_EQ(poids.load_case, 1);
        gravi.factor = 1.0;
        for (int32_t i = 1; i <= 8; ++i) {
            vdle(5 * i - 1) = -kRhoF * 9.81 * X(i, 2) + 300.0;
            vdle(5 * i) = 20.0 + 3.0 * X(i, 2);
        }
        run(7);
        for (int32_t i = 1; i <= 8; ++i) {
            const FView<double> r = vpts.at(12 * (i - 1) + 1);
            for (int32_t d = 7; d <= 9; ++d) EXPECT_NEAR(r(d), 0.0, 1e-9) << i << " " << d;
            EXPECT_NEAR(r(10), 0.0, 1e-12);
            EXPECT_NEAR(r(11), -kCond * 3.0, 1e-12);
            EXPECT_NEAR(r(12), 0.0, 1e-12);
            if (imod == 1) {
                EXPECT_NEAR(r(1), -kB * vdle(5 * i - 1) - kA0 * vdle(5 * i), 1e-8);
                EXPECT_NEAR(r(3), r(1), 1e-8);
                EXPECT_NEAR(r(4), 0.0, 1e-8);
            }
        }
        // Without self weight the flow is -K grad p alone.
        poids.load_case = 0;
        run(7);
        EXPECT_NEAR(vpts(8), kPerm * kRhoF * 9.81, 1e-9);
    }
}

// Code 71 with the reduced rule (nolint 11) on an OTH20 integrated with 27
// points: eight records and NPI 8; contents m and s of a uniform state.
TEST_F(Family46, ReducedRulePointResults) {
    element("OTH20", 20);
    ASSERT_EQ(c.npi, 27);
    nolint.icod = 11;
    const double ex = 1e-3, ey = -4e-4, ez = 2e-4, p = 150.0, t = 6.0;
    for (int32_t i = 1; i <= 20; ++i) {
        vdle(5 * i - 4) = ex * X(i, 1);
        vdle(5 * i - 3) = ey * X(i, 2);
        vdle(5 * i - 2) = ez * X(i, 3);
        vdle(5 * i - 1) = p;
        vdle(5 * i) = t;
    }
    vpts(12 * 8 + 1) = 777.0;
    run(71);
    EXPECT_EQ(c.npi, 8);
    EXPECT_EQ(vpts(12 * 8 + 1), 777.0);
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), g2 = kE / (1 + kNu), tr = ex + ey + ez;
    for (int32_t k = 1; k <= 8; ++k) {
        const FView<double> r = vpts.at(12 * (k - 1) + 1);
        EXPECT_NEAR(r(1), lambda * tr + g2 * ex - kB * p - kA0 * t, 1e-7) << k;
        EXPECT_NEAR(r(3), lambda * tr + g2 * ez - kB * p - kA0 * t, 1e-7) << k;
        EXPECT_NEAR(r(4), 0.0, 1e-7);
        EXPECT_NEAR(r(7), kB * tr + p / kM - kAm3 * t, 1e-15);
        EXPECT_NEAR(r(8), kA0 * tr + kHeat * t - kAm3 * p, 1e-9);
    }
}

// Code 9: a uniform sigma_xx = 1 on the unit OTH20 (27 points): minus the
// consistent loads of the faces x = 1 and x = 0 (-1/12 at the corners, 1/3
// at the mid-sides of a face), 0 elsewhere; p and T entries left alone.
TEST_F(Family46, InitialStressForcesOfAUniformStress) {
    element("OTH20", 20);
    ASSERT_EQ(c.npi, 27);
    for (int32_t i = 1; i <= 20; ++i) vpts(12 * (i - 1) + 1) = 1.0;
    for (int32_t k = 1; k <= 100; ++k) vfe(k) = 7.0;
    run(9);
    for (int32_t i = 1; i <= 20; ++i) {
        const double x = X(i, 1);
        const bool corner = X(i, 2) != 0.5 && X(i, 3) != 0.5;
        const double face = corner ? -1.0 / 12.0 : 1.0 / 3.0;
        const double expect = x == 0.5 ? 0.0 : (x == 1.0 ? -face : face);
        EXPECT_NEAR(vfe(5 * i - 4), expect, 1e-13) << i;
        EXPECT_NEAR(vfe(5 * i - 3), 0.0, 1e-13) << i;
        EXPECT_NEAR(vfe(5 * i - 2), 0.0, 1e-13) << i;
        EXPECT_EQ(vfe(5 * i - 1), 7.0);
        EXPECT_EQ(vfe(5 * i), 7.0);
    }
}

// Code 6 is K U1 in block order; codes 61 and 62 the flow blocks times
// U2 - c U1 (c = 1, or 1 - theta), the u rows 0.
TEST_F(Family46, VectorCodes) {
    element("OTH8", 8);
    pas.dt = 0.5;
    std::vector<double> u1(40), u2(40);
    for (int32_t k = 1; k <= 40; ++k) {
        u1[size_t(k - 1)] = 0.01 * k - 0.03 * (k % 3);
        u2[size_t(k - 1)] = 0.02 * k + 0.05 * (k % 4);
    }
    const auto load = [&] {
        for (int32_t k = 1; k <= 40; ++k) {
            vdle(k) = u1[size_t(k - 1)];
            vdle(40 + k) = u2[size_t(k - 1)];
        }
    };
    const auto block = [&](const std::vector<double> &u, int32_t k) {
        const int32_t j = (k - 1) / 8 + 1, i = (k - 1) % 8 + 1;
        return u[size_t(5 * (i - 1) + j - 1)];
    };
    load();
    matrix();
    std::vector<double> k2(&vke(1), &vke(1) + 1600);
    load();
    reset_kloce();
    run(6);
    for (int32_t i = 1; i <= 40; ++i) {
        double f = 0.0;
        for (int32_t j = 1; j <= 40; ++j) f += k2[size_t((j - 1) * 40 + i - 1)] * block(u1, j);
        EXPECT_NEAR(vfe(i), f, 1e-9 * std::fabs(f) + 1e-12) << i;
        EXPECT_EQ(vdle(i), block(u1, i));
    }
    for (int32_t icod : {61, 62})
        for (double theta : {1.0, 0.5}) {
            pas.theta = theta;
            load();
            reset_kloce();
            run(icod);
            const double cf = icod == 61 ? 1.0 : 1.0 - theta;
            for (int32_t i = 1; i <= 40; ++i) {
                double f = 0.0;
                if (i > 24)
                    for (int32_t j = 25; j <= 40; ++j) {
                        if ((i - 1) / 8 != (j - 1) / 8) continue;
                        const int32_t a = (i - 1) % 8 + 1, b = (j - 1) % 8 + 1;
                        double h = 0.0;
                        for (int32_t d = 1; d <= 3; ++d) {
                            double g = slope(X(a, d)) * slope(X(b, d));
                            for (int32_t e = 1; e <= 3; ++e)
                                if (e != d) g *= mass1(X(a, e), X(b, e));
                            h += g;
                        }
                        f += pas.dt * (i <= 32 ? kPerm : kCond) * h * (block(u2, j) - cf * block(u1, j));
                    }
                EXPECT_NEAR(vfe(i), f, 1e-12) << icod << " " << theta << " " << i;
            }
        }
}

// Code 8: the first case is kept and comes back for every element; a
// second case stops with message 443.
TEST_F(Family46, SelfWeightRegistration) {
    element("OTH8", 8);
    cchar.nchar = 2;
    vlong(1) = 0.0;
    vlong(2) = 0.0;
    vlong(3) = -9.81 * 2000.0;
    run(8);
    run(8);
    EXPECT_EQ(poids.load_case, 2);
    EXPECT_DOUBLE_EQ(gravi.g[2], -9.81);
    cchar.nchar = 3;
    EXPECT_THROW(run(8), RunStop);
    EXPECT_NE(status_file().find("443"), std::string::npos);
}

// Code 88: the self weight of the step on the displacements and, over dt,
// the gravity part of the fluid flow on the pressures; nothing without
// self weight.
TEST_F(Family46, GravityLoadOfAStep) {
    element("OTH8", 8);
    poids.load_case = 1;
    gravi.g[1] = -9.81;
    gravi.factor = 1.0;
    gravi.increment = 1.0;
    for (double dt : {0.0, 1.0}) {
        pas.dt = dt;
        for (int32_t k = 1; k <= 40; ++k) vfe(k) = 5.0;
        run(88);
        for (int32_t i = 1; i <= 8; ++i) {
            EXPECT_NEAR(vfe(5 * i - 4), 0.0, 1e-12);
            EXPECT_NEAR(vfe(5 * i - 3), -2000.0 * 9.81 / 8.0, 1e-9);
            EXPECT_NEAR(vfe(5 * i - 2), 0.0, 1e-12);
            EXPECT_NEAR(vfe(5 * i - 1), dt * kPerm * kRhoF * 9.81 * 0.25 * slope(X(i, 2)), 1e-12) << dt << " " << i;
            EXPECT_EQ(vfe(5 * i), 0.0);
        }
    }
    poids.load_case = 0;
    for (int32_t k = 1; k <= 40; ++k) vfe(k) = 5.0;
    run(88);
    for (int32_t k = 1; k <= 40; ++k) EXPECT_EQ(vfe(k), 5.0);
}

// Codes 73, 712 and 76 on uniform fields; 73 fills pint word 1 records,
// the points beyond the element's rule with zero stresses.
TEST_F(Family46, PointAndNodalCopies) {
    element("OTH8", 8);
    pint.npg_max = 10;
    cont.nsig = 120;
    for (int32_t i = 1; i <= 10; ++i)
        for (int32_t j = 1; j <= 12; ++j) vpts(12 * (i - 1) + j) = j;
    run(73);
    for (int32_t k = 1; k <= 10; ++k) {
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(vpts(12 * (k - 1) + j), k <= 8 ? j : 0.0, 1e-13) << k;
        EXPECT_EQ(vpts(12 * (k - 1) + 7), 0.0);
        EXPECT_EQ(vpts(12 * (k - 1) + 8), 0.0);
    }
    for (int32_t i = 1; i <= 8; ++i) {
        vdle(5 * i - 4) = 1e-3 * X(i, 1) + 2e-3 * X(i, 2);
        vdle(5 * i - 2) = -2e-3 * X(i, 3);
    }
    run(712);
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_NEAR(vpts(12 * (i - 1) + 1), 1e-3, 1e-15);
        EXPECT_NEAR(vpts(12 * (i - 1) + 3), -2e-3, 1e-15);
        EXPECT_NEAR(vpts(12 * (i - 1) + 4), 1e-3, 1e-15); // defo2's shear: half of du_x/dy
        EXPECT_NEAR(vpts(12 * (i - 1) + 5), 0.0, 1e-15);
    }
    for (int32_t k = 1; k <= 480; ++k) vlong(k) = k;
    run(76);
    for (int32_t k = 1; k <= 120; ++k) {
        EXPECT_EQ(vpts(k), k);
        EXPECT_EQ(vlong(240 + k), k);
        EXPECT_EQ(vlong(360 + k), 120 + k);
    }
}

// Constitutive and residual passes of a linear group in three dimensions:
// code 74 makes the start and latest records equal; code 50 with meth 2
// gives +int B^T (sigma - sigma0), -int N (m - m0), -int N (s - s0) by
// hand on the unit cube; code 53 the negation.
TEST_F(Family46, LinearGroupResidual) {
    element("OTH8", 8);
    cont.nsig = 96;
    const std::array<double, 8> start{-10, -20, -30, 3, 2, 1, 0.4, 0.7};
    const auto put = [&](const std::array<double, 8> &v) {
        for (int32_t g = 1; g <= 8; ++g)
            for (int32_t j = 1; j <= 8; ++j) vpts(12 * (g - 1) + j) = v[size_t(j - 1)];
    };
    put(start);
    for (int32_t k = 1; k <= 3 * ndle; ++k) vdle(k) = 0.0;
    run(74);
    for (int32_t k = 1; k <= 96; ++k) {
        EXPECT_EQ(vlong(k), vlong(192 + k)) << k;
        EXPECT_EQ(vlong(96 + k), vlong(288 + k)) << k;
    }
    EXPECT_EQ(vlong(3), -30.0);
    const std::array<double, 8> delta{4.0, -6.0, 1.0, 2.5, -1.5, 0.5, 0.05, -0.3};
    std::array<double, 8> now = start;
    for (size_t j = 0; j < 8; ++j) now[j] += delta[j];
    put(now);
    for (int32_t k = 1; k <= ndle; ++k) vdle(k) = 1e-4 * k;
    meth.code = 2;
    for (int32_t icod : {50, 53}) {
        run(icod);
        const double sg = icod == 53 ? -1.0 : 1.0;
        for (int32_t i = 1; i <= 8; ++i) {
            const double sx = slope(X(i, 1)), sy = slope(X(i, 2)), sz = slope(X(i, 3));
            EXPECT_NEAR(vfe(5 * i - 4), sg * (sx * delta[0] + sy * delta[3] + sz * delta[5]) / 4.0, 1e-12) << i;
            EXPECT_NEAR(vfe(5 * i - 3), sg * (sx * delta[3] + sy * delta[1] + sz * delta[4]) / 4.0, 1e-12) << i;
            EXPECT_NEAR(vfe(5 * i - 2), sg * (sx * delta[5] + sy * delta[4] + sz * delta[2]) / 4.0, 1e-12) << i;
            EXPECT_NEAR(vfe(5 * i - 1), -sg * delta[6] / 8.0, 1e-13) << i;
            EXPECT_NEAR(vfe(5 * i), -sg * delta[7] / 8.0, 1e-13) << i;
        }
    }
    meth.code = 0;
    run(76);
    for (int32_t g = 1; g <= 8; ++g)
        for (int32_t j = 1; j <= 8; ++j) EXPECT_EQ(vpts(12 * (g - 1) + j), start[size_t(j - 1)]);
}

// The out-of-balance of a linear brick follows its coupled matrix (as in
// family 45): with the point results of an increment D added to a start in
// equilibrium, code 53 (meth 3) plus code 62 equals their values at D = 0
// minus K D in every row.
TEST_F(Family46, ResidualFollowsTheCoupledMatrix) {
    element("OTH8", 8);
    cont.nsig = 96;
    pas.dt = 0.5;
    pas.theta = 0.75;
    meth.code = 3;
    const int32_t n = ndle;
    std::vector<double> xn(static_cast<size_t>(n)), dx(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
        const bool u = (k - 1) % 5 < 3;
        xn[size_t(k - 1)] = u ? 1e-4 * std::sin(k) : 1e3 * std::cos(k);
        dx[size_t(k - 1)] = u ? 2e-5 * std::cos(3 * k) : 4e2 * std::sin(2 * k);
    }
    const auto sets = [&](double scale) {
        for (int32_t k = 1; k <= n; ++k) {
            vdle(k) = scale * dx[size_t(k - 1)];
            vdle(n + k) = xn[size_t(k - 1)] + scale * dx[size_t(k - 1)];
            vdle(2 * n + k) = scale * dx[size_t(k - 1)];
        }
    };
    sets(0.0);
    run(74);
    reset_kloce();
    run(62);
    std::vector<double> v62_0(&vfe(1), &vfe(1) + n);
    sets(1.0);
    run(71);
    run(53);
    std::vector<double> v53(&vfe(1), &vfe(1) + n);
    sets(1.0);
    reset_kloce();
    run(62);
    std::vector<double> v62(&vfe(1), &vfe(1) + n);
    sets(1.0);
    matrix();
    const auto node_order = [&](int32_t b) { return 5 * ((b - 1) % 8) + (b - 1) / 8 + 1; };
    for (int32_t b = 1; b <= n; ++b) {
        double kd = 0.0;
        for (int32_t c2 = 1; c2 <= n; ++c2) kd += K(b, c2) * dx[size_t(node_order(c2) - 1)];
        const double r = v53[size_t(node_order(b) - 1)] + v62[size_t(b - 1)] - v62_0[size_t(b - 1)];
        EXPECT_NEAR(r, -kd, 1e-9 * std::max(std::fabs(kd), 1e-6)) << b;
    }
}

// A Cam-Clay group (model 18) through the constitutive pass in three
// dimensions: option 4 sets pc0 in the records; a uniform compression past
// pc0 with meth 3 gives at every point the state of the point update from
// the start records, which the latest records receive.
TEST_F(Family46, ConstitutivePassOfACamClayGroup) {
    element("OTH8", 8);
    kprop(1) = 18;
    const double crit[6] = {0.2, 0.05, 1.2, 0.5, 100.0, 1.0};
    for (int32_t k = 0; k < 6; ++k) vprop(23 + k) = crit[k];
    cont.nsig = 96;
    for (int32_t g = 1; g <= 8; ++g)
        for (int32_t j : {1, 2, 3}) vpts(12 * (g - 1) + j) = -50.0;
    for (int32_t k = 1; k <= 3 * ndle; ++k) vdle(k) = 0.0;
    run(74);
    EXPECT_EQ(vlong(9), 100.0);
    EXPECT_EQ(vlong(192 + 10), 100.0);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t s3 = 0; s3 < 3; ++s3) {
            vdle(ndle * s3 + 5 * i - 4) = -1e-5 * X(i, 1);
            vdle(ndle * s3 + 5 * i - 3) = -1e-5 * X(i, 2);
        }
    meth.code = 3;
    run(75);
    meth.code = 0;

    Tensor sig, epsp, eps;
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) = -50.0;
    eps(1, 1) = eps(2, 2) = -1e-5;
    double m = 0, s = 0, mp = 0, sp = 0;
    FArray<double> h_r(2), z_r(2), h(2), z(2);
    h_r(1) = h_r(2) = 100.0;
    Tensor out = sig;
    mppla1(sig, 0.0, 0.0, out, 0.0, 0.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m, s, epsp, mp, sp, c.vprel,
           c.kprop, h_r.view(), z_r.view(), h.view(), z.view(), 3, 1);
    ASSERT_GT(h(1), 100.0);
    for (int32_t g = 1; g <= 8; ++g) {
        const int64_t o = 12 * (g - 1);
        EXPECT_NEAR(vpts(o + 1), out(1, 1), 1e-9) << g;
        EXPECT_NEAR(vpts(o + 2), out(2, 2), 1e-9);
        EXPECT_NEAR(vpts(o + 3), out(3, 3), 1e-9);
        EXPECT_NEAR(vpts(o + 4), 0.0, 1e-9);
        EXPECT_NEAR(vpts(o + 7), m, 1e-12);
        EXPECT_NEAR(vlong(192 + o + 9), h(1), 1e-9); // latest hardening pair
        EXPECT_NEAR(vlong(288 + o + 1), epsp(1, 1), 1e-12); // latest plastic strain
        EXPECT_NEAR(vlong(288 + o + 3), epsp(3, 3), 1e-12);
        EXPECT_NEAR(vlong(o + 1), out(1, 1), 1e-9); // code 75: the start records too
    }
}

// Model 2 with an oblique axis: the shear terms of the coupling tensors
// enter the contents (b : eps with the engineering shear) and the total
// stresses (-p b, -T a0) at the points and at the nodes.
TEST_F(Family46, OrthotropicShearCoupling) {
    element("OTH8", 8, 2);
    vprop(7) = 0.0;
    vprop(8) = 45.0; // a = (-sin 45, 0, cos 45): a_x a_z = -1/2
    const double gam = 1e-4, p = 100.0, t = 2.0;
    for (int32_t i = 1; i <= 8; ++i) {
        vdle(5 * i - 4) = gam * X(i, 3);
        vdle(5 * i - 1) = p;
        vdle(5 * i) = t;
    }
    const double bxz = -0.5 * (kB2 - kB1), axz = -0.5 * (kA02 - kA01);
    std::vector<double> d(2200, 0.0), bl(2200, 0.0);
    int32_t stride = 0;
    cald2(nodes.view(), vprop.view(), vcore.view(), vint.view(), 2, 0, FView<double>(d.data(), 2200),
          FView<double>(bl.data(), 2200), stride, 8, 24, 8, "OTH8    ", 2);
    run(71);
    ASSERT_EQ(c.npi, 8);
    for (int32_t k = 1; k <= 8; ++k) {
        const FView<double> r = vpts.at(12 * (k - 1) + 1);
        EXPECT_NEAR(r(7), bxz * gam + p / kM - kAm3 * t, 1e-15) << k;
        EXPECT_NEAR(r(8), axz * gam + kHeat * t - kAm3 * p, 1e-9) << k;
        EXPECT_NEAR(r(6), d[35] * gam - p * bxz - t * axz, 1e-8) << k;
    }
    run(7);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vpts(12 * (i - 1) + 6), d[35] * gam - p * bxz - t * axz, 1e-8) << i;
}

// Code 72: uniform point stresses come back at every node, with the fluxes
// of the nodal values.
TEST_F(Family46, NodalStressesFromThePoints) {
    element("OTH8", 8);
    pint.npg_max = 8;
    cont.nsig = 96;
    for (int32_t g = 1; g <= 8; ++g)
        for (int32_t j = 1; j <= 6; ++j) vpts(12 * (g - 1) + j) = 10.0 * j;
    for (int32_t i = 1; i <= 8; ++i) vdle(5 * i - 1) = 50.0 * X(i, 1);
    run(72);
    for (int32_t i = 1; i <= 8; ++i) {
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(vpts(12 * (i - 1) + j), 10.0 * j, 1e-10) << i << " " << j;
        EXPECT_NEAR(vpts(12 * (i - 1) + 7), -kPerm * 50.0, 1e-13);
        EXPECT_NEAR(vpts(12 * (i - 1) + 8), 0.0, 1e-13);
    }
}

// The same from a state of the results alone (no second block kept).
TEST_F(Family46, NodalStressesFromAStateWithoutItsSecondBlock) {
    element("OTH8", 8);
    pint.npg_max = 8;
    cont.nsig = 96;
    for (int32_t g = 1; g <= 8; ++g)
        for (int32_t j = 1; j <= 6; ++j) vpts(12 * (g - 1) + j) = 10.0 * j;
    c.vlong = FView<double>(&vlong(1), 96);
    run(72);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(vpts(12 * (i - 1) + j), 10.0 * j, 1e-10) << i << " " << j;
}

TEST_F(Family46, UnknownCodesStop) {
    element("OTH8", 8);
    for (int32_t icod : {3, 21, 24, 999}) EXPECT_THROW(run(icod), RunStop) << icod;
}

// dt = 0 folds the matrix of every type: an H27 has no tie and stops, an
// H8 (no mid-side nodes) is left as it is, an H20 is tied.
TEST_F(Family46, ZeroStepFoldsEveryType) {
    element("OTH8", 8);
    pas.dt = 0.0;
    EXPECT_NO_THROW(matrix());
    element("OTH20", 20);
    EXPECT_NO_THROW(matrix());
    element("OTH27", 27);
    EXPECT_THROW(matrix(), RunStop);
    pas.dt = 1.0;
    element("OTH27", 27);
    EXPECT_NO_THROW(matrix());
}

// With the debug level above 13 the blocks are listed, the flow blocks
// first, six values a line.
TEST_F(Family46, DebugPrintOfTheBlocks) {
    element("OTH8", 8);
    esdbg.mdbg = 14;
    pas.dt = 1.0;
    matrix();
    esdbg.mdbg = 0;
    const std::string out = listing();
    const size_t a = out.find("Sous matrices elementaires de conductions"), b = out.find(" permeabilite"),
                 c2 = out.find("Sous matrices elementaires de comportement"), d = out.find(" rigidite"),
                 e = out.find("couplage hydro-thermique");
    ASSERT_NE(e, std::string::npos) << out.substr(0, 500);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c2);
    EXPECT_LT(c2, d);
    EXPECT_LT(d, e);
    // H(1, 1) of the unit cube: k (3 x 1/9 x 1) ... = k/3.
    EXPECT_NE(out.find("   0.66667E-03"), std::string::npos) << out.substr(a, 600);
}

// extn2: a T4 copies its point values to every node; the shapes it does not
// extend stop.
TEST_F(Family46, SpreadingOfPointValues) {
    std::array<double, 36> v{};
    for (int32_t j = 0; j < 9; ++j) v[size_t(j)] = j + 1;
    extn2(nodes.view(), FView<double>(v.data(), 36), 9, 4, "OTT4    ");
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 9; ++j) EXPECT_EQ(v[size_t(9 * i + j)], j + 1);
    EXPECT_THROW(extn2(nodes.view(), FView<double>(v.data(), 36), 9, 8, "OTH8    "), RunStop);
    EXPECT_NE(listing().find("EXTENSION NON PREVUE POUR CETTE CONFIGURATION"), std::string::npos);
}

// One layer of OTH8 with its z-faces on rollers answers, node for node, as
// the same OBQ4 mesh in plane strain under an in-plane load.
TEST_F(Family46Mesh, OneLayerIsPlaneStrain) {
    pas.dt = 1.0;
    // 2 x 1 quadrangles on [0, 2] x [0, 1].
    const double px[6] = {0, 1, 2, 0, 1, 2}, py[6] = {0, 0, 0, 1, 1, 1};
    const int quads[2][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}};
    const auto load_of = [](int32_t node, int32_t dof) { return std::sin(1.3 * node + 0.7 * dof) * (dof <= 2 ? 1e3 : 1e-2); };
    // Plane strain through family 45.
    std::vector<double> u2;
    {
        codl.ndim = 2;
        elem.ncm = 16;
        const size_t m = 24;
        a.assign(m, std::vector<double>(m, 0.0));
        f.assign(m, 0.0);
        fixed.assign(m, 0);
        value.assign(m, 0.0);
        for (const auto &q : quads) {
            kprop.fill(0);
            kprop(1) = 1;
            kprop(2) = 1;
            vprop.fill(0.0);
            const double v[16] = {2000, kE, kNu, kRhoF, 0.3, 1.0 / kM, kPerm, kPerm, 0, kB, kHeat, kCond, kCond, 0, kA0, kAm3};
            for (int32_t k = 1; k <= 16; ++k) vprop(k) = v[k - 1];
            for (int32_t k = 1; k <= 4; ++k) {
                nodes(k) = k;
                vcore(2 * k - 1) = px[q[k - 1] - 1];
                vcore(2 * k) = py[q[k - 1] - 1];
            }
            ElementCall e = element_call(1, 4, 16, "OBQ4");
            e.icod = 1;
            elem45(e);
            for (int32_t k = 1; k <= 4; ++k)
                for (int32_t j = 1; j <= 4; ++j) kloce(4 * (k - 1) + j) = 4 * (q[k - 1] - 1) + j;
            e.icod = 2;
            elem45(e);
            for (int32_t j = 1; j <= 16; ++j)
                for (int32_t i = 1; i <= 16; ++i) a[size_t(kloce(i) - 1)][size_t(kloce(j) - 1)] += vke(int64_t(j - 1) * 16 + i);
        }
        for (int32_t n = 1; n <= 6; ++n)
            for (int32_t j = 1; j <= 4; ++j) {
                const size_t k = size_t(4 * (n - 1) + j - 1);
                if (px[n - 1] == 0.0 && j <= 2) fixed[k] = 1;
                else f[k] = load_of(n, j);
            }
        u2 = solve();
    }
    // The same mesh extruded over z in [0, 1], u_z = 0 everywhere, each
    // in-plane load shared by the two nodes of its line.
    codl.ndim = 3;
    elem.ncm = 29;
    const size_t m = 60;
    a.assign(m, std::vector<double>(m, 0.0));
    f.assign(m, 0.0);
    fixed.assign(m, 0);
    value.assign(m, 0.0);
    // 3D node n + 6 l (l = 0 at z = 0, 1 at z = 1).
    FArray<int32_t> kn(8);
    for (int32_t k = 1; k <= 8; ++k) kn(k) = k;
    FArray<double> ref(24);
    coloc2(kn.view(), ref.view(), "OTH8    ");
    for (const auto &q : quads) {
        material(1);
        std::array<int32_t, 8> glob{};
        for (int32_t k = 1; k <= 8; ++k) {
            // The reference corner's x and y pick the quadrangle's corner.
            const double rx = ref(3 * k - 2), ry = ref(3 * k - 1), rz = ref(3 * k);
            const int32_t corner = ry < 0 ? (rx < 0 ? 0 : 1) : (rx < 0 ? 3 : 2);
            const int32_t n2 = q[corner];
            glob[size_t(k - 1)] = n2 + (rz > 0 ? 6 : 0);
            nodes(k) = k;
            vcore(3 * k - 2) = px[n2 - 1];
            vcore(3 * k - 1) = py[n2 - 1];
            vcore(3 * k) = rz > 0 ? 1.0 : 0.0;
        }
        c = element_call(1, 8, 40, "OTH8");
        c.icod = 1;
        elem46(c);
        for (int32_t k = 1; k <= 8; ++k)
            for (int32_t j = 1; j <= 5; ++j) kloce(5 * (k - 1) + j) = 5 * (glob[size_t(k - 1)] - 1) + j;
        c.icod = 2;
        elem46(c);
        for (int32_t j = 1; j <= 40; ++j)
            for (int32_t i = 1; i <= 40; ++i) a[size_t(kloce(i) - 1)][size_t(kloce(j) - 1)] += vke(int64_t(j - 1) * 40 + i);
    }
    const int32_t dof3[4] = {1, 2, 4, 5};
    for (int32_t n = 1; n <= 6; ++n)
        for (int32_t l = 0; l < 2; ++l) {
            const int32_t g = n + 6 * l;
            fixed[size_t(5 * (g - 1) + 2)] = 1;
            for (int32_t j = 1; j <= 4; ++j) {
                const size_t k = size_t(5 * (g - 1) + dof3[j - 1] - 1);
                if (px[n - 1] == 0.0 && j <= 2) fixed[k] = 1;
                else f[k] = 0.5 * load_of(n, j);
            }
        }
    const std::vector<double> u3 = solve();
    for (int32_t n = 1; n <= 6; ++n)
        for (int32_t l = 0; l < 2; ++l)
            for (int32_t j = 1; j <= 4; ++j) {
                const double e2 = u2[size_t(4 * (n - 1) + j - 1)];
                const double e3 = u3[size_t(5 * (n + 6 * l - 1) + dof3[j - 1] - 1)];
                EXPECT_NEAR(e3, e2, 1e-10 * std::fabs(e2) + 1e-300) << n << " " << l << " " << j;
            }
}

// ---- Printer ---------------------------------------------------------------

TEST_F(Family46, GroupPrinterAveragesSharedNodes) {
    testing::PrinterWork w(3, 3, 5, 3 * 12, 12, 100);
    w.three_elements(12, 1);
    rgdt.icod = 7;
    PrinterCall pc = w.printer_call(1, 0);
    impr46(pc);
    for (int32_t j = 1; j <= 12; ++j) {
        EXPECT_DOUBLE_EQ(w.vnod(12 + j), (100 + 20 + j + 200 + 10 + j) / 2.0);
        EXPECT_DOUBLE_EQ(w.vnod(24 + j), (100 + 30 + j + 200 + 30 + j) / 2.0);
    }
    const std::string out = listing();
    const size_t s = out.find("STRESS VALUES AT NODES"), fl = out.find("VALUES OF FLUID MASS STREAM VECTORS AT NODES"),
                 h = out.find("VALUES OF HEAT STREAM VECTORS AT NODES");
    ASSERT_NE(s, std::string::npos) << out;
    EXPECT_LT(s, fl);
    EXPECT_LT(fl, h);
    EXPECT_NE(h, std::string::npos);
    // The heat flows of nodes 1 (element 1, slot 1) and 2 (mean of two
    // slots), values 10 to 12.
    EXPECT_NE(out.find("\n      1     1.20000E+02     1.21000E+02     1.22000E+02            2     1.75000E+02     "
                       "1.76000E+02     1.77000E+02\n",
                       h),
              std::string::npos)
        << out;
}

TEST_F(Family46, PointPrinterOfAThreeDimensionalGroup) {
    testing::PrinterWork w(3, 3, 5, 36, 12, 4 * 36 * 3);
    w.three_elements(12, 1);
    pint.npg_max = 2;
    for (int32_t k = 1; k <= 4 * 36 * 3; ++k) w.vlong(k) = 0.5 * k;
    rgdt.icod = 77;
    PrinterCall pc = w.printer_call(1, 144);
    impr46(pc);
    const std::string out = listing();
    EXPECT_NE(out.find("\n    Point      Sxx           Syy           Szz           Sxy           Syz           Sxz"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Element numero     1"), std::string::npos);
    EXPECT_EQ(out.find("Element numero     2"), std::string::npos);
}

} // namespace
} // namespace voran
