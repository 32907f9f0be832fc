// The ordering engine of the node renumbering: measures of a numbering,
// King's numbering and the improvement passes.
//
// Cost: the neighbour lists are built once, each node's from its own
// elements (O(sum over elements of their node count squared), linear in
// the elements); King's front is a priority queue keyed by (nodes not yet
// met among the neighbours, step of entry into the front, node number),
// which makes the same choices as a scan of every node at every step with
// a front that ages by one at each step, in O(adjacency x log NNT).
#include "modules/fracture/node_ordering.hpp"

#include "fe/mesh_queries.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <queue>
#include <vector>

namespace voran {

namespace {

// The nodes of element e in local order, 0 entries and numbers beyond NNT
// left out (bande passes over them; the neighbour search stops at the first
// 0 entry, see calnnc).
bool node_in_mesh(int32_t n, int32_t nnt) { return n > 0 && n <= nnt; }

} // namespace

void bande(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> num, FView<int32_t> wa,
           FView<int32_t> wb, int32_t &maxb, int64_t &surf) {
    maxb = 0;
    surf = 0;
    if (nnt < 1) return;
    for (int32_t n = 1; n <= nnt; ++n) {
        wa(n) = 0;
        wb(n) = 0;
    }
    std::vector<int32_t> nodes;
    for (int32_t e = 1; e <= nelt; ++e) {
        nodes.clear();
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k)
            if (node_in_mesh(knte(k), nnt)) nodes.push_back(knte(k));
        for (std::size_t l = 0; l < nodes.size(); ++l) {
            const int32_t a = nodes[l], na = num(a);
            for (std::size_t m = 0; m <= l; ++m) {
                const int32_t b = nodes[m], nb = num(b);
                const int32_t d = std::abs(na - nb) + 1;
                const int32_t high = na >= nb ? a : b, low = na >= nb ? b : a;
                if (wa(high) < d) wa(high) = d;
                if (wb(low) < d) wb(low) = d;
            }
        }
    }
    int64_t sum = 0; // the profile of a bad numbering can pass 2^31
    for (int32_t n = 1; n <= nnt; ++n) {
        maxb = std::max(maxb, wa(n));
        sum += wa(n);
    }
    surf = sum;
}

void calnnc(int32_t node, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> list, int32_t &n,
            FView<int32_t> kni, FView<int32_t> kpni, int32_t nnt, FView<int32_t> mark) {
    n = 0;
    for (int64_t i = kpni(node); i < kpni(node + 1); ++i) {
        const int32_t e = kni(i);
        for (int64_t k = kpnte(e); k < kpnte(e + 1); ++k) {
            const int32_t b = knte(k);
            if (b == 0) break;
            if (b == node || !node_in_mesh(b, nnt) || mark(b) == node) continue;
            mark(b) = node;
            list(++n) = b;
        }
    }
}

void adj(int32_t unnum, FView<int32_t> num, int32_t n, FView<int32_t> list, int32_t &count) {
    for (int32_t i = 1; i <= n; ++i) {
        if (num(list(i)) != unnum) continue;
        num(list(i)) = unnum + 1;
        ++count;
    }
}

void nbadj(int32_t value, int32_t n, FView<int32_t> list, FView<int32_t> num, int32_t &count) {
    count = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (num(list(i)) == value) ++count;
}

namespace {

// The neighbour lists of every node, in calnnc's order.
struct Neighbours {
    std::vector<int64_t> first; // first[n]..first[n+1]-1 in nodes, n = 1..NNT
    std::vector<int32_t> nodes;

    Neighbours(int32_t nnt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni, FView<int32_t> kpni)
        : first(static_cast<std::size_t>(nnt) + 2, 0) {
        FArray<int32_t> list(std::max(nnt, 1)), mark(std::max(nnt, 1));
        for (int32_t n = 1; n <= nnt; ++n) mark(n) = 0;
        for (int32_t n = 1; n <= nnt; ++n) {
            int32_t count = 0;
            calnnc(n, knte, kpnte, list.view(), count, kni, kpni, nnt, mark.view());
            first[n] = static_cast<int64_t>(nodes.size());
            for (int32_t i = 1; i <= count; ++i) nodes.push_back(list(i));
        }
        first[static_cast<std::size_t>(nnt) + 1] = static_cast<int64_t>(nodes.size());
    }
    int32_t count(int32_t n) const { return static_cast<int32_t>(first[n + 1] - first[n]); }
    FView<int32_t> of(int32_t n) { return FView<int32_t>(nodes.data() + first[n], count(n), 1); }
};

// King's front.  A node's key is (its neighbours not yet met, the step at
// which it entered the front, its number), smallest first: the front value
// of the scan (UNNUM + 1 + the steps spent in the front) is larger for an
// earlier entry, so the earlier step wins on equal counts.  Entries whose
// count has changed since they were pushed are dropped when they surface.
class Front {
  public:
    explicit Front(int32_t nnt) : count_(static_cast<std::size_t>(nnt) + 1, 0), step_(count_.size(), 0) {}

    void enter(int32_t node, int32_t count, int32_t step) {
        count_[node] = count;
        step_[node] = step;
        heap_.push({count, step, node});
        ++size_;
    }
    // One neighbour of a front node has been met.
    void met_neighbour(int32_t node) {
        --count_[node];
        heap_.push({count_[node], step_[node], node});
    }
    bool empty() const { return size_ == 0; }
    // The node to number next (minim), taken out of the front.
    int32_t minim(FView<int32_t> num, int32_t unnum) {
        for (;;) {
            const Key top = heap_.top();
            heap_.pop();
            const int32_t node = top[2];
            if (num(node) > unnum && top[0] == count_[node]) {
                --size_;
                return node;
            }
        }
    }

  private:
    using Key = std::array<int32_t, 3>;
    std::vector<int32_t> count_, step_;
    std::priority_queue<Key, std::vector<Key>, std::greater<Key>> heap_;
    int32_t size_ = 0;
};

} // namespace

void king(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni, FView<int32_t> kpni,
          int32_t start, FView<int32_t> list, FView<int32_t> num) {
    (void)nelt;
    if (nnt < 1) return;
    const int32_t unnum = nnt + 1;
    for (int32_t n = 1; n <= nnt; ++n) num(n) = unnum;
    Neighbours near(nnt, knte, kpnte, kni, kpni);
    Front front(nnt);

    // The starts of the pieces the front does not reach: the nodes of at
    // least one element by increasing element count, then node number.
    std::vector<int32_t> starts;
    for (int32_t n = 1; n <= nnt; ++n)
        if (kpni(n + 1) > kpni(n)) starts.push_back(n);
    std::stable_sort(starts.begin(), starts.end(),
                     [&](int32_t a, int32_t b) { return kpni(a + 1) - kpni(a) < kpni(b + 1) - kpni(b); });
    std::size_t next_start = 0;

    // Node x has been met (left the unnumbered state): the neighbours of x
    // already in the front (NUM above UNNUM + 1, see below) have one node
    // fewer to bring in.
    const auto met = [&](int32_t x) {
        const FView<int32_t> around = near.of(x);
        for (int32_t i = 1; i <= near.count(x); ++i)
            if (num(around(i)) > unnum + 1) front.met_neighbour(around(i));
    };

    int32_t e = 1, current = start;
    num(start) = 1;
    met(start);
    for (;;) {
        const FView<int32_t> around = near.of(current);
        const int32_t n = near.count(current);
        int32_t entered = 0;
        adj(unnum, num, n, around, entered);
        if (entered > 0) {
            int32_t k = 0;
            for (int32_t i = 1; i <= n; ++i)
                if (num(around(i)) == unnum + 1) list(++k) = around(i);
            // list holds the nodes entered at this step (their front value
            // is still UNNUM + 1; older front nodes are marked the same, so
            // the step tells them apart).
            for (int32_t i = 1; i <= k; ++i) met(list(i));
            for (int32_t i = 1; i <= k; ++i) {
                int32_t count = 0;
                nbadj(unnum, near.count(list(i)), near.of(list(i)), num, count);
                front.enter(list(i), count, e);
            }
            // From here on a front node has NUM above UNNUM + 1 so that the
            // next step's entries can be told from it.
            for (int32_t i = 1; i <= k; ++i) num(list(i)) = unnum + 2;
        }
        if (front.empty()) {
            if (e >= nnt) break;
            while (next_start < starts.size() && num(starts[next_start]) <= nnt) ++next_start;
            if (next_start == starts.size()) break;
            current = starts[next_start];
            num(current) = ++e;
            met(current);
            continue;
        }
        current = front.minim(num, unnum);
        num(current) = ++e;
    }
    for (int32_t n = 1; n <= nnt; ++n)
        if (num(n) > nnt) num(n) = ++e;
}

int32_t pass_limit(int32_t maxb) { return static_cast<int32_t>(static_cast<float>(maxb) * 0.3f); }

void omeli(int32_t nnt, int32_t maxb, FView<int32_t> num, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord) {
    for (int32_t n = 1; n <= nnt; ++n) ord(num(n)) = n;
    const int32_t lim = pass_limit(maxb);
    for (int32_t k = 1; k <= nnt - 1; ++k) {
        for (;;) {
            const int32_t x = ord(k);
            if (wb(x) <= lim) break;
            // The widths of x at position p are A = WA + (p - k) and
            // B = WB - (p - k); it moves while that helps (A within LIM or
            // A < B) and the node it passes reaches less far forward.
            const int32_t target = std::min(k + wb(x), nnt);
            const int32_t a1 = wa(x) + 1, b1 = wb(x) - 1;
            if (!(a1 <= lim || a1 < b1)) break;
            int32_t to = k;
            for (int32_t p = k + 1;; ++p) {
                const int32_t a = wa(x) + (p - k), b = wb(x) - (p - k);
                if (wb(ord(p)) >= b || (a > lim && b <= a)) {
                    to = p - 1;
                    break;
                }
                if (p >= target) {
                    to = target;
                    break;
                }
            }
            if (to == k) break;
            for (int32_t p = k + 1; p <= to; ++p) {
                const int32_t y = ord(p);
                wa(y) -= 1;
                wb(y) += 1;
                ord(p - 1) = y;
            }
            ord(to) = x;
            wa(x) += to - k;
            wb(x) -= to - k;
        }
    }
    for (int32_t p = 1; p <= nnt; ++p) num(ord(p)) = p;
}

void ameli(int32_t nnt, int32_t maxb, FView<int32_t> num, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord) {
    for (int32_t n = 1; n <= nnt; ++n) ord(num(n)) = n;
    const int32_t lim = pass_limit(maxb);
    for (int32_t k = nnt; k >= 2; --k) {
        for (;;) {
            const int32_t x = ord(k);
            if (wa(x) <= lim) break;
            // Mirror of omeli: at an earlier position p, A = WB + (k - p),
            // B = WA - (k - p).
            const int32_t target = std::max(k - wa(x), 1);
            const int32_t a1 = wb(x) + 1, b1 = wa(x) - 1;
            if (!(a1 <= lim || a1 < b1)) break;
            int32_t to = k;
            for (int32_t p = k - 1;; --p) {
                const int32_t a = wb(x) + (k - p), b = wa(x) - (k - p);
                if (wa(ord(p)) >= b || (a > lim && b <= a)) {
                    to = p + 1;
                    break;
                }
                if (p <= target) {
                    to = target;
                    break;
                }
            }
            if (to == k) break;
            for (int32_t p = k - 1; p >= to; --p) {
                const int32_t y = ord(p);
                wa(y) += 1;
                wb(y) -= 1;
                ord(p + 1) = y;
            }
            ord(to) = x;
            wa(x) -= k - to;
            wb(x) += k - to;
        }
    }
    for (int32_t p = 1; p <= nnt; ++p) num(ord(p)) = p;
}

int32_t optinu(int32_t nnt, int32_t nelt, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni,
               FView<int32_t> kpni, FView<int32_t> wa, FView<int32_t> wb, FView<int32_t> ord, FView<int32_t> num,
               int32_t iopt) {
    if (nnt < 1) return 0;
    for (int32_t n = 1; n <= nnt; ++n) num(n) = n;
    iknteg(knte, kpnte, kni, kpni, nnt, nelt);
    int32_t maxb = 0;
    int64_t surf = 0;
    bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);

    // The start: the fewest elements among the nodes of at least one
    // element, the lowest number on ties (a node of no element never
    // starts: the front would stop at once).
    int32_t start = 1, fewest = -1;
    for (int32_t i = 1; i <= nnt; ++i) {
        const int32_t count = kpni(i + 1) - kpni(i);
        if (count > 0 && (fewest < 0 || count < fewest)) {
            fewest = count;
            start = i;
        }
    }
    king(nnt, nelt, knte, kpnte, kni, kpni, start, ord, num);
    if (iopt == 2) return 0;

    bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);
    int32_t last_maxb = 0, stalls = 0, cycles = 0;
    int64_t last_surf = 0;
    while (cycles < 100) {
        ++cycles;
        ameli(nnt, maxb, num, wa, wb, ord);
        bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);
        omeli(nnt, maxb, num, wa, wb, ord);
        bande(nnt, nelt, knte, kpnte, num, wa, wb, maxb, surf);
        if (maxb == last_maxb && surf == last_surf && ++stalls == 5) break;
        last_maxb = maxb;
        last_surf = surf;
    }
    return cycles;
}

} // namespace voran
