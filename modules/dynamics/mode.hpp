// Module MODE: the free-vibration eigenvalues and eigenvectors of the model,
// K x = lambda M x.  INDIC 1 counts the eigenvalues below VD from the signs
// of the pivots of K - VD M; INDIC 2 finds the NVALP eigenpairs nearest VD by
// subspace iteration (modules/dynamics/eigen_solver.hpp), checks their count with a
// Sturm sequence when asked, prints and stores them, and writes the
// eigenmode file that SUMO and ZEZE read.  Skyline storage (in memory or in
// blocks on work files) or the multifrontal solver (option MUL).
#pragma once

#include "kernel/array.hpp"
#include "modules/dynamics/eigen_modules.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module MODE, allocated by the driver (those of the initial
// stresses by the execution) and released when the module ends.
namespace mode_m {
inline FArray<int32_t> kloce, kinte, keb, kpb, ktrav, tabsp;
inline FArray<double> vcore, vke, vfe, vdle, vint, vkgd, vmgd, vkgdt, vkgs, vmgs, vkgi, vtrav, pkp, pmp, vavalm,
    vcoeli, vcone;
inline SubspaceArrays subspace;
// Sparse path: per equation the position of its diagonal term in
// tab_mul::vaval (column 1) and in the solver's storage (column 2).
inline FArray2<int64_t> kimapd;
void release_all();
// The arrays sized by the model and the subspace (numbering in force).
void allocate_first_phase(int32_t nse);
} // namespace mode_m

void blmode();

// The execution: assembly of K (with the geometric stiffness of the initial
// stresses under option INI) and M, then the count (INDIC 1) or the solve,
// its output and the Sturm check.  iunit: the eigenmode file, 0 when ISV <= 0.
void exmode(int32_t neq, int32_t nse, int32_t iunit);

// The initial stresses of option INI: the element stress table (JCOEL =
// NSTR x NELT values) from the fourth record of the restart file on iunit,
// whose first word must be JCOEL (message 312 otherwise), and the rule code
// of their points that follows them (1 or 11; 0 for a file of an earlier
// version, whose record ends at the values); a file that ends early, cannot
// be read or holds another rule code stops with message 400.
void relico(FView<double> v, int64_t &jcoel, int32_t &rule, int32_t nstr, int32_t nelt, int32_t iunit);

// The result sets of the NVALP modes ("EigenVector", the eigenvalue in real
// word 1) in the direct-access results file and, when asked, the sequential
// one; vtrav (NDLT values) and ktrav (NNT integers) are work.
void somode(int32_t nvalp, FView<int32_t> kord, FView<double> valp, FView<double> vecpr, FView<double> vtrav,
            FView<int32_t> ktrav, int64_t buffer_length);

// The table of eigenvalues, angular frequencies and frequencies on the
// listing and the screen, and with MEXE and the nodal print flag one page per
// mode with its eigenvector.
void print_modes(int32_t nvalp, FView<int32_t> kord, FView<double> valp, FView<double> vecpr,
                 FView<int32_t> kconv, FView<int32_t> ktrav);

// Eigenmode file: the header records (total mass, NVALP) that the mode
// records of the eigen solver follow.
void write_eigenmode_header(int32_t iunit, double total_mass, int32_t nvalp);
// Reads the next record of the eigenmode file on iunit into v(1..n): a
// record of another length (another model or numbering), a read error or
// the end of the file stop the run with message 400.
void lecmod(FView<double> v, int32_t n, int32_t iunit);

} // namespace voran
