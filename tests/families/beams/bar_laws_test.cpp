// The laws of the bars in the non-linear modules, point by point against
// hand values: the correction of each law (elastoplastic, brittle,
// plastic-brittle, with the previous stage's modulus, bilinear), the
// prestress of the first increment, the residual vector of each method,
// the tangent rule, the prestress lookup of the element routines and the
// stops.
#include "families/beams/bars.hpp"
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class BarLaw : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        plas.imet = 1;
        bfgs = Bfgs{};
        // Iteration 2 of increment 2 lies past the two special moments: the first iteration, where
        // the tangent rule clears the yield flags, and the first increment, where the prestress is
        // added. Tests that need either one set it themselves.
        bfgs.iter = 2;
        bfgs.incr = 2;
        preco = Preco{};
        for (FArray<double> *a : {&vpe, &vpg, &vpts, &vlong, &vcore, &f}) a->fill(0.0);
        kprop.fill(0);
        // With a section of 1, forces and stresses have the same numbers, and E S equals E.
        vpg(1) = 1.0;
        // A bar from (0, 0) to (3, 4), a middle node at (1.5, 2).
        const double x[6] = {0, 0, 3, 4, 1.5, 2};
        // The bar is 5 long with direction (0.6, 0.8). The middle node is listed third, after the
        // two ends.
        for (int32_t i = 1; i <= 6; ++i) vcore(i) = x[i - 1];
    }
    void TearDown() override {
        // The method and the iteration counters are globals, so they are put back for the tests
        // that follow.
        plas.imet = 0;
        bfgs = Bfgs{};
        ModelSandbox::TearDown();
    }

    // Law `law` of values E, then slots 3 to 7.
    void law(int32_t imod, std::vector<double> values) {
        // The first value goes to slot 2, since slot 1 is the density's and stays 0. Slots past
        // the end of the list keep what they held before.
        kprop(1) = imod;
        for (size_t k = 0; k < values.size(); ++k) vpe(int64_t(k) + 2) = values[k];
    }

    FArray<int32_t> kprop = FArray<int32_t>(50);
    // vlong holds three blocks of three points: the last force in 1 to 3, the accumulated strain
    // in 4 to 6 and the state flag in 7 to 9.
    FArray<double> vpe = FArray<double>(10), vpg = FArray<double>(2), vpts = FArray<double>(3),
                   vlong = FArray<double>(9), vcore = FArray<double>(6), f = FArray<double>(6);
};

// --------------------------------------------------------------- cplabx

struct Correction {
    const char *name;
    int32_t imod;
    std::vector<double> values; // E, then slots 3 to 7 (S = 1)
    int32_t iter, incr;
    double v, ep, flag;         // state of point 1 before
    double trial, prestress;
    // The excess is the trial force as given, before any prestress, less the corrected force. With
    // trial 8, prestress 3 and limit 10 it is 8 - 10 = -2, while the strain grows by (11 - 10) /
    // 100 = 0.01.
    double corrected, excess, ep_after, flag_after;
};

class BarCorrection : public BarLaw, public ::testing::WithParamInterface<Correction> {};

TEST_P(BarCorrection, GivesTheHandValues) {
    const Correction &k = GetParam();
    law(k.imod, k.values);
    bfgs.iter = k.iter;
    bfgs.incr = k.incr;
    vlong(1) = k.v;
    vlong(4) = k.ep;
    vlong(7) = k.flag;
    vpts(1) = k.trial;
    BarVector excess{}, prestress{k.prestress, 0, 0};
    cplabx(vpg.view(), vpe.view(), vpts.view(), vlong.view(), excess, prestress, kprop.view(), 1);
    EXPECT_NEAR(vpts(1), k.corrected, 1e-12);
    // The corrected force replaces the trial force and is also stored as the last force, from
    // which the next call starts.
    EXPECT_NEAR(vlong(1), k.corrected, 1e-12);
    EXPECT_NEAR(excess[0], k.excess, 1e-12);
    EXPECT_NEAR(vlong(4), k.ep_after, 1e-14);
    // Flag 1 marks a point that has reached its limit; under law 6, flag 2 marks one that has
    // broken because its strain was already past Epmax or Epmin.
    EXPECT_EQ(vlong(7), k.flag_after);
}

// Law 14: E 100, E2 10, Ets 0.1, Etl 0.3, Ecs 0.05, Ecl 0.2, S 1: F_ts 10,
// F_tl 12, F_cs 5, F_cl 6.5.
const std::vector<double> kBilinear{100, 10, 0.1, 0.3, 0.05, 0.2};

// Law 7 with E 100, Eref 50, last force 4 and trial 7 gives 2 * 4 + (7 - 4) = 11, cut to the limit
// 10, with strain 1 / 100. Law 14 works on strains: trial 11 from rest is strain 0.11, so the
// force is 10 + 10 * 0.01 = 10.1. From the plateau force 12, taken as strain 0.3, a trial of 11
// goes back to 0.29 and gives 11.9, down the same second slope.
const Correction kCorrections[] = {
    // Law 4: Fmax 10, Fmin 5, h 100.
    {"ElastoplasticInTension", 4, {100, 10, 5}, 2, 2, 0, 0, 0, 12, 0, 10, 2, 0.02, 1},
    {"ElastoplasticInCompression", 4, {100, 10, 5}, 2, 2, 0, 0, 0, -7, 0, -5, -2, -0.02, 1},
    {"ElastoplasticWithin", 4, {100, 10, 5}, 2, 2, 3, 0.01, 0, 8, 0, 8, 0, 0.01, 0},
    // Law 5 breaks: the limit in the call that reaches it, 0 afterwards.
    {"BrittleReachingTension", 5, {100, 10, 5}, 2, 2, 0, 0, 0, 12, 0, 10, 2, 0.02, 1},
    {"BrittleReachingCompression", 5, {100, 10, 5}, 2, 2, 0, 0, 0, -6, 0, -5, -1, -0.01, 1},
    {"BrittleBrokenInTension", 5, {100, 10, 5}, 2, 2, 10, 0.02, 1, 3, 0, 0, 3, 0.05, 1},
    {"BrittleBrokenInCompression", 5, {100, 10, 5}, 2, 2, 10, 0.02, 1, -3, 0, 0, -3, -0.01, 1},
    // Law 6: Epmax 0.03, Epmin 0.04.
    {"PlasticBrittleYields", 6, {100, 10, 5, 0.03, 0.04}, 2, 2, 0, 0, 0, 12, 0, 10, 2, 0.02, 1},
    {"PlasticBrittleBreaksPastEpmax", 6, {100, 10, 5, 0.03, 0.04}, 2, 2, 10, 0.05, 1, 12, 0, 10, 2, 0.07, 2},
    {"PlasticBrittleBreaksPastEpmin", 6, {100, 10, 5, 0.03, 0.04}, 2, 2, 0, -0.04, 1, -6, 0, -5, -1, -0.05, 2},
    {"PlasticBrittleBroken", 6, {100, 10, 5, 0.03, 0.04}, 2, 2, 10, 0.07, 2, 12, 0, 0, 12, 0.19, 2},
    // Law 7 at the first iteration of the first increment: (E / Eref) V +
    // (f - V), without prestress.
    {"PreviousStageSameModulus", 7, {100, 10, 5, 100}, 1, 1, 4, 0, 0, 6, 9, 6, 0, 0, 0},
    {"PreviousStageStiffer", 7, {100, 10, 5, 50}, 1, 1, 3, 0, 0, 5, 9, 8, -3, 0, 0},
    {"PreviousStageLimited", 7, {100, 10, 5, 50}, 1, 1, 4, 0, 0, 7, 0, 10, -3, 0.01, 1},
    // Law 14 from the strain of the last force.
    {"BilinearElastic", 14, kBilinear, 2, 2, 0, 0, 0, 8, 0, 8, 0, 0, 0},
    {"BilinearSecondSlope", 14, kBilinear, 2, 2, 0, 0, 0, 11, 0, 10.1, 0.9, 0.009, 0},
    {"BilinearPlateau", 14, kBilinear, 2, 2, 12, 0, 0, 13, 0, 12, 1, 0.01, 0},
    {"BilinearUnloadingFromTheLimitStrain", 14, kBilinear, 2, 2, 12, 0, 0, 11, 0, 11.9, -0.9, -0.009, 0},
    {"BilinearCompression", 14, kBilinear, 2, 2, 0, 0, 0, -6, 0, -5.1, -0.9, -0.009, 0},
    {"BilinearCompressionPlateau", 14, kBilinear, 2, 2, -6.5, 0, 0, -9, 0, -6.5, -2.5, -0.025, 0},
    // The prestress enters the first increment only.
    {"ElasticWithPrestress", 1, {100}, 3, 1, 0, 0, 0, 5, 3, 8, -3, 0, 0},
    {"ElasticLaterIncrement", 1, {100}, 1, 2, 0, 0, 0, 5, 3, 5, 0, 0, 0},
    {"ElastoplasticWithPrestress", 4, {100, 10, 5}, 2, 1, 0, 0, 0, 8, 3, 10, -2, 0.01, 1},
    {"FollowerForceLaw", 2, {100}, 2, 2, 0, 0, 0, 50, 0, 50, 0, 0, 0},
    {"YoungConcreteLaw", 59, {100}, 2, 2, 0, 0, 0, -50, 0, -50, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Bars, BarCorrection, ::testing::ValuesIn(kCorrections),
                         [](const ::testing::TestParamInfo<Correction> &i) { return std::string(i.param.name); });

TEST_F(BarLaw, MethodThirteenRefusesTheBreakingAndBilinearLaws) {
    plas.imet = 13;
    BarVector excess{}, prestress{};
    law(4, {100, 10, 5});
    // Law 4 is accepted under method 13, so this call must return; it shows that the stops below
    // come from the law and not from the method alone.
    cplabx(vpg.view(), vpe.view(), vpts.view(), vlong.view(), excess, prestress, kprop.view(), 1);
    for (int32_t imod : {5, 6, 14}) {
        law(imod, {100, 10, 5, 1, 1, 1});
        EXPECT_EQ(exit_status_of([&] {
                      cplabx(vpg.view(), vpe.view(), vpts.view(), vlong.view(), excess, prestress, kprop.view(), 1);
                  }),
                  1);
        EXPECT_NE(screen().find("IMET=13 non available for bar elements (families 07-08) and IMOD= " +
                                std::to_string(imod)),
                  std::string::npos)
            << screen();
        EXPECT_EQ(status_file(), "  436\n");
    }
}

// ---------------------------------------------------------------- rsbxx

// t = (0.6, 0.8).  Law 4 (Fmax 10, Fmin 5, h 100) at trial forces 12 and
// 14: the tangent method takes the corrected force of node 2, the others
// the excess of point 1 (2-node) or of each end (3-node).
TEST_F(BarLaw, ResidualVectorOfEachMethod) {
    law(4, {100, 10, 5});
    struct Case {
        int32_t imet, nnel;
        double node[3];
    };
    // Under method 2 the corrected force 10 pulls on the two ends. Under the others the excess of
    // point 1, 12 - 10 = 2, takes its place. In the 3-node bar with method 3 the excess runs
    // linearly from 2 to 4 and is integrated against the quadratic shape functions, giving -14/6,
    // 22/6 and -8/6 for the two ends and the middle, which add up to 0.
    for (const Case &k : {Case{2, 2, {-10, 10, 0}}, Case{1, 2, {-2, 2, 0}}, Case{12, 2, {-2, 2, 0}},
                          Case{2, 3, {-10, 10, 0}}, Case{3, 3, {(-10.0 - 4) / 6, (2.0 + 20) / 6, 2.0 / 3 * (2 - 4)}}}) {
        plas.imet = k.imet;
        // The correction stores forces, strains and flags here, so they are cleared to start each
        // case from an unloaded bar.
        vlong.fill(0.0);
        // The three trial forces differ, so a residual built from the wrong point would give
        // another number: point 2 has an excess of 4, not 2.
        vpts(1) = 12.0;
        vpts(2) = 14.0;
        vpts(3) = 13.0;
        f.fill(0.0);
        rsbxx(vcore.view(), vpg.view(), vpe.view(), f.view(), BarVector{}, vpts.view(), vlong.view(), kprop.view(),
              k.nnel, k.nnel == 2 ? "BB2     " : "BB3     ");
        for (int32_t a = 0; a < k.nnel; ++a) {
            EXPECT_NEAR(f(2 * a + 1), 0.6 * k.node[a], 1e-12) << k.imet << " " << k.nnel << " node " << a + 1;
            EXPECT_NEAR(f(2 * a + 2), 0.8 * k.node[a], 1e-12) << k.imet << " " << k.nnel << " node " << a + 1;
        }
        EXPECT_EQ(vpts(1), 10.0);
        EXPECT_EQ(vpts(2), 10.0);
        if (k.nnel == 2) {
            EXPECT_EQ(vpts(3), 10.0);
        }
    }
}

TEST_F(BarLaw, ResidualStopsOnAnotherMethodOrType) {
    law(1, {100});
    // The type is a known one here, so the method is what stops the routine. Below, method 2 is
    // accepted and the type KB2 is the cause.
    plas.imet = 4;
    EXPECT_EQ(exit_status_of([&] {
                  rsbxx(vcore.view(), vpg.view(), vpe.view(), f.view(), BarVector{}, vpts.view(), vlong.view(),
                        kprop.view(), 2, "BB2     ");
              }),
              1);
    for (const std::string &text : {screen(), listing()}) {
        EXPECT_NE(text.find(" ARRET RSBXX IMET=           4\n METH DE RESOLUTION NON DISPONIBLE - FAMILLES 07/08"),
                  std::string::npos)
            << text;
    }
    plas.imet = 2;
    EXPECT_EQ(exit_status_of([&] {
                  rsbxx(vcore.view(), vpg.view(), vpe.view(), f.view(), BarVector{}, vpts.view(), vlong.view(),
                        kprop.view(), 2, "KB2     ");
              }),
              1);
    EXPECT_NE(screen().find("TYPE :KB2INCONNU DANS RSBXX"), std::string::npos) << screen();
}

// calfint0708 leaves the vector of another type alone.
TEST_F(BarLaw, InternalForcesOfBarTypesOnly) {
    vpts(1) = vpts(2) = 5.0;
    // The 7 marks the vector: if any entry were written or cleared for this type, the loop below
    // would see it.
    f.fill(7.0);
    calfint0708(vcore.view(), f.view(), vpts.view(), 2, "KB2     ");
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(f(i), 7.0);
    codl.ndim = 3;
    // The bar runs along (2, 3, 6), whose length is exactly 7. A tension of 5 gives -5 t at the
    // first node and 5 t at the second.
    FArray<double> xyz{0, 0, 0, 2, 3, 6}, g(6);
    calfint0708(xyz.view(), g.view(), vpts.view(), 3, "BT2     ");
    const double t[3] = {2.0 / 7, 3.0 / 7, 6.0 / 7};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(g(i + 1), -5 * t[i], 1e-14);
        EXPECT_NEAR(g(i + 4), 5 * t[i], 1e-14);
    }
}

// --------------------------------------------------------------- dtangt

// L = 5, E S = 100: k = 100 / 125, k2 = 20, reduced by 0.01 or 0.1 (4-byte
// constants) at the last point.
TEST_F(BarLaw, TangentRule) {
    // The two factors are E S / L^3 = 0.8 and E S / L = 20. The reductions are widened from 4-byte
    // values because 0.01f is not the double 0.01, and the comparison below is tight enough to
    // tell them apart.
    const double k0 = 100.0 / 125, k20 = 20.0, yielded = static_cast<double>(0.01f), plateau = static_cast<double>(0.1f);
    struct Case {
        const char *name;
        int32_t imod, iter, icod, nnel;
        // The last point is point 2 of a 2-node bar and the middle point 3 of a 3-node one.
        double flag, force, state; // flag and force of the last point, its state slot
        double factor;             // 0: the caller's factors kept
    };
    // The pairs of rows show which value decides. For law 14, code 2 looks at the current force:
    // 11.9 is below the plateau 12 although the state slot holds 12. Code 71 looks at the state
    // slot instead, where -6.5 is the compression plateau, and so reduces by 0.1. For law 5 under
    // code 71, a flagged bar that still carries a force keeps its full stiffness.
    const Case cases[] = {
        {"FirstIterationClearsTheFlags", 4, 1, 2, 2, 1, 0, 0, 0},
        {"ElastoplasticYielded", 4, 2, 2, 2, 1, 0, 0, yielded},
        {"ElastoplasticWithin", 7, 2, 2, 2, 0, 0, 0, 1},
        {"ThreeNodesLookAtTheMiddle", 4, 2, 2, 3, 1, 0, 0, yielded},
        {"BrittleBroken", 5, 2, 2, 2, 1, 0, 0, yielded},
        {"BrittleRecoveryOfAForce", 5, 2, 71, 2, 1, 3, 0, 1},
        {"BrittleRecoveryOfNoForce", 5, 2, 71, 2, 1, 0, 0, yielded},
        {"PlasticBrittleYieldedOnly", 6, 2, 2, 2, 1, 0, 0, 1},
        {"PlasticBrittleBroken", 6, 2, 2, 2, 2, 0, 0, yielded},
        {"BilinearOnThePlateau", 14, 2, 2, 2, 0, 12, 0, plateau},
        {"BilinearBelowThePlateau", 14, 2, 2, 2, 0, 11.9, 12, 1},
        {"BilinearRecoveryReadsTheState", 14, 2, 71, 2, 0, 11.9, -6.5, plateau},
        {"Elastic", 1, 1, 2, 2, 1, 0, 0, 1},
    };
    for (const Case &k : cases) {
        law(k.imod, k.imod == 14 ? kBilinear : std::vector<double>{100, 10, 5, 1, 1});
        bfgs.iter = k.iter;
        vlong.fill(0.0);
        vpts.fill(0.0);
        vlong(6 + k.nnel) = k.flag;
        vlong(k.nnel) = k.state;
        vpts(k.nnel) = k.force;
        // These values cannot come from the rule, so finding them unchanged shows that the first
        // iteration left the caller's factors alone and only cleared the flag.
        double kf = -1.0, k2 = -2.0;
        dtangt(vcore.view(), vpe.view(), vpg.view(), kprop.view(), vlong.view(), vpts.view(), kf, k2, k.nnel, k.icod,
               2);
        if (k.factor == 0) {
            EXPECT_EQ(kf, -1.0) << k.name;
            EXPECT_EQ(k2, -2.0) << k.name;
            EXPECT_EQ(vlong(6 + k.nnel), 0.0) << k.name;
        } else {
            EXPECT_DOUBLE_EQ(kf, k0 * k.factor) << k.name;
            EXPECT_DOUBLE_EQ(k2, k20 * k.factor) << k.name;
        }
    }
}

// Under the tangent method a yielded bar's stiffness and normal force take
// the reduced factors.
TEST_F(BarLaw, TangentMethodReducesTheStiffnessOfAYieldedBar) {
    law(4, {100, 10, 5});
    plas.imet = 2;
    // Slot 8 is the flag of point 2, the last point of a 2-node bar and the one the tangent rule
    // looks at.
    vlong(8) = 1.0;
    // Node 2 moves by (0.03, 0.04), which is 0.05 along the bar, so the unreduced force is 20 *
    // 0.05 = 1.
    FArray<double> k(16), w(3), dn(9), u{0, 0, 0.03, 0.04};
    int32_t npi = 0;
    rigbb(vpe.view(), vpg.view(), vcore.view(), w.view(), dn.view(), k.view(), 4, vpts.view(), vlong.view(),
          kprop.view(), 2, npi, 2);
    const double yielded = static_cast<double>(0.01f);
    // The first entry of the stiffness is E S / L times the squared direction cosine, 0.6 * 0.6 =
    // 0.36, with the yield reduction on top.
    EXPECT_DOUBLE_EQ(k(1), 20.0 * 0.36 * yielded);
    conbb(u.view(), vcore.view(), vpg.view(), vpe.view(), vpts.view(), vlong.view(), kprop.view(), 2, 7);
    EXPECT_DOUBLE_EQ(vpts(1), 20.0 * 0.05 * yielded);
    // The flag is still set, but method 1 does not reduce: the force is the full 1.
    plas.imet = 1;
    conbb(u.view(), vcore.view(), vpg.view(), vpe.view(), vpts.view(), vlong.view(), kprop.view(), 2, 7);
    EXPECT_DOUBLE_EQ(vpts(1), 1.0);
}

// ------------------------------------------------------- prestress lookup

class BarPrestress : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    BarPrestress() : ElementWork(3, 9) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        plas.imet = 2;
        bfgs = Bfgs{};
        kprop.fill(0);
        kprop(elem.ncg - 1) = 1;
        // Law 1 is elastic and has no limit, so any change in the forces comes from the prestress.
        kprop(1) = 1;
        vprop.fill(0.0);
        vprop(2) = 100.0;
        vprop(elem.ncm + 1) = 1.0;
        // Nodes 11 (listed twice: its last value counts) and 12.
        preco = Preco{};
        // The list holds the number of entries, then the nodes, then their values in the same
        // order: node 11 has 1 and later 3, node 12 has 2.
        const double list[7] = {3, 11, 12, 11, 1.0, 2.0, 3.0};
        for (int32_t i = 1; i <= 7; ++i) preco.values(i) = list[i - 1];
        preco.in_force = 1;
    }
    void TearDown() override {
        plas.imet = 0;
        bfgs = Bfgs{};
        preco = Preco{};
        ModelSandbox::TearDown();
    }

    ElementCall bar(int32_t family, int32_t icod) {
        codl.ndim = family == 7 ? 2 : 3;
        const std::vector<double> xyz = family == 7 ? std::vector<double>{0, 0, 2, 0} : std::vector<double>{0, 0, 0, 2, 0, 0};
        for (size_t k = 0; k < xyz.size(); ++k) vcore(int64_t(k) + 1) = xyz[k];
        // These are the numbers by which the prestress list is searched, not places within the
        // element.
        nodes(1) = 11;
        nodes(2) = 12;
        // Forces and state are reset at each call, so that a prestress added for one family does
        // not carry over to the next.
        for (int32_t p = 1; p <= 3; ++p) vpts(p) = 5.0;
        vlong.fill(0.0);
        ElementCall c = element_call(1, 2, codl.ndim * 2, family == 7 ? "BB2" : "BT2");
        c.icod = icod;
        return c;
    }
};

TEST_F(BarPrestress, TheFirstIncrementAddsTheNodesValues) {
    bfgs.iter = 1;
    bfgs.incr = 1;
    for (int32_t family : {7, 8}) {
        // The mark is cleared for each family, so that each element routine has to set it itself.
        preco.applied = 0;
        ElementCall c = bar(family, 51);
        family == 7 ? elem07(c) : elem08(c);
        // The forces start at 5. Node 11 adds 3, node 12 adds 2 and the middle point their mean,
        // 2.5.
        EXPECT_EQ(vpts(1), 8.0) << family;
        EXPECT_EQ(vpts(2), 7.0) << family;
        EXPECT_EQ(vpts(3), 7.5) << family;
        EXPECT_EQ(preco.applied, 1);
        EXPECT_EQ(preco.in_force, 1);
    }
}

TEST_F(BarPrestress, NoValuesOutsideTheFirstIncrementOrOnceCleared) {
    bfgs.iter = 3;
    bfgs.incr = 2;
    ElementCall c = bar(7, 52);
    elem07(c);
    EXPECT_EQ(vpts(1), 5.0);
    EXPECT_EQ(preco.applied, 0);
    // Family 8 clears the flag at the second iteration.
    bfgs.iter = 2;
    bfgs.incr = 1;
    c = bar(8, 51);
    elem08(c);
    EXPECT_EQ(vpts(1), 5.0);
    EXPECT_EQ(preco.in_force, 0);
    // This is the first iteration of the first increment again, where the prestress would be
    // added. Nothing is added because family 8 has just cleared in_force, so these steps depend on
    // their order.
    bfgs.iter = 1;
    c = bar(7, 51);
    elem07(c);
    EXPECT_EQ(vpts(1), 5.0);
    EXPECT_EQ(preco.applied, 0);
}

} // namespace
} // namespace voran
