// Numbered messages with several lines or several values.  Each prints its
// framed lines on the listing and the screen and stops through gsterr with
// its own number as the code and mode 1 (the direct-access results file is
// deleted); msg305 passes its required count as the size of the status
// record, and msg100 only warns and returns.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace voran {

// Non-positive pivot in a factorisation (a warning: the run goes on).  The
// equation's node and degree of freedom follow when the model's numbering
// gives them.
void msg100(double pivot, int32_t equation);
// The node and the rank at that node of the degree of freedom of each of
// `equations` under the model's numbering (model::kneq, model::kdlnc);
// {0, 0} where no single degree of freedom has that equation.  One pass
// over the degrees of freedom.
std::vector<std::pair<int32_t, int32_t>> equation_places(const std::vector<int32_t> &equations);
// A note of the listing under the vocabulary key `key` (its title framed by
// " **** "), then one line per equation of `equations` with its node and
// degree of freedom: only the equations that no note of that key named in
// this module, nothing when none is left.  One sort of the equations.
void note_equations_once(std::string_view key, std::vector<int32_t> equations);
// The note of the free equations whose pivot is zero and that no load
// reaches: their solution is 0 (once a module for each equation).
void note_zero_solution(const std::vector<int32_t> &equations);
// A module starts with no equation named by the notes.
void forget_module_notes();
// Measured hydration heat decreasing between measures m1 and m2 (times t1, t2).
[[noreturn]] void msg104(std::string_view routine, int32_t m1, int32_t m2, double t1, double t2);
// Diagonal preconditioning impossible: term `index` of the diagonal is `value`.
[[noreturn]] void msg105(std::string_view routine, double value, int32_t index);
// Not enough room in VA: LVA should be about `suggested_lva`.
[[noreturn]] void msg300(std::string_view routine, int32_t suggested_lva);
// LWA (`smaller`) below the number of elements (`required`).
[[noreturn]] void msg305(std::string_view routine, int32_t smaller, int32_t required);
// Matrix profile too large; size in thousands of terms.
[[noreturn]] void msg311(std::string_view routine, int64_t size_thousands);
// The file on `unit` is not valid or empty; kind 1 mesh, 2 data, 3 results,
// 4 restart.
[[noreturn]] void msg400(std::string_view routine, int32_t unit, int32_t kind);
// Its line that names the file, after two blank lines, for a stop of its
// own that follows.
void print_file_not_valid(int32_t unit, int32_t kind);
// The same stop for a restart or storage file on `unit` whose record
// `record` this model cannot take, then a line that says why: the file ends
// before it (held_bytes < 0), or it holds held_bytes bytes (told as 8-byte
// values when they are whole ones) where the model has `what` = `needed`
// values (what names the count, e.g. "NELT*PINL").
[[noreturn]] void refuse_restart_record(std::string_view routine, int32_t unit, int32_t record, int64_t held_bytes,
                                        std::string_view what, int64_t needed);
// The first word of the data file is not TEST or EXEC.
[[noreturn]] void msg403(std::string_view routine, std::string_view word);
// A file named in the data does not exist.
[[noreturn]] void msg404(std::string_view routine, std::string_view file_name);
// A step missing from a results file (a negative step selects the other text).
[[noreturn]] void msg417(std::string_view routine, int32_t step);
// A module keyword that does not exist.
[[noreturn]] void msg500(std::string_view routine, std::string_view keyword);
// A material model not available in the family.
[[noreturn]] void msg504(std::string_view routine, int32_t model);
// The same stop for the material model of element group `group` while the
// group is read: first the line that names the group ("LECPROPGR" and its
// number, as a read error of the group gives it).
[[noreturn]] void refuse_group_model(std::string_view routine, int32_t group, int32_t model);
// An unknown element family.
[[noreturn]] void msg602(std::string_view routine, int32_t family);
// Discontinuous group numbering: no group `group`.
[[noreturn]] void msg603(std::string_view routine, int32_t group);
// A node number of element `element` above NNT; nodes(1..count) are the
// element's node numbers.
[[noreturn]] void msg604(std::string_view routine, int32_t node, int32_t nnt, int32_t element, FView<int32_t> nodes,
                         int32_t count);
// Non-positive Jacobian determinant in element `element`.
[[noreturn]] void msg700(std::string_view routine, int32_t element);
// Too many blocks of the skyline partition, at equation `equation`.
[[noreturn]] void msg802(std::string_view routine, int32_t equation);
// A column longer than a block.
[[noreturn]] void msg803(std::string_view routine, int32_t column, int32_t column_length, int32_t block_length);

} // namespace voran
