// The plane-section summary of a 2D section on a 1 x 2 rectangle of 4 x 8
// MBQ4 in plane strain (E0 30000, nu 0.2, hydration 1: E' = 33333.33): the
// centre, the plane-section increments of uniform and linear out-of-plane
// stress increments against their closed forms, the vanishing resultants of
// the corrected stresses, and the groups that take no part.
#include "modules/concrete/swelling/section_summary.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kEPrime = 30000.0 * 0.8 / (1.2 * 0.6);

// Nodes on a grid of 6 x 9 at spacing 0.25; elements of group 1 fill
// x in [0, 1], those of group 2 the strip x in [1, 1.25].
class SectionSummary : public testing::ModelSandbox {
  protected:
    static constexpr int32_t kNpi = 4, kNc = 16;
    FArray<int32_t> kinte;
    FArray<double> vint, vcore, valpg, sigt, dsig, vycg;
    double xc = -7.0, yc = -7.0;

    static int32_t node(int32_t i, int32_t j) { return j * 6 + i + 1; }

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 54;
        model::vcorg.allocate(2 * 54);
        for (int32_t j = 0; j <= 8; ++j)
            for (int32_t i = 0; i <= 5; ++i) {
                model::vcorg(2 * node(i, j) - 1) = 0.25 * i;
                model::vcorg(2 * node(i, j)) = 0.25 * j;
            }
        std::vector<testing::TestElement> elements;
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t i = 0; i < 5; ++i)
                elements.push_back({"MBQ4", {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)},
                                    i < 4 ? 1 : 2});
        testing::set_elements(elements);
        testing::clear_group_properties(2);
        set_group(1, 1);
        set_group(2, 3);
        pint.npg_max = kNpi;
        pint.lpint = 1152;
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
        valpg.fill(1.0);
        sigt.allocate(kNc * elem.nelt);
        dsig.allocate(kNc * elem.nelt);
        vycg.allocate(2 * kNpi * elem.nelt);
        sefn = Sefn{};
        aar = Aar{};
        esexe.mexe = 1;
    }

    // Group g of model 105 with problem kind inat: E0 30000, nu 0.2, h0 0.1.
    static void set_group(int32_t g, int32_t inat) {
        const int64_t k = int64_t{g - 1} * elem.ncg, v = int64_t{g - 1} * (elem.ncm + elem.nprel);
        model::kprop(k + 1) = 105;
        model::kprop(k + 2) = inat;
        model::kprop(k + 5) = 3;
        model::kprop(k + elem.ncg - 1) = 1;
        model::vprop(v + 2) = 30000.0;
        model::vprop(v + 3) = 0.2;
        model::vprop(v + 6) = 0.1;
    }

    void run(int32_t iept, int32_t mode) {
        efn(model::vcorg, model::knte, model::kpnte, model::kpgre, model::ktype, model::kprop, model::vprop,
            valpg.view(), sigt.view(), dsig.view(), vint.view(), kinte.view(), vcore.view(), vycg.view(), kNc, fint,
            yc, xc, iept, mode);
    }

    double x_of(int32_t e, int32_t p) const { return vycg(kNpi * (e - 1 + elem.nelt) + p); }
    double y_of(int32_t e, int32_t p) const { return vycg(kNpi * (e - 1) + p); }
    static int64_t at(int32_t e, int32_t p, int32_t c) { return int64_t{kNc} * (e - 1) + 4 * (p - 1) + c; }

    // The out-of-plane stress increment s(x, y) at every point, in both the
    // stresses and the increments.
    void increments(const std::function<double(double, double)> &s) {
        sigt.fill(0.0);
        dsig.fill(0.0);
        for (int32_t e = 1; e <= elem.nelt; ++e)
            for (int32_t p = 1; p <= kNpi; ++p) sigt(at(e, p, 4)) = dsig(at(e, p, 4)) = s(x_of(e, p), y_of(e, p));
    }

    bool in_section(int32_t e) const { return model::kpgre(e) == 1; }
};

TEST_F(SectionSummary, CentreOfTheSection) {
    run(1, 1);
    EXPECT_NEAR(xc, 0.5, 1e-14);
    EXPECT_NEAR(yc, 1.0, 1e-14);
    const std::string l = listing();
    EXPECT_NE(l.find("COORDINATES OF THE CENTRE OF INERTIA"), std::string::npos) << l;
    const auto line_of = [&](const std::string &label) {
        const auto p = l.find(label);
        return p == std::string::npos ? std::string() : l.substr(p, l.find('\n', p) - p);
    };
    EXPECT_NE(line_of("X-coordinate of the centre of inertia").find("0.50000"), std::string::npos) << l;
    EXPECT_NE(line_of("Y-coordinate of the centre of inertia").find("1.00000"), std::string::npos) << l;
    // IEPT 2 computes YC only, 3 XC only, 4 neither.
    const int32_t iepts[] = {2, 3, 4};
    for (const int32_t iept : iepts) {
        xc = yc = -7.0;
        run(iept, 1);
        EXPECT_NEAR(xc, iept == 3 ? 0.5 : -7.0, 1e-14) << iept;
        EXPECT_NEAR(yc, iept == 2 ? 1.0 : -7.0, 1e-14) << iept;
    }
}

TEST_F(SectionSummary, UniformIncrementGivesTheMeanStrainAlone) {
    run(1, 1);
    increments([](double, double) { return 1.0; });
    run(1, 2);
    EXPECT_NEAR(sefn.eps0, -1.0 / kEPrime, 1e-12 / kEPrime);
    EXPECT_NEAR(sefn.eps0, -3e-5, 1e-15);
    EXPECT_NEAR(sefn.kappa1, 0.0, 1e-18);
    EXPECT_NEAR(sefn.kappa2, 0.0, 1e-18);
    // The correction: a = nu E'' eps on xx and yy, b = (1 - nu) E'' eps on zz.
    const double ee = 30000.0 / (1.2 * 0.6) * -3e-5;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= kNpi; ++p) {
            const double want[4] = {in_section(e) ? 0.2 * ee : 0.0, in_section(e) ? 0.2 * ee : 0.0, 0.0,
                                    in_section(e) ? 0.8 * ee : 1.0};
            for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(dsig(at(e, p, c)), want[c - 1], 1e-12) << e << " " << c;
            EXPECT_NEAR(sigt(at(e, p, 4)), in_section(e) ? 0.0 : 1.0, 1e-12) << e;
        }
    // A second call adds its increment to sefn.
    increments([](double, double) { return 1.0; });
    run(1, 2);
    EXPECT_NEAR(sefn.eps0, -6e-5, 1e-15);
}

TEST_F(SectionSummary, LinearIncrementGivesTheCurvature) {
    run(1, 1);
    increments([&](double, double y) { return y - yc; });
    run(2, 2);
    EXPECT_NEAR(sefn.kappa1, -3e-5, 1e-15);
    EXPECT_NEAR(sefn.eps0, 0.0, 1e-18);
    EXPECT_NEAR(sefn.kappa2, 0.0, 1e-20) << "held by its large diagonal term";
}

// IEPT 4 solves for the mean strain alone; points whose modulus ratio is 0
// (hydration 0: the lower half) add no stiffness and get no correction.
TEST_F(SectionSummary, MeanStrainAloneAndPointsWithoutStiffness) {
    run(1, 1);
    increments([&](double, double y) { return 1.0 + (y - yc); });
    run(4, 2);
    EXPECT_NEAR(sefn.eps0, -3e-5, 1e-15);
    EXPECT_NEAR(sefn.kappa1, 0.0, 1e-20);
    EXPECT_NEAR(sefn.kappa2, 0.0, 1e-20);
    sefn = Sefn{};
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= kNpi; ++p)
            if (y_of(e, p) < 1.0) valpg(kNpi * (e - 1) + p) = 0.0;
    increments([](double, double) { return 1.0; });
    run(4, 2);
    // The whole section's force on half its stiffness, up to the coupling
    // with kappa1 that the diagonal 1e9 leaves (K12^2 / 1e9 against K11).
    EXPECT_NEAR(sefn.eps0, -6e-5, 1e-9);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= kNpi; ++p)
            if (in_section(e) && y_of(e, p) < 1.0) {
                EXPECT_EQ(dsig(at(e, p, 4)), 0.0) << "a correction of 0, element " << e;
                EXPECT_EQ(sigt(at(e, p, 4)), 1.0) << e;
            }
}

// Whatever the increment, the corrected zz stresses of the section have no
// resultant normal force and no resultant moments.
TEST_F(SectionSummary, CorrectedStressesHaveNoResultants) {
    run(1, 1);
    increments([](double x, double y) { return 1.0 + 3.0 * x + 5.0 * y + x * y * y; });
    run(1, 2);
    // Every point of these square elements carries a quarter of 0.0625.
    double n = 0.0, mx = 0.0, my = 0.0, scale = 0.0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!in_section(e)) continue;
        for (int32_t p = 1; p <= kNpi; ++p) {
            const double s = sigt(at(e, p, 4)), da = 0.0625 / 4.0;
            n += s * da;
            mx += s * (y_of(e, p) - yc) * da;
            my += s * (x_of(e, p) - xc) * da;
            scale += std::abs(dsig(at(e, p, 4))) * da;
        }
    }
    ASSERT_GT(scale, 1.0);
    EXPECT_NEAR(n, 0.0, 1e-12 * scale);
    EXPECT_NEAR(mx, 0.0, 1e-12 * scale);
    EXPECT_NEAR(my, 0.0, 1e-12 * scale);
    EXPECT_NE(sefn.kappa2, 0.0);
}

// Points of a group in plane stress take no part: they leave the centre
// where the plane-strain group puts it and keep their stresses; a section
// made only of such groups has no stiffness and stops the run.
TEST_F(SectionSummary, PlaneStressGroupsTakeNoPart) {
    run(1, 1);
    EXPECT_NEAR(xc, 0.5, 1e-14);
    set_group(1, 3);
    increments([](double, double) { return 1.0; });
    EXPECT_EQ(exit_status_of([&] { run(1, 2); }), 1);
    EXPECT_EQ(status_file(), "  101\n");
    EXPECT_NE(screen().find(" STOP in EFN, IERRVQ = 101"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
