// Family 21 (prefix DB), the 2D scalar-diffusion elements: the combined
// element matrix a K + b C (also used by the membrane and damage families)
// and the evaluators that turn a group's law code IMOD into the fields the
// matrices need.
//
// Fields and their per-point count LDK: a conductivity tensor is 4 reals
// (Kxx, Kxy, Kyx, Kyy) per point or node, a capacity 1 real per point, room
// for 100 of each; LDK 0 means one value (or tensor) for all points, 1 one
// value per point, 4 one tensor per point.  On entry LDK holds the table
// size of the tabulated models 3, 4, 40 and 44, 0 otherwise; a law code an
// evaluator does not list leaves the field and LDK as they were.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Room of the point fields of one element.
inline constexpr int32_t kDiffusionPoints = 100;

// a K + b C (a, b = comat) for one element into vke (room for 2 ndle^2:
// the second half is work space), full by columns, packed to its upper
// triangle when asse word 1 is 0; adds the element's sum of C u to record
// vizu word 2.  Option 624 adds the convection matrix of model 6.
void rgc21(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod);

// Conductivity tensor and capacity at the npi integration points (s: the
// shape functions, nnel per point), and the conductivity tensor at the
// nodes.  va: the element's auxiliary vector (nodal velocities of model 6,
// temperatures of model -4, layer elevations of model 5).
void calk21(FView<double> tk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t inat, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi,
            int32_t icod);
void calc21(FView<double> capacity, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t inat, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi,
            int32_t icod);
void cakn21(FView<double> tk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> va, int32_t imod, int32_t &ldk, int32_t nnel, int32_t icod);

// The law codes that read their tables through KPROP(3) and LDK.
inline bool tabulated_model(int32_t imod) { return imod == 3 || imod == 4 || imod == 40 || imod == 44; }
// The law codes of the infinite elements (decay of the infinite shapes).
inline bool infinite_model(int32_t imod) { return (imod >= 110 && imod <= 113) || (imod >= 210 && imod <= 213); }

// Stops the run naming the group of the element being computed (record
// assmie): a law that the current module cannot evaluate.
[[noreturn]] void refuse_diffusion_group(std::string_view routine, std::string_view french,
                                         std::string_view english);

} // namespace voran
