// Shared records of the analysis modules.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Method and increments of the non-linear modules.
struct Plas {
    int32_t imet = 0;  // word 1: method code IMET
    int32_t nincr = 0; // word 2: number of increments NINCR
    int32_t niter = 0; // word 3: iteration limit NITER
    int32_t npg = 0;   // word 4: integration points per element
    int32_t word5 = 0; // word 5: 0
};
inline Plas plas;

// Tolerance and flag of the local iterations at an integration point.
struct Iterlo {
    double tol = 0.0; // word 1: relative tolerance (0.01 once start-up has run)
    int32_t pil = 0;  // word 2: 1 when the local correction is iterated
};
inline Iterlo iterlo;

// 1 while module LINH runs.
struct Linh {
    int32_t value = 0; // word 1
};
inline Linh linh;

// Coupled matrices of the consolidation families.
struct Corgt {
    int32_t coupled = 0; // word 1: 1 while a consolidation or damage module runs
    int32_t phase = 0;   // word 2: -1 undrained matrix, 0 step matrix, 1 right-hand products
};
inline Corgt corgt;

// 1 while a non-symmetric diffusion matrix is assembled.
struct Dtnsym {
    int32_t value = 0; // word 1
};
inline Dtnsym dtnsym;

// Dynamic runs.
struct Dynii {
    int32_t nsteps = 0;  // word 1: number of time steps
    int32_t damping = 0; // word 2: 1 when a damping matrix is assembled
};
inline Dynii dynii;

// Axial-force state that FLAM sets for the bar families: 0 none, 1 or 2.
struct Flam07 {
    int32_t value = 0; // word 1
};
inline Flam07 flam07;

// Contact algorithm: words 1 to 15 reals, word 16 an integer.
struct Tact1 {
    FArray<double> word = FArray<double>(15); // words 1-15
    int32_t procedure = 0;                     // word 16: closing procedure of the last accepted fraction
};
inline Tact1 tact1;

// Interface elements.
struct Tact2 {
    FArray<int32_t> word = FArray<int32_t>(15); // words 1-15 (word 12: number of interface elements)
};
inline Tact2 tact2;

} // namespace voran
