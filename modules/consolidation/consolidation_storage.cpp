// Storage of a time step of the consolidation and damage modules: the
// result set of the step in the direct-access results file and the
// sequential results file, and after the last step the final-state files
// (one unformatted record each: NNT values of DOF NDIM + 1, node order; NDIM
// x NNT displacements, node by node) that the initial-value options read.
#include "modules/consolidation/consolidation.hpp"

#include "fe/element_types.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

namespace voran {

namespace {

bool sequential_file() { return fadres.ipresu == 1; }

void write_record(int32_t unit, FView<double> w, int64_t n, std::string_view routine) {
    io_rewind(unit);
    BigEndianWriter out;
    for (int64_t i = 1; i <= n; ++i) out.put_r8(w(i));
    if (io_write_record(unit, out.bytes()) != IO_OK) gsterr(routine, 9999, 1);
}

// The final-state files: DOF NDIM + 1 of every node to iup, the NDIM
// displacements of every node to iuu.  A node without degrees of freedom
// holds 0.
void final_state(const StepStorage &s, int32_t iup, int32_t iuu, std::string_view routine) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const auto has_dofs = [](int32_t n) { return model::kdlnc(n + 1) > model::kdlnc(n); };
    if (iup != 0) {
        for (int32_t n = 1; n <= nnt; ++n) s.w(n) = has_dofs(n) ? s.u(model::kdlnc(n) + ndim + 1) : 0.0;
        write_record(iup, s.w, nnt, routine);
    }
    if (iuu != 0) {
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t d = 1; d <= ndim; ++d)
                s.w(int64_t(n - 1) * ndim + d) = has_dofs(n) ? s.u(model::kdlnc(n) + d) : 0.0;
        write_record(iuu, s.w, int64_t(ndim) * nnt, routine);
    }
}

// The fields of a stored step: the solution in global axes, the element
// values (cont word 1 per element).
void store_fields(const StepStorage &s, double time) {
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) s.vtrav(i) = s.u(i);
    if (cond.nrep != 0) trafor(s.vtrav, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential_file()) {
        resu_time_record(time);
        resu_real_table("DEPLA & CH_H", s.vtrav, ndlt);
    }
    pargrp(s.vtrav, s.tabsp, s.ktrav, 0, 1);
    const int64_t nvalues = int64_t{cont.nsig} * elem.nelt;
    if (nvalues > INT32_MAX) gsterr("SOCSLI", 9999, 1);
    if (sequential_file()) resu_real_table("CONTR & GRAD & VITS", s.vcoel, static_cast<int32_t>(nvalues));
    siggrp(s.vcoel, s.tabsp, 1);
}

void store_step(const StepStorage &s, double time, int32_t step, int32_t npas, int32_t iup, int32_t iuu,
                std::string_view routine) {
    if (step == 0) sores2(npas, s.ksre);
    if (s.ksre(step + 1) > 0) store_fields(s, time);
    if (step == npas) final_state(s, iup, iuu, routine);
}

} // namespace

void socsli(const StepStorage &s, double time, int32_t step, int32_t iup, int32_t iuu) {
    store_step(s, time, step, csli.npas, iup, iuu, "SOCSLI");
}

void sodmge(const StepStorage &s, double time, int32_t step, int32_t iup, int32_t iuu) {
    store_step(s, time, step, dmge.npas, iup, iuu, "SODMGE");
}

void plastic_strain_norms(FView<double> strains, int32_t values_per_element, FView<double> norms) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim, ncomp = 2 * ndim;
    std::vector<int32_t> count(std::size_t(nnt) + 1, 0);
    for (int32_t n = 1; n <= nnt; ++n) norms(n) = 0.0;
    const double threshold = static_cast<double>(1.0e-20f);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e), last = model::kpnte(e + 1) - 1;
        for (int32_t slot = 1; slot <= last - first + 1; ++slot) {
            const int32_t n = model::knte(first + slot - 1);
            if (n == 0) continue;
            Tensor t;
            rvcone(int32_t(int64_t(e - 1) * values_per_element + int64_t(slot - 1) * ncomp), strains, t, ndim, 1);
            double sum = 0.0;
            for (double v : t.v) sum += v * v;
            if (sum <= threshold) continue;
            ++count[std::size_t(n)];
            norms(n) += std::sqrt(sum);
        }
    }
    for (int32_t n = 1; n <= nnt; ++n)
        if (count[std::size_t(n)] != 0) norms(n) /= count[std::size_t(n)];
}

void socsnl(const StepStorage &s, const PlasticStorage &p, double time, int32_t step) {
    const int32_t ndim = codl.ndim, nelt = elem.nelt, nnt = codl.nnt;
    const int64_t state = pinl.value;
    cont.nsig = 4 * ndim * pint.npg_max;
    const int64_t c1 = cont.nsig;
    if (step == 0) sores2(csli.npas, s.ksre);
    if (s.ksre(step + 1) > 0) {
        store_fields(s, time);

        // The plastic strains of the points, after the stresses of each
        // element's state, turned into values at the element's nodes.
        for (int32_t e = 1; e <= nelt; ++e)
            for (int64_t i = 1; i <= c1; ++i) s.vcoel((e - 1) * c1 + i) = p.vplas((e - 1) * state + c1 + i);
        const int64_t nstate = state * nelt;
        for (int64_t i = 1; i <= nstate; ++i) p.vplas_copy(i) = p.vplas(i);
        rgdt.icod = 72;
        FArray<double> none(1);
        contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, p.kinte, s.u, p.vplas,
              pinl.value, fint.unit, p.kloce, p.vcore, p.vdle, p.vint, p.vcone, p.vnoli, s.vcoel, none.view(), 0, 72);
        for (int64_t i = 1; i <= nstate; ++i) p.vplas(i) = p.vplas_copy(i);
        rgdt.icod = 7;

        // The strain components of each node slot, slot after slot.
        const int64_t per_element = c1 / 2, ncomp = 2 * ndim, per_node = 4 * ndim;
        for (int32_t e = 1; e <= nelt; ++e) {
            int32_t nodes = 0;
            nb_noeuds_elem(model::ktype(e), nodes);
            for (int32_t j = 1; j <= nodes; ++j)
                for (int64_t k = 1; k <= ncomp; ++k)
                    p.vplas((e - 1) * per_element + (j - 1) * ncomp + k) = s.vcoel((e - 1) * c1 + (j - 1) * per_node + k);
        }
        FArray<double> norms(std::max(nnt, 1));
        plastic_strain_norms(p.vplas, static_cast<int32_t>(per_element), norms.view());
        for (int32_t n = 1; n <= nnt; ++n) s.tabsp(n) = to_real4(norms(n));
        if (sequential_file()) resu_real_table("DEF_PLA", norms.view(), nnt);
        ecrano(s.tabsp, nnt, nnt, 1);
    }
    if (step == csli.npas) final_state(s, fstk.heads, fstk.displacements, "SOCSNL");
}

} // namespace voran
