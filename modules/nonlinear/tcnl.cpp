// Module TCNL: driver, records and option lines, the set-up of the
// integration data and of the initial contact and material states, the
// increment loop with its result sets, and the module end (restart file,
// reactions, the stop with message 200 after an increment that did not
// converge).  The sub-steps and iterations of one increment and the solver
// services are in tcnl_increment.cpp.
//
// The stiffness is the elastic one of the solids (initial-stress method,
// IMET 1, or the whole-increment residual of option MIP, IMET 101) with the
// interface states of the last settling; it is factorised again only when a
// contact state, a phase or a damage growth asks for it.
#include "modules/nonlinear/tcnl.hpp"

#include "families/solids/duvu_element.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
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
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "modules/nonlinear/tact.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace tcnl_m {

void release_all() {
    for (auto *a : {&kloce, &kinte1, &kinte2, &ktrav, &keb, &kpb, &ktac}) a->deallocate();
    for (auto *a : {&vcore, &vke,  &vfe,  &vdle,  &vint,  &vcone, &vui,   &vuj,   &vut,   &vtrav, &vpj,
                    &vplas, &vres, &vch,  &vft,   &vcoel, &vcont, &vkgd,  &vkgd1, &vnoli, &vnlg,  &vpte,
                    &valph, &vsig, &vcrit, &vdut, &vutac, &vuitac, &vdim1, &vkgs, &vflim})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace tcnl_m

namespace {

const RecordPlace kPlace{"TCNL"};
// The most equal parts a failed increment is taken again in.
constexpr int32_t kMostParts = 8;
constexpr std::size_t kNameWidth = 256;
// The nodes of option PRC: the room of record preco.
constexpr int32_t kMaxPrecoNodes = 5000;

int64_t point_slots() { return int64_t{tact2.word(1)} * tact2.word(12); }
int64_t stress_values() { return int64_t{tact2.word(2)} * tact2.word(12); }

void allocate(int32_t nincr) {
    using namespace tcnl_m;
    const bool skyline = types::isolv == 0;
    const int64_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt, nelt = elem.nelt, nnel = elem.nnel;
    const int64_t ndle = asse.ndle, nce = cont.nsig, ncn = cont.ncomp, npi = pint.npg_max, neq = reso.neq;
    const int64_t nclt = cond.nclt, nchar = cchar.nchar, pv = pinl.value;
    const int64_t n = point_slots(), s = stress_values(), d = tact2.word(15), slots = tact2.word(1);
    fresh_array(kloce, ndle);
    fresh_array(vcore, ndim * nnel);
    fresh_array(vke, 2 * ndle * ndle);
    fresh_array(vfe, ndle);
    fresh_array(vdle, ndle);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte1, 2 * nelt);
    fresh_array(kinte2, 2 * nelt);
    // The interface elements' local stresses (2 NDIM per point) pass
    // through the element's result array too.
    fresh_array(vcone, std::max<int64_t>(nce, tact2.word(2)));
    fresh_array(vui, neq);
    fresh_array(vuj, neq);
    fresh_array(vut, neq);
    fresh_array(vtrav, std::max({2 * ndim * nnt, ndlt, nce * nelt, neq}));
    fresh_array(vpj, std::max({2 * ndlt, nelt * npi, neq}));
    fresh_array(vplas, nelt * pv);
    fresh_array(vres, neq);
    fresh_array(vch, neq * nchar);
    fresh_array(vft, nchar * nincr);
    fresh_array(vcoel, nce * nelt);
    fresh_array(vcont, nnt * ncn);
    fresh_array(ktrav, std::max({nelt, ndlt, nclt, 2 * nnt}));
    fresh_array(vkgd, skyline ? 2 * neq : 1);
    fresh_array(vkgd1, skyline ? neq : 1);
    fresh_array(keb, skyline ? 501 : 1);
    fresh_array(kpb, skyline ? 500 : 1);
    // The residual loop of the solids puts the element's total
    // displacements after its state vector.
    const int64_t totals = std::max(nnel * ndim, ndle);
    fresh_array(vnoli, std::max({pv + totals, slots * ndle, 2 * ndim * npi + 4 * nce}));
    fresh_array(vnlg, nelt);
    fresh_array(vpte, nelt * pv);
    fresh_array(ktac, 2 * n);
    fresh_array(valph, n);
    fresh_array(vsig, 3 * s);
    fresh_array(vcrit, n);
    fresh_array(vdut, ndim * n);
    fresh_array(vutac, d);
    fresh_array(vuitac, d);
    fresh_array(vdim1, nclt);
    fresh_array(vflim, cond.nclnz != 0 ? neq : 1);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nce * nelt}));
}

void close_module_units() {
    for (int32_t *u : {&frigi.unit1, &frigi.unit2, &fint.unit, &fint.unit2, &frep.read_unit, &frep.write_unit})
        if (*u > 0) {
            ficclo(*u);
            *u = 0;
        }
}

// The groups whose laws TCNL cannot compute as DUVU does, refused, the
// group named, before anything is computed: the secant law 83 (variant 2
// of the group scan: DUVU's total-load execution of its own), model 94
// (variant 3: DUVU stops on it with the text of message 505), and the
// inclusions of model 43 and of the toolbox, whose stresses DUVU takes out
// and back around every increment, a pass TCNL has not.
void refuse_laws_tcnl_cannot_take(int32_t variant) {
    std::vector<char> seen(std::size_t(elem.ngrpe) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[std::size_t(g)]) continue;
        seen[std::size_t(g)] = 1;
        int32_t continuum = 0, beam = 0, bar = 0;
        family_indicators(family_of_type(model::ktype(e), "BLTCNL"), continuum, beam, bar);
        if (continuum != 1) continue;
        const FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1);
        const FView<double> vprop = model::vprop.view().at(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1);
        const int32_t imod = kprop(1);
        if (variant == 2 && imod == 83) refuse_group_law("BLTCNL", g, imod, "LOISECANTE", "IMOD", imod);
        if (variant == 3 && imod == 94) refuse_group_law("BLTCNL", g, imod, "MSGERR505", "IMOD", imod);
        if (group_has_inclusions(kprop, vprop)) refuse_group_law("BLTCNL", g, imod, "SANSINCLUS", "IMOD", imod);
    }
}

} // namespace

void bltcnl() {
    plas.imet = 1;
    bdatnl();
    plas.npg = pint.npg_max;
    int32_t mexe = 0, nincr = 0, niterm = 0;
    double tol = 0.0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kPlace, "NINCR,NITERM,TOL", nincr, niterm, tol);
    check_tolerance("TCNL", "BLTCNL", "TOL", tol);
    if (cond.nclnz != 0 && nincr > 1) msgerr("BLTCNL", 506, 1, 9999);
    if (nincr < 0 || (cchar.nchar > 0 && int64_t{nincr} * cchar.nchar > INT32_MAX)) ervali("BLTCNL", "NINCR", nincr);
    check_step_count("TCNL", "BLTCNL", "NINCR", nincr);
    plas.nincr = nincr;
    plas.niter = niterm;

    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    look_ahead_for_mul_lines("TCNL", "BLTCNL");

    aftimo("TITMODTCNL", "TCNL", 4, 1);
    refuse_dilatancy_in_3d("BLTCNL");
    close_units_of_the_previous_module();
    try {
        sigz.ltable = 0;
        tact2.word(14) = 2 * codl.ndim * tact2.word(1);
        tact2.word(15) = tact2.word(14) * tact2.word(12);
        int32_t variant = 1;
        calgor(model::kprop.view(), model::vprop.view(), model::ktype.view(), model::kpgre.view(), plas.imet,
               variant);
        refuse_laws_tcnl_cannot_take(variant);
        if (tvplas.nvar <= 3) tvplas.nvar = 4;
        // With a group of material model 28 the state holds the kinematic
        // state of the points, as in DUVU.
        const int64_t kinematic =
            kinematic_state_needed(model::kprop.view(), elem.ngrpe) ? int64_t{kKinematicWords} * pint.npg_max : 0;
        const int64_t pv = int64_t{pint.npg_max} * tvplas.nvar + 2 * int64_t{cont.nsig} + kinematic;
        const int64_t all = pv * std::max(elem.nelt, 1);
        if (pv > INT32_MAX || all > INT32_MAX) array_allocation_failed(all, sizeof(double));
        pinl.value = static_cast<int32_t>(pv);
        lvec.lbuf = static_cast<int32_t>(all);
        // The matrix is symmetric: a flag left at 1 by an earlier module
        // would double the sparse pattern and have the skyline assembly
        // write a lower triangle.
        asse.nsym = 0;
        if (types::isolv == 0) rebuild_skyline_pointers("BLTCNL");
        allocate(nincr);
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        matrix.nbloc = 500;
        if (types::isolv == 0) {
            gesma1(1, 2, model::kld.view(), tcnl_m::keb.view(), tcnl_m::kpb.view(), matrix.nbloc);
            fresh_array(tcnl_m::vkgs, matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc});
        } else {
            fresh_array(tcnl_m::vkgs, 1);
        }
        frigi.unit1 = frigi.unit2 = fint.unit = fint.unit2 = 0;
        fictrv(3, frigi.unit1);
        fictrv(3, frigi.unit2);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect != 0) {
            fictrv(3, fint.unit);
            fictrv(3, fint.unit2);
        }
        extcnl(reso.neq, nincr, tol);
        asse.nsym = 0;
        carmat(1, 1, 2, asse.nsym, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        tcnl_m::release_all();
        throw;
    }
    close_module_units();
    tcnl_m::release_all();
}

namespace {

void open_restart(int32_t age, int32_t &unit, int32_t kind) {
    std::string name(kNameWidth, ' ');
    if (unit > 0) ficclo(unit);
    unit = 0;
    // ficndo refuses a file this run reads or holds open (the INI file
    // among them), which the writing would empty.
    ficndo(2, age, unit, name);
    if (esexe.mexe > 0) affrst(name, kind);
}

void read_prc(TcnlSettings &s) {
    const RecordPlace place{"TCNL", "PRC "};
    int32_t nn = 0;
    read_values(place, "NN", nn);
    if (nn > kMaxPrecoNodes) {
        lwrite(6, std::string("LE NOMBRE DE NOEUDS POUR PRC EST LIMITE A 5000"));
        stop_at_once({});
    }
    if (nn < 0) ervali("EXTCNL", "NN", nn);
    FArray<int32_t> nodes(std::max(nn, 1));
    FRefs list, values;
    for (int32_t i = 1; i <= nn; ++i) list.push_back(nodes(i));
    for (int32_t i = 1; i <= nn; ++i) values.push_back(preco.values(i + 1 + nn));
    read_record(place, "KPRECO(I) I=1,NN - LISTE NDS", list);
    read_record(place, "VPRECO(I+1+NN),I=1,NN", values);
    for (int32_t i = 1; i <= nn; ++i) preco.values(i + 1) = nodes(i);
    preco.values(1) = nn;
    preco.in_force = 1;
    s.nn = nn;
}

void read_act() {
    const int32_t ngrpe = elem.ngrpe;
    if (int64_t{ngrpe} + 1 > murta.words.size()) ervali("EXTCNL", "NGRPE", ngrpe);
    murta.words(1) = 1;
    read_array(RecordPlace{"TCNL", "ACT "}, "KACTIV(I),I=1,NGRPE", murta.words.at(2), ngrpe);
}

void read_options(TcnlSettings &s, int32_t axi) {
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "NDP") {
            s.ndp = 1;
        } else if (word == "INI") {
            open_restart(1, frep.read_unit, 2);
        } else if (word == "TLX") {
            read_values(RecordPlace{"TCNL", "TLX "}, "TOLAUX", tlx.tolaux);
            check_tolerance("TCNL", "EXTCNL", "TOLAUX", tlx.tolaux);
            afflbl(2);
            aftitr("OPTIONTLX", 11, 1, " ");
            afvalr("PARAMTLX", tlx.tolaux, 55, 11);
            afflbl(2);
        } else if (word == "STK") {
            open_restart(3, frep.write_unit, 1);
        } else if (word == "DPL") {
            stok.kind = 3;
        } else if (word == "DTO") {
            s.dto = 1;
        } else if (word == "MIP") {
            plas.imet = 101;
        } else if (word == "ACC") {
            read_values(RecordPlace{"TCNL", "ACC "}, "CFREIN", frein.cfrein);
        } else if (word == "ACT") {
            read_act();
        } else if (word == "PRC") {
            read_prc(s);
        } else if (word == "ITG") {
            read_values(RecordPlace{"TCNL", "ITG "}, "ICOD1", s.icod1);
            s.itg = true;
            if (s.icod1 != 1 && s.icod1 != 11) {
                s.icod1 = axi != 0 ? 1 : 11;
                lwrite(eclav.screen, std::string("mauvaise valeur de ICOD1 :"));
                lwrite(eclav.screen, std::string("  ---> ICOD1 remis a "), s.icod1);
            }
        } else if (word == "STG") {
            read_values(RecordPlace{"TCNL", "STG "}, "ITERP,JRIG", s.iterp, s.jrig);
        } else if (word == "MUL") {
            // The driver has read the record already, with its own check.
            if (data_record_follows()) {
                int32_t ignd = 0, iio = 0;
                read_values(RecordPlace{"TCNL", "MUL "}, "IGND,IIO", ignd, iio);
            }
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

// The elements' answers to the option code of rgdt word 1 over the second
// integration table: results of `u` into `into`, added (mode 1) or
// replacing (mode 0).
void element_pass(int32_t icod, FView<double> u, FView<double> into, int32_t mode) {
    using namespace tcnl_m;
    double work[2] = {0.0, 0.0};
    rgdt.icod = icod;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), u, vplas.view(),
          pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(),
          into, FView<double>(work, 2), mode, rgdt.icod);
}

void constitutive_pass(InitialPass pass = InitialPass::every_group) {
    using namespace tcnl_m;
    rgdt.icod = 74;
    inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, fint.unit2,
           kinte2.view(), vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg,
           vcore.view(), kloce.view(), vdle.view(), vke.view(), vfe.view(), rgdt, pass);
}

void copy(FView<double> from, FView<double> to, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) to(i) = from(i);
}

void prepare(TcnlRun &run) {
    using namespace tcnl_m;
    const TcnlSettings &s = run.s;
    const int32_t neq = reso.neq, nelt = elem.nelt;
    const int64_t sv = stress_values();
    wlig("e", " ");
    ResultsHeader h;
    results_file_head("TCNL", 0);
    inihead(h);
    sores1("TCNL", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // Without ITG the stiffness of the elastic groups of shapes whose
    // reduced rule leaves modes of no energy takes the full rule, as in
    // TACT; the stresses, states and residuals keep the points of the
    // default code (nolint word 1) in every group.
    FArray<int32_t> codes = s.itg ? FArray<int32_t>() : full_rule_groups(s.icod1, true);
    rgdt.icod = s.icod1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(), fint.unit,
           pint.lpint, fint.nrec_block, rgdt.icod, nullptr, codes.view());
    rgdt.icod = s.icod2;
    nolint.icod = s.icod2;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
           fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod);
    // The initial stresses of the load cases come first, as in DUVU: the
    // initial material state starts from them, and the laws fitted on a
    // triaxial test (models 78, 79, 81) take their moduli from them.
    sigz.initial_stress = 0;
    if (cchar.nchar > 0)
        calvch(model::kneq, neq, vpj.view(), vch.view(), vcoel.view(), vtrav.view(), sigz.initial_stress);
    noli.initial_stress = sigz.initial_stress;
    if (sigz.initial_stress == 1) element_pass(73, vui.view(), vcoel.view(), 0);
    if (frep.read_unit == 0)
        initac(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre, ktac.view(), model::kprop);
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + codl.ndim));
    reptac(model::knte, model::kpnte, model::ktype, kinte1.view(), model::vcorg, vcore.view(), vplas.view(),
           pinl.value);
    if (sigz.initial_stress == 1) {
        for (int64_t i = 1; i <= sv; ++i) vsig(i) = 0.0;
        conini(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, kinte1.view(), fint.unit,
               pint.lpint, vint.view(), vplas.view(), pinl.value, vcoel.view(), vcone.view(), ktac.view(),
               vsig.at(sv + 1));
        for (int64_t i = 1; i <= sv; ++i) vsig(i) += vsig(sv + i);
    }
    // The laws' initial state, from the initial stresses of the load cases:
    // a law whose hardening starts from the stress (Cam-Clay without pc0,
    // model 49) had the zero stress before them and stopped.
    if (frep.read_unit == 0) constitutive_pass();
    if (frep.read_unit != 0) {
        ContactState state;
        state.vut = vut.view();
        state.vtrav = vtrav.view();
        state.vcoel = vcoel.view();
        state.vplas = vplas.view();
        state.vsig = vsig.view();
        state.vnlg = vnlg.view();
        state.vutac = vutac.view();
        state.ktac = ktac.view();
        state.vres = vres.view();
        rptcnl(state, 1, s.ndp);
        for (int64_t i = 1; i <= int64_t{cont.nsig} * nelt; ++i) vcoel(i) += vtrav(i);
    } else {
        regtac(ktac.view(), tact2.word(1), tact2.word(12), vnlg.view(), model::ktype, 0);
    }
    if (matini.per_increment == 1 || matini.per_increment == 2) constitutive_pass(InitialPass::repeating_groups);
    // The forces of the non-zero prescribed values (one increment only)
    // come with the first assembly, as in TACT.
    if (cond.nclnz != 0) tcnl_assemble(vnlg.view(), cchar.nchar > 0 ? 1 : 2);
    else if (cchar.nchar > 0) tcnl_assemble(vnlg.view());
    run.reassemble = 1;
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
    bfgs.incr = 1;
}

double squared_norm(FView<double> v, int32_t n) {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += v(i) * v(i);
    return s;
}

// The element results of the total displacements into vtrav: the stored
// stresses, then the elements' output pass.
void output_results() {
    using namespace tcnl_m;
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    copy(vcoel.view(), vtrav.view(), n);
    element_pass(72, vut.view(), vtrav.view(), 0);
}

void print_increment_results(const TcnlRun &run) {
    afflbl(1);
    afvali("NBRITERPLA", run.plastic_iterations, 55, 11);
    afflbl(1);
    tcnl_print_results();
}

// The end of an increment, or of a part of one, for the next: sliding
// points become stopping candidates, and the stiffness follows the states.
void next_step_states(TcnlRun &run) {
    using namespace tcnl_m;
    if (shift_sliding(ktac.view(), kinte1.view())) run.reassemble = 1;
    if (run.reassemble == 1) tcnl_refresh(vtrav.view());
}

// What an increment starts from, so that an increment that fails is taken
// again from it in parts: the contact state, the element state vectors,
// the settings the freezing rule may change, the values of option PRC.
struct IncrementStart {
    ContactStart contact;
    FArray<double> plas_states;
    TcnlSettings settings;
    int32_t prc_in_force = 0, prc_applied = 0, damage = 0;

    void take(const TcnlRun &run) {
        using namespace tcnl_m;
        contact.take(vut.view(), vutac.view(), vsig.view(), ktac.view(), vcoel.view());
        plas_states = vplas;
        settings = run.s;
        prc_in_force = preco.in_force;
        prc_applied = preco.applied;
        damage = damd.value;
    }
    // Back to the start, with the stiffness of its states.
    void put_back(TcnlRun &run) const {
        using namespace tcnl_m;
        contact.put_back(vut.view(), vutac.view(), vsig.view(), ktac.view(), vcoel.view());
        vplas = plas_states;
        run.s = settings;
        preco.in_force = prc_in_force;
        preco.applied = prc_applied;
        damd.value = damage;
        run.reassemble = 1;
        tcnl_refresh(vtrav.view());
    }
};

// End of increment: print, result set, output options; the output passes
// leave no trace in the stored element states.
void end_of_increment(TcnlRun &run, int32_t incr) {
    using namespace tcnl_m;
    const int64_t nstate = int64_t{pinl.value} * elem.nelt;
    copy(vplas.view(), vpte.view(), nstate);
    output_results();
    FArray<double> none(1);
    Rgdt shells = rgdt;
    shells.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vut.view(),
           vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           vnoli.view(), vtrav.view(), none.view(), 0, shells);
    sorpmf(vtrav.view(), model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vcone.view());
    nultac(vsig.view(), vutac.view());
    if (esexe.mexe == 1 || esexe.mexe == 2) print_increment_results(run);

    ResultsHeader h;
    inihead(h);
    h.ktab(5) = run.iconv;
    h.ktab(6) = bfgs.iter;
    h.vtab(1) = static_cast<float>(run.ratio2);
    h.vtab(2) = static_cast<float>(run.ratio3);
    h.vtab(3) = static_cast<float>(run.ratio1);
    headen(h, 1, "Increment", incr);
    sotcnl(vtrav.view(), vplas.view(), vut.view(), vpj.view(), ktac.view(), ktrav.view(), tabsp.view(), run.nincr,
           incr);
    if (run.s.dto == 1) {
        const int64_t n = int64_t{cont.nsig} * elem.nelt;
        for (int64_t i = 1; i <= n; ++i) vtrav(i) = 0.0;
        element_pass(712, vut.view(), vtrav.view(), 0);
        siggrp(vtrav.view(), tabsp.view(), 2);
    }
    if (stok.kind == 3) {
        ContactWork w = tcnl_contact_work();
        sordpl(w, kinte2.view(), vut.view(), vplas.view(), vtrav.view(), ktrav.view(), ktac.view(), tabsp.view());
    }
    copy(vpte.view(), vplas.view(), nstate);

    next_step_states(run);
    const int32_t shown = run.iconv == 1 ? bfgs.iter : bfgs.iter - 1;
    if (esexe.mexe > 1) wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, incr, shown, 5, 50, 3);
}

// The increments; returns the stop code (200 after an increment that did
// not converge).
int32_t increments(TcnlRun &run) {
    using namespace tcnl_m;
    const int32_t neq = reso.neq, nincr = run.nincr;
    for (bfgs.incr = 1; bfgs.incr <= nincr; ++bfgs.incr) {
        const int32_t incr = bfgs.incr;
        if (incr == 1 && matini.tangent > 0) run.reassemble = 1;
        int32_t activated = 0;
        calact(activated);
        // A group whose phase begins at this increment takes its initial
        // state now (the start of the run left it out).
        if (matini.per_increment == 1 || (matini.per_increment == 2 && damd.value == 1) || activated == 1) {
            run.reassemble = 1;
            constitutive_pass(InitialPass::repeating_groups);
        }
        if (activated == 1 || run.reassemble == 1) {
            run.reassemble = 1;
            tcnl_refresh(vnlg.view());
        }
        afincr(incr, 5, 5);
        tact4.kind = 'C';
        nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
        // The increment's own load, and the residual of the increment before
        // (the first increment of a module taken up from a restart file
        // carries the one the stopped module left).
        FArray<double> load(std::max(neq, 1)), carried(std::max(neq, 1));
        increment_load(load.view(), vch.view(), vft.view(), vflim.view(), nincr, incr);
        if (incr > 1 || frep.read_unit != 0)
            for (int32_t i = 1; i <= neq; ++i) carried(i) = vres(i);
        // The values of option PRC come whole with the increment: it is
        // taken whole only.
        const int32_t most = run.s.nn > 0 ? 1 : kMostParts;
        IncrementStart start;
        if (most > 1) start.take(run);
        for (int32_t parts = 1;; parts *= 2) {
            bool converged = true;
            for (int32_t part = 1; part <= parts && converged; ++part) {
                for (int32_t i = 1; i <= neq; ++i) {
                    vuj(i) = 0.0;
                    vpj(i) = load(i) / parts + (part == 1 ? carried(i) : vres(i));
                }
                double r0 = squared_norm(vpj.view(), neq);
                if (run.s.nn > 0)
                    for (int32_t i = 1; i <= run.s.nn; ++i) r0 += std::pow(preco.values(run.s.nn + 1 + i), 2);
                r0 = std::sqrt(r0);
                tact1.word(1) = 1.0;
                tact1.word(2) = 0.0;
                converged = tcnl_increment(run, incr, r0, 1.0 / parts, parts == most);
                // The last way the increment is taken ends it at a part that
                // does not converge.
                if (parts == most && run.iconv == 0 && bfgs.iter == run.niterm + 1) break;
                if (converged && part < parts) next_step_states(run);
            }
            if (converged || parts == most) break;
            report_contact_parts("INCPARTIES", 2 * parts);
            start.put_back(run);
        }
        end_of_increment(run, incr);
        if (run.iconv == 0 && bfgs.iter == run.niterm + 1) return 200;
    }
    return 0;
}

} // namespace

// neq is the number of equations of the numbering in force, reso word 1,
// which the work arrays were sized from.
void extcnl([[maybe_unused]] int32_t neq, int32_t nincr, double tol) {
    using namespace tcnl_m;
    TcnlRun run;
    run.nincr = nincr;
    run.niterm = plas.niter;
    run.tol = tol;
    run.joined = FArray<int32_t>(std::max<int64_t>(int64_t{tact2.word(1)} * tact2.word(12), 1));
    TcnlSettings &s = run.s;
    frep = Frep{};
    stok.kind = 0;
    murta.words(1) = 0;
    preco.in_force = preco.applied = 0;
    frein.cfrein = 0.5;
    tlx.tolaux = -1.0;
    int32_t axi = 0;
    siaxi(model::ktype, model::kpgre, model::kprop, axi);
    s.icod1 = s.icod2 = axi == 1 ? 1 : 11;

    read_values(kPlace, "IAUTO,KNP,KND,KNF", s.iauto, s.knp, s.knd, s.knf);
    if (s.iauto == 1) read_values(kPlace, "DALPH", s.dalph);
    // The record is one line even when it holds no factor.
    if (int64_t{cchar.nchar} * nincr > 0)
        read_array(kPlace, "VFT(I),I=1,NCHAR*NINCR", vft.view(), int64_t{cchar.nchar} * nincr);
    else
        read_record(kPlace, "VFT(I),I=1,NCHAR*NINCR", FRefs{});
    read_options(s, axi);
    imptac(nincr, run.niterm, tol, s.iauto, s.knp, s.knd, s.knf, s.dalph, vft.view());
    if (typex.value == 0) return;

    prepare(run);
    const int32_t stop = increments(run);
    if (esexe.mexe == 0) {
        output_results();
        print_increment_results(run);
    }
    if (frep.write_unit != 0) {
        ContactState state;
        state.vut = vut.view();
        state.vtrav = vtrav.view();
        state.vcoel = vcoel.view();
        state.vplas = vplas.view();
        state.vsig = vsig.view();
        state.vnlg = vnlg.view();
        state.vutac = vutac.view();
        state.ktac = ktac.view();
        state.vres = vres.view();
        rptcnl(state, 2, s.ndp);
    }
    if (esexe.mexe > 0 && nincr > 0) {
        charge(vpj.view(), vtrav.view(), vft.view(), nincr, nincr);
        // The interface elements give reac no force of their own: the forces
        // of their stresses at held nodes come off the load instead (their
        // normals head each element's state block).
        interface_support_forces(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                                 model::vprop, model::kdlnc, model::kneq, kinte1.view(), model::krepn, model::vrepv,
                                 vplas.view(), pinl.value, vsig.view(), vcore.view(), kloce.view(), vfe.view(),
                                 vint.view(), vtrav.view(), "REAC");
        FArray<double> re(std::max<int64_t>(codl.ndlt, 1));
        reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte1.view(), vut.view(),
             vtrav.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), re.view(),
             vnoli.view(), pint.lpint);
    }
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 5);
    wlig("e", " ");
    verlec();
    if (types::iio == 1) {
        ficclo(stofac::mfacr);
        ficclo(stofac::mfaci);
    }
    if (stop != 200) return;
    int32_t step = bfgs.incr;
    afnoco(run.niterm, step, 31, 1);
    fwrite(eclav.screen, "(//)");
    msgerr("EXTCNL", 200, 0, 9999);
}

} // namespace voran
