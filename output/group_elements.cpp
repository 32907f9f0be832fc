// Element results of element groups: per active group, one "ElementsByGroup"
// block per dataset of its element plan, cut out of the element result array
// (L = `cont` word 1 values per element) by the recovery routine of its kind
// of element:
//   recovo  general case: P points x C components per element
//   recoft  every group in module EQUA with NDIM 3 (S = 3)
//   recoli  beams and bars: 0.0, 1.0, then the share's values; multifibre
//           beams: forces (1-20) and fibres (22 to 21 + 6F)
//   recocm  multilayer shells: 24P shell values, then 12PK layer values
//   recojn  joint elements: points 4 values apart
#include "fe/sorting_random.hpp"
#include "kernel/text.hpp"
#include "output/gmsh.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include "fe/sorting_random.hpp"
#include "output/results_file.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// A count stored as a real, read by truncation toward zero; kept within
// 0 to limit so that no value is read outside the element's share.
int32_t stored_count(double value, int32_t limit) {
    // Written as a negated comparison so that a NaN also gives 0; a plain value <= 0.0 would let
    // it through to the cast.
    if (!(value > 0.0)) return 0;
    const double t = std::trunc(value);
    // Compared as doubles before the cast, since a value beyond the int32_t range must not be
    // converted. With limit 10, 3.9 gives 3 and 50.0 gives 10; a negative limit gives 0.
    if (t >= static_cast<double>(limit)) return std::max(limit, 0);
    return static_cast<int32_t>(t);
}

// What siggrp gathers about one group and hands to the recovery routines. The elements pointer is
// borrowed from the index held by siggrp, so a context must not outlive that call.
struct GroupContext {
    int32_t group = 0;
    const int32_t *elements = nullptr; // the group's elements in increasing number
    int32_t n = 0;                     // N
    int32_t p = 0;                     // points per element
    int32_t s = 0;                     // components per point
    int32_t ifam = 0;
    int32_t continuum = 0;
    int32_t imod = 0;
    int32_t result_kind = 0;
    std::string key;
};

// Offset of the value just before the element's share, to which a position counted from 1 is
// added: element 3 with stride 8 gives 16, so its first value is 17. The product is formed in 64
// bits because elements times stride can pass the 32-bit range.
int64_t share(int32_t e, int64_t stride) { return int64_t{e - 1} * stride; }

// Each dataset of the plan refills the buffer from position 1, ordered by element, then point,
// then component, and is written before the next one overwrites it.
void recovo(const GroupContext &g, FView<double> values, FView<float> buffer) {
    const int32_t l = cont.nsig;
    int64_t es = l, ps = g.s;
    // Element and point strides must double together. With l = 16 and s = 4 they become 32 and 8,
    // so component 1 of point 2 of element 2 is value 32 + 8 + 1 = 41; only the first s values of
    // each doubled point slot belong to the plain layout.
    if (doubled_element_share(g.key, g.continuum, g.result_kind)) {
        es *= 2;
        ps *= 2;
    }
    DatasetPlan plan;
    prexrc(g.ifam, g.s, plan, g.result_kind, codl.ndim, g.imod, g.key);
    for (int32_t d = 1; d <= plan.count; ++d) {
        int32_t first = plan.first[d - 1], last = plan.last[d - 1];
        // Replaces the columns of the plan for the kinds 11 to 13, so c has to be computed after
        // it.
        recovered_range(g.result_kind, first, last);
        const int32_t c = last - first + 1;
        int64_t k = 0;
        for (int32_t i = 0; i < g.n; ++i) {
            const int32_t e = g.elements[i];
            for (int32_t p = 1; p <= g.p; ++p)
                for (int32_t j = first; j <= last; ++j)
                    buffer(++k) = static_cast<float>(values(share(e, es) + (p - 1) * ps + j));
        }
        ecrebg(buffer, c * g.p * g.n, g.group, g.n, g.p, 1, plan.title[d - 1]);
    }
}

// Same order as recovo, but with plain strides and the columns of the plan as they stand. siggrp
// has set s to 3, so points lie three values apart. It is also called for groups without elements
// or points; the loops then copy nothing and the length passed on is 0.
void recoft(const GroupContext &g, FView<double> values, FView<float> buffer) {
    const int32_t l = cont.nsig;
    DatasetPlan plan;
    prexrc(g.ifam, g.s, plan, g.result_kind, codl.ndim, g.imod, g.key);
    for (int32_t d = 1; d <= plan.count; ++d) {
        const int32_t first = plan.first[d - 1], last = plan.last[d - 1];
        const int32_t c = last - first + 1;
        int64_t k = 0;
        for (int32_t i = 0; i < g.n; ++i) {
            const int32_t e = g.elements[i];
            for (int32_t p = 1; p <= g.p; ++p)
                for (int32_t j = first; j <= last; ++j)
                    buffer(++k) = static_cast<float>(values(share(e, l) + int64_t{p - 1} * g.s + j));
        }
        ecrebg(buffer, c * g.p * g.n, g.group, g.n, g.p, 1, plan.title[d - 1]);
    }
}

void recoli(const GroupContext &g, FView<double> values, FView<float> buffer) {
    const int32_t l = cont.nsig;
    DatasetPlan plan;
    prexrc(g.ifam, g.s, plan, g.result_kind, codl.ndim, g.imod, g.key);
    // The number of datasets in the plan tells the two layouts apart: one for ordinary beams and
    // bars, otherwise the forces and fibres pair, which uses titles 0 and 1.
    if (plan.count == 1) {
        const int32_t first = plan.first[0], last = plan.last[0];
        const int32_t c = last - first + 1;
        int64_t k = 0;
        for (int32_t i = 0; i < g.n; ++i) {
            const int32_t e = g.elements[i];
            buffer(++k) = 0.0f;
            buffer(++k) = 1.0f;
            for (int32_t j = first; j <= last; ++j) buffer(++k) = static_cast<float>(values(share(e, l) + j));
        }
        ecrebg(buffer, (c + 2) * g.p * g.n, g.group, g.n, g.p, 1, plan.title[0]);
        return;
    }
    // Multifibre beams: value 21 of the last element's share is the fibre count.
    const int32_t last_e = g.elements[g.n - 1];
    // The limit is the number of six-value fibres that fit behind value 21, so 21 + 6f never
    // passes l: l = 81 allows 10. The count of this one element is applied to the whole group.
    const int32_t f = stored_count(values(share(last_e, l) + 21), (l - 21) / 6);
    const bool rewrite = fadres.ipresu == 1;
    int64_t k = 0;
    for (int32_t i = 0; i < g.n; ++i) {
        const int32_t e = g.elements[i];
        // Remembers where this element starts in the buffer, so that the rewrite reads back its
        // own values: value 1 takes buffer entry base + 3, value 18 takes base + 20. The element
        // array thereby also loses its double precision.
        const int64_t base = k;
        for (int32_t j = 1; j <= 20; ++j) buffer(++k) = static_cast<float>(values(share(e, l) + j));
        // The element array goes to the sequential results file too: its
        // values 1 to 18 become the 4-byte values 3 to 20.
        if (rewrite)
            for (int32_t j = 1; j <= 18; ++j) values(share(e, l) + j) = static_cast<double>(buffer(base + 2 + j));
    }
    ecrebg(buffer, 20 * g.n, g.group, g.n, 1, 1, plan.title[0]);
    k = 0;
    for (int32_t i = 0; i < g.n; ++i) {
        const int32_t e = g.elements[i];
        // Fibres are copied before the values from 19 on are cleared. Clearing them in the first
        // loop would wipe out the fibres still to be written here.
        for (int32_t j = 22; j <= 21 + 6 * f; ++j) buffer(++k) = static_cast<float>(values(share(e, l) + j));
        if (rewrite && l > 18)
            for (int32_t j = 19; j <= l; ++j) values(share(e, l) + j) = 0.0;
    }
    // Six values per fibre are declared as two points of three: f = 4 gives 24 values on 8 points
    // per element.
    ecrebg(buffer, 6 * f * g.n, g.group, g.n, 2 * f, 1, plan.title[1]);
}

// The share holds 24p shell values, the layer count, then 12p values per layer. With p = 4 the
// count is value 97 and the layers start at 98; l = 193 leaves room for (193 - 97) / 48 = 2
// layers, which end exactly at 193.
void recocm(const GroupContext &g, FView<double> values, FView<float> buffer) {
    const int32_t l = cont.nsig;
    DatasetPlan plan;
    prexrc(g.ifam, g.s, plan, g.result_kind, codl.ndim, g.imod, g.key);
    const int32_t p24 = 24 * g.p;
    const int32_t last_e = g.elements[g.n - 1];
    const int32_t layers = g.p > 0 ? stored_count(values(share(last_e, l) + p24 + 1), (l - p24 - 1) / (12 * g.p)) : 0;
    int64_t k = 0;
    for (int32_t i = 0; i < g.n; ++i) {
        const int32_t e = g.elements[i];
        for (int32_t j = 1; j <= p24; ++j) buffer(++k) = static_cast<float>(dbtosngl(values(share(e, l) + j)));
    }
    ecrebg(buffer, p24 * g.n, g.group, g.n, g.p, 1, plan.title[0]);
    const int32_t nl = 12 * g.p * layers;
    k = 0;
    for (int32_t i = 0; i < g.n; ++i) {
        const int32_t e = g.elements[i];
        for (int32_t j = p24 + 2; j <= p24 + 1 + nl; ++j) buffer(++k) = static_cast<float>(dbtosngl(values(share(e, l) + j)));
    }
    ecrebg(buffer, nl * g.n, g.group, g.n, g.p * layers, 1, plan.title[1]);
}

// Packs s values per point without gaps although the source steps by 4: with s = 2, the second
// point is read from values 5 and 6 and lands in buffer entries 3 and 4 of its element.
void recojn(const GroupContext &g, FView<double> values, FView<float> buffer) {
    const int32_t l = cont.nsig;
    DatasetPlan plan;
    prexrc(g.ifam, g.s, plan, g.result_kind, codl.ndim, g.imod, g.key);
    const int64_t total = int64_t{g.n} * g.p * g.s;
    for (int64_t i = 1; i <= total; ++i) buffer(i) = 0.0f;
    int64_t k = 0;
    for (int32_t i = 0; i < g.n; ++i) {
        const int32_t e = g.elements[i];
        // The points of a joint element lie 4 values apart whatever S is.
        for (int32_t p = 1; p <= g.p; ++p)
            for (int32_t j = 1; j <= g.s; ++j)
                buffer(++k) = static_cast<float>(values(share(e, l) + 4 * int64_t{p - 1} + j));
    }
    ecrebg(buffer, g.s * g.p * g.n, g.group, g.n, g.p, 1, plan.title[0]);
}

} // namespace

// The tests run from special to general and the first match decides, so their order is part of the
// rule: a beam in a three-dimensional EQUA run is ThreeComponents, not Beam. None means that
// siggrp writes no block for the group.
ElementRecovery element_recovery(int32_t ifam, int32_t imod, int32_t beam_shell, int32_t bar, int32_t result_kind,
                                 std::string_view key, bool damage) {
    using R = ElementRecovery;
    if (key == "EQUA" && codl.ndim == 3) return result_kind == 1 ? R::ThreeComponents : R::None;
    // Tests for exactly 1, so family 5, whose indicator is 2, goes on to the tests below.
    if (beam_shell == 1 || bar == 1) return result_kind == 1 || (result_kind == 2 && key == "LINC") ? R::Beam : R::None;
    if ((ifam == 5 && imod == 2) || ifam == 15) return result_kind == 1 ? R::Layered : R::None;
    if (ifam == 16) return result_kind == 1 ? R::Joint : R::None;
    if (ifam == 27 || ifam == 28) return R::None;
    // The reinforcement stresses belong to the reinforced laws, the damage
    // variables to the toolbox's damage blocks.
    if (result_kind >= 4 && result_kind <= 7 && imod != 43 && imod != 10000) return R::None;
    if (result_kind >= 11 && result_kind <= 13 && !damage) return R::None;
    if (ifam == 5 && result_kind > 1 && key != "LINC") return R::None;
    return R::General;
}

// Adjusts the per-point component count, which is also the point stride in recovo and recoft.
int32_t recovered_components(ElementRecovery recovery, int32_t type_components, int32_t result_kind) {
    if (recovery == ElementRecovery::ThreeComponents) return 3;
    return result_kind == 10 ? 1 : type_components;
}

// Kinds 11, 12 and 13 read columns 1 to 1, 1 to 2 and 1 to 3; other kinds keep the range they came
// with.
void recovered_range(int32_t result_kind, int32_t &first, int32_t &last) {
    if (result_kind < 11 || result_kind > 13) return;
    first = 1;
    last = result_kind - 10;
}

bool doubled_element_share(std::string_view key, int32_t continuum, int32_t result_kind) {
    return continuum == 1 && ((key == "VOVA" && result_kind != 2) || key == "ALKA" || key == "BFEU");
}

void siggrp(FView<double> element_values, FView<float> buffer, int32_t result_kind) {
    siggrp(model_groups(), element_values, buffer, result_kind);
}

// Groups are handled one by one: gather the context, choose the recovery, then let that routine
// fill the shared buffer and write its blocks. With no values per element nothing is written at
// all.
void siggrp(const GroupArrays &groups, FView<double> element_values, FView<float> buffer, int32_t result_kind) {
    const int32_t l = cont.nsig;
    if (l == 0) return;
    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt, ncg = elem.ncg;
    auto ktype = groups.ktype;
    auto kpgre = groups.kpgre;
    auto kprop = groups.kprop;
    const std::string key = fixed(modex.keyword, 4);
    // Has to come before the group loop, because recoli may shift and clear the element values in
    // place.
    if (postpro.ipgmsh == 1)
        gerer_ecrire_cham_elno_grp(ncg, kprop, ktype, ngrpe, kpgre, element_values, l, nelt, result_kind,
                                   codl.ndim, key, "GMSH");

    const GroupIndex index = group_element_index(kpgre, nelt, ngrpe);
    for (int32_t i = 1; i <= ngrpe; ++i) {
        // A fresh context per group is needed, as p and s grow by maximum from 0.
        GroupContext g;
        g.group = i;
        g.key = key;
        g.result_kind = result_kind;
        int32_t beam_shell = 0, bar = 0;
        const int32_t first = index.first_element(i);
        // An empty group has no element whose type could be read; its family stays 0.
        if (first > 0) {
            g.ifam = family_of_type(ktype(first), "NUFAMG");
            family_indicators(g.ifam, g.continuum, beam_shell, bar);
        }
        // kprop holds ncg words per group. With ncg = 20, group 3 starts behind word 40: its first
        // word is 41 and its activity word, the last but one, is 59.
        g.imod = kprop((i - 1) * ncg + 1);
        // Comes after the family lookup, so an unknown type name stops the run even in an inactive
        // group.
        if (kprop((i - 1) * ncg + ncg - 1) == 0) continue;
        g.elements = index.elements_of(i);
        g.n = static_cast<int32_t>(index.size_of(i));
        // Elements of different types may share a group; the largest point and component counts
        // then apply to all of them.
        for (int32_t j = 0; j < g.n; ++j) {
            g.p = std::max(g.p, nbrdse(ktype(g.elements[j])));
            g.s = std::max(g.s, nbrcnd(ktype(g.elements[j])));
        }
        const bool damage = g.imod == 10000 && kprop((i - 1) * ncg + 15) != 0;
        const ElementRecovery recovery =
            element_recovery(g.ifam, g.imod, beam_shell, bar, result_kind, key, damage);
        // Must follow the choice of recovery, which it depends on, and precede the routines, which
        // step by s.
        g.s = recovered_components(recovery, g.s, result_kind);
        if (recovery == ElementRecovery::ThreeComponents) {
            recoft(g, element_values, buffer);
            continue;
        }
        // The beam and layered routines read the last element of the group, so an empty one must
        // not reach them.
        if (g.p == 0 || g.n == 0) continue;
        switch (recovery) {
        case ElementRecovery::Beam: recoli(g, element_values, buffer); break;
        case ElementRecovery::Layered: recocm(g, element_values, buffer); break;
        case ElementRecovery::Joint: recojn(g, element_values, buffer); break;
        case ElementRecovery::General: recovo(g, element_values, buffer); break;
        default: break;
        }
    }
}

} // namespace voran
