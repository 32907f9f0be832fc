// Module MPNL, time stepping.  Each interval of the time table is covered by
// sub-steps; each sub-step solves
//   K dU_i = R_(i-1)   (R_0 the second member of mbremp plus the residual
//                       carried from the previous sub-step)
// by equilibrium iterations on a skyline matrix conditioned by its diagonal
// (K' = C K C), until convmp accepts the correction, the residual and the
// work.  The method code decides when K is rebuilt (code 2, or the tangent
// code 21 for the Newton methods): at every sub-step for IMET1 11, 2, 3 and
// above, only when the sub-step length changes for IMET1 0 and 1, and for
// 21 to 32 also after a slow or diverging iteration, a diverging iteration
// met with an old matrix being undone first.
//
// A sub-step that fails is restarted from its start with half its length,
// at most NRECOM times in a row.  Near a limit load the halved sub-steps
// that converge creep towards the limit and the restart counter starts
// again after each of them, so that an interval could never end: a halving
// that would give a sub-step shorter than 1e-10 times its interval counts
// as a failure beyond NRECOM.  After that the step is closed unconverged,
// stored, the restart file written, and the run stops with message 200.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/conditioning.hpp"
#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/data_records.hpp"
#include "modules/consolidation/short_steps.hpp"
#include "modules/linear/line.hpp"
#include "modules/poromechanics/coupled_modules.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "modules/poromechanics/prescribed_conditions_file.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

using namespace mpnl_m;

constexpr const char *kRoutine = "EXMPNL";

double factor(FArray<double> &table, int32_t j, int32_t npas1, double t, int32_t is) {
    return function_value(table, vtemps.view(), j, npas1, t, is);
}

Fint set2_record() {
    Fint f = fint;
    f.unit = fint.unit2;
    return f;
}

// contmp on integration set 2 with (u1, p1) as the first field and the
// totals as the second, on the element blocks of `results`; the porous
// elements side by side.
void element_results(FView<double> u1, FView<double> p1, FView<double> results, int32_t mode, int32_t icod) {
    rgdt.icod = icod;
    contmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte2.view(), set2_record(), vnl1.view(),
           vnli.per_element, vut.view(), model::vdimp.view(), u1, p1, kloce.view(), vcore.view(), vdle.view(),
           vint.view(), vcone.view(), vnoli.view(), results, mode, icod, nullptr, true);
}

void mid_side_values(FView<double> p, FView<double> u) {
    inp2p1(model::knte, model::kpnte, model::ktype, model::kdlnc, p, model::kneq, u, kloce.view(), vdle.view());
}

void print_solution(FView<double> p, FView<double> u) {
    prsol(model::kdlnc.view(), p, model::kneq.view(), u, model::kimso.view(), ktrav.view());
}

// Element prints of every group: the nodal results in `values` (code 7)
// and, when asked, the point stresses of vcoel (code 77).
void print_element_results(FView<double> values, bool stresses) {
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        rgdt.icod = 7;
        print_indexed_group(g, index.first_element(g), values, vcont.view(), ktrav.view(), vnl1.view(),
                            vnli.per_element);
        impcel(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vut.view(), vtrav.view(), model::knte,
               model::kpnte, model::ktype, model::kpgre, model::kimrc, model::vprop, model::kprop, g);
    }
    if (!stresses) return;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        rgdt.icod = 77;
        print_indexed_group(g, index.first_element(g), vcoel.view(), vcont.view(), ktrav.view(), vnl1.view(),
                            vnli.per_element);
    }
}

// The second block of cont word 1 values of each element's state, element
// by element, into `to` (NELT x cont word 1).
void copy_second_state_block(FView<double> to) {
    const int64_t c1 = cont.nsig, nv = vnli.per_element;
    for (int64_t e = 0; e < elem.nelt; ++e)
        for (int64_t j = 1; j <= c1; ++j) to(e * c1 + j) = nv >= 2 * c1 ? vnl1(e * nv + c1 + j) : 0.0;
}

// The element results of a stored or printed time: in vtrav the nodal
// results of the point stresses (first block) and of the second state block
// (second block).  The first block starts from the stresses in vcoel: the
// nodal results are extrapolated from the block they are given.
void interval_element_results() {
    const int64_t n = int64_t{elem.nelt} * cont.nsig;
    for (int64_t i = 1; i <= n; ++i) vtrav(i) = vcoel(i);
    copy_second_state_block(vtrav.view().at(n + 1));
    element_results(vut.view(), model::vdimp.view(), vtrav.view(), 0, 72);
    element_results(vut.view(), model::vdimp.view(), vtrav.view().at(n + 1), 0, 72);
}

struct Stepper {
    int32_t npas1, imet1;
    double tol;
    int32_t isrc = 1;
    ResultsHeader h;
    float seconds = 0.0f;
    int32_t counter = 0;  // sub-steps of the run, restarts excluded
    int32_t rebuild = 0;  // 0 factors in hand, 1 rebuilt in this iteration, 2 to rebuild
    int32_t code = 0;     // last convergence code
    int32_t nite = 0;
    // The factors of a one-block symmetric matrix are in vkgs since its
    // factorisation (nothing else writes vkgs during the run): the solves
    // need not read them back from their work file.
    bool factors_in_memory = false;
    // The loads and the forces of the prescribed values applied by the
    // sub-steps done (the displacement rows of their second members: the
    // load, self-weight and prescribed increments), and by the sub-step in
    // hand, by equation.
    FArray<double> applied{}, applying{};

    bool in_memory() const { return matrix.nbloc == 1; }
    bool symmetric() const { return asse.nsym == 0; }

    void store(double t, int32_t k) {
        const int64_t n = int64_t{elem.nelt} * cont.nsig;
        h.vtab(1) = static_cast<float>(t);
        if (ksre(k + 1) > 0) headen(h, 1, "TimeStep", k);
        sompnl(isrc, t, k);
        if (ksre(k + 1) <= 0) return;
        if (tbmul.dto == 1) {
            for (int64_t i = 1; i <= n; ++i) vtrav(i) = 0.0;
            element_results(vut.view(), model::vdimp.view(), vtrav.view(), 0, 712);
            siggrp(vtrav.view(), tabsp.view(), 2);
        }
        copy_second_state_block(vtrav.view());
        element_results(vut.view(), model::vdimp.view(), vtrav.view(), 0, 72);
        if (tbmul.dpl == 1) siggrp(vtrav.view(), tabsp.view(), 3);
        sorndp(vfg.view(), vtrav.view(), tabsp.view(), model::kpnte.view(), model::knte.view(), ktrav.view(),
               model::ktype.view(), model::kpgre.view(), model::kprop.view());
    }

    // Prescribed values at t and their increment since tprev.
    void prescribed(double t, double tprev, int32_t k, const std::vector<char> *from_zero) {
        if (condt.nset < 1) return;
        prescribed_values(
            model::kneq.view(), [&](int32_t j) { return factor(vcond, j, npas1, t, k); },
            [&](int32_t j) { return factor(vcond, j, npas1, tprev, k - 1); }, model::vdimp.view(), vdimi.view(),
            from_zero);
    }

    void second_member() {
        const int32_t neq = reso.neq;
        mbremp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte1.view(),
               fint, keb.view(), vnl1.view(), vnli.per_element, vut.view(), model::vdimp.view(), vui.view(),
               vdimi.view(), kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(),
               vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vpt.view(), vpi.view(), vfg.view(),
               vtrav.view());
        displacement_rows([&](int32_t q) { applying(q) = std::fabs(vfg(q)); });
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vre(i);
    }

    // The sub-step's forces join those applied when it ends.
    void substep_applied() {
        for (int32_t i = 1; i <= reso.neq; ++i) applied(i) += applying(i);
    }

    // f(q) for the equation q of every free displacement, the first NDIM
    // unknowns of a node.
    template <class F> static void displacement_rows(F f) {
        const int32_t ndim = codl.ndim;
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n) + ndim && d <= model::kdlnc(n + 1); ++d) {
                const int32_t q = model::kneq(d);
                if (q > 0) f(q);
            }
    }

    // Assembly at the totals, conditioning and factorisation; a one-block
    // matrix and its factors are also kept on the two work files.
    void rebuild_matrix(int32_t icod) {
        const int32_t neq = reso.neq;
        rgdt.icod = icod;
        assmp(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte1.view(), keb.view(), vnl1.view(), vnli.per_element, vcoel.view(), int32_t(cont.nsig),
              vut.view(), model::vdimp.view(), vui.view(), vdimi.view(), 1, fint, frigi.unit1, matrix.nbloc,
              matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
              vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vdu.view(), icod);
        int32_t ipiv = types::gerpiv;
        // The conditioned diagonal terms, before the factorisation replaces
        // them by the pivots.
        FArray<double> diagonal(std::max(neq, 1));
        if (symmetric()) {
            condit(vkgs.view(), vkgd.view(), vck.view(), model::kld.view(), neq, keb.view(), frigi.unit1, frigi.unit1,
                   matrix.nbloc, matrix.lbloc, matrix.nrec);
            if (in_memory()) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
            for (int32_t i = 1; i <= neq; ++i) diagonal(i) = vkgd(i);
            sol0(vkgs.view(), vkgd.view(), vdu.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit1,
                 frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
            if (in_memory()) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
            factors_in_memory = in_memory();
        } else {
            condi1(vkgs.view(), vkgi.view(), vkgd.view(), vck.view(), model::kld.view(), neq, keb.view(), frigi.unit1,
                   frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec);
            for (int32_t i = 1; i <= neq; ++i) diagonal(i) = vkgd(i);
            sol1(vkgs.view(), vkgd.view(), vkgi.view(), vdu.view(), model::kld.view(), neq, keb.view(), kpb.view(),
                 frigi.unit1, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 0, ipiv);
        }
        stop_on_lost_pivot(diagonal.view(), vkgd.view(), neq, nolint.icod == 11, "EXMPNL");
        ++factorisations;
    }

    // vdu = C K'^-1 C rhs.
    void correction(FView<double> rhs) {
        const int32_t neq = reso.neq;
        for (int32_t j = 1; j <= neq; ++j) vdu(j) = rhs(j) * vck(j);
        if (symmetric()) {
            if (in_memory() && !factors_in_memory) {
                lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
                factors_in_memory = true;
            }
            resol0(vkgs.view(), vkgd.view(), vdu.view(), model::kld.view(), neq, keb.view(), frigi.unit2,
                   matrix.nbloc, matrix.lbloc, matrix.nrec);
        } else {
            int32_t ipiv = types::gerpiv;
            sol1(vkgs.view(), vkgd.view(), vkgi.view(), vdu.view(), model::kld.view(), neq, keb.view(), kpb.view(),
                 frigi.unit2, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, 1, ipiv);
        }
        for (int32_t j = 1; j <= neq; ++j) vdu(j) *= vck(j);
    }

    void iteration_prints() {
        const int u = esexe.listing_unit;
        if (esdbg.mdbg >= 4 && (impr.impsol != 0 || impr.impcon != 0)) {
            fwrite(u, "(/////,40X,'RESULTATS A L''ITERATION',I6,/,40X,23('-'),//)", bfgs.iter);
            if (impr.impsol != 0) print_solution(model::vdimp.view(), vut.view());
            if (impr.impcon != 0) print_element_results(vcoel.view(), true);
        }
        if (esdbg.mdbg >= 5 && impr.impsol != 0) {
            fwrite(u, "(/////,40X,'FORCES DE DESEQUILIBRE A L''ITERATION',I6,/,40X,37('-'),//)", bfgs.iter);
            print_solution(vrr.view(), vre.view());
        }
    }

    // The reference of the residual test, |residual| + |second member| by
    // equation.  On a displacement row it is at least 1e-8 of the total load
    // at t there, and of the loads and prescribed values' forces applied so
    // far: the second member holds only the increments, and under loads and
    // prescribed values that no longer change (a consolidation near its
    // drained state, whose flow terms vanish too) the reference would be the
    // round-off left by the previous sub-step, against which no residual
    // converges.  The floor stays far below any unbalanced increment that
    // the sub-step bound lets through.
    void reference_forces() {
        const int32_t neq = reso.neq;
        for (int32_t i = 1; i <= neq; ++i) vfg(i) = std::fabs(vre(i)) + std::fabs(vfg(i));
        displacement_rows([&](int32_t q) { vfg(q) = std::max(vfg(q), 1e-8 * (applied(q) + applying(q))); });
        if (cchar.nchar < 1) return;
        displacement_rows([&](int32_t q) { vfg(q) = std::max(vfg(q), 1e-8 * std::fabs(vpt(q))); });
        if (poids.load_case > 0) self_weight_reference();
    }

    // The self weight is no part of vpt: the residual pass takes only its
    // increment over the sub-step on the displacement rows, which is 0 under
    // a constant load function (a column draining under its own weight), and
    // on the flow rows a gravity term that its flow term balances at rest.
    // The reference adds the gravity pass with the function's value in place
    // of its increment: the whole weight at t and its flow term.  A floor of
    // 1e-8 of them, as for vpt, is not enough: the round-off of a residual
    // built from stresses and contents that carry the absolute pore pressures
    // stays above 1e-14 of the weight and 1e-12 of its flow term.
    void self_weight_reference() {
        const double increment = gravi.increment, first = gravi.first;
        gravi.increment = gravi.factor;
        gravi.first = 0.0;
        mumpli(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte1.view(), fint,
               vnl1.view(), vnli.per_element, vut.view(), vui.view(), vdimi.view(), vcore.view(), kloce.view(),
               vke.view(), vfe.view(), vint.view(), vnoli.view(), vdle.view(), vtrav.view(), 88, nullptr);
        gravi.increment = increment;
        gravi.first = first;
        for (int32_t i = 1; i <= reso.neq; ++i) vfg(i) += std::fabs(vtrav(i));
    }

    // The equilibrium iterations of one sub-step; true when converged.
    bool iterate(int32_t k, double dt, double dt_previous) {
        const int32_t neq = reso.neq, niter = mpnl.niter;
        const int32_t reaction_mode = frep.write_unit != 0 && meth.code < 2 ? 1 : 0;
        code = 0;
        nite = 0;
        if (niter <= 0) return false;
        bfgs.iter = 0;
        for (;;) {
            const int32_t iter = ++bfgs.iter;
            if (iter == 1) {
                const bool changed = k == 1 || std::fabs(dt - dt_previous) >= 1e-10 * std::min(dt, dt_previous);
                if (imet1 == 11 || meth.code > 1 || changed) {
                    rebuild_matrix(2);
                    rebuild = 1;
                    if (k == 1) {
                        affcpu(seconds, 0, 0, 5, 50, 2);
                        if (esexe.mexe > 1) wlig("e", " ");
                    }
                } else {
                    rebuild = 0;
                }
            } else if (imet1 >= 21 && rebuild == 2) {
                rebuild_matrix(meth.code == 3 ? 21 : 2);
                rebuild = 1;
            } else {
                rebuild = 0;
            }
            correction(iter == 1 ? vfg.view() : vre.view());
            bool repeated = false;
            for (;;) {
                for (int32_t i = 1; i <= neq; ++i) {
                    vut(i) += vdu(i);
                    vui(i) += vdu(i);
                }
                mid_side_values(model::vdimp.view(), vut.view());
                mid_side_values(vdimi.view(), vui.view());
                const int64_t np = vddim.size();
                if (bfgs.iter == 1)
                    for (int64_t p = 1; p <= np && p <= vdimi.size(); ++p) vddim(p) = vdimi(p);
                else if (bfgs.iter == 2)
                    for (int64_t p = 1; p <= np; ++p) vddim(p) = 0.0;
                mid_side_values(vddim.view(), vdu.view());
                element_results(vdu.view(), vddim.view(), vcoel.view(), 1, 71);
                resimp(reaction_mode);
                iteration_prints();
                if (bfgs.iter == 1 && !repeated) reference_forces();
                convmp(vdu.view(), vui.view(), vre.view(), vfg.view(), tol, model::kdlnc.view(), model::kneq.view(),
                       vck.view(), neq, bfgs.iter, k, code);
                if (esexe.listing_unit != eclav.screen && esexe.mexe > 1)
                    afiter(bfgs.iter, 6, 1, ratimp.r[1], " ");
                // A correction or residual that is not a number ends the
                // sub-step as failed: no later iteration can mend it.
                if (!std::isfinite(ratimp.r[0]) || !std::isfinite(ratimp.r[1])) {
                    nite = bfgs.iter;
                    return false;
                }
                if (imet1 < 21) break;
                if (repeated) {
                    // The undone iteration does not count.
                    --bfgs.iter;
                    break;
                }
                if (rebuild == 0 && code == 3) {
                    for (int32_t i = 1; i <= neq; ++i) vdu(i) = -vdu(i);
                    rebuild = 2;
                    repeated = true;
                    continue;
                }
                if (code == 2 || code == 3) rebuild = 2;
                break;
            }
            nite = bfgs.iter;
            if (code == 1) return true;
            if (bfgs.iter >= niter) return false;
        }
    }

    // Reactions at the prescribed values at the end of a sub-step (option
    // STK).
    void reactions(double dt) {
        const int32_t ndlt = codl.ndlt, ndim = codl.ndim;
        const double theta = pas.theta;
        if (meth.code < 2) {
            forint(1, vtrav.view(), vtrav.view(), 2, 6);
            for (int32_t i = 1; i <= ndlt; ++i) vrr(i) -= vtrav(i);
        } else {
            resimp(2);
        }
        const double rdt = dt > 0.0 ? 1.0 / dt : 0.0;
        for (int32_t n = 1; n <= codl.nnt; ++n)
            for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) {
                const int32_t q = model::kneq(d);
                if (q >= 0) continue;
                const int64_t p = -int64_t(q);
                if (d - model::kdlnc(n) <= ndim) vpr(p) -= vrr(p);
                else vpr(p) = (rdt * vrr(p) - (1.0 - theta) * vpr(p)) / theta;
            }
        if (esexe.mexe > 1 && impr.impsol != 0) {
            afflbl(4);
            aftitr("CHARGEREAC", 41, 4, "-");
            afflbl(2);
            print_solution(vpr.view(), vpt.view());
        }
    }

    void interval_results(int32_t k, double t) {
        afftol(0, 0, 0, nite, ratimp.r[0], ratimp.r[1], ratimp.r[2]);
        if (impr.impsol != 0) {
            afflbl(2);
            aftitr("VECSOLUTIO", 41, 4, "-");
            afflbl(2);
            print_solution(model::vdimp.view(), vut.view());
        }
        if (impr.impcon != 0 || isrc > 0) {
            interval_element_results();
            if (impr.impcon != 0) print_element_results(vtrav.view(), esexe.mexe > 2);
        }
        store(t, k);
    }
};

} // namespace

void exmpnl(int32_t npas1, double tol, int32_t imet1) {
    factorisations = 0;
    Stepper s{npas1, imet1, tol, 1, {}};
    pas.theta = meth.code == 0 ? 2.0 / 3.0 : 1.0;
    default_functions(vcond, vft, vtemps.view(), npas1);
    rgdt.icod = 0;
    lempnl(model::vcorg, vut.view(), model::knte, model::kpnte, model::kpgre, model::kdlnc, model::kneq, vcond.view(),
           npas1, ktrav.view(), vtrav.view(), vft.view(), vtemps.view(), ksre.view(), s.isrc);
    if (typex.value == 0) return;

    headfi(1, "MPNL", model::kprop.view(), model::vprop.view(), tabsp.view(), npas1 == 1 ? 1 : 0);
    inihead(s.h);
    if (rgdt.icod != 1 && rgdt.icod != 11) rgdt.icod = 11;
    if (fint.nrect != 0) {
        const int32_t icod = rgdt.icod;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(),
               fint.unit, pint.lpint, fint.nrec_block, icod);
        nolint.icod = icod;
        rgdt.icod = icod;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, icod);
    }

    // Initial state.  From an unloaded start (no initial displacements, no
    // initial stresses, no restart file) the first sub-step applies to the
    // displacements whatever the functions give at the first time.
    bfgs.incr = 0;
    double t = vtemps(1), dt = 0.0;
    pas.dt = 0.0;
    gravi.first = 0.0;
    bool any = false;
    if (cchar.nchar > 0) {
        io_rewind(fchar.unit_vectors);
        const int64_t n = int64_t{cont.nsig} * elem.nelt;
        FArray<double> stresses(std::max<int64_t>(n, 1));
        for (int32_t j = 1; j <= cchar.nchar; ++j) {
            stresses.fill(0.0);
            if (read_load_record(vtrav.view(), kRoutine, stresses.view()) != 0) {
                any = true;
                add_case_stresses(stresses.view(), vcoel.view(), kRoutine);
            }
        }
        if (poids.load_case > 0) {
            gravi.increment = 0.0;
            gravi.factor = factor(vft, poids.load_case, npas1, t, 0);
        }
    }
    const std::vector<char> displacements = displacement_dofs();
    const bool unloaded = !any && frep.read_unit == 0 && unloaded_start(vut.view(), displacements);
    const std::vector<char> *from_zero = unloaded ? &displacements : nullptr;
    if (condt.nset > 0)
        prescribed_values(
            model::kneq.view(), [&](int32_t j) { return factor(vcond, j, npas1, t, 0); },
            [](int32_t) { return 0.0; }, model::vdimp.view(), FView<double>());
    mid_side_values(model::vdimp.view(), vut.view());
    if (any) element_results(vut.view(), model::vdimp.view(), vcoel.view(), 0, 73);
    if (frep.read_unit != 0) {
        double t_file = t;
        rpmpnl(vut.view(), model::vdimp.view(), vcoel.view(), vnl1.view(), vre.view(), vpt.view(), vpr.view(),
               vtrav.view(), t_file, model::kneq.view(), model::kdlnc.view(), 1);
    } else {
        rgdt.icod = 74;
        inmpnl();
    }
    if (impr.impsol != 0) {
        afflbl(4);
        aftitr("CONDINITIA", 41, 4, "-");
        affpdt(0, t, 11, 0);
        print_solution(model::vdimp.view(), vut.view());
    }
    if (impr.impcon != 0 || s.isrc > 0) {
        interval_element_results();
        if (impr.impcon != 0) print_element_results(vtrav.view(), esexe.mexe > 2);
    }
    s.store(t, 0);

    const int32_t npas = mpli.npas, neq = reso.neq;
    for (FArray<double> *a : {&s.applied, &s.applying}) {
        *a = FArray<double>(std::max(neq, 1));
        a->fill(0.0);
    }
    const ShortStepBound short_steps = short_step_bound(pas.theta);
    bool failed = false;
    double dt_previous = 0.0;
    for (int32_t k = 1; k <= npas; ++k) {
        bfgs.incr = k;
        affpdt(k, vtemps(k + 1), 11, 0);
        const double span = vtemps(k + 1) - vtemps(k);
        int32_t restarts = 0, last = 0;
        double tprev = t;
        bool converged = false;
        for (;;) {
            if (restarts == 0) {
                ++s.counter;
                dt_previous = dt;
                caldt(dt, t, vtemps.view(), vui.view(), model::kneq.view(), model::kdlnc.view(), k, last);
            }
            tprev = t;
            t += dt;
            pas.dt = dt;
            if (esexe.listing_unit != eclav.screen) {
                if (s.counter > 1) wlig("e", " ");
                affpdtmp(s.counter, t, dt, 5);
                wlig("e", " ");
            }
            warn_short_step(short_steps, s.counter, dt, ShortStepRemedy::zero_first_step);
            s.prescribed(t, tprev, k, from_zero);
            substep_loads(vft, vtemps.view(), vpt.view(), vpi.view(), vtrav.view(), npas1, t, tprev, k, kRoutine,
                          from_zero);
            for (int32_t i = 1; i <= neq; ++i) {
                vun(i) = vut(i);
                vui(i) = 0.0;
            }
            s.second_member();
            if (frep.write_unit != 0 && meth.code < 2) forint(1, vtrav.view(), vrr.view(), 2, 61);
            converged = s.iterate(k, dt, dt_previous);
            if (!converged && mpnl.niter > 0 && restarts < mpnl.nrecom &&
                !(span > 0.0 && 0.5 * dt < 1e-10 * span)) {
                ++restarts;
                if (esexe.listing_unit != eclav.screen)
                    fwrite(eclav.screen, "(8X,'Recommencement n0',I4)", restarts);
                for (int32_t i = 1; i <= neq; ++i) {
                    vut(i) = vun(i);
                    vre(i) = 0.0;
                }
                forint(2, vtrav.view(), vtrav.view(), 3, 76);
                t = tprev;
                dt_previous = dt;
                dt *= 0.5;
                last = 0;
                continue;
            }
            // End of the sub-step, converged or given up.
            from_zero = nullptr;
            s.substep_applied();
            for (int32_t d = 1; d <= codl.ndlt; ++d) {
                const int32_t q = model::kneq(d);
                if (q > 0) vdu(q) = 0.0;
                else if (q < 0) vddim(-int64_t(q)) = 0.0;
            }
            if (esexe.mexe > 1) wlig("e", " ");
            affcpu(s.seconds, s.counter, s.nite, 5, 50, 4);
            if (frep.write_unit != 0 && pas.theta > 0.0) s.reactions(dt);
            forint(2, vtrav.view(), vtrav.view(), 3, 75);
            if (last == 0 && converged) {
                restarts = 0;
                continue;
            }
            break;
        }
        s.interval_results(k, t);
        if (!converged) {
            failed = true;
            break;
        }
    }

    if (frep.write_unit != 0)
        rpmpnl(vut.view(), model::vdimp.view(), vcoel.view(), vnl1.view(), vre.view(), vpt.view(), vpr.view(),
               vtrav.view(), t, model::kneq.view(), model::kdlnc.view(), 2);
    verlec();
    if (failed) {
        afnoco(s.nite, s.counter, 31, 1);
        fwrite(eclav.screen, "(//)");
        msgerr(kRoutine, 200, 0, 9999);
    }
}

} // namespace voran
