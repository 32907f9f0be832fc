// The per-increment outputs of the non-linear modules: one call per finished
// increment records its convergence figures and, for a stored increment,
// runs the result writers in a fixed order (nodal solution, element
// results, the module's result set, joint states, the optional quantities
// of `tbmul`, the nodal plastic-strain norm, the pore pressures, the
// storage file).
#include "fe/element_types.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/shell_result_loop.hpp"
#include "output/increment_passes.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>

namespace voran {

using namespace increment;

namespace {

// Step 15: the nodal plastic strains into the result buffer, and the
// nodal scalars that the nodal pass leaves after words 2C of the state
// vectors into the REAL*4 node table.
void nodal_plastic_strains(IncrementArrays &a) {
    const int32_t c = values_per_element();
    restore_states(a);
    plastic_strains_to(a, a.vtrav);
    element_pass(a, a.vtrav, 72);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t n = 0;
        nb_noeuds_elem(model::ktype(e), n);
        // Within the element's share of the table and its state vector.
        n = std::min({n, c, state_length() - 2 * c});
        for (int32_t k = 1; k <= n; ++k)
            a.tabsp(int64_t(e - 1) * c + k) = static_cast<float>(a.vplas(state_word(e, 2 * int64_t{c} + k)));
    }
    restore_states(a);
}

} // namespace

void imsort(IncrementArrays &a) {
    const int32_t incr = bfgs.incr, nnt = codl.nnt;
    const int64_t nvalues = int64_t{values_per_element()} * elem.nelt;
    suivic(a.kiter, a.vconv, a.nincr, 0);
    if (a.ksre(incr) == 0) {
        if (fadres.ipresu == 1 && incr <= 1) resu_int_record(a.nincr);
        return;
    }
    prsol(model::kdlnc.view(), a.vdim2, model::kneq.view(), a.vut, model::kimso.view(), a.knbre);

    for (int64_t i = 1; i <= nvalues; ++i) a.vtrav(i) = a.vcoel(i);
    save_states(a);
    element_pass(a, a.vtrav, 72);
    print_groups(a, a.vtrav);
    // The storage module takes these nodal stresses.
    FArray<double> nodal_stresses;
    if (stok.kind != 0 && stok.mbin != 0) {
        nodal_stresses.allocate(std::max<int64_t>(nvalues, 1));
        for (int64_t i = 1; i <= nvalues; ++i) nodal_stresses(i) = a.vtrav(i);
    }

    if (stok.kind != 2) {
        Rgdt shells = rgdt;
        shells.icod = 7;
        rgdt.icod = 7;
        comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, a.vdim2, model::krepn, model::vrepv, model::kneq, a.kinte2, a.vut, a.vplas, pinl.value,
               a.int_unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, a.vnoli, a.vtrav, FView<double>(), 1, shells);
        sorpmf(a.vtrav, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, a.vcone);
        FArray<double> vdlt(std::max(codl.ndlt, 1));
        somcnl(a.vtrav, a.vut, a.vdim2, model::kneq.view(), model::kpgre.view(), model::kpnte.view(),
               model::knte.view(), a.knbre, vdlt.view(), model::krepn.view(), model::vrepv.view(), model::kdlnc.view(),
               a.ksre, model::kprop.view(), model::vprop.view(), model::ktype.view(), incr, a.tabsp);
    }
    restore_states(a);
    etat_ej(model::ktype.view(), model::kpgre.view(), model::kprop.view(), a.vplas, pinl.value, a.tabsp);

    if (esexe.mexe == 3 || esexe.mexe == 4 || tbmul.dpl == 1) sordpt(a);
    sorca2(a);
    if (tbmul.dto == 1) sordto(a);
    if (tbmul.strains == 1 || tbmul.strains == 3) sordel(a);
    if (tbmul.strains == 2 || tbmul.strains == 3) sordvd(a);
    if (tbmul.cma == 1 || tbmul.cr1 == 1 || tbmul.cr2 == 1 || tbmul.crg == 1 || tbmul.rfs > 0) sorcma(a);
    if (tbmul.ecm > 0) sorcmp(a, 1);

    nodal_plastic_strains(a);
    // The sums of the nodal norm are the dispatcher's own: the save area
    // still serves the writers after it.
    FArray<double> sums(std::max(nnt, 1));
    sorndp(sums.view(), a.vtrav, a.tabsp, model::kpnte.view(), model::knte.view(), a.knbre, model::ktype.view(),
           model::kpgre.view(), model::kprop.view());
    if (tbmul.prs == 1) sorprs(a);
    if (stok.kind != 0) stocka(a, nodal_stresses.allocated() ? nodal_stresses.view() : a.vtrav);
}

} // namespace voran
