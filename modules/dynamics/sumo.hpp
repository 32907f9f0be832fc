// Module SUMO: the response of a linear structure by superposition of the
// eigenmodes of an eigenmode file that MODE wrote.  Each retained mode k,
// of eigenvalue lambda = omega^2 and damping ratio xi, is an oscillator
//   q'' + 2 xi omega q' + omega^2 q = sum_J P(J, k) f_J(t),
// P(J, k) = phi_k . F_J the participation factor of load case J and f_J its
// time function.  IPROB 2 integrates every oscillator (Duhamel) and sums
// u(t) = sum_k q_k(t) phi_k at every time point; IPROB 1 and 3 take a peak
// per mode (a given displacement or acceleration spectrum, or the largest
// Duhamel response) and combine the modal peaks by SRSS (1) or CQC (3).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module SUMO, allocated by the driver and released when the
// module ends.  Per-mode arrays are indexed by the retained index k, valp
// by the mode number of the file.
namespace sumo_m {
inline FArray<int32_t> kmode, ksre, kloce, kinte, ktrv, kgrmx;
inline FArray<double> valp, vecpr, vpam, vspec, vxi, vxz, vxpz, vft, vduha, vui, vvi, vtrav, vcoel, vcore, vdle,
    vint, vcone, vcont, vefc;
inline FArray<float> tabsp;
void release_all();
// Every array for NVALP modes of which NMODE are retained, NCAS load cases,
// NPAS1 time points and NB element-result blocks.
void allocate(int32_t nvalp, int32_t nmode, int32_t ncas, int32_t npas1, int32_t nb);
} // namespace sumo_m

// What the data part of SUMO chose beside its records and arrays.
struct SumoRun {
    int32_t iunit = 0;       // the eigenmode file
    int32_t nvalp = 0;       // modes in the file
    int32_t nmode = 0;       // retained modes
    int32_t ncas = 1;        // max(NCHAR, 1)
    int32_t npas1 = 1;       // time points
    double total_mass = 0.0; // from the file's header
    bool initial_state = false; // option INI given
    int32_t iumx = 0, icmx = 0, ngrcp = 0; // option RMX (groups in sumo_m::kgrmx)
    int32_t isrc = 0;        // option SRE: element values stored per element
};

// The data records after the header records, the options and their prints;
// in an EXEC run the computation follows (sumo_response).
void exsumo(FView<int32_t> kmodr, SumoRun &run);

// The computation of an EXEC run: the projection on the modes, the Duhamel
// phase, then the time response (IPROB 2) or the spectral combination.
void sumo_response(SumoRun &run);

// The CQC correlation coefficient of two modes of eigenvalues li, lj and
// damping ratios xi, xj, that of two modal oscillators under white noise:
// with r the ratio of the lower to the higher circular frequency, xh the
// damping of the higher mode and xl that of the lower one,
//   rho = 8 sqrt(xi xj) (xh + r xl) r^1.5
//         / ((1 - r^2)^2 + 4 xi xj r (1 + r^2) + 4 (xi^2 + xj^2) r^2),
// the same for (i, j) and (j, i); 1 for two equal undamped modes (the limit
// along equal damping ratios).
double cqc_correlation(double li, double lj, double xi, double xj);

// The result writers: the combined displacement vui (NEQ equation values)
// turned into degree-of-freedom values in global axes (in vtrav) and the
// element results vcoel (cont word 1 values per element), to the
// direct-access results file by group and, when enabled, to the sequential
// one.  sosumo stores time point step + 1 when ksre says so (and writes the
// step table at step 0); sospec stores load case icas.  tabsp and ktrv are
// the writers' work.
void sosumo(FView<int32_t> ksre, FView<double> vui, FView<double> vcoel, FView<double> vtrav, FView<float> tabsp,
            FView<int32_t> ktrv, double time, int32_t step);
void sospec(FView<double> vui, FView<double> vcoel, FView<double> vtrav, FView<float> tabsp, FView<int32_t> ktrv,
            int32_t icas);

} // namespace voran
