// The granular law of CVCR: the Boyce stress of a general strain against the
// closed form of its secant moduli (G = Ga l, K = Ka l / (1 - beta (q/p)^2),
// l = (p/Pa)^(1-n)), the inverses, pure volumetric compression, a line whose
// points carry no load strain, and the stops.
#include "modules/concrete/pavement/cvcr_granular.hpp"

#include "modules/concrete/pavement/cvcr_laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::TestElement;

GranularLaw boyce(double gamma, int32_t ndim) {
    GranularLaw law;
    law.ka = 50.0;
    law.ga = 40.0;
    law.pa = 0.1;
    law.n = 0.4;
    law.gamma = gamma;
    law.beta = (1.0 - law.n) * law.ka / (6.0 * law.ga);
    law.ndim = ndim;
    return law;
}

using CvcrGranular = testing::ModelSandbox;

TEST_F(CvcrGranular, BoyceStressHasTheSecantModuliOfTheLaw) {
    const double e3[6] = {-2e-3, -1e-3, -3e-3, 3e-4, -2e-4, 4e-4};
    const double e2[4] = {-2e-3, -3e-3, -1e-3, 3e-4}; // xx, yy (vertical), zz, xy
    for (double gamma : {1.0, 0.6}) {
        for (int32_t ndim : {2, 3}) {
            const GranularLaw law = boyce(gamma, ndim);
            const double *e = ndim == 2 ? e2 : e3;
            const int32_t size = ndim == 2 ? 4 : 6, v = ndim == 2 ? 1 : 2;
            double s[6], back[6];
            sigboy(law, e, s);
            // The scaled stress and strain: vertical stress times Gamma,
            // vertical strain over Gamma.
            double st[6], et[6];
            for (int32_t k = 0; k < size; ++k) {
                st[k] = s[k] * (k == v ? gamma : 1.0);
                et[k] = e[k] / (k == v ? gamma : 1.0);
            }
            const double p = -(st[0] + st[1] + st[2]) / 3.0;
            double j = ((st[0] - st[1]) * (st[0] - st[1]) + (st[1] - st[2]) * (st[1] - st[2]) +
                        (st[0] - st[2]) * (st[0] - st[2])) /
                       6.0;
            for (int32_t k = 3; k < size; ++k) j += st[k] * st[k];
            const double q = std::sqrt(3.0 * j);
            const double l = std::pow(p / law.pa, 1.0 - law.n);
            const double g = law.ga * l, bulk = law.ka * l / (1.0 - law.beta * (q / p) * (q / p));
            const double eps_v = et[0] + et[1] + et[2];
            EXPECT_NEAR(-p / bulk, eps_v, 1e-12 * std::abs(eps_v)) << gamma << " " << ndim;
            for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR((st[k] + p) / (2 * g), et[k] - eps_v / 3, 1e-15);
            for (int32_t k = 3; k < size; ++k) EXPECT_NEAR(st[k] / (2 * g), e[k], 1e-15);
            // The inverse gives the strain back.
            boyini(law, s, back);
            for (int32_t k = 0; k < size; ++k) EXPECT_NEAR(back[k], e[k], 1e-12 * 3e-3) << k;
        }
    }
}

TEST_F(CvcrGranular, IsotropicVariantAndItsInverse) {
    GranularLaw law = boyce(1000.0, 3);
    law.ka = 100.0;
    law.ga = 0.3; // Poisson's ratio
    law.n = 0.5;
    const double e[6] = {-2e-3, -1e-3, -3e-3, 3e-4, -2e-4, 4e-4};
    double s[6], back[6];
    sigtet(law, e, s);
    // E = Ka (p / Pa)^(1 - n) with p the mean pressure of the stress.
    const double p = -(s[0] + s[1] + s[2]) / 3.0, young = law.ka * std::pow(p / law.pa, 0.5);
    EXPECT_NEAR(3 * p * (1 - 2 * law.ga) / young, 6e-3, 1e-15);
    EXPECT_NEAR(s[3], young / (1 + law.ga) * 3e-4, 1e-15);
    tetini(law, s, back);
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(back[k], e[k], 1e-12 * 3e-3) << k;
}

TEST_F(CvcrGranular, VolumetricCompression) {
    // The scaled strain (e_zz / Gamma) is isotropic: no shear strain.
    const GranularLaw law = boyce(0.5, 3);
    const double e[6] = {-1e-3, -1e-3, -5e-4, 0, 0, 0};
    double s[6];
    sigboy(law, e, s);
    const double p = law.pa * std::pow(3e-3 * law.ka / law.pa, 1.0 / law.n);
    const double want[6] = {-p, -p, -p / 0.5, 0, 0, 0};
    for (int32_t k = 0; k < 6; ++k) EXPECT_NEAR(s[k], want[k], 1e-12 * p) << k;
}

TEST_F(CvcrGranular, PointsWithoutLoadStrainKeepTheirInitialStress) {
    // One line of two MBQ8 of a granular group; Pc = 0.05; stored order
    // xx, yy, xy, zz.  Boyce with Gamma = 0.6 and the isotropic variant.
    for (double gamma : {0.6, 1000.0}) {
        codl.ndim = 2;
        pdg = Pdg{4, 9};
        testing::set_elements({TestElement{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1},
                               TestElement{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}});
        testing::clear_group_properties(1);
        model::kprop(1) = 83;
        const double values[6] = {50.0, gamma == 1000.0 ? 0.3 : 40.0, 0.1, 0.05, 0.4, gamma};
        for (int32_t k = 0; k < 6; ++k) model::vprop(4 + k) = values[k];
        cont.nsig = 36;
        FArray<double> vcoel(72), vcoini(144), vdef(72), vabsci(6), vcombi(36);
        vcoel.fill(0.0);
        vcoini.fill(0.0);
        vdef.fill(0.0);
        const double initial[4] = {-0.02, -0.05, 0.004, -0.03};
        for (int64_t b = 0; b < 72; b += 4)
            for (int32_t k = 0; k < 4; ++k) vcoini(b + k + 1) = initial[k];
        double dsmax = 0, smax = 0;
        for (int32_t iter : {0, 1, 2}) {
            ASSERT_EQ(exit_status_of([&] {
                          aiguil(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, model::ktype,
                                 vdef.view(), 2, dsmax, smax, vabsci.view(), vcombi.view(), iter);
                      }),
                      -1);
            for (int64_t b = 0; b < 72; b += 4)
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(vcoel(b + k + 1), iter == 0 ? 0.0 : initial[k], 1e-14) << gamma << " " << iter;
            // Iteration 0 takes Pc from the normals (stored 1, 2, 4).
            if (iter != 0) continue;
            for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(vcoini(k + 1), initial[k] - (k == 2 ? 0.0 : 0.05));
        }
        // After iteration 1 the first half holds the initial strain of the
        // shifted stress, law order (xx, yy, zz, xy).
        GranularLaw law;
        law.ka = values[0];
        law.ga = values[1];
        law.pa = values[2];
        law.n = values[4];
        law.gamma = gamma;
        law.beta = (1 - law.n) * law.ka / (6 * law.ga);
        const double shifted[4] = {initial[0] - 0.05, initial[1] - 0.05, initial[3] - 0.05, initial[2]};
        double start[4];
        if (gamma == 1000.0)
            tetini(law, shifted, start);
        else
            boyini(law, shifted, start);
        for (int32_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(vcoini(k + 1), start[k]) << k;
        EXPECT_EQ(dsmax, 0.0);
    }
}

TEST_F(CvcrGranular, Stops) {
    const GranularLaw law = boyce(1.0, 3);
    GranularLaw iso = boyce(1000.0, 3);
    iso.ga = 0.3;
    const double traction[6] = {1e-3, 1e-3, 1e-3, 0, 0, 0}, tension[6] = {0.1, 0.1, 0.1, 0, 0, 0};
    double out[6];
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { sigboy(law, traction, out); }, "LA DEFORMATION VOLUMIQUE EST POSITIVE (TRACTION) EN UN POINT DE CALCUL"},
        {[&] { boyini(law, tension, out); }, "EST NEGATIVE OU NULLE EN UN POINT DE CALCUL SITUE DANS UNE COUCHE DE GRAVES. CECI EST"},
        {[&] { sigtet(iso, traction, out); }, "ETAT DILATANT--PHYDRO INDEFINI 0.30000E-02"},
        {[&] { tetini(iso, tension, out); }, "PRESSION SPHERIQUE NEGATIVE : MODULE E INDEFINI"},
        {[&] {
             GranularLaw bad = iso;
             bad.ga = 0.5;
             sigtet(bad, traction, out);
         },
         "COEFFICIENT DE POISSON DU SOL NON VALIDE \n"},
    };
    for (const auto &[run, text] : cases) {
        ASSERT_EQ(exit_status_of(run), 1) << text;
        EXPECT_EQ(status_file().substr(0, 5), " 9999");
        EXPECT_NE(screen().find(text), std::string::npos) << text << "\n" << screen();
    }
}

TEST_F(CvcrGranular, GroupChecks) {
    // enlboy's parameter checks (a zero Ka; n = 1) and the start check of a
    // Boyce group whose Ka and Ga have opposite signs (group 2).
    codl.ndim = 2;
    pdg = Pdg{4, 9};
    testing::set_elements({TestElement{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}});
    testing::clear_group_properties(2);
    const int64_t second = elem.ncm + elem.nprel;
    model::kprop(1) = 83;
    model::kprop(elem.ncg + 1) = 83;
    const double good[6] = {50.0, 40.0, 0.1, 0.0, 0.4, 1.0};
    for (int32_t k = 0; k < 6; ++k) model::vprop(4 + k) = model::vprop(second + 4 + k) = good[k];
    model::vprop(second + 5) = -40.0;
    ASSERT_EQ(exit_status_of([&] { check_granular_groups(model::kprop, model::vprop); }), 1);
    EXPECT_NE(screen().find("groupe 2 : loi de Boyce avec Ka et Ga de signes opposes"), std::string::npos);
    model::vprop(second + 9) = 1000.0; // the isotropic variant: Ga is a Poisson's ratio
    ASSERT_EQ(exit_status_of([&] { check_granular_groups(model::kprop, model::vprop); }), -1);

    cont.nsig = 36;
    FArray<double> a(36), b(72), d(36);
    a.fill(0.0);
    b.fill(0.0);
    d.fill(0.0);
    double dsmax = 0, smax = 0;
    for (const auto &[slot, value, text] :
         std::vector<std::tuple<int32_t, double, std::string>>{
             {4, 0.0, "EST (SONT) NUL(S). LA VALEUR ZERO N'EST PAS ADMISE"},
             {8, 1.0, "N'EST PAS VALABLE. N DOIT ETRE STRICTEMENT COMPRIS ENTRE 0 ET 1 POUR"}}) {
        model::vprop(slot) = value;
        ASSERT_EQ(exit_status_of([&] {
                      enlboy(a.view(), b.view(), model::vprop, d.view(), 1, dsmax, smax, 1, 0, 0);
                  }),
                  1);
        EXPECT_NE(screen().find(text), std::string::npos) << text;
        model::vprop(slot) = good[slot - 4];
    }
}

} // namespace
} // namespace voran
