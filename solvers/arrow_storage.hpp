// Storage of a non-symmetric pattern split into the diagonal blocks of its
// block-triangular form: the symmetrised graph of every block (handed to the
// ordering), the arrow storage of the permuted matrix that the LU
// factorisations read, the references to the entries below the diagonal
// blocks, and the link-list slots of the symbolic LU factorisation, sized by
// a symbolic Cholesky count of A + A^T.
//
// Arrow storage, for every position k: kaicn(kajsup(k) .. kajinf(k) - 1) the
// positions j > k of the columns of row k, kaicn(kajinf(k) .. kajsup(k+1) - 1)
// the positions i >= k of the rows of column k (diagonal included); entries
// of the same diagonal block only.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <optional>

namespace voran {

// Graph mode.  The pattern colptr/rowind of n vertices (column u holds the
// rows of its entries, vals its values, both reordered within each column)
// with the position pos(v) and block blk(v) of every vertex: leaves in
// kbjcn/kbicn the symmetrised graph of each block without self-loops, its
// vertices given as their rank within the block (rank, by position); the
// arrow storage is built then consumed.
void perm_mat(int32_t n, int64_t nz, FView<int32_t> pos, FView<int64_t> colptr, FView<int32_t> rowind,
              FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vals,
              FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> blk, FView<int32_t> rank);

// Arrow mode: the arrow storage with its values in vaaval, the tails of the
// columns below their blocks in hors_bloc::coefs_hb (by position), and the
// link-list slots ku0ptn/kl0ptn (n + 1 each); kbjcn/kbicn serve as work space
// (its room for the symbolic count is 2 nz, within the extent of kbicn).
void perm_mat(int32_t n, int64_t nz, FView<int32_t> pos, FView<int64_t> colptr, FView<int32_t> rowind,
              FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vals,
              FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> blk, FView<double> vaaval,
              FView<int64_t> ku0ptn, FView<int64_t> kl0ptn);

// The pattern of A + A^T without the diagonal from the arrow storage: for
// each position k the positions greater than k coupled with k, each once.
// With len: these upper lists go to kbjcn/kbicn and len(k) is the length of
// k's list.  With rank: both directions, as ranks, go to kbjcn/kbicn (each
// vertex's earlier neighbours in increasing order, then its later ones) and
// the arrow storage is consumed.  Exactly one of len and rank is given.
void mk_aat(int32_t n, int64_t nz, FView<int64_t> kajinf, FView<int64_t> kajsup, FView<int32_t> kaicn,
            FView<int64_t> kbjcn, FView<int32_t> kbicn, std::optional<FView<int32_t>> len,
            std::optional<FView<int32_t>> rank);

// Symbolic Cholesky factorisation of the upper adjacency lists
// ind(ptr(i) .. ptr(i+1) - 1) by merging element lists, in ind(1 .. icnmax)
// whose first free position is fpos: cnt(v + 1) receives the number of
// columns i < v of the factor whose structure holds v, cnt(1) = 0.  ptr and
// ind are consumed.
void fac_symb_aat(int32_t n, FView<int64_t> ptr, FView<int32_t> ind, int64_t icnmax, int64_t fpos, FView<int64_t> cnt);

// The counts left in ku0ptn by fac_symb_aat become the slot starts: the U
// slots fill 1 .. T, the L slots T + 1 .. 2T, T the sum of the counts.
void pre_lu_symb(int32_t n, FView<int64_t> kl0ptn, FView<int64_t> ku0ptn);

} // namespace voran
