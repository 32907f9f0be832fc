// The convergence test of the non-linear modules on small hand-made vectors:
// the codes of the edge cases, the reference residual of a run without load,
// the lines of the convergence table, the stops on a blow-up and on a
// residual that is not a number; and the starting state of the records.
#include "modules/nonlinear/nonlinear.hpp"

#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/output/output_fixture.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

int32_t count_of(const std::string &text, const std::string &what) {
    int32_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// One call: the four vectors of n = their length.
struct Vectors {
    std::vector<double> du, u, r, f;
};

class Conver : public testing::OutputSandbox {
  protected:
    void SetUp() override {
        OutputSandbox::SetUp();
        modex.keyword = "DUVU";
        esexe.mexe = 1;
        plas.niter = 10;
        plas.imet = 1;
        cchar.nchar = 1;
        cond.nclnz = 0;
        bdatnl();
    }

    int32_t call(Vectors v, double tol, int32_t iter, int32_t incr = 1) {
        int32_t iconv = -1;
        const int32_t n = static_cast<int32_t>(v.du.size());
        conver(view(v.du), view(v.u), view(v.r), view(v.f), tol, n, iter, incr, iconv);
        return iconv;
    }

  private:
    static FView<double> view(std::vector<double> &x) { return FView<double>(x.data(), int64_t(x.size())); }
};

// |du| / |u| = |r| / |f| = 7.07107e-5 and |du.r| / |u.f| = 5e-9, all below
// a tolerance of 1e-3 but above the zeros kept from iteration 1.
const Vectors kSmallRatios{{1e-4, 0.0}, {1.0, 1.0}, {1e-4, 0.0}, {1.0, 1.0}};
// |du| / |u| = 1, |r| / |f| = 1000.
const Vectors kLargeRatios{{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {1e-3, 0.0}};
// |du| / |u| = 7.07107e-3 above a tolerance of 1e-3, |r| / |f| = 7.07107e-5
// and |du.r| / |u.f| = 5e-7 below it.
const Vectors kSolutionAbove{{1e-2, 0.0}, {1.0, 1.0}, {1e-4, 0.0}, {1.0, 1.0}};

TEST_F(Conver, CodesOfTheEdgeCases) {
    // Each case starts from the ratios kept by the previous iteration; the
    // first iteration of an increment leaves RATIO1 and RATIO3 at 0.
    const Vectors sr{{1.0, 0.0}, {1.0, 0.0}, {0.0, 1e-6}, {0.0, 1.0}}; // RATIO1 1, RATIO2 1e-6, RATIO3 0
    const struct Case {
        const char *name;
        int32_t imet, fsec_mode, nchar;
        double previous_ratio1, previous_ratio3;
        Vectors v;
        double tol;
        int32_t expected;
    } cases[] = {
        // A tolerance of 1e-10 or less accepts whatever the ratios.
        {"tolerance 0", 1, 0, 1, 0.0, 0.0, kLargeRatios, 0.0, 1},
        {"tolerance 1e-10", 1, 0, 1, 0.0, 0.0, kLargeRatios, 1e-10, 1},
        {"tolerance 1e-3", 1, 0, 1, 0.0, 0.0, kLargeRatios, 1e-3, 0},
        // Any positive ratio has grown from the zeros of iteration 1: with
        // every ratio within the tolerance the iteration has converged
        // whatever grew.
        {"iteration 2, method 1", 1, 0, 1, 0.0, 0.0, kSmallRatios, 1e-3, 1},
        {"iteration 2, method 12", 12, 0, 1, 0.0, 0.0, kSmallRatios, 1e-3, 1},
        {"iteration 2, method 13", 13, 0, 1, 0.0, 0.0, kSmallRatios, 1e-3, 1},
        {"iteration 2, method 2", 2, 0, 1, 0.0, 0.0, kSmallRatios, 1e-3, 1},
        // A growing ratio above it is a divergence, except under the
        // accelerated methods, which iterate on.
        {"growing above the tolerance, method 1", 1, 0, 1, 0.0, 0.0, kSolutionAbove, 1e-3, 2},
        {"growing above the tolerance, method 12", 12, 0, 1, 0.0, 0.0, kSolutionAbove, 1e-3, 0},
        {"growing above the tolerance, method 13", 13, 0, 1, 0.0, 0.0, kSolutionAbove, 1e-3, 0},
        // No equation: every ratio is 0.
        {"no equation", 1, 0, 1, 0.0, 0.0, Vectors{}, 1e-3, 1},
        // Strength reduction without load cases: a large RATIO1 is accepted,
        // a large RATIO2 is not.
        {"strength reduction, RATIO1 only", 1, 1, 0, 2.0, 0.0, sr, 1e-3, 1},
        {"strength reduction, RATIO2 too", 1, 1, 0, 2.0, 2000.0, kLargeRatios, 1e-3, 0},
        {"strength reduction with a load case", 1, 1, 1, 2.0, 0.0, sr, 1e-3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bdatnl();
        plas.imet = c.imet;
        fsec.mode = c.fsec_mode;
        cchar.nchar = c.nchar;
        ratios.word(2) = c.previous_ratio1;
        ratios.word(3) = c.previous_ratio3;
        EXPECT_EQ(call(c.v, c.tol, 2), c.expected);
    }
}

TEST_F(Conver, GrowingRatioAtIterationThree) {
    // RATIO1 grows from 7.07e-5 to 1.41e-4, RATIO2 and RATIO3 stay below
    // TOL: the round-off of a converged increment (DUVU's initial-stress
    // iterations near 1e-6), converged.  Grown to 1.41e-2, above TOL, it
    // diverges (the accelerated methods iterate on).
    const Vectors grown{{2e-4, 0.0}, {1.0, 1.0}, {1e-4, 0.0}, {1.0, 1.0}};
    const Vectors above{{2e-2, 0.0}, {1.0, 1.0}, {1e-4, 0.0}, {1.0, 1.0}};
    for (int32_t imet : {1, 13}) {
        bdatnl();
        plas.imet = imet;
        call(kSmallRatios, 1e-3, 1);
        call(kSmallRatios, 1e-5, 2);
        EXPECT_EQ(call(grown, 1e-3, 3), 1) << imet;
        EXPECT_EQ(call(above, 1e-3, 4), imet == 1 ? 2 : 0) << imet;
    }
}

TEST_F(Conver, FirstResidualWithoutLoadIsTheReference) {
    // No load: the residual of the first iteration of the analysis becomes
    // the reference, so RATIO2 starts at 1 and later residuals are measured
    // against it.
    const Vectors unloaded{{1.0, 0.0}, {1.0, 0.0}, {3.0, 4.0}, {0.0, 0.0}};
    EXPECT_EQ(call(unloaded, 0.01, 1, 1), 0);
    EXPECT_EQ(pres.value, 25.0);
    EXPECT_EQ(ratios.word(5), 1.0);
    EXPECT_EQ(ratios.word(2), 0.0);
    EXPECT_EQ(ratios.word(3), 0.0);
    EXPECT_EQ(cfired.value, 1.0);

    const Vectors later{{0.0, 0.0}, {1.0, 0.0}, {0.3, 0.4}, {0.0, 0.0}};
    call(later, 0.01, 1, 2);
    EXPECT_EQ(pres.value, 25.0);
    EXPECT_NEAR(ratios.word(5), 0.1, 1e-15);
    EXPECT_EQ(ratios.word(1), 5.0 * ratios.word(5));

    // Each module starts without a reference.
    bdatnl();
    EXPECT_EQ(pres.value, 0.0);
}

// A state already in balance: the load of the increment and its residual
// are the round-off of the state's forces (|F| = 1e-14, |R| = 1e-15 of
// them).  Measured against those forces the increment converges at its
// first iteration, whatever the units of the forces; without them the load
// is its own reference.  A real load keeps its ratio, and so does a real
// first residual without load.
TEST_F(Conver, StateInBalanceConvergesAtOnceInAnyUnits) {
    for (double unit : {1e-3, 1.0, 1e3, 1e6}) {
        SCOPED_TRACE(unit);
        const double state = (1e4 * unit) * (1e4 * unit);
        const Vectors balance{{0.0, 0.0}, {0.0, 0.0}, {1e-11 * unit, 0.0}, {1e-10 * unit, 0.0}};
        bdatnl();
        plas.imet = 2;
        int32_t iconv = -1;
        Vectors v = balance;
        const auto view = [](std::vector<double> &x) { return FView<double>(x.data(), int64_t(x.size())); };
        conver(view(v.du), view(v.u), view(v.r), view(v.f), 1e-5, 2, 1, 1, iconv, state);
        EXPECT_EQ(iconv, 1);
        EXPECT_NEAR(ratios.word(5), 1e-15, 1e-20);
        bdatnl();
        conver(view(v.du), view(v.u), view(v.r), view(v.f), 1e-5, 2, 1, 1, iconv);
        if (unit >= 1e3) {
            EXPECT_EQ(iconv, 0); // 0.1 of its own round-off load
        }
        // A real load, and a real first residual without load.
        bdatnl();
        Vectors loaded{{0.0, 0.0}, {0.0, 0.0}, {3.0 * unit, 0.0}, {1e3 * unit, 0.0}};
        conver(view(loaded.du), view(loaded.u), view(loaded.r), view(loaded.f), 1e-5, 2, 1, 1, iconv, state);
        EXPECT_NEAR(ratios.word(5), 3e-3, 1e-15);
        bdatnl();
        Vectors unloaded{{0.0, 0.0}, {0.0, 0.0}, {3.0 * unit, 4.0 * unit}, {0.0, 0.0}};
        conver(view(unloaded.du), view(unloaded.u), view(unloaded.r), view(unloaded.f), 1e-5, 2, 1, 1, iconv,
               state);
        EXPECT_DOUBLE_EQ(pres.value, 25.0 * unit * unit);
        EXPECT_EQ(ratios.word(5), 1.0);
        EXPECT_EQ(iconv, 0);
    }
}

// With a force scale no guard depends on the unit of force: the same two
// iterations of a second increment with forces (loads, residuals and the
// scale of 100) `unit` times larger and the same displacements give the
// ratios and codes of unit 1: under non-zero prescribed values without load
// a residual of 5e-3 (its square below the fixed 1e-5 in small units, above
// it in large ones); a load and a residual at the round-off of the forces;
// a load across the displacement, their work at that round-off.
TEST_F(Conver, WithAForceScaleNoGuardDependsOnTheUnitOfForce) {
    struct Case {
        const char *name;
        int32_t nclnz;
        Vectors first, second; // iterations 1 and 2
    };
    const Case cases[] = {
        {"prescribed values without load", 2, {{1.0, 0.0}, {1.0, 0.0}, {0.3, 0.4}, {0.0, 0.0}},
         {{1e-3, 0.0}, {1.0, 0.0}, {3e-3, 4e-3}, {0.0, 0.0}}},
        {"load at the round-off", 0, {{1.0, 0.0}, {1.0, 0.0}, {1e-13, 0.0}, {1e-12, 0.0}},
         {{1e-9, 0.0}, {1.0, 0.0}, {1e-14, 0.0}, {1e-12, 0.0}}},
        {"load across the displacement", 0, {{1.0, 0.0}, {1.0, 0.0}, {0.1, 0.0}, {1e-22, 10.0}},
         {{1e-3, 0.0}, {1.0, 0.0}, {2e-4, 2e-3}, {1e-22, 10.0}}},
    };
    const auto view = [](std::vector<double> &x) { return FView<double>(x.data(), int64_t(x.size())); };
    for (const Case &c : cases) {
        std::vector<double> reference;
        for (double unit : {1.0, 1e-3, 1e3, 1e6}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(unit));
            bdatnl();
            cond.nclnz = c.nclnz;
            std::vector<double> got;
            for (int32_t iter : {1, 2}) {
                Vectors v = iter == 1 ? c.first : c.second;
                for (double *x : {&v.r[0], &v.r[1], &v.f[0], &v.f[1]}) *x *= unit;
                int32_t iconv = -1;
                conver(view(v.du), view(v.u), view(v.r), view(v.f), 1e-2, 2, iter, 2, iconv, 1e4 * unit * unit);
                got.insert(got.end(), {double(iconv), ratios.word(2), ratios.word(5), ratios.word(3)});
            }
            if (reference.empty()) reference = got;
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], reference[k], 1e-12 * std::max(1.0, std::fabs(reference[k]))) << k;
        }
    }
}

// A tolerance of 1e-10 or less switches the test off: every call converges,
// the listing says so once per module and why, and a positive tolerance
// (meant as one) also warns on the screen once.
TEST_F(Conver, ToleranceThatSwitchesTheTestOffIsReportedOncePerModule) {
    const std::string note = "Convergence test off (TOL <= 1.E-10) : every step is accepted at its first iteration, TOL =";
    const std::string warning = "WARNING : positive TOL below 1.E-10, the convergence test is off : TOL =";
    struct Case {
        double tol;
        bool warned;
    };
    int32_t modules = 0;
    for (const Case &c : {Case{1e-12, true}, Case{0.0, false}, Case{1e-10, true}, Case{-1.0, false}}) {
        SCOPED_TRACE(c.tol);
        bdatnl();
        ++modules;
        const std::size_t screen_before = count_of(screen(), warning);
        for (int32_t incr = 1; incr <= 2; ++incr)
            for (int32_t iter = 1; iter <= 2; ++iter) EXPECT_EQ(call(kLargeRatios, c.tol, iter, incr), 1);
        EXPECT_EQ(count_of(listing(), note), modules);
        EXPECT_EQ(count_of(screen(), warning), screen_before + (c.warned ? 1 : 0)) << screen();
    }
    // A tolerance that tests says nothing.
    bdatnl();
    call(kSmallRatios, 1e-3, 1);
    EXPECT_EQ(count_of(listing(), note), modules);
    EXPECT_NE(listing().find(note + " 1.00000E-12"), std::string::npos) << listing();
}

TEST_F(Conver, NonZeroPrescribedValuesWithoutLoad) {
    // The first iteration is not accepted; the later ones are judged by the
    // residual against the first one.
    cond.nclnz = 2;
    const Vectors unloaded{{0.0, 0.0}, {1.0, 0.0}, {3.0, 4.0}, {0.0, 0.0}};
    EXPECT_EQ(call(unloaded, 0.5, 1, 1), 0);
    EXPECT_EQ(ratios.word(5), 1.0);
    const Vectors better{{0.0, 0.0}, {1.0, 0.0}, {0.03, 0.04}, {0.0, 0.0}};
    call(better, 0.5, 2, 1);
    EXPECT_NEAR(ratios.word(5), 0.01, 1e-15);
}

TEST_F(Conver, TableLinesFollowTheirFormats) {
    plas.niter = 3;
    call(kSmallRatios, 1e-3, 1);
    call(kSmallRatios, 1e-5, 2); // not converged: RATIO1 above 1e-5
    const std::string rule = blanks(30) + std::string(69, '-') + "\n";
    const std::string heads =
        rule + blanks(30) + "!   ITER   !    RATIO1    !    RATIO2    !    RATIO3    !   QITER   !\n" + rule;
    const std::string first = blanks(30) + "!      1   ! 0.00000E+00  ! 7.07107E-05  ! 0.00000E+00  !   1.0000  !\n";
    const std::string second = blanks(30) + "!      2   ! 7.07107E-05  ! 7.07107E-05  ! 5.00000E-09  !   1.0000  !\n";
    std::string text = listing();
    // Iteration 1 converges (RATIO1 and RATIO3 are 0): its line closes the table.
    EXPECT_NE(text.find(heads + first + rule + second), std::string::npos) << text;
    EXPECT_EQ(text.find("OVERVIEW OF CONVERGENCE"), text.rfind("OVERVIEW OF CONVERGENCE")) << text;

    // The last allowed iteration closes the table whatever its code.
    EXPECT_EQ(call(Vectors{{5e-5, 0.0}, {1.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}}, 1e-3, 3), 0);
    text = listing();
    const std::string third = blanks(30) + "!      3   ! 3.53553E-05  ! 7.07107E-01  ! 2.50000E-05  !   0.5000  !\n";
    EXPECT_NE(text.find(second + third + rule), std::string::npos) << text;
}

TEST_F(Conver, NothingIsPrintedWithoutMexeOrUnderMethodSix) {
    for (const auto &[mexe, imet] : {std::pair{0, 1}, std::pair{1, 6}}) {
        esexe.mexe = mexe;
        plas.imet = imet;
        call(kSmallRatios, 1e-3, 1);
        call(kSmallRatios, 1e-3, 2);
    }
    EXPECT_EQ(listing().find('!'), std::string::npos) << listing();
}

TEST_F(Conver, BlowUpStopsTheRunExceptUnderTheAcceleratedMethods) {
    const Vectors blown{{0.0, 0.0}, {1.0, 0.0}, {2e10, 0.0}, {1.0, 0.0}};
    // Before the sixth iteration a blow-up is only "not converged".
    EXPECT_EQ(call(blown, 1e-3, 5, 4), 0);
    plas.imet = 12;
    EXPECT_EQ(call(blown, 1e-3, 6, 4), 3);
    EXPECT_EQ(status_file().substr(0, 5), " 9999");

    plas.imet = 1;
    EXPECT_EQ(testing::exit_status_of([&] { call(blown, 1e-3, 6, 4); }), 2);
    EXPECT_NE(status_file().find("205"), std::string::npos) << status_file();
    const std::string text = listing();
    EXPECT_NE(text.find("* * *  DIVERGENCE AFTER 6 ITERATIONS  * * *"), std::string::npos) << text;
    EXPECT_NE(text.find("(LOAD STEP Number 4)"), std::string::npos) << text;
    EXPECT_NE(text.find("STOP because of DIVERGENCE"), std::string::npos) << text;
}

TEST_F(Conver, ResidualThatIsNotANumberStopsTheRun) {
    // Even under a tolerance that accepts everything.
    const Vectors nan{{0.0, 0.0}, {1.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}, {1.0, 0.0}};
    EXPECT_EQ(testing::exit_status_of([&] { call(nan, 0.0, 2); }), 2);
    EXPECT_NE(status_file().find("206"), std::string::npos) << status_file();
    EXPECT_NE(listing().find("STOP : computation error / residual = Not a Number"), std::string::npos) << listing();
}

TEST_F(Conver, StartingStateOfTheNonLinearRecords) {
    arc.target = 7;
    bfgs = Bfgs{5, 6};
    gpla.word(2006) = 3;
    gpla.word(2007) = 4;
    noli = Noli{2, 3, 4};
    pint.npg_max = 9;
    plas = Plas{14, 5, 20, 0, 7};
    stok.kind = 2;
    fstok.set_ficsto("a.sto");
    gdpla.word(6) = 0.0;
    ratios.word(4) = 0.0;
    pres.value = 1.0;
    bdatnl();
    EXPECT_EQ(arc.target, 20);
    EXPECT_EQ(arc.ibrid, 0);
    EXPECT_EQ(bfgs.iter, 1);
    EXPECT_EQ(bfgs.incr, 1);
    EXPECT_EQ(gpla.word(2006), 0);
    EXPECT_EQ(gpla.word(2007), 4); // words 2007 and 2008 are left alone
    EXPECT_EQ(noli.initial_stress, 2);
    EXPECT_EQ(noli.nsub, 10);
    EXPECT_EQ(noli.idecha, 0);
    EXPECT_EQ(pinl.value, 1);
    // IMET, NINCR and NITER are the module's to read.
    EXPECT_EQ(plas.imet, 14);
    EXPECT_EQ(plas.nincr, 5);
    EXPECT_EQ(plas.niter, 20);
    EXPECT_EQ(plas.npg, 9);
    EXPECT_EQ(plas.word5, 0);
    EXPECT_EQ(provis.element, 1);
    EXPECT_EQ(provis.substep, 1);
    EXPECT_EQ(stok.kind, 0);
    EXPECT_EQ(fstok.ficsto(), std::string(256, ' '));
    EXPECT_EQ(gdpla.word(6), 1.0);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(ratios.word(i), 1.0);
    EXPECT_EQ(pres.value, 0.0);
}

} // namespace
} // namespace voran
