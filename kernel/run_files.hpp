// Run files named after the study and the model, files named in the data
// file, and unnamed scratch files.  All of them take their unit from the
// unit table (kernel/unit_table.hpp) and are closed with ficclo.
//
// A run-file name is the leading word of the study name, CPAR1, the leading
// word of the model name (or a reserved name for the mesh and link files),
// CPAR2 and a four-letter extension: etude_calc.list, etude_mail.resu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// Fills the reserved names of `cnoms`.
void ininom();

// The run-file name of a kind ("list", "data", "resu", "rsv4", "mail", ...)
// into name, blank-padded or cut to its width.
void finom(std::string_view kind, std::string &name);

// Opens the run file of a kind on a free unit.  "rsv4" is made new and
// direct-access (records of ICLB x `fadres` word 3 bytes); "list", "resu"
// and "cfor", the run's own outputs, are opened empty; every other kind is
// opened as it stands.  An unknown kind stops with message 903.
void ficouv(std::string_view kind, int32_t &unit);

// Reads a file name from the next line of the data file and opens it on a
// free unit: nature 1 sequential formatted, 2 sequential binary, 3 direct
// binary; age 0 or 3 a permanent file (created when missing), 1 one that
// must exist, 2 refused (message 900).  name keeps its width.  The file is
// never truncated by the opening.  A name to write (age 0 or 3) passes the
// guard of check_output before anything is opened.
void ficndo(int32_t nature, int32_t age, int32_t &unit, std::string &name);

// Opens a module's side file of a fixed name on a fixed unit outside the
// unit table, sequential of the given form, created or emptied, past the
// guard of check_output; `routine` is named by the stops.
void open_side_file(std::string_view routine, int32_t unit, const std::string &name, bool binary);

// Reads the name of another study's direct-access results file from the
// next line of the data file (leading blanks kept) and opens it.
void fv4ndo(int32_t &unit, std::string &name);
// Opens the existing direct-access results file `name` on a free unit.
void open_results_file(std::string_view routine, std::string_view name, int32_t &unit);

// Whether two names are the same file (by identity when both exist, else
// by their normal paths).
bool same_file(const std::string &a, const std::string &b);
// Whether the file is one this run took as an input from outside (see
// note_run_input), the mesh file, or open on a unit of the table: a file the
// run may not write.
bool is_read_or_open_by_run(const std::string &file);
// Stops the run (status 1001) for an output named over such a file.
[[noreturn]] void refuse_output_over_input(std::string_view routine, const std::string &file);

// The guard of every file the run writes, named in the data or by a module:
// a file of is_read_or_open_by_run is refused (refuse_output_over_input,
// `routine` named) before anything is written.  A file this run wrote
// itself is no input from outside: once no unit holds it, a later module may
// replace it, also after another module read it (a second MODE after a SUMO
// that read the first one's eigenmodes).
void check_output(std::string_view routine, const std::string &file);
// check_output, then ficop opens the file on a free unit and the run records
// it as one it writes (note_run_output).
void open_output(std::string_view routine, const std::string &file, std::string_view access, std::string_view form,
                 std::string_view life, int32_t &unit);

// Records a file this run reads (the data and mesh files, files named in the
// data for reading, earlier results files): an input from outside, unless
// this run wrote the file before (note_run_output).  forget_run_inputs clears
// both records for a new run.
void note_run_input(const std::string &file);
void note_run_output(const std::string &file);
void forget_run_inputs();

// The stop of a user's file (one that must exist, an earlier results file,
// the mesh file) holding a real that is an infinity or a NaN, as the file
// layer finds it (set_non_finite_real_handler): the module and the file are
// named; status 1000, as for such a value in the data file.
[[noreturn]] void refuse_non_finite_real_in_file(int unit);

// Opens an unnamed scratch file of the nature on a free unit.
void fictrv(int32_t nature, int32_t &unit);

} // namespace voran
