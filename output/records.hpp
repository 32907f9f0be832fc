// Shared records of the results output.
#pragma once

#include <cstdint>
#include <string>

namespace voran {

// Options and cursor of the direct-access results file.
struct Fadres {
    int32_t ipresu = 0;          // word 1: 1 also writes the sequential results file
    int32_t unit = 0;            // word 2: unit of the direct-access results file
    int32_t values_per_rec = 0;  // word 3: values per record (250 at start)
    int32_t next_rec = 0;        // word 4: next record to write
    int32_t iverfc = 0;          // word 5: text-copy switch, 0 to 3
    int32_t copy_unit = 0;       // word 6: unit of the text copy
};
inline Fadres fadres;

// Unit of the sequential results file.
struct Fresu {
    int32_t unit = 0; // word 1
};
inline Fresu fresu;

// Current result set and the Gmsh switch.
struct Postpro {
    int32_t step = 0;                   // word 1: step number of the current result set
    int32_t ipgmsh = 0;                 // word 2: 1 writes the Gmsh file
    std::string set_type = std::string(50, ' '); // words 3 on: type of the current result set
};
inline Postpro postpro;

} // namespace voran
