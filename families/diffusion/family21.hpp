// Family 21 (prefix DB), the 2D scalar-diffusion elements: the combined
// element matrix a K + b C (also used by the membrane and damage families)
// and the evaluators that turn a group's law code IMOD into the fields the
// matrices need.
//
// Fields and their per-point count LDK: a conductivity tensor is 4 reals
// (Kxx, Kxy, Kyx, Kyy) per point or node, a capacity 1 real per point, room
// for 100 of each; LDK 0 means one value (or tensor) for all points, 1 one
// value per point, 4 one tensor per point.  On entry LDK holds the table
// size of the tabulated models 3, 40 and 44, 0 otherwise; a law code an
// evaluator does not list leaves the field and LDK as they were.
#pragma once

#include "families/diffusion/diffusion_models.hpp"
#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "model/data_records.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Integration data and NPI of a plane element (points of its shape, the
// reduced rule for option 11) into c.vint; the infinite elements with their
// mapping derivatives.
void plane_diffusion_integration(ElementCall &c, bool infinite);

// a K + b C (a, b = comat) for one element into vke (room for 2 ndle^2:
// the second half is work space), full by columns, packed to its upper
// triangle when asse word 1 is 0; adds the element's sum of C u to record
// vizu word 2.  Option 624 adds the convection matrix of model 6.
void rgc21(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod);
// K + C, full and unpacked, through no record (conductivity_plus_capacity).
void rgc21_full(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
                FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
                int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod);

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

// The non-symmetric tangent of options 2140 (a (K + K_T)) and 2141 (also
// b (C + C_T)) into vke (room for 2 ndle^2), full by columns, packed when
// asse word 1 is 0; 2141 adds the element's sum of C u to vizu word 2.  K_T =
// int (grad N_i . dK/du grad va) N_j (the convection of model 6), C_T = int
// (dC/du) delta N_i N_j, delta the increment vb at the point.  Infinite
// elements (type DBI...) take their own kernels and no tangent terms: their
// decay laws have none.
void rg2141(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
            FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
            FView<double> vb, int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod);
// The derivative of the conductivity tensor (LDK 4) and of the capacity
// times the interpolated increment vb (LDK 1) at the points.
void cltk21(FView<double> dtk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t inat, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi);
void clct21(FView<double> values, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> vb, int32_t inat, int32_t imod, int32_t &ldk, int32_t nnel,
            int32_t npi);

// Models 90 and 96 (diffusion in a saturated porous medium): the records
// after the group's first line, from the repeated IMOD and INAT to the
// tables with their interval slopes.  A table that does not fit the NCM
// slots stops with message 806, fewer than two points through ervali, a
// first column that does not increase strictly with its listing block.
void read_porous_medium(const RecordPlace &place, FView<int32_t> kprop, FView<double> vprop, int32_t imod);
// Their printed block.
void print_porous_medium(FView<int32_t> kprop, FView<double> vprop);
// d(i) = (y(i + 1) - y(i)) / (x(i + 1) - x(i)), i = 1..n - 1.
void drvprp(FView<double> x, FView<double> y, FView<double> d, int32_t n);

} // namespace voran
