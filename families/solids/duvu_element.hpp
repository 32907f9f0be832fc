// The element-level routines of module DUVU that the solid families call
// back: the constitutive pass over the integration points of one element
// (ctmcnl, with correnf for the reinforced soil of material model 43) and
// the residual passes of the option codes 50 to 54 (rsmcnl, and the
// swelling and imposed-strain residuals rsgonf and rsdefi of the toolbox).
//
// Stress vectors per point: xx, yy, xy, zz in 2D, xx, yy, zz, xy, yz, xz
// in 3D (NCS = 4 or 6 values, tensor shears), point after point.  The state
// vector of an element (vnoli) holds, with c = `cont` word 1, P = `plas`
// word 4 and NVP = `tvplas` word 1:
//   words 1 to c          block 1, the start stresses SIG0 of the points;
//   words c+1 to 2c       block 2, the second tensor T2 of the laws;
//   word 2c + (k-1)P + i  the stored scalar Sk of point i (k = 1 to 4);
//   from 2c + NVP P + 1   the 27 words of the kinematic state of each point
//                         of material model 28, point after point.
// Its first `pinl` words are stored between passes; the residual loop puts
// the element's total nodal displacements after them.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The kinematic state of material model 28: 27 words per point.
inline constexpr int32_t kKinematicWords = 27;
// The words of the state vector before the kinematic states.
int64_t kinematic_state_offset();
// Whether one of the ngrpe groups (integer properties kprop, NCG each) uses
// material model 28, so that the state vectors hold its kinematic states.
bool kinematic_state_needed(FView<int32_t> kprop, int32_t ngrpe);

// Constitutive pass over the npg points of one element (weights w of the
// points, shape functions vn and derivatives vdn): the strain increment
// from vdle and the total strain from `total` (NDIM values per node each),
// the law of the group's material model (kprop(1)) from the point's stored
// state, SIG written to vcone always and the state to vnoli when kpass is 1
// or 4 (0: the state is left as it was read).  Under imet 3 the law starts
// from the current stresses.  nonlinear is set to 1 when the response of the
// element is non-linear (always for the procedures other than 0), left
// otherwise.  A material model outside 1 to 100 other than 10000 stops
// (status 1001).
void ctmcnl(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vdle, FView<double> total,
            FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t kpass, int32_t nnel, int32_t npg, int32_t icod, int32_t imet, int32_t &nonlinear);

// ctmcnl on a state vector whose stress blocks hold nsig values (the
// layout of VUDI's packed state), which ctmcnl takes from `cont` word 1.
// The classical models only: the toolbox reads the layout from `cont`.
void ctmcnl_in_layout(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vdle,
                      FView<double> total, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vprop,
                      FView<int32_t> kprop, int32_t ndim, int32_t kpass, int32_t nnel, int32_t npg, int32_t icod,
                      int32_t imet, int32_t &nonlinear, int32_t nsig);

// Whether the constitutive pass of an element whose group has material
// model imod (problem kind inat in 2D) writes no shared record under method
// imet, so that elements may run it side by side on threads: the elastic
// models 1 to 9 and the criteria 10 to 15, 17 to 25, 34, 37, 39, 42, 45 and
// 50 (procedure 0), except where the 2D plastic correction of plane stress
// or of the first-axis state under IMET 2 sets the iteration flag of record
// iterlo for the elements after it, and the non-linear elastic models 76,
// 88, 90, 91 and 98 (procedures 2, 5 and 3).
bool ctmcnl_on_team(int32_t imod, int32_t inat, int32_t ndim, int32_t imet);
// The same for the passes of option codes 50 to 54 and 75 of the solids of
// families 1 and 2 (element type `type`, group properties kprop): no
// infinite element, no inclusions, no toolbox group.
bool duvu_pass_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod, int32_t imet);

// Inclusions of material model 43 (real property 7 their number of
// families, 1 or 2).  iopt 1 saves the scalars S2 and S4 of the npg points
// into `saved` (2 npg reals); iopt 2 adds to the stresses `sig` (NCS per
// point) the stress the inclusions carry along their directions (`calren`).
// Any other iopt stops the run.
void correnf(FView<double> sig, FView<double> saved, FView<double> vcore, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vn, FView<double> vnoli, int32_t npg, int32_t nnel, int32_t ncs1, int32_t npgmax,
             int32_t ndim, int32_t imet, int32_t iopt);
// Adds to one point's stresses (NCS values from sig(1)) the uniaxial stress
// `force` along the direction of inclusion family j of the description ren
// (angles in degrees at ren(3j - 1) and, in 3D, ren(3j)).
void inclusion_stress(FView<double> sig, FView<double> ren, int32_t j, double force, int32_t ndim);

// The element's total nodal displacements that the residual loop put after
// the first `pinl` words of its state vector (NNEL x NDIM values), turned
// from the nodes' frames to the global axes like vdle.
FArray<double> duvu_total_displacements(const ElementCall &c, int32_t ndim);

// The residual passes of the option codes 50 to 54 on the element of call c
// (its arrays, counts, frames and ICOD): into `out` (NDLE reals, cleared
// first) the integral of B-transpose times the stress quantity of the
// method imet, in the nodes' frames.  rsmcnl: the constitutive pass (total:
// the element's total nodal displacements, NDIM per node) and the internal
// or out-of-balance forces; rsgonf and rsdefi: the swelling and
// imposed-strain residuals of a toolbox group (zero for any other group).
void rsmcnl(const ElementCall &c, FView<double> out, FView<double> total, int32_t ndim, int32_t imet);
void rsgonf(const ElementCall &c, FView<double> out, int32_t ndim, int32_t imet);
void rsdefi(const ElementCall &c, FView<double> out, int32_t ndim, int32_t imet);

// The swelling (ctgonf) and imposed-strain (ctdefi) updates of a toolbox
// group at the npg points of one element: the start stresses of vnoli and
// the stresses of vcone lose the stress of the swelling or of the imposed
// strain of the step, which goes to vsig (NCS per point); incr and iter the
// increment and iteration counters.
void ctgonf(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vsig, FView<double> vn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nnel, int32_t npg, int32_t imet,
            int32_t incr, int32_t iter);
void ctdefi(FView<double> vcore, FView<double> vcone, FView<double> vnoli, FView<double> vsig, FView<double> vn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t nnel, int32_t npg, int32_t imet,
            int32_t incr);

// One point of the swelling laws (ctgonf): parameters p (p(1) the sub-step
// count N or, for law 11, the limit pressure), d the group's 6 x 6 elastic
// matrix, `level` the point's y (2D) or z (3D) coordinate, y1 and y2 its
// swelling variables.  Updates sig0 and returns the swelling stress in t;
// false when the law does nothing at this step (sig0, y1, y2 and t
// untouched).  An unknown law stops (status 1001, "CTGONF").
bool swelling_point(int32_t igonf, FView<double> p, FView<double> d, double level, int32_t incr, int32_t iter,
                    Tensor &sig0, Tensor &t, double &y1, double &y2);
// One point of the imposed strains (ctdefi): the strain e of law idefi with
// parameters p at the point (x, y, z); false when the law does nothing at
// this step (N below the increment).  An unknown law stops (status 1001,
// "CTDEFI").
bool imposed_strain(int32_t idefi, FView<double> p, double x, double y, double z, int32_t ndim, int32_t incr,
                    Tensor &e);

} // namespace voran
