// Services that the diffusion-type modules share between their element
// loops (DTLI, VIZU, VIZO, NAPP, RARA and the steady diffusion of LINE).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Writes step `step` (0: the initial or steady state) of a diffusion run:
// when ksre(step + 1) > 0 the nodal field vu (NDLT values; RARA: then the
// NDLT water contents) and the element gradients and velocities (cont word 1
// per element) of every output group into the current "TimeStep" set of the
// direct-access results file, and a copy as 4-byte reals on the sequential
// results file when it is enabled (the element arrays are flushed of tiny
// values in place); at step 0 the step table (dtli word 1 + 1 flags) goes
// to the sequential file first.  At the last step (dtli word 1) with a
// final-state unit, that file is rewritten with the NDLT nodal values.
// buffer: room for the largest block of a group; node_list: NNT integers.
void sodiff(std::string_view name, FView<int32_t> ksre, FView<double> vu, FView<double> vcoel, FView<double> vvit,
            FView<float> buffer, FView<int32_t> node_list, double time, int32_t step, int32_t final_unit);

// ---- Exchange fluxes of the non-linear exchange conditions (option ENL)

// The flux of the exchange elements (EB, ET) of the nflu groups kflu (one
// per function listed under ENL): for each element, F_i = int h(T) N_i E dS,
// T the current iterate vumk interpolated at the point, h the group's law
// (models -3, -4 and 3; the others add nothing), E the value of the group's
// control function at the end of step `step` (column NCHAR + j of vft,
// leading dimension ld, row step + 1; NCHAR = cchar word 1), assembled by
// equation number into vfg (cleared over NDLT first).  nflu 0 leaves vfg as
// it is.  The element arrays kloce, vcore, vfe, vint and vdle are work
// space; with nval > 0 each element's block of the per-element vector vdela
// is copied into vnoli on the way.  The integration data come from the
// table kinte and the file of record fint.
void assfnl(FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
            FView<double> vdela, int32_t nval, FView<double> vfg, FView<double> vumk, FView<double> vdle,
            FView<int32_t> kflu, FView<double> vft, FView<double> vnoli, int32_t step, int32_t ld, int32_t nflu);

// One element's flux, added to vfe(1..nnel): an edge of a 2D model (plane,
// or axisymmetric when INAT = kprop(2) is 2: dS times 2 pi r) or a face of a
// 3D model.  vdle the nodal values of the unknown, ve the nodal exchange
// values; w, vn, vdn the weights, shape functions and their reference
// derivatives of the npi points.
void flunl2(FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> ve, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> vn, FView<double> vdn, int32_t npi, int32_t nnel);
void flunl3(FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> ve, FView<int32_t> kprop,
            FView<double> vprop, FView<double> w, FView<double> vn, FView<double> vdn, int32_t npi, int32_t nnel);

// ---- Iteration services (the field vectors are indexed by node number:
// these modules have one degree of freedom per node, all equations)

// For every element of the families DB, DT, EB, ET and CD and each of its
// nodes j (node q): the increment vdelm((e - 1) NNELmax + j) = current(q) -
// start(q) and, when l > 0, the element value vdela((e - 1) l + j) =
// current(q) - (1 - a) start(q).  Empty node slots are skipped.
void cvdel(FView<double> vdelm, FView<double> vdela, double a, FView<double> start, FView<double> current, int32_t l);

// The value of each ENL function at the current time, written for every
// node j of the exchange elements (EB, ET) of its group kflu(i) into
// vdela((e - 1) |m| + NNELmax + j): m <= 0 the linear interpolation in time
// between F(step) at t1 and F(step + 1) at t2; m > 0 F(step + 1) times c (F
// the column NCHAR + i of vft, leading dimension ld).  Nothing when nflu < 1.
void cvflu(FView<int32_t> kflu, FView<double> vdela, double c, FView<double> vft, int32_t step, int32_t ld, double t1,
           double t2, double t, int32_t m, int32_t nflu);

// The nodal velocities of the diffusion elements (DB, DT): component c of
// node j of element e, vdela((e - 1) l + (j - 1) NDIM + c), into (mode 1) or
// times the node's current value added to (mode 2) the element result
// vvit((e - 1) cont(1) + (j - 1) NDIM + c).  Other modes do nothing.
void cdvit(FView<double> vdela, FView<double> current, FView<double> vvit, int32_t l, int32_t mode);

// The prescribed values of the condition sets re-read from the
// prescribed-conditions file and blended into the current iterate: for each
// set i whose flag(i) is 1, current(d) = multiplier(i) value h + (1 - h)
// start(d) for each of its degrees of freedom d.  The numbers and values of
// the last set read are left in the work vectors (room for condt word 2).
void himp(FView<double> current, FView<double> start, FView<double> multiplier, FView<int32_t> flag,
          FView<double> values, FView<int32_t> numbers, double h);

// The signed component of largest magnitude (the first among equals): n > 0
// of u1 - u0 over n components, n < 0 of u1 over -n components (u0 not
// read; a NaN counts as the largest double), n = 0 gives 0.
void norm(FView<double> u0, FView<double> u1, int32_t n, double &r);

// digits(1..nb) the base-2 digits of the indicator, units first (higher
// digits dropped); nothing when nb < 1.
void dcbin(int32_t indicator, FView<int32_t> digits, int32_t nb);

// ---- Seepage surfaces (option SUI of RARA and SURF)

// Reads the record "NF,NNF,(KNF(I),I=1,NNF*NF)" from the data file and
// appends to the prescribed-conditions file, after its condt word 1
// condition sets: NF; per face its node count, nodes, the element that
// holds it whole and the unit normals at its nodes; then the distinct
// surface nodes in increasing order.
void lecsur();

// Switches the surface nodes in the assembled diagonal d and right-hand
// side r (NEQ each): from the current unknowns u (by equation) and the
// normal flux at each surface node (option icod of the face elements),
// holds a node whose head passes its elevation (or whose flux leaves the
// domain at the free level) by the penalty of record penal, frees one below
// it (back to d0, r0; when saved_unit > 0 those are first read from that
// file, one record each).  mode 0: the unknown is the head, a held node gets
// its elevation; 1: it gets elevation minus head; 2: it gets 0 (elevation
// taken as 0).  psuin word 1: the held nodes after a mode-0 update (0
// otherwise).  kinte: the per-element integration table of the file of
// record fint.
void suin(FView<int32_t> kinte, FView<double> u, FView<double> d, FView<double> d0, FView<double> r,
          FView<double> r0, int32_t saved_unit, int32_t mode, int32_t icod);

} // namespace voran
