// Element family 51 (prefix VB): six-node triangles of module MPVF whose
// nodes carry u_x, u_y, the water saturation S and the water pressure p (S
// and p solved for at the vertices only).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Options of family 51 that module MPVF reads from its header.
struct Method {
    int32_t imecan = 0; // word 1: IMECAN, the mechanics option of family 51
    int32_t iimpl = 0;  // word 2: IIMPL, the flux scheme of family 51 (0 to 3)
};
inline Method method;

// Saturation tables of module MPVF: each group's block in mpvf_m::vnoli
// holds 4 NPSAT + 6 reals (Smin, Smax, then four tables of NPSAT + 1 points).
struct Inpsat {
    int32_t npsat = 0;  // word 1: NPSAT, intervals of each table
    int32_t npsat1 = 0; // word 2: NPSAT + 1, points of each table (set by option SAT)
};
inline Inpsat inpsat;

// Constants of the family, rewritten at every element computation of codes
// -51 and -52.
struct Rcstes {
    double zero = 0.0;  // word 1: fill value of the element matrix and vector
    double one = 1.0;   // word 2
    double two = 2.0;   // word 3
    double three = 3.0; // word 4
};
inline Rcstes rcstes;

// Parameter count of model part imod (1 to 100) and of permeability-law
// digit k (1 to 10).
int32_t kel51(int32_t imod);
int32_t kperm(int32_t k);

// The terms of module MPVF, element option codes -51 (Newton matrix and
// vector) and -52 (initial vertex state), and the element results of code 7
// (eight values at each of the six nodes into c.vpts: stress xx, yy, xy,
// zz, water mass flux x, y, gas mass flux x, y).
struct ElementCall;
void elms51(ElementCall &c);
void elea51(ElementCall &c);
void elct51(ElementCall &c);

} // namespace voran
