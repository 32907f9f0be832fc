// Shared records of the model definition and the loads.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Element groups and the sizes of their property tables.
struct Elem {
    int32_t ngrpe = 0;   // word 1: element groups
    int32_t nelt = 0;    // word 2: elements
    int32_t nnel = 0;    // word 3: largest node count of an element (27 at start)
    int32_t ntypes = 0;  // word 4: distinct element type names
    int32_t ncg = 50;    // word 5: integer property slots per group
    int32_t ncm = 200;   // word 6: real property slots per group (material part)
    int32_t nprel = 500; // word 7: further real property slots per group
};
inline Elem elem;

// Units of the two load files written by module CHAR.
struct Fchar {
    int32_t unit_vectors = 0; // word 1: per load case the load vector (and element stresses)
    int32_t unit_table = 0;   // word 2: the auxiliary element-load table
};
inline Fchar fchar;

// Unit of the prescribed-conditions scratch file.
struct Fcond {
    int32_t unit = 0; // word 1
};
inline Fcond fcond;

} // namespace voran

namespace voran {

// Sizes of the mesh and of its degrees of freedom.
struct Codl {
    int32_t ndim = 0; // word 1: space dimension (2 or 3), set by COOR
    int32_t nnt = 0;  // word 2: number of nodes, set by COOR
    int32_t ndln = 0; // word 3: largest number of degrees of freedom of a node, set by ELEM
    int32_t ndlt = 0; // word 4: total number of degrees of freedom, set by ELEM
};
inline Codl codl;

} // namespace voran

namespace voran {

// Matrix storage figures of the model.
struct Asse {
    int32_t nsym = 0;    // word 1: symmetry flag, 0 symmetric, 1 non-symmetric
    int32_t nkg = 0;     // word 2: profile length, terms of one triangle without the diagonal
    int32_t nke = 0;     // word 3: size of one element matrix
    int32_t ndle = 0;    // word 4: largest number of degrees of freedom of one element
};
inline Asse asse;

// Load cases.
struct Cchar {
    int32_t nchar = 0;   // word 1: load cases defined so far
    int32_t nlines = 0;  // word 2: load lines read in the current case
    int32_t once = 0;    // word 3: one-time flag
};
inline Cchar cchar;

// Condition sets on the prescribed-conditions scratch file.
struct Condt {
    int32_t nset = 0;    // word 1: condition sets written
    int32_t nclt_max = 0; // word 2: largest NCLT among them
};
inline Condt condt;

// The condition sets and load cases in force were taken by a module that
// numbers and loads the model for its whole run (DTTH, VIZO, MPNL, DEVO,
// LIMI): the modules after it find them as it did, and the first COND (the
// first CHAR) read after it starts the sets (the load cases) anew.
struct SetsTaken {
    bool conditions = false;
    bool loads = false;
};
inline SetsTaken sets_taken;

// Sizes of the element result tables, raised by the group readers.
struct Cont {
    int32_t nsig = 0;    // word 1: largest number of result values stored per element
    int32_t ncomp = 0;   // word 2: largest number of result components per point
};
inline Cont cont;

// Print flags of module IMPR: 0 nothing, 1 the selection, 2 everything.
struct Impr {
    int32_t impsol = 0;  // word 1: nodal solution
    int32_t impcon = 0;  // word 2: element results
};
inline Impr impr;

// Integration-point sizes, raised by the group readers.
struct Pint {
    int32_t npg_max = 0; // word 1: largest number of integration points of an element
    int32_t npg = 0;     // word 2: points of the element being processed
    int32_t lpint = 0;   // word 3: largest length of an element's integration record
};
inline Pint pint;

// Format switch of the binary mesh file: 0 unformatted, otherwise list-directed.
struct Forma {
    int32_t value = 0;   // word 1
};
inline Forma forma;

// The load case being built.
struct Sigz {
    int32_t initial_stress = 0; // word 1: 1 when the case carries element initial stresses
    int32_t ltable = 0;         // word 2: length of the auxiliary element-load table
};
inline Sigz sigz;

// Length of module CHAR's list knum, where the face-load reader checks that
// its face table fits.
struct Secur {
    int32_t value = 0;   // word 1
};
inline Secur secur;

// Flags of module SUMO; word 3 is set by the element-load loop.
struct Sumo {
    int32_t iprob = 0;   // word 1: IPROB, 1 spectral SRSS, 2 time response, 3 spectral CQC
    int32_t ispec = 0;   // word 2: ISPEC, 0 peaks of the Duhamel response, 1 displacement, 2 acceleration spectrum
    int32_t body = 0;    // word 3: 1 when an element body-force vector entered the case
};
inline Sumo sumo;

// The face load being built.
struct Forep {
    int32_t nfac = 0;    // word 1: NFAC, loaded faces
    int32_t nnfac = 0;   // word 2: NNFAC, node slots per face
    int32_t nvf = 0;     // word 3: NVF, values in the value table
    int32_t inat = 0;    // word 4: INAT, face-load kind
};
inline Forep forep;

// 1 while module CHAR builds a flow load.
struct Ecoul {
    int32_t value = 0;   // word 1
};
inline Ecoul ecoul;

} // namespace voran

namespace voran {

// Equations of the current numbering.
struct Reso {
    int32_t neq = 0;      // word 1: NEQ, number of equations
    int32_t hmax = 0;     // word 2: largest skyline column height
    int32_t hmean = 0;    // word 3: mean column height plus one
};
inline Reso reso;

// Prescribed degrees of freedom and local frames of the current conditions.
struct Cond {
    int32_t nclt = 0;     // word 1: NCLT, prescribed degrees of freedom
    int32_t nclz = 0;     // word 2: NCLZ, those with value 0
    int32_t nclnz = 0;    // word 3: NCLNZ, those with a non-zero value
    int32_t nrep = 0;     // word 4: NREP, nodes with a local frame
};
inline Cond cond;

// The current elementary operation.
struct Rgdt {
    int32_t icod = 0;     // word 1: element option code ICOD
    int32_t nnel = 0;     // word 2: node count of the current element
    int32_t ndle = 0;     // word 3: degree-of-freedom count of the current element
};
inline Rgdt rgdt;

// Local frames of the current element's nodes.
struct Crep {
    int32_t nrepe = 0;                                  // word 1: frames found
    FArray<int32_t> positions = FArray<int32_t>(27);    // words 2-28: node positions in the element
    FArray<double> angles = FArray<double>(54);         // the angles, one (2D) or two (3D) per frame
};
inline Crep crep;

} // namespace voran

namespace voran {

// Families that change the meaning of the model: 0 once ELEM starts, 1 after
// a group of family 11, 2 after a group of family 21 or 22.
struct Four {
    int32_t value = 0; // word 1
};
inline Four four;

// Census of element kinds, taken by ELEM (nbrelt).
struct Necty {
    int32_t word1 = 0;  // word 1: not set by the census
    int32_t nq8 = 0;    // word 2: elements whose type has "Q8" in characters 3-4
    int32_t ncont = 0;  // word 3: elements of the 2D-continuum-like families
    int32_t nbb = 0;    // word 4: elements of family 7 (2D bars)
    int32_t nfd = 0;    // word 5: elements of family 6 (interfaces)
    int32_t npb = 0;    // word 6: elements of families 3 and 435
};
inline Necty necty;

// Joint elements.
struct Ejoin {
    int32_t word1 = 0;  // word 1
    int32_t word2 = 0;  // word 2
    int32_t njoint = 0; // word 3: number of joint elements (family 16)
};
inline Ejoin ejoin;

// Length of the connectivity, kpnte(NELT + 1) - 1.
struct Loknte {
    int32_t value = 0; // word 1
};
inline Loknte loknte;

// Reinforced-soil group reading: word 1 reset before every group reader.
struct If431 {
    int32_t value = 0; // word 1: 1 while a reinforced-soil group is read through prel01
    int32_t count = 0; // word 2: real-parameter count of the model just read by prel01
};
inline If431 if431;

// Type name of the current element.
struct Eletyp {
    std::string name = std::string(8, ' '); // 8 characters
};
inline Eletyp eletyp;

// State of the skyline profile in model::kld: 1 when the pointers and asse
// words 2 and 3 describe it; 0 when the profile is too long for the 4-byte
// profile length, so that no skyline module may use it (the sparse solvers
// still can).
struct Profil {
    int32_t usable = 1; // word 1
};
inline Profil profil;

} // namespace voran
