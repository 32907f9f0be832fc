// The out-of-plane strain field of option EFN on a section b = 1 by h = 2
// of 4 x 8 MBQ4 in plane strain, material model 119 (nu 0.2, E_M 40000,
// E_F 5000, alpha0 0.2): the centre and its print, the field of a unit
// axial force and of a unit moment against the beam formulas with the
// point modulus K = (1 - nu) E / ((1 + nu)(1 - 2 nu)), the bending modes,
// the arrays written, the element pass reading the strain written, and
// the increments of the imposed section forces.
#include "laws/concrete/fibre_section.hpp"
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/units.hpp"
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

// K at alpha 0.6 with IYOU 0 (the 3D D11 of the group).
constexpr double kK = 37893.887;

class FibreSection : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kNpi = 4, kNc = 16, kNp = 4 * 4 * 4 + 5 * 6;
    FArray<int32_t> kinte;
    FArray<double> vint, vcore, valpg, vcoel, vdcth, vplas, vycg;
    double xc = -7.0, yc = -7.0;

    static int32_t node(int32_t i, int32_t j) { return j * 5 + i + 1; }

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 45;
        model::vcorg.allocate(2 * 45);
        for (int32_t j = 0; j <= 8; ++j)
            for (int32_t i = 0; i <= 4; ++i) {
                model::vcorg(2 * node(i, j) - 1) = 0.25 * i;
                model::vcorg(2 * node(i, j)) = 0.25 * j;
            }
        std::vector<testing::TestElement> elements;
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t i = 0; i < 4; ++i)
                elements.push_back({"MBQ4", {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)}, 1});
        testing::set_elements(elements);
        testing::clear_group_properties(1);
        set_group(1);
        pint.npg_max = kNpi;
        pint.lpint = 1152;
        plas.npg = kNpi;
        cont.nsig = kNc;
        IoOpenSpec spec;
        spec.name = "vint.work";
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(24, spec), IO_OK);
        fint.unit = 24;
        kinte.allocate(2 * elem.nelt);
        vint.allocate(pint.lpint);
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), 24,
               pint.lpint, pint.lpint / acdir.ndir + 1, 1);
        vcore.allocate(18);
        valpg.allocate(kNpi * elem.nelt);
        valpg.fill(0.6);
        vcoel.allocate(kNc * elem.nelt);
        vdcth.allocate(kNc * elem.nelt);
        vplas.allocate(kNp * elem.nelt);
        vycg.allocate(2 * kNpi * elem.nelt);
        sefn = Sefn{};
        aar = Aar{};
        dhyd = Dhyd{};
        nefn = Nefn{};
        esexe.mexe = 1;
    }

    // The stored words of the group: rho 2500, nu 0.2, E_M 40000, E_F 5000,
    // H 10000, strengths 5, 2, 100, 115, 200, 300, alpha0 0.2.
    static void set_group(int32_t inat) {
        model::kprop(1) = 119;
        model::kprop(2) = inat;
        model::kprop(5) = 13;
        const double data[17] = {2500, 0.2, 40000, 5000, 10000, 5, 2, 100, 115, 200, 300, 1e-5, 2e-4, 0.2,
                                 0.1,  1e-5, 3e-4};
        for (int32_t i = 1; i <= 17; ++i) model::vprop(i) = data[i - 1];
        convproeahc(model::vprop.at(1));
    }

    SectionArrays arrays() {
        SectionArrays a;
        a.valpg = valpg.view();
        a.vycg = vycg.view();
        a.vcoel = vcoel.view();
        a.vdcth = vdcth.view();
        a.vplas = vplas.view();
        a.vcore = vcore.view();
        a.vint = vint.view();
        a.kinte = kinte.view();
        a.nc = kNc;
        a.np = kNp;
        return a;
    }

    void run(int32_t iept, int32_t mode, double dn = 0.0, double dmx = 0.0, double dmy = 0.0) {
        newefn(model::vcorg, model::knte, model::kpnte, model::kpgre, model::ktype, model::kprop, model::vprop,
               arrays(), fint, yc, xc, dn, dmx, dmy, iept, mode);
    }

    static int64_t at(int32_t e, int32_t p, int32_t c) { return int64_t{kNc} * (e - 1) + 4 * (p - 1) + c; }
};

TEST_F(FibreSection, CentreOfTheSection) {
    run(1, 1);
    EXPECT_NEAR(xc, 0.5, 1e-14);
    EXPECT_NEAR(yc, 1.0, 1e-14);
    const std::string l = listing();
    EXPECT_NE(l.find("\n          Centre d inertie de la section XC= 0.50000E+00\n"
                     "          Centre d inertie de la section YC= 0.10000E+01\n"),
              std::string::npos)
        << l;
    // Mode 2 computes YC only, 3 XC only, 4 neither.
    for (const int32_t iept : {2, 3, 4}) {
        xc = yc = -7.0;
        run(iept, 1);
        EXPECT_NEAR(xc, iept == 3 ? 0.5 : -7.0, 1e-14) << iept;
        EXPECT_NEAR(yc, iept == 2 ? 1.0 : -7.0, 1e-14) << iept;
    }
}

TEST_F(FibreSection, PlaneStressSectionHasNoAreaAndNoSolution) {
    set_group(3);
    run(1, 1);
    EXPECT_EQ(xc, -7.0);
    EXPECT_EQ(yc, -7.0);
    EXPECT_EQ(listing().find("Centre d inertie"), std::string::npos) << listing();
    xc = 0.5;
    yc = 1.0;
    EXPECT_NE(exit_status_of([&] { run(1, 2, 1.0); }), -1);
    EXPECT_NE(screen().find("NEWEFN"), std::string::npos) << screen();
    EXPECT_NE(screen().find("101"), std::string::npos) << screen();
}

// dN = 1: d_eps0 = 1/(K b h), stresses nu Q and (1 - nu) Q times it,
// (0.125, 0.125, 0, 0.5); added to the stresses and to the increments, their
// xy kept; the balance reads the increments only; sefn accumulates.
TEST_F(FibreSection, AxialForceGivesTheMeanStrain) {
    run(1, 1);
    vcoel.fill(1.0);
    vdcth.fill(0.0);
    run(1, 2, 1.0);
    EXPECT_NEAR(sefn.eps0, 1.3194740e-5, 1e-6 * 1.3194740e-5);
    EXPECT_NEAR(sefn.eps0, 1.0 / (2.0 * kK), 1e-6 / (2.0 * kK));
    EXPECT_NEAR(sefn.kappa1, 0.0, 1e-16);
    EXPECT_NEAR(sefn.kappa2, 0.0, 1e-16);
    const double want[4] = {0.125, 0.125, 0.0, 0.5};
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= kNpi; ++p) {
            for (int32_t c = 1; c <= 4; ++c) {
                EXPECT_NEAR(vcoel(at(e, p, c)), 1.0 + want[c - 1], 1e-9) << e << " " << c;
                EXPECT_NEAR(vdcth(at(e, p, c)), want[c - 1], 1e-9) << e << " " << c;
            }
            EXPECT_NEAR(vplas(int64_t{kNp} * (e - 1) + fibre_ezz_slot(4, kNpi, kNpi, p)), sefn.eps0, 1e-18);
        }
    // A second call balances the zz increments now in vdcth with the same
    // force: no new field.
    const double first = sefn.eps0;
    run(1, 2, 1.0);
    EXPECT_NEAR(sefn.eps0, first, 1e-16);
    // A second unit force on zero increments adds a second field, whatever
    // the stresses.
    vdcth.fill(0.0);
    run(1, 2, 1.0);
    EXPECT_NEAR(sefn.eps0, 2.0 * first, 1e-16);
}

TEST_F(FibreSection, MomentGivesTheCurvature) {
    run(1, 1);
    run(1, 2, 0.0, 1.0);
    EXPECT_NEAR(sefn.kappa1, 3.9584221e-5, 1e-6 * 3.9584221e-5);
    EXPECT_NEAR(sefn.kappa1, 12.0 / (8.0 * kK), 1e-6 * 12.0 / (8.0 * kK));
    EXPECT_NEAR(sefn.eps0, 0.0, 1e-16);
    EXPECT_NEAR(sefn.kappa2, 0.0, 1e-16);
    // About y: I = h b^3 / 12 = 1/6.
    sefn = Sefn{};
    vdcth.fill(0.0);
    run(1, 2, 0.0, 0.0, 1.0);
    EXPECT_NEAR(sefn.kappa2, 6.0 / kK, 1e-6 * 6.0 / kK);
}

// The bending modes hold their curvatures at 0 (and mode 1 of the pass
// left the centre as the mode says).
TEST_F(FibreSection, BendingModesHoldTheirCurvatures) {
    struct Case {
        int32_t iept;
        bool kx, ky;
    };
    for (const Case c : {Case{2, true, false}, Case{3, false, true}, Case{4, false, false}}) {
        sefn = Sefn{};
        xc = 0.5;
        yc = 1.0;
        run(c.iept, 1);
        EXPECT_NEAR(xc, 0.5, 1e-14);
        EXPECT_NEAR(yc, 1.0, 1e-14);
        vdcth.fill(0.0);
        run(c.iept, 2, 1.0, 1.0, 1.0);
        EXPECT_NEAR(sefn.eps0, 1.0 / (2.0 * kK), 1e-6 / (2.0 * kK)) << c.iept;
        EXPECT_NEAR(sefn.kappa1, c.kx ? 12.0 / (8.0 * kK) : 0.0, 1e-6 * 12.0 / (8.0 * kK)) << c.iept;
        EXPECT_NEAR(sefn.kappa2, c.ky ? 6.0 / kK : 0.0, 1e-6 * 6.0 / kK) << c.iept;
        if (!c.kx) {
            EXPECT_NEAR(sefn.kappa1, 0.0, 1e-15) << c.iept;
        }
        if (!c.ky) {
            EXPECT_NEAR(sefn.kappa2, 0.0, 1e-15) << c.iept;
        }
    }
}

// With IYOU 1 the hydration value is the factor itself: E = 0.5 E_M + E_F,
// K = 27777.778.
TEST_F(FibreSection, TabulatedAgeingTakesTheFactorItself) {
    dhyd.iyou = 1;
    valpg.fill(0.5);
    run(1, 1);
    run(1, 2, 1.0);
    EXPECT_NEAR(sefn.eps0, 1.0 / (2.0 * 27777.778), 1e-6 / (2.0 * 27777.778));
}

// The element pass reads the strain where the field wrote it, also when the
// state blocks hold more points than an element has (NPG 6, NPIMAX 4): at
// zero displacement the matrix stress of element 1 is the stress of that
// strain.
TEST_F(FibreSection, ElementPassReadsTheStrainWritten) {
    plas.npg = 6;
    run(1, 1);
    run(1, 2, 1.0);
    const double ezz = sefn.eps0;
    nefn.active = 1;
    FArray<double> state(kNp);
    for (int32_t i = 1; i <= kNp; ++i) state(i) = vplas(i);
    for (int32_t i = 1; i <= kNpi; ++i) state(4 * 4 * kNpi + 3 * 6 + i) = 0.6; // hydration
    FArray<int32_t> kn(4);
    for (int32_t n = 1; n <= 4; ++n) kn(n) = n;
    FArray<double> ref(8), x(8), vn(16), vdn(32), du(8), vsig(16);
    coloc1(kn.view(), ref.view(), "MBQ4    ");
    for (int32_t i = 1; i <= 8; ++i) x(i) = (ref(i) + 1.0) / 2.0;
    const double g = 1.0 / std::sqrt(3.0);
    int32_t p = 0;
    for (double a : {-g, g})
        for (double b : {-g, g}) {
            inter1(a, b, kn.view(), vn.at(1 + 4 * p), vdn.at(1 + 8 * p), "MBQ4    ");
            ++p;
        }
    FArray<double> props(30);
    for (int32_t i = 1; i <= 30; ++i) props(i) = model::vprop(i);
    cteahc(x.view(), vsig.view(), state.view(), du.view(), vn.view(), vdn.view(), props.view(), model::kprop.at(1),
           2, 0, 4, kNpi, 1);
    const double em = fyoung(40000.0, 0.6, 0.2) * 40000.0, nu = 0.2, f = em / ((1 + nu) * (1 - 2 * nu));
    for (int32_t i = 1; i <= kNpi; ++i) {
        EXPECT_NEAR(state(4 * (i - 1) + 1), f * nu * ezz, 1e-12) << i;
        EXPECT_NEAR(state(4 * (i - 1) + 4), f * (1 - nu) * ezz, 1e-12) << i;
    }
}

TEST(FibreSectionForces, IncrementsBetweenRows) {
    // Three rows (N, Mx, My) by columns.
    FArray<double> t(9);
    const double rows[3][3] = {{1.0, 2.0, 3.0}, {4.0, 7.0, 5.0}, {0.0, 0.0, 9.0}};
    for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 3; ++c) t(r + 3 * (c - 1)) = rows[r - 1][c - 1];
    FArray<double> out(3);
    out.fill(8.0);
    calvnmi(t.view(), out.view(), 3, 1, 0);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(out(c), 0.0);
    calvnmi(t.view(), out.view(), 3, 1, 1);
    EXPECT_EQ(out(1), 3.0);
    EXPECT_EQ(out(2), 5.0);
    EXPECT_EQ(out(3), 2.0);
    calvnmi(t.view(), out.view(), 3, 2, 1);
    EXPECT_EQ(out(1), -4.0);
    EXPECT_EQ(out(3), 4.0);
    for (int32_t mode : {2, -1}) {
        out.fill(8.0);
        calvnmi(t.view(), out.view(), 3, 1, mode);
        for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(out(c), 8.0) << mode;
    }
}

} // namespace
} // namespace voran
