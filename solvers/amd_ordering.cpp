/*
 * Orders the unknowns of a symmetric graph by approximate minimum degree and leaves the resulting
 * assembly tree in the caller's arrays. Each turn of the main loop eliminates one pivot, builds
 * its pattern as a new element, shrinks the lists of the variables it touches, merges variables
 * that have become identical and files the rest under new degree bounds. All lists share one work
 * array, which is compacted when it runs out of room. A last pass links each variable that never
 * became a pivot itself to its element.
 */
#include "solvers/amd_ordering.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace voran {

// Unlinks i from a doubly linked list in constant time. key is used only when i is the head,
// recognised by last(i) = 0, so every insertion must leave the new head with last = 0. Clearing
// both links lets i enter another list at once.
void rmchain2(int64_t key, FView<int32_t> heads, FView<int32_t> next, FView<int32_t> last, int32_t i) {
    if (next(i) != 0) last(next(i)) = last(i);
    if (last(i) != 0)
        next(last(i)) = next(i);
    else
        heads(key) = next(i);
    next(i) = 0;
    last(i) = 0;
}

namespace {

std::string i12(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12lld", static_cast<long long>(v));
    return buf;
}

// Compaction of IW while the new element is being built (see amd_perm step
// 5): the lists being read keep only their unread entries, every live list
// moves to the front, then the part of the new element already stored.
void garbcol(int32_t e, int32_t me, int64_t &pj, int64_t &p, int32_t ln, int32_t lenme, int32_t knt2, int32_t knt1,
             FView<int64_t> pe, FView<int32_t> iw, FArray<int32_t> &len, int64_t &fpos, int64_t &pme1, int32_t n) {
    // An interruption in the middle of element e leaves two lists half read. With lenme = 5 and
    // knt1 = 2, three entries of ME are still to be read, starting at p.
    if (e != me) {
        pe(me) = p;
        len(me) = lenme - knt1;
        if (len(me) == 0) pe(me) = 0;
    }
    len(e) = ln - knt2;
    pe(e) = len(e) == 0 ? 0 : pj;
    // The first entry of every live list is parked in pe and replaced by the marker -j, so the
    // scan below can tell whose list starts there. This needs every list with a positive pointer
    // to hold at least one entry; absorbed or merged ones have pointers <= 0 and are dropped.
    for (int32_t j = 1; j <= n; ++j) {
        if (pe(j) > 0) {
            const int64_t q = pe(j);
            pe(j) = iw(q);
            iw(q) = -j;
        }
    }
    int64_t d = 1;
    int64_t k = 1;
    while (k <= pme1 - 1) {
        if (iw(k) < 0) {
            const int32_t j = -iw(k);
            iw(d) = static_cast<int32_t>(pe(j));
            pe(j) = d;
            for (int32_t t = 1; t <= len(j) - 1; ++t) iw(d + t) = iw(k + t);
            d += len(j);
            k += len(j);
        } else {
            ++k;
        }
    }
    const int64_t new_pme1 = d;
    for (int64_t q = pme1; q <= fpos - 1; ++q) {
        iw(d) = iw(q);
        ++d;
    }
    pme1 = new_pme1;
    fpos = d;
    // A list read to its end has pointer 0: nothing more is read from it.
    pj = pe(e);
    p = pe(me);
}

} // namespace

// On entry pe(1..n+1) delimits the adjacency lists in iw, each edge present in both lists, and
// fpos is the first free position. Both arrays are overwritten. On return an element has pe =
// -parent (0 for a root) and nv = its front size; any other variable has pe = nv = -(its element).
void amd_perm(FView<int64_t> pe, FView<int32_t> iw, int32_t n, FView<int32_t> nv, int64_t icnmax, int64_t &fpos) {
    if (icnmax < fpos)
        stop_at_once({" ERREUR : FPOS (" + i12(fpos) + " ) >ICNMAX (" + i12(icnmax) + " )"});
    if (n < 1) return;

    // elen, the list heads and the links are read before anything is stored in them, so the method
    // relies on these arrays starting at zero.
    FArray<int32_t> len(n), elen(n), degree(n), head(n), next(n), last(n), hhead(n), hkey(n);
    FArray<int64_t> w(n); // flags compared with WFLG
    const FView<int32_t> vhead = head.view(), vnext = next.view(), vlast = last.view(), vhhead = hhead.view();

    for (int32_t i = 1; i <= n; ++i) {
        len(i) = static_cast<int32_t>(pe(i + 1) - pe(i));
        nv(i) = 1;
    }
    int32_t nel = 0;
    int32_t mindeg = n;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t d = len(i);
        if (d > 0) {
            degree(i) = d;
            w(i) = 1;
            next(i) = head(d);
            if (head(d) != 0) last(head(d)) = i;
            head(d) = i;
            mindeg = std::min(mindeg, d);
        } else {
            // A variable without neighbours is eliminated at once as a root. A negative elen marks
            // an element, and w = 0 marks an element that must no longer be counted.
            ++nel;
            elen(i) = -nel;
            pe(i) = 0;
            w(i) = 0;
        }
    }

    const int64_t iovflo = 2147483647;
    int64_t wflg = 2;
    int64_t dmax = 0;
    while (nel < n) {
        // 4. Pivot: the last variable put in the lowest non-empty degree list.
        int32_t d = mindeg;
        while (d <= n && head(d) == 0) ++d;
        if (d > n) stop_at_once({" ERREUR INTERNE AMD_PERM"});
        const int32_t me = head(d);
        mindeg = d;
        const int32_t elenme = elen(me);
        int32_t nvpiv = nv(me);
        elen(me) = -(nel + 1);
        nel += nvpiv;
        // The negative sign means "already in the pattern being built"; here it also keeps ME out
        // of its own pattern.
        nv(me) = -nvpiv;
        rmchain2(degree(me), vhead, vnext, vlast, me);
        int32_t degme = 0;

        // 5. Pattern of the new element.
        int64_t pme1 = 0, pme2 = 0;
        auto take = [&](int32_t i) {
            degme += nv(i);
            nv(i) = -nv(i);
            rmchain2(degree(i), vhead, vnext, vlast, i);
        };
        // With no neighbouring element the pattern is a subset of ME's own list and is packed in
        // place, the write position never passing the read position. Otherwise the union of
        // several lists needs new room at fpos.
        if (elenme == 0) {
            pme1 = pe(me);
            pme2 = pme1 - 1;
            for (int64_t p = pme1; p <= pme1 + len(me) - 1; ++p) {
                const int32_t i = iw(p);
                if (nv(i) > 0) {
                    take(i);
                    ++pme2;
                    iw(pme2) = i;
                }
            }
        } else {
            int64_t p = pe(me);
            pme1 = fpos;
            const int32_t lenme = len(me);
            const int32_t slenme = len(me) - elenme;
            for (int32_t knt1 = 1; knt1 <= elenme + 1; ++knt1) {
                int32_t e;
                int64_t pj;
                int32_t ln;
                if (knt1 > elenme) {
                    e = me;
                    pj = p;
                    ln = slenme;
                } else {
                    e = iw(p);
                    ++p;
                    pj = pe(e);
                    ln = len(e);
                }
                for (int32_t knt2 = 1; knt2 <= ln; ++knt2) {
                    const int32_t i = iw(pj);
                    ++pj;
                    if (nv(i) <= 0) continue;
                    take(i);
                    // The check comes before the store, because compaction moves fpos as well as
                    // both read positions. The counters knt1 and knt2 stay valid, since they count
                    // entries and not places.
                    if (icnmax < fpos) {
                        garbcol(e, me, pj, p, ln, lenme, knt2, knt1, pe, iw, len, fpos, pme1, n);
                        if (icnmax < fpos) stop_at_once({" PAS ASSEZ D'ESPACE DISPONIBLE"});
                    }
                    iw(fpos) = i;
                    ++fpos;
                }
                if (e != me) {
                    // ME's pattern now covers all that e still held, so e becomes a child of ME in
                    // the tree.
                    pe(e) = -me;
                    w(e) = 0;
                }
            }
            pme2 = fpos - 1;
        }

        // 6.
        if (wflg == iovflo) {
            for (int32_t x = 1; x <= n; ++x)
                if (w(x) != 0) w(x) = 1;
            wflg = 2;
        }

        // 7. ME becomes an element.
        degree(me) = degme;
        pe(me) = pme1;
        len(me) = static_cast<int32_t>(pme2 - pme1 + 1);
        const bool empty = pme2 < pme1;

        if (!empty) {
            // 8. Sizes of the neighbouring elements outside the new pattern.
            for (int64_t q = pme1; q <= pme2; ++q) {
                const int32_t i = iw(q);
                if (elen(i) <= 0) continue;
                const int32_t nvi = -nv(i);
                for (int64_t r = pe(i); r <= pe(i) + elen(i) - 1; ++r) {
                    const int32_t e = iw(r);
                    if (w(e) >= wflg)
                        w(e) -= nvi;
                    else if (w(e) != 0)
                        w(e) = degree(e) + wflg - nvi;
                }
            }
            // 9. Degree update, mass elimination and hashing.
            for (int64_t q = pme1; q <= pme2; ++q) {
                const int32_t i = iw(q);
                const int64_t p1 = pe(i);
                const int64_t p2 = p1 + elen(i) - 1;
                int64_t pn = p1;
                int64_t hash = 0;
                int64_t deg = 0;
                for (int64_t r = p1; r <= p2; ++r) {
                    const int32_t e = iw(r);
                    if (w(e) != 0) {
                        deg += w(e) - wflg;
                        iw(pn) = e;
                        ++pn;
                        hash += e;
                    }
                }
                elen(i) = static_cast<int32_t>(pn - p1 + 1);
                const int64_t p3 = pn;
                const int64_t p4 = p1 + len(i);
                for (int64_t r = p2 + 1; r <= p4 - 1; ++r) {
                    const int32_t j = iw(r);
                    // Members of the new pattern have nv < 0 and are dropped here, because element
                    // ME now represents those links.
                    if (nv(j) > 0) {
                        deg += nv(j);
                        iw(pn) = j;
                        ++pn;
                        hash += j;
                    }
                }
                // Nothing but ME is left in the list, so i can be eliminated together with ME
                // without further fill. Its weight moves from the border to the pivots.
                if (elen(i) == 1 && p3 == pn) {
                    const int32_t nvi = -nv(i);
                    pe(i) = -me;
                    degme -= nvi;
                    nvpiv += nvi;
                    nel += nvi;
                    nv(i) = 0;
                    elen(i) = 0;
                } else {
                    if (deg < degree(i)) degree(i) = static_cast<int32_t>(deg);
                    // Puts ME first while keeping elements before variables: elements 4, 6 and
                    // variables 9, 12 become ME, 6, 4, 12, 9. The extra place exists because at
                    // least one entry, ME itself or an element it absorbed, was just dropped.
                    iw(pn) = iw(p3);
                    iw(p3) = iw(p1);
                    iw(p1) = me;
                    len(i) = static_cast<int32_t>(pn - p1 + 1);
                    // The sum does not depend on the order of the entries, so equal lists share a
                    // bucket. ME is left out, being common to all. For n = 10 and entries 4, 6, 9
                    // the bucket is 19 % 9 + 1 = 2.
                    const int32_t b = n > 1 ? static_cast<int32_t>(hash % (n - 1)) + 1 : 1;
                    next(i) = hhead(b);
                    if (hhead(b) != 0) last(hhead(b)) = i;
                    hhead(b) = i;
                    hkey(i) = b;
                }
            }
        }

        // 10.
        degree(me) = degme;
        // Step 8 set flags below wflg + dmax, since no element's degree exceeds dmax. Raising wflg
        // by dmax makes them all stale without clearing w; near the limit they are reset to 1
        // instead, zeros being kept.
        if (wflg < 2147483646 - dmax) {
            dmax = std::max<int64_t>(dmax, degme);
            wflg += dmax;
        } else {
            for (int32_t x = 1; x <= n; ++x)
                if (w(x) != 0) w(x) = 1;
            dmax = std::max<int64_t>(dmax, degme);
            wflg = dmax + 2;
        }

        int64_t p = pme1;
        if (!empty) {
            // 11. Supervariables: equal lists in one bucket are merged into
            // the variable met first.
            for (int64_t q = pme1; q <= pme2; ++q) {
                const int32_t i0 = iw(q);
                if (nv(i0) == 0) continue;
                const int32_t b = hkey(i0);
                while (hhead(b) != 0) {
                    const int32_t i = hhead(b);
                    if (next(i) == 0) break;
                    for (int64_t r = pe(i); r <= pe(i) + len(i) - 1; ++r) w(iw(r)) = wflg;
                    int32_t j = next(i);
                    while (j != 0) {
                        // Saved first, because unlinking j clears next(j).
                        const int32_t jnext = next(j);
                        bool same = elen(j) == elen(i) && len(j) == len(i);
                        for (int64_t r = pe(j); same && r <= pe(j) + len(j) - 1; ++r)
                            if (w(iw(r)) != wflg) same = false;
                        if (same) {
                            rmchain2(b, vhhead, vnext, vlast, j);
                            pe(j) = -i;
                            // Both weights are still negative here, so the sum keeps i marked as a
                            // member of the pattern.
                            nv(i) += nv(j);
                            nv(j) = 0;
                            elen(j) = 0;
                        }
                        j = jnext;
                    }
                    rmchain2(b, vhhead, vnext, vlast, i);
                    ++wflg;
                }
                hhead(b) = 0;
            }
            // 12. Degree lists again; the pattern keeps only principal variables.
            const int32_t nleft = n - nel;
            for (int64_t q = pme1; q <= pme2; ++q) {
                const int32_t i = iw(q);
                if (nv(i) >= 0) continue;
                const int32_t nvi = -nv(i);
                nv(i) = nvi;
                // Upper bound of the degree: the part outside ME plus the rest of ME's pattern,
                // limited to the weight not yet eliminated. With degree(i) = 5, degme = 6, nvi = 2
                // and nleft = 8, the sum 9 is cut to 8. The minimum of 1 keeps it a valid list
                // index.
                int32_t deg = std::min(degree(i) + degme - nvi, nleft);
                if (deg < 1) deg = 1;
                degree(i) = deg;
                next(i) = head(deg);
                last(i) = 0;
                if (head(deg) != 0) last(head(deg)) = i;
                head(deg) = i;
                mindeg = std::min(mindeg, deg);
                iw(p) = i;
                ++p;
            }
        }

        // 13.
        nv(me) = nvpiv + degme;
        len(me) = static_cast<int32_t>(p - pme1);
        if (len(me) == 0) {
            pe(me) = 0;
            w(me) = 0;
        }
        // Returns the places freed by merged and mass-eliminated variables. A pattern built in
        // place lies below fpos and leaves it unchanged.
        if (elenme != 0) fpos = p;
    }

    // Final pass: every merged or mass-eliminated variable points to the
    // element it was eliminated with.
    FArray<char> is_element(n);
    // Recorded beforehand, because the pass below reuses elen as its "done" mark.
    for (int32_t i = 1; i <= n; ++i) is_element(i) = elen(i) < 0 ? 1 : 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (elen(i) != 0) continue;
        int32_t j = static_cast<int32_t>(-pe(i));
        while (!is_element(j)) j = static_cast<int32_t>(-pe(j));
        const int32_t e = j;
        j = i;
        // Walks the chain again and shortens it. If 5 was merged into 3 and 3 was eliminated with
        // 8, both end with pe = nv = -8. The next pointer must be read before pe(j) is
        // overwritten.
        while (j != e) {
            const int32_t jnext = static_cast<int32_t>(-pe(j));
            pe(j) = -e;
            nv(j) = -e;
            if (elen(j) == 0) elen(j) = 1; // done
            j = jnext;
        }
    }
}

} // namespace voran
