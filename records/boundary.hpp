// Shared records of the boundary elements: the kernel-point counts of module
// EQUA, the control words of a kernel call, the current frequency, the
// frames of the secondary unknowns, the secondary unknowns of the
// element-node slots and the condition sets of sub-module CHAF.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Kernel-point counts of module EQUA (sub-module NOYA).  EQUA's defaults set
// words 3, 5 and 6 when the module starts; the kernels read words 3 and 6.
struct Noya {
    int32_t ngrpy = 0; // word 1: NGRPY, number of kernel groups
    int32_t nyt = 0;   // word 2: NYT, number of kernel points
    int32_t nnny = 0;  // word 3: NNNY, node-list capacity of a kernel point (4 by EQUA's default),
                       //         which sizes the singular-point blocks XS and XS2 and the IS list
    int32_t ntypy = 0; // word 4: NTYPY, number of distinct kernel types
    int32_t noya5 = 0; // word 5: NCG / 2, the integer-property slot after which a kernel group's integers go
    int32_t noya6 = 0; // word 6: 3 NCM / 4, the real-property slot after which its forces go
    int32_t word7 = 0; // word 7: reserved
};
inline Noya noya;

// Control words of a kernel call, written by the caller before each call and
// only read by the kernels.
struct Rgny {
    int32_t ical = 0; // word 1: ICAL, what to compute (1 traction, 2 displacement, 3 free term, ...)
    int32_t nps = 0;  // word 2: NPS, number of singular points of the current kernel (0 to 4)
    int32_t ndly = 0; // word 3: NDLY, number of components (rows) of the current kernel
    int32_t kdly = 0; // word 4: KDLY, the component being computed, 1 to NDLY
};
inline Rgny rgny;

// The current frequency of sub-module DYNF, in hertz; 0 before any DYNF run.
struct Dynf {
    double f = 0.0; // word 1
};
inline Dynf dynf;

// The nodal results of sub-module DYNF: 0 modulus, 1 real part, 2 imaginary
// part, 3 level in decibels.
struct Sortie {
    int32_t value = 0; // word 1
};
inline Sortie sortie;

// The complex-matrix work file of sub-module DYNF: 0 when the matrix is
// held in memory.
struct Fktrav {
    int32_t unit = 0;  // word 1
    int32_t word2 = 0; // word 2: not used
};
inline Fktrav fktrav;

// Local frames of the secondary unknowns of the current element, the layout
// of record crep: filled by the assembly of module EQUA, read by the
// boundary-element routines.
struct Cred {
    int32_t count = 0;                               // word 1: frames found (0: none on this element)
    FArray<int32_t> positions = FArray<int32_t>(27); // words 2-28: node ranks in the element
    FArray<double> angles = FArray<double>(54);      // the angles, one (2D) or two (3D) per frame
};
inline Cred cred;

// The secondary unknowns (tractions or fluxes) of the element-node slots,
// set by the EQUA driver before its sub-modules run.
struct Chdl {
    int32_t ndt = 0;  // word 1: ndt, connectivity slots, model::kpnte(NELT + 1) - 1
    int32_t nddt = 0; // word 2: nddt, secondary unknowns, equa_m::kdldc(ndt + 1)
};
inline Chdl chdl;

// Condition sets of sub-module CHAF over the run: never reset.
struct Chaft {
    int32_t nsets = 0;  // word 1: condition sets written on the fchaf unit so far
    int32_t word2 = 0;  // word 2: reserved
    int32_t option = 0; // word 3: ordinal of the current load option within the current CHAF
};
inline Chaft chaft;

// The condition set of the current CHAF.
struct Chaf {
    int32_t nclt = 0;  // word 1: prescribed secondary unknowns of the set
    int32_t nclz = 0;  // word 2: those whose value is 0 (magnitude 1e-10 or less)
    int32_t nclnz = 0; // word 3: those whose magnitude exceeds 1e-10
    int32_t nrep = 0;  // word 4: slots that carry a change of frame (option REP)
};
inline Chaf chaf;

// Unit of the condition-set file of CHAF (sequential binary), taken by the
// EQUA driver from fchar word 1.
struct Fchaf {
    int32_t unit = 0; // word 1
};
inline Fchaf fchaf;

// Kernel-point degrees of freedom, counted by sub-module NOYA.
struct Nydl {
    int32_t ndly = 0;  // word 1: NDLY, the largest count of one kernel point
    int32_t ndyt = 0;  // word 2: NDYT, the total, kdlyc(NYT + 1)
    int32_t word3 = 0; // word 3: reserved (0)
};
inline Nydl nydl;

// Entries of equa_m::knty in use, kpnty(NYT + 1) - 1.
struct Loknty {
    int32_t value = 0; // word 1
};
inline Loknty loknty;

// Arrays of module EQUA (kdte, kdldc, kdeq, allocated by its driver) and of
// its sub-module NOYA (the others), kept until the end of the run; a second
// EQUA or NOYA rebuilds them.
namespace equa_m {
// For each connectivity slot: the slot itself when it holds a node, else 0.
inline FArray<int32_t> kdte;
// ndt + 1 slot pointers: slot j carries the secondary unknowns kdldc(j) + 1
// to kdldc(j + 1) (jddl of its element's type, none for an empty slot).
inline FArray<int32_t> kdldc;
// nddt numbers of the secondary unknowns: free ones 1, 2, 3 ..., the p-th
// prescribed one -(NDLT + p) with its value in model::vdimp(NDLT + p).
inline FArray<int32_t> kdeq;
// The node lists of the kernel points: point m has knty(kpnty(m)) to
// knty(kpnty(m + 1) - 1); kpgry(m) its kernel group.
inline FArray<int32_t> knty, kpnty, kpgry;
// Connectors: word (k - 1) NGRPE + g non-zero when kernel group k is
// connected to element group g.
inline FArray<int32_t> kcgg;
// NCG integer and NCM + NPREL real properties per kernel group: the leading
// NCG / 2 integers of its first element group, then J; its J forces from
// real slot 3 NCM / 4 + 1, the kernel point's count of components each.
inline FArray<int32_t> kprny;
inline FArray<double> vprny;
// NYT + 1 pointers of the kernel points' degrees of freedom, and the
// equation number of each of them (0: none).
inline FArray<int32_t> kdlyc, kyeq;
} // namespace equa_m

} // namespace voran
