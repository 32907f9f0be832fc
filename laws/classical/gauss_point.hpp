// The Gauss-point integration procedures of the classical models: each
// updates one integration point over one step of a non-linear computation
// (elastic prediction, test of the model's condition, correction), and the
// table that chooses the procedure from the material model number.
//
// Tensors as in laws/classical/classical.hpp (9 reals by columns, tension positive).
// Arguments common to the procedures:
// - SIG0: stresses at the start of the step, in/out (most procedures return
//   the elastic prediction in it); SIG: the point's current stresses in, the
//   updated stresses out; EPSP: the point's stored plastic strains (the state
//   words of the Duncan procedure, the total strain of model 88); DEPS: the
//   strain increment of the step; EPST: the strain of the second displacement
//   vector (procedure 10).
// - HV1 to HV4: the point's four stored history values.
// - IOPT: 1 ordinary update, 4 tangent pass (no prediction, the criterion's
//   state initialised), 0 update whose state the caller does not keep.
// - IPLAS: set to 1 when the point is found plastic, never reset.
// The caller keeps SIG always, and SIG0, EPSP and HV1 to HV4 when IOPT is 1
// or 4.
#pragma once

#include "laws/classical/classical.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cstdint>

namespace voran {

// Procedure 0: single-surface criteria (and the elastic models 1 to 9).
void cplas1(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Rgdt &rgdt, const Plas &plas, int32_t &iplas);
// Procedure 1: two-surface criteria.  kinematic: the point's 27 words of
// record ecl1 (model 28; may be empty for the others).
void cplas2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt, FView<double> kinematic);
// Procedure 2: non-linear elasticity by nsub sub-steps.
void elnoli(Tensor &sig0, Tensor &sig, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
            int32_t iopt, int32_t nsub);
// Procedure 3: non-linear elasticity with a single-surface criterion.
void cnoli1(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Plas &plas);
// Procedure 4: non-linear elasticity with a two-surface criterion.
void cnoli2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt);
// Procedure 5: the dilatant elasticity of model 88 (no effect for 83, 100).
void elasni(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t iopt);
// Procedure 6: piecewise linear elasticity by phases (model 80); HV1 the
// current phase.
void elasmo(Tensor &sig0, Tensor &sig, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop, double &hv1,
            int32_t ndim, int32_t iopt);
// Procedure 7: Duncan-type elasticity with loading and unloading (81, 82).
void cdunca(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt);
// Procedure 8: no effect (SIG keeps its entry value).
void increm();
// Procedure 10: Mohr-Coulomb with an unloading modulus (model 44).
void cplas0(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, const Tensor &epst, FView<double> vprop,
            FView<int32_t> kprop, double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt,
            const Plas &plas, int32_t &iplas);
// Model 44's points take E on virgin loading and EUR on unloading and
// reloading.  The elastic matrix of the non-linear modules (DUVU, TCNL,
// VUDI) takes the stiffer of the two: from it the initial-stress iterations
// converge on both, where from the softer one they overshoot the stiffer
// points by the ratio less one and diverge beyond twice; the tangent
// method's first solution, on it, stays short of the load instead of
// overshooting into the criterion.  The group's reals with that modulus, or
// an empty record for any other model or module.
FArray<double> iteration_matrix_record(int32_t imod, FView<double> vprop);
// Procedure 11: the criterion with two parameter sets (model 49).
void cstef2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Plas &plas);
// Model 49's Cam-Clay record (7 reals: density, E, nu, lambda, kappa, M, 0)
// whose criterion value at SIG, with the point's PA and PB, is the larger:
// record B, (VPROP(4), VPROP(5), VPROP(7)), on equal values.
FArray<double> model49_active_record(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double pa, double pb,
                                     FView<int32_t> kprop, int32_t ndim);
// Procedure 12: Drucker-Prager with homogenised reinforcements (model 43);
// ren: the point's reinforcement data (7 reals).
void cplasr(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, FView<double> ren, int32_t ndim, int32_t iopt,
            const Plas &plas, int32_t &iplas);

// The tangent of procedure 0's step from the point's start stress `start`,
// plastic strain epsp0 and values hv1, hv2 to the elastic prediction
// `trial` (start + D:DEPS): d sigma / d eps of its return, the columns
// by differences of the returns of predictions moved along each strain
// component, every return iterated to the round-off of its criterion.  d:
// ld x ld by columns over the element's components (3D: xx, yy, zz, xy, yz,
// xz; 2D: xx, yy, xy and, for ld 4, zz), engineering shear strains.  False
// (d left as it may be) when the point's moduli or a return give no
// finite tangent.  The model's elasticity must be the isotropic one of E
// and nu.
bool cplas1_tangent(const Tensor &start, const Tensor &epsp0, double hv1, double hv2, const Tensor &trial,
                    FView<double> vprop, FView<int32_t> kprop, int32_t ndim, const Plas &plas, FView<double> d,
                    int32_t ld);

// The parts in which a plastic step of a surface closed on the pressure
// axis goes, from the stress `start` to its elastic prediction: parts of
// a twentieth of the stress the step starts from (the reference
// max(|start|, 1e-3 |prediction|)), at least `least` and at most `most`
// equal parts where that length gives fewer or more; all are of the same
// share of the step but the last, which takes what is left.  The parts
// follow the prediction without a jump: a count that went up by one where
// the prediction crossed a multiple of the part's length made the stress
// of the step jump with the iterate, and the iterations circled between
// the counts (Nova 1982 in MPNL, a residual repeating itself every five
// iterations).
struct StepParts {
    int32_t count = 1;  // the number of parts
    double share = 1.0; // the share of the step of each part but the last
    double last = 1.0;  // the share of the last part
    double of(int32_t k) const { return k < count ? share : last; }
};
StepParts step_parts(const Tensor &start, const Tensor &prediction, int32_t least, int32_t most);

// The procedure code (0 to 12) of material model IMOD 1 to 100; -1 outside.
int32_t procedure_code(int32_t imod);

// Everything a procedure may read or write at one point.
struct GaussPoint {
    Tensor sig0, sig, epsp, deps, epst;
    double hv1 = 0.0, hv2 = 0.0, hv3 = 0.0, hv4 = 0.0;
    FArray<double> ren = FArray<double>(7); // reinforcement data (model 43)
    FView<double> kinematic;                // the point's words of record ecl1 (model 28)
};

// Runs procedure `code` on the point with its own argument list; sets IPLAS
// to 1 first for every code but 0.  Codes 8 and 9 leave the point as it is;
// a code outside 0 to 12 stops the run (status 1001, "CTMCNL").
void integrate_point(int32_t code, GaussPoint &point, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
                     int32_t iopt, const Rgdt &rgdt, const Plas &plas, int32_t &iplas);

} // namespace voran
