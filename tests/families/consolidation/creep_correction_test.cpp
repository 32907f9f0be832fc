// Creep correction of the consolidation elements (option code 79 of
// families 41 and 42) against a hand-computed case: the criterion, the
// multiplier, the stress correction and its nodal forces on a unit square
// and a unit cube under one stress state, with the sign of code 53, the
// thickness of plane stress, local frames, points that do not creep, creep
// switched off or not started, and the refusal of a creep start before the
// initial time.
#include "families/consolidation/consolidation.hpp"
#include "fe/family_routines.hpp"

#include "families/consolidation/creep_correction.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 1000.0, kNu = 0.25, kT0 = 1.0, kA = 1e-3, kN = 1.0, kM = 1.0, kPc = 100.0;
constexpr double kThickness = 0.5;

// The stress correction of the stress (xx, yy, zz; no shear) by the formulas
// of the creep law, with the multiplier c and the elastic constants g and
// lambda: F = 3 J2 - M^2 p'^2 (pc - p')/pc, grad F = 3 s - iso I.
std::array<double, 3> correction(double sxx, double syy, double szz, double c, double g, double lambda) {
    const double p = (sxx + syy + szz) / 3.0, pp = -p;
    const double s[3] = {sxx - p, syy - p, szz - p};
    const double iso = (3.0 * kM * kM * pp * pp / kPc - 2.0 * kM * kM * pp) / 3.0;
    double grad[3], m = 0.0;
    for (int i = 0; i < 3; ++i) {
        grad[i] = 3.0 * s[i] - iso;
        m += grad[i] * grad[i];
    }
    m = std::sqrt(m);
    double de[3], tr = 0.0;
    for (int i = 0; i < 3; ++i) {
        de[i] = c * grad[i] / m;
        tr += de[i];
    }
    return {2 * g * de[0] + lambda * tr, 2 * g * de[1] + lambda * tr, 2 * g * de[2] + lambda * tr};
}

class CreepCorrection : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    CreepCorrection() : ElementWork(27, 108) {}
    ElementCall c;
    int32_t ndim = 2, nno = 0, ndle = 0, k = 0;

    // A unit square (CBQ4) or unit cube (CTH8) of material model imod with
    // E, nu, its hydraulic block and the creep block after it; the times
    // t1 = 0, t = 2, dt = 0.5; every point at the stress (xx, yy, zz).
    void element(int32_t dim, int32_t imod = 1, int32_t inat = 1, double sxx = 0.0, double syy = -40.0,
                 double szz = -20.0) {
        ndim = dim;
        nno = dim == 2 ? 4 : 8;
        ndle = (dim + 1) * nno;
        codl.ndim = dim;
        kprop.fill(0);
        kprop(1) = imod;
        kprop(2) = inat;
        vprop.fill(0.0);
        vprop(2) = kE;
        vprop(3) = kNu;
        k = dim == 2 ? jgw2(imod) : jgw3(imod);
        const int32_t base = k + (dim == 2 ? 6 : 9);
        vprop(base) = kT0;
        vprop(base + 1) = kA;
        vprop(base + 2) = kN;
        vprop(base + 3) = kM;
        vprop(base + 4) = kPc;
        vprop(elem.ncm + 1) = kThickness;
        unit_element(dim == 2 ? "CBQ4" : "CTH8", nno, dim);
        asse.nsym = 1;
        corgt = Corgt{};
        modex.keyword = "LINE";
        nolint.icod = 1;
        c = element_call(1, nno, ndle, dim == 2 ? "CBQ4" : "CTH8");
        run(1);
        dynir.t0 = 0.0;
        dynir.time = 2.0;
        dynir.dt = 0.5;
        stress(sxx, syy, szz);
        vfe.fill(0.0);
    }
    // Every point's record of 2 h values: the stress first, then a second
    // half that the correction does not read.
    void stress(double sxx, double syy, double szz) {
        const int32_t h = ndim == 2 ? 4 : 6;
        vlong.fill(-999.0);
        for (int32_t p = 1; p <= c.npi; ++p) {
            const int32_t o = (p - 1) * 2 * h;
            for (int32_t j = 1; j <= h; ++j) vlong(o + j) = 0.0;
            vlong(o + 1) = sxx;
            vlong(o + 2) = syy;
            vlong(o + (ndim == 2 ? 4 : 3)) = szz;
        }
    }
    void run(int32_t icod) {
        c.icod = icod;
        for (int32_t i = 1; i <= ndle; ++i) kloce(i) = i;
        if (ndim == 2)
            elem41(c);
        else
            elem42(c);
    }
    double x(int32_t n, int32_t d) const { return vcore(ndim * (n - 1) + d); }
    // Displacement entry (node n, direction d) and pore entry of node n.
    double u(int32_t n, int32_t d) const { return vfe((ndim + 1) * (n - 1) + d); }
    double pore(int32_t n) const { return vfe((ndim + 1) * n); }

    // -int B^T dsig on the unit square or cube, times sign and scale: the
    // share of node n along d is -dsig_dd int dN/dx_d = -dsig_dd (+-1/2 or
    // +-1/4).
    void expect_shares(const std::array<double, 3> &ds, double sign, double scale, const std::string &what) {
        const double share = ndim == 2 ? 0.5 : 0.25;
        for (int32_t n = 1; n <= nno; ++n) {
            for (int32_t d = 1; d <= ndim; ++d) {
                const double side = x(n, d) > 0.5 ? 1.0 : -1.0;
                EXPECT_NEAR(u(n, d), -sign * scale * ds[std::size_t(d - 1)] * side * share, 1e-10)
                    << what << " node " << n << " direction " << d;
            }
            EXPECT_EQ(pore(n), 0.0) << what << " node " << n;
        }
    }
};

TEST_F(CreepCorrection, CriterionOfTheHandCase) {
    Tensor sig;
    sig(1, 1) = 0.0;
    sig(2, 2) = -40.0;
    sig(3, 3) = -20.0;
    FArray<double> p(20);
    p(9) = kM;
    p(10) = kPc;
    Tensor grad;
    double f = 0.0;
    critflu(sig, grad, p.view(), f, 2, 0);
    EXPECT_NEAR(f, 880.0, 1e-12);
    // 3 s - (3 M^2 p'^2/pc - 2 M^2 p')/3 I with s = (20, -20, 0), p' = 20.
    EXPECT_NEAR(grad(1, 1), 60.0 + 28.0 / 3.0, 1e-12);
    EXPECT_NEAR(grad(2, 2), -60.0 + 28.0 / 3.0, 1e-12);
    EXPECT_NEAR(grad(3, 3), 28.0 / 3.0, 1e-12);
    EXPECT_EQ(grad(1, 2), 0.0);
    // Inside the criterion the gradient is the identity.
    sig(1, 1) = -10.0;
    sig(2, 2) = -30.0;
    critflu(sig, grad, p.view(), f, 2, 0);
    EXPECT_NEAR(f, -20.0, 1e-12);
    EXPECT_EQ(grad(1, 1), 1.0);
    EXPECT_EQ(grad(2, 2), 1.0);
    EXPECT_EQ(grad(3, 3), 1.0);
    EXPECT_EQ(grad(1, 3), 0.0);
}

TEST_F(CreepCorrection, PlaneStrainSquareOfTheHandCase) {
    element(2);
    run(79);
    // Multiplier 1e-3 (1/2)^1 0.5 = 2.5e-4; G = lambda = 400.
    const auto ds = correction(0.0, -40.0, -20.0, 2.5e-4, 400.0, 400.0);
    EXPECT_NEAR(ds[0], 0.192948, 1e-6);
    EXPECT_NEAR(ds[1], -0.084897, 1e-6);
    EXPECT_NEAR(ds[2], 0.054025, 1e-6);
    expect_shares(ds, 1.0, 1.0, "code 79");
    // Code 53 (the module's residual call) keeps the sign.
    vfe.fill(0.0);
    corflu(kprop.view(), nodes.view(), vprop.view(), c.vpree, vcore.view(), vint.view(), vpts.view(), vlong.view(),
           vfe.view(), vdle.view(), nno, ndle, c.npi, 0, krep.view(), vrep.view(), 53);
    expect_shares(ds, -1.0, 1.0, "code 53");
}

TEST_F(CreepCorrection, ModelsWithoutMechanicalOffsetReadTheBlockFromSixOn) {
    element(2, 124);
    ASSERT_EQ(k, 0);
    vfe.fill(0.0);
    corflu(kprop.view(), nodes.view(), vprop.view(), c.vpree, vcore.view(), vint.view(), vpts.view(), vlong.view(),
           vfe.view(), vdle.view(), nno, ndle, c.npi, 0, krep.view(), vrep.view(), 79);
    expect_shares(correction(0.0, -40.0, -20.0, 2.5e-4, 400.0, 400.0), 1.0, 1.0, "model 124");
}

TEST_F(CreepCorrection, PlaneStressScalesByTheThicknessWithEquivalentModuli) {
    element(2, 1, 3);
    run(79);
    // E' = E (1 + 2 nu)/(1 + nu)^2 = 960, nu' = nu/(1 + nu) = 0.2.
    const double e = 960.0, nu = 0.2;
    const auto ds = correction(0.0, -40.0, -20.0, 2.5e-4, e / (2 * (1 + nu)), e * nu / (1 - 2 * nu) / (1 + nu));
    expect_shares(ds, 1.0, kThickness, "plane stress");
}

TEST_F(CreepCorrection, AxisymmetryIntegratesWithTheRadiusAndTheHoopTerm) {
    // (rr, zz, rz, tt) = (0, -40, 0, -20) on the square [0, 1] x [0, 1]:
    // f_r = 2 pi (dsig_rr int dN/dr r + dsig_tt int N) = 2 pi (+-dsig_rr/4
    // + dsig_tt/4); f_z = 2 pi dsig_zz int dN/dz r = 2 pi (+-1/6 on the
    // axis, +-1/3 at r = 1) dsig_zz.
    element(2, 1, 2);
    run(79);
    const auto ds = correction(0.0, -40.0, -20.0, 2.5e-4, 400.0, 400.0);
    const double two_pi = 2.0 * M_PI;
    for (int32_t n = 1; n <= 4; ++n) {
        const double side_r = x(n, 1) > 0.5 ? 1.0 : -1.0, side_z = x(n, 2) > 0.5 ? 1.0 : -1.0;
        const double fr = two_pi * (side_r * ds[0] / 4.0 + ds[2] / 4.0);
        const double fz = two_pi * side_z * ds[1] * (x(n, 1) > 0.5 ? 1.0 / 3.0 : 1.0 / 6.0);
        EXPECT_NEAR(u(n, 1), -fr, 1e-10) << n;
        EXPECT_NEAR(u(n, 2), -fz, 1e-10) << n;
    }
}

TEST_F(CreepCorrection, UnitCubeOfTheHandCase) {
    element(3);
    run(79);
    expect_shares(correction(0.0, -40.0, -20.0, 2.5e-4, 400.0, 400.0), 1.0, 1.0, "CTH8");
}

TEST_F(CreepCorrection, ForcesTurnToTheNodesFrames) {
    element(2);
    run(79);
    std::array<double, 12> global{};
    for (int32_t i = 1; i <= 12; ++i) global[std::size_t(i - 1)] = vfe(i);
    // Node 3 carries a frame turned by 90 degrees: local = (fy, -fx).
    c.nrep = 1;
    krep(1) = 3;
    vrep(1) = M_PI / 2.0;
    vfe.fill(0.0);
    run(79);
    for (int32_t n = 1; n <= 4; ++n) {
        const double gx = global[std::size_t(3 * (n - 1))], gy = global[std::size_t(3 * (n - 1) + 1)];
        EXPECT_NEAR(u(n, 1), n == 3 ? gy : gx, 1e-14) << n;
        EXPECT_NEAR(u(n, 2), n == 3 ? -gx : gy, 1e-14) << n;
    }
}

TEST_F(CreepCorrection, PointsInsideTheCriterionGiveNoForce) {
    element(2, 1, 1, -10.0, -30.0, -20.0);
    vfe.fill(0.0);
    for (int32_t n = 1; n <= 4; ++n) vfe(3 * n - 2) = 5.0;
    run(79);
    for (int32_t i = 1; i <= ndle; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
}

TEST_F(CreepCorrection, CreepOffOrNotStartedLeavesTheVector) {
    for (double t0 : {0.0, 2.5}) {
        element(2);
        vprop(jgw2(1) + 6) = t0;
        vfe.fill(7.0);
        run(79);
        for (int32_t i = 1; i <= ndle; ++i) EXPECT_EQ(vfe(i), 7.0) << t0 << " " << i;
    }
}

TEST_F(CreepCorrection, AtTheInitialTimeTheCorrectionIsZero) {
    // t = t1 = t0: ((t0 - t1)/(t - t1))^n would be 0/0.
    element(2);
    dynir.t0 = 1.0;
    dynir.time = 1.0;
    run(79);
    for (int32_t i = 1; i <= ndle; ++i) {
        EXPECT_TRUE(std::isfinite(vfe(i))) << i;
        EXPECT_EQ(vfe(i), 0.0) << i;
    }
}

TEST_F(CreepCorrection, ACreepStartBeforeTheInitialTimeIsRefused) {
    element(2);
    model::kpgre.allocate(1);
    model::kpgre(1) = 3;
    assmie.element = 1;
    dynir.t0 = 1.5;
    vprop(jgw2(1) + 8) = 0.5; // a non-integer exponent
    EXPECT_EQ(exit_status_of([&] { run(79); }), 1);
    EXPECT_NE(screen().find(" STOP : CORFLU - group 3: creep start T0 before the initial time T1:  1.00000E+00  "
                            "1.50000E+00"),
              std::string::npos)
        << screen();
}

// lambda = E nu/((1 - 2 nu)(1 + nu)) has no value at nu = 0.5: a creeping
// group with nu at 0.5 or above is refused, named with its group, whatever
// the kind of problem.
struct Incompressible {
    int32_t dim, inat;
    double nu;
    const char *value;
};

class CreepRefusals : public CreepCorrection, public ::testing::WithParamInterface<Incompressible> {};

TEST_P(CreepRefusals, IncompressibleSkeletonIsRefused) {
    const Incompressible &r = GetParam();
    element(r.dim, 1, r.inat);
    model::kpgre.allocate(1);
    model::kpgre(1) = 3;
    assmie.element = 1;
    vprop(3) = r.nu;
    EXPECT_EQ(exit_status_of([&] { run(79); }), 1);
    EXPECT_NE(screen().find(std::string(" **** NU = ") + r.value + " incorrect value ****"), std::string::npos)
        << screen();
    EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       3\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in CORFLU, IERRVQ = 1001"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), " 1001\n");
}

INSTANTIATE_TEST_SUITE_P(Creep, CreepRefusals,
                         ::testing::Values(Incompressible{2, 1, 0.5, "5.00000E-01"},
                                           Incompressible{2, 3, 0.5, "5.00000E-01"},
                                           Incompressible{3, 1, 0.6, "6.00000E-01"}));

} // namespace
} // namespace voran
