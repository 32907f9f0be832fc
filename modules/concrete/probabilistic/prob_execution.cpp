// Module PROB, the computation after the data summary: the results-file
// header, the load cases, the start states (drawn or read back), the
// integration data and the interface frames, then the load increments with
// their equilibrium iterations, in which at most one interface opens and
// one slides per iteration, and the outputs of every increment; the end of
// the module.
//
// The matrix is assembled in full once (first increment); a change of the
// interface states only rebuilds the interface part (fasstc), and a
// factorisation is made only when the refactorise flag is set, the factors
// serving every other right-hand side.  Before each factorisation a piece
// that the open and sliding pairs leave loose is tied back (the end of a
// converged increment frees a single solid the same way).  The assembled upper triangle stays
// on the work file of frigi word 1 (one block included) for fasstc; the
// factors of a paged matrix go to the file of frigi word 2.
//
// Every interface point has a current state (first half of ktac) and a
// settled one (second half), copied at the end of a converged increment.
//
// Under the thermal coupling (TXO) every increment reads its stored step of
// the transfer file: the hydration sets the strengths, the interface
// moduli, the matrix, assembled anew each time, and the moduli of the
// stress increments; the strain increments of the step (TXO, the hydric
// fields of HXO, or both) enter as initial stresses vdcth, their forces in
// the load and their stresses with the first solution's.  The solids then
// give the reactions the forces of their stresses, built step by step.
#include "modules/concrete/probabilistic/prob.hpp"
#include "modules/concrete/probabilistic/prob_increment.hpp"
#include "modules/concrete/probabilistic/prob_loose_solids.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"

#include "fe/crout.hpp"
#include "fe/nodal_print.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "modules/nonlinear/contact.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace voran {

namespace {

using namespace prob_m;

float interval_seconds() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    return t;
}

// The per-element slices that reach the element routine (the normals of
// the interface points, the hydration degrees at the points of the
// solids): one page holding every block.
class SlicesInOnePage {
  public:
    explicit SlicesInOnePage(int64_t need) : saved_(lvec) {
        lvec.npage = 1;
        lvec.lbuf = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(need, std::max(lvec.lbuf, 1)), INT32_MAX));
    }
    ~SlicesInOnePage() { lvec = saved_; }
    SlicesInOnePage(const SlicesInOnePage &) = delete;
    SlicesInOnePage &operator=(const SlicesInOnePage &) = delete;

  private:
    Lvec saved_;
};

// The part of an array from entry n + 1 on (the whole array when it is
// empty: nothing is read from it then).
template <class T> FView<T> from(FArray<T> &a, int64_t n) { return n < a.size() ? a.at(n + 1) : a.view(); }

double norm(FView<double> v, int32_t n) {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += v(i) * v(i);
    return std::sqrt(s);
}

// A transfer file and where its reads go: its node map, the values of its
// two nodal fields and their increments since the stored step read last
// (-1: only the first one, read before the increments).
struct TransferFile {
    int32_t unit = 0;
    FView<int32_t> map;
    FView<double> v1, dv1, v2, dv2;
    int32_t last_step = -1;
};

struct Run {
    const ProbOptions &o;
    int32_t neq, nincr, niter;
    double tol;
    int64_t npair = 0, nstress = 0;
    bool fibres = false;
    // Flags and counters of the increment.
    bool refactor = true, resolved = false;
    int32_t nfact = 0, nsubs = 0, nopen = 0, nslide = 0;
    int32_t idec = 0, igli = 0, iass = 0;
    double refnorm = 0.0, res = 0.0, ener = 0.0, disp = 0.0;
    // The thermal file reads into the temperatures and hydration degrees
    // (vteta, valph); the hydric one into the same arrays when alone, into
    // its own with the thermal coupling, which needs them from step to step.
    TransferFile thermal{}, hydric{};
    FArray<int32_t> hydric_map{};
    FArray<double> hydric_fields{}, hydric_rows{};
    FArray<double> none = FArray<double>(1);
    // The pairs closed to tie a loose piece: re-closed (state 2) until the
    // end of the increment.
    std::vector<int64_t> tied{};
    // Per pair: its re-closing (state 2) is in the matrix (fasstc).
    FArray<int32_t> reclosed = FArray<int32_t>(1);
    // The multifrontal path: the solver's copy of the module matrix is to
    // be taken again; the place in the module matrix of each of its
    // entries, once found.
    bool solver_copy_stale = false, solver_map_tried = false, solver_map_usable = false;
    std::vector<int64_t> solver_map{};
};

void crack(int32_t ie) {
    kfd(ie) = 1;
    const int32_t g = model::kpgre(ie);
    vpr00(2 * int64_t{g} - 1) = 0.0;
    vpr00(2 * int64_t{g}) = 0.0;
}

// The matrix of the increment: the stiffness of the elements with the
// interface states of the start (option code 2), kept on the work file.
//
// Under the thermal coupling the matrix is assembled at every increment
// with option code 21: the element slices are those of valpg (hydration
// degrees at the points of the solids, contact points of the interfaces)
// and the interfaces take their pair states from the state words, which
// frep word 1 set for the time of the assembly tells them.
class StatesFromWords {
  public:
    explicit StatesFromWords(bool on) : saved_(frep.read_unit) {
        if (on) frep.read_unit = 1;
    }
    ~StatesFromWords() { frep.read_unit = saved_; }
    StatesFromWords(const StatesFromWords &) = delete;
    StatesFromWords &operator=(const StatesFromWords &) = delete;

  private:
    int32_t saved_;
};

int32_t slice_stride(const Run &run) { return run.o.txo ? pint.npg_max : codl.ndim * tact2.word(1); }
FView<double> slices(const Run &run) { return run.o.txo ? valpg.view() : vpte.view(); }
int32_t stiffness_code(const Run &run) { return run.o.txo ? 21 : 2; }

// The multifrontal solver (option MUL) in place of the skyline.
bool sparse() { return types::isolv != 0; }

// The assembly of the multifrontal path, with the slices and the state
// words of the skyline one: flag 0 the matrix, 2 the forces of the
// prescribed values vdimp into vflim.
void assemble_sparse(Run &run, FView<double> vdimp, int32_t flag) {
    AssemblyModel m;
    m.vcorg = &model::vcorg;
    m.knte = &model::knte;
    m.kpnte = &model::kpnte;
    m.ktype = &model::ktype;
    m.kpgre = &model::kpgre;
    m.kprop = &prob_m::kprop;
    m.vprop = &prob_m::vprop;
    m.kdlnc = &model::kdlnc;
    m.krepn = &model::krepn;
    m.vrepv = &model::vrepv;
    m.kneq = &model::kneq;
    m.knemm = &model::knemm;
    m.vdimp = vdimp;
    m.kinte = kinte.view();
    m.vlong = slices(run);
    m.nval = slice_stride(run);
    m.vblock = vnlg.view();
    m.nblk = 1;
    m.vglobal = run.none.view();
    m.vprescribed = run.none.view();
    m.fint = &fint;
    AssemblyWork w;
    w.loce = kloce.view();
    w.vcore = vcore.view();
    w.vke = vke.view();
    w.vfe = vfe.view();
    w.vdle = vdle.view();
    w.vint = vint.view();
    w.vblk = vcone.view();
    w.vslice = vnoli.view();
    int_sol::asscsc(rgdt, asse, m, flag, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                    flag == 0 ? run.none.view() : vflim.view());
}

// The state words of the stiffness the pairs hold (open, sliding or in
// contact) in vnlg, for the time of a call; the words come back after it.
class HeldStateWords {
  public:
    explicit HeldStateWords(const Run &run) : kept_(vnlg.size()) {
        for (int64_t i = 1; i <= vnlg.size(); ++i) kept_(i) = vnlg(i);
        FArray<int32_t> held(std::max<int64_t>(run.npair, 1));
        for (int64_t k = 1; k <= run.npair; ++k) held(k) = prob_held_state(ktac(k), codl.ndim);
        prob_state_words(model::ktype.view(), held.view(), vnlg.view());
    }
    ~HeldStateWords() {
        for (int64_t i = 1; i <= vnlg.size(); ++i) vnlg(i) = kept_(i);
    }
    HeldStateWords(const HeldStateWords &) = delete;
    HeldStateWords &operator=(const HeldStateWords &) = delete;

  private:
    FArray<double> kept_;
};

void assemble_matrix(Run &run) {
    const int32_t stride = slice_stride(run);
    const SlicesInOnePage in_one_page(int64_t{stride} * std::max(elem.nelt, 1));
    const StatesFromWords states(run.o.txo);
    asse.nsym = 0;
    rgdt.icod = stiffness_code(run);
    run.refactor = true;
    run.reclosed.fill(0);
    if (sparse()) {
        assemble_sparse(run, model::vdimp.view(), 0);
        run.solver_copy_stale = false;
        return;
    }
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), slices(run), stride, vnlg.view(), 1, run.none.view(), run.none.view(), 0, fint,
          frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), run.none.view(),
          run.none.view(), rgdt.icod);
    if (matrix.nbloc == 1) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
}

// The forces of the prescribed increments vdim1 into vflim.  The
// interfaces give them with the stiffness the matrix holds for their pair
// states: an open pair none, a sliding one its normal stiffness only.  The
// start states of the assembly would let a cracked interface at a
// prescribed node still pull on the nodes it no longer holds, a load that
// no stress of the interface balances.
void prescribed_forces(Run &run) {
    const int32_t stride = slice_stride(run);
    const SlicesInOnePage in_one_page(int64_t{stride} * std::max(elem.nelt, 1));
    std::optional<HeldStateWords> held;
    if (!run.o.txo) held.emplace(run);
    const StatesFromWords states(true);
    rgdt.icod = stiffness_code(run);
    if (sparse()) {
        assemble_sparse(run, vdim1.view(), 2);
        return;
    }
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), slices(run), stride, vnlg.view(), 1, run.none.view(), run.none.view(), 0, fint,
          frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 2, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), run.none.view(),
          vflim.view(), rgdt.icod);
}

// The interface part of the matrix rebuilt for the pairs that changed
// state; the re-closings it holds already are not added again.  On the
// multifrontal path the changes go into the module matrix, and the
// solver's copy of it is taken before the next factorisation, which
// computes again only the fronts they reach.
void rebuild_interfaces(Run &run) {
    if (sparse()) {
        fasstc_csc(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
                   model::kdlnc, model::kneq, kinte.view(), kloce.view(), vcore.view(), vke.view(), vint.view(),
                   vpte.view(), ktac.view(), run.reclosed.view(), model::krepn, model::vrepv, tab_mul::kjcn.view(),
                   tab_mul::kicn.view(), tab_mul::vaval.view(), 22);
        run.solver_copy_stale = true;
        return;
    }
    fasstc(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
           model::kdlnc, model::kneq, model::kld.view(), model::knemm, kinte.view(), keb.view(), kloce.view(),
           vcore.view(), vke.view(), vint.view(), vkgd.view(), vkgs.view(), vpte.view(), ktac.view(),
           run.reclosed.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, model::krepn, model::vrepv, 22);
}

// Before a factorisation: a piece of the model that the pair states leave
// loose would make it fail (or give it a rounding pivot); the open pairs of
// one interface on its border, or its sliding pairs when the border has
// none open, are re-closed (state 2, like the pairs of a penetration, for
// the rest of the increment) and the interface part of the matrix rebuilt.
// A sliding pair holds its normal stiffness in the matrix: that leaves it
// first (the code of a sliding pair that opens), then the whole pair comes
// back; its settled state stays the one it slid in.
void hold_loose_pieces(Run &run) {
    std::vector<char> before(static_cast<std::size_t>(run.npair) + 1, 0);
    for (int64_t k = 1; k <= run.npair; ++k) before[static_cast<std::size_t>(k)] = ktac(k) == 2;
    std::vector<SlidingTie> sliding;
    const std::vector<int32_t> freed =
        prob_loose_pieces(model::ktype.view(), model::knte.view(), model::kpnte.view(), model::kpgre.view(),
                          prob_m::kprop.view(), prob_m::vprop.view(), kinte.view(), model::kdlnc.view(),
                          model::kneq.view(), model::vcorg.view(), vpte.view(), ktac.view(), sliding);
    if (freed.empty()) return;
    for (int64_t k = 1; k <= run.npair; ++k)
        if (ktac(k) == 2 && !before[static_cast<std::size_t>(k)]) run.tied.push_back(k);
    if (!sliding.empty()) {
        for (const SlidingTie &t : sliding) ktac(t.pair) = -t.state;
        rebuild_interfaces(run);
        for (const SlidingTie &t : sliding) {
            ktac(t.pair) = 2;
            ktac(run.npair + t.pair) = t.state;
        }
    }
    rebuild_interfaces(run);
}

// The solver's matrix of the multifrontal path taken from the module
// matrix, entry by entry (the map found once): the entries that no change
// reached keep their bits, and so do the fronts made of them.  Should an
// entry have no place in the module matrix, the whole matrix is assembled
// again from the stiffness each pair holds.
void copy_to_solver(Run &run) {
    using namespace tab_mul;
    if (!run.solver_map_tried) {
        run.solver_map_tried = true;
        run.solver_map_usable = solver_entries_in_module(run.neq, kjcn.view(), kicn.view(), kbjcn.view(),
                                                         kbicn.view(), knb.view(), run.solver_map);
    }
    if (run.solver_map_usable) {
        gather_solver_entries(run.neq, kbjcn.view(), knb.view(), vaval.view(), solver_matrix_values(),
                              run.solver_map);
        return;
    }
    const int32_t stride = slice_stride(run);
    const SlicesInOnePage in_one_page(int64_t{stride} * std::max(elem.nelt, 1));
    const HeldStateWords held(run);
    const StatesFromWords states(true);
    rgdt.icod = stiffness_code(run);
    assemble_sparse(run, model::vdimp.view(), 0);
}

// The multifrontal solver: factorise (0) or solve for vui (1).
void resou_sparse(const Run &run, int32_t operation) {
    int_sol::resou(vkgs.view(), vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), run.neq, keb.view(),
                   kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse,
                   tab_mul::vaval.view());
}

// vui = K^-1 vui: a factorisation when the refactorise flag is set, else a
// substitution with the factors kept.
void solve(Run &run) {
    if (sparse()) {
        if (run.refactor) {
            hold_loose_pieces(run);
            run.refactor = false;
            ++run.nfact;
            if (run.solver_copy_stale) copy_to_solver(run);
            run.solver_copy_stale = false;
            resou_sparse(run, 0);
        } else {
            ++run.nsubs;
        }
        resou_sparse(run, 1);
        return;
    }
    if (run.refactor) {
        hold_loose_pieces(run);
        run.refactor = false;
        ++run.nfact;
        for (int32_t i = 1; i <= run.neq; ++i) vkgd1(i) = vkgd(i);
        int32_t ipiv = 1;
        sol0(vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), run.neq, keb.view(), kpb.view(), frigi.unit1,
             frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, ipiv);
    } else {
        ++run.nsubs;
        resol0(vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), run.neq, keb.view(), frigi.unit2,
               matrix.nbloc, matrix.lbloc, matrix.nrec);
    }
}

// A solution for the right-hand side rhs; an open pair that it makes
// penetrate is put in state 2 and the solution is taken once more with the
// rebuilt matrix.
void solution(Run &run, FView<double> rhs) {
    for (int32_t i = 1; i <= run.neq; ++i) vui(i) = rhs(i);
    solve(run);
    run.resolved = false;
    int32_t ipen = 0;
    fpenet(model::knte, model::kpnte, model::ktype, model::kpgre.view(), kinte.view(), prob_m::vprop.view(),
           ktac.view(), model::kdlnc, model::kneq, kloce.view(), vut.view(), vui.view(), vdle.view(),
           model::vdimp.view(), vpte.view(), ipen);
    if (ipen != 1) return;
    run.refactor = true;
    rebuild_interfaces(run);
    run.resolved = true;
    for (int32_t i = 1; i <= run.neq; ++i) vui(i) = rhs(i);
    solve(run);
}

void interface_stresses(Run &run) {
    fconlc(model::knte, model::kpnte, model::kpgre, model::ktype, kinte.view(), vint.view(), model::kdlnc,
           model::kneq, kloce.view(), vpte.view(), vdim1.view(), vdle.view(), prob_m::kprop, prob_m::vprop,
           model::vcorg, vcore.view(), vcone.view(), vui.view(), ktac.view(), from(vsig, run.nstress), model::krepn,
           model::vrepv);
}

// The stresses of the solid elements: those of the solution vui added to
// vcoel (option code 710).  Under the couplings the first solution of an
// increment adds its stresses to the initial stresses of the increment's
// strains in vdcth, and the sum goes into vcoel; the later solutions add
// theirs to vcoel directly.  Under the thermal coupling (code 713, with
// the hydric one too) the solids take the moduli of the hydration degrees
// of their points (the slices of valpg), those the matrix has.
void solid_stresses(Run &run, bool first) {
    const bool coupled = run.o.txo || run.o.hxo;
    rgdt.icod = run.o.txo ? 713 : 710;
    FView<double> rows = coupled && first ? vdcth.view() : vcoel.view();
    const int32_t nval = run.o.txo ? pint.npg_max : 0;
    const SlicesInOnePage in_one_page(int64_t{nval} * std::max(elem.nelt, 1));
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vui.view(),
          run.o.txo ? valpg.view() : run.none.view(), nval, fint.unit, kloce.view(), vcore.view(), vdle.view(),
          vint.view(), vcone.view(), vnoli.view(), rows, run.none.view(), 1, rgdt.icod);
    if (!coupled || !first) return;
    for (int64_t i = 1; i <= int64_t{elem.nelt} * cont.nsig; ++i) vcoel(i) += vdcth(i);
    if (run.o.efn) stop_with_text("EXPROB voir appel EFN");
}

// The opening choice: the interface whose tensile criterion is exceeded
// most cracks; fdecol opens it and marks the cracked ones in tension.
int32_t opening_choice(Run &run) {
    int32_t iedec = 0;
    dangm(model::kpgre.view(), model::ktype.view(), prob_m::kprop.view(), ktac.view(), vpr01.view(), vsig.view(),
          from(vsig, run.nstress), prob_m::vprop.view(), kfrt.view(), iedec, 1);
    if (iedec > 0) {
        ++run.nopen;
        crack(iedec);
    }
    fdecol(model::kpgre.view(), model::ktype.view(), kinte.view(), prob_m::kprop.view(), vpr01.view(), vsig.view(),
           from(vsig, run.nstress), ktac.view(), model::kpnte.view(), model::knte.view(), iedec, run.idec,
           prob_m::vprop.view(), kmail.view(), kvois.view());
    return iedec;
}

// The solution taken into the totals.
void accumulate(Run &run) {
    for (int32_t i = 1; i <= run.neq; ++i) {
        vincr(i) += vui(i);
        vut(i) += vui(i);
    }
    for (int64_t i = 1; i <= run.nstress; ++i) vsig(i) += vsig(run.nstress + i);
}

// The thermal transfer file before the increments: the contact points of
// the interfaces into their slots of valpg, the file's mesh matched to the
// model, its first stored step read and the hydration degrees completed on
// the mid-side nodes.
void first_thermal_read(Run &run) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1), width = pint.npg_max;
    const int32_t n = std::min(npc * ndim, width);
    prob_walk::for_each_interface(model::ktype.view(), [&](int32_t ie, const prob_walk::Offsets &) {
        for (int32_t j = 1; j <= n; ++j)
            valpg(int64_t{ie - 1} * width + j) = vpte(int64_t{ie - 1} * npc * ndim + j);
    });
    tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), ktrav2.view(), ktrav1.view(),
           run.o.txo_unit);
    lethxz(ktrav2.view(), vtrav.view(), vteta.view(), valph.view(), run.o.txo_unit, run.o.nchsc);
    corint(valph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
}

// The pass over the stored thermal history before the increments: the
// file matched and its first step read, then each of the NPAS1 steps (the
// third integer of that file's first record, whatever file was opened
// after it) read in turn, the hydration of the HYD groups set, the
// strengths recomputed and their distribution printed.  The file is
// matched again for the increments.
void thermal_history_pass(Run &run) {
    tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), ktrav2.view(), ktrav1.view(),
           run.o.txo_unit);
    lethxz(ktrav2.view(), vtrav.view(), vteta.view(), valph.view(), run.o.txo_unit, run.o.nchsc);
    corint(valph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    corint(vdalph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    for (int32_t step = 1; step <= run.o.txo_steps; ++step) {
        lethxo(ktrav2.view(), vtrav.view(), vteta.view(), vdteta.view(), valph.view(), vdalph.view(), step, step,
               step, run.o.txo_unit, run.o.nchsc);
        corint(valph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
        corint(vdalph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
        mdprob(valph.view(), vdalph.view(), khyd.view(), vhyd.view(), model::kpgre.view(), model::kpnte.view(),
               model::knte.view(), ktrav.view(), model::ktype.view(), run.o.nhyd, kpilot.view());
        calvpr(model::ktype.view(), model::kpgre.view(), model::knte.view(), model::kpnte.view(), kmail.view(),
               kpilot.view(), vpr00.view(), vpr01.view(), valph.view(), prob_m::vprop.view(), prob_m::kprop.view(),
               kfd.view(), kactif.view(), 0);
        distmp(model::kpgre.view(), model::ktype.view(), kactif.view(), vpr01.view(), step);
    }
}

// Stored step `step` of transfer file f and the increments of its two
// nodal fields since the step read last (cleared first).  The file is read
// forward from the step after the one read last (the first stored step
// being already read); the same step twice gives no increment.
void read_stored_step(const Run &run, TransferFile &f, int32_t step) {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        f.dv1(n) = 0.0;
        f.dv2(n) = 0.0;
    }
    if (step <= f.last_step) return;
    lethxo(f.map, vtrav.view(), f.v1, f.dv1, f.v2, f.dv2, step + 1, f.last_step + 1, step, f.unit, run.o.nchsc);
    f.last_step = step;
}

// The thermal coupling at the start of increment incr: stored step
// KPAS(incr) and its increments since the step read last, the hydration
// of the HYD groups, the initial stresses of the increments in vdcth, the
// strengths, the interface stiffnesses and the state words.
void thermal_step(Run &run, int32_t incr) {
    read_stored_step(run, run.thermal, kpas(incr));
    corint(valph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    corint(vdalph.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    mdprob(valph.view(), vdalph.view(), khyd.view(), vhyd.view(), model::kpgre.view(), model::kpnte.view(),
           model::knte.view(), ktrav.view(), model::ktype.view(), run.o.nhyd, kpilot.view());
    // Every row of vdcth is the increment's: the elements that cvtexo
    // leaves out keep no stresses of an earlier solution.
    for (int64_t i = 1; i <= vdcth.size(); ++i) vdcth(i) = 0.0;
    cvtexo(model::knte, model::kpnte, model::ktype, model::kpgre, valph.view(), valpg.view(), vdteta.view(),
           vdalph.view(), vdcth.view(), prob_m::kprop, prob_m::vprop.view(), kinte.view(), vint.view(), cont, fint);
    calvpr(model::ktype.view(), model::kpgre.view(), model::knte.view(), model::kpnte.view(), kmail.view(),
           kpilot.view(), vpr00.view(), vpr01.view(), valph.view(), prob_m::vprop.view(), prob_m::kprop.view(),
           kfd.view(), kactif.view(), 1);
    calyng(model::ktype.view(), model::kpgre.view(), kmail.view(), kpilot.view(), prob_m::kprop.view(),
           prob_m::vprop.view(), kinte.view(), valpg.view(), run.o.nhyd, khyd.view(), vhyd.view(), 0);
    if (esexe.mexe > 1)
        impyng(model::ktype.view(), model::kpgre.view(), prob_m::kprop.view(), prob_m::vprop.view(), kinte.view(),
               valpg.view());
    prob_state_words(model::ktype.view(), ktac.view(), vnlg.view());
}

// Where the reads of the two transfer files go: the thermal one into the
// module's temperatures and hydration degrees with the node map ktrav2;
// the hydric one there too when alone, else into fields and a node map of
// its own, the two files matching the model each on its own mesh.
void transfer_fields(Run &run) {
    run.thermal = {run.o.txo_unit, ktrav2.view(), vteta.view(), vdteta.view(), valph.view(), vdalph.view()};
    if (!(run.o.txo && run.o.hxo)) {
        run.hydric = run.thermal;
        run.hydric.unit = run.o.hxo_unit;
        return;
    }
    const int64_t nnt = std::max(codl.nnt, 1);
    run.hydric_map = FArray<int32_t>(nnt);
    run.hydric_fields = FArray<double>(4 * nnt);
    run.hydric_rows = FArray<double>(std::max<int64_t>(vdcth.size(), 1));
    FArray<double> &h = run.hydric_fields;
    run.hydric = {run.o.hxo_unit, run.hydric_map.view(), h.at(1), h.at(nnt + 1), h.at(2 * nnt + 1), h.at(3 * nnt + 1)};
}

// The hydric transfer file before the increments: matched to the model,
// its first stored step read into the two hydric fields, both completed on
// the mid-side nodes.
void first_hydric_read(Run &run) {
    TransferFile &f = run.hydric;
    tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), f.map, ktrav1.view(), f.unit);
    lethxz(f.map, vtrav.view(), f.v1, f.v2, f.unit, run.o.nchsc);
    corint(f.v1, model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    corint(f.v2, model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
}

// The hydric coupling at the start of increment incr: stored step
// KPAS(incr) and the increments of the two fields since the step read
// last, completed on the mid-side nodes, and the initial stresses of those
// increments in vdcth.  The file is read as the thermal one.  With the
// thermal coupling vdcth already holds the thermal strains of the
// increment: the hydric ones are added to them, so that an element coupled
// to both (setting concrete, model 5) takes the sum of the two.
void hydric_step(Run &run, int32_t incr) {
    TransferFile &f = run.hydric;
    read_stored_step(run, f, kpas(incr));
    corint(f.dv1, model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    corint(f.dv2, model::ktype, model::knte.view(), model::kpnte.view(), ktrav.view());
    FView<double> rows = run.o.txo ? run.hydric_rows.view() : vdcth.view();
    for (int64_t i = 1; i <= rows.size(); ++i) rows(i) = 0.0;
    cvhexo(model::knte, model::kpnte, model::ktype, model::kpgre, f.dv1, f.dv2, rows, prob_m::kprop,
           prob_m::vprop.view(), kinte.view(), vint.view(), cont, fint);
    if (run.o.txo)
        for (int64_t i = 1; i <= vdcth.size(); ++i) vdcth(i) += rows(i);
}

// The forces of the initial stresses vdcth of the increment's strains
// (option code 91) added to vpj.
void thermal_forces(Run &run) {
    rgdt.icod = 91;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
           model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit,
           run.none.view(), 0, vdcth.view(), cont.nsig, vut.view(), vdim1.view(), 1, kloce.view(), vcore.view(),
           vfe.view(), vint.view(), vcone.view(), vdle.view(), vnoli.view(), vpj.view(), 1, rgdt.icod);
}

void prepare(Run &run) {
    const int32_t nelt = elem.nelt, ndim = codl.ndim, npc = tact2.word(1);
    // The results-file header with the groups of the data file.
    const int32_t ngext = elem.ngrpe;
    elem.ngrpe = grini.ngrini;
    headfi(1, "PROB", prob_m::kprop.view(), prob_m::vprop.view(), tabsp.view(), 0);
    elem.ngrpe = ngext;
    ResultsHeader h;
    inihead(h);
    if (cchar.nchar > 0) {
        int32_t flag = 0;
        calvch(model::kneq, run.neq, vpj.view(), vch.view(), vcoel.view(), vtrav.view(), flag);
    }
    if (frep.read_unit != 0) {
        rpprob(vut.view(), vdim2.view(), vtrav.view(), vcoel.view(), vsig.view(), vnlg.view(), model::kneq.view(),
               model::ktype.view(), ktac.view(), vpr00.view(), vdvn.view(), vres.view(), 1);
        for (int64_t i = 1; i <= int64_t{nelt} * cont.nsig; ++i) vcoel(i) += vtrav(i);
        for (int32_t ie = 1; ie <= nelt; ++ie)
            if (std::fabs(vpr00(2 * int64_t{model::kpgre(ie)} - 1)) <= 1e-10) kfd(ie) = 1;
    } else {
        finita(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre.view(), ktac.view(),
               prob_m::kprop.view());
        for (int64_t i = 1; i <= 2 * run.npair; ++i) vdvn(i) = 0.0;
    }
    if (run.o.txo && run.o.dst) thermal_history_pass(run);
    // The normal stress at the start of the open pairs.
    const int32_t stride = 2 * ndim;
    prob_walk::for_each_interface(model::ktype.view(), [&](int32_t, const prob_walk::Offsets &w) {
        for (int32_t k = 1; k <= npc; ++k)
            vsni(w.point + k) = ktac(w.point + k) == 0 ? vsig(w.stress + int64_t{k - 1} * stride + 2) : 0.0;
    });
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(ndim + 3));
    rgdt.icod = 1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, vint.view(), kinte.view(), fint.unit,
           pint.lpint, fint.nrec_block, 1);
    reptac(model::knte, model::kpnte, model::ktype, kinte.view(), model::vcorg, vcore.view(), vpte.view(),
           ndim * npc);
    prob_settle_states(ktac.view(), run.npair);
    for (int32_t i = 1; i <= run.neq; ++i) vutc(i) = vut(i);
    // Without the hydration of the thermal coupling every interface is
    // active: cordep corrects only the faces of an interface whose concrete
    // has not set.  With it calvpr sets the flags at every increment.
    if (run.o.txo)
        first_thermal_read(run);
    else
        for (int32_t ie = 1; ie <= nelt; ++ie) kactif(ie) = 1;
    if (run.o.hxo) first_hydric_read(run);
}

// The load of increment incr into vpj and its reference norm.
void increment_load(Run &run, int32_t incr) {
    for (int32_t i = 1; i <= run.neq; ++i) {
        vincr(i) = 0.0;
        vpj(i) = 0.0;
    }
    prob_case_loads(vft.view(), vch.view(), vpj.view(), run.neq, cchar.nchar, incr, run.nincr);
    if (cond.nclnz > 0) {
        if (incr == 1) prob_condition_sets(model::kneq.view(), kcl2.view(), kcl1.view());
        prob_prescribed_increment(kcl1.view(), vct.view(), model::vdimp.view(), vdim1.view(), vdim2.view(), incr,
                                  run.nincr);
        prescribed_forces(run);
        for (int32_t i = 1; i <= run.neq; ++i) vpj(i) += vflim(i);
    }
    if (run.o.txo || run.o.hxo) thermal_forces(run);
    if (incr > 1)
        for (int32_t i = 1; i <= run.neq; ++i) vpj(i) += vres(i);
    run.refnorm = norm(vpj.view(), run.neq);
}

// The equilibrium iterations of the increment; false when it is aborted.
// iter: the iteration at which they ended.
bool iterate(Run &run, int32_t last_open, int32_t &iter) {
    iter = 0;
    for (int32_t i = 1; i <= run.niter; ++i) {
        iter = i;
        run.igli = 0;
        int32_t iegli = 0;
        dangm(model::kpgre.view(), model::ktype.view(), prob_m::kprop.view(), ktac.view(), vpr01.view(),
              vsig.view(), from(vsig, run.nstress), prob_m::vprop.view(), kfrt.view(), iegli, 2);
        if (iegli > 0) {
            ++run.nslide;
            crack(iegli);
        }
        ffrott(model::ktype.view(), model::kpgre.view(), prob_m::kprop.view(), prob_m::vprop.view(), vpr01.view(),
               kinte.view(), ktac.view(), vsig.view(), vcrit.view(), run.igli, run.iass, iegli, kmail.view(),
               kvois.view(), kacb.view(), kfrt.view());
        int32_t iconv = 0;
        fconvt(vui.view(), vut.view(), vres.view(), vpj.view(), run.refnorm, i, run.niter, iconv, run.tol, run.res,
               run.ener, run.disp, 1);
        for (int64_t k = 1; k <= vres.size(); ++k) vres(k) = 0.0;
        if (run.idec == 1 || run.igli == 1 || run.fibres)
            fmodi6(model::knte, model::kpnte, model::ktype, model::kpgre, kinte.view(), model::kdlnc, model::kneq,
                   ktac.view(), prob_m::kprop, prob_m::vprop, vint.view(), kloce.view(), model::vcorg, vcore.view(),
                   vpte.view(), vcone.view(), vres.view(), vfe.view(), vsig.view(), vcrit.view(), vut.view(),
                   vdim2.view(), vdle.view(), vdvn.view(), vpr01.view(), vsni.view(), run.idec, run.igli,
                   model::krepn, model::vrepv, from(ktac, run.npair), dfibr.view(), pfibr.view());
        if (run.resolved) {
            // The pairs tying a loose piece stay re-closed to the end of
            // the increment: back in contact they could open again at
            // once and leave the piece loose again.
            std::vector<int64_t> kept;
            for (int64_t k : run.tied)
                if (ktac(k) == 2) {
                    ktac(k) = 1;
                    kept.push_back(k);
                }
            if (run.fibres) prob_fibres_given_back(model::ktype.view(), ktac.view(), kmail.view(), kvois.view());
            prob_slides_to_contact(ktac.view(), run.npair);
            for (int64_t k : kept) ktac(k) = 2;
            run.tied = kept;
        }
        // An opening, or a pair that starts to slide (iass), changes the
        // stiffness of its interface.
        if (run.idec == 1 || run.iass == 1) run.refactor = true;
        run.iass = 0;
        if (run.refactor) rebuild_interfaces(run);
        const ProbIteration outcome =
            prob_convergence_test(vui.view(), vut.view(), vres.view(), vpj.view(), run.refnorm, i, run.niter, run.tol,
                                  run.res, run.ener, run.disp, last_open > 0 || iegli > 0, esexe.mexe, run.o.iauto,
                                  run.nfact, run.nsubs);
        if (outcome == ProbIteration::aborted) return false;
        if (outcome == ProbIteration::converged) return true;
        solution(run, vres.view());
        if (cond.nclnz > 0)
            for (int32_t k = 1; k <= cond.nclt; ++k) vdim1(k) = 0.0;
        interface_stresses(run);
        solid_stresses(run, false);
        run.idec = 0;
        last_open = opening_choice(run);
        accumulate(run);
    }
    return true;
}

// The outputs of an increment that all increments write, aborted or not:
// the crack counts, the final stresses and the printed results, the result
// set, the crack file.
void increment_results(Run &run, int32_t incr) {
    prob_crack_counts(run.nopen, run.nslide);
    rgdt.icod = 703;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
          model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vut.view(),
          run.none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), run.none.view(), 0, rgdt.icod);
    if (esexe.mexe > 0) print_prob_results(1);
    ResultsHeader h;
    inihead(h);
    headen(h, 1, "Increment", incr);
    soprob(vutc.view(), vdim2.view(), vcoel.view(), model::kneq.view(), vtrav.view(), ktac.view(), model::krepn,
           model::vrepv, model::kdlnc, run.nincr, incr, model::knte.view(), model::kpnte.view(), model::ktype.view(),
           kpgre0.view(), prob_m::kprop.view(), prob_m::vprop.view(), ktrav.view(), tabsp.view());
    prepeg(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype.view(), from(ktac, run.npair),
           kpgre0.view(), knig.view(), kpnig.view(), ktrav1.view(), ktrac.view(), incr);
}

// The reactions of the increment: the applied load less the forces the
// interfaces carry to the prescribed nodes, the reactions K u less that
// load printed, their record and the sums of the reaction groups.  Under
// the thermal or hydric coupling the solids give the forces of their
// stresses in place of K u: the stresses hold the moduli of every step
// and the strains it imposed, as they do after a restart.
void reactions(Run &run, int32_t incr) {
    for (int32_t i = 1; i <= codl.ndlt; ++i) vtrav(i) = 0.0;
    if (cchar.nchar > 0) fcharg(vpj.view(), vtrav.view(), vft.view(), incr, run.nincr);
    const ElementRoutine routine = run.o.txo || run.o.hxo ? forces_of_solid_stresses : nullptr;
    interface_support_forces(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop,
                             prob_m::vprop, model::kdlnc, model::kneq, kinte.view(), model::krepn, model::vrepv,
                             vpte.view(), int64_t{codl.ndim} * tact2.word(1), vsig.view(), vcore.view(), kloce.view(),
                             vfe.view(), vint.view(), vtrav.view(), "SOREAC");
    reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
         model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vutc.view(), vtrav.view(),
         vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), vpj.view(), vnoli.view(),
         pint.lpint, routine);
    soreac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, prob_m::kprop, prob_m::vprop,
           model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vutc.view(),
           vtrav.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), vpj.view(),
           routine);
    if (run.o.nrea > 0)
        somrec(model::kneq.view(), model::kdlnc.view(), model::vcorg.view(), vpj.view(), vdim2.view(), incr,
               run.nincr, run.o.nrea);
}

void increment(Run &run, int32_t incr) {
    const int32_t nelt = elem.nelt;
    prob_banner(incr);
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const int64_t g = model::kpgre(ie);
        vpr01(2 * g - 1) = vpr00(2 * g - 1);
        vpr01(2 * g) = vpr00(2 * g);
    }
    if (run.o.txo) thermal_step(run, incr);
    if (run.o.hxo) hydric_step(run, incr);
    if (incr == 1 || run.o.txo) assemble_matrix(run);
    increment_load(run, incr);
    tact1.word(1) = 1.0;
    tact1.word(2) = 0.0;
    run.nopen = run.nslide = run.nfact = run.nsubs = 0;
    run.idec = run.igli = run.iass = 0;

    // The first solution, its interface stresses and the opening choice.
    solution(run, vpj.view());
    interface_stresses(run);
    const int32_t first_open = opening_choice(run);
    const double a = tact1.word(1);
    for (int32_t i = 1; i <= run.neq; ++i) vui(i) *= a;
    accumulate(run);
    solid_stresses(run, true);
    tact1.word(2) += a;

    int32_t iter = 0;
    const bool converged = iterate(run, first_open, iter);

    // End of the increment.
    cordep(vutc.view(), vincr.view(), model::vdimp, model::kneq, model::ktype.view(), model::knte, model::kpnte,
           model::kdlnc, kactif.view(), kloce.view(), vdle.view());
    for (int32_t i = 1; i <= run.neq; ++i) {
        vutc(i) += vincr(i);
        vut(i) = vutc(i);
    }
    if (run.o.pnt)
        corpnt(model::vcorg.view(), vutc.view(), vtrav.view(), vdim2.view(), model::kneq.view(), model::ktype.view(),
               model::knte.view(), model::kpnte.view());
    if (esexe.mexe < 2) fimcnv(run.o.iauto, run.nfact, run.nsubs, run.disp, run.res, run.ener, iter, converged ? 1 : 0);
    increment_results(run, incr);
    if (converged) {
        if (prob_free_elements(model::ktype.view(), model::knte.view(), model::kpnte.view(), kpnig.view(),
                               knig.view(), ktac.view()))
            run.refactor = true;
        if (run.refactor) rebuild_interfaces(run);
        if (run.fibres) prob_fibres_given_back(model::ktype.view(), ktac.view(), kmail.view(), kvois.view());
        prob_slides_to_contact(ktac.view(), run.npair);
        run.tied.clear();
        prob_largest_openings(vdvn.view(), run.npair);
        prob_increment_time(incr, iter, interval_seconds());
        prob_settle_states(ktac.view(), run.npair);
        if (frep.write_unit != 0 && incr == run.nincr)
            rpprob(vut.view(), vdim2.view(), vtrav.view(), vcoel.view(), vsig.view(), vnlg.view(), model::kneq.view(),
                   model::ktype.view(), ktac.view(), vpr00.view(), vdvn.view(), vres.view(), 2);
    }
    reactions(run, incr);
    prob_phase_time("Temps CPU pour calculs annexes", interval_seconds());
    // An aborted increment ends the run once its outputs are written.
    if (!converged) stop_at_once({});
    if (run.o.pnt)
        for (int32_t i = 1; i <= run.neq; ++i) vutc(i) = vut(i);
}

} // namespace

void print_prob_results(int32_t mode) {
    FArray<double> none(1);
    fimres(model::kpnte.view(), model::knte.view(), model::ktype.view(), model::kpgre.view(), ktrav.view(),
           prob_m::kprop.view(), model::kimso.view(), model::kimrc.view(), model::kdlnc.view(), model::kneq.view(),
           kloce.view(), ktac.view(), vpte.view(), vcoel.view(), vcont.view(), vutc.view(), vdut.view(), vdle.view(),
           vdim2.view(), vdim1.view(), vsig.view(), 0.0, 0, 0, 0, mode, model::vcorg.view());
}

void prob_increments(const ProbOptions &o, int32_t neq, int32_t nincr, int32_t niter, double tol) {
    Run run{o, neq, nincr, niter, tol};
    run.npair = int64_t{tact2.word(1)} * tact2.word(12);
    run.nstress = int64_t{tact2.word(2)} * tact2.word(12);
    run.fibres = tacf.nfibr1 > 0;
    run.reclosed = FArray<int32_t>(std::max<int64_t>(run.npair, 1));
    transfer_fields(run);
    prepare(run);
    for (int32_t incr = 1; incr <= nincr; ++incr) increment(run, incr);
    if (esexe.mexe >= 0) print_prob_results(1);
    prob_phase_time("Temps CPU pour calculs finals ", interval_seconds());
    verlec();
}

} // namespace voran
