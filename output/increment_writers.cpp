// Element result quantities of the non-linear modules: plastic, total and
// elastic strains, strain invariants, multiphase variables and damage
// variables, each turned from integration-point values into nodal values by
// an element pass and written per group ("ElementsByGroup" blocks of
// siggrp, under its result kind).
#include "fe/family_dispatch.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/increment_passes.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

using namespace increment;

// Writes one result quantity per function. A writer loads integration-point values into a result
// buffer, or only clears it for code 712, and an element pass turns the buffer into nodal values.
// The nodal pass overwrites words of the state vectors, so a restore follows it before anything
// reads the states again. Only the damage writer fills the save area itself; the others need it to
// hold the current states by the time they restore. The finished buffer then goes to siggrp, to
// the group printers, or to both.
void sordpt(IncrementArrays &a) {
    plastic_strains_to(a, a.vtrav);
    element_pass(a, a.vtrav, 72);
    restore_states(a);
    if (esexe.mexe == 3) print_groups(a, a.vtrav);
    // The print above depends on mexe alone; the sequential copy and the result block need dpl as
    // well.
    if (tbmul.dpl != 1) return;
    sequential_copy("DEFPL", a.vtrav);
    siggrp(a.vtrav, a.tabsp, 3);
}

void sordto(IncrementArrays &a) {
    clear_buffer(a.vtrav);
    // Code 712 needs no point values loaded beforehand, unlike code 72, which starts from what the
    // buffer holds.
    element_pass(a, a.vtrav, 712);
    restore_states(a);
    sequential_copy("DEFTO", a.vtrav);
    siggrp(a.vtrav, a.tabsp, 2);
}

namespace {

// The nodal plastic strains into p, then the nodal elastic strains (total
// less plastic) into the result buffer.
void elastic_and_plastic_strains(IncrementArrays &a, FView<double> p) {
    plastic_strains_to(a, p);
    element_pass(a, p, 72);
    // The second pass localises the state vectors again, so the words changed by the first must be
    // back before it starts.
    restore_states(a);
    clear_buffer(a.vtrav);
    element_pass(a, a.vtrav, 712);
    const int64_t n = int64_t{values_per_element()} * elem.nelt;
    // Both buffers share one slot layout, so a plain index pairs the same component of the same
    // node: total 0.005 less plastic 0.002 leaves 0.003.
    for (int64_t i = 1; i <= n; ++i) a.vtrav(i) -= p(i);
    restore_states(a);
}

// Trace and norm of the deviator of a strain slot (stress-vector order,
// tensor shears): tr = xx + yy + zz, |dev| = sqrt(sum (d_ii - tr/3)^2 +
// 2 sum shear^2).
void trace_and_deviator(FView<double> v, int64_t at, double &trace, double &norm) {
    double d[3], shear[3] = {0.0, 0.0, 0.0};
    int32_t nshear = 0;
    if (codl.ndim == 2) {
        d[0] = v(at);
        d[1] = v(at + 1);
        // In 2D the zz component comes after the shear, hence offset 3 here and offset 2 for xy.
        d[2] = v(at + 3);
        shear[0] = v(at + 2);
        nshear = 1;
    } else {
        for (int32_t i = 0; i < 3; ++i) {
            d[i] = v(at + i);
            shear[i] = v(at + 3 + i);
        }
        nshear = 3;
    }
    trace = d[0] + d[1] + d[2];
    const double m = trace / 3.0;
    double s = 0.0;
    for (double x : d) s += (x - m) * (x - m);
    // Each shear stands for two symmetric tensor entries, hence the factor 2. With xx = 3 and the
    // rest 0, the trace is 3, the deviator is 2, -1, -1, and the norm is sqrt(6).
    for (int32_t i = 0; i < nshear; ++i) s += 2.0 * shear[i] * shear[i];
    norm = std::sqrt(s);
}

} // namespace

void sordel(IncrementArrays &a) {
    // At least one value is allocated, even for a mesh without elements.
    FArray<double> p(std::max<int64_t>(int64_t{values_per_element()} * elem.nelt, 1));
    elastic_and_plastic_strains(a, p.view());
    sequential_copy("CNTMA", a.vtrav);
    siggrp(a.vtrav, a.tabsp, 4);
}

void sordvd(IncrementArrays &a) {
    FArray<double> p(std::max<int64_t>(int64_t{values_per_element()} * elem.nelt, 1));
    elastic_and_plastic_strains(a, p.view());
    const int32_t width = slot_width(), slots = values_per_element() / width;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t k = 0; k < slots; ++k) {
            const int64_t at = slot_start(e, k);
            double tre = 0, deve = 0, trp = 0, devp = 0;
            // Both slots are reduced before the first store, because the results go into the slot
            // that the elastic strains are read from.
            trace_and_deviator(a.vtrav, at, tre, deve);
            trace_and_deviator(p.view(), at, trp, devp);
            a.vtrav(at) = tre;
            a.vtrav(at + 1) = deve;
            a.vtrav(at + 2) = trp;
            a.vtrav(at + 3) = devp;
        }
    sequential_copy("CNTR1", a.vtrav);
    siggrp(a.vtrav, a.tabsp, 5);
}

void sorca2(IncrementArrays &a) {
    const int32_t width = slot_width();
    clear_buffer(a.vtrav);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        // Elements of other types keep the zeros set by clear_buffer.
        if (!begins_with(model::ktype(e), {"KB", "KT"})) continue;
        for (int32_t j = 1; j <= element_points(a, e); ++j) {
            const int64_t at = slot_start(e, j - 1);
            for (int32_t i = 0; i < 4; ++i) a.vtrav(at + i) = a.vplas(state_word(e, multiphase_variable(i + 1, j)));
            // Runs only in 3D, where a slot has six places; the four variables fill a 2D slot
            // exactly.
            for (int32_t i = 4; i < width; ++i) a.vtrav(at + i) = 0.0;
        }
    }
    element_pass(a, a.vtrav, 72);
    restore_states(a);
    // The shared option code holds 7243 while the groups are printed and is set to 72 afterwards,
    // whatever it was before.
    rgdt.icod = 7243;
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t e = index.first_element(g);
        // An empty group has first element 0 and is skipped; otherwise the type of the first
        // element decides for the whole group.
        if (e == 0 || !begins_with(model::ktype(e), {"KB", "KT"})) continue;
        print_indexed_group(g, e, a.vtrav, a.vcont, a.knbre, a.vplas, pinl.value);
    }
    rgdt.icod = 72;
}

void sorcmp(IncrementArrays &a, int32_t clamp) {
    const int32_t ncg = elem.ncg;
    // The bound is inclusive: ecm = 0 gives kind 11 alone, ecm = 2 gives kinds 11, 12 and 13.
    for (int32_t pass = 0; pass <= tbmul.ecm; ++pass) {
        const int32_t kind = 11 + pass;
        save_states(a);
        clear_buffer(a.vtrav);
        bool written = false;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const FView<int32_t> kprop = model::kprop.at(int64_t(model::kpgre(e) - 1) * ncg + 1);
            int32_t damage = 0;
            ciendo(kprop, damage);
            const int32_t law = kprop(15);
            const int32_t npts = element_points(a, e);
            if (damage == 0 || npts < 1) continue;
            // The internal variables of each kind.
            const int32_t *variables = nullptr;
            int32_t count = 0;
            static constexpr int32_t isotropic[1] = {1}, orthotropic[2] = {34, 38}, by_component[3] = {20, 21, 22};
            if (kind == 11 && damage == 1) {
                variables = isotropic;
                count = 1;
            } else if (kind == 12 && damage == 2) {
                variables = orthotropic;
                count = 2;
            } else if (kind == 13 && ((law >= 21 && law <= 26) || law == 10)) {
                // This kind is chosen by the law number; any nonzero damage indicator is enough to
                // get here.
                variables = by_component;
                count = 3;
            }
            // The words are those of the damage block, which follows the
            // elastic, mechanism, RENF and NDR variables (one word further
            // on under IMET 2).
            int32_t before = 0;
            if (count > 0) {
                FArray<double> work(99);
                var000(kprop, FView<double>(), a.vplas.at(state_word(e, 1)), 1, work.view(), 6, 0, before, -1);
            }
            // With C = 32, points_per_element() = 4 and before = 6, variable 38 of point 2 in
            // element 1 is read from word 64 + 43 x 4 + 2 = 238 and stored at position 6. The
            // stride is the common point count, not this element's npts. A count of 0 leaves the
            // slots at zero.
            for (int32_t j = 1; j <= npts; ++j)
                for (int32_t i = 0; i < count; ++i)
                    a.vtrav(slot_start(e, j - 1) + i) =
                        a.vplas(state_word(e, internal_variable(before + variables[i], j)));
            written = written || count > 0;
        }
        // No pass has run in this round, so the states are untouched and need no restore.
        if (!written) continue;
        extvnl_pass(a, a.vtrav, 72);
        if (clamp == 1) {
            const int64_t n = int64_t{values_per_element()} * elem.nelt;
            // Clamping after the pass acts on the nodal values: 1.04 becomes 1 and -0.02 becomes
            // 0.
            for (int64_t i = 1; i <= n; ++i) a.vtrav(i) = std::clamp(a.vtrav(i), 0.0, 1.0);
        }
        // Must come before the next round, which saves the states anew and reads its damage
        // variables from them.
        restore_states(a);
        siggrp(a.vtrav, a.tabsp, kind);
    }
}

} // namespace voran
