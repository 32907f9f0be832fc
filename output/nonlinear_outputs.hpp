// Outputs of the non-linear modules: the per-increment dispatcher and its
// result writers, the storage module STO, the convergence tables, and the
// end-of-run outputs (formatted results file, Gauss-point history file,
// DEPGMS curves, stress-jump check, mesh integrals).
//
// Element state vectors (`pinl` word 1 reals per element, element after
// element): with C = `cont` word 1 and npts = `pint` word 1, words 1 to C
// belong to the module, words C + 1 to 2C hold the plastic strains at the
// integration points, and internal variable k of point j is word
// 2C + (k - 1) npts + j.  Element result buffers hold C values per element:
// point j's slot of 2 NDIM values starts at (e - 1) C + (j - 1) 2 NDIM + 1;
// after a nodal pass (option code 72) node k of the element (k = 0 first,
// connectivity order) has the slot at (e - 1) C + k 2 NDIM + 1.  Components
// in the stress-vector order: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz.
#pragma once

#include "kernel/array.hpp"
#include "records/modules.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// ---------------------------------------------------------------------------
// The per-increment outputs.

// The arrays a non-linear module hands to its per-increment outputs; the
// model's arrays are read from module model.
struct IncrementArrays {
    FView<double> vdim2;   // the module's prescribed values
    FView<int32_t> kinte2; // integration data per element: first record, number of points
    int32_t int_unit = 0;  // unit of the integration-data file
    FView<double> vut;     // total displacements by equation
    FView<double> vplas;   // element state vectors
    // One element's work arrays: localisation, coordinates, degree-of-
    // freedom values, integration data, results (C) and state vector.
    FView<int32_t> kloce;
    FView<double> vcore, vdle, vint, vcone, vnoli;
    FView<double> vtrav;   // element result buffer, C per element
    FView<double> vcont;   // nodal work array of the group printers, NNT x `cont` word 2
    FView<double> save;    // save area, npts per element
    FView<double> vft;     // load factors, NINCR x NCHAR, increment fastest
    FView<double> vcoel;   // converged element stresses, C per element
    FView<int32_t> knbre;  // NNT node counters
    FView<int32_t> kincr;  // stored increments of option STN (NINCR entries when NSTOK >= NINCR)
    int32_t nstok = 0;
    FView<int32_t> knumo;  // monitored nodes of option STN
    int32_t numo = 0;
    FView<int32_t> kiter;  // iterations per increment
    FView<double> vconv;   // three convergence ratios per increment
    int32_t nincr = 0;
    FView<int32_t> ksre;   // per increment: 0 not stored
    FView<float> tabsp;    // REAL*4 node table, C per element
};

// Publishes one finished increment (`bfgs` word 2, its iterations in word
// 1): convergence figures, then, for a stored increment, the nodal
// solution, the element results, the module's result set, the optional
// quantities of `tbmul` and the storage file.
void imsort(IncrementArrays &a);

// The result writers of the dispatcher; each leaves the state vectors as it
// found them and the result buffer with its own values.
void sordpt(IncrementArrays &a); // plastic strains (kind 3)
void sordto(IncrementArrays &a); // total strains (kind 2)
void sordel(IncrementArrays &a); // elastic strains
void sordvd(IncrementArrays &a); // traces and deviator norms of the elastic and plastic strains
void sorca2(IncrementArrays &a); // multiphase variables of the "KB"/"KT" groups, printed
void sorcmp(IncrementArrays &a, int32_t clamp); // damage variables (kinds 11 to 13), clamped to [0, 1] with 1
void sorcma(IncrementArrays &a); // matrix and reinforcement stresses of reinforced materials (kinds 4 to 7)
void sorprs(IncrementArrays &a); // nodal excess pore pressure and the pore-pressure file

// Nodal norm of the plastic strains ("NormPlasticStrain"): buffer holds the
// nodal plastic strains of every element, tabsp at (e - 1) C + k the nodal
// scalar of node k (from 1) of the scalar-result types; sums (NNT) returns
// the nodal values, counters (NNT) is work.
void sorndp(FView<double> sums, FView<double> buffer, FView<float> tabsp, FView<int32_t> kpnte, FView<int32_t> knte,
            FView<int32_t> counters, FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop);

// Storage module STO: the records of a stored increment on the storage file
// (opened at the first stored increment that reaches it).  nodal_stresses
// holds the increment's stresses at the nodes (C per element).
void stocka(IncrementArrays &a, FView<double> nodal_stresses);

// Writers of other subsystems that the dispatcher calls (defined by their
// owners): the result set of a stored increment of module DUVU, and the
// contact states of the joint elements (family 16).
void somcnl(FView<double> vsig, FView<double> u, FView<double> up, FView<int32_t> kneq, FView<int32_t> kpgre,
            FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> knbre, FView<double> vdlt, FView<int32_t> krepn,
            FView<double> vrepv, FView<int32_t> kdlnc, FView<int32_t> ksre, FView<int32_t> kprop, FView<double> vprop,
            FView<std::string> ktype, int32_t incr, FView<float> tabsp);
void etat_ej(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<double> states,
             int32_t nstr, FView<float> work);

// ---------------------------------------------------------------------------
// Convergence tables and utilities.

// mode 0: keeps the iterations (`bfgs` word 1) and the ratios (`ratios`) of
// increment `bfgs` word 2; any other mode prints the table of increments 1
// to n.  vconv holds three ratios per increment.
void suivic(FView<int32_t> kiter, FView<double> vconv, int32_t n, int32_t mode);
// mode 1 the solution-method lines, 2 the head of the convergence table of
// an increment, 5 the head of the sub-increment table; other modes nothing.
void impmet(const Plas &method, int32_t mode);
// target(1..n) = source(1..n).
void sauver(FView<double> source, FView<double> target, int32_t n);
// Debugging prints (no routine calls them).
void imcrou(FView<double> vector, int32_t n, int32_t i0, int32_t flag);
void impdbg(FView<double> stresses, FView<double> states, FView<double> stress_copy, FView<double> state_copy,
            FView<int32_t> selection);
void imploc(std::string_view name, FView<double> vector, int32_t n);

// ---------------------------------------------------------------------------
// End-of-run outputs.

// Formatted results file of option STN: reads the storage file back into the
// histories (displacements NDIM x NUMO x NSTOK, stresses and plastic strains
// 2 NDIM x NUMO x NSTOK, load factors vft with leading dimension nincr) and
// lays them out node by node.  nstok and numo become the counts read; with
// no storage file nothing is read and both become 0.
void ecresu(FView<double> u, FView<double> s, FView<double> ep, FView<double> vft, FView<int32_t> kincr,
            FView<int32_t> knumo, int32_t &nstok, int32_t &numo, int32_t nincr);

// DEPGMS curves of the first stored node (histories as ecresu leaves them,
// numo nodes each): ncourb selects the curve (99 all of them); vprop and
// kprop are the properties of element group 1.  The stress history is left
// holding the elastic strains.
void depgms(FView<double> u, FView<double> vft, FView<double> s, FView<double> ep, FView<double> vprop,
            FView<int32_t> kprop, int32_t nstok, int32_t numo, int32_t ncourb);

// Gauss-point history of the chosen elements (knelm(1..nbelm), increasing,
// without repeats): impgau appends the increment to a temporary file,
// ecripg writes the Gauss-point file from it after the last increment.
void impgau(IncrementArrays &a, FView<int32_t> knelm, int32_t nbelm);
void ecripg(FView<int32_t> knelm, int32_t nbelm, FView<std::string> ktype, int32_t nincr);
// The print of the integration-point numbering of the element shapes.
void logaus(int32_t unit);

// Stress-jump check of option ERR over the element stresses at the nodes
// (C per element, 2 NDIM per node in connectivity order): lists the nodes
// where a relative jump exceeds tolsau, with their jumps when merr is 2.
void calerr(FView<double> stresses, double tolsau, int32_t merr);
// Smallest and largest of values(1..n); both values(1) when n < 1.
void extrem(FView<double> values, double &smallest, double &largest, int32_t n);

// Measure of the mesh, integrals and means of the stresses (element stress
// array, 2 NDIM per integration point) and total strains (option code 711),
// printed under "SORTIES SPECIFIQUES MOT CLE HPE"; a mesh of measure 0 stops.
void homper(IncrementArrays &a, FView<double> stresses);
// What homper prints: the measure and the integrals (2 NDIM each).
struct MeshIntegrals {
    double measure = 0.0;
    std::vector<double> stresses, strains;
};
MeshIntegrals mesh_integrals(IncrementArrays &a, FView<double> stresses);

} // namespace voran
