// Module DUVU: quasi-static analysis of structures with non-linear materials
// by load increments and equilibrium iterations.  blmcnl reads the module's
// header records, looks ahead for the solver options, numbers the equations,
// scans the element groups (calgor), owns the work arrays of duvu_m and hands
// over to one of three executions: exmcnl (load control), exparc (arc
// length) or exmchs (the secant total-load scheme of material model 83).
#pragma once

#include "fe/integration.hpp"
#include "kernel/array.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"

#include <cstdint>
#include <string>
#include <string_view>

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
inline FArray<double> vkgs, vkgi;      // upper and lower triangles of the skyline matrix

// Every array above but vrea, vkgs and vkgi, sized from the records of the
// model, the numbering and `plas` (sets `pinl` and `lvec` word 1).
void allocate_all();
// The skyline buffers once the storage plan and the symmetry are known.
void allocate_matrix();
void release_all();
} // namespace duvu_m

void blmcnl();

// Looks from the data file's position to its end, later modules included,
// for the lines that choose the linear solver: "MUL" (multifrontal, with its
// record IGND,IIO unless the file ends first) and "PAR" (PARDISO), the later
// line winning, and "REA" (reactions).  Returns whether a "REA" line was
// seen; the data file is left where it was.
bool look_ahead_for_solver_options();

// Scans the element groups once before the execution: sets `matini`,
// `tibrex`, `tbmul` word 10 and, for a non-associated law under IMET 2 or 4,
// `asse` word 1; may bring imet back to 1 (or 2 for material model 83) with
// a printed warning; stops on material data DUVU cannot use.  variant: 1
// ordinary, 2 material model 83 (exmchs), 3 material model 94.
void calgor(FView<int32_t> kprop, FView<double> vprop, FView<std::string> ktype, FView<int32_t> kpgre,
            int32_t &imet, int32_t &variant);

// Whether the initial constitutive pass visits an element of this type and
// material model.
bool gets_initial_pass(std::string_view type, int32_t imod);

// The initial constitutive pass: every element gets its initial stresses
// (vcoel, `cont` word 1 per element) in vcone, and the elements of
// gets_initial_pass run the element routine of their family (or `routine`,
// a test's own) with the option code of `rgdt` word 1 on their state vector
// (vplas, `pinl` reals each), stored back.
void inipla(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype, FArray<int32_t> &kpgre,
            FArray<int32_t> &kprop, FArray<double> &vprop, int32_t int_unit, FView<int32_t> kinte,
            FView<double> vint, FView<double> vcoel, FView<double> vplas, FView<double> vnoli, FView<double> vcone,
            FArray<double> &vcorg, FView<double> vcore, FView<int32_t> kloce, FView<double> vdle, FView<double> vke,
            FView<double> vfe, Rgdt &rgdt, ElementRoutine routine = nullptr);

// The executions, on the duvu_m arrays: neq equations, the method and its
// counts in method (an execution may change NINCR), the tolerance tol.
void exmcnl(int32_t neq, Plas &method, double tol);
void exparc(int32_t neq, Plas &method, double tol);
void exmchs(int32_t neq, Plas &method, double tol);

} // namespace voran
