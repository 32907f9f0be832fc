// Module GTEP: the shell directors, the element results and reactions of a
// converged step, the step's results records and the load-displacement
// curve.
#include "modules/large_strain/gtep.hpp"

#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/cond.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "output/group_results.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

bool sequential_file() { return fadres.ipresu == 1; }


} // namespace

void prvect(FView<double> result, FView<double> a, FView<double> b, FView<double> c) {
    const double u1 = a(1) - c(1), u2 = a(2) - c(2), u3 = a(3) - c(3);
    const double v1 = b(1) - c(1), v2 = b(2) - c(2), v3 = b(3) - c(3);
    result(1) = u2 * v3 - u3 * v2;
    result(2) = u3 * v1 - u1 * v3;
    result(3) = u1 * v2 - u2 * v1;
}

int32_t director(FView<double> vcore, FView<double> vfe, FView<double> vdrct) {
    int32_t count = 0;
    bool other_shell = false;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (type.compare(0, 4, "COQ4") != 0) {
            int32_t ifam = 0, ierr = 0;
            family(type, ifam, ierr);
            if (ifam == 5) other_shell = true;
            continue;
        }
        ++count;
        int32_t nnel = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore, codl.ndim, nnel);
        for (int32_t i = 1; i <= 24; ++i) vfe(i) = 0.0;
        auto p = [&](int32_t k) { return vcore.at(3 * (k - 1) + 1); };
        // Corner k: the edges to the next and to the previous node.
        for (int32_t k = 1; k <= std::min(nnel, 4); ++k) {
            const int32_t next = k % 4 + 1, previous = (k + 2) % 4 + 1;
            prvect(vfe.at(6 * (k - 1) + 1), p(next), p(previous), p(k));
            vfe(6 * (k - 1) + 4) = 1.0;
        }
        for (int32_t k = 1; k <= std::min(nnel, 4); ++k) {
            const int32_t node = model::knte(model::kpnte(e) + k - 1);
            if (node == 0) continue;
            for (int32_t j = 1; j <= 6; ++j) vdrct(6 * int64_t(node - 1) + j) += vfe(6 * (k - 1) + j);
        }
    }
    // The directors take the six-per-node layout of a model of COQ4 alone.
    if (other_shell || (count > 0 && count != elem.nelt)) ervali("DIRECTOR", "COQ4", count);
    if (count == 0) return 0;
    // The shells have no element results under large rotations: the CONTR
    // record of the sequential results file, which holds every element's
    // results, would carry zeros for them.  With that file on, the shell
    // group is refused before the first step.
    if (sequential_file())
        refuse_group_value("DIRECTOR", model::kpgre(1), "GEFI IPRESU (no element results of shells under GTEP)",
                           fadres.ipresu);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int64_t at = 6 * int64_t(n - 1);
        // A node of no element keeps a zero director.
        if (vdrct(at + 4) == 0.0) continue;
        for (int32_t j = 1; j <= 3; ++j) vdrct(at + j) /= vdrct(at + 4);
        const double length = std::sqrt(vdrct(at + 1) * vdrct(at + 1) + vdrct(at + 2) * vdrct(at + 2) +
                                        vdrct(at + 3) * vdrct(at + 3));
        // A vanishing director (the corner normals of a node cancel, as on
        // elements numbered against each other) stops the run as a
        // convergence stop does, keeping the results already written.
        if (!(length > 0.0)) msgerr("DIRECTOR", 701, 0, n);
        for (int32_t j = 1; j <= 3; ++j) vdrct(at + j) /= length;
    }
    return count;
}

void contrgtep() {
    using namespace gtep_m;
    const AssemblyFields f = assembly_fields(0);
    const int32_t nsig = cont.nsig;
    rgdt.icod = 746;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        // An element that does not answer leaves its values at 0.
        for (int32_t i = 1; i <= nsig; ++i) vcone(i) = 0.0;
        int32_t ndle = 0;
        element_terms(f, e, false, vfg.view(), ndle);
        for (int32_t i = 1; i <= nsig; ++i) vcoel(int64_t(e - 1) * nsig + i) = vcone(i);
    }
}

void reactgtep(int32_t ndrct) {
    using namespace gtep_m;
    const AssemblyFields f = assembly_fields(ndrct);
    const int32_t nclt = cond.nclt;
    for (int32_t k = 1; k <= nclt; ++k) vrea(k) = 0.0;
    rgdt.icod = 546;
    asse.nsym = 0;
    const int64_t lke = int64_t(asse.ndle) * asse.ndle;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        for (int64_t i = 1; i <= lke; ++i) vke(i) = 0.0;
        int32_t ndle = 0;
        if (!element_terms(f, e, false, vfg.view(), ndle)) continue;
        for (int32_t i = 1; i <= ndle; ++i)
            if (kloce(i) < 0) vrea(-kloce(i)) -= vfe(i);
    }
}

void sogtep(int32_t n, int32_t nstep, int32_t ndrct, ResultsHeader &header) {
    using namespace gtep_m;
    const int32_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const bool stored = ksre(n + 1) > 0;
    header.vtab(1) = static_cast<float>(dynir.time);
    if (stored) headen(header, 1, "TimeStep", n);
    if (ndrct == 0) {
        for (int32_t d = 1; d <= ndlt; ++d) vaux(d) = vtrav(d);
    } else {
        for (int32_t i = 1; i <= nnt; ++i)
            for (int32_t j = 1; j <= ndim; ++j) vaux(int64_t(i - 1) * ndim + j) = vtrav(model::kdlnc(i) + j);
    }
    const int32_t count = ndim * nnt;
    for (int32_t i = 1; i <= count; ++i) vaux(i) = std::clamp(vaux(i), -1e30, 1e30);
    if (sequential_file()) {
        if (n == 1) resu_int_record(nstep - 1);
        resu_real_table("DEPLA", vaux.view(), count);
    }
    if (stored) pargrp(ndrct == 0 ? vaux.view() : vtrav.view(), tabsp.view(), ktrav.view(), 0, 1);
    if (sequential_file()) resu_real_table("CONTR", vcoel.view(), cont.nsig * elem.nelt);
    // No element quantity feeds the nodal field: 0 at every node.
    for (int32_t i = 1; i <= nnt; ++i) {
        vaux(i) = 0.0;
        ktrav(i) = 0;
    }
    if (sequential_file()) resu_real_table("DEF_PLA", vaux.view(), nnt);
    if (stored) {
        for (int32_t i = 1; i <= nnt; ++i) tabsp(i) = static_cast<float>(vaux(i));
        ecrano(tabsp.view(), nnt, nnt, 1);
    }
}

void curve_point(int32_t n, int32_t nstep, int32_t unit, double &x) {
    using namespace gtep_m;
    (void)nstep;
    const int32_t ncond = std::max(condt.nset, 1);
    double y = 0.0;
    if (cchar.nchar > 0)
        for (int32_t q = 1; q <= reso.neq; ++q) {
            y += vdum(q);
            if (std::fabs(vdum(q)) > 1e-5) x = vum(q);
        }
    // Condition set 1 read into its own arrays: each degree of freedom takes
    // its reaction at its own prescribed number.
    if (condt.nset > 0 && kcond(1 + int64_t{n} * ncond) == 1) {
        io_rewind(fcond.unit);
        ConditionSet set;
        if (read_condition_set(set))
            for (std::size_t k = 0; k < set.dofs.size(); ++k) {
                const int32_t d = set.dofs[k];
                if (d < 1 || d > codl.ndlt || std::fabs(set.values[k]) <= 1e-5) continue;
                const int32_t q = model::kneq(d);
                if (q >= 0) continue;
                y += vrea(-q);
                x = set.values[k] * vcond(1 + int64_t{n} * ncond);
            }
    }
    fwrite(unit, "(2E16.6)", std::fabs(x), std::fabs(y));
}

} // namespace voran
