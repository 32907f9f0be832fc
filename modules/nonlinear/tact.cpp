// Module TACT: driver, records and option lines, the increments with their
// contact sub-steps and iterations, the restart file and the result sets.
//
// Between two state changes of the interface points the structure answers
// linearly; each increment is applied in sub-steps, each the largest
// fraction of the remaining load for which the states found stay valid
// (IAUTO 1), and within a sub-step the states are iterated: the tests mark
// the points that change, their stresses are returned to admissible values,
// the out-of-balance forces are solved for with the stiffness of the new
// states.
#include "modules/nonlinear/tact.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/matvec.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/contact.hpp"
#include "output/results_file.hpp"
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
#include <vector>

namespace voran {

namespace tact_m {

void release_all() {
    for (auto *a : {&vpj,  &vres,  &vcore, &vke,  &vdle,  &vdim1, &vint,  &vkgd,  &vkgd1, &vcont, &vcone,
                    &vcoel, &vut,  &vui,   &vtrav, &vch,  &vft,  &vcond, &vfe,  &vflim, &vnlg,  &vpte,
                    &valph, &vsig, &vnoli, &vcrit, &vdut, &vutac, &vuitac, &vkgs})
        a->deallocate();
    for (auto *a : {&kloce, &kinte, &keb, &kpb, &kcond, &ktrav, &ktac}) a->deallocate();
    tabsp.deallocate();
}

} // namespace tact_m

namespace {

const RecordPlace kPlace{"TACT"};
constexpr std::size_t kNameWidth = 256;
// Contact sub-steps of one increment: each closes or opens at least one
// point, so a model of N point slots needs at most about N of them; the
// bound stops a run whose states cycle.
constexpr int32_t kMaxSubsteps = 1000;
// The most equal parts a failed increment is taken again in.
constexpr int32_t kMostParts = 8;

struct Options {
    int32_t iauto = 0, knp = 0, knd = 0, knf = 0, icod1 = 11, ndp = 0;
    bool itg = false; // option ITG given: its code for every element
    double dalph = 0.0;
};
Options opt;

int64_t point_slots() { return int64_t{tact2.word(1)} * tact2.word(12); }
int64_t stress_values() { return int64_t{tact2.word(2)} * tact2.word(12); }


void allocate(int32_t nincr, int32_t ncond) {
    using namespace tact_m;
    const int64_t ndlt = codl.ndlt, neq = reso.neq, nelt = elem.nelt, ndle = asse.ndle, nce = cont.nsig,
                  nnt = codl.nnt, ndim = codl.ndim, nclt = cond.nclt, nchar = cchar.nchar;
    const int64_t n = point_slots(), s = stress_values(), d = tact2.word(15), slots = tact2.word(1);
    fresh_array(vpj, ndlt);
    fresh_array(vres, neq);
    fresh_array(kloce, ndle);
    fresh_array(vcore, ndim * elem.nnel);
    fresh_array(vke, 2 * ndle * ndle);
    fresh_array(vdle, ndle);
    fresh_array(vdim1, nclt);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vkgd, 2 * neq);
    fresh_array(vkgd1, neq);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, std::max<int64_t>(nce, tact2.word(2)));
    fresh_array(vcoel, nce * nelt);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vut, neq);
    fresh_array(vui, neq);
    fresh_array(vtrav, std::max({ndlt, nce * nelt, nelt, int64_t{nincr}, neq}));
    fresh_array(vch, neq * nchar);
    fresh_array(vft, nchar * nincr);
    fresh_array(kcond, int64_t{ncond} * nincr);
    fresh_array(vcond, int64_t{ncond} * nincr);
    fresh_array(vfe, ndle);
    fresh_array(ktrav, std::max({nnt, nelt, nclt}));
    if (cond.nclnz != 0) fresh_array(vflim, neq);
    fresh_array(vnlg, nelt);
    fresh_array(vpte, nelt * ndim * slots);
    fresh_array(ktac, 2 * n);
    fresh_array(valph, n);
    fresh_array(vsig, 3 * s);
    fresh_array(vnoli, std::max<int64_t>(slots, 2) * ndle);
    fresh_array(vcrit, n);
    fresh_array(vdut, ndim * n);
    fresh_array(vutac, d);
    fresh_array(vuitac, d);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nce * nelt}));
}

void note_option(const std::string &word) {
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, "(10X,'Lecture du mot-clef ',A3)", word);
}

// Option LIM: the control functions, read and printed (TACT applies them
// to nothing).
void read_lim(int32_t nincr, int32_t ncond) {
    using namespace tact_m;
    const RecordPlace place{"TACT", "LIM "};
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    if (m2 < 1) {
        FRefs targets;
        for (int32_t i = 1; i <= ncond; ++i) {
            for (int32_t j = 1; j <= nincr; ++j) targets.push_back(kcond(int64_t{j - 1} * ncond + i));
            for (int32_t j = 1; j <= nincr; ++j) targets.push_back(vcond(int64_t{j - 1} * ncond + i));
        }
        read_record(place, "TABLEAUX KCOND ET VCOND", targets);
    } else {
        std::string name(kNameWidth, ' ');
        int32_t unit = 0;
        ficndo(2, 1, unit, name);
        std::vector<unsigned char> bytes;
        bool complete = io_read_record(unit, bytes) == IO_OK;
        BigEndianReader r(bytes, unit);
        for (int32_t i = 1; i <= ncond && complete; ++i) {
            for (int32_t j = 1; j <= nincr && complete; ++j) complete = r.get_i4(kcond(int64_t{j - 1} * ncond + i));
            for (int32_t j = 1; j <= nincr && complete; ++j) complete = r.get_r8(vcond(int64_t{j - 1} * ncond + i));
        }
        // A short file would leave the table partly unread.
        if (!complete) msg400("EXTACT", unit, 2);
        ficclo(unit);
    }
    afflbl(3);
    afvali("NBRFONCDEP", ncond, 55, 11);
    afflbl(1);
    if (esexe.mexe == 1 || typex.value == 0) {
        for (int32_t i = 1; i <= ncond; ++i) {
            for (int32_t j = 1; j <= nincr; ++j) {
                const int64_t at = int64_t{j - 1} * ncond + i;
                vtrav(j) = kcond(at) == 0 ? 1e33 : vcond(at);
            }
            afnume("FONCTION", i, 11, 1, 1, 0, " ");
            imprva(nincr, vtrav.view());
        }
    }
}

void open_restart(int32_t age, int32_t &unit, int32_t kind) {
    std::string name(kNameWidth, ' ');
    if (unit != 0) ficclo(unit);
    ficndo(2, age, unit, name);
    if (esexe.mexe > 0) affrst(name, kind);
}

void read_options(int32_t nincr, int32_t ncond) {
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "NDP") {
            opt.ndp = 1;
        } else if (word == "INI") {
            open_restart(1, frep.read_unit, 2);
        } else if (word == "LIM") {
            read_lim(nincr, ncond);
        } else if (word == "TLX") {
            read_values(RecordPlace{"TACT", "TLX "}, "TOLAUX", tlx.tolaux);
            check_tolerance("TACT", "BLTACT", "TOLAUX", tlx.tolaux);
            afflbl(2);
            aftitr("OPTIONTLX", 11, 0, " ");
            afvalr("PARAMTLX", tlx.tolaux, 55, 11);
            afflbl(2);
        } else if (word == "STK") {
            // ficndo refuses a file this run reads or holds open (the INI
            // file among them), which the writing would empty.
            open_restart(3, frep.write_unit, 1);
        } else if (word == "ACC") {
            read_values(RecordPlace{"TACT", "ACC "}, "CFREIN", frein.cfrein);
        } else if (word == "ITG") {
            read_values(RecordPlace{"TACT", "ITG "}, "ICOD1", opt.icod1);
            opt.itg = true;
            if (opt.icod1 != 1 && opt.icod1 != 11) {
                opt.icod1 = 11;
                lwrite(eclav.screen, std::string("mauvaise valeur de ICOD1 :"));
                lwrite(eclav.screen, std::string("  ---> ICOD1 remis a 11"));
            }
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        note_option(word);
    }
}

} // namespace

void bltact() {
    int32_t mexe = 0, nincr = 0, niterm = 0;
    double tol = 0.0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kPlace, "NINCR,NITERM,TOL", nincr, niterm, tol);
    check_tolerance("TACT", "BLTACT", "TOL", tol);
    if (cond.nclnz != 0 && nincr > 1) msgerr("BLTACT", 506, 1, 9999);
    if (nincr < 0 || (cchar.nchar > 0 && int64_t{nincr} * cchar.nchar > INT32_MAX)) ervali("BLTACT", "NINCR", nincr);
    check_step_count("TACT", "BLTACT", "NINCR", nincr);
    aftimo("TITMODTACT", "TACT", 4, 1);
    refuse_dilatancy_in_3d("BLTACT");

    close_units_of_the_previous_module();
    const SkylineSolverScope skyline;
    const int32_t ncond = std::max(condt.nset, 1);
    try {
        // The assembly writes a lower triangle for a non-symmetric matrix,
        // which TACT never allocates.
        asse.nsym = 0;
        rebuild_skyline_pointers("BLTACT");
        tact2.word(14) = 2 * codl.ndim * tact2.word(1);
        tact2.word(15) = tact2.word(14) * tact2.word(12);
        allocate(nincr, ncond);
        frigi.unit1 = frigi.unit2 = fint.unit = 0;
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), tact_m::keb.view(), tact_m::kpb.view(), matrix.nbloc);
        fresh_array(tact_m::vkgs, matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc});
        fictrv(3, frigi.unit1);
        fictrv(3, frigi.unit2);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect != 0) fictrv(3, fint.unit);
        extact(nincr, niterm, ncond, tol);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        tact_m::release_all();
        throw;
    }
    // The restart files too: the one STK wrote is complete when the module
    // ends, for a later module of the run to read.
    for (int32_t *u : {&frigi.unit1, &frigi.unit2, &fint.unit, &frep.read_unit, &frep.write_unit})
        if (*u != 0) {
            ficclo(*u);
            *u = 0;
        }
    tact_m::release_all();
}

namespace {

ContactWork contact_work() {
    using namespace tact_m;
    ContactWork w;
    w.kinte = kinte.view();
    w.int_unit = fint.unit;
    w.vint = vint.view();
    w.vcore = vcore.view();
    w.vdle = vdle.view();
    w.vnoli = vnoli.view();
    w.vcone = vcone.view();
    w.vfe = vfe.view();
    w.kloce = kloce.view();
    w.normals = vpte.view();
    w.stride = codl.ndim * tact2.word(1);
    return w;
}

// The normals of the interface points reach the family routine as its
// per-element slice: one page holding every element's block.
class NormalsAsSlices {
  public:
    NormalsAsSlices() : saved_(lvec) {
        const int64_t need = int64_t{codl.ndim} * tact2.word(1) * std::max(elem.nelt, 1);
        lvec.npage = 1;
        lvec.lbuf = static_cast<int32_t>(std::max<int64_t>(need, std::max(lvec.lbuf, 1)));
    }
    ~NormalsAsSlices() { lvec = saved_; }
    NormalsAsSlices(const NormalsAsSlices &) = delete;
    NormalsAsSlices &operator=(const NormalsAsSlices &) = delete;

  private:
    Lvec saved_;
};

struct Run {
    int32_t nincr = 0, niterm = 0;
    double tol = 0.0;
    int32_t reassemble = 1;
    FArray<double> none = FArray<double>(1);
    // The points that joined the contact at a fraction of 0 (join_at_closure).
    FArray<int32_t> joined;
    // The part being solved may be taken again in smaller parts; a
    // factorisation of it met a vanishing pivot.
    bool may_retry = false, singular = false;
};

// Assembles the stiffness of the states encoded in `states` and keeps a
// one-block matrix on record 1 of the work file for the penetration
// correction.
void assemble(Run &run, FView<double> states, int32_t mode) {
    using namespace tact_m;
    if (cchar.nchar <= 0 && mode == 0) return;
    const int32_t stride = codl.ndim * tact2.word(1);
    FView<double> forces = cond.nclnz != 0 ? vflim.view() : run.none.view();
    rgdt.icod = 2;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), vpte.view(), stride, states, 1, run.none.view(), run.none.view(), 0, fint,
          frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(), vke.view(),
          vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(), run.none.view(),
          forces, rgdt.icod);
    if (matrix.nbloc == 1) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
}

void settle_and_assemble(Run &run) {
    using namespace tact_m;
    run.reassemble = 1;
    if (cchar.nchar <= 0) return;
    regtac(ktac.view(), tact2.word(1), tact2.word(12), vtrav.view(), model::ktype, 1);
    assemble(run, vtrav.view(), 0);
}

// vui = K^-1 vui: a factorisation after each assembly, else a substitution.
void solve(Run &run, int32_t &niterg, int32_t &niterf) {
    using namespace tact_m;
    if (cchar.nchar <= 0) return;
    const int32_t neq = reso.neq;
    if (run.reassemble == 0) {
        ++niterf;
        resol0(vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), neq, keb.view(), frigi.unit2, matrix.nbloc,
               matrix.lbloc, matrix.nrec);
        return;
    }
    run.reassemble = 0;
    ++niterg;
    // Every factorisation follows an assembly: vkgs holds the assembled
    // matrix (one block) or its blocks are on the file of frigi word 1.
    for (int32_t i = 1; i <= neq; ++i) vkgd1(i) = vkgd(i);
    // A part that may be taken again in smaller parts fails on a vanishing
    // pivot (message 100, the states of its iterations leaving a part of
    // the structure free) instead of ending the run.
    int32_t ipiv = run.may_retry ? 2 : 1;
    sol0(vkgs.view(), vkgd1.view(), vui.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit1,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, ipiv);
    if (ipiv == -2) run.singular = true;
}

void element_stresses(Run &run) {
    using namespace tact_m;
    rgdt.icod = 7;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vui.view(),
          run.none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), run.none.view(), 1, rgdt.icod);
}

void print_results(int32_t mode) {
    using namespace tact_m;
    if (cond.nclnz != 0)
        for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = tact1.word(2) * model::vdimp(i);
    if (impr.impsol != 0)
        prsol(model::kdlnc.view(), vdim1.view(), model::kneq.view(), vut.view(), model::kimso.view(), ktrav.view());
    if (mode != 1 && mode != 2) return;
    if (impr.impcon != 0) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    if (mode == 2 && tact2.word(12) >= 1)
        prtact(ktac.view(), vsig.view(), vutac.view(), vpte.view(), codl.ndim * tact2.word(1), kloce.view(),
               vdle.view());
}

// The interface results of the state reached (the contact modules' print).
void imresu() { print_results(2); }

double norm(FView<double> v, int32_t n) {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += v(i) * v(i);
    return std::sqrt(s);
}

void prepare(Run &run) {
    using namespace tact_m;
    ResultsHeader h;
    results_file_head("TACT", 0);
    inihead(h);
    sores1("TACT", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    int32_t flag = 0;
    if (cchar.nchar > 0)
        calvch(model::kneq, reso.neq, vpj.view(), vch.view(), vcoel.view(), vtrav.view(), flag);
    if (frep.read_unit != 0) {
        rptact(1, opt.ndp);
        for (int64_t i = 1; i <= int64_t{cont.nsig} * elem.nelt; ++i) vcoel(i) += vtrav(i);
    } else {
        initac(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre, ktac.view(), model::kprop);
        regtac(ktac.view(), tact2.word(1), tact2.word(12), vnlg.view(), model::ktype, 0);
    }
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + codl.ndim));
    rgdt.icod = opt.icod1;
    // Every law acts here by its elastic stiffness alone.
    FArray<int32_t> codes = opt.itg ? FArray<int32_t>() : full_rule_groups(opt.icod1, false);
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), fint.unit,
           pint.lpint, fint.nrec_block, opt.icod1, nullptr, codes.view());
    reptac(model::knte, model::kpnte, model::ktype, kinte.view(), model::vcorg, vcore.view(), vpte.view(),
           codl.ndim * tact2.word(1));
    if (cond.nclnz != 0) assemble(run, vnlg.view(), cchar.nchar > 0 ? 1 : 2);
    else assemble(run, vnlg.view(), 0);
    run.reassemble = 1;
    for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = model::vdimp(i);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
}

// The sub-steps of an increment, or of one of its parts, whose load is in
// vpj; `share` is the part's share of the increment (the prescribed values
// it applies).  True when they converged; a sub-step that does not
// converge, or a diverging iteration, stops the run (message 200 or 205)
// when the part is the `last` the increment may be taken in, and fails the
// part otherwise.
bool substeps(Run &run, int32_t incr, double share, bool last, ConvergenceLine &line) {
    using namespace tact_m;
    const int32_t neq = reso.neq;
    const int64_t s = stress_values(), d = tact2.word(15);
    ContactWork w = contact_work();
    const double fnorm = norm(vpj.view(), neq);
    tact1.word(1) = 1.0;
    tact1.word(2) = 0.0;
    run.joined.fill(0);
    run.may_retry = !last;
    run.singular = false;
    bool diverged = false;
    bool *watch = last ? nullptr : &diverged;
    for (line.numsi = 1;; ++line.numsi) {
        if (line.numsi > kMaxSubsteps) {
            if (!last) return false;
            int32_t step = incr;
            afnoco(0, step, 31, 2);
            fwrite(eclav.screen, "(//)");
            msgerr("EXTACT", 200, 0, 9999);
        }
        int32_t penetration = 0, opening = 0, substep = 0;
        line.niterg = line.niterf = 0;
        begin_return_step(vsig.view());
        for (int32_t i = 1; i <= neq; ++i) vui(i) = vpj(i);
        solve(run, line.niterg, line.niterf);
        if (run.singular) return false;
        if (opt.knp == 1 && opt.iauto == 0) peneto(w, ktac.view(), vutac.view(), vui.view(), vtrav.view(), penetration);
        if (opt.knp == 1 && opt.iauto == 1) {
            penetr(w, ktac.view(), vutac.view(), vui.view(), valph.view(), opt.dalph, substep);
            if (substep == 1 && tact1.word(1) == 0.0) join_at_closure(ktac.view(), run.joined.view());
        }
        FView<double> block1 = vsig.view(), block2 = vsig.at(s + 1);
        conloc(w, vui.view(), ktac.view(), block2, opt.knf == 1);
        if (opt.knd == 1 && opt.iauto == 0) decolo(block1, block2, ktac.view(), opening);
        if (opt.knd == 1 && opt.iauto == 1)
            decol(block1, block2, ktac.view(), valph.view(), opt.dalph, substep, opening, run.joined.view());
        xvtact(w, vuitac.view(), vui.view());
        const double a = tact1.word(1);
        for (int32_t i = 1; i <= neq; ++i) vut(i) += (vui(i) *= a);
        for (int64_t i = 1; i <= d; ++i) vutac(i) += (vuitac(i) *= a);
        for (int64_t i = 1; i <= s; ++i) block1(i) += (block2(i) *= a);
        if (cond.nclnz != 0)
            for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = a * share * model::vdimp(i);
        element_stresses(run);
        tact1.word(2) += a;
        tact3.point = 0;
        bool converged = false;
        for (line.iter = 1; line.iter <= run.niterm; ++line.iter) {
            if (line.iter == 1) {
                if (substep == 1) run.reassemble = 1;
            } else {
                for (int32_t i = 1; i <= neq; ++i) vui(i) = vres(i);
                solve(run, line.niterg, line.niterf);
                if (run.singular) return false;
                penetration = 0;
                if (opt.knp == 1) peneto(w, ktac.view(), vutac.view(), vui.view(), vtrav.view(), penetration);
                conloc(w, vui.view(), ktac.view(), block2, opt.knf == 1);
                if (cond.nclnz != 0)
                    for (int32_t i = 1; i <= cond.nclt; ++i) vdim1(i) = 0.0;
                element_stresses(run);
                opening = 0;
                if (opt.knd == 1) decolo(block1, block2, ktac.view(), opening);
                xvtact(w, vuitac.view(), vui.view());
                for (int32_t i = 1; i <= neq; ++i) vut(i) += vui(i);
                for (int64_t i = 1; i <= d; ++i) vutac(i) += vuitac(i);
                for (int64_t i = 1; i <= s; ++i) block1(i) += block2(i);
            }
            int32_t friction = 0;
            if (opt.knf == 1) frotte(ktac.view(), vsig.view(), vcrit.view(), friction, run.reassemble);
            convta(vui.view(), vut.view(), vres.view(), vpj.view(), fnorm, line.iter, line.iconv, run.tol, line.ratio2,
                   line.ratio3, line.ratio1, incr, 1);
            for (int32_t i = 1; i <= neq; ++i) vres(i) = 0.0;
            if (opening == 1 || friction == 1)
                modif6(w, ktac.view(), vres.view(), vsig.view(), vcrit.view(), opening, friction, opt.knf == 1);
            if (penetration == 1) {
                // The part of the increment that peneto removed acts as a
                // force K (vtrav - vui) on the next correction.
                for (int32_t i = 1; i <= neq; ++i) vui(i) = vtrav(i) - vui(i);
                if (matrix.nbloc == 1) lectur(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
                multi(vkgs.view(), vkgd.view(), model::kld.view(), vui.view(), vtrav.view(), keb.view(), neq,
                      frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec);
                for (int32_t i = 1; i <= neq; ++i) vres(i) += vtrav(i);
                settle_and_assemble(run);
            } else if (opening == 1 || run.reassemble == 1) {
                settle_and_assemble(run);
            }
            convta(vui.view(), vut.view(), vres.view(), vpj.view(), fnorm, line.iter, line.iconv, run.tol, line.ratio2,
                   line.ratio3, line.ratio1, incr, 2, watch);
            if (diverged) return false;
            line.counts = count_states(ktac.view(), kinte.view());
            line.substep = substep;
            if (esexe.mexe > 1) {
                imconv(opt.iauto, line);
                afiter(line.iter, 5, 1, line.ratio2, "");
            }
            if (line.iconv == 1) {
                converged = true;
                break;
            }
        }
        if (!converged) {
            if (!last) return false;
            int32_t step = incr;
            afnoco(std::max(run.niterm, 0), step, 31, 1);
            fwrite(eclav.screen, "(//)");
            msgerr("EXTACT", 200, 0, 9999);
        }
        if (esexe.mexe <= 1) imconv(opt.iauto, line);
        if (tact3.point != 0) {
            int32_t lines = 0;
            afmult("EXPTRACINF", lines, 11, 1, 0);
            afvali("DERNPOINTR", tact3.point, 55, 11);
        }
        nultac(block1, vutac.view());
        if (esexe.mexe > 2) imresu();
        if (substep != 1) return true;
        // The next sub-step carries the remaining fraction; none left (to
        // rounding) ends the increment.
        tact1.word(1) = 1.0 - tact1.word(2);
        if (tact1.word(1) <= 1e-12) return true;
        if (line.ratio2 > 0.0)
            for (int32_t i = 1; i <= neq; ++i) vpj(i) += vres(i) / tact1.word(1);
    }
}

// The end of an increment, or of a part of one, for the next: every sliding
// code becomes a stopping candidate, and the stiffness follows the states.
void next_step_states(Run &run) {
    using namespace tact_m;
    if (shift_sliding(ktac.view(), kinte.view())) run.reassemble = 1;
    if (cchar.nchar > 0 && run.reassemble == 1) settle_and_assemble(run);
}

// One increment: its load, its contact sub-steps, its result set.  An
// increment whose sub-steps do not converge is taken again from its start
// in 2, 4 and 8 equal parts, each part an increment of its share of the
// load (the out-of-balance forces of the part before carried over, its
// sliding points tested again for sticking); the last of them that does
// not converge stops the run (message 200).
void increment(Run &run, int32_t incr) {
    using namespace tact_m;
    const int32_t neq = reso.neq, nincr = run.nincr;
    afincr(incr, 5, 5);
    nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vcoel.view(), cont.nsig, vcoel.view());
    // The increment's own load, and the out-of-balance forces the one
    // before left.
    FArray<double> load(std::max(neq, 1)), carried(std::max(neq, 1));
    increment_load(load.view(), vch.view(), vft.view(), vflim.view(), nincr, incr);
    if (incr > 1)
        for (int32_t i = 1; i <= neq; ++i) carried(i) = vres(i);
    ContactStart start;
    start.take(vut.view(), vutac.view(), vsig.view(), ktac.view(), vcoel.view());
    ConvergenceLine line;
    for (int32_t parts = 1;; parts *= 2) {
        bool converged = true;
        for (int32_t part = 1; part <= parts && converged; ++part) {
            for (int32_t i = 1; i <= neq; ++i) vpj(i) = load(i) / parts + (part == 1 ? carried(i) : vres(i));
            converged = substeps(run, incr, 1.0 / parts, parts == kMostParts, line);
            if (converged && part < parts) next_step_states(run);
        }
        if (converged) break;
        report_contact_parts("INCPARTIES", 2 * parts);
        start.put_back(vut.view(), vutac.view(), vsig.view(), ktac.view(), vcoel.view());
        settle_and_assemble(run);
    }

    nultac(vsig.view(), vutac.view());
    if (esexe.mexe == 1 || esexe.mexe == 2) imresu();
    ResultsHeader h;
    inihead(h);
    h.ktab(5) = line.iconv;
    h.ktab(6) = line.iter;
    h.vtab(1) = static_cast<float>(line.ratio2);
    h.vtab(2) = static_cast<float>(line.ratio3);
    h.vtab(3) = static_cast<float>(line.ratio1);
    headen(h, 1, "Increment", incr);
    sotact(nincr, incr);
    next_step_states(run);
    if (esexe.mexe > 1) wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, incr, line.iter, 5, 50, 3);
}

} // namespace

void extact(int32_t nincr, int32_t niterm, int32_t ncond, double tol) {
    using namespace tact_m;
    frep = Frep{};
    tact4.kind = 'C';
    opt = Options{};
    int32_t axi = 0;
    siaxi(model::ktype, model::kpgre, model::kprop, axi);
    if (axi != 0) opt.icod1 = 1;
    frein.cfrein = 0.5;
    tlx.tolaux = -1.0;
    read_values(kPlace, "IAUTO,KNP,KND,KNF", opt.iauto, opt.knp, opt.knd, opt.knf);
    if (opt.iauto == 1) read_values(kPlace, "DALPH", opt.dalph);
    // Without increments there is no factor to read, and no line for them.
    if (cchar.nchar > 0 && nincr > 0)
        read_array(kPlace, "VFT(I),I=1,NCHAR*NINCR", vft.view(), int64_t{cchar.nchar} * nincr);
    read_options(nincr, ncond);
    imptac(nincr, niterm, tol, opt.iauto, opt.knp, opt.knd, opt.knf, opt.dalph, vft.view());
    if (typex.value == 0) return;

    const NormalsAsSlices normals;
    Run run;
    run.nincr = nincr;
    run.niterm = niterm;
    run.tol = tol;
    run.joined = FArray<int32_t>(std::max<int64_t>(point_slots(), 1));
    wlig("e", " ");
    prepare(run);
    for (int32_t incr = 1; incr <= nincr; ++incr) increment(run, incr);
    if (esexe.mexe == 0) imresu();
    if (frep.write_unit != 0) rptact(2, opt.ndp);
    if (esexe.mexe > 0 && nincr > 0) {
        charge(vpj.view(), vtrav.view(), vft.view(), nincr, nincr);
        // The interface elements give reac no force of their own: the forces
        // of their stresses at held nodes come off the load instead.
        interface_support_forces(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                                 model::vprop, model::kdlnc, model::kneq, kinte.view(), model::krepn, model::vrepv,
                                 vpte.view(), int64_t{codl.ndim} * tact2.word(1), vsig.view(), vcore.view(),
                                 kloce.view(), vfe.view(), vint.view(), vtrav.view(), "REAC");
        FArray<double> re(std::max<int64_t>(codl.ndlt, 1));
        reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vut.view(),
             vtrav.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), re.view(),
             vnoli.view(), pint.lpint);
    }
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 5);
    wlig("e", " ");
    verlec();
}

} // namespace voran
