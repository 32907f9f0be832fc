// The element side of module VUDI: the residual and stress update that the
// consolidation families 41 and 42 hand back under the option codes 50, 51
// and 74 (rscsnl), and the parameter vector of the constitutive routines
// (trsvpm).
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Capacities of rscsnl's fixed tables: point stresses (27 points of 6
// components), the packed state handed to the constitutive pass (stresses,
// plastic strains, up to 99 variables and model 28's kinematic state of 27
// points) and the element's
// integration record.  VUDI checks them when it starts.
inline constexpr int32_t kRscsnlStresses = 162;
inline constexpr int32_t kRscsnlState = 2 * kRscsnlStresses + 99 * 27 + 27 * 27;
inline constexpr int32_t kRscsnlRecord = 10000;

// The internal variables a point keeps in VUDI's element state: tvplas word
// 1 (the largest tally of the groups, the toolbox's plastic indicator
// included), at least the four scalars of the classical laws.
int32_t vudi_point_variables();
// The words a point keeps after them for the kinematic state of material
// model 28, when a group of the model has it (kKinematicWords), else 0.
int32_t vudi_kinematic_words();

// Stops the run (ertblo, message 801) when the model's largest element does
// not fit rscsnl's tables: pint word 1 points of NSIG stresses, the packed
// state and the integration record of pint word 3 values.
void check_rscsnl_capacity(int32_t ndim);

// The element residual of a consolidation element (c: the family's call,
// ndimf 2 or 3).  ICOD 50: c.vfe = the integral of B-transpose times the
// given point stresses; 51: the constitutive update (mode 1) of the
// displacement increment c.vdle (its first idle words; the total
// displacements, which the law takes for the strain reached, in the next
// idle) and c.vfe = the integral of B-transpose times (stresses handed to
// the law - stresses it returned); 74: the
// constitutive initialisation (mode 4), c.vfe untouched.  Groups of the
// creep models 124 and 125 relax the returned stresses by the step's creep
// under option 51 at the first iteration (relax_creep).  Head entries of
// c.vfe only change sign.  c.vpts (point results, 2 NSIG a point) and
// c.vlong (state vector, pinl words) are updated in place; cont word 1 is
// 2 NSIG pint(1) afterwards.
void rscsnl(ElementCall &c, int32_t ndimf);

// Whether option icod of a consolidation element of type `type` (group
// properties kprop) writes no shared record, so that elements may run it
// side by side on threads: options 50 and 51 of families 41 and 42 under a
// law that ctmcnl runs so (not the creep models), once the family has set
// `plas` word 1 to 1 and `cont` word 1 is 2 NSIG pint(1).
bool vudi_pass_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod);

// The creep relaxation of the step at the npi points of a group of the
// creep models 124 and 125: the corrections of the creep law (parameters p,
// as trsvpm gives them) computed from the stresses s (nsig a point, packed)
// are taken off s.  rscsnl applies it under option 51 at the first
// iteration of a step, to the stresses the constitutive update returned, so
// that the step's creep enters once: the relaxed stresses are stored, and
// their difference to the law's elastic prediction, which the element vector
// integrates, carries the creep forces into the residual.
void relax_creep(FView<int32_t> kprop, FView<double> p, FView<double> s, int32_t nsig, int32_t npi);

// The 100 material parameters p of model imod from the group's real
// properties vprop: all 100 for the toolbox (10000); for a classical model
// its reals as a solid group of the same record holds them
// (solid_parameters, with the problem kind inat and the plane-stress
// thickness); 21 for the creep model 124 in 2D; the rest 0 (all of them for
// an unknown model or dimension).
void trsvpm(int32_t imod, int32_t inat, double thickness, FView<double> vprop, FView<double> p, int32_t ndimf);

} // namespace voran
