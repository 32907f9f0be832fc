// Steps shared by the per-increment result writers of the non-linear
// modules: element passes over a result buffer, the save area of the state
// words that the nodal pass overwrites, and the addressing of state vectors
// and point slots (layouts in output/nonlinear_outputs.hpp).
#pragma once

#include "kernel/array.hpp"
#include "output/nonlinear_outputs.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace voran::increment {

// C (`cont` word 1), npts (`pint` word 1), the slot width 2 NDIM and the
// length of a state vector (`pinl` word 1).
int32_t values_per_element();
int32_t points_per_element();
int32_t slot_width();
int32_t state_length();

// Position of word w of element e's state vector in vplas.
inline int64_t state_word(int32_t e, int64_t w) { return int64_t(e - 1) * state_length() + w; }
// Word of internal variable k (from 1) of point j in a state vector.
inline int64_t internal_variable(int32_t k, int32_t j) {
    return 2 * int64_t{values_per_element()} + int64_t(k - 1) * points_per_element() + j;
}
// Word of multiphase variable i (1 to 4) of point j: the four trail the
// internal variables of the reinforced-soil groups (`tvplas`).
int64_t multiphase_variable(int32_t i, int32_t j);
// First position of slot s (from 0: a point j - 1 or a node k) of element e
// in a result buffer.
inline int64_t slot_start(int32_t e, int32_t s) {
    return int64_t(e - 1) * values_per_element() + int64_t{s} * slot_width() + 1;
}
// Integration points of element e (from the integration table).
int32_t element_points(const IncrementArrays &a, int32_t e);

// Coordinates (a.vcore) and integration data (a.vint: the weights, then the
// shape functions point by point) of element e; nnel its node count, npts
// its integration points.
void load_element(IncrementArrays &a, int32_t e, int32_t &nnel, int32_t &npts);

// Everything element e's routine reads: coordinates, local frames,
// localisation, degree-of-freedom values of the displacements, integration
// data and state vector (a.vnoli); nnel, ndle and npts its node, degree-of-
// freedom and point counts.
void localise(IncrementArrays &a, int32_t e, int32_t &nnel, int32_t &ndle, int32_t &npts);
// Element e's routine (localised first) with an option code; its point
// values in a.vcone.
void call_routine(IncrementArrays &a, int32_t e, int32_t nnel, int32_t ndle, int32_t npts, int32_t icod);

// The element loop over every element with an option code, the results
// replacing the buffer's values (contr, or extvnl for the writers that pass
// over the structural types).
void element_pass(IncrementArrays &a, FView<double> buffer, int32_t icod);
void extvnl_pass(IncrementArrays &a, FView<double> buffer, int32_t icod);

// Words 2C + 1 to 2C + npts of every state vector to the save area, and back.
void save_states(IncrementArrays &a);
void restore_states(IncrementArrays &a);
// The plastic strains at the points (words C + 1 to 2C) into the buffer.
void plastic_strains_to(const IncrementArrays &a, FView<double> buffer);
// Sets the first C x NELT values of the buffer.
void clear_buffer(FView<double> buffer);

// impele for every group with the module's state vectors.
void print_groups(IncrementArrays &a, FView<double> buffer);
// The label record, C x NELT and the buffer as 4-byte reals on the
// sequential results file, when `fadres` word 1 asks for it.
void sequential_copy(std::string_view name, FView<double> buffer);

// The next record of a sequential unformatted file into bytes; false at its
// end.  A damaged file stops (message 400, naming the routine).
bool next_record(int32_t unit, std::vector<unsigned char> &bytes, std::string_view routine);

// Whether a type name begins with one of the prefixes.
bool begins_with(std::string_view type, std::initializer_list<std::string_view> prefixes);

} // namespace voran::increment
