// Module ELEM: the elements, their groups and the degree-of-freedom tables.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Work arrays of module ELEM, freed before it ends.
namespace elem_m {
inline FArray<int32_t> ktrav; // lent to every group reader
inline FArray<int32_t> ku;    // prescribed flags lent to konfig (none)
inline FArray<double> vu;     // prescribed values lent to konfig
inline FArray<int32_t> kloce; // element work array of konfig
} // namespace elem_m

void exelem();

// Reads kpnte (data record 3 or one record of the mesh file) and returns
// L = kpnte(NELT + 1) - 1.
void lgknte(FArray<int32_t> &kpnte, int32_t &l);

// Reads NELT type names from the data file, any number to a line, each cut
// to 8 characters.
void lectyp(FArray<std::string> &ktype, int32_t nelt);

// Reads NELT type names from one record of the mesh file.
void leccar(FArray<std::string> &ktype, int32_t nelt, int32_t unit);

// Decodes a group title line.  Its control zone, columns 41 to 80, holds a
// control when the zone's first non-blank character is an A or an I (either
// case), alone or followed by an integer: the group is then active (A) or
// inactive (I), the integer (1 by default) is the group integer, `column` is
// the letter's column and the zone is blanked.  Any other text there is part
// of the title: the group is active, its integer 1, `column` 0.
void decoti(std::string &title, int32_t &active, int32_t &integer, int32_t &column);

} // namespace voran
