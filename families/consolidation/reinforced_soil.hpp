// The reinforced-soil library that the element routines of families 431 to
// 437 call.  Soil reinforced by a dense array of inclusions is a homogenised
// multiphase continuum: the matrix (the soil), a reinforcement phase carrying
// an axial force along the inclusion direction e, and an interaction force
// density that depends on the relative displacement of the reinforcement
// with respect to the matrix along e.
//
// Geometry kind KIND, passed by the element routines: 1 the multiphase
// elements of 431/432, 2 the lines and faces of 433/434, 3 the friction bars
// of 435 (two nodes), 4 the tips of 436 (one node), 5 the friction beams of
// 437.  Unknowns per node: NDIM + 1 for KIND 1 and 2 (the matrix
// displacements, then the reinforcement displacement), 3 NDIM - 2 for KIND
// 3 to 5 (the interaction acts on the last one).
//
// Arrays from the group's real properties (1-based from their first word):
//   GEO  IGEOM, then the geometric values of the arrangement;
//   LAW  ICINT, then p1, p2, ... of the interaction law;
//   COMP ICOMP, then the parameters of the inclusion behaviour;
// codes are stored as reals and read by truncation.  KPRO: the group's
// integer properties, word 2 INAT in 2D (1 plane strain, 2 axisymmetry, 3
// plane stress); INAT is 4 in 3D.
//
// State of a point: the last six internal variables of the element state
// vector (slot 1 Ep the plastic strain of the reinforcement, 2 Dp the
// plastic relative displacement, 3 Sr the axial force of the reinforcement,
// 4 I the interaction force, 5 the state word of the initial-stress method,
// 6 that of the tangent method: 0 elastic, 1 yielded, 2 broken, plus 3 while
// the interaction yields).
//
// Integration data SHP: NPG weights, then NNEL shape-function values per
// point, then the reference derivatives per point.  Angles from calrn2 are
// in degrees.  Element vectors are node after node.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The largest number of point-vector values of one element (`cont` word 1)
// that the reinforcement forces handle.
inline constexpr int32_t kReinforcedSoilPointValues = 5000;

// A code stored as a real in the properties or the state, truncated; a value
// outside the 4-byte range (or not a number) gives a code of no table.
int32_t stored_code(double value);

// Word of slot s (1 to 6) of point i in an element state vector:
// 2 cont(1) + (v - 1) NPGP + i with v = NVARL - 6 + s, NPGP word 4 of
// `plas` and NVARL word 1 of `tvplas`.
int64_t reinforced_soil_slot(int32_t s, int32_t i);

// ---- Element kernels (reinforced_soil_kernels.cpp) -------------------------
//
// Measure of the element at a point, by KIND: 1 det J of the NDIM Jacobian;
// 2 half the chord from node 1 to node 2 in 2D, in 3D det J of the face in
// its own plane (conv2d, face derivatives of 2 NNEL a point); 3 and 5 half
// the chord from node 1 to node 2; 4 and any other value 0.  With iaxi = 1
// the measure is also multiplied by 2 pi r, r = sum N_a x_a.

// Interaction stiffness: k (ndle x ndle by columns) cleared, then for each
// point i the blocks (a, b) of its leading V NNEL rows and columns (V =
// NDIM + 1) receive w(i) MEAS N_a N_b D_i, D_i the V x V matrix at
// d((i - 1) dstride + 1) (dstride 0: one matrix for every point).
void rgc43x(FView<double> k, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> d,
            int32_t ndim, int32_t nnel, int32_t ndle, int32_t npg, int32_t dstride, int32_t iaxi, int32_t kind);
// Nodal vector of the point vectors over a line, face or bar: f (nf values,
// ncomp per node) cleared, then f((a - 1) ncomp + k) += w(i) MEAS N_a(i)
// fp((i - 1) stride + k).  Every kind other than 3 and 5 is measured as a
// line or face (KIND 2).
void fog(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
         int32_t nf, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi, int32_t kind, int32_t nnel,
         int32_t npg);
// The nodes of a face in space (3 coordinates a node) in the face's own
// frame: e1 along P2 - P1, e2 = n x e1 with n = (P2 - P1) x (P3 - P1);
// x2 receives (e1 . P_a, e2 . P_a) for every node (no shift of origin).
void conv2d(FView<double> x3, FView<double> x2, int32_t nnel);

// ---- Interaction law (reinforced_soil_interaction.cpp) ---------------------

// Relative displacement increment at a point: the sum over the nodes of
// N_a (DUR_a - e . DUM_a), N_a = shp(ioff + a), e from theta and phi in
// radians; 0 when ndim is neither 2 nor 3.
void calder(FView<double> dum, FView<double> dur, FView<double> shp, double &delta, int32_t ndim, int32_t ioff,
            double theta, double phi, int32_t nnel);

// The interaction state of one point.
struct InteractionPoint {
    double force = 0.0; // slot 4: I
    double dp = 0.0;    // slot 2: Dp
    int32_t st = 0;     // slot 6: state word of the tangent method
    int32_t w5 = 0;     // slot 5: state word of the initial-stress method
};

// The interaction law at one point for the increment delta: coefficient c,
// bounds [lower, upper] of the bounded laws (2, 4, 5, 14, 15, 16, 17), z the
// elevation of the point (laws 16 and 17).  Updates the force, Dp and the
// state word, raises iflag and `convk2`, and returns the local residual
// I_new - I_old - m delta, m the tangent coefficient (c, or c / 1000 while
// the active method's state word is above 2; IMET is word 1 of `plas`).
// icint must be one of the eleven laws.
double integrate_interaction(FView<double> law, int32_t icint, double c, double lower, double upper, double delta,
                             double z, InteractionPoint &p, int32_t &iflag);

// The interaction law at the npg points of an element: r receives the local
// residual of each point; the state of varp is written back when istor is
// 1 or 4.  dum, dur: increments of the matrix displacements (NDIM a node)
// and of the reinforcement displacement (one a node); shp: the shape-
// function values, NNEL a point.  iflag is raised, never cleared.
void ctcasi(FView<double> x, FView<double> varp, FView<double> dum, FView<double> dur, FView<double> r,
            FView<double> shp, FView<double> law, FView<double> geo, FView<int32_t> kpro, int32_t ndim,
            int32_t istor, int32_t kind, int32_t nnel, int32_t npg, int32_t &iflag);

// Nodal forces of the interaction from the point forces fp(i): KIND 1 and
// 2, F(a, 1..NDIM) = Fm(a) and F(a, NDIM + 1) = -(e_a . Fm(a)), Fm(a) the
// integral of N_a fp e (e at the points from point_angles, e_a at the nodes
// from node_angles: theta and phi in degrees, two values a point or node);
// KIND 3 and 5, F(a, NDOFN) = minus the integral of N_a fp; KIND 4,
// F(1, NDOFN) = fp(1).  Then F is multiplied by thick when inat = 3 (2 pi r
// enters the integrals when inat = 2) and its sign changed.  f holds NNEL
// NDOFN values; shp: weights, values, derivatives.
void interaction_forces(FView<double> f, FView<double> x, FView<double> shp, FView<double> fp,
                        FView<double> point_angles, FView<double> node_angles, int32_t ndim, int32_t inat,
                        double thick, int32_t kind, int32_t nnel, int32_t npg);

// Interaction residual of an element for the residual passes: the law at
// every point (state stored unless IMET > 100), then the nodal forces of the
// updated interaction forces (IMET 2) or of the local residuals, times the
// thickness in plane stress, sign changed.  f: NNEL NDOFN values, zero for
// ICOD 54 and, with IMET 1, when no point left a residual.  shp: weights,
// values, derivatives.
void rscasi(FView<int32_t> kpro, FView<double> geo, FView<double> law, double thick, FView<double> x,
            FView<double> shp, FView<double> varp, FView<double> f, FView<double> dum, FView<double> dur,
            int32_t ndim, int32_t kind, int32_t nnel, int32_t npg, int32_t icod);
// Internal forces of the interaction from the stored forces (KIND 1 and 2;
// the others stop): f NNEL (NDIM + 1) values.
void fintcasi(FView<int32_t> kpro, FView<double> geo, FView<double> law, double thick, FView<double> x,
              FView<double> shp, FView<double> varp, FView<double> f, int32_t ndim, int32_t kind, int32_t nnel,
              int32_t npg);

// ---- Reinforcement phase (reinforced_soil_reinforcement.cpp) ---------------

// Nodal forces of the axial forces fp(i) of the reinforcement, directed by
// theta(i) and phi(i) in degrees: f (ndle values, NDIM a node) = the
// integral of B^T s over the element, s the symmetric stress whose first
// row and column are fp e and whose other terms are zero, times thick when
// inat = 3 (factor 2 pi r when inat = 2).  The first component of node a is the
// integral of fp (e . grad N_a), the force on the reinforcement unknown.
void reinforcement_forces(FView<double> f, FView<double> x, FView<double> shp, FView<double> fp,
                          FView<double> theta, FView<double> phi, int32_t ndim, int32_t inat, double thick,
                          int32_t nnel, int32_t ndle, int32_t npg);

// The axial law at the npg points of an element from the reinforcement
// increments dur (one a node): n and dn the point values and derivatives;
// istor 4 returns at once, 1 stores the forces, Ep and r, any other value
// computes without storing them.  The tangent-method state word is written
// at every call.
void ctcasr(FView<double> x, FView<double> varp, FView<double> dur, FView<double> r, FView<double> n,
            FView<double> dn, FView<double> comp, FView<double> geo, FView<int32_t> kpro, int32_t ndim,
            int32_t istor, int32_t nnel, int32_t npg, int32_t &iflag);
// Reinforcement residual of an element for the residual passes: f (ndle
// values, NDIM a node, the first the force on the reinforcement unknown);
// left as given for ICOD 54 and, with IMET 1, when no point left a residual.
void rscasr(FView<int32_t> kpro, double thick, FView<double> comp, FView<double> geo, FView<double> x,
            FView<double> shp, FView<double> varp, FView<double> f, FView<double> dur, int32_t ndim, int32_t nnel,
            int32_t ndle, int32_t npg, int32_t icod);
// Internal forces of the reinforcement from the stored axial forces.
void fintcasr(FView<int32_t> kpro, double thick, FView<double> comp, FView<double> geo, FView<double> x,
              FView<double> shp, FView<double> varp, FView<double> f, int32_t ndim, int32_t nnel, int32_t ndle,
              int32_t npg);

// ---- Printing (reinforced_soil_print.cpp) ----------------------------------

// The reinforcement and interaction data of a group on the listing: vprop
// the group's reals (word 1 NPM, 2 NG, 3 NC, then the matrix law, GEO, COMP
// and LAW), inat 1 to 4, kfam the family kind (1 families 431/432, 2
// 433/434, 3 435, 4 436, 5 437).  IGEOM 0, ICINT 0, a zero last value of
// the inclusion behaviours 101 to 104 and ICOMP 8 in 3D stop the run.
void imp43(FView<double> vprop, int32_t inat, int32_t kfam);
// The reinforcement variables Ep, Dp, Sr and I of the nodes whose flag is
// not zero: vnod holds nstride values a node, flags one integer a node.
void impcas(FView<double> vnod, FView<int32_t> flags, int32_t nstride);

} // namespace voran
