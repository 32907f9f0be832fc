// Contribution blocks (generated elements) of the LU factorisation between
// their creation and their assembly: their stacks at the far end of the real
// and integer storage, their spill to the generated-element work file and
// their return, the compactions of the stacks, and the storing of each
// front's factor block (in place, or on the factor-real work file).
//
// A block is live while it is active (some of it still to be assembled);
// live blocks whose values are in the real storage are resident.  Positions
// are 1-based in the storage; 0 stands for no block.
#pragma once

#include "kernel/array.hpp"
#include "records/solvers.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// Thrown where the storage of a factorisation is too small for its fronts
// (the pivots a front delays make its parent larger than the analysis
// counted): the caller enlarges the real (reals) or integer storage and
// factorises again from the start.
struct FactorStorageShort {
    bool reals = true;
};

// The state of the two stacks during one factorisation.
struct ContributionStack {
    FView<struct_def::Struct_eg> eg; // one record per position; heads only
    FView<double> wr;                // real storage
    FView<int32_t> wi;               // integer storage
    FView<int32_t> klupar;           // parent front of every head
    int32_t n = 0;                   // number of equations
    int64_t top_r = 0;               // lowest position of the real stack (wr.size() + 1: empty)
    int64_t top_i = 0;               // lowest position of the integer stack
    int64_t frontal_end = 0;         // first position after the current frontal matrix
    std::vector<int32_t> resident;   // fronts whose values may lie in wr
    std::vector<int32_t> listed;     // fronts whose index lists may lie in wi

    // Empty stacks over the given storage.
    ContributionStack(FView<struct_def::Struct_eg> records, FView<double> reals, FView<int32_t> integers,
                      FView<int32_t> parents, int32_t equations);
};

// --- Generated-element file --------------------------------------------------

// Appends x(1 .. count) to the generated-element file in records of
// stofac::trec values; first and last: the records used.
void eg_on_disk(FView<double> x, int64_t count, int32_t &first, int32_t &last);
// Reads count values of records first .. last back into x.
void eg_in_mem(FView<double> x, int64_t count, int32_t first, int32_t last);
// Reads the values of block e back to its position e.vals of wr.
void load_eg(const struct_def::Struct_eg &e, FView<double> wr);

// x(1 .. count) := 0.
void init_f(int64_t count, FView<double> x);

// --- Storing an eliminated front -------------------------------------------------

// Front h, whose frontal matrix starts at position f of wr: when keep is
// set, its contribution block (rows and columns after the pivots and null
// pivots) goes to the tops of the stacks (integer position idest, real
// position rdest, both reserved by the caller) with `missing` delayed
// pivots, whose elimination parent becomes that of h; otherwise the block is
// empty.  With pivots, the factor block is completed in place (U12 packed)
// and, when the factors go to files (types::iio = 1), written there.
void sto_fac_eg(ContributionStack &s, int32_t h, int64_t f, int64_t idest, int64_t rdest, int32_t missing,
                int32_t keep, FView<int32_t> ep);

// Packs the npiv rows of the columns nnull + 1 .. nnull + ncols of x (leading
// dimension ld) with leading dimension npiv.
void move_u2(int32_t nnull, int32_t npiv, int32_t ncols, int32_t ld, FView<double> x);

// Writes the factor block of front h (at position f of wr) to the factor-real
// file and clears the block positions of its record.
void fac_on_disk(int32_t h, FView<double> wr, int64_t f);

// --- Making room -------------------------------------------------------------------

// Makes the room from position need to the end of wr hold the resident
// blocks: compacts them against the end, and when they do not fit, writes
// blocks to the generated-element file, keeping in memory if it can those
// whose parent is `target`.  Returns the new top of the real stack, which
// the caller checks against need.  Throws FactorStorageShort when need lies
// past the storage.
int64_t gc_eg2(ContributionStack &s, int64_t need, int32_t target);
// Compaction in memory; returns the new top.
int64_t gc_eg3(ContributionStack &s);
// Compaction that keeps only the blocks whose parent is target, writing the
// other live ones out; returns the new top.
int64_t gc_eg_w(ContributionStack &s, int32_t target);
// Compaction of the integer stack; returns its new top.
int64_t gc_eg_i(ContributionStack &s);

} // namespace voran
