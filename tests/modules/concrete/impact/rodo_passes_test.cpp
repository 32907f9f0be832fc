// RODO's element loops on one MBQ4 unit square of model 106 (E = 30000,
// nu = 0, plane strain): the residual pass of a stretch u_x = eps x gives
// sigma_xx = E eps and the nodal forces +-sigma/2 in the residual (free
// equations) and the reactions (prescribed indices), clears them first,
// and code 520 assembles nothing; the initial-state pass touches only the
// state vectors of criterion 12.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/shapes/integration.hpp"
#include "kernel/run_files.hpp"
#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

constexpr double kE = 30000.0, kStrain = 1e-4;

class RodoPasses : public testing::ModuleRun {
  protected:
    // Nodes (0,0), (1,0), (1,1), (0,1): node 1 fixed (indices 1, 2), node 4
    // x prescribed (index 3); equations 1 to 5 for the others.
    void square() {
        start();
        run_modules("COOR\n0 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nsquare\n"
                    "106 1 11 0 0 2.4 30000. 0. 5.\n",
                    [](const std::string &) {});
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit2);
        const int32_t kneq[] = {-1, -2, 1, 2, 3, 4, -3, 5};
        model::kneq.allocate(8);
        for (int32_t i = 1; i <= 8; ++i) model::kneq(i) = kneq[i - 1];
        reso.neq = 5;
        cond.nclt = 3;
        cond.nrep = 0;
        using namespace rodo_m;
        kinte2.allocate(2);
        vint.allocate(pint.lpint + 10);
        kloce.allocate(20);
        for (auto *a : {&vcore, &vdle, &vfe, &vke}) a->allocate(400);
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, 1);
        plas.npg = pint.npg_max;
        pinl.value = 2 * cont.nsig + 4 * plas.npg;
        lvec.npage = 1;
        lvec.lbuf = 100000000;
        vcone.allocate(cont.nsig);
        vnoli.allocate(pinl.value);
        vplas.allocate(pinl.value);
        vplas.fill(0.0);
        vcoel.allocate(cont.nsig);
        vcoel.fill(0.0);
        pilo2.tol = 1e-8;
        for (auto *a : {&u, &zero, &r}) a->allocate(5);
        q.allocate(3);
        pzero.allocate(3);
        u.fill(0.0);
        u(1) = kStrain; // node 2 x
        u(3) = kStrain; // node 3 x
        for (auto *a : {&zero, &pzero}) a->fill(0.0);
    }
    FArray<double> u, zero, pzero, r, q;

    void pass(int32_t icod, int32_t start, int32_t target) {
        rgdt.icod = icod;
        RodoResidualPass p;
        p.a = zero.view();
        p.pa = pzero.view();
        p.b = u.view();
        p.pb = pzero.view();
        p.kinte = rodo_m::kinte2.view();
        p.unit = fint.unit2;
        p.r = r.view();
        p.q = q.view();
        p.start = start;
        p.target = target;
        rsvrci(p);
    }
};

TEST_F(RodoPasses, ExplicitResidualPassAssemblesTheForcesAndReactions) {
    square();
    exp_.explicit_scheme = 1;
    r.fill(9.0);
    q.fill(9.0);
    pass(510, 0, 1);
    const double s = kE * kStrain;
    for (int32_t i = 1; i <= cont.nsig; i += 4) EXPECT_NEAR(rodo_m::vcoel(i), s, 1e-9 * s) << i;
    // Equations 1, 3: x of nodes 2, 3; reactions 1, 3: x of nodes 1, 4.
    const double want_r[] = {0.5 * s, 0, 0.5 * s, 0, 0}, want_q[] = {-0.5 * s, 0, -0.5 * s};
    for (int32_t i = 1; i <= 5; ++i) EXPECT_NEAR(r(i), want_r[i - 1], 1e-9 * s) << i;
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(q(i), want_q[i - 1], 1e-9 * s) << i;
    // TARGET 0 leaves the reactions, START 1 clears nothing and adds.
    q.fill(7.0);
    for (int32_t i = 1; i <= cont.nsig; ++i) rodo_m::vcoel(i) = 0.0;
    pass(510, 0, 0);
    EXPECT_EQ(q(1), 7.0);
    EXPECT_NEAR(r(1), 0.5 * s, 1e-9 * s);
    for (int32_t i = 1; i <= cont.nsig; ++i) rodo_m::vcoel(i) = 0.0;
    pass(510, 1, 2);
    EXPECT_NEAR(q(1), 7.0 - 0.5 * s, 1e-9 * s);
    EXPECT_NEAR(r(1), 0.5 * s, 1e-9 * s);
    // Code 520 stores the stresses as the start of the increment and
    // assembles nothing.
    const double r1 = r(1), q1 = q(1);
    pass(520, 2, 3);
    EXPECT_EQ(r(1), r1);
    EXPECT_EQ(q(1), q1);
    for (int32_t i = 1; i <= cont.nsig; ++i) EXPECT_EQ(rodo_m::vplas(i), rodo_m::vcoel(i)) << i;
    EXPECT_NEAR(rodo_m::vplas(1), s, 1e-9 * s);
}

TEST_F(RodoPasses, InitialStatePassChangesOnlyTheStatesOfCriterion12) {
    square();
    exp_.explicit_scheme = 1;
    const int32_t c1 = cont.nsig, np = plas.npg;
    rodo_m::vplas.fill(7.0);
    rodo_m::vcoel.fill(0.0);
    for (int32_t i = 1; i <= 2 * c1; ++i) rodo_m::vplas(i) = 0.0;
    const int status = testing::exit_status_of([&] { inipl(rodo_m::kinte2.view(), fint.unit2); });
    ASSERT_EQ(status, -1) << screen();
    for (int32_t i = 2 * c1 + 1; i <= pinl.value; ++i) EXPECT_EQ(rodo_m::vplas(i), 7.0) << "criterion 11";
    EXPECT_EQ(provis.element, 1);
    model::kprop(3) = 12;
    inipl(rodo_m::kinte2.view(), fint.unit2);
    for (int32_t p = 1; p <= np; ++p) {
        EXPECT_EQ(rodo_m::vplas(2 * c1 + np + p), 5.0) << "CROU := K";
        EXPECT_EQ(rodo_m::vplas(2 * c1 + p), 0.0) << "PLAS";
    }
    for (int32_t i = 1; i <= c1; ++i) EXPECT_EQ(rodo_m::vcoel(i), 0.0) << "result values not copied back";
}

} // namespace
} // namespace voran
