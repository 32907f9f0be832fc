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
using mecr_m::dapr;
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
        for (auto *t : {&dk1, &dk2, &xk1m, &xk2m}) {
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
        loifis(1, irupt, incr, dk1, dk2, xk1m, xk2m, dlen);
        return dlen;
    }
    // One earlier increment of mode I history.
    void history(int32_t k, double dk, double mean) {
        dk1(1, k) = dk;
        xk1m(1, k) = mean;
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
    // dS = 2 (kappa - 1) dK K / (mu 8 pi) at 0: 1.24144e-4 and 3.31048e-4.
    history(1, 10.0, 15.0);
    history(2, 20.0, 20.0);
    law(1, 3, 0.3);
    const double mu = 2.0e5 / 2.6, ds1 = 1.6 * 150 / (mu * kC8), ds2 = 1.6 * 400 / (mu * kC8);
    EXPECT_NEAR(ds1, 1.24144e-4, 1e-9);
    EXPECT_NEAR(ds2, 3.31048e-4, 2e-9);
    const double life = std::strtod(life_text().c_str(), nullptr);
    EXPECT_NEAR(life, 3.32277e6, 1e-5 * 3.32277e6);
    EXPECT_NEAR(life, (0.3 / ds1 + 0.3 / ds2) / 1e-3, 1e-12 * life);
}

TEST_F(Propagation, FatigueLifeAtAQuarterTurnUsesPi) {
    // At 90 degrees c = 0, s = 1: dS = kappa dK K / (mu 8 pi) in mode I;
    // with 3.1415 for pi it was 2e-5 off.
    prog1.iloi() = 1;
    prog2.zcoef() = 2e-3;
    prog2.zexpo() = 2.0;
    tip(1, 0.0, 0.0, 90.0, 1.0, 0.2, 1, 0, 1, 0);
    cnpf.angle(1) = 90.0;
    history(1, 10.0, 15.0);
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
    // (dS < 0): neither an infinity nor the logarithm of a negative number.
    history(1, 0.0, 15.0);
    history(2, 10.0, -15.0);
    for (int32_t incr : {2, 3}) {
        law(1, incr, 0.3);
        const std::string text = life_text();
        EXPECT_NE(text.find("ILLIMITEE"), std::string::npos) << incr << ": " << text;
        std::string l = listing();
        EXPECT_EQ(l.find("NaN"), std::string::npos);
        EXPECT_EQ(l.find("Infinity"), std::string::npos);
        history(1, 10.0, 15.0);
    }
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

TEST_F(Propagation, ARuptureEndsTheStepAtItsTip) {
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
        for (int32_t i = 2; i <= 3; ++i) {
            EXPECT_EQ(cnpf.angle(i), -1.0);
            EXPECT_EQ(cnpf.xypf(i, 1), -1.0);
            EXPECT_EQ(prog1.deviated(i), 7);
            EXPECT_EQ(activ.moved(i), 0);
        }
        const std::string l = listing();
        EXPECT_NE(l.find(c.lines), std::string::npos) << c.iloi << "\n" << l;
        EXPECT_EQ(l.find("LONGUEUR") != std::string::npos, c.iloi != 0);
    }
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

TEST_F(Propagation, TheHistoryHoldsEveryIncrementAskedFor) {
    for (auto *t : {&dk1, &dk2, &xk1m, &xk2m}) t->deallocate();
    activ.nrem() = 150;
    tip(1, 0.0, 0.0, 0.0, 1.0, 0.2, 3, 0, 1, 0);
    int32_t irupt = 0;
    exprog(120, irupt);
    EXPECT_EQ(dk1.size2(), 150);
    EXPECT_EQ(dk1(1, 120), 2.0);
    exprog(150, irupt);
    EXPECT_EQ(xk1m(1, 150), 2.0);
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
