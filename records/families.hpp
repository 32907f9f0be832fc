// Shared records of the element families.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Multilayer-shell management, raised by the shell group readers.
struct Gescoq {
    int32_t nonlinear = 0; // word 1: 1 once a group with a non-linear layer law is read
    int32_t sizing = 0;    // word 2: sizing figure that raises pint word 1
    int32_t npg_layer = 0; // word 3: largest number of integration points in one layer
    int32_t nnode = 0;     // word 4: largest node count of a multilayer element
};
inline Gescoq gescoq;

// The largest number of layers of the multilayer groups read so far, with
// which every multilayer group reader sizes the element result table.
struct MultilayerSizing {
    int32_t ncou_max = 0;
};
inline MultilayerSizing multilayer_sizing;

// 1 when a group of multifibre or prestressed beams exists.
struct Gespou {
    int32_t value = 0; // word 1
};
inline Gespou gespou;

// The largest number of layer or fibre values of an element (a multifibre
// beam: 6 per fibre), raised by the group readers.
struct Couche {
    int32_t value = 0; // word 1
};
inline Couche couche;

// The point counter of the fibre and 4-node layer updates of the impact
// module.
struct Jeje {
    int32_t word1 = 0; // word 1
    int32_t point = 0; // word 2: the fibre (or 4-node layer) point being updated
    int32_t imat = 0;  // word 3: the model number of the 4-node layer being updated
};
inline Jeje jeje;

} // namespace voran

namespace voran {

// The Fourier-harmonic loading being computed, set by the routines of
// family 11.
struct Axis {
    int32_t harmonic = 99; // word 1: harmonic number (99: not fixed yet)
    int32_t symmetry = 1;  // word 2: its symmetry indicator
};
inline Axis axis;

} // namespace voran

namespace voran {

// 1 while a time-stepping diffusion module assembles its step matrix (and
// the residual of the first pass of an attempt), 0 otherwise; read by the
// diffusion elements of family 10.
struct Spg {
    int32_t value = 0; // word 1
};
inline Spg spg;

} // namespace voran

namespace voran {

// Storage coefficient of the aquifer layer that holds the head at each
// integration point (at most 16), left by the layered-aquifer law for the
// capacity of the same element.
struct Aknap {
    FArray<double> values = FArray<double>(16);
};
inline Aknap aknap;

// Parameters of the porosity-driven diffusion law D = exp(CDIFF1 p -
// CDIFF2) of the leaching models 90 and 96; one pair for the model, the
// last group that reads them decides.
struct Cfdiff {
    double cdiff1 = 0.0; // word 1
    double cdiff2 = 0.0; // word 2
};
inline Cfdiff cfdiff;

} // namespace voran

namespace voran {

// Scales of the consolidation unknowns.
struct Cock {
    double emax = 0.0;  // word 1: largest Young's modulus of the consolidation groups read so far
    double kmax = 0.0;  // word 2: largest permeability term of those groups
    double scale = 0.0; // word 3: scaling factor of the head unknowns, set by the consolidation modules
};
inline Cock cock;

// Slot of the water unit weight among the real properties of a
// consolidation group of material model IMOD: word IMOD for the 2D family
// 41, word 125 + IMOD for the 3D family 42 (0: the model has no slot).
struct Rggw {
    FArray<int32_t> word = FArray<int32_t>(250); // words 1-250
};
inline Rggw rggw;

} // namespace voran

namespace voran {

// Records of the thermo-poro-mechanical families 45 to 47, shared with the
// poromechanics modules.

// Time step of the running poromechanics step, set by the module.
struct Pas {
    double dt = 0.0;    // word 1: step length
    double theta = 0.0; // word 2: weight of the time scheme
};
inline Pas pas;

// Time-scheme code (0 to 3) of the running poromechanics module.
struct Meth {
    int32_t code = 0;   // word 1
    int32_t nincr1 = 0; // word 2: NINCR + 1, the values of RODO's option TIM
};
inline Meth meth;

// Self-weight load of the coupled families.
struct Gravi {
    double g[3] = {0.0, 0.0, 0.0}; // words 1-3: body force of the self-weight case over the density
    double factor = 0.0;           // word 4: its multiplier at the current time
    double increment = 0.0;        // word 5: the multiplier's increment over the step
    // The multiplier at the first time, which the solid rows take besides
    // the increment at the first step from an unloaded start (0 otherwise).
    double first = 0.0;
};
inline Gravi gravi;

// Load case that carries the self weight (0: none).
struct Poids {
    int32_t load_case = 0; // word 1
};
inline Poids poids;

// Range of |G_1 - G_2| over the points of the current iteration (words 1
// and 2) and of the previous one (words 3 and 4), kept by calmu.
struct Comu {
    double range[4] = {0.0, 0.0, 0.0, 0.0};
};
inline Comu comu;

// The iteration counter (bfgs word 1) calmu last saw.
struct Bfgs1 {
    int32_t iter = 0; // word 1
};
inline Bfgs1 bfgs1;

// Non-linear state values of the coupled families: four blocks of
// cont word 1 values per element, four of cont word 2 per point.
struct Vnli {
    int32_t per_element = 0; // word 1
    int32_t per_point = 0;   // word 2
};
inline Vnli vnli;

// Time-step control of the poromechanics modules: words 1 and 2 start at the
// span of the time table plus 1 (set by the modules), word 3 at 0 (1.5 with
// the adaptive-step option).
struct Gtmp {
    double dt0 = 0.0;    // word 1: initial step of an interval (also the time tolerance)
    double dtmax = 0.0;  // word 2: largest step
    double growth = 0.0; // word 3: largest growth factor of a step
};
inline Gtmp gtmp;

// Admissible variations over one step (VARD, VARP, VART; <= 0: class off).
struct Varmp {
    double v[3] = {0.0, 0.0, 0.0}; // words 1-3: displacement, pressure, temperature
};
inline Varmp varmp;

// Convergence criterion of MPNL: 1 maximum norm, otherwise quadratic.
struct Cconv {
    int32_t criterion = 0; // word 1
};
inline Cconv cconv;

// QMAX, the largest acceptable convergence rate.
struct Qconv {
    double qmax = 1.0; // word 1
};
inline Qconv qconv;

// Ratios of the last convergence test of the coupled modules.
struct Ratimp {
    double r[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}; // words 1-3 ratios; 4-6 per-class measure kept for the rate
};
inline Ratimp ratimp;

// Coefficients M1 to M8 of calck (filled by no operation).
struct Calckm {
    double m[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}; // words 1-8
};
inline Calckm calckm;

} // namespace voran
