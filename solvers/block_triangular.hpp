// Analysis of a non-symmetric matrix: the equations permuted to block lower
// triangular form (the strongly connected components of the pattern), each
// diagonal block ordered by METIS, the pattern in arrow storage with the
// link-list slots of the symbolic LU factorisation (init_multi_ns); then the
// symbolic factorisation itself and the layout of the fronts' index lists in
// the integer work space (pre_multi_ns).  On the PARDISO path only the
// pattern, sorted, and the PARDISO record are prepared.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

// Every argument is the tab_mul array of that name (or the model's); reads
// types::isolv and types::ignd, writes stat_fac::num_bloc and nnz_lu.
void init_multi_ns(int32_t neq, int32_t nnt, FView<int32_t> kpbloc, FView<int32_t> kqblo, FView<int32_t> kq1blo,
                   FView<int32_t> kjinb, FView<int32_t> kj2bin, FView<int32_t> kp, FView<int32_t> kp1,
                   FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<int64_t> kajsup,
                   FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vaaval, FView<int64_t> kbjcn,
                   FView<int32_t> kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FView<int64_t> kpcn,
                   FView<int32_t> kcn, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> kpnte,
                   FView<int32_t> knte, FView<int32_t> kpni, FView<int32_t> kni, const Asse &asse);

// The PARDISO record of a real non-symmetric matrix (columns sorted); PARDISO
// is first called by the factorisation (its phase 12 includes the analysis).
void prepare_pardiso(int32_t neq, FView<int32_t> kp, FView<int64_t> kjcn, FView<int32_t> kicn);

// Block-triangular form and ordering of the pattern colptr/rowind of n
// vertices (column w holds the rows u of its entries: edges w -> u), with
// vertex weights for the node-weighted ordering when `weights` is given:
// the blocks kpbloc (num_bloc + 1 starts), the vertices in block order kqblo
// and its inverse kq1blo, the block kjinb and rank kj2bin of each vertex, and
// the elimination order kp (vertex at each position, blocks in block order,
// each ordered by METIS) with its inverse kp1.  The arrow arrays and
// kbjcn/kbicn serve as work space; rowind and vals are reordered within
// each column.
void block_triangular_order(int32_t n, int64_t nz, FView<int64_t> colptr, FView<int32_t> rowind, FView<double> vals,
                            const FView<int32_t> *weights, FView<int32_t> kpbloc, FView<int32_t> kqblo,
                            FView<int32_t> kq1blo, FView<int32_t> kjinb, FView<int32_t> kj2bin, FView<int32_t> kp,
                            FView<int32_t> kp1, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn,
                            FView<int64_t> kbjcn, FView<int32_t> kbicn);

// Strongly connected components by an iterative depth-first search over the
// edges column w -> rows of its entries: blockptr(1 .. num_bloc + 1) the
// block starts in `order`, in which the matrix is block lower triangular; the
// component closed first takes the last positions.  nz is not used.
void strongconnect(int32_t n, int64_t nz, FView<int64_t> colptr, FView<int32_t> rowind, FView<int32_t> blockptr,
                   FView<int32_t> order, int32_t &num_bloc);

// The symbolic LU factorisation, then the fronts' column and row lists laid
// out after the compacted link lists in kbicn (which grows to the final
// stat_fac::totspace_i), and the space figures of the numeric factorisation.
// pivot_block(k): the diagonal block of the pivot at position k.
void pre_multi_ns(int32_t neq, FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<int64_t> kaptn,
                  FView<int64_t> klptn, FArray<int32_t> &kbicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn,
                  FView<int32_t> knv, FView<int32_t> klupar, FView<int32_t> kluenf, FView<int32_t> kluinf,
                  FView<int32_t> pivot_block);

// Copies the column lists (each front's pivots, then its active columns) and
// then the row lists of the heads into kbicn from position s on, with their
// pointers in kaptn and klptn counted from 1 at s; releases graphe.
void copie_bicn(int32_t neq, FView<int64_t> kaptn, FView<int64_t> klptn, FView<int32_t> kbicn, FView<int32_t> knv,
                int64_t s);

} // namespace voran
