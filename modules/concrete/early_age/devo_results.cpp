// DEVO's results of an instant and the group-by-group Gmsh nodal field.
// Sequential results file, per stored instant: the time, then the tables
// "TEMPE" (NDLT temperatures), "D_AV_REAC" (NDLT hydration degrees),
// "GRAD" and "VITS" (cont word 1 values per element), each a label, a count
// and the values as 4-byte reals.
#include "modules/concrete/early_age/devo_results.hpp"

#include "fe/nodal_print.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "modules/concrete/early_age/devo.hpp"
#include "output/gmsh.hpp"
#include "output/group_results.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>
#include <new>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "SOTEXO";

bool sequential_file() { return fadres.ipresu == 1; }

// Element values as 4-byte reals on the sequential file, then their
// blocks (and Gmsh fields) by group.
void element_field(std::string_view name, FView<double> values, int32_t result_kind) {
    // Formed in 64 bits because the product can pass the 32-bit count that the table takes; the
    // run stops below in that case.
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (sequential_file()) {
        if (n > INT32_MAX) gsterr(kRoutine, 9999, 1);
        // The values are converted in place, so with a sequential file siggrp below works from the
        // converted values, not from the original doubles.
        for (int64_t i = 1; i <= n; ++i) values(i) = dbtosngl(values(i));
        resu_real_table(name, values, static_cast<int32_t>(n));
    }
    if (cont.nsig > 0) siggrp(values, devo_m::tabsp.view(), result_kind);
}

// One record of n big-endian 8-byte reals, with no count or label. read_state_record accepts a
// record only if its length is exactly 8 * NDLT bytes, so a change here must be matched there.
void write_record(int32_t unit, FView<double> v, int32_t n) {
    BigEndianWriter w;
    for (int32_t i = 1; i <= n; ++i) w.put_r8(v(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

} // namespace

// Called with k from 0 for the initial instant to dtli.step for the last, once vum, vqm, vcoel and
// vvit hold the values of that instant.
void sotexo(double time, int32_t k, int32_t iustk) {
    using namespace devo_m;
    const int32_t ndlt = codl.ndlt;
    // Done at instant 0 whether or not ksre asks for that instant to be stored.
    if (k == 0) sores2(dtli.step, ksre.view());
    // ksre counts from 1 and k from 0: with NPAS1 = 4, instants 0 to 3 use entries 1 to 4.
    if (ksre(k + 1) > 0) {
        if (sequential_file()) {
            resu_time_record(time);
            resu_real_table("TEMPE", vum.view(), ndlt);
        }
        pargrp(vum.view(), tabsp.view(), ktrav.view(), 0, 1);
        double qmax = 1.0;
        // Without intervals there is no final heat to divide by, so vqm is overwritten with 1 and
        // the degree is 1 at every node. Otherwise the divisor is the last entry of qexo: 30
        // released out of 120 gives 0.25.
        if (cqab.intervals == 0)
            vqm.fill(1.0);
        else
            qmax = qab.qexo(cqab.intervals + 1);
        if (sequential_file()) {
            // The quotients go to a separate array so that vqm keeps the heat itself; the group
            // tables and the Gmsh field take 1 / qmax as a factor instead.
            FArray<double> degree(std::max(ndlt, 1));
            for (int32_t i = 1; i <= ndlt; ++i) degree(i) = vqm(i) / qmax;
            resu_real_table("D_AV_REAC", degree.view(), ndlt);
        }
        taregr(vqm.view(), tabsp.view(), ktrav.view(), 1.0 / qmax, 2, true);
        if (postpro.ipgmsh == 1) gechno(1.0 / qmax, vqm.view(), ktrav.view(), "Hydration degree", 1, "GMSH");
        element_field("GRAD", vcoel.view(), 1);
        element_field("VITS", vvit.view(), 2);
    }
    // The final state is written even when ksre does not store the last instant. Temperatures come
    // first and heat second, the order in which INI reads them with M3 = 3; M3 = 4 takes the first
    // record only.
    if (k == dtli.step && iustk > 0) {
        io_rewind(iustk);
        write_record(iustk, vum.view(), ndlt);
        write_record(iustk, vqm.view(), ndlt);
    }
}

// Takes the groups one at a time and gathers their scaled nodal values in one bank, written after
// the loop. node_list is work space reused by each group, so the caller must not keep anything in
// it.
void gechno(double scale, FView<double> field, FView<int32_t> node_list, std::string_view name, int32_t nfcomp,
            std::string_view target) {
    const std::string title = fixed(name, 50);
    GmshNodalBank bank;
    std::vector<float> values;
    for (int32_t ig = 1; ig <= elem.ngrpe; ++ig) {
        int32_t ifam = 0, continuum = 0, beam_shell = 0, bar = 0;
        nufamg(model::ktype.view(), model::kpgre.view(), ifam, continuum, beam_shell, bar, elem.nelt, ig);
        // The index falls on the last but one of the ncg entries of group ig: with ncg = 6 and ig
        // = 2 it is 11, within 7 to 12. A zero there leaves the group out.
        if (model::kprop(elem.ncg * ig - 1) == 0) continue;
        int32_t count = 0, has_nodal = 0;
        deflng(model::knte.view(), model::kpnte.view(), model::kpgre.view(), node_list, count, ifam, elem.nelt,
               codl.nnt, ig, has_nodal);
        if (has_nodal == 0 || count == 0) continue;
        const int64_t n = int64_t{nfcomp} * count;
        try {
            // The same buffer serves every group and is refilled with zeros at the new size; a
            // failed allocation is turned into a message giving the bytes asked for.
            values.assign(static_cast<std::size_t>(n), 0.0f);
        } catch (const std::bad_alloc &) {
            const std::string bytes = std::to_string(n * int64_t{sizeof(float)});
            print_message(" **** GECHNO : allocation de " + bytes + " octets impossible ****");
            print_message(" **** GECHNO: cannot allocate " + bytes + " bytes ****");
            gsterr("GECHNO", 9999, 1);
        }
        for (int32_t m = 1; m <= count; ++m) {
            const int32_t node = node_list(m);
            // Components of a node lie side by side: with nfcomp = 3, the first component of the
            // second node goes to index 3. The field is read through kdlnc, by degree of freedom;
            // in DEVO, with one per node, that is the node number.
            for (int32_t c = 1; c <= nfcomp; ++c)
                values[static_cast<std::size_t>((m - 1) * int64_t{nfcomp} + c - 1)] =
                    static_cast<float>(scale * field(model::kdlnc(node) + c));
        }
        renseigner_cham_noeu_groupe(FView<float>(values.data(), n), static_cast<int32_t>(n), count, node_list, title,
                                    bank);
    }
    // For another target the bank is filled but not written.
    if (fixed(target, 4) == "GMSH") gerer_ecrire_cham_noeu_gmsh(bank);
}

} // namespace voran
