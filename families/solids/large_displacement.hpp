// Large-displacement point laws of the solid families under module GDEF.
//
// Tensors are 3 x 3 by columns (laws/classical/classical.hpp); stresses are
// Cauchy stresses of the current configuration, strains Green-Lagrange
// strains of the initial one, tension positive, units those of the data.
// A failed correction sets the plastic-failure flag, record gpla word 5.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// Passes allowed to the correction loops that have no natural bound; the
// last one without convergence counts as a plastic failure.  A variable so
// that a test can force the bound on a point that needs more passes.
inline int32_t large_displacement_passes = 100;

// Relative criterion value r = sqrt(2) F / (|P| + sqrt(2) Q) of stress s.
// At a zero stress r is 0 for F <= 0 (elastic) and undefined for F > 0;
// ok is false there and whenever F or r is not finite.
double relative_criterion(double f, const Tensor &s, bool &ok);

// Cauchy stress of the deformation gradient f and the plastic
// Green-Lagrange strain ep (St Venant-Kirchhoff on the elastic part).
void sigma2(FView<int32_t> kprop, FView<double> vprop, const Tensor &f, Tensor &s, const Tensor &ep, int32_t mode);

// The return of a point to its criterion's surface from the stress s, with
// the hardening value a it starts from: the law's own steps (its multiplier
// of a mode-1 call, the stress less (DLAM / 2G) C:DG), each cut back to the
// surface by regula falsi when it carries the point inside; a moves with the
// flow of each step as the law moves it, and only so.  t is the criterion's
// second tensor; with plastic_strain it takes the plastic strain of each
// step.  On return f is the criterion value of s and plastic tells whether
// a step was made.  False on a plastic failure (record gpla word 5 set): a
// value that is not finite, a law that gives no step, no end within the
// bound of passes.
bool return_to_surface(FView<double> vprop, FView<int32_t> kprop, Tensor &s, Tensor &t, bool plastic_strain,
                       double &a, double &f, bool &plastic);

// The law's plastic terms at a point of its surface (stress sig, hardening
// value a, the criterion's second tensor t): the gradients DF and DG and the
// hardening modulus H of its multiplier, DLAM = 2G F / (DF : C : DG + H),
// as the law's own step hardens the point.  Taken at the stress pushed out
// of the surface along C:DG by 1 % of the stress (up to 16 %), where the
// step is defined.  False when the law gives none there.
bool law_plastic_terms(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a,
                       Tensor &df, Tensor &dg, double &h);

// The sub-steps the plastic part of an increment is cut into, from the
// relative criterion value r of its trial: about 1 % of excess over the
// surface each, r / 1 % between 1 and 1000.  A count that is not whole is
// taken as the results of n and n + 1 sub-steps blended with the weight w
// of its fraction, so that the stress is a continuous function of the
// increment, as Newton's iterations need.
struct Substeps {
    int32_t n = 1;
    double w = 0.0;
};
Substeps plastic_substeps(double r);

// The stress of an increment ds from the stress start (hardening value a,
// the criterion's second tensor t): elastic when the trial start + ds is
// within the surface; otherwise elastic up to the surface of the start (the
// fraction of ds found by regula falsi), then the rest in sub-steps, each
// returned by return_to_surface, about 1 % over the surface each.  s the
// stress, f its criterion value, plastic whether a step was made; false on
// a plastic failure (record gpla word 5 set).
bool plastic_increment(FView<double> vprop, FView<int32_t> kprop, const Tensor &start, const Tensor &ds, Tensor &t,
                       bool plastic_strain, double &a, Tensor &s, double &f, bool &plastic);

// Plastic correction of the total Lagrangian formulation (see the file).
void placor(FView<int32_t> kprop, FView<double> vprop, const Tensor &fn, const Tensor &f, Tensor &s, double &ft,
            Tensor &sr, const Tensor &epn, Tensor &ep, double an, double &a);

// Stress update of the large-strain formulation (see the file).
void model2(FView<double> vprop, Tensor &s, Tensor &ep, const Tensor &m, const Tensor &de, const Tensor &sp,
            FView<int32_t> kprop, double &f, double &a, int32_t &flag, double j, double jh);

} // namespace voran

namespace voran {

// Displacement gradient of one point: option code 77 the
// small-strain tensor, otherwise the deformation gradient I + H; in
// axisymmetry F33 also gets u_r / r.  in_off and dn_off are the point's
// offsets in vn and vdn (from 0); icod is record rgdt word 1.
void calgra(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> vn, FView<double> vdn, Tensor &f,
            int32_t ndim, int32_t in_off, int32_t dn_off, int32_t n, int32_t icod);

// Stress pass of one element at option codes 77 to 80 (77 + KF): sigma0,
// sigma1, the stop of the updated Lagrangian formulation, stress.  The
// element's plastic mask goes to record gpla word IE + 6.
void contgd(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t ie,
            int32_t n, int32_t npg, int32_t ndof, int32_t icod);
void sigma0(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t n,
            int32_t npg, int32_t ndof, int32_t icod);
void sigma1(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t ie,
            int32_t n, int32_t npg, int32_t ndof, int32_t icod);
void stress(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t n,
            int32_t ndof, int32_t npg, int32_t icod);

} // namespace voran

namespace voran {

// Geometric stiffness of the current stresses added to K (ndof x ndof by
// columns, rows ordered by direction): the node block of int dN^T sigma dN
// on every direction's upper triangle, times the thickness in plane stress
// (inat 3), over 2 pi r with the hoop term of the radial block in
// axisymmetry (inat 2).  ns stress-matrix entries from str components per
// point; vn the shape functions of the points.
void ksigis(FView<double> k, FView<double> x, FView<double> wt, FView<double> vn, FView<double> dn, FView<double> sig,
            int32_t ndof, int32_t ndim, int32_t ns, int32_t str, int32_t n, int32_t npg, int32_t inat,
            double thickness);

} // namespace voran

namespace voran {

// Elastoplastic moduli of GDEF's tangent in the block layout of the
// stiffness routines (2D: 16 values per point, 25 in axisymmetry; 3D: 81),
// rebuilt from E and nu, reduced at the points whose bit is set in mask
// (shifted right by npg bits on return); ld the values per point.  In 2D
// points of models outside 11 to 14 and points of zero deviator keep the
// elastic moduli; in 3D a plastic point takes its own law's moduli, with
// its hardening (the point's state from the element's state vector vlong
// of element ie, gdef_point_state).
void cald1a(FView<double> d, FView<double> thk, FView<double> vprop, int32_t inat, FView<int32_t> kprop, int32_t &ld,
            int32_t &mask, FView<double> sig, int32_t npg);
void cald2a(FView<double> vprop, FView<double> sig, FView<int32_t> kprop, int32_t &mask, FView<double> d,
            int32_t &ld, int32_t npg, FView<double> vlong, int32_t ie);

// The hardening value a and the criterion's second tensor t of point p of
// element ie as GDEF keeps them: under the total Lagrangian formulation the
// value of table 4 of record bk2 (the state the stress pass reached) and no
// tensor; otherwise the words of the element's state vector vlong.
void gdef_point_state(FView<double> vlong, int32_t ie, int32_t p, int32_t ndim, double &a, Tensor &t);

// The moduli of the current configuration under the total Lagrangian
// formulation, whose stresses are sigma = F S F^T / J with S = C : E: the
// tangent of sigma takes c_ijkl = F_iI F_jJ F_kK F_lL C_IJKL / J.  Adds c - C
// of the elastic moduli eel (eel_stride values a point, 0: the same for
// every point) to the point moduli d (16, 25 in axisymmetry, or 81 values a
// point), so that a plastic reduction already in d stays as it is; F of
// point p of element ie from table 1 of record bk2, none (zeros) before the
// first stress pass.
void push_forward_moduli(FView<double> d, FView<double> eel, int32_t eel_stride, int32_t ndim, bool hoop, int32_t ie,
                         int32_t npg);

} // namespace voran
