// Family 46 element routine against known answers: columns of four cells
// (undrained loading, undrained and drained heating) solved densely, the
// drained block against the solid stiffness of family 2, the capacity and
// flow blocks of a unit cube by hand, the orthotropic coupling tensors, one
// layer of OTH8 against the same OBQ4 mesh in plane strain, the result and
// load codes and the group printer.
#include "families/family45.hpp"
#include "families/family46.hpp"
#include "families/family_routines.hpp"
#include "families/records.hpp"
#include "families/thermo_poro.hpp"
#include "model/families.hpp"

#include "fe/elasticity.hpp"
#include "fe/records.hpp"
#include "fe/shapes.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

// Family 46 is checked on three levels: entries of single element matrices, the coefficient
// routines called directly, and whole columns assembled into a dense system and compared with
// one-dimensional solutions. Each node has five unknowns, three displacements, the pressure p and
// the temperature T. They go in node by node, while the element matrix comes back block by block
// with the localisation vector reordered to match. Material, geometry and time step sit in shared
// work arrays and records, so code 1 and the property settings must precede the code that forms
// the matrix. The mesh tests build the column first, because that sizes the system, then set
// supports, assemble, load and solve.
constexpr double kE = 1e7, kNu = 0.25, kB = 0.9, kM = 1e8, kA0 = 200.0, kAm3 = 1e-4;
constexpr double kPerm = 2e-3, kHeat = 3e3, kCond = 5.0, kRhoF = 1000.0;
// Orthotropic data: E1, E2, P1, P2, G2, B1, B2, a01, a02.
constexpr double kE1 = 1e7, kE2 = 5e6, kP1 = 0.2, kP2 = 0.25, kG2 = 3e6, kB1 = 0.8, kB2 = 0.95, kA01 = 150.0,
                 kA02 = 250.0;

class Family46 : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    // 135 = 5 * 27: five unknowns at each of up to 27 nodes.
    Family46() : ElementWork(27, 135) {}
    ElementCall c;
    int32_t nnel = 0, ndle = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 3;
        elem.ncm = 29;
        nolint.icod = 1;
        asse.nsym = 1;
        // A zero step drops the flow blocks and leaves storage alone; tests that want flow set dt
        // after this. With theta = 1 the flow terms carry the full dt, as the hand formulas
        // assume.
        pas.dt = 0.0;
        pas.theta = 1.0;
        // Twelve result components per point, hence the stride of 12 with which the stresses of
        // code 7 are read from vpts.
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
            // Tests overwrite single words by number: 7 and 8 are TETA and PHI, 18 and 19 the
            // tensor values B1 and B2, 27 and 28 a01 and a02. The storage is passed as the inverse
            // 1 / kM.
            const double v[29] = {2000, kE1, kE2, kP1, kP2, kG2, teta, phi, kRhoF, 0.3, 1.0 / kM, perm, perm, perm, 0,
                                  0, 0, kB1, kB2, kHeat, kCond, kCond, kCond, 0, 0, 0, kA01, kA02, kAm3};
            for (int32_t k = 1; k <= 29; ++k) vprop(k) = v[k - 1];
        } else {
            // The order differs from model 2: here kB is word 13, kA0 word 21 and kAm3 word 22.
            const double v[22] = {2000, kE, kNu, kRhoF, 0.3, 1.0 / kM, perm, perm, perm, 0, 0, 0, kB, kHeat, kCond,
                                  kCond, kCond, 0, 0, 0, kA0, kAm3};
            for (int32_t k = 1; k <= 22; ++k) vprop(k) = v[k - 1];
        }
    }

    // Sets the material too, so any change to vprop must come after this call. It leaves c, nnel
    // and ndle ready for run() and matrix().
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
    // Code 2 reorders kloce in place, so the numbering has to be restored before each new matrix;
    // otherwise the second call would permute an already permuted vector.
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
    // Stored by columns, with rows and columns in block order: for 8 nodes 1-24 are displacements,
    // 25-32 pressures and 33-40 temperatures.
    double K(int32_t i, int32_t j) const { return vke(int64_t(j - 1) * ndle + i); }
    double X(int32_t k, int32_t d) const { return vcore(3 * (k - 1) + d); }
};

// The integral over [0, 1] of two linear shape functions belonging to the ends a and b: 1/3 for
// the same end, 1/6 for opposite ends. Exact comparison works because the coordinates are exactly
// 0 or 1.
double mass1(double a, double b) { return a == b ? 1.0 / 3.0 : 1.0 / 6.0; }
// The derivative of the linear function of end a: +1 for the end at 1, -1 for the end at 0.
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
                // The shape functions of the cube are products of one-dimensional ones, so the
                // integrals are products too. For i = k the mass m is (1/3)^3 = 1/27.
                double m = 1.0, h = 0.0;
                for (int32_t d = 1; d <= 3; ++d) m *= mass1(X(i, d), X(k, d));
                for (int32_t d = 1; d <= 3; ++d) {
                    // Along d both factors are constant slopes, along the other two directions
                    // mass integrals remain. For i = k this gives 1/9 per direction and h = 1/3.
                    double g = slope(X(i, d)) * slope(X(k, d));
                    for (int32_t e = 1; e <= 3; ++e)
                        if (e != d) g *= mass1(X(i, e), X(k, e));
                    h += g;
                }
                // The tolerance grows with the terms themselves, as the storage term is of order
                // 1e-8 and a fixed bound would hide errors in it.
                EXPECT_NEAR(K(p + i, p + k), -m / kM - dt * kPerm * h, 1e-12 * (m / kM + dt * kPerm)) << i << " " << k;
                EXPECT_NEAR(K(t + i, t + k), -kHeat * m - dt * kCond * h, 1e-9 * kHeat);
                EXPECT_NEAR(K(p + i, t + k), kAm3 * m, 1e-18);
                // -int N_i b dN_k/dx_d in the u rows.
                for (int32_t d = 1; d <= 3; ++d) {
                    // 0.5 is the integral of N_i along d. For i = k at the corner (0, 0, 0), q =
                    // -0.5 / 9 = -1/18 and the pressure entry is 0.9 / 18 = 0.05.
                    double q = 0.5 * slope(X(k, d));
                    for (int32_t e = 1; e <= 3; ++e)
                        if (e != d) q *= mass1(X(i, e), X(k, e));
                    EXPECT_NEAR(K(8 * (d - 1) + k, p + i), -kB * q, 1e-14);
                    EXPECT_NEAR(K(8 * (d - 1) + k, t + i), -kA0 * q, 1e-11);
                }
            }
        // Equality to the last bit: two mirrored entries that differ only by rounding would fail.
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) ASSERT_EQ(K(i, j), K(j, i)) << i << " " << j;
        // Position 25 (i = 1, j = 4) must hold 4, the pressure of node 1.
        for (int32_t j = 1; j <= 5; ++j)
            for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(kloce((j - 1) * 8 + i), 5 * (i - 1) + j);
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
            // Tilts the axis only now, because element() has just written zeros to both words.
            vprop(7) = 30.0;
            vprop(8) = 20.0;
        }
        // A distorted element, so that the Jacobian varies.
        vcore(1) -= 0.1;
        // Words 1 and 3 are x and z of node 1; its y stays.
        vcore(3) += 0.05;
        pas.dt = 1.0;
        matrix();
        // A copy, since elem02 writes its stiffness into the same vke.
        std::vector<double> ot_k(&vke(1), &vke(1) + int64_t(ndle) * ndle);
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) ASSERT_EQ(K(i, j), K(j, i));
        const int32_t nu = 3 * n;
        // The solid runs on the property words and coordinates left by the poro-element, so both
        // stiffnesses describe the same body.
        ElementCall s = element_call(1, n, nu, mt);
        s.icod = 1;
        elem02(s);
        for (int32_t k = 1; k <= nu; ++k) kloce(k) = k;
        s.icod = 2;
        elem02(s);
        double big = 0.0;
        // Entries that should be zero have no scale of their own, so the tolerance is relative to
        // the largest stiffness.
        for (int64_t k = 1; k <= int64_t(nu) * nu; ++k) big = std::max(big, std::fabs(vke(k)));
        // The displacement block is the leading 3n by 3n part, but its columns are ndle apart in
        // the copy and nu apart in vke: 40 against 24 for 8 nodes.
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
    // Starts at -1 so that the 0 expected below can only have been written by the routine.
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
    // Only the component along the axis, yy, takes the second value.
    const double bexp[6] = {kB1, kB2, kB1, 0, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(r[size_t(k)], bexp[k], 1e-15) << k;
    cala46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    const double aexp[6] = {kA01, kA02, kA01, 0, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(r[size_t(k)], aexp[k], 1e-12) << k;
    // An oblique axis has shear terms: (B2 - B1) a_i a_j.
    vprop(7) = 0.0;
    vprop(8) = 45.0; // a = (-sin 45, 0, cos 45)
    calb46(rv, nodes.view(), vprop.view(), kprop.view(), stride);
    // a_x a_z = -0.5, so component 5 (xz) is -0.15 * 0.5 = -0.075 and xx is 0.8 + 0.075 = 0.875.
    // The xy term vanishes because a_y = 0.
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
    // k9 and r still hold nonzero values of the calls above, so the zeros expected show that the
    // routines clear their output for a model they have no parameters for.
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
    // a[3 * j + i] is component i of the image of reference axis j.
    std::array<double, 9> a; // by columns
    std::array<double, 3> x0;
};

class Family46Mesh : public Family46 {
  protected:
    // Node numbers by position. Coordinates are multiplied by 8000 and rounded to integers, so 2.5
    // gives 20000 and rounding noise between neighbouring elements does not split a shared node.
    std::map<std::array<long, 3>, int32_t> ids;
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::vector<int32_t>> conn;
    std::vector<Cell> cells;
    // The dense system of 5 * nn unknowns. Where fixed is 1, value holds the prescribed unknown;
    // elsewhere value stays 0.
    std::vector<std::vector<double>> a;
    std::vector<double> f, value;
    std::vector<int> fixed;
    int32_t nn = 0;

    int32_t node_at(const std::array<double, 3> &x) {
        const std::array<long, 3> key{std::lround(x[0] * 8000), std::lround(x[1] * 8000), std::lround(x[2] * 8000)};
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        xyz.push_back(x);
        // Numbers start at 1, so node n is xyz[n - 1].
        return ids[key] = ++nn;
    }

    // Takes the reference coordinates of the type's own nodes from coloc2 and maps them, so that
    // mid-side nodes land on the right places without a table here. coloc2 is given the type
    // padded to eight characters.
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

    // The sign tells the orientation of the map: a negative value means a mirrored element with a
    // negative Jacobian.
    static double det3(const std::array<double, 9> &m) {
        return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
    }

    // A column x, z in [0, 1], y in [0, 10], of four cells of height 2.5:
    // one hexahedron, two prisms (axis y) or six tetrahedra per cell.
    void column(const std::string &type, int32_t n) {
        for (int32_t e = 0; e < 4; ++e) {
            const double y0 = 2.5 * e;
            if (type[2] == 'H') {
                // Reference coordinates run from -1 to 1, so the map holds half lengths about the
                // centre: y goes from y0 to y0 + 2.5.
                add({type, n, {0.5, 0, 0, 0, 1.25, 0, 0, 0, 0.5}, {0.5, y0 + 1.25, 0.5}});
            } else if (type[2] == 'P') {
                // Triangles in the x-z plane; reference triangle nodes (1, 0),
                // (0, 1), (0, 0) and zeta along y.
                const double tri[2][3][2] = {{{1, 0}, {1, 1}, {0, 0}}, {{1, 1}, {0, 1}, {0, 0}}};
                for (const auto &tr : tri) {
                    Cell cl{type, n, {}, {tr[2][0], y0 + 1.25, tr[2][1]}};
                    cl.a = {tr[0][0] - tr[2][0], 0, tr[0][1] - tr[2][1], tr[1][0] - tr[2][0], 0, tr[1][1] - tr[2][1],
                            0, 1.25, 0};
                    // Exchanging the first two axes turns a mirrored prism round. Both triangles
                    // listed above give -1.25 and are turned. The y entries of these axes are zero
                    // and need no swap.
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
                    // The odd orders give a mirrored tetrahedron; exchanging two vertices corrects
                    // the sign and keeps the shape.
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
        // The size is known only after all cells have added their nodes. This also clears loads
        // and supports, so both must be set later.
        size_t m = size_t(5 * nn);
        a.assign(m, std::vector<double>(m, 0.0));
        f.assign(m, 0.0);
        fixed.assign(m, 0);
        value.assign(m, 0.0);
    }

    // Unknowns 1 to 3 are displacements, 4 is p and 5 is T: node 2, dof 4 is index 8.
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
            // Code 1 comes before code 2, which is then handed c.npi.
            call_element(c, nullptr, 1, nnel, ndle, c.type, 0, 1);
            // Filled node by node, then reordered by code 2 together with the matrix. The scatter
            // below must therefore use kloce as it comes back, not the numbering written here.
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
            // Stiffness and storage diagonals lie many orders of magnitude apart (1e7 against
            // 1e-8), and a pivot search on raw values would compare units. The absolute value is
            // needed as the p and T diagonals are negative.
            const double g = std::fabs(a[fr[i]][fr[i]]);
            d[i] = g > 0 ? 1.0 / std::sqrt(g) : 1.0;
        }
        std::vector<std::vector<double>> s(m, std::vector<double>(m + 1));
        for (size_t i = 0; i < m; ++i) {
            // Prescribed unknowns move to the right-hand side: r = f - K_fixed * value. This is
            // how an imposed temperature loads the column.
            double r = f[fr[i]];
            for (size_t j = 0; j < n; ++j)
                if (fixed[j]) r -= a[fr[i]][j] * value[j];
            for (size_t j = 0; j < m; ++j) s[i][j] = d[i] * a[fr[i]][fr[j]] * d[j];
            s[i][m] = d[i] * r;
        }
        for (size_t k = 0; k < m; ++k) {
            // The largest entry of the column becomes the pivot. The rows swapped include the
            // right-hand side in column m. The supports must leave the system regular, since the
            // pivot is divided by without a test.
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
        // The index is unsigned: it is tested before it is decremented, so the loop runs from m -
        // 1 down to 0 and ends without wrapping.
        for (size_t k = m; k-- > 0;) {
            double r = s[k][m];
            for (size_t j = k + 1; j < m; ++j) r -= s[k][j] * x[j];
            x[k] = r / s[k][k];
        }
        std::vector<double> u = value;
        // The system solved was D K D y = D r, so the unknowns are D y.
        for (size_t i = 0; i < m; ++i) u[fr[i]] = d[i] * x[i];
        return u;
    }
};

// In each case used below dt * perm is zero, either by dt = 0 or by perm = 0. The column stays
// undrained both ways, and the second one also sends a nonzero step through the element.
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
        // With x and z held at all nodes the column can only strain along y, which makes the
        // one-dimensional formulas exact. The pressure or temperature named by kind is imposed at
        // all nodes too, not just on the boundary.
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
            // Exact comparison is possible because multiples of 1.25 have no rounding error in
            // binary.
            for (int32_t k = 1; k <= cells[e].n; ++k)
                if (xyz[size_t(conn[e][size_t(k - 1)] - 1)][1] == 10.0) top.push_back(k);
            const int32_t n = cells[e].n;
            const bool hexa = cells[e].type[2] == 'H';
            for (int32_t k : top) {
                // Stays 0 for elements that touch the top only by a vertex or an edge, as some
                // tetrahedra do: they have 1 or 3 nodes there and carry no load.
                double share = 0.0;
                if (top.size() == 4 && hexa) {
                    share = 0.25;
                } else if (top.size() == 8) {
                    FArray<int32_t> kn(27);
                    for (int32_t i = 1; i <= 27; ++i) kn(i) = i;
                    FArray<double> ref(81);
                    coloc2(kn.view(), ref.view(), cells[e].type + std::string(8 - cells[e].type.size(), ' '));
                    // A corner has reference x and z both at -1 or 1; a mid-side node has one of
                    // them at 0. The shares add up to 4 / 3 - 4 / 12 = 1, the area of the face.
                    const bool corner = std::fabs(ref(3 * k - 2)) == 1.0 && std::fabs(ref(3 * k)) == 1.0;
                    share = corner ? -1.0 / 12.0 : 1.0 / 3.0;
                } else if (top.size() == 6) {
                    // Relies on vertices being numbered before mid-side nodes, 4 in a tetrahedron
                    // and 6 in a prism. Each triangle has area 0.5, hence 0.5 / 3 per mid-side
                    // node.
                    const bool corner = k <= (n == 10 ? 4 : 6);
                    share = corner ? 0.0 : 0.5 / 3.0;
                }
                f[size_t(5 * (conn[e][size_t(k - 1)] - 1) + 1)] -= q * share;
            }
        }
    }

    // A plain mean is enough, as the exact top displacement is the same at all nodes.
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

    // Must run before supports() and top_load(), which need the arrays sized by column(). The
    // lambda copies the case and the angles, so it remains valid after this function returns.
    void build(int32_t imod = 1, double teta = 0.0, double phi = 0.0) {
        const ColumnCase cs = GetParam();
        column(cs.type, cs.nnel);
        mat = [=, this] { material(imod, cs.perm, teta, phi); };
    }
    std::function<void()> mat;
};

// Stiffness of a column held sideways: 1e7 * 0.75 / (1.25 * 0.5) = 1.2e7.
const double kEoed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));

TEST_P(Family46Column, UndrainedOedometer) {
    build();
    supports(5, 0.0);
    assemble(mat);
    top_load(1e5);
    const std::vector<double> u = solve();
    // No fluid leaves, so B eps + p / M = 0, while Eoed eps - B p = -q. Eliminating eps gives 9e12
    // / 9.3e7 = 96774.19.
    const double p = kB * kM * 1e5 / (kEoed + kB * kB * kM);
    EXPECT_NEAR(p, 96774.19, 0.01);
    // Index 5 k - 2 is the pressure of node k. It is the same at all nodes, as the strain is
    // uniform.
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    EXPECT_NEAR(-top_uy(u), 1.075269e-2, 1e-8);
    EXPECT_NEAR(-top_uy(u), 1e5 * 10 / (kEoed + kB * kB * kM), 1e-10 * 1.075269e-2);
}

TEST_P(Family46Column, UndrainedHeating) {
    build();
    supports(5, 50.0);
    assemble(mat);
    const std::vector<double> u = solve();
    // Without load Eoed eps = B p + A0 T, and the fluid balance is B eps + p / M = kAm3 T.
    // Eliminating eps leaves 50 * 8.5e-5 / 7.75e-8 = 54838.71.
    const double p = 50.0 * (kAm3 - kA0 * kB / kEoed) / (kB * kB / kEoed + 1 / kM);
    EXPECT_NEAR(p, 54838.71, 0.01);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    const double heave = 10.0 * (kB * p + kA0 * 50.0) / kEoed;
    EXPECT_NEAR(top_uy(u), heave, 1e-10 * heave);
}

TEST_P(Family46Column, DrainedHeating) {
    build();
    supports(5, 50.0);
    // Zero pressure everywhere removes the fluid from the balance, leaving the free thermal heave
    // 10 * 200 * 50 / 1.2e7.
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
    // Heating is free along y but blocked sideways. With eps = A0 T / Eoed the lateral stress is
    // lambda eps - A0 T = -(2G / Eoed) A0 T, and g2 = 2G = 8e6 gives -6666.67.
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
    // Reads the model 2 properties that the last mat() of assemble() left in vprop, so it has to
    // follow the assembly.
    cald2(nodes.view(), vprop.view(), vcore.view(), vint.view(), 2, 0, FView<double>(d.data(), 2200),
          FView<double>(bl.data(), 2200), stride, 8, 24, 8, "OTH8    ", 2);
    // Entry (2, 2) of a 6 by 6 matrix, index 7 from zero. B1 does not enter the formula, because
    // there is no lateral strain for it to act on.
    const double cyy = d[7];
    const double p = kB2 * kM * 1e5 / (cyy + kB2 * kB2 * kM);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(5 * k - 2)], p, 1e-10 * p) << k;
    EXPECT_NEAR(-top_uy(u), 1e5 * 10 / (cyy + kB2 * kB2 * kM), 1e-10 * std::fabs(top_uy(u)));
}

INSTANTIATE_TEST_SUITE_P(Elements, Family46Column,
                         ::testing::Values(ColumnCase{"OTH8", 8, 0.0, kPerm}, ColumnCase{"OTT104", 10, 0.0, kPerm},
                                           ColumnCase{"OTP156", 15, 0.0, kPerm}, ColumnCase{"OTH20", 20, 1.0, 0.0}),
                         [](const auto &info) { return std::string(info.param.type); });

} // namespace
} // namespace voran
