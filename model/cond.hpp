// Module COND and the prescribed-conditions file.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// Work arrays of module COND, freed at its end.
namespace cond_m {
inline FArray<int32_t> ku;    // prescribed flags (NDLT)
inline FArray<double> vu;     // prescribed values (NDLT)
inline FArray<int32_t> ktrav; // node lists and frame indexes
inline FArray<double> vtrav;  // values and angles as read (2 x NNT)
inline FArray<int32_t> kloce; // element work array of the numbering
} // namespace cond_m

void excond();

// One condition set of the prescribed-conditions file.
struct ConditionSet {
    int32_t nclt = 0, nclnz = 0, nrep = 0;
    std::vector<int32_t> dofs;    // NCLT degree-of-freedom numbers
    std::vector<double> values;   // their values
    std::vector<int32_t> nodes;   // NREP frame nodes
    std::vector<double> angles;   // (NDIM - 1) x NREP angles in radians, all first angles then all second
};

// Appends a set at the file's current position (record fcond); counted in
// record condt when NCLT > 0.  The first set after a module that took the
// sets in force (record sets_taken) starts the file anew.
void write_condition_set(const ConditionSet &set);

// At the end of a module that numbers and loads the model for its whole
// run: its condition sets and load cases stay in force for the modules
// after it, until the next COND (CHAR) starts the sets (cases) anew.
void leave_sets_until_redefined();

// Reads the next counted set (NCLT > 0) from the file's current position,
// passing over the sets of the COND modules that prescribed nothing (they
// hold only a header and maybe frames).  False at the end of the file.
bool read_condition_set(ConditionSet &set);

// Writes one record at the file's current position (a failed write stops).
class BigEndianWriter;
void write_conditions_record(const BigEndianWriter &w);

// The stop of a prescribed-conditions file that does not hold what COND
// (or the seepage-surface reader) wrote: a short, damaged or foreign file.
[[noreturn]] void conditions_file_unreadable();

// Rebuilds the prescribed flags and values of all counted sets: ku(d) = 1 and
// vu(d) = sum of the values given to d.  The two work arrays are not needed
// by this implementation and may be empty.
void confku(FArray<int32_t> &ku, FArray<double> &vu, FArray<int32_t> &list_work, FArray<double> &value_work);

} // namespace voran
