// One value per node of the mesh, averaged over the elements that carry the
// node: the norm of the plastic strains ("NormPlasticStrain") and the
// excess pore pressure ("Excess Pore Pressure"), written as "AllNodes"
// blocks; the pore pressure also to the pore-pressure file of option PRS.
#include "fe/nodal_print.hpp"
#include "fe/unformatted_records.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "output/increment_passes.hpp"
#include "output/results_file.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <cmath>

namespace voran {

using namespace increment;

namespace {

// Values below this (single-precision) constant do not count in a mean.
constexpr float kNegligible = 1e-20f;

// The nodal values on the sequential results file and, as 4-byte reals, in
// an "AllNodes" block.
void write_nodal_values(FView<double> values, int32_t title_index) {
    const int32_t nnt = codl.nnt;
    if (fadres.ipresu == 1) resu_real_table("DEF_PLA", values, nnt);
    FArray<float> buffer(std::max(nnt, 1));
    for (int32_t n = 1; n <= nnt; ++n) buffer(n) = static_cast<float>(values(n));
    ecrano(buffer.view(), nnt, nnt, title_index);
}

// Divides each sum by its count; nodes of no count keep 0.
void means(FView<double> sums, FView<int32_t> counters) {
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (counters(n) != 0) sums(n) /= counters(n);
}

} // namespace

void sorndp(FView<double> sums, FView<double> buffer, FView<float> tabsp, FView<int32_t> kpnte, FView<int32_t> knte,
            FView<int32_t> counters, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop) {
    const int32_t nnt = codl.nnt, c = cont.nsig, ndim = codl.ndim;
    // The nodal slots of the buffer are 2 NDIM values wide, whatever `cont`
    // word 2 holds for other families.
    const int32_t width = 2 * ndim;
    for (int32_t n = 1; n <= nnt; ++n) {
        sums(n) = 0.0;
        counters(n) = 0;
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = ktype(e);
        const int32_t imod = kprop(int64_t(kpgre(e) - 1) * elem.ncg + 1);
        if (begins_with(type, {"SP", "EJ", "FD"})) continue;
        const int64_t first = kpnte(e);
        const auto positions = static_cast<int32_t>(kpnte(e + 1) - first);
        const bool scalar = (begins_with(type, {"CO"}) && imod == 2) || (begins_with(type, {"PT"}) && imod == 5) ||
                            begins_with(type, {"CM", "PP", "MT", "MB", "KB", "KT"});
        if (scalar) {
            for (int32_t k = 1; k <= std::min(positions, c); ++k) {
                const int32_t n = knte(first + k - 1);
                const float v = tabsp(int64_t(e - 1) * c + k);
                if (n == 0 || !(v >= kNegligible)) continue;
                sums(n) += v;
                ++counters(n);
            }
        } else if (!begins_with(type, {"PB", "PT", "BB", "BT", "KRB", "KRT", "CO"})) {
            for (int32_t k = 0; k < positions && (k + 1) * width <= c; ++k) {
                const int32_t n = knte(first + k);
                if (n == 0) continue;
                Tensor t;
                rvcone(0, buffer.at(int64_t(e - 1) * c + int64_t{k} * width + 1), t, ndim, 1);
                double s = 0.0;
                for (double x : t.v) s += x * x;
                if (!(s > static_cast<double>(kNegligible))) continue;
                sums(n) += std::sqrt(s);
                ++counters(n);
            }
        }
    }
    means(sums, counters);
    write_nodal_values(sums, 1);
}

void sorprs(IncrementArrays &a) {
    const int32_t nnt = codl.nnt, c = values_per_element(), width = slot_width();
    FArray<double> w(std::max<int64_t>(int64_t{c} * elem.nelt, 1));
    w.fill(0.0);
    // The first value of each point's slot: the pore pressure of the
    // undrained block of toolbox groups, 0 elsewhere.
    FArray<double> work(99);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const FView<int32_t> kprop = model::kprop.at(int64_t(model::kpgre(e) - 1) * elem.ncg + 1);
        if (kprop(14) != 1) continue;
        int32_t before = 0;
        var000(kprop, FView<double>(), a.vplas.at(state_word(e, 1)), 1, work.view(), 4, 0, before, -1);
        for (int32_t j = 1; j <= points_per_element() && (j - 1) * width < c; ++j)
            w(slot_start(e, j - 1)) = a.vplas(state_word(e, internal_variable(before + 1, j)));
    }
    element_pass(a, w.view(), 72);
    restore_states(a);

    FArray<double> p(std::max(nnt, 1));
    p.fill(0.0);
    for (int32_t n = 1; n <= nnt; ++n) a.knbre(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int64_t first = model::kpnte(e);
        const auto positions = static_cast<int32_t>(model::kpnte(e + 1) - first);
        for (int32_t k = 0; k < positions && k * width < c; ++k) {
            const int32_t n = model::knte(first + k);
            if (n == 0) continue;
            ++a.knbre(n);
            p(n) += w(slot_start(e, k));
        }
    }
    means(p.view(), a.knbre);
    write_nodal_values(p.view(), 2);

    // The file receives the converted values plus the initial ones.
    if (fprs.divisor != 0.0 && nnt >= 1)
        for (int32_t n = 1; n <= nnt; ++n) p(n) = p(n) / fprs.divisor + fprs.constant;
    int32_t unit = 0, status = 0;
    if (!is_blank(fprs.initial.substr(0, 1))) {
        const std::string name = trim(fprs.initial);
        int32_t exists = 0;
        inqufi(name, exists);
        if (exists == 0) msg404("SORPRS", name);
        ficop(name, "SEQ", "BIN", "PERM", unit);
        FArray<double> initial(std::max(nnt, 1));
        elr8sq(unit, initial.view(), nnt, 1, status);
        if (status != 0) msg400("SORPRS", unit, 3);
        ficclo(unit);
        for (int32_t n = 1; n <= nnt; ++n) p(n) += initial(n);
    }
    open_output("SORPRS", trim(fprs.file), "SEQ", "BIN", "PERM", unit);
    elr8sq(unit, p.view(), nnt, 2, status);
    ficclo(unit);
}

} // namespace voran
