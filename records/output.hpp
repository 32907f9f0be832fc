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

// Output options of the result writers of the non-linear modules, set by
// their option readers (all 0 at start).
struct Tbmul {
    int32_t dpl = 0;     // word 1: "DPL", plastic strains
    int32_t dto = 0;     // word 2: "DTO", total strains (LINE and LINH: their second element field)
    int32_t strains = 0; // word 3: 1 or 3 elastic strains, 2 or 3 strain invariants (no option line sets it)
    int32_t cma = 0;     // word 4: "CMA", matrix stresses
    int32_t cr1 = 0;     // word 5: "CR1", stress tensor of reinforcement 1
    int32_t cr2 = 0;     // word 6: "CR2", stress tensor of reinforcement 2
    int32_t crg = 0;     // word 7: "CRG", stress tensor of both reinforcements
    int32_t rfs = 0;     // word 8: 1 "RFS" reinforcement variables, 2 "HEC" first internal variables
    int32_t prs = 0;     // word 9: "PRS", excess pore pressure
    int32_t ecm = 0;     // word 10: damage variables, 1 kinds 11 and 12, 2 also kind 13
};
inline Tbmul tbmul;

// Storage switches of the non-linear modules (zeroed at the start of each).
struct Stok {
    int32_t mbin = 0;  // word 1: MBIN, storage file asked; its unit once open
    int32_t mfor = 0;  // word 2: MFOR, formatted results file asked; its unit once open
    int32_t kind = 0;  // word 3: 0 none, 1 option "STN" (module STO), 2 option "GMS"
    int32_t gau = 0;   // word 4: Gauss-point file asked; the unit of its temporary file once open
    int32_t merr = 0;  // word 5: MERR of option "ERR", the stress-jump check
};
inline Stok stok;

// File names of the storage options, 256 characters each.
struct Fstok {
    std::string text = std::string(768, ' ');
    std::string ficsto() const { return text.substr(0, 256); }   // 1-256: storage file
    std::string ficres() const { return text.substr(256, 256); } // 257-512: formatted results file
    std::string ficgau() const { return text.substr(512, 256); } // 513-768: Gauss-point file
    void set_ficsto(const std::string &name) { set(0, name); }
    void set_ficres(const std::string &name) { set(256, name); }
    void set_ficgau(const std::string &name) { set(512, name); }

  private:
    void set(std::size_t at, const std::string &name) {
        text.replace(at, 256, (name + std::string(256, ' ')).substr(0, 256));
    }
};
inline Fstok fstok;

// Pore-pressure file of option "PRS": its name, the file of initial nodal
// values (blank: none), the additive constant and the divisor (0: no
// conversion).  The names are kept in 256 characters, like those of fstok.
struct Fprs {
    std::string file = std::string(256, ' ');    // name of the pore-pressure file
    std::string initial = std::string(256, ' '); // name of the file of initial nodal values
    double constant = 0.0;                       // additive constant
    double divisor = 0.0;                        // divisor
};
inline Fprs fprs;

} // namespace voran
