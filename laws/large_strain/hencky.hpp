// Material model 74 of the large-strain solids: an exponentiated Hencky
// energy in the principal logarithmic stretches of b = F F^T with an
// exponentially stiffening fibre, giving the Kirchhoff stress and the
// spatial tangent at one point.  The law keeps no state.
//
// Group reals: 2 kappa (bulk), 3 mu (shear), 4 k-hat (volumetric exponent),
// 5 k (deviatoric exponent), 6 k1 (fibre stiffness), 7..9 the initial fibre
// direction (8 words in 2D, the third component then 0).  The direction is
// normalised at every call; a zero direction means no fibre.
//
// Six-vectors inside the law are ordered xx, yy, zz, xy, xz, yz (xz before
// yz); stresses are tensor components, the tangent acts on engineering
// shear rates.  Matrices are by columns.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Spectral decomposition of the symmetric 3 x 3 b (not modified) by the
// cyclic Jacobi sweeps of jacobi3: the eigenprojections p_i = n_i n_i^T
// (3 x 3), the same as six-vectors p_iv, the pair products s_ijv, the
// stretches lambda (square roots of the eigenvalues, descending) and
// j = sqrt(q1 q2 q3).  Without convergence in 50 sweeps the rotation count
// and "TROP D ITERATIONS DANS JACOBI" go to the screen and the run stops
// (status 1) naming the element of record assmie and `point`.
void jacobi3b(FView<double> b, FView<double> p1, FView<double> p1v, FView<double> p2, FView<double> p2v,
              FView<double> p3, FView<double> p3v, FView<double> s12v, FView<double> s13v, FView<double> s23v,
              FView<double> lambda, double &j, int32_t point = 0);

// Principal Kirchhoff stresses tau(3) from the logarithmic strains eps(3).
void sigexp(FView<double> tau, FView<double> eps, FView<double> vprop);
// Their derivatives c (3 x 3) with respect to the logarithmic strains.
void tmodexp(FView<double> c, FView<double> eps, FView<double> vprop);

// Kirchhoff stress s6 (6) and tangent d6 (6 x 6) for the deformation
// gradient f (ndim x ndim).  kind 2 (axisymmetry, ndim 2): s6(1) and s6(2)
// carry u_r and R on entry, and F33 = (u_r + R) / R.  j receives the J of
// the decomposition.  det F <= 0 stops the run (status 1) naming the
// element of record assmie and `point`; in an equilibrium pass of GTEP
// (option 246) it is noted in record inverted_point instead, with zero
// stress and tangent, for the module to end the step as diverged.
void exphnk(FView<double> d6, FView<double> s6, FView<double> f, double &j, FView<double> vprop, int32_t ndim,
            int32_t kind, int32_t imod, int32_t point = 0);
// The stress part of exphnk alone: 2D (xx, yy, xy, zz), 3D the six-vector.
// The fibre term only under model 74.
void expstrs(FView<double> s, FView<double> f, double &j, FView<double> vprop, int32_t ndim, int32_t kind,
             int32_t imod, int32_t point = 0);

// The adapter of the element routines by stress-vector size nsig: 3 plane
// strain (xx, yy, xy), 4 axisymmetry (xx, yy, xy, zz hoop; words 1 and 2
// carry u_r and R on entry), 6 3D.  d: nsig x nsig.  Another model than 74
// gives zeros.
void stp2gtep(FView<double> d, FView<double> stress, FView<double> f, double &j, FView<double> vprop, int32_t nsig,
              int32_t imod, int32_t point = 0);

} // namespace voran
