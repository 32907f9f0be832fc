/*
 * Turns the mesh and the numbering of its free equations into the graphs that the sparse solvers
 * order and analyse. Element-node lists first become node adjacency (kpcn/kcn), and the equation
 * routines expand it through kdlnc/kneq, where node k holds the slots kdlnc(k) + 1 .. kdlnc(k + 1)
 * and a slot counts only when its kneq is positive. calc_weight comes before assicn_w, which reads
 * its weights and lists; an order of those active nodes then goes through ucp_perm to become an
 * equation order. node_etree and column_lengths work from the adjacency alone, without a stored
 * equation pattern. Numbering is 1-based throughout.
 */
#include "solvers/pattern_graphs.hpp"

#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
#include "solvers/elimination_tree.hpp"

#include <cstdio>
#include <vector>

namespace voran {

std::string free_format_line(const std::string &text, std::initializer_list<int64_t> values) {
    std::string line = " " + text;
    for (int64_t v : values) {
        char buf[32];
        // Twelve is a minimum width: a longer value widens the line instead of being cut, and 32
        // bytes hold any 64-bit integer.
        std::snprintf(buf, sizeof buf, "%12lld", static_cast<long long>(v));
        line += buf;
    }
    return line;
}

void calc_weight(int32_t nnt, int32_t &nna, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> w,
                 FView<int32_t> list, FView<int32_t> inv) {
    nna = 0;
    // nna is already 0 here, so an empty mesh returns a valid count with the arrays untouched.
    if (nnt < 1) return;
    for (int32_t i = 1; i <= nnt; ++i) {
        list(i) = 0;
        inv(i) = 0;
    }
    for (int32_t i = 1; i <= nnt; ++i) {
        int32_t weight = 0;
        for (int32_t d = kdlnc(i) + 1; d <= kdlnc(i + 1); ++d)
            if (kneq(d) > 0) ++weight;
        // Three nodes with 0, 2 and 3 free equations give w = 0, 2, 3, nna = 2, list = 2, 3 and
        // inv = 0, 1, 2; inv stays 0 for a node without free equations.
        w(i) = weight;
        if (weight > 0) {
            ++nna;
            list(nna) = i;
            inv(i) = nna;
        }
    }
}

namespace {

// Node adjacency by stamp marking: node m is new for node j when
// mark(m) < stamp.  `reset_after` and `restart` give the two routines'
// own rules for clearing the marks before the stamp leaves the 4-byte range.
void node_graph(int32_t nnt, FView<int32_t> kpni, FView<int32_t> kni, FView<int64_t> kpcn, FView<int32_t> kcn,
                FView<int32_t> kpnte, FView<int32_t> knte, bool weighted_rule) {
    // While node j is scanned, kpcn(j + 1) is its write cursor, and it ends as the start of node j
    // + 1. The start is copied one word ahead for the next node, so kpcn needs nnt + 2 words. With
    // elements (1,2) and (2,3) the lists are 1 2, then 1 2 3, then 2 3, and kpcn begins 1, 3, 6,
    // 8.
    kpcn(1) = 1;
    kpcn(2) = 1;
    if (nnt < 1) return;
    FArray<int32_t> mark(nnt);
    int32_t stamp = 1;
    for (int32_t j = 1; j <= nnt; ++j) {
        for (int32_t k = kpni(j); k <= kpni(j + 1) - 1; ++k) {
            const int32_t e = kni(k);
            for (int32_t q = kpnte(e); q <= kpnte(e + 1) - 1; ++q) {
                const int32_t m = knte(q);
                if (m <= 0) continue; // empty slot
                // The elements around j share nodes, j itself among them. The stamp lets each one
                // into the list once without clearing mark for every j; the order is that of first
                // meeting, not ascending.
                if (mark(m) < stamp) {
                    mark(m) = stamp;
                    kcn(kpcn(j + 1)) = m;
                    kpcn(j + 1) = kpcn(j + 1) + 1;
                }
            }
        }
        kpcn(j + 2) = kpcn(j + 1);
        // Under both rules the stamp stays above every mark left by earlier nodes. The marks go
        // back to 0 whenever the stamp restarts, since an old large mark would hide nodes from the
        // smaller stamps.
        if (weighted_rule) {
            ++stamp;
            if (stamp == 2147483647) {
                mark.fill(0);
                stamp = 1;
            }
        } else {
            if (stamp > 2147483645) {
                mark.fill(0);
                stamp = 2;
            } else {
                ++stamp;
            }
        }
    }
}

} // namespace

void assicn(int32_t neq, int32_t nnt, FView<int32_t> kpni, FView<int32_t> kni, FView<int64_t> colptr,
            FView<int32_t> rowind, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kpnte,
            FView<int32_t> knte, FView<int32_t> kdlnc, FView<int32_t> kneq, const Asse &asse) {
    node_graph(nnt, kpni, kni, kpcn, kcn, kpnte, knte, false);
    const bool symmetric = asse.nsym == 0;
    // In this case only the node adjacency is produced; colptr and rowind keep whatever they held
    // on entry.
    if (types::isolv >= 2 && symmetric) return;

    // Columns are met in increasing equation order (free degrees of freedom
    // are numbered in degree-of-freedom order), so colptr(c) is the write
    // cursor of column c and becomes the start of column c + 1.
    colptr(1) = 1;
    for (int32_t k = 1; k <= nnt; ++k) {
        for (int32_t dk = kdlnc(k) + 1; dk <= kdlnc(k + 1); ++dk) {
            const int32_t c = kneq(dk);
            if (c <= 0) continue;
            // Every equation of node k gets the equations of all nodes adjacent to k. As k is in
            // its own list, the equations of one node are coupled with each other too.
            for (int64_t q = kpcn(k); q <= kpcn(k + 1) - 1; ++q) {
                const int32_t m = kcn(q);
                for (int32_t dm = kdlnc(m) + 1; dm <= kdlnc(m + 1); ++dm) {
                    const int32_t a = kneq(dm);
                    if (a <= 0) continue;
                    // For a symmetric matrix the diagonal is dropped here, but a still runs over
                    // both sides of it.
                    if (!symmetric || a != c) {
                        rowind(colptr(c)) = a;
                        colptr(c) = colptr(c) + 1;
                    }
                }
            }
            colptr(c + 1) = colptr(c);
        }
    }
    // Each colptr(k) now holds the end of column k, one place too early. Shifting from the top
    // down keeps each value until it has been copied, and colptr(neq + 1) is already right.
    // Columns of 2 and 3 entries leave 3, 6, 6 after the loop and 1, 3, 6 after the shift.
    for (int32_t k = neq; k >= 2; --k) colptr(k) = colptr(k - 1);
    colptr(1) = 1;
}

void assicn_w(int32_t /*neq*/, int32_t nnt, int32_t nna, FView<int32_t> kpni, FView<int32_t> kni,
              FView<int64_t> colptr, FView<int32_t> rowind, FView<int64_t> kpcn, FView<int32_t> kcn,
              FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> /*kdlnc*/, FView<int32_t> /*kneq*/,
              FView<int32_t> w, FView<int32_t> list, FView<int32_t> inv) {
    node_graph(nnt, kpni, kni, kpcn, kcn, kpnte, knte, true);
    colptr(1) = 1;
    int64_t p = 1;
    // The compressed weights are gathered aside because w is still read by node number below. With
    // w = 0, 2, 3, writing w(1) = 2 at once would make the inactive node 1 pass as active; the
    // final result is 2, 3, 0.
    FArray<int32_t> compressed(nna > 0 ? nna : 0);
    for (int32_t k = 1; k <= nna; ++k) {
        const int32_t n = list(k);
        compressed(k) = w(n);
        for (int64_t q = kpcn(n); q <= kpcn(n + 1) - 1; ++q) {
            const int32_t m = kcn(q);
            // Inactive nodes have no number in the compressed graph (inv is 0), and the node
            // itself is left out, so the graph has no diagonal.
            if (w(m) != 0 && m != n) {
                rowind(p) = inv(m);
                ++p;
            }
        }
        colptr(k + 1) = p;
    }
    for (int32_t k = 1; k <= nna; ++k) w(k) = compressed(k);
    for (int32_t k = nna + 1; k <= nnt; ++k) w(k) = 0;
}

void ucp_perm(int32_t neq, int32_t nna, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> kdlnc,
              FView<int32_t> kneq, FView<int32_t> list) {
    // kp is both input and output: the node order is copied first, as the equations written into
    // kp would overwrite entries not yet read.
    FArray<int32_t> order(nna > 0 ? nna : 0);
    for (int32_t j = 1; j <= nna; ++j) order(j) = kp(j);
    int32_t i = 1;
    for (int32_t j = 1; j <= nna; ++j) {
        // order(j) is a position in list, not a node number. With list = 2, 3, order = 2, 1,
        // equations 1 and 2 on node 2 and equation 3 on node 3, kp becomes 3, 1, 2 and kp1 becomes
        // 2, 3, 1.
        const int32_t n = list(order(j));
        for (int32_t d = kdlnc(n) + 1; d <= kdlnc(n + 1); ++d) {
            const int32_t c = kneq(d);
            if (c <= 0) continue;
            // Tested before the two writes, which would otherwise go past the neq entries of kp
            // and kp1.
            if (i > neq || c > neq) { // more equations than NEQ: the count below cannot match
                stop_at_once({free_format_line("ERREUR DANS UCP_PERM", {i, neq})});
            }
            kp(i) = c;
            kp1(c) = i;
            ++i;
        }
    }
    // i is one past the last position filled, so any value other than neq + 1 means that the
    // active nodes hold fewer equations than neq.
    if (i != neq + 1) stop_at_once({free_format_line("ERREUR DANS UCP_PERM", {i, neq})});
}

void node_etree(int32_t neq, int32_t nnt, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                FView<int32_t> kneq, FView<int32_t> kp, FView<int64_t> pe, FView<int32_t> nv) {
    if (neq < 1) return;
    const auto size = static_cast<std::size_t>(neq) + 1;
    // owner(e): the last node listing e, whose neighbours make e's column
    // (as in aspicn); listed(e): how many times e is listed.
    std::vector<int32_t> owner(size, 0), listed(size, 0);
    for (int32_t k = 1; k <= nnt; ++k)
        for (int32_t d = kdlnc(k) + 1; d <= kdlnc(k + 1); ++d) {
            const int32_t e = kneq(d);
            if (e > 0 && e <= neq) {
                owner[static_cast<std::size_t>(e)] = k;
                ++listed[static_cast<std::size_t>(e)];
            }
        }
    // Supervariables: runs of consecutive positions whose equations are
    // listed once, all by the same node (the same rows and columns).  An
    // equation listed more than once stands alone.
    std::vector<int32_t> sv(size, 0), start{0};
    int32_t nsv = 0, before = 0;
    for (int32_t p = 1; p <= neq; ++p) {
        const int32_t e = kp(p);
        const int32_t k = owner[static_cast<std::size_t>(e)];
        // Numbers are given in elimination order, so a larger supervariable number means a later
        // elimination. An equation no node lists has owner 0 and never joins a run. If positions 1
        // and 2 belong to one node and 3 and 4 to another, start holds 1, 3, 5 after its unused
        // word 0.
        const bool joins = before != 0 && k > 0 && listed[static_cast<std::size_t>(e)] == 1 &&
                           listed[static_cast<std::size_t>(before)] == 1 && owner[static_cast<std::size_t>(before)] == k;
        if (!joins) {
            ++nsv;
            start.push_back(p);
        }
        sv[static_cast<std::size_t>(e)] = nsv;
        before = e;
    }
    start.push_back(neq + 1);

    // Strict lower columns of the supervariable graph, each entry once.
    std::vector<int64_t> colptr(static_cast<std::size_t>(nsv) + 2, 0);
    std::vector<int32_t> rows{0}, mark(static_cast<std::size_t>(nsv) + 1, 0), weight(static_cast<std::size_t>(nsv) + 1);
    colptr[1] = 1;
    for (int32_t s = 1; s <= nsv; ++s) {
        weight[static_cast<std::size_t>(s)] = start[static_cast<std::size_t>(s) + 1] - start[static_cast<std::size_t>(s)];
        // The first equation speaks for the whole run, since all its members have the same owner.
        const int32_t k = owner[static_cast<std::size_t>(kp(start[static_cast<std::size_t>(s)]))];
        if (k > 0) {
            for (int64_t q = kpcn(k); q <= kpcn(k + 1) - 1; ++q) {
                const int32_t m = kcn(q);
                for (int32_t d = kdlnc(m) + 1; d <= kdlnc(m + 1); ++d) {
                    const int32_t r = kneq(d);
                    if (r <= 0) continue;
                    const int32_t t = sv[static_cast<std::size_t>(r)];
                    // t > s keeps the strict lower part and drops couplings inside the run.
                    // Marking with s itself needs no clearing between columns, because s grows.
                    if (t > s && mark[static_cast<std::size_t>(t)] != s) {
                        mark[static_cast<std::size_t>(t)] = s;
                        rows.push_back(t);
                    }
                }
            }
        }
        // rows carries a dummy word 0, so its size is the 1-based index of the next entry to come.
        colptr[static_cast<std::size_t>(s) + 1] = static_cast<int64_t>(rows.size());
    }
    mark = {};

    std::vector<int32_t> parent;
    std::vector<int64_t> count;
    tree_counts(nsv, colptr, rows, weight, parent, count);

    // A supervariable of w equations is a chain: its t-th equation
    // (t = 0 .. w - 1) has the next one for parent and count - t entries.
    for (int32_t s = 1; s <= nsv; ++s) {
        const int32_t p0 = start[static_cast<std::size_t>(s)], w = weight[static_cast<std::size_t>(s)];
        const int64_t c = count[static_cast<std::size_t>(s)];
        for (int32_t t = 0; t < w; ++t) {
            const int32_t e = kp(p0 + t);
            // A run of w = 3 with count 7 gives its equations lengths 7, 6 and 5, each losing the
            // one eliminated before it.
            nv(e) = static_cast<int32_t>(c - t);
            if (t + 1 < w) {
                pe(e) = -kp(p0 + t + 1);
            } else {
                const int32_t f = parent[static_cast<std::size_t>(s)];
                // The last equation of the run hangs on the first equation of the parent run,
                // which is the earliest eliminated there.
                pe(e) = f == 0 ? 0 : -kp(start[static_cast<std::size_t>(f)]);
            }
        }
    }
}

void column_lengths(int32_t n, int32_t nn, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                    FView<int32_t> kneq, FView<int32_t> position, FView<int32_t> count) {
    if (n < 1) return;
    // owner(e): the last node listing e, whose neighbours make e's column.
    std::vector<int32_t> owner(static_cast<std::size_t>(n) + 1, 0);
    for (int32_t k = 1; k <= nn; ++k)
        for (int32_t d = kdlnc(k) + 1; d <= kdlnc(k + 1); ++d) {
            const int32_t e = kneq(d);
            if (e > 0 && e <= n) owner[static_cast<std::size_t>(e)] = k;
        }
    // An equation that no node lists keeps this 0, as no owner ever writes it.
    for (int32_t e = 1; e <= n; ++e) count(e) = 0;
    auto count_node = [&](int32_t k, std::vector<int32_t> &near) {
        bool owns = false;
        for (int32_t d = kdlnc(k) + 1; d <= kdlnc(k + 1) && !owns; ++d) {
            const int32_t e = kneq(d);
            owns = e > 0 && e <= n && owner[static_cast<std::size_t>(e)] == k;
        }
        // A node whose equations are all owned by later nodes, or that has none, skips the costly
        // gathering of neighbours.
        if (!owns) return;
        near.clear();
        for (int64_t q = kpcn(k); q <= kpcn(k + 1) - 1; ++q) {
            const int32_t m = kcn(q);
            for (int32_t d = kdlnc(m) + 1; d <= kdlnc(m + 1); ++d) {
                const int32_t r = kneq(d);
                if (r > 0) near.push_back(position(r));
            }
        }
        for (int32_t d = kdlnc(k) + 1; d <= kdlnc(k + 1); ++d) {
            const int32_t e = kneq(d);
            if (e <= 0 || e > n || owner[static_cast<std::size_t>(e)] != k) continue;
            const int32_t p = position(e);
            int32_t c = 0;
            // The equation's own position is among those gathered, so >= counts the diagonal. For
            // neighbour positions 5, 2, 7, 3 and p = 3 the count is 3.
            for (int32_t pr : near) c += pr >= p ? 1 : 0;
            count(e) = c; // an equation listed twice by k gets the same count twice
        }
    };
    // Each equation's count is written by its owner alone: the nodes are
    // shared on the team.
    const int team = solver_threads();
#pragma omp parallel num_threads(team) if (team > 1)
    {
        // One buffer per thread, declared inside the parallel region: it is cleared for each node
        // but keeps its capacity, and is never shared.
        std::vector<int32_t> near;
#pragma omp for schedule(dynamic, 256)
        for (int32_t k = 1; k <= nn; ++k) count_node(k, near);
    }
}

} // namespace voran
