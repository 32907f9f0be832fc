// Time-stepping data shared by the transient diffusion modules (DTLI, VIZU,
// DTTH, GELS, VIZO): the table of time points, the option blocks CFT, INI,
// LIM, SRE and STK, the load vector at a time point and the output of one
// time point.  Time point 1 is the initial time T0, time point I + 1 the end
// of step I; the run has NPAS1 - 1 steps.  The arrays belong to each
// module's work module; these routines work on views of them.
#pragma once

#include "kernel/array.hpp"
#include "model/data_records.hpp"
#include "output/results_file.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace voran {

// The tables of a run, dimensioned by time point (views on the module's
// arrays).
struct StepTables {
    int32_t npas1 = 0;    // time points, the initial one included
    int32_t nchar = 0;    // load cases (cchar word 1)
    int32_t ncset = 1;    // rows of the condition-set tables (condition_set_rows)
    FView<double> vtemp;  // T0, then the step lengths DT(1..NPAS1 - 1)
    FView<double> vft;    // VFT(J, I): multiplier of load case I at time point J (NPAS1 x NCHAR)
    FView<int32_t> kcond; // KCOND(K, J): 1 when condition set K acts at time point J (NCSET x NPAS1)
    FView<double> vcond;  // VCOND(K, J): multiplier of its prescribed values (NCSET x NPAS1)
    FView<int32_t> ksre;  // KSRE(J) > 0: time point J is stored
};

// The modules whose nodal tables are indexed by node number (VIZU, VIZO,
// RARA) need every node to carry exactly one degree of freedom, its
// own number: a node of no element (none) or of an element of another kind
// (more) stops the run in `routine`, naming the node.
void require_one_unknown_per_node(std::string_view module, std::string_view routine);

// What the option blocks choose besides the tables.
struct StepOptions {
    int32_t iperm = 0;        // not 0: the run starts from the steady state
    int32_t isrc = 0;         // element values stored per element at a stored time point (0: none)
    int32_t storage_unit = 0; // the STK file (0: none), written with the state of the last time point
};

// The module that reads: its keyword (the module named by a read-error
// stop), its execution routine (named by the other stops) and whether the
// tables of CFT and LIM are printed (the module's first print option).
struct StepReader {
    std::string_view keyword;
    std::string_view routine;
    bool print_tables = false;
};

// The print options of a module's MEXE (capped at 15): its binary digits 1
// to 4, the last three only when module IMPR asks for nodal (digit 2) or
// element (digits 3 and 4) results.
struct StepPrints {
    bool tables = false;    // the tables of the option blocks
    bool nodal = false;     // the nodal solution
    bool gradients = false; // the element gradients
    bool fluxes = false;    // the element fluxes
};
StepPrints step_prints(int32_t mexe);

// NCSET: the condition sets of the prescribed-conditions file (condt word
// 1), or 1 when there is none.
int32_t condition_set_rows();

// Reads the step table of `module` (T0 and the NPAS1 - 1 step lengths, one
// record under `label`) into `vtemps`, before the driver reserves the other
// step tables, gathering the values as they come, so that a step count that
// the table cannot fill stops at the table's end without taking the memory
// of the steps.  A step length that is not positive (the capacity term C /
// DT has no meaning otherwise) stops the run in `routine` as it is read;
// print_step_table is the echo of a "TEST" run.
void read_step_lengths(std::string_view module, std::string_view routine, FArray<double> &vtemps, int32_t npas1,
                       std::string_view label = "VTEMPS(I), I=1,NPAS1");
void print_step_table(const StepTables &tables, std::string_view heading = "(//,10X,'T0,DT(I),I=1,NPA :',/)");

// The option blocks common to the transient diffusion modules, one by one,
// for a module that reads blocks of its own among them (place: the module
// keyword and the block's keyword for the read-error stops).  CFT: the load
// functions; LIM: the condition-set tables (vfg: a print line); SRE: the
// stored time points and ISRC; STK: the storage file (an earlier one is
// closed).  label: the record's label for a read error; label_width:
// that of the count of condition sets printed by LIM.
void read_load_functions(const StepReader &reader, const RecordPlace &place, const StepTables &tables,
                         std::string_view label = "VFT(J,I) J=1,NPAS1 I=1,NCHAR");
void read_condition_functions(const StepReader &reader, const RecordPlace &place, const StepTables &tables,
                              FView<double> vfg, std::string_view label = "TABLEAUX KCOND,VCOND",
                              int32_t label_width = 55);
void read_storage_choices(const RecordPlace &place, const StepTables &tables, StepOptions &options,
                          std::string_view label = "KSRE(I) I=1,NPAS1");
void open_storage_file(StepOptions &options);

// ENL of the non-linear diffusion modules: for each of the nflu exchange
// functions its element group kflu(f) (one of the model's groups, else a
// stop in `routine`) and its NPAS1 values, in one read under `label`; the
// values go to the columns NCHAR + 1 onward of vft (NPAS1 rows).  `print`
// lists the functions.
void read_exchange_functions(const RecordPlace &place, std::string_view label, std::string_view routine,
                             int32_t nflu, int32_t npas1, FView<int32_t> kflu, FView<double> vft, bool print);

// VIT: the velocities of the element value blocks (`stride` values per
// element, NDIM components per node slot from the block's start, nnel
// slots): COEF times a uniform velocity (M6 = 0, the three components read
// whatever NDIM), COEF times the velocity field of another study's results
// file named on the next line (M6 > 0; vvit receives the field, tabsp is
// its read buffer), nothing (M6 < 0).  Blocks too short for NDIM nnel
// velocities are left as they are under M6 = 0.
void read_velocity_field(const RecordPlace &place, FView<double> vdela, int32_t stride, int32_t nnel,
                         FView<double> vvit, FView<float> tabsp);

// The data of an initial state of kind 0 (NDLT values), 1 (one value for
// every degree of freedom), 2 (values by element group) or 3 (a file whose
// first record holds the NDLT reals, refused with message 400 otherwise)
// into vum, under the module's record labels; another kind stops through
// ervali ("M2").  With `on_kind_line` the data of kinds 0 to 2 follow the
// kind on its own record (read again from its start).  Kind 3: `rest`, when
// given, reads the module's own records that follow in the file (on the
// unit it gets) before the file is closed.
struct InitialStateLabels {
    std::string_view values, uniform, groups;
};
using InitialStateFileRest = std::function<void(int32_t unit)>;
void read_initial_kind(const StepReader &reader, const RecordPlace &place, int32_t kind,
                       const InitialStateLabels &labels, FView<double> vum, FView<double> vfg, FView<int32_t> ktrav,
                       bool on_kind_line = false, const InitialStateFileRest &rest = {});

// True when the data record just read holds a number after its first
// value (list-directed: blanks or commas between values, a '/' ends the
// record); the data file stays after that record.
bool last_record_holds_more_values();

// The defaults of the option blocks: every condition set acts at every time
// point with multiplier 1 (VFT = 1 and KSRE = 1 are set at allocation).
void set_condition_defaults(const StepTables &tables);

// Reads option blocks until a line opens none (or the file ends); that line
// is left for the module loop.  vum (NDLT) takes the initial state given by
// INI; vfg (the larger of NPAS1 and NDLT) and ktrav (the larger of NELT and
// NNT) are scratch.  A repeated block replaces the earlier one's data.
void read_option_blocks(const StepReader &reader, const StepTables &tables, StepOptions &options,
                        FView<double> vum, FView<double> vfg, FView<int32_t> ktrav);

// The load vector at time point j: the sum over the load cases of VFT(j, I)
// times the case's vector (NDLT values) read from the load-case file; 0
// without load cases.  vfg is scratch; a failed read stops the run in
// `routine`.
void load_vector(std::string_view routine, const StepTables &tables, int32_t j, FView<double> vfm,
                 FView<double> vfg);

// The results file's module head (marked steady state when NPAS1 = 1) and
// the integration data of every element.
void start_step_results(std::string_view keyword, int32_t npas1, FView<double> vint, FView<int32_t> kinte);

// The heading of the initial state ("INITIAL CONDITIONS" and step 0 at T0)
// and of the time point that ends step `step`.
void print_initial_heading(double t0);
void print_step_heading(int32_t step, double t);

// The arrays of the output of a time point.
struct StepOutputArrays {
    FView<int32_t> kinte, kloce, ktrav;
    FView<double> vint, vcore, vdle, vke;
    FView<double> vcone, vvite; // one element's gradients and fluxes
    FView<double> vcoel, vvit;  // the gradients and fluxes of all elements
    FView<double> vcont;        // nodal table of the printers (NNT x cont word 2)
    FView<float> tabsp;         // buffer of the results-file writers
    // Convection-diffusion: the element value blocks (velocity_stride
    // values per element, NDIM velocity components per node first) whose
    // convective flux v u joins the element fluxes; stride 0: none.
    FView<double> velocities;
    int32_t velocity_stride = 0;
};

// The output of the state vum at time t, time point step + 1: the nodal
// print, the element gradients and fluxes (computed when printed or
// stored), the "TimeStep" set of a stored time point and, at the last step,
// the STK file.  header: the result-set header of the run (its real 1 takes
// t).  open_set false: the state goes to the results file without a
// "TimeStep" set of its own (a steady-state file of one time point).
// number: the number of the set (-1: the step).
void step_output(std::string_view keyword, const StepPrints &prints, const StepOptions &options,
                 const StepTables &tables, FView<double> vum, double t, int32_t step, const StepOutputArrays &a,
                 ResultsHeader &header, bool open_set = true, int32_t number = -1);
// The same for a module whose prescribed degrees of freedom have no
// equation: the state by equation (prints and element results) with the
// prescribed values (word k for kneq = -k), and by degree of freedom (NDLT,
// the results files).
void step_output(std::string_view keyword, const StepPrints &prints, const StepOptions &options,
                 const StepTables &tables, FView<double> by_equation, FView<double> prescribed,
                 FView<double> by_dof, double t, int32_t step, const StepOutputArrays &a, ResultsHeader &header,
                 bool open_set = true, int32_t number = -1);

// The prints and element results of step_output alone: the nodal print,
// and the element gradients and fluxes (vcoel, vvit) computed when printed
// or stored, then printed as asked.
void step_prints_and_element_results(const StepPrints &prints, const StepOptions &options, FView<double> by_equation,
                                     FView<double> prescribed, const StepOutputArrays &a);

// The matrix storage of a module that solves on the skyline or on a
// sparse solver (VIZU, RARA): on the skyline path the plan of ntri
// triangles (one block in memory, or blocks on a work file with two block
// buffers in vkgs), vkgi as large as vkgs for two triangles; on a sparse
// path one term and one-entry block tables.  A profile too long for the
// skyline storage stops in `driver`.
void plan_skyline_or_sparse_storage(int32_t ntri, const char *driver, FArray<int32_t> &keb, FArray<int32_t> &kpb,
                                    FArray<double> &vkgs, FArray<double> &vkgi);

// Closes the STK file once the run has written it.
void close_storage_file(StepOptions &options);

} // namespace voran
