// The damage laws at one integration point, the elastic matrices they use,
// the homogenised masonry model (unit cell, axes, orthotropic damage) and a
// dense inverse.
//
// Conventions of every routine here:
// - A tensor is a symmetric 3 x 3 array of 9 reals by columns (11, 21, 31,
//   12, 22, 32, 13, 23, 33); strain tensors carry tensor shears.
// - A material matrix is 6 x 6 by columns in the order xx, yy, zz, xy, yz,
//   xz; its shear rows act on engineering (doubled) shear strains.  Plane
//   matrices are 3 x 3 in the first 9 words (xx, yy, xy).
// - Problem kind: 1 plane strain, 2 axisymmetry, 3 plane stress, 4 spatial.
// - Moduli and strengths are in the data's stress unit, fracture energies in
//   stress times length, lengths in the data's length unit; angles of the
//   data in degrees.
// - A refused value or state ends the run at once with a fixed text, after
//   free-format screen lines showing the values; no status code is written.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cstdint>

namespace voran {

// ---------------------------------------------------------------------------
// The damage route of the constitutive toolbox (toolbox_damage.cpp).

// The start thresholds of a toolbox point with a damage law (pass 4 only):
// w the point's damage variables, bounded and started; coords the element's
// node coordinates (NDIM per node); measure the element's volume in 3D (the
// area comes from csurf in 2D).  Law 23 stops.
void ine000(const Tensor &sig, const Tensor &epsp, const Tensor &eps, FView<double> coords, FView<double> vprop,
            FView<int32_t> kprop, FView<double> w, int32_t ndim, int32_t nnel, int32_t pass, double measure);
// The area of a 2D element of 3, 4, 6 or 8 nodes from its corners; another
// count (or NDIM) stops the run.
void csurf(int32_t iendo, int32_t nnel, int32_t ndim, FView<double> coords, double &area);
// The stress update of a toolbox point with an isotropic (endom1) or
// orthotropic (endom2) damage law: sig0 the stress at the start of the step
// (under IMET <= 100, and for ICOD 75, it receives the new stress), sig the
// stress returned, d the damaged stiffness of the point (6 x 6); grown set to
// 1 when the damage criterion was exceeded.  With the local-iteration flag
// the update repeats until the criterion falls below TOL times its first
// value or a pass changes nothing; 100 passes stop the run.
void endom1(Tensor &sig0, Tensor &sig, const Tensor &deps, const Tensor &eps, FView<double> vprop,
            FView<int32_t> kprop, FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg,
            int32_t ndim, const Rgdt &rgdt, const Plas &plas, int32_t &grown);
void endom2(Tensor &sig0, Tensor &sig, const Tensor &deps, const Tensor &eps, FView<double> vprop,
            FView<int32_t> kprop, FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg,
            int32_t ndim, const Rgdt &rgdt, const Plas &plas, int32_t &grown);

// ---------------------------------------------------------------------------
// Dense inverse (damage_elasticity.cpp).

// b := a^-1 for an n x n matrix by columns (a unchanged), by LU with row
// pivoting; a singular matrix ends the run.
void inverse(FView<double> a, FView<double> b, int32_t n);

// ---------------------------------------------------------------------------
// Elastic matrices of the damage laws (damage_elasticity.cpp).

// c (36 reals, zeroed first) from the parameters v (2 E, 3 nu; or the nine
// orthotropic constants E1, E2, E3, nu12, nu23, nu13, G12, G23, G13 in words
// 2 to 10 and the orientation data in 11 to 18).  option 3 the isotropic
// compliance, 4 the isotropic stiffness, 5 the orthotropic stiffness (x
// receives the plane-strain out-of-plane coefficients), other options zero;
// rotation 2 turns the orthotropic matrix to the model's axes with the frame
// kind ig (1 fixed angles, 2 elliptic frame).
void elasmat(FView<double> v, FView<double> c, int32_t kind, int32_t ndim, FView<double> x, double px, double py,
             double pz, int32_t option, int32_t rotation, int32_t ig);

// ---------------------------------------------------------------------------
// Masonry axes (masonry_axes.cpp).  Orientation data: 20 reals, frame kind 1
// (angles in degrees: TETA in 2D; PSI, TETA, PHI in 3D) or frame kind 2 (the
// ellipse XC, YC, A, B, BETA in 2D; XC, YC, ZC, A, B, GAMA, OMGA, BETA in
// 3D); word 20 receives the angle of the point in the elliptic frame.

// Elliptic frame at (x, y, z): in 2D the angle of the frame's first axis
// from Ox (also into data(20)); in 3D the frame r whose columns are the axes
// (the vault's axis, the ellipse normal, its tangent), phi into data(20).
void passa3(FView<double> data, double x, double y, double z, int32_t ndim, double &angle, FView<double> r);
// b := R^T a R, the tensor a in the components of the frame of kind
// frame_kind (1 or 2, another kind ends the run).
void transform(FView<double> data, int32_t ndim, double x, double y, double z, const Tensor &a, Tensor &b,
               int32_t frame_kind);

// ---------------------------------------------------------------------------
// Masonry unit cell (masonry_cell.cpp).  The seven masonry parameters Eb, vb,
// Em, vm, UL, UH, MT sit in words 2 to 8 of an elastic-law parameter vector
// or in words 21 to 27 of a damage parameter vector.  Retention factors a1
// (bed joints), a2 (head joints), a3 (bricks).

// Homogenised constants E1, E2, E3, nu12, nu23, nu13, G12, G23, G13 into
// result words 2 to 10 (20 words cleared first).  mode 1: p words 2 to 8,
// factors 1; mode 2: words 21 to 27, factors(1..3); mode 3: words 21 to 27,
// factors 1.
void zucchinimod(FView<double> p, FView<double> factors, FView<double> result, int32_t mode);
// The 9 x 9 matrix (by columns) of the strain-driven cell system, parameters
// in p words 21 to 27, factors a(1..3).
void calcm(FView<double> p, FView<double> a, FView<double> matrix);
// Component stresses (masonry axes) of the bed joint, head joint and brick
// for the normal strains strains(1..3), the factors 1 - damage of the
// internal variables words 20, 21, 22; strains(4) receives the head-joint
// measure e4.  error 12, 13 end the run; warnings 32, 33 are reported.
void zucchini_normale(FView<double> p, FView<double> strains, int32_t &error, int32_t &warning, FView<double> vari,
                      Tensor &bed, Tensor &head, Tensor &brick);

// ---------------------------------------------------------------------------
// Damage laws (damage_laws.cpp).  sigt: the trial stress, scaled or
// recomputed on an update; sig0 the effective stress, epse its elastic
// strain; e0 the undamaged stiffness, s the compliance (6 x 6); p the damage
// parameter vector (word 1 the law, then its parameters); vari the point's
// damage block; update 0 evaluates crit only.

// Mazars' equivalent strain, exponential softening (laws 1, 2, 4, 5); sign
// +1 tension, -1 compression; variant 1 (At, Bt) or 2 (regularised).
void dammaz(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> s, const Tensor &eps, const Tensor &epse,
            double &crit, FView<double> p, FView<double> vari, double x, double y, double z, int32_t kind,
            int32_t update, int32_t sgn, int32_t variant, int32_t ndim);
// Mazars' equivalent strain of the total strain, linear softening (law 3).
void dam003(Tensor &sigt, FView<double> d, const Tensor &eps, double &crit, FView<double> p, FView<double> vari,
            double x, double y, double z, int32_t kind, int32_t update);
// Mazars' tension and compression damages weighted by the principal
// stresses (laws 6, variant 1, and 9, variant 2).
void dammzm(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> e0, FView<double> s, const Tensor &eps,
            const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x, double y, double z,
            int32_t kind, int32_t update, int32_t variant, int32_t ndim);
// Positive and negative parts of n values.
void parsig(const double *s, double *sp, double *sm, int32_t n);
// Tension and compression weights of the principal stresses s through the
// normal block of s_mat; e receives the positive parts of their strains.
void alphas(const std::array<double, 3> &s, FView<double> s_mat, std::array<double, 3> &e, double &at, double &ac,
            double x, double y, double z, int32_t kind);
// Oliver's law on the energy norm of the effective stress (laws 7, 21).
void damoli(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> e0, FView<double> s, const Tensor &eps,
            const Tensor &deps, const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x,
            double y, double z, int32_t kind, int32_t update, int32_t ndim);
// Faria's law, tensile and compressive criteria (law 10).
void damfaria(Tensor &sigt, const Tensor &sig0, FView<double> d, FView<double> e0, FView<double> s, const Tensor &eps,
              const Tensor &deps, const Tensor &epse, double &crit, FView<double> p, FView<double> vari, double x,
              double y, double z, int32_t kind, int32_t update, int32_t ndim);
// The secant map of Faria's law: k6 (6 x 6) and, in plane stress, k3 (3 x 3)
// give the stress of an elastic strain with each principal strain scaled by
// the damage of its direction.
void split(FView<double> vari, FView<double> p, const Tensor &sig0, FView<double> k6, FView<double> k3, int32_t kind,
           int32_t ndim, int32_t mode);
// In-plane principal values sp (largest first), the rotated in-plane tensor
// sr and the projections p1, p2 (2 x 2 by columns) of the 11, 21, 12, 22
// terms of sig.
void dersig2d(const Tensor &sig, std::array<double, 2> &sp, std::array<double, 4> &sr, std::array<double, 4> &p1,
              std::array<double, 4> &p2);
// Damage of one masonry constituent (variants 1, 2, 4; 3 is refused): sigc
// its stress (made symmetric), r0 and tau the initial strength and the
// equivalent measure (given for variant 1, tau returned for 2 and 4), r and
// dam the threshold and damage (updated), s its compliance, p9 its nine
// parameters (ft, Gf, E, lc, nu, fc, Ac, Bc, ED_0); crit written only when
// report is 1; id the component, printed with errors.
void damage(Tensor &sigc, double r0, double &tau, double &r, double &dam, FView<double> s, double &crit,
            FView<double> p9, FView<double> vari, double x, double y, double z, int32_t kind, int32_t variant,
            int32_t report, int32_t id, int32_t ndim);

// ---------------------------------------------------------------------------
// Masonry damage (masonry_damage.cpp).

// Orthotropic damage of masonry at a point (variants 1, 2, 4 of damage laws
// 22, 26, 24; 3 refused): strain the total strain in the model's axes; the
// three component damages of vari words 20 to 22 grow by fixed-point passes;
// with a positive criterion on an update, the damage operators (words 34 to
// 45 and 80 to 84) and the stress are rebuilt.  work: 100 reals.
void zucchinidam(Tensor &stress, FView<double> p, const Tensor &strain, int32_t &error, int32_t &warning,
                 FView<double> work, FView<double> vari, int32_t kind, int32_t update, double &crit, double x, double y,
                 double z, int32_t ndim, int32_t variant, int32_t frame_kind);

} // namespace voran
