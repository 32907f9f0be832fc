// The starting state and the extra loads of module VUDI: its restart file
// (rpcsnl), the initial pore pressures of option INP (inpcsnl), the water
// table of option NAP (napcsnl) with the imposed heads of each step, the
// creep forces of option FLU (flunl) and the weight changes of a moving
// water table (poinl, option MNA).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Restart file of VUDI.  mode 2 writes on frep word 2: the time, vum, vinit,
// vres, `loads`, vpress, vpresz, vcoel, the paging and the state vectors;
// mode 1 reads the same from frep word 1 (`loads` receives the stored load
// vector, dynir word 2 the time) after comparing every count of the file
// with the model, and with resetu 1 sets the displacements to 0.  A file
// that does not fit, or ends early, stops with message 400 before anything
// is stored.  Other modes do nothing.
void rpcsnl(int32_t mode, int32_t resetu, FView<double> loads, int32_t nnmax);

// The water table of option NAP as the time steps use it.
struct WaterTable {
    FArray<double> h0, h1;    // heads of the initial and final water table (NNT)
    int32_t head_mode = 0;    // 1 interpolated by vcondec, 2 read per step, else H1
    std::string results_name; // the results file of head mode 2
};

// Option INP from its scratch file: heads in vum, vpresz, kimperm and the
// group list knum.  Modes 1 and 2 stop, naming the group, where its unit
// weight of water is 0 or its model has no position for it (above 10000).
void inpcsnl(FView<int32_t> knum, int32_t nnmax);

// Option NAP from its scratch file: w, vcondec, the starting heads in vum
// and the initial pore pressures vpresz.
void napcsnl(WaterTable &w, int32_t npas1, int32_t nnmax);

// The imposed hydraulic field of step k into vumt: 0 at the displacements,
// at the heads (1 - c) H0 + c H1 with c = vcondec(k) in head mode 1, else H1.
void imposed_heads(const WaterTable &w, int32_t k, FView<double> vumt);

// Adds every element's creep forces (option code 79) of the current
// stresses and state vectors to creep (degree-of-freedom indexed).
void flunl(FView<double> creep);

// loads += B(current) - B(initial): the self weight of the elements, dry
// (pvols(g)) when at least half of their nodes are above the water table of
// the heads given (p = gamma_w (H - z) < 0), else saturated
// (pvols(NGRPE + g)).  body: NDIM values per element, work: the element's.
// The body forces of poinl for one set of heads: (0, .., -gamma) per element.
void poinl_weights(FView<double> heads, double gamma_w, FView<double> body);

void poinl(FView<double> loads, FView<double> current, FView<double> initial, double gamma_w, FView<double> body,
           FView<double> work);

} // namespace voran
