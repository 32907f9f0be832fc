// Numeric LU factorisation of a non-symmetric matrix by fronts, over the
// symbolic analysis of solvers/lu_symbolic.hpp: every front builds its row
// and column index lists, assembles the arrow entries of its own pivots and
// the contribution blocks of earlier fronts into a dense frontal matrix,
// eliminates what threshold pivoting allows and hands the rest, delayed
// pivots included, to later fronts as its contribution block.
//
// Lists and patterns hold elimination positions.  Storage: the integer
// storage keeps the fronts' lists from its start (they stay for the solve)
// and the contribution blocks' lists from its end; the real storage keeps
// the factor blocks (factors in memory) and the current frontal matrix from
// its start, the contribution blocks from its end (solvers/generated_elements.hpp).
#pragma once

#include "kernel/array.hpp"
#include "records/solvers.hpp"

#include <cstdint>

namespace voran {

// The factorisation.  pattern: kbicn from kl0ptn(n + 1) on, where the
// column pattern of head h is at kaptn(h) .. kaptn(h + 1) - 1 and its row
// pattern at klptn(h) .. klptn(h + 1) - 1; wi: the integer storage (taille_i
// entries); vbaval: the real storage (its first taille_r entries); kbicn
// with ku0ptn/kl0ptn: the U and L link lists of the heads.  Fills
// val_fac::facteurs; returns with types::gerpiv = -2 when the pivot policy
// gave up; stops the run when a root front keeps candidates; throws
// FactorStorageShort when the storage is too small.  nnz and nnz_lu are not
// read.
void ns_fac(int32_t n, int64_t nnz, FView<int32_t> knv, FView<int32_t> pattern, FView<int64_t> klptn,
            FView<int64_t> kaptn, int64_t nnz_lu, FView<double> vbaval, FView<int32_t> wi, int64_t taille_r,
            int64_t taille_i, FView<int32_t> kaicn, FView<int64_t> kajsup, FView<int64_t> kajinf,
            FView<double> vaaval, FView<int32_t> kluenf, FView<int32_t> kluinf, FView<int32_t> klupar,
            FView<int32_t> kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn);

// Partial LU with threshold pivoting of the frontal matrix a (m rows,
// front.ncol columns, leading dimension m) on its first k candidates:
// npiv pivots eliminated, nnull null pivots (zero row and column) set aside
// after them, the other candidates left for the parent, then the Schur
// complement of the rest.  Exchanges are applied to the lists cols and rows.
// Reads types::gerpiv (2 and 3: give up at the first rejected candidate,
// setting it to -2).  The updates of the columns after a panel and the
// Schur complement go by tiles cut from the sizes alone, on a team of up to
// `threads` threads for the large ones (the BLAS held at one thread by the
// caller): the same bits whatever the count.
void comp_lu(int32_t m, const val_fac::Struct_fac &front, FView<double> a, int32_t k, int32_t &npiv, int32_t &nnull,
             FView<int32_t> cols, FView<int32_t> rows, int threads = 1);

// --- Front lists and assembly ----------------------------------------------

// One index list of front h (columns when param_assymb_lc::flagcl = 0, rows
// otherwise) written after param_assymb_lc::pos of the integer storage wi:
// the pattern (pattern(dor .. for_)), with the pivots delayed by the children
// kluenf(dlu .. flu) right after the front's own pivots and, at the end, the
// extra entries that active blocks of the children and of the linked fronts
// kbicn(pmod .. fmod) still carry for fronts after h.  mark/stamp: the
// marks of the side; ep: the elimination parent of every position.
void assymb_lc(int32_t h, int32_t last_own, FView<int32_t> mark, int32_t stamp, FView<int32_t> ep,
               FView<int32_t> kluenf, FView<int32_t> pattern, FView<int32_t> kbicn,
               FView<struct_def::Struct_eg> eg, FView<int32_t> wi);

// Stores the arrow entries of pivots h .. last_own into the frontal matrix f
// (positions of the lists' indices in colpos and rowpos, filled here).
void asnum_or(const val_fac::Struct_fac &front, FView<int32_t> colpos, FView<int32_t> rowpos, int32_t h,
              int32_t last_own, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn,
              FView<double> vaaval, FView<double> f);

struct ContributionStack;

// Adds into the frontal matrix f the marked columns (asnum_u) or rows
// (asnum_l) of the active contribution blocks of the fronts list(first ..
// last), reloading blocks from the generated-element file where needed, and
// sets keep when a block was met.  A large block's columns (or rows) are
// added on a team of up to `threads`: each entry of f receives at most one
// value of a block, and the blocks go one after another, so the bits do
// not depend on the count.
void asnum_u(int64_t first, int64_t last, const val_fac::Struct_fac &front, FView<int32_t> list,
             FView<int32_t> colpos, FView<int32_t> rowpos, FView<double> f, FView<int32_t> colmark,
             FView<int32_t> rowmark, int32_t colstamp, int32_t rowstamp, ContributionStack &stack, int32_t &keep,
             int32_t h, int threads = 1);
void asnum_l(int64_t first, int64_t last, const val_fac::Struct_fac &front, FView<int32_t> list,
             FView<int32_t> colpos, FView<int32_t> rowpos, FView<double> f, FView<int32_t> colmark,
             FView<int32_t> rowmark, int32_t colstamp, int32_t rowstamp, ContributionStack &stack, int32_t &keep,
             int32_t h, int threads = 1);

} // namespace voran
