// The coupling stresses of young concrete of module PROB on one MBT6 (and
// small neighbourhoods for the fixed hydration of option HYD): the initial
// stresses of the thermal and chemical strain increments against the
// closed form -E e0 / (1 - 2 nu) or / (1 - nu), the ageing modulus, the
// place of the coupling values, the hydration threshold, the sign check of
// the point hydration and the hydric coupling.
#include "modules/concrete/probabilistic/prob.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// E = 30000, nu = 0.2, CoTh = 1e-5, CoCh = 2e-4: with dT = 10 and dA = 0.01,
// e0 = 9.8e-5 and E e0 = 2.94.
constexpr double kPlaneStrain = -2.94 / 0.6, kPlaneStress = -2.94 / 0.8;

// Tests build up state in a fixed order: one_triangle sets the mesh and resets the groups,
// group108 or group5 fills the properties, integrate sizes and marks the result tables, then txo
// or hxo writes into them. The routines also read the global records (elem, codl, pint, cont,
// fint, aar), so a changed size there has to be set before integrate.
class Coupling : public testing::ModelSandbox {
  protected:
    // kinte holds two integers per element. The other three serve only the mdprob tests, which
    // need no integration data.
    FArray<int32_t> kinte, ktrav, kpilot, khyd;
    // valph, vdteta and vdalph have one value per node, valpg has npg_max values per element and
    // vdcth has cont.nsig.
    FArray<double> vint, valph, vdalph, vdteta, valpg, vdcth, vhyd;

    void SetUp() override {
        testing::ModelSandbox::SetUp();
        elem.ncg = 10;
        elem.ncm = 20;
        elem.nprel = 1;
        codl.ndim = 2;
        // aar is global and some tests set iaar to 1, so the reset keeps the ageing factor active
        // where a test expects it.
        aar = Aar{};
    }

    // Both indices count from 1 and a group takes ncm + nprel = 21 places, so vp(2, 2) is
    // vprop(23). The 64-bit factor keeps the product from overflowing int32_t.
    double &vp(int32_t k, int32_t g) { return model::vprop(int64_t{g - 1} * (elem.ncm + elem.nprel) + k); }
    int32_t &kp(int32_t k, int32_t g) { return model::kprop(int64_t{g - 1} * elem.ncg + k); }

    // Model 108 variant `variant` (KPROP(4) = law4) with E 30000, nu 0.2 and
    // its coupling values c at their place.
    void group108(int32_t g, int32_t inat, int32_t variant, std::vector<double> c, int32_t law4 = 1) {
        kp(1, g) = 108;
        kp(2, g) = inat;
        kp(4, g) = law4;
        kp(5, g) = variant;
        kp(elem.ncg - 1, g) = 1;
        vp(2, g) = 30000.0;
        vp(3, g) = 0.2;
        // With strength law 2, places 7 and 8 belong to RTM and ECART, so the coupling values move
        // to 9, 10 and 11.
        const int32_t start = law4 == 2 ? 9 : 7;
        for (std::size_t i = 0; i < c.size(); ++i) vp(start + static_cast<int32_t>(i), g) = c[i];
    }
    // Model 5 has its coupling values at 4 to 6, directly after the Poisson ratio, with no shift
    // for a strength law.
    void group5(int32_t g, int32_t inat, double coth, double coch, double alp0) {
        kp(1, g) = 5;
        kp(2, g) = inat;
        kp(elem.ncg - 1, g) = 1;
        vp(2, g) = 30000.0;
        vp(3, g) = 0.2;
        vp(4, g) = coth;
        vp(5, g) = coch;
        vp(6, g) = alp0;
    }

    // One right MBT6 of group 1 with nodal fields alpha, dT, dA.
    void one_triangle(double alpha, double dt, double da) {
        codl.nnt = 6;
        model::vcorg.allocate(12);
        // Corners first, then the middles of sides 1-2, 2-3 and 3-1.
        const double xy[12] = {0, 0, 1, 0, 0, 1, 0.5, 0, 0.5, 0.5, 0, 0.5};
        for (int32_t i = 1; i <= 12; ++i) model::vcorg(i) = xy[i - 1];
        testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1}});
        testing::clear_group_properties(1);
        fields(alpha, dt, da);
    }
    // The fields are uniform, so interpolation gives the nodal value at every integration point
    // and the tests can compare points with the nodal input. codl.nnt must be set before the call.
    void fields(double alpha, double dt, double da) {
        valph.allocate(codl.nnt);
        valph.fill(alpha);
        vdteta.allocate(codl.nnt);
        vdteta.fill(dt);
        vdalph.allocate(codl.nnt);
        vdalph.fill(da);
    }

    // The integration data of the mesh and the tables the routines fill
    // (valpg and vdcth first filled with 7, the mark of "not written").
    void integrate() {
        pint.npg_max = 7;
        pint.lpint = 1152;
        // Four stress components for each of the 7 possible points give a stride of 28 per
        // element.
        cont.nsig = 4 * pint.npg_max;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        // The coupling routines receive the unit through fint, so it stays open after integrate. A
        // test that integrates again closes unit 24 first.
        fint.unit = 24;
        kinte.allocate(2 * elem.nelt);
        vint.allocate(pint.lpint);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
        valpg.allocate(int64_t{pint.npg_max} * elem.nelt);
        valpg.fill(7.0);
        vdcth.allocate(int64_t{cont.nsig} * elem.nelt);
        vdcth.fill(7.0);
    }
    // The second integer of an element's pair is its number of integration points.
    int32_t npi(int32_t e) const { return kinte(2 * e); }

    void txo() {
        cvtexo(model::knte, model::kpnte, model::ktype, model::kpgre, valph.view(), valpg.view(), vdteta.view(),
               vdalph.view(), vdcth.view(), model::kprop, model::vprop.view(), kinte.view(), vint.view(), cont, fint);
    }
    // Unlike txo, this passes neither the nodal nor the point hydration, so valpg keeps its
    // earlier content.
    void hxo() {
        cvhexo(model::knte, model::kpnte, model::ktype, model::kpgre, vdteta.view(), vdalph.view(), vdcth.view(),
               model::kprop, model::vprop.view(), kinte.view(), vint.view(), cont, fint);
    }
    // Components are stored point by point: element 1, point 2, component 3 is at 0 + 4 + 3 = 7.
    double sig(int32_t e, int32_t k, int32_t c) const { return vdcth(int64_t{e - 1} * cont.nsig + 4 * (k - 1) + c); }

    // Every point of element e holds the four components s.
    void expect_points(int32_t e, std::array<double, 4> s) const {
        // With no points the loops below would check nothing and the test would pass.
        ASSERT_GT(npi(e), 0);
        for (int32_t k = 1; k <= npi(e); ++k)
            for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(sig(e, k, c), s[c - 1], 1e-12) << "point " << k << " c " << c;
    }
    // Runs to npg_max instead of npi, so places beyond the element's own points are checked too.
    // Exact comparison is right because 7 is stored without rounding.
    void expect_untouched(int32_t e) const {
        for (int32_t k = 1; k <= pint.npg_max; ++k) {
            EXPECT_EQ(valpg(int64_t{e - 1} * pint.npg_max + k), 7.0);
            for (int32_t c = 1; c <= 4; ++c) EXPECT_EQ(sig(e, k, c), 7.0);
        }
    }
};

TEST_F(Coupling, ThermalAndChemicalStressesAgainstTheClosedForm) {
    struct Case {
        int32_t inat, law4;
        std::array<double, 4> s;
    };
    // The normal stresses are -4.9 for INAT 1 and 2 and -3.675 for plane stress (INAT 3), where
    // the fourth component vanishes. The shear component is always 0. The last case repeats the
    // first with the coupling values at their shifted places.
    for (const Case &c : {Case{1, 1, {kPlaneStrain, kPlaneStrain, 0, kPlaneStrain}},
                          Case{2, 1, {kPlaneStrain, kPlaneStrain, 0, kPlaneStrain}},
                          Case{3, 1, {kPlaneStress, kPlaneStress, 0, 0}},
                          Case{1, 2, {kPlaneStrain, kPlaneStrain, 0, kPlaneStrain}}}) {
        SCOPED_TRACE("INAT " + std::to_string(c.inat) + " KPROP(4) " + std::to_string(c.law4));
        one_triangle(0.6, 10.0, 0.01);
        group108(1, c.inat, 2, {1e-5, 2e-4, 0.2}, c.law4);
        integrate();
        aar.iaar = 1; // fyoung = 1
        txo();
        expect_points(1, c.s);
        for (int32_t k = 1; k <= npi(1); ++k) EXPECT_NEAR(valpg(k), 0.6, 1e-12);
        io_close(24);
    }
}

TEST_F(Coupling, AgeingModulusScalesTheStress) {
    one_triangle(0.6, 10.0, 0.01);
    group108(1, 1, 2, {1e-5, 2e-4, 0.2});
    integrate();
    const double f = fyoung(30000.0, 0.6, 0.2);
    // A factor of 1 could not show that the modulus is scaled, and a factor of 0 would hide the
    // stress altogether.
    ASSERT_GT(f, 0.0);
    ASSERT_LT(f, 1.0);
    txo();
    expect_points(1, {kPlaneStrain * f, kPlaneStrain * f, 0, kPlaneStrain * f});
}

TEST_F(Coupling, ZeroIncrementsWriteZeroStressesAndKeepTheHydration) {
    one_triangle(0.6, 0.0, 0.0);
    group108(1, 1, 2, {1e-5, 2e-4, 0.2});
    integrate();
    txo();
    // The table started at 7, so zeros prove that the element was processed, unlike a skipped one.
    expect_points(1, {0, 0, 0, 0});
    for (int32_t k = 1; k <= npi(1); ++k) EXPECT_NEAR(valpg(k), 0.6, 1e-12);
}

TEST_F(Coupling, ElementsThatAreNotCoupledAreSkipped) {
    struct Case {
        const char *what;
        double alpha, alp0;
        int32_t model, variant;
        double young;
    };
    // Each case departs from a coupled element (alpha 0.6, threshold 0.2, model 108, variant 2, E
    // 30000) in a single respect. The first shows that hydration must exceed the threshold, since
    // equality is skipped.
    for (const Case &c : {Case{"hydration at the threshold", 0.2, 0.2, 108, 2, 30000},
                          Case{"hydration below the threshold", 0.1, 0.2, 108, 2, 30000},
                          Case{"variant 3", 0.6, 0.2, 108, 3, 30000}, Case{"elastic variant", 0.6, 0.2, 108, 1, 30000},
                          Case{"zero modulus", 0.6, 0.2, 108, 2, 0}, Case{"model 1", 0.6, 0.2, 1, 2, 30000}}) {
        SCOPED_TRACE(c.what);
        one_triangle(c.alpha, 10.0, 0.01);
        group108(1, 1, c.variant, {1e-5, 2e-4, c.alp0});
        // These two overrides must follow group108, which writes model 108 and modulus 30000
        // itself.
        kp(1, 1) = c.model;
        vp(2, 1) = c.young;
        integrate();
        txo();
        expect_untouched(1);
        io_close(24);
    }
}

TEST_F(Coupling, PointHydrationJustBelowZeroCountsAsZero) {
    // ALP0 -1 lets the element through; alpha -1e-11 counts as 0 in fyoung.
    one_triangle(-1e-11, 10.0, 0.01);
    group108(1, 1, 2, {1e-5, 2e-4, -1.0});
    integrate();
    txo();
    const double f = fyoung(30000.0, 0.0, -1.0);
    expect_points(1, {kPlaneStrain * f, kPlaneStrain * f, 0, kPlaneStrain * f});
    // Only the modulus sees the value as zero; the stored point value stays negative. The
    // tolerance 1e-20 would reject a stored 0, which is 1e-11 away.
    EXPECT_NEAR(valpg(1), -1e-11, 1e-20);
}

TEST_F(Coupling, NegativePointHydrationStops) {
    // Together with the previous test this places the accepted negative margin between 1e-11 and
    // 1e-9.
    one_triangle(-1e-9, 10.0, 0.01);
    group108(1, 1, 2, {1e-5, 2e-4, -1.0});
    integrate();
    // The stop is caught as an exit status, so the messages and the status file can be examined
    // afterwards.
    EXPECT_EQ(exit_status_of([&] { txo(); }), 1);
    EXPECT_NE(screen().find(" **** ELEMENT N0 :            1\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("   ** IPINT   N0 :            1\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("  ** ALPHA      ="), std::string::npos) << screen();
    EXPECT_NE(errors().find("STOP Arret du programme"), std::string::npos) << errors();
    EXPECT_EQ(status_file().substr(0, 5), " 9999");
}

TEST_F(Coupling, SettingConcreteModel5ReadsItsOwnPlaces) {
    one_triangle(0.6, 10.0, 0.01);
    group5(1, 1, 1e-5, 2e-4, 0.2);
    integrate();
    aar.iaar = 1;
    txo();
    expect_points(1, {kPlaneStrain, kPlaneStrain, 0, kPlaneStrain});
    // HXO: c1 h1 + c2 h2 with the first two values, -(1e-4 + 2e-6) E / (1 - 2 nu).
    hxo();
    // Here the chemical term adds to the thermal one, giving -5.1 instead of the -4.9 left by txo,
    // so stale stresses would be noticed.
    const double s = -(1e-5 * 10.0 + 2e-4 * 0.01) * 30000.0 / 0.6;
    expect_points(1, {s, s, 0, s});
}

TEST_F(Coupling, HydricStressesOfVariant3) {
    for (int32_t inat : {1, 3}) {
        // Hydration 0 does not prevent the hydric coupling, which has no threshold among its two
        // values.
        one_triangle(0.0, 2.0, -0.5);
        group108(1, inat, 3, {1e-4, 3e-5});
        integrate();
        hxo();
        // e0 = 2e-4 - 1.5e-5 = 1.85e-4, so s is -9.25 for INAT 1 and -6.9375 for INAT 3.
        const double e0 = 1e-4 * 2.0 - 3e-5 * 0.5;
        const double s = -e0 * 30000.0 / (inat == 3 ? 0.8 : 0.6);
        expect_points(1, {s, s, 0, inat == 3 ? 0.0 : s});
        io_close(24);
        // Variant 2 is not hydric.
        group108(1, inat, 2, {1e-4, 3e-5, 0.2});
        // Integrating again refills vdcth with 7; otherwise the stresses of variant 3 would still
        // be there and the untouched check would fail.
        integrate();
        hxo();
        expect_untouched(1);
        io_close(24);
    }
}

// Option HYD: two triangles of group 1 (listed) beside one of group 2
// (unlisted) sharing the nodes 2 and 3 of the first; an interface of
// group 3 whose pilot is 1.
TEST_F(Coupling, FixedHydrationOfListedGroups) {
    codl.nnt = 12;
    testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1},
                           {"MBT6", {2, 7, 3, 8, 9, 5}, 2},
                           {"MBT6", {10, 11, 12, 1, 4, 6}, 1},
                           {"FDQ6", {10, 11, 11, 10, 12, 12}, 3}});
    testing::clear_group_properties(3);
    fields(0.3, 5.0, 0.02);
    ktrav.allocate(codl.nnt);
    kpilot.allocate(3);
    kpilot(1) = 1;
    kpilot(2) = 2;
    // The interface follows its pilot, group 1, which is listed, so it does not hold back nodes 10
    // to 12 as an unlisted group would.
    kpilot(3) = 1;
    khyd.allocate(1);
    khyd(1) = 1;
    vhyd.allocate(1);
    vhyd(1) = 0.9;
    mdprob(valph.view(), vdalph.view(), khyd.view(), vhyd.view(), model::kpgre.view(), model::kpnte.view(),
           model::knte.view(), ktrav.view(), model::ktype.view(), 1, kpilot.view());
    for (int32_t n = 1; n <= 12; ++n) {
        // These are the six nodes of the group 2 triangle. An unlisted group protects its nodes,
        // including 2, 3 and 5 shared with a listed one.
        const bool kept = n == 2 || n == 3 || n == 5 || n == 7 || n == 8 || n == 9;
        EXPECT_EQ(valph(n), kept ? 0.3 : 0.9) << "node " << n;
        // Where the hydration is imposed its increment becomes zero, while the temperature
        // increment is left alone.
        EXPECT_EQ(vdalph(n), kept ? 0.02 : 0.0) << "node " << n;
        EXPECT_EQ(vdteta(n), 5.0);
    }
    // Nothing listed: nothing changes.
    fields(0.3, 5.0, 0.02);
    // khyd still names group 1, so it is the count 0 that switches the option off.
    mdprob(valph.view(), vdalph.view(), khyd.view(), vhyd.view(), model::kpgre.view(), model::kpnte.view(),
           model::knte.view(), ktrav.view(), model::ktype.view(), 0, kpilot.view());
    for (int32_t n = 1; n <= 12; ++n) EXPECT_EQ(valph(n), 0.3);
}

TEST_F(Coupling, NodeOfTwoListedGroupsTakesTheLastListed) {
    codl.nnt = 9;
    testing::set_elements({{"MBT6", {1, 2, 3, 4, 5, 6}, 1}, {"MBT6", {2, 7, 3, 8, 9, 5}, 2}});
    testing::clear_group_properties(2);
    fields(0.3, 5.0, 0.02);
    ktrav.allocate(codl.nnt);
    kpilot.allocate(2);
    kpilot(1) = 1;
    kpilot(2) = 2;
    khyd.allocate(2);
    // The list runs against both group and element order: if the highest group or last element
    // won, shared nodes 2, 3 and 5 would get 0.8 instead of 0.5.
    khyd(1) = 2;
    khyd(2) = 1;
    vhyd.allocate(2);
    vhyd(1) = 0.8;
    vhyd(2) = 0.5;
    mdprob(valph.view(), vdalph.view(), khyd.view(), vhyd.view(), model::kpgre.view(), model::kpnte.view(),
           model::knte.view(), ktrav.view(), model::ktype.view(), 2, kpilot.view());
    for (int32_t n : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(valph(n), 0.5) << n;
    for (int32_t n : {7, 8, 9}) EXPECT_EQ(valph(n), 0.8) << n;
}

} // namespace
} // namespace voran
