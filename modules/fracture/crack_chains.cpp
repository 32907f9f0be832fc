// Element edges, boundary links and node-pair chains of the fracture
// library.  A link record is five integers: the two end nodes of an edge in
// its element's local order, its mid-side node (0 if none), its group, its
// kind.  The edge search runs on the node-to-element table of one group, so
// an edge costs three short element lists, never a scan of the mesh.
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace voran {

namespace {

std::string_view shape_of(std::string_view type) {
    return type.size() >= 4 ? type.substr(2, 2) : std::string_view();
}

// The elements whose value in `groups` is g, by node: those of node n are
// kni(kpni(n)) .. kni(kpni(n + 1) - 1), in increasing element number.
void group_node_elements(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> groups, int32_t g,
                         FView<int32_t> kni, FView<int32_t> kpni, int32_t nnt, int32_t nelt) {
    for (int32_t n = 1; n <= nnt + 1; ++n) kpni(n) = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (groups(e) != g) continue;
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k) {
            const int32_t n = knte(k);
            if (n >= 1 && n <= nnt) kpni(n + 1) += 1;
        }
    }
    kpni(1) = 1;
    for (int32_t n = 1; n <= nnt; ++n) kpni(n + 1) += kpni(n);
    // kpni(n) runs as the fill position of node n, ending at the start of n + 1.
    for (int32_t e = 1; e <= nelt; ++e) {
        if (groups(e) != g) continue;
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k) {
            const int32_t n = knte(k);
            if (n < 1 || n > nnt) continue;
            kni(kpni(n)) = e;
            kpni(n) += 1;
        }
    }
    for (int32_t n = nnt; n >= 1; --n) kpni(n + 1) = kpni(n);
    kpni(1) = 1;
}

struct ElementList {
    FView<int32_t> kni;
    int64_t first = 1, last = 0;
    bool holds(int32_t e) const {
        for (int64_t k = first; k <= last; ++k)
            if (kni(k) == e) return true;
        return false;
    }
};

ElementList elements_of(FView<int32_t> kni, FView<int32_t> kpni, int32_t n, int32_t nnt) {
    if (n < 1 || n > nnt) return {kni, 1, 0};
    return {kni, kpni(n), kpni(n + 1) - 1};
}

uint64_t edge_key(int32_t a, int32_t b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    return (uint64_t{lo} << 32) | hi;
}

} // namespace

void liloca(std::string_view type, int32_t &nedge, FArray2<int32_t> &edges) {
    static const int32_t t6[3][3] = {{1, 2, 4}, {2, 3, 5}, {3, 1, 6}};
    static const int32_t q8[4][3] = {{1, 2, 5}, {2, 3, 6}, {3, 4, 7}, {4, 1, 8}};
    const std::string_view shape = shape_of(type);
    nedge = 0;
    if (!edges.allocated()) edges.allocate(3, 4);
    if (shape == "T6") {
        nedge = 3;
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t j = 1; j <= 3; ++j) edges(j, k) = t6[k - 1][j - 1];
    } else if (shape == "Q8" || shape == "Q9") {
        nedge = 4;
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t j = 1; j <= 3; ++j) edges(j, k) = q8[k - 1][j - 1];
    }
}

void cliais(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> groups,
            FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t nnt, int32_t nelt, int32_t &nl,
            int32_t last, int32_t first) {
    const int32_t capacity = borli.value;
    for (int64_t k = 1; k <= int64_t{5} * capacity; ++k) kliai(k) = 0;
    nl = 0;
    auto word = [&](int32_t record, int32_t w) -> int32_t & { return kliai(int64_t{5} * (record - 1) + w); };
    auto record = [&](int32_t a, int32_t b, int32_t m, int32_t g, int32_t kind) {
        nl += 1;
        if (nl > capacity) stop_with_text("NLIAIM TROP PETIT DANS BLMECR");
        word(nl, 1) = a;
        word(nl, 2) = b;
        word(nl, 3) = m;
        word(nl, 4) = a > b ? -g : g;
        word(nl, 5) = kind;
    };

    FArray2<int32_t> edges(3, 4);
    for (int32_t g = first; g <= last; ++g) {
        group_node_elements(knte, kpnte, groups, g, kni, kpni, nnt, nelt);
        for (int32_t j = 1; j <= nelt; ++j) {
            if (groups(j) != g) continue;
            int32_t nedge = 0;
            liloca(ktype(j), nedge, edges);
            const int64_t p = kpnte(j), count = kpnte(j + 1) - p;
            for (int32_t k = 1; k <= nedge; ++k) {
                if (edges(2, k) > count || edges(1, k) > count) continue; // an element short of its corners
                const int32_t a = knte(p + edges(1, k) - 1), b = knte(p + edges(2, k) - 1);
                const int32_t m = edges(3, k) <= count ? knte(p + edges(3, k) - 1) : 0;
                const ElementList l1 = elements_of(kni, kpni, std::min(a, b), nnt);
                const ElementList l2 = elements_of(kni, kpni, std::max(a, b), nnt);
                const ElementList lm = elements_of(kni, kpni, m, nnt);
                bool shared = false;
                for (int64_t q = l1.first; q <= l1.last && !shared; ++q) {
                    const int32_t e = kni(q);
                    if (e == j || !l2.holds(e)) continue;
                    shared = true;
                    if (m != 0 && !lm.holds(e)) record(a, b, m, g, 3);
                    else if (e > j) record(a, b, m, g, 0); // the lower element records an interior edge
                }
                if (shared) continue;
                int32_t kind = 1;
                if (m != 0)
                    for (int64_t q = lm.first; q <= lm.last; ++q) {
                        const int32_t e = kni(q);
                        if (e != j && (l1.holds(e) || l2.holds(e))) kind = 4;
                    }
                record(a, b, m, g, kind);
            }
        }
    }

    // Pairing: the kind-1 records of one edge pair off in record order (the
    // first with the next); one left over is a boundary edge.
    std::unordered_map<uint64_t, std::vector<int32_t>> by_edge;
    for (int32_t r = 1; r <= nl; ++r)
        if (word(r, 5) == 1) by_edge[edge_key(word(r, 1), word(r, 2))].push_back(r);
    for (auto &[key, records] : by_edge) {
        std::size_t k = 0;
        for (; k + 1 < records.size(); k += 2) {
            word(records[k], 5) = -1;
            word(records[k + 1], 5) = -1;
        }
        if (k < records.size()) word(records[k], 5) = 2;
    }
    std::unordered_map<int32_t, int32_t> mid_count;
    for (int32_t r = 1; r <= nl; ++r) {
        word(r, 4) = std::abs(word(r, 4));
        if (word(r, 5) == -1) word(r, 5) = 1;
        mid_count[word(r, 3)] += 1;
    }
    // A boundary edge whose mid node is another edge's mid node is inside.
    for (int32_t r = 1; r <= nl; ++r)
        if (word(r, 5) == 2 && word(r, 3) != 0 && mid_count[word(r, 3)] > 1) word(r, 5) = 0;
}

void calbor(FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, FView<int32_t> groups,
            FView<int32_t> kni, FView<int32_t> kpni, FView<int32_t> kliai, int32_t isel, int32_t &npair) {
    int32_t nl = 0;
    cliais(knte, kpnte, ktype, groups, kni, kpni, kliai, codl.nnt, elem.nelt, nl, isel, -1);
    npair = 0;
    // A pair is shorter than a link record: pair k never overwrites a
    // record not yet read.
    for (int32_t r = 1; r <= nl; ++r) {
        const int64_t base = int64_t{5} * (r - 1);
        const int32_t kind = kliai(base + 5);
        if (kind != 1 && kind != 2) continue;
        const int32_t a = kliai(base + 1), b = kliai(base + 2);
        npair += 1;
        kliai(2 * int64_t{npair} - 1) = a;
        kliai(2 * int64_t{npair}) = b;
    }
    orliai(kliai, npair);
}

void orliai(FView<int32_t> pairs, int32_t n) {
    if (n <= 1) return;
    auto first = [&](int32_t i) -> int32_t & { return pairs(2 * int64_t{i} - 1); };
    auto second = [&](int32_t i) -> int32_t & { return pairs(2 * int64_t{i}); };
    int32_t i = 1, s = 1, f = 0, dead_ends = 0;
    bool start = true;
    while (i < n) {
        const int32_t a = first(i), b = second(i);
        if (start) {
            s = i;
            f = a;
        }
        int32_t j = 0;
        for (int32_t q = i + 1; q <= n && j == 0; ++q)
            if (first(q) == b || second(q) == b) j = q;
        if (j != 0) {
            int32_t c = first(j) == b ? second(j) : first(j);
            if (j != i + 1) {
                first(j) = first(i + 1);
                second(j) = second(i + 1);
            }
            first(i + 1) = b;
            second(i + 1) = c;
            if (c == f) {
                start = true;
                i += 2;
            } else {
                start = false;
                i += 1;
            }
            continue;
        }
        dead_ends += 1;
        if (dead_ends == 2) {
            dead_ends = 0;
            start = true;
            i += 1;
        } else {
            // Rebuild the chain from its other end: pair i reversed at its
            // start, the pair that started it in its place.
            const int32_t sa = first(s), sb = second(s);
            first(s) = b;
            second(s) = a;
            if (s != i) {
                first(i) = sa;
                second(i) = sb;
            }
            i = s;
            start = true;
        }
    }
}

} // namespace voran
