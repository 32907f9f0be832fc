// Material model 105, the hydrating-concrete law of the solid families: its
// parameter tables, the ageing laws of the modulus and the strengths, the
// tabulated ageing factor, the elastic and elastoplastic point matrices and
// the constitutive corrections of one integration point (plasticity,
// visco-elastic law 57, visco-plastic law 59).
//
// Group data (KPROP, VPROP of the group): KPROP(1) IMOD = 105, KPROP(2)
// INAT (2D: 1 plane strain, 2 axisymmetry, 3 plane stress), KPROP(3) ILOIP
// the plasticity criterion (0 none), KPROP(4) ILOIV the viscous law (0 none,
// 57 visco-elastic, 59 visco-plastic), KPROP(5) NCT = NP + NV + 3; VPROP(1)
// density, (2) E0 the modulus of the hardened concrete, (3) Poisson's ratio,
// (4..3+NP) the criterion's parameters, (4+NP..NCT) the viscous law's,
// (NCT+1) thermal expansion, (NCT+2) shrinkage, (NCT+3) the hydration
// threshold h0, (NCT+4) the initial hydration degree.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// Real parameters of law or model k (the three elastic words included);
// 0 for a law that model 105 does not offer and for k outside 1 to 120.
int32_t jmexo(int32_t k);
// Start NC of the ageing block of a group whose model keeps no count of its
// own (expansion, shrinkage and threshold at NC + 1, + 2, + 3): JMEX of the
// model, for model 108 the place of its coupling values (after the
// interface strength pair when KPROP(4) = 2).
int32_t jmex_block(FView<int32_t> kprop);
// Start NC of the ageing block of a group as its elastic matrix reads it
// (threshold h0 at NC + 3): KPROP(5) for models 105 and 107, else
// jmex_block; 0 for a model whose modulus does not age.
int32_t ageing_block(FView<int32_t> kprop);
// Positions in the parameter vector of the two strengths of criterion k
// that grow with the strength ratio; 0 when none (and outside 1 to 100).
int32_t jpex1(int32_t k);
int32_t jpex2(int32_t k);

// Ratio of the modulus at hydration degree h to E0 (threshold h0).
double fyoung(double e0, double h, double h0);
// Ratio of the strengths at hydration degree h (threshold h0).
double fretra(double h, double h0);
// Value at xv of the table of n points (x(k), y(k)), never above cap.
double fhyd(int32_t n, FView<double> x, FView<double> y, double xv, double cap);
// The tabulated factor at every node when IYOU = 2: valph holds the current
// values (1..NNT) and the running cap (2 NNT + 1..3 NNT), vdalph the
// increments (cleared), vteta the abscissas; at step 0 the factor is 1.
void deshyd(FView<double> valph, FView<double> vdalph, FView<double> vteta, int32_t istep);
// n105: the groups of model 105 or 119; nvis: the groups with a viscous law.
void cal105(FView<int32_t> kprop, int32_t &n105, int32_t &nvis);

// Elastic matrix of point ipg at hydration degree hyd, m x m by columns at
// d(m m (ipg - 1) + 1) (m = 3 plane, 4 axisymmetric, 6 in 3D).
void matdc(int32_t ipg, double hyd, FView<double> vprop, FView<double> d, FView<int32_t> kprop);
// Elastoplastic tangent of a plastic point, written like matdc: sig the
// stress, eps the point's second tensor, kappa the hardening variable (not
// advanced), hyd the hydration degree; the two unnamed values are not used.
void matdct(int32_t ipg, const Tensor &sig, const Tensor &eps, double, double kappa, double, double hyd,
            FView<double> vprop, FView<double> d, FView<int32_t> kprop, int32_t ndimc);

// The point's current parameters chi (20 reals: VPROP with the aged modulus
// and strengths) and the criterion code pair icode (ILOIP, INAT).
void ecrchi(FView<double> vprop, FView<double> chi, FView<int32_t> kprop, FView<int32_t> icode, double hyd,
            int32_t iloip, int32_t iyou);

// Constitutive corrections of one point.  s1, s3, s5 the point's tensor
// state blocks, sig its working stress, deps its strain; q1 the first scalar
// (criterion value of the trial state for cpmexo, accumulated viscoplastic
// multiplier for cvpexo), kappa the hardening variable, temp the temperature
// in degrees Celsius, hyd the hydration degree; iopt 5 in the start-of-step
// pass; ipla set to 1 when the point needed a correction.
void cpmexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &q1, double &kappa, double temp, double hyd, int32_t ndimc, int32_t iopt, int32_t &ipla);
void cveexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &deps, Tensor &s5, FView<double> vprop,
            FView<int32_t> kprop, double &q1, double &kappa, double temp, double hyd, int32_t ndimc, int32_t iopt,
            int32_t &ipla);
void cvpexo(Tensor &s1, Tensor &sig, Tensor &s3, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &q1, double &kappa, double temp, double hyd, int32_t ndimc, int32_t iopt, int32_t &ipla);

} // namespace voran
