// Module VUDI: elastoplastic consolidation of soils in time, with the
// consolidation families 41 and 42, equilibrium iterations in every time
// step, a water table, initial pore pressures, creep and restart files.
// Every degree of freedom is an equation and every node carries NDIM
// displacements followed by its hydraulic head H (pore pressure
// gamma_w (H - z) at elevation z, the node's last coordinate); prescribed
// values are imposed by penalty.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Units of the INP and NAP scratch files of VUDI (0: none).
struct Fstkch {
    int32_t inp = 0; // word 1: initial pore pressures (option INP)
    int32_t nap = 0; // word 2: water table (option NAP)
};
inline Fstkch fstkch;

// Creep of option FLU: word 1 the indicator, then five single-precision
// parameters per group, parameter k (1 T, 2 EPS0, 3 ALFA, 4 M, 5 PCRIT) of
// group g in word 1 + (k - 1) NGRPE + g.  Sized for the model's groups by
// VUDI's driver.
struct Fflu {
    int32_t on = 0;      // word 1: 1 after option FLU
    FArray<float> words; // words 2 to 1 + 5 NGRPE: words(j) is word 1 + j

    float parameter(int32_t k, int32_t g, int32_t ngrpe) const { return words(int64_t(k - 1) * ngrpe + g); }
};
inline Fflu fflu;

// Work arrays of module VUDI, allocated by its driver and released when the
// module ends (a data file may hold several VUDI modules).
namespace vudi_m {
inline FArray<int32_t> klim1, kloce, kinte, ktrav, kcond, keb, kpb, ksre, knelm, kimperm;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vdum, vfm, vfg, vft, vtemps, vknd, vcond, vcont, vcoel, vbid,
    vcone, vcone2, vpress, vpresz, vtrav, vplas, vres, vnoli, vinit, vdum1, vpj, vumt, vfg0, vcondec, vcong, vsg,
    vflu, pvols, vkgs, vkgi;
inline FArray<float> tabsp;
inline FArray2<int64_t> kimapd;

void release_all();
} // namespace vudi_m

// What the option reader hands back to the execution routine.
struct VudiOptions {
    int32_t cft = 0;       // 1: load functions read; only then are the load cases applied
    int32_t ndp = 0;       // 1: a restart sets the displacements it takes over to zero
    int32_t inp = 0;       // 1: initial pore pressures on the INP scratch file
    int32_t nap = 0;       // 1: water table on the NAP scratch file
    int32_t mna = 0;       // 1: unit weights of option MNA (not cleared by the reader)
    int32_t nbelm = 0;     // elements selected by option GAU
    double gamma_w = 0.0;  // unit weight of water of option MNA
    FArray<int32_t> knum;  // group list of INP modes 1 and 3 (NGRPE entries)
};

// The driver: header records, solver choice, numbering, storage plan, work
// arrays, execution, storage report.
void blcsnl();

// Appends i to list for i = 1..n in order when kneq(i) <= 0; count receives
// how many were appended (0 when n <= 0).
void svkneq(FView<int32_t> kneq, FView<int32_t> list, int32_t n, int32_t &count);

// The execution: the time record, the options, the initial print; a "TEST"
// run returns there.  The number of time steps that ended at NITER without
// converging.
int32_t excsnl(double &gamma_w, int32_t nlim1, int32_t npas1, int32_t ncond, double tol, int32_t nnmax);

// The option lines after the time record, until a line that is no option
// (left for the module loop).  The caller has preset kcond, vcond, vcondec
// and cleared fstk.
void lecsnl(int32_t npas1, int32_t ncond, VudiOptions &options);

// An "EXEC" run's initial state, time steps and closing, after the options:
// the number of steps accepted unconverged with their last iterate.
int32_t excsnl_steps(const VudiOptions &options, int32_t nlim1, int32_t npas1, int32_t ncond, double tol,
                  int32_t nnmax);

} // namespace voran
