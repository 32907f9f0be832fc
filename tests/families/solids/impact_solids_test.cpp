// The solids of families 1 and 2 under model 106 in module RODO: a uniform
// strain on a unit square or cube gives the elastic stresses of the law and
// the forces of B^T sigma in both schemes, the explicit close of a step
// (code 520), the path independence of the implicit update, the thickness
// of plane stress, local frames, the initial state (code 740) and the
// buffer limit.
#include "families/solids/impact_solids.hpp"

#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using voran::testing::exit_status_of;

constexpr double kE = 30000.0, kStrain = 1e-4;

class ImpactSolids : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    ImpactSolids() : ElementWork(27, 81) {}
    ElementCall c;
    int32_t ndim = 2, n = 8;

    // Unit square (MBQ4) or cube (MTH8), model 106 of criterion crit, its
    // integration data; no stress, no state.
    void element(int32_t dim, int32_t inat, double nu, int32_t crit = 11, double k = 1e9, double t = 1.0) {
        ndim = dim;
        const int32_t nnel = dim == 2 ? 4 : 8;
        n = dim * nnel;
        codl.ndim = dim;
        elem.ncm = 20;
        pilo2.tol = 1e-8;
        time_.dt = 1e-3;
        kprop.fill(0);
        kprop(1) = 106;
        kprop(2) = inat;
        kprop(3) = crit;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = nu;
        vprop(4) = k;
        vprop(5) = 3000.0;
        vprop(elem.ncm + 1) = t;
        const std::string type = dim == 2 ? "MBQ4" : "MTH8";
        unit_element(type, nnel, dim);
        for (int32_t i = 1; i <= n; ++i) kloce(i) = i;
        asse.ndle = n;
        c = element_call(1, nnel, n, type);
        c.icod = 1;
        if (dim == 2)
            elem01(c);
        else
            elem02(c);
        plas.npg = c.npi;
        cont.nsig = (dim == 2 ? 4 : 6) * c.npi;
        vpts.fill(0.0);
        vlong.fill(0.0);
        vdle.fill(0.0);
        vfe.fill(0.0);
    }
    // u_x = kStrain x in the first (half 1) or second (half 2) element values.
    void stretch(int32_t half) {
        for (int32_t k = 1; k <= n / ndim; ++k) vdle((half - 1) * n + ndim * (k - 1) + 1) = kStrain * vcore(ndim * (k - 1) + 1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        if (ndim == 2)
            elem01(c);
        else
            elem02(c);
    }
    int32_t nstr() const { return ndim == 2 ? 4 : 6; }
    // Forces of a uniform diagonal stress (s(d) along axis d) on the unit
    // square or cube: node k gets s(d) times +-1/2 (square) or +-1/4 (cube)
    // along d, by the side it lies on.
    void expect_forces(const double (&s)[3], double scale, const char *what) const {
        const double share = ndim == 2 ? 0.5 : 0.25;
        for (int32_t k = 1; k <= n / ndim; ++k)
            for (int32_t d = 1; d <= ndim; ++d) {
                const double side = vcore(ndim * (k - 1) + d) > 0.5 ? share : -share;
                EXPECT_NEAR(vfe(ndim * (k - 1) + d), scale * side * s[d - 1], 1e-9 * std::fabs(s[0]))
                    << what << " node " << k << " axis " << d;
            }
    }
};

// sigma_xx = (lambda + 2 mu) eps in plane strain and 3D, E eps / (1 - nu^2)
// in plane stress (nu 0 here: E eps); sigma_yy = lambda eps (plane strain).
TEST_F(ImpactSolids, UniformStrainGivesTheElasticStressesAndForcesInBothSchemes) {
    struct Case {
        int32_t dim, inat;
        double nu, t, scale;
    };
    const double nu = 0.2, lambda = kE * nu / ((1 + nu) * (1 - 2 * nu)), twomu = kE / (1 + nu);
    for (int32_t scheme : {1, 0})
        for (const Case &k : {Case{2, 1, nu, 0.5, 1.0}, Case{2, 3, 0.0, 0.5, 0.5}, Case{2, 3, 0.0, 1.0, 1.0},
                              Case{3, 0, nu, 1.0, 1.0}}) {
            exp_.explicit_scheme = scheme;
            element(k.dim, k.inat, k.nu, 11, 1e9, k.t);
            stretch(scheme == 1 ? 2 : 1);
            run(510);
            const double sxx = k.nu == 0.0 ? kE * kStrain : (lambda + twomu) * kStrain;
            const double syy = k.nu == 0.0 ? 0.0 : lambda * kStrain;
            const std::string what = "scheme " + std::to_string(scheme) + " inat " + std::to_string(k.inat) +
                                     " ndim " + std::to_string(k.dim);
            for (int32_t p = 1; p <= c.npi; ++p) {
                const int32_t o = (p - 1) * nstr();
                EXPECT_NEAR(vpts(o + 1), sxx, 1e-9 * sxx) << what;
                EXPECT_NEAR(vpts(o + 2), syy, 1e-9 * sxx) << what;
                EXPECT_NEAR(vpts(o + (k.dim == 2 ? 4 : 3)), k.inat == 3 ? 0.0 : syy, 1e-9 * sxx) << what;
                EXPECT_NEAR(vpts(o + (k.dim == 2 ? 3 : 4)), 0.0, 1e-9 * sxx) << what;
                // The start of the increment is not moved by code 510.
                EXPECT_EQ(vlong(o + 1), 0.0) << what;
            }
            const double diagonal[3] = {sxx, k.inat == 3 ? 0.0 : syy, syy};
            expect_forces(diagonal, k.scale, what.c_str());
        }
}

// Explicit: code 520 makes the current stresses the start of the increment
// and EV0 the viscous strain; its element vector is zero.
TEST_F(ImpactSolids, ExplicitCloseOfAStepStoresTheStresses) {
    exp_.explicit_scheme = 1;
    element(2, 1, 0.2);
    stretch(2);
    run(510);
    const int32_t c1 = cont.nsig, np = plas.npg;
    for (int32_t p = 1; p <= c.npi; ++p) vlong(2 * c1 + 2 * np + p) = 0.25 * p;
    vfe.fill(5.0);
    run(520);
    for (int32_t i = 1; i <= c1; ++i) EXPECT_EQ(vlong(i), vpts(i));
    EXPECT_GT(vlong(1), 0.0);
    for (int32_t p = 1; p <= c.npi; ++p) EXPECT_EQ(vlong(2 * c1 + 3 * np + p), 0.25 * p);
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(vfe(i), 0.0);
}

// Implicit: each iteration starts again from the start of the increment,
// so the same increment gives the same stresses, in the plastic range too
// (criterion 11, sqrt(3) K below E eps); code 520 then stores them.
TEST_F(ImpactSolids, ImplicitUpdateStartsFromTheIncrementsStart) {
    exp_.explicit_scheme = 0;
    element(3, 0, 0.2, 11, 0.5);
    stretch(1);
    run(510);
    FArray<double> first(cont.nsig);
    for (int32_t i = 1; i <= cont.nsig; ++i) first(i) = vpts(i);
    run(510);
    for (int32_t i = 1; i <= cont.nsig; ++i) EXPECT_EQ(vpts(i), first(i));
    EXPECT_EQ(vlong(1), 0.0);
    run(520);
    for (int32_t i = 1; i <= cont.nsig; ++i) EXPECT_NEAR(vlong(i), first(i), 1e-12);
    for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-12);
    // Von Mises at sqrt(3) K in the plastic range.
    const double s1 = first(1) - first(2);
    EXPECT_NEAR(std::fabs(s1), std::sqrt(3.0) * 0.5, 1e-6);
}

// Code 740 initialises the hardening variable of criterion 12 (K) with a
// zero correction: the stresses stay those of the element values.
TEST_F(ImpactSolids, InitialStatePassSetsTheHardeningVariable) {
    exp_.explicit_scheme = 1;
    element(2, 1, 0.2, 12, 10.0);
    run(740);
    const int32_t c1 = cont.nsig, np = plas.npg;
    for (int32_t p = 1; p <= c.npi; ++p) {
        EXPECT_EQ(vlong(2 * c1 + np + p), 10.0) << p;
        EXPECT_EQ(vlong(2 * c1 + p), 0.0) << p;
        EXPECT_EQ(vpts((p - 1) * 4 + 1), 0.0);
    }
}

// Node 2 in a local frame: its element values come in that frame and its
// forces go out in it; the stresses are those of the global stretch.
TEST_F(ImpactSolids, LocalFramesTurnTheValuesInAndTheForcesOut) {
    exp_.explicit_scheme = 1;
    const double nu = 0.2, lambda = kE * nu / ((1 + nu) * (1 - 2 * nu)), twomu = kE / (1 + nu);
    const double sxx = (lambda + twomu) * kStrain, syy = lambda * kStrain;
    element(2, 1, nu);
    stretch(2);
    krep(1) = 2;
    vrep(1) = 30.0;
    c.nrep = 1;
    c.krep = krep.view();
    c.vrep = vrep.view();
    tradep(vdle.view(), 2, 2, 1, 1, krep.view(), vrep.view());
    tradep(vdle.at(9), 2, 2, 1, 1, krep.view(), vrep.view());
    run(510);
    EXPECT_NEAR(vpts(1), sxx, 1e-9 * sxx);
    EXPECT_NEAR(vpts(2), syy, 1e-9 * sxx);
    FArray<double> want(8);
    for (int32_t k = 1; k <= 4; ++k) {
        want(2 * k - 1) = (vcore(2 * k - 1) > 0.5 ? 0.5 : -0.5) * sxx;
        want(2 * k) = (vcore(2 * k) > 0.5 ? 0.5 : -0.5) * syy;
    }
    tradep(want.view(), 2, 2, 1, 1, krep.view(), vrep.view());
    EXPECT_GT(std::fabs(want(4) - (vcore(4) > 0.5 ? 0.5 : -0.5) * syy), 1e-3 * sxx) << "the frame turns node 2";
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(i), want(i), 1e-9 * sxx) << i;
}

TEST_F(ImpactSolids, TooManyResultValuesStop) {
    exp_.explicit_scheme = 1;
    element(2, 1, 0.2);
    cont.nsig = 5001;
    EXPECT_EQ(exit_status_of([&] { rsmcci(c, 2); }), 1);
    EXPECT_NE(screen().find("VCONT"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), "  801\n");
}

} // namespace
} // namespace voran
