// The early-age element passes of the solids: the creep relaxation of
// model 55 against its closed form, the elastic point update of the end-of-
// step and residual passes, and the internal forces of codes 513 and 514 on
// a unit square in plane strain and plane stress.
#include "families/solids/early_age.hpp"

#include "fe/family_routines.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

constexpr double kE = 30000.0, kNu = 0.2;

class EarlyAge : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    EarlyAge() : ElementWork(27, 81) {}

    // Group of model imod (model 55: viscosity ratio 2, relaxation time 10,
    // hydration threshold 0.1).
    void group(int32_t imod, int32_t inat = 1) {
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = 2.0;
        vprop(5) = 10.0;
        vprop(8) = 0.1;
        if (imod == 105) kprop(5) = 3;
    }

    // The stress vector s (m values) at point p of vpts, hydration h in
    // the state.
    void point(int32_t ndimc, int32_t p, const std::vector<double> &s, double h) {
        for (size_t k = 0; k < s.size(); ++k) vpts(int64_t(p - 1) * 2 * ndimc + int64_t(k) + 1) = s[k];
        vlong(early_age_scalar(ndimc, 3, p)) = h;
    }
};

TEST_F(EarlyAge, CreepRelaxationOfModel55FollowsItsClosedForm) {
    // From no viscous strain, D (epsv(dt) - 0) = 2 (1 - exp(-dt / 10)) sigma
    // with VPROP(4) = 2: sigma becomes 0.8096748 sigma after dt = 1.
    const double factor = 1.0 - 2.0 * (1.0 - std::exp(-0.1));
    EXPECT_NEAR(factor, 0.8096748, 1e-7);
    struct Case {
        int32_t ndimc;
        std::vector<double> s;
    };
    for (const Case &c : {Case{2, {3.0, -1.0, 0.5, 2.0}}, Case{3, {3.0, -1.0, 2.0, 0.5, -0.25, 0.75}}}) {
        pint.npg_max = 2;
        group(55);
        vlong.fill(0.0);
        vpts.fill(0.0);
        point(c.ndimc, 1, c.s, 1.0);
        point(c.ndimc, 2, c.s, 1.0);
        dynir.dt = 1.0;
        rsvsmx(kprop.view(), vprop.view(), vpts.view(), vlong.view(), c.ndimc, 2);
        for (int32_t p = 1; p <= 2; ++p)
            for (size_t k = 0; k < c.s.size(); ++k)
                EXPECT_NEAR(vpts(int64_t(p - 1) * 2 * c.ndimc + int64_t(k) + 1), factor * c.s[k], 1e-12)
                    << c.ndimc << " " << k;
        // The viscous strain kept in S5: xx of ((1 + nu) s - nu tr s) / (E / 2).
        const double tr = c.s[0] + c.s[1] + (c.ndimc == 2 ? c.s[3] : c.s[2]);
        EXPECT_NEAR(vlong(early_age_block(c.ndimc, 2, 1) + 1),
                    (1.0 - std::exp(-0.1)) * ((1.0 + kNu) * c.s[0] - kNu * tr) / (kE / 2.0), 1e-15);
    }
}

TEST_F(EarlyAge, CreepRelaxationLeavesOtherPointsAlone) {
    pint.npg_max = 1;
    const std::vector<double> s{3.0, -1.0, 0.5, 2.0};
    struct Case {
        const char *what;
        int32_t imod;
        double dt, h;
    };
    // No time; another model; a point without hydration (no modulus: no
    // flow, no division by it).
    for (const Case &c : {Case{"dt 0", 55, 0.0, 1.0}, Case{"model 105", 105, 1.0, 1.0}, Case{"h 0", 55, 1.0, 0.0}}) {
        group(c.imod);
        vlong.fill(0.0);
        vlong(early_age_block(2, 2, 1) + 1) = 1e-4;
        point(2, 1, s, c.h);
        dynir.dt = c.dt;
        rsvsmx(kprop.view(), vprop.view(), vpts.view(), vlong.view(), 2, 1);
        for (size_t k = 0; k < s.size(); ++k) EXPECT_EQ(vpts(int64_t(k) + 1), s[k]) << c.what;
        EXPECT_EQ(vlong(early_age_block(2, 2, 1) + 1), 1e-4) << c.what;
    }
}

TEST_F(EarlyAge, ViscousStepWithZeroModulusKeepsTheStrain) {
    Tensor sig, epsv;
    sig(1, 1) = 5.0;
    epsv(1, 1) = 2e-4;
    group(55);
    dfvsmx(sig, epsv, vprop.view(), 0.0, kNu, 1.0);
    EXPECT_EQ(epsv(1, 1), 2e-4);
}

// A unit square MBQ4 with a uniform stress at its points.
class EarlyAgeElement : public EarlyAge {
  protected:
    ElementCall c;
    const std::vector<double> s{4.0, -2.0, 1.0, 3.0};

    void square(int32_t imod, int32_t inat) {
        codl.ndim = 2;
        elem.ncm = 20;
        group(imod, inat);
        vprop(elem.ncm + 1) = 0.5;
        unit_element("MBQ4", 4, 2);
        for (int32_t k = 1; k <= 8; ++k) kloce(k) = k;
        asse.ndle = 8;
        c = element_call(1, 4, 8, "MBQ4");
        c.icod = 1;
        elem01(c);
        pint.npg_max = c.npi;
        vlong.fill(0.0);
        vpts.fill(0.0);
        vdle.fill(0.0);
        for (int32_t p = 1; p <= c.npi; ++p) point(2, p, s, 0.5);
        nefn.forces_only = 0;
    }
};

TEST_F(EarlyAgeElement, ResidualPassCopiesTheStressAndGivesItsForces) {
    for (int32_t inat : {1, 3}) {
        square(105, inat);
        c.icod = 513;
        vfe.fill(0.0);
        elem01(c);
        const double t = inat == 3 ? 0.5 : 1.0;
        // int B^T sigma over the unit square: node (x, y) gets
        // (+-sxx/2 +- sxy/2, +-sxy/2 +- syy/2) by its sides.
        for (int32_t k = 1; k <= 4; ++k) {
            const double sx = vcore(2 * k - 1) > 0.5 ? 0.5 : -0.5, sy = vcore(2 * k) > 0.5 ? 0.5 : -0.5;
            EXPECT_NEAR(vfe(2 * k - 1), t * (sx * s[0] + sy * s[2]), 1e-12) << inat << " " << k;
            EXPECT_NEAR(vfe(2 * k), t * (sx * s[2] + sy * s[1]), 1e-12) << inat << " " << k;
        }
        for (int32_t p = 1; p <= c.npi; ++p)
            for (int32_t k = 1; k <= 4; ++k) {
                EXPECT_EQ(vpts((p - 1) * 4 + k), s[size_t(k - 1)]);
                EXPECT_EQ(vlong(early_age_block(2, 0, p) + k), s[size_t(k - 1)]) << "S1";
            }
    }
}

TEST_F(EarlyAgeElement, EndOfStepPassClearsTheIncrementsOfAnElasticPoint) {
    square(105, 1);
    c.icod = 514;
    vfe.fill(7.0);
    elem01(c);
    for (int32_t i = 1; i <= 4 * c.npi; ++i) EXPECT_EQ(vpts(i), 0.0);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(vfe(i), 7.0) << "no element vector";
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vlong(early_age_block(2, 0, 1) + k), 0.0) << "S1 untouched";
    // Model 119 is left alone by the end-of-step pass.
    square(119, 1);
    c.icod = 514;
    elem01(c);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vpts(k), s[size_t(k - 1)]);
}

TEST_F(EarlyAgeElement, ForcesOnlyPassSkipsTheUpdate) {
    square(105, 1);
    nefn.forces_only = 1;
    c.icod = 514;
    elem01(c);
    // 514 goes on to the forces without touching the stresses.
    EXPECT_EQ(vpts(1), s[0]);
    const double sx = vcore(1) > 0.5 ? 0.5 : -0.5, sy = vcore(2) > 0.5 ? 0.5 : -0.5;
    EXPECT_NEAR(vfe(1), sx * s[0] + sy * s[2], 1e-12);
    c.icod = 513;
    elem01(c);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vlong(early_age_block(2, 0, 1) + k), 0.0) << "no S1 copy";
}

} // namespace
} // namespace voran
