// The nodal solution print, the pivot report, and the head records of the
// sequential results file (study_model.resu).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace voran {

// Prints on the listing the values of the nodes whose kimso entry is 1 when
// record impr word 1 is not 0; work(1..f) receives the selected nodes.
void prsol(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> u, FView<int32_t> kimso,
           FView<int32_t> work);
// Pivot report: the pivots (MEXE > 1), the smallest in absolute and in
// algebraic value and the determinant as mantissa and power of ten.
void prpvts(FView<double> pivots);
// The 13-record model head of a module section (when fadres word 1 is 1).
void sores1(std::string_view keyword, FView<int32_t> kprop, FView<double> vprop, FView<int32_t> kdlnc);
// The step-selection block of steps 0..n (when fadres word 1 is 1).
void sores2(int32_t n, FView<int32_t> flags);

// Record kinds shared by every writer of the results file.  A labelled table
// is a label record ("INT*4" or "REAL*4" in 10 characters, the name in 30),
// a count record and, when count > 0, a values record.  Reals are stored as
// 4-byte reals; flush_tiny writes values of magnitude below 1e-37 as 0.
void resu_int_table(std::string_view name, FView<int32_t> values, int32_t count);
void resu_real_table(std::string_view name, FView<double> values, int32_t count, bool flush_tiny = false);
void resu_int_record(int32_t value);
// One record of the sequential results file; a write that fails (a full
// disk) stops the run through the file layer's write-error stop, never
// leaving a shorter file behind a normal end.
void resu_record(const std::vector<unsigned char> &bytes);
void resu_time_record(double value);
// One record of count values as 4-byte reals (an empty record for count < 1).
void resu_real_record(FView<double> values, int32_t count);
// An 8-byte value as a 4-byte real: the nearest one, or an infinity of its
// sign beyond the 4-byte range.
float to_real4(double v);

} // namespace voran
