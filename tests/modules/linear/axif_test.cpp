// Module AXIF's pieces on their own: the Fourier coefficients of sampled
// angular functions against their known series, the validity of the sample
// count, the load factors of each harmonic part, the recombination of
// harmonic parts on meridian planes (displacements and element results), and
// the sizes of the work arrays.  Run in-process on a thick cylinder whose
// bore is moved by a prescribed displacement: the axisymmetric part carries
// it, and is LINE's solution and Lame's field.
#include "modules/linear/axif.hpp"

#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/support/thick_cylinder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Coefficients of sampled functions.

struct SampledCase {
    const char *name;
    int32_t nteta, nh;
    std::function<double(double)> g; // G(theta)
    // Expected A(0..nh-1), B(0..nh-1).
    std::vector<double> a, b;
};

class AxifSampled : public ::testing::TestWithParam<SampledCase> {};

TEST_P(AxifSampled, CoefficientsMatchTheSeries) {
    const SampledCase &c = GetParam();
    FArray<float> s(256);
    FArray<std::complex<float>> work(256);
    FArray<double> a(c.nh), b(c.nh);
    a.fill(0.0);
    b.fill(0.0);
    for (int32_t k = 1; k <= c.nteta; ++k) s(k) = static_cast<float>(c.g(2 * kPi * (k - 1) / c.nteta));
    axif::sampled_coefficients(s.view(), work.view(), c.nteta, a.view(), b.view(), c.nh);
    for (int32_t n = 0; n < c.nh; ++n) {
        EXPECT_NEAR(a(n + 1), c.a[n], 1e-6) << "A(" << n << ")";
        EXPECT_NEAR(b(n + 1), c.b[n], 1e-6) << "B(" << n << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axif, AxifSampled,
    ::testing::Values(
        SampledCase{"Constant", 8, 4, [](double) { return 2.5; }, {2.5, 0, 0, 0}, {0, 0, 0, 0}},
        SampledCase{"Cosine", 8, 4, [](double t) { return std::cos(t); }, {0, 1, 0, 0}, {0, 0, 0, 0}},
        SampledCase{"Sine", 8, 4, [](double t) { return std::sin(t); }, {0, 0, 0, 0}, {0, 1, 0, 0}},
        // The alternating mean lands in B(0).
        SampledCase{"Alternating", 8, 2, [](double t) { return std::cos(4 * t); }, {0, 0}, {1, 0}},
        SampledCase{"Mixed",
                    16,
                    4,
                    [](double t) { return 1.0 + 3.0 * std::cos(2 * t) - 0.5 * std::sin(3 * t) + 2.0 * std::sin(t); },
                    {1, 0, 3, 0},
                    {0, 2, 0, -0.5}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AxifTransform, TransformedSamplesArePacked) {
    // G = 1 + cos theta over 4 samples (1 + 1, 1, 1 - 1, 1): X0 = 4,
    // X(N/2) = 2 - 1 + 0 - 1 = 0, X1 = 2 - 0 = 2 (real).
    FArray<float> s{2.0f, 1.0f, 0.0f, 1.0f};
    FArray<std::complex<float>> work(4);
    FArray<double> a(2), b(2);
    a.fill(0.0);
    b.fill(0.0);
    axif::sampled_coefficients(s.view(), work.view(), 4, a.view(), b.view(), 2);
    EXPECT_NEAR(s(1), 4.0f, 1e-6);
    EXPECT_NEAR(s(2), 0.0f, 1e-6);
    EXPECT_NEAR(s(3), 2.0f, 1e-6);
    EXPECT_NEAR(s(4), 0.0f, 1e-6);
    EXPECT_NEAR(a(1), 1.0, 1e-7);
    EXPECT_NEAR(a(2), 1.0, 1e-7);
}

TEST(AxifNteta, PowersOfTwoUpTo256AndTwiceTheHarmonics) {
    struct Row {
        int32_t nteta, nh;
        bool valid;
    };
    const Row rows[] = {{2, 1, true},   {4, 2, true},    {4, 3, false},  {6, 1, false}, {8, 4, true},
                        {8, 5, false},  {256, 128, true}, {512, 1, false}, {1, 1, false}, {0, 1, false},
                        {-8, 1, false}, {128, 64, true}, {100, 2, false}};
    for (const Row &r : rows) EXPECT_EQ(axif::nteta_valid(r.nteta, r.nh), r.valid) << r.nteta << ' ' << r.nh;
}

TEST(AxifParts, FactorsOfEachComponent) {
    struct Row {
        int32_t n, p;
        double w1, w2, w3;
    };
    const double a = 3.0, b = -2.0;
    const Row rows[] = {{0, 0, 3.0, 3.0, 3.0}, {1, 1, 1.5, 1.5, -1.0}, {2, -1, -1.0, -1.0, 1.5}};
    for (const Row &r : rows) {
        double w[3];
        axif::part_factors(r.n, r.p, a, b, w);
        EXPECT_EQ(w[0], r.w1);
        EXPECT_EQ(w[1], r.w2);
        EXPECT_EQ(w[2], r.w3);
    }
}

// ---------------------------------------------------------------------------
// Recombination on the planes: two nodes, node 1 free (equations 1 to 3),
// node 2 with its first component prescribed, its second free (equation 4)
// and no equation for its third: kneq = (1, 2, 3, -1, 4, 0).

struct PlaneCase {
    const char *name;
    int32_t n, p;
    double alpha;
    double c12, c3; // factors expected on components 1-2 and 3
};

class AxifPlanes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(AxifPlanes, DisplacementsFollowTheirHarmonic) {
    const PlaneCase &c = GetParam();
    FArray<int32_t> kneq{1, 2, 3, -1, 4, 0};
    FArray<double> u{10.0, 20.0, 30.0, 40.0};
    FArray<double> v{1.0, 1.0, 1.0, 1.0};
    axif::add_displacements(v.view(), u.view(), kneq.view(), 6, 4, c.n, c.p, c.alpha);
    EXPECT_NEAR(v(1), 1.0 + c.c12 * 10.0, 1e-12);
    EXPECT_NEAR(v(2), 1.0 + c.c12 * 20.0, 1e-12);
    EXPECT_NEAR(v(3), 1.0 + c.c3 * 30.0, 1e-12);
    EXPECT_NEAR(v(4), 1.0 + c.c12 * 40.0, 1e-12);
}

TEST_P(AxifPlanes, ElementResultsFollowTheirHarmonic) {
    const PlaneCase &c = GetParam();
    // Two nodes of 7 components each: the seventh is never combined.
    FArray<double> r(14), e(14);
    for (int32_t i = 1; i <= 14; ++i) r(i) = i;
    e.fill(0.0);
    axif::add_element_results(e.view(), r.view(), 2, 7, c.n, c.p, c.alpha);
    for (int32_t q = 0; q < 2; ++q)
        for (int32_t k = 1; k <= 7; ++k) {
            const int32_t i = q * 7 + k;
            // The axisymmetric part is left to the caller, who adds it whole.
            const double f = c.n == 0 ? 0.0 : k <= 4 ? c.c12 : k <= 6 ? c.c3 : 0.0;
            EXPECT_NEAR(e(i), f * i, 1e-12) << "node " << q + 1 << " component " << k;
        }
}

const double kHalf = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Axif, AxifPlanes,
    ::testing::Values(PlaneCase{"AxisymmetricAnyAngle", 0, 0, 137.0, 1.0, 1.0},
                      PlaneCase{"SymmetricAtZero", 1, 1, 0.0, 1.0, 0.0},
                      PlaneCase{"SymmetricAt90", 1, 1, 90.0, 0.0, 1.0},
                      PlaneCase{"SymmetricAt180", 1, 1, 180.0, -1.0, 0.0},
                      PlaneCase{"SymmetricSecondAt45", 2, 1, 45.0, 0.0, 1.0},
                      PlaneCase{"SymmetricAt45", 1, 1, 45.0, kHalf, kHalf},
                      PlaneCase{"AntisymmetricAtZero", 1, -1, 0.0, 0.0, 1.0},
                      PlaneCase{"AntisymmetricAt90", 1, -1, 90.0, 1.0, 0.0},
                      PlaneCase{"AntisymmetricSecondAt135", 2, -1, 135.0, -1.0, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AxifPlaneAngle, OfEachParity) {
    EXPECT_NEAR(axif::plane_angle(0, 0, 50.0), 0.0, 0.0);
    EXPECT_NEAR(axif::plane_angle(2, 1, 30.0), kPi / 3, 1e-14);
    EXPECT_NEAR(axif::plane_angle(2, -1, 30.0), kPi / 6, 1e-14);
}

// ---------------------------------------------------------------------------
// Work arrays.

class AxifArrays : public ::testing::Test {
  protected:
    void SetUp() override {
        asse.ndle = 24;
        elem.nelt = 3;
        elem.nnel = 8;
        elem.ngrpe = 1;
        elem.ncm = 20;
        elem.nprel = 30;
        codl.ndim = 2;
        codl.nnt = 10;
        codl.ndlt = 30;
        reso.neq = 25;
        cond.nclnz = 0;
        cont.nsig = 48;
        cont.ncomp = 6;
        pint.lpint = 90;
    }
    void TearDown() override { axif_m::release_all(); }
};

TEST_F(AxifArrays, FirstSetHoldsTheCoefficientsOfEveryCase) {
    axif_m::allocate_first_phase(4, 3);
    EXPECT_EQ(axif_m::vca.size(), 12);
    EXPECT_EQ(axif_m::vcb.size(), 12);
    EXPECT_EQ(axif_m::vft.size(), 256);
    EXPECT_EQ(axif_m::vsrav.size(), 256);
    EXPECT_EQ(axif_m::vcrav.size(), 256);
    EXPECT_EQ(axif_m::vfg.size(), 30);
    EXPECT_EQ(axif_m::vkgd.size(), 25);
    EXPECT_EQ(axif_m::keb.size(), 501);
    EXPECT_EQ(axif_m::tabsp.size(), 10000 + 3 * 48);
    EXPECT_FALSE(axif_m::vflim.allocated());
    cond.nclnz = 2;
    axif_m::allocate_first_phase(1, 0);
    EXPECT_EQ(axif_m::vflim.size(), 25);
    EXPECT_EQ(axif_m::vca.size(), 1);
}

TEST_F(AxifArrays, SecondSetReplacesTheSolveArrays) {
    axif_m::allocate_first_phase(2, 1);
    axif_m::allocate_second_phase();
    EXPECT_FALSE(axif_m::vkgd.allocated());
    EXPECT_FALSE(axif_m::vca.allocated());
    EXPECT_FALSE(axif_m::keb.allocated());
    EXPECT_EQ(axif_m::vfg.size(), 60);
    EXPECT_EQ(axif_m::vu.size(), 30);
    EXPECT_EQ(axif_m::vcoel.size(), 2 * 3 * 48);
    EXPECT_EQ(axif_m::vcoel1.size(), 3 * 48);
    EXPECT_EQ(axif_m::vcont.size(), 60);
    EXPECT_EQ(axif_m::ktrav.size(), 10);
    for (int64_t i = 1; i <= axif_m::vcoel.size(); ++i) ASSERT_EQ(axif_m::vcoel(i), 0.0);
}

// ---------------------------------------------------------------------------
// The bore of a thick cylinder (AXQ8) moved by delta, run in-process so that
// the 8-byte harmonic solutions can be read from the harmonic file.

class AxifPrescribedBore : public testing::ModuleRun {
  protected:
    testing::ThickCylinder cylinder;

    struct Part {
        int32_t n, p;
        std::vector<double> u; // degree-of-freedom order
    };

    // The records (n, p, U) of the harmonic file left by the last AXIF, U
    // with the prescribed values of its part: those of the model for the
    // axisymmetric part, 0 for the others.
    std::vector<Part> harmonic_parts() {
        std::vector<Part> parts;
        FArray<double> zeros(std::max<int64_t>(model::vdimp.size(), 1));
        zeros.fill(0.0);
        io_rewind(ftrav.unit);
        std::vector<unsigned char> bytes;
        while (io_read_record(ftrav.unit, bytes) == IO_OK) {
            BigEndianReader r(bytes);
            Part part;
            r.get_i4(part.n);
            r.get_i4(part.p);
            std::vector<double> x(static_cast<std::size_t>(reso.neq));
            for (double &v : x) r.get_r8(v);
            part.u = in_dof_order(x, part.p == 0 ? model::vdimp.view() : zeros.view());
            parts.push_back(part);
        }
        return parts;
    }

    // u_r of the bottom row of nodes against Lame's field, within 0.5 %.
    void expect_lame(const std::vector<double> &u) const {
        for (int k = 0; k <= 2 * cylinder.n; ++k) {
            const double exact = cylinder.lame(cylinder.radius_of_bottom(k));
            EXPECT_NEAR(u[static_cast<std::size_t>(3 * (cylinder.bottom(k) - 1))], exact, 0.005 * std::fabs(exact))
                << "node " << cylinder.bottom(k);
        }
    }
};

// NORDRE 0 and no load case: the one part solved is LINE's solution on the
// same mesh (its group fixed at harmonic 0 for LINE), to rounding.
TEST_F(AxifPrescribedBore, AxisymmetricPartIsTheSolutionOfLine) {
    cylinder.group_harmonic = 0;
    start();
    std::vector<double> line;
    std::vector<Part> parts;
    run_modules(cylinder.data("AXQ8") + "LINE\n0\n0 0\nAXIF\n0\n0\n0\n0\n0\n", [&](const std::string &keyword) {
        if (keyword == "LINE") line = read_solutions().at(0);
        if (keyword == "AXIF") parts = harmonic_parts();
    });
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].n, 0);
    EXPECT_EQ(parts[0].p, 0);
    ASSERT_EQ(parts[0].u.size(), line.size());
    double largest = 0.0;
    for (double v : line) largest = std::max(largest, std::fabs(v));
    EXPECT_NEAR(largest, cylinder.delta, 1e-12);
    for (std::size_t d = 0; d < line.size(); ++d) EXPECT_NEAR(parts[0].u[d], line[d], 1e-10 * largest) << d + 1;
    expect_lame(parts[0].u);
}

// NORDRE 1 and a load case that is harmonic 1 alone (G = cos theta): the
// axisymmetric part has no load but is solved for the prescribed values;
// the symmetric part of harmonic 1 is solved with zero prescribed values
// and the antisymmetric one, without load, skipped.
TEST_F(AxifPrescribedBore, AxisymmetricPartIsSolvedForThePrescribedValuesAlone) {
    start();
    std::vector<Part> parts;
    const std::string load = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(cylinder.bottom(2 * cylinder.n)) +
                             "\n1\n5.0\n0\n";
    run_modules(cylinder.data("AXQ8") + load + "AXIF\n0\n1\n0\n0\n0\n0\n0 1 0\n",
                [&](const std::string &keyword) {
                    if (keyword == "AXIF") parts = harmonic_parts();
                });
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].n, 0);
    EXPECT_EQ(parts[0].p, 0);
    expect_lame(parts[0].u);
    EXPECT_EQ(parts[1].n, 1);
    EXPECT_EQ(parts[1].p, 1);
    // The bore of harmonic 1 does not move; the loaded outer node does.
    EXPECT_EQ(parts[1].u[static_cast<std::size_t>(3 * (cylinder.bottom(0) - 1))], 0.0);
    EXPECT_GT(parts[1].u[static_cast<std::size_t>(3 * (cylinder.bottom(2 * cylinder.n) - 1))], 0.0);
}

} // namespace
} // namespace voran
