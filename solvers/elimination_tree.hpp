// Elimination tree of the symmetric multifrontal solver: the tree and
// column counts of a pattern without forming the factor (tree_counts), the
// symbolic elimination by list merging (mk_etree, with its list compaction
// mula41) and the amalgamation and post-order of the tree into fronts (dfs_etree).
//
// Tree format between the routines: PE(e) = minus the parent of node e (0 for
// a root) or, for a member of another node's front, minus that node; NV(e) =
// the order of e's front (> 0) for a node, a negative value for a member.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace voran {

// Symbolic elimination in the order kp of the strict lower pattern stored
// by aspicn: the list of e is IW(PE(e)) .. IW(PE(e) + LEN(e) - 1), lists in
// 1 .. FPOS - 1 of a workspace of ICNMAX entries.  Returns the tree in PE, NV.
void mk_etree(int32_t n, FView<int64_t> pe, FView<int32_t> iw, int64_t icnmax, int64_t &fpos, FView<int32_t> kp,
              FView<int32_t> kp1, FView<int32_t> len, FView<int32_t> nv);

// Elimination tree and column counts of a symmetric pattern of n vertices
// in elimination order 1..n, given by the strict lower part of each column:
// rows(colptr(j)) .. rows(colptr(j + 1) - 1), all > j, repeats allowed
// (1-based vectors, index 0 unused).  Vertex j stands for weight(j) > 0
// equations.  parent(j) is j's parent in the tree (0 for a root) and
// count(j) = weight(j) + the weights of the vertices in the structure of
// column j of the factor.  Liu's tree with path compression and the row
// subtree counts of Gilbert, Ng and Peyton: near O(nnz) time, L not formed.
void tree_counts(int32_t n, const std::vector<int64_t> &colptr, const std::vector<int32_t> &rows,
                 const std::vector<int32_t> &weight, std::vector<int32_t> &parent, std::vector<int64_t> &count);

// Compacts the live lists (PE(i) > 0, LEN(i) not 0) lying in 1 .. limit
// towards the front of IW; f receives the first free position after them.
void mula41(int32_t n, FView<int64_t> pe, FView<int32_t> iw, FView<int32_t> len, int64_t limit, int64_t &f,
            int32_t &counter);

// Out of room while the list ind(start .. fpos - 1) is being written: the
// live lists in 1 .. start - 1 are compacted (mula41) and the partial list
// moved after them; start and fpos follow it.
void compact_lists(int32_t n, FView<int64_t> pe, FView<int32_t> iw, FView<int32_t> len, int64_t &start, int64_t &fpos,
                   int32_t &counter);

// Amalgamation of single-child chains and post-order numbering of the
// fronts: final order kp/kp1, nphase fronts with kne pivots and kna child
// fronts each; NV rewritten (front order at each front's last pivot).
void dfs_etree(int32_t n, FView<int32_t> kp, FView<int32_t> kp1, FView<int64_t> pe, FView<int32_t> nv,
               int32_t &nphase, FView<int32_t> kna, FView<int32_t> kne);

// The assembly tree of fronts 1..nphase in post-order, front k taking as
// its children the kna(k) subtrees that end just before it: each front's
// children and the first front of its subtree, and the roots in order.
// False when kna describes no such tree.
struct AssemblyTree {
    std::vector<int32_t> first, roots;
    std::vector<std::vector<int32_t>> children;
};
bool assembly_tree(FView<int32_t> kna, int32_t nphase, AssemblyTree &tree);

// cost[k], each front's own cost on entry, becomes that of its subtree.
void add_subtree_costs(const AssemblyTree &tree, std::vector<double> &cost);

// Subtrees to share among `threads` threads, from the subtrees of `roots`:
// the costliest is replaced by its children while it costs more than a
// quarter of a thread's share of the whole (a few subtrees a thread, so
// that the costliest first keeps the threads busy); then, while `too_large`
// holds for one, the first such one is replaced by its children.
std::vector<int32_t> split_subtrees(const AssemblyTree &tree, std::vector<int32_t> roots,
                                    const std::vector<double> &cost, int threads,
                                    const std::function<bool(int32_t)> &too_large = nullptr);

// The roots of the largest subtrees that lie wholly in fronts kb..ke (a
// block of factor records; 1..nphase gives the tree's roots), in order.
std::vector<int32_t> subtrees_inside(const AssemblyTree &tree, int32_t kb, int32_t ke);

} // namespace voran
