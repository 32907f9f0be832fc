// The element swelling update of ALKA and RGIB on one MTH8 (or one MBQ4 in
// plane strain and plane stress) of model 107 in uniform fields, E 30000,
// nu 0.2, BETA 0.002, ALPHA 1e-5, dT 10: the isotropic stress
// -E (J dxi + ALPHA dT + eps_sh) / (1 - Q nu) against its closed form with
// the point's advance dxi of the step, the sulfate amplitude from tpote,
// drying shrinkage, reaction damage, the groups that do not swell, the stop
// on a negative advance, and the nodal advance of davnod against the
// points' at the same temperature.
#include "modules/concrete/swelling/swelling_update.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "laws/concrete/swelling_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 30000.0, kNu = 0.2, kBeta = 0.002, kAlpha = 1e-5, kDt = 5.0, kXi0 = 0.1;

class SwellingUpdate : public testing::ModelSandbox {
  protected:
    FArray<int32_t> kinte, ktrav;
    FArray<double> vint, valph, valpg, vteta, vdteta, vdalph, vdcth, vplas, vhum, dvhum, tpote, tglob, vavan;
    int32_t npg = 0, nc = 0;

    // One element of the given type and problem kind, group 1 of model
    // `imod` with the reals of ALKA mode (rgib: those of RGIB, IAAR 2,
    // ICHIM 1, IHUM 1, IANI 1, IRET 2, IENDO 2).
    void build(int32_t ndim, int32_t inat, bool rgib, int32_t imod = 107) {
        codl.ndim = ndim;
        if (ndim == 3) {
            codl.nnt = 8;
            const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
            model::vcorg.allocate(24);
            for (int32_t n = 0; n < 8; ++n)
                for (int32_t d = 0; d < 3; ++d) model::vcorg(3 * n + d + 1) = xyz[n][d];
            testing::set_elements({{"MTH8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}});
            npg = 8;
            nc = 6;
        } else {
            codl.nnt = 4;
            const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            model::vcorg.allocate(8);
            for (int32_t n = 0; n < 4; ++n)
                for (int32_t d = 0; d < 2; ++d) model::vcorg(2 * n + d + 1) = xy[n][d];
            testing::set_elements({{"MBQ4", {1, 2, 3, 4}, 1}});
            npg = 4;
            nc = 4;
        }
        testing::clear_group_properties(1);
        model::kprop(1) = imod;
        model::kprop(2) = inat;
        model::kprop(elem.ncg - 1) = 1;
        model::vprop(1) = 2.4;
        model::vprop(2) = kE;
        model::vprop(3) = kNu;
        // TEMPO, TAUC, TAUL in 4 to 6.
        model::vprop(4) = 20.0;
        model::vprop(5) = 30.0;
        model::vprop(6) = 60.0;
        if (!rgib) {
            alkrgi.value = 1;
            aar = Aar{1, 1, 1, 0};
            model::kprop(5) = 6;
            model::vprop(7) = kAlpha;
            model::vprop(8) = kBeta;
            model::vprop(9) = static_cast<double>(0.05f);
            model::vprop(10) = 1.0;
        } else {
            alkrgi.value = 2;
            aar = Aar{2, 1, 1, 2};
            const int32_t flags[10] = {imod, inat, 0, 0, 10, 1, 1, 1, 2, 2};
            for (int32_t k = 0; k < 10; ++k) model::kprop(k + 1) = flags[k];
            // The sulfate block in 7 to 10, ALPHA and BETA after IDXCH 10.
            for (int32_t k = 7; k <= 10; ++k) model::vprop(k) = 1.0;
            model::vprop(11) = kAlpha;
            model::vprop(12) = 99.0; // BETA: not the sulfate amplitude
            model::vprop(22) = 0.001; // CRET
            model::vprop(23) = 0.5;   // HRET
            model::vprop(24) = 0.3;   // DMAX
            model::vprop(25) = 2.0;   // KEND
            model::vprop(26) = 0.05;
            model::vprop(27) = 1.0;
        }
        pint.npg_max = npg;
        pint.lpint = 6723;
        cont.nsig = npg * nc;
        pinl.value = 4 * cont.nsig + 5 * npg;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        kinte.allocate(2);
        vint.allocate(pint.lpint);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
        const int32_t nnt = codl.nnt;
        for (auto *a : {&valph, &vteta, &vdteta, &vdalph, &vhum, &dvhum, &tpote}) {
            a->allocate(nnt);
            a->fill(0.0);
        }
        valph.deallocate();
        valph.allocate(3 * nnt);
        valph.fill(0.0);
        vteta.fill(30.0);
        vdteta.fill(10.0);
        valpg.allocate(npg);
        valpg.fill(kXi0);
        vdcth.allocate(3 * cont.nsig);
        vdcth.fill(7.0);
        vplas.allocate(pinl.value);
        vplas.fill(0.0);
        tglob.allocate(cont.nsig);
        ktrav.allocate(nnt);
        vavan.allocate(2 * nnt);
        vavan.fill(kXi0);
        dynir.time = 40.0;
    }

    void run(bool rgib, int32_t step = 1, int32_t humidity = 0, double dt = kDt) {
        if (rgib)
            cvrgib(model::knte, model::kpnte, model::ktype, model::kpgre, valph.view(), valpg.view(), vdteta.view(),
                   vteta.view(), vdalph.view(), vdcth.view(), model::kprop, model::vprop.view(), kinte.view(),
                   vint.view(), cont, fint, vplas.view(), step, 0, dt, vhum.view(), dvhum.view(), humidity,
                   tpote.view(), tglob.view());
        else
            cvalka(model::knte, model::kpnte, model::ktype, model::kpgre, valph.view(), valpg.view(), vdteta.view(),
                   vteta.view(), vdalph.view(), vdcth.view(), model::kprop, model::vprop.view(), kinte.view(),
                   vint.view(), cont, fint, vplas.view(), step, 0, dt, vhum.view(), dvhum.view(), humidity);
    }

    double component(int32_t i, int32_t k) const { return vdcth(int64_t(i - 1) * nc + k); }

    // Every point's components against sigma(dxi) on the normal ones (zz
    // of a plane-stress cell 0), 0 on the shears.
    template <class Sigma> void expect_isotropic(Sigma sigma, bool zz, const std::string &what) {
        for (int32_t i = 1; i <= npg; ++i) {
            const double dxi = valpg(i) - kXi0;
            EXPECT_GT(dxi, 1e-6) << what << " point " << i;
            const double s = sigma(dxi, valpg(i));
            const std::vector<double> want =
                nc == 6 ? std::vector<double>{s, s, s, 0, 0, 0} : std::vector<double>{s, s, 0, zz ? s : 0.0};
            for (int32_t k = 1; k <= nc; ++k)
                EXPECT_NEAR(component(i, k), want[std::size_t(k - 1)], 1e-12 * std::fabs(s)) << what << " " << i;
            // The second table is cleared, the state holds T and xi.
            for (int32_t k = 1; k <= nc; ++k) EXPECT_EQ(vdcth(cont.nsig + int64_t(i - 1) * nc + k), 0.0);
            EXPECT_NEAR(vplas(4 * cont.nsig + 2 * npg + i), 30.0, 1e-12);
            EXPECT_EQ(vplas(4 * cont.nsig + 3 * npg + i), valpg(i));
        }
    }
};

TEST_F(SwellingUpdate, AlkaGivesTheIsotropicStressOfSwellingAndExpansion) {
    struct Case {
        const char *name;
        int32_t ndim, inat;
        double divisor;
        bool zz;
    };
    for (const Case &c : {Case{"MTH8", 3, 0, 0.6, true}, Case{"plane strain", 2, 1, 0.6, true},
                          Case{"plane stress", 2, 3, 0.8, false}}) {
        TearDown();
        SetUp();
        build(c.ndim, c.inat, false);
        run(false);
        expect_isotropic([&](double dxi, double) { return -kE * (kBeta * dxi + kAlpha * 10.0) / c.divisor; }, c.zz,
                         c.name);
    }
}

TEST_F(SwellingUpdate, AlkaWithHumidityScalesTheAmplitude) {
    build(3, 0, false);
    vhum.fill(0.9);
    dvhum.fill(-0.1);
    run(false, 1, 1);
    // J = BETA fy(h), dJ = BETA (fy(h) - fy(h - dh)).
    const double j = kBeta * fy(0.9), dj = kBeta * (fy(0.9) - fy(1.0));
    expect_isotropic([&](double dxi, double xi) { return -kE * (j * dxi + kAlpha * 10.0 + dj * xi * (1 - xi)) / 0.6; },
                     true, "h 0.9");
}

TEST_F(SwellingUpdate, RgibTakesTheSulfateAmplitudeShrinkageAndDamage) {
    build(3, 0, true);
    // The amplitude varies along x: each point takes its interpolated value.
    for (int32_t n = 1; n <= 8; ++n) tpote(n) = 0.003 + 0.001 * model::vcorg(3 * (n - 1) + 1);
    vhum.fill(0.9);
    dvhum.fill(-0.1);
    for (const int32_t step : {1, 2}) {
        run(true, step, 1);
        // Step 1: eps_sh = CRET (h - HRET); later CRET dh.
        const double shrink = step == 1 ? 0.001 * (0.9 - 0.5) : 0.001 * -0.1;
        for (int32_t i = 1; i <= npg; ++i) {
            double x = 0.0;
            for (int32_t k = 1; k <= 8; ++k) x += vint(npg + (i - 1) * 8 + k) * model::vcorg(3 * (k - 1) + 1);
            EXPECT_NEAR(std::fabs(x - 0.5), 0.5 / std::sqrt(3.0), 1e-12) << "a Gauss point";
            const double a0 = 0.003 + 0.001 * x, dxi = valpg(i) - kXi0, xi = valpg(i);
            const double e = kE * (1.0 - 0.3 * (1.0 - std::exp(-2.0 * xi)));
            const double s = -e * (a0 * fy(0.9) * dxi + kAlpha * 10.0 + shrink) / 0.6;
            EXPECT_GT(dxi, 1e-6);
            for (int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(component(i, k), s, 1e-12 * std::fabs(s)) << step << " " << i;
        }
        valpg.fill(kXi0);
    }
    EXPECT_EQ(aar.iendo, 2);
}

// IHUM 2 (threshold power laws, SALPHA 0.2, NALPHA 2 in IDXCH + 1 and + 4,
// ALPHA and BETA in IDXCH + 7 and + 8) under IAAR 1: a humidity of 1.03
// counts as 1.0 in the kinetics and the amplitude factor.
TEST_F(SwellingUpdate, RgibHumidityCoupling2TakesAtMostSaturation) {
    build(3, 0, true);
    aar.iaar = 1;
    model::kprop(5) = 6;
    model::kprop(7) = 2;
    model::kprop(9) = 0;
    model::kprop(10) = 1;
    const double slots[] = {0.2, 0.3, 0.4, 2.0, 1.0, 1.0, kAlpha, kBeta};
    for (int32_t k = 0; k < 8; ++k) model::vprop(7 + k) = slots[k];
    model::vprop(22) = 0.05;
    model::vprop(23) = 1.0;
    std::vector<double> saturated;
    for (const double h : {1.0, 1.03}) {
        vhum.fill(h);
        dvhum.fill(0.05);
        valpg.fill(kXi0);
        run(true, 1, 1);
        if (h == 1.0)
            for (int32_t i = 1; i <= npg; ++i) saturated.push_back(valpg(i));
        // J = BETA fhp(1) = BETA, dJ = BETA (1 - fhp(0.95, 0.2, 2)).
        const double dj = kBeta * (1.0 - std::pow(0.75 / 0.8, 2.0));
        expect_isotropic(
            [&](double dxi, double xi) { return -kE * (kBeta * dxi + kAlpha * 10.0 + dj * xi * (1 - xi)) / 0.6; }, true,
            "h " + std::to_string(h));
        for (int32_t i = 1; i <= npg; ++i) EXPECT_EQ(valpg(i), saturated[std::size_t(i - 1)]) << h;
    }
}

// IAAR 3 is the sulfate reaction too: ALPHA from the group, the amplitude
// from tpote.
TEST_F(SwellingUpdate, RgibIaar3IsTheSulfateReaction) {
    build(3, 0, true);
    model::kprop(9) = 0;  // IRET off
    model::kprop(10) = 1; // IENDO 1
    aar.iaar = 3;
    tpote.fill(0.003);
    run(true);
    expect_isotropic([&](double dxi, double) { return -kE * (0.003 * dxi + kAlpha * 10.0) / 0.6; }, true, "IAAR 3");
}

// Only model 107 swells: a group of model 10 (a jalka row of 6) keeps its
// point advances and gets zero increments; so does a group with E = 0.
TEST_F(SwellingUpdate, GroupsThatDoNotSwellGetZeroIncrements) {
    for (const bool modulus_zero : {false, true}) {
        TearDown();
        SetUp();
        build(3, 0, false, modulus_zero ? 107 : 10);
        if (modulus_zero) model::vprop(2) = 0.0;
        run(false);
        for (int32_t i = 1; i <= npg; ++i) {
            EXPECT_EQ(valpg(i), kXi0) << modulus_zero;
            for (int32_t k = 1; k <= nc; ++k) EXPECT_EQ(component(i, k), 0.0) << modulus_zero;
        }
    }
}

TEST_F(SwellingUpdate, ANegativeAdvanceStops) {
    build(3, 0, false);
    valpg.fill(-0.1);
    EXPECT_EQ(exit_status_of([&] { run(false, 1, 0, 0.0); }), 1);
    const std::string s = screen();
    for (const char *line : {"**** Element    = ", "  ** IPINT      = ", "  ** ALPHA      = ", "  ** DALPHA     = "})
        EXPECT_NE(s.find(line), std::string::npos) << line << s;
    EXPECT_NE(s.find("CVALKA"), std::string::npos) << s;
    EXPECT_NE(status_file().find("9999"), std::string::npos);
}

// Without humidity history the nodes take h = 1.0 as the points do.
TEST_F(SwellingUpdate, DavnodGivesTheNodesThePointsAdvance) {
    for (const bool rgib : {false, true}) {
        TearDown();
        SetUp();
        build(3, 0, rgib);
        run(rgib);
        vavan.fill(kXi0);
        davnod(model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(), vteta.view(),
               vdteta.view(), vhum.view(), model::kprop.view(), model::vprop.view(), ktrav.view(), vavan.view(), kDt,
               0);
        for (int32_t n = 1; n <= codl.nnt; ++n) {
            EXPECT_EQ(vavan(n), kXi0);
            EXPECT_NEAR(vavan(codl.nnt + n), valpg(1), 1e-12) << rgib << " node " << n;
        }
        EXPECT_GT(valpg(1), kXi0 + 1e-6);
    }
}

// A group of another model holds other data in the slots of model 107:
// its nodes keep their advance.
TEST_F(SwellingUpdate, DavnodSkipsGroupsOfOtherModels) {
    build(3, 0, false, 10);
    for (int32_t n = 1; n <= 8; ++n) vavan(8 + n) = 0.25;
    davnod(model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(), vteta.view(), vdteta.view(),
           vhum.view(), model::kprop.view(), model::vprop.view(), ktrav.view(), vavan.view(), kDt, 0);
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_EQ(vavan(n), 0.25);
        EXPECT_EQ(vavan(8 + n), 0.25);
    }
}

} // namespace
} // namespace voran
