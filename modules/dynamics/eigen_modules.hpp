// What the eigen modules MODE and FLAM share around the eigen solver: the
// rules of their subspace data, the Sturm check they give up under the
// multifrontal solver, the assembly of a global matrix in either storage
// (the skyline profile or the compressed columns of the sparse pattern), the
// factorisation of a shifted matrix, the title of an unconverged mode, and
// the pivot policy and files they hold for the time of the module.
#pragma once

#include "kernel/array.hpp"
#include "modules/dynamics/eigen_solver.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// A warning in both languages, " **** ATTENTION : ... ****" then
// " **** WARNING: ... ****", on the listing and the screen after a blank line.
void eigen_warning(const std::string &french, const std::string &english);

// The solver an eigen module starts from before its options: the skyline
// storage, and for MUL the METIS ordering with factors in memory, the
// iteration report on, no stop on refinement and no pattern dump.
void eigen_solver_defaults();

// The subspace of NVALP pairs when none is given: min(2 NVALP, NVALP + 8),
// at most NEQ vectors.
int32_t default_subspace(int32_t nvalp);

// The values of the subspace data read as 0 take their defaults: NSE the
// default subspace, TOL 1e-5, NITER 15; NSE is kept within 1 and NEQ.
void subspace_defaults(int32_t nvalp, int32_t &nse, double &tol, int32_t &niter);

// The eigen solver fills NVALP pairs out of NSE vectors, in arrays of NSE
// entries, and cannot find more pairs than equations: NVALP above NEQ is
// lowered to NEQ and NSE below NVALP raised to its default, each with a
// warning.
void fit_subspace(int32_t &nvalp, int32_t &nse);

// The Sturm check factorises on the skyline storage, which the multifrontal
// path does not build: any non-zero IVERIF is switched off with the warning
// of message 432.
void sturm_check_off_with_multifrontal(int32_t &iverif);

// The skyline storage plan of the module's two matrices (record matrix and
// the block tables keb, kpb): both in memory when twice the profile fits in
// the free pool, else blocks of a quarter of it, two blocks of each matrix
// being in memory at a time.  Nothing is planned on the sparse path.
void plan_two_matrices(FView<int32_t> keb, FView<int32_t> kpb);
// The upper triangles of the two matrices for that plan: the profile in
// memory, two blocks each otherwise, one term on the sparse path.
void allocate_triangles(FArray<double> &vkgs, FArray<double> &vmgs);
// The arrays of the sparse path once the solver set-up has counted the
// pattern (one term, one row of kimapd, on the skyline path): the diagonal
// map, the copies of the solver's two matrices and the compressed-column
// values of the second one; vkgi, one term, as both matrices are symmetric.
void allocate_sparse_arrays(FArray2<int64_t> &kimapd, FArray<double> &pkp, FArray<double> &pmp,
                            FArray<double> &vavalm, FArray<double> &vkgi);

// The arrays of the subspace iteration on NSE vectors.
struct SubspaceArrays {
    FArray<double> vecpr, valp, valp1, var, vam, vas, vat, veca;
    FArray<int32_t> kord, kconv;
    // Allocated, at zero, for NEQ equations and NSE vectors: the eigen
    // solver relies on vecpr starting at zero.
    void allocate(int32_t nse);
    void release();
    // Hands them to an eigen solver call (its arguments 10 to 16 and 18 to
    // 20).
    void hand_to(ValproCall &c);
};

// The element work arrays and skyline tables of an eigen module, in this
// order.
struct EigenModuleArrays {
    FView<int32_t> kinte, kloce, keb, kpb;
    FView<double> vcore, vke, vfe, vdle, vint, vcone, vkgs, vkgi, vtrav;
    // Sparse path: per equation the position of its diagonal term in
    // tab_mul::vaval (column 1) and in the solver's storage (column 2).
    FArray2<int64_t> *kimapd = nullptr;
};

// What the elements of one pass receive beside their own data: their
// stresses (nsig values per element; nsig 0 hands none) and, when `gather`,
// their degree-of-freedom values from the equation values and the
// prescribed values given.
struct ElementSources {
    FView<double> stresses;
    int32_t nsig = 0;
    bool gather = false;
    FView<double> equations, prescribed;
};

// One global matrix over the elements with option code rgdt.icod, from the
// integration data on `fint_unit`: the skyline path into the diagonal and
// the upper triangle (blocks to `block_unit` when the plan has several), the
// sparse path into the compressed-column values `values`, the solver's
// storage and, through kimapd, the diagonal.  A non-empty `forces` also
// receives the forces of the non-zero prescribed values (NEQ values).
void assemble_global_matrix(const EigenModuleArrays &a, const ElementSources &s, int32_t fint_unit,
                            FView<double> forces, FView<double> vdiag, FView<double> vupper, int32_t block_unit,
                            FView<double> values);

// Factorisation of the skyline or sparse matrix whose diagonal is
// `diagonal`, the skyline blocks read from `unit_in` and the factor blocks
// written to `unit_out`.  The skyline path accepts negative pivots (a shift
// above the lowest eigenvalue) and stops with message 100 in `routine` on a
// vanishing one; the multifrontal solver, a Cholesky one, stops on every
// non-positive pivot.
void factorise_shifted(const EigenModuleArrays &a, FView<double> diagonal, int32_t unit_in, int32_t unit_out,
                       std::string_view routine);

// Column k of the iteration vectors (NEQ values each): eigenvector k.
FView<double> mode_vector(FView<double> vecpr, int32_t k);

// The values a mode shows at the prescribed degrees of freedom: all 0 (a
// mode does not move there, whatever value the static conditions give).
FArray<double> zero_prescribed_values();

// The framed title of a mode whose eigenvalue has not converged, on the
// listing.
void unconverged_mode_title();

// Closes a work unit of the module, if open, and clears its word.
void close_work_unit(int32_t &unit);

// The factor files of the multifrontal solver with IIO = 1.
void close_factor_files();

// The pivot policy an eigen module factorises under, and the one an earlier
// module left, given back when the module ends (by a stop too).
class PivotPolicyScope {
  public:
    PivotPolicyScope();
    ~PivotPolicyScope();
    PivotPolicyScope(const PivotPolicyScope &) = delete;
    PivotPolicyScope &operator=(const PivotPolicyScope &) = delete;

  private:
    int32_t saved_;
};

} // namespace voran
