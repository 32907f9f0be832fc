// What the in-memory multifrontal factorisation keeps of its last run on
// one assembly tree, so that a later run takes back the records of every
// subtree whose original entries are, bit for bit, those of the last run:
// a front's records and contribution block depend only on its subtree's
// original entries, so taking them back gives the bits that computing them
// again would give.  Newton iterations of a non-linear module change the
// entries of the yielding zone only, and the fronts away from it cost
// nothing more.
//
// The first run on a tree keeps nothing (a linear module factorises once);
// the second keeps the original entries and every front's records; from
// the third on a front is clean when its own original entries and its
// children are, and a clean subtree is taken back whole when the
// contribution block of its root was kept.  Kept are the blocks of the
// clean fronts whose parent is not clean, of the roots and of a hedge, as
// long as they stay clean.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

class FactorReuse {
  public:
    // At the start of a run, with the original columns from icur/rcur on:
    // compares them with the last run's, keeps them when the run keeps its
    // records, and chooses the subtrees to take back (the fronts compared on
    // a team of `threads`).  An unusable tree (or another one than the last
    // run's) starts the count again.
    void begin(int32_t n, int32_t nphase, FView<int32_t> kp, FView<int32_t> kne, FView<int32_t> kna,
               FView<int32_t> knb, FView<int32_t> kbicn, FView<double> vbaval, int64_t icur, int64_t rcur,
               int threads = 1);
    // At the end of a run that succeeded: keeps the records and null pivots
    // of the fronts computed again (on a team of `threads`).
    void finish(FView<int32_t> kp, FView<int32_t> kbicn, FView<double> vbaval, FView<int64_t> klptn,
                FView<int64_t> kaptn, int threads);
    // Forgets everything (a new tree, an abandoned run, the solver released).
    void forget();

    // Front k is the first of a subtree taken back whole: its root, else 0.
    int32_t taken_back_from(int32_t k) const {
        return active_ && static_cast<std::size_t>(k) < back_end_.size() ? back_end_[k] : 0;
    }
    // Front k lies in a subtree taken back.
    bool inside_taken_back(int32_t k) const { return active_ && inside_[k] != 0; }
    // The contribution block of front k, just computed, is to be kept.
    bool keeps_block_of(int32_t k) const { return active_ && keep_block_[k] != 0; }

    // The kept pieces of front k.
    struct Front {
        std::vector<int32_t> ints;        // its integer record
        std::vector<double> reals;        // its real record
        std::vector<int32_t> null_pivots; // the equations set aside
        std::vector<int32_t> block_ints;  // its contribution entry, when kept
        std::vector<double> block_reals;
        bool has_block = false;
    };
    const Front &front(int32_t k) const { return fronts_[static_cast<std::size_t>(k)]; }
    int64_t originals_of(int32_t k) const { return orig_off_[k + 1] - orig_off_[k]; }
    // Keeps the block of front k (ints: the entry's words, m + 1 of them,
    // then m (m + 1) / 2 reals); safe from worker threads, one front each.
    void keep_block(int32_t k, const int32_t *ints, const double *reals);
    // Marks the fronts k0..k1 as taken back (from worker threads too).
    void mark_taken_back(int32_t k0, int32_t k1);
    // The fronts that the last run took back.
    int32_t fronts_taken_back() const { return fronts_taken_back_; }

  private:
    bool same_tree(int32_t n, int32_t nphase, FView<int32_t> kp, FView<int32_t> kne, FView<int32_t> kna,
                   FView<int32_t> knb) const;
    // The hedge, from the records of the first run.
    void choose_hedge(FView<int32_t> kbicn, FView<int64_t> klptn, FView<int64_t> kaptn);

    // The tree this keeps pieces of.
    int32_t n_ = 0, nphase_ = 0;
    std::vector<int32_t> kp_, knb_, kne_, kna_;
    std::vector<int32_t> parent_, first_;
    // Fronts whose block is kept whenever they are computed: those that
    // save the most work for their block's size, a quarter of the records
    // in all, so that a run changing a part of a matrix that the last runs
    // left as it was need not compute the rest again.
    std::vector<char> hedge_;
    std::vector<int64_t> orig_off_; // each front's original entries, from 0
    int runs_ = 0;                  // runs on this tree
    int32_t fronts_taken_back_ = 0;
    bool fits_ = false;             // the pieces fit in memory
    bool records_kept_ = false;     // every front's records are kept
    std::vector<int32_t> orig_i_;   // the last run's original entries
    std::vector<double> orig_r_;
    std::vector<Front> fronts_;

    // This run.
    bool active_ = false;
    std::vector<char> clean_, inside_, keep_block_, taken_back_;
    std::vector<int32_t> back_end_;
};

// The one instance, kept between the factorisations of a module.
FactorReuse &factor_reuse();

} // namespace voran
