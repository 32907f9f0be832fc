/*
 * Answers questions on element groups and loaded sides from the shared records codl, elem, murta
 * and bfgs and the model arrays. Sides are looked up through the node-to-element lists of
 * node_elements, which must be built before side_has_element or apelt is called. The group walk
 * takes one element to stand for its group and hands its family to a callback; the refusal of
 * groups is that walk with a test in the callback.
 */
#include "fe/group_queries.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/group_index.hpp"
#include "fe/mesh_queries.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>

namespace voran {

namespace {

int32_t kind_of_family(int32_t f) {
    switch (f) {
    case 1: case 2: case 431: case 432: return 0;
    case 3: case 4: case 14: return 1;
    case 5: case 15: return 3;
    case 41: case 42: case 61: return 5;
    case 45: case 46: case 51: return 6;
    default: return 50;
    }
}

} // namespace

NodeElements node_elements(FArray<int32_t> &knte, FArray<int32_t> &kpnte) {
    NodeElements index;
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    index.first.allocate(int64_t{nnt} + 2);
    int64_t slots = 0;
    for (int32_t i = 1; i <= nelt; ++i) slots += kpnte(i + 1) - kpnte(i);
    index.list.allocate(std::max<int64_t>(slots, 1));
    FArray<int32_t> no_groups(1); // all groups: not read
    iknteg(knte, kpnte, index.list.view(), index.first.view(), no_groups, nnt, nelt, 0);
    return index;
}

bool side_has_element(int32_t n1, int32_t n2, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
                      const NodeElements &by_node) {
    for (int32_t c = by_node.first(n1); c < by_node.first(n1 + 1); ++c) {
        const int32_t i = by_node.list(c);
        for (int32_t s = kpnte(i); s < kpnte(i + 1); ++s)
            if (knte(s) == n2) return true;
    }
    return false;
}

void apelt(FView<int32_t> nodes, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
           const FArray<std::string> &ktype, int32_t &element, int32_t &kind, int32_t load_kind,
           const NodeElements &by_node) {
    const int32_t n1 = nodes(1), n2 = nodes(2);
    // Only n1 is checked, because it indexes the node lists; n2 is merely compared with the
    // element's nodes.
    if (n1 < 1 || n1 > codl.nnt) return;
    int32_t k = 99; // no usable owner yet
    int32_t previous = 0;
    for (int32_t c = by_node.first(n1); c < by_node.first(n1 + 1); ++c) {
        const int32_t i = by_node.list(c);
        // An element that names the node twice is listed twice.
        if (i == previous) continue;
        previous = i;
        bool has1 = false, has2 = false;
        for (int32_t s = kpnte(i); s < kpnte(i + 1); ++s) {
            has1 = has1 || knte(s) == n1;
            has2 = has2 || knte(s) == n2;
        }
        if (!has1 || !has2) continue;
        int32_t f = 0, err = 0;
        family(ktype(i), f, err);
        if (err != 0) errtyp("APELT", ktype(i), 1, 1);
        // Surface forces given by components on 3D beams and shells are left
        // to the continuum routine; plane beams take them as their other loads.
        if (load_kind == 7 && (f == 4 || f == 5)) return;
        // A pairing that no branch below lists falls back to the kind already settled.
        kind = k;
        if (k == 99) {
            element = i;
            kind = kind_of_family(f);
            // An owner of kind 50 leaves k at 99, so the next owner replaces both element and
            // kind.
            if (kind != 50) k = kind;
            continue;
        }
        // Later owners refine the first usable one. Families 1 then 3 give kind 2 with the element
        // moved to the family 3 one; 3 then 1 also give kind 2 but keep the first element, again
        // that of family 3.
        if (k == 0 && f == 3) {
            kind = 2;
            element = i;
        } else if (k == 0 && f == 4) {
            kind = 2;
        } else if (k == 0 && (f == 5 || f == 15)) {
            kind = 4;
        } else if (k == 1 && (f == 1 || f == 2 || f == 431 || f == 432)) {
            kind = 2;
        }
        k = kind;
    }
}

double eleyng(int32_t g, std::string_view type, const FArray<double> &vprop, int32_t &flag) {
    flag = 1;
    // Word g + 1 of murta is the increment at which group g starts: a word of 5 returns 0 at
    // increment 4 and lets increment 5 through.
    if (murta.words(1) == 1 && g >= 1 && g + 1 <= murta.words.size() && murta.words(g + 1) > bfgs.incr) return 0.0;
    const std::string p(type.substr(0, std::min<std::size_t>(2, type.size())));
    // k becomes the place of the modulus among the group's properties, chosen by the first two
    // letters of the type.
    int32_t k = 0;
    for (const char *q : {"MB", "MT", "PB", "PT", "PP", "CO", "CM", "BB", "BT", "RB", "VB", "BR"})
        if (p == q) k = 2;
    for (const char *q : {"FD", "EJ"})
        if (p == q) k = 1;
    for (const char *q : {"KB", "KT", "KL", "KS", "KP"})
        if (p == q) k = 5;
    if (p == "KR") k = 6;
    if (k == 0) {
        flag = 0;
        return 0.0;
    }
    // Each group owns ncm + nprel consecutive words: with 10 and 2, group 3 and k = 5 read word 2
    // x 12 + 5 = 29.
    return vprop(int64_t{g - 1} * (int64_t{elem.ncm} + elem.nprel) + k);
}

void calact(int32_t &flag) {
    flag = 0;
    if (murta.words(1) == 0) return;
    for (int32_t g = 1; g <= elem.ngrpe && g + 1 <= murta.words.size(); ++g)
        if (bfgs.incr == murta.words(g + 1)) {
            flag = 1;
            return;
        }
}

void for_each_group_family(const std::function<void(int32_t, int32_t, int32_t)> &visit) {
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t e = index.first_element(g);
        if (e == 0) continue;
        int32_t f = 0, ierr = 0;
        family(model::ktype(e), f, ierr);
        // A group whose type gives a nonzero ierr is passed over without a call.
        if (ierr == 0) visit(g, f, e);
    }
}

void refuse_groups_of_families(std::string_view routine, std::string_view module,
                               const std::function<bool(int32_t, int32_t)> &refused) {
    for_each_group_family([&](int32_t g, int32_t f, int32_t e) {
        if (refused(f, g)) refuse_group_type(routine, module, g, model::ktype(e), f);
    });
}

} // namespace voran
