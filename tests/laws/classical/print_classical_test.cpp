/*
 * Runs the routines that print material model parameters and compares the text they write with
 * expected lines, column by column. A test fills a one-based parameter array, picks the language
 * with lifit2, calls a printing routine and reads run.list back through listing(). The link
 * between them is the global esexe.listing_unit, which SetUp points at the open unit, so that has
 * to happen before a routine prints. Some routines also rewrite the array they are given, and
 * those tests check the stored values. Runs that must stop are checked by exit status and message.
 */
#include "kernel/fortio/units.hpp"
#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr int32_t kListingUnit = 41;

class PrintClassical : public voran::testing::Sandbox {
  protected:
    // A failed open leaves SetUp at the ASSERT, so the global listing unit is not pointed at a
    // closed unit. The Replace status makes run.list start empty, also when a test calls SetUp a
    // second time.
    void SetUp() override {
        Sandbox::SetUp();
        IoOpenSpec spec;
        spec.name = "run.list";
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(kListingUnit, spec), IO_OK);
        esexe.listing_unit = kListingUnit;
    }
    // Flushes first, since lines still buffered in the unit would be missing from the file. Each
    // call reads from the top, so the result holds everything printed since the last SetUp.
    // Trailing blanks are kept: a line of six blanks equals kBlank, not "".
    std::vector<std::string> listing() {
        io_flush(kListingUnit);
        std::vector<std::string> lines;
        std::istringstream in(read_file("run.list"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

const std::string k15(15, ' ');
// A blank line written through the line layer (padded to 6 columns).
const std::string kBlank(6, ' ');

// A labelled value of the display library: from column 16 the text, a blank,
// dots, the unit, " =" closing a 50-column label, then the value.
std::string labelled(const std::string &text, const std::string &unit, const std::string &value) {
    // The dots fill what is left of 50 columns: "Volume fraction" with "(FV)" gets 50 - 15 - 1 - 4
    // - 2 = 28. The sizes are unsigned, so text and unit together may take at most 47 characters;
    // beyond that the count wraps to a huge number.
    return k15 + text + " " + std::string(50 - text.size() - 1 - unit.size() - 2, '.') + unit + " =" + value;
}

TEST_F(PrintClassical, VocabularyPrintInBothLanguages) {
    struct Case {
        const char *code;
        std::vector<std::string> lines;
    };
    const std::string pad(25, ' ');
    const Case cases[] = {
        {"EN",
         {kBlank, pad + "MOHR-COULOMB WITHOUT HARDENING", kBlank,
          k15 + "Cohesion ....................................(C) = 2.50000E+02",
          k15 + "Internal friction angle ...................(PHI) =    30.00000",
          k15 + "Dilatation angle ..........................(PSI) =         0.0"}},
        {"FR",
         {kBlank, pad + "MODELE DE MOHR-COULOMB SANS ECROUISSAGE", kBlank,
          k15 + "Cohesion ....................................(C) = 2.50000E+02",
          k15 + "Angle de frottement interne ...............(PHI) =    30.00000",
          k15 + "Angle de dilatance ........................(PSI) =         0.0"}},
    };
    FArray<double> vp{2000, 3e7, 0.3, 250, 30, 0};
    for (const Case &c : cases) {
        // Restarting the fixture empties run.list; otherwise the French case would be compared
        // with the English lines as well.
        TearDown();
        SetUp();
        lifit2(c.code);
        impcri(10, 4, 6, vp.view());
        EXPECT_EQ(listing(), c.lines) << c.code;
    }
}

TEST_F(PrintClassical, FrenchLayoutWhateverTheLanguage) {
    lifit2("EN");
    // Slots 4 to 7 hold the four printed values 5, 0.01, 10 and 2. The fifth label still appears,
    // with nothing after its equals sign.
    FArray<double> vp{0, 1, 0.3, 5, 0.01, 10, 2};
    // Model 25 with four of its eight values: the layout stops at the fifth.
    impcri(25, 4, 7, vp.view());
    const std::vector<std::string> expected = {
        "", "", "", "", std::string(25, ' ') + "MODELE DE MOHR-COULOMB VARIABLE", "", "", "",
        k15 + "Augmentation de E  par unite de hauteur ........= 0.50000E+01",
        k15 + "Augmentation de Nu par unite de hauteur ........= 0.10000E-01",
        k15 + "Cohesion en tete du massif de sol (C) ..........= 0.10000E+02",
        k15 + "Augmentation de C par unite de hauteur .........= 0.20000E+01",
        k15 + "Angle de frottement (PHI).......................="};
    EXPECT_EQ(listing(), expected);
}

TEST_F(PrintClassical, Wilpa3DerivesAndStoresParameters) {
    lifit2("EN");
    const double fc = 30;
    // Slot 4 holds fc on entry and a derived coefficient on return, so fc is kept apart for the
    // checks. Slots 5 and 6 go in as zero and come back filled.
    FArray<double> vp{0, 3e4, 0.2, fc, 0, 0, 1, 1, 0};
    impcri(47, 4, 9, vp.view());
    // With fc = 30 this gives ft = 2.4 and fbc = 33, then cft = 0.775, ro = 2.588 and about 1.376
    // for slot 4.
    const double ft = fc / 12.5, fbc = 1.1 * fc, r3 = std::sqrt(3.0);
    const double cft = r3 * (fbc - ft) / (2 * fbc + ft);
    const double ro = ft * (cft + r3) / (3 * cft);
    EXPECT_NEAR(vp(4), r3 * fc / (3 * ro + fc), 1e-12);
    EXPECT_NEAR(vp(5), cft, 1e-12);
    EXPECT_NEAR(vp(6), ro, 1e-12);
    EXPECT_EQ(vp(7), 1.0);
    EXPECT_EQ(vp(8), 1.0);
    EXPECT_EQ(vp(9), 0.0);
}

TEST_F(PrintClassical, UnknownModelStops) {
    lifit2("EN");
    FArray<double> vp(10);
    // Here 41 is a model number; that it equals kListingUnit has no meaning. The stop message is
    // looked for on the screen, not in run.list.
    EXPECT_EQ(voran::testing::exit_status_of([&] { impcri(41, 4, 6, vp.view()); }), 1);
    EXPECT_NE(screen().find(" STOP in IMPCRI, IERRVQ = 504"), std::string::npos);
}


TEST_F(PrintClassical, NonLinearElasticModels) {
    lifit2("EN");
    FArray<double> vp(20);
    vp(4) = 3.0;
    impnli(100, 4, vp.view());
    const std::vector<std::string> expected100 = {
        "", "", "", std::string(25, ' ') + "TESTS DE CRITERES DE DECHARGEMENT", "", "",
        k15 + "Numero du critere de dechargement choisi ......= 0.30000E+01"};
    EXPECT_EQ(listing(), expected100);

    // Model 90: the power law, then its Mohr-Coulomb criterion from VPROP(11),
    // where the law reads it.
    TearDown();
    SetUp();
    lifit2("EN");
    // Each slot holds its own index, so a printed value tells which slot it came from: 4 to 9 feed
    // the power law, and 11 shows up as the cohesion.
    for (int32_t i = 4; i <= 13; ++i) vp(i) = i;
    impnli(90, 13, vp.view());
    const std::vector<std::string> got = listing();
    // An ASSERT, because the indexed reads below would run past the end of a shorter listing.
    ASSERT_EQ(got.size(), 18u);
    EXPECT_EQ(got[3], std::string(25, ' ') + "ELASTICITE NON LINEAIRE DE TYPE PUISSANCE");
    EXPECT_EQ(got[6], k15 + "Module de Young non confine ( Eo ).............= 0.40000E+01");
    EXPECT_EQ(got[11], k15 + "Exposant du coefficient de Poisson ( Beta )....= 0.90000E+01");
    EXPECT_EQ(got[13], std::string(25, ' ') + "MOHR-COULOMB WITHOUT HARDENING");
    EXPECT_EQ(got[15], k15 + "Cohesion ....................................(C) =    11.00000");
}

TEST_F(PrintClassical, PiecewiseLinearElasticityPrintsEachPhase) {
    lifit2("EN");
    FArray<double> vp(20);
    vp(4) = 2.0; // two phases, four values each from VPROP(5)
    // Phase 1 takes slots 5 to 8 and phase 2 slots 9 to 12, so the last line of the listing must
    // show 12.
    for (int32_t i = 5; i <= 12; ++i) vp(i) = i;
    impnli(80, 12, vp.view());
    const std::vector<std::string> got = listing();
    ASSERT_EQ(got.size(), 27u);
    EXPECT_EQ(got[3], std::string(30, ' ') + "ELASTICITE LINEAIRE PAR MORCEAUX");
    EXPECT_EQ(got[10], k15 + "            PHASE NUMERO :    1");
    EXPECT_EQ(got[13], k15 + "Module de Young................................= 0.50000E+01");
    EXPECT_EQ(got[26], k15 + "Parametre 2 du seuil elastique.................= 0.12000E+02");
}

TEST_F(PrintClassical, UnavailableNonLinearModelEndsTheRun) {
    lifit2("EN");
    FArray<double> vp(20);
    // Unlike the unknown criterion in UnknownModelStops, this stop explains itself in the listing,
    // which must still be readable after the run has ended.
    EXPECT_EQ(voran::testing::exit_status_of([&] { impnli(84, 4, vp.view()); }), 1);
    const std::vector<std::string> expected = {
        "", "", "", "", k15 + " Le modele de comportement non lineaire numero  84",
        k15 + " n est pas disponible actuellement dans VORAN-GRMT", "", ""};
    EXPECT_EQ(listing(), expected);
}


TEST_F(PrintClassical, Wilpa4SurfacePassesThroughTheTestPoints) {
    lifit2("EN");
    struct Case {
        const char *name;
        double unit;
    };
    for (const Case &c : {Case{"MPa", 1.0}, Case{"Pa", 1e6}}) {
        const double fc = 30 * c.unit;
        // FT given (the unit switch reads it), FBC left to its default.
        FArray<double> vp{0, 3e4, 0.2, fc, fc / 12.5, 0, 0, 0, 0, 1, 1, 0};
        wilpa4(vp.view(), 4);
        // ro and pcr are stresses and scale with the unit, while cfc and cft are pure numbers.
        // Dividing the first two by the unit lets both cases be checked against the same strengths
        // in MPa.
        const double cfc = vp(4), cft = vp(5), ro = vp(6) / c.unit, pcr = vp(7) / c.unit;
        const double f = 30, ft = f / 12.5, fbc = 1.1 * f, r3 = std::sqrt(3.0);
        // Mean stress is positive in tension, and a point lies on the surface when coefficient *
        // h(mean) + shear = 0. Uniaxial tension has mean 2.4 / 3 = 0.8 and shear 2.4 / sqrt(3);
        // biaxial compression has mean -22. Three points share cft, and uniaxial compression alone
        // uses cfc.
        auto h = [&](double s) { return (s - ro) + (s - ro) * (s - ro) / (2 * pcr); };
        // Uniaxial tension, biaxial compression, the reference triaxial point, uniaxial compression.
        EXPECT_NEAR(cft * h(ft / 3) + ft / r3, 0.0, 1e-8) << c.name;
        EXPECT_NEAR(cft * h(-2 * fbc / 3) + fbc / r3, 0.0, 1e-8) << c.name;
        EXPECT_NEAR(cft * h(-3.9 * f) + 2.4473 * f, 0.0, 1e-8) << c.name;
        EXPECT_NEAR(cfc * h(-f / 3) + f / r3, 0.0, 1e-8) << c.name;
        // Slot 10 goes in as 1, so a zero here shows that wilpa4 wrote it.
        EXPECT_EQ(vp(10), 0.0) << c.name; // perfect plasticity
        EXPECT_NEAR(vp(8), std::max(ro / pcr, 1.0), 1e-15) << c.name;
    }
}


TEST_F(PrintClassical, ReinforcementDirectionsOfModel43) {
    lifit2("EN");
    codl.ndim = 2;
    // One radial direction (layout 1) in 2D: X and Y, then the volume fraction.
    FArray<double> vp(30);
    vp(7) = 1;    // NRENF at IDEB + 3
    vp(8) = 1.7;  // layout, truncated
    vp(9) = 2e11; // ER
    vp(13) = 0.5; // X
    vp(14) = 0.25;
    vp(15) = 0.02; // FV
    afgren(vp.view(), 4);
    const std::vector<std::string> got = listing();
    // The closing lines are addressed from the end, which needs no count of the lines between the
    // heading and the geometry.
    ASSERT_GE(got.size(), 14u);
    EXPECT_EQ(got[0], labelled("Number of reinforcement directions", "(NRENF)", "           1"));
    EXPECT_EQ(got[2], std::string(25, ' ') + "REINFORCEMENT CHARACTERISTICS");
    EXPECT_EQ(got[5], "Reinforcement number 1");
    EXPECT_EQ(got[7], "Type of layout : RADIAL REINFORCEMENT");
    EXPECT_EQ(got.back(), labelled("Volume fraction", "(FV)", "     0.02000"));
    EXPECT_EQ(got[got.size() - 3], labelled("Geometrical parameter X", "(X)", "     0.50000"));

    // Only the count changes, so the stop comes from NRENF itself; the other slots are those of
    // the run that just passed.
    vp(7) = 3;
    EXPECT_EQ(voran::testing::exit_status_of([&] { afgren(vp.view(), 4); }), 1);
    EXPECT_NE(screen().find(" **** NRENF = 3 incorrect value ****"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in AFGREN, IERRVQ = 1001"), std::string::npos);
}

} // namespace
} // namespace voran
