// Module GDEF: large displacements of 2D and 3D solids by load increments
// and equilibrium iterations under load or arc-length control, with a
// follower pressure.  The work arrays of the module (gdef_m), its execution
// routine and the services it calls at fixed points of its work.
//
// Loads and vectors are in equation order (NEQ values) unless said
// otherwise; coordinates are NDIM values per node, node by node.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

namespace gdef_m {

// Equation vectors of max(8 NMAX, NEQ) values: the iteration correction, the
// increment, the total displacement, the load Q and the out-of-balance forces.
inline FArray<double> vui, vuj, vut, vpt, vres;
// Load case 1 (the fixed part of P, NDLT), P itself (load case 1 plus the
// follower pressure) and P at the start of the increment.
inline FArray<double> vfix, vp, vp0;
// NEQ values: displacements under P and under the out-of-balance forces,
// internal forces of this, the previous and the first iteration, the
// restart displacement, a work vector and the diagonal of the matrix.
inline FArray<double> vup, vv, vfi1, vfi2, vf0, vinit, vbb, vkgd;
inline FArray2<double> vch; // NEQ x NCHAR: the load cases
// Node coordinates when the module started and as the stress pass leaves them.
inline FArray<double> vcori, vcora;
// Element stresses (current, at the last converged increment) and state
// vectors (current, at the last converged increment).
inline FArray<double> vcoel, vcon1, vplas, vplas1;
// One element's work arrays.
inline FArray<int32_t> kloce;
inline FArray<double> vcore, vke, vfe, vdle, vint, vcone, vnoli;
inline FArray<int32_t> kinte1, kinte2; // integration tables (2 words per element)
inline FArray<double> vkgs;            // skyline matrix storage
inline FArray<int32_t> keb, kpb;       // its block tables
inline FArray<double> vtrav, vcont, vdep;
inline FArray<int32_t> knbre, ksre;
inline FArray<float> tabsp; // single-precision buffer of the results file

// The run's load-displacement curve file: opened by the first GDEF module
// that computes, kept open to the end of the run, so that later modules
// append to it (0 before).
inline int32_t curve_unit = 0;

// The arrays of the module in the driver's order, sized from the model and
// NMAX, zero-filled (ksre filled with 1); a size that cannot be held stops
// the run.  Sets pinl and lvec word 1 on the way.
void allocate_all(int32_t nmax);
// vkgs after the storage plan: one block length in memory, two otherwise.
void allocate_matrix();
void release_all();

} // namespace gdef_m

// Module driver and execution routine.  The set-up reads the option records
// and lines and, in an EXEC run, prepares the files, the integration tables,
// the loads and the restart state.
void exgdef(int32_t &neq, double tol, int32_t icconv, int32_t iarc);

// Convergence test of one iteration: the three measures, each divided by
// the tolerance, and the verdict (1 converged).  A measure above 1 or not
// finite fails the iteration.
void convgd(FView<double> vui, FView<double> vuj, FView<double> vres, FView<double> vp, double tol, int32_t neq,
            int32_t iter, int32_t incr, double &desplm, double &residu, double &travail, double unused,
            int32_t &converged, int32_t icconv, double amdat0);
// MODE 1: the line naming the formulation KF; any other MODE: the head of
// the iteration table.
void imprkf(int32_t kf, int32_t mode);
// Adds the increment to the node coordinates of the free degrees of freedom.
void miscor(const FArray<int32_t> &kdlnc, const FArray<int32_t> &kneq, FArray<double> &vcorg, FView<double> vuj);
// MODE 1: arms the switch of the load Q (2 - NCHAR) and saves the
// coordinates; MODE 2: restores them.
void sogpla(FArray<double> &vcorg, FArray<double> &vcori, double &switch_q, int32_t mode);
// The signed area of the closed contour num(1..nsrf + 1) in the x-y plane;
// area unchanged for nsrf <= 0.
void gsurf(int32_t nsrf, FView<int32_t> num, FView<double> coords, double &area);
// global(e) += element(k) for the positive equation numbers e = kloce(k).
void asfeqc(FView<int32_t> kloce, FView<double> global, FView<double> element, int32_t n);
// P := base + the follower pressure of the BB and BR elements of material
// model 2 on the given coordinates.
void asspsu(FArray<double> &coords, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FArray<int32_t> &kinte, FArray<double> &vint, int32_t unit,
            FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vfe, FView<double> p, FView<double> base,
            int32_t neq);

// The element loop of the stress passes for the option code in record rgdt
// word 1: every element computed on `coords` with the displacement u (in
// equation order, prescribed values from vdimp), its stresses read from
// vcoel and its state vector of nval reals from vplas; mode 0 stores the
// new stresses into vcoel, 1 adds them, any other mode leaves vcoel alone.
// Record gpla word 2 is the loop counter; the loop ends after an element
// that sets the plastic-failure flag (gpla word 5).
void congrd(FArray<double> &coords, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, int32_t mode);
// The hardening values of the points at the start of the module: the
// criterion of each element's group (model 10 and above) gives every point
// its initial value from the point's stress in vcoel, into the element
// state vectors vplas (nval reals an element).
void start_hardening(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                     FArray<double> &vprop, FView<double> vcoel, FView<double> vplas, int32_t nval,
                     FView<double> vnoli);
// The stress pass of one iteration under formulation KF (option code 77 +
// KF in rgdt word 1, the restart switch in gpla word 4): the stresses of
// the displacement reached into vcoel, the current coordinates into vcora
// (every KF), the internal forces into vfi1.  A pass that restarts from the
// converged stresses (vcon1) restarts from the converged state vectors
// (vplas1, nval reals an element) too.  result 2 after a plastic
// failure (message printed, flag cleared, vcora and vfi1 not updated),
// else 1 for KF 0 and 0 otherwise.
void calsig(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte2, FView<double> vui, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, FArray<double> &vcori, FArray<double> &vcora,
            FView<double> vuj, FView<double> vut, FView<double> vbb, FView<double> vfe, FView<double> vfi1,
            FView<double> vcon1, FView<double> vplas1, int32_t neq, int32_t kf, int32_t &result);

// The load-factor steps of one iteration under arc-length control (IARC 1
// and 2: glam12 with the secant terms of the previous correction; IARC 3
// and 4: glam34): LAMDA, the new correction in vui and vbb the displacement
// per unit of LAMDA; glam12 also BETA and vres.  failed 1 when no finite
// step satisfies the constraint (vui, LAMDA and BETA then unchanged).
void glam12(FView<double> vui, FView<double> vup, FView<double> vuj, FView<double> vp, FView<double> vpt,
            FView<double> vf0, FView<double> vfi1, FView<double> vfi2, FView<double> vres, double alpha,
            double &beta, double ratio, double arc, int32_t neq, double amdat, FView<double> vv, int32_t iter,
            FView<double> vut, FView<double> vbb, FArray2<double> &vch, double &lamda, double residu,
            int32_t &failed);
void glam34(FView<double> vinit, FView<double> vui, FView<double> vup, FView<double> vuj, FView<double> vp,
            FView<double> vpt, FView<double> vf0, double alpha, double ratio, double arc, int32_t neq, double amdat,
            FView<double> vv, int32_t iter, FView<double> vut, FView<double> vbb, double &lamda, int32_t &failed);
// The results of converged increment incr in the results files: the
// displacements (from vut), the element results of vtrav and the nodal
// field DEF_PLA averaged from the element state vectors.
void sogdef(int32_t incr);

// Restart file of the module: nine records (coordinates, displacement,
// load factor, element stresses, the four point-state tables, the element
// state vectors).
void write_gdef_restart(int32_t unit, double amdat, int64_t n2, int64_t m);
// Reads the records of `unit` (file `name`), checks every count against
// the model before anything is stored, then stores them: the coordinates
// into model::vcorg, the displacement into gdef_m::vinit, the stresses into
// gdef_m::vcon1, the tables into record bk2 and the element state vectors
// into gdef_m::vplas1 and vplas.  false for a file of an earlier version
// without the state vectors (a warning printed, the states left alone).
bool read_gdef_restart(int32_t unit, const std::string &name, double &amdat_restart, int64_t &n1, int64_t &n2,
                       int64_t &m);
// The run's curve file (study_model.gnp), opened once per run.
void open_gdef_curve_file();
// One curve line: the monitored value and the load.
void write_curve_line(double d, double load);

} // namespace voran
