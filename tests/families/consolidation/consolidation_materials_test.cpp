// Material and hydraulic data of the consolidation groups: the 2D elasticity
// of family 41 against its formulas (isotropic in the three problem kinds,
// orthotropic turned by its angle, the compliance models), the node-pair
// blocks against the index tables of the layout, the permeability tensor and
// water constants at the slots of each layout, the refusals, and the split
// product of the coupled matrices.
#include "families/consolidation/consolidation.hpp"
#include "families/solids/solid_groups.hpp"

#include "records/model.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kEp = 0.4;

class ConsolidationMaterials : public testing::ModelSandbox {
  protected:
    FArray<double> vprop = FArray<double>(700), d = FArray<double>(256), db = FArray<double>(25);
    int32_t stride = -1;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        vprop.fill(0.0);
        d.fill(7.0);
        db.fill(7.0);
    }
    void elasticity(int32_t imod, int32_t inat, int32_t mode) {
        cald41(kEp, vprop.view(), inat, imod, mode, d.view(), db.view(), stride, "CBQ8    ");
    }
    // Entry (i, j) of D with leading dimension ld.
    double D(int32_t i, int32_t j, int32_t ld) { return d(i + (j - 1) * ld); }
};

TEST_F(ConsolidationMaterials, IsotropicElasticityOfTheThreeProblemKinds) {
    const double e = 200.0, nu = 0.25;
    vprop(2) = e;
    vprop(3) = nu;
    const double lam = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    for (int32_t imod : {1, 3, 4, 11, 10000}) {
        elasticity(imod, 1, 0);
        EXPECT_EQ(stride, 0);
        EXPECT_NEAR(D(1, 1, 3), lam + 2 * mu, 1e-12);
        EXPECT_NEAR(D(2, 1, 3), lam, 1e-12);
        EXPECT_NEAR(D(3, 3, 3), mu, 1e-12);
        EXPECT_EQ(D(3, 1, 3), 0.0);
        EXPECT_EQ(d(10), 0.0) << "the rest of D is cleared";

        elasticity(imod, 2, 0);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(D(k, k, 4), k == 3 ? mu : lam + 2 * mu, 1e-12);
        EXPECT_NEAR(D(4, 1, 4), lam, 1e-12);
        EXPECT_NEAR(D(2, 4, 4), lam, 1e-12);

        // Plane stress: E/(1 - nu^2) [1, nu, 0; nu, 1, 0; 0, 0, (1 - nu)/2],
        // times the thickness in mode 1 only.
        for (int32_t mode : {0, 1}) {
            elasticity(imod, 3, mode);
            const double f = e / (1 - nu * nu) * (mode == 1 ? kEp : 1.0);
            EXPECT_NEAR(D(1, 1, 3), f, 1e-12);
            EXPECT_NEAR(D(2, 2, 3), f, 1e-12);
            EXPECT_NEAR(D(1, 2, 3), f * nu, 1e-12);
            EXPECT_NEAR(D(3, 3, 3), f * (1 - nu) / 2, 1e-12);
        }
    }
    // Models 5 to 7 have no elasticity in this family.
    for (int32_t imod : {5, 6, 7}) {
        elasticity(imod, 2, 1);
        for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(d(k), 0.0) << imod;
        for (int32_t k = 1; k <= 25; ++k) EXPECT_EQ(db(k), 0.0) << imod;
    }
}

// The node-pair blocks are the entries of the column-major D at the index
// tables jp (3 x 3) and ja (4 x 4, with the hoop terms).
TEST_F(ConsolidationMaterials, NodePairBlocksFollowTheIndexTables) {
    constexpr std::array<int32_t, 16> jp{1, 3, 7, 9, 7, 9, 4, 6, 3, 2, 9, 8, 9, 8, 6, 5};
    constexpr std::array<int32_t, 25> ja{1,  3, 9, 11, 9,  11, 5, 7,  3,  2,  11, 10, 11,
                                         10, 7, 6, 4,  12, 12, 8, 13, 15, 15, 14, 16};
    vprop(2) = 100.0;
    vprop(4) = 0.2;
    vprop(5) = 0.1;
    vprop(6) = 30.0;
    vprop(7) = 25.0;
    for (int32_t imod : {1, 2}) {
        vprop(3) = imod == 1 ? 0.3 : 50.0; // nu, or E2
        elasticity(imod, 1, 1);
        for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(db(k + 1), d(jp[k])) << imod << " entry " << k + 1;
        elasticity(imod, 2, 1);
        for (int32_t k = 0; k < 25; ++k) EXPECT_EQ(db(k + 1), d(ja[k])) << imod << " entry " << k + 1;
    }
}

TEST_F(ConsolidationMaterials, OrthotropicElasticityTurnsWithItsAngle) {
    const double e1 = 300.0, e2 = 100.0, nu1 = 0.2, nu2 = 0.15, g = 40.0;
    vprop(2) = e1;
    vprop(3) = e2;
    vprop(4) = nu1;
    vprop(5) = nu2;
    vprop(6) = g;
    const double k = nu2 * nu2 * e1 / e2, n = 1 - nu1 - 2 * k;
    const double d11 = (1 - k) * e1 / (n * (1 + nu1)), d12 = e1 * nu2 / n, d22 = e2 * (1 - nu1) / n;
    // The transversely isotropic models of the solids: 2, 34, and the
    // criteria on that elasticity 36, 37 and 40.
    for (int32_t imod : {2, 34, 36, 37, 40}) {
        vprop(7) = 0.0;
        elasticity(imod, 2, 0);
        EXPECT_NEAR(D(1, 1, 4), d11, 1e-10);
        EXPECT_NEAR(D(1, 2, 4), d12, 1e-10);
        EXPECT_NEAR(D(2, 2, 4), d22, 1e-10);
        EXPECT_NEAR(D(3, 3, 4), g, 1e-10);
        EXPECT_NEAR(D(4, 1, 4), (nu1 + k) * e1 / (n * (1 + nu1)), 1e-10);
        EXPECT_NEAR(D(4, 2, 4), d12, 1e-10);
        EXPECT_NEAR(D(4, 4, 4), d11, 1e-10);
        // A quarter turn exchanges the directions in the plane; the hoop
        // terms keep their unturned values.
        vprop(7) = 90.0;
        for (int32_t mode : {0, 1}) {
            elasticity(imod, 2, mode);
            EXPECT_NEAR(D(1, 1, 4), d22, 1e-10);
            EXPECT_NEAR(D(2, 2, 4), d11, 1e-10);
            EXPECT_NEAR(D(1, 2, 4), d12, 1e-10);
            EXPECT_NEAR(D(3, 3, 4), g, 1e-10);
            EXPECT_NEAR(std::fabs(D(1, 3, 4)), 0.0, 1e-10);
            EXPECT_NEAR(D(4, 4, 4), d11, 1e-10);
            EXPECT_NEAR(D(4, 1, 4), (nu1 + k) * e1 / (n * (1 + nu1)), 1e-10);
            EXPECT_EQ(D(4, 3, 4), 0.0);
        }
        // Plane stress carries the thickness in both modes.
        vprop(7) = 0.0;
        for (int32_t mode : {0, 1}) {
            elasticity(imod, 3, mode);
            const double c = kEp / (1 - k);
            EXPECT_NEAR(D(1, 1, 3), c * e1, 1e-10);
            EXPECT_NEAR(D(1, 2, 3), c * e1 * nu2, 1e-10);
            EXPECT_NEAR(D(2, 2, 3), c * e2, 1e-10);
            EXPECT_NEAR(D(3, 3, 3), kEp * g, 1e-10);
        }
    }
}

// A consolidation group holds the reals of its model's record in the solid
// family of its dimension; the laws receive them in the solids' layout.
TEST_F(ConsolidationMaterials, ModelsHoldTheRecordOfTheirSolidFamily) {
    for (int32_t imod = 1; imod <= 125; ++imod) {
        const bool own = imod == 58 || imod == 59 || imod == 74 || (imod >= 105 && imod <= 108) || imod == 119;
        EXPECT_EQ(kel41(imod), own ? 0 : solid_model_reals(2, imod)) << imod;
        EXPECT_EQ(kel42(imod), own ? 0 : solid_model_reals(3, imod)) << imod;
    }
    // The counts that differed: Hoek-Brown's m, the models 43, 44 and 49,
    // Hill's 3D criterion, the power laws.
    EXPECT_EQ(kel41(24), 6);
    EXPECT_EQ(kel41(43), 23);
    EXPECT_EQ(kel41(44), 7);
    EXPECT_EQ(kel41(49), 8);
    EXPECT_EQ(kel42(46), 10);
    EXPECT_EQ(kel41(92), 16);
}

TEST_F(ConsolidationMaterials, LawParametersInTheLayoutOfTheSolids) {
    FArray<double> p(100);
    for (int32_t k = 1; k <= 40; ++k) vprop(k) = k;
    // Plain models: the count of the record, the rest cleared.
    EXPECT_EQ(solid_parameters(2, 24, 1, 0.0, vprop.view(), p.view()), 6);
    for (int32_t k = 1; k <= 100; ++k) EXPECT_EQ(p(k), k <= 6 ? double(k) : 0.0) << k;
    // Melanie's law (34): its plastic parameters after the 7 elastic
    // constants, the hydraulic block 8..13 left out; in 3D (35) after 8 and
    // the block 9..17.
    EXPECT_EQ(solid_parameters(2, 34, 1, 0.0, vprop.view(), p.view()), 15);
    for (int32_t k = 1; k <= 15; ++k) EXPECT_EQ(p(k), k <= 7 ? double(k) : double(k + 6)) << k;
    EXPECT_EQ(solid_parameters(3, 35, 0, 0.0, vprop.view(), p.view()), 16);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(p(k), k <= 8 ? double(k) : double(k + 9)) << k;
    // Model 20 in 2D: the plane's angle (degrees) becomes its normal, the
    // thickness follows in plane stress.
    vprop(7) = 30.0;
    EXPECT_EQ(solid_parameters(2, 20, 3, 0.5, vprop.view(), p.view()), 9);
    EXPECT_NEAR(p(7), -0.5, 1e-15);
    EXPECT_NEAR(p(8), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_EQ(p(9), 0.0);
    EXPECT_EQ(p(10), 0.5);
    EXPECT_EQ(p(11), 0.0);
    // A model the family holds no record of: nothing.
    EXPECT_EQ(solid_parameters(2, 46, 1, 0.0, vprop.view(), p.view()), 0);
    for (int32_t k = 1; k <= 100; ++k) EXPECT_EQ(p(k), 0.0) << k;
}

TEST_F(ConsolidationMaterials, OrthotropicEdgeCases) {
    // Both moduli below 1e-20: a zero matrix, no stop.
    vprop(4) = 0.9;
    elasticity(2, 1, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(d(k), 0.0);
    // One modulus only below it: the formulas, here a refused N = 1 - nu1.
    vprop(2) = 1e-21;
    vprop(3) = 100.0;
    vprop(4) = 1.0;
    EXPECT_EQ(exit_status_of([&] { elasticity(2, 1, 0); }), 1);
    EXPECT_NE(status_file().find("102"), std::string::npos);
    EXPECT_NE((listing() + screen()).find("CALDP1"), std::string::npos);
}

TEST_F(ConsolidationMaterials, ComplianceModelsInPlaneStrain) {
    const double s11 = 0.01, s12 = -0.002, s13 = -0.003, s22 = 0.02, s23 = -0.004, s33 = 0.015, s44 = 0.05;
    const double s[] = {s11, s12, s13, s22, s23, s33, s44};
    for (int32_t k = 0; k < 7; ++k) vprop(k + 2) = s[k];
    for (int32_t imod : {8, 9}) {
        const double a = imod == 8 ? s11 - s13 * s13 / s33 : s11 - s12 * s12 / s22;
        const double b = imod == 8 ? s12 - s13 * s23 / s33 : s13 - s12 * s23 / s22;
        const double c = imod == 8 ? s22 - s23 * s23 / s33 : s33 - s23 * s23 / s22;
        const double delta = a * c - b * b;
        elasticity(imod, 1, 0);
        EXPECT_NEAR(D(1, 1, 3), c / delta, 1e-9);
        EXPECT_NEAR(D(1, 2, 3), -b / delta, 1e-9);
        EXPECT_NEAR(D(2, 2, 3), a / delta, 1e-9);
        EXPECT_NEAR(D(3, 3, 3), 1 / (2 * s44), 1e-9);
    }
    // No formula outside plane strain.
    for (int32_t inat : {2, 3}) {
        EXPECT_EQ(exit_status_of([&] { elasticity(8, inat, 0); }), 1);
        EXPECT_NE(status_file().find("1001"), std::string::npos);
    }
}

TEST_F(ConsolidationMaterials, PermeabilityAndWaterConstantsAtTheirSlots) {
    for (int32_t k = 1; k <= 60; ++k) vprop(k) = k;
    FArray<double> k(9), h(3);
    struct Case {
        int32_t ndim, imod, slot; // slot 0: no flow
    };
    const Case cases[] = {{2, 1, 4}, {2, 3, 7}, {2, 2, 8}, {2, 34, 8}, {2, 11, 5}, {2, 4, 0},
                          {2, 9, 0}, {3, 1, 4}, {3, 2, 9}, {3, 35, 9}, {3, 3, 0},  {3, 20, 10}};
    for (const Case &t : cases) {
        const std::string at = std::to_string(t.ndim) + "D model " + std::to_string(t.imod);
        if (t.ndim == 2) {
            calk41(k.view(), vprop.view(), t.imod, 0, 0);
            calc41(h.view(), vprop.view(), t.imod, 0);
        } else {
            calk42(k.view(), vprop.view(), t.imod, 0, 0);
            calc42(h.view(), vprop.view(), t.imod, 0);
        }
        const double j = t.slot;
        for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(h(i), t.slot == 0 ? 0.0 : j + i - 1) << at;
        if (t.slot == 0) {
            for (int32_t i = 1; i <= t.ndim * t.ndim; ++i) EXPECT_EQ(k(i), 0.0) << at;
        } else if (t.ndim == 2) {
            const double want[] = {j + 3, j + 5, j + 5, j + 4};
            for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(k(i), want[i - 1]) << at;
        } else {
            const double want[] = {j + 3, j + 6, j + 8, j + 6, j + 4, j + 7, j + 8, j + 7, j + 5};
            for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(k(i), want[i - 1]) << at;
        }
    }
    // The toolbox's hydraulic block at KPROP(16), its permeability only with
    // the hydraulic code 1.
    calk41(k.view(), vprop.view(), kToolboxModel, 20, 1);
    EXPECT_EQ(k(1), 23.0);
    calk41(k.view(), vprop.view(), kToolboxModel, 20, 0);
    EXPECT_EQ(k(1), 0.0);
    calc41(h.view(), vprop.view(), kToolboxModel, 20);
    EXPECT_EQ(h(1), 20.0);
    // Without a block (KPROP(16) left at 0) nothing is read.
    calc42(h.view(), vprop.view(), kToolboxModel, 0);
    EXPECT_EQ(h(1), 0.0);
}

TEST_F(ConsolidationMaterials, SplitProductTakesOnlyTheHeadPartForHeadRows) {
    // An 8-node 2D element: 16 displacement rows, 8 head rows.
    const int32_t n = 24, d16 = 16;
    FArray<double> a(n * n), u(n), r(n);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) a(i + (j - 1) * n) = std::sin(0.3 * i + 0.7 * j);
    for (int32_t i = 1; i <= n; ++i) u(i) = 1.0 + 0.1 * i;
    multkm(a.view(), u.view(), r.view(), n);
    for (int32_t i = 1; i <= n; ++i) {
        double want = 0.0;
        for (int32_t k = (i <= d16 ? 1 : d16 + 1); k <= n; ++k) want += a(k + (i - 1) * n) * u(k);
        EXPECT_NEAR(r(i), want, 1e-12) << i;
    }
}

} // namespace
} // namespace voran
