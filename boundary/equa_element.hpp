// What the assembly of the integral-equation system and the interior
// points share: the element tests and the gathering and call of one
// boundary element for a kernel point.
#pragma once

#include "boundary/equa_assembly.hpp"

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran::equa_element {

// A type name of the boundary-element families (first letter "F").
bool boundary_type(const std::string &type);
// Kernel group g is connected to element group ge (equa_m::kcgg).
bool connected(int32_t g, int32_t ge);
// Element group ge takes kernel group g's own data: its real properties
// (3 NCM)/4 + 1 to NCM and its integer properties NCG/2 + 1 to NCG - 2.
void give_kernel_data(int32_t ge, int32_t g);
// The nodal frames of every element (cacrep), gathered once before a pass
// over the kernel points; gather takes them from there.
void gather_frames();
// Element e's coordinates (vcore from 1, rgdt word 2), nodal frames (crep),
// secondary frames (cred), primal markers (kloce from 1, rgdt word 3) and
// secondary markers (kloce from NDLE + 1).
void gather(int32_t e, EquaWork &w, int32_t &nnel, int32_t &ndle);
// The element routine of e under rgdt word 1, with kloce and vdle as given.
void call(int32_t e, EquaWork &w, int32_t nnel, int32_t ndle, int32_t npi, FView<int32_t> kloce, FView<double> vdle);
// Kernel point m's node coordinates and normals into vcore.
void kernel_point_geometry(int32_t m, EquaWork &w);
// v(first..last) on the listing with the format "(5X,10E12.5)".
void print_values(FView<double> v, int64_t first, int64_t last);

} // namespace voran::equa_element
