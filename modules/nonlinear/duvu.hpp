// Module DUVU: quasi-static analysis of structures with non-linear materials
// by load increments and equilibrium iterations.  blmcnl reads the module's
// header records, looks ahead for the solver options, numbers the equations,
// scans the element groups (calgor), owns the work arrays of duvu_m and hands
// over to one of three executions: exmcnl (load control), exparc (arc
// length) or exmchs (the secant total-load scheme of material model 83).
#pragma once

#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// Work arrays of module DUVU, allocated by blmcnl for the time of the module
// and shared by name with the executions and their helpers.  Equation
// vectors hold at least NEQ values, element arrays one element's values;
// the matrix buffers are one real on the sparse paths.
namespace duvu_m {
inline FArray<int32_t> kloce;          // equation numbers of the current element's degrees of freedom
inline FArray<double> vcore;           // coordinates of the current element's nodes
inline FArray<double> vke;             // element matrix (room for a non-symmetric one)
inline FArray<double> vfe;             // element vector
inline FArray<double> vdle;            // degree-of-freedom values of the current element
inline FArray<double> vint;            // integration-point data of the current element
inline FArray<int32_t> kinte1, kinte2; // per element its integration data: stiffness set, stress set
inline FArray<double> vcone;           // stresses of the current element
inline FArray<double> vui;             // right-hand side, then the correction of the iteration
inline FArray<double> vuj;             // displacement increment of the increment
inline FArray<double> vut;             // total displacements
inline FArray<double> vtrav;           // scratch vector
inline FArray<double> vpt;             // total external load reached
inline FArray<double> vpj;             // load increment (1..NEQ) and reference forces (NEQ+1..2 NEQ)
inline FArray<double> vplas;           // state vectors of all elements, pinl reals each
inline FArray<double> vres;            // out-of-balance forces of the last iteration
inline FArray2<double> vch;            // NEQ x NCHAR: load vector of each case (only with load cases)
inline FArray2<double> vft;            // NINCR x NCHAR: factor of each case at the end of each increment
inline FArray<double> vcoel;           // stresses of all elements (initial stresses at the start)
inline FArray<double> vcont;           // nodal values of the result outputs
inline FArray<int32_t> knbre;          // counts of the result outputs
inline FArray<double> vkgd;            // diagonal of the skyline matrix
inline FArray<int32_t> keb, kpb;       // block tables of the skyline storage
inline FArray<double> vnoli;           // state vector of the current element
inline FArray<double> vdim1;           // increment of each prescribed value in the increment
inline FArray<int32_t> ktrav;          // integer scratch
inline FArray<double> vdim2;           // prescribed values applied so far
inline FArray<int32_t> kcl1;           // per degree of freedom the condition set that prescribes it
inline FArray<double> vflim;           // forces of the prescribed-value increments
inline FArray2<double> vct;            // NINCR x NCOND: factor of each condition set's values
inline FArray<int32_t> kincr;          // increments selected by the options
inline FArray<int32_t> knumo;          // selection list of the options
inline FArray<double> vconv;           // convergence ratios of each increment, three each
inline FArray<int32_t> kiter;          // iteration count of each increment
inline FArray<int32_t> knelm;          // element selection of the options
inline FArray<double> vinit;           // forces of the initial stresses, or the restored state
inline FArray<int32_t> kni, kpni;      // node-to-element table and its pointers (reactions)
inline FArray<int32_t> ksre;           // per increment: 0 not stored
inline FArray<double> vui1, vfi1, vfi2, vup, vui2; // history of the accelerator (IMET 11 to 100 only)
inline FArray<float> tabsp;            // work table of the result-file writers
inline FArray<double> vrea;            // boundary-node table of the reactions
inline FArray<double> vrea0;           // its node forces at the start, less the internal forces then
inline FArray<double> vkgs, vkgi;      // upper and lower triangles of the skyline matrix
// Under the tangent method: the element states and stresses the increment
// started from, from which every iteration integrates the laws of the
// elements of kstart again (1: a 2D or 3D solid, whose points integrate
// their law from their stored state over the element values they are
// given; 0: an element that accumulates its iterations' corrections).
inline FArray<double> vplas_start, vcoel_start;
inline FArray<int32_t> kstart;
inline FArray<double> vdim1_start; // the increments of the prescribed values over the whole increment
inline FArray<double> vut_start;   // the total displacements the increment (or its part) started from

// Every array above but vrea, vrea0, vkgs and vkgi, sized from the records of the
// model, the numbering and `plas` (sets `pinl` and `lvec` word 1).
void allocate_all();
// The skyline buffers once the storage plan and the symmetry are known.
void allocate_matrix();
void release_all();
} // namespace duvu_m

void blmcnl();


// Option GAU of the non-linear modules (DUVU, VUDI): NBELM and the selected
// elements (NBELM 0 selects every element in order and becomes NELT), then
// the name of the Gauss-point file into fstok; stok word 4 = 1.  A count
// outside 0 to NELT or an element outside 1 to NELT stops in `routine`
// (status 1001), naming `module`.
void read_gauss_point_selection(std::string_view module, std::string_view routine, int32_t &nbelm,
                                FView<int32_t> knelm);

// The two integration-data files of the non-linear modules (fint words 1
// and 2, direct access), opened when the integration data have records
// (fint words 3 and 4 set from the longest integration record).
void open_integration_files();

// The skyline solver with its default ordering and no report options, and
// the solver timers cleared: the start of a module that chooses its solver
// by its own look-ahead.
void reset_solver_choice();

// Scans the element groups once before the execution: sets `matini`,
// `tibrex`, `tbmul` word 10 and, for a non-associated law under IMET 2 or 4,
// `asse` word 1; may bring imet back to 1 (or 2 for material model 83) with
// a printed warning; stops on material data DUVU cannot use.  variant: 1
// ordinary, 2 material model 83 (exmchs), 3 material model 94.
void calgor(FView<int32_t> kprop, FView<double> vprop, FView<std::string> ktype, FView<int32_t> kpgre,
            int32_t &imet, int32_t &variant);

// The anisotropic Tresca law (model 40) of group g outside plane strain:
// the line that names the group, then message 415.
[[noreturn]] void refuse_anisotropic_tresca(std::string_view routine, int32_t g);

// Whether a continuum group (integer properties kprop, reals vprop) holds
// inclusions, whose stresses DUVU takes out of the element stresses and back
// around every increment (options 543, 544): model 43 with one or two
// families of inclusions, or a toolbox group with reinforcements.  The
// modules without that pass refuse such a group.
bool group_has_inclusions(FView<int32_t> kprop, FView<double> vprop);

// Whether the initial constitutive pass visits an element of this type and
// material model.
bool gets_initial_pass(std::string_view type, int32_t imod);

// Whether a group of this element type and these integer properties asks
// for the constitutive pass again at the start of every increment (the
// groups that make the scan set `matini` word 2 or `tvplas` word 2 to 6:
// toolbox groups with several mechanisms or a non-linear elastic law,
// beams of model 2, the reinforced-soil families).
bool repeats_initial_pass(std::string_view type, FView<int32_t> kprop);

// Which elements a constitutive pass visits: all those of
// gets_initial_pass (the start of a run), or, at the start of an
// increment (a time step of a new matrix), only those of the groups that
// repeat it and of the groups whose phase (option ACT) begins at this
// increment.  The others keep
// their state: a repeated pass would set again what the increments have
// moved (the strength of a hardening law).
enum class InitialPass { every_group, repeating_groups };

// The initial constitutive pass: every element gets its initial stresses
// (vcoel, `cont` word 1 per element) in vcone, and the elements `pass`
// selects run the element routine of their family (or `routine`, a
// test's own) with the option code of `rgdt` word 1 on their state vector
// (vplas, `pinl` reals each), stored back.
void inipla(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FArray<double> &vprop, int32_t int_unit, FView<int32_t> kinte,
            FView<double> vint, FView<double> vcoel, FView<double> vplas, FView<double> vnoli, FView<double> vcone,
            FArray<double> &vcorg, FView<double> vcore, FView<int32_t> kloce, FView<double> vdle, FView<double> vke,
            FView<double> vfe, Rgdt &rgdt, InitialPass pass = InitialPass::every_group,
            ElementRoutine routine = nullptr);

// Where the residual passes take the data of the elements, and the work
// arrays of one element; the model's arrays are those of module model.
struct ElementPassArrays {
    FView<int32_t> kinte;  // integration data of each element: first record, number of points
    int32_t int_unit = 0;  // unit of the integration-data file
    FView<double> vplas;   // state vectors, `pinl` reals per element
    FView<double> vcoel;   // stresses, `cont` word 1 reals per element
    FView<double> vdim1;   // increments of the prescribed values, by prescribed degree of freedom
    FView<int32_t> kloce;  // one element's equation numbers
    FView<double> vcore, vfe, vint, vcone, vdle, vnoli; // one element's arrays
    ElementRoutine routine = nullptr; // libele, or a test's own family
    // The prescribed values reached so far (DUVU's vdim2), which the
    // elements' total displacements take; when empty they take vdim1.
    FView<double> vdim_total;
    // The tangent method's copies of vplas and vcoel as the increment
    // started (kept at its first iteration, put back at the others for the
    // elements flagged in from_start, which then take their values from
    // whole_increment instead of the correction).
    FView<double> start_states, start_stresses;
    FView<int32_t> from_start;
    FView<double> whole_increment;
    // The increment's prescribed values that those elements take with it
    // (the others take vdim1, the correction's).
    FView<double> start_prescribed;
};
// DUVU's: the second integration set and the duvu_m arrays.
ElementPassArrays duvu_pass_arrays();

// The residual assembly loop: for every element the family's vector of
// option `rgdt` word 1, with the element's values of `correction` in vdle
// and its total displacements (from vut) after the first `pinl` words of
// vnoli, added into vres (cleared first when accumulate is 0) at its free
// equations; the element's state and stresses stored back.  Skipped,
// unless their material model is 25: the elements of type "M..." whose
// group has a Young's modulus (real property 2) of 0 and, under phase
// activation, those of a group not active yet.
void rsvres(ElementPassArrays &a, FView<double> correction, FView<double> vut, FView<double> vres,
            int32_t accumulate, Rgdt &rgdt);

// The inclusion pass of DUVU (option rgdt word 1, 543 before an increment's
// iterations, 544 after them): every element of the model called with its
// values of `values` in vdle, its state vector and total displacements (from
// vut) and its stresses, which are stored back; assmie is left at NELT + 1.
void renfor(ElementPassArrays &a, FView<double> values, FView<double> vut, Rgdt &rgdt);

// One element of the residual and reaction passes: where it stands once
// localised (coordinates, frames, equations and integration data in the
// pass arrays, and in records assmie, eletyp, rgdt and pint).
struct ElementPlace {
    int32_t nnel = 0, ndle = 0, npi = 0;
};
ElementPlace localise_element(ElementPassArrays &a, int32_t ie, Rgdt &rgdt);
// The scratch of element_with_state's total displacements (checks that vnoli
// holds the state and them) and of an element matrix.
FArray<double> total_displacement_scratch(const ElementPassArrays &a, std::string_view routine);
std::vector<double> element_matrix_scratch();
// The call of localised element ie: its values of `values` (prescribed
// degrees of freedom from `prescribed`) in vdle, its state vector followed
// by its total displacements (from vut) in vnoli, its stresses in vcone and
// a cleared vfe.  Without gather_state, vnoli's state part is left as it is
// (a staged element whose pass reads its state itself).
ElementCall element_with_state(ElementPassArrays &a, int32_t ie, const ElementPlace &place, FView<double> values,
                               FView<double> prescribed, FView<double> vut, FView<double> total, FView<double> vke,
                               bool gather_state = true);

// The vectors of the equilibrium iterations, NEQ values each.
struct IterationVectors {
    FView<double> vui;   // correction of the iteration
    FView<double> vuj;   // displacement increment of the increment
    FView<double> vut;   // total displacements
    FView<double> vpt;   // total external load
    FView<double> vinit; // forces of the initial stresses
    FView<double> vres;  // out-of-balance forces
    FView<double> vui1, vfi1, vui2, vup; // history of the accelerator (vui2: the forces of option 50,
                                         // vup: their previous value)
    FView<double> vtrav; // correction of the previous iteration (accelerator)
    FView<int32_t> kj;   // equations the accelerator leaves alone
    // Squared norm of the internal forces of the iteration's stresses, where
    // the method's residual pass computes them (methods 2 and 11 to 13); 0
    // otherwise.
    double internal = 0.0;
    // Under the tangent method: vut at the start of the increment or of its
    // part (none: the totals add the corrections).
    FView<double> vut_start{};
};

// Before iteration it of increment incr: the stiffness option icod (2
// elastic, 21 tangent), irig 1 when the matrix is assembled and factorised
// again, iflim 1 when the assembly also gives the forces of the prescribed
// values (nclnz of them are not zero).  The request of a tangent at the
// first solution (tangent, `matini` word 1) is cleared once it has served.
void calrig(int32_t incr, int32_t it, int32_t iact, int32_t tibrex, int32_t &tangent, int32_t damage,
            int32_t ejoin1, int32_t ejoin2, int32_t imet, int32_t per_increment, int32_t nclnz, int32_t &icod,
            int32_t &irig, int32_t &iflim);

// kj(1..neq) := 1 for the equations of the nodes of joint, special, bar,
// beam and reinforcement-bar elements ("EJ", "SP", "BB", "BT", "PB", "PT",
// "KRB", "KRT"), else 0.
void calckj(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<std::string> &ktype,
            FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<int32_t> kj, int32_t nnt, int32_t nelt,
            int32_t neq);

// After the solution of an iteration (correction v.vui): the stresses, the
// displacements and the out-of-balance forces v.vres by the rule of the
// method plas word 1; icharnul 1 when the load increment is zero.
void calresmcnl(const Plas &method, const Bfgs &counters, const Noli &initial, int32_t icharnul, int32_t nclnz,
                int32_t neq, Rgdt &rgdt, ElementPassArrays &a, IterationVectors &v);

// One residual pass with the option of `rgdt` word 1 into v.vres (over the
// increment v.vuj under the methods above 100, added to v.vres under option
// 75), with the forces of option 50 into v.vui2 under the accelerated
// methods, and the out-of-balance forces v.vpt - v.vres + v.vinit after
// option 52.
void calres(ElementPassArrays &a, IterationVectors &v, int32_t neq, Rgdt &rgdt);

// The option lines that follow the factor tables of an execution, up to the
// first line that is not an option (left for the module loop).  Sets the
// defaults of the outputs (ncourb, ndp 0; coef 400; tolsau 0.01; icod1 and
// icod2 11) and of the option words of the shared records, then runs every
// option line; nstok, numo and nbelm keep their values unless STN or GAU
// sets them.  kincr has room for NINCR increments, knumo for 100 nodes,
// knelm for NELT elements, ksre for NINCR flags.
void ledonl(int32_t &nstok, FView<int32_t> kincr, int32_t &numo, FView<int32_t> knumo, int32_t &nbelm,
            FView<int32_t> knelm, FView<int32_t> ksre, int32_t &ncourb, int32_t &ndp, double &coef, double &tolsau,
            int32_t &icod1, int32_t &icod2);

// The restart file of options INI (mode 1, read from `frep` word 1) and STK
// (mode 2, written on `frep` word 2): total displacements, loads, residual
// (one record each of NDLT values by degree of freedom), the element values
// (vcoel), the paging `lvec` and the element states (vplas, or the pages of
// the element-state work file).  prescribed: the prescribed values by
// prescribed number; dof_loads: the loads by degree of freedom (NDLT),
// written for the degrees of freedom without a free equation and read back
// whole.  A read leaves the element values of the file in vtrav(1..JCOEL1)
// for the caller to add; drop_displacements 0 takes the displacements, any
// other value sets vut to 0.  Counts that do not match the model stop with
// 312; a short or unreadable file with 400.
void rpmcnl(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vpt, FView<double> prescribed,
            FView<double> vres, FView<double> vtrav, FView<double> dof_loads, FView<int32_t> kneq, int32_t mode,
            int32_t drop_displacements);

// The degree-of-freedom record at the current place of a restart or
// rebuild file into values(1..NDLT); a count other than the model's NDLT
// stops with 312, a short or unreadable record with 400 (under `routine`).
void read_dof_record(std::string_view routine, int32_t unit, FView<double> values);

// The rebuild file ("rebt", option REB) on `unit`: the restart data with the
// displacement and load increments (vuj, vpj) of the increment that failed.
// Mode 1 reads, mode 2 writes; the other arguments as for rpmcnl.
void rbmcnl(FView<double> vcoel, FView<double> vplas, FView<double> vut, FView<double> vuj, FView<double> vpt,
            FView<double> vpj, FView<double> prescribed, FView<double> vres, FView<double> vtrav, FView<int32_t> kneq,
            int32_t mode, int32_t drop_displacements, int32_t unit);

// Why an increment has not converged (duvu_increment_verdict.cpp), from
// the state its last iteration left: displacements or stresses that are
// not finite numbers, a displacement of the increment larger than a
// thousand times the model's extent, returns of the tangent method left
// outside their surface (returns_outside), a force ratio (RATIO2, ratios
// word 5) above TOL, or
// the convergence test's code iconv 0 or the iteration limit reached at
// nitdone = niter; `no`: the increment has converged.  A tolerance of 1e-10
// or less (the tests switched off) leaves only the finiteness and the code.
enum class Unconverged { no, iterations, residual, outside_surface, not_finite, unbounded };
Unconverged increment_unconverged(int32_t iconv, int32_t nitdone, int32_t niter, double tol);
// The line of the listing and the screen that says why (none for the
// iterations alone: the module end says that).
void report_unconverged(Unconverged why);

// The executions, on the duvu_m arrays: neq equations, the method and its
// counts in method (an execution may change NINCR), the tolerance tol.
void exmcnl(int32_t neq, Plas &method, double tol);
void exparc(int32_t neq, Plas &method, double tol);
void exmchs(int32_t neq, Plas &method, double tol);

} // namespace voran
