// The concrete law of module MCCB at one integration point: material model
// 58 (imposed thermal, hydration and expansion strain, chemical damage,
// creep by up to three Kelvin units, Drucker-Prager plasticity with a
// viscous regularisation) and material model 59 (von Mises plasticity with
// linear hardening), with the deformation gradient of the point and the
// mapping to the element's components.
//
// Components: the law works on six, in the order xx, yy, zz, xy, xz, yz
// (xz before yz).  Strains, plastic and Kelvin strains are tensor components
// (shears are half the engineering shears); the 6 x 6 tangent (by columns)
// relates the stress to the strain with engineering shears.  Units: those of
// the model's data; temperatures in degrees Celsius, activation constants in
// kelvin, times in the unit of the step length `visela.dt`.
//
// Point state: 60 reals per point, point IPG at words 60 (IPG - 1) + 1 to
// 60 IPG of the element's state array; words 1..30 the start of the
// increment (only read), words 31..60 its end (written at every call).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// DNDX (NDIMF per node) from the reference derivatives DNDXI and the inverse
// Jacobian JINV (NDIMF x NDIMF by columns); F (NDIMF x NDIMF by columns) the
// gradient of x + u.  NDIMF other than 2 or 3: nothing is done.
void stp1mccb(FView<double> dndx, FView<double> f, FView<double> u, FView<double> dndxi, FView<double> jinv,
              FView<double> x, int32_t ndimf, int32_t nno);

// The point law for point ipg, mapped to the element's nstr components
// (3 plane strain xx, yy, xy; 4 axisymmetry xx, yy, xy, zz, with u and r in
// sig(1), sig(2) on entry; 6 in 3D): d nstr x nstr by columns, sig nstr.
void stp2mccb(FView<double> d, FView<double> sig, int32_t ipg, FView<double> f, double t, double xi, double xi0,
              double q, FView<double> vprop, FView<double> v, int32_t nstr, int32_t imod, int32_t nk);

// Model 58: d6 the 6 x 6 tangent, sig6 the stresses (sig6(1..2) carry u and
// r on entry when kind is 2).  t the temperature change, xi and xi0 the
// current and initial hydration degrees; q is not used.  kind 1 plane strain
// or 3D, 2 axisymmetry.  imod other than 58: zero tangent and stresses.
void prsmccb(FView<double> d6, FView<double> sig6, int32_t ipg, FView<double> f, FView<double> vprop,
             FView<double> v, double t, double xi, double xi0, double q, int32_t ndimf, int32_t kind, int32_t imod,
             int32_t nk);

// Model 59, von Mises with linear hardening; arguments as for prsmccb.
void prsplst(FView<double> d6, FView<double> sig6, int32_t ipg, FView<double> f, FView<double> vprop,
             FView<double> v, int32_t ndimf, int32_t kind);

// The output stresses of point ipg from its committed state (words 1..30):
// sig (xx, yy, xy, zz) when ndimf is 2 (u and r in sig(1), sig(2) on entry
// when kind is 2), (xx, yy, zz, xy, xz, yz) when ndimf is 3; q is not used.
void hkstrss(FView<double> sig, int32_t ipg, FView<double> f, FView<double> vprop, FView<double> v, double t,
             double xi, double xi0, double q, int32_t ndimf, int32_t kind, int32_t imod, int32_t nk);

// The expansion chi at the end of a step from chi0 at its start, the
// reaction time a at its end and its increment da, the normalised hydration
// xin and the temperature change t (xi is not used): the backward-Euler
// root between chi0 and the asymptote.  Stops with message 204 when it is
// not found in 50 Newton steps.
void evlchi(double &chi, double chi0, FView<double> vprop, double a, double xi, double t, double da, double xin);

// d = max(d0, 1 - exp(-kd <chi - chid>)): the damage never decreases.
void chdmg(double &d, double d0, double chi, double chid, double kd);

// Norm of the n components of s, the fourth on counted twice (the shears of
// a symmetric tensor); the plain norm for n < 4.
void getthenorm(double &res, FView<double> s, int32_t n);

} // namespace voran
