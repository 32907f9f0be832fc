// One increment of module MECR on its current mesh: the numbering of the
// equations, the integration data, the storage plan, the assembly, the
// factorisation and the solution, the prints, the element results and the
// fracture parameters; the result set of the increment (somecr); the
// reactions of a solved increment, on the mesh of its solution.
//
// The solve goes through the routines of the linear static analysis, which
// work on the model in force: for the time of the solve and of the result
// set, the current mesh is installed as that model (CurrentModelScope) and
// the initial model is given back afterwards, by a stop too.
#include "modules/fracture/mecr.hpp"

#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/numbering.hpp"
#include "modules/fracture/fracture.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace voran {

namespace {

template <class T> FArray<T> copied(FView<T> from, int64_t n) {
    FArray<T> a(std::max<int64_t>(n, 1));
    for (int64_t k = 1; k <= n; ++k) a(k) = from(k);
    return a;
}

// The arrays of one model, as the model in force holds them.
struct ModelArrays {
    FArray<double> vcorg, vdimp, vrepv;
    FArray<int32_t> knte, kpnte, kpgre, kdlnc, kneq, knemm, krepn, kimso, kimrc;
    FArray<std::string> ktype;
    FArray<int64_t> kld;

    // Exchanges these arrays with those of the model in force.
    void swap_with_model() {
        std::swap(vcorg, model::vcorg);
        std::swap(vdimp, model::vdimp);
        std::swap(vrepv, model::vrepv);
        std::swap(knte, model::knte);
        std::swap(kpnte, model::kpnte);
        std::swap(kpgre, model::kpgre);
        std::swap(kdlnc, model::kdlnc);
        std::swap(kneq, model::kneq);
        std::swap(knemm, model::knemm);
        std::swap(krepn, model::krepn);
        std::swap(kimso, model::kimso);
        std::swap(kimrc, model::kimrc);
        std::swap(ktype, model::ktype);
        std::swap(kld, model::kld);
        // Another mesh is in force.
        new_mesh_in_force();
    }
};

// The current mesh of mecr_m as the model in force.  Its slices of the
// three-mesh arrays are copied (the solve does not change them); its whole
// arrays (degree-of-freedom pointers, numbering, prescribed values, frames,
// print selections) are lent, so that the numbering of the solve lands in
// mecr_m, and are given back when the scope ends.
class CurrentModelScope {
  public:
    CurrentModelScope() {
        using namespace mecr_m;
        const int64_t nnm = limtab.nnm, nelm = limtab.nelm, nnt = codl.nnt, nelt = elem.nelt;
        held_.vcorg = copied(vcorgr.at(4 * nnm + 1), 2 * nnt);
        held_.kpnte = copied(kpnter.at(2 * nelm + 3), nelt + 1);
        held_.knte = copied(knter.at(16 * nelm + 1), int64_t{held_.kpnte(nelt + 1)} - 1);
        held_.kpgre = copied(kpgrer.at(2 * nelm + 1), nelt);
        held_.ktype = copied(ktyper.at(2 * nelm + 1), nelt);
        swap_whole_arrays();
        held_.swap_with_model();
    }
    ~CurrentModelScope() {
        held_.swap_with_model();
        swap_whole_arrays();
    }
    CurrentModelScope(const CurrentModelScope &) = delete;
    CurrentModelScope &operator=(const CurrentModelScope &) = delete;

  private:
    // The whole arrays of the current mesh change places with the held ones.
    void swap_whole_arrays() {
        using namespace mecr_m;
        std::swap(held_.kdlnc, kdlncs);
        std::swap(held_.kneq, kneqs);
        std::swap(held_.kld, klds);
        std::swap(held_.knemm, knemms);
        std::swap(held_.vdimp, vdimps);
        std::swap(held_.krepn, krepns);
        std::swap(held_.vrepv, vrepvs);
        std::swap(held_.kimso, kimsos);
        std::swap(held_.kimrc, kimrcs);
    }
    ModelArrays held_;
};

// What the reactions of an increment need once the remeshing has replaced
// the current mesh: the model of the solution, its counts, its integration
// pointers, its solution by equation and its load vector by degree of
// freedom.
struct SolvedIncrement {
    ModelArrays model;
    Codl codl_record;
    Elem elem_record;
    Cond cond_record;
    Reso reso_record;
    FArray<int32_t> kinte;
    FArray<double> solution, loads;
};
std::unique_ptr<SolvedIncrement> solved;

} // namespace

void keep_solved_increment() {
    auto s = std::make_unique<SolvedIncrement>();
    const int64_t nnt = codl.nnt, nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq;
    ModelArrays &m = s->model;
    m.vcorg = copied(model::vcorg.view(), 2 * nnt);
    m.kpnte = copied(model::kpnte.view(), nelt + 1);
    m.knte = copied(model::knte.view(), int64_t{model::kpnte(nelt + 1)} - 1);
    m.kpgre = copied(model::kpgre.view(), nelt);
    m.ktype = copied(model::ktype.view(), nelt);
    m.kdlnc = copied(model::kdlnc.view(), nnt + 1);
    m.kneq = copied(model::kneq.view(), ndlt);
    m.kld = copied(model::kld.view(), neq + 1);
    m.knemm = copied(model::knemm.view(), 2 * nelt);
    m.vdimp = copied(model::vdimp.view(), cond.nclt);
    m.krepn = copied(model::krepn.view(), cond.nrep);
    m.vrepv = copied(model::vrepv.view(), int64_t{cond.nrep} * (codl.ndim - 1));
    m.kimso = copied(model::kimso.view(), nnt);
    m.kimrc = copied(model::kimrc.view(), nelt);
    s->codl_record = codl;
    s->elem_record = elem;
    s->cond_record = cond;
    s->reso_record = reso;
    s->kinte = copied(mecr_m::kinte.view(), 2 * nelt);
    s->solution = copied(mecr_m::vfg.view(), neq);
    s->loads = copied(mecr_m::vtrav.view(), ndlt);
    solved = std::move(s);
}

namespace {

// Time of a step of the solve.
void step_time(const char *label) { print_step_time(label); }

// Steps 5 to 14, the current mesh installed as the model in force.
void solve_installed(int64_t nvkgs) {
    using namespace mecr_m;
    const int32_t listing = esexe.listing_unit;

    // Numbering: the prescribed flags and values of the conditions found on
    // the current mesh.
    konfig(model::knte, model::kpnte, model::kdlnc, ktcl, vtcl, model::kneq, model::kld, model::knemm, kloce,
           model::vdimp);
    const int32_t ndlt = codl.ndlt, neq = reso.neq;

    // Integration data of the current mesh, on a file of its own size.
    if (fint.unit != 0) ficclo(fint.unit);
    fint.unit = 0;
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect != 0) fictrv(3, fint.unit);
    integration_data(vint.view(), kinte.view());

    // Storage plan within vkgs, and a block file of the plan's size.
    plan_mecr_matrix(model::kld.view(), nvkgs);
    print_storage_plan();
    if (matrix.nbloc > 1) {
        if (frigi.unit2 != 0) ficclo(frigi.unit2);
        frigi.unit2 = 0;
        fictrv(3, frigi.unit2);
    }

    assemble_symmetric_skyline({kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim}, 2);
    step_time("Temps CPU pour l'assemblage                 :");

    // The loads by degree of freedom kept for the result set and the
    // reactions; the right-hand side packed to the equations.
    for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = vfg(i);
    focond(vfg.view(), vfg.view(), model::kneq.view(), ndlt);
    if (cond.nclnz > 0)
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vflim(i);

    // A mechanism stops the run rather than give a meaningless solution,
    // as in the linear statics.
    auto resou = [&](int32_t iopt) {
        int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(),
                       kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                       tab_mul::vaval.view());
    };
    int32_t policy = 0;
    int_sol::getpiv(policy);
    int_sol::setpiv(1);
    resou(0);
    int_sol::setpiv(policy);
    step_time("Temps CPU pour la triangularisation         :");
    resou(1);
    step_time("Temps CPU pour la resolution                :");

    fwrite(listing, "('1'//)");
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vfg.view(), model::kimso.view(),
          ktrav.view());

    FArray<double> none(1);
    auto element_pass = [&](FView<double> target, int32_t icod) {
        rgdt.icod = icod;
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vfg.view(),
              none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
              vnoli.view(), target, none.view(), 0, icod);
    };
    element_pass(vcoel.view(), 7);
    print_element_groups(vcoel.view(), mecr_m::vcont.view(), ktrav.view());
    element_pass(vdefo.view(), 712);
    modist(vdefo.view(), model::ktype, elem.nelt, cont.nsig, cont.ncomp, codl.ndim, 1);
    print_step_time("Temps CPU pour le calcul des deformations    ", "          et des contraintes aux noeuds     :");

    const RiceArgs args{model::vcorg.view(), vcoel.view(), vdefo.view(), vcone.view(), model::knte.view(),
                        model::kpnte.view(), model::ktype.view(), model::kpgre.view(), kni.view(), kpni.view(),
                        numv.view(), vfg.view(), model::vdimp.view(), model::kdlnc.view(), model::kneq.view()};
    int32_t ierr = 0;
    expara(args, model::vprop.view(), model::kprop.view(), kliai.view(), vdfsg.view(), ierr);
    step_time("Temps CPU pour le calcul des parametres     :");
}

} // namespace

void solve_increment(int64_t nvkgs, ResultsHeader &header, int32_t count) {
    CurrentModelScope current;
    solve_installed(nvkgs);
    keep_fracture_parameters();
    // Kept before the result set, which turns vtrav from the loads into the
    // nodal solution.
    if (esexe.mexe > 2 && activ.nrem() >= 1) keep_solved_increment();
    headen(header, 1, "LoadingCase", activ.incr());
    using namespace mecr_m;
    const int64_t nnm = limtab.nnm;
    somecr({vfg.view(), model::vdimp.view(), vcoel.view(), model::kneq.view(), vtrav.view(), model::krepn,
            model::vrepv, vcorgr.at(4 * nnm + 1), model::kdlnc, model::kpnte.view(), model::knte.view(),
            model::kpgre.view(), model::ktype.view(), model::kprop.view(), model::vprop.view(), tabsp.view(),
            ktrav.view()},
           count);
}

void increment_reactions() {
    if (!solved) return;
    SolvedIncrement &s = *solved;
    // The counts of the mesh in force come back with it.
    const Codl codl_now = codl;
    const Elem elem_now = elem;
    const Cond cond_now = cond;
    const Reso reso_now = reso;
    struct Installed {
        SolvedIncrement &s;
        const Codl &c;
        const Elem &e;
        const Cond &k;
        const Reso &r;
        ~Installed() {
            s.model.swap_with_model();
            codl = c;
            elem = e;
            cond = k;
            reso = r;
        }
    };
    s.model.swap_with_model();
    codl = s.codl_record;
    elem = s.elem_record;
    cond = s.cond_record;
    reso = s.reso_record;
    const Installed installed{s, codl_now, elem_now, cond_now, reso_now};
    using namespace mecr_m;
    FArray<double> reactions(std::max(cond.nclt, 1));
    reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
         model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, s.kinte.view(),
         s.solution.view(), s.loads.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(),
         vdle.view(), reactions.view(), vnoli.view(), pint.lpint);
}

void forget_solved_increment() { solved.reset(); }

// ---------------------------------------------------------------------------
// The result set of an increment.

namespace {

void put_ints(BigEndianWriter &w, FView<int32_t> v, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) w.put_i4(v(k));
}

void write_record(BigEndianWriter &w) {
    resu_record(w.bytes());
    w.clear();
}

void write_title_and_count(BigEndianWriter &w, const char *name, int32_t count) {
    w.put_text(std::string("REAL*4    ") + name, 40);
    write_record(w);
    w.put_i4(count);
    write_record(w);
}

} // namespace

void somecr(const IncrementResults &r, int32_t count) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, ndlt = codl.ndlt, nelt = elem.nelt;
    BigEndianWriter w;
    if (count <= 1) {
        w.put_i4(1);
        write_record(w);
    }

    // The nodal solution: a degree of freedom without equation has no value
    // in the solution nor in the prescribed values, and is written as 0.
    complete_nodal_vector(r.vfg, r.vdimp, r.kneq, r.vtrav, ndlt);
    if (cond.nrep != 0) trafor(r.vtrav, r.krepn, r.vrepv, r.kdlnc, codl, 2);

    w.put_i4(nnt);
    w.put_i4(ndim);
    write_record(w);
    for (int64_t k = 1; k <= int64_t{ndim} * nnt; ++k) w.put_r4(to_real4(r.vcorg(k)));
    write_record(w);
    w.put_i4(nelt);
    w.put_i4(elem.ngrpe);
    write_record(w);
    put_ints(w, r.kpnte, int64_t{nelt} + 1);
    write_record(w);
    put_ints(w, r.knte, int64_t{r.kpnte(nelt + 1)} - 1);
    write_record(w);
    for (int32_t e = 1; e <= nelt; ++e) w.put_text(r.ktype(e), 8);
    write_record(w);
    put_ints(w, r.kpgre, nelt);
    write_record(w);
    put_ints(w, r.kdlnc.view(), int64_t{nnt} + 1);
    write_record(w);
    write_title_and_count(w, "DEPLA", ndlt);
    for (int32_t i = 1; i <= ndlt; ++i) w.put_r4(to_real4(r.vtrav(i)));
    write_record(w);

    pargrp(r.vtrav, r.tabsp, r.ktrav, 0, 1);

    const int64_t nvalues = int64_t{cont.nsig} * nelt;
    if (nvalues > INT32_MAX) gsterr("SOMECR", 9999, 1);
    write_title_and_count(w, "CONTR", static_cast<int32_t>(nvalues));
    for (int64_t k = 1; k <= nvalues; ++k) w.put_r4(to_real4(r.vcoel(k)));
    write_record(w);

    siggrp(r.vcoel, r.tabsp, 1);
}

} // namespace voran
