// Symbolic LU factorisation of a non-symmetric matrix in arrow storage
// (pivots on the diagonal, in the permuted order): the U-row and L-column
// structure of every pivot, the grouping of consecutive pivots of one
// diagonal block into fronts under a relaxed amalgamation rule, the link
// lists (for every row and column, the earlier fronts that reach it), the
// assembly tree with its children lists, and the space the numeric
// factorisation will need.
//
// Vocabulary: pivot k is equation k of the permuted numbering; a front is a
// run of pivots h .. h + s - 1 with head h and s = knv(h) (knv(k) = -h for a
// merged pivot k); def_type_symbolique::graphe(h) holds its row and column
// lists, the active part of each (indices beyond the front's pivots) from
// first_row / first_col on.  The U link list of column j lies in kbicn at
// ku0ptn(j) .. ufin(j): the redundant part up to udeb(j) - 1, the kept part
// from udeb(j); the L link lists likewise with kl0ptn, ldeb, lfin.
//
// Marks follow one rule: an entry counts as marked in the current pass when
// it equals (or where said, is at least) the pass's tag; a pass ends by
// moving the tag past every value it wrote, and arrays are cleared only when
// a tag would come near the 32-bit limit.  Depth-first walks are iterative,
// on a stack of (resume position, lower bound) pairs with room for n pairs.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <functional>

namespace voran {

// The U side works on the column lists and the U link lists, the L side on
// the row lists and the L link lists.
enum class Side { U, L };

// Head of the front that holds pivot j.
inline int32_t front_head(FView<int32_t> knv, int32_t j) { return knv(j) >= 0 ? j : -knv(j); }

// Appends front k to the link list of index c (kbicn(.. fin(c))) when its
// region, which ends before ptr(c + 1), has room.
inline bool append_link(FView<int32_t> kbicn, FView<int64_t> fin, FView<int64_t> ptr, int32_t c, int32_t k) {
    if (fin(c) + 1 >= ptr(c + 1)) return false;
    fin(c) += 1;
    kbicn(fin(c)) = k;
    return true;
}

// The active list of head h on one side (indices beyond the front's
// pivots), a view into graphe(h).
FView<int32_t> active_list(int32_t h, Side side);

// The whole symbolic factorisation.  On entry the arrow storage of the
// permuted pattern, the block of every pivot (kjinb, by position) and the link-list slots
// ku0ptn/kl0ptn (U slots in 1 .. nnz_lu/2, L slots after them); kbicn has at
// least nnz_lu entries (it grows when the link completion needs more room
// in a region than the slots give).  On return knv, klupar (parent head of each head, 0
// for a root or a merged pivot), the children lists kluenf/kluinf, the
// compacted link lists of the heads (ku0ptn(n + 1) = kl0ptn(1),
// kl0ptn(n + 1) - 1 the last position used), graphe and the nine space
// figures in info.
// `reduction`, when given, reduces the link list of pivot k in place of
// reduc2's walks scoped by the link forest (a reference for the tests): the
// arguments are reduc2's without its scratch.
using LinkReduction = std::function<void(int32_t k, FView<int32_t> kbicn, FView<int64_t> ptr, FView<int64_t> deb,
                                         FView<int64_t> fin, FView<int32_t> mark, int32_t tag, FView<int32_t> knv,
                                         int32_t m)>;
void symbolique(int32_t n, int64_t nnz, int64_t nnz_lu, FView<int64_t> kajinf, FView<int64_t> kajsup,
                FView<int32_t> kaicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FArray<int32_t> &kbicn,
                FView<int32_t> knv, FView<int64_t> info, FView<int32_t> klupar, FView<int32_t> kluenf,
                FView<int32_t> kluinf, FView<int32_t> kjinb, const LinkReduction &reduction = nullptr);

// --- Front structures and amalgamation ---------------------------------------

// Structure of pivot k on one side as a tagged linked list in `list` (k
// first, then the matrix entries kaicn(a_first .. a_last), then the entries
// beyond k of the active lists of the fronts at kbicn(deb .. fin)); its
// length goes to n_cols(k) (U) or n_rows(k) (L) of graphe.
void detstruct5g(int32_t n, int32_t k, int64_t a_first, int64_t a_last, int64_t deb, int64_t fin, FView<int32_t> kaicn,
                 FView<int32_t> kbicn, FView<int32_t> list, int32_t tag, Side side);

// `array` := the `count` entries of the tagged list from `start`; first = 2,
// true and total counts = count.
void cons_lig_col(int32_t count, FArray<int32_t> &array, int32_t &first, int32_t &true_count, int32_t &total_count,
                  int32_t start, FView<int32_t> list, int32_t tag);

// Merges pivot k into the front of cur_head or makes k the head of a new
// front (the new cur_head).  last_u / last_l: the newest fronts of the U link
// list of column k and of the L link list of row k (0 when empty).
void supernoeud5g(int32_t n, FView<int32_t> mark_l, int32_t &tag_l, FView<int32_t> mark_u, int32_t &tag_u,
                  FView<int32_t> struct_u, int32_t &tag_su, FView<int32_t> struct_l, int32_t &tag_sl, int32_t &cur_head,
                  int32_t k, FView<int32_t> knv, FView<int32_t> kjinb, int32_t last_u, int32_t last_l,
                  FView<int64_t> ufin, FView<int64_t> lfin, FView<int64_t> kl0ptn, FView<int64_t> ku0ptn,
                  FView<int32_t> kbicn);

// Appends front k to the link list of every index of its active list on
// one side (U: its columns, through ufin and the regions of ku0ptn; L: its
// rows, through lfin and kl0ptn).  A full region stops the run.
void update_liais3(int32_t k, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn, Side side);

// The same for front h from position `start` of its list to the end.
void update_liais4(int32_t h, FView<int64_t> fin, FView<int32_t> kbicn, Side side, int32_t start, FView<int64_t> ptr);

// tag := new_tag, or mark(1..n) := 0 and tag := 1 when the new tag would
// come within `limit` of the 32-bit limit.
void init_v(int32_t n, FView<int32_t> mark, int32_t &tag, int64_t new_tag, int32_t limit);

// --- Link-list reduction and assembly tree ---------------------------------

// A forest over the heads in which every entry of a head's kept lists (both
// sides) lies below that head, grown as the heads come (the elimination tree
// of the two link graphs together).  A walk through the kept lists goes from
// a front only to fronts below it in this forest, so it reaches an entry
// only through the entry's ancestors: the walks that reduce the lists of
// index k need to enter only the ancestors of the entries of k's two lists,
// and that keeps the reduction near linear where plain walks would cover
// whole subtrees for every index.
class LinkForest {
public:
    explicit LinkForest(int32_t n);
    // Head h joins once its kept lists, kbicn(first_u .. last_u) and
    // kbicn(first_l .. last_l), are final: each entry's root goes under h.
    void add_head(int32_t h, FView<int32_t> kbicn, int64_t first_u, int64_t last_u, int64_t first_l, int64_t last_l);
    // Pass k: the entries of kbicn(first .. last) (by their heads) and their
    // ancestors become enterable.
    void open_ancestors(int32_t k, FView<int32_t> kbicn, FView<int32_t> knv, int64_t first, int64_t last);
    bool enterable(int32_t g) const { return pass_(g) == current_; }

private:
    FArray<int32_t> parent_, ancestor_, pass_;
    int32_t current_ = 0;
};

// Transitive reduction of the link list of index k (fronts not below m),
// scanned from its newest entry: a front reached through a front kept
// earlier moves to the redundant part, a repeated front is dropped.
// Updates kbicn, deb(k), ptr(k) and the marks (tag and tag + 1).  aside:
// room for n fronts.  With a forest, the walks enter only the fronts it
// has opened for index k (the entries of k's lists and their ancestors):
// the lists and the marks of those fronts come out as with plain walks.
void reduc2(int32_t k, FView<int32_t> kbicn, FView<int64_t> ptr, FView<int64_t> deb, FView<int64_t> fin,
            FView<int32_t> mark, int32_t tag, FView<int32_t> knv, int32_t m, FView<int64_t> stack,
            FView<int32_t> aside, const LinkForest *forest = nullptr);

// Marks with tag every front not below m reached from kbicn(hi) down to
// kbicn(lo) through the kept lists of the same side; with a forest, only
// through the fronts it has opened.
void parcours4(int64_t hi, int64_t lo, int32_t m, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
               FView<int32_t> mark, int32_t tag, FView<int64_t> stack, const LinkForest *forest = nullptr);

// Provisional parents: every front j of kbicn(first .. last) with
// mark(j) >= tag gets parent k unless its parent is already a head.
void dnlu(FView<int32_t> kbicn, FView<int32_t> mark, int32_t tag, FView<int32_t> parent, int64_t first, int64_t last,
          int32_t k, FView<int32_t> knv);

// Final parents: the parent of a front is the first front, in increasing
// order, that reaches it both through L links and through U links.
void searchlu(int32_t n, FView<int32_t> parent, FView<int64_t> ldeb, FView<int64_t> lfin, FView<int64_t> udeb,
              FView<int64_t> ufin, FView<int32_t> kbicn, FView<int32_t> mark_l, int32_t &tag_l, FView<int32_t> mark_u,
              int32_t &tag_u, FView<int32_t> knv, FView<int64_t> stack);

// Walk of the kept U lists from kbicn(hi) down to kbicn(lo): a front met for
// the first time that is marked on the L side and has no parent gets e.
void parcoursb4(int64_t hi, int64_t lo, FView<int32_t> kbicn, FView<int64_t> udeb, FView<int64_t> ufin,
                FView<int32_t> mark_l, int32_t tag_l, FView<int32_t> mark_u, int32_t tag_u, FView<int32_t> parent,
                int32_t e, FView<int64_t> stack);

// Copies the kept parts of the heads' U lists, then of their L lists, to the
// front of kbicn and rewrites ku0ptn and kl0ptn.
void rearg_point(int32_t n, FView<int64_t> udeb, FView<int64_t> ufin, FView<int64_t> ldeb, FView<int64_t> lfin,
                 FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FView<int32_t> kbicn, FView<int32_t> knv);

// --- Link verification and completion --------------------------------------

// Link check of front k on one side: every entry of its active list `list`
// must reach k through the link lists of that side (deb, fin, ptr); k is
// inserted where it does not.  parent_k (klupar(k)) may be rewritten.
void dng(FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn, FView<int32_t> list,
         FView<int32_t> knv, FView<int32_t> mark, int32_t &tag, int32_t &parent_k, int32_t k);

// Checks entry j (head c) of front k's list; recursive, at most as deep as
// k's list is long.
void verifcondb(int32_t parent_k, FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn,
                FView<int32_t> mark, int32_t tag, int32_t k, int32_t j, int32_t c, FView<int32_t> knv);

// Link completion of front k: A is the side walked, B the side completed;
// the descendants' active lists on side `lists` (U: columns, L: rows) tell
// where a link is already carried.  out: room for n fronts.  Returns 0, or
// the front whose B region had no room left for k: the caller grows that
// region (grow_link_region) and calls again, which completes the links
// still missing (those made already are found and kept).
int32_t dplug(FView<int64_t> ptr_b, FView<int32_t> kbicn, FView<int32_t> parent, FView<int64_t> deb_a,
           FView<int64_t> fin_a, FView<int64_t> deb_b, FView<int64_t> fin_b, FView<int32_t> mark, int32_t &tag,
           int32_t k, FView<int32_t> knv, Side lists, FView<int64_t> stack, FView<int32_t> out);

// Gives the link region of index e on one side `extra` more places at its
// end: the regions after it move up (kbicn grows when they do not fit) and
// the bounds of both sides follow.
void grow_link_region(int32_t n, int32_t e, int64_t extra, Side side, FArray<int32_t> &kbicn, FView<int64_t> ku0ptn,
                      FView<int64_t> kl0ptn, FView<int64_t> udeb, FView<int64_t> ufin, FView<int64_t> ldeb,
                      FView<int64_t> lfin);

// Collects into out(count + 1 ..) every front reached from kbicn(hi) down to
// kbicn(lo) through the kept lists, marking each with tag.
void parcoursc4(int64_t hi, int64_t lo, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
                FView<int32_t> mark, int32_t tag, FView<int32_t> out, int32_t &count, FView<int64_t> stack);

// Completes one link for front k at front e, given a descendant's active
// list; false when the link is missing and e's region has no room for it
// (nothing is changed then).
bool verifcond244(FView<int32_t> list, int32_t k, int32_t e, FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr,
                  FView<int32_t> kbicn, FView<int32_t> knv);

// --- Children lists and space estimate -------------------------------------

// kluenf: the pivots sorted by parent; kluinf(1) = 1 + the number of pivots
// of parent 0, kluinf(h + 1) - kluinf(h) the children of h.  info: 1 real
// factor storage (in memory), 2 sum of contribution blocks, 3 largest
// frontal matrix, 4 sum of index lists, 5 integer storage of the fronts,
// 6 and 7 peaks of the real and integer stacks, 8 real space, 9 integer
// space peak.
void comp_space2g(int32_t n, FView<int32_t> klupar, FView<int32_t> kluenf, FView<int32_t> kluinf, FView<int32_t> knv,
                  FView<int64_t> info);

} // namespace voran
