// The arc-length execution of module DUVU (exparc, IMET 21 to 100).  The
// load factor α of an increment (0 to 1 of its load) is not imposed: every
// iteration finds its change together with the displacements from the
// constraint |Δu|² + PSI2·|Δλ·ΔP|² = DL (clamda), on the stiffness
// assembled and factorised once, at the first iteration of the module.  An
// increment is covered by sub-increments; after each the arc length is
// adapted (next_arc_length).  The run ends when an increment needs more
// than 20 sub-increments (message 201), when α stops moving: the structure
// has reached its ultimate load (202), or when the last sub-increment of an
// increment does not converge (200).
//
// It shares with the load-controlled execution its option reader, its
// integration data, its initial state, its matrix and solution through the
// solver interface (skyline, MUL or PAR), its residual pass and its stored
// result sets (duvu_execution.hpp).
#include "modules/nonlinear/duvu_arc_length.hpp"

#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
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

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

using namespace duvu_steps;

// More sub-increments than this in one increment end the run (message 201).
constexpr int32_t kMaxSubIncrements = 20;

// One row of the sub-increment table of an increment.
struct SubIncrement {
    int32_t itsub = 0;
    double alpha = 0.0, ratio1 = 0.0, ratio2 = 0.0, ratio3 = 0.0;
};

// The local arrays of the execution.
struct Locals {
    FArray<double> vchtot; // total external load by degree of freedom
    FArray<double> vchdl;  // NDLT x NCHAR: every load case by degree of freedom
    FArray<double> vrea;   // the displacement of the whole load increment (per unit change of α)
    FArray<double> vpsav;  // the load increment kept across the storage
    ResultsHeader header;
    std::array<SubIncrement, kMaxSubIncrements + 1> table;
};

// Where the execution stands.
struct ArcState {
    double alpha = 0.0;      // load factor reached in the increment
    double alpha_prev = 0.0; // at the end of its last converged sub-increment
    double change = 0.0;     // |α - α_prev| at the end of the last sub-increment
    double dl = 0.0;         // squared arc length
    double psi2 = 0.0;       // load scaling of the constraint
    double omega = 1.0;      // relaxation of the constraint
    double coef = 400.0;     // option ARC's coefficient
    int32_t nsub = 0, itsub = 0, nitinc = 0, nitall = 0;
    int32_t iconv = 0, noli = 0, ierr = 0, ndone = 0, incr = 0;
    bool constraint_failed = false;
};

// The solution of the factorised system for `v`, in place, refined where
// the solver refines.
void solve(FView<double> v) {
    resou(1, v);
    if (sparse()) affsol(1);
    resou(2, v);
    if (sparse()) affsol(2);
}

// The constraint scales by the load increment and the arc length by the
// displacement it produces: without a load case, or with a first increment
// that loads no free degree of freedom, both would be divisions by zero.
// Prescribed values other than zero are not followed by the constraint:
// they are refused too.
void refuse_data_without_load() {
    using namespace duvu_m;
    if (cchar.nchar < 1) ervali("EXPARC", "DUVU IMET 21-100 NCHAR", cchar.nchar);
    if (cond.nclnz != 0) ervali("EXPARC", "DUVU IMET 21-100 NCLNZ", cond.nclnz);
    if (plas.nincr < 1) return;
    double norm = 0.0;
    for (int32_t k = 1; k <= reso.neq; ++k) {
        double p = 0.0;
        for (int32_t j = 1; j <= cchar.nchar; ++j) p += vft(1, j) * vch(k, j);
        norm += p * p;
    }
    if (norm == 0.0) refuse_real_value("EXPARC", "DUVU IMET 21-100 |VFT(1,J) LOAD|", norm);
}

// B: the set-up of an "EXEC" run.
void set_up(const Selections &sel, Locals &l, ArcState &s) {
    using namespace duvu_m;
    const int32_t ndlt = codl.ndlt, nchar = cchar.nchar, neq = reso.neq;
    l.vchtot.allocate(std::max(ndlt, 1));
    l.vchdl.allocate(int64_t{ndlt} * nchar);
    calvch2(ndlt, nchar, l.vchdl.view(), vtrav.view());
    l.vrea.allocate(std::max(neq, 1));
    l.vpsav.allocate(std::max(neq, 1));
    sores1("DUVU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("DUVU", 0);
    inihead(l.header);
    // The stress and residual passes always integrate with code 11.
    integration_sets(sel.icod1, 11);
    interface_set_up();
    load_cases_and_initial_stresses(true, model::vdimp.view());
    s.noli = noli.initial_stress;
    refuse_data_without_load();
    if (frep.read_unit > 0) {
        // The displacements start from zero; the file's element values are
        // not taken.
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), model::vdimp.view(), vres.view(), vtrav.view(),
               l.vchtot.view(), model::kneq.view(), 1, 1);
    } else {
        constitutive_pass();
    }
    bfgs.incr = 1;
    s.nitall = 0;
}

// C: the load of increment incr into vpj, added to the totals.
void start_increment(int32_t incr, Locals &l, ArcState &s) {
    using namespace duvu_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    afincr(incr, 31, 4);
    if (incr == 1)
        nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
    for (int32_t p = 1; p <= cond.nclt; ++p) vdim1(p) = model::vdimp(p);
    for (int32_t k = 1; k <= neq; ++k) vpj(k) = 0.0;
    for (int32_t j = 1; j <= cchar.nchar; ++j) {
        const double f = incr == 1 ? vft(1, j) : vft(incr, j) - vft(incr - 1, j);
        for (int32_t k = 1; k <= neq; ++k) vpj(k) += f * vch(k, j);
        for (int32_t i = 1; i <= ndlt; ++i) l.vchtot(i) += f * l.vchdl(int64_t(j - 1) * ndlt + i);
    }
    for (int32_t k = 1; k <= neq; ++k) vpt(k) += vpj(k);
    s.alpha = s.alpha_prev = 0.0;
    s.nsub = s.nitinc = 0;
}

IterationVectors iteration_vectors() {
    using namespace duvu_m;
    IterationVectors v;
    v.vui = vui.view();
    v.vuj = vuj.view();
    v.vut = vut.view();
    v.vpt = vpt.view();
    v.vinit = vinit.view();
    v.vres = vres.view();
    v.vui1 = vui1.view();
    // The residual pass leaves the internal forces of the current stresses
    // in vfi1 and their previous value in vup.
    v.vfi1 = vfi1.view();
    v.vui2 = vfi1.view();
    v.vup = vup.view();
    v.vtrav = vtrav.view();
    return v;
}

// D2: the iterations of one sub-increment, up to the first that converges;
// a constraint without a real root ends them and marks the failure.
void iterate(int32_t incr, double tol, Locals &l, ArcState &s, ArcConstraint constraint) {
    using namespace duvu_m;
    const int32_t neq = reso.neq, niter = plas.niter;
    ElementPassArrays passes = duvu_pass_arrays();
    // The arc-length steps keep no prescribed values reached so far.
    passes.vdim_total = FView<double>();
    IterationVectors v = iteration_vectors();
    FView<double> vrea = l.vrea.view();
    for (bfgs.iter = 1; bfgs.iter <= niter; ++bfgs.iter) {
        const int32_t it = bfgs.iter;
        if (preco.applied == 1) preco.in_force = 0;
        rgdt.icod = 2;
        for (int32_t k = 1; k <= neq; ++k) vrea(k) = vpj(k);
        if (s.nitall == 0) {
            assemble_and_factorise(0);
            solve(vrea);
            float seconds = 0.0f;
            affcpu(seconds, 0, 0, 5, 50, 2);
            iniarc(vrea, vpj.view(), neq, s.psi2, s.dl, s.coef, 1);
        } else {
            solve(vrea);
        }
        for (int32_t k = 1; k <= neq; ++k) vui(k) = vres(k);
        solve(vui.view());

        calpha(vui1.view(), vpj.view(), vpt.view(), vfi1.view(), vup.view(), neq, s.alpha, it, arc.switch3, s.omega,
               1);
        double correction = 0.0;
        int32_t ierr = 0;
        constraint(vui1.view(), vrea, vuj.view(), vpj.view(), vpt.view(), vfi2.view(), vfi1.view(), vup.view(),
                   vres.view(), s.omega, correction, s.psi2, s.dl, neq, arc.switch4, s.alpha, vui.view(), it, ierr);
        if (ierr != 0) {
            s.constraint_failed = true;
            s.iconv = 0;
            return;
        }

        for (int32_t k = 1; k <= neq; ++k) {
            vut(k) += vui(k);
            vuj(k) = it == 1 ? vui(k) : vuj(k) + vui(k);
            vui1(k) = vui(k);
            vup(k) = vfi1(k);
        }
        rgdt.icod = 71;
        double work[2] = {0.0, 0.0};
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vui.view(),
              vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(),
              vcone.view(), vnoli.view(), vcoel.view(), FView<double>(work, 2), s.noli == 2 && it == 1 ? 0 : 1,
              rgdt.icod);
        for (int32_t p = 1; p <= cond.nclt; ++p) vdim1(p) = 0.0;
        rgdt.icod = 52;
        calres(passes, v, neq, rgdt);
        // The load factor scales the load increment only: the nodal forces
        // of the initial stresses balance stresses that are there in full
        // from the start, at every load factor of every increment.
        for (int32_t k = 1; k <= neq; ++k) vres(k) = vpt(k) - vfi1(k) + (s.alpha - 1.0) * vpj(k) + vinit(k);

        double internal = 0.0;
        for (int32_t k = 1; k <= neq; ++k) internal += vfi1(k) * vfi1(k);
        conver(vui.view(), vuj.view(), vres.view(), vpj.view(), tol, neq, it, incr, s.iconv,
               forces_in_play(internal));
        s.itsub = it;
        ++s.nitall;
        ++s.nitinc;
        if (esexe.mexe > 1) afiter(it, 11, 1, ratios.word(5), "");
        if (s.iconv == 1) return;
    }
}

// D: the sub-increments of an increment, up to the one that ends it.
void sub_increments(int32_t incr, double tol, Locals &l, ArcState &s, ArcConstraint constraint) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    for (;;) {
        ++s.nsub;
        afsinc(s.nsub, 31, 4);
        bfgs.iter = 1;
        s.itsub = 0;
        iterate(incr, tol, l, s, constraint);
        if (esexe.mexe > 3) {
            fwrite(esexe.listing_unit, "(//,25X,'SOLUTION INTERMEDIAIRE AU SOUS-INCREMENT NUMERO ',I5,/)", s.nsub);
            prsol(model::kdlnc.view(), vdim1.view(), model::kneq.view(), vut.view(), model::kimso.view(),
                  knbre.view());
        }
        SubIncrement &row = l.table[std::size_t(std::min(s.nsub, kMaxSubIncrements + 1) - 1)];
        row = SubIncrement{s.itsub, s.alpha, ratios.word(2), ratios.word(5), ratios.word(3)};
        if (s.constraint_failed || s.nsub > kMaxSubIncrements) return;
        s.change = std::fabs(s.alpha - s.alpha_prev);
        if (s.change < 1e-5 || s.alpha >= 0.999) return;
        s.dl = next_arc_length(s.dl, s.iconv, s.itsub, plas.imet, arc);
        if (s.iconv == 1) {
            // The constraint compares the load with the internal forces of
            // the load: those that balance the initial stresses stay out.
            for (int32_t k = 1; k <= neq; ++k) vfi2(k) = vfi1(k) - vinit(k);
            s.alpha_prev = s.alpha;
        } else {
            // The displacements, stresses and states reached stay.
            s.alpha = s.alpha_prev;
        }
    }
}

// E1 to E5: the report of the increment and its result set.
void end_increment(int32_t incr, const Selections &sel, Locals &l, const ArcState &s) {
    using namespace duvu_m;
    const int32_t lu = esexe.listing_unit;
    afflbl(2);
    aftitr("FINSOUSINC", 31, 4, "-");
    if (esexe.mexe > 1 && s.nsub > 1) {
        impmet(plas, 5);
        for (int32_t n = 1; n <= std::min(s.nsub, kMaxSubIncrements + 1); ++n) {
            const SubIncrement &row = l.table[std::size_t(n - 1)];
            fwrite(lu, "(30X,'!',2X,I5,3X,'!',2X,I6,2X,'!',1X,F8.5,2X,'!',1P,3(E12.5,1X,'!'))", n, row.itsub,
                   row.alpha, row.ratio1, row.ratio2, row.ratio3);
        }
        fwrite(lu, "(30X,77('-'))");
    }
    fwrite(lu, "(///)");
    if (esexe.mexe > 1) wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, s.nsub, s.nitinc, 5, 50, 10);
    afftol(s.nsub, 0, 0, s.nitinc, ratios.word(2), ratios.word(5), ratios.word(3));
    store_result_set(incr, sel, l.header, vdim1.view(), l.vpsav.view(), s.iconv, s.nitinc);
}

// E6: the stops of the increment that ends the run at once.
void limit_stops(const ArcState &s) {
    if (s.nsub > kMaxSubIncrements) msgerr("EXPARC", 201, 0, kMaxSubIncrements + 1);
    if (s.change < 1e-5) {
        fwrite(esexe.listing_unit, "(//,1X,'AMDAT = ',E12.5)", s.alpha);
        fwrite(eclav.screen, "(//,1X,'AMDAT = ',E12.5)", s.alpha);
        msgerr("EXPARC", 202, 0, 9999);
    }
}

// F: the end of the module, after a normal end and after a failed
// increment alike.
void module_end(Locals &l, ArcState &s) {
    using namespace duvu_m;
    suivic(kiter.view(), vconv.view(), s.ndone, 1);
    if (frep.write_unit != 0)
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), model::vdimp.view(), vres.view(), vtrav.view(),
               l.vchtot.view(), model::kneq.view(), 2, 1);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 5);
    wlig("e", " ");
    verlec();
    release_module();
    if (s.ierr != 200) return;
    afnoco(s.nsub, s.incr, 31, 2);
    fwrite(eclav.screen, "(//)");
    msgerr("EXPARC", 200, 0, 9999);
}

} // namespace

double next_arc_length(double dl, int32_t iconv, int32_t itsub, int32_t imet, const Arc &control) {
    if (iconv != 1) return 0.5 * dl;
    if (imet > 20 && control.ibrid == 1) {
        const double target = control.target;
        return target * dl * target / itsub / itsub;
    }
    return dl;
}

void exparc(int32_t neq, Plas &method, double tol) {
    using namespace duvu_m;
    (void)neq;
    const ArcConstraint constraint = arc_constraint != nullptr ? arc_constraint : clamda;
    read_load_factors();
    Selections sel;
    read_options(sel);
    iterlo.tol = tol;
    if (typex.value != 1) {
        close_option_files();
        plas.imet = 0;
        return;
    }

    Locals l;
    ArcState s;
    s.coef = sel.coef;
    set_up(sel, l, s);
    const int32_t nincr = method.nincr;
    s.ndone = nincr;
    for (bfgs.incr = 1; bfgs.incr <= nincr; ++bfgs.incr) {
        const int32_t incr = bfgs.incr;
        s.incr = incr;
        start_increment(incr, l, s);
        sub_increments(incr, tol, l, s, constraint);
        end_increment(incr, sel, l, s);
        if (!s.constraint_failed) limit_stops(s);
        if (s.iconv == 0) {
            s.ierr = 200;
            s.ndone = incr;
            break;
        }
    }
    module_end(l, s);
}

} // namespace voran
