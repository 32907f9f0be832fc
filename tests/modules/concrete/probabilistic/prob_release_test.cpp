// The stress release of module PROB on one FDQ6 of length 2 between two
// MBT6: the opening without fibres (nodal forces summing to the stress
// times the face length), the fibre law by hand, the fibre update (loading,
// unloading towards the origin, a point closed beyond the reference
// thickness) and the Mohr-Coulomb return with dilatancy.
#include "modules/concrete/probabilistic/prob.hpp"

#include "tests/modules/concrete/probabilistic/prob_strip.hpp"

#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

const double kPi = std::atan(1.0) * 4.0;

class ProbRelease : public testing::ProbStrip {
  protected:
    void SetUp() override {
        ProbStrip::SetUp();
        build(1);
    }
    void fmodi6_(int32_t idec, int32_t igli) {
        fmodi6(model::knte, model::kpnte, model::ktype, model::kpgre, kinte.view(), model::kdlnc, model::kneq,
               ktac.view(), model::kprop, model::vprop, vint.view(), kloce.view(), model::vcorg, vcore.view(),
               vpte.view(), vcone.view(), vres.view(), vfe.view(), vsig.view(), vcrit.view(), vut.view(),
               model::vdimp.view(), vdle.view(), vdvn.view(), vpr01.view(), vsni.view(), idec, igli, model::krepn,
               model::vrepv, ktac.at(4), dfibr.view(), pfibr.view());
    }
    // Sum of the residual's component d over the nodes of face 2 (upper)
    // or face 1 (lower).
    double face_sum(bool upper_face, int32_t d) const {
        double s = 0.0;
        for (int32_t j = 0; j <= 2; ++j) s += vres(eq(upper_face ? upper(j) : lower(j), d));
        return s;
    }
    void fibres() {
        anif.ianisf = 1;
        tacf.nfibr1 = 6;
        const double ai1[6] = {2.0, -1.0, 0.1, 1.5, 1.0, 0.2};
        for (int32_t i = 1; i <= 6; ++i) tacf.ai(i) = ai1[i - 1];
    }
};

TEST_F(ProbRelease, OpenedPointsReleaseTheirWholeStressWithoutFibres) {
    for (int32_t p = 1; p <= 3; ++p) {
        state(1, p) = -1;
        sig(1, p, 2) = 3.0;
        sig(1, p, 4) = 1e-21; // below 1e-20: no force
    }
    fmodi6_(1, 0);
    // Released tension pushes the faces apart: 3 x 2 on each face.
    EXPECT_NEAR(face_sum(true, 2), 6.0, 1e-9);
    EXPECT_NEAR(face_sum(false, 2), -6.0, 1e-9);
    EXPECT_NEAR(face_sum(true, 1), 0.0, 1e-9);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vsig(i), 0.0) << i;
    EXPECT_EQ(state(1, 1), -1) << "the codes are left to the re-assembly";

    // Nothing asked to open, nothing sliding, no fibres: nothing moves.
    vres.fill(0.0);
    for (int32_t p = 1; p <= 3; ++p) state(1, p) = 1;
    sig(1, 2, 2) = 3.0;
    fmodi6_(1, 1);
    for (int32_t i = 1; i <= reso.neq; ++i) EXPECT_EQ(vres(i), 0.0);
    EXPECT_EQ(sig(1, 2, 2), 3.0);
}

TEST_F(ProbRelease, FibreLawByHand) {
    const double ai1[6] = {2.0, -1.0, 0.1, 1.5, 1.0, 0.2}, ai2[5] = {0.5, 0.0, 1.0, 9.0, 9.0},
                 ai3[6] = {1.0, 1.0, 0.0, 1.0, 9.0, 9.0};
    const auto sf = [&](int32_t mode, double w, double c) {
        double v = -1.0;
        polym(mode, 6, 5, 6, 2.0, w, v, FView<double>(const_cast<double *>(ai1), 6),
              FView<double>(const_cast<double *>(ai2), 5), FView<double>(const_cast<double *>(ai3), 6), 0.6, 0.8,
              0.3, c);
        return v;
    };
    // IANISF 1: D (2 - x), x = max(w, 0.1), 0 beyond 1.5.
    EXPECT_NEAR(sf(1, 0.05, 0.0), 2.0 * 1.9, 1e-15);
    EXPECT_NEAR(sf(1, 0.8, 0.0), 2.0 * 1.2, 1e-15);
    EXPECT_EQ(sf(1, 1.6, 0.0), 0.0);
    // IANISF 2: list 2 is the constant 0.5 up to 1 (N = 5: A(1) only).
    EXPECT_NEAR(sf(2, 0.8, 0.0), 2.0 * std::hypot(0.6 * 1.2, 0.8 * 0.5), 1e-15);
    EXPECT_NEAR(sf(2, 1.2, 0.0), 2.0 * 0.6 * 0.8, 1e-15);
    EXPECT_EQ(sf(2, 1.6, 0.0), 0.0);
    // IANISF 3: list 1 or 2 by the normal, list 3 (1 + x up to 1) added.
    EXPECT_NEAR(sf(3, 0.5, 0.75), 2.0 * (0.6 * 1.5 + 0.3 * 1.5), 1e-15);
    EXPECT_NEAR(sf(3, 0.5, 0.7), 2.0 * (0.8 * 0.5 + 0.3 * 1.5), 1e-15);
    EXPECT_EQ(sf(3, 1.2, 0.5), 0.0);
    EXPECT_EQ(exit_status_of([&] { sf(4, 0.5, 0.5); }), 1);
    EXPECT_NE(errors().find("POLYM : IANISF = 4"), std::string::npos) << errors();
}

TEST_F(ProbRelease, FibreStressOfOpenPoints) {
    fibres();
    // Open points at w = 0.8 loading from nothing: SN 2 > sf = 1.2, the
    // excess 0.8 released (0.8 x 2 on the faces).
    ktac.fill(0);
    move_upper(vut, 1, 0.0, 0.8);
    for (int32_t p = 1; p <= 3; ++p) sig(1, p, 2) = 2.0;
    fmodi6_(0, 0);
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_NEAR(sig(1, p, 2), 1.2, 1e-12) << p;
        EXPECT_NEAR(vdvn(p), 0.8, 1e-12) << p;
        EXPECT_NEAR(vsni(p), 2.0, 1e-12) << p;
    }
    EXPECT_NEAR(face_sum(true, 2), 1.6, 1e-9);

    // Unloading from the largest opening 0.8 to 0.4: SN = 0.6, no force.
    vres.fill(0.0);
    for (int32_t p = 1; p <= 3; ++p) vdvn(3 + p) = 0.8;
    move_upper(vut, 1, 0.0, 0.4);
    fmodi6_(0, 0);
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_NEAR(sig(1, p, 2), 0.6, 1e-12) << p;
        EXPECT_NEAR(vdvn(p), 0.8, 1e-12) << "not stored";
    }
    for (int32_t i = 1; i <= reso.neq; ++i) EXPECT_EQ(vres(i), 0.0) << i;

    // Closed beyond EPTAC: the normal stress is released whole.
    vdvn.fill(0.0);
    move_upper(vut, 1, 0.0, -2.0 * kEptac);
    for (int32_t p = 1; p <= 3; ++p) sig(1, p, 2) = -0.5;
    fmodi6_(0, 0);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(sig(1, p, 2), 0.0) << p;
    EXPECT_NEAR(face_sum(true, 2), -1.0, 1e-9);
}

TEST_F(ProbRelease, OpeningFromContactKeepsTheFibreStress) {
    fibres();
    esexe.mexe = 2;
    // Opened from contact at w = 0.05: sf = 1.9; SN 1 rises to it, the
    // shear 0.4 goes whole into the correction and stays in the stresses.
    ktac.fill(1);
    for (int32_t p = 1; p <= 3; ++p) {
        state(1, p) = -1;
        sig(1, p, 2) = 1.0;
        sig(1, p, 3) = 0.4;
    }
    move_upper(vut, 1, 0.0, 0.05);
    fmodi6_(1, 0);
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_NEAR(sig(1, p, 2), 1.9, 1e-12);
        EXPECT_EQ(sig(1, p, 3), 0.4);
    }
    EXPECT_NEAR(face_sum(true, 1), 0.8, 1e-9);
    EXPECT_NE(listing().find("IE=   3 IP=  1 JTAC= -1 VUN= 0.50000E-01 VSIG= 0.19000E+01 RESIG= 0.19000E+01"),
              std::string::npos)
        << listing();
}

TEST_F(ProbRelease, SlidingReturnWithDilatancy) {
    const double k = 1e4, phi = kPi / 6.0, psi = kPi / 18.0, c = 0.1;
    vp(2, 1) = k;
    vp(2, 4) = phi;
    vp(2, 5) = psi;
    vpr01(4) = c;
    const double a = 0.5 / (k * std::tan(phi) * std::tan(psi) + k / 2.0);
    const double crit = 0.5, lambda = crit * a, dsn = k * lambda * std::tan(psi), dtau = lambda * k / 2.0;
    for (const int32_t code : {5, 6}) {
        SCOPED_TRACE(code);
        vres.fill(0.0);
        const double tau = code == 5 ? 0.8 : -0.8;
        for (int32_t p = 1; p <= 3; ++p) {
            state(1, p) = code;
            sig(1, p, 2) = -1.0;
            sig(1, p, 3) = tau;
            vcrit(p) = crit;
        }
        fmodi6_(0, 1);
        const double sign = code == 5 ? 1.0 : -1.0;
        for (int32_t p = 1; p <= 3; ++p) {
            EXPECT_NEAR(sig(1, p, 2), -1.0 - dsn, 1e-14);
            EXPECT_NEAR(sig(1, p, 3), tau - sign * dtau, 1e-14);
        }
        EXPECT_NEAR(face_sum(true, 2), 2.0 * dsn, 1e-10);
        EXPECT_NEAR(face_sum(true, 1), 2.0 * sign * dtau, 1e-10);
    }
    // SN tan(phi) > C after the dilatancy: the whole shear goes.
    vres.fill(0.0);
    for (int32_t p = 1; p <= 3; ++p) {
        state(1, p) = 3;
        sig(1, p, 2) = 1.0;
        sig(1, p, 3) = 0.8;
    }
    vcrit(2) = -1e-3; // criterion below 0: the point is left
    fmodi6_(0, 1);
    EXPECT_NEAR(sig(1, 1, 2), 1.0 - dsn, 1e-14);
    EXPECT_EQ(sig(1, 1, 3), 0.0);
    EXPECT_EQ(sig(1, 2, 2), 1.0);
    EXPECT_EQ(sig(1, 2, 3), 0.8);
}

} // namespace
} // namespace voran
