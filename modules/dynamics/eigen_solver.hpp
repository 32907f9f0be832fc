// The eigen solver of the modal modules: subspace iteration on the shifted
// pair (A, B), A = K - VD B factorised by the caller, its generalized Jacobi
// solver of the projected problems, and the Sturm-sequence check of the
// eigenvalues found.  MODE passes B = M (the mass), FLAM the geometric
// stiffness.  The solver reaches A only through int_sol::resou (operation
// 1), so that one code serves the skyline path (B in skyline storage, in
// memory or in blocks on a work file) and the sparse one (B in the
// compressed columns of the sparse pattern).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The arguments of valpro, in their order.  Packed symmetric matrices (var,
// vam, vas, vat) hold the upper triangle column by column: entry (i, j),
// i <= j, at i + j (j - 1) / 2.
struct ValproCall {
    FView<double> vkgd;  // 1: diagonal of A before factorisation (starting vectors)
    int32_t iufac = 0;   // 2: unit of A's factor blocks
    FView<double> vmgd;  // 3: diagonal of B
    int32_t iumas = 0;   // 4: unit of B's upper-triangle blocks (skyline path)
    FView<double> vkgs;  // 5: A's upper triangle as the factorisation left it
    FView<double> vmgs;  // 6: B's upper triangle, or the buffer of its blocks
    FView<int32_t> keb;  // 7: first equation of each skyline block
    FView<int32_t> kpb;  // 8: block table of the storage plan
    FView<int64_t> kld;  // 9: skyline pointers
    FView<double> vecpr; // 10: NEQ x NSE iteration vectors, zero on entry; the eigenvectors on return
    FView<double> valp;  // 11: NSE eigenvalues, one per column, shift included
    FView<double> valp1; // 12: NSE eigenvalues of the last projected problem
    FView<double> var;   // 13: projected A, packed
    FView<double> vam;   // 14: projected B, packed
    FView<double> vas;   // 15: copy of var for jacobi
    FView<double> vat;   // 16: copy of vam for jacobi
    FView<double> vtrav; // 17: the larger of NEQ and NSE values
    FView<int32_t> kord; // 18: NSE + NVALP: rank -> column, by ascending |eigenvalue|
    FView<int32_t> kconv; // 19: NSE convergence flags
    FView<double> veca;  // 20: NSE x NSE eigenvectors of the projected problem
    FView<double> vkgdt; // 21: diagonal of the factorised A
    FView<int32_t> ktrav; // 22: NVALP integers
    int32_t neq = 0;     // 23
    int32_t nse = 0;     // 24: iteration vectors, at least NVALP
    int32_t iumod = 0;   // 25: unit of the eigenmode file (ISV > 0)
    double vd = 0.0;     // 26: the shift already applied to A
    double tol = 0.0;    // 27: relative tolerance on each eigenvalue
    int32_t nvalp = 0;   // 28: eigenpairs wanted
    int32_t niter = 0;   // 29: in the iteration limit, out the iterations done
    int32_t isv = 0;     // 30: above 0 every eigenpair goes to the eigenmode file
    FView<double> vkgi;  // 31: lower triangle of a non-symmetric skyline factor
    FView<double> vavalm; // 32: B in the compressed columns of the sparse pattern
    FView<double> vaval; // 33: tab_mul::vaval
};

// The NVALP eigenpairs of K x = lambda B x nearest the shift VD by subspace
// iteration on NSE vectors: for rank r = 1..NVALP the pair of column
// c = kord(r) is (valp(c), column c of vecpr), ranks by ascending |lambda|,
// the vector scaled so that |phi^T B phi| = 1.  kconv(c) is 1 for a
// converged column (all 0 after the iteration limit).  With ISV > 0 each pair
// is appended to the eigenmode file: lambda, phi, then A phi.  Stops with
// code 704 on a zero diagonal term of the projected B, and through jacobi.
void valpro(ValproCall &c);

// The eigenpairs of the packed symmetric pair (a, b) of order n by the
// generalized Jacobi method (a and b destroyed): eigv(k) with column k of
// x (n x n).  nsmax sweeps at most, tolerance rtol; d is work (n values).
// A singular transform stops with message 702, the sweep limit with 703.
void jacobi(FView<double> a, FView<double> b, int32_t n, int32_t nsmax, double rtol, FView<double> d,
            FView<double> eigv, FView<double> x);

// ind(1..n) := the indices 1..n in ascending order of |v(i)|, equal
// magnitudes in index order.
void trival(FView<double> v, FView<int32_t> ind, int32_t n);

// Sets to zero every v(i) below 4e-15 times the largest |v| in magnitude.
void misaze(FView<double> v, int32_t n);

// The arguments of verif, in their order.
struct VerifCall {
    FView<double> vkgd;  // 1: diagonal of A = K - VD B before factorisation
    int32_t iurig = 0;   // 2: unit of A's unfactorised upper-triangle blocks
    int32_t iufac = 0;   // 3: unit of the blocks of the shifted matrix and its factor
    FView<double> vmgd;  // 4: diagonal of B
    int32_t iumas = 0;   // 5: unit of B's upper-triangle blocks
    FView<double> vkgs;  // 6: work: upper triangle, or a block buffer
    FView<double> vmgs;  // 7: B's upper triangle in one block, else a block buffer
    FView<int32_t> keb;  // 8
    FView<int32_t> kpb;  // 9
    FView<int64_t> kld;  // 10
    FView<double> valp;  // 11: eigenvalues per column, from valpro
    FView<double> vtrav; // 12: NEQ values of work
    FView<int32_t> kord; // 13: rank -> column, from valpro
    FView<double> vkgdt; // 14: NEQ values of work (the pivots)
    int32_t neq = 0;     // 15
    double vd = 0.0;     // 16
    int32_t nvalp = 0;   // 17: eigenvalues found, at least 1
};

// The arguments of verif for the pairs that valpro found with `c`, A's
// unfactorised blocks being on iurig.
VerifCall verif_call(const ValproCall &c, int32_t iurig);

// The Sturm-sequence check on the skyline storage: the counts of negative
// pivots of K - sigma B just below the smallest and just above the largest
// eigenvalue found (sigma = lambda -+ |lambda| 1e-4) give the number of
// eigenvalues between the bounds and below the lower one, printed on the
// listing and the screen, with a warning when the first differs from NVALP
// (a mode missed).  Overwrites the factor of A.  Never stops the run.
void verif(VerifCall &c);

} // namespace voran
