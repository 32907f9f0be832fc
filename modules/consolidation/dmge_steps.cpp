// Module DMGE, time stepping.  A staggered scheme per step of length DT:
//   1. elastic equilibrium K(phi) u = F(t + DT), prescribed values by
//      penalty, phi the current integrity (its equations trivial: 1 phi =
//      phi);
//   2. one Crank-Nicolson step of the integrity equation C dphi/dt + K phi
//      = f, with the damage force f of the start and of the end state:
//        (C + DT/2 K) phi' = (C - DT/2 K) phi + f(u0, phi) + f(u, phi)
//                            + the integrity loads of t + DT,
//      both forces carrying DT/2; then phi' = max(min(phi', phi), 1e-6).
// The two symmetric skyline systems share vkgs; each keeps its factors (on
// its direct-access file with one block in memory) and is factorised again
// only when it changes: the elastic one when the applied condition sets
// change or phi has left 1 somewhere, the integrity one when DT or the
// applied sets change.
#include "modules/consolidation/dmge.hpp"

#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/numbers.hpp"
#include "kernel/text.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/consolidation/damage_law.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

using namespace dmge_m;

// The floor of the integrity: the single-precision 1e-6.
constexpr double kIntegrityFloor = static_cast<double>(1.0e-6f);

// Columns of the condition tables at time index j.
FView<int32_t> activity(int32_t j) { return kcond.view().at(int64_t(j - 1) * options.ncond + 1); }
FView<double> multipliers(int32_t j) { return vcond.view().at(int64_t(j - 1) * options.ncond + 1); }

int32_t per_node() { return codl.ndim + 1; }

// The integrity of node n is DOF n (NDIM + 1).
int32_t integrity_dof(int32_t n) { return n * per_node(); }

// One skyline system of the module: its diagonal, its matrix file (blocks,
// or the factors of the one block in memory).
struct System {
    FView<double> diagonal;
    int32_t unit;
};
System elastic() { return {vfg.view(), frigi.unit1}; }
System integrity() { return {vknd.view(), frigi.unit2}; }

bool one_block() { return matrix.nbloc <= 1; }

// The matrix of option icod into the system, element values from u (none
// when u is empty).
void assemble(const System &s, int32_t icod, FView<double> u) {
    rgdt.icod = icod;
    FArray<double> none(1);
    const FView<double> values = u.size() > 0 ? u : none.view();
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, values, model::vdimp.view(), u.size() > 0 ? 1 : 0,
          fint, s.unit, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(),
          vfe.view(), vdle.view(), vint.view(), none.view(), vnoli.view(), s.diagonal, vkgs.view(), vkgi.view(),
          none.view(), icod);
}

// Factorises the system (and solves v when isolve is 1), pivots untested;
// with one block the factors are kept on the system's file.
void factorise(const System &s, FView<double> v, int32_t isolve) {
    int32_t ipiv = 0;
    sol0(vkgs.view(), s.diagonal, v, model::kld.view(), reso.neq, keb.view(), kpb.view(), s.unit, s.unit,
         matrix.nbloc, matrix.lbloc, matrix.nrec, isolve, ipiv);
    if (one_block()) ecrit(s.unit, 1, vkgs.view(), matrix.lbloc);
}

// Solves v with the factors of the system kept earlier.
void solve(const System &s, FView<double> v) {
    if (one_block()) lectur(s.unit, 1, vkgs.view(), matrix.lbloc);
    resol0(vkgs.view(), s.diagonal, v, model::kld.view(), reso.neq, keb.view(), s.unit, matrix.nbloc, matrix.lbloc,
           matrix.nrec);
}

// vfm = the loads of time index j.
void loads_of(int32_t j) { combined_loads(j, vft.view(), options.npas1, vfg.view(), vfm.view(), "EXDMGE"); }

// Prints (MEXE digit 2) and stores the state u of step `step` at `time`;
// the element results of u are computed when stored or printed, printed by
// group under MEXE digit 3.
void output(ResultsHeader &h, FView<double> u, int32_t step, double time) {
    if (options.mexe(2) == 1)
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), u, model::kimso.view(), ktrav.view());
    if (options.isrc != 0 || options.mexe(3) == 1) {
        rgdt.icod = 77;
        FArray<double> none(1);
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), u,
              none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
              vnoli.view(), vcoel.view(), none.view(), 0, 77);
        if (options.mexe(3) == 1) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    }
    const int32_t nsig = cont.nsig;
    cont.nsig = options.isrc;
    h.vtab(1) = static_cast<float>(time);
    if (ksre(step + 1) > 0) headen(h, 1, "TimeStep", step);
    const StepStorage s{ksre.view(), u, vcoel.view(), vfg.view(), vtrav.view(), tabsp.view(), ktrav.view()};
    sodmge(s, time, step, options.stk_integrity, options.stk_displacements);
    cont.nsig = nsig;
}

void results_heading(double time, int32_t step) {
    fwrite(esexe.listing_unit,
           "(//,30X,'RESULTATS A L''INSTANT',F20.5,'    (PAS DE TEMPS NO:',I6,')',"
           "/,30X,'---------------------',20X,'     ---------------',//)",
           time, step);
}

// The seconds since the previous stopwatch reading, 9 characters.
std::string elapsed_seconds() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    std::string text(9, ' ');
    int32_t l = 0;
    nors(t, 9, text, l);
    return fixed(text, 9);
}

void screen_report(const std::string &text) {
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, "(5X,A72)", fixed(text, 72));
}

void initial_state(ResultsHeader &h) {
    wlig("e", " ");
    headfi(1, "DMGE", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    inihead(h);
    dynir.t0 = dynir.time = vtemps(1);
    // The first step starts from the state INH and INU gave (the stored
    // state of a run this one continues): its damage force at the start is
    // that of those displacements and that integrity, undamaged and
    // unstrained only when neither option was given.
    for (int32_t d = 1; d <= codl.ndlt; ++d) vdum(d) = vpum(d) = vum(d);
    integration_data(vint.view(), kinte.view());
    int32_t ifact = 0;
    pndmge(vfg.view(), 0, vum.view(), vdum.view(), multipliers(1), activity(1), activity(1), 2, ifact);
    loads_of(1);
    if (esexe.mexe > 1) {
        fwrite(esexe.listing_unit, "(1H1,/////,45X,'CONDITIONS INITIALES',/,45X,'--------------------',////)");
        results_heading(dynir.t0, 0);
    }
    output(h, vum.view(), 0, dynir.t0);
    if (eclav.screen != esexe.listing_unit) {
        fwrite(eclav.screen, "(/)");
        screen_report("Initialisations  et  calcul  a  t=0. effectues en " + elapsed_seconds() + " secondes CPU");
    }
}

// The integrity values of the sets applied at j, times the penalty
// coefficient of the integrity system, into its right-hand side vum: the
// penalised diagonal then gives them back.  (The displacement entries of
// that system are not used.)
void prescribe_integrity(int32_t j) {
    int32_t ifact = 0;
    pndmge(vtrav.view(), 0, vum.view(), vum.view(), multipliers(j), activity(j), activity(j), 0, ifact);
}

// One step k (time index k + 1) of length vtemps(k + 1).
struct StepState {
    double dt_previous = 0.0;
    bool integrity_moved = true;
    double elastic_penalty = 0.0, integrity_penalty = 0.0;
};

void step(ResultsHeader &h, StepState &state, int32_t k) {
    const int32_t j = k + 1, nnt = codl.nnt, ndim = codl.ndim, ndlt = codl.ndlt;
    const double dt = vtemps(j);
    dynir.dt = dt;

    // Elastic right-hand side: the loads of the new time; the integrity
    // entries of vdum keep the current integrity.
    loads_of(j);
    for (int32_t n = 1; n <= nnt; ++n)
        for (int32_t d = integrity_dof(n) - ndim; d < integrity_dof(n); ++d) vdum(d) = vfm(d);
    int32_t sets_changed = 0;
    pndmge(vfg.view(), 0, vum.view(), vdum.view(), multipliers(j), activity(j - 1), activity(j), 1, sets_changed);

    // Elastic system.
    const bool rebuild_elastic = sets_changed == 1 || state.integrity_moved;
    int32_t ifact = 0;
    if (rebuild_elastic) {
        assemble(elastic(), 2, vdum.view());
        for (int32_t n = 1; n <= nnt; ++n) vfg(integrity_dof(n)) = 1.0;
        pndmge(vfg.view(), 0, vum.view(), vdum.view(), multipliers(j), activity(j), activity(j), 3, ifact);
        state.elastic_penalty = penal.p;
    } else {
        penal.p = state.elastic_penalty;
    }
    pndmge(vfg.view(), 0, vum.view(), vdum.view(), multipliers(j), activity(j), activity(j), 0, ifact);
    if (rebuild_elastic) {
        factorise(elastic(), vdum.view(), 1);
        io_rewind(frigi.unit3);
        write_real_record(frigi.unit3, vfg.view(), reso.neq, "EXDMGE");
    } else {
        io_rewind(frigi.unit3);
        read_real_record(frigi.unit3, vfg.view(), reso.neq, "EXDMGE");
        solve(elastic(), vdum.view());
    }

    // Integrity system (C + DT/2 K); a step length of 0 makes the ratio not
    // a number, which rebuilds it.
    const bool same_dt = std::fabs((dt - state.dt_previous) / dt) < 1e-10;
    if (!same_dt || sets_changed == 1) {
        comat.a = 0.5 * dt;
        comat.b = 1.0;
        corgt.phase = 0;
        assemble(integrity(), 24, FView<double>());
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t d = integrity_dof(n) - ndim; d < integrity_dof(n); ++d) vknd(d) = 1.0;
        pndmge(vknd.view(), 0, vum.view(), vfg.view(), multipliers(j), activity(j), activity(j), 3, ifact);
        state.integrity_penalty = penal.p;
        pndmge(vknd.view(), 0, vum.view(), vfg.view(), multipliers(j), activity(j), activity(j), 0, ifact);
        factorise(integrity(), FView<double>(), 0);
    }

    // Integrity right-hand side: (C - DT/2 K) phi, the damage forces of the
    // start and of the end of the step, the integrity loads of the new time.
    rgdt.icod = 624;
    comat.a = -0.5 * dt;
    comat.b = 1.0;
    corgt.phase = 1;
    mulns(kinte.view(), vdum.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(),
          vfg.view(), vnoli.view(), 624);
    dmgchr(vpum.view(), vfg.view(), dt);
    dmgchr(vdum.view(), vfg.view(), dt);
    for (int32_t d = 1; d <= ndlt; ++d) vum(d) = 0.0;
    for (int32_t n = 1; n <= nnt; ++n) vum(integrity_dof(n)) = vfg(integrity_dof(n)) + vfm(integrity_dof(n));
    penal.p = state.integrity_penalty;
    prescribe_integrity(j);
    solve(integrity(), vum.view());

    // The integrity never increases and stays above its floor.
    state.integrity_moved = false;
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t s = integrity_dof(n);
        double phi = std::min(vum(s), vdum(s));
        if (phi < kIntegrityFloor) phi = kIntegrityFloor;
        vum(s) = vdum(s);
        vdum(s) = phi;
        if (std::fabs(phi - 1.0) > 1e-10) state.integrity_moved = true;
    }
    for (int32_t d = 1; d <= ndlt; ++d) vpum(d) = vdum(d);
    dynir.time += dt;

    if (esexe.mexe <= 1)
        fwrite(esexe.listing_unit, "(10X,'Pas de temps n0',I4,'  (t = ',F20.5, ')')", k, dynir.time);
    else
        results_heading(dynir.time, k);
    output(h, vdum.view(), k, dynir.time);

    std::string number(4, ' ');
    int32_t l = 0;
    nori(k, 4, number, l);
    screen_report("Pas de temps n0 " + fixed(number, 4) + "  (t = " + fformat1("(1P,1D10.3)", dynir.time) +
                  ") calcule en " + elapsed_seconds() + " secondes CPU");
    state.dt_previous = dt;
}

} // namespace

void dmgchr(FView<double> u, FView<double> f, double dt) {
    typea.name = std::string(8, ' ');
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const std::string &type = model::ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npg = 0;
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln,
               nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npg);
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), codl.ndim, nnel);
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        dlelem(kloce.view(), u, model::vdimp.view(), vdle.view(), ndle);
        dmgfte(model::kprop.view().at(int64_t(g - 1) * ncg + 1), model::vprop.view().at(int64_t(g - 1) * nreal + 1),
               vint.view(), vint.view().at(npg + 1), vint.view().at(int64_t(npg) * (nnel + 1) + 1), vcore.view(),
               vdle.view(), vfe.view(), dt, nnel, ndle, npg);
        if (esdbg.mdbg > 3) {
            fwrite(esexe.listing_unit, "(//,10X,'VECTEUR FORCE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I3,/)", e,
                   rgdt.icod);
            FItems values;
            for (int32_t k = 1; k <= ndle; ++k) values.emplace_back(vfe(k));
            fwrite_items(esexe.listing_unit, "(5X,10E12.5)", values);
        }
        asf(kloce.view(), f, vfe.view(), ndle);
    }
}

void exdmge(int32_t npas1, int32_t ncond) {
    corgt.coupled = 1;
    print_digits(options.mexe.view());
    options.npas1 = npas1;
    options.ncond = ncond;
    kcond.fill(1);
    vcond.fill(1.0);
    for (int32_t n = 1; n <= codl.nnt; ++n) vum(integrity_dof(n)) = 1.0;

    if (typex.value != 1) {
        FItems times;
        for (int32_t j = 1; j <= npas1; ++j) times.emplace_back(vtemps(j));
        fwrite_items(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS',//,10X,10(E12.5))", times);
    }
    ledmge();
    if (typex.value != 1) return;

    ResultsHeader h;
    initial_state(h);
    if (dmge.npas == 0) return;
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, "(/,5X,'Traitement des pas de temps',/)");
    if (esexe.mexe <= 1) fwrite(esexe.listing_unit, "(///)");
    StepState state;
    for (int32_t k = 1; k <= dmge.npas; ++k) step(h, state, k);
    verlec();
    if (esexe.mexe <= 1) fwrite(esexe.listing_unit, "(///)");
}

} // namespace voran
