// The concrete-in-fire law of module BFEU at one point: a secant isotropic
// law whose modulus follows the magnitude of the volumetric mechanical
// strain (cubic rising branch to the peak, linear falling branch to
// failure, a residual modulus of 0.001 beyond) with the strength and the
// strains at peak and failure taken from temperature tables; and the two
// plain thermo-elastic laws that BFEU groups may use beside it.
//
// Components: inside `elastic` the six strains and stresses are ordered xx,
// yy, zz, xy, xz, yz with tensor shear strains (half the engineering
// shear).  The reduced forms take engineering shear strains: plane strain
// xx, yy, xy; axisymmetry rr, zz, rz, thetatheta; 3D xx, yy, zz, xy, xz, yz.
// `step22` returns xx, yy, xy, zz in 2D (rr, zz, rz, thetatheta in
// axisymmetry) and the caller's order in 3D.  Matrices are stored by
// columns.
//
// Units: temperatures in degrees Celsius (20 is the reference of the
// thermal strain and of the tables); strains dimensionless; stresses and
// moduli in the units of the group's word 2 (the strength fc at 20 degrees
// under law 6, Young's modulus under laws 1 and 7).  Material words: 1
// density (not read), 2 fc or E, 3 Poisson's ratio, 4 thermal expansion
// coefficient.  Law codes: 6 the fire law, 1 and 7 linear thermo-elastic,
// any other a zero modulus.  The aggregate (record bfeu) is read at every
// strength lookup.
//
// The helpers have generic names: they live in namespace voran::fire.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran::fire {

// Strength factor kc(T) of the aggregate of record bfeu (1 calcareous,
// any other value siliceous), strain at peak stress, strain at failure.
double xphi(double t);
double epsc(double t);
double epsu(double t);

// Secant modulus Es of the volumetric strain ev for the reduced strength
// fct and the strains epsc, epsu at the point's temperature; its derivative
// dEs/dev.  vprop: the material words (word 3, nu).
double young(double ev, double fct, double epsc, double epsu, FView<double> vprop);
double deriv(double ev, double fct, double epsc, double epsu, FView<double> vprop);

// The point update from the n x n gradient g of the current position (n 2
// or 3; mode 1 plane strain, 2 axisymmetry with ur and r in sig(1), sig(2)
// on entry, 0 in 3D): the six stresses into sig and the 6 x 6 tangent for
// tensor strains into dt (not symmetric in general).
void elastic(FView<double> dt, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t n,
             int32_t mode, int32_t law);

// The reductions for the element routines: 3 x 3 (plane strain), 4 x 4
// (axisymmetry, ur and r of the point given) and 6 x 6 (3D) tangents for
// engineering shear strains, and the stresses.
void step2(FView<double> d, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t law);
void step2a(FView<double> d, FView<double> sig, FView<double> g, double ur, double r, FView<double> vprop, double t,
            int32_t law);
void stp23d(FView<double> d, FView<double> sig, FView<double> g, FView<double> vprop, double t, int32_t law);

// The global shape-function derivatives dnx (NDIM per node) from the
// reference ones dn and the inverse Jacobian jinv (as `jac` returns it), and
// the gradient g (NDIM x NDIM) of the current position x + u.
void step1(FView<double> dnx, FView<double> g, FView<double> u, FView<double> dn, FView<double> jinv,
           FView<double> x, int32_t nno);
void stp13d(FView<double> dnx, FView<double> g, FView<double> u, FView<double> dn, FView<double> jinv,
            FView<double> x, int32_t nno);

// Stresses from total strains with engineering shears: n 2 with mode 1
// plane strain (eps xx, yy, gamma xy), mode 2 axisymmetry (eps4 the hoop
// strain), another mode no third strain; n 3 the six strains in the
// caller's order.  No tangent.
void step22(FView<double> sig, FView<double> eps, double t, FView<double> vprop, int32_t law, int32_t n,
            int32_t mode);

} // namespace voran::fire
