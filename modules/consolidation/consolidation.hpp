// Services shared by the consolidation and damage modules (CSLI, VUDI,
// DMGE): the element force vectors, the prescribed values by penalty, the
// storage of a time step and the check of the degree-of-freedom layout.
// These modules keep every degree of freedom as an equation (equation i is
// degree of freedom i) and carry NDIM + 1 unknowns at every node: the NDIM
// displacements, then the hydraulic head (CSLI, VUDI) or the integrity
// (DMGE).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "kernel/messages.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace voran {

// Refuses, naming it, a node whose degree-of-freedom count is neither 0 nor
// NDIM + 1 (a node of a solid or beam group): the head rule of the penalty
// and the final-state layouts would pick wrong entries.  Nodes without
// degrees of freedom are left out of the computation and hold 0 in the
// final-state files.  `routine` is named by the stop.
void check_consolidation_dofs(std::string_view routine);

// The body of a consolidation module's driver and its end: on a normal end
// the module's own files are closed (close_files); on any end, a stop
// included, the families are uncoupled (corgt word 1 = 0) and the module's
// work arrays released (release).
void run_consolidation_module(const std::function<void()> &body, void (*close_files)(), void (*release)());

// F (NDLT, cleared first) = the sum over the elements of the element
// vectors of option icod, each element's values gathered from u by equation
// number.  With icod 62 only the elements of the groups of material model 3
// (word 1 of the group's integer properties) take part.  The model arrays
// come from module `model`; the others are the caller's work arrays.
// `routine` stands for libele (tests pass a family of their own).
void mulns(FView<int32_t> kinte, FView<double> u, FView<double> vcore, FView<int32_t> kloce, FView<double> vke,
           FView<double> vfe, FView<double> vint, FView<double> vdle, FView<double> f, FView<double> vnoli,
           int32_t icod, ElementRoutine routine = nullptr);

// Prescribed values by penalty (coefficient in record `penal`), from the
// condt word 1 condition sets of the prescribed-conditions file; set i acts
// when kcur(i) is 1, its values times vmult(i).  diag, u and r are indexed
// by equation; iunit holds the unpenalised diagonal (one record of NEQ
// reals).  Operations (mode):
//   0  after an assembly: diagonal restored, diag(d) = penal and
//      r(d) = (vmult value - u(d)) penal / N(d) at the applied DOFs; ifact 1
//   1  on a factorised matrix: the same right-hand side; the diagonal is
//      restored and penalised (ifact 1) only when kprev and kcur differ
//   2  u(d) = vmult value
//   3  the coefficient from the diagonal (restored from iunit when > 0),
//      printed
//   4  u(d) = vmult value penal / N(d)
// N(d) is `scale` for a head (d a multiple of NDIM + 1), 1 otherwise.
void pecsli(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact, double scale);
// Degrees of freedom held at fixed values in every step besides the
// condition sets: VUDI's heads at zero pore pressure (INP mode 3), held at
// the nodes' elevations.
struct HeldDofs {
    std::vector<int32_t> dofs;
    std::vector<double> values;
};

// VUDI's twin: the coefficient is 10^(trunc(log10 M) + 10), at most 10^18,
// M the larger magnitude of the largest and the smallest diagonal term.
// The `held` degrees of freedom are imposed as those of an applied set
// (multiplier 1, after the sets), whether or not condition sets exist.
void pecsnl(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact, double scale,
            const HeldDofs &held = {});
// DMGE's twin: N(d) = 1; operation 0 sets r(d) = penal vmult value; the
// diagonal is restored only when iunit > 0; the coefficient is
// 10^(trunc(S) / C + 15), S the sum of log10 |d| over the C non-zero terms,
// printed only when MEXE >= 2.
void pndmge(FView<double> diag, int32_t iunit, FView<double> u, FView<double> r, FView<double> vmult,
            FView<int32_t> kprev, FView<int32_t> kcur, int32_t mode, int32_t &ifact);

// The arrays a consolidation module hands to its step storage.
struct StepStorage {
    FView<int32_t> ksre;  // storage selection per time index (NPAS1)
    FView<double> u;      // the solution (NDLT)
    FView<double> vcoel;  // element results, cont word 1 per element
    FView<double> w;      // real work, at least NDIM x NNT
    FView<double> vtrav;  // real work, NDLT
    FView<float> tabsp;   // 4-byte output buffer of the results file
    FView<int32_t> ktrav; // integer work, at least NNT
};

// Step `step` (0: the initial state) of CSLI at time `time`: when ksre(step
// + 1) > 0 the solution in global axes and the element results (cont word 1
// per element) into the current result set of the direct-access file and,
// when it is in use, the sequential results file (the step table first at
// step 0).  At the last step (record csli) the final values of DOF NDIM + 1
// of every node to unit iup and the displacements to unit iuu (0: none),
// one record each.
void socsli(const StepStorage &s, double time, int32_t step, int32_t iup, int32_t iuu);
// The same for DMGE, with its step count (record dmge).
void sodmge(const StepStorage &s, double time, int32_t step, int32_t iup, int32_t iuu);

// The nodal norm of the plastic strains that VUDI stores: for each element
// and node slot holding a node n, s = the sum of the squares of the nine
// terms of the strain tensor of the slot (its 2 NDIM components gathered in
// `strains`, cont word 1 / 2 values per element, slot after slot); where s
// exceeds the single-precision 1e-20, sqrt(s) counts towards the node's mean.
// norms(n) is that mean, 0 for a node no slot counted.
void plastic_strain_norms(FView<double> strains, int32_t values_per_element, FView<double> norms);

// VUDI's storage: socsli's (record csli, the final-state units of record
// fstk) with VUDI's element values, cont word 1 = 4 NDIM pint word 1, taken
// from the element plastic states (pinl words per element, after their first
// cont word 1 values), and the "NormPlasticStrain" nodal field.  vplas is
// used as scratch: the caller restores it from its copy vplas_copy.
struct PlasticStorage {
    FView<double> vplas, vplas_copy; // element states, pinl words per element
    FView<int32_t> kinte;            // integration-data table
    FView<int32_t> kloce;            // element work arrays of the nodal pass
    FView<double> vcore, vdle, vint, vcone, vnoli;
};
void socsnl(const StepStorage &s, const PlasticStorage &p, double time, int32_t step);

// ---------------------------------------------- data of the modules

struct RecordPlace;

// Degree of freedom NDIM + 1 of node n (head or integrity), 0 for a node
// without degrees of freedom.
int32_t nodal_unknown_dof(int32_t n);

// One unformatted record of n reals from the existing file named on the
// next line of the data file (a final-state file), closed after the read; a
// record of another size stops the run in `routine` (status 1001), naming
// the module and the option.
void read_state_file(FView<double> values, int64_t n, std::string_view module, std::string_view option,
                     std::string_view routine);

// The condition tables of option LIM in one read: for each of the condt
// word 1 sets, its npas1 flags then its npas1 multipliers, into kcond(i, j)
// and vcond(i, j) (ncond rows).  Without a set the record's line is still
// consumed; a '/' leaves the rest 0.
void read_condition_tables(const RecordPlace &place, std::string_view label, int32_t npas1, int32_t ncond,
                           FView<int32_t> kcond, FView<double> vcond);

// The record labels of the initial-value options INH and INU of a module.
struct InitialValueLabels {
    std::string_view nodes;         // INH 0: NNT values
    std::string_view uniform;       // INH 1: one value
    std::string_view groups;        // INH 2: NG, then NG pairs (group, value)
    std::string_view displacements; // INU 0: NDIM x NNT values
};

// Option INH: the record M3 (returned), then by M3 the initial values of DOF
// NDIM + 1 into u: 0 node by node; 1 one value for every node; 2 by group,
// NG then NG pairs (group, value) in one read, a group number outside
// 1 .. NGRPE stopping the run in `routine` (ervali); 3 from the final-state
// file named on the next line.  Another M3 sets nothing.  With a `range`,
// a value outside it (VDUM(n) of node n, VUH0, VFG(i) of pair i) is refused
// as read, naming the module, the value and the range (check_datum_range).
int32_t read_initial_nodal_unknowns(const RecordPlace &place, const InitialValueLabels &labels, FView<double> u,
                                    std::string_view routine, const std::optional<ValueRange> &range = std::nullopt);
// Option INU: the record M3 (returned), then the NDIM displacements of
// every node into u: 0 from the data, > 0 from the final-state file named
// on the next line; a negative M3 sets nothing.
int32_t read_initial_displacements(const RecordPlace &place, const InitialValueLabels &labels, FView<double> u,
                                   std::string_view routine);

// Option SRE: the selection of the stored times (npas1 flags into ksre),
// then ISRC; returns the element values to store per element, cont word 1
// for a positive ISRC (as the element results are held), 0 for 0.  A
// negative ISRC stops the run in `routine` (ervali).
int32_t read_result_selection(const RecordPlace &place, std::string_view label, FView<int32_t> ksre, int32_t npas1,
                              std::string_view routine);

// Option STK: the two output files named on the next two lines of the data
// file, opened on `first` and `second` (a file already open there closed).
void open_final_state_files(int32_t &first, int32_t &second);

// vfm = the loads of time index j: the load vector of every case of the
// load-case file (read through `work`, NDLT values) times its function value
// vft(j + (case - 1) npas1); element stresses of a case take no part.
void combined_loads(int32_t j, FView<double> vft, int32_t npas1, FView<double> work, FView<double> vfm,
                    std::string_view routine);

// The print digits of MEXE (1 function tables, 2 nodal solution, 3 element
// results), the prints that module IMPR turned off cleared.
void print_digits(FView<int32_t> digits);
} // namespace voran
