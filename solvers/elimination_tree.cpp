#include "solvers/elimination_tree.hpp"

#include "kernel/stop.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace voran {

void mula41(int32_t n, FView<int64_t> pe, FView<int32_t> iw, FView<int32_t> len, int64_t limit, int64_t &f,
            int32_t &counter) {
    ++counter;
    // Each live list's first entry moves into its pointer and is replaced by
    // -i, which marks where list i starts in the scan below.
    for (int32_t i = 1; i <= n; ++i) {
        if (pe(i) > 0 && len(i) != 0) {
            const int64_t p = pe(i);
            pe(i) = iw(p);
            iw(p) = -i;
        }
    }
    f = 1;
    int64_t k = 1;
    while (k <= limit) {
        if (iw(k) < 0) {
            const int32_t i = -iw(k);
            const int32_t l = len(i);
            iw(f) = static_cast<int32_t>(pe(i));
            pe(i) = f;
            for (int32_t t = 1; t <= l - 1; ++t) iw(f + t) = iw(k + t);
            f += l;
            k += l;
        } else {
            ++k;
        }
    }
}

void compact_lists(int32_t n, FView<int64_t> pe, FView<int32_t> iw, FView<int32_t> len, int64_t &start, int64_t &fpos,
                   int32_t &counter) {
    int64_t f = 0;
    mula41(n, pe, iw, len, start - 1, f, counter);
    const int64_t stored = fpos - start;
    for (int64_t t = 0; t < stored; ++t) iw(f + t) = iw(start + t);
    fpos = f + stored;
    start = f;
}

void mk_etree(int32_t n, FView<int64_t> pe, FView<int32_t> iw, int64_t icnmax, int64_t &fpos, FView<int32_t> kp,
              FView<int32_t> kp1, FView<int32_t> len, FView<int32_t> nv) {
    FArray<int32_t> mark(n > 0 ? n : 0);
    for (int32_t i = 1; i <= n; ++i) nv(i) = 0;
    int32_t compactions = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t p = kp(k);
        mark(p) = p;
        int64_t start = fpos;
        int32_t minpos = n;
        // While p is eliminated NV links the children already attached to a
        // parent: NV(q) the first, NV(c) the next sibling of c.
        int32_t x = p;
        for (int32_t visits = 0; visits < n && x != 0; ++visits) {
            const int32_t next = nv(x);
            const int32_t l = pe(x) > 0 ? len(x) : 0;
            int64_t pos = pe(x);
            int32_t remaining = l;
            while (remaining > 0) {
                const int32_t y = iw(pos);
                ++pos;
                --remaining;
                if (mark(y) == p) continue;
                mark(y) = p;
                if (icnmax < fpos) {
                    pe(x) = pos;
                    len(x) = remaining;
                    compact_lists(n, pe, iw, len, start, fpos, compactions);
                    pos = pe(x);
                    if (icnmax < fpos)
                        stop_at_once({" PAS ASSEZ D'ESPACE DISPONIBLE (MK_ETREE)"});
                }
                iw(fpos) = y;
                ++fpos;
                if (kp1(y) < minpos) minpos = kp1(y);
            }
            pe(x) = -p;
            nv(x) = l + 1;
            x = next;
        }
        if (fpos == start) {
            pe(p) = 0;
            nv(p) = 1;
        } else {
            const int32_t q = kp(minpos);
            nv(p) = nv(q);
            nv(q) = p;
            pe(p) = start;
            len(p) = static_cast<int32_t>(fpos - start);
        }
    }
}

void tree_counts(int32_t n, const std::vector<int64_t> &colptr, const std::vector<int32_t> &rows,
                 const std::vector<int32_t> &weight, std::vector<int32_t> &parent, std::vector<int64_t> &count) {
    const auto size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
    parent.assign(size, 0);
    count.assign(size, 0);
    if (n < 1) return;

    // The rows of the strict lower part, columns ascending in each.
    std::vector<int64_t> rowptr(size + 1, 0);
    for (int32_t j = 1; j <= n; ++j)
        for (int64_t q = colptr[j]; q < colptr[j + 1]; ++q) ++rowptr[rows[q] + 1];
    rowptr[1] = 0;
    for (std::size_t i = 1; i < size; ++i) rowptr[i + 1] += rowptr[i];
    std::vector<int32_t> cols(static_cast<std::size_t>(rowptr[size]));
    {
        std::vector<int64_t> cursor(rowptr.begin(), rowptr.end() - 1);
        for (int32_t j = 1; j <= n; ++j)
            for (int64_t q = colptr[j]; q < colptr[j + 1]; ++q) cols[cursor[rows[q]]++] = j;
    }

    // Liu's tree: the root of j's current subtree, reached through
    // compressed ancestor links, becomes a child of row i.
    std::vector<int32_t> link(size, 0);
    for (int32_t i = 1; i <= n; ++i)
        for (int64_t q = rowptr[i]; q < rowptr[i + 1]; ++q) {
            int32_t j = cols[q];
            while (j != 0 && j < i) {
                const int32_t next = link[j];
                link[j] = i;
                if (next == 0) parent[j] = i;
                j = next;
            }
        }
    cols = {};

    // A post-order, children ascending.
    std::vector<int32_t> head(size, 0), next(size, 0), post;
    post.reserve(size);
    for (int32_t j = n; j >= 1; --j)
        if (parent[j] != 0) {
            next[j] = head[parent[j]];
            head[parent[j]] = j;
        }
    std::vector<int32_t> stack;
    for (int32_t r = 1; r <= n; ++r) {
        if (parent[r] != 0) continue;
        stack.push_back(r);
        while (!stack.empty()) {
            const int32_t v = stack.back();
            const int32_t c = head[v];
            if (c != 0) {
                head[v] = next[c];
                stack.push_back(c);
            } else {
                stack.pop_back();
                post.push_back(v);
            }
        }
    }

    // Row subtree counts: count(j) sums, over the rows i whose subtree holds
    // j, weight(i); a row adds its weight at each leaf of its subtree and
    // takes it back at the meeting point of consecutive leaves and above i.
    std::vector<int64_t> first(size, -1), maxfirst(size, -1);
    std::vector<int32_t> prevleaf(size, 0), ancestor(size);
    for (std::size_t k = 0; k < post.size(); ++k) {
        int32_t j = post[k];
        count[j] = first[j] == -1 ? weight[j] : 0; // a leaf of the tree is its own row's only vertex
        for (; j != 0 && first[j] == -1; j = parent[j]) first[j] = static_cast<int64_t>(k);
    }
    for (int32_t i = 1; i <= n; ++i) ancestor[i] = i;
    for (int32_t j : post) {
        if (parent[j] != 0) count[parent[j]] -= weight[j];
        for (int64_t q = colptr[j]; q < colptr[j + 1]; ++q) {
            const int32_t i = rows[q];
            if (first[j] <= maxfirst[i]) continue; // j is no leaf of row i's subtree
            maxfirst[i] = first[j];
            const int32_t jprev = prevleaf[i];
            prevleaf[i] = j;
            count[j] += weight[i];
            if (jprev == 0) continue;
            int32_t top = jprev;
            while (top != ancestor[top]) top = ancestor[top];
            for (int32_t s = jprev; s != top;) {
                const int32_t up = ancestor[s];
                ancestor[s] = top;
                s = up;
            }
            count[top] -= weight[i];
        }
        if (parent[j] != 0) ancestor[j] = parent[j];
    }
    for (int32_t j = 1; j <= n; ++j)
        if (parent[j] != 0) count[parent[j]] += count[j];
}

namespace {

// One record per equation during dfs_etree.
struct Node {
    int32_t child = 0;     // 1: head of the child list
    int32_t sibling = 0;   // 2: next entry of the list the record is in
    int32_t size = 0;      // 3: front order (> 0), or below 1 for a pivot that is not a front's last
    int32_t nfronts = 0;   // 4: child fronts
    int32_t npiv = 0;      // 5: pivots of the front
    int32_t unused = 0;    // 6
    int32_t tail = 0;      // 7: last entry of the child list
    int32_t lastfront = 0; // 8: last child front met
};

// Bottom-up pass over one node's list: merges a single child front whose
// contribution block is exactly this node's front.  The subtrees of the
// child fronts are treated first.
void dfs1_one(FArray<Node> &rec, int32_t v, int32_t limit) {
    int32_t fronts = 0, pivots = 1, tail = 0, last = 0, first_front = 0;
    for (int32_t a = rec(v).child; a != 0; a = rec(a).sibling) {
        tail = a;
        if (rec(a).size > 0) {
            ++fronts;
            last = a;
            if (first_front == 0) first_front = a;
        } else {
            ++pivots;
        }
    }
    int32_t nfronts = fronts;
    if (fronts == 1) {
        const int32_t f = first_front;
        const int32_t g = rec(f).npiv;
        if (rec(f).size == rec(v).size + g && g + rec(v).npiv < limit) {
            pivots += g;
            nfronts = rec(f).nfronts;
            if (rec(f).tail != 0) rec(rec(f).tail).sibling = f;
            if (rec(f).child != 0) rec(v).child = rec(f).child;
            rec(f).child = 0;
            rec(f).tail = 0;
            rec(f).size = -v;
            rec(v).size += g;
            last = rec(f).lastfront;
        }
    }
    rec(v).nfronts = nfronts;
    rec(v).npiv = pivots;
    rec(v).tail = tail;
    rec(v).lastfront = last;
    rec(v).unused = 0;
}

void dfs1(FArray<Node> &rec, int32_t root, int32_t limit) {
    // Explicit stack in place of the recursion (the tree can be n deep): a
    // node is finished once all its child fronts are.
    std::vector<std::pair<int32_t, bool>> stack;
    stack.emplace_back(root, false);
    while (!stack.empty()) {
        auto [v, expanded] = stack.back();
        if (expanded) {
            stack.pop_back();
            dfs1_one(rec, v, limit);
            continue;
        }
        stack.back().second = true;
        for (int32_t a = rec(v).child; a != 0; a = rec(a).sibling)
            if (rec(a).size > 0) stack.emplace_back(a, false);
    }
}

void getperm(FArray<Node> &rec, int32_t root, FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> nv,
             FView<int32_t> kp, FView<int32_t> kp1, int32_t &nphase, int32_t &pos) {
    // Frames (node, next entry of its list to visit).
    std::vector<std::pair<int32_t, int32_t>> stack;
    stack.emplace_back(root, rec(root).child);
    while (!stack.empty()) {
        auto &[v, a] = stack.back();
        if (a == 0) {
            const int32_t w = v;
            stack.pop_back();
            ++nphase;
            kna(nphase) = rec(w).nfronts;
            kne(nphase) = rec(w).npiv;
            nv(w) = rec(w).size;
            kp(pos) = w;
            kp1(w) = pos;
            ++pos;
            continue;
        }
        const int32_t c = a;
        a = rec(c).sibling;
        nv(c) = rec(c).size;
        if (rec(c).size < 1) {
            kp(pos) = c;
            kp1(c) = pos;
            ++pos;
        } else {
            stack.emplace_back(c, rec(c).child);
        }
    }
}

} // namespace

void dfs_etree(int32_t n, FView<int32_t> kp, FView<int32_t> kp1, FView<int64_t> pe, FView<int32_t> nv,
               int32_t &nphase, FView<int32_t> kna, FView<int32_t> kne) {
    FArray<Node> rec(n > 0 ? n : 0);
    std::vector<int32_t> roots;
    for (int32_t i = 1; i <= n; ++i)
        if (pe(i) == 0) roots.push_back(i);
    // Members first, then nodes, each pushed at the head of its parent's
    // list: a list holds the child nodes in decreasing equation number, then
    // the members in decreasing equation number.
    for (int32_t i = 1; i <= n; ++i) {
        if (nv(i) < 0) {
            const int32_t parent = static_cast<int32_t>(-pe(i));
            rec(i).sibling = rec(parent).child;
            rec(parent).child = i;
            rec(i).size = nv(i);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        if (nv(i) > 0) {
            if (pe(i) != 0) {
                const int32_t parent = static_cast<int32_t>(-pe(i));
                rec(i).sibling = rec(parent).child;
                rec(parent).child = i;
            }
            rec(i).size = nv(i);
        }
    }
    nphase = 0;
    if (roots.empty()) return;
    for (int32_t r : roots) dfs1(rec, r, n + 1);
    int32_t pos = 1;
    for (int32_t r : roots) getperm(rec, r, kna, kne, nv, kp, kp1, nphase, pos);
}

bool assembly_tree(FView<int32_t> kna, int32_t nphase, AssemblyTree &tree) {
    const auto size = static_cast<std::size_t>(nphase > 0 ? nphase : 0) + 1;
    tree.first.assign(size, 0);
    tree.children.assign(size, {});
    std::vector<int32_t> &stack = tree.roots;
    stack.clear();
    for (int32_t k = 1; k <= nphase; ++k) {
        tree.first[k] = k;
        if (kna(k) < 0 || kna(k) > static_cast<int32_t>(stack.size())) return false;
        for (int32_t c = 0; c < kna(k); ++c) {
            const int32_t child = stack.back();
            stack.pop_back();
            tree.children[k].push_back(child);
            tree.first[k] = std::min(tree.first[k], tree.first[child]);
        }
        stack.push_back(k);
    }
    return true;
}

void add_subtree_costs(const AssemblyTree &tree, std::vector<double> &cost) {
    // Children come before their parent.
    for (std::size_t k = 1; k < tree.children.size(); ++k)
        for (int32_t child : tree.children[k]) cost[k] += cost[static_cast<std::size_t>(child)];
}

std::vector<int32_t> split_subtrees(const AssemblyTree &tree, std::vector<int32_t> roots,
                                    const std::vector<double> &cost, int threads,
                                    const std::function<bool(int32_t)> &too_large) {
    double total = 0.0;
    for (int32_t r : roots) total += cost[r];
    for (int guard = 0; guard < 100000 && !roots.empty(); ++guard) {
        std::size_t pick = 0;
        for (std::size_t q = 1; q < roots.size(); ++q)
            if (cost[roots[q]] > cost[roots[pick]]) pick = q;
        bool split = cost[roots[pick]] > total / (4.0 * threads) && !tree.children[roots[pick]].empty();
        for (std::size_t q = 0; q < roots.size() && !split && too_large; ++q)
            if (too_large(roots[q])) {
                pick = q;
                split = true;
            }
        if (!split) break;
        const int32_t x = roots[pick];
        roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(pick));
        total -= cost[x];
        for (int32_t c : tree.children[x]) {
            roots.push_back(c);
            total += cost[c];
        }
    }
    return roots;
}

std::vector<int32_t> subtrees_inside(const AssemblyTree &tree, int32_t kb, int32_t ke) {
    std::vector<int32_t> roots;
    for (int32_t r = ke; r >= kb;) {
        if (tree.first[r] >= kb) {
            roots.push_back(r);
            r = tree.first[r] - 1;
        } else {
            --r;
        }
    }
    std::reverse(roots.begin(), roots.end());
    return roots;
}

} // namespace voran
