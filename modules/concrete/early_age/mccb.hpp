// Module MCCB: the mechanics of young concrete over a list of times, its
// temperature and hydration fields taken from a heat study's results file
// (option THH) or held constant, each step iterated by full Newton through
// the one-loop global assembly with the point states of the MCCB concrete
// law.  The work arrays of the module (mccb_m), its option reader, its
// execution routine, the energy test, the stress pass, the reader of the
// thermo-hydro-hydration fields and the results of one time.
//
// Orderings: by degree of freedom (NDLT, as model::kdlnc gives), by
// equation (NEQ) and by prescribed number (word k for kneq = -k).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

namespace mccb_m {

inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb, kdlnc1, kcl1, kpas;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vdum, vfgg, vfm, vfg, vrea, vft, vtemps, vtrav, vkgd, vcond,
    vcont, vcoel, vcone, vnoli, vdim1, vdim2, vaux, vbux, vteta, vteta0, vhydr, vhydr0, vrsi, vnoli1, vplas, vauxv,
    vkgs, vkgi;
inline FArray<float> tabsp, vauxv2;

// Releases every array of the module.
void release_all();

} // namespace mccb_m

// What the options chose besides the tables.
struct MccbOptions {
    int32_t isrc = 1;
    int32_t stk_unit = 0;
    int32_t thh_unit = 0;
    // 1 when THH gave ITHH 1 (constant fields H1, T1); 0 otherwise.
    int32_t ithh = 0;
    // True once THH gave ITHH 0 or 1: without it the fields have no source.
    bool thh_given = false;
    double h1 = 0.0, t1 = 0.0;
    // INI read a file of STK: the point states and the initial fields
    // (vteta0, vhydr0) of the run it continues.
    bool restored_fields = false;
};

// The option lines after the time list (CFT, LIM, THH, INI, RSI, SRE, STK,
// MUL), up to the first line that is none of them, which is left for the
// module loop.  Without THH (ITHH 0 or 1) the run is refused at the end of
// the options.  INI reads the records of a file of STK (below): the first
// two, the displacements and the element results, and when they follow
// the other two.
//
// The file of STK, written at the end of an EXEC run with the state of
// its last time (sequential, unformatted, records of 8-byte reals): 1 the
// NDLT displacements by degree of freedom, 2 the 2 cont(1) NELT element
// results, 3 the 60 pint(1) NELT point states, 4 the initial temperature
// field then the initial hydration field (NNT values each) that the law
// measures its changes from, so that a run restarted from it goes on as
// the run that wrote it would.
void lemccb(int32_t npas, int32_t ncond, MccbOptions &options);

// The execution of the module: the time list, the options, the initial
// fields (also in a TEST run), then in an EXEC run the result-file heads,
// the initial state and the NPAS - 1 steps.
void exmccb(int32_t npas, int32_t ncond, double tol, MccbOptions &options);

// The energy test of iteration `iter`: EN = |vfgg . vfg| over the neq
// equations; true when another iteration is needed: always at iteration 1,
// then while EN > |TOL EN1| and EN > 1e-12.  EN, |EN1| and TOL are written
// on the screen after the first iteration; a not-a-number EN or EN1 stops
// the run (message 206).
bool tstmccb(FView<double> vfg, FView<double> vfgg, int32_t neq, double en1, double tol, int32_t iter);

// The element results (code 745) of every element into vcoel, 2 cont(1)
// values per element, from the committed point states.
void contrmccb();

// Reads result set `wanted` of the THH file on `unit` (the first call,
// later = 0, searches from record 1 and takes the file's module keyword;
// the later ones search on from the set found before) and gives its time,
// its temperature field and its hydration field (NNT values each).  Nodes
// that no dataset of the set reaches keep their values of the previous set.
void reshydr1(double &time, FView<double> temperature, FView<double> hydration, int32_t later, int32_t wanted,
              int32_t unit);

// The results of time number j (0 the initial state): the step table of
// the sequential file at j = 0, then, when ksre(j + 1) > 0, the nodal
// displacements by group, the tables "Hydration degree" and "Temperature",
// and the sequential block.  The displacement (by degree of freedom, in the
// nodes' local axes) is only read.
void somccb(FView<double> displacement, FView<double> hydration, FView<double> temperature, double time, int32_t j,
            int32_t nsteps);

} // namespace voran
