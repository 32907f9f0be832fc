// The secant total-load execution of module DUVU (exmchs), which a group
// of material model 83 selects; it writes under the module name "MCHS".
// Every iteration assembles the stiffness of the current state, factorises
// it and solves the whole load reached for the total displacements; the
// change of the total displacements from one iteration to the next is the
// correction the convergence test judges.  An increment that does not
// converge is stored, the module's end steps run, then the run stops with
// message 200.
//
// The option reader, the integration data, the load cases, the initial
// state, the matrix and its solution through the solver interface
// (skyline, MUL or PAR) and the stored result sets are those of the
// load-controlled execution (duvu_execution.hpp).
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/duvu_execution.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>

namespace voran {

namespace {

using namespace duvu_steps;

const RecordPlace kPlace{"DUVU"};

// The local arrays of the execution.
struct Locals {
    FArray<double> dof_loads; // loads by degree of freedom, for the restart file
    FArray<double> vpsav;     // the load increment kept across the storage
    ResultsHeader header;
};

// Where the loop stands.
struct MchsState {
    int32_t iconv = 0, nitdone = 0;
};

// The debug prints of MEXE 3: vectors in equation order through prsol, the
// first values of an array in free format.
void print_solution(FView<double> u) {
    prsol(model::kdlnc.view(), duvu_m::vdim1.view(), model::kneq.view(), u, model::kimso.view(),
          duvu_m::knbre.view());
}

void print_values(FView<double> v, int64_t n) {
    FItems items;
    for (int64_t i = 1; i <= std::min(n, v.size()); ++i) items.push_back(v(i));
    lwrite_items(esexe.listing_unit, items);
}

void print_loads_and_residual() {
    using namespace duvu_m;
    const int32_t lu = esexe.listing_unit;
    lwrite(lu, "   ");
    lwrite(lu, "  IMPRESSION DE VRES");
    print_solution(vres.view());
    lwrite(lu, "  IMPRESSION DE VPT");
    print_solution(vpt.view());
    lwrite(lu, "    ");
}

void debug_set_up() {
    using namespace duvu_m;
    const int32_t lu = esexe.listing_unit;
    print_loads_and_residual();
    lwrite(lu, "  IMPRESSION DES CONTRAINTES");
    print_values(vcoel.view(), cont.nsig);
    lwrite(lu, "  IMPRESSION DE VTRAV");
    print_values(vtrav.view(), cont.nsig);
    lwrite(lu, "  IMPRESSION DE VPLAS");
    print_values(vplas.view(), cont.nsig);
    lwrite(lu, "    ");
}

void debug_solution() {
    using namespace duvu_m;
    const int32_t lu = esexe.listing_unit;
    lwrite(lu, "  icod =", rgdt.icod);
    lwrite(lu, "  IMPRESSION DE vkgd");
    print_values(vkgd.view(), 16);
    lwrite(lu, "  IMPRESSION DE vkgs");
    print_values(vkgs.view(), 256);
    lwrite(lu, "   ");
    lwrite(lu, "  IMPRESSION DE Vut apres resoud");
    print_solution(vut.view());
}

void debug_residual() {
    const int32_t lu = esexe.listing_unit;
    lwrite(lu, "   ");
    lwrite(lu, "  IMPRESSION DE VRES sortie de residu");
    print_solution(duvu_m::vres.view());
}

void debug_update() {
    using namespace duvu_m;
    print_loads_and_residual();
    lwrite(esexe.listing_unit, "  IMPRESSION DES CONTRAINTES");
    print_values(vcoel.view(), cont.nsig);
    lwrite(esexe.listing_unit, "    ");
}

// B: the set-up of an "EXEC" run.
void set_up(const Selections &sel, Locals &l) {
    using namespace duvu_m;
    l.dof_loads.allocate(std::max(codl.ndlt, 1));
    l.vpsav.allocate(std::max(reso.neq, 1));
    sores1("MCHS", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("MCHS", 0);
    inihead(l.header);
    integration_sets(sel.icod1, 11);
    interface_set_up();
    load_cases_and_initial_stresses(plas.imet == 2, model::vdimp.view());
    if (esexe.mexe == 3) debug_set_up();
    if (frep.read_unit != 0) {
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), model::vdimp.view(), vres.view(), vtrav.view(),
               l.dof_loads.view(), model::kneq.view(), 1, sel.ndp);
        add_element_values_read();
    } else {
        constitutive_pass();
    }
    for (int32_t p = 1; p <= cond.nclt; ++p) vdim1(p) = model::vdimp(p);
    bfgs.incr = 1;
}

// C3 to C5: the load increment, with the out-of-balance forces of the
// previous increment, and the total load.
void load_increment(int32_t incr) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    for (int32_t k = 1; k <= neq; ++k) vuj(k) = vpj(k) = 0.0;
    for (int32_t j = 1; j <= cchar.nchar; ++j) {
        const double f = incr == 1 ? vft(1, j) : vft(incr, j) - vft(incr - 1, j);
        for (int32_t k = 1; k <= neq; ++k) vpj(k) += f * vch(k, j);
    }
    if (incr >= 2)
        for (int32_t k = 1; k <= neq; ++k) vpj(k) += vres(k);
    for (int32_t k = 1; k <= neq; ++k) vpt(k) += vpj(k);
}

// C6: the iterations of increment incr, up to the first that converges.
void iterate(int32_t incr, double tol, MchsState &s) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    for (bfgs.iter = 1; bfgs.iter <= plas.niter; ++bfgs.iter) {
        const int32_t it = bfgs.iter;
        rgdt.icod = it == 1 && incr == 1 ? 2 : 21;
        assemble_and_factorise(0);
        for (int32_t k = 1; k <= neq; ++k) {
            vuj(k) = vut(k);
            vut(k) = vpt(k);
        }
        resou(1, vut.view());
        if (sparse()) affsol(1);
        resou(2, vut.view());
        if (sparse()) affsol(2);
        if (esexe.mexe == 3) debug_solution();
        rgdt.icod = 51;
        residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, kinte2.view(), fint.unit2,
               vplas.view(), pinl.value, vcoel.view(), cont.nsig, vut.view(), vdim1.view(), 1, kloce.view(),
               vcore.view(), vfe.view(), vint.view(), vcone.view(), vdle.view(), vnoli.view(), vres.view(), 0,
               rgdt.icod);
        if (esexe.mexe == 3) debug_residual();
        double internal = 0.0;
        for (int32_t k = 1; k <= neq; ++k) internal += vres(k) * vres(k);
        for (int32_t k = 1; k <= neq; ++k) {
            vui(k) = vut(k) - vuj(k);
            vres(k) = vres(k) - vpt(k) + vinit(k);
        }
        if (esexe.mexe == 3) debug_update();
        // The relative error on the solution is measured against the total
        // displacements.
        conver(vui.view(), vut.view(), vres.view(), vpj.view(), tol, neq, it, incr, s.iconv, forces_in_play(internal));
        s.nitdone = it;
        if (s.iconv == 1) return;
    }
}

// C7 and C8: the report of the increment and its result set.
void end_increment(int32_t incr, const Selections &sel, Locals &l, const MchsState &s) {
    fwrite(esexe.listing_unit,
           "(/////,10X,'Nombre d iterations effectuees...................:',I8,//,10X,'Tolerance relative "
           "obtenue sur la solution.......:',E10.3,/,10X,'Tolerance relative obtenue sur le residu.........:',"
           "E10.3,/,10X,'Tolerance relative obtenue sur le travail........:',E10.3,/////)",
           s.nitdone, ratios.word(2), ratios.word(5), ratios.word(3));
    store_result_set(incr, sel, l.header, duvu_m::vdim1.view(), l.vpsav.view(), s.iconv, s.nitdone);
}

// D: the end steps, after the last increment or a failed one.
void module_end(Locals &l, const Selections &sel) {
    using namespace duvu_m;
    if (frep.write_unit != 0)
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), model::vdimp.view(), vres.view(), vtrav.view(),
               l.dof_loads.view(), model::kneq.view(), 2, sel.ndp);
    if (stok.mfor != 0) {
        const int64_t ndim = codl.ndim;
        const int64_t n = knumo.size() * std::max<int64_t>({plas.nincr, sel.nstok, 1});
        FArray<double> u(ndim * n), sig(2 * ndim * n), ep(2 * ndim * n);
        FArray<double> factors(std::max<int64_t>(int64_t{plas.nincr} * std::max(cchar.nchar, 1), 1));
        if (vft.allocated())
            for (int64_t i = 1; i <= vft.size(); ++i) factors(i) = vft.view()(i);
        int32_t nstok = sel.nstok, numo = sel.numo;
        ecresu(u.view(), sig.view(), ep.view(), factors.view(), kincr.view(), knumo.view(), nstok, numo,
               plas.nincr);
    }
    verlec();
    release_module();
}

} // namespace

void exmchs(int32_t neq, Plas &method, double tol) {
    (void)neq;
    read_load_factors();
    // The record must be there; only options INI and STK choose the
    // restart files.
    int32_t mrep = 0, msto = 0;
    read_values(kPlace, "INDIC. DE REPRISE MREP/MSTO", mrep, msto);
    Selections sel;
    read_options(sel);
    iterlo.tol = tol;
    if (typex.value != 1) {
        close_option_files();
        plas.imet = 0;
        return;
    }

    Locals l;
    set_up(sel, l);
    MchsState s;
    bool failed = false;
    for (bfgs.incr = 1; bfgs.incr <= method.nincr; ++bfgs.incr) {
        const int32_t incr = bfgs.incr;
        fwrite(esexe.listing_unit,
               "(1H1,//,1X,110('-'),//,30X,'I N C R E M E N T   D E   C H A R G E   NO  : ',I3,//,1X,110('-'),"
               "/////)",
               incr);
        if (incr == 1)
            nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, duvu_m::vplas.view(), pinl.value,
                   duvu_m::vcoel.view());
        load_increment(incr);
        iterate(incr, tol, s);
        end_increment(incr, sel, l, s);
        if (s.iconv == 0) {
            fwrite(esexe.listing_unit,
                   "(/////,30X,'* * * NON CONVERGENCE APRES ',I5,' ITERATIONS * * *',/,30X,'* * *     A L INCREMENT "
                   "NUMERO ',I5,' * * *',//,30X,'          * * * ARRET DU PROGRAMME * * *')",
                   s.nitdone, incr);
            failed = true;
            break;
        }
    }
    module_end(l, sel);
    // A run that went on after an increment that did not converge would
    // start the next module from a state out of balance.
    if (failed) msgerr("EXMCHS", 200, 0, 9999);
}

} // namespace voran
