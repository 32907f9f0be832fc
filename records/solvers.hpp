// Shared records of the sparse solvers.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// Solver switches written by the module readers, read by the solvers.
namespace types {
inline int32_t isolv = 0;   // solver: 0 skyline, 1 multifrontal, 2 PARDISO
inline int32_t iio = 0;     // multifrontal factors: 0 in memory, 1 on work files
inline int32_t ignd = 0;    // ordering of the multifrontal set-up
inline int32_t gerpiv = 0;  // pivot policy on input, pivot result on output
// The pivot policy of a tangent matrix that may be singular or indefinite
// (past a softening point or at a peak of a law): the factorisation tests
// its pivots as under the module's default policy (the skyline factors let
// a negative pivot pass), but gives up silently (-2) where that policy
// would stop the run, so that the caller takes another matrix.
inline constexpr int32_t kTangentPivots = 6;
// The same for the non-symmetric skyline factors (sol1) of a tangent that
// may be indefinite: a pivot whose magnitude vanishes against its column,
// as policy 4 judges it, is given up silently (-2), a negative pivot passes.
inline constexpr int32_t kVanishingTangentPivots = 7;
inline int32_t ispace = 0;  // real space figure of the out-of-core factorisation
inline int32_t ispacei = 0; // integer space figure of the out-of-core factorisation
} // namespace types

// Multiplier of the machine epsilon (2**-52) in the stop test of the
// iterative refinement of the multifrontal solutions.
struct Tolmul {
    double factor = 0.0; // word 1 (20 once start-up has run)
};
inline Tolmul tolmul;

// Figures of the sparse solvers: pattern size, work-space lengths, tree and
// refinement figures.  Counts of matrix terms and work-space lengths are
// 8-byte: on large 3D models they pass 2^31.
namespace stat_fac {
inline int64_t nnz = 0;        // stored off-diagonal terms (sym.) or all stored terms (non-sym.)
inline int64_t nnz_lu = 0;     // non-symmetric link-list work space
inline int64_t totspace_i = 0; // length of tab_mul::kbicn
inline int64_t totspace_r = 0; // length of tab_mul::vbaval
inline int64_t tamponi = 0;    // integer factorisation buffer before the original columns
inline int64_t tamponr = 0;    // real factorisation buffer before the original columns
inline int64_t taille_i = 0;   // integer storage of the non-symmetric factorisation
inline int64_t taille_r = 0;   // real storage of the non-symmetric factorisation
inline int64_t totfac = 0;     // statistics of the symbolic analysis and factorisation
inline int64_t totcoef = 0;
inline int64_t avnnz = 0;
inline int64_t ilgst = 0;
inline int64_t ishrst = 0;
inline int64_t llgst = 0;
inline int64_t lshrst = 0;
inline int32_t nphase = 0;     // fronts of the symmetric multifrontal elimination
inline int32_t num_bloc = 0;   // diagonal blocks of the block-triangular form
inline FArray<int64_t> info = FArray<int64_t>(9); // space estimates of the non-symmetric analysis
inline int32_t cmp_data = 0;   // 1: the integer update stack may use the consumed original columns
inline int32_t nbiter = 0;     // iterations of the last refinement
inline double res_i = 0.0;     // residual figures of the last refinement
inline double res_f = 0.0;
inline double scres_i = 0.0;
inline double scres_f = 0.0;
inline int32_t aff_iter = 0;   // 1: the solver report prints the quality block
inline int32_t stop_voran = 0; // 1: the solver report stops the run
} // namespace stat_fac

// Processor times of the sparse path (assembly, symbolic analysis,
// factorisation, refinement), cleared by the module drivers.
namespace stat_temps {
inline float tass = 0.0f;
inline float tsym = 0.0f;
inline float tfac = 0.0f;
inline float titer = 0.0f;
} // namespace stat_temps

// Work files of the sparse solvers.
namespace stofac {
inline int32_t megr = 0;  // generated-element work file
inline int32_t mfaci = 0; // integer factor work file
inline int32_t mfacr = 0; // real factor work file
inline int32_t trec = 0;  // 8-byte values in one record of these files
inline FArray<int32_t> nb_rec = FArray<int32_t>(2); // record counters of the non-symmetric factor file
inline int32_t nb_rec_eg = 0; // records written to the generated-element file
} // namespace stofac

// Arrays of the sparse solvers, allocated by init_solveur (extents in
// solvers/setup.cpp).  Pointer arrays into lists whose length counts matrix
// terms (kjcn, kbjcn, kpcn, the arrow and link-list starts, the factor
// pointers) are 8-byte; kbjcn also carries the tree (parent numbers) after
// the orderings.
namespace tab_mul {
inline FArray<int32_t> kpni, kni;           // node-to-element lists
inline FArray<int32_t> kp, kp1;             // elimination order and its inverse
inline FArray<int32_t> knv, kna, kne, knb;  // tree data, column counts
inline FArray<int64_t> kjcn;                // module matrix: column pointers
inline FArray<int32_t> kicn;                // module matrix: row indices
inline FArray<double> vaval;                // module matrix: values
inline FArray<int64_t> kpcn;                // node adjacency pointers
inline FArray<int32_t> kcn;                 // node adjacency lists
inline FArray<int32_t> kpbloc;              // diagonal blocks (non-symmetric)
inline FArray<int64_t> ku0ptn, kl0ptn;      // link-list starts (non-symmetric)
inline FArray<int64_t> kajsup, kajinf;      // arrow pointers (non-symmetric)
inline FArray<int32_t> kaicn;               // arrow indices
inline FArray<double> vaaval;               // arrow values
inline FArray<int64_t> kbjcn;               // solver pattern starts; graph pointers; tree parents
inline FArray<int32_t> kjinb, kqblo, kq1blo, kj2bin; // block-triangular form
inline FArray<int32_t> kbicn;               // integer work space of the multifrontal solvers
inline FArray<int64_t> klptn, kaptn;        // factor pointers
inline FArray<double> vrhs;                 // right-hand side kept for the refinement
inline FArray<int32_t> klupar, kluenf, kluinf; // assembly tree of the non-symmetric solver
inline FArray<double> vbaval;               // real work space of the multifrontal solvers
// The solver's copy of the matrix taken from the module matrix once a
// pattern is assembled again (sparse_assembly.cpp): the pattern's stamp,
// its assemblies, the module place of each solver entry, the elements'
// equation marks and the module places of the elements' terms.
struct SolverCopy {
    uint64_t stamp = 0;
    int32_t assemblies = 0;
    bool tried = false, usable = false;
    std::vector<int64_t> map;
    std::vector<uint32_t> seen;
    uint32_t mark = 0;
    // The module places of each element's packed terms (0: none), found at
    // its first addition: by element, its first place (-1: none) and its
    // equations (NDLE, then the list) as they were then.
    std::vector<uint32_t> places;
    std::vector<int64_t> first_place, first_equation;
    std::vector<int32_t> equations;
    bool places_refused = false; // memory for them refused: none more
};
inline SolverCopy solver_copy;
} // namespace tab_mul

// Everything handed to PARDISO between calls.
namespace alter_fac {
struct Str_pardiso {
    FArray<int64_t> pt = FArray<int64_t>(64); // PARDISO's handle
    int32_t maxfct = 0;
    int32_t mnum = 0;
    int32_t mtype = 0;
    int32_t phase = 0;
    int32_t n = 0;
    int32_t nrhs = 0;
    int32_t error = 0;
    FArray<int32_t> iparm = FArray<int32_t>(64);
    FView<int32_t> perm; // tab_mul::kp
    FView<int32_t> ja;   // tab_mul::kicn
    FView<int64_t> ia;   // tab_mul::kjcn
    FView<double> a;     // matrix values
    FView<double> x;     // solution
    FArray<double> b;    // right-hand side copy, owned
    // The arrays that a and x view for the analysis call (their content is
    // not read); kept here so that they outlive the call.
    FArray<double> analysis_a, analysis_x;
};
inline Str_pardiso data_pardiso;
} // namespace alter_fac

// The symbolic LU factorisation of a non-symmetric matrix: one record per
// pivot.  A front's head keeps all words; a pivot merged into a front keeps
// only the lengths of its own structures (words 5 and 6) and no lists.
namespace def_type_symbolique {
struct Str_symb {
    int32_t l_true = 0;    // 1: true entry count of the front's L part
    int32_t l_total = 0;   // 2: stored entry count of the L part, explicit zeros included
    int32_t u_true = 0;    // 3: true entry count of the U part
    int32_t u_total = 0;   // 4: stored entry count of the U part
    int32_t n_rows = 0;    // 5: length of row_list
    int32_t n_cols = 0;    // 6: length of col_list
    int32_t first_row = 0; // 7: first position of row_list that is not a pivot of the front
    int32_t first_col = 0; // 8: first position of col_list that is not a pivot of the front
    FArray<int32_t> row_list; // 9: row indices of the front's L part
    FArray<int32_t> col_list; // 10: column indices of the front's U part
};
inline FArray<Str_symb> graphe;
} // namespace def_type_symbolique

// Entries of the non-symmetric matrix below its diagonal blocks: for the
// column at elimination position k, views of the tail of that column in the
// module matrix (row equations in tab_mul::kicn, values in tab_mul::vaval);
// empty views when the column has none.
namespace hors_bloc {
struct Chb {
    FView<int32_t> rows;
    FView<double> values;
};
inline FArray<Chb> coefs_hb;
} // namespace hors_bloc

// The numeric LU factorisation of a non-symmetric matrix: one record per
// position, filled for the heads of fronts.  Positions in the real storage
// (tab_mul::vbaval) are 1-based, 0 standing for "no block".
namespace val_fac {
struct Struct_fac {
    int32_t ncol = 0;      // 1: columns of the frontal matrix
    int32_t nrow = 0;      // 2: rows, the leading dimension of the frontal matrix
    int32_t npiv = 0;      // 3: pivots eliminated in the front
    int32_t xcol = 0;      // 4: extra columns, at the end of the column list
    int32_t xrow = 0;      // 5: extra rows, at the end of the row list
    int32_t ncand = 0;     // 6: candidates: own pivots and pivots delayed by the children
    int32_t nnull = 0;     // 7: null pivots set aside
    FView<int32_t> rows;   // 8: row index list (nrow positions) in the integer storage
    FView<int32_t> cols;   // 9: column index list (ncol positions)
    int64_t lblock = 0;    // 10: start of the factor block (0 while it is on the factor file)
    int64_t l21 = 0;       // 11: its rows below the pivots and null pivots
    int64_t u12 = 0;       // 12: the packed pivot rows right of the candidates
    int32_t rec_first = 0; // 13: first record of the block on the factor-real file
    int32_t rec_last = 0;  // 14: last record
};
inline FArray<Struct_fac> facteurs;
} // namespace val_fac

// The contribution block (generated element) of a front, between its
// creation and its assembly into later fronts.
namespace struct_def {
struct Struct_eg {
    int32_t nrow = 0;      // 1: rows of the block
    int32_t ncol = 0;      // 2: columns
    int32_t rows_left = 0; // 3: rows not yet assembled
    int32_t cols_left = 0; // 4: columns not yet assembled
    int32_t ndelay = 0;    // 5: delayed pivots, the first entries of both lists
    int32_t xcol = 0;      // 6: extra columns of the front, the last entries of cols
    int32_t xrow = 0;      // 7: extra rows, the last entries of rows
    int32_t ld = 0;        // 8: leading dimension of the values (= nrow)
    int32_t rec_first = 0; // 9: first record on the generated-element file
    int32_t rec_last = 0;  // 10: last record
    FView<int32_t> rows;   // 11: row positions, negated once assembled
    FView<int32_t> cols;   // 12: column positions, negated once assembled
    int64_t vals = 0;      // 13: position of the values in the real storage (0: none)
    int32_t active = 0;    // 14: 1 while some of the block is still to be assembled
    int32_t in_memory = 0; // 15: 1 while the values are in the real storage
};
} // namespace struct_def

// Arguments and results of the front list builder assymb_lc.
namespace param_assymb_lc {
inline int64_t pos = 0;       // last used position of the integer storage
inline int32_t dlu = 0;       // children of the front: kluenf(dlu .. flu)
inline int32_t flu = 0;
inline int64_t dor = 0;       // the front's pattern: positions dor .. for_ of the pattern region
inline int64_t for_ = 0;
inline int64_t pmod = 0;      // the link list: kbicn(pmod .. fmod)
inline int64_t fmod = 0;
inline int32_t flagcl = 0;    // 0 the column list, 1 the row list
inline int32_t clfront = 0;   // length of the list built
inline int32_t clpivaj = 0;   // pivots delayed by the children
inline int32_t xcl = 0;       // extra entries
inline int32_t lupindice = 0; // parent of the front (not read)
} // namespace param_assymb_lc

// Record counts of the multifrontal factor work files.
namespace rec_param {
inline int32_t nrec_i = 0; // records of the integer-factor file
inline int32_t nrec_r = 0; // records of the real-factor file
inline int32_t tbloc_rec = 0; // blocks of fronts of the out-of-core factor
// Values held by each record of the two factor files.
struct Rec_data {
    FArray<int32_t> nv_r; // nrec_r entries
    FArray<int32_t> nv_i; // nrec_i entries
};
inline Rec_data lrec;
// First and last records of each block in the two files (last = first - 1
// for a block part without data).
struct Df {
    FArray<int32_t> first_r, first_i, last_r, last_i; // tbloc_rec entries each
};
inline Df bloc_rec;
} // namespace rec_param

} // namespace voran
