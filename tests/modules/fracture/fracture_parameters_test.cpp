// The fracture parameters of an increment on tips carrying the classical
// near-tip field: carfis holds J, G, the four factors, the direction and
// the materials of both sides; the report's blocks; the options that
// compute no J, the ring alone, one circle, negligible factors, circles
// that leave the mesh, and a closed crack among three.
#include "modules/fracture/fracture.hpp"

#include "modules/fracture/mecr.hpp"
#include "records/kernel.hpp"
#include "tests/modules/fracture/rice_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

class FractureParameters : public testing::Sandbox {
  protected:
    testing::RiceTip tip;
    int32_t ierr = 0;

    // RIC (IRC), TAU and FAC (IFC) once each, the circles of RIC.
    void options(int32_t irc, int32_t ifc, int32_t mexe) {
        for (int32_t w = 1; w <= 10; ++w) parfis.word(w) = 0;
        parfis.word(2) = 1, parfis.word(3) = irc, parfis.word(4) = 1, parfis.word(5) = 1, parfis.word(6) = ifc;
        for (int32_t i = 1; i <= fonfis.nfon; ++i) {
            donfis.word(4 + i) = 3;
            donfis.word(15 + i) = 72;
            trsfis.word(i) = 1.6666666666666667 * fonfis.hfon(i);
            trsfis.word(11 + i) = 0.3 * fonfis.hfon(i);
        }
        esexe.mexe = mexe;
        esexe.listing_unit = 6;
        carfis.word.fill(0.0);
        carfis.kind.fill(0);
        ierr = 0;
    }
    void run() { expara(tip.args(), tip.vprop.view(), tip.kprop.view(), tip.kliai.view(), tip.work.view(), ierr); }
    int32_t count(const std::string &text) const {
        int32_t n = 0;
        const std::string s = screen();
        for (std::size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) ++n;
        return n;
    }
};

TEST_F(FractureParameters, TwoTipsStoreTheirParametersAndReport) {
    tip.build(3.0, -2.0, 30.0, 1, 2);
    tip.field(1.0, 0.0);
    options(3, 3, 2);
    run();
    EXPECT_EQ(ierr, 0);
    const double exact = 1.0 / tip.eprime();
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(carfis.value(i, 1), exact, 0.03 * exact) << i;  // J
        EXPECT_NEAR(carfis.value(i, 2), exact, 0.03 * exact) << i;  // G
        EXPECT_NEAR(carfis.value(i, 14), 1.0, 0.03) << i;           // K1 local
        EXPECT_EQ(carfis.value(i, 15), 0.0) << i;                   // K2 local, negligible
        EXPECT_NEAR(carfis.value(i, 16), 1.0, 0.03) << i;           // K1 global
        EXPECT_EQ(carfis.value(i, 17), 0.0) << i;
        EXPECT_NEAR(carfis.word(208 + 2 * i), std::cos(M_PI / 6), 1e-12) << i;
        EXPECT_NEAR(carfis.word(209 + 2 * i), std::sin(M_PI / 6), 1e-12) << i;
        EXPECT_EQ(carfis.word(230 + 2 * i), 0.3);
        EXPECT_EQ(carfis.word(231 + 2 * i), 0.3);
        EXPECT_EQ(carfis.word(252 + 2 * i), 210000.0);
        EXPECT_EQ(carfis.word(253 + 2 * i), 210000.0);
        EXPECT_EQ(carfis.kind(2 * i - 1), 1);
        EXPECT_EQ(carfis.kind(2 * i), 1);
    }
    EXPECT_EQ(donfis.word(1), 10);
    EXPECT_EQ(trsfis.word(25), 0.001);
    EXPECT_EQ(count("RESULTATS ANNEXES (MECANIQUE DE LA RUPTURE)"), 1);
    EXPECT_EQ(count("DETAIL DES CALCULS"), 1);
    EXPECT_EQ(count("FISSURE NUMERO  2"), 2);
    EXPECT_EQ(count("PRINCIPAUX RESULTATS (PAR FISSURE)"), 1);
    EXPECT_EQ(count("Cercle n0 "), 6);
    // G refined until two successive evaluations agree within 0.001 of the
    // value (G is about 4e-6 here: an absolute 0.001 would take the first
    // two, however far apart): the same evaluations for both tips, the
    // first at h / 10.
    EXPECT_EQ(count("Taux de restitution : ") % 2, 0);
    EXPECT_GE(count("Taux de restitution : "), 6);
    EXPECT_NE(screen().find("               Perturbation n0  1 ( 0.6000E-01)     Taux de restitution : "),
              std::string::npos);
    EXPECT_EQ(count("Integrale de RICE (contour) ...........= "), 2);
    EXPECT_EQ(count("Integrale de RICE (couronne) ..........= "), 2);
    EXPECT_EQ(count("Facteur mode I  (global) ..............= "), 2);
    EXPECT_EQ(count("Facteur mode I  (local) ...............= "), 2);
    EXPECT_EQ(count("Taux de RELAXATION (IRWIN) ............= "), 4);
}

TEST_F(FractureParameters, OptionsThatComputeNoRiceIntegralOrOnlyTheRing) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    const double exact = 1.0 / tip.eprime();
    // Two RIC lines: no J at all.
    options(1, 2, 1);
    parfis.word(2) = 2;
    run();
    EXPECT_EQ(carfis.value(1, 1), 0.0);
    EXPECT_EQ(count("Integrale de RICE"), 0);
    EXPECT_NEAR(carfis.value(1, 14), 1.0, 0.03);
    // The ring alone: its line only, word I stays 0.
    options(2, 2, 1);
    run();
    EXPECT_EQ(carfis.value(1, 1), 0.0);
    EXPECT_EQ(count("Integrale de RICE (contour)"), 0);
    EXPECT_EQ(count("n'est pas calculee"), 0);
    EXPECT_EQ(count("Integrale de RICE (couronne) ..........= "), 1);
    // No crack tip: the headings only.
    fonfis.nfon = 0;
    options(3, 3, 2);
    const std::size_t before = screen().size();
    run();
    const std::string added = screen().substr(before);
    EXPECT_NE(added.find("DETAIL DES CALCULS"), std::string::npos);
    EXPECT_EQ(added.find("FISSURE"), std::string::npos);
    (void)exact;
}

TEST_F(FractureParameters, OneCircleAndNegligibleFactors) {
    tip.build(0.0, 0.0, 0.0, 1);
    // Stresses of the opposite sign: every circle gives -J.
    tip.field(1.0, 0.0);
    for (int64_t k = 1; k <= tip.stresses.size(); ++k) tip.stresses(k) = -tip.stresses(k);
    options(1, 0, 0);
    donfis.word(5) = 1;
    run();
    EXPECT_EQ(carfis.value(1, 1), 0.0);
    // K1 = 0.05 beside K2 = 10 is stored as 0, and the other way round.
    tip.field(0.05, 10.0);
    options(0, 3, 0);
    parfis.word(4) = 0;
    run();
    EXPECT_EQ(carfis.value(1, 14), 0.0);
    EXPECT_EQ(carfis.value(1, 16), 0.0);
    EXPECT_NEAR(carfis.value(1, 15), 10.0, 0.3);
    EXPECT_NEAR(carfis.value(1, 17), 10.0, 0.3);
    tip.field(10.0, 0.05);
    options(0, 3, 0);
    parfis.word(4) = 0;
    run();
    EXPECT_EQ(carfis.value(1, 15), 0.0);
    EXPECT_EQ(carfis.value(1, 17), 0.0);
    EXPECT_NEAR(carfis.value(1, 14), 10.0, 0.3);
    // K2 = -0.2 beside K1 = 10 (ratio 0.02) is kept.
    tip.field(10.0, -0.2);
    options(0, 2, 0);
    parfis.word(4) = 0;
    run();
    EXPECT_NEAR(carfis.value(1, 14), 10.0, 0.3);
    EXPECT_NEAR(carfis.value(1, 15), -0.2, 0.1);
    EXPECT_NE(carfis.value(1, 15), 0.0);
}

TEST_F(FractureParameters, CirclesLeavingTheMeshGiveNoValue) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    const double exact = 1.0 / tip.eprime();
    // The ring's outer side runs at 4 cos 22.5 = 3.696 between its nodes:
    // the circles of radii 3.5 (inside), 3.8 and 4.1 (leaving the mesh).
    options(1, 0, 1);
    parfis.word(4) = 0;
    trsfis.word(1) = 3.5;
    trsfis.word(12) = 0.2;
    run();
    EXPECT_EQ(count("N'EST PAS VALABLE"), 2);
    EXPECT_NEAR(carfis.value(1, 1), exact, 0.03 * exact);
    // Every circle out of the mesh: J is not computed and stored as 0.
    options(1, 0, 1);
    parfis.word(4) = 0;
    trsfis.word(1) = 3.8;
    trsfis.word(12) = 0.05;
    run();
    EXPECT_EQ(carfis.value(1, 1), 0.0);
    EXPECT_EQ(count("L'integrale de RICE n'est pas calculee"), 1);
}

TEST_F(FractureParameters, AClosedCrackEndsTheCallAndClearsTheCracksAfterIt) {
    tip.build(0.0, 0.0, 0.0, 1, 3);
    tip.scale[1] = 0.0; // crack 2 carries no field: its lips are closed
    tip.field(1.0, 0.0);
    options(1, 2, 1);
    parfis.word(4) = 0;
    for (int32_t i = 1; i <= 3; ++i) carfis.value(i, 1) = carfis.value(i, 14) = carfis.word(208 + 2 * i) = 9.0;
    carfis.kind(5) = 9;
    run();
    EXPECT_EQ(ierr, 1);
    EXPECT_NEAR(carfis.value(1, 1), 1.0 / tip.eprime(), 0.03 / tip.eprime());
    EXPECT_NEAR(carfis.value(1, 14), 1.0, 0.03);
    for (int32_t i = 2; i <= 3; ++i) {
        EXPECT_EQ(carfis.value(i, 1), 0.0) << i;
        EXPECT_EQ(carfis.value(i, 14), 0.0) << i;
        EXPECT_EQ(carfis.word(208 + 2 * i), 0.0) << i;
    }
    EXPECT_EQ(carfis.kind(5), 0);
    EXPECT_EQ(count("FISSURE NUMERO  1"), 1);
    EXPECT_EQ(count("FISSURE NUMERO  2"), 0);
}

// The refinement of a quantity of the virtual extension, on sequences of
// values given by hand, for a tip of size h = 0.3: the extensions h / 10,
// h / 100, ..., the test relative to the value, the smallest extension
// h / 10^6, the evaluation kept.
struct RefinementCase {
    const char *name;
    std::vector<double> values; // by evaluation; past the end, the last again
    double scale;               // the units: every value times it
    int32_t nitp, evaluations, kept;
};

class ExtensionRefinementRule : public ::testing::TestWithParam<RefinementCase> {};

TEST_P(ExtensionRefinementRule, StopsWhereTwoValuesAgreeAndKeepsTheBestAgreement) {
    const RefinementCase c = GetParam();
    const double h = 0.3;
    std::vector<double> asked;
    const ExtensionRefinement r = refine_extension(h, 10.0, 10.0, 0.001, c.nitp, [&](double d, int32_t n) {
        EXPECT_EQ(n, static_cast<int32_t>(asked.size()));
        asked.push_back(d);
        const std::size_t k = std::min(static_cast<std::size_t>(n), c.values.size() - 1);
        return c.values[k] * c.scale;
    });
    EXPECT_EQ(r.evaluations, c.evaluations);
    EXPECT_EQ(static_cast<int32_t>(asked.size()), c.evaluations);
    EXPECT_EQ(r.kept, c.kept);
    double d = h / 10.0;
    for (std::size_t n = 0; n < asked.size(); ++n, d /= 10.0) {
        EXPECT_NEAR(asked[n], d, 1e-15 * d) << n;
        EXPECT_EQ(r.extension[n], asked[n]);
        EXPECT_GE(asked[n], h * kSmallestExtension);
    }
}

const RefinementCase kRefinementCases[] = {
    // G = G0 (1 + 0.6 Da / h): relative steps 0.054, 0.0054, 0.00054.
    {"LinearInTheExtension", {1.06, 1.006, 1.0006, 1.00006, 1.000006}, 1.0, 10, 4, 3},
    // The same in units where the value is 10^12 times larger, or 10^-9.
    {"LinearInOtherUnits", {1.06, 1.006, 1.0006, 1.00006, 1.000006}, 1e12, 10, 4, 3},
    {"LinearInSmallUnits", {1.06, 1.006, 1.0006, 1.00006, 1.000006}, 1e-9, 10, 4, 3},
    // Converging, then lost in round-off: never within 0.001, down to the
    // smallest extension h / 10^6 (six evaluations); the closest pair's
    // later value is kept, not the last.
    {"IntoRoundOff", {1.06, 1.006, 1.0004, 1.3, 0.2, 7.0}, 1.0, 10, 6, 2},
    // Two values equal at once, both 0 (a tip that releases nothing).
    {"AgreeAtOnce", {2.5, 2.5}, 1.0, 10, 2, 1},
    {"NothingReleased", {0.0}, 1.0, 10, 2, 1},
    // An undefined value ends the loop.
    {"Undefined", {1.06, 1.006, NAN}, 1.0, 10, 3, 1},
    // NITP evaluations at most.
    {"ThreeAtMost", {1.0, 2.0, 4.0, 8.0}, 1.0, 3, 3, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionRefinementRule, ::testing::ValuesIn(kRefinementCases),
                         [](const ::testing::TestParamInfo<RefinementCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
