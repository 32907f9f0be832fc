// Module TCNL: one increment's contact sub-steps and their iterations, and
// the services of the module's two solver paths.
//
// A sub-step solves the remaining load, lets the contact tests mark the
// points that change (with IAUTO 1 the first solution is cut at the
// fraction where the first point closes or opens) and scales the solution
// by the fraction applied.  Its iterations then take turns: the friction
// test and the stress return of the interface points give correction
// forces and, when a state changed, a new stiffness; the out-of-balance
// forces of the solids' materials are added only once the contact states
// stand still (or at every iteration with JRIG 0), so that the costly
// material pass is not spent on states about to change.
#include "modules/nonlinear/tcnl.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/matvec.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/tact.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <array>

namespace voran {

namespace {

// Contact sub-steps of one increment: each closes or opens at least one
// point, so a model of N point slots needs at most about N of them; the
// bound stops a run whose states cycle.
constexpr int32_t kMaxSubsteps = 1000;

int64_t stress_values() { return int64_t{tact2.word(2)} * tact2.word(12); }
bool skyline() { return types::isolv == 0; }

void resou(int32_t operation, int32_t unit = 0) {
    using namespace tcnl_m;
    int_sol::resou(vkgs.view(), vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse,
                   tab_mul::vaval.view(), unit);
}

} // namespace

ContactWork tcnl_contact_work() {
    using namespace tcnl_m;
    ContactWork w;
    w.kinte = kinte1.view();
    w.int_unit = fint.unit;
    w.vint = vint.view();
    w.vcore = vcore.view();
    w.vdle = vdle.view();
    w.vnoli = vnoli.view();
    w.vcone = vcone.view();
    w.vfe = vfe.view();
    w.kloce = kloce.view();
    w.normals = vplas.view();
    w.stride = pinl.value;
    return w;
}

void tcnl_assemble(FView<double> states, int32_t mode) {
    using namespace tcnl_m;
    FArray<double> none(1);
    FView<double> forces = cond.nclnz != 0 ? vflim.view() : none.view();
    rgdt.icod = 2;
    if (skyline()) {
        // The unfactorised matrix stays on the block file (frigi word 1):
        // the product of the penetration correction reads it back.
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte1.view(), keb.view(), vplas.view(), pinl.value, states, 1, none.view(), none.view(),
              0, fint, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(),
              vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(),
              none.view(), forces, rgdt.icod);
        if (matrix.nbloc == 1) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
        return;
    }
    AssemblyModel m = whole_model_sources(kinte1.view(), none.view());
    m.vdimp = model::vdimp.view();
    m.vlong = vplas.view();
    m.nval = pinl.value;
    m.vblock = states;
    m.nblk = 1;
    AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, vcone.view(), vnoli.view());
    int_sol::asscsc(rgdt, asse, m, mode, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                    forces);
}

void tcnl_refresh(FView<double> states) {
    using namespace tcnl_m;
    if (cchar.nchar <= 0) return;
    regtac(ktac.view(), tact2.word(1), tact2.word(12), states, model::ktype, 1);
    tcnl_assemble(states);
}

void tcnl_solve(bool factorise) {
    using namespace tcnl_m;
    if (factorise) {
        if (skyline())
            for (int32_t i = 1; i <= reso.neq; ++i) vkgd1(i) = vkgd(i);
        resou(0, skyline() ? frigi.unit1 : 0);
    }
    resou(1);
}

void tcnl_product() {
    using namespace tcnl_m;
    if (!skyline()) {
        multicsc(reso.neq, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(), vui.view(),
                 vtrav.view());
        return;
    }
    if (matrix.nbloc == 1) lectur(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    multi(vkgs.view(), vkgd.view(), model::kld.view(), vui.view(), vtrav.view(), keb.view(), reso.neq, frigi.unit1,
          matrix.nbloc, matrix.lbloc, matrix.nrec);
}

void tcnl_print_results() {
    using namespace tcnl_m;
    if (cond.nclnz != 0)
        for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = tact1.word(2) * model::vdimp(i);
    if (impr.impsol != 0)
        prsol(model::kdlnc.view(), vdim1.view(), model::kneq.view(), vut.view(), model::kimso.view(), ktrav.view());
    if (impr.impcon != 0) print_element_groups(vtrav.view(), vcont.view(), ktrav.view());
    if (tact2.word(12) >= 1)
        prtact(ktac.view(), vsig.view(), vutac.view(), vplas.view(), pinl.value, kloce.view(), vdle.view());
}

namespace {

struct Step {
    TcnlRun &run;
    int32_t incr;
    double r0;
    ContactWork w = tcnl_contact_work();
    ConvergenceLine line{};
    int32_t penetration = 0, opening = 0, friction = 0, substep = 0;
    int32_t freeze = 1;
    // Where a diverging iteration is reported instead of stopping the run
    // (a part that may be taken again in smaller parts).
    bool *diverged = nullptr;
};

// vui := K^-1 vui, factorising when the re-assembly flag asks for it; no
// solution at all without load cases.
void solve(Step &st) {
    if (cchar.nchar <= 0) return;
    if (st.run.reassemble == 1) {
        st.run.reassemble = 0;
        ++st.line.niterg;
        tcnl_solve(true);
    } else {
        ++st.line.niterf;
        tcnl_solve(false);
    }
}

// The elements' stresses of the solution vui added to the stored ones.
void stress_pass() {
    using namespace tcnl_m;
    double work[2] = {0.0, 0.0};
    rgdt.icod = plas.imet == 101 ? 710 : 71;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vui.view(),
          vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), FView<double>(work, 2), 1, rgdt.icod);
}

// The residual pass of the solids (option rgdt word 1) over `correction`,
// added to vres: DUVU's element loop, which hands every element its state
// vector followed by its total displacements.
void residual_pass(FView<double> correction) {
    using namespace tcnl_m;
    ElementPassArrays a;
    a.kinte = kinte2.view();
    a.int_unit = fint.unit2;
    a.vplas = vplas.view();
    a.vcoel = vcoel.view();
    a.vdim1 = vdim1.view();
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vfe = vfe.view();
    a.vint = vint.view();
    a.vcone = vcone.view();
    a.vdle = vdle.view();
    a.vnoli = vnoli.view();
    rsvres(a, correction, vut.view(), vres.view(), 1, rgdt);
}

void convergence(Step &st, int32_t mode) {
    using namespace tcnl_m;
    convta(vui.view(), vut.view(), vres.view(), vpj.view(), st.r0, bfgs.iter, st.line.iconv, st.run.tol,
           st.line.ratio2, st.line.ratio3, st.line.ratio1, st.incr, mode, st.diverged);
}

// Steps 2 to 18 of one iteration; true when it converged.
bool iteration(Step &st) {
    using namespace tcnl_m;
    TcnlRun &run = st.run;
    TcnlSettings &s = run.s;
    const int32_t neq = reso.neq, it = bfgs.iter;
    const int64_t sv = stress_values(), d = tact2.word(15);
    FView<double> block1 = vsig.view(), block2 = vsig.at(sv + 1);
    if (preco.applied == 1) preco.in_force = 0;
    if (it > 1) {
        for (int32_t i = 1; i <= neq; ++i) vui(i) = vres(i);
        solve(st);
        xvtact(st.w, vuitac.view(), vui.view());
        // The prescribed values came whole with the sub-step's solution.
        for (int32_t i = 1; i <= cond.nclt && cond.nclnz != 0; ++i) vdim1(i) = 0.0;
        st.penetration = 0;
        if (s.knp == 1) peneto(st.w, ktac.view(), vutac.view(), vui.view(), vtrav.view(), st.penetration);
        conloc(st.w, vui.view(), ktac.view(), block2, s.knf == 1);
        stress_pass();
        st.opening = 0;
        if (s.knd == 1) decolo(block1, block2, ktac.view(), st.opening);
        xvtact(st.w, vuitac.view(), vui.view());
        for (int32_t i = 1; i <= neq; ++i) {
            vuj(i) += vui(i);
            vut(i) += vui(i);
        }
        for (int64_t i = 1; i <= d; ++i) vutac(i) += vuitac(i);
        for (int64_t i = 1; i <= sv; ++i) block1(i) += block2(i);
    } else if (st.substep == 1) {
        // The states the tests with fractions set need their stiffness.
        run.reassemble = 1;
    }
    st.friction = 0;
    if (s.knf == 1) frotte(ktac.view(), vsig.view(), vcrit.view(), st.friction, run.reassemble);
    convergence(st, 1);
    for (int32_t i = 1; i <= neq; ++i) vres(i) = 0.0;
    if (st.opening == 1 || st.friction == 1)
        modif6(st.w, ktac.view(), vres.view(), vsig.view(), vcrit.view(), st.opening, st.friction, s.knf == 1);
    if (st.penetration == 1) {
        // The part of the solution that peneto removed acts as a force
        // K (vtrav - vui) on the next correction.
        for (int32_t i = 1; i <= neq; ++i) vui(i) = vtrav(i) - vui(i);
        tcnl_product();
        for (int32_t i = 1; i <= neq; ++i) vres(i) += vtrav(i);
        rgdt.icod = 2;
        run.reassemble = 1;
    } else {
        rgdt.icod = 2;
        if (st.opening == 1) run.reassemble = 1;
    }
    if (cchar.nchar > 0) {
        if (damd.value == 1) run.reassemble = 1;
        if (run.reassemble == 1) tcnl_refresh(vtrav.view());
    }
    convergence(st, 2);
    if (st.diverged != nullptr && *st.diverged) return false;
    if (run.reassemble == 0 || st.line.iconv == 1 || s.jrig == 0) {
        rgdt.icod = 51;
        ++run.plastic_iterations;
        tact4.kind = 'M';
        if (plas.imet == 1) residual_pass(vui.view());
        else if (plas.imet == 101) residual_pass(vuj.view());
    }
    convergence(st, 2);
    if (st.diverged != nullptr && *st.diverged) return false;
    if (cchar.nchar > 0 && damd.value == 1) {
        rgdt.icod = 2;
        run.reassemble = 1;
        tcnl_refresh(vtrav.view());
    }
    st.line.counts = count_states(ktac.view(), kinte1.view());
    if (preco.values(1) != 0.0 && it == 1) st.line.iconv = 0;
    st.line.iter = it;
    st.line.substep = st.substep;
    if (esexe.mexe > 1) {
        imconv(s.iauto, st.line);
        afiter(it, 6, 1, st.line.ratio2, " ");
    }
    if (st.line.iconv == 1) return true;
    freeze_contact_tests(it, run.reassemble, st.freeze, s);
    return false;
}

// Once the contact tests are off, the states no longer follow the
// stresses: an increment is converged only if no point is left past the
// friction criterion.  The points that are get a line each on the listing.
bool within_friction_criterion(int32_t incr, double tol) {
    using namespace tcnl_m;
    const int32_t lu = esexe.listing_unit;
    bool headed = false;
    const int32_t n = friction_excess(
        ktac.view(), vsig.view(), std::max(tol, 1e-6), [&](int32_t ie, int32_t k, double sn, double t, double f) {
            if (!headed) {
                fwrite(lu, "(/,1X,'**** increment',I6,' : tests de contact arretes (ITERP), points au-dela du "
                           "critere de frottement ****')",
                       incr);
                fwrite(lu, "(1X,'**** increment',I6,' : contact tests switched off (ITERP), points beyond the "
                           "friction criterion ****')",
                       incr);
                headed = true;
            }
            fwrite(lu, "(5X,'element',I8,'  point',I3,'  sigma n =',1PE13.5,'  tau =',E13.5,'  criterion =',E13.5)",
                   ie, k, sn, t, f);
        });
    return n == 0;
}

} // namespace

void freeze_contact_tests(int32_t it, int32_t reassemble, int32_t &freeze, TcnlSettings &s) {
    if (it <= s.iterp) return;
    if (freeze != -1 && reassemble == 0) {
        freeze = 0;
    } else if (freeze == 0 && reassemble == 1) {
        s.knp = s.knf = s.knd = 0;
        s.tests_off = 1;
        freeze = -1;
    }
}

bool tcnl_increment(TcnlRun &run, int32_t incr, double r0, double share, bool last) {
    using namespace tcnl_m;
    const int32_t neq = reso.neq, niterm = run.niterm;
    const int64_t sv = stress_values(), d = tact2.word(15);
    TcnlSettings &s = run.s;
    Step st{run, incr, r0};
    bool diverged = false;
    if (!last) st.diverged = &diverged;
    run.joined.fill(0);
    FView<double> block1 = vsig.view(), block2 = vsig.at(sv + 1);
    for (st.line.numsi = 1;; ++st.line.numsi) {
        if (st.line.numsi > kMaxSubsteps) {
            if (!last) return false;
            int32_t step = incr;
            afnoco(0, step, 31, 2);
            fwrite(eclav.screen, "(//)");
            msgerr("EXTCNL", 200, 0, 9999);
        }
        st.penetration = st.opening = st.substep = 0;
        st.line.niterg = st.line.niterf = 0;
        run.plastic_iterations = 0;
        begin_return_step(vsig.view());
        for (int32_t i = 1; i <= neq; ++i) vui(i) = vpj(i);
        solve(st);
        if (s.knp == 1 && s.iauto == 0)
            peneto(st.w, ktac.view(), vutac.view(), vui.view(), vtrav.view(), st.penetration);
        if (s.knp == 1 && s.iauto == 1) {
            penetr(st.w, ktac.view(), vutac.view(), vui.view(), valph.view(), s.dalph, st.substep);
            if (st.substep == 1 && tact1.word(1) == 0.0) join_at_closure(ktac.view(), run.joined.view());
        }
        conloc(st.w, vui.view(), ktac.view(), block2, s.knf == 1);
        if (s.knd == 1 && s.iauto == 0) decolo(block1, block2, ktac.view(), st.opening);
        if (s.knd == 1 && s.iauto == 1)
            decol(block1, block2, ktac.view(), valph.view(), s.dalph, st.substep, st.opening, run.joined.view());
        xvtact(st.w, vuitac.view(), vui.view());
        const double f = tact1.word(1);
        for (int32_t i = 1; i <= neq; ++i) {
            vui(i) *= f;
            vuj(i) += vui(i);
            vut(i) += vui(i);
        }
        for (int64_t i = 1; i <= d; ++i) vutac(i) += (vuitac(i) *= f);
        for (int64_t i = 1; i <= sv; ++i) block1(i) += (block2(i) *= f);
        if (cond.nclnz != 0)
            for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = f * share * model::vdimp(i);
        stress_pass();
        tact1.word(2) += f;
        tact3.point = 0;

        st.freeze = 1;
        bool converged = false;
        for (bfgs.iter = 1; bfgs.iter <= niterm; ++bfgs.iter) {
            if ((converged = iteration(st))) break;
            if (diverged) return false;
        }
        if (converged && s.tests_off == 1 && !within_friction_criterion(incr, run.tol)) {
            converged = false;
            st.line.iconv = 0;
        }
        if (!converged && !last) return false;
        if (niterm > 0 && !converged) bfgs.iter = niterm + 1;
        if (plas.imet == 101) {
            rgdt.icod = 75;
            residual_pass(vuj.view());
        }
        --run.plastic_iterations;
        if (esexe.mexe < 2) imconv(s.iauto, st.line);
        if (tact3.point != 0) {
            int32_t lines = 0;
            afmult("EXPTRACINF", lines, 11, 1, 1);
            afvali("DERNPOINTR", tact3.point, 55, 11);
        }
        if (esexe.mexe > 2) {
            // The output pass may write into the state vectors: they are
            // kept aside, as at the end of the increment.
            const int64_t n = int64_t{cont.nsig} * elem.nelt, nstate = int64_t{pinl.value} * elem.nelt;
            for (int64_t i = 1; i <= nstate; ++i) vpte(i) = vplas(i);
            for (int64_t i = 1; i <= n; ++i) vtrav(i) = vcoel(i);
            double work[2] = {0.0, 0.0};
            rgdt.icod = 72;
            contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                  model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vut.view(),
                  vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(),
                  vcone.view(), vnoli.view(), vtrav.view(), FView<double>(work, 2), 0, rgdt.icod);
            for (int64_t i = 1; i <= nstate; ++i) vplas(i) = vpte(i);
            nultac(vsig.view(), vutac.view());
            afflbl(1);
            afvali("NBRITERPLA", run.plastic_iterations, 55, 11);
            afflbl(1);
            tcnl_print_results();
        }
        run.iconv = st.line.iconv;
        run.ratio1 = st.line.ratio1;
        run.ratio2 = st.line.ratio2;
        run.ratio3 = st.line.ratio3;
        if (st.substep != 1) return true;
        // The next sub-step carries the remaining fraction; none left (to
        // rounding) ends the increment.
        tact1.word(1) = 1.0 - tact1.word(2);
        if (tact1.word(1) <= 1e-12) return true;
        if (st.line.ratio2 > 0.0)
            for (int32_t i = 1; i <= neq; ++i) vpj(i) += vres(i) / tact1.word(1);
    }
}

} // namespace voran
