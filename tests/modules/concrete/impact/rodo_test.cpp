// Module RODO's services against hand-computed values: the convergence test
// and its ratios, the conversions between vectors by degree of freedom and
// by equation, the restart file written and read back (and refused when it
// comes from another model), the impactor's motion and the contact search
// on small node sets.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/element_helpers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "records/model_arrays.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace voran::testing {
namespace {

class Convex : public ModelSandbox {};

TEST_F(Convex, RatiosAndTheTolerance) {
    struct Case {
        const char *what;
        std::vector<double> du, ui, r, f;
        double tol;
        int32_t iter;
        int32_t converged;
        double rf, ru, re;
    };
    const Case cases[] = {
        // R.R / F.F = 0.0004: RF 0.02 > 0.01; RU and RE are 0 at the first iteration.
        {"FirstIterationFails", {1, 1}, {1, 1}, {0.02, 0}, {1, 0}, 0.01, 1, 0, 0.02, 0, 0},
        {"FirstIterationPasses", {1, 1}, {1, 1}, {0.005, 0}, {1, 0}, 0.01, 1, 1, 0.005, 0, 0},
        {"ToleranceZeroConvergesAtOnce", {1, 1}, {1, 1}, {5, 0}, {1, 0}, 0.0, 1, 1, 5, 0, 0},
        {"ZeroReferenceForceGivesOne", {0, 0}, {0, 0}, {3, 4}, {0, 0}, 0.01, 1, 0, 1, 0, 0},
        {"TinyResidualIsZero", {0, 0}, {0, 0}, {1e-16, 0}, {0, 0}, 0.01, 1, 1, 0, 0, 0},
        // RU = |(0.1, 0)| / |(3, 4)| = 0.02; RE = |0.1 x 0.01| / |3 x 1 + 4 x 2| = 0.001 / 11;
        // RF = 0.01 / sqrt(5): only RU fails TOL 0.01.
        {"LaterIteration", {0.1, 0}, {3, 4}, {0.01, 0}, {1, 2}, 0.03, 2, 1, 0.01 / std::sqrt(5.0), 0.02, 0.001 / 11},
        {"LaterIterationFailsOnTheDisplacement", {0.1, 0}, {3, 4}, {0.01, 0}, {1, 2}, 0.01, 2, 0,
         0.01 / std::sqrt(5.0), 0.02, 0.001 / 11},
        {"NoIncrementGivesOne", {0.1, 0}, {0, 0}, {0, 0}, {1, 0}, 0.5, 3, 0, 0, 1, 1},
        // UI.F = 0: a zero reference work gives RE = 1 (0 when DU.R is 0).
        {"ZeroReferenceWorkGivesOne", {0.1, 0}, {0, 1}, {0.01, 0}, {1, 0}, 0.5, 2, 0, 0.01, 0.1, 1},
        {"ZeroWorksGiveZero", {0, 0.1}, {0, 1}, {0.01, 0}, {1, 0}, 0.5, 2, 1, 0.01, 0.1, 0},
    };
    for (const Case &c : cases) {
        FArray<double> du(2), ui(2), r(2), f(2);
        for (int i = 1; i <= 2; ++i) {
            du(i) = c.du[i - 1];
            ui(i) = c.ui[i - 1];
            r(i) = c.r[i - 1];
            f(i) = c.f[i - 1];
        }
        int32_t converged = -1;
        convex(du.view(), ui.view(), r.view(), f.view(), c.tol, 2, c.iter, converged);
        EXPECT_EQ(converged, c.converged) << c.what;
        EXPECT_NEAR(ratios.word(5), c.rf, 1e-15) << c.what;
        EXPECT_NEAR(ratios.word(1), 5 * c.rf, 1e-14) << c.what;
        EXPECT_NEAR(ratios.word(2), c.ru, 1e-15) << c.what;
        EXPECT_NEAR(ratios.word(3), c.re, 1e-15) << c.what;
        EXPECT_DOUBLE_EQ(ratios.word(4), c.du[0] * c.du[0] + c.du[1] * c.du[1]) << c.what;
    }
    // No equation: every sum 0.
    FArray<double> none(1);
    int32_t converged = -1;
    convex(none.view(), none.view(), none.view(), none.view(), 0.01, 0, 1, converged);
    EXPECT_EQ(converged, 1);
    EXPECT_EQ(ratios.word(5), 0.0);
}

// Four degrees of freedom: 1 and 3 free (equations 1, 2), 2 and 4 prescribed
// (indices 1, 2); two elements of three result values and two state values.
class RodoRestart : public ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndlt = 4;
        elem.nelt = 2;
        cont.nsig = 3;
        pinl.value = 2;
        kneq = FArray<int32_t>{1, -1, 2, -2};
        reso.neq = 2;
        for (FArray<double> *a : {&vut, &vdimt, &vtv, &vdvt, &vta, &vdat, &vres}) a->allocate(2);
        vcoel.allocate(6);
        vplas.allocate(4);
        vtrav.allocate(4);
        fill(1.0 / 3.0);
    }
    void fill(double seed) {
        double v = seed;
        for (FArray<double> *a : {&vut, &vdimt, &vtv, &vdvt, &vta, &vdat, &vcoel, &vplas, &vres})
            for (int64_t i = 1; i <= a->size(); ++i) (*a)(i) = (v += 1.0 / 7.0);
    }
    void call(int32_t &istk) {
        rpmcci(vcoel.view(), vplas.view(), vut.view(), vdimt.view(), vtv.view(), vdvt.view(), vta.view(),
               vdat.view(), vtrav.view(), kneq.view(), istk, time, vres.view(), residual);
    }
    void open(int unit, IoStatus status) {
        IoOpenSpec spec;
        spec.name = "restart.bin";
        spec.form = IoForm::Unformatted;
        spec.status = status;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
    std::vector<std::vector<double>> all() {
        std::vector<std::vector<double>> out;
        for (FArray<double> *a : {&vut, &vdimt, &vtv, &vdvt, &vta, &vdat, &vcoel, &vplas, &vres})
            out.emplace_back(a->data(), a->data() + a->size());
        return out;
    }
    FArray<int32_t> kneq;
    FArray<double> vut, vdimt, vtv, vdvt, vta, vdat, vcoel, vplas, vtrav, vres;
    double time = 0.0;
    bool residual = false;
};

TEST_F(RodoRestart, WrittenFileReadsBackBitForBit) {
    open(30, IoStatus::Replace);
    frep.write_unit = 30;
    int32_t istk = 2;
    time = 3.02e-3;
    call(istk);
    EXPECT_EQ(istk, 2);
    io_close(30);
    EXPECT_NE(listing().find("WRITING FOR RESTART ON FILE"), std::string::npos) << listing();
    const auto written = all();

    // INI and STK (3): seven records, then ISTK 2 for the write at the
    // end; the time and the out-of-balance force go on from the file's.
    fill(10.0);
    time = 0.0;
    open(31, IoStatus::Old);
    frep.read_unit = 31;
    istk = 3;
    call(istk);
    EXPECT_EQ(istk, 2);
    EXPECT_EQ(all(), written);
    EXPECT_EQ(time, 3.02e-3);
    EXPECT_TRUE(residual);
    io_close(31);

    // INI and VIN (5): the velocities and accelerations of the file are
    // passed over, the given ones stay; the time is the file's.
    fill(20.0);
    time = 0.0;
    const auto given = all();
    open(31, IoStatus::Old);
    istk = 5;
    call(istk);
    EXPECT_EQ(istk, 0);
    EXPECT_EQ(time, 3.02e-3);
    const auto after = all();
    for (int k : {0, 1, 6, 7, 8}) EXPECT_EQ(after[k], written[k]) << k;
    for (int k : {2, 3, 4, 5}) EXPECT_EQ(after[k], given[k]) << k;
    EXPECT_EQ(screen().find("keeps no time"), std::string::npos) << screen();
}

TEST_F(RodoRestart, ModeZeroAndAnotherModelStop) {
    int32_t istk = 4;
    EXPECT_EQ(exit_status_of([&] { call(istk); }), 1);
    EXPECT_EQ(status_file(), " 9999\n");
    EXPECT_NE(screen().find("ERREUR PARAMETRE ISTK RPMCCI"), std::string::npos) << screen();

    open(30, IoStatus::Replace);
    frep.write_unit = 30;
    istk = 2;
    call(istk);
    io_close(30);
    // The same file read by a model of three elements.
    elem.nelt = 3;
    vcoel.allocate(9);
    vplas.allocate(6);
    open(31, IoStatus::Old);
    frep.read_unit = 31;
    istk = 1;
    EXPECT_EQ(exit_status_of([&] { call(istk); }), 1);
    EXPECT_EQ(status_file(), "  400\n");
    EXPECT_NE(screen().find("The restart file restart.bin is not valid or empty"), std::string::npos) << screen();
    EXPECT_NE(screen().find("its record 2 holds 6 values, this model has NELT*CONT1 = 9"), std::string::npos)
        << screen();
}

class RodoSymmetry : public ModelSandbox {};

TEST_F(RodoSymmetry, ANonSymmetricModelIsRefused) {
    asse.nsym = 0;
    refuse_non_symmetric_matrix();
    asse.nsym = 2;
    EXPECT_EQ(exit_status_of([] { refuse_non_symmetric_matrix(); }), 1);
    EXPECT_EQ(asse.nsym, 1);
    EXPECT_EQ(status_file(), " 9999\n");
    const std::string framed = "-------------------------\nNSYM=1 n'est pas autorise\n-------------------------\n";
    EXPECT_NE(screen().find(framed), std::string::npos) << screen();
    EXPECT_NE(listing().find(framed), std::string::npos) << listing();
}

TEST(RodoVectors, RassThenFocondAndFoimpGiveTheVectorsBack) {
    FArray<int32_t> kneq{-1, 1, 2, -2, 3};
    FArray<double> e{10, 20, 30}, p{-1, -2}, d(5), e2(3), p2(2);
    rass(d.view(), e.view(), p.view(), kneq.view(), 5);
    const double want[] = {-1, 10, 20, -2, 30};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(d(i), want[i - 1]);
    focond(e2.view(), d.view(), kneq.view(), 5);
    foimp(p2.view(), d.view(), kneq.view(), 5);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(e2(i), e(i));
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(p2(i), p(i));
}

// Nodes with NDIM free degrees of freedom each, equations in degree-of-
// freedom order; displacements vut (vdu stays 0).
class RodoContact : public ModelSandbox {
  protected:
    void mesh(int32_t ndim, const std::vector<std::vector<double>> &nodes) {
        const int32_t nnt = static_cast<int32_t>(nodes.size());
        codl.ndim = ndim;
        codl.nnt = nnt;
        codl.ndlt = ndim * nnt;
        reso.neq = codl.ndlt;
        vcorg.allocate(codl.ndlt);
        kdlnc.allocate(nnt + 1);
        kneq.allocate(codl.ndlt);
        for (int32_t n = 1; n <= nnt + 1; ++n) kdlnc(n) = ndim * (n - 1);
        for (int32_t i = 1; i <= codl.ndlt; ++i) {
            kneq(i) = i;
            vcorg(i) = nodes[size_t((i - 1) / ndim)][size_t((i - 1) % ndim)];
        }
        for (FArray<double> *a : {&vut, &vdu, &vtv, &vta, &vpene}) {
            a->allocate(codl.ndlt);
            a->fill(0.0);
        }
        for (FArray<int32_t> *a : {&ksurf, &kmit}) {
            a->allocate(codl.ndlt);
            a->fill(0);
        }
        vta.fill(7.0);
        vtv.fill(7.0);
    }
    // Equation of component k (1 x .. NDIM vertical) of node n.
    int32_t eq(int32_t n, int32_t k) const { return codl.ndim * (n - 1) + k; }
    void search(int32_t isrt, double zb, int32_t iadh, double ymin = 0, double ymax = 0, double xmin = 0,
                double xmax = 0) {
        ctunil(vcorg.view(), kneq.view(), kdlnc.view(), vut.view(), vdu.view(), vtv.view(), vta.view(),
               ksurf.view(), kmit.view(), vpene.view(), aspher.view(), aspher(9), zb, xmin, xmax, ymin, ymax, istat,
               ichg, iadh, 4, isrt);
    }
    FArray<double> vcorg, vut, vdu, vtv, vta, vpene, aspher = FArray<double>(9);
    FArray<int32_t> kdlnc, kneq, ksurf, kmit;
    int32_t istat = 0, ichg = 0;
};

TEST_F(RodoContact, GroundPlane) {
    // Nodes 1 and 3 reach the plane (3 lies on it), node 2 does not, node 4
    // was in contact already.
    mesh(3, {{0, 0, 0.5}, {1, 0, 0.5}, {2, 0, 0}, {3, 0, 0.2}});
    vut(eq(1, 3)) = -0.5;
    vut(eq(2, 3)) = -0.4;
    ksurf(eq(4, 3)) = 2;
    vut(eq(4, 3)) = -1.0;
    search(1, 0, 1);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(ichg, 1);
    for (int32_t n : {1, 3})
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(ksurf(eq(n, k)), 2) << n << k;
            EXPECT_EQ(vtv(eq(n, k)), 0.0) << n << k;
            EXPECT_EQ(vta(eq(n, k)), 0.0) << n << k;
        }
    EXPECT_EQ(ksurf(eq(2, 3)), 0);
    EXPECT_EQ(vtv(eq(4, 3)), 7.0);
    EXPECT_NE(listing().find("Step number 4          Activation of CONTACT at node 1   ***"), std::string::npos) << listing();

    // Without adhesion only the vertical degree of freedom; every node above
    // the plane leaves ISTAT at 1.
    mesh(2, {{0, 0.5}, {1, 0.5}});
    vut(eq(1, 2)) = -0.6;
    search(1, 0, 0);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(ksurf(eq(1, 2)), 2);
    EXPECT_EQ(ksurf(eq(1, 1)), 0);
    EXPECT_EQ(vtv(eq(1, 1)), 7.0);
    mesh(2, {{0, 0.5}});
    search(1, 0, 1);
    EXPECT_EQ(istat, 1);
    EXPECT_EQ(ichg, 0);
}

TEST_F(RodoContact, Sphere) {
    // R 1, mass 2, centre (0, 0, 2) moving down at 3: node 1 at ZB = 1 just
    // touches, node 2 lies below the struck surface inside the sphere's path.
    mesh(3, {{0, 0, 1}, {0.1, 0, 0.5}, {5, 0, 1}});
    aspher = FArray<double>{1, 2, 0, 0, 2, 0.4, 0.5, -3, 1e6};
    search(2, 1.0, 0);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(kmit(eq(1, 3)), 1);
    EXPECT_EQ(ksurf(eq(1, 3)), 2);
    EXPECT_EQ(vpene(eq(1, 3)), 0.0);
    EXPECT_EQ(vtv(eq(1, 3)), -3.0);
    EXPECT_EQ(kmit(eq(1, 1)), 0);
    EXPECT_EQ(ksurf(eq(2, 3)), 0);

    // The sphere lower, centre at 1.5: node 1 must go back to its surface
    // along the line to the centre; node 2, inside the sphere but below the
    // struck surface, is never taken; adhesion drives x and y too.
    mesh(3, {{0.6, 0, 1}, {0.1, 0, 0.8}});
    aspher(5) = 1.5;
    search(2, 1.0, 1);
    const double dist = std::sqrt(0.36 + 0.25), j = 1 - 1 / dist;
    EXPECT_NEAR(vpene(eq(1, 3)), 0.5 * j, 1e-15);
    EXPECT_NEAR(vpene(eq(1, 1)), 0.6 * j, 1e-15);
    EXPECT_EQ(vpene(eq(1, 2)), 0.0);
    EXPECT_EQ(vtv(eq(1, 1)), 0.4);
    EXPECT_EQ(vtv(eq(1, 2)), 0.5);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(kmit(eq(1, k)), 1) << k;
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(kmit(eq(2, k)), 0) << k;

    // Away from the node while moving down: released, ISTAT 1.
    aspher(5) = 3.0;
    kmit.fill(0);
    search(2, 1.0, 1);
    EXPECT_EQ(istat, 1);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(ksurf(eq(1, k)), 0) << k;

    // Rising: a bound node is pulled (0.5 from the surface, J = 1/3), an
    // unbound one is left; a node that the rising sphere's surface has
    // passed is struck all the same, driven back to it (centre at 1.5: the
    // node at 1 goes down by 0.5 to the lowest point of the sphere).
    mesh(3, {{0, 0, 1}, {3, 0, 1}, {0.2, 0, 1}});
    aspher = FArray<double>{1, 2, 0, 0, 2.5, 0, 0, 1, 1e6};
    ksurf(eq(1, 3)) = 1;
    search(2, 1.0, 0);
    EXPECT_EQ(istat, 10);
    EXPECT_NEAR(vpene(eq(1, 3)), 0.5, 1e-15);
    EXPECT_EQ(vtv(eq(1, 3)), 1.0);
    EXPECT_EQ(kmit(eq(2, 3)), 0);
    aspher(5) = 1.5;
    ksurf.fill(0);
    kmit.fill(0);
    search(2, 1.0, 0);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(kmit(eq(1, 3)), 1);
    EXPECT_NEAR(vpene(eq(1, 3)), -0.5, 1e-15);
    EXPECT_EQ(vtv(eq(1, 3)), 1.0);
}

// The contact is searched where the step would take the nodes (vut + vdu),
// and a node in contact is driven from where the step starts (vut) to the
// impactor's surface: a node at 1.05 whose step would take it up by 0.3,
// through the bar's face at 1.1 (moving down), is driven by 0.05, not sent
// back by the 0.2 its trial step overshoots; on the sphere (centre 2, R 1)
// the node at 0.9 whose step would take it to 1.2 is driven up by 0.1.
TEST_F(RodoContact, NodesAreDrivenFromTheStartOfTheStep) {
    mesh(2, {{1, 1}});
    vut(eq(1, 2)) = 0.05;
    vdu(eq(1, 2)) = 0.3;
    aspher = FArray<double>{0.5, 2, 0, 1, 1.6, 0, 0, -1, 1e6};
    search(3, 1.0, 0, 0.5, 1.5);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(ksurf(eq(1, 2)), 2);
    EXPECT_NEAR(vpene(eq(1, 2)), 0.05, 1e-15);
    // The bar rising past the node: struck as well.
    kmit.fill(0);
    ksurf.fill(0);
    aspher(8) = 0.5;
    search(3, 1.0, 0, 0.5, 1.5);
    EXPECT_EQ(istat, 10);
    EXPECT_EQ(kmit(eq(1, 2)), 1);
    EXPECT_NEAR(vpene(eq(1, 2)), 0.05, 1e-15);
    EXPECT_EQ(vtv(eq(1, 2)), 0.5);

    mesh(3, {{0, 0, 1}});
    vut(eq(1, 3)) = -0.1;
    vdu(eq(1, 3)) = 0.3;
    aspher = FArray<double>{1, 2, 0, 0, 2, 0, 0, -1, 1e6};
    search(2, 1.0, 0);
    EXPECT_EQ(istat, 10);
    EXPECT_NEAR(vpene(eq(1, 3)), 0.1, 1e-15);
}

TEST_F(RodoContact, PlaneBarUsesItsBoundsAlongX) {
    // Half-width 0.5 around x = 1, lower face at 0.9; the bounds along x are
    // passed as YMIN, YMAX; XMIN, XMAX are not used in 2D.
    mesh(2, {{0.6, 1}, {2, 1}, {1, 0.5}});
    aspher = FArray<double>{0.5, 2, 0, 1, 1.4, 0, 0.25, -1, 1e6};
    ksurf(eq(3, 2)) = 2;
    search(3, 1.0, 1, 0.5, 1.5, 9, -9);
    EXPECT_EQ(istat, 10);
    EXPECT_NEAR(vpene(eq(1, 2)), -0.1, 1e-15);
    EXPECT_EQ(vtv(eq(1, 2)), -1.0);
    EXPECT_EQ(vpene(eq(1, 1)), 0.0);
    EXPECT_EQ(vtv(eq(1, 1)), 0.25);
    EXPECT_EQ(kmit(eq(1, 1)), 1);
    EXPECT_EQ(kmit(eq(2, 2)), 0);
    EXPECT_EQ(ksurf(eq(3, 2)), 0); // below the bar's face: released

    // Rising: the bound node 1 is pulled up to the face at 1.1.
    aspher(5) = 1.6;
    aspher(8) = 2;
    kmit.fill(0);
    search(3, 1.0, 0, 0.5, 1.5);
    EXPECT_EQ(istat, 10);
    EXPECT_NEAR(vpene(eq(1, 2)), 0.1, 1e-15);
    EXPECT_EQ(vtv(eq(1, 2)), 2.0);
}

TEST_F(RodoContact, ImpactorMovesOverTheStep) {
    mesh(3, {{0, 0, 1}});
    kmit.fill(1);
    vpene.fill(2.0);
    aspher = FArray<double>{1, 2, 1, 2, 3, 0.1, 0.2, -4, 0};
    actupv(aspher.view(), kmit.view(), vpene.view(), 0.5, 2);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(kmit(i), 0);
        EXPECT_EQ(vpene(i), 0.0);
    }
    EXPECT_DOUBLE_EQ(aspher(3), 1.05);
    EXPECT_DOUBLE_EQ(aspher(4), 2.1);
    EXPECT_DOUBLE_EQ(aspher(5), 1.0);
    EXPECT_EQ(aspher(8), -4.0);
    EXPECT_NE(listing().find("Position de la SPHERE :"), std::string::npos) << listing();
    EXPECT_NE(listing().find("Vitesse  de la SPHERE :"), std::string::npos) << listing();
    // Along its axis the impactor also takes the acceleration it had at the
    // end of the step before: 1 - 0.5 * 4 + 0.5 * 0.25 * 8 = 0.
    actupv(aspher.view(), kmit.view(), vpene.view(), 0.5, 2, 8.0);
    EXPECT_DOUBLE_EQ(aspher(5), 0.0);
    EXPECT_EQ(aspher(8), -4.0);
    aspher(5) = 1.0;
    // The ground plane only clears.
    actupv(aspher.view(), kmit.view(), vpene.view(), 0.5, 1);
    EXPECT_DOUBLE_EQ(aspher(5), 1.0);
    actupv(aspher.view(), kmit.view(), vpene.view(), 0.5, 3);
    EXPECT_NE(listing().find("Position de la BARRE :"), std::string::npos) << listing();
}

// Eight degrees of freedom, 2, 4, 6 and 7 prescribed (indices 1 to 4);
// set 1 (with local frames, whose records must be passed over) names 2 and
// 4, set 2 names 4 again and 6, set 3 names 7.  VCT of increment 2 is
// (0.5, 2, 3): 4 takes the factor of set 2, the last naming it.
class RodoPrescribed : public ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.ndlt = 8;
        condt.nset = 0;
        const int32_t kneq[] = {1, -1, 2, -2, 3, -3, -4, 4};
        model::kneq.allocate(8);
        for (int32_t i = 1; i <= 8; ++i) model::kneq(i) = kneq[i - 1];
        model::vdimp.allocate(4);
        for (int32_t p = 1; p <= 4; ++p) model::vdimp(p) = 10.0 * p;
        rodo_m::kcl1.allocate(8);
        rodo_m::vdimi.allocate(4);
        rodo_m::vdimt.allocate(4);
        rodo_m::vdimt.fill(1.0);
        rodo_m::vct.allocate(2, 3);
        rodo_m::vct.fill(0.0);
        rodo_m::vct(2, 1) = 0.5;
        rodo_m::vct(2, 2) = 2.0;
        rodo_m::vct(2, 3) = 3.0;
    }
    void set(std::vector<int32_t> dofs, std::vector<int32_t> frames = {}) {
        ConditionSet s;
        s.nclt = int32_t(dofs.size());
        s.dofs = std::move(dofs);
        s.values.assign(s.dofs.size(), 1.0);
        s.nrep = int32_t(frames.size());
        s.nodes = frames;
        s.angles.assign(frames.size(), 0.5);
        write_condition_set(s);
    }
};

TEST_F(RodoPrescribed, EachDofTakesTheFactorOfItsLastSet) {
    set({2, 4}, {1, 2});
    set({4, 6});
    set({7});
    rodo_prescribed_increment(2);
    const int32_t want_set[] = {0, 1, 0, 2, 0, 2, 3, 0};
    for (int32_t d = 1; d <= 8; ++d) EXPECT_EQ(rodo_m::kcl1(d), want_set[d - 1]) << d;
    const double want[] = {0.5 * 10.0, 2.0 * 20.0, 2.0 * 30.0, 3.0 * 40.0};
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_DOUBLE_EQ(rodo_m::vdimi(p), want[p - 1]) << p;
        EXPECT_DOUBLE_EQ(rodo_m::vdimt(p), 1.0 + want[p - 1]) << p;
    }
}

TEST_F(RodoPrescribed, ADofOfNoSetStops) {
    set({2, 4}, {1});
    set({6});
    EXPECT_EQ(exit_status_of([] { rodo_prescribed_increment(2); }), 1);
    EXPECT_EQ(status_file(), " 1001\n") << screen();
    EXPECT_NE(screen().find("= 7"), std::string::npos) << screen();
}

// Three nodes in 2D: node 1 with degrees of freedom 1 (equation 1) and 2
// (prescribed index 1), node 2 with one only (3, equation 2), node 3 with
// 4 (no equation) and 5 (equation 3).
class RodoHistories : public ModelSandbox {
  protected:
    RodoOptions o;
    FArray<double> wu, wv, wa;
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndlt = 5;
        const int32_t kdlnc[] = {0, 2, 3, 5}, kneq[] = {1, -1, 2, 0, 3};
        model::kdlnc.allocate(4);
        for (int32_t i = 1; i <= 4; ++i) model::kdlnc(i) = kdlnc[i - 1];
        model::kneq.allocate(5);
        for (int32_t i = 1; i <= 5; ++i) model::kneq(i) = kneq[i - 1];
        using namespace rodo_m;
        for (auto *a : {&vut, &vtv, &vta}) a->allocate(3);
        for (auto *a : {&vdimt, &vdvt, &vdat}) a->allocate(1);
        for (int32_t k = 1; k <= 3; ++k) vut(k) = k, vtv(k) = 3 + k, vta(k) = 6 + k;
        vdimt(1) = 10.0, vdvt(1) = 20.0, vdat(1) = 30.0;
        for (auto *a : {&wu, &wv, &wa}) a->allocate(6);
        const char *names[] = {"h1", "h2", "h3"};
        for (int32_t f = 0; f < 3; ++f) ficop(names[f], "SEQUENTIAL", "FORMATTED", "UNKNOWN", o.history_units[f]);
    }
    void write() {
        write_rodo_histories(o, 0.5, wu.view(), wv.view(), wa.view());
        for (int32_t &unit : o.history_units) ficclo(unit);
    }
};

TEST_F(RodoHistories, ListedNodesGiveTheirNdimthValue) {
    o.history_mode = 1;
    o.nvvv = 3;
    o.noeu(1) = 1, o.noeu(2) = 3, o.noeu(3) = 2;
    write();
    // The prescribed total of node 1, equation 3 of node 3, nothing for node 2.
    EXPECT_EQ(read_file("h1"), "    0.500000E+00        0.100000E+02   0.300000E+01   0.000000E+00\n");
    EXPECT_EQ(read_file("h3"), "    0.500000E+00        0.300000E+02   0.900000E+01   0.000000E+00\n");
}

TEST_F(RodoHistories, AllNodesFollowTheirOwnDegreesOfFreedom) {
    o.history_mode = 2;
    write();
    EXPECT_EQ(read_file("h1"), " temps    0.500000E+00: noeud        1: depl :   0.100000E+01   0.100000E+02\n"
                               " temps    0.500000E+00: noeud        2: depl :   0.200000E+01   0.000000E+00\n"
                               " temps    0.500000E+00: noeud        3: depl :   0.000000E+00   0.300000E+01\n");
    EXPECT_EQ(read_file("h2"), " temps    0.500000E+00: noeud        1: vit  :   0.400000E+01   0.200000E+02\n"
                               " temps    0.500000E+00: noeud        2: vit  :   0.500000E+01   0.000000E+00\n"
                               " temps    0.500000E+00: noeud        3: vit  :   0.000000E+00   0.600000E+01\n");
}

} // namespace
} // namespace voran::testing
