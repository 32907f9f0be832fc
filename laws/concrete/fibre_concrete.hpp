// Material model 119, young fibre-reinforced high-performance concrete: a
// matrix phase and a fibre phase that share the total strain, each with its
// own stress and plastic strain, coupled through the difference of their
// plastic strains, both hardening with hydration.
//
// Group data (KPROP, VPROP of the group): KPROP(1) IMOD = 119, KPROP(2)
// INAT (2D only: 1 plane strain, 2 axisymmetry, 3 plane stress), KPROP(5) =
// 13, the mechanical words (the dilatation block follows; the hardened
// threshold is word KPROP(5) + 3).  VPROP as stored: (1) density, (2) E =
// E_M + E_F, (3) nu, (4) E_F, (5) E_M, (6) M_v, (7) M_d the coupling moduli,
// (8) f_Mt, (9) f_MtCR, (10) f_Mc, (11) f_Mb, (12) f_Ft, (13) f_Fc the
// strengths, (14) thermal dilatation, (15) shrinkage, (16) ALP0 the hardened
// threshold, (17) initial hydration, (18) and (19) the fibre's thermal and
// chemical dilatation; the thickness at NCM + 1 in plane stress.
//
// Tensors are full 3 x 3, 9 components by columns (xx, yx, zx, xy, yy, zy,
// xz, yz, zz), tension positive; the element vectors of cteahc hold 2D
// (xx, yy, xy, zz) or 3D (xx, yy, zz, xy, yz, xz).  No unit is fixed: the
// strengths and moduli are in the data's own consistent units.  Five yield
// surfaces: 1 matrix tensile
// cut-off, 2 matrix tensile cone, 3 matrix compressive cone, 4 fibre tensile
// cut-off, 5 fibre cone.  The active-set code of a set of surfaces is 2, 3,
// 4 for surfaces 1, 2, 3 (units) plus 10, 20 for surfaces 4, 5 (tens); 100
// when surfaces 1 and 3 are both flagged; 0 when the state is accepted.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <array>
#include <cstdint>

namespace voran {

// Turns the 17 values of the data record (VPROP(1..17) as read) into the
// stored words; a record whose values sum below 1e-20 keeps them shifted only.
void convproeahc(FView<double> vprop);

// Elastic matrix of point k at hydration value hyd: the matrix phase aged by
// the factor of dhyd word 1 plus the fibre phase, w x w by columns at
// d(w w (k - 1) + 1) (w = 3 plane, 4 axisymmetric, 6 in 3D).
void matdceahc(int32_t k, double hyd, FView<double> vprop, FView<double> d, FView<int32_t> kprop);

// The stiffness factor of the matrix phase at hydration value hyd, as the
// elastic matrix takes it: fyoung(E_M, hyd, alp0) for dhyd word 1 = 0, the
// value itself for 1 or 2; any other value stops naming IYOU and routine.
double fibre_stiffness_factor(const char *routine, double em, double hyd, double alp0);

// Position of the out-of-plane strain increment of point i in the state
// vector of a model-119 element (nc stress components, npimax and npg as in
// records pint and plas): the element pass reads it, the section strain
// field writes it.
inline int64_t fibre_ezz_slot(int32_t nc, int32_t npimax, int32_t npg, int32_t i) {
    return int64_t{4} * nc * npimax + int64_t{4} * npg + i;
}

// Where a point is, for the stop of a return mapping that cannot end.
struct PointName {
    int32_t element = 0;
    int32_t point = 0;
};

// Return mapping of one point (arguments in the order of the law's
// description): total stress (in: the total handed by the caller; out: the
// sum of the phases), matrix stress, matrix and fibre plastic strains,
// pending matrix stress, strain increment, the group's real properties
// (aged during the call, restored at its end; 20 words), its integer
// properties, the cracked and pending-stress flags, an unused value, the
// hydration value, the out-of-plane strain increment and NDIM.
void cpeahc(Tensor &sig, Tensor &sigm, Tensor &epsm, Tensor &epsf, const Tensor &pending, const Tensor &deps,
            FView<double> vprop, FView<int32_t> kprop, int32_t &cracked, int32_t &ipending, double kept, double hyd,
            double ezz, int32_t ndim, const PointName &where = {});

// Constitutive pass of one element of a model-119 group in the early-age
// mechanics: x the element coordinates, vsig the total stresses (2 NDIM per
// point), vstate the state vector (layout of the law's description), du the
// displacement increments, vn and vdn the shape functions and their local
// derivatives of every point; mode is not used; element names the element
// in a stop.
void cteahc(FView<double> x, FView<double> vsig, FView<double> vstate, FView<double> du, FView<double> vn,
            FView<double> vdn, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode, int32_t nnel,
            int32_t npg, int32_t element = 0);

// ---------------------------------------------------------------------------
// The return mapping's pieces, for its local solvers and their tests.

// Moduli, strengths and slopes of one return mapping: moduli and strengths
// from the aged words, the slopes a1, a2, a3 and the ratio r from the stored
// ones (they do not depend on the strength factor).
struct FibreConstants {
    double nu = 0, ef = 0, em = 0, mv = 0, md = 0;
    double fmt = 0, fmtcr = 0, fmc = 0, fmb = 0, fft = 0, ffc = 0;
    double km = 0, gm = 0, kf = 0, gf = 0;
    double a1 = 0, a2 = 0, a3 = 0, r = 0;
};
FibreConstants fibre_constants(FView<double> aged, FView<double> stored);

// Trial invariants of both phases: trace, deviator, unit deviator.
struct FibreTrial {
    double i1m = 0.0;
    Tensor sm, nm;
    double i1f = 0.0;
    Tensor sf, nf;
};
void trival1(const Tensor &sigm, const Tensor &sigf, FibreTrial &t);

// The arguments every local solver shares.  dl and values: the multipliers
// and the five surface values of the last check.
struct FibreSolverArgs {
    std::array<int32_t, 40> tried{}; // entry k at [k - 1]
    FibreConstants k;
    int32_t cracked = 0;
    Tensor depm, depf, d;
    std::array<int32_t, 5> flags{};
    FibreTrial trial;
    int32_t code = 0;
    std::array<double, 5> dl{};
    std::array<double, 5> values{};
};

// State from multipliers: the plastic increments and the corrected traces
// and deviator norms of both phases.
void setinv(FibreSolverArgs &a, const std::array<double, 5> &dl, const Tensor &nm, const Tensor &nf, double &i1m,
            double &qm, double &i1f, double &qf);
// Check and code of the state reached with multipliers dl and flow
// directions nm, nf, the matrix strengths taken cracked when crack is 1.
void chcond(FibreSolverArgs &a, const std::array<double, 5> &dl, const Tensor &nm, const Tensor &nf, int32_t crack);
// The five surface values at (i1m, qm, i1f, qf).
std::array<double, 5> fibre_surfaces(const FibreConstants &k, double i1m, double qm, double i1f, double qf,
                                     int32_t crack);
// Final stresses from the trial ones and the increments.
void calhpc(Tensor &sigm, Tensor &sigf, const Tensor &depm, const Tensor &depf, const Tensor &d,
            const FibreConstants &k);

// Tensor helpers.
double getmag(const Tensor &t);
void sclmat(double a, const Tensor &t, Tensor &u);
double trace(const Tensor &t);
void finddv(const Tensor &t, Tensor &u);
// B := inverse of the n x n matrix A (row by row), Gauss-Jordan without
// pivoting; a pivot exactly 0 stops the elimination and leaves B as it was.
void invert(const double *a, int32_t n, double *b);
// y(i) = sum over j of A((i - 1) n + j) x(j).
void mulvec(const double *a, const double *x, int32_t n, double *y);

// Local solvers of the stress states other than plane stress, one per
// active-set code (fibre_concrete_solvers.cpp); slvc dispatches a code to its
// member, any code without one to slvc99.
void slvc(int32_t code, FibreSolverArgs &a);
void slvc02(FibreSolverArgs &a);
void slvc03(FibreSolverArgs &a);
void slvc04(FibreSolverArgs &a);
void slvc05(FibreSolverArgs &a);
void slvc07(FibreSolverArgs &a);
void slvc10(FibreSolverArgs &a);
void slvc12(FibreSolverArgs &a);
void slvc13(FibreSolverArgs &a);
void slvc14(FibreSolverArgs &a);
void slvc15(FibreSolverArgs &a);
void slvc17(FibreSolverArgs &a);
void slvc20(FibreSolverArgs &a);
void slvc22(FibreSolverArgs &a);
void slvc23(FibreSolverArgs &a);
void slvc24(FibreSolverArgs &a);
void slvc25(FibreSolverArgs &a);
void slvc27(FibreSolverArgs &a);
void slvc30(FibreSolverArgs &a);
void slvc32(FibreSolverArgs &a);
void slvc33(FibreSolverArgs &a);
void slvc34(FibreSolverArgs &a);
void slvc35(FibreSolverArgs &a);
void slvc37(FibreSolverArgs &a);
void slvc99(FibreSolverArgs &a);
// True when code has a member in the family.
bool has_slvc(int32_t code);

// Local solvers of plane stress (the same sets; each also solves for the
// out-of-plane strain, D(3, 3) on return); slps dispatches a code to its
// member, any code without one to slps99.
void slps(int32_t code, FibreSolverArgs &a);
void slps02(FibreSolverArgs &a);
void slps03(FibreSolverArgs &a);
void slps04(FibreSolverArgs &a);
void slps05(FibreSolverArgs &a);
void slps07(FibreSolverArgs &a);
void slps10(FibreSolverArgs &a);
void slps12(FibreSolverArgs &a);
void slps13(FibreSolverArgs &a);
void slps14(FibreSolverArgs &a);
void slps15(FibreSolverArgs &a);
void slps17(FibreSolverArgs &a);
void slps20(FibreSolverArgs &a);
void slps22(FibreSolverArgs &a);
void slps23(FibreSolverArgs &a);
void slps24(FibreSolverArgs &a);
void slps25(FibreSolverArgs &a);
void slps27(FibreSolverArgs &a);
void slps30(FibreSolverArgs &a);
void slps32(FibreSolverArgs &a);
void slps33(FibreSolverArgs &a);
void slps34(FibreSolverArgs &a);
void slps35(FibreSolverArgs &a);
void slps37(FibreSolverArgs &a);
void slps99(FibreSolverArgs &a);

// The dispatch loop of one return mapping, from the first check on: calls
// the member of each code (plane stress: the plane-stress family) until the
// code is 0.  A code dispatched again without a new violation flag, more
// than 50 dispatches or a value that is not finite stop the run (message
// 204).  members, when given, receives the codes dispatched.
void fibre_dispatch(FibreSolverArgs &a, int32_t inat, const PointName &where, std::array<int32_t, 64> *members = nullptr);

} // namespace voran
