// Module MCCB: the execution routine, the energy test and the stress pass.
// Step k goes from time t(k-1) to t(k) = t0 + the lengths of steps 1 to k:
// the nodal fields of time k + 1 go to the elements through the second and
// third gathered vectors, the loads take their multipliers of time k + 1,
// the prescribed values change by their set's change of multiplier (at the
// first iteration only), and full Newton iterations
//   K_T(u) du = F_ext - F_int(u),   u += du
// run until EN = |du . (F_ext - F_int)| is at most TOL EN1 (EN1 the EN of
// the first iteration) or 1e-12; the point states move forward only then.
#include "modules/concrete/early_age/mccb.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXMCCB";
constexpr int32_t kMaxIterations = 50;

bool sparse() { return types::isolv != 0; }

int64_t state_length() { return 60 * int64_t{std::max(pint.npg_max, 1)}; }

void prescribed_increments(int32_t k, int32_t ncond, bool first) {
    using namespace mccb_m;
    step_prescribed_increments(kcl1.view(), vcond.view(), vdim1.view(), k, ncond, first);
}

void external_load(int32_t j, int32_t npas) {
    using namespace mccb_m;
    step_external_load(vdum.view(), vfm.view(), vft.view(), j, npas, kRoutine);
}

void resou(int32_t iopt) {
    using namespace mccb_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

AssemblyFields assembly_fields() {
    using namespace mccb_m;
    AssemblyFields f{.fields = {vum.view(), vaux.view(), vbux.view()},
                     .prescribed = vdim2.view(),
                     .nclt = std::max(cond.nclt, 1),
                     .increments = vdim1.view(),
                     .state = vplas.view(),
                     .state_stride = state_length(),
                     .vstate = vnoli1.view(),
                     .kloce = kloce.view(),
                     .kinte = kinte.view(),
                     .vcore = vcore.view(),
                     .vdle = vdle.view(),
                     .vint = vint.view(),
                     .vke = vke.view(),
                     .vfe = vfe.view()};
    f.flags = {1, 1, 1};
    return f;
}

// The degree-of-freedom positions of the two values of node i in the
// gathered fields: its first two degrees of freedom (0 when it has fewer).
int64_t first_slot(int32_t i) {
    return model::kdlnc(i + 1) - model::kdlnc(i) >= 2 ? model::kdlnc(i) + 1 : 0;
}

// The nodal fields of step k in vaux and vbux (degree-of-freedom order),
// their values at the prescribed degrees of freedom in vdim2, then both
// packed into equation order.
void step_fields(int32_t k, const MccbOptions &options) {
    using namespace mccb_m;
    const int32_t nnt = codl.nnt, ndlt = codl.ndlt;
    if (options.ithh == 0) {
        double time = 0.0;
        reshydr1(time, vteta.view(), vhydr.view(), 1, kpas(k + 1), options.thh_unit);
    } else {
        for (int32_t i = 1; i <= nnt; ++i) vhydr(i) = options.h1;
    }
    for (int32_t d = 1; d <= ndlt; ++d) vaux(d) = vbux(d) = 0.0;
    for (int32_t i = 1; i <= nnt; ++i) {
        const int64_t p1 = first_slot(i);
        if (p1 == 0) continue;
        if (options.ithh == 0) {
            vaux(p1) = vteta(i) - vteta0(i);
            vaux(p1 + 1) = vhydr(i);
            vbux(p1) = vrsi(i);
            vbux(p1 + 1) = vhydr0(i);
        } else {
            vaux(p1) = 0.0;
            vaux(p1 + 1) = options.h1;
            vbux(p1) = vrsi(i);
            vbux(p1 + 1) = options.h1;
        }
    }
    const int64_t nclt = std::max(cond.nclt, 1);
    for (int32_t d = 1; d <= ndlt; ++d) {
        const int32_t q = model::kneq(d);
        if (q >= 0) continue;
        vdim2(nclt - q) = vaux(d);
        vdim2(2 * nclt - q) = vbux(d);
    }
    focond(vaux.view(), vaux.view(), model::kneq.view(), ndlt);
    focond(vbux.view(), vbux.view(), model::kneq.view(), ndlt);
}

// The Newton iterations of step k; a step not converged after the bound
// stops the run with its results kept (message 200).
void solve_step(int32_t k, int32_t npas, int32_t ncond, double tol) {
    using namespace mccb_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    const AssemblyFields fields = assembly_fields();
    double en1 = 0.0;
    for (int32_t n = 1;; ++n) {
        fwrite(eclav.screen, "(10X,'Iteration Numero',I3)", n);
        prescribed_increments(k, ncond, n == 1);
        for (int32_t d = 1; d <= ndlt; ++d)
            if (model::kneq(d) < 0) vdim2(-model::kneq(d)) = vtrav(d);
        asse.nsym = 0;
        rgdt.icod = 245;
        if (sparse())
            assglocsc(fields, tab_mul::vaval.view(), vfg.view());
        else
            assglo(fields, keb.view(), frigi.unit1, vkgs.view(), vkgd.view(), vfg.view());
        external_load(k + 1, npas);
        for (int32_t q = 1; q <= neq; ++q) {
            vfg(q) += vdum(q);
            vfgg(q) = vfg(q);
        }
        if (sparse()) {
            for (int32_t iopt : {0, 1, 2}) resou(iopt);
        } else if (neq > 0) {
            int32_t pivot = 0;
            sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit1,
                 frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, pivot);
        }
        for (int32_t q = 1; q <= neq; ++q) vum(q) += vfg(q);
        for (int32_t d = 1; d <= ndlt; ++d) {
            const int32_t q = model::kneq(d);
            if (q > 0) vtrav(d) = vum(q);
            if (q < 0) vtrav(d) += vdim1(-q);
        }
        if (n == 1) {
            en1 = 0.0;
            for (int32_t q = 1; q <= neq; ++q) en1 += vfg(q) * vfgg(q);
        }
        if (!tstmccb(vfg.view(), vfgg.view(), neq, en1, tol, n)) return;
        if (n >= kMaxIterations) {
            int32_t step = k;
            afnoco(n, step, 31, 1);
            msgerr(kRoutine, 200, 0, 9999);
        }
    }
}

void step_listing(int32_t k) {
    using namespace mccb_m;
    wlig("e", " ");
    affpdt(k, dynir.time, 0, 4);
    wlig("e", " ");
    if (impr.impsol <= 0) return;
    aftitr("VECDEPLACE", 51, 4, "-");
    afflbl(2);
    // The prescribed degrees of freedom show their totals.
    for (int32_t d = 1; d <= codl.ndlt; ++d)
        if (model::kneq(d) < 0) vdim2(-model::kneq(d)) = vtrav(d);
    prsol(model::kdlnc.view(), vdim2.view(), model::kneq.view(), vum.view(), model::kimso.view(), ktrav.view());
}

void store(int32_t j, int32_t npas, FView<double> displacement, FView<double> hydration, FView<double> temperature,
           ResultsHeader &header) {
    if (mccb_m::ksre(j + 1) > 0) {
        header.vtab(1) = static_cast<float>(dynir.time);
        headen(header, 1, "TimeStep", j);
    }
    somccb(displacement, hydration, temperature, dynir.time, j, npas - 1);
}

// STK: the state of the last time, in the records that INI reads.
void write_restart_file(int32_t unit) {
    using namespace mccb_m;
    if (unit == 0) return;
    const int32_t nnt = codl.nnt;
    std::vector<double> fields(std::size_t(2 * std::max(nnt, 1)));
    for (int32_t i = 1; i <= nnt; ++i) {
        fields[std::size_t(i - 1)] = vteta0(i);
        fields[std::size_t(nnt + i - 1)] = vhydr0(i);
    }
    io_rewind(unit);
    write_real_record(unit, vtrav.view(), codl.ndlt, kRoutine);
    write_real_record(unit, vcoel.view(), 2 * int64_t{cont.nsig} * elem.nelt, kRoutine);
    write_real_record(unit, vplas.view(), state_length() * elem.nelt, kRoutine);
    write_real_record(unit, FView<double>(fields.data(), int64_t(fields.size())), 2 * int64_t{nnt}, kRoutine);
}

} // namespace

bool tstmccb(FView<double> vfg, FView<double> vfgg, int32_t neq, double en1, double tol, int32_t iter) {
    if (iter == 1) return true;
    double sum = 0.0;
    for (int32_t q = 1; q <= neq; ++q) sum += vfgg(q) * vfg(q);
    const double en = std::fabs(sum);
    if (std::isnan(en) || std::isnan(en1)) msgerr("TSTMCCB", 206, 0, 9999);
    const bool more = en > std::fabs(tol * en1) && en > 1e-12;
    lwrite(eclav.screen, en, std::fabs(en1), tol);
    return more;
}

void contrmccb() {
    using namespace mccb_m;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t m = asse.ndle, nclt = std::max(cond.nclt, 1), stride = state_length();
    const int64_t block = 2 * int64_t{cont.nsig};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const std::string &type = model::ktype(e);
        int32_t nnel = 0, prescribed = 0, npi = 0, ndle = 0;
        assmie.element = e;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), codl.ndim, nnel);
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln,
               nnel, ndle);
        dlelem(kloce.view(), vum.view(), vdim2.at(1), vdle.at(1), ndle);
        dlelem(kloce.view(), vaux.view(), vdim2.at(nclt + 1), vdle.at(m + 1), ndle);
        dlelem(kloce.view(), vbux.view(), vdim2.at(2 * nclt + 1), vdle.at(2 * m + 1), ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npi);
        const int64_t base = int64_t(e - 1) * stride;
        for (int64_t i = 1; i <= stride; ++i) vnoli1(i) = vplas(base + i);
        // Each element starts from a clear block: the element routines set
        // only the positions of their nodal stresses.
        for (int64_t i = 1; i <= block; ++i) vcone(i) = 0.0;
        const int64_t group_props = int64_t(g - 1) * ncg, real_props = int64_t(g - 1) * (ncm + nprel);
        grina.group = g;
        ElementCall c;
        c.kprop = model::kprop.at(group_props + 1);
        c.nodes = model::knte.at(model::kpnte(e));
        c.vprel = model::vprop.at(real_props + 1);
        c.vpree = model::vprop.at(real_props + ncm + 1);
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.vpts = vcone.view();
        c.vlong = vnoli1.view();
        call_element(c, nullptr, e, nnel, ndle, type, npi, 745);
        for (int64_t i = 1; i <= block; ++i) vcoel(int64_t(e - 1) * block + i) = vcone(i);
    }
}

void exmccb(int32_t npas, int32_t ncond, double tol, MccbOptions &options) {
    using namespace mccb_m;
    // A DUVU or TCNL with activation by phase leaves its flag set: every
    // group of this module acts.
    murta.words(1) = 0;
    for (int64_t i = 1; i <= int64_t{ncond} * npas; ++i) {
        kcond(i) = 1;
        vcond(i) = 1.0;
    }
    lemccb(npas, ncond, options);
    const int32_t nnt = codl.nnt;
    // A restart keeps the initial fields of the run it continues, which the
    // law measures its changes from: the THH fields of its first time are
    // then only those it stores for that time.
    const bool restored = options.restored_fields && options.ithh == 0;
    if (options.ithh == 0) {
        double time = 0.0;
        reshydr1(time, restored ? vteta.view() : vteta0.view(), restored ? vhydr.view() : vhydr0.view(), 0, 0,
                 options.thh_unit);
    } else {
        for (int32_t i = 1; i <= nnt; ++i) {
            vhydr0(i) = options.h1;
            vteta0(i) = options.t1;
        }
    }
    if (typex.value != 1) return;

    results_file_head("VOVA", 0);
    ResultsHeader header;
    inihead(header);
    kdlnc1(1) = 0;
    for (int32_t i = 1; i <= nnt; ++i) kdlnc1(i + 1) = kdlnc1(i) + codl.ndim + 1;
    {
        const int32_t ndlt = codl.ndlt, cont1 = cont.nsig;
        codl.ndlt = (codl.ndim + 1) * nnt;
        cont.nsig = 2 * cont1;
        sores1("VOVA", model::kprop.view(), model::vprop.view(), kdlnc1.view());
        codl.ndlt = ndlt;
        cont.nsig = cont1;
    }
    dynir.t0 = dynir.time = vtemps(1);
    tempini = nnt > 0 ? vteta0(1) : 0.0;
    rgdt.icod = 1;
    integration_data(vint.view(), kinte.view());
    store(0, npas, vtrav.view(), restored ? vhydr.view() : vhydr0.view(), restored ? vteta.view() : vteta0.view(),
          header);
    if (npas == 1) {
        write_restart_file(options.stk_unit);
        return;
    }
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, "(/,5X,'Traitement des pas de temps',/)");
    if (esexe.mexe <= 1) fwrite(esexe.listing_unit, "(///)");
    last_condition_set_of_each_dof(mccb_m::kcl1.view());
    const int64_t blocks = int64_t{elem.nelt} * std::max(pint.npg_max, 1);
    for (int32_t k = 1; k < npas; ++k) {
        fwrite(eclav.screen, "(/3X,'Pas de Temps n0',I6,/3X,'---------------')", k);
        step_fields(k, options);
        visela.dt = vtemps(k + 1);
        solve_step(k, npas, ncond, tol);
        for (int64_t b = 0; b < blocks; ++b)
            for (int64_t i = 1; i <= 30; ++i) vplas(60 * b + i) = vplas(60 * b + 30 + i);
        dynir.time += vtemps(k + 1);
        step_listing(k);
        rgdt.icod = 745;
        contrmccb();
        store(k, npas, vtrav.view(), vhydr.view(), options.ithh == 0 ? vteta.view() : vteta0.view(), header);
    }
    write_restart_file(options.stk_unit);
    wlig("e", " ");
    lwrite(eclav.screen, codl.ndlt, reso.neq);
    verlec();
}

} // namespace voran
