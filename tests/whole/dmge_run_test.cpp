// Whole runs of module DMGE on a unit square of 2 x 2 GBQ4 in plane strain
// (E = 1000, nu = 0.25, so lambda + 2 mu = 1200; C = 1, k = 1, Mt = 0) with
// every displacement held at u = (0.01 x, 0): the positive strain energy is
// Y+ = 0.06 at every point.  With a uniform integrity a step of length DT
// gives phi' = phi - DT/2 (f0 + f1), f = phi Y+ - Wt at the start and the
// end state; the first step starts from zero displacements (f0 = -Wt), so
// phi = 0.99 after it for Wt = 0.02 and DT = 1, then phi' = phi - (0.06 phi -
// 0.02).  sigma_xx = 12 phi.
#include "data_text.hpp"
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// Nodes (i, j) of the grid, numbered 1 + i + 3 j, at (0.5 i, 0.5 j).
double x_of(int n) { return 0.5 * ((n - 1) % 3); }

std::string all_nodes() { return "9 1 2 3 4 5 6 7 8 9"; }

// The square, its group (C = 1, k = 1, Wt, Mt) and set 1: every
// displacement held at (0.01 x, 0); `more` after it (further sets, loads).
std::string square(const std::string &mode, double wt, const std::string &more, double mt = 0.0, int imod = 1) {
    std::ostringstream d;
    d << mode << "\nCOOR\n1 0\n9 2\n";
    for (int n = 1; n <= 9; ++n) d << x_of(n) << ' ' << 0.5 * ((n - 1) / 3) << '\n';
    d << "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4\n2 3 6 5\n4 5 8 7\n5 6 9 8\nGBQ4 GBQ4 GBQ4 GBQ4\n1 1 1 1\nsquare\n";
    if (imod == 1)
        d << "1 1 0. 1000. 0.25 1. 1. 0. 1. " << real(wt) << ' ' << real(mt) << '\n';
    else
        d << "2 1 0. 1000. 1000. 0.25 0.25 400. 0. 1. 1. 0. 1. " << real(wt) << " 0.\n";
    d << "COND\n1\nIMP\n2\n" << all_nodes() << "\n1\n";
    for (int n = 1; n <= 9; ++n) d << real(0.01 * x_of(n)) << ' ';
    d << "\n2\n" << all_nodes() << "\n2\n0. 0. 0. 0. 0. 0. 0. 0. 0.\n0\n" << more;
    return d.str();
}

std::string dmge(int mexe, int npas1, const std::string &times, const std::string &options) {
    return "DMGE\n" + std::to_string(mexe) + "\n0. 0. 0.\n" + std::to_string(npas1) + '\n' + times + '\n' + options +
           "STOP\n";
}

const std::string kStk = "STK\nphi.stk\nu.stk\n";

std::vector<double> final_integrity(const Study &s) {
    const auto r = records_of(s.read("phi.stk"));
    EXPECT_EQ(r.size(), 1u);
    return r.size() == 1 ? reals_of(r[0]) : std::vector<double>();
}

// The integrity at every node after `steps` steps of length 1.
std::vector<double> integrity_after(int steps, double wt, const std::string &more = "",
                                    const std::string &options = kStk) {
    const Study s = run_voran(
        square("EXEC", wt, more + dmge(0, steps + 1, "0. " + std::to_string(steps) + "*1.", options)));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    std::vector<double> phi = final_integrity(s);
    keep_on_failure(s);
    return phi;
}

TEST(DmgeRun, BelowTheThresholdNothingIsDamagedAndEachMatrixIsFactorisedOnce) {
    const Study s = run_voran(square("EXEC", 1.0, dmge(2, 4, "0. 3*1.", kStk)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> phi = final_integrity(s);
    ASSERT_EQ(phi.size(), 9u);
    for (double v : phi) EXPECT_EQ(v, 1.0);
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "Valeur du coefficient de penalisation"), 2) << l;
    keep_on_failure(s);
}

TEST(DmgeRun, AboveTheThresholdTheIntegrityFollowsTheDamageLaw) {
    struct Case {
        int steps;
        double phi;
    };
    // phi(n) = 1/3 + (0.99 - 1/3) 0.94^(n - 1).
    for (const Case c : {Case{1, 0.99}, Case{2, 0.9506}, Case{10, 1.0 / 3 + (0.99 - 1.0 / 3) * std::pow(0.94, 9)}}) {
        const std::vector<double> phi = integrity_after(c.steps, 0.02);
        ASSERT_EQ(phi.size(), 9u) << c.steps;
        for (int n = 1; n <= 9; ++n) EXPECT_NEAR(phi[size_t(n - 1)], c.phi, 1e-8) << c.steps << " node " << n;
    }
}

// The square with every displacement held at 0: no load, no strain
// energy, so a threshold Wt not negative leaves the integrity where it
// starts, sound or not (before, Wt = -0.02 damaged it by 0.01 a step).
TEST(DmgeRun, AnUnloadedBodyIsNotDamaged) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n9 2\n";
    for (int n = 1; n <= 9; ++n) d << x_of(n) << ' ' << 0.5 * ((n - 1) / 3) << '\n';
    d << "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4\n2 3 6 5\n4 5 8 7\n5 6 9 8\nGBQ4 GBQ4 GBQ4 GBQ4\n1 1 1 1\nsquare\n"
      << "1 1 0. 1000. 0.25 1. 1. 0. 1. 0.02 0.5\nCOND\n1\nIMP\n2\n" << all_nodes()
      << "\n1\n0. 0. 0. 0. 0. 0. 0. 0. 0.\n2\n" << all_nodes() << "\n2\n0. 0. 0. 0. 0. 0. 0. 0. 0.\n0\n";
    for (const double start : {1.0, 0.9}) {
        const std::string inh = start == 1.0 ? "" : "INH\n1\n" + real(start) + "\n";
        const Study s = run_voran(d.str() + dmge(0, 4, "0. 3*1.", inh + kStk));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::vector<double> phi = final_integrity(s);
        ASSERT_EQ(phi.size(), 9u);
        for (double v : phi) EXPECT_EQ(v, start);
        keep_on_failure(s);
    }
}

TEST(DmgeRun, AnIntegrityHeldByAConditionSetKeepsItsValue) {
    const std::string face = "COND\n1\nIMP\n2\n3 1 4 7\n3\n1. 1. 1.\n0\n";
    const std::vector<double> phi = integrity_after(3, 0.02, face);
    ASSERT_EQ(phi.size(), 9u);
    for (int n : {1, 4, 7}) EXPECT_NEAR(phi[size_t(n - 1)], 1.0, 1e-12) << n;
    // The others are damaged, less than without the held face (phi = 0.9506
    // after two steps), and far from the floor.
    for (int n : {2, 3, 5, 6, 8, 9}) {
        EXPECT_LT(phi[size_t(n - 1)], 0.999) << n;
        EXPECT_GT(phi[size_t(n - 1)], 0.9) << n;
    }
}

// A set holding the integrity of the face x = 0 released after the first
// step: the integrity matrix loses its penalty with it, and the face is
// damaged like its neighbours instead of being driven to the floor.
TEST(DmgeRun, ReleasingAHeldIntegrityRebuildsTheIntegrityMatrix) {
    const std::string face = "COND\n1\nIMP\n2\n3 1 4 7\n3\n1. 1. 1.\n0\n";
    const std::string lim = "LIM\n3*1 3*1. 1 1 0 3*1.\n";
    const std::vector<double> phi = integrity_after(2, 0.02, face, lim + kStk);
    ASSERT_EQ(phi.size(), 9u);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_LT(phi[size_t(n - 1)], 0.999) << n;
        EXPECT_GT(phi[size_t(n - 1)], 0.9) << n;
    }
}

TEST(DmgeRun, TheIntegrityIsFlooredAtOneMillionth) {
    for (const auto &[steps, want] : {std::pair{1, 0.4}, {2, 9.999999974752427e-07}}) {
        const Study s = run_voran(
            square("EXEC", 0.0, dmge(0, steps + 1, "0. " + std::to_string(steps) + "*20.", kStk)));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::vector<double> phi = final_integrity(s);
        ASSERT_EQ(phi.size(), 9u);
        for (double v : phi) EXPECT_NEAR(v, want, 1e-8 * (steps == 1 ? 1.0 : 1e-6)) << steps;
        keep_on_failure(s);
    }
}

// The stress blocks of the results file hold cont word 1 values per
// element (xx, yy, xy, zz at each of the 4 nodes): sigma_xx = 12 phi at
// every stored time, phi read from the same set.
TEST(DmgeRun, StoredStressesFollowTheIntegrity) {
    for (double wt : {1.0, 0.02}) {
        const Study s = run_voran(square("EXEC", wt, dmge(0, 4, "0. 3*1.", "")));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        ASSERT_EQ(f.sets.size(), 4u);
        for (const Rsv4Set &set : f.sets) {
            const Rsv4Block *phi = set.find("NodesByGroup", 1, "Damage coefficient");
            const Rsv4Block *stress = set.find("ElementsByGroup", 1, "2D Stress tensor");
            ASSERT_NE(phi, nullptr);
            ASSERT_NE(stress, nullptr);
            ASSERT_EQ(stress->count(), 4);
            const double want = 12.0 * phi->values[0];
            if (wt == 1.0) {
                EXPECT_EQ(phi->values[0], 1.0f);
            }
            for (int e = 0; e < 4; ++e)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(stress->values[size_t(16 * e + 4 * k)], want, 1e-5) << wt << ' ' << set.number();
        }
        keep_on_failure(s);
    }
}

// Every print: the initial conditions, the step headings, the nodal
// solution and the element results of each time; one time value stores the
// initial state only.
TEST(DmgeRun, FullPrintsAndTheInitialStateAlone) {
    const Study s = run_voran(square("EXEC", 0.02, "IMPR\n2 2\n" + dmge(7, 2, "0. 1.", "")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    for (const char *text : {"CONDITIONS INITIALES", "RESULTATS A L'INSTANT", "(PAS DE TEMPS NO:     1)"})
        EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    EXPECT_TRUE(has(s.screen, "Pas de temps n0 1     (t =  1.000D+00) calcule en")) << s.screen;
    keep_on_failure(s);

    const Study alone = run_voran(square("EXEC", 0.02, dmge(0, 1, "0.", kStk)));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const Rsv4File f = read_rsv4(alone.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    const std::vector<double> phi = final_integrity(alone);
    ASSERT_EQ(phi.size(), 9u);
    for (double v : phi) EXPECT_EQ(v, 1.0);
    keep_on_failure(alone);
}

// One unit-square GBQ4, its displacements held at 0 (no damage force with
// Wt = 0) and a load of -0.0025 on every integrity (-0.01 per unit area):
// phi falls by 0.01 a step, the loads of each time counted once.
TEST(DmgeRun, IntegrityLoadsActAtTheirTimeOnly) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n4 2\n0 0\n1 0\n1 1\n0 1\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nGBQ4\n1\nsquare\n"
      << "1 1 0. 1000. 0.25 1. 1. 0. 1. 0. 0.\n"
      << "COND\n1\nIMP\n2\n4 1 2 3 4\n1\n0. 0. 0. 0.\n2\n4 1 2 3 4\n2\n0. 0. 0. 0.\n0\n"
      << "CHAR\n1\nSOL\n0\n2\n4 1 2 3 4\n3\n-0.0025 -0.0025 -0.0025 -0.0025\n0\n"
      << dmge(0, 5, "0. 4*1.", "CFT\n5*1.\n" + kStk);
    const Study s = run_voran(d.str());
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> phi = final_integrity(s);
    ASSERT_EQ(phi.size(), 4u);
    for (double v : phi) EXPECT_NEAR(v, 0.96, 1e-8);
    keep_on_failure(s);
}

TEST(DmgeRun, TestRunEchoesItsDataAndTheStoragePlan) {
    const std::string options = "CFT\n1. 2. 3.\nLIM\n1 0 1 1. 1. 5.\nSRE\n1 0 1\n1\n";
    const Study s = run_voran(square("TEST", 0.02, dmge(0, 3, "0. 1. 2.", options)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    for (const char *text :
         {"RESOLUTION D'UN PROBLEME D ENDOMMAGEMENT DE MATERIAUX ELASTIQUES LINEAIRES  ( D M G E )",
          "NPAS1.........................    3", "Nombre de pas de temps.......:    2", "T0,DT(I),I=1,NPAS",
          "Donnee de  0 Fonction(s) de Chargement", "Donnee de  1 Fonction(s) donnee dans LIM", "FONCTION  NO:   1",
          "INDICATIONS SUR LE DEROULEMENT DU CALCUL", "LONGUEUR D UN BLOC DE RG (EN MOTS)",
          "NOMBRE DE BLOCS DE RG..............................=     1"})
        EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    // The LIM table shows 0 where the set is off, its multiplier elsewhere.
    EXPECT_TRUE(has(l, "0.00000E+00")) << l;
    EXPECT_TRUE(has(l, "5.00000E+00")) << l;
    for (const char *word : {"CFT", "LIM", "SRE"})
        EXPECT_TRUE(has(s.screen, std::string("     Passage dans le mot-cle ") + word)) << word << s.screen;
    EXPECT_TRUE(has(s.screen, " Debut des lectures dans LEDMGE")) << s.screen;
    EXPECT_TRUE(has(s.screen, " Fin   des lectures dans LEDMGE")) << s.screen;
    keep_on_failure(s);
}

// The matrices in blocks on their work files give the in-memory state bit
// for bit (the held face makes phi vary, so the elastic matrix is
// factorised again at every step).
TEST(DmgeRun, BlockedSkylineGivesTheInMemoryState) {
    const std::string face = "COND\n1\nIMP\n2\n3 1 4 7\n3\n1. 1. 1.\n0\n";
    const std::string data = square("EXEC", 0.02, face + dmge(0, 5, "0. 1. 1. 2. 2.", kStk));
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const StudyFiles pool{{"DEDIVA", "120 20000\n"}};
    const Study blocks = run_voran_with(data, pool);
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    for (const char *name : {"phi.stk", "u.stk"}) EXPECT_EQ(blocks.read(name), memory.read(name)) << name;
    keep_on_failure(memory);
    keep_on_failure(blocks);
    // The same pool plans several blocks.
    std::string test = data;
    test.replace(0, 4, "TEST");
    const Study plan = run_voran_with(test, pool);
    ASSERT_EQ(plan.exit_status, 0) << plan.screen;
    const std::string l = plan.read("etude_calc.list");
    EXPECT_FALSE(has(l, "NOMBRE DE BLOCS DE RG..............................=     1")) << l;
    EXPECT_TRUE(has(l, "NOMBRE DE BLOCS DE RG")) << l;
    keep_on_failure(plan);
}

// The final state of a first module, read back by INH 3 and INU 1, is the
// initial state stored by a second one.
TEST(DmgeRun, FinalStateFilesStartALaterModule) {
    const std::string second = "DMGE\n0\n0. 0. 0.\n1\n0.\nINH\n3\nphi.stk\nINU\n1\nu.stk\nSTK\nphi2.stk\nu2.stk\n";
    const std::string first = "DMGE\n0\n0. 0. 0.\n3\n0. 2*1.\n" + kStk;
    const Study s = run_voran(square("EXEC", 0.02, first + second + "STOP\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    // The displacements come back as prescribed again at T0, without the
    // penalty's round-off.
    for (const auto &[first, again, n, tolerance] :
         {std::tuple{"phi.stk", "phi2.stk", 9, 0.0}, {"u.stk", "u2.stk", 18, 1e-14}}) {
        const auto a = records_of(s.read(first)), b = records_of(s.read(again));
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        const std::vector<double> x = reals_of(a[0]), y = reals_of(b[0]);
        ASSERT_EQ(x.size(), size_t(n)) << first;
        ASSERT_EQ(y.size(), size_t(n)) << again;
        for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], tolerance) << first << ' ' << k;
    }
    EXPECT_NEAR(reals_of(records_of(s.read("phi.stk"))[0])[4], 0.9506, 1e-8);
    EXPECT_NEAR(reals_of(records_of(s.read("u.stk"))[0])[4], 0.01 * x_of(3), 1e-8);
    keep_on_failure(s);
}

// Ten steps of 1 in one module, or five with STK and five more from t = 5
// started by INH 3 and INU 1 on its files, in one data file and in separate
// runs: the restarted steps start from the stored state, damaged and
// strained (f0 = phi Y+ - Wt), so every result set of the restarted part
// (integrity, displacements, stresses, the time) is the whole run's from
// t = 5 on, its final state the whole run's, and both reach the closed form
// phi(10) = 1/3 + (0.99 - 1/3) 0.94^9.
TEST(DmgeRun, RestartGoesOnFromTheStoredState) {
    const std::string whole = "DMGE\n0\n0. 0. 0.\n11\n0. 10*1.\n" + kStk;
    const std::string first = "DMGE\n0\n0. 0. 0.\n6\n0. 5*1.\nSTK\nphi5.stk\nu5.stk\n";
    const std::string rest = "DMGE\n0\n0. 0. 0.\n6\n5. 5*1.\nINH\n3\nphi5.stk\nINU\n1\nu5.stk\n" + kStk;
    StoppedRun c{square("EXEC", 0.02, ""), whole, first, rest, "", "phi5.stk"};
    c.also = {"u5.stk"};
    const RestartRuns r = run_stopped_and_restarted(c);
    ASSERT_TRUE(r.ok);
    expect_results_as_whole(r, true);
    ASSERT_EQ(read_rsv4(r.whole.read("etude_calc.rsv4")).sets.size(), 11u);
    EXPECT_FLOAT_EQ(read_rsv4(r.second.read("etude_calc.rsv4")).sets.back().head.v[0], 10.0f);
    for (const Study *cut : {&r.together, &r.second}) {
        for (const char *file : {"phi.stk", "u.stk"}) {
            const auto a = records_of(r.whole.read(file)), b = records_of(cut->read(file));
            ASSERT_EQ(a.size(), 1u);
            ASSERT_EQ(b.size(), 1u);
            const std::vector<double> x = reals_of(a[0]), y = reals_of(b[0]);
            ASSERT_EQ(x.size(), y.size()) << file;
            for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(y[k], x[k], 1e-12) << file << ' ' << k;
        }
        const std::vector<double> phi = final_integrity(*cut);
        ASSERT_EQ(phi.size(), 9u);
        for (double v : phi) EXPECT_NEAR(v, 1.0 / 3 + (0.99 - 1.0 / 3) * std::pow(0.94, 9), 1e-8);
    }
    keep_on_failure(r);
}

// INH 3 and INU 1 on files that are not the final state of this model: an
// empty one, the displacements given for the integrity, the integrity for
// the displacements, a file of RODO's restart layout (records with a
// count): each refused naming the file (exit 1).
TEST(DmgeRun, InitialStateFilesOfAnotherKindAreRefused) {
    const Study part = run_voran(square("EXEC", 0.02, dmge(0, 2, "0. 1.", kStk)));
    ASSERT_EQ(part.exit_status, 0) << part.screen;
    const std::string phi = part.read("phi.stk"), u = part.read("u.stk");
    const std::string counted = framed(be32(9) + records_of(phi).at(0));
    struct BadFile {
        const char *name;
        std::string inh, inu;
        const char *file;
    };
    const BadFile bad[] = {
        {"EmptyIntegrity", "", u, " *** DMGE INH: the file phi5.stk does not hold the values of this model"},
        {"DisplacementsForTheIntegrity", u, u, " *** DMGE INH: the file phi5.stk does not hold the values"},
        {"IntegrityForTheDisplacements", phi, phi, " *** DMGE INU: the file u5.stk does not hold the values"},
        {"CountedRecords", counted, u, " *** DMGE INH: the file phi5.stk does not hold the values"},
    };
    const std::string rest = "DMGE\n0\n0. 0. 0.\n2\n1. 1.\nINH\n3\nphi5.stk\nINU\n1\nu5.stk\nSTOP\n";
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran_with(square("EXEC", 0.02, rest), {{"phi5.stk", b.inh}, {"u5.stk", b.inu}});
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_TRUE(has(s.read("etude_calc.mesg"), "1001")) << s.read("etude_calc.mesg");
        EXPECT_TRUE(has(s.screen, b.file)) << s.screen;
        keep_on_failure(s);
    }
    keep_on_failure(part);
}

// The damage law computes with the isotropic model 1 only: a model-2 group
// stores its initial state, then stops at the first step.
TEST(DmgeRun, AnOrthotropicGroupStopsAtTheFirstStep) {
    const Study s = run_voran(square("EXEC", 0.02, dmge(0, 2, "0. 1.", ""), 0.0, 2));
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.screen, "IMOD non prevu dans DMGFTE")) << s.screen;
    EXPECT_TRUE(has(s.read("etude_calc.mesg"), "9999")) << s.read("etude_calc.mesg");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    EXPECT_EQ(f.sets[0].number(), 0);
    keep_on_failure(s);
}

TEST(DmgeRun, RefusesValuesWithoutMeaning) {
    struct Refusal {
        const char *what;
        std::string data;
    };
    const Refusal cases[] = {
        {"NPAS1 0", square("EXEC", 0.02, "DMGE\n0\n0. 0. 0.\n0\nSTOP\n")},
        {"DT < 0", square("EXEC", 0.02, dmge(0, 3, "0. 1. -1.", ""))},
        {"ISRC < 0", square("EXEC", 0.02, dmge(0, 2, "0. 1.", "SRE\n1 1\n-1\n"))},
        {"Mt = 1", square("EXEC", 0.02, dmge(0, 2, "0. 1.", ""), 1.0)},
    };
    for (const Refusal &c : cases) {
        const Study s = run_voran(c.data);
        EXPECT_EQ(s.exit_status, 1) << c.what;
        EXPECT_TRUE(has(s.read("etude_calc.mesg"), "1001")) << c.what << s.read("etude_calc.mesg");
        keep_on_failure(s);
    }
    // A step length of 0 is allowed: phi stays 1 at that step, and the next
    // one starts from the strained state, phi = 1 - (0.06 - 0.02).
    const Study s = run_voran(square("EXEC", 0.02, dmge(0, 3, "0. 0. 1.", kStk)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> phi = final_integrity(s);
    ASSERT_EQ(phi.size(), 9u);
    for (double v : phi) EXPECT_NEAR(v, 0.96, 1e-8);
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
