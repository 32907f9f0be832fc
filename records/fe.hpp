// Shared records of the finite-element system library.
#pragma once

#include <cstdint>
#include <string>

namespace voran {

// The element-data buffer: page length and number of pages.
struct Lvec {
    int32_t lbuf = 0;  // word 1: page length in reals (100000000 once start-up has run)
    int32_t npage = 0; // word 2: number of pages (1 once start-up has run)
};
inline Lvec lvec;

} // namespace voran

namespace voran {

// Skyline storage of the global matrix.
struct Matrix {
    int32_t lbloc = 0;    // word 1: LBLOC, block length in terms
    int32_t nbloc = 0;    // word 2: NBLOC, number of blocks (1 in memory; on entry to a planner the maximum)
    int32_t nrec = 0;     // word 3: NREC, records per block
    int32_t nrect = 0;    // word 4: total records, NREC x NBLOC
};
inline Matrix matrix;

// Units of a module's matrix files (each module gives the words its own use).
struct Frigi {
    int32_t unit1 = 0;    // word 1: a matrix-block work file (conditioning, some modules)
    int32_t unit2 = 0;    // word 2: the matrix-block work file of the skyline path
    int32_t unit3 = 0;    // word 3: the saved-diagonal file of the penalty conditions
    int32_t unit4 = 0;    // word 4: the factorised diagonal and prescribed-value forces
};
inline Frigi frigi;

// The integration-data work files.
struct Fint {
    int32_t unit = 0;     // word 1: unit of the integration-data file
    int32_t unit2 = 0;    // word 2: unit of a second file (reduced rules), 0 when none
    int32_t nrec_block = 0; // word 3: records per block, LREC / NDIR + 1
    int32_t nrect = 0;    // word 4: records of the file
};
inline Fint fint;

// Unit of the element-data work file (used only when NPAGE > 1).
struct Fvec {
    int32_t unit = 0;     // word 1
};
inline Fvec fvec;

// Penalty coefficient of prescribed values.
struct Penal {
    double p = 0.0;       // word 1
};
inline Penal penal;

} // namespace voran

namespace voran {

// The type name whose integration data were loaded last (8 characters);
// element loops blank it so that the first element always loads.
struct Typea {
    std::string name = std::string(8, ' '); // word 1
};
inline Typea typea;

// The element being processed, kept by the element loops.
struct Assmie {
    int32_t element = 0;  // word 1
};
inline Assmie assmie;

// The first point of a GTEP equilibrium pass (option 246) whose deformation
// gradient has a determinant at or below 0: the law computes nothing there
// and the module ends the step as diverged.  Element 0: none.
struct InvertedPoint {
    int32_t element = 0;
    int32_t point = 0;
    double detf = 0.0;
};
inline InvertedPoint inverted_point;

} // namespace voran

namespace voran {

// Integration option (1 full rules, 11 reduced) of the second integration
// table of the running non-linear module, passed to the rule routines by
// the recovery and initial-stress routines.
struct Nolint {
    int32_t icod = 1; // word 1
};
inline Nolint nolint;

} // namespace voran

namespace voran {

// Mass of the element whose mass matrix was computed last.
struct Calmas {
    double mass = 0.0; // word 1
};
inline Calmas calmas;

} // namespace voran

namespace voran {

// The vertical direction (elevation = x VERTIX + y VERTIY + z VERTIZ).
struct Verti {
    double vertix = 0.0; // word 1
    double vertiy = 0.0; // word 2
    double vertiz = 0.0; // word 3
};
inline Verti verti;

} // namespace voran
