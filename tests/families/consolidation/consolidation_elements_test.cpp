// Element routines of the consolidation families 41 and 42 against known
// answers: the blocks of the unit square (four-node quadrilateral, E = 1,
// nu = 0, k = 1, gw = 10, s = 2, dt = 0.5) and of the unit cube, the skeleton
// block against the solid families' stiffness, the blocks and signs of every
// phase, the mid-side ties of the undrained phase, the products, the
// localisation in component-blocked order, the results of linear fields,
// the load vectors and the capacity stops.
#include "families/consolidation/consolidation.hpp"
#include "fe/family_routines.hpp"

#include "fe/shapes/shapes.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kPi = 3.141592653589793;
constexpr double kGw = 10.0, kPorosity = 0.3, kBeta = 0.2, kScale = 2.0, kDt = 0.5;

// A full square matrix by columns.
struct Matrix {
    int32_t n = 0;
    std::vector<double> v;
    double operator()(int32_t i, int32_t j) const { return v[std::size_t(i - 1 + (j - 1) * n)]; }
};

class ConsolidationElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    ConsolidationElements() : ElementWork(27, 108) {}
    ElementCall c;
    int32_t ndim = 2, nno = 0, ndle = 0, nu = 0;

    // The reference element of `type` mapped onto the unit square or cube,
    // moved by x0 along x; material model imod with E = 1, nu = 0 and the
    // hydraulic block gw, n, beta, permeabilities kx, ky[, kz], 0...; the
    // integration data set up.
    void element(const std::string &type, int32_t nnode, int32_t dim, int32_t imod = 1, int32_t inat = 1,
                 double x0 = 0.0) {
        ndim = dim;
        nno = nnode;
        ndle = (dim + 1) * nnode;
        nu = dim * nnode;
        codl.ndim = dim;
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = inat;
        vprop.fill(0.0);
        vprop(2) = 1.0;
        const int32_t j = hydraulic_slot(dim, imod, kprop.view());
        vprop(j) = kGw;
        vprop(j + 1) = kPorosity;
        vprop(j + 2) = kBeta;
        for (int32_t k = 0; k < dim; ++k) vprop(j + 3 + k) = 1.0;
        vprop(elem.ncm + 1) = 0.5;
        unit_element(type, nno, dim, x0);
        asse.nsym = 1;
        corgt = Corgt{};
        cock.scale = kScale;
        dynir.dt = kDt;
        modex.keyword = "LINE";
        nolint.icod = 1;
        c = element_call(1, nno, ndle, type);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
        if (ndim == 2)
            elem41(c);
        else
            elem42(c);
    }
    Matrix matrix(int32_t coupled, int32_t phase, int32_t icod = 2) {
        corgt.coupled = coupled;
        corgt.phase = phase;
        run(icod);
        Matrix m{ndle, std::vector<double>(std::size_t(ndle) * ndle)};
        for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) m.v[std::size_t(k - 1)] = vke(k);
        return m;
    }
    double x(int32_t n, int32_t d) const { return vcore(ndim * (n - 1) + d); }
};

void expect_block(const Matrix &a, int32_t r0, int32_t c0, int32_t rows, int32_t cols,
                  const std::function<double(int32_t, int32_t)> &want, const std::string &what, double tol = 1e-12) {
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= cols; ++j)
            EXPECT_NEAR(a(r0 + i, c0 + j), want(i, j), tol) << what << " (" << i << ", " << j << ")";
}

// ------------------------------------------------------------ skeleton

struct SolidCase {
    const char *name, *consolidation, *solid;
    int32_t nnode, ndim, inat;
    double x0;
};

class SkeletonBlocks : public ConsolidationElements, public ::testing::WithParamInterface<SolidCase> {};

TEST_P(SkeletonBlocks, EqualTheSolidStiffness) {
    const SolidCase &t = GetParam();
    element(t.consolidation, t.nnode, t.ndim, 1, t.inat, t.x0);
    const Matrix a = matrix(0, 0);
    testing::ElementWork solid(27, 81);
    solid.kprop = kprop;
    solid.vprop = vprop;
    solid.vcore = vcore;
    for (int32_t k = 1; k <= t.nnode; ++k) solid.nodes(k) = k;
    ElementCall s = solid.element_call(1, t.nnode, nu, t.solid);
    for (int32_t icod : {1, 2}) {
        s.icod = icod;
        for (int32_t k = 1; k <= nu; ++k) solid.kloce(k) = k;
        if (t.ndim == 2)
            elem01(s);
        else
            elem02(s);
    }
    expect_block(
        a, 0, 0, nu, nu, [&](int32_t i, int32_t j) { return solid.vke(i + int64_t(j - 1) * nu); }, t.consolidation);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SkeletonBlocks,
                         ::testing::Values(SolidCase{"Q4PlaneStrain", "CBQ4", "MBQ4", 4, 2, 1, 0.0},
                                           SolidCase{"Q4Axisymmetric", "CBQ4", "MBQ4", 4, 2, 2, 1.0},
                                           SolidCase{"Q4PlaneStress", "CBQ4", "MBQ4", 4, 2, 3, 0.0},
                                           SolidCase{"Q8PlaneStrain", "CBQ8", "MBQ8", 8, 2, 1, 0.0},
                                           SolidCase{"T6Axisymmetric", "CBT6", "MBT6", 6, 2, 2, 2.0},
                                           SolidCase{"H8", "CTH8", "MTH8", 8, 3, 1, 0.0},
                                           SolidCase{"H20", "CTH20", "MTH20", 20, 3, 1, 0.0}),
                         [](const ::testing::TestParamInfo<SolidCase> &i) { return std::string(i.param.name); });

// ------------------------------------------------------------ unit square

TEST_F(ConsolidationElements, FlowStorageAndCouplingOfTheUnitSquare) {
    element("CBQ4", 4, 2);
    const double h[4][4] = {{4, -1, -2, -1}, {-1, 4, -1, -2}, {-2, -1, 4, -1}, {-1, -2, -1, 4}};
    const double m[4][4] = {{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}};
    const Matrix uncoupled = matrix(0, 0);
    expect_block(
        uncoupled, 8, 8, 4, 4, [&](int32_t i, int32_t j) { return h[i - 1][j - 1] / 6.0; }, "H");
    expect_block(
        uncoupled, 0, 8, 8, 4, [](int32_t, int32_t) { return 0.0; }, "no coupling");
    expect_block(
        uncoupled, 8, 0, 4, 8, [](int32_t, int32_t) { return 0.0; }, "no coupling");

    // Step matrix: h-h = -s^2 (gw dt H + S), S = gw^2 n beta / 36 [...].
    const Matrix step = matrix(1, 0);
    const double storage = kGw * kGw * kPorosity * kBeta / 36.0;
    expect_block(
        step, 8, 8, 4, 4,
        [&](int32_t i, int32_t j) {
            return -kScale * kScale * (kGw * kDt * h[i - 1][j - 1] / 6.0 + storage * m[i - 1][j - 1]);
        },
        "step h-h");
    // u-h = -s C^T; the displacements (eps x, eps y) give C u = gw eps / 2.
    const double eps = 1e-3;
    for (int32_t j = 1; j <= 4; ++j) {
        double cu = 0.0;
        for (int32_t n = 1; n <= 4; ++n)
            for (int32_t d = 1; d <= 2; ++d) cu += -step((d - 1) * 4 + n, 8 + j) / kScale * eps * x(n, d);
        EXPECT_NEAR(cu, kGw * eps / 2.0, 1e-15) << "node " << j;
    }
    expect_block(
        step, 8, 0, 4, 8, [](int32_t, int32_t) { return 0.0; }, "step h-u");
    expect_block(
        step, 0, 0, 8, 8, [&](int32_t i, int32_t j) { return uncoupled(i, j); }, "step u-u");
}

TEST_F(ConsolidationElements, BlocksAndSignsOfEveryPhase) {
    element("CBQ4", 4, 2);
    const Matrix plain = matrix(0, 0);
    const Matrix step = matrix(1, 0);
    const auto K = [&](int32_t i, int32_t j) { return plain(i, j); };
    const auto H = [&](int32_t i, int32_t j) { return plain(8 + i, 8 + j); };
    // C(j, i) from the step matrix's u-h block -s C^T.
    const auto C = [&](int32_t j, int32_t i) { return -step(i, 8 + j) / kScale; };
    const auto zero = [](int32_t, int32_t) { return 0.0; };

    // Right-hand matrix, built as its transpose: [-K, 0; C, gw dt s H].
    const Matrix rhs = matrix(1, 1);
    expect_block(
        rhs, 0, 0, 8, 8, [&](int32_t i, int32_t j) { return -K(i, j); }, "rhs u-u");
    expect_block(rhs, 0, 8, 8, 4, zero, "rhs u-h");
    expect_block(
        rhs, 8, 0, 4, 8, [&](int32_t i, int32_t j) { return C(i, j); }, "rhs h-u");
    expect_block(
        rhs, 8, 8, 4, 4, [&](int32_t i, int32_t j) { return kGw * kDt * kScale * H(i, j); }, "rhs h-h");

    // Uncoupled: [K, 0; 0, H] in the right-hand phase too.
    const Matrix rhs_plain = matrix(0, 1);
    for (int32_t k = 0; k < 144; ++k) EXPECT_NEAR(rhs_plain.v[std::size_t(k)], plain.v[std::size_t(k)], 1e-14);

    // Module VUDI has no skeleton block in the right-hand matrix.
    modex.keyword = "VUDI";
    const Matrix vudi = matrix(1, 1);
    expect_block(vudi, 0, 0, 8, 8, zero, "VUDI u-u");
    expect_block(
        vudi, 8, 0, 4, 8, [&](int32_t i, int32_t j) { return C(i, j); }, "VUDI h-u");
    modex.keyword = "LINE";

    // Material model 3: no coupling in the step matrix; under option 62 of
    // the right-hand phase only s C.
    element("CBQ4", 4, 2, 3);
    const Matrix step3 = matrix(1, 0);
    expect_block(step3, 0, 8, 8, 4, zero, "model 3 step u-h");
    expect_block(step3, 0, 0, 8, 8, K, "model 3 step u-u");
    const Matrix only = matrix(1, 1, 62);
    expect_block(only, 0, 0, 8, 8, zero, "62 u-u");
    expect_block(only, 0, 8, 8, 4, zero, "62 u-h");
    expect_block(only, 8, 8, 4, 4, zero, "62 h-h");
    expect_block(
        only, 8, 0, 4, 8, [&](int32_t i, int32_t j) { return kScale * C(i, j); }, "62 h-u");
}

// In plane stress the element is a slab of the group's thickness: the
// flow, storage and coupling blocks carry it as the stiffness does, so that
// every block of every phase doubles with the thickness.
TEST_F(ConsolidationElements, PlaneStressBlocksAllCarryTheThickness) {
    for (const auto &[coupled, phase] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << "coupled " << coupled << ", phase " << phase);
        element("CBQ4", 4, 2, 1, 3);
        vprop(elem.ncm + 1) = 1.0;
        const Matrix one = matrix(coupled, phase);
        vprop(elem.ncm + 1) = 2.0;
        const Matrix two = matrix(coupled, phase);
        expect_block(
            two, 0, 0, 12, 12, [&](int32_t i, int32_t j) { return 2.0 * one(i, j); }, "t = 2 against t = 1");
    }
}

TEST_F(ConsolidationElements, AxisymmetryWeighsBy2PiR) {
    const double r0 = 3.0, eps = 1e-3;
    element("CBQ4", 4, 2, 1, 2, r0);
    const Matrix step = matrix(1, 0);
    const Matrix plain = matrix(0, 0);
    // The sum of S is gw^2 n beta int 2 pi r dA; of C u with u = eps (r, z)
    // (volumetric strain 3 eps), gw 3 eps int 2 pi r dA.
    const double area = 2.0 * kPi * (r0 + 0.5);
    double s_sum = 0.0, cu_sum = 0.0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
            s_sum += -step(8 + i, 8 + j) / (kScale * kScale) - kGw * kDt * plain(8 + i, 8 + j);
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t n = 1; n <= 4; ++n)
            for (int32_t d = 1; d <= 2; ++d) cu_sum += -step((d - 1) * 4 + n, 8 + j) / kScale * eps * x(n, d);
    EXPECT_NEAR(s_sum, kGw * kGw * kPorosity * kBeta * area, 1e-12);
    EXPECT_NEAR(cu_sum, kGw * 3.0 * eps * area, 1e-14);
    // H of a head h = z: the flux k dh/dz 2 pi r through the top and the
    // bottom, int 2 pi r N over each face.
    for (int32_t i = 1; i <= 4; ++i) {
        double hz = 0.0;
        for (int32_t j = 1; j <= 4; ++j) hz += plain(8 + i, 8 + j) * x(j, 2);
        const double face = 2.0 * kPi * (x(i, 1) == r0 ? r0 / 2.0 + 1.0 / 6.0 : r0 / 2.0 + 1.0 / 3.0);
        EXPECT_NEAR(hz, x(i, 2) == 0.0 ? -face : face, 1e-12) << i;
    }
}

// ------------------------------------------------------------ undrained phase

TEST_F(ConsolidationElements, UndrainedPhaseTiesTheMidSideHeads) {
    element("CBQ8", 8, 2);
    const Matrix step = matrix(1, 0);
    double a = 0.0;
    for (int32_t i = 1; i <= 16; ++i)
        for (int32_t j = 1; j <= 8; ++j) a = std::max(a, std::fabs(step(i, 16 + j) / kScale));
    ASSERT_GT(a, 0.0);
    // R = sum over the edges of t t^T, t = 1 at the corners, -2 at the middle.
    const int32_t edges[4][3] = {{1, 2, 5}, {2, 3, 6}, {3, 4, 7}, {4, 1, 8}};
    double r[8][8] = {};
    for (const auto &e : edges) {
        const double t[3] = {1.0, 1.0, -2.0};
        for (int32_t p = 0; p < 3; ++p)
            for (int32_t q = 0; q < 3; ++q) r[e[p] - 1][e[q] - 1] += t[p] * t[q];
    }
    const Matrix undrained = matrix(1, -1);
    expect_block(
        undrained, 16, 16, 8, 8, [&](int32_t i, int32_t j) { return a * r[i - 1][j - 1]; }, "a R");
    expect_block(
        undrained, 0, 16, 16, 8, [&](int32_t i, int32_t j) { return step(i, 16 + j); }, "-s C^T");
    expect_block(
        undrained, 0, 0, 16, 16, [&](int32_t i, int32_t j) { return step(i, j); }, "K");
    // Uncoupled: the tie block is multiplied by a = 0.
    const Matrix plain = matrix(0, -1);
    expect_block(
        plain, 16, 16, 8, 8, [](int32_t, int32_t) { return 0.0; }, "uncoupled ties");
    expect_block(
        plain, 0, 16, 16, 8, [](int32_t, int32_t) { return 0.0; }, "uncoupled u-h");
}

TEST_F(ConsolidationElements, UndrainedPhaseRefusesShapesWithoutMidSides) {
    element("CBQ4", 4, 2);
    corgt.coupled = 1;
    corgt.phase = -1;
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
    EXPECT_NE(status_file().find("601"), std::string::npos);
    const std::string out = listing() + screen();
    EXPECT_NE(out.find("not expected"), std::string::npos) << out;
    EXPECT_NE(out.find("RIG41"), std::string::npos) << out;
}

// ------------------------------------------------------------ packing, products

TEST_F(ConsolidationElements, PackingLocalisationAndProducts) {
    element("CBQ4", 4, 2);
    const Matrix step = matrix(1, 0);
    // Phase 0 under a symmetric assembly: packed upper triangle, and the
    // localisation in component-blocked order.
    asse.nsym = 0;
    for (int32_t k = 1; k <= 12; ++k) kloce(k) = 100 + k;
    corgt.coupled = 1;
    corgt.phase = 0;
    c.icod = 2;
    elem41(c);
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_NEAR(vke(j * (j - 1) / 2 + i), step(i, j), 1e-14) << i << ", " << j;
    for (int32_t k = 1; k <= 3; ++k)
        for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(kloce((k - 1) * 4 + n), 100 + (n - 1) * 3 + k);

    // Option 6: the unknowns regrouped by components, vfe = A u.
    std::vector<double> u(12);
    for (int32_t k = 1; k <= 12; ++k) vdle(k) = u[std::size_t(k - 1)] = 0.1 * k * k;
    run(6);
    for (int32_t i = 1; i <= 12; ++i) {
        double want = 0.0;
        for (int32_t n = 1; n <= 4; ++n)
            for (int32_t k = 1; k <= 3; ++k) want += step(i, (k - 1) * 4 + n) * u[std::size_t((n - 1) * 3 + k - 1)];
        EXPECT_NEAR(vfe(i), want, 1e-12) << i;
    }
    EXPECT_EQ(vdle(2), u[3]) << "u_x of node 2";

    // Options 61 and 62 in the right-hand phase: the full matrix, the head
    // rows taking only the head part of their column.
    const Matrix rhs = matrix(1, 1);
    for (int32_t k = 1; k <= 12; ++k) vdle(k) = u[std::size_t(k - 1)];
    run(61);
    for (int32_t i = 1; i <= 12; ++i) {
        double want = 0.0;
        for (int32_t k = (i <= 8 ? 1 : 9); k <= 12; ++k) {
            const int32_t n = (k - 1) % 4 + 1, comp = (k - 1) / 4 + 1;
            want += rhs(k, i) * u[std::size_t((n - 1) * 3 + comp - 1)];
        }
        EXPECT_NEAR(vfe(i), want, 1e-12) << i;
    }
    // The right-hand matrix stays full under a symmetric assembly.
    run(2);
    for (int32_t k = 1; k <= 144; ++k) EXPECT_EQ(vke(k), rhs.v[std::size_t(k - 1)]);
}

// Options 61 and 62 take the full matrix in every phase, option 6 the
// matrix as built, whatever the storage of the assembly.
TEST_F(ConsolidationElements, ProductsOfEveryPhaseUseTheFullMatrix) {
    element("CBQ4", 4, 2);
    asse.nsym = 0;
    std::vector<double> u(12);
    for (int32_t k = 1; k <= 12; ++k) u[std::size_t(k - 1)] = std::cos(0.4 * k);
    const auto blocked = [&](int32_t k) { return u[std::size_t(((k - 1) % 4) * 3 + (k - 1) / 4)]; };
    for (int32_t phase : {0, 1}) {
        asse.nsym = 1;
        const Matrix a = matrix(1, phase);
        asse.nsym = 0;
        for (int32_t k = 1; k <= 12; ++k) vdle(k) = u[std::size_t(k - 1)];
        run(61);
        for (int32_t i = 1; i <= 12; ++i) {
            double want = 0.0;
            for (int32_t k = (i <= 8 ? 1 : 9); k <= 12; ++k) want += a(k, i) * blocked(k);
            EXPECT_NEAR(vfe(i), want, 1e-12) << "phase " << phase << " row " << i;
        }
        for (int32_t k = 1; k <= 12; ++k) vdle(k) = u[std::size_t(k - 1)];
        run(6);
        for (int32_t i = 1; i <= 12; ++i) {
            double want = 0.0;
            for (int32_t k = 1; k <= 12; ++k) want += a(i, k) * blocked(k);
            EXPECT_NEAR(vfe(i), want, 1e-12) << "phase " << phase << " row " << i;
        }
    }
}

// A node with a local frame: the lower triangle is completed from the upper
// one before the right-hand phase is transposed, so its coupling stands in
// both off-diagonal blocks; a quarter turn exchanges the node's directions.
TEST_F(ConsolidationElements, LocalFramesCompleteAndTurnTheMatrix) {
    element("CBQ4", 4, 2);
    const Matrix plain = matrix(1, 1);
    c.nrep = 1;
    krep(1) = 1;
    vrep(1) = 0.0;
    const Matrix framed = matrix(1, 1);
    expect_block(framed, 8, 0, 4, 8, [&](int32_t i, int32_t j) { return plain(8 + i, j); }, "h-u");
    expect_block(framed, 0, 8, 8, 4, [&](int32_t i, int32_t j) { return plain(8 + j, i); }, "u-h");
    vrep(1) = kPi / 2.0;
    const Matrix turned = matrix(1, 1);
    EXPECT_NEAR(turned(1, 1), plain(5, 5), 1e-12);
    EXPECT_NEAR(turned(5, 5), plain(1, 1), 1e-12);
    EXPECT_NEAR(turned(2, 2), plain(2, 2), 1e-12);
    EXPECT_NEAR(turned(9, 9), plain(9, 9), 1e-12);
}

TEST_F(ConsolidationElements, DebugLevelPrintsTheBlocks) {
    element("CBQ4", 4, 2);
    esdbg.mdbg = 5;
    matrix(1, 0);
    const std::string l = listing();
    for (const char *title : {"rigidite", "permeabilite ou incompressibilite", "compressibilite", "couplage"})
        EXPECT_NE(l.find(title), std::string::npos) << title << "\n" << l;
}

// ------------------------------------------------------------ 3D

TEST_F(ConsolidationElements, BlocksOfTheUnitCube) {
    element("CTH8", 8, 3);
    const Matrix plain = matrix(0, 0);
    const Matrix step = matrix(1, 0);
    // H h for h = x: the flux k through the faces x = 0 and x = 1, a quarter
    // per node.
    for (int32_t i = 1; i <= 8; ++i) {
        double hx = 0.0;
        for (int32_t j = 1; j <= 8; ++j) hx += plain(24 + i, 24 + j) * x(j, 1);
        EXPECT_NEAR(hx, x(i, 1) == 0.0 ? -0.25 : 0.25, 1e-13) << i;
    }
    // S: gw^2 n beta times the mass matrix of the unit cube (1/27 on the
    // diagonal, all its terms summing to 1).
    const double storage = kGw * kGw * kPorosity * kBeta;
    double sum = 0.0;
    const auto S = [&](int32_t i, int32_t j) {
        return -step(24 + i, 24 + j) / (kScale * kScale) - kGw * kDt * plain(24 + i, 24 + j);
    };
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_NEAR(S(i, i), storage / 27.0, 1e-13);
        for (int32_t j = 1; j <= 8; ++j) sum += S(i, j);
    }
    EXPECT_NEAR(sum, storage, 1e-12);
    // C u = gw 3 eps / 8 for u = eps (x, y, z).
    const double eps = 1e-3;
    for (int32_t j = 1; j <= 8; ++j) {
        double cu = 0.0;
        for (int32_t n = 1; n <= 8; ++n)
            for (int32_t d = 1; d <= 3; ++d) cu += -step((d - 1) * 8 + n, 24 + j) / kScale * eps * x(n, d);
        EXPECT_NEAR(cu, kGw * 3.0 * eps / 8.0, 1e-15) << j;
    }
    // The right-hand matrix of family 42 keeps the storage, times s.
    const Matrix rhs = matrix(1, 1);
    expect_block(
        rhs, 24, 24, 8, 8,
        [&](int32_t i, int32_t j) { return kGw * kDt * kScale * plain(24 + i, 24 + j) - kScale * S(i, j); },
        "3D rhs h-h");
    expect_block(
        rhs, 24, 0, 8, 24, [&](int32_t i, int32_t j) { return -step(j, 24 + i) / kScale; }, "3D rhs h-u");
    expect_block(
        rhs, 0, 0, 24, 24, [&](int32_t i, int32_t j) { return -plain(i, j); }, "3D rhs u-u");
    // Option 62 builds its matrix as 61 does.
    for (int32_t k = 1; k <= 32; ++k) vdle(k) = 0.01 * k;
    run(61);
    const std::vector<double> r61(vfe.data(), vfe.data() + 32);
    for (int32_t k = 1; k <= 32; ++k) vdle(k) = 0.01 * k;
    vke.fill(5.0);
    run(62);
    for (int32_t k = 1; k <= 32; ++k) EXPECT_EQ(vfe(k), r61[std::size_t(k - 1)]) << k;
}

TEST_F(ConsolidationElements, UndrainedTiesOfTheTwentyNodeBrick) {
    element("CTH20", 20, 3);
    vprop(6) = 0.0; // beta 0: no storage in the tie block
    const Matrix undrained = matrix(1, -1);
    const Matrix step = matrix(1, 0);
    double a = 0.0;
    for (int32_t i = 1; i <= 60; ++i)
        for (int32_t j = 1; j <= 20; ++j) a = std::max(a, std::fabs(step(i, 60 + j) / kScale));
    // Twelve edges of |t|^2 = 6; a linear head field is not tied.
    double trace = 0.0;
    for (int32_t i = 1; i <= 20; ++i) {
        trace += undrained(60 + i, 60 + i);
        double th = 0.0;
        for (int32_t j = 1; j <= 20; ++j)
            th += undrained(60 + i, 60 + j) * (1.0 + x(j, 1) - 2.0 * x(j, 2) + 3.0 * x(j, 3));
        EXPECT_NEAR(th, 0.0, 1e-12 * a) << i;
    }
    EXPECT_NEAR(trace, 72.0 * a, 1e-12 * a);

    element("CTH8", 8, 3);
    corgt.coupled = 1;
    corgt.phase = -1;
    EXPECT_EQ(exit_status_of([&] { run(2); }), 1);
    EXPECT_NE(status_file().find("601"), std::string::npos);
    EXPECT_NE((listing() + screen()).find("RIG42"), std::string::npos);
}

// ------------------------------------------------------------ results

// Displacements u = B x + a and heads h = g . x + h0 at the nodes, in node order.
void linear_fields(ConsolidationElements &t, FArray<double> &vdle, const double *b, const double *g, int32_t ndim,
                   int32_t nno, const std::function<double(int32_t, int32_t)> &x) {
    for (int32_t n = 1; n <= nno; ++n) {
        for (int32_t i = 1; i <= ndim; ++i) {
            double u = 0.01 * i;
            for (int32_t j = 1; j <= ndim; ++j) u += b[(i - 1) * ndim + j - 1] * x(n, j);
            vdle((n - 1) * (ndim + 1) + i) = u;
        }
        double h = 5.0;
        for (int32_t j = 1; j <= ndim; ++j) h += g[j - 1] * x(n, j);
        vdle((n - 1) * (ndim + 1) + ndim + 1) = h;
    }
    (void)t;
}

TEST_F(ConsolidationElements, NodalResultsOfLinearFields) {
    element("CBQ8", 8, 2);
    vprop(2) = 200.0;
    vprop(3) = 0.25;
    vprop(7) = 2.0; // KX
    vprop(8) = 3.0; // KY
    vprop(9) = 0.5; // KXY
    const double b[4] = {1e-3, 4e-4, -2e-4, -5e-4}, g[2] = {0.3, -0.7};
    linear_fields(*this, vdle, b, g, 2, 8, [&](int32_t n, int32_t d) { return x(n, d); });
    vlong.fill(-1.0);
    run(7);
    EXPECT_EQ(cont.ncomp, 8);
    const double lam = 200.0 * 0.25 / (1.25 * 0.5), mu = 200.0 / 2.5;
    const double exx = b[0], eyy = b[3], gxy = b[1] + b[2];
    const double vx = -(2.0 * g[0] + 0.5 * g[1]), vy = -(0.5 * g[0] + 3.0 * g[1]);
    for (int32_t n = 1; n <= 8; ++n) {
        const int64_t r = (n - 1) * 8;
        EXPECT_NEAR(vpts(r + 1), (lam + 2 * mu) * exx + lam * eyy, 1e-12) << n;
        EXPECT_NEAR(vpts(r + 2), lam * exx + (lam + 2 * mu) * eyy, 1e-12) << n;
        EXPECT_NEAR(vpts(r + 3), mu * gxy, 1e-12) << n;
        EXPECT_NEAR(vpts(r + 4), lam * (exx + eyy), 1e-12) << n;
        EXPECT_NEAR(vpts(r + 5), g[0], 1e-12) << n;
        EXPECT_NEAR(vpts(r + 6), g[1], 1e-12) << n;
        EXPECT_NEAR(vpts(r + 7), vx, 1e-12) << n;
        EXPECT_NEAR(vpts(r + 8), vy, 1e-12) << n;
        // The state vector receives the velocities, node after node.
        EXPECT_NEAR(vlong(2 * n - 1), vx, 1e-12) << n;
        EXPECT_NEAR(vlong(2 * n), vy, 1e-12) << n;
    }
    // A module without state vectors (one word) keeps its word.
    FArray<double> one(1);
    one(1) = -1.0;
    c.vlong = one.view();
    run(7);
    EXPECT_EQ(one(1), -1.0);
    EXPECT_NEAR(vpts(7), vx, 1e-12);
}

TEST_F(ConsolidationElements, NodalResultsOfLinearFieldsIn3d) {
    element("CTH20", 20, 3);
    vprop(3) = 0.2;
    const double b[9] = {1e-3, 4e-4, 2e-4, -2e-4, -5e-4, 3e-4, 1e-4, -3e-4, 6e-4}, g[3] = {0.3, -0.7, 0.2};
    linear_fields(*this, vdle, b, g, 3, 20, [&](int32_t n, int32_t d) { return x(n, d); });
    run(7);
    EXPECT_EQ(cont.ncomp, 12);
    const double lam = 0.2 / (1.2 * 0.6), mu = 1.0 / 2.4, ev = b[0] + b[4] + b[8];
    for (int32_t n = 1; n <= 20; ++n) {
        const int64_t r = (n - 1) * 12;
        EXPECT_NEAR(vpts(r + 1), lam * ev + 2 * mu * b[0], 1e-12) << n;
        EXPECT_NEAR(vpts(r + 3), lam * ev + 2 * mu * b[8], 1e-12) << n;
        EXPECT_NEAR(vpts(r + 4), mu * (b[1] + b[3]), 1e-12) << n;
        for (int32_t i = 1; i <= 3; ++i) {
            EXPECT_NEAR(vpts(r + 6 + i), g[i - 1], 1e-12) << n;
            EXPECT_NEAR(vpts(r + 9 + i), -g[i - 1], 1e-12) << n;
        }
    }
}

TEST_F(ConsolidationElements, PointOptions) {
    element("CBQ8", 8, 2);
    // Nodal initial stresses to the points of the reduced rule (4 points);
    // points 5 to 9 get zeros: no nodal value passes for the stress of a
    // point the rule does not have.
    pint.npg_max = 9;
    nolint.icod = 11;
    vpts.fill(0.0);
    for (int32_t n = 1; n <= 8; ++n)
        for (int32_t i = 1; i <= 4; ++i) vpts((n - 1) * 8 + i) = n <= 4 ? 10.0 * i : 100.0 * n + i;
    run(73);
    for (int32_t p = 5; p <= 9; ++p)
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vpts((p - 1) * 8 + i), 0.0) << p;
    // Uniform nodal stresses interpolate to themselves.
    for (int32_t n = 1; n <= 8; ++n)
        for (int32_t i = 1; i <= 4; ++i) vpts((n - 1) * 8 + i) = 10.0 * i;
    run(73);
    for (int32_t p = 1; p <= 4; ++p)
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vpts((p - 1) * 8 + i), 10.0 * i, 1e-12);

    // Stresses of a linear field at the points of the full rule, then to
    // the nodes.
    nolint.icod = 1;
    const double b[4] = {1e-3, 0.0, 0.0, -5e-4}, g[2] = {0.0, 1.0};
    linear_fields(*this, vdle, b, g, 2, 8, [&](int32_t n, int32_t d) { return x(n, d); });
    run(71);
    for (int32_t p = 1; p <= 9; ++p) {
        EXPECT_NEAR(vpts((p - 1) * 8 + 1), b[0], 1e-12) << p;
        EXPECT_NEAR(vpts((p - 1) * 8 + 2), b[3], 1e-12) << p;
    }
    vlong.fill(0.0);
    run(72);
    EXPECT_EQ(cont.nsig, 72);
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_NEAR(vpts((n - 1) * 8 + 1), b[0], 1e-12) << n;
        EXPECT_NEAR(vpts((n - 1) * 8 + 2), b[3], 1e-12) << n;
        EXPECT_NEAR(vpts((n - 1) * 8 + 6), g[1], 1e-12) << n;
        EXPECT_NEAR(vpts((n - 1) * 8 + 8), -1.0, 1e-12) << n;
    }
}

TEST_F(ConsolidationElements, PointOptionsStopBeyondTheirCapacity) {
    for (int32_t icod : {71, 72, 73}) {
        element("CBQ8", 8, 2);
        pint.npg_max = 10;
        EXPECT_EQ(exit_status_of([&] { run(icod); }), 1) << icod;
        EXPECT_NE(status_file().find("801"), std::string::npos) << icod;
    }
}

TEST_F(ConsolidationElements, ExtrapolationNeedsRoomInTheStateVector) {
    element("CBQ8", 8, 2);
    pint.npg_max = 9;
    FArray<double> small(100);
    c.vlong = small.view();
    EXPECT_EQ(exit_status_of([&] { run(72); }), 1);
    EXPECT_NE(status_file().find("801"), std::string::npos);
}

TEST_F(ConsolidationElements, ElementsLargerThanTheFamilyStop) {
    codl.ndim = 2;
    c = element_call(1, 10, 30, "CBT10");
    c.icod = 1;
    EXPECT_EQ(exit_status_of([&] { elem41(c); }), 1);
    EXPECT_NE(status_file().find("801"), std::string::npos);
    EXPECT_EQ(plas.imet, 1);
}

// ------------------------------------------------------------ loads

TEST_F(ConsolidationElements, LoadVectorsOfTheUnitSquare) {
    element("CBQ4", 4, 2);
    // Water column: -sum_j C(j, i) z_j with z = y: -gw int y div N_i, the
    // head positions left as they were.
    verti = Verti{0.0, 1.0, 0.0};
    vfe.fill(7.0);
    run(63);
    const double fx[4] = {1.0 / 6, -1.0 / 6, -1.0 / 3, 1.0 / 3}, fy[4] = {0.25, 0.25, -0.25, -0.25};
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(vfe(3 * n - 2), kGw * fx[n - 1], 1e-13) << n;
        EXPECT_NEAR(vfe(3 * n - 1), kGw * fy[n - 1], 1e-13) << n;
        EXPECT_EQ(vfe(3 * n), 7.0) << n;
    }
    // Body forces (0, -2): a quarter per node.
    vlong(1) = 0.0;
    vlong(2) = -2.0;
    vfe.fill(7.0);
    run(8);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(vfe(3 * n - 2), 0.0, 1e-14);
        EXPECT_NEAR(vfe(3 * n - 1), -0.5, 1e-14);
        EXPECT_EQ(vfe(3 * n), 7.0);
    }
    // Initial stresses sxx = 1 at the nodes: -int B^T sigma, +-1/2 in x.
    vpts.fill(0.0);
    for (int32_t n = 1; n <= 4; ++n) vpts((n - 1) * 8 + 1) = 1.0;
    run(9);
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_NEAR(vfe(3 * n - 2), x(n, 1) == 0.0 ? 0.5 : -0.5, 1e-14) << n;
        EXPECT_NEAR(vfe(3 * n - 1), 0.0, 1e-14) << n;
    }
}

// Every node of a nine-node element takes its share: the corners 1/36,
// the mid-sides 4/36 and the centre 16/36 of the load.
TEST_F(ConsolidationElements, BodyForcesReachTheCentreNode) {
    element("CBQ9", 9, 2);
    vlong(1) = 0.0;
    vlong(2) = -36.0;
    run(8);
    for (int32_t n = 1; n <= 9; ++n) EXPECT_NEAR(vfe(3 * n - 1), n <= 4 ? -1.0 : n <= 8 ? -4.0 : -16.0, 1e-12) << n;
}

TEST_F(ConsolidationElements, BodyForcesOfTheUnitCube) {
    element("CTH8", 8, 3);
    vlong(1) = 0.0;
    vlong(2) = 0.0;
    vlong(3) = -8.0;
    vfe.fill(7.0);
    run(8);
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_NEAR(vfe(4 * n - 1), -1.0, 1e-14);
        EXPECT_EQ(vfe(4 * n), 7.0);
    }
}

// ------------------------------------------------------------ set-up, passes

TEST_F(ConsolidationElements, IntegrationSums) {
    element("CBQ4", 4, 2);
    EXPECT_EQ(c.npi, 4);
    // Weights 1; B sums to the mass matrix of the reference square.
    const int64_t b = 4 + 16 + 32 + 40;
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vint(k), 1.0);
    EXPECT_NEAR(vint(b + 1), 4.0 / 9.0, 1e-13);
    EXPECT_NEAR(vint(b + 2), 2.0 / 9.0, 1e-13);
    EXPECT_NEAR(vint(b + 3), 1.0 / 9.0, 1e-13);
    // A of the pair (1, 1): int (dN1/dxi)^2 = 1/3.
    EXPECT_NEAR(vint(4 + 16 + 32 + 1), 1.0 / 3.0, 1e-13);
    // A one-point rule: w times the products at the point.
    FArray<double> w(1), n(4), dn(8), a(40), bb(10), cc(32), xi(1), eta(1);
    w(1) = 4.0;
    int41(nodes.view(), w.view(), n.view(), dn.view(), a.view(), bb.view(), cc.view(), xi.view(), eta.view(), 4, 1,
          "CBQ4    ");
    for (int32_t k = 1; k <= 10; ++k) EXPECT_NEAR(bb(k), 0.25, 1e-15);
    EXPECT_NEAR(a(1), 4.0 / 16.0, 1e-15);
    // C: w N_i dN_j/dxi_a, node j outer; dN1/dxi = -1/4 at the centre.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(cc(2 * (i - 1) + 1), -0.25, 1e-15) << i;
}

TEST_F(ConsolidationElements, DepthValuesOfModel34) {
    element("CBQ4", 4, 2);
    pint.npg_max = 4;
    cont.nsig = 32;
    FArray<double> vn(4), vdn(8), sv(100);
    vprop(22) = 1.0;
    vprop(23) = 20.0;
    sv.fill(-1.0);
    int32_t npi = 0;
    inisp0(nodes.view(), vprop.view(), vcore.view(), vn.view(), vdn.view(), sv.view(), 4, npi, "CBQ4    ");
    EXPECT_EQ(npi, 4);
    const double lo = (1.0 - 1.0 / std::sqrt(3.0)) / 2.0;
    for (int32_t p = 1; p <= 4; ++p) {
        const double y = p % 2 == 1 ? lo : 1.0 - lo;
        EXPECT_NEAR(sv(4 + 64 + p), (1.0 - y) * 20.0, 1e-12) << p;
    }
    // Nodes at the reference level: zeros.
    for (int32_t k = 1; k <= 4; ++k) vcore(2 * k) = 1.0;
    inisp0(nodes.view(), vprop.view(), vcore.view(), vn.view(), vdn.view(), sv.view(), 4, npi, "CBQ4    ");
    for (int32_t p = 1; p <= 4; ++p) EXPECT_EQ(sv(68 + p), 0.0);
}

// ------------------------------------------------- VUDI element residual

class VudiResidual : public ConsolidationElements {
  protected:
    // A CBQ4 of the unit square whose point stresses (2 NSIG a point) hold
    // sxx, syy, sxy, szz at every one of its 4 points; the state vector
    // filled with 7.
    void stressed(int32_t inat, double sxx, double syy, double sxy, int32_t imod = 1) {
        element("CBQ4", 4, 2, imod, inat);
        pint.npg_max = 4;
        plas.npg = 4;
        cont.nsig = 8 * 4;
        pinl.value = 2 * cont.nsig + 16;
        vpts.fill(0.0);
        vlong.fill(7.0);
        for (int32_t p = 1; p <= 4; ++p) {
            vpts(8 * (p - 1) + 1) = sxx;
            vpts(8 * (p - 1) + 2) = syy;
            vpts(8 * (p - 1) + 3) = sxy;
        }
        vfe.fill(0.0);
        vdle.fill(0.0);
    }
    // The force of node n in direction d (heads at every third entry).
    double force(int32_t n, int32_t d) const { return vfe(3 * (n - 1) + d); }
};

TEST_F(VudiResidual, ZeroStressesGiveAZeroVectorAndZeroStartStresses) {
    stressed(1, 0.0, 0.0, 0.0);
    run(50);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
    for (int32_t p = 1; p <= 4; ++p)
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vlong(8 * (p - 1) + i), 0.0);
    // Internal variables and scalars untouched.
    EXPECT_EQ(vlong(cont.nsig + 1), 7.0);
    EXPECT_EQ(vlong(2 * cont.nsig + 1), 7.0);
}

// A uniform sxx on the unit square: the integral of B-transpose sigma puts
// -sxx / 2 on the nodes of x = 0 and +sxx / 2 on those of x = 1, times the
// thickness in plane stress.
TEST_F(VudiResidual, UniformStressGivesTheEdgeForcesScaledByThicknessInPlaneStress) {
    for (int32_t inat : {1, 3}) {
        stressed(inat, 6.0, 0.0, 0.0);
        const double thickness = inat == 3 ? vprop(elem.ncm + 1) : 1.0;
        run(50);
        for (int32_t n = 1; n <= 4; ++n) {
            const double side = vcore(2 * (n - 1) + 1) == 0.0 ? -1.0 : 1.0;
            EXPECT_NEAR(force(n, 1), side * 3.0 * thickness, 1e-12) << inat << " node " << n;
            EXPECT_NEAR(force(n, 2), 0.0, 1e-12);
            EXPECT_EQ(force(n, 3), 0.0);
        }
    }
}

// An elastic increment under option 51: the law returns what it was handed,
// so no force; the stresses grow by E times the strain (E = 1, nu = 0).
TEST_F(VudiResidual, ElasticIncrementUpdatesTheStressesWithoutForce) {
    stressed(1, 2.0, 0.0, 0.0);
    for (int32_t n = 1; n <= 4; ++n) vdle(3 * (n - 1) + 1) = 0.01 * vcore(2 * (n - 1) + 1);
    run(51);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-14) << i;
    for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(vpts(8 * (p - 1) + 1), 2.01, 1e-12) << p;
    EXPECT_EQ(cont.nsig, 32);
}

// The initialisation starts the law from the element's stresses, once.
TEST_F(VudiResidual, ConstitutiveInitialisationKeepsTheStressesAndLeavesTheVectorAlone) {
    stressed(1, 2.0, -1.0, 0.5, 10);
    vprop(4) = 100.0; // cohesion: the state is elastic
    vfe.fill(5.0);
    run(74);
    EXPECT_EQ(vfe(1), 5.0);
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_DOUBLE_EQ(vpts(8 * (p - 1) + 1), 2.0) << p;
        EXPECT_DOUBLE_EQ(vpts(8 * (p - 1) + 2), -1.0) << p;
        EXPECT_DOUBLE_EQ(vlong(8 * (p - 1) + 1), 2.0) << p;
    }
}

// A toolbox group of S-Clay1 keeps seven variables a point (pm and the six
// words of its anisotropy): the start-up pass of VUDI writes them all into
// the element's state, not only the first four.
TEST_F(VudiResidual, ToolboxVariablesBeyondTheFourScalarsAreKept) {
    stressed(1, -60.0, -40.0, 0.0);
    for (int32_t p = 1; p <= 4; ++p) vpts(8 * (p - 1) + 4) = -40.0;
    testing::GroupWork group(2);
    group.two_elements(1, "CBQ4    ");
    tvplas = Tvplas{};
    data("10000 1\nELAS 0 1.E4 0.3\nCRT 26 1.1 30. 0.6\nECR 1 0.2 0.05 1. 40.\n"
         "HYDR 1 10. 0.3 0.2 1. 1. 0.\nNEXT\n");
    GroupReaderCall rc = group.reader_call(1);
    prel41(rc);
    ASSERT_EQ(group.kprop(1), 10000);
    ASSERT_GE(tvplas.nvar, 7);
    for (int32_t k = 1; k <= 50; ++k) kprop(k) = group.kprop(k);
    for (int32_t k = 1; k < elem.ncm; ++k) vprop(k) = group.vprop(k);
    inikbo(kprop.view(), vprop.view(), 2);
    pint.npg_max = plas.npg = 4;
    plas.imet = 1;
    cont.nsig = 8 * 4;
    pinl.value = 2 * cont.nsig + tvplas.nvar * 4;
    modex.keyword = "VUDI";
    dynir.time = dynir.t0 = 0.0;
    vlong.fill(7.0);
    run(74);
    // Variable k of the mechanism at point p: word 2 C1 + p + (ioff + k - 1) 4;
    // pm from the stress, then alpha (11, 22, 33, 12, 23, 13) of K0 = 0.6
    // in plane strain.
    int32_t ioff = 0;
    var000(kprop.view(), FView<double>(), vlong.view(), 1, FView<double>(), 2, 1, ioff, -1);
    const double mu = 3 * (1 - 0.6) / (2 * 0.6 + 1), v = 2 * (1.1 * 1.1 - mu * mu) / 9 - 2 * mu / 3;
    const double alpha[6] = {-v / 2, -v / 2, v, 0, 0, 0};
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_GE(vlong(64 + p + 4 * ioff), 30.0) << p;
        for (int32_t k = 2; k <= 7; ++k)
            EXPECT_NEAR(vlong(64 + p + (ioff + k - 1) * 4), alpha[k - 2], 1e-12) << p << " " << k;
    }
}

// A toolbox group of elastic law 0 (read by the group reader) gives the
// coupled matrix and the point stresses of model 1 with the same data.
TEST_F(ConsolidationElements, ToolboxElasticGroupGivesTheMatricesOfModel1) {
    struct Case {
        const char *type;
        int32_t nnode, dim, inat;
        const char *group;
    };
    const Case cases[] = {
        {"CBQ8", 8, 2, 1, "10000 1\nELAS 0 1. 0.3\nHYDR 1 10. 0.3 0.2 1. 1. 0.\nNEXT\n"},
        {"CBQ4", 4, 2, 2, "10000 2\nELAS 0 1. 0.3\nHYDR 1 10. 0.3 0.2 1. 1. 0.\nNEXT\n"},
        {"CTH8", 8, 3, 1, "10000\nELAS 0 1. 0.3\nHYDR 1 10. 0.3 0.2 1. 1. 1. 0. 0. 0.\nNEXT\n"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.type);
        const double b[9] = {1e-3, 4e-4, 2e-4, -2e-4, -5e-4, 3e-4, 1e-4, -3e-4, 6e-4}, g[3] = {0.3, -0.7, 0.2};
        const auto stresses = [&] {
            linear_fields(*this, vdle, b, g, t.dim, t.nnode, [&](int32_t n, int32_t d) { return x(n, d); });
            run(7);
            return std::vector<double>(&vpts(1), &vpts(1) + t.nnode * 4 * t.dim);
        };
        element(t.type, t.nnode, t.dim, 1, t.inat);
        vprop(3) = 0.3;
        const Matrix model1 = matrix(1, 0);
        const std::vector<double> s1 = stresses();

        testing::GroupWork group(2);
        std::string type = t.type;
        type.resize(8, ' ');
        group.two_elements(1, type);
        data(t.group);
        GroupReaderCall rc = group.reader_call(1);
        if (t.dim == 2)
            prel41(rc);
        else
            prel42(rc);
        ASSERT_EQ(group.kprop(1), 10000);
        for (int32_t k = 1; k <= 50; ++k) kprop(k) = group.kprop(k);
        for (int32_t k = 1; k < elem.ncm; ++k) vprop(k) = group.vprop(k);
        codl.ndim = t.dim;
        run(1);
        const Matrix toolbox = matrix(1, 0);
        for (std::size_t k = 0; k < model1.v.size(); ++k)
            EXPECT_NEAR(toolbox.v[k], model1.v[k], 1e-12 * std::fabs(model1.v[k]) + 1e-15) << k;
        const std::vector<double> s2 = stresses();
        for (std::size_t k = 0; k < s1.size(); ++k) EXPECT_NEAR(s2[k], s1[k], 1e-15) << k;
    }
}

TEST_F(ConsolidationElements, OtherOptionsAreIgnored) {
    element("CBQ4", 4, 2);
    vke.fill(3.0);
    vfe.fill(3.0);
    for (int32_t icod : {3, 4, 24, 77, 624}) run(icod);
    EXPECT_EQ(vke(1), 3.0);
    EXPECT_EQ(vfe(1), 3.0);
    EXPECT_EQ(plas.imet, 1);
}

} // namespace
} // namespace voran
