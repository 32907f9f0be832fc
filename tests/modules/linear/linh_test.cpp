// Module LINH: the work arrays (sizes of the assembly set, with room for the
// stiffness and the mass side by side in vke, vflim only with non-zero
// prescribed values, the skyline buffer in memory or as two blocks, and of
// the post-processing set, and their release); the test of the pivots
// against the assembled diagonal; and, run in-process on one rectangle with
// two free equations, the amplitudes of the 2 x 2 system solved by hand
// near a natural frequency and the stop at it.
#include "modules/linear/linh.hpp"

#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Two 4-node plane elements sharing an edge: 6 nodes, 12 degrees of
// freedom, 3 of them prescribed (nodes 1 and 4).
class LinhArrays : public ::testing::Test {
  protected:
    void SetUp() override {
        asse.ndle = 8;
        elem.nelt = 2;
        elem.nnel = 4;
        elem.ngrpe = 1;
        elem.ncm = 200;
        elem.nprel = 500;
        codl.ndim = 2;
        codl.nnt = 6;
        codl.ndlt = 12;
        reso.neq = 9;
        cond.nclt = 3;
        cond.nclnz = 0;
        cont.nsig = 16;
        cont.ncomp = 4;
        pint.lpint = 120;
        necty.npb = 0;
        model::kdlnc = FArray<int32_t>{0, 2, 4, 6, 8, 10, 12};
        model::kneq = FArray<int32_t>{-1, -2, 1, 2, 3, 4, -3, 5, 6, 7, 8, 9};
    }
    void TearDown() override { linh_m::release_all(); }
};

TEST_F(LinhArrays, AssemblySetHoldsStiffnessAndMassOfOneElement) {
    linh_m::allocate_first_phase();
    EXPECT_EQ(linh_m::vke.size(), 2 * 8 * 8);
    EXPECT_EQ(linh_m::kloce.size(), 8);
    EXPECT_EQ(linh_m::kinte.size(), 4);
    EXPECT_EQ(linh_m::vfg.size(), 12);
    EXPECT_EQ(linh_m::vkgd.size(), 9);
    EXPECT_EQ(linh_m::keb.size(), 501);
    EXPECT_EQ(linh_m::kpb.size(), 500);
    EXPECT_EQ(linh_m::vint.size(), 120);
    // (NCM + NPREL) x NGRPE is the largest of the three lengths.
    EXPECT_EQ(linh_m::tabsp.size(), 10000 + 700);
    EXPECT_FALSE(linh_m::vflim.allocated());

    cond.nclnz = 1;
    linh_m::allocate_first_phase();
    ASSERT_TRUE(linh_m::vflim.allocated());
    EXPECT_EQ(linh_m::vflim.size(), 9);
    for (int64_t i = 1; i <= linh_m::vflim.size(); ++i) EXPECT_EQ(linh_m::vflim(i), 0.0);
}

TEST_F(LinhArrays, SkylineBufferIsTheProfileOrTwoBlocks) {
    matrix.lbloc = 37;
    matrix.nbloc = 1;
    linh_m::allocate_matrix();
    EXPECT_EQ(linh_m::vkgs.size(), 37);
    EXPECT_EQ(linh_m::vkgi.size(), 1);
    matrix.nbloc = 3;
    linh_m::allocate_matrix();
    EXPECT_EQ(linh_m::vkgs.size(), 74);
}

TEST_F(LinhArrays, PostProcessingSetReplacesTheAssemblyArrays) {
    linh_m::allocate_first_phase();
    matrix.lbloc = 37;
    matrix.nbloc = 1;
    linh_m::allocate_matrix();
    linh_m::allocate_second_phase(false);
    EXPECT_FALSE(linh_m::vkgs.allocated());
    EXPECT_FALSE(linh_m::vkgd.allocated());
    EXPECT_FALSE(linh_m::keb.allocated());
    // The reactions compute the combined matrix again.
    EXPECT_EQ(linh_m::vke.size(), 2 * 8 * 8);
    EXPECT_EQ(linh_m::vreac.size(), 3);
    EXPECT_EQ(linh_m::vcoel.size(), 16 * 2);
    EXPECT_EQ(linh_m::vcont.size(), 6 * 4);
    EXPECT_EQ(linh_m::ktrav.size(), 6);
    EXPECT_EQ(linh_m::vvit.size(), 1);
    EXPECT_EQ(linh_m::tabsp.size(), 10000 + 32);
    // Two supported nodes of two values, fewer than NDLT.
    EXPECT_EQ(linh_m::vrea2.size(), 12);
    EXPECT_EQ(linh_m::kinte.size(), 4);

    linh_m::allocate_second_phase(true);
    EXPECT_EQ(linh_m::vvit.size(), 16 * 2);

    linh_m::release_all();
    for (auto *a : {&linh_m::vke, &linh_m::vfg, &linh_m::vrea2, &linh_m::vcoel}) EXPECT_FALSE(a->allocated());
    for (auto *a : {&linh_m::kinte, &linh_m::tabsp, &linh_m::ktrav}) EXPECT_FALSE(a->allocated());
}

struct PivotCase {
    const char *name;
    std::vector<double> assembled, pivots;
    int32_t equation; // the first vanishing pivot, 0 for none
};

class LinhPivots : public ::testing::TestWithParam<PivotCase> {};

TEST_P(LinhPivots, FirstVanishingPivotAgainstItsAssembledTerm) {
    const PivotCase &c = GetParam();
    const int32_t n = static_cast<int32_t>(c.assembled.size());
    FArray<double> a(n), d(n);
    for (int32_t i = 1; i <= n; ++i) {
        a(i) = c.assembled[static_cast<std::size_t>(i - 1)];
        d(i) = c.pivots[static_cast<std::size_t>(i - 1)];
    }
    EXPECT_EQ(vanishing_pivot(a.view(), d.view(), n), c.equation);
}

INSTANTIATE_TEST_SUITE_P(
    Linh, LinhPivots,
    ::testing::Values(PivotCase{"NegativePivotsPass", {4.0, 2.0, 3.0}, {4.0, -0.5, -7.0}, 0},
                      PivotCase{"ZeroPivot", {4.0, 2.0, 3.0}, {4.0, 1.0, 0.0}, 3},
                      PivotCase{"PivotAtTheRelativeLimit", {4.0, 2.0, 3.0}, {4.0, -2e-12, 1.0}, 2},
                      PivotCase{"PivotJustAboveTheLimit", {4.0, 2.0, 3.0}, {4.0, -2.1e-12, 1.0}, 0},
                      PivotCase{"SmallMatrixSmallPivots", {4e-9, 2e-9}, {4e-9, -1e-9}, 0},
                      // A diagonal term below 1e-20 of the largest is left
                      // unreduced by the factorisation: its pivot is itself.
                      PivotCase{"UnreducedDiagonal", {1.0, 1e-21, 1.0}, {1.0, 1e-21, 0.5}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// One MBQ4 rectangle 1 x 2 (E = 100, nu = 0, rho = 1, plane strain) with
// u_y held everywhere and u_x held on the side x = 0: the free equations are
// u_x of nodes 2 (1, 0) and 3 (1, 2), loaded by 1 and 0.5.

const char *const kRectangle = R"(COOR
1 0
4 2
0 0  1 0  1 2  0 2
ELEM
1 0
1 1
1 5
1 2 3 4
MBQ4
1
rectangle
1 1 1.0 100. 0.0
COND
1
NUL
2
4 1 2 3 4
0 1
2
2 1 4
1 0
0
CHAR
1
SOL
0
2
1 2
1
1.0
2
1 3
1
0.5
0
)";
constexpr double kF1 = 1.0, kF2 = 0.5;

// K and M on the two free equations, taken from the element's combined
// matrix a K + b M (option code 24) with (a, b) = (1, 0) and (0, 1).
struct FreeMatrices {
    double k11, k12, k22, m11, m12, m22;
};

FreeMatrices free_matrices() {
    testing::ElementWork w(4, 8);
    codl.ndim = 2;
    asse.nsym = 1; // full element matrices
    asse.ndle = 8;
    w.kprop.fill(0);
    w.kprop(1) = 1; // linear elasticity
    w.kprop(2) = 1; // plane strain
    w.vprop.fill(0.0);
    w.vprop(1) = 1.0;
    w.vprop(2) = 100.0;
    w.vprop(3) = 0.0;
    const double xy[8] = {0, 0, 1, 0, 1, 2, 0, 2};
    for (int32_t k = 1; k <= 4; ++k) w.nodes(k) = k;
    for (int32_t k = 1; k <= 8; ++k) {
        w.vcore(k) = xy[k - 1];
        w.kloce(k) = k;
    }
    ElementCall c = w.element_call(1, 4, 8, "MBQ4");
    c.icod = 1;
    elem01(c);
    // The square matrix, rows and columns in the order of kloce as the
    // element leaves it; u_x of nodes 2 and 3 are degrees of freedom 3 and 5.
    dtnsym.value = 1;
    auto combined = [&](double a, double b) {
        comat.a = a;
        comat.b = b;
        for (int32_t k = 1; k <= 8; ++k) w.kloce(k) = k;
        c.icod = 24;
        elem01(c);
        int32_t p = 0, q = 0;
        for (int32_t k = 1; k <= 8; ++k) {
            if (w.kloce(k) == 3) p = k;
            if (w.kloce(k) == 5) q = k;
        }
        auto term = [&](int32_t i, int32_t j) { return w.vke(int64_t(j - 1) * 8 + i); };
        return std::array<double, 3>{term(p, p), term(p, q), term(q, q)};
    };
    const auto k = combined(1.0, 0.0), m = combined(0.0, 1.0);
    dtnsym.value = 0;
    return {k[0], k[1], k[2], m[0], m[1], m[2]};
}

// The roots w2 of det(K - w2 M) = 0, a quadratic:
// (m11 m22 - m12^2) w2^2 - (k11 m22 + k22 m11 - 2 k12 m12) w2 + k11 k22 - k12^2.
std::array<double, 2> natural_pulsations_squared(const FreeMatrices &f) {
    const double a = f.m11 * f.m22 - f.m12 * f.m12, b = -(f.k11 * f.m22 + f.k22 * f.m11 - 2 * f.k12 * f.m12),
                 c = f.k11 * f.k22 - f.k12 * f.k12;
    const double root = std::sqrt(b * b - 4.0 * a * c);
    return {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)};
}

// The bilinear shapes on the rectangle a x b give K = E [[b/3a + a/6b,
// b/6a - a/6b], [., b/3a + a/6b]] = [[75, 25], [25, 75]] and M = rho a b
// [[1/9, 1/18], [1/18, 1/9]].
TEST(LinhRectangleMatrices, AreTheBilinearRectangleOnes) {
    const FreeMatrices f = free_matrices();
    const double expected[6] = {75.0, 25.0, 75.0, 2.0 / 9.0, 1.0 / 9.0, 2.0 / 9.0};
    const double got[6] = {f.k11, f.k12, f.k22, f.m11, f.m12, f.m22};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12 * expected[i]) << i;
}

std::string linh_at(double omega2) {
    std::ostringstream s;
    s.precision(17);
    s << "LINH\n0\n" << std::sqrt(omega2) << "\n";
    return s.str();
}

class LinhRectangle : public testing::ModuleRun, public ::testing::WithParamInterface<int> {};

// Just below each natural frequency the amplitudes are those of the 2 x 2
// system solved by Cramer's rule; above the first one a pivot is negative.
TEST_P(LinhRectangle, AmplitudesNearANaturalFrequencyAreThoseOfTheSystemByHand) {
    const FreeMatrices f = free_matrices();
    const double omega2 = 0.99 * natural_pulsations_squared(f)[static_cast<std::size_t>(GetParam())];
    start();
    std::vector<std::vector<double>> amplitudes;
    run_modules(std::string(kRectangle) + linh_at(omega2),
                [&](const std::string &) { amplitudes = read_solutions(); });
    ASSERT_EQ(reso.neq, 2);
    ASSERT_EQ(amplitudes.size(), 1u);
    const double a11 = f.k11 - omega2 * f.m11, a12 = f.k12 - omega2 * f.m12, a22 = f.k22 - omega2 * f.m22;
    const double det = a11 * a22 - a12 * a12;
    const double u2 = (kF1 * a22 - a12 * kF2) / det, u3 = (a11 * kF2 - a12 * kF1) / det;
    // u_x of node 2 and of node 3 (degrees of freedom 3 and 5).
    EXPECT_NEAR(amplitudes[0][2], u2, 1e-10 * std::fabs(u2));
    EXPECT_NEAR(amplitudes[0][4], u3, 1e-10 * std::fabs(u3));
}

// At a natural frequency the dynamic stiffness is singular: the second
// pivot vanishes and the run stops with message 100 naming equation 2.
TEST_P(LinhRectangle, NaturalFrequencyStopsWithThePivotMessage) {
    const double omega2 = natural_pulsations_squared(free_matrices())[static_cast<std::size_t>(GetParam())];
    start();
    EXPECT_EQ(testing::exit_status_of(
                  [&] { run_modules(std::string(kRectangle) + linh_at(omega2), [](const std::string &) {}); }),
              1);
    io_flush_all();
    EXPECT_EQ(read_file("etude_calc.mesg"), "  100\n");
    const std::string out = screen();
    EXPECT_NE(out.find("Error in factorisation: negative or zero pivot"), std::string::npos) << out;
    EXPECT_NE(out.find("Equation number          =            2"), std::string::npos) << out;
    EXPECT_NE(out.find(" STOP in EXLINH, IERRVQ = 100"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Linh, LinhRectangle, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "FirstMode" : "SecondMode"; });

} // namespace
} // namespace voran
