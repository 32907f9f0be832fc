// Shared records of the run-time kernel.  One struct per record, one member
// per word (word numbers in the comments); default member initialisers carry
// the start values.  Records that later subsystems own have a header of
// their own beside this one (records/fe.hpp, records/model.hpp, ...).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Screen and keyboard units.
struct Eclav {
    int32_t screen = 6;   // word 1
    int32_t keyboard = 5; // word 2
};
inline Eclav eclav;

// Execution and unit indicators.
struct Esexe {
    int32_t mexe = 0;         // word 1: print and execution indicator of the running module
    int32_t data_unit = 0;    // word 2: the data-file unit
    int32_t listing_unit = 0; // word 3: the listing unit (the screen or a file)
    FArray<int32_t> more = FArray<int32_t>(4, 20); // words 4 on, used by individual modules
};
inline Esexe esexe;

// Unit of the data file, set when the module loop opens it.
struct Cjdd {
    int32_t unit = 0; // word 1
};
inline Cjdd cjdd;

// Record lengths of the direct-access work files and of sequential records.
struct Acdir {
    int32_t ndir = 2375; // word 1: 8-byte reals in one direct-access record
    int32_t iclb = 4;    // word 2: bytes per record-length unit
    int32_t nseq = 2375; // word 3: sequential record length
};
inline Acdir acdir;

// Word pool figures and memory bounds.
struct Alloc {
    int32_t lva = 0;          // word 1: capacity of the word pool in 8-byte words
    int32_t top = 0;          // word 2: top of the word pool
    int32_t in_use = 0;       // word 3: words in use
    int32_t peak = 0;         // word 4: peak of the words in use
    int32_t per_word = 2;     // word 5: 4-byte elements in one 8-byte word
    int32_t locva_slots = 0;  // word 6: slots of locva scanned by the pools
    int32_t matrix_limit = 0; // word 7: memory limit of the assembled matrix
    int32_t lwa = 0;          // word 8: bound on the number of elements
};
inline Alloc alloc;

// System texts: installation text, machine name, system name, carriage-control
// and prompt pieces, addressed by their 1-based character ranges.
struct Osgen {
    std::string text = std::string(48, ' ');
    std::string installation() const { return text.substr(0, 20); } // 1-20
    std::string machine() const { return text.substr(20, 10); }      // 21-30
    std::string system() const { return text.substr(30, 8); }        // 31-38
    std::string carriage() const { return text.substr(38, 5); }      // 39-43
    std::string prompt() const { return text.substr(43, 5); }        // 44-48
};
inline Osgen osgen;

// Unit of the status file; 0 until the start dialogue opens it.
struct Messg {
    int32_t unit = 0; // word 1
};
inline Messg messg;

// The unit table: 25 slots of 3 letters (access, form, life) for units 15 to
// 39; three blanks mark a free unit.
struct Cfic {
    std::string slots = std::string(75, ' ');
    std::string slot(int32_t unit) const { return slots.substr(3 * (unit - 15), 3); }
    void set_slot(int32_t unit, const std::string &letters) { slots.replace(3 * (unit - 15), 3, letters, 0, 3); }
};
inline Cfic cfic;

} // namespace voran

namespace voran {

// The current study name (1-80) and model name (81-160).
struct Etumo {
    std::string text = std::string(160, ' ');
    std::string study() const { return text.substr(0, 80); }
    std::string model() const { return text.substr(80, 80); }
    void set_study(const std::string &name) { text.replace(0, 80, (name + std::string(80, ' ')).substr(0, 80)); }
    void set_model(const std::string &name) { text.replace(80, 80, (name + std::string(80, ' ')).substr(0, 80)); }
};
inline Etumo etumo;

// 0 for a TEST run (data check only), 1 for an EXEC run.
struct Typex {
    int32_t value = 0;
};
inline Typex typex;

// Keyword of the module being executed.
struct Modex {
    std::string keyword = std::string(4, ' ');
};
inline Modex modex;

// Facts of the data file noted by the module loop.
struct Multif {
    int32_t value = 0; // 1 when a record begins with "MUL" or "PAR"
};
inline Multif multif;
struct Alkrgi {
    int32_t value = 0; // 0 none, 1 "ALKA", 2 "RGIB" (the later record decides)
};
inline Alkrgi alkrgi;
// Source of the mesh: 0 read from the data file, binary mesh file still to
// write; 1 from the mesh file, or nothing read yet.
struct Datafo {
    int32_t value = 1;
};
inline Datafo datafo;
struct Tcdtnl {
    int32_t value = 0; // kind of unknown of the diffusion element groups
};
inline Tcdtnl tcdtnl;
struct Tvplas {
    int32_t nvar = 0;  // word 1: internal variables per integration point
    int32_t extra = 0; // word 2: extra count of reinforced-soil multiphase groups
};
inline Tvplas tvplas;

} // namespace voran

namespace voran {

// Name of the environment variable that holds the installation directory.
struct Varenv {
    std::string name = std::string(40, ' '); // 40 characters
};
inline Varenv varenv;

// Names of the installation files, 20 characters each.
struct Ficonf {
    std::string news = std::string(20, ' ');     // 1: news file
    std::string machine = std::string(20, ' ');  // 2: machine-configuration file
    std::string language = std::string(20, ' '); // 3: language file
};
inline Ficonf ficonf;

// Text of the configuration key MAXMEM (stored only).
struct Osmem1 {
    std::string text = std::string(10, ' '); // 10 characters
};
inline Osmem1 osmem1;

// Default pool sizes when the sizing file gives none.
struct Osmem2 {
    int32_t lvamem = 800000; // word 1
    int32_t lwamem = 20000;  // word 2
};
inline Osmem2 osmem2;

// Longest study and model names kept from the dialogue (LNOM1); LNOM2 is
// stored only.
struct Lonom {
    int32_t lnom1 = 5;  // word 1
    int32_t lnom2 = 16; // word 2
};
inline Lonom lonom;

// Run-file extensions SFX1 to SFX6 (4 characters each, 1-24), the separator
// between study and model (CPAR1, 25) and the one before the extension
// (CPAR2, 26).
struct Osclc {
    std::string text = std::string("databin listresutracdres_.");
    // Extension k (1 to 6), 4 characters.
    std::string sfx(int32_t k) const { return text.substr(static_cast<std::size_t>(4 * (k - 1)), 4); }
    void set_sfx(int32_t k, const std::string &ext) {
        text.replace(static_cast<std::size_t>(4 * (k - 1)), 4, (ext + "    ").substr(0, 4));
    }
    char cpar1() const { return text[24]; } // 25
    char cpar2() const { return text[25]; } // 26
};
inline Osclc osclc;

// Fill values of the word pools: VGRAND and KGRAND from the configuration,
// the other three are never set and stay zero.
struct Const {
    double vgrand = 1.0e76;        // word 1 (8 bytes)
    int32_t kgrand = 2147483647;   // word 2
    float real4_fill = 0.0f;       // word 3: single-precision fill value
    int32_t no_value = 0;          // word 4: passed for a number a message does not print
    char char_fill = '\0';         // word 5: character fill value
};
inline Const const_;

// Program name (1-6), version text (7-38) and version date (39-46).
struct Nompr {
    std::string text = std::string(46, ' ');
    std::string program() const { return text.substr(0, 6); }  // 1-6
    std::string version() const { return text.substr(6, 32); } // 7-38
    std::string build_type() const { return text.substr(27, 11); } // 28-38
    std::string date() const { return text.substr(38, 8); }    // 39-46
};
inline Nompr nompr;

// Date text of the program shown in the end box and the result heads.
struct Datexe {
    std::string text = std::string(30, ' '); // 30 characters
};
inline Datexe datexe;

// Slots of the word pools: the first word of each noted table, 1 when free.
struct Locva {
    FArray<int32_t> slot = FArray<int32_t>(500); // words 1-500
};
inline Locva locva;

// The constant pi, set at start-up.
struct Angle {
    double pi = 0.0; // word 1
};
inline Angle angle;

} // namespace voran

namespace voran {

// Reserved 5-character names (filled by ininom): run-file naming uses
// entries 8 ("mail") and 9 ("liais"); the start dialogue refuses a study or
// model name equal to any entry.
struct Cnoms {
    FArray<std::string> name = FArray<std::string>(10); // words 1-10, 5 characters each
};
inline Cnoms cnoms;

// Study and model names of older program versions (1-80 and 81-160); the
// run-file naming takes its names from etumo.
struct Entet {
    std::string text = std::string("mailg") + std::string(75, ' ') + "calcu" + std::string(75, ' ');
    std::string study() const { return text.substr(0, 80); }
    std::string model() const { return text.substr(80, 80); }
};
inline Entet entet;

// Unit of the binary mesh file.
struct Cmail1 {
    int32_t unit = 0; // word 1
};
inline Cmail1 cmail1;

// State of the binary mesh file: the state word "DONE" (1-4) and the
// date-time text of its header (5-32).
struct Cmail2 {
    std::string text = std::string(32, ' ');
    std::string state() const { return text.substr(0, 4); } // 1-4
    std::string date() const { return text.substr(4, 28); } // 5-32
};
inline Cmail2 cmail2;

} // namespace voran

namespace voran {

// Debug switches: set by module DDBG, both 0 again after module FDBG.
struct Esdbg {
    int32_t mdbg = 0; // word 1: debug print level (traces of the word pools, matrix prints)
    int32_t idbg = 0; // word 2: debug mode (1: new word-pool tables filled; 2: paging forced)
};
inline Esdbg esdbg;

} // namespace voran
