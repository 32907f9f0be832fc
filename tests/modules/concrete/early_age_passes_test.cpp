// The imposed stress increments of the early-age mechanics at the points of
// one MBQ4 square: -c E0 (alpha dT - beta dh) / (1 - o nu) with o = 2 in
// plane strain and 1 in plane stress (zz kept at 0 there), an imposed
// hydration degree HI in place of the nodes', the stop on a negative
// hydration increment, and the nodes that modhyd sets to HI.
#include "modules/concrete/early_age_passes.hpp"

#include "families/solids/early_age.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

constexpr double kE0 = 30000.0, kNu = 0.2, kAlpha = 1e-5, kBeta = 1e-4;

class ImposedIncrements : public testing::ModuleRun {
  protected:
    FArray<double> vint, valph, valpg, vteta, vdteta, vdalph, vdcth, vplas, vcore, vdle, vcone, vnoli;
    FArray<int32_t> kinte, kloce;

    // One unit square of a group of model 105 (inat, HI), its integration
    // data on a work file, nodal T = 40, dT = 20, h = 0.7, dh = dh.
    void square(int32_t inat, double hi, double dh = 0.2) {
        start();
        const std::string group = "105 " + std::to_string(inat) + " 0 0 2.4 30000. 0.2 1.E-5 1.E-4 0.1 " +
                                  std::to_string(hi) + "\n" + (inat == 3 ? "1.\n" : "");
        run_modules("COOR\n0 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nsquare\n" + group,
                    [](const std::string &) {});
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        for (auto *a : {&vint, &vcore, &vdle, &vcone, &vnoli}) a->allocate(2000);
        kinte.allocate(2);
        kloce.allocate(20);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
        pinl.value = 4 * cont.nsig + 5 * pint.npg_max;
        for (auto *a : {&valph, &valpg, &vteta, &vdteta, &vdalph}) a->allocate(12);
        valph.fill(0.7);
        vteta.fill(40.0);
        vdteta.fill(20.0);
        vdalph.fill(dh);
        valpg.fill(0.0);
        vdcth.allocate(3 * int64_t{cont.nsig});
        vdcth.fill(9.0);
        vplas.allocate(pinl.value);
        vplas.fill(0.0);
        dhyd.iyou = 0;
    }

    void check(int32_t inat, double denominator, double zz);

    void run() {
        EarlyAgeWork w;
        w.kinte = kinte.view();
        w.int_unit = fint.unit;
        w.kloce = kloce.view();
        w.vcore = vcore.view();
        w.vdle = vdle.view();
        w.vint = vint.view();
        w.vcone = vcone.view();
        w.vnoli = vnoli.view();
        cvmexo(w, valph.view(), valpg.view(), vdteta.view(), vteta.view(), vdalph.view(), vdcth.view(), vplas.view());
    }
};

// c = fyoung at h = 0.7: 0.826986218635334.
void ImposedIncrements::check(int32_t inat, double denominator, double zz) {
    const double c = 0.826986218635334;
    square(inat, 0.0);
    run();
    const double ds = -c * kE0 * (kAlpha * 20.0 - kBeta * 0.2) / denominator;
    ASSERT_EQ(pint.npg_max, 4);
    for (int32_t p = 1; p <= 4; ++p) {
        const int64_t at = int64_t(p - 1) * 4;
        EXPECT_NEAR(vdcth(at + 1), ds, 1e-12) << inat;
        EXPECT_NEAR(vdcth(at + 2), ds, 1e-12) << inat;
        EXPECT_EQ(vdcth(at + 3), 0.0) << inat;
        EXPECT_NEAR(vdcth(at + 4), zz * ds, 1e-12) << inat;
        EXPECT_NEAR(valpg(p), 0.7, 1e-14);
        EXPECT_NEAR(vplas(early_age_scalar(2, 2, p)), 40.0, 1e-12) << "temperature";
        EXPECT_NEAR(vplas(early_age_scalar(2, 3, p)), 0.7, 1e-14) << "hydration";
    }
    // Words AL + 1..2 AL are cleared.
    for (int32_t i = 17; i <= 32; ++i) EXPECT_EQ(vdcth(i), 0.0);
}

TEST_F(ImposedIncrements, PlaneStrainDividesByOneLessTwiceNu) { check(1, 1.0 - 2.0 * kNu, 1.0); }

TEST_F(ImposedIncrements, PlaneStressDividesByOneLessNuAndKeepsZzAtZero) { check(3, 1.0 - kNu, 0.0); }

TEST_F(ImposedIncrements, ImposedHydrationReplacesTheNodesAndHasNoIncrement) {
    square(1, 0.6);
    run();
    const double ds = -fyoung(kE0, 0.6, 0.1) * kE0 * kAlpha * 20.0 / (1.0 - 2.0 * kNu);
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_NEAR(vdcth(int64_t(p - 1) * 4 + 1), ds, 1e-12);
        EXPECT_EQ(valpg(p), 0.6);
    }
    // The stored nodal field shows HI.
    FArray<double> field(4);
    field.fill(0.3);
    modhyd(field.view());
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(field(n), 0.6);
}

TEST_F(ImposedIncrements, NegativeHydrationIncrementStopsWithMessage103) {
    square(1, 0.0, -0.1);
    EXPECT_EQ(testing::exit_status_of([&] { run(); }), 1);
    EXPECT_NE(read_file("etude_calc.mesg").find("103"), std::string::npos) << read_file("etude_calc.mesg");
    EXPECT_NE(screen().find("DALPHA   ="), std::string::npos) << screen();
}

} // namespace
} // namespace voran
