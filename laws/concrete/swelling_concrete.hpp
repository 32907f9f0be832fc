// Material model 107, the concrete of the swelling modules ALKA and RGIB:
// its small tables, the group census, the humidity functions, the damage
// factor of the modulus, and the kinetics of the reaction advance xi at one
// point over one time step.
//
// Group data (KPROP, VPROP of the group): KPROP(1) IMOD = 107, (2) INAT in
// 2D, (3) ILOIP the plasticity criterion, (4) ILOIV the viscosity law,
// (5) IDXCH the last slot of the chemical (or sulfate) block; in RGIB mode
// (6) ICHIM, (7) IHUM, (8) IANI, (9) IRET, (10) IENDO.  VPROP(1..3) density,
// modulus, Poisson's ratio; the criterion's and the law's reals; the
// chemical block TEMPO (degrees Celsius), TAUC, TAUL (in the module's time
// unit) [, ATT1, ATT2 under ICHIM 2]; in RGIB mode with IAAR 2 or 3 the
// sulfate block of 4 reals; then from IDXCH + 1 ALPHA and BETA, or under
// IHUM 2 SALPHA, SBETA, SGAMA, NALPHA, NBETA, NGAMA, ALPHA, BETA.
//
// The kinetics take IDX, the position in the whole model::vprop of the
// group's IDXCH slot, and temperatures in kelvin; h is the relative
// humidity (1 saturated).
#pragma once

#include "kernel/array.hpp"
#include "records/modules.hpp"

#include <cstdint>

namespace voran {

// Reals of classical model imod used inside model 107, its three elastic
// reals included (0 for a model not offered and for imod outside 1 to 120).
int32_t jalka(int32_t imod);
// Chemical reals of kinetic law loicoe in ALKA mode (3 for law 1, else 0).
int32_t kalka(int32_t loicoe);
// Chemical reals of chemical law ichim in RGIB mode (3, 5, else 0).
int32_t krgib(int32_t ichim);
// n107: the element groups of model 107; nvisc: the groups with a viscosity
// law (KPROP(4) not 0), whatever their model.
void cal107(FView<int32_t> kprop, int32_t &n107, int32_t &nvisc);

// Humidity factors of the characteristic time, the latency time and the
// swelling amplitude, and the threshold power law ((h - s)/(1 - s))^n above s.
double fc(double h);
double fl(double h);
double fy(double h);
double fhp(double h, double s, double n);

// The reaction damage factor of the modulus, 1 - dmax (1 - exp(-kend xi));
// the modulus and the threshold do not enter it.
double fyoung2(double modulus, double xi, double threshold, double kend, double dmax);

// Rate divisors D(xi) of the rate form at temperature t: eida in ALKA mode
// (humidity coupling 1), caleida in RGIB mode (coupling IHUM = KPROP(7),
// reaction kind iaar).
double eida(int32_t loiaff, int32_t loicoe, double xi, double t, FView<double> vprop, int32_t idx, double h);
double caleida(int32_t loiaff, int32_t loicoe, double xi, double t, FView<double> vprop, FView<int32_t> kprop,
               int32_t idx, double h, int32_t iaar);

// The advance over a step of length dt from xi0: xi1 at its end and
// dxi = xi1 - xi0.  kinchemoel: ALKA mode; kinchemoe2: RGIB mode, chemical
// law 1; both integrate the rate form in sub-steps of at most TAUC / 10.
// kinchem: RGIB mode, chemical law 2, the closed form at the current time
// dynir.time and at dynir.time - dt.
void kinchemoel(int32_t loiaff, int32_t loicoe, double dt, double t, double xi0, double &xi1, double &dxi,
                FView<double> vprop, int32_t idx, double h);
void kinchemoe2(double dt, double t, double xi0, double &xi1, double &dxi, FView<double> vprop,
                FView<int32_t> kprop, int32_t idx, double h, const Aar &switches, int32_t loiaff, int32_t loicoe);
void kinchem(double dt, double t, double xi0, double &xi1, double &dxi, FView<double> vprop, FView<int32_t> kprop,
             int32_t idx, double h, const Aar &switches);

} // namespace voran
