// The propagation law and the propagation step on hand-built crack
// records: the advance (1.5 x the tip element straight ahead, 1.5 x the
// rosette radius after a turn) and the new tip, the fatigue life against
// hand sums of the strain energy density ranges, the report, the rupture
// that ends the step, the choice of the factors and the history.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "tests/modules/module_run.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kC8 = 25.13222312927246;

using mecr_m::advanced;
using mecr_m::advances;
using mecr_m::dapr;
using mecr_m::deviations;
using mecr_m::dk1;
using mecr_m::dk2;
using mecr_m::xk1m;
using mecr_m::xk2m;

class Propagation : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        prog1.ipil1() = 2;
        prog1.ipil2() = 2;
        prog6.coef = 1.5;
        prog1.icrit() = -1; // a threshold no factor reaches
        prog2.g0() = 1e30;
        activ.nrem() = 5;
        for (auto *t : {&dk1, &dk2, &xk1m, &xk2m, &advances, &deviations}) {
            t->allocate(kMaxCracks, 5);
            t->fill(0.0);
        }
    }
    // Tip i at (x, y) running at `angle` degrees, rosette radius rayr, tip
    // elements of size tafi, its current factors (local and global alike)
    // and their smallest values so far.
    void tip(int32_t i, double x, double y, double angle, double rayr, double tafi, double k1, double k2,
             double k1min, double k2min) {
        fonfis.nfon = std::max(fonfis.nfon, i);
        fonfis.hfon(i) = tafi;
        capf.xypf(i, 1) = x;
        capf.xypf(i, 2) = y;
        capf.angle(i) = angle;
        capf.length(i) = rayr;
        carfis.word(230 + 2 * i) = 0.3;
        carfis.word(252 + 2 * i) = 2.0e5;
        for (int32_t b : {3, 5}) {
            maxfis.value(b, i, 1) = k1;
            maxfis.value(b, i, 2) = k1min;
            maxfis.value(b + 1, i, 1) = k2;
            maxfis.value(b + 1, i, 2) = k2min;
        }
    }
    // What posrem does once the remeshing is done.
    void commit(int32_t i) {
        capf.xypf(i, 1) = cnpf.xypf(i, 1);
        capf.xypf(i, 2) = cnpf.xypf(i, 2);
        capf.angle(i) = cnpf.angle(i);
        capf.length(i) = cnpf.rayr(i);
    }
    std::string listing() {
        io_flush_all();
        return read_file("etude_calc.list");
    }
    std::vector<std::string> listing_lines() {
        std::istringstream in(listing());
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The text of the line after the last life heading.
    std::string life_text() {
        const std::vector<std::string> l = listing_lines();
        std::string text = "(none)";
        for (std::size_t k = 0; k + 1 < l.size(); ++k)
            if (l[k].find("DUREE DE VIE EN CYCLES") != std::string::npos) text = l[k + 1];
        return text;
    }
    double law(int32_t irupt, int32_t incr, double dlen) {
        loifis(1, irupt, incr, dk1, dk2, xk1m, xk2m, advances, deviations, dlen);
        return dlen;
    }
    // One earlier increment of mode I history: its range and mean, its
    // advance and its deviation (degrees).
    void history(int32_t k, double dk, double mean, double advance = 0.3, double deviation = 0.0) {
        dk1(1, k) = dk;
        xk1m(1, k) = mean;
        advances(1, k) = advance;
        deviations(1, k) = deviation;
    }
    // The range of Sih's factor S = (a11 K1^2 + 2 a12 K1 K2 + a22 K2^2) from
    // kmin to kmax in the direction theta (degrees), nu = 0.3 and E = 2e5
    // (16 pi mu a11 = (1 + c)(kappa - c), 16 pi mu a12 = s (2c - kappa + 1),
    // 16 pi mu a22 = (kappa + 1)(1 - c) + (1 + c)(3c - 1), pi = C8 / 8).
    static double sih_range(double theta, double k1max, double k2max, double k1min, double k2min) {
        const double c = std::cos(theta * M_PI / 180), sn = std::sin(theta * M_PI / 180);
        const double kappa = 1.8, mu = 2.0e5 / 2.6, d = 2 * mu * kC8;
        auto factor = [&](double a, double b) {
            return ((1 + c) * (kappa - c) * a * a + 2 * sn * (2 * c - kappa + 1) * a * b +
                    ((kappa + 1) * (1 - c) + (1 + c) * (3 * c - 1)) * b * b) /
                   d;
        };
        return factor(k1max, k2max) - factor(k1min, k2min);
    }
};

struct AdvanceCase {
    double turn, expected;
};

TEST_F(Propagation, AdvanceStraightAheadOrAfterATurn) {
    for (const AdvanceCase c : {AdvanceCase{0.0, 0.3}, AdvanceCase{5e-5, 0.3}, AdvanceCase{2e-4, 1.5},
                                AdvanceCase{-40.0, 1.5}}) {
        tip(1, 1.0, 2.0, 30.0, 1.0, 0.2, 1, 0, 1, 0);
        cnpf.angle(1) = 30.0 + c.turn;
        activ.moved(1) = 0;
        EXPECT_DOUBLE_EQ(law(0, 1, 9.0), c.expected) << c.turn;
        const double phi = (30.0 + c.turn) * M_PI / 180;
        EXPECT_NEAR(cnpf.xypf(1, 1), 1.0 + c.expected * std::cos(phi), 1e-15);
        EXPECT_NEAR(cnpf.xypf(1, 2), 2.0 + c.expected * std::sin(phi), 1e-15);
        EXPECT_EQ(cnpf.rayr(1), 1.0);
        EXPECT_EQ(activ.moved(1), 1);
    }
}

TEST_F(Propagation, ATipRunningAt180DegreesStaysOnItsLine) {
    // With 3.1415 for pi the tip drifted by 9.3e-5 of its advance.
    tip(1, 1.0, 2.0, 180.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 180.0;
    for (int n = 0; n < 3; ++n) {
        law(0, 1, 0.0);
        commit(1);
    }
    EXPECT_NEAR(capf.xypf(1, 1), 1.0 - 0.9, 1e-14);
    EXPECT_NEAR(capf.xypf(1, 2), 2.0, 1e-14);
}

TEST_F(Propagation, OtherLaws) {
    tip(1, 1.0, 2.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 0.0;
    // Law 2 places the tip with the advance it is given and gives none.
    prog1.iloi() = 2;
    prog2.word(2) = 7.0;
    EXPECT_EQ(law(1, 2, 0.4), 0.0);
    EXPECT_DOUBLE_EQ(cnpf.xypf(1, 1), 1.4);
    EXPECT_EQ(prog2.word(2), 0.0);
    // Above 2: the advance stays as it came.
    prog1.iloi() = 3;
    EXPECT_EQ(law(0, 2, 0.0), 0.0);
    EXPECT_EQ(cnpf.xypf(1, 1), 1.0);
    // A negative law advances as law 1; without rupture no life is printed.
    prog1.iloi() = -1;
    EXPECT_DOUBLE_EQ(law(0, 2, 0.0), 0.3);
    EXPECT_EQ(listing().find("LOIS DE SIH"), std::string::npos);
}

TEST_F(Propagation, FatigueLifeIntegratesTheHistory) {
    prog1.iloi() = 1;
    prog2.zcoef() = 1e-3;
    prog2.zexpo() = 1.0;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 0.0;
    // A rupture at the first increment: nothing to sum, a life of 0.
    law(1, 1, 0.3);
    EXPECT_NE(listing().find("     LOIS DE SIH   \n     -----------"), std::string::npos) << listing();
    EXPECT_EQ(std::strtod(life_text().c_str(), nullptr), 0.0);
}

TEST_F(Propagation, FatigueLifeOfTwoIncrements) {
    prog1.iloi() = 1;
    prog2.zcoef() = 1e-3;
    prog2.zexpo() = 1.0;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 0.0;
    // dS = 2 (kappa - 1) dK K / (mu 8 pi) at 0: 1.24144e-4 and 3.31048e-4;
    // each increment its own advance, 1.5 after a turn of 0 (as by a
    // deviation below the threshold) then 0.3.
    history(1, 10.0, 15.0, 1.5);
    history(2, 20.0, 20.0, 0.3);
    law(1, 3, 0.3);
    const double mu = 2.0e5 / 2.6, ds1 = 1.6 * 150 / (mu * kC8), ds2 = 1.6 * 400 / (mu * kC8);
    EXPECT_NEAR(ds1, 1.24144e-4, 1e-9);
    EXPECT_NEAR(ds2, 3.31048e-4, 2e-9);
    EXPECT_NEAR(ds1, sih_range(0.0, 20.0, 0.0, 10.0, 0.0), 1e-12 * ds1);
    const double life = std::strtod(life_text().c_str(), nullptr);
    EXPECT_NEAR(life, (1.5 / ds1 + 0.3 / ds2) / 1e-3, 1e-12 * life);
}

// Two propagation steps of a crack that turns at the first (K_II = 4, the
// maximum hoop stress) and runs straight at the second, rupture at the
// third: the life sums each step's advance (1.5 x the rosette radius after
// the turn, 1.5 x the tip element straight on) over its own range of
// Sih's factor, taken in the direction the crack took at that step (the
// turn, then straight on), none of them the last advance or the crack's
// angle from the x axis.
TEST_F(Propagation, TheFatigueLifeOfTwoStepsTakesEachStepsAdvanceAndDirection) {
    prog1.iloi() = 1;
    prog1.idev() = 1;
    prog2.zcoef() = 2e-3;
    prog2.zexpo() = 1.5;
    int32_t irupt = 0;
    tip(1, 0.0, 0.0, 30.0, 1.0, 0.2, 10, 4, 5, 0);
    exprog(1, irupt);
    ASSERT_EQ(irupt, 0);
    const double turn = 2 * std::atan((10 - std::sqrt(100 + 8 * 16.0)) / (4 * 4.0)) * 180 / M_PI;
    EXPECT_NEAR(deviations(1, 1), turn, 1e-9);
    EXPECT_DOUBLE_EQ(dapr(1), 1.5);
    commit(1);
    tip(1, capf.xypf(1, 1), capf.xypf(1, 2), capf.angle(1), 1.0, 0.2, 12, 0, 5, 0);
    exprog(2, irupt);
    ASSERT_EQ(irupt, 0);
    EXPECT_EQ(deviations(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(dapr(1), 0.3);
    commit(1);
    prog2.g0() = 1.0;
    tip(1, capf.xypf(1, 1), capf.xypf(1, 2), capf.angle(1), 1.0, 0.2, 13, 0, 5, 0);
    exprog(3, irupt);
    EXPECT_EQ(irupt, 1);
    const double ds1 = sih_range(turn, 10, 4, 5, 0), ds2 = sih_range(0.0, 12, 0, 5, 0);
    const double life = (1.5 / std::pow(ds1, 1.5) + 0.3 / std::pow(ds2, 1.5)) / 2e-3;
    EXPECT_NEAR(std::strtod(life_text().c_str(), nullptr), life, 1e-12 * life) << listing();
}

// A real run: the smallest factor of the first step is its own (no range),
// the second rises; rupture at the third.  The first step cycles nothing,
// the second gives the life 0.3 / dS_2 / ZCOEF (it was printed unbounded,
// the first step's zero range making its term infinite).
TEST_F(Propagation, TheFirstStepOfARunCyclesNothing) {
    prog1.iloi() = 1;
    prog2.zcoef() = 1e-3;
    prog2.zexpo() = 1.0;
    int32_t irupt = 0;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 10, 0, 10, 0);
    exprog(1, irupt);
    commit(1);
    tip(1, capf.xypf(1, 1), 0.0, 0.0, 1.0, 0.2, 12, 0, 10, 0);
    exprog(2, irupt);
    commit(1);
    ASSERT_EQ(irupt, 0);
    prog2.g0() = 14.0;
    tip(1, capf.xypf(1, 1), 0.0, 0.0, 1.0, 0.2, 15, 0, 10, 0);
    exprog(3, irupt);
    EXPECT_EQ(irupt, 1);
    const double mu = 2.0e5 / 2.6, ds2 = 1.6 * 2.0 * 11.0 / (mu * kC8);
    EXPECT_NEAR(ds2, sih_range(0.0, 12, 0, 10, 0), 1e-12 * ds2);
    const std::string text = life_text();
    EXPECT_EQ(text.find("ILLIMITEE"), std::string::npos) << text;
    EXPECT_NEAR(std::strtod(text.c_str(), nullptr), 0.3 / ds2 / 1e-3, 1e-12 * 0.3 / ds2 / 1e-3);
}

TEST_F(Propagation, FatigueLifeAtAQuarterTurnUsesPi) {
    // A step that turned by 90 degrees, c = 0, s = 1: dS = kappa dK K /
    // (mu 8 pi) in mode I; with 3.1415 for pi it was 2e-5 off.
    prog1.iloi() = 1;
    prog2.zcoef() = 2e-3;
    prog2.zexpo() = 2.0;
    tip(1, 0.0, 0.0, 90.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 90.0;
    history(1, 10.0, 15.0, 0.3, 90.0);
    law(1, 2, 0.3);
    const double mu = 2.0e5 / 2.6, ds = 1.8 * 150 / (mu * kC8);
    const double life = std::strtod(life_text().c_str(), nullptr);
    EXPECT_NEAR(life, 0.3 / (ds * ds) / 2e-3, 1e-12 * life);
}

TEST_F(Propagation, ALifeWithoutGrowthIsUnbounded) {
    prog1.iloi() = 1;
    prog2.zcoef() = 1e-3;
    prog2.zexpo() = 1.0;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 0.0;
    // No range at the first increment (dS = 0), a negative mean after it
    // (dS < 0): no earlier increment cycles, neither an infinity nor the
    // logarithm of a negative number.
    history(1, 0.0, 15.0);
    history(2, 10.0, -15.0);
    for (int32_t incr : {2, 3}) {
        law(1, incr, 0.3);
        const std::string text = life_text();
        EXPECT_NE(text.find("ILLIMITEE"), std::string::npos) << incr << ": " << text;
        std::string l = listing();
        EXPECT_EQ(l.find("NaN"), std::string::npos);
        EXPECT_EQ(l.find("Infinity"), std::string::npos);
    }
    // An increment with a range among them gives a life.
    history(2, 10.0, 15.0);
    law(1, 3, 0.3);
    EXPECT_EQ(life_text().find("ILLIMITEE"), std::string::npos) << life_text();
}

// ---------------------------------------------------------------------------

TEST_F(Propagation, NoTipPrintsTheHeadingOnly) {
    esexe.mexe = 1;
    fonfis.nfon = 0;
    int32_t irupt = 5;
    exprog(1, irupt);
    EXPECT_EQ(irupt, 0);
    const std::string expected = "\n\n\n\n" + std::string(30, ' ') + "EVOLUTION DE LA GEOMETRIE DES FISSURES\n" +
                                 std::string(30, ' ') + std::string(38, '=') + "\n\n";
    const std::string l = listing();
    EXPECT_NE(l.find(expected), std::string::npos) << l;
    EXPECT_EQ(l.find("FISSURE NUMERO"), std::string::npos);
    esexe.mexe = 0;
    const std::size_t before = l.size();
    exprog(1, irupt);
    EXPECT_EQ(listing().size(), before);
}

TEST_F(Propagation, ATurnedCrackDeviatesAtBothTips) {
    // A centre crack at 45 degrees with K_II = K_I at both tips.
    prog1.idev() = 1;
    esexe.mexe = 1;
    tip(1, 1.0, 1.0, 45.0, 0.5, 0.2, 1, 1, 1, 1);
    tip(2, -1.0, -1.0, 225.0, 0.5, 0.2, 1, 1, 1, 1);
    int32_t irupt = 0;
    exprog(1, irupt);
    EXPECT_EQ(irupt, 0);
    EXPECT_NEAR(cnpf.angle(1), 45.0 - 53.130102354156, 1e-9);
    EXPECT_NEAR(cnpf.angle(2), 171.869897645844, 1e-9);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(prog1.deviated(i), 1);
        EXPECT_EQ(activ.moved(i), 1);
        EXPECT_DOUBLE_EQ(dapr(i), 0.75);
    }
    const std::string l = listing();
    EXPECT_NE(l.find("\n\n\n          FISSURE NUMERO  2\n          -----------------\n\n"), std::string::npos) << l;
    EXPECT_NE(l.find("               Deviation ....................: -0.5313E+02\n"
                     "               Progression ..................:  0.7500E+00\n"),
              std::string::npos);
    EXPECT_EQ(l.find("R U P T U R E"), std::string::npos);
}

TEST_F(Propagation, AStraightCrackGoesOneAndAHalfTipElementsAhead) {
    esexe.mexe = 1;
    tip(1, 1.0, 0.0, 0.0, 0.5, 0.2, 2, 0, 2, 0);
    tip(2, -1.0, 0.0, 180.0, 0.5, 0.2, 2, 0, 2, 0);
    prog1.deviated(1) = 1;
    int32_t irupt = 0;
    exprog(1, irupt);
    EXPECT_NEAR(cnpf.xypf(1, 1), 1.3, 1e-15);
    EXPECT_NEAR(cnpf.xypf(2, 1), -1.3, 1e-15);
    EXPECT_NEAR(cnpf.xypf(2, 2), 0.0, 1e-15);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(prog1.deviated(i), 0);
        EXPECT_EQ(cnpf.angle(i), capf.angle(i));
    }
    const std::string l = listing();
    EXPECT_NE(l.find("               Deviation ....................:  0.0000E+00\n"
                     "               Progression ..................:  0.3000E+00\n"),
              std::string::npos)
        << l;
}

struct RuptureCase {
    int32_t iloi, mexe;
    const char *lines;
};

// A threshold below the factor of every tip: the first tip is treated (its
// deviation, its advance, its rupture lines) and its rupture ends the step
// there; the tips after it keep their states.
TEST_F(Propagation, ARuptureAtTheFirstTipEndsTheStepThere) {
    const RuptureCase cases[] = {
        {0, 0, " **** R U P T U R E ****"},
        {1, 1, "\n\n          LONGUEUR CRITIQUE      0.0000\n  **** R U P T U R E ****"},
    };
    for (const RuptureCase &c : cases) {
        prog1.iloi() = c.iloi;
        prog2.zcoef() = 1e-3;
        prog2.zexpo() = 1.0;
        esexe.mexe = c.mexe;
        prog2.g0() = 0.5;
        const std::size_t before = listing().size();
        for (int32_t i = 1; i <= 3; ++i) {
            tip(i, i, 0.0, 0.0, 0.5, 0.2, 1, 0, 1, 0);
            cnpf.angle(i) = -1.0;
            cnpf.xypf(i, 1) = -1.0;
            prog1.deviated(i) = 7;
            activ.moved(i) = 0;
        }
        int32_t irupt = 0;
        exprog(1, irupt);
        EXPECT_EQ(irupt, 1);
        EXPECT_EQ(activ.moved(1), 1);
        EXPECT_DOUBLE_EQ(cnpf.xypf(1, 1), 1.3);
        EXPECT_EQ(cnpf.angle(1), 0.0);
        EXPECT_EQ(prog1.deviated(1), 0);
        for (int32_t i = 2; i <= 3; ++i) {
            EXPECT_EQ(activ.moved(i), 0) << i;
            EXPECT_EQ(cnpf.xypf(i, 1), -1.0) << i;
            EXPECT_EQ(cnpf.angle(i), -1.0) << i;
            EXPECT_EQ(prog1.deviated(i), 7) << i;
            EXPECT_EQ(mecr_m::xk1m(i, 1), 0.0) << i;
        }
        const std::string l = listing().substr(before);
        std::size_t count = 0;
        for (std::size_t at = l.find(c.lines); at != std::string::npos; at = l.find(c.lines, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << c.iloi << "\n" << l;
        EXPECT_EQ(l.find("LONGUEUR") != std::string::npos, c.iloi != 0);
        EXPECT_EQ(l.find("FISSURE NUMERO  2"), std::string::npos) << l;
    }
}

// Two steps of a crack with two tips; at the second the first tip passes
// the threshold: the step ends there, the second tip neither turned nor
// advanced again, its history of that increment left empty.
TEST_F(Propagation, TheSecondTipIsLeftWhenTheFirstBreaks) {
    esexe.mexe = 1;
    prog2.g0() = 11.0;
    int32_t irupt = 0;
    tip(1, 1.0, 0.0, 0.0, 0.5, 0.2, 10, 0, 10, 0);
    tip(2, -1.0, 0.0, 180.0, 0.5, 0.2, 9, 0, 9, 0);
    exprog(1, irupt);
    ASSERT_EQ(irupt, 0);
    for (int32_t i = 1; i <= 2; ++i) commit(i);
    tip(1, capf.xypf(1, 1), 0.0, 0.0, 0.5, 0.2, 12, 0, 10, 0);
    tip(2, capf.xypf(2, 1), 0.0, 180.0, 0.5, 0.2, 10, 0, 9, 0);
    const std::size_t before = listing().size();
    exprog(2, irupt);
    EXPECT_EQ(irupt, 1);
    EXPECT_NEAR(cnpf.xypf(1, 1), 1.6, 1e-14);
    EXPECT_NEAR(cnpf.xypf(2, 1), -1.3, 1e-14);
    EXPECT_EQ(mecr_m::dk1(1, 2), 2.0);
    EXPECT_EQ(mecr_m::dk1(2, 2), 0.0);
    EXPECT_EQ(mecr_m::xk1m(2, 2), 0.0);
    const std::string l = listing().substr(before), broke = " **** R U P T U R E ****";
    EXPECT_NE(l.find("FISSURE NUMERO  1"), std::string::npos) << l;
    EXPECT_EQ(l.find("FISSURE NUMERO  2"), std::string::npos) << l;
    EXPECT_NE(l.find(broke), std::string::npos) << l;
    EXPECT_EQ(l.find(broke), l.rfind(broke)) << l;
}

// A direction that is not a number (factors that are none) stops the run
// in the step, naming the crack and its factors, before the law moves the
// tip and before any remeshing.
TEST_F(Propagation, ADirectionThatIsNotANumberStopsTheRun) {
    esexe.mexe = 1;
    prog1.idev() = 1;
    tip(1, 1.0, 0.0, 0.0, 0.5, 0.2, 10, 0, 10, 0);
    tip(2, -1.0, 0.0, 180.0, 0.5, 0.2, std::nan(""), 3, 9, 0);
    cnpf.xypf(2, 1) = -7.0;
    activ.moved(2) = 0;
    int32_t irupt = 0;
    EXPECT_EQ(testing::exit_status_of([&] { exprog(1, irupt); }), 1);
    EXPECT_EQ(activ.moved(2), 0);
    EXPECT_EQ(cnpf.xypf(2, 1), -7.0);
    const std::string l = listing();
    EXPECT_NE(l.find("FISSURE NUMERO  1"), std::string::npos) << l;
    EXPECT_NE(l.find("MECR : propagation direction undefined (a deviation that is not a number) for crack 2 : K_I = NaN"), std::string::npos)
        << l;
    EXPECT_NE(screen().find("MECR : propagation direction undefined (a deviation that is not a number) for crack 2 : K_I = NaN"),
              std::string::npos);
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("9999"), std::string::npos);
}

TEST_F(Propagation, TheCriticalLengthAddsTheAdvancesMade) {
    // 0.3 straight ahead, then 1.5 after a turn; rupture at the third
    // increment, after a second turn: 1.8 (not 2 x 1.5).
    prog1.iloi() = 1;
    prog1.idev() = 1;
    prog2.zcoef() = 1e-3;
    prog2.zexpo() = 1.0;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    int32_t irupt = 0;
    exprog(1, irupt);
    commit(1);
    tip(1, capf.xypf(1, 1), capf.xypf(1, 2), capf.angle(1), 1.0, 0.2, 1, 0.5, 1, 0);
    exprog(2, irupt);
    commit(1);
    EXPECT_EQ(irupt, 0);
    prog2.g0() = 0.5;
    exprog(3, irupt);
    EXPECT_EQ(irupt, 1);
    EXPECT_NE(listing().find("          LONGUEUR CRITIQUE      1.8000\n"), std::string::npos) << listing();
}

TEST_F(Propagation, TheFactorsAndTheirHistory) {
    // Local factors (blocks 3, 4) and global ones (5, 6): IPIL2 chooses.
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 3, 0, 1, 0);
    maxfis.value(5, 1, 1) = 8.0;
    maxfis.value(5, 1, 2) = 2.0;
    maxfis.value(6, 1, 1) = 1.0;
    maxfis.value(6, 1, 2) = -3.0;
    int32_t irupt = 0;
    exprog(2, irupt);
    EXPECT_EQ(dk1(1, 2), 2.0);
    EXPECT_EQ(xk1m(1, 2), 2.0);
    EXPECT_EQ(dk2(1, 2), 0.0);
    EXPECT_EQ(prog1.deviated(1), 0);
    prog1.ipil1() = 2;
    prog1.ipil2() = 1;
    exprog(3, irupt);
    EXPECT_EQ(dk1(1, 3), 6.0);
    EXPECT_EQ(xk1m(1, 3), 5.0);
    EXPECT_EQ(dk2(1, 3), 4.0);
    EXPECT_EQ(xk2m(1, 3), -1.0);
    EXPECT_EQ(prog1.deviated(1), 1);
    EXPECT_EQ(dk1(1, 2), 2.0);
}

// The history grows with the increments made, whatever NREM asks: the
// earlier increments stay in it.
TEST_F(Propagation, TheHistoryHoldsEveryIncrementMade) {
    for (auto *t : {&dk1, &dk2, &xk1m, &xk2m}) t->deallocate();
    activ.nrem() = 10000000;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 3, 0, 1, 0);
    int32_t irupt = 0;
    exprog(120, irupt);
    EXPECT_GE(dk1.size2(), 120);
    EXPECT_LT(dk1.size2(), 1000);
    EXPECT_EQ(dk1(1, 120), 2.0);
    exprog(150, irupt);
    EXPECT_GE(dk1.size2(), 150);
    EXPECT_EQ(xk1m(1, 150), 2.0);
    EXPECT_EQ(dk1(1, 120), 2.0);
}

TEST_F(Propagation, FactorChoicesOutsideOneAndTwoStop) {
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 1, 0, 1, 0);
    int32_t irupt = 0;
    prog1.ipil1() = 3;
    EXPECT_EQ(testing::exit_status_of([&] { exprog(1, irupt); }), 1);
    EXPECT_EQ(errors(), "STOP CAS NON PREVU EXPROG IPIL1\n");
    prog1.ipil1() = 1;
    prog1.ipil2() = 0;
    EXPECT_EQ(testing::exit_status_of([&] { exprog(1, irupt); }), 1);
    EXPECT_NE(errors().find("STOP CAS NON PREVU EXPROG IPIL2\n"), std::string::npos);
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("9999"), std::string::npos);
}

} // namespace
} // namespace voran
