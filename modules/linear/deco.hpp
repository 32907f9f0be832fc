// Module DECO: linear elastic statics under the first load case with
// unilateral lift-off conditions.  A lift-off element (types SP2D, SP3D of
// family 10) adds no stiffness; it keeps the relative normal displacement
// d = (V2 - V1) . n of its two nodes between a lower and an upper threshold
// by one contact force (a Lagrange multiplier) acting as +lambda n on N2 and
// -lambda n on N1.  The forces are found by projected Uzawa iterations on the
// once-factorised skyline stiffness: each iteration is one substitution.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Work arrays of module DECO, allocated by the driver and released when the
// module ends.  Lift-off table (NC elements, numbered l = 1..NC in element
// order): kc(2l-1), kc(2l) the nodes N1, N2; kc(2NC+p) the element at
// position p of the ascending order of the final forces; kc(3NC+l) the
// element number.  vseuil(2l-1), vseuil(2l) the lower and upper thresholds;
// vuni((l-1) NDIM + c) the normal; vreac(l) the contact force, vreac(NC+l)
// the force read from the INI file.
namespace deco_m {
inline FArray<double> vfg, vcore, vke, vfe, vdle, vflim, vint, vkgd, vtrav, vcont, vcoel, vsigz, vcone, vuni, vseuil,
    vreac, vefc, vkgs, vkgi;
inline FArray<int32_t> kinte, kloce, keb, kpb, ktrav, kc, tabsp;
void release_all();
// Every array but vkgs and vkgi, for NC lift-off elements and the model in
// force.
void allocate(int32_t nc);
// vkgs for the storage plan in force (record matrix): the profile in memory,
// two blocks otherwise; vkgi one term.
void allocate_matrix();
} // namespace deco_m

void bldeco();
void exdeco(int32_t nc);

// True for a lift-off type name: "SP" in columns 1-2 and "D" in column 4.
bool is_liftoff_type(const std::string &type);

// Relative normal displacement d and magnitude m = max(|n.V1|, |n.V2|) of
// lift-off element l for the solution u by equation.  A degree of freedom
// with a prescribed value reads that value, one without equation reads 0.
void xndeco(FView<int32_t> kdlnc, FView<int32_t> kneq, FView<double> u, FView<int32_t> kc, FView<double> vuni,
            int32_t l, double &d, double &m);
// f(kdlnc(N2) + c) += vreac(l) n(c), f(kdlnc(N1) + c) -= vreac(l) n(c) (N1
// only when it differs from N2), for every lift-off element.
void rfdeco(FView<int32_t> kdlnc, FView<double> f, FView<double> vreac, FView<double> vuni, FView<int32_t> kc,
            int32_t nc);
// The Uzawa step XRO (computed when 0 on entry, by two substitutions) and the
// initial contact forces (those of the INI file when ini is 1).
void xrodec(FView<double> vtrav, FView<double> vuni, FView<double> vfg, FView<double> vkgd, FView<double> vkgs,
            FView<int64_t> kld, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> keb, FView<int32_t> kc,
            FView<double> vreac, double &xro, int32_t nc, int32_t ini);

namespace deco {

// The computing part of an "EXEC" run, after the lift-off table is filled:
// assembly, factorisation, load case, Uzawa iterations, contact table,
// prints and results; the STK file (stk_unit, 0 when none) receives the
// final forces and is closed.
void compute(int32_t nc, double xro, int32_t nitera, double tol, int32_t ini, int32_t &stk_unit);

// The projected update of one contact force lambda with step rho for the
// relative displacement d and the thresholds.
double updated_force(double lambda, double d, double lower, double upper, double rho);

// The Uzawa iterations on the factorised matrix of deco_m with the right-hand
// side vfg (by degree of freedom) and the initial forces in vreac: on return
// vtrav(1..NEQ) holds the last solution, vreac the forces that produced it,
// iterations the number of substitutions and dvmax the last largest change.
void iterate(double xro, int32_t nitera, double tol, int32_t nc, int32_t &iterations, double &dvmax);

// kc(2NC + 1..3NC) = the elements sorted by ascending force, equal forces in
// element order.
void order_forces(FView<int32_t> kc, FView<double> vreac, int32_t nc);

// Reads the first record of a contact-force file into vreac(NC+1..2NC):
// true when a record of at least NC values was read, false at the end of the
// file; a shorter record stops the run.
bool read_forces(int32_t unit, FView<double> vreac, int32_t nc);
// Writes vreac(1..NC) as one record.
void write_forces(int32_t unit, FView<double> vreac, int32_t nc);

} // namespace deco

} // namespace voran
