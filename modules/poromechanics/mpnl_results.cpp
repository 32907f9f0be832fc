// Result storage of MPNL around its time loop (sompnl) and the initial
// element states when no restart file is read (inmpnl).
//
// Records that MPNL adds to the sequential results file at each stored step
// (big-endian, framed): the time (4-byte real); "REAL*4    DEPLA & PRESS &
// TEMP", NDLT and the degree-of-freedom values; "REAL*4    CONTR & V. FL. &
// V. CH.", n = 2 c1 NELT (0 when ISRC = 0) and n element values.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"
#include "modules/poromechanics/coupled_modules.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "modules/poromechanics/porous_storage_files.hpp"
#include "output/group_results.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>
#include <vector>

namespace voran {

void sompnl(int32_t isrc, double t, int32_t k) {
    using namespace mpnl_m;
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    if (k == 0) sores2(mpli.npas, ksre.view());
    if (ksre(k + 1) > 0) {
        fodlg(model::kneq.view(), vut.view(), model::vdimp.view(), vfg.view(), ndlt);
        if (cond.nrep > 0) trafor(vfg.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
        if (sequential) {
            resu_time_record(t);
            resu_real_table("DEPLA & PRESS & TEMP", vfg.view(), ndlt);
        }
        // The group writers want NNT node slots.
        FArray<int32_t> nodes;
        FView<int32_t> node_list = ktrav.view();
        if (ktrav.size() < codl.nnt) {
            nodes.allocate(codl.nnt);
            node_list = nodes.view();
        }
        pargrp(vfg.view(), tabsp.view(), node_list, 0, 1);
        if (sequential) {
            const int64_t n = isrc == 0 ? 0 : 2 * int64_t{cont.nsig} * elem.nelt;
            if (n > INT32_MAX) gsterr("SOMPNL", 9999, 1);
            resu_real_table("CONTR & V. FL. & V. CH.", vtrav.view(), static_cast<int32_t>(n));
        }
        siggrp(vtrav.view(), tabsp.view(), 1);
    }
    if (k == mpli.npas) {
        // The final state in global axes as the unknowns hold it.
        write_porous_storage_files(vut.view(), model::vdimp.view(), model::kneq.view(), model::kdlnc.view(),
                                   fstk.displacements, fstk.heads, fstk.temperatures, "SOMPNL");
    }
}

void inmpnl(ElementRoutine routine) {
    using namespace mpnl_m;
    const int32_t nelt = elem.nelt;
    const int64_t c1 = cont.nsig, nv = vnli.per_element;
    // The first element reads its integration data.
    typea.name = std::string(8, ' ');
    for (int32_t i = 1; i <= nelt; ++i) {
        const int32_t g = model::kpgre(i);
        const std::string &type = model::ktype(i);
        int32_t nnel = 0, nd = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, i, model::vcorg, vcore.view(), codl.ndim, nnel);
        cacrep(model::knte, model::kpnte, i, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        caloce(model::knte, model::kpnte, i, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln,
               nnel, nd);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, i, model::kprop, kinte2.view(), fint.unit2,
               vint.view(), pint.lpint, npi, routine);
        for (int32_t k = 1; k <= nd; ++k) vdle(k) = 0.0;
        dlelem(kloce.view(), vut.view(), model::vdimp.view(), vdle.view().at(int64_t(nd) + 1), nd);
        for (int64_t k = 1; k <= c1; ++k) vcone(k) = vcoel((i - 1) * c1 + k);
        for (int64_t k = 1; k <= nv; ++k) vnoli(k) = 0.0;
        ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, i, g);
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.vpts = vcone.view();
        c.vlong = vnoli.view();
        call_element(c, routine, i, nnel, nd, type, npi, rgdt.icod);
        evlong(i, nelt, lvec.npage, int32_t(nv), vnoli.view(), lvec.lbuf, vnl1.view(), fvec.unit);
    }
}

} // namespace voran
