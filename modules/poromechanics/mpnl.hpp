// Module MPNL: non-linear thermo-poro-mechanics in time, solved by
// equilibrium iterations in each time step.  The driver, the method codes,
// the option lines, the restart file and the result storage are declared
// here; the time stepping is exmpnl.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Iteration limits of MPNL.
struct Mpnl {
    int32_t niter = 0;  // word 1: NITER, iteration limit of one time step
    int32_t nrecom = 0; // word 2: NRECOM, largest number of restarts of one step (option REC)
};
inline Mpnl mpnl;

// What the restart read leaves alone because an option of the module gave
// it (cleared by the option reader of MPNL).
struct Ini {
    int32_t inu = 0;  // word 1: 1 after INU, the displacements
    int32_t inp = 0;  // word 2: one decimal digit per fluid phase given by INP (units: phase 1)
    int32_t int_ = 0; // word 3: 1 after INT, the temperatures
    int32_t inl = 0;  // word 4: 1 after INL, only part of each element state is read
};
inline Ini ini;

// Work arrays of module MPNL, allocated afresh by its driver at every call
// and released when the module ends.
namespace mpnl_m {
inline FArray<int32_t> kloce, kinte1, kinte2, ktrav, ksre, keb, kpb;
inline FArray<double> vcore, vke, vfe, vdle, vint, vut, vui, vdu, vpt, vpi, vfg, vft, vtemps, vkgd, vcond, vcont,
    vcoel, vcone, vtrav, vnl1, vpr, vre, vrr, vnoli, vdimi, vddim, vck, vun, vkgs, vkgi;
inline FArray<float> tabsp;
// Factorisations of the module's last run (its time loop counts them).
inline int32_t factorisations = 0;
// Releases every array of the module.
void release();
} // namespace mpnl_m

// Decodes the method code IMET1 (header record 3): prints the method, sets
// meth word 1 and qconv; codes 22 and 32 read IMET1 and QMAX again from the
// same line.  An unknown code stops with message 1001.
void imetmp(int32_t &imet1);

// The option lines of MPNL, on the arrays of mpnl_m; the arguments are
// those of lempli.
void lempnl(FArray<double> &vcorg, FView<double> vut, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<double> vcond,
            int32_t npas1, FView<int32_t> ktrav, FView<double> vtrav, FView<double> vft, FView<double> vtemps,
            FView<int32_t> ksre, int32_t &isrc);

// Reads (mode 1, unit of frep word 1) or writes (mode 2, unit of frep word
// 2) the restart file of MPNL; any other mode does nothing.  A file of
// another model, a short or a damaged one stops with message 312 before
// anything of the module is changed.
void rpmpnl(FView<double> vut, FView<double> vdimp, FView<double> vcoel, FView<double> vnl1, FView<double> vre,
            FView<double> vpt, FView<double> vpr, FView<double> vtrav, double &t, FView<int32_t> kneq,
            FView<int32_t> kdlnc, int32_t mode);

// Result storage of time step k (0: the initial time) and, at k = NPAS, the
// storage files of options STU, STP and STT.
void sompnl(int32_t isrc, double t, int32_t k);

// Initial state vector of every element (option code of rgdt word 1), when
// no restart file is read.  `routine` stands for libele (tests pass their
// own).
void inmpnl(ElementRoutine routine = nullptr);

// Element vectors of option icod over every element, on integration set 1
// (kinte1) or 2 (kinte2).  Mode 0: free (NEQ) cleared and receiving the
// free entries; 1: also fixed (NDLT, by prescribed number); 2: fixed only;
// any other mode: neither, an element pass.  Element states and stress
// blocks are written back in every mode.  `routine` stands for libele.
void forint(int32_t set, FView<double> free, FView<double> fixed, int32_t mode, int32_t icod,
            ElementRoutine routine = nullptr);

// Out-of-balance vector of an iteration into vre by meth word 1 (mode 0);
// mode 1 also the internal forces at the prescribed values, added to vrr
// (meth 0, 1) or set into it (meth 2, 3); mode 2 those forces only.
void resimp(int32_t mode, ElementRoutine routine = nullptr);

// Time stepping of MPNL over the NPAS1 values of its time table.
void exmpnl(int32_t npas1, double tol, int32_t imet1);

} // namespace voran
