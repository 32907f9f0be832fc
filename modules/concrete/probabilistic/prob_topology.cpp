// Mesh topology for PROB's crack-pattern plot file: the inverse
// connectivity `invrs`, element outlines `liloc`, the boundary links of the
// base groups `liaiso` and their chaining `forlia`; the property copy
// `preprb` and the two model predicates `preprp`, `inmilx`.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace voran {

namespace {

// Character i (1-based) of a type name, blank past its end.
char char_at(const std::string &s, size_t i) { return i <= s.size() ? s[i - 1] : ' '; }

// One edge between two nodes with n1 <= n2, found in group igr. While liaiso works, ityp is 0 for
// an edge inside the group, 1 for a group boundary, 3 for a bar and -1 for a matched twin. The
// values that leave are 1 (bar, or boundary shared by two groups) and 2 (outer boundary).
struct Link {
    int32_t n1 = 0, n2 = 0, igr = 0, ityp = 0;
};

} // namespace

// Builds the node-to-element lists by counting: on return the elements of node n stand in
// knig(kpnig(n)) to knig(kpnig(n + 1) - 1), in ascending order. igr = 0 takes the elements of all
// groups, another value only those of that group. Word nnt + 2 of kpnig is scratch and holds no
// list start afterwards.
void invrs(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig, FView<int32_t> kpnig,
           FView<int32_t> kpgre, int32_t nnt, int32_t nelt, int32_t igr) {
    // The counters use kpnig(nnt + 2); a shorter array cannot hold the build.
    if (kpnig.size() < static_cast<int64_t>(nnt) + 2) stop_with_text("INVERS");
    for (int32_t i = 1; i <= nnt + 2; ++i) kpnig(i) = 0;
    auto taken = [&](int32_t e) { return igr == 0 || kpgre(e) == igr; };
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!taken(e)) continue;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (knte(s) > 0) kpnig(knte(s) + 2) += 1;
    }
    // Counts were stored two places up, at n + 2, so that after this sum kpnig(n + 1) is the start
    // of node n. Example with nnt = 3 and elements (1,2) and (2,3): the counts 1, 2, 1 in words 3
    // to 5 give kpnig = 1, 1, 2, 4, 1. The last node's count stays unsummed, so the total is 4 + 1
    // - 1 = 4.
    kpnig(1) = 1;
    kpnig(2) = 1;
    for (int32_t i = 3; i <= nnt + 1; ++i) kpnig(i) += kpnig(i - 1);
    // Capacity: the incidences must fit in the array actually given.
    const int64_t incidences = static_cast<int64_t>(kpnig(nnt + 1)) + kpnig(nnt + 2) - 1;
    if (incidences > knig.size()) stop_with_text("INVERS");
    // Filling moves kpnig(n + 1) from the start of node n to one past its end, which is the start
    // of node n + 1. In the example kpnig ends as 1, 2, 4, 5 and knig as 1, 1, 2, 2. The same
    // elements and the same positive nodes must be taken as in the count, or the lists would
    // overlap.
    for (int32_t e = 1; e <= nelt; ++e) {
        if (!taken(e)) continue;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) {
            const int32_t n = knte(s);
            if (n <= 0) continue;
            knig(kpnig(n + 1)) = e;
            kpnig(n + 1) += 1;
        }
    }
}

// Gives the outline of an element as local node positions: segment k runs from kseg(k) to kseg(k +
// 1), so nseg segments need nseg + 1 entries and a closed outline repeats its first position.
// Types starting with FB or FS, and shapes that no case matches, return nseg = 0. kseg needs room
// for nine positions.
void liloc(const std::string &type, FView<int32_t> kne, int32_t &nseg, FView<int32_t> kseg) {
    nseg = 0;
    const char c1 = char_at(type, 1), c2 = char_at(type, 2), c3 = char_at(type, 3), c4 = char_at(type, 4);
    if (c1 == 'F' && (c2 == 'B' || c2 == 'S')) return;
    auto set = [&](std::initializer_list<int32_t> positions) {
        int32_t i = 0;
        for (int32_t p : positions) kseg(++i) = p;
        nseg = i - 1;
    };
    if (c3 == '2') {
        set({1, 2});
    } else if (c3 == '3' && c4 == ' ') {
        set({1, 3, 2});
    } else if (c3 == 'T' && c4 == '3') {
        set({1, 2, 3, 1});
    } else if (c3 == 'T' && c4 == '6') {
        set({1, 4, 2, 5, 3, 6, 1});
    } else if (c3 == 'Q' && c4 == '4') {
        set({1, 2, 3, 4, 1});
    } else if (c3 == 'Q' && c4 == 'F') {
        set({1, 2, 3, 5, 6, 7, 1});
    } else if (c3 == 'Q' && (c4 == '8' || c4 == '9')) {
        set({1, 5, 2, 6, 3, 7, 4, 8, 1});
    } else if (c3 == 'Q' && c4 == 'T') {
        set({1, 5, 2, 6, 3, 7, 4, 8, 1});
        // Absent mid-side nodes take their positions out of the outline.
        for (int32_t k = 0; k < 4; ++k)
            if (kne(5 + k) == 0) kseg(2 + 2 * k) = 0;
        // Each absent node is closed up by shifting the rest left. Zeros start at even slots with
        // a corner after each, so the value moved into slot i is never zero and i may go on. With
        // only node 5 absent, 1 0 2 6 3 7 4 8 1 becomes 1 2 6 3 7 4 8 1 and nseg falls from 8 to
        // 7.
        for (int32_t i = 1; i <= 8; ++i) {
            if (kseg(i) != 0) continue;
            nseg -= 1;
            for (int32_t j = i; j <= 8; ++j) kseg(j) = kseg(j + 1);
        }
    }
    // Tested last so that it replaces whatever the shape letters gave: an FD element has its own
    // six-segment outline, up one side through node 5 and back through node 6.
    if (c1 == 'F' && c2 == 'D') set({1, 5, 2, 3, 6, 4, 1});
}

// Collects the edges group by group, classifies them by comparing groups, then writes four words
// per link to kliais and chains them with forlia. knig and kpnig are work space here: each group
// rebuilds them, and on return they describe only the last group.
void liaiso(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> knig, FView<int32_t> kpnig,
            FView<int32_t> kpgre0, FView<std::string> ktype, FView<int32_t> kliais, int32_t &nliais) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ngrini = grini.ngrini;
    // The raw list grows with the mesh: every boundary edge of every group
    // and every inner edge once.
    std::vector<Link> raw;
    std::array<int32_t, 10> seg{};
    FView<int32_t> kseg(seg.data(), static_cast<int64_t>(seg.size()));
    for (int32_t ig = 1; ig <= ngrini; ++ig) {
        // The inverse lists are limited to group ig, so a neighbour in another group is not seen
        // below and the shared edge counts as a boundary of both groups. That is what later lets
        // the two entries be matched as twins.
        invrs(knte, kpnte, knig, kpnig, kpgre0, nnt, nelt, ig);
        for (int32_t e = 1; e <= nelt; ++e) {
            if (kpgre0(e) != ig) continue;
            const std::string &type = ktype(e);
            const FView<int32_t> kne = knte.at(kpnte(e));
            int32_t nseg = 0;
            liloc(type, kne, nseg, kseg);
            const bool bar = char_at(type, 2) == 'B' && (char_at(type, 3) == '2' || char_at(type, 3) == '3');
            for (int32_t k = 1; k <= nseg; ++k) {
                const int32_t a = kne(kseg(k)), b = kne(kseg(k + 1));
                // Ordering the two nodes gives an edge the same key whichever element it is read
                // from; two neighbours usually run along it in opposite directions.
                const int32_t nmin = std::min(a, b), nmax = std::max(a, b);
                int32_t found = 0;
                // An element other than e that is in the lists of both nodes shares the edge. The
                // first one met is enough, as the test below asks only whether it exists and
                // whether its number is above e.
                for (int32_t p = kpnig(nmin); p < kpnig(nmin + 1) && found == 0; ++p) {
                    const int32_t e2 = knig(p);
                    if (e2 == e) continue;
                    for (int32_t q = kpnig(nmax); q < kpnig(nmax + 1); ++q)
                        if (knig(q) == e2) {
                            found = e2;
                            break;
                        }
                }
                // An inner edge is met from both of its elements and is stored only from the lower
                // number: for elements 4 and 9, e = 4 finds 9 and stores it, e = 9 finds 4 and
                // stores nothing. Bars get kind 3 to keep them out of the twin matching, where
                // only kind 1 is taken.
                if (found > e) raw.push_back({nmin, nmax, ig, 0});
                else if (found == 0) raw.push_back({nmin, nmax, ig, bar ? 3 : 1});
            }
        }
    }
    const int64_t nl = static_cast<int64_t>(raw.size());
    // Twins between groups: the kind-1 entries of one node pair pair off in
    // list order (first with second, third with fourth, ...), the last of
    // an odd count lies on the outer boundary.  Sorting by node pair and
    // position gives the pairs of the scan of every later entry.
    if (nl >= 2) {
        std::vector<int64_t> order;
        for (int64_t i = 0; i < nl; ++i)
            if (raw[i].ityp == 1) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](int64_t x, int64_t y) {
            if (raw[x].n1 != raw[y].n1) return raw[x].n1 < raw[y].n1;
            if (raw[x].n2 != raw[y].n2) return raw[x].n2 < raw[y].n2;
            return x < y;
        });
        for (size_t k = 0; k < order.size();) {
            size_t end = k;
            while (end < order.size() && raw[order[end]].n1 == raw[order[k]].n1 &&
                   raw[order[end]].n2 == raw[order[k]].n2)
                ++end;
            // Three entries of one node pair give -1, -1 and 2; a single entry gives 2. The loop
            // leaves k at the end of the run or on its odd last entry, and the next line then
            // steps past that entry, so the outer loop always starts on a new node pair.
            for (; k + 1 < end; k += 2) raw[order[k]].ityp = raw[order[k + 1]].ityp = -1;
            if (k < end) raw[order[k++]].ityp = 2;
        }
    }
    for (Link &l : raw)
        if (l.ityp == -1 || l.ityp == 3) l.ityp = 1;
    // The raw list is already group by group; keep the links of kind 1 and 2.
    nliais = 0;
    for (const Link &l : raw) {
        if (l.ityp == 0) continue;
        // Room is tested before each link is written, with the product in 64 bits. Inner links
        // were skipped above and do not count against the table.
        if (4 * (static_cast<int64_t>(nliais) + 1) > kliais.size())
            stop_with_text("LIAISO : TABLE DES LIAISONS TROP PETITE (" + std::to_string(kliais.size() / 4) +
                           " LIAISONS)");
        nliais += 1;
        kliais(1, nliais, 4) = l.n1;
        kliais(2, nliais, 4) = l.n2;
        kliais(3, nliais, 4) = l.igr;
        kliais(4, nliais, 4) = l.ityp;
    }
    forlia(kliais, nliais);
}

// Reorders the links in place so that N2 of a link is N1 of the next wherever a continuation
// exists, turning links round as needed. Links move as whole four-word entries, so group and kind
// stay with their nodes, but the table is no longer ordered by group.
void forlia(FView<int32_t> kliais, int32_t nliais) {
    if (nliais < 2) return;
    auto n1 = [&](int32_t l) -> int32_t & { return kliais(1, l, 4); };
    auto n2 = [&](int32_t l) -> int32_t & { return kliais(2, l, 4); };
    // Positions holding each node as N1 or N2, so that the first
    // continuation after I is found without scanning the rest of the table.
    int32_t nmax = 0;
    for (int32_t l = 1; l <= nliais; ++l) nmax = std::max({nmax, n1(l), n2(l)});
    std::vector<std::set<int32_t>> at(static_cast<size_t>(std::max(nmax, 0)) + 1);
    auto node_slot = [&](int32_t n) -> std::set<int32_t> * {
        return n >= 0 && n <= nmax ? &at[static_cast<size_t>(n)] : nullptr;
    };
    auto enter = [&](int32_t l) {
        if (auto *s = node_slot(n1(l))) s->insert(l);
        if (auto *s = node_slot(n2(l))) s->insert(l);
    };
    auto leave = [&](int32_t l) {
        if (auto *s = node_slot(n1(l))) s->erase(l);
        if (auto *s = node_slot(n2(l))) s->erase(l);
    };
    auto get = [&](int32_t l) { return std::array<int32_t, 4>{n1(l), n2(l), kliais(3, l, 4), kliais(4, l, 4)}; };
    // The sets are indexed by the nodes now in the table, so the old entry must leave them before
    // it is overwritten and the new one enter afterwards. For an exchange both entries are copied
    // with get before the first put, which would otherwise destroy one of them.
    auto put = [&](int32_t l, const std::array<int32_t, 4> &w) {
        leave(l);
        for (int32_t k = 0; k < 4; ++k) kliais(k + 1, l, 4) = w[static_cast<size_t>(k)];
        enter(l);
    };
    for (int32_t l = 1; l <= nliais; ++l) enter(l);

    int32_t i = 1, istart = 1, nfirst = 0, nrev = 0;
    bool fresh = true;
    while (i < nliais) {
        const int32_t a = n1(i), b = n2(i);
        if (fresh) {
            istart = i;
            nfirst = a;
        }
        int32_t k = 0;
        if (auto *s = node_slot(b)) {
            // Positions up to i are already placed, so only a later one may follow. The set is
            // sorted, and the lowest position above i is taken.
            auto it = s->upper_bound(i);
            if (it != s->end()) k = *it;
        }
        if (k != 0) {
            if (n1(k) == b) {
                if (k != i + 1) {
                    const auto wk = get(k), wi = get(i + 1);
                    put(i + 1, wk);
                    put(k, wi);
                }
            } else {
                auto wk = get(k);
                std::swap(wk[0], wk[1]);
                if (k == i + 1) {
                    put(i + 1, wk);
                } else {
                    const auto wi = get(i + 1);
                    put(i + 1, wk);
                    put(k, wi);
                }
            }
            // The chain has come back to the node it started from. Links i and i + 1 are both
            // settled, hence the step of 2, and a new chain begins behind them.
            if (n2(i + 1) == nfirst) {
                fresh = true;
                i += 2;
            } else {
                fresh = false;
                i += 1;
            }
        } else {
            nrev += 1;
            if (nrev == 2) {
                fresh = true;
                nrev = 0;
                i += 1;
            } else {
                // First dead end of a chain: it may still grow from its other end. The last link,
                // turned round, changes places with the first, and chaining restarts at istart.
                // For 1-2, 2-3, 3-4, 0-1 the stop at 3-4 gives 4-3, 2-3, 1-2, 0-1, which then
                // chains as 4-3, 3-2, 2-1, 1-0. A second dead end (nrev = 2) closes the chain and
                // moves on.
                auto wi = get(i);
                std::swap(wi[0], wi[1]);
                const auto ws = get(istart);
                put(istart, wi);
                if (istart != i) put(i, ws);
                fresh = true;
                i = istart;
            }
        }
    }
}

void preprb(FView<double> vsrc, FView<int32_t> ksrc, FView<double> vdst, FView<int32_t> kdst, int64_t nv,
            int64_t nk) {
    for (int64_t i = 1; i <= nv; ++i) vdst(i) = vsrc(i);
    for (int64_t i = 1; i <= nk; ++i) kdst(i) = ksrc(i);
}

// Sets ipl to 1 as soon as one group has a model number from 10 to 107, both ends included, else
// 0. The number is word 1 of the group's block of elem.ncg words: with ncg = 20, group 3 is read
// at kprop(41).
void preprp(FView<int32_t> kprop, int32_t &ipl) {
    ipl = 0;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t model_number = kprop(1 + static_cast<int64_t>(g - 1) * elem.ncg);
        if (model_number >= 10 && model_number <= 107) {
            ipl = 1;
            return;
        }
    }
}

// Sets imil to 1 if one of the first n elements has a listed shape. Characters 3 to 8 of the type
// are compared with the code padded to six, so the match is exact: MBT6 gives "T6" and four blanks
// and matches, MBQ4 does not, and code "3" needs blanks after the 3.
void inmilx(FView<std::string> ktype, int32_t n, int32_t &imil) {
    static const char *const codes[] = {"T6", "Q6", "Q8", "Q9", "QF", "QT", "3", "H20",
                                        "H27", "P15", "P18", "T10", "HT", "H16", "P12"};
    imil = 0;
    for (int32_t e = 1; e <= n; ++e) {
        std::string shape;
        for (size_t c = 3; c <= 8; ++c) shape += char_at(ktype(e), c);
        for (const char *code : codes) {
            std::string padded(code);
            padded.resize(6, ' ');
            if (shape == padded) {
                imil = 1;
                return;
            }
        }
    }
}

} // namespace voran
