// Symmetric multifrontal Cholesky factorisation A = L L^T over the assembly
// tree of the symbolic analysis, with the factor kept in the work arrays
// (fac_multi) or written block by block to the factor work files
// (fac_multi_io), and the sorted linked-list routines that build each
// front's index list.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Arguments in the order n, kbicn, vbaval, knb, klptn, kaptn, icur, rcur,
// kna, kne, kp, kp1; icur and rcur enter as the first positions of the
// original-column area and are advanced as it is consumed.  Reads
// stat_fac::nphase, stat_fac::cmp_data, types::gerpiv; writes
// stat_fac::totfac and, on an abandoned factorisation, types::gerpiv = -2.
// A null pivot is an equation that no term of the matrix couples; every
// other pivot is refused at or below 2^-51 x its front's order x (|a| + the
// squares taken from a), a its diagonal term.  A refused pivot under policy
// 3 abandons silently, under 2 and 4 with message 100, under any other
// policy message 100 stops the run.
void fac_multi(int32_t n, FView<int32_t> kbicn, FView<double> vbaval, FView<int32_t> knb, FView<int64_t> klptn,
               FView<int64_t> kaptn, int64_t &icur, int64_t &rcur, FView<int32_t> kna, FView<int32_t> kne,
               FView<int32_t> kp, FView<int32_t> kp1);
void fac_multi_io(int32_t n, FView<int32_t> kbicn, FView<double> vbaval, FView<int32_t> knb, FView<int64_t> klptn,
                  FView<int64_t> kaptn, int64_t &icur, int64_t &rcur, FView<int32_t> kna, FView<int32_t> kne,
                  FView<int32_t> kp, FView<int32_t> kp1);

// The subtrees of the assembly tree that worker threads factorised side by
// side in the last factorisation (0: the whole tree on the calling thread).
int32_t multifrontal_subtrees_of_last_run();

// The warning line that a factorisation prints, when the module prints
// (MEXE > 0), for the count of its null pivots (none: no line).
void report_null_pivots(int64_t count);

// Index-list routines.  The list runs from head by next(); prev(head) is
// the tail; equations outside the list have zero links; key orders it.
// Appends kbicn(q .. q + m - 1) after the finger (the tail).
void mulc1a(int32_t m, int32_t &head, int32_t &finger, int32_t &count, FView<int32_t> next, FView<int32_t> prev,
            int64_t &q, FView<int32_t> kbicn);
// Merges the m equations kbicn(q ..) (increasing key) into the list from
// the finger on, skipping those already in it.
void mulc1b(int32_t m, FView<int32_t> kbicn, int64_t &q, FView<int32_t> prev, FView<int32_t> key, int32_t &finger,
            FView<int32_t> next, int32_t &head, int32_t &count);
// Inserts x at its place from the finger on; the finger returns to the head.
void mulc2(FView<int32_t> key, int32_t &finger, FView<int32_t> next, int32_t &head, FView<int32_t> prev,
           int32_t &count, int32_t x);
// Unlinks x and clears its links.
void rmchain3(int32_t &head, FView<int32_t> next, FView<int32_t> prev, int32_t x);
// dst(i) = src(i) for i = m down to 1 (a move to higher places of one array).
void muld(int64_t m, FView<int32_t> src, FView<int32_t> dst);
// v[to .. to + len - 1] = v[from .. from + len - 1], the two ranges possibly
// overlapping; a move to higher places by long stretches on a team of
// `threads`.
void move_reals_up(double *v, int64_t from, int64_t to, int64_t len, int threads);

} // namespace voran
