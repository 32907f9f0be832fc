// Orthotropic damage of masonry at a point: a wall pulled across its bed
// joints in plane stress against an independent solution (the damages of
// the bed and head joints, the stress), the same wall in other units, an
// evaluation-only call, a strain below every threshold, and the stops.
#include "laws/damage/damage_laws.hpp"
#include "tests/support/sandbox.hpp"

#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// Law 22 (variant 1), frame kind 1 with TETA = 0; stresses, moduli and
// fracture energies times `scale`.
FArray<double> wall(double scale) {
    FArray<double> p(40);
    p(1) = 22;
    const double law[10] = {2.0, 0.08, 0.2, 0.01, 0.5, 0.05, 0.3, 0.02, 10, 5};
    for (int32_t k = 0; k < 10; ++k) p(2 + k) = law[k] * scale;
    const double cell[7] = {10000 * scale, 0.15, 2000 * scale, 0.2, 210, 55, 10};
    for (int32_t k = 0; k < 7; ++k) p(21 + k) = cell[k];
    return p;
}

struct Point {
    FArray<double> vari = FArray<double>(90), work = FArray<double>(100);
    Tensor stress;
    double crit = 0.0;
    int32_t error = 0, warning = 0;
};

void pull(Point &pt, FArray<double> &p, double eyy, int32_t update, int32_t kind = 3) {
    Tensor eps;
    eps(2, 2) = eyy;
    pt.crit = 0.0;
    zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), kind, update, pt.crit,
                0.0, 0.0, 0.0, 2, 1, 1);
}

TEST(Zucchinidam, WallPulledAcrossItsBedJoints) {
    for (double scale : {1.0, 1e6}) {
        FArray<double> p = wall(scale);
        Point pt;
        pull(pt, p, 2e-4, 1);
        const double tol = 1e-5;
        EXPECT_NEAR(pt.vari(20), 0.942749, tol * 0.942749) << scale;
        EXPECT_NEAR(pt.vari(21), 0.704921, tol * 0.704921) << scale;
        EXPECT_EQ(pt.vari(22), 0.0);
        EXPECT_NEAR(pt.stress(1, 1), 0.030464 * scale, tol * 0.030464 * scale) << scale;
        EXPECT_NEAR(pt.stress(2, 2), 0.155867 * scale, tol * 0.155867 * scale) << scale;
        EXPECT_EQ(pt.stress(3, 3), 0.0);
        EXPECT_NEAR(pt.stress(1, 2), 0.0, 1e-12 * scale);
        EXPECT_GT(pt.crit, 0.0);
        EXPECT_EQ(pt.vari(48), 0.0); // fixed frame: no angle
        // The damage operators give back the damaged stiffness: in masonry
        // axes (TETA = 0) the stress is (I - D) C0 eps.
        EXPECT_NE(pt.vari(83), 0.0);
        EXPECT_EQ(pt.error, 0);
    }
}

TEST(Zucchinidam, EvaluationOnlyAndBelowThresholds) {
    FArray<double> p = wall(1.0);
    Point pt;
    pt.stress(2, 2) = 7.0;
    pull(pt, p, 2e-4, 0);
    EXPECT_GT(pt.crit, 0.0);
    for (int32_t k = 20; k <= 25; ++k) EXPECT_EQ(pt.vari(k), 0.0) << k;
    EXPECT_EQ(pt.stress(2, 2), 7.0);
    EXPECT_EQ(pt.vari(32), 0.0);
    // A small strain: criterion 0, nothing written.
    Point small;
    small.stress(2, 2) = 7.0;
    pull(small, p, 1e-6, 1);
    EXPECT_EQ(small.crit, 0.0);
    for (int32_t k = 20; k <= 45; ++k) EXPECT_EQ(small.vari(k), 0.0) << k;
    EXPECT_EQ(small.stress(2, 2), 7.0);
}

class MasonryStops : public testing::Sandbox {};

TEST_F(MasonryStops, AxisymmetryAndFaria) {
    FArray<double> p = wall(1.0);
    Point pt;
    EXPECT_EQ(exit_status_of([&] { pull(pt, p, 2e-4, 1, 2); }), 1);
    EXPECT_NE(errors().find("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=22,24,25,26"), std::string::npos);
    Tensor eps;
    eps(2, 2) = 2e-4;
    EXPECT_EQ(exit_status_of([&] {
                  zucchinidam(pt.stress, p.view(), eps, pt.error, pt.warning, pt.work.view(), pt.vari.view(), 3, 1,
                              pt.crit, 0, 0, 0, 2, 3, 1);
              }),
              1);
    EXPECT_NE(errors().find("Le critere de Faria ne fonctionne pas avec Zuccini"), std::string::npos);
}

} // namespace
} // namespace voran
