// Element routines of the damage-with-diffusion families 61 and 62 against
// known answers on the unit square (GBQ4) and the unit cube (GTH8), E = 1,
// nu = 0.25, k = 1, C = 2: the integrity-weighted stiffness against the solid
// families and an independent integration, the diffusion blocks against the
// tensor-product Laplacian and mass, the product of option 624, the
// component order of the equation numbers, the nodal results of linear
// fields, the mass, the load vectors and the codes the families ignore.
#include "families/damage/damage_diffusion.hpp"
#include "fe/family_routines.hpp"

#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// With these values lambda = 0.25 / (1.25 * 0.5) and mu = 1 / (2 * 1.25) both come to 0.4. The two
// constants below are typed in, not computed, so a change here must be carried over to them by
// hand.
constexpr double kE = 1.0, kNu = 0.25, kC = 2.0;
// Lame constants of E = 1, nu = 0.25.
constexpr double kLambda = 0.4, kMu = 0.4;

// A full square matrix by columns.
struct Matrix {
    int32_t n = 0;
    std::vector<double> v;
    // Indices count from 1, as in the element arrays: with n = 12, (2, 3) reads v[25]. There is no
    // range check.
    double operator()(int32_t i, int32_t j) const { return v[std::size_t(i - 1 + (j - 1) * n)]; }
};

// Rebuilds the full matrix from its upper triangle packed by columns: entry (2, 3) sits at 3 * 2 /
// 2 + 2 = 5 and is written to (2, 3) and (3, 2). The result is therefore symmetric by
// construction, and the input must have been assembled with asse.nsym = 0.
Matrix unpack(FView<double> packed, int32_t n) {
    Matrix m{n, std::vector<double>(std::size_t(n) * n)};
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= j; ++i)
            m.v[std::size_t(i - 1 + (j - 1) * n)] = m.v[std::size_t(j - 1 + (i - 1) * n)] =
                packed(int64_t(j) * (j - 1) / 2 + i);
    return m;
}

// Fixture that holds one element and its work arrays. element() builds the problem, a test then
// changes integrity, properties or records, and run() or matrix() calls the family routine.
// Several tests call element() repeatedly in a loop, so it resets whatever a previous pass may
// have changed.
class DamageElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    DamageElements() : ElementWork(27, 108) {}
    ElementCall c;
    // Sizes of the current element: 4 nodes, 12 unknowns and 8 displacements in 2D; 8 nodes, 32
    // unknowns and 24 displacements in 3D. In component order, nu is thus also the offset of the
    // first integrity row.
    int32_t ndim = 2, nno = 0, ndle = 0, nu = 0;

    // The unit square (GBQ4) or cube (GTH8), model 1 with E, nu, k = 1 in
    // every direction and C; integrity 1, displacements 0; the integration
    // data set up.
    void element(int32_t dim, int32_t inat = 1, double thickness = 1.0) {
        // The sizes come first because x(), integrity() and run() below read them.
        ndim = dim;
        nno = dim == 2 ? 4 : 8;
        ndle = (dim + 1) * nno;
        nu = dim * nno;
        codl.ndim = dim;
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = dim == 2 ? inat : 0;
        vprop.fill(0.0);
        // The mass test counts on this 0.5: times thickness 2 and area 1 it gives a total mass of
        // 1.
        vprop(1) = 0.5;
        vprop(2) = kE;
        vprop(3) = kNu;
        // Fills slots 4 and 5 in 2D, 4 to 6 in 3D. The slots left before kC (6 in 2D, 7 to 9 in
        // 3D) stay 0 from the fill above.
        for (int32_t k = 0; k < dim; ++k) vprop(4 + k) = 1.0;
        vprop(dim == 2 ? 7 : 10) = kC;
        vprop(elem.ncm + 1) = thickness;
        for (int32_t k = 1; k <= nno; ++k) nodes(k) = k;
        const std::string type = dim == 2 ? "GBQ4" : "GTH8";
        FArray<double> ref(81);
        if (dim == 2)
            coloc1(nodes.view(), ref.view(), type + "    ");
        else
            coloc2(nodes.view(), ref.view(), type + "    ");
        // Maps the reference coordinates from [-1, 1] to [0, 1], so each coordinate is exactly 0
        // or 1. laplacian() and mass() rely on this when they compare coordinates with ==.
        for (int32_t k = 1; k <= dim * nno; ++k) vcore(k) = (ref(k) + 1.0) / 2.0;
        // Symmetric storage: matrix() reads vke as a packed upper triangle.
        asse.nsym = 0;
        // Tests set their diffusion factors after element(), since this puts them back to the
        // defaults.
        comat = Comat{};
        c = element_call(1, nno, ndle, type);
        // Must follow the filling of vcore, because integrity() evaluates its function at the node
        // coordinates.
        integrity([](const double *) { return 1.0; });
        run(1);
    }
    double x(int32_t n, int32_t d) const { return vcore(ndim * (n - 1) + d); }
    // Node order: displacements 0, integrity f(x) at every node.
    void integrity(const std::function<double(const double *)> &f) {
        // Clears the displacements too, so a test that wants both must write its displacements
        // after this call.
        vdle.fill(0.0);
        for (int32_t n = 1; n <= nno; ++n) {
            double p[3] = {x(n, 1), x(n, 2), ndim == 3 ? x(n, 3) : 0.0};
            // The integrity is the last unknown of its node: for node 2 that is slot 6 in 2D and
            // slot 8 in 3D.
            vdle(int64_t(n) * (ndim + 1)) = f(p);
        }
    }
    // Calls the family routine for one option code, set both in the call and in the shared record.
    // The equation numbers are laid out afresh as 1 to ndle because some options permute them;
    // tests read that permutation afterwards. vdle is not restored, so after option 624 it stays
    // in component order.
    void run(int32_t icod) {
        c.icod = icod;
        rgdt.icod = icod;
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
        if (ndim == 2)
            elem61(c);
        else
            elem62(c);
    }
    // Returns a copy, so a matrix kept by a test survives later calls that overwrite vke.
    Matrix matrix(int32_t icod) {
        run(icod);
        return unpack(vke.view(), ndle);
    }
    // The element matrix of the solid family (1 or 2) of the same shape,
    // full, in component order.
    Matrix solid_stiffness(int32_t inat, double thickness) {
        // Separate work arrays keep the damage element's vke, kloce and vdle untouched; properties
        // and coordinates are copied so that both elements describe the same problem.
        testing::ElementWork solid(27, 81);
        solid.kprop(1) = 1;
        solid.kprop(2) = inat;
        solid.vprop = vprop;
        solid.vprop(elem.ncm + 1) = thickness;
        solid.vcore = vcore;
        for (int32_t k = 1; k <= nno; ++k) solid.nodes(k) = k;
        ElementCall s = solid.element_call(1, nno, nu, ndim == 2 ? "MBQ4" : "MTH8");
        // Asks for the full nu x nu matrix, which the copy below reads straight through by
        // columns.
        asse.nsym = 1;
        // Code 1 sets up the integration data that the stiffness of code 2 needs.
        for (int32_t icod : {1, 2}) {
            s.icod = icod;
            for (int32_t k = 1; k <= nu; ++k) solid.kloce(k) = k;
            if (ndim == 2)
                elem01(s);
            else
                elem02(s);
        }
        // The record is shared with the damage routines. Left at 1, it would make the next
        // matrix() unpack a full matrix as if it were packed.
        asse.nsym = 0;
        Matrix m{nu, std::vector<double>(std::size_t(nu) * nu)};
        for (int64_t k = 1; k <= int64_t(nu) * nu; ++k) m.v[std::size_t(k - 1)] = solid.vke(k);
        return m;
    }
    // The tensor-product Laplacian (sum over d of s_d prod m_e) and mass
    // (prod m_d) of the unit square or cube: per direction the 1D values
    // s = 1, -1 and m = 1/3, 1/6 for the same or the other end.
    double laplacian(int32_t i, int32_t j) const {
        // In 2D the diagonal is 1/3 + 1/3 = 2/3, two nodes on an edge give -1/3 + 1/6 = -1/6, and
        // opposite corners give -1/6 - 1/6 = -1/3; each row sums to 0.
        double k = 0.0;
        for (int32_t d = 1; d <= ndim; ++d) {
            double t = 1.0;
            for (int32_t e = 1; e <= ndim; ++e) {
                const bool same = x(i, e) == x(j, e);
                t *= e == d ? (same ? 1.0 : -1.0) : (same ? 1.0 / 3.0 : 1.0 / 6.0);
            }
            k += t;
        }
        return k;
    }
    double mass(int32_t i, int32_t j) const {
        // In 2D this gives 1/9 on the diagonal, 1/18 along an edge and 1/36 across, so that all 16
        // entries sum to the area 1.
        double m = 1.0;
        for (int32_t e = 1; e <= ndim; ++e) m *= x(i, e) == x(j, e) ? 1.0 / 3.0 : 1.0 / 6.0;
        return m;
    }
};

// Compares a rows x cols block of a with want. r0 and c0 are the numbers of rows and columns
// skipped, while want receives indices counted from 1 inside the block: r0 = nu starts at the
// integrity row of node 1.
void expect_block(const Matrix &a, int32_t r0, int32_t c0, int32_t rows, int32_t cols,
                  const std::function<double(int32_t, int32_t)> &want, const std::string &what, double tol = 1e-12) {
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= cols; ++j)
            EXPECT_NEAR(a(r0 + i, c0 + j), want(i, j), tol) << what << " (" << i << ", " << j << ")";
}

const auto kZero = [](int32_t, int32_t) { return 0.0; };

// ------------------------------------------------------------ stiffness

struct StiffnessCase {
    // Also becomes the suffix of the test name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    int32_t ndim, inat;
    double thickness, factor; // the solid's thickness and the factor on its stiffness
};

class IntegrityOne : public DamageElements, public ::testing::WithParamInterface<StiffnessCase> {};

TEST_P(IntegrityOne, GivesTheSolidStiffness) {
    const StiffnessCase &t = GetParam();
    element(t.ndim, t.inat, t.thickness);
    // In plane stress the solid is taken at thickness 1 and the factor 2 of the case carries the
    // thickness, so the scaling itself is checked against a number and not against the solid's own
    // use of it.
    const Matrix want = solid_stiffness(t.inat, t.ndim == 2 && t.inat == 3 ? 1.0 : t.thickness);
    const Matrix a = matrix(2);
    expect_block(
        a, 0, 0, nu, nu, [&](int32_t i, int32_t j) { return t.factor * want(i, j); }, t.name);
    // Covers the full width of the integrity rows; as unpack() mirrors the triangle, the coupling
    // columns are zero as well.
    expect_block(a, nu, 0, nno, ndle, kZero, "integrity rows");
    // Equation numbers in component order: [u_x.., u_y.., (u_z..,) phi..].
    for (int32_t comp = 1; comp <= ndim + 1; ++comp)
        for (int32_t n = 1; n <= nno; ++n) EXPECT_EQ(kloce((comp - 1) * nno + n), (n - 1) * (ndim + 1) + comp);

    // No integrity, no stiffness.
    integrity([](const double *) { return 0.0; });
    const Matrix none = matrix(2);
    expect_block(none, 0, 0, ndle, ndle, kZero, "phi = 0");
}

INSTANTIATE_TEST_SUITE_P(Problems, IntegrityOne,
                         ::testing::Values(StiffnessCase{"PlaneStrain", 2, 1, 1.0, 1.0},
                                           StiffnessCase{"Axisymmetry", 2, 2, 1.0, 1.0},
                                           // Thickness 2 doubles the unit-thickness stiffness.
                                           StiffnessCase{"PlaneStress", 2, 3, 2.0, 2.0},
                                           StiffnessCase{"Solid3d", 3, 1, 1.0, 1.0}),
                         [](const ::testing::TestParamInfo<StiffnessCase> &i) { return std::string(i.param.name); });

// The integrity runs from 0.2 at x = 0 to 0.8 at x = 1. Replacing it by its mean 0.5 over the
// element would give a different matrix, so the test tells pointwise weighting from averaging.
TEST_F(DamageElements, LinearIntegrityIsTakenAtEachPoint) {
    element(2);
    const auto phi = [](double px) { return 0.2 + 0.6 * px; };
    integrity([&](const double *p) { return phi(p[0]); });
    const Matrix a = matrix(2);
    // int phi B^T D B over the square by the 3 x 3 Gauss rule (plane strain).
    const double g[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, w[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    const double d[3][3] = {{kLambda + 2 * kMu, kLambda, 0}, {kLambda, kLambda + 2 * kMu, 0}, {0, 0, kMu}};
    std::vector<double> want(64, 0.0);
    for (int a1 = 0; a1 < 3; ++a1)
        for (int a2 = 0; a2 < 3; ++a2) {
            // Points move from [-1, 1] to [0, 1]; each direction halves its weight, hence the
            // division by 4.
            const double px = (g[a1] + 1) / 2, py = (g[a2] + 1) / 2, weight = w[a1] * w[a2] / 4;
            // Columns follow the component order: u_x of nodes 1 to 4, then u_y of nodes 1 to 4.
            // The rows are xx, yy and the shear strain.
            double b[3][8] = {};
            for (int32_t n = 1; n <= 4; ++n) {
                const double sx = x(n, 1) == 1.0 ? 1.0 : -1.0, sy = x(n, 2) == 1.0 ? 1.0 : -1.0;
                const double nx = x(n, 1) == 1.0 ? px : 1 - px, ny = x(n, 2) == 1.0 ? py : 1 - py;
                const double dx = sx * ny, dy = sy * nx;
                b[0][n - 1] = dx;
                b[1][4 + n - 1] = dy;
                b[2][n - 1] = dy;
                b[2][4 + n - 1] = dx;
            }
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    double s = 0;
                    for (int p = 0; p < 3; ++p)
                        for (int q = 0; q < 3; ++q) s += b[p][i] * d[p][q] * b[q][j];
                    want[std::size_t(i + 8 * j)] += weight * phi(px) * s;
                }
        }
    expect_block(
        a, 0, 0, 8, 8, [&](int32_t i, int32_t j) { return want[std::size_t(i - 1 + 8 * (j - 1))]; }, "phi B^T D B");
}

// ------------------------------------------------------------ diffusion

class Diffusion : public DamageElements, public ::testing::WithParamInterface<int32_t> {};

TEST_P(Diffusion, ConductivityAndCapacityBlocks) {
    element(GetParam());
    const double a = 3.0, b = 5.0;
    // Only one factor is nonzero at a time, so each block is seen alone. Here the 2D diagonal must
    // be 3 * 2/3 = 2.
    comat = Comat{a, 0.0};
    const Matrix k = matrix(24);
    expect_block(
        k, nu, nu, nno, nno, [&](int32_t i, int32_t j) { return a * laplacian(i, j); }, "a K");
    expect_block(k, 0, 0, nu, ndle, kZero, "displacement rows");
    // The call must leave the storage flag as it was, since later matrices are unpacked according
    // to it.
    EXPECT_EQ(asse.nsym, 0);
    for (int32_t comp = 1; comp <= ndim + 1; ++comp)
        for (int32_t n = 1; n <= nno; ++n) EXPECT_EQ(kloce((comp - 1) * nno + n), (n - 1) * (ndim + 1) + comp);

    comat = Comat{0.0, b};
    const Matrix m = matrix(24);
    // The capacity kC multiplies the mass as well: the 2D diagonal is 5 * 2 / 9.
    expect_block(
        m, nu, nu, nno, nno, [&](int32_t i, int32_t j) { return b * kC * mass(i, j); }, "b C");
    expect_block(m, 0, 0, nu, ndle, kZero, "displacement rows");
}

INSTANTIATE_TEST_SUITE_P(Dimensions, Diffusion, ::testing::Values(2, 3));

// With thickness 2 the expected block is still the plain Laplacian: unlike the plane stress
// stiffness, the diffusion block does not scale with the thickness.
TEST_F(DamageElements, PlaneStressDiffusesInThePlane) {
    element(2, 3, 2.0);
    comat = Comat{1.0, 0.0};
    const Matrix k = matrix(24);
    expect_block(k, nu, nu, nno, nno, [&](int32_t i, int32_t j) { return laplacian(i, j); }, "K");
}

TEST_F(DamageElements, Option624MultipliesTheIntegrity) {
    for (int32_t dim : {2, 3}) {
        element(dim);
        comat = Comat{1.5, 0.5};
        // Taken before vdle is overwritten below; it is the reference that the product is compared
        // with.
        const Matrix a = matrix(24);
        // Distinct values, so that any misplaced entry shows in the product or in the reordering
        // check.
        for (int32_t k = 1; k <= ndle; ++k) vdle(k) = 0.1 * k;
        // The call reorders vdle in place, so the node-order values have to be saved first.
        std::vector<double> node_order(vdle.data(), vdle.data() + ndle);
        run(624);
        for (int32_t i = 1; i <= nu; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
        for (int32_t i = 1; i <= nno; ++i) {
            double want = 0.0;
            for (int32_t j = 1; j <= nno; ++j) want += a(nu + i, nu + j) * node_order[std::size_t(j * (dim + 1) - 1)];
            EXPECT_NEAR(vfe(nu + i), want, 1e-12) << dim << "D row " << i;
        }
        // The values come back in component order.
        for (int32_t comp = 1; comp <= dim + 1; ++comp)
            for (int32_t n = 1; n <= nno; ++n)
                EXPECT_EQ(vdle((comp - 1) * nno + n), node_order[std::size_t((n - 1) * (dim + 1) + comp - 1)]);
    }
}

// ------------------------------------------------------------ nodal results

TEST_F(DamageElements, StressesOfAUniformStrain) {
    const double eps = 1e-3;
    for (int32_t dim : {2, 3}) {
        element(dim);
        integrity([](const double *) { return 0.5; });
        // Written after integrity(), which zeroes the displacements. u_x = eps x gives the uniform
        // strain eps_xx = 1e-3.
        for (int32_t n = 1; n <= nno; ++n) vdle(int64_t(n - 1) * (dim + 1) + 1) = eps * x(n, 1);
        run(7);
        // Values per node record: 4 stresses, 2 gradients and 2 velocities in 2D; 6, 3 and 3 in
        // 3D.
        const int32_t nv = dim == 2 ? 8 : 12;
        for (int32_t n = 1; n <= nno; ++n) {
            const int64_t r = int64_t(n - 1) * nv;
            // 0.5 * 1.2 * 1e-3 = 6e-4 along the strain; the lateral stresses are 0.5 * 0.4 * 1e-3
            // = 2e-4.
            EXPECT_NEAR(vpts(r + 1), 0.5 * (kLambda + 2 * kMu) * eps, 1e-15) << dim << "D node " << n;
            EXPECT_NEAR(vpts(r + 2), 0.5 * kLambda * eps, 1e-15) << dim << "D node " << n;
            // The third and fourth entries swap roles: in 2D the third is the shear and the fourth
            // sigma_zz, which plane strain keeps at 2e-4; in 3D the third is sigma_zz and the
            // fourth a shear.
            EXPECT_NEAR(vpts(r + 3), dim == 2 ? 0.0 : 0.5 * kLambda * eps, 1e-15);
            EXPECT_NEAR(vpts(r + 4), dim == 2 ? 0.5 * kLambda * eps : 0.0, 1e-15);
        }
    }
}

// phi = 1 - x has the gradient (-1, 0), and with k = 1 the velocity -k grad phi is (1, 0). Codes 7
// and 77 must both give these values.
TEST_F(DamageElements, GradientsAndVelocitiesOfALinearIntegrity) {
    for (int32_t dim : {2, 3}) {
        for (int32_t icod : {7, 77}) {
            element(dim);
            integrity([](const double *p) { return 1.0 - p[0]; });
            // A marker no result can equal; the slot after the last node record (33 in 2D, 97 in
            // 3D) must still hold it.
            vpts.fill(-9.0);
            run(icod);
            const int32_t nv = dim == 2 ? 8 : 12, ns = dim == 2 ? 4 : 6;
            for (int32_t n = 1; n <= nno; ++n) {
                const int64_t r = int64_t(n - 1) * nv + ns;
                for (int32_t d = 1; d <= dim; ++d) {
                    EXPECT_NEAR(vpts(r + d), d == 1 ? -1.0 : 0.0, 1e-14) << dim << "D gradient " << n;
                    EXPECT_NEAR(vpts(r + dim + d), d == 1 ? 1.0 : 0.0, 1e-14) << dim << "D velocity " << n;
                }
            }
            EXPECT_EQ(vpts(int64_t(nno) * nv + 1), -9.0) << "records past the nodes";
        }
    }
}

TEST_F(DamageElements, ModelWithoutDiffusionTensorStops3dResults) {
    element(3);
    // Changed only after element(), so the set-up has already run with model 1 and the stop comes
    // from the nodal results.
    kprop(1) = 3;
    const int status = exit_status_of([&] { run(7); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find("CALK62 : cas non prevu"), std::string::npos) << screen();
}

// ------------------------------------------------------------ mass, loads, other codes

TEST_F(DamageElements, MassOfTheDisplacements) {
    element(2, 3, 2.0);
    testing::ElementWork solid(27, 81);
    solid.kprop(1) = 1;
    solid.kprop(2) = 3;
    solid.vprop = vprop;
    solid.vcore = vcore;
    for (int32_t k = 1; k <= nno; ++k) solid.nodes(k) = k;
    ElementCall s = solid.element_call(1, nno, nu, "MBQ4");
    for (int32_t icod : {1, 3}) {
        s.icod = icod;
        elem01(s);
    }
    // Nonzero filling shows that the routine itself clears the part of vke beyond the displacement
    // block.
    vke.fill(7.0);
    run(3);
    // Packed by columns, the upper triangle of the first 8 unknowns fills exactly the first 36
    // slots, so it can be compared slot by slot with the solid's matrix; the later slots belong to
    // integrity columns and must be 0.
    const int64_t packed = int64_t(nu) * (nu + 1) / 2;
    for (int64_t k = 1; k <= packed; ++k) EXPECT_NEAR(vke(k), solid.vke(k), 1e-15) << k;
    for (int64_t k = packed + 1; k <= int64_t(ndle) * ndle; ++k) EXPECT_EQ(vke(k), 0.0) << k;
    for (int32_t comp = 1; comp <= 3; ++comp)
        for (int32_t n = 1; n <= nno; ++n) EXPECT_EQ(kloce((comp - 1) * nno + n), (n - 1) * 3 + comp);
    // PV 0.5 times EP 2 over the unit square: the element mass 1.
    const Matrix full = unpack(vke.view(), ndle);
    // The shape functions sum to 1, so summing the u_x block gives the element's whole mass.
    double total = 0.0;
    for (int32_t i = 1; i <= nno; ++i)
        for (int32_t j = 1; j <= nno; ++j) total += full(i, j);
    EXPECT_NEAR(total, 1.0, 1e-14);
}

TEST_F(DamageElements, CodesWithoutEffect) {
    struct Case {
        int32_t dim, icod;
    };
    // Code 3 is listed for 3D only, since in 2D it builds the mass checked above.
    for (const Case t : {Case{3, 3}, Case{2, 6}, Case{2, 21}, Case{3, 6}, Case{3, 21}}) {
        element(t.dim);
        vke.fill(7.0);
        vfe.fill(8.0);
        vpts.fill(9.0);
        run(t.icod);
        // ASSERT ends the test at the first changed entry instead of reporting up to 1024 of them.
        for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) ASSERT_EQ(vke(k), 7.0) << t.icod;
        for (int32_t k = 1; k <= ndle; ++k) {
            EXPECT_EQ(kloce(k), k) << t.icod;
            EXPECT_EQ(vfe(k), 8.0) << t.icod;
        }
        EXPECT_EQ(vpts(1), 9.0);
    }
}

TEST_F(DamageElements, BodyForcesKeepTheIntegrityEntries) {
    for (int32_t inat : {1, 3}) {
        element(2, inat, 2.0);
        vlong(1) = 0.0;
        vlong(2) = -4.0;
        vfe.fill(5.0);
        run(8);
        // Thickness 2 is passed in both problems but counts only in plane stress: the vertical
        // load per node is -4 / 4 = -1 in plane strain and -2 in plane stress.
        const double ep = inat == 3 ? 2.0 : 1.0;
        for (int32_t n = 1; n <= nno; ++n) {
            EXPECT_NEAR(vfe(3 * n - 2), 0.0, 1e-15);
            EXPECT_NEAR(vfe(3 * n - 1), -ep, 1e-14) << "a quarter of the load, node " << n;
            // The integrity entries receive no load, but the thickness factor reaches them: the 5
            // put in beforehand stays 5 in plane strain and becomes 10 in plane stress.
            EXPECT_EQ(vfe(3 * n), 5.0 * ep) << "integrity entry, problem " << inat;
        }
        // Equation numbers stay in node order.
        for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(kloce(k), k);
    }
}

TEST_F(DamageElements, ForcesOfTheRecordStresses) {
    element(3);
    vfe.fill(5.0);
    vpts.fill(0.0);
    // sigma_xx = 1 at every point (record i at 12 (i - 1) + 1).
    for (int32_t p = 1; p <= c.npi; ++p) vpts(int64_t(p - 1) * 12 + 1) = 1.0;
    run(9);
    double sum = 0.0;
    for (int32_t n = 1; n <= nno; ++n) {
        // int dN/dx over the cube: -1/4 or 1/4 by the side of the node.
        EXPECT_NEAR(std::fabs(vfe(4 * n - 3)), 0.25, 1e-14) << n;
        // A uniform stress is in equilibrium with itself, so the x forces of the two faces cancel.
        sum += vfe(4 * n - 3);
        EXPECT_NEAR(vfe(4 * n - 2), 0.0, 1e-15);
        EXPECT_NEAR(vfe(4 * n - 1), 0.0, 1e-15);
        // The displacement entries lose the 5 put in beforehand, while the integrity entry keeps
        // it.
        EXPECT_EQ(vfe(4 * n), 5.0);
    }
    EXPECT_NEAR(sum, 0.0, 1e-14);
}

TEST_F(DamageElements, DebugLevelAbove11PrintsTheSubMatrices) {
    element(2);
    comat = Comat{1.0, 0.0};
    // Level 11 is the last silent one: nothing may reach the listing before the level is raised to
    // 12.
    esdbg.mdbg = 11;
    run(2);
    EXPECT_EQ(listing(), "");
    esdbg.mdbg = 12;
    const Matrix k = matrix(2);
    run(24);
    const std::string l = listing();
    EXPECT_NE(l.find(" rigidite\n" + fformat("(1X,8E12.4)", k(1, 1), k(2, 1), k(3, 1), k(4, 1), k(5, 1), k(6, 1),
                                              k(7, 1), k(8, 1))[0]),
              std::string::npos)
        << l;
    // The 4 x 4 block is printed through without a break per column, so the first line of eight
    // values holds columns 1 and 2.
    EXPECT_NE(l.find(" diffusion\n" + fformat("(1X,8E12.4)", 4.0 / 6, -1.0 / 6, -2.0 / 6, -1.0 / 6, -1.0 / 6,
                                               4.0 / 6, -1.0 / 6, -2.0 / 6)[0]),
              std::string::npos)
        << l;
    // The debug level sits in a shared record, so it is put back to keep later calls quiet.
    esdbg.mdbg = 0;
}

TEST_F(DamageElements, LocalFrameTurnsOnlyTheDisplacements) {
    element(2);
    comat = Comat{1.0, 1.0};
    const Matrix plain2 = matrix(2), plain24 = matrix(24);
    // Node 1 in a frame turned by 90 degrees: its local x is the global y.
    c.nrep = 1;
    krep(1) = 1;
    vrep(1) = std::acos(0.0);
    const Matrix turned2 = matrix(2), turned24 = matrix(24);
    // In component order rows 1 and 5 are u_x and u_y of node 1, the pair that a quarter turn
    // exchanges.
    EXPECT_NEAR(turned2(1, 1), plain2(5, 5), 1e-14);
    EXPECT_NEAR(turned2(5, 5), plain2(1, 1), 1e-14);
    // Node 2 has no local frame and must keep its stiffness.
    EXPECT_NEAR(turned2(2, 2), plain2(2, 2), 1e-14);
    expect_block(
        turned24, 0, 0, ndle, ndle, [&](int32_t i, int32_t j) { return plain24(i, j); }, "integrity block kept");
}

} // namespace
} // namespace voran
