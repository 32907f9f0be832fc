// Fields taken from another study's direct-access results file (.rsv4): the
// element stresses of its last result set, the nodal values of a dataset at
// a stored step or at a time, its hydraulic heads and head velocities.  The
// caller opens the file (fv4ndo) and closes it (ficclo); the readers only
// read it.  Values are placed by position through the present model's
// connectivity and groups, so the other study must share the mesh.
//
// A block that does not fit the model (a group number outside 1 .. NGRPE,
// more elements than NELT, more values than the array it fills or than the
// records of the block hold) makes the file not valid: message 400.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace voran {

// Element stresses of the last result set ("2D Stress tensor", "3D Stress
// tensor": 4 or 6 components per point) into sig8 (NELT x cont word 1 values,
// cleared first), then copied into sig4 as 4-byte reals; count returns
// cont word 1.  A dataset of the other dimension stops with 405 or 406, a
// file without one with 400.  The last argument is not used.
void lecsig(int32_t &count, FView<float> sig4, FView<double> sig8, FArray<int32_t> &kpgre, int32_t unit, int32_t);

// Places the blocks of `dataset` (50 characters) of the result set whose
// header is at `set_record` on the nodes of their groups; other nodes keep
// their values.  The scan ends at the next "TimeStep" or "Increment" set or
// past `last_record`.  No block: message 400.
void lecddlv4(int32_t unit, int32_t per_record, int32_t nelt, int32_t nnt, FArray<int32_t> &knte,
              FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, int32_t set_record, std::string_view dataset,
              FView<double> nodal, int32_t last_record);

// The same with the blocks of any of the named datasets.
void lecddlv4(int32_t unit, int32_t per_record, int32_t nelt, int32_t nnt, FArray<int32_t> &knte,
              FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, int32_t set_record,
              std::initializer_list<std::string_view> datasets, FView<double> nodal, int32_t last_record);

// Nodal values of `dataset` at time t, linear between the two stored sets
// whose times bracket it (sets numbered 0, 1, ... in increasing time).  A
// time outside the stored ones stops with 452.
void lecctd(FView<double> nodal, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            int32_t unit, double t, std::string_view dataset);

// Nodal values of `dataset` in the ipast-th stored set (set ipast - 1); a
// step beyond the stored ones stops with 453.
void leccnp(FView<double> nodal, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            int32_t unit, int32_t ipast, std::string_view dataset, int32_t nnt, int32_t nelt);

// Hydraulic heads of the last result set into heads (NNT values, cleared
// first) and their 4-byte copy; work holds NNT integers.
void lechyd(FView<float> heads4, FView<double> heads, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FView<int32_t> work, int32_t unit);

// Hydraulic-head velocities of the last result set: nv = points x NDIM
// values per element, element e from position (e - 1) nv + 1 of vit
// (NELT x cont word 1 values, cleared first), and their 4-byte copy.  A
// dataset of the other dimension stops with 405 or 406; blocks of different
// values per element, or more than cont word 1, make the file not valid.
void lecvit(int32_t &nv, FView<float> vit4, FView<double> vit, FArray<int32_t> &kpgre, int32_t unit);

// The hydraulic heads of result set `set` of the results file `name`
// (opened and closed here; a missing file stops with 404 for EXCSNL): every
// "Hydraulic Head" block from the set's header to the next set of a greater
// number, the later block of a group winning; nodes of no such group get 0.
// A set without one stops with 400 (LECHYD), a missing set with 417.
// work holds NNT integers.
void rdhyd(std::string_view name, int32_t set, FView<float> heads4, FView<double> heads, FArray<int32_t> &knte,
           FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FView<int32_t> work);

} // namespace voran
