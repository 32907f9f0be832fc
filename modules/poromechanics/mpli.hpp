// Module MPLI: linear thermo-poro-elasticity in time.  The routines below
// take every array as an argument so that the non-linear module MPNL calls
// them with its own work arrays.
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <cstdint>
#include <functional>
#include <vector>
#include <string>
#include <string_view>

namespace voran {

// Number of time intervals that MPLI, MPNL and MPVF compute.
struct Mpli {
    int32_t npas = 0; // word 1: NPAS1 - 1, lowered by option NPA
};
inline Mpli mpli;

// Work arrays of module MPLI, allocated afresh by its driver at every call
// and released when the module ends.
namespace mpli_m {
inline FArray<double> vtemps, vcond, vft, vut, vui, vpt, vpi, vfg, vdimi, vck, vkgs, vkgd, vkgi, vcoel, vcone, vcore,
    vke, vfe, vdle, vint, vnoli, vtrav;
inline FArray<int32_t> ksre, keb, kpb, kloce, kinte, ktrav;
inline FArray<float> tabsp; // 4-byte output buffer of the results-file writers
// Factorisations of the module's last run (its time loop counts them).
inline int32_t factorisations = 0;
// The factors of a one-block matrix are in vkgs since its last
// factorisation (nothing else writes vkgs during the run): the solves then
// need not read them back from their work file.  Cleared at each run's start.
inline bool factors_in_memory = false;
// Releases every array of the module.
void release();
} // namespace mpli_m

// The rule that prescribes the non-corner unknowns of the mixed elements
// before numbering: `kup2p1` for MPLI and MPNL, `modiku` for MPVF.
using MixedElementRule = void (*)(FView<int32_t> flags, FView<double> values, const FArray<int32_t> &knte,
                                  const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
                                  const FArray<int32_t> &kdlnc);

// Numbers the equations of a coupled module: the condition sets of COND and
// the eliminations of `rule`.  model::vdimp gets NDLT values whenever
// something is prescribed.
void number_coupled_equations(MixedElementRule rule);

// The reading loop of the option lines of the poromechanics modules: next
// non-blank line (left-adjusted), its keyword matched against `options` in
// order, the first match winning; an option flagged `blank_fourth` matches
// only when the fourth character is blank.  A line that matches nothing, a
// module keyword or STOP ends the block and is left for the caller.
// `handle` gets the option's index and the line, and returns false when the
// option took nothing and shows no echo.
struct OptionWord {
    std::string_view word;
    bool blank_fourth = false;
};
// `announce` false leaves out the screen lines at the start and the end of
// the block (a reader that writes its own).
void read_option_lines(std::string_view routine, const std::vector<OptionWord> &options,
                       const std::function<bool(size_t, const std::string &)> &handle, bool announce = true);

// The option lines of MPLI (arrays of module mpli_m, sized by the driver);
// isrc out: 1 when element results are computed at every step end.
void lempli(FArray<double> &vcorg, FView<double> vut, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<double> vcond,
            int32_t npas1, FView<int32_t> ktrav, FView<double> vtrav, FView<double> vft, FView<double> vtemps,
            FView<int32_t> ksre, int32_t &isrc);

// Time stepping of MPLI over the NPAS1 values of its time table.
void exmpli(int32_t npas1);

// The rebuild rule of the sub-step matrix: every sub-step of interval 1, a
// sub-step length that differs from the previous one by at least 1e-10
// times the smaller of the two, or option MET 1.
bool mpli_rebuilds(int32_t k, double dt, double dt_previous, int32_t met);

// Adds a load case's stress record (load type SIG) to the stored element
// results vcoel, element by element.  SIG writes each node of a coupled
// porous element as 2 NCONT values (the stresses, then as many zeros), one
// node after the other; the stored results hold a row of cont word 2 values
// a node, which the element routines read (option codes 7 and 73): the
// stresses of such an element go node by node into those rows.  Other
// elements are added as they are; an unknown type stops naming routine.
// Used by MPLI and MPNL.
void add_case_stresses(FView<double> record, FView<double> vcoel, std::string_view routine);

// Storage of time value k (0: the initial state) at time t: when ksre(k+1)
// > 0 the nodal vector (in global axes) and the element results (cont word
// 1 per element) to the results files, the sequential file's element
// record holding them only when isrc is not 0; after the last interval
// (k = NPAS) the storage files of options STU, STP and STT.
void sompli(FView<double> vut, FView<double> vcoel, FView<double> vdimp, FView<double> vtrav, FView<int32_t> kdlnc,
            FView<int32_t> kneq, FView<int32_t> ksre, FView<float> tabsp, FView<int32_t> ktrav, int32_t isrc, double t,
            int32_t k);

// Shape of a mixed (P2/P1) element type: its corner-node count (3 for T6, 4
// for Q8 and T10, 6 for P15), 0 for a type that is not mixed or whose shape
// is none of these.
int32_t p2p1_corners(std::string_view type);

// Makes prescribed, with value 0, every degree of freedom beyond the first
// NDIM of the non-corner nodes of the mixed elements; flags and values have
// NDLT entries in degree-of-freedom order.
void kup2p1(FView<int32_t> flags, FView<double> values, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kdlnc);

// Sets the prescribed non-corner values of the mixed elements (P, entry k
// for the degree of freedom numbered -k) to the mean of the two corners of
// their edge, gathered from (U, P).
void inp2p1(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kdlnc, FView<double> p, const FArray<int32_t> &kneq, FView<double> u,
            FView<int32_t> kloce, FView<double> vdle);

// Sum over every element of the element vector of option icod into result
// (NDLT entries, cleared first; free equations only).  The element values
// hold the increment field (u_incr, p_incr) then the total field (u_total,
// p_total).  `routine` stands for libele (tests pass their own).
void mumpli(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> p_total, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, const Fint &fint_record, FView<double> vlong, int32_t nstate,
            FView<double> u_total, FView<double> u_incr, FView<double> p_incr, FView<double> vcore,
            FView<int32_t> kloce, FView<double> vke, FView<double> vfe, FView<double> vint, FView<double> vnoli,
            FView<double> vdle, FView<double> result, int32_t icod, ElementRoutine routine = nullptr);

// Second member of a time sub-step (NEQ entries of vfg): the start-of-step
// term (code 61), the self-weight (code 88), the loads weighted over the
// sub-step and the forces of the prescribed increments (code 2 matrices).
void mbremp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int64_t> kld,
            FArray<int32_t> &knemm, FView<int32_t> kinte, const Fint &fint_record, FView<int32_t> keb,
            FView<double> vlong, int32_t nstate, FView<double> u_total, FView<double> p_total, FView<double> u_incr,
            FView<double> p_incr, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vfe,
            FView<double> vdle, FView<double> vint, FView<double> vcone, FView<double> vnoli, FView<double> vkgd,
            FView<double> vkgs, FView<double> vkgi, FView<double> load_total, FView<double> load_incr,
            FView<double> vfg, FView<double> vtrav, ElementRoutine routine = nullptr);

// The time table and load functions of MPLI and MPNL.  A function table
// holds NPAS1 pairs (time, factor) per condition set or load case.

// The value at t of function j of `table` (`calf` with selector `is`).
double function_value(FArray<double> &table, FView<double> vtemps, int32_t j, int32_t npas1, double t, int32_t is);

// Reads the time table of `module` into vtemps: the times as read when "TEM"
// follows them, else T0 and increments summed in place; printed in a TEST
// run.  The drivers read it before they reserve the step tables, the values
// gathered as they come.  Times that decrease, or increments that are
// negative, stop the run in `routine` (two equal times are an interval of
// one sub-step of no length).
void read_time_table(std::string_view module, std::string_view routine, FArray<double> &vtemps, int32_t npas1);
inline constexpr std::string_view kTimeTable = "VTEMPS(I),I=1,NPAS1";

// After the options: a CAL option whose longest sub-step (the larger of
// DTINI and DTMAX) cuts the time table into more sub-steps than a run can
// take stops the run in `routine`.
void check_sub_steps(std::string_view module, std::string_view routine, FView<double> vtemps, int32_t npas1);

// Prescribed values act at their full value and load cases are off unless
// an option gives them a function.
void default_functions(FArray<double> &vcond, FArray<double> &vft, FView<double> vtemps, int32_t npas1);

// The mechanical start of MPLI and MPNL.  The displacement rows take the
// loads and the prescribed displacements as increments: from an unloaded
// start whatever the functions give at the first time is applied by the
// first sub-step (the initial state shows the prescribed values the
// functions give there, as the state the first sub-step reaches).  A run that starts from a given state (initial displacements,
// initial stresses of a load case, a restart file) holds the loads of the
// first time already.
// Marks the displacements, the first NDIM unknowns of every node: entry d
// for degree of freedom d (NDLT + 1 entries).
std::vector<char> displacement_dofs();
// No free displacement of vut (by equation) is other than 0.
bool unloaded_start(FView<double> vut, const std::vector<char> &displacements);
// vpt and vpi: the loads at t and their increment since tprev, by
// equation, from the load cases of CHAR scaled by their functions; gravi
// the self weight's factor and increment.  vtrav is work space of NDLT.
// With `from_zero` (the first sub-step of an unloaded start, the marks of
// displacement_dofs) the rows of the marked degrees of freedom take the
// whole loads at t as their increment, and the solid rows the self weight's
// factor at tprev too (gravi word `first`); the flow rows weigh the loads
// over the sub-step as they stand.
void substep_loads(FArray<double> &vft, FView<double> vtemps, FView<double> vpt, FView<double> vpi,
                   FView<double> vtrav, int32_t npas1, double t, double tprev, int32_t k, std::string_view routine,
                   const std::vector<char> *from_zero = nullptr);

} // namespace voran
